#!/usr/bin/env bash
# Set up, build, and run every test (unit, engine and host-level) under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

xvfb-run -a ctest --test-dir build --output-on-failure -j1
