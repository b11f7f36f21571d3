#!/usr/bin/env python3
"""Compares the editor pictured by the Windows build with the Linux build's.

    compare-pictures.py LINUX.png WINDOWS.png SIDE_BY_SIDE.png

Both come from the same drawing code; only the systems' font engines and their rounding may
tell them apart, in a few pixels at glyph edges. Text of another size or width moves whole
words and rows of controls, and fails the comparison. Writes the two pictures one above the
other, to look at, and prints how far apart they are."""

import sys

import numpy
from PIL import Image

# Share of pixels allowed to differ clearly (by more than 30 of 255 in a channel). Glyph-edge
# rounding stays under 0.3 %; text drawn at another size moved 1 % and more.
MOST_DIFFERING = 0.006


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2

    linux = Image.open(argv[1]).convert("RGB")
    windows = Image.open(argv[2]).convert("RGB")
    if linux.size != windows.size:
        print(f"sizes differ: Linux {linux.size}, Windows {windows.size}")
        return 1

    both = Image.new("RGB", (linux.width, 2 * linux.height))
    both.paste(linux, (0, 0))
    both.paste(windows, (0, linux.height))
    both.save(argv[3])

    difference = numpy.abs(numpy.asarray(linux, dtype=int) - numpy.asarray(windows, dtype=int)).max(axis=2)
    share = float((difference > 30).mean())
    print(f"{share:.2%} of pixels differ clearly")
    return 0 if share <= MOST_DIFFERING else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
