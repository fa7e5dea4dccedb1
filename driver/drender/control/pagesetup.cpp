// The page's answers the encoder is handed: BeginPage's paper, tray, media
// type, tab paper and command-file variants, and the clip of the page's area
// for reduced and composed layouts.
#include "pdbase.h"
#include "control/xlcontrol.h"
#include "feature/paperid.h"
#include "sheet/trayrules.h"

#include <string.h>

namespace {

// A variant of a BeginPage group by name, or null.
const CMDVARIANT *Variant(XLPDEV *pdev, const char *group, const char *name)
{
    const CMDVARIANT *vars = FindBeginPageGroup(pdev, group);
    if (!vars || !name)
        return NULL;
    int i = FindCmdVariant(vars, name);
    return i < 0 ? NULL : &vars[i];
}

const char *TextOf(const CMDVARIANT *v) { return v ? v->szText : NULL; }

// ---- the per-page list, read from its byte image -----------------------------
const DWORD kPplCount = 34, kPplEntries = 38, kPplTabPaper = 46;
const DWORD kPpeSize = 574, kPpePageNumber = 0, kPpePrintType = 66, kPpeUseTab = 82,
            kPpeTabText = 86;
const int kPageNumberChars = 33;   // szPageNumber
const LONG kPrintTypeBefore = 1;   // the tab sheet goes before the page
const LONG kPrintTypeOnPage = 0;   // the tab text is printed on the page's own tab sheet
const LONG kTabPaperA4 = 9;        // TabPaper.nPaperSize of A4 tab paper

LONG ReadLong(const BYTE *pb) { LONG v; memcpy(&v, pb, 4); return v; }
WCHAR ReadWchar(const BYTE *pb) { WORD w; memcpy(&w, pb, 2); return (WCHAR)w; }

// The page number of an entry: blanks, an optional sign, then decimal digits
// up to the first non-digit.
LONG EntryPageNumber(const BYTE *entry)
{
    const BYTE *p = entry + kPpePageNumber;
    int i = 0;
    while (i < kPageNumberChars && ReadWchar(p + 2 * i) == ' ')
        ++i;
    bool neg = false;
    if (i < kPageNumberChars && (ReadWchar(p + 2 * i) == '+' || ReadWchar(p + 2 * i) == '-'))
        neg = ReadWchar(p + 2 * i++) == '-';
    LONG v = 0;
    for (; i < kPageNumberChars; ++i) {
        WCHAR c = ReadWchar(p + 2 * i);
        if (c < '0' || c > '9' || v > 100000000)
            break;
        v = v * 10 + (c - '0');
    }
    return neg ? -v : v;
}

// Whether the per-page list puts this page on tab paper; its paper id then.
bool FindTabPaper(XLPDEV *pdev, LONG *pTabPaper)
{
    const BYTE *ppl = pdev->pPerPageList;
    if (!PdevOem(pdev)->CoverMFP.bUsePerPageSet || !ppl)
        return false;
    LONG count = ReadLong(ppl + kPplCount);
    const BYTE *entries;
    memcpy(&entries, ppl + kPplEntries, sizeof(entries));
    if (count <= 0 || !entries)
        return false;
    LONG v = (LONG)PdevEnc(pdev)->dwSheetSides;
    if (PdevOem(pdev)->nDuplex != OEMDEV_DUPLEX_DUPLEX)
        v /= 2;
    for (LONG i = 0; i < count; ++i) {
        const BYTE *e = entries + (size_t)i * kPpeSize;
        if (!ReadLong(e + kPpeUseTab))
            continue;
        LONG page = EntryPageNumber(e);
        LONG type = ReadLong(e + kPpePrintType);
        bool hasText = ReadWchar(e + kPpeTabText) != 0;
        if ((page == v + 1 && type == kPrintTypeBefore) ||
            (page == v && type == kPrintTypeOnPage && hasText && PdevEnc(pdev)->bTabDraw)) {
            *pTabPaper = ReadLong(ppl + kPplTabPaper);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- command groups ----------------------------------------------------------------

int FindCmdVariant(const CMDVARIANT *pVariants, LPCSTR pszName)
{
    if (!pVariants || !pszName)
        return -1;
    for (int i = 0; pVariants[i].szName[0]; ++i)
        if (strncmp(pVariants[i].szName, pszName, sizeof(pVariants[i].szName)) == 0)
            return i;
    return -1;
}

const CMDVARIANT *FindBeginPageGroup(XLPDEV *pdev, LPCSTR pszGroup)
{
    const CMDGROUP *g = (const CMDGROUP *)pdev->pBeginPageGroups;
    if (!g || !pszGroup)
        return NULL;
    for (; g->szName[0]; ++g)
        if (strncmp(g->szName, pszGroup, sizeof(g->szName)) == 0)
            return g->pVariants;
    return NULL;
}

// ---- BeginPage -------------------------------------------------------------------------

BOOL XL_BeginCurrentPage(XLPDEV *pdev)
{
    PAGESNAPSHOT ps;
    SavePageSettings(pdev, &ps);
    return XL_BeginPage(pdev, &ps);
}

BOOL XL_BeginPage(XLPDEV *pdev, PAGESNAPSHOT *S)
{
    const OEMDEV &job = *PdevOem(pdev);
    const FEATURESET *fs = pdev->pRun->pFeatureSet;
    const WORD defPaper = pdev->pRun->wDefaultPaperId;

    // The default input paper stands in for a model paper that the
    // output-paper list does not have, when the output follows the paper; a
    // size of the user's keeps its own (MediaSize then names no paper).
    if (DefaultPaperStandsIn(fs, &job, defPaper) && defPaper != 0) {
        S->nPaperSize = defPaper;
        if (const PAPERSIZEITEM *r = FindPaperRow(fs, defPaper)) {
            S->cxPaper = r->nPaperWidth;
            S->cyPaper = r->nPaperLength;
        }
    }

    // The output paper.
    const CHAR *paperKey = NULL;
    WORD paperId = 0;
    GetPagePaperKey(pdev, S, &paperKey, &paperId);

    // The media type that the tray's own stored entry gives, the entry found
    // by the tray's id as the job header finds it, so that the page and the
    // header name one media for every tray (the bypass tray's envelopes and
    // transparencies too).  A tray without an entry keeps the page's type.
    if (fs && fs->caps.bMediaTypeDetail)
        if (const PTINFO *m = GetTrayMediaEntry(&job, S->nDefaultSource))
            S->nMediaType = m->nPaperType2;

    XLPAGEINFO pi = {};
    pi.nSource = S->nDefaultSource;
    pi.nMediaType = S->nMediaType;
    pi.nOrientation = S->nOrientation;
    pi.nDuplex = S->nDuplex;
    pi.bRotate180 = S->bRotate180 != 0;
    pi.bLongEdgeBinding = IsPageLongEdgeBinding(pdev, S->nOrientation, S);
    pi.bSidesGroup = FindBeginPageGroup(pdev, "BP_DoubleSides") != NULL;
    pi.wPaperId = paperId;

    // The command file's variants of the tray, the paper (the tab paper when
    // the per-page list asks for it) and the media type.
    if (pdev->pBeginPageGroups && fs) {
        if (const OPTIONITEM *r = XL_FindOptionRow(fs->pInTray, S->nDefaultSource))
            pi.pszTrayText = TextOf(Variant(pdev, "BP_InTray", r->szKeyword));
        LONG tabId = 0;
        if (FindTabPaper(pdev, &tabId)) {
            pi.pszPaperText = TextOf(Variant(pdev, "BP_OutPaperSize", tabId == kTabPaperA4 ? "A4TAB" : "LetterTAB"));
            pi.wPaperId = (WORD)tabId;
        } else if (paperKey) {
            pi.pszPaperText = TextOf(Variant(pdev, "BP_OutPaperSize", paperKey));
        }
        if (FindBeginPageGroup(pdev, "BP_MediaType"))
            if (const OPTIONITEM *r = XL_FindOptionRow(fs->pMediaType, S->nMediaType))
                pi.pszMediaText = TextOf(Variant(pdev, "BP_MediaType", r->szKeyword));
    }

    XL_UpdatePageClip(pdev);
    return XL_WriteBeginPage(PdevEnc(pdev), &pi);
}

// ---- the clip of the page's area -------------------------------------------------------

namespace {

bool ComposedLayout(XLPDEV *pdev)
{
    return IsCellLayout(pdev) != FALSE;
}

bool Poster(const OEMDEV &job)
{
    return job.bNup && job.nNup >= OEMDEV_NUP_POSTER_FIRST && job.nNup <= OEMDEV_NUP_POSTER_LAST;
}

// The output paper neither follows the document paper nor has its size.
bool OutPaperDiffers(XLPDEV *pdev)
{
    const FEATURESET *fs = pdev->pRun->pFeatureSet;
    const OEMDEV *oem = PdevOem(pdev);
    SIZEL siz;
    if (IsOutPaperSameAsDoc(fs, oem) || !GetOutPaperExtentMargin(fs, oem, &siz, NULL))
        return false;
    return siz.cx != pdev->geomPage.cxPaper || siz.cy != pdev->geomPage.cyPaper;
}

// The N-up cell, reduced by the user's zoom when that is not automatic.
void ScaledCellSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    GetPageCellSize(pdev, pw, ph);
    if (!PdevOem(pdev)->bScaleAuto) {
        LONG z = CalcFitOutputZoom(pdev);
        LONG k = z ? PdevOem(pdev)->nScale * 100 / z : 0;
        if (k) {
            *pw = *pw * 100 / k;
            *ph = *ph * 100 / k;
        }
    }
}

}  // namespace

void XL_UpdatePageClip(XLPDEV *pdev)
{
    XLPAGECLIP &pc = PdevEnc(pdev)->pageClip;
    LONG w = 0, h = 0;
    if (ComposedLayout(pdev)) {
        ScaledCellSize(pdev, &w, &h);
        pc.dwKind = XLPAGECLIP_AREA;
    } else if (OutPaperDiffers(pdev)) {
        GetScaledPrintableSize(pdev, &w, &h);
        pc.dwKind = XLPAGECLIP_AREA;
    } else if (Poster(*PdevOem(pdev))) {
        // The printable area once; later clips are not cut to it again.
        GetScaledPrintableSize(pdev, &w, &h);
        pc.dwKind = XLPAGECLIP_AREA_ONCE;
    } else {
        pc.dwKind = XLPAGECLIP_PAGE;
    }
    // The device takes the low 16 bits of each size.
    pc.cx = (WORD)w;
    pc.cy = (WORD)h;
}

void GetPageCellSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    const PAGEGEOMETRY &g = pdev->geomPage;
    LONG right = g.cxPaperDots - g.cxPrintableDots - g.xMarginDots;
    LONG bottom = g.cyPaperDots - g.cyPrintableDots - g.yMarginDots;
    LONG mx = g.xMarginDots > right ? g.xMarginDots : right;
    LONG my = g.yMarginDots > bottom ? g.yMarginDots : bottom;
    LONG w = g.cxPaperDots - 2 * mx, h = g.cyPaperDots - 2 * my;
    LONG nup = GetNupLayout(PdevOem(pdev));
    if (nup == OEMDEV_NUP_2UP || nup == OEMDEV_NUP_6UP || IsDriverBooklet(pdev)) {
        LONG t = w;
        w = h;
        h = t;
    }
    *pw = w;
    *ph = h;
}

void GetScaledPrintableSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    const OEMDEV &job = *PdevOem(pdev);
    PAGEGEOMETRY G;
    GetPageGeometry(pdev->pRun->pFeatureSet, pdev->pRun->wDefaultPaperId, &G, &job, job.nOrientation);
    const PAGEGEOMETRY &D = pdev->geomPage;
    *pw = D.cxPrintableDots;
    *ph = D.cyPrintableDots;
    if (!D.cxPrintableDots || !D.cyPrintableDots || !D.cxPrintable || !D.cyPrintable || !job.nScale)
        return;
    LONGLONG rx = (LONGLONG)G.cxPrintableDots * 10000 / D.cxPrintableDots;
    LONGLONG ry = (LONGLONG)G.cyPrintableDots * 10000 / D.cyPrintableDots;
    LONGLONG r = (rx < ry ? rx : ry) * 100;
    LONGLONG px = ((LONGLONG)G.cxPrintable * 100 + D.cxPrintable / 2) / D.cxPrintable;
    LONGLONG py = ((LONGLONG)G.cyPrintable * 100 + D.cyPrintable / 2) / D.cyPrintable;
    LONGLONG p = px < py ? px : py;
    if (!job.bScaleAuto && p < job.nScale && (job.nDuplex != OEMDEV_DUPLEX_BOOKLET || FeatureSetFlag(pdev->pRun->pFeatureSet, 0))) {
        SHORT sw = (SHORT)(r / 100 * D.cxPrintableDots / 10000);
        SHORT sh = (SHORT)(r / 100 * D.cyPrintableDots / 10000);
        *pw = (LONG)((LONGLONG)sw * 10000 / ((LONGLONG)job.nScale * 100));
        *ph = (LONG)((LONGLONG)sh * 10000 / ((LONGLONG)job.nScale * 100));
    }
}
