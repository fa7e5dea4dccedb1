// The Consumables dialog (template 152): the state of up to twelve
// consumables of a network device as the device module reads them, and the
// button of the supplies-ordering web page.
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "iface/pddevdep_iface.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/dlmanager.h"
#include "pageframe/hints.h"
#include "pages/prndlgs.h"
#include "model/helpers.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

namespace {

// Shows how full or empty up to twelve supplies of a network printer are. The page frame calls the
// init hook, which sets the texts and then fills the rows, and the Refresh button runs the same
// filling again. Each filling takes the device address from the sheet's work area, asks the device
// module about all twelve rows in one request, and lets each answer's state decide which of the
// row's controls are seen. The rows are tied to the screen purely by arithmetic on control ids, so
// the template's numbering must keep four consecutive ids a row.
const int kRows = 12;
// Row i starts at this id plus 4 * i: for i = 2 the label is +8, the status +9, the bar +10 and
// the percent +11.
const LONG kIdFirstLabel = IDC_CONSUMABLE2; /* then status, bar and percent; 4 ids a row */

// Used when the description names no supplies-ordering address.
const WCHAR kDefaultSupplyUrl[] = WSTR("https://supplies.example.com/");

// The dialog's texts.  The labels keep the template's texts while their
// rows are empty; the state texts are the dialog's own.
const CTRLTEXTTABLE kTexts[] = {
    {{IDD_CONSUMABLES}, WSTR(""), "Dlg_Consumables"},
    {{1784}, WSTR(""), "Consumable1"},
    {{1788}, WSTR(""), "Consumable2"},
    {{1792}, WSTR(""), "Consumable3"},
    {{1796}, WSTR(""), "Consumable4"},
    {{1800}, WSTR(""), "Consumable5"},
    {{1804}, WSTR(""), "Consumable6"},
    {{1808}, WSTR(""), "Consumable7"},
    {{1812}, WSTR(""), "Consumable8"},
    {{1816}, WSTR(""), "Consumable9"},
    {{1820}, WSTR(""), "Consumable10"},
    {{1824}, WSTR(""), "Consumable11"},
    {{1828}, WSTR(""), "Consumable12"},
    {{-1}, WSTR("Ready"), "ConsumReady"},
    {{-1}, WSTR("Near Full"), "ConsumNearFull"},
    {{-1}, WSTR("Full"), "ConsumFull"},
    {{-1}, WSTR("Near Empty"), "ConsumNearEmpty"},
    {{-1}, WSTR("Empty"), "ConsumEmpty"},
    {{1783}, WSTR(""), "SupplySite"},
    {{1782}, WSTR(""), "RefreshConsum"},
    {{0}, WSTR(""), ""},
};

// The state codes of a kind-2 answer and the keys of their texts.
const char *StateKey(DWORD code)
{
    // The codes do not follow the order of the texts in kTexts. An unknown code gives null, which
    // the caller shows as an empty status.
    switch (code) {
    case 1:
        return "ConsumEmpty";
    case 2:
        return "ConsumNearEmpty";
    case 3:
        return "ConsumNearFull";
    case 4:
        return "ConsumFull";
    case 5:
        return "ConsumReady";
    default:
        return NULL;
    }
}

// Pairs of control id and help topic, ended by 0, 0. The four controls of a consumable share one
// topic, and -1 marks controls without one.
const DWORD kHelp[] = {
    IDC_CONSUMABLE2, 7150, IDC_TONER_STATUS_LABEL, 7150, IDC_TONER_BAR, 7150, IDC_TONER_PERCENT, 7150, IDC_CONSUMABLE12, 7160, IDC_TONER_CYAN_STATUS_LABEL, 7160, IDC_TONER_CYAN_BAR, 7160, IDC_TONER_CYAN_PERCENT, 7160,
    IDC_TONER_MAGENTA_LABEL, 7170, IDC_TONER_MAGENTA_STATUS_LABEL, 7170, IDC_TONER_MAGENTA_BAR, 7170, IDC_TONER_MAGENTA_PERCENT, 7170, IDC_TONER_YELLOW_LABEL, 7180, IDC_TONER_YELLOW_STATUS_LABEL, 7180, IDC_TONER_YELLOW_BAR, 7180, IDC_TONER_YELLOW_PERCENT, 7180,
    IDC_TONER_BLACK_LABEL, 7190, IDC_TONER_BLACK_STATUS_LABEL, 7190, IDC_TONER_BLACK_BAR, 7190, IDC_TONER_BLACK_PERCENT, 7190, IDC_PRINT_UNIT_LABEL, 7191, IDC_PRINT_UNIT_STATUS_LABEL, 7191, IDC_PRINT_UNIT_BAR, 7191, IDC_PRINT_UNIT_PERCENT, 7191,
    IDC_PRINT_UNIT_CYAN_LABEL, 7192, IDC_PRINT_UNIT_CYAN_STATUS_LABEL, 7192, IDC_PRINT_UNIT_CYAN_BAR, 7192, IDC_PRINT_UNIT_CYAN_PERCENT, 7192, IDC_PRINT_UNIT_MAGENTA_LABEL, 7193, IDC_PRINT_UNIT_MAGENTA_STATUS_LABEL, 7193, IDC_PRINT_UNIT_MAGENTA_BAR, 7193, IDC_PRINT_UNIT_MAGENTA_PERCENT, 7193,
    IDC_PRINT_UNIT_YELLOW_LABEL, 7194, IDC_PRINT_UNIT_YELLOW_STATUS_LABEL, 7194, IDC_PRINT_UNIT_YELLOW_BAR, 7194, IDC_PRINT_UNIT_YELLOW_PERCENT, 7194, IDC_PRINT_UNIT_BLACK_LABEL, 7195, IDC_PRINT_UNIT_BLACK_STATUS_LABEL, 7195, IDC_PRINT_UNIT_BLACK_BAR, 7195, IDC_PRINT_UNIT_BLACK_PERCENT, 7195,
    IDC_WASTE_TONER_BOX_LABEL, 7200, IDC_WASTE_TONER_BOX_STATUS_LABEL, 7200, IDC_WASTE_TONER_BOX_BAR, 7200, IDC_WASTE_TONER_BOX_PERCENT, 7200, IDC_RESERVE_LABEL, 7196, IDC_RESERVE_STATUS_LABEL, 7196, IDC_RESERVE_BAR, 7196, IDC_RESERVE_PERCENT, 7196,
    IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_ORDER_ON_LINE, 7240, IDC_REFRESH, 7250, 0, 0};

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

// Only a first id of 0 ends a table. The state texts have -1 there, so a walk passes over them
// instead of stopping.
bool RowEnds(const CTRLTEXTTABLE *t)
{
    return t->nCtrlId[0] == 0;
}

// The text of the row of that key (letter case ignored), or null.
const WCHAR *TextOfKey(const CTRLTEXTTABLE *t, const char *key)
{
    for (; t && !RowEnds(t); t++)
        if (PdNameEqualNI(t->szKey, key, sizeof t->szKey))
            return t->szText;
    return NULL;
}

// A consumable of the device module's list that is shown indented.
bool IsIndented(const char *key)
{
    PDUIMODEL *pUi = Ui();
    // The list export is optional, and without it nothing is indented. The list ends at the first
    // row whose kind is above 3, with 64 rows as the upper limit. Unlike TextOfKey, the name
    // comparison minds letter case.
    const MRKSUPITEM *row = pUi && pUi->DDProc.GET_MrkSupItemList ? pUi->DDProc.GET_MrkSupItemList() : NULL;
    for (int i = 0; row && i < 64 && row[i].nKind <= 3; i++)
        if (strncmp(row[i].szName, key, sizeof row[i].szName) == 0)
            return row[i].bEnabled != 0;
    return false;
}

// Visibility and enabling change together, so a hidden control cannot be used either. An id the
// template lacks is skipped.
void ShowRowCtrl(HWND hDlg, LONG id, BOOL show)
{
    HWND h = GetDlgItem(hDlg, id);
    if (!h)
        return;
    ShowWindow(h, show ? SW_SHOW : SW_HIDE);
    EnableWindow(h, show);
}

BOOL ApplyConsumableTexts(HWND hDlg, const CTRLTEXTTABLE *pTable)
{
    for (const CTRLTEXTTABLE *t = pTable; t && !RowEnds(t); t++) {
        // An empty text leaves what the template already shows.
        if (!t->szText[0])
            continue;
        // The eight spare characters hold the indent of four and the terminator, even for a text
        // that fills all CTRLTEXT_CCH characters. The zero fill supplies the terminator, since
        // memcpy copies only the text.
        WCHAR text[CTRLTEXT_CCH + 8] = {};
        size_t at = 0;
        if (IsIndented(t->szKey)) {
            memcpy(text, WSTR("    "), 4 * sizeof(WCHAR));
            at = 4;
        }
        memcpy(text + at, t->szText, PdTextLen(t->szText, CTRLTEXT_CCH) * sizeof(WCHAR));
        for (int k = 0; k < CTRLTEXT_IDS && t->nCtrlId[k] != 0; k++) {
            if (t->nCtrlId[k] == -1)
                continue;
            // The table's first row names the dialog itself, so its text becomes the window title;
            // the id of that row is not looked up as a control.
            HWND h = t == pTable ? hDlg : GetDlgItem(hDlg, t->nCtrlId[k]);
            if (h)
                SetWindowTextW(h, text);
        }
    }
    return TRUE;
}

// Returns FALSE when nothing could be asked or the request failed, and the rows then stay as they
// were. An unsupported model counts as handled: the user gets a message and the result is TRUE.
BOOL RefreshConsumables(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return FALSE;
    char address[64] = {};
    memcpy(address, w->szDevAddress, sizeof w->szDevAddress);
    if (!address[0])
        return FALSE;
    PDUIMODEL *pUi = Ui();
    if (!pUi || !pUi->DDProc.MIB_IsModelOK || !pUi->DDProc.MIB_MrkSupRequest)
        return FALSE;
    if (!pUi->DDProc.MIB_IsModelOK(address)) {
        WCHAR name[260] = {};
        QueryPrnName(GetPagePrinter(pCtx), name, 260);
        MessageBoxW(hDlg, WSTR("Printer is not support."), name, MB_ICONWARNING);
        return TRUE;
    }
    MRKSUPREQ *req = (MRKSUPREQ *)LocalAlloc(LPTR, kRows * sizeof(MRKSUPREQ));
    if (!req)
        return FALSE;
    // The request is keyed by name, "Consumable1" to "Consumable12", the same keys that kTexts
    // uses, while the answers are read back by position.
    for (int i = 0; i < kRows; i++)
        snprintf(req[i].szName, sizeof req[i].szName, "Consumable%d", i + 1);
    if (!pUi->DDProc.MIB_MrkSupRequest(address, kRows, req)) {
        LocalFree(req);
        return FALSE;
    }
    for (int i = 0; i < kRows; i++) {
        LONG label = kIdFirstLabel + 4 * i, status = label + 1, bar = label + 2, percent = label + 3;
        const MRKSUPREQ &r = req[i];
        // State 0 leaves the label alone, 1 has a level in percent, 2 has a state code, and 3
        // removes the whole row. Any other value leaves the row's controls untouched.
        switch (r.nState) {
        case 0:
            ShowRowCtrl(hDlg, status, FALSE);
            ShowRowCtrl(hDlg, bar, FALSE);
            ShowRowCtrl(hDlg, percent, FALSE);
            break;
        case 1: {
            ShowRowCtrl(hDlg, status, FALSE);
            ShowRowCtrl(hDlg, bar, TRUE);
            ShowRowCtrl(hDlg, percent, TRUE);
            HWND h = GetDlgItem(hDlg, bar);
            if (h) {
                // The range goes first because a progress bar limits its position to the current
                // range.
                SendMessageW(h, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
                SendMessageW(h, PBM_SETBARCOLOR, 0, (LPARAM)r.crColor);
                SendMessageW(h, PBM_SETPOS, (WPARAM)r.nLevel, 0);
            }
            WCHAR text[16];
            char narrow[16];
            snprintf(narrow, sizeof narrow, "%d%%", (int)r.nLevel);
            // Widens the ASCII digits one by one and stops after copying the terminator; a level
            // of 45 gives "45%".
            for (int k = 0; k < 16; k++)
                if (!(text[k] = (WCHAR)(unsigned char)narrow[k]))
                    break;
            SetDlgItemTextW(hDlg, percent, text);
            break;
        }
        case 2: {
            ShowRowCtrl(hDlg, status, TRUE);
            ShowRowCtrl(hDlg, bar, FALSE);
            ShowRowCtrl(hDlg, percent, FALSE);
            // Here nLevel is a code, not a percentage: 2 leads to the key "ConsumNearEmpty" and so
            // to the text "Near Empty".
            const char *key = StateKey(r.nLevel);
            const WCHAR *text = key ? TextOfKey(kTexts, key) : NULL;
            SetDlgItemTextW(hDlg, status, text ? text : WSTR(""));
            break;
        }
        case 3:
            ShowRowCtrl(hDlg, label, FALSE);
            ShowRowCtrl(hDlg, status, FALSE);
            ShowRowCtrl(hDlg, bar, FALSE);
            ShowRowCtrl(hDlg, percent, FALSE);
            break;
        default:
            break;
        }
    }
    LocalFree(req);
    return TRUE;
}

// The result of the first filling is ignored, so the dialog opens even when the device does not
// answer.
void InitConsumables(HWND hDlg, PAGECTX *pCtx)
{
    ApplyConsumableTexts(hDlg, kTexts);
    RefreshConsumables(hDlg, pCtx);
    PDUIMODEL *pUi = Ui();
    if (!pUi || !pUi->bSupplies) {
        // Neither seen nor reachable with the keyboard.
        HWND h = GetDlgItem(hDlg, IDC_ORDER_ON_LINE);
        if (h) {
            // Without SWP_NOSIZE the zero width and height take effect, which leaves nothing of
            // the button to see or click.
            SetWindowPos(h, NULL, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
            EnableWindow(h, FALSE);
        }
    }
}

BOOL ConsumablesCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    // The whole of wParam is compared, so a notification code in the high word must be 0, as it is
    // for a button click (BN_CLICKED).
    switch (wParam) {
    case IDCANCEL:
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_REFRESH:
        RefreshConsumables(hDlg, pCtx);
        return TRUE;
    case IDC_ORDER_ON_LINE: {
        // MultiByteToWideChar writes no terminator when given an explicit length, so the extra
        // zeroed character ends the address. An empty address converts to nothing and the default
        // one is opened.
        WCHAR url[CONSUMABLES_URL_CHARS + 1] = {};
        PDUIMODEL *pUi = Ui();
        if (pUi)
            MultiByteToWideChar(CP_ACP, 0, pUi->szConsumablesUrl,
                                (int)strnlen(pUi->szConsumablesUrl, CONSUMABLES_URL_CHARS), url,
                                CONSUMABLES_URL_CHARS);
        ShellOpenUrl(hDlg, url[0] ? url : kDefaultSupplyUrl);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

const LONG kNoReadOnly[] = {0};
// One empty record, which is the end mark of a control table: this dialog has no controls bound to
// settings.
const PAGECTRL kNoCtrls[] = {{}};

// No shared text table is named (-1), because InitConsumables applies the dialog's own kTexts.
const PAGEDEF kConsumablesDlg = {
    .nTemplateId = IDD_CONSUMABLES, .nKind = PAGEKIND_DIALOG, .nTextTable = -1, .pHelpIds = kHelp,
    .pReadOnlyIds = kNoReadOnly, .pCtrls = kNoCtrls, .pszClipName = WSTR("Consumables"), .pfnInit = InitConsumables,
    .pfnCommand = ConsumablesCommand,
};

INT_PTR CALLBACK ConsumablesDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kConsumablesDlg, hDlg, uMsg, wParam, lParam);
}

}  // namespace

// The model may be absent; the dialog's resource module is then passed as null.
INT_PTR OpenConsumablesDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_CONSUMABLES, ConsumablesDlgProc, pCtx);
}
