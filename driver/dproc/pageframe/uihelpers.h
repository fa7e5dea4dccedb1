/* The window half of PDUIPROC's small helpers (the rest, which makes no
 * window call, is model/helpers.h): the paper lists freed with their page,
 * message boxes of the message table, the numeric edit filter, the
 * management dialogs' duplicate checks, the check-box image list and the
 * hint icon. */
#pragma once
#include "pdbase.h"
#include <commctrl.h>

/* ---- pages ------------------------------------------------------------------ */
/* At a page's WM_DESTROY: frees the sheet's two paper lists (the page's
 * context is in its DWLP_USER slot) and clears the built flag. */
void FreeDocPaperLists(HWND hPage, LPARAM lIgnored);

/* ---- edits and lists ------------------------------------------------------- */
/* The same cut written back to the edit control, the caret after its last
 * character. */
void FilterNumericEditText(HWND hDlg, int nCtrlId, WCHAR *pszText, BOOL bAllowMinus, BOOL bAllowPoint);
/* The management dialogs' duplicate checks: TRUE when no other row of the
 * edited list (overlay forms: IDC_DRIVER_FORM_LIST, colour profiles: 1538)
 * and no row of the other list (IDC_AVAILABLE_FORM_FILES, 1533) has both the
 * name typed in the edit (IDC_EDIT_FILE_NAME, 1543) in column 0 and the
 * selected row's column 2 text in column 2, without regard to case; TRUE as
 * well without a selected row.  The colour profile controls are on no
 * template of this build and have no name. */
BOOL IsUniqueFormListEntry(HWND hDlg);
BOOL IsUniqueProfileListEntry(HWND hDlg);

/* ---- messages -------------------------------------------------------------- */
/* A message box: caption = row nCaptionRow, text = row nTextRow with row
 * nExtraRow behind it (nExtraRow > 0; the whole cut to 289 characters)
 * filled with the two numbers (MyMessageBox) or texts (MyMessageBoxStr) and
 * cut to 289.  A row whose conversions do not take what is passed (a text
 * where a number goes, or more than four of them) is shown as it stands.
 * Answers MessageBoxW's result, IDCANCEL when memory is short. */
int MyMessageBox(HWND hOwner, int nCaptionRow, int nTextRow, int nExtraRow, UINT uType, DWORD a, DWORD b);
int MyMessageBoxStr(HWND hOwner, int nCaptionRow, int nTextRow, int nExtraRow, UINT uType, const void *a,
                    const WCHAR *b);

/* ---- images ---------------------------------------------------------------- */
/* The check-box pictures as an image list of 15 x 15 masked images (3 of
 * room, no growth): 0 blank, 1 an empty box, 2 a ticked box.  They come
 * from bitmaps 10034 (images) and 10035 (masks) of PDIMGRES, each cut into
 * three strips of a third of its height, top to bottom, each image strip
 * added with its mask strip.  Without the bitmaps the list is empty; null
 * when no list can be made. */
HIMAGELIST CreateCheckImageList(void);
/* The same from a given resource module. */
HIMAGELIST CreateCheckImageListFrom(HMODULE hImgRes);
/* The hint icon (bitmaps 410 and 411 of the image module, image and mask)
 * centred in the item rectangle; nothing without the bitmaps or a DC. */
void DrawHintIcon(LPVOID pReserved, const DRAWITEMSTRUCT *pdis);
void DrawHintIconFrom(HMODULE hImgRes, const DRAWITEMSTRUCT *pdis);
