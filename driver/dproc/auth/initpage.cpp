// The Initialize page: attestation, department administration with its
// access number, and e-mail notification, each with its dialog.
#include "pdbase.h"
#include "auth/initpage.h"
#include "auth/authui.h"
#include "auth/authrules.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "cipher/uicipher.h"
#include "model/helpers.h"
#include "pdmodule.h"

#include <initializer_list>
#include <string.h>

using namespace authui;

namespace {

// Ties three check boxes, their setting buttons and the access number edit to the document's
// OEMDEV record through one page definition, which RunPageProc is given for each message.
// Initialisation shows what the feature set allows, and refresh enables the buttons and the edit
// from the record's flags. Commands open the dialogs, restore the defaults or take over a typed
// number at once. Leaving the page checks the number before the check boxes are stored. The
// handlers share no state but the record, so it must be current before a refresh.
void InitPageInit(HWND hDlg, PAGECTX *pCtx);
void InitPageRefresh(HWND hDlg, PAGECTX *pCtx);
BOOL InitPageCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL InitPageKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId);
// A const array needs extern to be declared ahead of its contents; kInitPage below takes the
// addresses of all three.
extern const PAGECTRL kInitCtrls[];
extern const LONG kInitReadOnly[];
extern const DWORD kInitHelp[];

// Besides driving the page procedure, this definition is handed to the setting dialogs and to the
// change notification.
const PAGEDEF kInitPage = {
    .nTemplateId = IDD_INITIALIZEPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_INITIALIZE,
    .dwHelpContext = 13000, .pHelpIds = kInitHelp, .pReadOnlyIds = kInitReadOnly, .pCtrls = kInitCtrls,
    .pszClipName = WSTR("Initialize Tab"), .pfnInit = InitPageInit, .pfnRefresh = InitPageRefresh,
    .pfnCommand = InitPageCommand, .pfnKillActive = InitPageKillActive,
};

// ---- the Initialize page ----------------------------------------------------------

extern const PAGECTRL kInitCtrls[] = {
    {.nCtrlId = IDC_USERAUTHENTICATION, .nKind = PAGECTL_CHECK, FIELD(bUserAuthentication), .nCapability = -1},
    {.nCtrlId = IDC_ACCOUNTTRACK, .nKind = PAGECTL_CHECK, FIELD(bAccountTracking), .nCapability = -1},
    {.nCtrlId = IDC_EMAILNOTIFY, .nKind = PAGECTL_CHECK, FIELD(bEmailNotify), .nCapability = -1},
    {},
};
extern const LONG kInitReadOnly[] = {IDC_USERAUTHENTICATION, IDC_USERAUTHENTICATIONSETTING, IDC_ACCOUNTTRACK,
                              IDC_ACCOUNTTRACKSETTING, IDC_ACCESS_NUMBER, IDC_EMAILNOTIFY,
                              IDC_EMAILNOTIFICATIONSETTING, IDC_DEFAULT, 0};
extern const DWORD kInitHelp[] = {IDC_USERAUTHENTICATION, 13010, IDC_USERAUTHENTICATIONSETTING, 13020,
                           IDC_ACCOUNTTRACK, 13030, IDC_ACCOUNTTRACKSETTING, 13040,
                           IDC_ACCESS_NUMBER, 13050, IDC_EMAILNOTIFY, 13060,
                           IDC_EMAILNOTIFICATIONSETTING, 13070, IDC_DEFAULT, 9510, 0, 0};

void ReadAccessNumber(HWND hDlg, OEMDEV *pOem)
{
    CHAR text[5] = {};
    GetTextA(hDlg, IDC_ACCESS_NUMBER, text, sizeof text);
    // Cleared first, since "12" typed over "1234" must not leave old digits behind the new end.
    memset(pOem->szAccessNumber, 0, sizeof pOem->szAccessNumber);
    PdCopyText(pOem->szAccessNumber, sizeof pOem->szAccessNumber, text, 4);
}

void InitPageInit(HWND hDlg, PAGECTX *pCtx)
{
    // Four characters match the 5-byte buffers used for the number here; GetTextA would give an
    // empty string for a text that does not fit.
    SendDlgItemMessageW(hDlg, IDC_ACCESS_NUMBER, EM_LIMITTEXT, 4, 0);
    const FEATURECAPS *c = Caps();
    // Without a feature set all four flags are FALSE and the optional controls stay hidden.
    BOOL user = c && c->bUserAuthentication, track = c && c->bAccountTrackSetting,
         multi = c && c->bMultiDepartmentMng, mail = c && c->bEmailNotify;
    Show(hDlg, IDC_USERAUTHENTICATION, user);
    Show(hDlg, IDC_USERAUTHENTICATIONSETTING, user);
    Show(hDlg, IDC_ACCOUNTTRACK, track);
    // With department tracking, the page shows either this button or the access number controls,
    // never both: bMultiDepartmentMng selects the button, otherwise the number is typed on the
    // page itself.
    Show(hDlg, IDC_ACCOUNTTRACKSETTING, track && multi);
    for (int id : {IDC_DEPARTMENTPASSWORD, IDC_ACCESS_NUMBER, IDC_DEPARTMENTPASSWORDRANGE})
        Show(hDlg, id, track && !multi);
    Show(hDlg, IDC_EMAILNOTIFY, mail);
    Show(hDlg, IDC_EMAILNOTIFICATIONSETTING, mail);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem) {
        // The copy guarantees a terminator after at most four bytes of the record's field.
        CHAR n[5] = {};
        PdCopyText(n, sizeof n, pOem->szAccessNumber, 4);
        SetTextA(hDlg, IDC_ACCESS_NUMBER, n);
    }
}

void InitPageRefresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // The state comes from the record and not from the check boxes. EnableVisible also keeps
    // controls hidden by InitPageInit disabled.
    EnableVisible(hDlg, IDC_USERAUTHENTICATIONSETTING, pOem->bUserAuthentication != 0);
    EnableVisible(hDlg, IDC_ACCOUNTTRACKSETTING, pOem->bAccountTracking != 0);
    EnableVisible(hDlg, IDC_ACCESS_NUMBER, pOem->bAccountTracking != 0);
    EnableVisible(hDlg, IDC_EMAILNOTIFICATIONSETTING, pOem->bEmailNotify != 0);
}

// The access number warning: caption row 1; row 2 with every backslash a
// line feed and the character after it a blank, two line feeds, row 246.
void AccessNumberWarning(HWND hDlg)
{
    WCHAR caption[290] = {}, row2[290] = {}, row246[290] = {}, text[600] = {};
    LoadMsgString(1, caption, 290);
    LoadMsgString(2, row2, 290);
    LoadMsgString(246, row246, 290);
    size_t n = 0;
    // A pass adds at most two characters, so n ends at 581 or less. The two line feeds make 583,
    // and the second loop stops at 598, which leaves zeros at the end of the 600.
    for (size_t i = 0; row2[i] && n < 580; i++) {
        // The character after a backslash is swallowed: the four characters a, backslash, n, b
        // become a, line feed, blank, b.
        if (row2[i] == '\\') {
            text[n++] = '\n';
            // A backslash at the very end gives only the line feed; stepping over the terminator
            // would run past the text.
            if (row2[i + 1]) {
                text[n++] = ' ';
                i++;
            }
        } else {
            text[n++] = row2[i];
        }
    }
    text[n++] = '\n';
    text[n++] = '\n';
    for (size_t i = 0; row246[i] && n < 598; i++)
        text[n++] = row246[i];
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

BOOL InitPageKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    // The check works on the record's copy, so the typed number is in the record even when it is
    // refused.
    ReadAccessNumber(hDlg, pOem);
    if (!IsValidAccessNumber(pOem->szAccessNumber)) {
        AccessNumberWarning(hDlg);
        *pnFailId = IDC_ACCESS_NUMBER;
        return FALSE;
    }
    // The check boxes are stored only once the number has passed. The comparison turns the button
    // state into 0 or 1.
    pOem->bUserAuthentication = IsDlgButtonChecked(hDlg, IDC_USERAUTHENTICATION) == BST_CHECKED;
    pOem->bAccountTracking = IsDlgButtonChecked(hDlg, IDC_ACCOUNTTRACK) == BST_CHECKED;
    pOem->bEmailNotify = IsDlgButtonChecked(hDlg, IDC_EMAILNOTIFY) == BST_CHECKED;
    return TRUE;
}

BOOL InitPageCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // The whole wParam is compared, so the cases match a plain click with notification code 0.
    // Notifications of the edit carry a code in the high word and fall through to the test after
    // the switch.
    switch (wParam) {
    case IDC_USERAUTHENTICATIONSETTING:
        OpenAttestationSettingDlg(hDlg, &kInitPage, pCtx);
        return TRUE;
    case IDC_ACCOUNTTRACKSETTING:
        OpenAccountTrackSettingDlg(hDlg, &kInitPage, pCtx);
        return TRUE;
    case IDC_EMAILNOTIFICATIONSETTING:
        OpenEmailAddressSettingDlg(hDlg, &kInitPage, pCtx);
        return TRUE;
    case IDC_DRIVERVERSION:
        return TRUE;
    case IDC_DEFAULT: {
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pOem || !pDef)
            return TRUE;
        SetFocus(GetDlgItem(hDlg, IDC_DEFAULT));
        // Must be worked out before the copies below, after which the two records no longer differ
        // in these fields.
        const BOOL changed = strncmp(pOem->szAccessNumber, pDef->szAccessNumber, 4) != 0 ||
                             pOem->bUserAuthentication != pDef->bUserAuthentication ||
                             pOem->bAccountTracking != pDef->bAccountTracking ||
                             pOem->bEmailNotify != pDef->bEmailNotify;
        memcpy(pOem->szAccessNumber, pDef->szAccessNumber, sizeof pOem->szAccessNumber);
        pOem->bUserAuthentication = pDef->bUserAuthentication;
        pOem->bAccountTracking = pDef->bAccountTracking;
        pOem->bEmailNotify = pDef->bEmailNotify;
        CHAR n[5] = {};
        PdCopyText(n, sizeof n, pDef->szAccessNumber, 4);
        // The record already holds the number, so its change handler finds
        // nothing new: the sheet is told here when anything changed.
        SetTextA(hDlg, IDC_ACCESS_NUMBER, n);
        // Stops at the zeroed last entry of the table; each check box is set from the record just
        // changed.
        for (const PAGECTRL *c = kInitCtrls; c->nCtrlId; c++)
            SetPageControl(hDlg, c, pOem);
        // The enabled states depend on the restored flags, so they are brought up to date after
        // the copies.
        RefreshPage(hDlg, &kInitPage, pCtx);
        if (changed)
            NotifyPageChanged(hDlg, &kInitPage, pCtx);
        InvalidateRect(hDlg, NULL, FALSE);
        return TRUE;
    }
    default:
        break;
    }
    // Setting the text from code raises EN_CHANGE as well. Comparing the number before and after
    // tells that from typing: "1234" written back over "1234" reports nothing, while "123" marks
    // the page as changed.
    if (LOWORD(wParam) == IDC_ACCESS_NUMBER && HIWORD(wParam) == EN_CHANGE && pOem) {
        CHAR old[5] = {};
        // Saved first because ReadAccessNumber overwrites the record's field.
        PdCopyText(old, sizeof old, pOem->szAccessNumber, 4);
        ReadAccessNumber(hDlg, pOem);
        if (strcmp(old, pOem->szAccessNumber) != 0)
            NotifyPageChanged(hDlg, &kInitPage, pCtx);
        return TRUE;
    }
    return FALSE;
}


}  // namespace

INT_PTR CALLBACK Prc_DocInitializeProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kInitPage, hDlg, uMsg, wParam, lParam);
}
