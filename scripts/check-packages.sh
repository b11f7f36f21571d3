#!/usr/bin/env bash
# Makes the Linux packages from an existing build (build/ unless given) with CPack and checks
# them as a user's system would meet them: lintian on the .deb, the .deb unpacked into a scratch
# root with its desktop entry and AppStream data validated, the host-level tests run on the
# VST3 it installed and its LV2 loaded, and the .tar.gz's install.sh installing for a user and
# uninstalling again. Prints each check and the time taken; fails if any check failed.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
started=$(date +%s)
identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
product=$(identity TAVRIN_PRODUCT_NAME)
uri=$(identity TAVRIN_LV2_URI)
bundle_id=$(identity TAVRIN_BUNDLE_ID)
out="$build/package-checks"
rm -rf "$out" "$build/packages"
mkdir -p "$out"
failed=0
report() { echo "$1: $2"; [ "$2" = "passed" ] || failed=1; }
check() { # name, log file, command...
    local name=$1 log=$2
    shift 2
    if "$@" > "$log" 2>&1; then report "$name" passed; else report "$name (see $log)" FAILED; fi
}

cmake --build "$build" --target tavrin_release_files quorvelle_host_tests >/dev/null
(cd "$build" && cpack) > "$out/cpack.log"
deb=$(ls "$build"/packages/*.deb)
tgz=$(ls "$build"/packages/*.tar.gz)

# lintian's warnings are printed; its errors fail.
check "lintian $(basename "$deb")" "$out/lintian.log" lintian --fail-on error --tag-display-limit 0 "$deb"
sed 's/^/  /' "$out/lintian.log"

root="$out/deb-root"
dpkg-deb -x "$deb" "$root"
check "desktop-file-validate" "$out/desktop.log" desktop-file-validate "$root/usr/share/applications/$bundle_id.desktop"
check "appstreamcli validate" "$out/appstream.log" appstreamcli validate --no-net "$root/usr/share/metainfo/$bundle_id.metainfo.xml"
check "man page of tavrin-render" "$out/man.log" sh -c "MANWIDTH=80 man --warnings -l '$root/usr/share/man/man1/tavrin-render.1.gz' >/dev/null"

# The host-level tests, on the bundle as the package installed it (stripped); the screenshot
# tests photograph the build's own standalone application and stay with the build's tests.
check "host-level tests on the installed VST3" "$out/host-tests.log" \
    env TAVRIN_HOSTED_VST3="$PWD/$root/usr/lib/vst3/$product.vst3" TAVRIN_HOSTED_VST3_FOLDER="$PWD/$root/usr/lib/vst3" \
        HOME="$PWD/$out/home" "$build/quorvelle_host_tests" --gtest_filter='-*Screenshot*:*Standalone*'
grep -E '^\[  (PASSED|FAILED) ' "$out/host-tests.log" | sed 's/^/  /' || true

# An LV2 host finds the plug-in by its URI and gets its descriptor from the installed library.
check "lv2info finds the installed LV2" "$out/lv2info.log" env LV2_PATH="$PWD/$root/usr/lib/lv2" lv2info "$uri"
lv2_library=$(find "$root/usr/lib/lv2/$product.lv2" -name '*.so' | head -n 1)
check "the installed LV2 library loads and describes $uri" "$out/lv2-load.log" /usr/bin/python3 - \
    "$lv2_library" "$uri" <<'PY'
import ctypes, sys
library = ctypes.CDLL(sys.argv[1])
library.lv2_descriptor.restype = ctypes.POINTER(ctypes.c_char_p)
library.lv2_descriptor.argtypes = [ctypes.c_uint32]
descriptor = library.lv2_descriptor(0)
uri = descriptor[0].decode() if descriptor else None
print("descriptor 0:", uri)
sys.exit(0 if uri == sys.argv[2] else 1)
PY

# The portable archive: install.sh for a user into a scratch home, again over itself, then the
# uninstall, which leaves the user's own files.
home="$PWD/$out/tar-home"
mkdir -p "$home/Documents/Lumetra Sounds/Presets/Velunde" "$out/tar"
touch "$home/Documents/Lumetra Sounds/Presets/Velunde/Mine.ztpreset"
tar -xzf "$tgz" -C "$out/tar"
unpacked=$(ls -d "$out"/tar/*/)
check "install.sh installs for the user" "$out/tar-install.log" sh -c "
    HOME='$home' sh '$unpacked/install.sh' && HOME='$home' sh '$unpacked/install.sh' &&
    test -f '$home/.vst3/$product.vst3/Contents/Resources/moduleinfo.json' &&
    test -x '$home/.local/bin/tavrin-render' && test -f '$home/.lv2/$product.lv2/manifest.ttl' &&
    test -f '$home/.local/share/applications/$bundle_id.desktop' &&
    '$home/.local/bin/tavrin-render' --list-programs"
check "install.sh uninstalls what it installed, and only that" "$out/tar-uninstall.log" sh -c "
    HOME='$home' sh '$unpacked/install.sh' --uninstall &&
    test -f '$home/Documents/Lumetra Sounds/Presets/Velunde/Mine.ztpreset' &&
    test -z \"\$(cd '$home' && find . -type f ! -path './Documents/*')\" &&
    test -z \"\$(cd '$home' && find . -depth -type d -empty ! -path './Documents*' ! -name . -print)\""

echo "packages $(ls "$build"/packages/*.deb "$build"/packages/*.tar.gz | xargs -n1 basename | tr '\n' ' ')in $(( $(date +%s) - started )) s"
exit "$failed"
