#!/usr/bin/env bash
# The main job: set up, build, and install the plug-in for the current user.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

artefacts="build/QuorvelleTavrin_artefacts/Release"
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"
mkdir -p "$vst3_dir" "$lv2_dir" "$bin_dir"

rm -rf "$vst3_dir/Quorvelle Tavrin.vst3" "$lv2_dir/Quorvelle Tavrin.lv2"
cp -R "$artefacts/VST3/Quorvelle Tavrin.vst3" "$vst3_dir/"
cp -R "$artefacts/LV2/Quorvelle Tavrin.lv2" "$lv2_dir/"
cp "$artefacts/Standalone/Quorvelle Tavrin" "$bin_dir/"

echo
echo "Installed:"
echo "  VST3        $vst3_dir/Quorvelle Tavrin.vst3"
echo "  LV2         $lv2_dir/Quorvelle Tavrin.lv2"
echo "  Standalone  $bin_dir/Quorvelle Tavrin"
