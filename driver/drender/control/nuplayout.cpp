// Placement of pages on the sheet: the N-up layout table and cell orders,
// the cell grid and zoom, the per-cell origin, turns and scales, the binding
// and image shifts, the scaling of single pages and the cell borders.
#include "pdbase.h"
#include "control/nuplayout.h"
#include "devmode/sheetrules.h"
#include "feature/paperid.h"

#include <string.h>

namespace {

// One row of the table: the cells on a sheet, the sheet orientation (1 portrait, 2 landscape) for
// a portrait and for a landscape page, and the grid on either sheet. On both sheets the columns
// times the rows must equal the cells, because the cell positions are worked out from a single
// index.
struct LayoutRow {
    LONG cells;
    LONG sheetForPortrait, sheetForLandscape;
    LONG colsLandscape, rowsLandscape;     // on a landscape sheet
    LONG colsPortrait, rowsPortrait;       // on a portrait sheet
};

// Indexed directly by the row number, so the order of the rows is fixed by the N-up codes and
// NUPROW_BOOKLET. In the row for two pages, a portrait page takes a landscape sheet of 2 columns
// by 1 row, and a landscape page a portrait sheet of 1 by 2.
const LayoutRow kLayout[] = {
    {1, 1, 2, 1, 1, 1, 1},    // none
    {2, 2, 1, 2, 1, 1, 2},    // two pages
    {4, 1, 2, 2, 2, 2, 2},    // four
    {6, 2, 1, 3, 2, 2, 3},    // six
    {9, 1, 2, 3, 3, 3, 3},    // nine
    {16, 1, 2, 4, 4, 4, 4},   // sixteen
    {2, 2, 1, 2, 1, 1, 2},    // booklet composed by the driver
};

// Cell orders: columns by nPageLayout 5, 6, 7 and any other value.
const BYTE kOrder2[2][2] = {{0, 1}, {1, 0}};
// Each entry is a grid cell, counted row by row from the top left, and its index is the page's
// place in the sheet's sequence. {0, 2, 1, 3} puts the second page in cell 2, below the first, and
// so fills the left column first; {1, 0, 3, 2} runs from right to left along each row.
const BYTE kOrder4[4][4] = {{0, 2, 1, 3}, {1, 0, 3, 2}, {1, 3, 0, 2}, {0, 1, 2, 3}};
// Six pages need two tables because the grid changes with the sheet: 2 columns by 3 rows here, 3
// by 2 on a landscape sheet. Running down the left column is 0, 2, 4 here but 0, 3 there.
const BYTE kOrder6Portrait[4][6] = {
    {0, 2, 4, 1, 3, 5}, {1, 0, 3, 2, 5, 4}, {1, 3, 5, 0, 2, 4}, {0, 1, 2, 3, 4, 5}};
const BYTE kOrder6Landscape[4][6] = {
    {0, 3, 1, 4, 2, 5}, {2, 1, 0, 5, 4, 3}, {2, 5, 1, 4, 0, 3}, {0, 1, 2, 3, 4, 5}};
const BYTE kOrder9[4][9] = {{0, 3, 6, 1, 4, 7, 2, 5, 8},
                            {2, 1, 0, 5, 4, 3, 8, 7, 6},
                            {2, 5, 8, 1, 4, 7, 0, 3, 6},
                            {0, 1, 2, 3, 4, 5, 6, 7, 8}};
const BYTE kOrder16[4][16] = {{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15},
                              {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12},
                              {3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12},
                              {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};

int OrderColumn(LONG nPageLayout)
{
    return (nPageLayout >= 5 && nPageLayout <= 7) ? (int)(nPageLayout - 5) : 3;
}

// A row outside the table gives the row for no layout. Its cells, columns and rows are all 1, so
// the callers that divide by them or take a remainder never meet a zero.
const LayoutRow &Row(LONG row)
{
    return (row >= 0 && row <= NUPROW_BOOKLET) ? kLayout[row] : kLayout[0];
}

const FEATURESET *Fs(const XLPDEV *pdev) { return pdev->pRun->pFeatureSet; }
WORD DefPaper(const XLPDEV *pdev) { return pdev->pRun->wDefaultPaperId; }

bool Cells(const XLPDEV *pdev) { return IsCellLayout(pdev) != FALSE; }

// Appends to the list and leaves n as the caller set it, so a list must start with n at 0. A null
// list is ignored, and a step past NUP_MAX_STEPS is dropped without notice; the longest cell
// transform built here has 11 steps.
void Add(NUPSTEPS *out, LONG kind, LONG x = 0, LONG y = 0)
{
    if (out && out->n < NUP_MAX_STEPS)
        out->a[out->n++] = NUPSTEP{kind, x, y};
}

LONG Max(LONG a, LONG b) { return a > b ? a : b; }

// Right and bottom margins of a geometry, dots.
LONG RightMargin(const PAGEGEOMETRY &g) { return g.cxPaperDots - g.cxPrintableDots - g.xMarginDots; }
LONG BottomMargin(const PAGEGEOMETRY &g) { return g.cyPaperDots - g.cyPrintableDots - g.yMarginDots; }

// An even side count means a front side, an odd one a back side. The binding width, the direction
// of the shift and the set of image shift values all depend on it.
bool BackSide(const XLPDEV *pdev) { return (pdev->nSideCount & 1) != 0; }

// The binding code after automatic resolution and the turn for the sheet.
LONG ResolvedBinding(const XLPDEV *pdev, const NUPBINDING *pb)
{
    const OEMDEV *o = PdevOem(pdev);
    LONG code = pb->nBinding;
    // The automatic code has to become an edge first, since GetEffectiveBinding only exchanges
    // concrete codes and would return the automatic one unchanged.
    if (code == OEMDEV_BIND_AUTO) {
        LONG paper = GetOutPaperId(Fs(pdev), o->nPaperSize, o->nOutPaperSize);
        code = GetAutoBindingEdge(Fs(pdev), paper, (int)pb->nOrientation, o);
    }
    // The third argument is true when bLandscape270 is 0, which is the case of landscape turned by
    // 90 degrees.
    return GetEffectiveBinding(Fs(pdev), pb->nOrientation, o->bLandscape270 == 0, code);
}

LONG BindingWidthMm(const XLPDEV *pdev, const NUPBINDING *pb)
{
    return BackSide(pdev) ? pb->nBindingDown : pb->nBindingUp;
}

void Geometry(const XLPDEV *pdev, LONG orientation, PAGEGEOMETRY *g)
{
    GetPageGeometry(Fs(pdev), DefPaper(pdev), g, PdevOem(pdev), orientation);
}

// The binding zoom as a percentage for the cell arithmetic (100 without a
// reduction).
LONG BindingPercent(const XLPDEV *pdev, const NUPBINDING *pb) { return CalcBindingZoom(pdev, pb) / 10000; }

bool BindingReduces(const NUPBINDING &b) { return b.bBinding && b.nBindingMode == 1; }

// The user's zoom relative to the fit of the document on the output paper,
// millionths: nScale x 100 / fit x 10,000.
LONG UserScale(const XLPDEV *pdev)
{
    LONG z = CalcFitOutputZoom(pdev);
    // The division comes before the last multiplication, so the result moves in whole percents:
    // nScale 70 with a fit of 141 gives 7000 / 141 = 49, thus 490,000. A fit of 0 leaves the page
    // at 100 %.
    return z ? (LONG)((LONGLONG)PdevOem(pdev)->nScale * 100 / z * 10000) : 1000000;
}

// The reduction that keeps the binding margin, when binding mode 1 is on.
void AddBindingScale(const XLPDEV *pdev, const NUPSTATE *st, NUPSTEPS *out)
{
    NUPBINDING b;
    GetBindingValues(pdev, st, &b);
    if (BindingReduces(b)) {
        LONG z = CalcBindingZoom(pdev, &b);
        Add(out, NUPSTEP_SCALE, z, z);
    }
}

}  // namespace

// ---- the layout table ----------------------------------------------------------

LONG GetNupLayoutRow(const XLPDEV *pdev)
{
    // The booklet is asked for first, so it wins over an N-up code in the settings. Codes outside
    // 1 to 5 count as no layout.
    if (IsDriverBooklet(pdev))
        return NUPROW_BOOKLET;
    LONG n = GetNupLayout(PdevOem(pdev));
    return (n >= 1 && n <= 5) ? n : NUPROW_NONE;
}

LONG NupCellCount(LONG row) { return Row(row).cells; }

LONG NupSheetOrientation(LONG row, LONG nPageOrientation)
{
    return nPageOrientation == OEMDEV_ORIENT_PORTRAIT ? Row(row).sheetForPortrait : Row(row).sheetForLandscape;
}

void NupGrid(LONG row, LONG nSheetOrientation, LONG *pnCols, LONG *pnRows)
{
    const LayoutRow &r = Row(row);
    bool portrait = nSheetOrientation == OEMDEV_ORIENT_PORTRAIT;
    *pnCols = portrait ? r.colsPortrait : r.colsLandscape;
    *pnRows = portrait ? r.rowsPortrait : r.rowsLandscape;
}

const BYTE *NupCellOrder(LONG row, LONG nPageLayout, LONG nSheetOrientation)
{
    int c = OrderColumn(nPageLayout);
    // Two cells have only two possible orders, chosen by nPageLayout 1 or 3 and not by the column
    // used for the larger grids. Row 0 gets the identity, of which only the first entry is
    // reached.
    switch (row) {
    case 1:
    case NUPROW_BOOKLET:
        return kOrder2[(nPageLayout == 1 || nPageLayout == 3) ? 1 : 0];
    case 2: return kOrder4[c];
    case 3: return nSheetOrientation == OEMDEV_ORIENT_PORTRAIT ? kOrder6Portrait[c] : kOrder6Landscape[c];
    case 4: return kOrder9[c];
    case 5: return kOrder16[c];
    default: return kOrder16[3];   // the identity
    }
}

LONG LaidOrientation(const XLPDEV *pdev)
{
    const LONG o = PdevOem(pdev)->nOrientation;
    return Cells(pdev) ? NupSheetOrientation(GetNupLayoutRow(pdev), o) : o;
}

BOOL NupIsFirstCell(const XLPDEV *pdev, LONG nCell)
{
    LONG cells = NupCellCount(GetNupLayoutRow(pdev));
    // nCell counts pages through the whole job, so with four cells the pages 0, 4 and 8 begin
    // sheets. Without cells the count is 1 and every page does.
    return nCell % cells == 0;
}

// ---- cells -------------------------------------------------------------------------

void CalcNupCells(const XLPDEV *pdev, NUPSTATE *st)
{
    const LONG row = GetNupLayoutRow(pdev);
    PAGEGEOMETRY S;
    Geometry(pdev, st->nSheetOrientation, &S);
    const PAGEGEOMETRY &D = pdev->geomPage;
    LONG cols, rows;
    NupGrid(row, st->nSheetOrientation, &cols, &rows);
    const LONG R = RightMargin(S), B = BottomMargin(S), L = S.xMarginDots, T = S.yMarginDots;
    // The wider of the two opposite margins is taken off both sides before the division, and the
    // remainder of the division is left unused.
    const LONG W = (S.cxPaperDots - 2 * Max(R, L)) / cols;
    const LONG H = (S.cyPaperDots - 2 * Max(B, T)) / rows;
    // The page lies turned in its cell for two and six pages and the booklet.
    const bool turned = row == 1 || row == 3 || row == NUPROW_BOOKLET;
    // For a turned page, width and height change places before they are compared with the cell.
    const LONG dw = turned ? D.cyPaperDots : D.cxPaperDots;
    const LONG dh = turned ? D.cxPaperDots : D.cyPaperDots;
    LONG zoom = 1000000;
    if (dw > 0 && dh > 0) {
        // Dividing before the factor 100 gives zooms in steps of 0.01 %: a cell 3000 dots wide and
        // a page of 7000 give 30,000,000 / 7000 = 4285, thus 428,500. The smaller ratio is used
        // for both axes, so the page fits the cell without distortion.
        LONGLONG zx = (LONGLONG)W * 10000 / dw * 100, zy = (LONGLONG)H * 10000 / dh * 100;
        zoom = (LONG)(zx < zy ? zx : zy);
    }
    LONGLONG sw = turned ? (LONGLONG)(D.cyPaperDots - B - T) : (LONGLONG)(D.cxPaperDots - R - L);
    LONGLONG sh = turned ? (LONGLONG)(D.cxPaperDots - R - L) : (LONGLONG)(D.cyPaperDots - B - T);
    // The zoom is a multiple of 100 here, so zoom / 100 loses nothing; only the last division
    // cuts. A width of 6800 at 428,500 becomes 6800 * 4285 / 10000 = 2913, and in a cell of 3000
    // the centring offset is 43.
    st->cxScaled = (LONG)(sw * (zoom / 100) / 10000);
    st->cyScaled = (LONG)(sh * (zoom / 100) / 10000);
    st->nZoomX = st->nZoomY = zoom;
    st->cxCell = W;
    st->cyCell = H;
    st->xCentre = (W - st->cxScaled) / 2;
    st->yCentre = (H - st->cyScaled) / 2;
    const LONG n = NupCellCount(row);
    for (LONG i = 0; i < NUP_MAX_CELLS; i++) {
        if (i < n) {
            // Cells are numbered along the rows: with 2 columns, cell 3 lies one cell width to the
            // right and one cell height down. Unused entries are cleared, so nothing stays from a
            // larger layout.
            st->aptCell[i].x = L + W * (i % cols);
            st->aptCell[i].y = T + H * ((i / cols) % rows);
        } else {
            st->aptCell[i].x = st->aptCell[i].y = 0;
        }
    }
}

// The order and the grid are worked out again for each page from the settings then in force, and
// BeginNupCell relies on both. The binding group, in contrast, stays as the sheet's first cell
// recorded it.
void PlaceNupCell(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out)
{
    const OEMDEV *o = PdevOem(pdev);
    const LONG row = GetNupLayoutRow(pdev);
    if (row == NUPROW_NONE)
        return;
    st->pOrder = NupCellOrder(row, o->nPageLayout, st->nSheetOrientation);
    CalcNupCells(pdev, st);
    BeginNupCell(pdev, st, nCell, out);
}

namespace {

// The cell's own origin, turns, scales and clip (the shifts record the
// sheet's binding group at its first cell).
void CellSteps(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out)
{
    const OEMDEV *o = PdevOem(pdev);
    SetCellTransform(pdev, st, nCell, out);
    Add(out, NUPSTEP_SCALE, st->nZoomX, st->nZoomY);
    // The user's own scale acts on top of the cell zoom, and only when automatic scaling is off.
    if (!o->bScaleAuto) {
        LONG s = UserScale(pdev);
        Add(out, NUPSTEP_SCALE, s, s);
    }
    AddBindingScale(pdev, st, out);
    Add(out, NUPSTEP_PAGECLIP);
}

}  // namespace

void BeginNupCell(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out)
{
    const OEMDEV *o = PdevOem(pdev);
    // A later cell first goes back to the default page transform, since the previous cell's
    // origin, turns and scales would otherwise add up with its own. The first cell gets no such
    // step.
    if (!NupIsFirstCell(pdev, nCell)) {
        Add(out, NUPSTEP_DEFAULTCTM);
        Add(out, NUPSTEP_SCALE, 1000000, 1000000);
    } else {
        // The orientation and the half turn are kept so that SetCellTransform can compare later
        // pages with the one that began the sheet. They must be recorded before CellSteps runs.
        st->sheet.nOrientation = LaidOrientation(pdev);
        st->sheet.bRotate180 = o->bRotate180;
        st->sheet.nBinding = o->nBinding;
    }
    CellSteps(pdev, st, nCell, out);
}

void RepeatNupCell(const XLPDEV *pdev, const NUPSTATE *st, LONG nCell, NUPSTEPS *out)
{
    // A copy: the sheet's recorded state stays as its first cell left it.
    NUPSTATE copy = *st;
    // Unlike BeginNupCell, this resets even for a sheet's first cell, because that cell's own
    // transform is already in force.
    Add(out, NUPSTEP_DEFAULTCTM);
    Add(out, NUPSTEP_SCALE, 1000000, 1000000);
    CellSteps(pdev, &copy, nCell, out);
}

void SetCellTransform(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out)
{
    const OEMDEV *o = PdevOem(pdev);
    const LONG row = GetNupLayoutRow(pdev);
    const LONG cells = NupCellCount(row);
    const BYTE *order = st->pOrder ? st->pOrder : NupCellOrder(row, o->nPageLayout, st->nSheetOrientation);
    // From page to grid cell: with four cells and nPageLayout 5, page 5 is the second on its
    // sheet, and entry 1 of the order is cell 2, the lower left one.
    const LONG h = order[nCell % cells];

    // All cells of a sheet share the shifts, so the sheet's binding group
    // is settled (recorded at its first cell) before the zoom is taken.
    LONG bx, by, ix, iy;
    GetPageShifts(pdev, st, nCell, &bx, &by, &ix, &iy);
    NUPBINDING b;
    GetBindingValues(pdev, st, &b);
    const LONG l = BindingPercent(pdev, &b);

    const POINTL c0 = st->aptCell[0];
    // The origin is written before the binding scale, so the reduction is worked into it here,
    // measured from the first cell. With that cell at 100, this one at 2100, a centring offset of
    // 50 and 95 %, x is 2050 * 95 / 100 + 100 = 2047.
    LONG x = (st->aptCell[h].x + st->xCentre - c0.x) * l / 100 + c0.x;
    LONG y = (st->aptCell[h].y + st->yCentre - c0.y) * l / 100 + c0.y;
    Add(out, NUPSTEP_ORIGIN, x + bx + ix, y + by + iy);

    // The page's size in its cell after the binding reduction. The turns below need it to move the
    // origin to another corner.
    LONG t = l * st->cxScaled / 100, u = l * st->cyScaled / 100;
    const LONG R = st->sheet.nOrientation, P = LaidOrientation(pdev), N = GetNupLayout(o), K = o->nBinding;
    const bool booklet = IsDriverBooklet(pdev) != FALSE;
    const bool manyUp = N == 2 || N == 4 || N == 5;
    const bool fewUp = N == 1 || N == 3 || booklet;
    int turn = 0;   // -1 left, +1 right
    // A page is turned only when its laid orientation differs from the one recorded for the sheet,
    // so the first cell, where the two are equal, never is. The direction follows the page's own
    // binding code: four pages on a sheet begun with 1, a page laid as 2 and code 0 give +90, code
    // 1 gives -90.
    if (manyUp && R == 1 && P == 2)
        turn = (K == 1 || K == 6 || K == 7 || K == 16 || K == 17) ? -1 : 1;
    else if (fewUp && R == 2 && P == 1)
        turn = booklet ? 1 : (K == 2 || K == 3 || K == 5 || K == 14 || K == 16 || K == 17) ? -1 : 1;
    else if (manyUp && R == 2 && P == 1)
        turn = (K == 4 || K == 15) ? 1 : -1;
    else if (fewUp && R == 1 && P == 2)
        turn = booklet ? -1 : (K == 0 || K == 14 || K == 15) ? 1 : -1;
    // Rotation is about the origin, so the origin first moves to the corner from which the turned
    // page falls back into its cell: the far end of the width for -90, of the height for +90.
    if (turn < 0) {
        Add(out, NUPSTEP_ORIGIN, t, 0);
        Add(out, NUPSTEP_ROTATION, -90);
    } else if (turn > 0) {
        Add(out, NUPSTEP_ORIGIN, 0, u);
        Add(out, NUPSTEP_ROTATION, 90);
    }
    // The axes have turned with the page, so width and height are exchanged for the half turn that
    // may follow.
    if (turn) {
        LONG s = t;
        t = u;
        u = s;
    }
    // Only a difference from the sheet's first page calls for the half turn. The origin moves to
    // the opposite corner first, which keeps the page within its cell.
    if ((o->bRotate180 != 0) != (st->sheet.bRotate180 != 0)) {
        Add(out, NUPSTEP_ORIGIN, t, u);
        Add(out, NUPSTEP_ROTATION, 180);
    }
}

// ---- single pages -----------------------------------------------------------------

namespace {

// Whether a page that is no N-up cell lies on an output paper of another
// size than its own: it is then placed where its scaled area lies.
bool OnOtherOutPaper(const XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    const FEATURESET *fs = Fs(pdev);
    bool sameSize = false;
    SIZEL siz;
    // Papers of equal size count as the same even if their identifiers differ. The extent is read
    // only when the call has supplied it.
    if (GetOutPaperExtentMargin(fs, o, &siz, NULL))
        sameSize = siz.cx == pdev->geomOut.cxPaper && siz.cy == pdev->geomOut.cyPaper;
    return !(IsOutPaperSameAsDoc(fs, o) || sameSize || o->bLayout || Cells(pdev));
}

// The fit of a page of geometry P on the output sheet: the output sheet's
// printable area against P's, the smaller of the two ratios.
LONG FitZoom(const XLPDEV *pdev, const PAGEGEOMETRY &P)
{
    // Per axis the ratio is cut to steps of 0.01 %: 4800 dots on the sheet against 6800 on the
    // page give 7058, thus 705,800. A page without a printable extent on an axis counts as 100 %
    // there.
    PAGEGEOMETRY G;
    Geometry(pdev, LaidOrientation(pdev), &G);
    LONGLONG zx = 1000000, zy = 1000000;
    if (P.cxPrintableDots > 0)
        zx = (LONGLONG)G.cxPrintableDots * 10000 / P.cxPrintableDots * 100;
    if (P.cyPrintableDots > 0)
        zy = (LONGLONG)G.cyPrintableDots * 10000 / P.cyPrintableDots * 100;
    return (LONG)(zx < zy ? zx : zy);
}

// Where the printable area of a page of geometry P lies on the output sheet
// at its fit, centred between the sheet's wider margins.
void ScaledArea(const XLPDEV *pdev, const PAGEGEOMETRY &P, LONG *px, LONG *py, LONG *pcx, LONG *pcy)
{
    PAGEGEOMETRY G;
    // The unlaid orientation is enough here, as the callers reach this function only for pages
    // without cells, where LaidOrientation returns the same value.
    Geometry(pdev, PdevOem(pdev)->nOrientation, &G);
    LONGLONG zx = P.cxPrintableDots > 0 ? (LONGLONG)G.cxPrintableDots * 10000 / P.cxPrintableDots * 100 : 1000000;
    LONGLONG zy = P.cyPrintableDots > 0 ? (LONGLONG)G.cyPrintableDots * 10000 / P.cyPrintableDots * 100 : 1000000;
    LONGLONG z = (zx < zy ? zx : zy) / 100;
    LONGLONG w = (LONGLONG)P.cxPrintableDots * z / 10000, h = (LONGLONG)P.cyPrintableDots * z / 10000;
    // The margins are scaled with the page. On a sheet of 5000 dots with 4800 printable and
    // margins of 100, a page of 6800 gets z 7058, width 4799 and margin 70, so x is 70 + (5000 -
    // 140 - 4799) / 2 = 100.
    LONGLONG mx = z * Max(G.xMarginDots, RightMargin(G)) / 10000;
    LONGLONG my = z * Max(G.yMarginDots, BottomMargin(G)) / 10000;
    *pcx = (LONG)w, *pcy = (LONG)h;
    *px = (LONG)(mx + (G.cxPaperDots - 2 * mx - w) / 2);
    *py = (LONG)(my + (G.cyPaperDots - 2 * my - h) / 2);
}

void AddPageShifts(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG *px, LONG *py)
{
    LONG bx, by, ix, iy;
    GetPageShifts(pdev, st, nCell, &bx, &by, &ix, &iy);
    *px += bx + ix;
    *py += by + iy;
}

}  // namespace

void SetPageShiftOrigin(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG *px, LONG *py)
{
    LONG x, y;
    // Without a change of paper the origin is simply the margin corner of geomOut; otherwise it is
    // the corner of the centred, scaled area. The shifts are added after that and are not scaled.
    if (!OnOtherOutPaper(pdev)) {
        x = pdev->geomOut.xMarginDots;
        y = pdev->geomOut.yMarginDots;
    } else {
        LONG cx, cy;
        CalcScaledPageArea(pdev, &x, &y, &cx, &cy);
    }
    AddPageShifts(pdev, st, nCell, &x, &y);
    *px = x;
    *py = y;
}

void GetFormOriginAndFit(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG cxForm, LONG cyForm, LONG *px, LONG *py,
                         LONG *pzoom)
{
    const OEMDEV *o = PdevOem(pdev);
    // The output paper's size against the document paper's as neither is
    // turned, so that a landscape page counts an output paper of its own
    // size as a portrait one does.
    SIZEL out;
    const bool otherSize = GetOutPaperExtentMargin(Fs(pdev), o, &out, NULL) &&
                           (out.cx != o->sizPaper.cx || out.cy != o->sizPaper.cy);
    PAGEGEOMETRY F;
    // The form's geometry is asked for last, once the page is known to be fitted to another paper.
    // When one condition fails, the form takes the page's own origin and zoom.
    if (!o->bScaleAuto || !otherSize || !OnOtherOutPaper(pdev) ||
        !GetFormPaperGeometry(pdev, cxForm, cyForm, LaidOrientation(pdev), &F)) {
        SetPageShiftOrigin(pdev, st, nCell, px, py);
        *pzoom = CalcAutoFitZoom(pdev, NULL, NULL);
        return;
    }
    LONG x, y, cx, cy;
    // F takes the place of geomOut in the same two computations that serve the page, so the origin
    // and the zoom belong together.
    ScaledArea(pdev, F, &x, &y, &cx, &cy);
    AddPageShifts(pdev, st, nCell, &x, &y);
    *px = x;
    *py = y;
    *pzoom = FitZoom(pdev, F);
}

void SetPageTransform(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out)
{
    const OEMDEV *o = PdevOem(pdev);
    LONG x, y;
    SetPageShiftOrigin(pdev, st, nCell, &x, &y);
    // The origin precedes the scales because it is in unscaled sheet dots. The binding reduction
    // comes as a second scale and multiplies with the first.
    Add(out, NUPSTEP_ORIGIN, x, y);
    LONG s = o->bScaleAuto ? CalcAutoFitZoom(pdev, NULL, NULL) : UserScale(pdev);
    Add(out, NUPSTEP_SCALE, s, s);
    AddBindingScale(pdev, st, out);
    // Poster pages get no page clip step.
    if (!(o->bNup && o->nNup >= OEMDEV_NUP_POSTER_FIRST && o->nNup <= OEMDEV_NUP_POSTER_LAST))
        Add(out, NUPSTEP_PAGECLIP);
}

LONG CalcAutoFitZoom(const XLPDEV *pdev, LONG *pzx, LONG *pzy)
{
    const LONG z = FitZoom(pdev, pdev->geomOut);
    if (pzx) *pzx = z;
    if (pzy) *pzy = z;
    return z;
}

void CalcScaledPageArea(const XLPDEV *pdev, LONG *px, LONG *py, LONG *pcx, LONG *pcy)
{
    const PAGEGEOMETRY &O = pdev->geomOut;
    // With cells the area is returned unscaled, since the cell zoom does the scaling.
    if (Cells(pdev)) {
        *px = O.xMarginDots, *py = O.yMarginDots;
        *pcx = O.cxPrintableDots, *pcy = O.cyPrintableDots;
        return;
    }
    ScaledArea(pdev, O, px, py, pcx, pcy);
}

// ---- shifts and the binding zoom -----------------------------------------------

void GetBindingValues(const XLPDEV *pdev, const NUPSTATE *st, NUPBINDING *pb)
{
    const OEMDEV *o = PdevOem(pdev);
    // With cells this returns what the sheet's first cell recorded, so GetPageShifts must have run
    // for that cell. A null state falls back to the settings.
    if (st && Cells(pdev)) {
        *pb = st->sheet;
        return;
    }
    pb->nOrientation = LaidOrientation(pdev);
    pb->bRotate180 = o->bRotate180;
    pb->nBinding = o->nBinding;
    pb->bBinding = o->bBinding;
    pb->nBindingUp = o->nBindingUp;
    pb->nBindingDown = o->nBindingDown;
    pb->bImgShift = o->bImgShift;
    pb->nBindingMode = o->nBindingMode;
}

void GetPageShifts(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG *pbx, LONG *pby, LONG *pix, LONG *piy)
{
    const OEMDEV *o = PdevOem(pdev);
    // Records the sheet's group only at its first cell; a later page with other binding settings
    // still takes these values, so all cells move together. The orientation and the half turn are
    // left alone here, as BeginNupCell records them.
    if (st && Cells(pdev) && NupIsFirstCell(pdev, nCell)) {
        st->sheet.nBinding = o->nBinding;
        st->sheet.bBinding = o->bBinding;
        st->sheet.nBindingUp = o->nBindingUp;
        st->sheet.nBindingDown = o->nBindingDown;
        st->sheet.bImgShift = o->bImgShift;
        st->sheet.nBindingMode = o->nBindingMode;
    }
    NUPBINDING b;
    GetBindingValues(pdev, st, &b);
    GetBindingShift(pdev, &b, pbx, pby);
    GetImageShift(pdev, &b, pix, piy);
}

LONG BindingMmToDots(LONG dpi, LONG mm)
{
    // An inch is 254 tenths of a millimetre, and adding 253 rounds up: 10 mm at 600 dpi is 60,000
    // / 254 = 236.2, which gives 237.
    return (LONG)(((LONGLONG)dpi * mm * 10 + 253) / 254);
}

void GetBindingShift(const XLPDEV *pdev, const NUPBINDING *pb, LONG *px, LONG *py)
{
    *px = *py = 0;
    if (!pb->bBinding)
        return;
    // Mode 1 reduces the page and places it within the room gained. Any other mode moves it at
    // full size by the binding width.
    if (pb->nBindingMode == 1) {
        GetBindingCentreShift(pdev, pb, px, py);
        return;
    }
    const LONG code = ResolvedBinding(pdev, pb);
    const LONG w = BindingMmToDots(PdevOem(pdev)->nResoH, BindingWidthMm(pdev, pb));
    // The bound edge changes sides on the back of the sheet, so the shift is reversed. For code 0,
    // 10 mm at 600 dpi moves a front by +237 and a back by -237 dots; codes without a case leave
    // the shift at 0.
    const LONG sign = BackSide(pdev) ? -1 : 1;
    switch (code) {
    case 0: case 4: case 15: *px = sign * w; break;
    case 1: case 5: case 16: *px = -sign * w; break;
    case 2: case 6: case 17: *py = sign * w; break;
    case 3: case 7: *py = -sign * w; break;
    default: break;
    }
}

void GetImageShift(const XLPDEV *pdev, const NUPBINDING *pb, LONG *px, LONG *py)
{
    *px = *py = 0;
    if (!pb->bImgShift || !FeatureSetFlag(Fs(pdev), 1))
        return;
    const OEMDEV *o = PdevOem(pdev);
    const IMGSHIFTSIDE &s = BackSide(pdev) ? o->ImgShiftBackSide : o->ImgShiftFronSide;
    const LONGLONG dpi = o->nResoH;
    // nX and nY are in tenths of a millimetre, rounded up to dots: 50 at 600 dpi gives 30,253 /
    // 254 = 119. A direction byte of 0 makes the shift negative.
    LONG x = (LONG)((dpi * s.nX + 253) / 254), y = (LONG)((dpi * s.nY + 253) / 254);
    *px = s.byHShift == 0 ? -x : x;
    *py = s.byVShift == 0 ? -y : y;
}

void GetBindingCentreShift(const XLPDEV *pdev, const NUPBINDING *pb, LONG *px, LONG *py)
{
    *px = *py = 0;
    const OEMDEV *o = PdevOem(pdev);
    const LONG l = BindingPercent(pdev, pb);
    PAGEGEOMETRY G;
    Geometry(pdev, pb->nOrientation, &G);
    LONG dpiX = o->nResoH, dpiY = o->nResoV;
    // On a landscape page the two resolutions change places, so each is used with the axis it
    // belongs to.
    if (pb->nOrientation == OEMDEV_ORIENT_LANDSCAPE) {
        LONG t = dpiX;
        dpiX = dpiY;
        dpiY = t;
    }
    const LONG mm = BindingWidthMm(pdev, pb);
    const bool back = BackSide(pdev);
    // Centres the reduced page along the bound edge: 6800 dots at 95 % leave 340, so it moves by
    // 170.
    const LONG cy = (LONG)((G.cyPrintableDots - (LONGLONG)l * G.cyPrintableDots / 100) / 2);
    const LONG cx = (LONG)((G.cxPrintableDots - (LONGLONG)G.cxPrintableDots * l / 100) / 2);
    // Across the bound edge, the page moves by the binding width only on the side where that edge
    // is at the origin, for code 0 the front. On the other side the reduction already leaves the
    // room at the far edge, so the shift is 0.
    switch (ResolvedBinding(pdev, pb)) {
    case 0: case 4: case 15: *px = back ? 0 : BindingMmToDots(dpiX, mm); *py = cy; break;
    case 1: case 5: case 16: *px = back ? BindingMmToDots(dpiX, mm) : 0; *py = cy; break;
    case 2: case 6: case 17: *py = back ? 0 : BindingMmToDots(dpiY, mm); *px = cx; break;
    case 3: case 7: *py = back ? BindingMmToDots(dpiY, mm) : 0; *px = cx; break;
    default: break;
    }
}

LONG CalcBindingZoom(const XLPDEV *pdev, const NUPBINDING *pb)
{
    if (!BindingReduces(*pb))
        return 1000000;
    const LONG code = ResolvedBinding(pdev, pb);
    const LONG w = BindingWidthMm(pdev, pb) * 10;   // 0.1 mm
    LONG wx = 0, wy = 0;
    // Only the axis across the bound edge loses the binding width. An unlisted code takes nothing
    // off and gives 1,000,000.
    switch (code) {
    case 2: case 3: case 6: case 7: case 17: wy = w; break;
    case 0: case 1: case 4: case 5: case 15: case 16: wx = w; break;
    default: break;
    }
    PAGEGEOMETRY G;
    Geometry(pdev, pb->nOrientation, &G);
    // Sizes in 0.1 mm times a million pass 2^31 from 214.7 mm on: the
    // products are taken in 64 bits.
    LONGLONG zx = 1000000, zy = 1000000;
    // Half the divisor is added for rounding to nearest. For 200 mm of printable width and a 10 mm
    // binding, (2000 - 100) * 1,000,000 / 2000 gives 950,000.
    if (G.cxPrintable > 0)
        zx = ((LONGLONG)(G.cxPrintable - wx) * 1000000 + G.cxPrintable / 2) / G.cxPrintable;
    if (G.cyPrintable > 0)
        zy = ((LONGLONG)(G.cyPrintable - wy) * 1000000 + G.cyPrintable / 2) / G.cyPrintable;
    // The smaller ratio serves both axes, which keeps the proportions. A binding wider than the
    // printable area would make it negative, so it stops at 0.
    LONGLONG z = zx < zy ? zx : zy;
    return z < 0 ? 0 : (LONG)z;
}

LONG GetEffectiveBinding(const FEATURESET *pfs, LONG nOrientation, BOOL bShortEdge, LONG nCode)
{
    // Without a feature set or its binding edge capability the code passes unchanged.
    if (!pfs || !pfs->caps.bBindingEdge)
        return nCode;
    // Portrait exchanges codes 2 to 5 and landscape 0, 1, 6 and 7, and the remaining codes stay.
    // In landscape, code 0 becomes 2 with bShortEdge set and 3 without it.
    if (nOrientation == OEMDEV_ORIENT_PORTRAIT) {
        switch (nCode) {
        case 2: return bShortEdge ? 0 : 1;
        case 3: return bShortEdge ? 1 : 0;
        case 4: return bShortEdge ? 7 : 6;
        case 5: return bShortEdge ? 6 : 7;
        default: return nCode;
        }
    }
    switch (nCode) {
    case 0: return bShortEdge ? 2 : 3;
    case 1: return bShortEdge ? 3 : 2;
    case 6: return bShortEdge ? 5 : 4;
    case 7: return bShortEdge ? 4 : 5;
    default: return nCode;
    }
}

// ---- output ----------------------------------------------------------------------------

BOOL WriteNupSteps(XLPDEV *pdev, const NUPSTEPS *steps)
{
    XLENC *pe = PdevEnc(pdev);
    BOOL ok = TRUE;
    // Stops at the first step that fails, as each step builds on the transform left by the ones
    // before it.
    for (LONG i = 0; i < steps->n && ok; i++) {
        const NUPSTEP &s = steps->a[i];
        switch (s.nKind) {
        case NUPSTEP_DEFAULTCTM:
            ok = XL_WriteOperator(pe, XLOP_SetPageDefaultCTM);
            break;
        case NUPSTEP_ORIGIN:
            // The device takes 16-bit origins.
            pe->sOriginX = (SHORT)s.x;
            pe->sOriginY = (SHORT)s.y;
            // The PDEV keeps the origin as cut to 16 bits. Each origin step replaces it, so after
            // a turned cell it holds the last step's values and not the sum.
            pdev->ptPageOrigin[0] = pe->sOriginX;
            pdev->ptPageOrigin[1] = pe->sOriginY;
            ok = XL_SetPageOrigin(pe);
            break;
        case NUPSTEP_ROTATION:
            ok = XL_SetPageRotation(pe, (SHORT)s.x);
            break;
        case NUPSTEP_SCALE:
            ok = XL_SetPageScale(pe, s.x, s.y);
            break;
        case NUPSTEP_PAGECLIP:
            XL_UpdatePageClip(pdev);
            XL_ForgetClip(pe);
            ok = XL_SetPageClip(pe);
            break;
        default:
            break;
        }
    }
    return ok;
}

BOOL DrawCellBorder(XLPDEV *pdev, NUPSTATE *st, LONG nCells)
{
    if (nCells <= 0)
        return TRUE;
    const OEMDEV *o = PdevOem(pdev);
    XLENC *pe = PdevEnc(pdev);
    const LONG row = GetNupLayoutRow(pdev);
    const LONG cells = NupCellCount(row);
    const BYTE *order = st->pOrder ? st->pOrder : NupCellOrder(row, o->nPageLayout, st->nSheetOrientation);
    // nCells already includes the cell just filled, so its index is one less: after the fifth page
    // on sheets of four, index 4 is the first place of the second sheet.
    const LONG h = order[(nCells - 1) % cells];
    LONG cols, rows;
    NupGrid(row, st->nSheetOrientation, &cols, &rows);

    NUPSTEPS steps = {};
    Add(&steps, NUPSTEP_DEFAULTCTM);
    LONG bx, by, ix, iy;
    GetPageShifts(pdev, st, nCells - 1, &bx, &by, &ix, &iy);
    // The border starts from the default transform with only the first cell's position, the shifts
    // and the binding reduction. The page zoom and turns are left out, so the lines follow the
    // cell and not the page in it.
    Add(&steps, NUPSTEP_ORIGIN, st->aptCell[0].x + bx + ix, st->aptCell[0].y + by + iy);
    NUPBINDING b;
    GetBindingValues(pdev, st, &b);
    LONG z = CalcBindingZoom(pdev, &b);
    Add(&steps, NUPSTEP_SCALE, z, z);
    BOOL ok = WriteNupSteps(pdev, &steps);

    static const BYTE kBlack[3] = {0, 0, 0};
    ok = ok && XL_SetColorSpace(pe, o->nColorMode == OEMDEV_COLOR_GREY ? eGray : eRGB, NULL, 0);
    ok = ok && XL_SetBrushSource(pe, NULL, 0, TRUE);
    ok = ok && XL_WriteSetROP(pe, 0xF0);
    ok = ok && XL_WriteOperator(pe, XLOP_SetClipToPage);
    ok = ok && XL_SetFillMode(pe, eEvenOdd);
    ok = ok && XL_SetLineDashStyle(pe, 0, NULL, 0);
    ok = ok && XL_SetPenWidth(pe, 2);
    ok = ok && XL_SetPenSource(pe, kBlack, FALSE);

    // Measured from the first cell, where the origin now lies. These are unreduced dots, as the
    // scale step above applies the binding reduction to them.
    const LONG x0 = st->aptCell[h].x - st->aptCell[0].x, y0 = st->aptCell[h].y - st->aptCell[0].y;
    const LONG x1 = x0 + st->cxCell, y1 = y0 + st->cyCell;
    if (o->bPageBorder == 2) {
        // The grid position decides which edges are inner ones: cell 0 of a 2 by 2 grid draws its
        // right and lower edges, cell 3 its left and upper ones.
        const LONG col = h % cols, r = (h / cols) % rows;
        bool drawn = false;
        auto edge = [&](LONG ax, LONG ay, LONG bx2, LONG by2) {
            XLPOINT16 p = {(SHORT)bx2, (SHORT)by2};
            ok = ok && XL_SetCursor(pe, ax, ay) && XL_LinePath(pe, 1, &p);
            drawn = true;
        };
        if (col != 0) edge(x0, y0, x0, y1);
        if (col != cols - 1) edge(x1, y0, x1, y1);
        if (r != 0) edge(x0, y0, x1, y0);
        if (r != rows - 1) edge(x0, y1, x1, y1);
        // The path is painted once, after all its edges, and not at all for a cell without inner
        // edges.
        if (drawn)
            ok = ok && XL_PaintPath(pe);
    } else {
        XLBOX16 box = {(SHORT)x0, (SHORT)y0, (SHORT)x1, (SHORT)y1};
        ok = ok && XL_Rectangle(pe, &box);
    }
    return ok;
}
