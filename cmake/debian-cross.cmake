# The part every cross build to a Debian architecture shares; the toolchain file of a target sets
# varnosk_target_triplet (aarch64-linux-gnu), varnosk_target_processor, varnosk_debian_architecture
# (arm64, the package's architecture) and varnosk_target_qemu first, and may name the processor
# that qemu emulates in varnosk_target_qemu_cpu (by default qemu's own, with every feature). The compiler is Debian's cross compiler (g++-<triplet>), the libraries those of Debian
# multiarch (dpkg --add-architecture), and the tests run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${varnosk_target_processor})
include(${CMAKE_CURRENT_LIST_DIR}/built-dependencies.cmake)
varnosk_require_program(VARNOSK_CROSS_CXX ${varnosk_target_triplet}-g++ ${varnosk_setup_stage})
set(CMAKE_C_COMPILER ${varnosk_target_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${VARNOSK_CROSS_CXX})
set(CMAKE_LIBRARY_ARCHITECTURE ${varnosk_target_triplet})

# Where multiarch cannot install a target's libraries beside the machine's own (their C library
# lags behind the machine's, and multiarch wants one version of both), scripts/setup.sh unpacks
# the packages into build/sysroot/<triplet> instead; the search looks there as well.
# scripts/setup.sh does either; here the headers are only looked for.
set(varnosk_unpacked_root ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot/${varnosk_target_triplet})
cmake_path(NORMAL_PATH varnosk_unpacked_root)
set(varnosk_guest_library_path "")
if(EXISTS ${varnosk_unpacked_root}/usr/include)
  string(APPEND CMAKE_CXX_FLAGS_INIT
         " -isystem ${varnosk_unpacked_root}/usr/include/${varnosk_target_triplet}"
         " -isystem ${varnosk_unpacked_root}/usr/include")
  # The link takes the unpacked libraries by name (-lgtest, the C library).
  foreach(varnosk_directory usr/lib/${varnosk_target_triplet} lib/${varnosk_target_triplet})
    string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -L${varnosk_unpacked_root}/${varnosk_directory}"
           " -Wl,-rpath-link,${varnosk_unpacked_root}/${varnosk_directory}")
  endforeach()
  set(varnosk_guest_library_path
      ${varnosk_unpacked_root}/usr/lib/${varnosk_target_triplet}:${varnosk_unpacked_root}/lib/${varnosk_target_triplet})
endif()

if(NOT EXISTS /usr/lib/${varnosk_target_triplet}/libgtest.a
   AND NOT EXISTS ${varnosk_unpacked_root}/usr/lib/${varnosk_target_triplet}/libgtest.a)
  varnosk_setup_needed("the ${varnosk_debian_architecture} libraries are not installed: "
                       "run scripts/setup.sh ${varnosk_setup_stage}")
endif()

# Host programs come from the host; libraries, headers and packages only from the target's.
set(CMAKE_FIND_ROOT_PATH /usr/${varnosk_target_triplet} ${varnosk_unpacked_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${varnosk_target_triplet}/pkgconfig:/usr/share/pkgconfig)

varnosk_require_program(VARNOSK_QEMU_${varnosk_target_processor} ${varnosk_target_qemu}
                        ${varnosk_setup_stage})
set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNOSK_QEMU_${varnosk_target_processor}}
    -L /usr/${varnosk_target_triplet})
if(varnosk_target_qemu_cpu)
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${varnosk_target_qemu_cpu})
endif()
if(varnosk_guest_library_path)
  # The target's shared libraries, from the unpacked packages.
  list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -E LD_LIBRARY_PATH=${varnosk_guest_library_path})
endif()
# The scripts that run the program outside ctest (scripts/check_package.sh, the transcript
# comparison) read the emulator from the cache.
set(VARNOSK_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}" CACHE INTERNAL "the command that runs a target program here")
