#!/usr/bin/env bash
# Runs every libFuzzer target (tests/fuzz/*Fuzz.cpp) for a bounded time, built in build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer. A crash, leak, hang (an input taking over 10 s),
# running out of memory or any sanitizer report fails the run; the input that caused it is kept
# in build-asan/fuzz/crashes/<target>/.
#
#     bash scripts/fuzz.sh [seconds per target]     (default 30; TAVRIN_FUZZ_SECONDS works as well)
#
# The seeds are written anew by fuzz_seeds on every run; what the fuzzer finds beyond them is kept
# in build-asan/fuzz/corpus/<target>/, so a later run carries on from there.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${TAVRIN_FUZZ_SECONDS:-30}}"
names=()
for source in tests/fuzz/*Fuzz.cpp; do
    name="$(basename "$source" Fuzz.cpp)"
    names+=("${name,,}")
done

bash scripts/asan-build.sh fuzz_seeds "${names[@]/#/fuzz_}"

work="build-asan/fuzz"
rm -rf "$work/seeds"
mkdir -p "$work/logs"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizers.supp"

build-asan/fuzz_seeds "$work/seeds" >/dev/null

failed=()
for name in "${names[@]}"; do
    mkdir -p "$work/corpus/$name" "$work/crashes/$name"
    log="$work/logs/$name.log"
    if build-asan/fuzz_"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
        -artifact_prefix="$work/crashes/$name/" "$work/corpus/$name" "$work/seeds/$name" >"$log" 2>&1; then
        outcome="no report"
    else
        outcome="FAILED (see $log)"
        failed+=("$name")
    fi
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    corpus="$(find "$work/corpus/$name" -type f | wc -l)"
    echo "fuzz $name: ${runs:-?} executions in $seconds s, corpus $corpus inputs: $outcome"
done

if ((${#failed[@]})); then
    for name in "${failed[@]}"; do
        echo "---- $name" >&2
        grep -E -A40 "ERROR:|\*\*\*|runtime error|Timeout|out-of-memory|leak" "$work/logs/$name.log" | head -80 >&2 || tail -40 "$work/logs/$name.log" >&2
    done
    exit 1
fi
