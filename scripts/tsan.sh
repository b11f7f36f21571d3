#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer in build-tsan/ and runs those in which threads meet:
# the audio thread rendering, the loader thread decoding, host threads changing programs and
# state, and the message thread handing sources over, opening editors and purging, all at once.
# Any report fails. Called by scripts/test.sh; tests/tsan.supp holds the only suppressions.
set -euo pipefail
cd "$(dirname "$0")/.."

flags="-fsanitize=thread -fno-omit-frame-pointer"
link="-fsanitize=thread"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" -DCMAKE_MODULE_LINKER_FLAGS="$link" >/dev/null
cmake --build build-tsan -j"$(nproc 2>/dev/null || echo 2)" --target quorvelle_tests

# The tests to run are listed once, in tests/ThreadedTests.cmake, from which the configure step
# above wrote their filter.
filter="$(cat build-tsan/threaded-tests.filter)"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
# The soak runs briefly here: the long soak on demand is the plain build's.
TAVRIN_SOAK_SECONDS=20 HOME="$home" xvfb-run -a -s "-screen 0 2400x1600x24" bash scripts/with-desktop.sh build-tsan/quorvelle_tests --gtest_filter="$filter" --gtest_brief=1
