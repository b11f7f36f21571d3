#!/usr/bin/env bash
# Builds the Windows programs and tests (scripts/build-windows.sh --tests) and runs every
# Windows check under Wine on a virtual display: the built-in textures' fingerprints (CRLF or
# LF), the renderer's demo byte for byte against the Linux build's, the editor's picture at
# scales 1 and 2 against the Linux build's, the unit tests, the renderer's tests and the
# host-level tests of the Windows VST3. Prints what passed and the time taken; fails if
# anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--checks" ]; then
    started=$(date +%s)
    bash scripts/build-windows.sh --tests
    # The Linux renderer is the reference the Windows one must match.
    if [ ! -f build/CMakeCache.txt ]; then
        nice -n 10 cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    nice -n 10 cmake --build build -j1 --target tavrin-render >/dev/null
    # The zip and the installer, from the build just made.
    bash scripts/package-windows.sh >/dev/null
    built=$(date +%s)
    status=0
    xvfb-run -a -s "-screen 0 2400x1600x24" bash scripts/with-desktop.sh bash "$0" --checks || status=$?
    echo "build $(( built - started )) s, checks $(( $(date +%s) - built )) s"
    exit "$status"
fi

wine=scripts/windows/wine.sh
out=build-win/checks

# The unit tests check that the Windows build takes the fastest paths this processor has.
if [ -z "${TAVRIN_CPU_HAS_AVX2:-}" ]; then
    TAVRIN_CPU_HAS_AVX2="$(grep -qw avx2 /proc/cpuinfo && echo 1 || echo 0)"
    export TAVRIN_CPU_HAS_AVX2
fi
rm -rf "$out"
mkdir -p "$out"
failed=0
report() { echo "$1: $2"; [ "$2" = "passed" ] || failed=1; }

bash "$wine" build-win/builtin_hash.exe > "$out/fingerprints.txt"
if tr -d '\r' < "$out/fingerprints.txt" | cmp -s - tests/fixtures/builtin-fingerprints.txt; then
    report "built-in fingerprints" passed
else
    report "built-in fingerprints" FAILED
fi

build/tavrin-render --demo --seed 7 --float --out "$out/demo-linux.wav" >/dev/null 2>&1
bash "$wine" build-win/tavrin-render.exe --demo --seed 7 --float --out "$out/demo-windows.wav" >/dev/null 2>&1 || true
if cmp -s "$out/demo-linux.wav" "$out/demo-windows.wav"; then
    report "demo render equals Linux's" passed
else
    report "demo render equals Linux's" FAILED
fi

# The editor as each build draws it, at the smallest and the largest usual scale.
for scale in 1 2; do
    build/tavrin-render --demo --seed 7 --out "$out/picture.wav" --snapshot "$out/editor-linux-$scale.png" \
        --scale "$scale" >/dev/null 2>&1
    bash "$wine" build-win/tavrin-render.exe --demo --seed 7 --out "$out/picture.wav" \
        --snapshot "Z:$PWD/$out/editor-windows-$scale.png" --scale "$scale" >/dev/null 2>&1 || true
    if comparison=$(/usr/bin/python3 scripts/windows/compare-pictures.py "$out/editor-linux-$scale.png" \
            "$out/editor-windows-$scale.png" "$out/editor-both-$scale.png" 2>&1); then
        report "editor at scale $scale looks as on Linux ($comparison)" passed
    else
        report "editor at scale $scale looks as on Linux ($comparison; see $out/editor-both-$scale.png)" FAILED
    fi
done

# Each binary says in its properties what it is, whose and which version (its VERSIONINFO).
identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
artefacts=build-win/QuorvelleTavrin_artefacts/Release
product=$(identity TAVRIN_PRODUCT_NAME)
for binary in "$artefacts/VST3/$product.vst3/Contents/x86_64-win/$product.vst3" "$artefacts/Standalone/$product.exe" \
        build-win/tavrin-render.exe; do
    texts=$(strings -el "$binary")
    if grep -qx "$(identity TAVRIN_COMPANY_NAME)" <<< "$texts" && grep -qx "$(identity TAVRIN_VERSION)" <<< "$texts" \
            && grep -qx "$product" <<< "$texts"; then
        report "version information in $(basename "$binary")" passed
    else
        report "version information in $(basename "$binary")" FAILED
    fi
done

filter=$(cat build-win/linux-only-tests.filter)
for suite in quorvelle_tests tavrin_render_tests quorvelle_host_tests; do
    status=0
    bash "$wine" "build-win/$suite.exe" --gtest_filter="$filter" --gtest_output="xml:$out/$suite.xml" \
        > "$out/$suite.log" 2>&1 || status=$?
    summary=$(grep -o 'tests="[0-9]*" failures="[0-9]*" disabled="[0-9]*"' "$out/$suite.xml" 2>/dev/null | head -n 1 || true)
    if [ "$status" -eq 0 ]; then
        report "$suite ($summary)" passed
    else
        report "$suite ($summary, exit $status; see $out/$suite.log)" FAILED
    fi
done
# The installer in a fresh Wine prefix: over an older build, the host-level tests on what it
# installed, its Start-menu entries and uninstall key, and a clean uninstall.
if ! bash scripts/windows/test-installer.sh; then
    failed=1
fi
exit "$failed"
