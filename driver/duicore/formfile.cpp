// Overlay form files: the header, the user's form list and the two
// print-time steps.
#include "formfile.h"
#include "printtime.h"
#include "uicore.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "userreg/userkey.h"

#include <string.h>

namespace {


const WCHAR kFormCount[] = WSTR("FormCount");

BOOL ReadDword(HKEY hKey, LPCWSTR pszName, DWORD *pValue)
{
    DWORD type = 0, cb = sizeof(DWORD), v = 0;
    if (RegQueryValueExW(hKey, pszName, NULL, &type, (LPBYTE)&v, &cb) != ERROR_SUCCESS || cb != sizeof(DWORD))
        return FALSE;
    *pValue = v;
    return TRUE;
}

void FormValueName(DWORD n, LPWSTR pszOut)
{
    FormatStringW(pszOut, WSTR("Form%d"), (int)n);
}

// The path of value Form<n> into 260 characters (a value of 520 bytes at
// most); FALSE when it cannot be read.
BOOL ReadFormPath(HKEY hKey, DWORD n, LPWSTR pszPath)
{
    WCHAR name[32];
    FormValueName(n, name);
    WCHAR buf[261];
    memset(buf, 0, sizeof buf);
    DWORD type = 0, cb = 520;
    if (RegQueryValueExW(hKey, name, NULL, &type, (LPBYTE)buf, &cb) != ERROR_SUCCESS)
        return FALSE;
    buf[260] = 0;
    memcpy(pszPath, buf, 260 * sizeof(WCHAR));
    pszPath[259] = 0;
    return TRUE;
}

BOOL WriteFormPath(HKEY hKey, DWORD n, LPCWSTR pszPath)
{
    WCHAR name[32];
    FormValueName(n, name);
    DWORD cb = (DWORD)((lstrlenW(pszPath) + 1) * sizeof(WCHAR));
    return RegSetValueExW(hKey, name, 0, REG_SZ, (const BYTE *)pszPath, cb) == ERROR_SUCCESS;
}

}  // namespace

void BuildFormFileHeader(FORMFILEHEADER *h, LPCWSTR pszFormName, const OEMDEV *pOem)
{
    memset(h, 0, sizeof *h);
    memcpy(h->achMagic, FORMFILE_MAGIC, 4);
    h->wVersion = FORMFILE_VERSION;
    h->wHeaderSize = FORMFILE_HEADER_SIZE;
    // The name in the system code page when it converts without a default
    // character, reads back as it is (a best-fit character, as the yen sign
    // in the Japanese code page, does not) and fits its field whole (a
    // double-byte code page's name of more than 31 characters would be cut
    // inside a character); else in UTF-16.
    CHAR ansi[4 * FORMFILE_NAME_CCH];
    memset(ansi, 0, sizeof ansi);
    BOOL usedDefault = FALSE;
    LPCWSTR name = pszFormName ? pszFormName : WSTR("");
    int cch = lstrlenW(name);
    if (cch > FORMFILE_NAME_CCH - 1)
        cch = FORMFILE_NAME_CCH - 1;
    int n = cch ? WideCharToMultiByte(CP_ACP, 0, name, cch, ansi, sizeof ansi - 1, "?", &usedDefault) : 1;
    if (cch && n > 0 && n <= FORMFILE_NAME_CCH - 1 && !usedDefault) {
        WCHAR back[FORMFILE_NAME_CCH];
        int m = MultiByteToWideChar(CP_ACP, 0, ansi, n, back, FORMFILE_NAME_CCH);
        if (m != cch || memcmp(back, name, (size_t)cch * sizeof(WCHAR)) != 0)
            n = 0;
    }
    if (n > 0 && n <= FORMFILE_NAME_CCH - 1 && !usedDefault) {
        memcpy(h->szFormName, ansi, FORMFILE_NAME_CCH - 1);
    } else {
        for (int i = 0; i < FORMFILE_NAME_CCH - 1 && name[i]; ++i)
            h->szFormNameW[i] = name[i];
    }
    if (pOem) {
        h->nPaperWidth = pOem->sizOutPaper.cx;
        h->nPaperHeight = pOem->sizOutPaper.cy;
        h->wColor = pOem->nColorMode == 1 ? 1 : 2;
        h->wOrientation = pOem->nOrientation == 2 ? 2 : 1;
        h->wResolution = (WORD)pOem->nResoH;
    }
}

BOOL ReadFormFileHeader(const BYTE *pData, DWORD cbData, FORMFILEHEADER *pHeader, DWORD *pcbHeader)
{
    return ParseFormFileHeader(pData, cbData, pHeader, pcbHeader) == FORMHEAD_OK;
}

BOOL BuildFormListKeyPath(HANDLE hPrinter, LPWSTR pszPath, LPWSTR pszPrinter, LPWSTR pszDriver)
{
    if (!GetPrinterAndDriverName(hPrinter, pszPrinter, pszDriver))
        return FALSE;
    WCHAR part[REG_PRINTER_NAME_CCH];
    if (GetRegPrinterName(pszPrinter, NULL, part) != 0)
        return FALSE;
    const WCHAR *vendor = PdModule()->Model.szMakerName;
    if (lstrlenW(vendor) + lstrlenW(pszDriver) + lstrlenW(part) + 12 > 260)
        return FALSE;
    FormatStringW(pszPath, WSTR("Software\\%s\\%s\\%s"), vendor, pszDriver, part);
    return TRUE;
}

BOOL RegisterFormFile(HANDLE hPrinter, const OEMDEV *pOem, LPWSTR pszPath)
{
    if (pszPath)
        pszPath[0] = 0;
    if (!pOem || !pOem->bCreateForm)
        return FALSE;
    WCHAR path[260], printer[260], driver[260];
    if (!BuildFormListKeyPath(hPrinter, path, printer, driver))
        return FALSE;
    HKEY hKey = NULL;
    if (CreateUserRegKey(path, &hKey) != 0)
        return FALSE;
    RegCloseKey(hKey);
    hKey = NULL;

    PduiprocFormApi form;
    PdIfaceBindLoaded(&form, LoadUIProc());
    PFN_GetFormFileName ask = form.GetFormFileName;
    if (!ask)
        return FALSE;
    FORMNAMEPARAM *param = (FORMNAMEPARAM *)LocalAlloc(LPTR, sizeof(FORMNAMEPARAM));
    if (!param)
        return FALSE;
    param->pszVendor = PdModule()->Model.szMakerName;
    param->pszPrinter = printer;
    param->pszDriver = driver;
    param->hwndOwner = GetActiveWindow();
    BOOL ok = FALSE;
    if (ask(param) && param->szPath[0]) {
        param->szPath[259] = 0;
        param->szFormName[63] = 0;
        ok = CreateUserRegKey(path, &hKey) == 0;
    }
    DWORD count = 0;
    // The list must take the file before the file is made: a count that is
    // there but cannot be read leaves every file as it was.  A list never
    // written yet (no count at all) is empty: the first form is Form1.
    if (ok) {
        DWORD type = 0, cb = 0;
        const LONG there = RegQueryValueExW(hKey, kFormCount, NULL, &type, NULL, &cb);
        ok = there == ERROR_FILE_NOT_FOUND || ReadDword(hKey, kFormCount, &count);
    }
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (ok) {
        hFile = CreateFileW(param->szPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
        ok = hFile != INVALID_HANDLE_VALUE;
    }
    if (ok) {
        DWORD found = 0;
        WCHAR other[260];
        for (DWORD i = 1; i <= count && !found; ++i)
            if (ReadFormPath(hKey, i, other) && lstrcmpiW(other, param->szPath) == 0)
                found = i;
        if (!found) {
            ok = WriteFormPath(hKey, count + 1, param->szPath);
            DWORD n = count + 1;
            ok = ok && RegSetValueExW(hKey, kFormCount, 0, REG_DWORD, (const BYTE *)&n, sizeof n) == ERROR_SUCCESS;
        } else {
            // The chosen file becomes the list's last entry, where the page
            // start looks for it; the entry it displaces takes its place.
            if (found != count && ReadFormPath(hKey, count, other))
                ok = WriteFormPath(hKey, found, other) && WriteFormPath(hKey, count, param->szPath);
            ok = ok &&
                 RegSetValueExW(hKey, kFormCount, 0, REG_DWORD, (const BYTE *)&count, sizeof count) == ERROR_SUCCESS;
        }
    }
    if (ok) {
        FORMFILEHEADER header;
        BuildFormFileHeader(&header, param->szFormName, pOem);
        DWORD written = 0;
        ok = SetFilePointer(hFile, 0, NULL, FILE_BEGIN) == 0 &&
             WriteFile(hFile, &header, sizeof header, &written, NULL) && written == sizeof header;
    }
    if (hKey)
        RegCloseKey(hKey);
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    if (ok && pszPath)
        memcpy(pszPath, param->szPath, 260 * sizeof(WCHAR));
    LocalFree(param);
    return ok;
}

BOOL HandFormFileOver(HDC hdc, LPCWSTR pszPath)
{
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    if (SetFilePointer(hFile, FORMFILE_HEADER_SIZE, NULL, FILE_BEGIN) != FORMFILE_HEADER_SIZE) {
        CloseHandle(hFile);
        return FALSE;
    }
    LONGLONG handle = (LONGLONG)(LONG_PTR)hFile;
    if (!SendXlEscape(hdc, XLESC_SETFORMFILE, &handle, sizeof handle)) {
        CloseHandle(hFile);
        return FALSE;
    }
    return TRUE;
}

BOOL OpenFormFileForPage(HANDLE hPrinter, HDC hdc, const BYTE *pCopy)
{
    const OEMDEV *oem = (const OEMDEV *)(pCopy + PDEVAT_OEMDEV);
    LONGLONG held = CopyLongLong(pCopy, PDEVAT_FORMFILE);
    if (!oem->bCreateForm || (held != -1 && held != 0))
        return FALSE;
    WCHAR path[260], printer[260], driver[260], file[260];
    if (!BuildFormListKeyPath(hPrinter, path, printer, driver))
        return FALSE;
    HKEY hKey = NULL;
    if (OpenUserRegKey(path, KEY_READ, &hKey) != 0)
        return FALSE;
    DWORD count = 0;
    BOOL ok = ReadDword(hKey, kFormCount, &count) && count > 0 && ReadFormPath(hKey, count, file);
    RegCloseKey(hKey);
    return ok && HandFormFileOver(hdc, file);
}
