// The Overlay Form file Management dialog.
#include "formdlg/formdlgs.h"
#include "stores/formlist.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include <commctrl.h>

#include <initializer_list>
#include <string.h>

namespace {

// Sorts a printer's overlay forms into those available on the device and those in the driver's own
// list, and lets the user edit the latter. Opening asks the device for its forms, joins them to
// the sheet's list and fills both list views with private copies of the entries. The buttons and
// fields work on those copies, so the edits reach the sheet's list only when Ok rebuilds it. A row
// owns its copy until LVN_DELETEITEM frees it. On closing, device forms that were not taken over
// leave the sheet's list again.
enum { kFullTemplate = 127, kType2Template = 194 };

// The longest file name a device keeps and the longest form name typed.
const int kFileChars = 40, kFormChars = 31;

// Holds nothing but the end entry: no control here is bound to a record field, and the code below
// moves the values itself.
const PAGECTRL kCtrls[] = {{}};
// Pairs of control id and help topic, closed by a pair of zeros.
const DWORD kHelpIds[] = {IDC_AVAILABLE_FORM_FILES_LABEL, 4300, IDC_AVAILABLE_FORM_FILES, 4300, IDC_ADD_SEL, 4310, IDC_ADD_ALL, 4320, IDC_REMOVE, 4330,
                          IDC_DRIVER_FORM_LIST_LABEL, 4340, IDC_DRIVER_FORM_LIST, 4340, IDC_NEW, 4350, IDC_EDIT_GROUP, 4260, IDC_FILE_NAME_LABEL, 4380,
                          IDC_EDIT_FILE_NAME, 4380, IDC_OVERLAY_FORM_NAME_LABEL, 4360, IDC_OVERLAY_FORM_NAME, 4360, IDC_LOCATION_LABEL, 4370, IDC_LOCATION_ICON, 4370,
                          IDC_LOCATION, 4370, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, 0, 0};

void Init(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

// The two definitions differ in the template id only. The same handlers serve both, so the helpers
// accept list views and controls that aren't there.
const PAGEDEF kFullDialog = {
    .nTemplateId = kFullTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_MANAGEOVLFORM, .dwHelpContext = 4190,
    .pHelpIds = kHelpIds, .pCtrls = kCtrls, .pszClipName = WSTR("Manage Overlay Form"), .pfnInit = Init,
    .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};
const PAGEDEF kType2Dialog = {
    .nTemplateId = kType2Template, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_MANAGEOVLFORM,
    .dwHelpContext = 4190, .pHelpIds = kHelpIds, .pCtrls = kCtrls, .pszClipName = WSTR("Manage Overlay Form"),
    .pfnInit = Init, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

// Tells the program's own changes from the user's and remembers whether the selected entry may be
// left. Init fills in the location data; OnDestroy puts everything back to these defaults.
struct MgrState {
    LONG nNewLocation = 0;   // the location of new entries (the defaults')
    bool bStopShown = false; // the location's stop icon
    int nLocations = 0;
    bool bFilling = false;   // the dialog sets the fields itself
    bool bInvalid = false;
};
// The dialog's, made on first use (hDlg is the dialog's window).
MgrState &StateOf(HWND hDlg)
{
    // Bound to the window, so notifications that arrive before Init also find a state.
    MgrState *p = GetDlgState<MgrState>(hDlg);
    return p ? *p : *NewDlgState<MgrState>(hDlg);
}

const FEATURESET *Features()
{
    return PdModule()->Model.pFeatureSet;
}

// "TYPE2" managers keep the driver's list only.
bool DriverListOnly()
{
    const FEATURESET *fs = Features();
    // Without a feature set the full template is used.
    return fs && fs->caps.nPrinterOverlay_MgrType == 2;
}

const PAGEDEF *DefOf(HWND)
{
    return DriverListOnly() ? &kType2Dialog : &kFullDialog;
}

HWND Item(HWND hDlg, int id)
{
    return GetDlgItem(hDlg, id);
}

void Enable(HWND hDlg, int id, BOOL on)
{
    HWND h = Item(hDlg, id);
    if (h)
        EnableVisibleWnd(h, on);
}

// ---- list-view rows: each holds its own copy of an entry ------------------------------------

int RowCount(HWND lv)
{
    // A missing list view counts as empty, so loops over its rows don't run.
    return lv ? (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) : 0;
}

int Selected(HWND lv)
{
    // Searches from before the first row and gives the first selected one, or -1 when there is
    // none.
    return lv ? (int)SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
}

PRNFORMITEM *RowCopy(HWND lv, int i)
{
    if (!lv || i < 0)
        return NULL;
    // Returns the row's own copy, not a new one. The pointer is good until the row is deleted, and
    // writing through it changes what Ok will store.
    LVITEMW it = {};
    it.mask = LVIF_PARAM;
    it.iItem = i;
    if (!SendMessageW(lv, LVM_GETITEMW, 0, (LPARAM)&it))
        return NULL;
    return (PRNFORMITEM *)it.lParam;
}

void SetState(HWND lv, int i, UINT state, UINT mask)
{
    LVITEMW it = {};
    it.stateMask = mask;
    it.state = state;
    // An index of -1 applies the state to all rows, which ClearSelection makes use of.
    SendMessageW(lv, LVM_SETITEMSTATE, (WPARAM)i, (LPARAM)&it);
}

void ClearSelection(HWND lv)
{
    if (lv)
        SetState(lv, -1, 0, LVIS_SELECTED);
}

void SelectRow(HWND lv, int i)
{
    if (!lv || i < 0)
        return;
    // Setting the selected state raises LVN_ITEMCHANGED, so for a driver row this call also fills
    // the edit fields through OnNotify.
    SetState(lv, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(lv, LVM_ENSUREVISIBLE, (WPARAM)i, FALSE);
}

void RowTexts(const PRNFORMITEM *c, WCHAR file[42], WCHAR form[65], WCHAR where[49])
{
    // Both texts start empty in case a conversion fails, and the terminators below cover names
    // that fill the limit of 41 or 64 characters.
    file[0] = form[0] = 0;
    MultiByteToWideChar(CP_ACP, 0, c->szFname, -1, file, 41);
    MultiByteToWideChar(CP_ACP, 0, c->szFormName, -1, form, 64);
    file[41] = 0;
    form[64] = 0;
    OvlLocationName(c->nLocation, where);
}

void SetRowTexts(HWND lv, int i, const PRNFORMITEM *c)
{
    WCHAR file[42], form[65], where[49];
    RowTexts(c, file, form, where);
    WCHAR *texts[3] = {file, form, where};
    // Has to be called after each change to a copy; the texts in the view don't follow the copy by
    // themselves.
    for (int s = 0; s < 3; s++) {
        LVITEMW it = {};
        it.iSubItem = s;
        it.pszText = texts[s];
        SendMessageW(lv, LVM_SETITEMTEXTW, (WPARAM)i, (LPARAM)&it);
    }
}

// A copy of the entry appended as the list's last row; -1 when memory or
// the row cannot be had (nothing stays allocated then).
int AppendRow(HWND lv, const PRNFORMITEM *src)
{
    if (!lv)
        return -1;
    PRNFORMITEM *c = (PRNFORMITEM *)LocalAlloc(LPTR, sizeof(PRNFORMITEM));
    if (!c)
        return -1;
    memcpy(c, src, sizeof *c);
    // The copy belongs to a row and not to a linked list, so the links taken over from the source
    // are cut.
    c->pPrev = c->pNext = NULL;
    LVITEMW it = {};
    it.mask = LVIF_TEXT | LVIF_PARAM;
    // The row count is the index just past the last row, so the new row goes to the end.
    it.iItem = RowCount(lv);
    it.pszText = (LPWSTR)WSTR("");
    it.lParam = (LPARAM)c;
    int at = (int)SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it);
    if (at < 0) {
        // The row now never existed, so no delete notification will come and the copy has to be
        // freed here. After a successful insert the row owns it and freeing it here would be
        // wrong.
        LocalFree(c);
        return -1;
    }
    SetRowTexts(lv, at, c);
    return at;
}

LONG BitmapMargin(HWND lv)
{
    HWND hdr = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    return hdr ? (LONG)SendMessageW(hdr, HDM_GETBITMAPMARGIN, 0, 0) : 0;
}

// Every column as wide as its header and its widest text, with the
// header's margin on both sides; column 0 also holds the icon; each at
// least 50 pixels.
void AdjustWidths(HWND lv)
{
    if (!lv)
        return;
    LONG margin = BitmapMargin(lv), w[3] = {0, 0, 0};
    HWND hdr = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    for (int k = 0; k < 3 && hdr; k++) {
        // The header's title sets the starting width, so a column with short entries still shows
        // its heading.
        WCHAR title[CTRLTEXT_CCH + 1] = {};
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT;
        col.pszText = title;
        col.cchTextMax = CTRLTEXT_CCH + 1;
        if (SendMessageW(lv, LVM_GETCOLUMNW, (WPARAM)k, (LPARAM)&col))
            w[k] = (LONG)SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, (LPARAM)title);
    }
    for (int i = 0, n = RowCount(lv); i < n; i++) {
        const PRNFORMITEM *c = RowCopy(lv, i);
        if (!c)
            continue;
        WCHAR file[42], form[65], where[49];
        RowTexts(c, file, form, where);
        const WCHAR *texts[3] = {file, form, where};
        for (int k = 0; k < 3; k++) {
            // The first column gets 16 pixels more for the icon, the offset at which DrawItem
            // starts its text.
            LONG t = (LONG)SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, (LPARAM)texts[k]) + (k == 0 ? 16 : 0);
            if (t > w[k])
                w[k] = t;
        }
    }
    for (int k = 0; k < 3; k++) {
        LONG cx = w[k] + 2 * margin;
        // With a margin of 6, a widest value of 70 gives a column of 82 pixels, while 20 gives 32
        // and is raised to 50.
        SendMessageW(lv, LVM_SETCOLUMNWIDTH, (WPARAM)k, cx < 50 ? 50 : cx);
    }
}

// ---- the sheet's list ---------------------------------------------------------------------------

PRNFORMLIST *SheetList(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // The list is untyped in the sheet; this dialog works with printer forms, so the cast is made
    // in this one place.
    return w ? (PRNFORMLIST *)w->pFormList : NULL;
}

LONG LocationOfKeyword(const CHAR *kw, LONG fallback)
{
    const FEATURESET *fs = Features();
    // Compared without regard to case. A keyword that isn't in the table, an empty one included,
    // gets the fallback.
    for (const OPTROW272 *r = fs ? fs->pOvlFormLocation : NULL; r && r->szKeyword[0]; r++)
        if (lstrcmpiA(r->szKeyword, kw) == 0)
            return r->nId;
    return fallback;
}

// The forms the device holds join the sheet's list marked as in the device.
void AskDevice(PAGECTX *pCtx, LONG nFallback)
{
    PRNFORMLIST *list = SheetList(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!list || !w || !pUi)
        return;
    LoadPageDevAddress(pCtx);
    char address[SHEETWORK_DEVADDR_BYTES + 1];
    // Copied with one byte to spare, so an address that fills its field still ends properly.
    PdCopyText(address, sizeof address, w->szDevAddress, SHEETWORK_DEVADDR_BYTES);
    const DDPROCTABLE &dd = pUi->DDProc;
    // The functions come from a table and may be missing. The one that frees the answer is checked
    // too, before anything is asked for that would need freeing.
    if (!address[0] || !dd.MIB_IsModelOK || !dd.MIB_OverlayRequest || !dd.MIB_FreeOverlayInfo)
        return;
    // The longer request is made only for a model that passes this check.
    if (!dd.MIB_IsModelOK(address))
        return;
    OVERLAYINFO *info = dd.MIB_OverlayRequest(address, 1);
    if (!info)
        return;
    // The answer comes from the device: every text is cut to its field.
    DWORD n = info->nCount < FORMLIST_MAX_ENTRIES ? info->nCount : FORMLIST_MAX_ENTRIES;
    for (DWORD i = 0; info->pEntries && i < n; i++) {
        const OVERLAYENTRY &e = info->pEntries[i];
        CHAR file[41], form[64], where[32];
        PdCopyText(file, sizeof file, e.szName, sizeof e.szName);
        PdCopyText(form, sizeof form, e.szComment, sizeof e.szComment);
        PdCopyText(where, sizeof where, e.szLocation, sizeof e.szLocation);
        // A form without a file name can't be identified, so it is passed over.
        if (!file[0])
            continue;
        LONG at = LocationOfKeyword(where, nFallback);
        // Name and location together identify a form: the same file name at two locations makes
        // two entries. A form already known keeps the name stored for it, and only a new one takes
        // the device's comment.
        PRNFORMITEM *it = FindPrnFormItem(list, file, at);
        if (!it) {
            it = AddPrnFormItem(list, file, at);
            if (it)
                PdCopyText(it->szFormName, sizeof it->szFormName, form);
        }
        // Marks old and new entries alike; FillLists goes by this flag for forms that aren't
        // registered.
        if (it)
            it->bInDevice = TRUE;
    }
    // The answer is released once its texts have been copied, and the returns above all come
    // before it was obtained.
    dd.MIB_FreeOverlayInfo(info);
}

void FillLists(HWND hDlg, PAGECTX *pCtx)
{
    MgrState &st = StateOf(hDlg);
    HWND avail = Item(hDlg, IDC_AVAILABLE_FORM_FILES), drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    // Emptying the fields below raises EN_CHANGE, which OnEdit would otherwise take for typing.
    st.bFilling = true;
    for (HWND lv : {avail, drv})
        if (lv) {
            SendMessageW(lv, WM_SETREDRAW, FALSE, 0);
            // Each deleted row frees its copy through OnNotify, so the old copies must not be used
            // after this.
            SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
        }
    SetDlgItemTextW(hDlg, IDC_EDIT_FILE_NAME, WSTR(""));
    SetDlgItemTextW(hDlg, IDC_OVERLAY_FORM_NAME, WSTR(""));
    PRNFORMLIST *list = SheetList(pCtx);
    for (const PRNFORMITEM *it = list ? list->pFirst : NULL; it; it = it->pNext) {
        // A registered form goes to the driver's list even if the device has it as well; the icon
        // then shows the latter. An entry that is neither registered nor in the device gets no
        // row.
        if (it->bRegistered)
            AppendRow(drv, it);
        else if (it->bInDevice)
            AppendRow(avail, it);
    }
    for (HWND lv : {avail, drv})
        if (lv) {
            // Done once after the rows are in, since it measures all of them.
            AdjustWidths(lv);
            SendMessageW(lv, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(lv, NULL, TRUE);
        }
    st.bFilling = false;
}

// ---- rules ------------------------------------------------------------------------------------

void ButtonRules(HWND hDlg)
{
    const MgrState &st = StateOf(hDlg);
    HWND avail = Item(hDlg, IDC_AVAILABLE_FORM_FILES), drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    int dsel = Selected(drv);
    const PRNFORMITEM *c = RowCopy(drv, dsel);
    // Works from the present selection and row counts, so it has to follow any change to either.
    // It gives the rules for a valid state; callers must not use it while the selected entry is
    // invalid, as it would enable Add, Remove and New.
    Enable(hDlg, IDC_ADD_SEL, Selected(avail) >= 0);
    Enable(hDlg, IDC_ADD_ALL, RowCount(avail) > 0);
    Enable(hDlg, IDC_REMOVE, dsel >= 0);
    Enable(hDlg, IDC_OVERLAY_FORM_NAME, dsel >= 0);
    Enable(hDlg, IDC_NEW, TRUE);
    // The file name and the location identify a form on the device, so they can be edited only
    // while it isn't there. The overlay name can be changed for any selected driver entry.
    BOOL fileOn = c && !c->bInDevice;
    Enable(hDlg, IDC_EDIT_FILE_NAME, fileOn);
    // A choice also needs at least two locations and no stop icon beside the field.
    Enable(hDlg, IDC_LOCATION, !st.bStopShown && st.nLocations >= 2 && fileOn);
}

// The selected driver entry needs a file name, unique with its location
// among both lists; until then only the fields and Cancel work.
void Validate(HWND hDlg, PAGECTX *pCtx)
{
    MgrState &st = StateOf(hDlg);
    HWND avail = Item(hDlg, IDC_AVAILABLE_FORM_FILES), drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    int dsel = Selected(drv);
    const PRNFORMITEM *c = RowCopy(drv, dsel);
    bool valid = true;
    // With no driver row selected there is nothing to check, and the state counts as valid.
    if (c) {
        valid = c->szFname[0] != 0;
        WCHAR where[49];
        OvlLocationName(c->nLocation, where);
        for (HWND lv : {drv, avail})
            for (int i = 0, n = RowCount(lv); valid && i < n; i++) {
                const PRNFORMITEM *o = RowCopy(lv, i);
                // The entry itself is skipped by its pointer; by name it would clash with itself.
                if (!o || o == c)
                    continue;
                WCHAR ow[49];
                OvlLocationName(o->nLocation, ow);
                // Locations are compared by the names shown, not by ids, so two ids with one name
                // count as the same place. "logo.frm" and "LOGO.FRM" at one location clash; at two
                // differently named ones they don't.
                if (lstrcmpiA(o->szFname, c->szFname) == 0 && lstrcmpiW(ow, where) == 0)
                    valid = false;
            }
    }
    st.bInvalid = !valid;
    // The lists are disabled along with the buttons, so the user can't select another row and
    // leave the invalid entry behind.
    for (int id : {(int)IDC_ADD_SEL, (int)IDC_ADD_ALL, (int)IDC_REMOVE, (int)IDC_NEW, (int)IDOK, (int)IDC_AVAILABLE_FORM_FILES, (int)IDC_DRIVER_FORM_LIST})
        Enable(hDlg, id, valid);
    // The loop above enables everything alike when the entry is valid; the finer rules, such as no
    // Remove without a selection, have to come after it.
    if (valid)
        ButtonRules(hDlg);
    DispHintControl(hDlg, pCtx, HINTID_FORMMGR_FILE);
}

void SelectLocation(HWND hDlg, LONG nLocation)
{
    HWND h = Item(hDlg, IDC_LOCATION);
    // A location not found in the combo leaves -1, which clears its selection.
    int n = h ? (int)SendMessageW(h, CB_GETCOUNT, 0, 0) : 0, at = -1;
    for (int i = 0; i < n; i++)
        if ((LONG)SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0) == nLocation) {
            at = i;
            break;
        }
    if (h)
        SendMessageW(h, CB_SETCURSEL, (WPARAM)at, 0);
}

// ---- steps --------------------------------------------------------------------------------------

void Init(HWND hDlg, PAGECTX *pCtx)
{
    MgrState &st = StateOf(hDlg);
    st = MgrState();
    // New entries take the defaults' location; the document's own field
    // stays as it is.
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Falls back to the document's own location when there is no default record, and to 0 when
    // there is neither.
    st.nNewLocation = d ? d->dwOvlSrcType : pOem ? pOem->dwOvlSrcType : 0;
    // Read once here and kept; ButtonRules relies on this value to hold the location field
    // disabled.
    st.bStopShown = !IsStopIconHidden(hDlg, IDC_LOCATION_ICON);
    const WCHAR *fallback[3] = {WSTR("File Name"), WSTR("Overlay Name"), WSTR("Location")};
    const char *keys[3] = {"OvlForm_FileNameList", "OvlForm_FormNameList", "OvlForm_LocationList"};
    WCHAR titles[3][CTRLTEXT_CCH + 1];
    PDUIMODEL *pUi = PdModule()->pUi;
    for (int c = 0; c < 3; c++) {
        // The built-in heading is put in first and stays if the description has no text for the
        // column.
        PdCopyText(titles[c], CTRLTEXT_CCH + 1, fallback[c]);
        const CTRLTEXTTABLE *rows = pUi ? pUi->pCtrlText[CTRLTEXT_MANAGEOVLFORM] : NULL;
        for (const CTRLTEXTTABLE *r = rows; r && (r->nCtrlId[0] != 0 || r->szKey[0]); r++) {
            CHAR k[33];
            PdCopyText(k, sizeof k, r->szKey, 32);
            LONG first;
            // The id is copied out as bytes, so it can be read as a LONG whatever its alignment in
            // the row.
            memcpy(&first, &r->nCtrlId[0], sizeof first);
            // Column headings belong to no control of their own: only rows with the id -1 are
            // considered, and the key picks the column.
            if (first == -1 && PdNameEqualI(k, keys[c]) && r->szText[0]) {
                WCHAR t[CTRLTEXT_CCH];
                memcpy(t, r->szText, sizeof t);
                PdCopyText(titles[c], CTRLTEXT_CCH + 1, t, CTRLTEXT_CCH);
            }
        }
    }
    for (HWND lv : {Item(hDlg, IDC_AVAILABLE_FORM_FILES), Item(hDlg, IDC_DRIVER_FORM_LIST)}) {
        if (!lv)
            continue;
        HWND hdr = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
        // Without this style the headings don't act as buttons, which suits lists that don't sort
        // on a click.
        if (hdr)
            SetWindowLongPtrW(hdr, GWL_STYLE, GetWindowLongPtrW(hdr, GWL_STYLE) & ~(LONG_PTR)HDS_BUTTONS);
        LONG margin = BitmapMargin(lv);
        for (int c = 0; c < 3; c++) {
            LVCOLUMNW col = {};
            col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            col.pszText = titles[c];
            col.iSubItem = c;
            // A first width from the heading alone; FillLists widens the columns once the rows are
            // known.
            col.cx = (int)SendMessageW(lv, LVM_GETSTRINGWIDTHW, 0, (LPARAM)titles[c]) + 2 * margin;
            SendMessageW(lv, LVM_INSERTCOLUMNW, (WPARAM)c, (LPARAM)&col);
        }
    }
    // The limits keep typed text within what OnEdit reads back, 40 and 31 characters.
    SendDlgItemMessageW(hDlg, IDC_EDIT_FILE_NAME, EM_LIMITTEXT, kFileChars, 0);
    SendDlgItemMessageW(hDlg, IDC_OVERLAY_FORM_NAME, EM_LIMITTEXT, kFormChars, 0);
    // Has to come before FillLists, which shows only what is in the sheet's list by then.
    AskDevice(pCtx, st.nNewLocation);
    FillLists(hDlg, pCtx);
    HWND where = Item(hDlg, IDC_LOCATION);
    const FEATURESET *fs = Features();
    for (const OPTROW272 *r = fs ? fs->pOvlFormLocation : NULL; where && r && r->szKeyword[0]; r++) {
        WCHAR name[49];
        PdCopyText(name, 49, r->szName, 48);
        // The id is attached at the index returned, so the combo may order its names as it likes.
        LRESULT at = SendMessageW(where, CB_ADDSTRING, 0, (LPARAM)name);
        if (at >= 0)
            SendMessageW(where, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r->nId);
    }
    // Counts what the combo really holds, so a missing combo or a name that couldn't be added is
    // allowed for in ButtonRules.
    st.nLocations = where ? (int)SendMessageW(where, CB_GETCOUNT, 0, 0) : 0;
    SelectLocation(hDlg, st.nNewLocation);
    ButtonRules(hDlg);
    DispHintControl(hDlg, pCtx, HINTID_FORMMGR_LIST);
}

// The selected available row (or, with bAll, every row) into the driver's list.
void MoveToDriver(HWND hDlg, bool bAll)
{
    HWND avail = Item(hDlg, IDC_AVAILABLE_FORM_FILES), drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    ClearSelection(drv);
    int sel = Selected(avail);
    if (!bAll && sel < 0)
        return;
    // When all rows move, row 0 is taken each time, because deleting it brings the next one to its
    // place.
    int from = bAll ? 0 : sel;
    while (RowCount(avail) > from) {
        PRNFORMITEM c;
        const PRNFORMITEM *src = RowCopy(avail, from);
        if (!src)
            break;
        // Copied to a local entry so that it can be marked as registered without touching the
        // available row, which must stay as it is if the append fails.
        memcpy(&c, src, sizeof c);
        c.bRegistered = TRUE;
        int at = AppendRow(drv, &c);
        if (at < 0)
            break;
        // The old row is deleted only once the new one exists, so a failure can't lose a form.
        SendMessageW(avail, LVM_DELETEITEM, (WPARAM)from, 0);
        ClearSelection(drv);
        // Selecting the new row fills the edit fields from it; after moving all rows, the last one
        // remains selected.
        SelectRow(drv, at);
        if (!bAll)
            break;
    }
    AdjustWidths(drv);
    if (!bAll) {
        int n = RowCount(avail);
        if (n == 0)
            FocusDlgItem(hDlg, IDOK);
        else {
            // The row that moved up takes the selection, or the new last one: after row 2 of 3 has
            // gone, 2 rows remain and row 1 is selected.
            SelectRow(avail, sel < n ? sel : n - 1);
            FocusDlgItem(hDlg, IDC_AVAILABLE_FORM_FILES);
        }
    }
    ButtonRules(hDlg);
}

void OnRemove(HWND hDlg)
{
    HWND avail = Item(hDlg, IDC_AVAILABLE_FORM_FILES), drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    ClearSelection(avail);
    int sel = Selected(drv);
    const PRNFORMITEM *c = RowCopy(drv, sel);
    if (!c)
        return;
    WCHAR file[kFileChars + 1] = {}, form[31] = {};
    GetDlgItemTextW(hDlg, IDC_EDIT_FILE_NAME, file, kFileChars + 1);
    GetDlgItemTextW(hDlg, IDC_OVERLAY_FORM_NAME, form, 31);
    if (MyMessageBoxStr(hDlg, 5, 6, 310, MB_YESNO | MB_ICONQUESTION, file, form) != IDYES)
        return;
    PRNFORMITEM back;
    // Deleting the row frees the copy behind c, so everything needed later has to be saved first.
    memcpy(&back, c, sizeof back);
    MgrState &st = StateOf(hDlg);
    st.bFilling = true;
    SendMessageW(drv, LVM_DELETEITEM, (WPARAM)sel, 0);
    SetDlgItemTextW(hDlg, IDC_EDIT_FILE_NAME, WSTR(""));
    SetDlgItemTextW(hDlg, IDC_OVERLAY_FORM_NAME, WSTR(""));
    st.bFilling = false;
    // A form that is in the device returns to the available list; one that was only entered by
    // hand is gone with its row.
    if (back.bInDevice && avail) {
        back.bRegistered = FALSE;
        int at = AppendRow(avail, &back);
        if (at >= 0) {
            SelectRow(avail, at);
            AdjustWidths(avail);
        }
    }
    // Counted after the deletion, so the selection moves to the row now in the same place or to
    // the last one.
    int n = RowCount(drv);
    if (n == 0)
        FocusDlgItem(hDlg, IDOK);
    else {
        SelectRow(drv, sel < n ? sel : n - 1);
        FocusDlgItem(hDlg, IDC_DRIVER_FORM_LIST);
    }
    ButtonRules(hDlg);
}

void OnNew(HWND hDlg, PAGECTX *pCtx)
{
    HWND avail = Item(hDlg, IDC_AVAILABLE_FORM_FILES), drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    ClearSelection(avail);
    PRNFORMITEM c;
    memset(&c, 0, sizeof c);
    // Entries made by hand belong to the driver's list from the start. The zeroed copy has
    // bInDevice clear, which is what lets its file name be edited.
    c.bRegistered = TRUE;
    c.nLocation = StateOf(hDlg).nNewLocation;
    int at = AppendRow(drv, &c);
    if (at < 0)
        return;
    SelectLocation(hDlg, c.nLocation);
    ClearSelection(drv);
    // Selecting the row before Validate matters: the notification runs ButtonRules while the state
    // is still valid and so enables the file name field. Validate then finds the empty name and
    // disables the rest.
    SelectRow(drv, at);
    Validate(hDlg, pCtx);
    FocusDlgItem(hDlg, IDC_EDIT_FILE_NAME);
}

void OnEdit(HWND hDlg, PAGECTX *pCtx, int id)
{
    MgrState &st = StateOf(hDlg);
    // Text set by the program is ignored here; without this, showing an entry would write it back
    // and validate it halfway through.
    if (st.bFilling)
        return;
    HWND drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    ClearSelection(Item(hDlg, IDC_AVAILABLE_FORM_FILES));
    int sel = Selected(drv);
    PRNFORMITEM *c = RowCopy(drv, sel);
    if (!c)
        return;
    WCHAR text[65] = {};
    GetDlgItemTextW(hDlg, id, text, id == IDC_EDIT_FILE_NAME ? kFileChars + 1 : kFormChars + 1);
    if (id == IDC_EDIT_FILE_NAME) {
        // Clearing the field removes the tail of a longer earlier name, and the last byte is set
        // to 0 afterwards so that the name ends within its field at any length.
        memset(c->szFname, 0, sizeof c->szFname);
        WideCharToMultiByte(CP_ACP, 0, text, -1, c->szFname, kFileChars, NULL, NULL);
        c->szFname[kFileChars] = 0;
    } else {
        memset(c->szFormName, 0, sizeof c->szFormName);
        WideCharToMultiByte(CP_ACP, 0, text, -1, c->szFormName, 63, NULL, NULL);
        c->szFormName[63] = 0;
    }
    // The row's texts are brought up to date before Validate, which reads the copy and may disable
    // the list.
    SetRowTexts(drv, sel, c);
    Validate(hDlg, pCtx);
}

void OnLocation(HWND hDlg, PAGECTX *pCtx)
{
    HWND drv = Item(hDlg, IDC_DRIVER_FORM_LIST);
    ClearSelection(Item(hDlg, IDC_AVAILABLE_FORM_FILES));
    int sel = Selected(drv);
    PRNFORMITEM *c = RowCopy(drv, sel);
    if (!c)
        return;
    LRESULT i = SendDlgItemMessageW(hDlg, IDC_LOCATION, CB_GETCURSEL, 0, 0);
    // Without a choice in the combo the entry gets location 0.
    c->nLocation = i == CB_ERR ? 0 : (LONG)SendDlgItemMessageW(hDlg, IDC_LOCATION, CB_GETITEMDATA, (WPARAM)i, 0);
    SetRowTexts(drv, sel, c);
    // A new location can create or remove a clash with another form of the same name, so the check
    // is made again.
    Validate(hDlg, pCtx);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    // The edit fields are handled first because their notifications aren't clicks; codes other
    // than EN_CHANGE are taken without any action.
    if (id == IDC_EDIT_FILE_NAME || id == IDC_OVERLAY_FORM_NAME) {
        if (code == EN_CHANGE)
            OnEdit(hDlg, pCtx, id);
        return TRUE;
    }
    if (id == IDC_LOCATION) {
        if (code == CBN_SELENDOK)
            OnLocation(hDlg, pCtx);
        return FALSE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_ADD_SEL:
        MoveToDriver(hDlg, false);
        return TRUE;
    case IDC_ADD_ALL:
        MoveToDriver(hDlg, true);
        return TRUE;
    case IDC_REMOVE:
        OnRemove(hDlg);
        return TRUE;
    case IDC_NEW:
        OnNew(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

// OK: the sheet's list made again from the rows, available ones first;
// the sheet's current form follows its entry (or is none).
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    PRNFORMLIST *list = SheetList(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!list || !w)
        return TRUE;
    CHAR curFile[41] = {};
    LONG curWhere = 0;
    bool hadCur = false;
    // The current entry is remembered by name and location, since its pointer will not survive the
    // rebuild below.
    for (PRNFORMITEM *it = list->pFirst; it; it = it->pNext)
        if (it == w->pSelForm) {
            memcpy(curFile, it->szFname, sizeof curFile);
            curWhere = it->nLocation;
            hadCur = true;
        }
    // Cleared before the entries go, so the sheet doesn't point to a removed one and has no
    // current form if no match turns up.
    w->pSelForm = NULL;
    // Takes the head each time, so no pointer to a removed entry is followed.
    while (list->pFirst)
        RemovePrnFormItem(list, list->pFirst);
    for (HWND lv : {Item(hDlg, IDC_AVAILABLE_FORM_FILES), Item(hDlg, IDC_DRIVER_FORM_LIST)})
        for (int i = 0, n = RowCount(lv); i < n; i++) {
            const PRNFORMITEM *c = RowCopy(lv, i);
            // An entry that can't be added is left out and the rest go on.
            PRNFORMITEM *it = c ? AddPrnFormItem(list, c->szFname, c->nLocation) : NULL;
            if (!it)
                continue;
            memcpy(it->szFormName, c->szFormName, sizeof it->szFormName);
            it->bInDevice = c->bInDevice;
            it->bRegistered = c->bRegistered;
            it->nLocation = c->nLocation;
            // Only a registered entry can become current again. If the form was renamed, given
            // another location or moved out of the driver's list, nothing matches and pSelForm
            // stays null.
            if (hadCur && it->bRegistered && it->nLocation == curWhere && lstrcmpiA(it->szFname, curFile) == 0)
                w->pSelForm = it;
        }
    return TRUE;
}

// The device picture, masked, at the left of a row.
void DrawDeviceIcon(HDC hdc, const RECT &rc)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi || !pUi->hImgRes)
        return;
    HBITMAP img = (HBITMAP)LoadImageW(pUi->hImgRes, MAKEINTRESOURCEW(188), IMAGE_BITMAP, 0, 0, 0);
    HBITMAP mask = (HBITMAP)LoadImageW(pUi->hImgRes, MAKEINTRESOURCEW(189), IMAGE_BITMAP, 0, 0, 0);
    HDC mem = CreateCompatibleDC(hdc);
    // Centres the 16-pixel picture in the row: a row 20 pixels high puts it 2 pixels down.
    int top = rc.top + (rc.bottom - rc.top - 16) / 2;
    if (mem && img && mask) {
        HGDIOBJ old = SelectObject(mem, mask);
        // The mask is applied with AND and clears the picture's shape to black; the XOR that
        // follows puts the picture there. This order is needed for the background around it to
        // remain.
        BitBlt(hdc, rc.left, top, 16, 16, mem, 0, 0, SRCAND);
        SelectObject(mem, img);
        BitBlt(hdc, rc.left, top, 16, 16, mem, 0, 0, SRCINVERT);
        // The old bitmap is selected back first, because a bitmap can't be deleted while a device
        // context holds it.
        SelectObject(mem, old);
    }
    if (mem)
        DeleteDC(mem);
    if (img)
        DeleteObject(img);
    if (mask)
        DeleteObject(mask);
}

BOOL DrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID != (UINT)IDC_AVAILABLE_FORM_FILES && pdis->CtlID != (UINT)IDC_DRIVER_FORM_LIST)
        return FALSE;
    HWND lv = pdis->hwndItem;
    BOOL on = IsWindowEnabled(lv);
    // An item id of -1 stands for a list without rows, so only the focus frame is drawn.
    if (pdis->itemID == (UINT)-1) {
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    // The row is filled first and in full, which also removes what was drawn before; a disabled
    // list takes the button colour.
    int back = sel ? COLOR_HIGHLIGHT : on ? COLOR_WINDOW : COLOR_BTNFACE;
    HBRUSH br = GetSysColorBrush(back);
    FillRect(pdis->hDC, &pdis->rcItem, br);
    const PRNFORMITEM *c = (const PRNFORMITEM *)pdis->itemData;
    // Falls back to asking the list view for the row's copy when the message brings none.
    if (!c)
        c = RowCopy(lv, (int)pdis->itemID);
    if (!c)
        return TRUE;
    // Rows in the available list get the icon in any case, those in the driver's list only if the
    // form is in the device too.
    if (pdis->CtlID == (UINT)IDC_AVAILABLE_FORM_FILES || c->bInDevice)
        DrawDeviceIcon(pdis->hDC, pdis->rcItem);
    WCHAR file[42], form[65], where[49];
    RowTexts(c, file, form, where);
    const WCHAR *texts[3] = {file, form, where};
    SetBkMode(pdis->hDC, TRANSPARENT);
    SetTextColor(pdis->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : !on ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    // A quarter of the horizontal base unit is the left gap of the text: a base of 8 gives 2
    // pixels, so the first column's text starts at 18 and the others at 2.
    LONG quarter = LOWORD(GetDialogBaseUnits()) / 4;
    LONG x = pdis->rcItem.left;
    for (int s = 0; s < 3; s++) {
        LONG width = (LONG)SendMessageW(lv, LVM_GETCOLUMNWIDTH, (WPARAM)s, 0);
        RECT rc = {x + (s == 0 ? 16 : 0), pdis->rcItem.top, x + width, pdis->rcItem.bottom};
        rc.left += quarter;
        // A column narrowed to less than its gap gets no text, but x still moves on by its width.
        if (rc.right > rc.left)
            DrawTextW(pdis->hDC, texts[s], -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += width;
    }
    if ((pdis->itemState & ODS_FOCUS) && GetFocus() == lv)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    (void)hDlg;
    return TRUE;
}

// The rows' notes: a selection of a driver entry shows its fields; a
// deleted row frees its copy.
INT_PTR OnNotify(HWND hDlg, const NMHDR *nm)
{
    if (nm->idFrom != (UINT_PTR)IDC_AVAILABLE_FORM_FILES && nm->idFrom != (UINT_PTR)IDC_DRIVER_FORM_LIST)
        return FALSE;
    const NMLISTVIEW *lv = (const NMLISTVIEW *)nm;
    if (nm->code == LVN_DELETEITEM) {
        // The one place where the copy of an inserted row is freed. Code that deletes a row must
        // not free it as well, nor use its pointer afterwards.
        if (lv->lParam)
            LocalFree((HLOCAL)lv->lParam);
        return TRUE;
    }
    if (nm->code != LVN_ITEMCHANGED)
        return FALSE;
    // Reacts only when a driver row goes from not selected to selected, so changes of focus or
    // text don't rewrite the fields.
    if (nm->idFrom == (UINT_PTR)IDC_DRIVER_FORM_LIST && (lv->uChanged & LVIF_STATE) && (lv->uNewState & LVIS_SELECTED) &&
        !(lv->uOldState & LVIS_SELECTED)) {
        const PRNFORMITEM *c = RowCopy(nm->hwndFrom, lv->iItem);
        if (c) {
            MgrState &st = StateOf(hDlg);
            WCHAR file[42], form[65], where[49];
            RowTexts(c, file, form, where);
            // Held over both calls, because each raises EN_CHANGE at once.
            st.bFilling = true;
            SetDlgItemTextW(hDlg, IDC_EDIT_FILE_NAME, file);
            SetDlgItemTextW(hDlg, IDC_OVERLAY_FORM_NAME, form);
            st.bFilling = false;
            if (SendDlgItemMessageW(hDlg, IDC_LOCATION, CB_GETCOUNT, 0, 0) > 0)
                SelectLocation(hDlg, c->nLocation);
        }
    }
    // While the entry is invalid, ButtonRules would enable the controls that Validate has just
    // shut off.
    if (!StateOf(hDlg).bInvalid)
        ButtonRules(hDlg);
    return TRUE;
}

// Closing: device forms that are not in the driver's list leave the sheet's list.
void OnDestroy(HWND hDlg, PAGECTX *pCtx)
{
    // The rows go while the dialog can still receive their delete notifications, which free the
    // copies.
    for (HWND lv : {Item(hDlg, IDC_AVAILABLE_FORM_FILES), Item(hDlg, IDC_DRIVER_FORM_LIST)})
        if (lv)
            SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    PRNFORMLIST *list = SheetList(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    for (PRNFORMITEM *it = list ? list->pFirst : NULL; it;) {
        // The successor is read before the entry may be removed, since its links can't be used
        // afterwards.
        PRNFORMITEM *next = it->pNext;
        // Runs after OK as well as after Cancel, so available forms that Ok put back into the list
        // leave it here too.
        if (it->bInDevice && !it->bRegistered) {
            if (w && w->pSelForm == it)
                w->pSelForm = NULL;
            RemovePrnFormItem(list, it);
        }
        it = next;
    }
    if (MgrState *p = GetDlgState<MgrState>(hDlg))
        *p = MgrState();
}

} // namespace

INT_PTR CALLBACK ManageOvlFormDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A notification that OnNotify doesn't claim goes on to the page frame.
    if (uMsg == WM_NOTIFY && lParam && OnNotify(hDlg, (const NMHDR *)lParam))
        return TRUE;
    if (uMsg == WM_MEASUREITEM && lParam) {
        MEASUREITEMSTRUCT *mi = (MEASUREITEMSTRUCT *)lParam;
        if (mi->CtlID == (UINT)IDC_AVAILABLE_FORM_FILES || mi->CtlID == (UINT)IDC_DRIVER_FORM_LIST) {
            // Answered here because the list views ask for their row height while they are being
            // created, before Init runs. The 16 pixels match the icon's height.
            mi->itemHeight = 16;
            return TRUE;
        }
    }
    if (uMsg == WM_DESTROY) {
        // The context is fetched and the lists cleaned up before the frame gets WM_DESTROY,
        // because OnDestroy still needs both the context and the dialog's state.
        PAGECTX *pCtx = GetStoredPageCtx(hDlg);
        OnDestroy(hDlg, pCtx);
    }
    return RunPageProc(DefOf(hDlg), hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenManageOvlFormDlg(HWND hOwner, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule() ? PdModule()->pUi : NULL;
    // Chosen by the same test as in DefOf, so that template and definition belong together.
    int tmpl = DriverListOnly() ? kType2Template : kFullTemplate;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hOwner, tmpl, ManageOvlFormDlgProc, pCtx);
}
