#!/usr/bin/env python3
"""Writes one TrueType/OpenType font file that JUCE can load from memory.

    make_font.py SOURCE OUTPUT [axis=value ...] [--plain-zero]

SOURCE may be WOFF, WOFF2, TTF or OTF. With axis settings the variable SOURCE is
pinned to that instance first (e.g. wdth=125 wght=600 for an expanded semibold cut).
Timestamps are kept so the same input always gives the same bytes.

--plain-zero takes the dot out of a dotted zero. At the size of a value read-out the dot
fills the counter and "0.02" reads as "8.82"; among digits and units alone a zero needs no
mark to tell it from a letter O.

JUCE measures a font's height by its horizontal-header box (ascender to descender) on Linux,
where FreeType reads it, and by the Windows box (usWinAscent + usWinDescent) on Windows, where
GDI reads it. Fonts whose two boxes differ would draw smaller on Windows at the same height, so
the Windows box is set to the horizontal-header one: text has one size on every system.

Each font also gets a family name of its own, taken from OUTPUT's name. Windows finds a font
held in memory by its name, and takes an installed font of the same name first: a user's own
copy of a family, in another version or cut, would otherwise stand in for ours."""

import os
import sys

from fontTools.ttLib import TTFont


def same_box_everywhere(font):
    header = font["hhea"]
    windows = font["OS/2"]
    windows.usWinAscent = max(0, header.ascent)
    windows.usWinDescent = max(0, -header.descent)


def name_of_its_own(font, stem):
    family = "Tavrin " + stem
    table = font["name"]
    table.removeNames(nameID=16)
    table.removeNames(nameID=17)
    for name_id, text in ((1, family), (4, family), (6, family.replace(" ", "-"))):
        table.removeNames(nameID=name_id)
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)


def plain_zero(font):
    glyphs = font["glyf"]
    zero = glyphs[font.getBestCmap()[ord("0")]]
    if zero.isComposite() or zero.numberOfContours < 3:
        raise SystemExit("make_font.py: the zero has no dot to take out")

    coordinates, ends, _ = zero.getCoordinates(glyphs)
    starts = [0] + [e + 1 for e in ends[:-1]]

    def area(i):
        points = coordinates[starts[i]:ends[i] + 1]
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        return (max(xs) - min(xs)) * (max(ys) - min(ys))

    # The dot is the smallest outline; the outer ring and its counter stay.
    dot = min(range(len(ends)), key=area)
    keep = [i for i in range(len(ends)) if i != dot]
    new_coordinates, new_flags, new_ends = [], [], []
    for i in keep:
        new_coordinates.extend(coordinates[starts[i]:ends[i] + 1])
        new_flags.extend(zero.flags[starts[i]:ends[i] + 1])
        new_ends.append(len(new_coordinates) - 1)

    from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
    from fontTools.ttLib.tables import ttProgram
    zero.coordinates = GlyphCoordinates(new_coordinates)
    zero.flags = bytearray(new_flags)
    zero.endPtsOfContours = new_ends
    zero.numberOfContours = len(new_ends)
    # The hints count the points that were there; a glyph without them is drawn unhinted.
    zero.program = ttProgram.Program()
    zero.program.fromBytecode(b"")
    zero.recalcBounds(glyphs)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2

    source, output = argv[1], argv[2]
    edits = [a for a in argv[3:] if a.startswith("--")]
    axes = {}
    for setting in [a for a in argv[3:] if not a.startswith("--")]:
        tag, value = setting.split("=", 1)
        axes[tag] = float(value)

    font = TTFont(source, recalcTimestamp=False)
    if axes:
        from fontTools.varLib import instancer
        font = instancer.instantiateVariableFont(font, axes, updateFontNames=False)

    if "--plain-zero" in edits:
        plain_zero(font)

    same_box_everywhere(font)
    name_of_its_own(font, os.path.splitext(os.path.basename(output))[0])
    font.flavor = None
    font.save(output, reorderTables=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
