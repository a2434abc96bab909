# Cross-build for s390x Linux, the one big-endian target: a build that fails where code assumes
# the byte order. Debian's cross compiler, the s390x libraries of Debian (multiarch, or unpacked
# by scripts/common.sh); the tests run under qemu-s390x.
set(varnosk_target_triplet s390x-linux-gnu)
set(varnosk_debian_architecture s390x)
set(varnosk_target_processor s390x)
set(varnosk_target_qemu qemu-s390x)
# The stage of scripts/setup.sh that installs what this build needs.
set(varnosk_setup_stage s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
