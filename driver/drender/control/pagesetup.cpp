// The page's answers the encoder is handed: BeginPage's paper, tray, media
// type, tab paper and command-file variants, and the clip of the page's area
// for reduced and composed layouts.
#include "pdbase.h"
#include "control/xlpdev.h"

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
    const BYTE *ppl = pdev->rs.pPerPageList;
    if (!pdev->rs.job.bUsePerPageSet || !ppl)
        return false;
    LONG count = ReadLong(ppl + kPplCount);
    const BYTE *entries;
    memcpy(&entries, ppl + kPplEntries, sizeof(entries));
    if (count <= 0 || !entries)
        return false;
    LONG v = (LONG)pdev->rs.enc.dwSheetSides;
    if (pdev->rs.job.nDuplex != OEMDEV_DUPLEX_DUPLEX)
        v /= 2;
    for (LONG i = 0; i < count; ++i) {
        const BYTE *e = entries + (size_t)i * kPpeSize;
        if (!ReadLong(e + kPpeUseTab))
            continue;
        LONG page = EntryPageNumber(e);
        LONG type = ReadLong(e + kPpePrintType);
        bool hasText = ReadWchar(e + kPpeTabText) != 0;
        if ((page == v + 1 && type == kPrintTypeBefore) ||
            (page == v && type == kPrintTypeOnPage && hasText && pdev->rs.enc.bTabDraw)) {
            *pTabPaper = ReadLong(ppl + kPplTabPaper);
            return true;
        }
    }
    return false;
}

bool IsCustomOrFormPaper(LONG id)
{
    return (id & OEMDEV_PAPER_FORM) || (id >= OEMDEV_PAPER_CUSTOM_FIRST && id <= OEMDEV_PAPER_CUSTOM_LAST);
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
    const CMDGROUP *g = pdev->rs.pBeginPageGroups;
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
    const XLRUNSTATE &rs = pdev->rs;
    const XLJOBVALUES &job = rs.job;
    const XLDESCVALUES &desc = rs.desc;

    // The default input paper stands in for a document paper that the
    // output-paper list does not have, when the output follows the paper.
    LONG ps = job.nPaperSize;
    if (job.nOutPaperSize == OEMDEV_OUTSIZE_SAME2 && !IsCustomOrFormPaper(ps) &&
        !XL_FindOptionRow(desc.pOutPaperSize, ps) && desc.nDefaultInPaper) {
        S->nPaperSize = desc.nDefaultInPaper;
        if (const OPTIONITEM *r = XL_FindOptionRow((const OPTIONITEM *)desc.pPaperSize, desc.nDefaultInPaper)) {
            S->cxPaper = ((const PAPERSIZEITEM *)r)->nPaperWidth;
            S->cyPaper = ((const PAPERSIZEITEM *)r)->nPaperLength;
        }
    }

    // The output paper.
    const CHAR *paperKey = NULL;
    WORD paperId = 0;
    GetPagePaperKey(pdev, S, &paperKey, &paperId);

    // The media type that the tray's own settings give.
    if (desc.bMediaTypeDetail) {
        if (S->nDefaultSource == OEMDEV_TRAY_AUTO)
            S->nMediaType = job.nPaperType2Auto;
        else if (S->nDefaultSource >= OEMDEV_TRAY_EACH_FIRST &&
                 S->nDefaultSource < OEMDEV_TRAY_EACH_FIRST + OEMDEV_TRAYS)
            S->nMediaType = job.nPaperType2Each[S->nDefaultSource - OEMDEV_TRAY_EACH_FIRST];
    }

    XLPAGEINFO pi = {};
    pi.nSource = S->nDefaultSource;
    pi.nMediaType = S->nMediaType;
    pi.nOrientation = S->nOrientation;
    pi.nDuplex = S->nDuplex;
    pi.bRotate180 = S->bRotate180 != 0;
    pi.bLongEdgeBinding = IsPageLongEdgeBinding(S->nOrientation, S);
    pi.bSidesGroup = FindBeginPageGroup(pdev, "BP_DoubleSides") != NULL;
    pi.wPaperId = paperId;

    // The command file's variants of the tray, the paper (the tab paper when
    // the per-page list asks for it) and the media type.
    if (rs.pBeginPageGroups) {
        if (const OPTIONITEM *r = XL_FindOptionRow(desc.pInTray, S->nDefaultSource))
            pi.pszTrayText = TextOf(Variant(pdev, "BP_InTray", r->szKeyword));
        LONG tabId = 0;
        if (FindTabPaper(pdev, &tabId)) {
            pi.pszPaperText = TextOf(Variant(pdev, "BP_OutPaperSize", tabId == kTabPaperA4 ? "A4TAB" : "LetterTAB"));
            pi.wPaperId = (WORD)tabId;
        } else if (paperKey) {
            pi.pszPaperText = TextOf(Variant(pdev, "BP_OutPaperSize", paperKey));
        }
        if (FindBeginPageGroup(pdev, "BP_MediaType"))
            if (const OPTIONITEM *r = XL_FindOptionRow(desc.pMediaType, S->nMediaType))
                pi.pszMediaText = TextOf(Variant(pdev, "BP_MediaType", r->szKeyword));
    }

    XL_UpdatePageClip(pdev);
    return XL_WriteBeginPage(&pdev->rs.enc, &pi);
}

// ---- the clip of the page's area -------------------------------------------------------

namespace {

bool ComposedLayout(XLPDEV *pdev)
{
    return GetNupLayout(&pdev->rs.job) != 0 || IsDriverBooklet(pdev);
}

bool Poster(const XLJOBVALUES &job)
{
    return job.bNup && job.nNup >= OEMDEV_NUP_POSTER_FIRST && job.nNup <= OEMDEV_NUP_POSTER_LAST;
}

// The output paper neither follows the document paper nor has its size.
bool OutPaperDiffers(XLPDEV *pdev)
{
    SIZEL siz;
    if (IsOutPaperSameAsDoc(pdev) || !GetOutPaperExtentMargin(pdev, &siz))
        return false;
    return siz.cx != pdev->rs.geomDoc.cxPaper || siz.cy != pdev->rs.geomDoc.cyPaper;
}

// The N-up cell, reduced by the user's zoom when that is not automatic.
void ScaledCellSize(XLPDEV *pdev, LONG *pw, LONG *ph)
{
    GetPageCellSize(pdev, pw, ph);
    if (!pdev->rs.job.bScaleAuto) {
        LONG z = CalcFitOutputZoom(pdev);
        LONG k = z ? pdev->rs.job.nScale * 100 / z : 0;
        if (k) {
            *pw = *pw * 100 / k;
            *ph = *ph * 100 / k;
        }
    }
}

}  // namespace

void XL_UpdatePageClip(XLPDEV *pdev)
{
    XLPAGECLIP &pc = pdev->rs.enc.pageClip;
    LONG w = 0, h = 0;
    if (ComposedLayout(pdev)) {
        ScaledCellSize(pdev, &w, &h);
        pc.dwKind = XLPAGECLIP_AREA;
    } else if (OutPaperDiffers(pdev)) {
        GetScaledPrintableSize(pdev, &w, &h);
        pc.dwKind = XLPAGECLIP_AREA;
    } else if (Poster(pdev->rs.job)) {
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
    const PAGEGEOMETRY &g = pdev->rs.geomDoc;
    LONG right = g.cxPaperDots - g.cxPrintableDots - g.xMarginDots;
    LONG bottom = g.cyPaperDots - g.cyPrintableDots - g.yMarginDots;
    LONG mx = g.xMarginDots > right ? g.xMarginDots : right;
    LONG my = g.yMarginDots > bottom ? g.yMarginDots : bottom;
    LONG w = g.cxPaperDots - 2 * mx, h = g.cyPaperDots - 2 * my;
    LONG nup = GetNupLayout(&pdev->rs.job);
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
    PAGEGEOMETRY G;
    GetPageGeometry(pdev, &G);
    const PAGEGEOMETRY &D = pdev->rs.geomDoc;
    const XLJOBVALUES &job = pdev->rs.job;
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
    if (!job.bScaleAuto && p < job.nScale && (job.nDuplex != OEMDEV_DUPLEX_BOOKLET || GetFeatureSetFlag(pdev, 0))) {
        SHORT sw = (SHORT)(r / 100 * D.cxPrintableDots / 10000);
        SHORT sh = (SHORT)(r / 100 * D.cyPrintableDots / 10000);
        *pw = (LONG)((LONGLONG)sw * 10000 / ((LONGLONG)job.nScale * 100));
        *ph = (LONG)((LONGLONG)sh * 10000 / ((LONGLONG)job.nScale * 100));
    }
}
