// The Style Setting dialog: pages per sheet (N-up or poster), the order of
// the pages on the sheet and the border lines; and the owner-drawn
// pages-per-sheet combo that the Layout page shares with it.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pagewnd.h"
#include "pageframe/preview.h"
#include "model/uimodel.h"
#include "model/pagesync.h"
#include "devmode/sheetrules.h"
#include "feature/featureset.h"
#include "ui/pagehelp.h"
#include "pageframe/dlgopening.h"
#include "drawitem.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <initializer_list>
#include <string.h>

namespace {

// Describes the dialog as tables (kCtrls, kDialog) that RunPageProc works from, with hooks for
// filling, storing and drawing. The combos carry a pointer to the option row as item data, and
// selecting, the OK check and the owner drawing get the option id back from it. On each refresh
// Visibility rebuilds the lists from the private record, whose pages per sheet decide which
// controls show and which order list applies. DrawNupComboItem and SelectNupCombo take any window
// that has an IDC_NUP combo.
const DWORD kHelpIds[] = {IDC_ICON_PLACES, 2230, IDC_PAGES_PER_SHEET, 2230, IDC_NUP, 2230, IDC_PASTE_BORDER, 2240, IDC_PAGE_ORDER_LABEL, 2210, IDC_PAGE_ORDER, 2210,
                          IDC_ICON_PLACES_ICON, 2220, IDC_PASTE_BORDER_CHECK, 2220, IDC_BORDER_KIND, 2220, IDC_PREVIEW, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
// The list ends at the 0, so new ids go before it.
const LONG kReadOnly[] = {IDC_PREVIEW, IDC_PAGES_PER_SHEET, IDC_NUP, IDC_PASTE_BORDER, IDC_PAGE_ORDER_LABEL, IDC_PAGE_ORDER, IDC_PASTE_BORDER_CHECK, IDC_BORDER_KIND, IDC_DEFAULT, 0};

// Declared ahead because Visibility hands the table to RunReadOnlyLoop, while the table itself
// names Visibility and must come after it.
extern const PAGEDEF kDialog;

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// Rows are walked as bytes because the row size is only known at run time; the copy avoids relying
// on the row's alignment.
LONG RowId(const BYTE *row)
{
    LONG id;
    memcpy(&id, row + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// Non-zero when the row carries the constraint mark.
LONG RowMarked(const BYTE *row)
{
    LONG m;
    memcpy(&m, row + offsetof(OPTIONITEM, nUnavailable), sizeof m);
    return m;
}

// The display name of an option row (at most 48 characters).
void RowName(const BYTE *row, DWORD cb, WCHAR *out)
{
    // The name starts at byte 48 and may fill the rest of the row: cb = 100 leaves (100 - 48) / 2
    // = 26 characters. A row of 48 bytes or less gives an empty name.
    size_t n = cb > 48 ? (cb - 48) / sizeof(WCHAR) : 0;
    if (n > 48)
        n = 48;
    memcpy(out, row + 48, n * sizeof(WCHAR));
    // The row's text may fill its field without a terminator, so one is added; out must hold 49
    // characters.
    out[n] = 0;
    for (size_t i = 0; i < n; i++)
        if (!out[i])
            break;
}

// The pages-per-sheet rows: the model's list (description names, constraint
// marks) when it has one, else the built-in table.
const BYTE *NupRows(HWND, const PAGECTX *pCtx, DWORD *pcb)
{
    // A list counts only with both rows and a row size, since callers step by that size and would
    // never advance on 0.
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi && pUi->OptList[OPTLIST_NUP].pRows && pUi->OptList[OPTLIST_NUP].cbRow) {
        *pcb = pUi->OptList[OPTLIST_NUP].cbRow;
        return pUi->OptList[OPTLIST_NUP].pRows;
    }
    *pcb = sizeof(NUPOPTROW);
    return (const BYTE *)GetNupOptionTable(pCtx ? pCtx : GetEmptyPageCtx());
}

// FALSE as soon as one of the poster rows carries the constraint mark.
BOOL PosterNupAbsent(const PAGECTX *pCtx)
{
    DWORD cb = 0;
    const BYTE *rows = NupRows(NULL, pCtx, &cb);
    // The list ends at the row with an empty keyword.
    for (const BYTE *r = rows; r && cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        LONG id = RowId(r);
        if (id >= 7 && id <= 9 && RowMarked(r))
            return FALSE;
    }
    // Also the answer when the list has no poster rows at all, so TRUE means "no poster row is
    // marked", not that the rows are missing.
    return TRUE;
}

// N-up with the poster codes counting as none.
BYTE NupNoPoster(const OEMDEV *o)
{
    return o->nNup >= 7 && o->nNup <= 9 ? 0 : o->nNup;
}

// Picture index of a pages-per-sheet id. Each id owns two neighbouring pictures, portrait first:
// id 3 gives 6 in portrait and 7 in landscape.
int NupStripRow(LONG id, BOOL portrait, const PAGECTX *pCtx)
{
    if (id >= 0 && id <= 5)
        return (int)id * 2 + (portrait ? 0 : 1);
    if (id >= 7 && id <= 9) {
        // Posters have two sets of six pictures: from 16 while no poster row is marked, from 22
        // once one is. Id 8 in landscape gives 16 + 2 + 1 = 19, or 25.
        int base = PosterNupAbsent(pCtx) ? 16 : 22;
        return base + (int)(id - 7) * 2 + (portrait ? 0 : 1);
    }
    // Id 6 and ids outside the two ranges share the first picture.
    return 0;
}

// The page-order rows of the current group.
const BYTE *OrderRows(const OEMDEV *o, DWORD *pcb)
{
    *pcb = 0;
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return NULL;
    // The three groups have separate lists, so a change of pages per sheet can replace all the
    // order rows; the combo must then be refilled before an order is selected.
    int list;
    switch (GetNupStyleGroup(o)) {
    case 1: list = OPTLIST_NUPORDER_2UPLAND; break;
    case 2: list = OPTLIST_NUPORDER_MULTI; break;
    default: list = OPTLIST_NUPORDER_2UPPORT; break;
    }
    *pcb = pUi->OptList[list].cbRow;
    return pUi->OptList[list].pRows;
}

const BYTE *BorderRows(DWORD *pcb)
{
    *pcb = 0;
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return NULL;
    *pcb = pUi->OptList[OPTLIST_BORDERLINE].cbRow;
    return pUi->OptList[OPTLIST_BORDERLINE].pRows;
}

// Gives OrderRows the form the control table asks for. Without a record the answer is NULL with
// size 0.
const BYTE *OrderRowsOf(HWND, const PAGECTX *pCtx, DWORD *pcb)
{
    *pcb = 0;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    return o ? OrderRows(o, pcb) : NULL;
}

const BYTE *BorderRowsOf(HWND, const PAGECTX *, DWORD *pcb)
{
    return BorderRows(pcb);
}

// The item data points into the rows, which are not copied, so they must outlive the combo's
// contents. A null keep takes every row; null rows leave the combo empty.
void FillCombo(HWND hDlg, LONG idCombo, const BYTE *rows, DWORD cb, BOOL (*keep)(LONG id))
{
    HWND h = GetDlgItem(hDlg, idCombo);
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    // A row size of 48 or less has no room for a name and ends the loop at once, which also covers
    // a size of 0.
    for (const BYTE *r = rows; r && cb > 48 && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        if (keep && !keep(RowId(r)))
            continue;
        WCHAR name[49];
        RowName(r, cb, name);
        // The row pointer goes to the index the combo reports, which in a sorted list need not be
        // the last one.
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
    // Index -1 is the selection field; the loop below sets the list items to the same height.
    SendMessageW(h, CB_SETITEMHEIGHT, (WPARAM)-1, 32);
    int n = (int)SendMessageW(h, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++)
        SendMessageW(h, CB_SETITEMHEIGHT, (WPARAM)i, 32);
}

// Poster ids 7 to 9 stay only if the feature set offers posters; without a feature set they are
// dropped. Other ids are kept.
BOOL KeepNup(LONG id)
{
    const FEATURESET *fs = Fs();
    return !(id >= 7 && id <= 9) || (fs && fs->caps.bPoster);
}

void FillNup(HWND hDlg, PAGECTX *pCtx)
{
    DWORD cb = 0;
    const BYTE *rows = NupRows(hDlg, pCtx, &cb);
    FillCombo(hDlg, IDC_NUP, rows, cb, KeepNup);
}

void FillOrder(HWND hDlg, const OEMDEV *o)
{
    DWORD cb = 0;
    const BYTE *rows = OrderRows(o, &cb);
    FillCombo(hDlg, IDC_PAGE_ORDER, rows, cb, nullptr);
}

// Selects the first row with that id. Without a match, index -1 clears the selection, which Ok
// later treats as no choice.
void SelectById(HWND hDlg, LONG idCombo, LONG value)
{
    HWND h = GetDlgItem(hDlg, idCombo);
    int n = (int)SendMessageW(h, CB_GETCOUNT, 0, 0), at = -1;
    for (int i = 0; i < n && at < 0; i++)
        if (ItemDataOptionId(SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0)) == value)
            at = i;
    SendMessageW(h, CB_SETCURSEL, (WPARAM)at, 0);
}

// The id of the chosen row; FALSE without a choice.
BOOL Chosen(HWND hDlg, LONG idCombo, LONG *pId)
{
    HWND h = GetDlgItem(hDlg, idCombo);
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (data == CB_ERR || !data)
        return FALSE;
    LONG id = ItemDataOptionId(data);
    // A negative id counts as no choice. The caller's variable is written only on success.
    if (id < 0)
        return FALSE;
    *pId = id;
    return TRUE;
}

void Visibility(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    // A poster counts as a single page here: it shows the IDC_PASTE_BORDER check box and hides the
    // order and border controls.
    BOOL nup = NupNoPoster(o) != 0;
    ShowDlgItem(hDlg, IDC_PASTE_BORDER, !nup);
    for (LONG id : {IDC_PAGE_ORDER_LABEL, IDC_PAGE_ORDER, IDC_PASTE_BORDER_CHECK, IDC_BORDER_KIND})
        ShowDlgItem(hDlg, id, nup);
    if (nup)
        EnableWindow(GetDlgItem(hDlg, IDC_BORDER_KIND), o->bNupBorder_ui != 0);
    // Filling empties a combo and loses its selection, so each fill is followed by a selection
    // from the record.
    FillNup(hDlg, pCtx);
    SelectNupCombo(hDlg, pCtx);
    FillOrder(hDlg, o);
    SelectById(hDlg, IDC_PAGE_ORDER, o->nPageLayout);
    // Runs last, so the EnableWindow call above cannot undo what this loop sets.
    RunReadOnlyLoop(hDlg, &kDialog, pCtx);
}

// The order is put in step with the pages per sheet before the lists show
// it; what Cancel restores includes it.
void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    AdjustNupLayout(o);
    RetakeDialogOpeningRecord(hDlg);
}

// A preview painted while the rules ask shows what was there before.
void HoldNupPreview(HWND, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    // Both values are held because a new pages-per-sheet value can change the order too, through
    // KeepPosterAndOrder.
    SetPaperViewPending(pCtx, PVPAP_NNUP, TRUE, o->nNup);
    SetPaperViewPending(pCtx, PVPAP_PAGELAYOUT, TRUE, o->nPageLayout);
}

// Holds the order alone, since choosing an order leaves the pages per sheet as they are.
void HoldOrderPreview(HWND, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (o)
        SetPaperViewPending(pCtx, PVPAP_PAGELAYOUT, TRUE, o->nPageLayout);
}

// Serves both combos, so it releases both values whichever of them was held.
void ReleasePreview(HWND, PAGECTX *pCtx)
{
    SetPaperViewPending(pCtx, PVPAP_NNUP, FALSE, 0);
    SetPaperViewPending(pCtx, PVPAP_PAGELAYOUT, FALSE, 0);
}

// The poster's page count goes with the pages per sheet, the order with
// their group.
void KeepPosterAndOrder(OEMDEV *o)
{
    // Codes 7, 8 and 9 give 2, 3 and 4; other values give 1.
    o->byPosterPages = (BYTE)(o->nNup >= 7 && o->nNup <= 9 ? o->nNup - 5 : 1);
    AdjustNupLayout(o);
}

// New pages per sheet move the binding and the layout mode with them.
BOOL FollowNup(HWND, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return TRUE;
    UpdateBindingPos(pCtx);
    AdjustNupLayout(o);
    AdjustLayoutMode(Fs(), o);
    return TRUE;
}

// The pages-per-sheet list leaves out the posters the model has not
// (Visibility fills it so).
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// The table ends at the empty row. A row that sets a hold in pfnBeforeSet needs ReleasePreview in
// pfnAfterRules, or the preview would go on using the held values. The border row has no such pair
// because it changes neither held value.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_PAGES_PER_SHEET, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_NUP, .nKind = PAGECTL_COMBO, FIELD(nNup), .pfnRows = NupRows, .nCapability = -1,
     .pszClipLabel = WSTR("Nup Combo"), .pfnAfterSet = KeepPosterAndOrder, .pfnAfterChange = FollowNup,
     .pfnBeforeSet = HoldNupPreview, .pfnAfterRules = ReleasePreview, .nClipMargin = PAGECLIP_PICTURE},
    {.nCtrlId = IDC_PAGE_ORDER, .nKind = PAGECTL_COMBO, FIELD(nPageLayout), .pfnRows = OrderRowsOf,
     .nCapability = -1, .pszClipLabel = WSTR("NupStyle Combo"), .pfnBeforeSet = HoldOrderPreview,
     .pfnAfterRules = ReleasePreview, .nClipMargin = PAGECLIP_PICTURE},
    {.nCtrlId = IDC_BORDER_KIND, .nKind = PAGECTL_COMBO, FIELD(bPageBorder), .pfnRows = BorderRowsOf,
     .nCapability = -1, .pszClipLabel = WSTR("BorderLine Combo"), .nClipMargin = PAGECLIP_PICTURE},
    {.nCtrlId = IDC_PASTE_BORDER, .nKind = PAGECTL_CHECK, FIELD(nPosterMarginLine), .nCapability = -1},
    {.nCtrlId = IDC_PASTE_BORDER_CHECK, .nKind = PAGECTL_CHECK, FIELD(bNupBorder_ui), .nCapability = -1},
    {.nCtrlId = IDC_PAGE_ORDER_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {},
};
#undef FIELD

// OK: a shown combo without a choice keeps the dialog open with the focus
// on it (the rows stored every field as it was chosen).
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return TRUE;
    LONG v;
    if (!Chosen(hDlg, IDC_NUP, &v)) {
        FocusDlgItem(hDlg, IDC_NUP);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1);
        return FALSE;
    }
    // With a single page or a poster the order and border combos are hidden, so a missing choice
    // there must not block OK.
    if (NupNoPoster(o) == 0)
        return TRUE;
    for (LONG id : {(LONG)IDC_PAGE_ORDER, (LONG)IDC_BORDER_KIND})
        if (!Chosen(hDlg, id, &v)) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
    return TRUE;
}

// The page-order picture row of an option id.
int OrderStripRow(const OEMDEV *o, LONG id)
{
    int group = GetNupStyleGroup(o);
    if (group == 0)
        return id == 1 ? 3 : id == 0 ? 1 : 0;
    if (group == 1)
        return id == 3 ? 2 : 0;
    BYTE nup = NupNoPoster(o);
    // Codes 1 and 3 swap the orientation of the picture. With nOrientation 1, nNup 3 and id 5 the
    // landscape table gives 9; with another orientation the portrait table gives 8.
    BOOL portrait = (o->nOrientation == 1 && (nup == 2 || nup == 4 || nup == 5)) ||
                    (o->nOrientation != 1 && (nup == 1 || nup == 3));
    // Indexed by id - 4, valid only for ids 4 to 7. The pictures do not follow id order: id 5 uses
    // 8 and 9, id 6 uses 6 and 7.
    static const int kPort[4] = {4, 8, 6, 10}, kLand[4] = {5, 9, 7, 11};
    if (id < 4 || id > 7)
        return 0;
    return portrait ? kPort[id - 4] : kLand[id - 4];
}

// The border-kind picture row of an option id.
int BorderStripRow(const OEMDEV *o, LONG id)
{
    const FEATURESET *fs = Fs();
    BOOL portrait = o->nOrientation == 1;
    // The else keeps this to one turn: a booklet that also has nNup 1 or 3 is turned once, not
    // back again.
    if (o->nDuplex == 3 && fs && fs->caps.bBookletPrint)
        portrait = !portrait;
    else if (o->bNup && (o->nNup == 1 || o->nNup == 3))
        portrait = !portrait;
    // Id 1 uses pictures 0 and 1, any other id 2 and 3; the odd one is landscape.
    return (portrait ? 0 : 1) + (id != 1 ? 2 : 0);
}

void ItemText(const DRAWITEMSTRUCT *pdis, WCHAR *text)
{
    text[0] = 0;
    // CB_GETLBTEXT takes no buffer size, so the length is asked first; a text of CTRLTEXT_CCH
    // characters or more is left empty.
    if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
        SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
}

void DrawStripItem(const DRAWITEMSTRUCT *pdis, const OEMDEV *o, BOOL order)
{
    // Item -1 means the combo has no item to draw, so only the focus is shown.
    if (pdis->itemID == (UINT)-1) {
        DrawItemFocusRect(pdis);
        return;
    }
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        DrawItemBackground(pdis);
        LRESULT data = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        if (data != CB_ERR && data) {
            LONG id = ItemDataOptionId(data);
            WCHAR text[CTRLTEXT_CCH + 1];
            ItemText(pdis, text);
            if (order) {
                int group = GetNupStyleGroup(o);
                if (group >= 0 && group <= 2)
                    DrawItemStripBitmapText(pdis, 5191, 5190, OrderStripRow(o, id), text, 32, 32);
            } else
                DrawItemStripBitmapText(pdis, 1008, 1007, BorderStripRow(o, id), text, 32, 32);
        }
    }
    // Comes after the painting because the background covers an earlier focus frame; an item that
    // still has the focus gets it again.
    if ((pdis->itemAction & ODA_FOCUS) || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    switch (pdis->CtlID) {
    case IDC_NUP:
        DrawNupComboItem(hDlg, pdis);
        return TRUE;
    case IDC_PREVIEW:
        // The paper with the pages laid out, whatever view the sheet's tabs
        // show: the picture is there to show the layout this dialog sets.
        DrawPaperView(pdis->hDC, &pdis->rcItem, pCtx);
        return TRUE;
    case IDC_PAGE_ORDER:
    case IDC_BORDER_KIND:
        // Without a record nothing is painted, but the message still counts as handled.
        if (o)
            DrawStripItem(pdis, o, pdis->CtlID == (UINT)IDC_PAGE_ORDER);
        return TRUE;
    default:
        return FALSE;
    }
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_STYLESETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_NUPSTYLE, .dwHelpContext = 2200,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Combination Details Dialog"), .pfnInit = Init, .pfnRefresh = Visibility,
    .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

} // namespace

void DrawNupComboItem(HWND hWnd, const DRAWITEMSTRUCT *pdis)
{
    if (!pdis)
        return;
    if (pdis->itemID == (UINT)-1) {
        DrawItemFocusRect(pdis);
        return;
    }
    PAGECTX *pCtx = GetPageCtxOrDummy(hWnd);
    const OEMDEV *o = GetPageOEMDev(pCtx);
    // Without a record the portrait pictures are used.
    BOOL portrait = !o || o->nOrientation == 1;
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        DrawItemBackground(pdis);
        LRESULT data = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        if (data != CB_ERR && data) {
            WCHAR text[CTRLTEXT_CCH + 1];
            ItemText(pdis, text);
            int row = NupStripRow(ItemDataOptionId(data), portrait, pCtx);
            DrawItemStripBitmapText(pdis, 6050, 6051, row, text, 32, 32);
        }
    }
    if ((pdis->itemAction & ODA_FOCUS) || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
}

// Without a record, or when no row matches nNup, the selection is cleared. CB_SETCURSEL then
// answers CB_ERR, so that result alone does not prove a failure.
LRESULT SelectNupCombo(HWND hWnd, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    HWND h = GetDlgItem(hWnd, IDC_NUP);
    int n = (int)SendMessageW(h, CB_GETCOUNT, 0, 0), at = -1;
    for (int i = 0; o && i < n && at < 0; i++) {
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (data != CB_ERR && data && ItemDataOptionId(data) == o->nNup)
            at = i;
    }
    return SendMessageW(h, CB_SETCURSEL, (WPARAM)at, 0);
}

INT_PTR CALLBACK NupStyleDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Windows sends this for fixed-height owner-drawn combos before WM_INITDIALOG, so the answer
    // must not depend on anything the page sets up there. The height matches the one FillCombo
    // sets.
    if (uMsg == WM_MEASUREITEM && lParam) {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (mis->CtlType == ODT_COMBOBOX &&
            (mis->CtlID == (UINT)IDC_NUP || mis->CtlID == (UINT)IDC_PAGE_ORDER || mis->CtlID == (UINT)IDC_BORDER_KIND)) {
            mis->itemHeight = 32;
            return TRUE;
        }
    }
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenStyleSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_STYLESETTING, NupStyleDlgProc, pCtx);
}
