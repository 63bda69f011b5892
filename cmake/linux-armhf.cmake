# 32-bit ARM, hard-float: Debian's arm-linux-gnueabihf-g++ (g++-arm-linux-gnueabihf), run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(FRACTION_DEB_ARCH armhf)
set(fraction_cross_triplet arm-linux-gnueabihf)
set(fraction_cross_qemu qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
