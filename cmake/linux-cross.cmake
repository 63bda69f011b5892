# What the linux-<arch>.cmake toolchain files share: Debian's cross compiler
# for the triplet, the target's libraries under /usr/<triplet> and nothing
# of the build machine's, and qemu-user to run what is built (the tests,
# and through them the programs). Each file sets fraction_cross_triplet,
# fraction_cross_qemu, CMAKE_SYSTEM_PROCESSOR and FRACTION_DEB_ARCH first.
set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_C_COMPILER NAMES ${fraction_cross_triplet}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${fraction_cross_triplet}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${fraction_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L makes qemu load the target's dynamic loader and C library from the
# cross sysroot instead of looking for them in the build machine's /lib.
find_program(fraction_qemu_program NAMES ${fraction_cross_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${fraction_qemu_program} -L /usr/${fraction_cross_triplet})

# The program tests start the programs through this launcher, as a user of
# the target would start them; qemu-user reads its -L from QEMU_LD_PREFIX.
set(FRACTION_LAUNCHER_ENVIRONMENT
    FRACTION_LAUNCHER=${fraction_qemu_program} QEMU_LD_PREFIX=/usr/${fraction_cross_triplet})
