#!/usr/bin/env bash
# Builds the 64-bit ARM programs and tests (scripts/build-arm64.sh --tests) and runs what proves
# the port under qemu: the signal code's tests against its scalar reference, the voices, the
# built-in sets and their cache, the renderer's tests, the built-in fingerprints, and the
# renderer's demo byte for byte against the x86-64 build's. Prints what passed and the time
# taken; fails if anything failed.
#
# Left out under qemu, where each would cost minutes for what the x86-64 run already shows: the
# editor's, framework's and kit's unit tests and the real-mouse suite (nothing of them is
# processor-specific), and the host-level tests of the arm64 VST3 (JUCE's hosting built for arm64
# would add a second cross-built test host).
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
bash scripts/build-arm64.sh --tests
# The x86-64 renderer is the reference the ARM one must match.
if [ ! -f build/CMakeCache.txt ]; then
    nice -n 10 cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
nice -n 10 cmake --build build -j"${TAVRIN_JOBS:-1}" --target tavrin-render >/dev/null
built=$(date +%s)

out=build-arm64/checks
rm -rf "$out"
mkdir -p "$out"
failed=0
report() { echo "$1: $2"; [ "$2" = "passed" ] || failed=1; }

# No x86 processor runs under the emulator: the 128-bit path (NEON) is the fastest there is.
status=0
TAVRIN_CPU_HAS_AVX2=0 ctest --test-dir build-arm64 -j"${TAVRIN_JOBS:-1}" --timeout 300 \
    --output-on-failure > "$out/ctest.log" 2>&1 || status=$?
summary=$(grep -o '[0-9]*% tests passed, [0-9]* tests failed out of [0-9]*' "$out/ctest.log" || true)
if [ "$status" -eq 0 ]; then
    report "arm64 tests under qemu ($summary)" passed
else
    report "arm64 tests under qemu ($summary; see $out/ctest.log)" FAILED
fi

build/tavrin-render --demo --seed 7 --float --out "$out/demo-x86-64.wav" >/dev/null 2>&1
bash scripts/arm64/qemu.sh build-arm64/tavrin-render --demo --seed 7 --float --out "$out/demo-arm64.wav" >/dev/null 2>&1 || true
if cmp -s "$out/demo-x86-64.wav" "$out/demo-arm64.wav"; then
    report "demo render equals x86-64's" passed
else
    report "demo render equals x86-64's" FAILED
fi

echo "build $(( built - started )) s, checks $(( $(date +%s) - built )) s"
exit "$failed"
