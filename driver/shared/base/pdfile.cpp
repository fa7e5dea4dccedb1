// The files the driver writes for a person, as other programs write them.
#include "pdbase.h"
#include "base/pdfile.h"
#include <string.h>

namespace {

// Writes all of the bytes to h; FALSE with the system's error.
BOOL WriteAll(HANDLE h, const BYTE *p, DWORD cb)
{
    while (cb) {
        DWORD n = 0;
        if (!WriteFile(h, p, cb, &n, nullptr)) return FALSE;
        if (!n) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        p += n;
        cb -= n;
    }
    return TRUE;
}

// Keeps the system's error of a failed step across the clean-up after it.
BOOL Failed(DWORD err)
{
    SetLastError(err);
    return FALSE;
}

// The same, after the file made for a link's target (made) is gone again.
BOOL Dropped(LPCWSTR made, DWORD err)
{
    if (made) DeleteFileW(made);
    return Failed(err);
}

size_t Length(LPCWSTR s)
{
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

// Writes the bytes into the file at pszPath in place: its room made first
// (a longer file given its new length: a full disk fails before a byte
// changes), then the bytes from its start, then its length cut to theirs.
BOOL WriteInPlace(LPCWSTR pszPath, const BYTE *p, DWORD cb)
{
    HANDLE h = CreateFileW(pszPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER size = {}, to = {}, zero = {};
    to.QuadPart = cb;
    BOOL ok = GetFileSizeEx(h, &size);
    if (ok && to.QuadPart > size.QuadPart) ok = SetFilePointerEx(h, to, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    ok = ok && SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) && WriteAll(h, p, cb) &&
         SetFilePointerEx(h, to, nullptr, FILE_BEGIN) && SetEndOfFile(h) && FlushFileBuffers(h);
    DWORD err = GetLastError();
    CloseHandle(h);
    return ok ? TRUE : Failed(err);
}

// Writes the bytes into the device or pipe at pszPath.
BOOL WriteInto(LPCWSTR pszPath, const BYTE *p, DWORD cb)
{
    HANDLE h = CreateFileW(pszPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    BOOL ok = WriteAll(h, p, cb);
    DWORD err = GetLastError();
    CloseHandle(h);
    return ok ? TRUE : Failed(err);
}

// Makes the file the bytes are written into beside place: place's name, a
// dot and six characters no file of the folder has (a file of the person's
// own, "NAME.part" say, is never taken).  Its handle, or
// INVALID_HANDLE_VALUE with the system's error.
HANDLE MakeTemp(LPCWSTR place, WCHAR *temp)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static volatile LONG s_made;
    const size_t n = Length(place);
    memcpy(temp, place, n * sizeof(WCHAR));
    temp[n] = '.';
    temp[n + 7] = 0;
    for (int tries = 0; tries < 100; tries++) {
        // The process, the time and a count of the names drawn, mixed: two
        // writers at once draw different names, and a name taken is drawn
        // again.
        unsigned long long v = ((unsigned long long)GetCurrentProcessId() << 32) ^ GetTickCount64() ^
                               (unsigned long long)InterlockedIncrement(&s_made) << 20;
        v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
        v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
        v ^= v >> 31;
        for (int i = 1; i <= 6; i++) {
            temp[n + i] = (WCHAR)kChars[v % 62];
            v /= 62;
        }
        HANDLE t = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (t != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return t;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

BOOL PdWriteWholeFile(LPCWSTR pszPath, const void *pvData, DWORD cbData)
{
    if (!pszPath || !pszPath[0] || (!pvData && cbData)) return Failed(ERROR_INVALID_PARAMETER);
    const BYTE *p = (const BYTE *)pvData;
    // What is there, every link followed: its kind, its names and where it is.
    WCHAR place[MAX_PATH + 8];
    bool earlier = false, inPlace = false, made = false;
    HANDLE h = CreateFileW(pszPath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        const DWORD type = GetFileType(h);
        BY_HANDLE_FILE_INFORMATION info;
        WCHAR final[MAX_PATH + 8];
        const DWORD n = type == FILE_TYPE_DISK ? GetFinalPathNameByHandleW(h, final, MAX_PATH + 8, 0) : 0;
        const BOOL known = type == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
        const DWORD err = GetLastError();
        CloseHandle(h);
        if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) return WriteInto(pszPath, p, cbData);
        if (!known || !n || n >= MAX_PATH + 8) return Failed(known && n ? ERROR_FILENAME_EXCED_RANGE : err);
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return Failed(ERROR_ACCESS_DENIED);
        // "\\?\C:\..." is the file's own path "C:\...".
        const WCHAR *path = final;
        if (n > 4 && final[0] == '\\' && final[1] == '\\' && final[2] == '?' && final[3] == '\\') path += 4;
        if (Length(path) >= MAX_PATH) return Failed(ERROR_FILENAME_EXCED_RANGE);
        memcpy(place, path, (Length(path) + 1) * sizeof(WCHAR));
        earlier = true;
        inPlace = info.nNumberOfLinks > 1;
    } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
        const DWORD attrs = GetFileAttributesW(pszPath);
        if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
            const size_t n = Length(pszPath);
            if (n >= MAX_PATH) return Failed(ERROR_FILENAME_EXCED_RANGE);
            memcpy(place, pszPath, (n + 1) * sizeof(WCHAR));
        } else {
            // A link to a file not there yet: the file is made where it
            // leads (the link stays a link), and is gone again when the
            // bytes do not reach it.
            HANDLE c = CreateFileW(pszPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (c == INVALID_HANDLE_VALUE) return FALSE;
            made = GetLastError() != ERROR_ALREADY_EXISTS;
            WCHAR final[MAX_PATH + 8];
            const DWORD n = GetFinalPathNameByHandleW(c, final, MAX_PATH + 8, 0);
            const DWORD err = GetLastError();
            CloseHandle(c);
            const WCHAR *path = final;
            if (n > 4 && final[0] == '\\' && final[1] == '\\' && final[2] == '?' && final[3] == '\\') path += 4;
            // Where the system cannot name it, it is written through the
            // link, its room made first.
            if (!n || n >= MAX_PATH + 8 || Length(path) >= MAX_PATH)
                return made ? WriteInPlace(pszPath, p, cbData) : Failed(n ? ERROR_FILENAME_EXCED_RANGE : err);
            memcpy(place, path, (Length(path) + 1) * sizeof(WCHAR));
            earlier = true;
        }
    } else {
        return FALSE;
    }
    if (inPlace) return WriteInPlace(place, p, cbData);

    WCHAR temp[MAX_PATH + 16];
    HANDLE t = MakeTemp(place, temp);
    if (t == INVALID_HANDLE_VALUE) {
        // A folder that takes no new file, holding a file the person may
        // write: the file is written in place, as any program writes it.
        if (GetLastError() == ERROR_ACCESS_DENIED && earlier && !made) return WriteInPlace(place, p, cbData);
        return Dropped(made ? place : nullptr, GetLastError());
    }
    BOOL ok = WriteAll(t, p, cbData) && FlushFileBuffers(t);
    DWORD err = GetLastError();
    if (!CloseHandle(t) && ok) {
        ok = FALSE;
        err = GetLastError();
    }
    if (ok) {
        ok = earlier ? ReplaceFileW(place, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                     : MoveFileExW(temp, place, 0);
        if (!ok) err = GetLastError();
    }
    if (!ok) {
        DeleteFileW(temp);
        return Dropped(made ? place : nullptr, err);
    }
    return TRUE;
}
