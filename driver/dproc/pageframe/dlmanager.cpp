// Finding, testing for and starting the download manager, and opening
// addresses through the shell.
#include "pdbase.h"
#include "pageframe/dlmanager.h"
#include "model/uimodel.h"
#include "iface/pduiproc_iface.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <shellapi.h>
#include <string.h>

namespace {

// Builds the program's path from its file name and the App Paths entry in the registry, then tests
// or launches that path. GetDLManagerPath is the base: IsInstalledDLManager looks for a file
// there, and StartDLManager asks both before it creates the process. Nothing is cached, so each
// call reads the registry afresh. ShellOpenUrl stands apart and uses none of this.
const WCHAR kAppPaths[] = WSTR("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");
const WCHAR kDefaultFile[] = WSTR("DLMANAGR.EXE");

// The program's file name from the description, in UTF-16.
void DLManagerFile(WCHAR *pszOut, int cchOut)
{
    pszOut[0] = 0;
    const PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi && pUi->szDLManagerFile[0])
        MultiByteToWideChar(CP_ACP, 0, pUi->szDLManagerFile, -1, pszOut, cchOut);
    // A name too long for the buffer can leave it without a terminator, so one is forced.
    pszOut[cchOut - 1] = 0;
    if (!pszOut[0])
        PdCopyText(pszOut, (size_t)cchOut, kDefaultFile);
}

} // namespace

BOOL GetDLManagerPath(LPWSTR pszOut)
{
    if (!pszOut)
        return FALSE;
    pszOut[0] = 0;
    WCHAR file[CONSUMABLES_URL_CHARS + 1];
    DLManagerFile(file, CONSUMABLES_URL_CHARS + 1);

    WCHAR key[DLMANAGER_PATH_CCH];
    DWORD n = 0;
    key[0] = 0;
    if (!PdAppendText(key, DLMANAGER_PATH_CCH, &n, kAppPaths) || !PdAppendText(key, DLMANAGER_PATH_CCH, &n, file))
        return FALSE;
    HKEY hKey = NULL;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    WCHAR dir[DLMANAGER_PATH_CCH + 1] = {};
    // One character is held back from the query and dir starts zeroed, so a value stored without
    // its terminator still ends: 1040 of the 1042 bytes are offered.
    DWORD type = 0, cb = sizeof dir - sizeof(WCHAR);
    LONG rc = RegQueryValueExW(hKey, WSTR("Path"), NULL, &type, (BYTE *)dir, &cb);
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return FALSE;

    // Joined in a local buffer, so pszOut stays empty when a part does not fit.
    WCHAR path[DLMANAGER_PATH_CCH];
    n = 0;
    path[0] = 0;
    size_t len = PdTextLen(dir, DLMANAGER_PATH_CCH);
    BOOL ok = PdAppendText(path, DLMANAGER_PATH_CCH, &n, dir);
    // Testing len first keeps an empty value from reading before dir.
    if (ok && len && dir[len - 1] != '\\')
        ok = PdAppendText(path, DLMANAGER_PATH_CCH, &n, WSTR("\\"));
    if (ok)
        ok = PdAppendText(path, DLMANAGER_PATH_CCH, &n, file);
    if (!ok)
        return FALSE;
    PdCopyText(pszOut, DLMANAGER_PATH_CCH, path);
    return TRUE;
}

PDEXPORT BOOL WINAPI IsInstalledDLManager(void)
{
    WCHAR path[DLMANAGER_PATH_CCH];
    if (!GetDLManagerPath(path) || !path[0])
        return FALSE;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(path, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(h);
    return TRUE;
}

BOOL StartDLManager(void)
{
    if (!IsInstalledDLManager())
        return FALSE;
    WCHAR path[DLMANAGER_PATH_CCH];
    if (!GetDLManagerPath(path))
        return FALSE;
    // The path goes in quotes: unquoted, a folder name with a blank would
    // let a program named after the part before the blank run instead.
    WCHAR cmd[DLMANAGER_PATH_CCH + 3];
    DWORD n = 0;
    cmd[0] = 0;
    PdAppendText(cmd, DLMANAGER_PATH_CCH + 3, &n, WSTR("\""));
    PdAppendText(cmd, DLMANAGER_PATH_CCH + 3, &n, path);
    PdAppendText(cmd, DLMANAGER_PATH_CCH + 3, &n, WSTR("\""));
    STARTUPINFOW si;
    memset(&si, 0, sizeof si);
    PROCESS_INFORMATION pi;
    memset(&pi, 0, sizeof pi);
    // CreateProcessW may write into its command line, so cmd must be a writable array.
    BOOL ok = CreateProcessW(NULL, cmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
    if (ok) {
        // Closing the handles does not end the program; nothing here waits for it.
        if (pi.hThread)
            CloseHandle(pi.hThread);
        if (pi.hProcess)
            CloseHandle(pi.hProcess);
    }
    return ok;
}

BOOL ShellOpenUrl(HWND hOwner, LPCWSTR pszTarget)
{
    WCHAR dir[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH, dir);
    // A result of MAX_PATH or more is the size needed, not a length, so dir is passed only when it
    // was filled.
    HINSTANCE r = ShellExecuteW(hOwner, WSTR("open"), pszTarget, NULL, n && n < MAX_PATH ? dir : NULL, SW_SHOW);
    return (INT_PTR)r > 32;
}
