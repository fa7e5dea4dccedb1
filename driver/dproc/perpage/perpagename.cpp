// The List Name Edit dialog: renames the list that the Per Page Setting
// dialog published as the one being edited.
#include "perpage/perpagedlg.h"
#include "stores/perpagelist.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

namespace {

// Shows the name of the edited list in one edit field and writes an accepted name back into the
// same working list. The list is looked up through the published index on each action, so the
// dialog keeps no pointer of its own. OK stores the text after the checks for an empty and a
// duplicate name, while Default writes to the list at once, before OK.
const int kIdName = IDC_THE_LIST_NAME, kIdDefault = IDC_DEFAULT;
const DWORD kHelpIds[] = {IDC_LABEL_OF_THE_NAME_FIELD, 3400, IDC_THE_LIST_NAME, 3400, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const PAGECTRL kNoCtrls[] = {{}};

// Null when there is no work area, when the index lies outside 0 to PERPAGE_LISTS - 1, or when
// that slot holds no list, so callers test the result before they touch a name.
PERPAGELIST *Edited(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || w->nPerPageEditIndex < 0 || w->nPerPageEditIndex >= PERPAGE_LISTS)
        return nullptr;
    return (PERPAGELIST *)w->pPerPageEdit[w->nPerPageEditIndex];
}

void NameInit(HWND hDlg, PAGECTX *pCtx)
{
    PERPAGELIST *l = Edited(pCtx);
    SendDlgItemMessageW(hDlg, kIdName, EM_LIMITTEXT, 16, 0);
    WCHAR name[PERPAGE_LIST_NAME_CCH] = {};
    if (l)
        PdCopyText(name, PERPAGE_LIST_NAME_CCH, (LPCWSTR)l->szName, PERPAGE_LIST_NAME_CCH);
    SetDlgItemTextW(hDlg, kIdName, name);
}

BOOL NameOk(HWND hDlg, PAGECTX *pCtx)
{
    PERPAGELIST *l = Edited(pCtx);
    WCHAR name[PERPAGE_LIST_NAME_CCH] = {};
    GetDlgItemTextW(hDlg, kIdName, name, PERPAGE_LIST_NAME_CCH);
    if (!name[0]) {
        MyMessageBox(hDlg, 1, 3, 130, MB_ICONWARNING, 0, 0);
        SetFocus(GetDlgItem(hDlg, kIdName));
        return FALSE;
    }
    SHEETWORK *w = GetPageWork(pCtx);
    // Compares with the other working lists and skips the edited one, so that OK with an unchanged
    // name passes. lstrcmpW heeds case: "Jobs" and "jobs" count as two names.
    for (int k = 0; w && k < PERPAGE_LISTS; k++) {
        const PERPAGELIST *o = (const PERPAGELIST *)w->pPerPageEdit[k];
        if (k == w->nPerPageEditIndex || !o)
            continue;
        WCHAR other[PERPAGE_LIST_NAME_CCH] = {};
        PdCopyText(other, PERPAGE_LIST_NAME_CCH, (LPCWSTR)o->szName, PERPAGE_LIST_NAME_CCH);
        if (lstrcmpW(other, name) == 0) {
            MyMessageBoxStr(hDlg, 1, 4, 170, MB_ICONWARNING, name, nullptr);
            SetFocus(GetDlgItem(hDlg, kIdName));
            return FALSE;
        }
    }
    if (l) {
        // Cleared first, so that no tail of a longer old name stays behind a shorter new one.
        memset(l->szName, 0, sizeof l->szName);
        PdCopyText((WCHAR *)l->szName, PERPAGE_LIST_NAME_CCH, (LPCWSTR)name);
    }
    return TRUE;
}

BOOL NameCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    if (wParam != kIdDefault)
        return FALSE;
    PERPAGELIST *l = Edited(pCtx);
    OEMDEV *oem = GetPageOEMDev(pCtx);
    // The list number comes from the document's record, 0 without one. The model's row with that
    // id gives the name; when no row has it, the name is built from the number, "List 3" for 3.
    int n = oem ? oem->CoverMFP.nPerPageList : 0;
    WCHAR name[PERPAGE_LIST_NAME_CCH] = {};
    const PDUIMODEL *ui = PdModule()->pUi;
    BOOL found = FALSE;
    if (ui) {
        const OPTLIST &rows = ui->OptList[OPTLIST_PERPAGESETTING];
        for (DWORD i = 0; rows.pRows && rows.cbRow; i++) {
            const OPTIONITEM *o = (const OPTIONITEM *)(rows.pRows + (size_t)i * rows.cbRow);
            if (!o->szKeyword[0])
                break;
            if (o->nId == n) {
                PdCopyText(name, PERPAGE_LIST_NAME_CCH, (LPCWSTR)((const BYTE *)o + sizeof(OPTIONITEM)), 16);
                found = TRUE;
                break;
            }
        }
    }
    if (!found) {
        DWORD k = 0;
        PdAppendText(name, PERPAGE_LIST_NAME_CCH, &k, WSTR("List "));
        PdAppendNumber(name, PERPAGE_LIST_NAME_CCH, &k, n);
    }
    if (l) {
        memset(l->szName, 0, sizeof l->szName);
        memcpy(l->szName, name, sizeof name);
    }
    CheckPageConstraints(hDlg, 0);
    SetDlgItemTextW(hDlg, kIdName, name);
    SetFocus(GetDlgItem(hDlg, kIdDefault));
    return TRUE;
}

const PAGEDEF kListNameDialog = {
    .nTemplateId = IDD_LISTNAMEEDIT, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PERPAGELISTNAME,
    .dwHelpContext = 3410, .pHelpIds = kHelpIds, .pCtrls = kNoCtrls, .pszClipName = WSTR("Per Page List Name Dialog"),
    .pfnInit = NameInit, .pfnCommand = NameCommand, .pfnOk = NameOk,
};

} // namespace

INT_PTR CALLBACK PerPageListNameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPerPageSubDlg(&kListNameDialog, hDlg, uMsg, wParam, lParam, nullptr);
}
