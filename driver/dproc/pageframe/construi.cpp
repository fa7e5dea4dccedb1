// The constraint check on a dialog window: DoConstraints fills the call
// from the window and lends the check a host over the dialog; the asking,
// the controls set and enabled, the icons drawn and the hints are here.
#include "pdbase.h"
#include "pageframe/hints.h"
#include "pageframe/dispstr.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/sysquery.h"
#include <string.h>

namespace {

// The dialogs' own built-in icon rules, in the order they were added.
PFN_CONSTRICONS g_IconRules[16];

// Ids of 0 and below never count as controls, so callers may pass an unset id without checking it
// first.
BOOL HasCtrl(HWND hDlg, LONG nCtrlId)
{
    return nCtrlId > 0 && hDlg && GetDlgItem(hDlg, nCtrlId) != NULL;
}

// Selects the combo or list item whose option row has the id.
BOOL SelectItemById(HWND hCtrl, BOOL bCombo, LONG nId)
{
    const UINT getCount = bCombo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT getData = bCombo ? CB_GETITEMDATA : LB_GETITEMDATA;
    const UINT setSel = bCombo ? CB_SETCURSEL : LB_SETCURSEL;
    LRESULT n = SendMessageW(hCtrl, getCount, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        const LONG id = ItemDataOptionId(SendMessageW(hCtrl, getData, (WPARAM)i, 0));
        // An id of -1 marks an item without an option id and never matches, even when nId is -1.
        // The first match wins; without one the current selection stays. Setting the selection by
        // message sends no change notification to the page.
        if (id != -1 && id == nId) {
            SendMessageW(hCtrl, setSel, (WPARAM)i, 0);
            return TRUE;
        }
    }
    return FALSE;
}

// The duplex combo lists display rows; the value maps to the row whose id
// the list entry of that value names (word at 48) when its flag (52) is set.
LONG MapDoubleSidesValue(const CTRLITEM &row, LONG value)
{
    // The mapped id takes bytes 48 to 51 and the flag is byte 52, so rows shorter than 56 bytes
    // are not read and the value passes through unchanged.
    if (!row.pOptions || row.cbOptionRow < 56)
        return value;
    for (const BYTE *p = row.pOptions; p[offsetof(OPTIONITEM, szKeyword)]; p += row.cbOptionRow) {
        LONG id, mapped;
        memcpy(&id, p + offsetof(OPTIONITEM, nId), sizeof id);
        memcpy(&mapped, p + 48, sizeof mapped);
        if (id == value && p[52])
            return mapped;
    }
    return value;
}

// Puts a value into the control of one table row, by the row's kind. TRUE means that the kind is
// handled here, even when no item matched the value; FALSE is left for the kinds not listed.
BOOL ShowRowValue(HWND hDlg, const CTRLTABLE *t, const CTRLITEM &row, LONG value)
{
    HWND h = GetDlgItem(hDlg, row.nCtrlId);
    switch (row.nKind) {
    case CTRL_COMBO:
    case CTRL_LIST: {
        LONG id = value;
        // The row's index comes from pointer subtraction, so row must be an element of t's own
        // array and not a copy.
        if (FindRowByKeyword(t, "DoubleSides") == (LONG)(&row - t->pRows))
            id = MapDoubleSidesValue(row, value);
        SelectItemById(h, row.nKind == CTRL_COMBO, id);
        return TRUE;
    }
    case CTRL_RADIO: {
        if (!row.pOptions || !row.cbOptionRow)
            return TRUE;
        // Each button of a radio group has its own table row with the same keyword. For every
        // option in this row's list, the buttons whose szOption equals the option keyword are
        // checked if the option's id is the value and unchecked otherwise. With value 2, the
        // option with id 2 checks its button and the other options clear theirs.
        for (const BYTE *p = row.pOptions; p[offsetof(OPTIONITEM, szKeyword)]; p += row.cbOptionRow) {
            CHAR opt[33];
            PdCopyText(opt, sizeof opt, (const CHAR *)(p + offsetof(OPTIONITEM, szKeyword)), 32);
            LONG id;
            memcpy(&id, p + offsetof(OPTIONITEM, nId), sizeof id);
            for (LONG i = 0; i < t->nRows; i++) {
                const CTRLITEM &o = t->pRows[i];
                if (o.nKind != CTRL_RADIO || memcmp(o.szKeyword, row.szKeyword, sizeof o.szKeyword) != 0)
                    continue;
                CHAR ok[33];
                int n = 0;
                // szOption is narrowed unit by unit, 32 at most, so that it can be compared with
                // the option's CHAR keyword; ok has a 33rd place for the terminator.
                for (; n < 32 && o.szOption[n]; n++)
                    ok[n] = (CHAR)o.szOption[n];
                ok[n] = 0;
                if (PdNameEqualI(ok, opt) && HasCtrl(hDlg, o.nCtrlId))
                    CheckDlgButton(hDlg, o.nCtrlId, id == value ? BST_CHECKED : BST_UNCHECKED);
            }
        }
        return TRUE;
    }
    case CTRL_EDIT: {
        const LONG pw = FindRowByKeyword(t, "Paper_Width"), pl = FindRowByKeyword(t, "Paper_Length");
        const LONG self = (LONG)(&row - t->pRows);
        // The two paper size fields are left untouched, yet the answer is still TRUE; the other
        // edit fields get the value as a signed number.
        if (self != pw && self != pl)
            SetDlgItemInt(hDlg, row.nCtrlId, (UINT)value, TRUE);
        return TRUE;
    }
    case CTRL_CHECK:
        CheckDlgButton(hDlg, row.nCtrlId, value ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- the host over a dialog window ---------------------------------------------------

HWND DlgOf(void *pHost)
{
    return (HWND)pHost;
}

BOOL HostHasCtrl(void *pHost, LONG nCtrlId)
{
    return HasCtrl(DlgOf(pHost), nCtrlId);
}

int HostAsk(void *, LPCWSTR pszText, LPCWSTR pszCaption, UINT uType)
{
    // The message box is owned by the calling thread's active window, not by the dialog in pHost.
    return MessageBoxW(GetActiveWindow(), pszText, pszCaption, uType);
}

void HostEnable(void *pHost, LONG nCtrlId, BOOL bEnable, BOOL bChanged)
{
    HWND h = GetDlgItem(DlgOf(pHost), nCtrlId);
    if (!h)
        return;
    EnableWindow(h, bEnable);
    // A disabled window that keeps the focus swallows keyboard input, so after a user's change the
    // focus goes to the dialog.
    if (!bEnable && bChanged)
        SetFocus(DlgOf(pHost));
}

BOOL HostShowValue(void *pHost, const CTRLTABLE *t, const CTRLITEM *pRow, LONG nValue)
{
    return ShowRowValue(DlgOf(pHost), t, *pRow, nValue);
}

void HostSelectItem(void *pHost, LONG nCtrlId, LONG nOptionId)
{
    HWND h = GetDlgItem(DlgOf(pHost), nCtrlId);
    LRESULT n = h ? SendMessageW(h, CB_GETCOUNT, 0, 0) : 0;
    // For combo boxes only. The loop does not stop at a match, so with a repeated id the last such
    // item ends up selected. A missing control gives a count of 0.
    for (LRESULT k = 0; k < n; k++) {
        const LONG id = ItemDataOptionId(SendMessageW(h, CB_GETITEMDATA, (WPARAM)k, 0));
        if (id != -1 && id == nOptionId)
            SendMessageW(h, CB_SETCURSEL, (WPARAM)k, 0);
    }
}

void HostCheck(void *pHost, LONG nCtrlId, BOOL bChecked)
{
    CheckDlgButton(DlgOf(pHost), nCtrlId, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

STOPICONINFO *HostIcons(void *pHost)
{
    return GetStopIconTable(DlgOf(pHost), TRUE);
}

void HostFreeItemTips(void *pHost)
{
    FreeItemTipList(DlgOf(pHost));
}

ITEMTIPNODE **HostItemTips(void *pHost)
{
    return GetDialogItemTips(DlgOf(pHost), TRUE);
}

void HostClearHints(void *, PDUIMODEL *pUi)
{
    ClearPageHints(pUi);
}

void HostAddHint(void *, PDUIMODEL *pUi, LONG nDlgId, LONG nHintRow)
{
    AddPageHint(pUi, nDlgId, nHintRow);
}

BOOL HostDialogIcon(void *pHost, CONSTRCALL *c, STOPICONINFO *s)
{
    // The rules are asked in the order they were added, and the first one that answers TRUE ends
    // the search.
    for (PFN_CONSTRICONS pfn : g_IconRules)
        if (pfn && pfn(DlgOf(pHost), c, s))
            return TRUE;
    return FALSE;
}

BOOL HostDLManagerInstalled(void *)
{
    return IsInstalledDLManager();
}

void ShowStopIcons(HWND hDlg)
{
    STOPICONINFO *table = GetStopIconTable(hDlg, TRUE);
    // The icon table ends at the first entry with control id 0. Entries whose control is not on
    // this dialog are skipped, and a tip is attached only where the entry has one.
    for (STOPICONINFO *s = table; s && s->nCtrlId; s++) {
        if (!HasCtrl(hDlg, s->nCtrlId))
            continue;
        ReqDrawStopInfoIcon(hDlg, s->nCtrlId, NULL);
        if (s->hTip)
            SetStopIconTool(hDlg, s);
    }
}

} // namespace

// Slots fill from the front without gaps, so a rule already present is met before the first empty
// slot and is not added twice. FALSE means that all 16 slots hold other rules; NULL adds nothing
// and gives TRUE.
BOOL AddConstrIconRules(PFN_CONSTRICONS pfn)
{
    for (PFN_CONSTRICONS &slot : g_IconRules) {
        if (slot == pfn)
            return TRUE;
        if (!slot) {
            slot = pfn;
            return TRUE;
        }
    }
    return pfn == NULL;
}

int CountConstrIconRules(void)
{
    int n = 0;
    for (PFN_CONSTRICONS pfn : g_IconRules)
        n += pfn != NULL;
    return n;
}

PDEXPORT LONG WINAPI DoConstraints(LONG bBindOnly, HWND hDlg, HWND hTip, LONG nCtrlId, LONG nOptionId)
{
    (void)hTip;
    if (!hDlg)
        return CONSTR_RESULT_NONE;
    // The page context is expected in DWLP_USER. Until the dialog has stored it there, a call does
    // nothing and answers CONSTR_RESULT_NONE.
    PAGECTX *pCtx = (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
    PDMODULECTX *m = PdModule();
    if (!pCtx || !m->pUi)
        return CONSTR_RESULT_NONE;
    // The initialiser is positional, so its order must follow the members of CONSTRHOST. Both host
    // and the call below live on this stack frame; no pointer to them may be kept after the
    // return.
    const CONSTRHOST host = {(void *)hDlg,     HostHasCtrl,      HostAsk,        HostEnable,
                             HostShowValue,    HostSelectItem,   HostCheck,      HostIcons,
                             HostFreeItemTips, HostItemTips,     HostClearHints, HostAddHint,
                             HostDialogIcon,   HostDLManagerInstalled};
    CONSTRCALL c;
    memset(&c, 0, sizeof c);
    c.pHost = &host;
    c.pCtx = pCtx;
    c.pModel = &m->Model;
    c.pUi = m->pUi;
    // Only the low word counts as the control id: 0x000103E9 becomes 0x03E9, which is 1001. Option
    // ids below -1 are folded into -1.
    c.nCtrlId = (LONG)(WORD)nCtrlId;
    c.nOptionId = nOptionId < -1 ? -1 : nOptionId;
    c.nDlgId = (LONG)GetWindowLongPtrW(hDlg, GWLP_ID);
    c.pOem = GetPageOEMDev(pCtx);
    c.pDev = GetPageDevOption(pCtx);
    c.pWork = GetPageWork(pCtx);
    c.t = GetSheetCtrlTable(pCtx);
    c.pPerPage = GetSheetPerPageCheck(pCtx);
    c.rules = c.pUi->pConstr;
    c.index = c.pUi->pConstrIndex;
    if (!c.t)
        return CONSTR_RESULT_NONE;
    const SHEETSTATE *sheet = (const SHEETSTATE *)pCtx->lParam;
    // A device sheet must also be an own sheet: bDevSheet stays FALSE whenever byLayout is
    // non-zero or there is no sheet state.
    c.bOwnSheet = sheet && sheet->byLayout == 0;
    c.bDevSheet = c.bOwnSheet && sheet->nSheetMode == SHEETMODE_DEVICE;

    // Binding needs the page, model and table members set above. A bind-only call ends right after
    // it, before any printer query, repaint or message.
    BindConstraintCall(&c);
    if (bBindOnly)
        return CONSTR_RESULT_NONE;

    LPCWSTR printer = GetPagePrinterName(pCtx);
    HANDLE hPrinter = GetPagePrinter(pCtx);
    c.bAdmin = printer && printer[0] ? HasPrinterAdminAccess(printer) : FALSE;
    // Both NULL and INVALID_HANDLE_VALUE count as no printer; the raw-only and connection answers
    // are then FALSE without a query.
    const BOOL hasPrinter = hPrinter && hPrinter != INVALID_HANDLE_VALUE;
    c.bRawOnly = hasPrinter ? IsRawOnlyPrinter(hPrinter) : FALSE;
    c.bNewSys = IsNt6OrLater();
    c.bConnection = hasPrinter ? IsPrnConnection(hPrinter) : FALSE;
    // Without device options the messages are shown.
    c.bDisplayMsg = c.pDev ? c.pDev->nDisplayConstMsg != 0 : TRUE;
    // Control id 0 stands for a call without a changed control; the dialog is then not repainted
    // before the check.
    c.bChanged = c.nCtrlId != 0;
    if (c.bChanged)
        InvalidateRect(hDlg, NULL, TRUE);
    const LONG result = AnswerConstraintChange(&c);
    // Icons are drawn only when the check reports a finished pass; the memset above makes FALSE
    // the starting value.
    if (c.bPassDone) {
        ShowStopIcons(hDlg);
        InvalidateRect(hDlg, NULL, TRUE);
    }
    return result;
}

// Disabling is carried out as asked, but a request to enable is first held against the control
// table, where a row marked disabled overrules it. The resulting state is returned even when the
// dialog has no such control.
BOOL EnableCtrlByConstraint(HWND hDlg, LONG nDlgId, LONG nCtrlId, LONG nReserved, BOOL bEnable)
{
    (void)nReserved;
    HWND h = GetDlgItem(hDlg, nCtrlId);
    BOOL state = bEnable ? TRUE : FALSE;
    if (bEnable) {
        const PAGECTX *pCtx = (const PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
        const CTRLTABLE *t = pCtx ? GetSheetCtrlTable(pCtx) : NULL;
        for (LONG i = 0; t && i < t->nRows; i++) {
            const CTRLITEM &row = t->pRows[i];
            if (row.nCtrlId != nCtrlId)
                continue;
            // Dialog id 0 accepts the first row of the control. Any other id must be among the
            // row's template ids, a list of up to 10 that ends at the first 0.
            BOOL match = nDlgId == 0;
            for (int k = 0; k < 10 && row.nTemplateIds[k] && !match; k++)
                match = row.nTemplateIds[k] == nDlgId;
            if (match) {
                // The first matching row decides and later ones are not looked at. Without a match
                // the request to enable stands.
                state = !row.bDisabled;
                break;
            }
        }
    }
    if (h) {
        if (state)
            EnableVisibleWnd(h, TRUE);
        else
            EnableWindow(h, FALSE);
    }
    return state;
}

// Disables again whatever the table holds as disabled for this dialog, and never enables anything,
// so it can be repeated without changing the outcome.
void HoldConstraintDisables(HWND hDlg)
{
    const PAGECTX *pCtx = hDlg ? (const PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER) : NULL;
    const CTRLTABLE *t = pCtx && PdModule()->pUi ? FindSheetCtrlTable(pCtx) : NULL;
    const LONG nDlgId = (LONG)GetWindowLongPtrW(hDlg, GWLP_ID);
    // A missing dialog, context or table, or a dialog id that is not positive, leaves the loop
    // without a pass.
    for (LONG i = 0; t && nDlgId > 0 && i < t->nRows; i++) {
        const CTRLITEM &row = t->pRows[i];
        // Only rows whose state was recorded for this very dialog are applied; radio rows are left
        // out.
        if (!row.bDisabled || row.nStateDlgId != nDlgId || row.nKind == CTRL_RADIO)
            continue;
        // Pass -1 handles the row's own control, and passes 0 to 9 its sub-controls up to the
        // first 0. The k < 0 test has to come first, as it keeps nSubCtrlId from being read at
        // index -1.
        for (int k = -1; k < 10 && (k < 0 || row.nSubCtrlId[k]); k++) {
            HWND h = GetDlgItem(hDlg, k < 0 ? row.nCtrlId : row.nSubCtrlId[k]);
            if (!h || !IsWindowEnabled(h))
                continue;
            // The focus moves to the dialog before the control is disabled, since a disabled
            // control would hold on to it and block the keyboard.
            if (GetFocus() == h)
                SetFocus(hDlg);
            EnableWindow(h, FALSE);
        }
    }
}
