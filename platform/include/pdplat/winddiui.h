/* The printer-interface DLL's document events: what gdi32 tells a printer's
 * user-interface module (its DrvDocumentEvent export) before and after its
 * own work on a printer DC. */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/gdi32.h"

/* Events (iEsc) and what pvIn points to. */
#define DOCUMENTEVENT_FIRST 1
#define DOCUMENTEVENT_CREATEDCPRE 1   /* DOCEVENT_CREATEDCPRE; pvOut: a DEVMODEW * the DC takes instead */
#define DOCUMENTEVENT_CREATEDCPOST 2  /* the DEVMODEW * answered at CREATEDCPRE (hdc: the new DC, or NULL) */
#define DOCUMENTEVENT_RESETDCPRE 3    /* the DEVMODEW * handed to ResetDC; pvOut as at CREATEDCPRE */
#define DOCUMENTEVENT_RESETDCPOST 4   /* the DEVMODEW * answered at RESETDCPRE */
#define DOCUMENTEVENT_STARTDOC 5      /* the DOCINFOW * of StartDoc, before the job starts */
#define DOCUMENTEVENT_STARTDOCPRE 5
#define DOCUMENTEVENT_STARTPAGE 6
#define DOCUMENTEVENT_ENDPAGE 7       /* before the page goes to the driver */
#define DOCUMENTEVENT_ENDDOC 8        /* before the driver ends the document */
#define DOCUMENTEVENT_ENDDOCPRE 8
#define DOCUMENTEVENT_ABORTDOC 9
#define DOCUMENTEVENT_DELETEDC 10
#define DOCUMENTEVENT_ESCAPE 11
#define DOCUMENTEVENT_ENDDOCPOST 12
#define DOCUMENTEVENT_STARTDOCPOST 13 /* the job id (DWORD *) of the started job */
#define DOCUMENTEVENT_LAST 14

/* Answers. */
#define DOCUMENTEVENT_SUCCESS 1
#define DOCUMENTEVENT_UNSUPPORTED 0
#define DOCUMENTEVENT_FAILURE (-1)

typedef struct _DOCEVENT_CREATEDCPRE {
    LPWSTR pszDriver;
    LPWSTR pszDevice;
    PDEVMODEW pdm;      /* the DEVMODE the application handed in (NULL: the printer's) */
    BOOL bIC;           /* an information DC */
} DOCEVENT_CREATEDCPRE, *PDOCEVENT_CREATEDCPRE;

/* The export of a printer-interface DLL. */
#ifdef __cplusplus
extern "C" {
#endif
int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);
#ifdef __cplusplus
}
#endif
