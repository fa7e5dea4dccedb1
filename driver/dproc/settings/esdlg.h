/* The EasySet dialogs of a document page: Save Easy Set (template 167),
 * which stores the sheet's settings as a new preset at once, and Easy Set
 * Option Setting (template 170), which edits a preset's eight restore
 * flags; with the icon list both share. */
#pragma once
#include "pdbase.h"
#include "sheet/pagectx.h"
#include "settings/easyset.h"

/* The owner's record of the Option dialog. */
typedef struct tagEASYSETOPTPARAM {
    PAGECTX *pCtx;
    BYTE *pbyRestore; /* the preset's eight restore-flag bytes */
} EASYSETOPTPARAM;

INT_PTR CALLBACK SaveEasySetDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EasySetOptDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* The Save button of a page's preset group: 1 when a preset was made, added
 * to the sheet's list as its current preset and stored; 2 on Cancel. */
INT_PTR OpenSaveEasySetDlg(HWND hPage, PAGECTX *pCtx);
/* The Option... button: 1 when the flags were written, 2 on Cancel. */
INT_PTR OpenEasySetOptDlg(HWND hOwner, PAGECTX *pCtx, BYTE *pbyRestore);

/* The icons of the preset strip: the larger side of bitmap 480 / 16, 0
 * without the bitmap. */
int GetEasySetIconCount(void);
/* An item of an icon combo box: icon (item id) of the strip, centred. */
void DrawEasySetIconItem(const DRAWITEMSTRUCT *pdis);
/* Fills an icon combo box with "000", "001", ... and selects nSel (0 when
 * there are fewer icons); answers the icon count. */
int FillEasySetIconList(HWND hCombo, int nSel);
