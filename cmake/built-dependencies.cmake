# GoogleTest for a target that Debian has no libraries for (Windows), built from Debian's sources
# by scripts/setup.sh into build/deps/<target>-googletest<v>, unless VARNOSK_DEPS_PREFIX names
# its folder already. Configuring only looks: it builds and
# installs nothing, and names the set-up command when the folder is not there.
# Included by a toolchain file, which then calls varnosk_built_dependencies(TARGET STAGE).
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH varnosk_source_dir)

# Stops the configuring with the one line that names the set-up command. A toolchain file is
# read before the generator has found its build program; CMake would go on to report that as
# missing too (CMAKE_MAKE_PROGRAM), which points the wrong way, so the program is looked for first.
#   varnosk_setup_needed(TEXT...)      (the parts of the line, joined)
macro(varnosk_setup_needed)
  if(NOT CMAKE_MAKE_PROGRAM)
    find_program(CMAKE_MAKE_PROGRAM NAMES make gmake ninja)
  endif()
  string(CONCAT varnosk_setup_line ${ARGN})
  message(FATAL_ERROR "${varnosk_setup_line}")
endmacro()

macro(varnosk_built_dependencies target stage)
  # A folder that a build cache names but that is gone (an older recipe's, which deps.sh removes
  # when it builds anew) is looked for again.
  if(NOT VARNOSK_DEPS_PREFIX OR NOT EXISTS "${VARNOSK_DEPS_PREFIX}")
    # scripts/deps.sh writes .complete last and keeps one folder per target.
    file(GLOB varnosk_deps_stamps ${varnosk_source_dir}/build/deps/${target}-googletest*/.complete)
    if(NOT varnosk_deps_stamps)
      varnosk_setup_needed("GoogleTest for ${target} is not built: run scripts/setup.sh ${stage}")
    endif()
    list(SORT varnosk_deps_stamps)
    list(GET varnosk_deps_stamps -1 varnosk_deps_stamp)
    cmake_path(GET varnosk_deps_stamp PARENT_PATH VARNOSK_DEPS_PREFIX)
    set(VARNOSK_DEPS_PREFIX ${VARNOSK_DEPS_PREFIX} CACHE PATH "GoogleTest for ${target}" FORCE)
  endif()
  # The checks' own small projects read the toolchain file again: they take the folder as it is.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNOSK_DEPS_PREFIX)
  # Its headers are system headers, as Debian's are on a native build: the warnings of the
  # project's own code are not theirs (nor those of their macros expanded in it).
  string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${VARNOSK_DEPS_PREFIX}/include")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${VARNOSK_DEPS_PREFIX}/include")
endmacro()

# A compiler or another program that a toolchain needs, or the one line that says how to get it.
#   varnosk_require_program(VARIABLE NAME STAGE)
function(varnosk_require_program variable name stage)
  find_program(${variable} ${name})
  if(NOT ${variable})
    varnosk_setup_needed("${name} is not installed: run scripts/setup.sh ${stage}")
  endif()
endfunction()
