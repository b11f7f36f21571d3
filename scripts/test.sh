#!/usr/bin/env bash
# Set up, build, and run every test (unit, engine and host-level) under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

# What this processor has, so that the tests can check that each build takes its fastest paths.
TAVRIN_CPU_HAS_AVX2="$(grep -qw avx2 /proc/cpuinfo && echo 1 || echo 0)"
export TAVRIN_CPU_HAS_AVX2

# A screen big enough for the editor at its largest scale, with a window manager on it.
xvfb-run -a -s "-screen 0 2400x1600x24" bash scripts/with-desktop.sh ctest --test-dir build --output-on-failure -j1

# The Linux packages made from that build, checked as installed: lintian, the validators, the
# host-level tests on the VST3 the .deb installs, its LV2 loaded, the archive's install.sh.
xvfb-run -a -s "-screen 0 2400x1600x24" bash scripts/with-desktop.sh bash scripts/check-packages.sh build

# The Windows build, cross-built here, and its checks under Wine: the same sound, the same
# picture, and the unit and host-level tests.
TAVRIN_JOBS="${TAVRIN_JOBS:-2}" bash scripts/test-windows.sh

# The unit tests once more, under the address and undefined-behaviour sanitizers; then, from
# the same build, every fuzz target for a bounded time; then the threaded tests under the
# thread sanitizer. Any report fails the run.
bash scripts/sanitize.sh
bash scripts/fuzz.sh
bash scripts/tsan.sh

# The 64-bit ARM Linux build, cross-built here, and what proves the port under qemu: the signal
# code against its scalar reference, the renderer's tests, the fingerprints and the same demo.
TAVRIN_JOBS="${TAVRIN_JOBS:-2}" bash scripts/test-arm64.sh
