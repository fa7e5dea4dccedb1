/* Test API: answers for the file dialogs.  Each GetOpenFileNameW or
 * GetSaveFileNameW takes the next queued answer once it is shown: the
 * name is typed into its file-name field and OK pressed (a NULL answer
 * presses Cancel), so the dialog's checks and the hook's CDN_FILEOK run as
 * for a person.  With the queue empty the dialog runs in the modal loop
 * like any dialog (PdTestOnNextDialog). */
#pragma once
#include <windows.h>

PDAPI void PdTestQueueFileDialogAnswer(LPCWSTR path);
/* Empties the queue and the log. */
PDAPI void PdTestFileDialogReset(void);

/* Every file dialog closed since the last reset, in order: its title as
 * shown, whether it saves, and the full path its OK gave (empty when it
 * was cancelled).  The texts stay valid until the next reset. */
typedef struct _PDFILEDIALOGLOG {
    LPCWSTR pTitle;
    BOOL bSave;
    LPCWSTR pPath;
} PDFILEDIALOGLOG;
PDAPI DWORD PdTestGetFileDialogCount(void);
/* FALSE when fewer dialogs were closed. */
PDAPI BOOL PdTestGetFileDialog(DWORD index, PDFILEDIALOGLOG *pOut);
