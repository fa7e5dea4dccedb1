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
/* Writes the index-th box since the reset as a PNG, as it stands on the
 * screen: its caption, the icon its type names (MB_ICONHAND, _QUESTION,
 * _EXCLAMATION, _ASTERISK), its text and its buttons, the default one
 * marked.  FALSE when there are not that many or the file cannot be
 * written. */
PDAPI BOOL PdTestCaptureMessageBox(DWORD index, const char *pngPath);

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

/* ---- driving windows ----
 * Every action goes the way a person's would: input is queued for the
 * calling thread and then the queue is run until it is idle (dialog
 * messages through IsDialogMessageW, mouse messages to the capture window
 * or the window WM_NCHITTEST finds under the point, keys to the focus
 * window). */
/* Modifier keys held during a PdTestKey. */
#define PDKEY_SHIFT 0x0001
#define PDKEY_CONTROL 0x0002
#define PDKEY_ALT 0x0004

/* A left click at a point of the window's client area; the click on a
 * control goes to its centre. */
PDAPI BOOL PdTestClick(HWND hwnd, int x, int y);
PDAPI BOOL PdTestClickControl(HWND hwnd);
PDAPI BOOL PdTestDoubleClick(HWND hwnd, int x, int y);
PDAPI BOOL PdTestRightClick(HWND hwnd, int x, int y);
/* The mouse moved, no button pressed, to a point of the window's client
 * area. */
PDAPI BOOL PdTestMouseMove(HWND hwnd, int x, int y);
/* The left button pressed at a point of the window's client area and held:
 * the press is delivered and the queue run, and the button stays down
 * (timers of a held control run with PdTestAdvanceClock) until
 * PdTestMouseUp lets it go at a point of a window's client area. */
PDAPI BOOL PdTestMouseDown(HWND hwnd, int x, int y);
PDAPI BOOL PdTestMouseUp(HWND hwnd, int x, int y);
/* A key pressed and released with the modifiers held. */
PDAPI BOOL PdTestKey(UINT vk, UINT modifiers);
/* Types each character of the text (keys where the layout has them). */
PDAPI BOOL PdTestType(LPCWSTR text);
/* The state GetKeyState and GetKeyboardState report for a key: 0x80 down,
 * 0x01 toggled. */
PDAPI void PdTestSetKeyState(UINT vk, BYTE state);
/* Moves the virtual clock on (switching it on at the current tick count if
 * it was off), running the timers that fall due on the way in order. */
PDAPI void PdTestAdvanceClock(DWORD ms);
/* Runs the calling thread's queue until it is empty; the messages run. */
PDAPI DWORD PdTestPump(void);
/* Paints what is due and writes the window, its frame, its children and the
 * owned windows over it as a PNG. */
PDAPI BOOL PdTestCaptureWindow(HWND hwnd, const char *pngPath);
/* The window and its descendants, one line each, indented by depth:
 * class, id, text, style, state and rectangle.  Answers the characters
 * needed (with the terminator); writes at most cch of them. */
PDAPI DWORD PdTestDumpWindowTree(HWND hwnd, char *buffer, DWORD cch);

/* ---- the modal script ----
 * Handlers run one per modal loop, first in first out, in the order the
 * dialogs become ready for a person: a modal loop calls the next handler
 * with its dialog once the dialog is shown and idle.  A dialog opened while
 * another starts (from its WM_INITDIALOG, or a message it posts itself) is
 * ready first and takes the handler first.  A modal dialog nothing ends
 * gets the default answer. */
typedef void (*PDDIALOGHANDLER)(HWND hDlg, void *context);
PDAPI void PdTestOnNextDialog(PDDIALOGHANDLER handler, void *context);
/* The handler of every modal dialog that finds no queued handler when it is
 * ready, called as the queued ones are (once a loop); it stays until it is
 * replaced, NULL removes it, or PdTestDialogReset.  What a dialog opened by
 * itself can be answered by. */
PDAPI void PdTestOnAnyDialog(PDDIALOGHANDLER handler, void *context);
/* The default answer (IDCANCEL unless set). */
PDAPI void PdTestSetDefaultDialogAnswer(INT_PTR answer);
/* Forgets queued handlers, the handler of any dialog, the default answer
 * and the broadcast log. */
PDAPI void PdTestDialogReset(void);
/* Modal loops started since the last reset. */
PDAPI DWORD PdTestGetModalCount(void);

/* ---- broadcasts ----
 * Messages sent or posted to HWND_BROADCAST, in order. */
typedef struct _PDBROADCASTLOG {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LPCWSTR pText; /* WM_DEVMODECHANGE/WM_SETTINGCHANGE: the text lParam named, else NULL */
} PDBROADCASTLOG;
PDAPI DWORD PdTestGetBroadcastCount(void);
PDAPI BOOL PdTestGetBroadcast(DWORD index, PDBROADCASTLOG *pOut);
