// Capture stores in memory chunks or a temporary file, and the arrays of
// captured runs.
#include "pdbase.h"
#include "control/capstore.h"
#include "xlout/xlsink.h"

#include <stdio.h>
#include <string.h>

namespace {

// Moves the file pointer; FALSE when it cannot be moved.
bool SeekTo(HANDLE h, DWORD dwOffset)
{
    // The offset is widened to 64 bits unsigned, so a position of 2 GB or more does not turn into
    // a negative distance.
    LARGE_INTEGER d, pos;
    d.QuadPart = (LONGLONG)dwOffset;
    return SetFilePointerEx(h, d, &pos, FILE_BEGIN) != FALSE;
}

// A memory store of one zero-filled chunk.
bool InitMemoryStore(CAPSTORE *s)
{
    s->ppChunks = (BYTE **)XlAllocMem(sizeof(BYTE *), TRUE);
    if (!s->ppChunks)
        return false;
    s->ppChunks[0] = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, TRUE);
    if (!s->ppChunks[0]) {
        XlFreeMem(s->ppChunks);
        s->ppChunks = NULL;
        return false;
    }
    s->cChunks = 1;
    s->cbCapacity = CAPSTORE_CHUNK;
    return true;
}

// Leaves a memory store empty but usable: with the table, count and capacity all cleared, the next
// write allocates chunks again through GrowCaptureStore.
void FreeChunks(CAPSTORE *s)
{
    if (s->ppChunks) {
        for (WORD i = 0; i < s->cChunks; i++)
            XlFreeMem(s->ppChunks[i]);
        XlFreeMem(s->ppChunks);
    }
    s->ppChunks = NULL;
    s->cChunks = 0;
    s->cbCapacity = 0;
}

}  // namespace

// ---- stores ----------------------------------------------------------------------

HANDLE CreateCaptureFile(DWORD dwId, WCHAR pszPath[MAX_PATH])
{
    WCHAR dir[MAX_PATH];
    DWORD n = GetTempPathW(MAX_PATH, dir);
    // GetTempPathW answers 0 on failure, otherwise a length without the terminator. The path ends
    // in a backslash, so the name can follow at index n directly.
    if (n == 0 || n > CAPSTORE_MAX_TEMP_DIR)
        return INVALID_HANDLE_VALUE;
    // Only the low 24 bits of the id reach the name; the file is made
    // exclusively, and a name already taken (another job's store, a store
    // left behind) moves on to the next running number.
    for (DWORD k = 0; k < CAPSTORE_NAME_TRIES; k++) {
        // The longest form with a two-digit number is 14 characters plus the terminator. For id
        // 0x12ABCDEF the first try is zpabcdef.tmp and the second zpabcdef01.tmp.
        char name[16];
        if (k == 0)
            snprintf(name, sizeof name, "zp%06x.tmp", (unsigned)(dwId & 0xFFFFFF));
        else
            snprintf(name, sizeof name, "zp%06x%02x.tmp", (unsigned)(dwId & 0xFFFFFF), (unsigned)k);
        memcpy(pszPath, dir, n * sizeof(WCHAR));
        size_t i = 0;
        for (; name[i] && n + i < MAX_PATH - 1; i++)
            pszPath[n + i] = (WCHAR)(BYTE)name[i];
        pszPath[n + i] = 0;
        HANDLE h = CreateFileW(pszPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        DWORD err = GetLastError();
        // Only a taken name is worth another number; any other error ends the search, and the
        // caller gets an empty path with the invalid handle.
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS)
            break;
    }
    pszPath[0] = 0;
    return INVALID_HANDLE_VALUE;
}

// Any kind other than CAPSTORE_FILE gives a memory store. The caller owns the result and ends it
// with FreeCaptureStore, which also deletes the temporary file.
CAPSTORE *CreateCaptureStore(DWORD dwId, WORD wKind)
{
    CAPSTORE *s = (CAPSTORE *)XlAllocMem(sizeof(CAPSTORE), TRUE);
    if (!s)
        return NULL;
    // The zero-filled allocation would leave 0 here, while the other functions recognise a closed
    // file only by INVALID_HANDLE_VALUE.
    s->hFile = INVALID_HANDLE_VALUE;
    if (wKind == CAPSTORE_FILE) {
        s->wKind = CAPSTORE_FILE;
        s->hFile = CreateCaptureFile(dwId, s->szPath);
        if (s->hFile == INVALID_HANDLE_VALUE) {
            XlFreeMem(s);
            return NULL;
        }
        return s;
    }
    s->wKind = CAPSTORE_MEMORY;
    if (!InitMemoryStore(s)) {
        XlFreeMem(s);
        return NULL;
    }
    return s;
}

// Empties the store. With bKeep the open file or the chunks stay for reuse. Without it, a memory
// store can still grow again on the next write, but a file store has lost its file and refuses
// writes from then on.
void ResetCaptureStore(CAPSTORE *s, BOOL bKeep)
{
    if (!s)
        return;
    s->cbData = 0;
    if (s->wKind == CAPSTORE_FILE) {
        if (s->hFile == INVALID_HANDLE_VALUE)
            return;
        if (bKeep) {
            if (SeekTo(s->hFile, 0))
                SetEndOfFile(s->hFile);
        } else {
            // The handle must be closed first: the file was opened without delete sharing, so
            // DeleteFileW would fail while it is open.
            CloseHandle(s->hFile);
            s->hFile = INVALID_HANDLE_VALUE;
            DeleteFileW(s->szPath);
            s->szPath[0] = 0;
        }
        return;
    }
    if (!bKeep)
        FreeChunks(s);
}

void FreeCaptureStore(CAPSTORE *s)
{
    if (!s)
        return;
    ResetCaptureStore(s, FALSE);
    XlFreeMem(s);
}

// All or nothing: the new table and its extra chunks are complete before the store is touched, so
// a failure leaves the old chunks, count and capacity valid. It never shrinks a store and leaves
// cbData alone.
BOOL GrowCaptureStore(CAPSTORE *s, DWORD cbWanted)
{
    if (!s || s->wKind != CAPSTORE_MEMORY)
        return FALSE;
    // Rounds up to whole chunks, so CAPSTORE_CHUNK + 1 bytes need 2. The sum is 64-bit because a
    // size near 4 GB would wrap in a DWORD.
    ULONGLONG need = ((ULONGLONG)cbWanted + CAPSTORE_CHUNK - 1) / CAPSTORE_CHUNK;
    if (need <= s->cChunks)
        return TRUE;
    if (need > 0xFFFF)
        return FALSE;   // a store holds less than 4 GB
    BYTE **table = (BYTE **)XlAllocMem((SIZE_T)need * sizeof(BYTE *), TRUE);
    if (!table)
        return FALSE;
    if (s->cChunks)
        memcpy(table, s->ppChunks, s->cChunks * sizeof(BYTE *));
    // The chunks that exist never move: only the table is new.
    WORD have = s->cChunks;
    for (WORD i = have; i < (WORD)need; i++) {
        table[i] = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, TRUE);
        if (!table[i]) {
            // Only the chunks added here are freed; the earlier entries are still owned by the
            // store's present table.
            for (WORD j = have; j < i; j++)
                XlFreeMem(table[j]);
            XlFreeMem(table);
            return FALSE;
        }
    }
    XlFreeMem(s->ppChunks);
    s->ppChunks = table;
    s->cChunks = (WORD)need;
    // The capacity is a DWORD, so a product of 4 GB or more is held at 0xFFFFFFFF instead of
    // wrapping to a small number.
    s->cbCapacity = (DWORD)(need * CAPSTORE_CHUNK < 0xFFFFFFFFull ? need * CAPSTORE_CHUNK : 0xFFFFFFFFull);
    return TRUE;
}

// Overwrites or extends at any offset. A memory store grows before the first byte is copied, so it
// takes the whole block or nothing; a file store may keep the first part of a failed write.
BOOL WriteCaptureStore(CAPSTORE *s, DWORD dwOffset, const void *pv, DWORD cb)
{
    if (!s || !pv || cb == 0)
        return FALSE;
    // Keeps end from wrapping: offset 0xFFFFFFF0 with 0x0F bytes ends at 0xFFFFFFFF and passes,
    // with 0x10 bytes it is refused.
    if ((ULONGLONG)dwOffset + cb > 0xFFFFFFFFull)
        return FALSE;
    const DWORD end = dwOffset + cb;
    const BYTE *pb = (const BYTE *)pv;
    if (s->wKind == CAPSTORE_FILE) {
        if (s->hFile == INVALID_HANDLE_VALUE || !SeekTo(s->hFile, dwOffset))
            return FALSE;
        DWORD left = cb;
        while (left) {
            DWORD done = 0;
            // WriteFile may take less than asked, hence the loop; a success with 0 bytes counts as
            // failure, or the loop would not end.
            if (!WriteFile(s->hFile, pb, left, &done, NULL) || done == 0 || done > left) {
                // What reached the file counts towards the data length.
                if (cb - left > 0 && dwOffset + (cb - left) > s->cbData)
                    s->cbData = dwOffset + (cb - left);
                return FALSE;
            }
            pb += done;
            left -= done;
        }
    } else {
        if (end > s->cbCapacity && !GrowCaptureStore(s, end))
            return FALSE;
        DWORD at = dwOffset, left = cb;
        while (left) {
            // A block may cross chunks: 25 bytes written 10 before a chunk's end become a piece of
            // 10 there and one of 15 at the start of the next.
            DWORD in = at % CAPSTORE_CHUNK;
            DWORD piece = CAPSTORE_CHUNK - in < left ? CAPSTORE_CHUNK - in : left;
            memcpy(s->ppChunks[at / CAPSTORE_CHUNK] + in, pb, piece);
            pb += piece;
            at += piece;
            left -= piece;
        }
    }
    // Overwriting inside the data leaves the length as it is.
    if (end > s->cbData)
        s->cbData = end;
    return TRUE;
}

BOOL AppendCaptureStore(CAPSTORE *s, const void *pv, DWORD cb)
{
    return s && WriteCaptureStore(s, s->cbData, pv, cb);
}

// A read past the end is cut short and still succeeds, so callers must look at *pcbRead: with 100
// bytes stored, 20 asked at offset 90 give TRUE and 10. An offset at or beyond the end fails.
BOOL ReadCaptureStore(CAPSTORE *s, DWORD dwOffset, void *pv, DWORD cb, DWORD *pcbRead)
{
    if (pcbRead)
        *pcbRead = 0;
    if (!s || !pv || cb == 0 || dwOffset >= s->cbData)
        return FALSE;
    DWORD avail = s->cbData - dwOffset;
    DWORD want = cb < avail ? cb : avail;
    BYTE *pb = (BYTE *)pv;
    DWORD got = 0;
    if (s->wKind == CAPSTORE_FILE) {
        if (s->hFile == INVALID_HANDLE_VALUE || !SeekTo(s->hFile, dwOffset))
            return FALSE;
        while (got < want) {
            DWORD n = 0;
            if (!ReadFile(s->hFile, pb + got, want - got, &n, NULL))
                return FALSE;
            if (n == 0)
                break;
            got += n;
        }
    } else {
        DWORD at = dwOffset;
        while (got < want) {
            DWORD c = at / CAPSTORE_CHUNK;
            if (c >= s->cChunks || !s->ppChunks[c])
                break;
            DWORD in = at % CAPSTORE_CHUNK;
            DWORD piece = CAPSTORE_CHUNK - in < want - got ? CAPSTORE_CHUNK - in : want - got;
            memcpy(pb + got, s->ppChunks[c] + in, piece);
            got += piece;
            at += piece;
        }
    }
    if (pcbRead)
        *pcbRead = got;
    return TRUE;
}

// Works in pieces of at most one chunk. Each read and write sets its own position, so source and
// target may be the same file store, as when a run is copied to its end. After a failure the
// pieces already written stay in the target.
BOOL CopyCaptureStore(CAPSTORE *pSource, DWORD dwOffset, CAPSTORE *pTarget, DWORD dwTargetOffset, DWORD cb)
{
    if (!pSource || !pTarget || dwOffset >= pSource->cbData)
        return FALSE;
    if (cb == 0)
        return TRUE;
    BYTE *buf = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, FALSE);
    if (!buf)
        return FALSE;
    BOOL ok = FALSE;
    DWORD done = 0;
    while (true) {
        DWORD want = cb - done < CAPSTORE_CHUNK ? cb - done : CAPSTORE_CHUNK;
        DWORD got = 0;
        // A short read just continues from the new offset; running out of source before cb bytes
        // ends here with FALSE.
        if (!ReadCaptureStore(pSource, dwOffset + done, buf, want, &got) || got == 0)
            break;
        if (!WriteCaptureStore(pTarget, dwTargetOffset + done, buf, got))
            break;
        done += got;
        if (done == cb) {
            ok = TRUE;
            break;
        }
    }
    XlFreeMem(buf);
    return ok;
}

// ---- captured runs ---------------------------------------------------------------------

void InitCapPageInfo(CAPPAGEINFO *pInfo, LONG nKind, CAPSTORE *pStore, const PAGESNAPSHOT *pSnap)
{
    memset(pInfo, 0, sizeof *pInfo);
    pInfo->nKind = nKind;
    pInfo->pStore = pStore;
    pInfo->dwOffset = 0;
    // The run covers what the store holds at this moment; later appends do not lengthen it.
    pInfo->cbLength = pStore ? pStore->cbData : 0;
    if (pSnap)
        pInfo->snap = *pSnap;
}

namespace {

// The run's bytes copied to the end of the target; the new offset.
bool CopyRunToEnd(const CAPPAGEINFO *pInfo, CAPSTORE *pTarget, DWORD *pdwOffset)
{
    *pdwOffset = pTarget->cbData;
    if (pInfo->cbLength == 0)
        return true;
    return CopyCaptureStore(pInfo->pStore, pInfo->dwOffset, pTarget, pTarget->cbData, pInfo->cbLength) != FALSE;
}

}  // namespace

// With a target, the run's bytes are copied to its end and the duplicate points there. Without
// one, the duplicate refers to the same bytes, so the original store must outlive it.
CAPPAGEINFO *DupCapPageInfo(const CAPPAGEINFO *pInfo, CAPSTORE *pTarget)
{
    if (!pInfo)
        return NULL;
    CAPPAGEINFO *e = (CAPPAGEINFO *)XlAllocMem(sizeof(CAPPAGEINFO), TRUE);
    if (!e)
        return NULL;
    e->nKind = pInfo->nKind;
    e->cbLength = pInfo->cbLength;
    e->snap = pInfo->snap;
    if (pTarget) {
        DWORD off = 0;
        if (!CopyRunToEnd(pInfo, pTarget, &off)) {
            XlFreeMem(e);
            return NULL;
        }
        e->pStore = pTarget;
        e->dwOffset = off;
    } else {
        e->pStore = pInfo->pStore;
        e->dwOffset = pInfo->dwOffset;
    }
    return e;
}

// On success the old array is freed and only the returned one may be used; on NULL the old array
// is still valid and still the caller's. A null array with count 0 starts a new one.
CAPPAGEINFO *AppendCapPageInfo(CAPPAGEINFO *pArray, DWORD nCount, const CAPPAGEINFO *pInfo, CAPSTORE *pTarget)
{
    if (!pInfo)
        return NULL;
    if (!pArray)
        return nCount == 0 ? DupCapPageInfo(pInfo, pTarget) : NULL;
    // Keeps the byte size of nCount + 1 elements within 0x7FFFFFFF.
    if (nCount == 0 || nCount >= 0x7FFFFFFF / sizeof(CAPPAGEINFO))
        return NULL;
    // The element is copied before the old array is freed, so pInfo may point into that array.
    CAPPAGEINFO e = *pInfo;
    if (pTarget) {
        if (!CopyRunToEnd(pInfo, pTarget, &e.dwOffset))
            return NULL;
        e.pStore = pTarget;
    }
    CAPPAGEINFO *a = (CAPPAGEINFO *)XlAllocMem((SIZE_T)(nCount + 1) * sizeof(CAPPAGEINFO), TRUE);
    if (!a)
        return NULL;
    memcpy(a, pArray, (SIZE_T)nCount * sizeof(CAPPAGEINFO));
    XlFreeMem(pArray);
    a[nCount] = e;
    return a;
}
