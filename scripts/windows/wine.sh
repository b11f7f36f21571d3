#!/usr/bin/env bash
# Runs a Windows program under Wine in a Wine prefix of build-win/'s own, never the user's
# ~/.wine, with Wine's own messages off. Programs that open windows need a display (xvfb-run).
set -euo pipefail

build="$(cd "$(dirname "$0")/../.." && pwd)/build-win"
export WINEPREFIX="${WINEPREFIX:-$build/wine-prefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# Nothing here is .NET or HTML: without these overrides Wine would offer to install Mono and Gecko.
# Nor does anything belong in the desktop's menus, where Wine's menu builder would put entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# The build runs several programs under Wine at once: one of them makes the prefix while the
# others wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9> "$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
# Wine links the Windows user's Documents, Desktop and the like to the Linux home folder; a
# program under test would write its presets into the real home. They become folders of the
# prefix's own.
for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
        rm "$link"
        mkdir "$link"
    fi
done
flock -u 9
# Wine's server outlives the program for a while; waiting for it lets a display the caller
# started (xvfb-run) close behind everything that used it.
status=0
wine "$@" || status=$?
wineserver --wait
exit "$status"
