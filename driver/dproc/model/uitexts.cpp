// Section readers of the message, control-text and option tables, the
// version texts and the single-text export.
#include "pdbase.h"
#include "model/uitexts.h"
#include "model/uibuiltin.h"
#include "pdtext.h"
#include <string.h>

namespace {

// Keys are compared whole: a key is read up to the longest text a file holds.
const DWORD kKeyChars = ZPD_MAX_STRING + 1;

// The array reference lets only a buffer of exactly kKeyChars characters through, so the size
// passed to the reader always matches. The key is emptied first, so it holds a valid string before
// the read is tried.
BOOL ReadKey(ZPDFILE *pFile, const ZPDENTRY &e, CHAR (&key)[kKeyChars])
{
    key[0] = 0;
    return ReadZpdStringA(pFile, e.dwKey, key, kKeyChars);
}

// The field's length is capped at cbField, so a keyword that fills its field to the last byte
// needs no terminating zero.
BOOL KeyEquals(LPCSTR pszKey, const CHAR *pField, size_t cbField)
{
    return PdTextEqualI(pszKey, PdTextLen(pszKey, kKeyChars), pField, PdTextLen(pField, cbField));
}

// Row i of an option list.
BYTE *Row(BYTE *pRows, DWORD cbRow, DWORD i)
{
    // The cast widens the product to SIZE_T before multiplying, so in a 64-bit build a large row
    // size times index does not wrap at 32 bits.
    return pRows + (SIZE_T)cbRow * i;
}

const char *const kSprinstKeys[SPRINST_ERRMSG_ROWS] = {
    "ERMSG_00", "ERMSG_01", "ERMSG_02", "ERMSG_03", "ERMSG_04", "ERMSG_05", "ERMSG_06", "ERMSG_07",
    "ERMSG_08", "ERMSG_09", "ERMSG_10", "ERMSG_11", "ERMSG_12", "ERMSG_13", "ERMSG_14", "ERMSG_XX",
};

// Reads key pszKey of a "Version" section's chain into cch units (kept
// when missing or empty).
void ReadVersionEntry(ZPDFILE *pFile, const ZPDSECT &s, LPCSTR pszKey, WCHAR *pOut, DWORD cch)
{
    ZPDCHAIN chain;
    ZPDENTRY e;
    ZpdChainBegin(&s, &chain);
    while (ZpdChainNext(pFile, &chain, &e, NULL)) {
        CHAR key[kKeyChars];
        if (ReadKey(pFile, e, key) && PdNameEqualI(key, pszKey)) {
            // The first matching entry settles the key even if its text cannot be read; a later
            // duplicate is not looked at.
            ReadZpdStringW(pFile, e.dwText, pOut, cch);
            return;
        }
    }
}

// Reads the version keys of a description's section.
void ReadVersionKeys(ZPDFILE *pFile, LPCSTR pszSection, const char *const *keys, WCHAR *const *outs, int n)
{
    // keys and outs run in parallel and must both hold n items. Each key walks the chain from its
    // start, so the order of entries in the file does not matter; without the section, every
    // output keeps its text.
    ZPDSECT s;
    if (OpenZpdSection(pFile, pszSection, &s))
        for (int i = 0; i < n; i++)
            ReadVersionEntry(pFile, s, keys[i], outs[i], VERSION_TEXT_CCH);
}

} // namespace

// Takes the first run of digits in the key as a decimal row number: "ERR_012A5" skips to "012" and
// gives 12, ignoring the later 5. A key without digits gives row 0, and a number of MSGTABLE_ROWS
// or more gives -1.
int MessageRowOfKey(LPCSTR pszKey)
{
    // Only the first 31 characters of a key count.
    size_t n = PdTextLen(pszKey, 31), i = 0;
    while (i < n && !(pszKey[i] >= '0' && pszKey[i] <= '9'))
        i++;
    int row = 0;
    for (; i < n && pszKey[i] >= '0' && pszKey[i] <= '9'; i++) {
        row = row * 10 + (pszKey[i] - '0');
        // Testing after each digit, not at the end, keeps a long run of digits from overflowing
        // row.
        if (row >= MSGTABLE_ROWS)
            return -1;
    }
    return row;
}

// pRows is one flat block of MSGTABLE_ROWS rows, each MSGTABLE_ROW_CCH units wide; MessageRowOfKey
// keeps the index inside it. Two keys with the same number write the same row, the later one last.
BOOL ReadMessageTable(ZPDFILE *pFile, LPCSTR pszSection, WCHAR *pRows)
{
    if (!pRows)
        return FALSE;
    // Message keys count with their first 31 characters.
    return WalkZpdSection(pFile, pszSection, 32, [&](const ZPDENTRY &e, LPCSTR key) {
        int row = MessageRowOfKey(key);
        if (row >= 0)
            ReadZpdStringW(pFile, e.dwText, pRows + (SIZE_T)row * MSGTABLE_ROW_CCH, MSGTABLE_ROW_CCH);
        return TRUE;
    });
}

// The table must end with a row whose szKey is empty, since nothing else stops the inner loop. A
// text goes to the first row with the key; a second row with that key is not reached.
BOOL SetDispStringTable(ZPDFILE *pFile, LPCSTR pszSection, CTRLTEXTTABLE *pTable)
{
    if (!pTable)
        return FALSE;
    return WalkZpdSection(pFile, pszSection, kKeyChars, [&](const ZPDENTRY &e, LPCSTR key) {
        for (CTRLTEXTTABLE *row = pTable; row->szKey[0]; row++)
            if (KeyEquals(key, row->szKey, sizeof row->szKey)) {
                ReadZpdStringW(pFile, e.dwText, row->szText, CTRLTEXT_CCH);
                break;
            }
        return TRUE;
    });
}

// TRUE means the row and its kind were accepted, not that a text was found. The row's cbSize must
// already be set, because it decides how many characters the name may take, and that count must
// not exceed the 48 units of the local buffer.
BOOL SetOptionRowText(ZPDFILE *pFile, const ZPDENTRY *pEntry, BYTE *pRow, int nKind)
{
    if (!pEntry || !pRow)
        return FALSE;
    if (nKind <= 0 || nKind == 14 || nKind == 32 || nKind == 40 || nKind == 50 || nKind >= 60)
        return FALSE;
    // The name is read into an aligned copy: an empty or refused text leaves
    // it as it was.
    WCHAR name[48];
    GetRowName(pRow, name);
    if (ReadZpdStringW(pFile, pEntry->dwText, name, OptionNameCch(((OPTIONITEM *)pRow)->cbSize)))
        SetRowName(pRow, name);
    return TRUE;
}

// Replaces names in place and leaves the number and order of the rows alone, unlike
// ReadOptionListOrder. Rows are cbRow bytes apart, each starting with an OPTIONITEM, and an empty
// keyword closes the list.
BOOL ReadOptionListText(ZPDFILE *pFile, LPCSTR pszSection, BYTE *pRows, DWORD cbRow, int nKind)
{
    if (!pRows || cbRow < sizeof(OPTIONITEM))
        return FALSE;
    return WalkZpdSection(pFile, pszSection, kKeyChars, [&](const ZPDENTRY &e, LPCSTR key) {
        for (DWORD i = 0;; i++) {
            OPTIONITEM *row = (OPTIONITEM *)Row(pRows, cbRow, i);
            if (!row->szKeyword[0])
                break;
            if (KeyEquals(key, row->szKeyword, sizeof row->szKeyword)) {
                SetOptionRowText(pFile, &e, (BYTE *)row, nKind);
                break;
            }
        }
        return TRUE;
    });
}

// Rebuilds the list in the order of the section's records: a row that none of the records read
// here names is dropped, and a record without a matching row adds nothing. With rows A, B, C and
// records C, A the result is C, A and an empty closing row.
BOOL ReadOptionListOrder(ZPDFILE *pFile, LPCSTR pszSection, BYTE *pRows, DWORD cbRow, int nKind)
{
    ZPDSECT s;
    if (!pRows || cbRow < sizeof(OPTIONITEM) || !OpenZpdSection(pFile, pszSection, &s))
        return FALSE;
    DWORD rows = (DWORD)CountListRows(pRows, cbRow);
    DWORD n = rows < s.idx.dwCount ? rows : s.idx.dwCount;
    // The extra row stays zeroed by GPTR and becomes the closing row. As n is at most rows, n + 1
    // rows still fit in the caller's list with its own closing row.
    BYTE *work = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)cbRow * (n + 1));
    if (!work)
        return TRUE;
    // Counts the filled rows apart from i, so skipped records leave no gaps. Each record adds at
    // most one row, so kept cannot pass n.
    DWORD kept = 0;
    for (DWORD i = 0; i < n; i++) {
        DWORD at;
        ZPDENTRY e;
        CHAR key[kKeyChars];
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdEntry(pFile, at, &e) || !ReadKey(pFile, e, key))
            continue;
        for (DWORD r = 0; r < rows; r++) {
            BYTE *row = Row(pRows, cbRow, r);
            if (KeyEquals(key, ((OPTIONITEM *)row)->szKeyword, 32)) {
                BYTE *dst = Row(work, cbRow, kept++);
                memcpy(dst, row, cbRow);
                // The text goes into the copy; the source row stays unchanged for any later record
                // with the same key.
                SetOptionRowText(pFile, &e, dst, nKind);
                break;
            }
        }
    }
    // Copies the zeroed rows too. With 5 rows, 3 records and one of them unknown, 4 rows are
    // copied: 2 filled and 2 empty, and the first empty one ends the list. A section without
    // records empties the list.
    memcpy(pRows, work, (SIZE_T)cbRow * (n + 1));
    GlobalFree(work);
    return TRUE;
}

// The range item lies at a fixed distance from the section's start. Both outputs are written
// together after all reads have succeeded, so a failure leaves them untouched.
BOOL ReadValueRange(ZPDFILE *pFile, LPCSTR pszSection, LONG *pnMin, LONG *pnMax)
{
    ZPDSECT s;
    ZPDRANGE r;
    if (!pnMin || !pnMax || !OpenZpdSection(pFile, pszSection, &s) ||
        !ReadZpdRangeItem(pFile, s.dwOffset + ZPD_SECTION_RANGE_AT, &r))
        return FALSE;
    *pnMin = r.nMin;
    *pnMax = r.nMax;
    return TRUE;
}

BOOL ReadDestinationList(ZPDFILE *pFile, PDUIMODEL *pUi, int nObjectKind)
{
    int k;
    LPCSTR section;
    switch (nObjectKind) {
    case 1: k = 0; section = "Text_Destination"; break;
    case 2: k = 1; section = "Img_Destination"; break;
    case 4: k = 2; section = "Graph_Destination"; break;
    default: return FALSE;
    }
    if (!pUi)
        return FALSE;
    OPTROW144 *list = pUi->DestList[k];
    OPTROW144 *saved = (OPTROW144 *)GlobalAlloc(GPTR, sizeof(OPTROW144) * DESTLIST_ROWS);
    if (!saved)
        return FALSE;
    // The old rows supply the ids and fallback names below, so they must be saved before the list
    // is cleared. The section is also opened before clearing, so a missing one leaves the list as
    // it was.
    memcpy(saved, list, sizeof(OPTROW144) * DESTLIST_ROWS);
    ZPDSECT s;
    if (!OpenZpdSection(pFile, section, &s)) {
        GlobalFree(saved);
        return FALSE;
    }
    memset(list, 0, sizeof(OPTROW144) * DESTLIST_ROWS);
    // The list keeps its closing row: one row is written at most.
    for (DWORD i = 0; i < s.idx.dwCount && i + 1 < DESTLIST_ROWS; i++) {
        DWORD at;
        ZPDENTRY e;
        CHAR key[kKeyChars];
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &at) || !ReadZpdEntry(pFile, at, &e) || !ReadKey(pFile, e, key))
            continue;
        for (int j = 0; j < DESTLIST_ROWS; j++) {
            const OPTROW144 &b = saved[j];
            // An empty saved row is skipped and does not end the search, so every saved row is
            // tried.
            if (!b.szKeyword[0] || !KeyEquals(key, b.szKeyword, sizeof b.szKeyword))
                continue;
            // Fields not set here stay zero from the memset; they are not carried over from the
            // saved row.
            OPTROW144 &row = list[i];
            row.cbSize = sizeof(OPTROW144);
            memcpy(row.szKeyword, b.szKeyword, sizeof row.szKeyword);
            row.nId = b.nId;
            row.wMarker = OPTIONITEM_MARKER;
            if (!ReadZpdStringW(pFile, e.dwText, row.szName, 48))
                memcpy(row.szName, b.szName, sizeof row.szName);
            break;
        }
    }
    GlobalFree(saved);
    return TRUE;
}

// Overwrites nPosition in rows whose keyword matches a built-in position, case included. Nothing
// is changed when caps.bBindingEdge is set, and the result is TRUE either way.
BOOL ApplyStaplePunchPos(PFEATURESET pFs)
{
    if (!pFs || pFs->caps.bBindingEdge)
        return TRUE;
    // Each count must match the length of its table, as it is the sole bound of the loop over the
    // definitions.
    struct {
        POPTROW288 rows;
        const PositionDef *table;
        int count;
    } lists[2] = {{pFs->pStaple, g_StaplePositions, 6}, {pFs->pHolePunch, g_PunchPositions, 9}};
    for (auto &l : lists) {
        if (!l.rows)
            continue;
        for (int t = 0; t < l.count; t++)
            for (POPTROW288 row = l.rows; row->szKeyword[0]; row++)
                if (strncmp(row->szKeyword, l.table[t].key, sizeof row->szKeyword) == 0) {
                    memcpy(row->nPosition, l.table[t].v, sizeof row->nPosition);
                    break;
                }
    }
    return TRUE;
}

void ReadVersionInfoText(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    WalkZpdSection(pFile, "Dlg_VersionInfo", kKeyChars, [&](const ZPDENTRY &e, LPCSTR key) {
        static const char *const lines[COPYRIGHT_LINES] = {"Copyright1", "Copyright2", "Copyright3"};
        for (int i = 0; i < COPYRIGHT_LINES; i++)
            if (PdTextLen(key, 10) == 10 && PdNameEqualNI(key, lines[i], 10)) {
                memset(pUi->szCopyright[i], 0, sizeof pUi->szCopyright[i]);
                ReadZpdStringW(pFile, e.dwText, pUi->szCopyright[i], COPYRIGHT_CCH);
                break;
            }
        return TRUE;
    });
}

void ReadZpdVersion(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    static const char *const keys[] = {"Ver_Basic", "Ver_UISetup", "Ver_Localize"};
    WCHAR *const outs[] = {pUi->szVerBasic, pUi->szVerUISetup, pUi->szVerLocalize};
    ReadVersionKeys(pFile, "Version", keys, outs, 3);
}

void ReadCommonZpdVersion(HMODULE hModule, PDUIMODEL *pUi)
{
    ZPDFILE *f = pUi ? OpenModuleZpdFile(hModule, WSTR("PDCOMMON.ZPD")) : NULL;
    if (!f)
        return;
    static const char *const keys[] = {"Ver_driver"};
    WCHAR *const outs[] = {pUi->szDriverVersion};
    ReadVersionKeys(f, "Version", keys, outs, 1);
    CloseZpdFile(f);
}

void ReadCmdZpdVersion(HMODULE hModule, PDUIMODEL *pUi)
{
    ZPDFILE *f = pUi ? OpenModuleZpdFile(hModule, WSTR("PDCMDSET.ZPD")) : NULL;
    if (!f)
        return;
    // The command file's sections are 40-byte rows chained from offset 8;
    // the walk ends where the chain does not move forward.
    ZPDFILEHEADER head = {0, 0};
    // The header starts as zeros, so if nothing is read dwEndOffset is 0 and the loop ends on its
    // first test.
    ReadZpdBlock(f, 0, sizeof head, &head);
    DWORD off = 8;
    for (;;) {
        CMDSECTIONROW row;
        CMDINDEX idx;
        if (off >= head.dwEndOffset || !ReadZpdBlock(f, off, sizeof row, &row) ||
            !ReadZpdBlock(f, off + sizeof row, sizeof idx, &idx))
            break;
        // The name may fill all 32 bytes without a terminator, so it is compared through a copy
        // one byte longer.
        CHAR name[33];
        memcpy(name, row.szName, 32);
        name[32] = 0;
        if (PdNameEqualI(name, "Version")) {
            // Dresses the row up as an ordinary section so that ReadVersionEntry can walk its
            // chain. Just the first entry and the count are filled in; any other section field
            // reads as zero.
            ZPDSECT s;
            memset(&s, 0, sizeof s);
            s.hdr.dwFirstEntry = row.dwFirstEntry;
            s.idx.dwCount = idx.dwCount;
            ReadVersionEntry(f, s, "Ver_Command", pUi->szCmdVersion, VERSION_TEXT_CCH);
            break;
        }
        // Offsets must grow strictly, so a damaged link back to itself or an earlier row cannot
        // loop forever.
        if (row.dwNext <= off)
            break;
        off = row.dwNext;
    }
    CloseZpdFile(f);
}

LPCSTR SprinstErrorMsgKey(int i)
{
    // An index out of range gives an empty string, so the result is never NULL.
    return i >= 0 && i < SPRINST_ERRMSG_ROWS ? kSprinstKeys[i] : "";
}

void LoadSprinstErrorMsg(ZPDFILE *pFile, PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    WalkZpdSection(pFile, "DDBEX_ErrMsg", kKeyChars, [&](const ZPDENTRY &e, LPCSTR key) {
        for (int i = 0; i < SPRINST_ERRMSG_ROWS; i++) {
            if (!PdNameEqualI(key, kSprinstKeys[i]))
                continue;
            // A filled slot is kept, so the first entry for a key wins and a second load changes
            // nothing until FreeSprinstErrorMsg has emptied the slots.
            if (!pUi->hSprinstErrMsg[i]) {
                // GPTR gives fixed, zeroed memory, so the handle can be used directly as the text
                // pointer, and an entry without a value still yields an empty string.
                HGLOBAL h = GlobalAlloc(GPTR, SPRINST_ERRMSG_BYTES);
                if (h) {
                    if (e.dwValueA)
                        ReadZpdStringA(pFile, e.dwValueA, (LPSTR)h, SPRINST_ERRMSG_BYTES);
                    pUi->hSprinstErrMsg[i] = h;
                }
            }
            break;
        }
        return TRUE;
    });
}

void FreeSprinstErrorMsg(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    for (HGLOBAL &h : pUi->hSprinstErrMsg)
        if (h) {
            GlobalFree(h);
            // Resetting the slot makes a repeated call harmless and lets LoadSprinstErrorMsg fill
            // it again.
            h = NULL;
        }
}

// No buffer size is passed: pszOut must have room for ZPD_MAX_STRING + 1 wide characters. TRUE
// says that the key exists, even if its text could not be read.
PDEXPORT BOOL WINAPI SetDispStringSingle(HMODULE hModule, LPCSTR pszSection, LPCSTR pszKey, LPWSTR pszOut)
{
    if (!pszSection || !pszKey || !pszOut)
        return FALSE;
    ZPDFILE *f = OpenModuleZpdFile(hModule, WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return FALSE;
    BOOL found = FALSE;
    WalkZpdSection(f, pszSection, kKeyChars, [&](const ZPDENTRY &e, LPCSTR key) {
        if (!PdNameEqualI(key, pszKey))
            return TRUE;
        ReadZpdStringW(f, e.dwText, pszOut, ZPD_MAX_STRING + 1);
        found = TRUE;
        return FALSE;
    });
    CloseZpdFile(f);
    return found;
}
