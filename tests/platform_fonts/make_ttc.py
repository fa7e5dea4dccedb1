"""Builds a font collection OUT from the given font files, in order."""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection


def main():
    out, files = sys.argv[1], sys.argv[2:]
    ttc = TTCollection()
    ttc.fonts = [TTFont(f) for f in files]
    ttc.save(out, shareTables=False)


if __name__ == "__main__":
    main()
