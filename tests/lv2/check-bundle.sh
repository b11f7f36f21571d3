#!/usr/bin/env bash
# Debian's validator and lv2info on the built LV2 bundle: no validation error, the eighteen
# control ports with their ranges and scales, and the eight presets (units, which lv2info does
# not show, are checked through lilv by quorvelle_lv2_tests).
# Usage: check-bundle.sh BUNDLE URI
set -euo pipefail
bundle=$1 uri=$2

source "$(dirname "$0")/require-tools.sh"
require "lv2-dev, sordi, lilv-utils" lv2_validate sord_validate lv2info

# lv2_validate passes its arguments on unquoted, so the bundle goes to a folder without spaces.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lv2"
cp -r "$bundle" "$work/lv2/tavrin.lv2"

if ! lv2_validate "$work"/lv2/tavrin.lv2/*.ttl >"$work/validate.txt" 2>&1 || ! grep -q "^Found 0 errors" "$work/validate.txt"; then
    cat "$work/validate.txt"
    echo "FAIL: lv2_validate reports errors"
    exit 1
fi
grep "^Found" "$work/validate.txt"

LV2_PATH="$work/lv2" lv2info "$uri" >"$work/info.txt"
fail() { cat "$work/info.txt"; echo "FAIL: $1"; exit 1; }

controls=$(grep -c "lv2core#ControlPort" "$work/info.txt" || true)
[ "$controls" -eq 18 ] || fail "lv2info shows $controls control ports, not 18"

# One port's block, from its "Port N:" line to the next.
port() { awk -v s="Symbol:      $1\$" '/^\tPort [0-9]+:/{if(found) exit; block=""} {block=block $0 "\n"} $0 ~ s {found=1} END{if(found) printf "%s", block}' "$work/info.txt"; }
expect() { port "$1" | grep -q "$2" || fail "port $1 lacks \"$2\""; }
expect cutoff "Minimum:     20.000000"
expect cutoff "Maximum:     20000.000000"
expect cutoff "Default:     20000.000000"
expect cutoff "port-props#logarithmic"
expect volume "Minimum:     -36.000000"
expect volume "Maximum:     6.000000"
expect ftype "lv2core#enumeration"
expect ftype "lv2core#integer"
expect ftype "2.0 = \"HP\""
expect ftype "1.0 = \"BP\""
expect ftype "0.0 = \"LP\""
expect tune "Maximum:     12.000000"

presets=$(awk '/^\tPresets:/{on=1; next} on && /^\t  +[^ ]/{count++; next} on{exit} END{print count+0}' "$work/info.txt")
[ "$presets" -eq 8 ] || fail "lv2info lists $presets presets, not 8"
for name in Init "Glass Monsoon" "Prism Storm"; do
    grep -qP "^\t +\Q$name\E\$" "$work/info.txt" || fail "no preset \"$name\""
done
echo "lv2info: 18 control ports, 8 presets"
