#!/bin/sh
# Checks the programs' icon as installed under SHARE (a prefix's or a
# package's share/): the drawing itself in the hicolor theme's scalable
# folder, and for each SIZE a PNG of exactly that many pixels each way in
# SIZExSIZE, the folder a desktop looks it up in.
# Usage: hicolor_icons.sh SHARE SIZE...
set -eu
share=$1
shift
fail() { echo "icon: $*" >&2; exit 1; }
apps=$share/icons/hicolor
cmp -s "$apps/scalable/apps/fraction-calculators.svg" "$(dirname "$0")/../packaging/icon/fraction-calculators.svg" ||
    fail "hicolor/scalable/apps/fraction-calculators.svg is not the icon's drawing"
for size in "$@"; do
    png=$apps/${size}x$size/apps/fraction-calculators.png
    [ -f "$png" ] || fail "no hicolor/${size}x$size/apps/fraction-calculators.png"
    # A PNG starts with its signature and its IHDR chunk, whose first
    # eight bytes are the width and the height, big-endian.
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    case $header in
        89504e470d0a1a0a0000000d49484452*) ;;
        *) fail "$png is not a PNG" ;;
    esac
    width=$(printf '%d' "0x$(echo "$header" | cut -c33-40)")
    height=$(printf '%d' "0x$(echo "$header" | cut -c41-48)")
    [ "${width}x$height" = "${size}x$size" ] || fail "$png is ${width}x$height"
done
