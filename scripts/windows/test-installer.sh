#!/usr/bin/env bash
# Checks the Windows installer (scripts/package-windows.sh makes it) under Wine, in a fresh Wine
# prefix, on the display the caller gives (xvfb-run): an older build installed silently first,
# then this one over it, which must replace it; the Windows host-level tests on the bundle it
# installed; its Start-menu entries and its Apps & features key; then a silent uninstall, which
# must leave no file or key of ours and keep a preset saved in Documents. Prints each check.
set -euo pipefail
cd "$(dirname "$0")/../.."

identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
product=$(identity TAVRIN_PRODUCT_NAME)
company=$(identity TAVRIN_COMPANY_NAME)
version=$(identity TAVRIN_VERSION)
setup=$(ls build-win/*-"$version"-windows-*-setup.exe)
out=build-win/installer-checks
wine=scripts/windows/wine.sh
export WINEPREFIX="$PWD/$out/prefix"
rm -rf "$out"
mkdir -p "$out"
failed=0
report() { echo "$1: $2"; [ "$2" = "passed" ] || failed=1; }
check() { # name, command...
    local name=$1
    shift
    if "$@" >> "$out/checks.log" 2>&1; then report "$name" passed; else report "$name (see $out/checks.log)" FAILED; fi
}

# The prefix as Wine makes it, before anything of ours, to hold the uninstall to.
bash "$wine" cmd /c exit 0 >/dev/null 2>&1
drive="$WINEPREFIX/drive_c"
user_dir=$(ls -d "$drive"/users/*/Documents | grep -v /Public/ | head -n 1)
files_of() { (cd "$drive" && find . -path './users/*/Temp' -prune -o -path './windows' -prune -o -print | LC_ALL=C sort); }
files_of > "$out/before.txt"

# An "older build": this one's files under an earlier version, with a file this one lacks.
older_stage="$out/older"
cp -R build-win/package/*/ "$older_stage"
echo "from the older build" > "$older_stage/$product.vst3/Contents/Resources/older-build.txt"
bash scripts/windows/make-installer.sh "$older_stage" 0.9.0 "$out/older-setup.exe" >/dev/null

vst3="$drive/Program Files/Common Files/VST3/$product.vst3"
folder="$drive/Program Files/$company/$product"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/$product"
key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product"
registry() { bash "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }

bash "$wine" "$out/older-setup.exe" /S
check "the older build installs silently" test -f "$vst3/Contents/Resources/older-build.txt"
bash "$wine" "$setup" /S
check "this build installs silently over it and replaces it" sh -c "
    test ! -e '$vst3/Contents/Resources/older-build.txt' &&
    test -f '$vst3/Contents/x86_64-win/$product.vst3' && test -f '$vst3/Contents/Resources/moduleinfo.json' &&
    test -f '$vst3/Plugin.ico' && test -f '$vst3/desktop.ini' &&
    test -f '$folder/$product.exe' && test -f '$folder/tavrin-render.exe' && test -f '$folder/$product.html' &&
    test -f '$folder/Licences/GPL-3.0.txt' && test -f '$folder/uninstall.exe'"
check "Start-menu entries for the application and the manual" \
    test -f "$menu/$product.lnk" -a -f "$menu/$product manual.lnk"
check "Apps & features entry (name, publisher, version, size, icon, uninstall command)" sh -c "
    test '$(registry DisplayName)' = '$product' && test '$(registry Publisher)' = '$company' &&
    test '$(registry DisplayVersion)' = '$version' && test -n '$(registry EstimatedSize)' &&
    test -n '$(registry DisplayIcon)' && test -n '$(registry UninstallString)'"

filter=$(cat build-win/linux-only-tests.filter)
windows_vst3="C:\\Program Files\\Common Files\\VST3"
check "Windows host-level tests on the installed bundle" \
    env TAVRIN_HOSTED_VST3="$windows_vst3\\$product.vst3\\Contents\\x86_64-win\\$product.vst3" \
        TAVRIN_HOSTED_VST3_FOLDER="$windows_vst3" \
        bash "$wine" build-win/quorvelle_host_tests.exe --gtest_filter="$filter"
grep -E '^\[  (PASSED|FAILED) ' "$out/checks.log" | tail -n 1 | sed 's/^/  /' || true

# A preset the user saved stays through the uninstall.
preset="$user_dir/Lumetra Sounds/Presets/Velunde/User/Mine.ztpreset"
mkdir -p "$(dirname "$preset")"
echo '<?xml version="1.0" encoding="UTF-8"?><PARAMS/>' > "$preset"
bash "$wine" "C:\\Program Files\\$company\\$product\\uninstall.exe" /S
check "the silent uninstall keeps the preset in Documents" test -f "$preset"
rm -rf "$user_dir/Lumetra Sounds"
files_of > "$out/after.txt"
check "the silent uninstall leaves no file of ours" diff "$out/before.txt" "$out/after.txt"
check "the silent uninstall removes the Apps & features key" sh -c "! bash '$wine' reg query '$key' >/dev/null 2>&1"
exit "$failed"
