// The section serialisers of a settings text and the two section sets.
#include "pdbase.h"
#include "stores/settingrows.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "feature/featureset.h"
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <vector>

// ---- key rows ------------------------------------------------------------------

#define PP_ROW(m) SETTING_ENTRY_ROW(PERPAGEENTRY, m, "ISPerPage")
// ExchangeEntry walks this table from the top, so the row order is also the order in which one
// entry's keys are written. The TabText rows reach into the nested record, their offsets still
// counted from the start of the entry.
static const SETTINGROW kPerPageRows[] = {
    PP_ROW(szPageNumber),       PP_ROW(nPrintType),          PP_ROW(nPaperSource),
    PP_ROW(nStaple),            PP_ROW(nHolePunch),          PP_ROW(fgStapleEnd),
    PP_ROW(fgUseTabPaper),      PP_ROW(TabText.szText),      PP_ROW(TabText.nTabPos),
    PP_ROW(TabText.nOrient),    PP_ROW(TabText.nPositionV),  PP_ROW(TabText.nPositionH),
    PP_ROW(TabText.szFontName), PP_ROW(TabText.nStyle),      PP_ROW(TabText.dwSize),
    PP_ROW(TabText.nRealTabPos), PP_ROW(nIndex),
};
// The 17 is typed by hand and must match kPerPageRows: a smaller number silently drops the last
// rows, a larger one makes ExchangeEntry read past the table. The same holds for the row counts of
// the other list descriptions.
const SETTINGLISTDESC g_PerPageListDesc = {"ISPerPageNum", kPerPageRows, 17, PERPAGE_ENTRY_SIZE,
                                           SETTING_MAX_PERPAGE_ENTRIES};
// ExchangeInterSheetSections takes just the key from this row and passes the kind and the size of
// szName itself.
const SETTINGROW g_PerPageHeadRows[1] = {SETTING_ROW(PERPAGELIST, szName, "InterSheetListName", nullptr)};

// The key is built from the member's spelling, so TP_ROW(sizPaper.cx) gives
// "TabPaper.sizPaper.cx", and renaming a TABPAPER member would change the key in the settings
// text. The two offsets are added because the rows are applied to the start of a PERPAGELIST, not
// to its TabPaper.
#define TP_ROW(m)                                                                                        \
    {"TabPaper." #m, nullptr, (DWORD)(offsetof(PERPAGELIST, TabPaper) + offsetof(TABPAPER, m)),           \
     (DWORD)sizeof(((TABPAPER *)nullptr)->m), PdKindOf<SETTING_MEMBER_T(TABPAPER, m)>::kind}
const SETTINGROW g_TabPaperRows[9] = {
    TP_ROW(nPaperSize),   TP_ROW(sizPaper.cx),  TP_ROW(sizPaper.cy), TP_ROW(ofsHorzTab), TP_ROW(nNumberOfTab),
    TP_ROW(nSpaceAbove),  TP_ROW(nSpaceBelow),  TP_ROW(nGap),        TP_ROW(nTextPosition),
};

// With soft overlays a form is its path alone; kPrnFormRows describes the same FORMENTRY when the
// forms are held by the printer.
static const SETTINGROW kSoftFormRows[] = {SETTING_ROW(FORMENTRY, szPath, "Form", ".szPath")};
// The form number has a key of its own, so that the form's name survives.
static const SETTINGROW kPrnFormRows[] = {
    SETTING_ROW(FORMENTRY, Prn.szFname, "Form", ".szFname"),
    SETTING_ROW(FORMENTRY, Prn.szFormName, "Form", ".szFormName"),
    SETTING_ROW(FORMENTRY, Prn.nFormNumber, "Form", ".nFormNumber"),
};
const SETTINGLISTDESC g_SoftFormListDesc = {"FormListNum", kSoftFormRows, 1, sizeof(FORMENTRY), SETTING_MAX_FORMS};
// This shares the count key and the entry size with g_SoftFormListDesc, so the count cannot tell
// the two kinds apart. The bundle's bSoftOverlay has to be right before the section is exchanged.
const SETTINGLISTDESC g_PrnFormListDesc = {"FormListNum", kPrnFormRows, 3, sizeof(FORMENTRY), SETTING_MAX_FORMS};

#define WM_ROW(m) SETTING_ENTRY_ROW(WMARKINFO, m, "WMInfo")
// Positions are split into x and y rows because ExchangeSettingField moves a single integer or
// text per key.
static const SETTINGROW kWmRows[] = {
    WM_ROW(szKey),       WM_ROW(szWmkTitle),  WM_ROW(szWmkStr),   WM_ROW(szFontName),
    WM_ROW(nStyle),      WM_ROW(wSize),       WM_ROW(crColor),    WM_ROW(nAngle),
    WM_ROW(ptWmkPos.x),  WM_ROW(ptWmkPos.y),  WM_ROW(ptStrPOS.x), WM_ROW(ptStrPOS.y),
    WM_ROW(wFrame),      WM_ROW(bBkGrnd),     WM_ROW(bFstPg),     WM_ROW(bMultiStamp),
};
const SETTINGLISTDESC g_WmPublicListDesc = {"WMInfoCnt", kWmRows, 16, sizeof(WMARKINFO), SETTING_MAX_WM_PUBLIC};
// Public and private watermarks use the same rows and key names; the section name keeps them
// apart, and each list has a capacity of its own.
const SETTINGLISTDESC g_WmPrivateListDesc = {"WMInfoCnt", kWmRows, 16, sizeof(WMARKINFO), SETTING_MAX_WM_PRIVATE};

// An order entry points to a watermark by name and public flag, not by index, so it has to be
// matched against both watermark lists after reading.
static const SETTINGROW kWmOrderRows[] = {SETTING_ENTRY_ROW(WMORDER, bPublic, "WMOrder"),
                                          SETTING_ENTRY_ROW(WMORDER, szName, "WMOrder")};
const SETTINGLISTDESC g_WmOrderListDesc = {"WMOrderCnt", kWmOrderRows, 2, sizeof(WMORDER), SETTING_MAX_WM_ORDER};

// This row is written out by hand because an option is a bare 4-byte value of nOptionValue, with
// no structure member to take an offset from.
static const SETTINGROW kOptionRows[] = {{"Option", "", 0, 4, PDFK_LONG}};
const SETTINGLISTDESC g_OptionListDesc = {"OptionCount", kOptionRows, 1, 4, DEVOPTION_MAX_OPTIONS};

// The four numbers of rcImage have a key each: rcImage[1] of the third paper is "image3.top".
static const SETTINGROW kCustomPaperRows[] = {
    SETTING_ROW(CUSTOMPAPER, szName, "name", ""),         SETTING_ROW(CUSTOMPAPER, nWidth, "width", ""),
    SETTING_ROW(CUSTOMPAPER, nLength, "length", ""),      SETTING_ROW(CUSTOMPAPER, rcImage[0], "image", ".left"),
    SETTING_ROW(CUSTOMPAPER, rcImage[1], "image", ".top"), SETTING_ROW(CUSTOMPAPER, rcImage[2], "image", ".right"),
    SETTING_ROW(CUSTOMPAPER, rcImage[3], "image", ".bottom"), SETTING_ROW(CUSTOMPAPER, nPaperId, "paper", ""),
    SETTING_ROW(CUSTOMPAPER, nUnit, "unit", ""),
};
const SETTINGLISTDESC g_CustomPaperListDesc = {"PaperCount", kCustomPaperRows, 9, sizeof(CUSTOMPAPER),
                                               CUSTOMPAPER_MAX};

// The offsets count from one TRAYINFO; ExchangeSourceTraySection moves the base from tray to tray
// and puts the tray's number, from 1, into the key.
const SETTINGROW g_SourceTrayRows[6] = {
    SETTING_ROW(TRAYINFO, nPaperSize, "PaperSize", ""),     SETTING_ROW(TRAYINFO, nOrientation, "PaperDir", ""),
    SETTING_ROW(TRAYINFO, nMediaType, "PaperType", ""),     SETTING_ROW(TRAYINFO, nMediaWeight, "PaperWeight", ""),
    SETTING_ROW(TRAYINFO, nMediaColor, "PaperColor", ""),   SETTING_ROW(TRAYINFO, nPrePunched, "PaperPrePunched", ""),
};
// A null last argument makes a key without a number, as these values exist once per text. The
// offsets count from the DEVOPTION itself.
const SETTINGROW g_AcquisitionRows[3] = {
    SETTING_ROW(DEVOPTION, bAutoAcquisition, "AutoAcquisition", nullptr),
    SETTING_ROW(DEVOPTION, byDestCustomize, "CustomAcquisition", nullptr),
    // The address is read with room for 62 characters and its terminator.
    {"IPAddress", nullptr, (DWORD)offsetof(DEVOPTION, szAcquisitionDest),
     (DWORD)sizeof(((DEVOPTION *)nullptr)->szAcquisitionDest) - sizeof(WCHAR), PDFK_TEXTW},
};
const SETTINGROW g_InitialSettingRows[5] = {
    SETTING_ROW(DEVOPTION, nEMFSpool, "EMFSpool", nullptr),
    SETTING_ROW(DEVOPTION, nDisplayConstMsg, "DisplayConstMsg", nullptr),
    SETTING_ROW(DEVOPTION, nUseServerForm, "UseServerForm", nullptr),
    SETTING_ROW(DEVOPTION, nFirstSheetAll, "FirstSheetAll", nullptr),
    SETTING_ROW(DEVOPTION, nHardSecurityMode, "HardSecurityMode", nullptr),
};
const SETTINGROW g_QuorideckRows[1] = {SETTING_ROW(DEVOPTION, byQuorideck, "Quorideck", nullptr)};
const SETTINGROW g_DriverInfoRows[5] = {
    SETTING_ROW(EASYSETHEADER, szModel, "model", nullptr),
    SETTING_ROW(EASYSETHEADER, szVersion, "version", nullptr),
    SETTING_ROW(EASYSETHEADER, dwVersion, "versionnum", nullptr),
    SETTING_ROW(EASYSETHEADER, szSystem, "system", nullptr),
    SETTING_ROW(EASYSETHEADER, szLanguage, "language", nullptr),
};
// These rows fill the same EASYSETHEADER as g_DriverInfoRows but stand in a section of their own,
// so the two tables must stay separate.
const SETTINGROW g_EasySetNameRows[2] = {
    SETTING_ROW(EASYSETHEADER, szName, "name", nullptr),
    SETTING_ROW(EASYSETHEADER, szComment, "comment", nullptr),
};

// ---- one field -----------------------------------------------------------------

namespace {

// These kinds travel through PutDocInt and GetDocInt; a kind that is not listed here must be one
// of the two text kinds or ExchangeSettingField refuses it.
bool IsIntKind(BYTE k)
{
    return k == PDFK_BYTE || k == PDFK_CHAR || k == PDFK_WORD || k == PDFK_SHORT || k == PDFK_DWORD ||
           k == PDFK_LONG;
}

// Keeps the last error of a failing step and the overall result.
struct Result {
    BOOL ok = TRUE;
    DWORD err = 0;
    // The step has run by the time its result is passed in, so GetLastError still holds that
    // step's code. No other call may come between them. A later failure replaces the code of an
    // earlier one, while a success changes nothing.
    void Add(BOOL b)
    {
        if (!b) {
            ok = FALSE;
            err = GetLastError();
        }
    }
    // Steps that succeeded after the failure may have changed the thread's last error, so the kept
    // code is set again before FALSE goes out. Without a failure the last error is left alone.
    BOOL Done() const
    {
        if (!ok) SetLastError(err);
        return ok;
    }
};

} // namespace

// The test is on the pointer: a non-null pszPost brings in the index, so "Form", 2 and ".szPath"
// give "Form2.szPath", while a null one ignores nIndex. A key too long for cbOut is cut but still
// terminated.
void FormatSettingKey(const SETTINGROW *pRow, DWORD nIndex, char *pszOut, size_t cbOut)
{
    if (pRow->pszPost)
        snprintf(pszOut, cbOut, "%s%u%s", pRow->pszPre, (unsigned)nIndex, pRow->pszPost);
    else
        snprintf(pszOut, cbOut, "%s", pRow->pszPre);
}

// Moves one value between the record bytes at p and one key of a section. Integer kinds take their
// width from byKind and ignore cb; for texts cb is the size of the field in bytes. When a read
// fails, the bytes at p stay as they were, so a default put there beforehand survives.
BOOL ExchangeSettingField(int nDir, SETTINGDOC *pDoc, const WCHAR *pszSection, const char *pszKey, BYTE *p,
                          BYTE byKind, DWORD cb)
{
    WCHAR key[128];
    SettingKeyW(pszKey, key, 128);
    if (IsIntKind(byKind)) {
        if (nDir == SETTING_DIR_WRITE) {
            LONG v = 0;
            // The bytes are joined one at a time, so p needs no alignment. The kind decides the
            // sign: the bytes FE FF go out as 65534 for PDFK_WORD and as -2 for PDFK_SHORT. A
            // PDFK_DWORD above 0x7FFFFFFF goes out as a negative number and gets the same bits
            // back on reading.
            switch (byKind) {
            case PDFK_BYTE: v = p[0]; break;
            case PDFK_CHAR: v = (signed char)p[0]; break;
            case PDFK_WORD: v = (LONG)(p[0] | (p[1] << 8)); break;
            case PDFK_SHORT: v = (SHORT)(p[0] | (p[1] << 8)); break;
            default: memcpy(&v, p, 4); break;
            }
            return PutDocInt(pDoc, pszSection, key, v);
        }
        LONG v = 0;
        if (!GetDocInt(pDoc, pszSection, key, &v)) return FALSE;
        // Going through an unsigned value keeps the bits of a negative number for the shifts: -2
        // read into a PDFK_SHORT is 0xFFFFFFFE, of which FE and then FF are stored. A value wider
        // than the field keeps just its low bytes.
        const DWORD u = (DWORD)v;
        const DWORD n = (byKind == PDFK_BYTE || byKind == PDFK_CHAR) ? 1 : (byKind == PDFK_WORD || byKind == PDFK_SHORT) ? 2 : 4;
        for (DWORD i = 0; i < n; i++) p[i] = (BYTE)(u >> (8 * i));
        return TRUE;
    }
    if (byKind == PDFK_TEXTW) {
        const DWORD cch = cb / sizeof(WCHAR);
        // The extra zero ends a text that fills its field to the last character; without it
        // PutDocString, which gets no length, would run on past the field.
        std::vector<WCHAR> buf(cch + 1, 0);
        memcpy(buf.data(), p, (SIZE_T)cch * sizeof(WCHAR));
        if (nDir == SETTING_DIR_WRITE) return PutDocString(pDoc, pszSection, key, buf.data());
        // The text is read into the copy and reaches the field after success, so a failed read
        // cannot leave half a text behind.
        if (!GetDocString(pDoc, pszSection, key, buf.data(), cch)) return FALSE;
        memcpy(p, buf.data(), (SIZE_T)cch * sizeof(WCHAR));
        return TRUE;
    }
    if (byKind == PDFK_TEXTA) {
        // Here cb already counts characters, so the spare terminator is one byte.
        std::vector<CHAR> buf(cb + 1, 0);
        memcpy(buf.data(), p, cb);
        if (nDir == SETTING_DIR_WRITE) return PutDocStringA(pDoc, pszSection, key, buf.data());
        if (!GetDocStringA(pDoc, pszSection, key, buf.data(), cb)) return FALSE;
        memcpy(p, buf.data(), cb);
        return TRUE;
    }
    // An unknown kind is an error and not a skipped field, so that a wrong row in a table shows in
    // the result.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// ---- [OEMDEV] --------------------------------------------------------------------

namespace {

// The colour adjustments are signed steps in a file, the kinds of
// adjustment are not: a byte under ColorAdjustMFP other than a kind is
// written and range-checked as a signed byte.
BYTE FileKindOf(const char *k, BYTE kind)
{
    // The 15 characters compared include the dot, so strrchr below is sure to find one. A byte FB
    // under this prefix is then written as -5 instead of 251, unless its last name part is one of
    // the three kinds.
    if (kind != PDFK_BYTE || strncmp(k, "ColorAdjustMFP.", 15)) return kind;
    const char *last = strrchr(k, '.') + 1;
    return (!strcmp(last, "nType") || !strcmp(last, "nMatchSettings") || !strcmp(last, "nMatchType")) ? kind
                                                                                                      : (BYTE)PDFK_CHAR;
}

std::vector<OEMDEVKEY> BuildKeyTable()
{
    std::vector<OEMDEVKEY> rows;
    // The callback captures nothing, so the vector it fills has to come in through the context
    // pointer. Fields whose rule is not carried get no row and thus no key in either direction.
    PdWalkFields(
        &g_PdRecord_OEMDEV,
        [](void *ctx, const PDFIELDLEAF *l) {
            if (!l->rule.Carried()) return;
            OEMDEVKEY r = {};
            snprintf(r.szKey, sizeof(r.szKey), "%s", l->pszName);
            r.dwOffset = l->dwOffset;
            r.cbSize = l->cbSize;
            r.byKind = FileKindOf(r.szKey, l->byKind);
            r.rule = l->rule;
            static_cast<std::vector<OEMDEVKEY> *>(ctx)->push_back(r);
        },
        &rows);
    // A key the file holds elsewhere than the record stands right after
    // the key its row names.
    std::vector<OEMDEVKEY> moved;
    // The rows are copied out first, because the erasing and inserting below shifts the elements
    // of the vector this loop walks.
    for (const OEMDEVKEY &r : rows)
        if (r.rule.pszAfter) moved.push_back(r);
    for (const OEMDEVKEY &m : moved) {
        auto find = [&](const char *k) {
            for (size_t i = 0; i < rows.size(); i++)
                if (!strcmp(rows[i].szKey, k)) return i;
            return rows.size();
        };
        // The target is looked up after the erase, since removing a row shifts the indexes behind
        // it. With rows A B C D and D to follow A, the erase leaves A B C, A is found at 0, and
        // inserting at 1 gives A D B C. If the named key does not exist, the row goes to the end.
        rows.erase(rows.begin() + (ptrdiff_t)find(m.szKey));
        size_t to = find(m.rule.pszAfter);
        rows.insert(rows.begin() + (ptrdiff_t)(to == rows.size() ? to : to + 1), m);
    }
    // The keys added later follow the record's own, in their order: a file
    // holds every older key where an older driver writes it.
    std::stable_partition(rows.begin(), rows.end(), [](const OEMDEVKEY &r) { return !r.rule.bLater; });
    return rows;
}

const WCHAR kOemSect[] = {'O', 'E', 'M', 'D', 'E', 'V', 0};

} // namespace

const OEMDEVKEY *GetOEMDevKeyTable(DWORD *pnRows)
{
    // The table is built on the first call and kept, so the pointers handed out, also the key
    // FindMissingOEMDevKey answers, stay valid and must not be freed.
    static const std::vector<OEMDEVKEY> table = BuildKeyTable();
    if (pnRows) *pnRows = (DWORD)table.size();
    return table.data();
}

const char *FindMissingOEMDevKey(const SETTINGDOC *pDoc, BOOL bFullText, const BYTE *pbyRestore)
{
    // A null argument gives the same answer as a complete section, so a caller has to check its
    // document and flags beforehand.
    if (!pDoc || !pbyRestore) return nullptr;
    DWORD n = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
    const SETTINGSECT *sect = FindSettingSect(pDoc, kOemSect);
    for (DWORD i = 0; i < n; i++) {
        // The check asks for the keys a read with the same flags would take. Keys added later are
        // left out, because a text from an older driver rightly lacks them.
        if (!rows[i].rule.Read(bFullText, pbyRestore) || rows[i].rule.bLater) continue;
        WCHAR key[64];
        SettingKeyW(rows[i].szKey, key, 64);
        // Without the section the first key asked for counts as missing, so the answer is still a
        // key name and not null.
        if (!sect || !FindSettingLine(sect, key)) return rows[i].szKey;
    }
    return nullptr;
}

BOOL ExchangeOEMDEVSection(int nDir, SETTINGDOC *pDoc, BOOL bFullText, OEMDEV *pOemDev, const BYTE *pbyRestore)
{
    // The restore flags decide what is read, so reading needs them; writing does without.
    if (!pDoc || !pOemDev || (nDir == SETTING_DIR_READ && !pbyRestore)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD n = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&n);
    BYTE *base = (BYTE *)pOemDev;
    Result res;
    for (DWORD i = 0; i < n; i++) {
        const OEMDEVKEY &r = rows[i];
        // This test holds for both directions: a key that this form of the text does not carry is
        // not looked for on reading either.
        if (!r.rule.Written(bFullText)) continue;
        // Such a row keeps its place in the text but has no value of the record behind it, so
        // reading passes over it.
        if (r.rule.byUse == PDKEY_EMPTY) {
            if (nDir == SETTING_DIR_WRITE) {
                WCHAR key[64];
                SettingKeyW(r.szKey, key, 64);
                res.Add(PutDocString(pDoc, kOemSect, key, WSTR("")));
            }
            continue;
        }
        if (nDir == SETTING_DIR_READ && !r.rule.Read(bFullText, pbyRestore)) continue;
        // A later key that is absent is no failure: the value already in pOemDev stays. The caller
        // should therefore fill the record with defaults before reading.
        if (nDir == SETTING_DIR_READ && r.rule.bLater) {
            WCHAR key[64];
            SettingKeyW(r.szKey, key, 64);
            const SETTINGSECT *sect = FindSettingSect(pDoc, kOemSect);
            if (!sect || !FindSettingLine(sect, key)) continue;
        }
        res.Add(ExchangeSettingField(nDir, pDoc, kOemSect, r.szKey, base + r.dwOffset, r.byKind, r.cbSize));
    }
    // This waits until the loop is over, because the paper size and the output size come from
    // separate rows. Whatever output size the text gave is replaced by the paper's own.
    if (nDir == SETTING_DIR_READ &&
        (pOemDev->nOutPaperSize == OEMDEV_OUTSIZE_SAME1 || pOemDev->nOutPaperSize == OEMDEV_OUTSIZE_SAME2)) {
        pOemDev->sizOutPaper.cx = pOemDev->sizPaper.cx;
        pOemDev->sizOutPaper.cy = pOemDev->sizPaper.cy;
    }
    return res.Done();
}

// ---- [DriverInfo] and [EasySetName] ------------------------------------------------

BOOL ExchangeDriverInfoSection(int nDir, SETTINGDOC *pDoc, EASYSETHEADER *pHeader)
{
    Result res;
    for (const SETTINGROW &r : g_DriverInfoRows)
        res.Add(ExchangeSettingField(nDir, pDoc, WSTR("DriverInfo"), r.pszPre, (BYTE *)pHeader + r.dwOffset,
                                     r.byKind, r.cbSize));
    for (const SETTINGROW &r : g_EasySetNameRows)
        res.Add(ExchangeSettingField(nDir, pDoc, WSTR("EasySetName"), r.pszPre, (BYTE *)pHeader + r.dwOffset,
                                     r.byKind, r.cbSize));
    return res.Done();
}

// ---- lists ---------------------------------------------------------------------------

namespace {

// nIndex is the number in the key and starts at 1, so the entry at array index 0 passes 1. A row
// that fails does not stop the others; the entry keeps whatever could be read.
BOOL ExchangeEntry(int nDir, SETTINGDOC *pDoc, const WCHAR *pszSection, const SETTINGLISTDESC &d, BYTE *pEntry,
                   DWORD nIndex)
{
    Result res;
    char key[128];
    for (DWORD r = 0; r < d.nRows; r++) {
        FormatSettingKey(&d.pRows[r], nIndex, key, sizeof(key));
        res.Add(ExchangeSettingField(nDir, pDoc, pszSection, key, pEntry + d.pRows[r].dwOffset, d.pRows[r].byKind,
                                     d.pRows[r].cbSize));
    }
    return res.Done();
}

// Reads a count and bounds it by the capacity; a larger count is a fault.
BOOL ReadCount(SETTINGDOC *pDoc, const WCHAR *pszSection, const SETTINGLISTDESC &d, DWORD *pn)
{
    WCHAR key[64];
    SettingKeyW(d.pszCountKey, key, 64);
    LONG v = 0;
    *pn = 0;
    if (!GetDocInt(pDoc, pszSection, key, &v)) return FALSE;
    // A bad count still yields a usable number next to the failure: -3 gives 0 and a count above
    // nMax gives nMax. The callers read that many entries and report FALSE in the end. Testing for
    // a negative value first is what makes the cast to DWORD sound.
    if (v < 0 || (DWORD)v > d.nMax) {
        *pn = v < 0 ? 0 : d.nMax;
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    *pn = (DWORD)v;
    return TRUE;
}

BOOL WriteCount(SETTINGDOC *pDoc, const WCHAR *pszSection, const SETTINGLISTDESC &d, DWORD n)
{
    WCHAR key[64];
    SettingKeyW(d.pszCountKey, key, 64);
    return PutDocInt(pDoc, pszSection, key, (LONG)n);
}

// A list of count entries: written from (pEntries, n); read into a new
// zero-filled block (null for 0 entries).
BOOL ExchangeList(int nDir, SETTINGDOC *pDoc, const WCHAR *pszSection, const SETTINGLISTDESC &d, BYTE **ppEntries,
                  DWORD *pn)
{
    Result res;
    if (nDir == SETTING_DIR_WRITE) {
        res.Add(WriteCount(pDoc, pszSection, d, *pn));
        if (*ppEntries)
            for (DWORD i = 0; i < *pn; i++)
                res.Add(ExchangeEntry(nDir, pDoc, pszSection, d, *ppEntries + (SIZE_T)i * d.cbEntry, i + 1));
        return res.Done();
    }
    DWORD n = 0;
    res.Add(ReadCount(pDoc, pszSection, d, &n));
    BYTE *p = nullptr;
    if (n) {
        // The block is zero-filled, so a field whose key cannot be read stays 0. If there is no
        // memory, the plain return leaves the error of GlobalAlloc in place.
        p = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)n * d.cbEntry); // n is at most the capacity
        if (!p) return FALSE;
        for (DWORD i = 0; i < n; i++) res.Add(ExchangeEntry(nDir, pDoc, pszSection, d, p + (SIZE_T)i * d.cbEntry, i + 1));
    }
    *ppEntries = p;
    *pn = n;
    // The new block has been handed over even if some entry failed; it belongs to the caller, who
    // releases it with GlobalFree.
    return res.Done();
}

// Flags matter for reading alone, and null flags let everything through. The section functions
// answer TRUE when the gate is shut, because a section that is not wanted is no failure, and they
// leave the bundle's old list alone.
bool Gate(int nDir, const BYTE *pbyRestore, int i)
{
    return nDir == SETTING_DIR_WRITE || !pbyRestore || pbyRestore[i];
}

} // namespace

// Handles the sections "InterSheet1" and up, one for each slot of apPerPageList. Writing leaves
// out the slots that are null, while reading puts a new list into every slot, even if it turns out
// to have no entries.
BOOL ExchangeInterSheetSections(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b, const BYTE *pbyRestore)
{
    if (!Gate(nDir, pbyRestore, RESTORE_PERPAGE)) return TRUE;
    Result res;
    for (int k = 1; k <= SETTING_MAX_PERPAGE_LISTS; k++) {
        WCHAR sect[16];
        char name[16];
        snprintf(name, sizeof(name), "InterSheet%d", k);
        SettingKeyW(name, sect, 16);
        PERPAGELIST *pl = b->apPerPageList[k - 1];
        if (nDir == SETTING_DIR_WRITE) {
            if (!pl) continue;
        } else {
            if (pl) FreePerPageList(pl);
            b->apPerPageList[k - 1] = nullptr;
            pl = (PERPAGELIST *)GlobalAlloc(GPTR, sizeof(PERPAGELIST));
            if (!pl) return FALSE;
            // The list goes into the bundle before it is filled, so an early return below leaves
            // it where FreeSettingBundle finds it.
            b->apPerPageList[k - 1] = pl;
        }
        res.Add(ExchangeSettingField(nDir, pDoc, sect, g_PerPageHeadRows[0].pszPre, (BYTE *)pl->szName, PDFK_TEXTW,
                                     sizeof(pl->szName)));
        if (nDir == SETTING_DIR_WRITE) {
            res.Add(WriteCount(pDoc, sect, g_PerPageListDesc, pl->nCount));
            if (pl->pEntries)
                for (DWORD i = 0; i < pl->nCount; i++)
                    res.Add(ExchangeEntry(nDir, pDoc, sect, g_PerPageListDesc, pl->pEntries + (SIZE_T)i * PERPAGE_ENTRY_SIZE,
                                          i + 1));
        } else {
            DWORD n = 0;
            res.Add(ReadCount(pDoc, sect, g_PerPageListDesc, &n));
            if (n) {
                pl->pEntries = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)n * PERPAGE_ENTRY_SIZE);
                if (!pl->pEntries) return FALSE;
                // The count is set once the block exists; a list that got no memory keeps the 0 of
                // its zero-filled record and cannot claim entries it lacks.
                pl->nCount = n;
                for (DWORD i = 0; i < n; i++)
                    res.Add(ExchangeEntry(nDir, pDoc, sect, g_PerPageListDesc, pl->pEntries + (SIZE_T)i * PERPAGE_ENTRY_SIZE,
                                          i + 1));
            }
        }
        // The base is the list itself, since the row offsets already include the place of
        // TabPaper.
        for (const SETTINGROW &r : g_TabPaperRows)
            res.Add(ExchangeSettingField(nDir, pDoc, sect, r.pszPre, (BYTE *)pl + r.dwOffset, r.byKind, r.cbSize));
    }
    return res.Done();
}

BOOL ExchangeOverlaySection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b, const BYTE *pbyRestore)
{
    if (!Gate(nDir, pbyRestore, RESTORE_OVERLAY)) return TRUE;
    const SETTINGLISTDESC &d = b->bSoftOverlay ? g_SoftFormListDesc : g_PrnFormListDesc;
    // ExchangeList overwrites the pointer without freeing it, so the old forms are released first.
    // Clearing the pointer and the count keeps a failed read from leaving them aimed at freed
    // memory.
    if (nDir == SETTING_DIR_READ && b->pFormList) {
        GlobalFree(b->pFormList);
        b->pFormList = nullptr;
        b->nFormCount = 0;
    }
    BOOL ok = ExchangeList(nDir, pDoc, WSTR("Overlay"), d, (BYTE **)&b->pFormList, &b->nFormCount);
    if (nDir == SETTING_DIR_READ && !b->bSoftOverlay) {
        // A text of the older form holds the form number's digits under the
        // name's key and no number key: take the number from there.
        char key[64];
        for (DWORD i = 0; i < b->nFormCount; i++) {
            FORMENTRY &f = b->pFormList[i];
            snprintf(key, sizeof(key), "Form%u.nFormNumber", (unsigned)(i + 1));
            WCHAR wkey[64];
            SettingKeyW(key, wkey, 64);
            // A text with a number key is of the newer form, so a form really named "12" keeps its
            // name.
            if (FindSettingLine(FindSettingSect(pDoc, WSTR("Overlay")), wkey)) continue;
            const char *s = f.Prn.szFormName;
            // An empty name has no digits to take and is left as it is.
            bool digits = *s != 0;
            LONG v = 0;
            for (; *s; s++) {
                // The bound is tested before the multiplication, so v ends at 999999999 at most
                // and cannot overflow a LONG. "12" runs through 1 to 12; "1234567890" is refused
                // at its tenth digit, when v is already 123456789, and stays a name.
                if (*s < '0' || *s > '9' || v > 99999999) {
                    digits = false;
                    break;
                }
                v = v * 10 + (*s - '0');
            }
            if (digits) {
                f.Prn.nFormNumber = v;
                // The digits were the number and not a name, so the name is emptied once the
                // number has been taken.
                memset(f.Prn.szFormName, 0, sizeof(f.Prn.szFormName));
            }
        }
    }
    return ok;
}

BOOL ExchangeWatermarkSection(BOOL bPublic, int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b, const BYTE *pbyRestore)
{
    // The private list depends on the watermark flag alone; the public one needs its own flag as
    // well.
    if (!Gate(nDir, pbyRestore, RESTORE_WATERMARK) || (bPublic && !Gate(nDir, pbyRestore, RESTORE_WM_PUBLIC)))
        return TRUE;
    WMARKINFO **pp = bPublic ? &b->pWmPublic : &b->pWmPrivate;
    DWORD *pn = bPublic ? &b->nWmPublicCount : &b->nWmPrivateCount;
    const WCHAR *sect = bPublic ? WSTR("Watermark_Public") : WSTR("Watermark_Private");
    const SETTINGLISTDESC &d = bPublic ? g_WmPublicListDesc : g_WmPrivateListDesc;
    if (nDir == SETTING_DIR_WRITE) return ExchangeList(nDir, pDoc, sect, d, (BYTE **)pp, pn);
    BYTE *p = nullptr;
    DWORD n = 0;
    BOOL ok = ExchangeList(nDir, pDoc, sect, d, &p, &n);
    if (!ok && n && !p) return FALSE; // no memory: the bundle's list stays
    if (*pp) GlobalFree(*pp);
    *pp = (WMARKINFO *)p;
    *pn = n;
    return ok;
}

// On reading, both watermark lists must already be in the bundle, because the names of the order
// are matched against them. Call this after the two ExchangeWatermarkSection calls.
BOOL ExchangeWatermarkOrderSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b, const BYTE *pbyRestore)
{
    if (!Gate(nDir, pbyRestore, RESTORE_WATERMARK)) return TRUE;
    // As with the forms, the old order is released here because ExchangeList just replaces the
    // pointer.
    if (nDir == SETTING_DIR_READ && b->pWmOrder) {
        GlobalFree(b->pWmOrder);
        b->pWmOrder = nullptr;
        b->nWmOrderCount = 0;
    }
    BOOL ok = ExchangeList(nDir, pDoc, WSTR("Watermark_Order"), g_WmOrderListDesc, (BYTE **)&b->pWmOrder,
                           &b->nWmOrderCount);
    // The entries name the watermarks read with them: a standard one by its
    // key, as the stores keep it.
    if (nDir == SETTING_DIR_READ)
        ResolveWMarkOrderKeys(b->pWmOrder, (int)b->nWmOrderCount, b->pWmPublic, (int)b->nWmPublicCount, b->pWmPrivate,
                              (int)b->nWmPrivateCount);
    return ok;
}

BOOL ExchangeDeviceOptionSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    const WCHAR *sect = WSTR("DeviceOption");
    DEVOPTION &o = b->DevOption;
    Result res;
    DWORD n = 0;
    if (nDir == SETTING_DIR_WRITE) {
        // The count written is worked out from the options in use and not taken from nOptionCount.
        n = DevOptionCountInUse(&o);
        res.Add(WriteCount(pDoc, sect, g_OptionListDesc, n));
    } else {
        res.Add(ReadCount(pDoc, sect, g_OptionListDesc, &n));
        // ReadCount has bounded n by DEVOPTION_MAX_OPTIONS, and after a bad count this is the
        // bounded number, so the loop below agrees with the stored count.
        o.nOptionCount = n;
    }
    for (DWORD i = 0; i < n; i++)
        res.Add(ExchangeEntry(nDir, pDoc, sect, g_OptionListDesc, (BYTE *)&o.nOptionValue[i], i + 1));
    return res.Done();
}

BOOL ExchangeSourceTraySection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    Result res;
    char key[64];
    // The tray number is part of the key and there is no count key, so all DEVOPTION_TRAYS trays
    // are exchanged, in use or not.
    for (DWORD t = 0; t < DEVOPTION_TRAYS; t++)
        for (const SETTINGROW &r : g_SourceTrayRows) {
            FormatSettingKey(&r, t + 1, key, sizeof(key));
            res.Add(ExchangeSettingField(nDir, pDoc, WSTR("SourceTraySetting"), key,
                                         (BYTE *)&b->DevOption.TrayInfo[t] + r.dwOffset, r.byKind, r.cbSize));
        }
    return res.Done();
}

namespace {
// Exchanges single values whose keys carry no number; pszPost is not looked at. As with the list
// tables, n has to match the length of rows, which the callers pass as a literal.
BOOL ExchangeRows(int nDir, SETTINGDOC *pDoc, const WCHAR *pszSection, const SETTINGROW *rows, DWORD n, BYTE *base)
{
    Result res;
    for (DWORD i = 0; i < n; i++)
        res.Add(ExchangeSettingField(nDir, pDoc, pszSection, rows[i].pszPre, base + rows[i].dwOffset, rows[i].byKind,
                                     rows[i].cbSize));
    return res.Done();
}
} // namespace

BOOL ExchangeAcquisitionSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    DEVOPTION &o = b->DevOption;
    // The section name is matched as it is spelt here, so changing the spelling would keep texts
    // already written from being read.
    BOOL ok = ExchangeRows(nDir, pDoc, WSTR("AcquistionSetting"), g_AcquisitionRows, 3, (BYTE *)&o);
    // The address row is one character shorter than its array, so the exchange does not touch the
    // last one. Clearing it here, on writing too, makes sure the array ends with a terminator.
    o.szAcquisitionDest[DEVOPTION_DEST_CHARS - 1] = 0;
    return ok;
}

BOOL ExchangeInitialSettingSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    return ExchangeRows(nDir, pDoc, WSTR("InitialSetting"), g_InitialSettingRows, 5, (BYTE *)&b->DevOption);
}

BOOL ExchangeQuorideckSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    return ExchangeRows(nDir, pDoc, WSTR("Quorideck"), g_QuorideckRows, 1, (BYTE *)&b->DevOption);
}

BOOL ExchangeCustomPaperSection(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    const WCHAR *sect = WSTR("CustomPaper");
    CUSTOMPAPERDATA &c = b->CustomPaper;
    Result res;
    DWORD n = 0;
    if (nDir == SETTING_DIR_WRITE) {
        // As with the options, writing counts the papers in use; reading stores the bounded count
        // in PaperCount before the entries are filled.
        n = CustomPapersInUse(&c);
        res.Add(WriteCount(pDoc, sect, g_CustomPaperListDesc, n));
    } else {
        res.Add(ReadCount(pDoc, sect, g_CustomPaperListDesc, &n));
        c.PaperCount = (SHORT)n;
    }
    for (DWORD i = 0; i < n; i++)
        res.Add(ExchangeEntry(nDir, pDoc, sect, g_CustomPaperListDesc, (BYTE *)&c.Paper[i], i + 1));
    return res.Done();
}

// ---- section sets -------------------------------------------------------------------------

BOOL ExchangePresetSections(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    if (!pDoc || !b || !b->pOEMDev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // These flags come with the preset and choose which parts are taken on reading; writing puts
    // out each part whatever they say.
    const BYTE *flags = b->Header.byRestore;
    Result res;
    res.Add(ExchangeDriverInfoSection(nDir, pDoc, &b->Header));
    res.Add(ExchangeOEMDEVSection(nDir, pDoc, FALSE, b->pOEMDev, flags));
    res.Add(ExchangeInterSheetSections(nDir, pDoc, b, flags));
    res.Add(ExchangeOverlaySection(nDir, pDoc, b, flags));
    res.Add(ExchangeWatermarkSection(FALSE, nDir, pDoc, b, flags));
    res.Add(ExchangeWatermarkSection(TRUE, nDir, pDoc, b, flags));
    // This has to stay behind both watermark sections, whose lists it resolves its names against.
    res.Add(ExchangeWatermarkOrderSection(nDir, pDoc, b, flags));
    return res.Done();
}

BOOL ExchangeAllSections(int nDir, SETTINGDOC *pDoc, SETTINGBUNDLE *b)
{
    if (!pDoc || !b || !b->pOEMDev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With every flag set, no section is held back by the gate on reading.
    static const BYTE all[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};
    Result res;
    res.Add(ExchangeDriverInfoSection(nDir, pDoc, &b->Header));
    // TRUE asks for the full form of the record's keys, where a preset passes FALSE.
    res.Add(ExchangeOEMDEVSection(nDir, pDoc, TRUE, b->pOEMDev, all));
    res.Add(ExchangeInterSheetSections(nDir, pDoc, b, all));
    res.Add(ExchangeOverlaySection(nDir, pDoc, b, all));
    res.Add(ExchangeWatermarkSection(FALSE, nDir, pDoc, b, all));
    res.Add(ExchangeWatermarkSection(TRUE, nDir, pDoc, b, all));
    res.Add(ExchangeWatermarkOrderSection(nDir, pDoc, b, all));
    // From here on come the sections a preset does not have: the device's options, trays and
    // papers, which belong to the printer and not to a single saved setting.
    res.Add(ExchangeDeviceOptionSection(nDir, pDoc, b));
    res.Add(ExchangeSourceTraySection(nDir, pDoc, b));
    res.Add(ExchangeAcquisitionSection(nDir, pDoc, b));
    res.Add(ExchangeInitialSettingSection(nDir, pDoc, b));
    res.Add(ExchangeQuorideckSection(nDir, pDoc, b));
    res.Add(ExchangeCustomPaperSection(nDir, pDoc, b));
    return res.Done();
}

// Builds a bundle from the text of a preset. The caller gets it ready filled and releases it with
// FreeSettingBundle and then GlobalFree; on failure the answer is null with the last error set.
// pOemDev is filled in place and may be partly changed even when the parse fails.
SETTINGBUNDLE *ParsePresetSettings(HANDLE hPrinter, const EASYSETHEADER *pHeader, const WCHAR *pText,
                                   OEMDEV *pOemDev)
{
    if (!pHeader || !pText || !pOemDev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SETTINGBUNDLE *b = (SETTINGBUNDLE *)GlobalAlloc(GPTR, sizeof(SETTINGBUNDLE));
    if (!b) return nullptr;
    b->Header = *pHeader;
    // The record is borrowed: FreeSettingBundle does not release it, so it has to outlive the
    // bundle and stays the caller's.
    b->pOEMDev = pOemDev;
    // The forms are read as this model keeps them: files on this computer
    // or forms held by the printer.
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    // This must be set before the sections are read, because it picks the rows for the overlay
    // forms.
    b->bSoftOverlay = fs && fs->caps.bOverlay_DlgType;
    // cbText counts bytes and the parser takes characters: 200 bytes are 100 characters.
    SETTINGDOC *doc = ParseSettingDoc(pText, pHeader->cbText / sizeof(WCHAR));
    if (!doc) {
        DWORD err = GetLastError();
        GlobalFree(b);
        SetLastError(err);
        return nullptr;
    }
    BOOL ok = ExchangePresetSections(SETTING_DIR_READ, doc, b);
    // The error is taken at once, since the printer query and the clean-up below may change it.
    DWORD err = GetLastError();
    // A monochrome driver gets grey whatever colour mode the text asked for, so this has to follow
    // the reading.
    if (IsMonoDriver(hPrinter, nullptr)) pOemDev->nColorMode = OEMDEV_COLOR_GREY;
    FreeSettingDoc(doc);
    if (!ok) {
        // A single failed step discards the whole bundle, together with the lists that were read
        // well.
        FreeSettingBundle(b);
        GlobalFree(b);
        SetLastError(err);
        return nullptr;
    }
    return b;
}

// Releases what the bundle owns and clears pointers and counts, so a second call finds nothing
// left to free. The bundle itself and pOEMDev are not freed.
void FreeSettingBundle(SETTINGBUNDLE *b)
{
    if (!b) return;
    for (PERPAGELIST *&pl : b->apPerPageList) {
        FreePerPageList(pl);
        pl = nullptr;
    }
    // These are flat blocks that one GlobalFree releases; the per-page lists are not among them
    // because each has an entry block of its own and goes through FreePerPageList.
    void **lists[] = {(void **)&b->pFormList, (void **)&b->pWmPublic, (void **)&b->pWmPrivate,
                      (void **)&b->pWmOrder, (void **)&b->pRGBSrcProf, (void **)&b->pSimProf,
                      (void **)&b->pDestProf};
    for (void **pp : lists) {
        if (*pp) GlobalFree(*pp);
        *pp = nullptr;
    }
    b->nFormCount = b->nWmPublicCount = b->nWmPrivateCount = b->nWmOrderCount = 0;
    b->nRGBSrcProfCount = b->nSimProfCount = b->nDestProfCount = 0;
}
