// The replay of a captured job at its end: the header frame, the overlay
// form defined once, the pages one to a sheet, in N-up cells, as booklets
// with the driver's covers or as poster tiles, each with its own settings,
// and the trailer frame.
#include "pdbase.h"
#include "control/jobseqint.h"
#include "devmode/sheetrules.h"
#include "xlout/xltext.h"

#include <stdio.h>
#include <string.h>

using namespace seq;

namespace {

bool OverlayWanted(const OEMDEV *o) { return o->bOverlay == 1 && o->nFormListPos != -1 && !o->bCreateForm; }

}  // namespace

BOOL IsOverlayDue(const XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    if (!OverlayWanted(o))
        return FALSE;
    const bool simplex = o->nDuplex == OEMDEV_DUPLEX_SIMPLEX;
    LONG s = (LONG)(simplex ? pdev->nSideCount / 2 : pdev->nSideCount) + 1;
    if (IsDriverFrontCover(pdev) && o->nFrontCoverMode == 1)
        s -= simplex ? 1 : 2;
    return OverlayRuleSelects(o->nOverlay, s);
}

BOOL IsOverlayDueOnPage(const XLPDEV *pdev, LONG nPage)
{
    const OEMDEV *o = PdevOem(pdev);
    return OverlayWanted(o) && OverlayRuleSelects(o->nOverlay, nPage);
}

// Imposition order of count entries (a multiple of 4), in place: each sheet
// takes the last and the first page on one side, the second and the last
// but one on the other; the reversed order swaps the cells.
BOOL OrderBookletPages(CAPPAGEINFO *p, DWORD count, LONG nBinding, LONG nBookletOrder)
{
    (void)nBinding;
    if (count % 4)
        return FALSE;
    CAPPAGEINFO *in = (CAPPAGEINFO *)XlAllocMem(count * sizeof *p, FALSE);
    if (!in)
        return FALSE;
    memcpy(in, p, count * sizeof *p);
    const bool reversed = nBookletOrder == 2 || nBookletOrder == 4;
    for (DWORD i = 0; i < count / 4; i++) {
        const DWORD f = 2 * i, l = count - 1 - 2 * i;
        if (reversed) {
            p[4 * i] = in[f];
            p[4 * i + 1] = in[l];
            p[4 * i + 2] = in[l - 1];
            p[4 * i + 3] = in[f + 1];
        } else {
            p[4 * i] = in[l];
            p[4 * i + 1] = in[f];
            p[4 * i + 2] = in[f + 1];
            p[4 * i + 3] = in[l - 1];
        }
    }
    XlFreeMem(in);
    return TRUE;
}

namespace {

const char kOverlayFmt[] = "O%d";
const char kPosterFmt[] = "P%d";

bool IsPoster(const OEMDEV *o)
{
    return o->bNup && o->nNup >= OEMDEV_NUP_POSTER_FIRST && o->nNup <= OEMDEV_NUP_POSTER_LAST;
}

// What one replay keeps beside the job state.
struct Replay {
    XLPDEV *pdev;
    BYTE *buf;
    WORD copies;
    DWORD nPages;
    DWORD nFront;                     // front cover pages of the driver
    DWORD nBodyEnd;
    PAGESNAPSHOT cover;               // the first cover side's snapshot (zero without covers)
    BOOL bOverlayDefined;
    LONG cxFormPaper, cyFormPaper;    // the paper the form was made on, 0.1 mm (0: its header keeps none)
    OEMDEV job;                       // the job's settings before the replay
};

// The settings of a page in force, the document geometry following.
void ApplySnapshot(XLPDEV *pdev, const PAGESNAPSHOT &snap)
{
    ApplyPageSettings(PdevOem(pdev), &snap);
    SetPdevGeometry(pdev, LaidOrientation(pdev));
}

// The settings of two pages need a new sheet or a new layout between them.
bool PagesDiffer(Replay &r, const PAGESNAPSHOT &a, const PAGESNAPSHOT &b, bool *pNewSheet)
{
    OEMDEV x = *PdevOem(r.pdev), y = x;
    ApplyPageSettings(&x, &a);
    ApplyPageSettings(&y, &b);
    const bool sheet = IsSheetChanged(r.pdev->pRun->pFeatureSet, &x, &y) != FALSE;
    if (pNewSheet)
        *pNewSheet = sheet;
    return sheet || IsLayoutChanged(&x, &y);
}

// A sheet for the page whose settings are in force: cells lie on a sheet of
// their layout's orientation.
BOOL BeginSheet(XLPDEV *pdev, const PAGESNAPSHOT &snap)
{
    PAGESNAPSHOT s = snap;
    if (IsCellLayout(pdev))
        s.nOrientation = (BYTE)LaidOrientation(pdev);
    BOOL ok = XL_BeginPage(pdev, &s);
    XLJOBSTATE &j = Job(pdev);
    PdevEnc(pdev)->nLastSides = s.nDuplex;
    j.nSheetOrientation = s.nOrientation;
    j.nup.nSheetOrientation = s.nOrientation;
    return ok;
}

BOOL PlaceCell(XLPDEV *pdev)
{
    NUPSTEPS steps = {};
    PlaceNupCell(pdev, &Job(pdev).nup, (LONG)pdev->nCellCount, &steps);
    ++pdev->nCellCount;
    return WriteSteps(pdev, steps);
}

BOOL PageTransform(XLPDEV *pdev, LONG nCell)
{
    NUPSTEPS steps = {};
    SetPageTransform(pdev, &Job(pdev).nup, nCell, &steps);
    return WriteSteps(pdev, steps);
}

void ResetPageDrawing(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    pe->dwContentFlags = 0;
    XL_ForgetClip(pe);
}

BOOL StreamCommand(XLPDEV *pdev, BYTE op, const char *name)
{
    XLSEQ q;
    XlSeqInit(&q, PdevEnc(pdev));
    XlSeqUByteArray(&q, (const BYTE *)name, (WORD)strlen(name));
    XlSeqAttr(&q, XLA_StreamName);
    XlSeqOp(&q, op);
    return XlSeqFlush(&q);
}

void OverlayName(const XLPDEV *pdev, char name[16])
{
    snprintf(name, 16, kOverlayFmt, (int)PdevOem(pdev)->nFormListPos);
}

// The overlay of a page printed one to a side, on the sides its rule
// selects: at the page's origin.  When the page is fitted to an output
// paper of another size, the form is fitted to it from the paper it was
// made on, as a page of that paper would be: a form of the page's paper
// takes the page's place and scale and lies under the page as it printed
// on the page's own paper, and a form made on the output paper lies on it
// as it was made.
BOOL PlaceOverlay(Replay &r)
{
    if (!r.bOverlayDefined)
        return TRUE;
    XLPDEV *pdev = r.pdev;
    XLENC *pe = PdevEnc(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    ok = ok && XL_WriteOperator(pe, XLOP_SetPageDefaultCTM);
    if (o->nFormLaying == 1)
        ok = ok && XL_WriteOperator(pe, XLOP_SetClipToPage);
    LONG x = 0, y = 0, fit = 1000000;
    GetFormOriginAndFit(pdev, &Job(pdev).nup, pdev->nCellCount ? (LONG)pdev->nCellCount - 1 : 0, r.cxFormPaper,
                        r.cyFormPaper, &x, &y, &fit);
    NUPSTEPS steps = {};
    steps.a[steps.n++] = NUPSTEP{NUPSTEP_ORIGIN, x, y};
    if (o->bScaleAuto && fit != 1000000)
        steps.a[steps.n++] = NUPSTEP{NUPSTEP_SCALE, fit, fit};
    if (o->nBindingMode == 1) {
        NUPBINDING b;
        GetBindingValues(pdev, &Job(pdev).nup, &b);
        LONG z = CalcBindingZoom(pdev, &b);
        steps.a[steps.n++] = NUPSTEP{NUPSTEP_SCALE, z, z};
    }
    ok = ok && WriteNupSteps(pdev, &steps);
    char name[16];
    OverlayName(pdev, name);
    ok = ok && XL_ExecStream(pe, name);
    return ok && XL_WriteOperator(pe, XLOP_PopGS);
}

// The overlay on the sides its rule selects.
BOOL PlaceOverlayIfDue(Replay &r)
{
    return IsOverlayDue(r.pdev) ? PlaceOverlay(r) : TRUE;
}

// The form run where the transform in force puts the page, its state kept
// to itself.
BOOL RunForm(XLENC *pe, const char *name)
{
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    ok = ok && XL_ExecStream(pe, name);
    return ok && XL_WriteOperator(pe, XLOP_PopGS);
}

// The form due under (bFront false) or over a page the rule selects: a
// page in an N-up or booklet cell takes the form in its own cell.  Behind
// the page, it runs under the transform and clip the cell has just been
// given; in front, after the page's own operators, the cell's transform and
// clip are written again from the default.  A blank cell takes none.
BOOL PlaceCellOverlay(Replay &r, const CAPPAGEINFO &page, bool bFront)
{
    XLPDEV *pdev = r.pdev;
    const OEMDEV *o = PdevOem(pdev);
    if (!r.bOverlayDefined || !page.pStore || (o->nFormLaying == 1) != bFront ||
        !IsOverlayDueOnPage(pdev, page.nKind))
        return TRUE;
    XLENC *pe = PdevEnc(pdev);
    char name[16];
    OverlayName(pdev, name);
    if (!bFront)
        return RunForm(pe, name);
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    NUPSTEPS steps = {};
    RepeatNupCell(pdev, &Job(pdev).nup, (LONG)pdev->nCellCount - 1, &steps);
    ok = ok && WriteNupSteps(pdev, &steps);
    ok = ok && XL_ExecStream(pe, name);
    ok = ok && XL_WriteOperator(pe, XLOP_PopGS);
    // The clip the encoder set for the form went with the PopGS.
    XL_ForgetClip(pe);
    return ok;
}

// The tab step of a sheet by the tab mark of its first page; EndPage.
BOOL EndSheet(Replay &r, BYTE tabMark)
{
    XLPDEV *pdev = r.pdev;
    BOOL ok = TRUE;
    if (tabMark == PAGESNAP_TAB_ON_PAGE && pdev->bTabDefined) {
        ok = RemoveSoftFonts(pdev);
        ok = XL_ExecStream(PdevEnc(pdev), kTabStream) && ok;
    }
    ok = EndPageWithCopies(pdev, r.copies) && ok;
    if (tabMark == PAGESNAP_TAB_SHEET && pdev->bTabDefined)
        ok = InsertTabSheet(pdev) && ok;
    Job(pdev).bSheetOpen = 0;
    Job(pdev).bNewSheet = 0;
    return ok;
}

// One tile of the enlarged page; the form (its name, or empty for none)
// is enlarged with the page, behind or in front of it as it is laid.
BOOL WritePosterTile(XLPDEV *pdev, LONG nCell, const char *name, const char *form, LONG n, LONG w, LONG h, LONG k,
                     LONG row)
{
    XLENC *pe = PdevEnc(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    LONG bx, by, ix, iy;
    GetPageShifts(pdev, &Job(pdev).nup, nCell, &bx, &by, &ix, &iy);
    ok = ok && XL_SetPageScale(pe, n * 1000000, n * 1000000);
    LONGLONG sx, sy, tw, th;
    if (o->bScaleAuto) {
        LONG zx = 1000000, zy = 1000000;
        CalcAutoFitZoom(pdev, &zx, &zy);
        LONGLONG ox = (LONGLONG)n * (zx / 100), oy = (LONGLONG)n * (zy / 100);
        if (ox <= 0) ox = 1;
        if (oy <= 0) oy = 1;
        sx = (LONGLONG)(bx + ix) * 10000 / ox;
        sy = (LONGLONG)(by + iy) * 10000 / ox;
        tw = (LONGLONG)w * 10000 / ox;
        th = (LONGLONG)h * 10000 / oy;
    } else {
        LONG fit = CalcFitOutputZoom(pdev);
        LONGLONG L = (LONGLONG)n * (fit ? (LONGLONG)o->nScale * 100 / fit : 100);
        if (L <= 0) L = 1;
        sx = (LONGLONG)(bx + ix) * 100 / L;
        sy = (LONGLONG)(by + iy) * 100 / L;
        tw = (LONGLONG)w * 100 / L;
        th = (LONGLONG)h * 100 / L;
    }
    pe->sOriginX = (SHORT)-(k * tw);
    pe->sOriginY = (SHORT)-(row * th);
    ok = ok && XL_SetPageOrigin(pe);
    const bool front = o->nFormLaying == 1;
    if (*form && !front)
        ok = ok && RunForm(pe, form);
    ok = ok && XL_ExecStream(pe, name);
    if (*form && front)
        ok = ok && RunForm(pe, form);
    // What of the enlarged page lies outside this tile is painted white.
    static const BYTE kWhite[3] = {255, 255, 255};
    ok = ok && XL_SetColorSpace(pe, o->nColorMode == OEMDEV_COLOR_GREY ? eGray : eRGB, NULL, 0);
    ok = ok && XL_SetBrushSource(pe, kWhite, -1, FALSE);
    ok = ok && XL_WriteSetROP(pe, 0xF0);
    ok = ok && XL_SetFillMode(pe, eEvenOdd);
    ok = ok && XL_WriteOperator(pe, XLOP_NewPath);
    XLBOX16 all = {0, 0, (SHORT)(n * tw - 1), (SHORT)(n * th - 1)};
    XLBOX16 tile = {(SHORT)(k * tw - sx), (SHORT)(row * th - sy), (SHORT)(tw + k * tw - sx - 1),
                    (SHORT)(th + row * th - sy - 1)};
    ok = ok && XL_RectanglePath(pe, &all) && XL_RectanglePath(pe, &tile);
    ok = ok && XL_PaintPath(pe);
    return XL_WriteOperator(pe, XLOP_PopGS) && ok;
}

BOOL DrawPosterMarginLine(XLPDEV *pdev, LONG x, LONG y, LONG w, LONG h)
{
    const OEMDEV *o = PdevOem(pdev);
    if (!o->nPosterMarginLine)
        return TRUE;
    XLENC *pe = PdevEnc(pdev);
    static const BYTE kBlack[3] = {0, 0, 0};
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    ok = ok && XL_WriteOperator(pe, XLOP_SetPageDefaultCTM);
    pe->sOriginX = (SHORT)x;
    pe->sOriginY = (SHORT)y;
    ok = ok && XL_SetPageOrigin(pe);
    ok = ok && XL_SetColorSpace(pe, o->nColorMode == OEMDEV_COLOR_GREY ? eGray : eRGB, NULL, 0);
    ok = ok && XL_SetFillMode(pe, eNonZeroWinding);
    ok = ok && XL_SetPenSource(pe, kBlack, FALSE);
    ok = ok && XL_SetLineDashStyle(pe, 2, NULL, 0);
    ok = ok && XL_SetBrushSource(pe, NULL, 0, TRUE);
    XLBOX16 box = {0, 0, (SHORT)(w - 1), (SHORT)(h - 1)};
    ok = ok && XL_Rectangle(pe, &box) && XL_PaintPath(pe);
    return XL_WriteOperator(pe, XLOP_PopGS) && ok;
}

// Pages a .. b - 1 as single pages, N-up sheets or poster tiles.
BOOL ReplayNupPages(Replay &r, DWORD a, DWORD b)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    XLENC *pe = PdevEnc(pdev);
    while (a < b) {
        const CAPPAGEINFO &first = j.pPages[a];
        ApplySnapshot(pdev, first.snap);
        const OEMDEV *o = PdevOem(pdev);
        const bool poster = IsPoster(o);
        const bool cells = IsCellLayout(pdev) != FALSE;
        const DWORD perSheet = CellsPerSheet(pdev);
        BOOL ok = TRUE;
        if (poster) {
            ResetCaptureStore(j.pPageStore, TRUE);
            pdev->bCaptureOn = 1;
        } else {
            ok = BeginSheet(pdev, first.snap);
            if (!cells && o->nFormLaying == 0)
                ok = PlaceOverlayIfDue(r) && ok;
            if (!cells) {
                j.bSheetOpen = 1;
                ok = PageTransform(pdev, (LONG)pdev->nCellCount) && ok;
            }
        }
        DWORD d = a;
        for (; ok && d < b && d < a + perSheet; d++) {
            bool newSheet = false;
            if (d > a && PagesDiffer(r, j.pPages[d - 1].snap, j.pPages[d].snap, &newSheet)) {
                j.bNewSheet = newSheet;
                pdev->nCellCount = 0;
                break;
            }
            // Each page goes into its cell with its own settings: a page
            // turned against the sheet's first one is turned in its cell.
            if (d > a)
                ApplySnapshot(pdev, j.pPages[d].snap);
            ResetPageDrawing(pdev);
            if (cells) {
                ok = PlaceCell(pdev);
                ok = ok && PlaceCellOverlay(r, j.pPages[d], false);
            }
            ok = ok && CopyCapturedBytes(pdev, &j.pPages[d], r.buf, poster ? j.pPageStore : NULL);
            if (cells) {
                ok = ok && PlaceCellOverlay(r, j.pPages[d], true);
                if (o->bNupBorder_ui)
                    ok = ok && DrawCellBorder(pdev, &j.nup, (LONG)pdev->nCellCount);
                if (pdev->nCellCount % perSheet == 0)
                    j.bSheetOpen = 0;
            } else {
                j.bSheetOpen = 0;
            }
            XL_GraphicsStateReset(pdev);
        }
        if (!ok) {
            pdev->bCaptureOn = 0;
            return FALSE;
        }
        if (d == a + perSheet && d < b) {
            bool newSheet = false;
            if (PagesDiffer(r, j.pPages[d - 1].snap, j.pPages[d].snap, &newSheet)) {
                j.bNewSheet = newSheet;
                pdev->nCellCount = 0;
            }
        }
        const BYTE tabMark = first.snap.byTabMark;
        if (poster) {
            pdev->bCaptureOn = 0;
            char name[16];
            snprintf(name, sizeof name, kPosterFmt, (int)(a + 1));
            CAPPAGEINFO run;
            InitCapPageInfo(&run, CAPRUN_BLANK, j.pPageStore, NULL);
            if (!WriteCapturedStream(pdev, &run, name, r.buf))
                return FALSE;
            const LONG n = o->nNup - OEMDEV_NUP_POSTER_FIRST + 2;
            LONG x = 0, y = 0, w = 0, h = 0;
            CalcScaledPageArea(pdev, &x, &y, &w, &h);
            const LONG cell = pdev->nCellCount ? (LONG)pdev->nCellCount - 1 : 0;
            // The form goes on every tile of a page its rule selects.
            char form[16] = "";
            if (r.bOverlayDefined && IsOverlayDueOnPage(pdev, first.nKind))
                OverlayName(pdev, form);
            for (LONG row = 0; ok && row < n; row++)
                for (LONG k = 0; ok && k < n; k++) {
                    ok = BeginSheet(pdev, first.snap);
                    if (!cells)
                        ok = PageTransform(pdev, cell) && ok;
                    ok = WritePosterTile(pdev, cell, name, form, n, w, h, k, row) && ok;
                    XL_GraphicsStateReset(pdev);
                    ok = DrawPosterMarginLine(pdev, x, y, w, h) && ok;
                    // The page's stream goes with its last tile, inside
                    // that tile's page where every interpreter takes it.
                    if (row == n - 1 && k == n - 1)
                        ok = StreamCommand(pdev, XLOP_RemoveStream, name) && ok;
                    ok = EndSheet(r, tabMark) && ok;
                    XL_GraphicsStateReset(pdev);
                    XL_GraphicsStateReset(pdev);
                }
        } else {
            if (!cells && o->nFormLaying == 1)
                ok = PlaceOverlayIfDue(r) && ok;
            ok = EndSheet(r, tabMark) && ok;
        }
        if (!ok)
            return FALSE;
        (void)pe;
        a = d;
    }
    return TRUE;
}

// Imposed pages, two cells a side.  Each side is turned as the booklet
// needs (a page of the other orientation, a back side of a long-edge
// binding), and the whole booklet once more when the person asks for Rotate
// 180 Degrees: both sides of every sheet turn, so the fold and the reading
// order stay as they are.  The overlay form goes under each page its rule
// selects, in that page's cell, behind or in front of the page's marks.
BOOL ReplayBookletPages(Replay &r, CAPPAGEINFO *p, DWORD count, BOOL flip)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    if (!count)
        return TRUE;
    LONG remembered = p[0].snap.nOrientation;
    bool toggle = false;
    for (DWORD i = 0; i < count;) {
        ApplySnapshot(pdev, p[i].snap);
        PAGESNAPSHOT local = p[i].snap;
        if (local.nOrientation != remembered)
            toggle = !toggle;
        remembered = local.nOrientation;
        local.nOrientation = (BYTE)LaidOrientation(pdev);
        bool turn = toggle;
        if ((PdevEnc(pdev)->dwSheetSides & 1) &&
            IsPageLongEdgeBinding(pdev, NupSheetOrientation(NUPROW_BOOKLET, local.nOrientation), &local))
            turn = !turn;
        if (flip)
            turn = !turn;
        if (p[i].snap.bRotate180)
            turn = !turn;
        local.bRotate180 = turn ? 1 : 0;
        BOOL ok = BeginSheet(pdev, local);
        const bool booklet = IsDriverBooklet(pdev) != FALSE;
        if (!booklet && PdevOem(pdev)->nFormLaying == 0)
            ok = PlaceOverlayIfDue(r) && ok;
        if (!booklet) {
            j.bSheetOpen = 1;
            ok = PageTransform(pdev, (LONG)pdev->nCellCount) && ok;
        }
        const DWORD perSheet = booklet ? CellsPerSheet(pdev) : 1;
        DWORD e = i;
        for (; ok && e < count && e < i + perSheet; e++) {
            if (e > i && PagesDiffer(r, p[e - 1].snap, p[e].snap, NULL)) {
                pdev->nCellCount = 0;
                break;
            }
            if (e > i)
                ApplySnapshot(pdev, p[e].snap);
            ResetPageDrawing(pdev);
            if (booklet)
                ok = PlaceCell(pdev);
            if (p[e].pStore) {
                if (booklet)
                    ok = ok && PlaceCellOverlay(r, p[e], false);
                ok = ok && CopyCapturedBytes(pdev, &p[e], r.buf, NULL);
                if (booklet)
                    ok = ok && PlaceCellOverlay(r, p[e], true);
                if (booklet && PdevOem(pdev)->bBookletBorder)
                    ok = ok && DrawCellBorder(pdev, &j.nup, (LONG)pdev->nCellCount);
            }
            if (!booklet || pdev->nCellCount % perSheet == 0)
                j.bSheetOpen = 0;
            XL_GraphicsStateReset(pdev);
        }
        if (ok && !booklet && PdevOem(pdev)->nFormLaying == 1)
            ok = PlaceOverlayIfDue(r);
        ok = ok && EndPageWithCopies(pdev, r.copies);
        j.bSheetOpen = 0;
        j.bNewSheet = 0;
        if (!ok)
            return FALSE;
        i = e;
    }
    return TRUE;
}

// A blank entry with a page's snapshot.
CAPPAGEINFO BlankEntry(const PAGESNAPSHOT &snap)
{
    CAPPAGEINFO e;
    memset(&e, 0, sizeof e);
    e.nKind = CAPRUN_BLANK;
    e.snap = snap;
    return e;
}

BOOL ReplayBookletRun(Replay &r, DWORD start, DWORD end)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    ApplySnapshot(pdev, j.pPages[start].snap);
    const DWORD n = end - start, count = (n + 3) / 4 * 4;
    CAPPAGEINFO *p = (CAPPAGEINFO *)XlAllocMem(count * sizeof *p, FALSE);
    if (!p)
        return FALSE;
    for (DWORD i = 0; i < count; i++)
        p[i] = i < n ? j.pPages[start + i] : BlankEntry(j.pPages[end - 1].snap);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = OrderBookletPages(p, count, o->nBinding, o->nBookletOrder);
    if (ok) {
        const BOOL flip = (start > 0 || end < r.nPages) && r.cover.nOrientation != p[0].snap.nOrientation;
        ok = ReplayBookletPages(r, p, count, flip);
    }
    XlFreeMem(p);
    return ok;
}

// The cover sheet the driver composes for a booklet.
BOOL ReplayBookletCovers(Replay &r)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    const OEMDEV *o = PdevOem(pdev);
    const bool front = IsDriverFrontCover(pdev) && o->nFrontCoverMode;
    const LONG backMode = IsDriverBackCover(pdev) ? o->nBackCoverMode : 0;
    if (!front && !backMode)
        return TRUE;
    const SHORT tray = front ? o->nFrontCoverTray : backMode ? o->nBackCoverTray : 0;
    auto onCover = [&](CAPPAGEINFO e) {
        e.snap.nDefaultSource = tray;
        e.snap.nDuplex = 3;
        return e;
    };
    const DWORD A = r.nPages;
    const CAPPAGEINFO blank = onCover(BlankEntry(j.pPages[0].snap));
    CAPPAGEINFO p[4] = {
        r.nFront >= 1 ? onCover(j.pPages[0]) : blank,
        r.nFront == 2 ? onCover(j.pPages[1]) : blank,
        A >= 2 && r.nBodyEnd < A - 1 ? onCover(j.pPages[A - 2]) : blank,
        r.nBodyEnd < A ? onCover(j.pPages[A - 1]) : blank,
    };
    if (!OrderBookletPages(p, 4, o->nBinding, o->nBookletOrder))
        return FALSE;
    r.cover = p[0].snap;
    return ReplayBookletPages(r, p, 4, FALSE);
}

// The body F .. E in runs of equal booklet status.
BOOL ReplayPageRuns(Replay &r, DWORD from, DWORD to)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    for (DWORD c = from; c < to;) {
        ApplySnapshot(pdev, j.pPages[c].snap);
        const bool booklet = IsDriverBooklet(pdev) != FALSE;
        DWORD e = c + 1;
        for (; e < to; e++) {
            if (!j.pPages[e].snap.bySessionMark)
                continue;
            ApplySnapshot(pdev, j.pPages[e].snap);
            if ((IsDriverBooklet(pdev) != FALSE) != booklet)
                break;
        }
        pdev->nCellCount = 0;
        ApplySnapshot(pdev, j.pPages[c].snap);
        BOOL ok;
        if (booklet) {
            ok = TRUE;
            if (PdevOem(pdev)->nDuplex != OEMDEV_DUPLEX_SIMPLEX && (PdevEnc(pdev)->dwSheetSides & 1)) {
                // The body begins on a front side: the back side stays empty.
                ok = BeginSheet(pdev, j.pPages[c].snap) && EndPageWithCopies(pdev, r.copies);
            }
            ok = ok && ReplayBookletRun(r, c, e);
        } else {
            ok = ReplayNupPages(r, c, e);
        }
        if (!ok)
            return FALSE;
        c = e;
    }
    return TRUE;
}

}  // namespace

BOOL ReplayCapturedJob(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    pdev->bCaptureOn = 0;
    Replay r;
    memset(&r, 0, sizeof r);
    r.pdev = pdev;
    r.copies = PageCopies(pdev);
    r.job = *PdevOem(pdev);
    const OEMDEV *o = PdevOem(pdev);
    const DWORD A = pdev->nPages;
    r.nPages = A;
    if (IsDriverFrontCover(pdev))
        r.nFront = o->nFrontCoverMode == 2 ? (A < 1 ? A : 1) : o->nFrontCoverMode == 3 ? (A < 2 ? A : 2) : 0;
    LONG back = IsDriverBackCover(pdev) ? o->nBackCoverMode : 0;
    if (back == 3 && A == r.nFront + 1)
        back = 2;
    r.nBodyEnd = back == 2 ? (A - 1 > r.nFront && A > 0 ? A - 1 : r.nFront)
                 : back == 3 ? (A >= 2 && A - 2 > r.nFront ? A - 2 : r.nFront)
                             : A;
    r.buf = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, FALSE);
    if (!r.buf) {
        FailJob(pdev);
        return FALSE;
    }
    BOOL ok = TRUE;
    DWORD frame = 0;
    if (j.bHeaderCaptured && j.nFrames > 0)
        ok = CopyCapturedBytes(pdev, &j.pFrames[frame++], r.buf, NULL);
    // The overlay form, defined once as a stream.
    if (ok && OverlayWanted(o) && j.pPageStore) {
        CapStoreBytes store(j.pPageStore);
        XLFORMFAULT fault;
        FORMFILEHEADER head;
        if (LoadJobOverlayForm(pdev, &store, &fault, &head)) {
            r.cxFormPaper = head.nPaperWidth;
            r.cyFormPaper = head.nPaperHeight;
            char name[16];
            OverlayName(pdev, name);
            CAPPAGEINFO run;
            InitCapPageInfo(&run, CAPRUN_BLANK, j.pPageStore, NULL);
            ok = WriteCapturedStream(pdev, &run, name, r.buf);
            r.bOverlayDefined = ok;
            ResetCaptureStore(j.pPageStore, TRUE);
        } else if (fault.szPath[0]) {
            // The form the person chose cannot be laid under the pages: the
            // job is refused with the form named, never printed without it.
            WCHAR why[FORMFILE_PATH_CCH + FORMFILE_NAME_CCH + 256];
            FormFaultText(&fault, why, sizeof why / sizeof why[0]);
            FailJob(pdev, why);
            ok = FALSE;
        }
    }
    if (ok && A > 0) {
        pdev->nCellCount = 0;
        memset(&j.nup, 0, sizeof j.nup);
        j.nSheetOrientation = 0;
        ApplySnapshot(pdev, j.pPages[0].snap);
        if (IsDriverBooklet(pdev))
            ok = ReplayBookletCovers(r);
        ok = ok && ReplayPageRuns(r, r.nFront, r.nBodyEnd);
    }
    if (ok && frame < j.nFrames)
        ok = CopyCapturedBytes(pdev, &j.pFrames[frame], r.buf, NULL);
    if (A > 0)
        ApplySnapshot(pdev, j.pPages[0].snap);
    XlFreeMem(r.buf);
    if (!ok)
        FailJob(pdev);
    return ok;
}

