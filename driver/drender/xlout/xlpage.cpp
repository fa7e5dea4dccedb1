// Session and page operators: BeginSession, BeginPage with the command-file
// renames, EndPage with the sheet-side count, the page transformation
// operators, stored streams and vendor-unique commands.
#include "pdbase.h"
#include "xlout/xlout.h"

#include <string.h>

namespace {

struct NameCode {
    const char *name;
    BYTE code;
};

// MediaSize values by name.
const NameCode kMediaSizes[] = {
    {"eLetterPaper", 0}, {"eLegalPaper", 1}, {"eA4Paper", 2}, {"eExecPaper", 3},
    {"eLedgerPaper", 4}, {"eA3Paper", 5}, {"eCOM10Envelope", 6}, {"eMonarchEnvelope", 7},
    {"eC5Envelope", 8}, {"eDLEnvelope", 9}, {"eJB4Paper", 10}, {"eJB5Paper", 11},
    {"eB5Envelope", 12}, {"eJPostcard", 14}, {"eJDoublePostcard", 15}, {"eA5Paper", 16},
    {"eA6Paper", 17}, {"eJB6Paper", 18}, {"JIS16K", 20}, {"JISExec", 21},
    {"e4x6inchPaper", 42}, {"e11x14inchPaper", 70}, {"eDK8Paper", 140},
    {"eYoukei4Paper", 151}, {"eA3WidePaper", 185}, {"eSPFolio", 195},
    {"eEnvelopeChou3", 196}, {"eEnvelopeChou4", 197}, {"eKAI_32", 198}, {"eKAI_16", 199},
    {"eKAI_8", 200}, {"eC6Envelope", 202}, {"eISOB5Paper", 226}, {"eStatementPaper", 232},
    {"eFolioPaper", 233}, {"eFoolscapPaper", 234}, {"eQuartoPaper", 235},
    {"eUSGovtLetterPaper", 239}, {"e12x18inchPaper", 246},
};

// MediaSource values by name.
const NameCode kMediaSources[] = {
    {"eAutoSelect", 1}, {"eManualFeed", 2}, {"eMultiPurposeTray", 3}, {"eUpperCassette", 4},
    {"eLowerCassette", 5}, {"eEnvelopeTray", 6}, {"eThirdCassette", 7}, {"eTray5", 255},
};

const BYTE kMediaSizeDefault = 50;

template <size_t N>
bool LookupName(const NameCode (&table)[N], const char *name, BYTE *pcode)
{
    for (const NameCode &r : table)
        if (strcmp(r.name, name) == 0) {
            *pcode = r.code;
            return true;
        }
    return false;
}

enum TextKind { kNumber, kVendor, kName };

TextKind Classify(const char *text)
{
    if (XL_IsVduString(text))
        return kVendor;
    for (const char *p = text; *p; ++p)
        if (*p < '0' || *p > '9')
            return kName;
    return kNumber;
}

const OPTIONITEM *RowById(const OPTIONITEM *rows, LONG id)
{
    return XL_FindOptionRow(rows, id);
}

// A variant of a BeginPage group by name, or null.
const CMDVARIANT *Variant(XLPDEV *pdev, const char *group, const char *name)
{
    const CMDVARIANT *vars = FindBeginPageGroup(pdev, group);
    if (!vars || !name)
        return NULL;
    int i = FindCmdVariant(vars, name);
    return i < 0 ? NULL : &vars[i];
}

// ---- the per-page list, read from its byte image -----------------------------
const DWORD kPplCount = 34, kPplEntries = 38, kPplTabPaper = 46;
const DWORD kPpeSize = 574, kPpePageNumber = 0, kPpePrintType = 66, kPpeUseTab = 82,
            kPpeTabText = 86;

LONG ReadLong(const BYTE *pb) { LONG v; memcpy(&v, pb, 4); return v; }
WCHAR ReadWchar(const BYTE *pb) { WORD w; memcpy(&w, pb, 2); return (WCHAR)w; }

// The page number of an entry: blanks, an optional sign, then decimal digits
// up to the first non-digit.
LONG EntryPageNumber(const BYTE *entry)
{
    const BYTE *p = entry + kPpePageNumber;
    int i = 0;
    while (i < 33 && ReadWchar(p + 2 * i) == ' ')
        ++i;
    bool neg = false;
    if (i < 33 && (ReadWchar(p + 2 * i) == '+' || ReadWchar(p + 2 * i) == '-'))
        neg = ReadWchar(p + 2 * i++) == '-';
    LONG v = 0;
    for (; i < 33; ++i) {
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
    LONG v = (LONG)pdev->rs.dwSheetSides;
    if (pdev->rs.job.nDuplex != 2)
        v /= 2;
    for (LONG i = 0; i < count; ++i) {
        const BYTE *e = entries + (size_t)i * kPpeSize;
        if (!ReadLong(e + kPpeUseTab))
            continue;
        LONG page = EntryPageNumber(e);
        LONG type = ReadLong(e + kPpePrintType);
        bool hasText = ReadWchar(e + kPpeTabText) != 0;
        if ((page == v + 1 && type == 1) || (page == v && type == 0 && hasText && pdev->rs.bTabDraw)) {
            *pTabPaper = ReadLong(ppl + kPplTabPaper);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------

BOOL XL_IsVduString(LPCSTR psz)
{
    return psz && strlen(psz) > 3 && strncmp(psz, "VDU/", 4) == 0;
}

// Decimal value of a text read from its last character to its first: the
// i-th from the end counts 10^i when it is a digit and takes its place
// otherwise. Only the last ten characters are read.
DWORD ParseUIntA(LPCSTR psz)
{
    if (!psz)
        return 0;
    size_t n = strlen(psz);
    ULONGLONG v = 0, pow10 = 1;
    for (size_t i = 0; i < n && i < 10; ++i, pow10 *= 10) {
        char c = psz[n - 1 - i];
        if (c >= '0' && c <= '9')
            v += pow10 * (ULONGLONG)(c - '0');
    }
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : (DWORD)v;
}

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

// ---- writers ------------------------------------------------------------------------

void XL_BeginSession(XLPDEV *pdev)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUInt16XY(&q, (WORD)pdev->rs.dwResX, (WORD)pdev->rs.dwResY);
    XlSeqAttr(&q, XLA_UnitsPerMeasure);
    XlSeqUByte(&q, 0);
    XlSeqAttr(&q, XLA_Measure);
    XlSeqUByte(&q, 2);
    XlSeqAttr(&q, XLA_ErrorReport);
    XlSeqOp(&q, XLOP_BeginSession);
    XlSeqFlush(&q);
}

void XL_BeginCurrentPage(XLPDEV *pdev)
{
    PAGESNAPSHOT ps;
    SavePageSettings(pdev, &ps);
    XL_BeginPage(pdev, &ps);
}

void XL_BeginPage(XLPDEV *pdev, PAGESNAPSHOT *S)
{
    XLRUNSTATE &rs = pdev->rs;
    const XLJOBVALUES &job = rs.job;
    const XLDESCVALUES &desc = rs.desc;

    // 1. Default paper.
    LONG ps = job.nPaperSize;
    if (job.nOutPaperSize == 357 && !(ps & 0x1000) && !(ps >= 512 && ps <= 522) &&
        !RowById(desc.pOutPaperSize, ps) && desc.nDefaultInPaper) {
        S->nPaperSize = desc.nDefaultInPaper;
        if (const OPTIONITEM *r = RowById((const OPTIONITEM *)desc.pPaperSize, desc.nDefaultInPaper)) {
            S->cxPaper = ((const PAPERSIZEITEM *)r)->nPaperWidth;
            S->cyPaper = ((const PAPERSIZEITEM *)r)->nPaperLength;
        }
    }

    // 2. Output paper.
    const CHAR *paperKey = NULL;
    WORD paperId = 0;
    GetPagePaperKey(pdev, S, &paperKey, &paperId);

    // 3. Media type from the tray.
    if (desc.bMediaTypeDetail) {
        if (S->nDefaultSource == 7)
            S->nMediaType = job.nPaperType2Auto;
        else if (S->nDefaultSource >= 257 && S->nDefaultSource <= 266)
            S->nMediaType = job.nPaperType2Each[S->nDefaultSource - 257];
    }

    // 4. Command-file lookups.
    bool trayFound = false, trayVdu = false, tabPaper = false, mediaFound = false;
    const CMDVARIANT *trayVar = NULL, *paperVar = NULL, *mediaVar = NULL;
    if (rs.pBeginPageGroups) {
        if (const OPTIONITEM *r = RowById(desc.pInTray, S->nDefaultSource)) {
            trayFound = true;
            trayVar = Variant(pdev, "BP_InTray", r->szKeyword);
            if (trayVar && Classify(trayVar->szText) == kVendor) {
                XL_VendorUnique(pdev, trayVar->szText);
                trayVdu = true;
            }
        }
        LONG tabId = 0;
        if (FindTabPaper(pdev, &tabId)) {
            tabPaper = true;
            paperVar = Variant(pdev, "BP_OutPaperSize", tabId == 9 ? "A4TAB" : "LetterTAB");
            paperId = (WORD)tabId;
        } else if (paperKey) {
            paperVar = Variant(pdev, "BP_OutPaperSize", paperKey);
        }
        if (paperVar && Classify(paperVar->szText) == kVendor)
            XL_VendorUnique(pdev, paperVar->szText);
        if (FindBeginPageGroup(pdev, "BP_MediaType")) {
            if (const OPTIONITEM *r = RowById(desc.pMediaType, S->nMediaType)) {
                mediaFound = true;
                mediaVar = Variant(pdev, "BP_MediaType", r->szKeyword);
                if (mediaVar && Classify(mediaVar->szText) == kVendor)
                    XL_VendorUnique(pdev, mediaVar->szText);
            }
        }
    }

    XLSEQ q;
    XlSeqInit(&q, pdev);

    // 5. MediaSource.
    if (S->nDefaultSource != rs.nLastMediaSource && !trayVdu) {
        rs.nLastMediaSource = S->nDefaultSource;
        BYTE v = 1;
        if (trayFound && trayVar) {
            if (Classify(trayVar->szText) == kNumber)
                v = (BYTE)ParseUIntA(trayVar->szText);
            else if (!LookupName(kMediaSources, trayVar->szText, &v))
                v = 1;
        }
        XlSeqUByte(&q, v);
        XlSeqAttr(&q, XLA_MediaSource);
    }

    // 6. Orientation.
    BYTE orient = S->nOrientation == 2 ? 1 : 0;
    if (S->bRotate180)
        orient += 2;
    rs.nLastOrientation = S->nOrientation;
    XlSeqUByte(&q, orient);
    XlSeqAttr(&q, XLA_Orientation);

    // 7. MediaSize.
    BYTE size = kMediaSizeDefault;
    if ((paperKey || tabPaper) && paperVar && paperId != 256) {
        switch (Classify(paperVar->szText)) {
        case kNumber:
            size = (BYTE)ParseUIntA(paperVar->szText);
            break;
        case kName:
            if (!LookupName(kMediaSizes, paperVar->szText, &size))
                size = kMediaSizeDefault;
            break;
        case kVendor:
            break;
        }
    }
    XlSeqUByte(&q, size);
    XlSeqAttr(&q, XLA_MediaSize);

    // 8. MediaType.
    if (S->nMediaType != rs.nLastMediaType) {
        rs.nLastMediaType = S->nMediaType;
        if (mediaFound && mediaVar && Classify(mediaVar->szText) == kName) {
            size_t n = strnlen(mediaVar->szText, sizeof(mediaVar->szText));
            XlSeqUByteArray(&q, (const BYTE *)mediaVar->szText, (WORD)n);
            XlSeqAttr(&q, XLA_MediaType);
        }
    }

    // 9. Sides.
    rs.nLastSides = S->nDuplex;
    if (FindBeginPageGroup(pdev, "BP_DoubleSides")) {
        if (S->nDuplex != rs.nLastSidesWritten) {
            rs.nLastSidesWritten = S->nDuplex;
            if (S->nDuplex == 1) {
                XlSeqUByte(&q, 0);
                XlSeqAttr(&q, XLA_SimplexPageMode);
            } else {
                BOOL longEdge = IsPageLongEdgeBinding(S->nOrientation, S);
                bool portrait = S->nOrientation != 2;
                BYTE d = (portrait && longEdge) || (!portrait && !longEdge) ? 1 : 0;
                XlSeqUByte(&q, d);
                XlSeqAttr(&q, XLA_DuplexPageMode);
            }
        }
    } else {
        rs.nLastSidesWritten = S->nDuplex;
    }

    // 10.
    XlSeqOp(&q, XLOP_BeginPage);
    XlSeqFlush(&q);
}

void XL_EndPage(XLPDEV *pdev, WORD wCopies)
{
    XLRUNSTATE &rs = pdev->rs;
    bool odd = (rs.dwSheetSides & 1) != 0;
    DWORD step;
    if (rs.nLastSides == 1)
        step = odd ? 3 : 2;
    else if (rs.bWholeSheet)
        step = odd ? 1 : 2;
    else
        step = 1;
    rs.dwSheetSides += step;
    rs.dwTotalSides += step * wCopies;
    rs.nLastCopies = wCopies;

    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUInt16(&q, rs.wCopyOverride ? rs.wCopyOverride : wCopies);
    XlSeqAttr(&q, XLA_PageCopies);
    XlSeqOp(&q, XLOP_EndPage);
    XlSeqFlush(&q);
}

void XL_SetPageOrigin(XLPDEV *pdev)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqSInt16XY(&q, pdev->rs.sOriginX, pdev->rs.sOriginY);
    XlSeqAttr(&q, XLA_PageOrigin);
    XlSeqOp(&q, XLOP_SetPageOrigin);
    XlSeqFlush(&q);
}

void XL_SetPageRotation(XLPDEV *pdev, SHORT angle)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqSInt16(&q, angle);
    XlSeqAttr(&q, XLA_PageAngle);
    XlSeqOp(&q, XLOP_SetPageRotation);
    XlSeqFlush(&q);
}

void XL_SetPageScale(XLPDEV *pdev, LONG xScale, LONG yScale)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqReal32XY(&q, MillionthsToReal32(xScale), MillionthsToReal32(yScale));
    XlSeqAttr(&q, XLA_PageScale);
    XlSeqOp(&q, XLOP_SetPageScale);
    XlSeqFlush(&q);
}

void XL_ExecStream(XLPDEV *pdev, LPCSTR pszName)
{
    size_t n = pszName ? strnlen(pszName, 0xFFFF) : 0;
    XLSEQ q;
    XlSeqInit(&q, pdev);
    XlSeqUByteArray(&q, (const BYTE *)pszName, (WORD)n);
    XlSeqAttr(&q, XLA_StreamName);
    XlSeqOp(&q, XLOP_ExecStream);
    XlSeqFlush(&q);
}

// "VDU/" then elements tag_value/ : 194 a uint32, 200 a ubyte_array of the
// value's characters, 248 an attribute id; other tags write nothing. An
// element without its closing "/", with a tag longer than 3 or a value longer
// than 31 characters is dropped. The operator always ends the command.
void XL_VendorUnique(XLPDEV *pdev, LPCSTR pszText)
{
    XLSEQ q;
    XlSeqInit(&q, pdev);
    const char *p = (pszText && strncmp(pszText, "VDU/", 4) == 0) ? pszText + 4 : NULL;
    while (p) {
        const char *us = strchr(p, '_');
        if (!us)
            break;
        const char *sl = strchr(us + 1, '/');
        if (!sl)
            break;
        size_t tagLen = (size_t)(us - p), valLen = (size_t)(sl - us - 1);
        const char *next = sl + 1;
        if (tagLen <= 3 && valLen <= 31) {
            char tag[4], val[32];
            memcpy(tag, p, tagLen);
            tag[tagLen] = 0;
            memcpy(val, us + 1, valLen);
            val[valLen] = 0;
            switch ((BYTE)ParseUIntA(tag)) {
            case 194:
                XlSeqUInt32(&q, ParseUIntA(val));
                break;
            case 200:
                XlSeqUByteArray(&q, (const BYTE *)val, (WORD)valLen);
                break;
            case 248:
                XlSeqAttr(&q, (BYTE)ParseUIntA(val));
                break;
            default:
                break;
            }
        }
        p = next;
    }
    XlSeqOp(&q, XLOP_VendorUnique);
    XlSeqFlush(&q);
}
