#!/usr/bin/env bash
# The main job: set up, build, install the plug-in and its renderer for the current user,
# then play the demo phrase into out/demo.wav and take a picture of the editor.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
prefix="$HOME/.local"
bin_dir="$prefix/bin"

# Only what the main job needs (the plug-in formats, the standalone application and the
# renderer), in a build folder of its own whose plug-in folders are the user's; the tests build
# in build/ (scripts/test.sh).
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}"
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DTAVRIN_VST3_DIR="$vst3_dir" -DTAVRIN_LV2_DIR="$lv2_dir"
cmake --build build-run -j"$jobs" --target QuorvelleTavrin_All tavrin-render tavrin_release_files

# Whole bundles are replaced, so nothing of an older build stays inside them.
rm -rf "$vst3_dir/Quorvelle Tavrin.vst3" "$lv2_dir/Quorvelle Tavrin.lv2"
cmake --install build-run --prefix "$prefix"
mkdir -p out

echo
echo "Rendering the demo:"
"$bin_dir/tavrin-render" --demo --out out/demo.wav --snapshot out/editor.png

echo
echo "Installed:"
echo "  VST3           $vst3_dir/Quorvelle Tavrin.vst3"
echo "  LV2            $lv2_dir/Quorvelle Tavrin.lv2"
echo "  Standalone     $bin_dir/Quorvelle Tavrin"
echo "  Renderer       $bin_dir/tavrin-render   (tavrin-render --help)"
echo "Made:"
echo "  Demo sound     $PWD/out/demo.wav"
echo "  Editor picture $PWD/out/editor.png"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "Note: $bin_dir is not on your PATH; add it to run tavrin-render by name." ;;
esac
