/* The tray list at the top of the media-type setting dialogs: list view
 * IDC_TRAY_LIST, one row per input tray of the description (the automatic tray left
 * out) with the size, direction, media type and, by dialog type and model,
 * weight, colour and pre-punched paper that the sheet's device options say
 * are loaded.  Building the rows also writes the trays' keywords and ids
 * into the first tray rows of the device options. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "res/pdresid.h"

/* The media-type dialog type of the model: the "Dlg_MediaType" value. */
LONG MediaTypeDialogType(void);
/* Whether column i (0 tray ... 6 hole) is shown for the model. */
BOOL IsTrayListColumnShown(int i);

/* (Re)creates the columns of the tray list of hDlg. */
void InitTrayListColumns(HWND hDlg);
/* Rewrites the tray keys and ids of the sheet's device options and rebuilds
 * all rows. */
void FillTrayList(HWND hDlg, const PAGECTX *pCtx);
/* The tray index (item data) of row nRow; -1 when there is no such row. */
int GetTrayListRowTray(HWND hDlg, int nRow);
/* WM_DRAWITEM of the tray list. */
void DrawTrayListItem(HWND hDlg, const DRAWITEMSTRUCT *pdis);
/* The number of cells the rows carry (4 to 7), kept on the dialog by
 * FillTrayList; 0 before. */
int TrayListColumnCount(HWND hDlg);
