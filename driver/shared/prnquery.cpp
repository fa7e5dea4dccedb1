// The printer's name and driver name from a printer handle.
#include "pdbase.h"
#include "prnquery.h"
#include "pdtext.h"
#include <string.h>

namespace {

// A spooler record of one level into a new local block; null on failure.
template <class GET> BYTE *ReadRecord(GET get)
{
    // The first call passes no buffer and serves only to learn the size, so its result is ignored;
    // need stays 0 if the spooler reports none.
    DWORD need = 0;
    get(NULL, 0, &need);
    if (need == 0 || need > 0x10000)
        return NULL;
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, need);
    // There is no second try: a record that has outgrown the block by now gives null.
    if (buf && !get(buf, need, &need)) {
        LocalFree(buf);
        buf = NULL;
    }
    return buf;
}

} // namespace

BOOL QueryPrnName(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut)
{
    if (!pszOut || !cchOut)
        return FALSE;
    BYTE *rec = ReadRecord([&](BYTE *b, DWORD cb, DWORD *pNeed) { return GetPrinterW(hPrinter, 1, b, cb, pNeed); });
    if (!rec)
        return FALSE;
    const PRINTER_INFO_1W *info = (const PRINTER_INFO_1W *)rec;
    BOOL ok = info->pName != NULL;
    // pName points into the record's own block, so the name must be copied out before the block is
    // freed.
    if (ok)
        PdCopyText(pszOut, cchOut, (LPCWSTR)info->pName);
    LocalFree(rec);
    return ok;
}

BOOL QueryPrnDriverName(HANDLE hPrinter, LPWSTR pszOut)
{
    if (!pszOut)
        return FALSE;
    // Cleared before the query, so a failure leaves an empty name; QueryPrnName leaves its buffer
    // untouched in that case.
    memset(pszOut, 0, PRN_DRIVER_NAME_CCH * sizeof(WCHAR));
    BYTE *rec = ReadRecord(
        [&](BYTE *b, DWORD cb, DWORD *pNeed) { return GetPrinterDriverW(hPrinter, NULL, 1, b, cb, pNeed); });
    if (!rec)
        return FALSE;
    const DRIVER_INFO_1W *info = (const DRIVER_INFO_1W *)rec;
    BOOL ok = info->pName != NULL;
    if (ok)
        PdCopyText(pszOut, PRN_DRIVER_NAME_CCH, (LPCWSTR)info->pName);
    LocalFree(rec);
    return ok;
}
