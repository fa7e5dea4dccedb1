/* What a page finds through its window: its context, the selection of the
 * Configure page's option list and the Custom Paper dialog's current
 * paper. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "devmode/custompaper.h"

/* The context stored in the page's DWLP_USER slot, else the process-wide
 * empty context (zero-filled, its sheet record zero-filled). */
PAGECTX *GetPageCtxOrDummy(HWND hPage);

/* TRUE when the selected line of the Configure page's option list (list box
 * IDC_DEVICE_OPTION_LIST, item data: the option's index in the device-option table) is the
 * option "DevUserAuthentication" or "DevAccountTrack" (without regard to
 * case). */
BOOL IsAuthDevOptSelected(HWND hPage, LPVOID pReserved);

/* The Custom Paper dialog's current paper: the line of list box IDC_CUSTOM_PAPER_LIST_LIST that
 * the dialog hDlg shows in its fields (-1: none), kept on the dialog's
 * window. */
void SetCurCustomPaperLine(HWND hDlg, int nLine);
int GetCurCustomPaperLine(HWND hDlg);
/* That line's record (its item data); null without the list box or without
 * a current line. */
CUSTOMPAPER *GetSelCustomPaperItem(HWND hDlg);

/* A dialog template of a module copied with its font replaced by the
 * default GUI font (face and point size); a template without a font of its
 * own, or an extended one, is copied as it stands.  Answers the size the
 * copy needs (0 without the template); copies only when pOut has room. */
DWORD CopyDlgTemplateGuiFont(HMODULE hModule, LONG nTemplateId, BYTE *pOut, DWORD cbOut);
