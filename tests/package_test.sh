#!/bin/sh
# Builds the packages with cpack and checks them: the .deb's fields, its
# architecture against its programs' machine, that unpacking it puts every
# file where Debian expects it, and what Debian's own tools say: lintian on
# the package, hardening-check on the programs, desktop-file-validate on
# the desktop entries. lintian, at its most demanding settings, must print
# nothing at all: no tag of any level, pedantic and experimental ones too;
# nor may desktop-file-validate, not even a hint.
# Usage: package_test.sh CPACK BUILD_DIR VERSION DEB_ARCH RELEASE_DATE "ICON_SIZE..."
# DEB_ARCH is the target's Debian architecture in a cross build; empty,
# the build machine's. The changelog's latest entry must be of
# RELEASE_DATE (YYYY-MM-DD), and the icon in each of ICON_SIZES.
# (exit 77, skipped, where the tools are missing, except in CI)
set -eu
cpack=$1 build=$2 version=$3 arch=$4 release_date=$5 icon_sizes=$6
. "$(dirname "$0")/missing_tool.sh"
# cpack's DEB generator runs file(1) on what it packs; the icon's bitmaps
# need rsvg-convert at configure time.
for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian hardening-check desktop-file-validate readelf file rsvg-convert; do
    command -v "$tool" >/dev/null 2>&1 || missing "$tool is not installed"
done
native=
[ -n "$arch" ] || { arch=$(dpkg --print-architecture); native=1; }
# dpkg-shlibdeps reads the Depends off the target's own C library package.
dpkg-query -W -f='${Status}' "libc6:$arch" 2>/dev/null | grep -q 'install ok installed' ||
    missing "libc6:$arch is not installed (dpkg --add-architecture $arch)"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }

fail() { echo "package: $*" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
[ "$(basename "$deb")" = "fraction-calculators_${version}_${arch}.deb" ] || fail "unexpected name $(basename "$deb")"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Package)" = fraction-calculators ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"
# The C library and nothing else.
field Depends | grep -Eqx 'libc6( \(>= [0-9.]+\))?' || fail "Depends: $(field Depends)"
field Description | grep -q 'fractions' || fail "Description: $(field Description)"

root=$out/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/fraction-calculators
for program in fraction-multiplication fraction-division; do
    [ -x "$root/usr/bin/$program" ] || fail "no /usr/bin/$program in the .deb"
    machine=$(sh "$(dirname "$0")/elf_architecture.sh" "$root/usr/bin/$program")
    [ "$machine" = "$(field Architecture)" ] ||
        fail "/usr/bin/$program is built for $machine, the .deb says $(field Architecture)"
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no /usr/share/man/man1/$program.1.gz in the .deb"
    grep -qx "Icon=fraction-calculators" "$root/usr/share/applications/$program.desktop" ||
        fail "no desktop entry for $program with the programs' icon in the .deb"
done
# shellcheck disable=SC2086 # one argument per size
sh "$(dirname "$0")/hicolor_icons.sh" "$root/usr/share" $icon_sizes
[ "$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not $version"
entry_date=$(date -u -d "$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Date)" +%F)
[ "$entry_date" = "$release_date" ] || fail "the changelog's latest entry is of $entry_date, the release of $release_date"
grep -q "^License: Expat" "$doc/copyright" || fail "no licence in the copyright file"

lintian -I -E --pedantic "$deb" >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log"; fail "lintian failed"; }
# Run as root, lintian says so whatever the package; that line is about
# the machine, not the package.
if grep -vx 'running with root privileges is not recommended!' "$out/lintian.log"; then
    fail "lintian printed the above"
fi
# hardening-check disassembles with objdump, which must be the target's.
triplet=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
if [ -z "$native" ] && command -v "$triplet-objdump" >/dev/null 2>&1; then
    mkdir "$out/bin"
    ln -s "$(command -v "$triplet-objdump")" "$out/bin/objdump"
    PATH=$out/bin:$PATH
fi
# Control-flow protection needs a C library built for it to show.
hardening-check --nocfprotection "$root/usr/bin/fraction-multiplication" "$root/usr/bin/fraction-division" ||
    fail "not hardened"
# Its hints (an entry that shows twice in a menu, say) leave the status 0.
validation=$(desktop-file-validate "$root"/usr/share/applications/*.desktop 2>&1) ||
    fail "desktop entries: $validation"
[ -z "$validation" ] || fail "desktop-file-validate printed: $validation"

# The .deb is this build's only package.
packages=$(cd "$out" && find . -maxdepth 1 \( -name '*.deb' -o -name '*.tar.*' -o -name '*.zip' \))
[ "$packages" = "./$(basename "$deb")" ] || fail "packages beside the .deb: $packages"
echo "package: 1 passed, 0 failed"
