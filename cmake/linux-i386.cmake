# 32-bit x86 (x87 floating point): Debian's i686-linux-gnu-g++ (g++-i686-linux-gnu).
# An x86-64 kernel runs i386 programs itself, with the machine's i386 C and
# C++ libraries (libc6:i386, libstdc++6:i386): there the tests and the
# programs run natively, as a user of the .deb runs them; elsewhere
# under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FRACTION_DEB_ARCH i386)
set(fraction_cross_triplet i686-linux-gnu)
set(fraction_cross_qemu qemu-i386)
if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(fraction_cross_runs_natively ON)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
