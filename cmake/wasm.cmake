# Cross-build for WebAssembly with Debian's emscripten (its own platform file does the rest); the
# transcripts run under node. There is no x87 there: the soft backend, which needs no library.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH varnosk_source_dir)
include(${CMAKE_CURRENT_LIST_DIR}/built-dependencies.cmake)

# node of this age fails at start-up on the fetch that emscripten's loader probes for.
varnosk_require_program(VARNOSK_NODE node web)
if(NOT EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  varnosk_setup_needed("emscripten is not installed: run scripts/setup.sh web")
endif()
# The program is a module that a starter runs: under node, web/node_launcher.js, with the
# process's own streams (the tests run it so, the program's path its first argument).
set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNOSK_NODE} --no-experimental-fetch
    ${varnosk_source_dir}/web/node_launcher.js)

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# C++ exceptions are off by default in emscripten; the program reports errors with them.
set(CMAKE_CXX_FLAGS_INIT -fexceptions)
# The exit status reaches node only when the runtime exits with main; memory grows as needed.
# Standard input is read through the host calls of platform/browser.cpp
# (platform/browser_library.js): in the page a read waits for a line, through Asyncify.
# Under node, the streams of the process are the host (platform/browser_node_host.js).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 \
-sASYNCIFY -sASYNCIFY_IMPORTS=varnosk_host_read,varnosk_host_keys \
--js-library ${varnosk_source_dir}/platform/browser_library.js \
--pre-js ${varnosk_source_dir}/platform/browser_node_host.js")
# Optimised links run emscripten's JavaScript optimiser, which needs node's acorn (Debian keeps
# it outside node's own search path).
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(ENV{NODE_PATH} /usr/share/nodejs)
