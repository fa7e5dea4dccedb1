/* Overlay form files: a printed page kept in a file (extension ZFO) that the
 * renderer lays under later jobs.  The file starts with a 224-byte header
 * (FORMFILEHEADER of userreg/formhead.h, version 2; version 1 is its first
 * 96 bytes alone) and the captured PCL XL page follows it.  A user makes
 * one by printing with the private setting bCreateForm: after the job
 * starts PDUICORE asks for the file and form name, writes the header into a
 * working file of its own and hands that file, behind the header, to the
 * job's renderer, which writes the page, records its length in the header
 * and closes the file.  When the document has ended with the form whole,
 * the form is written into the chosen file (whole, or not at all) and the
 * file becomes the last entry of the user's form list.  A document that
 * makes no form (its file dialog unanswered, no page, a failure or an
 * abort) leaves every form file and the list as they were.  A page start
 * whose renderer holds no form file (a PDEV reset dropped it) hands over
 * the working file of its own document again, and nothing else. */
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
/* After the job started (STARTDOCPOST): when bCreateForm is set, asks for
 * the file and the form's name and, when they are given and the user's list
 * can take a form, begins the form in a working file, writes its header and
 * hands it to the renderer of the DC.  Drops first a form the DC began and
 * never finished.  FALSE when no form was begun. */
BOOL BeginFormFile(HANDLE hPrinter, HDC hdc, const OEMDEV *pOem);
/* Opens a form file behind its header, cut there, and hands the handle to
 * the renderer of the DC, which owns it from then on; FALSE (nothing held
 * open) when the file cannot be opened or the renderer refuses it. */
BOOL HandFormFileOver(HDC hdc, LPCWSTR pszPath);
/* At a page start: when bCreateForm is set and the renderer holds no form
 * file, hands the working file of the form this document began over again;
 * nothing when it began none. */
BOOL OpenFormFileForPage(HANDLE hPrinter, HDC hdc, const BYTE *pCopy);
/* After the document ended (ENDDOCPOST): the form the DC began, when the
 * renderer wrote it whole (its header records the length of the page behind
 * it), is written into the chosen file whole and listed as the list's last
 * entry; otherwise the chosen file and the list stay as they were.  The
 * working file is removed either way.  TRUE when a form was made. */
BOOL FinishFormFile(HANDLE hPrinter, HDC hdc);
/* A form the DC began and never finished (DELETEDC after an aborted
 * document) is dropped with its working file. */
void DropFormFile(HDC hdc);
