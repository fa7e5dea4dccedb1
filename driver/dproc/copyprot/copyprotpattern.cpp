/* The pattern page of the copy-protect dialog (template 2145, or 192 for
 * the short form of dialog type 2): the composition method, the copy-protect
 * pattern's effect, placement and background, and the stamp's placement.
 * The colour lists and their adjustment buttons stay hidden, so the colours
 * keep what the record holds. */
#include "copyprot/copyprot.h"
#include "copyprot/copyprotlists.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pagewnd.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <initializer_list>
#include <string.h>

namespace {

// Gives a table row the offset and width of an OEMDEV member, so that code handed only the row can
// reach the field.
#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

// The five row functions differ only in the list they name. They ignore the window and the
// context, which is why FillList can pass NULL for the context.
const BYTE *EffectRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_CP_EFFECT, pcb);
}
const BYTE *CpPlacementRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_CP_PLACEMENT, pcb);
}
const BYTE *CpColorRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_CP_COLOR, pcb);
}
const BYTE *SsPlacementRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_SS_PLACEMENT, pcb);
}
const BYTE *SsColorRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return CopyProtectListRows(OPTLIST_CPE_SS_COLOR, pcb);
}

/* The lists every form of the page selects and stores. */
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_CPE_CP_EFFECTLIST, .nKind = PAGECTL_COMBO, FIELD(nPattern), .pfnRows = EffectRows, .nCapability = -1,
     .nItemHeight = 32, .pszClipLabel = WSTR("Effect")},
    {.nCtrlId = IDC_CPE_CP_PLACEMENTLIST, .nKind = PAGECTL_COMBO, FIELD(nCPE_CP_Placement), .pfnRows = CpPlacementRows,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("Placement")},
    {.nCtrlId = IDC_CPE_CP_COLORLIST, .nKind = PAGECTL_COMBO, FIELD(nCPE_CP_Color), .pfnRows = CpColorRows, .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Color")},
    {},
};
/* The stamp's lists: only the full page selects and stores them. */
const PAGECTRL kStampCtrls[] = {
    {.nCtrlId = IDC_CPE_SS_PLACEMENTLIST, .nKind = PAGECTL_COMBO, FIELD(nCPE_SS_Placement), .pfnRows = SsPlacementRows,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("Placement")},
    {.nCtrlId = IDC_CPE_SS_DENSITY_COMBO, .nKind = PAGECTL_COMBO, FIELD(nCPE_SS_Color), .pfnRows = SsColorRows, .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("Color")},
    {},
};
// The 0 ends the list. Both page definitions point at it, so a change here reaches the full and
// the short form.
const LONG kReadOnly[] = {IDC_CPE_COPYPROTECT, IDC_CPE_STAMP, IDC_CPE_COPYPROTECTSETTING, IDC_CPE_CP_EFFECT, IDC_CPE_CP_EFFECTLIST, IDC_CPE_CP_PLACEMENT, IDC_CPE_CP_PLACEMENTLIST, IDC_CPE_CP_PATTERN, IDC_CPE_PATTERNCOMBO, IDC_CPE_CP_COLOR, IDC_CPE_CP_COLORLIST,
                          IDC_CPE_STAMPSETTING, IDC_CPE_SS_PLACEMENT, IDC_CPE_SS_PLACEMENTLIST, IDC_CPE_SS_COLOR, IDC_CPE_SS_DENSITY_COMBO, IDC_DEFAULT, 0};
// Pairs of control id and help topic, closed by 0, 0. A label shares the topic of its list, and -1
// marks the picture as having no help.
const DWORD kHelp[] = {IDC_CPE_COPYPROTECT_ICON, (DWORD)-1, IDC_CPE_COPYPROTECT, 4870, IDC_CPE_STAMP, 4880, IDC_CPE_COPYPROTECTSETTING, 4890, IDC_CPE_CP_EFFECT, 4900, IDC_CPE_CP_EFFECTLIST, 4900, IDC_CPE_CP_PLACEMENT, 4910,
                       IDC_CPE_CP_PLACEMENTLIST, 4910, IDC_CPE_CP_PATTERN, 4920, IDC_CPE_PATTERNCOMBO, 4920, IDC_CPE_CP_COLOR, 4930, IDC_CPE_CP_COLORLIST, 4930, IDC_CPE_CP_COLORSETTING, 4940, IDC_CPE_STAMPSETTING, 4950,
                       IDC_CPE_SS_PLACEMENT, 4960, IDC_CPE_SS_PLACEMENTLIST, 4960, IDC_CPE_SS_COLOR, 4970, IDC_CPE_SS_DENSITY_COMBO, 4970, IDC_CPE_SS_COLORSETTING, 4980, IDC_DEFAULT, 9510, 0, 0};

// Declared ahead because Def chooses between the two, while their definitions need Init, Refresh,
// Command and DrawItem from further down.
extern const PAGEDEF kFullPage, kShortPage;

LONG DlgType()
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    return pfs ? pfs->caps.nCopyProtect_DlgType : 0;
}

// True for type 1 alone, which is not the opposite of the short page. For type 0 Def still gives
// kFullPage, but Select and Leave pass over the method, where it is stored, the background pattern
// and the stamp's lists.
bool Full()
{
    return DlgType() == 1;
}

const PAGEDEF *Def()
{
    // Must agree with the frame's OnInit, which creates the page from the short template for type
    // 2 and from the full one otherwise.
    return DlgType() == 2 ? &kShortPage : &kFullPage;
}

// The method's picture follows the method, whatever the rules answered.
void RedrawMethodPicture(HWND hDlg, PAGECTX *)
{
    InvalidateRect(GetDlgItem(hDlg, IDC_CPE_COPYPROTECT_ICON), NULL, TRUE);
}

/* What the full page changes through the page engine: the composition
 * method and the stamp's lists. */
const PAGECTRL kFullCtrls[] = {
    {.nCtrlId = IDC_CPE_COPYPROTECT, .nKind = PAGECTL_RADIO, FIELD(bCompositeMethod), .nCapability = -1, .nValue = 1,
     .pfnAfterRules = RedrawMethodPicture},
    {.nCtrlId = IDC_CPE_STAMP, .nKind = PAGECTL_RADIO, FIELD(bCompositeMethod), .nCapability = -1, .nValue = 0,
     .pfnAfterRules = RedrawMethodPicture},
    kStampCtrls[0],
    kStampCtrls[1],
    {},
};

void FillList(HWND hDlg, const PAGECTRL *c)
{
    HWND h = GetDlgItem(hDlg, c->nCtrlId);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    DWORD cb = 0;
    const BYTE *rows = c->pfnRows(hDlg, NULL, &cb);
    // The walk ends at the first row whose keyword starts with a zero byte. A missing list comes
    // back as null rows and size 0, which leaves the combo empty.
    for (const BYTE *r = rows; r && cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        WCHAR name[49] = {};
        GetRowName(r, name);
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        // The item data is the row itself: StoreList reads the id from it and DrawItem the picture
        // and marker.
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
}

// Without a selection, or with an item that has no row, the field keeps its value. The id is read
// from the selected row and stored through the offset and width that c carries.
void StoreList(HWND hDlg, OEMDEV *pOem, const PAGECTRL *c)
{
    HWND h = GetDlgItem(hDlg, c->nCtrlId);
    LRESULT sel = h ? SendMessageW(h, CB_GETCURSEL, 0, 0) : -1;
    LRESULT d = sel >= 0 ? SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0) : 0;
    if (sel >= 0 && d && d != CB_ERR) {
        LONG id;
        memcpy(&id, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof id);
        SetPageField(pOem, c, id);
    }
}

void SetRadios(HWND hDlg, const OEMDEV *pOem)
{
    // CheckDlgButton does not clear the other button of a pair, so both are set each time. Any
    // nonzero method counts as copy-protect.
    CheckDlgButton(hDlg, IDC_CPE_COPYPROTECT, pOem->bCompositeMethod ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, IDC_CPE_STAMP, pOem->bCompositeMethod ? BST_UNCHECKED : BST_CHECKED);
}

// The combos must be filled before this runs, since it can only select items that are already
// there. ShowAll keeps that order.
void Select(HWND hDlg, const OEMDEV *pOem)
{
    SetRadios(hDlg, pOem);
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        SetPageControl(hDlg, c, pOem);
    if (!Full())
        return;
    SelectBackPatternCombo(hDlg, GetStoredPageCtx(hDlg));
    for (const PAGECTRL *c = kStampCtrls; c->nCtrlId; c++)
        SetPageControl(hDlg, c, pOem);
}

void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // The short page has no method to choose and holds only the pattern's
    // settings: they stay editable whatever method the record holds.
    BOOL m = DlgType() == 2 || pOem->bCompositeMethod != 0;
    // The loop relies on the pattern group's controls having consecutive ids up to 2158, and the
    // next loop relies on the same for the stamp group up to 2162. On a full page with method 0, m
    // is FALSE: the pattern group is disabled and the stamp group enabled.
    for (int id = IDC_CPE_COPYPROTECTSETTING; id <= 2158; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, id), m);
    for (int id = IDC_CPE_STAMPSETTING; id <= 2162; id++)
        EnableVisibleWnd(GetDlgItem(hDlg, id), !m);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_CPE_SS_DENSITY_COMBO), !m);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_CPE_SS_COLORSETTING), !m);
    // Hidden again on each refresh, after the enabling above. The colour lists are still filled
    // and selected, so what Leave reads from a hidden list is the colour that was selected from
    // the record.
    for (int id : {IDC_CPE_CP_COLOR, (int)IDC_CPE_CP_COLORLIST, (int)IDC_CPE_CP_COLORSETTING, IDC_CPE_SS_COLOR, (int)IDC_CPE_SS_DENSITY_COMBO, (int)IDC_CPE_SS_COLORSETTING})
        ShowDlgItem(hDlg, id, FALSE);
}

// Fills first, then selects from the record, then enables and hides. It runs at creation and again
// at each CPM_ENTERPAGE, so the page shows the record as it stands at that moment.
void ShowAll(HWND hDlg, PAGECTX *pCtx)
{
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        FillList(hDlg, c);
    FillBackPatternCombo(hDlg);
    for (const PAGECTRL *c = kStampCtrls; c->nCtrlId; c++)
        FillList(hDlg, c);
    if (const OEMDEV *pOem = GetPageOEMDev(pCtx))
        Select(hDlg, pOem);
    RefreshPage(hDlg, Def(), pCtx);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    ShowAll(hDlg, pCtx);
}

// Copies the controls into the record when the page is left. This is where the effect, the
// pattern's placement and its colour are stored, as the page engine's tables do not hold them.
void Leave(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // Skipped on the short page, which has no method buttons: reading them there would give 0 and
    // overwrite the method in the record.
    if (Full())
        pOem->bCompositeMethod = IsDlgButtonChecked(hDlg, IDC_CPE_COPYPROTECT) == BST_CHECKED ? 1 : 0;
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        StoreList(hDlg, pOem, c);
    if (!Full())
        return;
    StoreBackPatternCombo(hDlg, pCtx);
    for (const PAGECTRL *c = kStampCtrls; c->nCtrlId; c++)
        StoreList(hDlg, pOem, c);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    const PAGEDEF *pDef = Def();
    if (code == CBN_SELENDOK && id == IDC_CPE_PATTERNCOMBO) {
        // Only the device's patterns are stored: another row leaves the
        // pattern as it was, which a row of the table does not say.
        BYTE old = pOem->nBackPattern;
        // The choice goes into the record before the rules are asked. If they undo it, the old
        // value is put back and the combo is selected again from the record.
        StoreBackPatternCombo(hDlg, pCtx);
        LONG r = CheckPageConstraints(hDlg, id);
        if (IsConstraintUndone(r)) {
            pOem->nBackPattern = old;
            SelectBackPatternCombo(hDlg, pCtx);
        }
        RefreshPage(hDlg, pDef, pCtx);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        const OEMDEV *d = GetDefaultOEMDev(pCtx);
        // The fields are copied one by one, so the rest of the record, such as the chosen stamp
        // string, stays as it is. The densities and the contrast are reset too, though no list of
        // this page stores them. Without defaults the record is only shown again.
        if (d) {
            pOem->bCompositeMethod = d->bCompositeMethod;
            pOem->nPattern = d->nPattern;
            pOem->nBackPattern = d->nBackPattern;
            pOem->nCPE_CP_Placement = d->nCPE_CP_Placement;
            pOem->nCPE_CP_Color = d->nCPE_CP_Color;
            pOem->nCPE_SS_Placement = d->nCPE_SS_Placement;
            pOem->nCPE_SS_Color = d->nCPE_SS_Color;
            pOem->nCPE_CP_Density = d->nCPE_CP_Density;
            pOem->nCPE_CP_Contrast = d->nCPE_CP_Contrast;
            pOem->nCPE_SS_Density = d->nCPE_SS_Density;
        }
        Select(hDlg, pOem);
        CheckPageConstraints(hDlg, 0);
        if (Full())
            InvalidateRect(GetDlgItem(hDlg, IDC_CPE_COPYPROTECT_ICON), NULL, TRUE);
        RefreshPage(hDlg, pDef, pCtx);
        return TRUE;
    }
    case IDC_CPE_CP_COLORSETTING:
        // The last argument picks the stamp's colours when TRUE and the pattern's when FALSE.
        // After OK the colour list is selected again from the record. The indexes, 2 here and 1
        // below, tie this to the order of kCtrls and kStampCtrls.
        if (OpenCopyProtectColorDlg(hDlg, pCtx, FALSE) == IDOK)
            SetPageControl(hDlg, &kCtrls[2], pOem);
        return TRUE;
    case IDC_CPE_SS_COLORSETTING:
        if (OpenCopyProtectColorDlg(hDlg, pCtx, TRUE) == IDOK)
            SetPageControl(hDlg, &kStampCtrls[1], pOem);
        return TRUE;
    default:
        return FALSE;
    }
}

/* The colour swatch of a colour id; 0 for none. */
UINT Swatch(LONG id)
{
    // Ids 1, 6 and 7 have a bitmap of their own. For any other id the 0 sends DrawItem on to
    // DrawItemSysIconText.
    switch (id) {
    case 1:
        return 1068;
    case 6:
        return 1071;
    case 7:
        return 1069;
    default:
        return 0;
    }
}

void DrawPicture(HWND hDlg, const DRAWITEMSTRUCT *pdis)
{
    const OEMDEV *pOem = GetPageOEMDev(GetPageCtxOrDummy(hDlg));
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pOem || !pUi || !pUi->hImgRes)
        return;
    BOOL m = pOem->bCompositeMethod != 0;
    // Image and mask are loaded as a pair for the method, so both ids must follow the same test of
    // m.
    HBITMAP hImage = LoadBitmapW(pUi->hImgRes, MAKEINTRESOURCEW(m ? 11110 : 11108));
    HBITMAP hMask = LoadBitmapW(pUi->hImgRes, MAKEINTRESOURCEW(m ? 11111 : 11109));
    HDC mem = CreateCompatibleDC(pdis->hDC);
    BITMAP bm = {};
    if (hImage && hMask && mem && GetObjectW(hImage, sizeof bm, &bm)) {
        // Centred across and aligned to the top: a 64 wide bitmap in a 100 wide item starts 18
        // from the left.
        int x = pdis->rcItem.left + ((pdis->rcItem.right - pdis->rcItem.left) - bm.bmWidth) / 2;
        int y = pdis->rcItem.top;
        HGDIOBJ old = SelectObject(mem, hMask);
        // First the mask is ANDed in, which keeps the background where the mask is white and
        // blackens it where it is black. Then the image is XORed over it. A background of C0 under
        // mask FF and image 00 stays C0; under mask 00 and image 35 it becomes 35.
        BitBlt(pdis->hDC, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
        SelectObject(mem, hImage);
        BitBlt(pdis->hDC, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCINVERT);
        // The old bitmap goes back into the DC first, because a bitmap cannot be deleted while it
        // is selected. The handles are then freed one by one, since any of them may be null.
        SelectObject(mem, old);
    }
    if (mem)
        DeleteDC(mem);
    if (hImage)
        DeleteObject(hImage);
    if (hMask)
        DeleteObject(hMask);
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    LONG ctl = (LONG)pdis->CtlID;
    if (ctl == IDC_CPE_COPYPROTECT_ICON) {
        DrawPicture(hDlg, pdis);
        return TRUE;
    }
    if (ctl != IDC_CPE_CP_EFFECTLIST && ctl != IDC_CPE_CP_PLACEMENTLIST && ctl != IDC_CPE_SS_PLACEMENTLIST && ctl != IDC_CPE_CP_COLORLIST && ctl != IDC_CPE_SS_DENSITY_COMBO)
        return FALSE;
    // An itemID of -1 means that there is no item to draw, so only the focus rectangle below is
    // drawn. A pure focus change skips the repaint as well.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        LRESULT d = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        const OPTIONITEM *row = d && d != CB_ERR ? (const OPTIONITEM *)d : NULL;
        LONG id = row ? row->nId : -1;
        WCHAR text[64] = {};
        // The text is fetched only if it fits into 64 characters with its terminator; a longer one
        // is drawn as empty.
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < 63)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        // Chooses picture 0 or 1 of a strip. Any other id, and the -1 of an item without a row,
        // uses picture 0.
        LONG row01 = id == 0 || id == 1 ? id : 0;
        // The order of the branches matters: an unavailable stamp colour is drawn with its marker
        // before Swatch is asked, so it gets no swatch even if its id has one.
        if (ctl == IDC_CPE_CP_EFFECTLIST)
            DrawItemStripBitmapText(pdis, 11106, 11107, row01, text, 32, 32);
        else if (ctl == IDC_CPE_CP_PLACEMENTLIST || ctl == IDC_CPE_SS_PLACEMENTLIST)
            DrawItemStripBitmapText(pdis, 11104, 11105, row01, text, 32, 32);
        else if (ctl == IDC_CPE_SS_DENSITY_COMBO && row && row->nUnavailable)
            DrawItemSysIconText(pdis, row->wMarker, text);
        else if (Swatch(id))
            DrawItemStripBitmapText(pdis, Swatch(id), 1063, 0, text, 16, 16);
        else
            DrawItemSysIconText(pdis, 0, text);
    }
    // DrawFocusRect is an XOR, so a second call on the same rectangle removes it. A focus change
    // therefore toggles it, while after a repaint, which wiped it out, it is drawn again only if
    // the list has the focus.
    if (pdis->itemAction == ODA_FOCUS || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem) ||
        pdis->itemID == (UINT)-1)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

/* The measures of the owner-drawn lists come from both tables. */
const PAGECTRL kAllCtrls[] = {
    kCtrls[0], kCtrls[1], kCtrls[2], kStampCtrls[0], kStampCtrls[1], {},
};

// Only the method buttons and the stamp's lists are given to the engine through pCtrls.
const PAGEDEF kFullPage = {
    .nTemplateId = IDD_COPYPROTECTPATTERNPAGE, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_COPYPROTECTEDIT,
    .dwHelpContext = 4700, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kFullCtrls,
    .pszClipName = WSTR("Copy Protect: Composite Method"), .pfnInit = Init, .pfnRefresh = Refresh,
    .pfnCommand = Command, .pfnDrawItem = DrawItem,
};
// Has no pCtrls, so the settings of the short page reach the record through Leave, the colour
// dialog or the default button.
const PAGEDEF kShortPage = {
    .nTemplateId = IDD_COPYPROTECTCOLORPANEL, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_COPYPROTECTEDIT,
    .dwHelpContext = 4700, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly,
    .pszClipName = WSTR("Copy Protect: Composite Method"), .pfnInit = Init, .pfnRefresh = Refresh,
    .pfnCommand = Command, .pfnDrawItem = DrawItem,
};

} // namespace

INT_PTR CALLBACK CopyProtectPatternPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Windows asks for the heights while the dialog's controls are being created, before
    // WM_INITDIALOG. They therefore come from a constant table that needs no page context: 32 for
    // the lists with pictures, 16 for the colours.
    if (uMsg == WM_MEASUREITEM) {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        for (const PAGECTRL *c = kAllCtrls; c->nCtrlId; c++)
            if (mis && mis->CtlType == ODT_COMBOBOX && (UINT)c->nCtrlId == mis->CtlID) {
                mis->itemHeight = (UINT)c->nItemHeight;
                return TRUE;
            }
    }
    INT_PTR r = RunPageProc(Def(), hDlg, uMsg, wParam, lParam);
    // Read after the engine has handled the message. Without a context the two page messages do
    // nothing here and the engine's answer is returned.
    PAGECTX *pCtx = GetStoredPageCtx(hDlg);
    if (uMsg == CPM_ENTERPAGE && pCtx) {
        // The rules run before ShowAll, so the controls are filled and selected after them and not
        // before.
        DoConstraints(0, hDlg, NULL, 0, -1);
        ShowAll(hDlg, pCtx);
        return TRUE;
    }
    if (uMsg == CPM_LEAVEPAGE && pCtx) {
        Leave(hDlg, pCtx);
        // 0 tells the frame's LeavePage that the page may be left; this page does not refuse.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    return r;
}
