// The shared settings questions (see settingsvc.h).
#include "pdbase.h"
#include "settings/settingsvc.h"
#include "pdtext.h"
#include <string.h>

namespace {

// Answers whether a program is the spreadsheet, from the running process's path or from a stored
// name, and reads printer, driver and job records from the spooler. The three record readers only
// wrap their spooler call in a lambda; sizing, allocation and retries all happen in ReadRecord,
// and the caller owns the block it returns.
const WCHAR kSpreadsheet[] = WSTR("EXCEL.EXE");
const size_t kSpreadsheetLen = ARRAYSIZE(kSpreadsheet) - 1;

template <class GET> BYTE *ReadRecord(GET get, DWORD cbMin, DWORD *pcb)
{
    if (pcb)
        *pcb = 0;
    DWORD need = 0;
    get(NULL, 0, &need);
    for (int tries = 0; tries < 4; tries++) {
        // Checked again on each round, since a retry brings a new size from the spooler.
        if (need == 0 || need < cbMin || need > SPOOL_RECORD_MAX)
            return NULL;
        BYTE *buf = (BYTE *)LocalAlloc(LPTR, need);
        if (!buf)
            return NULL;
        DWORD more = 0;
        if (get(buf, need, &more)) {
            if (pcb)
                *pcb = need;
            return buf;
        }
        LocalFree(buf);
        // Another round is worth it only if the record grew between the two calls; requiring a
        // larger size keeps the same request from being repeated.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || more <= need)
            return NULL;
        need = more;
    }
    return NULL;
}

} // namespace

BOOL IsSpreadsheetProgram(void)
{
    WCHAR path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    // A result of MAX_PATH means the path was cut, so its end is not the real file name.
    if (n == 0 || n >= MAX_PATH)
        return FALSE;
    path[n] = 0;
    DWORD base = n;
    // Steps back to the start of the file name: for C:\Apps\excel.exe, n is 17 and base stops at
    // 8, leaving 9 characters to compare.
    while (base > 0 && path[base - 1] != '\\' && path[base - 1] != '/' && path[base - 1] != ':')
        base--;
    return PdTextEqualI(path + base, n - base, kSpreadsheet, kSpreadsheetLen);
}

BOOL IsSpreadsheetAppName(const WCHAR *pszAppName16)
{
    if (!pszAppName16)
        return FALSE;
    size_t n = PdTextLen(pszAppName16, 15);
    return PdTextEqualI(pszAppName16, n, kSpreadsheet, kSpreadsheetLen);
}

BYTE *ReadPrinterRecord(HANDLE hPrinter, DWORD level, DWORD cbMin, DWORD *pcb)
{
    return ReadRecord([&](BYTE *b, DWORD cb, DWORD *pNeed) { return GetPrinterW(hPrinter, level, b, cb, pNeed); },
                      cbMin, pcb);
}

BYTE *ReadDriverRecord(HANDLE hPrinter, DWORD level, DWORD cbMin, DWORD *pcb)
{
    return ReadRecord(
        [&](BYTE *b, DWORD cb, DWORD *pNeed) { return GetPrinterDriverW(hPrinter, NULL, level, b, cb, pNeed); },
        cbMin, pcb);
}

BYTE *ReadJobRecord(HANDLE hPrinter, DWORD nJobId, DWORD level, DWORD cbMin, DWORD *pcb)
{
    return ReadRecord([&](BYTE *b, DWORD cb, DWORD *pNeed) { return GetJobW(hPrinter, nJobId, level, b, cb, pNeed); },
                      cbMin, pcb);
}
