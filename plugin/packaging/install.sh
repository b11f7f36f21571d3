#!/bin/sh
# Installs Quorvelle Tavrin from this folder, or uninstalls it.
#
#   ./install.sh               for the current user: ~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share
#   sudo ./install.sh --system for everyone: /usr/local/lib/vst3, /usr/local/lib/lv2,
#                              /usr/local/bin, /usr/local/share
#   ./install.sh --uninstall [--system]
#                              removes what an install of that kind put there, and nothing else
#                              (never your presets or library under ~/Documents)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
package=quorvelle-tavrin
mode=user
action=install
for argument in "$@"; do
    case "$argument" in
        --system) mode=system ;;
        --uninstall) action=uninstall ;;
        -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
    esac
done

if [ "$mode" = system ]; then
    vst3=/usr/local/lib/vst3; lv2=/usr/local/lib/lv2; bin=/usr/local/bin; share=/usr/local/share
else
    vst3="$HOME/.vst3"; lv2="$HOME/.lv2"; bin="$HOME/.local/bin"; share="$HOME/.local/share"
fi
# What an install put where, one path a line, read back by the uninstall.
record="$share/doc/$package/installed-files"

uninstall() {
    [ -f "$record" ] || { echo "Quorvelle Tavrin is not installed in $share (no $record)"; return 0; }
    # Files first, then the folders the install made, deepest first, if nothing else is in them.
    entries=$(cat "$record")
    printf '%s\n' "$entries" | grep -v '^folder ' | while IFS= read -r file; do rm -f "$file"; done
    printf '%s\n' "$entries" | grep '^folder ' | sed 's/^folder //' | sort -r | while IFS= read -r folder; do
        rmdir "$folder" 2>/dev/null || true
    done
    echo "Uninstalled Quorvelle Tavrin from $share and its plug-in folders"
}

make_folder() { # folder: made with every missing parent, each written to the record
    [ -d "$1" ] && return 0
    make_folder "$(dirname "$1")"
    mkdir "$1"
    echo "folder $1" >> "$record_new"
}

copy_tree() { # source folder, destination folder
    (cd "$1" && find . -type f) | while IFS= read -r file; do
        target="$2/${file#./}"
        make_folder "$(dirname "$target")"
        cp -p "$1/$file" "$target"
        echo "$target" >> "$record_new"
    done
}

if [ "$action" = uninstall ]; then
    uninstall
    exit 0
fi

# Installing again, or a newer version over an older one, first removes what was there.
uninstall >/dev/null
pending=$(mktemp)
trap 'rm -f "$pending"' EXIT
record_new="$pending"
: > "$record_new"
copy_tree "$here/lib/vst3" "$vst3"
copy_tree "$here/lib/lv2" "$lv2"
copy_tree "$here/bin" "$bin"
copy_tree "$here/share" "$share"
make_folder "$(dirname "$record")"
echo "$record" >> "$record_new"
cp "$record_new" "$record"
echo "Installed Quorvelle Tavrin: VST3 in $vst3, LV2 in $lv2, programs in $bin, menu entry and manual in $share"
case ":$PATH:" in *":$bin:"*) ;; *) echo "Note: $bin is not on your PATH" ;; esac
