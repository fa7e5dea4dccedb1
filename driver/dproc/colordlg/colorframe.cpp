// The colour-adjust frame: the choice between one setting for all objects
// and one per object, the object list, the tabs, and the child panels it
// switches between.  The tabs are Color Matching, Color Balance and Others,
// and on models with colour profiles ICC Profile after them; with a setting
// per object the graphics objects of a model without profiles follow the
// EachEtc panel, which then stands alone in the frame's group box.
#include "colordlg/colorpanel.h"
#include "colordlg/colorfield.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <string.h>
#include <initializer_list>


namespace {

// Also the window id under which the constraint check finds the dialog, and the number given to
// the device hook.
const LONG kTemplate = IDD_COLORADJUST;

// The object list's rows: keyword, id and the name used when the
// description has none.
struct ObjectRow {
    // The list box keeps a pointer to its row as item data, so the rows must outlive the dialog,
    // as these constants do.
    const char *pszKey;
    LONG nId;
    const WCHAR *pszName;
};
// SelectMatchTypeList takes list position i for kObjects[i], so the list box must keep the order
// of insertion. The id is what the record stores as nMatchType.
const ObjectRow kObjects[] = {
    {"CM_ObjectText", 0, WSTR("Text")}, {"CM_ObjectPhoto", 1, WSTR("Photo")}, {"CM_ObjectFigure", 2, WSTR("Graphics")}};

// The tabs: the panel each shows and the frame's text row of its label.
struct TabRow {
    int nPanel;
    const char *pszKey;
    const WCHAR *pszName;
};
// The index is the tab's position. ICC Profile has to stay last, because TabCount leaves it out by
// shortening the count.
const TabRow kTabs[] = {{COLORPANEL_MATCH, "ColAdj_ColMatching", WSTR("Color Matching")},
                        {COLORPANEL_BALANCE, "ColAdj_ColBalance", WSTR("Color Balance")},
                        {COLORPANEL_OTHERS, "ColAdj_ColOther", WSTR("Others")},
                        {COLORPANEL_PROFILE, "ColAdj_IccProf", WSTR("ICC Profile")}};

// Help: the frame's own topic for its setting and object controls.
const DWORD kHelpTopic = 6150;
// Id and topic in pairs up to 0, 0; (DWORD)-1 marks a control without help.
const DWORD kHelp[] = {IDC_ALL_WRITING_SETTING, kHelpTopic, IDC_PER_WRITING_SETTING, kHelpTopic, IDC_MANAGE_PROFILES_LIST, kHelpTopic, IDC_DOWNLOAD_MANAGER_TAB, (DWORD)-1,
                       IDC_COLOR_ADJUST_GROUP, (DWORD)-1, IDC_MANAGE_PROFILES, (DWORD)-1, IDC_DOWNLOAD_MANAGER, (DWORD)-1,
                       IDC_SEPARATOR, (DWORD)-1, 0, 0};

bool HasProfiles()
{
    // A missing feature set counts as a model without profiles, which gives three tabs.
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    return fs && fs->caps.bColorAdjustIccProf;
}

int TabCount()
{
    return HasProfiles() ? 4 : 3;
}

PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

// A row of the frame's text table by its key; null when absent or empty.
const WCHAR *FrameText(const char *pszKey)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    const CTRLTEXTTABLE *t = pUi ? pUi->pCtrlText[CTRLTEXT_COLADJ_FRAME] : nullptr;
    // The table ends at a row whose first control id is 0. The first row with the key decides:
    // when its text is empty the answer is null and the caller uses its built-in label.
    for (int r = 0; t && t[r].nCtrlId[0] != 0; r++)
        if (strncmp(t[r].szKey, pszKey, sizeof t[r].szKey) == 0)
            return t[r].szText[0] ? t[r].szText : nullptr;
    return nullptr;
}

const WCHAR *ObjectName(const ObjectRow &row, WCHAR *buf)
{
    // The built-in name goes in first, so each way out leaves a usable text. buf must hold 49
    // characters.
    PdCopyText(buf, 49, row.pszName);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return buf;
    const OPTLIST &list = pUi->OptList[OPTLIST_COLADJ_EACHOBJECT];
    // Rows are cbRow bytes apart, so they are stepped through as bytes; an empty keyword ends the
    // list before its capacity does.
    for (DWORD r = 0; list.pRows && r < list.nCapacity; r++) {
        const BYTE *p = list.pRows + (SIZE_T)list.cbRow * r;
        const CHAR *key = (const CHAR *)p + offsetof(OPTIONITEM, szKeyword);
        if (!key[0])
            break;
        if (strncmp(key, row.pszKey, 32) == 0) {
            WCHAR name[49] = {};
            GetRowName(p, name);
            // An empty name in the description does not replace the built-in one.
            if (name[0])
                PdCopyText(buf, 49, name);
            break;
        }
    }
    return buf;
}

int SelectedTab(PAGECTX *pCtx)
{
    // nColorPanelKind holds a tab position, not a panel number; PanelOfTab translates it.
    SHEETWORK *w = GetPageWork(pCtx);
    return w ? (int)w->nColorPanelKind : 0;
}

// The panel a tab shows.
int PanelOfTab(int tab)
{
    // Must agree with the order of labels in kTabs. A position that has no tab falls back to the
    // matching panel, for example 3 on a model without profiles.
    if (tab == 1)
        return COLORPANEL_BALANCE;
    if (tab == 2)
        return COLORPANEL_OTHERS;
    if (tab == 3 && HasProfiles())
        return COLORPANEL_PROFILE;
    return COLORPANEL_MATCH;
}

// Brings the controls that go with a panel in line with nShow, the show command; a panel number
// not listed is ignored.
void RunUpdate(int nPanel, HWND hWnd, PAGECTX *pCtx, int nShow)
{
    switch (nPanel) {
    case COLORPANEL_MATCH: UpdateMatchPanelCtrls(hWnd, pCtx, nShow); break;
    case COLORPANEL_OTHERS: UpdateOthersPanelCtrls(hWnd, pCtx, nShow); break;
    case COLORPANEL_EACHETC: UpdateEachEtcPanelCtrls(hWnd, pCtx, nShow); break;
    case COLORPANEL_PROFILE: UpdateProfilePanelCtrls(hWnd, pCtx, nShow); break;
    case COLORPANEL_BALANCE: {
        HWND balance = GetColorPanelWnd(pCtx, COLORPANEL_BALANCE);
        const int kBalanceIcon = IDC_BALANCE_UNIT_ICON;
        ShowDlgItem(hWnd, kBalanceIcon, nShow == SW_SHOW);
        // These controls belong to the balance panel, so they are looked up there and not in hWnd.
        // They are disabled one by one, which leaves the panel window itself enabled.
        if (!IsDocSheetEditable(pCtx) && balance)
            for (int id : {IDC_CYAN_ICON, IDC_CYAN_LABEL, IDC_CYAN_SLIDER, IDC_CYAN_MIN_LABEL, IDC_CYAN_MAX_LABEL, IDC_CYAN, IDC_CYAN_SPIN, IDC_MAGENTA_ICON, IDC_MAGENTA_LABEL, IDC_MAGENTA_SLIDER, IDC_MAGENTA_MIN_LABEL, IDC_MAGENTA_MAX_LABEL, IDC_MAGENTA, IDC_MAGENTA_SPIN, IDC_YELLOW_ICON,
                           IDC_YELLOW_LABEL, IDC_YELLOW_SLIDER, IDC_YELLOW_MIN_LABEL, IDC_YELLOW_MAX_LABEL, IDC_YELLOW, IDC_YELLOW_SPIN, IDC_BLACK_ICON, IDC_BLACK_LABEL, IDC_BLACK, IDC_BLACK_MIN_LABEL, IDC_BLACK_MAX_LABEL, IDC_BLACK_EDIT, IDC_BLACK_SPIN, IDC_DEFAULT}) {
                HWND h = GetDlgItem(balance, id);
                if (h)
                    EnableWindow(h, FALSE);
            }
        break;
    }
    default: break;
    }
}

// The panel's area: the tab control's display area in the frame's client
// coordinates.
void PanelArea(HWND hFrame, RECT *prc)
{
    HWND tab = GetDlgItem(hFrame, IDC_DOWNLOAD_MANAGER_TAB);
    GetDlgItemRect(hFrame, IDC_DOWNLOAD_MANAGER_TAB, prc);
    // TCM_ADJUSTRECT with FALSE turns the control's outer rectangle into the area inside its tabs.
    // Starting at 0, 0 makes the result an offset from the control's corner.
    RECT inner = {0, 0, prc->right - prc->left, prc->bottom - prc->top};
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&inner);
    // Right and bottom are computed while left and top still hold the control's corner. A tab
    // control at (10,20)-(210,170) with an inner area of (4,24)-(196,146) gives (14,44)-(206,166);
    // moving left and top first would add the inset twice.
    prc->right = prc->left + inner.right;
    prc->bottom = prc->top + inner.bottom;
    prc->left += inner.left;
    prc->top += inner.top;
}

void CreatePanels(HWND hFrame, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return;
    RECT area;
    PanelArea(hFrame, &area);
    for (int i = 0; i < COLORPANEL_COUNT; i++) {
        // Without profiles this panel is never made, so its window is missing and the loops over
        // the panels have to test for that.
        if (i == COLORPANEL_PROFILE && !HasProfiles())
            continue;
        const COLORPANELDEF &d = ColorPanelTable[i];
        HWND h = CreatePanelDialog(pUi->hDlgRes, d.nTemplateId, hFrame, d.pfnDlgProc, (LPARAM)pCtx);
        // A panel that cannot be created is left out and the frame still opens with the others.
        if (!h)
            continue;
        // The panels lie over the tab control, so they go to the top of the z-order; otherwise it
        // could cover them. Their size stays that of the template.
        SetWindowPos(h, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        // All panels start hidden; ShowColorAdjustPanel later picks the one to show.
        ShowWindow(h, SW_HIDE);
        SendMessageW(h, PANELMSG_REFRESH, 0, 0);
    }
}

void RefreshPanels(PAGECTX *pCtx)
{
    // Hidden panels are refreshed too, so a later tab change shows current values without a
    // reload.
    for (int i = 0; i < COLORPANEL_COUNT; i++) {
        HWND h = GetColorPanelWnd(pCtx, i);
        if (h)
            SendMessageW(h, PANELMSG_REFRESH, 0, 0);
    }
}

void FillFrame(HWND hDlg, PAGECTX *pCtx)
{
    HWND list = GetDlgItem(hDlg, IDC_MANAGE_PROFILES_LIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const ObjectRow &r : kObjects) {
        WCHAR name[49];
        LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)ObjectName(r, name));
        // A negative result means the row was not added, so there is no item to attach the data
        // to.
        if (at >= 0)
            SendMessageW(list, LB_SETITEMDATA, (WPARAM)at, (LPARAM)&r);
    }
    HWND tab = GetDlgItem(hDlg, IDC_DOWNLOAD_MANAGER_TAB);
    for (int i = 0; i < TabCount(); i++) {
        WCHAR label[CTRLTEXT_CCH];
        const WCHAR *t = FrameText(kTabs[i].pszKey);
        PdCopyText(label, CTRLTEXT_CCH, t ? t : kTabs[i].pszName);
        TCITEMW it = {};
        it.mask = TCIF_TEXT;
        it.pszText = label;
        SendMessageW(tab, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&it);
    }
    SHEETWORK *w = GetPageWork(pCtx);
    // The position may not fit this model: 3 is valid with four tabs but not with three, and then
    // becomes 0. This must precede the selection below.
    if (w && (w->nColorPanelKind < 0 || w->nColorPanelKind >= TabCount()))
        w->nColorPanelKind = 0;
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so selecting a tab here shows no panel; OnInit does
    // that later.
    SendMessageW(tab, TCM_SETCURSEL, (WPARAM)SelectedTab(pCtx), 0);
}

BOOL OnInit(HWND hDlg, PAGECTX *pCtx)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    SetWindowLongPtrW(hDlg, GWLP_ID, kTemplate);
    SHEETWORK *w = GetPageWork(pCtx);
    // The frame's handle has to be in the sheet's work data before ShowColorAdjustPanel and
    // GetColorFrameObject are used, as both find the frame through it.
    if (w)
        w->hColorPanelHost = hDlg;
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_COLADJ_FRAME]);
    }
    // The list must be filled before SelectMatchTypeList can select a row in it.
    FillFrame(hDlg, pCtx);
    CreatePanels(hDlg, pCtx);
    SelectMatchSettingsRadio(hDlg, pCtx);
    SelectMatchTypeList(hDlg, pCtx);
    // Comes before the panel is chosen, so the choice goes by the settings as the check leaves
    // them.
    DoConstraints(0, hDlg, NULL, 0, -1);
    ShowColorAdjustPanel(hDlg, pCtx);
    // Follows ShowColorAdjustPanel, which sets the enabled state of the object list from the
    // setting and would otherwise have the last word here.
    if (!IsDocSheetEditable(pCtx))
        for (int id : {IDC_ALL_WRITING_SETTING, IDC_PER_WRITING_SETTING, IDC_MANAGE_PROFILES_LIST}) {
            HWND h = GetDlgItem(hDlg, id);
            if (h)
                EnableWindow(h, FALSE);
        }
    return TRUE;
}

// The panels of a new object or setting show its values.
void SettingChanged(HWND hDlg, PAGECTX *pCtx, int nCtrlId, BYTE *pField, BYTE value)
{
    // The new value is written first because the constraint check works on the record, and the old
    // one is put back when the check reports the change undone. If a change from 0 to 1 is
    // refused, the record returns to 0 and the reselection below checks the first radio button
    // again.
    BYTE old = *pField;
    *pField = value;
    LONG r = DoConstraints(0, hDlg, NULL, nCtrlId, -1);
    if (IsConstraintUndone(r))
        *pField = old;
    SelectMatchSettingsRadio(hDlg, pCtx);
    SelectMatchTypeList(hDlg, pCtx);
    RefreshPanels(pCtx);
    ShowColorAdjustPanel(hDlg, pCtx);
}

// Every panel checks and stores its fields; the first that refuses is
// brought to the front and the frame stays.
BOOL StorePanels(HWND hDlg, PAGECTX *pCtx)
{
    const int order[] = {COLORPANEL_MATCH, COLORPANEL_BALANCE, COLORPANEL_OTHERS, COLORPANEL_EACHETC,
                         COLORPANEL_PROFILE};
    for (int i : order) {
        HWND h = GetColorPanelWnd(pCtx, i);
        // A missing panel counts as agreeing. Panels ahead of a refusing one have already stored
        // their fields.
        if (!h || SendMessageW(h, PANELMSG_STORE, 0, 0))
            continue;
        // Finds the tab of the refusing panel: if Others refuses while Color Matching is in front,
        // t is 2 and that tab is selected. EachEtc has no tab, so nothing is switched for it, nor
        // while the tabs are hidden.
        for (int t = 0; t < TabCount(); t++)
            if (PanelOfTab(t) == i && IsTabPanelShown(pCtx)) {
                SHEETWORK *w = GetPageWork(pCtx);
                if (w && w->nColorPanelKind != t) {
                    w->nColorPanelKind = t;
                    SendDlgItemMessageW(hDlg, IDC_DOWNLOAD_MANAGER_TAB, TCM_SETCURSEL, (WPARAM)t, 0);
                    // Called directly, since selecting the tab by message sends no notification
                    // that would do it.
                    ShowColorAdjustPanel(hDlg, pCtx);
                }
            }
        return FALSE;
    }
    return TRUE;
}

void Forget(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    // Runs on WM_DESTROY, when the frame's child windows still exist.
    for (int i = 0; i < COLORPANEL_COUNT; i++) {
        HWND h = GetColorPanelWnd(pCtx, i);
        if (h)
            DestroyWindow(h);
    }
    // Cleared only while it still names this frame, so another frame's handle is not lost.
    if (w->hColorPanelHost == hDlg)
        w->hColorPanelHost = NULL;
}

BOOL OnCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p)
        return FALSE;
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // adj[0] is used as nMatchSettings and adj[1] as nMatchType, which requires them to be the
    // first two bytes of ColorAdjustMFP.
    BYTE *adj = (BYTE *)p + offsetof(OEMDEV, ColorAdjustMFP);
    switch (id) {
    case IDC_ALL_WRITING_SETTING:
    case IDC_PER_WRITING_SETTING:
        // Acts only on a button that is now checked and differs from the record, so clicking the
        // current choice again runs no constraint check.
        if (code == BN_CLICKED && IsDlgButtonChecked(hDlg, id) == BST_CHECKED && adj[0] != (id == IDC_PER_WRITING_SETTING ? 1 : 0))
            SettingChanged(hDlg, pCtx, id, &adj[0], id == IDC_PER_WRITING_SETTING ? 1 : 0);
        return TRUE;
    case IDC_MANAGE_PROFILES_LIST:
        if (code == LBN_SELCHANGE) {
            LRESULT sel = SendDlgItemMessageW(hDlg, id, LB_GETCURSEL, 0, 0);
            LRESULT d = sel >= 0 ? SendDlgItemMessageW(hDlg, id, LB_GETITEMDATA, (WPARAM)sel, 0) : 0;
            // Both 0 and LB_ERR must be ruled out before the item data is used as a pointer to a
            // row.
            if (d && d != LB_ERR && adj[1] != (BYTE)((const ObjectRow *)d)->nId)
                SettingChanged(hDlg, pCtx, id, &adj[1], (BYTE)((const ObjectRow *)d)->nId);
        }
        return TRUE;
    case IDOK:
        // The frame closes only after each existing panel has stored its fields.
        if (code == BN_CLICKED && StorePanels(hDlg, pCtx))
            EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, kHelpTopic);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void SelectMatchSettingsRadio(HWND hFrame, PAGECTX *pCtx)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!hFrame || !p)
        return;
    BYTE s = p->ColorAdjustMFP.nMatchSettings;
    // A value other than 0 or 1 leaves the buttons as they are. Both are written, because
    // CheckDlgButton does not clear the other button of a group.
    if (s == 0 || s == 1) {
        CheckDlgButton(hFrame, IDC_ALL_WRITING_SETTING, s == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(hFrame, IDC_PER_WRITING_SETTING, s == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
}

void SelectMatchTypeList(HWND hFrame, PAGECTX *pCtx)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    HWND list = hFrame ? GetDlgItem(hFrame, IDC_MANAGE_PROFILES_LIST) : NULL;
    if (!list || !p)
        return;
    LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    // Bounded by the list and by the table, so a short list or extra rows do no harm; an unknown
    // type leaves the selection alone.
    for (LRESULT i = 0; i < n && i < (LRESULT)(sizeof kObjects / sizeof kObjects[0]); i++)
        if (kObjects[i].nId == p->ColorAdjustMFP.nMatchType) {
            // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not lead back into SettingChanged.
            SendMessageW(list, LB_SETCURSEL, (WPARAM)i, 0);
            return;
        }
}

LONG GetColorFrameObject(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // The answer comes from the list's selection and not from the record; without an open frame or
    // a selected row it is -1, since 0 is a real object.
    HWND list = w && w->hColorPanelHost ? GetDlgItem(w->hColorPanelHost, IDC_MANAGE_PROFILES_LIST) : NULL;
    LRESULT sel = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (sel < 0)
        return -1;
    LRESULT d = SendMessageW(list, LB_GETITEMDATA, (WPARAM)sel, 0);
    return d && d != LB_ERR ? ((const ObjectRow *)d)->nId : -1;
}

BOOL IsTabPanelShown(PAGECTX *pCtx)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!p || HasProfiles())
        return TRUE;
    // Without profiles the tabs give way in one case: a setting per object (1) with Graphics (2)
    // chosen. Text or Photo under the same setting keeps them.
    return !(p->ColorAdjustMFP.nMatchSettings == 1 && p->ColorAdjustMFP.nMatchType == 2);
}

void ShowColorAdjustPanel(HWND hWnd, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    const OEMDEV *p = GetPageOEMDev(pCtx);
    // The frame is taken from the sheet's work data, while hWnd is only handed on to the update
    // functions.
    HWND frame = w ? w->hColorPanelHost : NULL;
    if (!frame || !p)
        return;
    EnableVisibleWnd(GetDlgItem(frame, IDC_MANAGE_PROFILES_LIST), p->ColorAdjustMFP.nMatchSettings == 1);
    ShowDlgItem(frame, IDC_MANAGE_PROFILES, HasProfiles());
    ShowDlgItem(frame, IDC_DOWNLOAD_MANAGER, HasProfiles());
    if (HasProfiles())
        EnableWindow(GetDlgItem(frame, IDC_DOWNLOAD_MANAGER), IsInstalledDLManager());
    BOOL show = IsTabPanelShown(pCtx);
    ShowDlgItem(frame, IDC_DOWNLOAD_MANAGER_TAB, show);
    int chosen = PanelOfTab(SelectedTab(pCtx));
    // The panels of the other tabs go out of sight.
    for (int i = 0; i < COLORPANEL_COUNT; i++) {
        HWND h = GetColorPanelWnd(pCtx, i);
        // EachEtc is passed over here because its visibility depends on the setting and not on the
        // tab; it is handled at the end.
        if (h && i != chosen && i != COLORPANEL_EACHETC)
            ShowWnd(h, FALSE);
    }
    HWND panel = GetColorPanelWnd(pCtx, chosen);
    int cmd = show ? SW_SHOW : SW_HIDE;
    if (panel) {
        ShowWnd(panel, show);
        // The update also runs when the tabs are hidden, with SW_HIDE, so that what belongs to the
        // chosen panel goes out of sight with it.
        RunUpdate(chosen, hWnd, pCtx, cmd);
    }
    // The group box is the counterpart of the tab control: one of the two is shown at a time.
    ShowDlgItem(frame, IDC_COLOR_ADJUST_GROUP, !show);
    HWND etc = GetColorPanelWnd(pCtx, COLORPANEL_EACHETC);
    if (etc) {
        BOOL etcShown = !HasProfiles() && !show;
        ShowWnd(etc, etcShown);
        UpdateEachEtcPanelCtrls(hWnd, pCtx, etcShown ? SW_SHOW : SW_HIDE);
    }
    EnableWindow(GetDlgItem(frame, IDC_COLOR_ADJUST_GROUP), FALSE);
}

// A procedure of its own: a frame that hosts the colour panels over tabs and switches between them.
INT_PTR CALLBACK ColorAdjustFrameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Comes before the hook, which could otherwise take the message and leave the states
    // allocated.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    INT_PTR hooked;
    if (OfferToDeviceHook(kTemplate, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    // Null for messages that arrive before WM_INITDIALOG has stored it, hence the tests below.
    PAGECTX *pCtx = Ctx(hDlg);
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, (PAGECTX *)lParam);
    case WM_DESTROY:
        if (pCtx)
            Forget(hDlg, pCtx);
        return FALSE;
    case WM_COMMAND:
        return pCtx ? OnCommand(hDlg, pCtx, wParam) : FALSE;
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        if (!pCtx || !nm || nm->idFrom != IDC_DOWNLOAD_MANAGER_TAB || nm->code != (UINT)TCN_SELCHANGE)
            return FALSE;
        SHEETWORK *w = GetPageWork(pCtx);
        // TCN_SELCHANGE comes after the change, so the current selection is already the new tab.
        LRESULT t = SendDlgItemMessageW(hDlg, IDC_DOWNLOAD_MANAGER_TAB, TCM_GETCURSEL, 0, 0);
        if (w && t >= 0)
            w->nColorPanelKind = (LONG)t;
        ShowColorAdjustPanel(hDlg, pCtx);
        return TRUE;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
        return AnswerDlgHelp(uMsg, wParam, lParam, kHelp);
    default:
        return FALSE;
    }
}

INT_PTR OpenColorAdjustFrameDlg(HWND hPage, PAGECTX *pCtx)
{
    // The context has to reach the frame as the lParam of WM_INITDIALOG, where OnInit stores it.
    return OpenMarkDialog(hPage, kTemplate, ColorAdjustFrameDlgProc, pCtx);
}
