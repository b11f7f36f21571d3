#!/usr/bin/env bash
# Packages the Windows build as build-win/<product>-<version>-windows-<arch>.zip and, beside it,
# the installer <product>-<version>-windows-<arch>-setup.exe (plugin/packaging/windows/
# Installer.nsi, made with makensis): the VST3 bundle as it goes into
# C:\Program Files\Common Files\VST3 (with its moduleinfo.json, snapshots and icon), the
# standalone application, tavrin-render.exe, the manual, the licences and an install note, the
# programs stripped. Builds first what is not built. TAVRIN_WINDOWS_ARCH names the architecture
# (x64 unless given).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh

identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
product=$(identity TAVRIN_PRODUCT_NAME)
company=$(identity TAVRIN_COMPANY_NAME)
version=$(identity TAVRIN_VERSION)
arch="${TAVRIN_WINDOWS_ARCH:-x64}"
base="${product// /-}-$version-windows-$arch"
artefacts=build-win/QuorvelleTavrin_artefacts/Release

stage=build-win/package/$base
rm -rf build-win/package
mkdir -p "$stage"
cp -R "$artefacts/VST3/$product.vst3" "$stage/"
cp "$artefacts/Standalone/$product.exe" build-win/tavrin-render.exe "build-win/manual/$product.html" "$stage/"
cp -R build-win/Licences "$stage/"

# The module keeps its export table, through which hosts reach it; symbols go.
strip=x86_64-w64-mingw32-strip
$strip --strip-unneeded "$stage/$product.vst3/Contents/x86_64-win/$product.vst3"
$strip --strip-all "$stage/$product.exe" "$stage/tavrin-render.exe"

# Windows' Notepad of old shows a note only with CRLF line ends.
sed 's/$/\r/' > "$stage/Install.txt" <<NOTE
$product $version for Windows (64-bit, Windows 7 or later)

The installer beside this archive, $base-setup.exe, puts everything in its
place, with Start-menu entries and an uninstaller. To install by hand instead:

Plug-in: copy the folder "$product.vst3" into
C:\\Program Files\\Common Files\\VST3
and let your host scan its plug-ins again. It is a VST3 instrument.

Standalone: "$product.exe" plays the instrument on its own, with your
audio and MIDI devices. It needs no installation.

Offline renderer: tavrin-render.exe renders MIDI to a WAV file from a
command prompt; "tavrin-render.exe --help" tells how.

The manual is "$product.html"; the licences are in the folder Licences.

Your presets are kept in Documents\\Lumetra Sounds\\Presets\\Velunde.
Audio files you put in Documents\\Lumetra Sounds\\Library\\Velunde appear in
the source menus.
NOTE

# One commit gives the same bytes: every file carries the commit's time, in a fixed order.
epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
find "$stage" -exec touch -h -d "@$epoch" {} +
rm -f "build-win/$base.zip"
(cd build-win/package && find "$base" -print | LC_ALL=C sort | TZ=UTC zip -q -X -D "../$base.zip" -@)
echo "build-win/$base.zip"

bash scripts/windows/make-installer.sh "$stage" "$version" "build-win/$base-setup.exe"
echo "build-win/$base-setup.exe"
