#!/usr/bin/python3
"""Re-assembles a TrueType soft font from what the driver sent and compares
it with the source font through fontTools.

    reassemble.py HEADER.bin CHARS.bin SOURCE.ttf|.ttc FONTINDEX OUT.ttf

HEADER.bin: the font header's data (every ReadFontHeader piece in order).
CHARS.bin:  each character as a 16-bit code (little-endian), a 32-bit length
            and the ReadChar data (format 1, class 1, size, bearing,
            advance, glyph id, glyph data).

The header's "GT" segment gives the global tables; the characters give
glyf, loca and hmtx. The re-assembled font is written to OUT.ttf, read
back by fontTools, and every downloaded glyph's outline (points, contour
ends, flags, components) and metrics are compared with the source font's.
Prints "OK <glyphs>" or the differences, one a line.
"""
import io
import struct
import sys

from fontTools.ttLib import TTFont, newTable


def segments(header):
    if len(header) < 8:
        raise SystemExit('header shorter than 8 bytes')
    fixed, at, segs = header[:8], 8, []
    while at + 6 <= len(header):
        tag = header[at:at + 2]
        size = struct.unpack('>I', header[at + 2:at + 6])[0]
        segs.append((tag, header[at + 6:at + 6 + size]))
        at += 6 + size
        if tag == b'\xff\xff':
            break
    return fixed, segs


def gt_tables(gt):
    ver, num, search, selector, shift = struct.unpack('>IHHHH', gt[:12])
    out, errors = {}, []
    if num != 6 or search != 96 or shift != 0:
        errors.append('offset table %d %d %d' % (num, search, shift))
    expect_at = 108
    for i in range(6):
        tag, chk, off, length = struct.unpack('>4sIII', gt[12 + 16 * i:28 + 16 * i])
        if length == 0:
            if off != 0:
                errors.append('%s: absent with offset %d' % (tag, off))
            continue
        if off != expect_at:
            errors.append('%s at %d, expected %d' % (tag, off, expect_at))
        out[tag.decode('latin-1')] = gt[off:off + length]
        expect_at = off + ((length + 3) & ~3)
    if expect_at != len(gt):
        errors.append('GT segment holds %d bytes, tables end at %d' % (len(gt), expect_at))
    return ver, out, errors


def read_chars(data):
    chars, at = [], 0
    while at + 6 <= len(data):
        code, n = struct.unpack('<HI', data[at:at + 6])
        blob = data[at + 6:at + 6 + n]
        at += 6 + n
        fmt, cls, size = struct.unpack('>BBH', blob[:4])
        lsb, aw, gid = struct.unpack('>hHH', blob[4:10])
        chars.append(dict(code=code, fmt=fmt, cls=cls, size=size, lsb=lsb, aw=aw, gid=gid,
                          glyph=blob[10:], total=len(blob)))
    return chars


def main():
    header = open(sys.argv[1], 'rb').read()
    chars = read_chars(open(sys.argv[2], 'rb').read())
    src = TTFont(sys.argv[3], fontNumber=int(sys.argv[4]))
    out_path = sys.argv[5]
    errors = []
    fixed, segs = segments(header)
    if fixed != bytes([0, 0, 0, 0, 1, 0, 4, 0]):
        errors.append('font header %s' % fixed.hex())
    tags = [t for t, _ in segs]
    if tags != [b'GT', b'GC', b'\xff\xff']:
        errors.append('segments %r' % tags)
    gt = dict(segs).get(b'GT', b'')
    ver, tables, errs = gt_tables(gt)
    errors += errs
    # The global tables are the source's own bytes.
    for tag, data in tables.items():
        if tag not in src:
            errors.append('%s is not in the source' % tag)
        elif src.reader[tag] != data:
            errors.append('%s differs from the source' % tag)
    for tag in ('cvt ', 'fpgm', 'prep', 'head', 'maxp'):
        if tag in src and tag not in tables:
            errors.append('%s missing' % tag)
    num_glyphs = struct.unpack('>H', tables['maxp'][4:6])[0]
    glyphs, metrics = {}, {}
    for c in chars:
        if (c['fmt'], c['cls']) != (1, 1) or c['size'] != len(c['glyph']) + 8:
            errors.append('character %d: format %d class %d size %d for %d bytes'
                          % (c['code'], c['fmt'], c['cls'], c['size'], len(c['glyph'])))
        glyphs[c['gid']] = c['glyph']
        metrics[c['gid']] = (c['aw'], c['lsb'])
    # glyf and loca from the characters; hmtx from their headers; hhea made up.
    glyf, loca = b'', []
    for gid in range(num_glyphs):
        loca.append(len(glyf))
        g = glyphs.get(gid, b'')
        glyf += g + b'\0' * ((-len(g)) % 4)
    loca.append(len(glyf))
    head = bytearray(tables['head'])
    head[50:52] = struct.pack('>h', 1)
    hmtx = b''.join(struct.pack('>Hh', *metrics.get(gid, (0, 0))) for gid in range(num_glyphs))
    hhea = struct.pack('>IhhhHhhhhhhhhhhhH', 0x10000, 800, -200, 0, 2048, 0, 0, 0, 1, 0, 0,
                       0, 0, 0, 0, 0, num_glyphs)
    new = dict(tables)
    new['head'] = bytes(head)
    new['loca'] = struct.pack('>%dI' % len(loca), *loca)
    new['glyf'] = glyf
    new['hmtx'] = hmtx
    new['hhea'] = hhea
    tags_sorted = sorted(new)
    n = len(tags_sorted)
    body, dirs, at = b'', b'', 12 + 16 * n
    for tag in tags_sorted:
        data = new[tag]
        dirs += struct.pack('>4sIII', tag.encode('latin-1'), 0, at + len(body), len(data))
        body += data + b'\0' * ((-len(data)) % 4)
    sfnt = struct.pack('>IHHHH', ver, n, 16, 0, 0) + dirs + body
    open(out_path, 'wb').write(sfnt)
    font = TTFont(out_path)
    order = src.getGlyphOrder()
    sglyf, nglyf = src['glyf'], font['glyf']
    norder = font.getGlyphOrder()
    for gid in sorted(glyphs):
        s, g = sglyf[order[gid]], nglyf[norder[gid]]
        if s.isComposite() != g.isComposite():
            errors.append('glyph %d: composite %s/%s' % (gid, s.isComposite(), g.isComposite()))
            continue
        if s.isComposite():
            sc = [(src.getGlyphID(c.glyphName), c.x, c.y, c.flags) for c in s.components]
            nc = [(font.getGlyphID(c.glyphName), c.x, c.y, c.flags) for c in g.components]
            if sc != nc:
                errors.append('glyph %d: components differ' % gid)
            for cid, _, _, _ in sc:
                if cid not in glyphs:
                    errors.append('glyph %d: component %d not sent' % (gid, cid))
        if s.numberOfContours != 0 or g.numberOfContours != 0:
            try:
                a = s.getCoordinates(sglyf)
                b = g.getCoordinates(nglyf)
            except Exception as e:  # a component missing
                errors.append('glyph %d: %s' % (gid, e))
                continue
            if list(a[0]) != list(b[0]) or list(a[1]) != list(b[1]) or list(a[2]) != list(b[2]):
                errors.append('glyph %d: outline differs' % gid)
    for c in chars:
        gid = c['gid']
        if c['code'] == 0xFFFF:
            continue
        # An empty glyph (a space) is sent without bearing and advance.
        want = src['hmtx'][order[gid]] if c['glyph'] else (0, 0)
        if (c['aw'], c['lsb']) != tuple(want):
            errors.append('glyph %d: metrics %r, source %r' % (gid, (c['aw'], c['lsb']), want))
    if errors:
        print('\n'.join(errors))
        return 1
    print('OK %d' % len(glyphs))
    return 0


if __name__ == '__main__':
    sys.exit(main())
