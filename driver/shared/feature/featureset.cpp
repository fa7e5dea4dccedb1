// The feature set: CreateFeatureSet runs one reader per section of the
// device description, in a fixed order, into a FEATURESET block.
//
// Every text copied from the file is cut to its field; every count read
// from the file bounds an allocation that the file itself must be able to
// fill (the reader refuses record tables that do not lie inside the file).
#include "pdbase.h"
#include "feature/feature.h"
#include "pdtext.h"
#include <string.h>

// ---------------------------------------------------------------------------
// Memory

// No table of the model comes near this; a larger request is a damaged count.
static const SIZE_T kMaxTableBytes = 256u * 1024u * 1024u;

void *FeatureAlloc(SIZE_T nCount, SIZE_T cbEach)
{
    if (nCount == 0 || cbEach == 0 || nCount > kMaxTableBytes / cbEach)
        return NULL;
    return (void *)GlobalAlloc(GPTR, nCount * cbEach);
}

void FeatureFree(void *p)
{
    if (p)
        GlobalFree((HGLOBAL)p);
}

// ---------------------------------------------------------------------------
// Built-in tables

static const TRAYKEYINFO kTrayKeyInfo[TRAYKEYINFO_ROWS + 1] = {
    {"InTrayAuto", 7, "", {"", "", "", "", "", "", ""}},
    {"SAMEASBODY", 32767, "", {"FCover_Auto", "BCover_Auto", "SPage_Auto", "", "", "", "PPSTraySameAsBody"}},
    {"InTray1", 257, "", {"FCover_Tray1", "BCover_Tray1", "SPage_Tray1", "OHPInt_Tray1", "", "", "PPSTray1"}},
    {"InTray2", 258, "", {"FCover_Tray2", "BCover_Tray2", "SPage_Tray2", "OHPInt_Tray2", "", "", "PPSTray2"}},
    {"InTray3", 259, "", {"FCover_Tray3", "BCover_Tray3", "SPage_Tray3", "OHPInt_Tray3", "", "", "PPSTray3"}},
    {"InTray4", 260, "", {"FCover_Tray4", "BCover_Tray4", "SPage_Tray4", "OHPInt_Tray4", "", "", "PPSTray4"}},
    {"InTray5", 261, "", {"FCover_Tray5", "BCover_Tray5", "SPage_Tray5", "OHPInt_Tray5", "", "", "PPSTray5"}},
    {"InTrayManual", 4, "", {"FCover_Manual", "BCover_Manual", "SPage_Manual", "OHPInt_Manual", "", "", "PPSMANUAL"}},
    {"PITray1", 1001, "", {"", "", "", "", "PIFTray1", "PIBTray1", "PPSPITray1"}},
    {"PITray2", 1002, "", {"", "", "", "", "PIFTray2", "PIBTray2", "PPSPITray2"}},
    {"InTrayLCT", 1000, "", {"FCover_LCT", "BCover_LCT", "", "OHPInt_LCT", "", "", "PPSLCT"}},
    {"", 0, "", {"", "", "", "", "", "", ""}},
};

static TRAYKEYINFO s_TrayKeyInfo[TRAYKEYINFO_ROWS + 1];
static BOOL s_bTrayKeyInfoReady = FALSE;

static TRAYKEYINFO *TrayKeyInfo(void)
{
    if (!s_bTrayKeyInfoReady) {
        memcpy(s_TrayKeyInfo, kTrayKeyInfo, sizeof s_TrayKeyInfo);
        s_bTrayKeyInfoReady = TRUE;
    }
    return s_TrayKeyInfo;
}

const TRAYKEYINFO *GetTrayKeyInfo(void)
{
    return TrayKeyInfo();
}

void ResetTrayKeyInfo(void)
{
    memcpy(s_TrayKeyInfo, kTrayKeyInfo, sizeof s_TrayKeyInfo);
    s_bTrayKeyInfoReady = TRUE;
}

// List names in column order; the column of bit (1 << i) is i.
static const char *const kTrayLists[TRAYKEYINFO_LISTS] = {
    "FCoverTray", "BCoverTray", "SeparatePageTray", "OHPIntTray", "PIFrontCover", "PIBackCover",
    "PerPageListPaperSrc"};

#define AUTOBIND_ROW(k, id) {144, k, id, 0, OPTIONITEM_MARKER, 0, {0}}
static const OPTROW144 kAutoBinding[5] = {
    AUTOBIND_ROW("AutoBinding", 14), AUTOBIND_ROW("LeftBinding", 15), AUTOBIND_ROW("RightBinding", 16),
    AUTOBIND_ROW("TopBinding", 17), {0, "", 0, 0, 0, 0, {0}}};

const OPTROW144 *GetAutoBindingTable(void)
{
    return kAutoBinding;
}

BOOL FindTrayIdByListKey(LPCSTR pszList, LPCSTR pszKeyword, LONG *pnTrayId)
{
    if (!pszList || !pszKeyword || !pnTrayId)
        return FALSE;
    int col = -1;
    for (int i = 0; i < TRAYKEYINFO_LISTS; i++)
        if (PdNameEqualI(pszList, kTrayLists[i]))
            col = i;
    if (col < 0)
        return FALSE;
    const TRAYKEYINFO *t = TrayKeyInfo();
    for (int r = 0; t[r].szKeyword[0]; r++) {
        if (t[r].szListKey[col][0] && PdNameEqualI(pszKeyword, t[r].szListKey[col])) {
            *pnTrayId = t[r].nTrayId;
            return TRUE;
        }
    }
    return FALSE;
}

int CountOptionRows(const void *pRows, DWORD cbRow)
{
    if (!pRows || cbRow < sizeof(OPTIONITEM))
        return 0;
    int n = 0;
    for (const BYTE *p = (const BYTE *)pRows; ((const OPTIONITEM *)p)->szKeyword[0]; p += cbRow)
        n++;
    return n;
}

// ---------------------------------------------------------------------------
// Common pieces of the readers

// Opens the section and allocates (count + 1) rows; NULL when the section is
// missing or memory ran out.
static BYTE *AllocSectionRows(ZPDFILE *f, LPCSTR pszSection, DWORD cbRow, ZPDSECT *pSect)
{
    if (!OpenZpdSection(f, pszSection, pSect))
        return NULL;
    return (BYTE *)FeatureAlloc((SIZE_T)pSect->idx.dwCount + 1, cbRow);
}

static void SetHead(OPTIONITEM *row, DWORD cbRow, ZPDFILE *f, DWORD dwKey, LONG nId)
{
    row->cbSize = cbRow;
    ReadZpdStringA(f, dwKey, row->szKeyword, sizeof row->szKeyword);
    row->nId = nId;
    row->wMarker = OPTIONITEM_MARKER;
}

// Option records (148 bytes) into rows of cbRow bytes with a display name
// of cchName units at 48 and the device text at offText.
static void *ReadOptionRows(ZPDFILE *f, LPCSTR pszSection, DWORD cbRow, int cchName, DWORD offText)
{
    ZPDSECT s;
    BYTE *rows = AllocSectionRows(f, pszSection, cbRow, &s);
    if (!rows)
        return NULL;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        OPTIONITEM *row = (OPTIONITEM *)(rows + (SIZE_T)i * cbRow);
        row->cbSize = cbRow;
        DWORD off;
        ZPDOPTIONREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdOptionItem(f, off, &rec))
            continue;
        SetHead(row, cbRow, f, rec.dwKey, rec.nId);
        ReadZpdStringW(f, rec.dwName, (LPWSTR)((BYTE *)row + 48), cchName);
        PdCopyText((LPSTR)((BYTE *)row + offText), 128, rec.szDevText, 128);
    }
    return rows;
}

// List entries through the record table into 144-byte rows; the id comes
// from the keyword.
typedef LONG (*ENTRYIDPROC)(LPCSTR pszKeyword, LPCSTR pszList);

static POPTROW144 ReadEntryRows(ZPDFILE *f, LPCSTR pszSection, ENTRYIDPROC pfnId, LPCSTR pszList)
{
    ZPDSECT s;
    POPTROW144 rows = (POPTROW144)AllocSectionRows(f, pszSection, sizeof(OPTROW144), &s);
    if (!rows)
        return NULL;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        OPTROW144 *row = &rows[i];
        row->cbSize = sizeof(OPTROW144);
        DWORD off;
        ZPDENTRY e;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdEntry(f, off, &e))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(OPTROW144), f, e.dwKey, 0);
        ReadZpdStringW(f, e.dwText, row->szName, 48);
        row->nId = pfnId(row->szKeyword, pszList);
    }
    return rows;
}

static LONG NMEDensityId(LPCSTR k, LPCSTR)
{
    if (PdNameEqualI(k, "NME_Density_Light"))
        return 1;
    if (PdNameEqualI(k, "NME_Density_Dark"))
        return 3;
    return 2;
}

// The digit value of the keyword's last digit character, 0 without one.
static LONG LastDigitId(LPCSTR k, LPCSTR)
{
    LONG id = 0;
    for (; *k; k++)
        if (*k >= '0' && *k <= '9')
            id = *k - '0';
    return id;
}

static LONG BindingEdgeId(LPCSTR k, LPCSTR)
{
    if (!GetFeatureUiRules())
        return 0;
    for (const OPTROW144 *r = kAutoBinding; r->szKeyword[0]; r++)
        if (PdNameEqualI(k, r->szKeyword))
            return r->nId;
    return 0;
}

static LONG TrayListId(LPCSTR k, LPCSTR pszList)
{
    LONG id = 0;
    FindTrayIdByListKey(pszList, k, &id);
    return id;
}

BOOL ReadFeatureRange(ZPDFILE *pFile, LPCSTR pszSection, ZPDRANGE *pOut)
{
    if (!pOut)
        return FALSE;
    memset(pOut, 0, sizeof *pOut);
    ZPDSECT s;
    if (!OpenZpdSection(pFile, pszSection, &s))
        return FALSE;
    ZPDRANGE r;
    if (!ReadZpdRangeItem(pFile, s.dwOffset + ZPD_SECTION_RANGE_AT, &r))
        return FALSE;
    *pOut = r;
    return TRUE;
}

// Maximum and minimum of a value section, kept as 16-bit fields.
#define LOW16(v) ((SHORT)((v) & 0xFFFF))

// ---------------------------------------------------------------------------
// The readers

void ReadFeature_FeatureSetting(ZPDFILE *pFile, PFEATURESET pFs)
{
    if (!pFs)
        return;
    InitFeatureCaps(&pFs->caps);
    ZPDSECT s;
    ZPDINDEX pairs;
    if (!OpenZpdSection(pFile, "FeatureSetting", &s) || !ReadZpdPairIndex(pFile, &s, &pairs))
        return;
    const BOOL bUi = GetFeatureUiRules();
    const LONG nCountry = bUi ? GetUserLocaleCountry() : 0;
    ZPDPAIR p;
    for (DWORD i = 0; i < pairs.dwCount && ReadZpdPair(pFile, &pairs, i, &p); i++)
        ApplyFeatureCap(&pFs->caps, p.szKey, p.szValue, bUi, nCountry);
}

static void ReadFeature_Copies(ZPDFILE *f, PFEATURESET fs)
{
    ZPDRANGE r;
    ReadFeatureRange(f, "Copies", &r);
    fs->nCopiesMax = LOW16(r.nMax);
    fs->nCopiesMin = LOW16(r.nMin);
}

static void ReadFeature_UserPaperSize(ZPDFILE *f, PFEATURESET fs)
{
    ZPDRANGE r;
    ReadFeatureRange(f, "UserPaper_Width", &r);
    fs->nUserWidthMax = LOW16(r.nMax);
    fs->nUserWidthMin = LOW16(r.nMin);
    ReadFeatureRange(f, "UserPaper_Length", &r);
    fs->nUserLengthMax = LOW16(r.nMax);
    fs->nUserLengthMin = LOW16(r.nMin);
}

static void ReadFeature_NMEStartNumber(ZPDFILE *f, PFEATURESET fs)
{
    ZPDRANGE r;
    ReadFeatureRange(f, "NME_StartNumber", &r);
    fs->nStartNumberMax = LOW16(r.nMax);
    fs->nStartNumberMin = LOW16(r.nMin);
}

static void ReadFeature_NMEDensity(ZPDFILE *f, PFEATURESET fs)
{
    fs->pNMEDensity = ReadEntryRows(f, "NME_Density", NMEDensityId, NULL);
}

// The number that starts at the n-th digit character of the text (n from 1).
static LONG NumberAtDigit(LPCSTR s, int n)
{
    for (; *s; s++)
        if (*s >= '0' && *s <= '9' && --n == 0)
            return ParseIntA(s);
    return 0;
}

static void ReadFeature_DevInfo(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    ZPDINDEX pairs;
    if (!OpenZpdSection(f, "DevInfo", &s) || !ReadZpdPairIndex(f, &s, &pairs))
        return;
    ZPDPAIR p;
    for (DWORD i = 0; i < pairs.dwCount && ReadZpdPair(f, &pairs, i, &p); i++) {
        LPCSTR k = p.szKey, v = p.szValue;
        if (PdNameEqualI(k, "PrintRatePPM"))
            fs->nPrintRatePPM = ParseIntA(v);
        else if (PdNameEqualI(k, "PrintRate"))
            fs->nPrintRate = ParseIntA(v);
        else if (PdNameEqualI(k, "PrintRateUnit"))
            fs->byPrintRateUnit = PdNameEqualI(v, "CPS") ? 2 : PdNameEqualI(v, "LPM") ? 3
                                  : PdNameEqualI(v, "IPM") ? 4 : 1;
        else if (PdNameEqualI(k, "PrintableWidth"))
            fs->nPrintableWidth = ParseIntA(v);
        else if (PdNameEqualI(k, "Staple"))
            fs->bDevStaple = PdNameEqualI(v, "TRUE") ? 1 : 0;
        else if (PdNameEqualI(k, "ColorDevice"))
            fs->bColorDevice = PdNameEqualI(v, "TRUE") ? 1 : 0;
        else if (PdNameEqualI(k, "PDLType")) {
            fs->nPDLTypeMajor = (SHORT)NumberAtDigit(v, 1);
            fs->nPDLTypeMinor = (SHORT)NumberAtDigit(v, 2);
        } else if (PdNameEqualI(k, "MachineEncryption"))
            fs->byMachineEncryption = PdNameEqualI(v, "AES") ? 1 : 2;
        else if (PdNameEqualI(k, "dmColor"))
            fs->byDmColor = PdNameEqualI(v, "DMCOLOR_COLOR") ? 1 : 2;
    }
}

static void ReadFeature_MachineInfo(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    if (!OpenZpdSection(f, "MachineInfo", &s))
        return;
    PMACHINEINFO m = (PMACHINEINFO)FeatureAlloc((SIZE_T)s.idx.dwCount + 1, sizeof(MACHINEINFO));
    if (!m)
        return;
    fs->pMachineInfo = m;
    fs->nMachineInfo = (LONG)(s.idx.dwCount + 1);
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD off;
        ZPDMACHINEREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdBlock(f, off, sizeof rec, &rec))
            continue;
        PdCopyText(m[i].szName, 16, rec.szName, 16);
        // Every property must lie inside the file wherever its size is known
        // (held in memory or read through the handle); a count that the file
        // cannot hold leaves the machine without properties.
        unsigned long long end = (unsigned long long)rec.dwProps + 32ull * rec.dwCount;
        if ((f->pBuffer || f->cbSize) && end > f->cbSize)
            continue;
        PMACHINEPAIR pairs = (PMACHINEPAIR)FeatureAlloc((SIZE_T)rec.dwCount + 1, sizeof(MACHINEPAIR));
        if (!pairs)
            continue;
        m[i].pPairs = pairs;
        m[i].nPairs = (LONG)(rec.dwCount + 1);
        for (DWORD j = 0; j < rec.dwCount; j++) {
            ZPDMACHINEPROP prop;
            if (!ReadZpdBlock(f, rec.dwProps + 32 * j, sizeof prop, &prop))
                continue;
            PdCopyText(pairs[j].szKey, 16, prop.szKey, 16);
            PdCopyText(pairs[j].szValue, 16, prop.szValue, 16);
        }
    }
}

static void ReadFeature_PaperSizeFigure(ZPDFILE *f, PFEATURESET fs)
{
    CHAR v[32];
    if (GetZpdPairValue(f, "PaperSizeFigure", "FigureType", v, sizeof v))
        fs->bPaperSizeFigureMFP = PdNameEqualI(v, "MFP") ? 1 : 0;
}

static void ReadFeature_PaperSize(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    PPAPERSIZEITEM rows = (PPAPERSIZEITEM)AllocSectionRows(f, "PaperSize", sizeof(PAPERSIZEITEM), &s);
    if (!rows)
        return;
    fs->pPaperSize = rows;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        PAPERSIZEITEM *row = &rows[i];
        row->cbSize = sizeof(PAPERSIZEITEM);
        DWORD off;
        ZPDPAPERREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdBlock(f, off, sizeof rec, &rec))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(PAPERSIZEITEM), f, rec.dwKey, rec.nPaperId);
        ReadZpdStringW(f, rec.dwName, row->szName, 48);
        memcpy(row->szName2, row->szName, sizeof row->szName);
        ReadZpdStringW(f, rec.dwName2, row->szSecondName, 48);
        memcpy(row->szSecondName2, row->szSecondName, sizeof row->szSecondName);
        PdCopyText(row->szText, 128, rec.szDevText, 128);
        row->nPaperWidth = rec.nWidth;
        row->nPaperLength = rec.nLength;
        row->bPaperDotSize = rec.bDots;
        if (rec.bDots)
            memcpy(row->PaperDotSize, rec.dots, sizeof row->PaperDotSize);
        row->bPaperValues = rec.bOpaque;
        if (rec.bOpaque) {
            row->nPaperValues[0] = rec.nOpaque1;
            row->nPaperValues[1] = rec.nOpaque2;
        }
        RECT margin = {rec.nMarginLeft, rec.nMarginTop, rec.nMarginRight, rec.nMarginBottom};
        if (rec.bMargins)
            row->rcPaperMargin = margin;
        if (rec.bMarginDots)
            memcpy(row->PaperResMargin, rec.marginDots, sizeof row->PaperResMargin);
        if (rec.bOpaque4)
            memcpy(&row->rcPaperExtra, rec.nOpaque4, sizeof row->rcPaperExtra);
        row->bPaperMargin = rec.bMargins;
        row->bPaperResMargin = rec.bMarginDots;
        row->bPaperExtra = rec.bOpaque4;
        row->bAutoBindReverse = rec.bAutoBindingReversed;
        row->bPrintPosition = rec.bPrintPosition;
        PdCopyText(row->szLayoutKey, 32, rec.szLayoutKey, 32);
        row->nLayoutValues[0] = rec.nLayoutId;
        row->nLayoutValues[1] = rec.nLayoutWidth;
        row->nLayoutValues[2] = rec.nLayoutLength;
        PdCopyText(row->szLayoutText, 128, rec.szLayoutData, 128);
        row->bCustomDefined = (row->szLayoutKey[0] && row->szLayoutText[0] && rec.nLayoutId && rec.nLayoutWidth &&
                               rec.nLayoutLength) ? 1 : 0;

        if (PdNameEqualI(row->szKeyword, "UserPaper")) {
            fs->nUserPaperMinWidth = rec.nWidth;
            fs->nUserPaperMinLength = rec.nLength;
            fs->nUserPaperMaxWidth = rec.nMaxWidth;
            fs->nUserPaperMaxLength = rec.nMaxLength;
            if (rec.bMargins)
                fs->rcUserPaperMargin = margin;
            if (rec.bMarginDots)
                memcpy((BYTE *)fs + offsetof(FEATURESET, UserPaperResMargin), rec.marginDots,
                       sizeof fs->UserPaperResMargin);
            if (rec.bOpaque4) {
                RECT extra = {rec.nOpaque4[0], rec.nOpaque4[1], rec.nOpaque4[2], rec.nOpaque4[3]};
                fs->rcUserPaperExtra = extra;
            }
        }
    }
}

static void ReadFeature_OutPaperSize(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    POUTPAPERITEM rows = (POUTPAPERITEM)AllocSectionRows(f, "OutPaperSize", sizeof(OUTPAPERITEM), &s);
    if (!rows)
        return;
    fs->pOutPaperSize = rows;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        OUTPAPERITEM *row = &rows[i];
        row->cbSize = sizeof(OUTPAPERITEM);
        DWORD off;
        ZPDOUTPAPERREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdOutPaperItem(f, off, &rec))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(OUTPAPERITEM), f, rec.dwKey, rec.nId);
        ReadZpdStringW(f, rec.dwName, row->szName, 48);
        memcpy(row->szName2, row->szName, sizeof row->szName);
        ReadZpdStringW(f, rec.dwName2, row->szSecondName, 48);
        memcpy(row->szSecondName2, row->szSecondName, sizeof row->szSecondName);
        row->nValue[0] = rec.nValue1;
        row->nValue[1] = rec.nValue2;
    }
}

static void ReadFeature_MediaType(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    POPTROW240 rows = (POPTROW240)AllocSectionRows(f, "MediaType", sizeof(OPTROW240), &s);
    if (!rows)
        return;
    fs->pMediaType = rows;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        OPTROW240 *row = &rows[i];
        row->cbSize = sizeof(OPTROW240);
        DWORD off;
        ZPDTRAYREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdInTrayItem(f, off, &rec))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(OPTROW240), f, rec.dwKey, rec.nId);
        ReadZpdStringW(f, rec.dwName, row->szName, 32);
        PdCopyText(row->szText, 128, rec.szDevText, 128);
    }
}

// A tray record whose in-use value is 0 describes a tray the model does not
// have: it gets no row, and the trays behind it keep theirs.
static void ReadFeature_InTray(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    PINTRAYITEM rows = (PINTRAYITEM)AllocSectionRows(f, "InTray", sizeof(INTRAYITEM), &s);
    if (!rows)
        return;
    fs->pInTray = rows;
    DWORD n = 0;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        INTRAYITEM *row = &rows[n];
        row->cbSize = sizeof(INTRAYITEM);
        DWORD off;
        ZPDTRAYREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdInTrayItem(f, off, &rec) || rec.nValue == 0)
            continue;
        SetHead((OPTIONITEM *)row, sizeof(INTRAYITEM), f, rec.dwKey, rec.nId);
        ReadZpdStringW(f, rec.dwName, row->szName, 32);
        PdCopyText(row->szText, 128, rec.szDevText, 128);
        n++;
    }
    // Rows left over by unused trays stay zero apart from their size.
    for (DWORD i = n; i < s.idx.dwCount; i++)
        rows[i].cbSize = sizeof(INTRAYITEM);
}

static void ReadFeature_ALLInTray(ZPDFILE *f)
{
    ZPDSECT s;
    if (!OpenZpdSection(f, "ALL_InTray", &s))
        return;
    TRAYKEYINFO *t = TrayKeyInfo();
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD off;
        ZPDTRAYREC rec;
        CHAR key[32] = {0};
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdInTrayItem(f, off, &rec) ||
            !ReadZpdStringA(f, rec.dwKey, key, sizeof key))
            continue;
        for (int r = 0; t[r].szKeyword[0]; r++) {
            if (PdNameEqualI(key, t[r].szKeyword)) {
                PdCopyText(t[r].szText, 128, rec.szDevText, 128);
                t[r].nTrayId = (SHORT)(rec.nId & 0xFFFF);
                break;
            }
        }
    }
}

static void ReadFeature_MediaTypeListTray(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    if (!fs->pInTray || !OpenZpdSection(f, "MediaTypeList_Tray", &s))
        return;
    int n = CountOptionRows(fs->pInTray, sizeof(INTRAYITEM));
    PMTLTRAYITEM rows = (PMTLTRAYITEM)FeatureAlloc((SIZE_T)n + 1, sizeof(MTLTRAYITEM));
    if (!rows)
        return;
    fs->pMediaTypeListTray = rows;
    for (int i = 0; i < n; i++) {
        memcpy(&rows[i], &fs->pInTray[i], sizeof(OPTIONITEM));
        rows[i].cbSize = sizeof(MTLTRAYITEM);
    }
    ZPDCHAIN chain;
    ZPDENTRY e;
    ZpdChainBegin(&s, &chain);
    while (ZpdChainNext(f, &chain, &e, NULL)) {
        CHAR key[ZPD_MAX_STRING + 1] = {0};
        if (!ReadZpdStringA(f, e.dwKey, key, sizeof key) || !key[0])
            continue;
        int klen = (int)strlen(key);
        for (int i = 0; i < n; i++) {
            int rlen = (int)strlen(rows[i].szKeyword);
            if (rlen == 0 || rlen >= klen || !PdNameEqualI(key + (klen - rlen), rows[i].szKeyword))
                continue;
            PdCopyText(rows[i].szKeyword, sizeof rows[i].szKeyword, key);
            memset(rows[i].szName, 0, sizeof rows[i].szName);
            ReadZpdStringW(f, e.dwText, rows[i].szName, 32);
            break;
        }
    }
}

static void ReadFeature_Resolution(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    PRESOLUTIONITEM rows = (PRESOLUTIONITEM)AllocSectionRows(f, "Resolution", sizeof(RESOLUTIONITEM), &s);
    if (!rows)
        return;
    fs->pResolution = rows;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        RESOLUTIONITEM *row = &rows[i];
        row->cbSize = sizeof(RESOLUTIONITEM);
        DWORD off;
        ZPDRESOREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdResolutionItem(f, off, &rec))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(RESOLUTIONITEM), f, rec.dwKey, (LONG)i);
        ReadZpdStringW(f, rec.dwName, row->szName, 32);
        row->nResoH = (SHORT)(rec.nDpiH & 0xFFFF);
        row->nResoV = (SHORT)(rec.nDpiV & 0xFFFF);
        row->nResoHV = (SHORT)(rec.nDpiHV & 0xFFFF);
        // The colour depth is the first number from the sixth character on.
        size_t klen = strlen(row->szKeyword);
        row->nResoBit = (SHORT)(klen > 5 ? GetFirstNumberA(row->szKeyword + 5) : 0);
    }
}

static void ReadFeature_Country(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    DWORD off, v;
    if (OpenZpdSection(f, "Country", &s) && ReadZpdRecordOffset(f, &s.idx, 0, &off) && ReadZpdDword(f, off, &v))
        fs->nCountry = (LONG)v;
}

static void ReadFeature_TabPaperPaperSize(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    PTABPAPERITEM rows = (PTABPAPERITEM)AllocSectionRows(f, "TabPaperPaperSize", sizeof(TABPAPERITEM), &s);
    if (!rows)
        return;
    fs->pTabPaperPaperSize = rows;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        TABPAPERITEM *row = &rows[i];
        row->cbSize = sizeof(TABPAPERITEM);
        DWORD off;
        ZPDSHORTREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdBlock(f, off, sizeof rec, &rec))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(TABPAPERITEM), f, rec.dwKey, rec.nId);
        ReadZpdStringW(f, rec.dwName, row->szName, 48);
        memcpy(row->nValue, rec.nValue, sizeof row->nValue);
    }
}

static void ReadFeature_Collate(ZPDFILE *f, PFEATURESET fs)
{
    ZPDSECT s;
    PCOLLATEITEM rows = (PCOLLATEITEM)AllocSectionRows(f, "Collate", sizeof(COLLATEITEM), &s);
    if (!rows)
        return;
    fs->pCollate = rows;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        COLLATEITEM *row = &rows[i];
        row->cbSize = sizeof(COLLATEITEM);
        DWORD off;
        ZPDTRAYREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdInTrayItem(f, off, &rec))
            continue;
        SetHead((OPTIONITEM *)row, sizeof(COLLATEITEM), f, rec.dwKey, rec.nId);
        row->nValue = rec.nValue;
        PdCopyText(row->szText1, 64, rec.szDevText, 64);
        PdCopyText(row->szText2, 64, rec.szDevText + 64, 64);
    }
}

void ReadSpecialTrayList(ZPDFILE *pFile, PFEATURESET pFs, LPCSTR pszList, DWORD dwBit)
{
    if (!pFs)
        return;
    if (dwBit != 1 && dwBit != 2 && dwBit != 4 && dwBit != 8 && dwBit != 16 && dwBit != 32 && dwBit != 64)
        return;
    POPTROW144 rows = ReadEntryRows(pFile, pszList, TrayListId, pszList);
    if (!rows)
        return;
    // The fields stand at odd offsets of the packed block: assign, never
    // write through a pointer to them.
    switch (dwBit) {
    case 1: pFs->pFCoverTray = rows; break;
    case 2: pFs->pBCoverTray = rows; break;
    case 4: pFs->pSeparatePageTray = rows; break;
    case 8: pFs->pOHPIntTray = rows; break;
    case 16: pFs->pPIFrontCover = rows; break;
    case 32: pFs->pPIBackCover = rows; break;
    default: pFs->pPerPageListPaperSrc = rows; break;
    }
}

// ---------------------------------------------------------------------------
// The builder

PFEATURESET CreateFeatureSet(ZPDFILE *pFile)
{
    PFEATURESET fs = (PFEATURESET)FeatureAlloc(1, sizeof(FEATURESET));
    if (!fs)
        return NULL;
    ZPDFILE *f = pFile;

    ReadFeature_FeatureSetting(f, fs);
    ReadFeature_Copies(f, fs);
    ReadFeature_UserPaperSize(f, fs);
    ReadFeature_NMEStartNumber(f, fs);
    ReadFeature_NMEDensity(f, fs);
    ReadFeature_DevInfo(f, fs);
    ReadFeature_MachineInfo(f, fs);
    ReadFeature_PaperSizeFigure(f, fs);
    ReadFeature_PaperSize(f, fs);
    ReadFeature_OutPaperSize(f, fs);
    ReadFeature_MediaType(f, fs);
    ReadFeature_InTray(f, fs);
    ReadFeature_ALLInTray(f);
    ReadFeature_MediaTypeListTray(f, fs);
    fs->pOutputTray = (POPTROW272)ReadOptionRows(f, "OutputTray", sizeof(OPTROW272), 48, 144);
    fs->pMediaWeight = (POPTROW240)ReadOptionRows(f, "MediaWeight", sizeof(OPTROW240), 32, 112);
    fs->pMediaColor = (POPTROW240)ReadOptionRows(f, "MediaColor", sizeof(OPTROW240), 32, 112);
    ReadFeature_Resolution(f, fs);
    ReadFeature_Country(f, fs);
    fs->pCombination = (POPTROW240)ReadOptionRows(f, "Combination", sizeof(OPTROW240), 32, 112);
    fs->pFolding = (POPTROW240)ReadOptionRows(f, "Folding", sizeof(OPTROW240), 32, 112);
    fs->pHolePunch = (POPTROW288)ReadOptionRows(f, "HolePunch", sizeof(OPTROW288), 32, 112);
    fs->pOutputOrder = (POPTROW240)ReadOptionRows(f, "OutputOrder", sizeof(OPTROW240), 32, 112);
    fs->pPerPageListPrintType = (POPTROW240)ReadOptionRows(f, "PerPageListPrintType", sizeof(OPTROW240), 32, 112);
    fs->pMediaPrePunched = (POPTROW240)ReadOptionRows(f, "MediaPrePunched", sizeof(OPTROW240), 32, 112);
    fs->pStaple = (POPTROW288)ReadOptionRows(f, "Staple", sizeof(OPTROW288), 32, 112);
    fs->pPerPageListStaple = (POPTROW240)ReadOptionRows(f, "PerPageListStaple", sizeof(OPTROW240), 32, 112);

    fs->nReserved799 = 0;

    fs->pOutputMethod = (POPTROW272)ReadOptionRows(f, "OutputMethod", sizeof(OPTROW272), 48, 144);
    fs->pOvlFormLocation = (POPTROW272)ReadOptionRows(f, "OvlForm_Location", sizeof(OPTROW272), 48, 144);
    fs->pProfLocation = (POPTROW272)ReadOptionRows(f, "Prof_Location", sizeof(OPTROW272), 48, 144);
    for (int i = 0; i < TRAYKEYINFO_LISTS; i++)
        ReadSpecialTrayList(f, fs, kTrayLists[i], 1u << i);
    ReadFeature_TabPaperPaperSize(f, fs);
    ReadFeature_Collate(f, fs);
    fs->pOHPInterleave = (POPTROW272)ReadOptionRows(f, "OHP_Interleave", sizeof(OPTROW272), 48, 144);
    fs->pPaperArrangement = (POPTROW272)ReadOptionRows(f, "PaperArrangement", sizeof(OPTROW272), 48, 144);
    fs->pSmoothingOp = ReadEntryRows(f, "Smoothing_op", LastDigitId, NULL);
    fs->pThinningOp = ReadEntryRows(f, "Thinning_op", LastDigitId, NULL);

    ZPDRANGE r;
    ReadFeatureRange(f, "Dnst_Density", &r);
    fs->nDensityMax = r.nMax;
    fs->nDensityMin = r.nMin;
    ReadFeatureRange(f, "ColAdj_Brightness", &r);
    fs->nBrightnessMax = r.nMax;
    fs->nBrightnessMin = r.nMin;
    ReadFeatureRange(f, "ColAdj_Contrast", &r);
    fs->nContrastMax = r.nMax;
    fs->nContrastMin = r.nMin;
    fs->pBindingEdgeMFP = ReadEntryRows(f, "BindingEdge_MFP", BindingEdgeId, NULL);
    ReadFeatureRange(f, "Zoom", &r);
    fs->nZoomMax = r.nMax > 0 ? r.nMax : 400;
    fs->nZoomMin = r.nMin > 0 ? r.nMin : 25;
    return fs;
}

void FreeFeatureSet(PFEATURESET pFs)
{
    if (!pFs)
        return;
    void *slots[] = {
        pFs->pPaperSize, pFs->pOutPaperSize, pFs->pMediaType, pFs->pInTray, pFs->pOutputTray,
        pFs->pMediaWeight, pFs->pMediaColor, pFs->pResolution, pFs->pCombination, pFs->pFolding,
        pFs->pHolePunch, pFs->pOutputOrder, pFs->pPerPageListPrintType, pFs->pMediaPrePunched, pFs->pStaple,
        pFs->pPerPageListStaple, pFs->pOutputMethod, pFs->pOvlFormLocation, pFs->pProfLocation,
        pFs->pFCoverTray, pFs->pBCoverTray, pFs->pSeparatePageTray, pFs->pOHPIntTray, pFs->pPIFrontCover,
        pFs->pPIBackCover, pFs->pPerPageListPaperSrc, pFs->pTabPaperPaperSize, pFs->pCollate,
        pFs->pOHPInterleave, pFs->pPaperArrangement, pFs->pMediaTypeListTray, pFs->pNMEDensity,
        pFs->pSmoothingOp, pFs->pThinningOp, pFs->pBindingEdgeMFP};
    for (void *p : slots)
        FeatureFree(p);
    if (pFs->pMachineInfo) {
        for (LONG i = 0; i < pFs->nMachineInfo; i++)
            FeatureFree(pFs->pMachineInfo[i].pPairs);
        FeatureFree(pFs->pMachineInfo);
    }
    FeatureFree(pFs);
}

LONG GetUserLocaleCountry(void)
{
    WCHAR buf[16] = {0};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 16) <= 0)
        return 0;
    LONG n = 0;
    for (int i = 0; i < 15 && buf[i] >= '0' && buf[i] <= '9'; i++)
        n = n * 10 + (buf[i] - '0');
    return n;
}
