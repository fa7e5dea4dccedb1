/* The state of one open document or printer property sheet: one block of
 * 60,272 bytes, the only allocation of a private heap that is destroyed
 * with the sheet.  Its pages are templates of PDDLGRES whose dialog
 * procedures live in PDUIPROC; each page gets a forwarder here that hands
 * every message to the PDUIPROC procedure of the same template.
 *
 * PDUIPROC's pages reach the block through their page context (the page
 * record's lParam) and read it at fixed offsets: the printer, the
 * permission, the sheet mode, the live DEVMODE image and the area from
 * 33,640 on, which is theirs (ui/pagectx.h gives that view, SHEETSTATE;
 * this header gives the core's own fields, and both are checked against
 * each other at compile time). */
#pragma once
#include "pdbase.h"
#include "devmode/pdrecord.h"
#include "devmode/devdmode.h"
#include "ui/pagectx.h"
#include "uientry.h"
#include <compstui.h>

#define SHEET_MAX_PAGES 20
#define SHEET_TITLE_CHARS 48
#define SHEET_UIAREA_SIZE 26620u

/* Page entry flags. */
#define SHEETPAGE_HASHELP 0x1 /* set on every page */
#define SHEETPAGE_HASRES 0x4  /* hResModule names the page's resource module */

/* One page of the sheet (128 bytes). */
#define PD_SHEETPAGE_FIELDS(F, R)                      \
    F(R, DLGPROC, pfnDlgProc, , 0, 8, 0)               \
    F(R, DWORD, nTemplateId, , 8, 4, 0)                \
    F(R, BYTE, byPad12, [4], 12, 4, 0)                 \
    F(R, HMODULE, hResModule, , 16, 8, 0)              \
    F(R, BYTE, byPad24, [4], 24, 4, 0)                 \
    F(R, DWORD, dwFlags, , 28, 4, 0)                   \
    F(R, WCHAR, szTitle, [SHEET_TITLE_CHARS], 32, 96, 0)

/* The core's view of the block.  Bytes not named are free.  The page slots
 * hold in their first 8 bytes the handle compstui answered for each page
 * added, in order (nAdded of them); hDlgRes is the sheet's PDDLGRES and
 * hActCtx the activation context its pages were created in. */
#define PD_CORESHEET_FIELDS(F, R)                                      \
    F(R, WORD, wLayout, , 0, 2, 0)                                     \
    F(R, BYTE, byPad2, [6], 2, 6, 0)                                   \
    F(R, struct _CORESHEET *, pSelf, , 8, 8, 0)                        \
    F(R, DWORD, cbSize, , 16, 4, 0)                                    \
    F(R, BYTE, byPad20, [4], 20, 4, 0)                                 \
    F(R, DWORD, nPages, , 24, 4, 0)                                    \
    F(R, BYTE, byPad28, [4], 28, 4, 0)                                 \
    F(R, SHEETPAGE, Pages, [SHEET_MAX_PAGES], 32, 2560, 0)             \
    F(R, HMODULE, hDlgRes, , 2592, 8, 0)                               \
    F(R, HANDLE, hActCtx, , 2600, 8, 0)                                \
    F(R, DWORD, nAdded, , 2608, 4, 0)                                  \
    F(R, BYTE, byPad2612, [540], 2612, 540, 0)                         \
    F(R, HANDLE, hPrinter, , 3152, 8, 0)                               \
    F(R, WCHAR, szPrinterName, [260], 3160, 520, 0)                    \
    F(R, BYTE, byPad3680, [2080], 3680, 2080, 0)                       \
    F(R, LONG, bPermission, , 5760, 4, 0)                              \
    F(R, DWORD, fMode, , 5764, 4, 0)                                   \
    F(R, LONG, nSheetMode, , 5768, 4, 0)                               \
    F(R, BYTE, byPad5772, [4], 5772, 4, 0)                             \
    F(R, DRVDEVMODE *, pLive, , 5776, 8, 0)                            \
    F(R, DRVDEVMODE *, pOpening, , 5784, 8, 0)                         \
    F(R, BYTE, byPad5792, [8], 5792, 8, 0)                             \
    F(R, HANDLE, hHeap, , 5800, 8, 0)                                  \
    F(R, BYTE, byPad5808, [8], 5808, 8, 0)                             \
    F(R, DRVDEVMODE, Opening, , 5816, 12064, 0)                        \
    F(R, DRVDEVMODE, Live, , 17880, 12064, 0)                          \
    F(R, BYTE, PageSlots, [SHEET_MAX_PAGES][176], 29944, 3520, 0)      \
    F(R, PFNCOMPROPSHEET, pfnComPropSheet, , 33464, 8, 0)              \
    F(R, HANDLE, hComPropSheet, , 33472, 8, 0)                         \
    F(R, BYTE, byPad33480, [160], 33480, 160, 0)                       \
    F(R, BYTE, UiArea, [SHEET_UIAREA_SIZE], 33640, 26620, 0)           \
    F(R, BYTE, byPad60260, [4], 60260, 4, 0)                           \
    F(R, struct _CORESHEET *, pSelf2, , 60264, 8, 0)

#pragma pack(push, 1)
PD_DECLARE_RECORD(SHEETPAGE, PD_SHEETPAGE_FIELDS)
PD_DECLARE_RECORD(CORESHEET, PD_CORESHEET_FIELDS)
#pragma pack(pop)

#ifdef _WIN64
PD_CHECK_RECORD(SHEETPAGE, PD_SHEETPAGE_FIELDS, 128)
PD_CHECK_RECORD(CORESHEET, PD_CORESHEET_FIELDS, SHEETSTATE_SIZE)
/* What the pages read, where they read it. */
static_assert(offsetof(CORESHEET, hPrinter) == offsetof(SHEETSTATE, hPrinter), "printer handle");
static_assert(offsetof(CORESHEET, szPrinterName) == offsetof(SHEETSTATE, szPrinterName), "printer name");
static_assert(offsetof(CORESHEET, bPermission) == offsetof(SHEETSTATE, bEditable), "permission");
static_assert(offsetof(CORESHEET, nSheetMode) == offsetof(SHEETSTATE, nSheetMode), "sheet mode");
static_assert(offsetof(CORESHEET, pLive) == offsetof(SHEETSTATE, pImage), "live image");
static_assert(offsetof(CORESHEET, UiArea) == SHEETSTATE_UIAREA, "the pages' area");
static_assert(offsetof(SHEETSTATE, Work) == 54990 && offsetof(SHEETSTATE, AcqInfo) == 58548, "work and acquisition");
#endif

/* The printer's name of PRINTER_INFO_1 (empty when it cannot be had). */
void GetPrinterInfo1Name(HANDLE hPrinter, LPWSTR pszOut, DWORD cch);

/* The two sheets' pages. */
typedef enum { SHEETKIND_DOCUMENT, SHEETKIND_DEVICE } SHEETKIND;

/* A new state for a document header (kind DOCUMENT, PDDOCPROPHEADER) or a
 * printer header (kind DEVICE, PDDEVPROPHEADER); null without a header or
 * memory. */
CORESHEET *CreateSheetState(SHEETKIND kind, const void *pHeader);
void DestroySheetState(CORESHEET *pState);
/* The state of a PROPSHEETUI_INFO's UserData when its self pointers and
 * size hold; null otherwise. */
CORESHEET *CheckedSheetState(ULONG_PTR userData);
/* The pages' view of the same block. */
inline SHEETSTATE *PagesView(CORESHEET *s)
{
    return (SHEETSTATE *)(void *)s;
}

/* The page entries of a sheet mode (0-2 document, 3 printer) with their
 * titles from the description; the page count is at most 20. */
void BuildPageList(CORESHEET *pState, LONG nSheetMode);

/* Creates the sheet's pages and adds them through compstui; FALSE when
 * compstui refused one (the caller destroys the state).  A page whose
 * procedure PDUIPROC does not export is left out. */
BOOL AddSheetPages(CORESHEET *pState, PROPSHEETUI_INFO *pInfo);

/* The dialog procedure of template nTemplateId's page: every message goes
 * to the PDUIPROC export of the same page. */
INT_PTR ForwardPageProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD nTemplateId);

/* PDUIPROC's page procedure of a template (null when not exported). */
DLGPROC PageProcOf(DWORD nTemplateId);

/* The document sheet entry without a PROPSHEETUI_INFO: the DEVMODE size,
 * or the merge of the header's input into its output. */
LONG DocumentPropertiesNoSheet(PDDOCPROPHEADER *pHeader);

/* The printer gets the image as its DEVMODE when it has none (PRINTER_INFO_2
 * before NT 5, else PRINTER_INFO_8); TRUE when it had one or the set
 * succeeded. */
BOOL GivePrinterDevMode(HANDLE hPrinter, DRVDEVMODE *pImage);
