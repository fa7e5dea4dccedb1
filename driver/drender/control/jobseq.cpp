// The job and page sequencer behind jobseq.h: the direct mode of a plain
// job.
#include "pdbase.h"
#include "control/jobseq.h"

#include <stdio.h>
#include <string.h>

BOOL BeginJob(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    pdev->ptPageOrigin[0] = pdev->ptPageOrigin[1] = 0;
    pe->sOriginX = pe->sOriginY = 0;
    if (pdev->bSessionStarted)
        return TRUE;
    pe->wCopyOverride = 0;
    // The stream header with the protocol class and revision of the model.
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    char header[48];
    int n = snprintf(header, sizeof header, ") HP-PCL XL;%d;%d;\n", pfs ? pfs->nPDLTypeMajor : 0,
                     pfs ? pfs->nPDLTypeMinor : 0);
    BOOL ok = WriteOutputData(pdev, header, (DWORD)n);
    ok = XL_BeginSession(pe) && ok;
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByte(&q, eDefaultDataSource);
    XlSeqAttr(&q, XLA_SourceType);
    XlSeqUByte(&q, eBinaryLowByteFirst);
    XlSeqAttr(&q, XLA_DataOrg);
    XlSeqOp(&q, XLOP_OpenDataSource);
    ok = XlSeqFlush(&q) && ok;
    pdev->bSessionStarted = 1;
    return ok;
}

BOOL StartSequencedPage(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    pdev->nPageMarks = 0;
    pe->dwContentFlags = 0;
    XL_ForgetClip(pe);
    BOOL ok = XL_BeginCurrentPage(pdev);
    pdev->bPageDrawn = 0;
    ok = XL_SetPageClip(pe) && ok;
    ok = XL_SetClipMode(pe, eNonZeroWinding) && ok;
    ok = XL_SetFillMode(pe, eNonZeroWinding) && ok;
    ok = XL_SetROP(pe, 0xCC) && ok;
    ok = XL_SetPaintTxMode(pe, eOpaque) && ok;
    ok = XL_SetSourceTxMode(pe, eOpaque) && ok;
    pdev->fJob |= XLJOB_PAGE_OPEN;
    return ok;
}

BOOL EndSequencedPage(XLPDEV *pdev)
{
    const OEMDEV *oem = PdevOem(pdev);
    WORD copies = oem->bCollate ? 1 : (WORD)pdev->nCopies;
    BOOL ok = XL_EndPage(PdevEnc(pdev), copies);
    pdev->nSideCount = PdevEnc(pdev)->dwSheetSides;
    XL_GraphicsStateReset(pdev);
    pdev->fJob &= ~(DWORD)XLJOB_PAGE_OPEN;
    pdev->fJob |= XLJOB_PAGE_ENDED;
    return ok;
}

BOOL FinishJob(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    BOOL ok = XL_WriteOperator(pe, XLOP_CloseDataSource);
    ok = XL_WriteOperator(pe, XLOP_EndSession) && ok;
    return ok;
}

void TransferJobState(XLPDEV *, XLPDEV *)
{
}
