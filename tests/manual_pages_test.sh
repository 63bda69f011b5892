#!/bin/sh
# mandoc's lint must find nothing above style level in the manual pages.
# Usage: manual_pages_test.sh PAGE...
# (exit 77, skipped, where mandoc is missing, except in CI)
set -u
. "$(dirname "$0")/missing_tool.sh"
command -v mandoc >/dev/null 2>&1 || missing "mandoc is not installed"
mandoc -T lint -W warning "$@"
