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
# The portable programs (static-pie, from the portable-x86_64 preset) are
# timed in the same rounds beside a floor linked the same way: a static
# program skips the dynamic loader, so it is held to a static floor.
#
# Usage: [WHOLE_RUN_ROUNDS=N] bench/whole_runs.sh [BUILD_DIR [PORTABLE_DIR]]
#   (defaults: build-bench, from the bench preset, and build-portable-x86_64;
#   the portable rows are left out where that folder has no programs)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
portable=${2:-$top/build-portable-x86_64}
rounds=${WHOLE_RUN_ROUNDS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
printf '1/1\n1/1\n' >"$work/easiest"
printf '16777215/1\n1/1\n' >"$work/hardest"
# Each row: its name, its program, and the name of the floor it is held to.
rows="floor $build/bench/whole-run-floor floor
fraction-multiplication $build/fraction-multiplication floor
fraction-division $build/fraction-division floor"
if [ -x "$portable/fraction-multiplication" ] && [ -x "$portable/fraction-division" ]; then
    rows="$rows
static-floor $build/bench/whole-run-floor-static static-floor
static-fraction-multiplication $portable/fraction-multiplication static-floor
static-fraction-division $portable/fraction-division static-floor"
fi

# Every program runs as fresh copies, all made together in one folder. A
# run's peak resident set counts the pages of the program's file that the
# kernel maps around each fault, 64 KiB at a time, and how many that is
# depends on how each file sits in the page cache: copies of one static
# program made at the same moment measure 700 KiB or 768 KiB, and the
# same file moves between the two over minutes. So peak memory is the
# median over several copies; times are taken on the first.
copies=5
mkdir "$work/programs"
rows=$(printf '%s\n' "$rows" | while read -r name program floor; do
    k=1
    while [ $k -le $copies ]; do
        cp "$program" "$work/programs/$name.$k"
        k=$((k + 1))
    done
    echo "$name $work/programs/$name.1 $floor"
done)

time_round() {  # program input -> median seconds of one round
    # A session of its own: no controlling terminal, so the final key
    # wait returns at once, as it does in a script.
    setsid -w hyperfine --style basic --warmup 20 --runs 300 --export-csv "$work/round.csv" \
        "'$1' <'$work/$2' >/dev/null" </dev/null >/dev/null 2>&1
    awk -F, 'NR == 2 { print $4 }' "$work/round.csv"
}

peak_memory() {  # program input -> median over its copies of the median peak resident set, in KiB
    k=1
    while [ $k -le $copies ]; do
        "$build/bench/peak-memory" 31 "$work/$2" "${1%.1}.$k"
        k=$((k + 1))
    done >"$work/copies.memory"
    median_of "$work/copies.memory"
}

median_of() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for input in easiest hardest; do
    printf '%s\n' "$rows" | while read -r name program floor; do : >"$work/$name.times"; done
    i=0
    while [ $i -lt $rounds ]; do
        # Each round starts one row later, so that no program always holds
        # the same place in the round.
        printf '%s\n' "$rows" | awk -v k=$i '{ row[NR] = $0 } END { for (j = 0; j < NR; j++) print row[(j + k) % NR + 1] }' |
            while read -r name program floor; do
                time_round "$program" "$input" >>"$work/$name.times"
            done
        i=$((i + 1))
    done
    printf '%s\n' "$rows" | while read -r name program floor; do
        median_of "$work/$name.times" >"$work/$name.time"
        peak_memory "$program" "$input" >"$work/$name.memory"
    done
    printf '%s\n' "$rows" | while read -r name program floor; do
        awk -v p="$name" -v i="$input" -v t="$(cat "$work/$name.time")" -v ft="$(cat "$work/$floor.time")" \
            -v m="$(cat "$work/$name.memory")" -v fm="$(cat "$work/$floor.memory")" -v f="$floor" 'BEGIN {
            printf "%-32s %s: %.3f ms (%.2fx the %s), peak memory %d KiB (%.2fx)\n",
                p, i, t * 1000, t / ft, f, m, m / fm }'
    done
done
