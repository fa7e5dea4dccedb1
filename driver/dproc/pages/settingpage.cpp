// The Setting page of the printer sheet (template 157): seven printer-wide
// switches of the installed-options record and the button of the Custom
// Paper Setting dialog.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "pageframe/pagewnd.h"
#include "pages/prndlgs.h"
#include "devmode/devoption.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <prsht.h>
#include <string.h>

namespace {

const LONG kIdEmfSpool = 2266;
const LONG kIdConstMsg = 1106;
const LONG kIdServerForm = 1238;
const LONG kIdFirstSheetAll = 1864;
const LONG kIdHardSecurity = 1863;
const LONG kIdVerifyAuth = 2189;
const LONG kIdPopupAuth = 2190;
const LONG kIdCustomPaper = 1232;
const LONG kIdEmfStop = 2503;
const LONG kIdSummary = 1104;

// A switch: its box and its field of the installed-options record.
struct Switch {
    LONG nCtrlId;
    size_t offset;
};
// In the order the page reads them back.
const Switch kSwitches[] = {
    {kIdEmfSpool, offsetof(DEVOPTION, nEMFSpool)},
    {kIdConstMsg, offsetof(DEVOPTION, nDisplayConstMsg)},
    {kIdServerForm, offsetof(DEVOPTION, nUseServerForm)},
    {kIdFirstSheetAll, offsetof(DEVOPTION, nFirstSheetAll)},
    {kIdHardSecurity, offsetof(DEVOPTION, nHardSecurityMode)},
    {kIdVerifyAuth, offsetof(DEVOPTION, nVerifyAuthentic)},
    {kIdPopupAuth, offsetof(DEVOPTION, nPopupAuthenticDlg)},
};

// Every switch is printer-wide: a user without the right to change the
// printer's settings may change none of them.
const LONG kReadOnly[] = {kIdEmfSpool,      kIdConstMsg,   kIdServerForm, kIdFirstSheetAll, kIdHardSecurity,
                          kIdVerifyAuth,    kIdPopupAuth,  kIdCustomPaper, 0};

const DWORD kHelp[] = {1083, 8010, 2266, 8040, 1106, 8050, 1238, 8060, 1232, 8070, 1104, 11100, 1200, 11100,
                       1864, 8075, 1863, 8080, 2189, 8082, 2190, 8084, 1015, (DWORD)-1, 1016, (DWORD)-1, 0, 0};

const FEATURECAPS *Caps()
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    return fs ? &fs->caps : NULL;
}

bool Has(LONG FEATURECAPS::*cap)
{
    const FEATURECAPS *c = Caps();
    return c && c->*cap;
}

SHORT GetSwitch(const DEVOPTION *d, const Switch &s)
{
    SHORT v;
    memcpy(&v, (const BYTE *)d + s.offset, sizeof v);
    return v;
}

void PutSwitch(DEVOPTION *d, const Switch &s, SHORT v)
{
    memcpy((BYTE *)d + s.offset, &v, sizeof v);
}

const Switch *FindSwitch(LONG id)
{
    for (const Switch &s : kSwitches)
        if (s.nCtrlId == id)
            return &s;
    return NULL;
}

void SetBox(HWND hDlg, const Switch &s, const DEVOPTION *d)
{
    CheckDlgButton(hDlg, s.nCtrlId, GetSwitch(d, s) ? BST_CHECKED : BST_UNCHECKED);
}

SHORT BoxState(HWND hDlg, LONG id)
{
    return IsDlgButtonChecked(hDlg, id) == BST_CHECKED ? 1 : 0;
}

void InitSettingPage(HWND hDlg, PAGECTX *pCtx)
{
    SubclassPreviewPane(IDD_SETTINGPAGE_157, hDlg, pCtx);
    ResetPreviewPaneScroll(hDlg, pCtx, 0, 0);
    if (!Has(&FEATURECAPS::bFirstSheetAll))
        ShowDlgItem(hDlg, kIdFirstSheetAll, FALSE);
    if (!Has(&FEATURECAPS::bHardSecurityMode))
        ShowDlgItem(hDlg, kIdHardSecurity, FALSE);
    if (!Has(&FEATURECAPS::bVerifyAuthentic))
        ShowDlgItem(hDlg, kIdVerifyAuth, FALSE);
}

// The state refresher; the framework runs the read-only loop after it.
// The boxes are set from their fields first, so that they follow what a
// constraint check changed.
void RefreshSettingPage(HWND hDlg, PAGECTX *pCtx)
{
    const DEVOPTION *d = GetPageDevOption(pCtx);
    if (d)
        for (const Switch &s : kSwitches)
            SetBox(hDlg, s, d);
    BOOL emf = Has(&FEATURECAPS::bEMFSpool);
    ShowDlgItem(hDlg, kIdEmfStop, emf);
    ShowDlgItem(hDlg, kIdEmfSpool, emf);
    // Attestation at print time cannot run through an EMF-spooled printer
    // connection on systems before NT 6.
    BOOL enable = !(emf && d && d->nEMFSpool == 1 && !IsWinNT6OrLater() && IsPrnConnection(GetPagePrinter(pCtx)));
    EnableVisibleWnd(GetDlgItem(hDlg, kIdVerifyAuth), enable);
    EnableVisibleWnd(GetDlgItem(hDlg, kIdPopupAuth), enable);
}

extern const PAGEDEF kSettingPage;

void AfterSwitch(HWND hDlg, PAGECTX *pCtx, BOOL changed)
{
    DispHintControl(hDlg, pCtx, IDD_SETTINGPAGE_157);
    if (changed)
        NotifyPageChanged(hDlg, &kSettingPage, pCtx);
    RefreshPage(hDlg, &kSettingPage, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

BOOL SettingCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    LONG id = LOWORD(wParam);
    if (id == kIdCustomPaper) {
        // The dialog stores its papers itself: the sheet has nothing to
        // apply for them.
        PDUIMODEL *pUi = PdModule()->pUi;
        MyDialogBox(pUi ? pUi->hDlgRes : NULL, hDlg, IDD_CUSTOMPAPERSETTING, CustomPaperDlgProc, (LPARAM)pCtx);
        return TRUE;
    }
    const Switch *s = FindSwitch(id);
    DEVOPTION *d = GetPageDevOption(pCtx);
    if (!s)
        return FALSE;
    if (!d)
        return TRUE;
    SHORT old = GetSwitch(d, *s);
    if (id == kIdEmfSpool) {
        // The rules may change other printer-wide settings with it: a No
        // to their question puts the whole record back.
        DEVOPTION saved;
        memcpy(&saved, d, sizeof saved);
        PutSwitch(d, *s, BoxState(hDlg, id));
        LONG r = CheckPageConstraints(hDlg, id);
        if (r == 100)
            memcpy(d, &saved, sizeof saved);
        else if (r == 101)
            PutSwitch(d, *s, old);
        if (r == 100 || r == 101)
            SetBox(hDlg, *s, d);
    } else {
        PutSwitch(d, *s, BoxState(hDlg, id));
        LONG r = CheckPageConstraints(hDlg, id);
        if (r == 100 || r == 101) {
            PutSwitch(d, *s, old);
            SetBox(hDlg, *s, d);
        }
    }
    AfterSwitch(hDlg, pCtx, GetSwitch(d, *s) != old);
    return TRUE;
}

BOOL SettingKillActive(HWND hDlg, PAGECTX *pCtx, LONG *)
{
    DEVOPTION *d = GetPageDevOption(pCtx);
    if (d)
        for (const Switch &s : kSwitches)
            if (GetDlgItem(hDlg, s.nCtrlId))
                PutSwitch(d, s, BoxState(hDlg, s.nCtrlId));
    return TRUE;
}

BOOL SettingDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if ((LONG)pdis->CtlID != kIdSummary)
        return FALSE;
    DrawPreviewPane(IDD_SETTINGPAGE_157, hDlg, pdis->hDC, &pdis->rcItem, pCtx);
    return TRUE;
}

const PAGECTRL kSettingCtrls[] = {{}};

const PAGEDEF kSettingPage = {
    .nTemplateId = IDD_SETTINGPAGE_157, .nKind = PAGEKIND_PRINTER, .nTextTable = CTRLTEXT_SETTINGS,
    .dwHelpContext = 8000, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kSettingCtrls,
    .pszClipName = WSTR("Setting"), .pfnInit = InitSettingPage, .pfnRefresh = RefreshSettingPage,
    .pfnCommand = SettingCommand, .pfnKillActive = SettingKillActive, .pfnDrawItem = SettingDrawItem,
};

}  // namespace

INT_PTR CALLBACK Prc_PrnSettingsProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NOTIFY && lParam && ((const NMHDR *)lParam)->code == (UINT)PSN_SETACTIVE)
        ResetPreviewPaneScroll(hDlg, GetPageCtxOrDummy(hDlg), 0, 0);
    return RunPageProc(&kSettingPage, hDlg, uMsg, wParam, lParam);
}
