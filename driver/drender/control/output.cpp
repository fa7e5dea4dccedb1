// The output sink of the rendering core: a small buffer in the PDEV's work
// memory flushed with WritePrinter, the abort and discard switches, and the
// job's byte sink that sends bytes to the page store while pages are
// captured.
#include "pdbase.h"
#include "control/xlcontrol.h"

#include <string.h>

namespace {

bool Aborted(const XLPDEV *pdev) { return (pdev->fJob & XLJOB_ABORTED) != 0; }

// Hands bytes to the spooler until all are taken. A failed write aborts the
// job; so does a spooler that keeps answering success with nothing written
// (asked again XL_ZERO_WRITE_RETRIES times in a row first), and one that
// claims more than it was given.
void SpoolLoop(XLPDEV *pdev, const BYTE *pb, DWORD cb)
{
    XLOUTPUT &s = pdev->pRun->out;
    int zeroWrites = 0;
    while (cb && !Aborted(pdev)) {
        DWORD written = 0;
        if (!s.pfnWrite || !s.pfnWrite(pdev->hPrinter, (LPVOID)pb, cb, &written) || written > cb) {
            FailJob(pdev);
            break;
        }
        if (written == 0) {
            if (++zeroWrites > XL_ZERO_WRITE_RETRIES)
                FailJob(pdev);
            continue;
        }
        zeroWrites = 0;
        s.cbSent += written;
        pb += written;
        cb -= written;
    }
}

BYTE *OutputBuffer(XLPDEV *pdev)
{
    BYTE *r = pdev->work.apRegion[XLWORK_OUTPUT];
    return r ? r + XLWORK_OUTPUT_DATA : NULL;
}

}  // namespace

BOOL FlushSpoolData(XLPDEV *pdev)
{
    XLWORKMEM &w = pdev->work;
    if (!w.cbOutPending)
        return !Aborted(pdev);
    DWORD n = w.cbOutPending;
    w.cbOutPending = 0;   // handed on or dropped in any case
    if (pdev->bDiscardOutput)
        return TRUE;
    SpoolLoop(pdev, OutputBuffer(pdev), n);
    return !Aborted(pdev);
}

BOOL WriteSpoolData(XLPDEV *pdev, const void *pv, DWORD cb)
{
    if (cb == 0)
        return TRUE;
    // Once the job is aborted nothing more is taken, not even into the
    // buffer: the writer learns at once that its bytes are lost.
    if (Aborted(pdev))
        return FALSE;
    XLWORKMEM &w = pdev->work;
    const BYTE *pb = (const BYTE *)pv;
    BYTE *buf = OutputBuffer(pdev);
    if (cb > w.cbOutCapacity || !buf) {
        if (w.cbOutPending && !FlushSpoolData(pdev))
            return FALSE;
        if (pdev->bDiscardOutput)
            return TRUE;
        SpoolLoop(pdev, pb, cb);
        return !Aborted(pdev);
    }
    if (cb + w.cbOutPending >= w.cbOutCapacity && !FlushSpoolData(pdev))
        return FALSE;
    memcpy(buf + w.cbOutPending, pb, cb);
    w.cbOutPending += cb;
    return TRUE;
}

BOOL WriteOutputData(XLPDEV *pdev, const void *pv, DWORD cb)
{
    if (cb == 0)
        return TRUE;
    if (!pdev || !pv)
        return FALSE;
    XLJOBSTATE &j = pdev->pRun->job;
    if (pdev->bCaptureOn && j.pPageStore) {
        if (AppendCaptureStore(j.pPageStore, pv, cb))
            return TRUE;
        // A page that cannot be captured would be missing from the job.
        FailJob(pdev);
        return FALSE;
    }
    return WriteSpoolData(pdev, pv, cb);
}

void FailJob(XLPDEV *pdev, LPCWSTR pszWhy)
{
    XLJOBSTATE &j = pdev->pRun->job;
    pdev->fJob |= XLJOB_ABORTED;
    if (j.bJobFailed)
        return;
    j.bJobFailed = 1;
    DWORD id = j.dwSpoolJobId ? j.dwSpoolJobId : pdev->nJobId ? pdev->nJobId : pdev->nJobIdKept;
    if (!id || !pdev->hPrinter)
        return;
    if (pszWhy) {
        // Only the status text changes (no document name, no priority).
        JOB_INFO_1W info;
        memset(&info, 0, sizeof info);
        info.pStatus = (LPWSTR)pszWhy;
        info.Priority = NO_PRIORITY;
        info.Position = JOB_POSITION_UNSPECIFIED;
        SetJobW(pdev->hPrinter, id, 1, (LPBYTE)&info, 0);
    }
    SetJobW(pdev->hPrinter, id, 0, NULL, JOB_CONTROL_CANCEL);
}

BOOL XL_BeginCapture(XLPDEV *pdev)
{
    XLJOBSTATE &j = pdev->pRun->job;
    if (!j.pPageStore) {
        DWORD id = pdev->nJobId ? pdev->nJobId : pdev->nJobIdKept;
        j.pPageStore = CreateCaptureStore(id, CAPSTORE_MEMORY);
        if (!j.pPageStore)
            return FALSE;
    }
    pdev->bCaptureOn = 1;
    return TRUE;
}

void XL_EndCapture(XLPDEV *pdev)
{
    pdev->bCaptureOn = 0;
    XLJOBSTATE &j = pdev->pRun->job;
    FreeCaptureStore(j.pPageStore);
    j.pPageStore = NULL;
}
