#!/usr/bin/env bash
# Makes the Windows installer (plugin/packaging/windows/Installer.nsi) with makensis from a
# staged folder of the zip's files, for the version given.
#   make-installer.sh STAGE VERSION OUTFILE
set -euo pipefail
cd "$(dirname "$0")/../.."

stage=$1 version=$2 outfile=$3
identity() { sed -n "s/^set($1 *\"\(.*\)\")/\1/p" plugin/Identity.cmake; }
product=$(identity TAVRIN_PRODUCT_NAME)
company=$(identity TAVRIN_COMPANY_NAME)

# The licence page: the product's licence, and where the fonts' licences are.
licence_page=$(mktemp)
trap 'rm -f "$licence_page"' EXIT
{
    echo "$product is free software under the GNU General Public License, version 3, below. It embeds the fonts Archivo, Sora and JetBrains Mono; the licence of each, which travels with the fonts, is installed in the folder Licences beside the program and named in the manual."
    echo
    cat LICENSE
} | sed 's/$/\r/' > "$licence_page"
makensis -V2 -INPUTCHARSET UTF8 "-DPRODUCT=$product" "-DCOMPANY=$company" "-DVERSION=$version" \
    "-DSTAGE=$(realpath "$stage")" "-DICON=$PWD/build-win/icon/tavrin.ico" \
    "-DSIDE_PICTURE=$PWD/build-win/icon/installer-side.bmp" "-DLICENCE=$licence_page" \
    "-DOUTFILE=$(realpath -m "$outfile")" plugin/packaging/windows/Installer.nsi
