# 64-bit POWER, little-endian: Debian's powerpc64le-linux-gnu-g++ (g++-powerpc64le-linux-gnu), run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(FRACTION_DEB_ARCH ppc64el)
set(fraction_cross_triplet powerpc64le-linux-gnu)
set(fraction_cross_qemu qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
