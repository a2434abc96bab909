# Cross-build for 64-bit Windows with Debian's mingw-w64 compilers; the tests run under wine
# (scripts/wine_run.sh). long double is the x87 extended format there, so the x87 backend applies.
# GoogleTest is built by scripts/setup.sh windows (see built-dependencies.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The posix-thread variants: the default win32-thread ones have no std::mutex or std::thread.
include(${CMAKE_CURRENT_LIST_DIR}/built-dependencies.cmake)
varnosk_require_program(VARNOSK_MINGW_CXX x86_64-w64-mingw32-g++-posix windows)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARNOSK_MINGW_CXX})
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Everything linked statically: without the runtime DLLs beside it, a dynamically linked program
# exits with status 53 and no message.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

varnosk_built_dependencies(mingw windows)

# Host programs come from the host; libraries, headers and packages only from the target's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VARNOSK_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${varnosk_source_dir}/scripts/wine_run.sh)
