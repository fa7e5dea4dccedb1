// The page pair of the sequencer, dispatched on the job's page path; the
// direct path (one page to a sheet, written as it comes), the side counter,
// soft-font removal and a sheet's end.
#include "pdbase.h"
#include "control/jobseqint.h"
#include "xlout/xltext.h"

#include <string.h>

using namespace seq;

namespace {

// Starting and ending a page both switch on the job's nPagePath, so the path must not change while
// a page is open; a value other than captured or cells falls to the direct path. A start lets the
// path open its page, then writes the graphics defaults, and an end lets the path finish before
// the graphics state is reset. The side count is held both in the PDEV and in the encoder, and the
// code here sets the two together. Results are joined as "call && ok", so a failed step is
// remembered while the later ones still run.
BOOL StartDirectPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    BOOL ok = XL_BeginCurrentPage(pdev);
    j.nPageDuplex = PdevOem(pdev)->nDuplex;
    j.nSheetOrientation = PdevOem(pdev)->nOrientation;
    j.nup.nSheetOrientation = j.nSheetOrientation;
    j.bSheetOpen = 1;
    NUPSTEPS steps = {};
    SetPageTransform(pdev, &j.nup, pdev->nCellCount, &steps);
    ok = WriteSteps(pdev, steps) && ok;
    memset(pdev->abPageSnapshot, 0, sizeof pdev->abPageSnapshot);
    return ok;
}

}  // namespace

WORD seq::PageCopies(XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    return o->bCollate ? 1 : (WORD)o->nCopies;
}

// Without a cell layout the answer is 1, so a cell count modulo this value is 0 and no sheet
// counts as partly filled.
DWORD seq::CellsPerSheet(const XLPDEV *pdev)
{
    return IsCellLayout(pdev) ? (DWORD)NupCellCount(GetNupLayoutRow(pdev)) : 1;
}

BOOL seq::WriteSteps(XLPDEV *pdev, const NUPSTEPS &steps)
{
    return steps.n ? WriteNupSteps(pdev, &steps) : TRUE;
}

BOOL seq::EndPageWithCopies(XLPDEV *pdev, WORD copies)
{
    XLENC *pe = PdevEnc(pdev);
    // Must be set before XL_EndPage, while bNewSheet still holds the flag for this sheet;
    // CloseSheet clears it only afterwards.
    pe->bWholeSheet = Job(pdev).bNewSheet;
    BOOL ok = XL_EndPage(pe, copies);
    pdev->nSideCount = pe->dwSheetSides;
    return ok;
}

BOOL seq::OpenPageState(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    pe->dwContentFlags = 0;
    XL_ForgetClip(pe);
    pdev->bPageDrawn = 0;
    BOOL ok = XL_SetPageClip(pe);
    ok = XL_SetClipMode(pe, eNonZeroWinding) && ok;
    ok = XL_SetFillMode(pe, eNonZeroWinding) && ok;
    ok = XL_SetROP(pe, 0xCC) && ok;
    ok = XL_SetPaintTxMode(pe, eOpaque) && ok;
    ok = XL_SetSourceTxMode(pe, eOpaque) && ok;
    return ok;
}

BOOL seq::CloseSheet(XLPDEV *pdev)
{
    BOOL ok = TabStep(pdev);
    ok = EndPageWithCopies(pdev, PageCopies(pdev)) && ok;
    Job(pdev).bSheetOpen = 0;
    Job(pdev).bNewSheet = 0;
    return ok;
}

// ---- side counter and soft fonts -----------------------------------------------------------

void SetSideCount(XLPDEV *pdev, DWORD n)
{
    pdev->nSideCount = n;
    PdevEnc(pdev)->dwSheetSides = n;
}

// Simplex and new-sheet steps land on an even count: simplex takes both 3 and 4 to 6, a new duplex
// sheet takes 3 to 4 and 4 to 6. Otherwise the count grows by one side.
void AdvanceSideCounter(XLPDEV *pdev)
{
    DWORD n = PdevEnc(pdev)->dwSheetSides;
    bool odd = (n & 1) != 0;
    DWORD step;
    if (Job(pdev).nPageDuplex == OEMDEV_DUPLEX_SIMPLEX)
        step = odd ? 3 : 2;
    else if (Job(pdev).bNewSheet)
        step = odd ? 1 : 2;
    else
        step = 1;
    SetSideCount(pdev, n + step);
}

BOOL RemoveSoftFonts(XLPDEV *pdev)
{
    return RemoveAllSoftFonts(PdevEnc(pdev));
}


// ---- the page pair -------------------------------------------------------------------------

BOOL StartSequencedPage(XLPDEV *pdev)
{
    pdev->nPageMarks = 0;
    BOOL ok;
    switch (Job(pdev).nPagePath) {
    case JOBPATH_CAPTURED: ok = StartCapturedPage(pdev); break;
    case JOBPATH_CELLS: ok = StartCellPage(pdev); break;
    default: ok = StartDirectPage(pdev); break;
    }
    ok = OpenPageState(pdev) && ok;
    // Set even when the start failed, so the flag alone doesn't prove that the page was begun
    // without error.
    pdev->fJob |= XLJOB_PAGE_OPEN;
    return ok;
}

BOOL EndSequencedPage(XLPDEV *pdev)
{
    BOOL ok;
    switch (Job(pdev).nPagePath) {
    case JOBPATH_CAPTURED: ok = EndCapturedPage(pdev); break;   // the sheet comes at the replay
    case JOBPATH_CELLS: ok = EndCellPage(pdev); break;
    default: ok = CloseSheet(pdev); break;
    }
    XLENC *pe = PdevEnc(pdev);
    if (pe->gs.wSoftFontCount)
        pe->gs.sFoundFont = (SHORT)XL_SOFTFONT_NONE;
    XL_GraphicsStateReset(pdev);
    pdev->fJob &= ~(DWORD)XLJOB_PAGE_OPEN;
    pdev->fJob |= XLJOB_PAGE_ENDED;
    // A job already marked as failed makes the page fail too, even if its own steps succeeded.
    return ok && !Failed(pdev);
}
