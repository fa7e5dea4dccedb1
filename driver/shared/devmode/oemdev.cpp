/* Identity, checksum, validity and the built-in template of the private
 * settings record. */
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "pdtext.h"
#include <string.h>

// Assembles the value byte by byte, so p may have any alignment; the search in FindOEMDevInDevMode
// needs this because it tries every byte position. The bytes 53 50 4C 58 ("SPLX") give 0x584C5053,
// which is OEMDEV_SIGNATURE.
static DWORD ReadDword(const BYTE *p)
{
    // Each byte is widened to DWORD before its shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}

DWORD CalcOEMDevChecksum(const OEMDEV *pOemDev)
{
    if (!pOemDev) return 0;
    const BYTE *p = (const BYTE *)pOemDev;
    DWORD sum = 0;
    // 2,643 words of 4 bytes end at offset 10,572, where dwCheckSum begins, so the stored sum
    // never counts towards itself and storing it again gives the same value.
    for (UINT i = 0; i < OEMDEV_CHECKSUM_WORDS; i++) sum += ReadDword(p + 4 * i);
    return sum;
}

// Must be the last write to a record: a field changed afterwards no longer agrees with the stored
// sum, and IsValidOEMDev then refuses the record.
void SetOEMDevChecksum(OEMDEV *p)
{
    if (p) p->dwCheckSum = CalcOEMDevChecksum(p);
}

// Does not test pv for null, so callers check the pointer first.
BOOL IsOEMDevIdentity(const void *pv)
{
    const BYTE *p = (const BYTE *)pv;
    return ReadDword(p) == OEMDEV_SIZE && ReadDword(p + 4) == OEMDEV_SIGNATURE && ReadDword(p + 8) == OEMDEV_VERSION;
}

// Matches on the identity words alone; owner, PDL and checksum are not looked at here, so a caller
// that needs a whole valid record still runs IsValidOEMDev on the result.
OEMDEV *FindOEMDevInDevMode(const DEVMODEW *pdm, SIZE_T cbAvail)
{
    if (!pdm) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    /* The two size fields are read only once the caller's bytes are known to
     * hold them. */
    if (cbAvail != (SIZE_T)-1 && cbAvail < offsetof(DEVMODEW, dmDriverExtra) + sizeof(pdm->dmDriverExtra)) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // Both sizes are 16-bit fields, so their sum is at most 131,070 and cannot wrap in the
    // comparison with cbAvail.
    const SIZE_T cbPublic = pdm->dmSize;
    const SIZE_T cbExtra = pdm->dmDriverExtra;
    if (cbAvail != (SIZE_T)-1 && cbPublic + cbExtra > cbAvail) {
        SetLastError(ERROR_INVALID_DATA);
        return NULL;
    }
    // Keeps the unsigned cbExtra - 13 below from wrapping to a huge limit when there are 12 extra
    // bytes or fewer.
    if (cbExtra > 12) {
        const BYTE *pExtra = (const BYTE *)pdm + cbPublic;
        // At the last position the 12 identity bytes end one byte before the end of the extra
        // bytes. In the driver's own DEVMODE the match comes at pos 4 (224 - 220), and 4 + 10,576
        // fits in the 10,588 extra bytes.
        for (SIZE_T pos = 0; pos <= cbExtra - 13; pos++) {
            if (IsOEMDevIdentity(pExtra + pos)) {
                /* The first match decides; it is usable only when the whole
                 * record lies inside the driver-extra bytes. */
                if (pos + OEMDEV_SIZE <= cbExtra) return (OEMDEV *)(pExtra + pos);
                // A record cut short leaves by the same ERROR_INVALID_DATA exit as no match at
                // all.
                break;
            }
        }
    }
    SetLastError(ERROR_INVALID_DATA);
    return NULL;
}

/* Text in a fixed field equal to sz, terminator included. */
static BOOL FieldIs(const CHAR *field, size_t cbField, const char *sz)
{
    // Counting the terminator makes a longer text that merely starts with sz fail; bytes after the
    // terminator are not compared.
    size_t n = strlen(sz) + 1;
    // The length test comes first so that memcmp stays inside the field.
    return n <= cbField && memcmp(field, sz, n) == 0;
}

BOOL OEMDevHeaderValid(const OEMDEV *p)
{
    return p && p->dwSize2 == OEMDEV_SIZE && FieldIs(p->szOwner, sizeof(p->szOwner), OEMDEV_OWNER) &&
           FieldIs(p->szPDL, sizeof(p->szPDL), OEMDEV_PDL);
}

BOOL OEMDevChecksumValid(const OEMDEV *p)
{
    return p && p->dwCheckSum == CalcOEMDevChecksum(p);
}

BOOL IsValidOEMDev(const OEMDEV *p)
{
    // The order matters: the null test protects IsOEMDevIdentity, and the sum over the whole
    // record is worked out only when the cheaper checks have passed.
    return p && IsOEMDevIdentity(p) && OEMDevHeaderValid(p) && OEMDevChecksumValid(p);
}

LONG OEMDevFontNameNumber(const CHAR szName[OEMDEV_FONTNAME_BYTES])
{
    LONG sum = 0;
    // The cast keeps Shift-JIS bytes positive where CHAR is signed: 0x82 adds 130, not -126.
    // "Arial" followed by zeros gives 65 + 114 + 105 + 97 + 108 = 489.
    for (UINT i = 0; i < OEMDEV_FONTNAME_BYTES; i++) sum += (BYTE)szName[i];
    return sum;
}

/* ---- the template -------------------------------------------------------- */

/* The built-in substitution rows: TrueType face (ANSI; the Japanese faces
 * in Shift-JIS), printer font, resident family number. */
static const struct {
    const char *pszFace;
    const char *pszPrinterFont;
    // Must stay within 1 to 32, or OEMDevSubstFamily reports the row as having no family.
    BYTE byFamily;
} s_SubstRows[] = {
    {"Arial", "Arial", 5},
    {"Courier New", "Courier", 11},
    {"Times New Roman", "Times New Roman", 23},
    {"Symbol", "Symbol", 20},
    {"Wingdings", "Wingdings", 26},
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "HGGothic-Bold", 29},             /* MS Gothic */
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "HGPGothic-Bold", 30},     /* MS PGothic */
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "HGMincho-Light", 31},                              /* MS Mincho */
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "HGPMincho-Light", 32},                     /* MS PMincho */
};

void SetBuiltinSubstRows(OEMDEV *p, BOOL bJapanese)
{
    if (!p) return;
    // The name number is a sum over all 32 bytes of an entry, so remains of a longer old name
    // would falsify it; clearing also empties the rows past the last one written.
    memset(p->SubTTFontName, 0, sizeof(p->SubTTFontName));
    memset(p->bySubPrnFontIndex, 0, sizeof(p->bySubPrnFontIndex));
    memset(p->SubPrnFontName, 0, sizeof(p->SubPrnFontName));
    memset(p->SubTTFontNameNumber, 0, sizeof(p->SubTTFontNameNumber));
    // Relies on the order of s_SubstRows: the five common faces first, the four Japanese ones
    // after them.
    UINT rows = bJapanese ? 9 : 5;
    for (UINT row = 0; row < rows; row++) {
        const auto &r = s_SubstRows[row];
        PdCopyText(p->SubTTFontName[row], OEMDEV_FONTNAME_BYTES, r.pszFace);
        PdCopyText(p->SubPrnFontName[row], OEMDEV_FONTNAME_BYTES, r.pszPrinterFont);
        p->bySubPrnFontIndex[row] = r.byFamily;
        // Taken from the copied field, not from r.pszFace, because the sum reads 32 bytes and the
        // literals are shorter.
        p->SubTTFontNameNumber[row] = OEMDevFontNameNumber(p->SubTTFontName[row]);
    }
    p->SubFontEntryNum = (WORD)rows;
}

// SIZE16 is byte-packed, so s may point to an odd offset such as sizInUserDefPaperMM at 81.
static void SetSize16(SIZE16 *s, SHORT cx, SHORT cy)
{
    s->cx = cx;
    s->cy = cy;
}

void BuildOEMDevTemplate(OEMDEV *p)
{
    if (!p) return;
    // Comes before all the assignments, and also zeroes the reserved bytes, which the checksum
    // covers.
    memset(p, 0, sizeof(*p));

    p->dwSize = OEMDEV_SIZE;
    // Four characters without a terminator, filling the field exactly.
    memcpy(p->dwSignature, "SPLX", 4);
    p->dwVersion = OEMDEV_VERSION;
    // The size is stored twice because IsOEMDevIdentity checks dwSize and OEMDevHeaderValid checks
    // dwSize2.
    p->dwSize2 = OEMDEV_SIZE;
    PdCopyText(p->szOwner, sizeof(p->szOwner), OEMDEV_OWNER);
    PdCopyText(p->szPDL, sizeof(p->szPDL), OEMDEV_PDL);

    /* Paper: A4 portrait, 4.3 mm margins; output follows the input paper. */
    p->nOrientation = 1;
    p->nPaperSize = 9;
    SetSize16(&p->sizPaper, 2100, 2970);
    p->rcMargin.left = p->rcMargin.top = p->rcMargin.right = p->rcMargin.bottom = 43;
    SetSize16(&p->sizInUserDefPaperMM, 2100, 2970);
    // The same A4 sheet in 0.01 inch: 210 mm / 25.4 = 8.27 and 297 mm / 25.4 = 11.69. These are
    // LONG pairs, so SetSize16 does not fit them.
    p->sizInUserDefPaperIN.cx = 827;
    p->sizInUserDefPaperIN.cy = 1169;
    p->nOutPaperSize = OEMDEV_OUTSIZE_SAME2;
    SetSize16(&p->sizOutPaper, 2100, 2970);
    SetSize16(&p->sizOutUserDefPaperMM, 2100, 2970);
    p->sizOutUserDefPaperIN.cx = 827;
    p->sizOutUserDefPaperIN.cy = 1169;
    p->bScaleAuto = 1;
    p->nScale = 100;
    p->nDefaultSource = OEMDEV_TRAY_AUTO;
    p->nMediaType = 257;
    PTINFO *pt[1 + OEMDEV_TRAYS];
    pt[0] = &p->PTInfoAuto;
    for (UINT i = 0; i < OEMDEV_TRAYS; i++) pt[1 + i] = &p->PTInfoEach[i];
    for (PTINFO *e : pt) {
        e->nPaperType2 = 256;
        e->nPaperWeight = 257;
        e->nPaperColor = 257;
    }
    p->nCopies = 1;

    /* Layout and finishing. */
    p->nNup = 1;
    // Switches such as bNup, bStaple and bPunch stay 0 from the clearing, so the modes set beside
    // them are only the choices that stand ready.
    p->bPageBorder = 1;
    p->nDuplex = 1;
    p->nBookletOrder = 1;
    p->bPrintOrder = 1;
    p->byNupPages = 1;
    p->byNupOrder = 1;
    p->byPosterPages = 1;
    p->byBookletOrder = 1;
    p->wBookletMargin = 1;
    p->bBindingSame = 1;
    p->ImgShiftFronSide.byHShift = 1;
    p->ImgShiftFronSide.byVShift = 1;
    p->nStapleMode = 1;
    p->nPunchNum = 1;
    p->nOutBin = 257;
    p->nFoldingMode = 3;
    p->nPageLoopNum = 1;
    p->nPBCoverMode = 1;
    p->nPBCoverTray = 1;
    p->nPBSpineWidth = 100;       /* 10 mm */
    // 10 mm / 25.4 = 0.394 inch; a change to either unit's field needs the matching change in the
    // other.
    p->nPBSpineWidth_Inch = 394;  /* the same in 0.001 inch */
    p->nTabImageShift = 125;      /* 12.5 mm */
    p->nTabImageShift_Inch = 492;
    p->nFrontCoverMode = 4;
    p->nFrontCoverTray = OEMDEV_COVER_TRAY_NONE;
    p->nBackCoverMode = 4;
    p->nBackCoverTray = OEMDEV_COVER_TRAY_NONE;
    p->nOHPMode = 1;
    p->nOHPTray = 257;
    p->CoverMFP.nPIFCoverTray = 1001;
    p->CoverMFP.nPIBCoverTray = 1001;
    p->CoverMFP.nPerPageList = 1;

    /* Watermark, stamps and numbering. */
    p->WmkInfo.nStyle = 1;
    p->WmkInfo.wSize = 72;
    p->WmkInfo.crColor = 255;
    p->WmkInfo.wFrame = 1;
    p->WmkInfo.bBkGrnd = 1;
    p->nNumberingDensity = 2;
    p->nNumberingStartNum = 1;
    p->nDateStampMode = 1;
    p->nPageStampStartPage = 1;
    p->nPageStampStartNum = 1;
    p->nHFE_DevSetting = 1;
    p->bHFE_PrintHeader = 1;
    p->bHFE_PrintFooter = 1;
    p->dwHFE_StartNumber = 1;
    p->bHFE_Digit = 1;
    p->nHFE_TextColor = 1;
    p->bStamp = 1;
    p->nFixedStamp = 1;
    p->nRecordStamp = 1;
    p->nPatternSize = 1;
    p->nAngle = 1;
    p->bCompositeMethod = 1;
    p->nBackPattern = 1;
    p->nCPE_CP_Color = 1;
    p->nCPE_SS_Color = 1;
    DATETIMEPAGENO *d = &p->DateTimePageNo;
    d->nDT_PagetoPrint = d->nDT_Color = d->nDT_Position = 1;
    d->nPN_StartPage = d->nPN_StartNum = 1;
    d->bPN_PrintCoverCK = 1;
    d->nPN_PrintCover = d->nPN_PrintNumColor = d->nPN_PrintNumPos = 1;
    p->CP_DateTime.wTimeFormat = 1;
    p->DPE_DateTime.wTimeFormat = 1;
    p->dwStartNumber = 1;
    p->bDigit = 1;
    // Has to be written out, since the 0 left by the clearing does not mean "none" here.
    p->nFormListPos = -1;
    p->nOverlay = 2;

    /* Colour and quality. */
    p->nColorMode = 1;
    p->ColorAdjustMFP.EachEtc.nMatchBalance = 1;
    p->ColorAdjustMFP.EachEtc.nScreenSmooth = 1;
    // In the public DEVMODE codes, method 1 is DMICMMETHOD_NONE and intent 2 is DMICM_CONTRAST.
    p->ColorICM.nMethod = 1;
    p->ColorICM.nIntent = 2;
    p->nResoH = 600;
    p->nResoV = 600;
    p->nResoHV = 848;
    p->nResoBit = 4;
    p->nColorPattern = 1;
    p->nCompressMode = 4;
    p->nSmoothing = 1;
    p->nThinning = 1;
    p->ColorImage.nColorChg = 1;
    p->ColorImage.nScreen = 1;
    p->ColorChar.nMkBlack = 1;
    p->ColorGraphics.nColorChg = 1;
    p->ColorGraphics.nScreen = 2;
    p->nColorGraphics = 1;
    p->nCommonRGBColor = p->nImageRGBColor = p->nCharRGBColor = p->nGraphicsRGBColor = 1;
    static const WCHAR sRGB[] = WSTR("sRGB");
    // sizeof counts bytes and includes the wide terminator, so the name is copied complete.
    memcpy(p->CharRGBSc.szProfileName, sRGB, sizeof(sRGB));
    memcpy(p->ImageRGBSc.szProfileName, sRGB, sizeof(sRGB));
    memcpy(p->GraphRGBSc.szProfileName, sRGB, sizeof(sRGB));
    p->nJpegCompressRatio = 95;
    p->nJpegSamplingRate = 2;

    /* Fonts. */
    p->nFontDownLoad = 1;
    // Has to follow the clearing at the top, which would wipe the rows again.
    SetBuiltinSubstRows(p, TRUE);
    p->bRectOutMode = 1;

    SetSize16(&p->sizServerPaper, 2100, 2970);
    // The most that OEMDevDeviceFonts lets through: 32 families of 4 styles.
    p->byDevFontNum = 128;
}
