# Writes the site's service worker (service_worker.js) once every other file of the site is in
# place: the list of those files with the SHA-256 of each (its first 64 bits), and a cache name
# made from them.
#   cmake -DSITE_DIR=... -DTEMPLATE=.../service_worker.js.in [-DNODE=... -DTERSER=...]
#         -P service_worker.cmake
file(GLOB_RECURSE site_files RELATIVE ${SITE_DIR} ${SITE_DIR}/*)
list(REMOVE_ITEM site_files service_worker.js)
list(SORT site_files)
set(digests "")
# Each file's SHA-256 in the list is cut to its first 64 bits: enough to tell a file's contents
# apart from another build's, and a quarter of the worker's size.
file(SHA256 ${SITE_DIR}/index.html index_digest)
string(SUBSTRING ${index_digest} 0 16 index_digest)
set(names "[\"./\", \"${index_digest}\"]")
foreach(name IN LISTS site_files)
  file(SHA256 ${SITE_DIR}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  string(SUBSTRING ${digest} 0 16 digest)
  string(APPEND names ",\n  [\"${name}\", \"${digest}\"]")
endforeach()
string(SHA256 site_hash "${digests}")
string(SUBSTRING ${site_hash} 0 16 SITE_HASH)
set(SITE_FILES "[\n  ${names},\n]")
# Minified as the page's own modules are, when given terser (NODE and TERSER).
if(DEFINED TERSER)
  configure_file(${TEMPLATE} ${SITE_DIR}/service_worker.full.js @ONLY)
  execute_process(COMMAND ${NODE} ${TERSER} ${SITE_DIR}/service_worker.full.js --compress --mangle
                          -o ${SITE_DIR}/service_worker.js COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE ${SITE_DIR}/service_worker.full.js)
else()
  configure_file(${TEMPLATE} ${SITE_DIR}/service_worker.js @ONLY)
endif()
