// Overlay form files: the header, the user's form list and the
// print-time steps: a form begun at the document start, handed to the
// renderer again at a page start, and put in its file whole at the end.
#include "formfile.h"
#include "printtime.h"
#include "uicore.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "userreg/userkey.h"

#include "base/pdfile.h"

#include <string.h>

#include <mutex>
#include <vector>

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
        // The paper the form's page is drawn on: the document's.  An output
        // paper of another size chosen while the form is made only fits the
        // page to the sheet as it prints; the page kept in the form is the
        // document's, and a later job fits the form from this paper.
        h->nPaperWidth = pOem->sizPaper.cx;
        h->nPaperHeight = pOem->sizPaper.cy;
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

namespace {

// A form a document began: the file the person chose, and the working file
// in the temporary folder that the renderer writes the page into.
struct FormInProgress {
    HDC hdc;
    WCHAR szPath[260];
    WCHAR szWork[MAX_PATH];
};

// The forms begun and not yet finished, one a DC: the spooler prints several
// jobs at once on threads of one process.
std::mutex s_FormsLock;
std::vector<FormInProgress> s_Forms;

// The DC's form taken out of the table (its record into *pOut); FALSE when
// it began none.
BOOL TakeForm(HDC hdc, FormInProgress *pOut)
{
    std::lock_guard<std::mutex> lock(s_FormsLock);
    for (size_t i = 0; i < s_Forms.size(); ++i) {
        if (s_Forms[i].hdc != hdc)
            continue;
        *pOut = s_Forms[i];
        s_Forms.erase(s_Forms.begin() + (std::ptrdiff_t)i);
        return TRUE;
    }
    return FALSE;
}

BOOL FindForm(HDC hdc, FormInProgress *pOut)
{
    std::lock_guard<std::mutex> lock(s_FormsLock);
    for (const FormInProgress &f : s_Forms)
        if (f.hdc == hdc) {
            *pOut = f;
            return TRUE;
        }
    return FALSE;
}

BOOL KeepForm(const FormInProgress &f)
{
    std::lock_guard<std::mutex> lock(s_FormsLock);
    try {
        s_Forms.push_back(f);
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

// The list's count: TRUE when it is there as a number, or not there at all
// (a list never written yet is empty).  A count that is there but cannot be
// read leaves the list and every file as they are.
BOOL ReadFormCount(HKEY hKey, DWORD *pCount)
{
    *pCount = 0;
    DWORD type = 0, cb = 0;
    const LONG there = RegQueryValueExW(hKey, kFormCount, NULL, &type, NULL, &cb);
    return there == ERROR_FILE_NOT_FOUND || ReadDword(hKey, kFormCount, pCount);
}

// The chosen file as the list's last entry: added, or moved there from its
// place (the entry it displaces takes that place).
BOOL ListFormPath(HKEY hKey, DWORD count, LPCWSTR pszPath)
{
    DWORD found = 0;
    WCHAR other[260];
    for (DWORD i = 1; i <= count && !found; ++i)
        if (ReadFormPath(hKey, i, other) && lstrcmpiW(other, pszPath) == 0)
            found = i;
    if (!found) {
        DWORD n = count + 1;
        return WriteFormPath(hKey, n, pszPath) &&
               RegSetValueExW(hKey, kFormCount, 0, REG_DWORD, (const BYTE *)&n, sizeof n) == ERROR_SUCCESS;
    }
    BOOL ok = TRUE;
    if (found != count && ReadFormPath(hKey, count, other))
        ok = WriteFormPath(hKey, found, other) && WriteFormPath(hKey, count, pszPath);
    return ok && RegSetValueExW(hKey, kFormCount, 0, REG_DWORD, (const BYTE *)&count, sizeof count) == ERROR_SUCCESS;
}

// The working file's bytes when they are a whole form: a version-2 header
// that records the length of the page behind it, and that page.  Null
// otherwise; LocalFree frees them.
BYTE *ReadWholeForm(LPCWSTR pszWork, DWORD *pcb)
{
    *pcb = 0;
    HANDLE h = CreateFileW(pszWork, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return NULL;
    LARGE_INTEGER size;
    BYTE *data = NULL;
    DWORD got = 0;
    if (GetFileSizeEx(h, &size) && size.QuadPart > FORMFILE_HEADER_SIZE && size.QuadPart <= 0x7FFFFFFF)
        data = (BYTE *)LocalAlloc(LMEM_FIXED, (SIZE_T)size.QuadPart);
    if (data) {
        const DWORD cb = (DWORD)size.QuadPart;
        while (got < cb) {
            DWORD n = 0;
            if (!ReadFile(h, data + got, cb - got, &n, NULL) || !n)
                break;
            got += n;
        }
    }
    CloseHandle(h);
    DWORD cbHeader = 0, cbPage = 0;
    if (data && got == (DWORD)size.QuadPart && ParseFormFileHeader(data, got, NULL, &cbHeader) == FORMHEAD_OK &&
        cbHeader == FORMFILE_HEADER_SIZE && FormHeaderPageLength(data, cbHeader, &cbPage) && cbPage &&
        cbPage == got - cbHeader) {
        *pcb = got;
        return data;
    }
    if (data)
        LocalFree(data);
    return NULL;
}

}  // namespace

BOOL BeginFormFile(HANDLE hPrinter, HDC hdc, const OEMDEV *pOem)
{
    // A form this DC began and never finished (its document aborted) goes
    // first.
    DropFormFile(hdc);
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
    // The list must be able to take the form before one is begun.
    DWORD count = 0;
    ok = ok && ReadFormCount(hKey, &count);
    if (hKey)
        RegCloseKey(hKey);
    // The page goes into a working file of the temporary folder: the chosen
    // file keeps what it holds until the form is whole.
    FormInProgress f;
    memset(&f, 0, sizeof f);
    f.hdc = hdc;
    WCHAR folder[MAX_PATH];
    const DWORD n = ok ? GetTempPathW(MAX_PATH, folder) : 0;
    ok = n > 0 && n < MAX_PATH && GetTempFileNameW(folder, WSTR("zfo"), 0, f.szWork) != 0;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    if (ok) {
        hFile = CreateFileW(f.szWork, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, NULL);
        ok = hFile != INVALID_HANDLE_VALUE;
    }
    if (ok) {
        FORMFILEHEADER header;
        BuildFormFileHeader(&header, param->szFormName, pOem);
        DWORD written = 0;
        ok = WriteFile(hFile, &header, sizeof header, &written, NULL) && written == sizeof header;
    }
    if (hFile != INVALID_HANDLE_VALUE)
        CloseHandle(hFile);
    if (ok) {
        memcpy(f.szPath, param->szPath, sizeof f.szPath);
        ok = KeepForm(f);
    }
    if (!ok && f.szWork[0])
        DeleteFileW(f.szWork);
    LocalFree(param);
    // The working file goes to this job's renderer now.
    return ok && HandFormFileOver(hdc, f.szWork);
}

BOOL HandFormFileOver(HDC hdc, LPCWSTR pszPath)
{
    HANDLE hFile = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    // Behind the header, and nothing after it: the page is written whole.
    if (SetFilePointer(hFile, FORMFILE_HEADER_SIZE, NULL, FILE_BEGIN) != FORMFILE_HEADER_SIZE ||
        !SetEndOfFile(hFile)) {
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
    (void)hPrinter;
    const OEMDEV *oem = (const OEMDEV *)(pCopy + PDEVAT_OEMDEV);
    LONGLONG held = CopyLongLong(pCopy, PDEVAT_FORMFILE);
    if (!oem->bCreateForm || (held != -1 && held != 0))
        return FALSE;
    // Only the form this document began: with none (its file dialog was
    // not answered), no other form is written into.
    FormInProgress f;
    return FindForm(hdc, &f) && HandFormFileOver(hdc, f.szWork);
}

BOOL FinishFormFile(HANDLE hPrinter, HDC hdc)
{
    FormInProgress f;
    if (!TakeForm(hdc, &f))
        return FALSE;
    DWORD cb = 0;
    BYTE *data = ReadWholeForm(f.szWork, &cb);
    DeleteFileW(f.szWork);
    if (!data)
        return FALSE;
    WCHAR path[260], printer[260], driver[260];
    HKEY hKey = NULL;
    DWORD count = 0;
    BOOL ok = BuildFormListKeyPath(hPrinter, path, printer, driver) && CreateUserRegKey(path, &hKey) == 0 &&
              ReadFormCount(hKey, &count);
    // The form reaches its file whole or not at all (the file keeps what it
    // held), and is listed once it is there.
    ok = ok && PdWriteWholeFile(f.szPath, data, cb);
    ok = ok && ListFormPath(hKey, count, f.szPath);
    if (hKey)
        RegCloseKey(hKey);
    LocalFree(data);
    return ok;
}

void DropFormFile(HDC hdc)
{
    FormInProgress f;
    if (TakeForm(hdc, &f))
        DeleteFileW(f.szWork);
}
