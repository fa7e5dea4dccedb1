#!/usr/bin/python3
"""Writes a copy of a font without the named tables (tags of three or four
letters; "cvt" stands for "cvt ").

    strip_tables.py IN.ttf OUT.ttf TAG...
"""
import sys

from fontTools.ttLib import TTFont

font = TTFont(sys.argv[1])
for tag in sys.argv[3:]:
    tag = tag.ljust(4)
    if tag in font:
        del font[tag]
font.save(sys.argv[2])
