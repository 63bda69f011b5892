# What the linux-<arch>.cmake toolchain files share: Debian's cross compiler
# for the triplet, the target's libraries under /usr/<triplet> and nothing
# of the build machine's, and qemu-user to run what is built (the tests,
# and through them the programs), unless the build machine runs the
# target's programs itself. Each file sets fraction_cross_triplet,
# fraction_cross_qemu, CMAKE_SYSTEM_PROCESSOR and FRACTION_DEB_ARCH first,
# and fraction_cross_runs_natively where no emulator is needed.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${fraction_cross_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${fraction_cross_triplet}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${fraction_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(fraction_cross_runs_natively)
    return()
endif()

# -L makes qemu load the target's dynamic loader and C library from the
# cross sysroot instead of the build machine's /lib. The loader would still
# read the build machine's /etc/ld.so.cache, and where the machine has the
# target's multiarch libc installed it would take that libc.so.6, of another
# build than the loader: such a mix hangs in fork(). The library path keeps
# every library of the guest in the sysroot.
find_program(fraction_qemu_program NAMES ${fraction_cross_qemu} REQUIRED)
set(fraction_cross_root /usr/${fraction_cross_triplet})
set(CMAKE_CROSSCOMPILING_EMULATOR ${fraction_qemu_program}
    -L ${fraction_cross_root} -E LD_LIBRARY_PATH=${fraction_cross_root}/lib)
