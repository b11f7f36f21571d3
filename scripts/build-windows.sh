#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3, the standalone application, tavrin-render.exe and the
# fingerprint printer in build-win/ with Debian's MinGW-w64, against the codecs that
# scripts/windows-deps.sh builds once per machine. Run scripts/setup.sh first.
#
# --tests also builds the unit tests for Windows (scripts/windows/Tests.cmake).
# TAVRIN_JOBS sets the parallel jobs (1 unless given).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${TAVRIN_JOBS:-1}"
# A build folder configured with its tests keeps them, so that packaging it reconfigures nothing.
testing=$(sed -n 's/^BUILD_TESTING:BOOL=//p' build-win/CMakeCache.txt 2>/dev/null || true)
testing="${testing:-OFF}"
targets=(QuorvelleTavrin_VST3 QuorvelleTavrin_Standalone tavrin-render builtin_hash tavrin_release_files)
if [ "${1:-}" = "--tests" ]; then
    testing=ON
    targets+=(quorvelle_tests tavrin_render_tests quorvelle_host_tests)
fi
deps_prefix=$(bash scripts/windows-deps.sh | tail -n 1)

juce_dir=$(bash scripts/juce-dir.sh)

nice -n 10 cmake -S . -B build-win \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/scripts/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$deps_prefix" \
    -DJUCE_DIR="$juce_dir" \
    -DBUILD_TESTING="$testing"
nice -n 10 cmake --build build-win -j"$jobs" --target "${targets[@]}"
