/* Base Win32 types for the Linux stand-in platform (LLP64 sizes). */
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

#ifdef __cplusplus
#define PD_EXTERN_C extern "C"
#else
#define PD_EXTERN_C
#endif

/* Calling conventions mean nothing on x86-64 Linux. */
#define WINAPI
#define APIENTRY
#define CALLBACK
#define STDAPI
#define WINAPIV
#define __stdcall
#define __cdecl
#define FAR
#define NEAR
#define CONST const
#define IN
#define OUT
#define OPTIONAL
#define VOID void
#define DECLSPEC_IMPORT
#define WINBASEAPI
#define WINUSERAPI
#define WINGDIAPI
#define WINADVAPI

/* Platform functions are exported from the platform library. */
#define PDAPI PD_EXTERN_C __attribute__((visibility("default")))

typedef unsigned char BYTE, UCHAR, BOOLEAN, *PBYTE, *LPBYTE, *PUCHAR;
typedef char CHAR, CCHAR, *PCHAR, *LPCH;
typedef uint16_t WORD, USHORT, *PWORD, *LPWORD, *PUSHORT;
typedef int16_t SHORT, *PSHORT;
/* Built on uint32_t because unsigned long is 64 bits wide on x86-64 Linux. With long here, the
   sizes of the Win32 records would change. */
typedef uint32_t DWORD, ULONG, UINT, *PDWORD, *LPDWORD, *PULONG, *PUINT;
/* BOOL is a 32-bit integer, so any non-zero value counts as true. Test it against zero rather than
   comparing with TRUE. */
typedef int32_t LONG, INT, BOOL, *PLONG, *LPLONG, *PINT, *LPINT, *PBOOL, *LPBOOL;
typedef int64_t LONGLONG, LONG64, INT64, LONG_PTR, INT_PTR, SSIZE_T;
typedef uint64_t ULONGLONG, ULONG64, UINT64, DWORD64, DWORDLONG, ULONG_PTR, UINT_PTR, DWORD_PTR, SIZE_T;
typedef ULONG_PTR *PULONG_PTR;
typedef SIZE_T *PSIZE_T;
typedef float FLOAT, *PFLOAT;
typedef double DOUBLE;
/* 16 bits as on Windows, whereas wchar_t is 32 bits on Linux. Literals therefore need the u prefix
   instead of L, and the wcs functions of the C library don't fit these strings. */
typedef char16_t WCHAR, *PWCHAR, *LPWCH, *PWCH;
typedef CHAR *LPSTR, *PSTR, *PSZ;
typedef const CHAR *LPCSTR, *PCSTR, *PCSZ;
typedef WCHAR *LPWSTR, *PWSTR;
typedef const WCHAR *LPCWSTR, *PCWSTR, *LPCWCH;
typedef void *LPVOID, *PVOID;
typedef const void *LPCVOID, *PCVOID;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM, LRESULT;
typedef WORD ATOM, LANGID;
typedef DWORD COLORREF, *LPCOLORREF, LCID, ACCESS_MASK, REGSAM;
typedef LONG LSTATUS, HRESULT;
/* The low four bits are sixteenths: 10.5 is stored as 168, and a shift right by 4 gives the whole
   part. */
typedef int32_t FIX;   /* 28.4 fixed point of the DDI */

#define TRUE 1
#define FALSE 0
#ifndef NULL
#define NULL 0
#endif
/* Counts the terminating zero, which leaves 259 characters for the path itself. */
#define MAX_PATH 260

typedef void *HANDLE, **PHANDLE, **LPHANDLE;
/* Gives each handle kind its own pointer type, so passing an HWND for an HDC fails to compile. The
   structure is only a tag; handles are not meant to be dereferenced. */
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__ *name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY *PHKEY;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HGLOBAL__unused);
typedef HANDLE HGLOBAL, HLOCAL;
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
typedef HICON HCURSOR;
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HFILE__unused);
/* A plain void pointer: in C++ the typed handles convert to it silently, but a result has to be
   cast back, for example to HFONT. */
typedef HANDLE HGDIOBJ;
typedef int HFILE;
typedef HANDLE HHEAP_unused;

typedef INT_PTR (*FARPROC)(void);
typedef INT_PTR (*NEARPROC)(void);
typedef INT_PTR (*PROC)(void);

typedef struct tagPOINT { LONG x; LONG y; } POINT, *PPOINT, *LPPOINT, POINTL, *PPOINTL;
typedef struct tagSIZE { LONG cx; LONG cy; } SIZE, *PSIZE, *LPSIZE, SIZEL, *PSIZEL;
typedef struct tagRECT { LONG left; LONG top; LONG right; LONG bottom; } RECT, *PRECT, *LPRECT, RECTL, *PRECTL, *LPRECTL;
typedef const RECT *LPCRECT;
typedef const RECTL *LPCRECTL;
typedef struct tagPOINTS { SHORT x; SHORT y; } POINTS;

/* The halves overlay QuadPart with the low part first, which matches little-endian order: LowPart
   0 and HighPart 1 read as 4294967296. */
typedef union _LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; } u;
    struct { DWORD LowPart; LONG HighPart; };
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
typedef union _ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; } u;
    struct { DWORD LowPart; DWORD HighPart; };
    ULONGLONG QuadPart;
} ULARGE_INTEGER;

/* Two DWORDs need only 4-byte alignment. Combine them through a ULARGE_INTEGER instead of casting
   the address to a 64-bit pointer. */
typedef struct _FILETIME { DWORD dwLowDateTime; DWORD dwHighDateTime; } FILETIME, *PFILETIME, *LPFILETIME;
typedef struct _SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;

/* Shared by the file, folder and registry functions. */
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;
typedef DWORD LCTYPE;

typedef struct _GUID { DWORD Data1; WORD Data2; WORD Data3; BYTE Data4[8]; } GUID;

#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
/* The result is unsigned, so a packed coordinate needs a cast to SHORT: 0xFFFF0000 gives 65535,
   which as a SHORT is -1. Bits above 31 are dropped. */
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((DWORD_PTR)(a)) & 0xff)) | ((WORD)((BYTE)(((DWORD_PTR)(b)) & 0xff))) << 8))
/* The low word comes first: MAKELONG(0x5678, 0x1234) is 0x12345678. */
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
/* True when all bits above the low 16 are zero, which is how an ordinal made by MAKEINTRESOURCEW
   is told from a string pointer. Check it before reading the text. */
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define UNREFERENCED_PARAMETER(P) (void)(P)
/* Needs a real array. An array parameter has decayed to a pointer, and the division would then use
   the pointer's size. */
#define ARRAYSIZE(a) (sizeof(a) / sizeof((a)[0]))
#define FIELD_OFFSET(type, field) ((LONG)offsetof(type, field))
