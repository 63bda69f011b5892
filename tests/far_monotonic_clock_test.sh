#!/bin/sh
# Runs a test in a time namespace whose monotonic clock is DAYS days ahead,
# as on a machine up for that long.
# Usage: far_monotonic_clock_test.sh DAYS COMMAND [ARGUMENT...]
# (exit 77, skipped, where no time namespace can be made, except in CI)
set -eu
. "$(dirname "$0")/missing_tool.sh"
days=$1
shift
offset=$((days * 86400))
command -v unshare >/dev/null 2>&1 || missing "unshare is not installed"
unshare --time --monotonic "$offset" --fork true 2>/dev/null ||
    missing "cannot make a time namespace here: unshare --time needs root and Linux 5.6 or later"
exec unshare --time --monotonic "$offset" --fork "$@"
