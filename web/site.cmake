# The program in a browser: a module that the page starts once per run (createVarnosk), and the
# static site around it, written to VARNOSK_SITE_DIR: the page, the program's .js and .wasm,
# xterm.js and its addon of Unicode 11's widths from web/node_modules (npm ci, pinned by
# web/package-lock.json), the manual page as HTML (mandoc) and the licences, the manifest and
# icons, and a service worker that keeps them all for use offline. Nothing on the page comes from
# another origin. The page's own modules and style are sent minified (terser and csso from
# web/node_modules).
set(VARNOSK_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the static site is written")
# The page's Tonight panel calls varnosk_page_night (app/page_night.cpp) in an instance that
# runs no main.
target_link_options(varnosk PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createVarnosk
                    -sENVIRONMENT=web,node -sEXPORTED_RUNTIME_METHODS=ENV,UTF8ToString
                    -sEXPORTED_FUNCTIONS=_main,_varnosk_page_night)
# The port's JavaScript host is linked in (cmake/wasm.cmake): a change to it links again.
set_property(TARGET varnosk APPEND PROPERTY LINK_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/platform/browser_library.js
             ${CMAKE_CURRENT_SOURCE_DIR}/platform/browser_node_host.js)

set(varnosk_web ${CMAKE_CURRENT_SOURCE_DIR}/web)
set(varnosk_xterm ${varnosk_web}/node_modules/@xterm/xterm)
# The widths of Unicode 11 (an emoji two cells), as the line editor counts them; xterm.js alone
# knows those of Unicode 6.
set(varnosk_unicode11 ${varnosk_web}/node_modules/@xterm/addon-unicode11)
if(NOT EXISTS ${varnosk_xterm}/lib/xterm.js
   OR NOT EXISTS ${varnosk_unicode11}/lib/addon-unicode11.js)
  message(FATAL_ERROR "xterm.js or its Unicode 11 addon is missing: run scripts/setup.sh web")
endif()
set(varnosk_terser ${varnosk_web}/node_modules/.bin/terser)
set(varnosk_csso ${varnosk_web}/node_modules/.bin/csso)
if(NOT EXISTS ${varnosk_terser} OR NOT EXISTS ${varnosk_csso})
  message(FATAL_ERROR "terser or csso (the page's minifiers) is missing: run scripts/setup.sh web")
endif()
find_program(VARNOSK_MANDOC mandoc REQUIRED)

# The versions that the licence page names.
file(READ ${varnosk_xterm}/package.json varnosk_xterm_package)
string(JSON XTERM_VERSION GET "${varnosk_xterm_package}" version)
file(READ ${varnosk_unicode11}/package.json varnosk_unicode11_package)
string(JSON UNICODE11_VERSION GET "${varnosk_unicode11_package}" version)

set(varnosk_site_pages ${CMAKE_CURRENT_BINARY_DIR}/site-pages)
configure_file(${varnosk_web}/site/index.html.in ${varnosk_site_pages}/index.html @ONLY)
configure_file(${varnosk_web}/site/licences.html.in ${varnosk_site_pages}/licences.html @ONLY)

# What the page shares with the program (its colours, the answers kept per question, the
# clock-time question), written as program.js by a tool compiled against the program's own
# constants and run under node; it writes the file itself (NODERAWFS: node's file system) and
# never waits for input (no Asyncify).
find_program(VARNOSK_NODE node REQUIRED)
add_executable(page_constants tools/page_constants.cpp)
target_link_libraries(page_constants PRIVATE varnosk::core varnosk_warnings)
target_link_options(page_constants PRIVATE -sNODERAWFS=1 -sASYNCIFY=0)
set(varnosk_program_js ${CMAKE_CURRENT_BINARY_DIR}/site-pages/program.js)
add_custom_command(
  OUTPUT ${varnosk_program_js}
  COMMAND ${VARNOSK_NODE} --no-experimental-fetch $<TARGET_FILE:page_constants>
          ${varnosk_program_js}
  DEPENDS page_constants
  VERBATIM)

# The page's own modules and its style, minified into site-min/ (the same bytes for the same
# source: neither tool writes a time or a path); the sources in web/site stay as they are, the
# unit tests import them. The manifest and the icons go as they are in web/site.
set(varnosk_page_modules
  main.js answer_store.js terminal_host.js transcript.js theme.js scaling.js
  settings.js answer_bar.js now.js sky_picture.js
  answer_text.js pass_results.js touch_scroll.js loading.js
  tonight_panel.js tonight_chart.js)
list(TRANSFORM varnosk_page_modules PREPEND ${varnosk_web}/site/)
list(APPEND varnosk_page_modules ${varnosk_program_js})
set(varnosk_site_min ${CMAKE_CURRENT_BINARY_DIR}/site-min)
file(MAKE_DIRECTORY ${varnosk_site_min})
set(varnosk_page_minified "")
foreach(source IN LISTS varnosk_page_modules)
  get_filename_component(name ${source} NAME)
  add_custom_command(
    OUTPUT ${varnosk_site_min}/${name}
    COMMAND ${VARNOSK_NODE} ${varnosk_terser} ${source} --module --compress --mangle
            -o ${varnosk_site_min}/${name}
    DEPENDS ${source} ${varnosk_web}/node_modules/terser/package.json
    VERBATIM)
  list(APPEND varnosk_page_minified ${varnosk_site_min}/${name})
endforeach()
# Without the structural changes (rules merged or moved), which could change what wins.
add_custom_command(
  OUTPUT ${varnosk_site_min}/page.css
  COMMAND ${VARNOSK_NODE} ${varnosk_csso} ${varnosk_web}/site/page.css --no-restructure
          --comments none --input-source-map none -o ${varnosk_site_min}/page.css
  DEPENDS ${varnosk_web}/site/page.css ${varnosk_web}/node_modules/csso/package.json
  VERBATIM)
list(APPEND varnosk_page_minified ${varnosk_site_min}/page.css)
set(varnosk_page_sources manifest.json icon-192.png icon-512.png)
list(TRANSFORM varnosk_page_sources PREPEND ${varnosk_web}/site/)

set(varnosk_site_files
  ${VARNOSK_SITE_DIR}/index.html ${VARNOSK_SITE_DIR}/licences.html ${VARNOSK_SITE_DIR}/main.js
  ${VARNOSK_SITE_DIR}/program.js ${VARNOSK_SITE_DIR}/page.css ${VARNOSK_SITE_DIR}/xterm.js
  ${VARNOSK_SITE_DIR}/xterm.css ${VARNOSK_SITE_DIR}/addon-unicode11.js
  ${VARNOSK_SITE_DIR}/varnosk.js ${VARNOSK_SITE_DIR}/varnosk.wasm
  ${VARNOSK_SITE_DIR}/varnosk.1.html ${VARNOSK_SITE_DIR}/service_worker.js)
add_custom_command(
  OUTPUT ${varnosk_site_files}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VARNOSK_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARNOSK_SITE_DIR}/licences
  COMMAND ${CMAKE_COMMAND} -E copy ${varnosk_site_pages}/index.html
          ${varnosk_site_pages}/licences.html ${varnosk_page_minified} ${varnosk_page_sources}
          ${varnosk_xterm}/css/xterm.css
          $<TARGET_FILE:varnosk> $<TARGET_FILE_DIR:varnosk>/varnosk.wasm ${VARNOSK_SITE_DIR}
  # Without their source maps, which the site does not carry.
  COMMAND sed "/^\\/\\/# sourceMappingURL=/d" ${varnosk_xterm}/lib/xterm.js
          > ${VARNOSK_SITE_DIR}/xterm.js
  COMMAND sed "/^\\/\\/# sourceMappingURL=/d" ${varnosk_unicode11}/lib/addon-unicode11.js
          > ${VARNOSK_SITE_DIR}/addon-unicode11.js
  # With an icon of its own, as the other pages have, so that the browser asks for no favicon.ico.
  COMMAND ${VARNOSK_MANDOC} -Thtml -Ostyle=page.css ${CMAKE_CURRENT_BINARY_DIR}/doc/varnosk.1
          | sed "s#^</head>#<link rel=icon href=data:,></head>#" > ${VARNOSK_SITE_DIR}/varnosk.1.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
          ${VARNOSK_SITE_DIR}/licences/varnosk.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${varnosk_xterm}/LICENSE ${VARNOSK_SITE_DIR}/licences/xterm.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${varnosk_unicode11}/LICENSE
          ${VARNOSK_SITE_DIR}/licences/addon-unicode11.txt
  COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/emscripten/copyright
          ${VARNOSK_SITE_DIR}/licences/emscripten.txt
  # Last: it lists every other file and names its cache by their content.
  COMMAND ${CMAKE_COMMAND} -DSITE_DIR=${VARNOSK_SITE_DIR}
          -DTEMPLATE=${varnosk_web}/site/service_worker.js.in -DNODE=${VARNOSK_NODE}
          -DTERSER=${varnosk_terser} -P ${varnosk_web}/service_worker.cmake
  DEPENDS varnosk ${varnosk_site_pages}/index.html ${varnosk_site_pages}/licences.html
          ${varnosk_page_minified} ${varnosk_page_sources} ${varnosk_xterm}/lib/xterm.js
          ${varnosk_unicode11}/lib/addon-unicode11.js
          ${CMAKE_CURRENT_BINARY_DIR}/doc/varnosk.1 ${varnosk_web}/site/service_worker.js.in
          ${varnosk_web}/service_worker.cmake
  VERBATIM)
add_custom_target(site ALL DEPENDS ${varnosk_site_files})
