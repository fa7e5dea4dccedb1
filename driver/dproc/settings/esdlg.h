/* The EasySet dialogs of a document page: Save Easy Set (template 167),
 * which stores the sheet's settings as a new preset at once, and Easy Set
 * Option Setting (template 170), which edits a preset's eight restore
 * flags; with the icon list both share. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "stores/easyset.h"

/* The message row that says the presets could not be stored (caption row
 * 1), shown by Save and Edit when a store write fails. */
#define EASYSET_MSG_STOREFAILED 244
/* A favourite chosen whose settings the printer would refuse: its name and
 * the line at fault. */
#define EASYSET_MSG_REFUSED 91
/* The box naming the stored favourites that are not offered. */
#define EASYSET_MSG_HELD 92
void ReportEasySetStoreFailure(HWND hDlg);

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

/* ---- Edit Easy Set (template 168) ------------------------------------------------ */
/* The data of an entry of the dialog's preset list: a private copy of the
 * preset and what the settings viewer shows of it. */
typedef struct tagEASYSETLISTITEM {
    EASYSETPRESET *pPreset;
    BOOL bSelected;          /* the sheet's current preset when the dialog opened */
    SETTINGBUNDLE *pViewer;  /* the preset read with every part taken */
    OEMDEV *pViewerRec;      /* the record the viewer bundle was read into */
    BOOL bHeld;              /* a stored preset the sheet holds back (its settings are refused) */
} EASYSETLISTITEM;

/* The preset-file dialog of Import and Export: a path chosen, with the name
 * and comment typed (import); FALSE when the user cancelled.  Filled by the
 * preset-file dialog; while null Import and Export do nothing. */
typedef struct tagEASYSETFILEREQ {
    BOOL bImport;
    HWND hOwner;
    PAGECTX *pCtx;
    const EASYSETLIST *pEditList; /* names an import may not take: the dialog's personal presets */
    HWND hEditDlg;
    WCHAR szName[32];
    WCHAR szComment[256];
    WCHAR szPath[MAX_PATH];
    EASYSETPRESET *pImported; /* an import: the preset of the file, read once when it was checked (the caller's) */
} EASYSETFILEREQ;
typedef BOOL (*PFN_EASYSETFILEDIALOG)(EASYSETFILEREQ *pReq);
extern PFN_EASYSETFILEDIALOG g_pfnEasySetFileDialog;
/* The preset-file dialog itself (the default of the pointer above): the
 * common Open (import) or Save As (export) dialog with the name and comment
 * panel (template 169); TRUE when a file was confirmed, the request's path,
 * name and comment then filled.  An import file is checked before the
 * dialog closes: readable header, a name, no personal preset of that name
 * in the Edit dialog's list, this driver, system and language, and a
 * question for another driver version. */
BOOL ShowEasySetFileDialog(EASYSETFILEREQ *pReq);
UINT_PTR CALLBACK EasySetFileDlgHookProc(HWND hChild, UINT uMsg, WPARAM wParam, LPARAM lParam);

INT_PTR CALLBACK EditEasySetDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* The Edit button of a page's preset group: 1 when the sheet's list was
 * rebuilt from the dialog and stored, 2 on Cancel (nothing changed). */
INT_PTR OpenEditEasySetDlg(HWND hPage, PAGECTX *pCtx);
/* A preset's bundle for the viewer: its text read over pRec with every
 * restore flag set; null when it cannot be read. */
SETTINGBUNDLE *ParsePresetForViewer(HANDLE hPrinter, const EASYSETPRESET *pPreset, OEMDEV *pRec);
/* An entry of a preset list (kind 1: item data is the preset; kind 0: the
 * item data is an EASYSETLISTITEM): the shared/personal mark, the icon and
 * the name. */
void DrawEasySetItem(HWND hDlg, const DRAWITEMSTRUCT *pdis, int nKind);

/* The two dialogs' own built-in icon rules into the constraint check's
 * list (the module's start-up calls them). */
void RegisterSaveEasySetConstrIcons(void);
void RegisterEditEasySetConstrIcons(void);
