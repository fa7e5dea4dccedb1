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
#include "constraints/constrcheck.h"
#include "system/sysquery.h"
#include <prsht.h>
#include <string.h>

namespace {

// The switches: check boxes of the installed-options record, in the order
// the page reads them back.  A change of one goes through the engine's
// change sequence; the rules may change other printer-wide settings with
// it, which the refresh shows.
#define SWITCH(id, f)                                                                                          \
    {.nCtrlId = id, .nKind = PAGECTL_CHECK, .wOffset = (WORD)offsetof(DEVOPTION, f),                           \
     .cbField = (WORD)sizeof(((DEVOPTION *)0)->f), .nCapability = -1, .nRecord = PAGEREC_DEVOPTION}
const PAGECTRL kSettingCtrls[] = {
    SWITCH(IDC_USE_EMF_SPOOLING, nEMFSpool),
    SWITCH(IDC_DISPLAY_CONSTRAINT_MESSAGE, nDisplayConstMsg),
    SWITCH(IDC_USE_PRINT_SERVER_PROPERTIES_FORM, nUseServerForm),
    SWITCH(IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_, nFirstSheetAll),
    SWITCH(IDC_HARDENING_SECURITY_MODE, nHardSecurityMode),
    SWITCH(IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, nVerifyAuthentic),
    SWITCH(IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, nPopupAuthenticDlg),
    {},
};
#undef SWITCH

// Every switch is printer-wide: a user without the right to change the
// printer's settings may change none of them.
const LONG kReadOnly[] = {IDC_USE_EMF_SPOOLING,      IDC_DISPLAY_CONSTRAINT_MESSAGE,   IDC_USE_PRINT_SERVER_PROPERTIES_FORM, IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_, IDC_HARDENING_SECURITY_MODE,
                          IDC_VERIFIED_ATTESTATION_BEFORE_PRINT,    IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT,  IDC_CUSTOM_PAPER_SETTING, 0};

const DWORD kHelp[] = {IDC_PRINTER_SETTINGS_LABEL, 8010, IDC_USE_EMF_SPOOLING, 8040, IDC_DISPLAY_CONSTRAINT_MESSAGE, 8050, IDC_USE_PRINT_SERVER_PROPERTIES_FORM, 8060, IDC_CUSTOM_PAPER_SETTING, 8070, IDC_SUMMARY, 11100, IDC_MEDIA_TYPE_SETTING_LINE, 11100,
                       IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_, 8075, IDC_HARDENING_SECURITY_MODE, 8080, IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, 8082, IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, 8084, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, 0, 0};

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

void InitSettingPage(HWND hDlg, PAGECTX *pCtx)
{
    SubclassPreviewPane(IDD_SETTINGPAGE, hDlg, pCtx);
    ResetPreviewPaneScroll(hDlg, pCtx, 0, 0);
    if (!Has(&FEATURECAPS::bFirstSheetAll))
        ShowDlgItem(hDlg, IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_, FALSE);
    if (!Has(&FEATURECAPS::bHardSecurityMode))
        ShowDlgItem(hDlg, IDC_HARDENING_SECURITY_MODE, FALSE);
    if (!Has(&FEATURECAPS::bVerifyAuthentic))
        ShowDlgItem(hDlg, IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, FALSE);
}

// The state refresher; the framework runs the read-only loop after it.
// The boxes are set from their fields first, so that they follow what a
// constraint check changed.
void RefreshSettingPage(HWND hDlg, PAGECTX *pCtx)
{
    const DEVOPTION *d = GetPageDevOption(pCtx);
    if (d)
        for (const PAGECTRL *c = kSettingCtrls; c->nCtrlId; c++)
            SetPageControl(hDlg, c, d);
    BOOL emf = Has(&FEATURECAPS::bEMFSpool);
    ShowDlgItem(hDlg, IDC_USE_EMF_SPOOLING_ICON, emf);
    ShowDlgItem(hDlg, IDC_USE_EMF_SPOOLING, emf);
    // Attestation at print time cannot run through an EMF-spooled printer
    // connection on systems before NT 6.
    BOOL enable = !(emf && d && d->nEMFSpool == 1 && !IsNt6OrLater() && IsPrnConnection(GetPagePrinter(pCtx)));
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_VERIFIED_ATTESTATION_BEFORE_PRINT), enable);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT), enable);
}

BOOL SettingCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) != IDC_CUSTOM_PAPER_SETTING)
        return FALSE;
    // The dialog stores its papers itself: the sheet has nothing to apply
    // for them.
    PDUIMODEL *pUi = PdModule()->pUi;
    MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hDlg, IDD_CUSTOMPAPERSETTING, CustomPaperDlgProc, pCtx);
    return TRUE;
}

// Leaving the page: every switch from its box, hidden or disabled ones too.
BOOL SettingKillActive(HWND hDlg, PAGECTX *pCtx, LONG *)
{
    DEVOPTION *d = GetPageDevOption(pCtx);
    if (d)
        for (const PAGECTRL *c = kSettingCtrls; c->nCtrlId; c++)
            if (GetDlgItem(hDlg, c->nCtrlId))
                SetPageField(d, c, IsDlgButtonChecked(hDlg, c->nCtrlId) == BST_CHECKED ? 1 : 0);
    return TRUE;
}

BOOL SettingDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if ((LONG)pdis->CtlID != IDC_SUMMARY)
        return FALSE;
    DrawPreviewPane(IDD_SETTINGPAGE, hDlg, pdis->hDC, &pdis->rcItem, pCtx);
    return TRUE;
}

const PAGEDEF kSettingPage = {
    .nTemplateId = IDD_SETTINGPAGE, .nKind = PAGEKIND_PRINTER, .nTextTable = CTRLTEXT_SETTINGS,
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
