#!/bin/sh
# Prints the Debian architecture that an ELF program is built for, from its
# header alone (readelf -h): class, byte order, machine and, for 32-bit
# ARM, the float ABI. Prints "unknown" for anything else.
# Usage: elf_architecture.sh PROGRAM
set -eu
header=$(LC_ALL=C readelf -h "$1")
field() { printf '%s\n' "$header" | sed -n "s/^ *$1: *//p"; }
class=$(field Class) data=$(field Data) machine=$(field Machine) flags=$(field Flags)
case "$class|$data|$machine" in
    "ELF64|2's complement, little endian|Advanced Micro Devices X86-64") echo amd64 ;;
    "ELF32|2's complement, little endian|Intel 80386") echo i386 ;;
    "ELF64|2's complement, little endian|AArch64") echo arm64 ;;
    "ELF32|2's complement, little endian|ARM")
        case $flags in *hard-float*) echo armhf ;; *) echo armel ;; esac ;;
    "ELF64|2's complement, big endian|IBM S/390") echo s390x ;;
    "ELF64|2's complement, little endian|PowerPC64") echo ppc64el ;;
    "ELF64|2's complement, little endian|RISC-V") echo riscv64 ;;
    *) echo unknown ;;
esac
