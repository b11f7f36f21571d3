#!/usr/bin/env python3
"""Writes one TrueType/OpenType font file that JUCE can load from memory.

    make_font.py SOURCE OUTPUT [axis=value ...]

SOURCE may be WOFF, WOFF2, TTF or OTF. With axis settings the variable SOURCE is
pinned to that instance first (e.g. wdth=125 wght=600 for an expanded semibold cut).
Timestamps are kept so the same input always gives the same bytes."""

import sys

from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2

    source, output = argv[1], argv[2]
    axes = {}
    for setting in argv[3:]:
        tag, value = setting.split("=", 1)
        axes[tag] = float(value)

    font = TTFont(source, recalcTimestamp=False)
    if axes:
        from fontTools.varLib import instancer
        font = instancer.instantiateVariableFont(font, axes, updateFontNames=False)

    font.flavor = None
    font.save(output, reorderTables=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
