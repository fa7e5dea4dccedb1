// The cell path: pages laid into the N-up or booklet cells of a sheet as
// they come; a sheet begins with its first cell and ends with its last.
#include "pdbase.h"
#include "control/jobseqint.h"

#include <string.h>

using namespace seq;

bool seq::CellSheetPartlyFilled(const XLPDEV *pdev)
{
    return pdev->nCellCount % CellsPerSheet(pdev) != 0;
}

BOOL seq::StartCellPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    BOOL ok = TRUE;
    // A sheet begins at its first cell; every page goes into its cell.
    if (NupIsFirstCell(pdev, pdev->nCellCount)) {
        SavePageSettings(pdev, PdevSnapshot(pdev));
        PdevSnapshot(pdev)->nOrientation = (BYTE)LaidOrientation(pdev);
        ok = XL_BeginPage(pdev, PdevSnapshot(pdev));
        j.nSheetOrientation = PdevSnapshot(pdev)->nOrientation;
        j.nup.nSheetOrientation = j.nSheetOrientation;
        j.bSheetOpen = 1;
    }
    NUPSTEPS steps = {};
    PlaceNupCell(pdev, &j.nup, pdev->nCellCount, &steps);
    ok = WriteSteps(pdev, steps) && ok;
    ++pdev->nCellCount;
    j.nPageDuplex = PdevOem(pdev)->nDuplex;
    memset(pdev->abPageSnapshot, 0, sizeof pdev->abPageSnapshot);
    return ok;
}

BOOL seq::EndCellPage(XLPDEV *pdev)
{
    BOOL ok = TRUE;
    if (PdevOem(pdev)->bNupBorder_ui && !DrawCellBorder(pdev, &Job(pdev).nup, (LONG)pdev->nCellCount))
        ok = FALSE;
    // A sheet partly filled stays open for its next cell.
    if (!CellSheetPartlyFilled(pdev))
        ok = CloseSheet(pdev) && ok;
    return ok;
}
