/* The paper and layout dialogs opened from the property pages.  Each opener
 * runs its dialog modally over the page with the page's context and answers
 * the dialog's end code (1 OK, 2 Cancel, -1 when it cannot be shown); the
 * page marks the sheet changed and refreshes itself after OK. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* Print Position Setting (template 163), from the Layout page's button 1204. */
INT_PTR OpenPrintPositionDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK PrintPositionDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* TAB Image Shift setting (template 2322), from the Finishing page's
 * button 2307. */
INT_PTR OpenTABImageShiftDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK TABImageShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* Image Shift Setting (template 182), from the Layout page's button 1212. */
INT_PTR OpenImgShiftDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK ImgShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* Perfect Binding Setting (template 2308), from the Finishing page's
 * button 2305. */
INT_PTR OpenPerfectBindingDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK PerfectBindingDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* Binding Margin Setting (template 117), from the Layout page's button
 * IDC_MARGIN_SETTING; margins in whole millimetres and hundredths of an inch. */
INT_PTR OpenBindShiftDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK BindShiftDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
LONG BindMMToInch(LONG nMM);
LONG BindInchToMM(LONG nInch);
/* The binding picture (image id; *pwMask its mask) for a mode (0 parallel,
 * 1 stretch), a sheet (1 portrait) and an effective binding code. */
WORD BindingPictureId(BYTE nMode, int nSheetOrient, int nEdge, WORD *pwMask);

/* Booklet Setting (template 134), from the Layout page's button IDC_BOOKLET_SETTING; its
 * checks use the tool tip of the page underneath. */
INT_PTR OpenBookletStyleDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK BookletStyleDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* Paper Setting (template 130), from the Basics page's button 1287. */
INT_PTR OpenPaperSettingDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK MediaTypeDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Paper Settings - auto tray (template 164), from the Basics page's button
 * 1898. */
INT_PTR OpenAutoPaperSettingDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK MediaTypeAutoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* User Defined Paper (template 151), from the Basics page's paper combos
 * (IDC_PAPERSIZE: the input paper, bOutput FALSE; IDC_OUTPAPERSIZE: the output paper, TRUE); the
 * page sets the spin flags of the sheet's work area before calling. */
INT_PTR OpenUserPaperDlg(HWND hPage, PAGECTX *pCtx, BOOL bOutput);
INT_PTR CALLBACK UserPaperDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* Style Setting (template 116), from the Layout page's button 1124. */
INT_PTR OpenStyleSettingDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK NupStyleDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* The owner-drawn pages-per-sheet combo (IDC_NUP) of the Layout page and the
 * Style dialog, and its selection from the record's N-up. */
void DrawNupComboItem(HWND hWnd, const DRAWITEMSTRUCT *pdis);
LRESULT SelectNupCombo(HWND hWnd, PAGECTX *pCtx);
