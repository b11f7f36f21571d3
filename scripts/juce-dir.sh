#!/usr/bin/env bash
# Prints the folder of JUCE's CMake package, for the cross builds: cross-compiling, CMake does not
# look in the machine's own folders for it. The package brings the juceaide the build runs, a
# program of this machine, which is what is wanted.
set -euo pipefail
juce_dir=$(find /usr/lib/*/cmake -maxdepth 1 -type d -name 'JUCE-*' -print -quit)
if [ -z "$juce_dir" ]; then
    echo "JUCE's CMake package is missing: run scripts/setup.sh" >&2
    exit 1
fi
echo "$juce_dir"
