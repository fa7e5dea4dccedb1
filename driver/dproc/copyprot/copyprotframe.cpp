/* The tabbed copy-protect dialog (template 2124): the text page and the
 * pattern page as modeless children over a tab control, the device's
 * registered stamps asked at each opening. */
#include "copyprot/copyprot.h"
#include "copyprot/copyprotlists.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "ui/dlgstate.h"
#include "pageframe/dlgopening.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <string.h>

// While this is null, AskDevice makes no buffer and only puts the description's names back.
PFN_QUERYDEVSTAMPS g_pfnQueryDevStamps = NULL;

namespace {
const int kTplPattern = IDD_COPYPROTECTPATTERNPAGE; /* 2145 */
const int kTplPatternShort = IDD_COPYPROTECTCOLORPANEL;

struct CopyProtectTab {
    LONG nTemplateId;
    DLGPROC pfnProc;
    WCHAR szCaption[CTRLTEXT_CCH];
    HWND hPage;
};
/* What one dialog keeps on its window: its two pages and the control-text
 * row whose id its short pattern page borrowed. */
struct CopyProtectTabs {
    // The array index is also the tab's position, so tabs[1] must stay the pattern page: OnInit
    // and UndoTypeSwap change that entry by index.
    CopyProtectTab tabs[2] = {
        {IDD_COPYPROTECTTEXTPAGE, CopyProtectTextPageProc, {}, NULL},
        {kTplPattern, CopyProtectPatternPageProc, {}, NULL},
    };
    // Points into the model's own text table, which this dialog does not own. Null means nothing
    // was borrowed.
    LONG *pSwappedId = NULL;
};

PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

LONG DlgType()
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    return pfs ? pfs->caps.nCopyProtect_DlgType : 0;
}

CTRLTEXTTABLE *Texts()
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return pUi ? pUi->pCtrlText[CTRLTEXT_COPYPROTECTEDIT] : NULL;
}

// Returns the address of the id's cell, not the row, so that OnInit can overwrite the id in place.
// A row with neither id nor key ends the table, and the first zero id ends a row.
LONG *FindTextId(LONG nId)
{
    for (CTRLTEXTTABLE *r = Texts(); r && (r->nCtrlId[0] || r->szKey[0]); r++)
        for (int k = 0; k < CTRLTEXT_IDS && r->nCtrlId[k]; k++)
            if (r->nCtrlId[k] == nId)
                return &r->nCtrlId[k];
    return NULL;
}

// Works like FindTextId but passes over the table's first row, so an id found only there gives no
// caption.
const WCHAR *TextOf(LONG nId)
{
    for (CTRLTEXTTABLE *r = Texts(); r && (r->nCtrlId[0] || r->szKey[0]); r++)
        if (r != Texts())
            for (int k = 0; k < CTRLTEXT_IDS && r->nCtrlId[k]; k++)
                if (r->nCtrlId[k] == nId)
                    return r->szText;
    return NULL;
}

int CurrentTab(HWND hDlg)
{
    return (int)SendDlgItemMessageW(hDlg, IDC_SEPARATOR_TAB, TCM_GETCURSEL, 0, 0);
}

HWND PageOnTop(HWND hDlg)
{
    // TCM_GETCURSEL gives -1 when no tab is selected, so the index is checked before it is used on
    // the array.
    int i = CurrentTab(hDlg);
    const CopyProtectTabs *st = GetDlgState<CopyProtectTabs>(hDlg);
    return st && i >= 0 && i < 2 ? st->tabs[i].hPage : NULL;
}

// Nonzero means the page refuses to be left. The result slot is cleared first, so a page that sets
// no answer counts as agreeing and an old value is not taken for a refusal. A missing page agrees
// too.
LONG_PTR LeavePage(HWND hPage)
{
    if (!hPage || !IsWindow(hPage))
        return 0;
    SetWindowLongPtrW(hPage, DWLP_MSGRESULT, 0);
    SendMessageW(hPage, CPM_LEAVEPAGE, 0, 0);
    return GetWindowLongPtrW(hPage, DWLP_MSGRESULT);
}

void EnterPage(HWND hPage)
{
    if (!hPage || !IsWindow(hPage))
        return;
    // Sent before the page is shown, so its controls are brought up to date while it is still out
    // of sight.
    SendMessageW(hPage, CPM_ENTERPAGE, 0, 0);
    ShowWindow(hPage, SW_SHOW);
    EnableWindow(hPage, TRUE);
}

/* Every opening starts from the description's names: names a device gave
 * at an earlier opening (perhaps of another printer) are never shown for a
 * device that says nothing now. */
void AskDevice(HWND hDlg, PAGECTX *pCtx)
{
    // LPTR zeroes the buffer: a query that succeeds without writing anything reads as a count of
    // 0. A failed allocation takes the same path as a failed query.
    BYTE *pAnswer = g_pfnQueryDevStamps ? (BYTE *)LocalAlloc(LPTR, DEVSTAMPLIST_SIZE) : NULL;
    if (pAnswer && g_pfnQueryDevStamps(hDlg, pCtx, pAnswer))
        ApplyDevRegisteredStamps(pAnswer);
    else
        ApplyDevRegisteredStamps(NULL);
    if (pAnswer)
        LocalFree(pAnswer);
}

// The borrowed cell outlives the dialog. If it kept the short id, the next opening's
// FindTextId(kTplPattern) would no longer find it. Clearing the pointer lets a second call leave
// the table alone.
void UndoTypeSwap(CopyProtectTabs &st)
{
    st.tabs[1].nTemplateId = kTplPattern;
    if (st.pSwappedId)
        *st.pSwappedId = kTplPattern;
    st.pSwappedId = NULL;
}

BOOL OnInit(HWND hDlg, PAGECTX *pCtx)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    CopyProtectTabs *st = NewDlgState<CopyProtectTabs>(hDlg);
    if (!st)
        return FALSE;
    LoadPageDevAddress(pCtx);
    // Asked before the pages exist, because filling a combo copies the names out of the list:
    // names applied later would not show in it.
    AskDevice(hDlg, pCtx);
    // Type 2 uses the short template. The id in the text table changes together with the tab's,
    // and before the captions are read, because TextOf looks the caption up by the tab's new
    // template id.
    if (DlgType() == 2) {
        st->tabs[1].nTemplateId = kTplPatternShort;
        st->pSwappedId = FindTextId(kTplPattern);
        if (st->pSwappedId)
            *st->pSwappedId = kTplPatternShort;
    }
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, Texts());
    }
    for (CopyProtectTab &t : st->tabs) {
        const WCHAR *p = TextOf(t.nTemplateId);
        // The copy below stops one WCHAR short of the buffer, so this zero fill always leaves the
        // caption terminated.
        memset(t.szCaption, 0, sizeof t.szCaption);
        if (p)
            memcpy(t.szCaption, p, sizeof t.szCaption - sizeof(WCHAR));
    }
    StoreStopIconRect(hDlg);
    HWND hTab = GetDlgItem(hDlg, IDC_SEPARATOR_TAB);
    RECT rcArea = {};
    if (hTab) {
        GetWindowRect(hTab, &rcArea);
        // FALSE turns the control's window rectangle into its display area. The result is in
        // screen coordinates, while a child page is placed in client coordinates, hence the
        // conversion after it.
        SendMessageW(hTab, TCM_ADJUSTRECT, FALSE, (LPARAM)&rcArea);
        ScreenToClientRect(hDlg, &rcArea);
    }
    for (int i = 0; i < 2; i++) {
        CopyProtectTab &t = st->tabs[i];
        t.hPage = CreatePanelDialog(pUi ? pUi->hDlgRes : NULL, t.nTemplateId, hDlg, t.pfnProc, (LPARAM)pCtx);
        if (!t.hPage) {
            // Destroying the dialog runs WM_DESTROY, which undoes the type swap and removes a page
            // already made, and then WM_NCDESTROY, which frees st. Nothing here may touch st or t
            // afterwards.
            DestroyWindow(hDlg);
            return FALSE;
        }
        TCITEMW item = {};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = t.szCaption;
        item.lParam = (LPARAM)t.hPage;
        SendMessageW(hTab, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&item);
        RECT rcItem = {}, rcPage = {};
        SendMessageW(hTab, TCM_GETITEMRECT, (WPARAM)i, (LPARAM)&rcItem);
        GetWindowRect(t.hPage, &rcPage);
        // The page is centred in the area: with left 10, area width 300 and page width 260 it
        // starts at 10 + 150 - 130 = 30. Its top is moved down by the height of the tab.
        LONG w = rcPage.right - rcPage.left, areaW = rcArea.right - rcArea.left;
        // Above the tab control, which was made first.
        SetWindowPos(t.hPage, HWND_TOP, rcArea.left + (areaW / 2 - w / 2), rcArea.top + (rcItem.bottom - rcItem.top),
                     0, 0, SWP_NOSIZE | SWP_NOREDRAW | SWP_NOACTIVATE);
        if (i == 0)
            EnterPage(t.hPage);
    }
    // Posted rather than sent, so the focus moves to the tab control after WM_INITDIALOG is over.
    // Returning FALSE keeps the dialog manager from setting a focus of its own.
    PostMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)hTab, TRUE);
    // The pages have set themselves up: a correction made while opening is
    // part of what Cancel puts back.
    RetakeDialogOpeningRecord(hDlg);
    return FALSE;
}

BOOL OnNotify(HWND hDlg, const NMHDR *nm)
{
    if (!nm || nm->idFrom != (UINT_PTR)IDC_SEPARATOR_TAB)
        return FALSE;
    // The old tab is still current here, so PageOnTop gives the page being left; at TCN_SELCHANGE
    // the same call gives the new one. TRUE in DWLP_MSGRESULT stops the change.
    if (nm->code == TCN_SELCHANGING) {
        HWND hPage = PageOnTop(hDlg);
        if (hPage && IsWindow(hPage)) {
            if (LeavePage(hPage)) {
                SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
            } else {
                ShowWindow(hPage, SW_HIDE);
                EnableWindow(hPage, FALSE);
            }
        }
        return TRUE;
    }
    if (nm->code == TCN_SELCHANGE) {
        EnterPage(PageOnTop(hDlg));
        return TRUE;
    }
    return FALSE;
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    if (!pCtx)
        return FALSE;
    int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
        // Only the page on top is asked, since a page left earlier had its CPM_LEAVEPAGE at the
        // tab change. A refusal keeps the dialog open.
        if (!LeavePage(PageOnTop(hDlg)))
            EndDialog(hDlg, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 4700);
        return TRUE;
    case IDC_DEFAULT:
    case IDC_CPE_DATETIMEEDIT:
    case IDC_CPE_DISTRIBUTIONNUMEDIT:
    case IDC_CPE_CP_COLORSETTING:
    case IDC_CPE_SS_COLORSETTING: {
        // A page's button reached through its mnemonic.
        HWND hPage = PageOnTop(hDlg);
        if (hPage)
            SendMessageW(hPage, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(hPage, id));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace

// A procedure of its own: a tab dialog that hosts the text and pattern pages as modeless children.
INT_PTR CALLBACK CopyProtectEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // WM_NCDESTROY comes after WM_DESTROY, which still needs the state to undo the swap and
    // destroy the pages.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    INT_PTR hooked = 0;
    if (OfferToDeviceHook(IDD_COPYPROTECTEDIT, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, (PAGECTX *)lParam);
    case WM_NOTIFY:
        return OnNotify(hDlg, (const NMHDR *)lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_HELP: {
        // Just the closing pair of a help id list, so no control is mapped to a topic.
        static const DWORD kNone[] = {0, 0};
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)kNone);
        return TRUE;
    }
    case WM_CONTEXTMENU: {
        static const DWORD kNone[] = {0, 0};
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)kNone);
        return TRUE;
    }
    case WM_DESTROY:
        if (CopyProtectTabs *st = GetDlgState<CopyProtectTabs>(hDlg)) {
            // Undone while the state still exists. The page handles are then cleared, so that
            // PageOnTop gives NULL for any message that still comes.
            UndoTypeSwap(*st);
            for (CopyProtectTab &t : st->tabs) {
                if (t.hPage && IsWindow(t.hPage))
                    DestroyWindow(t.hPage);
                t.hPage = NULL;
            }
        }
        return FALSE;
    default:
        return FALSE;
    }
}
