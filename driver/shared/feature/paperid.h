/* Paper lookups by id over the feature set's paper table: the row of an
 * id, the double-size partner of a paper and the paper that an output-size
 * code actually prints on. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"

/* Output-size codes and paper ids that are not rows of the paper table. */
#define PAPERID_USER 256
#define PAPERID_CUSTOM_FIRST 512
#define PAPERID_CUSTOM_LAST 522
#define PAPERID_FORM 0x1000
#define OUTSIZE_SAME1 356
#define OUTSIZE_SAME2 357
#define OUTSIZE_DOUBLE 358

/* A custom paper's id (512-522): the slot of the printer's list it has. */
static inline BOOL IsCustomPaperId(LONG id)
{
    return id >= PAPERID_CUSTOM_FIRST && id <= PAPERID_CUSTOM_LAST;
}

/* A custom (512-522) or spooler-form (0x1000 set) paper id. */
static inline BOOL IsCustomOrFormPaperId(LONG id)
{
    return (id & PAPERID_FORM) || IsCustomPaperId(id);
}

/* The row with that option id in an option-row array (walked by each
 * row's cbSize up to the end row), or null. */
const OPTIONITEM *FindOptionRowById(const void *pRows, LONG id);
/* The paper table's row of that id, or null (also without a feature set). */
const PAPERSIZEITEM *FindPaperRow(const FEATURESET *pfs, LONG id);
/* The paper whose device layout sheet is this paper (the double-size
 * sheet); ids with the form flag, custom ids and 256 are their own; 0 when
 * there is none. */
LONG GetDoublePaperId(const FEATURESET *pfs, LONG id);
/* The paper printed for document paper id under an output-size code: 356
 * and 357 keep it, 358 gives its double-size sheet (or the paper itself
 * when it has none), any other code is the output paper id itself. */
LONG GetOutPaperId(const FEATURESET *pfs, LONG id, LONG code);
