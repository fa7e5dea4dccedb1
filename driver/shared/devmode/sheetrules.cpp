// Sheet geometry of a private record and the normalisers of its
// interdependent settings.
#include "pdbase.h"
#include "devmode/sheetrules.h"
#include "devmode/finishcodes.h"
#include "feature/paperid.h"

namespace {

// Derives the sheet's direction and the binding edge from a private record, then moves settings
// that no longer fit to their nearest counterpart. N-up, page orientation, booklet and bLayout
// give the sheet direction; that and the paper row resolve an automatic binding, which in turn
// decides the staple variant and the public duplex code. NormalizeOEMDevRecord runs the rules in
// dependency order, while the Merge functions carry a public duplex code into the record and the
// CmnDuplex functions carry it back out. All state is in the record and DEVMODE passed in. Most
// changes go through Set, whose 0 or 1 tells callers whether anything moved.
BOOL FourBind(const FEATURESET *pfs)
{
    return pfs && pfs->caps.bBindingEdge;
}

// The N-up kind of a record: none (N-up off or a poster), turned (2-up,
// 6-up), upright (4-up, 9-up, 16-up) or unknown (0, 6 and 10 on).
enum NupKind { NUP_NONE, NUP_TURNED, NUP_UPRIGHT, NUP_UNKNOWN };

NupKind KindOfNup(const OEMDEV *p)
{
    if (!p->bNup)
        return NUP_NONE;
    int n = p->nNup;
    if (n == OEMDEV_NUP_2UP || n == OEMDEV_NUP_6UP)
        return NUP_TURNED;
    if (n == 2 || n == 4 || n == 5)
        return NUP_UPRIGHT;
    // Posters count as no N-up here although bNup is on, so the binding rules treat their sheet as
    // lying like the page.
    if (n >= OEMDEV_NUP_POSTER_FIRST && n <= OEMDEV_NUP_POSTER_LAST)
        return NUP_NONE;
    return NUP_UNKNOWN;
}

// The N-up code that decides how the page lies on the sheet: nNup while
// N-up is on, 0 when it is off or a poster (7-9).  Codes of 6 and above
// leave the sheet's direction open.
int SheetNupCode(const OEMDEV *p)
{
    if (!p->bNup || (p->nNup >= OEMDEV_NUP_POSTER_FIRST && p->nNup <= OEMDEV_NUP_POSTER_LAST))
        return 0;
    return p->nNup;
}

int Set(BYTE &field, int v)
{
    if (field == v)
        return 0;
    field = (BYTE)v;
    return 1;
}

} // namespace

BOOL IsPrinterBooklet(const FEATURESET *pfs, const OEMDEV *p)
{
    // Without a feature set the booklet counts as the device's, because only bBookletPrint equal
    // to 1 makes it the driver's.
    return p->nDuplex == OEMDEV_DUPLEX_BOOKLET && !(pfs && pfs->caps.bBookletPrint == 1);
}

BOOL IsBindingFollowsOrient(const FEATURESET *pfs, const OEMDEV *p)
{
    return IsPrinterBooklet(pfs, p) || (pfs && pfs->caps.bAdhesiveBind && p->bMusenToji);
}

BOOL IsNupTurned(const OEMDEV *p)
{
    return KindOfNup(p) == NUP_TURNED;
}

BOOL IsNupUnknown(const OEMDEV *p)
{
    // Unlike KindOfNup, this counts posters (7 to 9) as unknown, so the two tests are not
    // interchangeable.
    return p->bNup && (p->nNup == 0 || p->nNup >= 6);
}

int GetSheetOrientation(const FEATURESET *pfs, int nOrientation, const OEMDEV *p)
{
    BOOL portrait = nOrientation == OEMDEV_ORIENT_PORTRAIT;
    // A booklet made by the driver puts two pages side by side, so its sheet is the page turned;
    // N-up and bLayout are not consulted.
    if (p->nDuplex == OEMDEV_DUPLEX_BOOKLET && pfs && pfs->caps.bBookletPrint == 1)
        return portrait ? 2 : 1;
    int u = SheetNupCode(p);
    // Codes 6 and from 10 on return before bLayout is applied; posters arrive here as 0 and go on.
    if (u >= 6)
        return nOrientation;
    int o = (u == OEMDEV_NUP_2UP || u == OEMDEV_NUP_6UP) ? (portrait ? 2 : 1) : (portrait ? 1 : 2);
    // 3 - o swaps 1 and 2. A portrait 2-up page gives 2, and bLayout turns it back to 1.
    if (p->bLayout)
        o = 3 - o;
    return o;
}

int GetNupSheetDirection(const OEMDEV *p)
{
    int u = SheetNupCode(p);
    if (u >= 6)
        return -1;
    BOOL portrait = p->nOrientation == OEMDEV_ORIENT_PORTRAIT;
    BOOL turned = u == OEMDEV_NUP_2UP || u == OEMDEV_NUP_6UP;
    // Both operands are 0 or 1, so equality picks landscape for a turned portrait page or an
    // unturned landscape one. Unlike GetSheetOrientation, booklet and bLayout play no part.
    return turned == portrait ? 1 : 0;
}

int GetNupStyleGroup(const OEMDEV *p)
{
    if (!p->bNup)
        return -1;
    if (p->nNup == OEMDEV_NUP_2UP)
        return p->nOrientation == OEMDEV_ORIENT_PORTRAIT ? 0 : 1;
    // 6-up falls in this range too, so for the page order it belongs with 4-up although its page
    // is turned.
    if (p->nNup >= 2 && p->nNup <= 5)
        return 2;
    return -1;
}

BOOL OverlayRuleSelects(LONG nOverlay, LONG n)
{
    if (n <= 0)
        return FALSE;
    switch (nOverlay) {
    case 2: return TRUE;
    case 3: return n == 1;
    case 4: return n % 2 == 0;
    case 5: return n % 2 == 1;
    default: return FALSE;
    }
}

int GetAutoBindingEdge(const FEATURESET *pfs, LONG nPaperId, int nSheetOrient, const OEMDEV *p)
{
    BOOL portrait = nSheetOrient == 1;
    // A device booklet takes the plain rule before the paper is looked up, so a paper's
    // bAutoBindReverse has no effect on it.
    if (IsPrinterBooklet(pfs, p))
        return portrait ? OEMDEV_BIND_LEFT : OEMDEV_BIND_TOP;
    const PAPERSIZEITEM *row = FindPaperRow(pfs, nPaperId);
    // A paper without a row binds left on a landscape sheet as well.
    if (!row)
        return OEMDEV_BIND_LEFT;
    if (row->bAutoBindReverse)
        return portrait ? OEMDEV_BIND_TOP : OEMDEV_BIND_LEFT;
    return portrait ? OEMDEV_BIND_LEFT : OEMDEV_BIND_TOP;
}

int GetBindingEdge(const FEATURESET *pfs, int nOrientation, const OEMDEV *p)
{
    if (p->nBinding != OEMDEV_BIND_AUTO)
        return p->nBinding;
    // Automatic binding is worked out afresh on each call, so it follows later changes of paper,
    // orientation or N-up without the record being touched.
    LONG paper = GetOutPaperId(pfs, p->nPaperSize, p->nOutPaperSize);
    return GetAutoBindingEdge(pfs, paper, GetSheetOrientation(pfs, nOrientation, p), p);
}

BOOL IsLongEdgeBinding(const FEATURESET *pfs, int nOrientation, const OEMDEV *p)
{
    int e = GetBindingEdge(pfs, nOrientation, p);
    // Positions 0 to 3 are the long-edge half of the four-position scheme; 4 to 7 match no test
    // here and end as FALSE.
    if ((e >= 0 && e <= 3) || e == 10 || e == OEMDEV_BIND_LONG)
        return TRUE;
    // Left and right name long edges only on a portrait sheet, top only on a landscape one, so the
    // same code can change its answer when the page is turned.
    if (e == OEMDEV_BIND_LEFT || e == OEMDEV_BIND_RIGHT)
        return GetSheetOrientation(pfs, nOrientation, p) == 1;
    if (e == OEMDEV_BIND_TOP)
        return GetSheetOrientation(pfs, nOrientation, p) == 2;
    return FALSE;
}

int ConvertBindingPos(const FEATURESET *pfs, OEMDEV *p)
{
    int b = p->nBinding;
    // On models without four positions only codes 14 to 17 are valid; anything else becomes
    // automatic.
    if (!FourBind(pfs))
        return (b >= OEMDEV_BIND_AUTO && b <= OEMDEV_BIND_TOP) ? 0 : Set(p->nBinding, OEMDEV_BIND_AUTO);
    switch (GetNupSheetDirection(p)) {
    case 0: {
        // A portrait sheet allows 0, 1, 6 and 7. The map keeps long or short edge and which of the
        // pair: 3 becomes 1, 4 becomes 6. Codes from 8 up, automatic included, become 0.
        static const BYTE map[8] = {0, 1, 0, 1, 6, 7, 6, 7};
        return Set(p->nBinding, b < 8 ? map[b] : 0);
    }
    case 1: {
        // A landscape sheet allows 2 to 5, so 1 becomes 3 and 6 becomes 4.
        static const BYTE map[8] = {2, 3, 2, 3, 4, 5, 4, 5};
        return Set(p->nBinding, b < 8 ? map[b] : 2);
    }
    // With the sheet direction unknown no position can be called wrong, so the record stays as it
    // is.
    default:
        return 0;
    }
}

int AdjustNupLayout(OEMDEV *p)
{
    int v = p->nPageLayout;
    switch (GetNupStyleGroup(p)) {
    // Orders 0 and 1 belong to a portrait 2-up page, 2 and 3 to a landscape one. Turning the page
    // carries the order over, 3 to 1 and 1 to 3; an order of another group falls back to the
    // first.
    case 0: return Set(p->nPageLayout, v <= 1 ? v : (v == 3 ? 1 : 0));
    case 1: return Set(p->nPageLayout, (v == 2 || v == 3) ? v : (v == 1 ? 3 : 2));
    case 2: return Set(p->nPageLayout, (v >= 4 && v <= 7) ? v : 4);
    default: return 0;
    }
}

int AdjustBookletOrder(OEMDEV *p)
{
    int v = p->nBookletOrder;
    // Portrait uses orders 1 and 2, landscape 3 and 4, paired so that 3 becomes 1 and 4 becomes 2.
    // The value is adjusted whether or not booklet is on, so it already fits when booklet is
    // chosen.
    if (p->nOrientation == OEMDEV_ORIENT_PORTRAIT)
        return Set(p->nBookletOrder, (v == 1 || v == 2) ? v : (v == 3 ? 1 : (v == 4 ? 2 : 1)));
    return Set(p->nBookletOrder, (v == 3 || v == 4) ? v : (v == 1 ? 3 : (v == 2 ? 4 : 3)));
}

int AdjustLayoutMode(const FEATURESET *pfs, OEMDEV *p)
{
    int v = p->nLayoutMode;
    // The sheet's direction decides, not the page's: portrait 2-up lies on a landscape sheet, so
    // mode 4 becomes 2 there. Modes other than 2 to 5 have no counterpart and stay.
    if (GetSheetOrientation(pfs, p->nOrientation, p) == 1)
        return (v == 2 || v == 3) ? Set(p->nLayoutMode, v + 2) : 0;
    return (v == 4 || v == 5) ? Set(p->nLayoutMode, v - 2) : 0;
}

int AdjustBindingForOrientation(OEMDEV *p, int nOrientation)
{
    int b = p->nBinding;
    if (b == OEMDEV_BIND_AUTO)
        return 0;
    BOOL portrait = nOrientation == OEMDEV_ORIENT_PORTRAIT;
    switch (KindOfNup(p)) {
    case NUP_NONE:
    case NUP_UPRIGHT:
        if (portrait)
            return b == OEMDEV_BIND_TOP ? Set(p->nBinding, OEMDEV_BIND_LEFT) : 0;
        // Left and right both become top, and top returns only as left: a right binding turned to
        // landscape and back ends up left.
        return (b == OEMDEV_BIND_LEFT || b == OEMDEV_BIND_RIGHT) ? Set(p->nBinding, OEMDEV_BIND_TOP) : 0;
    case NUP_TURNED:
        // A turned page lies across its sheet, so the portrait and landscape rules change places.
        if (portrait)
            return (b == OEMDEV_BIND_LEFT || b == OEMDEV_BIND_RIGHT) ? Set(p->nBinding, OEMDEV_BIND_TOP) : 0;
        return b == OEMDEV_BIND_TOP ? Set(p->nBinding, OEMDEV_BIND_LEFT) : 0;
    default:
        return 0;
    }
}

int AdjustBindingForOrient(OEMDEV *p)
{
    return AdjustBindingForOrientation(p, p->nOrientation);
}

int UpdateBindingPos(const FEATURESET *pfs, OEMDEV *p)
{
    if (FourBind(pfs))
        return ConvertBindingPos(pfs, p);
    // Where the device does not bind, an explicit edge is kept whatever the orientation.
    if (IsBindingFollowsOrient(pfs, p))
        return AdjustBindingForOrient(p);
    return 0;
}

namespace {

// The variant of a staple or punch option for a left, right or top binding:
// the option rows hold, from byte 240, a group of four words for each of the
// three edges (devmode/finishcodes.h) with a flag and the variant's id.
int AdjustFinishPos(const FEATURESET *pfs, const OPTROW288 *rows, OEMDEV *p, BYTE &field)
{
    // The edge is the effective one, so automatic binding also selects a variant; the binding must
    // be settled before this runs.
    int e = GetBindingEdge(pfs, p->nOrientation, p);
    if (!rows || !FINISHPOS_HAS_GROUP(e))
        return 0;
    // The option table ends at a row with an empty keyword.
    for (const OPTROW288 *r = rows; r->szKeyword[0]; r++) {
        if (r->nId != field)
            continue;
        // A row without a variant for this edge leaves the chosen option alone instead of clearing
        // it.
        if (!r->nPosition[FINISHPOS_INDEX(e, FINISHPOS_HAS_VARIANT)])
            return 0;
        return Set(field, r->nPosition[FINISHPOS_INDEX(e, FINISHPOS_VARIANT)]);
    }
    return 0;
}

} // namespace

int AdjustStaplePos(const FEATURESET *pfs, OEMDEV *p)
{
    return pfs ? AdjustFinishPos(pfs, pfs->pStaple, p, p->nStapleMode) : 0;
}

int AdjustPunchPos(const FEATURESET *pfs, OEMDEV *p)
{
    // NormalizeOEMDevRecord does not run this rule; a caller that wants the punch to follow the
    // binding calls it itself.
    return pfs ? AdjustFinishPos(pfs, pfs->pHolePunch, p, p->nPunchNum) : 0;
}

static BOOL SpoolUndoes(const SPOOLSHEETINFO *s)
{
    return s->bSpoolAsks || s->bRawOnly;
}

int ResetPosterNupForSpool(const FEATURESET *pfs, OEMDEV *p, const SPOOLSHEETINFO *s)
{
    // bNup is not tested, so a poster code is reset even while N-up is off.
    if (!p || !s || !s->pTemplate || p->nNup < OEMDEV_NUP_POSTER_FIRST || p->nNup > OEMDEV_NUP_POSTER_LAST)
        return 0;
    // A poster survives only on a model that has posters and when the spool settings do not undo
    // it; without a feature set it is reset.
    if (pfs && pfs->caps.bPoster && !SpoolUndoes(s))
        return 0;
    return Set(p->nNup, s->pTemplate->nNup);
}

int ResetDriverBookletForSpool(const FEATURESET *pfs, OEMDEV *p, const SPOOLSHEETINFO *s)
{
    if (!p || !s || !s->pTemplate || !pfs || pfs->caps.bBookletPrint != 1 || p->nDuplex != OEMDEV_DUPLEX_BOOKLET ||
        !SpoolUndoes(s))
        return 0;
    int r = Set(p->nDuplex, s->pTemplate->nDuplex);
    // The public code is touched only when the template is simplex; for other values dmDuplex
    // keeps what it had.
    if (s->pdm && s->pTemplate->nDuplex == 1)
        s->pdm->dmDuplex = 1;
    return r;
}

int NormalizeOEMDevRecord(const FEATURESET *pfs, OEMDEV *p, const SPOOLSHEETINFO *pSpool, BOOL bMonoDriver)
{
    if (!p)
        return 0;
    int r = 0;
    // The spool rules come first because nNup and nDuplex decide the sheet direction that the
    // later rules read.
    if (pSpool) {
        r |= ResetPosterNupForSpool(pfs, p, pSpool);
        r |= ResetDriverBookletForSpool(pfs, p, pSpool);
    }
    r |= UpdateBindingPos(pfs, p);
    r |= AdjustNupLayout(p);
    // This has to follow UpdateBindingPos, since the staple variant is chosen by the binding edge.
    r |= AdjustStaplePos(pfs, p);
    r |= AdjustBookletOrder(p);
    r |= AdjustLayoutMode(pfs, p);
    if (bMonoDriver)
        p->nColorMode = OEMDEV_COLOR_GREY;
    return r;
}

int MergeCmnDuplexFourBind(OEMDEV *p, int d)
{
    if (d != 2 && d != 3)
        return 0;
    // Codes from 6 up, posters included, are left alone here, although ConvertBindingPos does
    // handle posters.
    if (p->bNup && p->nNup >= 6)
        return 0;
    BOOL turned = IsNupTurned(p);
    // Turning swaps the sheet: portrait 2-up gives a landscape sheet, so long edge (d 2) moves
    // binding 0 to 2.
    BOOL portraitSheet = (p->nOrientation == OEMDEV_ORIENT_PORTRAIT) != turned;
    int b = p->nBinding;
    // Either position of the fitting pair is kept; only a position outside it is replaced by the
    // pair's first.
    if (d == 2)
        return portraitSheet ? ((b == 0 || b == 1) ? 0 : Set(p->nBinding, 0))
                             : ((b == 2 || b == 3) ? 0 : Set(p->nBinding, 2));
    return portraitSheet ? ((b == 6 || b == 7) ? 0 : Set(p->nBinding, 6))
                         : ((b == 4 || b == 5) ? 0 : Set(p->nBinding, 4));
}

int MergeCmnDuplexBinding(const FEATURESET *pfs, OEMDEV *p, int dmDuplex, int dmOrientation)
{
    // Duplex is switched on before the early returns, so it holds even when the binding is left
    // alone.
    int r = Set(p->nDuplex, OEMDEV_DUPLEX_DUPLEX);
    if (p->nBinding != OEMDEV_BIND_AUTO)
        return r;
    if (dmOrientation != 1 && dmOrientation != 2)
        return r;
    if (p->bNup && !(p->nNup >= 1 && p->nNup <= 5))
        return r;
    LONG paper = GetOutPaperId(pfs, p->nPaperSize, p->nOutPaperSize);
    int a = GetAutoBindingEdge(pfs, paper, GetSheetOrientation(pfs, p->nOrientation, p), p);
    BOOL portrait = dmOrientation == 1;
    // Long edge on portrait and short edge on landscape both mean left; the other two combinations
    // mean top.
    int wanted = (dmDuplex == 2) == portrait ? OEMDEV_BIND_LEFT : OEMDEV_BIND_TOP;
    // 2-up or 6-up and bLayout each turn the sheet, so one alone swaps the edge and both together
    // cancel out.
    if (IsNupTurned(p) != (p->bLayout != 0))
        wanted = wanted == OEMDEV_BIND_LEFT ? OEMDEV_BIND_TOP : OEMDEV_BIND_LEFT;
    // When automatic binding already gives the wanted edge it stays automatic and goes on
    // following the paper.
    if (a != wanted)
        r |= Set(p->nBinding, wanted);
    return r;
}

namespace {

int SetDuplexCode(DEVMODEW *pdm, int v)
{
    // Only dmDuplex is written; dmFields is left to the caller.
    if (pdm->dmDuplex == v)
        return 0;
    pdm->dmDuplex = (SHORT)v;
    return 1;
}

} // namespace

int SetCmnDuplex(const FEATURESET *pfs, DEVMODEW *pdm, const OEMDEV *p)
{
    // Simplex is tested before bMusenToji, so adhesive binding does not turn a simplex record into
    // duplex here.
    if (p->nDuplex == OEMDEV_DUPLEX_SIMPLEX)
        return SetDuplexCode(pdm, DMDUP_SIMPLEX);
    if (p->nDuplex == OEMDEV_DUPLEX_BOOKLET || p->bMusenToji)
        return SetDuplexCode(pdm, DMDUP_VERTICAL);
    if (p->nDuplex == OEMDEV_DUPLEX_DUPLEX)
        return SetDuplexCode(pdm, IsLongEdgeBinding(pfs, p->nOrientation, p) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL);
    return 0;
}

int UpdateCmnDuplex(const FEATURESET *pfs, DEVMODEW *pdm, const OEMDEV *p, const OEMDEV *pTemplate)
{
    // With a template, p is not read at all. Adhesive binding then gives the vertical code even
    // for a simplex template, unlike in SetCmnDuplex.
    if (pTemplate) {
        const OEMDEV *t = pTemplate;
        int v = DMDUP_SIMPLEX;
        if (t->nDuplex == OEMDEV_DUPLEX_DUPLEX && IsLongEdgeBinding(pfs, t->nOrientation, t))
            v = DMDUP_VERTICAL;
        else if (t->nDuplex == OEMDEV_DUPLEX_BOOKLET || t->bMusenToji)
            v = DMDUP_VERTICAL;
        else if (t->nDuplex == OEMDEV_DUPLEX_DUPLEX)
            v = DMDUP_HORIZONTAL;
        return SetDuplexCode(pdm, v);
    }
    // On four-position models bMusenToji has no say, and an nDuplex value outside the three known
    // ones gives simplex instead of leaving dmDuplex.
    if (FourBind(pfs)) {
        int v = DMDUP_SIMPLEX;
        if (p->nDuplex == OEMDEV_DUPLEX_DUPLEX)
            v = IsLongEdgeBinding(pfs, p->nOrientation, p) ? DMDUP_VERTICAL : DMDUP_HORIZONTAL;
        else if (p->nDuplex == OEMDEV_DUPLEX_BOOKLET)
            v = DMDUP_VERTICAL;
        return SetDuplexCode(pdm, v);
    }
    return SetCmnDuplex(pfs, pdm, p);
}

LONG PdMulDiv(LONG a, LONG b, LONG c)
{
    if (c == 0)
        return -1;
    long long num = (long long)a * b;
    BOOL neg = (num < 0) != (c < 0);
    // Magnitudes are taken in unsigned arithmetic, where negating the lowest LONG cannot overflow.
    unsigned long long un = num < 0 ? 0ull - (unsigned long long)num : (unsigned long long)num;
    unsigned long long uc = c < 0 ? 0ull - (unsigned long long)(long long)c : (unsigned long long)c;
    // Adding half the divisor rounds halves away from zero: 7 * 1 / 2 gives (7 + 1) / 2 = 4, and
    // -7 gives -4.
    unsigned long long q = (un + uc / 2) / uc;
    // The lowest LONG is refused as well. A true result of -1 looks the same as a failure, so
    // callers that expect negative results cannot tell them apart.
    if (q > 0x7FFFFFFFull)
        return -1;
    return neg ? -(LONG)q : (LONG)q;
}
