#!/bin/sh
# Builds the portable .tar.gz with cpack and checks it: one folder named for
# the machine, holding exactly both programs, their manual pages, LICENSE
# and the user's README.txt; each program built for that machine, static
# (no interpreter, nothing NEEDED), position-independent, with full RELRO,
# immediate binding and a stack that is not executable; and each runs in
# an empty root, a folder that holds the program alone, writing byte for
# byte what it writes anywhere else.
# Usage: portable_test.sh CPACK BUILD_DIR VERSION PROCESSOR LAUNCHER LIBRARY
# LAUNCHER is empty for a native build, else qemu-user for the target, run
# with the empty root as its only sysroot. LIBRARY is the static library
# that holds the programs' buffers and C library calls, for hardening-check
# to see the compiler's protections in: a static program defines the C
# library's checking functions itself, where hardening-check looks for
# them among those the program imports.
# (exit 77, skipped, where the tools are missing, except in CI)
set -eu
# No controlling terminal, so that the programs' key wait returns at once.
[ -n "${FRACTION_NO_TERMINAL:-}" ] || FRACTION_NO_TERMINAL=1 exec setsid -w sh "$0" "$@"
cpack=$1 build=$2 version=$3 processor=$4 launcher=$5 library=$6
. "$(dirname "$0")/missing_tool.sh"
for tool in readelf hardening-check chroot unshare setsid timeout; do
    command -v "$tool" >/dev/null 2>&1 || missing "$tool is not installed"
done
[ -z "$launcher" ] || command -v dpkg-architecture >/dev/null 2>&1 || missing "dpkg-architecture is not installed"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }

fail() { echo "portable: $*" >&2; exit 1; }
name=fraction-calculators-$version-linux-$processor
tarball=$out/$name.tar.gz
[ -f "$tarball" ] || fail "no $name.tar.gz among: $(ls "$out")"
files=$(tar -tzf "$tarball" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')
expected="$name/LICENSE $name/README.txt $name/bin/fraction-division $name/bin/fraction-multiplication \
$name/share/man/man1/fraction-division.1.gz $name/share/man/man1/fraction-multiplication.1.gz "
[ "$files" = "$expected" ] || fail "unexpected files: $files"
tar -xzf "$tarball" -C "$out"

case $processor in
    x86_64) arch=amd64 ;;
    aarch64) arch=arm64 ;;
    i686) arch=i386 ;;
    *) arch=$processor ;;
esac

# Runs PROGRAM with nothing but itself in the root: as root with chroot,
# otherwise as root of a user namespace of its own. A foreign program runs
# under qemu-user with the empty root as the target's system; qemu looks in
# the build machine's folders for what it does not find there, so in a
# mount namespace of its own every folder of the target's libraries is
# hidden under an empty tmpfs first.
as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else unshare --user --map-root-user "$@"; fi
}
in_empty_root() {  # root program
    if [ -n "$launcher" ]; then
        multiarch=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH)
        as_root unshare --mount sh -c 'multiarch=$1 root=$2 program=$3 launcher=$4
            for folder in /lib/$multiarch /usr/lib/$multiarch /usr/$multiarch; do
                [ ! -d "$folder" ] || mount -t tmpfs none "$folder" || exit 1
            done
            exec timeout 20 "$launcher" -L "$root" "$root/$program"' \
            sh "$multiarch" "$1" "$2" "$launcher"
    else
        as_root timeout 20 chroot "$1" "/$2"
    fi
}
anywhere() {  # root program
    timeout 20 ${launcher:+"$launcher"} "$1/$2"
}

for program in fraction-multiplication fraction-division; do
    file=$out/$name/bin/$program
    machine=$(sh "$(dirname "$0")/elf_architecture.sh" "$file")
    [ "$machine" = "$arch" ] || fail "$program is built for $machine, not $arch"
    headers=$(LC_ALL=C readelf -hlW "$file")
    dynamic=$(LC_ALL=C readelf -dW "$file")
    printf '%s\n' "$headers" | grep -q '^ *Type: *DYN ' || fail "$program is not position-independent"
    ! printf '%s\n' "$headers" | grep -q '^ *INTERP ' || fail "$program has an interpreter"
    printf '%s\n' "$headers" | grep -q '^ *GNU_RELRO ' || fail "$program has no RELRO segment"
    printf '%s\n' "$headers" | grep -Eq '^ *GNU_STACK .* RW  ' || fail "$program has an executable stack"
    ! printf '%s\n' "$dynamic" | grep -q '(NEEDED)' || fail "$program needs a shared library"
    printf '%s\n' "$dynamic" | grep -q '(FLAGS_1).* PIE' || fail "$program is not marked PIE"
    printf '%s\n' "$dynamic" | grep -q '(FLAGS_1).* NOW' || fail "$program is not bound at start"
    # Its position independence is checked above: hardening-check takes a
    # program with no interpreter for a shared library.
    hardening-check --nopie --nostackprotector --nofortify --nocfprotection "$file" ||
        fail "$program is not hardened"

    root=$out/root-$program
    mkdir "$root"
    cp "$file" "$root/"
    for input in '2/3\n3/4\n' '1/-2.5\n7/0.5\n' '1/0\n'; do
        printf "$input" | anywhere "$out/$name/bin" "$program" >"$out/expected" 2>&1 ||
            fail "$program on $input: status $?"
        printf "$input" | in_empty_root "$root" "$program" >"$out/got" 2>&1 ||
            fail "$program in an empty root on $input: status $?"
        cmp "$out/expected" "$out/got" || fail "$program in an empty root wrote other bytes on $input"
        [ -s "$out/got" ] || fail "$program wrote nothing"
    done
done
# The compiler's protections, in the code the programs are made of.
hardening-check --nopie --norelro --nobindnow --nocfprotection "$library" ||
    fail "$library is not hardened"
echo "portable: 1 passed, 0 failed"
