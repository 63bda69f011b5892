#!/bin/sh
# Installs the build into a temporary prefix and checks what lands there:
# both programs, runnable from there, and their manual pages.
# Usage: install_test.sh CMAKE BUILD_DIR
set -eu
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install: $*" >&2; exit 1; }
for program in fraction-multiplication fraction-division; do
    [ -x "$prefix/bin/$program" ] || fail "no bin/$program"
    page=$prefix/share/man/man1/$program.1.gz
    [ -f "$page" ] || fail "no share/man/man1/$program.1.gz"
    gzip -dc "$page" | grep -q "^\.TH $(echo "$program" | tr a-z A-Z) 1" || fail "$page is not its manual page"
done
# The installed programs run on their own, with no console to wait on.
line=$(printf '2/3\n3/4\n' | setsid -w "$prefix/bin/fraction-multiplication" | grep '=6/12')
[ "$line" = "$(printf ' 2/3/3/4\t\t=6/12\t\t=1/2')" ] || fail "installed program wrote: $line"
left=$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')
expected="./bin/fraction-division ./bin/fraction-multiplication ./share/man/man1/fraction-division.1.gz ./share/man/man1/fraction-multiplication.1.gz "
[ "$left" = "$expected" ] || fail "unexpected files: $left"
echo "install: 1 passed, 0 failed"
