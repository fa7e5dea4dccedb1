/* Edit Easy Set: the sheet's presets edited on copies, stored at OK. */
#include "settings/esdlg.h"
#include "settings/escontrol.h"
#include "model/uistart.h"
#include "sheetstore/essheet.h"
#include "settings/esviewer.h"
#include "stores/settingdoc.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/prnquery.h"
#include "ui/dlgstate.h"
#include "pageframe/dlgopening.h"
#include "res/pdresid.h"
#include "res/pdimgid.h"

#include <commctrl.h>
#include <string.h>

// Runs a dialog that edits private copies of a sheet's presets and hands them back only at OK.
// Each list box row carries an EASYSETLISTITEM owning one copy, and the fields show the row whose
// index EditState keeps. Selecting another row, importing, exporting and OK first commit the
// fields to that row's preset, and a refused name stops the action. Previewing writes the shown
// preset into the page's live record, which is put back at WM_DESTROY. Cancel drops the rows,
// whose memory WM_DELETEITEM frees. The item drawing, icon rule and hint text read the same rows.
PFN_EASYSETFILEDIALOG g_pfnEasySetFileDialog = ShowEasySetFileDialog;

namespace {

// The header's name array has 32 places, so 30 typed characters fit with the terminator; the
// comment limit of 255 plus its terminator fills that array of 256 exactly.
const int kNameLimit = 30;
const int kCommentLimit = 255;
// Private message posted to the dialog when the list selection moved; OnEasySetListSelect then
// runs after the list box has finished its own click, key or paint.
const UINT kListSelect = WM_USER + 0x300;

/* What the dialog keeps on its window: the entry shown in the fields and
 * the tip window of its icons. */
struct EditState {
    // Index of the row whose values stand in the fields, -1 for none. It lags behind the list box
    // selection until OnEasySetListSelect runs, and that difference tells which preset the fields
    // still belong to.
    LONG nCurrent = -1;
    HWND hTip = NULL;
};

// Pairs of control id and help context, closed by 0, 0 as WinHelp expects; (DWORD)-1 marks a
// control that has no help of its own.
const DWORD kEditHelp[] = {IDC_EDITEASY_LIST, 9650, IDC_EDITEASY_NUM, 9660, IDC_EDITEASY_NUM_LIST, 9650, IDC_EDITEASY_UP, 9670, IDC_EDITEASY_DOWN, 9680, IDC_EDITEASY_DEL, 9690, IDC_EDITEASY_IMPORT, 9700,
                           IDC_EDITEASY_EXPORT, 9710, IDC_SAVEEASY_NAME, 9720, IDC_SAVEEASY_NAME_EDIT, 9720, IDC_SAVEEASY_ICON, 9740, IDC_SAVEEASY_ICON_COMBO, 9740, IDC_SAVEEASY_SHARING, 9750, IDC_SAVEEASY_COMMENT, 9730,
                           IDC_COMMENT, 9730, IDC_EDITEASY_OPTION, 9760, IDC_SETTING_LIST, 9770, IDC_SETTING_LIST_TAB, 9780, IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, 0, 0};

// The hint rows of a favourite held back: the hint, and the mark its row
// in the list carries.
const LONG kHeldHintRow = 460, kHeldMarkRow = 461;

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

// Null until InitEditEasySetDlg has stored the page context on the window; EditEasySetCommand
// relies on that to ignore notifications that come earlier.
PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

HWND List(HWND hDlg)
{
    return GetDlgItem(hDlg, IDC_EDITEASY_NUM_LIST);
}

int Count(HWND hDlg)
{
    return (int)SendMessageW(List(hDlg), LB_GETCOUNT, 0, 0);
}

// Answers null for a negative index, so nCurrent can be passed without a test when no row is
// current. The entry stays owned by the list box row.
EASYSETLISTITEM *Item(HWND hDlg, int i)
{
    if (i < 0)
        return NULL;
    LRESULT d = SendMessageW(List(hDlg), LB_GETITEMDATA, (WPARAM)i, 0);
    return d == LB_ERR ? NULL : (EASYSETLISTITEM *)d;
}

EASYSETPRESET *GetEasySetListPreset(HWND hDlg, int i)
{
    EASYSETLISTITEM *it = Item(hDlg, i);
    return it ? it->pPreset : NULL;
}

// A control missing from the dialog is passed over. Enabling goes through EnableVisibleWnd,
// disabling straight to EnableWindow.
void Enable(HWND hDlg, int nId, BOOL bEnable)
{
    HWND h = GetDlgItem(hDlg, nId);
    if (!h)
        return;
    if (bEnable)
        EnableVisibleWnd(h, TRUE);
    else
        EnableWindow(h, FALSE);
}

// The presets of the list (the held ones among them: their stores keep
// them, so they count against the limits).
void CountItems(HWND hDlg, DWORD *pnShared, DWORD *pnPersonal)
{
    DWORD s = 0, p = 0;
    for (int i = 0, n = Count(hDlg); i < n; i++) {
        EASYSETPRESET *e = GetEasySetListPreset(hDlg, i);
        if (e)
            (e->bPersonal ? p : s)++;
    }
    *pnShared = s;
    *pnPersonal = p;
}

// Counterpart of NewItem, called from WM_DELETEITEM for rows and directly for an entry that never
// got into the list. Null is accepted, which Move depends on.
void FreeItem(EASYSETLISTITEM *it)
{
    if (!it)
        return;
    FreeEasySetPreset(it->pPreset);
    // A bundle needs two steps, first its contents and then its block; it goes before the record
    // it was read into.
    if (it->pViewer) {
        FreeSettingBundle(it->pViewer);
        GlobalFree(it->pViewer);
    }
    if (it->pViewerRec)
        GlobalFree(it->pViewerRec);
    LocalFree(it);
}

/* A new entry of a preset (taken over); null without memory (the preset is
 * then freed). */
EASYSETLISTITEM *NewItem(const PAGECTX *pCtx, EASYSETPRESET *pPreset)
{
    // Zeroed memory, so that an entry whose viewer parts could not be made still has null pointers
    // there and FreeItem can take it.
    EASYSETLISTITEM *it = (EASYSETLISTITEM *)LocalAlloc(LPTR, sizeof(EASYSETLISTITEM));
    if (!it) {
        FreeEasySetPreset(pPreset);
        return NULL;
    }
    it->pPreset = pPreset;
    it->pViewerRec = (OEMDEV *)GlobalAlloc(GPTR, sizeof(OEMDEV));
    const OEMDEV *live = GetPageOEMDev(pCtx);
    if (it->pViewerRec && live) {
        // The preset is read over a private copy of the page's live record, so filling the viewer
        // does not disturb the settings on the sheet. Without a record or a bundle the entry is
        // still usable; ShowTab then passes a null bundle.
        memcpy(it->pViewerRec, live, sizeof(OEMDEV));
        it->pViewer = ParsePresetForViewer(GetPagePrinter(pCtx), pPreset, it->pViewerRec);
    }
    return it;
}

void RepaintList(HWND hDlg)
{
    InvalidateRect(List(hDlg), NULL, TRUE);
}

// Up needs a row above the selection: row 0 and no selection (-1) both turn the button off.
void UpdateEasySetUpButton(HWND hDlg)
{
    int sel = (int)SendMessageW(List(hDlg), LB_GETCURSEL, 0, 0);
    BOOL on = sel > 0;
    HWND b = GetDlgItem(hDlg, IDC_EDITEASY_UP);
    if (on) {
        EnableVisibleWnd(b, TRUE);
    } else {
        // Focus must leave the button before it is disabled, or the keyboard would be stuck on a
        // dead control. BM_SETSTATE 0 first releases the pressed look.
        if (GetFocus() == b) {
            SendMessageW(b, BM_SETSTATE, 0, 0);
            SetFocus(List(hDlg));
        }
        EnableWindow(b, FALSE);
    }
}

void UpdateEasySetDownButton(HWND hDlg)
{
    int sel = (int)SendMessageW(List(hDlg), LB_GETCURSEL, 0, 0);
    // With 3 rows, selection 1 gives 2 < 3 and Down is on; selection 2 gives 3 < 3 and it is off.
    BOOL on = sel >= 0 && sel + 1 < Count(hDlg);
    HWND b = GetDlgItem(hDlg, IDC_EDITEASY_DOWN);
    if (on) {
        EnableVisibleWnd(b, TRUE);
    } else {
        if (GetFocus() == b) {
            SendMessageW(b, BM_SETSTATE, 0, 0);
            SetFocus(List(hDlg));
        }
        EnableWindow(b, FALSE);
    }
}

// Recomputes which fields and buttons may be used from the current preset, the administrator right
// and the counts in the list. Call it after anything that changes one of these; Refresh does so
// together with the two move buttons.
void UpdateEditEasySetControls(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    const PAGECTX *pCtx = Ctx(hDlg);
    const BOOL admin = IsEasySetAdmin(pCtx);
    DWORD shared = 0, personal = 0;
    CountItems(hDlg, &shared, &personal);
    EASYSETPRESET *cur = GetEasySetListPreset(hDlg, es.nCurrent);
    BOOL editable = FALSE, sharing = FALSE;
    // Built-in presets can be neither edited nor switched between shared and personal. A personal
    // one is editable by its user, a shared one only by an administrator.
    if (cur && !cur->Header.wBuiltIn) {
        editable = cur->bPersonal ? TRUE : admin;
        // The sharing box moves a preset to the other kind, so the room is checked there: a
        // personal preset needs shared below EASYSET_MAX_SHARED, a shared one needs personal below
        // EASYSET_MAX_PERSONAL.
        sharing = admin && (cur->bPersonal ? shared < EASYSET_MAX_SHARED : personal < EASYSET_MAX_PERSONAL);
    }
    static const int kFields[] = {IDC_SAVEEASY_NAME, IDC_SAVEEASY_NAME_EDIT, IDC_SAVEEASY_COMMENT, IDC_COMMENT,
                                  IDC_SAVEEASY_ICON, IDC_EDITEASY_DEL, IDC_EDITEASY_OPTION};
    for (int id : kFields)
        Enable(hDlg, id, editable);
    Enable(hDlg, IDC_SAVEEASY_ICON_COMBO, editable && cur && cur->Header.wIconShown);
    Enable(hDlg, IDC_SAVEEASY_SHARING, sharing);
    const BOOL named = GetWindowTextLengthW(GetDlgItem(hDlg, IDC_SAVEEASY_NAME_EDIT)) > 0;
    // An import is added as personal, so it needs a free personal place. Both actions need a name
    // in the field because they begin with CommitEasySetFields, which refuses an empty one.
    Enable(hDlg, IDC_EDITEASY_IMPORT, named && personal < EASYSET_MAX_PERSONAL);
    Enable(hDlg, IDC_EDITEASY_EXPORT, named && cur != NULL);
}

// Writes the count of free places into the text row "EditEasy_Num". Nothing is changed when that
// row is missing or empty.
void ShowEasySetRemaining(HWND hDlg)
{
    PDUIMODEL *ui = Ui();
    const CTRLTEXTTABLE *t = ui ? ui->pCtrlText[CTRLTEXT_EDITEASYSET] : NULL;
    const CTRLTEXTTABLE *row = NULL;
    for (; t && t->szKey[0] && !row; t++)
        if (ZpdNameEqual(t->szKey, "EditEasy_Num"))
            row = t;
    if (!row || !row->szText[0])
        return;
    DWORD shared = 0, personal = 0;
    CountItems(hDlg, &shared, &personal);
    // An administrator may fill both kinds, so the free shared places are added to the personal
    // ones. The result falls below zero if the list already holds more than the limits, hence the
    // sign handling further on.
    LONG n = (LONG)EASYSET_MAX_PERSONAL - (LONG)personal;
    if (IsEasySetAdmin(Ctx(hDlg)))
        n += (LONG)EASYSET_MAX_SHARED - (LONG)shared;
    // The row is a format with one number ("%d").
    WCHAR out[300];
    DWORD o = 0;
    BOOL done = FALSE;
    // Only the first "%d" is replaced; further text is copied as it stands. Stopping at 280 leaves
    // room in the 300 places for a sign, ten digits and the terminator.
    for (const WCHAR *p = row->szText; *p && o < 280; p++) {
        if (!done && p[0] == u'%' && p[1] == u'd') {
            WCHAR digits[12];
            int d = 0;
            DWORD u = (DWORD)(n < 0 ? -n : n);
            // Digits come out lowest first and are then written backwards: 42 is stored as '2',
            // '4' and printed as "42". The do loop makes 0 give one digit.
            do {
                digits[d++] = (WCHAR)(u'0' + u % 10);
                u /= 10;
            } while (u);
            if (n < 0)
                out[o++] = u'-';
            while (d)
                out[o++] = digits[--d];
            p++;
            done = TRUE;
        } else {
            out[o++] = *p;
        }
    }
    out[o] = 0;
    SetDlgItemTextW(hDlg, IDC_EDITEASY_NUM, out);
}

// Fills the fields from the current preset. Setting the name raises EN_CHANGE, so
// OnEasySetNameChange runs inside this call and writes the name into row nCurrent; that index must
// already be the row being shown.
void ShowEasySetFields(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
    if (!p)
        return;
    WCHAR name[32], comment[256];
    // Name and comment are copied out and closed by hand, so a header whose arrays are full to the
    // last place cannot make the controls read past them.
    memcpy(name, p->Header.szName, sizeof name);
    name[31] = 0;
    memcpy(comment, p->Header.szComment, sizeof comment);
    comment[255] = 0;
    SetDlgItemTextW(hDlg, IDC_SAVEEASY_NAME_EDIT, name);
    SetDlgItemTextW(hDlg, IDC_COMMENT, comment);
    CheckDlgButton(hDlg, IDC_SAVEEASY_ICON, p->Header.wIconShown ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(hDlg, IDC_SAVEEASY_ICON_COMBO, CB_SETCURSEL, p->Header.wIconIndex, 0);
    CheckDlgButton(hDlg, IDC_SAVEEASY_SHARING, p->bPersonal ? BST_UNCHECKED : BST_CHECKED);
}

void PreviewEasySet(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    PAGECTX *pCtx = Ctx(hDlg);
    EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
    if (!p)
        return;
    // The preset goes into the page's live record itself, since the paper view is drawn from that.
    // The change lasts until the next preview or until WM_DESTROY puts the opening record back.
    ApplyEasySetOEMDEV(pCtx, p, GetPageOEMDev(pCtx));
    InvalidateRect(GetDlgItem(hDlg, IDC_PREVIEW), NULL, TRUE);
}

void ShowTab(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    EASYSETLISTITEM *it = Item(hDlg, es.nCurrent);
    ShowEasySetSettingTab(hDlg, Ctx(hDlg), it ? it->pViewer : NULL);
}

void Hints(HWND hDlg)
{
    DispHintControl(hDlg, Ctx(hDlg), IDD_EDITEASYSET);
}

/* Puts the fields into the current preset; FALSE (the selection put back,
 * the focus in the name) when the name is empty or taken by another
 * favourite of the same kind (both personal or both shared), offered or
 * held: the naming rule Save and Import keep too (IsEasySetNameClash).  A
 * personal and a shared favourite may share a name (a shared one saved
 * later by the administrator, say), so such a pair never keeps the person
 * on either entry. */
BOOL CommitEasySetFields(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    EASYSETLISTITEM *it = Item(hDlg, es.nCurrent);
    if (!it || !it->pPreset)
        return TRUE;
    WCHAR name[32] = {0};
    GetDlgItemTextW(hDlg, IDC_SAVEEASY_NAME_EDIT, name, 32);
    Hints(hDlg);
    // An empty name is refused without a box, while a name clash is announced by one. Rows are
    // compared with the current preset's own kind, and the current row is skipped so that it
    // cannot clash with itself.
    BOOL refused = !name[0];
    for (int i = 0, n = Count(hDlg); !refused && i < n; i++) {
        if (i != es.nCurrent && IsEasySetNameClash(GetEasySetListPreset(hDlg, i), name, it->pPreset->bPersonal)) {
            MyMessageBoxStr(hDlg, 1, 4, 161, MB_ICONWARNING, name, NULL);
            refused = TRUE;
        }
    }
    if (refused) {
        // By now the list box may have moved to the row just clicked; its selection is set back so
        // that it agrees again with the fields and nCurrent.
        SendMessageW(List(hDlg), LB_SETCURSEL, (WPARAM)es.nCurrent, 0);
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, IDC_SAVEEASY_NAME_EDIT), TRUE);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1);
        return FALSE;
    }
    EASYSETHEADER &h = it->pPreset->Header;
    memset(h.szName, 0, sizeof h.szName);
    // 31 characters at most over a cleared array, so the last place stays zero and the name is
    // terminated.
    memcpy(h.szName, name, sizeof(WCHAR) * 31);
    memset(h.szComment, 0, sizeof h.szComment);
    GetDlgItemTextW(hDlg, IDC_COMMENT, h.szComment, 256);
    h.szComment[255] = 0;
    h.wIconShown = IsDlgButtonChecked(hDlg, IDC_SAVEEASY_ICON) == BST_CHECKED ? 1 : 0;
    LRESULT icon = SendDlgItemMessageW(hDlg, IDC_SAVEEASY_ICON_COMBO, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL answers a negative value when nothing is selected; icon 0 is stored then.
    h.wIconIndex = (WORD)(icon < 0 ? 0 : icon);
    // The preset object may be replaced here, so a pointer to the current preset taken before a
    // commit must not be used after it. When no new one comes back, the old object stays with its
    // changed header.
    EASYSETPRESET *rewritten = RewriteEasySetHeader(it->pPreset);
    if (rewritten) {
        FreeEasySetPreset(it->pPreset);
        it->pPreset = rewritten;
    }
    return TRUE;
}

void Refresh(HWND hDlg)
{
    UpdateEasySetUpButton(hDlg);
    UpdateEasySetDownButton(hDlg);
    UpdateEditEasySetControls(hDlg);
}

// Carries out a change of row: commit the old row, then show the new one. It may be called more
// than once for one change, because the selection notice and the drawing both post it; the second
// call finds sel equal to nCurrent and returns.
void OnEasySetListSelect(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    int sel = (int)SendMessageW(List(hDlg), LB_GETCURSEL, 0, 0);
    if (sel < 0 || sel == es.nCurrent)
        return;
    // A refused commit has already put the selection back, so leaving here keeps the old row and
    // its fields.
    if (es.nCurrent >= 0 && !CommitEasySetFields(hDlg))
        return;
    // Must be set before ShowEasySetFields. The name field's EN_CHANGE would otherwise write the
    // new row's name into the old row's preset.
    es.nCurrent = sel;
    DoConstraints(0, hDlg, es.hTip, IDC_EDITEASY_NUM_LIST, -1);
    ShowEasySetFields(hDlg);
    Refresh(hDlg);
    PreviewEasySet(hDlg);
    Hints(hDlg);
    ShowTab(hDlg);
}

// Moves the selected row by taking it out and inserting it again. The same entry remains current,
// so the fields need no commit and no refill.
void Move(HWND hDlg, int nBy)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    HWND l = List(hDlg);
    int sel = (int)SendMessageW(l, LB_GETCURSEL, 0, 0);
    int to = sel + nBy;
    if (sel < 0 || to < 0 || to >= Count(hDlg))
        return;
    SendMessageW(l, WM_SETREDRAW, FALSE, 0);
    // A longer string would not fit the buffer, so the row is then inserted with an empty one. The
    // drawing takes the name from the entry's preset, not from this string.
    WCHAR text[32] = {0};
    if (SendMessageW(l, LB_GETTEXTLEN, (WPARAM)sel, 0) < 32)
        SendMessageW(l, LB_GETTEXT, (WPARAM)sel, (LPARAM)text);
    LRESULT data = SendMessageW(l, LB_GETITEMDATA, (WPARAM)sel, 0);
    SendMessageW(l, LB_SETITEMDATA, (WPARAM)sel, 0); // the delete must not free it
    SendMessageW(l, LB_DELETESTRING, (WPARAM)sel, 0);
    // The target index holds in both directions: moving row 1 down gives 2, and once row 1 is out
    // the former row 2 stands at 1, so inserting at 2 lands behind it.
    SendMessageW(l, LB_INSERTSTRING, (WPARAM)to, (LPARAM)text);
    SendMessageW(l, LB_SETITEMDATA, (WPARAM)to, data);
    SendMessageW(l, LB_SETCURSEL, (WPARAM)to, 0);
    // Set before redrawing is turned on again, so that the repaint finds the selected row equal to
    // nCurrent and posts no selection change.
    es.nCurrent = to;
    SendMessageW(l, WM_SETREDRAW, TRUE, 0);
    RepaintList(hDlg);
    UpdateEasySetUpButton(hDlg);
    UpdateEasySetDownButton(hDlg);
}

void OnEasySetDelete(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    HWND l = List(hDlg);
    int sel = (int)SendMessageW(l, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    WCHAR name[32] = {0};
    // The question shows the name as it stands in the field.
    GetDlgItemTextW(hDlg, IDC_SAVEEASY_NAME_EDIT, name, 32);
    if (MyMessageBoxStr(hDlg, 5, 6, 300, MB_ICONQUESTION | MB_YESNO, name, NULL) != IDYES)
        return;
    // The list box answers this with WM_DELETEITEM, where the entry and its preset are freed;
    // pointers to them are dead from here on.
    SendMessageW(l, LB_DELETESTRING, (WPARAM)sel, 0);
    // No row is current from here. Clearing the name field raises EN_CHANGE, and with -1
    // OnEasySetNameChange finds no preset and returns instead of blanking one and locking the
    // list.
    es.nCurrent = -1;
    SetDlgItemTextW(hDlg, IDC_SAVEEASY_NAME_EDIT, WSTR(""));
    SetDlgItemTextW(hDlg, IDC_COMMENT, WSTR(""));
    DoConstraints(0, hDlg, es.hTip, IDC_EDITEASY_NUM_LIST, -1);
    int n = Count(hDlg);
    if (n == 0) {
        FocusDlgItem(hDlg, IDOK);
    } else {
        FocusDlgItem(hDlg, IDC_EDITEASY_NUM_LIST);
        // The row that moved up takes the selection, or the last one when the end was deleted: of
        // 3 rows, deleting 0 selects 0, while deleting 2 leaves n = 2 and selects 1.
        SendMessageW(l, LB_SETCURSEL, (WPARAM)(sel < n ? sel : n - 1), 0);
        // LB_SETCURSEL sends no selection notice, so the new row is shown by a direct call. With
        // nCurrent at -1 nothing is committed first.
        OnEasySetListSelect(hDlg);
    }
    ShowEasySetRemaining(hDlg);
    Refresh(hDlg);
    PreviewEasySet(hDlg);
    Hints(hDlg);
}

void OnEasySetOption(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
    if (!p)
        return;
    // The option dialog writes the flags straight into the header of the row's copy. They decide
    // which parts a preset restores, so the preview is applied again after a 1.
    if (OpenEasySetOptDlg(hDlg, Ctx(hDlg), p->Header.byRestore) == 1)
        PreviewEasySet(hDlg);
}

void Warn(HWND hDlg, int nRow)
{
    WCHAR text[300] = {0}, caption[300] = {0};
    // Without a text for the row no box is shown at all.
    LoadMsgString(nRow, text, 300);
    if (!text[0])
        return;
    GetWindowTextW(hDlg, caption, 300);
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

// Why a file was not written (the system's error), as the message table
// says it and what to do; the error's number for one it does not name.
void WriteFailure(DWORD err, WCHAR *pszOut, size_t cch)
{
    // Related system errors share one row. Row 0 means no match, and the number itself is then put
    // into row 253: ERROR_NOT_ENOUGH_MEMORY, for example, appears as "8".
    int row = 0;
    switch (err) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: row = 247; break;
    case ERROR_FILE_TOO_LARGE: row = 248; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: row = 249; break;
    case ERROR_PATH_NOT_FOUND: row = 250; break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: row = 251; break;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME: row = 252; break;
    }
    if (row) {
        LoadMsgString(row, pszOut, cch);
        return;
    }
    WCHAR number[16];
    wsprintfW(number, WSTR("%u"), (unsigned)err);
    LoadMsgStringWith(253, pszOut, cch, number);
}

void FillReq(HWND hDlg, EASYSETFILEREQ *r, BOOL bImport)
{
    // The cleared request matters for pImported: the import takes null there to mean that it has
    // to read the file itself.
    memset(r, 0, sizeof *r);
    r->bImport = bImport;
    r->hOwner = hDlg;
    r->hEditDlg = hDlg;
    r->pCtx = Ctx(hDlg);
}

// Adds a preset file as a new personal row. The preset is owned here until NewItem takes it over,
// and by the entry until the list box holds it, so each way out frees what it has at that point.
void OnEasySetImport(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    if (es.nCurrent >= 0 && !CommitEasySetFields(hDlg))
        return;
    if (!g_pfnEasySetFileDialog)
        return;
    EASYSETFILEREQ req;
    FillReq(hDlg, &req, TRUE);
    if (!g_pfnEasySetFileDialog(&req)) {
        // A cancelled file dialog may still have read a preset, which belongs to the caller.
        FreeEasySetPreset(req.pImported);
        return;
    }
    // The preset the dialog checked, read once from its file (a dialog that
    // made none leaves the file to be read here).
    EASYSETPRESET *p = req.pImported ? req.pImported : ImportEasySetFile(req.szPath, req.szName, req.szComment);
    // The import is personal: it may not take the name of another personal
    // favourite of the list, offered or held back (IsEasySetNameClash).  The
    // file dialog refuses it first; this holds whatever it did.
    BOOL taken = !req.szName[0];
    for (int i = 0, n = Count(hDlg); i < n && !taken; i++)
        taken = IsEasySetNameClash(GetEasySetListPreset(hDlg, i), req.szName, TRUE);
    if (taken) {
        FreeEasySetPreset(p);
        Warn(hDlg, 31);
        return;
    }
    EASYSETLISTITEM *it = NULL;
    if (p) {
        p->bPersonal = TRUE;
        p->bDefault = FALSE;
        // An imported preset starts with its eight restore flags off, whatever the file said; the
        // option dialog can set them later.
        memset(p->Header.byRestore, 0, sizeof p->Header.byRestore);
        it = NewItem(Ctx(hDlg), p);
    }
    // Reached with null both when no preset could be read and when NewItem failed. In the second
    // case NewItem has already freed the preset.
    if (!it) {
        Warn(hDlg, 242);
        return;
    }
    WCHAR name[32];
    memcpy(name, it->pPreset->Header.szName, sizeof name);
    name[31] = 0;
    HWND l = List(hDlg);
    LRESULT i = SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)name);
    if (i < 0) {
        FreeItem(it);
        Warn(hDlg, 242);
        return;
    }
    // The entry is attached before the row is selected, because OnEasySetListSelect reads the
    // preset from the item data. After this the row owns the entry.
    SendMessageW(l, LB_SETITEMDATA, (WPARAM)i, (LPARAM)it);
    SendMessageW(l, LB_SETCURSEL, (WPARAM)i, 0);
    OnEasySetListSelect(hDlg);
    ShowEasySetRemaining(hDlg);
    Refresh(hDlg);
}

void OnEasySetExport(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    if (es.nCurrent >= 0 && !CommitEasySetFields(hDlg))
        return;
    // Fetched after the commit, which may have put a new preset object into the entry.
    EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
    if (!p || !g_pfnEasySetFileDialog)
        return;
    EASYSETFILEREQ req;
    FillReq(hDlg, &req, FALSE);
    memcpy(req.szName, p->Header.szName, sizeof req.szName);
    memcpy(req.szComment, p->Header.szComment, sizeof req.szComment);
    // Each failed write shows its reason and opens the file dialog again with the same request.
    // The loop ends with a successful write or with Cancel.
    while (g_pfnEasySetFileDialog(&req)) {
        // The header gives the text's length in bytes and the parser takes characters: 400 bytes
        // of two-byte characters are 200.
        SETTINGDOC *doc = ParseSettingDoc(p->pText, p->Header.cbText / sizeof(WCHAR));
        BOOL ok = doc && SaveSettingDoc(doc, req.szPath);
        // Read before FreeSettingDoc, whose own calls could change the thread's last error. A
        // document that could not be made is reported as lack of memory.
        const DWORD err = doc ? GetLastError() : (DWORD)ERROR_NOT_ENOUGH_MEMORY;
        if (doc)
            FreeSettingDoc(doc);
        if (ok)
            return;
        // The box names the file and why it was not written; the file dialog
        // comes again for another.
        WCHAR why[MSGTABLE_ROW_CCH], text[MAX_PATH + 2 * MSGTABLE_ROW_CCH], caption[300] = {0};
        WriteFailure(err, why, MSGTABLE_ROW_CCH);
        LoadMsgStringWith(243, text, sizeof text / sizeof *text, req.szPath, why);
        GetWindowTextW(hDlg, caption, 300);
        MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
    }
}

// Rebuilds the sheet's list from the rows in their present order, then writes the stores. The
// dialog closes with 1 even when a store write failed; the failure is only reported.
void OnEditEasySetOK(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    if (es.nCurrent >= 0 && !CommitEasySetFields(hDlg))
        return;
    PAGECTX *pCtx = Ctx(hDlg);
    SHEETWORK *w = GetPageWork(pCtx);
    EASYSETLIST *list = w ? (EASYSETLIST *)w->pEasySetList : NULL;
    if (list) {
        // The rows contain both the offered and the held presets, so both parts of the sheet's
        // list are emptied before they are refilled; otherwise the old ones would stand beside
        // their edited copies.
        ClearEasySetList(list);
        ClearHeldEasySets(list);
        for (int i = 0, n = Count(hDlg); i < n; i++) {
            EASYSETLISTITEM *it = Item(hDlg, i);
            if (!it || !it->pPreset)
                continue;
            // The sheet gets duplicates because the rows keep owning their presets and free them
            // when the list box is destroyed with the dialog.
            EASYSETPRESET *copy = DuplicateEasySet(it->pPreset);
            if (!copy)
                continue;
            if (!AppendEasySet(list, copy, copy->bPersonal)) {
                FreeEasySetPreset(copy);
                continue;
            }
            // A held preset stays held (renamed or not): its settings are
            // what they were.
            if (it->bHeld)
                HoldEasySet(list, copy);
            else if (it->bSelected)
                list->pCurrent = copy;
        }
        WCHAR printer[260], driver[260];
        GetEasySetPrinterName(pCtx, printer);
        GetEasySetDriverName(pCtx, driver);
        // Only an administrator changes the shared presets; any store
        // that cannot be written is said.
        LPCWSTR vendor = GetEasySetVendor();
        // Each save stands to the left of "&& stored", so it runs even when an earlier one failed,
        // and one failure is enough to bring the report.
        BOOL stored = SavePersonalEasySets(list, vendor, printer, driver);
        if (IsEasySetAdmin(pCtx))
            stored = SaveSharedEasySetsByName(list, printer) && stored;
        stored = SaveEasySetOrder(list, vendor, printer, driver) && stored;
        if (!stored)
            ReportEasySetStoreFailure(hDlg);
    }
    EndDialog(hDlg, 1);
}

// Runs on every change of the name field, typed or set by code, and copies the text into the
// current preset so that the list shows it at once. Clashes are not looked for here but at the
// commit.
void OnEasySetNameChange(HWND hDlg)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
    if (!p)
        return;
    WCHAR name[32] = {0};
    GetDlgItemTextW(hDlg, IDC_SAVEEASY_NAME_EDIT, name, 32);
    Hints(hDlg);
    memset(p->Header.szName, 0, sizeof p->Header.szName);
    memcpy(p->Header.szName, name, sizeof(WCHAR) * 31);
    if (!name[0]) {
        // While the name is empty the list, the move buttons and OK are locked, so the row cannot
        // be left or stored without a name. Cancel stays usable.
        EnableWindow(List(hDlg), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDC_EDITEASY_UP), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDC_EDITEASY_DOWN), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDOK), FALSE);
    } else {
        EnableVisibleWnd(List(hDlg), TRUE);
        EnableVisibleWnd(GetDlgItem(hDlg, IDOK), TRUE);
        UpdateEasySetUpButton(hDlg);
        UpdateEasySetDownButton(hDlg);
    }
    UpdateEditEasySetControls(hDlg);
    // A repaint is enough to show the new name, since DrawEasySetItem reads it from the preset and
    // not from the list box string.
    RepaintList(hDlg);
}

// Folds or unfolds the settings viewer by moving the bottom buttons and resizing the window. The
// rectangles are taken before anything moves, and the later sums rely on those old positions.
void ToggleEasySetSettingList(HWND hDlg)
{
    RECT dlg, tab, btn;
    GetWindowRect(hDlg, &dlg);
    GetWindowRect(GetDlgItem(hDlg, IDC_SETTING_LIST_TAB), &tab);
    GetWindowRect(GetDlgItem(hDlg, IDC_SETTING_LIST), &btn);
    RECT lv;
    GetWindowRect(GetDlgItem(hDlg, IDC_COMMENT_LIST), &lv);
    // The viewer's lower edge is that of its list view.
    const LONG viewerBottom = lv.bottom > tab.bottom ? lv.bottom : tab.bottom;
    static const int kButtons[] = {IDOK, IDCANCEL, IDC_HELPBUTTON};
    PDUIMODEL *ui = Ui();
    const CTRLTEXTTABLE *t = ui ? ui->pCtrlText[CTRLTEXT_EDITEASYSET] : NULL;
    auto rowText = [&](const char *key) -> const WCHAR * {
        for (const CTRLTEXTTABLE *r = t; r && r->szKey[0]; r++)
            if (!strcmp(r->szKey, key))
                return r->szText;
        return NULL;
    };
    // No flag is kept: the viewer counts as open when the window reaches below it. The heights set
    // further on must keep this true, or the button would toggle the wrong way.
    const BOOL shown = dlg.bottom > viewerBottom;
    POINT btnTop = {btn.left, btn.top};
    ScreenToClient(hDlg, &btnTop);
    POINT viewBottom = {lv.left, viewerBottom};
    ScreenToClient(hDlg, &viewBottom);
    LONG okHeight = 0;
    for (int id : kButtons) {
        HWND b = GetDlgItem(hDlg, id);
        RECT r;
        GetWindowRect(b, &r);
        ScreenToClientRect(hDlg, &r);
        okHeight = r.bottom - r.top;
        // Folding puts the buttons on the line of the settings button; unfolding puts them 5
        // pixels below the viewer.
        LONG y = shown ? btnTop.y : viewBottom.y + 5;
        MoveWindow(b, r.left, y, r.right - r.left, r.bottom - r.top, TRUE);
    }
    const WCHAR *text;
    LONG height;
    if (shown) {
        ShowDlgItem(hDlg, IDC_SETTING_LIST_TAB, FALSE);
        ShowDlgItem(hDlg, IDC_COMMENT_LIST, FALSE);
        height = btn.bottom - dlg.top + 12;
        text = rowText("EditEasy_ShowSetting");
    } else {
        ShowDlgItem(hDlg, IDC_SETTING_LIST_TAB, TRUE);
        ShowDlgItem(hDlg, IDC_COMMENT_LIST, TRUE);
        // The 17 is the gap of 5 above the buttons plus 12 below. A viewer ending 400 pixels under
        // the window's top, with buttons 23 high, gives a height of 440.
        height = viewerBottom + okHeight + 17 - dlg.top;
        text = rowText("EditEasy_HideSetting");
    }
    SetWindowPos(hDlg, NULL, 0, 0, dlg.right - dlg.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (text && text[0])
        SetDlgItemTextW(hDlg, IDC_SETTING_LIST, text);
}

// Fills the dialog while it is hidden. The order matters: the context comes first because the
// helpers read it from the window, and the rows and icons come before the fields that select among
// them.
void InitEditEasySetDlg(HWND hDlg, PAGECTX *pCtx)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    PDUIMODEL *ui = Ui();
    if (ui) {
        ReplaceDlgDispStringCmnItem(hDlg, ui->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, ui->pCtrlText[CTRLTEXT_EDITEASYSET]);
    }
    ShowWindow(hDlg, SW_HIDE);
    // Called once before the window is shown, so a template laid out with the viewer open starts
    // folded, with the matching button text.
    ToggleEasySetSettingList(hDlg);
    InitSettingTabs(GetDlgItem(hDlg, IDC_SETTING_LIST_TAB));
    InitSettingListColumns(GetDlgItem(hDlg, IDC_COMMENT_LIST));
    es.hTip = CreateToolWnd(hDlg);
    StoreStopIconRect(hDlg);
    SendDlgItemMessageW(hDlg, IDC_SAVEEASY_NAME_EDIT, EM_LIMITTEXT, kNameLimit, 0);
    SendDlgItemMessageW(hDlg, IDC_COMMENT, EM_LIMITTEXT, kCommentLimit, 0);

    HWND l = List(hDlg);
    SendMessageW(l, WM_SETREDRAW, FALSE, 0);
    SendMessageW(l, LB_RESETCONTENT, 0, 0);
    SHEETWORK *w = GetPageWork(pCtx);
    const EASYSETLIST *list = w ? (const EASYSETLIST *)w->pEasySetList : NULL;
    int first = -1;
    // The favourites the sheet offers, then the ones it holds back (so that
    // they can be exported, renamed or deleted).
    const EASYSETPRESET *held = list ? list->pHeld : NULL;
    BOOL inHeld = FALSE;
    // One loop walks two chains: when the offered chain runs out, p jumps to the held one, and
    // held is cleared so that this happens once. A sheet with only held presets enters through the
    // "|| held" part.
    for (const EASYSETPRESET *p = list ? list->pFirst : NULL; p || held; p = p ? p->pNext : NULL) {
        if (!p) {
            p = held;
            held = NULL;
            inHeld = TRUE;
        }
        EASYSETPRESET *copy = DuplicateEasySet(p);
        if (!copy)
            continue;
        EASYSETLISTITEM *it = NewItem(pCtx, copy);
        if (!it) {
            EndDialog(hDlg, 2);
            return;
        }
        // Compared by the address of the sheet's own preset, not of the copy. OK uses this mark to
        // make the row's preset current again, whichever row is selected by then.
        it->bSelected = p == list->pCurrent;
        it->bHeld = inHeld;
        WCHAR name[32];
        memcpy(name, copy->Header.szName, sizeof name);
        name[31] = 0;
        LRESULT i = SendMessageW(l, LB_ADDSTRING, 0, (LPARAM)name);
        if (i < 0) {
            FreeItem(it);
            EndDialog(hDlg, 2);
            return;
        }
        SendMessageW(l, LB_SETITEMDATA, (WPARAM)i, (LPARAM)it);
        if (it->bSelected && first < 0)
            first = (int)i;
    }
    SendMessageW(l, WM_SETREDRAW, TRUE, 0);

    int n = FillEasySetIconList(GetDlgItem(hDlg, IDC_SAVEEASY_ICON_COMBO), 0);
    if (n <= 0) {
        EnableWindow(GetDlgItem(hDlg, IDC_SAVEEASY_ICON), FALSE);
        EnableWindow(GetDlgItem(hDlg, IDC_SAVEEASY_ICON_COMBO), FALSE);
    }
    // Starts on the sheet's current preset, else on the first row, else on none; -1 passed to
    // LB_SETCURSEL clears the selection.
    es.nCurrent = first >= 0 ? first : (Count(hDlg) > 0 ? 0 : -1);
    SendMessageW(l, LB_SETCURSEL, (WPARAM)es.nCurrent, 0);
    ShowEasySetFields(hDlg);
    DoConstraints(0, hDlg, es.hTip, 0, -1);
    Refresh(hDlg);
    ShowEasySetRemaining(hDlg);
    PreviewEasySet(hDlg);
    Hints(hDlg);
    // The labels are loaded before the first ShowTab; WM_DESTROY releases them.
    LoadEasySetLabels();
    ShowTab(hDlg);
    ShowWindow(hDlg, SW_SHOW);
    // Posted, so the focus moves only after WM_INITDIALOG is over; the dialog procedure answers
    // that message with FALSE to keep the default focus from being set.
    PostMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, IDC_PREVIEW_FRAME), TRUE);
}

BOOL EditEasySetCommand(HWND hDlg, WPARAM wParam)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    if (!Ctx(hDlg))
        return FALSE;
    // The whole wParam is compared, not just its low word, so these cases match only the
    // notification code 0, which is a button click. Notices with another code are tested after the
    // switch.
    switch (wParam) {
    case IDOK:
        OnEditEasySetOK(hDlg);
        return TRUE;
    case IDCANCEL:
        es.nCurrent = -1;
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 9645);
        return FALSE;
    case IDC_SAVEEASY_ICON: {
        EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
        BOOL on = IsDlgButtonChecked(hDlg, IDC_SAVEEASY_ICON) == BST_CHECKED;
        // Icon and sharing changes go into the copy at once, because the list draws both marks
        // from the preset.
        if (p)
            p->Header.wIconShown = on ? 1 : 0;
        Enable(hDlg, IDC_SAVEEASY_ICON_COMBO, on);
        RepaintList(hDlg);
        return TRUE;
    }
    case IDC_SAVEEASY_SHARING: {
        EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
        // Changing the kind shifts one place between the shared and personal counts, so the icons,
        // the buttons and the remaining number are worked out again.
        if (p)
            p->bPersonal = IsDlgButtonChecked(hDlg, IDC_SAVEEASY_SHARING) != BST_CHECKED;
        DoConstraints(0, hDlg, es.hTip, IDC_EDITEASY_NUM_LIST, -1);
        Refresh(hDlg);
        ShowEasySetRemaining(hDlg);
        RepaintList(hDlg);
        return TRUE;
    }
    case IDC_EDITEASY_UP:
        Move(hDlg, -1);
        return TRUE;
    case IDC_EDITEASY_DOWN:
        Move(hDlg, 1);
        return TRUE;
    case IDC_EDITEASY_DEL:
        OnEasySetDelete(hDlg);
        return TRUE;
    case IDC_EDITEASY_IMPORT:
        OnEasySetImport(hDlg);
        return TRUE;
    case IDC_EDITEASY_EXPORT:
        OnEasySetExport(hDlg);
        return TRUE;
    case IDC_EDITEASY_OPTION:
        OnEasySetOption(hDlg);
        return TRUE;
    case IDC_SETTING_LIST:
        ToggleEasySetSettingList(hDlg);
        return TRUE;
    default:
        break;
    }
    if (wParam == MAKEWPARAM(IDC_SAVEEASY_ICON_COMBO, CBN_SELENDOK)) {
        EASYSETPRESET *p = GetEasySetListPreset(hDlg, es.nCurrent);
        LRESULT i = SendDlgItemMessageW(hDlg, IDC_SAVEEASY_ICON_COMBO, CB_GETCURSEL, 0, 0);
        if (p && i >= 0)
            p->Header.wIconIndex = (WORD)i;
        RepaintList(hDlg);
        return TRUE;
    }
    if (wParam == MAKEWPARAM(IDC_SAVEEASY_NAME_EDIT, EN_CHANGE)) {
        OnEasySetNameChange(hDlg);
        return TRUE;
    }
    if (wParam == MAKEWPARAM(IDC_SAVEEASY_NAME_EDIT, EN_UPDATE))
        return CheckEditOnChange(hDlg, Ctx(hDlg), IDC_SAVEEASY_NAME_EDIT, 0, 0, 0, kNameLimit);
    if (wParam == MAKEWPARAM(IDC_COMMENT, EN_UPDATE))
        return CheckEditOnChange(hDlg, Ctx(hDlg), IDC_COMMENT, 0, 0, 0, kCommentLimit);
    // A selection made with the keyboard or the mouse: the drawing of the
    // list reports it too; both lead to one handling.
    if (wParam == MAKEWPARAM(IDC_EDITEASY_NUM_LIST, LBN_SELCHANGE)) {
        // Posted rather than called, so a commit that brings up a message box does not run inside
        // the list box's notification.
        PostMessageW(hDlg, kListSelect, 0, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL DrawEditEasySetItem(HWND hDlg, WPARAM wParam, const DRAWITEMSTRUCT *d)
{
    EditState &es = *GetDlgState<EditState>(hDlg);
    switch (wParam) {
    case IDC_HINTICON:
        DrawHintIcon(NULL, d);
        return TRUE;
    case IDC_PREVIEW:
        // The paper of the live record, which holds the previewed preset.
        if (es.nCurrent >= 0 && Ctx(hDlg))
            DrawPaperView(d->hDC, &d->rcItem, Ctx(hDlg));
        else
            FillRect(d->hDC, &d->rcItem, GetSysColorBrush(COLOR_WINDOW));
        return TRUE;
    case IDC_SAVEEASY_ICON_COMBO:
        DrawEasySetIconItem(d);
        return TRUE;
    case IDC_EDITEASY_NUM_LIST:
        DrawEasySetItem(hDlg, d, 0);
        // Only a row newly drawn as selected that is not yet current posts the message; repainting
        // the current row does not, which keeps drawing and selecting from chasing each other.
        if ((d->itemAction & ODA_SELECT) && (d->itemState & ODS_SELECTED) && (LONG)d->itemID != es.nCurrent)
            PostMessageW(hDlg, kListSelect, 0, 0);
        return TRUE;
    case IDC_SAVEEASY_SHARING_ICON:
    case IDC_EDITEASY_UP_ICON:
        ReqDrawStopInfoIcon(hDlg, (LONG)wParam, d);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

SETTINGBUNDLE *ParsePresetForViewer(HANDLE hPrinter, const EASYSETPRESET *pPreset, OEMDEV *pRec)
{
    if (!pPreset || !pRec)
        return NULL;
    // The flags are set on a local copy of the header, so the viewer shows every part while the
    // preset keeps its own restore flags.
    EASYSETHEADER h = pPreset->Header;
    memset(h.byRestore, 1, sizeof h.byRestore);
    return ParsePresetSettings(hPrinter, &h, pPreset->pText, pRec);
}

void DrawEasySetItem(HWND hDlg, const DRAWITEMSTRUCT *pdis, int nKind)
{
    if (!pdis || (pdis->CtlType != ODT_COMBOBOX && pdis->CtlType != ODT_LISTBOX))
        return;
    const RECT &rc = pdis->rcItem;
    HDC dc = pdis->hDC;
    // An item id of -1 stands for an empty control, such as a combo box without a selection;
    // nothing but the focus frame is drawn then.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        const BOOL selected = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(dc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        const EASYSETPRESET *p = NULL;
        if (nKind == 1)
            p = (const EASYSETPRESET *)pdis->itemData;
        else if (pdis->itemData)
            p = ((const EASYSETLISTITEM *)pdis->itemData)->pPreset;
        const int half = LOWORD(GetDialogBaseUnits()) / 2;
        // Two 16-pixel marks stand side by side with 2 pixels between. With half = 4 and rc.left =
        // 0 they begin at 4 and 22; a row 20 high centres them 2 pixels down.
        const int x0 = rc.left + half, x1 = x0 + 18, y = rc.top + (rc.bottom - rc.top - 16) / 2;
        PDUIMODEL *ui = Ui();
        // Draws one 16 by 16 cell of a vertical strip with transparency: the mask is ANDed to
        // clear the shape's place, then the picture is XORed in. If either bitmap is missing
        // nothing is drawn.
        auto blit = [&](UINT img, UINT mask, int x, int row) {
            HBITMAP bi = ui && ui->hImgRes ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(img)) : NULL;
            HBITMAP bm = ui && ui->hImgRes ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(mask)) : NULL;
            if (bi && bm) {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, bm);
                BitBlt(dc, x, y, 16, 16, mem, 0, row * 16, SRCAND);
                SelectObject(mem, bi);
                BitBlt(dc, x, y, 16, 16, mem, 0, row * 16, SRCINVERT);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
            if (bi)
                DeleteObject(bi);
            if (bm)
                DeleteObject(bm);
        };
        WCHAR text[256] = {0};
        if (p) {
            blit(IDB_SHAREMARKS, IDB_SHAREMARKS_MASK, x0, p->bPersonal ? 1 : 0);
            // The remainder keeps the strip row below 80, so an index of 83 draws row 3.
            if (p->Header.wIconShown)
                blit(IDB_PRESETSTRIP, IDB_PRESETSTRIP_MASK, x1, p->Header.wIconIndex % 80);
            memcpy(text, p->Header.szName, sizeof p->Header.szName);
            text[31] = 0;
        } else {
            UINT msg = pdis->CtlType == ODT_COMBOBOX ? CB_GETLBTEXT : LB_GETTEXT;
            UINT lenMsg = pdis->CtlType == ODT_COMBOBOX ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
            if (SendMessageW(pdis->hwndItem, lenMsg, pdis->itemID, 0) < 256)
                SendMessageW(pdis->hwndItem, msg, pdis->itemID, (LPARAM)text);
        }
        // A favourite held back is marked as such, its name greyed.
        const BOOL held = nKind != 1 && pdis->itemData && ((const EASYSETLISTITEM *)pdis->itemData)->bHeld;
        if (held && ui) {
            LPCWSTR mark = LockMessageRow(ui, MSGTABLE_HINT, kHeldMarkRow);
            size_t n = PdTextLen(text, 256);
            // Room is kept for the two blanks, one character and the terminator, so a long mark is
            // cut short and never overruns the buffer.
            for (const WCHAR *m = mark; m && *m && n + 3 < 256; m++) {
                if (m == mark) {
                    text[n++] = ' ';
                    text[n++] = ' ';
                }
                text[n++] = *m;
            }
            text[n] = 0;
            // The row text stays locked while it is being copied and is released only if the lock
            // gave one.
            if (mark)
                UnlockMessageTable(ui, MSGTABLE_HINT);
        }
        // List rows keep the place of the second mark free, so names line up with or without an
        // icon: 4 + 22 + 16 = 42. The closed combo box closes the gap, and a preset without an
        // icon starts at 4 + 4 + 16 = 24.
        int tx = half + x1 + 16;
        if (pdis->itemState & ODS_COMBOBOXEDIT)
            tx = half + (!p ? rc.left : p->Header.wIconShown ? x1 + 16 : x0 + 16);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT
                                     : (held || (pdis->itemState & ODS_DISABLED)) ? COLOR_GRAYTEXT
                                                                                 : COLOR_WINDOWTEXT));
        RECT tr = rc;
        tr.left = tx;
        DrawTextW(dc, text, -1, &tr, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    // DrawFocusRect works by XOR, so the ODA_FOCUS call on losing the focus erases the frame. A
    // full redraw has painted over it and draws it anew while the control has the focus.
    if ((pdis->itemAction & ODA_FOCUS) || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawFocusRect(dc, &rc);
    (void)hDlg;
}

namespace {

// The dialog's own built-in icon rules: why the preset selected in the
// preset list cannot be changed or copied.
BOOL EditEasySetConstrIcons(HWND hDlg, CONSTRCALL *c, STOPICONINFO *s)
{
    // FALSE leaves the icon to other rules. For its own two icons this rule answers TRUE even when
    // it shows nothing.
    if (s->nCtrlId != IDC_SAVEEASY_SHARING_ICON && s->nCtrlId != IDC_EDITEASY_UP_ICON)
        return FALSE;
    HWND h = GetDlgItem(hDlg, IDC_EDITEASY_NUM_LIST);
    LRESULT sel = h ? SendMessageW(h, LB_GETCURSEL, 0, 0) : LB_ERR;
    LRESULT data = sel >= 0 ? SendMessageW(h, LB_GETITEMDATA, (WPARAM)sel, 0) : LB_ERR;
    if (data == LB_ERR || data == 0)
        return TRUE;
    const EASYSETPRESET *pre = ((const EASYSETLISTITEM *)data)->pPreset;
    if (!pre)
        return TRUE;
    DWORD shared, personal;
    CountEasySets(c->pWork ? (const EASYSETLIST *)c->pWork->pEasySetList : NULL, &shared, &personal);
    // The up icon explains that the personal places are used up. The sharing icon depends on the
    // user: for others than administrators only a personal preset gets one, for an administrator
    // it tells that the kind the preset would change to is full.
    if (s->nCtrlId == IDC_EDITEASY_UP_ICON) {
        if (personal >= EASYSET_MAX_PERSONAL)
            ShowBuiltinIcon(c, s, 4, FALSE, FALSE);
    } else if (!c->bAdmin) {
        if (pre->bPersonal)
            ShowBuiltinIcon(c, s, 20, FALSE, FALSE);
    } else if (!pre->bPersonal) {
        if (!pre->Header.wBuiltIn && personal >= EASYSET_MAX_PERSONAL)
            ShowBuiltinIcon(c, s, 21, FALSE, FALSE);
    } else if (shared >= EASYSET_MAX_SHARED) {
        ShowBuiltinIcon(c, s, 22, FALSE, FALSE);
    }
    return TRUE;
}

} // namespace

// A procedure of its own: the preset editor works on copies of the sheet's presets in a list, stored at OK.
INT_PTR CALLBACK EditEasySetDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The state is made on WM_INITDIALOG and freed on WM_NCDESTROY, the window's last message.
    // Messages outside that span find no state, hence the tests of pes below.
    if (uMsg == WM_INITDIALOG)
        NewDlgState<EditState>(hDlg);
    else if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
    EditState *pes = GetDlgState<EditState>(hDlg);
    switch (uMsg) {
    case WM_INITDIALOG:
        if (pes)
            InitEditEasySetDlg(hDlg, (PAGECTX *)lParam);
        return FALSE;
    case WM_COMMAND:
        return pes ? EditEasySetCommand(hDlg, wParam) : FALSE;
    case WM_DRAWITEM:
        return pes ? DrawEditEasySetItem(hDlg, wParam, (const DRAWITEMSTRUCT *)lParam) : FALSE;
    case WM_DELETEITEM: {
        const DELETEITEMSTRUCT *d = (const DELETEITEMSTRUCT *)lParam;
        // Other owner-drawn controls may send this too, but only the preset list's item data is an
        // EASYSETLISTITEM. No dialog state is needed, so rows are freed even after WM_DESTROY has
        // reset it.
        if (wParam != IDC_EDITEASY_NUM_LIST || !d)
            return FALSE;
        FreeItem((EASYSETLISTITEM *)d->itemData);
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR *n = (const NMHDR *)lParam;
        if (n && n->idFrom == IDC_SETTING_LIST_TAB && n->code == TCN_SELCHANGE && Ctx(hDlg) && pes) {
            ShowTab(hDlg);
            return TRUE;
        }
        return FALSE;
    }
    case kListSelect:
        if (pes)
            OnEasySetListSelect(hDlg);
        return TRUE;
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)kEditHelp);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)kEditHelp);
        return TRUE;
    case WM_DESTROY: {
        // The previews borrow the record: whatever ends the dialog, the
        // sheet gets back what it opened with (the page applies the chosen
        // favourite after an OK).
        PutBackDialogOpeningRecord(hDlg);
        // Back to no current row and no tip window, so notices that arrive while the child windows
        // are being destroyed find no preset to change.
        if (pes)
            *pes = EditState();
        FreeEasySetLabels();
        return FALSE;
    }
    default:
        return FALSE;
    }
}

INT_PTR OpenEditEasySetDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *ui = Ui();
    return MyPageDialogBox(ui ? ui->hDlgRes : NULL, hPage, IDD_EDITEASYSET, EditEasySetDlgProc, pCtx);
}

// The dialog's page rule of the hint area (pageframe/hints.h).
void EditEasySetHint(HWND hDlg, const PAGECTX *pCtx, WCHAR *text)
{
    // Adds the hint rows that fit the selected preset and the name field. Without a selected entry
    // the text is left as it was.
    HWND h = GetDlgItem(hDlg, IDC_EDITEASY_NUM_LIST);
    LRESULT sel = h ? SendMessageW(h, LB_GETCURSEL, 0, 0) : LB_ERR;
    LRESULT data = sel >= 0 ? SendMessageW(h, LB_GETITEMDATA, (WPARAM)sel, 0) : LB_ERR;
    if (data == LB_ERR || data == 0)
        return;
    const EASYSETPRESET *p = ((const EASYSETLISTITEM *)data)->pPreset;
    if (!p)
        return;
    LPCWSTR printer = GetPagePrinterName(pCtx);
    const BOOL admin = printer && printer[0] && HasPrinterAdminAccess(printer);
    // An administrator is told only about built-in presets; other users are told about shared ones
    // too, since they can change neither.
    if (admin) {
        if (p->Header.wBuiltIn)
            AppendHintRow(text, 33);
    } else if (p->Header.wBuiltIn || !p->bPersonal) {
        AppendHintRow(text, 34);
    }
    HWND name = GetDlgItem(hDlg, IDC_SAVEEASY_NAME_EDIT);
    if (!name || GetWindowTextLengthW(name) == 0)
        AppendHintRow(text, 35);
    // A favourite held back: that it is not offered, and why (the check run
    // again on it, in short words of the box at the sheet's opening).
    if (((const EASYSETLISTITEM *)data)->bHeld) {
        AppendHintRow(text, kHeldHintRow);
        PAGECTX *ctx = (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
        const std::u16string why = ctx ? DescribeHeldEasySet(ctx, p, TRUE) : u"";
        size_t n = PdTextLen(text, HINT_TEXT_CCH);
        // The reason starts on a new line only when text already stands there. Three places are
        // kept for the line break and one character besides the terminator, and a longer reason is
        // cut.
        for (size_t i = 0; i < why.size() && n + 3 < HINT_TEXT_CCH; i++) {
            if (i == 0 && n) {
                text[n++] = '\r';
                text[n++] = '\n';
            }
            text[n++] = (WCHAR)why[i];
        }
        text[n] = 0;
    }
}

void RegisterEditEasySetConstrIcons(void)
{
    AddConstrIconRules(EditEasySetConstrIcons);
}
