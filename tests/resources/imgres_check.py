#!/usr/bin/env python3
"""Checks the compiled resources of the image module against its descriptions.

imgres_check.py (--res <file.res> | --pe <file.dll>) <data folder> <strings.rc>

Either build's resources are read (the .res that the Linux module embeds, or
the resource directory of the PE) and compared with data/rindimg: exactly
the listed bitmaps, each a DIB of the listed size and 1, 4 or 8 bits, the icon
groups and cursors with their image ids, and the 512 strings of strings.rc,
all of language 1041.  The bitmap list itself is held to fixed.txt (the sizes,
depths, colour-table sizes and image/mask pairs the drawing code relies on),
to the module's id ranges and count, and each mask to its image's size.
Prints every difference; the exit status is 1 if any.
"""
import re
import struct
import sys

LANG = 0x411
RT_CURSOR, RT_BITMAP, RT_ICON, RT_STRING, RT_GROUP_CURSOR, RT_GROUP_ICON = 1, 2, 3, 6, 12, 14

# The strings the code loads or whose text is fixed.
FIXED = {
    8: '［%s］ の ［%s］ は、次の設定と同時に指定できません。\r\n\r\n      ［%s］ : ［%s］',
    9002: 'InstalledMemory', 9004: 'OptionalDuplexer', 9005: 'ManualFeeder', 9006: 'HardDisk',
    9015: 'None', 9016: 'DuplexNoTumble', 9017: 'DuplexTumble',
    9020: 'ドライババージョン : %x.%02x',
    9035: '%sを使用するためには、次の設定を変更する必要があります。\r\n\r\n',
    9036: '　・%s ： %s ⇒ %s\r\n',
    9037: '\r\n自動で変更してもいいですか。',
    9062: 'MemoryCard1', 9950: 'PaperCassette1', 9951: 'PaperCassette2', 9952: 'PaperCassette3',
    9953: 'PaperCassette4', 9955: 'PaperCassette5',
}
ABSENT = [0, 18, 2000, 2052, 9003, 9063, 9954, 9956]

# The bitmap ids of the module, inclusive ranges, and their number.
RANGES = [(178, 178), (180, 217), (219, 231), (236, 256), (258, 326), (331, 350), (369, 406), (408, 411),
          (415, 452), (455, 455), (457, 457), (459, 459), (461, 472), (480, 483), (485, 540), (551, 782),
          (801, 957), (963, 1008), (1012, 1012), (1015, 1016), (1019, 1053), (1063, 1065), (1067, 1087),
          (5190, 5191), (6050, 6051), (6069, 6077), (9956, 10031), (10034, 10053), (11000, 11065),
          (11100, 11101), (11104, 11139)]
BITMAP_COUNT = 1027


def res_entries(data):
    """(type, name, language) -> bytes of a .res file (numeric ids only)."""
    out, pos = {}, 0
    while pos + 8 <= len(data):
        size, hsize = struct.unpack_from('<II', data, pos)
        p = pos + 8
        ids = []
        for _ in range(2):
            if struct.unpack_from('<H', data, p)[0] == 0xFFFF:
                ids.append(struct.unpack_from('<H', data, p + 2)[0])
                p += 4
            else:
                e = p
                while struct.unpack_from('<H', data, e)[0]:
                    e += 2
                ids.append(data[p:e].decode('utf-16-le'))
                p = e + 2
        lang = struct.unpack_from('<H', data, pos + hsize - 10)[0]
        if size or ids != [0, 0]:
            out[(ids[0], ids[1], lang)] = data[pos + hsize:pos + hsize + size]
        pos = (pos + hsize + size + 3) & ~3
    return out


def pe_entries(data):
    """(type, name, language) -> bytes of a PE's resource directory."""
    pe = struct.unpack_from('<I', data, 0x3C)[0]
    nsec, optsize = struct.unpack_from('<H', data, pe + 6)[0], struct.unpack_from('<H', data, pe + 20)[0]
    opt = pe + 24
    magic = struct.unpack_from('<H', data, opt)[0]
    ddir = opt + (112 if magic == 0x20B else 96)
    rva, _ = struct.unpack_from('<II', data, ddir + 2 * 8)
    secs = []
    for i in range(nsec):
        s = pe + 24 + optsize + 40 * i
        vsize, vaddr, rawsize, rawptr = struct.unpack_from('<IIII', data, s + 8)
        secs.append((vaddr, max(vsize, rawsize), rawptr))

    def off(r):
        for vaddr, size, rawptr in secs:
            if vaddr <= r < vaddr + size:
                return r - vaddr + rawptr
        raise ValueError(f'rva {r:#x} outside the sections')

    base = off(rva)

    def name_of(v):
        if v & 0x80000000:
            p = base + (v & 0x7FFFFFFF)
            n = struct.unpack_from('<H', data, p)[0]
            return data[p + 2:p + 2 + 2 * n].decode('utf-16-le')
        return v

    def walk(p):
        named, ids = struct.unpack_from('<HH', data, p + 12)
        for i in range(named + ids):
            n, o = struct.unpack_from('<II', data, p + 16 + 8 * i)
            yield name_of(n), o

    out = {}
    for t, o1 in walk(base):
        for n, o2 in walk(base + (o1 & 0x7FFFFFFF)):
            for lang, o3 in walk(base + (o2 & 0x7FFFFFFF)):
                drva, dsize = struct.unpack_from('<II', data, base + o3)
                out[(t, n, lang)] = data[off(drva):off(drva) + dsize]
    return out


def read_bitmaps(path):
    """id -> (width, height, bits, picture) of bitmaps.txt."""
    rows = {}
    for line in open(path, encoding='utf-8'):
        p = line.split()
        if p and p[0].isdigit():
            w, h = map(int, p[1].split('x'))
            rows[int(p[0])] = (w, h, int(p[2]), p[3])
    return rows


def read_fixed(path):
    """id -> (sizes, bits, colours, mask of) of fixed.txt; see its header."""
    rows = {}
    for line in open(path, encoding='utf-8'):
        p = line.split()
        if p and p[0].isdigit():
            rows[int(p[0])] = (p[1].split('|'), None if p[2] == '-' else int(p[2]),
                               None if p[3] == '-' else int(p[3]), None if p[4] == '-' else int(p[4]))
    return rows


def size_matches(pattern, w, h):
    if pattern == '*':
        return True
    pw, ph = pattern.split('x')
    return pw in ('*', str(w)) and ph in ('*', str(h))


def mask_images(kind):
    """The images a mask row serves ("mask:897,899,900")."""
    return [int(v) for v in kind[5:].split(',')]


def check_table(bitmaps, fixed):
    """Differences of the bitmap list from the module's ranges and count, from
    its own image/mask pairs and from the fixed rows."""
    errors = []
    inside = lambda i: any(a <= i <= b for a, b in RANGES)
    wanted = {i for a, b in RANGES for i in range(a, b + 1)}
    if len(wanted) != BITMAP_COUNT:
        errors.append(f'id ranges hold {len(wanted)} ids')
    for i in sorted(set(bitmaps) ^ wanted):
        errors.append(f'listed {i}: ' + ('outside the id ranges' if i in bitmaps else 'not listed'))
    for i, (w, h, bpp, kind) in sorted(bitmaps.items()):
        if bpp not in (1, 4, 8):
            errors.append(f'listed {i}: {bpp} bits per pixel')
        if kind.startswith('mask:'):
            for of in mask_images(kind):
                img = bitmaps.get(of)
                if bpp != 1 or img is None or img[:2] != (w, h) or img[3].startswith('mask:'):
                    errors.append(f'listed {i}: mask of {of}, {w} x {h}, {bpp} bits')
    for i, (sizes, bpp, colours, mask_of) in sorted(fixed.items()):
        row = bitmaps.get(i)
        if row is None:
            errors.append(f'fixed {i}: not listed')
            continue
        w, h, b, kind = row
        if not any(size_matches(z, w, h) for z in sizes):
            errors.append(f'fixed {i}: listed {w} x {h}, fixed {"|".join(sizes)}')
        if bpp is not None and b != bpp:
            errors.append(f'fixed {i}: listed {b} bits, fixed {bpp}')
        if mask_of is not None:
            img = bitmaps.get(mask_of)
            if b != 1 or img is None or img[:2] != (w, h) or \
                    (kind.startswith('mask:') and mask_of not in mask_images(kind)):
                errors.append(f'fixed {i}: not a 1-bit mask the size of {mask_of}')
        elif kind.startswith('mask:'):
            errors.append(f'fixed {i}: listed as a mask, fixed as a picture')
    return errors


def read_icons(path):
    groups = {}
    for line in open(path, encoding='utf-8'):
        p = line.split()
        if not p or p[0].startswith('#'):
            continue
        imgs = []
        for q in p[2:]:
            if not (q[0].isdigit() and ':' in q):
                break
            a = q.split(':')
            imgs.append((int(a[0]), int(a[1])))
        groups[int(p[1])] = (p[0], imgs)
    return groups


def read_strings(path):
    text = open(path, encoding='utf-8').read()
    out = {}
    for m in re.finditer(r'^\s*(\d+)\s+"((?:[^"]|"")*)"\s*$', text, re.M):
        s = m.group(2).replace('""', '"')
        s = re.sub(r'\\(.)', lambda e: {'r': '\r', 'n': '\n', 't': '\t', '\\': '\\'}[e.group(1)], s)
        out[int(m.group(1))] = s
    return out


def strings_of(entries, errors):
    out = {}
    for (t, n, lang), data in entries.items():
        if t != RT_STRING:
            continue
        if lang != LANG:
            errors.append(f'string block {n}: language {lang:#x}')
        p = 0
        for k in range(16):
            ln = struct.unpack_from('<H', data, p)[0]
            if ln:
                out[(n - 1) * 16 + k] = data[p + 2:p + 2 + 2 * ln].decode('utf-16-le')
            p += 2 + 2 * ln
    return out


def check(entries, bitmaps, groups, strings, fixed=None):
    errors = check_table(bitmaps, fixed) if fixed is not None else []
    by_type = {}
    for (t, n, lang), data in entries.items():
        by_type.setdefault(t, {})[n] = data
        if t in (RT_BITMAP, RT_ICON, RT_GROUP_ICON, RT_CURSOR, RT_GROUP_CURSOR) and lang != LANG:
            errors.append(f'type {t} id {n}: language {lang:#x}')

    bms = by_type.get(RT_BITMAP, {})
    for i in sorted(set(bms) ^ set(bitmaps)):
        errors.append(f'bitmap {i}: ' + ('not listed' if i in bms else 'missing'))
    for i in sorted(set(bms) & set(bitmaps)):
        d = bms[i]
        hsize, w, h, planes, bpp = struct.unpack_from('<IiiHH', d, 0)
        ew, eh, ebpp, _ = bitmaps[i]
        if hsize != 40 or planes != 1 or (w, abs(h), bpp) != (ew, eh, ebpp):
            errors.append(f'bitmap {i}: {w} x {h}, {bpp} bits; listed {ew} x {eh}, {ebpp} bits')
            continue
        if bpp not in (1, 4, 8):
            errors.append(f'bitmap {i}: {bpp} bits per pixel')
            continue
        ncol = struct.unpack_from('<I', d, 32)[0] or (1 << bpp)
        need = 40 + 4 * ncol + (w * bpp + 31) // 32 * 4 * abs(h)
        if len(d) < need:
            errors.append(f'bitmap {i}: {len(d)} bytes, its header asks for {need}')
        want = fixed.get(i, (None, None, None, None))[2] if fixed else None
        if want is not None and ncol != want:
            errors.append(f'bitmap {i}: {ncol} colours, fixed {want}')

    for kind, gtype, itype in (('icon', RT_GROUP_ICON, RT_ICON), ('cursor', RT_GROUP_CURSOR, RT_CURSOR)):
        want = {g: imgs for g, (k, imgs) in groups.items() if k == kind}
        have = by_type.get(gtype, {})
        for g in sorted(set(have) ^ set(want)):
            errors.append(f'{kind} group {g}: ' + ('not listed' if g in have else 'missing'))
        images = by_type.get(itype, {})
        listed = {i for imgs in want.values() for i, _ in imgs}
        for i in sorted(set(images) ^ listed):
            errors.append(f'{kind} image {i}: ' + ('not listed' if i in images else 'missing'))
        for g in sorted(set(have) & set(want)):
            d = have[g]
            res, typ, cnt = struct.unpack_from('<HHH', d, 0)
            if (res, typ, cnt) != (0, 1 if kind == 'icon' else 2, len(want[g])):
                errors.append(f'{kind} group {g}: header {res}, {typ}, {cnt}')
                continue
            for k, (eid, esize) in enumerate(want[g]):
                e = 6 + 14 * k
                if kind == 'icon':
                    w, h, _, _, planes, bpp, nbytes, iid = struct.unpack_from('<BBBBHHIH', d, e)
                    w, h = w or 256, h or 256
                else:
                    w, h, planes, bpp, nbytes, iid = struct.unpack_from('<HHHHIH', d, e)
                    h //= 2
                img = images.get(iid)
                if iid != eid or (w, h) != (esize, esize) or img is None or len(img) != nbytes:
                    errors.append(f'{kind} group {g} entry {k}: image {iid} {w} x {h}, {nbytes} bytes')
                    continue
                hdr = img[4:] if kind == 'cursor' else img
                hw, hh, hplanes, hbpp = struct.unpack_from('<iiHH', hdr, 4)
                if (hw, hh, hbpp) != (esize, 2 * esize, bpp):
                    errors.append(f'{kind} image {iid}: {hw} x {hh}, {hbpp} bits')

    got = strings_of(entries, errors)
    for i in sorted(set(got) ^ set(strings)):
        errors.append(f'string {i}: ' + ('not in strings.rc' if i in got else 'missing'))
    for i in sorted(set(got) & set(strings)):
        if got[i] != strings[i]:
            errors.append(f'string {i}: {got[i]!r}, source {strings[i]!r}')
    if len(strings) != 512 or len({i // 16 for i in strings}) != 85:
        errors.append(f'strings.rc: {len(strings)} strings in {len({i // 16 for i in strings})} blocks')
    for i, t in FIXED.items():
        if got.get(i) != t:
            errors.append(f'string {i}: {got.get(i)!r}, expected {t!r}')
    for i in ABSENT:
        if i in got:
            errors.append(f'string {i} exists')
    return errors


def main(argv):
    if len(argv) != 5 or argv[1] not in ('--res', '--pe'):
        raise SystemExit(__doc__)
    data = open(argv[2], 'rb').read()
    entries = res_entries(data) if argv[1] == '--res' else pe_entries(data)
    errors = check(entries, read_bitmaps(f'{argv[3]}/bitmaps.txt'), read_icons(f'{argv[3]}/icons.txt'),
                   read_strings(argv[4]), read_fixed(f'{argv[3]}/fixed.txt'))
    for e in errors:
        print(e)
    n = sum(1 for k in entries if k[0] == RT_BITMAP)
    print(f'{argv[2]}: {n} bitmaps, {len(errors)} differences')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
