// The captured path: each page recorded with its settings into the page
// store and moved into the job store, the job's frames likewise, and the
// captured runs copied out again to the spool, to another store or into a
// stream of the job.
#include "pdbase.h"
#include "control/jobseqint.h"
#include "xlout/xltext.h"

#include <string.h>

using namespace seq;

// Pages and frames pass through two stores here: output gathers in the page store, then is
// appended to the job store and listed as a run with offset and length. StartCapturedPage and
// EndCapturedPage bracket each page, while CaptureJobFrame handles header and trailer through the
// same page store, which must therefore be emptied after each move. The copy functions later read
// the runs back in chunks. FreeRuns and ReleaseStores drop the lists and stores at the job's end.
BOOL seq::StartCapturedPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    // BeginPage comes at the replay, from the page's snapshot.  The page is
    // drawn on the sheet the replay lays for it (settings changed by a
    // reset are in force now): its drawing is recorded under that sheet's
    // page clip.
    SetPdevGeometry(pdev, LaidOrientation(pdev));
    XL_ResetGSCacheForPage(&PdevEnc(pdev)->gs, GetNupLayout(PdevOem(pdev)) != 0);
    SavePageSettings(pdev, PdevSnapshot(pdev));
    j.nPageDuplex = PdevSnapshot(pdev)->nDuplex;
    // Counted at the start, so EndCapturedPage sees the current page included: with 4 cells per
    // sheet, count 4 completes the sheet and count 3 does not.
    if (IsCellLayout(pdev))
        ++pdev->nCellCount;
    return TRUE;
}

void seq::FreeRuns(XLJOBSTATE &j, XLPDEV *pdev)
{
    XlFreeMem(j.pFrames);
    j.pFrames = NULL;
    j.nFrames = 0;
    XlFreeMem(j.pPages);
    j.pPages = NULL;
    pdev->nPages = 0;
}

void seq::ReleaseStores(XLJOBSTATE &j, XLPDEV *pdev)
{
    FreeCaptureStore(j.pPageStore);
    FreeCaptureStore(j.pJobStore);
    j.pPageStore = j.pJobStore = NULL;
    pdev->bCaptureOn = 0;
    // ChoosePagePath leaves a captured path as it is, so without this reset the next job could not
    // choose another.
    j.nPagePath = JOBPATH_DIRECT;
    j.bHeaderCaptured = 0;
}

BOOL EndCapturedPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = TRUE;
    // Done before the page store is moved, so that what it writes belongs to this page's run.
    if (j.nPagePath == JOBPATH_CAPTURED)
        ok = RemoveSoftFonts(pdev);
    const bool blank = o->bStopBlankPaper && pdev->nPageMarks == 0 && PdevEnc(pdev)->dwContentFlags == 0;
    if (!blank) {
        if (!IsCellLayout(pdev) || pdev->nCellCount % CellsPerSheet(pdev) == 0) {
            AdvanceSideCounter(pdev);
            j.bSheetOpen = 0;
            j.bNewSheet = 0;
        }
        // When a form is created only the first page that is not blank is kept, as FinishJob
        // builds the form from pPages[0].
        if (j.pJobStore && !(o->bCreateForm && pdev->nPages > 0)) {
            CAPPAGEINFO e;
            InitCapPageInfo(&e, (LONG)pdev->nPages + 1, j.pPageStore, PdevSnapshot(pdev));
            CAPPAGEINFO *a = AppendCapPageInfo(j.pPages, pdev->nPages, &e, j.pJobStore);
            if (!a) {
                // The page would vanish from the job.
                FailJob(pdev);
                ok = FALSE;
            } else {
                j.pPages = a;
                ++pdev->nPages;
            }
        }
    }
    // Also done for a skipped page, whose bytes would otherwise lead the next page's run.
    if (j.pJobStore)
        ResetCaptureStore(j.pPageStore, TRUE);
    return ok;
}

BOOL CaptureJobFrame(XLPDEV *pdev, LONG nKind)
{
    XLJOBSTATE &j = Job(pdev);
    if (!j.pPageStore || !j.pJobStore)
        return FALSE;
    CAPPAGEINFO e;
    InitCapPageInfo(&e, nKind, j.pPageStore, NULL);
    CAPPAGEINFO *a = AppendCapPageInfo(j.pFrames, j.nFrames, &e, j.pJobStore);
    // Emptied before the result is checked, so neither outcome leaves frame bytes for the next
    // run.
    ResetCaptureStore(j.pPageStore, TRUE);
    if (!a) {
        FailJob(pdev);
        return FALSE;
    }
    j.pFrames = a;
    ++j.nFrames;
    if (nKind == CAPRUN_HEADER)
        j.bHeaderCaptured = 1;
    return TRUE;
}

// Adds output written after the last page ended to that page's run. An empty page store or a job
// without pages counts as success.
BOOL MergePageCapture(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    if (!j.pPageStore || !j.pJobStore || j.pPageStore->cbData == 0 || pdev->nPages == 0)
        return TRUE;
    CAPPAGEINFO &last = j.pPages[pdev->nPages - 1];
    DWORD cb = j.pPageStore->cbData;
    // A run is one contiguous range, so it can grow only at the store's end: offset 1000 and
    // length 500 need cbData 1500, and 40 more bytes make the length 540.
    if (last.pStore != j.pJobStore || last.dwOffset + last.cbLength != j.pJobStore->cbData ||
        !CopyCaptureStore(j.pPageStore, 0, j.pJobStore, j.pJobStore->cbData, cb)) {
        FailJob(pdev);
        return FALSE;
    }
    last.cbLength += cb;
    ResetCaptureStore(j.pPageStore, TRUE);
    return TRUE;
}

// Writes to pTarget, or to the spool when it is NULL. pBuf must hold CAPSTORE_CHUNK bytes; a
// failure midway leaves the earlier chunks written.
BOOL CopyCapturedBytes(XLPDEV *pdev, const CAPPAGEINFO *pRun, BYTE *pBuf, CAPSTORE *pTarget)
{
    if (!pRun->pStore)
        return FALSE;
    DWORD done = 0;
    while (done < pRun->cbLength) {
        DWORD want = pRun->cbLength - done < CAPSTORE_CHUNK ? pRun->cbLength - done : CAPSTORE_CHUNK;
        DWORD got = 0;
        // A read of zero bytes counts as failure, since done would never advance.
        if (!ReadCaptureStore(pRun->pStore, pRun->dwOffset + done, pBuf, want, &got) || got == 0)
            return FALSE;
        BOOL w = pTarget ? AppendCaptureStore(pTarget, pBuf, got) : WriteSpoolData(pdev, pBuf, got);
        if (!w)
            return FALSE;
        done += got;
    }
    return TRUE;
}

BOOL WriteCapturedStream(XLPDEV *pdev, const CAPPAGEINFO *pRun, LPCSTR pszName, BYTE *pBuf)
{
    static const char kInner[] = ") HP-PCL XL;2;1\n";
    const DWORD cbInner = sizeof kInner - 1;
    // Keeps the sum below from wrapping round 32 bits.
    if (pRun->cbLength > 0xFFFFFFFFu - cbInner)
        return FALSE;
    XLENC *pe = PdevEnc(pdev);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByteArray(&q, (const BYTE *)pszName, (WORD)strlen(pszName));
    XlSeqAttr(&q, XLA_StreamName);
    XlSeqOp(&q, XLOP_BeginStream);
    // The length covers the 16-byte inner header too: a run of 1000 bytes is declared as 1016,
    // here and again before the data.
    XlSeqUInt32(&q, pRun->cbLength + cbInner);
    XlSeqAttr(&q, 0x8C);   // StreamDataLength
    XlSeqOp(&q, XLOP_ReadStream);
    XlSeqByte(&q, 0xFA);
    XlSeqU32(&q, pRun->cbLength + cbInner);
    XlSeqBytes(&q, kInner, cbInner);
    // The queued operators must go out before the run's bytes, which bypass the sequence.
    if (!XlSeqFlush(&q))
        return FALSE;
    DWORD done = 0;
    while (done < pRun->cbLength) {
        DWORD want = pRun->cbLength - done < CAPSTORE_CHUNK ? pRun->cbLength - done : CAPSTORE_CHUNK;
        DWORD got = 0;
        if (!ReadCaptureStore(pRun->pStore, pRun->dwOffset + done, pBuf, want, &got) || got == 0 ||
            !WriteOutputData(pdev, pBuf, got))
            return FALSE;
        done += got;
    }
    return XL_WriteOperator(pe, XLOP_EndStream);
}
