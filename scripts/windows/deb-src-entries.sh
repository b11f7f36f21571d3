#!/usr/bin/env bash
# Prints deb822 source entries ("Types: deb-src") for the Debian archives this machine already
# installs binaries from, for the release it runs: the same mirrors, suites, components and keys.
# Entries of other vendors' repositories are left out.
set -euo pipefail

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")

# One-line entries: "deb [signed-by=KEY] URI SUITE COMPONENT...".
one_line() {
    awk -v release="$codename" '
        $1 != "deb" { next }
        {
            key = ""; i = 2
            if ($2 ~ /^\[/) {
                while (i <= NF) {
                    option = $i; gsub(/[\[\]]/, "", option)
                    if (option ~ /^signed-by=/) key = substr(option, 11)
                    if ($i ~ /\]$/) { i++; break }
                    i++
                }
            }
            uri = $i; suite = $(i + 1)
            if (suite != release && index(suite, release "-") != 1) next
            components = ""
            for (j = i + 2; j <= NF; j++) components = components (components ? " " : "") $j
            print "Types: deb-src\nURIs: " uri "\nSuites: " suite "\nComponents: " components
            if (key) print "Signed-By: " key
            print ""
        }' "$@"
}

# deb822 stanzas: kept when they are binary entries, enabled, and name only suites of this release.
stanzas() {
    awk -v release="$codename" '
        function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites != "" && ours) {
                printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uris, suites, components
                if (key) print "Signed-By: " key
                print ""
            }
            types = uris = suites = components = key = enabled = ""; ours = 1
        }
        BEGIN { ours = 1 }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        {
            field = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            if (field == "types:") types = value
            else if (field == "uris:") uris = value
            else if (field == "components:") components = value
            else if (field == "signed-by:") key = value
            else if (field == "enabled:") enabled = tolower(value)
            else if (field == "suites:") {
                suites = value
                n = split(value, list, /[ \t]+/)
                for (s = 1; s <= n; s++)
                    if (list[s] != release && index(list[s], release "-") != 1) ours = 0
            }
        }
        END { flush() }' "$1"
}

[ -f /etc/apt/sources.list ] && one_line /etc/apt/sources.list
for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && one_line "$f"; done
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$(basename "$f")" != tavrin-deb-src.sources ] && stanzas "$f"
done
exit 0
