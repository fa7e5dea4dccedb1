/* The texts, dialog boxes, help and small drawing and window helpers that
 * every page and dialog of the module shares.  The control-text tables
 * themselves are filled at start-up (model/uimodel.h); the two functions
 * here put a table's texts into an open dialog. */
#pragma once
#include "pdbase.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"
#include "ui/pagectx.h"

/* ---- control texts ----------------------------------------------------------
 * ReplaceDlgDispString: every row up to the end row; each of its ids (at
 * most 15, up to a 0 id) that is not -1 gets the row's text when the text is
 * not empty: row 0 on the dialog's own caption, the others on the item of
 * that id (a missing item is skipped).  ReplaceDlgDispStringCmnItem: the
 * same, but rows 1 to 5 (the other labels of the preview button) are left
 * out and row 0 goes to the item of its id.  Both answer TRUE (exports,
 * declared in iface/pduiproc_iface.h). */

/* ---- range labels ---------------------------------------------------------------
 * The label beside a field that gives its range: "unit [low...high]" (as
 * "mm [90...216]" or "inch [0.00...1.96]"), or "[low...high]" with no unit
 * (pszUnit null or empty); cut to cchOut - 1 characters.  Every page and
 * dialog writes its ranges through it, so that they all read alike. */
void FormatRangeText(LPWSTR pszOut, DWORD cchOut, LPCWSTR pszUnit, LPCWSTR pszLow, LPCWSTR pszHigh);

/* ---- dialog boxes -------------------------------------------------------------
 * MyDialogBox (export): a modal dialog of template nId from hRes, inside the
 * module's activation context.  The dialog is made from a copy of the
 * template with the default GUI font in place of its own (ui/dlgfont.h);
 * from NT 6 on a classic template also loses DS_CONTEXTHELP in the copy (no
 * title-bar help button).  A template that cannot be copied is created by
 * id.  Answers the EndDialog value, -1 when the dialog cannot be created or
 * the context cannot be activated (the error stays set). */

/* The modal dialog of a page context (its init parameter): MyDialogBox,
 * with what the dialog opened with kept while it is open and put back when
 * it ends with Cancel (pageframe/dlgopening.h).  Every dialog that edits a
 * sheet opens through it. */
INT_PTR MyPageDialogBox(HINSTANCE hRes, HWND hParent, int nTemplateId, DLGPROC pfnDlgProc, PAGECTX *pCtx);

/* A modeless child panel of template nId from hRes, made from a copy in the
 * default GUI font as MyDialogBox makes its dialogs, so that it matches the
 * dialog it is embedded in; by id when the copy cannot be made. */
HWND CreatePanelDialog(HINSTANCE hRes, int nId, HWND hParent, DLGPROC pfnDlgProc, LPARAM lInit);

/* Help beside the module: PDCOMMON.CHM through HtmlHelpW from NT 6 on (only
 * HELP_CONTEXT, as HH_HELP_CONTEXT), else PDCOMMON.HLP through WinHelpW for
 * every command.  Answers the help call's result, 0 when none is made. */
ULONG_PTR ShowDrvHelp(HWND hWnd, UINT uCommand, ULONG_PTR dwData);
/* The help file's full path into pszOut (cchOut characters); FALSE when it
 * does not fit. */
BOOL GetDrvHelpPath(LPWSTR pszOut, DWORD cchOut);

/* A warning box with caption and text from "MessageStr", both given as
 * character offsets into the table (row x 290); FALSE and no box when either
 * is empty or outside the table. */
BOOL ShowMessageStrBox(HWND hOwner, DWORD dwCaptionPos, DWORD dwTextPos);

/* ---- owner-drawn items ----------------------------------------------------------
 * Text in COLOR_HIGHLIGHTTEXT when selected, else COLOR_GRAYTEXT when
 * disabled, else COLOR_WINDOWTEXT, on a transparent background.  Pictures
 * come from the image module and are freed after drawing. */
/* A system icon (0: none) square in the item's height at its top left, the
 * text at left + 20 (left + 4 in a combo box's edit field without icon). */
void DrawItemSysIconText(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText);
/* The same; answers TextOutW's result (TRUE without text). */
BOOL DrawItemSysIconTextEx(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText);
/* An item of an owner-drawn option list: a real item's background and its
 * text with the icon (0: none; no text: the background only), then the
 * focus rectangle while the item has the keyboard focus; an item id of -1
 * draws only the focus rectangle. */
void DrawOptionListItem(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText);
/* Row nRow of a vertical strip of cells (image and mask bitmaps), stretched
 * into a square of nCell at left + half the dialog base unit, the text
 * behind it. */
void DrawItemStripBitmapText(const DRAWITEMSTRUCT *pdis, UINT nImageId, UINT nMaskId, int nRow, LPCWSTR pszText,
                             int nCell, int nSrcWidth);
/* A 32 x 32 cell of a strip with an optional overlay pair on top. */
void DrawItemIconOverlayText(const DRAWITEMSTRUCT *pdis, UINT nImageId, UINT nMaskId, int nRow, LPCWSTR pszText,
                             UINT nOverlayId, UINT nOverlayMaskId);

/* A logical palette of a bitmap's colour table (2, 16 or 256 entries by its
 * depth; of a table shorter than that, biClrUsed, only those entries are
 * read and the rest are black); null for other depths or on failure. */
HPALETTE CreateDIBPalette(const BITMAPINFO *pbi);

/* ---- window helpers ---------------------------------------------------------- */
void FocusDlgItem(HWND hDlg, int nId);
BOOL ShowDlgItem(HWND hDlg, int nId, BOOL bShow);
void ShowWnd(HWND hWnd, BOOL bShow);
void EnableVisibleWnd(HWND hWnd, BOOL bEnable);
void ScreenToClientRect(HWND hWnd, RECT *pRect);
BOOL GetDlgItemRect(HWND hDlg, int nId, RECT *pRect);

/* WM_HELP and WM_CONTEXTMENU answered with the dialog's table of
 * {control, help context} pairs. */
BOOL AnswerDlgHelp(UINT uMsg, WPARAM wParam, LPARAM lParam, const DWORD *pHelp);

/* The message offered to the device module's hook first with the template
 * id; TRUE (and its answer in *pResult) when the hook handled it. */
BOOL OfferToDeviceHook(LONG nTemplate, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, INT_PTR *pResult);
