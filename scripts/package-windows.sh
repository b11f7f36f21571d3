#!/usr/bin/env bash
# Packages the Windows build as build-win/<product>-<version>-windows-x64.zip: the VST3 bundle
# as it goes into C:\Program Files\Common Files\VST3, the standalone application,
# tavrin-render.exe and an install note, the programs stripped. Builds first what is not built.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh

identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
product=$(identity TAVRIN_PRODUCT_NAME)
version=$(identity TAVRIN_VERSION)
base="${product// /-}-$version-windows-x64"
artefacts=build-win/QuorvelleTavrin_artefacts/Release

stage=build-win/package/$base
rm -rf build-win/package
mkdir -p "$stage"
cp -R "$artefacts/VST3/$product.vst3" "$stage/"
cp "$artefacts/Standalone/$product.exe" build-win/tavrin-render.exe "$stage/"

# The module keeps its export table, through which hosts reach it; symbols go.
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$product.vst3/Contents/x86_64-win/$product.vst3"
x86_64-w64-mingw32-strip --strip-all "$stage/$product.exe" "$stage/tavrin-render.exe"

# Windows' Notepad of old shows a note only with CRLF line ends.
sed 's/$/\r/' > "$stage/Install.txt" <<NOTE
$product $version for Windows (64-bit, Windows 7 or later)

Plug-in: copy the folder "$product.vst3" into
C:\\Program Files\\Common Files\\VST3
and let your host scan its plug-ins again. It is a VST3 instrument.

Standalone: "$product.exe" plays the instrument on its own, with your
audio and MIDI devices. It needs no installation.

Offline renderer: tavrin-render.exe renders MIDI to a WAV file from a
command prompt; "tavrin-render.exe --help" tells how.

Your presets are kept in Documents\\Lumetra Sounds\\Presets\\Velunde.
Audio files you put in Documents\\Lumetra Sounds\\Library\\Velunde appear in
the source menus.
NOTE

rm -f "build-win/$base.zip"
(cd build-win/package && zip -q -r -X "../$base.zip" "$base")
echo "build-win/$base.zip"
