#!/usr/bin/python3
"""Measures the resident fonts' metrics from the installed faces.

Reads data/xlfont/families.txt (which face stands for each of the 128
fonts) and writes the readable metrics that tools/xlfontc packs into the
resources of PDXLFONT (data/xlfont/metrics.txt).  Run it again when the
face list changes:

    /usr/bin/python3 tools/xlfontmeasure/measure.py data/xlfont/families.txt \
        > data/xlfont/metrics.txt

Styles the printer simulates (mark " B", "  I", " BI") are measured from the
named face with the same simulation: emboldening widens every variable
advance by 2 % of the em and makes the weight 700; slanting makes the
italic angle -17.5 degrees (the slant the printer applies).
"""
import sys
from fontTools.ttLib import TTFont

FONT_DIR = '/usr/share/fonts/'
FIRST, LAST = 32, 255


def read_families(path):
    rows = []
    for line in open(path, encoding='utf-8'):
        line = line.rstrip('\n')
        if not line or line.startswith('#'):
            continue
        fam, style, name, cs, pf, xl, mark, src = line.split('|')
        rows.append(dict(family=int(fam), style=int(style), name=name, charset=int(cs),
                         pitch=int(pf, 16), xlname=xl, mark=mark, src=src))
    return rows


def code_to_unicode(charset, code, font):
    """The character a byte code stands for, or None."""
    if charset == 0:
        try:
            return ord(bytes([code]).decode('cp1252'))
        except UnicodeDecodeError:
            return None
    if charset == 128:
        if code < 0x7F:
            return code
        if 0xA1 <= code <= 0xDF:
            return 0xFF61 + code - 0xA1
        return None
    return None


def symbol_order(font):
    """Symbol faces: their characters in Unicode order, from code 33 on."""
    cmap = font.getBestCmap()
    chars = sorted(c for c in cmap if c > 0x20 and not (0xE000 <= c <= 0xF8FF))
    return {33 + i: cmap[c] for i, c in enumerate(chars[:LAST - 32])}


def measure(row, cache):
    src = row['src']
    if src not in cache:
        cache[src] = TTFont(FONT_DIR + src, fontNumber=0, lazy=True)
    f = cache[src]
    head, hhea, os2, post = f['head'], f['hhea'], f['OS/2'], f['post']
    hmtx = f['hmtx']
    cmap = f.getBestCmap()
    upem = head.unitsPerEm
    fixed = (row['pitch'] & 0x0F) == 1
    bold_sim = 'B' in row['mark']
    italic_sim = 'I' in row['mark']
    emb = 0 if fixed else upem // 50

    def adv(glyph):
        return hmtx[glyph][0] if glyph in hmtx.metrics else hmtx['.notdef'][0]

    default_glyph = cmap.get(0x2E, '.notdef')
    widths = []
    sym = symbol_order(f) if row['charset'] == 2 else None
    for code in range(FIRST, LAST + 1):
        if sym is not None:
            g = cmap.get(0x20) if code == 32 else sym.get(code)
        else:
            u = code_to_unicode(row['charset'], code, f)
            g = cmap.get(u) if u is not None else None
        if g is None:
            g = default_glyph
        widths.append(adv(g) + emb)
    if row['charset'] == 128 and not fixed:
        # Double-byte characters: the full-width advance.
        full = adv(cmap.get(0x3042, default_glyph)) + emb
    else:
        full = None
    if row['charset'] == 2:
        first_wc, last_wc = 0xF020, 0xF0FF
    elif row['charset'] == 128:
        first_wc, last_wc = 0x20, 0xFFE5
    else:
        chars = [code_to_unicode(0, c, f) for c in range(FIRST, LAST + 1)]
        chars = [c for c in chars if c is not None]
        first_wc, last_wc = min(chars), max(chars)
    italic = post.italicAngle
    if italic_sim:
        italic = -17.5
    weight = os2.usWeightClass
    if bold_sim:
        weight = 700
    avg = os2.xAvgCharWidth + emb
    maxw = hhea.advanceWidthMax + emb
    if full is not None:
        maxw = max(maxw, full)
    if fixed:
        avg = widths[ord('a') - FIRST]
        maxw = max(maxw, avg) if row['charset'] == 128 else avg
    m = dict(
        unitsPerEm=upem, weight=weight, italicAngle=int(round(italic * 10)),
        winAscent=os2.usWinAscent, winDescent=os2.usWinDescent,
        macAscent=hhea.ascent, macDescent=hhea.descent, macLineGap=hhea.lineGap,
        typoAscent=os2.sTypoAscender, typoDescent=os2.sTypoDescender, typoLineGap=os2.sTypoLineGap,
        avgWidth=avg, maxWidth=maxw,
        capHeight=getattr(os2, 'sCapHeight', 0) or 0, xHeight=getattr(os2, 'sxHeight', 0) or 0,
        subscript='%d %d %d %d' % (os2.ySubscriptXSize, os2.ySubscriptYSize,
                                   os2.ySubscriptXOffset, os2.ySubscriptYOffset),
        superscript='%d %d %d %d' % (os2.ySuperscriptXSize, os2.ySuperscriptYSize,
                                     os2.ySuperscriptXOffset, os2.ySuperscriptYOffset),
        underline='%d %d' % (post.underlineThickness, post.underlinePosition),
        strikeout='%d %d' % (os2.yStrikeoutSize, os2.yStrikeoutPosition),
        box='%d %d %d %d' % (head.xMin, head.yMin, head.xMax + emb, head.yMax),
        panose=' '.join(str(getattr(os2.panose, k)) for k in (
            'bFamilyType', 'bSerifStyle', 'bWeight', 'bProportion', 'bContrast',
            'bStrokeVariation', 'bArmStyle', 'bLetterForm', 'bMidline', 'bXHeight')),
        chars='%d %d' % (first_wc, last_wc),
    )
    return m, widths


def main():
    rows = read_families(sys.argv[1])
    cache = {}
    out = sys.stdout
    out.write('# Metrics of the resident fonts, measured by tools/xlfontmeasure/measure.py\n'
              '# from the faces data/xlfont/families.txt names.  Font units; widths are the\n'
              '# advances of the codes 32-255 (with the simulation of the style applied).\n')
    for i, row in enumerate(rows):
        m, widths = measure(row, cache)
        out.write('\n[%d] %s %s\n' % (i + 1, row['name'],
                                      ('Regular', 'Bold', 'Italic', 'Bold Italic')[row['style']]))
        for k, v in m.items():
            out.write('%s %s\n' % (k, v))
        for j in range(0, len(widths), 16):
            out.write('widths %s\n' % ' '.join(str(w) for w in widths[j:j + 16]))


if __name__ == '__main__':
    main()
