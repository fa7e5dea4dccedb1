/* The one paper list that the capability answers, the DEVMODE services and
 * the pages count and name papers by: index 0 .. m-1 the model's paper rows
 * (up to the first row with id 0), then the printer's custom papers, then,
 * when the printer-wide switch allows it, the spooler's forms that pass the
 * form filter.  The custom papers and forms are read through the record's
 * printer handle; without one the list holds the model's rows only. */
#pragma once
#include "pdbase.h"
#include "feature/model.h"
#include "devmode/devdmode.h"
#include "devmode/custompaper.h"
#include "sheet/paperlists.h"

/* One paper of the list. */
typedef struct tagPAPERLISTENTRY {
    LONG nPaperId;
    LONG cx, cy;      /* 0.1 mm */
    WCHAR szName[64];
    int nKind;        /* PAPERKIND_* */
    int nRow;         /* model row, custom paper or form position */
} PAPERLISTENTRY;
enum { PAPERKIND_MODEL, PAPERKIND_CUSTOM, PAPERKIND_FORM };

/* The list of a record (null pDevDMode: no forms).  The caller frees it with
 * FreePaperList; null and 0 without a feature set or memory. */
PAPERLISTENTRY *BuildPaperList(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int *pnCount);
void FreePaperList(PAPERLISTENTRY *pList);

int PaperCountOf(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode);
int PaperIndexOf(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, LONG nPaperId);
/* An index beyond the list gives the record's nPaperSize. */
LONG PaperIdAt(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int nIndex);
/* FALSE (outputs untouched) for an index in no part of the list. */
BOOL PaperExtentAt(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int nIndex, LONG size[2]);
BOOL PaperNameAt(const PDMODEL *pModel, const OEMDEV *pOem, const DEVDMODE *pDevDMode, int nIndex, WCHAR *pszName,
                 int cchMax);

/* The exports' forms over the module's own model (the first and fourth
 * arguments are not used). */
int GetPaperCount(LPVOID pReserved, OEMDEV *pOem, DEVDMODE *pDevDMode);
LONG GetPaperIdByIndex(DEVMODEW *pdm, OEMDEV *pOem, DEVDMODE *pDevDMode, LPVOID pReserved, int nIndex);
int GetPaperIndex(DEVMODEW *pdm, OEMDEV *pOem, DEVDMODE *pDevDMode, LPVOID pReserved, LONG nPaperId);

/* The sizes of a paper the person sizes, as the dialogs that size it take
 * them (0.1 mm; bLength: the length, else the width).  The Custom Size
 * dialog of the document's paper takes the description's "UserPaper" row;
 * the printer's Custom Paper Sizes dialog takes that row, narrowed or
 * widened by the edit rule of its field.  0 to 0 without a feature set. */
void GetUserPaperRange(BOOL bLength, LONG *pMin, LONG *pMax);
void GetCustomPaperRange(BOOL bLength, LONG *pMin, LONG *pMax);
/* The Custom Size dialog's inch unit: 1/1000 inch on models whose paper
 * figures carry one decimal in mm, else 1/100; a size converted each way as
 * the dialog keeps the two in step; and the range in that unit. */
LONG UserPaperInchUnit(void);
LONG UserPaperMMToInch(LONG nMM);
LONG UserPaperInchToMM(LONG nInch);
void GetUserPaperInchRange(BOOL bLength, LONG *pMin, LONG *pMax);
