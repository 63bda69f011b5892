#!/bin/sh
# Starts or stops the one wine server that all the Windows program tests
# share, with the prefix and temporary files inside the build folder.
# Usage: wine_server.sh start|stop WINE WINESERVER
set -eu
action=$1 wine=$2 wineserver=$3
mkdir -p "$WINEPREFIX" "$TMPDIR"
case $action in
start)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    # wineboot returns before the prefix is finished; a persistent server
    # started earlier would keep the half-made services that later runs
    # then wait on. So: make the prefix, let that server end, then start
    # the one the tests share.
    "$wine" wineboot -i </dev/null >"$TMPDIR/wineboot.log" 2>&1 || { cat "$TMPDIR/wineboot.log"; exit 1; }
    "$wineserver" -w </dev/null >/dev/null 2>&1
    "$wineserver" -p </dev/null >/dev/null 2>&1 ;;
stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true ;;
esac
