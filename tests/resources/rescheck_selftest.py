#!/usr/bin/env python3
"""The template checker passes the built resources and fails on each planted
fault: two names of the resource-id header that differ only by punctuation,
an expected list naming an id the header lacks, a missing expected control,
a control the code uses that its template lacks, a wrong caption, style,
font, language, class or control style, a missing template, an extended
template, a template not on the list, a dialog whose DS_CONTEXTHELP or
WS_VISIBLE differs from the style list, and a style list with other counts
of those styles or WS_VISIBLE on a page; controls of a listed shared spot
may overlap, no others, and a listed control must share its spot."""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
TOOL = os.path.join(TOP, 'tools', 'rescheck', 'rescheck.py')
sys.path.insert(0, os.path.dirname(TOOL))
import rescheck  # noqa: E402

FONT_DLG = 121


def write_res(path, entries):
    def name(v):
        if isinstance(v, int):
            return struct.pack('<HH', 0xFFFF, v)
        return v.encode('utf-16-le') + b'\0\0'
    out = bytearray(struct.pack('<IIHHHHIHHII', 0, 32, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0, 0))
    for typ, nm, lang, data in entries:
        h = name(typ) + name(nm)
        h += b'\0' * (-(8 + len(h)) % 4)
        h += struct.pack('<IHHII', 0, 0x1030, lang, 0, 0)
        out += struct.pack('<II', len(data), 8 + len(h)) + h + data
        out += b'\0' * (-len(out) % 4)
    open(path, 'wb').write(out)


def patch(entries, tid, fn):
    return [(t, n, l, fn(d)) if t == 5 and n == tid else (t, n, l, d) for t, n, l, d in entries]


def with_item_style(data, cid, new_style):
    d = rescheck.parse_dialog(data)
    b = bytearray(data)
    # walk the items again to find the offset of the wanted one
    p = 18
    for _ in range(3):
        _, p = rescheck._sz_or_ord(b, p)
    if d['style'] & rescheck.DS_SETFONT:
        _, p = rescheck._sz_or_ord(b, p + 2)
    for it in d['items']:
        p = (p + 3) & ~3
        if it['id'] == cid:
            struct.pack_into('<I', b, p, new_style)
            return bytes(b)
        p += 18
        _, p = rescheck._sz_or_ord(b, p)
        _, p = rescheck._sz_or_ord(b, p)
        extra, = struct.unpack_from('<H', b, p)
        p += 2 + extra
    raise KeyError(cid)


def with_item_pos(data, cid, x, y):
    d = rescheck.parse_dialog(data)
    b = bytearray(data)
    p = 18
    for _ in range(3):
        _, p = rescheck._sz_or_ord(b, p)
    if d['style'] & rescheck.DS_SETFONT:
        _, p = rescheck._sz_or_ord(b, p + 2)
    for it in d['items']:
        p = (p + 3) & ~3
        if it['id'] == cid:
            struct.pack_into('<hh', b, p + 8, x, y)
            return bytes(b)
        p += 18
        _, p = rescheck._sz_or_ord(b, p)
        _, p = rescheck._sz_or_ord(b, p)
        extra, = struct.unpack_from('<H', b, p)
        p += 2 + extra
    raise KeyError(cid)


def run(res, expected=None, code=None, spots=None, styles=None, header=None):
    cmd = [sys.executable, TOOL, '--res', res]
    if header:
        cmd += ['--header', header]
    if expected:
        cmd += ['--expected', expected]
    if spots:
        cmd += ['--spots', spots]
    if styles:
        cmd += ['--styles', styles]
    cmd += ['--code', code or os.path.join(TOP, 'driver')]
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return p.returncode, p.stdout.decode()


def main():
    res = sys.argv[1]
    entries = rescheck.read_res(res)
    expected = os.path.join(TOP, 'data', 'rdlg', 'expected-controls.txt')
    tmp = tempfile.mkdtemp()
    empty_code = os.path.join(tmp, 'code-empty')
    os.makedirs(empty_code)

    def res_file(name, ents):
        p = os.path.join(tmp, name + '.res')
        write_res(p, ents)
        return p

    def code_dir(name, text):
        d = os.path.join(tmp, name)
        os.makedirs(d)
        open(os.path.join(d, 'page.cpp'), 'w').write(text)
        return d

    extra_expected = os.path.join(tmp, 'expected.txt')
    open(extra_expected, 'w').write(open(expected).read() + 'C IDD_FONTSETTING 4999 label\n')
    named_unknown = os.path.join(tmp, 'expected-unknown.txt')
    open(named_unknown, 'w').write(open(expected).read() + 'C IDD_FONTSETTING IDC_NO_SUCH_CONTROL label\n')
    font = rescheck.parse_dialog([d for t, n, l, d in entries if t == 5 and n == FONT_DLG][0])
    def font_item(cid):
        return [it for it in font['items'] if it['id'] == cid][0]
    check_id = [it['id'] for it in font['items'] if it['class'] == 'button' and it['style'] & 0xF == 3][0]

    spots = os.path.join(TOP, 'data', 'rdlg', 'shared-spots.txt')

    def spots_file(name, text):
        # the project's shared spots and the planted ones
        p = os.path.join(tmp, name + '.txt')
        open(p, 'w').write(open(spots).read() + text)
        return p
    overlap = res_file('overlap', patch(entries, FONT_DLG, lambda d: with_item_pos(d, 2, *font_item(1)['rect'][:2])))
    shared = spots_file('spots-shared', 'S %d 2 1\n' % FONT_DLG)
    other = spots_file('spots-other', 'S %d 1 9\nS %d 2 9\n' % (FONT_DLG, FONT_DLG))
    absent = spots_file('spots-absent', 'S %d 1 4997\n' % FONT_DLG)
    apart = spots_file('spots-apart', 'S %d 1 2\n' % FONT_DLG)

    style_list = os.path.join(TOP, 'data', 'rdlg', 'dialog-styles.txt')
    style_lines = open(style_list).read().splitlines()
    visible_line = [l for l in style_lines if l.endswith(' WS_VISIBLE')][0]
    visible_id = int(visible_line.split()[0])
    help_line = [l for l in style_lines if l.endswith(' DS_CONTEXTHELP')][0]
    help_id = int(help_line.split()[0])
    header = os.path.join(TOP, 'driver', 'shared', 'res', 'pdresid.h')
    listed, _ = rescheck.load_expected(expected, rescheck.load_header(header))
    page_id = [t for t, (kind, _) in listed.items() if kind == 'page'][0]

    def header_file(name, extra):
        # the project's header and the planted names
        p = os.path.join(tmp, name + '.h')
        open(p, 'w').write(open(header).read() + extra)
        return p

    def styles_file(name, lines):
        p = os.path.join(tmp, name + '.txt')
        open(p, 'w').write('\n'.join(lines) + '\n')
        return p

    def set_style(tid, clear, add):
        return res_file('st%d' % tid, patch(entries, tid, lambda d: struct.pack(
            '<I', (struct.unpack_from('<I', d)[0] & ~clear) | add) + d[4:]))

    cases = [
        # name, resources, expected list, code, expected exit code, text in the report[,
        # {'spots': shared-spot list} or {'styles': style list}]
        ('built resources', res, None, None, 0, '0 errors'),
        ('rewritten unchanged', res_file('same', entries), None, empty_code, 0, '0 errors'),
        ('expected control missing', res, extra_expected, empty_code, 1, 'control 4999 (label) missing'),
        ('code uses a missing id', res, None,
         code_dir('code-missing', '#include "res/pdresid.h"\nvoid Open() { DialogBox(IDD_FONTSETTING); }\n'
                  'void Init(HWND h) { SendDlgItemMessageW(h, 4998, CB_RESETCONTENT, 0, 0); }\n'),
         1, 'control 4998 used on template 121'),
        ('code uses a present id', res, None,
         code_dir('code-present', 'void Init(HWND h) { /* IDD_FONTSETTING */ EnableWindow(GetDlgItem(h, IDC_DEFAULT), 0); }\n'),
         0, '0 errors'),
        ('control table row', res, None,
         code_dir('code-table', 'static const Row rows[] = {\n  {IDD_FONTSETTING, IDC_HINTTEXT, 3},\n};\n'),
         1, 'control 1016 used on template 121'),
        ('template missing', res_file('missing', [e for e in entries if not (e[0] == 5 and e[1] == FONT_DLG)]),
         None, empty_code, 1, 'template 121 missing'),
        ('template not on the list', res_file('extra', entries + [(5, 4000, 0x411, [d for t, n, l, d in entries if t == 5 and n == FONT_DLG][0])]),
         None, empty_code, 1, 'dialog 4000 is not on the template list'),
        ('wrong caption', res_file('caption', patch(entries, FONT_DLG, lambda d: d.replace('Font Setting'.encode('utf-16-le'), 'Font Settinh'.encode('utf-16-le')))),
         None, empty_code, 1, "caption 'Font Settinh'"),
        ('wrong font', res_file('font', patch(entries, FONT_DLG, lambda d: d.replace('MS Shell Dlg'.encode('utf-16-le'), 'MS Shell Dlx'.encode('utf-16-le')))),
         None, empty_code, 1, 'template 121: font'),
        ('child style on a dialog', res_file('style', patch(entries, FONT_DLG, lambda d: struct.pack('<I', (struct.unpack_from('<I', d)[0] & ~0x80000000) | 0x40000000) + d[4:])),
         None, empty_code, 1, 'template 121: style'),
        ('wrong language', res_file('lang', [(t, n, 0x409 if t == 5 and n == FONT_DLG else l, d) for t, n, l, d in entries]),
         None, empty_code, 1, 'language 0x0409'),
        ('extended template', res_file('ex', patch(entries, FONT_DLG, lambda d: struct.pack('<HH', 1, 0xFFFF) + d[4:])),
         None, empty_code, 1, 'extended template'),
        ('control of the wrong style', res_file('ctlstyle', patch(entries, FONT_DLG, lambda d: with_item_style(d, check_id, 0x50010000))),
         None, empty_code, 1, 'control %d is button 0x50010000' % check_id),
        ('overlapping controls', overlap, None, empty_code, 1, 'controls 1 and 2 overlap'),
        ('overlap in a shared spot', overlap, None, empty_code, 0, '0 errors', {'spots': shared}),
        ('overlap in two other spots', overlap, None, empty_code, 1, 'controls 1 and 2 overlap', {'spots': other}),
        ('shared spot of a missing id', res, None, empty_code, 1,
         'shared spot names control 4997, which the template lacks', {'spots': absent}),
        ('shared spot that shares nothing', res, None, empty_code, 1,
         'control 1 of a shared spot shares it with none of its set', {'spots': apart}),
        ('control outside the template', res_file('outside', patch(entries, FONT_DLG, lambda d: with_item_pos(d, 9, font['rect'][2] - 10, 0))),
         None, empty_code, 1, 'control 9 lies outside the template'),
        ('dialog lacks WS_VISIBLE', set_style(visible_id, rescheck.WS_VISIBLE, 0),
         None, empty_code, 1, 'template %d: style' % visible_id),
        ('dialog gains WS_VISIBLE', set_style(help_id, 0, rescheck.WS_VISIBLE),
         None, empty_code, 1, 'template %d: style' % help_id),
        ('dialog lacks DS_CONTEXTHELP', set_style(help_id, rescheck.DS_CONTEXTHELP, 0),
         None, empty_code, 1, 'template %d: style' % help_id),
        ('page gains DS_CONTEXTHELP', set_style(page_id, 0, rescheck.DS_CONTEXTHELP),
         None, empty_code, 1, 'template %d: style' % page_id),
        ('style list one help short', res, None, empty_code, 1,
         '%d templates with DS_CONTEXTHELP, expected %d' % (rescheck.CONTEXTHELP_COUNT - 1, rescheck.CONTEXTHELP_COUNT),
         {'styles': styles_file('short', [l for l in style_lines if l != help_line])}),
        ('style list one visible short', res, None, empty_code, 1,
         '%d templates with WS_VISIBLE, expected %d' % (rescheck.VISIBLE_COUNT - 1, rescheck.VISIBLE_COUNT),
         {'styles': styles_file('novis', [l.replace(' WS_VISIBLE', '') if l == visible_line else l for l in style_lines])}),
        ('names differing by an underscore', res, None, empty_code, 1,
         'IDC_TONERSAVE and IDC_TONER_SAVE differ only by punctuation',
         {'header': header_file('twins', '#define IDC_TONER_SAVE 4996\n')}),
        ('expected list names an unknown id', res, named_unknown, empty_code, 1,
         'IDC_NO_SUCH_CONTROL is no name of the resource-id header'),
        ('style list visible page', res, None, empty_code, 1,
         'WS_VISIBLE on template %d' % page_id,
         {'styles': styles_file('page', style_lines + ['%d DS_CONTEXTHELP WS_VISIBLE' % page_id])}),
    ]
    failed = 0
    for name, r, exp, code, want_rc, want_text, *opts in cases:
        rc, out = run(r, exp, code, **(opts[0] if opts else {}))
        ok = rc == want_rc and want_text in out
        print('%-28s %s' % (name, 'ok' if ok else 'FAILED (exit %d)\n%s' % (rc, out[-2000:])))
        failed += not ok
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
