/* The watermark lists of a document sheet (kept in SHEETWORK): loaded from
 * the watermark store, written back to it, freed. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The sheet's lists from the store (public of the printer, private and
 * order of the user), cut to 30, 20 and 50; what was loaded before is
 * freed.  And their release. */
void LoadSheetWMarkLists(PAGECTX *pCtx);
void FreeSheetWMarkLists(SHEETWORK *pWork);
/* The sheet's lists into the store; TRUE when all three were written (the
 * public list only when the user may administer the printer). */
BOOL SaveSheetWMarkLists(PAGECTX *pCtx);
