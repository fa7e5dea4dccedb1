/* gdi32 printing names of the stand-in platform: printer and information
 * DCs, documents and pages, and printer escapes. */
#pragma once
#include "pdplat/basetypes.h"

/* What StartDocW is told about a document. */
typedef struct _DOCINFOW {
    int cbSize;             /* sizeof(DOCINFOW) */
    LPCWSTR lpszDocName;    /* the job's name (NULL: none) */
    LPCWSTR lpszOutput;     /* an output file in place of the printer's port (NULL: the port) */
    LPCWSTR lpszDatatype;   /* spool data type (NULL: the printer's) */
    DWORD fwType;           /* DI_ flags */
} DOCINFOW, *LPDOCINFOW;
typedef DOCINFOW DOCINFO, *LPDOCINFO;

#define DI_APPBANDING 0x00000001
#define DI_ROPS_READ_DESTINATION 0x00000002

/* Results of StartDocW, StartPage, EndPage, EndDoc and AbortDoc below 1. */
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

/* Paper sizes of DEVMODE.dmPaperSize. */
#define DMPAPER_LETTER 1
#define DMPAPER_TABLOID 3
#define DMPAPER_LEGAL 5
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13

/* Printer escapes that every printer DC knows the number of. */
#define QUERYESCSUPPORT 8
#define SETCOPYCOUNT 17
#define PASSTHROUGH 19

/* A DC of a printer (pwszDevice: the printer's name) drawing through its
 * rendering driver; an information DC asks the driver but draws nothing. */
PDAPI HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW *pdm);
/* A printer DC with new settings (outside a page); returns hdc, NULL on failure. */
PDAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW *lpdm);

/* Documents and pages.  StartDocW returns the spooler's job id; the others a
 * value above 0; SP_ERROR on failure. */
PDAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW *lpdi);
PDAPI int WINAPI EndDoc(HDC hdc);
PDAPI int WINAPI StartPage(HDC hdc);
PDAPI int WINAPI EndPage(HDC hdc);
PDAPI int WINAPI AbortDoc(HDC hdc);

/* Escapes to the printer's driver.  The result is the driver's: above 0 for
 * success, 0 for an escape it does not know, below 0 for an error. */
PDAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
PDAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut);

#define CreateIC CreateICW
#define ResetDC ResetDCW
#define StartDoc StartDocW
