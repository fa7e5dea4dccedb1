// The description's defaults written over the template of the private
// record.
#include "pdbase.h"
#include "devmode/defoemdev.h"
#include "feature/feature.h"
#include "pdmodule.h"
#include "iface/pdxlfont_iface.h"
#include "pdtext.h"
#include "feature/localepaper.h"
#include "system/prnquery.h"
#include <string.h>

namespace {

// Writes the defaults of a printer description into an OEMDEV that already holds template values;
// a section that is missing usually leaves its field as it was. The small readers either take the
// id straight from a section's default record, or take its default keyword and look that up in a
// list of rows from the feature set or the caller's hooks. InitDefaultOEMDev runs them in a fixed
// order, because later steps read fields that earlier ones set, such as the paper size, the media
// type and the binding shifts. FillPrinterDefaultOEMDev serves one printer instead, from its
// stored defaults or a copy of the model's template.
const DWORD kKeyChars = ZPD_MAX_STRING + 1;

// The default record of a section, cb bytes (at most 320); FALSE when the
// section or its default is missing.
BOOL DefaultRecord(ZPDFILE *f, LPCSTR pszSection, void *pOut, DWORD cb)
{
    ZPDSECT s;
    // A default offset of 0 means that the section marks no default. The index is looked at after
    // the section has opened, since it is not filled before.
    return OpenZpdSection(f, pszSection, &s) && s.idx.dwDefault && ReadZpdBlock(f, s.idx.dwDefault, cb, pOut);
}

// The id of a default record at byte 12 (option, tray and short records).
BOOL DefaultId(ZPDFILE *f, LPCSTR pszSection, DWORD cbRecord, LONG *pnId)
{
    BYTE rec[320];
    // The record size is checked against the local buffer before anything is read into it.
    if (cbRecord > sizeof rec || !DefaultRecord(f, pszSection, rec, cbRecord))
        return FALSE;
    // Copied as bytes, because a BYTE array promises no alignment for a LONG at offset 12.
    memcpy(pnId, rec + 12, sizeof *pnId);
    return TRUE;
}

BOOL DefaultKey(ZPDFILE *f, LPCSTR pszSection, CHAR (&key)[kKeyChars])
{
    // An empty keyword counts as no default, and the buffer holds an empty string if the read does
    // not fill it.
    key[0] = 0;
    return GetZpdSectionString(f, pszSection, key, kKeyChars) && key[0];
}

// The first row of a list whose keyword equals pszKey (rows end at the first
// empty keyword).
const BYTE *FindRowByKey(const BYTE *pRows, DWORD cbRow, LPCSTR pszKey)
{
    // A row too short for an OPTIONITEM has no id to read, and a row size of 0, which BuiltinList
    // can hand back, would keep the loop below on one row for ever.
    if (!pRows || cbRow < sizeof(OPTIONITEM))
        return NULL;
    // The list must close with a row whose keyword is empty; no row count limits this walk.
    for (const BYTE *r = pRows; ((const OPTIONITEM *)r)->szKeyword[0]; r += cbRow) {
        // The 33rd byte leaves room for a terminator when a keyword fills all 32 characters of its
        // field.
        CHAR kw[33];
        PdCopyText(kw, sizeof kw, ((const OPTIONITEM *)r)->szKeyword, 32);
        if (PdNameEqualI(kw, pszKey))
            return r;
    }
    return NULL;
}

// Rows are walked as bytes with a size given by the caller, so the id is copied out instead of
// being read through a LONG pointer.
LONG RowId(const BYTE *row)
{
    LONG id;
    memcpy(&id, row + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// The id of the row of a list that the section's default keyword names.
BOOL DefaultRowId(ZPDFILE *f, LPCSTR pszSection, const BYTE *pRows, DWORD cbRow, LONG *pnId)
{
    // Goes from section to default keyword to row to id. When any of these is missing *pnId stays
    // untouched, so callers can keep the template's value.
    CHAR key[kKeyChars];
    if (!pRows || !DefaultKey(f, pszSection, key))
        return FALSE;
    const BYTE *row = FindRowByKey(pRows, cbRow, key);
    if (!row)
        return FALSE;
    *pnId = RowId(row);
    return TRUE;
}

const BYTE *BuiltinList(const DEFOEMDEVHOOKS *h, LPCSTR pszName, DWORD *pcbRow)
{
    *pcbRow = 0;
    // Without hooks the answer is a null list with row size 0, which callers take as "no such
    // list" and skip the field.
    return (h && h->pfnBuiltinList) ? h->pfnBuiltinList(h->pContext, pszName, pcbRow) : NULL;
}

// A 16-bit field of the record by its offset (most stand at odd addresses).
void PutShort(OEMDEV *t, size_t off, SHORT v)
{
    // Copying bytes works at any address, where a store through a SHORT pointer would need an even
    // one.
    memcpy((BYTE *)t + off, &v, sizeof v);
}

// (v x 1000 + 127) / 254 in 64 bits, cut to 16 bits as the record stores it.
SHORT InchOf(LONG v)
{
    // Turns 0.1 mm into 0.001 inch; adding 127, half of 254, rounds a positive value to the
    // nearest. 100 (10 mm) gives 100127 / 254 = 394. The product is made in 64 bits because v x
    // 1000 can pass the range of a LONG.
    return (SHORT)(((long long)v * 1000 + 127) / 254);
}

void SetWatermark(ZPDFILE *f, OEMDEV *t)
{
    ZPDSECT s;
    CHAR def[kKeyChars];
    // Without a default keyword the record keeps the template's watermark and position.
    if (!OpenZpdSection(f, "Watermark", &s) || !DefaultKey(f, "Watermark", def))
        return;
    // The position counts the listed watermarks only: the "WM_None" row
    // names no watermark and the lists leave it out.
    WORD listed = 0;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD at;
        ZPDWMARKREC r;
        CHAR key[kKeyChars];
        // A row that cannot be read is passed over before the count below, so it takes no
        // position.
        if (!ReadZpdRecordOffset(f, &s.idx, i, &at) || !ReadZpdBlock(f, at, sizeof r, &r) ||
            !ReadZpdStringA(f, r.dwKey, key, kKeyChars))
            continue;
        const BOOL none = PdNameEqualI(key, "WM_None");
        // The position is taken before the count moves on. With the rows WM_None, A, B and B as
        // default, A gets 0 and B gets 1, so 1 is stored.
        const WORD pos = listed;
        if (!none)
            listed++;
        if (!PdNameEqualI(key, def))
            continue;
        t->wWmkListPos = none ? 0 : pos;
        // With WM_None as default the position becomes 0 and the texts and style of the template
        // stay in the record.
        if (none)
            continue;
        // The watermark is edited in an aligned copy and written back whole. Starting from the
        // present contents keeps the fields that ReadWmarkRecord does not set, among them the
        // colour.
        alignas(8) WMARKINFO w;
        memcpy(&w, &t->WmkInfo, sizeof w);
        ReadWmarkRecord(f, &r, &w);
        memcpy(&t->WmkInfo, &w, sizeof w);
    }
}

void SetResolution(ZPDFILE *f, OEMDEV *t)
{
    ZPDSECT s;
    CHAR def[kKeyChars];
    if (!OpenZpdSection(f, "Resolution", &s) || !DefaultKey(f, "Resolution", def))
        return;
    for (DWORD i = 0; i < s.idx.dwCount; i++) {
        DWORD at;
        ZPDRESOREC r;
        CHAR key[kKeyChars];
        if (!ReadZpdRecordOffset(f, &s.idx, i, &at) || !ReadZpdBlock(f, at, sizeof r, &r) ||
            !ReadZpdStringA(f, r.dwKey, key, kKeyChars) || !PdNameEqualI(key, def))
            continue;
        // This is the row's place in the section, so unreadable rows before it count as well,
        // unlike in the watermark position.
        t->byResolution = (BYTE)i;
        t->nResoH = (SHORT)r.nDpiH;
        t->nResoV = (SHORT)r.nDpiV;
        t->nResoHV = (SHORT)r.nDpiHV;
        // The first five characters are passed over, so digits among them are not taken for this
        // number. A keyword of five characters or fewer gives 0, which also keeps key + 5 inside
        // the text.
        t->nResoBit = (SHORT)(strlen(key) > 5 ? GetFirstNumberA(key + 5) : 0);
        // The first matching row wins; later rows with the same keyword are not looked at.
        return;
    }
}

void SetLocation(ZPDFILE *f, LPCSTR pszSection, const BYTE *pRows, OEMDEV *t)
{
    LONG id;
    // Both location lists must consist of OPTROW272 rows, since that size is the step of the
    // search.
    if (!DefaultRowId(f, pszSection, pRows, sizeof(OPTROW272), &id))
        return;
    if (PdNameEqualI(pszSection, "OvlForm_Location")) {
        t->dwOvlSrcType = id;
    } else if (PdNameEqualI(pszSection, "Prof_Location")) {
        // The description has one default location for profiles, so all five profile entries get
        // the same source.
        PROFINFO *prof[] = {&t->SimProfile, &t->DestProfile, &t->CharRGBSc, &t->ImageRGBSc, &t->GraphRGBSc};
        for (PROFINFO *p : prof)
            p->dwSrcType = (DWORD)id;
    }
}

void SetStamp(ZPDFILE *f, const FEATURESET *fs, OEMDEV *t, const DEFOEMDEVHOOKS *h)
{
    // Other dialog types leave the stamp fields as the template has them.
    if (fs->caps.nCopyProtect_DlgType != 3)
        return;
    CHAR key[kKeyChars];
    DWORD cb;
    const BYTE *rows = BuiltinList(h, "CPE_String", &cb);
    // The row must reach past byte 144, which is read below to tell the two kinds of stamp apart.
    if (!rows || cb < 146 || !DefaultKey(f, "CPE_StringTYPE3_op", key))
        return;
    const BYTE *row = FindRowByKey(rows, cb, key);
    if (!row)
        return;
    // A nonzero byte 144 marks a stamp that goes into nRecordStamp with type 1; zero sends the id
    // to nFixedStamp with type 0. The field of the other kind keeps its value.
    if (row[144]) {
        t->nStampType = 1;
        t->nRecordStamp = (BYTE)RowId(row);
    } else {
        t->nStampType = 0;
        t->nFixedStamp = (BYTE)RowId(row);
    }
}

void SetBinding(ZPDFILE *f, const FEATURESET *fs, OEMDEV *t)
{
    // With this capability the edge follows from the orientation already in the record, 0 for
    // portrait and 2 for anything else, and the description is not asked.
    if (fs->caps.bBindingEdge) {
        t->nBinding = t->nOrientation == OEMDEV_ORIENT_PORTRAIT ? 0 : 2;
        return;
    }
    // A value outside the range is replaced first, so that it does not remain when the description
    // names no edge.
    if (t->nBinding < OEMDEV_BIND_AUTO || t->nBinding > OEMDEV_BIND_TOP)
        t->nBinding = OEMDEV_BIND_AUTO;
    LONG id;
    if (DefaultRowId(f, "BindingEdge_MFP", (const BYTE *)GetAutoBindingTable(), sizeof(OPTROW144), &id))
        t->nBinding = (BYTE)id;
}

} // namespace

// With a null pnValue the call just tells whether the section has a readable range.
BOOL GetZpdDefaultValue(ZPDFILE *pFile, LPCSTR pszSection, LONG *pnValue)
{
    ZPDRANGE r;
    if (!ReadFeatureRange(pFile, pszSection, &r))
        return FALSE;
    if (pnValue)
        *pnValue = r.nDefault;
    return TRUE;
}

BOOL GetZpdDefaultTrayId(ZPDFILE *pFile, const TRAYKEYINFO *pTrays, LPCSTR pszList, LONG *pnTrayId)
{
    CHAR key[kKeyChars];
    // Keywords of 127 characters or more are refused before the tray search.
    if (!DefaultKey(pFile, pszList, key) || strlen(key) >= 127)
        return FALSE;
    return FindTrayIdByListKey(pTrays, pszList, key, pnTrayId);
}

// The byte is written on success alone, which lets InitDefaultOEMDev ignore the result for its
// colour tables.
BOOL GetZpdDefaultOptionByte(ZPDFILE *pFile, LPCSTR pszSection, const BYTE *pRows, DWORD cbRow, BYTE *pbyValue)
{
    LONG id;
    if (!DefaultRowId(pFile, pszSection, pRows, cbRow, &id))
        return FALSE;
    *pbyValue = (BYTE)id;
    return TRUE;
}

BOOL GetZpdDefaultOption(ZPDFILE *pFile, LPCSTR pszSection, const BYTE *pRows, DWORD cbRow, SHORT *pnId,
                         WCHAR *pszName)
{
    CHAR key[kKeyChars];
    if (!pRows || !DefaultKey(pFile, pszSection, key))
        return FALSE;
    const BYTE *row = FindRowByKey(pRows, cbRow, key);
    if (!row)
        return FALSE;
    *pnId = (SHORT)RowId(row);
    // The name is optional; callers that need just the id pass NULL.
    if (pszName) {
        WCHAR name[49] = {0};
        // The name stands right after the OPTIONITEM and its length depends on the kind of row: 32
        // units from 240 bytes up, else 48. A 144-byte row thus gives 48 units, or 96 bytes. The
        // 49th unit of the zeroed buffer ends a name that fills its field.
        memcpy(name, row + sizeof(OPTIONITEM), (cbRow >= 240 ? 32 : 48) * sizeof(WCHAR));
        // The caller's buffer must hold 41 units, the size of the profile names in the record.
        PdCopyText(pszName, 41, name);
    }
    return TRUE;
}

COLORREF DefaultWatermarkColor(ZPDFILE *pFile)
{
    LONG v = 0;
    // Without a density the colour is a middle grey, the same as density 127 would give.
    if (!pFile || !GetZpdDefaultValue(pFile, "WM_TextDensity", &v))
        return 0x808080;
    // A higher density means a darker grey. The clamp keeps the result within one byte: 0 gives
    // white, 255 black, and 100 gives 155, that is 0x9B9B9B once copied to all three colour parts.
    DWORD g = 255 - (DWORD)(v < 0 ? 0 : (v > 255 ? 255 : v));
    return g | (g << 8) | (g << 16);
}

void LoadXLFontSubList(HMODULE hModule, ZPDFILE *pFile, LPCWSTR pszFontModule, OEMDEV *t)
{
    if (!t || !pszFontModule)
        return;
    // The font module is loaded for this reading only.
    PdSiblingCall<PdxlfontApi> font(hModule, pszFontModule);
    // When the module or one of its functions is missing, or its data cannot be set up, the
    // substitution table already in the record stays.
    if (!font || font->missing || !font->InitXLFontData(0))
        return;
    PFN_GetXLFontData pData = font->GetXLFontData;
    WORD n = font->GetXLFontCount();
    // From here on the old rows are gone: InitDefaultOEMDev's built-in rows are replaced even when
    // the description has no list, which then leaves an empty table.
    memset(t->SubTTFontName, 0, sizeof t->SubTTFontName);
    memset(t->bySubPrnFontIndex, 0, sizeof t->bySubPrnFontIndex);
    memset(t->SubPrnFontName, 0, sizeof t->SubPrnFontName);
    memset(t->SubTTFontNameNumber, 0, sizeof t->SubTTFontNameNumber);
    UINT rows = 0;
    ZPDSECT s;
    if (pFile && OpenZpdSection(pFile, "XLFontSubList", &s)) {
        // Stops when the table is full; further records of the description are dropped.
        for (DWORD i = 0; i < s.idx.dwCount && rows < OEMDEV_SUBST_ROWS; i++) {
            DWORD at;
            CHAR rec[64];
            if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdBlock(pFile, at, sizeof rec, rec))
                continue;
            // A record is two 32-byte names side by side, the TrueType face and then the printer
            // font family; neither needs a terminator when it fills its half.
            CHAR face[33], family[33];
            PdCopyText(face, sizeof face, rec, 32);
            PdCopyText(family, sizeof family, rec + 32, 32);
            for (WORD j = 0; j < n; j++) {
                WORD num = 0;
                WCHAR wname[33] = {0};
                if (!pData(j, &num, wname, 64, NULL))
                    continue;
                CHAR aname[33] = {0};
                // The description's names are ANSI, so the module's wide name is converted before
                // comparing. The limit of 32 and the zero after it keep the text terminated, also
                // when the conversion fails.
                WideCharToMultiByte(CP_ACP, 0, wname, -1, aname, 32, NULL, NULL);
                aname[32] = 0;
                if (!PdNameEqualI(aname, family))
                    continue;
                PdCopyText(t->SubTTFontName[rows], OEMDEV_FONTNAME_BYTES, face);
                PdCopyText(t->SubPrnFontName[rows], OEMDEV_FONTNAME_BYTES, family);
                // Stored is the number the module reports for the font, not its place j in the
                // module's list.
                t->bySubPrnFontIndex[rows] = (BYTE)num;
                // A row is used up by a match alone, so families the module does not know leave no
                // gaps in the table.
                rows++;
                break;
            }
        }
    }
    t->SubFontEntryNum = (WORD)rows;
    // Numbers are worked out from the names as stored, which may have been cut to the field size.
    for (UINT r = 0; r < rows; r++)
        t->SubTTFontNameNumber[r] = OEMDevFontNameNumber(t->SubTTFontName[r]);
    // Pairs with the successful InitXLFontData above; no path between the two returns early.
    font->TermXLFontData();
}

// Gives the trays of the feature set their entries in list order, with the media defaults as
// starting values. It must run after the media steps of InitDefaultOEMDev, because it reads
// nMediaType and PTInfoAuto.
void InitDefaultPTInfoEach(const FEATURESET *pFs, const TRAYKEYINFO *pTrays, OEMDEV *t)
{
    if (!pFs || !pFs->pInTray || !t)
        return;
    // The first tray key is taken as the automatic tray; without a tray table the fixed id stands
    // in.
    const LONG autoId = pTrays ? pTrays[0].nTrayId : OEMDEV_TRAY_AUTO;
    const INTRAYITEM *row = pFs->pInTray;
    for (UINT i = 0; i < OEMDEV_TRAYS; i++) {
        // The automatic tray is left out, as PTInfoAuto already serves it. For the rows auto, T1,
        // T2 entry 0 becomes T1 and entry 1 becomes T2.
        while (row->szKeyword[0] && row->nId == autoId)
            row++;
        // With fewer trays than entries the remaining entries keep what they held.
        if (!row->szKeyword[0])
            return;
        // An aligned copy, loaded first so that the fields not set below survive the write back.
        alignas(8) PTINFO e;
        memcpy(&e, &t->PTInfoEach[i], sizeof e);
        PdCopyText(e.szKey, sizeof e.szKey, row->szKeyword, sizeof row->szKeyword);
        e.nValue = row->nId;
        e.nPaperType2 = t->nMediaType;
        e.nPaperWeight = t->PTInfoAuto.nPaperWeight;
        e.nPaperColor = t->PTInfoAuto.nPaperColor;
        e.nPaperPrePunched = t->PTInfoAuto.nPaperPrePunched;
        memcpy(&t->PTInfoEach[i], &e, sizeof e);
        row++;
    }
}

void SelectCoverOpLists(const FEATURESET *pFs, OEMDEV *t, const DEFOEMDEVHOOKS *h)
{
    if (!pFs || !t)
        return;
    // Each cover mode starts at 1 when the device can print on that cover and at 4 when it cannot.
    t->nFrontCoverMode = pFs->caps.bFCoverPrint ? 1 : 4;
    t->nBackCoverMode = pFs->caps.bBCoverPrint ? 1 : 4;
    // The hook gets the same two capabilities as plain 0 or 1, so the caller's cover lists agree
    // with the modes set here.
    if (h && h->pfnBindCoverLists)
        h->pfnBindCoverLists(h->pContext, pFs->caps.bFCoverPrint != 0, pFs->caps.bBCoverPrint != 0);
}

void SetDefaultPapersFromZpd(ZPDFILE *f, LPCSTR pszPaperKey, OEMDEV *t)
{
    if (!f || !t)
        return;
    // 1: the paper.
    {
        LONG paper = -1;
        ZPDPAPERREC rec;
        memset(&rec, 0, sizeof rec);
        // The id starts at -1, so a lookup that succeeds without giving an id also leaves the
        // paper alone. Size and margins change together with the id.
        if (GetZpdPaperSizeRecord(f, pszPaperKey, &paper, &rec) && paper != -1) {
            t->nPaperSize = (SHORT)paper;
            t->sizPaper.cx = (SHORT)rec.nWidth;
            t->sizPaper.cy = (SHORT)rec.nLength;
            t->rcMargin.left = (SHORT)rec.nMarginLeft;
            t->rcMargin.top = (SHORT)rec.nMarginTop;
            t->rcMargin.right = (SHORT)rec.nMarginRight;
            t->rcMargin.bottom = (SHORT)rec.nMarginBottom;
        }
    }
    // 2: the output paper.
    {
        ZPDOUTPAPERREC rec;
        if (DefaultRecord(f, "OutPaperSize", &rec, sizeof rec)) {
            t->nOutPaperSize = (SHORT)rec.nId;
            // "Same as the paper" copies the size set in step 1, so the paper has to come first.
            // If step 1 found nothing, this is the template's paper size.
            if (rec.nId == OEMDEV_OUTSIZE_SAME2) {
                t->sizOutPaper.cx = t->sizPaper.cx;
                t->sizOutPaper.cy = t->sizPaper.cy;
            } else {
                t->sizOutPaper.cx = (SHORT)rec.nWidth;
                t->sizOutPaper.cy = (SHORT)rec.nLength;
            }
        }
    }
}

void InitDefaultOEMDev(ZPDFILE *f, PDMODEL *pModel, int nMode, LPCSTR pszPaperKey, HMODULE hModule,
                       LPCWSTR pszFontModule, OEMDEV *t, const DEFOEMDEVHOOKS *h)
{
    // Any mode other than 1 leaves both the record and the model untouched.
    if (!f || !pModel || !pModel->pFeatureSet || !t || nMode != 1)
        return;
    PFEATURESET fs = pModel->pFeatureSet;
    const TRAYKEYINFO *trays = pModel->TrayKeyInfo;
    LONG v, id;

    // 1-2: the paper and the output paper.
    SetDefaultPapersFromZpd(f, pszPaperKey, t);
    // 3-8: media, tray, copies, collation, zoom.
    if (DefaultId(f, "MediaType", sizeof(ZPDTRAYREC), &id)) {
        // The automatic tray's paper type follows the media type, and InitDefaultPTInfoEach later
        // hands it to the single trays.
        t->nMediaType = (SHORT)id;
        t->PTInfoAuto.nPaperType2 = (SHORT)id;
    }
    if (DefaultId(f, "MediaWeight", sizeof(ZPDOPTIONREC), &id))
        t->PTInfoAuto.nPaperWeight = (SHORT)id;
    if (DefaultId(f, "MediaColor", sizeof(ZPDOPTIONREC), &id))
        t->PTInfoAuto.nPaperColor = (SHORT)id;
    if (DefaultId(f, "MediaPrePunched", sizeof(ZPDOPTIONREC), &id))
        t->PTInfoAuto.nPaperPrePunched = (BYTE)id;
    if (DefaultId(f, "InTray", sizeof(ZPDTRAYREC), &id))
        t->nDefaultSource = (SHORT)id;
    if (GetZpdDefaultValue(f, "Copies", &v))
        t->nCopies = (WORD)v;
    if (DefaultId(f, "Collate", sizeof(ZPDTRAYREC), &id))
        t->bCollate = (BYTE)id;
    if (GetZpdDefaultValue(f, "Zoom", &v))
        t->nScale = (SHORT)v;
    // 9-10: the user-defined sizes, in 0.1 mm and in 0.01 or 0.001 inch.
    const long long k = fs->bPaperSizeFigureMFP ? 1000 : 100;
    // Input and output sizes start out equal. A width of 2100 (210 mm) gives 210127 / 254 = 827
    // with a factor of 100, and 2100127 / 254 = 8268 with 1000.
    if (GetZpdDefaultValue(f, "UserPaper_Width", &v)) {
        t->sizInUserDefPaperMM.cx = t->sizOutUserDefPaperMM.cx = (SHORT)v;
        t->sizInUserDefPaperIN.cx = t->sizOutUserDefPaperIN.cx = (LONG)((v * k + 127) / 254);
    }
    if (GetZpdDefaultValue(f, "UserPaper_Length", &v)) {
        t->sizInUserDefPaperMM.cy = t->sizOutUserDefPaperMM.cy = (SHORT)v;
        t->sizInUserDefPaperIN.cy = t->sizOutUserDefPaperIN.cy = (LONG)((v * k + 127) / 254);
    }
    // 11-12: paper options and finishing.
    if (DefaultId(f, "PaperOption1", sizeof(ZPDSHORTREC), &id))
        t->bPaperOption1 = (BYTE)id;
    if (DefaultId(f, "PaperOption2", sizeof(ZPDSHORTREC), &id))
        t->bPaperOption2 = (BYTE)id;
    if (DefaultId(f, "Staple", sizeof(ZPDOPTIONREC), &id))
        t->nStapleMode = (BYTE)id;
    if (DefaultId(f, "HolePunch", sizeof(ZPDOPTIONREC), &id))
        t->nPunchNum = (BYTE)id;
    if (DefaultId(f, "Folding", sizeof(ZPDOPTIONREC), &id))
        t->nFoldingMode = (BYTE)id;
    if (DefaultId(f, "Combination", sizeof(ZPDOPTIONREC), &id))
        t->nLayoutMode = (BYTE)id;
    if (DefaultId(f, "OutputTray", sizeof(ZPDOPTIONREC), &id))
        t->nOutBin = (SHORT)id;
    if (DefaultId(f, "OutputOrder", sizeof(ZPDOPTIONREC), &id))
        t->nOutputMode = (BYTE)id;
    // 13-15: the default per-page entry.
    {
        // These defaults go into the model itself, not into the record t.
        PERPAGEENTRY &e = pModel->DefaultPerPage;
        if (DefaultId(f, "PerPageListStaple", sizeof(ZPDOPTIONREC), &id))
            e.nStaple = (SHORT)id;
        if (DefaultId(f, "PerPageListPrintType", sizeof(ZPDOPTIONREC), &id))
            e.nPrintType = id;
        CHAR key[kKeyChars];
        // A keyword that names no known tray sets the source to 0, while a missing keyword leaves
        // it as it was.
        if (DefaultKey(f, "PerPageListPaperSrc", key))
            e.nPaperSource = FindTrayIdByListKey(trays, "PerPageListPaperSrc", key, &id) ? id : 0;
        if (GetZpdDefaultValue(f, "PPSInsertPage", &v))
            e.wInsertPage = (WORD)v;
    }
    // 16-18: binding and image shifts.
    if (GetZpdDefaultValue(f, "BindShift_Front", &v)) {
        t->nBindingUp = (SHORT)v;
        // The inch value is derived from the same number as the metric one, so the two fields stay
        // in step.
        t->nBindingUp_Inch = InchOf(v);
    }
    if (GetZpdDefaultValue(f, "BindShift_Back", &v)) {
        t->nBindingDown = (SHORT)v;
        t->nBindingDown_Inch = InchOf(v);
    }
    {
        // The table keeps offsets instead of SHORT pointers, because the fields may stand at odd
        // addresses; PutShort does the writing.
        struct {
            const char *section;
            size_t value, inch;
        } shifts[] = {
            {"ImgShiftMFP_FrontH", offsetof(OEMDEV, ImgShiftFronSide) + offsetof(IMGSHIFTSIDE, nX),
             offsetof(OEMDEV, ImgShiftFronSide) + offsetof(IMGSHIFTSIDE, nX_Inch)},
            {"ImgShiftMFP_FrontV", offsetof(OEMDEV, ImgShiftFronSide) + offsetof(IMGSHIFTSIDE, nY),
             offsetof(OEMDEV, ImgShiftFronSide) + offsetof(IMGSHIFTSIDE, nY_Inch)},
            {"ImgShiftMFP_BackH", offsetof(OEMDEV, ImgShiftBackSide) + offsetof(IMGSHIFTSIDE, nX),
             offsetof(OEMDEV, ImgShiftBackSide) + offsetof(IMGSHIFTSIDE, nX_Inch)},
            {"ImgShiftMFP_BackV", offsetof(OEMDEV, ImgShiftBackSide) + offsetof(IMGSHIFTSIDE, nY),
             offsetof(OEMDEV, ImgShiftBackSide) + offsetof(IMGSHIFTSIDE, nY_Inch)}};
        for (auto &s : shifts)
            if (GetZpdDefaultValue(f, s.section, &v)) {
                // These sections count in whole millimetres and the record in 0.1 mm: 5 becomes
                // 50, and InchOf(50) gives 197, or 0.197 inch.
                LONG mm = (LONG)((long long)v * 10);
                PutShort(t, s.value, (SHORT)mm);
                PutShort(t, s.inch, InchOf(mm));
            }
    }
    // 19-22: division, transparencies, covers.
    if (GetZpdDefaultValue(f, "DivideFinish", &v))
        t->nPageLoopNum = (SHORT)v;
    if (DefaultId(f, "OHP_Interleave", sizeof(ZPDOPTIONREC), &id))
        t->nOHPMode = (BYTE)id;
    // Tray defaults are keywords, translated to ids through the model's tray table; a keyword
    // without a tray leaves the field alone.
    if (GetZpdDefaultTrayId(f, trays, "FCoverTray", &id))
        t->nFrontCoverTray = (SHORT)id;
    if (GetZpdDefaultTrayId(f, trays, "BCoverTray", &id))
        t->nBackCoverTray = (SHORT)id;
    if (GetZpdDefaultTrayId(f, trays, "PIFrontCover", &id))
        t->CoverMFP.nPIFCoverTray = (SHORT)id;
    if (GetZpdDefaultTrayId(f, trays, "PIBackCover", &id))
        t->CoverMFP.nPIBCoverTray = (SHORT)id;
    if (GetZpdDefaultTrayId(f, trays, "OHPIntTray", &id))
        t->nOHPTray = (SHORT)id;
    if (GetZpdDefaultValue(f, "PIFInsertPage", &v))
        t->CoverMFP.nPIFInsertPage = (SHORT)v;
    if (GetZpdDefaultValue(f, "PIBInsertPage", &v))
        t->CoverMFP.nPIBInsertPage = (SHORT)v;
    // 23-26: overlay location, watermark and its density, numbering.
    SetLocation(f, "OvlForm_Location", (const BYTE *)fs->pOvlFormLocation, t);
    SetWatermark(f, t);
    // Set apart from SetWatermark because the watermark record carries no colour. It is written in
    // every case, also when no watermark is the default.
    t->WmkInfo.crColor = DefaultWatermarkColor(f);
    if (GetZpdDefaultValue(f, "NME_StartNumber", &v))
        t->nNumberingStartNum = (SHORT)v;
    // 27-30: colour matching of text, images and graphics.
    DWORD cb;
    const BYTE *list;
    // Both the caller's list and the description's default are needed; BuiltinList must run first
    // because it also gives the row size that the search uses.
    if ((list = BuiltinList(h, "ColorSetting", &cb)) && DefaultRowId(f, "ColorSetting", list, cb, &id))
        t->nColorMatch = (BYTE)id;
    // The colour mode a colour device starts in, when its description marks
    // one; a monochrome device (and a colour one that marks none) stays in
    // greyscale.
    if (fs->bColorDevice) {
        CHAR key[kKeyChars];
        if (DefaultKey(f, "SelectColor", key)) {
            // A keyword other than these three leaves the colour mode of the template.
            if (PdNameEqualI(key, "FullColor"))
                t->nColorMode = 0;
            else if (PdNameEqualI(key, "2Color"))
                t->nColorMode = 2;
            else if (PdNameEqualI(key, "GrayScale"))
                t->nColorMode = OEMDEV_COLOR_GREY;
        }
    }
    {
        struct {
            const char *section;
            BYTE *out;
        } bytes[] = {{"Text_RGBColorMatch", &t->ColorChar.nColorChg}, {"Text_Halftone", &t->ColorChar.nScreen},
                     {"Text_RGBGray", &t->ColorChar.nMkBlack},       {"Img_RGBColorMatch", &t->ColorImage.nColorChg},
                     {"Img_Halftone", &t->ColorImage.nScreen},       {"Img_RGBGray", &t->ColorImage.nMkBlack}};
        // The result can be ignored, since a failed lookup does not write the byte.
        for (auto &b : bytes)
            if ((list = BuiltinList(h, b.section, &cb)))
                GetZpdDefaultOptionByte(f, b.section, list, cb, b.out);
    }
    {
        CHAR key[kKeyChars];
        // Any default keyword other than Graph_MatchImage gives 0; without one the field stays.
        if (DefaultKey(f, "Graphics", key))
            t->nColorGraphics = PdNameEqualI(key, "Graph_MatchImage") ? 1 : 0;
    }
    {
        struct {
            const char *section;
            BYTE *out;
        } bytes[] = {{"Graph_RGBColorMatch", &t->ColorGraphics.nColorChg},
                     {"Graph_Halftone", &t->ColorGraphics.nScreen},
                     {"Graph_RGBGray", &t->ColorGraphics.nMkBlack}};
        for (auto &b : bytes)
            if ((list = BuiltinList(h, b.section, &cb)))
                GetZpdDefaultOptionByte(f, b.section, list, cb, b.out);
    }
    // 31: resolution.
    SetResolution(f, t);
    // 32-36: colour profiles.
    SHORT sid;
    if ((list = BuiltinList(h, "RGBProf", &cb)) && GetZpdDefaultOption(f, "RGBProf", list, cb, &sid, NULL))
        t->nCommonRGBColor = sid;
    {
        // The id goes by offset through PutShort and the name through a byte copy, so neither
        // depends on the alignment of the record.
        struct {
            const char *section;
            size_t id;
            PROFINFO *prof;
        } rgb[] = {{"Text_RGBProf", offsetof(OEMDEV, nCharRGBColor), &t->CharRGBSc},
                   {"Img_RGBProf", offsetof(OEMDEV, nImageRGBColor), &t->ImageRGBSc},
                   {"Graph_RGBProf", offsetof(OEMDEV, nGraphicsRGBColor), &t->GraphRGBSc}};
        for (auto &r : rgb) {
            WCHAR name[41];
            if ((list = BuiltinList(h, r.section, &cb)) && GetZpdDefaultOption(f, r.section, list, cb, &sid, name)) {
                PutShort(t, r.id, sid);
                // The field is built zero-filled and copied at full length, so a shorter name
                // leaves no rest of the template's longer one behind it.
                WCHAR field[41];
                memset(field, 0, sizeof field);
                PdCopyText(field, 41, name);
                memcpy(r.prof->szProfileName, field, sizeof field);
            }
        }
    }
    SetLocation(f, "Prof_Location", (const BYTE *)fs->pProfLocation, t);
    {
        struct {
            const char *section;
            size_t id;
        } dest[] = {{"Text_Destination", offsetof(OEMDEV, nCharDestColor)},
                    {"Img_Destination", offsetof(OEMDEV, nImageDestColor)},
                    {"Graph_Destination", offsetof(OEMDEV, nGraphDestColor)}};
        for (auto &d : dest)
            if ((list = BuiltinList(h, d.section, &cb)) && GetZpdDefaultOption(f, d.section, list, cb, &sid, NULL))
                PutShort(t, d.id, sid);
    }
    if ((list = BuiltinList(h, "SimulationProf", &cb)) && DefaultRowId(f, "SimulationProf", list, cb, &id))
        t->nSimProfileMode = (SHORT)id;
    if ((list = BuiltinList(h, "DestinationProf", &cb)) && DefaultRowId(f, "DestinationProf", list, cb, &id))
        t->nDestProfileMode = (SHORT)id;
    // 37-44: paper colour, grey simulation, density, smoothing, edges, stamps.
    {
        CHAR key[kKeyChars];
        if (DefaultKey(f, "MatchPaperColor", key))
            t->bMatchPaperColor = PdNameEqualI(key, "MatchPaperColorON") ? 1 : 0;
    }
    if ((list = BuiltinList(h, "Simu_CMYKGray", &cb)) && DefaultRowId(f, "Simu_CMYKGray", list, cb, &id))
        t->nSimCMYKGray = (SHORT)id;
    // The feature set's lists may be null; DefaultRowId then fails and the field is kept. The same
    // holds for the two lists after it.
    if (DefaultRowId(f, "NME_Density", (const BYTE *)fs->pNMEDensity, sizeof(OPTROW144), &id))
        t->nNumberingDensity = (BYTE)id;
    if (DefaultRowId(f, "Smoothing_op", (const BYTE *)fs->pSmoothingOp, sizeof(OPTROW144), &id))
        t->nSmoothing = (BYTE)id;
    if (DefaultRowId(f, "Thinning_op", (const BYTE *)fs->pThinningOp, sizeof(OPTROW144), &id))
        t->nThinning = (BYTE)id;
    if ((list = BuiltinList(h, "EdgeType_op", &cb)) && DefaultRowId(f, "EdgeType_op", list, cb, &id))
        t->nEdgeType = (BYTE)id;
    SetStamp(f, fs, t, h);
    if ((list = BuiltinList(h, "CPE_CP_Pattern", &cb)) && DefaultRowId(f, "CPE_CP_Pattern", list, cb, &id))
        t->nBackPattern = (BYTE)id;
    if (GetZpdDefaultValue(f, "Dnst_Density", &v))
        t->nMonoDensity = (CHAR)v;
    if (GetZpdDefaultValue(f, "ColAdj_Brightness", &v))
        t->nMonoBrightness = (CHAR)v;
    if (GetZpdDefaultValue(f, "ColAdj_Contrast", &v))
        t->nMonoContrast = (CHAR)v;
    if (DefaultId(f, "Img_Edge", sizeof(ZPDSHORTREC), &id))
        t->nImgEdge = (BYTE)id;
    if (DefaultId(f, "Text_Edge", sizeof(ZPDSHORTREC), &id))
        t->nTextEdge = (BYTE)id;
    if (DefaultId(f, "Graph_Edge", sizeof(ZPDSHORTREC), &id))
        t->nGraphEdge = (BYTE)id;
    if (DefaultId(f, "EdgeType", sizeof(ZPDSHORTREC), &id))
        t->bEdgeType = (BYTE)id;
    // 45-49: the substitution table, Excel job control, rectangles, binding.
    SetBuiltinSubstRows(t, fs->caps.nDlg_ColorSetting != 2);
    // This changes the model's feature set, so it reaches every user of that model and not just
    // this record.
    fs->nExcelJobCtrl = 0;
    if (DefaultId(f, "RectOutMode", sizeof(ZPDSHORTREC), &id))
        t->bRectOutMode = (BYTE)id;
    SetBinding(f, fs, t);
    // Compared after both shifts have their defaults from steps 16-18; the inch fields are not
    // looked at.
    t->bBindingSame = t->nBindingUp == t->nBindingDown ? 1 : 0;
    t->nFontDownLoad = 1;
    // The server paper starts as the user-defined input size, so steps 9-10 must have run.
    t->sizServerPaper.cx = t->sizInUserDefPaperMM.cx;
    t->sizServerPaper.cy = t->sizInUserDefPaperMM.cy;
    // 50: the font module's list, the trays' paper types, the covers.
    LoadXLFontSubList(hModule, f, pszFontModule, t);
    InitDefaultPTInfoEach(fs, trays, t);
    SelectCoverOpLists(fs, t, h);
}

// Fills text, font, style and place but leaves the colour alone. The caller passes an aligned
// WMARKINFO, since the fields are written directly.
void ReadWmarkRecord(ZPDFILE *pFile, const ZPDWMARKREC *pRec, WMARKINFO *pw)
{
    ReadZpdStringW(pFile, pRec->dwTitle, pw->szWmkTitle, 32);
    ReadZpdStringW(pFile, pRec->dwText, pw->szWmkStr, 129);
    ReadZpdStringW(pFile, pRec->dwFont, pw->szFontName, 32);
    pw->nStyle = pRec->nStyle;
    pw->wSize = pRec->wSize;
    pw->nAngle = pRec->nAngle;
    pw->ptWmkPos.x = pRec->nPosX;
    pw->ptWmkPos.y = pRec->nPosY;
    pw->wFrame = pRec->wFrame;
}

// Hands back pOut on every path. Without a model the record is not written at all, so it holds
// whatever the caller put there.
OEMDEV *FillPrinterDefaultOEMDev(const PDMODEL *pModel, HANDLE hPrinter, OEMDEV *pOut)
{
    if (!pModel || !pOut)
        return pOut;
    // Defaults stored with the printer win whole: neither the locale's paper nor the greyscale
    // rule below is applied to them.
    if (ReadDefaultOEMDevData(hPrinter, pOut))
        return pOut;
    // Overwrites the full record, including anything a failed read may have left in it.
    memcpy(pOut, &pModel->Template, sizeof *pOut);
    SetDefaultPaperByLocale(pModel->pFeatureSet, pOut);
    // Comes after the template copy, which would otherwise bring the template's colour mode back.
    if (IsMonoDriver(hPrinter, NULL))
        pOut->nColorMode = OEMDEV_COLOR_GREY;
    return pOut;
}
