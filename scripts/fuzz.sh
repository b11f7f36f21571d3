#!/usr/bin/env bash
# Runs every libFuzzer target (tests/fuzz/*Fuzz.cpp) for a bounded time, built in build-asan/ with
# AddressSanitizer and UndefinedBehaviorSanitizer. A crash, leak, hang (an input taking over 10 s),
# running out of memory or any sanitizer report fails the run; the input that caused it is kept
# in build-asan/fuzz/crashes/<target>/.
#
#     bash scripts/fuzz.sh [seconds per target]     (default 30; TAVRIN_FUZZ_SECONDS works as well)
#     TAVRIN_FUZZ_ONLY="state midi" bash scripts/fuzz.sh 3600     (only these targets)
#     TAVRIN_FUZZ_TIMEOUT=60 ...     (seconds of wall-clock time before an input counts as a hang)
#
# The seeds are written anew by fuzz_seeds on every run; what the fuzzer finds beyond them is kept
# in build-asan/fuzz/corpus/<target>/, so a later run carries on from there. A target with a
# dictionary gets it: tests/fuzz/dict/<target>.dict, or the one fuzz_seeds writes from the code.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${TAVRIN_FUZZ_SECONDS:-30}}"
timeout="${TAVRIN_FUZZ_TIMEOUT:-10}"
names=()
for source in tests/fuzz/*Fuzz.cpp; do
    name="$(basename "$source" Fuzz.cpp)"
    names+=("${name,,}")
done

if [[ -n "${TAVRIN_FUZZ_ONLY:-}" ]]; then
    for name in ${TAVRIN_FUZZ_ONLY}; do
        if [[ ! " ${names[*]} " == *" $name "* ]]; then
            echo "fuzz: no target \"$name\" (there are: ${names[*]})" >&2
            exit 2
        fi
    done
    read -r -a names <<<"${TAVRIN_FUZZ_ONLY}"
fi

bash scripts/asan-build.sh fuzz_seeds "${names[@]/#/fuzz_}"

work="build-asan/fuzz"
rm -rf "$work/seeds"
mkdir -p "$work/logs"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export ASAN_OPTIONS="detect_leaks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizers.supp"

build-asan/fuzz_seeds "$work/seeds" >/dev/null

failed=()
for name in "${names[@]}"; do
    mkdir -p "$work/corpus/$name" "$work/crashes/$name"
    log="$work/logs/$name.log"
    dictionary=()
    for candidate in "tests/fuzz/dict/$name.dict" "$work/seeds/$name.dict"; do
        [[ -f "$candidate" ]] && dictionary=(-dict="$candidate")
    done
    if build-asan/fuzz_"$name" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2560 -print_final_stats=1 \
        "${dictionary[@]}" -artifact_prefix="$work/crashes/$name/" "$work/corpus/$name" "$work/seeds/$name" >"$log" 2>&1; then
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
