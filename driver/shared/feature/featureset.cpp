// The feature set: CreateFeatureSet reads the device description section by
// section, in a fixed order, into a FEATURESET block.  One table holds every
// step of the build: the section, how it is read (its row type) and the
// member of the block it fills; the same table tells which members own an
// array when the block is freed.
//
// Every text copied from the file is cut to its field; every count read
// from the file bounds an allocation that the file itself must be able to
// fill (the reader refuses record tables that do not lie inside the file).
#include "pdbase.h"
#include "feature/feature.h"
#include "zpd/zpdsections.h"
#include "system/sysquery.h"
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

void InitTrayKeyInfo(TRAYKEYINFO *pTrays)
{
    if (pTrays)
        memcpy(pTrays, kTrayKeyInfo, sizeof kTrayKeyInfo);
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

BOOL FindTrayIdByListKey(const TRAYKEYINFO *pTrays, LPCSTR pszList, LPCSTR pszKeyword, LONG *pnTrayId)
{
    if (!pTrays || !pszList || !pszKeyword || !pnTrayId)
        return FALSE;
    int col = -1;
    for (int i = 0; i < TRAYKEYINFO_LISTS; i++)
        if (PdNameEqualI(pszList, kTrayLists[i]))
            col = i;
    if (col < 0)
        return FALSE;
    for (int r = 0; pTrays[r].szKeyword[0]; r++) {
        if (pTrays[r].szListKey[col][0] && PdNameEqualI(pszKeyword, pTrays[r].szListKey[col])) {
            *pnTrayId = pTrays[r].nTrayId;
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
// What a reader works with

namespace {

struct ReadCtx {
    ZPDFILE *f;
    PFEATURESET fs;
    BOOL bUiRules;
    const TRAYKEYINFO *pTrays; // ids of the special tray lists
    TRAYKEYINFO *pTraysOut;    // what "ALL_InTray" changes (null: nothing)
    LPCSTR pszSection;
    ZPDSECT s;                 // the section of a row reader
};

// Fills row i from the record at off (the row's size is already set).
typedef void (*ROWPROC)(ReadCtx &c, DWORD i, DWORD off, BYTE *pRow);
// Reads a whole section into the member at offset `member` of the block.
typedef void (*SECTIONPROC)(ReadCtx &c, size_t member);

// How a section is read: row arrays of cbRow bytes from the record table
// (pfnRow), or a reader of its own (pfnSection) for single fields and for
// rows that come from elsewhere.  A type with a row size owns an array.
struct RowType {
    DWORD cbRow;
    ROWPROC pfnRow;
    SECTIONPROC pfnSection;
};

struct Step {
    LPCSTR pszSection;
    const RowType *pType;
    size_t member;
};

// Members stand at odd offsets of the packed block: they are written and
// read by copying, never through a pointer to them.
template <class T> void StoreMember(PFEATURESET fs, size_t member, T v)
{
    memcpy((BYTE *)fs + member, &v, sizeof v);
}

template <class T> T LoadMember(const FEATURESET *fs, size_t member)
{
    T v;
    memcpy(&v, (const BYTE *)fs + member, sizeof v);
    return v;
}

void SetHead(OPTIONITEM *row, ZPDFILE *f, DWORD dwKey, LONG nId)
{
    ReadZpdStringA(f, dwKey, row->szKeyword, sizeof row->szKeyword);
    row->nId = nId;
    row->wMarker = OPTIONITEM_MARKER;
}

// ---- rows from the record table ------------------------------------------

// Rows with a display name and a device text, from option records (148
// bytes) or tray-form records (156 bytes).
template <class REC, class ROW> void TextRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    REC rec;
    if (!ReadZpdBlock(c.f, off, sizeof rec, &rec))
        return;
    ROW *row = (ROW *)p;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, rec.nId);
    ReadZpdStringW(c.f, rec.dwName, row->szName, ARRAYSIZE(row->szName));
    PdCopyText(row->szText, sizeof row->szText, rec.szDevText, sizeof rec.szDevText);
}

// Input trays.  A record whose in-use value is 0 fills only the text of its
// row: the row has no keyword, so it ends the tray list for every reader;
// it is the description's way to end the list.
void InTrayRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    ZPDTRAYREC rec;
    if (!ReadZpdInTrayItem(c.f, off, &rec))
        return;
    INTRAYITEM *row = (INTRAYITEM *)p;
    PdCopyText(row->szText, sizeof row->szText, rec.szDevText, sizeof rec.szDevText);
    if (rec.nValue == 0)
        return;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, rec.nId);
    ReadZpdStringW(c.f, rec.dwName, row->szName, ARRAYSIZE(row->szName));
}

void CollateRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    ZPDTRAYREC rec;
    if (!ReadZpdInTrayItem(c.f, off, &rec))
        return;
    COLLATEITEM *row = (COLLATEITEM *)p;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, rec.nId);
    row->nValue = rec.nValue;
    PdCopyText(row->szText1, sizeof row->szText1, rec.szDevText, 64);
    PdCopyText(row->szText2, sizeof row->szText2, rec.szDevText + 64, 64);
}

// Paper sizes; the "UserPaper" row also gives the feature set its limits.
void PaperRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    ZPDPAPERREC rec;
    if (!ReadZpdBlock(c.f, off, sizeof rec, &rec))
        return;
    PAPERSIZEITEM *row = (PAPERSIZEITEM *)p;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, rec.nPaperId);
    ReadZpdStringW(c.f, rec.dwName, row->szName, ARRAYSIZE(row->szName));
    memcpy(row->szName2, row->szName, sizeof row->szName);
    ReadZpdStringW(c.f, rec.dwName2, row->szSecondName, ARRAYSIZE(row->szSecondName));
    memcpy(row->szSecondName2, row->szSecondName, sizeof row->szSecondName);
    PdCopyText(row->szText, sizeof row->szText, rec.szDevText, sizeof rec.szDevText);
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
    PdCopyText(row->szLayoutKey, sizeof row->szLayoutKey, rec.szLayoutKey, sizeof rec.szLayoutKey);
    row->nLayoutValues[0] = rec.nLayoutId;
    row->nLayoutValues[1] = rec.nLayoutWidth;
    row->nLayoutValues[2] = rec.nLayoutLength;
    PdCopyText(row->szLayoutText, sizeof row->szLayoutText, rec.szLayoutData, sizeof rec.szLayoutData);
    row->bCustomDefined = (row->szLayoutKey[0] && row->szLayoutText[0] && rec.nLayoutId && rec.nLayoutWidth &&
                           rec.nLayoutLength) ? 1 : 0;

    if (PdNameEqualI(row->szKeyword, "UserPaper")) {
        PFEATURESET fs = c.fs;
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

void OutPaperRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    ZPDOUTPAPERREC rec;
    if (!ReadZpdOutPaperItem(c.f, off, &rec))
        return;
    OUTPAPERITEM *row = (OUTPAPERITEM *)p;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, rec.nId);
    ReadZpdStringW(c.f, rec.dwName, row->szName, ARRAYSIZE(row->szName));
    memcpy(row->szName2, row->szName, sizeof row->szName);
    ReadZpdStringW(c.f, rec.dwName2, row->szSecondName, ARRAYSIZE(row->szSecondName));
    memcpy(row->szSecondName2, row->szSecondName, sizeof row->szSecondName);
    row->nValue[0] = rec.nValue1;
    row->nValue[1] = rec.nValue2;
}

// Resolutions: the id is the row's index.
void ResolutionRow(ReadCtx &c, DWORD i, DWORD off, BYTE *p)
{
    ZPDRESOREC rec;
    if (!ReadZpdResolutionItem(c.f, off, &rec))
        return;
    RESOLUTIONITEM *row = (RESOLUTIONITEM *)p;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, (LONG)i);
    ReadZpdStringW(c.f, rec.dwName, row->szName, ARRAYSIZE(row->szName));
    row->nResoH = (SHORT)(rec.nDpiH & 0xFFFF);
    row->nResoV = (SHORT)(rec.nDpiV & 0xFFFF);
    row->nResoHV = (SHORT)(rec.nDpiHV & 0xFFFF);
    // The colour depth is the first number from the sixth character on.
    size_t klen = strlen(row->szKeyword);
    row->nResoBit = (SHORT)(klen > 5 ? GetFirstNumberA(row->szKeyword + 5) : 0);
}

void TabPaperRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    ZPDSHORTREC rec;
    if (!ReadZpdBlock(c.f, off, sizeof rec, &rec))
        return;
    TABPAPERITEM *row = (TABPAPERITEM *)p;
    SetHead((OPTIONITEM *)row, c.f, rec.dwKey, rec.nId);
    ReadZpdStringW(c.f, rec.dwName, row->szName, ARRAYSIZE(row->szName));
    memcpy(row->nValue, rec.nValue, sizeof row->nValue);
}

// List entries into 144-byte rows; the id comes from the keyword.
typedef LONG (*ENTRYIDPROC)(ReadCtx &c, LPCSTR pszKeyword);

template <ENTRYIDPROC ID> void EntryRow(ReadCtx &c, DWORD, DWORD off, BYTE *p)
{
    ZPDENTRY e;
    if (!ReadZpdEntry(c.f, off, &e))
        return;
    OPTROW144 *row = (OPTROW144 *)p;
    SetHead((OPTIONITEM *)row, c.f, e.dwKey, 0);
    ReadZpdStringW(c.f, e.dwText, row->szName, ARRAYSIZE(row->szName));
    row->nId = ID(c, row->szKeyword);
}

LONG NMEDensityId(ReadCtx &, LPCSTR k)
{
    if (PdNameEqualI(k, "NME_Density_Light"))
        return 1;
    if (PdNameEqualI(k, "NME_Density_Dark"))
        return 3;
    return 2;
}

// The digit value of the keyword's last digit character, 0 without one.
LONG LastDigitId(ReadCtx &, LPCSTR k)
{
    LONG id = 0;
    for (; *k; k++)
        if (*k >= '0' && *k <= '9')
            id = *k - '0';
    return id;
}

// The user-interface module takes the id of the built-in binding row of the
// same keyword; the other modules leave 0.
LONG BindingEdgeId(ReadCtx &c, LPCSTR k)
{
    if (!c.bUiRules)
        return 0;
    for (const OPTROW144 *r = kAutoBinding; r->szKeyword[0]; r++)
        if (PdNameEqualI(k, r->szKeyword))
            return r->nId;
    return 0;
}

// A special tray list: the tray id of the tray row whose column of the list
// (the section's name) holds the keyword.
LONG TrayListId(ReadCtx &c, LPCSTR k)
{
    LONG id = 0;
    FindTrayIdByListKey(c.pTrays, c.pszSection, k, &id);
    return id;
}

// ---- whole sections ----------------------------------------------------------

void CapabilityFields(ReadCtx &c, size_t)
{
    ReadFeature_FeatureSetting(c.f, c.fs, c.bUiRules);
}

// Maximum and minimum of a value section kept as two 16-bit members, the
// first at `member` (their low 16 bits).
void RangeMaxMin16(ReadCtx &c, size_t member)
{
    ZPDRANGE r;
    ReadFeatureRange(c.f, c.pszSection, &r);
    StoreMember(c.fs, member, (SHORT)(r.nMax & 0xFFFF));
    StoreMember(c.fs, member + sizeof(SHORT), (SHORT)(r.nMin & 0xFFFF));
}

void RangeMinMax16(ReadCtx &c, size_t member)
{
    ZPDRANGE r;
    ReadFeatureRange(c.f, c.pszSection, &r);
    StoreMember(c.fs, member, (SHORT)(r.nMin & 0xFFFF));
    StoreMember(c.fs, member + sizeof(SHORT), (SHORT)(r.nMax & 0xFFFF));
}

// Maximum and minimum as two 32-bit members.
void RangeMaxMin32(ReadCtx &c, size_t member)
{
    ZPDRANGE r;
    ReadFeatureRange(c.f, c.pszSection, &r);
    StoreMember(c.fs, member, r.nMax);
    StoreMember(c.fs, member + sizeof(LONG), r.nMin);
}

// The zoom limits, 400 and 25 percent where the section gives none.
void ZoomRange(ReadCtx &c, size_t member)
{
    ZPDRANGE r;
    ReadFeatureRange(c.f, c.pszSection, &r);
    StoreMember(c.fs, member, (LONG)(r.nMax > 0 ? r.nMax : 400));
    StoreMember(c.fs, member + sizeof(LONG), (LONG)(r.nMin > 0 ? r.nMin : 25));
}

// The number that starts at the n-th digit character of the text (n from 1).
LONG NumberAtDigit(LPCSTR s, int n)
{
    for (; *s; s++)
        if (*s >= '0' && *s <= '9' && --n == 0)
            return ParseIntA(s);
    return 0;
}

void DevInfoFields(ReadCtx &c, size_t)
{
    ZPDSECT s;
    ZPDINDEX pairs;
    if (!OpenZpdSection(c.f, c.pszSection, &s) || !ReadZpdPairIndex(c.f, &s, &pairs))
        return;
    PFEATURESET fs = c.fs;
    ZPDPAIR p;
    for (DWORD i = 0; i < pairs.dwCount && ReadZpdPair(c.f, &pairs, i, &p); i++) {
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

void MachineTable(ReadCtx &c, size_t)
{
    ZPDSECT s;
    ZPDFILE *f = c.f;
    if (!OpenZpdSection(f, c.pszSection, &s))
        return;
    PMACHINEINFO m = (PMACHINEINFO)FeatureAlloc((SIZE_T)s.idx.dwCount + 1, sizeof(MACHINEINFO));
    if (!m)
        return;
    c.fs->pMachineInfo = m;
    c.fs->nMachineInfo = (LONG)(s.idx.dwCount + 1);
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD off;
        ZPDMACHINEREC rec;
        if (!ReadZpdRecordOffset(f, &s.idx, i, &off) || !ReadZpdBlock(f, off, sizeof rec, &rec))
            continue;
        PdCopyText(m[i].szName, sizeof m[i].szName, rec.szName, sizeof rec.szName);
        // Every property must lie inside the file wherever its size is known
        // (held in memory or read through the handle); a count that the file
        // cannot hold leaves the machine without properties.
        unsigned long long end = (unsigned long long)rec.dwProps + sizeof(ZPDMACHINEPROP) * (unsigned long long)rec.dwCount;
        if ((f->pBuffer || f->cbSize) && end > f->cbSize)
            continue;
        PMACHINEPAIR pairs = (PMACHINEPAIR)FeatureAlloc((SIZE_T)rec.dwCount + 1, sizeof(MACHINEPAIR));
        if (!pairs)
            continue;
        m[i].pPairs = pairs;
        m[i].nPairs = (LONG)(rec.dwCount + 1);
        for (DWORD j = 0; j < rec.dwCount; j++) {
            ZPDMACHINEPROP prop;
            if (!ReadZpdBlock(f, rec.dwProps + (DWORD)sizeof prop * j, sizeof prop, &prop))
                continue;
            PdCopyText(pairs[j].szKey, sizeof pairs[j].szKey, prop.szKey, sizeof prop.szKey);
            PdCopyText(pairs[j].szValue, sizeof pairs[j].szValue, prop.szValue, sizeof prop.szValue);
        }
    }
}

void PaperFigure(ReadCtx &c, size_t member)
{
    CHAR v[32];
    if (GetZpdPairValue(c.f, c.pszSection, "FigureType", v, sizeof v))
        StoreMember(c.fs, member, (LONG)(PdNameEqualI(v, "MFP") ? 1 : 0));
}

// "ALL_InTray" changes the ids and texts of the given tray table.
void AllInTray(ReadCtx &c, size_t)
{
    ZPDSECT s;
    TRAYKEYINFO *t = c.pTraysOut;
    if (!t || !OpenZpdSection(c.f, c.pszSection, &s))
        return;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD off;
        ZPDTRAYREC rec;
        CHAR key[32] = {0};
        if (!ReadZpdRecordOffset(c.f, &s.idx, i, &off) || !ReadZpdInTrayItem(c.f, off, &rec) ||
            !ReadZpdStringA(c.f, rec.dwKey, key, sizeof key))
            continue;
        for (int r = 0; t[r].szKeyword[0]; r++) {
            if (PdNameEqualI(key, t[r].szKeyword)) {
                PdCopyText(t[r].szText, sizeof t[r].szText, rec.szDevText, sizeof rec.szDevText);
                t[r].nTrayId = (SHORT)(rec.nId & 0xFFFF);
                break;
            }
        }
    }
}

// The trays of the media-type list: the input trays' heads, renamed by the
// keys of the section that end in a tray's keyword.
void MediaTypeListTrays(ReadCtx &c, size_t member)
{
    ZPDSECT s;
    PFEATURESET fs = c.fs;
    if (!fs->pInTray || !OpenZpdSection(c.f, c.pszSection, &s))
        return;
    int n = CountOptionRows(fs->pInTray, sizeof(INTRAYITEM));
    PMTLTRAYITEM rows = (PMTLTRAYITEM)FeatureAlloc((SIZE_T)n + 1, sizeof(MTLTRAYITEM));
    if (!rows)
        return;
    StoreMember(fs, member, rows);
    for (int i = 0; i < n; i++) {
        memcpy(&rows[i], &fs->pInTray[i], sizeof(OPTIONITEM));
        rows[i].cbSize = sizeof(MTLTRAYITEM);
    }
    ZPDCHAIN chain;
    ZPDENTRY e;
    ZpdChainBegin(&s, &chain);
    while (ZpdChainNext(c.f, &chain, &e, NULL)) {
        CHAR key[ZPD_MAX_STRING + 1] = {0};
        if (!ReadZpdStringA(c.f, e.dwKey, key, sizeof key) || !key[0])
            continue;
        int klen = (int)strlen(key);
        for (int i = 0; i < n; i++) {
            int rlen = (int)strlen(rows[i].szKeyword);
            if (rlen == 0 || rlen >= klen || !PdNameEqualI(key + (klen - rlen), rows[i].szKeyword))
                continue;
            PdCopyText(rows[i].szKeyword, sizeof rows[i].szKeyword, key);
            memset(rows[i].szName, 0, sizeof rows[i].szName);
            ReadZpdStringW(c.f, e.dwText, rows[i].szName, ARRAYSIZE(rows[i].szName));
            break;
        }
    }
}

// "Country": the first word of the record that the first table slot names.
void CountryField(ReadCtx &c, size_t member)
{
    ZPDSECT s;
    DWORD off, v;
    if (OpenZpdSection(c.f, c.pszSection, &s) && ReadZpdRecordOffset(c.f, &s.idx, 0, &off) &&
        ReadZpdDword(c.f, off, &v))
        StoreMember(c.fs, member, (LONG)v);
}

// ---- the row types -------------------------------------------------------------

const RowType kCapabilities = {0, NULL, CapabilityFields};
const RowType kRangeMaxMin16 = {0, NULL, RangeMaxMin16};
const RowType kRangeMinMax16 = {0, NULL, RangeMinMax16};
const RowType kRangeMaxMin32 = {0, NULL, RangeMaxMin32};
const RowType kZoom = {0, NULL, ZoomRange};
const RowType kDevInfo = {0, NULL, DevInfoFields};
const RowType kMachines = {sizeof(MACHINEINFO), NULL, MachineTable};
const RowType kPaperFigure = {0, NULL, PaperFigure};
const RowType kAllInTray = {0, NULL, AllInTray};
const RowType kCountry = {0, NULL, CountryField};
const RowType kMtlTrays = {sizeof(MTLTRAYITEM), NULL, MediaTypeListTrays};

const RowType kOption240 = {sizeof(OPTROW240), TextRow<ZPDOPTIONREC, OPTROW240>, NULL};
const RowType kOption272 = {sizeof(OPTROW272), TextRow<ZPDOPTIONREC, OPTROW272>, NULL};
const RowType kOption288 = {sizeof(OPTROW288), TextRow<ZPDOPTIONREC, OPTROW288>, NULL};
const RowType kMediaTypes = {sizeof(OPTROW240), TextRow<ZPDTRAYREC, OPTROW240>, NULL};
const RowType kInTrays = {sizeof(INTRAYITEM), InTrayRow, NULL};
const RowType kCollates = {sizeof(COLLATEITEM), CollateRow, NULL};
const RowType kPapers = {sizeof(PAPERSIZEITEM), PaperRow, NULL};
const RowType kOutPapers = {sizeof(OUTPAPERITEM), OutPaperRow, NULL};
const RowType kResolutions = {sizeof(RESOLUTIONITEM), ResolutionRow, NULL};
const RowType kTabPapers = {sizeof(TABPAPERITEM), TabPaperRow, NULL};
const RowType kDensities = {sizeof(OPTROW144), EntryRow<NMEDensityId>, NULL};
const RowType kLastDigit = {sizeof(OPTROW144), EntryRow<LastDigitId>, NULL};
const RowType kBindingEdges = {sizeof(OPTROW144), EntryRow<BindingEdgeId>, NULL};
const RowType kTrayList = {sizeof(OPTROW144), EntryRow<TrayListId>, NULL};

// The build, in the order of the description's section list.
#define STEP_ROW(name, form, reader, member) {name, &k##reader, offsetof(FEATURESET, member)},
#define MODEL_STEP_ROW(name, form, reader) {name, &k##reader, 0},
#define NO_STEP(name, form)
const Step kSteps[] = {ZPD_DEVDEP_SECTIONS(STEP_ROW, MODEL_STEP_ROW, NO_STEP)};
#undef STEP_ROW
#undef MODEL_STEP_ROW
#undef NO_STEP

// Rows of a section from its record table: (count + 1) rows, the last one
// the end row; the array goes to the member whether or not its records can
// be read.
void ReadRows(ReadCtx &c, const RowType &t, size_t member)
{
    if (!OpenZpdSection(c.f, c.pszSection, &c.s))
        return;
    BYTE *rows = (BYTE *)FeatureAlloc((SIZE_T)c.s.idx.dwCount + 1, t.cbRow);
    if (!rows)
        return;
    StoreMember(c.fs, member, rows);
    for (DWORD i = 0; i < c.s.idx.dwCount; i++) {
        BYTE *row = rows + (SIZE_T)i * t.cbRow;
        ((OPTIONITEM *)row)->cbSize = t.cbRow;
        DWORD off;
        if (ReadZpdRecordOffset(c.f, &c.s.idx, i, &off))
            t.pfnRow(c, i, off, row);
    }
}

void RunStep(ReadCtx &c, const Step &st)
{
    c.pszSection = st.pszSection;
    if (st.pType->pfnSection)
        st.pType->pfnSection(c, st.member);
    else
        ReadRows(c, *st.pType, st.member);
}

} // namespace

// ---------------------------------------------------------------------------
// The readers with a public entry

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

void ReadFeature_FeatureSetting(ZPDFILE *pFile, PFEATURESET pFs, BOOL bUiRules)
{
    if (!pFs)
        return;
    InitFeatureCaps(&pFs->caps);
    ZPDSECT s;
    ZPDINDEX pairs;
    if (!OpenZpdSection(pFile, "FeatureSetting", &s) || !ReadZpdPairIndex(pFile, &s, &pairs))
        return;
    const LONG nCountry = bUiRules ? GetUserLocaleCountry() : 0;
    ZPDPAIR p;
    for (DWORD i = 0; i < pairs.dwCount && ReadZpdPair(pFile, &pairs, i, &p); i++)
        ApplyFeatureCap(&pFs->caps, p.szKey, p.szValue, bUiRules, nCountry);
}

void ReadSpecialTrayList(ZPDFILE *pFile, PFEATURESET pFs, const TRAYKEYINFO *pTrays, LPCSTR pszList, DWORD dwBit)
{
    if (!pFs || !pszList)
        return;
    int col = -1;
    for (int i = 0; i < TRAYKEYINFO_LISTS; i++)
        if (dwBit == (1u << i))
            col = i;
    if (col < 0)
        return;
    // The slot of the bit: the col-th tray list of the build.
    int k = 0;
    for (const Step &st : kSteps) {
        if (st.pType != &kTrayList || k++ != col)
            continue;
        ReadCtx c = {pFile, pFs, FALSE, pTrays, NULL, pszList, {}};
        ReadRows(c, kTrayList, st.member);
        return;
    }
}

// ---------------------------------------------------------------------------
// The builder

PFEATURESET CreateFeatureSet(ZPDFILE *pFile, PDMODEL *pModel)
{
    PFEATURESET fs = (PFEATURESET)FeatureAlloc(1, sizeof(FEATURESET));
    if (!fs)
        return NULL;
    ReadCtx c = {pFile, fs, pModel ? pModel->bUiRules : FALSE, pModel ? pModel->TrayKeyInfo : kTrayKeyInfo,
                 pModel ? pModel->TrayKeyInfo : NULL, NULL, {}};
    for (const Step &st : kSteps)
        RunStep(c, st);
    // The reserved word at 799 stays 0 (the block is allocated zero-filled).
    return fs;
}

PFEATURESET CreateFeatureSetOf(ZPDFILE *pFile, LPCSTR pszSection)
{
    if (!pszSection)
        return NULL;
    PFEATURESET fs = NULL;
    for (const Step &st : kSteps) {
        if (!st.pType->cbRow || !PdNameEqualI(st.pszSection, pszSection))
            continue;
        if (!fs && !(fs = (PFEATURESET)FeatureAlloc(1, sizeof(FEATURESET))))
            return NULL;
        ReadCtx c = {pFile, fs, FALSE, kTrayKeyInfo, NULL, NULL, {}};
        RunStep(c, st);
    }
    return fs;
}

void FreeFeatureSet(PFEATURESET pFs)
{
    if (!pFs)
        return;
    if (pFs->pMachineInfo)
        for (LONG i = 0; i < pFs->nMachineInfo; i++)
            FeatureFree(pFs->pMachineInfo[i].pPairs);
    // Every member of a row type owns its array.
    for (const Step &st : kSteps)
        if (st.pType->cbRow)
            FeatureFree(LoadMember<void *>(pFs, st.member));
    FeatureFree(pFs);
}
