/* The colour dialogs of the copy-protect output: the pattern's colour,
 * density and contrast (template 2090) and the stamp's colour and density
 * (template 2103).  Slider, edit field and up-down of a value always show
 * the same number. */
#include "copyprot/copyprot.h"
#include "colordlg/colorfield.h"
#include "copyprot/copyprotlists.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

namespace {

// Runs two colour dialogs through one procedure, Run, with a ColorDlg table telling them apart.
// OnInit keeps the page context in DWLP_USER, where the other handlers fetch it, then fills the
// colour list, sets the ranges and shows the record. Numbers go from edit or slider into the
// OEMDEV record at once through StoreValue; a picked colour is stored at once for the stamp but
// only at OK for the pattern. A Value ties one slider, edit and spin to a record field by byte
// offset, with its range and the message row for a bad number.
struct Value {
    ADJFIELD f;    /* slider, edit and spin; no end labels */
    size_t nField; /* signed 16-bit field of the record */
    LONG nMin, nMax;
    int nMsgRow;
};

// Describes one dialog completely, so the handlers need no test of which dialog they serve beyond
// bStampRules. Just the first nValues entries of values are used, and readOnly must end with a 0,
// which leaves room for 15 ids.
struct ColorDlg {
    LONG nTemplateId;
    int nTextTable;
    int nColorList; /* OPTLIST_* */
    int nColorCtrl;
    size_t nColorField;
    Value values[2];
    int nValues;
    DWORD dwHelp;
    const DWORD *pHelpIds;
    int readOnly[16];
    bool bStampRules; /* the stamp dialog checks its colour at once and marks conflicts */
};

const DWORD kCpHelp[] = {IDC_COLOUR_LABEL, 4932, IDC_COLOUR, 4932, IDC_DENSITY_LABEL, 5810, IDC_DENSITY_SLIDER, 5810, IDC_DENSITY, 5810, IDC_DENSITY_SPIN, 5810, IDC_CPE_CP_DENSITY_DARK, 5810,
                         IDC_CPE_CP_CONTRAST_MIN, 5810, IDC_CONTRAST_LABEL, 5820, IDC_DLG_UCOPYCADJUST_CONTRAST_SLIDER, 5820, IDC_DLG_UCOPYCADJUST_CONTRAST, 5820, IDC_CPE_CP_CONTRAST_MIN_SPIN, 5820, IDC_CPE_CP_CONTRAST_MAX, 5820, IDC_CPE_CP_CONTRAST, 5820,
                         IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const DWORD kSsHelp[] = {IDC_CPE_SS_DENSITY, 4972, IDC_CPE_SS_DENSITY_COMBO, 4972, IDC_CPE_SS_DENSITY_LIGHT, 5860, IDC_CPE_SS_DENSITY_LIGHT_SLIDER, 5860, IDC_START_NUMBER, 5860, IDC_START_NUMBER_SPIN, 5860, IDC_CPE_SS_DENSITY_DARK, 5860,
                         IDC_DARK_LABEL, 5860, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};

// Density runs from -1 to 1 and contrast from -2 to 2. The read-only list fills all 16 places, 15
// ids and the closing 0, so another id needs a larger array in ColorDlg.
const ColorDlg kPatternDlg = {
    IDD_UCOPYCADJUST, CTRLTEXT_CPE_CP_COLOR, OPTLIST_CPE_CP_COLOR, 2092, offsetof(OEMDEV, nCPE_CP_Color),
    {{{2094, 2095, 2096, 0, 0}, offsetof(OEMDEV, nCPE_CP_Density), -1, 1, 94},
     {{2100, 2101, 2102, 0, 0}, offsetof(OEMDEV, nCPE_CP_Contrast), -2, 2, 95}},
    2, 5800, kCpHelp,
    {IDC_COLOUR_LABEL, IDC_COLOUR, IDC_DENSITY_LABEL, IDC_DENSITY_SLIDER, IDC_DENSITY, IDC_DENSITY_SPIN,
     IDC_CPE_CP_DENSITY_DARK, IDC_CPE_CP_CONTRAST_MIN, IDC_CONTRAST_LABEL, IDC_DLG_UCOPYCADJUST_CONTRAST_SLIDER,
     IDC_DLG_UCOPYCADJUST_CONTRAST, IDC_CPE_CP_CONTRAST_MIN_SPIN, IDC_CPE_CP_CONTRAST_MAX, IDC_CPE_CP_CONTRAST,
     IDC_DEFAULT, 0},
    false,
};
// The stamp has a density but no contrast: the second value is empty, and the count of 1 keeps the
// loops away from it.
const ColorDlg kStampDlg = {
    IDD_PSPCADJUST, CTRLTEXT_CPE_SS_COLOR, OPTLIST_CPE_SS_COLOR, 2105, offsetof(OEMDEV, nCPE_SS_Color),
    {{{2108, 2109, 2110, 0, 0}, offsetof(OEMDEV, nCPE_SS_Density), -1, 1, 94}, {}},
    1, 5850, kSsHelp,
    {IDC_CPE_SS_DENSITY, IDC_CPE_SS_DENSITY_COMBO, IDC_CPE_SS_DENSITY_LIGHT, IDC_CPE_SS_DENSITY_LIGHT_SLIDER,
     IDC_START_NUMBER, IDC_START_NUMBER_SPIN, IDC_CPE_SS_DENSITY_DARK, IDC_DARK_LABEL, IDC_DEFAULT, 0},
    true,
};

// Null until OnInit has stored the context, so handlers that control messages can reach earlier
// test the answer.
PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

// The byte offset lets one table entry name any 16-bit field, and memcpy reads it whatever its
// alignment. The sign is kept: the bytes FF FF come back as -1.
SHORT GetShort(const OEMDEV *pOem, size_t off)
{
    SHORT v;
    memcpy(&v, (const BYTE *)pOem + off, sizeof v);
    return v;
}

// Cuts the value to 16 bits and writes just those two bytes, so the neighbouring fields keep their
// contents.
void SetShort(OEMDEV *pOem, size_t off, LONG v)
{
    SHORT s = (SHORT)v;
    memcpy((BYTE *)pOem + off, &s, sizeof s);
}

// This only disables controls and never enables them; on an editable sheet it leaves them all
// alone.
void ReadOnlyRule(HWND hDlg, const ColorDlg &d, PAGECTX *pCtx)
{
    if (IsDocSheetEditable(pCtx))
        return;
    size_t n = 0;
    while (d.readOnly[n])
        n++;
    DisableDlgItems(hDlg, d.readOnly, n);
}

/* The edit of a value read into its field (and the slider moved) when it
 * holds a number of the range. */
BOOL StoreValue(HWND hDlg, const Value &v, BOOL bFilter)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    LONG n;
    // A failed read leaves the record at its last good number and the slider where it stood.
    if (!ReadAdjField(hDlg, v.f, bFilter, v.nMin, v.nMax, &n))
        return FALSE;
    SetShort(pOem, v.nField, n);
    // TBM_SETPOS moves the slider without sending WM_HSCROLL, so this does not come round to
    // StoreValue again.
    SendDlgItemMessageW(hDlg, v.f.nSlider, TBM_SETPOS, TRUE, n);
    return TRUE;
}

void SelectColor(HWND hDlg, const ColorDlg &d, const OEMDEV *pOem)
{
    HWND h = GetDlgItem(hDlg, d.nColorCtrl);
    if (!h)
        return;
    LONG want = GetShort(pOem, d.nColorField);
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    // Rows are found by the id in their item data, not by position, and the search stops at the
    // first match.
    for (LRESULT i = 0; i < n && pick < 0; i++) {
        LRESULT r = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (r && r != CB_ERR && ((const OPTIONITEM *)r)->nId == want)
            pick = i;
    }
    // When no row carries the record's id, pick is still -1 and the list is left without a
    // selection; OK then keeps the dialog open until a colour is chosen.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

void ShowValues(HWND hDlg, const ColorDlg &d, const OEMDEV *pOem)
{
    SelectColor(hDlg, d, pOem);
    for (int i = 0; i < d.nValues; i++) {
        const Value &v = d.values[i];
        ShowAdjFieldValue(hDlg, v.f, GetShort(pOem, v.nField));
    }
}

// Answers null for a missing list, no selection or a row without item data, so callers need a
// single test.
const OPTIONITEM *SelectedColor(HWND hDlg, const ColorDlg &d)
{
    HWND h = GetDlgItem(hDlg, d.nColorCtrl);
    LRESULT sel = h ? SendMessageW(h, CB_GETCURSEL, 0, 0) : -1;
    LRESULT r = sel >= 0 ? SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0) : 0;
    return r && r != CB_ERR ? (const OPTIONITEM *)r : NULL;
}

BOOL OnInit(HWND hDlg, const ColorDlg &d, PAGECTX *pCtx)
{
    // Stored before the controls are set up, because messages they send meanwhile come back
    // through Run and look for the context here.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    SetWindowLongPtrW(hDlg, GWLP_ID, d.nTemplateId);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[d.nTextTable]);
    }
    CreateToolWnd(hDlg);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    HWND hColor = GetDlgItem(hDlg, d.nColorCtrl);
    if (hColor) {
        SendMessageW(hColor, CB_RESETCONTENT, 0, 0);
        DWORD cb = 0;
        const BYTE *rows = CopyProtectListRows(d.nColorList, &cb);
        // Rows lie cb bytes apart and end at the one whose keyword starts with 0. A zero cb must
        // skip the loop, since the step would never advance.
        for (const BYTE *r = rows; r && cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
            WCHAR name[49] = {};
            GetRowName(r, name);
            // The index the list answers is used instead of a counter, since a sorting list may
            // put the name anywhere.
            LRESULT at = SendMessageW(hColor, CB_ADDSTRING, 0, (LPARAM)name);
            // The item data points straight at the row, without a copy, so the rows must stay in
            // memory as long as the list is used.
            if (at >= 0)
                SendMessageW(hColor, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
        }
    }
    for (int i = 0; i < d.nValues; i++) {
        const Value &v = d.values[i];
        // Two characters hold the longest number of these ranges, a sign and one digit as in -2.
        SendDlgItemMessageW(hDlg, v.f.nEdit, EM_LIMITTEXT, 2, 0);
        if (SendDlgItemMessageW(hDlg, v.f.nSpin, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(hDlg, v.f.nSpin, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(hDlg, v.f.nSpin, UDM_SETRANGE32, (WPARAM)v.nMin, (LPARAM)v.nMax);
        // The first message asks for no redraw and the second does, so the slider is painted once,
        // with both ends set.
        SendDlgItemMessageW(hDlg, v.f.nSlider, TBM_SETRANGEMIN, FALSE, v.nMin);
        SendDlgItemMessageW(hDlg, v.f.nSlider, TBM_SETRANGEMAX, TRUE, v.nMax);
    }
    // The ranges have to be set by now: a slider holds its position within its range, 0 to 100 at
    // first, so a -1 shown earlier would end up at 0.
    ShowValues(hDlg, d, pOem);
    ReadOnlyRule(hDlg, d, pCtx);
    return FALSE;
}

BOOL OnCommand(HWND hDlg, const ColorDlg &d, WPARAM wParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        for (int i = 0; i < d.nValues; i++)
            if (id == d.values[i].f.nEdit) {
                // The answer is ignored on purpose: while the user is typing, an entry that is not
                // a number of the range just leaves the record alone, and the message waits for
                // OK.
                StoreValue(hDlg, d.values[i], TRUE);
                return TRUE;
            }
        return FALSE;
    }
    // The pattern dialog falls through here, so its pick stays in the list until OK reads it.
    if (code == CBN_SELENDOK && id == d.nColorCtrl && d.bStampRules) {
        const OPTIONITEM *row = SelectedColor(hDlg, d);
        if (!row)
            return TRUE;
        // The colour is stored first and checked afterwards. If the record held 2 and the user
        // picks 5, the record holds 5 during the check; when the change is undone, 2 goes back and
        // its row is selected again.
        LONG old = GetShort(pOem, d.nColorField);
        SetShort(pOem, d.nColorField, row->nId);
        LONG r = DoConstraints(0, hDlg, NULL, id, -1);
        if (IsConstraintUndone(r)) {
            SetShort(pOem, d.nColorField, old);
            SelectColor(hDlg, d, pOem);
        }
        ReadOnlyRule(hDlg, d, pCtx);
        return TRUE;
    }
    // Enter and Esc reach a dialog as IDOK and IDCANCEL with a code of 0, which equals BN_CLICKED,
    // so they pass this test as well.
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDOK: {
        const OPTIONITEM *row = SelectedColor(hDlg, d);
        if (!row) {
            // WM_NEXTDLGCTL moves the focus as the Tab key does and keeps the default button's
            // look in step, which a bare SetFocus would not.
            SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, d.nColorCtrl), TRUE);
            return TRUE;
        }
        SetShort(pOem, d.nColorField, row->nId);
        // The edits are read again because one may still hold an entry turned down while typing.
        // The first bad one stops the loop and keeps the dialog open with the focus on that edit.
        for (int i = 0; i < d.nValues; i++) {
            const Value &v = d.values[i];
            if (StoreValue(hDlg, v, FALSE))
                continue;
            // The message box appears only when its row has text; without text, the focus alone
            // shows which number is wrong.
            WCHAR row94[8] = {};
            LoadMsgString(v.nMsgRow, row94, 8);
            if (row94[0])
                MyMessageBox(hDlg, 1, 2, v.nMsgRow, MB_ICONWARNING, (DWORD)v.nMin, (DWORD)v.nMax);
            SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, v.f.nEdit), TRUE);
            return TRUE;
        }
        EndDialog(hDlg, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, d.dwHelp);
        return TRUE;
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (pDef) {
            SetShort(pOem, d.nColorField, GetShort(pDef, d.nColorField));
            for (int i = 0; i < d.nValues; i++)
                SetShort(pOem, d.values[i].nField, GetShort(pDef, d.values[i].nField));
        }
        // Shows the record whether or not a default was found, so a rejected entry left in an edit
        // gives way to the stored number.
        ShowValues(hDlg, d, pOem);
        ReadOnlyRule(hDlg, d, pCtx);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

/* The swatch of a colour id. */
UINT Swatch(LONG id)
{
    static const UINT kSwatch[] = {IDC_LABEL_1068, IDC_LABEL_1072, IDC_LABEL_1070, IDC_PAPER_SETTING_LABEL, IDC_LABEL_1073, IDC_LABEL_1071, IDC_SEPARATOR};
    // Ids 1 to 7 take places 0 to 6, so id 3 gets the third entry. Any other id, such as the 0
    // passed for a row without data, gets 1068.
    return id >= 1 && id <= 7 ? kSwatch[id - 1] : 1068;
}

BOOL OnDrawItem(HWND hDlg, const ColorDlg &d, const DRAWITEMSTRUCT *pdis)
{
    if (!pdis || pdis->CtlID != (UINT)d.nColorCtrl)
        return FALSE;
    // An itemID of -1 means there is no row to draw, and a pure focus change needs no repaint;
    // both skip to the focus rectangle.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        LRESULT r = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        const OPTIONITEM *row = r && r != CB_ERR ? (const OPTIONITEM *)r : NULL;
        WCHAR text[64] = {};
        // The text is fetched only when it fits the buffer with its closing 0; a name of 63
        // characters or more is drawn blank.
        if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < 63)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        // Just the stamp dialog replaces the swatch with the row's marker icon, and only for rows
        // flagged unavailable.
        if (d.bStampRules && row && row->nUnavailable)
            DrawItemSysIconText(pdis, row->wMarker, text);
        else
            DrawItemStripBitmapText(pdis, Swatch(row ? row->nId : 0), 1063, 0, text, 16, 16);
    }
    // DrawFocusRect inverts the pixels, so a second call on the same rectangle removes the first.
    // That is why a plain ODA_FOCUS action draws it both when the focus arrives and when it
    // leaves.
    if (pdis->itemAction == ODA_FOCUS || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem) ||
        pdis->itemID == (UINT)-1)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

INT_PTR Run(const ColorDlg &d, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Done ahead of the device hook, which may answer the message and return before the switch.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    INT_PTR hooked;
    // A message the hook answers, WM_INITDIALOG included, never reaches the handlers below.
    if (OfferToDeviceHook(d.nTemplateId, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, d, (PAGECTX *)lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, d, wParam);
    case WM_HSCROLL:
        if (!Ctx(hDlg))
            return FALSE;
        // StoreValue reads the edit, not the slider, so it runs only after AdjSliderMoved has
        // answered that this value's slider sent the message.
        for (int i = 0; i < d.nValues; i++)
            if (AdjSliderMoved(hDlg, d.values[i].f, (HWND)lParam))
                StoreValue(hDlg, d.values[i], TRUE);
        return TRUE;
    // An owner-drawn combo box can ask for its height before WM_INITDIALOG, so this case does
    // without the page context.
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (!mis || mis->CtlID != (UINT)d.nColorCtrl)
            return FALSE;
        mis->itemHeight = 20;
        return TRUE;
    }
    case WM_DRAWITEM:
        return OnDrawItem(hDlg, d, (const DRAWITEMSTRUCT *)lParam);
    case WM_HELP:
    case WM_CONTEXTMENU:
        return AnswerDlgHelp(uMsg, wParam, lParam, d.pHelpIds);
    default:
        return FALSE;
    }
}

} // namespace

// A procedure of its own: slider, edit field and up-down of a value always show the same number, which no row kind covers.
INT_PTR CALLBACK CPColorAdjustDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(kPatternDlg, hDlg, uMsg, wParam, lParam);
}

// A procedure of its own: slider, edit field and up-down of a value always show the same number, which no row kind covers.
INT_PTR CALLBACK SSColorAdjustDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return Run(kStampDlg, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenCopyProtectColorDlg(HWND hOwner, PAGECTX *pCtx, BOOL bStamp)
{
    // Template and procedure must be chosen as a pair, because each procedure works with the
    // control ids of its own table.
    return bStamp ? OpenMarkDialog(hOwner, IDD_PSPCADJUST, SSColorAdjustDlgProc, pCtx)
                  : OpenMarkDialog(hOwner, IDD_UCOPYCADJUST, CPColorAdjustDlgProc, pCtx);
}
