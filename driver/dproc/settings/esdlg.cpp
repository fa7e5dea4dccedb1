/* Save Easy Set. */
#include "settings/esdlg.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "sheetstore/essheet.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include "res/pdimgid.h"

#include <string.h>
#include <wchar.h>

namespace {

// Both limits leave room for the terminator in the buffers of OnSaveEasySetOK, which hold 32 and
// 256 units.
const int kNameLimit = 30;
const int kCommentLimit = 255;
const int kFirstIcon = 56; /* the icon a new preset starts with */

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

// Puts in the common texts first, then those of the dialog's own table. Without a UI model the
// texts of the dialog template stay.
void PutTexts(HWND hDlg, int nTable)
{
    PDUIMODEL *ui = Ui();
    if (!ui)
        return;
    ReplaceDlgDispStringCmnItem(hDlg, ui->pCtrlText[CTRLTEXT_COMMON]);
    ReplaceDlgDispString(hDlg, ui->pCtrlText[nTable]);
}

// NULL when the page has no work or no list is loaded; the Save dialog still opens then, but OK
// cannot store anything.
EASYSETLIST *SheetList(const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    return w ? (EASYSETLIST *)w->pEasySetList : NULL;
}

// A control that the dialog does not have is skipped. Enabling goes through EnableVisibleWnd,
// while disabling applies whether the control is visible or not.
void Enable(HWND hDlg, int nId, BOOL bEnable)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (!h)
        return;
    if (bEnable)
        EnableVisibleWnd(h, TRUE);
    else
        EnableWindow(h, FALSE);
}

// ---- Save Easy Set ---------------------------------------------------------------

const DWORD kSaveHelp[] = {IDC_SAVEEASY_NAME, 9600, IDC_SAVEEASY_NAME_EDIT, 9600, IDC_SAVEEASY_ICON, 9630, IDC_SAVEEASY_ICON_COMBO, 9630, IDC_SAVEEASY_SHARING, 9620, IDC_SAVEEASY_COMMENT, 9610, IDC_COMMENT, 9610, 0, 0};

void InitSaveEasySetDlg(HWND hDlg, PAGECTX *pCtx)
{
    // Stored before anything else, because WM_COMMAND is ignored as long as this pointer is NULL,
    // and filling the controls can already send notifications.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    PutTexts(hDlg, CTRLTEXT_SAVEEASYSET);
    HWND hTip = CreateToolWnd(hDlg);
    StoreStopIconRect(hDlg);
    DoConstraints(0, hDlg, hTip, 0, -1);
    DispHintControl(hDlg, pCtx, IDD_SAVEEASYSET);
    LimitEditText(hDlg, pCtx, IDC_SAVEEASY_NAME_EDIT, kNameLimit);
    LimitEditText(hDlg, pCtx, IDC_COMMENT, kCommentLimit);

    // Sharing: who may store for everybody, and where there is room.
    BOOL checked = FALSE, enabled = FALSE;
    // Anyone but an administrator gets the box cleared and disabled, so the preset will be
    // personal.
    if (IsEasySetAdmin(pCtx)) {
        const EASYSETLIST *list = SheetList(pCtx);
        DWORD shared = 0, personal = 0;
        CountEasySets(list, &shared, &personal);
        if (!list) {
            checked = enabled = TRUE;
        } else if (shared >= EASYSET_MAX_SHARED) {
            // No shared room leaves only personal. With both lists full this branch wins as well,
            // and OK then stops at its own capacity check.
            checked = enabled = FALSE;
        } else if (personal >= EASYSET_MAX_PERSONAL) {
            // Only the shared list has room: the box is checked and, as enabled stays FALSE,
            // cannot be cleared.
            checked = TRUE;
        } else {
            checked = enabled = TRUE;
        }
    }
    CheckDlgButton(hDlg, IDC_SAVEEASY_SHARING, checked ? BST_CHECKED : BST_UNCHECKED);
    Enable(hDlg, IDC_SAVEEASY_SHARING, enabled);

    HWND hIcons = GetDlgItem(hDlg, IDC_SAVEEASY_ICON_COMBO);
    // Icon 56 is selected only if the strip has at least 57 icons; otherwise the first one is.
    int n = FillEasySetIconList(hIcons, kFirstIcon);
    if (n > 0) {
        CheckDlgButton(hDlg, IDC_SAVEEASY_ICON, BST_CHECKED);
    } else {
        Enable(hDlg, IDC_SAVEEASY_ICON, FALSE);
        Enable(hDlg, IDC_SAVEEASY_ICON_COMBO, FALSE);
    }
    // The icon list can be used only while its box is checked, the same rule that a click on the
    // box applies later.
    if (IsDlgButtonChecked(hDlg, IDC_SAVEEASY_ICON) != BST_CHECKED)
        Enable(hDlg, IDC_SAVEEASY_ICON_COMBO, FALSE);
}

// WM_NEXTDLGCTL lets the dialog manager move the focus, which also keeps the default button right
// and selects the text of the edit field.
void FocusName(HWND hDlg)
{
    SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, IDC_SAVEEASY_NAME_EDIT), TRUE);
}

// Checks the fields, builds a preset from the page's record, adds it to the sheet's list and
// writes the store. Each check that fails returns with the dialog still open and nothing changed;
// once the preset is in the list, the dialog ends with 1.
void OnSaveEasySetOK(HWND hDlg, PAGECTX *pCtx)
{
    HANDLE hPrinter = GetPagePrinter(pCtx);
    WCHAR printer[260], driver[260];
    GetEasySetPrinterName(pCtx, printer);
    GetEasySetDriverName(pCtx, driver);
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_SAVEEASY_NAME_EDIT, 0, 0, 0, kNameLimit) ||
        !CheckEditOnKillFocus(hDlg, pCtx, IDC_COMMENT, 0, 0, 0, kCommentLimit))
        return;
    // The box says "shared", so a cleared one means personal. This decides which names clash,
    // which capacity counts and which store is written.
    const BOOL personal = IsDlgButtonChecked(hDlg, IDC_SAVEEASY_SHARING) != BST_CHECKED;
    WCHAR name[32] = {0};
    GetDlgItemTextW(hDlg, IDC_SAVEEASY_NAME_EDIT, name, 32);
    if (!name[0]) {
        MyMessageBox(hDlg, 1, 3, 100, MB_ICONWARNING, 0, 0);
        FocusName(hDlg);
        return;
    }
    EASYSETLIST *list = SheetList(pCtx);
    // Another favourite of the kind saved, offered or held, keeps its name;
    // a favourite of the other kind may have it.
    if (IsEasySetNameTaken(list, name, personal)) {
        MyMessageBoxStr(hDlg, 1, 4, 160, MB_ICONWARNING, name, NULL);
        FocusName(hDlg);
        return;
    }
    // The store keeps to its capacity whatever the boxes showed.
    DWORD shared = 0, personals = 0;
    CountEasySets(list, &shared, &personals);
    // Returns without a message box; the dialog's built-in icon gives the reason when a list is
    // full.
    if (list && (personal ? personals >= EASYSET_MAX_PERSONAL : shared >= EASYSET_MAX_SHARED))
        return;
    WCHAR comment[256] = {0};
    GetDlgItemTextW(hDlg, IDC_COMMENT, comment, 256);
    const BOOL shown = IsDlgButtonChecked(hDlg, IDC_SAVEEASY_ICON) == BST_CHECKED;
    LRESULT icon = SendDlgItemMessageW(hDlg, IDC_SAVEEASY_ICON_COMBO, CB_GETCURSEL, 0, 0);
    // CB_ERR is negative and must not be cast to WORD as an icon number, so the user is sent to
    // the icon list instead.
    if (icon < 0) {
        FocusDlgItem(hDlg, IDC_SAVEEASY_ICON_COMBO);
        return;
    }
    static const BYTE kNoRestore[RESTORE_FLAGS] = {0};
    EASYSETPRESET *p = BuildEasySetPreset(name, comment, kNoRestore, 0, (WORD)(shown ? 1 : 0), (WORD)icon, hPrinter,
                                          printer, GetPageOEMDev(pCtx), pCtx);
    if (!p)
        return;
    // Until AppendEasySet succeeds the preset belongs to this function and must be freed here;
    // after that it belongs to the list.
    if (!list || !AppendEasySet(list, p, personal)) {
        FreeEasySetPreset(p);
        return;
    }
    // OnEasySetSave relies on this: after the dialog it copies the current preset's kind and name
    // into the record.
    list->pCurrent = p;
    // The preset is the sheet's now; a store that cannot be written is
    // said, and the list is written again when the sheet stores it.
    LPCWSTR vendor = GetEasySetVendor();
    BOOL stored = personal ? SavePersonalEasySets(list, vendor, printer, driver)
                           : SaveSharedEasySetsByName(list, printer);
    // The call stands on the left of && so that the order is written even if the presets could not
    // be; a failure of either one is still reported.
    stored = SaveEasySetOrder(list, vendor, printer, driver) && stored;
    if (!stored)
        ReportEasySetStoreFailure(hDlg);
    // Ends with 1 even if the store failed, since the preset is in the list and the page has to
    // show it.
    EndDialog(hDlg, 1);
}

} // namespace

// Shows nothing if the message text cannot be loaded, instead of an empty box.
void ReportEasySetStoreFailure(HWND hDlg)
{
    WCHAR text[300] = {0}, caption[300] = {0};
    LoadMsgString(EASYSET_MSG_STOREFAILED, text, 300);
    LoadMsgString(1, caption, 300);
    if (text[0])
        MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

// ---- the icon list ------------------------------------------------------------------

int GetEasySetIconCount(void)
{
    // Counts 16-pixel cells along the longer side of the strip: 16 by 1024 gives 64 icons. The
    // result is 0 without a UI model, a resource module or the bitmap, and the dialog then
    // disables its icon controls.
    PDUIMODEL *ui = Ui();
    HBITMAP h = ui && ui->hImgRes ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(IDB_PRESETSTRIP)) : NULL;
    if (!h)
        return 0;
    BITMAP bm;
    memset(&bm, 0, sizeof bm);
    int n = 0;
    if (GetObjectW(h, sizeof bm, &bm))
        n = (bm.bmWidth > bm.bmHeight ? bm.bmWidth : bm.bmHeight) / 16;
    DeleteObject(h);
    return n;
}

// The entries are added in icon order, so an entry's index is the icon number that OnSaveEasySetOK
// stores. Without a combo it only returns the count.
int FillEasySetIconList(HWND hCombo, int nSel)
{
    int n = GetEasySetIconCount();
    if (!hCombo)
        return n;
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[8];
        // Three digits with leading zeros, so 57 becomes "057". Even a sorted list then keeps the
        // order of the icons, up to 999.
        t[0] = (WCHAR)(u'0' + i / 100 % 10);
        t[1] = (WCHAR)(u'0' + i / 10 % 10);
        t[2] = (WCHAR)(u'0' + i % 10);
        t[3] = 0;
        SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)t);
    }
    // A wanted icon beyond the strip falls back to the first one.
    if (n > 0)
        SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)(nSel < n ? nSel : 0), 0);
    return n;
}

void DrawEasySetIconItem(const DRAWITEMSTRUCT *pdis)
{
    if (!pdis || (pdis->CtlType != ODT_COMBOBOX && pdis->CtlType != ODT_LISTBOX))
        return;
    const RECT &rc = pdis->rcItem;
    HDC dc = pdis->hDC;
    // An itemID of -1 means that there is no item to draw, so only the focus rectangle may follow.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        FillRect(dc, &rc, GetSysColorBrush((pdis->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        PDUIMODEL *ui = Ui();
        HBITMAP img = ui && ui->hImgRes ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(IDB_PRESETSTRIP)) : NULL;
        HBITMAP mask = ui && ui->hImgRes ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(IDB_PRESETSTRIP_MASK)) : NULL;
        if (img && mask) {
            HDC mem = CreateCompatibleDC(dc);
            // Centres the icon: in an item 40 wide it starts 12 from the left. The cells are
            // stacked downwards in the strip, so item 3 is read from row 48.
            int x = rc.left + (rc.right - rc.left - 16) / 2, y = rc.top + (rc.bottom - rc.top - 16) / 2;
            int row = (int)pdis->itemID * 16;
            HGDIOBJ old = SelectObject(mem, mask);
            // The mask goes first: SRCAND blackens the icon's shape and keeps the background where
            // the mask is white. SRCINVERT then puts the picture into the black shape. In the
            // other order the mask would spoil the picture.
            BitBlt(dc, x, y, 16, 16, mem, 0, row, SRCAND);
            SelectObject(mem, img);
            BitBlt(dc, x, y, 16, 16, mem, 0, row, SRCINVERT);
            // The bitmap must be out of the device context before it is deleted below, as GDI does
            // not delete a selected one.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        if (img)
            DeleteObject(img);
        if (mask)
            DeleteObject(mask);
    }
    // DrawFocusRect inverts, so drawing it again on a focus change removes it. The second test
    // draws it anew after the background has been filled over it.
    if ((pdis->itemAction & ODA_FOCUS) ||
        ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawFocusRect(dc, &rc);
}

// ---- the procedures -----------------------------------------------------------------

namespace {

// The dialog's own built-in icon rule: why a preset cannot be saved (not an
// administrator, or a list full).
BOOL SaveEasySetConstrIcons(HWND, CONSTRCALL *c, STOPICONINFO *s)
{
    // FALSE tells the caller that the icon is not this rule's; for its own icon it returns TRUE,
    // even when there is nothing to show.
    if (s->nCtrlId != IDC_SAVEEASY_COMMENT_ICON)
        return FALSE;
    DWORD shared, personal;
    CountEasySets(c->pWork ? (const EASYSETLIST *)c->pWork->pEasySetList : NULL, &shared, &personal);
    // The reasons are tested in the same order as the Sharing box in InitSaveEasySetDlg. Lack of
    // administrator rights comes first and hides a full list.
    if (!c->bAdmin)
        ShowBuiltinIcon(c, s, 20, FALSE, FALSE);
    else if (shared >= EASYSET_MAX_SHARED)
        ShowBuiltinIcon(c, s, 22, FALSE, FALSE);
    else if (personal >= EASYSET_MAX_PERSONAL)
        ShowBuiltinIcon(c, s, 21, FALSE, FALSE);
    return TRUE;
}

} // namespace

// A procedure of its own: it keeps no saved copy of the record: it names and stores a preset made from it.
INT_PTR CALLBACK SaveEasySetDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR r = 0;
    // The device hook is asked before anything else; a message it takes gets its result and does
    // not reach the code below.
    if (OfferToDeviceHook(IDD_SAVEEASYSET, hDlg, uMsg, wParam, lParam, &r))
        return r;
    HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lParam;
        if (wParam == IDC_SAVEEASY_ICON_COMBO) {
            DrawEasySetIconItem(d);
            return TRUE;
        }
        if (wParam == IDC_SAVEEASY_COMMENT_ICON) {
            ReqDrawStopInfoIcon(hDlg, IDC_SAVEEASY_COMMENT_ICON, d);
            return TRUE;
        }
        return FALSE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        return AnswerDlgHelp(uMsg, wParam, lParam, kSaveHelp);
    case WM_INITDIALOG:
        InitSaveEasySetDlg(hDlg, (PAGECTX *)lParam);
        // FALSE keeps the dialog manager from setting the default focus itself.
        return FALSE;
    case WM_COMMAND: {
        PAGECTX *pCtx = (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
        if (!pCtx)
            return FALSE;
        // The whole wParam is compared, so the notification code in its high word must be 0, as it
        // is for a button click.
        if (wParam == IDOK) {
            OnSaveEasySetOK(hDlg, pCtx);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(hDlg, 2);
            return TRUE;
        }
        if (wParam == IDC_HELPBUTTON) {
            ShowDrvHelp(hDlg, HELP_CONTEXT, 9595);
            return TRUE;
        }
        if (wParam == IDC_SAVEEASY_ICON) {
            Enable(hDlg, IDC_SAVEEASY_ICON_COMBO, IsDlgButtonChecked(hDlg, IDC_SAVEEASY_ICON) == BST_CHECKED);
            return TRUE;
        }
        // EN_UPDATE comes before the changed text is drawn, so typing is checked at once; OK
        // checks both fields again with the same limits.
        if (wParam == MAKEWPARAM(IDC_SAVEEASY_NAME_EDIT, EN_UPDATE))
            return CheckEditOnChange(hDlg, pCtx, IDC_SAVEEASY_NAME_EDIT, 0, 0, 0, kNameLimit);
        if (wParam == MAKEWPARAM(IDC_COMMENT, EN_UPDATE))
            return CheckEditOnChange(hDlg, pCtx, IDC_COMMENT, 0, 0, 0, kCommentLimit);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Returns 1 when the preset was added to the list and 2 on Cancel. The context reaches the dialog
// as the lParam of WM_INITDIALOG.
INT_PTR OpenSaveEasySetDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *ui = Ui();
    return MyPageDialogBox(ui ? ui->hDlgRes : NULL, hPage, IDD_SAVEEASYSET, SaveEasySetDlgProc, pCtx);
}

// The rule has internal linkage, so this is how it gets among the icon rules.
void RegisterSaveEasySetConstrIcons(void)
{
    AddConstrIconRules(SaveEasySetConstrIcons);
}
