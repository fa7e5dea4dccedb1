// The overlay form lists: host form files and printer forms.
#include "stores/formlist.h"
#include "stores/wmstore.h"
#include "pdtext.h"
#include "system/sysquery.h"

#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// The same count name serves the registry key and the INI section.
const WCHAR kFormCount[] = WSTR("FormCount");

// Entries are numbered from 1, so callers with an index from 0 pass i + 1.
void ValueName(WCHAR *out, DWORD n)
{
    wsprintfW(out, WSTR("Form%d"), (int)n);
}

HKEY CreateListKey(LPCWSTR pszPrinter, LPCWSTR pszDriver)
{
    WCHAR path[600];
    if (!BuildWMarkUserKeyPath(pszPrinter, pszDriver, path, 600))
        return NULL;
    HKEY k = NULL;
    // RegCreateKeyW opens an existing key or creates it, so a first use yields an empty list
    // instead of a failure. The handle stays in the list for saving, and FreeList closes it.
    return RegCreateKeyW(HKEY_CURRENT_USER, path, &k) == ERROR_SUCCESS ? k : NULL;
}

BOOL ReadCount(HKEY k, DWORD *pn)
{
    DWORD type = 0, v = 0, cb = sizeof v;
    // Only the size of four bytes is checked, not the value's type. On failure *pn is untouched,
    // so callers set it to 0 beforehand.
    if (!k || RegQueryValueExW(k, kFormCount, NULL, &type, (BYTE *)&v, &cb) != ERROR_SUCCESS || cb != sizeof v)
        return FALSE;
    *pn = v > FORMLIST_MAX_ENTRIES ? FORMLIST_MAX_ENTRIES : v;
    return TRUE;
}

// A text value of at most cch - 1 characters, terminated by the size read.
BOOL ReadText(HKEY k, DWORD n, WCHAR *out, DWORD cch)
{
    WCHAR name[32];
    ValueName(name, n);
    memset(out, 0, cch * sizeof(WCHAR));
    // One character is held back for the terminator. A stored text longer than that makes the
    // query fail, so it is skipped rather than cut short.
    DWORD type = 0, cb = (cch - 1) * sizeof(WCHAR);
    if (RegQueryValueExW(k, name, NULL, &type, (BYTE *)out, &cb) != ERROR_SUCCESS || type != REG_SZ)
        return FALSE;
    // Registry strings need not be stored with a terminator. For "ab" stored without one, cb is 4
    // and index 2 is set to zero; the limit keeps the index inside the buffer.
    out[cb / sizeof(WCHAR) < cch ? cb / sizeof(WCHAR) : cch - 1] = 0;
    return TRUE;
}

// Writes the texts as Form1.. and the count, then deletes what lies above.
BOOL WriteValues(HKEY k, const WCHAR *const *texts, DWORD n)
{
    if (!k)
        return FALSE;
    // Taken before the count is overwritten, and left at 0 when there was none, in which case
    // nothing is deleted below.
    DWORD old = 0;
    ReadCount(k, &old);
    for (DWORD i = 0; i < n; i++) {
        WCHAR name[32];
        ValueName(name, i + 1);
        DWORD cb = (DWORD)((PdTextLen(texts[i], 1024) + 1) * sizeof(WCHAR));
        if (RegSetValueExW(k, name, 0, REG_SZ, (const BYTE *)texts[i], cb) != ERROR_SUCCESS)
            return FALSE;
    }
    // The count follows the entries, so when writing an entry fails the old count is still in
    // place.
    if (RegSetValueExW(k, kFormCount, 0, REG_DWORD, (const BYTE *)&n, sizeof n) != ERROR_SUCCESS)
        return FALSE;
    // With 5 old entries and 3 new ones this deletes Form4 and Form5.
    for (DWORD i = n; i < old; i++) {
        WCHAR name[32];
        ValueName(name, i + 1);
        RegDeleteValueW(k, name);
    }
    return TRUE;
}

FORMFILEITEM *NewFileItem(LPCWSTR pszPath, const BYTE *pHeader, BOOL bAvailable)
{
    size_t cch = PdTextLen(pszPath, 1024);
    // One block holds the item and, right behind it, its path, so a single LocalFree releases both
    // and pszPath must not be freed or replaced on its own. The zero fill supplies the terminator.
    FORMFILEITEM *it = (FORMFILEITEM *)LocalAlloc(LPTR, sizeof(FORMFILEITEM) + (cch + 1) * sizeof(WCHAR));
    if (!it)
        return NULL;
    it->pszPath = (LPWSTR)(it + 1);
    memcpy(it->pszPath, pszPath, cch * sizeof(WCHAR));
    if (pHeader)
        memcpy(it->Header, pHeader, FORMFILE_HEADER_BYTES);
    it->bAvailable = bAvailable;
    return it;
}

// A new item's pNext is null from the zero-filled allocation, and Append relies on that to end the
// list.
template <class L, class I> void Append(L *pList, I *it)
{
    it->pPrev = pList->pLast;
    if (pList->pLast)
        pList->pLast->pNext = it;
    else
        pList->pFirst = it;
    pList->pLast = it;
}

// Only the neighbours and the list's ends are changed; the item keeps its old links, so the
// callers free it straight away.
template <class L, class I> void Unlink(L *pList, I *it)
{
    if (it->pPrev)
        it->pPrev->pNext = it->pNext;
    else
        pList->pFirst = it->pNext;
    if (it->pNext)
        it->pNext->pPrev = it->pPrev;
    else
        pList->pLast = it->pPrev;
}

// A comma would split a stored entry: it becomes a blank.
void NoCommas(CHAR *p)
{
    for (; *p; p++)
        if (*p == ',')
            *p = ' ';
}

// Closes the list's key and frees its items and the list.
template <class L> BOOL FreeList(L *pList)
{
    if (!pList)
        return FALSE;
    // A list read from the INI file has no key, hence the test.
    if (pList->hKey)
        RegCloseKey(pList->hKey);
    for (auto *it = pList->pFirst; it;) {
        // The link is read before the item that contains it is freed.
        auto *next = it->pNext;
        LocalFree(it);
        it = next;
    }
    LocalFree(pList);
    return TRUE;
}

} // namespace

BOOL ReadFormFileHeader(LPCWSTR pszPath, BYTE *pHeader)
{
    if (!pHeader || !pszPath)
        return FALSE;
    // The caller's buffer must hold FORMFILE_HEADER_BYTES bytes. Anything but FORMHEAD_OK counts
    // as "no form file", without saying why.
    return ReadFormFileHead(pszPath, pHeader, NULL) == FORMHEAD_OK;
}

BOOL IsFormListIniSystem(void)
{
    OSVERSIONINFOW vi;
    // True only on Windows NT 4.0, where the form files are listed in an INI file instead of the
    // registry.
    return GetSystemVersion(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwMajorVersion == 4;
}

void FormListIniPath(WCHAR *pszOut)
{
    WCHAR win[MAX_PATH] = {};
    // The 12 characters held back are a backslash, the 10 of "VTFORM.INI" and the terminator, so a
    // directory of up to 247 characters still fits into MAX_PATH (260).
    UINT n = GetWindowsDirectoryW(win, MAX_PATH - 12);
    // With too small a buffer the function returns the size it needs, not a length. The directory
    // is then dropped and the bare file name remains, which the profile functions look for in the
    // Windows directory.
    if (n >= MAX_PATH - 12)
        n = 0;
    win[n] = 0;
    if (n && win[n - 1] != '\\')
        lstrcatW(win, WSTR("\\"));
    lstrcatW(win, WSTR("VTFORM.INI"));
    PdCopyText(pszOut, MAX_PATH, win);
}

namespace {

// The list of the INI file: "FormCount" (decimal) and "Form%d" from 1.
FORMFILELIST *LoadIniList(FORMFILELIST *l, LPCWSTR pszPrinter)
{
    l->bIniFile = TRUE;
    PdCopyText(l->szSection, 260, pszPrinter ? pszPrinter : WSTR(""), 259);
    WCHAR ini[MAX_PATH];
    FormListIniPath(ini);
    const UINT n = GetPrivateProfileIntW(l->szSection, kFormCount, 0, ini);
    for (UINT i = 1; i <= n && i <= FORMLIST_MAX_ENTRIES; i++) {
        WCHAR key[16], path[260] = {};
        ValueName(key, i);
        GetPrivateProfileStringW(l->szSection, key, WSTR(""), path, 260, ini);
        // Goes through AddFormFileItem, so a file whose header cannot be read now is left out,
        // whereas the registry list keeps the place of a file that cannot be opened.
        if (path[0])
            AddFormFileItem(path, l);
    }
    return l;
}

BOOL SaveIniList(FORMFILELIST *l)
{
    WCHAR ini[MAX_PATH];
    FormListIniPath(ini);
    // The old count must be read before it is replaced, as the loop at the end uses it to find
    // surplus entries.
    const UINT old = GetPrivateProfileIntW(l->szSection, kFormCount, 0, ini);
    UINT n = 0;
    for (FORMFILEITEM *it = l->pFirst; it && n < FORMLIST_MAX_ENTRIES; it = it->pNext) {
        WCHAR key[16];
        // The number is raised before use, so the first entry is Form1 and n ends as the number
        // written.
        ValueName(key, ++n);
        WritePrivateProfileStringW(l->szSection, key, it->pszPath, ini);
    }
    WCHAR count[16];
    wsprintfW(count, WSTR("%u"), n);
    WritePrivateProfileStringW(l->szSection, kFormCount, NULL, ini);
    WritePrivateProfileStringW(l->szSection, kFormCount, count, ini);
    // A null text deletes the key: with 4 old entries and 2 new ones, Form3 and Form4 go.
    for (UINT i = n + 1; i <= old && i <= FORMLIST_MAX_ENTRIES; i++) {
        WCHAR key[16];
        ValueName(key, i);
        WritePrivateProfileStringW(l->szSection, key, NULL, ini);
    }
    return TRUE;
}

} // namespace

FORMFILELIST *LoadFormFileList(void *, LPCWSTR pszPrinter, LPCWSTR pszDriver)
{
    FORMFILELIST *l = (FORMFILELIST *)LocalAlloc(LPTR, sizeof(FORMFILELIST));
    if (!l)
        return NULL;
    // The INI list is told apart later by bIniFile, not by asking the system again, so saving
    // follows the way the list was loaded.
    if (IsFormListIniSystem())
        return LoadIniList(l, pszPrinter);
    l->hKey = CreateListKey(pszPrinter, pszDriver);
    if (!l->hKey) {
        LocalFree(l);
        return NULL;
    }
    DWORD n = 0;
    // Without a count the list is empty but usable: it has its key, so forms can be added and
    // saved.
    if (!ReadCount(l->hKey, &n))
        return l;
    for (DWORD i = 1; i <= n; i++) {
        WCHAR path[521];
        if (!ReadText(l->hKey, i, path, 521) || !path[0])
            continue;
        BYTE header[FORMFILE_HEADER_BYTES];
        if (ReadFormFileHeader(path, header)) {
            FORMFILEITEM *it = NewFileItem(path, header, TRUE);
            if (it)
                Append(l, it);
            continue;
        }
        // A file that cannot be opened now keeps its place; one that opens
        // but is no form file is dropped.
        HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            continue;
        }
        // The item has a zero-filled header and bAvailable FALSE. Its path is written back on
        // saving, so a form on a drive that is offline for the moment is not forgotten.
        FORMFILEITEM *it = NewFileItem(path, NULL, FALSE);
        if (it)
            Append(l, it);
    }
    return l;
}

BOOL SaveFormFileList(FORMFILELIST *pList)
{
    if (!pList)
        return FALSE;
    const WCHAR *texts[FORMLIST_MAX_ENTRIES];
    DWORD n = 0;
    if (pList->bIniFile)
        return SaveIniList(pList);
    // The array only borrows the items' paths, which is enough because WriteValues runs before
    // anything can change the list. Entries beyond the limit are not stored.
    for (FORMFILEITEM *it = pList->pFirst; it && n < FORMLIST_MAX_ENTRIES; it = it->pNext)
        texts[n++] = it->pszPath;
    return WriteValues(pList->hKey, texts, n);
}

BOOL FreeFormFileList(FORMFILELIST *pList)
{
    return FreeList(pList);
}

FORMFILEITEM *AddFormFileItem(LPCWSTR pszPath, FORMFILELIST *pList)
{
    BYTE header[FORMFILE_HEADER_BYTES];
    // The header is read before anything is allocated, so each item added here has one. Unlike
    // AddPrnFormItem, this does not look for an entry that is already there.
    if (!pszPath || !pList || !ReadFormFileHeader(pszPath, header))
        return NULL;
    FORMFILEITEM *it = NewFileItem(pszPath, header, TRUE);
    if (it)
        Append(pList, it);
    return it;
}

BOOL RemoveFormFileItem(FORMFILELIST *pList, FORMFILEITEM *pItem)
{
    if (!pList || !pItem)
        return FALSE;
    // The item must belong to this very list: Unlink moves the list's ends when the item has no
    // neighbour on that side.
    Unlink(pList, pItem);
    LocalFree(pItem);
    return TRUE;
}

PRNFORMLIST *LoadPrnFormList(LPCWSTR pszPrinter, LPCWSTR pszDriver)
{
    PRNFORMLIST *l = (PRNFORMLIST *)LocalAlloc(LPTR, sizeof(PRNFORMLIST));
    if (!l)
        return NULL;
    l->hKey = CreateListKey(pszPrinter, pszDriver);
    if (!l->hKey) {
        LocalFree(l);
        return NULL;
    }
    DWORD n = 0;
    if (!ReadCount(l->hKey, &n))
        return l;
    for (DWORD i = 1; i <= n; i++) {
        WCHAR text[261];
        if (!ReadText(l->hKey, i, text, 261))
            continue;
        CHAR a[600];
        memset(a, 0, sizeof a);
        WideCharToMultiByte(CP_ACP, 0, text, -1, a, (int)sizeof a - 1, NULL, NULL);
        // An entry is "file name,form name,number": "LOGO,Letter,12" gives LOGO, Letter and 12.
        // Cutting at the first and the last comma leaves any others in the form name. With a
        // single comma both pointers are equal, so there is no number and the location is 0.
        char *first = strchr(a, ','), *last = strrchr(a, ',');
        const char *form = "", *loc = "";
        if (first) {
            *first = 0;
            form = first + 1;
            if (last != first) {
                *last = 0;
                loc = last + 1;
            }
        }
        LONG location = 0;
        // A third part that starts with a letter is not taken as a number and gives location 0;
        // otherwise at most 8 characters are converted.
        if (loc[0] && !((loc[0] >= 'A' && loc[0] <= 'Z') || (loc[0] >= 'a' && loc[0] <= 'z'))) {
            char num[9];
            PdCopyText(num, sizeof num, loc);
            location = atoi(num);
        }
        CHAR fname[41];
        PdCopyText(fname, sizeof fname, a);
        // Of stored entries with the same name and number only the first is kept.
        if (FindPrnFormItem(l, fname, location))
            continue;
        PRNFORMITEM *it = AddPrnFormItem(l, fname, location);
        if (!it)
            continue;
        // Whatever was stored had been registered, since SavePrnFormList writes nothing else.
        it->bRegistered = TRUE;
        PdCopyText(it->szFormName, sizeof it->szFormName, form);
    }
    return l;
}

BOOL SavePrnFormList(PRNFORMLIST *pList)
{
    if (!pList)
        return FALSE;
    std::vector<std::basic_string<WCHAR>> texts;
    const WCHAR *ptr[FORMLIST_MAX_ENTRIES];
    DWORD n = 0;
    for (PRNFORMITEM *it = pList->pFirst; it && n < FORMLIST_MAX_ENTRIES; it = it->pNext) {
        // Skipped items take no number, so the stored entries run without gaps.
        if (!it->bRegistered)
            continue;
        CHAR f[41], name[64], a[200];
        PdCopyText(f, sizeof f, it->szFname);
        PdCopyText(name, sizeof name, it->szFormName);
        // Done on local copies, so the list keeps its commas while the stored text can be split
        // again when loaded.
        NoCommas(f);
        NoCommas(name);
        // At most 40 + 63 characters of names, two commas, 11 for the number and the terminator,
        // 117 in all, go into the 200 bytes.
        wsprintfA(a, "%s,%s,%d", f, name, (int)it->nLocation);
        WCHAR w[261];
        memset(w, 0, sizeof w);
        MultiByteToWideChar(CP_ACP, 0, a, -1, w, 260);
        texts.push_back(w);
        n++;
    }
    // The pointers are taken only after the last push_back, because a growing vector moves its
    // strings and would leave earlier pointers dangling.
    for (DWORD i = 0; i < n; i++)
        ptr[i] = texts[i].c_str();
    return WriteValues(pList->hKey, ptr, n);
}

BOOL FreePrnFormList(PRNFORMLIST *pList)
{
    return FreeList(pList);
}

PRNFORMITEM *FindPrnFormItem(PRNFORMLIST *pList, LPCSTR pszFname, LONG nLocation)
{
    if (!pList || !pszFname)
        return NULL;
    CHAR f[41];
    // The name is cut to 40 characters just as AddPrnFormItem cuts it when storing, so a longer
    // name still finds its own entry. Case is ignored, and the number must be equal too.
    PdCopyText(f, sizeof f, pszFname);
    for (PRNFORMITEM *it = pList->pFirst; it; it = it->pNext)
        if (it->nLocation == nLocation && lstrcmpiA(it->szFname, f) == 0)
            return it;
    return NULL;
}

PRNFORMITEM *AddPrnFormItem(PRNFORMLIST *pList, LPCSTR pszFname, LONG nLocation)
{
    // An entry is identified by name and number together: LOGO with 1 and LOGO with 2 can both be
    // in the list, a second LOGO with 1 is refused. Null therefore means a duplicate as well as a
    // null argument or short memory.
    if (!pList || !pszFname || FindPrnFormItem(pList, pszFname, nLocation))
        return NULL;
    PRNFORMITEM *it = (PRNFORMITEM *)LocalAlloc(LPTR, sizeof(PRNFORMITEM));
    if (!it)
        return NULL;
    PdCopyText(it->szFname, sizeof it->szFname, pszFname);
    // bRegistered stays FALSE from the zero fill; a caller that wants the form saved sets it on
    // the returned item.
    it->nLocation = nLocation;
    Append(pList, it);
    return it;
}

BOOL RemovePrnFormItem(PRNFORMLIST *pList, PRNFORMITEM *pItem)
{
    if (!pList || !pItem)
        return FALSE;
    // Unlinked before it is freed, since Unlink reads the item's own links.
    Unlink(pList, pItem);
    LocalFree(pItem);
    return TRUE;
}
