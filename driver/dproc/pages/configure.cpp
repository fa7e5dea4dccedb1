// The Configure page of the printer sheet (template 156): the installed
// options in list IDC_DEVICE_OPTION_LIST with the chosen option's choices in
// combo IDC_SETTING_COMBO, the paper in each input tray (list view
// IDC_TRAY_LIST), the encryption key (IDC_ENCRYPTION_KEY,
// IDC_ENCRYPTION_KEY_EDIT) and the Quorideck tool (IDC_QUORIDECK_COMBO, Start
// Up IDC_START_UP_E).  Everything edited here lives in the sheet's DEVOPTION.
#include "pdbase.h"
#include "pages/configure.h"
#include "pages/prndlgs.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pages/pageflow.h"
#include "pageframe/pagewnd.h"
#include "pageframe/preview.h"
#include "pageframe/dlmanager.h"
#include "paperdlg/mediatypelist.h"
#include "stores/lnkcache.h"
#include "cipher/uicipher.h"
#include "feature/optiontable.h"
#include "sheet/trayrules.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "res/pdresid.h"
#include "system/prnquery.h"
#include "ui/rowpaint.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/sysquery.h"
#include <commctrl.h>
#include <prsht.h>
#include <stdlib.h>
#include <string.h>


namespace {
// The same limit bounds the edit control, both edit checks and the clear copies of the key, so the
// text typed, compared and shown is cut at the same place.
const int kKeyChars = 20;
// The value of byQuorideck for which Start Up opens the device's web page. With other values the
// command is taken and does nothing here.
const int kQuorideckWeb = 0;

// Declared ahead because kConfigPage below names these handlers before their bodies appear.
void ConfigInit(HWND hDlg, PAGECTX *pCtx);
void ConfigRefresh(HWND hDlg, PAGECTX *pCtx);
BOOL ConfigCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL ConfigDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);

const BYTE *QuorideckComboRows(HWND, const PAGECTX *, DWORD *pcbRow);

// The encryption switch and the Quorideck tool keep fields of the device
// options; the option list and its choices are the page's own (the choice
// edits the value of the option the list shows).
const PAGECTRL kConfigCtrls[] = {
    {.nCtrlId = IDC_QUORIDECK_COMBO, .nKind = PAGECTL_COMBO, .wOffset = (WORD)offsetof(DEVOPTION, byQuorideck),
     .cbField = (WORD)sizeof(((DEVOPTION *)0)->byQuorideck), .pfnRows = QuorideckComboRows, .nCapability = -1,
     .nRecord = PAGEREC_DEVOPTION},
    {.nCtrlId = IDC_ENCRYPTION_KEY, .nKind = PAGECTL_CHECK, .wOffset = (WORD)offsetof(DEVOPTION, nEncryptionKey),
     .cbField = (WORD)sizeof(((DEVOPTION *)0)->nEncryptionKey), .nCapability = -1, .nRecord = PAGEREC_DEVOPTION},
    {},
};
// Ends with 0. The option list and the tray list are left out, since selecting or viewing a row
// there stores no setting.
const LONG kConfigReadOnly[] = {IDC_SETTING_COMBO, IDC_REFRESH_OPTION, IDC_MEDIA_TYPE_SETTING, IDC_ACQUISITION_SETTING,
                                IDC_QUORIDECK_COMBO, IDC_START_UP_E, IDC_ENCRYPTION_KEY, IDC_ENCRYPTION_KEY_EDIT, 0};
// Control id and help topic in turn, closed by a pair of zeros. Two controls on one topic, such as
// the option label and its list under 7020, still need a pair each. By the WinHelp convention -1
// marks a control without help.
const DWORD kConfigHelp[] = {IDC_MEDIA_TYPE_SETTING_LINE, 11100, IDC_SUMMARY, 11100, IDC_DEVICE_OPTION, 7020, IDC_DEVICE_OPTION_LIST, 7020, IDC_SETTING, 7030, IDC_SETTING_COMBO, 7030,
                             IDC_REFRESH_OPTION_ICON, 7040, IDC_REFRESH_OPTION, 7040, IDC_MEDIA_TYPE_INFO, 7070, IDC_TRAY_LIST, 7070, IDC_MEDIA_TYPE_SETTING, 7080, IDC_ACQUISITION_SETTING, 7100,
                             IDC_ENCRYPTION_KEY, 7110, IDC_ENCRYPTION_KEY_EDIT, 7110, IDC_QUORIDECK, 7120, IDC_QUORIDECK_COMBO, 7120, IDC_START_UP_E, 7130, IDC_HINTICON, (DWORD)-1,
                             IDC_HINTTEXT, (DWORD)-1, 0, 0};

// The page's own built-in icon rule: the stop icon of the selected
// authentication option on an old system's connection with spooling on.
static BOOL ConfigConstrIcons(HWND hDlg, CONSTRCALL *c, STOPICONINFO *s)
{
    // FALSE leaves other icons to the caller. For IDC_SETTING_ICON the answer is TRUE even when
    // the condition fails and no icon was shown.
    if (s->nCtrlId != IDC_SETTING_ICON)
        return FALSE;
    const FEATURECAPS &caps = c->pModel->pFeatureSet->caps;
    const BOOL emf = c->pDev && c->pDev->nEMFSpool != 0;
    // ConfigRefresh tests the same situation (system before NT 6, connection, spooling possible
    // and on, authentication option selected) when it disables the choice combo. A change to one
    // condition belongs in the other too, or icon and combo disagree.
    const BOOL oldConnEmf = c->bOwnSheet && caps.bEMFSpool && !c->bNewSys && c->bConnection && emf;
    if (oldConnEmf && IsAuthDevOptSelected(hDlg, NULL))
        ShowBuiltinIcon(c, s, 304, TRUE, TRUE);
    return TRUE;
}

// One record whose address goes to RunPageProc, RefreshPage and RegisterPageConstrIcons, so a
// handler named here serves all three.
const PAGEDEF kConfigPage = {
    .nTemplateId = IDD_CONFIGUREPAGE, .nKind = PAGEKIND_PRINTER, .nTextTable = CTRLTEXT_CONFIGURE,
    .dwHelpContext = 7000, .pHelpIds = kConfigHelp, .pReadOnlyIds = kConfigReadOnly, .pCtrls = kConfigCtrls,
    .pszClipName = WSTR("Configure"), .pfnInit = ConfigInit, .pfnRefresh = ConfigRefresh, .pfnCommand = ConfigCommand,
    .pfnDrawItem = ConfigDrawItem,
    .pfnConstrIcons = ConfigConstrIcons,
};

// What the page keeps on its window: the list view's previous procedure,
// the remembered choice of 1081, the middle-server answer at activation and
// the columns in use of the tray list's last fill, for its drawing.
struct ConfigInst {
    // Set in WM_INITDIALOG once RunPageProc has returned, because ConfigInit resets this record.
    // Null means the list is not subclassed.
    WNDPROC pfnTrayProc = NULL;
    // A position in the choice combo, -1 for none. OnOptionChoice goes back to it when a
    // constraint undoes the new choice.
    LRESULT nChoiceSel = -1;
    // Taken at each activation and compared in OnApply to tell whether the authentication choice
    // moved to or from the middle server.
    BOOL bInterSV = FALSE;
    // Stays 0 until FillConfigTrayList has run.
    int nTrayColumns = 0;
};

// The page's, made on first use; null when hDlg is no window.
ConfigInst *Inst(HWND hDlg)
{
    ConfigInst *p = GetDlgState<ConfigInst>(hDlg);
    return p ? p : NewDlgState<ConfigInst>(hDlg);
}

const PDMODEL &Model()
{
    return PdModule()->Model;
}

// Null without a feature set, so callers test the pointer before reading a capability.
const FEATURECAPS *Caps()
{
    return Model().pFeatureSet ? &Model().pFeatureSet->caps : NULL;
}

BOOL HasEncryptionKey()
{
    return Caps() && Caps()->bEncryptionKey;
}

// A keyword that fills all 32 bytes has no closing zero, so the copy gets a 33rd byte for it
// before string functions read it.
void Keyword(const CHAR (&in)[32], CHAR (&out)[33])
{
    memcpy(out, in, 32);
    out[32] = 0;
}

// The option row whose slot is nIndex, or null.
const DEVOPTIONITEM *OptionOfIndex(LONG nIndex)
{
    // The table ends at the first row with an empty keyword. A null table gives null as well.
    for (const DEVOPTIONITEM *r = Model().pDevOptionTable; r && r->szKeyword[0]; r++)
        if (r->nIndex == nIndex)
            return r;
    return NULL;
}

// Choices also end at an empty keyword, and an option without a choice table counts 0. The list
// box and the tab stop measuring skip options with fewer than two choices, as there is nothing to
// choose.
LONG ChoiceCount(const DEVOPTIONITEM *r)
{
    LONG n = 0;
    while (r->pChoices && r->pChoices[n].szKeyword[0])
        n++;
    return n;
}

// The value is the position of the choice in pChoices, not its nId. A slot outside the array gives
// -1, which callers treat as no choice.
LONG ValueOf(const DEVOPTION *pdo, const DEVOPTIONITEM *r)
{
    return r->nIndex >= 0 && r->nIndex < DEVOPTION_MAX_OPTIONS ? pdo->nOptionValue[r->nIndex] : -1;
}

// A slot outside the array is passed over silently, matching the -1 that ValueOf gives for it.
void SetValue(DEVOPTION *pdo, const DEVOPTIONITEM *r, LONG v)
{
    if (r->nIndex >= 0 && r->nIndex < DEVOPTION_MAX_OPTIONS)
        pdo->nOptionValue[r->nIndex] = v;
}

void DrawItemBackground(const DRAWITEMSTRUCT *pdis)
{
    BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
}

void DrawItemFocusRect(const DRAWITEMSTRUCT *pdis)
{
    DrawFocusRect(pdis->hDC, &pdis->rcItem);
}

// Needs room for cch + 1 characters in out. Table names may fill all 48 characters without a
// closing zero, hence the buffers of 49.
void RowName(const WCHAR *name, size_t cch, WCHAR *out)
{
    memcpy(out, name, cch * sizeof(WCHAR));
    out[cch] = 0;
}

// The key as the page shows it: the stored key deciphered (at most 20
// characters), empty when it does not read.
void StoredKeyText(HANDLE hPrinter, const DEVOPTION *pdo, CHAR (&out)[CONFIGWORK_KEY_BYTES])
{
    // Cleared first, so each early return and a failed decipher leave an empty string.
    memset(out, 0, sizeof out);
    int len = DevOptionEncryptionKeyLen(pdo);
    if (len <= 0)
        return;
    // The decipher works in place, so it runs on a copy and the record keeps its enciphered bytes.
    // The extra byte keeps the text closed when all the others are used.
    BYTE copy[DEVOPTION_KEY_BYTES + 1] = {};
    memcpy(copy, pdo->byEncryptionKey, DEVOPTION_KEY_BYTES);
    if (DecryptUIString(hPrinter, copy, (DWORD)len, DEVOPTION_KEY_BYTES))
        PdCopyText(out, sizeof out, (const CHAR *)copy, kKeyChars);
    // Wiped after a failed decipher too, since the buffer may hold part of the clear text.
    SecureZeroMemory(copy, sizeof copy);
}

// Setting the text raises EN_UPDATE, and ConfigCommand then compares the field with szShownEncKey.
// That copy has to match beforehand if filling the field is not to count as an edit.
void SetKeyText(HWND hDlg, const CHAR *text)
{
    WCHAR w[DEVOPTION_KEY_BYTES + 1] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, w, DEVOPTION_KEY_BYTES);
    SetDlgItemTextW(hDlg, IDC_ENCRYPTION_KEY_EDIT, w);
    SecureZeroMemory(w, sizeof w);
}

void GetKeyText(HWND hDlg, CHAR *out, int cbOut)
{
    WCHAR w[261] = {};
    GetDlgItemTextW(hDlg, IDC_ENCRYPTION_KEY_EDIT, w, 261);
    // The whole buffer is zeroed and the conversion gets one byte less, so the result is closed
    // even when the text fills it.
    memset(out, 0, (size_t)cbOut);
    WideCharToMultiByte(CP_ACP, 0, w, -1, out, cbOut - 1, NULL, NULL);
    SecureZeroMemory(w, sizeof w);
}

// The key enciphered into the record; the clear text leaves no copy.
void StoreEncryptionKey(HWND hDlg, PAGECTX *pCtx)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    if (!HasEncryptionKey() || !pdo || !cw)
        return;
    // Sized for the enciphered key, not for 20 characters, because the encipher writes its result
    // over the clear text in this buffer.
    CHAR buf[DEVOPTION_KEY_BYTES] = {};
    GetKeyText(hDlg, buf, DEVOPTION_KEY_BYTES);
    // The clear copy that EN_UPDATE compares with follows what is being stored, so the same text
    // does not count as a change again. It stays in the sheet's work area until OnDestroy wipes
    // it.
    memset(cw->szShownEncKey, 0, sizeof cw->szShownEncKey);
    PdCopyText(cw->szShownEncKey, sizeof cw->szShownEncKey, buf, kKeyChars);
    // An empty field is not enciphered: n is 0 and the record ends up with a zeroed key of length
    // 0.
    DWORD n = buf[0] ? EncryptUIString(GetPagePrinter(pCtx), (BYTE *)buf, DEVOPTION_KEY_BYTES) : 0;
    // A length the record cannot hold is treated as no key, which also keeps the memcpy below
    // within both buffers.
    if (n > DEVOPTION_KEY_BYTES)
        n = 0;
    // Zeroed in full first, so a shorter key leaves no tail of a longer one behind it.
    memset(pdo->byEncryptionKey, 0, sizeof pdo->byEncryptionKey);
    memcpy(pdo->byEncryptionKey, buf, n);
    pdo->nEncryptionKeyLen = (SHORT)n;
    SecureZeroMemory(buf, sizeof buf);
}

// Keeps the optional paper trays consistent: a tray fitted means the trays
// above it are fitted, a tray removed means those below it are removed.
void ChainInTrayOptions(DEVOPTION *pdo, LPCSTR pszOption, LPCSTR pszChoice)
{
    // The tray number follows the eight letters of OpInTray: OpInTray3 gives 3.
    long n = strtol(pszOption + 8, NULL, 10);
    // A choice that does not begin with Ena counts as removing the tray.
    BOOL ena = PdNameEqualNI(pszChoice, "Ena", 3);
    for (const DEVOPTIONITEM *r = Model().pDevOptionTable; r && r->szKeyword[0]; r++) {
        CHAR key[33];
        Keyword(r->szKeyword, key);
        if (!PdNameEqualNI(key, "OpInTray", 8))
            continue;
        long m = strtol(key + 8, NULL, 10);
        // The chosen tray itself is skipped in both directions. With OpInTray3 enabled, trays 1
        // and 2 pass and are enabled; with it disabled, trays 4 and up pass and are disabled.
        if (ena ? m >= n : m <= n)
            continue;
        // The first choice with the wanted prefix is taken by position, wherever it stands in that
        // tray's table. A tray without such a choice keeps its value.
        for (LONG k = 0; r->pChoices && r->pChoices[k].szKeyword[0]; k++) {
            CHAR c[33];
            Keyword(r->pChoices[k].szKeyword, c);
            if (PdNameEqualNI(c, ena ? "Ena" : "Dis", 3)) {
                SetValue(pdo, r, k);
                break;
            }
        }
    }
}

// Works on the option selected in the list, so the combo must have been filled for that same
// option. FALSE means there was no record, option or selection to store from.
BOOL StoreDevOptionChoice(HWND hDlg, PAGECTX *pCtx)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    const DEVOPTIONITEM *r = OptionOfIndex(SelectedDevOptionIndex(hDlg));
    LRESULT sel = SendDlgItemMessageW(hDlg, IDC_SETTING_COMBO, CB_GETCURSEL, 0, 0);
    if (!pdo || !r || sel < 0)
        return FALSE;
    // The combo keeps nId with each item while the record keeps the choice's position, so the id
    // is looked up again in the option's table.
    LONG id = (LONG)SendDlgItemMessageW(hDlg, IDC_SETTING_COMBO, CB_GETITEMDATA, (WPARAM)sel, 0);
    for (LONG k = 0; r->pChoices && r->pChoices[k].szKeyword[0]; k++) {
        if (r->pChoices[k].nId != id)
            continue;
        SetValue(pdo, r, k);
        CHAR key[33], choice[33];
        Keyword(r->szKeyword, key);
        Keyword(r->pChoices[k].szKeyword, choice);
        // Storing a tray option can move the values of other trays as well, which is why
        // OnOptionChoice compares the whole value array.
        if (PdNameEqualNI(key, "OpInTray", 8))
            ChainInTrayOptions(pdo, key, choice);
        break;
    }
    return TRUE;
}

const OPTROW144 *QuorideckRows()
{
    PDUIMODEL *ui = PdModule()->pUi;
    // The rows are walked as an array of OPTROW144. A list with another row size would be read at
    // wrong offsets, so it counts as absent.
    if (!ui || ui->OptList[OPTLIST_QUORIDECK].cbRow != sizeof(OPTROW144))
        return NULL;
    return (const OPTROW144 *)ui->OptList[OPTLIST_QUORIDECK].pRows;
}

// Without usable rows both results say so: a null pointer and a row size of 0.
const BYTE *QuorideckComboRows(HWND, const PAGECTX *, DWORD *pcbRow)
{
    const OPTROW144 *rows = QuorideckRows();
    *pcbRow = rows ? (DWORD)sizeof(OPTROW144) : 0;
    return (const BYTE *)rows;
}

// Each item carries a pointer to its row in the model, not a copy, so the rows must stay in place
// while the combo holds them. The reset drops the selection, so SelectQuorideckItem has to follow.
void FillQuorideck(HWND hDlg)
{
    HWND h = GetDlgItem(hDlg, IDC_QUORIDECK_COMBO);
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (const OPTROW144 *r = QuorideckRows(); r && r->szKeyword[0]; r++) {
        WCHAR name[49];
        RowName(r->szName, 48, name);
        // CB_INSERTSTRING with -1 appends without sorting, which keeps the order of the table.
        LRESULT at = SendMessageW(h, CB_INSERTSTRING, (WPARAM)-1, (LPARAM)name);
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
}

// Without a row for the stored id the selection is cleared. If the combo is enabled, OnKillActive
// then finds nothing to store and holds the user here until a tool is chosen.
void SelectQuorideckItem(HWND hDlg, PAGECTX *pCtx)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    HWND h = GetDlgItem(hDlg, IDC_QUORIDECK_COMBO);
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    for (LRESULT i = 0; pdo && i < n && pick < 0; i++) {
        const OPTROW144 *r = (const OPTROW144 *)SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        // CB_GETITEMDATA reports failure as CB_ERR, which is not a null pointer and so needs its
        // own test before the row is read.
        if (r && (LRESULT)r != CB_ERR && r->nId == pdo->byQuorideck)
            pick = i;
    }
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

BOOL StoreQuorideckChoice(HWND hDlg, PAGECTX *pCtx)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    LRESULT sel = SendDlgItemMessageW(hDlg, IDC_QUORIDECK_COMBO, CB_GETCURSEL, 0, 0);
    if (!pdo || sel < 0)
        return FALSE;
    const OPTROW144 *r = (const OPTROW144 *)SendDlgItemMessageW(hDlg, IDC_QUORIDECK_COMBO, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (!r || (LRESULT)r == CB_ERR)
        return FALSE;
    // The record has one byte for the tool, so ids must lie in 0 to 255 for SelectQuorideckItem to
    // find them again.
    pdo->byQuorideck = (BYTE)r->nId;
    return TRUE;
}

// The device's web page, only for an address made of host-name or IP
// characters.
void OpenDeviceWebPage(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !w->szDevAddress[0])
        return;
    // One byte more than the field, so an address that fills it completely is still closed.
    CHAR addr[SHEETWORK_DEVADDR_BYTES + 1] = {};
    memcpy(addr, w->szDevAddress, SHEETWORK_DEVADDR_BYTES);
    for (const CHAR *p = addr; *p; p++) {
        CHAR c = *p;
        // Brackets and colons admit an IPv6 literal and a port. One other character, such as a
        // slash, a space or a percent sign, drops the whole request and nothing is opened.
        BOOL ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == ':' || c == '[' || c == ']' || c == '_';
        if (!ok)
            return;
    }
    WCHAR wide[65] = {};
    MultiByteToWideChar(CP_ACP, 0, addr, -1, wide, 64);
    // Seven characters of scheme, at most 64 of address, the slash and the closing zero make 73,
    // which fits in 96.
    WCHAR url[96] = {};
    wsprintfW(url, WSTR("http://%s/"), wide);
    ShellOpenUrl(hDlg, url);
}

// Runs inside RunPageProc's handling of WM_INITDIALOG. The record of the window can be reset here
// because the tray list is subclassed only after that call returns.
void ConfigInit(HWND hDlg, PAGECTX *pCtx)
{
    if (ConfigInst *inst = Inst(hDlg))
        *inst = ConfigInst();
    CONFIGWORK *cw = GetConfigWork(pCtx);
    // Cleared so that the first activation runs its acquisition instead of being taken for the one
    // after Apply.
    if (cw)
        cw->bJustApplied = 0;
    HWND hTray = GetDlgItem(hDlg, IDC_TRAY_LIST);
    // One tab stop behind the longest option name.
    HWND hList = GetDlgItem(hDlg, IDC_DEVICE_OPTION_LIST);
    HDC hdc = hList ? GetDC(hList) : NULL;
    if (hdc) {
        // A fresh device context has the system font, so the list's own font is selected for
        // measuring and the old one put back before the release.
        HGDIOBJ old = SelectObject(hdc, (HGDIOBJ)SendMessageW(hList, WM_GETFONT, 0, 0));
        LONG widest = 0;
        for (const DEVOPTIONITEM *r = Model().pDevOptionTable; r && r->szKeyword[0]; r++) {
            if (ChoiceCount(r) < 2)
                continue;
            WCHAR name[49];
            RowName(r->szName, 48, name);
            SIZE sz = {};
            if (GetTextExtentPoint32W(hdc, name, lstrlenW(name), &sz) && sz.cx > widest)
                widest = sz.cx;
        }
        SelectObject(hdc, old);
        ReleaseDC(hList, hdc);
        // The stop is in the list's dialog units: the pixels are turned
        // into them with the page's own base unit, not the system font's.
        RECT unit = {0, 0, 4, 0};
        // Four horizontal dialog units mapped to pixels give the base unit. With a widest name of
        // 120 pixels and a base of 6, the stop is 120 * 4 / 6 + 10 = 90 units. The lower bound of
        // 1 guards the division.
        LONG base = MapDialogRect(hDlg, &unit) ? unit.right : LOWORD(GetDialogBaseUnits());
        INT stop = (INT)(widest * 4 / (base > 1 ? base : 1) + 10);
        SendMessageW(hList, LB_SETTABSTOPS, 1, (LPARAM)&stop);
    }
    LimitEditText(hDlg, pCtx, IDC_ENCRYPTION_KEY_EDIT, kKeyChars);
    FillDevOptionList(hDlg, pCtx);
    // Selecting by message sends no LBN_SELCHANGE, so the choices are filled by the next call. It
    // reads this selection and therefore has to come after it.
    SendDlgItemMessageW(hDlg, IDC_DEVICE_OPTION_LIST, LB_SETCURSEL, 0, 0);
    FillDevOptionChoices(hDlg, pCtx);
    // Only the columns are made here. The rows come with FillConfigTrayList on activation.
    if (hTray)
        InitMediaTypeListColumns(hDlg);
    const FEATURECAPS *caps = Caps();
    if (!caps || !caps->bMediaTypeInfo) {
        ShowDlgItem(hDlg, IDC_MEDIA_TYPE_INFO, FALSE);
        ShowDlgItem(hDlg, IDC_TRAY_LIST, FALSE);
        ShowDlgItem(hDlg, IDC_MEDIA_TYPE_SETTING, FALSE);
    }
    if (!HasEncryptionKey()) {
        ShowDlgItem(hDlg, IDC_ENCRYPTION_KEY, FALSE);
        ShowDlgItem(hDlg, IDC_ENCRYPTION_KEY_EDIT, FALSE);
    }
}

// Works out the state of each control afresh from the record, the work area and the check box, so
// it can be called again after a change to them.
void ConfigRefresh(HWND hDlg, PAGECTX *pCtx)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!pdo || !cw || !w)
        return;
    HCURSOR old = SetCursor(LoadCursorW(NULL, IDC_WAIT));
    HWND hMedia = GetDlgItem(hDlg, IDC_MEDIA_TYPE_SETTING);
    // Both conditions are needed: automatic acquisition without an answer from the device leaves
    // the button usable.
    if (pdo->bAutoAcquisition && cw->bDevAnswered)
        EnableWindow(hMedia, FALSE);
    else
        EnableVisibleWnd(hMedia, TRUE);
    // Enabled first and then disabled again by the rule below, so the combo recovers when another
    // option is selected.
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_SETTING_COMBO), TRUE);
    const FEATURECAPS *caps = Caps();
    if (!IsNt6OrLater() && IsPrnConnection(GetPagePrinter(pCtx)) && caps && caps->bEMFSpool &&
        pdo->nEMFSpool && IsAuthDevOptSelected(hDlg, NULL))
        EnableWindow(GetDlgItem(hDlg, IDC_SETTING_COMBO), FALSE);
    // While the key setting comes from the device under automatic acquisition, neither the switch
    // nor the key can be edited. Otherwise the key field follows the switch.
    if (cw->bEncSettingRead && pdo->bAutoAcquisition) {
        EnableWindow(GetDlgItem(hDlg, IDC_ENCRYPTION_KEY), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDC_ENCRYPTION_KEY_EDIT), FALSE);
    } else {
        EnableVisibleWnd(GetDlgItem(hDlg, IDC_ENCRYPTION_KEY), TRUE);
        // Reads the check box and not nEncryptionKey, so the box has to be set before a refresh,
        // as OnSetActive does.
        if (IsDlgButtonChecked(hDlg, IDC_ENCRYPTION_KEY) == BST_CHECKED)
            EnableVisibleWnd(GetDlgItem(hDlg, IDC_ENCRYPTION_KEY_EDIT), TRUE);
        else
            EnableWindow(GetDlgItem(hDlg, IDC_ENCRYPTION_KEY_EDIT), FALSE);
    }
    HWND hStart = GetDlgItem(hDlg, IDC_START_UP_E);
    // Start Up is disabled in one case: the tool is the web page (0) and there is no device
    // address to open.
    if (pdo->byQuorideck != 0 || w->szDevAddress[0])
        EnableVisibleWnd(hStart, TRUE);
    else
        EnableWindow(hStart, FALSE);
    SetCursor(old);
}

// Called when combo and record agree: after activation, after another option is selected and after
// a choice was accepted or put back.
void Remember1081(HWND hDlg)
{
    const LRESULT sel = SendDlgItemMessageW(hDlg, IDC_SETTING_COMBO, CB_GETCURSEL, 0, 0);
    if (ConfigInst *inst = Inst(hDlg))
        inst->nChoiceSel = sel;
}

void OnOptionChoice(HWND hDlg, PAGECTX *pCtx)
{
    LONG option = SelectedDevOptionIndex(hDlg);
    if (option < 0)
        return;
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (!pdo)
        return;
    // All values are kept, since storing one choice can move others through the tray chain.
    LONG before[DEVOPTION_MAX_OPTIONS];
    memcpy(before, pdo->nOptionValue, sizeof before);
    StoreDevOptionChoice(hDlg, pCtx);
    LONG r = CheckConfigConstraints(hDlg, IDC_SETTING_COMBO, option);
    // The choice is already in the record at this point, so undoing it takes two steps: the combo
    // returns to the remembered position, and that choice is stored again.
    if (IsConstraintUndone(r)) {
        const ConfigInst *inst = Inst(hDlg);
        SendDlgItemMessageW(hDlg, IDC_SETTING_COMBO, CB_SETCURSEL, (WPARAM)(inst ? inst->nChoiceSel : -1), 0);
        StoreDevOptionChoice(hDlg, pCtx);
    }
    DispHintControl(hDlg, pCtx, IDD_CONFIGUREPAGE);
    // The list shows each option's value beside its name, so its rows are rebuilt. The selected
    // row survives, and with it the option the combo belongs to.
    FillDevOptionList(hDlg, pCtx);
    Remember1081(hDlg);
    FillConfigTrayList(hDlg, pCtx);
    // The sheet is told only when a value moved.
    if (memcmp(before, pdo->nOptionValue, sizeof before) != 0)
        NotifyConfigChanged(hDlg);
    InvalidateRect(hDlg, NULL, FALSE);
}

// The whole wParam is compared, notification code included. The plain button ids match because
// BN_CLICKED is 0.
BOOL ConfigCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    if (!pdo || !cw)
        return FALSE;
    switch (wParam) {
    case MAKEWPARAM(IDC_DEVICE_OPTION_LIST, LBN_SELCHANGE): {
        LONG option = SelectedDevOptionIndex(hDlg);
        if (option < 0)
            return FALSE;
        CheckConfigConstraints(hDlg, IDC_DEVICE_OPTION_LIST, option);
        DispHintControl(hDlg, pCtx, IDD_CONFIGUREPAGE);
        // The combo must hold the new option's choices before its position is remembered.
        // Otherwise a later undo would restore a position that belongs to the previous option.
        FillDevOptionChoices(hDlg, pCtx);
        Remember1081(hDlg);
        // Needed because the state of the choice combo depends on which option is selected.
        RefreshConfigurePage(hDlg, pCtx);
        return TRUE;
    }
    case MAKEWPARAM(IDC_SETTING_COMBO, CBN_SELENDOK):
        OnOptionChoice(hDlg, pCtx);
        return TRUE;
    case MAKEWPARAM(IDC_ENCRYPTION_KEY_EDIT, EN_UPDATE): {
        // Once the field is edited without automatic acquisition, it no longer counts as read from
        // the device, and ShowEncryptionKeyText goes back to the stored key.
        if (!pdo->bAutoAcquisition)
            cw->bEncSettingRead = 0;
        BOOL r = CheckEditOnChange(hDlg, pCtx, IDC_ENCRYPTION_KEY_EDIT, 0, 0, 0, kKeyChars);
        if (r != 1)
            return TRUE;
        CHAR text[261] = {};
        GetKeyText(hDlg, text, sizeof text);
        CHAR shown[CONFIGWORK_KEY_BYTES + 1] = {};
        memcpy(shown, cw->szShownEncKey, CONFIGWORK_KEY_BYTES);
        // Filling the field from code raises this notification too. Comparing with the shown key
        // keeps that from marking the sheet as changed.
        if (strcmp(text, shown) != 0)
            NotifyConfigChanged(hDlg);
        SecureZeroMemory(text, sizeof text);
        SecureZeroMemory(shown, sizeof shown);
        return TRUE;
    }
    case IDC_START_UP_E:
        if (pdo->byQuorideck == kQuorideckWeb)
            OpenDeviceWebPage(hDlg, pCtx);
        return TRUE;
    // Opens the web page whatever tool is selected, unlike Start Up above.
    case 1103:
        OpenDeviceWebPage(hDlg, pCtx);
        return TRUE;
    case IDC_MEDIA_TYPE_SETTING:
        // The device module's hook has shown its dialog already.
        FillConfigTrayList(hDlg, pCtx);
        return TRUE;
    case IDC_REFRESH_OPTION:
        RunRefreshAcquisition(hDlg, pCtx);
        return TRUE;
    case IDC_ACQUISITION_SETTING: {
        PDUIMODEL *ui = PdModule()->pUi;
        INT_PTR r = MyPageDialogBox(ui ? ui->hDlgRes : NULL, hDlg, IDD_ACQUISITIONSETTING, AcquisitionSettingDlgProc, pCtx);
        // Other results, such as a cancelled dialog or one that could not be created, start no
        // acquisition.
        if (r == 1)
            RunAfterSettingAcquisition(hDlg, pCtx);
        return TRUE;
    }
    case IDC_MYDIALOGBOX:
        OpenConsumablesDlg(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

void DrawOptionChoice(HWND hDlg, const DRAWITEMSTRUCT *pdis)
{
    // DrawFocusRect inverts, so a pure focus change needs just this call: it draws the rectangle
    // or takes it away. An itemID of -1 means there is no item to paint.
    if (pdis->itemID == (UINT)-1 || pdis->itemAction == ODA_FOCUS) {
        DrawItemFocusRect(pdis);
        return;
    }
    DrawItemBackground(pdis);
    // The item data holds a choice id that has meaning within one option, so the row is looked up
    // in the option selected in the list.
    const DEVOPTIONITEM *r = OptionOfIndex(SelectedDevOptionIndex(hDlg));
    for (LONG k = 0; r && r->pChoices && r->pChoices[k].szKeyword[0]; k++) {
        const OPTROW144 &c = r->pChoices[k];
        if ((ULONG_PTR)c.nId != (ULONG_PTR)(LONG)pdis->itemData)
            continue;
        WCHAR name[49];
        RowName(c.szName, 48, name);
        // The marker is passed only for a choice flagged as unavailable; otherwise 0 goes in its
        // place.
        DrawItemSysIconText(pdis, c.nUnavailable ? c.wMarker : 0, name);
        break;
    }
    if (pdis->itemState & ODS_FOCUS)
        DrawItemFocusRect(pdis);
}

void DrawQuorideck(const DRAWITEMSTRUCT *pdis)
{
    if (pdis->itemID != (UINT)-1 && pdis->itemAction != ODA_FOCUS) {
        DrawItemBackground(pdis);
        // FillQuorideck stored the row's address as item data, so no lookup is needed here.
        const OPTROW144 *r = (const OPTROW144 *)pdis->itemData;
        if (r) {
            WCHAR name[49];
            RowName(r->szName, 48, name);
            DrawItemSysIconText(pdis, r->nUnavailable ? r->wMarker : 0, name);
        }
    }
    // After a full paint the rectangle is drawn only if the combo really has the focus. A focus
    // change or an empty item gets it without that test.
    if (pdis->itemAction == ODA_FOCUS || pdis->itemID == (UINT)-1 ||
        ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
}

BOOL ConfigDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    switch ((LONG)pdis->CtlID) {
    case IDC_HINTICON:
        DrawHintIcon(NULL, pdis);
        return TRUE;
    case IDC_SUMMARY:
        DrawPreviewPane(IDD_CONFIGUREPAGE, hDlg, pdis->hDC, &pdis->rcItem, pCtx);
        return TRUE;
    case IDC_TRAY_LIST:
        DrawMediaTypeListItem(hDlg, pdis, Inst(hDlg) ? Inst(hDlg)->nTrayColumns : 0);
        return TRUE;
    case IDC_SETTING_COMBO:
        DrawOptionChoice(hDlg, pdis);
        return TRUE;
    case IDC_QUORIDECK_COMBO:
        DrawQuorideck(pdis);
        return TRUE;
    default:
        return FALSE;
    }
}

// Rows of the tray list are always painted whole.
LRESULT CALLBACK FullWidthRepaintProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    HWND hPage = GetParent(hWnd);
    // GetDlgState is used instead of Inst, so a message that arrives without a record does not
    // create one.
    const ConfigInst *inst = GetDlgState<ConfigInst>(hPage);
    WNDPROC prev = inst ? inst->pfnTrayProc : NULL;
    // The update region has to be widened before the previous procedure runs, because its
    // BeginPaint takes the region and clears it.
    if (uMsg == WM_PAINT)
        WidenUpdateToRows(hWnd);
    return prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The hook claims a message by setting its last argument, and the caller then returns *pResult at
// once. Without a hook *pResult is left untouched.
BOOL OfferDeviceHook(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, INT_PTR *pResult)
{
    PDUIMODEL *ui = PdModule()->pUi;
    if (!ui || !ui->DDProc.DDProc_DlgProc)
        return FALSE;
    BOOL handled = FALSE;
    *pResult = ui->DDProc.DDProc_DlgProc(IDD_CONFIGUREPAGE, hDlg, uMsg, wParam, lParam, &handled);
    return handled;
}

// A dialog procedure hands the answer to a property sheet notification over in DWLP_MSGRESULT and
// itself returns TRUE.
void SetResult(HWND hDlg, LONG_PTR r)
{
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, r);
}

void OnSetActive(HWND hDlg, PAGECTX *pCtx)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    HWND hSheet = GetParent(hDlg);
    HWND hTab = (HWND)SendMessageW(hSheet, PSM_GETTABCONTROL, 0, 0);
    // Posted, not sent, so the focus moves to the tab after the current notification has been
    // handled.
    if (hTab)
        PostMessageW(hSheet, WM_NEXTDLGCTL, (WPARAM)hTab, TRUE);
    if (!cw || !pdo)
        return;
    HCURSOR old = SetCursor(LoadCursorW(NULL, IDC_WAIT));
    // Loaded on each activation because OnKillActive clears the address.
    LoadPageDevAddress(pCtx);
    // OnApply sets this flag. The next activation uses it up and skips the acquisition; the one
    // after that acquires again.
    if (cw->bJustApplied)
        cw->bJustApplied = 0;
    else
        RunActivationAcquisition(hDlg, pCtx);
    // The lists are filled after the acquisition, so they show the values it left in the record.
    // The choices follow the list because they depend on its selection.
    FillDevOptionList(hDlg, pCtx);
    FillDevOptionChoices(hDlg, pCtx);
    CheckConfigConstraints(hDlg, 0, SelectedDevOptionIndex(hDlg));
    DispHintControl(hDlg, pCtx, IDD_CONFIGUREPAGE);
    CHAR shown[CONFIGWORK_KEY_BYTES];
    StoredKeyText(GetPagePrinter(pCtx), pdo, shown);
    // Stored before the edit field is filled below: that raises EN_UPDATE, whose handler compares
    // with this copy to decide whether the key was changed.
    memcpy(cw->szShownEncKey, shown, sizeof shown);
    SecureZeroMemory(shown, sizeof shown);
    ShowEncryptionCheck(hDlg, pCtx);
    ShowEncryptionKeyText(hDlg, pCtx);
    FillQuorideck(hDlg);
    SelectQuorideckItem(hDlg, pCtx);
    SetCursor(old);
    FillConfigTrayList(hDlg, pCtx);
    // Comes after the check box, the key and the tool are in place, since the refresh derives the
    // enabled states from them.
    RefreshConfigurePage(hDlg, pCtx);
    Remember1081(hDlg);
    const DEVOPTIONITEM *table = Model().pDevOptionTable;
    const BOOL interSV = table && IsDevOptionChoice(pdo, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
    if (ConfigInst *inst = Inst(hDlg))
        inst->bInterSV = interSV;
}

// FALSE keeps the sheet on the page with the focus on *pnFail.
BOOL OnKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFail)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (!cw || !w || !pdo)
        return TRUE;
    memset(w->szDevAddress, 0, sizeof w->szDevAddress);
    cw->bJustApplied = 0;
    // What cannot be changed here (a disabled control: a read-only sheet,
    // a rule) is neither checked nor stored, so it never keeps the person
    // on the page.
    auto changeable = [hDlg](int id) {
        HWND h = GetDlgItem(hDlg, id);
        return h && IsWindowEnabled(h);
    };
    // A disabled combo may have no selection without holding the user here. An enabled one must
    // have a tool selected.
    if (changeable(IDC_QUORIDECK_COMBO) && !StoreQuorideckChoice(hDlg, pCtx)) {
        *pnFail = IDC_QUORIDECK_COMBO;
        return FALSE;
    }
    if (!HasEncryptionKey() || !changeable(IDC_ENCRYPTION_KEY_EDIT))
        return TRUE;
    // With the switch off the text is stored without a check. With it on, a text that fails the
    // check is not stored and the focus goes to the field.
    if (pdo->nEncryptionKey == 0 || CheckEditOnKillFocus(hDlg, pCtx, IDC_ENCRYPTION_KEY_EDIT, 0, 0, 0, kKeyChars)) {
        StoreEncryptionKey(hDlg, pCtx);
        return TRUE;
    }
    *pnFail = IDC_ENCRYPTION_KEY_EDIT;
    return FALSE;
}

void OnApply(HWND hDlg, PAGECTX *pCtx)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (!cw || !pdo)
        return;
    // Stores the key whether or not the field is enabled, unlike OnKillActive, which passes over a
    // disabled field.
    StoreEncryptionKey(hDlg, pCtx);
    cw->bJustApplied = 1;
    const DEVOPTIONITEM *table = Model().pDevOptionTable;
    BOOL interSV = table && IsDevOptionChoice(pdo, table, "DevUserAuthentication", "DevUserAuthentic_InterSV");
    // Acts only when the middle-server answer differs from the one taken at activation. Either
    // direction counts, to the middle server or away from it.
    if (Caps() && Caps()->bInterimAuthenticSetting && interSV != (Inst(hDlg) ? Inst(hDlg)->bInterSV : FALSE)) {
        DeleteControlInfo(GetPagePrinter(pCtx));
        SetControlInfoResetFlag(GetPagePrinter(pCtx), 0);
    }
}

void OnDestroy(HWND hDlg, PAGECTX *pCtx)
{
    CONFIGWORK *cw = GetConfigWork(pCtx);
    PDUIMODEL *ui = PdModule()->pUi;
    if (cw) {
        // The handle is released through the device module's own function, then cleared so it is
        // not released twice.
        if (cw->hUsbStatus && ui && ui->DDProc.DDProc_DeletePrinterStatus_USB)
            ui->DDProc.DDProc_DeletePrinterStatus_USB(cw->hUsbStatus);
        cw->hUsbStatus = NULL;
        // No clear copy of a key outlives the page.
        SecureZeroMemory(cw->szDevEncKey, sizeof cw->szDevEncKey);
        SecureZeroMemory(cw->szShownEncKey, sizeof cw->szShownEncKey);
    }
    // The parent gets WM_DESTROY before its children do. The list's own procedure is put back
    // before the record is reset, or the list's last messages would go to DefWindowProcW and miss
    // its own cleanup.
    if (ConfigInst *inst = GetDlgState<ConfigInst>(hDlg)) {
        HWND hTray = GetDlgItem(hDlg, IDC_TRAY_LIST);
        if (hTray && inst->pfnTrayProc)
            SetWindowLongPtrW(hTray, GWLP_WNDPROC, (LONG_PTR)inst->pfnTrayProc);
        *inst = ConfigInst();
    }
}

}  // namespace

// A view onto bytes inside the sheet's SHEETWORK, not an allocation: it must not be freed, and its
// contents outlast a change of page.
CONFIGWORK *GetConfigWork(const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    return w ? (CONFIGWORK *)(void *)w->byConfigWork : NULL;
}

// Returns the option's slot from the item data, not the row number. The two differ because options
// with fewer than two choices have no row. Without a list or a selection the result is -1.
LONG SelectedDevOptionIndex(HWND hPage)
{
    HWND h = GetDlgItem(hPage, IDC_DEVICE_OPTION_LIST);
    LRESULT sel = h ? SendMessageW(h, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (sel < 0)
        return -1;
    return (LONG)SendMessageW(h, LB_GETITEMDATA, (WPARAM)sel, 0);
}

LONG CheckConfigConstraints(HWND hPage, LONG nCtrlId, LONG nOptionIndex)
{
    return DoConstraints(0, hPage, GetPageToolTip(hPage), nCtrlId, nOptionIndex);
}

// PSM_CHANGED makes the sheet enable its Apply button.
void NotifyConfigChanged(HWND hPage)
{
    SendMessageW(GetParent(hPage), PSM_CHANGED, (WPARAM)hPage, 0);
}

void FillDevOptionList(HWND hPage, PAGECTX *pCtx)
{
    HWND h = GetDlgItem(hPage, IDC_DEVICE_OPTION_LIST);
    const DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (!h || !pdo)
        return;
    // Selection and scroll position are saved across the reset. They still point at the same
    // options, since which rows appear depends on the table and not on the values.
    LRESULT sel = SendMessageW(h, LB_GETCURSEL, 0, 0);
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    LRESULT top = SendMessageW(h, LB_GETTOPINDEX, 0, 0);
    SendMessageW(h, LB_RESETCONTENT, 0, 0);
    for (const DEVOPTIONITEM *r = Model().pDevOptionTable; r && r->szKeyword[0]; r++) {
        LONG n = ChoiceCount(r);
        if (n < 2)
            continue;
        // Room for a name of 48, the tab, a choice name of 48 and the closing zero: 98 of the 99
        // characters.
        WCHAR line[49 + 1 + 49] = {};
        RowName(r->szName, 48, line);
        size_t at = (size_t)lstrlenW(line);
        line[at++] = '\t';
        LONG v = ValueOf(pdo, r);
        // A value outside the choices leaves the part after the tab empty, and the option keeps
        // its row.
        if (v >= 0 && v < n)
            RowName(r->pChoices[v].szName, 48, line + at);
        LRESULT i = SendMessageW(h, LB_INSERTSTRING, (WPARAM)-1, (LPARAM)line);
        if (i >= 0)
            SendMessageW(h, LB_SETITEMDATA, (WPARAM)i, (LPARAM)r->nIndex);
    }
    SendMessageW(h, LB_SETTOPINDEX, (WPARAM)(top > 0 ? top : 0), 0);
    if (sel >= 0)
        SendMessageW(h, LB_SETCURSEL, (WPARAM)sel, 0);
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint what changed meanwhile, so the list is invalidated
    // as a whole.
    InvalidateRect(h, NULL, TRUE);
}

void FillDevOptionChoices(HWND hPage, PAGECTX *pCtx)
{
    HWND h = GetDlgItem(hPage, IDC_SETTING_COMBO);
    const DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (!h)
        return;
    // Emptied before the other checks, so with no option selected the combo does not keep choices
    // of an earlier one.
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    const DEVOPTIONITEM *r = OptionOfIndex(SelectedDevOptionIndex(hPage));
    if (!r || !pdo)
        return;
    LONG n = ChoiceCount(r);
    for (LONG k = 0; k < n; k++) {
        WCHAR name[49];
        RowName(r->pChoices[k].szName, 48, name);
        LRESULT at = SendMessageW(h, CB_INSERTSTRING, (WPARAM)-1, (LPARAM)name);
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r->pChoices[k].nId);
    }
    LONG v = ValueOf(pdo, r);
    // Items were appended in table order, so the stored position serves directly as the combo
    // position. A value outside the choices clears the selection.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)(v >= 0 && v < n ? v : -1), 0);
}

void ShowEncryptionCheck(HWND hPage, PAGECTX *pCtx)
{
    const DEVOPTION *pdo = GetPageDevOption(pCtx);
    if (HasEncryptionKey() && pdo)
        CheckDlgButton(hPage, IDC_ENCRYPTION_KEY, pdo->nEncryptionKey ? BST_CHECKED : BST_UNCHECKED);
}

void ShowEncryptionKeyText(HWND hPage, PAGECTX *pCtx)
{
    const DEVOPTION *pdo = GetPageDevOption(pCtx);
    CONFIGWORK *cw = GetConfigWork(pCtx);
    if (!HasEncryptionKey() || !pdo || !cw)
        return;
    // A setting read from the device takes precedence over the stored key. For kinds other than 1
    // and 2 the field is left as it is.
    if (cw->bEncSettingRead) {
        if (cw->nDevEncKind == 1 || cw->nDevEncKind == 2) {
            CHAR key[CONFIGWORK_KEY_BYTES + 1] = {};
            memcpy(key, cw->szDevEncKey, CONFIGWORK_KEY_BYTES);
            SetKeyText(hPage, key);
            SecureZeroMemory(key, sizeof key);
        }
        return;
    }
    CHAR key[CONFIGWORK_KEY_BYTES];
    StoredKeyText(GetPagePrinter(pCtx), pdo, key);
    SetKeyText(hPage, key);
    SecureZeroMemory(key, sizeof key);
}

// Gives callers outside the unnamed namespace a refresh without access to kConfigPage.
void RefreshConfigurePage(HWND hPage, PAGECTX *pCtx)
{
    RefreshPage(hPage, &kConfigPage, pCtx);
}

namespace {

// What a column of the media list needs: its header with the list's margins
// (six pixels each side), and each cell as the list draws it, the tray's
// and the direction's picture (16 pixels) and a quarter of the dialog base
// unit before the text, two pixels after it.
int TrayColumnNeed(HWND hList, int col, int rows)
{
    WCHAR text[261] = {};
    LVCOLUMNW c = {};
    c.mask = LVCF_TEXT;
    c.pszText = text;
    c.cchTextMax = 261;
    SendMessageW(hList, LVM_GETCOLUMNW, (WPARAM)col, (LPARAM)&c);
    int need = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text) + 12;
    // With a base unit of 8 a first-column cell starts at 16 + 2 = 18, so a text of 50 pixels
    // needs 18 + 50 + 2 = 70. A header of 40 needs 52, and the column's need is 70.
    const int before = (col == 0 || col == 2 ? 16 : 0) + LOWORD(GetDialogBaseUnits()) / 4;
    for (int r = 0; r < rows; r++) {
        LVITEMW it = {};
        it.iSubItem = col;
        it.pszText = text;
        it.cchTextMax = 261;
        // Emptied for each row, so a cell that cannot be read is not measured with the text of the
        // one before.
        text[0] = 0;
        SendMessageW(hList, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&it);
        const int w = before + (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text) + 2;
        if (w > need)
            need = w;
    }
    return need;
}

// The media list's columns are made with room to spare; when together they
// are wider than the list (less its vertical scroll bar while the rows do
// not all fit), the spare room is taken back, the last column's first, so
// that the list shows its columns without a horizontal scroll bar.
void FitTrayColumns(HWND hList)
{
    HWND hHeader = (HWND)SendMessageW(hList, LVM_GETHEADER, 0, 0);
    const int columns = hHeader ? (int)SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0) : 0;
    const int rows = (int)SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
    // The arrays below hold 16 columns. A list with more keeps its widths.
    if (columns <= 0 || columns > 16)
        return;
    const LONG_PTR style = GetWindowLongPtrW(hList, GWL_STYLE);
    RECT cr = {};
    GetClientRect(hList, &cr);
    // The client area leaves out scroll bars that are showing. Adding them back gives the room
    // without bars, whatever the list shows now.
    int width = cr.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const int height = cr.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    RECT hr = {}, row = {};
    GetWindowRect(hHeader, &hr);
    // LVM_GETITEMRECT takes the wanted part of the row in the left member and then writes the
    // rectangle over it.
    row.left = LVIR_BOUNDS;
    const int rowH = rows > 0 && SendMessageW(hList, LVM_GETITEMRECT, 0, (LPARAM)&row) ? row.bottom - row.top : 0;
    // Room for the vertical bar is also kept when the row height is unknown, as in an empty list.
    // With a height of 150 and a header of 20, nine rows of 16 need 144, more than 130, so the bar
    // is counted.
    if (rowH <= 0 || rows * rowH > height - (hr.bottom - hr.top))
        width -= GetSystemMetrics(SM_CXVSCROLL);
    int need[16] = {}, cx[16] = {}, total = 0;
    for (int c = 0; c < columns; c++) {
        need[c] = TrayColumnNeed(hList, c, rows);
        cx[c] = (int)SendMessageW(hList, LVM_GETCOLUMNWIDTH, (WPARAM)c, 0);
        total += cx[c];
    }
    for (int c = columns - 1; c >= 0 && total > width; c--) {
        // Takes the smaller of the column's spare room and the excess. Widths of 100 each with
        // needs of 60, 70 and 80 in a width of 265 are 35 too wide: the last column gives 20, the
        // middle one 15, the first nothing. A column already below its need has nothing to give
        // and is skipped.
        const int take = cx[c] - need[c] < total - width ? cx[c] - need[c] : total - width;
        if (take > 0) {
            cx[c] -= take;
            total -= take;
            SendMessageW(hList, LVM_SETCOLUMNWIDTH, (WPARAM)c, cx[c]);
        }
    }
}

}  // namespace

void FillConfigTrayList(HWND hPage, PAGECTX *pCtx)
{
    // The fill comes first, because fitting measures the cell texts and drawing uses the column
    // count returned here.
    const int columns = FillMediaTypeList(hPage, pCtx);
    if (ConfigInst *inst = Inst(hPage))
        inst->nTrayColumns = columns;
    if (HWND h = GetDlgItem(hPage, IDC_TRAY_LIST)) {
        FitTrayColumns(h);
        InvalidateRect(h, NULL, FALSE);
    }
}

INT_PTR CALLBACK Prc_PrnDeviceOptionProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR r = 0;
    switch (uMsg) {
    case WM_INITDIALOG: {
        // Runs before the subclassing below, because ConfigInit resets the record and would lose
        // the saved procedure.
        r = RunPageProc(&kConfigPage, hDlg, uMsg, wParam, lParam);
        HWND hTray = GetDlgItem(hDlg, IDC_TRAY_LIST);
        ConfigInst *inst = GetDlgState<ConfigInst>(hDlg);
        if (hTray && inst)
            inst->pfnTrayProc =
                (WNDPROC)SetWindowLongPtrW(hTray, GWLP_WNDPROC, (LONG_PTR)FullWidthRepaintProc);
        return r;
    }
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        if (!nm || (nm->code != (UINT)PSN_SETACTIVE && nm->code != (UINT)PSN_KILLACTIVE &&
                    nm->code != (UINT)PSN_APPLY))
            break;
        // The device module sees the notification first. If it claims it, the page's own storing
        // and filling for that notification do not run.
        if (OfferDeviceHook(hDlg, uMsg, wParam, lParam, &r))
            return r;
        HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
        PAGECTX *pCtx = GetPageCtxOrDummy(hDlg);
        if (nm->code == (UINT)PSN_SETACTIVE) {
            OnSetActive(hDlg, pCtx);
            SetResult(hDlg, 0);
        } else if (nm->code == (UINT)PSN_KILLACTIVE) {
            LONG fail = 0;
            if (!OnKillActive(hDlg, pCtx, &fail)) {
                HWND h = GetDlgItem(hDlg, fail);
                // WM_NEXTDLGCTL moves the focus the dialog manager's way, which also keeps the
                // default button right.
                if (h)
                    SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
                // TRUE as the message result keeps the sheet on this page.
                SetResult(hDlg, TRUE);
                return TRUE;
            }
            SetResult(hDlg, FALSE);
        } else {
            OnApply(hDlg, pCtx);
            SetResult(hDlg, PSNRET_NOERROR);
        }
        return TRUE;
    }
    // Owner-drawn controls send this while the dialog is being created, before WM_INITDIALOG, so
    // no page context is used here.
    case WM_MEASUREITEM: {
        if (OfferDeviceHook(hDlg, uMsg, wParam, lParam, &r))
            return r;
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (mis && (mis->CtlID == IDC_SETTING_COMBO || mis->CtlID == IDC_QUORIDECK_COMBO || mis->CtlID == IDC_TRAY_LIST)) {
            mis->itemHeight = 16;
            return TRUE;
        }
        return FALSE;
    }
    case WM_DESTROY:
        // The page's own cleanup goes first, while its state is still attached to the window. The
        // break then lets RunPageProc handle the same message.
        OnDestroy(hDlg, GetStoredPageCtx(hDlg));
        break;
    default:
        break;
    }
    return RunPageProc(&kConfigPage, hDlg, uMsg, wParam, lParam);
}

// Makes ConfigConstrIcons reachable through the registered record, which is private to the unnamed
// namespace.
void RegisterConfigPageConstrIcons(void)
{
    RegisterPageConstrIcons(&kConfigPage);
}
