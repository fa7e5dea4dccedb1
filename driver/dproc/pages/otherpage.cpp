// The Other page of the document sheet (template 187): the spreadsheet and
// presentation job controls, the e-mail notice with its address, the
// rectangle output mode and the Version button.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "auth/authui.h"
#include "auth/authrules.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pages/otherpage.h"
#include "pages/versionpage.h"
#include "userreg/credstore.h"
#include "system/sysquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

#include <initializer_list>
#include <string.h>

using namespace authui;

namespace {

void OtherInit(HWND hDlg, PAGECTX *pCtx);
void OtherRefresh(HWND hDlg, PAGECTX *pCtx);
BOOL OtherCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL OtherKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId);
void OtherApply(HWND hDlg, PAGECTX *pCtx);
BOOL OtherDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);
void ShowSheetValues(HWND hDlg, PAGECTX *pCtx);
// These tables are declared ahead because kOtherPage takes their addresses while the tables are
// defined after it. The extern is needed, since a const array cannot otherwise be declared without
// its contents.
extern const PAGECTRL kOtherCtrls[];
extern const LONG kOtherReadOnly[];
extern const DWORD kOtherHelp[];

const PAGEDEF kOtherPage = {
    .nTemplateId = IDD_OTHERPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_OTHER, .nLogoIndex = 1,
    .dwHelpContext = 9200, .pHelpIds = kOtherHelp, .pReadOnlyIds = kOtherReadOnly, .pCtrls = kOtherCtrls,
    .pszClipName = WSTR("Other"), .pfnInit = OtherInit, .pfnRefresh = OtherRefresh, .pfnCommand = OtherCommand,
    .pfnKillActive = OtherKillActive, .pfnApply = OtherApply, .pfnDrawItem = OtherDrawItem,
    .pfnEnter = ShowSheetValues,
};

// The switches kept in the private record.  Their features are shown and
// hidden by the page's set-up (the rectangle switch may take the e-mail
// line), not by the table.
extern const PAGECTRL kOtherCtrls[] = {
    {.nCtrlId = IDC_OVERLAYFORPPT, .nKind = PAGECTL_CHECK, FIELD(bPPTRmvWhiteBkg), .nCapability = -1,
     .nPictureId = IDC_OVERLAYFORPPT_ICON},
    {.nCtrlId = IDC_RECTOUTMODE, .nKind = PAGECTL_CHECK, FIELD(bRectOutMode), .nCapability = -1,
     .nPictureId = IDC_RECTOUTMODE_ICON},
    {.nCtrlId = IDC_EMAILNOTIFY, .nKind = PAGECTL_CHECK, FIELD(bEmailNotify), .nCapability = -1},
    {},
};
// The list ends with 0, so a new control id must go in front of it.
extern const LONG kOtherReadOnly[] = {IDC_PREVIEW,    IDC_SETTING_ICON_PANEL,   IDC_VIEWTOGGLE,    IDC_FAVOURITE_SETTINGS_GROUP,
                                      IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT,   IDC_EXCELJOBCTRL,
                                      IDC_OVERLAYFORPPT, IDC_EMAILNOTIFY, IDC_EMAIL_ADDRESS,   IDC_RECTOUTMODE,
                                      IDC_DEFAULT,    0};
// Pairs of a control id and its help id, closed by a pair of zeros; (DWORD)-1 marks a control
// without help. An odd number of entries would shift each pair after it.
extern const DWORD kOtherHelp[] = {
    IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1,
    IDC_EASYSETEDIT_LINE, (DWORD)-1, IDC_SEPARATOR_LINE, (DWORD)-1, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1,
    IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580, IDC_EASYSETEDIT, 9590,
    IDC_DRIVERVERSION, 9230, IDC_EXCELJOBCTRL, 9210, IDC_EXCELJOBCTRL_ICON, 9210, IDC_OVERLAYFORPPT, 9220,
    IDC_OVERLAYFORPPT_ICON, 9220, IDC_EMAILNOTIFY_ICON, 13060, IDC_EMAILNOTIFY, 13060, IDC_EMAIL_ADDRESS, 1330,
    IDC_RECTOUTMODE, 9240, IDC_RECTOUTMODE_ICON, 9240, IDC_WEBBUTTON, 9520, IDC_DEFAULT, 9510,
    IDC_VIEWTOGGLE, 11000, 0, 0};

// The address field takes at most 127 bytes (the record's field has one
// more for its terminator).
const size_t kMailMax = 127;

// The argument picks the capability field to read. When Caps() gives null the feature counts as
// lacking, so the page hides its controls.
BOOL HasCap(LONG FEATURECAPS::*cap)
{
    const FEATURECAPS *c = Caps();
    return c && c->*cap;
}

// The user's spreadsheet job control as the sheet keeps it for the pages.
LONG GetExcelValue(PAGECTX *pCtx)
{
    // Without a work area the value reads as 0, which is off. The offset 1021 is not a multiple of
    // 4, so the value is copied by bytes and not read through a LONG pointer.
    LONG v = 0;
    if (SHEETWORK *w = GetPageWork(pCtx))
        memcpy(&v, (const BYTE *)w + OTHER_EXCEL_WORK_OFFSET, sizeof v);
    return v;
}

void SetExcelValue(PAGECTX *pCtx, LONG v)
{
    // Without a work area the value is dropped, and GetExcelValue goes on giving 0.
    if (SHEETWORK *w = GetPageWork(pCtx))
        memcpy((BYTE *)w + OTHER_EXCEL_WORK_OFFSET, &v, sizeof v);
}

void SetEmailNotificationCheck(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    CheckDlgButton(hDlg, IDC_EMAILNOTIFY, pOem && pOem->bEmailNotify ? BST_CHECKED : BST_UNCHECKED);
}

void ShowAddress(HWND hDlg, const OEMDEV *pOem)
{
    // The buffer starts as 128 zero bytes and at most 127 are copied in, so the text is terminated
    // even when the record's field is full.
    CHAR text[kMailMax + 1] = {};
    memcpy(text, pOem->szEmailAddress, PdTextLen(pOem->szEmailAddress, kMailMax));
    SetTextA(hDlg, IDC_EMAIL_ADDRESS, text);
}

void StoreAddress(OEMDEV *pOem, const CHAR *text)
{
    // The whole field is cleared first, so a shorter address leaves no tail of the longer one
    // before it, and the byte after the copied text is the terminator.
    memset(pOem->szEmailAddress, 0, sizeof pOem->szEmailAddress);
    memcpy(pOem->szEmailAddress, text, PdTextLen(text, kMailMax));
}

// Puts control nId on the place of control nPlaceId.
void MoveOnto(HWND hDlg, int nId, int nPlaceId)
{
    HWND h = GetDlgItem(hDlg, nId);
    RECT rc;
    if (!h || !GetDlgItemRect(hDlg, nPlaceId, &rc))
        return;
    // MoveWindow takes the position in the dialog's client coordinates, so the rectangle has to be
    // in those too. The control takes over the size of the other one as well as its place.
    MoveWindow(h, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

// Fits the page to the model once. The moves onto the e-mail line come before StoreStopIconRect,
// which has to see the final places of the icons.
void OtherInit(HWND hDlg, PAGECTX *pCtx)
{
    const BOOL excel = HasCap(&FEATURECAPS::bExcelJobCtrl), rect = HasCap(&FEATURECAPS::bRectOutMode),
               mail = HasCap(&FEATURECAPS::bEmailNotify);
    if (!excel) {
        ShowDlgItem(hDlg, IDC_EXCELJOBCTRL, FALSE);
        ShowDlgItem(hDlg, IDC_EXCELJOBCTRL_ICON, FALSE);
    }
    if (!rect) {
        ShowDlgItem(hDlg, IDC_RECTOUTMODE, FALSE);
        ShowDlgItem(hDlg, IDC_RECTOUTMODE_ICON, FALSE);
    } else if (!mail) {
        // The rectangle switch takes the line of the e-mail switch.
        MoveOnto(hDlg, IDC_RECTOUTMODE_ICON, IDC_EMAILNOTIFY_ICON);
        MoveOnto(hDlg, IDC_RECTOUTMODE, IDC_EMAILNOTIFY);
        ShowDlgItem(hDlg, IDC_RECTOUTMODE_ICON, TRUE);
        ShowDlgItem(hDlg, IDC_RECTOUTMODE, TRUE);
    }
    if (!mail) {
        for (int id : {IDC_EMAILNOTIFY, IDC_EMAIL_ADDRESS, IDC_EMAILNOTIFY_ICON})
            ShowDlgItem(hDlg, id, FALSE);
    } else {
        for (int id : {IDC_EMAILNOTIFY, IDC_EMAIL_ADDRESS, IDC_EMAILNOTIFY_ICON})
            ShowDlgItem(hDlg, id, TRUE);
        SetEmailNotificationCheck(hDlg, pCtx);
        // The limit counts characters, not bytes: 127 double-byte characters would make 254 bytes.
        // HandleAddressUpdate therefore cuts by bytes as well.
        SendDlgItemMessageW(hDlg, IDC_EMAIL_ADDRESS, EM_LIMITTEXT, kMailMax, 0);
        if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
            ShowAddress(hDlg, pOem);
    }
    CheckDlgButton(hDlg, IDC_EXCELJOBCTRL, GetExcelValue(pCtx) ? BST_CHECKED : BST_UNCHECKED);
    // The icons' places after the moves.
    StoreStopIconRect(hDlg);
}

void OtherRefresh(HWND hDlg, PAGECTX *pCtx)
{
    EnableDevWebPageButton(hDlg, pCtx);
    if (HasCap(&FEATURECAPS::bEmailNotify)) {
        HWND h = GetDlgItem(hDlg, IDC_EMAIL_ADDRESS);
        // The address can be edited only while the e-mail box is ticked. This stands before the
        // read-only loop, so the loop has the later word on the field.
        if (h)
            EnableVisibleWnd(h, IsDlgButtonChecked(hDlg, IDC_EMAILNOTIFY) == BST_CHECKED);
    }
    RunReadOnlyLoop(hDlg, &kOtherPage, pCtx);
    // The two job controls show their values but are never changed here.
    EnableWindow(GetDlgItem(hDlg, IDC_EXCELJOBCTRL), FALSE);
    // Both boxes are disabled after RunReadOnlyLoop so that nothing the loop does to them can
    // leave them enabled.
    EnableWindow(GetDlgItem(hDlg, IDC_OVERLAYFORPPT), FALSE);
}

// Moves the e-mail box and the address into the record and then checks them. FALSE holds the user
// on the page, with the address named as the control at fault; without a record there is nothing
// to check and the page may be left.
BOOL OtherKillActive(HWND hDlg, PAGECTX *pCtx, LONG *pnFailId)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    // The record is written before the checks, so it holds the new values even when the page
    // refuses to be left.
    pOem->bEmailNotify = IsDlgButtonChecked(hDlg, IDC_EMAILNOTIFY) == BST_CHECKED ? 1 : 0;
    CHAR text[261] = {};
    GetTextA(hDlg, IDC_EMAIL_ADDRESS, text, sizeof text);
    text[CutMailAddressLength(text, strlen(text))] = 0;
    StoreAddress(pOem, text);
    // A ticked box with an empty address gets its own message. Every other case goes through
    // IsValidMailAddress, also when the box is clear.
    if (pOem->bEmailNotify == 1 && !text[0])
        MyMessageBox(hDlg, 1, 3, 110, MB_ICONWARNING, 0, 0);
    else if (IsValidMailAddress(text))
        return TRUE;
    else
        MyMessageBox(hDlg, 1, 221, 0, MB_ICONWARNING, 0, 0);
    *pnFailId = IDC_EMAIL_ADDRESS;
    return FALSE;
}

// The spreadsheet job control goes to the user's key of the printer; a user
// without that key keeps nothing.
void OtherApply(HWND hDlg, PAGECTX *pCtx)
{
    (void)hDlg;
    WCHAR path[MAX_PATH];
    HKEY key = NULL;
    // The path is built first, and the key is opened only when that worked. On either failure no
    // key is open, so there is nothing to close.
    if (!BuildUserRegPath(GetPagePrinter(pCtx), path) ||
        RegOpenKeyW(HKEY_CURRENT_USER, path, &key) != ERROR_SUCCESS)
        return;
    DWORD v = (DWORD)GetExcelValue(pCtx);
    RegSetValueExW(key, WSTR("ExcelJobCtrl"), 0, REG_DWORD, (const BYTE *)&v, sizeof v);
    RegCloseKey(key);
}

// TRUE tells the caller that the item is dealt with although nothing was painted; FALSE leaves the
// other items to the caller.
BOOL OtherDrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    (void)hDlg;
    (void)pCtx;
    // The place of the e-mail icon stays empty.
    return pdis->CtlID == IDC_EMAILNOTIFY_ICON;
}

void HandleExcel(HWND hDlg, PAGECTX *pCtx)
{
    // The old value has to be read before SetExcelValue overwrites it, or the comparison below
    // could never find a change.
    LONG old = GetExcelValue(pCtx), v = IsDlgButtonChecked(hDlg, IDC_EXCELJOBCTRL) == BST_CHECKED ? 1 : 0;
    SetExcelValue(pCtx, v);
    DispHintControl(hDlg, pCtx, IDD_OTHERPAGE);
    // No preset setting: the sheet is told, the preset selection stays.
    if (v != old)
        SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
    RefreshPage(hDlg, &kOtherPage, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

// The address is cut to 127 bytes while it is typed or pasted (126 when the
// 127th byte would start a double-byte character).
void HandleAddressUpdate(HWND hDlg, PAGECTX *pCtx)
{
    CHAR text[261] = {};
    GetTextA(hDlg, IDC_EMAIL_ADDRESS, text, sizeof text);
    size_t n = strlen(text), cut = CutMailAddressLength(text, n);
    // Setting the shortened text can raise EN_UPDATE again. That second pass finds nothing left to
    // cut and returns here, which ends the recursion.
    if (cut >= n)
        return;
    DWORD start = 0, end = 0;
    // The selection is read before the text is replaced, because replacing it moves the caret; it
    // is put back afterwards so that the user can go on typing at the same place.
    SendDlgItemMessageW(hDlg, IDC_EMAIL_ADDRESS, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    text[cut] = 0;
    SetTextA(hDlg, IDC_EMAIL_ADDRESS, text);
    SendDlgItemMessageW(hDlg, IDC_EMAIL_ADDRESS, EM_SETSEL, start, end);
    NotifyPageChanged(hDlg, &kOtherPage, pCtx);
}

// Puts back the table's switches, then the job control, then the address. Only a switch or job
// control that really differed sets changed, and only then do the constraints run and the sheet
// hear of it.
void HandleDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *pOem = GetPageOEMDev(pCtx), *pDef = GetDefaultOEMDev(pCtx);
    if (!pOem || !pDef)
        return;
    BOOL changed = FALSE;
    // The empty last row of kOtherCtrls, with control id 0, ends the loop. A switch added to the
    // table is reset here without further code.
    for (const PAGECTRL *c = kOtherCtrls; c->nCtrlId; c++) {
        LONG d = GetPageField(pDef, c);
        if (d == GetPageField(pOem, c))
            continue;
        SetPageField(pOem, c, d);
        SetPageControl(hDlg, c, pOem);
        changed = TRUE;
    }
    // In any other program the job control keeps its value. In Explorer it goes back to the
    // model's value, or to 0 when there is no feature set.
    if (IsExplorerProcess()) {
        const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
        LONG d = pfs ? pfs->nExcelJobCtrl : 0;
        if (d != GetExcelValue(pCtx)) {
            SetExcelValue(pCtx, d);
            CheckDlgButton(hDlg, IDC_EXCELJOBCTRL, d ? BST_CHECKED : BST_UNCHECKED);
            changed = TRUE;
        }
    }
    // The address follows the defaults without counting as a change.
    CHAR text[kMailMax + 1] = {};
    memcpy(text, pDef->szEmailAddress, PdTextLen(pDef->szEmailAddress, kMailMax));
    StoreAddress(pOem, text);
    SetTextA(hDlg, IDC_EMAIL_ADDRESS, text);
    if (changed) {
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, IDD_OTHERPAGE);
        NotifyPageChanged(hDlg, &kOtherPage, pCtx);
    }
    RefreshPage(hDlg, &kOtherPage, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
}

BOOL OtherCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    // The whole wParam is compared with the ids, so a case matches only when the notification code
    // in the high word is 0, which is BN_CLICKED.
    switch (wParam) {
    case IDC_EXCELJOBCTRL:
        HandleExcel(hDlg, pCtx);
        return TRUE;
    case IDC_DRIVERVERSION:
        OpenVersionInfoDlg(hDlg, pCtx);
        RefreshPage(hDlg, &kOtherPage, pCtx);
        InvalidateRect(hDlg, NULL, FALSE);
        return TRUE;
    case IDC_DEFAULT:
        HandleDefault(hDlg, pCtx);
        return TRUE;
    default:
        break;
    }
    // EN_UPDATE sits in the high word, so this message can never match a case of the switch above.
    if (wParam == MAKEWPARAM(IDC_EMAIL_ADDRESS, EN_UPDATE)) {
        HandleAddressUpdate(hDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

// Each time the page is shown the job control and the address are shown
// from the sheet before the common refresh.
void ShowSheetValues(HWND hDlg, PAGECTX *pCtx)
{
    CheckDlgButton(hDlg, IDC_EXCELJOBCTRL, GetExcelValue(pCtx) ? BST_CHECKED : BST_UNCHECKED);
    if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
        ShowAddress(hDlg, pOem);
}

}  // namespace

BOOL IsExplorerProcess(void)
{
    WCHAR path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    // 0 means the call failed, and a length of MAX_PATH means the path was cut short. Neither can
    // be compared, so the answer is FALSE.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    path[n] = 0;
    const WCHAR *base = path;
    for (const WCHAR *p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    const WCHAR *dot = NULL;
    for (const WCHAR *p = base; *p; p++)
        if (*p == '.')
            dot = p;
    // The base name must have exactly 8 characters before its last dot. In C:\Windows\explorer.exe
    // the base starts at index 11 and the dot is at 19, which gives 8; explorer.old.exe gives 12
    // and is refused.
    if (!dot || dot - base != 8)
        return FALSE;
    WCHAR name[9] = {};
    // The ninth element stays 0 and ends the name, so it can be compared apart from the extension.
    memcpy(name, base, 8 * sizeof(WCHAR));
    return lstrcmpiW(name, WSTR("explorer")) == 0 && lstrcmpiW(dot, WSTR(".exe")) == 0;
}

INT_PTR CALLBACK Prc_DocOtherProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kOtherPage, hDlg, uMsg, wParam, lParam);
}

BOOL IsExcelJobCtrlOn(const SHEETWORK *w)
{
    if (!w || !IsExcelProcess())
        return FALSE;
    LONG v;
    memcpy(&v, (const BYTE *)w + OTHER_EXCEL_WORK_OFFSET, sizeof v);
    // Only the value 1 counts as on; HandleExcel stores just 0 or 1.
    return v == 1;
}
