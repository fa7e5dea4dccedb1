// Drawing helpers of owner-drawn controls.
#include "pdbase.h"
#include "drawitem.h"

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
    const BOOL selected = (pdis->itemState & ODS_SELECTED) != 0;
    const BOOL disabled = (pdis->itemState & ODS_DISABLED) != 0 && pdis->CtlType != ODT_LISTBOX;
    int colour = selected ? (disabled ? COLOR_INACTIVECAPTION : COLOR_HIGHLIGHT)
                          : (disabled ? COLOR_BTNFACE : COLOR_WINDOW);
    FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(colour));
}
