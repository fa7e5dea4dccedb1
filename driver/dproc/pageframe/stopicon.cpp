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

// Keeps, for each dialog that asks, a private copy of the icon table with places, shown flags, tip
// texts and tool-tip windows, and paints the icons from it. The copies hang in one linked list
// that FindDialog searches, fills and clears of dead dialogs, and nearly all other functions reach
// their data through it. A dialog first stores its icon rectangles, since hiding an icon shrinks
// its window to nothing, and then creates the tip windows before texts are set. ReleaseDialogIcons
// drops one dialog's copy, FreeStopIconTables drops them all.
#define STOP_IMG 198, 199
#define INFO_IMG 202, 203

// A row holds the control id, the image id and the mask id. STOPICON_ROWS must equal the number of
// rows before the zero row: with fewer rows than that, the zero-filled rest would be copied too
// and end the loops over a dialog's table before the extra places are reached.
const STOPICONDEF g_StopIconDefs[STOPICON_ROWS + 1] = {
    {IDC_SCALEAUTO_ICON, STOP_IMG}, {IDC_DEFAULTSOURCE_ICON, STOP_IMG}, {IDC_MEDIATYPEDETAIL_ICON, STOP_IMG},
    {IDC_COLLATE_ICON, STOP_IMG}, {IDC_JOBOFFSET_ICON, STOP_IMG},
    {IDC_OUTPUTMETHOD_ICON, STOP_IMG}, {IDC_PAPEROPTION1_ICON, STOP_IMG}, {IDC_PAPEROPTION2_ICON, STOP_IMG},
    {IDC_BOXFILERANGE_ICON, INFO_IMG}, {IDC_BOXNUMRANGE_ICON, INFO_IMG},
    {IDC_ICON_PLACES, STOP_IMG}, {IDC_STYLE_SETTING_ICON, STOP_IMG}, {IDC_DUPLEX_ICON, STOP_IMG},
    {IDC_CHAPTERMODE_ICON, STOP_IMG}, {IDC_IMGSHIFT_ICON, STOP_IMG},
    {IDC_STOPBLANKPAPER_ICON, INFO_IMG}, {IDC_ICON_PLACES_ICON, STOP_IMG}, {IDC_ICON_PLACE, STOP_IMG},
    {IDC_STOP_INFO_ICON, STOP_IMG}, {IDC_BACK_SIDE_ICON, STOP_IMG},
    {IDC_TOP_EDGE_ICON, STOP_IMG}, {IDC_BFRONTCOVER, STOP_IMG}, {IDC_FCOVERTRAY, STOP_IMG}, {IDC_BBACKCOVER, STOP_IMG},
    {IDC_BCOVERTRAY, STOP_IMG},
    {IDC_PI_FRONT_COVER_ICON, STOP_IMG}, {IDC_PI_BACK_COVER_ICON, STOP_IMG}, {IDC_PER_PAGE_SETTING_ICON, STOP_IMG},
    {IDC_BOHP, STOP_IMG}, {IDC_OHPINTTRAY, STOP_IMG},
    {IDC_BWMK_ALWAYS, STOP_IMG}, {IDC_WM_ADDEDIT, STOP_IMG}, {IDC_ADD_A_WATERMARK_ICON, INFO_IMG},
    {IDC_PUBLIC_ICON, INFO_IMG}, {IDC_WATERMARK_LIST_PUBLIC_ICON, STOP_IMG},
    {2220, STOP_IMG}, {2280, STOP_IMG}, {IDC_SMOOTHING_ICON, STOP_IMG}, {IDC_COLOR_MATCHING_TYPE_ICON, STOP_IMG},
    {IDC_GRAY_COMPENSATION_ICON, STOP_IMG},
    {IDC_REFRESH_OPTION_ICON, STOP_IMG}, {IDC_QUORIDECK_ICON, INFO_IMG}, {IDC_OVERLAY_ICON, INFO_IMG},
    {IDC_LOCATION_ICON, STOP_IMG}, {IDC_COLOR_MODE_ICON, STOP_IMG},
    {IDC_QUALITY_COLOR_MODE_ICON, STOP_IMG}, {IDC_RESOLUTION_ICON, STOP_IMG}, {IDC_GLOSSY_MODE_LABEL_ICON, STOP_IMG},
    {IDC_TONERSAVE_ICON, STOP_IMG}, {IDC_FOUR_POINT_TEXT_ICON, STOP_IMG},
    {IDC_MATRIX_BARCODE_ICON, STOP_IMG}, {IDC_QUALITY_COLOR_COLOR_MODE_ICON, STOP_IMG},
    {IDC_FAVOURITE_SETTINGS_SMOOTHING_ICON, STOP_IMG}, {IDC_DRAFTPRINT_ICON, STOP_IMG}, {IDC_THINNING_ICON, STOP_IMG},
    {IDC_PRINTBLACK_ICON, STOP_IMG}, {2346, STOP_IMG}, {IDC_RGBPROF_ICON, STOP_IMG}, {IDC_RGB_SOURCE_ICON, STOP_IMG},
    {IDC_IMAGE_COLOR_MATCHING_ICON, STOP_IMG},
    {IDC_IMAGE_GRAY_TREATMENT_ICON, STOP_IMG}, {IDC_HALFTONE_ICON, STOP_IMG}, {IDC_TEXT_RGB_SOURCE_ICON, STOP_IMG},
    {IDC_TEXT_COLOR_MATCHING_ICON, STOP_IMG}, {IDC_TEXT_GRAY_TREATMENT_ICON, STOP_IMG},
    {IDC_TEXT_HALFTONE_ICON, STOP_IMG}, {IDC_GRAPHICS_RGB_SOURCE_ICON, STOP_IMG},
    {IDC_GRAPHICS_COLOR_MATCHING_ICON, STOP_IMG}, {IDC_GRAPHICS_GRAY_TREATMENT_ICON, STOP_IMG},
    {IDC_GRAPHICS_HALFTONE_ICON, STOP_IMG},
    {1464, STOP_IMG}, {IDC_EMAILADDRESS_ICON, STOP_IMG}, {IDC_DELETE_ICON, STOP_IMG},
    {IDC_SAVEEASY_SHARING_ICON, INFO_IMG}, {IDC_EDITEASY_UP_ICON, 403, 404},
    {IDC_HEADER_FOOTER_ICON, INFO_IMG}, {IDC_DATE_TIME_ICON, INFO_IMG}, {IDC_PAGENUMBER_ICON, INFO_IMG},
    {IDC_COPY_PROTECT_ICON, INFO_IMG}, {IDC_DPE_DATETIME_ICON, INFO_IMG},
    {IDC_DPE_PAGENUMBER_ICON, INFO_IMG}, {IDC_NUMBERING_ICON, INFO_IMG}, {IDC_STAPLE_ICON, STOP_IMG},
    {IDC_HOLEPUNCH_ICON, STOP_IMG}, {IDC_FOLDING_ICON, STOP_IMG},
    {IDC_DIVIDEOUTPUT, STOP_IMG}, {IDC_OUTPUTTRAY_ICON, STOP_IMG}, {IDC_OUTPUTORDER_ICON, STOP_IMG},
    {IDC_PAPER_ARRANGEMENT_ICON, STOP_IMG}, {IDC_LAYOUTMODE_ICON, STOP_IMG},
    {IDC_CENTER_STAPLE_ICON, INFO_IMG}, {IDC_CENTER_ERASE_ICON, INFO_IMG}, {IDC_TRIM_ICON, INFO_IMG},
    {IDC_PILEMODE, INFO_IMG}, {IDC_TANDEM, INFO_IMG},
    {IDC_PERFECT_BINDING_ICON, INFO_IMG}, {IDC_MUSENTOJI_ICON, STOP_IMG}, {IDC_SAVEEASY_COMMENT_ICON, INFO_IMG},
    {IDC_BINDING_ICON, STOP_IMG}, {IDC_BINDING_MARGIN_ICON, STOP_IMG},
    {IDC_BALANCE_UNIT_ICON, 405, 406}, {IDC_CPE_DISTRIBUTIONNUMBER_ICON, STOP_IMG}, {IDC_BRIGHTNESS_UNIT_ICON, 405, 406},
    {IDC_CONTRAST_UNIT_ICON, 405, 406}, {IDC_SATURATION_UNIT_ICON, 405, 406},
    {IDC_DPE_PAGENUMPRINTCOVER_ICON, INFO_IMG}, {IDC_ORIENTATION_ICON, INFO_IMG}, {IDC_EXCELJOBCTRL_ICON, INFO_IMG},
    {IDC_OVERLAYFORPPT_ICON, INFO_IMG}, {IDC_RECTOUTMODE_ICON, INFO_IMG},
    {IDC_COLADJ_MATCHPAPERCOLOR_ICON, INFO_IMG}, {IDC_RGB_SOURCE_PROFILE_ICON, INFO_IMG},
    {IDC_COLADJ_SIMULATIONPROF_ICON, INFO_IMG}, {IDC_COLADJ_SIMU_CMYKGRAY_ICON, STOP_IMG},
    {IDC_CMYK_GRAY_ICON, INFO_IMG},
    {IDC_COVER_PRINT_MODE_ICON, STOP_IMG}, {IDC_SETTING_ICON, STOP_IMG}, {IDC_USE_EMF_SPOOLING_ICON, INFO_IMG},
    {IDC_EDGE_ENHANCEMENT_ICON, STOP_IMG}, {IDC_TEXT_EDGE_ENHANCEMENT_ICON, STOP_IMG},
    {IDC_GRAPHICS_EDGE_ENHANCEMENT_ICON, STOP_IMG}, {IDC_AUTHENTICATION_DEPARTMENT_ICON, STOP_IMG},
    {IDC_WATERMARK_OP, INFO_IMG}, {2522, STOP_IMG}, {IDC_LIST_NAME_ICON, INFO_IMG},
    {IDC_SOFTOVERLAY, INFO_IMG}, {IDC_VERIFIED_ATTESTATION_BEFORE_PRINT_ICON, INFO_IMG},
    {IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT_ICON, INFO_IMG}, {IDC_PPS_STAPLESETTING_ICON, STOP_IMG},
    {IDC_TYPE_ICON, STOP_IMG},
    {IDC_NUMBERINGMODE_ICON, STOP_IMG}, {IDC_STARTNUM_ICON, STOP_IMG}, {IDC_ALWAYS_HIDDEN, STOP_IMG},
    {IDC_DENSITY_ICON, STOP_IMG}, {0, 0, 0},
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
    // One row more than gets filled; it stays zero from the allocation, and its zero nCtrlId ends
    // the loops over the table.
    STOPICONINFO rows[STOPICON_ROWS + STOPICON_EXTRA_ROWS + 1];
    // The nodes and their texts are released with LocalFree, so whoever links a node here must
    // allocate both with LocalAlloc.
    ITEMTIPNODE *pTips;
    BYTE hintArea[HINTLIST_STATE_BYTES];
    DLGICONS *pNext;
};
// Head of the list, newest dialog first. An entry is unlinked before it is freed, so the list does
// not lead to released memory.
DLGICONS *g_pDialogs;

void FreeTips(ITEMTIPNODE *n)
{
    while (n) {
        // The link is read before the node is released, as it cannot be read afterwards.
        ITEMTIPNODE *next = n->pNext;
        if (n->pszTip)
            LocalFree(n->pszTip);
        LocalFree(n);
        n = next;
    }
}

// The caller unlinks the entry first. With bDestroyTips FALSE the tip windows are left alone and
// only memory is released: the nodes with LocalFree, the block itself with GlobalFree to match its
// GlobalAlloc.
void FreeDialog(DLGICONS *d, BOOL bDestroyTips)
{
    if (bDestroyTips)
        for (STOPICONINFO *s = d->rows; s->nCtrlId; s++)
            if (s->hTip && IsWindow(s->hTip))
                DestroyWindow(s->hTip);
    FreeTips(d->pTips);
    GlobalFree(d);
}

// Returns the entry for hDlg, or creates one if asked and hDlg is a live window. The walk goes on
// after a match, so that entries of destroyed dialogs are swept out on each call. Pointers into an
// entry therefore last no longer than its dialog's window.
DLGICONS *FindDialog(HWND hDlg, BOOL bCreate)
{
    if (!hDlg)
        return NULL;
    DLGICONS *found = NULL;
    // pp points at the link that leads to the current entry, so removing the head and removing a
    // middle entry are the same assignment. After a removal pp stays put, because its link already
    // leads to the next entry.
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
    // GPTR clears the block: icons start as not shown, with empty rectangles, no tip windows, no
    // item tips and the end row in place.
    DLGICONS *d = (DLGICONS *)GlobalAlloc(GPTR, sizeof(DLGICONS));
    if (!d)
        return NULL;
    d->hDlg = hDlg;
    for (int i = 0; i < STOPICON_ROWS + STOPICON_EXTRA_ROWS; i++) {
        // Rows after the main table come from the extra places, so i equal to STOPICON_ROWS takes
        // entry 0 of g_BuiltinIconPlaces.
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
    // Setting a maximum width also makes the tool tip break its text into lines; without it,
    // newlines in the text would not show as such.
    SendMessageW(hTip, TTM_SETMAXTIPWIDTH, 0, TOOLTIP_MAXWIDTH);
    SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_INITIAL, 0);
    SendMessageW(hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, TOOLTIP_AUTOPOP_MS);
}

} // namespace

// The rows returned are the dialog's live data, not a copy, so changes made through the pointer
// are what later drawing uses. NULL means no entry exists or none could be made.
STOPICONINFO *GetStopIconTable(HWND hDlg, BOOL bCreate)
{
    DLGICONS *d = FindDialog(hDlg, bCreate);
    return d ? d->rows : NULL;
}

// Accepts a NULL table, so a failed GetStopIconTable can be passed straight in. Id 0 finds
// nothing, because it marks the end row.
STOPICONINFO *FindStopIconRow(STOPICONINFO *pTable, LONG nCtrlId)
{
    for (STOPICONINFO *s = pTable; s && s->nCtrlId; s++)
        if (s->nCtrlId == nCtrlId)
            return s;
    return NULL;
}

// Gives the address of the list head rather than the first node, so that a caller can link a node
// into an empty list as well.
ITEMTIPNODE **GetDialogItemTips(HWND hDlg, BOOL bCreate)
{
    DLGICONS *d = FindDialog(hDlg, bCreate);
    return d ? &d->pTips : NULL;
}

// Creates the entry if needed; the area is all zero bytes on first use.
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
        // The entry itself stays in use, so its head must be cleared or the next reader would
        // follow freed nodes.
        d->pTips = NULL;
    }
}

// Searches the list itself instead of calling FindDialog, which would neither find nor keep an
// entry whose window is already destroyed. An unknown dialog is ignored.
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

// Must run while the icons still have their designed size. ShowIconAt hides an icon by making it 0
// by 0, and a later call here would store that empty rectangle as its place. Rows whose control is
// not in this dialog keep what they had.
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
    // The context takes the manifest stored as resource 2 of this module, so the tool-tip class
    // created below is looked up by that manifest and not by the host process's one.
    ctx.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    ctx.hModule = PdModuleHandle();
    ctx.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE hCtx = CreateActCtxW(&ctx);
    ULONG_PTR cookie = 0;
    // Without a context the window is still created, under whichever context is current.
    const BOOL active = hCtx != INVALID_HANDLE_VALUE && ActivateActCtx(hCtx, &cookie);
    HWND h = CreateWindowExW(0, TOOLTIPS_CLASSW, NULL, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, hOwner, NULL, PdModuleHandle(), NULL);
    // The context has to be deactivated before its handle is released, and only if activation gave
    // a cookie.
    if (active)
        DeactivateActCtx(0, cookie);
    if (hCtx != INVALID_HANDLE_VALUE)
        ReleaseActCtx(hCtx);
    return h;
}

// Gives each table icon present in the dialog its own tip window, then returns one more for the
// dialog itself. That last window is not kept in the table, so ReleaseDialogIcons does not destroy
// it and the caller has to hold on to it.
PDEXPORT HWND WINAPI CreateToolWnd(HWND hDlg)
{
    STOPICONINFO *t = GetStopIconTable(hDlg, TRUE);
    for (STOPICONINFO *s = t; s && s->nCtrlId; s++) {
        HWND hIcon = GetDlgItem(hDlg, s->nCtrlId);
        if (!hIcon)
            continue;
        // Calling this again replaces the windows instead of piling up; IsWindow covers a handle
        // whose window has gone already.
        if (s->hTip && IsWindow(s->hTip))
            DestroyWindow(s->hTip);
        s->hTip = CreateToolTipWnd(hIcon);
    }
    return CreateToolTipWnd(hDlg);
}

// The new window has no text yet, so SetStopIconTool must follow before it can show anything.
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
    // Loaded without LR_SHARED, so both bitmaps are this function's own and are deleted at the
    // end, even when just one of them loaded.
    HBITMAP hImage = (HBITMAP)LoadImageW(img, MAKEINTRESOURCEW(wImageId), IMAGE_BITMAP, 0, 0, 0);
    HBITMAP hMask = (HBITMAP)LoadImageW(img, MAKEINTRESOURCEW(wMaskId), IMAGE_BITMAP, 0, 0, 0);
    BOOL ok = FALSE;
    if (hImage && hMask) {
        RECT rc;
        GetClientRect(hCtrl, &rc);
        HDC mem = CreateCompatibleDC(hdc);
        if (mem) {
            HGDIOBJ old = SelectObject(mem, hMask);
            // First the mask blackens the icon's shape and keeps the background around it, then
            // the XOR pass fills the shape with the image. Swapping the two would mask out the
            // image itself.
            BitBlt(hdc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCAND);
            SelectObject(mem, hImage);
            BitBlt(hdc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCINVERT);
            // A bitmap still selected into a DC cannot be deleted, so the original goes back
            // before the cleanup below.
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
    // Hiding means shrinking to 0 by 0 and disabling, which is why the place to return to has to
    // come from the caller.
    if (!bShow) {
        SetWindowPos(hIcon, NULL, 0, 0, 0, 0, flags);
        EnableWindow(hIcon, FALSE);
        return;
    }
    SetWindowPos(hIcon, NULL, prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top, flags);
    EnableVisibleWnd(hIcon, TRUE);
    // Inside an owner-draw request the supplied DC is used; at other times the icon is painted at
    // once through a DC of its own.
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

// Shows or hides the icon by its row's bShown flag, which has to be set beforehand, as a new table
// starts with it clear. TRUE means row and control were found, not that the bitmaps were drawn.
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

// An icon without a row, or a dialog without a table, counts as hidden. Asking does not create a
// table.
BOOL IsStopIconHidden(HWND hDlg, LONG nCtrlId)
{
    STOPICONINFO *s = FindStopIconRow(GetStopIconTable(hDlg, FALSE), nCtrlId);
    return !s || !s->bShown;
}

// Works without a dialog table: the caller supplies place and state, and the rectangle may be NULL
// only when hiding.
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
    // Changes the stored text in place, so it has to come before the text is handed to the tool
    // tip.
    ConvNewlineMark(s->szTip);
    CommonTipSettings(s->hTip);
    TOOLINFOW ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = TTTOOLINFOW_V3_SIZE;
    // Lets the tool tip watch the icon's mouse messages itself, so the dialog need not relay them.
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = hIcon;
    // A tool is identified by hwnd and uId together. With the same pair on each call, the delete
    // below hits the tool added last time.
    ti.uId = 0;
    // The active area is fixed at this moment. An icon hidden at 0 by 0 gives an empty area, so
    // the tool has to be set again once the icon has its size.
    GetClientRect(hIcon, &ti.rect);
    ti.lpszText = s->szTip;
    // One tool per icon: the previous text goes first.
    SendMessageW(s->hTip, TTM_DELTOOLW, 0, (LPARAM)&ti);
    SendMessageW(s->hTip, TTM_ADDTOOLW, 0, (LPARAM)&ti);
}
