// The Authentication Server Setting dialog: which of the device's servers
// authenticates the job, and for a middle server the tree or domain name,
// the expense code and its password.  It follows the mode of the
// Authentication / Department Setting dialog that opens it.
#include "pdbase.h"
#include "auth/authdlgs.h"
#include "auth/authui.h"
#include "auth/lnkapi.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "feature/optiontable.h"
#include "system/sysquery.h"
#include "drawitem.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "ui/dlgstate.h"

#include <initializer_list>
#include <limits.h>
#include <string.h>
#include <vector>

using namespace authui;

namespace {

// What the dialog keeps on its window; bPopup: opened by the dialog of
// print time.
struct ServerState {
    PAGECTX *pCtx = NULL;
    // The same record the opening dialog edits, so what OnOk stores here is at once visible there.
    OEMDEV *pOem = NULL;
    DEVOPTION *pOpt = NULL;
    HANDLE hPrinter = NULL;
    BOOL bPopup = FALSE;
    HWND hTip = NULL;
    // The record as it was when this dialog opened, including what the opening dialog had just
    // stored. Cancel therefore takes back this dialog's changes and nothing earlier.
    OEMDEV saved;
};

// The description's rows as they were before any device renamed them.
std::vector<BYTE> g_svDescription;
// Where the copy was taken from. It is compared and not read through; a different address or size
// tells ResetServerSettingRows that the copy belongs to other rows.
const BYTE *g_svDescriptionOf = NULL;

// Used for the limits while typing and for the checks in OnOk. ShowAnsi and StoreAnsi work with
// 96-byte buffers, so a longer limit or record field needs those enlarged too.
const int kLimitTree = 80, kLimitCode = 8, kLimitCodePass = 8;
// The text edits: limited and filtered by their edit rules while typed.
const PAGECTRL kEdits[] = {
    {.nCtrlId = IDC_TREE_DOMAIN_NAME, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitTree},
    {.nCtrlId = IDC_EXPENSE_CODE, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitCode},
    {.nCtrlId = IDC_EXPENSE_CODE_PASSWORD, .nKind = PAGECTL_EDIT, .nCapability = -1, .nMaxChars = kLimitCodePass},
    {},
};
const int kItemHeight = 16;
// The device's server list inside the connection record.
const size_t kServerListAt = 76;
// An entry is a two-byte server number followed by the 32 bytes of its name: 2 + 32 = 34. The list
// itself starts with a two-byte count, so entry j begins at 2 + j * 34.
const size_t kServerEntryBytes = 34;
const size_t kServerNameBytes = 32;
// Upper bound on the entries read, whatever count the device reports.
const size_t kServerRows = 20;

// Disabled when the sheet cannot be edited. OK, Cancel and Help are not listed and stay usable.
const LONG kReadOnly[] = {IDC_SERVER_SETTING_LABEL,  IDC_SERVER_SETTING, IDC_TREE_DOMAIN_NAME_LABEL,      IDC_TREE_DOMAIN_NAME,
                          IDC_EXPENSE_CODE_LABEL,    IDC_EXPENSE_CODE,   IDC_EXPENSE_CODE_PASSWORD_LABEL, IDC_EXPENSE_CODE_PASSWORD};
const DWORD kHelp[] = {IDD_AUTHENTICATIONSERVERSETTING, 13200, IDC_SERVER_SETTING_LABEL, 13210, IDC_SERVER_SETTING, 13210,
                       IDC_TREE_DOMAIN_NAME_LABEL, 13220, IDC_TREE_DOMAIN_NAME, 13220, IDC_EXPENSE_CODE_LABEL, 13230,
                       IDC_EXPENSE_CODE, 13230, IDC_EXPENSE_CODE_PASSWORD_LABEL, 13240, IDC_EXPENSE_CODE_PASSWORD, 13240,
                       IDC_SEPARATOR, (DWORD)-1, 0, 0};

// Counts rows up to the first whose byte 4 is zero, so a gap hides the rows behind it. With
// 145-byte rows the bytes at 4, 149 and 294 are tested; if the third is zero, the result is 2. The
// capacity is tested first, so a full table is not read past its end.
size_t RowCount(const BYTE *rows, DWORD cbRow, DWORD capacity)
{
    size_t n = 0;
    while (n < capacity && rows[n * cbRow + 4])
        n++;
    return n;
}

// A row is read through a copy: every other 145-byte row starts at an odd
// address.
DEVREGITEM ReadRow(const BYTE *p)
{
    DEVREGITEM r;
    memcpy(&r, p, sizeof r);
    return r;
}

// The other half of ReadRow: a changed copy reaches the table only when it is written back here.
void WriteRow(BYTE *p, const DEVREGITEM &r)
{
    memcpy(p, &r, sizeof r);
}

OPTLIST *ServerList()
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return NULL;
    OPTLIST *l = &pUi->OptList[OPTLIST_SERVERSETTING];
    // Rows of another size are refused, because ReadRow and WriteRow copy exactly
    // sizeof(DEVREGITEM) bytes. Callers treat NULL as having no server list.
    return l->pRows && l->cbRow == sizeof(DEVREGITEM) ? l : NULL;
}

// Decides by the installed options and the model's capability; the device's own answer plays no
// part here. OnInit enables the tree, expense code and password controls by this result.
BOOL MiddleServer(const DEVOPTION *pOpt)
{
    const PDMODEL &m = PdModule()->Model;
    return pOpt && m.pFeatureSet && m.pFeatureSet->caps.bInterimAuthenticSetting && m.pDevOptionTable &&
           IsDevOptionChoice(pOpt, m.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV");
}

// "*" and the name of a registered row, the name of another.
void ItemText(const DEVREGITEM &r, WCHAR *out, size_t cch)
{
    // The tests of n + 1 keep one place for the terminator. The longest text is the mark, 47
    // characters and the terminator, 49 in all, which fits the callers' buffers of 50.
    size_t n = 0;
    if (r.bRegistered && n + 1 < cch)
        out[n++] = '*';
    for (size_t i = 0; i < 47 && r.szName[i] && n + 1 < cch; i++)
        out[n++] = r.szName[i];
    out[n] = 0;
}

void FillServers(HWND hDlg)
{
    ServerState &st = *GetDlgState<ServerState>(hDlg);
    HWND hCombo = GetDlgItem(hDlg, IDC_SERVER_SETTING);
    SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    OPTLIST *l = ServerList();
    if (!l)
        return;
    const size_t n = RowCount(l->pRows, l->cbRow, l->nCapacity);
    // The position in the combo is counted apart from the row number, because rows can be skipped.
    // If the second of three rows is registered without a name, the third goes in at position 1.
    LRESULT at = 0, sel = -1;
    for (size_t i = 0; i < n; i++) {
        BYTE *p = l->pRows + i * l->cbRow;
        DEVREGITEM r = ReadRow(p);
        if (r.bRegistered && !r.szName[0])
            continue;
        WCHAR text[50];
        ItemText(r, text, 50);
        LRESULT idx = SendMessageW(hCombo, CB_INSERTSTRING, (WPARAM)at, (LPARAM)text);
        if (idx < 0)
            continue;
        // The item keeps a pointer to its table row. OnOk and the drawing code get the row from
        // there, as the position in the combo does not identify it. The rows must stay at their
        // address while the combo is filled.
        SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)idx, (LPARAM)p);
        if (st.pOem && r.nValue == st.pOem->nServerSetting)
            sel = idx;
        at++;
    }
    // When no row has the record's value, sel is still -1 and the combo shows no selection.
    SendMessageW(hCombo, CB_SETCURSEL, (WPARAM)sel, 0);
}

void ShowAnsi(HWND hDlg, int id, const CHAR *field, size_t cb)
{
    CHAR text[96] = {};
    // Takes at most cb - 1 bytes, so a field filled to its end without a terminator is still shown
    // as a proper string.
    PdCopyText(text, sizeof text, field, cb - 1);
    SetTextA(hDlg, id, text);
}

BOOL OnInit(HWND hDlg, LPARAM lParam)
{
    ServerState &st = *GetDlgState<ServerState>(hDlg);
    SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
    // Reads the parameter the opening dialog was given, so the mode must be the same as there:
    // AUTHPOPUPPARAM at print time, PAGECTX from a sheet.
    if (st.bPopup) {
        const AUTHPOPUPPARAM *p = (const AUTHPOPUPPARAM *)lParam;
        st.pCtx = NULL;
        st.pOem = p ? p->pOemDev : NULL;
        st.pOpt = p ? p->pDevOption : NULL;
        st.hPrinter = p && p->phPrinter ? *p->phPrinter : NULL;
    } else {
        st.pCtx = (PAGECTX *)lParam;
        st.pOem = GetPageOEMDev(st.pCtx);
        st.pOpt = GetPageDevOption(st.pCtx);
        st.hPrinter = GetPagePrinter(st.pCtx);
    }
    CHAR address[DEVADDR_TEXT_BYTES + 1] = {};
    GetDevAddressText(st.hPrinter, st.pOpt, address);
    BYTE *s = LAPI_StartupAndGetAuth(st.hPrinter, address);
    // The names must be in the table before FillServers copies them into the combo, and the list
    // lies inside the session, so it is used before LAPI_Cleanup. With no session the rows are
    // left as they stand.
    if (s) {
        UpdateServerSettingNames(s + kServerListAt);
        LAPI_Cleanup(s);
    }
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_AUTHSERVER]);
    }
    st.hTip = CreateToolWnd(hDlg);
    StoreStopIconRect(hDlg);
    if (!st.bPopup)
        DoConstraints(0, hDlg, st.hTip, 0, -1);
    LimitPageTextEdits(hDlg, st.pCtx, kEdits);
    OEMDEV *pOem = st.pOem;
    if (pOem)
        memcpy(&st.saved, pOem, sizeof st.saved);
    FillServers(hDlg);
    if (pOem) {
        ShowAnsi(hDlg, IDC_TREE_DOMAIN_NAME, pOem->szTreeDomainName, sizeof pOem->szTreeDomainName);
        ShowAnsi(hDlg, IDC_EXPENSE_CODE, pOem->szExpenseCode, sizeof pOem->szExpenseCode);
        // This password is shown in both modes, unlike those of the opening dialog at print time.
        // OnOk can therefore store it without asking whether the control was enabled.
        SetSecretText(hDlg, IDC_EXPENSE_CODE_PASSWORD, st.hPrinter, pOem->byExpenseCodePass,
                      sizeof pOem->byExpenseCodePass, pOem->nExpenseCodePassLen);
    }
    const FEATURECAPS *c = Caps();
    // Ties each capability to its label and edit. With no capability table all three count as off
    // and the pairs are hidden at the end.
    const struct {
        LONG on;
        int label, edit;
    } pairs[] = {{c ? c->bTreeDomainName : 0, IDC_TREE_DOMAIN_NAME_LABEL, IDC_TREE_DOMAIN_NAME},
                 {c ? c->bExpenseCode : 0, IDC_EXPENSE_CODE_LABEL, IDC_EXPENSE_CODE},
                 {c ? c->bExpenseCodePassword : 0, IDC_EXPENSE_CODE_PASSWORD_LABEL, IDC_EXPENSE_CODE_PASSWORD}};
    const BOOL middle = MiddleServer(st.pOpt);
    for (const auto &p : pairs)
        if (p.on) {
            EnableVisibleWnd(GetDlgItem(hDlg, p.label), middle);
            EnableVisibleWnd(GetDlgItem(hDlg, p.edit), middle);
        }
    // Must follow the loop above, which would otherwise enable the edits again on a read-only
    // sheet.
    if (!st.bPopup && !IsDocSheetEditable(st.pCtx))
        for (int id : kReadOnly)
            EnableWindow(GetDlgItem(hDlg, id), FALSE);
    for (const auto &p : pairs)
        if (!p.on) {
            ShowDlgItem(hDlg, p.label, FALSE);
            ShowDlgItem(hDlg, p.edit, FALSE);
        }
    return FALSE;
}

void StoreAnsi(HWND hDlg, int id, CHAR *field, size_t cb)
{
    CHAR text[96] = {};
    // Reads no more than the field can hold, terminator included. The field is then cleared before
    // the copy, so no bytes of a longer old text remain.
    GetTextA(hDlg, id, text, (int)cb);
    memset(field, 0, cb);
    PdCopyText(field, cb, text, cb - 1);
}

void OnOk(HWND hDlg)
{
    ServerState &st = *GetDlgState<ServerState>(hDlg);
    // All three checks come before the first write, so a rejected field leaves the record
    // untouched and the dialog open.
    if (!CheckEditOnKillFocus(hDlg, st.pCtx, IDC_TREE_DOMAIN_NAME, 0, 0, 0, kLimitTree) ||
        !CheckEditOnKillFocus(hDlg, st.pCtx, IDC_EXPENSE_CODE, 0, 0, 0, kLimitCode) ||
        !CheckEditOnKillFocus(hDlg, st.pCtx, IDC_EXPENSE_CODE_PASSWORD, 0, 0, 0, kLimitCodePass))
        return;
    OEMDEV *pOem = st.pOem;
    if (pOem) {
        LRESULT sel = SendDlgItemMessageW(hDlg, IDC_SERVER_SETTING, CB_GETCURSEL, 0, 0);
        const BYTE *row =
            sel >= 0 ? (const BYTE *)SendDlgItemMessageW(hDlg, IDC_SERVER_SETTING, CB_GETITEMDATA, (WPARAM)sel, 0)
                     : NULL;
        // Without a selection, or when the combo returns CB_ERR for the item, the stored server
        // stays as it was. The value is cut to 16 bits, so it must fit a SHORT for FillServers to
        // find the same row next time.
        if (row && row != (const BYTE *)(LONG_PTR)CB_ERR)
            pOem->nServerSetting = (SHORT)LOWORD(ReadRow(row).nValue);
        StoreAnsi(hDlg, IDC_TREE_DOMAIN_NAME, pOem->szTreeDomainName, sizeof pOem->szTreeDomainName);
        StoreAnsi(hDlg, IDC_EXPENSE_CODE, pOem->szExpenseCode, sizeof pOem->szExpenseCode);
        StoreSecretText(hDlg, IDC_EXPENSE_CODE_PASSWORD, sizeof pOem->byExpenseCodePass, st.hPrinter,
                        pOem->byExpenseCodePass, sizeof pOem->byExpenseCodePass, &pOem->nExpenseCodePassLen);
    }
    EndDialog(hDlg, 1);
}

void ClipTest(HWND hDlg, DWORD mode)
{
    const LPCWSTR name = WSTR("User Authentication Server Settings Dialog");
    ClipTestMarkDialog(name, TRUE);
    ClipTestCtrlText(hDlg, IDC_SERVER_SETTING_LABEL, CLIPKIND_STATIC, NULL, mode);
    ClipTestComboItems(hDlg, IDC_SERVER_SETTING, WSTR("ServerSetting Combo"), 20, mode);
    for (int id : {IDC_TREE_DOMAIN_NAME_LABEL, IDC_EXPENSE_CODE_LABEL, IDC_EXPENSE_CODE_PASSWORD_LABEL})
        ClipTestCtrlText(hDlg, id, CLIPKIND_STATIC, NULL, mode);
    for (int id : {IDOK, IDCANCEL, IDC_HELPBUTTON})
        ClipTestCtrlText(hDlg, id, CLIPKIND_BUTTON, NULL, mode);
    ClipTestMarkDialog(name, FALSE);
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    ServerState &st = *GetDlgState<ServerState>(hDlg);
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == EN_UPDATE) {
        FilterPageTextEdit(hDlg, st.pCtx, kEdits, id);
        return FALSE;
    }
    // The combo is dealt with before the switch, which compares the whole wParam. A choice is not
    // stored at this point; OnOk reads the selection when the dialog is accepted.
    if (id == IDC_SERVER_SETTING)
        return HIWORD(wParam) == CBN_SELENDOK;
    switch (wParam) {
    case IDOK:
        OnOk(hDlg);
        return TRUE;
    case IDCANCEL:
        if (st.pOem)
            memcpy(st.pOem, &st.saved, sizeof st.saved);
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowAuthDlgHelp(hDlg, st.hPrinter, 13200, ClipTest);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// Gives the table itself, not a copy, so later renaming shows through the pointer. NULL means
// there is no list or its rows have another size.
DEVREGITEM *GetServerSettingRows(void)
{
    OPTLIST *l = ServerList();
    return l ? (DEVREGITEM *)l->pRows : NULL;
}

void ResetServerSettingRows(void)
{
    OPTLIST *l = ServerList();
    if (!l)
        return;
    const size_t cb = (size_t)l->cbRow * l->nCapacity;
    // The first call for a table changes nothing in it and just takes the copy; later calls write
    // that copy back. It must therefore run before the first rename, as UpdateServerSettingNames
    // makes sure by calling it at its start.
    if (g_svDescriptionOf != l->pRows || g_svDescription.size() != cb) {
        // First use with these rows: they still hold the description's
        // names and marks.
        g_svDescription.assign(l->pRows, l->pRows + cb);
        g_svDescriptionOf = l->pRows;
        return;
    }
    memcpy(l->pRows, g_svDescription.data(), cb);
}

void UpdateServerSettingNames(const BYTE *pList)
{
    OPTLIST *l = ServerList();
    if (!l || !pList)
        return;
    // A second printer's device must not see the first one's servers.
    ResetServerSettingRows();
    SHORT count;
    memcpy(&count, pList, sizeof count);
    // A negative count becomes 0 and a count of 25 becomes 20, so the walk below stays within the
    // entries allowed for.
    const size_t entries = count > 0 ? ((size_t)count < kServerRows ? (size_t)count : kServerRows) : 0;
    const size_t rows = RowCount(l->pRows, l->cbRow, l->nCapacity);
    size_t j = 0;
    // Rows and entries are walked side by side, and j moves on only at a match. With entries
    // numbered 1 and 3, row 0 takes the first, row 1 keeps its description and row 2 takes the
    // second. This depends on ascending numbers: an entry that matches no remaining row holds back
    // those after it.
    for (size_t i = 0; i < rows && j < entries; i++) {
        const BYTE *e = pList + 2 + j * kServerEntryBytes;
        SHORT number;
        memcpy(&number, e, sizeof number);
        if ((size_t)number != i + 1)
            continue;
        BYTE *p = l->pRows + i * l->cbRow;
        DEVREGITEM r = ReadRow(p);
        r.bRegistered = 1;
        memset(r.szName, 0, sizeof r.szName);
        // One byte longer than the name in the entry, so a name that uses all 32 bytes is still
        // terminated for the conversion.
        CHAR name[kServerNameBytes + 1] = {};
        memcpy(name, e + 2, kServerNameBytes);
        // An empty name or a failed conversion leaves the row registered but nameless, and
        // FillServers omits such a row from the combo.
        if (name[0] && !MultiByteToWideChar(CP_UTF8, 0, name, -1, r.szName, 48))
            memset(r.szName, 0, sizeof r.szName);
        r.szName[47] = 0;
        WriteRow(p, r);
        j++;
    }
}

void DrawDevSettingComboItem(HWND, const DRAWITEMSTRUCT *pdis)
{
    if (!pdis)
        return;
    // An item number of -1 means there is no item to draw, as in an empty combo, so just the focus
    // rectangle is drawn.
    if (pdis->itemID == (UINT)-1) {
        DrawItemFocusRect(pdis);
        return;
    }
    if (pdis->itemAction == ODA_DRAWENTIRE || pdis->itemAction == ODA_SELECT) {
        DrawItemBackground(pdis);
        const BYTE *p = (const BYTE *)pdis->itemData;
        // The text is built from the table row and not from the combo's string. CB_ERR is excluded
        // because it would otherwise be followed as a pointer.
        if (p && pdis->itemData != (ULONG_PTR)CB_ERR) {
            DEVREGITEM r = ReadRow(p);
            WCHAR text[50];
            ItemText(r, text, 50);
            DrawItemSysIconText(pdis, r.bSysIcon ? DEVREG_SYSICON : 0, text);
        }
    }
    if (pdis->itemAction == ODA_FOCUS || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
}

namespace {

// Unlike a dialog that gives up early without state, this one tests pst in each case that needs
// it. Windows sends WM_MEASUREITEM for an owner-drawn combo before WM_INITDIALOG, when the state
// does not exist yet, and the item height must be set even then.
INT_PTR Run(BOOL bPopup, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_INITDIALOG) {
        if (ServerState *st = NewDlgState<ServerState>(hDlg))
            st->bPopup = bPopup;
    } else if (uMsg == WM_NCDESTROY) {
        FreeDlgStates(hDlg);
    }
    INT_PTR r;
    if (AuthDlgCommonMsg(IDD_AUTHENTICATIONSERVERSETTING, kHelp, hDlg, uMsg, wParam, lParam, &r))
        return r;
    ServerState *pst = GetDlgState<ServerState>(hDlg);
    switch (uMsg) {
    case WM_INITDIALOG:
        return pst ? OnInit(hDlg, lParam) : FALSE;
    case WM_COMMAND:
        return pst ? OnCommand(hDlg, wParam) : FALSE;
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *pdis = (const DRAWITEMSTRUCT *)lParam;
        if (!pdis || pdis->CtlID != IDC_SERVER_SETTING)
            return FALSE;
        DrawDevSettingComboItem(hDlg, pdis);
        return TRUE;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (!mis || mis->CtlType != ODT_COMBOBOX || mis->CtlID != IDC_SERVER_SETTING)
            return FALSE;
        mis->itemHeight = kItemHeight;
        return TRUE;
    }
    case WM_DESTROY:
        // WM_DESTROY comes before WM_NCDESTROY, so the state is still there to be changed;
        // FreeDlgStates removes it afterwards.
        if (pst)
            pst->hTip = NULL;
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// A procedure of its own: it follows the mode of the Authentication / Department Setting dialog that opens it and stores its texts only at OK.
INT_PTR CALLBACK AuthServerSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(FALSE, hDlg, uMsg, wParam, lParam);
}

// A procedure of its own: the print-time variant of the server setting: no sheet, texts stored only at OK.
INT_PTR CALLBACK PopupAuthServerSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(TRUE, hDlg, uMsg, wParam, lParam);
}
