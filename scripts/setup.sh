#!/usr/bin/env bash
# Installs everything a fresh Debian bookworm machine needs to build and test the plug-in.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
    build-essential cmake ccache pkg-config git
    juce-modules-source
    libflac-dev libvorbis-dev libogg-dev
    libasound2-dev libjack-jackd2-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev libgl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # clang with its sanitizer and libFuzzer runtimes (only recommended by clang, so named here),
    # and llvm-symbolizer for readable reports
    clang libclang-rt-14-dev llvm
    xvfb xauth openbox xdotool wmctrl
    lame locales
    fonts-sora fonts-jetbrains-mono
    # A face with CJK glyphs, as a single font file JUCE can open, for the tests of the
    # fallback to installed faces for text our embedded faces lack (雨.wav)
    fonts-droid-fallback
    python3 python3-fonttools python3-brotli python3-numpy python3-pil
    nodejs
    # The Windows build: MinGW-w64 with posix threads, its zlib, the tools to fetch and
    # cross-build the other codecs from Debian's sources, Wine to run the results and zip to
    # package them
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    libz-mingw-w64-dev dpkg-dev
    wine wine64 zip
    # The LV2 plug-in: Debian's LV2 headers, and lilv for the tests' host; the validator
    # (lv2-dev's lv2_validate runs sordi's sord_validate), lv2info, and jalv on JACK's dummy driver
    lv2-dev liblilv-dev lilv-utils sordi jalv jackd2
    # Ardour as a real host in the tests (tests/ardour/): its headless Lua session interpreter
    # ardour7-lua, its VST3 scanner and its dummy audio backend
    ardour
    # The 64-bit ARM Linux build: the cross compilers, qemu to run its programs and tests,
    # gdb for either machine, SIMDe (the vector code on ARM) and arm64's own builds of every
    # library it links
    crossbuild-essential-arm64 qemu-user-static gdb-multiarch libsimde-dev
    libflac-dev:arm64 libvorbis-dev:arm64 libogg-dev:arm64 libasound2-dev:arm64
    libjack-jackd2-dev:arm64 libfreetype-dev:arm64 libfontconfig1-dev:arm64 libx11-dev:arm64
    libxrandr-dev:arm64 libxinerama-dev:arm64 libxcursor-dev:arm64 libxcomposite-dev:arm64
    libxext-dev:arm64 libgl-dev:arm64 libjpeg-dev:arm64 libpng-dev:arm64
    libgtest-dev:arm64 libgmock-dev:arm64 lv2-dev:arm64
    # The release: the manual and man page (pandoc), the Linux packages' checks (lintian,
    # AppStream, desktop entries, man), the Windows installer (nsis)
    pandoc lintian appstream desktop-file-utils man-db nsis
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo

# `apt-get source` for the Windows codecs needs source entries beside the machine's binary ones.
# Returns success only when it wrote them, so that the package lists are fetched anew.
add_source_entries() {
    local target=/etc/apt/sources.list.d/tavrin-deb-src.sources
    [ -f "$target" ] && return 1
    local entries
    entries=$(bash "$(dirname "$0")/windows/deb-src-entries.sh")
    [ -n "$entries" ] || return 1
    printf '%s\n' "$entries" | $sudo tee "$target" >/dev/null
}

# The arm64 libraries above come from Debian's arm64 archive, served beside the machine's own.
arch_added=false
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    $sudo dpkg --add-architecture arm64
    arch_added=true
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

sources_added=false
add_source_entries && sources_added=true

if ((${#missing[@]})) || $sources_added || $arch_added; then
    $sudo apt-get update -qq
fi
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The UI's Archivo cuts and Sora Medium come from npm, pinned in resources/fonts/package-lock.json.
# npm ships separately from Debian's nodejs on some machines, so install it only when missing.
if ! command -v npm >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq npm
fi
fonts_dir="$(dirname "$0")/../resources/fonts"
if [ ! -f "$fonts_dir/node_modules/.package-lock.json" ] || ! cmp -s "$fonts_dir/package-lock.json" "$fonts_dir/node_modules/.lock-installed"; then
    # Without them the build still succeeds and the editor falls back to JUCE's default font.
    if npm ci --prefix "$fonts_dir" --no-audit --no-fund --ignore-scripts; then
        cp "$fonts_dir/package-lock.json" "$fonts_dir/node_modules/.lock-installed"
    else
        echo "warning: the npm font packages could not be installed; the UI falls back to default fonts" >&2
    fi
fi
