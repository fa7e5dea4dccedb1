/* The media-type information list: which of its columns a model shows, and
 * which media settings the media dialogs let the user edit. */
#pragma once
#include "pdbase.h"

/* Column positions of the list. */
enum {
    MEDIACOL_TRAY, MEDIACOL_SIZE, MEDIACOL_ORIENT, MEDIACOL_TYPE, MEDIACOL_WEIGHT, MEDIACOL_COLOR, MEDIACOL_HOLE,
    MEDIACOL_COUNT
};
/* The column keys, by position ("MediaTypeList_Tray" ...). */
extern const char *const g_MediaColumnKeys[MEDIACOL_COUNT];

/* Whether the list shows the column at a position, by the model's media
 * dialog type and its weight, colour and pre-punched capabilities. */
BOOL IsMediaColumnShown(int nColumn);
/* Whether the media dialogs show and let the user edit the setting of a
 * column key (compared case-sensitively); every setting is hidden for a
 * type other than 1 to 3. */
BOOL IsMediaSettingShown(LPCSTR pszKey);

/* ---- the list view (control IDC_TRAY_LIST of its dialog) ------------------------------
 * Report list of every input tray but the automatic one with what the
 * sheet's device block says is loaded in it.  One tray table (at most ten
 * trays) serves every list of the module; the last fill wins. */
#include "ui/pagectx.h"
#include <commctrl.h>

#define MEDIALIST_CTRL_ID IDC_TRAY_LIST

/* The list's columns (those the model shows) and its image list (portrait,
 * landscape, warning); once per list before its first fill. */
void InitMediaTypeListColumns(HWND hDlg);
/* Refills the list and the tray table from the sheet's tray records and
 * gives tray records 0-9 the key and id of their tray.  Answers the number
 * of columns in use (4 to 7), 0 when no tray was listed. */
int FillMediaTypeList(HWND hDlg, PAGECTX *pCtx);
/* Sizes the list's columns to its width: each takes what its header and
 * rows need, the last the room left over, so the list scrolls no column
 * out of sight; columns that need more than the list is wide keep what
 * they need (the list scrolls rather than cut a text). */
void FitMediaTypeListColumns(HWND hDlg);
/* Paints one row of the list (WM_DRAWITEM of its owner) with the column
 * count of the last fill. */
void DrawMediaTypeListItem(HWND hDlg, const DRAWITEMSTRUCT *pdis, int nColumns);
/* The header of a column (48 characters and the terminator): the text the
 * tray-setting control texts give its key on a row of no control, else the
 * built-in one. */
void GetMediaColumnHeader(int nColumn, WCHAR *pszOut);
/* An icon drawn at the image list's size and added to it; answers its
 * index, -1 on failure (a null icon adds an empty image). */
int AddIconToImageList(HIMAGELIST hIml, HICON hIcon);
/* The display name of row n (0-9) of the dialog's tray table, empty past
 * the last fill's trays. */
LPCWSTR GetMediaListTrayName(HWND hDlg, int n);

/* ---- the media dialogs' shared pieces -------------------------------------------
 * The four settings of a tray's paper: label and owner-drawn combo, the
 * column key that decides whether the model shows it, and its option
 * rows. */
#include "devmode/oemdev.h"

enum { MEDIASET_TYPE, MEDIASET_WEIGHT, MEDIASET_COLOR, MEDIASET_HOLE, MEDIASET_COUNT };
typedef struct tagMEDIASETTING {
    LONG nLabelId, nComboId;
    int nColumn; /* MEDIACOL_* */
} MEDIASETTING;
extern const MEDIASETTING g_MediaSettings[MEDIASET_COUNT];

/* The setting's value in a paper entry (the pre-punched byte unsigned), and
 * storing an option id into it (low 16 or 8 bits). */
LONG GetMediaSetting(const PTINFO *pInfo, int nSetting);
void SetMediaSetting(PTINFO *pInfo, int nSetting, LONG nValue);
/* Fills the four combos with the model's option rows (item data: the row). */
void FillMediaCombos(HWND hDlg);
/* A setting's option rows (OPTROW240) and their size, for its combo as a
 * row of the page engine; null when the model has none. */
const BYTE *MediaSettingRows(int nSetting, DWORD *pcbRow);
/* Selects in a setting's combo the row whose id is the value; none when no
 * row has it. */
void SelectMediaCombo(HWND hDlg, int nSetting, LONG nValue);
/* The chosen row's option id; FALSE without a choice. */
BOOL GetMediaComboChoice(HWND hDlg, int nSetting, LONG *pnValue);
/* The setting of a combo id, -1 for another control. */
int MediaSettingOfCombo(LONG nCtrlId);
/* Owner-draws an item of one of the four combos (the warning icon before a
 * marked option). */
void DrawMediaComboItem(const DRAWITEMSTRUCT *pdis);
/* The owner-drawn items both paper dialogs have: the media list's rows
 * (nColumns columns) and the setting combos' items; FALSE for another
 * control. */
BOOL DrawMediaDlgItem(HWND hDlg, const DRAWITEMSTRUCT *pdis, int nColumns);
/* WM_MEASUREITEM of a setting combo (16 pixels high); FALSE for another
 * control or no structure. */
BOOL MeasureMediaComboItem(LPARAM lParam);
/* The full-width repaint of a list: an update area is widened to the whole
 * client width before the list paints.  The previous procedure is kept with
 * the window and put back by UnsubclassFullWidthList. */
void SubclassFullWidthList(HWND hList);
void UnsubclassFullWidthList(HWND hList);
