#!/usr/bin/env bash
# Runs each test program once as one process, its cases in a shuffled order,
# once per seed, and lists the cases that fail. CTest runs every case in a
# process of its own; this run finds the cases that depend on what an earlier
# case left behind in the process.
#
# Usage: scripts/run-whole.sh [--random COUNT] [program ...]
#   With no program, every "*_tests" program of the program folder runs.
#   --random COUNT: COUNT shuffle seeds drawn at random for this run (default 5);
#     the seeds used are printed first, so that a failing one can be run again.
#   K52_WHOLE_SEEDS: these shuffle seeds instead of random ones ("7" repeats a run).
#   K52_WHOLE_JOBS: how many programs run at once (default 2: the machine is
#     shared, and a loaded machine is what the runs should meet anyway).
# Run it on a built tree (scripts/build.sh); the build folder is the one
# scripts/build-dir.sh names. Exit status 1 when a case failed or a program
# ended abnormally.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$("$root/scripts/build-dir.sh")"
bin="$build/bin"
jobs="${K52_WHOLE_JOBS:-2}"
count=5
if (($# > 0)) && [[ "$1" == --random ]]; then
    [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || { echo "run-whole: --random takes a count of seeds" >&2; exit 2; }
    count="$2"
    shift 2
fi
if [[ -n "${K52_WHOLE_SEEDS:-}" ]]; then
    seeds="$K52_WHOLE_SEEDS"
else
    # gtest takes seeds from 1 to 99999; each run meets orders no run met before.
    seeds="$(shuf -i 1-99999 -n "$count" | tr '\n' ' ')"
    seeds="${seeds% }"
fi
echo "run-whole: seeds $seeds (K52_WHOLE_SEEDS=\"$seeds\" repeats them)"

programs=()
if (($# > 0)); then
    for name in "$@"; do
        programs+=("$bin/$(basename "$name")")
    done
else
    while IFS= read -r program; do
        programs+=("$program")
    done < <(find "$bin" -maxdepth 1 -type f -perm -u+x -name '*_tests' | sort)
fi
if ((${#programs[@]} == 0)); then
    echo "run-whole: no test program in $bin (build first: scripts/build.sh)" >&2
    exit 2
fi
for program in "${programs[@]}"; do
    [[ -x "$program" ]] || { echo "run-whole: $program is not built" >&2; exit 2; }
done

logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# One program, one seed: the log of the run and its exit status beside it.
run_one() {
    local program="$1" seed="$2" log="$3"
    local status=0
    (cd "$bin" && QT_QPA_PLATFORM=offscreen K52_PROGRAM_DIR="$bin" \
        timeout --kill-after=30 1800 "$program" --gtest_shuffle --gtest_random_seed="$seed" \
        --gtest_color=no) >"$log" 2>&1 || status=$?
    echo "$status" >"$log.status"
}
export -f run_one
export bin

for program in "${programs[@]}"; do
    for seed in $seeds; do
        printf '%s\0%s\0%s\0' "$program" "$seed" "$logs/$(basename "$program").$seed.log"
    done
done | xargs -0 -n 3 -P "$jobs" bash -c 'run_one "$@"' run_one

failed=0
for program in "${programs[@]}"; do
    name="$(basename "$program")"
    for seed in $seeds; do
        log="$logs/$name.$seed.log"
        status="$(cat "$log.status")"
        # The cases gtest lists as failed, once each (the summary repeats them).
        cases="$(sed -n 's/^\[  FAILED  \] \([^ ]*\.[^ ,]*\).*/\1/p' "$log" | sort -u)"
        if [[ -z "$cases" && "$status" == 0 ]]; then
            continue
        fi
        failed=1
        echo "== $name, seed $seed: exit status $status"
        if [[ -n "$cases" ]]; then
            # Each failed case with what it reported (its log goes with the run).
            while IFS= read -r case; do
                echo "   failed: $case"
                # A parameterised case's end line goes on with ", where GetParam() = ...".
                awk -v run="[ RUN      ] $case" -v end="[  FAILED  ] $case" \
                    '$0 == run {on = 1; next} on && (index($0, end " ") == 1 || index($0, end ",") == 1) {exit} on' \
                    "$log" | tail -n 12 | sed 's/^/   | /'
            done <<<"$cases"
        fi
        # A crash or a hang: the case that started and never ended.
        last="$(sed -n 's/^\[ RUN      \] //p' "$log" | tail -n 1)"
        if [[ -n "$last" ]] && ! grep -qF -e "[       OK ] $last " -e "[  FAILED  ] $last " -e "[  SKIPPED ] $last " "$log"; then
            echo "   ended during: $last"
        fi
        if [[ -z "$cases" ]]; then
            tail -n 20 "$log" | sed 's/^/   | /'
        fi
    done
done
if ((failed)); then
    echo "run-whole: some cases fail when a program runs as one process (seeds: $seeds)"
    exit 1
fi
echo "run-whole: ${#programs[@]} programs pass as one process with each seed ($seeds)"
