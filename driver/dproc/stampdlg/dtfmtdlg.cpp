// The Date/Time format dialog.
#include "stampdlg/dtfmtdlg.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "ui/dlgstate.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <initializer_list>
#include <string.h>
#include "res/pdresid.h"

namespace {

// Edits one date/time group of the live private record: CP_DateTime or DPE_DateTime. Both dialog
// procedures go through Run with their own target, which DtState keeps and Group turns into the
// matching group. A change in a control goes into the record first, is then checked against the
// constraints and taken back if they undo it, and Refresh rebuilds the sample and the control
// states last. Everything after set-up finds the page through DWLP_USER, which WM_INITDIALOG
// fills.
enum { kTemplate = 2083 };

// Pairs of control id and help topic, closed by 0, 0; a label shares the topic of its control.
const DWORD kHelpIds[] = {IDC_TIMEFORMAT, 5910, IDC_DATE_FORMAT, 5910, IDC_PRINT_THE_TIME, 5920, IDC_PRINT_THE_TIME_COMBO, 5920, IDC_LABEL_OF_THE_SAMPLE, 5930, IDC_SAMPLE_LINE, 5930, IDC_DEFAULT, 9510, 0, 0};

// What the dialog keeps on its window beside the record it opened with:
// its target, its tip window.
struct DtState {
    int target;
    HWND hTip;
};

PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

// Picks the group by the dialog's target from whichever record is passed, so the Default button
// gets the same group from the default record. Without dialog state it falls back to the date/page
// group.
DATETIMEFORMAT *Group(HWND hDlg, OEMDEV *pOem)
{
    if (!pOem)
        return NULL;
    const DtState *st = GetDlgState<DtState>(hDlg);
    const int target = st ? st->target : DTFORMAT_TARGET_DATEPAGE;
    return target == DTFORMAT_TARGET_COPYPROTECT ? &pOem->CP_DateTime : &pOem->DPE_DateTime;
}

// Gives the first row of a list and, in pcb, the step in bytes to the next one. The step is 0 when
// there is no list, so a caller must test the pointer or the step before walking.
const BYTE *Rows(int nList, DWORD *pcb)
{
    *pcb = 0;
    PDUIMODEL *pUi = Ui();
    if (!pUi || !pUi->OptList[nList].pRows)
        return NULL;
    *pcb = pUi->OptList[nList].cbRow;
    return pUi->OptList[nList].pRows;
}

// Rows lie cbRow bytes apart, so the id need not be aligned; memcpy reads it at any address.
LONG RowId(const BYTE *r)
{
    LONG id;
    memcpy(&id, r + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// Fills a combo box from a model list and selects the row whose id is sel. Each item's data is a
// pointer to the model's own row, not a copy, so the model must outlive the list. If no row has
// the id, chosen stays -1, which clears the selection, and OK then refuses to close.
void Fill(HWND hDlg, int id, int list, LONG sel)
{
    HWND h = GetDlgItem(hDlg, id);
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    DWORD cb;
    const BYTE *rows = Rows(list, &cb);
    LRESULT chosen = -1;
    // A row whose keyword starts with a zero byte ends the list; a zero step would loop forever
    // and is shut out.
    for (const BYTE *r = rows; r && cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        // One character more than the 48 that are copied at most, so the name stays terminated
        // even when it fills its space.
        WCHAR name[49] = {};
        UINT cch = OptionNameCch(cb);
        memcpy(name, r + sizeof(OPTIONITEM), (cch < 48 ? cch : 48) * sizeof(WCHAR)); // the name follows the head
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        if (at < 0)
            continue;
        SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
        if (RowId(r) == sel)
            chosen = at;
    }
    SendMessageW(h, CB_SETCURSEL, (WPARAM)chosen, 0);
}

// The model row behind the selected item, or NULL when nothing is selected.
const BYTE *SelectedRow(HWND hDlg, int id)
{
    LRESULT i = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
    if (i == CB_ERR)
        return NULL;
    LRESULT d = SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, (WPARAM)i, 0);
    return d == CB_ERR ? NULL : (const BYTE *)d;
}

// out must hold 64 characters: a text of 63 still fits with its terminator, a longer one is not
// fetched and out stays empty.
void SelectedText(HWND hDlg, int id, WCHAR *out)
{
    out[0] = 0;
    LRESULT i = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
    if (i != CB_ERR && SendDlgItemMessageW(hDlg, id, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 64)
        SendDlgItemMessageW(hDlg, id, CB_GETLBTEXT, (WPARAM)i, (LPARAM)out);
}

// Shows the record's values in the controls. The messages used here send no selection or click
// notification back, so OnCommand is not entered again.
void ShowGroup(HWND hDlg, OEMDEV *pOem)
{
    DATETIMEFORMAT *g = Group(hDlg, pOem);
    if (!g)
        return;
    Fill(hDlg, IDC_DATE_FORMAT, OPTLIST_DATEFORMAT, g->wDateFormat);
    Fill(hDlg, IDC_PRINT_THE_TIME_COMBO, OPTLIST_TIMEFORMAT, g->wTimeFormat);
    CheckDlgButton(hDlg, IDC_PRINT_THE_TIME, g->bTimeFormat ? BST_CHECKED : BST_UNCHECKED);
}

void Refresh(HWND hDlg)
{
    PAGECTX *pCtx = Ctx(hDlg);
    DATETIMEFORMAT *g = Group(hDlg, GetPageOEMDev(pCtx));
    WCHAR date[64], time[64], sample[140];
    SelectedText(hDlg, IDC_DATE_FORMAT, date);
    SelectedText(hDlg, IDC_PRINT_THE_TIME_COMBO, time);
    // The sample is made from what the controls show, while the time list below follows the switch
    // in the record; handlers must therefore store the switch before they call Refresh.
    MakeDateTimeSample(SelectedRow(hDlg, IDC_DATE_FORMAT) ? date : NULL, SelectedRow(hDlg, IDC_PRINT_THE_TIME_COMBO) ? time : NULL,
                       IsDlgButtonChecked(hDlg, IDC_PRINT_THE_TIME) == BST_CHECKED, sample, 140);
    SetDlgItemTextW(hDlg, IDC_SAMPLE_LINE, sample);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_PRINT_THE_TIME_COMBO), g && g->bTimeFormat);
    // Comes last so that it overrides the enabling just done for the time list.
    if (!IsDocSheetEditable(pCtx))
        for (int id : {IDC_TIMEFORMAT, IDC_DATE_FORMAT, IDC_PRINT_THE_TIME, IDC_PRINT_THE_TIME_COMBO, IDC_LABEL_OF_THE_SAMPLE, IDC_SAMPLE_LINE, IDC_DEFAULT})
            EnableWindow(GetDlgItem(hDlg, id), FALSE);
}

LONG Check(HWND hDlg, LONG id)
{
    const DtState *st = GetDlgState<DtState>(hDlg);
    return DoConstraints(FALSE, hDlg, st ? st->hTip : NULL, id, -1);
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    DATETIMEFORMAT *g = Group(hDlg, pOem);
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (!g)
        return FALSE;
    switch (id) {
    case IDOK: {
        // OK needs a row in both lists; a list without one gets the focus and the dialog stays
        // open.
        const BYTE *d = SelectedRow(hDlg, IDC_DATE_FORMAT);
        if (!d) {
            FocusDlgItem(hDlg, IDC_DATE_FORMAT);
            return TRUE;
        }
        g->wDateFormat = (WORD)RowId(d);
        const BYTE *t = SelectedRow(hDlg, IDC_PRINT_THE_TIME_COMBO);
        if (!t) {
            FocusDlgItem(hDlg, IDC_PRINT_THE_TIME_COMBO);
            return TRUE;
        }
        g->wTimeFormat = (WORD)RowId(t);
        g->bTimeFormat = IsDlgButtonChecked(hDlg, IDC_PRINT_THE_TIME) == BST_CHECKED;
        EndDialog(hDlg, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        // Nothing is put back here, although changes made in the controls have already reached the
        // record.
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 5900);
        return TRUE;
    case IDC_DEFAULT: {
        if (code != BN_CLICKED)
            return FALSE;
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        // The three fields are copied one by one from the same group of the default record; the
        // controls are then refilled before the check and the refresh.
        DATETIMEFORMAT *gd = Group(hDlg, pDef);
        if (gd) {
            g->wDateFormat = gd->wDateFormat;
            g->bTimeFormat = gd->bTimeFormat;
            g->wTimeFormat = gd->wTimeFormat;
        }
        ShowGroup(hDlg, pOem);
        Check(hDlg, 0);
        Refresh(hDlg);
        return TRUE;
    }
    case IDC_PRINT_THE_TIME: {
        if (code != BN_CLICKED)
            return FALSE;
        // Kept because the record takes the new value before the check; if the change is undone,
        // both the field and the tick go back to it.
        LONG old = g->bTimeFormat;
        g->bTimeFormat = IsDlgButtonChecked(hDlg, IDC_PRINT_THE_TIME) == BST_CHECKED;
        LONG r = Check(hDlg, IDC_PRINT_THE_TIME);
        if (IsConstraintUndone(r)) {
            g->bTimeFormat = old;
            CheckDlgButton(hDlg, IDC_PRINT_THE_TIME, old ? BST_CHECKED : BST_UNCHECKED);
        }
        Refresh(hDlg);
        return TRUE;
    }
    case IDC_DATE_FORMAT:
    case IDC_PRINT_THE_TIME_COMBO: {
        if (code != CBN_SELCHANGE)
            return FALSE;
        // The group lies unaligned in the record: its fields are set by name.
        WORD old = id == IDC_DATE_FORMAT ? g->wDateFormat : g->wTimeFormat;
        const BYTE *r = SelectedRow(hDlg, id);
        // With no row selected the value stays the old one, so the field does not change.
        WORD value = r ? (WORD)RowId(r) : old;
        if (id == IDC_DATE_FORMAT)
            g->wDateFormat = value;
        else
            g->wTimeFormat = value;
        LONG res = Check(hDlg, id);
        if (IsConstraintUndone(res)) {
            if (id == IDC_DATE_FORMAT)
                g->wDateFormat = old;
            else
                g->wTimeFormat = old;
            // The list still shows the refused row, so it is filled again from the restored
            // record.
            ShowGroup(hDlg, pOem);
        }
        Refresh(hDlg);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The sample's part of one display text: quote marks around it go.
void Part(LPCWSTR p, WCHAR *out, size_t cch)
{
    out[0] = 0;
    if (!p)
        return;
    // At most 63 characters count. A text of 'ab' in quotes has n = 4; skipping the first and
    // taking off two leaves ab. A single quote mark alone is kept, since n must be at least 2.
    size_t n = PdTextLen(p, 63);
    if (n >= 2 && (p[0] == '\'' || p[0] == '"') && p[n - 1] == p[0]) {
        p++;
        n -= 2;
    }
    if (n >= cch)
        n = cch - 1;
    memcpy(out, p, n * sizeof(WCHAR));
    out[n] = 0;
}

} // namespace

// With "12/31" and "10:30" the sample is "12/31 10:30" when bTime is set and "12/31" when it is
// not. A time without a date stands alone, with no leading blank. The parts have at most 63
// characters each, so 63 + 1 + 63 and the terminator fit the 140 of line.
void MakeDateTimeSample(LPCWSTR pszDate, LPCWSTR pszTime, BOOL bTime, WCHAR *pszOut, size_t cchOut)
{
    if (!pszOut || !cchOut)
        return;
    WCHAR d[64], t[64], line[140];
    Part(pszDate, d, 64);
    Part(pszTime, t, 64);
    PdCopyText(line, 140, d);
    if (bTime && t[0] && d[0]) {
        lstrcatW(line, WSTR(" "));
        lstrcatW(line, t);
    } else if (bTime && t[0])
        PdCopyText(line, 140, t);
    PdCopyText(pszOut, cchOut, line);
}

namespace {

INT_PTR Run(int nTarget, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The state is made before the device hook sees the message and freed at WM_NCDESTROY, after
    // WM_DESTROY has used its tip handle. Both steps stand ahead of the hook so that they happen
    // even when it answers the message.
    if (uMsg == WM_INITDIALOG) {
        if (DtState *st = NewDlgState<DtState>(hDlg))
            st->target = nTarget;
    } else if (uMsg == WM_NCDESTROY) {
        FreeDlgStates(hDlg);
    }
    INT_PTR hooked = 0;
    if (OfferToDeviceHook(kTemplate, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_INITDIALOG: {
        PAGECTX *pCtx = (PAGECTX *)lParam;
        // Must come before ShowGroup and Refresh, since Refresh finds the page through this slot.
        SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
        SetWindowLongPtrW(hDlg, GWLP_ID, kTemplate);
        if (PDUIMODEL *pUi = Ui()) {
            ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
            ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_DATETIMEFORMAT]);
        }
        StoreStopIconRect(hDlg);
        DtState *st = GetDlgState<DtState>(hDlg);
        HWND hTip = CreateToolTipWnd(hDlg);
        if (st)
            st->hTip = hTip;
        OEMDEV *pOem = GetPageOEMDev(pCtx);
        ShowGroup(hDlg, pOem);
        Refresh(hDlg);
        // FALSE keeps the system from setting the default focus.
        return FALSE;
    }
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)kHelpIds);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)kHelpIds);
        return TRUE;
    case WM_DESTROY:
        if (DtState *st = GetDlgState<DtState>(hDlg)) {
            if (st->hTip && IsWindow(st->hTip))
                DestroyWindow(st->hTip);
            // Cleared so that no later Check is given the destroyed window.
            st->hTip = NULL;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// A procedure of its own: the format is built from paired lists across groups and stored as one text at OK.
INT_PTR CALLBACK CopyProtectDateTimeFormatDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(DTFORMAT_TARGET_COPYPROTECT, hDlg, uMsg, wParam, lParam);
}

} // namespace

// A procedure of its own: the format is built from paired lists across groups and stored as one text at OK.
INT_PTR CALLBACK DateTimeFormatDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(DTFORMAT_TARGET_DATEPAGE, hDlg, uMsg, wParam, lParam);
}

// Any target other than the copy-protect one opens the date/page group.
INT_PTR OpenDateTimeFormatDlg(HWND hOwner, PAGECTX *pCtx, int nTarget)
{
    PDUIMODEL *pUi = Ui();
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hOwner, kTemplate,
                       nTarget == DTFORMAT_TARGET_COPYPROTECT ? CopyProtectDateTimeFormatDlgProc
                                                              : DateTimeFormatDlgProc, pCtx);
}
