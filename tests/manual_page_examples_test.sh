#!/bin/sh
# The console example of each manual page, as man(1), groff and mandoc
# each show it, must be the console's own rows: the program's output with
# the two typed fractions echoed, each empty row kept (man squeezes runs of
# empty lines into one unless the page prevents it). Rows are compared
# without their blanks, since each formatter lays out tabs and indents its
# own way.
# Usage: manual_page_examples_test.sh BUILD_DIR PROGRAM...
# (exit 77, skipped, where none of the three formatters is installed,
# except in CI)
set -eu
. "$(dirname "$0")/missing_tool.sh"
build=$1
shift
fail() { echo "manual page examples: $*" >&2; exit 1; }
export LC_ALL=C.UTF-8 MANWIDTH=80

# Rows from the first prompt to the result line, blanks (no-break spaces
# too) and overstrikes removed.
example_rows() {
    sed 's/.\x08//g; s/\xc2\xa0//g; s/[[:space:]]//g' |
        awk '/^ENTER1stFRACTIONNUMBER/ { on = 1 } on { print } on && /^[^=]+=[^=]+=/ { exit }'
}

formatters=
command -v man >/dev/null 2>&1 && formatters="$formatters man"
command -v groff >/dev/null 2>&1 && formatters="$formatters groff"
command -v mandoc >/dev/null 2>&1 && formatters="$formatters mandoc"
[ -n "$formatters" ] || missing "none of man, groff and mandoc is installed"

for program in "$@"; do
    # The console echoes each answer and its Enter after the prompt.
    console=$(printf '2/3\n3/4\n' | "$build/$program" |
        awk '/\(p\/q\): =$/ { n++; $0 = $0 (n == 1 ? "2/3" : "3/4") "\n" } { print }' | example_rows)
    [ -n "$console" ] || fail "$program wrote no dialogue"
    page=$build/man/$program.1
    for formatter in $formatters; do
        case $formatter in
            man) shown=$(man -l "$page" 2>/dev/null | example_rows) ;;
            groff) shown=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null | example_rows) ;;
            mandoc) shown=$(mandoc -Tutf8 "$page" | example_rows) ;;
        esac
        [ "$shown" = "$console" ] || fail "$formatter shows $program.1's example as
$shown
where the console shows
$console"
    done
done
echo "manual page examples:$formatters"
