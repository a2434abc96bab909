# Cross-build for aarch64 Linux with Debian's cross compiler and the arm64 libraries of Debian
# multiarch (dpkg --add-architecture arm64); the tests run under qemu-aarch64.
set(varnosk_target_triplet aarch64-linux-gnu)
set(varnosk_target_processor aarch64)
set(varnosk_target_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
