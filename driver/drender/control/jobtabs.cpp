// Tab sheets: one captured into a store of its own and defined as the
// stream "TABPROC", run at the end of a page or on a sheet of its own.
#include "pdbase.h"
#include "control/jobseqint.h"
#include "xlout/xltext.h"

using namespace seq;

const char seq::kTabStream[] = "TABPROC";

BOOL seq::TabStep(XLPDEV *pdev)
{
    if (!pdev->bTabAfterPage || !pdev->bTabDefined)
        return TRUE;
    BOOL ok = RemoveSoftFonts(pdev);
    return XL_ExecStream(PdevEnc(pdev), kTabStream) && ok;
}

BOOL BeginTabCapture(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XLJOBSTATE &j = Job(pdev);
    BOOL ok = RemoveSoftFonts(pdev);
    CAPSTORE *tab = CreateCaptureStore(StoreId(pdev), CAPSTORE_MEMORY);
    if (!tab) {
        FailJob(pdev);
        return FALSE;
    }
    if (j.bTabCapture) {
        // Begun again before its end: the earlier tab sheet's bytes are
        // dropped; the page's state was pushed and its store put aside when
        // the first one began.
        FreeCaptureStore(j.pPageStore);
    } else {
        ok = XL_WriteOperator(pe, XLOP_PushGS) && ok;
        pdev->bSavedCapture = pdev->bCaptureOn;
        pdev->pSavedStore = j.pPageStore;
    }
    XL_GraphicsStateReset(pdev);
    pdev->bCaptureOn = 1;
    pdev->bTabDefined = 1;
    j.pPageStore = tab;
    j.bTabCapture = 1;
    return ok;
}

BOOL EndTabCapture(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    if (!j.bTabCapture)
        return TRUE;
    j.bTabCapture = 0;
    BOOL ok = RemoveSoftFonts(pdev);
    CAPSTORE *tab = j.pPageStore;
    j.pPageStore = (CAPSTORE *)pdev->pSavedStore;
    pdev->bCaptureOn = pdev->bSavedCapture;
    pdev->pSavedStore = NULL;
    pdev->bSavedCapture = 0;
    BYTE *buf = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, FALSE);
    if (!buf || !tab) {
        // Without it the tab sheet would be lost.
        XlFreeMem(buf);
        FreeCaptureStore(tab);
        FailJob(pdev);
        return FALSE;
    }
    CAPPAGEINFO run;
    InitCapPageInfo(&run, CAPRUN_BLANK, tab, NULL);
    ok = WriteCapturedStream(pdev, &run, kTabStream, buf) && ok;
    ok = XL_WriteOperator(PdevEnc(pdev), XLOP_PopGS) && ok;
    XL_GraphicsStateReset(pdev);
    XlFreeMem(buf);
    FreeCaptureStore(tab);
    return ok;
}

BOOL InsertTabSheet(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    const DWORD sides = pe->dwSheetSides;
    pdev->bTabDrawing = 1;
    pe->bTabDraw = 1;
    BOOL ok = XL_BeginCurrentPage(pdev);
    ok = OpenPageState(pdev) && ok;
    ok = RemoveSoftFonts(pdev) && ok;
    ok = XL_ExecStream(pe, kTabStream) && ok;
    ok = EndPageWithCopies(pdev, PageCopies(pdev)) && ok;
    XL_GraphicsStateReset(pdev);
    pdev->bTabDrawing = 0;
    pe->bTabDraw = 0;
    // The tab sheet does not count as a side.
    SetSideCount(pdev, sides);
    return ok;
}
