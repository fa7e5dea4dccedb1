/* Test API: driving property sheets the way a person does, and the log of
 * PSM_CHANGED.  Each verb clicks (through the window test API) and then
 * runs the queue until it is idle. */
#pragma once
#include <windows.h>
#include <commctrl.h>

/* Clicks the tab of the page with that index; FALSE when there is none. */
PDAPI BOOL PdTestSheetClickTab(HWND hSheet, int index);
/* Clicks the tab whose text is the title (compared without regard to
 * case); FALSE when no tab has it. */
PDAPI BOOL PdTestSheetClickTabTitle(HWND hSheet, LPCWSTR title);
/* Clicks one of the sheet's buttons: IDOK, IDCANCEL, PD_IDC_PSAPPLY or
 * IDHELP.  FALSE when the sheet has no such button or it is disabled. */
PDAPI BOOL PdTestSheetPressButton(HWND hSheet, int id);

/* Every PSM_CHANGED a sheet received, in order. */
typedef struct _PDPSCHANGEDLOG {
    HWND hSheet;
    HWND hPage;  /* wParam of the message */
    int nPage;   /* the page's index in the sheet, -1 when it names no page */
} PDPSCHANGEDLOG;
PDAPI void PdTestSheetLogReset(void);
PDAPI DWORD PdTestSheetGetChangedCount(void);
PDAPI BOOL PdTestSheetGetChanged(DWORD index, PDPSCHANGEDLOG *pOut);
