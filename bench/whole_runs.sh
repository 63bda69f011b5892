#!/bin/sh
# Times whole runs of both programs, piped and with no console, on the
# easiest input (1/1 times 1/1) and the hardest one for a subtractive
# reduction (16777215/1, sixteen million steps for the old loop), and
# prints the ratio of the medians. Needs hyperfine.
#
# A run takes a few milliseconds, mostly process start, and a shared
# machine drifts over the seconds a measurement takes: so the two inputs
# take turns, in rounds, and each side's figure is the median of its round
# medians. Each timed command goes through a shell for its redirections;
# hyperfine subtracts the shell's own start, and both inputs pay the same.
#
# Usage: bench/whole_runs.sh [BUILD_DIR]   (default: build, from the default preset)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
rounds=7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
printf '1/1\n1/1\n' >"$work/easiest"
printf '16777215/1\n1/1\n' >"$work/hardest"

time_round() {  # program input -> median seconds of one round
    # A session of its own: no controlling terminal, so the final key
    # wait returns at once, as it does in a script.
    setsid -w hyperfine --style basic --warmup 10 --runs 200 --export-csv "$work/round.csv" \
        "'$build/$1' <'$work/$2' >/dev/null" </dev/null >/dev/null 2>&1
    awk -F, 'NR == 2 { print $4 }' "$work/round.csv"
}

median_of() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for program in fraction-multiplication fraction-division; do
    : >"$work/easiest.times"
    : >"$work/hardest.times"
    i=0
    while [ $i -lt $rounds ]; do
        time_round "$program" easiest >>"$work/easiest.times"
        time_round "$program" hardest >>"$work/hardest.times"
        i=$((i + 1))
    done
    awk -v p="$program" -v e="$(median_of "$work/easiest.times")" -v h="$(median_of "$work/hardest.times")" 'BEGIN {
        printf "%s: median %.3f ms easiest, %.3f ms hardest, hardest/easiest %.3f\n", p, e * 1000, h * 1000, h / e }'
done
