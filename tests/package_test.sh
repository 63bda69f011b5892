#!/bin/sh
# Builds the .tar.gz and the .deb with cpack and checks them: the package's
# fields, and that unpacking it puts the programs and the manual pages
# where Debian expects them.
# Usage: package_test.sh CPACK BUILD_DIR VERSION   (exit 77: no dpkg tools)
set -eu
cpack=$1 build=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }

fail() { echo "package: $*" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
[ "$(basename "$deb")" = "fraction-calculators_${version}_amd64.deb" ] || [ "$(dpkg --print-architecture)" != amd64 ] ||
    fail "unexpected name $(basename "$deb")"
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = fraction-calculators ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"
field Depends | grep -q 'libc6' || fail "Depends: $(field Depends)"
field Description | grep -q 'fractions' || fail "Description: $(field Description)"

root=$out/root
dpkg-deb -x "$deb" "$root"
for program in fraction-multiplication fraction-division; do
    [ -x "$root/usr/bin/$program" ] || fail "no /usr/bin/$program in the .deb"
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no /usr/share/man/man1/$program.1.gz in the .deb"
done
tar -tzf "$out"/*.tar.gz | grep -q '/bin/fraction-division$' || fail "no bin/fraction-division in the .tar.gz"
echo "package: 1 passed, 0 failed"
