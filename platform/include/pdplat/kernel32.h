/* kernel32 names of the stand-in platform: modules, memory, errors, strings,
 * code pages, files, profile files, resources, system information. */
#pragma once
#include "pdplat/basetypes.h"
#include <string.h>

/* Declares a C view of the Win32 system API: constants, records and prototypes grouped by subject,
   plus a few operations defined in place as macros or inline atomics. A caller combines the
   constants into arguments, gets a handle or a filled record back, and passes the handle on to the
   matching release call. Text functions come as W forms on 16-bit characters, many with an A twin
   on bytes, and with UNICODE defined the plain names at the end map to the W forms. Several calls
   depend on an order, such as find, load and lock for a resource, or size, read and query for a
   version block. */
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

/* Going through LONG_PTR widens -1 to pointer size before the cast, so all bits of the handle are
   set. It is not NULL: results of CreateFileW and FindFirstFileW are compared with this value,
   since a NULL test would let a failure through. */
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

/* ---- errors ------------------------------------------------------------ */
PDAPI DWORD WINAPI GetLastError(void);
PDAPI void WINAPI SetLastError(DWORD dwErrCode);

/* ---- memory ------------------------------------------------------------ */
#define GMEM_FIXED 0x0000
/* GMEM_FIXED is 0 and cannot be tested with &; a block is fixed when this bit is clear. A moveable
   block's handle is not its address, so GlobalLock has to supply the pointer. */
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_INVALID_HANDLE 0x8000
/* Applies to the result of GlobalFlags, not to allocation flags: the low byte is the lock count. A
   result of 0x0103 means three locks plus GMEM_DISCARDABLE, and its bit 0x0002 does not mean
   GMEM_MOVEABLE. */
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
/* GPTR is 0x0040, a fixed zeroed block usable as a pointer at once, while GHND is 0x0042 and needs
   locking first. */
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_NOCOMPACT 0x0010
#define LMEM_NODISCARD 0x0020
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
/* Four bits wide, unlike GMEM_DISCARDABLE with 0x0100, so the two sets of names are not
   interchangeable here. */
#define LMEM_DISCARDABLE 0x0F00
#define LMEM_INVALID_HANDLE 0x8000
#define LMEM_LOCKCOUNT 0x00FF
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
/* The NONZERO names leave out LMEM_ZEROINIT, so the new block's contents are undefined until the
   caller writes them. */
#define NONZEROLHND LMEM_MOVEABLE
#define NONZEROLPTR LMEM_FIXED

#define HEAP_NO_SERIALIZE 0x00000001
#define HEAP_GROWABLE 0x00000002
#define HEAP_GENERATE_EXCEPTIONS 0x00000004
/* The heap functions have their own numbering: zeroing is 0x08 here but 0x40 in GMEM_ZEROINIT and
   LMEM_ZEROINIT, so flags cannot be carried from one group to the other. */
#define HEAP_ZERO_MEMORY 0x00000008
#define HEAP_REALLOC_IN_PLACE_ONLY 0x00000010

PDAPI HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
/* Size comes before flags here, the reverse of GlobalAlloc. Both are integers, so swapped
   arguments still compile. LocalAlloc and LocalReAlloc differ in the same way. */
PDAPI HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
/* Success is reported as NULL and failure by handing the handle back, the opposite sense of
   HeapFree's BOOL. */
PDAPI HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);
PDAPI LPVOID WINAPI GlobalLock(HGLOBAL hMem);
PDAPI BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
PDAPI SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
PDAPI UINT WINAPI GlobalFlags(HGLOBAL hMem);
PDAPI HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
PDAPI HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
PDAPI HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
PDAPI HLOCAL WINAPI LocalFree(HLOCAL hMem);
PDAPI LPVOID WINAPI LocalLock(HLOCAL hMem);
PDAPI BOOL WINAPI LocalUnlock(HLOCAL hMem);
PDAPI SIZE_T WINAPI LocalSize(HLOCAL hMem);
PDAPI UINT WINAPI LocalFlags(HLOCAL hMem);
PDAPI HLOCAL WINAPI LocalHandle(LPCVOID pMem);

PDAPI HANDLE WINAPI HeapCreate(DWORD flOptions, SIZE_T dwInitialSize, SIZE_T dwMaximumSize);
PDAPI BOOL WINAPI HeapDestroy(HANDLE hHeap);
PDAPI HANDLE WINAPI GetProcessHeap(void);
PDAPI LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
PDAPI LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes);
PDAPI BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
PDAPI SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD dwFlags, LPCVOID lpMem);

/* The length is in bytes, not elements. Because this is memmove, source and destination may
   overlap; CopyMemory becomes memcpy, where overlap is undefined. */
#define MoveMemory(d, s, n) memmove((d), (s), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
/* Length comes before value, the reverse of memset, and the macro swaps them: FillMemory(p, 16,
   0xFF) becomes memset(p, 0xFF, 16). */
#define FillMemory(d, n, v) memset((d), (v), (n))
#define ZeroMemory(d, n) memset((d), 0, (n))
/* The Rtl names have no parameter list; they expand to the macro above, which the preprocessor
   then expands with the arguments that follow. */
#define RtlMoveMemory MoveMemory
#define RtlCopyMemory CopyMemory
#define RtlFillMemory FillMemory
#define RtlZeroMemory ZeroMemory
#define SecureZeroMemory ZeroMemory

/* ---- interlocked operations -------------------------------------------- */
static inline LONG InterlockedIncrement(LONG volatile *p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
/* Returns the value after the subtraction, so the caller that takes a reference count from 1 to 0
   sees 0 and knows that it held the last reference. */
static inline LONG InterlockedDecrement(LONG volatile *p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
static inline LONG InterlockedExchange(LONG volatile *p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
/* Returns the value before the addition, unlike InterlockedIncrement: with *p at 5 and v at 3 the
   result is 5 and *p becomes 8. */
static inline LONG InterlockedExchangeAdd(LONG volatile *p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
/* Stores v if *p equals cmp and returns what *p held before, in both cases. The caller compares
   the result with the cmp it passed to learn whether the store happened. With *p at 7, cmp 7 and v
   9, it returns 7 and *p is 9; with cmp 6 it returns 7 and *p stays 7. */
static inline LONG InterlockedCompareExchange(LONG volatile *p, LONG v, LONG cmp)
{
    /* On a mismatch the builtin writes the current value into the local copy of cmp; on a match
       cmp already equals the old value. The 0 asks for the strong form: a weak one may fail
       although the values match, and returning cmp would then look like a successful swap. */
    __atomic_compare_exchange_n(p, &cmp, v, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return cmp;
}
static inline PVOID InterlockedExchangePointer(PVOID volatile *p, PVOID v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
/* The pointer form of the same exchange, with the previous pointer as the result. A typical use is
   publishing a lazily made object: with cmp NULL, a non-NULL result means another thread was first
   and its object is the one to use. */
static inline PVOID InterlockedCompareExchangePointer(PVOID volatile *p, PVOID v, PVOID cmp)
{
    __atomic_compare_exchange_n(p, &cmp, v, 0, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return cmp;
}

/* ---- 16-bit and ANSI strings ------------------------------------------- */
PDAPI int WINAPI lstrlenW(LPCWSTR lpString);
PDAPI int WINAPI lstrlenA(LPCSTR lpString);
PDAPI LPWSTR WINAPI lstrcpyW(LPWSTR lpString1, LPCWSTR lpString2);
PDAPI LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
/* iMaxLength counts the terminator, so copying "abcdef" with 4 stores "abc" and a zero. The A form
   counts bytes. */
PDAPI LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength);
PDAPI LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
PDAPI LPWSTR WINAPI lstrcatW(LPWSTR lpString1, LPCWSTR lpString2);
PDAPI LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
PDAPI int WINAPI lstrcmpW(LPCWSTR lpString1, LPCWSTR lpString2);
PDAPI int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
PDAPI int WINAPI lstrcmpiW(LPCWSTR lpString1, LPCWSTR lpString2);
PDAPI int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);

PDAPI LPWSTR WINAPI CharUpperW(LPWSTR lpsz);
PDAPI LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
/* Works on cchLength characters and does not stop at a terminator, so it suits a piece of a longer
   string; CharUpperW depends on the terminator. */
PDAPI DWORD WINAPI CharUpperBuffW(LPWSTR lpsz, DWORD cchLength);
PDAPI DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);
PDAPI LPSTR WINAPI CharUpperA(LPSTR lpsz);
PDAPI LPSTR WINAPI CharLowerA(LPSTR lpsz);
PDAPI LPWSTR WINAPI CharNextW(LPCWSTR lpsz);
PDAPI LPWSTR WINAPI CharPrevW(LPCWSTR lpszStart, LPCWSTR lpszCurrent);
PDAPI LPSTR WINAPI CharNextA(LPCSTR lpsz);
/* The start of the string is needed because a byte in a double-byte code page can be a whole
   character or the second half of one, which cannot be told from the current position alone. */
PDAPI LPSTR WINAPI CharPrevA(LPCSTR lpszStart, LPCSTR lpszCurrent);
PDAPI BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
PDAPI BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
PDAPI BOOL WINAPI IsCharAlphaW(WCHAR ch);
PDAPI BOOL WINAPI IsCharAlphaNumericW(WCHAR ch);
PDAPI BOOL WINAPI IsCharUpperW(WCHAR ch);
PDAPI BOOL WINAPI IsCharLowerW(WCHAR ch);

/* Output is capped at 1,024 characters including the terminator. */
PDAPI int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...);
/* No destination size is passed, so the buffer has to be large enough for the formatted result;
   1,024 characters cover the longest one, which is 2,048 bytes in the W form. The arguments must
   match the format, as nothing converts them. */
PDAPI int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...);
PDAPI int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist);
PDAPI int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist);

/* Multiplies in 64 bits before dividing and rounds to the nearest integer, so the product cannot
   overflow. MulDiv(11, 96, 72) is 1056 / 72 = 14.67 and gives 15, where plain integer division
   gives 14. A zero denominator gives -1. */
PDAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);

/* ---- code pages and locale ---------------------------------------------- */
#define CP_ACP 0
/* The values 0 to 3 stand for a code page chosen by system or thread settings, so the same bytes
   can convert differently elsewhere. CP_UTF7 and CP_UTF8 are actual code page numbers and do not
   vary. */
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
/* Makes the conversion fail on a malformed sequence instead of dropping or replacing it. The
   counterpart for the other direction is WC_ERR_INVALID_CHARS with a different value, so MB_ and
   WC_ flags must not be mixed. */
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

/* With cchWideChar 0 it returns the needed size and writes nothing, so callers usually call twice.
   A cbMultiByte of -1 converts up to and including the terminator; with an explicit length, the
   output has a terminator only if the input range included one. */
PDAPI int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr,
                                     int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
/* Follows the same two-call pattern, with the output counted in bytes: one 16-bit character can
   take three bytes in UTF-8. For CP_UTF8 both lpDefaultChar and lpUsedDefaultChar must be NULL or
   the call fails. */
PDAPI int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr,
                                     int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                     LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
PDAPI UINT WINAPI GetACP(void);
PDAPI UINT WINAPI GetOEMCP(void);
PDAPI BOOL WINAPI IsValidCodePage(UINT CodePage);

#define LANG_NEUTRAL 0x00
#define LANG_INVARIANT 0x7f
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define LANG_GERMAN 0x07
#define LANG_FRENCH 0x0c
#define SUBLANG_NEUTRAL 0x00
/* A sublanguage number has meaning only together with its primary language: 0x01 is also
   SUBLANG_ENGLISH_US and SUBLANG_JAPANESE_JAPAN, and 0x02 is both SUBLANG_SYS_DEFAULT and
   SUBLANG_ENGLISH_UK. */
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_JAPANESE_JAPAN 0x01
#define SORT_DEFAULT 0x0
/* Puts the primary language in the low 10 bits and the sublanguage in the upper 6. US English is
   (0x01 << 10) | 0x09 = 0x0409. The primary value is not masked, so one above 0x3ff would spill
   into the sublanguage. */
#define MAKELANGID(p, s) ((WORD)((((WORD)(s)) << 10) | (WORD)(p)))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
/* Undoes MAKELANGID's shift: 0x0809 >> 10 is 2, UK English, while PRIMARYLANGID masks the same
   value to 0x09. Comparing primary parts matches a language whatever its region. */
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
/* The sort id goes above the 16-bit language id. With SORT_DEFAULT, which is 0, the locale id has
   the same number as the language id, such as 0x00000409; LANGIDFROMLCID drops the sort id again
   by truncating. */
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
/* Works out to 0x0800, and LOCALE_USER_DEFAULT to 0x0400. These are placeholders for a setting
   rather than real locales, so they should not be compared with an id such as 0x0409. */
#define LOCALE_SYSTEM_DEFAULT MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT)
#define LOCALE_USER_DEFAULT MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT)
#define LOCALE_NEUTRAL MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), SORT_DEFAULT)

#define LOCALE_NOUSEROVERRIDE 0x80000000
/* Combined by OR with an LCTYPE, it makes GetLocaleInfoW store a DWORD instead of digits as text.
   cchData still counts WCHARs, so a DWORD needs 2. */
#define LOCALE_RETURN_NUMBER 0x20000000
#define LOCALE_ILANGUAGE 0x00000001
#define LOCALE_SLANGUAGE 0x00000002
#define LOCALE_ICOUNTRY 0x00000005
#define LOCALE_SCOUNTRY 0x00000006
#define LOCALE_IMEASURE 0x0000000D
#define LOCALE_IDEFAULTLANGUAGE 0x00000009
#define LOCALE_IDEFAULTCOUNTRY 0x0000000A
#define LOCALE_IDEFAULTCODEPAGE 0x0000000B
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A

PDAPI LCID WINAPI GetUserDefaultLCID(void);
PDAPI LCID WINAPI GetSystemDefaultLCID(void);
PDAPI LCID WINAPI GetThreadLocale(void);
PDAPI LANGID WINAPI GetUserDefaultLangID(void);
PDAPI LANGID WINAPI GetSystemDefaultLangID(void);
PDAPI LANGID WINAPI GetUserDefaultUILanguage(void);
PDAPI LANGID WINAPI GetSystemDefaultUILanguage(void);
PDAPI int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData);

/* ---- handles and files ------------------------------------------------- */
/* Access rights shared with the registry and security functions. */
#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000u
/* The guard tests GENERIC_READ alone, so a header that defines it earlier must define all four
   generic rights, or the others stay undefined. */
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#endif
#ifndef DELETE
#define DELETE 0x00010000
#endif
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000
#endif
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

/* The dispositions are plain numbers, not flags: CREATE_NEW | CREATE_ALWAYS would equal
   OPEN_EXISTING. Exactly one is passed. */
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
/* All bits are set, so a failed GetFileAttributesW also passes a test such as &
   FILE_ATTRIBUTE_DIRECTORY. Compare with this value before testing single bits. */
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
/* The FILE_FLAG_ values share CreateFileW's dwFlagsAndAttributes with the attributes. They do not
   collide: the attributes here end at 0x400 and the flags start at 0x02000000. */
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
/* 0xFFFFFFFF can also be the low half of a valid position, so with a high half in use GetLastError
   has to tell the two apart. INVALID_FILE_SIZE has the same ambiguity; SetFilePointerEx and
   GetFileSizeEx avoid it by returning a BOOL. */
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002

#define REPLACEFILE_WRITE_THROUGH 0x00000001
#define REPLACEFILE_IGNORE_MERGE_ERRORS 0x00000002
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x00000004

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
/* The types are numbers to compare with ==, not bits: 3 also contains the bits of FILE_TYPE_DISK
   and FILE_TYPE_CHAR. */
#define FILE_TYPE_PIPE 0x0003

#define FILE_NAME_NORMALIZED 0x0
#define FILE_NAME_OPENED 0x8
#define VOLUME_NAME_DOS 0x0

/* Sizes and indexes are 64-bit values in two halves, with the high half first. They have to be
   combined as (high << 32) | low in a 64-bit type; on a little-endian machine reading the pair as
   one integer would swap the halves. High 1 and low 0 is 4 GiB. */
typedef struct _BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    /* Together with dwVolumeSerialNumber the two index halves identify the file, so two open
       handles can be recognised as the same file even when their paths differ. */
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION, *PBY_HANDLE_FILE_INFORMATION, *LPBY_HANDLE_FILE_INFORMATION;

typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    /* The position of the transfer, split in halves or overlaid by a pointer. Byte 0x100000010 is
       Offset 0x10 and OffsetHigh 1. Setting Pointer overwrites the halves, so a request uses one
       view or the other. */
    union {
        struct { DWORD Offset; DWORD OffsetHigh; };
        PVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    /* A short 8.3 name takes at most 12 characters and a terminator, so it fits. */
    WCHAR cAlternateFileName[14];
} WIN32_FIND_DATAW, *PWIN32_FIND_DATAW, *LPWIN32_FIND_DATAW;

/* Has the same members as the W record, but the names are bytes, so the sizes and the offset of
   cAlternateFileName differ. A pointer to one cannot be cast to the other. */
typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

PDAPI BOOL WINAPI CloseHandle(HANDLE hObject);
PDAPI HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
PDAPI HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                                LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                                DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
/* Success with zero bytes read means the end of a disk file was reached, so a read loop has to
   check the count as well as the result. */
PDAPI BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                           LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
PDAPI BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                            LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
PDAPI DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                                  DWORD dwMoveMethod);
PDAPI BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                   PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);
PDAPI BOOL WINAPI SetEndOfFile(HANDLE hFile);
PDAPI DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
PDAPI BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
PDAPI BOOL WINAPI FlushFileBuffers(HANDLE hFile);
PDAPI BOOL WINAPI DeleteFileW(LPCWSTR lpFileName);
PDAPI BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
PDAPI BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);
PDAPI BOOL WINAPI MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
PDAPI BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
/* The replacement file takes the name of the replaced one and keeps what
 * the replaced one had: its attributes and its security (here its mode, and
 * its owner and group where the process may give them). */
PDAPI BOOL WINAPI ReplaceFileW(LPCWSTR lpReplacedFileName, LPCWSTR lpReplacementFileName, LPCWSTR lpBackupFileName,
                               DWORD dwReplaceFlags, LPVOID lpExclude, LPVOID lpReserved);
/* A disk file, a character device or a pipe (a FIFO). */
PDAPI DWORD WINAPI GetFileType(HANDLE hFile);
PDAPI BOOL WINAPI GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION lpFileInformation);
/* The path of the file a handle is open on, its links resolved, as
 * "\\?\C:\..." (VOLUME_NAME_DOS). */
PDAPI DWORD WINAPI GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath, DWORD cchFilePath, DWORD dwFlags);
PDAPI BOOL WINAPI CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
PDAPI BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
PDAPI BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName);
PDAPI DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName);
PDAPI DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
PDAPI BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);
/* The system folder: processes here do not change their folder. */
PDAPI DWORD WINAPI GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
PDAPI DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
PDAPI DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
/* With uUnique 0 the function picks a free name and creates the file, which the caller must
   delete; with another value it only builds the name. No buffer size is passed: lpTempFileName
   needs MAX_PATH characters. */
PDAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique,
                                   LPWSTR lpTempFileName);
PDAPI UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                   LPSTR lpTempFileName);
/* The first match is already in the record on return, so a loop handles it before calling
   FindNextFileW. The handle is closed with FindClose, not CloseHandle. */
PDAPI HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
PDAPI BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
PDAPI HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
PDAPI BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
PDAPI BOOL WINAPI FindClose(HANDLE hFindFile);
/* Buffer comes first and size second, the reverse of GetTempPathW and GetCurrentDirectoryW. */
PDAPI UINT WINAPI GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
PDAPI UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
PDAPI UINT WINAPI GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);
PDAPI UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);

/* ---- profile (INI) files ------------------------------------------------ */
PDAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                            LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
PDAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                            LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
/* A NULL lpString removes the key, and a NULL lpKeyName removes the whole section; to store an
   empty value, pass an empty string. */
PDAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                             LPCWSTR lpFileName);
PDAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                             LPCSTR lpFileName);
/* The default is signed but the result is unsigned: a default of -1 comes back as 4294967295 and
   must be cast to INT before a sign test. */
PDAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault,
                                        LPCWSTR lpFileName);
PDAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                        LPCSTR lpFileName);

/* ---- modules ------------------------------------------------------------ */
#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
/* Changes the meaning of lpModuleName: it is then an address inside the wanted module, cast to a
   string pointer, and not a name. */
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

PDAPI HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
PDAPI HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
PDAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
PDAPI BOOL WINAPI FreeLibrary(HMODULE hLibModule);
/* Takes a byte string even in a UNICODE build, as export names are bytes; hence there is no W form
   and no generic name for it below. */
PDAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
PDAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
PDAPI HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
PDAPI BOOL WINAPI GetModuleHandleExW(DWORD dwFlags, LPCWSTR lpModuleName, HMODULE *phModule);
PDAPI DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
PDAPI DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
PDAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

/* ---- resources ---------------------------------------------------------- */
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
/* Strings are stored in blocks of 16, and the block number is the resource name: string 100 is in
   block 100 / 16 + 1 = 7 at index 4. LoadStringW takes the string id itself. */
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_MANIFEST MAKEINTRESOURCEW(24)

typedef BOOL (CALLBACK *ENUMRESNAMEPROCW)(HMODULE hModule, LPCWSTR lpType, LPWSTR lpName, LONG_PTR lParam);

PDAPI HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
/* Takes type before name, while FindResourceW takes name before type. Both are LPCWSTR, so a
   swapped pair compiles and simply finds nothing. */
PDAPI HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage);
/* Despite the HGLOBAL type the result goes to LockResource, not to GlobalLock or GlobalFree. The
   length comes from SizeofResource, which needs the HRSRC, so keep that until the size is known. */
PDAPI HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
PDAPI LPVOID WINAPI LockResource(HGLOBAL hResData);
PDAPI DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
PDAPI BOOL WINAPI FreeResource(HGLOBAL hResData);
PDAPI int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
PDAPI int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
PDAPI BOOL WINAPI EnumResourceNamesW(HMODULE hModule, LPCWSTR lpType, ENUMRESNAMEPROCW lpEnumFunc,
                                     LONG_PTR lParam);

/* ---- activation contexts ---------------------------------------------- */
#define ACTCTX_FLAG_PROCESSOR_ARCHITECTURE_VALID 0x00000001
#define ACTCTX_FLAG_LANGID_VALID 0x00000002
#define ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID 0x00000004
#define ACTCTX_FLAG_RESOURCE_NAME_VALID 0x00000008
#define ACTCTX_FLAG_SET_PROCESS_DEFAULT 0x00000010
#define ACTCTX_FLAG_APPLICATION_NAME_VALID 0x00000020
#define ACTCTX_FLAG_HMODULE_VALID 0x00000080
#define DEACTIVATE_ACTCTX_FLAG_FORCE_EARLY_DEACTIVATION 0x00000001

/* cbSize must be set by the caller. The _VALID bits in dwFlags say which optional members count,
   such as ACTCTX_FLAG_LANGID_VALID for wLangId; a member filled in without its bit is ignored. */
typedef struct tagACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    LANGID wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
} ACTCTXW, *PACTCTXW;
typedef const ACTCTXW *PCACTCTXW;

PDAPI HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx);
PDAPI void WINAPI AddRefActCtx(HANDLE hActCtx);
PDAPI void WINAPI ReleaseActCtx(HANDLE hActCtx);
/* The cookie stands for this one activation and has to be passed to DeactivateActCtx. Nested
   activations are undone in reverse order on the same thread. */
PDAPI BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR *lpCookie);
PDAPI BOOL WINAPI DeactivateActCtx(DWORD dwFlags, ULONG_PTR ulCookie);
PDAPI BOOL WINAPI GetCurrentActCtx(HANDLE *lphActCtx);

/* ---- process, time, system --------------------------------------------- */
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003
/* Leaves out the terminator, so a GetComputerNameW buffer needs this plus 1, 16 characters. */
#define MAX_COMPUTERNAME_LENGTH 15

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;

/* Starts with the same members as OSVERSIONINFOW and adds the service pack and product fields.
   dwOSVersionInfoSize, set before the call, tells the two apart: 276 bytes for the short record
   and 284 for this one. GetVersionExW takes a pointer to the short type, so this one is passed
   with a cast. */
typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;

PDAPI DWORD WINAPI GetCurrentProcessId(void);
PDAPI DWORD WINAPI GetCurrentThreadId(void);
PDAPI HANDLE WINAPI GetCurrentProcess(void);
PDAPI HANDLE WINAPI GetCurrentThread(void);
/* Wraps to 0 after about 49.7 days. Measure an interval by unsigned subtraction, now - start,
   which stays right across one wrap; comparing two tick values directly does not. */
PDAPI DWORD WINAPI GetTickCount(void);
PDAPI ULONGLONG WINAPI GetTickCount64(void);
PDAPI void WINAPI Sleep(DWORD dwMilliseconds);
PDAPI void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
PDAPI void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
PDAPI void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
PDAPI BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime, LPFILETIME lpFileTime);
PDAPI BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime);
PDAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
PDAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
PDAPI DWORD WINAPI GetVersion(void);
PDAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
PDAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
PDAPI BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *lpPerformanceCount);
PDAPI BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *lpFrequency);

/* ---- generic names (the build defines UNICODE) ------------------------- */
#ifdef UNICODE
#define lstrlen lstrlenW
/* These aliases are object-like macros, so they replace the bare word wherever it appears after
   this header, including a class member of the same name. Code that declares and code that uses
   such a member must both see the header or neither. */
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define CharUpper CharUpperW
#define CharLower CharLowerW
#define CharUpperBuff CharUpperBuffW
#define CharNext CharNextW
#define CharPrev CharPrevW
#define wsprintf wsprintfW
#define wvsprintf wvsprintfW
#define GetLocaleInfo GetLocaleInfoW
#define CreateFile CreateFileW
#define DeleteFile DeleteFileW
#define CopyFile CopyFileW
#define MoveFile MoveFileW
#define MoveFileEx MoveFileExW
#define ReplaceFile ReplaceFileW
#define GetFinalPathNameByHandle GetFinalPathNameByHandleW
#define CreateDirectory CreateDirectoryW
#define RemoveDirectory RemoveDirectoryW
#define GetFileAttributes GetFileAttributesW
#define SetFileAttributes SetFileAttributesW
#define GetTempPath GetTempPathW
#define GetCurrentDirectory GetCurrentDirectoryW
#define GetTempFileName GetTempFileNameW
#define WIN32_FIND_DATA WIN32_FIND_DATAW
#define PWIN32_FIND_DATA PWIN32_FIND_DATAW
#define LPWIN32_FIND_DATA LPWIN32_FIND_DATAW
#define FindFirstFile FindFirstFileW
#define FindNextFile FindNextFileW
#define GetWindowsDirectory GetWindowsDirectoryW
#define GetSystemDirectory GetSystemDirectoryW
#define GetPrivateProfileString GetPrivateProfileStringW
#define WritePrivateProfileString WritePrivateProfileStringW
#define GetPrivateProfileInt GetPrivateProfileIntW
#define LoadLibrary LoadLibraryW
#define LoadLibraryEx LoadLibraryExW
#define GetModuleHandle GetModuleHandleW
#define GetModuleHandleEx GetModuleHandleExW
#define GetModuleFileName GetModuleFileNameW
#define FindResource FindResourceW
#define FindResourceEx FindResourceExW
#define LoadString LoadStringW
#define EnumResourceNames EnumResourceNamesW
#define ENUMRESNAMEPROC ENUMRESNAMEPROCW
#define GetComputerName GetComputerNameW
#define OSVERSIONINFO OSVERSIONINFOW
#define POSVERSIONINFO POSVERSIONINFOW
#define LPOSVERSIONINFO LPOSVERSIONINFOW
#define OSVERSIONINFOEX OSVERSIONINFOEXW
#define POSVERSIONINFOEX POSVERSIONINFOEXW
#define LPOSVERSIONINFOEX LPOSVERSIONINFOEXW
#define GetVersionEx GetVersionExW
#define OutputDebugString OutputDebugStringW
#define ACTCTX ACTCTXW
#define PACTCTX PACTCTXW
#define PCACTCTX PCACTCTXW
#define CreateActCtx CreateActCtxW
#define MAKEINTRESOURCE MAKEINTRESOURCEW
#endif

/* ---- version resources (version.dll) ----
 * A file's version block: only the fixed part ("\\") can be queried. */
typedef struct tagVS_FIXEDFILEINFO {
    DWORD dwSignature; /* 0xFEEF04BD */
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    /* Says which bits of dwFileFlags are meaningful, so the flags should be masked with it before
       a test. */
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
} VS_FIXEDFILEINFO;
/* First step of three: this gives the byte count for a buffer, GetFileVersionInfoW fills it, and
   VerQueryValueW looks inside. A size of 0 means there is nothing to read. */
PDAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle);
PDAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD dwHandle, DWORD dwLen, LPVOID lpData);
/* Returns a pointer into pBlock rather than a copy, so the buffer must outlive every use of the
   result. */
PDAPI BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID *lplpBuffer, PUINT puLen);
