# 64-bit RISC-V: Debian's riscv64-linux-gnu-g++ (g++-riscv64-linux-gnu), run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(FRACTION_DEB_ARCH riscv64)
set(fraction_cross_triplet riscv64-linux-gnu)
set(fraction_cross_qemu qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
