// Columns and editable settings of the media-type information list.
#include "pdbase.h"
#include "paperdlg/mediatypelist.h"
#include "ui/dlgstate.h"
#include "ui/rowpaint.h"
#include "feature/featureset.h"
#include "pdmodule.h"
#include <string.h>

// Decides from the model's capability flags which media attributes a dialog shows, builds and
// paints the tray list holding them, and fills, reads and draws the combo boxes that edit them.
// Columns have to be inserted before the list is filled, and widths fitted afterwards, because
// fitting measures the cell texts. Filling keeps a tray table as state on the dialog and writes
// tray ids into the page's device options, which painting reads back. Combo items carry pointers
// to feature-set rows, so selecting, reading and drawing go through the row rather than its text.
const char *const g_MediaColumnKeys[MEDIACOL_COUNT] = {
    "MediaTypeList_Tray",  "MediaTypeList_Size",  "MediaTypeList_Orient", "MediaTypeList_Type",
    "MediaTypeList_Weight", "MediaTypeList_Color", "MediaTypeList_Hole",
};

namespace {

// A by-value snapshot of the four capabilities that the visibility rules depend on.
struct MediaCaps {
    LONG nType, bWeight, bColor, bHole;
};

// Without a feature set all four values stay 0, which hides the optional columns and makes
// IsMediaSettingShown refuse every key.
MediaCaps Caps()
{
    MediaCaps c = {0, 0, 0, 0};
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    if (pfs) {
        c.nType = pfs->caps.nDlg_MediaType;
        c.bWeight = pfs->caps.bMediaWeight;
        c.bColor = pfs->caps.bMediaColor;
        c.bHole = pfs->caps.bMediaPrePunched;
    }
    return c;
}

} // namespace

// The first four columns are unconditional. With nType 2 the weight column goes even if bWeight is
// set, while color and hole still follow their flags; with nType 3 all three optional columns go.
// An index outside the enumeration gives FALSE.
BOOL IsMediaColumnShown(int nColumn)
{
    MediaCaps c = Caps();
    switch (nColumn) {
    case MEDIACOL_TRAY:
    case MEDIACOL_SIZE:
    case MEDIACOL_ORIENT:
    case MEDIACOL_TYPE:
        return TRUE;
    case MEDIACOL_WEIGHT:
        return c.nType != 2 && c.nType != 3 && c.bWeight;
    case MEDIACOL_COLOR:
        return c.nType != 3 && c.bColor;
    case MEDIACOL_HOLE:
        return c.nType != 3 && c.bHole;
    default:
        return FALSE;
    }
}

// Stricter than the column rule: nType has to be 1 to 3, so at nType 0 a weight column can be
// shown while its setting is not. Size and orientation appear in the list but are not editable
// settings. For nType 3, weight, color and hole are refused and the type key still passes.
BOOL IsMediaSettingShown(LPCSTR pszKey)
{
    MediaCaps c = Caps();
    if (c.nType < 1 || c.nType > 3 || !pszKey)
        return FALSE;
    if (!strcmp(pszKey, "MediaTypeList_Size") || !strcmp(pszKey, "MediaTypeList_Orient"))
        return FALSE;
    if (!strcmp(pszKey, "MediaTypeList_Weight"))
        return c.nType == 1 && c.bWeight;
    if (!strcmp(pszKey, "MediaTypeList_Color"))
        return c.nType != 3 && c.bColor;
    if (!strcmp(pszKey, "MediaTypeList_Hole"))
        return c.nType != 3 && c.bHole;
    return TRUE; // the type and any other key
}

// ---- the list view ----------------------------------------------------------------

#include "feature/optiontable.h"
#include "model/uimodel.h"
#include "sheet/trayrules.h"
#include "devmode/installed.h"
#include "pageframe/pagewnd.h"
#include "pageframe/dispstr.h"
#include "drawitem.h"
#include "pdtext.h"
#include <commctrl.h>
#include <initializer_list>
#include "res/pdresid.h"

namespace {

// Fallback captions, indexed by the MEDIACOL_ values, so their order has to follow that of
// g_MediaColumnKeys.
const WCHAR *const kBuiltInHeaders[MEDIACOL_COUNT] = {
    WSTR("Tray"), WSTR("Size"), WSTR("Orientation"), WSTR("Type"), WSTR("Weight"), WSTR("Color"), WSTR("Hole"),
};

// The tray table of a dialog's list, on the dialog: one row per listed tray.
struct TrayTable {
    MTLTRAYITEM trays[OEMDEV_TRAYS];
    int n;
};

} // namespace

// Writes the built-in caption first and then looks for a replacement, so out holds a text on every
// path. col is not range-checked and indexes two arrays: it has to be 0 to MEDIACOL_COUNT - 1. out
// needs room for 48 characters.
void GetMediaColumnHeader(int col, WCHAR *out)
{
    PdCopyText(out, 48, kBuiltInHeaders[col], 48);
    PDUIMODEL *pUi = PdModule()->pUi;
    const CTRLTEXTTABLE *t = pUi ? pUi->pCtrlText[CTRLTEXT_PAPERSOURCETRAY] : NULL;
    // The scan starts at the table's second row and ends at a row whose control id and key are
    // both empty.
    for (const CTRLTEXTTABLE *r = t ? t + 1 : NULL; r && (r->nCtrlId[0] || r->szKey[0]); r++) {
        // Rows with an id other than -1 are passed over; a caption row is matched by its key
        // instead.
        if (r->nCtrlId[0] != -1)
            continue;
        CHAR key[33];
        PdCopyText(key, sizeof key, r->szKey, 32);
        // A matching row with an empty text does not blank the header; the scan goes on and the
        // built-in caption stands if nothing else matches.
        if (!strcmp(key, g_MediaColumnKeys[col]) && r->szText[0]) {
            PdCopyText(out, 48, r->szText, CTRLTEXT_CCH);
            return;
        }
    }
}

namespace {

// The display name of the row of a list whose id is v; null when none.
const WCHAR *RowNameById(const OPTROW144 *rows, LONG v)
{
    // An empty keyword ends the table. If an id occurs twice, the first row wins.
    for (const OPTROW144 *r = rows; r && r->szKeyword[0]; r++)
        if (r->nId == v)
            return r->szName;
    return NULL;
}

// Null text writes an empty cell, so the result of RowNameById can be passed straight in. The text
// goes through a local buffer because pszText is not const, and it is cut to 48 characters.
void SetCell(HWND hList, int item, int col, const WCHAR *text)
{
    WCHAR buf[49] = {};
    if (text)
        PdCopyText(buf, 49, text, 48);
    LVITEMW it = {};
    it.iSubItem = col;
    it.pszText = buf;
    SendMessageW(hList, LVM_SETITEMTEXTW, (WPARAM)item, (LPARAM)&it);
}

} // namespace

// Draws the icon on a magenta background and adds the bitmap with magenta as the mask color, so
// the uncovered area becomes transparent. A null icon still adds an image, a fully transparent
// one, which keeps the indexes of later images in step. Returns the new index, or -1 on failure;
// the caller keeps ownership of hIcon.
int AddIconToImageList(HIMAGELIST hIml, HICON hIcon)
{
    // These sizes stand if the image list does not report its own.
    int cx = 16, cy = 16;
    ImageList_GetIconSize(hIml, &cx, &cy);
    const COLORREF key = RGB(255, 0, 255);
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cx, cy);
    ReleaseDC(NULL, screen);
    int at = -1;
    if (dc && bmp) {
        HGDIOBJ old = SelectObject(dc, bmp);
        HBRUSH brush = CreateSolidBrush(key);
        RECT rc = {0, 0, cx, cy};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        if (hIcon)
            DrawIconEx(dc, 0, 0, hIcon, cx, cy, 0, NULL, DI_NORMAL);
        // The bitmap has to be out of the DC before ImageList_AddMasked uses it, and before it is
        // deleted.
        SelectObject(dc, old);
        at = ImageList_AddMasked(hIml, bmp, key);
    }
    if (bmp)
        DeleteObject(bmp);
    if (dc)
        DeleteDC(dc);
    return at;
}

// n is a record row of the tray table, not a list item: the two differ once a tray that is not
// installed has been left out. An unfilled table or an index out of range gives an empty string.
// The pointer refers to the dialog's table, which the next fill overwrites.
LPCWSTR GetMediaListTrayName(HWND hDlg, int n)
{
    const TrayTable *t = GetDlgState<TrayTable>(hDlg);
    return t && n >= 0 && n < t->n ? t->trays[n].szName : WSTR("");
}

void InitMediaTypeListColumns(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, MEDIALIST_CTRL_ID);
    if (!hList)
        return;
    // Redrawing is off while the columns are built and is turned back on at the end.
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    HWND hHeader = (HWND)SendMessageW(hList, LVM_GETHEADER, 0, 0);
    // Without HDS_BUTTONS the header items no longer behave as push buttons.
    if (hHeader)
        SetWindowLongPtrW(hHeader, GWL_STYLE, GetWindowLongPtrW(hHeader, GWL_STYLE) & ~(LONG_PTR)HDS_BUTTONS);
    int margin = hHeader ? (int)SendMessageW(hHeader, HDM_GETBITMAPMARGIN, 0, 0) : 0;
    for (int col = 0; col < MEDIACOL_COUNT; col++) {
        if (!IsMediaColumnShown(col))
            continue;
        WCHAR text[49] = {};
        GetMediaColumnHeader(col, text);
        int w = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text);
        LVCOLUMNW c = {};
        c.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        c.fmt = LVCFMT_LEFT;
        c.pszText = text;
        // A starting width only: the caption, the header's margin on both sides and 36 pixels
        // more. FitMediaTypeListColumns replaces it.
        c.cx = w + 2 * margin + 36;
        c.iSubItem = col;
        SendMessageW(hList, LVM_INSERTCOLUMNW, (WPARAM)col, (LPARAM)&c);
    }
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    HIMAGELIST hIml = ImageList_Create(16, 16, ILC_MASK, 2, 0);
    if (hIml) {
        PDUIMODEL *pUi = PdModule()->pUi;
        HMODULE hImg = pUi ? pUi->hImgRes : NULL;
        // The order of adding fixes the indexes the painter uses: 0 for portrait, 1 for any other
        // orientation, and 2, added below, for an unavailable tray. An icon that cannot be loaded
        // is still passed on as null to hold its place.
        for (WORD id : {(WORD)473, (WORD)474}) {
            HICON h = hImg ? (HICON)LoadImageW(hImg, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0) : NULL;
            AddIconToImageList(hIml, h);
            if (h)
                DestroyIcon(h);
        }
        // A system icon loaded by LoadIconW is shared, so it is not destroyed as the two above
        // are.
        AddIconToImageList(hIml, LoadIconW(NULL, IDI_WARNING));
        SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)hIml);
    }
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
}

// Rebuilds the list and returns the number of columns shown, or 0 if there is no list, no table or
// no row. Four columns are fixed, so with weight and hole shown but not color the result is 6.
// Trays are recorded first and listed second, which keeps record rows stable whatever is
// installed.
int FillMediaTypeList(HWND hDlg, PAGECTX *pCtx)
{
    HWND hList = GetDlgItem(hDlg, MEDIALIST_CTRL_ID);
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const MEDIATYPELIST *texts = PdModule()->Model.pMediaTypeLists;
    DEVOPTION *dev = GetPageDevOption(pCtx);
    if (!hList)
        return 0;
    // The table is reused on a refill and created on the first one.
    TrayTable *table = GetDlgState<TrayTable>(hDlg);
    if (!table)
        table = NewDlgState<TrayTable>(hDlg);
    if (!table)
        return 0;
    MTLTRAYITEM *trays = table->trays;
    // The bottom visible row has to be read before the items are deleted. With top row 3 and 5
    // rows per page this gives 7.
    int last = (int)SendMessageW(hList, LVM_GETTOPINDEX, 0, 0) + (int)SendMessageW(hList, LVM_GETCOUNTPERPAGE, 0, 0) - 1;
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
    // The trays but the automatic one, at most as many as the records hold.
    const LONG autoId = GetAutoTrayId();
    int n = 0;
    // The bound on n protects both the tray table and TrayInfo, which share the same row index.
    for (const INTRAYITEM *t = fs ? fs->pInTray : NULL; t && t->szKeyword[0] && n < OEMDEV_TRAYS; t++) {
        if (t->nId == autoId)
            continue;
        const MTLTRAYITEM *found = NULL;
        // The search does not stop at a match, so the last row with this id is the one used.
        for (const MTLTRAYITEM *m = fs->pMediaTypeListTray; m && m->szKeyword[0]; m++)
            if (m->nId == t->nId)
                found = m;
        if (found)
            trays[n] = *found;
        else {
            // A tray the list has no row for is listed without a name.
            memset(&trays[n], 0, sizeof trays[n]);
            trays[n].cbSize = sizeof trays[n];
            trays[n].nId = t->nId;
        }
        if (dev) {
            memset(dev->TrayInfo[n].szKey, 0, sizeof dev->TrayInfo[n].szKey);
            // The copy takes the full size of the destination key, so szKeyword has to be at least
            // that large.
            memcpy(dev->TrayInfo[n].szKey, t->szKeyword, sizeof dev->TrayInfo[n].szKey);
            dev->TrayInfo[n].nTrayId = t->nId;
        }
        n++;
    }
    table->n = n;
    // A row for each tray the printer has: a tray its installed options
    // (the Configure page's) say is not installed is left out of the list,
    // its record row kept; a row's lParam is its tray's record row.
    const PDMODEL &model = PdModule()->Model;
    int item = 0;
    for (int i = 0; i < n; i++) {
        // Without page options, the model's default options decide what is installed.
        if (!IsTrayInstalled(model.pDevOptionTable, dev ? dev : &model.DefaultDevOption, trays[i].nId))
            continue;
        WCHAR name[33] = {};
        PdCopyText(name, 33, trays[i].szName, 32);
        LVITEMW it = {};
        it.mask = LVIF_TEXT | LVIF_PARAM;
        it.iItem = item++;
        it.pszText = name;
        // Example: of record rows 0, 1 and 2, row 1 is not installed. The list then has items 0
        // and 1 with lParam 0 and 2, and the painter uses lParam to reach the right TrayInfo row.
        it.lParam = i;
        int at = (int)SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&it);
        // Without page options or text tables the row keeps just its tray name.
        if (at < 0 || !dev || !texts)
            continue;
        const TRAYINFO &r = dev->TrayInfo[i];
        SetCell(hList, at, 1, RowNameById(texts->pPaperSize, r.nPaperSize));
        SetCell(hList, at, 2, RowNameById(texts->pOrientation, r.nOrientation));
        SetCell(hList, at, 3, RowNameById(texts->pMediaType, r.nMediaType));
        // Optional cells are packed from 4 upward. If weight is hidden, color goes into cell 4
        // rather than 5.
        int col = 4;
        if (IsMediaColumnShown(MEDIACOL_WEIGHT))
            SetCell(hList, at, col++, RowNameById(texts->pMediaWeight, r.nMediaWeight));
        if (IsMediaColumnShown(MEDIACOL_COLOR))
            SetCell(hList, at, col++, RowNameById(texts->pMediaColor, r.nMediaColor));
        if (IsMediaColumnShown(MEDIACOL_HOLE))
            SetCell(hList, at, col++, RowNameById(texts->pPrePunched, (LONG)r.nPrePunched));
    }
    // Bringing the former bottom row into view restores the scroll position after the refill: with
    // last at 7 and 5 rows per page, rows 3 to 7 show again.
    if (last >= 0) {
        SendMessageW(hList, LVM_ENSUREVISIBLE, (WPARAM)last, FALSE);
        if ((GetWindowLongPtrW(hList, GWL_STYLE) & WS_HSCROLL) && last > 0)
            SendMessageW(hList, LVM_ENSUREVISIBLE, (WPARAM)(last - 1), FALSE);
    }
    if (!item)
        return 0;
    return 4 + (IsMediaColumnShown(MEDIACOL_WEIGHT) ? 1 : 0) + (IsMediaColumnShown(MEDIACOL_COLOR) ? 1 : 0) +
           (IsMediaColumnShown(MEDIACOL_HOLE) ? 1 : 0);
}

// Measures every header and cell, then sets the widths. It does nothing if there are no columns or
// more than the need array can hold.
void FitMediaTypeListColumns(HWND hDlg)
{
    HWND hList = GetDlgItem(hDlg, MEDIALIST_CTRL_ID);
    HWND hHeader = hList ? (HWND)SendMessageW(hList, LVM_GETHEADER, 0, 0) : NULL;
    const int n = hHeader ? (int)SendMessageW(hHeader, HDM_GETITEMCOUNT, 0, 0) : 0;
    if (n <= 0 || n > MEDIACOL_COUNT)
        return;
    // What each column needs: its header, and each row's text with a
    // 6-pixel margin on each side, after the icon of the tray and
    // orientation columns where the row painter puts it.
    const int margin = (int)SendMessageW(hHeader, HDM_GETBITMAPMARGIN, 0, 0);
    // A quarter of the dialog base unit's width is the gap the painter leaves before a text, so
    // both have to compute it alike.
    const int quarter = LOWORD(GetDialogBaseUnits()) / 4;
    const int rows = (int)SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
    int need[MEDIACOL_COUNT] = {}, sum = 0;
    for (int c = 0; c < n; c++) {
        WCHAR text[261] = {};
        HDITEMW hd = {};
        hd.mask = HDI_TEXT;
        hd.pszText = text;
        hd.cchTextMax = 260;
        SendMessageW(hHeader, HDM_GETITEMW, (WPARAM)c, (LPARAM)&hd);
        // The header gets its own margin on both sides, but at least 12 pixels in all.
        need[c] = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text) + (2 * margin > 12 ? 2 * margin : 12);
        for (int r = 0; r < rows; r++) {
            LVITEMW it = {};
            it.iSubItem = c;
            it.pszText = text;
            it.cchTextMax = 260;
            // Clears the text of the previous cell, so that it is not measured again if the
            // message writes nothing.
            text[0] = 0;
            SendMessageW(hList, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&it);
            // 12 covers the two side margins and 16 the icon. With a quarter of 2, a 50-pixel text
            // needs 80 in column 0 or 2, and 62 elsewhere.
            const int w = (int)SendMessageW(hList, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text) + 12 +
                          (c == 0 || c == 2 ? 16 + quarter : 0);
            if (w > need[c])
                need[c] = w;
        }
        sum += need[c];
    }
    // The columns share the list's width, the room left over going to the
    // last one.  Columns that need more than the list is wide keep what they
    // need, reached by the scroll bar: a text cut short would say less.  A
    // bar that comes or goes changes the width, so the share is made again
    // once.
    for (int pass = 0; pass < 2; pass++) {
        RECT client = {};
        GetClientRect(hList, &client);
        const int room = client.right - client.left;
        int used = 0;
        for (int c = 0; c < n; c++) {
            int w = need[c];
            // With needs of 80, 60 and 100 in a room of 300, the first two use 140 and the last is
            // widened to 160.
            if (c == n - 1 && sum < room)
                w = room - used;
            SendMessageW(hList, LVM_SETCOLUMNWIDTH, (WPARAM)c, MAKELPARAM(w, 0));
            used += w;
        }
    }
}

// Paints one row, cell by cell, from the texts stored in the list. The DC state is saved on entry
// and restored on both ways out after that, so the colors and modes set here do not leak to the
// caller.
void DrawMediaTypeListItem(HWND hDlg, const DRAWITEMSTRUCT *pdis, int nColumns)
{
    if (!pdis || !pdis->hDC)
        return;
    HDC hdc = pdis->hDC;
    int saved = SaveDC(hdc);
    // An item id of -1 stands for no item, so there is just a focus rectangle to draw.
    if (pdis->itemID == (UINT)-1) {
        DrawFocusRect(hdc, &pdis->rcItem);
        RestoreDC(hdc, saved);
        return;
    }
    HWND hList = pdis->hwndItem;
    const BOOL disabled = (pdis->itemState & ODS_DISABLED) != 0;
    COLORREF bk;
    if (disabled)
        bk = GetSysColor(COLOR_BTNFACE);
    else {
        bk = (COLORREF)SendMessageW(hList, LVM_GETTEXTBKCOLOR, 0, 0);
        // Special values such as CLR_NONE have the high byte set and are no color for a brush, so
        // the window color replaces them.
        if (bk & 0xFF000000u)
            bk = GetSysColor(COLOR_WINDOW);
    }
    HBRUSH brush = CreateSolidBrush(bk);
    RECT bounds = {};
    // LVM_GETITEMRECT takes the kind of rectangle wanted in the left member and then overwrites
    // it.
    bounds.left = LVIR_BOUNDS;
    SendMessageW(hList, LVM_GETITEMRECT, pdis->itemID, (LPARAM)&bounds);
    RECT client = {};
    GetClientRect(hList, &client);
    // The fill runs to the client edge rather than the last column, so the strip beyond the
    // columns is painted too.
    RECT row = {bounds.left + 1, bounds.top, client.right - 1, bounds.bottom};
    FillRect(hdc, &row, brush);
    HIMAGELIST hIml = (HIMAGELIST)SendMessageW(hList, LVM_GETIMAGELIST, LVSIL_SMALL, 0);
    LVITEMW probe = {};
    // Fetches the record row stored by FillMediaTypeList, since itemID does not count the trays
    // left out.
    probe.mask = LVIF_PARAM;
    probe.iItem = (int)pdis->itemID;
    SendMessageW(hList, LVM_GETITEMW, 0, (LPARAM)&probe);
    const DEVOPTION *dev = GetPageDevOption(GetPageCtxOrDummy(hDlg));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    const int quarter = LOWORD(GetDialogBaseUnits()) / 4;
    int x = pdis->rcItem.left;
    for (int i = 0; i < nColumns; i++) {
        int w = (int)SendMessageW(hList, LVM_GETCOLUMNWIDTH, (WPARAM)i, 0);
        RECT cell = {x, pdis->rcItem.top, x + w, pdis->rcItem.bottom};
        FillRect(hdc, &cell, brush);
        WCHAR text[261] = {};
        LVITEMW it = {};
        it.iSubItem = i;
        it.pszText = text;
        it.cchTextMax = 260;
        SendMessageW(hList, LVM_GETITEMTEXTW, pdis->itemID, (LPARAM)&it);
        RECT tr = cell;
        if (i == 0 || i == 2) {
            // Room for the icon is kept even if none is drawn, so texts in the column line up.
            tr.left += 16;
            int image = -1;
            if (i == 0) {
                const TrayTable *table = GetDlgState<TrayTable>(hDlg);
                const int count = table ? table->n : 0;
                for (int n = 0; n < count; n++) {
                    const MTLTRAYITEM *trays = table->trays;
                    WCHAR name[33] = {};
                    PdCopyText(name, 33, trays[n].szName, 32);
                    // The tray is found by its displayed name, ignoring case, and the first match
                    // decides. Nameless trays are skipped, so they get no warning icon.
                    if (name[0] && !lstrcmpiW(name, text)) {
                        if (trays[n].nUnavailable)
                            image = 2;
                        break;
                    }
                }
            } else {
                LPARAM at = probe.lParam;
                // lParam is range-checked before it indexes TrayInfo. Without page options the row
                // gets image 1.
                BOOL portrait = dev && at >= 0 && at < OEMDEV_TRAYS && dev->TrayInfo[at].nOrientation == 1;
                image = portrait ? 0 : 1;
            }
            if (image >= 0 && hIml)
                ImageList_Draw(hIml, image, hdc, cell.left, cell.top, ILD_TRANSPARENT);
        }
        SIZE sz = {};
        int len = (int)PdTextLen(text, 260);
        GetTextExtentPoint32W(hdc, text, len, &sz);
        // Centers the text: a cell from 20 to 36 with a 13-pixel text gives (56 - 13) / 2 = 21.
        int y = (tr.top + tr.bottom - (sz.cy < 0 ? -sz.cy : sz.cy)) / 2;
        ExtTextOutW(hdc, tr.left + quarter, y, ETO_CLIPPED, &tr, text, (UINT)len, NULL);
        x += w;
    }
    DeleteObject(brush);
    RestoreDC(hdc, saved);
}

// ---- the media dialogs' shared pieces -----------------------------------------------

const MEDIASETTING g_MediaSettings[MEDIASET_COUNT] = {
    {IDC_PAPER_SELECT_LABEL, IDC_PAPER_SELECT, MEDIACOL_TYPE}, {IDC_BASIC_WEIGHT, IDC_BASIC_WEIGHT_COMBO, MEDIACOL_WEIGHT}, {IDC_PAPER_COLOR, IDC_PAPER_COLOR_COMBO, MEDIACOL_COLOR}, {IDC_MEDIA_OPENING_LABEL, IDC_MEDIA_OPENING, MEDIACOL_HOLE},
};

namespace {

// Gives the feature-set table behind a setting, or null without a feature set or for an unknown
// setting; FillMediaCombos then leaves that combo empty.
const OPTROW240 *SettingRows(int s)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    if (!fs)
        return NULL;
    switch (s) {
    case MEDIASET_TYPE: return fs->pMediaType;
    case MEDIASET_WEIGHT: return fs->pMediaWeight;
    case MEDIASET_COLOR: return fs->pMediaColor;
    case MEDIASET_HOLE: return fs->pMediaPrePunched;
    default: return NULL;
    }
}

// The procedure a subclassed list had before, on the list.
struct PrevProc {
    WNDPROC p;
};

// Widens the update region before the former procedure handles WM_PAINT, since that procedure
// paints just what the region covers by then.
LRESULT CALLBACK FullWidthProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    const PrevProc *saved = GetDlgState<PrevProc>(hWnd);
    // The procedure is copied out of the record first, so the call below does not depend on the
    // record staying alive.
    WNDPROC prev = saved ? saved->p : NULL;
    if (uMsg == WM_PAINT)
        WidenUpdateToRows(hWnd);
    LRESULT r = prev ? CallWindowProcW(prev, hWnd, uMsg, wParam, lParam) : DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // The state is freed after the message has been passed on. This is the last message a window
    // gets, so nothing needs the record later.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hWnd);
    return r;
}

} // namespace

// The hole value is widened as an unsigned byte, giving 0 to 255 and never a negative number. An
// unknown setting gives -1. p has to be valid.
LONG GetMediaSetting(const PTINFO *p, int s)
{
    switch (s) {
    case MEDIASET_TYPE: return p->nPaperType2;
    case MEDIASET_WEIGHT: return p->nPaperWeight;
    case MEDIASET_COLOR: return p->nPaperColor;
    case MEDIASET_HOLE: return (LONG)(BYTE)p->nPaperPrePunched;
    default: return -1;
    }
}

// Narrows the value to the field: a hole value of 257 is stored as 1. An unknown setting changes
// nothing.
void SetMediaSetting(PTINFO *p, int s, LONG v)
{
    switch (s) {
    case MEDIASET_TYPE: p->nPaperType2 = (SHORT)v; break;
    case MEDIASET_WEIGHT: p->nPaperWeight = (SHORT)v; break;
    case MEDIASET_COLOR: p->nPaperColor = (SHORT)v; break;
    case MEDIASET_HOLE: p->nPaperPrePunched = (BYTE)v; break;
    default: break;
    }
}

// Each item's data is a pointer to its feature-set row, not a copy, so the tables have to outlive
// the combo contents. This has to run before a value is selected or read.
void FillMediaCombos(HWND hDlg)
{
    for (int s = 0; s < MEDIASET_COUNT; s++) {
        HWND h = GetDlgItem(hDlg, g_MediaSettings[s].nComboId);
        SendMessageW(h, CB_RESETCONTENT, 0, 0);
        for (const OPTROW240 *r = SettingRows(s); r && r->szKeyword[0]; r++) {
            WCHAR name[33] = {};
            PdCopyText(name, 33, r->szName, 32);
            LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
            // The data goes to the index the combo returned, which in a sorted combo need not be
            // the last one.
            if (at >= 0)
                SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
        }
    }
}

// Exposes a setting's table as bytes together with its row size, so a caller can step through it
// without the row type. The size is written even if the result is null.
const BYTE *MediaSettingRows(int s, DWORD *pcbRow)
{
    *pcbRow = sizeof(OPTROW240);
    return (const BYTE *)SettingRows(s);
}

// Selects the first item whose id equals v. If none does, the index stays -1, which clears the
// selection.
void SelectMediaCombo(HWND hDlg, int s, LONG v)
{
    HWND h = GetDlgItem(hDlg, g_MediaSettings[s].nComboId);
    int n = (int)SendMessageW(h, CB_GETCOUNT, 0, 0), at = -1;
    for (int i = 0; i < n && at < 0; i++) {
        LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (d == CB_ERR || !d)
            continue;
        LONG id = ((const OPTIONITEM *)d)->nId;
        // The id is narrowed just as a stored setting is, or the two could miss each other: a hole
        // id of -1 becomes 255, which is what GetMediaSetting returns for that byte.
        if ((s == MEDIASET_HOLE ? (LONG)(BYTE)id : (LONG)(SHORT)id) == v)
            at = i;
    }
    SendMessageW(h, CB_SETCURSEL, (WPARAM)at, 0);
}

// Returns FALSE and leaves *pv untouched if nothing is selected or the item has no row. The id
// comes back at full width; SetMediaSetting does the narrowing.
BOOL GetMediaComboChoice(HWND hDlg, int s, LONG *pv)
{
    HWND h = GetDlgItem(hDlg, g_MediaSettings[s].nComboId);
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (d == CB_ERR || !d)
        return FALSE;
    *pv = ((const OPTIONITEM *)d)->nId;
    return TRUE;
}

// Returns -1 for a control that is not one of the media combos, which the draw and measure
// handlers use as their test.
int MediaSettingOfCombo(LONG id)
{
    for (int s = 0; s < MEDIASET_COUNT; s++)
        if (g_MediaSettings[s].nComboId == id)
            return s;
    return -1;
}

void DrawMediaComboItem(const DRAWITEMSTRUCT *pdis)
{
    // A change of focus alone skips the background and text and goes straight to the focus
    // rectangle.
    if (pdis->itemID != (UINT)-1 && (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        DrawItemBackground(pdis);
        LRESULT d = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        if (d != CB_ERR && d) {
            const OPTROW240 *r = (const OPTROW240 *)d;
            WCHAR name[33] = {};
            PdCopyText(name, 33, r->szName, 32);
            // The row's marker icon is passed only for an unavailable choice; otherwise the icon
            // is 0.
            DrawItemSysIconText(pdis, r->nUnavailable ? r->wMarker : 0, name);
        }
    }
    // Comes after the background and text, which would otherwise paint over the rectangle.
    if (pdis->itemID == (UINT)-1 || (pdis->itemAction & ODA_FOCUS) ||
        ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
}

// Routes an owner-draw request by control id. FALSE means the control is not one of these, so the
// caller can handle it itself.
BOOL DrawMediaDlgItem(HWND hDlg, const DRAWITEMSTRUCT *pdis, int nColumns)
{
    if (pdis->CtlID == (UINT)MEDIALIST_CTRL_ID) {
        DrawMediaTypeListItem(hDlg, pdis, nColumns);
        return TRUE;
    }
    if (MediaSettingOfCombo((LONG)pdis->CtlID) >= 0) {
        DrawMediaComboItem(pdis);
        return TRUE;
    }
    return FALSE;
}

// Sets a 16-pixel item height for the media combos and returns FALSE for a null pointer or any
// other control.
BOOL MeasureMediaComboItem(LPARAM lParam)
{
    MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
    if (!mis || mis->CtlType != ODT_COMBOBOX || MediaSettingOfCombo((LONG)mis->CtlID) < 0)
        return FALSE;
    mis->itemHeight = 16;
    return TRUE;
}

// An existing record means the list is already subclassed. Doing it twice would store
// FullWidthProc as its own predecessor, and each message would then recurse without end. If the
// record cannot be allocated, the list keeps its procedure.
void SubclassFullWidthList(HWND hList)
{
    if (!hList || GetDlgState<PrevProc>(hList))
        return;
    PrevProc *saved = NewDlgState<PrevProc>(hList);
    if (saved)
        saved->p = (WNDPROC)SetWindowLongPtrW(hList, GWLP_WNDPROC, (LONG_PTR)FullWidthProc);
}

// Puts the former procedure back before freeing the record, so no message reaches FullWidthProc
// without it. It does nothing for a null or unsubclassed list. FreeDlgStates takes the window
// rather than this one record.
void UnsubclassFullWidthList(HWND hList)
{
    const PrevProc *saved = hList ? GetDlgState<PrevProc>(hList) : NULL;
    if (!saved)
        return;
    if (saved->p)
        SetWindowLongPtrW(hList, GWLP_WNDPROC, (LONG_PTR)saved->p);
    FreeDlgStates(hList);
}
