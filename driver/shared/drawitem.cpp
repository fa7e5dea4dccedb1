// Drawing helpers of owner-drawn controls.
#include "pdbase.h"
#include "drawitem.h"
#include "pdtext.h"

ULONGLONG GetBitmapSize(HBITMAP hBitmap)
{
    BITMAP bm;
    if (!hBitmap || GetObjectW(hBitmap, sizeof bm, &bm) != (int)sizeof bm)
        return 0;
    return (ULONGLONG)(DWORD)bm.bmWidth | ((ULONGLONG)(DWORD)bm.bmHeight << 32);
}

void DrawItemFocusRect(const DRAWITEMSTRUCT *pdis)
{
    if (pdis)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
}

void DrawItemBackground(const DRAWITEMSTRUCT *pdis)
{
    if (!pdis)
        return;
    // A selected item keeps the highlight when it is disabled: its text is
    // drawn in the highlight text colour, which reads only on it.
    const BOOL selected = (pdis->itemState & ODS_SELECTED) != 0;
    const BOOL disabled = (pdis->itemState & ODS_DISABLED) != 0 && pdis->CtlType != ODT_LISTBOX;
    int colour = selected ? COLOR_HIGHLIGHT : disabled ? COLOR_BTNFACE : COLOR_WINDOW;
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(colour));
}

void DrawItemTextAt(const DRAWITEMSTRUCT *pdis, LPCWSTR pszText, int x, int y, BOOL *pResult)
{
    if (!pszText || !pszText[0])
        return;
    int colour = (pdis->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                 : (pdis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                    : COLOR_WINDOWTEXT;
    COLORREF old = SetTextColor(pdis->hDC, GetSysColor(colour));
    int oldMode = SetBkMode(pdis->hDC, TRANSPARENT);
    BOOL ok = TextOutW(pdis->hDC, x, y, pszText, (int)PdTextLen(pszText, 1024));
    SetBkMode(pdis->hDC, oldMode);
    SetTextColor(pdis->hDC, old);
    if (pResult)
        *pResult = ok;
}

BOOL DrawItemIconText(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText)
{
    if (!pdis || !pdis->hDC)
        return FALSE;
    const RECT &rc = pdis->rcItem;
    int side = rc.bottom - rc.top;
    if (nIconId) {
        HICON hIcon = LoadIconW(NULL, MAKEINTRESOURCEW(nIconId));
        if (hIcon)
            DrawIconEx(pdis->hDC, rc.left, rc.top, hIcon, side, side, 0, NULL, DI_NORMAL);
    }
    int x = rc.left + 20;
    if (!nIconId && (pdis->itemState & ODS_COMBOBOXEDIT))
        x = rc.left + 4;
    BOOL ok = TRUE;
    DrawItemTextAt(pdis, pszText, x, rc.top + 1, &ok);
    return ok;
}
