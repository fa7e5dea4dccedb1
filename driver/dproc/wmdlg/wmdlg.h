/* The Watermark Setting dialog (template 111): the sheet's watermarks in
 * display order, the current one edited beside them with a live preview.
 * It edits memory only: WmkInfo and wWmkListPos of the live private
 * record, and on OK the sheet's three lists (SHEETWORK). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* What the Overlay tab's Watermark button calls: the dialog over hPage
 * with the page's context.  Answers 1 (OK) or 2 (Cancel), -1 when it
 * cannot be shown. */
INT_PTR OpenWatermarkDlg(HWND hPage, PAGECTX *pCtx);
INT_PTR CALLBACK WatermarkDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The tool-tip row of the open dialog's new (2217), delete (2218) or
 * sharing (2219) icon by its lists' counts (20 personal, 30 shared), the
 * administrator right and the selected watermark; 0 when hidden or hDlg is
 * no open watermark dialog. */
LONG WatermarkIconRow(HWND hDlg, const PAGECTX *pCtx, LONG nIconId);

/* A row of a watermark list (owner-drawn list box): the shared or personal
 * icon half a dialog unit in, then the row's text; the caller has drawn
 * the background and chosen the text colour. */
void DrawWmListRow(const DRAWITEMSTRUCT *pdis, BOOL bPublic);

/* Stored values of the style and frame combos by the rows' keywords:
 * "WM_Style_R" 1, "WM_Style_I" 2, "WM_Style_B" 3, "WM_Style_BI" 4;
 * "WM_NoBox" 1, "WM_Circle" 2, "WM_Square" 3; 0 for another keyword. */
LONG WmkStyleValue(LPCSTR pszKeyword);
LONG WmkFrameValue(LPCSTR pszKeyword);

/* The dialog's own built-in icon rules into the constraint check's list
 * (the module's start-up calls it). */
void RegisterWatermarkConstrIcons(void);
