#!/bin/sh
# Installs the build into a temporary prefix and checks what lands there:
# both programs, runnable from there and loading the C library alone, their
# manual pages dated on the release, the licence, the changelog, the
# desktop entries and the icon they name.
# Usage: install_test.sh CMAKE BUILD_DIR RELEASE_DATE "ICON_SIZE..."
# ICON_SIZES are the bitmaps the build drew (none without rsvg-convert).
set -eu
cmake=$1 build=$2 release_date=$3 icon_sizes=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
doc=$prefix/share/doc/fraction-calculators
for program in fraction-multiplication fraction-division; do
    [ -x "$prefix/bin/$program" ] || fail "no bin/$program"
    page=$prefix/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no share/man/man1/$program.1.gz"
    gzip -dc "$page" | grep -q "^\.TH $(echo "$program" | tr a-z A-Z) 1 $release_date " ||
        fail "$page is not its manual page of $release_date"
    entry=$prefix/share/applications/$program.desktop
    grep -qx "Exec=$program" "$entry" || fail "no desktop entry that starts $program"
    grep -qx "Icon=fraction-calculators" "$entry" || fail "$program's desktop entry names another icon"
    if command -v readelf >/dev/null 2>&1; then
        needed=$(readelf -d "$prefix/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
        [ "$needed" = "libc.so.6 " ] || fail "$program needs $needed"
    fi
done
grep -q "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$doc/copyright" ||
    fail "no machine-readable copyright"
grep -q "^MIT License" "$doc/LICENSE" || fail "no LICENSE"
gzip -dc "$doc/changelog.gz" | head -1 | grep -q "^fraction-calculators (" || fail "no changelog"
# The installed programs run on their own, with no console to wait on.
line=$(printf '2/3\n3/4\n' | setsid -w "$prefix/bin/fraction-multiplication" | grep '=6/12')
[ "$line" = "$(printf ' 2/3/3/4\t\t=6/12\t\t=1/2')" ] || fail "installed program wrote: $line"
# shellcheck disable=SC2086 # one argument per size
sh "$(dirname "$0")/hicolor_icons.sh" "$prefix/share" $icon_sizes
left=$(cd "$prefix" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
icons=$(for size in $icon_sizes; do echo "./share/icons/hicolor/${size}x$size/apps/fraction-calculators.png"; done |
    LC_ALL=C sort | tr '\n' ' ')
expected="./bin/fraction-division ./bin/fraction-multiplication \
./share/applications/fraction-division.desktop ./share/applications/fraction-multiplication.desktop \
./share/doc/fraction-calculators/LICENSE ./share/doc/fraction-calculators/changelog.gz \
./share/doc/fraction-calculators/copyright \
${icons}./share/icons/hicolor/scalable/apps/fraction-calculators.svg \
./share/man/man1/fraction-division.1.gz ./share/man/man1/fraction-multiplication.1.gz "
[ "$left" = "$expected" ] || fail "unexpected files: $left"
echo "install: 1 passed, 0 failed"
