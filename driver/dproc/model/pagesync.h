/* What a page runs on its sheet's live private record: the normalisers
 * after a control change, the watermark record kept in step with the
 * sheet's watermark list, and the sheet's document paper lists.
 *
 * The normalisers here take a page context and work on the live record of
 * its sheet with the module's feature set; without a live record they
 * change nothing and answer 0. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "sheet/wmlists.h"

/* The binding position, kept valid after an orientation, duplex or N-up
 * change.  1 when nBinding changed. */
int UpdateBindingPos(const PAGECTX *pCtx);
/* The staple variant of the effective binding edge.  1 when nStapleMode
 * changed. */
int AdjustStaplePos(const PAGECTX *pCtx);
/* Every normaliser over pBuffer (the live record or a copy of it) in
 * order: the two spooling adjustments, the binding position, the N-up
 * order, the staple position, the booklet order and the combination mode;
 * a monochrome driver forces grey (not reported).  Non-zero when one of
 * them changed the record; 0 with a null context or buffer, or without a
 * live record. */
int NormalizeOEMDev(const PAGECTX *pCtx, OEMDEV *pBuffer);
/* WmkInfo and wWmkListPos of pOem in step with the sheet's display-ordered
 * watermark lists, as every job is (SyncWMarkInfoLists: WMSYNC_GONE when
 * the watermark was on and the lists no longer hold it; WMSYNC_NOLISTS and
 * nothing changed without a work area, a record or lists). */
WMSYNC SyncWMarkInfo(const PAGECTX *pCtx, OEMDEV *pOem);

/* Once per sheet: the printer's custom papers into the work area, then the
 * input paper list (model papers, custom papers and, when the installed
 * options ask for them, the spooler's usable forms) and the output paper
 * list, each kept unless one is already stored.  TRUE when it built them;
 * FALSE when they were built already or the context has no work area.
 * The first three arguments are the page's message and are not read. */
BOOL CreateDocPaperLists(HWND hPage, UINT uMsg, WPARAM wParam, const PAGECTX *pCtx);
/* Frees the sheet's two paper lists and clears the built flag (at a page's
 * WM_DESTROY: FreeDocPaperLists, pageframe/uihelpers.h). */
void FreeSheetPaperLists(const PAGECTX *pCtx);
