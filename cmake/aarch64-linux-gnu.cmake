# Cross-build for aarch64 Linux with Debian's cross compiler and the arm64 libraries of Debian
# multiarch (dpkg --add-architecture arm64); the tests run under qemu-aarch64 on the Cortex-A53
# of the Raspberry Pi 3 and Zero 2 W, the oldest core that Debian's arm64 baseline (ARMv8.0-A)
# must run on.
set(varnosk_target_triplet aarch64-linux-gnu)
set(varnosk_debian_architecture arm64)
set(varnosk_target_processor aarch64)
set(varnosk_target_qemu qemu-aarch64)
set(varnosk_target_qemu_cpu cortex-a53)
# The stage of scripts/setup.sh that installs what this build needs.
set(varnosk_setup_stage aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
