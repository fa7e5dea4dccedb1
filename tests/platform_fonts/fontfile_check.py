"""Reads a font file (face INDEX of a collection) with fontTools and prints
its family name, subfamily name and glyph count on one line.  Exits non-zero
when the bytes do not parse as a font."""
import sys

from fontTools.ttLib import TTFont


def main():
    path, index = sys.argv[1], int(sys.argv[2])
    font = TTFont(path, fontNumber=index, lazy=False)
    for tag in font.keys():
        if tag != "GlyphOrder":
            font[tag]  # decompile every table
    name = font["name"]
    family = name.getDebugName(1)
    style = name.getDebugName(2)
    print("%s|%s|%d" % (family, style, font["maxp"].numGlyphs))


if __name__ == "__main__":
    main()
