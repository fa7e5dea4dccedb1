/* The preset group at the top right of every document page: the presets of
 * the sheet in combo IDC_EASYSETLIST (an "Untitled" entry last for settings that
 * belong to none), Save (IDC_EASYSETSAVE) and Edit (IDC_EASYSETEDIT). */
#include "settings/escontrol.h"
#include "sheetstore/eslists.h"
#include "constraints/constrctl.h"
#include "stores/settingbundle.h"
#include "sheetstore/essheet.h"
#include "settings/esdlg.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/pagewnd.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "res/pdresid.h"

#include <commctrl.h>
#include <string.h>
#include <string>

namespace {

// The preset list hangs on the sheet's shared work, so every page that asks gets the same one. It
// is NULL when the page has no work or the list has not been loaded yet, and callers must test for
// that.
EASYSETLIST *SheetPresets(const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    return w ? (EASYSETLIST *)w->pEasySetList : NULL;
}

// Gives back the pointer that WM_INITDIALOG stored in DWLP_USER. A message that comes earlier
// finds NULL, which callers test before they look for the list.
PAGECTX *StoredCtx(HWND hPage)
{
    return (PAGECTX *)GetWindowLongPtrW(hPage, DWLP_USER);
}

// A box of the message table: caption row 1, text row nRow with its "%s"
// items filled by a and b, as long as the texts are.
int SayRow(HWND hOwner, int nRow, UINT uType, const WCHAR *a, const WCHAR *b = NULL)
{
    WCHAR caption[100] = {0}, fmt[300] = {0};
    LoadMsgString(1, caption, 100);
    LoadMsgString(nRow, fmt, 300);
    std::u16string text;
    const WCHAR *args[2] = {a, b};
    int used = 0;
    // The text is put together by hand, so a percent sign inside a preset name stays as it is.
    // Only the first two "%s" are filled; a third would be shown as written, and a NULL argument
    // leaves nothing in its place.
    for (size_t i = 0; fmt[i]; i++) {
        if (fmt[i] == u'%' && fmt[i + 1] == u's' && used < 2) {
            for (const WCHAR *c = args[used++]; c && *c; c++)
                text += (char16_t)*c;
            // Steps over the 's'; the loop's own step has covered the '%'.
            i++;
        } else {
            text += (char16_t)fmt[i];
        }
    }
    return MessageBoxW(hOwner, (LPCWSTR)text.c_str(), caption, uType);
}

// Widens byte by byte, not through a code page. The cast to unsigned char keeps a byte such as
// 0xE9 at 0x00E9 instead of sign-extending it to 0xFFE9. NULL gives an empty string.
std::u16string Widen(const char *a)
{
    std::u16string w;
    for (; a && *a; a++)
        w += (char16_t)(unsigned char)*a;
    return w;
}

LPCWSTR UntitledName()
{
    const PDUIMODEL *ui = PdModule()->pUi;
    return ui && ui->szEasySetUntitled[0] ? ui->szEasySetUntitled : WSTR("Untitled");
}

// Rebuilds the combo in list order. ApplySelectedEasySet turns an index back into a preset by
// walking the list, so the two orders must agree; CB_INSERTSTRING keeps the given place where
// CB_ADDSTRING could sort. The item data is the preset's own pointer, so the combo must be
// refilled after presets are freed.
void FillEasySetCombo(HWND hPage, EASYSETLIST *l)
{
    HWND combo = GetDlgItem(hPage, IDC_EASYSETLIST);
    // The tip and its timer go first, because each tick reads item data as preset pointers.
    FreeEasySetComboItems(&l->Tip);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    int i = 0;
    for (EASYSETPRESET *p = l->pFirst; p; p = p->pNext, i++) {
        SendMessageW(combo, CB_INSERTSTRING, (WPARAM)i, (LPARAM)p->Header.szName);
        SendMessageW(combo, CB_SETITEMDATA, (WPARAM)i, (LPARAM)p);
    }
}

// Finds the current preset by its item data. With no current preset pCurrent is NULL, which equals
// the item data 0 of an "Untitled" entry already there, so no second one is added. Only if nothing
// matches is the entry appended: after 5 presets it gets index 5.
void SelectEasySetComboItem(HWND hPage, const EASYSETLIST *l)
{
    HWND combo = GetDlgItem(hPage, IDC_EASYSETLIST);
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        if ((const EASYSETPRESET *)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)i, 0) == l->pCurrent) {
            SendMessageW(combo, CB_SETCURSEL, (WPARAM)i, 0);
            return;
        }
    }
    LRESULT at = SendMessageW(combo, CB_INSERTSTRING, (WPARAM)n, (LPARAM)UntitledName());
    SendMessageW(combo, CB_SETITEMDATA, (WPARAM)at, 0);
    SendMessageW(combo, CB_SETCURSEL, (WPARAM)at, 0);
}

// Save is for "Untitled" settings while the store has room for the user;
// an application's document sheet on a printer connection saves nothing.
void UpdateEasySetSaveButton(HWND hPage, PAGECTX *pCtx, const EASYSETLIST *l)
{
    HWND combo = GetDlgItem(hPage, IDC_EASYSETLIST);
    LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // Item data 0 marks the "Untitled" entry. CB_ERR is ruled out first, as there is then no item
    // to ask about.
    BOOL save = sel != CB_ERR && SendMessageW(combo, CB_GETITEMDATA, (WPARAM)sel, 0) == 0;
    if (save) {
        DWORD shared = 0, personal = 0;
        CountEasySets(l, &shared, &personal);
        // An administrator can store in both lists, so the sum counts against the whole capacity;
        // anyone else has only the personal list to fill.
        save = IsEasySetAdmin(pCtx) ? shared + personal < EASYSET_MAX_ALL : personal < EASYSET_MAX_PERSONAL;
    }
    HANDLE hp = GetPagePrinter(pCtx);
    if (IsAppDocSheet(pCtx) && hp && hp != (HANDLE)-1 && IsPrnConnection(hp)) {
        save = FALSE;
        EnableWindow(GetDlgItem(hPage, IDC_EASYSETEDIT), FALSE);
    }
    EnableVisibleWnd(GetDlgItem(hPage, IDC_EASYSETSAVE), save);
}

// The order matters: filling drops the "Untitled" entry, selecting puts it back when needed, and
// the Save button is worked out from the selection that results.
void RefreshGroup(HWND hPage, PAGECTX *pCtx, EASYSETLIST *l)
{
    FillEasySetCombo(hPage, l);
    SelectEasySetComboItem(hPage, l);
    UpdateEasySetSaveButton(hPage, pCtx, l);
}

// The record follows the current preset; the sheet is told when it changed.
void SyncEasySetSelection(HWND hPage, const EASYSETLIST *l, OEMDEV *o)
{
    BOOL changed = FALSE;
    if (l->pCurrent) {
        // The mark is made on a copy so that the record's old kind and name can be compared with
        // the new ones. Only these two fields are taken over, and a refresh that alters neither
        // does not tell the sheet of a change.
        OEMDEV probe;
        memcpy(&probe, o, sizeof probe);
        MarkEasySetSelection(&probe, l->pCurrent);
        if (probe.nEasySetKind != o->nEasySetKind ||
            memcmp(probe.szEasySetName, o->szEasySetName, sizeof o->szEasySetName) != 0) {
            o->nEasySetKind = probe.nEasySetKind;
            memcpy(o->szEasySetName, probe.szEasySetName, sizeof o->szEasySetName);
            changed = TRUE;
        }
    } else if (o->nEasySetKind != 3) {
        // Kind 3 with an empty name is how the record says that it belongs to no preset;
        // SetEasySetUntitled writes the same pair.
        o->nEasySetKind = 3;
        memset(o->szEasySetName, 0, sizeof o->szEasySetName);
        changed = TRUE;
    }
    if (changed)
        SendMessageW(GetParent(hPage), PSM_CHANGED, (WPARAM)hPage, 0);
}

// Sends the page the notification it gets from the sheet on being shown, so that it loads its
// controls again from the settings. The preset group answers the same notification with
// RefreshGroup.
void SendSetActive(HWND hPage)
{
    NMHDR h = {NULL, 0, (UINT)PSN_SETACTIVE};
    SendMessageW(hPage, WM_NOTIFY, 0, (LPARAM)&h);
}

// Takes the preset at the combo's index, applies it to the settings and makes it the sheet's
// current one. The current preset changes only when ApplyEasySet succeeds; whatever the outcome,
// the page is then activated again and redrawn.
void ApplySelectedEasySet(HWND hPage, PAGECTX *pCtx, EASYSETLIST *l)
{
    LRESULT sel = SendDlgItemMessageW(hPage, IDC_EASYSETLIST, CB_GETCURSEL, 0, 0);
    EASYSETPRESET *p = l->pFirst;
    // Walking off the end is expected: with 3 presets "Untitled" has index 3, and three steps
    // leave p at NULL.
    for (LRESULT i = 0; p && i < sel; i++)
        p = p->pNext;
    // CB_ERR is negative, so the loop has not run and p still points at the first preset; without
    // this line no selection would apply that one.
    if (sel < 0)
        p = NULL;
    char why[400] = {0};
    PRESETFAULT fault;
    memset(&fault, 0, sizeof fault);
    PRESETDROPS dropped;
    memset(&dropped, 0, sizeof dropped);
    if (p && !ApplyEasySet(p, pCtx, why, sizeof why, &fault, &dropped)) {
        // Not taken: the settings stay as they were, and so does the
        // selection; the person is told why.
        const std::u16string reason = DescribeStoredEasySetFault(&fault, why);
        // The buffer is zeroed and at most 31 units are copied, so the name is terminated even if
        // the stored field is full.
        WCHAR name[32] = {0};
        memcpy(name, p->Header.szName, sizeof(WCHAR) * 31);
        SayRow(hPage, EASYSET_MSG_REFUSED, MB_ICONWARNING, name, (LPCWSTR)reason.c_str());
    } else {
        // "Untitled" comes here too, with p NULL: it clears the current preset, but no change is
        // reported to the sheet from here.
        l->pCurrent = p;
        if (p)
            SendMessageW(GetParent(hPage), PSM_CHANGED, (WPARAM)hPage, 0);
        // Taken without what the printer no longer has: the person is told
        // what, one line a thing.
        if (p && dropped.nCount > 0) {
            std::u16string lines;
            // Limited by the array size as well as by the count, so a count above PRESETDROPS_MAX
            // cannot read past the stored lines.
            for (int i = 0; i < dropped.nCount && i < PRESETDROPS_MAX; i++) {
                lines += lines.empty() ? u"" : u"\n";
                for (const WCHAR *c = dropped.szLine[i]; *c; c++)
                    lines += (char16_t)*c;
            }
            WCHAR name[32] = {0};
            memcpy(name, p->Header.szName, sizeof(WCHAR) * 31);
            SayRow(hPage, PRESETDROP_MSG_CHOSEN, MB_ICONINFORMATION, name, (LPCWSTR)lines.c_str());
        }
    }
    // Needed after a refusal as well: the combo still shows the refused entry until RefreshGroup
    // selects pCurrent again.
    SendSetActive(hPage);
    InvalidateRect(hPage, NULL, TRUE);
}

// Has the page check its fields, opens the Save dialog, then brings record and combo in line with
// the new preset. The dialog appends to this same list, so l stays valid afterwards.
void OnEasySetSave(HWND hPage, PAGECTX *pCtx, EASYSETLIST *l)
{
    NMHDR h = {GetParent(hPage), 0, (UINT)PSN_KILLACTIVE};
    // Cleared first so that an older message's result is not taken for an answer. A page that
    // refuses PSN_KILLACTIVE sets it to nonzero, and nothing is saved.
    SetWindowLongPtrW(hPage, DWLP_MSGRESULT, 0);
    if (SendMessageW(hPage, WM_NOTIFY, 0, (LPARAM)&h) && GetWindowLongPtrW(hPage, DWLP_MSGRESULT))
        return;
    // 1 means that the preset is in the list and is its current one; Cancel ends the dialog with
    // 2.
    if (OpenSaveEasySetDlg(hPage, pCtx) != 1)
        return;
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (o)
        SyncEasySetSelection(hPage, l, o);
    RefreshGroup(hPage, pCtx, l);
    SetFocus(hPage);
}

// Takes no list from the caller, since a pointer fetched before the dialog may be stale after it.
// Any result other than 1 leaves record and combo alone, but the page is redrawn in either case.
void OnEasySetEdit(HWND hPage, PAGECTX *pCtx)
{
    if (OpenEditEasySetDlg(hPage, pCtx) == 1) {
        // The dialog may have rebuilt the list.
        EASYSETLIST *l = SheetPresets(pCtx);
        OEMDEV *o = GetPageOEMDev(pCtx);
        if (l && o) {
            SyncEasySetSelection(hPage, l, o);
            SelectEasySetByDMode(pCtx, l, FALSE);
            RefreshGroup(hPage, pCtx, l);
        }
    }
    InvalidateRect(hPage, NULL, TRUE);
}

// Writes the preset order and the per-page lists when the sheet is applied. Several pages can get
// PSN_APPLY, so the first to arrive claims the job by putting its window in pEasySetWork, and the
// others return. The claim is not given up here, so the same page writes at the next Apply too.
void SaveEasySetOnApply(HWND hPage, PAGECTX *pCtx, EASYSETLIST *l)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    if (!w->pEasySetWork)
        w->pEasySetWork = (void *)hPage;
    if (w->pEasySetWork != (void *)hPage)
        return;
    WCHAR printer[260], driver[260];
    printer[0] = 0;
    GetEasySetPrinterName(pCtx, printer);
    GetEasySetDriverName(pCtx, driver);
    SaveEasySetOrder(l, GetEasySetVendor(), printer, driver);
    SaveSheetLists(pCtx);
}

// Clearing the handle makes a second call harmless and lets the next tick create a new tip.
void DestroyTip(EASYSETCOMBOTIP *t)
{
    if (t->hTip)
        DestroyWindow(t->hTip);
    t->hTip = NULL;
}

// Shows the comment of the preset under the selection of the dropped list
// beside the list, follows the selection and hides for presets without one.
void ShowEasySetCommentTip(EASYSETLIST *l, UINT_PTR idEvent)
{
    EASYSETCOMBOTIP *t = &l->Tip;
    // Drops ticks that come after the list has closed, when hCombo is NULL, and late ticks of an
    // earlier timer.
    if (!t->hCombo || idEvent != t->nTimer)
        return;
    const LRESULT sel = SendMessageW(t->hCombo, CB_GETCURSEL, 0, 0);
    const BOOL moved = sel != t->nItem;
    t->nItem = (int)sel;
    const EASYSETPRESET *p =
        sel >= 0 ? (const EASYSETPRESET *)SendMessageW(t->hCombo, CB_GETITEMDATA, (WPARAM)sel, 0) : NULL;
    // Covers no selection, the "Untitled" entry with item data 0, and a failed query, whose CB_ERR
    // must not be followed as a pointer.
    if (!p || p == (const EASYSETPRESET *)CB_ERR || !p->Header.szComment[0]) {
        DestroyTip(t);
        return;
    }
    const LRESULT top = SendMessageW(t->hCombo, CB_GETTOPINDEX, 0, 0);
    int y = 0;
    // Adds up the heights of the rows from the first visible one to the selection. With top 2, sel
    // 5 and rows of 20, y is 60; a list whose top is at 300 then puts the tip at 360.
    for (LRESULT i = top; i < sel; i++)
        y += (int)SendMessageW(t->hCombo, CB_GETITEMHEIGHT, (WPARAM)i, 0);
    RECT rc;
    // "ComboLBox" is the system's window class for a dropped list. If none is found, the combo's
    // own rectangle is used and y counts from its bottom edge.
    HWND list = FindWindowW(WSTR("ComboLBox"), NULL);
    GetWindowRect(list ? list : t->hCombo, &rc);
    y += list ? rc.top : rc.bottom;
    const int x = rc.right;
    WCHAR text[256];
    memcpy(text, p->Header.szComment, sizeof text);
    text[255] = 0;
    TTTOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    // A tracking tip appears and moves only when told to, and TTF_ABSOLUTE puts it at the exact
    // coordinates given.
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    ti.hwnd = t->hPage;
    ti.uId = (UINT_PTR)t->hPage;
    ti.lpszText = text;
    if (!t->hTip) {
        t->hTip = CreateWindowExW(0, WSTR("tooltips_class32"), NULL, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, t->hPage, NULL, NULL, NULL);
        if (!t->hTip)
            return;
        SendMessageW(t->hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
        // With a maximum width set, the tooltip can break a long comment over several lines.
        SendMessageW(t->hTip, TTM_SETMAXTIPWIDTH, 0, 1024);
        SendMessageW(t->hTip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
    } else if (moved) {
        SendMessageW(t->hTip, TTM_TRACKACTIVATE, FALSE, (LPARAM)&ti);
        SendMessageW(t->hTip, TTM_UPDATETIPTEXTW, 0, (LPARAM)&ti);
    }
    const int h = sel >= 0 ? (int)SendMessageW(t->hCombo, CB_GETITEMHEIGHT, (WPARAM)sel, 0) : 0;
    // The row must lie wholly inside the list. With a bottom edge at 400 and rows of 20, y 380
    // still shows the tip and y 400 hides it; so does a selection scrolled above the first visible
    // row.
    const BOOL visible = (!list || rc.bottom >= y + h) && sel >= top;
    if (visible)
        SendMessageW(t->hTip, TTM_TRACKPOSITION, 0, MAKELPARAM(x, y));
    SendMessageW(t->hTip, TTM_TRACKACTIVATE, visible, (LPARAM)&ti);
}

// A timer callback gets no pointer of its own, so the list is looked up from the page at each
// tick.
void CALLBACK EasySetTipTimerProc(HWND hPage, UINT, UINT_PTR idEvent, DWORD)
{
    PAGECTX *pCtx = GetPageCtxOrDummy(hPage);
    EASYSETLIST *l = SheetPresets(pCtx);
    if (l)
        ShowEasySetCommentTip(l, idEvent);
}

void HandleEasySetComboTip(HWND hPage, EASYSETLIST *l, UINT code)
{
    EASYSETCOMBOTIP *t = &l->Tip;
    if (code == CBN_DROPDOWN) {
        // No row has index -1, so the first tick with a selection counts as a move.
        t->nItem = -1;
        t->hPage = hPage;
        t->hCombo = GetDlgItem(hPage, IDC_EASYSETLIST);
        // The tick count makes the id differ from one opening to the next, by which
        // ShowEasySetCommentTip tells a late tick from a current one. If SetTimer fails, nTimer is
        // 0 and no tip appears.
        const UINT_PTR id = IDC_EASYSETLIST + GetTickCount();
        t->nTimer = SetTimer(hPage, id, 100, EasySetTipTimerProc) ? id : 0;
    } else if (code == CBN_CLOSEUP) {
        // Cleared first, so a tick from here on does nothing. hPage is cleared only after
        // KillTimer, which needs it.
        t->hCombo = NULL;
        DestroyTip(t);
        if (t->nTimer)
            KillTimer(t->hPage, t->nTimer);
        t->hPage = NULL;
        t->nTimer = 0;
    }
}

} // namespace

// Ends the tip and its timer and sets the state back to idle; the combo's entries are not touched.
// It can be called at any time, even with no tip shown, and runs before a refill and when a page
// is destroyed.
void FreeEasySetComboItems(EASYSETCOMBOTIP *pTip)
{
    if (!pTip)
        return;
    DestroyTip(pTip);
    if (pTip->nTimer && pTip->hPage)
        KillTimer(pTip->hPage, pTip->nTimer);
    pTip->nTimer = 0;
    pTip->hPage = pTip->hCombo = NULL;
    pTip->nItem = -1;
}

// Record, list and combo change together; if pCurrent stayed, the next RefreshGroup would select
// the old preset again. PSM_CHANGED is not sent here. The function does nothing before the page is
// initialised or the list loaded.
void SetEasySetUntitled(HWND hPage, OEMDEV *pOem)
{
    PAGECTX *pCtx = StoredCtx(hPage);
    EASYSETLIST *l = pCtx ? SheetPresets(pCtx) : NULL;
    if (!l || !pOem)
        return;
    pOem->nEasySetKind = 3;
    memset(pOem->szEasySetName, 0, sizeof pOem->szEasySetName);
    l->pCurrent = NULL;
    SelectEasySetComboItem(hPage, l);
    UpdateEasySetSaveButton(hPage, pCtx, l);
}

// Takes the page's messages and returns no result of its own. WM_INITDIALOG must come first, as it
// stores the context and loads the lists that the other messages rely on. PSN_SETACTIVE refreshes
// the group, PSN_APPLY writes the order, and WM_COMMAND runs the tip, Save, Edit and the choice of
// a preset.
void EasySetControlProc(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        PAGECTX *pCtx = (PAGECTX *)lParam;
        SetWindowLongPtrW(hPage, DWLP_USER, lParam);
        // Stored per-page lists the printer would refuse are shown anew:
        // the person is told which and why, once for the sheet.
        std::u16string lists;
        LoadSheetLists(pCtx, &lists);
        if (!lists.empty()) {
            WCHAR caption[100] = {0};
            LoadMsgString(1, caption, 100);
            MessageBoxW(hPage, (LPCWSTR)lists.c_str(), caption, MB_ICONWARNING);
        }
        SHEETWORK *w = GetPageWork(pCtx);
        // The first page to be initialised loads the list, and later pages find it in place, so
        // the message about held presets is not repeated.
        if (w && !w->pEasySetList) {
            EASYSETLIST *l = LoadEasySetList(pCtx);
            w->pEasySetList = l;
            // Stored favourites the printer would refuse are not offered:
            // the person is told which and why, once for the sheet.
            std::u16string note;
            // Held presets are in a chain of their own, apart from pFirst, which is why
            // FillEasySetCombo never offers them.
            for (const EASYSETPRESET *p = l ? l->pHeld : NULL; p; p = p->pNext) {
                std::u16string name;
                for (int i = 0; i < 31 && p->Header.szName[i]; i++)
                    name += (char16_t)p->Header.szName[i];
                note += (note.empty() ? u"" : u"\r\n") + (u"\"" + name + u"\"") +
                        (p->bPersonal ? u" (personal): " : u" (shared): ") + DescribeHeldEasySet(pCtx, p);
            }
            if (!note.empty())
                SayRow(hPage, EASYSET_MSG_HELD, MB_ICONWARNING, (LPCWSTR)note.c_str());
        }
        return;
    }
    PAGECTX *pCtx = StoredCtx(hPage);
    EASYSETLIST *l = pCtx ? SheetPresets(pCtx) : NULL;
    switch (uMsg) {
    case WM_DRAWITEM:
        if (wParam == IDC_EASYSETLIST)
            DrawEasySetItem(hPage, (const DRAWITEMSTRUCT *)lParam, 1);
        break;
    case WM_NOTIFY: {
        const NMHDR *h = (const NMHDR *)lParam;
        if (!l || !h)
            break;
        if (h->code == (UINT)PSN_SETACTIVE)
            RefreshGroup(hPage, pCtx, l);
        else if (h->code == (UINT)PSN_APPLY)
            SaveEasySetOnApply(hPage, pCtx, l);
        break;
    }
    case WM_COMMAND:
        if (!l)
            break;
        if (LOWORD(wParam) == IDC_EASYSETLIST)
            HandleEasySetComboTip(hPage, l, HIWORD(wParam));
        // The choice is applied on CBN_SELENDOK, not on each change of selection, so moving
        // through the open list and then cancelling applies nothing.
        if (LOWORD(wParam) == IDC_EASYSETSAVE && HIWORD(wParam) == BN_CLICKED)
            OnEasySetSave(hPage, pCtx, l);
        else if (LOWORD(wParam) == IDC_EASYSETEDIT && HIWORD(wParam) == BN_CLICKED)
            OnEasySetEdit(hPage, pCtx);
        else if (LOWORD(wParam) == IDC_EASYSETLIST && HIWORD(wParam) == CBN_SELENDOK)
            ApplySelectedEasySet(hPage, pCtx, l);
        break;
    case WM_DESTROY:
        if (pCtx) {
            // Stops the timer and tip that belong to the closing page. The preset list is left
            // alone, since it belongs to the sheet and not to one page.
            if (l)
                FreeEasySetComboItems(&l->Tip);
            FreeSheetLists(GetPageWork(pCtx));
        }
        break;
    }
}

// Without a key in the fault there is no setting to name, and the check's own words are returned.
// Otherwise the sentence names the setting and says whether it was missing or had a value not
// offered. The long form starts in lower case to follow a preset's name; the short one is a full
// sentence.
std::u16string DescribeStoredEasySetFault(const PRESETFAULT *pFault, LPCSTR pszWhy, BOOL bShort)
{
    if (!pFault || !pFault->Fault.szKey[0])
        return Widen(pszWhy);
    const char *key = pFault->Fault.szKey;
    std::u16string name = SettingDisplayName(key);
    name = name.empty() ? Widen(key) : u"\"" + name + u"\"";
    // "InterSheet" is 10 characters long and the rest of the section tells the list: "InterSheet2"
    // adds " in per-page list 2".
    if (!strncmp(pFault->Fault.szSection, "InterSheet", 10))
        name += u" in per-page list " + Widen(pFault->Fault.szSection + 10);
    if (bShort)
        return (pFault->bMissing ? u"It was saved without the setting " + name
                                 : u"It was saved with a value of " + name + u" that this printer does not offer") +
               u".";
    if (pFault->bMissing)
        return u"it was saved without the setting " + name + u", which this printer needs";
    // The check's words after the key it names.
    const char *what = pFault->Fault.szMsg;
    const size_t n = strlen(key);
    // Avoids naming the setting twice: for key "Duplex", "Duplex: bad value" becomes "bad value".
    // The test for ':' keeps a key that is only the start of a longer word from being cut off.
    if (!strncmp(what, key, n) && what[n] == ':')
        what += n + 1;
    while (*what == ' ')
        what++;
    return u"it was saved with a value of " + name + u" that this printer does not offer: " + Widen(what);
}

// Builds a record from the preset only to get the fault, then throws the record away; the page's
// settings are not its target. An empty string means that the preset passes now or that there was
// no memory for the record.
std::u16string DescribeHeldEasySet(PAGECTX *pCtx, const EASYSETPRESET *pPreset, BOOL bShort)
{
    char why[400] = {0};
    PRESETFAULT fault;
    memset(&fault, 0, sizeof fault);
    OEMDEV *rec = (OEMDEV *)LocalAlloc(LPTR, sizeof(OEMDEV));
    if (!rec)
        return u"";
    const DWORD rc = MakeEasySetRecord(pCtx, pPreset, NULL, rec, why, sizeof why, &fault);
    LocalFree(rec);
    return rc ? DescribeStoredEasySetFault(&fault, why, bShort) : u"";
}
