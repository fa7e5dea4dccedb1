// Drawing helpers of owner-drawn controls.
#include "pdbase.h"
#include "drawitem.h"
#include "pdtext.h"

#include <algorithm>

// Paints the parts of owner-drawn items from a DRAWITEMSTRUCT and packs a bitmap's size into one
// value. Background and text choose their system colours from the same itemState and must agree,
// so a change to one needs the other checked. DrawItemIconText places the icon and leaves the text
// to DrawItemTextAt; neither paints the background, which the caller does first.
ULONGLONG GetBitmapSize(HBITMAP hBitmap)
{
    BITMAP bm;
    if (!hBitmap || GetObjectW(hBitmap, sizeof bm, &bm) != (int)sizeof bm)
        return 0;
    return (ULONGLONG)(DWORD)bm.bmWidth | ((ULONGLONG)(DWORD)bm.bmHeight << 32);
}

// DrawFocusRect inverts pixels, so a second call on the same rectangle removes the frame.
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
    // System colour brushes belong to the system and must not be deleted.
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(colour));
}

void DrawItemArrowButton(const DRAWITEMSTRUCT *d, BOOL up)
{
    if (!d || !d->hDC)
        return;
    RECT rc = d->rcItem;
    const bool pushed = (d->itemState & ODS_SELECTED) != 0, off = (d->itemState & ODS_DISABLED) != 0;
    DrawFrameControl(d->hDC, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // The half width is a quarter of the shorter side but at least 2, so the arrow stays visible
    // on tiny buttons: 17 by 12 gives 3.
    const int half = std::max(2, std::min(w, h) / 4), rise = std::max(2, half);
    // A pushed button moves its arrow one pixel right and down with the face.
    const int cx = rc.left + w / 2 + (pushed ? 1 : 0), cy = rc.top + h / 2 + (pushed ? 1 : 0);
    auto arrow = [&](int dx, int dy, int colour) {
        // y grows downwards: with cy 10 and rise 4 an up arrow has its tip at 7 and its base at
        // 11, a down arrow 13 and 9.
        const int tip = up ? cy - rise / 2 - 1 : cy + rise / 2 + 1, base = up ? tip + rise : tip - rise;
        POINT tri[3] = {{cx - half + dx, base + dy}, {cx + half + dx, base + dy}, {cx + dx, tip + dy}};
        HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
        HGDIOBJ ob = SelectObject(d->hDC, brush), op = SelectObject(d->hDC, pen);
        Polygon(d->hDC, tri, 3);
        // The old objects go back first, because GDI does not delete a brush or pen still selected
        // in a DC.
        SelectObject(d->hDC, ob);
        SelectObject(d->hDC, op);
        DeleteObject(brush);
        DeleteObject(pen);
    };
    if (off) {
        // The light copy goes down first, so the grey arrow covers all but its lower right rim.
        arrow(1, 1, COLOR_3DHILIGHT);
        arrow(0, 0, COLOR_GRAYTEXT);
    } else {
        arrow(0, 0, COLOR_BTNTEXT);
    }
    if (d->itemState & ODS_FOCUS) {
        RECT f = d->rcItem;
        InflateRect(&f, -3, -3);
        DrawFocusRect(d->hDC, &f);
    }
}

void DrawItemTextAt(const DRAWITEMSTRUCT *pdis, LPCWSTR pszText, int x, int y, BOOL *pResult)
{
    // *pResult is left untouched here, so the caller sets its default beforehand.
    if (!pszText || !pszText[0])
        return;
    // Selected wins over disabled, as in DrawItemBackground.
    int colour = (pdis->itemState & ODS_SELECTED)   ? COLOR_HIGHLIGHTTEXT
                 : (pdis->itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                                                    : COLOR_WINDOWTEXT;
    COLORREF old = SetTextColor(pdis->hDC, GetSysColor(colour));
    int oldMode = SetBkMode(pdis->hDC, TRANSPARENT);
    BOOL ok = TextOutW(pdis->hDC, x, y, pszText, (int)PdTextLen(pszText, 1024));
    // Mode and colour are restored, so the DC returns as the caller had it.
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
        // A null instance loads a system icon, which is shared and not destroyed here.
        HICON hIcon = LoadIconW(NULL, MAKEINTRESOURCEW(nIconId));
        if (hIcon)
            DrawIconEx(pdis->hDC, rc.left, rc.top, hIcon, side, side, 0, NULL, DI_NORMAL);
    }
    // The offset is fixed, so rows with and without an icon line up.
    int x = rc.left + 20;
    if (!nIconId && (pdis->itemState & ODS_COMBOBOXEDIT))
        x = rc.left + 4;
    BOOL ok = TRUE;
    DrawItemTextAt(pdis, pszText, x, rc.top + 1, &ok);
    return ok;
}
