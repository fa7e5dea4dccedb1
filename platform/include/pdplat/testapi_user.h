/* Test API: message boxes, common-controls start-up.
 * Linux only; tests set the platform's state through these and read it back. */
#pragma once
#include <windows.h>

/* ---- message boxes ----
 * MessageBoxW takes its answers from a queue, first in first out; with the
 * queue empty it answers the box's default button (MB_DEFBUTTONn of its
 * buttons).  Every box shown is logged with its owner, caption, text and
 * type. */
/* Queues one answer (IDOK, IDYES, ...). */
PDAPI void PdQueueMessageBoxAnswer(int answer);
/* Empties the answer queue and the log. */
PDAPI void PdMessageBoxReset(void);
/* Boxes shown since the last reset. */
PDAPI DWORD PdGetMessageBoxCount(void);

typedef struct _PDMESSAGEBOXLOG {
    HWND hOwner;
    LPCWSTR pCaption; /* as shown: a null caption shows "Error" */
    LPCWSTR pText;    /* a null text shows empty */
    UINT uType;
    int nAnswer;
} PDMESSAGEBOXLOG;
/* The index-th box since the reset; its texts stay valid until the next
 * reset.  FALSE when there are not that many. */
PDAPI BOOL PdGetMessageBox(DWORD index, PDMESSAGEBOXLOG *pOut);

/* ---- common-controls start-up ----
 * Calls of InitCommonControls and InitCommonControlsEx since the last
 * reset: their number, the union of the classes asked for, and how many
 * of them ran inside an activation context. */
typedef struct _PDCOMMONCONTROLSLOG {
    DWORD nInitCalls;   /* InitCommonControls */
    DWORD nInitExCalls; /* InitCommonControlsEx that succeeded */
    DWORD dwICC;
    DWORD nUnderActCtx;
} PDCOMMONCONTROLSLOG;
PDAPI void PdCommonControlsReset(void);
PDAPI void PdGetCommonControlsLog(PDCOMMONCONTROLSLOG *pOut);
