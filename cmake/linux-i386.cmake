# 32-bit x86 (x87 floating point): Debian's i686-linux-gnu-g++ (g++-i686-linux-gnu), run under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FRACTION_DEB_ARCH i386)
set(fraction_cross_triplet i686-linux-gnu)
set(fraction_cross_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
