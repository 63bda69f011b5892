#!/bin/sh
# Times whole runs of both programs, piped and with no console, beside the
# floor: a C program against the C library alone that does the same I/O
# (bench/whole_run_floor.c). Two inputs: the easiest (1/1 times 1/1) and
# the hardest for a subtractive reduction (16777215/1, sixteen million
# steps for the old loop). Prints each median and its ratio to the
# floor's, and the same for peak memory (maximum resident set size).
# Needs hyperfine.
#
# A run takes about a millisecond, mostly process start, and a shared
# machine drifts over the seconds a measurement takes: so the programs
# take turns, in rounds, and each figure is the median of its round
# medians. Each timed command goes through a shell for its redirections;
# hyperfine subtracts the shell's own start, and every program pays the
# same.
#
# Usage: bench/whole_runs.sh [BUILD_DIR]   (default: build-bench, from the bench preset)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
rounds=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
printf '1/1\n1/1\n' >"$work/easiest"
printf '16777215/1\n1/1\n' >"$work/hardest"
floor=$build/bench/whole-run-floor
programs="$floor $build/fraction-multiplication $build/fraction-division"

time_round() {  # program input -> median seconds of one round
    # A session of its own: no controlling terminal, so the final key
    # wait returns at once, as it does in a script.
    setsid -w hyperfine --style basic --warmup 20 --runs 300 --export-csv "$work/round.csv" \
        "'$1' <'$work/$2' >/dev/null" </dev/null >/dev/null 2>&1
    awk -F, 'NR == 2 { print $4 }' "$work/round.csv"
}

peak_memory() {  # program input -> median peak resident set, in KiB
    "$build/bench/peak-memory" 101 "$work/$2" "$1"
}

median_of() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for input in easiest hardest; do
    for program in $programs; do : >"$work/$(basename "$program").times"; done
    i=0
    while [ $i -lt $rounds ]; do
        for program in $programs; do
            time_round "$program" "$input" >>"$work/$(basename "$program").times"
        done
        i=$((i + 1))
    done
    floor_time=$(median_of "$work/whole-run-floor.times")
    floor_memory=$(peak_memory "$floor" "$input")
    for program in $programs; do
        name=$(basename "$program")
        memory=$floor_memory
        [ "$program" = "$floor" ] || memory=$(peak_memory "$program" "$input")
        awk -v p="$name" -v i="$input" -v t="$(median_of "$work/$name.times")" -v ft="$floor_time" \
            -v m="$memory" -v fm="$floor_memory" 'BEGIN {
            printf "%-24s %s: %.3f ms (%.2fx the floor), peak memory %d KiB (%.2fx)\n",
                p, i, t * 1000, t / ft, m, m / fm }'
    done
done
