// The Index Paper Setting dialog (IDD_INDEXPAPERSETTING): the tab paper of
// the published per-page list (paper, number of tabs, the spaces above and
// below the tabs, the gap between them and the shift of the caption) with
// a picture of a tab sheet.
#include "perpage/perpagedlg.h"
#include "stores/perpagelist.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "pageframe/preview.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "constraints/constrcheck.h"
#include <algorithm>
#include <initializer_list>
#include <string.h>

namespace {

// Edits the published list's tab paper in place: a handler takes a copy with Tab, changes it and
// writes it back with PutTab. A choice of paper or tab count runs the constraint check, is put
// back if that undid it, and then refreshes all fields, because the largest gap depends on both.
// Typed numbers reach the list only while they are in range, which is why OK checks the edit texts
// again. The picture's texts are rebuilt from the list at each paint, so invalidating its control
// brings it up to date.
const int kIdGroupName = IDC_TAB_PAPER_LIST_NAME, kIdPicture = IDC_TAB_PAPER_PICTURE, kIdPaper = IDC_PAPERSIZE,
kIdTabs = IDC_NUMBER_OF_TABS, kIdDefault = IDC_DEFAULT;
const LONG kWarningIcon = 32515;

// The number fields: edit, up-down, range label, the field's limits (the
// tab paper's, which the settings check keeps too), the message row of OK,
// a sign allowed.
struct NUMFIELD {
    int nEdit, nSpin, nRange;
    // nOffset is the byte offset of the field's LONG within TABPAPER. A negative nMax means that
    // the limit is not fixed but worked out from the current tab paper (MaxOf).
    const TABPAPERLIMIT &limit;
    int nMsgRow;
    BOOL bMinus;
};
const NUMFIELD kFields[] = {
    {IDC_SPACE_ABOVE_EDIT, IDC_SPACE_ABOVE_SPIN, IDC_SPACE_ABOVE_RANGE, g_TabPaperLimits[0], 60, FALSE},
    {IDC_SPACE_BELOW_EDIT, IDC_SPACE_BELOW_SPIN, IDC_SPACE_BELOW_RANGE, g_TabPaperLimits[1], 61, FALSE},
    {IDC_GAP_EDIT, IDC_GAP_SPIN, IDC_GAP_RANGE, g_TabPaperLimits[2], 62, FALSE},
    {IDC_TEXT_POSITION, IDC_TEXT_POSITION_SPIN, IDC_TEXT_POSITION_RANGE, g_TabPaperLimits[3], 63, TRUE},
};

// The dialog's own state, on its window.
struct TabDlg {
    TABPAPERVIEW *pView = nullptr;  // the picture's texts while the dialog is open
    // Covers a state that is deleted with the block still in it. FreeView sets the pointer to null
    // after freeing, so the block is not freed twice.
    ~TabDlg()
    {
        if (pView)
            LocalFree(pView);
    }
};

PERPAGELIST *List(PAGECTX *pCtx)
{
    return GetPublishedPerPageList(pCtx);
}
// Answers a copy, all zero when no list is published. A change to it has no effect until PutTab
// writes it back, and PutTab does nothing without a list.
TABPAPER Tab(PAGECTX *pCtx)
{
    TABPAPER t = {};
    if (PERPAGELIST *l = List(pCtx))
        memcpy(&t, l->TabPaper, sizeof t);
    return t;
}
void PutTab(PAGECTX *pCtx, const TABPAPER &t)
{
    if (PERPAGELIST *l = List(pCtx))
        memcpy(l->TabPaper, &t, sizeof t);
}
// Reads the field by its offset, so one routine serves all four rows of kFields. The LONG at that
// offset has to match the layout of TABPAPER.
LONG FieldValue(const TABPAPER &t, const NUMFIELD &f)
{
    LONG v;
    memcpy(&v, (const BYTE *)&t + f.limit.nOffset, sizeof v);
    return v;
}
LONG MaxOf(PAGECTX *pCtx, const NUMFIELD &f)
{
    return f.limit.nMax < 0 ? GetTabPaperMaxGap(pCtx) : f.limit.nMax;
}

const OPTLIST *TabCountRows()
{
    const PDUIMODEL *ui = PdModule()->pUi;
    return ui ? &ui->OptList[OPTLIST_TABPAPER_NUMOFTAB] : nullptr;
}

// Selects the item whose row has the id; no selection when none has.
void SelectId(HWND hDlg, int nCtrl, LONG id)
{
    HWND cb = GetDlgItem(hDlg, nCtrl);
    int n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0), at = -1;
    // Reads the item data as OPTIONITEM for both lists, although the paper list holds TABPAPERITEM
    // rows: the two types must keep nId at the same place.
    for (int i = 0; i < n && at < 0; i++) {
        const OPTIONITEM *o = (const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)i, 0);
        if (o && (LRESULT)o != CB_ERR && o->nId == id)
            at = i;
    }
    // Without a match the index is still -1, which clears the selection.
    SendMessageW(cb, CB_SETCURSEL, (WPARAM)at, 0);
}

// The text of a control-text row by its key; FALSE when the table has none.
BOOL TextByKey(const CTRLTEXTTABLE *t, const char *key, WCHAR *out, DWORD cch)
{
    // The search starts at row 1, so row 0 is not looked at. A row with neither a control id nor a
    // key ends the table.
    for (int i = 1; t; i++) {
        const CTRLTEXTTABLE &r = t[i];
        if (!r.nCtrlId[0] && !r.szKey[0])
            break;
        if (strncmp(r.szKey, key, sizeof r.szKey) == 0) {
            PdCopyText(out, cch, (LPCWSTR)r.szText, CTRLTEXT_CCH);
            return TRUE;
        }
    }
    return FALSE;
}

// Must run before the positions are set, since SetPerPageSpinPos ignores a value outside the
// up-down's current range.
void SetRanges(HWND hDlg, PAGECTX *pCtx)
{
    for (const NUMFIELD &f : kFields) {
        LONG hi = MaxOf(pCtx, f);
        WCHAR lo_t[16], hi_t[16], range[48];
        wsprintfW(lo_t, WSTR("%d"), (int)f.limit.nMin);
        wsprintfW(hi_t, WSTR("%d"), (int)hi);
        // The edit takes as many characters as the longer of the two limits needs, the minus sign
        // included: a range of -20 to 5 would allow 3.
        size_t a = PdTextLen(lo_t, 16), b = PdTextLen(hi_t, 16);
        SendDlgItemMessageW(hDlg, f.nEdit, EM_LIMITTEXT, (WPARAM)(a > b ? a : b), 0);
        FormatRangeText(range, 48, WSTR("mm"), lo_t, hi_t);
        SetDlgItemTextW(hDlg, f.nRange, range);
        SendDlgItemMessageW(hDlg, f.nSpin, UDM_SETRANGE32, (WPARAM)f.limit.nMin, (LPARAM)hi);
    }
}

// Puts the stored value into the edit and its up-down. For the field with the computed maximum it
// also corrects the list: with a maximum of 20, a stored gap of 30 becomes 20 in the list as well
// as on the screen.
void ShowField(HWND hDlg, PAGECTX *pCtx, const NUMFIELD &f)
{
    LONG v = FieldValue(Tab(pCtx), f), hi = MaxOf(pCtx, f);
    if (f.limit.nMax < 0) {
        // The gap shown (and kept) lies within what the paper allows.
        v = v < 0 ? 0 : v > hi ? hi : v;
        TABPAPER t = Tab(pCtx);
        memcpy((BYTE *)&t + f.limit.nOffset, &v, sizeof v);
        PutTab(pCtx, t);
    }
    WCHAR text[16];
    wsprintfW(text, WSTR("%d"), (int)v);
    SetDlgItemTextW(hDlg, f.nEdit, text);
    // Setting the text from here is not an arrow step. A flag left standing would make the next
    // typed change skip its update of the up-down.
    ClearPerPageSpinFlag(hDlg);
    SetPerPageSpinPos(GetDlgItem(hDlg, f.nSpin), v);
}

// Brings the whole dialog in step with the list. The ranges come before the fields, because a
// field's up-down accepts its value only within the new range.
void ShowAll(HWND hDlg, PAGECTX *pCtx)
{
    TABPAPER t = Tab(pCtx);
    SelectId(hDlg, kIdPaper, t.nPaperSize);
    SelectId(hDlg, kIdTabs, t.nNumberOfTab);
    SetRanges(hDlg, pCtx);
    for (const NUMFIELD &f : kFields)
        ShowField(hDlg, pCtx, f);
    const PDUIMODEL *ui = PdModule()->pUi;
    CTRLTEXTTABLE *tbl = ui ? ui->pCtrlText[CTRLTEXT_TABPAPER] : nullptr;
    WCHAR label[CTRLTEXT_CCH] = {}, caption[CTRLTEXT_CCH + PERPAGE_LIST_NAME_CCH + 4] = {};
    if (!tbl || !TextByKey(tbl, "TabPaperListName", label, CTRLTEXT_CCH))
        PdCopyText(label, CTRLTEXT_CCH, WSTR("List Name:"));
    WCHAR name[PERPAGE_LIST_NAME_CCH] = {};
    if (PERPAGELIST *l = List(pCtx))
        PdCopyText(name, PERPAGE_LIST_NAME_CCH, (LPCWSTR)l->szName, PERPAGE_LIST_NAME_CCH);
    // A label that is itself a format (as the sample description gives it)
    // is never used as one: the group then shows the name alone.
    BOOL format = FALSE;
    for (const WCHAR *p = label; *p; p++)
        format |= *p == '%';
    if (format)
        PdCopyText(caption, CTRLTEXT_CCH + PERPAGE_LIST_NAME_CCH + 4, (LPCWSTR)name);
    else
        wsprintfW(caption, WSTR("%s  %s"), label, name);
    SetDlgItemTextW(hDlg, kIdGroupName, caption);
    InvalidateRect(GetDlgItem(hDlg, kIdPicture), nullptr, FALSE);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    HWND paper = GetDlgItem(hDlg, kIdPaper), tabs = GetDlgItem(hDlg, kIdTabs);
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    // The row pointer is kept as item data, and selection, choice and drawing all work from it. An
    // empty keyword ends the table.
    for (const TABPAPERITEM *r = fs ? fs->pTabPaperPaperSize : nullptr; r && r->szKeyword[0]; r++) {
        WCHAR name[49] = {};
        memcpy(name, r->szName, sizeof r->szName);
        LRESULT at = SendMessageW(paper, CB_ADDSTRING, 0, (LPARAM)name);
        // CB_ADDSTRING answers a negative number on failure; there is then no item to attach the
        // row to.
        if (at >= 0)
            SendMessageW(paper, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
    const OPTLIST *rows = TabCountRows();
    for (DWORD i = 0; rows && rows->pRows && rows->cbRow; i++) {
        const OPTIONITEM *o = (const OPTIONITEM *)(rows->pRows + (size_t)i * rows->cbRow);
        if (!o->szKeyword[0])
            break;
        // The row's display text lies directly behind its OPTIONITEM part, the same layout that
        // DrawItem relies on.
        LRESULT at = SendMessageW(tabs, CB_ADDSTRING, 0, (LPARAM)((const BYTE *)o + sizeof(OPTIONITEM)));
        if (at >= 0)
            SendMessageW(tabs, CB_SETITEMDATA, (WPARAM)at, (LPARAM)o);
    }
    // A paper that is not among the tab papers becomes the default one.
    TABPAPER t = Tab(pCtx);
    const PDUIMODEL *ui = PdModule()->pUi;
    // The size id, the sheet's dimensions and the tab offset belong together and are replaced as a
    // set; the number of tabs and the spacings stay as the list has them.
    if (!FindTabPaperSize(t.nPaperSize) && ui) {
        t.nPaperSize = ui->DefTabPaper.nPaperSize;
        t.sizPaper = ui->DefTabPaper.sizPaper;
        t.ofsHorzTab = ui->DefTabPaper.ofsHorzTab;
        PutTab(pCtx, t);
    }
    ClearPerPageSpinFlag(hDlg);
    const int buddies[][2] = {{IDC_SPACE_ABOVE_SPIN, IDC_SPACE_ABOVE_EDIT}, {IDC_SPACE_BELOW_SPIN, IDC_SPACE_BELOW_EDIT}, {IDC_GAP_SPIN, IDC_GAP_EDIT}, {IDC_TEXT_POSITION_SPIN, IDC_TEXT_POSITION}};
    for (const auto &b : buddies) {
        HWND ud = GetDlgItem(hDlg, b[0]);
        // The arrow step finds its edit through the buddy and does nothing without one. Base 10
        // makes the up-down read and write decimal text.
        SendMessageW(ud, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, b[1]), 0);
        if (SendMessageW(ud, UDM_GETBASE, 0, 0) != 10)
            SendMessageW(ud, UDM_SETBASE, 10, 0);
    }
    ShowAll(hDlg, pCtx);
    // When the state or its block cannot be allocated, the dialog still works: the picture is then
    // drawn without sheets and texts, as DrawTabPaperView does for a null view.
    TabDlg *st = NewDlgState<TabDlg>(hDlg);
    if (st)
        st->pView = (TABPAPERVIEW *)LocalAlloc(LPTR, sizeof(TABPAPERVIEW));
    // A document that may not be edited shows its values with the settings greyed. The picture is
    // not in this list and stays enabled.
    if (!IsDocSheetEditable(pCtx))
        for (int id : {IDC_TAB_PAPER_LIST_NAME, IDC_PAPER, IDC_INDEX_PAPER_SIZE_LABEL, IDC_PAPERSIZE, IDC_NUMBER_OF_TABS_LABEL, IDC_NUMBER_OF_TABS, IDC_POSITIONING, IDC_SPACE_ABOVE, IDC_SPACE_ABOVE_EDIT, IDC_SPACE_ABOVE_SPIN, IDC_SPACE_ABOVE_RANGE, IDC_SPACE_BELOW, IDC_SPACE_BELOW_EDIT, IDC_SPACE_BELOW_SPIN, IDC_SPACE_BELOW_RANGE, IDC_GAP,
                       IDC_GAP_EDIT, IDC_GAP_SPIN, IDC_GAP_RANGE, IDC_TEXT_POSITION_LABEL, IDC_TEXT_POSITION, IDC_TEXT_POSITION_SPIN, IDC_TEXT_POSITION_RANGE, IDC_DEFAULT})
            EnableWindow(GetDlgItem(hDlg, id), FALSE);
}

// Reached from OK, Cancel and WM_DESTROY, so it may run more than once for one dialog. The null
// pointer makes a later call harmless and tells the painting code that there are no texts.
void FreeView(HWND hDlg)
{
    TabDlg *st = GetDlgState<TabDlg>(hDlg);
    if (st && st->pView)
        LocalFree(st->pView);
    if (st)
        st->pView = nullptr;
}

void OnListChosen(HWND hDlg, PAGECTX *pCtx, int nCtrl)
{
    HWND cb = GetDlgItem(hDlg, nCtrl);
    LRESULT sel = SendMessageW(cb, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    const OPTIONITEM *o = (const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (!o || (LRESULT)o == CB_ERR)
        return;
    // The old copy is kept for the way back: the choice goes into the list before the constraint
    // check runs, and an undone result restores all fields of the tab paper at once.
    TABPAPER t = Tab(pCtx), old = t;
    if (nCtrl == kIdPaper) {
        // The paper list's items are TABPAPERITEM rows; their three values are the sheet's width,
        // its height and the horizontal offset of the tab.
        const TABPAPERITEM *r = (const TABPAPERITEM *)o;
        t.nPaperSize = r->nId;
        t.sizPaper.cx = r->nValue[0];
        t.sizPaper.cy = r->nValue[1];
        t.ofsHorzTab = r->nValue[2];
    } else {
        t.nNumberOfTab = o->nId;
    }
    PutTab(pCtx, t);
    LONG res = CheckPageConstraints(hDlg, nCtrl);
    if (IsConstraintUndone(res))
        PutTab(pCtx, old);
    DispHintControl(hDlg, pCtx, IDD_INDEXPAPERSETTING);
    // The largest gap follows the paper and the number of tabs.
    ShowAll(hDlg, pCtx);
    InvalidateRect(hDlg, nullptr, FALSE);
}

void OnEditChanged(HWND hDlg, PAGECTX *pCtx, const NUMFIELD &f)
{
    WCHAR text[16] = {}, cut[16];
    GetDlgItemTextW(hDlg, f.nEdit, text, 16);
    memcpy(cut, text, sizeof cut);
    // CutNumericText works on the copy and answers the length it leaves. A length different from
    // the typed one means that characters were not allowed here, and the edit is rewritten.
    if (CutNumericText(cut, f.bMinus, FALSE) != (int)PdTextLen(text, 16)) {
        // Writing the cut text back comes here again with that text.
        FilterNumericEditText(hDlg, f.nEdit, text, f.bMinus, FALSE);
        return;
    }
    // An empty field or a lone minus sign is a number still being typed: the list keeps its last
    // value and no message appears.
    if (!text[0] || (text[0] == '-' && !text[1]))
        return;
    LONG v = PerPageTextValue(text);
    if (!TakePerPageSpinFlag(hDlg))
        SetPerPageSpinPos(GetDlgItem(hDlg, f.nSpin), v);
    // A value out of range stays in the edit but not in the list. With a maximum of 20, typing 25
    // stores 2 after the first key and leaves it there after the second; OK then refuses the 25.
    if (v < f.limit.nMin || v > MaxOf(pCtx, f))
        return;
    TABPAPER t = Tab(pCtx);
    memcpy((BYTE *)&t + f.limit.nOffset, &v, sizeof v);
    PutTab(pCtx, t);
    InvalidateRect(GetDlgItem(hDlg, kIdPicture), nullptr, FALSE);
}

void OnDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, kIdDefault);
    const PDUIMODEL *ui = PdModule()->pUi;
    // Replaces the whole tab paper, spacings and number of tabs included, but only when the
    // default paper is among the known tab papers; otherwise the list stays as it is.
    if (ui && FindTabPaperSize(ui->DefTabPaper.nPaperSize))
        PutTab(pCtx, ui->DefTabPaper);
    CheckPageConstraints(hDlg, 0);
    ShowAll(hDlg, pCtx);
    InvalidateRect(hDlg, nullptr, FALSE);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    // The whole wParam is compared, so the notification code has to fit too. CBN_SELENDOK does not
    // come when the user cancels the open list.
    if (wParam == MAKEWPARAM(kIdPaper, CBN_SELENDOK) || wParam == MAKEWPARAM(kIdTabs, CBN_SELENDOK)) {
        OnListChosen(hDlg, pCtx, LOWORD(wParam));
        return TRUE;
    }
    // A button click has notification code 0, so its wParam is the bare control id.
    if (wParam == (WPARAM)kIdDefault) {
        OnDefault(hDlg, pCtx);
        return TRUE;
    }
    for (const NUMFIELD &f : kFields)
        if (wParam == MAKEWPARAM(f.nEdit, EN_CHANGE)) {
            OnEditChanged(hDlg, pCtx, f);
            return TRUE;
        }
    return FALSE;
}

// Stops at the first field that is empty or out of range, names its limits in a message and puts
// the focus there. Nothing needs storing on success, since values in range went into the list as
// they were typed.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    for (const NUMFIELD &f : kFields) {
        WCHAR text[16] = {};
        GetDlgItemTextW(hDlg, f.nEdit, text, 16);
        LONG v = PerPageTextValue(text), hi = MaxOf(pCtx, f);
        if (!text[0] || v < f.limit.nMin || v > hi) {
            MyMessageBox(hDlg, 1, 2, f.nMsgRow, MB_ICONWARNING, (DWORD)f.limit.nMin, (DWORD)hi);
            SetFocus(GetDlgItem(hDlg, f.nEdit));
            return FALSE;
        }
    }
    FreeView(hDlg);
    return TRUE;
}

void Cancel(HWND hDlg, PAGECTX *pCtx)
{
    FreeView(hDlg);
}

// The picture's texts from the list's tab paper.
void FillView(TABPAPERVIEW *pView, PAGECTX *pCtx)
{
    if (!pView)
        return;
    LONG n = Tab(pCtx).nNumberOfTab;
    pView->nNumberOfTab = n;
    const PDUIMODEL *ui = PdModule()->pUi;
    // The order must match the rows of the model's TabPaperView, which are read with the same
    // index.
    WCHAR *texts[] = {pView->szTopSpace, pView->szBottomSpace, pView->szGap, pView->szTextPos};
    for (int i = 0; i < TABVIEW_LABELS; i++) {
        memset(texts[i], 0, 32 * sizeof(WCHAR));
        if (ui)
            PdCopyText(texts[i], 32, (LPCWSTR)ui->TabPaperView[i].szText, 31);
    }
    memset(pView->szTabLabel, 0, sizeof pView->szTabLabel);
    const LONG shown[5] = {1, 2, n - 1, n};
    for (int i = 0; i < 5 && n > 0; i++) {
        // Up to five tabs are all labelled. Beyond that the first two and the last two are: 8 tabs
        // give 1/8, 2/8, 7/8 and 8/8, and the fifth label stays empty.
        LONG k = n <= 5 ? (i < n ? i + 1 : 0) : (i < 4 ? shown[i] : 0);
        if (k > 0)
            wsprintfW(pView->szTabLabel[i], WSTR("%d/%d"), (int)k, (int)n);
    }
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID == (UINT)kIdPicture) {
        const TabDlg *st = GetDlgState<TabDlg>(hDlg);
        TABPAPERVIEW *pView = st ? st->pView : nullptr;
        FillView(pView, pCtx);
        DrawTabPaperView(pdis->hDC, &pdis->rcItem, pView);
        return TRUE;
    }
    if (pdis->CtlID != (UINT)kIdPaper && pdis->CtlID != (UINT)kIdTabs)
        return FALSE;
    // An item number of -1 is the list's own field with nothing selected; it is drawn without a
    // row and without text.
    const OPTIONITEM *o = pdis->itemID == (UINT)-1 ? nullptr
                          : (const OPTIONITEM *)SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
    if ((LRESULT)o == CB_ERR)
        o = nullptr;
    WCHAR name[49] = {};
    if (o) {
        // Copies a fixed 48 characters for either list. A tab count's text is cut at 32, so that
        // whatever the copy took from beyond it is not drawn.
        memcpy(name, (const BYTE *)o + sizeof(OPTIONITEM), 48 * sizeof(WCHAR));
        if (pdis->CtlID == (UINT)kIdTabs)
            name[32] = 0;
    }
    DrawOptionListItem(pdis, o && o->nUnavailable ? kWarningIcon : 0, o ? name : nullptr);
    return TRUE;
}

void ClipTest(HWND hDlg, DWORD m)
{
    for (int id : {IDC_TAB_PAPER_LIST_NAME, IDC_PAPER, IDC_POSITIONING})
        ClipTestCtrlText(hDlg, id, CLIPKIND_GROUP, NULL, m);
    ClipTestCtrlText(hDlg, IDC_INDEX_PAPER_SIZE_LABEL, CLIPKIND_STATIC, NULL, m);
    ClipTestComboItems(hDlg, IDC_PAPERSIZE, WSTR("TabPaperPaperSize Combo"), 20, m);
    ClipTestCtrlText(hDlg, IDC_NUMBER_OF_TABS_LABEL, CLIPKIND_STATIC, NULL, m);
    ClipTestComboItems(hDlg, IDC_NUMBER_OF_TABS, WSTR("TabPaperNumofTab Combo"), 20, m);
    for (int id : {IDC_SPACE_ABOVE, IDC_SPACE_ABOVE_RANGE, IDC_SPACE_BELOW, IDC_SPACE_BELOW_RANGE, IDC_GAP, IDC_GAP_RANGE, IDC_TEXT_POSITION_LABEL, IDC_TEXT_POSITION_RANGE})
        ClipTestCtrlText(hDlg, id, CLIPKIND_STATIC, NULL, m);
}

const DWORD kHelpIds[] = {IDC_TAB_PAPER_LIST_NAME, 3800, IDC_TAB_PAPER_PICTURE, 3810, IDC_PAPER, 3820, IDC_INDEX_PAPER_SIZE_LABEL, 3830, IDC_PAPERSIZE, 3830, IDC_NUMBER_OF_TABS_LABEL, 3840, IDC_NUMBER_OF_TABS, 3840,
                          IDC_POSITIONING, 3850, IDC_SPACE_ABOVE, 3860, IDC_SPACE_ABOVE_EDIT, 3860, IDC_SPACE_ABOVE_SPIN, 3860, IDC_SPACE_ABOVE_RANGE, 3860, IDC_SPACE_BELOW, 3870, IDC_SPACE_BELOW_EDIT, 3870,
                          IDC_SPACE_BELOW_SPIN, 3870, IDC_SPACE_BELOW_RANGE, 3870, IDC_GAP, 3880, IDC_GAP_EDIT, 3880, IDC_GAP_SPIN, 3880, IDC_GAP_RANGE, 3880, IDC_TEXT_POSITION_LABEL, 3890,
                          IDC_TEXT_POSITION, 3890, IDC_TEXT_POSITION_SPIN, 3890, IDC_TEXT_POSITION_RANGE, 3890, IDC_HINTICON, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
// The framework gets an empty control table, so filling, choosing, measuring and drawing the two
// lists is done by the functions here.
const PAGECTRL kNoCtrls[] = {{}};
// Has no entry for Cancel: that function is handed to RunPerPageSubDlg, which calls it before the
// framework sees the message.
const PAGEDEF kDialog = {
    .nTemplateId = IDD_INDEXPAPERSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_TABPAPER,
    .dwHelpContext = 3795, .pHelpIds = kHelpIds, .pCtrls = kNoCtrls, .pszClipName = WSTR("Tab Paper Settings Dialog"),
    .pfnInit = Init, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok, .pfnClipTest = ClipTest,
};

} // namespace

void DrawTabPaperView(HDC hdc, const RECT *prc, const TABPAPERVIEW *pView)
{
    const int w = prc->right - prc->left, h = prc->bottom - prc->top;
    if (w <= 0 || h <= 0)
        return;
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = CreateCompatibleBitmap(hdc, w, h);
    // Either object may have been created without the other, so each is released on its own and
    // the picture is left undrawn.
    if (!mem || !bmp) {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT all = {0, 0, w, h}, in = {2, 2, w - 2, h - 2};
    FillRect(mem, &all, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(mem, &in, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetStretchBltMode(mem, COLORONCOLOR);
    const PDUIMODEL *ui = PdModule()->pUi;
    if (pView && ui && ui->hImgRes) {
        const LONG n = pView->nNumberOfTab;
        // Two to five tabs have a picture of their own; any other number shares 464.
        const int pic = n == 2 ? 463 : n == 3 ? 466 : n == 4 ? 467 : n == 5 ? 468 : 464;
        HBITMAP mask = LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(465));
        HBITMAP image = LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(pic));
        HDC src = CreateCompatibleDC(mem);
        if (src && mask && image) {
            HGDIOBJ o = SelectObject(src, mask);
            // The mask is ANDed in first and the image XORed over it: black mask pixels clear the
            // place for the image, while white ones under black image pixels leave the background
            // as it was.
            BitBlt(mem, in.left, in.top, 174, 183, src, 0, 0, SRCAND);
            SelectObject(src, image);
            BitBlt(mem, in.left, in.top, 174, 183, src, 0, 0, SRCINVERT);
            SelectObject(src, o);
        }
        if (src)
            DeleteDC(src);
        if (mask)
            DeleteObject(mask);
        if (image)
            DeleteObject(image);
        // The texts: the GUI font, bold, 9 points, clipped to the white area.
        LOGFONTW lf = {};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfWeight = FW_BOLD;
        // A negative height asks for the character height without internal leading: 9 points at 96
        // dots per inch give -12.
        lf.lfHeight = -MulDiv(9, GetDeviceCaps(hdc, LOGPIXELSY), 72);
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = font ? SelectObject(mem, font) : nullptr;
        SetBkMode(mem, TRANSPARENT);
        SetTextColor(mem, RGB(0, 0, 0));
        auto out = [&](int x, int y, LPCWSTR t) {
            ExtTextOutW(mem, in.left + x, in.top + y, ETO_CLIPPED, &in, t, (UINT)PdTextLen(t, 32), nullptr);
        };
        // Distance between two label places, matched to the picture chosen above. With 3 tabs the
        // labels stand at 35, 65 and 95; with 8 tabs at 35, 53, 89 and 107, the place at 71 being
        // empty.
        const int step = n == 2 ? 50 : n == 3 ? 30 : n == 4 ? 22 : 18;
        SIZE first = {};
        GetTextExtentPoint32W(mem, pView->szTabLabel[0], (int)PdTextLen(pView->szTabLabel[0], 32), &first);
        for (int i = 0; i < 5; i++) {
            // With more than five tabs the third place stays empty.
            const int place = n > 5 && i >= 2 ? i + 1 : i;
            LPCWSTR t = pView->szTabLabel[i];
            if (!t[0] || place > 4)
                continue;
            int x = 55;
            // From ten tabs on the wider labels end where the first one ends.
            if ((n == 10 && place == 4) || (n > 10 && place >= 3)) {
                // With 10 tabs just 10/10 is longer than 1/10, at place 4; with 12 both 11/12 and
                // 12/12 are, at places 3 and 4. The extra width is taken off x, which lines up the
                // right ends.
                SIZE s = {};
                GetTextExtentPoint32W(mem, t, (int)PdTextLen(t, 32), &s);
                if (s.cx > first.cx)
                    x -= s.cx - first.cx;
            }
            out(x, 35 + place * step, t);
        }
        // The descriptive texts stay clear of the sheets' right edges and
        // their tabs (from 146 pixels in): a text that would reach them
        // moves left to end 3 pixels before, and is clipped there.
        const int room = 146 - 3;
        RECT clip = in;
        if (clip.right > in.left + room)
            clip.right = in.left + room;
        auto outBeforeStrip = [&](int x, int y, LPCWSTR t) {
            const UINT len = (UINT)PdTextLen(t, 32);
            SIZE s = {};
            GetTextExtentPoint32W(mem, t, (int)len, &s);
            // Example: a text 40 pixels wide at 120 would end at 160, so it starts at 103 and ends
            // at 143. One 150 pixels wide would start at -7; it starts at 0 and loses its end to
            // the clipping.
            if (x + s.cx > room)
                x = room - s.cx;
            if (x < 0)
                x = 0;
            ExtTextOutW(mem, in.left + x, in.top + y, ETO_CLIPPED, &clip, t, len, nullptr);
        };
        outBeforeStrip(120, 20, pView->szTopSpace);
        outBeforeStrip(120, n == 2 ? 70 : n == 3 ? 55 : n == 4 ? 49 : 45, pView->szGap);
        // The bottom space goes under the last label where that reaches
        // its place, 2 pixels apart.
        TEXTMETRICW tm = {};
        GetTextMetricsW(mem, &tm);
        // With 5 tabs and a text height of 15 the last label ends at 35 + 4 * 18 + 15 = 122, so
        // the text goes to 124. With 2 tabs it ends at 100 and the usual 116 holds.
        const int lastLabelEnd = 35 + (n < 5 ? (int)n - 1 : 4) * step + (int)tm.tmHeight;
        outBeforeStrip(120, std::max(116, lastLabelEnd + 2), pView->szBottomSpace);
        outBeforeStrip(75, 150, pView->szTextPos);
        if (oldFont)
            SelectObject(mem, oldFont);
        if (font)
            DeleteObject(font);
    }
    DrawSunkenFrame(mem, &all);
    BitBlt(hdc, prc->left, prc->top, w, h, mem, 0, 0, SRCCOPY);
    // A bitmap must not be deleted while a DC has it selected, so the old one goes back in first.
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}

INT_PTR CALLBACK TabPaperSettingsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    // Answered here, ahead of the framework, because Windows asks for the height of owner-drawn
    // lists while it creates the controls, before WM_INITDIALOG.
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *m = (MEASUREITEMSTRUCT *)lParam;
        if (m->CtlID == (UINT)kIdPaper || m->CtlID == (UINT)kIdTabs) {
            m->itemHeight = 16;
            return TRUE;
        }
        break;
    }
    // Frees the picture's texts however the dialog was closed, then lets the framework handle the
    // message as well.
    case WM_DESTROY:
        FreeView(hDlg);
        break;
    default:
        break;
    }
    return RunPerPageSubDlg(&kDialog, hDlg, uMsg, wParam, lParam, Cancel);
}
