# IBM Z (big-endian): Debian's s390x-linux-gnu-g++ (g++-s390x-linux-gnu), run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(FRACTION_DEB_ARCH s390x)
set(fraction_cross_triplet s390x-linux-gnu)
set(fraction_cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
