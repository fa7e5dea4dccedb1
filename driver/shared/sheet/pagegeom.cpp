// The record's page in 0.1 mm and in dots with the printer's margins.
#include "pdbase.h"
#include "sheet/pagegeom.h"
#include "feature/paperid.h"

#include <string.h>

namespace {

// The four margins of a paper (0.1 mm or dots): left, top, right, bottom.
struct Margins {
    LONG l = 0, t = 0, r = 0, b = 0;
};

bool IsLandscape(LONG o) { return o == OEMDEV_ORIENT_LANDSCAPE; }

Margins RowMargins(const PAPERSIZEITEM *row)
{
    RECT rc;
    // Copied as bytes, so the read doesn't depend on how the field is aligned inside the packed
    // row.
    memcpy(&rc, (const BYTE *)row + offsetof(PAPERSIZEITEM, rcPaperMargin), sizeof rc);
    Margins m;
    m.l = rc.left, m.t = rc.top, m.r = rc.right, m.b = rc.bottom;
    return m;
}

// The resolution row of a six-row table whose dpi matches.
bool FindResRow(const BYTE *rows, LONG dpi, Margins *pm)
{
    for (int i = 0; i < 6; i++) {
        PAPERRESMARGIN r;
        memcpy(&r, rows + i * sizeof(PAPERRESMARGIN), sizeof r);
        if (r.nResolution == dpi) {
            pm->l = r.rcMargin.left, pm->t = r.rcMargin.top, pm->r = r.rcMargin.right, pm->b = r.rcMargin.bottom;
            return true;
        }
    }
    return false;
}

Margins ResolutionMargins(const FEATURESET *pfs, LONG dpi)
{
    RECT rc;
    GetResolutionMargins(pfs, &rc, dpi);
    Margins m;
    m.l = rc.left, m.t = rc.top, m.r = rc.right, m.b = rc.bottom;
    return m;
}

// The device margins in dots of a paper row at the horizontal resolution:
// its resolution row for that dpi, else its margins in 0.1 mm converted,
// else the feature set's.
Margins DeviceMargins(const FEATURESET *pfs, const PAPERSIZEITEM *row, LONG dpi)
{
    Margins m;
    // A row flagged for resolution margins but without an entry for this dpi goes straight to the
    // feature set's margins. Its own rcPaperMargin is read only when bPaperResMargin is clear.
    if (row && row->bPaperResMargin) {
        if (!FindResRow((const BYTE *)row + offsetof(PAPERSIZEITEM, PaperResMargin), dpi, &m))
            m = ResolutionMargins(pfs, dpi);
    } else if (row && row->bPaperMargin) {
        Margins t = RowMargins(row);
        m.l = TenthsToDots(t.l, dpi), m.t = TenthsToDots(t.t, dpi);
        m.r = TenthsToDots(t.r, dpi), m.b = TenthsToDots(t.b, dpi);
    } else {
        m = ResolutionMargins(pfs, dpi);
    }
    return m;
}

// The exact dot size of a paper row at dpi; false when it has none.
bool ExactDots(const PAPERSIZEITEM *row, LONG dpi, LONG *pcx, LONG *pcy)
{
    if (!row || !row->bPaperDotSize)
        return false;
    for (int i = 0; i < 6; i++) {
        PAPERDOTSIZE d;
        memcpy(&d, (const BYTE *)row + offsetof(PAPERSIZEITEM, PaperDotSize) + i * sizeof d, sizeof d);
        // The test of dpi itself keeps a resolution of 0 from matching a zero-filled entry and
        // yielding a size of 0.
        if (d.nResolution == dpi && dpi) {
            *pcx = d.nWidth;
            *pcy = d.nLength;
            return true;
        }
    }
    return false;
}

}  // namespace

LONG TenthsToDots(LONG m, LONG dpi)
{
    // Adding 127, half of 254, rounds to the nearest thousandth of an inch, and the dots are then
    // cut down. For m = 2970 at 600 dpi: 2970127 / 254 = 11693, and 11693 x 600 / 1000 = 7015. The
    // 64-bit steps keep the products from overflowing.
    return (LONG)((LONGLONG)dpi * (((LONGLONG)m * 1000 + 127) / 254) / 1000);
}

void GetResolutionMargins(const FEATURESET *pfs, RECT *prc, LONG dpi)
{
    // Zeroed first, so a null feature set gives margins of 0.
    memset(prc, 0, sizeof *prc);
    if (!pfs)
        return;
    Margins m;
    // A margin stored in dots for this dpi is preferred; the 0.1 mm margins are converted only
    // when the table has no such row.
    if (FindResRow((const BYTE *)pfs + offsetof(FEATURESET, UserPaperResMargin), dpi, &m)) {
        prc->left = m.l, prc->top = m.t, prc->right = m.r, prc->bottom = m.b;
        return;
    }
    RECT d;
    memcpy(&d, (const BYTE *)pfs + offsetof(FEATURESET, rcUserPaperMargin), sizeof d);
    prc->left = TenthsToDots(d.left, dpi);
    prc->top = TenthsToDots(d.top, dpi);
    prc->right = TenthsToDots(d.right, dpi);
    prc->bottom = TenthsToDots(d.bottom, dpi);
}

void CalcSheetGeometry(const FEATURESET *pfs, PAGEGEOMETRY *pg, const OEMDEV *poem, LONG o, LONG cx, LONG cy,
                       const RECT *prcMargin, const PAPERSIZEITEM *marginRow, BOOL bMarginRowKnown,
                       const PAPERSIZEITEM *dotRow)
{
    memset(pg, 0, sizeof *pg);
    Margins m;
    m.l = prcMargin->left, m.t = prcMargin->top, m.r = prcMargin->right, m.b = prcMargin->bottom;
    const bool land = IsLandscape(o);
    // cx, cy and the margins describe the upright paper, so the margins come off before the axes
    // are swapped for landscape. Paper of 2100 x 2970 becomes a page 2970 wide and 2100 high.
    LONG pw = cx - m.l - m.r, ph = cy - m.t - m.b;
    pg->cxPaper = land ? cy : cx;
    pg->cyPaper = land ? cx : cy;
    pg->cxPrintable = land ? ph : pw;
    pg->cyPrintable = land ? pw : ph;
    const LONG resoH = poem->nResoH, resoV = poem->nResoV;
    // dpiA runs along the page's width and dpiB along its height. In landscape the width lies
    // along the paper's length, hence the vertical resolution.
    const LONG dpiA = land ? resoV : resoH, dpiB = land ? resoH : resoV;

    // Both axes take their device margins at the horizontal resolution.
    Margins d = bMarginRowKnown ? DeviceMargins(pfs, marginRow, resoH) : ResolutionMargins(pfs, resoH);

    LONG w = 0, h = 0, ex, ey;
    // The table holds upright sizes, so landscape takes its length as the width. Width and height
    // are looked up separately: with unequal resolutions one may be exact and the other computed.
    // The computed size is cut down: 2970 at 600 dpi is 1782000 / 254 = 7015.
    if (ExactDots(dotRow, dpiA, &ex, &ey))
        w = land ? ey : ex;
    else
        w = (LONG)((ULONG)pg->cxPaper * (ULONG)dpiA / 254u);
    if (ExactDots(dotRow, dpiB, &ex, &ey))
        h = land ? ex : ey;
    else
        h = (LONG)((ULONG)pg->cyPaper * (ULONG)dpiB / 254u);
    pg->cxPaperDots = w;
    pg->cyPaperDots = h;

    if (!land) {
        pg->xMarginDots = d.l;
        pg->yMarginDots = d.t;
        pg->cxPrintableDots = w - (d.l + d.r);
        pg->cyPrintableDots = h - (d.t + d.b);
    } else {
        // Turning the page brings another paper edge to its left: the bottom edge normally, the
        // top edge with bLandscape270. The top of the page is then the paper's left or right edge.
        if (!poem->bLandscape270) {
            pg->xMarginDots = d.b;
            pg->yMarginDots = d.l;
        } else {
            pg->xMarginDots = d.t;
            pg->yMarginDots = d.r;
        }
        // Both turns lose the same margins in total, so the printable size doesn't depend on
        // bLandscape270.
        pg->cxPrintableDots = w - (d.t + d.b);
        pg->cyPrintableDots = h - (d.l + d.r);
    }
}

void CalcPageGeometry(const FEATURESET *pfs, PAGEGEOMETRY *pg, BYTE abExtra[16], const OEMDEV *poem,
                      LONG nOrientation)
{
    const PAPERSIZEITEM *row = FindPaperRow(pfs, poem->nPaperSize);
    RECT m = {poem->rcMargin.left, poem->rcMargin.top, poem->rcMargin.right, poem->rcMargin.bottom};
    // The record's margins shape only the printable size in 0.1 mm; the dot fields use the device
    // margins. A paper without a row takes the feature set's margins and dots computed from
    // sizPaper.
    CalcSheetGeometry(pfs, pg, poem, nOrientation, poem->sizPaper.cx, poem->sizPaper.cy, &m, row, row != NULL, row);
    if (abExtra)
        memset(abExtra, 0, 16);
}

BOOL CheckPrintablePage(const FEATURESET *pfs, const OEMDEV *poem, LONG nOrientation, PAGEGEOMETRY *pg)
{
    PAGEGEOMETRY g;
    CalcPageGeometry(pfs, &g, NULL, poem, nOrientation);
    if (pg)
        *pg = g;
    // Judged in dots, after the device margins: a page 300 dots wide with left and right margins
    // of 150 each leaves 0 and is refused.
    return g.cxPrintableDots > 0 && g.cyPrintableDots > 0;
}
