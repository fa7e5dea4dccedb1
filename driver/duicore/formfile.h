/* Overlay form files: a printed page kept in a file (extension ZFO) that the
 * renderer lays under later jobs.  The file starts with a 224-byte header
 * (FORMFILEHEADER of userreg/formhead.h, version 2; version 1 is its first
 * 96 bytes alone) and the captured PCL XL page follows it.  A user makes
 * one by printing with the private setting bCreateForm: after the job
 * starts PDUICORE asks for the file and form name, creates the file, adds
 * it to the user's form list, writes the header, opens the file behind the
 * header and hands the handle to the job's renderer, which writes the page
 * and closes the file.  The file goes to the renderer of its own job at
 * once: the list's last entry may meanwhile be another job's form.  A page
 * start whose renderer holds no form file (a PDEV reset dropped it) hands
 * over the list's last file. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "userreg/formhead.h"

/* The parameter block of PDUIPROC's GetFormFileName (684 bytes). */
#pragma pack(push, 1)
typedef struct _FORMNAMEPARAM {
    DWORD dwReserved;          /*   0: 0 */
    LPCWSTR pszVendor;         /*   4 */
    LPCWSTR pszPrinter;        /*  12: as PRINTER_INFO_1 gives it */
    LPCWSTR pszDriver;         /*  20 */
    HWND hwndOwner;            /*  28 */
    WCHAR szPath[260];         /*  36: out */
    WCHAR szFormName[64];      /* 556: out */
} FORMNAMEPARAM;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(FORMNAMEPARAM) == 684, "GetFormFileName block");
#endif

/* The header of a new form file from the form name and the job's
 * settings. */
void BuildFormFileHeader(FORMFILEHEADER *pHeader, LPCWSTR pszFormName, const OEMDEV *pOem);
/* Reads the header at the start of a file's bytes (version 1 or 2) as every
 * module does (ParseFormFileHeader): FALSE when the magic, version or size
 * do not match.  Fields a version-1 header lacks are zero; *pcbHeader is
 * where the page begins. */
BOOL ReadFormFileHeader(const BYTE *pData, DWORD cbData, FORMFILEHEADER *pHeader, DWORD *pcbHeader);

/* "Software\<vendor>\<driver>\<printer part>" of the user's form list (260
 * characters); FALSE when a name cannot be read. */
BOOL BuildFormListKeyPath(HANDLE hPrinter, LPWSTR pszPath, LPWSTR pszPrinter, LPWSTR pszDriver);
/* After the job started: when bCreateForm is set, asks for the file, creates
 * it, registers it as the list's last entry and writes its header; its path
 * into pszPath (260 characters, when given; empty when FALSE). */
BOOL RegisterFormFile(HANDLE hPrinter, const OEMDEV *pOem, LPWSTR pszPath);
/* Opens the form file behind its header and hands the handle to the
 * renderer of the DC, which owns it from then on; FALSE (nothing held
 * open) when the file cannot be opened or the renderer refuses it. */
BOOL HandFormFileOver(HDC hdc, LPCWSTR pszPath);
/* At a page start: when bCreateForm is set and the renderer holds no form
 * file, opens the list's last file behind its header and hands the handle
 * to the renderer. */
BOOL OpenFormFileForPage(HANDLE hPrinter, HDC hdc, const BYTE *pCopy);
