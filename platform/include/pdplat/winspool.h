/* winspool names of the stand-in platform: printers, printer data, drivers,
 * forms and jobs.  Records have their Win64 layouts. */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/winerror.h"
#include "pdplat/advapi32.h"
#include "pdplat/gdi32.h"

/* Spooler codes that not every header lists. */
#ifndef ERROR_SPL_NO_STARTDOC
#define ERROR_SPL_NO_STARTDOC 3004
#endif
#ifndef ERROR_SPL_NO_ADDJOB
/* Each code has its own #ifndef, so a definition already made by winerror.h, included above, stays
   in force instead of being redefined. */
#define ERROR_SPL_NO_ADDJOB 3005
#endif

/* ---- access rights ------------------------------------------------------- */
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
/* Server, printer and job rights share one access mask without overlapping: server bits are 0x01
   and 0x02, printer bits 0x04, 0x08 and 0x40, job bits 0x10 and 0x20. A new right needs a bit
   outside 0x7F. */
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define JOB_ACCESS_ADMINISTER 0x00000010
#define JOB_ACCESS_READ 0x00000020
/* PRINTER_ALL_ACCESS below is built without this bit, so a caller that wants it has to name it in
   the requested mask. */
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040
#define SERVER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_READ (STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE)
#define SERVER_WRITE (STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE)
#define SERVER_EXECUTE (STANDARD_RIGHTS_EXECUTE | SERVER_ACCESS_ENUMERATE)
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
/* The read, write and execute masks carry the same printer-specific right, PRINTER_ACCESS_USE, and
   differ only in their standard rights. None of them includes PRINTER_ACCESS_ADMINISTER, so
   PrinterPropertiesW shows its sheet read-only on a handle opened with one of them. */
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)
#define JOB_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | JOB_ACCESS_ADMINISTER | JOB_ACCESS_READ)
/* JOB_READ carries only the read right and JOB_WRITE only the administer right. A caller that
   needs both must combine them or ask for JOB_ALL_ACCESS. */
#define JOB_READ (STANDARD_RIGHTS_READ | JOB_ACCESS_READ)
#define JOB_WRITE (STANDARD_RIGHTS_WRITE | JOB_ACCESS_ADMINISTER)
#define JOB_EXECUTE (STANDARD_RIGHTS_EXECUTE | JOB_ACCESS_ADMINISTER)

/* ---- printers ------------------------------------------------------------ */
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
/* Attributes are single bits, combined with OR in the Attributes member of printer levels 2, 4 and
   5. Test them with a mask, not with equality: a shared local printer has at least 0x08 | 0x40 =
   0x48. */
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000
#define PRINTER_ATTRIBUTE_FAX 0x00004000
#define PRINTER_ATTRIBUTE_TS 0x00008000

/* Status bits for PRINTER_INFO_2W.Status. Several conditions can hold at once, for example paused
   and out of paper is 0x01 | 0x10 = 0x11, and 0 means that none is reported. */
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_PENDING_DELETION 0x00000004
#define PRINTER_STATUS_PAPER_JAM 0x00000008
#define PRINTER_STATUS_PAPER_OUT 0x00000010
#define PRINTER_STATUS_MANUAL_FEED 0x00000020
#define PRINTER_STATUS_PAPER_PROBLEM 0x00000040
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_IO_ACTIVE 0x00000100
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_PRINTING 0x00000400
#define PRINTER_STATUS_OUTPUT_BIN_FULL 0x00000800
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000
#define PRINTER_STATUS_WAITING 0x00002000
#define PRINTER_STATUS_PROCESSING 0x00004000
#define PRINTER_STATUS_INITIALIZING 0x00008000
#define PRINTER_STATUS_WARMING_UP 0x00010000
#define PRINTER_STATUS_TONER_LOW 0x00020000
#define PRINTER_STATUS_NO_TONER 0x00040000
#define PRINTER_STATUS_PAGE_PUNT 0x00080000
#define PRINTER_STATUS_USER_INTERVENTION 0x00100000
#define PRINTER_STATUS_OUT_OF_MEMORY 0x00200000
#define PRINTER_STATUS_DOOR_OPEN 0x00400000
#define PRINTER_STATUS_SERVER_UNKNOWN 0x00800000
#define PRINTER_STATUS_POWER_SAVE 0x01000000

/* Commands for SetPrinterW are consecutive numbers, not bits, so they must not be combined: PAUSE
   | RESUME is 1 | 2 = 3, which is PURGE. */
#define PRINTER_CONTROL_PAUSE 1
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
/* Has the same value as PRINTER_ENUM_CONNECTIONS, so the two cannot be told apart in a mask, and a
   switch with a case for each does not compile. */
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040
#define PRINTER_ENUM_EXPAND 0x00004000
#define PRINTER_ENUM_CONTAINER 0x00008000
/* Covers bits 16 to 23, exactly the eight icon bits below. Masking separates the icon from the
   other flags: 0x00018008 & 0x00ff0000 leaves 0x00010000, which is PRINTER_ENUM_ICON1. */
#define PRINTER_ENUM_ICONMASK 0x00ff0000
#define PRINTER_ENUM_ICON1 0x00010000
#define PRINTER_ENUM_ICON2 0x00020000
#define PRINTER_ENUM_ICON3 0x00040000
#define PRINTER_ENUM_ICON4 0x00080000
#define PRINTER_ENUM_ICON5 0x00100000
#define PRINTER_ENUM_ICON6 0x00200000
#define PRINTER_ENUM_ICON7 0x00400000
#define PRINTER_ENUM_ICON8 0x00800000

#define DSPRINT_PUBLISH 0x00000001
#define DSPRINT_UPDATE 0x00000002
#define DSPRINT_UNPUBLISH 0x00000004
#define DSPRINT_REPUBLISH 0x00000008
/* The top bit sits beside the action bits instead of replacing them, so mask it off before
   comparing dwAction with an action: 0x80000001 is DSPRINT_PUBLISH still pending. */
#define DSPRINT_PENDING 0x80000000

/* 0 lies outside the valid range of MIN_PRIORITY to MAX_PRIORITY (1 to 99), which leaves it free
   to mean that no priority is given. The default is the lowest valid priority. */
#define NO_PRIORITY 0
#define MAX_PRIORITY 99
#define MIN_PRIORITY 1
#define DEF_PRIORITY 1

/* The digit in a record's name is the Level that selects it in the calls taking an LPBYTE buffer.
   The compiler cannot check that Level and record agree. By the Win32 convention the strings of a
   returned record lie in the same buffer behind it, so its pointers are valid only as long as that
   buffer. */
typedef struct _PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

/* 13 pointers (104 bytes) come before 8 DWORDs (32 bytes), which gives 136 bytes without padding.
   Inserting a DWORD among the pointers would shift the ones after it. */
typedef struct _PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    /* StartTime and UntilTime are minutes after midnight GMT, as usual in Win32, so 90 stands for
       01:30. They are not local times. */
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

/* The printer name comes before the server name here, the reverse of level 2, so the two records
   cannot be read through each other's type. Two pointers and one DWORD take 20 bytes, padded to 24
   so that the pointers stay aligned in an array. */
typedef struct _PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

typedef struct _PRINTER_INFO_5W {
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
} PRINTER_INFO_5W, *PPRINTER_INFO_5W, *LPPRINTER_INFO_5W;

typedef struct _PRINTER_INFO_7W {
    /* The GUID is held as a string, not as a binary GUID; dwAction takes the DSPRINT_ values. */
    LPWSTR pszObjectGUID;
    DWORD dwAction;
} PRINTER_INFO_7W, *PPRINTER_INFO_7W, *LPPRINTER_INFO_7W;

/* Level 8: the printer's global default DEVMODE; level 9: the user's. */
typedef struct _PRINTER_INFO_8W {
    LPDEVMODEW pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W, *LPPRINTER_INFO_8W;

/* Has the same layout as level 8, so only the Level argument decides whether the global or the
   user's default is meant. Passing the wrong number still compiles and hands over a well-formed
   record. */
typedef struct _PRINTER_INFO_9W {
    LPDEVMODEW pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W, *LPPRINTER_INFO_9W;

typedef struct _PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    /* The rights requested for the handle, built from the PRINTER_ or SERVER_ access masks above.
       They matter beyond the open itself: PrinterPropertiesW looks at PRINTER_ACCESS_ADMINISTER on
       the handle. */
    ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

/* ---- drivers ------------------------------------------------------------- */
typedef struct _DRIVER_INFO_1W {
    LPWSTR pName;
} DRIVER_INFO_1W, *PDRIVER_INFO_1W, *LPDRIVER_INFO_1W;

typedef struct _DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

/* The first six members match DRIVER_INFO_2W in order and type, so code that reads only those can
   handle either level. The stride differs, though: arrays step by 80 bytes here and by 48 at level
   2. */
typedef struct _DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    /* A list rather than a single string: each file name ends in a null, and one more null ends
       the list, as in "a.dll\0b.dll\0\0". Copying it with an ordinary string function would keep
       only the first name. */
    LPWSTR pDependentFiles;
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

/* ---- documents and jobs -------------------------------------------------- */
typedef struct _DOC_INFO_1W {
    LPWSTR pDocName;
    /* NULL sends the output to the printer's port; a name sends it to that file. */
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

typedef struct _JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    /* Status as text, where the Status member holds JOB_STATUS_ bits. By the Win32 convention the
       text, when not NULL, is what should be shown, and the bits are used otherwise. */
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    /* The submission time is in UTC and needs converting before it is shown as local time. */
    SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

/* Not an extension of level 1: pNotifyName comes before pDatatype, so the two layouts part after
   pDocument. A level 2 buffer must not be read as JOB_INFO_1W. */
typedef struct _JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;

/* Consecutive command numbers for SetJobW's Command, one per call. Combining them gives a
   different command: PAUSE | RESUME is 3, which is JOB_CONTROL_CANCEL. */
#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7
#define JOB_CONTROL_RETAIN 8
#define JOB_CONTROL_RELEASE 9

/* Unlike the commands above, these are bits and can be set together: a job that prints while it is
   still spooling shows 0x08 | 0x10 = 0x18. */
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000
#define JOB_STATUS_RETAINED 0x00002000
#define JOB_STATUS_RENDERING_LOCALLY 0x00004000

/* Queue positions count from 1, so 0 is free to tell SetJobW to leave the job where it is in the
   queue. */
#define JOB_POSITION_UNSPECIFIED 0

/* ---- forms (sizes in 0.001 mm) ------------------------------------------- */
#define FORM_USER 0x00000000
/* FORM_USER is 0 and cannot be found with a bit test; a user form is recognised by Flags being
   equal to 0. */
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

typedef struct _FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    /* Width and height in thousandths of a millimetre: A4, 210 by 297 mm, is 210000 by 297000.
       ImageableArea uses the same unit. */
    SIZEL Size;
    RECTL ImageableArea;
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

#ifdef __cplusplus
/* The sizes hold only with 8-byte pointers, so a 32-bit build stops here. Here a DWORD, 4 bytes of
   padding and three pointers give 4 + 4 + 24 = 32. The checks catch a changed size but not two
   swapped members of equal size. */
static_assert(sizeof(PRINTER_INFO_1W) == 32, "PRINTER_INFO_1W is 32 bytes");
static_assert(sizeof(PRINTER_INFO_2W) == 136, "PRINTER_INFO_2W is 136 bytes");
static_assert(sizeof(PRINTER_INFO_5W) == 32, "PRINTER_INFO_5W is 32 bytes");
static_assert(sizeof(PRINTER_INFO_7W) == 16, "PRINTER_INFO_7W is 16 bytes");
static_assert(sizeof(PRINTER_INFO_8W) == 8, "PRINTER_INFO_8W is 8 bytes");
static_assert(sizeof(PRINTER_DEFAULTSW) == 24, "PRINTER_DEFAULTSW is 24 bytes");
static_assert(sizeof(DRIVER_INFO_1W) == 8, "DRIVER_INFO_1W is 8 bytes");
static_assert(sizeof(DRIVER_INFO_2W) == 48, "DRIVER_INFO_2W is 48 bytes");
static_assert(sizeof(DRIVER_INFO_3W) == 80, "DRIVER_INFO_3W is 80 bytes");
static_assert(sizeof(DOC_INFO_1W) == 24, "DOC_INFO_1W is 24 bytes");
/* 8 bytes for JobId and its padding, 48 for six pointers, 20 for five DWORDs and 16 for the
   SYSTEMTIME make 92, rounded up to 96 for pointer alignment. */
static_assert(sizeof(JOB_INFO_1W) == 96, "JOB_INFO_1W is 96 bytes");
static_assert(sizeof(JOB_INFO_2W) == 160, "JOB_INFO_2W is 160 bytes");
static_assert(sizeof(FORM_INFO_1W) == 40, "FORM_INFO_1W is 40 bytes");
#endif

/* The names without a suffix stand for the wide records whether or not UNICODE is defined, so
   strings in them are always wide. */
typedef PRINTER_INFO_1W PRINTER_INFO_1, *PPRINTER_INFO_1, *LPPRINTER_INFO_1;
typedef PRINTER_INFO_2W PRINTER_INFO_2, *PPRINTER_INFO_2, *LPPRINTER_INFO_2;
typedef PRINTER_INFO_4W PRINTER_INFO_4, *PPRINTER_INFO_4, *LPPRINTER_INFO_4;
typedef PRINTER_INFO_5W PRINTER_INFO_5, *PPRINTER_INFO_5, *LPPRINTER_INFO_5;
typedef PRINTER_INFO_7W PRINTER_INFO_7, *PPRINTER_INFO_7, *LPPRINTER_INFO_7;
typedef PRINTER_INFO_8W PRINTER_INFO_8, *PPRINTER_INFO_8, *LPPRINTER_INFO_8;
typedef PRINTER_INFO_9W PRINTER_INFO_9, *PPRINTER_INFO_9, *LPPRINTER_INFO_9;
typedef PRINTER_DEFAULTSW PRINTER_DEFAULTS, *PPRINTER_DEFAULTS, *LPPRINTER_DEFAULTS;
typedef DRIVER_INFO_1W DRIVER_INFO_1, *PDRIVER_INFO_1, *LPDRIVER_INFO_1;
typedef DRIVER_INFO_2W DRIVER_INFO_2, *PDRIVER_INFO_2, *LPDRIVER_INFO_2;
typedef DRIVER_INFO_3W DRIVER_INFO_3, *PDRIVER_INFO_3, *LPDRIVER_INFO_3;
typedef DOC_INFO_1W DOC_INFO_1, *PDOC_INFO_1, *LPDOC_INFO_1;
typedef JOB_INFO_1W JOB_INFO_1, *PJOB_INFO_1, *LPJOB_INFO_1;
typedef JOB_INFO_2W JOB_INFO_2, *PJOB_INFO_2, *LPJOB_INFO_2;
typedef FORM_INFO_1W FORM_INFO_1, *PFORM_INFO_1, *LPFORM_INFO_1;

/* ---- DocumentPropertiesW modes (winddiui.h adds the sheets' own) -------- */
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
/* The IN and OUT names are second names for the same bits. A call that merges an input DEVMODE,
   prompts and writes the result uses 8 | 4 | 2 = 14. The modes added in winddiui.h start at 0x10,
   so they fit into the same mask. */
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE

/* ---- functions ----------------------------------------------------------- */
/* A printer is named "name" or "\\server\name"; a NULL name opens the
 * local server (forms only). */
PDAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
/* Ends a handle from OpenPrinterW, including one opened for a port's monitor; the handle must not
   be used afterwards. */
PDAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter);
/* Usually called twice: first with a cbBuf of 0, which fails but sets *pcbNeeded, then with a
   buffer of that size. sizeof the record is not enough, since the strings need room too. */
PDAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
/* Level and Command are alternatives: a PRINTER_CONTROL_ command goes with Level 0, while a record
   of another level goes with Command 0. */
PDAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
PDAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                    DWORD cbBuf, LPDWORD pcbNeeded);
/* Fills the buffer with a path string, not a record. cbBuf and *pcbNeeded count bytes, so a path
   of 10 characters needs (10 + 1) * 2 = 22. */
PDAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                             LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);
/* The printer's DEVMODE through its printer-interface DLL's
 * DrvDocumentPropertySheets: fMode 0 answers the size; DM_IN_PROMPT opens
 * the document sheet (IDOK or IDCANCEL); otherwise no UI (IDOK).  -1 on
 * failure.  A DLL without that entry point leaves the spooler's own
 * answer (the stored DEVMODE, the input's public part over it). */
PDAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                      PDEVMODEW pDevModeInput, DWORD fMode);
/* The document sheet in its advanced form (DM_ADVANCED); the size when
 * pDevModeOutput is null. */
PDAPI LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                              PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput);
/* The printer sheet (DrvDevicePropertySheets), read-only (DPS_NOPERMISSION)
 * on a handle without PRINTER_ACCESS_ADMINISTER.  FALSE when the DLL has
 * no such sheet or it could not be shown. */
PDAPI BOOL WINAPI PrinterPropertiesW(HWND hWnd, HANDLE hPrinter);
/* The printer-interface DLL's DrvDeviceCapabilities answer for the named
 * printer; -1 when the printer or the entry point is missing. */
PDAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                     const DEVMODEW *pDevMode);

/* A document event of a printer DC, handed to the printer-interface DLL's
 * DrvDocumentEvent (winddiui.h): the DLL is loaded at a handle's first event
 * and kept until its DC is deleted (DOCUMENTEVENT_DELETEDC, a refused
 * DOCUMENTEVENT_CREATEDCPRE, or DOCUMENTEVENT_CREATEDCPOST without a DC when
 * the creation failed).
 * DOCUMENTEVENT_UNSUPPORTED (0) when the DLL or the entry point is missing,
 * else the DLL's answer. */
PDAPI int WINAPI DocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                               PVOID pvOut);

/* Printer data: these return a system error code (ERROR_SUCCESS on success). */
PDAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                                   LPDWORD pcbNeeded);
PDAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                     LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
/* cbData is in bytes and for a string includes the terminating null: L"A4" takes 6. */
PDAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
PDAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                     LPBYTE pData, DWORD cbData);
/* Walk the values by raising dwIndex from 0 until the call returns ERROR_NO_MORE_ITEMS. Deleting
   or setting values during the walk can shift the indexes, so collect the names first. cbValueName
   is a byte count, not a character count. */
PDAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                                    LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData,
                                    LPDWORD pcbData);
PDAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
PDAPI DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);

/* The records stand one after another at the start of the buffer with their strings behind them.
   Step through *pcReturned records and do not derive the count from the buffer size. */
PDAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);
PDAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                           LPDWORD pcbNeeded);
PDAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
PDAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);
PDAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);

/* Returns the job id, 0 on failure. */
PDAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
/* Pages are bracketed inside a document: StartDocPrinterW, then StartPagePrinter, WritePrinter and
   EndPagePrinter for each page, then EndDocPrinter, all on the same handle. */
PDAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
PDAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
PDAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
PDAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
PDAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter);
PDAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
/* With Level 0 and a NULL pJob only Command is carried out; with a Command of 0 only the job's
   settings are changed. */
PDAPI BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
/* FirstJob is a zero-based place in the queue, not a job id, and NoJobs is an upper limit: 10 and
   5 ask for places 10 to 14. *pcReturned may be smaller. */
PDAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                            LPDWORD pcbNeeded, LPDWORD pcReturned);

/* A port's monitor, opened with OpenPrinterW(",XcvPort <port>"), answers
 * the data names it knows; TRUE when the call reached the monitor, whose
 * own result is *pdwStatus. */
PDAPI BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                           DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

/* These macros replace the bare word wherever it appears after this header, so a class method
   called GetForm or SetJob is renamed too, and must be seen under the same name in each file that
   uses it. XcvDataW has no short name here. */
#define OpenPrinter OpenPrinterW
#define GetPrinter GetPrinterW
#define SetPrinter SetPrinterW
#define GetPrinterDriver GetPrinterDriverW
#define GetPrinterDriverDirectory GetPrinterDriverDirectoryW
#define DocumentProperties DocumentPropertiesW
#define AdvancedDocumentProperties AdvancedDocumentPropertiesW
#define PrinterProperties PrinterPropertiesW
#define DeviceCapabilities DeviceCapabilitiesW
#define GetPrinterData GetPrinterDataW
#define GetPrinterDataEx GetPrinterDataExW
#define SetPrinterData SetPrinterDataW
#define SetPrinterDataEx SetPrinterDataExW
#define EnumPrinterData EnumPrinterDataW
#define DeletePrinterData DeletePrinterDataW
#define DeletePrinterDataEx DeletePrinterDataExW
#define EnumForms EnumFormsW
#define GetForm GetFormW
#define AddForm AddFormW
#define SetForm SetFormW
#define DeleteForm DeleteFormW
#define StartDocPrinter StartDocPrinterW
#define GetJob GetJobW
#define SetJob SetJobW
#define EnumJobs EnumJobsW
