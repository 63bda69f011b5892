#!/bin/sh
# Unpacks the Windows .zip for the wine tests and checks what it holds:
# both programs, the licence and the README, in one folder, those two as
# Windows text files (CR LF line endings, for Notepad); the programs
# stripped, with address-space randomisation (64-bit), no executable data,
# and no DLLs beyond the system's own; each with the programs' icon in
# every size of ICON_SIZES, and a version resource that names VERSION, the
# program, its description and the copyright.
# Usage: windows_package_test.sh ZIP INTO OBJDUMP PYTHON VERSION "ICON_SIZE..."
set -eu
zip=$1 into=$2 objdump=$3 python=$4 version=$5 icon_sizes=$6
sources=$(dirname "$0")/..
fail() { echo "windows package: $*" >&2; exit 1; }
[ -f "$zip" ] || fail "no $zip (cmake --workflow --preset windows makes it)"
rm -rf "$into"
mkdir -p "$into"
(cd "$into" && cmake -E tar xf "$zip")
folder=$into/$(basename "$zip" .zip)
left=$(cd "$folder" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
[ "$left" = "./LICENSE.txt ./README.txt ./fraction-division.exe ./fraction-multiplication.exe " ] ||
    fail "unexpected files: $left"
for text in LICENSE.txt README.txt; do
    awk '!/\r$/ { bare = 1 } END { exit bare }' "$folder/$text" || fail "$text has lines without CR LF"
done
for program in fraction-multiplication fraction-division; do
    headers=$("$objdump" -p "$folder/$program.exe")
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        echo "$headers" | grep -q "^[[:space:]]*$flag\$" || fail "$program.exe lacks $flag"
    done
    dlls=$(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
    [ "$dlls" = "KERNEL32.dll msvcrt.dll " ] || fail "$program.exe imports $dlls"
    "$objdump" -t "$folder/$program.exe" | grep -q "no symbols" || fail "$program.exe is not stripped"

    resources=$("$python" "$sources/tests/pe_resources.py" "$folder/$program.exe") ||
        fail "$program.exe: no resources to read"
    expected=$(
        echo "FileVersion $version.0"
        echo "ProductVersion $version.0"
        echo "string FileDescription=$(sed -n 's/^Comment=//p' "$sources/packaging/$program.desktop")"
        echo "string FileVersion=$version"
        echo "string InternalName=$program"
        echo "string LegalCopyright=$(grep '^Copyright ' "$sources/LICENSE")"
        echo "string OriginalFilename=$program.exe"
        echo "string ProductName=fraction-calculators"
        echo "string ProductVersion=$version"
        for size in $icon_sizes; do echo "icon ${size}x$size"; done
    )
    [ "$resources" = "$expected" ] || fail "$program.exe's resources say
$resources
where they should say
$expected"
done
echo "windows package: 1 passed, 0 failed"
