#!/usr/bin/env bash
# Runs a command on the current X display with a light window manager, as on a musician's
# desktop: JUCE's windows need one once tests put real windows on the display. The window
# manager's configuration (openbox-rc.xml) leaves Alt+drag to the application.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

openbox --config-file "$here/openbox-rc.xml" >/dev/null 2>&1 &
manager=$!
trap 'kill $manager 2>/dev/null || true' EXIT

# Ready when it answers as the display's window manager; give up after 30 s.
for _ in $(seq 300); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done
wmctrl -m >/dev/null 2>&1 || { echo "the window manager did not start" >&2; exit 1; }

"$@"
