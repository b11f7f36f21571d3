#!/usr/bin/env bash
# The main job: set up, build, install the plug-in and its renderer for the current user,
# then play the demo phrase into out/demo.wav and take a picture of the editor.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

artefacts="build/QuorvelleTavrin_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir" out

rm -rf "$vst3_dir/Quorvelle Tavrin.vst3" "$lv2_dir/Quorvelle Tavrin.lv2"
cp -R "$artefacts/VST3/Quorvelle Tavrin.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Quorvelle Tavrin.lv2" "$lv2_dir/"
cp "$artefacts/Standalone/Quorvelle Tavrin" "$bin_dir/"
cp build/tavrin-render "$bin_dir/"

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
