/* Placement of document pages on the sheet: N-up cells (2, 4, 6, 9 and 16
 * pages) and the two cells of a booklet the driver composes, the scaling of
 * a single page onto another output paper, the binding-margin and image
 * shifts, and the cell borders.
 *
 * Every page is put in place by changing the page coordinate system before
 * its own operators: SetPageDefaultCTM, SetPageOrigin, SetPageRotation,
 * SetPageScale, then the page clip.  The computations here produce that
 * sequence as a list of steps (NUPSTEPS), so that callers and tests can see
 * the values; WriteNupSteps hands a list to the encoder.
 *
 * The arrangement state (cell grid, zoom, cell order, the settings recorded
 * at a sheet's first cell) is a NUPSTATE that the page sequencer keeps per
 * job and passes in; it also owns the sheet orientation and the "sheet
 * open" flag (set it whenever NupIsFirstCell says a sheet begins).  All
 * arithmetic is integer arithmetic with truncating division; zooms are in
 * millionths (1,000,000 = 100 %), positions in dots. */
#pragma once
#include "control/xlcontrol.h"

/* Rows of the layout table: 0 none, 1-5 the N-up codes (two, four, six,
 * nine and sixteen pages), 6 the booklet the driver composes. */
#define NUPROW_NONE 0
#define NUPROW_BOOKLET 6

/* NUPBINDING and NUPSTATE are declared with the job state in xlcontrol.h. */

/* One step of a page transform. */
enum {
    NUPSTEP_DEFAULTCTM = 1,           /* SetPageDefaultCTM */
    NUPSTEP_ORIGIN,                   /* SetPageOrigin (x, y), both cut to 16 bits */
    NUPSTEP_ROTATION,                 /* SetPageRotation x degrees */
    NUPSTEP_SCALE,                    /* SetPageScale x, y millionths */
    NUPSTEP_PAGECLIP,                 /* the clip of the page's area, set afresh */
};
typedef struct _NUPSTEP {
    LONG nKind;
    LONG x, y;
} NUPSTEP;
#define NUP_MAX_STEPS 16
typedef struct _NUPSTEPS {
    NUPSTEP a[NUP_MAX_STEPS];
    LONG n;
} NUPSTEPS;

/* ---- the layout table ------------------------------------------------------- */

/* The row in force for the PDEV's settings (the booklet row first). */
LONG GetNupLayoutRow(const XLPDEV *pdev);
LONG NupCellCount(LONG row);
/* The sheet orientation of a row for a page orientation (1 portrait). */
LONG NupSheetOrientation(LONG row, LONG nPageOrientation);
/* Columns and rows of a row on a sheet (1 portrait sheet, else landscape). */
void NupGrid(LONG row, LONG nSheetOrientation, LONG *pnCols, LONG *pnRows);
/* The cell order of a row for nPageLayout and the sheet orientation. */
const BYTE *NupCellOrder(LONG row, LONG nPageLayout, LONG nSheetOrientation);
/* The orientation the page takes on the sheets of its layout: the settings
 * keep the document's own orientation, and two and six pages and the
 * booklet lie turned on their sheets.  Without cells, the page's own. */
LONG LaidOrientation(const XLPDEV *pdev);
/* A cell index that begins a new sheet. */
BOOL NupIsFirstCell(const XLPDEV *pdev, LONG nCell);

/* ---- cells ------------------------------------------------------------------- */

/* Grid, zoom, scaled page size and centring of the row in force. */
void CalcNupCells(const XLPDEV *pdev, NUPSTATE *st);
/* The whole transform of page nCell of the job: the order and grid of the
 * row in force, then BeginNupCell.  Nothing for a job without cells. */
void PlaceNupCell(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out);
/* The transform of one cell (the grid must have been computed); records the
 * sheet state at a sheet's first cell. */
void BeginNupCell(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out);
/* The transform of a cell already placed on the sheet, written again for
 * what is laid over its page after the page's own operators: from the
 * default page transform, the cell's origin, turns, scales and clip as
 * BeginNupCell gave them.  The sheet's recorded state is read, never
 * recorded again. */
void RepeatNupCell(const XLPDEV *pdev, const NUPSTATE *st, LONG nCell, NUPSTEPS *out);
/* Page origin and turns of one cell. */
void SetCellTransform(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out);

/* ---- single pages ---------------------------------------------------------- */

/* Origin, scale and clip of a page that is no N-up cell. */
void SetPageTransform(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, NUPSTEPS *out);
/* The page origin of an unscaled page, shifts included. */
void SetPageShiftOrigin(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG *px, LONG *py);
LONG CalcAutoFitZoom(const XLPDEV *pdev, LONG *pzx, LONG *pzy);
void CalcScaledPageArea(const XLPDEV *pdev, LONG *px, LONG *py, LONG *pcx, LONG *pcy);
/* The origin (shifts included) and the fit zoom of an overlay form laid on
 * a page that is no N-up cell, the form made on a paper of cxForm x cyForm
 * (0.1 mm, as its header keeps it; 0 for none).  A page fitted
 * automatically to an output paper of another size than its own takes a
 * form of another paper as a page of that paper would lie on the output
 * sheet: where its scaled area lies and at its fit, worked out as the
 * page's are.  Otherwise, and for a form of the page's own paper or whose
 * header keeps none, the page's: SetPageShiftOrigin and CalcAutoFitZoom. */
void GetFormOriginAndFit(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG cxForm, LONG cyForm, LONG *px, LONG *py,
                         LONG *pzoom);

/* ---- shifts and the binding zoom ---------------------------------------- */

/* Binding and image shift of page nCell in dots (all cells of a sheet take
 * the sheet's binding group). */
void GetPageShifts(const XLPDEV *pdev, NUPSTATE *st, LONG nCell, LONG *pbx, LONG *pby, LONG *pix, LONG *piy);
/* The binding group the computations use: the sheet's with cells, else the
 * settings'. */
void GetBindingValues(const XLPDEV *pdev, const NUPSTATE *st, NUPBINDING *pb);
void GetBindingShift(const XLPDEV *pdev, const NUPBINDING *pb, LONG *px, LONG *py);
void GetImageShift(const XLPDEV *pdev, const NUPBINDING *pb, LONG *px, LONG *py);
void GetBindingCentreShift(const XLPDEV *pdev, const NUPBINDING *pb, LONG *px, LONG *py);
/* The reduction that keeps the binding margin, millionths; 1,000,000
 * unless binding is on in mode 1. */
LONG CalcBindingZoom(const XLPDEV *pdev, const NUPBINDING *pb);
/* The binding code turned for the sheet (the description's "BindingEdge"
 * capability); bShortEdge: landscape is turned by 90 degrees. */
LONG GetEffectiveBinding(const FEATURESET *pfs, LONG nOrientation, BOOL bShortEdge, LONG nCode);
/* Millimetres to dots, rounded up from 253/254: (dpi x mm x 10 + 253) / 254. */
LONG BindingMmToDots(LONG dpi, LONG mm);

/* ---- output ------------------------------------------------------------------ */

/* Writes the steps; FALSE when the encoder's sink failed. */
BOOL WriteNupSteps(XLPDEV *pdev, const NUPSTEPS *steps);
/* The border of the cell just filled (nCells: cells placed so far,
 * including it); bPageBorder 2 draws only the inner edges. */
BOOL DrawCellBorder(XLPDEV *pdev, NUPSTATE *st, LONG nCells);
