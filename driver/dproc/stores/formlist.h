/* The overlay form lists of a user and a printer, under
 * "Software\<maker>\<driver>\<printer>": "FormCount" (REG_DWORD) and
 * "Form1".."FormN" (REG_SZ).  A model keeps host form files (the full path
 * of each file, whose 224-byte header is read and checked) or printer
 * forms (file name, form name and storage location of a form kept in the
 * device, stored as "file,form,location").
 *
 * Stored values are outside input: counts are bounded, texts are taken by
 * the size the read returns (a value may lack its terminator), and a form
 * file is taken only with its magic, a known version with its header size
 * and a whole header. */
#pragma once
#include "pdbase.h"
#include "userreg/formhead.h"

#define FORMFILE_HEADER_BYTES FORMFILE_HEADER_SIZE
#define FORMFILE_HEADER_V1_BYTES FORMFILE_HEADER_V1_SIZE
#define FORMLIST_MAX_ENTRIES 256

typedef struct tagFORMFILEITEM {
    LPWSTR pszPath;                      /* at the end of the same block */
    BYTE Header[FORMFILE_HEADER_BYTES];  /* a version-1 header has its last 128 bytes zero */
    LONG bAvailable;                     /* FALSE: the file could not be opened when the list was read */
    struct tagFORMFILEITEM *pPrev, *pNext;
} FORMFILEITEM;

typedef struct tagFORMFILELIST {
    LONG bIniFile;   /* TRUE on Windows NT 4: the list is kept in VTFORM.INI */
    HKEY hKey;       /* registry storage: open while the list lives */
    FORMFILEITEM *pFirst, *pLast;
    WCHAR szSection[260]; /* INI storage: the printer's section */
} FORMFILELIST;

/* Windows NT 4 keeps the host form-file list and the form dialog's last
 * folder in the INI file VTFORM.INI of the Windows folder, in a section
 * named by the printer (leading backslashes kept). */
BOOL IsFormListIniSystem(void);
/* The INI file's path into MAX_PATH characters. */
void FormListIniPath(WCHAR *pszOut);

typedef struct tagPRNFORMITEM {
    CHAR szFname[41];
    CHAR szFormName[64];
    LONG bInDevice;
    LONG bRegistered;
    struct tagPRNFORMITEM *pPrev, *pNext;
    LONG nLocation;
} PRNFORMITEM;

typedef struct tagPRNFORMLIST {
    HKEY hKey;
    PRNFORMITEM *pFirst, *pLast;
} PRNFORMLIST;

/* TRUE for a readable form file with the magic "ZFO1", version 1 (96
 * bytes; the rest of the 224 zeroed) or 2 (224 bytes), each with its own
 * header size: the check the renderer makes before printing the form
 * (ReadFormFileHead), so that no form is listed that cannot be printed. */
BOOL ReadFormFileHeader(LPCWSTR pszPath, BYTE *pHeader);

/* Host form files.  An entry whose file cannot be opened now is kept (not
 * available) so a share that is offline for a while keeps its place; an
 * entry whose file is not a form file is dropped. */
FORMFILELIST *LoadFormFileList(void *pReserved, LPCWSTR pszPrinter, LPCWSTR pszDriver);
BOOL SaveFormFileList(FORMFILELIST *pList);
BOOL FreeFormFileList(FORMFILELIST *pList);
/* Appended at the tail; null for a path that is not a form file. */
FORMFILEITEM *AddFormFileItem(LPCWSTR pszPath, FORMFILELIST *pList);
BOOL RemoveFormFileItem(FORMFILELIST *pList, FORMFILEITEM *pItem);

/* Printer forms.  A stored text is "file,form,location": the file name
 * before the first comma, the location after the last one, the form name
 * between (commas kept); a comma in a file name or form name is stored as
 * a blank. */
PRNFORMLIST *LoadPrnFormList(LPCWSTR pszPrinter, LPCWSTR pszDriver);
BOOL SavePrnFormList(PRNFORMLIST *pList);
BOOL FreePrnFormList(PRNFORMLIST *pList);
PRNFORMITEM *AddPrnFormItem(PRNFORMLIST *pList, LPCSTR pszFname, LONG nLocation);
PRNFORMITEM *FindPrnFormItem(PRNFORMLIST *pList, LPCSTR pszFname, LONG nLocation);
BOOL RemovePrnFormItem(PRNFORMLIST *pList, PRNFORMITEM *pItem);
