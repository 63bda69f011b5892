#!/bin/sh
# mandoc's lint must find nothing above style level in the manual pages.
# Usage: manual_pages_test.sh PAGE...   (exit 77: mandoc is not installed)
set -u
command -v mandoc >/dev/null 2>&1 || { echo "mandoc is not installed"; exit 77; }
mandoc -T lint -W warning "$@"
