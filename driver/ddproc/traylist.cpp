// The tray list of the media-type setting dialogs.
#include "traylist.h"
#include "ddstart.h"
#include "devdlg.h"
#include "drawitem.h"
#include "pdmodule.h"
#include "ui/dlgstate.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"
#include <commctrl.h>
#include <string.h>

namespace {

const LONG kAutoTrayId = 7;  // the built-in automatic tray
// Logical columns 0 to 6: tray name, paper size, orientation, media type, weight, colour and
// punching. The width arrays are sized by it.
const int kColumns = 7;

// The cells the rows carry, kept on the dialog by the last fill.
struct TrayColumns {
    int n;
};

const FEATURESET *Features() { return PdModule()->Model.pFeatureSet; }

// The display name of the row of a media list whose id matches; with
// several matches the last one.  Null when none does.
const WCHAR *NameOf(const OPTROW144 *rows, LONG value, bool unsignedByte)
{
    const WCHAR *found = NULL;
    for (const OPTROW144 *r = rows; r && r->szKeyword[0]; r++) {
        // The same stored id can read differently: one whose low 16 bits are all set is -1 as a
        // SHORT but 255 as a BYTE. The flag must suit the way the compared field is kept.
        LONG id = unsignedByte ? (LONG)(BYTE)r->nId : (LONG)(SHORT)r->nId;
        if (id == value)
            found = r->szName;
    }
    return found;
}

void SetCell(HWND hList, int item, int sub, const WCHAR *text)
{
    LVITEMW it = {};
    it.iSubItem = sub;
    // A null name, as NameOf returns for no match, becomes an empty cell.
    it.pszText = (LPWSTR)(text ? text : WSTR(""));
    SendMessageW(hList, LVM_SETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
}

}  // namespace

LONG MediaTypeDialogType(void)
{
    const FEATURESET *fs = Features();
    return fs ? fs->caps.nDlg_MediaType : 0;
}

// Takes the logical column number, not the position in the list. InitTrayListColumns and
// FillTrayList both ask here, which keeps headers and cells in step.
BOOL IsTrayListColumnShown(int i)
{
    const FEATURESET *fs = Features();
    LONG type = MediaTypeDialogType();
    switch (i) {
    case 0: case 1: case 2: case 3: return TRUE;
    // Type 2 hides the weight but can still show colour and punching, while type 3 stops after
    // column 3.
    case 4: return type != 2 && type != 3 && fs && fs->caps.bMediaWeight;
    case 5: return type != 3 && fs && fs->caps.bMediaColor;
    case 6: return type != 3 && fs && fs->caps.bMediaPrePunched;
    default: return FALSE;
    }
}

void InitTrayListColumns(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    if (!hList)
        return;
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    HWND hHeader = (HWND)SendMessageW(hList, LVM_GETHEADER, 0, 0);
    // Without the button style the header cells do not react to clicks.
    if (hHeader)
        SetWindowLongPtrW(hHeader, GWL_STYLE, GetWindowLongPtrW(hHeader, GWL_STYLE) & ~(LONG_PTR)HDS_BUTTONS);
    // Deletes the first column until the message fails, so the function can run again on a list
    // that already has columns.
    while (SendMessageW(hList, LVM_DELETECOLUMN, 0, 0))
        ;
    const MEDIAHEADROW *heads = DDProcTables()->MediaHead;
    // Type 3 has nothing after column 3, so that column takes the remaining width there; in the
    // other types column 6 does.
    int last = MediaTypeDialogType() == 3 ? 3 : 6;
    int margin = hHeader ? (int)SendMessageW(hHeader, HDM_GETBITMAPMARGIN, 0, 0) : 0;
    RECT rc = {};
    GetClientRect(hList, &rc);
    int sum = 0;
    for (int i = 0; i < kColumns && heads[i].szKey[0]; i++) {
        if (!IsTrayListColumnShown(i))
            continue;
        LVCOLUMNW col = {};
        col.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
        col.fmt = LVCFMT_LEFT;
        col.pszText = (LPWSTR)heads[i].szText;
        if (i == last) {
            // With a client width of 400 and 310 used by the earlier columns, 90 remain.
            col.cx = (rc.right - rc.left) - sum;
        } else {
            // A heading 50 pixels wide with a bitmap margin of 6 gives 50 + 12 + 20 = 82.
            col.cx = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)heads[i].szText) + 2 * margin + 20;
            sum += col.cx;
        }
        SendMessageW(hList, LVM_INSERTCOLUMNW, (WPARAM)i, (LPARAM)&col);
    }
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
}

namespace {

// A column is at least as wide as its header and its widest cell with the
// list's own margins (six pixels each side) and the direction's picture
// before its text; what that adds is taken back from the columns wider than
// they need, last first, so that the columns stay inside the list.
void WidenColumnsToCells(HWND hList, int rows)
{
    HWND hHeader = (HWND)SendMessageW(hList, LVM_GETHEADER, 0, 0);
    const int columns = hHeader ? (int)SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0) : 0;
    int need[kColumns] = {}, width[kColumns] = {};
    int total = 0;
    for (int col = 0; col < columns && col < kColumns; col++) {
        WCHAR head[261] = {};
        LVCOLUMNW c = {};
        c.mask = LVCF_TEXT;
        c.pszText = head;
        c.cchTextMax = 261;
        SendMessageW(hList, LVM_GETCOLUMNW, (WPARAM)col, (LPARAM)&c);
        int widest = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)head);
        // The cells are measured through the list itself, so the rows must already be filled in.
        for (int i = 0; i < rows; i++) {
            WCHAR text[261] = {};
            LVITEMW it = {};
            it.iSubItem = col;
            it.pszText = text;
            it.cchTextMax = 261;
            SendMessageW(hList, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&it);
            int w = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text);
            if (w > widest)
                widest = w;
        }
        // A widest text of 60 needs 72 pixels, or 88 in column 2 with its 16-pixel picture.
        need[col] = widest + 12 + (col == 2 ? 16 : 0);
        width[col] = (int)SendMessageW(hList, LVM_GETCOLUMNWIDTH, (WPARAM)col, 0);
        // Starts from the present width and only raises it here, so an earlier widening stays
        // unless the loop below takes it back.
        if (width[col] < need[col])
            width[col] = need[col];
        total += width[col];
    }
    RECT rc = {};
    GetClientRect(hList, &rc);
    for (int col = columns - 1; col >= 0 && total > rc.right; col--) {
        if (col >= kColumns)
            continue;
        int spare = width[col] - need[col];
        // Gives up no more than the column can spare or the excess requires. With a total of 420
        // in 400, a last column with 15 to spare gives 15, and the one before it gives the
        // remaining 5. If nothing can be spared the total stays too wide.
        int take = spare < total - rc.right ? spare : total - rc.right;
        if (take > 0)
            width[col] -= take, total -= take;
    }
    // Widths that have not changed are not sent again.
    for (int col = 0; col < columns && col < kColumns; col++)
        if ((int)SendMessageW(hList, LVM_GETCOLUMNWIDTH, (WPARAM)col, 0) != width[col])
            SendMessageW(hList, LVM_SETCOLUMNWIDTH, (WPARAM)col, width[col]);
}

}  // namespace

// Rebuilds the rows from the feature set's trays and the page's device options. It also writes to
// those options: keyword and id of each listed tray go into TrayInfo, while the paper and media
// settings already there are only read.
void FillTrayList(HWND hDlg, const PAGECTX *pCtx)
{
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    if (!hList)
        return;
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    const FEATURESET *fs = Features();
    DEVOPTION *dev = GetPageDevOption(pCtx);
    const MEDIATYPELIST *ml = PdModule()->Model.pMediaTypeLists;
    TrayColumns *cols = GetDlgState<TrayColumns>(hDlg);
    if (!cols)
        cols = NewDlgState<TrayColumns>(hDlg);
    // Counted before the early return below, so drawing knows the column count even when no rows
    // can be made.
    if (cols) {
        cols->n = 4;
        for (int i = 4; i < kColumns; i++)
            if (IsTrayListColumnShown(i))
                cols->n++;
    }
    if (!fs || !fs->pInTray || !dev)
        return;
    const WCHAR *names[10];
    int taken = 0;
    // Ends at an empty keyword or after ten trays, the size of names and the limit that
    // DrawTrayListItem applies to TrayInfo.
    for (const INTRAYITEM *r = fs->pInTray; r->szKeyword[0] && taken < 10; r++) {
        // The automatic tray uses up no slot, so TrayInfo indexes follow the listed trays, not the
        // positions in pInTray.
        if (r->nId == kAutoTrayId)
            continue;
        TRAYINFO *t = &dev->TrayInfo[taken];
        // Clearing first and copying one element size less than the field keeps the last octet
        // zero.
        memset(t->szKey, 0, sizeof t->szKey);
        memcpy(t->szKey, r->szKeyword, sizeof t->szKey - 1);
        t->nTrayId = r->nId;
        names[taken++] = r->szName;
    }
    for (int k = 0; k < taken; k++) {
        // The row shows at most 32 characters; the extra element ends a name that fills all of
        // them.
        WCHAR name[33];
        memcpy(name, names[k], 32 * sizeof(WCHAR));
        name[32] = 0;
        LVITEMW it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = k;
        it.pszText = name;
        // The row carries its TrayInfo index, which GetTrayListRowTray and the drawing code read
        // back instead of relying on the row number.
        it.lParam = k;
        // The cells go to the index the list returns, which need not be k if the list sorts its
        // rows.
        int item = (int)SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&it);
        if (item < 0)
            continue;
        const TRAYINFO *t = &dev->TrayInfo[k];
        // Sub-items are numbered without gaps: when the weight is hidden, the colour goes into
        // sub-item 4, just as its header became the fifth column.
        int sub = 1;
        SetCell(hList, item, sub++, ml ? NameOf(ml->pPaperSize, t->nPaperSize, false) : NULL);
        SetCell(hList, item, sub++, ml ? NameOf(ml->pOrientation, t->nOrientation, false) : NULL);
        SetCell(hList, item, sub++, ml ? NameOf(ml->pMediaType, t->nMediaType, false) : NULL);
        if (IsTrayListColumnShown(4))
            SetCell(hList, item, sub++, ml ? NameOf(ml->pMediaWeight, t->nMediaWeight, false) : NULL);
        if (IsTrayListColumnShown(5))
            SetCell(hList, item, sub++, ml ? NameOf(ml->pMediaColor, t->nMediaColor, false) : NULL);
        // Punching is matched as an unsigned byte, unlike the signed 16-bit ids of the other
        // lists.
        if (IsTrayListColumnShown(6))
            SetCell(hList, item, sub++, ml ? NameOf(ml->pPrePunched, t->nPrePunched, true) : NULL);
    }
    // Must follow the filling, since the widths depend on the cell texts.
    WidenColumnsToCells(hList, taken);
}

// Gives the TrayInfo index of a row, or -1 when the list or the row does not exist.
int GetTrayListRowTray(HWND hDlg, int nRow)
{
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    if (!hList || nRow < 0)
        return -1;
    LVITEMW it = {};
    it.mask = LVIF_PARAM;
    it.iItem = nRow;
    if (!SendMessageW(hList, LVM_GETITEMW, 0, (LPARAM)&it))
        return -1;
    return (int)it.lParam;
}

int TrayListColumnCount(HWND hDlg)
{
    const TrayColumns *cols = GetDlgState<TrayColumns>(hDlg);
    // 0 until the first fill, and DrawTrayListItem then paints the row background but no cells.
    return cols ? cols->n : 0;
}

// Paints one owner-drawn row: background, then the cells with texts read back from the list, then
// the focus frame. The device context is saved at the start and restored on both ways out.
void DrawTrayListItem(HWND hDlg, const DRAWITEMSTRUCT *pdis)
{
    HWND hList = GetDlgItem(hDlg, IDC_TRAY_LIST);
    if (!pdis || !hList)
        return;
    HDC dc = pdis->hDC;
    int saved = SaveDC(dc);
    // An item of -1 means there is no row to paint, only the focus to show.
    if (pdis->itemID == (UINT)-1) {
        DrawItemFocusRect(pdis);
        RestoreDC(dc, saved);
        return;
    }
    bool disabled = (pdis->itemState & ODS_DISABLED) || !IsWindowEnabled(hList);
    bool selected = (pdis->itemState & ODS_SELECTED) != 0;
    COLORREF bk;
    if (selected) {
        bk = GetSysColor(COLOR_HIGHLIGHT);
        SetBkColor(dc, bk);
    } else if (disabled) {
        bk = GetSysColor(COLOR_BTNFACE);
    } else {
        bk = (COLORREF)SendMessageW(hList, LVM_GETTEXTBKCOLOR, 0, 0);
        // The list can answer CLR_NONE, which has its top octet set and is no colour for a brush.
        if (bk & 0xFF000000)
            bk = GetSysColor(COLOR_WINDOW);
    }
    HBRUSH brush = CreateSolidBrush(bk);
    RECT client = {};
    GetClientRect(hList, &client);
    RECT row = {};
    // The message reads the wanted part of the item from left before it overwrites the rectangle.
    row.left = LVIR_BOUNDS;
    SendMessageW(hList, LVM_GETITEMRECT, (WPARAM)pdis->itemID, (LPARAM)&row);
    row.left += 1;
    row.right = client.right - 1;
    FillRect(dc, &row, brush);
    // The background is already filled; the smaller rectangle keeps texts and focus frame one
    // pixel inside it.
    row.top += 1;
    row.bottom -= 1;

    int item = (int)pdis->itemID;
    // The item data is the lParam set by FillTrayList, hence a TrayInfo index.
    int tray = (int)pdis->itemData;
    const DEVOPTION *dev = GetPageDevOption((const PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    int indent = LOWORD(GetDialogBaseUnits()) / 4;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    RECT itemRect = {};
    itemRect.left = LVIR_BOUNDS;
    SendMessageW(hList, LVM_GETITEMRECT, (WPARAM)item, (LPARAM)&itemRect);
    // Cells are placed from the item's own left edge, which moves when the list is scrolled
    // sideways.
    int start = itemRect.left;
    int widths[kColumns] = {};
    const int columns = TrayListColumnCount(hDlg);
    // All widths are read before painting, because the picture's position is worked out from
    // columns 0 and 1.
    for (int i = 0; i < columns && i < kColumns; i++)
        widths[i] = (int)SendMessageW(hList, LVM_GETCOLUMNWIDTH, (WPARAM)i, 0);
    for (int i = 0; i < columns && i < kColumns; i++) {
        // The direction's text follows its icon inside the column.
        int left = start;
        start = left + widths[i];
        RECT cell = {left, row.top, left + widths[i], row.bottom};
        FillRect(dc, &cell, brush);
        WCHAR text[261] = {};
        LVITEMW it = {};
        it.iSubItem = i;
        it.pszText = text;
        it.cchTextMax = 261;
        SendMessageW(hList, LVM_GETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
        // Centres the text: a row 18 pixels high and text of 14 give an offset of 2.
        int y = row.top + ((row.bottom - row.top) - tm.tmHeight) / 2;
        ExtTextOutW(dc, cell.left + (i == 2 ? 16 : 0) + indent, y, ETO_CLIPPED, &cell, text, (UINT)lstrlenW(text), NULL);
        if (i == 2) {
            HIMAGELIST il = (HIMAGELIST)SendMessageW(hList, LVM_GETIMAGELIST, LVSIL_SMALL, 0);
            // Orientation 1 takes picture 0. Any other value, missing options or an index outside
            // 0 to 9 takes picture 1.
            int image = dev && tray >= 0 && tray < 10 && dev->TrayInfo[tray].nOrientation == 1 ? 0 : 1;
            if (il)
                ImageList_Draw(il, image, dc, itemRect.left + widths[0] + widths[1], itemRect.top, ILD_TRANSPARENT);
        }
    }
    if ((pdis->itemState & ODS_FOCUS) && GetFocus() == hList)
        DrawFocusRect(dc, &row);
    // The brush was passed to FillRect and not selected into the context, so it can be deleted
    // before the restore.
    DeleteObject(brush);
    RestoreDC(dc, saved);
}
