#!/usr/bin/env bash
# Builds the release from a clean copy of the current commit and writes dist/: the Windows
# installer and zip, the .deb and the .tar.gz for x86-64 and for 64-bit ARM, the manual, and
# SHA256SUMS. The copy lies in a fixed place (build-release/src), every compiler and linker is
# told to leave that place out of what it writes, and every date comes from the commit
# (SOURCE_DATE_EPOCH), so that the same commit built again gives the same bytes. TAVRIN_JOBS sets the parallel jobs (2 unless given).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

bash scripts/setup.sh
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: the tree has changes that are not committed; the release is built from the commit alone" >&2
fi
jobs="${TAVRIN_JOBS:-2}"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH

src="$repo/build-release/src"
rm -rf "$repo/build-release"
mkdir -p "$src"
# The copy's files get the modes a checkout under the usual umask gives them (git archive's umask
# is 002, and root's tar keeps the modes), so that nothing the packages install is group-writable.
git -c tar.umask=022 archive --format=tar HEAD | tar -x -C "$src"
# The npm fonts come pinned by their lock file; the copy installs its own from npm's cache.
npm ci --prefix "$src/resources/fonts" --no-audit --no-fund --ignore-scripts >/dev/null

# The copy's own path stays out of the binaries, whatever the folder it was built in.
export CFLAGS="-ffile-prefix-map=$src=."
export CXXFLAGS="$CFLAGS"

linux_packages() { # build folder, further configure arguments...
    local build=$1
    shift
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF "$@" >/dev/null
    cmake --build "$build" -j"$jobs" --target QuorvelleTavrin_All tavrin-render tavrin_release_files
    (cd "$build" && cpack) >/dev/null
}
linux_packages "$src/build"
# 64-bit ARM, cross-built as scripts/build-arm64.sh does; what the build runs runs under qemu.
linux_packages "$src/build-arm64" -DCMAKE_TOOLCHAIN_FILE="$src/scripts/arm64/aarch64-linux-gnu.cmake" \
    -DJUCE_DIR="$(bash scripts/juce-dir.sh)"

# MinGW's linker would stamp each Windows binary with the time it was linked.
LDFLAGS="-Wl,--no-insert-timestamp" TAVRIN_JOBS="$jobs" bash "$src/scripts/package-windows.sh"

dist="$repo/dist"
rm -rf "$dist"
mkdir -p "$dist"
cp "$src"/build-win/*-setup.exe "$src"/build-win/*-windows-*.zip "$src"/build/packages/*.deb \
   "$src"/build/packages/*.tar.gz "$src"/build-arm64/packages/*.deb "$src"/build-arm64/packages/*.tar.gz "$dist/"
identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
product=$(identity TAVRIN_PRODUCT_NAME)
version=$(identity TAVRIN_VERSION)
cp "$src/build/manual/$product.html" "$dist/${product// /-}-$version-manual.html"
(cd "$dist" && LC_ALL=C ls | grep -v '^SHA256SUMS$' | xargs -d '\n' sha256sum > SHA256SUMS)
echo "dist/:"
(cd "$dist" && ls -l | tail -n +2)
