// Overlay form files: the header check, the body loaded into a byte store,
// the registered form of a job found under the job owner's key, and the
// first captured page written into a form file being created.
#include "pdbase.h"
#include "control/overlay.h"
#include "control/ownerreg.h"
#include "userreg/formhead.h"
#include "userreg/userkey.h"
#include "system/prnquery.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct FileCloser {
    HANDLE h;
    ~FileCloser()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

HANDLE OpenForRead(LPCWSTR pszPath)
{
    return CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
}

size_t WideLen(const WCHAR *p, size_t cchMax)
{
    size_t n = 0;
    while (n < cchMax && p[n])
        n++;
    return n;
}

// Appends a text to a bounded wide buffer (always terminated).
void Append(WCHAR *pOut, size_t cchOut, size_t *pLen, const WCHAR *psz, size_t cchMax = 0x7FFF)
{
    size_t n = WideLen(psz, cchMax);
    for (size_t i = 0; i < n && *pLen + 1 < cchOut; i++)
        pOut[(*pLen)++] = psz[i];
    pOut[*pLen] = 0;
}

const WCHAR *SkipBackslashes(const WCHAR *p)
{
    while (*p == '\\')
        p++;
    return p;
}

// The job owner's key of a path, opened for reading only (nothing is
// created): HKEY_USERS\<SID of the thread's or the process's token user>,
// else HKEY_CURRENT_USER.  The one place this file touches the registry's
// user hives.
DWORD OpenJobOwnerKey(LPCWSTR pszSubKey, HKEY *phKey)
{
    HANDLE hToken = NULL;
    BOOL haveToken = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &hToken);
    if (!haveToken && GetLastError() == ERROR_NO_TOKEN)
        haveToken = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &hToken);
    if (haveToken) {
        WCHAR sid[192];
        DWORD cch = 192;
        DWORD err = GetTokenSidString(hToken, sid, &cch);
        CloseHandle(hToken);
        if (err == NO_ERROR) {
            WCHAR path[192 + 1 + FORMFILE_KEY_CCH];
            size_t len = 0;
            Append(path, sizeof path / sizeof path[0], &len, sid);
            Append(path, sizeof path / sizeof path[0], &len, WSTR("\\"));
            Append(path, sizeof path / sizeof path[0], &len, pszSubKey);
            return (DWORD)RegOpenKeyExW(HKEY_USERS, path, 0, KEY_READ, phKey);
        }
    }
    return (DWORD)RegOpenKeyExW(HKEY_CURRENT_USER, pszSubKey, 0, KEY_READ, phKey);
}

// The registry form of a printer name: a client-side-rendering queue name
// ("CSR|server\queue") becomes the server and the queue's driver-side
// printer name; a name that cannot be resolved stands as it is.
void ResolveOwnerPrinterName(const WCHAR *pszName, WCHAR *pOut, size_t cchOut, size_t *pLen)
{
    WCHAR real[FORMFILE_KEY_CCH];
    if (GetRealPrinterName(pszName, NULL, real, FORMFILE_KEY_CCH) == ERROR_SUCCESS && real[0])
        Append(pOut, cchOut, pLen, real);
    else
        Append(pOut, cchOut, pLen, pszName);
}

// The form's name from a form file's start, when the file begins with the
// magic and holds the name's field (its version or size may be damaged).
void FormNameAtStart(LPCWSTR pszPath, WCHAR szOut[FORMFILE_NAME_CCH + 1])
{
    szOut[0] = 0;
    FileCloser f{OpenForRead(pszPath)};
    BYTE start[FORMFILE_HEADER_V1_SIZE];
    DWORD got = 0;
    if (f.h != INVALID_HANDLE_VALUE && ReadFileFully(f.h, start, sizeof start, &got) && got == sizeof start &&
        memcmp(start, FORMFILE_MAGIC, 4) == 0)
        FormHeaderNameOf(start, sizeof start, szOut);
}

// A form's page as the body check reads it: from the byte store.
DWORD ReadStoreBytes(void *pContext, DWORD dwOffset, void *pv, DWORD cb)
{
    DWORD got = 0;
    return ((XlByteStore *)pContext)->ReadAt(dwOffset, pv, cb, &got) ? got : 0;
}

// The page's length into the header of a form file being created, where
// the header keeps it; the file pointer is left there.
BOOL RecordPageLength(HANDLE h, DWORD cbPage)
{
    BYTE bytes[8];
    FormPageLengthBytes(cbPage, bytes);
    DWORD put = 0;
    return SetFilePointer(h, FORMFILE_PAGE_LENGTH_AT, NULL, FILE_BEGIN) == FORMFILE_PAGE_LENGTH_AT &&
           WriteFile(h, bytes, sizeof bytes, &put, NULL) && put == sizeof bytes;
}

// Cuts a form file being created back to nothing: a header without its
// body must not pass for a form.
void DiscardFormFile(HANDLE h)
{
    if (SetFilePointer(h, 0, NULL, FILE_BEGIN) != INVALID_SET_FILE_POINTER)
        SetEndOfFile(h);
}

}  // namespace

BOOL ReadFileFully(HANDLE hFile, void *pv, DWORD cb, DWORD *pcbRead)
{
    DWORD total = 0;
    while (total < cb) {
        DWORD got = 0;
        if (!ReadFile(hFile, (BYTE *)pv + total, cb - total, &got, NULL)) {
            *pcbRead = total;
            return FALSE;
        }
        if (!got)
            break;
        total += got;
    }
    *pcbRead = total;
    return TRUE;
}

BOOL ReadFormHeader(LPCWSTR pszPath, BYTE pHeader[FORMFILE_HEADER_MAX])
{
    return ReadFormFileHead(pszPath, pHeader, NULL) == FORMHEAD_OK;
}

void FormFaultText(const XLFORMFAULT *pFault, WCHAR *pszOut, size_t cchOut)
{
    size_t len = 0;
    if (!cchOut)
        return;
    pszOut[0] = 0;
    Append(pszOut, cchOut, &len, WSTR("The overlay form "));
    if (pFault->szName[0]) {
        Append(pszOut, cchOut, &len, WSTR("\""));
        Append(pszOut, cchOut, &len, pFault->szName);
        Append(pszOut, cchOut, &len, WSTR("\" ("));
        Append(pszOut, cchOut, &len, pFault->szPath);
        Append(pszOut, cchOut, &len, WSTR(")"));
    } else {
        Append(pszOut, cchOut, &len, pFault->szPath);
    }
    const WCHAR *why;
    // Where a garbled page goes wrong, as a decimal file offset.
    WCHAR at[16];
    size_t nAt = 0;
    {
        WCHAR digits[12];
        int nd = 0;
        DWORD v = pFault->dwBodyAt;
        do {
            digits[nd++] = (WCHAR)('0' + v % 10);
            v /= 10;
        } while (v && nd < 11);
        while (nd)
            at[nAt++] = digits[--nd];
        at[nAt] = 0;
    }
    switch (pFault->eCheck) {
    case FORMHEAD_NOFILE: why = WSTR("its file cannot be opened."); break;
    case FORMHEAD_NOTFORM: why = WSTR("its file is no overlay form (it does not begin with a form's header)."); break;
    case FORMHEAD_DAMAGED: why = WSTR("its file is damaged (its header is cut short or of an unknown version)."); break;
    case FORMHEAD_OK:
        switch (pFault->eBody) {
        case XLBODY_EMPTY: why = WSTR("its file holds no page (it ends with its header)."); break;
        case XLBODY_CUT: why = WSTR("its file is damaged (its page is cut short)."); break;
        case XLBODY_GARBLED: why = WSTR("its file is damaged (its page is garbled at byte "); break;
        case XLBODY_BADDATA: why = WSTR("its file is damaged (a picture's data on its page does not decode at byte "); break;
        default: why = WSTR("its file cannot be read."); break;
        }
        break;
    default: why = WSTR("its file cannot be read."); break;
    }
    Append(pszOut, cchOut, &len, WSTR(" cannot be printed: "));
    Append(pszOut, cchOut, &len, why);
    if (pFault->eCheck == FORMHEAD_OK && (pFault->eBody == XLBODY_GARBLED || pFault->eBody == XLBODY_BADDATA)) {
        Append(pszOut, cchOut, &len, at);
        Append(pszOut, cchOut, &len, WSTR(")."));
    }
    Append(pszOut, cchOut, &len,
           WSTR(" The document was not printed: make the form again, or choose another on the Overlay page."));
}

BOOL LoadFormBody(LPCWSTR pszPath, WORD cbHeader, XlByteStore *pStore)
{
    FileCloser f{OpenForRead(pszPath)};
    if (f.h == INVALID_HANDLE_VALUE || SetFilePointer(f.h, cbHeader, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return FALSE;
    BYTE *buf = (BYTE *)malloc(FORMFILE_PIECE);
    if (!buf)
        return FALSE;
    BOOL ok = FALSE;
    DWORD offset = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFileFully(f.h, buf, FORMFILE_PIECE, &got))
            break;
        if (got && !pStore->WriteAt(offset, buf, got))
            break;
        if (got > 0xFFFFFFFFu - offset)
            break;   // a body the store's offsets cannot hold
        offset += got;
        if (got < FORMFILE_PIECE) {
            ok = TRUE;
            break;
        }
    }
    free(buf);
    return ok;
}

BOOL GetPrinterDriverName(LPCWSTR pszPrinter, WCHAR szOut[PRN_DRIVER_NAME_CCH])
{
    memset(szOut, 0, PRN_DRIVER_NAME_CCH * sizeof(WCHAR));
    HANDLE h = NULL;
    if (!OpenPrinterW((LPWSTR)pszPrinter, &h, NULL))
        return FALSE;
    BOOL ok = QueryPrnDriverName(h, szOut) && szOut[0];
    ClosePrinter(h);
    return ok;
}

void BuildUserKeyPath(LPCWSTR pszVendor, LPCWSTR pszDriver, LPCWSTR pszPrinter, WCHAR szOut[FORMFILE_KEY_CCH])
{
    size_t len = 0;
    szOut[0] = 0;
    Append(szOut, FORMFILE_KEY_CCH, &len, WSTR("Software\\"));
    Append(szOut, FORMFILE_KEY_CCH, &len, pszVendor ? pszVendor : WSTR(""));
    Append(szOut, FORMFILE_KEY_CCH, &len, WSTR("\\"));
    Append(szOut, FORMFILE_KEY_CCH, &len, pszDriver);
    Append(szOut, FORMFILE_KEY_CCH, &len, WSTR("\\"));
    Append(szOut, FORMFILE_KEY_CCH, &len, SkipBackslashes(pszPrinter));
}

DWORD OpenJobOwnerPrinterKey(LPCWSTR pszPrinterName, HKEY *phKey)
{
    *phKey = NULL;
    if (!pszPrinterName)
        return ERROR_INVALID_PARAMETER;
    // The printer name in the form the spooler knows it: a printer on a
    // server keeps its two leading backslashes for the driver query.
    const WCHAR *name = SkipBackslashes(pszPrinterName);
    WCHAR work[FORMFILE_KEY_CCH];
    size_t len = 0;
    work[0] = 0;
    bool remote = false;
    for (const WCHAR *p = name; p < pszPrinterName + 260 && *p; p++)
        remote = remote || *p == '\\';
    if (remote)
        Append(work, FORMFILE_KEY_CCH, &len, WSTR("\\\\"));
    ResolveOwnerPrinterName(name, work, FORMFILE_KEY_CCH, &len);

    WCHAR driver[PRN_DRIVER_NAME_CCH];
    if (!GetPrinterDriverName(work, driver))
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    WCHAR key[FORMFILE_KEY_CCH];
    BuildUserKeyPath(DescVendorName(), driver, work, key);
    return OpenJobOwnerKey(key, phKey);
}

BOOL LoadJobOverlayForm(XLPDEV *pdev, XlByteStore *pStore, XLFORMFAULT *pFault, FORMFILEHEADER *pHeader)
{
    if (pFault)
        memset(pFault, 0, sizeof *pFault);
    if (pHeader)
        memset(pHeader, 0, sizeof *pHeader);
    const OEMDEV *o = PdevOem(pdev);
    if (!pStore || o->nFormListPos < 0)
        return FALSE;

    HKEY hKey = NULL;
    if (OpenJobOwnerPrinterKey(pdev->szPrinterName, &hKey) != ERROR_SUCCESS)
        return FALSE;
    WCHAR value[16] = WSTR("Form");
    {
        // "Form%d" with the 1-based list position.
        WCHAR digits[8];
        int nd = 0;
        for (LONG n = o->nFormListPos + 1; n > 0 && nd < 7; n /= 10)
            digits[nd++] = (WCHAR)('0' + n % 10);
        int k = 4;
        while (nd)
            value[k++] = digits[--nd];
        value[k] = 0;
    }
    WCHAR path[FORMFILE_PATH_CCH + 1];
    memset(path, 0, sizeof path);
    DWORD type = 0, cb = FORMFILE_PATH_CCH * sizeof(WCHAR);
    LSTATUS st = RegQueryValueExW(hKey, value, NULL, &type, (LPBYTE)path, &cb);
    RegCloseKey(hKey);
    if (st != ERROR_SUCCESS || type != REG_SZ || !path[0])
        return FALSE;

    // A form registered for the position is the one the person chose: when
    // it cannot be loaded, the fault names it.
    BYTE header[FORMFILE_HEADER_MAX];
    DWORD cbHeader = 0;
    FORMHEADCHECK check = ReadFormFileHead(path, header, &cbHeader);
    XLBODYCHECK body = XLBODY_WHOLE;
    DWORD at = 0;
    if (check == FORMHEAD_OK) {
        pStore->Empty();
        // The page is read through once, before the job sends any of it:
        // the device stops at a page that ends inside an operator, and the
        // person gets an error sheet in place of the document.
        if (LoadFormBody(path, (WORD)cbHeader, pStore)) {
            // The length the header records (a form the driver wrote) says
            // whether the page is all there, where it may have been cut.
            DWORD recorded = 0;
            const BOOL known = FormHeaderPageLength(header, cbHeader, &recorded);
            const DWORD have = pStore->Length();
            if (known && have && have < recorded) {
                body = XLBODY_CUT;
                at = have;
            } else if (known && have > recorded) {
                body = XLBODY_GARBLED;
                at = recorded;
            } else {
                body = XlCheckPageBody(ReadStoreBytes, pStore, have, &at);
                if (body == XLBODY_WHOLE) {
                    if (pHeader)
                        ParseFormFileHeader(header, cbHeader, pHeader, NULL);
                    return TRUE;
                }
            }
        }
    }
    if (pFault) {
        memcpy(pFault->szPath, path, sizeof pFault->szPath);
        pFault->eCheck = check;
        pFault->eBody = body;
        pFault->dwBodyAt = cbHeader + at;
        FormNameAtStart(path, pFault->szName);
    }
    return FALSE;
}

BOOL WriteFormFile(XLPDEV *pdev, const XLBYTERUN *pPage)
{
    if (pdev->hFormFile == -1)
        return FALSE;
    HANDLE h = (HANDLE)(ULONG_PTR)pdev->hFormFile;
    pdev->hFormFile = -1;   // the handle is this call's now, and closed by it
    if (!pPage || !pPage->pStore) {
        CloseHandle(h);
        return FALSE;
    }
    BYTE *buf = (BYTE *)malloc(FORMFILE_PIECE);
    BOOL ok = buf != NULL;
    DWORD done = 0;
    while (ok && done < pPage->cbLength) {
        DWORD want = pPage->cbLength - done;
        if (want > FORMFILE_PIECE)
            want = FORMFILE_PIECE;
        DWORD got = 0;
        if (!pPage->pStore->ReadAt(pPage->dwOffset + done, buf, want, &got) || got != want) {
            ok = FALSE;
            break;
        }
        for (DWORD w = 0; w < got;) {
            DWORD put = 0;
            if (!WriteFile(h, buf + w, got - w, &put, NULL) || !put) {
                ok = FALSE;
                break;
            }
            w += put;
        }
        done += got;
    }
    free(buf);
    // The file ends with the page (a file handed over longer keeps nothing
    // of what it held after it), and the length comes last: a form whose
    // page was not all written records none.
    if (ok)
        ok = SetEndOfFile(h) && RecordPageLength(h, done);
    if (!ok)
        DiscardFormFile(h);
    CloseHandle(h);
    return ok;
}
