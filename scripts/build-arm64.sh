#!/usr/bin/env bash
# Cross-builds the 64-bit ARM Linux VST3, LV2, standalone application, tavrin-render and the
# fingerprint printer in build-arm64/ with Debian's aarch64 cross compilers, against Debian's
# arm64 libraries. The programs the build itself runs (JUCE's LV2 helper) run under qemu
# (scripts/arm64/qemu.sh). Run scripts/setup.sh first.
#
# --tests also builds the tests that prove the port (scripts/arm64/Tests.cmake).
# TAVRIN_JOBS sets the parallel jobs (1 unless given).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${TAVRIN_JOBS:-1}"
testing=OFF
targets=(QuorvelleTavrin_VST3 QuorvelleTavrin_LV2 QuorvelleTavrin_Standalone tavrin-render builtin_hash)
if [ "${1:-}" = "--tests" ]; then
    testing=ON
    targets+=(quorvelle_dsp_tests quorvelle_tests tavrin_render_tests)
fi

juce_dir=$(bash scripts/juce-dir.sh)

nice -n 10 cmake -S . -B build-arm64 \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/arm64/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DJUCE_DIR="$juce_dir" \
    -DBUILD_TESTING="$testing"
nice -n 10 cmake --build build-arm64 -j"$jobs" --target "${targets[@]}"
