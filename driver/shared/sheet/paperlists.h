/* The paper-size and output-size lists of the document pages: one 188-byte
 * row per paper, beginning with an option-row head so that a list can stand
 * where the feature set's rows stand.  The input list holds the model's
 * papers, the printer's custom papers and, when asked, the spooler's usable
 * forms; the output list the model's output sizes, the custom papers and
 * the forms of the input list that lie in the user-size range.  Each list
 * is one zero-filled LocalAlloc block ending with a zero row.
 *
 * A custom paper (512-522) or a spooler form (0x1000 and its position) is
 * named in a record by its id, and the printer's papers and forms may
 * change after the record was made: a custom paper resized or deleted, its
 * code given to the next one added, a form deleted before it.  A custom
 * paper's id is only its slot: the record keeps the paper's size as well,
 * and the paper is the slot's only while the slot holds a paper of that
 * size (else the listed custom paper of that size, the same paper in
 * another slot, else none).  The pages resolve a record against the lists
 * each time they show it, and the renderer resolves every job's record
 * with the same functions (KeepToPrinterPapers), so that the job prints the
 * paper the pages show. */
#pragma once
#include "pdbase.h"
#include "feature/model.h"
#include "devmode/custompaper.h"
#include "devmode/devoption.h"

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

/* TRUE when a spooler form counts as a paper of the model: its size lies in
 * the user-size range (or equals a model paper's size exactly), it is not
 * landscape-shaped on a model that refuses those, and its name is neither a
 * model paper's display name nor a custom paper's.  *pInRange (when given)
 * is 1 when the size lay in the user-size range. */
BOOL IsFormUsable(const FEATURESET *pFs, const CUSTOMPAPERDATA *pData, const FORM_INFO_1W *pForm, DWORD *pInRange);

/* The row of the first nCount rows of a list (up to its end row) with that
 * paper id, or null. */
const PAPERLISTITEM *FindListedPaper(const PAPERLISTITEM *pList, LONG nCount, LONG nPaperId);

/* The record's paper (bOutput FALSE: nPaperSize) or output size (TRUE:
 * nOutPaperSize) as the document pages show it: the list's row of its id;
 * for a custom paper, the row of its id only while that paper is of the
 * size the record keeps for it (sizServerPaper, or sizPaper where the two
 * differ; sizOutPaper for the output size), else the listed custom paper
 * of that size, whose id the record takes.  When the list has rows but
 * none is the record's (a custom paper or form gone, resized or another in
 * its slot), the record takes the id of the default record pDefault and
 * that id's row.  A record that keeps no size (sizServerPaper 0) has the
 * paper of its id.  A custom paper or form as the paper gives its size now
 * to sizServerPaper.  The row, or null when neither is listed (nor the
 * list has rows). */
const PAPERLISTITEM *ResolveListedPaper(OEMDEV *pOem, const OEMDEV *pDefault, const PAPERLISTITEM *pList,
                                        LONG nCount, BOOL bOutput);

/* sizServerPaper from a row that is a custom paper or a spooler form (any
 * other row changes nothing). */
void TakeListedPaperSize(OEMDEV *pOem, const PAPERLISTITEM *pRow);

/* sizPaper, rcMargin and sizOutPaper of the record from its paper and output
 * size: the paper's as GetPaperDimension gives them, the output size's from
 * its row of the output list pOut (a custom paper or form; turned and its
 * length doubled for the double-size code 358), else as GetOutPaperExtent
 * gives it, else the paper's.  Nothing without an output list. */
void RecalcRecordPaper(const PDMODEL *pModel, OEMDEV *pOem, const PAPERLISTITEM *pOut, LONG nOut);

/* Size (0.1 mm) and margins of a paper id: 256 the user size, custom papers
 * and forms the record's sizes with the user-paper margins, model papers
 * their row; 0 for an unknown model paper. */
int GetPaperDimension(const PDMODEL *pModel, const OEMDEV *poem, LONG nPaperId, BOOL bOutput, LONG size[2],
                      LONG margins[4]);

/* A job's record kept to the printer's papers: when its paper or output
 * size is a custom paper or a spooler form, both are resolved against the
 * lists of the printer hPrinter (name pszPrinter) as the document pages
 * build them (its custom papers, and its forms while pDevOption's
 * nUseServerForm is set), the default paper being the printer's default
 * record's (FillPrinterDefaultOEMDev), and the record's sizes are made
 * again from them (RecalcRecordPaper).  TRUE when a field changed. */
BOOL KeepToPrinterPapers(const PDMODEL *pModel, OEMDEV *pOem, HANDLE hPrinter, LPCWSTR pszPrinter,
                         const DEVOPTION *pDevOption);

/* Width and length (0.1 mm) of the paper that the record prints on: the
 * output paper of nPaperSize under nOutPaperSize, turned and doubled for
 * the double-size code 358.  FALSE for a model paper id without a row. */
BOOL GetOutPaperExtent(const FEATURESET *pFs, const OEMDEV *pOem, LONG size[2]);
