# Cross-build for 32-bit ARM Linux with hardware floating point (Debian armhf, Raspberry Pi OS
# 32-bit) with Debian's cross compiler and the armhf libraries of Debian multiarch
# (dpkg --add-architecture armhf). The compiler's default is Debian's armhf baseline, ARMv7-A
# with VFPv3-D16 and Thumb-2, which Debian's armhf libraries are built for too; the tests run
# under qemu-arm on the Cortex-A7 of the Raspberry Pi 2, the oldest Pi with such a core
# (doc/platforms.md says why not the ARMv6 of the Pi 1 and Zero).
set(varnosk_target_triplet arm-linux-gnueabihf)
set(varnosk_debian_architecture armhf)
set(varnosk_target_processor arm)
set(varnosk_target_qemu qemu-arm)
set(varnosk_target_qemu_cpu cortex-a7)
# The stage of scripts/setup.sh that installs what this build needs.
set(varnosk_setup_stage armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
