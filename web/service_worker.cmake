# Writes the site's service worker (service_worker.js) once every other file of the site is in
# place: the list of those files with the SHA-256 of each, and a cache name made from them.
#   cmake -DSITE_DIR=... -DTEMPLATE=.../service_worker.js.in -P service_worker.cmake
file(GLOB_RECURSE site_files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM site_files service_worker.js)
list(SORT site_files)
set(digests "")
file(SHA256 ${SITE_DIR}/index.html index_digest)
set(names "[\"./\", \"${index_digest}\"]")
foreach(name IN LISTS site_files)
  file(SHA256 ${SITE_DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(APPEND names ",\n  [\"${name}\", \"${digest}\"]")
endforeach()
string(SHA256 site_hash "${digests}")
string(SUBSTRING ${site_hash} 0 16 SITE_HASH)
set(SITE_FILES "[\n  ${names},\n]")
configure_file(${TEMPLATE} ${SITE_DIR}/service_worker.js @ONLY)
