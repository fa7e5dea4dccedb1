// The header of an overlay form file, from its bytes or from the file: the
// one check every module makes, and the form's name.
#include "pdbase.h"
#include "userreg/formhead.h"
#include "pdtext.h"

#include <string.h>

namespace {

// Checks and decodes the header of a form file, from memory or from disk, through one shared test
// of its first 8 bytes, so both ways give the same verdict. Magic, version and size are judged
// first, because the size decides how many header bytes must follow. The page length and the name
// are then taken from the raw header bytes by separate calls, which need the header size that the
// check returned.
WORD Word(const BYTE *pb) { return (WORD)(pb[0] | (pb[1] << 8)); }
DWORD Dword(const BYTE *pb) { return (DWORD)Word(pb) | ((DWORD)Word(pb + 2) << 16); }

// Reads until cb bytes are read or a read gives nothing; FALSE when a read
// fails.
BOOL ReadAll(HANDLE h, BYTE *pb, DWORD cb, DWORD *pcbRead)
{
    DWORD total = 0;
    // ReadFile may give fewer bytes than asked. A read of 0 bytes is the end of the file and still
    // counts as success, so the caller must compare *pcbRead with what it needs.
    while (total < cb) {
        DWORD got = 0;
        if (!ReadFile(h, pb + total, cb - total, &got, NULL)) {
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

// The first eight bytes: the magic, the version and the size.
FORMHEADCHECK CheckStart(const BYTE *pb, DWORD cb, DWORD *pcbHeader)
{
    if (cb < 4 || memcmp(pb, FORMFILE_MAGIC, 4) != 0)
        return FORMHEAD_NOTFORM;
    if (cb < 8)
        return FORMHEAD_DAMAGED;
    *pcbHeader = FormHeaderSizeOf(Word(pb + 4), Word(pb + 6));
    return *pcbHeader ? FORMHEAD_OK : FORMHEAD_DAMAGED;
}

}  // namespace

DWORD FormHeaderSizeOf(WORD wVersion, WORD wSize)
{
    if (wVersion == 1 && wSize == FORMFILE_HEADER_V1_SIZE)
        return FORMFILE_HEADER_V1_SIZE;
    if (wVersion == FORMFILE_VERSION && wSize == FORMFILE_HEADER_SIZE)
        return FORMFILE_HEADER_SIZE;
    return 0;
}

BOOL FormHeaderPageLength(const BYTE *pHeader, DWORD cbHeader, DWORD *pcbPage)
{
    if (!pHeader || cbHeader != FORMFILE_HEADER_SIZE)
        return FALSE;
    const BYTE *pb = pHeader + FORMFILE_PAGE_LENGTH_AT;
    const DWORD length = Dword(pb), check = Dword(pb + 4);
    // Zero bytes in both places fail this test, because the complement of 0 is 0xFFFFFFFF; an
    // unrecorded length is thus not taken for an empty page.
    if (check != ~length)
        return FALSE;
    *pcbPage = length;
    return TRUE;
}

void FormPageLengthBytes(DWORD cbPage, BYTE abOut[8])
{
    // Both numbers go out low byte first: 0x1234 gives 34 12 00 00, then CB ED FF FF.
    for (int i = 0; i < 4; i++) {
        abOut[i] = (BYTE)(cbPage >> (8 * i));
        abOut[4 + i] = (BYTE)(~cbPage >> (8 * i));
    }
}

FORMHEADCHECK ParseFormFileHeader(const BYTE *pData, DWORD cbData, FORMFILEHEADER *pHeader, DWORD *pcbHeader)
{
    DWORD cb = 0;
    FORMHEADCHECK r = pData ? CheckStart(pData, cbData, &cb) : FORMHEAD_NOTFORM;
    if (r != FORMHEAD_OK)
        return r;
    if (cbData < cb)
        return FORMHEAD_DAMAGED;
    if (pHeader) {
        memset(pHeader, 0, sizeof *pHeader);
        // A version-1 header fills only 96 of the 224 bytes; the rest keeps the zeros set above.
        memcpy(pHeader, pData, cb);
        pHeader->szFormName[FORMFILE_NAME_CCH - 1] = 0;
        pHeader->szFormNameW[FORMFILE_NAME_CCH - 1] = 0;
    }
    if (pcbHeader)
        *pcbHeader = cb;
    return FORMHEAD_OK;
}

FORMHEADCHECK ReadFormFileHead(LPCWSTR pszPath, BYTE pBytes[FORMFILE_HEADER_SIZE], DWORD *pcbHeader)
{
    if (!pszPath || !pBytes)
        return FORMHEAD_NOFILE;
    HANDLE h = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return FORMHEAD_NOFILE;
    // The header's size is known only from these 8 bytes, so they are read alone; 88 or 216 more
    // follow.
    BYTE start[8];
    DWORD got = 0, cb = 0;
    FORMHEADCHECK r;
    if (!ReadAll(h, start, sizeof start, &got)) {
        r = FORMHEAD_READFAIL;
    } else {
        r = CheckStart(start, got, &cb);
        if (r == FORMHEAD_OK) {
            memcpy(pBytes, start, sizeof start);
            if (!ReadAll(h, pBytes + 8, cb - 8, &got))
                r = FORMHEAD_READFAIL;
            else if (got != cb - 8)
                r = FORMHEAD_DAMAGED;
            else if (cb < FORMFILE_HEADER_SIZE)
                memset(pBytes + cb, 0, FORMFILE_HEADER_SIZE - cb);
        }
    }
    CloseHandle(h);
    if (r == FORMHEAD_OK && pcbHeader)
        *pcbHeader = cb;
    return r;
}

void FormHeaderNameOf(const BYTE *pHeader, DWORD cbHeader, WCHAR szOut[FORMFILE_NAME_CCH + 1])
{
    szOut[0] = 0;
    if (!pHeader || cbHeader < FORMFILE_HEADER_V1_SIZE)
        return;
    // The extra character leaves room to end a name that fills all 64 bytes.
    CHAR ansi[FORMFILE_NAME_CCH + 1];
    PdCopyText(ansi, sizeof ansi, (const CHAR *)pHeader + 16, FORMFILE_NAME_CCH);
    if (ansi[0]) {
        if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, szOut, FORMFILE_NAME_CCH + 1) <= 0)
            szOut[0] = 0;
        szOut[FORMFILE_NAME_CCH] = 0;
    } else if (cbHeader >= FORMFILE_HEADER_SIZE) {
        WCHAR wide[FORMFILE_NAME_CCH];
        // Copied out first, since a byte pointer promises no alignment for WCHAR.
        memcpy(wide, pHeader + 96, sizeof wide);
        PdCopyText(szOut, FORMFILE_NAME_CCH + 1, wide, FORMFILE_NAME_CCH);
    }
}
