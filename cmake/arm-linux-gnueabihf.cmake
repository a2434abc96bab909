# Cross-build for 32-bit ARM Linux with hardware floating point (Debian armhf, Raspberry Pi OS
# 32-bit) with Debian's cross compiler and the armhf libraries of Debian multiarch
# (dpkg --add-architecture armhf); the tests run under qemu-arm.
set(varnosk_target_triplet arm-linux-gnueabihf)
set(varnosk_target_processor arm)
set(varnosk_target_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
