// The Per Page Setting dialog (IDD_PERPAGESETTING): the list view of the current list, the
// entry controls, the checks of the page texts and the hand-over of the
// edited lists to the sheet.
#include "perpage/perpagedlg.h"
#include "model/pagelist.h"
#include "stores/perpagelist.h"
#include "stores/settingmeaning.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dlgopening.h"
#include "pageframe/dispstr.h"
#include "drawitem.h"
#include "pageframe/cliptest.h"
#include "pageframe/editrule.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "userreg/perpagelist.h"
#include "devmode/sheetrules.h"
#include "devmode/installed.h"
#include "pageframe/hints.h"
#include "pageframe/preview.h"
#include "ui/pagehelp.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <algorithm>
#include <initializer_list>
#include <string.h>

namespace {

enum {
    ID_LISTNAME = IDC_PERPAGELISTNAME_COMBO, ID_LIST = IDC_PERPAGE_LIST, ID_UP = IDC_PERPAGE_UP, ID_DOWN = IDC_PERPAGE_DOWN,
    ID_ADD = IDC_LIST_ADD, ID_DELETE = IDC_LIST_DELETE, ID_TABSETTING = IDC_PPS_TABPAPERSETTING,
    ID_PUNCH = IDC_PPS_PUNCHSETTING, ID_STAPLE = IDC_PPS_STAPLESETTING, ID_PAGES = IDC_PAGE_NUMBERS,
    ID_ITEMS = IDC_PERPAGEADDEDIT_LIST, ID_VALUES = IDC_PERPAGESETTINGCHANGE_COMBO, ID_TABPOS = IDC_PPS_TABPOSITION,
    ID_CAPTION = IDC_CAPTION, ID_CAPDETAIL = IDC_CAPTION_DETAIL
};

// The rows' pictures are 16 x 16; a row of the list is one pixel higher,
// so that the pictures of two rows never meet.
const int kRowPicture = 16, kRowHeight = kRowPicture + 1;

// Setting kinds: 1 print type, 2 paper source, 3 staple, 4 stapling at the
// end, 5 punch, 6 tab paper, 8 tab position.
struct ValueRows {
    const BYTE *p;
    DWORD cb;
};

struct DlgState {
    PAGECTX *ctx = nullptr;
    PERPAGELIST *work[PERPAGE_LISTS] = {};
    int list = 0;      // 0 to 9
    int row = 0;       // current list-view row; 0 and n+1 are the document rows
    PERPAGEENTRY entry; // the work entry
    LONG kind = 1;
    BOOL filling = FALSE;
    LONG real[PERPAGE_TAB_TABLE] = {}, start[PERPAGE_TAB_TABLE] = {};
    LONG colKind[PERPAGE_COLUMNS] = {}; // the setting kind of each list-view column
    int nCols = 0;
    LONG listMarks[PERPAGE_LISTS] = {}; // the conflict marks of the ten list rows at open
    BOOL checking = FALSE;              // the check after a row change is running
    PERPAGECHECK *check = nullptr;      // the sheet's per-page record of the constraint check
    PERPAGESLOTBACKUP slots = {};       // the check's marks and slots at open, for Cancel
};
// The dialog's state lives on its window, made at WM_INITDIALOG.
DlgState *St(HWND hDlg)
{
    return GetDlgState<DlgState>(hDlg);
}
void ListMarks(DlgState &st, BOOL save);
void UpdateListMark(DlgState &st);

const DWORD kHelpIds[] = {IDC_LIST_GROUP, 3210, IDC_PERPAGELISTNAME_COMBO_LABEL, 3220, IDC_PERPAGELISTNAME_COMBO, 3220, IDC_EDIT_NAME, 3230, IDC_PERPAGE_LIST, 3210, IDC_PERPAGE_UP, 3240, IDC_PERPAGE_DOWN, 3250,
                          IDC_LIST_ADD, 3255, IDC_LIST_DELETE, 3260, IDC_PPS_TABPAPERSETTING, 3270, IDC_ENTRY_GROUP, 3300, IDC_PPS_PUNCHSETTING, 3280, IDC_PPS_STAPLESETTING, 3290, IDC_PAGE_NUMBERS_LABEL, 3310,
                          IDC_PAGE_NUMBERS, 3310, IDC_PERPAGEADDEDIT_LIST_LABEL, 3310, IDC_PERPAGEADDEDIT_LIST, 3300, IDC_PERPAGESETTINGCHANGE_COMBO_LABEL, 3320, IDC_PERPAGESETTINGCHANGE_COMBO, 3320, IDC_PPS_TABPOSITION_LABEL, 3330, IDC_PPS_TABPOSITION, 3330,
                          IDC_CAPTION_LABEL, 3340, IDC_CAPTION, 3340, IDC_CAPTION_DETAIL, 3350, IDC_PREVIEW_FRAME, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, 0, 0};
const LONG kReadOnly[] = {IDC_LIST_GROUP, IDC_PERPAGELISTNAME_COMBO_LABEL, IDC_PERPAGELISTNAME_COMBO, IDC_EDIT_NAME, IDC_LIST_ADD, IDC_LIST_DELETE, IDC_PPS_PUNCHSETTING, IDC_PPS_STAPLESETTING, IDC_PPS_TABPAPERSETTING, IDC_ENTRY_GROUP, IDC_PAGE_NUMBERS_LABEL, IDC_PAGE_NUMBERS, IDC_PERPAGEADDEDIT_LIST_LABEL, IDC_PERPAGESETTINGCHANGE_COMBO_LABEL,
                          IDC_PERPAGESETTINGCHANGE_COMBO, IDC_PERPAGE_UP, IDC_PERPAGE_DOWN, IDC_CAPTION_LABEL, IDC_CAPTION, IDC_PPS_TABPOSITION_LABEL, IDC_PPS_TABPOSITION, 0};
const PAGECTRL kNoCtrls[] = {{}};
// The settings message "ERMSG_06", "There is not enough memory.".
const int kMemoryShortMsg = 6;

const FEATURECAPS *Caps()
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    return fs ? &fs->caps : nullptr;
}
BOOL Feature(LONG FEATURECAPS::*f)
{
    const FEATURECAPS *c = Caps();
    return c && c->*f;
}
LONG EditLines()
{
    return PerPageListLimit(PdModule()->Model.pFeatureSet);
}

PERPAGELIST *Cur(DlgState &st)
{
    return st.work[st.list];
}
DWORD Count(DlgState &st)
{
    PERPAGELIST *l = Cur(st);
    return l && l->pEntries ? l->nCount : 0;
}
BOOL EntryRow(DlgState &st)
{
    return st.row >= 1 && (DWORD)st.row <= Count(st);
}
PERPAGEENTRY *RowEntry(DlgState &st, int row)
{
    return row >= 1 && (DWORD)row <= Count(st) ? PerPageEntryAt(Cur(st), (DWORD)row - 1) : nullptr;
}

// The built-in entry of a new row.
void DefaultEntry(PERPAGEENTRY *e)
{
    memset(e, 0, sizeof *e);
    e->nPaperSource = 32767;
    e->nStaple = 255;
    e->nHolePunch = 255;
    e->TabText.nPositionV = 1;
    e->TabText.nPositionH = 1;
    const PDUIMODEL *ui = PdModule()->pUi;
    PdCopyText((WCHAR *)e->TabText.szFontName, PERPAGE_FONTNAME_CCH, ui && ui->szTabFontName[0] ? (LPCWSTR)ui->szTabFontName : WSTR("Arial"));
    e->TabText.dwSize = 12;
    e->TabText.nRealTabPos = 1;
    e->wInsertPage = 1;
}

ValueRows RowsOf(LONG kind)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const PDUIMODEL *ui = PdModule()->pUi;
    switch (kind) {
    case 1: return {fs ? (const BYTE *)fs->pPerPageListPrintType : nullptr, sizeof(OPTROW240)};
    case 2: return {fs ? (const BYTE *)fs->pPerPageListPaperSrc : nullptr, sizeof(OPTROW144)};
    case 3: return {fs ? (const BYTE *)fs->pPerPageListStaple : nullptr, sizeof(OPTROW240)};
    case 4: return ui ? ValueRows{ui->OptList[OPTLIST_PPL_STAPLEEND].pRows, ui->OptList[OPTLIST_PPL_STAPLEEND].cbRow} : ValueRows{};
    case 5: return ui ? ValueRows{ui->OptList[OPTLIST_PPL_HOLEPUNCH].pRows, ui->OptList[OPTLIST_PPL_HOLEPUNCH].cbRow} : ValueRows{};
    case 6: return ui ? ValueRows{ui->OptList[OPTLIST_PPL_TABPAPER].pRows, ui->OptList[OPTLIST_PPL_TABPAPER].cbRow} : ValueRows{};
    default: return {};
    }
}
const OPTIONITEM *RowAt(ValueRows r, DWORD i)
{
    if (!r.p || !r.cb)
        return nullptr;
    const OPTIONITEM *o = (const OPTIONITEM *)(r.p + (size_t)i * r.cb);
    return o->szKeyword[0] ? o : nullptr;
}
LPCWSTR RowName(const OPTIONITEM *o)
{
    return (LPCWSTR)((const BYTE *)o + sizeof(OPTIONITEM));
}
const OPTIONITEM *FindRow(LONG kind, LONG id)
{
    ValueRows r = RowsOf(kind);
    for (DWORD i = 0; const OPTIONITEM *o = RowAt(r, i); i++)
        if (o->nId == id)
            return o;
    return nullptr;
}

LONG GetField(const PERPAGEENTRY *e, LONG kind)
{
    switch (kind) {
    case 1: return e->nPrintType;
    case 2: return e->nPaperSource;
    case 3: return e->nStaple;
    case 4: return e->fgStapleEnd;
    case 5: return e->nHolePunch;
    case 6: return e->fgUseTabPaper;
    default: return 0;
    }
}
void SetField(PERPAGEENTRY *e, LONG kind, LONG v)
{
    switch (kind) {
    case 1: e->nPrintType = v; break;
    case 2: e->nPaperSource = v; break;
    case 3: e->nStaple = (SHORT)v; break;
    case 4: e->fgStapleEnd = v; break;
    case 5: e->nHolePunch = (SHORT)v; break;
    case 6: e->fgUseTabPaper = v; break;
    default: break;
    }
}

BOOL KindShown(LONG kind)
{
    switch (kind) {
    case 2: return Feature(&FEATURECAPS::bPPS_PaperSrc);
    case 3: return Feature(&FEATURECAPS::bPPS_Staple);
    case 4: return Feature(&FEATURECAPS::bPPS_FinishStapling);
    case 5: return Feature(&FEATURECAPS::bPPS_HolePunch);
    case 6: return Feature(&FEATURECAPS::bPPS_TabPaperSetting);
    case 7: return Feature(&FEATURECAPS::bPPS_TabPaper);
    case 8: return Feature(&FEATURECAPS::bPPS_TabPosition);
    default: return TRUE;
    }
}

LONG NumberOfTabs(DlgState &st)
{
    LONG n = 0;
    if (Cur(st))
        memcpy(&n, Cur(st)->TabPaper + offsetof(TABPAPER, nNumberOfTab), sizeof n);
    return n;
}

void RecomputeTabs(DlgState &st)
{
    if (Count(st))
        ComputeRealTabPositions(Cur(st), st.real, st.start);
}

// The text of one cell of an entry row.
void CellText(DlgState &st, const PERPAGEENTRY *e, int row, LONG kind, LPWSTR out, DWORD cch)
{
    out[0] = 0;
    if (kind == 0) {
        PdCopyText(out, cch, (LPCWSTR)e->szPageNumber, PERPAGE_PAGENUMBER_CCH);
    } else if (kind >= 1 && kind <= 6) {
        if (const OPTIONITEM *o = FindRow(kind, GetField(e, kind)))
            PdCopyText(out, cch, RowName(o), 32);
    } else if (kind == 7) {
        PdCopyText(out, cch, (LPCWSTR)e->TabText.szText, PERPAGE_TABTEXT_CCH);
    } else if (kind == 8) {
        // The table has a place for every row the dialog can hold, no more.
        const LONG real = row >= 1 && row <= PERPAGE_TAB_TABLE ? st.real[row - 1] : 0;
        FormatTabPositionCell(e, real, NumberOfTabs(st), out, cch);
    }
}

// The name of the row with that id in a list of rows of cb bytes, or null.
LPCWSTR NameOfId(const BYTE *rows, DWORD cb, LONG id)
{
    for (DWORD i = 0; const OPTIONITEM *o = RowAt(ValueRows{rows, cb}, i); i++)
        if (o->nId == id)
            return RowName(o);
    return nullptr;
}

// The two document rows (the first, 0, and the closing one) show the
// document's own settings: its print type and tray, and on the first its
// staple position when it staples.
void DocCellText(DlgState &st, int row, LONG kind, LPWSTR out, DWORD cch)
{
    out[0] = 0;
    const PDUIMODEL *ui = PdModule()->pUi;
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const OEMDEV *o = GetPageOEMDev(st.ctx);
    LPCWSTR name = nullptr;
    if (kind == 0 && ui)
        name = (LPCWSTR)ui->PerPageLabel[row == 0 ? LABEL_PPLIST_TYPESTART : LABEL_PPLIST_TYPEEND].szText;
    else if (kind == 1 && ui && o)
        name = NameOfId(ui->OptList[OPTLIST_DOUBLESIDES].pRows, ui->OptList[OPTLIST_DOUBLESIDES].cbRow, o->nDuplex);
    else if (kind == 2 && fs && o)
        name = NameOfId((const BYTE *)fs->pInTray, sizeof(INTRAYITEM), o->nDefaultSource);
    else if (kind == 3 && row == 0 && fs && o && o->bStaple)
        name = NameOfId((const BYTE *)fs->pStaple, sizeof(OPTROW288), o->nStapleMode);
    if (name)
        PdCopyText(out, cch, name, kind == 0 ? CTRLTEXT_CCH : 32);
}

LONG CheckAndMark(HWND hDlg, LONG nCtrlId);

// ---- the list view -----------------------------------------------------------

void FillColumns(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND lv = GetDlgItem(hDlg, ID_LIST);
    const PDUIMODEL *ui = PdModule()->pUi;
    if (!ui)
        return;
    int col = 0;
    st.nCols = 0;
    for (int i = 0; i < PERPAGE_COLUMNS; i++) {
        const PERPAGECOLUMN &c = ui->PerPageColumn[i];
        if (!KindShown(c.nKind))
            continue;
        LVCOLUMNW lc = {};
        lc.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        lc.pszText = (LPWSTR)c.szText;
        // The title is measured in the font the header draws it with.
        HDC hdc = GetDC(lv);
        HGDIOBJ oldFont = hdc ? SelectObject(hdc, (HGDIOBJ)SendMessageW(lv, WM_GETFONT, 0, 0)) : nullptr;
        SIZE sz = {};
        int len = (int)PdTextLen((LPCWSTR)c.szText, CTRLTEXT_CCH);
        GetTextExtentPoint32W(hdc, (LPCWSTR)c.szText, len, &sz);
        if (oldFont)
            SelectObject(hdc, oldFont);
        ReleaseDC(lv, hdc);
        lc.cx = sz.cx + 12 + (col == 0 ? 20 : 0);
        lc.iSubItem = col;
        st.colKind[col] = c.nKind;
        SendMessageW(lv, LVM_INSERTCOLUMNW, (WPARAM)col, (LPARAM)&lc);
        col++;
    }
    st.nCols = col;
}

LONG ColumnKind(DlgState &st, HWND, int col)
{
    return col < st.nCols ? st.colKind[col] : -1;
}

// Writes every cell of a row into the list view, so that the list holds
// the texts it shows (and whatever reads the list reads them).
void SetRowTexts(DlgState &st, HWND lv, int row)
{
    PERPAGEENTRY *e = RowEntry(st, row);
    for (int col = 0; col < st.nCols; col++) {
        WCHAR text[200];
        if (e)
            CellText(st, e, row, st.colKind[col], text, 200);
        else
            DocCellText(st, row, st.colKind[col], text, 200);
        LVITEMW it = {};
        it.iSubItem = col;
        it.pszText = text;
        SendMessageW(lv, LVM_SETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
    }
}

// The font a row draws its cells in: the list's own for an entry, italics
// of the GUI font's face for the document's start and end rows.  Null for
// the list's own font; the caller deletes what it gets.
HFONT CreateDocRowFont(HDC hdc)
{
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    TEXTMETRICW tm = {};
    GetTextMetricsW(hdc, &tm);
    lf.lfHeight = 16 - 4;
    lf.lfWidth = 0;
    lf.lfWeight = tm.tmWeight;
    lf.lfCharSet = tm.tmCharSet;
    lf.lfPitchAndFamily = tm.tmPitchAndFamily;
    lf.lfItalic = TRUE;
    return CreateFontIndirectW(&lf);
}

// Where a row's text starts in its cell: after the warning and the picture
// in an entry's first cell, after the picture in a document row's.
int CellIndent(BOOL bEntry, int col)
{
    return col ? 3 : bEntry ? 39 : 23;
}

// Each column as wide as its title needs (the first 20 pixels more, for the
// row pictures) or as its widest cell, so that no cell is cut and the next
// column never starts inside a text; the list's bar reaches the columns
// past its right edge.
void FitColumnsToCells(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND lv = GetDlgItem(hDlg, ID_LIST);
    HWND hdr = (HWND)SendMessageW(lv, LVM_GETHEADER, 0, 0);
    HDC hdc = GetDC(lv);
    if (!hdc)
        return;
    HGDIOBJ oldFont = SelectObject(hdc, (HGDIOBJ)SendMessageW(lv, WM_GETFONT, 0, 0));
    HFONT docFont = CreateDocRowFont(hdc);
    const int rows = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0);
    for (int col = 0; col < st.nCols; col++) {
        WCHAR text[200] = {};
        HDITEMW hi = {};
        hi.mask = HDI_TEXT;
        hi.pszText = text;
        hi.cchTextMax = 200;
        SIZE sz = {};
        if (hdr && SendMessageW(hdr, HDM_GETITEMW, (WPARAM)col, (LPARAM)&hi))
            GetTextExtentPoint32W(hdc, text, (int)PdTextLen((LPCWSTR)text, 200), &sz);
        int need = sz.cx + 12 + (col == 0 ? 20 : 0);
        for (int r = 0; r < rows; r++) {
            LVITEMW it = {};
            it.iSubItem = col;
            it.pszText = text;
            it.cchTextMax = 200;
            text[0] = 0;
            SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&it);
            const BOOL entry = RowEntry(st, r) != nullptr;
            HGDIOBJ f = !entry && docFont ? SelectObject(hdc, docFont) : nullptr;
            SIZE ts = {};
            GetTextExtentPoint32W(hdc, text, (int)PdTextLen((LPCWSTR)text, 200), &ts);
            if (f)
                SelectObject(hdc, f);
            if (ts.cx > 0)
                need = std::max(need, CellIndent(entry, col) + (int)ts.cx + 9);
        }
        if ((int)SendMessageW(lv, LVM_GETCOLUMNWIDTH, (WPARAM)col, 0) != need)
            SendMessageW(lv, LVM_SETCOLUMNWIDTH, (WPARAM)col, need);
    }
    if (docFont)
        DeleteObject(docFont);
    SelectObject(hdc, oldFont);
    ReleaseDC(lv, hdc);
}

void FillRows(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND lv = GetDlgItem(hDlg, ID_LIST);
    st.filling = TRUE;
    SendMessageW(lv, LVM_DELETEALLITEMS, 0, 0);
    int rows = (int)Count(st) + 2;
    for (int r = 0; r < rows; r++) {
        LVITEMW it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = r;
        WCHAR text[64];
        if (PERPAGEENTRY *e = RowEntry(st, r))
            CellText(st, e, r, 0, text, 64);
        else
            DocCellText(st, r, 0, text, 64);
        it.pszText = text;
        it.lParam = r;
        SendMessageW(lv, LVM_INSERTITEMW, 0, (LPARAM)&it);
        SetRowTexts(st, lv, r);
    }
    st.filling = FALSE;
    FitColumnsToCells(hDlg);
}

void SelectRow(HWND hDlg, int row)
{
    HWND lv = GetDlgItem(hDlg, ID_LIST);
    LVITEMW it = {};
    it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    it.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(lv, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&it);
    SendMessageW(lv, LVM_ENSUREVISIBLE, (WPARAM)row, FALSE);
}

// The picture of a row: 0 blank sheet, 1 one-sided, 2 two-sided, 3 tab
// sheet, 4 printed tab sheet; -1 none.  The document rows show the
// document's sides.
int RowImage(DlgState &st, int row)
{
    const OEMDEV *oem = GetPageOEMDev(st.ctx);
    const LONG duplex = oem ? oem->nDuplex : 1;
    const PERPAGEENTRY *e = RowEntry(st, row);
    if (!e)
        return duplex == 1 ? 1 : 2;
    if (!e->fgUseTabPaper) {
        switch (e->nPrintType) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 3: return duplex == 1 ? 1 : duplex == 2 ? 2 : -1;
        default: return -1;
        }
    }
    return e->nPrintType == 0 ? 3 : e->nPrintType == 1 ? 4 : -1;
}

void DrawRowIcon(HDC hdc, int image, int x, int y)
{
    static const WORD kIcons[] = {453, 454, 456, 458, 460};
    const PDUIMODEL *ui = PdModule()->pUi;
    HICON icon = nullptr;
    if (image == 5)
        icon = LoadIconW(nullptr, IDI_WARNING);
    else if (image >= 0 && image < 5 && ui && ui->hImgRes)
        icon = (HICON)LoadImageW(ui->hImgRes, MAKEINTRESOURCEW(kIcons[image]), IMAGE_ICON, kRowPicture, kRowPicture,
                                 LR_SHARED);
    if (icon)
        DrawIconEx(hdc, x, y, icon, kRowPicture, kRowPicture, 0, nullptr, DI_NORMAL);
}

void DrawListRow(DlgState &st, const DRAWITEMSTRUCT *d)
{
    HWND lv = d->hwndItem;
    BOOL sel = (d->itemState & ODS_SELECTED) != 0, off = (d->itemState & ODS_DISABLED) != 0;
    RECT rc = d->rcItem;
    RECT client;
    GetClientRect(lv, &client);
    rc.left = client.left + 1;
    rc.right = client.right - 1;
    COLORREF back = (COLORREF)SendMessageW(lv, LVM_GETTEXTBKCOLOR, 0, 0);
    HBRUSH own = nullptr;
    if (sel)
        FillRect(d->hDC, &rc, GetSysColorBrush(COLOR_HIGHLIGHT));
    else if (off)
        FillRect(d->hDC, &rc, GetSysColorBrush(COLOR_BTNFACE));
    else if (back == CLR_NONE || !(own = CreateSolidBrush(back)))
        FillRect(d->hDC, &rc, GetSysColorBrush(COLOR_WINDOW));
    else
        FillRect(d->hDC, &rc, own);
    if (own)
        DeleteObject(own);
    SetBkMode(d->hDC, TRANSPARENT);
    SetTextColor(d->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : off ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    int row = (int)d->itemID, x = d->rcItem.left;
    PERPAGEENTRY *e = RowEntry(st, row);
    const int iconY = d->rcItem.top + std::max(0, (int)(d->rcItem.bottom - d->rcItem.top - kRowPicture) / 2);
    // An entry: the warning while it conflicts, its picture, its pages; a
    // document row: its picture and its name in italics.
    HFONT italic = nullptr;
    HGDIOBJ oldFont = nullptr;
    if (e) {
        if (e->wSkip)
            DrawRowIcon(d->hDC, 5, x + 3, iconY);
        DrawRowIcon(d->hDC, RowImage(st, row), x + 19, iconY);
    } else {
        DrawRowIcon(d->hDC, RowImage(st, row), x + 3, iconY);
        italic = CreateDocRowFont(d->hDC);
        if (italic)
            oldFont = SelectObject(d->hDC, italic);
    }
    for (int col = 0;; col++) {
        LONG kind = ColumnKind(st, lv, col);
        if (kind < 0)
            break;
        int w = (int)SendMessageW(lv, LVM_GETCOLUMNWIDTH, (WPARAM)col, 0);
        // The cell's text as the list holds it.
        WCHAR text[200] = {};
        LVITEMW it = {};
        it.iSubItem = col;
        it.pszText = text;
        it.cchTextMax = 200;
        SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
        RECT cell = {x, d->rcItem.top, x + w, d->rcItem.bottom};
        const int indent = CellIndent(e != nullptr, col);
        ExtTextOutW(d->hDC, x + indent, d->rcItem.top + 2, ETO_CLIPPED, &cell, text,
                    (UINT)PdTextLen((LPCWSTR)text, 200), nullptr);
        x += w;
    }
    if (oldFont)
        SelectObject(d->hDC, oldFont);
    if (italic)
        DeleteObject(italic);
    if ((d->itemState & ODS_FOCUS) && GetFocus() == lv)
        DrawFocusRect(d->hDC, &rc);
}

// The preview: a tab sheet with the entry's caption when the current entry
// is on tab paper, else the sheet of the document (with the entry's own
// staple, punch and sides laid over a copy of the record).
void DrawPreview(HWND hDlg, const DRAWITEMSTRUCT *d)
{
    DlgState &st = *St(hDlg);
    const int w = d->rcItem.right - d->rcItem.left, h = d->rcItem.bottom - d->rcItem.top;
    const PDUIMODEL *ui = PdModule()->pUi;
    OEMDEV *oem = GetPageOEMDev(st.ctx);
    HDC mem = CreateCompatibleDC(d->hDC);
    HBITMAP bmp = mem ? CreateCompatibleBitmap(d->hDC, w, h) : nullptr;
    if (!mem || !bmp || !ui) {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT all = {0, 0, w, h};
    FillRect(mem, &all, GetSysColorBrush(COLOR_BTNFACE));
    HDC src = CreateCompatibleDC(mem);
    auto blit = [&](UINT id, int x, int y, DWORD rop, SIZE *pSize) {
        HBITMAP b = ui->hImgRes ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(id)) : nullptr;
        if (!b || !src)
            return;
        BITMAP bm = {};
        GetObjectW(b, sizeof bm, &bm);
        if (pSize)
            *pSize = {bm.bmWidth, bm.bmHeight};
        HGDIOBJ o = SelectObject(src, b);
        if (rop)
            BitBlt(mem, x, y, bm.bmWidth, bm.bmHeight, src, 0, 0, rop);
        SelectObject(src, o);
        DeleteObject(b);
    };
    SIZE tile = {};
    blit(1012, 0, 0, 0, &tile);
    for (int y = 0; tile.cx > 0 && tile.cy > 0 && y < h; y += tile.cy)
        for (int x = 0; x < w; x += tile.cx)
            blit(1012, x, y, SRCCOPY, nullptr);
    TABPAPER tab = {};
    if (Cur(st))
        memcpy(&tab, Cur(st)->TabPaper, sizeof tab);
    const BOOL entry = EntryRow(st) && SendDlgItemMessageW(hDlg, ID_LIST, LVM_GETITEMCOUNT, 0, 0) > 2;
    const BOOL tabView = entry && st.entry.fgUseTabPaper == 1;
    if (tabView) {
        SIZE pic = {};
        const UINT image = st.entry.nPrintType == 0 ? 1015 : 1019;
        blit(image, 0, 0, 0, &pic);
        // The sheet below the caption lines, kept inside the pane; the tab
        // stands beside it as tall as the sheet's picture, whatever size
        // the image module gives that picture, so that the whole tab and
        // its caption are in view.
        const int kTabGap = 12, kTabWidth = 81;
        const int x = (w - pic.cx) / 2, y = std::max(0, std::min<int>((h - pic.cy - 8) / 2 + 24, h - pic.cy - 4));
        blit(1016, x, y, SRCAND, nullptr);
        blit(image, x, y, SRCINVERT, nullptr);
        const TABPAPERITEM *paper = FindTabPaperSize(tab.nPaperSize);
        const int tabLeft = std::min<int>(x + pic.cx + kTabGap, w - 4 - kTabWidth);
        RECT tabRc = {tabLeft, y, tabLeft + kTabWidth, y + pic.cy};
        if (paper)
            DrawPerPageTab(mem, &tabRc, &st.entry.TabText, &tab, paper->nValue[1]);
    } else if (oem) {
        OEMDEV *view = (OEMDEV *)LocalAlloc(LMEM_FIXED, sizeof(OEMDEV));
        if (view) {
            memcpy(view, oem, sizeof *view);
            BOOL full = TRUE;
            if (entry) {
                static const BYTE kStapleModes[] = {1, 2, 3, 4, 3, 4, 5, 6, 7, 8};
                const SHORT staple = st.entry.nStaple;
                if (staple == 0) {
                    view->bStaple = 0;
                } else if (staple >= 257 && staple <= 266) {
                    view->bStaple = 1;
                    view->nStapleMode = kStapleModes[staple - 257];
                }
                if (st.entry.nHolePunch != 255)
                    view->bPunch = st.entry.nHolePunch != 0;
                if (st.entry.nPrintType == 1 || st.entry.nPrintType == 2)
                    view->nDuplex = (BYTE)st.entry.nPrintType;
                full = st.entry.nPrintType != 0;
            }
            DrawPaperViewOfDMode(view, mem, &all, st.ctx, full);
            LocalFree(view);
        }
    }
    if (src)
        DeleteDC(src);
    // The caption lines: white, bold, 9 points.
    LOGFONTW lf = {};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = -MulDiv(9, GetDeviceCaps(d->hDC, LOGPIXELSY), 72);
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = font ? SelectObject(mem, font) : nullptr;
    SetBkMode(mem, TRANSPARENT);
    SetTextColor(mem, RGB(255, 255, 255));
    const int step = lf.lfHeight < 0 ? -lf.lfHeight + 3 : 15;
    WCHAR line[CTRLTEXT_CCH + PERPAGE_PAGENUMBER_CCH + 16] = {};
    DWORD n = 0;
    if (entry) {
        PdAppendText(line, (DWORD)(sizeof line / sizeof line[0]), &n, (LPCWSTR)ui->PerPageLabel[LABEL_PPVIEW_PAGENO].szText);
        PdAppendText(line, (DWORD)(sizeof line / sizeof line[0]), &n, WSTR(" "));
        PdAppendText(line, (DWORD)(sizeof line / sizeof line[0]), &n, (LPCWSTR)st.entry.szPageNumber);
    } else {
        PdAppendText(line, (DWORD)(sizeof line / sizeof line[0]), &n, (LPCWSTR)ui->PerPageLabel[LABEL_PPVIEW_TYPE].szText);
    }
    TextOutW(mem, 5, 5, line, (int)n);
    if (tabView) {
        const TABPAPERITEM *paper = FindTabPaperSize(tab.nPaperSize);
        WCHAR name[49] = {};
        if (paper)
            memcpy(name, paper->szName, sizeof paper->szName);
        TextOutW(mem, 5, 5 + step, name, (int)PdTextLen(name, 48));
        n = 0;
        line[0] = 0;
        PdAppendText(line, (DWORD)(sizeof line / sizeof line[0]), &n, (LPCWSTR)ui->PerPageLabel[LABEL_PPVIEW_TABPOS].szText);
        const LONG real = st.row >= 1 && st.row <= PERPAGE_TAB_TABLE ? st.real[st.row - 1] : 0;
        if (real >= 1) {
            WCHAR pos[32];
            wsprintfW(pos, WSTR(" %d/%d"), (int)real, (int)tab.nNumberOfTab);
            PdAppendText(line, (DWORD)(sizeof line / sizeof line[0]), &n, pos);
        }
        TextOutW(mem, 5, 5 + 2 * step, line, (int)n);
    }
    if (oldFont)
        SelectObject(mem, oldFont);
    if (font)
        DeleteObject(font);
    BitBlt(d->hDC, d->rcItem.left, d->rcItem.top, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}

void RedrawList(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND lv = GetDlgItem(hDlg, ID_LIST);
    const BOOL filling = st.filling;
    st.filling = TRUE;
    for (int r = 0, n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0); r < n; r++)
        SetRowTexts(st, lv, r);
    st.filling = filling;
    FitColumnsToCells(hDlg);
    InvalidateRect(lv, nullptr, TRUE);
    InvalidateRect(GetDlgItem(hDlg, IDC_PREVIEW), nullptr, FALSE);
}

// ---- the entry controls --------------------------------------------------------

const PERPAGEENTRY &ShownEntry(DlgState &st)
{
    static PERPAGEENTRY def;
    if (st.entry.wSkip && st.entry.byReserved[0]) {
        DefaultEntry(&def);
        return def;
    }
    return st.entry;
}

void FillItems(HWND hDlg, BOOL keep)
{
    DlgState &st = *St(hDlg);
    HWND lb = GetDlgItem(hDlg, ID_ITEMS);
    int sel = keep ? (int)SendMessageW(lb, LB_GETCURSEL, 0, 0) : 0;
    st.filling = TRUE;
    SendMessageW(lb, LB_RESETCONTENT, 0, 0);
    const PDUIMODEL *ui = PdModule()->pUi;
    static const LONG kOrder[] = {1, 6, 2, 3, 4, 5};
    // A document row has no entry: its (disabled) box lists no settings
    // rather than a default entry's, which the row does not print.
    for (LONG kind : kOrder) {
        if (!KindShown(kind) || !ui || !EntryRow(st))
            continue;
        PERPAGEENTRY shown = ShownEntry(st);
        const OPTIONITEM *o = FindRow(kind, GetField(&shown, kind));
        if (!o && kind == 2)
            o = FindRow(kind, 32767);
        if (!o)
            continue;
        LPCWSTR name = WSTR("");
        for (int i = 0; i < PERPAGE_COLUMNS; i++)
            if (ui->PerPageColumn[i].nKind == kind)
                name = (LPCWSTR)ui->PerPageColumn[i].szText;
        WCHAR text[128] = {};
        DWORD n = 0;
        PdAppendText(text, 128, &n, name);
        PdAppendText(text, 128, &n, WSTR("\t"));
        PdAppendText(text, 128, &n, RowName(o));
        int at = (int)SendMessageW(lb, LB_ADDSTRING, 0, (LPARAM)text);
        SendMessageW(lb, LB_SETITEMDATA, (WPARAM)at, kind);
    }
    int count = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0);
    if (sel < 0 || sel >= count)
        sel = 0;
    SendMessageW(lb, LB_SETCURSEL, (WPARAM)sel, 0);
    st.kind = count ? (LONG)SendMessageW(lb, LB_GETITEMDATA, (WPARAM)sel, 0) : 1;
    st.filling = FALSE;
}

// Whether the printer has the tray: the installed-options rule the job
// keeps to, over the printer's installed options (the Configure page's).
BOOL TrayInstalled(const PAGECTX *pCtx, LONG nTrayId)
{
    const PDMODEL *m = &PdModule()->Model;
    const DEVOPTION *pdo = GetPageDevOption(pCtx);
    return IsTrayInstalled(m->pDevOptionTable, pdo ? pdo : &m->DefaultDevOption, nTrayId);
}

void FillValues(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND cb = GetDlgItem(hDlg, ID_VALUES);
    st.filling = TRUE;
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    ValueRows r = RowsOf(st.kind);
    LONG cur = GetField(&ShownEntry(st), st.kind);
    for (DWORD i = 0; const OPTIONITEM *o = EntryRow(st) ? RowAt(r, i) : nullptr; i++) {
        // The Paper Tray list offers only the trays the printer has.
        if (st.kind == 2 && !TrayInstalled(st.ctx, o->nId))
            continue;
        int at = (int)SendMessageW(cb, CB_ADDSTRING, 0, (LPARAM)RowName(o));
        SendMessageW(cb, CB_SETITEMDATA, (WPARAM)at, o->nId);
        if (o->nId == cur)
            SendMessageW(cb, CB_SETCURSEL, (WPARAM)at, 0);
    }
    st.filling = FALSE;
}

// Row i of the tab-position list (null beyond its end or its room).
const OPTIONITEM *TabPositionRow(DWORD i)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    const OPTLIST *l = ui ? &ui->OptList[OPTLIST_PP_TABPOSITION] : nullptr;
    if (!l || i >= l->nCapacity)
        return nullptr;
    for (DWORD k = 0; k <= i; k++)
        if (!RowAt({l->pRows, l->cbRow}, k))
            return nullptr;
    return RowAt({l->pRows, l->cbRow}, i);
}

// The tab positions of the list: the "continue" row, then one row for each
// of the list's tabs; item data the position.
void FillTabPositions(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND cb = GetDlgItem(hDlg, ID_TABPOS);
    st.filling = TRUE;
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    LONG n = NumberOfTabs(st);
    if (n > 15)
        n = 15;
    if (st.entry.TabText.nTabPos > n)
        st.entry.TabText.nTabPos = 0;
    BuildPerPageTabPositionRows(n);
    const OPTIONITEM *cont = TabPositionRow(0);
    SendMessageW(cb, CB_ADDSTRING, 0, (LPARAM)(cont ? RowName(cont) : WSTR("Auto")));
    SendMessageW(cb, CB_SETITEMDATA, 0, 0);
    // The table has a row for each of the 15 positions a list may have.
    for (LONG p = 1; p <= n; p++) {
        const OPTIONITEM *o = TabPositionRow((DWORD)p);
        if (!o)
            break;
        SendMessageW(cb, CB_ADDSTRING, 0, (LPARAM)RowName(o));
        SendMessageW(cb, CB_SETITEMDATA, (WPARAM)p, p);
    }
    SendMessageW(cb, CB_SETCURSEL, (WPARAM)st.entry.TabText.nTabPos, 0);
    st.filling = FALSE;
}

void SetEntryTexts(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    st.filling = TRUE;
    WCHAR pages[PERPAGE_PAGENUMBER_CCH] = {}, caption[PERPAGE_TABTEXT_CCH] = {};
    if (EntryRow(st)) {
        PdCopyText(pages, PERPAGE_PAGENUMBER_CCH, (LPCWSTR)st.entry.szPageNumber, PERPAGE_PAGENUMBER_CCH);
        PdCopyText(caption, PERPAGE_TABTEXT_CCH, (LPCWSTR)st.entry.TabText.szText, PERPAGE_TABTEXT_CCH);
    }
    SetDlgItemTextW(hDlg, ID_PAGES, pages);
    SetDlgItemTextW(hDlg, ID_CAPTION, caption);
    st.filling = FALSE;
}

void Enable(HWND hDlg, int id, BOOL on)
{
    HWND h = GetDlgItem(hDlg, id);
    // A hidden control is never enabled.
    if (!h || !(GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE))
        on = FALSE;
    if (h && !on && GetFocus() == h)
        PostMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, ID_LIST), TRUE);
    if (h)
        EnableWindow(h, on);
}

void ApplyEnableRules(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    BOOL entry = EntryRow(st);
    Enable(hDlg, ID_ADD, (LONG)Count(st) < EditLines());
    Enable(hDlg, ID_UP, entry && st.row >= 2);
    Enable(hDlg, ID_DOWN, entry && (DWORD)st.row < Count(st));
    Enable(hDlg, ID_DELETE, entry);
    Enable(hDlg, ID_TABSETTING, TRUE);
    BOOL locked = st.entry.wSkip && st.entry.byReserved[0];
    BOOL on = entry && !locked;
    static const int kEntryCtrls[] = {IDC_PAGE_NUMBERS_LABEL, ID_PAGES, IDC_PERPAGEADDEDIT_LIST_LABEL, ID_ITEMS, IDC_PERPAGESETTINGCHANGE_COMBO_LABEL, ID_VALUES};
    for (int id : kEntryCtrls)
        Enable(hDlg, id, on);
    BOOL tab = on && st.entry.fgUseTabPaper;
    for (int id : {IDC_PPS_TABPOSITION_LABEL, (int)ID_TABPOS, IDC_CAPTION_LABEL, (int)ID_CAPTION})
        Enable(hDlg, id, tab);
    Enable(hDlg, ID_CAPDETAIL, tab && st.entry.TabText.szText[0]);
    if (!IsDocSheetEditable(st.ctx))
        for (const LONG *p = kReadOnly; *p > 0; p++)
            EnableWindow(GetDlgItem(hDlg, (int)*p), FALSE);
}

void ShowEntryControls(HWND hDlg)
{
    SetEntryTexts(hDlg);
    FillItems(hDlg, TRUE);
    FillValues(hDlg);
    FillTabPositions(hDlg);
}

// The entries in row order carry their rows as nIndex.
void Renumber(DlgState &st)
{
    for (DWORD i = 0; i < Count(st); i++)
        PerPageEntryAt(Cur(st), i)->nIndex = (LONG)i + 1;
}

// ---- validation ------------------------------------------------------------------

void MakeCurrent(HWND hDlg, int row)
{
    DlgState &st = *St(hDlg);
    st.row = row;
    if (PERPAGEENTRY *e = RowEntry(st, row))
        memcpy(&st.entry, e, sizeof *e);
    else
        DefaultEntry(&st.entry);
    // The check counts lists from 1 and entries from 1 (0: a document row).
    SetPerPageCurrentEntry(st.check, st.list + 1, RowEntry(st, row) ? row : 0, (BYTE *)&st.entry);
}

// The page texts could not be checked for want of memory: the user is told
// in the description's own words ("There is not enough memory." of the
// settings messages), from buffers on the stack, as memory is short.
void TellMemoryShort(HWND hDlg)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    const char *msg = ui ? (const char *)ui->hSprinstErrMsg[kMemoryShortMsg] : nullptr;
    if (!msg || !msg[0])
        return;
    WCHAR caption[MSGTABLE_ROW_CCH], text[MSGTABLE_ROW_CCH];
    LoadMsgString(1, caption, MSGTABLE_ROW_CCH);
    int n = MultiByteToWideChar(CP_ACP, 0, msg, (int)PdTextLen(msg, SPRINST_ERRMSG_BYTES), text, MSGTABLE_ROW_CCH - 1);
    if (n <= 0)
        return;
    text[n] = 0;
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}

BOOL Validate(HWND hDlg, BOOL all)
{
    DlgState &st = *St(hDlg);
    if (all) {
        for (DWORD i = 0; i < Count(st); i++)
            if (!PerPageEntryAt(Cur(st), i)->szPageNumber[0]) {
                SelectRow(hDlg, (int)i + 1);
                MakeCurrent(hDlg, (int)i + 1);
                ShowEntryControls(hDlg);
                MyMessageBox(hDlg, 1, 3, 131, MB_ICONWARNING, 0, 0);
                return FALSE;
            }
    } else {
        if ((st.entry.wSkip || (RowEntry(st, st.row) && RowEntry(st, st.row)->wSkip)) &&
            !IsWindowEnabled(GetDlgItem(hDlg, ID_PAGES)))
            return TRUE;
        if (!GetWindowTextLengthW(GetDlgItem(hDlg, ID_PAGES))) {
            MyMessageBox(hDlg, 1, 3, 131, MB_ICONWARNING, 0, 0);
            return FALSE;
        }
    }
    if (!Count(st))
        return TRUE;
    PageListMaxPage = 9999;
    PageListMaxTotal = 9999;
    LPWSTR overlap = nullptr;
    LONG r = NormalizePerPageListPages(PerPageEntryAt(Cur(st), 0), Count(st), &overlap);
    BOOL ok = TRUE;
    if (r == PAGELIST_OVERLAP) {
        MyMessageBoxStr(hDlg, 1, 230, 0, MB_ICONWARNING, overlap, nullptr);
        ok = FALSE;
    } else if (r == PAGELIST_TOOLARGE) {
        MyMessageBox(hDlg, 1, 231, 0, MB_ICONWARNING, 0, 0);
        ok = FALSE;
    } else if (r >= PAGELIST_ZERO && r <= PAGELIST_HYPHEN) {
        MyMessageBox(hDlg, 1, 232, 0, MB_ICONWARNING, 0, 0);
        ok = FALSE;
    } else if (r == PAGELIST_TOTAL) {
        MyMessageBox(hDlg, 1, 233, 0, MB_ICONWARNING, 0, 0);
        ok = FALSE;
    } else if (r == PAGELIST_NOMEMORY) {
        // The texts were not checked: nothing unchecked is taken.
        TellMemoryShort(hDlg);
        ok = FALSE;
    }
    if (overlap)
        GlobalFree(overlap);
    if (ok && EntryRow(st)) {
        // The canonical text of the current entry is what the edit shows.
        memcpy(st.entry.szPageNumber, RowEntry(st, st.row)->szPageNumber, sizeof st.entry.szPageNumber);
        SetEntryTexts(hDlg);
    }
    RedrawList(hDlg);
    return ok;
}

// ---- the sheet's lists -------------------------------------------------------------

void PutListsIntoSheet(DlgState &st, PERPAGELIST *const *lists)
{
    SHEETWORK *w = GetPageWork(st.ctx);
    if (!w)
        return;
    for (int k = 0; k < PERPAGE_LISTS; k++) {
        PERPAGELIST *old = (PERPAGELIST *)w->pPerPageList[k];
        if (!old || !lists[k])
            continue;
        PERPAGELIST *copy = DupPerPageList(lists[k]);
        if (!copy)
            continue;
        FreePerPageList(old);
        w->pPerPageList[k] = (BYTE *)copy;
    }
}

// ---- commands ----------------------------------------------------------------------

// The working lists and the list being edited, in the sheet's work area:
// the constraint check runs the per-page rules over them, and the
// sub-dialogs edit them.
void PublishWorkingLists(DlgState &st)
{
    SHEETWORK *w = GetPageWork(st.ctx);
    if (!w)
        return;
    w->nPerPageEditIndex = st.list;
    for (int k = 0; k < PERPAGE_LISTS; k++)
        w->pPerPageEdit[k] = (BYTE *)st.work[k];
}

// The dialog's state in the sheet's work area for a sub-dialog: the
// working lists, the list being edited and the current entry, and a fresh
// copy of the working list in the sheet's place.
void Publish(DlgState &st)
{
    SHEETWORK *w = GetPageWork(st.ctx);
    if (!w)
        return;
    PublishWorkingLists(st);
    w->nPerPageSelRow = EntryRow(st) ? st.row : 1;
    Renumber(st);
    if (PERPAGELIST *copy = Cur(st) ? DupPerPageList(Cur(st)) : nullptr) {
        FreePerPageList((PERPAGELIST *)w->pPerPageList[st.list]);
        w->pPerPageList[st.list] = (BYTE *)copy;
    }
}

void FillListNames(HWND hDlg);

void OnEditName(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    Publish(st);
    const PDUIMODEL *ui = PdModule()->pUi;
    INT_PTR r = MyPageDialogBox(ui ? ui->hDlgRes : nullptr, hDlg, IDD_LISTNAMEEDIT, PerPageListNameDlgProc, st.ctx);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, r);
    if (r == 1) {
        FillListNames(hDlg);
        InvalidateRect(hDlg, nullptr, FALSE);
    }
}

BOOL SameLeadingText(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        char x = a[i], y = b[i];
        x = x >= 'a' && x <= 'z' ? (char)(x - 32) : x;
        y = y >= 'a' && y <= 'z' ? (char)(y - 32) : y;
        if (x != y)
            return FALSE;
    }
    return TRUE;
}

// After a constraint run: the staple positions of the per-page list that
// the document's binding edge does not allow get their conflict mark (the
// marks are only added here).
void MarkStaplePositions(DlgState &st)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    OEMDEV *oem = GetPageOEMDev(st.ctx);
    if (!fs || !fs->caps.bPPS_Staple || !oem)
        return;
    const int edge = GetBindingEdge(fs, oem->nOrientation, oem);
    if (edge < 15 || edge > 17)
        return;
    static const struct {
        const char *kw;
        BYTE flag[3]; // left, right, top binding
    } kPos[] = {{"PPSOneStapleLTop", {0, 1, 0}},  {"PPSOneStapleRTop", {1, 0, 0}}, {"PPSTwoStaplesL", {0, 1, 1}},
                {"PPSTwoStaplesR", {1, 0, 1}},    {"PPSTwoStaplesTop", {1, 1, 0}}, {"PPSTwoStaplesCenter", {0, 0, 0}}};
    for (OPTROW240 *r = fs->pPerPageListStaple; r && r->szKeyword[0]; r++) {
        const size_t n = strnlen(r->szKeyword, sizeof r->szKeyword);
        for (const auto &p : kPos)
            if (n && n <= strlen(p.kw) && SameLeadingText(r->szKeyword, p.kw, n)) {
                r->nUnavailable |= p.flag[edge - 15];
                break;
            }
    }
}

LONG CheckAndMark(HWND hDlg, LONG nCtrlId)
{
    DlgState &st = *St(hDlg);
    LONG r = CheckPageConstraints(hDlg, nCtrlId);
    MarkStaplePositions(st);
    return r;
}

INT_PTR OpenSub(HWND hDlg, int nTemplate, DLGPROC proc)
{
    DlgState &st = *St(hDlg);
    Publish(st);
    const PDUIMODEL *ui = PdModule()->pUi;
    return MyPageDialogBox(ui ? ui->hDlgRes : nullptr, hDlg, nTemplate, proc, st.ctx);
}

void Repaint(HWND hDlg)
{
    InvalidateRect(hDlg, nullptr, FALSE);
    RedrawList(hDlg);
}

// Punch and Staple Setting change the document's finishing: whatever they
// answer, the dialog checks again and repaints.
void OnFinishing(HWND hDlg, int nTemplate, DLGPROC proc)
{
    DlgState &st = *St(hDlg);
    INT_PTR r = OpenSub(hDlg, nTemplate, proc);
    CheckAndMark(hDlg, 0);
    DispHintControl(hDlg, st.ctx, IDD_PERPAGESETTING);
    Repaint(hDlg);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, r);
}

// Index Paper Setting: a new number of tabs puts every tab-paper entry
// back to the continued position.
void OnTabPaper(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    LONG before = NumberOfTabs(st);
    INT_PTR r = OpenSub(hDlg, IDD_INDEXPAPERSETTING, TabPaperSettingsDlgProc);
    if (NumberOfTabs(st) != before) {
        for (DWORD i = 0; i < Count(st); i++) {
            PERPAGEENTRY *e = PerPageEntryAt(Cur(st), i);
            if (e->fgUseTabPaper)
                e->TabText.nTabPos = 0;
        }
        if (st.entry.fgUseTabPaper)
            st.entry.TabText.nTabPos = 0;
        RecomputeTabs(st);
    }
    FillTabPositions(hDlg);
    Repaint(hDlg);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, r);
}

// Caption Detail edits the current entry's caption block in the list; OK
// brings it into the work entry.
void OnCaptionDetail(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    INT_PTR r = OpenSub(hDlg, IDD_CAPTIONDETAIL, TabTextDetailsDlgProc);
    if (r == 1)
        if (PERPAGEENTRY *e = RowEntry(st, st.row))
            memcpy(&st.entry.TabText, &e->TabText, sizeof e->TabText);
    Repaint(hDlg);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, r);
}

void OnAdd(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    if (EntryRow(st) && !Validate(hDlg, TRUE)) {
        SetFocus(GetDlgItem(hDlg, ID_PAGES));
        return;
    }
    PERPAGELIST *l = Cur(st);
    if (!l || (LONG)Count(st) >= EditLines())
        return;
    Renumber(st);
    DWORD n = Count(st);
    BYTE *grown = (BYTE *)GlobalAlloc(GPTR, (size_t)(n + 1) * PERPAGE_ENTRY_SIZE);
    if (!grown)
        return;
    if (n)
        memcpy(grown, l->pEntries, (size_t)n * PERPAGE_ENTRY_SIZE);
    PERPAGEENTRY def;
    DefaultEntry(&def);
    def.nIndex = (LONG)n + 1;
    memcpy(grown + (size_t)n * PERPAGE_ENTRY_SIZE, &def, sizeof def);
    if (l->pEntries)
        GlobalFree(l->pEntries);
    l->pEntries = grown;
    l->nCount = n + 1;
    FillRows(hDlg);
    MakeCurrent(hDlg, (int)n + 1);
    SelectRow(hDlg, (int)n + 1);
    FillItems(hDlg, FALSE);
    ShowEntryControls(hDlg);
    SetFocus(GetDlgItem(hDlg, ID_PAGES));
    ApplyEnableRules(hDlg);
}

void OnDelete(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    if (!EntryRow(st))
        return;
    PERPAGELIST *l = Cur(st);
    DWORD i = (DWORD)st.row - 1, n = Count(st);
    memmove(l->pEntries + (size_t)i * PERPAGE_ENTRY_SIZE, l->pEntries + (size_t)(i + 1) * PERPAGE_ENTRY_SIZE,
            (size_t)(n - i - 1) * PERPAGE_ENTRY_SIZE);
    l->nCount = n - 1;
    // The constraint engine's slots of the later entries move down with
    // them.
    RemovePerPageEntrySlot(st.check, st.list, (int)i, (int)n);
    Renumber(st);
    RecomputeTabs(st);
    int row = st.row;
    FillRows(hDlg);
    MakeCurrent(hDlg, row);
    SelectRow(hDlg, row);
    FillItems(hDlg, FALSE);
    ShowEntryControls(hDlg);
    CheckAndMark(hDlg, 0);
    ApplyEnableRules(hDlg);
    RedrawList(hDlg);
    if (EntryRow(st) && !Validate(hDlg, FALSE))
        SetFocus(GetDlgItem(hDlg, ID_PAGES));
}

void OnMove(HWND hDlg, int delta)
{
    DlgState &st = *St(hDlg);
    if (!EntryRow(st) || !Validate(hDlg, FALSE)) {
        SetFocus(GetDlgItem(hDlg, ID_PAGES));
        return;
    }
    int other = st.row + delta;
    if (other < 1 || (DWORD)other > Count(st))
        return;
    PERPAGEENTRY tmp;
    memcpy(&tmp, RowEntry(st, st.row), sizeof tmp);
    memcpy(RowEntry(st, st.row), RowEntry(st, other), sizeof tmp);
    memcpy(RowEntry(st, other), &tmp, sizeof tmp);
    // The constraint engine's slots of the two entries, their real tab
    // positions and start pages go with them.
    SwapPerPageEntrySlots(st.check, st.list, st.row - 1, other - 1);
    if (st.row <= PERPAGE_TAB_TABLE && other <= PERPAGE_TAB_TABLE) {
        LONG r = st.real[st.row - 1], sp = st.start[st.row - 1];
        st.real[st.row - 1] = st.real[other - 1];
        st.start[st.row - 1] = st.start[other - 1];
        st.real[other - 1] = r;
        st.start[other - 1] = sp;
    }
    Renumber(st);
    RecomputeTabs(st);
    MakeCurrent(hDlg, other);
    SelectRow(hDlg, other);
    FillItems(hDlg, FALSE);
    ShowEntryControls(hDlg);
    ApplyEnableRules(hDlg);
    RedrawList(hDlg);
}

void OnPagesChanged(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    if (st.filling || !EntryRow(st))
        return;
    WCHAR text[21] = {};
    GetDlgItemTextW(hDlg, ID_PAGES, text, 21);
    PERPAGEENTRY *e = RowEntry(st, st.row);
    memset(e->szPageNumber, 0, sizeof e->szPageNumber);
    PdCopyText((WCHAR *)e->szPageNumber, PERPAGE_PAGENUMBER_CCH, (LPCWSTR)text);
    e->nIndex = st.row;
    memcpy(st.entry.szPageNumber, e->szPageNumber, sizeof e->szPageNumber);
    RecomputeTabs(st);
    ApplyEnableRules(hDlg);
    RedrawList(hDlg);
}

void OnCaptionChanged(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    if (st.filling)
        return;
    WCHAR text[PERPAGE_TABTEXT_CCH] = {};
    GetDlgItemTextW(hDlg, ID_CAPTION, text, PERPAGE_TABTEXT_CCH);
    memset(st.entry.TabText.szText, 0, sizeof st.entry.TabText.szText);
    PdCopyText((WCHAR *)st.entry.TabText.szText, PERPAGE_TABTEXT_CCH, (LPCWSTR)text);
    if (PERPAGEENTRY *e = RowEntry(st, st.row))
        memcpy(e->TabText.szText, st.entry.TabText.szText, sizeof e->TabText.szText);
    ApplyEnableRules(hDlg);
    RedrawList(hDlg);
}

void OnValueChosen(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    if (st.filling)
        return;
    HWND cb = GetDlgItem(hDlg, ID_VALUES);
    int sel = (int)SendMessageW(cb, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    PERPAGEENTRY kept;
    memcpy(&kept, &st.entry, sizeof kept);
    LONG id = (LONG)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)sel, 0);
    SetField(&st.entry, st.kind, id);
    if (st.kind == 6 && id == 0) {
        memset(st.entry.TabText.szText, 0, sizeof st.entry.TabText.szText);
        st.filling = TRUE;
        SetDlgItemTextW(hDlg, ID_CAPTION, WSTR(""));
        st.filling = FALSE;
    }
    PERPAGEENTRY *e = RowEntry(st, st.row);
    LONG r = 0;
    if (e) {
        memcpy(e, &st.entry, sizeof *e);
        SetPerPageCurrentEntry(st.check, st.list + 1, st.row, (BYTE *)&st.entry);
        // The rules of the chosen setting item are the ones the change
        // involves.
        SetPerPageKind(st.check, st.kind);
        r = CheckAndMark(hDlg, ID_VALUES);
    }
    if (!e || IsConstraintUndone(r) || r == CONSTR_RESULT_PPREFUSED) {
        memcpy(&st.entry, &kept, sizeof kept);
        if (e)
            memcpy(e, &kept, sizeof kept);
        // The list's conflict mark follows its entries again.
        UpdateListMark(st);
        FillListNames(hDlg);
    }
    // The value list shows what the entry keeps: the old value after a
    // refusal, the rules' value after a change they made.
    FillValues(hDlg);
    FillItems(hDlg, TRUE);
    SetFocus(cb);
    RecomputeTabs(st);
    ApplyEnableRules(hDlg);
    RedrawList(hDlg);
}

void OnTabPosChosen(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    if (st.filling)
        return;
    HWND cb = GetDlgItem(hDlg, ID_TABPOS);
    int sel = (int)SendMessageW(cb, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    LONG old = st.entry.TabText.nTabPos, pos = (LONG)SendMessageW(cb, CB_GETITEMDATA, (WPARAM)sel, 0);
    st.entry.TabText.nTabPos = pos;
    PERPAGEENTRY *e = RowEntry(st, st.row);
    if (e)
        e->TabText.nTabPos = pos;
    LONG r = CheckAndMark(hDlg, ID_TABPOS);
    if (IsConstraintUndone(r)) {
        st.entry.TabText.nTabPos = old;
        if (e)
            e->TabText.nTabPos = old;
        SendMessageW(cb, CB_SETCURSEL, (WPARAM)old, 0);
    }
    DispHintControl(hDlg, st.ctx, IDD_PERPAGESETTING);
    if (st.entry.TabText.nTabPos != old)
        RecomputeTabs(st);
    Repaint(hDlg);
}

void OnListChosen(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND cb = GetDlgItem(hDlg, ID_LISTNAME);
    int sel = (int)SendMessageW(cb, CB_GETCURSEL, 0, 0);
    if (st.filling || sel < 0 || sel == st.list)
        return;
    if (EntryRow(st) && !Validate(hDlg, TRUE)) {
        SendMessageW(cb, CB_SETCURSEL, (WPARAM)st.list, 0);
        SetFocus(GetDlgItem(hDlg, ID_PAGES));
        return;
    }
    OEMDEV *oem = GetPageOEMDev(st.ctx);
    SHORT old = oem ? oem->CoverMFP.nPerPageList : 0;
    if (oem)
        oem->CoverMFP.nPerPageList = (SHORT)(sel + 1);
    LONG r = CheckAndMark(hDlg, ID_LISTNAME);
    DispHintControl(hDlg, st.ctx, IDD_PERPAGESETTING);
    if (IsConstraintUndone(r)) {
        if (oem)
            oem->CoverMFP.nPerPageList = old;
        SendMessageW(cb, CB_SETCURSEL, (WPARAM)st.list, 0);
        ApplyEnableRules(hDlg);
        return;
    }
    Renumber(st);
    st.list = sel;
    PublishWorkingLists(st);
    RecomputeTabs(st);
    FillRows(hDlg);
    MakeCurrent(hDlg, 0);
    SelectRow(hDlg, 0);
    FillItems(hDlg, FALSE);
    ShowEntryControls(hDlg);
    if (g_PageFlowSteps.pfnSetEasySetUntitled && oem)
        g_PageFlowSteps.pfnSetEasySetUntitled(hDlg, oem);
    ApplyEnableRules(hDlg);
}

void FillListNames(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    HWND cb = GetDlgItem(hDlg, ID_LISTNAME);
    st.filling = TRUE;
    SendMessageW(cb, CB_RESETCONTENT, 0, 0);
    const PDUIMODEL *ui = PdModule()->pUi;
    for (int k = 0; k < PERPAGE_LISTS; k++) {
        WCHAR name[PERPAGE_LIST_NAME_CCH] = {};
        if (st.work[k] && st.work[k]->szName[0])
            PdCopyText(name, PERPAGE_LIST_NAME_CCH, (LPCWSTR)st.work[k]->szName, PERPAGE_LIST_NAME_CCH);
        else if (ui)
            if (const OPTIONITEM *o = RowAt({ui->OptList[OPTLIST_PERPAGESETTING].pRows, ui->OptList[OPTLIST_PERPAGESETTING].cbRow}, (DWORD)k))
                PdCopyText(name, PERPAGE_LIST_NAME_CCH, RowName(o), 16);
        SendMessageW(cb, CB_ADDSTRING, 0, (LPARAM)name);
    }
    SendMessageW(cb, CB_SETCURSEL, (WPARAM)st.list, 0);
    st.filling = FALSE;
}

// ---- the page definition's steps ------------------------------------------------

void PerPageInit(HWND hDlg, PAGECTX *pCtx)
{
    DlgState *pst = St(hDlg);
    if (!pst)
        return;
    DlgState &st = *pst;
    st.ctx = pCtx;
    st.check = GetSheetPerPageCheck(pCtx);
    st.filling = FALSE;
    SendDlgItemMessageW(hDlg, ID_PAGES, EM_LIMITTEXT, Feature(&FEATURECAPS::bPPS_TabPaper) ? 14 : 20, 0);
    SendDlgItemMessageW(hDlg, ID_CAPTION, EM_LIMITTEXT, 192, 0);
    // The tab stop of the setting items: after the widest item name.
    if (const PDUIMODEL *ui = PdModule()->pUi) {
        HWND lb = GetDlgItem(hDlg, ID_ITEMS);
        HDC dc = GetDC(lb);
        HGDIOBJ old = dc ? SelectObject(dc, (HGDIOBJ)SendMessageW(lb, WM_GETFONT, 0, 0)) : nullptr;
        LONG widest = 0;
        for (int i = 0; dc && i < PERPAGE_COLUMNS; i++) {
            if (ui->PerPageColumn[i].nKind < 1 || ui->PerPageColumn[i].nKind > 6)
                continue;
            SIZE sz = {};
            LPCWSTR t = (LPCWSTR)ui->PerPageColumn[i].szText;
            GetTextExtentPoint32W(dc, t, (int)PdTextLen(t, CTRLTEXT_CCH), &sz);
            widest = sz.cx > widest ? sz.cx : widest;
        }
        if (dc) {
            SelectObject(dc, old);
            ReleaseDC(lb, dc);
        }
        RECT unit = {0, 0, 4, 8};
        MapDialogRect(hDlg, &unit);
        int stop = (int)(4 * widest / (unit.right > 0 ? unit.right : 1) + 10);
        SendMessageW(lb, LB_SETTABSTOPS, 1, (LPARAM)&stop);
    }
    for (int k = 0; k < PERPAGE_LISTS; k++) {
        PERPAGELIST *l = GetPagePerPageList(pCtx, k + 1);
        st.work[k] = l ? DupPerPageList(l) : nullptr;
    }
    OEMDEV *oem = GetPageOEMDev(pCtx);
    int n = oem ? oem->CoverMFP.nPerPageList : 1;
    st.list = n >= 1 && n <= PERPAGE_LISTS ? n - 1 : 0;
    PublishWorkingLists(st);
    RecomputeTabs(st);
    FillColumns(hDlg);
    FillRows(hDlg);
    MakeCurrent(hDlg, 0);
    SelectRow(hDlg, 0);
    FillListNames(hDlg);
    FillItems(hDlg, FALSE);
    ShowEntryControls(hDlg);
    // The staple positions are marked afresh for this dialog, after the
    // check over its working lists.
    if (const FEATURESET *fs = PdModule()->Model.pFeatureSet)
        for (OPTROW240 *r = fs->pPerPageListStaple; r && r->szKeyword[0]; r++)
            r->nUnavailable = 0;
    CheckAndMark(hDlg, 0);
    DispHintControl(hDlg, pCtx, IDD_PERPAGESETTING);
    ApplyEnableRules(hDlg);
    // What Cancel puts back: the private record as the dialog set it up
    // (the runner's copy), the list rows' conflict marks and the check's
    // slots of the entries.
    RetakeDialogOpeningRecord(hDlg);
    ListMarks(st, TRUE);
    SavePerPageSlots(st.check, &st.slots);
    struct {
        int id;
        LONG FEATURECAPS::*f;
    } hide[] = {{IDC_CAPTION_LABEL, &FEATURECAPS::bPPS_TabPaper},     {ID_CAPTION, &FEATURECAPS::bPPS_TabPaper},
                {ID_CAPDETAIL, &FEATURECAPS::bPPS_TabPaper}, {IDC_PPS_TABPOSITION_LABEL, &FEATURECAPS::bPPS_TabPosition},
                {ID_TABPOS, &FEATURECAPS::bPPS_TabPosition}, {ID_TABSETTING, &FEATURECAPS::bPPS_TabPaperSetting},
                {ID_PUNCH, &FEATURECAPS::bPPS_PunchSetting}, {ID_STAPLE, &FEATURECAPS::bPPS_StapleSetting}};
    for (auto &h : hide)
        if (!Feature(h.f)) {
            ShowWindow(GetDlgItem(hDlg, h.id), SW_HIDE);
            EnableWindow(GetDlgItem(hDlg, h.id), FALSE);
        }
}

BOOL PerPageCommand(HWND hDlg, PAGECTX *, WPARAM wParam)
{
    DlgState *pst = St(hDlg);
    if (!pst)
        return FALSE;
    DlgState &st = *pst;
    switch (wParam) {
    case ID_ADD: OnAdd(hDlg); return TRUE;
    case IDC_EDIT_NAME: OnEditName(hDlg); return TRUE;
    case ID_PUNCH: OnFinishing(hDlg, IDD_PUNCHSETTING, PerPagePunchDlgProc); return TRUE;
    case ID_STAPLE: OnFinishing(hDlg, IDD_STAPLESETTING, PerPageStapleDlgProc); return TRUE;
    case ID_TABSETTING: OnTabPaper(hDlg); return TRUE;
    case ID_CAPDETAIL: OnCaptionDetail(hDlg); return TRUE;
    case ID_DELETE: OnDelete(hDlg); return TRUE;
    case ID_UP: OnMove(hDlg, -1); return TRUE;
    case ID_DOWN: OnMove(hDlg, 1); return TRUE;
    case MAKEWPARAM(ID_PAGES, EN_CHANGE): OnPagesChanged(hDlg); return TRUE;
    case MAKEWPARAM(ID_CAPTION, EN_CHANGE): OnCaptionChanged(hDlg); return TRUE;
    case MAKEWPARAM(ID_ITEMS, LBN_SELCHANGE):
        if (!st.filling) {
            int sel = (int)SendDlgItemMessageW(hDlg, ID_ITEMS, LB_GETCURSEL, 0, 0);
            st.kind = (LONG)SendDlgItemMessageW(hDlg, ID_ITEMS, LB_GETITEMDATA, (WPARAM)sel, 0);
            FillValues(hDlg);
            ApplyEnableRules(hDlg);
        }
        return TRUE;
    case MAKEWPARAM(ID_VALUES, CBN_SELENDOK): OnValueChosen(hDlg); return TRUE;
    case MAKEWPARAM(ID_TABPOS, CBN_SELENDOK): OnTabPosChosen(hDlg); return TRUE;
    case MAKEWPARAM(ID_LISTNAME, CBN_SELENDOK): OnListChosen(hDlg); return TRUE;
    default: return FALSE;
    }
}

BOOL PerPageOk(HWND hDlg, PAGECTX *)
{
    DlgState *pst = St(hDlg);
    if (!pst)
        return FALSE;
    DlgState &st = *pst;
    // The page text and the caption as their edit rules take them.
    if (!CheckEditOnKillFocus(hDlg, st.ctx, ID_PAGES, 0, 0, 0, Feature(&FEATURECAPS::bPPS_TabPaper) ? 14 : 20) ||
        !CheckEditOnKillFocus(hDlg, st.ctx, ID_CAPTION, 0, 0, 0, 192))
        return FALSE;
    if (EntryRow(st) && !Validate(hDlg, TRUE)) {
        SetFocus(GetDlgItem(hDlg, ID_PAGES));
        return FALSE;
    }
    for (int k = 0; k < PERPAGE_LISTS; k++)
        if (st.work[k] && st.work[k]->pEntries)
            for (DWORD i = 0; i < st.work[k]->nCount; i++)
                PerPageEntryAt(st.work[k], i)->nIndex = (LONG)i + 1;
    PutListsIntoSheet(st, st.work);
    return TRUE;
}

// The option row behind an item of the value combo (the chosen setting
// item's value list) or of the tab-position combo.
const OPTIONITEM *ComboItemRow(DlgState &st, const DRAWITEMSTRUCT *d)
{
    const LRESULT data = SendMessageW(d->hwndItem, CB_GETITEMDATA, d->itemID, 0);
    if (data == CB_ERR)
        return nullptr;
    if (d->CtlID == ID_VALUES)
        return FindRow(st.kind, (LONG)data);
    const OPTIONITEM *o = TabPositionRow(d->itemID);
    return o && o->nId == (LONG)data ? o : nullptr;
}

// The conflict mark of an option row of a setting kind (8: the tab
// positions): the row's own mark (the staple positions the binding edge
// does not allow), or the sheet's mark of that option from the rules.
BOOL RowMarked(DlgState &st, LONG kind, const OPTIONITEM *o)
{
    static const char *const kKeyword[] = {"", "PerPageListPrintType", "PerPageListPaperSrc", "PerPageListStaple",
                                           "PerPageListStapleEnd", "PerPageListHolePunch", "PerPageListTabPaper", "",
                                           "PerPageTabPosition"};
    if (o->nUnavailable)
        return TRUE;
    if (kind < 1 || kind > 8 || !kKeyword[kind][0])
        return FALSE;
    CHAR option[33] = {};
    memcpy(option, o->szKeyword, 32);
    return IsSheetOptionKeyMarked(st.ctx, kKeyword[kind], option);
}

BOOL PerPageDrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *d)
{
    DlgState *pst = St(hDlg);
    if (!pst)
        return FALSE;
    DlgState &st = *pst;
    if (d->CtlID == ID_LIST) {
        if (d->itemID != (UINT)-1)
            DrawListRow(st, d);
        return TRUE;
    }
    if (d->CtlID == IDC_PREVIEW) {
        DrawPreview(hDlg, d);
        return TRUE;
    }
    if (d->CtlType == ODT_BUTTON && (d->CtlID == ID_UP || d->CtlID == ID_DOWN)) {
        DrawItemArrowButton(d, d->CtlID == ID_UP);
        return TRUE;
    }
    if (d->CtlType == ODT_COMBOBOX) {
        BOOL sel = (d->itemState & ODS_SELECTED) != 0;
        FillRect(d->hDC, &d->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        if (d->itemID == (UINT)-1)
            return TRUE;
        WCHAR text[64] = {};
        SendMessageW(d->hwndItem, CB_GETLBTEXT, d->itemID, (LPARAM)text);
        // A list with an entry left in conflict carries the information
        // icon before its name.
        const PDUIMODEL *ui = PdModule()->pUi;
        const OPTLIST *lists = ui ? &ui->OptList[OPTLIST_PERPAGESETTING] : nullptr;
        if (d->CtlID == ID_LISTNAME && d->itemID < PERPAGE_LISTS && lists) {
            const OPTIONITEM *o = RowAt({lists->pRows, lists->cbRow}, d->itemID);
            if (o && o->nUnavailable) {
                DrawItemSysIconText(d, (UINT)(ULONG_PTR)IDI_ASTERISK, text);
                return TRUE;
            }
        }
        // A value or tab position in conflict carries its row's icon.
        if (d->CtlID == ID_VALUES || d->CtlID == ID_TABPOS) {
            const OPTIONITEM *o = ComboItemRow(st, d);
            if (o && o->wMarker && RowMarked(st, d->CtlID == ID_VALUES ? st.kind : 8, o)) {
                DrawItemSysIconText(d, o->wMarker, text);
                return TRUE;
            }
        }
        SetBkMode(d->hDC, TRANSPARENT);
        SetTextColor(d->hDC, GetSysColor(sel                                ? COLOR_HIGHLIGHTTEXT
                                         : (d->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                                          : COLOR_WINDOWTEXT));
        RECT rc = d->rcItem;
        rc.left += 2;
        DrawTextW(d->hDC, text, -1, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        return TRUE;
    }
    return FALSE;
}

// The text-fit report: the labels and buttons, the items of the three
// combos and of the setting items.
void PerPageClipTest(HWND hDlg, DWORD dwMode)
{
    static const struct {
        int id, kind;
    } kTexts[] = {{IDC_LIST_GROUP, CLIPKIND_GROUP}, {IDC_PERPAGELISTNAME_COMBO_LABEL, CLIPKIND_STATIC},
                  {IDC_EDIT_NAME, CLIPKIND_BUTTON}, {ID_UP, CLIPKIND_BUTTON},
                  {ID_DOWN, CLIPKIND_BUTTON}, {ID_ADD, CLIPKIND_BUTTON}, {ID_DELETE, CLIPKIND_BUTTON},
                  {ID_TABSETTING, CLIPKIND_BUTTON}, {ID_PUNCH, CLIPKIND_BUTTON}, {ID_STAPLE, CLIPKIND_BUTTON},
                  {IDC_ENTRY_GROUP, CLIPKIND_GROUP}, {IDC_PAGE_NUMBERS_LABEL, CLIPKIND_STATIC},
                  {IDC_PERPAGEADDEDIT_LIST_LABEL, CLIPKIND_STATIC},
                  {IDC_PERPAGESETTINGCHANGE_COMBO_LABEL, CLIPKIND_STATIC},
                  {IDC_PPS_TABPOSITION_LABEL, CLIPKIND_STATIC}, {IDC_CAPTION_LABEL, CLIPKIND_STATIC},
                  {ID_CAPDETAIL, CLIPKIND_BUTTON}};
    for (const auto &t : kTexts)
        ClipTestCtrlText(hDlg, t.id, t.kind, nullptr, dwMode);
    ClipTestComboItems(hDlg, ID_LISTNAME, WSTR("PerPageListName Combo"), 20, dwMode);
    ClipTestComboItems(hDlg, ID_VALUES, WSTR("PerPageSettingChange Combo"), 20, dwMode);
    ClipTestComboItems(hDlg, ID_TABPOS, WSTR("PerPageTabPosition Combo"), 20, dwMode);
    ClipTestListItems(hDlg, ID_ITEMS, WSTR("PerPageAddEdit List"), 0, dwMode);
}

const PAGEDEF kPerPageDialog = {
    .nTemplateId = IDD_PERPAGESETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PERPAGE,
    .dwHelpContext = 3200, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("Per Page Settings - Edit List Dialog"), .pfnInit = PerPageInit, .pfnCommand = PerPageCommand,
    .pfnDrawItem = PerPageDrawItem, .pfnOk = PerPageOk, .pfnClipTest = PerPageClipTest,
};

// The conflict mark of the current list's row: set while an entry of the
// list is left in conflict.
void UpdateListMark(DlgState &st)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    const OPTLIST *l = ui ? &ui->OptList[OPTLIST_PERPAGESETTING] : nullptr;
    if (!l || !l->pRows || !l->cbRow)
        return;
    for (DWORD i = 0; i <= (DWORD)st.list; i++)
        if (!((const OPTIONITEM *)(l->pRows + (size_t)i * l->cbRow))->szKeyword[0])
            return;
    BOOL conflict = FALSE;
    for (DWORD i = 0; i < Count(st); i++)
        conflict |= PerPageEntryAt(Cur(st), i)->wSkip != 0;
    ((OPTIONITEM *)(l->pRows + (size_t)st.list * l->cbRow))->nUnavailable = conflict;
}

// The check after a row change answered 103: the entry takes what the
// rules made of it (nothing new when no rule changed it) and is no longer
// left in conflict.
void TakeCorrection(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    PERPAGEENTRY *e = RowEntry(st, st.row);
    PERPAGEENTRY fixed;
    if (!e || !TakePerPageSlotEntry(st.check, st.list, st.row - 1, (BYTE *)&fixed))
        return;
    fixed.nIndex = e->nIndex;
    fixed.wSkip = 0;
    fixed.byReserved[0] = fixed.byReserved[1] = 0;
    if (!memcmp(e, &fixed, sizeof fixed))
        return;
    memcpy(e, &fixed, sizeof fixed);
    memcpy(&st.entry, &fixed, sizeof fixed);
    UpdateListMark(st);
    FillListNames(hDlg);
    FillRows(hDlg);
    st.filling = TRUE;
    SelectRow(hDlg, st.row);
    st.filling = FALSE;
    ShowEntryControls(hDlg);
}

// It answered 104: the user refused the change.  The entry stays as it is
// but is left in conflict (it is not printed) and refused: while it is
// current its controls show the built-in values and stay off; choosing it
// again asks again.
void Decline(HWND hDlg)
{
    DlgState &st = *St(hDlg);
    PERPAGEENTRY *e = RowEntry(st, st.row);
    if (!e)
        return;
    for (PERPAGEENTRY *p : {e, &st.entry}) {
        p->wSkip = 1;
        p->byReserved[0] = 1;
        p->byReserved[1] = 0;
    }
    UpdateListMark(st);
    FillListNames(hDlg);
    st.filling = TRUE;
    SetDlgItemTextW(hDlg, ID_PAGES, WSTR(""));
    st.filling = FALSE;
    FillItems(hDlg, FALSE);
    FillValues(hDlg);
    FillTabPositions(hDlg);
}

BOOL OnListNotify(HWND hDlg, const NMHDR *h)
{
    DlgState &st = *St(hDlg);
    if (h->idFrom != ID_LIST || st.filling)
        return FALSE;
    const NMLISTVIEW *nm = (const NMLISTVIEW *)h;
    if (h->code == LVN_ITEMCHANGING) {
        if (nm->iItem == st.row || !(nm->uNewState & LVIS_SELECTED) || (nm->uOldState & LVIS_SELECTED))
            return FALSE;
        if (!EntryRow(st) || Validate(hDlg, FALSE))
            return FALSE;
        // Refused: the current row, which has already lost its selection
        // to the click, is selected again.
        st.filling = TRUE;
        SelectRow(hDlg, st.row);
        st.filling = FALSE;
        SetFocus(GetDlgItem(hDlg, ID_PAGES));
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    if (h->code == LVN_ITEMCHANGED && nm->iItem != st.row && (nm->uNewState & LVIS_SELECTED) &&
        !(nm->uOldState & LVIS_SELECTED)) {
        MakeCurrent(hDlg, nm->iItem);
        ShowEntryControls(hDlg);
        if (EntryRow(st) && !st.checking) {
            // The rules over the entry just chosen; the check asks whether
            // to take what they change.
            st.checking = TRUE;
            SetPerPageKind(st.check, st.kind);
            const LONG r = CheckAndMark(hDlg, ID_LIST);
            st.checking = FALSE;
            if (r == CONSTR_RESULT_PERPAGE)
                TakeCorrection(hDlg);
            else if (r == CONSTR_RESULT_PPREFUSED)
                Decline(hDlg);
        }
        ApplyEnableRules(hDlg);
        RedrawList(hDlg);
    }
    return FALSE;
}

// The conflict marks of the rows "PerPageList1" to "PerPageList10":
// saved at open, put back by Cancel.
void ListMarks(DlgState &st, BOOL save)
{
    const PDUIMODEL *ui = PdModule()->pUi;
    const OPTLIST *l = ui ? &ui->OptList[OPTLIST_PERPAGESETTING] : nullptr;
    for (DWORD i = 0; l && l->pRows && l->cbRow && i < PERPAGE_LISTS; i++) {
        OPTIONITEM *o = (OPTIONITEM *)(l->pRows + (size_t)i * l->cbRow);
        if (!o->szKeyword[0])
            break;
        if (save)
            st.listMarks[i] = o->nUnavailable;
        else
            o->nUnavailable = st.listMarks[i];
    }
}

void FreeState(DlgState &st)
{
    // The published pointers go with the lists they point at.
    if (SHEETWORK *w = st.ctx ? GetPageWork(st.ctx) : nullptr) {
        for (int k = 0; k < PERPAGE_LISTS; k++)
            w->pPerPageEdit[k] = nullptr;
        w->nPerPageEditIndex = -1;
    }
    for (int k = 0; k < PERPAGE_LISTS; k++) {
        FreePerPageList(st.work[k]);
        st.work[k] = nullptr;
    }
    // The sheet's record may be gone with the sheet already.
    SetPerPageCurrentEntry(st.ctx ? FindSheetPerPageCheck(st.ctx) : nullptr, 0, 0, nullptr);
    st.check = nullptr;
}

} // namespace

INT_PTR CALLBACK PerPageSettingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_MEASUREITEM) {
        // Asked while the combo boxes are made, before WM_INITDIALOG.
        MEASUREITEMSTRUCT *m = (MEASUREITEMSTRUCT *)lParam;
        if (m->CtlID == ID_LISTNAME || m->CtlID == ID_VALUES || m->CtlID == ID_TABPOS) {
            m->itemHeight = 16;
            return TRUE;
        }
        // The list's rows: as high as their text needs and never lower
        // than their pictures.
        if (m->CtlID == ID_LIST) {
            m->itemHeight = std::max<UINT>(m->itemHeight, kRowHeight);
            return TRUE;
        }
    }
    if (uMsg == WM_INITDIALOG)
        NewDlgState<DlgState>(hDlg);
    DlgState *pst = St(hDlg);
    if (!pst) // before WM_INITDIALOG and at WM_NCDESTROY: the engine's flow only
        return RunPageProc(&kPerPageDialog, hDlg, uMsg, wParam, lParam);
    DlgState &st = *pst;
    switch (uMsg) {
    case WM_NOTIFY:
        if (OnListNotify(hDlg, (const NMHDR *)lParam))
            return TRUE;
        break;
    case WM_COMMAND:
        if (wParam == IDCANCEL && GetStoredPageCtx(hDlg)) {
            ListMarks(st, FALSE);
            RestorePerPageSlots(st.check, &st.slots);
        }
        break;
    case WM_USER + 256:
        // Scrolls the current row into view.
        SendDlgItemMessageW(hDlg, ID_LIST, LVM_ENSUREVISIBLE, (WPARAM)st.row, FALSE);
        return TRUE;
    case WM_DESTROY:
        FreeState(st);
        break;
    default:
        break;
    }
    return RunPageProc(&kPerPageDialog, hDlg, uMsg, wParam, lParam);
}

void LoadSheetPerPageLists(PAGECTX *pCtx, HWND hOwner)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w)
        return;
    LPCWSTR printer = GetPagePrinterName(pCtx);
    const WCHAR *driver = GetPrnDriverName(GetPagePrinter(pCtx));
    std::u16string say;
    LoadStoredPerPageLists(printer, driver, w->pPerPageList, &say);
    if (!say.empty()) {
        WCHAR caption[MSGTABLE_ROW_CCH] = {0};
        LoadMsgString(1, caption, MSGTABLE_ROW_CCH);
        MessageBoxW(hOwner, (LPCWSTR)say.c_str(), caption, MB_ICONWARNING);
    }
}

INT_PTR OpenPerPageSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    LoadSheetPerPageLists(pCtx, hPage);
    if (SHEETWORK *w = GetPageWork(pCtx))
        w->nPerPageSelRow = 0;
    const PDUIMODEL *ui = PdModule()->pUi;
    INT_PTR r = MyPageDialogBox(ui ? ui->hDlgRes : nullptr, hPage, IDD_PERPAGESETTING, PerPageSettingDlgProc, pCtx);
    if (r == 1) {
        // The lists as the dialog left them, under the document's rules:
        // an entry of the list in use that the dialog never judged (a list
        // chosen there, its entries not visited) takes what the rules allow,
        // with a word when one does.
        CheckPageConstraints(hPage, IDC_SET_LIST_EDIT);
        PostMessageW(GetParent(hPage), PSM_CHANGED, (WPARAM)hPage, 0);
        if (g_PageFlowSteps.pfnSetEasySetUntitled && GetPageOEMDev(pCtx))
            g_PageFlowSteps.pfnSetEasySetUntitled(hPage, GetPageOEMDev(pCtx));
    }
    return r;
}
