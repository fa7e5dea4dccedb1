// Page numbers of the paper view: small digit pictures in the corner cells
// of the N-up grid that tell in which order the pages land on the sheet,
// for single sheets, combination (two logical sheets, the second possibly
// upside down) and booklets.
#include "pageframe/preview.h"
#include "pdmodule.h"

#include <string.h>

namespace {

struct Digit {
    int number, upright, upsideDown;
};
const Digit kDigits[] = {
    {1, 307, 509},  {2, 309, 511},  {3, 311, 513},  {4, 313, 515},  {5, 315, 517},  {6, 317, 519}, {7, 319, 521},
    {8, 491, 0},    {9, 321, 523},  {10, 493, 0},   {11, 495, 0},   {12, 497, 0},   {13, 323, 525}, {16, 325, 527},
    {17, 499, 0},   {18, 501, 0},   {20, 503, 0},   {29, 505, 0},   {32, 507, 0},
};

// Corner lists by N-up code and cell layout; columns: orders 4, 5, 6, 7.
const int kList2x2[4][4] = {{1, 2, 3, 4}, {1, 3, 2, 4}, {2, 1, 4, 3}, {3, 1, 4, 2}};
const int kList3x2[4][4] = {{1, 3, 4, 6}, {1, 5, 2, 6}, {3, 1, 6, 4}, {5, 1, 6, 2}};
const int kList2x3[4][4] = {{1, 2, 5, 6}, {1, 4, 3, 6}, {2, 1, 6, 5}, {4, 1, 6, 3}};
const int kList3x3[4][4] = {{1, 3, 7, 9}, {1, 7, 3, 9}, {3, 1, 9, 7}, {7, 1, 9, 3}};
const int kList4x4[4][4] = {{1, 4, 13, 16}, {1, 13, 4, 16}, {4, 1, 16, 13}, {13, 1, 16, 4}};

const int kPagesPerHalf[6] = {1, 2, 4, 6, 9, 16};

// The corner list of u (bThreeCols: the six-page layout of three columns
// and two rows), or null for an order outside 4-7.
const int *CornerList(int u, bool bThreeCols, int order)
{
    if (order < 4 || order > 7)
        return nullptr;
    switch (u) {
    case 2: return kList2x2[order - 4];
    case 3: return bThreeCols ? kList3x2[order - 4] : kList2x3[order - 4];
    case 4: return kList3x3[order - 4];
    case 5: return kList4x4[order - 4];
    default: return nullptr;
    }
}

SIZE DigitSize(int n)
{
    SIZE s = {n < 10 ? 11 : 19, 13};
    return s;
}

RECT Rc(LONG l, LONG t, LONG r, LONG b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

// A label at the bottom centre of its cell (or the top when upside down).
PAGELABEL Label(const RECT &cell, int number, bool upside, int half, int corner, bool top)
{
    PAGELABEL l;
    memset(&l, 0, sizeof l);
    l.rcCell = cell;
    l.nNumber = number;
    l.bUpsideDown = upside;
    l.nHalf = half;
    l.nCorner = corner;
    SIZE s = DigitSize(number);
    l.x = cell.left + (cell.right - cell.left - s.cx) / 2;
    l.y = top ? cell.top + 1 : cell.bottom - s.cy - 1;
    return l;
}

// The label in its cell's own corner (nine and sixteen pages on halves).
void TuckIntoCorner(PAGELABEL *l)
{
    SIZE s = DigitSize(l->nNumber);
    const RECT &c = l->rcCell;
    l->x = (l->nCorner & 1) ? c.right - s.cx - 1 : c.left + 1;
    l->y = (l->nCorner & 2) ? c.bottom - s.cy - 1 : c.top + 1;
}

int SingleSheet(const RECT &B, const OEMDEV *o, int u, int L, PAGELABEL *out)
{
    const LONG x0 = B.left, y0 = B.top, W = B.right - B.left, H = B.bottom - B.top;
    const int order = o->nPageLayout;
    if (u == 0) {
        out[0] = Label(B, 1, false, 0, 0, false);
        return 1;
    }
    if (u == 1) {
        // Pages 2 and 1 for orders 1 and 3 whichever way the sheet lies, as
        // the renderer places them.
        const bool rev = order == 1 || order == 3;
        RECT a = L ? Rc(x0, y0, x0 + W / 2, y0 + H) : Rc(x0, y0, x0 + W, y0 + H / 2);
        RECT b = L ? Rc(x0 + W / 2, y0, x0 + W, y0 + H) : Rc(x0, y0 + H / 2, x0 + W, y0 + H);
        out[0] = Label(a, rev ? 2 : 1, false, 0, 0, false);
        out[1] = Label(b, rev ? 1 : 2, false, 0, 3, false);
        return 2;
    }
    LONG cw, ch, farX, farY;
    switch (u) {
    case 2: cw = W / 2; ch = H / 2; farX = W / 2; farY = H / 2; break;
    case 3:
        if (L) { cw = W / 3; ch = H / 2; farX = W * 2 / 3; farY = H / 2; }
        else { cw = W / 2; ch = H / 3; farX = W / 2; farY = H * 2 / 3; }
        break;
    case 4: cw = W / 3; ch = H / 3; farX = W * 2 / 3; farY = H * 2 / 3; break;
    default: cw = W / 4; ch = H / 4; farX = W * 3 / 4; farY = H * 3 / 4; break;
    }
    const int *q = CornerList(u, L != 0, order);
    if (!q)
        return 0;
    RECT cells[4] = {Rc(x0, y0, x0 + cw, y0 + ch), Rc(x0 + farX, y0, x0 + W, y0 + ch),
                     Rc(x0, y0 + farY, x0 + cw, y0 + H), Rc(x0 + farX, y0 + farY, x0 + W, y0 + H)};
    if (u == 2) {
        cells[0] = Rc(x0, y0, x0 + W / 2, y0 + H / 2);
        cells[1] = Rc(x0 + W / 2, y0, x0 + W, y0 + H / 2);
        cells[2] = Rc(x0, y0 + H / 2, x0 + W / 2, y0 + H);
        cells[3] = Rc(x0 + W / 2, y0 + H / 2, x0 + W, y0 + H);
    }
    for (int i = 0; i < 4; i++)
        out[i] = Label(cells[i], q[i], false, 0, i, false);
    return 4;
}

// The cells of the two halves: four per half (two for 2-up, one without
// N-up), half 1 first.
int HalfCells(const RECT &B, int u, int L, RECT *cells)
{
    const LONG x0 = B.left, y0 = B.top, W = B.right - B.left, H = B.bottom - B.top;
    const LONG c = x0 + W / 2, m = y0 + H / 2;
    auto quad = [&](RECT *dst, LONG l1, LONG r1, LONG l2, LONG r2, LONG t1, LONG b1, LONG t2, LONG b2) {
        dst[0] = Rc(l1, t1, r1, b1);
        dst[1] = Rc(l2, t1, r2, b1);
        dst[2] = Rc(l1, t2, r1, b2);
        dst[3] = Rc(l2, t2, r2, b2);
    };
    switch (u) {
    case 0:
        cells[0] = L ? Rc(x0, y0, c, y0 + H) : Rc(x0, y0, x0 + W, m);
        cells[1] = L ? Rc(c, y0, x0 + W, y0 + H) : Rc(x0, m, x0 + W, y0 + H);
        return 1;
    case 1:
        if (L) {
            cells[0] = Rc(x0, y0, c, m);
            cells[1] = Rc(x0, m, c, y0 + H);
            cells[2] = Rc(c, y0, x0 + W, m);
            cells[3] = Rc(c, m, x0 + W, y0 + H);
        } else {
            cells[0] = Rc(x0, y0, c, m - 1);
            cells[1] = Rc(c, y0, x0 + W, m - 1);
            cells[2] = Rc(x0, m + 1, c, y0 + H);
            cells[3] = Rc(c, m + 1, x0 + W, y0 + H);
        }
        return 2;
    case 2:
        if (L) {
            quad(cells, x0, x0 + W / 4, x0 + W / 4, c, y0, m, m, y0 + H);
            quad(cells + 4, c, x0 + W / 2 + W / 4, x0 + W / 2 + W / 4, x0 + W, y0, m, m, y0 + H);
        } else {
            quad(cells, x0, c, c, x0 + W, y0, y0 + H / 4, y0 + H / 4 - 1, m - 1);
            quad(cells + 4, x0, c, c, x0 + W, m + 1, y0 + H / 2 + H / 4 + 1, y0 + H / 2 + H / 4, y0 + H);
        }
        return 4;
    case 3:
        if (L) {
            quad(cells, x0, x0 + W / 4, x0 + W / 4, c - 1, y0, y0 + H / 3, y0 + (H / 3) * 2, y0 + H);
            quad(cells + 4, c + 1, x0 + W / 2 + W / 4, x0 + W - W / 4, x0 + W, y0, y0 + H / 3, y0 + (H / 3) * 2,
                 y0 + H);
        } else {
            quad(cells, x0, x0 + W / 3, x0 + (W / 3) * 2, x0 + W, y0, y0 + H / 4, y0 + H / 4 - 1, m - 1);
            quad(cells + 4, x0, x0 + W / 3, x0 + (W / 3) * 2, x0 + W, m + 1, y0 + H / 2 + H / 4 + 1,
                 y0 + H / 2 + H / 4, y0 + H);
        }
        return 4;
    case 4:
        if (L) {
            const LONG d = W / 6;
            quad(cells, x0, x0 + d, c - d - 1, c - 1, y0, y0 + H / 3, y0 + (H / 3) * 2, y0 + H);
            quad(cells + 4, c + 1, c + d + 1, x0 + W - d, x0 + W, y0, y0 + H / 3, y0 + (H / 3) * 2, y0 + H);
        } else {
            const LONG d = H / 6;
            quad(cells, x0, x0 + W / 3, x0 + (W / 3) * 2, x0 + W, y0, y0 + d, y0 + 2 * d - 1, m - 1);
            quad(cells + 4, x0, x0 + W / 3, x0 + (W / 3) * 2, x0 + W, m + 2, m + d + 2, y0 + H - d, y0 + H);
        }
        return 4;
    default:
        if (L) {
            const LONG d = W / 8;
            quad(cells, x0, x0 + d, c - d, c - 1, y0, y0 + H / 4, y0 + H - H / 4, y0 + H);
            quad(cells + 4, c + 1, c + d + 1, x0 + W - d, x0 + W, y0, y0 + H / 4, y0 + H - H / 4, y0 + H);
        } else {
            const LONG d = H / 8;
            quad(cells, x0, x0 + W / 4, x0 + (W / 4) * 3, x0 + W, y0, y0 + d, y0 + 3 * d, m - 1);
            quad(cells + 4, x0, x0 + W / 4, x0 + (W / 4) * 3, x0 + W, m + 1, m + d + 1, y0 + H - d, y0 + H);
        }
        return 4;
    }
}

// The label records of the two-half layouts (see TwoHalves); a booklet's
// spread numbers on from the half it reads first.
enum { kRecordContinue = 0, kRecordAlike = 1, kRecordFirstTurned = 2, kRecordSecondTurned = 3, kRecordBackward = 4 };

// A two-half layout; 0 when it refuses.  The record: 0 the second half
// numbers on from the first, 1 both halves alike, 2 and 3 the first or the
// second half upside down in reverse cell order, 4 the first half numbers
// on from the second.
int TwoHalves(const RECT &B, const OEMDEV *o, int u, int L, bool booklet, int record, PAGELABEL *out)
{
    const int order = o->nPageLayout;
    int q[4] = {1, 0, 0, 0};
    const int *list = q;
    if (u == 1) {
        bool rev;
        if (booklet) {
            if (order >= 4)
                return 0;
            rev = order == 1 || order == 3;
        } else if (L) {
            if (order != 2 && order != 3)
                return 0;
            rev = order == 3;
        } else {
            if (order != 0 && order != 1)
                return 0;
            rev = order == 1;
        }
        q[0] = rev ? 2 : 1;
        q[1] = rev ? 1 : 2;
    } else if (u >= 2) {
        list = CornerList(u, u == 3 && !L, order);
        if (!list)
            return 0;
    }
    RECT cells[8];
    const int n = HalfCells(B, u, L, cells);
    const int N = kPagesPerHalf[u];
    int count = 0;
    for (int h = 0; h < 2; h++) {
        const bool turned = (record == kRecordFirstTurned && h == 0) || (record == kRecordSecondTurned && h == 1);
        for (int i = 0; i < n; i++) {
            int label = turned ? list[n - 1 - i] : list[i];
            if ((record == kRecordContinue && h == 1) || (record == kRecordBackward && h == 0))
                label += N;
            int corner = n == 4 ? i : (n == 2 ? i * 3 : 0);
            PAGELABEL l = Label(cells[h * n + i], label, turned, h + 1, corner, turned && u <= 3);
            if (u >= 4)
                TuckIntoCorner(&l);
            out[count++] = l;
        }
    }
    return count;
}

}  // namespace

int PageDigitImage(int nNumber, BOOL bUpsideDown)
{
    for (const Digit &d : kDigits)
        if (d.number == nNumber)
            return bUpsideDown ? d.upsideDown : d.upright;
    return 0;
}

int GetPageNumberLabels(const RECT *pB, const OEMDEV *o, int L, PAGELABEL *pOut)
{
    if (!pB || !o || !pOut)
        return 0;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    const int u = v.u;
    int r = 0;
    if (o->bLayout && o->nLayoutMode >= 1 && o->nLayoutMode <= 5)
        r = o->nLayoutMode == 1 ? 1 : ((o->nLayoutMode == 2 || o->nLayoutMode == 4) ? 2 : 3);
    int n = 0;
    if (v.bBooklet) {
        // The pages of a spread are numbered on in the order it reads, so
        // that the two halves tell which comes first.
        n = TwoHalves(*pB, o, u, L, true, BookletReadsFromSecondHalf(o, L) ? kRecordBackward : kRecordContinue, pOut);
    } else if (o->bLayout) {
        const int m = o->nLayoutMode;
        if (m <= 1 || (m <= 3 && L) || (m >= 4 && m <= 5 && !L))
            n = TwoHalves(*pB, o, u, L, false, r, pOut);
    }
    if (n)
        return n;
    return SingleSheet(*pB, o, u, L, pOut);
}

void DrawPageNumbers(HDC hdc, const RECT *pB, const OEMDEV *o, int L)
{
    PAGELABEL labels[PAGELABEL_MAX];
    const int n = GetPageNumberLabels(pB, o, L, labels);
    for (int i = 0; i < n; i++) {
        const int img = PageDigitImage(labels[i].nNumber, labels[i].bUpsideDown);
        if (img)
            DrawMaskedBitmap(hdc, img, img + 1, labels[i].x, labels[i].y);
    }
}
