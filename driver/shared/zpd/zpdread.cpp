/* Description-file reader: byte reads, sections, entries, strings, ranges,
 * pairs.  Only the unbuffered read goes to the file functions (zpdfile.cpp,
 * through the record's read procedure), so this part also serves bytes that
 * a caller holds in memory. */
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "pdtext.h"
#include <stddef.h>
#include <string.h>

void ZpdAttachBuffer(ZPDFILE *pFile, const void *pData, DWORD cbSize)
{
    memset(pFile, 0, sizeof(*pFile));
    pFile->pBuffer = (BYTE *)pData;
    pFile->cbSize = pData ? cbSize : 0;
    pFile->bAttached = TRUE;
}

LONG ReadZpdData(ZPDFILE *pFile, void *pOut, DWORD cbCount, DWORD dwOffset)
{
    if (!pFile || !pOut)
        return -1;
    if (pFile->pBuffer) {
        if (dwOffset >= pFile->cbSize)
            return 0;
        DWORD n = pFile->cbSize - dwOffset;
        if (n > cbCount)
            n = cbCount;
        memcpy(pOut, pFile->pBuffer + dwOffset, n);
        return (LONG)n;
    }
    if (!pFile->pfnRead)
        return pFile->bAttached ? 0 : -1;
    return pFile->pfnRead(pFile, pOut, cbCount, dwOffset);
}

/* Every fixed-size record must be read whole: a short read (the record runs
 * past the end of the file) or a failed one leaves the output untouched. */
BOOL ReadZpdBlock(ZPDFILE *pFile, DWORD dwOffset, DWORD cbSize, void *pOut)
{
    if (!pFile || !pOut || cbSize == 0 || cbSize > 0x7FFFFFFF)
        return FALSE;
    /* Wherever the size is known the record is checked against it first. */
    if (pFile->pBuffer || pFile->cbSize) {
        if (dwOffset >= pFile->cbSize || pFile->cbSize - dwOffset < cbSize)
            return FALSE;
        if (pFile->pBuffer) {
            memcpy(pOut, pFile->pBuffer + dwOffset, cbSize);
            return TRUE;
        }
    }
    /* Read through the handle: only a complete read counts. */
    return ReadZpdData(pFile, pOut, cbSize, dwOffset) == (LONG)cbSize;
}

BOOL ReadZpdDword(ZPDFILE *pFile, DWORD dwOffset, DWORD *pValue)
{
    return ReadZpdBlock(pFile, dwOffset, 4, pValue);
}

BOOL ReadZpdSectionHeader(ZPDFILE *pFile, DWORD dwSection, ZPDSECTION *pOut)
{
    if (dwSection == 0)
        return FALSE;
    return ReadZpdBlock(pFile, dwSection, sizeof(ZPDSECTION), pOut);
}

/* Size of the file as far as it is known (0 when it is not). */
static DWORD ZpdKnownSize(ZPDFILE *pFile)
{
    return pFile ? pFile->cbSize : 0;
}

BOOL ReadZpdSectionIndex(ZPDFILE *pFile, DWORD dwOffset, ZPDINDEX *pOut)
{
    ZPDINDEX idx;
    if (!ReadZpdBlock(pFile, dwOffset, sizeof(idx), &idx))
        return FALSE;
    /* A record table must lie inside the file: a count larger than the file
     * can hold makes the index unreadable. */
    DWORD size = ZpdKnownSize(pFile);
    if (size && idx.dwCount) {
        unsigned long long end = (unsigned long long)idx.dwTable + 4ull * idx.dwCount;
        if (idx.dwTable == 0 || end > size)
            return FALSE;
    }
    *pOut = idx;
    return TRUE;
}

BOOL ReadZpdEntry(ZPDFILE *pFile, DWORD dwOffset, ZPDENTRY *pOut)
{
    return ReadZpdBlock(pFile, dwOffset, sizeof(ZPDENTRY), pOut);
}

BOOL ReadZpdOptionItem(ZPDFILE *pFile, DWORD dwOffset, ZPDOPTIONREC *pOut)
{
    return ReadZpdBlock(pFile, dwOffset, sizeof(*pOut), pOut);
}

BOOL ReadZpdInTrayItem(ZPDFILE *pFile, DWORD dwOffset, ZPDTRAYREC *pOut)
{
    return ReadZpdBlock(pFile, dwOffset, sizeof(*pOut), pOut);
}

BOOL ReadZpdOutPaperItem(ZPDFILE *pFile, DWORD dwOffset, ZPDOUTPAPERREC *pOut)
{
    return ReadZpdBlock(pFile, dwOffset, sizeof(*pOut), pOut);
}

BOOL ReadZpdResolutionItem(ZPDFILE *pFile, DWORD dwOffset, ZPDRESOREC *pOut)
{
    return ReadZpdBlock(pFile, dwOffset, sizeof(*pOut), pOut);
}

BOOL ReadZpdStringA(ZPDFILE *pFile, DWORD dwOffset, LPSTR pszOut, DWORD cchOut)
{
    if (!pFile || !pszOut || cchOut == 0)
        return FALSE;
    CHAR text[ZPD_MAX_STRING + 1];
    for (DWORD i = 0; i <= ZPD_MAX_STRING; i++) {
        CHAR c = 0;
        if ((unsigned long long)dwOffset + i > 0xFFFFFFFFull)
            return FALSE;
        /* The terminator must lie inside the file: a string that starts
         * or runs beyond its end is refused. */
        if (ReadZpdData(pFile, &c, 1, dwOffset + i) != 1)
            return FALSE;
        text[i] = c;
        if (c == 0) {
            DWORD n = i < cchOut - 1 ? i : cchOut - 1;
            memcpy(pszOut, text, n);
            pszOut[n] = 0;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL ReadZpdStringW(ZPDFILE *pFile, DWORD dwOffset, LPWSTR pszOut, DWORD cchOut)
{
    if (!pFile || !pszOut || cchOut == 0)
        return FALSE;
    WCHAR text[ZPD_MAX_STRING + 1];
    for (DWORD i = 0; i <= ZPD_MAX_STRING; i++) {
        BYTE b[2] = {0, 0};
        if ((unsigned long long)dwOffset + 2ull * i + 1 > 0xFFFFFFFFull)
            return FALSE;
        if (ReadZpdData(pFile, b, 2, dwOffset + 2 * i) != 2)
            return FALSE;
        WCHAR c = (WCHAR)(b[0] | (b[1] << 8));
        text[i] = c;
        if (c == 0) {
            if (i == 0)
                return FALSE;
            DWORD n = i < cchOut - 1 ? i : cchOut - 1;
            memcpy(pszOut, text, n * sizeof(WCHAR));
            pszOut[n] = 0;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL ReadZpdRangeItem(ZPDFILE *pFile, DWORD dwOffset, ZPDRANGE *pOut)
{
    ZPDRANGEBLOCK block;
    if (!pOut || !ReadZpdBlock(pFile, dwOffset, sizeof(block), &block))
        return FALSE;
    pOut->nMax = block.nMax;
    pOut->nMin = block.nMin;
    pOut->nDefault = block.nDefault;
    return TRUE;
}

BOOL ZpdNameEqual(LPCSTR a, LPCSTR b)
{
    return PdNameEqualI(a, b);
}

/* Section names are stored in 32 bytes; one without its terminator is
 * compared over its 32 bytes only. */
DWORD FindZpdSection(ZPDFILE *pFile, LPCSTR pszName)
{
    if (!pFile || !pszName)
        return 0;
    ZPDFILEHEADER head = {0, 0};
    ReadZpdBlock(pFile, 0, sizeof(head), &head);
    /* Each header takes 52 bytes of the file, so a walk longer than the file
     * can hold headers is a loop in the chain. */
    DWORD limit = (ZpdKnownSize(pFile) ? ZpdKnownSize(pFile) : head.dwEndOffset) / sizeof(ZPDSECTION) + 1;
    const size_t cchName = PdTextLen(pszName, (size_t)-1);
    const int first = PdUpperAscii((int)pszName[0]);
    DWORD off = 8;
    for (DWORD step = 0; step < limit; step++) {
        /* A file held in memory is read in place; the name's first letter
         * turns most headers away before the whole name is compared. */
        ZPDSECTION hdr;
        const BYTE *at;
        if (pFile->pBuffer) {
            if (off >= pFile->cbSize || pFile->cbSize - off < sizeof(hdr))
                return 0;
            at = pFile->pBuffer + off;
        } else {
            if (!ReadZpdBlock(pFile, off, sizeof(hdr), &hdr))
                return 0;
            at = (const BYTE *)&hdr;
        }
        const CHAR *name = (const CHAR *)at + offsetof(ZPDSECTION, szName);
        if (PdUpperAscii((int)name[0]) == first &&
            PdTextEqualI(name, PdTextLen(name, sizeof(hdr.szName)), pszName, cchName))
            return off < head.dwEndOffset ? off : 0;
        DWORD next;
        memcpy(&next, at + offsetof(ZPDSECTION, dwNext), sizeof(next));
        if (next >= head.dwEndOffset)
            return 0;
        off = next;
    }
    return 0;
}

BOOL OpenZpdSection(ZPDFILE *pFile, LPCSTR pszName, ZPDSECT *pOut)
{
    ZPDSECT s;
    memset(&s, 0, sizeof(s));
    s.dwOffset = FindZpdSection(pFile, pszName);
    if (!ReadZpdSectionHeader(pFile, s.dwOffset, &s.hdr))
        return FALSE;
    if (!ReadZpdSectionIndex(pFile, s.dwOffset + ZPD_SECTION_INDEX_AT, &s.idx))
        return FALSE;
    *pOut = s;
    return TRUE;
}

BOOL GetZpdSectionString(ZPDFILE *pFile, LPCSTR pszName, LPSTR pszOut, DWORD cbOut)
{
    if (!pszOut || cbOut == 0)
        return FALSE;
    memset(pszOut, 0, cbOut);
    ZPDSECT s;
    ZPDENTRY e;
    CHAR key[128];
    if (!OpenZpdSection(pFile, pszName, &s) || !ReadZpdEntry(pFile, s.idx.dwDefault, &e))
        return FALSE;
    if (!ReadZpdStringA(pFile, e.dwKey, key, sizeof(key)))
        return FALSE;
    DWORD n = (DWORD)strlen(key);
    if (n >= cbOut - 1 || n >= sizeof(key) - 1)
        return FALSE;
    memcpy(pszOut, key, n + 1);
    return TRUE;
}

BOOL ReadZpdRecordOffset(ZPDFILE *pFile, const ZPDINDEX *pIndex, DWORD i, DWORD *pOffset)
{
    if (!pIndex || i >= pIndex->dwCount || i > 0x3FFFFFFF)
        return FALSE;
    unsigned long long at = (unsigned long long)pIndex->dwTable + 4ull * i;
    if (at > 0xFFFFFFFCull)
        return FALSE;
    return ReadZpdDword(pFile, (DWORD)at, pOffset);
}

void ZpdChainBegin(const ZPDSECT *pSect, ZPDCHAIN *pChain)
{
    pChain->dwNext = pSect->hdr.dwFirstEntry;
    pChain->dwLeft = pSect->idx.dwCount;
}

BOOL ZpdChainNext(ZPDFILE *pFile, ZPDCHAIN *pChain, ZPDENTRY *pEntry, DWORD *pOffset)
{
    /* The count bounds the walk, so a chain that loops back ends too. */
    if (pChain->dwLeft == 0 || pChain->dwNext == 0)
        return FALSE;
    ZPDENTRY e;
    if (!ReadZpdEntry(pFile, pChain->dwNext, &e)) {
        pChain->dwLeft = 0;
        return FALSE;
    }
    if (pOffset)
        *pOffset = pChain->dwNext;
    *pEntry = e;
    pChain->dwLeft--;
    pChain->dwNext = e.dwNext;
    return TRUE;
}

BOOL ReadZpdPairIndex(ZPDFILE *pFile, const ZPDSECT *pSect, ZPDINDEX *pPairs)
{
    DWORD nested;
    if (!pSect || !ReadZpdRecordOffset(pFile, &pSect->idx, 0, &nested))
        return FALSE;
    ZPDINDEX idx;
    if (!ReadZpdBlock(pFile, nested, sizeof(idx), &idx))
        return FALSE;
    /* The pairs (64 bytes or more each) must lie inside the file. */
    DWORD size = ZpdKnownSize(pFile);
    if (size && idx.dwCount && (unsigned long long)idx.dwTable + 64ull * idx.dwCount > size)
        return FALSE;
    *pPairs = idx;
    return TRUE;
}

static BOOL ReadPairAt(ZPDFILE *pFile, const ZPDINDEX *pPairs, DWORD i, DWORD cbPair, void *pOut)
{
    if (!pPairs || i >= pPairs->dwCount)
        return FALSE;
    unsigned long long at = (unsigned long long)pPairs->dwTable + (unsigned long long)cbPair * i;
    if (at > 0xFFFFFFFFull)
        return FALSE;
    return ReadZpdBlock(pFile, (DWORD)at, cbPair, pOut);
}

BOOL ReadZpdPair(ZPDFILE *pFile, const ZPDINDEX *pPairs, DWORD i, ZPDPAIR *pOut)
{
    if (!ReadPairAt(pFile, pPairs, i, sizeof(ZPDPAIR), pOut))
        return FALSE;
    pOut->szKey[31] = 0;
    pOut->szValue[31] = 0;
    return TRUE;
}

BOOL ReadZpdLongPair(ZPDFILE *pFile, const ZPDINDEX *pPairs, DWORD i, ZPDLONGPAIR *pOut)
{
    if (!ReadPairAt(pFile, pPairs, i, sizeof(ZPDLONGPAIR), pOut))
        return FALSE;
    pOut->szKey[31] = 0;
    pOut->szValue[255] = 0;
    return TRUE;
}

static void CopyCut(LPSTR pszOut, DWORD cbOut, LPCSTR pszText)
{
    DWORD n = (DWORD)strlen(pszText);
    if (n > cbOut - 1)
        n = cbOut - 1;
    memcpy(pszOut, pszText, n);
    pszOut[n] = 0;
}

/* The value of the last pair of the section whose key matches, cut to the
 * buffer; short and long pairs are read by their own readers. */
template <class PAIR>
static BOOL FindZpdPairValue(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPSTR pszOut, DWORD cbOut,
                             BOOL (*read)(ZPDFILE *, const ZPDINDEX *, DWORD, PAIR *))
{
    ZPDSECT s;
    ZPDINDEX pairs;
    if (!pszOut || cbOut == 0 || !OpenZpdSection(pFile, pszSection, &s) || !ReadZpdPairIndex(pFile, &s, &pairs))
        return FALSE;
    BOOL found = FALSE;
    PAIR p;
    for (DWORD i = 0; i < pairs.dwCount && read(pFile, &pairs, i, &p); i++) {
        if (ZpdNameEqual(p.szKey, pszKey)) {
            CopyCut(pszOut, cbOut, p.szValue);
            found = TRUE;
        }
    }
    return found;
}

BOOL GetZpdPairValue(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPSTR pszOut, DWORD cbOut)
{
    return FindZpdPairValue<ZPDPAIR>(pFile, pszSection, pszKey, pszOut, cbOut, ReadZpdPair);
}

BOOL GetZpdLongPairValue(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPSTR pszOut, DWORD cbOut)
{
    return FindZpdPairValue<ZPDLONGPAIR>(pFile, pszSection, pszKey, pszOut, cbOut, ReadZpdLongPair);
}

LONG ParseIntA(LPCSTR pszText)
{
    if (!pszText)
        return 0;
    while (*pszText == ' ')
        pszText++;
    BOOL neg = FALSE;
    if (*pszText == '+' || *pszText == '-')
        neg = *pszText++ == '-';
    DWORD v = 0; /* wraps like the 32-bit value it stands for */
    while (*pszText >= '0' && *pszText <= '9')
        v = v * 10u + (DWORD)(*pszText++ - '0');
    return (LONG)(neg ? 0u - v : v);
}

LONG GetFirstNumberA(LPCSTR pszText)
{
    if (!pszText)
        return 0;
    while (*pszText && !(*pszText >= '0' && *pszText <= '9'))
        pszText++;
    return *pszText ? ParseIntA(pszText) : 0;
}
