/* Reader of the description files (*.ZPD) beside the modules.
 *
 * A file is opened, read and closed within one operation.  It is normally
 * loaded whole into memory; when that cannot be had it is read through its
 * handle.  A caller that already holds the bytes (a copy in memory) attaches
 * them with ZpdAttachBuffer and uses the same readers.
 *
 * Every reader checks what it reads against the file: a record or string
 * that does not lie wholly inside the file is refused, never read beyond it,
 * and no string is written beyond the caller's buffer. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdlayout.h"

struct _ZPDFILE;
/* Read of a file that is not held in memory: bytes copied, or -1. */
typedef LONG (*ZPDREADPROC)(struct _ZPDFILE *pFile, void *pOut, DWORD cbCount, DWORD dwOffset);

/* The open-file record (in memory only). */
typedef struct _ZPDFILE {
    HANDLE hFile;         /* null for an attached buffer */
    WCHAR szPath[MAX_PATH];
    BYTE *pBuffer;        /* whole file, or null when read through the handle */
    DWORD cbSize;         /* file size (bytes in the buffer); 0 when unknown */
    ZPDREADPROC pfnRead;  /* read through the handle, null for buffers */
    BOOL bAttached;       /* buffer belongs to the caller; nothing to free */
} ZPDFILE;

/* Section as the readers use it: where it is, its header and its index. */
typedef struct _ZPDSECT {
    DWORD dwOffset;
    ZPDSECTION hdr;
    ZPDINDEX idx;
} ZPDSECT;

/* Walk of a section's entry chain (at most idx.dwCount entries). */
typedef struct _ZPDCHAIN {
    DWORD dwNext;   /* offset of the next entry to read */
    DWORD dwLeft;   /* entries still to read */
} ZPDCHAIN;

/* ---- opening and closing (the file functions) --------------------------- */

/* Opens an existing file for reading (read sharing) and loads it whole.
 * The second argument is not used. Null when the file cannot be opened. */
ZPDFILE *OpenZpdFile(LPCWSTR pszPath, DWORD dwReserved = 0);
/* The same by an ANSI path (the resident-font module). */
ZPDFILE *OpenZpdFileA(LPCSTR pszPath);
/* Opens the description file pszName that lies beside the module (null:
 * beside the program; BuildSiblingPath gives the path). */
ZPDFILE *OpenModuleZpdFile(HMODULE hModule, LPCWSTR pszName);
/* Closes the handle, frees the buffer and the record.  An attached record is
 * left alone. */
void CloseZpdFile(ZPDFILE *pFile);

/* Fills a caller-owned record so that the readers work on bytes already in
 * memory (not copied; they must live as long as the record is used). */
void ZpdAttachBuffer(ZPDFILE *pFile, const void *pData, DWORD cbSize);

/* ---- reads -------------------------------------------------------------- */

/* Copies up to cbCount bytes at dwOffset: the number copied (short at the
 * end of the file, 0 at or beyond it, output untouched then), or -1 when a
 * read through the handle fails. */
LONG ReadZpdData(ZPDFILE *pFile, void *pOut, DWORD cbCount, DWORD dwOffset);
/* Fixed-size reads: TRUE only when every byte was read. */
BOOL ReadZpdBlock(ZPDFILE *pFile, DWORD dwOffset, DWORD cbSize, void *pOut);
BOOL ReadZpdDword(ZPDFILE *pFile, DWORD dwOffset, DWORD *pValue);
BOOL ReadZpdSectionHeader(ZPDFILE *pFile, DWORD dwSection, ZPDSECTION *pOut);
BOOL ReadZpdSectionIndex(ZPDFILE *pFile, DWORD dwOffset, ZPDINDEX *pOut);
BOOL ReadZpdEntry(ZPDFILE *pFile, DWORD dwOffset, ZPDENTRY *pOut);
BOOL ReadZpdOptionItem(ZPDFILE *pFile, DWORD dwOffset, ZPDOPTIONREC *pOut);
BOOL ReadZpdInTrayItem(ZPDFILE *pFile, DWORD dwOffset, ZPDTRAYREC *pOut);
BOOL ReadZpdOutPaperItem(ZPDFILE *pFile, DWORD dwOffset, ZPDOUTPAPERREC *pOut);
BOOL ReadZpdResolutionItem(ZPDFILE *pFile, DWORD dwOffset, ZPDRESOREC *pOut);

/* Strings at dwOffset, at most 290 characters before the terminator.  The
 * text is copied with its terminator, cut to cchOut - 1 characters when it
 * is longer (so nothing is written beyond cchOut).  FALSE, output untouched:
 * no terminator within 291 positions or before the end of the file, a failed
 * read, cchOut 0; for UTF-16 also an empty text. */
BOOL ReadZpdStringA(ZPDFILE *pFile, DWORD dwOffset, LPSTR pszOut, DWORD cchOut);
BOOL ReadZpdStringW(ZPDFILE *pFile, DWORD dwOffset, LPWSTR pszOut, DWORD cchOut);

/* Range at dwOffset (section + 64): {maximum, minimum, default}. */
typedef struct _ZPDRANGE {
    LONG nMax;
    LONG nMin;
    LONG nDefault;
} ZPDRANGE;
BOOL ReadZpdRangeItem(ZPDFILE *pFile, DWORD dwOffset, ZPDRANGE *pOut);

/* ---- sections ----------------------------------------------------------- */

/* Offset of the section header named pszName (ASCII case ignored, whole
 * names), 0 when there is none. */
DWORD FindZpdSection(ZPDFILE *pFile, LPCSTR pszName);
/* FindZpdSection + header + index in one step; FALSE when absent. */
BOOL OpenZpdSection(ZPDFILE *pFile, LPCSTR pszName, ZPDSECT *pOut);
/* Key of the section's default record into pszOut (cbOut bytes); FALSE when
 * the section is absent or the key needs cbOut bytes or more. */
BOOL GetZpdSectionString(ZPDFILE *pFile, LPCSTR pszName, LPSTR pszOut, DWORD cbOut);

/* Record table: the offset of record i (i below the count). */
BOOL ReadZpdRecordOffset(ZPDFILE *pFile, const ZPDINDEX *pIndex, DWORD i, DWORD *pOffset);
/* Entry chain, in file order: ZpdChainBegin, then ZpdChainNext until FALSE.
 * The walk ends after idx.dwCount entries or at an unreadable entry. */
void ZpdChainBegin(const ZPDSECT *pSect, ZPDCHAIN *pChain);
BOOL ZpdChainNext(ZPDFILE *pFile, ZPDCHAIN *pChain, ZPDENTRY *pEntry, DWORD *pOffset);

/* Walks the entry chain of a section in file order, calling f(entry, key)
 * for each entry whose key can be read (cut to cchKey - 1 characters, at
 * most 290); f answers FALSE to stop.  FALSE when the section is missing. */
template <class F> BOOL WalkZpdSection(ZPDFILE *pFile, LPCSTR pszSection, DWORD cchKey, F f)
{
    ZPDSECT s;
    if (!OpenZpdSection(pFile, pszSection, &s))
        return FALSE;
    ZPDCHAIN chain;
    ZPDENTRY e;
    ZpdChainBegin(&s, &chain);
    while (ZpdChainNext(pFile, &chain, &e, NULL)) {
        CHAR key[ZPD_MAX_STRING + 1];
        if (ReadZpdStringA(pFile, e.dwKey, key, cchKey < sizeof key ? cchKey : sizeof key) && !f(e, key))
            break;
    }
    return TRUE;
}

/* Pair sections: the nested index {count, -, array} named by the first
 * record-table slot, then pair i at array + 64 i (long pairs 288 i). */
BOOL ReadZpdPairIndex(ZPDFILE *pFile, const ZPDSECT *pSect, ZPDINDEX *pPairs);
BOOL ReadZpdPair(ZPDFILE *pFile, const ZPDINDEX *pPairs, DWORD i, ZPDPAIR *pOut);
BOOL ReadZpdLongPair(ZPDFILE *pFile, const ZPDINDEX *pPairs, DWORD i, ZPDLONGPAIR *pOut);
/* Value of key pszKey in pair section pszSection (the last pair with that
 * key wins); cut to cbOut - 1 bytes. */
BOOL GetZpdPairValue(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPSTR pszOut, DWORD cbOut);
BOOL GetZpdLongPairValue(ZPDFILE *pFile, LPCSTR pszSection, LPCSTR pszKey, LPSTR pszOut, DWORD cbOut);

/* ---- helpers ------------------------------------------------------------ */

/* Names equal without regard to ASCII case, over the longer length. */
BOOL ZpdNameEqual(LPCSTR a, LPCSTR b);
/* Leading blanks, optional sign, decimal digits; no overflow check. */
LONG ParseIntA(LPCSTR pszText);
/* The first number in a text (never negative); 0 when it has none. */
LONG GetFirstNumberA(LPCSTR pszText);
