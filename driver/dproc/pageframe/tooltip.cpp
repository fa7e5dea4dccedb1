// Tool tips of controls, of the settings icon panel, of the sheet's tabs and
// of the items of a dropped combo list.
#include "pdbase.h"
#include "pageframe/hints.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "model/uistart.h"
#include "model/editrules.h"
#include "constraints/constrcheck.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <prsht.h>
#include <string.h>
#include "res/pdresid.h"

namespace {

// Setting a maximum width also makes a tip multi-line: without it the control shows line breaks on
// a single line. The zero initial delay lets a tip appear as soon as the pointer rests on its
// tool.
void CommonTipSettings(HWND hTip)
{
    SendMessageW(hTip, TTM_SETMAXTIPWIDTH, 0, TOOLTIP_MAXWIDTH);
    SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, TOOLTIP_AUTOPOP_MS);
}

// Leaves an empty string in out when the row cannot be locked, so callers need no error check. The
// text is copied before the unlock, and the table is unlocked only after a lock that gave a row.
void CopyRow(int table, LONG row, WCHAR *out, UINT cch)
{
    out[0] = 0;
    PDUIMODEL *pUi = PdModule()->pUi;
    LPCWSTR p = LockMessageRow(pUi, table, (int)row);
    if (p) {
        PdCopyText(out, cch, p, MSGTABLE_ROW_CCH - 1);
        UnlockMessageTable(pUi, table);
    }
}

// The drop-down state of a dialog whose combo list opens, on the dialog's
// window.
struct DROPSTATE {
    // Set while a list is dropped and NULL after it closes; the timer procedure shows nothing
    // without it.
    HWND hCombo = NULL;
    UINT_PTR nTimer = 0;
    // Created by the first timer tick that has a text to show, and destroyed again when the hot
    // row has none.
    HWND hTrack = NULL;
    // Row seen by the previous tick. It is -1 after each drop, so the first row found counts as a
    // change.
    LONG nLastHot = -1;
    // Row selected when the list opened, to be put back on cancel; -1 when there is nothing to
    // restore.
    LONG nSavedSel = -1;
    WCHAR szTip[CONSTR_TIP_CCH + 1] = {};
};

BOOL IsComboClass(HWND h)
{
    WCHAR cls[32];
    if (!h || !GetClassNameW(h, cls, 32))
        return FALSE;
    return PdTextEqualI(cls, PdTextLen(cls, 32), WSTR("COMBOBOX"), 8);
}

// The tip is a popup owned by the dialog, so Windows may already have destroyed it; hence the
// IsWindow test before the handle is used.
void DestroyTrack(DROPSTATE &d)
{
    if (d.hTrack && IsWindow(d.hTrack))
        DestroyWindow(d.hTrack);
    d.hTrack = NULL;
}

// The built-in duplex rows of the duplex combo's item data.
LONG DuplexValue(LRESULT data)
{
    // The item data is only compared, not followed as a pointer. Any other row yields -1, and that
    // value is then looked up in the tip list.
    static const LONG ids[] = {1, 2, 3}; // Simplex, Duplex, Booklet
    for (LONG id : ids)
        if (data == id)
            return id;
    return -1;
}

BOOL CALLBACK InitComboChild(HWND h, LPARAM)
{
    // The low two style bits hold the combo type. The extended interface switched on here is also
    // what HandleComboBoxMsg later tests to decide whether a cancelled drop gets its old selection
    // back.
    if (IsComboClass(h) && (GetWindowLongW(h, GWL_STYLE) & 3))
        SendMessageW(h, CB_SETEXTENDEDUI, TRUE, 0);
    return TRUE;
}

} // namespace

// Item data comes in two forms. From 1 to 0xFFFF it is the id itself, so 7 gives 7; any other
// value except 0 and -1 is taken as the address of an OPTIONITEM, whose nId is read. That item
// must therefore still exist when this is called.
LONG ItemDataOptionId(LRESULT data)
{
    if (data == 0 || data == -1)
        return -1;
    if (data > 0 && data < 0x10000)
        return (LONG)data;
    LONG id;
    memcpy(&id, (const BYTE *)data + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// Registers the control's whole client area as one tool, with id 0. The text may sit in a local
// buffer because the tip control keeps its own copy when the tool is added.
BOOL AddToolChipTool(HWND hCtrl, HWND hTip, LONG nRow)
{
    if (!hCtrl || !hTip || nRow == -1)
        return FALSE;
    WCHAR text[MSGTABLE_ROW_CCH];
    CopyRow(MSGTABLE_TOOLTIP, nRow, text, MSGTABLE_ROW_CCH);
    ConvNewlineMark(text);
    CommonTipSettings(hTip);
    TOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = TTTOOLINFOW_V3_SIZE;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = hCtrl;
    GetClientRect(hCtrl, &ti.rect);
    ti.lpszText = text;
    return (BOOL)SendMessageW(hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

// Removes the page's rectangle tools that overlap the given panel area. The area arrives relative
// to the icon panel while tools are stored in page coordinates, so it is shifted first: with the
// panel at (10, 200), the area (0, 0, 100, 40) becomes (10, 200, 110, 240).
void ClearIconPanelTips(HWND hPage, HWND hTip, const RECT *prcPanel)
{
    if (!hPage || !hTip || !prcPanel)
        return;
    RECT panel = {0, 0, 0, 0};
    GetDlgItemRect(hPage, IDC_SETTING_ICON_PANEL, &panel);
    const RECT area = {prcPanel->left + panel.left, prcPanel->top + panel.top, prcPanel->right + panel.left,
                       prcPanel->bottom + panel.top};
    // Counts down because deleting a tool moves the later ones to lower indexes; counting up would
    // skip the one after each deletion.
    for (int i = (int)SendMessageW(hTip, TTM_GETTOOLCOUNT, 0, 0) - 1; i >= 0; i--) {
        TOOLINFOW old;
        memset(&old, 0, sizeof old);
        old.cbSize = TTTOOLINFOW_V3_SIZE;
        RECT both;
        if (SendMessageW(hTip, TTM_ENUMTOOLSW, (WPARAM)i, (LPARAM)&old) && old.hwnd == hPage &&
            !(old.uFlags & TTF_IDISHWND) && IntersectRect(&both, &old.rect, &area))
            SendMessageW(hTip, TTM_DELTOOLW, 0, (LPARAM)&old);
    }
}

// Joins the texts of all the given rows into one tip for one cell. prcCell is relative to the icon
// panel and is moved to page coordinates before the tool is added, matching what
// ClearIconPanelTips looks for.
BOOL AddIconPanelTip(HWND hPage, HWND hTip, const RECT *prcCell, const LONG *pRows, LONG nRows)
{
    if (!hPage || !hTip || !prcCell || !pRows)
        return FALSE;
    RECT panel = {0, 0, 0, 0};
    GetDlgItemRect(hPage, IDC_SETTING_ICON_PANEL, &panel);
    const PAGECTX *pCtx = (const PAGECTX *)GetWindowLongPtrW(hPage, DWLP_USER);
    const OEMDEV *p = GetPageOEMDev(pCtx);
    // The copy below takes the whole title field, so this buffer must stay larger than that field
    // for the zero fill to end the text.
    WCHAR title[33] = {0};
    if (p)
        memcpy(title, p->WmkInfo.szWmkTitle, sizeof p->WmkInfo.szWmkTitle);
    WCHAR text[MSGTABLE_ROW_CCH * 4] = {0};
    for (LONG i = 0; i < nRows; i++) {
        WCHAR row[MSGTABLE_ROW_CCH];
        CopyRow(MSGTABLE_VIEWTIP, pRows[i], row, MSGTABLE_ROW_CCH);
        WCHAR line[322];
        if (pRows[i] == 151 || pRows[i] == 152) {
            // The row is a text with one place for the title: "%s" takes
            // it and "%%" is a percent sign; nothing else of the row is
            // read as a format.
            size_t n = 0;
            BOOL used = FALSE;
            // With the title "Draft", the row "Mark: %s 50%%" becomes "Mark: Draft 50%". A percent
            // sign within the title is copied as it is, since the title is not scanned again, and
            // a second "%s" stays literal. The bound keeps one place for the terminator.
            for (const WCHAR *s = row; *s && n + 1 < 322; s++) {
                if (s[0] == '%' && s[1] == 's' && !used) {
                    for (const WCHAR *t = title; *t && n + 1 < 322; t++)
                        line[n++] = *t;
                    used = TRUE;
                    s++;
                } else if (s[0] == '%' && s[1] == '%') {
                    line[n++] = '%';
                    s++;
                } else {
                    line[n++] = *s;
                }
            }
            line[n] = 0;
        } else {
            PdCopyText(line, 322, row);
        }
        AppendTextLine(text, sizeof text / sizeof text[0], line);
    }
    ConvNewlineMark(text);
    CommonTipSettings(hTip);
    TOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = TTTOOLINFOW_V3_SIZE;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = hPage;
    // Packs the cell's corner into an id so that each cell of the panel has its own tool: left 2
    // and top 3 give 131075. It uses the position before the shift to page coordinates.
    ti.uId = (UINT_PTR)(prcCell->left * 65536 + prcCell->top);
    ti.rect = *prcCell;
    ti.rect.left += panel.left;
    ti.rect.right += panel.left;
    ti.rect.top += panel.top;
    ti.rect.bottom += panel.top;
    ti.lpszText = text;
    return (BOOL)SendMessageW(hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}

// ---- the combo-box step ------------------------------------------------------------------

void CALLBACK ComboTipTimerProc(HWND hDlg, UINT, UINT_PTR, DWORD)
{
    // Runs on every tick while a list is dropped, because the dialog gets no notice when the
    // pointer merely moves over rows. It polls the current row, finds its text and places the
    // tracking tip beside the list.
    DROPSTATE *pd = GetDlgState<DROPSTATE>(hDlg);
    if (!pd)
        return;
    DROPSTATE &d = *pd;
    HWND hCombo = d.hCombo;
    if (!hCombo || !IsWindow(hCombo)) {
        DestroyTrack(d);
        return;
    }
    const LONG hot = (LONG)SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    const BOOL changed = hot != d.nLastHot;
    d.nLastHot = hot;
    const ITEMTIPNODE *node = NULL;
    if (hot >= 0) {
        const LONG id = GetDlgCtrlID(hCombo);
        LRESULT data = SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)hot, 0);
        // The duplex combo's values are matched against its fixed rows; other combos go through
        // the option id. The loop leaves node NULL when no entry has both this control and this
        // value.
        const LONG value = id == IDC_DUPLEX ? DuplexValue(data) : ItemDataOptionId(data);
        for (node = GetItemTipList(hDlg); node; node = node->pNext)
            if (node->nCtrlId == id && node->nValue == value)
                break;
    }
    if (!node || !node->pszTip || !node->pszTip[0]) {
        DestroyTrack(d);
        return;
    }
    PdCopyText(d.szTip, CONSTR_TIP_CCH + 1, node->pszTip);
    ConvNewlineMark(d.szTip);
    RECT list;
    if (!SendMessageW(hCombo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&list) || list.bottom <= list.top) {
        GetWindowRect(hCombo, &list);
        list.top = list.bottom;
    }
    // Adds up the heights of the rows between the first visible one and the hot one, asking for
    // each since they may differ. With row 3 on top, row 5 hot and rows 20 pixels high, y is
    // list.top + 40.
    LONG y = list.top;
    const LONG top = (LONG)SendMessageW(hCombo, CB_GETTOPINDEX, 0, 0);
    for (LONG i = top < 0 ? 0 : top; i < hot; i++)
        y += (LONG)SendMessageW(hCombo, CB_GETITEMHEIGHT, (WPARAM)i, 0);
    TOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = TTTOOLINFOW_V3_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    ti.hwnd = hDlg;
    // The window and this id together name the tool, so they must be the same in every message
    // sent to the tip.
    ti.uId = 1;
    ti.lpszText = d.szTip;
    if (!d.hTrack) {
        d.hTrack = CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, hDlg, NULL, PdModuleHandle(), NULL);
        if (!d.hTrack)
            return;
        SendMessageW(d.hTrack, TTM_SETMAXTIPWIDTH, 0, TOOLTIP_MAXWIDTH);
        SendMessageW(d.hTrack, TTM_ADDTOOLW, 0, (LPARAM)&ti);
    } else if (changed) {
        // The text is sent only when the row has changed, with the tip hidden meanwhile; on other
        // ticks the tip is just repositioned.
        SendMessageW(d.hTrack, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
        SendMessageW(d.hTrack, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
    }
    SendMessageW(d.hTrack, TTM_TRACKPOSITION, 0, MAKELPARAM(list.right, y));
    SendMessageW(d.hTrack, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
}

// An owner-drawn drop-down list is made as wide as its widest row as the
// rows draw it (the picture or icon gutter, the text and a margin), with
// room for the list's scroll bar when the rows do not all show.
static void WidenDropToRows(HWND hCombo)
{
    const LONG style = GetWindowLongW(hCombo, GWL_STYLE);
    // Without CBS_HASSTRINGS an owner-drawn combo returns item data instead of text, so its rows
    // could not be measured.
    if (!(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || !(style & CBS_HASSTRINGS))
        return;
    const int n = (int)SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    if (n <= 0)
        return;
    HDC dc = GetDC(hCombo);
    if (!dc)
        return;
    HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(hCombo, WM_GETFONT, 0, 0));
    int widest = 0;
    for (int i = 0; i < n; i++) {
        WCHAR text[CTRLTEXT_CCH + 1] = {};
        // Rows too long for the buffer are left out of the measurement.
        if (SendMessageW(hCombo, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= CTRLTEXT_CCH)
            continue;
        SendMessageW(hCombo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        SIZE sz = {};
        GetTextExtentPoint32W(dc, text, (int)PdTextLen(text, CTRLTEXT_CCH), &sz);
        if (sz.cx > widest)
            widest = sz.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(hCombo, dc);
    RECT combo = {}, drop = {};
    GetWindowRect(hCombo, &combo);
    SendMessageW(hCombo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&drop);
    // A failed query returns -1; raising it to 1 keeps the division below valid.
    int itemH = (int)SendMessageW(hCombo, CB_GETITEMHEIGHT, 0, 0);
    if (itemH < 1)
        itemH = 1;
    // Estimates how many rows fit: a dropped height of 222, a combo height of 20 and rows of 20
    // give (222 - 20 - 2) / 20 = 10. An eleventh row then adds the scroll bar's width to need.
    int shown = (int)((drop.bottom - drop.top) - (combo.bottom - combo.top) - 2) / itemH;
    // Rows as high as a 32-pixel picture draw it before their text; other
    // rows keep a gutter for a small icon.
    const int gutter = itemH >= 32 ? LOWORD(GetDialogBaseUnits()) + 32 : 20;
    int need = widest + gutter + 4 + 2 + 2 + (n > (shown > 1 ? shown : 1) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int now = (int)SendMessageW(hCombo, CB_GETDROPPEDWIDTH, 0, 0);
    // The list is only ever widened; a larger width already set is kept.
    if (need > now && need > combo.right - combo.left)
        SendMessageW(hCombo, CB_SETDROPPEDWIDTH, (WPARAM)need, 0);
}

// Returns FALSE for every message, so the dialog's own handling goes on as if this had not run.
// The state is created at the first drop-down notice, reset on WM_DESTROY and freed on
// WM_NCDESTROY.
BOOL HandleComboBoxMsg(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        EnumChildWindows(hDlg, InitComboChild, 0);
        return FALSE;
    }
    if (uMsg == WM_DESTROY) {
        if (DROPSTATE *d = GetDlgState<DROPSTATE>(hDlg)) {
            if (d->nTimer)
                KillTimer(hDlg, d->nTimer);
            DestroyTrack(*d);
            *d = DROPSTATE();
        }
        ReleaseDialogIcons(hDlg);
        return FALSE;
    }
    if (uMsg == WM_NCDESTROY) {
        DeleteDlgState<DROPSTATE>(hDlg);
        return FALSE;
    }
    if (uMsg != WM_COMMAND)
        return FALSE;
    HWND hCtrl = (HWND)lParam;
    const UINT code = HIWORD(wParam);
    if (code != CBN_DROPDOWN && code != CBN_CLOSEUP && code != CBN_SELENDOK && code != CBN_SELENDCANCEL)
        return FALSE;
    DROPSTATE *pd = GetDlgState<DROPSTATE>(hDlg);
    if (!pd)
        pd = NewDlgState<DROPSTATE>(hDlg);
    if (!pd)
        return FALSE;
    DROPSTATE &d = *pd;
    if (code == CBN_DROPDOWN && hCtrl) {
        if (IsComboClass(hCtrl))
            WidenDropToRows(hCtrl);
        d.hCombo = hCtrl;
        d.nLastHot = -1;
        d.nTimer = SetTimer(hDlg, (UINT_PTR)LOWORD(wParam), 100, ComboTipTimerProc);
    } else if (code == CBN_CLOSEUP) {
        if (d.nTimer)
            KillTimer(hDlg, d.nTimer);
        d.nTimer = 0;
        d.hCombo = NULL;
        DestroyTrack(d);
    }
    // Moving over a dropped list changes the combo's current selection. If the list opened on row
    // 2 and is cancelled on row 5, row 2 is selected again. The message is posted so that it
    // arrives after the combo has finished its own handling of the cancel.
    if (hCtrl && IsComboClass(hCtrl) && SendMessageW(hCtrl, CB_GETEXTENDEDUI, 0, 0)) {
        if (code == CBN_DROPDOWN)
            d.nSavedSel = (LONG)SendMessageW(hCtrl, CB_GETCURSEL, 0, 0);
        else if (code == CBN_SELENDOK)
            d.nSavedSel = -1;
        else if (code == CBN_SELENDCANCEL) {
            if (d.nSavedSel >= 0)
                PostMessageW(hCtrl, CB_SETCURSEL, (WPARAM)d.nSavedSel, 0);
            d.nSavedSel = -1;
        }
    }
    return FALSE;
}

LRESULT CALLBACK ComboTipSubclassProc(HWND hCombo, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The saved window procedure and the tip handle live in the sheet's work data, reached through
    // the parent page. Every message, including the one used here, still goes on to the saved
    // procedure.
    const PAGECTX *pCtx = (const PAGECTX *)GetWindowLongPtrW(GetParent(hCombo), DWLP_USER);
    SHEETWORK *w = GetPageWork(pCtx);
    WNDPROC prev = w ? (WNDPROC)w->pfnSavedComboProc : NULL;
    // The list asks for its colours whenever it is about to draw, which serves as the signal that
    // the highlighted row may have changed; no timer is needed here.
    if (uMsg == WM_CTLCOLORLISTBOX && w) {
        static WCHAR s_text[257];
        TOOLINFOW ti;
        memset(&ti, 0, sizeof ti);
        ti.cbSize = TTTOOLINFOW_V3_SIZE;
        ti.uFlags = TTF_TRACK | TTF_ABSOLUTE;
        ti.hwnd = hCombo;
        ti.uId = 1;
        ti.lpszText = s_text;
        if (!w->hComboToolTip || !IsWindow(w->hComboToolTip)) {
            w->hComboToolTip = CreateToolTipWnd(hCombo);
            if (w->hComboToolTip)
                SendMessageW(w->hComboToolTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
        }
        HWND hList = (HWND)lParam;
        RECT rcCombo, rcList;
        GetWindowRect(hCombo, &rcCombo);
        BOOL shown = FALSE;
        if (w->hComboToolTip && hList && GetWindowRect(hList, &rcList) &&
            (rcList.top >= rcCombo.bottom || rcList.bottom <= rcCombo.top)) {
            const LONG sel = (LONG)SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
            const LONG top = (LONG)SendMessageW(hCombo, CB_GETTOPINDEX, 0, 0);
            const LONG h = (LONG)SendMessageW(hCombo, CB_GETITEMHEIGHT, 0, 0);
            // Takes all rows to be as high as row 0: with row 7 selected, row 5 on top and a
            // height of 16, y is 32 below the list's top. The test that follows rejects rows
            // scrolled out of view or cut off at the bottom.
            LONG y = rcList.top + (sel - top) * h;
            if (sel >= 0 && y >= 0 && y >= rcList.top && y <= rcList.bottom - h) {
                SendMessageW(w->hComboToolTip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
                WCHAR item[1024] = {0};
                LRESULT len = SendMessageW(hCombo, CB_GETLBTEXTLEN, (WPARAM)sel, 0);
                if (len >= 0 && len < 1024)
                    SendMessageW(hCombo, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)item);
                PdCopyText(s_text, 257, item);
                SendMessageW(w->hComboToolTip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
                SendMessageW(w->hComboToolTip, TTM_TRACKPOSITION, 0, MAKELPARAM(rcCombo.right, y));
                SendMessageW(w->hComboToolTip, TTM_TRACKACTIVATE, TRUE, (LPARAM)&ti);
                shown = TRUE;
            }
        }
        // Hides a tip left from an earlier row when the present one cannot be shown.
        if (!shown && w->hComboToolTip)
            SendMessageW(w->hComboToolTip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    }
    return prev ? CallWindowProcW(prev, hCombo, uMsg, wParam, lParam) : DefWindowProcW(hCombo, uMsg, wParam, lParam);
}

// ---- the sheet's tabs ------------------------------------------------------------------------

void AddPropTabTools(HWND hTab, HWND hTip)
{
    // Gives each tab whose caption is in the hint table a tool over its rectangle. The rectangles
    // are those of the moment of the call, and a tab without a hint gets no tool.
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!hTab || !hTip || !pUi || !pUi->pTabHints)
        return;
    const LONG n = (LONG)SendMessageW(hTab, TCM_GETITEMCOUNT, 0, 0);
    for (LONG i = 0; i < n; i++) {
        RECT rc;
        if (!SendMessageW(hTab, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&rc))
            continue;
        WCHAR caption[257] = {0};
        TCITEMW item;
        memset(&item, 0, sizeof item);
        item.mask = TCIF_TEXT;
        item.pszText = caption;
        // One less than the buffer, so the last zero always ends the caption.
        item.cchTextMax = 256;
        if (!SendMessageW(hTab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&item))
            continue;
        // The table ends at the row with an empty section. Captions must match exactly, including
        // case, and the first match wins.
        for (const TABHINTROW *r = pUi->pTabHints; r->szSection[0]; r++) {
            if (!r->szCaption[0] || PdTextLen(r->szCaption, TABHINT_CAPTION_CCH) != PdTextLen(caption, 257) ||
                memcmp(r->szCaption, caption, PdTextLen(caption, 257) * sizeof(WCHAR)) != 0)
                continue;
            WCHAR hint[TABHINT_TEXT_CCH];
            PdCopyText(hint, TABHINT_TEXT_CCH, r->szHint, TABHINT_TEXT_CCH);
            TOOLINFOW ti;
            memset(&ti, 0, sizeof ti);
            ti.cbSize = TTTOOLINFOW_V3_SIZE;
            // The tip takes the tab control's mouse messages itself, so it
            // does not depend on the control relaying them.
            ti.uFlags = TTF_SUBCLASS;
            ti.hwnd = hTab;
            ti.uId = (UINT_PTR)i;
            ti.rect = rc;
            ti.lpszText = hint;
            SendMessageW(hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
            break;
        }
    }
}

void SetPropTabToolTips(HWND hPage)
{
    // Safe to call from several pages of one sheet: the tip window is stored in the tab control,
    // and a later call that finds one there returns without adding the tools again.
    HWND hSheet = GetParent(hPage);
    HWND hTab = hSheet ? (HWND)SendMessageW(hSheet, PSM_GETTABCONTROL, 0, 0) : NULL;
    if (!hTab || SendMessageW(hTab, TCM_GETTOOLTIPS, 0, 0))
        return;
    HWND hTip = CreateToolTipWnd(hSheet);
    if (!hTip)
        return;
    CommonTipSettings(hTip);
    SendMessageW(hTab, TCM_SETTOOLTIPS, (WPARAM)hTip, 0);
    AddPropTabTools(hTab, hTip);
}
