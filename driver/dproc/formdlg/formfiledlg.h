/* The form file dialog: an open dialog to import an overlay form file or a
 * save dialog to create one, with a form-name field below the standard
 * controls, starting in the folder last used for the user and printer. */
#pragma once
#include "pdbase.h"

#pragma pack(push, 1)
/* The request (684 bytes). */
struct _FORMNAMEPARAM {
    DWORD bImport;          /*   0: non-zero opens an existing file */
    LPCWSTR pszVendor;      /*   4 */
    LPCWSTR pszPrinter;     /*  12 */
    LPCWSTR pszDriver;      /*  20 */
    HWND hwndOwner;         /*  28: may be null */
    WCHAR szPath[260];      /*  36: in the file to start from, out the chosen one */
    WCHAR szFormName[64];   /* 556: create: the form-name field on confirmation */
};
#pragma pack(pop)
typedef struct _FORMNAMEPARAM FORMFILEREQUEST;
#ifdef __cplusplus
static_assert(sizeof(FORMFILEREQUEST) == 684, "form file request");
#endif

/* Non-zero when the user confirmed a file. */
PDEXPORT BOOL WINAPI GetFormFileName(struct _FORMNAMEPARAM *pParam);

/* The remembered folder ("FormInitialDir" of the per-user key); the
 * Windows folder's drive root when it cannot be read. */
void ReadFormInitialDir(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, WCHAR szDir[260]);
void WriteFormInitialDir(LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver, LPCWSTR pszDir);
