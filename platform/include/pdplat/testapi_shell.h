/* Test API: the recorders of ShellExecuteW, CreateProcessW, WinHelpW and
 * HtmlHelpW.  Nothing is run or shown; every call is logged with its
 * arguments and answers what the test configured. */
#pragma once
#include <windows.h>

typedef enum _PDSHELLKIND {
    PD_SHELL_EXECUTE = 1, /* ShellExecuteW: pVerb, pFile, pParameters, pDirectory, nShow */
    PD_CREATE_PROCESS,    /* CreateProcessW: pFile (application), pParameters (command line), pDirectory, nShow (wShowWindow, or -1), dwData (flags) */
    PD_WINHELP,           /* WinHelpW: pFile, nCommand, dwData */
    PD_HTMLHELP           /* HtmlHelpW: pFile, nCommand, dwData */
} PDSHELLKIND;

typedef struct _PDSHELLCALL {
    PDSHELLKIND kind;
    HWND hwnd;
    LPCWSTR pVerb;        /* NULL when the caller passed none */
    LPCWSTR pFile;
    LPCWSTR pParameters;
    LPCWSTR pDirectory;
    int nShow;
    UINT nCommand;
    ULONG_PTR dwData;
} PDSHELLCALL;

/* Empties the log and restores the default answers. */
PDAPI void PdShellReset(void);
PDAPI DWORD PdGetShellCallCount(void);
/* The index-th call since the reset; its texts stay valid until the next
 * reset.  FALSE when there are not that many. */
PDAPI BOOL PdGetShellCall(DWORD index, PDSHELLCALL *pOut);

/* ShellExecuteW's answer (default 42; 32 or less is a failure). */
PDAPI void PdSetShellExecuteResult(INT_PTR result);
/* CreateProcessW fails with that error while set (0: it succeeds). */
PDAPI void PdSetCreateProcessError(DWORD error);
/* WinHelpW's answer (default TRUE). */
PDAPI void PdSetWinHelpResult(BOOL result);
/* HtmlHelpW's answer (default a non-null stand-in window; NULL to fail). */
PDAPI void PdSetHtmlHelpResult(HWND result);
