// The Caption Detail dialog (IDD_CAPTIONDETAIL): how the caption of the
// published current entry is printed on its tab (direction, placement,
// font, style, size), with a summary picture; and the drawing of a tab with
// its caption that the picture and the Per Page Setting preview share.
#include "perpage/perpagedlg.h"
#include "stores/perpagelist.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "pageframe/preview.h"
#include "stampdlg/fontdlg.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "constraints/constrcheck.h"
#include <new>
#include <initializer_list>
#include <string.h>

namespace {

// Edits the caption block of the current per-page entry in place: the handlers write a chosen
// value straight into that entry's TABTEXT. For a combo choice the constraint check then runs, and
// the old value goes back if the check undid the change. One table, kLists, drives the filling,
// selecting, storing and drawing of the four option combos, while the font names sit in the
// sheet's work area from Init until Ok or Cancel frees them. The picture is drawn from the same
// live entry, so invalidating it is enough to show a change. The tab drawing and the tab-position
// rows at the end take no dialog state, and the Per Page Setting dialog calls them too.
const int kIdPicture = IDC_CAPTION_TEXT_GROUP_ICON, kIdOrient = IDC_DIRECTION, kIdPosV = IDC_VERTICAL_POSITION,
kIdPosH = IDC_CAPTION_TEXT_HORIZONTAL_POSITION, kIdFont = IDC_CAPTION_FONT_NAME, kIdStyle = IDC_TABTEXTPOSITIONH_COMBO,
          kIdSize = IDC_FONT_SIZE, kIdSpin = IDC_FONT_SIZE_SPIN, kIdDefault = IDC_DEFAULT;
const LONG kWarningIcon = 32515, kMinSize = TABTEXT_SIZE_MIN, kMaxSize = TABTEXT_SIZE_MAX;

// The four lists: control, model list, the ids in the order shown, the
// field of the caption block.
struct VALUELIST {
    int nCtrl;
    int nList;
    LONG ids[4];
    // How many places of ids are in use; a shorter list leaves the rest at 0, which is itself a
    // valid id and must not be read as one.
    int nIds;
    // Byte offset of a LONG inside TABTEXT, which lets Get and Set reach the field without a case
    // for each list.
    size_t nOffset;
};
// The order shown is not the id order: the vertical position lists 1, 0, 2, so id 0 stands in the
// second place. A combo index must therefore never be stored as a value; the id comes from the row
// kept as item data.
const VALUELIST kLists[] = {
    {kIdOrient, OPTLIST_TABTEXT_ORIENT, {0, 1, 2}, 3, offsetof(TABTEXT, nOrient)},
    {kIdPosV, OPTLIST_TABTEXT_POSV, {1, 0, 2}, 3, offsetof(TABTEXT, nPositionV)},
    {kIdPosH, OPTLIST_TABTEXT_POSH, {1, 2, 0}, 3, offsetof(TABTEXT, nPositionH)},
    {kIdStyle, OPTLIST_TABTEXT_FONTSTYLE, {0, 1, 2, 3}, 4, offsetof(TABTEXT, nStyle)},
};

LONG Get(const TABTEXT &t, size_t off)
{
    LONG v;
    memcpy(&v, (const BYTE *)&t + off, sizeof v);
    return v;
}
void Set(TABTEXT *t, size_t off, LONG v)
{
    memcpy((BYTE *)t + off, &v, sizeof v);
}

// The result points into the entry itself, so a write through it changes the list at once. It is
// null when there is no current entry, and callers test for that.
TABTEXT *Text(PAGECTX *pCtx)
{
    PERPAGEENTRY *e = GetCurrentPerPageEntry(pCtx);
    return e ? &e->TabText : nullptr;
}
// Gives a copy, all zero when no list is published. Changing the copy does not change the list.
TABPAPER Tab(PAGECTX *pCtx)
{
    TABPAPER t = {};
    if (PERPAGELIST *l = GetPublishedPerPageList(pCtx))
        memcpy(&t, l->TabPaper, sizeof t);
    return t;
}

const OPTIONITEM *FindRow(int nList, LONG id)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    const OPTLIST *l = ui ? &ui->OptList[nList] : nullptr;
    for (DWORD i = 0; l && l->pRows && l->cbRow; i++) {
        // Steps by the list's own row size, not by sizeof(OPTIONITEM), because the row's name
        // follows the header within the same row. A row with an empty keyword ends the table.
        const OPTIONITEM *o = (const OPTIONITEM *)(l->pRows + (size_t)i * l->cbRow);
        if (!o->szKeyword[0])
            break;
        if (o->nId == id)
            return o;
    }
    return nullptr;
}

// The vertical direction is offered only for the languages written that way.
BOOL VerticalOffered()
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    // Without a feature set the code is 0, which matches none of the values below, so the vertical
    // direction is not offered.
    LONG c = fs ? fs->nCountry : 0;
    return c == 17 || c == 18 || c == 1028 || c == 2052;
}

// Looks for the row by its id, since position and id differ and rows may have been left out by
// Init. If no row has the id, the index stays -1 and CB_SETCURSEL clears the selection.
void SelectId(HWND hDlg, int nCtrl, LONG id)
{
    HWND cb = GetDlgItem(hDlg, nCtrl);
    int n = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0), at = -1;
    for (int i = 0; i < n && at < 0; i++) {
        const OPTIONITEM *o = (const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)i, 0);
        // A failed CB_GETITEMDATA returns CB_ERR, which is -1 and not null, so both must be ruled
        // out before the pointer is followed.
        if (o && (LRESULT)o != CB_ERR && o->nId == id)
            at = i;
    }
    SendMessageW(cb, CB_SETCURSEL, (WPARAM)at, 0);
}

void ShowSize(HWND hDlg, const TABTEXT &t)
{
    LONG size = (LONG)t.dwSize;
    size = size < kMinSize ? kMinSize : size > kMaxSize ? kMaxSize : size;
    WCHAR text[16];
    wsprintfW(text, WSTR("%d"), (int)size);
    // Setting the text raises EN_CHANGE from the edit control, so OnSizeChanged may run inside
    // this call and store the clamped size in the entry.
    SetDlgItemTextW(hDlg, kIdSize, text);
    ClearPerPageSpinFlag(hDlg);
    SetPerPageSpinPos(GetDlgItem(hDlg, kIdSpin), size);
}

// The tab position within the list's tabs, then every selection.
void ShowAll(HWND hDlg, PAGECTX *pCtx)
{
    TABTEXT *t = Text(pCtx);
    if (!t)
        return;
    // Changes the entry, not just the display: position 5 in a list of 3 tabs becomes 0, the
    // "continue" position, while position 3 stays.
    if (t->nTabPos > Tab(pCtx).nNumberOfTab)
        t->nTabPos = 0;
    for (const VALUELIST &v : kLists)
        SelectId(hDlg, v.nCtrl, Get(*t, v.nOffset));
    WCHAR face[PERPAGE_FONTNAME_CCH] = {};
    PdCopyText(face, PERPAGE_FONTNAME_CCH, (LPCWSTR)t->szFontName, PERPAGE_FONTNAME_CCH - 1);
    // The search starts at the top and ignores case. A font that is not in the combo leaves it
    // without a selection, but the entry keeps its font name.
    LRESULT at = SendDlgItemMessageW(hDlg, kIdFont, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)face);
    SendDlgItemMessageW(hDlg, kIdFont, CB_SETCURSEL, (WPARAM)(at >= 0 ? at : -1), 0);
    ShowSize(hDlg, *t);
}

void FreeFontList(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (w && w->pFontNames) {
        delete (FONTNAMELIST *)w->pFontNames;
        // Init enumerates fonts while this pointer is null, so clearing it makes the next opening
        // build a new list and a second call here do nothing.
        w->pFontNames = nullptr;
    }
}

// The tab-position rows for the published list's tabs.
void RebuildTabPositions(PAGECTX *pCtx)
{
    BuildPerPageTabPositionRows(Tab(pCtx).nNumberOfTab);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (w && !w->pFontNames) {
        FONTNAMELIST *names = new (std::nothrow) FONTNAMELIST;
        // Stored before the enumeration starts, because the callback is handed pCtx and not the
        // list. If the allocation failed, null is stored, the enumeration is skipped and the font
        // combo stays empty.
        w->pFontNames = names;
        HDC dc = GetDC(hDlg);
        if (names && dc)
            EnumFontFamiliesW(dc, nullptr, (FONTENUMPROCW)EnumTrueTypeFontProc, (LPARAM)pCtx);
        if (dc)
            ReleaseDC(hDlg, dc);
    }
    ClearPerPageSpinFlag(hDlg);
    RebuildTabPositions(pCtx);
    for (const VALUELIST &v : kLists) {
        HWND cb = GetDlgItem(hDlg, v.nCtrl);
        for (int i = 0; i < v.nIds; i++) {
            if (v.nCtrl == kIdOrient && v.ids[i] == 2 && !VerticalOffered())
                continue;
            // An id the UI model has no row for is left out of the combo, so a combo may hold
            // fewer items than nIds.
            const OPTIONITEM *o = FindRow(v.nList, v.ids[i]);
            if (!o)
                continue;
            LRESULT at = SendMessageW(cb, CB_ADDSTRING, 0, (LPARAM)((const BYTE *)o + sizeof(OPTIONITEM)));
            // The item data is the address of the model's row, not its id. SelectId, OnValueChosen
            // and DrawItem all read the row through it, so the model's tables must stay in place
            // while the dialog is open.
            if (at >= 0)
                SendMessageW(cb, CB_SETITEMDATA, (WPARAM)at, (LPARAM)o);
        }
    }
    if (w && w->pFontNames)
        for (const FONTNAMEITEM *f = ((FONTNAMELIST *)w->pFontNames)->pFirst; f; f = f->pNext)
            SendDlgItemMessageW(hDlg, kIdFont, CB_ADDSTRING, 0, (LPARAM)f->szName);
    SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETBUDDY, (WPARAM)GetDlgItem(hDlg, kIdSize), 0);
    SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETBASE, 10, 0);
    // Limits typing to two characters; text set by the program is not held to it.
    SendDlgItemMessageW(hDlg, kIdSize, EM_LIMITTEXT, 2, 0);
    SendDlgItemMessageW(hDlg, kIdSpin, UDM_SETRANGE32, (WPARAM)kMinSize, (LPARAM)kMaxSize);
    // Has to follow the filling of the combos, because it selects among the items they already
    // hold.
    ShowAll(hDlg, pCtx);
    // A sheet that may not be edited still shows all its values; the controls are just switched
    // off after they have been filled.
    if (!IsDocSheetEditable(pCtx))
        for (int id : {IDC_CAPTION_TEXT_GROUP, IDC_DIRECTION_LABEL, IDC_DIRECTION, IDC_VERTICAL_POSITION_LABEL, IDC_VERTICAL_POSITION, IDC_HORIZONTAL_POSITION_LABEL, IDC_CAPTION_TEXT_HORIZONTAL_POSITION, IDC_FONT_GROUP, IDC_CAPTION_FONT_NAME_LABEL, IDC_CAPTION_FONT_NAME, IDC_TABTEXTPOSITIONH_COMBO_LABEL, IDC_TABTEXTPOSITIONH_COMBO, IDC_FONT_SIZE_LABEL, IDC_FONT_SIZE, IDC_FONT_SIZE_SPIN, IDC_DEFAULT})
            EnableWindow(GetDlgItem(hDlg, id), FALSE);
}

void Repaint(HWND hDlg, PAGECTX *pCtx)
{
    DispHintControl(hDlg, pCtx, IDD_CAPTIONDETAIL);
    InvalidateRect(hDlg, nullptr, FALSE);
    // The picture is a window of its own, so it is invalidated separately from the dialog.
    InvalidateRect(GetDlgItem(hDlg, kIdPicture), nullptr, FALSE);
}

void OnValueChosen(HWND hDlg, PAGECTX *pCtx, const VALUELIST &v)
{
    TABTEXT *t = Text(pCtx);
    HWND cb = GetDlgItem(hDlg, v.nCtrl);
    LRESULT sel = SendMessageW(cb, CB_GETCURSEL, 0, 0);
    if (!t || sel < 0)
        return;
    const OPTIONITEM *o = (const OPTIONITEM *)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (!o || (LRESULT)o == CB_ERR)
        return;
    LONG old = Get(*t, v.nOffset);
    // The check is told just the window and the control, so the new value must already stand in
    // the entry when it runs. The old one is kept for the way back.
    Set(t, v.nOffset, o->nId);
    LONG r = CheckPageConstraints(hDlg, v.nCtrl);
    // Entry and combo go back together: if orientation 0 was changed to 1 and the check undid it,
    // the field holds 0 again and SelectId shows the row of id 0. Without the second step the
    // combo would show a value the entry does not have.
    if (IsConstraintUndone(r)) {
        Set(t, v.nOffset, old);
        SelectId(hDlg, v.nCtrl, old);
    }
    Repaint(hDlg, pCtx);
}

void OnFontChosen(HWND hDlg, PAGECTX *pCtx)
{
    TABTEXT *t = Text(pCtx);
    LRESULT sel = SendDlgItemMessageW(hDlg, kIdFont, CB_GETCURSEL, 0, 0);
    // CB_GETLBTEXT takes no buffer size, so the length is asked first: face holds 64 characters
    // and the terminator. An item whose length cannot be read gives -1 and passes this test.
    if (!t || sel < 0 || SendDlgItemMessageW(hDlg, kIdFont, CB_GETLBTEXTLEN, (WPARAM)sel, 0) > 64)
        return;
    WCHAR old[PERPAGE_FONTNAME_CCH], face[65] = {};
    memcpy(old, t->szFontName, sizeof old);
    SendDlgItemMessageW(hDlg, kIdFont, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)face);
    // Cleared first so that no tail of a longer old name remains behind the new one.
    memset(t->szFontName, 0, sizeof t->szFontName);
    PdCopyText((WCHAR *)t->szFontName, PERPAGE_FONTNAME_CCH, (LPCWSTR)face, PERPAGE_FONTNAME_CCH - 1);
    LONG r = CheckPageConstraints(hDlg, kIdFont);
    if (IsConstraintUndone(r)) {
        memcpy(t->szFontName, old, sizeof old);
        LRESULT at = SendDlgItemMessageW(hDlg, kIdFont, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)old);
        SendDlgItemMessageW(hDlg, kIdFont, CB_SETCURSEL, (WPARAM)(at >= 0 ? at : -1), 0);
    }
    Repaint(hDlg, pCtx);
}

void OnSizeChanged(HWND hDlg, PAGECTX *pCtx)
{
    WCHAR text[8] = {}, cut[8];
    GetDlgItemTextW(hDlg, kIdSize, text, 8);
    memcpy(cut, text, sizeof cut);
    // The cut is tried on a copy. If it keeps fewer characters than were typed, the text held
    // something not numeric: the edit control is filtered and this call stores no size.
    if (CutNumericText(cut, FALSE, FALSE) != (int)PdTextLen(text, 8)) {
        FilterNumericEditText(hDlg, kIdSize, text, FALSE, FALSE);
        return;
    }
    // An empty box is a normal state while the user retypes the number; the stored size stays
    // until there is a new one.
    if (!text[0])
        return;
    LONG v = PerPageTextValue(text);
    if (!TakePerPageSpinFlag(hDlg))
        SetPerPageSpinPos(GetDlgItem(hDlg, kIdSpin), v);
    TABTEXT *t = Text(pCtx);
    // A size outside the limits is not stored, so with 12 in the entry an excessive number leaves
    // 12 there and in the picture. Ok therefore tests the text again.
    if (t && v >= kMinSize && v <= kMaxSize)
        t->dwSize = (DWORD)v;
    InvalidateRect(GetDlgItem(hDlg, kIdPicture), nullptr, FALSE);
}

void OnDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, kIdDefault);
    TABTEXT *t = Text(pCtx);
    if (t) {
        // The same values DefaultEntry in the Per Page Setting dialog gives a new row; change both
        // together. The caption text and the chosen tab position are not among the fields reset
        // here.
        t->nOrient = 0;
        t->nPositionV = 1;
        t->nPositionH = 1;
        const PDUIMODEL *ui = PdModule()->pUi;
        memset(t->szFontName, 0, sizeof t->szFontName);
        PdCopyText((WCHAR *)t->szFontName, PERPAGE_FONTNAME_CCH,
                   ui && ui->szTabFontName[0] ? (LPCWSTR)ui->szTabFontName : WSTR("Arial"), PERPAGE_FONTNAME_CCH - 1);
        t->nStyle = 0;
        t->dwSize = 12;
        t->nRealTabPos = 1;
    }
    // Runs before ShowAll, so the controls show what the entry holds after the rules have been
    // applied. The answer is not used.
    CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_CAPTIONDETAIL);
    ShowAll(hDlg, pCtx);
    InvalidateRect(hDlg, nullptr, FALSE);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    for (const VALUELIST &v : kLists)
        if (wParam == MAKEWPARAM(v.nCtrl, CBN_SELENDOK)) {
            OnValueChosen(hDlg, pCtx, v);
            return TRUE;
        }
    if (wParam == MAKEWPARAM(kIdFont, CBN_SELENDOK)) {
        OnFontChosen(hDlg, pCtx);
        return TRUE;
    }
    if (wParam == MAKEWPARAM(kIdSize, EN_CHANGE)) {
        OnSizeChanged(hDlg, pCtx);
        return TRUE;
    }
    // A button click carries notification code 0 in the high word, so wParam equals the bare
    // control id. The combos and the edit need their code packed in.
    if (wParam == (WPARAM)kIdDefault) {
        OnDefault(hDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    WCHAR text[8] = {};
    GetDlgItemTextW(hDlg, kIdSize, text, 8);
    LONG v = PerPageTextValue(text);
    // Tests the text and not the entry, since OnSizeChanged leaves an out-of-range size out of the
    // entry. FALSE comes back before the font list is freed, as the dialog stays open and still
    // needs it.
    if (!text[0] || v < kMinSize || v > kMaxSize) {
        MyMessageBox(hDlg, 1, 2, 64, MB_ICONWARNING, (DWORD)kMinSize, (DWORD)kMaxSize);
        SetFocus(GetDlgItem(hDlg, kIdSize));
        return FALSE;
    }
    FreeFontList(pCtx);
    return TRUE;
}

void Cancel(HWND hDlg, PAGECTX *pCtx)
{
    FreeFontList(pCtx);
}

// The summary: the paper, the number of tabs, the print type and the tab.
void DrawSummary(PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    HDC hdc = pdis->hDC;
    RECT rc = pdis->rcItem;
    FillRect(hdc, &rc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DrawSunkenFrame(hdc, &rc);
    const TABPAPER tab = Tab(pCtx);
    const PERPAGEENTRY *e = GetCurrentPerPageEntry(pCtx);
    const PDUIMODEL *ui = PdModule()->pUi;
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    TEXTMETRICW tm = {};
    GetTextMetricsW(hdc, &tm);
    // The GUI font's face is given the height, width and weight of the font now in the device
    // context, so the text keeps the size the control already had.
    lf.lfHeight = tm.tmHeight;
    lf.lfWidth = tm.tmAveCharWidth;
    lf.lfWeight = tm.tmWeight;
    lf.lfItalic = 0;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = font ? SelectObject(hdc, font) : nullptr;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    // One text line is a tenth of the box: in a box 200 high d is 20, so the paper name starts at
    // 8, the tab count at 28 and the picture and the tab at 48.
    const int d = (rc.bottom - rc.top) / 10;
    const TABPAPERITEM *paper = FindTabPaperSize(tab.nPaperSize);
    WCHAR name[49] = {};
    if (paper)
        memcpy(name, paper->szName, sizeof paper->szName);
    TextOutW(hdc, rc.left + 5, rc.top + 8, name, (int)PdTextLen(name, 48));
    // The label followed by the number of tabs; a label that holds "%d"
    // gets the number there instead (the text is never used as a format).
    WCHAR count[CTRLTEXT_CCH + 16] = {}, number[16];
    wsprintfW(number, WSTR("%d"), (int)tab.nNumberOfTab);
    DWORD k = 0;
    BOOL placed = FALSE;
    const WCHAR *label = ui ? (const WCHAR *)ui->PerPageLabel[LABEL_PPVIEW_TABPOSNUM].szText : WSTR("");
    for (size_t i = 0; i < CTRLTEXT_CCH && label[i]; i++) {
        // The first "%d" is replaced: with 5 tabs "Tabs: %d" gives "Tabs: 5". A label without it
        // gets the number at its end, and a second "%d" stays as plain text.
        if (!placed && label[i] == '%' && label[i + 1] == 'd') {
            PdAppendText(count, CTRLTEXT_CCH + 16, &k, (LPCWSTR)number);
            placed = TRUE;
            i++;
        } else {
            WCHAR one[2] = {label[i], 0};
            PdAppendText(count, CTRLTEXT_CCH + 16, &k, (LPCWSTR)one);
        }
    }
    if (!placed)
        PdAppendText(count, CTRLTEXT_CCH + 16, &k, (LPCWSTR)number);
    TextOutW(hdc, rc.left + 5, rc.top + d + 8, count, (int)PdTextLen(count, CTRLTEXT_CCH + 16));
    if (ui && ui->hImgRes && e) {
        HBITMAP bmp = LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(e->nPrintType ? 462 : 6077));
        HDC src = bmp ? CreateCompatibleDC(hdc) : nullptr;
        if (src) {
            HGDIOBJ o = SelectObject(src, bmp);
            SetStretchBltMode(hdc, COLORONCOLOR);
            // The 33 x 46 picture is enlarged by a fifth in whole numbers, which gives 39 x 55.
            StretchBlt(hdc, rc.left + 23, rc.top + 2 * d + 8, 33 * 12 / 10, 46 * 12 / 10, src, 0, 0, 33, 46, SRCCOPY);
            SelectObject(src, o);
            DeleteDC(src);
        }
        if (bmp)
            DeleteObject(bmp);
    }
    if (paper && e) {
        const int half = (rc.right - rc.left) / 2;
        RECT area;
        area.left = rc.left + half;
        // The tab takes the right half less a fifth of that half: in a box 200 wide it runs from
        // 100 to 180. The bottom margin is worked out from area.top, so the top has to be set
        // first.
        area.right = rc.left + 2 * half - half / 5;
        area.top = rc.top + 2 * d + 8;
        area.bottom = rc.bottom - 2 * (int)(0.04 * (rc.bottom - area.top));
        DrawPerPageTab(hdc, &area, &e->TabText, &tab, paper->nValue[1]);
    }
    if (oldFont)
        SelectObject(hdc, oldFont);
    if (font)
        DeleteObject(font);
}

BOOL DrawItem(HWND, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID == (UINT)kIdPicture) {
        DrawSummary(pCtx, pdis);
        return TRUE;
    }
    BOOL ours = FALSE;
    for (const VALUELIST &v : kLists)
        ours |= pdis->CtlID == (UINT)v.nCtrl;
    if (!ours)
        return FALSE;
    // Item -1 is what a combo without a selection asks to have drawn; it gets no row and so an
    // empty item.
    const OPTIONITEM *o = pdis->itemID == (UINT)-1 ? nullptr
                          : (const OPTIONITEM *)SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
    if ((LRESULT)o == CB_ERR)
        o = nullptr;
    WCHAR name[33] = {};
    if (o)
        memcpy(name, (const BYTE *)o + sizeof(OPTIONITEM), 32 * sizeof(WCHAR));
    DrawOptionListItem(pdis, o && o->nUnavailable ? kWarningIcon : 0, o ? name : nullptr);
    return TRUE;
}

void ClipTest(HWND hDlg, DWORD m)
{
    for (int id : {IDC_CAPTION_TEXT_GROUP, IDC_FONT_GROUP})
        ClipTestCtrlText(hDlg, id, CLIPKIND_GROUP, NULL, m);
    for (int id : {IDC_DIRECTION_LABEL, IDC_VERTICAL_POSITION_LABEL, IDC_HORIZONTAL_POSITION_LABEL, IDC_CAPTION_FONT_NAME_LABEL, IDC_TABTEXTPOSITIONH_COMBO_LABEL, IDC_FONT_SIZE_LABEL})
        ClipTestCtrlText(hDlg, id, CLIPKIND_STATIC, NULL, m);
    ClipTestComboItems(hDlg, kIdOrient, WSTR("TabTextOrientation Combo"), 20, m);
    ClipTestComboItems(hDlg, kIdPosV, WSTR("TabTextPositionV Combo"), 20, m);
    ClipTestComboItems(hDlg, kIdPosH, WSTR("TabTextPositionH Combo"), 20, m);
    ClipTestComboItems(hDlg, kIdStyle, WSTR("TabTextFontStyle Combo"), 20, m);
    ClipTestComboItems(hDlg, kIdFont, WSTR("TabTextFontName Combo"), 0, m);
}

const DWORD kHelpIds[] = {IDC_CAPTION_TEXT_GROUP, 3610, IDC_DIRECTION_LABEL, 3620, IDC_DIRECTION, 3620, IDC_VERTICAL_POSITION_LABEL, 3630, IDC_VERTICAL_POSITION, 3630, IDC_HORIZONTAL_POSITION_LABEL, 3640, IDC_CAPTION_TEXT_HORIZONTAL_POSITION, 3640,
                          IDC_FONT_GROUP, 3650, IDC_CAPTION_FONT_NAME_LABEL, 3660, IDC_CAPTION_FONT_NAME, 3660, IDC_TABTEXTPOSITIONH_COMBO_LABEL, 3670, IDC_TABTEXTPOSITIONH_COMBO, 3670, IDC_FONT_SIZE_LABEL, 3680, IDC_FONT_SIZE, 3680,
                          IDC_FONT_SIZE_SPIN, 3680, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const PAGECTRL kNoCtrls[] = {{}};
// Names no list of read-only controls, so Init does that disabling itself. Cancel is not among
// these steps either; the dialog procedure passes it on its own.
const PAGEDEF kDialog = {
    .nTemplateId = IDD_CAPTIONDETAIL, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_TABTEXT, .dwHelpContext = 3600,
    .pHelpIds = kHelpIds, .pCtrls = kNoCtrls, .pszClipName = WSTR("Tab Text Details Dialog"), .pfnInit = Init,
    .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok, .pfnClipTest = ClipTest,
};

// One caption line along the tab.
struct CAPLINE {
    // Points into the caption text and has no terminator of its own, so n must go with it. n is 0
    // for a blank line.
    const WCHAR *p;
    int n;
};

} // namespace

void DrawPerPageTab(HDC hdc, const RECT *prc, const TABTEXT *pText, const TABPAPER *pTab, LONG nPaperLength)
{
    const LONG L = nPaperLength, S = (LONG)pText->dwSize;
    // A list without tab data has no tabs; it is drawn as one tab.
    const LONG N = pTab->nNumberOfTab > 0 ? pTab->nNumberOfTab : 1;
    if (L <= 0 || S <= 0)
        return;
    // The spaces count ten times and the font size below is turned from points into tenths of a
    // millimetre, so the spaces are whole millimetres and the paper length is in tenths. The sum
    // is made in 64 bits so that large values do not overflow.
    const long long spaces = 10LL * ((long long)pTab->nSpaceAbove + pTab->nSpaceBelow + pTab->nGap);
    // Length of one tab: with paper length 2970, 10 above, 10 below, no gap and 5 tabs, (2970 -
    // 200 - 5 + 1) / 5 gives 553. Zero or less means the tabs do not fit, and nothing is drawn.
    const long long T = ((long long)L - spaces - N + 1) / N;
    const int H = prc->bottom - prc->top;
    if (T <= 0 || H <= 0)
        return;
    // 254 tenths of a millimetre and 72 points make an inch, so 12 points become 42.
    const int F0 = (int)(S * 254 / 72.0 + 0.5);
    // The tab's outline fitted to the height: shrink until the tab with its
    // ends and margins fits, then scale to the tab's own length.
    double U = T > 378 ? (double)T : 378.0, v = 0.9;
    int a = 0, m = 0, w = 0;
    for (int round = 0; round < 200; round++) {
        // a is the tab's length in pixels, m and w the slope and the sheet's end beside it, both
        // scaled by a / U. While the whole is taller than the box, v drops by 0.02 and all three
        // are worked out again.
        a = (int)(H * v);
        m = (int)(20.0 / U * a);
        w = (int)(30.0 / U * a);
        if (a + 2 * w + 2 * m > H) {
            v -= 0.02;
            if (v <= 0)
                return;
            continue;
        }
        // A tab of 378 or longer is finished at its first fit. A shorter one is first fitted as if
        // it were 378 and then reduced in proportion, so a tab of 189 is drawn half as long and
        // does not fill the box.
        if (U == (double)T)
            break;
        U = (double)T;
        v = (int)(T / 378.0 * a) / (double)H;
        if (v <= 0)
            return;
    }
    const int F = (int)(F0 / U * a), D = (int)(127.0 / U * a), B = (int)(157.0 / U * a);
    RECT rc = *prc;
    // Spare width is split one third to the left and two thirds to the right; a box 81 wide with a
    // drawing of 60 moves it 7 to the right.
    if (rc.right - rc.left > B) {
        const int dx = (rc.right - rc.left - B) / 3;
        rc.left += dx;
        rc.right += dx;
    }
    const int left = rc.left, strip = left + B - D;
    const int top = rc.top + (H - a - 2 * w - 2 * m) / 2, bottom = top + a + 2 * w + 2 * m;
    // The order matters to what follows: points 3 to 6 are the sloped tab and become the clip
    // region, points 2 to 7 are the black right side, and 7, 0, 1, 2 are the yellow rest.
    POINT pt[8] = {{left, top},       {left, bottom},          {strip, bottom},  {strip, bottom - w},
                   {strip + D, bottom - w - m}, {strip + D, top + w + m}, {strip, top + w}, {strip, top}};
    HBRUSH fill = CreateSolidBrush(0x80FFFF);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)),
         yellow = CreatePen(PS_SOLID, 1, 0x00FFFF);
    HGDIOBJ ob = SelectObject(hdc, fill), op = SelectObject(hdc, white);
    Polygon(hdc, pt, 8);
    SelectObject(hdc, black);
    Polyline(hdc, pt + 2, 6);
    SelectObject(hdc, yellow);
    POINT side[4] = {pt[7], pt[0], pt[1], pt[2]};
    Polyline(hdc, side, 4);
    // The old pen and brush go back first, because an object still selected must not be deleted.
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(fill);
    DeleteObject(white);
    DeleteObject(black);
    DeleteObject(yellow);

    // The caption lines, split at carriage returns (the next character is
    // skipped), at most 64 characters each.
    CAPLINE lines[PERPAGE_TABTEXT_CCH];
    int n = 0;
    const WCHAR *s = (const WCHAR *)pText->szText;
    const size_t len = PdTextLen(s, PERPAGE_TABTEXT_CCH - 1);
    // Runs one step past the text so that the last line is closed as well. "AB\r\nCD" gives "AB"
    // at 0 and "CD" at 4, and an empty caption gives one line of length 0.
    for (size_t i = 0, start = 0; i <= len && n < PERPAGE_TABTEXT_CCH; i++) {
        if (i == len || s[i] == '\r') {
            int k = (int)(i - start);
            lines[n++] = {s + start, k > 64 ? 64 : k};
            if (i < len)
                i++;
            start = i + 1;
        }
    }
    if (F <= 0 || !n)
        return;
    LOGFONTW lf = {};
    lf.lfHeight = F;
    const LONG orient = pText->nOrient;
    // Angles are in tenths of a degree: orientation 1 reads upwards, the others downwards.
    lf.lfEscapement = lf.lfOrientation = orient == 1 ? 900 : 2700;
    // Style 1 is bold, 2 italic and 3 both.
    lf.lfWeight = pText->nStyle == 1 || pText->nStyle == 3 ? 700 : 400;
    lf.lfItalic = pText->nStyle == 2 || pText->nStyle == 3;
    TEXTMETRICW tm = {};
    GetTextMetricsW(hdc, &tm);
    lf.lfCharSet = tm.tmCharSet;
    lf.lfPitchAndFamily = tm.tmPitchAndFamily & 0xF0;
    WCHAR face[PERPAGE_FONTNAME_CCH + 1] = {};
    DWORD k = 0;
    // A face name starting with @ selects the font's vertical form, whose glyphs are turned so
    // that they stand upright in a line running down. The buffer has one place more for it.
    if (orient == 2)
        face[k++] = '@';
    PdCopyText(face + k, PERPAGE_FONTNAME_CCH + 1 - k, (LPCWSTR)pText->szFontName, PERPAGE_FONTNAME_CCH - 1);
    PdCopyText(lf.lfFaceName, LF_FACESIZE, (LPCWSTR)face);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return;
    RECT box = {strip, top + w + m, strip + D, bottom - w - m};
    HRGN clip = CreatePolygonRgn(pt + 3, 4, ALTERNATE);
    // Keeps the caller's clip region, text colour, background mode and alignment, which are all
    // changed below and come back with RestoreDC.
    int saved = SaveDC(hdc);
    if (clip)
        SelectClipRgn(hdc, clip);
    HGDIOBJ of = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    const int mid = (box.left + box.right) / 2;
    for (int i = 0; i < n; i++) {
        // A blank line draws nothing but still counts in i and n, so it keeps its space between
        // the others.
        if (!lines[i].n)
            continue;
        int x;
        // Text reading upwards extends to the right of x and text reading downwards to the left,
        // so the first line lies leftmost in one case and rightmost in the other. Centred, two
        // downward lines of height 10 get x = mid + 10 and mid, and fill the 10 pixels on both
        // sides of the middle.
        switch (pText->nPositionH) {
        case 0: x = orient == 1 ? box.left + i * F : box.left + (n - i) * F; break;
        case 2: x = orient == 1 ? box.right - (n - i) * F : box.right - i * F; break;
        default: x = orient == 1 ? mid - (n / 2 - i) * F : mid + (n / 2 - i) * F; break;
        }
        int y;
        UINT align;
        // The alignment follows the reading direction: at the top, upward text ends at y and
        // downward text begins there; at the bottom it is the reverse. The margin m keeps the text
        // off the sloped corners.
        switch (pText->nPositionV) {
        case 0:
            y = box.top + m;
            align = orient == 1 ? TA_RIGHT : TA_LEFT | TA_TOP;
            break;
        case 2:
            y = box.bottom - m;
            align = orient == 1 ? TA_LEFT | TA_TOP : TA_RIGHT;
            break;
        default:
            y = (box.top + box.bottom) / 2;
            align = TA_CENTER;
            break;
        }
        SetTextAlign(hdc, align);
        ExtTextOutW(hdc, x, y, ETO_CLIPPED, &box, lines[i].p, (UINT)lines[i].n, nullptr);
    }
    SelectObject(hdc, of);
    RestoreDC(hdc, saved);
    if (clip)
        DeleteObject(clip);
    DeleteObject(font);
}

INT_PTR CALLBACK TabTextDetailsDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    // Owner-drawn combos ask for their item height while they are being created, before
    // WM_INITDIALOG, so this is answered here without any dialog state.
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mi = (MEASUREITEMSTRUCT *)lParam;
        for (const VALUELIST &v : kLists)
            if (mi->CtlID == (UINT)v.nCtrl) {
                mi->itemHeight = 16;
                return TRUE;
            }
        break;
    }
    default:
        break;
    }
    return RunPerPageSubDlg(&kDialog, hDlg, uMsg, wParam, lParam, Cancel);
}

// Rewrites the tab-position table in the shared UI model, which the Per Page Setting dialog reads
// back to fill its combo. Row 0 is left as it is, and a table without room for that row and an end
// row is not touched.
void BuildPerPageTabPositionRows(LONG nNumberOfTab)
{
    PDUIMODEL *ui = PdModule()->pUi;
    OPTLIST *l = ui ? &ui->OptList[OPTLIST_PP_TABPOSITION] : nullptr;
    if (!l || !l->pRows || !l->cbRow || l->nCapacity < 2)
        return;
    LONG n = nNumberOfTab;
    LONG room = (LONG)l->nCapacity - 2; // row 0 is the "continue" row, one row ends the table
    n = n < 0 ? 0 : n > 15 ? 15 : n > room ? room : n;
    for (LONG i = 1; i <= n; i++) {
        BYTE *row = l->pRows + (size_t)i * l->cbRow;
        memset(row, 0, l->cbRow);
        OPTIONITEM *o = (OPTIONITEM *)row;
        o->cbSize = l->cbRow;
        // Any text that is not empty would do to make the row count as present, since readers stop
        // at an empty keyword; the 8 bytes include the terminator.
        memcpy(o->szKeyword, "DATASET", 8);
        o->nId = i;
        o->wMarker = OPTIONITEM_MARKER;
        WCHAR name[16];
        // Position 2 of 5 reads "2/5". The name goes right behind the header, where the readers of
        // option rows expect it.
        wsprintfW(name, WSTR("%d/%d"), (int)i, (int)n);
        memcpy(row + sizeof(OPTIONITEM), name, (PdTextLen(name, 16) + 1) * sizeof(WCHAR));
    }
    // Ends the table after the last row. When 8 tabs become 5, rows 7 and 8 still hold old text,
    // but the cleared row 6 stops the readers before them.
    memset(l->pRows + (size_t)(n + 1) * l->cbRow, 0, l->cbRow);
}
