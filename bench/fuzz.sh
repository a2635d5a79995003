#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ for the given number of seconds each (default 60),
# two at a time, on the corpus kept in fuzz/corpus/NAME; findings land in build/fuzz/findings.
# FUZZ_JOBS sets how many run at once (default: one per core); FUZZ_BUILD the build folder.
# Needs clang; without it, says so and exits 77 (a skip to ctest).
#   bench/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
command -v clang++ >/dev/null || { echo "fuzz: clang++ not found, skipped"; exit 77; }
build="${FUZZ_BUILD:-$root/build/fuzz}"
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root/fuzz" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" >/dev/null
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(config backpack friendsonline battle charpage numira redirect pagetext)
mkdir -p "$build/findings"
run() {
    local name=$1 corpus="$root/fuzz/corpus/$1" work="$build/corpus/$1"
    mkdir -p "$work"
    # New inputs go to the build tree; the kept corpus (seeds, regressions) is only read.
    local out
    if out=$("$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix="$build/findings/$name-" -print_final_stats=1 \
            "$work" "$corpus" 2>&1); then
        echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' <<<"$out" | grep -o '[0-9]*$') runs in ${seconds}s, no finding"
    else
        echo "fuzz_$name: FINDING"
        tail -n 30 <<<"$out"
        return 1
    fi
}
status=0
pids=()
for name in "${names[@]}"; do
    run "$name" > "$build/$name.out" 2>&1 &
    pids+=($!)
    if [ ${#pids[@]} -ge "${FUZZ_JOBS:-$(nproc)}" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for name in "${names[@]}"; do cat "$build/$name.out"; done
exit $status
