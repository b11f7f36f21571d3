#!/usr/bin/env bash
# Cross-builds the libraries JUCE reads images and compressed audio with (libpng, libjpeg-turbo,
# libogg, libvorbis, FLAC) for 64-bit Windows, as static libraries from Debian's own sources.
# Debian ships only zlib for MinGW; the rest would otherwise be JUCE's bundled copies, which
# Debian's JUCE leaves out.
#
# Everything lives in the user's cache, outside the repository. The builds go to a folder named
# after this script's and the toolchain's contents, so a changed recipe builds afresh and an
# unchanged one builds once per machine; the unpacked sources are kept across recipes. Prints the
# install prefix as its last line of standard output.
#
# TAVRIN_JOBS sets the parallel jobs (1 unless given).
set -euo pipefail
shopt -s inherit_errexit

here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/windows/mingw-w64.cmake"
zlib=/usr/x86_64-w64-mingw32/lib/libz.a
jobs="${TAVRIN_JOBS:-1}"

recipe_hash=$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/quorvelle-tavrin/mingw-deps"
root="$cache/$recipe_hash"
prefix="$root/prefix"

say() { echo "windows-deps: $*" >&2; }

# Unpacks a Debian source package, patches applied, into src/<package>/ once: the newest
# version the archives serve, as a mirror may list an update whose source it does not hold.
fetch() {
    local package=$1 dir="$cache/src/$1" version
    if [ ! -f "$dir/.unpacked" ]; then
        for version in $(apt-cache showsrc "$package" | awk '/^Version:/ { print $2 }' | sort -u -r -V); do
            rm -rf "$dir"
            mkdir -p "$dir"
            say "fetching the Debian source of $package $version"
            if (cd "$dir" && apt-get source -qq "$package=$version" >&2); then
                touch "$dir/.unpacked"
                break
            fi
        done
        if [ ! -f "$dir/.unpacked" ]; then
            say "no source of $package could be fetched: run scripts/setup.sh, which adds the source entries"
            exit 1
        fi
    fi
    find "$dir" -mindepth 1 -maxdepth 1 -type d -print -quit
}

# Configures, builds and installs one CMake project into the prefix, unless it already is.
build() {
    local package=$1
    shift
    local stamp="$prefix/.built-$package"
    [ -f "$stamp" ] && return 0

    local source build_dir="$root/build/$package"
    source=$(fetch "$package")
    say "building $package"
    rm -rf "$build_dir"
    nice -n 10 cmake -S "$source" -B "$build_dir" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTING=OFF \
        "$@" >&2
    nice -n 10 cmake --build "$build_dir" -j"$jobs" >&2
    nice -n 10 cmake --install "$build_dir" >&2
    touch "$stamp"
}

if [ ! -f "$zlib" ]; then
    say "missing $zlib: run scripts/setup.sh"
    exit 1
fi
mkdir -p "$prefix"

build libpng1.6 \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$zlib" -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include

# JUCE asks for libjpeg's internals (JPEG_INTERNALS), so the internal header is installed too.
# The SIMD code would need an assembler and buys nothing for the few pictures JUCE decodes.
build libjpeg-turbo \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
if [ ! -f "$prefix/include/jpegint.h" ]; then
    cp "$(fetch libjpeg-turbo)/jpegint.h" "$prefix/include/"
fi

build libogg -DINSTALL_DOCS=OFF
build libvorbis

# JUCE reads native FLAC streams only, so FLAC needs no Ogg. Fortified functions and the stack
# protector would need MinGW's libssp in everything that links FLAC.
build flac \
    -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

echo "$prefix"
