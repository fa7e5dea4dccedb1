// Control texts, dialog boxes, help, owner-drawn items and window helpers of
// the pages and dialogs.
#include "pageframe/dispstr.h"
#include "pageframe/dlgopening.h"
#include "model/helpers.h"
#include "model/uistart.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "drawitem.h"
#include "ui/dlgfont.h"
#include "system/sysquery.h"
#include <htmlhelp.h>
#include <string.h>

namespace {

// TRUE when an earlier row of the table names control id.
BOOL NamedBefore(const CTRLTEXTTABLE *pTable, int r, LONG id)
{
    // Looks only at the rows above r, so row 0 never counts as named before. Each row is read up
    // to its first 0 id; an id placed after a 0 is not seen.
    for (int q = 0; q < r; q++)
        for (int i = 0; i < CTRLTEXT_IDS && pTable[q].nCtrlId[i] != 0; i++)
            if (pTable[q].nCtrlId[i] == id)
                return TRUE;
    return FALSE;
}

// The common table holds several labels of one control (the preview
// button's view names, which the preview sets as the view changes): there
// each control takes the text of the first row that names it.
void ApplyTable(HWND hDlg, const CTRLTEXTTABLE *pTable, BOOL bCommon)
{
    if (!hDlg || !pTable)
        return;
    // The table carries no row count: a row whose first id is 0 ends it, and a table without such
    // a row would be read past its end.
    for (int r = 0; pTable[r].nCtrlId[0] != 0; r++) {
        const CTRLTEXTTABLE &row = pTable[r];
        // Only the first id of a row decides whether the row is left out. If rows 0 and 3 both
        // begin with id 1001, row 3 is passed over and the control keeps row 0's text. Rows
        // beginning with -1 are exempt, since -1 names no control and may repeat.
        if (bCommon && row.nCtrlId[0] != -1 && NamedBefore(pTable, r, row.nCtrlId[0]))
            continue;
        WCHAR text[CTRLTEXT_CCH];
        PdCopyText(text, CTRLTEXT_CCH, row.szText); // the row's text may fill its field
        // An empty text leaves the control with what it already shows.
        if (!text[0])
            continue;
        for (int i = 0; i < CTRLTEXT_IDS && row.nCtrlId[i] != 0; i++) {
            // A -1 skips one place and the row goes on, whereas a 0 ends it.
            if (row.nCtrlId[i] == -1)
                continue;
            // In a plain table row 0 stands for the dialog itself, so its id is not looked up:
            // anything but 0 or -1 there sets the caption. In the common table row 0 is an
            // ordinary control row.
            HWND target = (r == 0 && !bCommon) ? hDlg : GetDlgItem(hDlg, row.nCtrlId[i]);
            if (target)
                SetWindowTextW(target, text);
        }
    }
}

// A copy of the template in the system's GUI font; from Windows NT 6 on a
// classic one also loses DS_CONTEXTHELP.  Null when the template cannot be
// read (the caller creates it by id).
void *CopyDialogTemplate(HINSTANCE hRes, int nId)
{
    BYTE *copy = (BYTE *)PdAllocTemplateGuiFont(hRes, nId);
    if (!copy)
        return NULL;
    // An extended template starts with a version word and then 0xFFFF, and keeps its style further
    // on; a classic one starts with the style DWORD. The second word therefore tells them apart,
    // and clearing a style bit in the first DWORD of an extended template would damage its version
    // and signature.
    WORD words[2];
    memcpy(words, copy, sizeof words);
    if (words[1] != 0xFFFF && IsNt6OrLater()) {
        DWORD style;
        memcpy(&style, copy, sizeof style);
        style &= ~(DWORD)DS_CONTEXTHELP;
        memcpy(copy, &style, sizeof style);
    }
    return copy;
}

// y at which a line of the DC's font is centred in the item.
int CentredTextTop(const DRAWITEMSTRUCT *pdis)
{
    TEXTMETRICW tm;
    // Zeroed so that a failed metrics call gives height 0, which puts the text top at the middle
    // of the item instead of at a random place.
    memset(&tm, 0, sizeof tm);
    GetTextMetricsW(pdis->hDC, &tm);
    const RECT &rc = pdis->rcItem;
    // An item 20 high with a 16 high font gives top + 2; a font taller than the item gives a top
    // above the item's edge.
    return rc.top + ((rc.bottom - rc.top) - tm.tmHeight) / 2;
}

// Draws image and mask of a picture; the DC's text and background colours
// are black and white meanwhile so that monochrome bitmaps come out as they
// are.
void BlitPair(HDC hdc, HBITMAP hImage, HBITMAP hMask, int x, int y, int w, int h, int sx, int sy, int sw,
              int sh)
{
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
    COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
    HGDIOBJ old = NULL;
    // The mask goes first with AND: its white parts keep the background, its black parts clear it
    // to black. The image is then XORed into the cleared area, so it must be black wherever the
    // mask is white. Without a mask the image itself is ANDed, and its white parts let the
    // background through.
    if (hMask) {
        old = SelectObject(mem, hMask);
        StretchBlt(hdc, x, y, w, h, mem, sx, sy, sw, sh, SRCAND);
    }
    if (hImage) {
        HGDIOBJ prev = SelectObject(mem, hImage);
        // Keeps the DC's original bitmap, whichever picture was selected first. It has to be
        // selected back at the end, because a bitmap still selected into a DC cannot be deleted
        // and the callers delete theirs right after this returns.
        if (!old)
            old = prev;
        StretchBlt(hdc, x, y, w, h, mem, sx, sy, sw, sh, hMask ? SRCINVERT : SRCAND);
    }
    if (old)
        SelectObject(mem, old);
    SetBkColor(hdc, oldBk);
    SetTextColor(hdc, oldText);
    DeleteDC(mem);
}

// Id 0 means no picture and gives null, as does a failed load. The caller owns the bitmap and must
// delete it.
HBITMAP LoadImgBitmap(UINT nId)
{
    HMODULE h = GetImgResInst();
    return (h && nId) ? LoadBitmapW(h, MAKEINTRESOURCEW(nId)) : NULL;
}

} // namespace

PDEXPORT BOOL WINAPI ReplaceDlgDispString(HWND hDlg, const CTRLTEXTTABLE *pTable)
{
    ApplyTable(hDlg, pTable, FALSE);
    return TRUE;
}

// A null dialog or table is passed over in ApplyTable, and the answer is still TRUE.
PDEXPORT BOOL WINAPI ReplaceDlgDispStringCmnItem(HWND hDlg, const CTRLTEXTTABLE *pTable)
{
    ApplyTable(hDlg, pTable, TRUE);
    return TRUE;
}

PDEXPORT INT_PTR WINAPI MyDialogBox(HINSTANCE hRes, HWND hParent, int nTemplateId, DLGPROC pfnDlgProc,
                                    LPARAM lInit)
{
    // The module's own manifest context (common controls 6); a module
    // without one keeps the caller's context.
    ACTCTXW ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = PdModuleHandle();
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE hCtx = CreateActCtxW(&ctx);
    ULONG_PTR cookie = 0;
    // A context that could not be created is no error and the dialog opens in the caller's. One
    // that was created but cannot be activated is released, and the caller gets the same -1 as for
    // a dialog that failed to open.
    if (hCtx != INVALID_HANDLE_VALUE && !ActivateActCtx(hCtx, &cookie)) {
        ReleaseActCtx(hCtx);
        return -1;
    }
    void *pCopy = CopyDialogTemplate(hRes, nTemplateId);
    INT_PTR result;
    if (pCopy)
        result = DialogBoxIndirectParamW(hRes, (const DLGTEMPLATE *)pCopy, hParent, pfnDlgProc, lInit);
    else
        result = DialogBoxParamW(hRes, MAKEINTRESOURCEW(nTemplateId), hParent, pfnDlgProc, lInit);
    // Read before the clean-up below, whose calls may change the thread's last error; it is set
    // again only when the result is -1.
    DWORD err = GetLastError();
    if (pCopy)
        GlobalFree(pCopy);
    if (hCtx != INVALID_HANDLE_VALUE) {
        // The context must be deactivated before its handle is released, on the same thread and
        // with the cookie of this activation.
        DeactivateActCtx(0, cookie);
        ReleaseActCtx(hCtx);
    }
    if (result == -1)
        SetLastError(err);
    return result;
}

INT_PTR MyPageDialogBox(HINSTANCE hRes, HWND hParent, int nTemplateId, DLGPROC pfnDlgProc, PAGECTX *pCtx)
{
    // Must be built before the dialog is created, since the dialog's own set-up may already change
    // the record. Its destructor drops the copy on return, after any PutBack.
    DialogOpening opening(pCtx);
    const INT_PTR result = MyDialogBox(hRes, hParent, nTemplateId, pfnDlgProc, (LPARAM)pCtx);
    // Only IDCANCEL undoes the edits. Any other end value, and the -1 of a failed creation, leaves
    // the record as it stands.
    if (result == IDCANCEL)
        opening.PutBack();
    return result;
}

void FormatRangeText(LPWSTR pszOut, DWORD cchOut, LPCWSTR pszUnit, LPCWSTR pszLow, LPCWSTR pszHigh)
{
    if (!pszOut || !cchOut)
        return;
    // The output is emptied before the inputs are read, so none of them may be the same buffer as
    // pszOut.
    pszOut[0] = 0;
    WCHAR text[160];
    DWORD n = 0;
    text[0] = 0;
    if (pszUnit && pszUnit[0]) {
        PdAppendText(text, 160, &n, pszUnit);
        PdAppendText(text, 160, &n, " ");
    }
    PdAppendText(text, 160, &n, "[");
    // A null bound leaves its side empty: a null low with high "99" gives "[...99]".
    PdAppendText(text, 160, &n, pszLow ? pszLow : WSTR(""));
    PdAppendText(text, 160, &n, "...");
    PdAppendText(text, 160, &n, pszHigh ? pszHigh : WSTR(""));
    PdAppendText(text, 160, &n, "]");
    PdCopyText(pszOut, cchOut, text, 160);
}

HWND CreatePanelDialog(HINSTANCE hRes, int nId, HWND hParent, DLGPROC pfnDlgProc, LPARAM lInit)
{
    // Unlike MyDialogBox this sets up no activation context and leaves the template's style alone;
    // the panel is created in whatever context is active on the thread.
    void *pCopy = PdAllocTemplateGuiFont(hRes, nId);
    if (!pCopy)
        return CreateDialogParamW(hRes, MAKEINTRESOURCEW(nId), hParent, pfnDlgProc, lInit);
    HWND h = CreateDialogIndirectParamW(hRes, (const DLGTEMPLATE *)pCopy, hParent, pfnDlgProc, lInit);
    // The template is needed only during creation, so the copy can go while the panel lives on.
    // The error is saved across that free.
    const DWORD err = GetLastError();
    GlobalFree(pCopy);
    if (!h)
        SetLastError(err);
    return h;
}

BOOL GetDrvHelpPath(LPWSTR pszOut, DWORD cchOut)
{
    LPCWSTR name = IsNt6OrLater() ? WSTR("PDCOMMON.CHM") : WSTR("PDCOMMON.HLP");
    WCHAR path[MAX_PATH];
    DWORD n = GetModuleFileNameW(PdModuleHandle(), path, MAX_PATH);
    // A return equal to the buffer size means that the path was cut, so it is refused like a
    // failure.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    // Ends as the index just past the last separator, or 0 without one: "C:\drv\a.dll" gives 7, so
    // "C:\drv\" is kept and the help file's name follows it.
    DWORD cut = 0;
    for (DWORD i = 0; i < n; i++)
        if (path[i] == '\\' || path[i] == '/')
            cut = i + 1;
    size_t len = PdTextLen(name, 16);
    // Both names have 12 characters, so a folder part of 7 needs 20 with the terminator. Nothing
    // is written to pszOut when that does not fit.
    if (cut + len + 1 > cchOut || cut + len + 1 > MAX_PATH)
        return FALSE;
    memcpy(pszOut, path, cut * sizeof(WCHAR));
    memcpy(pszOut + cut, name, (len + 1) * sizeof(WCHAR));
    return TRUE;
}

ULONG_PTR ShowDrvHelp(HWND hWnd, UINT uCommand, ULONG_PTR dwData)
{
    WCHAR path[MAX_PATH];
    if (!GetDrvHelpPath(path, MAX_PATH))
        return 0;
    if (IsNt6OrLater()) {
        // Only HELP_CONTEXT has a counterpart here. The HELP_WM_HELP and HELP_CONTEXTMENU requests
        // of AnswerDlgHelp therefore open nothing from NT 6 on and give 0.
        if (uCommand != HELP_CONTEXT)
            return 0;
        return (ULONG_PTR)HtmlHelpW(hWnd, path, HH_HELP_CONTEXT, dwData);
    }
    return (ULONG_PTR)WinHelpW(hWnd, path, uCommand, dwData);
}

BOOL ShowMessageStrBox(HWND hOwner, DWORD dwCaptionPos, DWORD dwTextPos)
{
    // Offsets are whole rows of the table; anything else names no text.
    if (dwCaptionPos % MSGTABLE_ROW_CCH || dwTextPos % MSGTABLE_ROW_CCH)
        return FALSE;
    WCHAR caption[MSGTABLE_ROW_CCH], text[MSGTABLE_ROW_CCH];
    // The division turns the character offset back into a row number: with rows of 290 characters,
    // offset 580 is row 2, while 581 was refused above.
    LoadMsgString((int)(dwCaptionPos / MSGTABLE_ROW_CCH), caption, MSGTABLE_ROW_CCH);
    LoadMsgString((int)(dwTextPos / MSGTABLE_ROW_CCH), text, MSGTABLE_ROW_CCH);
    if (!caption[0] || !text[0])
        return FALSE;
    MessageBoxW(hOwner, text, caption, MB_ICONWARNING);
    return TRUE;
}

void DrawItemSysIconText(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText)
{
    DrawItemIconText(pdis, nIconId, pszText);
}

BOOL DrawItemSysIconTextEx(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText)
{
    return DrawItemIconText(pdis, nIconId, pszText);
}

void DrawOptionListItem(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText)
{
    // Windows sends item id -1 when an empty list gets or loses the focus; there is no item whose
    // text could be drawn.
    if (pdis->itemID == (UINT)-1) {
        DrawItemFocusRect(pdis);
        return;
    }
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        DrawItemBackground(pdis);
        if (pszText)
            DrawItemIconText(pdis, nIconId, pszText);
    }
    // A pure focus change skips the repaint above and comes straight here. After a repaint the
    // background has covered the rectangle, so it is drawn again, but only if the control really
    // holds the keyboard focus.
    if ((pdis->itemAction & ODA_FOCUS) || ((pdis->itemState & ODS_FOCUS) && GetFocus() == pdis->hwndItem))
        DrawItemFocusRect(pdis);
}

void DrawItemStripBitmapText(const DRAWITEMSTRUCT *pdis, UINT nImageId, UINT nMaskId, int nRow, LPCWSTR pszText,
                             int nCell, int nSrcWidth)
{
    if (!pdis || !pdis->hDC)
        return;
    const RECT &rc = pdis->rcItem;
    int base = LOWORD(GetDialogBaseUnits());
    HBITMAP hImage = LoadImgBitmap(nImageId);
    HBITMAP hMask = LoadImgBitmap(nMaskId);
    if (hImage || hMask) {
        int y = rc.top + ((rc.bottom - rc.top) - nCell) / 2;
        // The cells lie one below the other: row 3 of a strip with 32 pixel cells starts at source
        // y 96. The source is nSrcWidth wide and nCell high, and the width is fitted to nCell.
        BlitPair(pdis->hDC, hImage, hMask, rc.left + base / 2, y, nCell, nCell, 0, nRow * nCell, nSrcWidth, nCell);
    }
    if (hImage)
        DeleteObject(hImage);
    if (hMask)
        DeleteObject(hMask);
    // Drawn even when no picture could be loaded, at the same place, so texts stay aligned from
    // item to item.
    DrawItemTextAt(pdis, pszText, rc.left + base + nSrcWidth, CentredTextTop(pdis), NULL);
}

void DrawItemIconOverlayText(const DRAWITEMSTRUCT *pdis, UINT nImageId, UINT nMaskId, int nRow, LPCWSTR pszText,
                             UINT nOverlayId, UINT nOverlayMaskId)
{
    if (!pdis || !pdis->hDC)
        return;
    const RECT &rc = pdis->rcItem;
    int base = LOWORD(GetDialogBaseUnits());
    int x = rc.left + base / 2, y = rc.top + ((rc.bottom - rc.top) - 32) / 2;
    HBITMAP hImage = LoadImgBitmap(nImageId);
    HBITMAP hMask = LoadImgBitmap(nMaskId);
    // Here image and mask are both required, unlike in DrawItemStripBitmapText, and the overlay is
    // drawn only over a base picture. The overlay is a single cell, read from its top left corner
    // whatever nRow is.
    if (hImage && hMask) {
        BlitPair(pdis->hDC, hImage, hMask, x, y, 32, 32, 0, nRow * 32, 32, 32);
        if (nOverlayId && nOverlayMaskId) {
            HBITMAP hOvl = LoadImgBitmap(nOverlayId);
            HBITMAP hOvlMask = LoadImgBitmap(nOverlayMaskId);
            if (hOvl && hOvlMask)
                BlitPair(pdis->hDC, hOvl, hOvlMask, x, y, 32, 32, 0, 0, 32, 32);
            if (hOvl)
                DeleteObject(hOvl);
            if (hOvlMask)
                DeleteObject(hOvlMask);
        }
    }
    if (hImage)
        DeleteObject(hImage);
    if (hMask)
        DeleteObject(hMask);
    DrawItemTextAt(pdis, pszText, rc.left + base + 32, CentredTextTop(pdis), NULL);
}

HPALETTE CreateDIBPalette(const BITMAPINFO *pbi)
{
    if (!pbi)
        return NULL;
    int n = 0;
    switch (pbi->bmiHeader.biBitCount) {
    case 1: n = 2; break;
    case 4: n = 16; break;
    case 8: n = 256; break;
    default: return NULL;
    }
    // A bitmap may carry fewer colours than its depth allows (biClrUsed):
    // only those are read, the entries past them stay black.
    const DWORD used = pbi->bmiHeader.biClrUsed;
    // An 8 bit bitmap with biClrUsed 16 gives 16 entries to read out of 256. A biClrUsed of 0, or
    // one above the depth's limit, counts as the full table, which must then really follow the
    // header in memory.
    const int carried = used && used < (DWORD)n ? (int)used : n;
    // LOGPALETTE already contains one entry, hence n - 1 more. GPTR zeroes the block, and that is
    // what makes the entries not read below black.
    LOGPALETTE *pal =
        (LOGPALETTE *)GlobalAlloc(GPTR, sizeof(LOGPALETTE) + (SIZE_T)(n - 1) * sizeof(PALETTEENTRY));
    if (!pal)
        return NULL;
    pal->palVersion = 0x300;
    pal->palNumEntries = (WORD)n;
    for (int i = 0; i < carried; i++) {
        pal->palPalEntry[i].peRed = pbi->bmiColors[i].rgbRed;
        pal->palPalEntry[i].peGreen = pbi->bmiColors[i].rgbGreen;
        pal->palPalEntry[i].peBlue = pbi->bmiColors[i].rgbBlue;
        pal->palPalEntry[i].peFlags = 0;
    }
    // The palette keeps its own copy of the entries, so the block can be freed; the caller deletes
    // the palette.
    HPALETTE h = CreatePalette(pal);
    GlobalFree(pal);
    return h;
}

void FocusDlgItem(HWND hDlg, int nId)
{
    HWND hItem = GetDlgItem(hDlg, nId);
    // WM_NEXTDLGCTL, unlike a bare SetFocus, also lets the dialog move its default button border.
    // The 1 says that wParam is a window handle and not a direction.
    if (hItem && GetFocus() != hItem)
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)hItem, 1);
}

void ShowWnd(HWND hWnd, BOOL bShow)
{
    if (!hWnd)
        return;
    ShowWindow(hWnd, bShow ? SW_SHOW : SW_HIDE);
    // A hidden control is disabled too, since it could otherwise still be reached by its mnemonic.
    // Showing always enables, so a control that should be visible but grey must be disabled after
    // this call.
    EnableWindow(hWnd, bShow);
}

BOOL ShowDlgItem(HWND hDlg, int nId, BOOL bShow)
{
    HWND hItem = GetDlgItem(hDlg, nId);
    if (!hItem)
        return FALSE;
    ShowWnd(hItem, bShow);
    return TRUE;
}

void EnableVisibleWnd(HWND hWnd, BOOL bEnable)
{
    if (!hWnd)
        return;
    // Tests the window's own style bit and not IsWindowVisible, which would also require the
    // parents to be visible and so fail while a dialog is still being set up.
    EnableWindow(hWnd, bEnable && (GetWindowLongW(hWnd, GWL_STYLE) & WS_VISIBLE));
}

void ScreenToClientRect(HWND hWnd, RECT *pRect)
{
    if (!pRect)
        return;
    // RECT is laid out as two points, left/top and right/bottom, so each corner is converted in
    // place.
    ScreenToClient(hWnd, (POINT *)&pRect->left);
    ScreenToClient(hWnd, (POINT *)&pRect->right);
}

BOOL GetDlgItemRect(HWND hDlg, int nId, RECT *pRect)
{
    HWND hItem = GetDlgItem(hDlg, nId);
    if (!hItem || !pRect || !GetWindowRect(hItem, pRect))
        return FALSE;
    ScreenToClientRect(hDlg, pRect);
    return TRUE;
}

BOOL AnswerDlgHelp(UINT uMsg, WPARAM wParam, LPARAM lParam, const DWORD *pHelp)
{
    if (uMsg == WM_HELP) {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)pHelp);
        return TRUE;
    }
    // Every message other than WM_HELP is taken as WM_CONTEXTMENU, whose wParam is the window
    // clicked, so callers must pass only these two.
    ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)pHelp);
    return TRUE;
}

BOOL OfferToDeviceHook(LONG nTemplate, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, INT_PTR *pResult)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi || !pUi->DDProc.DDProc_DlgProc)
        return FALSE;
    // Starts FALSE so that a hook which does not set it counts as not having handled the message;
    // *pResult is then left untouched and the caller goes on with its own handling.
    BOOL handled = FALSE;
    INT_PTR r = pUi->DDProc.DDProc_DlgProc((UINT)nTemplate, hDlg, uMsg, wParam, lParam, &handled);
    if (!handled)
        return FALSE;
    *pResult = r;
    return TRUE;
}
