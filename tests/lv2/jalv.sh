#!/usr/bin/env bash
# jalv, Debian's LV2 host, on JACK's dummy driver: the plug-in loads, takes a control from the
# command line and from jalv's console, and loads a factory preset by its URI.
# Usage: jalv.sh LV2-FOLDER URI
set -euo pipefail
lv2_folder=$1 uri=$2

source "$(dirname "$0")/require-tools.sh"
require "jackd2, jalv" jackd jack_wait jalv

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="tavrin-lv2-test-$$"
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.txt" 2>&1 &
jackd_pid=$!
trap 'kill "$jackd_pid" 2>/dev/null || true; wait "$jackd_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
if ! timeout 20 jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 15 >/dev/null 2>&1; then
    cat "$work/jackd.txt"
    echo "FAIL: the dummy JACK server did not start"
    exit 1
fi

# jalv reads its console from standard input and quits at its end; each command waits for the
# one before to land. "presets" loads the presets, which "preset" then finds.
{
    sleep 2; echo "set cutoff 500"
    sleep 1; echo "controls"
    sleep 1; echo "presets"
    sleep 1; echo "preset $uri:preset2"
    sleep 2; echo "controls"
    sleep 1
} | LV2_PATH="$lv2_folder" timeout 60 jalv -n tavrin-test -c cutoff=1234 -c ftype=2 "$uri" >"$work/jalv.txt" 2>&1 || true

fail() { cat "$work/jalv.txt"; echo "FAIL: $1"; exit 1; }
grep -q "^Plugin: *$uri" "$work/jalv.txt" || fail "jalv did not load the plug-in"

# Each listing of all eighteen controls (at the start, after "controls" and after a preset)
# begins with l1vol; the values of a control, one per listing in order.
listed() { awk -v s="$1" '/^(> )*l1vol = /{n++} n && $0 ~ "^(> )*" s " = " {sub(/^(> )*[a-z0-9]+ = /, ""); print}' "$work/jalv.txt"; }
mapfile -t cutoffs < <(listed cutoff)
mapfile -t abysses < <(listed abyss)
mapfile -t ftypes < <(listed ftype)
[ "${#cutoffs[@]}" -ge 3 ] || fail "jalv listed its controls ${#cutoffs[@]} times, not at least 3"
[ "${cutoffs[0]}" = "1234.000000" ] && [ "${ftypes[0]}" = "2.000000" ] || fail "the command line's controls did not take"
[ "${cutoffs[1]}" = "500.000000" ] || fail "the console's cutoff did not take: ${cutoffs[1]}"
[ "${cutoffs[-1]}" = "20000.000000" ] || fail "Glass Monsoon did not reset cutoff: ${cutoffs[-1]}"
[ "${abysses[-1]}" = "55.000000" ] || fail "Glass Monsoon did not set abyss: ${abysses[-1]}"
[ "${ftypes[-1]}" = "0.000000" ] || fail "Glass Monsoon did not reset the filter type: ${ftypes[-1]}"
if grep -qi "error\|warning" "$work/jalv.txt"; then
    fail "jalv printed an error or a warning"
fi
echo "jalv: controls from the command line and the console, preset Glass Monsoon loaded"
