# GMP, MPFR and GoogleTest for a target that Debian has no libraries for, built from Debian's
# sources by scripts/deps.sh TARGET, unless VARNOSK_DEPS_PREFIX names their folder already.
# Included by a toolchain file, which then calls varnosk_built_dependencies(TARGET).
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH varnosk_source_dir)

macro(varnosk_built_dependencies target)
  if(NOT VARNOSK_DEPS_PREFIX)
    execute_process(COMMAND ${varnosk_source_dir}/scripts/deps.sh ${target}
                    OUTPUT_VARIABLE VARNOSK_DEPS_PREFIX OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE varnosk_deps_result)
    if(NOT varnosk_deps_result EQUAL 0)
      message(FATAL_ERROR "scripts/deps.sh ${target} failed")
    endif()
    set(VARNOSK_DEPS_PREFIX ${VARNOSK_DEPS_PREFIX} CACHE PATH
        "GMP, MPFR and GoogleTest for ${target}")
  endif()
  # The checks' own small projects read the toolchain file again: they take the folder as it is.
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNOSK_DEPS_PREFIX)
  # Their headers are system headers, as Debian's are on a native build: the warnings of the
  # project's own code are not theirs (nor those of their macros expanded in it).
  string(APPEND CMAKE_C_FLAGS_INIT " -isystem ${VARNOSK_DEPS_PREFIX}/include")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${VARNOSK_DEPS_PREFIX}/include")
endmacro()
