#!/usr/bin/env bash
# Configures build-asan/ (clang with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzzer's
# coverage hooks) and builds the targets given. One build serves the sanitizer run of the unit
# tests (scripts/sanitize.sh) and the fuzz targets (scripts/fuzz.sh), so JUCE is compiled once
# for both; only the fuzz targets link libFuzzer itself.
set -euo pipefail
cd "$(dirname "$0")/.."

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer"
link="-fsanitize=address,undefined"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DTAVRIN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" >/dev/null
cmake --build build-asan -j"$(nproc 2>/dev/null || echo 2)" --target "$@"
