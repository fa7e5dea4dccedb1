// The Watermark Setting dialog.
#include "wmdlg/wmdlg.h"
#include "stores/wmstore.h"
#include "sheetstore/wmsheet.h"
#include "drawitem.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "pageframe/cliptest.h"
#include "pageframe/dispstr.h"
#include "pageframe/editrule.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "ui/sliderticks.h"
#include "pageframe/wmpreview.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/prnquery.h"

#include <commctrl.h>
#include <prsht.h>
#include <string>
#include <string.h>
#include <vector>
#include "res/pdresid.h"

namespace {

typedef std::basic_string<WCHAR> WStr;

// Controls.
const UINT kSwitchMsg = WM_USER + 512;
const LONG kTemplate = 111;

#pragma pack(push, 1)
// One row of the list box. The block comes from LocalAlloc and its pointer is the row's item data,
// so the dialog owns it until OnDelete or FreeItems frees it. A watermark being edited exists
// three times: in the controls, in the page record's WmkInfo and here. StoreEdits takes it from
// the controls to WmkInfo, CommitAndSwitch from WmkInfo to this block, and Ok copies the blocks
// into the sheet's lists.
struct WmItem {
    DWORD bPublic;
    WMARKINFO rec;
};
#pragma pack(pop)
// With byte packing this is 4 bytes of bPublic and 449 of WMARKINFO. A change of the record's size
// stops the build here.
static_assert(sizeof(WmItem) == 453, "list item block");

// What one open dialog keeps beside the record, on its window.
struct WmDlg {
    BOOL bPublic = FALSE;  // sharing state of the current watermark
    // Off for an application's document sheet on a connected printer, even when the user has the
    // right. The enabling rules and OnNewAdd go by this one.
    BOOL bAdmin = FALSE;   // may change public watermarks
    // The printer's administrator right alone. IconRow picks the tool tips by it, so tips and
    // enabled controls can follow different answers.
    BOOL bAdminPlain = FALSE;
    int nPublic = 0, nPrivate = 0;
    BOOL bAdding = FALSE;
    BOOL bStarted = FALSE; // the current entry chosen once the combos are filled
    // A counter and not a flag, so that one filling step may run inside another. Each increment
    // needs its decrement, or Command would ignore edits for the rest of the dialog.
    int nFilling = 0;      // controls being set from the record: no handling
    WMKDRAWINFO draw;
    // Made by Init and destroyed on WM_DESTROY.
    HWND hTipY = NULL, hTipX = NULL;
};

// The dialog's, made on first use (h is the dialog's window).
WmDlg &State(HWND h)
{
    // The reference holds until WM_DESTROY deletes the state. A call after that would make a new,
    // empty one.
    WmDlg *p = GetDlgState<WmDlg>(h);
    return p ? *p : *NewDlgState<WmDlg>(h);
}

// NULL when the model could not be created; callers test it and then leave out what needs the
// model.
PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

// Offset and size of a one-byte field of the watermark, counted from the start of OEMDEV because
// the page controls are bound to that whole record.
#define WFIELD(f) .wOffset = (WORD)(offsetof(OEMDEV, WmkInfo) + offsetof(WMARKINFO, f)), .cbField = (WORD)1

// The style and frame rows of the model with the values the record keeps,
// built for each dialog and kept on its window until it goes (its combo
// boxes point into them).
struct WmRows {
    std::vector<BYTE> style, frame;
    DWORD styleCb = 0, frameCb = 0;
};

// Finds the named option list in the model's index and copies its rows to buf, with each row's nId
// replaced by the value map gives for its keyword. The "WM_Style" row with keyword WM_Style_B gets
// 3, which is what RowValue later reads back for nStyle. Gives NULL and a row size of 0 when there
// is no model or no such list.
const BYTE *MappedRows(const char *list, std::vector<BYTE> &buf, DWORD *pcb, LONG (*map)(LPCSTR))
{
    *pcb = 0;
    PDUIMODEL *pUi = Ui();
    if (!pUi)
        return NULL;
    for (const OPTLISTINDEX *x = pUi->OptIndex; x->pszKeyword && x->pszKeyword[0]; x++) {
        if (strcmp(x->pszKeyword, list) != 0 || !x->pList || !x->cbRow)
            continue;
        const BYTE *p = (const BYTE *)x->pList;
        DWORD cb = x->cbRow;
        buf.clear();
        // A row whose keyword is empty ends the model's table.
        for (; p[offsetof(OPTIONITEM, szKeyword)]; p += cb) {
            size_t at = buf.size();
            buf.insert(buf.end(), p, p + cb);
            // One byte longer than the 32 that are copied, so a keyword that fills its field is
            // still terminated.
            CHAR kw[33];
            memcpy(kw, p + offsetof(OPTIONITEM, szKeyword), 32);
            kw[32] = 0;
            LONG v = map(kw);
            // Copied bytewise, because a row in the byte buffer need not be aligned for a LONG.
            memcpy(&buf[at + offsetof(OPTIONITEM, nId)], &v, sizeof v);
        }
        // A row of zeros closes the copy the way the source table is closed. The address is taken
        // only after this, since growing the vector may move it.
        buf.insert(buf.end(), cb, 0);
        *pcb = cb;
        return buf.data();
    }
    return NULL;
}

const BYTE *StyleRows(HWND hDlg, const PAGECTX *, DWORD *pcb)
{
    // Row source of the style combo in kCtrls. Init builds the rows, so before Init, or when the
    // model has no such list, the answer is NULL with size 0.
    const WmRows *r = GetDlgState<WmRows>(hDlg);
    *pcb = r ? r->styleCb : 0;
    return !r || r->style.empty() ? NULL : r->style.data();
}
const BYTE *FrameRows(HWND hDlg, const PAGECTX *, DWORD *pcb)
{
    const WmRows *r = GetDlgState<WmRows>(hDlg);
    *pcb = r ? r->frameCb : 0;
    return !r || r->frame.empty() ? NULL : r->frame.data();
}

// The controls that map straight onto a field of the record; ShowRecord walks them up to the empty
// entry. Title, text, font, size, angle, position and density are not here: ShowRecord, Command
// and StoreEdits handle them by name.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_STYLE, .nKind = PAGECTL_COMBO,
     .wOffset = (WORD)(offsetof(OEMDEV, WmkInfo) + offsetof(WMARKINFO, nStyle)), .cbField = 2, .pfnRows = StyleRows,
     .nCapability = -1, .nItemHeight = 16, .nPictureId = IDC_SHARING_ICON, .pszClipLabel = WSTR("WM_Style Combo"),
     .nClipMargin = 20},
    {.nCtrlId = IDC_WATERMARK_FRAME, .nKind = PAGECTL_COMBO,
     .wOffset = (WORD)(offsetof(OEMDEV, WmkInfo) + offsetof(WMARKINFO, wFrame)), .cbField = 2, .pfnRows = FrameRows,
     .nCapability = -1, .nItemHeight = 16, .nPictureId = IDC_SHARING_ICON, .pszClipLabel = WSTR("WM_Box Combo"),
     .nClipMargin = 20},
    {.nCtrlId = IDC_BKGRND, .nKind = PAGECTL_CHECK, WFIELD(bBkGrnd), .nCapability = -1, .nPictureId = IDC_SHARING_ICON},
    {.nCtrlId = IDC_FSTPG, .nKind = PAGECTL_CHECK, WFIELD(bFstPg), .nCapability = -1},
    {.nCtrlId = IDC_MULTISTAMP, .nKind = PAGECTL_CHECK, WFIELD(bMultiStamp), .nCapability = -1, .nPictureId = IDC_SHARING_ICON},
    {},
};

const LONG kReadOnly[] = {IDC_FRAME_OF_THE_LIST, IDC_DISPLAY_ORDER, IDC_DISPLAY_ORDER_UP, IDC_DISPLAY_ORDER_DOWN, IDC_WMKTITLE_LABEL, IDC_WMKTITLE, IDC_WMKSTR_LABEL, IDC_WMKSTR, IDC_ADD_A_WATERMARK, IDC_WATERMARK_LIST_DELETE, IDC_FONTNAME_LABEL, IDC_FONTNAME, IDC_STYLE_LABEL, IDC_STYLE,
                          IDC_COLOR, IDC_WM_COLOR_COMBO, IDC_LIGHT, IDC_SIZE_LABEL, IDC_SIZE_EDIT, IDC_SIZE, IDC_WATERMARK_SIZE_RANGE, IDC_ANGLE_LABEL, IDC_ANGLE, IDC_ANGLE_SPIN, IDC_WATERMARK_ANGLE_RANGE, IDC_FRAME, IDC_WATERMARK_FRAME, IDC_SHARING_SLIDER,
                          IDC_WATERMARK_Y_MAX_LABEL, IDC_WATERMARK_Y_MIN_LABEL, IDC_HORIZONTAL_POSITION, IDC_WATERMARK_X_MIN_LABEL, IDC_WATERMARK_X_MAX_LABEL, IDC_WATERMARK_POSITION_GROUP, IDC_PTWMKPOS, IDC_WATERMARK_X, IDC_X_SPIN, IDC_X_UNIT, IDC_Y_LABEL, IDC_WATERMARK_Y, IDC_Y_SPIN, IDC_CENTER_LABEL,
                          IDC_CENTER, IDC_CRCOLOR, IDC_LIGHT_LABEL, IDC_THICK_LABEL, IDC_PUBLIC, IDC_BKGRND, IDC_FSTPG, IDC_MULTISTAMP, IDC_DEFAULT, 0};

// Pairs of control id and help topic, closed by 0, 0. A label and its spin share the topic of
// their edit, as the three size controls do with 5140.
const DWORD kHelpIds[] = {
    IDC_FRAME_OF_THE_LIST, 5250, IDC_DISPLAY_ORDER, 5250, IDC_DISPLAY_ORDER_UP, 5250, IDC_DISPLAY_ORDER_DOWN, 5250, IDC_WMKTITLE_LABEL, 5110, IDC_WMKTITLE, 5110, IDC_WMKSTR_LABEL, 5120, IDC_WMKSTR, 5120,
    IDC_ADD_A_WATERMARK, 5260, IDC_WATERMARK_LIST_DELETE, 5270, IDC_HORIZONTAL_POSITION_ICON, 5190, IDC_SHARING_SLIDER, 5190, IDC_WATERMARK_Y_MAX_LABEL, 5190, IDC_WATERMARK_Y_MIN_LABEL, 5190, IDC_WATERMARK_LIST_HORIZONTAL_POSITION_ICON, 5190, IDC_HORIZONTAL_POSITION, 5190,
    IDC_WATERMARK_X_MAX_LABEL, 5190, IDC_WATERMARK_X_MIN_LABEL, 5190, IDC_WATERMARK_POSITION_GROUP, 5200, IDC_PTWMKPOS, 5210, IDC_WATERMARK_X, 5210, IDC_X_SPIN, 5210, IDC_X_UNIT, 5210, IDC_Y_LABEL, 5220,
    IDC_WATERMARK_Y, 5220, IDC_Y_SPIN, 5220, IDC_CENTER_LABEL, 5220, IDC_CENTER, 5230, IDC_ANGLE_LABEL, 5160, IDC_ANGLE, 5160, IDC_ANGLE_SPIN, 5160, IDC_WATERMARK_ANGLE_RANGE, 5160,
    IDC_FONTNAME_LABEL, 5130, IDC_FONTNAME, 5130, IDC_STYLE_LABEL, 5150, IDC_STYLE, 5150, IDC_COLOR, 5170, IDC_WM_COLOR_COMBO, 5170, IDC_SIZE_LABEL, 5140, IDC_SIZE_EDIT, 5140,
    IDC_SIZE, 5140, IDC_WATERMARK_SIZE_RANGE, 5140, IDC_FRAME, 5180, IDC_WATERMARK_FRAME, 5180, IDC_CRCOLOR, 5280, IDC_CRCOLOR_ICON, 5280, IDC_LIGHT_LABEL, 5280, IDC_LIGHT, 5280,
    IDC_THICK_LABEL, 5280, IDC_PUBLIC, 5240, IDC_BKGRND, 5030, IDC_FSTPG, 5040, IDC_MULTISTAMP, 5050, IDC_DEFAULT, 9510, IDC_SHARING_ICON, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1,
    0, 0};

// kDialog needs these names, while EnableRules further down needs kDialog, so the steps are
// declared ahead of both.
void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);
void ClipTest(HWND hDlg, DWORD dwMode);

// The dialog's own built-in icon rules: the icons of the watermark's kind.
static BOOL WatermarkConstrIcons(HWND hDlg, CONSTRCALL *c, STOPICONINFO *s)
{
    // FALSE leaves any other icon alone. For these three the answer is TRUE even when row 0 means
    // that nothing is shown.
    if (s->nCtrlId != IDC_ADD_A_WATERMARK_ICON && s->nCtrlId != IDC_PUBLIC_ICON && s->nCtrlId != IDC_WATERMARK_LIST_PUBLIC_ICON)
        return FALSE;
    LONG row = WatermarkIconRow(hDlg, c->pCtx, s->nCtrlId);
    if (row > 0)
        ShowBuiltinIcon(c, s, row, FALSE, FALSE);
    return TRUE;
}

// Ties the dialog to the page skeleton: WatermarkDlgProc passes it to RunPageProc, which gets the
// steps above through it. It is also what RegisterWatermarkConstrIcons registers, so it has to
// last as long as the module.
const PAGEDEF kDialog = {
    .nTemplateId = kTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_WATERMARK, .dwHelpContext = 5000,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Edit Watermark Tab"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok,
    .pfnClipTest = ClipTest,
    .pfnConstrIcons = WatermarkConstrIcons,
};

// ---- small helpers ---------------------------------------------------------------

LRESULT Send(HWND hDlg, int id, UINT m, WPARAM w = 0, LPARAM l = 0)
{
    return SendDlgItemMessageW(hDlg, id, m, w, l);
}

WStr EditText(HWND hDlg, int id, int cchMax)
{
    // The buffer starts as zeros and has room for the terminator, so a missing control gives an
    // empty string.
    std::vector<WCHAR> buf((size_t)cchMax + 1, 0);
    GetDlgItemTextW(hDlg, id, buf.data(), cchMax + 1);
    return WStr(buf.data());
}

// A signed number of an edit; FALSE when it holds none.
BOOL EditNumber(HWND hDlg, int id, LONG *pv)
{
    // Only digits after an optional leading minus count: "-45" gives -45, while "-", "+5" and " 5"
    // fail.
    WStr t = EditText(hDlg, id, 16);
    if (t.empty())
        return FALSE;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-') {
        neg = true;
        i = 1;
    }
    if (i >= t.size())
        return FALSE;
    LONG v = 0;
    for (; i < t.size(); i++) {
        // The limit is tested before the multiplication. The largest value that passes is 100000,
        // which can become 1000009 at most, so LONG cannot overflow however many digits follow.
        if (t[i] < '0' || t[i] > '9' || v > 100000)
            return FALSE;
        v = v * 10 + (t[i] - '0');
    }
    *pv = neg ? -v : v;
    return TRUE;
}

BOOL NumberIn(HWND hDlg, int id, LONG lo, LONG hi, LONG *pv)
{
    // On FALSE *pv may already hold a number that was out of range, so it is to be used only after
    // TRUE.
    return EditNumber(hDlg, id, pv) && *pv >= lo && *pv <= hi;
}

// The stored value of a combo item: its row's id.
LONG RowValue(HWND hDlg, int id, int i)
{
    // The item data points to a row of MappedRows' copy, so nId is already the record's value and
    // not the model's own id. An item without a row gives 0.
    LRESULT d = Send(hDlg, id, CB_GETITEMDATA, (WPARAM)i);
    if (d == CB_ERR || !d)
        return 0;
    LONG v;
    memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
    return v;
}

void Focus(HWND hDlg, int id)
{
    // WM_NEXTDLGCTL and not SetFocus, so that the dialog manager also moves the default button's
    // border and selects an edit's text.
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
}

int ItemCount(HWND hDlg)
{
    LRESULT n = Send(hDlg, IDC_DISPLAY_ORDER, LB_GETCOUNT);
    return n > 0 ? (int)n : 0;
}

WmItem *Item(HWND hDlg, int i)
{
    // NULL for an index outside the list, so callers may pass Selection's -1 straight in. It is
    // also NULL for a row whose data FreeItems has cleared.
    if (i < 0 || i >= ItemCount(hDlg))
        return NULL;
    LRESULT d = Send(hDlg, IDC_DISPLAY_ORDER, LB_GETITEMDATA, (WPARAM)i);
    return d == LB_ERR ? NULL : (WmItem *)d;
}

int Selection(HWND hDlg)
{
    LRESULT s = Send(hDlg, IDC_DISPLAY_ORDER, LB_GETCURSEL);
    return s == LB_ERR ? -1 : (int)s;
}

void Repaint(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        InvalidateRect(h, NULL, FALSE);
}

// Enables the sheet's Apply button and, when that step is wired, marks the chosen EasySet as
// untitled.
void Changed(HWND hDlg, PAGECTX *pCtx)
{
    SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
    if (g_PageFlowSteps.pfnSetEasySetUntitled)
        g_PageFlowSteps.pfnSetEasySetUntitled(hDlg, GetPageOEMDev(pCtx));
}

LONG Check(HWND hDlg, LONG id)
{
    // Callers pass the control that changed, or 0 after the whole record was replaced (OnDelete,
    // OnDefault).
    return CheckPageConstraints(hDlg, id);
}

BOOL IsBuiltin(const WMARKINFO &w)
{
    // A key marks a built-in watermark. A public one with a key can be neither deleted nor made
    // private, and OnDefault finds its original contents by the key.
    return w.szKey[0] != 0;
}

// The preview's page: the paper of the public settings in points (A4
// without one).
void SetPreviewPage(WMKDRAWINFO &d, PAGECTX *pCtx)
{
    // Tenths of a millimetre, as DEVMODE gives paper sizes.
    LONG w = 2100, h = 2970;
    const DEVMODEW *dm = GetPagePublicDM(pCtx);
    if (dm && dm->dmPaperWidth > 0 && dm->dmPaperLength > 0) {
        w = dm->dmPaperWidth;
        h = dm->dmPaperLength;
    }
    // DEVMODE states the paper size for portrait, so landscape swaps the sides here.
    if (dm && (dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE) {
        LONG t = w;
        w = h;
        h = t;
    }
    // 254 tenths of a millimetre are 72 points: A4's 2100 by 2970 becomes 595 by 841, the
    // fractions dropped.
    w = w * 72 / 254;
    h = h * 72 / 254;
    SetRect(&d.rcPaper, 0, 0, w, h);
    SetRect(&d.rcPage, 0, 0, w, h);
    d.nPaperWidth = w;
    d.nPaperHeight = h;
}

void RefreshPreview(HWND hDlg, PAGECTX *pCtx)
{
    // Only prepares the drawing data and invalidates. DrawItem paints later: IDC_SHARING_ICON is
    // the preview picture and IDC_CRCOLOR_ICON the density sample.
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        MakeWmkDrawInfo(&State(hDlg).draw, &pOem->WmkInfo);
    Repaint(hDlg, IDC_SHARING_ICON);
    Repaint(hDlg, IDC_CRCOLOR_ICON);
}

// ---- controls from the record ------------------------------------------------------

void SetNumber(HWND hDlg, int spin, LONG v)
{
    Send(hDlg, spin, UDM_SETPOS32, 0, v);
}

void ShowRecord(HWND hDlg, PAGECTX *pCtx)
{
    // Puts WmkInfo into every control. It does not touch the list's selection or the item blocks;
    // SelectCurrent and CommitAndSwitch keep those in step.
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    WmDlg &st = State(hDlg);
    // Setting a text sends EN_CHANGE to Command. Without the count, showing a record would be
    // handled as typing: the title would rewrite the selected row's name, and numbers would be
    // stored back while other controls still show the old entry.
    st.nFilling++;
    const WMARKINFO &w = pOem->WmkInfo;
    WCHAR t[130];
    PdCopyText(t, 32, w.szWmkTitle, 32);
    SetDlgItemTextW(hDlg, IDC_WMKTITLE, t);
    PdCopyText(t, 130, w.szWmkStr, 129);
    SetDlgItemTextW(hDlg, IDC_WMKSTR, t);
    WCHAR face[32];
    PdCopyText(face, 32, w.szFontName, 32);
    // A font that is not in the list leaves the combo without a selection. StoreEdits then keeps
    // the record's font name.
    LRESULT f = Send(hDlg, IDC_FONTNAME, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face);
    Send(hDlg, IDC_FONTNAME, CB_SETCURSEL, f == CB_ERR ? (WPARAM)-1 : (WPARAM)f);
    SetNumber(hDlg, IDC_SIZE, w.wSize);
    SetNumber(hDlg, IDC_ANGLE_SPIN, w.nAngle);
    SetNumber(hDlg, IDC_X_SPIN, w.ptWmkPos.x);
    SetNumber(hDlg, IDC_Y_SPIN, w.ptWmkPos.y);
    Send(hDlg, IDC_HORIZONTAL_POSITION, TBM_SETPOS, TRUE, w.ptWmkPos.x);
    // The vertical slider's values grow downwards and the record's y grows upwards, so the sign is
    // turned: y 40 puts the slider at -40. The scroll, spin and edit handlers turn it the same
    // way.
    Send(hDlg, IDC_SHARING_SLIDER, TBM_SETPOS, TRUE, -w.ptWmkPos.y);
    // The slider shows density, so black (red part 0) stands at 255 and white at 0.
    Send(hDlg, IDC_LIGHT, TBM_SETPOS, TRUE, 255 - GetRValue(w.crColor));
    CheckDlgButton(hDlg, IDC_PUBLIC, st.bPublic ? BST_CHECKED : BST_UNCHECKED);
    for (const PAGECTRL *c = kCtrls; c->nCtrlId; c++)
        SetPageControl(hDlg, c, pOem);
    st.nFilling--;
    RefreshPreview(hDlg, pCtx);
}

// ---- the list ------------------------------------------------------------------------

void FillList(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    // This does not free the item blocks. It runs from Init, when the list is still empty; a later
    // call would need FreeItems first.
    Send(hDlg, IDC_DISPLAY_ORDER, LB_RESETCONTENT);
    if (!w || !w->pWmOrder)
        return;
    const WMORDER *order = (const WMORDER *)w->pWmOrder;
    for (LONG i = 0; i < w->nWmOrder && i < WMARK_ORDER_MAX; i++) {
        // Zero-filled: an order entry that matches no record still gets its row, with the order's
        // name and a blank record. SelectCurrent does not copy such an untitled record over
        // WmkInfo.
        WmItem *it = (WmItem *)LocalAlloc(LPTR, sizeof(WmItem));
        if (!it)
            break;
        it->bPublic = order[i].bPublic ? 1 : 0;
        const WMARKINFO *list = order[i].bPublic ? w->pPublicWmarks : w->pPrivateWmarks;
        LONG n = order[i].bPublic ? w->nPublicWmarks : w->nPrivateWmarks;
        // The entry and the record are copied to aligned variables before use, because elements of
        // a packed array can start at odd addresses: the second 449-byte record begins at byte
        // 449.
        alignas(8) WMORDER e;
        memcpy(&e, &order[i], sizeof e);
        for (LONG k = 0; list && k < n; k++) {
            alignas(8) WMARKINFO w;
            memcpy(&w, &list[k], sizeof w);
            if (IsWMarkOrderMatch(&e, &w)) {
                memcpy(&it->rec, &w, sizeof it->rec);
                TerminateWMarkTexts(&it->rec);
                break;
            }
        }
        WCHAR name[33];
        PdCopyText(name, 33, e.szName, 32);
        LRESULT at = Send(hDlg, IDC_DISPLAY_ORDER, LB_ADDSTRING, 0, (LPARAM)name);
        // No row took the block, so it is freed here. The rows added so far stay.
        if (at == LB_ERR || at == LB_ERRSPACE) {
            LocalFree(it);
            break;
        }
        Send(hDlg, IDC_DISPLAY_ORDER, LB_SETITEMDATA, (WPARAM)at, (LPARAM)it);
    }
}

void FreeItems(HWND hDlg)
{
    // Must run while the list box still exists. The rows remain but their data is cleared, so Item
    // gives NULL afterwards and no block is freed twice.
    for (int i = ItemCount(hDlg) - 1; i >= 0; i--) {
        WmItem *it = Item(hDlg, i);
        if (it)
            LocalFree(it);
        Send(hDlg, IDC_DISPLAY_ORDER, LB_SETITEMDATA, (WPARAM)i, 0);
    }
}

void EnableRules(HWND hDlg, PAGECTX *pCtx);

// The current entry: the record position, selected, WmkInfo from its item.
void SelectCurrent(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    WmDlg &st = State(hDlg);
    int n = ItemCount(hDlg);
    if (!pOem || !n)
        return;
    // The settings may name a position the present list no longer has. It falls back to the first
    // row, and that counts as a change of the settings.
    if (pOem->wWmkListPos >= n) {
        pOem->wWmkListPos = 0;
        Changed(hDlg, pCtx);
    }
    WmItem *it = Item(hDlg, pOem->wWmkListPos);
    if (it) {
        // The list's record wins over the copy in the settings, unless the row has no title, as
        // when its order entry matched nothing.
        if (memcmp(&it->rec, &pOem->WmkInfo, sizeof it->rec) != 0 && (it->rec.szWmkTitle[0] || st.bAdding))
            memcpy(&pOem->WmkInfo, &it->rec, sizeof it->rec);
        st.bPublic = it->bPublic != 0;
    }
    Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, pOem->wWmkListPos);
    EnableRules(hDlg, pCtx);
}

// Reads and checks the edits into WmkInfo; FALSE with the focus on the
// failing control.
BOOL StoreEdits(HWND hDlg, PAGECTX *pCtx)
{
    // Fields are stored one after another as they pass, so on FALSE those before the failing
    // control are already in WmkInfo. The item's record is not touched here; CommitAndSwitch
    // copies it only after TRUE.
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    WMARKINFO &w = pOem->WmkInfo;
    WmDlg &st = State(hDlg);
    WStr name = EditText(hDlg, IDC_WMKTITLE, 61);
    if (name.empty()) {
        MyMessageBox(hDlg, 1, 3, 140, MB_ICONWARNING, 0, 0);
        Focus(hDlg, IDC_WMKTITLE);
        return FALSE;
    }
    // The field holds 31 characters and a terminator. Cutting first makes the comparison below use
    // the name that will be stored.
    if (name.size() > 31)
        name.resize(31);
    int cur = pOem->wWmkListPos;
    for (int i = 0; i < ItemCount(hDlg); i++) {
        WmItem *it = Item(hDlg, i);
        // The current row is skipped, as its own record still has the title from before the edit.
        // All other rows are compared, so a title is unique across public and private watermarks
        // together. Case counts.
        if (i == cur || !it)
            continue;
        if (PdTextLen(it->rec.szWmkTitle, 32) == name.size() &&
            memcmp(it->rec.szWmkTitle, name.data(), name.size() * sizeof(WCHAR)) == 0) {
            MyMessageBoxStr(hDlg, 1, 4, 180, MB_ICONWARNING, name.c_str(), NULL);
            Focus(hDlg, IDC_WMKTITLE);
            return FALSE;
        }
    }
    // The whole field is cleared, so no tail of a longer old title stays behind the new one;
    // SelectCurrent compares records byte by byte.
    memset(w.szWmkTitle, 0, sizeof w.szWmkTitle);
    PdCopyText(w.szWmkTitle, 32, name.c_str());
    WStr text = EditText(hDlg, IDC_WMKSTR, 128);
    if (text.empty()) {
        MyMessageBox(hDlg, 1, 3, 141, MB_ICONWARNING, 0, 0);
        Focus(hDlg, IDC_WMKSTR);
        return FALSE;
    }
    memset(w.szWmkStr, 0, sizeof w.szWmkStr);
    PdCopyText(w.szWmkStr, 129, text.c_str());
    LRESULT f = Send(hDlg, IDC_FONTNAME, CB_GETCURSEL);
    // A name that would not fit the buffer leaves the record's font as it was.
    if (f != CB_ERR && Send(hDlg, IDC_FONTNAME, CB_GETLBTEXTLEN, (WPARAM)f) < 64) {
        WCHAR face[64] = {};
        Send(hDlg, IDC_FONTNAME, CB_GETLBTEXT, (WPARAM)f, (LPARAM)face);
        memset(w.szFontName, 0, sizeof w.szFontName);
        PdCopyText(w.szFontName, 32, face);
    }
    LONG v;
    // Only the focus shows the failure here. When OK is pressed, OkRange has already named the
    // allowed range.
    if (!NumberIn(hDlg, IDC_SIZE_EDIT, WMARK_SIZE_MIN, WMARK_SIZE_MAX, &v)) {
        Focus(hDlg, IDC_SIZE_EDIT);
        return FALSE;
    }
    w.wSize = (WORD)v;
    // A style or frame the list does not hold (a description's or a
    // settings file's value) stays as it is: the entry can still be left.
    LRESULT s = Send(hDlg, IDC_STYLE, CB_GETCURSEL);
    if (s != CB_ERR)
        w.nStyle = (SHORT)RowValue(hDlg, IDC_STYLE, (int)s);
    if (!NumberIn(hDlg, IDC_ANGLE, WMARK_ANGLE_MIN, WMARK_ANGLE_MAX, &v)) {
        Focus(hDlg, IDC_ANGLE);
        return FALSE;
    }
    w.nAngle = (SHORT)v;
    // The density slider shows a colour by its red part: a colour it shows
    // unmoved (a colour of a settings file, not a grey) is kept as it is.
    LONG p = (LONG)Send(hDlg, IDC_LIGHT, TBM_GETPOS);
    // A red part of 200 shows as 55. With the slider still at 55 the colour stays as it is; at 60
    // it becomes the grey 195, 195, 195.
    if (p != 255 - (LONG)GetRValue(w.crColor))
        w.crColor = RGB(255 - p, 255 - p, 255 - p);
    LRESULT fr = Send(hDlg, IDC_WATERMARK_FRAME, CB_GETCURSEL);
    if (fr != CB_ERR)
        w.wFrame = (WORD)RowValue(hDlg, IDC_WATERMARK_FRAME, (int)fr);
    if (!NumberIn(hDlg, IDC_WATERMARK_X, WMARK_POS_MIN, WMARK_POS_MAX, &v)) {
        Focus(hDlg, IDC_WATERMARK_X);
        return FALSE;
    }
    w.ptWmkPos.x = v;
    if (!NumberIn(hDlg, IDC_WATERMARK_Y, WMARK_POS_MIN, WMARK_POS_MAX, &v)) {
        Focus(hDlg, IDC_WATERMARK_Y);
        return FALSE;
    }
    w.ptWmkPos.y = v;
    // The kind belongs to the row and not to WMARKINFO, so it is written both to the dialog's
    // state and to the item.
    st.bPublic = IsDlgButtonChecked(hDlg, IDC_PUBLIC) == BST_CHECKED;
    WmItem *it = Item(hDlg, cur);
    if (it)
        it->bPublic = st.bPublic ? 1 : 0;
    w.bBkGrnd = IsDlgButtonChecked(hDlg, IDC_BKGRND) == BST_CHECKED;
    w.bFstPg = IsDlgButtonChecked(hDlg, IDC_FSTPG) == BST_CHECKED;
    w.bMultiStamp = IsDlgButtonChecked(hDlg, IDC_MULTISTAMP) == BST_CHECKED;
    return TRUE;
}

// Stores the current entry and takes the selected one.
BOOL CommitAndSwitch(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem || !ItemCount(hDlg))
        return TRUE;
    // The list box has already moved to the new row, while wWmkListPos still names the row whose
    // edits are in the controls. On FALSE the position is unchanged and Reselect can bring the
    // selection back.
    int sel = Selection(hDlg);
    if (sel < 0)
        return FALSE;
    if (!StoreEdits(hDlg, pCtx))
        return FALSE;
    WmDlg &st = State(hDlg);
    WmItem *cur = Item(hDlg, pOem->wWmkListPos);
    // The current row is saved before the selected one is loaded. OnNewAdd and Ok call this with
    // both being the same row, and the load must then find the fresh record.
    if (cur) {
        memcpy(&cur->rec, &pOem->WmkInfo, sizeof cur->rec);
        cur->bPublic = st.bPublic ? 1 : 0;
    }
    WmItem *next = Item(hDlg, sel);
    if (next) {
        memcpy(&pOem->WmkInfo, &next->rec, sizeof next->rec);
        st.bPublic = next->bPublic != 0;
    }
    pOem->wWmkListPos = (WORD)sel;
    return TRUE;
}

void Reselect(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, pOem->wWmkListPos);
}

// After a switch: the list's own check, restoring the position on a refusal.
void CheckListChange(HWND hDlg, PAGECTX *pCtx, WORD wOldPos)
{
    LONG r = Check(hDlg, IDC_DISPLAY_ORDER);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (IsConstraintUndone(r) && pOem) {
        pOem->wWmkListPos = wOldPos;
        Reselect(hDlg, pCtx);
    }
    DispHintControl(hDlg, pCtx, kTemplate);
}

// ---- enabling rules and stop icons -----------------------------------------------------

void CountItems(HWND hDlg, int *pPub, int *pPriv)
{
    *pPub = *pPriv = 0;
    // A row without an item counts as private, so the two counts always add up to the number of
    // rows.
    for (int i = 0; i < ItemCount(hDlg); i++) {
        WmItem *it = Item(hDlg, i);
        if (it && it->bPublic)
            ++*pPub;
        else
            ++*pPriv;
    }
}

void ShowIcon(HWND hDlg, LONG id, LONG row)
{
    STOPICONINFO *s = FindStopIconRow(GetStopIconTable(hDlg, TRUE), id);
    if (!s)
        return;
    // Row 0 hides the icon and leaves its tip empty.
    s->bShown = row > 0;
    s->szTip[0] = 0;
    if (row > 0) {
        PDUIMODEL *pUi = Ui();
        LPCWSTR t = pUi ? LockMessageRow(pUi, MSGTABLE_TOOLTIP, row) : NULL;
        // The text is copied out while the message table is still locked.
        if (t)
            PdCopyText(s->szTip, 4096, t);
        if (pUi)
            UnlockMessageTable(pUi, MSGTABLE_TOOLTIP);
        SetStopIconTool(hDlg, s);
    }
    Repaint(hDlg, id);
}

// The tool-tip row of the new, delete and sharing icons by the lists'
// counts, the administrator right and the selected watermark; 0: hidden.
LONG IconRow(HWND hDlg, PAGECTX *pCtx, LONG id)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const WmDlg &st = State(hDlg);
    BOOL admin = st.bAdminPlain;
    int pub, priv;
    CountItems(hDlg, &pub, &priv);
    int sel = Selection(hDlg);
    switch (id) {
    case IDC_ADD_A_WATERMARK_ICON:
        // An administrator meets this only when both lists are full, because OnNewAdd uses the
        // private list once the public one is full.
        if (admin && pub >= WMARK_PUBLIC_MAX && priv >= WMARK_PRIVATE_MAX)
            return 182;
        if (!admin && priv >= WMARK_PRIVATE_MAX)
            return 183;
        return 0;
    // By its rules this is the icon of the delete button, whatever its id says: a public watermark
    // needs the administrator right and a built-in one is kept.
    case IDC_PUBLIC_ICON: {
        WmItem *it = Item(hDlg, sel);
        if (!it)
            return 0;
        if (!admin && st.bPublic && !IsBuiltin(it->rec))
            return 184;
        return IsBuiltin(it->rec) ? 185 : 0;
    }
    // The icon of the sharing check box. Changing the kind moves the entry to the other list, so
    // that list must have room: 21 for a full private list, 22 for a full public one.
    case IDC_WATERMARK_LIST_PUBLIC_ICON:
        if (!admin)
            return 20;
        if (sel >= 0 && pOem) {
            WmItem *cur = Item(hDlg, pOem->wWmkListPos);
            if (st.bPublic && cur && cur->bPublic) {
                if (IsBuiltin(cur->rec))
                    return 186;
                if (priv >= WMARK_PRIVATE_MAX)
                    return 21;
            } else if (!st.bPublic && pub >= WMARK_PUBLIC_MAX) {
                return 22;
            }
        }
        return 0;
    default:
        return 0;
    }
}

void StopIcons(HWND hDlg, PAGECTX *pCtx)
{
    for (LONG id : {(LONG)IDC_ADD_A_WATERMARK_ICON, (LONG)IDC_PUBLIC_ICON, (LONG)IDC_WATERMARK_LIST_PUBLIC_ICON})
        ShowIcon(hDlg, id, IconRow(hDlg, pCtx, id));
}

void Enable(HWND hDlg, int id, BOOL on)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        EnableVisibleWnd(h, on);
}

void EnableRules(HWND hDlg, PAGECTX *pCtx)
{
    // Enables the controls by the list's counts, the user's right and the current entry, all
    // counted afresh. Call it after the list, the position or the kind has changed and those agree
    // with each other.
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    WmDlg &st = State(hDlg);
    int pub, priv;
    CountItems(hDlg, &pub, &priv);
    st.nPublic = pub;
    st.nPrivate = priv;
    int n = ItemCount(hDlg);
    BOOL any = n > 0;
    BOOL builtin = pOem && IsBuiltin(pOem->WmkInfo);
    // Anyone may edit a private watermark, only an administrator a public one. With an empty list
    // there is nothing to edit.
    BOOL edit = (!st.bPublic || st.bAdmin) && any;
    static const int kEditIds[] = {IDC_WMKTITLE, IDC_WMKSTR, IDC_FONTNAME, IDC_STYLE, IDC_LIGHT, IDC_SIZE_EDIT, IDC_SIZE, IDC_ANGLE,
                                   IDC_ANGLE_SPIN, IDC_WATERMARK_FRAME, IDC_HORIZONTAL_POSITION, IDC_SHARING_SLIDER, IDC_WATERMARK_X, IDC_WATERMARK_Y, IDC_X_SPIN, IDC_Y_SPIN,
                                   IDC_CENTER};
    for (int id : kEditIds)
        Enable(hDlg, id, edit);
    // Sharing moves the entry between the lists, so the target list needs a free place, and a
    // built-in watermark cannot leave the public list.
    BOOL share = st.bAdmin && any &&
                 (st.bPublic ? (!builtin && priv < WMARK_PRIVATE_MAX) : pub < WMARK_PUBLIC_MAX);
    Enable(hDlg, IDC_PUBLIC, share);
    Enable(hDlg, IDC_ADD_A_WATERMARK,
           st.bAdmin ? (pub < WMARK_PUBLIC_MAX || priv < WMARK_PRIVATE_MAX) : priv < WMARK_PRIVATE_MAX);
    Enable(hDlg, IDC_WATERMARK_LIST_DELETE, any && (!st.bPublic || (st.bAdmin && !builtin)));
    int pos = pOem ? pOem->wWmkListPos : 0;
    // The buttons stop at the ends: of three rows, position 0 cannot go up, and position 2 cannot
    // go down since 2 + 1 is not below 3.
    Enable(hDlg, IDC_DISPLAY_ORDER_UP, any && pos > 0);
    Enable(hDlg, IDC_DISPLAY_ORDER_DOWN, pos + 1 < n);
    for (int id : {(int)IDC_BKGRND, (int)IDC_FSTPG, (int)IDC_MULTISTAMP, (int)IDC_DEFAULT})
        Enable(hDlg, id, any);
    // A focus left on a disabled control moves on.
    HWND f = GetFocus();
    // A disabled window gets no keys, so without this the keyboard would be dead, for example
    // after the move-up button has brought a row to the top.
    if (f && GetParent(f) == hDlg && !IsWindowEnabled(f))
        SendMessageW(hDlg, WM_NEXTDLGCTL, 0, FALSE);
    RunReadOnlyLoop(hDlg, &kDialog, pCtx);
    StopIcons(hDlg, pCtx);
}

// ---- steps of the skeleton ---------------------------------------------------------------

int CALLBACK FontFound(const LOGFONTW *plf, const TEXTMETRICW *, DWORD type, LPARAM lParam)
{
    // Takes TrueType fonts that are not the device's own. A leading '@' marks the rotated variant
    // of a face for vertical text and is left out.
    if ((type & TRUETYPE_FONTTYPE) && !(type & DEVICE_FONTTYPE) && plf->lfFaceName[0] != '@') {
        std::vector<WStr> *v = (std::vector<WStr> *)lParam;
        WCHAR face[LF_FACESIZE];
        PdCopyText(face, LF_FACESIZE, plf->lfFaceName, LF_FACESIZE);
        v->push_back(face);
    }
    // A non-zero answer keeps the enumeration going.
    return 1;
}

void FillFonts(HWND hDlg)
{
    Send(hDlg, IDC_FONTNAME, CB_RESETCONTENT);
    std::vector<WStr> faces;
    HDC dc = CreateDCW(WSTR("DISPLAY"), NULL, NULL, NULL);
    if (dc) {
        EnumFontFamiliesW(dc, NULL, (FONTENUMPROCW)FontFound, (LPARAM)&faces);
        DeleteDC(dc);
    }
    // The names are added once the device context is released. The search ignores case and drops a
    // face that is already there.
    for (const WStr &f : faces)
        if (Send(hDlg, IDC_FONTNAME, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)f.c_str()) == CB_ERR)
            Send(hDlg, IDC_FONTNAME, CB_ADDSTRING, 0, (LPARAM)f.c_str());
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    WmDlg &st = State(hDlg);
    // Starts from a fresh state; bStarted is FALSE again, so the next Refresh chooses the current
    // entry.
    st = WmDlg();
    memset(&st.draw, 0, sizeof st.draw);
    LPCWSTR printer = GetPagePrinterName(pCtx);
    st.bAdminPlain = printer && HasPrinterAdminAccess(printer);
    HANDLE hp = GetPagePrinter(pCtx);
    // Right alone is not enough: in an application's document sheet on a connected printer, public
    // watermarks stay read-only.
    st.bAdmin = st.bAdminPlain &&
                !(IsAppDocSheet(pCtx) && hp && hp != (HANDLE)-1 && IsPrnConnection(hp));
    // Held through the whole of Init, so that changes from the controls are not handled and a
    // Refresh in between does nothing.
    st.nFilling++;
    // StyleRows and FrameRows answer NULL until these rows exist, so they must be made before the
    // combos are filled.
    if (WmRows *r = NewDlgState<WmRows>(hDlg)) {
        MappedRows("WM_Style", r->style, &r->styleCb, WmkStyleValue);
        MappedRows("WM_Box", r->frame, &r->frameCb, WmkFrameValue);
    }
    // The two information icons' tips.
    st.hTipY = CreateToolTipWnd(hDlg);
    st.hTipX = CreateToolTipWnd(hDlg);
    AddToolChipTool(GetDlgItem(hDlg, IDC_HORIZONTAL_POSITION_ICON), st.hTipY, 180);
    AddToolChipTool(GetDlgItem(hDlg, IDC_WATERMARK_LIST_HORIZONTAL_POSITION_ICON), st.hTipX, 181);
    SHEETWORK *w = GetPageWork(pCtx);
    // Without a stored order the list stays empty. The record then takes the contents of a new
    // watermark, so the preview has something to draw.
    if (pOem && (!w || w->nWmOrder <= 0 || !w->pWmOrder)) {
        PDUIMODEL *pUi = Ui();
        if (pUi)
            memcpy(&pOem->WmkInfo, &pUi->NewWmk, sizeof pOem->WmkInfo);
    }
    SetPreviewPage(st.draw, pCtx);
    if (pOem)
        MakeWmkDrawInfo(&st.draw, &pOem->WmkInfo);
    ShowWindow(GetDlgItem(hDlg, IDC_COLOR), SW_HIDE);
    // Also disabled, because a control that is only hidden can still be reached by its access key.
    EnableWindow(GetDlgItem(hDlg, IDC_COLOR), FALSE);
    ShowWindow(GetDlgItem(hDlg, IDC_WM_COLOR_COMBO), SW_HIDE);
    EnableWindow(GetDlgItem(hDlg, IDC_WM_COLOR_COMBO), FALSE);
    // Limits: the fields' capacities.
    Send(hDlg, IDC_WMKTITLE, EM_LIMITTEXT, 31);
    LimitEditText(hDlg, pCtx, IDC_WMKSTR, 128);
    Send(hDlg, IDC_SIZE_EDIT, EM_LIMITTEXT, 3);
    Send(hDlg, IDC_SIZE, UDM_SETBASE, 10);
    Send(hDlg, IDC_SIZE, UDM_SETRANGE32, WMARK_SIZE_MIN, WMARK_SIZE_MAX);
    Send(hDlg, IDC_ANGLE, EM_LIMITTEXT, 4);
    Send(hDlg, IDC_ANGLE_SPIN, UDM_SETRANGE32, (WPARAM)WMARK_ANGLE_MIN, WMARK_ANGLE_MAX);
    for (int e : {(int)IDC_WATERMARK_X, (int)IDC_WATERMARK_Y})
        Send(hDlg, e, EM_LIMITTEXT, 4);
    Send(hDlg, IDC_X_SPIN, UDM_SETRANGE32, (WPARAM)WMARK_POS_MIN, WMARK_POS_MAX);
    Send(hDlg, IDC_Y_SPIN, UDM_SETRANGE32, (WPARAM)WMARK_POS_MIN, WMARK_POS_MAX);
    Send(hDlg, IDC_LIGHT, TBM_SETRANGEMIN, FALSE, 0);
    Send(hDlg, IDC_LIGHT, TBM_SETRANGEMAX, TRUE, 255);
    Send(hDlg, IDC_LIGHT, TBM_SETPAGESIZE, 0, 32);
    Send(hDlg, IDC_LIGHT, TBM_SETTICFREQ, 32, 0);
    for (int t : {(int)IDC_HORIZONTAL_POSITION, (int)IDC_SHARING_SLIDER}) {
        Send(hDlg, t, TBM_SETRANGEMIN, FALSE, WMARK_POS_MIN);
        Send(hDlg, t, TBM_SETRANGEMAX, TRUE, WMARK_POS_MAX);
        Send(hDlg, t, TBM_SETTICFREQ, (WPARAM)TickStep(WMARK_POS_MIN, WMARK_POS_MAX), 0);
        Send(hDlg, t, TBM_SETPAGESIZE, 0, 10);
        Send(hDlg, t, TBM_SETLINESIZE, 0, 1);
    }
    // The same 16 pixels as in WM_MEASUREITEM and as the icon DrawWmListRow paints.
    Send(hDlg, IDC_DISPLAY_ORDER, LB_SETITEMHEIGHT, 0, 16);
    FillList(hDlg, pCtx);
    FillFonts(hDlg);
    st.nFilling--;
}

// The first refresh comes at the end of the set-up: the current entry is
// chosen then, once the combos hold their rows.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    WmDlg &st = State(hDlg);
    // Calls that come while controls are being filled are dropped, as the state is only half set
    // then.
    if (st.nFilling)
        return;
    if (!st.bStarted) {
        st.bStarted = TRUE;
        // Must come before ShowRecord: it fetches the current row's record into WmkInfo, which
        // ShowRecord then displays.
        SelectCurrent(hDlg, pCtx);
        ShowRecord(hDlg, pCtx);
        Check(hDlg, IDC_DISPLAY_ORDER);
        DispHintControl(hDlg, pCtx, kTemplate);
    }
    EnableRules(hDlg, pCtx);
}

void RefreshAll(HWND hDlg, PAGECTX *pCtx)
{
    ShowRecord(hDlg, pCtx);
    EnableRules(hDlg, pCtx);
}

void OnSelChange(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    WORD old = pOem->wWmkListPos;
    // One change can arrive twice, as LBN_SELCHANGE and as the message DrawListItem posts. The
    // second finds selection and position equal and ends here.
    if (Selection(hDlg) == (int)old)
        return;
    if (!CommitAndSwitch(hDlg, pCtx)) {
        // The edits did not pass. The old row is selected again, and StoreEdits has put the focus
        // on the control to correct.
        Reselect(hDlg, pCtx);
        return;
    }
    CheckListChange(hDlg, pCtx, old);
    // Read from the record, since CheckListChange may have put the old position back.
    Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, pOem->wWmkListPos);
    RefreshAll(hDlg, pCtx);
    InvalidateRect(GetDlgItem(hDlg, IDC_DISPLAY_ORDER), NULL, FALSE);
}

void OnNewAdd(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    WmDlg &st = State(hDlg);
    PDUIMODEL *pUi = Ui();
    if (!pOem || !pUi)
        return;
    WORD old = pOem->wWmkListPos;
    // The entry being left is stored first. While its title is missing or taken, no new one is
    // added.
    if (!CommitAndSwitch(hDlg, pCtx)) {
        Reselect(hDlg, pCtx);
        return;
    }
    CheckListChange(hDlg, pCtx, old);
    WmItem *it = (WmItem *)LocalAlloc(LPTR, sizeof(WmItem));
    if (!it)
        return;
    int pub, priv;
    CountItems(hDlg, &pub, &priv);
    // Public when the user may change public watermarks and that list has room, otherwise private.
    // EnableRules keeps the button off when there is no place for either.
    it->bPublic = st.bAdmin && pub < WMARK_PUBLIC_MAX ? 1 : 0;
    memcpy(&it->rec, &pUi->NewWmk, sizeof it->rec);
    // The row starts without a name; typing in the title edit rewrites it through Command.
    LRESULT at = Send(hDlg, IDC_DISPLAY_ORDER, LB_ADDSTRING, 0, (LPARAM)WSTR(""));
    if (at == LB_ERR || at == LB_ERRSPACE) {
        LocalFree(it);
        return;
    }
    Send(hDlg, IDC_DISPLAY_ORDER, LB_SETITEMDATA, (WPARAM)at, (LPARAM)it);
    Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, (WPARAM)at);
    // Selection, position, WmkInfo and kind must all name the new row before RefreshAll shows it
    // and works out the rules.
    pOem->wWmkListPos = (WORD)at;
    memcpy(&pOem->WmkInfo, &it->rec, sizeof it->rec);
    st.bPublic = it->bPublic != 0;
    RefreshAll(hDlg, pCtx);
    Focus(hDlg, IDC_WMKTITLE);
    Check(hDlg, IDC_DISPLAY_ORDER);
}

void OnDelete(HWND hDlg, PAGECTX *pCtx)
{
    // The edits are not stored first, so an entry whose title or numbers would not pass can still
    // be deleted.
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    WmDlg &st = State(hDlg);
    int sel = Selection(hDlg);
    WmItem *it = Item(hDlg, sel);
    if (!pOem || !it)
        return;
    // The question names the entry as the list shows it: a name being
    // typed is the list's at once and the record's only when it is stored.
    WCHAR name[64] = {};
    if (Send(hDlg, IDC_DISPLAY_ORDER, LB_GETTEXTLEN, (WPARAM)sel) < 64)
        Send(hDlg, IDC_DISPLAY_ORDER, LB_GETTEXT, (WPARAM)sel, (LPARAM)name);
    if (MyMessageBoxStr(hDlg, 5, 6, 320, MB_ICONQUESTION | MB_YESNO, name, NULL) == IDNO)
        return;
    // The list box does not free item data, so the block is released here; nothing may use it
    // after this.
    LocalFree(it);
    Send(hDlg, IDC_DISPLAY_ORDER, LB_DELETESTRING, (WPARAM)sel);
    int n = ItemCount(hDlg);
    // With the last row gone, the record holds a new watermark's contents and counts as private.
    if (!n) {
        pOem->wWmkListPos = 0;
        PDUIMODEL *pUi = Ui();
        if (pUi)
            memcpy(&pOem->WmkInfo, &pUi->NewWmk, sizeof pOem->WmkInfo);
        st.bPublic = FALSE;
    } else {
        // The row that moves up takes the place: deleting row 1 of rows 0 to 2 leaves row 1
        // current, deleting row 2 makes row 1 current, the new last one.
        int next = sel < n ? sel : n - 1;
        WmItem *nx = Item(hDlg, next);
        pOem->wWmkListPos = (WORD)next;
        if (nx) {
            memcpy(&pOem->WmkInfo, &nx->rec, sizeof nx->rec);
            st.bPublic = nx->bPublic != 0;
        }
        Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, (WPARAM)next);
    }
    ShowRecord(hDlg, pCtx);
    Check(hDlg, 0);
    DispHintControl(hDlg, pCtx, kTemplate);
    EnableRules(hDlg, pCtx);
    Check(hDlg, IDC_DISPLAY_ORDER);
}

void OnDefault(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    PDUIMODEL *pUi = Ui();
    WmDlg &st = State(hDlg);
    Focus(hDlg, IDC_DEFAULT);
    if (!pOem || !pUi)
        return;
    // Built in a separate record first, so that the key in WmkInfo can still be read below.
    WMARKINFO rec;
    memcpy(&rec, &pUi->NewWmk, sizeof rec);
    // An ordinary watermark keeps the title and text now in the edits; everything else returns to
    // a new watermark's values.
    WStr name = EditText(hDlg, IDC_WMKTITLE, 31), text = EditText(hDlg, IDC_WMKSTR, 128);
    PdCopyText(rec.szWmkTitle, 32, name.c_str());
    PdCopyText(rec.szWmkStr, 129, text.c_str());
    // A public built-in watermark returns to its own table row instead, title and text included.
    // The key is compared without regard to case, and the search ends at the first row without a
    // title.
    if (st.bPublic && IsBuiltin(pOem->WmkInfo))
        for (int i = 0; i < WMARK_TABLE_ROWS && HasWMarkTitle(&pUi->WmkTable[i]); i++)
            if (lstrcmpiA(pUi->WmkTable[i].szKey, pOem->WmkInfo.szKey) == 0) {
                memcpy(&rec, &pUi->WmkTable[i], sizeof rec);
                break;
            }
    memcpy(&pOem->WmkInfo, &rec, sizeof rec);
    Check(hDlg, 0);
    DispHintControl(hDlg, pCtx, kTemplate);
    RefreshAll(hDlg, pCtx);
}

// Digits and a minus only; the filter's own rewrite of the text is not
// handled again.
void FilterEdit(HWND hDlg, int id)
{
    WCHAR t[16] = {};
    GetDlgItemTextW(hDlg, id, t, 16);
    WmDlg &st = State(hDlg);
    st.nFilling++;
    FilterNumericEditText(hDlg, id, t, TRUE, FALSE);
    st.nFilling--;
}

// Most changes go to WmkInfo at once for the preview; the title waits for StoreEdits. TRUE means
// the control was one of this dialog's, FALSE leaves the command to the caller.
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    WmDlg &st = State(hDlg);
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (!pOem)
        return FALSE;
    WMARKINFO &w = pOem->WmkInfo;
    LONG v;
    // The change comes from ShowRecord, Init or FilterEdit and not from the user.
    if (code == EN_CHANGE && st.nFilling)
        return TRUE;
    switch (id) {
    case IDC_WMKTITLE:
        if (code == EN_CHANGE) {
            int sel = Selection(hDlg);
            WStr t = EditText(hDlg, IDC_WMKTITLE, 61);
            WCHAR cur[64] = {};
            if (sel >= 0 && Send(hDlg, IDC_DISPLAY_ORDER, LB_GETTEXTLEN, (WPARAM)sel) < 63)
                Send(hDlg, IDC_DISPLAY_ORDER, LB_GETTEXT, (WPARAM)sel, (LPARAM)cur);
            if (sel >= 0 && t != cur) {
                // A list box cannot rename a row, so the row is deleted and inserted again at the
                // same index. Its item pointer is read before the deletion and set again after it;
                // the block itself is not freed. Redrawing is off in between, so that the row does
                // not flicker.
                LRESULT data = Send(hDlg, IDC_DISPLAY_ORDER, LB_GETITEMDATA, (WPARAM)sel);
                SendMessageW(GetDlgItem(hDlg, IDC_DISPLAY_ORDER), WM_SETREDRAW, FALSE, 0);
                Send(hDlg, IDC_DISPLAY_ORDER, LB_DELETESTRING, (WPARAM)sel);
                Send(hDlg, IDC_DISPLAY_ORDER, LB_INSERTSTRING, (WPARAM)sel, (LPARAM)t.c_str());
                Send(hDlg, IDC_DISPLAY_ORDER, LB_SETITEMDATA, (WPARAM)sel, data);
                Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, (WPARAM)sel);
                SendMessageW(GetDlgItem(hDlg, IDC_DISPLAY_ORDER), WM_SETREDRAW, TRUE, 0);
                Repaint(hDlg, IDC_DISPLAY_ORDER);
            }
        }
        return TRUE;
    case IDC_WMKSTR:
        if (code == EN_CHANGE) {
            CheckEditOnChange(hDlg, pCtx, IDC_WMKSTR, 0, 0, 0, 128);
            WStr t = EditText(hDlg, IDC_WMKSTR, 128);
            memset(w.szWmkStr, 0, sizeof w.szWmkStr);
            PdCopyText(w.szWmkStr, 129, t.c_str());
            RefreshPreview(hDlg, pCtx);
        }
        return TRUE;
    case IDC_SIZE_EDIT:
        // A number still being typed may be out of range: "5" is below 7, so the record keeps its
        // old size until "50" is there.
        if (code == EN_CHANGE && NumberIn(hDlg, IDC_SIZE_EDIT, WMARK_SIZE_MIN, WMARK_SIZE_MAX, &v)) {
            w.wSize = (WORD)v;
            RefreshPreview(hDlg, pCtx);
        }
        return TRUE;
    case IDC_ANGLE:
        if (code == EN_CHANGE) {
            FilterEdit(hDlg, IDC_ANGLE);
            if (NumberIn(hDlg, IDC_ANGLE, WMARK_ANGLE_MIN, WMARK_ANGLE_MAX, &v)) {
                w.nAngle = (SHORT)v;
                RefreshPreview(hDlg, pCtx);
            }
        }
        return TRUE;
    case IDC_WATERMARK_X:
    case IDC_WATERMARK_Y:
        if (code == EN_CHANGE) {
            FilterEdit(hDlg, id);
            if (NumberIn(hDlg, id, WMARK_POS_MIN, WMARK_POS_MAX, &v)) {
                if (id == IDC_WATERMARK_X) {
                    w.ptWmkPos.x = v;
                    // Setting a slider's position by message sends no scroll message, so this does
                    // not come back through WM_HSCROLL.
                    Send(hDlg, IDC_HORIZONTAL_POSITION, TBM_SETPOS, TRUE, v);
                } else {
                    w.ptWmkPos.y = v;
                    Send(hDlg, IDC_SHARING_SLIDER, TBM_SETPOS, TRUE, -v);
                }
                RefreshPreview(hDlg, pCtx);
            }
        }
        return TRUE;
    case IDC_CENTER:
        if (code == BN_CLICKED) {
            // Setting the texts is enough: their EN_CHANGE runs the case above, which updates the
            // record, the sliders and the preview.
            SetDlgItemTextW(hDlg, IDC_WATERMARK_X, WSTR("0"));
            SetDlgItemTextW(hDlg, IDC_WATERMARK_Y, WSTR("0"));
        }
        return TRUE;
    case IDC_FONTNAME:
        if (code == CBN_SELENDOK) {
            LRESULT f = Send(hDlg, IDC_FONTNAME, CB_GETCURSEL);
            if (f != CB_ERR && Send(hDlg, IDC_FONTNAME, CB_GETLBTEXTLEN, (WPARAM)f) < 64) {
                WCHAR face[64] = {};
                Send(hDlg, IDC_FONTNAME, CB_GETLBTEXT, (WPARAM)f, (LPARAM)face);
                WCHAR old[32];
                // Kept so that the name can be put back when the constraint check undoes the
                // choice; ShowRecord then shows it again.
                memcpy(old, w.szFontName, sizeof old);
                memset(w.szFontName, 0, sizeof w.szFontName);
                PdCopyText(w.szFontName, 32, face);
                LONG r = Check(hDlg, IDC_FONTNAME);
                if (IsConstraintUndone(r)) {
                    memcpy(w.szFontName, old, sizeof old);
                    ShowRecord(hDlg, pCtx);
                }
                DispHintControl(hDlg, pCtx, kTemplate);
                EnableRules(hDlg, pCtx);
                RefreshPreview(hDlg, pCtx);
            }
        }
        return TRUE;
    case IDC_DISPLAY_ORDER:
        if (code == LBN_SELCHANGE)
            OnSelChange(hDlg, pCtx);
        return TRUE;
    case IDC_PUBLIC:
        if (code == BN_CLICKED) {
            BOOL old = st.bPublic;
            st.bPublic = IsDlgButtonChecked(hDlg, IDC_PUBLIC) == BST_CHECKED;
            // The item changes together with the state before the check, because the icon rules
            // count the items. An undone change restores state, item and check box.
            WmItem *it = Item(hDlg, pOem->wWmkListPos);
            DWORD oldItem = it ? it->bPublic : 0;
            if (it)
                it->bPublic = st.bPublic ? 1 : 0;
            LONG r = Check(hDlg, IDC_PUBLIC);
            if (IsConstraintUndone(r)) {
                st.bPublic = old;
                if (it)
                    it->bPublic = oldItem;
                CheckDlgButton(hDlg, IDC_PUBLIC, old ? BST_CHECKED : BST_UNCHECKED);
            }
            DispHintControl(hDlg, pCtx, kTemplate);
            EnableRules(hDlg, pCtx);
            Repaint(hDlg, IDC_DISPLAY_ORDER);
        }
        return TRUE;
    case IDC_DISPLAY_ORDER_UP:
    case IDC_DISPLAY_ORDER_DOWN:
        if (code == BN_CLICKED) {
            int sel = Selection(hDlg);
            int to = id == IDC_DISPLAY_ORDER_UP ? sel - 1 : sel + 1;
            if (sel < 0 || to < 0 || to >= ItemCount(hDlg))
                return TRUE;
            WCHAR text[64] = {};
            if (Send(hDlg, IDC_DISPLAY_ORDER, LB_GETTEXTLEN, (WPARAM)sel) < 63)
                Send(hDlg, IDC_DISPLAY_ORDER, LB_GETTEXT, (WPARAM)sel, (LPARAM)text);
            // The row moves with its text and item pointer. After the deletion the target index is
            // right both ways: moving row 1 of three down leaves two rows, and inserting at 2
            // appends it.
            LRESULT data = Send(hDlg, IDC_DISPLAY_ORDER, LB_GETITEMDATA, (WPARAM)sel);
            Send(hDlg, IDC_DISPLAY_ORDER, LB_DELETESTRING, (WPARAM)sel);
            Send(hDlg, IDC_DISPLAY_ORDER, LB_INSERTSTRING, (WPARAM)to, (LPARAM)text);
            Send(hDlg, IDC_DISPLAY_ORDER, LB_SETITEMDATA, (WPARAM)to, data);
            Send(hDlg, IDC_DISPLAY_ORDER, LB_SETCURSEL, (WPARAM)to);
            // The position follows the row, so the same entry stays current and the edits need no
            // storing.
            pOem->wWmkListPos = (WORD)to;
            EnableRules(hDlg, pCtx);
        }
        return TRUE;
    case IDC_ADD_A_WATERMARK:
        if (code == BN_CLICKED)
            OnNewAdd(hDlg, pCtx);
        return TRUE;
    case IDC_WATERMARK_LIST_DELETE:
        if (code == BN_CLICKED)
            OnDelete(hDlg, pCtx);
        return TRUE;
    case IDC_DEFAULT:
        if (code == BN_CLICKED)
            OnDefault(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

// Sizes, angle and position on OK: a value out of range is named.
BOOL OkRange(HWND hDlg, int id, LONG lo, LONG hi, int row)
{
    // Only a value out of range gives FALSE. A refusal by the constraints moves the focus and sets
    // the message result, but the answer is still TRUE.
    LONG r = Check(hDlg, id);
    LONG v;
    if (!NumberIn(hDlg, id, lo, hi, &v)) {
        MyMessageBox(hDlg, 1, 2, row, MB_ICONWARNING, (DWORD)lo, (DWORD)hi);
        Focus(hDlg, id);
        return FALSE;
    }
    if (r == CONSTR_RESULT_REFUSED) {
        Focus(hDlg, id);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1);
    }
    return TRUE;
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    SHEETWORK *work = GetPageWork(pCtx);
    if (!pOem)
        return TRUE;
    if (!CheckEditOnKillFocus(hDlg, pCtx, IDC_WMKSTR, 0, 0, 0, 128))
        return FALSE;
    // With an empty list the edits hold no watermark, so their ranges are not checked.
    if (ItemCount(hDlg)) {
        if (!OkRange(hDlg, IDC_SIZE_EDIT, WMARK_SIZE_MIN, WMARK_SIZE_MAX, 70) || !OkRange(hDlg, IDC_ANGLE, WMARK_ANGLE_MIN, WMARK_ANGLE_MAX, 71) ||
            !OkRange(hDlg, IDC_WATERMARK_X, WMARK_POS_MIN, WMARK_POS_MAX, 72) || !OkRange(hDlg, IDC_WATERMARK_Y, WMARK_POS_MIN, WMARK_POS_MAX, 72))
            return FALSE;
    }
    WORD old = pOem->wWmkListPos;
    if (!CommitAndSwitch(hDlg, pCtx))
        return FALSE;
    CheckListChange(hDlg, pCtx, old);
    if (!work)
        return TRUE;
    // The sheet's lists in list order.
    int n = ItemCount(hDlg), pub, priv;
    CountItems(hDlg, &pub, &priv);
    // One spare element each, so that an empty list also gets a valid block. All three are
    // allocated before the sheet's lists are touched; if one fails, the sheet keeps its old lists
    // and the answer is FALSE.
    WMARKINFO *pPub = (WMARKINFO *)LocalAlloc(LPTR, ((SIZE_T)pub + 1) * sizeof(WMARKINFO));
    WMARKINFO *pPriv = (WMARKINFO *)LocalAlloc(LPTR, ((SIZE_T)priv + 1) * sizeof(WMARKINFO));
    WMORDER *pOrder = (WMORDER *)LocalAlloc(LPTR, ((SIZE_T)n + 1) * sizeof(WMORDER));
    if (!pPub || !pPriv || !pOrder) {
        if (pPub)
            LocalFree(pPub);
        if (pPriv)
            LocalFree(pPriv);
        if (pOrder)
            LocalFree(pOrder);
        return FALSE;
    }
    int a = 0, b = 0;
    for (int i = 0; i < n; i++) {
        WmItem *it = Item(hDlg, i);
        if (!it)
            continue;
        // Rows public, private, public give two public records, one private one and three order
        // entries. The order keeps the mixture that the two separate lists lose.
        if (it->bPublic)
            memcpy(&pPub[a++], &it->rec, sizeof it->rec);
        else
            memcpy(&pPriv[b++], &it->rec, sizeof it->rec);
        SetWMarkOrderEntry(&pOrder[i], &it->rec, it->bPublic != 0);
    }
    // The old blocks are freed before the new ones are attached. From here the sheet's work owns
    // all three. Nothing is written to the stored lists in this step.
    FreeSheetWMarkLists(work);
    work->pPublicWmarks = pPub;
    work->nPublicWmarks = a;
    work->pPrivateWmarks = pPriv;
    work->nPrivateWmarks = b;
    work->pWmOrder = (BYTE *)pOrder;
    work->nWmOrder = n;
    return TRUE;
}

void DrawListItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    // An empty list box asks for its focus to be drawn with item -1, which has no data.
    if (pdis->itemID == (UINT)-1)
        return;
    DrawItemBackground(pdis);
    BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    BOOL dis = (pdis->itemState & ODS_DISABLED) != 0;
    SetTextColor(pdis->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : dis ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    SetBkMode(pdis->hDC, TRANSPARENT);
    WmItem *it = (WmItem *)pdis->itemData;
    DrawWmListRow(pdis, it && it->bPublic);
    if (pdis->itemAction & ODA_FOCUS || pdis->itemState & ODS_FOCUS)
        DrawItemFocusRect(pdis);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Posted and not called directly, because a switch can show a message box and change the list,
    // which must not happen while a row is being painted.
    if ((pdis->itemAction & ODA_SELECT) && sel && pOem && (int)pdis->itemID != pOem->wWmkListPos)
        PostMessageW(hDlg, kSwitchMsg, 0, 0);
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    switch (pdis->CtlID) {
    case IDC_DISPLAY_ORDER:
        DrawListItem(hDlg, pCtx, pdis);
        return TRUE;
    case IDC_DISPLAY_ORDER_UP:
    case IDC_DISPLAY_ORDER_DOWN:
        DrawItemArrowButton(pdis, pdis->CtlID == IDC_DISPLAY_ORDER_UP);
        return TRUE;
    case IDC_SHARING_ICON:
        if (pOem) {
            WmDlg &st = State(hDlg);
            DrawWmkPreview(&st.draw, hDlg, pdis->hDC, pOem, pCtx);
        }
        return TRUE;
    case IDC_CRCOLOR_ICON: {
        // The sample follows the slider, not the record, so a stored colour that is not grey
        // appears here as the grey of its red part.
        LONG p = (LONG)Send(hDlg, IDC_LIGHT, TBM_GETPOS);
        HBRUSH br = CreateSolidBrush(RGB(255 - p, 255 - p, 255 - p));
        HGDIOBJ oldBr = SelectObject(pdis->hDC, br);
        HGDIOBJ oldPen = SelectObject(pdis->hDC, GetStockObject(BLACK_PEN));
        Rectangle(pdis->hDC, pdis->rcItem.left, pdis->rcItem.top, pdis->rcItem.right, pdis->rcItem.bottom);
        // A brush or pen must be out of the device context before it is deleted, so the old ones
        // go back first.
        SelectObject(pdis->hDC, oldPen);
        SelectObject(pdis->hDC, oldBr);
        DeleteObject(br);
        return TRUE;
    }
    case IDC_HORIZONTAL_POSITION_ICON:
        DrawStopInfoIcon(pdis->hwndItem, pdis->hDC, 405, 406);
        return TRUE;
    case IDC_WATERMARK_LIST_HORIZONTAL_POSITION_ICON:
        DrawStopInfoIcon(pdis->hwndItem, pdis->hDC, 200, 201);
        return TRUE;
    case IDC_ADD_A_WATERMARK_ICON:
    case IDC_PUBLIC_ICON:
    case IDC_WATERMARK_LIST_PUBLIC_ICON:
        return ReqDrawStopInfoIcon(hDlg, (LONG)pdis->CtlID, pdis);
    default:
        return FALSE;
    }
}

void ClipTest(HWND hDlg, DWORD mode)
{
    ClipTestCtrlText(hDlg, IDC_FRAME_OF_THE_LIST, CLIPKIND_GROUP, NULL, mode);
    // The width the row text loses at the left in DrawWmListRow: the icon's 16 pixels and the base
    // unit rounded down to even. With a base width of 9 that is 16 + 8, the same as 4 + 4 + 16
    // there.
    LONG extra = 16 + (LOWORD(GetDialogBaseUnits()) & ~1);
    ClipTestListItems(hDlg, IDC_DISPLAY_ORDER, WSTR("Watermark List"), extra, mode);
    static const struct {
        int id, kind;
    } rows1[] = {{IDC_DISPLAY_ORDER_UP, CLIPKIND_BUTTON}, {IDC_DISPLAY_ORDER_DOWN, CLIPKIND_BUTTON},
                 {IDC_WMKTITLE_LABEL, CLIPKIND_STATIC}, {IDC_WMKSTR_LABEL, CLIPKIND_STATIC},
                 {IDC_ADD_A_WATERMARK, CLIPKIND_BUTTON}, {IDC_WATERMARK_LIST_DELETE, CLIPKIND_BUTTON},
                 {IDC_WATERMARK_Y_MAX_LABEL, CLIPKIND_STATIC}, {IDC_WATERMARK_Y_MIN_LABEL, CLIPKIND_STATIC},
                 {IDC_WATERMARK_X_MIN_LABEL, CLIPKIND_STATIC}, {IDC_WATERMARK_X_MAX_LABEL, CLIPKIND_STATIC},
                 {IDC_WATERMARK_POSITION_GROUP, CLIPKIND_GROUP}, {IDC_PTWMKPOS, CLIPKIND_STATIC},
                 {IDC_X_UNIT, CLIPKIND_STATIC}, {IDC_Y_LABEL, CLIPKIND_STATIC}, {IDC_CENTER_LABEL, CLIPKIND_STATIC},
                 {IDC_CENTER, CLIPKIND_BUTTON}, {IDC_ANGLE_LABEL, CLIPKIND_STATIC},
                 {IDC_WATERMARK_ANGLE_RANGE, CLIPKIND_STATIC}, {IDC_FONTNAME_LABEL, CLIPKIND_STATIC}};
    for (const auto &r : rows1)
        ClipTestCtrlText(hDlg, r.id, r.kind, NULL, mode);
    ClipTestComboItems(hDlg, IDC_FONTNAME, WSTR("WM_Font Combo"), 0, mode);
    ClipTestCtrlText(hDlg, IDC_STYLE_LABEL, CLIPKIND_STATIC, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_COLOR, CLIPKIND_STATIC, NULL, mode);
    ClipTestComboItems(hDlg, IDC_WM_COLOR_COMBO, WSTR("WM_Color Combo"), 20, mode);
    for (int id : {IDC_SIZE_LABEL, IDC_WATERMARK_SIZE_RANGE, IDC_FRAME})
        ClipTestCtrlText(hDlg, id, CLIPKIND_STATIC, NULL, mode);
    for (int id : {IDC_CRCOLOR, IDC_LIGHT_LABEL, IDC_THICK_LABEL})
        ClipTestCtrlText(hDlg, id, CLIPKIND_STATIC, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_PUBLIC, CLIPKIND_CHECK, NULL, mode);
}

} // namespace

void DrawWmListRow(const DRAWITEMSTRUCT *pdis, BOOL bPublic)
{
    LONG half = LOWORD(GetDialogBaseUnits()) / 2;
    PDUIMODEL *pUi = Ui();
    // Centres the 16-pixel icon in the row's height.
    int top = pdis->rcItem.top + (pdis->rcItem.bottom - pdis->rcItem.top - 16) / 2;
    if (pUi && pUi->hImgRes) {
        HBITMAP img = (HBITMAP)LoadImageW(pUi->hImgRes, MAKEINTRESOURCEW(482), IMAGE_BITMAP, 0, 0, 0);
        HBITMAP mask = (HBITMAP)LoadImageW(pUi->hImgRes, MAKEINTRESOURCEW(483), IMAGE_BITMAP, 0, 0, 0);
        HDC mem = CreateCompatibleDC(pdis->hDC);
        // Image and mask each hold two icons one above the other: the public one at the top, the
        // private one 16 pixels below.
        int row = bPublic ? 0 : 16;
        if (mem && img && mask) {
            HGDIOBJ old = SelectObject(mem, mask);
            // The mask is combined by AND to clear the icon's shape and the image by XOR to fill
            // it in, so the row's background, selected or not, shows around the icon.
            BitBlt(pdis->hDC, pdis->rcItem.left + half, top, 16, 16, mem, 0, row, SRCAND);
            SelectObject(mem, img);
            BitBlt(pdis->hDC, pdis->rcItem.left + half, top, 16, 16, mem, 0, row, SRCINVERT);
            // A bitmap still selected into a device context cannot be deleted, so the old one is
            // put back before the deletions below.
            SelectObject(mem, old);
        }
        if (mem)
            DeleteDC(mem);
        if (img)
            DeleteObject(img);
        if (mask)
            DeleteObject(mask);
    }
    WCHAR text[64] = {};
    if (SendMessageW(pdis->hwndItem, LB_GETTEXTLEN, pdis->itemID, 0) < 63)
        SendMessageW(pdis->hwndItem, LB_GETTEXT, pdis->itemID, (LPARAM)text);
    // The text starts at the same place whether or not the icon could be loaded.
    RECT rc = pdis->rcItem;
    rc.left += half + half + 16;
    // DT_NOPREFIX shows an '&' in a name as it is instead of underlining the next letter.
    DrawTextW(pdis->hDC, text, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

LONG WmkStyleValue(LPCSTR kw)
{
    // Gives the number nStyle keeps for a style keyword; MappedRows puts it into the combo's rows.
    // 0 stands for a keyword that is not known. Stored watermarks hold these numbers, so changing
    // one changes what they mean.
    if (!kw)
        return 0;
    if (!strcmp(kw, "WM_Style_R"))
        return 1;
    if (!strcmp(kw, "WM_Style_I"))
        return 2;
    if (!strcmp(kw, "WM_Style_B"))
        return 3;
    if (!strcmp(kw, "WM_Style_BI"))
        return 4;
    return 0;
}

LONG WmkFrameValue(LPCSTR kw)
{
    // The same for wFrame. No box is 1 and not 0, so that 0 is left for an unknown keyword.
    if (!kw)
        return 0;
    if (!strcmp(kw, "WM_NoBox"))
        return 1;
    if (!strcmp(kw, "WM_Circle"))
        return 2;
    if (!strcmp(kw, "WM_Square"))
        return 3;
    return 0;
}

INT_PTR CALLBACK WatermarkDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Messages can arrive before the page context is stored on the window, so pCtx and pOem may be
    // NULL here. What does not return TRUE below also goes on to the page skeleton.
    PAGECTX *pCtx = GetStoredPageCtx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    switch (uMsg) {
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        if (pOem && nm && nm->code == UDN_DELTAPOS) {
            const NMUPDOWN *ud = (const NMUPDOWN *)lParam;
            // The notice comes before the spin moves, so the coming position is worked out and
            // held to the limits: at 100 a step of 1 gives 101, taken back to 100.
            LONG to = ud->iPos + ud->iDelta;
            if (to < WMARK_POS_MIN)
                to = WMARK_POS_MIN;
            if (to > WMARK_POS_MAX)
                to = WMARK_POS_MAX;
            if (nm->idFrom == (UINT_PTR)IDC_X_SPIN)
                SendDlgItemMessageW(hDlg, IDC_HORIZONTAL_POSITION, TBM_SETPOS, TRUE, to);
            else if (nm->idFrom == (UINT_PTR)IDC_Y_SPIN)
                SendDlgItemMessageW(hDlg, IDC_SHARING_SLIDER, TBM_SETPOS, TRUE, -to);
        }
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (pOem && lParam) {
            int id = GetDlgCtrlID((HWND)lParam);
            // Asked from the slider itself, since the message carries a position only while the
            // thumb is dragged.
            LONG pos = (LONG)SendMessageW((HWND)lParam, TBM_GETPOS, 0, 0);
            // The position sliders only move their spins; the record is updated when the edits
            // change. The density slider has no edit and writes the colour itself.
            if (id == IDC_HORIZONTAL_POSITION)
                SendDlgItemMessageW(hDlg, IDC_X_SPIN, UDM_SETPOS32, 0, pos);
            else if (id == IDC_SHARING_SLIDER)
                SendDlgItemMessageW(hDlg, IDC_Y_SPIN, UDM_SETPOS32, 0, -pos);
            else if (id == IDC_LIGHT) {
                pOem->WmkInfo.crColor = RGB(255 - pos, 255 - pos, 255 - pos);
                RefreshPreview(hDlg, pCtx);
            }
            return TRUE;
        }
        break;
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        // Sent while the controls are being created, before the dialog is set up, so it must not
        // depend on the page context or the state.
        if (mis && (mis->CtlID == (UINT)IDC_WM_COLOR_COMBO || mis->CtlID == (UINT)IDC_DISPLAY_ORDER)) {
            mis->itemHeight = 16;
            return TRUE;
        }
        break;
    }
    case WM_DESTROY:
        // The list box still exists while its parent handles this message, so the blocks can be
        // reached through it. The state goes last, as it holds the tip windows.
        FreeItems(hDlg);
        {
            WmDlg &st = State(hDlg);
            if (st.hTipX)
                DestroyWindow(st.hTipX);
            if (st.hTipY)
                DestroyWindow(st.hTipY);
        }
        DeleteDlgState<WmDlg>(hDlg);
        break;
    default:
        if (uMsg == kSwitchMsg) {
            if (pCtx)
                OnSelChange(hDlg, pCtx);
            HoldConstraintDisables(hDlg);
            return TRUE;
        }
        break;
    }
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

LONG WatermarkIconRow(HWND hDlg, const PAGECTX *pCtx, LONG nIconId)
{
    // Looks for the state without making one, because State would attach a new one to any window
    // asked about. A window that is not this dialog, or is not set up yet, gets 0: no icon.
    if (!hDlg || !GetDlgState<WmDlg>(hDlg) || GetDlgItem(hDlg, IDC_DISPLAY_ORDER) == NULL)
        return 0;
    // Only read here: the record's list position.
    return IconRow(hDlg, const_cast<PAGECTX *>(pCtx), nIconId);
}

INT_PTR OpenWatermarkDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    // Without a model there is no resource module to name, and NULL is passed on.
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, kTemplate, WatermarkDlgProc, pCtx);
}

void RegisterWatermarkConstrIcons(void)
{
    // Called through WireConstrIconSteps at attach. ListUiProcSeams compares the number of
    // registered rules with the number of such steps.
    RegisterPageConstrIcons(&kDialog);
}
