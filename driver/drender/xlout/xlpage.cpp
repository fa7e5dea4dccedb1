// Session and page operators: BeginSession, BeginPage with the command-file
// renames, EndPage with the sheet-side count, the page transformation
// operators, stored streams and vendor-unique commands.
#include "xlout.h"
#include "devmode/oemdev.h"

#include <stdio.h>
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
    {"eAutoSelect", eAutoSelect}, {"eManualFeed", eManualFeed},
    {"eMultiPurposeTray", eMultiPurposeTray}, {"eUpperCassette", eUpperCassette},
    {"eLowerCassette", eLowerCassette}, {"eEnvelopeTray", eEnvelopeTray},
    {"eThirdCassette", eThirdCassette}, {"eTray5", eTray5},
};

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

// A variant text copied with its terminator (at most XL_VARIANT_TEXT_MAX
// characters), or null.
const char *VariantText(LPCSTR psz, char (&buf)[XL_VARIANT_TEXT_MAX + 1])
{
    if (!psz)
        return NULL;
    size_t n = strnlen(psz, XL_VARIANT_TEXT_MAX);
    memcpy(buf, psz, n);
    buf[n] = 0;
    return buf;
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

// ---- writers ------------------------------------------------------------------------

BOOL XL_WriteStreamHeader(XLENC *pe, LONG nClass, LONG nRevision)
{
    char header[48];
    const int n = snprintf(header, sizeof header, ") HP-PCL XL;%ld;%ld;\n", (long)nClass, (long)nRevision);
    if (n <= 0 || (size_t)n >= sizeof header)
        return FALSE;
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqBytes(&q, header, (DWORD)n);
    return XlSeqFlush(&q);
}

BOOL XL_OpenDataSource(XLENC *pe)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByte(&q, eDefaultDataSource);
    XlSeqAttr(&q, XLA_SourceType);
    XlSeqUByte(&q, eBinaryLowByteFirst);
    XlSeqAttr(&q, XLA_DataOrg);
    XlSeqOp(&q, XLOP_OpenDataSource);
    return XlSeqFlush(&q);
}

BOOL XL_BeginSession(XLENC *pe)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16XY(&q, (WORD)pe->dwResX, (WORD)pe->dwResY);
    XlSeqAttr(&q, XLA_UnitsPerMeasure);
    XlSeqUByte(&q, eInch);
    XlSeqAttr(&q, XLA_Measure);
    XlSeqUByte(&q, eErrorPage);
    XlSeqAttr(&q, XLA_ErrorReport);
    XlSeqOp(&q, XLOP_BeginSession);
    return XlSeqFlush(&q);
}

BOOL XL_WriteBeginPage(XLENC *pe, const XLPAGEINFO *pi)
{
    char trayBuf[XL_VARIANT_TEXT_MAX + 1], paperBuf[XL_VARIANT_TEXT_MAX + 1],
        mediaBuf[XL_VARIANT_TEXT_MAX + 1];
    const char *tray = VariantText(pi->pszTrayText, trayBuf);
    const char *paper = VariantText(pi->pszPaperText, paperBuf);
    const char *media = VariantText(pi->pszMediaText, mediaBuf);

    // Vendor-unique texts go first, in the order tray, paper, media type.
    bool trayVdu = tray && Classify(tray) == kVendor;
    if (trayVdu)
        XL_VendorUnique(pe, tray);
    if (paper && Classify(paper) == kVendor)
        XL_VendorUnique(pe, paper);
    if (media && Classify(media) == kVendor)
        XL_VendorUnique(pe, media);

    XLSEQ q;
    XlSeqInit(&q, pe);

    // MediaSource, when the tray changed and no vendor-unique text stands
    // in its place.
    if (pi->nSource != pe->nLastMediaSource && !trayVdu) {
        pe->nLastMediaSource = pi->nSource;
        BYTE v = eAutoSelect;
        if (tray) {
            if (Classify(tray) == kNumber)
                v = (BYTE)ParseUIntA(tray);
            else if (!LookupName(kMediaSources, tray, &v))
                v = eAutoSelect;
        }
        XlSeqUByte(&q, v);
        XlSeqAttr(&q, XLA_MediaSource);
    }

    // Orientation, always.
    bool landscape = pi->nOrientation == OEMDEV_ORIENT_LANDSCAPE;
    BYTE orient;
    if (pi->bRotate180)
        orient = landscape ? eReverseLandscape : eReversePortrait;
    else
        orient = landscape ? eLandscapeOrientation : ePortraitOrientation;
    pe->nLastOrientation = pi->nOrientation;
    XlSeqUByte(&q, orient);
    XlSeqAttr(&q, XLA_Orientation);

    // MediaSize, always.
    BYTE size = XLMEDIASIZE_UNNAMED;
    if (paper && pi->wPaperId != OEMDEV_PAPER_USER) {
        switch (Classify(paper)) {
        case kNumber:
            size = (BYTE)ParseUIntA(paper);
            break;
        case kName:
            if (!LookupName(kMediaSizes, paper, &size))
                size = XLMEDIASIZE_UNNAMED;
            break;
        case kVendor:
            break;
        }
    }
    XlSeqUByte(&q, size);
    XlSeqAttr(&q, XLA_MediaSize);

    // MediaType, when it changed and the variant names it.
    if (pi->nMediaType != pe->nLastMediaType) {
        pe->nLastMediaType = pi->nMediaType;
        if (media && Classify(media) == kName) {
            XlSeqUByteArray(&q, (const BYTE *)media, (WORD)strlen(media));
            XlSeqAttr(&q, XLA_MediaType);
        }
    }

    // Sides, when the command file asks for them and they changed.
    pe->nLastSides = pi->nDuplex;
    if (pi->bSidesGroup) {
        if (pi->nDuplex != pe->nLastSidesWritten) {
            pe->nLastSidesWritten = pi->nDuplex;
            if (pi->nDuplex == OEMDEV_DUPLEX_SIMPLEX) {
                XlSeqUByte(&q, eSimplexFrontSide);
                XlSeqAttr(&q, XLA_SimplexPageMode);
            } else {
                bool vertical = landscape ? !pi->bLongEdgeBinding : pi->bLongEdgeBinding;
                XlSeqUByte(&q, vertical ? eDuplexVerticalBinding : eDuplexHorizontalBinding);
                XlSeqAttr(&q, XLA_DuplexPageMode);
            }
        }
    } else {
        pe->nLastSidesWritten = pi->nDuplex;
    }

    XlSeqOp(&q, XLOP_BeginPage);
    return XlSeqFlush(&q);
}

BOOL XL_EndPage(XLENC *pe, WORD wCopies)
{
    bool odd = (pe->dwSheetSides & 1) != 0;
    DWORD step;
    if (pe->nLastSides == OEMDEV_DUPLEX_SIMPLEX)
        step = odd ? 3 : 2;
    else if (pe->bWholeSheet)
        step = odd ? 1 : 2;
    else
        step = 1;
    pe->dwSheetSides += step;
    pe->dwTotalSides += step * wCopies;
    pe->nLastCopies = wCopies;

    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16(&q, pe->wCopyOverride ? pe->wCopyOverride : wCopies);
    XlSeqAttr(&q, XLA_PageCopies);
    XlSeqOp(&q, XLOP_EndPage);
    return XlSeqFlush(&q);
}

BOOL XL_SetPageOrigin(XLENC *pe)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqSInt16XY(&q, pe->sOriginX, pe->sOriginY);
    XlSeqAttr(&q, XLA_PageOrigin);
    XlSeqOp(&q, XLOP_SetPageOrigin);
    return XlSeqFlush(&q);
}

BOOL XL_SetPageRotation(XLENC *pe, SHORT angle)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqSInt16(&q, angle);
    XlSeqAttr(&q, XLA_PageAngle);
    XlSeqOp(&q, XLOP_SetPageRotation);
    return XlSeqFlush(&q);
}

BOOL XL_SetPageScale(XLENC *pe, LONG xScale, LONG yScale)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqReal32XY(&q, MillionthsToReal32(xScale), MillionthsToReal32(yScale));
    XlSeqAttr(&q, XLA_PageScale);
    XlSeqOp(&q, XLOP_SetPageScale);
    return XlSeqFlush(&q);
}

BOOL XL_ExecStream(XLENC *pe, LPCSTR pszName)
{
    size_t n = pszName ? strnlen(pszName, 0x10000) : 0;
    if (n > 0xFFFF) {
        // An array holds at most 65,535 elements: the name cannot be sent.
        XlSinkFail(pe->pSink, XLERR_LENGTH);
        return FALSE;
    }
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByteArray(&q, (const BYTE *)pszName, (WORD)n);
    XlSeqAttr(&q, XLA_StreamName);
    XlSeqOp(&q, XLOP_ExecStream);
    return XlSeqFlush(&q);
}

// "VDU/" then elements tag_value/ : 194 a uint32, 200 a ubyte_array of the
// value's characters, 248 an attribute id; other tags write nothing. An
// element without its closing "/", with a tag longer than 3 or a value longer
// than 31 characters is dropped. The operator always ends the command.
BOOL XL_VendorUnique(XLENC *pe, LPCSTR pszText)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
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
            // The tag is the data-type tag of the value.
            BYTE t = (BYTE)ParseUIntA(tag);
            if (t == g_abXLTypeTag[XLT_UINT32])
                XlSeqUInt32(&q, ParseUIntA(val));
            else if (t == g_abXLTypeTag[XLT_UBYTE_ARRAY])
                XlSeqUByteArray(&q, (const BYTE *)val, (WORD)valLen);
            else if (t == g_abXLTypeTag[XLT_ATTR_UBYTE])
                XlSeqAttr(&q, (BYTE)ParseUIntA(val));
        }
        p = next;
    }
    XlSeqOp(&q, XLOP_VendorUnique);
    return XlSeqFlush(&q);
}
