/* Factory EasySet presets, installed once per printer. */
#include "stores/esfactory.h"
#include "stores/sprinst.h"
#include "stores/settingbundle.h"
#include "stores/settingdoc.h"
#include "stores/settingmeaning.h"
#include "stores/wmstore.h"
#include "model/helpers.h"
#include "model/dmservices.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <winspool.h>

#include <stdio.h>
#include <string.h>
#include <memory>

namespace {

// Both values live in the printer's data. A nonzero DWORD in the first makes later installs return
// at once; the second holds one whole OEMDEV as raw bytes, written by StoreFirstEasySetOEMDev.
const WCHAR kDoneValue[] = WSTR("SetEasySetPreset");
const WCHAR kFirstValue[] = WSTR("EasySetFirstOEMDev");

// cchOut counts characters, not bytes. The whole buffer is cleared first and the copy stops one
// short of its end, so the result is terminated: 32 takes at most 31 characters. A null source
// leaves an empty string.
void CopyW(WCHAR *pszOut, DWORD cchOut, const WCHAR *pszIn)
{
    memset(pszOut, 0, cchOut * sizeof(WCHAR));
    for (DWORD i = 0; pszIn && i + 1 < cchOut && pszIn[i]; i++)
        pszOut[i] = pszIn[i];
}

BOOL SameW(const WCHAR *a, const WCHAR *b)
{
    for (; *a && *b; a++, b++)
        if (*a != *b)
            return FALSE;
    return *a == *b;
}

// Folds a to z alone, whatever the locale; accented letters have to match exactly.
WCHAR Upper(WCHAR c)
{
    return c >= u'a' && c <= u'z' ? (WCHAR)(c - 32) : c;
}

BOOL SameNoCaseW(const WCHAR *a, const WCHAR *b)
{
    for (; *a && *b; a++, b++)
        if (Upper(*a) != Upper(*b))
            return FALSE;
    return *a == *b;
}

// n is the most characters compared; a terminator reached in both strings ends the comparison
// earlier as equal. To match a whole word, n must count its terminator too, otherwise a longer
// string with the same beginning would pass.
BOOL SameNoCaseA(const CHAR *a, const CHAR *b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = (char)(x - 32);
        if (y >= 'a' && y <= 'z')
            y = (char)(y - 32);
        if (x != y)
            return FALSE;
        if (!x)
            return TRUE;
    }
    return TRUE;
}

// Fills name and comment of a row from the section called after its key: key "A" reads
// "EasySetName_A". szKey must therefore be set before the call, and a text that is missing or
// unreadable leaves its field as it was.
void ReadEasySetNameSection(ZPDFILE *pDesc, EASYSETNAMEROW *pRow)
{
    CHAR section[260];
    size_t n = strlen("EasySetName_");
    memcpy(section, "EasySetName_", n);
    size_t k = 0;
    // The prefix takes 12 of the 259 usable characters, so at most 247 characters of the key go
    // into the section name.
    for (; n + k < 259 && pRow->szKey[k]; k++)
        section[n + k] = pRow->szKey[k];
    section[n + k] = 0;
    WalkZpdSection(pDesc, section, 64, [&](const ZPDENTRY &e, const char *key) {
        WCHAR text[512] = {0};
        if (!e.dwText || !ReadZpdStringW(pDesc, e.dwText, text, 512))
            return TRUE;
        // 5 and 8 are the lengths of the two words with their terminators, so "names" is not taken
        // for "name".
        if (SameNoCaseA(key, "name", 5))
            CopyW(pRow->szName, 32, text);
        else if (SameNoCaseA(key, "comment", 8))
            ConvertEasySetComment(text, pRow->szComment, 256);
        return TRUE;
    });
}

/* The built-in default record of the module, with this computer's paper and
 * units, as a document's defaults are made. */
void DefaultRecord(OEMDEV *pOut)
{
    CopyTemplateForLocale(&PdModule()->Model, pOut);
}

/* A preset file cannot know this computer's measuring system: the units of
 * the default record stay. */
void KeepLocaleUnits(OEMDEV *pOem, const OEMDEV *pDefault)
{
    pOem->byUnitInUserDefPaper = pDefault->byUnitInUserDefPaper;
    pOem->byUnitOutUserDefPaper = pDefault->byUnitOutUserDefPaper;
    pOem->byBindingUnit = pDefault->byBindingUnit;
    pOem->byImageShiftUnit = pDefault->byImageShiftUnit;
    pOem->byPBUnit = pDefault->byPBUnit;
    pOem->byTABImageShiftUnit = pDefault->byTABImageShiftUnit;
}

// A standard watermark of the record takes its title, text and font from
// this installation's standard list (another language's preset carries the
// texts of its own).
void RefreshStdWatermarkTexts(OEMDEV *pOem)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    alignas(8) WMARKINFO w;
    // The work is done on an aligned copy, written back only after a table row matched; a
    // watermark with an unknown key keeps its texts.
    memcpy(&w, &pOem->WmkInfo, sizeof w);
    if (!ui || !w.szKey[0])
        return;
    // The table ends at its first empty key or after WMARK_TABLE_ROWS rows, whichever comes first.
    for (int i = 0; i < WMARK_TABLE_ROWS && ui->WmkTable[i].szKey[0]; i++) {
        alignas(8) WMARKINFO s;
        memcpy(&s, &ui->WmkTable[i], sizeof s);
        if (!SameNoCaseA(w.szKey, s.szKey, 31))
            continue;
        // Each field is cleared before it is filled, so that no tail of a longer text in the other
        // language stays behind the new one.
        memset(w.szWmkTitle, 0, sizeof w.szWmkTitle);
        memcpy(w.szWmkTitle, s.szWmkTitle, 31 * sizeof(WCHAR));
        memset(w.szWmkStr, 0, sizeof w.szWmkStr);
        memcpy(w.szWmkStr, s.szWmkStr, 128 * sizeof(WCHAR));
        memset(w.szFontName, 0, sizeof w.szFontName);
        memcpy(w.szFontName, s.szFontName, 31 * sizeof(WCHAR));
        memcpy(&pOem->WmkInfo, &w, sizeof w);
        return;
    }
}

// Keeps just those rows of the record whose SubTTFontName the module's template knows too, in the
// record's order, and takes their other columns from the template. Record rows A, B, C against
// template rows C, A leave A, C and a count of 2.
void RefreshFontSubstitution(OEMDEV *pOem)
{
    const OEMDEV &def = PdModule()->Model.Template;
    const int rows = OEMDEV_SUBST_ROWS;
    std::unique_ptr<OEMDEV> kept(new OEMDEV());
    WORD nKept = 0;
    // The counts index fixed arrays, so both are held to OEMDEV_SUBST_ROWS before the loops use
    // them.
    const int n = pOem->SubFontEntryNum < rows ? pOem->SubFontEntryNum : rows;
    const int nDef = def.SubFontEntryNum < rows ? def.SubFontEntryNum : rows;
    for (int i = 0; i < n; i++) {
        for (int j = 0; j < nDef; j++) {
            if (!SameNoCaseA(pOem->SubTTFontName[i], def.SubTTFontName[j], 31))
                continue;
            memcpy(kept->SubTTFontName[nKept], def.SubTTFontName[j], OEMDEV_FONTNAME_BYTES);
            kept->bySubPrnFontIndex[nKept] = def.bySubPrnFontIndex[j];
            memcpy(kept->SubPrnFontName[nKept], def.SubPrnFontName[j], OEMDEV_FONTNAME_BYTES);
            kept->SubTTFontNameNumber[nKept] = def.SubTTFontNameNumber[j];
            nKept++;
            // The first matching template row wins. Stopping here also adds at most one row for
            // each i, which keeps nKept inside the arrays.
            break;
        }
    }
    // The arrays are copied whole, not just nKept rows, so that dropped rows do not linger behind
    // the new count.
    memcpy(pOem->SubTTFontName, kept->SubTTFontName, sizeof(pOem->SubTTFontName));
    memcpy(pOem->bySubPrnFontIndex, kept->bySubPrnFontIndex, sizeof(pOem->bySubPrnFontIndex));
    memcpy(pOem->SubPrnFontName, kept->SubPrnFontName, sizeof(pOem->SubPrnFontName));
    memcpy(pOem->SubTTFontNameNumber, kept->SubTTFontNameNumber, sizeof(pOem->SubTTFontNameNumber));
    pOem->SubFontEntryNum = nKept;
}

} // namespace

void ConvertEasySetComment(LPCWSTR pszIn, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut)
        return;
    memset(pszOut, 0, cchOut * sizeof(WCHAR));
    DWORD o = 0;
    const DWORD max = cchOut - 1;
    for (const WCHAR *p = pszIn; p && *p && o < max; p++) {
        if (*p != u'\\') {
            pszOut[o++] = *p;
            continue;
        }
        WCHAR next = p[1];
        if (!next) {
            pszOut[o++] = u'\\';
            break;
        }
        // Steps over the escaped character as well; otherwise the second backslash of a pair would
        // open an escape of its own.
        p++;
        if (next == u'n') {
            // CR and LF go in together or not at all. With cchOut 256 the limit is 255 characters:
            // at o = 253 the pair still fits, at 254 the conversion ends.
            if (o + 2 > max)
                break;
            pszOut[o++] = u'\r';
            pszOut[o++] = u'\n';
        } else if (next != u'r') {
            pszOut[o++] = next;
        }
    }
    pszOut[o] = 0;
}

// Null means that memory ran out. Without a description file or an "EasySet" section the result is
// a valid table with no rows, so callers have to tell the two apart. The caller releases it with
// FreeEasySetNameTable.
EASYSETNAMETABLE *LoadEasySetNameTable(ZPDFILE *pDesc)
{
    EASYSETNAMETABLE *t = (EASYSETNAMETABLE *)GlobalAlloc(GPTR, sizeof(EASYSETNAMETABLE));
    if (!t)
        return NULL;
    ZPDSECT s;
    if (!pDesc || !OpenZpdSection(pDesc, "EasySet", &s) || !s.idx.dwCount)
        return t;
    // The count comes from the file, so it is capped before memory is sized from it: 5,000 entries
    // give 1,000 rows and the rest are ignored.
    DWORD n = s.idx.dwCount > 1000 ? 1000 : s.idx.dwCount;
    t->pRows = (EASYSETNAMEROW *)GlobalAlloc(GPTR, (SIZE_T)n * sizeof(EASYSETNAMEROW));
    if (!t->pRows) {
        GlobalFree(t);
        return NULL;
    }
    WalkZpdSection(pDesc, "EasySet", 260, [&](const ZPDENTRY &, const char *key) {
        // The walk can deliver more entries than the capped n; returning FALSE ends it before a
        // row past the allocation is written.
        if (t->nCount >= n)
            return FALSE;
        EASYSETNAMEROW *r = &t->pRows[t->nCount++];
        // No terminator is written here: the zero-filled allocation supplies it.
        for (size_t i = 0; i < 259 && key[i]; i++)
            r->szKey[i] = key[i];
        ReadEasySetNameSection(pDesc, r);
        return TRUE;
    });
    return t;
}

void FreeEasySetNameTable(EASYSETNAMETABLE *pTable)
{
    if (!pTable)
        return;
    if (pTable->pRows)
        GlobalFree(pTable->pRows);
    GlobalFree(pTable);
}

namespace {

/* The header of a preset file as the file gives it: [DriverInfo] and
 * [EasySetName], the rest zero. */
BOOL ReadFactoryHeader(SETTINGDOC *pDoc, EASYSETHEADER *pHeader)
{
    memset(pHeader, 0, sizeof *pHeader);
    memcpy(pHeader->byMagic, EASYSET_MAGIC, 4);
    if (!ExchangeDriverInfoSection(SETTING_DIR_READ, pDoc, pHeader))
        return FALSE;
    // These fields are set after the read, so nothing the read put there survives. A preset starts
    // with no restore flags, not built-in and without an icon, whatever its file says.
    memcpy(pHeader->byMagic, EASYSET_MAGIC, 4);
    memset(pHeader->byRestore, 0, sizeof pHeader->byRestore);
    pHeader->wBuiltIn = pHeader->wIconShown = pHeader->wIconIndex = pHeader->wReserved = 0;
    // Later code reads both fields as terminated strings, so their last places are forced to zero.
    pHeader->szName[31] = pHeader->szComment[255] = 0;
    return TRUE;
}

/* A preset file that is skipped, named with what is wrong with it (the
 * driver's debug output: installing the presets has no window). */
void ReportSkippedPreset(LPCWSTR pszPath, DWORD nLine, const char *pszWhy)
{
    char line[32] = "";
    if (nLine)
        snprintf(line, sizeof line, "line %u: ", (unsigned)nLine);
    char why[440];
    snprintf(why, sizeof why, "%s%.400s", line, pszWhy);
    // The path may fill the buffer up to 1000 characters, while the reason may go on to 1020, so
    // even a very long path leaves 20 characters of the reason. The newline and the terminator
    // then still fit into 1024.
    WCHAR text[1024];
    DWORD n = 0;
    for (const char *c = "EasySet preset file "; *c && n < 1000; c++)
        text[n++] = (WCHAR)(unsigned char)*c;
    for (const WCHAR *c = pszPath; c && *c && n < 1000; c++)
        text[n++] = *c;
    for (const char *c = " is skipped: "; *c && n < 1000; c++)
        text[n++] = (WCHAR)(unsigned char)*c;
    for (const char *c = why; *c && n < 1020; c++)
        text[n++] = (WCHAR)(unsigned char)*c;
    text[n++] = u'\n';
    text[n] = 0;
    OutputDebugStringW(text);
}

/* A preset file read as a settings file from outside: whole, well-formed,
 * every value fitting its field; null, reported, when it is not.  A preset
 * file holds one record's settings: one far larger is no preset file and is
 * refused before it is read. */
SETTINGDOC *LoadFactoryFile(LPCWSTR pszPath)
{
    const LONGLONG kMaxPresetBytes = 1 << 20;
    HANDLE f = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) {
        // A file that does not exist is passed over silently; other reasons for a failed open are
        // reported.
        if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
            ReportSkippedPreset(pszPath, 0, "the file cannot be opened");
        return NULL;
    }
    LARGE_INTEGER size = {};
    BOOL sized = GetFileSizeEx(f, &size);
    CloseHandle(f);
    if (!sized || size.QuadPart > kMaxPresetBytes) {
        ReportSkippedPreset(pszPath, 0, "the file is larger than a preset file can be (1 MiB)");
        return NULL;
    }
    SETTINGDOC *doc = NULL;
    SETTINGCHECK chk;
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    // The section check needs the parsed document, so it runs only after a successful load. On
    // success the document belongs to the caller, who frees it with FreeSettingDoc.
    if (LoadSettingDocChecked(pszPath, &doc, &chk) &&
        CheckSettingSections(doc, fs && fs->caps.bOverlay_DlgType, &chk))
        return doc;
    FreeSettingDoc(doc);
    ReportSkippedPreset(pszPath, chk.nLine, chk.szMsg);
    return NULL;
}

/* The preset of a loaded preset file whose header ReadFactoryHeader read;
 * null, reported, when its settings would not print. */
EASYSETPRESET *FactoryPresetFromDoc(LPCWSTR pszPath, SETTINGDOC *doc, EASYSETHEADER h, const EASYSETNAMETABLE *pTable,
                                    LPCSTR pszKey)
{
    // The first row with the key is used. Without a table or a key there is no row, and the preset
    // keeps the file's own name and comment.
    const EASYSETNAMEROW *row = NULL;
    for (DWORD i = 0; pTable && pszKey && i < pTable->nCount && !row; i++)
        if (SameNoCaseA(pTable->pRows[i].szKey, pszKey, 259))
            row = &pTable->pRows[i];
    EASYSETPRESET *p = NULL;
    std::unique_ptr<OEMDEV> rec(new OEMDEV());
    BOOL defaults = FALSE;
    // The table fills only what the file leaves empty, and doing so marks the preset for this
    // installation's language. A file named "Draft" without a comment keeps its name, takes the
    // row's comment, and has its language, watermark texts and fonts refreshed below.
    if (row && !h.szName[0]) {
        CopyW(h.szName, 32, row->szName);
        defaults = TRUE;
    }
    if (row && !h.szComment[0]) {
        CopyW(h.szComment, 256, row->szComment);
        defaults = TRUE;
    }
    // The defaults go in before the file's settings are read over them, so a setting the read does
    // not touch keeps its default.
    DefaultRecord(rec.get());
    static const BYTE kAll[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};
    ExchangeOEMDEVSection(SETTING_DIR_READ, doc, FALSE, rec.get(), kAll);
    // The one check every favourite passes, on the record the preset file
    // makes.
    char why[400];
    if (CheckPresetRecord(rec.get(), NULL, kAll, doc, "file", why, sizeof why) != 0) {
        ReportSkippedPreset(pszPath, 0, why);
        return NULL;
    }
    // This has to happen before the new document is written, because the preset's text is made
    // from h and rec as they stand then.
    if (defaults) {
        CopyW(h.szLanguage, 8, GetUILangTag());
        RefreshStdWatermarkTexts(rec.get());
        RefreshFontSubstitution(rec.get());
    }
    // The preset is built from a fresh document, not from the file's own text, so that its text
    // carries the completed header and record. If a step fails, p stays null.
    SETTINGDOC *out = CreateSettingDoc();
    if (out && ExchangeDriverInfoSection(SETTING_DIR_WRITE, out, &h) &&
        ExchangeOEMDEVSection(SETTING_DIR_WRITE, out, FALSE, rec.get(), kAll))
        p = BuildEasySetFromDoc(out);
    if (out)
        FreeSettingDoc(out);
    return p;
}

// The watermark a record names becomes the entry of the printer's list at
// its place, whole (with its key and every field), as the sheet takes it
// when it opens; a printer without a list leaves the record as it is.
void TakeWatermarkFromPrinterList(HANDLE hPrinter, OEMDEV *pRec)
{
    WMARKINFO *pub = NULL;
    const int n = LoadPublicWMarkList(hPrinter, &pub);
    if (n > 0) {
        // The records lie 449 bytes apart: each is read through a copy.
        std::unique_ptr<WMORDER[]> order(new WMORDER[(size_t)n]());
        // Entry i of order describes watermark i of pub; both arrays are handed over with the same
        // count and have to stay in step.
        for (int i = 0; i < n; i++) {
            alignas(8) WMARKINFO w;
            alignas(8) WMORDER e;
            memcpy(&w, (const BYTE *)pub + (size_t)i * sizeof(WMARKINFO), sizeof w);
            memset(&e, 0, sizeof e);
            SetWMarkOrderEntry(&e, &w, TRUE);
            memcpy(&order[(size_t)i], &e, sizeof e);
        }
        const WMARKLISTS lists = {order.get(), n, pub, n, NULL, 0};
        SyncWMarkInfoLists(pRec, &lists);
    }
    // lists points into pub, so it is released only after the sync. This stands outside the count
    // test because a list may have been returned with a count of zero.
    if (pub)
        LocalFree(pub);
}

} // namespace

// Makes a preset from one file without comparing its format number, language or model;
// InstallFactoryEasySets makes those comparisons itself. The document is freed here on success and
// failure alike, and the caller owns the preset.
EASYSETPRESET *BuildFactoryEasySet(LPCWSTR pszPath, const EASYSETNAMETABLE *pTable, LPCSTR pszKey)
{
    SETTINGDOC *doc = pszPath ? LoadFactoryFile(pszPath) : NULL;
    if (!doc)
        return NULL;
    EASYSETHEADER h;
    EASYSETPRESET *p = ReadFactoryHeader(doc, &h) ? FactoryPresetFromDoc(pszPath, doc, h, pTable, pszKey) : NULL;
    FreeSettingDoc(doc);
    return p;
}

BOOL StoreFirstEasySetOEMDev(HANDLE hPrinter, const EASYSETPRESET *pPreset)
{
    if (!hPrinter || !pPreset || !pPreset->pText)
        return FALSE;
    // cbText counts bytes and the parser takes characters: 2,000 bytes are 1,000 characters.
    SETTINGDOC *doc = ParseSettingDoc(pPreset->pText, pPreset->Header.cbText / sizeof(WCHAR));
    if (!doc)
        return FALSE;
    std::unique_ptr<OEMDEV> rec(new OEMDEV());
    DefaultRecord(rec.get());
    // The copy has to be taken before the read below, which may overwrite the units that
    // KeepLocaleUnits puts back afterwards.
    std::unique_ptr<OEMDEV> def(new OEMDEV(*rec));
    BOOL ok = ExchangeOEMDEVSection(SETTING_DIR_READ, doc, FALSE, rec.get(), pPreset->Header.byRestore);
    FreeSettingDoc(doc);
    if (!ok)
        return FALSE;
    KeepLocaleUnits(rec.get(), def.get());
    // The first record is the one the sheet would store: its watermark
    // named as the printer's list names it (the list is written before the
    // favourites when a printer is set up).
    TakeWatermarkFromPrinterList(hPrinter, rec.get());
    // Kind 1 marks a shared preset; together with the name it tells which favourite the record
    // stands for.
    rec->nEasySetKind = 1;
    memset(rec->szEasySetName, 0, sizeof rec->szEasySetName);
    for (int i = 0; i < 31 && pPreset->Header.szName[i]; i++)
        rec->szEasySetName[i] = pPreset->Header.szName[i];
    return SetPrinterDataW(hPrinter, const_cast<LPWSTR>(kFirstValue), REG_BINARY, (LPBYTE)rec.get(),
                           sizeof(OEMDEV)) == ERROR_SUCCESS;
}

// Walks the "EasySet" section, turns each fitting file into a shared preset in a local list, saves
// the list and then sets the done marker. An entry that fails is skipped without ending the walk.
// A printer already marked gives TRUE even without a description file.
BOOL InstallFactoryEasySets(HANDLE hPrinter, ZPDFILE *pDesc, LPCWSTR pszDir)
{
    if (!hPrinter)
        return FALSE;
    DWORD done = 0, type = 0, need = 0;
    // The marker counts only when the read succeeds, exactly four bytes came back and they are not
    // zero; otherwise the installation runs.
    if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(kDoneValue), &type, (LPBYTE)&done, sizeof done, &need) ==
            ERROR_SUCCESS &&
        need == sizeof done && done)
        return TRUE;
    if (!pDesc)
        return FALSE;
    WCHAR driver[260];
    CopyW(driver, 260, GetPrnDriverName(hPrinter));
    WCHAR lang[8];
    CopyW(lang, 8, GetUILangTag());
    EASYSETNAMETABLE *table = LoadEasySetNameTable(pDesc);
    if (!table)
        return FALSE;
    EASYSETLIST list = {};
    // The section's own string names the key of the preset that also becomes the first record.
    // When it is empty, no first record is stored.
    CHAR defKey[260] = {0};
    GetZpdSectionString(pDesc, "EasySet", defKey, sizeof defKey);
    WalkZpdSection(pDesc, "EasySet", 260, [&](const ZPDENTRY &e, const char *key) {
        WCHAR file[260] = {0};
        if (!e.dwText || !ReadZpdStringW(pDesc, e.dwText, file, 260) || !file[0])
            return TRUE;
        // The file lies in the given folder: no folder of its own.
        for (const WCHAR *c = file; *c; c++)
            if (*c == u'\\' || *c == u'/' || *c == u':')
                return TRUE;
        WCHAR path[600];
        DWORD n = 0;
        // The folder stops at 560 characters; with the backslash that leaves 37 for the file name
        // before the limit of 598, and the terminator still fits.
        for (const WCHAR *c = pszDir; c && *c && n < 560; c++)
            path[n++] = *c;
        path[n++] = u'\\';
        for (const WCHAR *c = file; *c && n < 598; c++)
            path[n++] = *c;
        path[n] = 0;
        // The file is read once: its header decides, then it makes the preset.
        SETTINGDOC *doc = LoadFactoryFile(path);
        if (!doc)
            return TRUE;
        EASYSETHEADER read;
        EASYSETPRESET *p = NULL;
        if (ReadFactoryHeader(doc, &read) && read.dwVersion == EASYSET_FORMAT) {
            // The terminators needed for comparing are forced in a copy, while read goes on
            // unchanged to make the preset. An empty language fits every user interface language,
            // otherwise case is ignored; the model must equal the driver name exactly.
            EASYSETHEADER h = read;
            h.szLanguage[7] = h.szModel[31] = 0;
            if ((!h.szLanguage[0] || SameNoCaseW(h.szLanguage, lang)) && SameW(h.szModel, driver))
                p = FactoryPresetFromDoc(path, doc, read, table, key);
        }
        FreeSettingDoc(doc);
        if (!p)
            return TRUE;
        p->bDefault = FALSE;
        memset(p->Header.byRestore, 0, sizeof p->Header.byRestore);
        p->Header.wBuiltIn = 1;
        // The first preset of a name wins. Once appended, the preset belongs to the list; a
        // duplicate or refused one is still owned here and has to be freed.
        if (FindEasySet(&list, p->Header.szName, FALSE) || !AppendEasySet(&list, p, FALSE)) {
            FreeEasySetPreset(p);
            return TRUE;
        }
        // Placed after the append, so that a preset left out of the list never becomes the first
        // record.
        if (defKey[0] && SameNoCaseA(defKey, key, 259))
            StoreFirstEasySetOEMDev(hPrinter, p);
        return TRUE;
    });
    BOOL ok = SaveSharedEasySets(&list, hPrinter);
    // The marker is written only after the list was saved. If either write fails, the marker is
    // not set and a later call tries again.
    if (ok) {
        DWORD one = 1;
        ok = SetPrinterDataW(hPrinter, const_cast<LPWSTR>(kDoneValue), REG_DWORD, (LPBYTE)&one, sizeof one) ==
             ERROR_SUCCESS;
    }
    ClearEasySetList(&list);
    FreeEasySetNameTable(table);
    return ok;
}

PDEXPORT BOOL WINAPI SetEasySetPresetByHandle(HANDLE hPrinter)
{
    if (!hPrinter)
        return FALSE;
    // The marker is tested here as well, so that a printer already set up does not need the
    // description file opened.
    DWORD done = 0, type = 0, need = 0;
    if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(kDoneValue), &type, (LPBYTE)&done, sizeof done, &need) ==
            ERROR_SUCCESS &&
        need == sizeof done && done)
        return TRUE;
    HMODULE self = PdModuleHandle();
    WCHAR dir[MAX_PATH];
    if (!BuildSiblingPath(self, WSTR("x"), dir, MAX_PATH))
        return FALSE;
    size_t len = 0;
    while (dir[len])
        len++;
    if (len < 2)
        return FALSE;
    // Asking for a sibling called "x" yields the module's folder: "C:\Drv\x" has 8 characters, and
    // cutting at 6 leaves "C:\Drv". The length test above keeps the subtraction from wrapping.
    dir[len - 2] = 0; // the folder without "\x"
    ZPDFILE *f = OpenModuleZpdFile(self, WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return FALSE;
    BOOL ok = InstallFactoryEasySets(hPrinter, f, dir);
    CloseZpdFile(f);
    return ok;
}

PDEXPORT BOOL WINAPI SetEasySetPreset(LPCWSTR pszPrinter)
{
    if (!pszPrinter)
        return FALSE;
    // Writing printer data needs administer access. The open comes before the marker test, so a
    // user without that right gets FALSE even for a printer already set up.
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    HANDLE h = NULL;
    if (!OpenPrinterW(const_cast<LPWSTR>(pszPrinter), &h, &pd))
        return FALSE;
    BOOL ok = SetEasySetPresetByHandle(h);
    ClosePrinter(h);
    return ok;
}
