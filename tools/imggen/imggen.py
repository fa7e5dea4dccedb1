#!/usr/bin/env python3
"""Draws the bitmaps, icons and cursors of the image module.

imggen.py <bitmaps.txt> <icons.txt> <source folder> <output folder>

Reads the two descriptions, draws every picture they name and writes, into
the output folder, one BMP file per bitmap (bmp/<id>.bmp), the icon and
cursor images and their group directories as raw resource records
(ico/<id>.bin, cur/<id>.bin, grp/<id>.bin) and images.rc, the resource
script that names them all.  Icon and cursor images are written as
numbered records of their own so that their ids are the ones the
description gives (icons 1 up, the cursors after them).
"""
import os
import struct
import sys

# The 16 colours of the 4-bit pictures; the 8-bit ones add a grey ramp and a
# 6 x 6 x 6 colour cube after them.
PAL16 = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
         (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
         (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DRED, DGREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, GREEN, YELLOW, BLUE, \
    MAGENTA, CYAN, WHITE = range(16)
PAL256 = PAL16 + [(v * 255 // 39,) * 3 for v in range(40)] + \
    [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
PAL256 += [(0, 0, 0)] * (256 - len(PAL256))
COLOURS = {'black': BLACK, 'red': RED, 'green': GREEN, 'blue': BLUE, 'yellow': YELLOW,
           'magenta': MAGENTA, 'cyan': CYAN, 'white': WHITE, 'gray': GREY, 'grey': GREY,
           'orange': OLIVE, 'purple': PURPLE, 'brown': DRED, 'pink': MAGENTA}

# 3 x 5 glyphs of the digits and the few letters the pictures write.
FONT = {'0': '111101101101111', '1': '010110010010111', '2': '111001111100111',
        '3': '111001111001111', '4': '101101111001001', '5': '111100111001111',
        '6': '111100111101111', '7': '111001010010010', '8': '111101111101111',
        '9': '111101111001111', 'A': '010101111101101', 'B': '110101110101110',
        'C': '011100100100011', 'i': '010000010010010', '!': '010010010000010',
        'X': '101101010101101'}


class Canvas:
    """Palette indices, None where the picture is transparent."""

    def __init__(self, w, h, fill=None):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]
        self.transparent_corner = True

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.px[y]
            for x in range(max(0, x0), min(self.w, x1)):
                row[x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.fill(x0, y0, x1, y0 + 1, c)
        self.fill(x0, y1 - 1, x1, y1, c)
        self.fill(x0, y0, x0 + 1, y1, c)
        self.fill(x1 - 1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            g = FONT.get(ch)
            if g:
                for i, b in enumerate(g):
                    if b == '1':
                        self.fill(x + (i % 3) * scale, y + (i // 3) * scale,
                                  x + (i % 3 + 1) * scale, y + (i // 3 + 1) * scale, c)
            x += 4 * scale

    def turned(self):
        out = Canvas(self.w, self.h)
        out.px = [list(reversed(r)) for r in reversed(self.px)]
        return out


def grid_of(n, landscape):
    cols, rows = {1: (1, 1), 2: (2, 1), 4: (2, 2), 6: (3, 2), 9: (3, 3), 16: (4, 4)}[n]
    return (cols, rows) if landscape else (rows, cols) if n in (2, 6) else (cols, rows)


def grid_lines(cv, x0, y0, x1, y1, cols, rows):
    """The inner lines of a cols x rows grid over the box."""
    w, h = x1 - x0, y1 - y0
    for c in range(1, cols):
        x = x0 + c * w // cols
        cv.fill(x, y0, x + 1, y1, BLACK)
    for r in range(1, rows):
        y = y0 + r * h // rows
        cv.fill(x0, y, x1, y + 1, BLACK)


def sheet(cv, x0, y0, x1, y1, lines=True):
    """A white sheet with a folded top-right corner; text lines run along its
    long side when landscape, so its orientation reads at a glance."""
    cv.fill(x0, y0, x1, y1, WHITE)
    cv.frame(x0, y0, x1, y1, BLACK)
    w, h = x1 - x0, y1 - y0
    k = max(2, min(w, h) // 6)
    for i in range(k):
        cv.fill(x1 - k + i, y0, x1, y0 + i + 1, None if cv.transparent_corner else WHITE)
        cv.set(x1 - k + i, y0 + i, BLACK)
    cv.line(x1 - k, y0, x1 - k, y0 + k, GREY)
    cv.line(x1 - k, y0 + k, x1 - 1, y0 + k, GREY)
    if lines and w > 8 and h > 8:
        m = max(2, min(w, h) // 8)
        # a heading block at the top-left shows which way up the sheet is
        cv.fill(x0 + m, y0 + m, x0 + m + max(2, w // 3), y0 + m + max(1, h // 12), NAVY)
        y = y0 + m + max(1, h // 12) + max(2, h // 14)
        while y < y1 - m:
            cv.fill(x0 + m, y, x1 - m - (k if y < y0 + k + 2 else 0), y + 1, GREY)
            y += max(3, h // 10)


def page_print(cv, x0, y0, x1, y1, turn=''):
    """What one document page prints inside the box, on the white of its
    sheet: a heading block at the page's top left and text lines under it.
    turn 'l', 'r' or 'd' turns the page so that its top faces left, right or
    down."""
    w, h = x1 - x0, y1 - y0
    if w <= 0 or h <= 0:
        return
    pw, ph = (h, w) if turn in ('l', 'r') else (w, h)
    page = Canvas(pw, ph, WHITE)
    m = max(1, min(pw, ph) // 10)
    head = max(1, ph // 12)
    page.fill(m, m, m + max(2, pw * 2 // 5), m + head, NAVY)
    y = m + head + max(2, ph // 12)
    while y < ph - m:
        page.fill(m, y, pw - m, y + 1, GREY)
        y += max(2, ph // 9)
    for yy in range(ph):
        for xx in range(pw):
            if turn == 'l':
                x, y = yy, pw - 1 - xx
            elif turn == 'r':
                x, y = ph - 1 - yy, xx
            elif turn == 'd':
                x, y = pw - 1 - xx, ph - 1 - yy
            else:
                x, y = xx, yy
            cv.set(x0 + x, y0 + y, page.px[yy][xx])


def nup_print(cv, x0, y0, x1, y1, n, turn=''):
    """n document pages printed on one side, in the grid the sheet's shape
    gives them, a pixel of white between them."""
    cols, rows = grid_of(n, x1 - x0 > y1 - y0)
    gap = 1 if n > 1 else 0
    for r in range(rows):
        for c in range(cols):
            a, b = x0 + (x1 - x0) * c // cols, y0 + (y1 - y0) * r // rows
            a2, b2 = x0 + (x1 - x0) * (c + 1) // cols, y0 + (y1 - y0) * (r + 1) // rows
            page_print(cv, a + gap, b + gap, a2 - gap, b2 - gap, turn)


def content_picture(cv, w, h, arg):
    """The print on the page area of the preview's sheet: "N,ZOOM[,HALVES]"
    with N pages a side, ZOOM n (the page fits), e (enlarged: it runs off the
    right and bottom) or r (reduced: a wide margin round it), and HALVES
    "halves" for two pages side by side (one above the other on an upright
    sheet), or "l", "r", "u", "d" for two pages turned with their tops to
    the left, the right, up or down."""
    parts = arg.split(',')
    n, zoom = int(parts[0]), parts[1]
    halves = parts[2] if len(parts) > 2 else ''
    cv.fill(0, 0, w, h, WHITE)
    if zoom == 'e':
        box = (0, 0, w * 4 // 3, h * 4 // 3)
    elif zoom == 'r':
        bw, bh = w * 2 // 3, h * 2 // 3
        box = ((w - bw) // 2, (h - bh) // 2, (w - bw) // 2 + bw, (h - bh) // 2 + bh)
    else:
        box = (1, 1, w - 1, h - 1)
    if not halves:
        nup_print(cv, *box, n)
        return
    x0, y0, x1, y1 = box
    turn = {'halves': '', 'u': '', 'l': 'l', 'r': 'r', 'd': 'd'}[halves]
    if x1 - x0 > y1 - y0:
        mid = (x0 + x1) // 2
        sides = [(x0, y0, mid - 1, y1), (mid + 1, y0, x1, y1)]
    else:
        mid = (y0 + y1) // 2
        sides = [(x0, y0, x1, mid - 1), (x0, mid + 1, x1, y1)]
    for side in sides:
        nup_print(cv, *side, n, turn)


def subject(cv, kind, x0, y0, x1, y1):
    """Draws one preview subject into the rectangle."""
    name, _, arg = kind.partition(':')
    w, h = x1 - x0, y1 - y0
    land = w > h
    if name in ('sheet', 'text'):
        sheet(cv, x0, y0, x1, y1)
    elif name == 'nup':
        n = int(arg)
        sheet(cv, x0, y0, x1, y1, lines=False)
        cols, rows = grid_of(n, land)
        m = 3
        cw, ch = (w - 2 * m) / cols, (h - 2 * m) / rows
        for r in range(rows):
            for c in range(cols):
                a, b = int(x0 + m + c * cw), int(y0 + m + r * ch)
                a2, b2 = int(x0 + m + (c + 1) * cw) - 1, int(y0 + m + (r + 1) * ch) - 1
                cv.frame(a, b, a2, b2, NAVY)
                if a2 - a > 6 and b2 - b > 6:
                    cv.fill(a + 2, b + 2, a2 - 2, b + 3, GREY)
                    cv.fill(a + 2, b + 5, a2 - 3, b + 6, GREY)
    elif name == 'staple':
        sheet(cv, x0, y0, x1, y1)
        if arg == '1':
            cv.line(x0 + 3, y0 + 8, x0 + 8, y0 + 3, BLACK)
            cv.line(x0 + 4, y0 + 8, x0 + 8, y0 + 4, BLACK)
        else:
            for yy in (y0 + h // 3, y0 + 2 * h // 3):
                cv.fill(x0 + 3, yy - 3, x0 + 5, yy + 3, BLACK)
    elif name == 'punch':
        sheet(cv, x0, y0, x1, y1)
        n = int(arg)
        for i in range(n):
            cv.disc(x0 + 5, y0 + h * (i + 1) // (n + 1), max(1, min(w, h) // 20), BLACK)
    elif name == 'duplex':
        off = max(2, min(w, h) // 8)
        sheet(cv, x0 + off, y0, x1, y1 - off, lines=False)
        sheet(cv, x0, y0 + off, x1 - off, y1)
        cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
        if arg == 'long' and not land or arg == 'short' and land:
            cv.line(cx - w // 4, cy, cx + w // 4, cy, RED)
            cv.line(cx + w // 4, cy, cx + w // 4 - 3, cy - 3, RED)
            cv.line(cx + w // 4, cy, cx + w // 4 - 3, cy + 3, RED)
        else:
            cv.line(cx, cy - h // 4, cx, cy + h // 4, RED)
            cv.line(cx, cy + h // 4, cx - 3, cy + h // 4 - 3, RED)
            cv.line(cx, cy + h // 4, cx + 3, cy + h // 4 - 3, RED)
    elif name == 'booklet':
        if land:
            sheet(cv, x0, y0, (x0 + x1) // 2 + 1, y1)
            sheet(cv, (x0 + x1) // 2, y0, x1, y1)
        else:
            sheet(cv, x0, y0, x1, (y0 + y1) // 2 + 1)
            sheet(cv, x0, (y0 + y1) // 2, x1, y1)
    elif name == 'poster':
        n, _, margin = arg.partition(',')
        sheet(cv, x0, y0, x1, y1, lines=False)
        cv.disc((x0 + x1) // 2, (y0 + y1) // 2, min(w, h) // 3, CYAN)
        poster_cuts(cv, x0, y0, x1, y1, int(n), margin == 'margin')
    elif name == 'shift':
        sheet(cv, x0, y0, x1, y1, lines=False)
        m = max(4, w // 5)
        cv.fill(x0 + m, y0 + 4, x1 - 3, y1 - 4, SILVER)
        for y in range(y0 + 2, y1 - 2, 2):
            cv.set(x0 + m - 2, y, RED)
        cv.line(x0 + 3, (y0 + y1) // 2, x0 + m - 3, (y0 + y1) // 2, RED)
    elif name == 'tray':
        fill = {'': 4, 'empty': 0, 'low': 1}[arg]
        cv.fill(x0 + 1, y0 + h // 3, x1 - 1, y1 - 1, GREY)
        cv.frame(x0 + 1, y0 + h // 3, x1 - 1, y1 - 1, BLACK)
        for i in range(fill):
            cv.fill(x0 + 3, y1 - 3 - 2 * (i + 1), x1 - 3, y1 - 2 - 2 * (i + 1), WHITE)
    else:
        sheet(cv, x0, y0, x1, y1)


def poster_cuts(cv, x0, y0, x1, y1, n, margin):
    """The cuts of an n x n poster over the sheet in the box: n - 1 dashed
    red lines down and n - 1 across, two pixels wide and dashed densely so
    that they stay red where the preview draws the sheet smaller.  With the
    margin line, each part's printed margin beside each cut: a thin solid
    blue line on either side (the strip where the parts are glued over one
    another)."""
    w, h = x1 - x0, y1 - y0
    d = 3 if min(w, h) // n > 14 else 2
    for i in range(1, n):
        x, y = x0 + w * i // n, y0 + h * i // n
        if margin:
            for m in (-d - 1, d):
                cv.fill(x + m, y0 + 1, x + m + 1, y1 - 1, BLUE)
                cv.fill(x0 + 1, y + m, x1 - 1, y + m + 1, BLUE)
    for i in range(1, n):
        x, y = x0 + w * i // n, y0 + h * i // n
        for k in range(y0 + 1, y1 - 1, 4):
            cv.fill(x - 1, k, x + 1, min(k + 3, y1 - 1), RED)
        for k in range(x0 + 1, x1 - 1, 4):
            cv.fill(k, y - 1, min(k + 3, x1 - 1), y + 1, RED)


def bar_strip(cv, w, h, c):
    """A binding bar along the strip's long side, edged in black."""
    cv.fill(0, 0, w, h, c)
    cv.frame(0, 0, w, h, BLACK)


def marks_along(w, h, n):
    """Centres of n marks spread along the long side of a w x h strip."""
    long_side = max(w, h)
    return [long_side * (2 * i + 1) // (2 * n) for i in range(n)]


def corner_staple(cv, w, h, corner):
    """One staple at the top-left or top-right corner of the page, set
    across the corner at 45 degrees, in a strip that runs from that corner
    along the page's top edge (w > h) or down its side.  It keeps a few
    pixels off the corner, where the sheet's frame meets the binding strip,
    and at the top right clear of the sheet's folded corner."""
    across = w > h
    if corner == 'topleft':
        a, b, step = ((4, 8), (11, 1), -1) if across else ((1, 12), (8, 5), -1)
    else:
        a, b, step = ((w - 24, 1), (w - 17, 8), 1) if across else ((1, 16), (8, 23), 1)
    for k in range(b[0] - a[0] + 1):
        x, y = a[0] + k, a[1] + step * k
        cv.fill(x, y, x + 2, y + 2, BLACK)


def turn_mark(cv, w, h, side):
    """The way the sheet turns over: a flat arc along the strip's long side,
    with a red arrowhead at its end.  The strip lies along the page's edge
    and reaches past it; the arc keeps to its outer 9 pixels, the side that
    lies off the page ("bottom", "top", "left" or "right"), so that it
    runs along the edge the page turns over without crossing what the page
    shows (its page numbers)."""
    across = side in ('top', 'bottom')
    L, T = (w, h) if across else (h, w)
    outer = side in ('bottom', 'right')
    base = T - 3 if outer else 2
    inward = -1 if outer else 1
    pts = []
    for i in range(4, L - 6):
        t = (i - 4) / max(1, L - 11)
        pts.append((i, base + inward * int(6 * 4 * t * (1 - t) + 0.5)))

    def put(a, b, c):
        cv.set(*((a, b) if across else (b, a)), c)
    for (a, b), (c, d) in zip(pts, pts[1:]):
        for k in (0, 1):
            for i in range(a, c + 1):
                put(i, (b if i == a else d) + inward * k, NAVY)
    # the arrowhead, pointing on along the edge
    a, b = pts[-1]
    for i in range(6):
        for j in range(-(5 - i), 5 - i + 1):
            put(a + 1 + i, b + inward + j, RED)


def spread(cv, w, h, fold):
    """The fold of an open booklet over one half of its sheet: the half's
    pages stay in view (the picture is transparent over them, so their
    content and page numbers show), the fold runs along the picture's side
    named ("left", "right", "top", "bottom"), and the edges of the
    booklet's other pages show beyond the sheet's outer edge, in the two
    pixels the picture reaches past it."""
    down = fold in ('left', 'right')
    L, T = (h, w) if down else (w, h)
    # the fold on the sheet's middle row (column) and the one after it,
    # clear of the page numbers that end a pixel above it
    at = 1 if fold in ('left', 'top') else T - 2

    def put(a, b, c):
        cv.set(*((b, a) if down else (a, b)), c)
    for a in range(2, L):
        for k in (0, 1):
            put(a, at + k, DRED)
    # the other pages' edges, beyond the sheet's edge that runs across the
    # fold
    lo, hi = (at + 2, T) if fold in ('left', 'top') else (0, at)
    for b in range(lo, hi):
        put(0, b, GREY)
        put(1, b, SILVER)


def finish_badge(cv, w, h, group, row):
    """A booklet badge beside the sheet: a closed booklet, upright (groups 2
    and 3) or lying (0, 1), with its fold (rows 2, 3) and the staples on it
    (rows 1, 3); nothing for row 0, a booklet without either.  It keeps to
    the badge's left 24 pixels: the preview puts the badge at the pane's
    left, and a lying sheet starts 26 pixels to its right, so the badge
    never covers the sheet's page."""
    if row == 0:
        return
    across = group in (0, 1)
    x0, y0, x1, y1 = (0, 6, 24, 30) if across else (2, 0, 22, 34)
    cv.fill(x0, y0, x1, y1, WHITE)
    cv.frame(x0, y0, x1, y1, NAVY)
    cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
    if row in (2, 3):
        for i in range((y0 if across else x0) + 2, (y1 if across else x1) - 2, 3):
            cv.fill(*((cx - 1, i, cx + 1, i + 2) if across else (i, cy - 1, i + 2, cy + 1)), RED)
    if row in (1, 3):
        for c in ((y0 + (y1 - y0) // 4, y1 - (y1 - y0) // 4) if across else (x0 + (x1 - x0) // 4, x1 - (x1 - x0) // 4)):
            cv.fill(*((cx - 1, c - 3, cx + 2, c + 3) if across else (c - 3, cy - 1, c + 3, cy + 2)), BLACK)


def print_position(cv, w, h, where):
    """A long sheet fed upwards with the printed area, a smaller page of
    text in a dashed frame, at its leading edge (top), centred or at its
    trailing edge (back)."""
    sheet(cv, 0, 0, w, h, lines=False)
    m = 6
    ah = h * 2 // 5
    top = {'top': m, 'centre': (h - ah) // 2, 'back': h - m - ah}[where]
    x0, x1 = m, w - m - 1
    cv.fill(x0, top, x1, top + ah, SILVER)
    for x in range(x0, x1, 3):
        cv.set(x, top, RED)
        cv.set(x, top + ah - 1, RED)
    for y in range(top, top + ah, 3):
        cv.set(x0, y, RED)
        cv.set(x1 - 1, y, RED)
    cv.fill(x0 + 3, top + 3, x0 + 3 + (x1 - x0) // 3, top + 6, NAVY)
    for y in range(top + 9, top + ah - 3, 4):
        cv.fill(x0 + 3, y, x1 - 3, y + 1, BLACK)


def adjust_picture(kind, w, h):
    """48 x 48 previews of the colour sliders with colour tables of their own:
    a sun over a grey ramp (brightness), black and white halves (contrast) and
    a colour wheel (chroma).  Index 0 is black."""
    cv = Canvas(w, h)
    cx, cy, r = w // 2, h // 2, min(w, h) // 2 - 2
    if kind == 'brightness':
        # a sun: white at the centre through yellow to orange at the rim, with rays
        pal = [(0, 0, 0)] + [(255, 255 - v * 6, 255 - v * 13) for v in range(20)]
        import math
        for k in range(8):
            a = k * math.pi / 4
            cv.line(int(cx + math.cos(a) * r * 0.6), int(cy + math.sin(a) * r * 0.6),
                    int(cx + math.cos(a) * r), int(cy + math.sin(a) * r), 20)
        for y in range(h):
            for x in range(w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r * 0.55:
                    cv.px[y][x] = 1 + min(19, int(d * 20 / (r * 0.55 + 1)))
    elif kind == 'contrast':
        pal = [(0, 0, 0)] + [(v * 255 // 28,) * 3 for v in range(29)]
        for y in range(h):
            for x in range(w):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    cv.px[y][x] = 29 if x < cx else 1 + (y * 27) // h
        cv.disc(cx + r // 2, cy, r // 4, 29)
    else:
        import colorsys
        pal = [(0, 0, 0)] + [tuple(int(v * 255) for v in colorsys.hsv_to_rgb(i / 12, 1, 1)) for i in range(12)] \
            + [(255, 255, 255)]
        import math
        for y in range(h):
            for x in range(w):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                if d2 <= r * r:
                    a = (math.atan2(y - cy, x - cx) / (2 * math.pi)) % 1.0
                    cv.px[y][x] = 13 if d2 < (r // 3) ** 2 else 1 + int(a * 12) % 12
    cv.palette = pal
    return cv


def ink_drop(cv, w, h, colour):
    """A drop of one ink, for the colour balance rows."""
    c = {'black': BLACK, 'cyan': CYAN, 'magenta': MAGENTA, 'yellow': YELLOW}[colour]
    r = w // 3
    cx, cy = w // 2, h - r - 3
    cv.disc(cx, cy, r, c)
    for y in range(3, cy):
        half = (y - 3) * r // max(1, cy - 3)
        cv.fill(cx - half, y, cx + half + 1, y + 1, c)
    cv.line(cx, 2, cx - r, cy, BLACK)
    cv.line(cx, 2, cx + r, cy, BLACK)
    for y in range(cy, h):
        for x in range(w):
            if (x - cx) ** 2 + (y - cy) ** 2 <= (r + 1) ** 2 and (x - cx) ** 2 + (y - cy) ** 2 > (r - 1) ** 2 \
                    and y >= cy:
                cv.set(x, y, BLACK)
    cv.disc(cx - r // 3, cy - r // 3, max(1, r // 4), WHITE if c != WHITE else SILVER)


def cell_picture(cv, name, arg, i, y, cell):
    """Row i of a 32-pixel strip, drawn into the cell at y."""
    x0, y0, x1, y1 = 0, y, cell, y + cell
    # The insets scale with the cell, so a 16-pixel cell keeps a sheet
    # (a fixed 7-pixel inset would leave a line).
    a, b = cell * 7 // 32, max(1, cell * 2 // 32)
    port = (x0 + a, y0 + b, x1 - a, y1 - b)
    land = (x0 + b, y0 + a, x1 - b, y1 - a)
    if name == 'pagesper':
        k, landscape = i // 2, i % 2
        r = land if landscape else port
        if k <= 5:
            subject(cv, 'nup:%d' % [1, 2, 4, 6, 9, 16][k] if k else 'sheet', *r)
        elif k >= 8:
            subject(cv, 'poster:%d' % [2, 3, 4][(k - 8) % 3], *r)
            if k >= 11:
                cv.fill(r[0] + 2, r[3] - 6, r[0] + 8, r[3] - 2, NAVY)
        else:
            sheet(cv, *r, lines=False)
    elif name == 'order':
        if i < 4:
            sheet(cv, *port, lines=False)
            cx, cy = cell // 2, y + cell // 2
            d = [(0, 1), (1, 0), (0, -1), (-1, 0)][i]
            a = (cx - d[0] * 7, cy - d[1] * 7)
            b = (cx + d[0] * 7, cy + d[1] * 7)
            cv.line(a[0], a[1], b[0], b[1], RED)
            cv.line(b[0], b[1], b[0] - 3 * d[0] - 3 * d[1], b[1] - 3 * d[1] - 3 * d[0], RED)
            cv.line(b[0], b[1], b[0] - 3 * d[0] + 3 * d[1], b[1] - 3 * d[1] + 3 * d[0], RED)
        else:
            landscape = i % 2
            r = land if landscape else port
            sheet(cv, *r, lines=False)
            order = {4: [0, 1, 2, 3], 6: [1, 0, 3, 2], 8: [0, 2, 1, 3], 10: [2, 0, 3, 1]}[i - landscape]
            cw, ch = (r[2] - r[0]) // 2, (r[3] - r[1]) // 2
            for n, cellno in enumerate(order):
                cx0, cy0 = r[0] + (cellno % 2) * cw, r[1] + (cellno // 2) * ch
                cv.text(cx0 + cw // 2 - 1, cy0 + ch // 2 - 2, str(n + 1), NAVY)
    elif name == 'borderkind':
        r = land if i % 2 else port
        sheet(cv, *r, lines=False)
        cv.frame(r[0] + 3, r[1] + 3, r[2] - 3, r[3] - 3, NAVY)
        if i >= 2:
            cv.frame(r[0] + 5, r[1] + 5, r[2] - 5, r[3] - 5, NAVY)
    elif name == 'outsheet':
        r = land if arg == 'l' else port
        if i == 0:
            subject(cv, 'sheet', *r)
        elif i == 1:
            subject(cv, 'duplex:long', *r)
        else:
            subject(cv, 'booklet', *r)
            if i == 2:
                cv.line(r[0], r[1], r[2] - 1, r[3] - 1, RED)
                cv.line(r[2] - 1, r[1], r[0], r[3] - 1, RED)
    elif name == 'bindpos':
        r = port if i < 4 else land
        if arg == 'duplex':
            sheet(cv, r[0] + 3, r[1], r[2], r[3] - 3, lines=False)
            sheet(cv, r[0], r[1] + 3, r[2] - 3, r[3])
            r = (r[0], r[1] + 3, r[2] - 3, r[3])
        else:
            sheet(cv, *r)
        side = ['l', 'r', 't', 'b', 't', 'b', 'l', 'r'][i]
        a, b, c, d = r
        bar = {'l': (a, b, a + 3, d), 'r': (c - 3, b, c, d), 't': (a, b, c, b + 3), 'b': (a, d - 3, c, d)}[side]
        cv.fill(*bar, RED)
    elif name == 'position':
        r = land if i % 2 else port
        sheet(cv, *r, lines=False)
        k = i // 2
        a, b, c, d = r
        px = [a + 3, (a + c) // 2 - 3, c - 9][k % 3]
        py = [b + 3, (b + d) // 2 - 2, d - 7][k // 3]
        cv.fill(px, py, px + 6, py + 4, RED)
    elif name == 'cover':
        # row 0 without a cover; the others a coloured cover sheet on the
        # document, printed on (rows 1 and 3) or blank
        a, b, c, d = port
        if i:
            sheet(cv, a + 3, b, c, d - 3, lines=False)
            cv.fill(a, b + 3, c - 3, d, [WHITE, CYAN, YELLOW, GREEN, SILVER][i % 5])
            cv.frame(a, b + 3, c - 3, d, BLACK)
            if i in (1, 3):
                for yy in range(b + 7, d - 3, 4):
                    cv.fill(a + 3, yy, c - 6, yy + 1, BLACK)
            cv.text(c - 5, d - 7 if arg == 'back' else b + 5, 'B' if arg == 'back' else 'A', NAVY)
        else:
            sheet(cv, *port)
    elif name == 'angle':
        # the stamp's text running across the sheet at -45, 0 or +45
        # degrees (rows 0, 1, 2), counter-clockwise positive
        sheet(cv, *port, lines=False)
        a, b, c, d = port
        cx, cy = (a + c) // 2, (b + d) // 2
        slope = [1, 0, -1][i]
        for k in range(-2, 3):
            x, yy = cx + 4 * k, cy + 4 * k * slope
            cv.fill(x - 1, yy - 1, x + 2, yy + 2, RED if k == 2 else NAVY)
    elif name == 'method':
        sheet(cv, *port)
        a, b, c, d = port
        if arg == 'effect':
            if i == 0:
                cv.text(a + 3, (b + d) // 2 - 2, 'X', SILVER, 2)
            else:
                cv.text(a + 3, (b + d) // 2 - 2, 'X', GREY, 2)
                cv.frame(a + 2, (b + d) // 2 - 4, c - 2, (b + d) // 2 + 9, GREY)
        else:
            cv.fill(a + 2, b + 4, c - 2, d - 4 if i == 0 else (b + d) // 2, SILVER)


CELL_SUBJECTS = ['sheet', 'nup:2', 'nup:4', 'staple:1', 'punch:2', 'duplex:long', 'booklet',
                 'poster:2', 'shift', 'nup:9', 'staple:2', 'punch:3', 'duplex:short', 'nup:6']



# The 39 x 34 icons of the settings panel.  Each is a small sheet (or a pair)
# with the mark that tells the variant apart; an "off" variant is greyed and
# crossed by a red bar.  The panel draws some of them in layers (a secure or
# waiting mark over the plain sheet, covers behind and before the body of a
# document), so those pictures keep to their own part of the cell.

def small_sheet(cv, x0, y0, x1, y1, ink=GREY, head=NAVY, lines=True):
    """A sheet with a folded corner whose text lines are drawn in the ink given."""
    cv.fill(x0, y0, x1, y1, WHITE)
    cv.frame(x0, y0, x1, y1, BLACK)
    k = 4
    for i in range(k):
        cv.fill(x1 - k + i, y0, x1, y0 + i + 1, None)
        cv.set(x1 - k + i, y0 + i, BLACK)
    cv.line(x1 - k, y0, x1 - k, y0 + k, GREY)
    cv.line(x1 - k, y0 + k, x1 - 1, y0 + k, GREY)
    if lines:
        cv.fill(x0 + 2, y0 + 2, x0 + 2 + (x1 - x0) // 3, y0 + 4, head)
        for y in range(y0 + 6, y1 - 2, 3):
            cv.fill(x0 + 2, y, x1 - 2, y + 1, ink)


def cross_off(cv, x0, y0, x1, y1, clip=False):
    """A red bar from the bottom-left to the top-right corner of the box;
    clipped, it stays on what is drawn (the outline of a shared mask)."""
    inside = [r[:] for r in cv.px]
    for k in range(3):
        cv.line(x0 + k, y1 - 1, x1 - 3 + k, y0, RED)
    if clip:
        for y, r in enumerate(inside):
            for x, c in enumerate(r):
                if c is None:
                    cv.px[y][x] = None


def grey_out(cv):
    """Turns the drawn colours into greys: the setting is off."""
    keep = {None, WHITE, BLACK}
    for row in cv.px:
        for x, c in enumerate(row):
            if c not in keep:
                row[x] = SILVER if c in (GREY, SILVER, YELLOW, CYAN, GREEN) else GREY
    for row in cv.px:
        for x, c in enumerate(row):
            if c == BLACK:
                row[x] = GREY


def padlock(cv, x, y, body=OLIVE):
    """A 10 x 12 padlock with its top-left corner at (x, y)."""
    cv.frame(x + 2, y, x + 8, y + 6, BLACK)
    cv.frame(x + 3, y + 1, x + 7, y + 6, BLACK)
    cv.fill(x, y + 5, x + 10, y + 12, body)
    cv.frame(x, y + 5, x + 10, y + 12, BLACK)
    cv.fill(x + 4, y + 7, x + 6, y + 10, BLACK)


def clock(cv, cx, cy, r=6):
    cv.disc(cx, cy, r, BLACK)
    cv.disc(cx, cy, r - 1, WHITE)
    cv.line(cx, cy, cx, cy - r + 2, BLACK)
    cv.line(cx, cy, cx + r - 3, cy, RED)


def person(cv, x, y, c=NAVY):
    """A head and shoulders 11 wide and 13 high from (x, y)."""
    cv.disc(x + 5, y + 3, 3, c)
    for i in range(6):
        cv.fill(x + 3 - i // 2 - (1 if i > 2 else 0), y + 7 + i, x + 8 + i // 2 + (1 if i > 2 else 0), y + 8 + i, c)


def key(cv, x, y):
    """A key 14 wide lying along y + 3."""
    cv.disc(x + 3, y + 3, 3, OLIVE)
    cv.set(x + 3, y + 3, WHITE)
    cv.fill(x + 5, y + 2, x + 14, y + 4, OLIVE)
    cv.fill(x + 10, y + 4, x + 12, y + 7, OLIVE)
    cv.fill(x + 13, y + 4, x + 14, y + 6, OLIVE)


def box(cv, x0, y0, x1, y1, c=TEAL):
    """An open box (a document store) seen from the front."""
    cv.fill(x0, y0, x1, y1, c)
    cv.frame(x0, y0, x1, y1, BLACK)
    cv.fill(x0 + 3, y0 + 3, x1 - 3, y0 + 5, BLACK)


def arrow_down(cv, x, y0, y1, c=RED):
    cv.fill(x - 1, y0, x + 1, y1 - 3, c)
    for i in range(4):
        cv.fill(x - 4 + i, y1 - 4 + i, x + 4 - i, y1 - 3 + i, c)


# Side views of the folds: the sheet's path as joined horizontal panels.
FOLD_PATHS = {
    'half': [(8, 'r'), (22, None)],
    'z': [(8, 'l'), (15, 'r'), (22, None)],
    'letter': [(8, 'r'), (22, 'l'), (15, None)],
    'zigzag': [(6, 'l'), (12, 'r'), (18, 'l'), (24, None)],
    'parallel': [(6, 'r'), (24, 'l'), (18, 'r'), (12, None)],
    'gate': None,
    'mletter': [(8, 'r'), (22, 'l'), (15, None)],
    'mhalf': [(8, 'r'), (22, None)],
    'flat': [(15, None)],
}


def fold_profile(cv, shape, c, x0=24, x1=37):
    """The side view of a folded sheet in the right part of the icon."""
    if shape == 'gate':
        cv.fill(x0, 22, x1, 24, c)
        cv.fill(x0, 10, x0 + 2, 24, c)
        cv.fill(x1 - 2, 10, x1, 24, c)
        cv.fill(x0, 10, (x0 + x1) // 2 - 1, 12, c)
        cv.fill((x0 + x1) // 2 + 1, 10, x1, 12, c)
        return
    path = FOLD_PATHS[shape]
    layers = 2 if shape in ('mletter', 'mhalf') else 1
    for layer in range(layers):
        d = 2 * layer
        for (y, turn), nxt in zip(path, path[1:] + [None]):
            cv.fill(x0 + d, y + d, x1 - d, y + d + 1, c if layer == 0 else NAVY)
            if nxt:
                ya, yb = sorted((y + d, nxt[0] + d))
                x = x0 + d if turn == 'l' else x1 - d - 1
                cv.fill(x, ya, x + 1, yb + 1, c if layer == 0 else NAVY)


# Where the fold lines of each fold kind cross the opened sheet, as fractions
# of its width, and whether each is a valley (the printed side folded in)
# or a mountain; "out" folds turn every line over.
FOLD_LINES = {
    'half': [(1, 2, 'v')],
    'z': [(1, 3, 'v'), (2, 3, 'm')],
    'letter': [(1, 3, 'v'), (2, 3, 'v')],
    'zigzag': [(1, 4, 'v'), (2, 4, 'm'), (3, 4, 'v')],
    'parallel': [(1, 4, 'v'), (2, 4, 'v'), (3, 4, 'v')],
    'gate': [(1, 4, 'v'), (3, 4, 'v')],
    'mletter': [(1, 3, 'v'), (2, 3, 'v')],
    'mhalf': [(1, 2, 'v')],
    'flat': [],
    'saddle': [(1, 2, 'v')],
}


def fold_picture(cv, arg, x0, y0, x1, y1, px0, px1):
    """An opened sheet in the box with its fold lines, and the side view of
    the fold between px0 and px1.  Lines where the printed side folds inward
    are red valleys, those where it folds outward blue mountains."""
    shape, _, way = arg.partition(',')
    extra = ''
    if '+' in way:
        way, _, extra = way.partition('+')
    small_sheet(cv, x0, y0, x1, y1, lines=False)
    for num, den, kind in FOLD_LINES[shape]:
        valley = (kind == 'v') != (way == 'out')
        x = x0 + (x1 - x0) * num // den
        for y in range(y0 + 2, y1 - 1, 3):
            cv.fill(x, y, x + 1, y + 2, RED if valley else BLUE)
    if shape == 'saddle':
        for y in (y0 + (y1 - y0) // 4, y0 + 3 * (y1 - y0) // 4):
            cv.fill((x0 + x1) // 2 - 1, y - 3, (x0 + x1) // 2 + 1, y + 3, BLACK)
        shape = 'half'
    if shape in ('mletter', 'mhalf'):
        # several sheets folded together: a second sheet behind the first
        cv.fill(x0 + 1, y1 - 2, x1, y1 + 1, SILVER)
        cv.frame(x0 + 1, y1 - 2, x1, y1 + 1, BLACK)
    fold_profile(cv, shape, NAVY if way != 'out' else TEAL, px0, px1)
    if extra == 'trim':
        # the fore edge trimmed: a cut line with a blade mark
        for y in range(2, 32, 2):
            cv.set(px1, y, RED)
        cv.fill(px1 - 3, 27, px1 + 2, 29, BLACK)
        cv.disc(px1 - 2, 31, 2, BLACK)


def fold_icon(cv, w, h, arg):
    """The settings panel's fold icon: the opened sheet and the side view."""
    fold_picture(cv, arg, 1, 2, 22, 32, 24, 37)


def cover_layer(cv, arg):
    """The parts of the cover icon, drawn over one another by the panel: the
    back insert and back cover behind the body, the front cover and front
    insert before it.  They lie fanned out down and to the right, five
    pixels apart, so that each one chosen shows a strip of its own beside
    the one before it: the covers cyan, those fed from the inserter
    olive."""
    if arg in ('body', 'body-covers', 'body-perpage'):
        # between covers the document's heading is teal, set off from the
        # covers' own cyan
        small_sheet(cv, 10, 6, 29, 28, head=TEAL if arg == 'body-covers' else NAVY)
        if arg == 'body-perpage':
            for i, c in enumerate((YELLOW, GREEN, MAGENTA)):
                cv.fill(29, 9 + 6 * i, 32, 13 + 6 * i, c)
                cv.frame(29, 9 + 6 * i, 32, 13 + 6 * i, BLACK)
    else:
        part, _, mode = arg.partition(',')
        x0, y0 = {'backpi': (20, 14), 'back': (15, 10), 'front': (5, 3), 'frontpi': (0, 0)}[part]
        x1, y1 = x0 + 19, y0 + 19
        colour = OLIVE if part.endswith('pi') else CYAN
        cv.fill(x0, y0, x1, y1, colour)
        cv.frame(x0, y0, x1, y1, BLACK)
        if mode == 'printed':
            cv.fill(x0 + 2, y0 + 2, x0 + 9, y0 + 4, NAVY)
            for y in range(y0 + 6, y1 - 2, 3):
                cv.fill(x0 + 3, y, x1 - 3, y + 1, BLACK)


def watermark_text(cv, c):
    """Large letters climbing across the sheet from bottom-left to top-right."""
    for k, ch in enumerate('ABC'):
        cv.text(8 + 8 * k, 20 - 7 * k, ch, c, 2)


def panel_icon(cv, w, h, kind, arg):
    off = 'off' in arg.split(',') and kind != 'out'
    if kind == 'out':
        if arg == 'normal':
            small_sheet(cv, 10, 3, 29, 31)
        elif arg == 'secure':
            padlock(cv, 26, 19)
        elif arg == 'wait':
            clock(cv, 31, 25)
        elif arg == 'store':
            small_sheet(cv, 9, 1, 29, 21)
            arrow_down(cv, 19, 12, 24)
            box(cv, 5, 22, 34, 33)
        elif arg == 'saveprint':
            small_sheet(cv, 2, 1, 18, 20)
            box(cv, 1, 22, 19, 33)
            arrow_down(cv, 10, 13, 24)
            small_sheet(cv, 21, 6, 38, 30)
        elif arg == 'proof':
            for i in (2, 1):
                cv.fill(14 + 3 * i, 3 + 2 * i, 34 + 3 * i, 29 + 2 * i, WHITE)
                cv.frame(14 + 3 * i, 3 + 2 * i, 34 + 3 * i, 29 + 2 * i, BLACK)
            small_sheet(cv, 3, 3, 23, 31)
            cv.disc(13, 19, 5, RED)
            cv.disc(13, 19, 4, WHITE)
            cv.text(12, 17, '1', RED)
        elif arg == 'touch':
            small_sheet(cv, 2, 3, 20, 31)
            cv.fill(22, 12, 38, 24, BLUE)
            cv.frame(22, 12, 38, 24, BLACK)
            cv.fill(24, 15, 29, 19, YELLOW)
            for r in (5, 8):
                for a in range(-3, 4):
                    cv.set(30 + a, 10 - r + abs(a) // 2 + 4, NAVY)
        elif arg == 'form':
            small_sheet(cv, 3, 2, 24, 31, lines=False)
            for y in (8, 14, 20, 26):
                cv.fill(5, y, 22, y + 1, PURPLE)
            cv.fill(12, 8, 13, 27, PURPLE)
            arrow_down(cv, 30, 4, 18, RED)
            box(cv, 25, 19, 38, 30, TEAL)
        elif arg == 'tandem':
            # two printers side by side, seen at the edges of the cell
            for x in (0, 30):
                cv.fill(x, 20, x + 9, 31, SILVER)
                cv.frame(x, 20, x + 9, 31, BLACK)
                cv.fill(x + 1, 16, x + 8, 20, WHITE)
                cv.frame(x + 1, 16, x + 8, 21, BLACK)
            cv.fill(9, 25, 30, 27, NAVY)
        return
    if kind == 'shift':
        small_sheet(cv, 3, 2, 34, 32, lines=False)
        cv.fill(15, 8, 31, 28, SILVER)
        cv.frame(15, 8, 31, 28, NAVY)
        for y in range(4, 31, 2):
            cv.set(12, y, RED)
        cv.line(5, 18, 11, 18, RED)
        cv.line(11, 18, 9, 16, RED)
        cv.line(11, 18, 9, 20, RED)
    elif kind == 'chapter':
        small_sheet(cv, 12, 5, 34, 32)
        small_sheet(cv, 4, 1, 26, 28)
        cv.fill(6, 4, 22, 8, RED)
        cv.fill(28, 7, 32, 15, RED)
    elif kind == 'divide':
        for x0 in (2, 21):
            for i in (2, 1, 0):
                small_sheet(cv, x0 + 2 * i, 8 - 3 * i, x0 + 14 + 2 * i, 30 - 3 * i, lines=False)
            cv.fill(x0 + 2, 9, x0 + 12, 11, NAVY)
        for y in range(1, 33, 3):
            cv.fill(19, y, 20, y + 2, RED)
    elif kind == 'ohp':
        # a transparency laid over its interleaved sheet; the same outline in
        # every variant, since the variants share one mask
        cv.fill(3, 7, 24, 33, WHITE)
        cv.frame(3, 7, 24, 33, BLACK)
        if arg == 'printed':
            for y in range(10, 31, 3):
                cv.fill(5, y, 14, y + 1, GREY)
        cv.fill(14, 1, 37, 27, CYAN)
        cv.frame(14, 1, 37, 27, TEAL)
        cv.frame(15, 2, 36, 26, WHITE)
        cv.line(18, 22, 30, 6, WHITE)
        cv.line(22, 22, 32, 9, WHITE)
        if arg == 'printed':
            cv.text(5, 26, '2', RED)
    elif kind == 'wmk':
        # one outline for all three: they share a mask
        small_sheet(cv, 5, 1, 34, 33, lines=False)
        if arg == 'behind':
            watermark_text(cv, SILVER)
        cv.fill(7, 3, 17, 5, NAVY)
        for y in range(8, 31, 3):
            cv.fill(7, y, 32, y + 1, GREY)
        if arg == 'on':
            watermark_text(cv, MAGENTA)
        elif arg == 'behind':
            for y in range(8, 31, 3):
                cv.fill(7, y, 32, y + 1, BLACK)
    elif kind == 'protect':
        small_sheet(cv, 3, 1, 29, 33, lines=False)
        if arg != 'off':
            for y in range(4, 31, 2):
                for x in range(5 + y % 4 // 2, 27, 2):
                    cv.set(x, y, SILVER)
        cv.fill(5, 3, 14, 5, NAVY)
        for y in range(8, 31, 4):
            cv.fill(5, y, 27, y + 1, BLACK)
        if arg == 'composite':
            cv.text(9, 13, 'C', RED, 2)
        # a shield
        for i in range(14):
            half = 7 if i < 8 else 7 - (i - 7)
            cv.fill(31 - half, 15 + i, 32 + half, 16 + i, NAVY)
        cv.fill(29, 18, 34, 24, WHITE)
        cv.fill(30, 19, 33, 23, NAVY)
    elif kind == 'auth':
        person(cv, 3, 6)
        person(cv, 6, 18)
        key(cv, 20, 10)
        cv.fill(20, 22, 36, 30, WHITE)
        cv.frame(20, 22, 36, 30, BLACK)
        for i in range(4):
            cv.fill(22 + 3 * i, 25, 24 + 3 * i, 27, BLACK)
    elif kind == 'account':
        person(cv, 2, 4)
        cv.fill(15, 8, 38, 24, WHITE)
        cv.frame(15, 8, 38, 24, BLACK)
        cv.text(17, 11, '123', NAVY, 1)
        cv.fill(17, 19, 36, 21, DGREEN)
        small_sheet(cv, 2, 19, 14, 33, lines=False)
    elif kind == 'datepage':
        small_sheet(cv, 6, 1, 33, 33, lines=False)
        for y in range(12, 24, 3):
            cv.fill(8, y, 31, y + 1, GREY)
        date = arg in ('date', 'both', 'off')
        page = arg in ('page', 'both', 'off')
        if date:
            cv.fill(8, 3, 21, 10, WHITE)
            cv.fill(8, 3, 21, 5, RED)
            cv.frame(8, 3, 21, 10, BLACK)
            for x in range(10, 20, 3):
                cv.fill(x, 7, x + 2, 8, BLACK)
        if page:
            cv.fill(11, 27, 15, 28, BLACK)
            cv.text(17, 25, '1', NAVY)
            cv.fill(22, 27, 26, 28, BLACK)
    elif kind == 'hf':
        small_sheet(cv, 6, 1, 33, 33, lines=False)
        for y in range(11, 24, 3):
            cv.fill(8, y, 31, y + 1, GREY)
        for part, y in (('header', 3), ('footer', 26)):
            if arg in (part, 'both', 'off'):
                cv.fill(8, y, 31, y + 5, BLUE)
                cv.frame(8, y, 31, y + 5, NAVY)
    elif kind == 'overlay':
        mode, _, wmk = arg.partition(',')
        cv.fill(3, 1, 25, 25, WHITE)
        cv.frame(3, 1, 25, 25, PURPLE)
        for y in (6, 12, 18):
            cv.fill(4, y, 24, y + 1, PURPLE)
        cv.fill(12, 2, 13, 24, PURPLE)
        if off and wmk:
            # the overlay is off but the watermark is on: only the form
            # behind the page is greyed and struck out; the page in front
            # keeps its watermark's colour
            grey_out(cv)
            cross_off(cv, 3, 1, 25, 25)
            off = False
        small_sheet(cv, 12, 8, 35, 33)
        if wmk:
            for k, ch in enumerate('AB'):
                cv.text(16 + 8 * k, 21 - 6 * k, ch, MAGENTA, 2)
        if mode == 'form':
            arrow_down(cv, 6, 19, 33, RED)
    elif kind == 'preset':
        subject(cv, arg, 9, 1, 38, 33)
        # the star of a kept setting
        pts = [(5, 0), (6, 3), (10, 4), (7, 6), (8, 10), (5, 8), (2, 10), (3, 6), (0, 4), (4, 3)]
        for y in range(11):
            xs = []
            for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                cv.fill(int(a + 0.5) + 1, y + 1, int(b + 0.5) + 2, y + 2, YELLOW)
        for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
            cv.line(xa + 1, ya + 1, xb + 1, yb + 1, OLIVE)
    elif kind == 'fold':
        fold_icon(cv, w, h, arg)
    elif kind == 'cover':
        cover_layer(cv, arg)
    elif kind == 'spare':
        small_sheet(cv, 10, 3, 29, 31, ink=SILVER, head=SILVER)
    if off:
        grey_out(cv)
        cross_off(cv, 4, 3, 36, 32, clip=kind in ('ohp', 'wmk'))


def draw(kind, w, h):
    name, _, arg = kind.partition(':')
    cv = Canvas(w, h)
    cv.transparent_corner = True
    if name in ('pagesper', 'order', 'borderkind', 'outsheet', 'bindpos', 'position', 'angle', 'method',
                'cover'):
        for i in range(h // w):
            cell_picture(cv, name, arg, i, i * w, w)
    elif name in ('strip', 'presets', 'nupdir'):
        cell = w
        for i in range(h // cell):
            y = i * cell
            if name == 'nupdir':
                sub = ['nup:2', 'nup:4', 'nup:6', 'nup:9', 'nup:16', 'sheet'][i % 6]
                subject(cv, sub, 2, y + 4, cell - 2, y + cell - 4)
            elif name == 'presets':
                cv.fill(1, y + 1, cell - 1, y + cell - 1, [NAVY, TEAL, DGREEN, PURPLE, DRED][i % 5])
                cv.text(2, y + 5, str(i % 10), WHITE) if cell < 18 else None
                cv.fill(9, y + 3, 14, y + 8, WHITE)
            else:
                subject(cv, CELL_SUBJECTS[i % len(CELL_SUBJECTS)], 6, y + 2, cell - 6, y + cell - 2)
    elif name == 'bind':
        bar_strip(cv, w, h, GREY if arg == 'thin' else DRED)
        if arg == 'none':
            # a booklet without a binding margin: nothing beside its fold
            # (the spread draws the fold); white leaves the page as it is
            cv.fill(0, 0, w, h, WHITE)
        if arg == 'and':
            cv.fill(0, 0, w, h, WHITE)
            for i in range(0, max(w, h), 4):
                cv.fill(*((i, 0, i + 2, h) if w > h else (0, i, w, i + 2)), GREY)
    elif name == 'staples' and arg.startswith('1,'):
        # one staple across the page's top-left or top-right corner
        corner_staple(cv, w, h, arg[2:])
    elif name == 'staples':
        across = w > h
        for c in marks_along(w, h, 2):
            if across:
                cv.fill(c - 6, h // 2 - 2, c + 6, h // 2 + 1, BLACK)
                cv.fill(c - 6, h // 2 - 2, c - 4, h // 2 + 3, BLACK)
                cv.fill(c + 4, h // 2 - 2, c + 6, h // 2 + 3, BLACK)
            else:
                cv.fill(w // 2 - 2, c - 6, w // 2 + 1, c + 6, BLACK)
                cv.fill(w // 2 - 2, c - 6, w // 2 + 3, c - 4, BLACK)
                cv.fill(w // 2 - 2, c + 4, w // 2 + 3, c + 6, BLACK)
    elif name == 'punches':
        across = w > h
        for c in marks_along(w, h, int(arg)):
            cv.disc(*((c, h // 2) if across else (w // 2, c)), min(w, h) // 2 - 1, BLACK)
            cv.set(*((c, h // 2) if across else (w // 2, c)), GREY)
    elif name == 'turn':
        turn_mark(cv, w, h, arg)
    elif name == 'spread':
        spread(cv, w, h, arg)
    elif name == 'fbadge':
        g, r = map(int, arg.split(','))
        finish_badge(cv, w, h, g, r)
    elif name == 'orient':
        sheet(cv, 7, 2, w - 7, h - 2) if arg == 'p' else sheet(cv, 2, 7, w - 2, h - 7)
        cv.text(w // 2 - 3, h // 2 - 3, 'A', NAVY, 2)
    elif name == 'collate':
        # three copies of a two-page document: 1 2 1 2 1 2 or 1 1 1 2 2 2
        order = '121212' if arg == '1' else '111222'
        for k in range(6):
            x, y = 1 + 5 * k, 4 + (k % 2) * 6
            sheet(cv, x, y, x + 11, y + 18, lines=False)
            cv.text(x + 2, y + 7, order[k], NAVY if order[k] == '1' else RED)
    elif name == 'combo':
        # two logical sheets on one: side by side or one above the other, the
        # second one turned for the odd variants
        n = int(arg)
        across = n % 2 == 0
        if across:
            sheet(cv, 1, 6, w // 2 + 1, h - 6, lines=False)
            sheet(cv, w // 2, 6, w - 1, h - 6, lines=False)
            cv.text(6, h // 2 - 2, '1', NAVY)
            cv.text(w // 2 + 6, h // 2 - 2, '2', RED if n >= 4 else NAVY)
        else:
            sheet(cv, 6, 1, w - 6, h // 2 + 1, lines=False)
            sheet(cv, 6, h // 2, w - 6, h - 1, lines=False)
            cv.text(w // 2 - 1, 6, '1', NAVY)
            cv.text(w // 2 - 1, h // 2 + 5, '2', RED if n >= 4 else NAVY)
    elif name == 'outsize':
        sheet(cv, 1, 1, w - 9, h - 5, lines=False)
        sheet(cv, 12, 12, w - 1, h - 1)
        cv.line(4, 4, 14, 14, RED)
        cv.line(14, 14, 10, 14, RED)
        cv.line(14, 14, 14, 10, RED)
    elif name == 'bindpic':
        # a sheet bound along one edge: "parallel" keeps the page and shifts it
        # off the binding, "stretch" shrinks it to fit beside the binding
        side, mode = arg.split(',')
        sheet(cv, 0, 0, w, h, lines=False)
        bar = {'l': (1, 1, 7, h - 1), 'r': (w - 7, 1, w - 1, h - 1), 't': (1, 1, w - 1, 7),
               'b': (1, h - 7, w - 1, h - 1)}[side]
        cv.fill(*bar, DRED)
        m = {'l': (12, 6, w - 6, h - 6), 'r': (6, 6, w - 12, h - 6), 't': (6, 12, w - 6, h - 6),
             'b': (6, 6, w - 6, h - 12)}[side]
        if mode == 'stretch':
            cv.fill(*m, SILVER)
            cv.frame(*m, NAVY)
        else:
            a, b, c, d = m
            for y in range(b, d, 6):
                cv.fill(a, y, c, y + 2, GREY)
    elif name == 'adjust':
        return adjust_picture(arg, w, h)
    elif name == 'ink':
        ink_drop(cv, w, h, arg)
    elif name in ('stop', 'nogo'):
        r = min(w, h) // 2 - 1
        cv.disc(w // 2, h // 2, r, RED)
        if name == 'stop':
            cv.fill(w // 2 - r + 3, h // 2 - 1, w // 2 + r - 2, h // 2 + 1, WHITE)
        else:
            cv.line(w // 2 - r // 2, h // 2 - r // 2, w // 2 + r // 2, h // 2 + r // 2, WHITE)
            cv.line(w // 2 + r // 2, h // 2 - r // 2, w // 2 - r // 2, h // 2 + r // 2, WHITE)
    elif name == 'warn':
        for y in range(1, h - 1):
            half = (y * (w // 2)) // (h - 2)
            cv.fill(w // 2 - half, y, w // 2 + half + 1, y + 1, YELLOW)
        cv.line(0, h - 2, w // 2, 1, BLACK)
        cv.line(w - 1, h - 2, w // 2, 1, BLACK)
        cv.fill(0, h - 2, w, h - 1, BLACK)
        cv.text(w // 2 - 1, h // 2 - 2, '!', BLACK)
    elif name == 'info':
        cv.disc(w // 2, h // 2, min(w, h) // 2 - 1, BLUE)
        cv.text(w // 2 - 1, h // 2 - 3, 'i', WHITE)
    elif name in ('special', 'special2'):
        cv.disc(w // 2, h // 2, min(w, h) // 2 - 1, DGREEN if name == 'special' else PURPLE)
        cv.text(w // 2 - 1, h // 2 - 2, '!' if name == 'special' else 'i', WHITE)
    elif name == 'device':
        cv.fill(1, 5, w - 1, h - 3, SILVER)
        cv.frame(1, 5, w - 1, h - 3, BLACK)
        cv.fill(4, 1, w - 4, 6, WHITE)
        cv.frame(4, 1, w - 4, 6, BLACK)
        cv.fill(3, h - 6, w - 3, h - 5, BLACK)
        cv.set(w - 4, 7, GREEN)
    elif name == 'tile':
        for y in range(h):
            for x in range(w):
                cv.px[y][x] = 16 + 30 + ((x // 8 + y // 8) % 2) * 4
    elif name == 'edge':
        for y in range(h):
            for x in range(w):
                cv.px[y][x] = GREY if (y if w > h else x) < min(w, h) // 2 + 1 else SILVER
    elif name == 'border':
        cv.fill(0, 0, w, h, WHITE)
        cv.frame(0, 0, w, h, BLACK)
        cv.frame(1, 1, w - 1, h - 1, BLACK)
        if arg == 'half':
            # the two halves of a combined sheet each get their frame
            cv.fill(*((w // 2 - 1, 0, w // 2 + 1, h) if w > h else (0, h // 2 - 1, w, h // 2 + 1)), BLACK)
    elif name == 'line':
        cv.fill(0, 0, w, h, BLACK)
    elif name == 'grid':
        # the lines between the pages of an N-up sheet, drawn over the
        # content (white leaves it as it is)
        cv.fill(0, 0, w, h, WHITE)
        cols, rows = map(int, arg.split(','))
        grid_lines(cv, 0, 0, w, h, cols, rows)
    elif name == 'halfgrid':
        # N-up on each half of a combined sheet: the halves' divider, then
        # each half's grid with the pages turned to the half's shape
        cv.fill(0, 0, w, h, WHITE)
        across = w > h
        halves = [(0, 0, w // 2, h), (w // 2, 0, w, h)] if across else [(0, 0, w, h // 2), (0, h // 2, w, h)]
        cv.fill(*((w // 2, 0, w // 2 + 1, h) if across else (0, h // 2, w, h // 2 + 1)), BLACK)
        for x0, y0, x1, y1 in halves:
            cols, rows = grid_of(int(arg), x1 - x0 > y1 - y0)
            grid_lines(cv, x0, y0, x1, y1, cols, rows)
    elif name == 'form':
        # an overlay form over the content: its frame, a letterhead band and
        # a footer rule in grey (white leaves the content as it is)
        cv.fill(0, 0, w, h, WHITE)
        m = max(2, min(w, h) // 12)
        cv.frame(m, m, w - m, h - m, GREY)
        cv.fill(m + 2, m + 2, w - m - 2, m + 2 + max(3, h // 9), SILVER)
        cv.fill(m + 2, m + 2, m + 2 + max(4, w // 5), m + 2 + max(3, h // 9), GREY)
        cv.fill(m + 2, h - m - 4, w - m - 2, h - m - 3, GREY)
    elif name == 'formmark':
        # the overlay form on one page of a booklet spread: a small sheet
        # with the form's band
        cv.fill(0, 0, w, h, WHITE)
        cv.frame(0, 0, w, h, BLACK)
        cv.fill(2, 2, w - 2, 2 + max(2, h // 5), GREY)
        cv.fill(2, h - 3, w - 2, h - 2, GREY)
    elif name == 'digit':
        up = arg.lstrip('-')
        cv.fill(0, 0, w, h, WHITE)
        cv.frame(0, 0, w, h, BLACK)
        # glyphs twice their size: a label stays legible where the preview
        # draws the sheet smaller than its own size
        cv.text(w // 2 - (8 * len(up) - 2) // 2, 1, up, BLACK, 2)
        if arg.startswith('-'):
            t = cv.turned()
            t.transparent_corner = True
            cv = t
    elif name == 'quality':
        n = int(arg)
        for y in range(h):
            for x in range(w):
                v = (x * 39) // w
                levels = [40, 8, 40, 2, 16, 4, 6, 40, 10, 40, 40, 40, 2, 5, 3, 40, 40, 20][n % 18]
                cv.px[y][x] = 16 + (v * levels // 40) * 39 // max(1, levels - 1) if y > h * 2 // 3 else None
        base = 56 + (n * 37) % 216
        cv.disc(w // 3, h // 3, h // 4, base)
        cv.fill(w // 2 + 4, h // 6, w - 10, h // 2, 56 + 5 * 36)
        for i in range(5):
            cv.fill(w // 2 + 8, h // 6 + 6 + 8 * i, w - 14 - (i * 7) % 20, h // 6 + 8 + 8 * i, BLACK)
    elif name == 'prnpos':
        print_position(cv, w, h, arg)
    elif name == 'printtype':
        # a blank sheet bare; a printed one with its lines and a mark
        sheet(cv, 0, 0, w, h, lines=arg != 'blank')
        if arg == 'other':
            # printed on both sides: the turn over the sheet's long edge
            cx, cy = w // 2, h // 2 + 6
            cv.fill(cx - 10, cy - 1, cx + 10, cy + 1, RED)
            for k in range(4):
                cv.fill(cx + 10 - k, cy - 4 + k, cx + 11 - k, cy + 4 - k, RED)
                cv.fill(cx - 11 + k, cy - 4 + k, cx - 10 + k, cy + 4 - k, RED)
        elif arg != 'blank':
            cv.disc(w // 2, h // 2 + 6, 7, RED)
            cv.disc(w // 2, h // 2 + 6, 5, WHITE)
    elif name == 'tabs':
        # a stack of tab sheets seen from the front, one sheet a tab, on
        # white throughout (every count shares the one mask).  Each tab
        # stands at the height where the dialog writes its label "i/n"
        # (from 35 pixels down, 50, 30, 22 or 18 apart by the count); past
        # five tabs the first two and the last two, grey dots in between.
        # The sheets' right edges and the tabs keep right of x 146: the
        # dialog's texts end before it, so that no line runs through them.
        n = int(arg)
        step = {2: 50, 3: 30, 4: 22}.get(n, 18)
        places = list(range(n)) if n <= 5 else [0, 1, 3, 4]
        tall = min(step - 4, 22)
        edge = 146
        cv.fill(0, 0, w, h, WHITE)
        for i in reversed(range(max(places) + 1)):
            right = edge + 2 * i
            cv.fill(4, 4, right + 1, h - 4, WHITE)
            cv.frame(4, 4, right + 1, h - 4, BLACK)
            if i in places:
                top = 35 + step * i + 8 - tall // 2
                cv.fill(right, top, right + 17, top + tall, [YELLOW, CYAN, GREEN, MAGENTA, RED][i])
                cv.frame(right, top, right + 17, top + tall, BLACK)
        if n > 5:
            for k in (-4, 0, 4):
                cv.fill(edge + 11, 35 + step * 2 + 7 + k, edge + 13, 35 + step * 2 + 9 + k, GREY)
    elif name == 'sharemark':
        cv.disc(5, 5, 2, NAVY); cv.disc(10, 5, 2, NAVY)
        cv.fill(2, 9, 14, 14, NAVY)
        cv.disc(8, 20, 3, DGREEN)
        cv.fill(4, 25, 13, 30, DGREEN)
    elif name == 'swatch':
        cv.fill(1, 1, w - 1, h - 1, COLOURS[arg])
        cv.frame(1, 1, w - 1, h - 1, BLACK)
    elif name == 'badge':
        # the two inks of two-colour printing: black over the second colour
        cv.fill(0, 0, w, h // 2, BLACK)
        cv.fill(0, h // 2, w, h, COLOURS[arg])
        cv.frame(0, 0, w, h, GREY)
    elif name == 'book':
        land = w > h
        cv.fill(0, 0, w, h, WHITE)
        cv.frame(0, 0, w, h, BLACK)
        if land:
            cv.fill(0, 0, 8, h, NAVY)
        else:
            cv.fill(0, 0, w, 8, NAVY)
        sheet(cv, 14 if land else 4, 4 if land else 14, w - 4, h - 4)
    elif name == 'finish':
        cv.frame(0, 0, w, h, GREY)
        if 'staple' in arg:
            cv.line(3, 10, 10, 3, BLACK)
            if 'double' in arg:
                cv.line(12, 20, 19, 13, BLACK)
        elif 'punch' in arg:
            for i in (1, 2, 3):
                cv.disc(w * i // 4, h // 2, 2, BLACK)
        else:
            cv.line(w // 2, 0, w // 2, h - 1, RED)
            if 'tri' in arg or 'Z' in arg:
                cv.line(w // 3, 0, w // 3, h - 1, RED)
    elif name == 'output':
        cv.fill(2, 10, w - 2, h - 8, SILVER)
        cv.frame(2, 10, w - 2, h - 8, BLACK)
        sheet(cv, 8, 2, w - 8, 14, lines=False)
        sheet(cv, 8, h - 10, w - 8, h - 1, lines=False)
        cv.line(w // 2, h - 8, w // 2, h - 3, RED)
    elif name == 'foldlist':
        # a list's picture of one fold kind, in every 32 x 32 cell of the strip
        for i in range(h // w):
            sub = Canvas(w, w)
            fold_picture(sub, arg, 1, 3, 17, 29, 19, 31)
            for y in range(w):
                cv.px[i * w + y] = list(sub.px[y])
    elif name == 'interleave':
        # transparencies interleaved with sheets: a transparency alone (row
        # 0), with a blank sheet behind it (row 1) or a printed one (row 2)
        for i in range(h // w):
            y = i * w
            if i:
                sheet(cv, 11, y + 2, 31, y + 27, lines=(i == 2))
            a, b, c, d = 1, y + 7, 18, y + 31
            for yy in range(b, d):
                for xx in range(a, c):
                    cv.set(xx, yy, CYAN if (xx + yy) % 2 else WHITE)
            cv.frame(a, b, c, d, BLUE)
            cv.fill(a + 3, b + 4, a + 11, b + 6, NAVY)
            for yy in range(b + 9, d - 3, 4):
                cv.fill(a + 3, yy, c - 3, yy + 1, BLUE)
    elif kind == 'sheet:shadow':
        # the bare sheet the preview prints on: white, its top-right corner
        # folded, a 4-pixel shadow along its right and bottom edges
        cv.fill(4, 4, w, h, GREY)
        sheet(cv, 0, 0, w - 4, h - 4, lines=False)
    elif name == 'postersheet':
        # the sheet of a poster, shadowed as the plain sheet, with the
        # poster's picture over it cut into its parts
        cv.fill(4, 4, w, h, GREY)
        subject(cv, 'poster:' + arg, 0, 0, w - 4, h - 4)
    elif name == 'content':
        content_picture(cv, w, h, arg)
    elif name == 'icon':
        sub, _, rest = arg.partition(':')
        panel_icon(cv, w, h, sub, rest)
    elif name == 'setting':
        arg, _, state = arg.partition(':')
        n = int(arg)
        sub = ['sheet', 'nup:4', 'staple:1', 'punch:2', 'duplex:long', 'booklet', 'poster:2', 'shift',
               'nup:2', 'tray', 'staple:2', 'punch:3'][n % 12]
        subject(cv, sub, 7, 2, 32, 32) if sub != 'tray' else subject(cv, sub, 3, 3, 36, 31)
        cv.fill(0, h - 9, 11, h, [NAVY, DGREEN, DRED, PURPLE, TEAL][n % 5])
        cv.text(1, h - 7, str(n % 100)[-2:], WHITE)
        if state == 'off':
            # the feature is off: a red bar across the picture
            for k in range(3):
                cv.line(12 + k, h - 4, w - 5 + k, 3, RED)
    elif name == 'check':
        cv.fill(0, 0, h, h, WHITE)
        cv.frame(0, 0, h, h, BLACK)
        if arg == 'on':
            cv.line(2, h // 2, h // 2 - 1, h - 3, BLACK)
            cv.line(h // 2 - 1, h - 3, h - 3, 2, BLACK)
            cv.line(2, h // 2 + 1, h // 2 - 1, h - 2, BLACK)
        if w > h:
            cv.text(h + 1, 4, '1' if arg == 'on' else '0', BLACK)
    elif name == 'arrow':
        if arg == 'up':
            cv.fill(w // 2 - 2, 6, w // 2 + 2, h - 1, BLUE)
            for i in range(7):
                cv.fill(w // 2 - i, 1 + i, w // 2 + i + 1, 2 + i, BLUE)
        elif arg == 'right':
            cv.fill(1, h // 2 - 2, w - 6, h // 2 + 2, BLUE)
            for i in range(7):
                cv.fill(w - 8 + i, h // 2 - 7 + i, w - 7 + i, h // 2 + 8 - i, BLUE)
        else:
            cv.fill(w // 2 - 2, 1, w // 2 + 2, h - 6, BLUE)
            for i in range(7):
                cv.fill(w // 2 - 7 + i, h - 8 + i, w // 2 + 8 - i, h - 7 + i, BLUE)
    elif name == 'entrytype':
        # a per-page entry's print type, 16 x 16: a blank sheet, a sheet
        # printed on one side, two sheets printed on both (the back behind
        # the front), a tab sheet blank or printed (its tab at the right)
        tab = arg.startswith('tab')
        printed = arg in ('1', '2', 'tabprinted')
        right = w - 4 if tab else w - 2
        if arg == '2':
            sheet(cv, 5, 1, w - 1, h - 3, lines=False)
            for y in range(4, h - 4, 3):
                cv.fill(w - 4, y, w - 2, y + 1, GREY)
            x0, y0, x1, y1 = 1, 4, w - 5, h
        else:
            x0, y0, x1, y1 = 2, 1, right, h - 1
        cv.fill(x0, y0, x1, y1, WHITE)
        cv.frame(x0, y0, x1, y1, BLACK)
        if tab:
            cv.fill(x1 - 1, y0 + 3, w, y0 + 8, YELLOW)
            cv.frame(x1 - 1, y0 + 3, w, y0 + 8, BLACK)
        if printed:
            cv.fill(x0 + 2, y0 + 2, x0 + 2 + (x1 - x0) // 2, y0 + 4, NAVY)
            for y in range(y0 + 6, y1 - 2, 2):
                cv.fill(x0 + 2, y, x1 - 2, y + 1, GREY)
    elif name == 'lock':
        cv.fill(3, 7, 13, 15, OLIVE)
        cv.frame(5, 2, 11, 9, BLACK)
    else:
        subject(cv, kind, 0, 0, w, h)
    return cv


def nearest16(v, pal):
    """A colour of the 256-colour palette as the nearest of a 16-colour one."""
    if v < len(pal):
        return v
    r, g, b = PAL256[v]
    return min(range(len(pal)), key=lambda i: (pal[i][0] - r) ** 2 + (pal[i][1] - g) ** 2 + (pal[i][2] - b) ** 2)


def dib(cv, bpp, transparent, palette=None):
    """BITMAPINFOHEADER, colour table and bottom-up rows of the canvas."""
    pal = palette or ({1: [(0, 0, 0), (255, 255, 255)], 4: PAL16, 8: PAL256}[bpp])
    stride = (cv.w * bpp + 31) // 32 * 4
    rows = []
    for y in reversed(range(cv.h)):
        row = bytearray(stride)
        for x in range(cv.w):
            c = cv.px[y][x]
            v = transparent if c is None else c
            if bpp == 1:
                row[x // 8] |= (v & 1) << (7 - x % 8)
            elif bpp == 4:
                row[x // 2] |= nearest16(v, pal) << (4 if x % 2 == 0 else 0)
            else:
                row[x] = v
        rows.append(bytes(row))
    data = b''.join(rows)
    hdr = struct.pack('<IiiHHIIiiII', 40, cv.w, cv.h, 1, bpp, 0, len(data), 2835, 2835, len(pal), 0)
    return hdr + b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in pal) + data


def mask_canvas(src):
    m = Canvas(src.w, src.h)
    m.px = [[1 if c is None else 0 for c in r] for r in src.px]
    return m


def mask_images(kind):
    """The images a mask row serves: "mask:897,899,900" is drawn from 897
    and serves all three."""
    return [int(v) for v in kind[5:].split(',')]


def read_table(path):
    rows = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            if line.startswith('#'):
                continue
            parts = line.split(None, 4)
            if len(parts) < 4:
                continue
            w, h = map(int, parts[1].split('x'))
            rows.append((int(parts[0]), w, h, int(parts[2]), parts[3], parts[4].strip() if len(parts) > 4 else ''))
    return rows


def icon_image(kind, size, bpp):
    """The XOR and AND halves of one icon image, as RT_ICON holds them."""
    cv = draw(kind, size, size)
    hdr = dib(cv, bpp, BLACK)
    body = hdr[40:]
    m = dib(mask_canvas(cv), 1, 0)
    and_bits = m[40 + 8:]
    top = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, bpp, 0, 0, 0, 0, 16 if bpp == 4 else 0, 0)
    return top + body + and_bits


def cursor_image(kind, size, hot):
    """A 1-bit cursor: hot spot, then the XOR and AND halves."""
    cv = Canvas(size, size)
    if kind == 'hand':
        cv.fill(12, 2, 16, 20, BLACK); cv.fill(16, 8, 26, 26, BLACK); cv.fill(8, 16, 12, 24, BLACK)
        cv.fill(13, 3, 15, 21, WHITE); cv.fill(17, 9, 25, 25, WHITE); cv.fill(9, 17, 11, 23, WHITE)
    else:
        for i in range(18):
            cv.fill(0, i, i // 2 + 1 if i < 16 else 1, i + 1, BLACK)
        cv.line(0, 0, 11, 11, BLACK)
        cv.fill(12, 16, 30, 30, WHITE); cv.frame(12, 16, 30, 30, BLACK)
        cv.fill(15, 20, 27, 21, BLACK); cv.fill(15, 24, 25, 25, BLACK)
    xor = Canvas(size, size)
    xor.px = [[1 if c == WHITE else 0 for c in r] for r in cv.px]
    x = dib(xor, 1, 0)
    and_bits = dib(mask_canvas(cv), 1, 0)[48:]
    top = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    return struct.pack('<HH', *hot) + top + x[40:] + and_bits


CHANGED = []


def put(path, data):
    """Writes the file unless it already holds the data; notes a change."""
    if os.path.exists(path):
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    with open(path, 'wb') as f:
        f.write(data)
    CHANGED.append(path)


def main():
    table, icons, src, out = sys.argv[1:5]
    for sub in ('bmp', 'ico', 'cur', 'grp'):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    rc = ['// Written by imggen from data/rindimg; do not edit.', 'LANGUAGE 0x11, 0x01']
    rows = read_table(table)
    drawn = {}
    for i, w, h, bpp, kind, _ in rows:
        if not kind.startswith(('mask:', 'file:')):
            drawn[i] = draw(kind, w, h)
    # Every image drawn through a mask leaves black where it is transparent,
    # so that the SRCINVERT blit after the mask's SRCAND keeps the page.
    masked = {j for _, _, _, _, k, _ in rows if k.startswith('mask:') for j in mask_images(k)}
    for i, w, h, bpp, kind, _ in rows:
        if kind.startswith('file:'):
            path = os.path.join(src, kind[5:])
        else:
            if kind.startswith('mask:'):
                first, *others = mask_images(kind)
                cv = mask_canvas(drawn[first])
                if (cv.w, cv.h) != (w, h):
                    raise SystemExit(f'{i}: mask size differs from {first}')
                for j in others:
                    if mask_canvas(drawn[j]).px != cv.px:
                        raise SystemExit(f'{i}: {j} does not keep the outline of {first}, whose mask it shares')
                data = dib(cv, 1, 1)
            else:
                cv = drawn[i]
                if bpp == 1:
                    cv.px = [[1 if c in (None, WHITE) else 0 for c in r] for r in cv.px]
                    data = dib(cv, 1, 1)
                else:
                    data = dib(cv, bpp, BLACK if i in masked else WHITE, getattr(cv, 'palette', None))
            path = os.path.join(out, 'bmp', f'{i}.bmp')
            off = 14 + 40 + 4 * struct.unpack_from('<I', data, 32)[0]
            put(path, b'BM' + struct.pack('<IHHI', 14 + len(data), 0, 0, off) + data)
        rc.append(f'{i} BITMAP "{path}"')

    # icons.txt: "icon <group id> <image id>:<size>:<bpp> ... <picture> <what>" and
    # "cursor <group id> <image id>:<size>:<hot x>,<hot y> <picture> <what>"
    with open(icons, encoding='utf-8') as f:
        for line in f:
            p = line.split()
            if not p or p[0].startswith('#'):
                continue
            gid = int(p[1])
            imgs = []
            for q in p[2:]:
                if not (q[0].isdigit() and ':' in q):
                    break
                imgs.append(q)
            kind = p[2 + len(imgs)]
            entries = []
            for q in imgs:
                a = q.split(':')
                iid, size = int(a[0]), int(a[1])
                if p[0] == 'icon':
                    bpp = int(a[2])
                    data = icon_image(kind, size, bpp)
                    entries.append(struct.pack('<BBBBHHIH', size % 256, size % 256, 16 if bpp == 4 else 0, 0, 1, bpp,
                                               len(data), iid))
                    name, rtype = os.path.join(out, 'ico', f'{iid}.bin'), 3
                else:
                    hx, hy = map(int, a[2].split(','))
                    data = cursor_image(kind, size, (hx, hy))
                    entries.append(struct.pack('<HHHHIH', size, size * 2, 1, 1, len(data), iid))
                    name, rtype = os.path.join(out, 'cur', f'{iid}.bin'), 1
                put(name, data)
                rc.append(f'{iid} {rtype} "{name}"')
            grp = struct.pack('<HHH', 0, 1 if p[0] == 'icon' else 2, len(entries)) + b''.join(entries)
            name = os.path.join(out, 'grp', f'{gid}.bin')
            put(name, grp)
            rc.append(f'{gid} {14 if p[0] == "icon" else 12} "{name}"')
    # The resource script is rewritten when any picture changed, so that the
    # build compiles the resources again (the script names the files only).
    put(os.path.join(out, 'images.rc'), ('\n'.join(rc) + '\n').encode())
    target = os.path.join(out, 'images.rc')
    if CHANGED and target not in CHANGED:
        os.utime(target)


if __name__ == '__main__':
    main()
