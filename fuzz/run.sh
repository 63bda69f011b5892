#!/bin/sh
# Runs each fuzz target for a bounded time and fails on any finding.
# Usage: fuzz/run.sh [SECONDS]   (after: cmake --workflow --preset fuzz)
# New inputs go to build-fuzz/corpus/, findings to build-fuzz/findings/,
# each run's whole log to build-fuzz/TARGET.log.
set -u
seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build-fuzz
failed=0
for target in dialogue lowest_terms; do
    mkdir -p "$build/corpus/$target" "$build/findings"
    log=$build/$target.log
    "$build/fuzz/$target-fuzz" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" \
        "$build/corpus/$target" "$top/fuzz/corpus/$target" >"$log" 2>&1
    status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ "$status" -eq 0 ]; then
        echo "fuzz $target: ${runs:-?} executions in $seconds s, no findings"
    else
        echo "fuzz $target: FAILED (status $status); from $log:"
        grep -E -A30 '^==[0-9]+==|runtime error|deadly signal' "$log" | head -60
        failed=1
    fi
done
exit $failed
