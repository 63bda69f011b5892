#!/bin/sh
# Builds the .tar.gz and the .deb with cpack and checks them: the package's
# fields, that unpacking it puts every file where Debian expects it, and
# what Debian's own tools say: lintian on the package, hardening-check on
# the programs, desktop-file-validate on the desktop entries.
# Usage: package_test.sh CPACK BUILD_DIR VERSION
# (exit 77, skipped, where the tools are missing, except in CI)
set -eu
cpack=$1 build=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian hardening-check desktop-file-validate; do
    command -v "$tool" >/dev/null 2>&1 && continue
    echo "$tool is not installed"
    [ -n "${CI:-}" ] && [ "$CI" != false ] && exit 1
    exit 77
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
# The C library and nothing else.
field Depends | grep -Eqx 'libc6( \(>= [0-9.]+\))?' || fail "Depends: $(field Depends)"
field Description | grep -q 'fractions' || fail "Description: $(field Description)"

root=$out/root
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/fraction-calculators
for program in fraction-multiplication fraction-division; do
    [ -x "$root/usr/bin/$program" ] || fail "no /usr/bin/$program in the .deb"
    [ -f "$root/usr/share/man/man1/$program.1.gz" ] || fail "no /usr/share/man/man1/$program.1.gz in the .deb"
    [ -f "$root/usr/share/applications/$program.desktop" ] || fail "no desktop entry for $program in the .deb"
done
[ "$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not $version"
grep -q "^License: Expat" "$doc/copyright" || fail "no licence in the copyright file"

lintian -I -E --pedantic "$deb" >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log"; fail "lintian failed"; }
! grep -E '^[EWI]: ' "$out/lintian.log" || fail "lintian has the tags above"
# Control-flow protection needs a C library built for it to show.
hardening-check --nocfprotection "$root/usr/bin/fraction-multiplication" "$root/usr/bin/fraction-division" ||
    fail "not hardened"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entries"

tarball=$(ls "$out"/*.tar.gz)
for file in bin/fraction-division share/doc/fraction-calculators/LICENSE share/applications/fraction-division.desktop; do
    tar -tzf "$tarball" | grep -q "/$file\$" || fail "no $file in the .tar.gz"
done
echo "package: 1 passed, 0 failed"
