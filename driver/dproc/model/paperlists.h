/* The paper-size and output-size lists of the document pages: one 188-byte
 * row per paper, beginning with an option-row head so that a list can stand
 * where the feature set's rows stand.  The input list holds the model's
 * papers, the printer's custom papers and, when asked, the spooler's usable
 * forms; the output list the model's output sizes, the custom papers and
 * the forms of the input list that lie in the user-size range.  Each list
 * is one zero-filled LocalAlloc block ending with a zero row. */
#pragma once
#include "pdbase.h"
#include "feature/model.h"
#include "devmode/custompaper.h"

#define PAPERLISTITEM_SIZE 188

typedef struct tagPAPERLISTITEM {
    OPTIONITEM_HEAD   /* keyword: the model row's, or "CustomPaper", "OutCustomPaper", "OutServerPaper" */
    WCHAR szName[48];
    LONG nPaperId;
    LONG nWidth;      /* 0.1 mm */
    LONG nLength;
    LONG nWidthRaw;   /* 0.001 mm: custom papers and forms */
    LONG nLengthRaw;
    RECT rcPaper;     /* 0.1 mm: the margins, or for a custom paper its printable rectangle */
    SHORT nUnit;      /* custom papers: 0 mm, 1 inch */
    BYTE byReserved[2];
    LONG bInUserRange; /* forms: the size lies in the user-size range */
} PAPERLISTITEM, *PPAPERLISTITEM;
static_assert(sizeof(PAPERLISTITEM) == PAPERLISTITEM_SIZE && offsetof(PAPERLISTITEM, szName) == 48 &&
                  offsetof(PAPERLISTITEM, nPaperId) == 144 && offsetof(PAPERLISTITEM, rcPaper) == 164 &&
                  offsetof(PAPERLISTITEM, nUnit) == 180 && offsetof(PAPERLISTITEM, bInUserRange) == 184,
              "PAPERLISTITEM");

/* The input list of the printer pszPrinter (null: no forms) with the custom
 * papers of pData (null: none); bForms asks for the spooler's usable forms.
 * Returns the rows written; *ppList gets the list (null and 0 when it cannot
 * be allocated). */
int BuildInPaperList(const PDMODEL *pModel, LPCWSTR pszPrinter, const CUSTOMPAPERDATA *pData, BOOL bForms,
                     PAPERLISTITEM **ppList);
/* The output list from the model's output sizes, the custom papers of pData
 * and the in-range forms of pInList (which may be null). */
int BuildOutPaperList(const PDMODEL *pModel, const CUSTOMPAPERDATA *pData, const PAPERLISTITEM *pInList,
                      PAPERLISTITEM **ppList);
void FreePaperListItems(PAPERLISTITEM *pList);

/* Width and length (0.1 mm) of the paper that the record prints on: the
 * output paper of nPaperSize under nOutPaperSize, turned and doubled for
 * the double-size code 358.  FALSE for a model paper id without a row. */
BOOL GetOutPaperExtent(const FEATURESET *pFs, const OEMDEV *pOem, LONG size[2]);
