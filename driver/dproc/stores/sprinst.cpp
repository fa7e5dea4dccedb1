// The settings-file exports: a printer's settings written to a settings
// file and read back into its defaults, credentials imported from an INI
// file, a settings file stored as the printer's default data, and the
// texts of their result codes.
#include "pdbase.h"
#include "stores/sprinst.h"
#include "cipher/uicipher.h"
#include "model/dmservices.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "model/editcheck.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "userreg/credstore.h"
#include "userreg/perpagelist.h"
#include "stores/formlist.h"
#include "stores/wmstore.h"
#include "model/profiles.h"
#include "stores/perpagelist.h"
#include "stores/easyset.h"
#include "stores/settingmeaning.h"
#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const WCHAR kSystemText[] = {'W', 'i', 'n', 'd', 'o', 'w', 's', ' ', 'N', 'T', ' ', 'x', '6', '4', 0};

// The printer and file arguments: ANSI texts in 260-character buffers.
bool Widen(LPCSTR psz, WCHAR (&out)[MAX_PATH])
{
    memset(out, 0, sizeof(out));
    if (!psz) return false;
    return MultiByteToWideChar(CP_ACP, 0, psz, -1, out, MAX_PATH) > 0;
}

struct Printer {
    HANDLE h = nullptr;
    ~Printer()
    {
        if (h) ClosePrinter(h);
    }
    bool Open(WCHAR *name, ACCESS_MASK access)
    {
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, access};
        return OpenPrinterW(name, &h, access ? &pd : nullptr) && h;
    }
};

// The user's current DEVMODE of the printer and its private record.
struct UserDevMode {
    std::vector<BYTE> bytes;
    OEMDEV *pOem = nullptr;
    DEVMODEW *dm() { return (DEVMODEW *)bytes.data(); }
    DWORD Fetch(HANDLE h, WCHAR *name)
    {
        LONG cb = DocumentPropertiesW(nullptr, h, name, nullptr, nullptr, 0);
        if (cb <= 0) return SPRINST_ERR_DEVMODE;
        try {
            bytes.assign((size_t)cb, 0);
        } catch (...) {
            return SPRINST_ERR_MEMORY;
        }
        if (DocumentPropertiesW(nullptr, h, name, dm(), nullptr, DM_OUT_BUFFER) != IDOK) return SPRINST_ERR_DEVMODE;
        pOem = FindOEMDevInDevMode(dm(), bytes.size());
        return pOem ? SPRINST_OK : SPRINST_ERR_DEVMODE;
    }
};

const FEATURESET *Features()
{
    return PdModule()->Model.pFeatureSet;
}

BOOL SoftOverlay()
{
    const FEATURESET *f = Features();
    return f && f->caps.bOverlay_DlgType;
}

void CopyW(WCHAR *dst, size_t cch, const WCHAR *src)
{
    size_t n = 0;
    while (src && src[n] && n + 1 < cch) n++;
    memcpy(dst, src, n * sizeof(WCHAR));
    memset(dst + n, 0, (cch - n) * sizeof(WCHAR));
}

// The header of a file this driver writes.
void BuildFileHeader(HANDLE hPrinter, EASYSETHEADER *h)
{
    memset(h, 0, sizeof(*h));
    memcpy(h->byMagic, EASYSET_MAGIC, 4);
    h->dwVersion = EASYSET_FORMAT;
    CopyW(h->szName, 32, SETTING_EXPORT_NAME_W);
    CopyW(h->szModel, 32, GetPrnDriverName(hPrinter));
    const PDUIMODEL *ui = PdModule()->pUi;
    CopyW(h->szVersion, 16, ui ? ui->szDriverVersion : WSTR("1.2.6"));
    CopyW(h->szSystem, 32, kSystemText);
    CopyW(h->szLanguage, 8, GetUILangTag());
}

// The line of a key of a section in the document (the first), or 0.
DWORD LineOfKey(const SETTINGDOC *doc, const char *section, const char *key)
{
    WCHAR s[64], w[64];
    SettingKeyW(section, s, 64);
    SettingKeyW(key, w, 64);
    const SETTINGSECT *sect = FindSettingSect(doc, s);
    const SETTINGLINE *l = sect && w[0] ? FindSettingLine(sect, w) : nullptr;
    return l ? l->nLineNo : 0;
}

// Settings read from a file that a printer DC would not take: the fault
// named by the key's line in the file, or as a key the file does not name
// (whose value then came from what is stored).
void MeaningFault(const SETTINGDOC *file, const SETTINGFAULT &f, SETTINGCHECK *c)
{
    const char *section = f.szSection[0] ? f.szSection : "OEMDEV";
    c->nLine = LineOfKey(file, section, f.szKey);
    std::string msg = f.szMsg;
    if (!c->nLine && f.szKey[0])
        msg = std::string("the file has no ") + f.szKey + " and the value it keeps is refused: " + msg;
    PdCopyText(c->szMsg, sizeof(c->szMsg), msg.c_str(), sizeof(c->szMsg) - 1);
}

// A settings document from outside (loaded and whole), checked line by
// line, laid over the base (the settings it does not name keep the base's
// values), read into the bundle and checked by meaning: 0 or 7.  The
// document is taken and freed; the one read, when asked for, is the merged
// one.
DWORD ReadSettingDoc(SETTINGDOC *file, const SETTINGDOC *base, SETTINGBUNDLE *b, SETTINGDOC **ppDoc,
                     SETTINGCHECK *pCheck)
{
    if (!CheckSettingSections(file, b->bSoftOverlay, pCheck)) {
        FreeSettingDoc(file);
        return SPRINST_ERR_READFILE;
    }
    // Without its header a file does not say which driver wrote it.
    if (!FindSettingSect(file, WSTR("DriverInfo"))) {
        FreeSettingDoc(file);
        pCheck->nLine = 0;
        snprintf(pCheck->szMsg, sizeof pCheck->szMsg,
                 "the file has no [DriverInfo] section: it does not say which printer and driver it was made for");
        return SPRINST_ERR_READFILE;
    }
    // A favourite's text (the Edit Favourites export) is read as choosing
    // the favourite it brings reads it: its author's own fields, its paper,
    // copies and paper types and its lists are not taken.
    SETTINGDOC *doc = base ? MergeSettingDoc(base, file, b->bSoftOverlay, IsFavouriteSettingDoc(file, nullptr)) : file;
    if (!doc) {
        FreeSettingDoc(file);
        snprintf(pCheck->szMsg, sizeof pCheck->szMsg, "not enough memory to read the file");
        return SPRINST_ERR_MEMORY;
    }
    auto done = [&](DWORD rc) {
        if (doc != file) FreeSettingDoc(file);
        if (rc || !ppDoc)
            FreeSettingDoc(doc);
        else
            *ppDoc = doc;
        return rc;
    };
    if (!ExchangeAllSections(SETTING_DIR_READ, doc, b)) return done(SPRINST_ERR_READFILE);
    SETTINGFAULT fault;
    if (!CheckOEMDevMeaning(b->pOEMDev, Features(), &fault) || !CheckCompanionMeaning(b, Features(), &fault)) {
        MeaningFault(file, fault, pCheck);
        return done(SPRINST_ERR_READFILE);
    }
    // The per-page page texts stand in the form the dialog writes: the text
    // kept is written with them.
    static const BYTE all[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};
    if (ppDoc && !ExchangeInterSheetSections(SETTING_DIR_WRITE, doc, b, all)) return done(SPRINST_ERR_MEMORY);
    return done(SPRINST_OK);
}

// The same of a settings file, loaded and checked as a whole first.
DWORD ReadSettingFile(const WCHAR *path, const SETTINGDOC *base, SETTINGBUNDLE *b, SETTINGDOC **ppDoc,
                      SETTINGCHECK *pCheck)
{
    SETTINGCHECK dummy;
    if (!pCheck) pCheck = &dummy;
    SETTINGDOC *file = nullptr;
    if (!LoadSettingDocChecked(path, &file, pCheck)) {
        FreeSettingDoc(file);
        return SPRINST_ERR_READFILE;
    }
    return ReadSettingDoc(file, base, b, ppDoc, pCheck);
}

// Everything a bundle owns, freed with it.
struct Bundle : SETTINGBUNDLE {
    Bundle() { memset((SETTINGBUNDLE *)this, 0, sizeof(SETTINGBUNDLE)); }
    ~Bundle() { FreeSettingBundle(this); }
};

bool EqualNoCase(const WCHAR *a, const WCHAR *b)
{
    for (;; a++, b++) {
        WCHAR x = *a >= 'a' && *a <= 'z' ? (WCHAR)(*a - 32) : *a;
        WCHAR y = *b >= 'a' && *b <= 'z' ? (WCHAR)(*b - 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

bool Equal(const WCHAR *a, const WCHAR *b)
{
    while (*a && *a == *b) a++, b++;
    return *a == *b;
}

// A copy of n records in a block of the bundle's allocator (null for none).
template <class T> T *BundleCopy(const T *p, DWORD n)
{
    if (!p || !n) return nullptr;
    T *out = (T *)GlobalAlloc(GPTR, sizeof(T) * n);
    if (out) memcpy(out, p, sizeof(T) * n);
    return out;
}

// The overlay forms of the user into the bundle: the host form files or the
// registered printer forms, by the model's kind.  FALSE when memory is short.
bool ExportForms(const WCHAR *printer, const WCHAR *driver, SETTINGBUNDLE *b)
{
    std::vector<FORMENTRY> forms;
    if (b->bSoftOverlay) {
        FORMFILELIST *l = LoadFormFileList(nullptr, printer, driver);
        for (FORMFILEITEM *i = l ? l->pFirst : nullptr; i; i = i->pNext) {
            FORMENTRY e;
            memset(&e, 0, sizeof e);
            PdCopyText(e.szPath, 520, i->pszPath, 519);
            forms.push_back(e);
        }
        if (l) FreeFormFileList(l);
    } else {
        PRNFORMLIST *l = LoadPrnFormList(printer, driver);
        for (PRNFORMITEM *i = l ? l->pFirst : nullptr; i; i = i->pNext) {
            if (!i->bRegistered) continue;
            FORMENTRY e;
            memset(&e, 0, sizeof e);
            memcpy(e.Prn.szFname, i->szFname, 40);
            memcpy(e.Prn.szFormName, i->szFormName, 63);
            e.Prn.nFormNumber = i->nLocation;
            forms.push_back(e);
        }
        if (l) FreePrnFormList(l);
    }
    b->nFormCount = (DWORD)forms.size();
    b->pFormList = BundleCopy(forms.data(), b->nFormCount);
    return forms.empty() || b->pFormList;
}

// The stored watermarks and their order, and the colour-profile lists.
bool ExportLists(HANDLE hPrinter, const WCHAR *printer, const WCHAR *driver, SETTINGBUNDLE *b)
{
    const WCHAR *maker = PdModule()->Model.szMakerName;
    WMARKINFO *pub = nullptr, *priv = nullptr;
    int np = LoadPublicWMarkList(hPrinter, &pub);
    int nq = LoadPrivateWMarkList(maker, printer, driver, &priv);
    np = np < 0 ? 0 : (np > SETTING_MAX_WM_PUBLIC ? SETTING_MAX_WM_PUBLIC : np);
    nq = nq < 0 ? 0 : (nq > SETTING_MAX_WM_PRIVATE ? SETTING_MAX_WM_PRIVATE : nq);
    WMORDER *order = nullptr;
    int no = LoadWMarkOrder(maker, printer, driver, np, pub, nq, priv, &order);
    no = no < 0 ? 0 : (no > SETTING_MAX_WM_ORDER ? SETTING_MAX_WM_ORDER : no);
    b->pWmPublic = BundleCopy(pub, (DWORD)np);
    b->nWmPublicCount = b->pWmPublic ? (DWORD)np : 0;
    b->pWmPrivate = BundleCopy(priv, (DWORD)nq);
    b->nWmPrivateCount = b->pWmPrivate ? (DWORD)nq : 0;
    b->pWmOrder = BundleCopy(order, (DWORD)no);
    b->nWmOrderCount = b->pWmOrder ? (DWORD)no : 0;
    bool ok = (!np || b->pWmPublic) && (!nq || b->pWmPrivate) && (!no || b->pWmOrder);
    if (pub) LocalFree(pub);
    if (priv) LocalFree(priv);
    if (order) LocalFree(order);
    DWORD (*readers[3])(HANDLE, PROFINFO **, LONG *) = {GetRegRGBSrcProfList, GetRegSimuProfList,
                                                         GetRegDestProfList};
    PROFINFO **lists[3] = {&b->pRGBSrcProf, &b->pSimProf, &b->pDestProf};
    DWORD *counts[3] = {&b->nRGBSrcProfCount, &b->nSimProfCount, &b->nDestProfCount};
    for (int k = 0; k < 3; k++) {
        PROFINFO *p = nullptr;
        LONG n = 0;
        readers[k](hPrinter, &p, &n);
        if (n > 0 && p) {
            *lists[k] = BundleCopy(p, (DWORD)n);
            *counts[k] = *lists[k] ? (DWORD)n : 0;
            ok = ok && *lists[k];
        }
        if (p) LocalFree(p);
    }
    return ok;
}

// The bundle's forms replace the user's stored list; the number added.
LONG ImportForms(const WCHAR *printer, const WCHAR *driver, const SETTINGBUNDLE *b)
{
    LONG added = 0;
    if (b->bSoftOverlay) {
        FORMFILELIST *l = LoadFormFileList(nullptr, printer, driver);
        if (!l) return 0;
        while (l->pFirst) RemoveFormFileItem(l, l->pFirst);
        for (DWORD i = 0; b->pFormList && i < b->nFormCount; i++) {
            WCHAR path[521];
            PdCopyText(path, 521, b->pFormList[i].szPath, 520);
            if (AddFormFileItem(path, l)) added++;
        }
        SaveFormFileList(l);
        FreeFormFileList(l);
        return added;
    }
    PRNFORMLIST *l = LoadPrnFormList(printer, driver);
    if (!l) return 0;
    while (l->pFirst) RemovePrnFormItem(l, l->pFirst);
    for (DWORD i = 0; b->pFormList && i < b->nFormCount; i++) {
        CHAR fname[42];
        memcpy(fname, b->pFormList[i].Prn.szFname, 41);
        fname[41] = 0;
        PRNFORMITEM *it = AddPrnFormItem(l, fname, b->pFormList[i].Prn.nFormNumber);
        if (!it) continue;
        memcpy(it->szFormName, b->pFormList[i].Prn.szFormName, 63);
        it->szFormName[63] = 0;
        it->bRegistered = TRUE;
        added++;
    }
    SavePrnFormList(l);
    FreePrnFormList(l);
    return added;
}

// The printer's stored settings as the export writes them: the user's
// record, the per-page lists, forms, watermarks and their order, the
// colour-profile lists, the installed options and the custom papers.
DWORD StoredSettingDoc(HANDLE hPrinter, WCHAR *name, OEMDEV *pOem, SETTINGDOC **ppDoc);

} // namespace

// ---- shared services ---------------------------------------------------------------

DWORD ReadPrivateDevMode(HANDLE hPrinter, DEVDMODE *pBlock, DWORD *pdwError)
{
    memset(pBlock, 0, sizeof(*pBlock));
    DWORD err = ReadPrinterDevDMode(hPrinter, pBlock);
    if (pdwError) *pdwError = err;
    return err == ERROR_SUCCESS ? SPRINST_OK : SPRINST_ERR_READDEVBLOCK;
}

DWORD WritePrivateDevMode(HANDLE hPrinter, const DEVDMODE *pBlock)
{
    return WritePrinterDevDMode(hPrinter, pBlock) == ERROR_SUCCESS ? SPRINST_OK : SPRINST_ERR_DEVBLOCK;
}

DWORD GetPrinterDevOption(HANDLE hPrinter, DEVOPTION *pOut)
{
    DEVDMODE block;
    DWORD err = 0;
    if (ReadPrivateDevMode(hPrinter, &block, &err) == SPRINST_OK) {
        memcpy(pOut, &block.DevOption, sizeof(DEVOPTION));
        return SPRINST_OK;
    }
    if (err != ERROR_FILE_NOT_FOUND) return SPRINST_ERR_READDEVBLOCK;
    Prc_ResetDevOption(pOut);
    return SPRINST_OK;
}

namespace {

DWORD StoredSettingDoc(HANDLE hPrinter, WCHAR *name, OEMDEV *pOem, SETTINGDOC **ppDoc)
{
    *ppDoc = nullptr;
    Bundle b;
    b.bSoftOverlay = SoftOverlay();
    BuildFileHeader(hPrinter, &b.Header);
    b.pOEMDev = pOem;
    const WCHAR *driver = GetPrnDriverName(hPrinter);
    for (int k = 1; k <= SETTING_MAX_PERPAGE_LISTS; k++) {
        b.apPerPageList[k - 1] = GetRegInterSheetList(nullptr, name, driver, k);
        if (!b.apPerPageList[k - 1]) return SPRINST_ERR_MEMORY;
        SetPerPageListDefaults(b.apPerPageList[k - 1], k);  // a list without a name gets them
    }
    if (!ExportForms(name, driver, &b) || !ExportLists(hPrinter, name, driver, &b)) return SPRINST_ERR_MEMORY;
    DWORD rc = GetPrinterDevOption(hPrinter, &b.DevOption);
    if (rc) return rc;
    GetCustomPaperData(hPrinter, &b.CustomPaper);
    SETTINGDOC *doc = CreateSettingDoc();
    if (!doc) return SPRINST_ERR_MEMORY;
    if (!ExchangeAllSections(SETTING_DIR_WRITE, doc, &b)) {
        FreeSettingDoc(doc);
        return SPRINST_ERR_MEMORY;
    }
    *ppDoc = doc;
    return SPRINST_OK;
}

} // namespace

DWORD CheckSettingFileHeader(HANDLE hPrinter, const SETTINGBUNDLE *b)
{
    if (b->Header.dwVersion != EASYSET_FORMAT) return SPRINST_ERR_FORMAT;
    if (!Equal(b->Header.szModel, GetPrnDriverName(hPrinter))) return SPRINST_ERR_MODEL;
    if (!EqualNoCase(b->Header.szLanguage, GetUILangTag())) return SPRINST_ERR_LANGUAGE;
    return SPRINST_OK;
}

LPCSTR SprinstMessage(DWORD dwCode)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    if (!ui) return "";
    if (dwCode < SPRINST_ERRMSG_ROWS - 1 && ui->hSprinstErrMsg[dwCode]) return (LPCSTR)ui->hSprinstErrMsg[dwCode];
    if (ui->hSprinstErrMsg[SPRINST_ERRMSG_ROWS - 1]) return (LPCSTR)ui->hSprinstErrMsg[SPRINST_ERRMSG_ROWS - 1];
    return "";
}

// ---- the exports ---------------------------------------------------------------------

PDEXPORT LPCSTR WINAPI SPRINST_GetErrorMsg(DWORD dwCode)
{
    return SprinstMessage(dwCode);
}

PDEXPORT DWORD WINAPI SPRINST_SettingExport(LPCSTR pszPrinter, LPCSTR pszPath)
{
    WCHAR name[MAX_PATH], path[MAX_PATH];
    Printer pr;
    if (!Widen(pszPrinter, name) || !pr.Open(name, 0)) return SPRINST_ERR_OPENPRINTER;
    if (!Widen(pszPath, path)) return SPRINST_ERR_WRITEFILE;
    UserDevMode dm;
    DWORD rc = dm.Fetch(pr.h, name);
    if (rc) return rc;
    SETTINGDOC *doc = nullptr;
    rc = StoredSettingDoc(pr.h, name, dm.pOem, &doc);
    if (rc) return rc;
    rc = SaveSettingDoc(doc, path) ? SPRINST_OK : SPRINST_ERR_WRITEFILE;
    FreeSettingDoc(doc);
    return rc;
}

// 0 for a file the import takes, its message empty, or "ignored: line N:
// ...; ..." naming the lines the reader ignores (after a note of what a
// favourite's file leaves out); 7 with "line N: ..." (or a fault of the
// whole file) for one it refuses.  The record is read over the driver's
// template and checked by meaning, as the import checks it.
PDEXPORT DWORD WINAPI SPRINST_CheckSettingFile(LPCSTR pszPath, LPSTR pszMsg, DWORD cbMsg)
{
    WCHAR path[MAX_PATH];
    if (!Widen(pszPath, path)) {
        if (pszMsg && cbMsg) snprintf(pszMsg, cbMsg, "the file cannot be read as settings");
        return SPRINST_ERR_READFILE;
    }
    return CheckSettingFileAt(path, pszMsg, cbMsg);
}

namespace {

// The gate of a settings document from outside, loaded whole (or null with
// what its loading found in *check): read over the model's defaults (what
// it does not name reads as those) and checked line by line and by
// meaning.  0 with pszMsg empty or "ignored: line N: ..." for what the
// reader ignores; 7 with "line N: ..." or a fault of the whole text.
DWORD GateSettingDoc(SETTINGDOC *file, SETTINGCHECK *check, LPSTR pszMsg, DWORD cbMsg)
{
    DWORD rc = SPRINST_ERR_READFILE;
    WCHAR favourite[32] = {};
    const bool isFavourite = file && IsFavouriteSettingDoc(file, favourite);
    if (file) {
        Bundle b;
        // What the text does not name reads as this model's defaults (the
        // description's, as a new printer starts with them).
        OEMDEV oem;
        CopyTemplateForLocale(&PdModule()->Model, &oem);
        b.bSoftOverlay = SoftOverlay();
        SETTINGDOC *base = CreateSettingDoc();
        {
            Bundle d;
            d.bSoftOverlay = b.bSoftOverlay;
            d.pOEMDev = &oem;
            memcpy(&d.DevOption, &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
            if (base && !ExchangeAllSections(SETTING_DIR_WRITE, base, &d)) {
                FreeSettingDoc(base);
                base = nullptr;
            }
        }
        b.pOEMDev = &oem;
        if (base) {
            rc = ReadSettingDoc(file, base, &b, nullptr, check);
        } else {
            FreeSettingDoc(file);
            rc = SPRINST_ERR_MEMORY;
        }
        FreeSettingDoc(base);
    }
    if (pszMsg && cbMsg) {
        // A favourite's file says what of it is left out.
        char note[200] = "";
        if (!rc && isFavourite) {
            char name[4 * 32] = {};
            WideCharToMultiByte(CP_UTF8, 0, favourite, -1, name, sizeof name, nullptr, nullptr);
            snprintf(note, sizeof note,
                     "the favourite setting \"%s\" is taken as choosing it takes it: the paper size and "
                     "orientation, copies, paper types, lists and own settings stay the printer's%s",
                     name, check->nWarnings ? "; " : "");
        }
        if (!rc && !check->nWarnings)
            snprintf(pszMsg, cbMsg, "%s", note);
        else if (!rc && check->nWarnUnnamed)
            snprintf(pszMsg, cbMsg, "%signored: %s; and %u more", note, check->szWarn,
                     (unsigned)check->nWarnUnnamed);
        else if (!rc)
            snprintf(pszMsg, cbMsg, "%signored: %s", note, check->szWarn);
        else if (check->nLine)
            snprintf(pszMsg, cbMsg, "line %u: %s", (unsigned)check->nLine, check->szMsg);
        else
            snprintf(pszMsg, cbMsg, "%s", check->szMsg[0] ? check->szMsg : "the file cannot be read as settings");
    }
    return rc;
}

} // namespace

DWORD CheckSettingFileAt(LPCWSTR path, LPSTR pszMsg, DWORD cbMsg)
{
    SETTINGCHECK check = {};
    SETTINGDOC *file = nullptr;
    if (!LoadSettingDocChecked(path, &file, &check)) {
        FreeSettingDoc(file);
        file = nullptr;
    }
    return GateSettingDoc(file, &check, pszMsg, cbMsg);
}

namespace {

// The line checks of a loaded favourite text or file: whole lines, known
// keys whose values fit their fields, whole list entries, a [DriverInfo]
// and an [OEMDEV] section.  The document is kept in *ppDoc when asked for
// and it passed, else freed.
DWORD PresetLines(BOOL loaded, SETTINGDOC *doc, SETTINGCHECK *c, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy)
{
    DWORD rc = SPRINST_OK;
    if (!loaded || !CheckSettingSections(doc, SoftOverlay(), c)) {
        rc = SPRINST_ERR_READFILE;
    } else if (!FindSettingSect(doc, WSTR("DriverInfo"))) {
        c->nLine = 0;
        snprintf(c->szMsg, sizeof c->szMsg,
                 "the text has no [DriverInfo] section: it does not say which printer and driver it was made for");
        rc = SPRINST_ERR_READFILE;
    }
    if (pszWhy && cbWhy) {
        if (!rc)
            pszWhy[0] = 0;
        else if (c->nLine)
            snprintf(pszWhy, cbWhy, "line %u: %s", (unsigned)c->nLine, c->szMsg);
        else
            snprintf(pszWhy, cbWhy, "%s", c->szMsg[0] ? c->szMsg : "the text cannot be read as settings");
    }
    if (rc || !ppDoc)
        FreeSettingDoc(doc);
    else
        *ppDoc = doc;
    return rc;
}

// The number of the last line of a document.
DWORD LastLine(const SETTINGDOC *doc)
{
    DWORD n = 0;
    for (const SETTINGSECT *s = doc ? doc->pFirstSect : nullptr; s; s = s->pNextSect) {
        if (s->nLineNo > n) n = s->nLineNo;
        for (const SETTINGLINE *l = s->pFirstLine; l; l = l->pNextLine)
            if (l->nLineNo > n) n = l->nLineNo;
    }
    return n;
}

} // namespace

DWORD CheckPresetTextLines(const WCHAR *pText, DWORD cch, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy)
{
    if (ppDoc) *ppDoc = nullptr;
    SETTINGCHECK c = {};
    SETTINGDOC *doc = nullptr;
    BOOL loaded = LoadSettingTextChecked(pText, cch, &doc, &c);
    return PresetLines(loaded, doc, &c, ppDoc, pszWhy, cbWhy);
}

DWORD CheckPresetFileLines(LPCWSTR pszPath, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy)
{
    if (ppDoc) *ppDoc = nullptr;
    SETTINGCHECK c = {};
    SETTINGDOC *doc = nullptr;
    BOOL loaded = LoadSettingDocChecked(pszPath, &doc, &c);
    return PresetLines(loaded, doc, &c, ppDoc, pszWhy, cbWhy);
}

DWORD CheckPresetBytesLines(const BYTE *pBytes, DWORD cbBytes, SETTINGDOC **ppDoc, LPSTR pszWhy, DWORD cbWhy)
{
    if (ppDoc) *ppDoc = nullptr;
    SETTINGCHECK c = {};
    SETTINGDOC *doc = nullptr;
    BOOL loaded = LoadSettingBytesChecked(pBytes, cbBytes, &doc, &c);
    return PresetLines(loaded, doc, &c, ppDoc, pszWhy, cbWhy);
}

DWORD CheckPresetRecord(const OEMDEV *pRecord, SETTINGBUNDLE *pBundle, const BYTE *pbyRestore,
                        const SETTINGDOC *pLines, LPCSTR pszWhat, LPSTR pszWhy, DWORD cbWhy, PRESETFAULT *pFault)
{
    if (pszWhy && cbWhy) pszWhy[0] = 0;
    PRESETFAULT found;
    memset(&found, 0, sizeof found);
    SETTINGFAULT &fault = found.Fault;
    static const BYTE kAll[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};
    // A favourite is always written whole: a text without a key that
    // applying it reads was cut short (or made elsewhere), and what it
    // lacks would read as 0 where its author had a setting.
    const char *missing = FindMissingOEMDevKey(pLines, FALSE, pbyRestore ? pbyRestore : kAll);
    if (missing) {
        found.bMissing = TRUE;
        snprintf(fault.szKey, sizeof fault.szKey, "%s", missing);
        snprintf(fault.szMsg, sizeof fault.szMsg, "%s: not in the text", missing);
    } else {
        // A favourite carries no installed options or trays: its lists are
        // checked beside the model's own.
        SETTINGBUNDLE lists;
        if (pBundle) {
            memcpy(&lists, pBundle, sizeof lists);
            memcpy(&lists.DevOption, &PdModule()->Model.DefaultDevOption, sizeof lists.DevOption);
        }
        if (CheckOEMDevMeaning(pRecord, Features(), &fault) &&
            (!pBundle || CheckCompanionMeaning(&lists, Features(), &fault)))
            return SPRINST_OK;
        const char *section = fault.szSection[0] ? fault.szSection : "OEMDEV";
        found.nLine = pLines ? LineOfKey(pLines, section, fault.szKey) : 0;
        found.bMissing = pLines && fault.szKey[0] && !found.nLine;
    }
    if (pFault) *pFault = found;
    if (pszWhy && cbWhy) {
        const char *what = pszWhat ? pszWhat : "text";
        if (found.nLine)
            snprintf(pszWhy, cbWhy, "line %u: %s", (unsigned)found.nLine, fault.szMsg);
        else if (missing)
            snprintf(pszWhy, cbWhy, "line %u (the last): the %s has no %s; a favourite setting holds every "
                                    "setting, so this %s looks cut short", (unsigned)LastLine(pLines), what,
                     missing, what);
        else if (!found.bMissing)
            snprintf(pszWhy, cbWhy, "%s", fault.szMsg);
        else
            // A list key the text lacks reads as the reader reads it.
            snprintf(pszWhy, cbWhy, "line %u (the last): the %s has no %s, so it reads as %s",
                     (unsigned)LastLine(pLines), what, fault.szKey, fault.szMsg);
    }
    return SPRINST_ERR_READFILE;
}

// 0 for a DEVMODE a printer DC of this printer takes as it is (one that
// carries no settings record of this driver, or a damaged one, gives the DC
// only its public fields), its message empty; 2 with "KEY: ..." for one
// whose own settings the printer would refuse, checked as a settings file's
// are.  What a job of the DEVMODE prints without (a unit not installed,
// Secure Print without its password) the renderer names to the printing
// host (XLESC_GETSETTINGSNOTE).
PDEXPORT DWORD WINAPI SPRINST_CheckDevMode(const BYTE *pDevMode, DWORD cbDevMode, LPSTR pszMsg, DWORD cbMsg)
{
    if (pszMsg && cbMsg) pszMsg[0] = 0;
    const DEVMODEW *pdm = (const DEVMODEW *)pDevMode;
    const SIZE_T head = offsetof(DEVMODEW, dmDriverExtra) + sizeof pdm->dmDriverExtra;
    if (!pdm || cbDevMode < head || (SIZE_T)pdm->dmSize + pdm->dmDriverExtra > cbDevMode) {
        if (pszMsg && cbMsg) snprintf(pszMsg, cbMsg, "not a DEVMODE record (its sizes do not match)");
        return SPRINST_ERR_DEVMODE;
    }
    const OEMDEV *oem = FindOEMDevInDevMode(pdm, cbDevMode);
    if (!oem) return SPRINST_OK;
    SETTINGFAULT fault;
    if (CheckDevModeForPrinting(pdm, cbDevMode, Features(), &fault)) return SPRINST_OK;
    // A record that is not whole or whose sum does not match is not taken
    // by the DC at all: only the public fields print.
    if (!fault.szKey[0]) return SPRINST_OK;
    if (pszMsg && cbMsg) snprintf(pszMsg, cbMsg, "%s", fault.szMsg);
    return SPRINST_ERR_DEVMODE;
}

namespace {

// A per-page list a job prints, taken as every stored list is taken
// (TakeStoredPerPageList); on a refusal "per-page list N ("name"): KEY:
// ..." in pszMsg.
DWORD TakeListOrSay(PERPAGELIST *pl, LONG nList, LPSTR pszMsg, DWORD cbMsg)
{
    SETTINGFAULT fault;
    if (TakeStoredPerPageList(pl, (int)nList, Features(), &fault)) return SPRINST_OK;
    if (pszMsg && cbMsg) {
        WCHAR name[PERPAGE_NAME_CCH + 1] = {};
        memcpy(name, pl->szName, sizeof pl->szName);
        char shown[4 * PERPAGE_NAME_CCH] = {};
        WideCharToMultiByte(CP_UTF8, 0, name, -1, shown, sizeof shown, nullptr, nullptr);
        snprintf(pszMsg, cbMsg, "per-page list %ld (\"%s\"): %s", (long)nList, shown, fault.szMsg);
    }
    return SPRINST_ERR_DEVMODE;
}

} // namespace

// 0 for a per-page list a job may print, its page texts then in the form
// the Per Page Setting dialog writes (and an unnamed list given its row's
// name and the default tab paper, as the sheet shows it); 2 with "per-page
// list N ("name"): KEY: ..." for one the dialog and the dialogs it opens
// would refuse.  The block is the list header with its entries behind it,
// as the renderer's escape takes it; its entries pointer is set to them.
PDEXPORT DWORD WINAPI SPRINST_CheckPerPageList(BYTE *pList, DWORD cbList, LONG nList, LPSTR pszMsg, DWORD cbMsg)
{
    if (pszMsg && cbMsg) pszMsg[0] = 0;
    PERPAGELIST *pl = (PERPAGELIST *)pList;
    if (!pl || cbList < PERPAGELIST_SIZE || (cbList - PERPAGELIST_SIZE) / PERPAGE_ENTRY_SIZE < pl->nCount) {
        if (pszMsg && cbMsg) snprintf(pszMsg, cbMsg, "not a per-page list (its sizes do not match)");
        return SPRINST_ERR_DEVMODE;
    }
    pl->pEntries = pList + PERPAGELIST_SIZE;
    return TakeListOrSay(pl, nList, pszMsg, cbMsg);
}

// The same check of the per-page list that a DEVMODE's settings print on
// the printer, read from the calling user's stored state as a job reads it
// (entries the job skips left out): 0 when the settings print no list (or
// the DEVMODE carries no settings record of this driver) or one the check
// takes; 2 with the words of SPRINST_CheckPerPageList; 1 when the printer
// cannot be opened.
PDEXPORT DWORD WINAPI SPRINST_CheckStoredPerPageList(LPCSTR pszPrinter, const BYTE *pDevMode, DWORD cbDevMode,
                                                     LPSTR pszMsg, DWORD cbMsg)
{
    if (pszMsg && cbMsg) pszMsg[0] = 0;
    const DEVMODEW *pdm = (const DEVMODEW *)pDevMode;
    const SIZE_T head = offsetof(DEVMODEW, dmDriverExtra) + sizeof pdm->dmDriverExtra;
    if (!pdm || cbDevMode < head || (SIZE_T)pdm->dmSize + pdm->dmDriverExtra > cbDevMode) return SPRINST_OK;
    const OEMDEV *oem = FindOEMDevInDevMode(pdm, cbDevMode);
    if (!oem || !oem->CoverMFP.bUsePerPageSet) return SPRINST_OK;
    const LONG nList = oem->CoverMFP.nPerPageList;
    WCHAR name[MAX_PATH];
    Printer pr;
    if (!Widen(pszPrinter, name) || !pr.Open(name, 0)) return SPRINST_ERR_OPENPRINTER;
    HKEY key = OpenRegInterSheetList(nullptr, name, GetPrnDriverName(pr.h), (int)nList, FALSE);
    PERPAGELIST *pl = ReadInterSheetListKey(key, TRUE);
    if (key) RegCloseKey(key);
    if (!pl) return SPRINST_ERR_MEMORY;
    const DWORD rc = TakeListOrSay(pl, nList, pszMsg, cbMsg);
    FreePerPageList(pl);
    return rc;
}

PDEXPORT DWORD WINAPI SPRINST_SettingImport(LPCSTR pszPrinter, LPCSTR pszPath)
{
    WCHAR name[MAX_PATH], path[MAX_PATH];
    if (!Widen(pszPrinter, name)) return SPRINST_ERR_OPENPRINTER;
    Printer pr;
    bool admin = pr.Open(name, PRINTER_ALL_ACCESS);
    if (!admin && !pr.Open(name, 0)) return SPRINST_ERR_OPENPRINTER;
    UserDevMode dm;
    DWORD rc = dm.Fetch(pr.h, name);
    if (rc) return rc;
    // What the file does not name keeps its stored value: the file is laid
    // over the printer's own settings as the export writes them.
    SETTINGDOC *stored = nullptr;
    rc = StoredSettingDoc(pr.h, name, dm.pOem, &stored);
    if (rc) return rc;
    Bundle b;
    b.bSoftOverlay = SoftOverlay();
    // The printer-wide fields no settings text carries (the encryption key,
    // the authentication switches) stay as stored.
    rc = GetPrinterDevOption(pr.h, &b.DevOption);
    if (rc) {
        FreeSettingDoc(stored);
        return rc;
    }
    GetCustomPaperData(pr.h, &b.CustomPaper);
    // The file is read into a copy: a file that is refused changes nothing.
    OEMDEV work;
    memcpy(&work, dm.pOem, sizeof(work));
    b.pOEMDev = &work;
    rc = Widen(pszPath, path) ? ReadSettingFile(path, stored, &b, nullptr, nullptr) : SPRINST_ERR_READFILE;
    FreeSettingDoc(stored);
    if (rc) return rc;
    rc = CheckSettingFileHeader(pr.h, &b);
    if (rc) return rc;
    // The printer-wide block the public part of the DEVMODE follows.
    DEVDMODE block;
    DWORD err = 0;
    if (ReadPrivateDevMode(pr.h, &block, &err) != SPRINST_OK) {
        if (admin && err != ERROR_FILE_NOT_FOUND) return SPRINST_ERR_DEVBLOCK;
        BuildDefaultDevDMode(&block, nullptr);
        Prc_ResetDevOption(&block.DevOption);
    }
    if (admin) memcpy(&block.DevOption, &b.DevOption, sizeof(DEVOPTION));
    // The DEVMODE the import would store, made first on a copy and checked
    // as a printer DC checks it: a file it would refuse stores nothing.
    {
        std::vector<BYTE> trial;
        std::vector<BYTE> trialBlock((const BYTE *)&block, (const BYTE *)&block + sizeof(block));
        try {
            trial = dm.bytes;
        } catch (...) {
            return SPRINST_ERR_MEMORY;
        }
        OEMDEV *t = FindOEMDevInDevMode((DEVMODEW *)trial.data(), trial.size());
        if (!t) return SPRINST_ERR_DEVMODE;
        memcpy(t, &work, sizeof(work));
        ClampOEMDevListSelections((LONG)b.nFormCount, (LONG)b.nWmPublicCount, (LONG)b.nWmPrivateCount, t);
        Prc_UpdateCmnDModeArea((DEVMODEW *)trial.data(), t, (DEVDMODE *)trialBlock.data(), nullptr, name);
        t->hPrinter = nullptr;
        SetOEMDevChecksum(t);
        SETTINGFAULT fault;
        if (!CheckDevModeForPrinting((const DEVMODEW *)trial.data(), trial.size(), Features(), &fault))
            return SPRINST_ERR_READFILE;
    }
    memcpy(dm.pOem, &work, sizeof(work));
    const WCHAR *driver = GetPrnDriverName(pr.h);
    for (int k = 1; k <= SETTING_MAX_PERPAGE_LISTS; k++)
        if (b.apPerPageList[k - 1]) SetRegInterSheetList(nullptr, name, driver, k, b.apPerPageList[k - 1]);
    const LONG forms = ImportForms(name, driver, &b);
    const WCHAR *maker = PdModule()->Model.szMakerName;
    if (admin) SavePublicWMarkList(name, b.pWmPublic, (int)b.nWmPublicCount);
    SavePrivateWMarkList(maker, name, driver, b.pWmPrivate, (int)b.nWmPrivateCount);
    SaveWMarkOrder(maker, name, driver, b.pWmOrder, (int)b.nWmOrderCount);
    // An overlay form the settings name by its file name stays chosen even
    // when the list the file brought holds no form (its file gone, moved or
    // no form): every reader resolves it by that name, and the job and the
    // page then say it is not in the list, as for a form deleted later.
    const BYTE overlay = dm.pOem->bOverlay;
    const SHORT place = dm.pOem->nFormListPos;
    const bool named = b.bSoftOverlay && overlay && place >= 0 && dm.pOem->szOvlFname_PS[0];
    ClampOEMDevListSelections(forms, (LONG)b.nWmPublicCount, (LONG)b.nWmPrivateCount, dm.pOem);
    if (named) {
        dm.pOem->bOverlay = overlay;
        dm.pOem->nFormListPos = place;
    }
    Prc_UpdateCmnDModeArea(dm.dm(), dm.pOem, &block, nullptr, name);
    if (admin) {
        if (WritePrivateDevMode(pr.h, &block)) return SPRINST_ERR_DEVBLOCK;
        SetPrinterDataW(pr.h, (LPWSTR)WSTR("CustomPaperData"), REG_BINARY, (BYTE *)&b.CustomPaper,
                        sizeof(b.CustomPaper));
    }
    dm.pOem->hPrinter = nullptr; // a slot of the running sheet, never stored
    SetOEMDevChecksum(dm.pOem);
    PRINTER_INFO_8W info = {dm.dm()};
    if (!SetPrinterW(pr.h, 9, (BYTE *)&info, 0)) return SPRINST_ERR_STOREDEVMODE;
    if (admin && !SetPrinterW(pr.h, 8, (BYTE *)&info, 0)) return SPRINST_ERR_STOREDEVMODE;
    return SPRINST_OK;
}

PDEXPORT DWORD WINAPI SPRINST_DefaultSetting(LPCSTR pszPrinter, LPCSTR pszPath)
{
    WCHAR name[MAX_PATH], path[MAX_PATH];
    Printer pr;
    if (!Widen(pszPrinter, name) || !pr.Open(name, PRINTER_ALL_ACCESS)) return SPRINST_ERR_OPENPRINTER;
    UserDevMode dm;
    DWORD rc = dm.Fetch(pr.h, name);
    if (rc) return rc;
    OEMDEV work;
    memcpy(&work, dm.pOem, sizeof(work));
    SETTINGDOC *stored = nullptr;
    rc = StoredSettingDoc(pr.h, name, dm.pOem, &stored);
    if (rc) return rc;
    Bundle b;
    b.bSoftOverlay = SoftOverlay();
    b.pOEMDev = &work;
    Prc_ResetDevOption(&b.DevOption);
    SETTINGDOC *doc = nullptr;
    rc = Widen(pszPath, path) ? ReadSettingFile(path, stored, &b, &doc, nullptr) : SPRINST_ERR_READFILE;
    FreeSettingDoc(stored);
    if (rc) return rc;
    rc = CheckSettingFileHeader(pr.h, &b);
    if (!rc) {
        work.hPrinter = nullptr;
        work.nEasySetKind = 0;
        memset(work.szEasySetName, 0, sizeof(work.szEasySetName));
        SetOEMDevChecksum(&work);
        DWORD cb = 0;
        HGLOBAL text = SerializeSettingDoc(doc, &cb);
        if (!text ||
            SetPrinterDataW(pr.h, (LPWSTR)WSTR("DefaultOEMDEV"), REG_BINARY, (BYTE *)&work, sizeof(work)) ||
            SetPrinterDataW(pr.h, (LPWSTR)WSTR("DefaultDevOption"), REG_BINARY, (BYTE *)&b.DevOption,
                            sizeof(DEVOPTION)) ||
            SetPrinterDataW(pr.h, (LPWSTR)WSTR("DefaultEasySet"), REG_BINARY, (BYTE *)text, cb))
            rc = SPRINST_ERR_STOREDEFAULT;
        if (text) GlobalFree(text);
    }
    FreeSettingDoc(doc);
    return rc;
}

// ---- the personal-information file ----------------------------------------------------

namespace {

enum PiKind { PI_USERNAME, PI_USERKEY, PI_ANSI, PI_SECRET, PI_SERVER, PI_WIDE };
struct PiRow {
    const char *key;
    const char *rule; // edit rule keyword, null for none
    int maxChars;
    PiKind kind;
    DWORD off, cb;      // the field
    DWORD offLen;       // the enciphered length (SECRET)
    int feature;        // 0 none, 1 TreeDomainName, 2 ExpenseCode, 3 ExpenseCodePassword
};
#define PI_FIELD(m) (DWORD) offsetof(OEMDEV, m), (DWORD)sizeof(((OEMDEV *)nullptr)->m)
const PiRow kPiRows[] = {
    {"VTUserName", "RecipientUserName", 80, PI_USERNAME, PI_FIELD(szUserName), 0, 0},
    {"VTUserKey", "RecipientPassword", 64, PI_SECRET, PI_FIELD(byUserPass), offsetof(OEMDEV, nUserPassLen), 0},
    {"VTSectionName", "DepartmentName", 8, PI_ANSI, PI_FIELD(szDepartmentName), 0, 0},
    {"VTSectionKey", "DepartmentPassword", 8, PI_SECRET, PI_FIELD(byDepartmentPass),
     offsetof(OEMDEV, nDepartmentPassLen), 0},
    {"ServerSetting", nullptr, 0, PI_SERVER, PI_FIELD(nServerSetting), 0, 0},
    {"TreeDomainName", "TreeDomainName", 80, PI_ANSI, PI_FIELD(szTreeDomainName), 0, 1},
    {"ExpenseCode", "ExpenseCode", 8, PI_ANSI, PI_FIELD(szExpenseCode), 0, 2},
    {"ExpenseCodePassword", "ExpenseCodePassword", 8, PI_SECRET, PI_FIELD(byExpenseCodePass),
     offsetof(OEMDEV, nExpenseCodePassLen), 3},
    {"SecurePrintId", "SecurePrintId", 16, PI_ANSI, PI_FIELD(szSecurePrintId), 0, 0},
    {"SecPassword", "SecPassword", 16, PI_SECRET, PI_FIELD(bySecurePrintPass), offsetof(OEMDEV, nSecurePrintPassLen), 0},
    {"BoxFileName", "BoxFileName", 30, PI_WIDE, PI_FIELD(szBoxFileName), 0, 0},
    {"BoxNum", "BoxNum", 16, PI_ANSI, PI_FIELD(szBoxNum), 0, 0},
};
const int kPiCount = (int)(sizeof(kPiRows) / sizeof(kPiRows[0]));

bool FeatureOn(int f)
{
    const FEATURESET *fs = Features();
    if (!f) return true;
    if (!fs) return false;
    return f == 1 ? fs->caps.bTreeDomainName != 0 : f == 2 ? fs->caps.bExpenseCode != 0 : fs->caps.bExpenseCodePassword != 0;
}

bool PrefixNoCase(const WCHAR *key, const char *kw)
{
    for (; *key; key++, kw++) {
        WCHAR a = *key >= 'a' && *key <= 'z' ? (WCHAR)(*key - 32) : *key;
        char b = *kw >= 'a' && *kw <= 'z' ? (char)(*kw - 32) : *kw;
        if (!b || a != (WCHAR)(unsigned char)b) return false;
    }
    return true;
}

} // namespace

PDEXPORT DWORD WINAPI SPRINST_PersonalInfoImport(LPCSTR pszPrinter, LPCSTR pszPath)
{
    WCHAR name[MAX_PATH], path[MAX_PATH];
    if (!Widen(pszPrinter, name)) return SPRINST_ERR_OPENPRINTER;
    Widen(pszPath, path);
    const WCHAR *sect = WSTR("PersonalInfo");
    // The key list, read into a buffer that grows until it holds it whole.
    std::vector<WCHAR> keys;
    DWORD got = 0;
    for (DWORD cch = MAX_PATH;; cch += MAX_PATH) {
        try {
            keys.assign(cch, 0);
        } catch (...) {
            return SPRINST_ERR_MEMORY;
        }
        got = GetPrivateProfileStringW(sect, nullptr, WSTR(""), keys.data(), cch, path);
        if (got < cch - 2 || cch > (1u << 20)) break;
    }
    bool selected[kPiCount] = {};
    for (const WCHAR *k = keys.data(); *k; k += PdTextLen(k, keys.size()) + 1)
        for (int i = 0; i < kPiCount; i++)
            if (PrefixNoCase(k, kPiRows[i].key)) {
                selected[i] = true;
                break;
            }
    Printer pr;
    if (!pr.Open(name, 0)) return SPRINST_ERR_OPENPRINTER;
    UserDevMode dm;
    DWORD rc = dm.Fetch(pr.h, name);
    if (rc) return rc;
    BYTE *oem = (BYTE *)dm.pOem;
    bool rejected = false;
    std::vector<WCHAR> w(keys.size() + 1, 0);
    std::vector<CHAR> a(keys.size() * 2 + 128, 0);
    for (int i = 0; i < kPiCount; i++) {
        const PiRow &r = kPiRows[i];
        if (!selected[i] || !FeatureOn(r.feature)) continue;
        WCHAR wkey[32];
        for (int j = 0; j < 32; j++)
            if (!(wkey[j] = (WCHAR)(unsigned char)r.key[j])) break;
        std::fill(w.begin(), w.end(), 0);
        GetPrivateProfileStringW(sect, wkey, WSTR(""), w.data(), (DWORD)w.size() - 1, path);
        if (!w[0]) continue;
        if (r.kind == PI_SERVER) {
            LONG v = 0;
            const WCHAR *p = w.data();
            bool ok = *p != 0;
            for (; *p; p++) {
                if (*p < '0' || *p > '9' || v > 1000) {
                    ok = false;
                    break;
                }
                v = v * 10 + (*p - '0');
            }
            if (!ok || v < 1 || v > 20) {
                rejected = true;
                continue;
            }
            SHORT s = (SHORT)v;
            memcpy(oem + r.off, &s, 2);
            continue;
        }
        if ((int)PdTextLen(w.data(), w.size()) > r.maxChars || !CheckTextByEditRule(r.rule, w.data(), r.maxChars)) {
            rejected = true;
            continue;
        }
        if (r.kind == PI_USERNAME && Equal(w.data(), WSTR("Public"))) {
            dm.pOem->nUserType = 0;
            continue;
        }
        if (r.kind == PI_USERNAME || r.kind == PI_WIDE) {
            if (r.kind == PI_USERNAME) dm.pOem->nUserType = 1;
            CopyW((WCHAR *)(oem + r.off), r.cb / sizeof(WCHAR), w.data());
            continue;
        }
        std::fill(a.begin(), a.end(), 0);
        if (WideCharToMultiByte(CP_ACP, 0, w.data(), -1, a.data(), (int)a.size() - 1, nullptr, nullptr) <= 0) {
            rejected = true;
            continue;
        }
        if (r.kind == PI_ANSI) {
            if (strlen(a.data()) >= r.cb) {
                rejected = true;
                continue;
            }
            memset(oem + r.off, 0, r.cb);
            memcpy(oem + r.off, a.data(), strlen(a.data()));
            continue;
        }
        DWORD n = EncryptUIString(pr.h, (BYTE *)a.data(), (DWORD)a.size());
        if (n > r.cb) n = r.cb;
        memset(oem + r.off, 0, r.cb);
        memcpy(oem + r.off, a.data(), n);
        SHORT len = (SHORT)n;
        memcpy(oem + r.offLen, &len, 2);
        SecureZeroMemory(a.data(), a.size());
    }
    SecureZeroMemory(w.data(), w.size() * sizeof(WCHAR));
    OEMDEV *p = dm.pOem;
    if (selected[0]) {
        if (p->nUserType == 0)
            p->bUserAuthentication = 1;
        else if (selected[1])
            p->bUserAuthentication = (p->szUserName[0] && p->nUserPassLen > 0) ? 1 : 0;
    }
    if (selected[2] && selected[3]) p->bAccountTracking = (p->szDepartmentName[0] && p->nDepartmentPassLen > 0) ? 1 : 0;
    p->hPrinter = nullptr;
    SetOEMDevChecksum(p);
    if (!WriteAuthRegValues(pr.h, p)) return SPRINST_ERR_STOREDEVMODE;
    PRINTER_INFO_8W info = {dm.dm()};
    if (!SetPrinterW(pr.h, 9, (BYTE *)&info, 0)) return SPRINST_ERR_STOREDEVMODE;
    return rejected ? SPRINST_ERR_PERSONALVALUE : SPRINST_OK;
}
