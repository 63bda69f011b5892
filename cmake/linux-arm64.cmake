# 64-bit ARM: Debian's aarch64-linux-gnu-g++ (g++-aarch64-linux-gnu), run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(FRACTION_DEB_ARCH arm64)
set(fraction_cross_triplet aarch64-linux-gnu)
set(fraction_cross_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
