/* The download manager, an outside program installed on its own and found
 * through the App Paths key of the 32-bit registry view, and the shell's
 * opening of web addresses and files.  Nothing here shows a message: a
 * program that is not installed makes its buttons hide or disable. */
#pragma once
#include "pdbase.h"

#define DLMANAGER_PATH_CCH 520

/* The program's full path into pszOut (520 characters): the "Path" value of
 * its App Paths key with a backslash added when it has none, then the file
 * name ("DLFileName" of the description, "DLMANAGR.EXE" when that is empty).
 * Empty when the key or value is missing; FALSE then or when the path does
 * not fit. */
BOOL GetDLManagerPath(LPWSTR pszOut);
/* TRUE when a file lies at that path (export; the device module binds it). */
/* Starts the program when it is installed, its path quoted as the command
 * line; CreateProcessW's result, 0 when it is not installed. */
BOOL StartDLManager(void);
/* ShellExecuteW "open" of an address or file with the current folder as
 * working folder and SW_SHOW; TRUE when the shell answers above 32. */
BOOL ShellOpenUrl(HWND hOwner, LPCWSTR pszTarget);
