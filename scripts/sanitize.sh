#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs them; any report fails. Called by scripts/test.sh after the main tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/asan-build.sh quorvelle_tests quorvelle_dsp_tests

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizers.supp"
# The soak runs briefly here: the long soak on demand is the plain build's.
TAVRIN_SOAK_SECONDS=20 HOME="$home" xvfb-run -a -s "-screen 0 2400x1600x24" bash scripts/with-desktop.sh build-asan/quorvelle_tests --gtest_brief=1
build-asan/quorvelle_dsp_tests --gtest_brief=1
