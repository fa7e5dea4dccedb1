// Stop and information icons: the table of icon places, each dialog's copy
// of it, the drawing and the icons' tool-tip windows.
#include "pdbase.h"
#include "pageframe/hints.h"
#include "pageframe/dispstr.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <string.h>
#include "res/pdresid.h"

#define STOP_IMG 198, 199
#define INFO_IMG 202, 203

const STOPICONDEF g_StopIconDefs[STOPICON_ROWS + 1] = {
    {1115, STOP_IMG}, {1110, STOP_IMG}, {1108, STOP_IMG}, {1111, STOP_IMG}, {2242, STOP_IMG},
    {1140, STOP_IMG}, {1195, STOP_IMG}, {1196, STOP_IMG}, {2536, INFO_IMG}, {2537, INFO_IMG},
    {1112, STOP_IMG}, {1125, STOP_IMG}, {1113, STOP_IMG}, {2211, STOP_IMG}, {2212, STOP_IMG},
    {2279, INFO_IMG}, {1407, STOP_IMG}, {1608, STOP_IMG}, {1399, STOP_IMG}, {1425, STOP_IMG},
    {1891, STOP_IMG}, {1217, STOP_IMG}, {1151, STOP_IMG}, {1152, STOP_IMG}, {1153, STOP_IMG},
    {2277, STOP_IMG}, {2278, STOP_IMG}, {2214, STOP_IMG}, {1154, STOP_IMG}, {1155, STOP_IMG},
    {2216, STOP_IMG}, {2215, STOP_IMG}, {2217, INFO_IMG}, {2218, INFO_IMG}, {2219, STOP_IMG},
    {2220, STOP_IMG}, {2280, STOP_IMG}, {2221, STOP_IMG}, {2281, STOP_IMG}, {2282, STOP_IMG},
    {1120, STOP_IMG}, {2222, INFO_IMG}, {1219, INFO_IMG}, {1643, STOP_IMG}, {1117, STOP_IMG},
    {1119, STOP_IMG}, {1297, STOP_IMG}, {2213, STOP_IMG}, {1167, STOP_IMG}, {2257, STOP_IMG},
    {2259, STOP_IMG}, {1168, STOP_IMG}, {2343, STOP_IMG}, {2349, STOP_IMG}, {2351, STOP_IMG},
    {2354, STOP_IMG}, {2346, STOP_IMG}, {1636, STOP_IMG}, {1503, STOP_IMG}, {1402, STOP_IMG},
    {1403, STOP_IMG}, {1505, STOP_IMG}, {1508, STOP_IMG}, {1400, STOP_IMG}, {1401, STOP_IMG},
    {1510, STOP_IMG}, {1512, STOP_IMG}, {1515, STOP_IMG}, {1518, STOP_IMG}, {1521, STOP_IMG},
    {1464, STOP_IMG}, {1881, STOP_IMG}, {1548, STOP_IMG}, {1927, INFO_IMG}, {1929, 403, 404},
    {2194, INFO_IMG}, {2192, INFO_IMG}, {2193, INFO_IMG}, {2191, INFO_IMG}, {2195, INFO_IMG},
    {2196, INFO_IMG}, {2340, INFO_IMG}, {2197, STOP_IMG}, {2198, STOP_IMG}, {2199, STOP_IMG},
    {2203, STOP_IMG}, {2204, STOP_IMG}, {2205, STOP_IMG}, {2206, STOP_IMG}, {2210, STOP_IMG},
    {2200, INFO_IMG}, {2201, INFO_IMG}, {2202, INFO_IMG}, {2207, INFO_IMG}, {2208, INFO_IMG},
    {2303, INFO_IMG}, {2209, STOP_IMG}, {1995, INFO_IMG}, {2223, STOP_IMG}, {2224, STOP_IMG},
    {2226, 405, 406}, {2230, STOP_IMG}, {2231, 405, 406}, {2232, 405, 406}, {2233, 405, 406},
    {2236, INFO_IMG}, {2260, INFO_IMG}, {2264, INFO_IMG}, {2262, INFO_IMG}, {2528, INFO_IMG},
    {2271, INFO_IMG}, {2518, INFO_IMG}, {2519, INFO_IMG}, {2520, STOP_IMG}, {2521, INFO_IMG},
    {2316, STOP_IMG}, {2502, STOP_IMG}, {2503, INFO_IMG}, {2513, STOP_IMG}, {2514, STOP_IMG},
    {2515, STOP_IMG}, {2504, STOP_IMG}, {2523, INFO_IMG}, {2522, STOP_IMG}, {2532, INFO_IMG},
    {2533, INFO_IMG}, {2534, INFO_IMG}, {2535, INFO_IMG}, {2538, STOP_IMG}, {2539, STOP_IMG},
    {2540, STOP_IMG}, {2541, STOP_IMG}, {2542, STOP_IMG}, {2543, STOP_IMG}, {0, 0, 0},
};

// Two places beyond the table that only the built-in checks show: the
// download manager's icons of the device overlay dialog (a button) and of
// the device module's colour dialogs.  Each dialog's copy holds them after
// the table's rows.
const STOPICONDEF g_BuiltinIconPlaces[STOPICON_EXTRA_ROWS] = {{IDC_PRINT_SETTINGS_GROUP_ICON, STOP_IMG}, {IDC_DOWNLOAD_MANAGER_ICON, STOP_IMG}};

namespace {

// One dialog's icons and item tips.
struct DLGICONS {
    HWND hDlg;
    STOPICONINFO rows[STOPICON_ROWS + STOPICON_EXTRA_ROWS + 1];
    ITEMTIPNODE *pTips;
    BYTE hintArea[HINTLIST_STATE_BYTES];
    DLGICONS *pNext;
};
DLGICONS *g_pDialogs;

void FreeTips(ITEMTIPNODE *n)
{
    while (n) {
        ITEMTIPNODE *next = n->pNext;
        if (n->pszTip)
            LocalFree(n->pszTip);
        LocalFree(n);
        n = next;
    }
}

void FreeDialog(DLGICONS *d, BOOL bDestroyTips)
{
    if (bDestroyTips)
        for (STOPICONINFO *s = d->rows; s->nCtrlId; s++)
            if (s->hTip && IsWindow(s->hTip))
                DestroyWindow(s->hTip);
    FreeTips(d->pTips);
    GlobalFree(d);
}

DLGICONS *FindDialog(HWND hDlg, BOOL bCreate)
{
    if (!hDlg)
        return NULL;
    DLGICONS *found = NULL;
    for (DLGICONS **pp = &g_pDialogs; *pp;) {
        DLGICONS *d = *pp;
        if (!IsWindow(d->hDlg)) {
            // The dialog is gone and its tool windows with it.
            *pp = d->pNext;
            FreeDialog(d, FALSE);
            continue;
        }
        if (d->hDlg == hDlg)
            found = d;
        pp = &d->pNext;
    }
    if (found || !bCreate || !IsWindow(hDlg))
        return found;
    DLGICONS *d = (DLGICONS *)GlobalAlloc(GPTR, sizeof(DLGICONS));
    if (!d)
        return NULL;
    d->hDlg = hDlg;
    for (int i = 0; i < STOPICON_ROWS + STOPICON_EXTRA_ROWS; i++) {
        const STOPICONDEF &def = i < STOPICON_ROWS ? g_StopIconDefs[i] : g_BuiltinIconPlaces[i - STOPICON_ROWS];
        d->rows[i].nCtrlId = def.nCtrlId;
        d->rows[i].wImageId = def.wImageId;
        d->rows[i].wMaskId = def.wMaskId;
    }
    d->pNext = g_pDialogs;
    g_pDialogs = d;
    return d;
}

void CommonTipSettings(HWND hTip)
{
    SendMessageW(hTip, TTM_SETMAXTIPWIDTH, 0, TOOLTIP_MAXWIDTH);
    SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, TOOLTIP_AUTOPOP_MS);
}

} // namespace

STOPICONINFO *GetStopIconTable(HWND hDlg, BOOL bCreate)
{
    DLGICONS *d = FindDialog(hDlg, bCreate);
    return d ? d->rows : NULL;
}

STOPICONINFO *FindStopIconRow(STOPICONINFO *pTable, LONG nCtrlId)
{
    for (STOPICONINFO *s = pTable; s && s->nCtrlId; s++)
        if (s->nCtrlId == nCtrlId)
            return s;
    return NULL;
}

ITEMTIPNODE **GetDialogItemTips(HWND hDlg, BOOL bCreate)
{
    DLGICONS *d = FindDialog(hDlg, bCreate);
    return d ? &d->pTips : NULL;
}

BYTE *GetDialogHintArea(HWND hDlg)
{
    DLGICONS *d = FindDialog(hDlg, TRUE);
    return d ? d->hintArea : NULL;
}

const ITEMTIPNODE *GetItemTipList(HWND hDlg)
{
    DLGICONS *d = FindDialog(hDlg, FALSE);
    return d ? d->pTips : NULL;
}

void FreeItemTipList(HWND hDlg)
{
    DLGICONS *d = FindDialog(hDlg, FALSE);
    if (d) {
        FreeTips(d->pTips);
        d->pTips = NULL;
    }
}

void ReleaseDialogIcons(HWND hDlg)
{
    for (DLGICONS **pp = &g_pDialogs; *pp; pp = &(*pp)->pNext)
        if ((*pp)->hDlg == hDlg) {
            DLGICONS *d = *pp;
            *pp = d->pNext;
            FreeDialog(d, TRUE);
            return;
        }
}

void FreeStopIconTables(void)
{
    while (g_pDialogs) {
        DLGICONS *d = g_pDialogs;
        g_pDialogs = d->pNext;
        FreeDialog(d, TRUE);
    }
}

BOOL StoreStopIconRect(HWND hDlg)
{
    STOPICONINFO *t = GetStopIconTable(hDlg, TRUE);
    if (!t)
        return FALSE;
    for (STOPICONINFO *s = t; s->nCtrlId; s++)
        if (GetDlgItem(hDlg, s->nCtrlId))
            GetDlgItemRect(hDlg, s->nCtrlId, &s->rcPlace);
    return TRUE;
}

PDEXPORT BOOL WINAPI StoreStopIconRectExp(HWND hDlg)
{
    return StoreStopIconRect(hDlg);
}

HWND CreateToolTipWnd(HWND hOwner)
{
    INITCOMMONCONTROLSEX icc;
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&icc);
    ACTCTXW ctx;
    memset(&ctx, 0, sizeof ctx);
    ctx.cbSize = sizeof ctx;
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = PdModuleHandle();
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE hCtx = CreateActCtxW(&ctx);
    ULONG_PTR cookie = 0;
    const BOOL active = hCtx != INVALID_HANDLE_VALUE && ActivateActCtx(hCtx, &cookie);
    HWND h = CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, hOwner, NULL, PdModuleHandle(), NULL);
    if (active)
        DeactivateActCtx(0, cookie);
    if (hCtx != INVALID_HANDLE_VALUE)
        ReleaseActCtx(hCtx);
    return h;
}

PDEXPORT HWND WINAPI CreateToolWnd(HWND hDlg)
{
    STOPICONINFO *t = GetStopIconTable(hDlg, TRUE);
    for (STOPICONINFO *s = t; s && s->nCtrlId; s++) {
        HWND hIcon = GetDlgItem(hDlg, s->nCtrlId);
        if (!hIcon)
            continue;
        if (s->hTip && IsWindow(s->hTip))
            DestroyWindow(s->hTip);
        s->hTip = CreateToolTipWnd(hIcon);
    }
    return CreateToolTipWnd(hDlg);
}

HWND RecreateStopIconToolWnd(HWND hDlg, LONG nCtrlId)
{
    STOPICONINFO *s = FindStopIconRow(GetStopIconTable(hDlg, TRUE), nCtrlId);
    HWND hIcon = GetDlgItem(hDlg, nCtrlId);
    if (!s || !hIcon)
        return NULL;
    if (s->hTip && IsWindow(s->hTip))
        DestroyWindow(s->hTip);
    s->hTip = CreateToolTipWnd(hIcon);
    return s->hTip;
}

BOOL DrawStopInfoIcon(HWND hCtrl, HDC hdc, WORD wImageId, WORD wMaskId)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    HMODULE img = pUi ? pUi->hImgRes : NULL;
    if (!img || !hCtrl || !hdc)
        return FALSE;
    HBITMAP hImage = (HBITMAP)LoadImageW(img, MAKEINTRESOURCEW(wImageId), IMAGE_BITMAP, 0, 0, 0);
    HBITMAP hMask = (HBITMAP)LoadImageW(img, MAKEINTRESOURCEW(wMaskId), IMAGE_BITMAP, 0, 0, 0);
    BOOL ok = FALSE;
    if (hImage && hMask) {
        RECT rc;
        GetClientRect(hCtrl, &rc);
        HDC mem = CreateCompatibleDC(hdc);
        if (mem) {
            HGDIOBJ old = SelectObject(mem, hMask);
            BitBlt(hdc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCAND);
            SelectObject(mem, hImage);
            BitBlt(hdc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCINVERT);
            SelectObject(mem, old);
            DeleteDC(mem);
            ok = TRUE;
        }
    }
    if (hImage)
        DeleteObject(hImage);
    if (hMask)
        DeleteObject(hMask);
    return ok;
}

namespace {

void ShowIconAt(HWND hIcon, const RECT *prc, const DRAWITEMSTRUCT *pdis, WORD img, WORD mask, BOOL bShow)
{
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!bShow) {
        SetWindowPos(hIcon, NULL, 0, 0, 0, 0, flags);
        EnableWindow(hIcon, FALSE);
        return;
    }
    SetWindowPos(hIcon, NULL, prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top, flags);
    EnableVisibleWnd(hIcon, TRUE);
    if (pdis) {
        DrawStopInfoIcon(hIcon, pdis->hDC, img, mask);
    } else {
        HDC hdc = GetDC(hIcon);
        if (hdc) {
            DrawStopInfoIcon(hIcon, hdc, img, mask);
            ReleaseDC(hIcon, hdc);
        }
    }
}

} // namespace

BOOL ReqDrawStopInfoIcon(HWND hDlg, LONG nCtrlId, const DRAWITEMSTRUCT *pdis)
{
    STOPICONINFO *s = FindStopIconRow(GetStopIconTable(hDlg, TRUE), nCtrlId);
    HWND hIcon = GetDlgItem(hDlg, nCtrlId);
    if (!s || !hIcon)
        return FALSE;
    ShowIconAt(hIcon, &s->rcPlace, pdis, s->wImageId, s->wMaskId, s->bShown);
    return TRUE;
}

PDEXPORT BOOL WINAPI ReqDrawStopInfoIconExp(HWND hDlg, LONG nCtrlId, const DRAWITEMSTRUCT *pdis)
{
    return ReqDrawStopInfoIcon(hDlg, nCtrlId, pdis);
}

BOOL IsStopIconHidden(HWND hDlg, LONG nCtrlId)
{
    STOPICONINFO *s = FindStopIconRow(GetStopIconTable(hDlg, FALSE), nCtrlId);
    return !s || !s->bShown;
}

void DrawDevOptStopIcon(HWND hPage, LONG nCtrlId, const DRAWITEMSTRUCT *pdis, const RECT *prc, BOOL bShow)
{
    HWND hIcon = GetDlgItem(hPage, nCtrlId);
    if (!hIcon || (bShow && !prc))
        return;
    ShowIconAt(hIcon, prc, pdis, 198, 199, bShow);
}

void SetStopIconTool(HWND hDlg, STOPICONINFO *s)
{
    HWND hIcon = GetDlgItem(hDlg, s->nCtrlId);
    if (!hIcon || !s->hTip)
        return;
    ConvNewlineMark(s->szTip);
    CommonTipSettings(s->hTip);
    TOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = TTTOOLINFOW_V3_SIZE;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = hIcon;
    ti.uId = 0;
    GetClientRect(hIcon, &ti.rect);
    ti.lpszText = s->szTip;
    // One tool per icon: the previous text goes first.
    SendMessageW(s->hTip, TTM_DELTOOLW, 0, (LPARAM)&ti);
    SendMessageW(s->hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}
