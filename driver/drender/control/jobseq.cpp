// The job and page sequencer behind jobseq.h: direct and capture modes, the
// PJL job header and trailer, the side counter, soft-font removal, tab
// sheets, the carrying of a job across a PDEV reset, and the replay of a
// captured job one page to a sheet.
#include "pdbase.h"
#include "control/jobseq.h"
#include "control/nuplayout.h"
#include "control/ownerreg.h"
#include "control/perpage.h"
#include "feature/model.h"
#include "xlout/xltext.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kTabStream[] = "TABPROC";

XLJOBSTATE &Job(XLPDEV *pdev) { return pdev->pRun->job; }

bool Failed(XLPDEV *pdev) { return Job(pdev).bJobFailed != 0; }

DWORD StoreId(const XLPDEV *pdev) { return pdev->nJobId ? pdev->nJobId : pdev->nJobIdKept; }

// The copy count of every page: 1 when the copies are collated.
WORD PageCopies(XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    return o->bCollate ? 1 : (WORD)o->nCopies;
}

// Cells of one sheet: those of the N-up row or the driver's booklet, else
// one page to a sheet.
DWORD CellsPerSheet(const XLPDEV *pdev)
{
    return IsCellLayout(pdev) ? (DWORD)NupCellCount(GetNupLayoutRow(pdev)) : 1;
}

// A sheet of cells is partly filled.
bool SheetPartlyFilled(const XLPDEV *pdev)
{
    return IsCellLayout(pdev) && pdev->nCellCount % CellsPerSheet(pdev) != 0;
}

// Writes a page's transform; FALSE when the sink failed.
BOOL WriteSteps(XLPDEV *pdev, const NUPSTEPS &steps)
{
    return steps.n ? WriteNupSteps(pdev, &steps) : TRUE;
}

bool CaptureWanted(XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    return o->bStopBlankPaper || IsDriverBooklet(pdev) || o->bCreateForm ||
           (o->bOverlay == 1 && o->nFormListPos != -1) ||
           (o->bNup && o->nNup >= OEMDEV_NUP_POSTER_FIRST && o->nNup <= OEMDEV_NUP_POSTER_LAST);
}

// ---- the job header ------------------------------------------------------------------

BOOL WriteJobLine(void *pv, const void *pb, DWORD cb)
{
    return WriteOutputData((XLPDEV *)pv, pb, cb);
}

const COLORCMDROW *ColorModeRows(XLPDEV *pdev, const char *name)
{
    for (const COLORCMDGROUP *g = pdev->pColorGroups; g && g->szName[0]; g++)
        if (strncmp(g->szName, name, sizeof g->szName) == 0)
            return g->pPairs;
    return NULL;
}

LONG AuthKind(const DEVOPTION *d)
{
    static const struct {
        const char *choice;
        LONG kind;
    } kKinds[] = {{"DevUserAuthentic_Dis", JOBAUTH_DISABLED},
                  {"DevUserAuthentic_Engin", JOBAUTH_DEVICE},
                  {"DevUserAuthentic_GeneralSV", JOBAUTH_SERVER},
                  {"DevUserAuthentic_InterSV", JOBAUTH_MIDDLE}};
    for (const auto &k : kKinds)
        if (IsDevOptionSelected(d, "DevUserAuthentication", k.choice))
            return k.kind;
    return JOBAUTH_DISABLED;
}

// The job context of the command templates for this PDEV's job; the trays
// array receives the built-in input trays.
void FillJobContext(XLPDEV *pdev, JOBCMDCTX *c, TRAYKEYINFO *pTrays)
{
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    const OEMDEV *o = PdevOem(pdev);
    const DEVOPTION *d = &pdev->pSettings->devDMode.DevOption;
    InitJobCmdContext(c, &pdev->pRun->cmds, pfs, o, d, WriteJobLine, pdev);
    c->pColorModes[0] = ColorModeRows(pdev, "Color_Auto");
    c->pColorModes[1] = ColorModeRows(pdev, "Color_Photo");
    c->pColorModes[2] = ColorModeRows(pdev, "Color_Presen");
    c->pColorModes[3] = ColorModeRows(pdev, "Color_Disable");
    InitTrayKeyInfo(pTrays);
    c->pTrays = pTrays;
    c->nLanguageId = pfs ? pfs->nCountry : 0;
    c->nAuthKind = AuthKind(d);
    c->nAuthUserKind = o->nUserType;
    c->bAccountTrackOff = IsDevOptionSelected(d, "DevAccountTrack", "DevAccountTrack_Dis");
    c->hPrinter = pdev->hPrinter;
    c->nJobId = pdev->nJobId;
    c->nJobIdKept = pdev->nJobIdKept;
    c->pszDocName = pdev->szDocName;
    memcpy(c->szDriverJobId, pdev->szDriverJobId, sizeof c->szDriverJobId);
    c->szDriverJobId[sizeof c->szDriverJobId - 1] = 0;
    memcpy(c->szDateStamp, pdev->szDateStamp, sizeof pdev->szDateStamp);
    c->szDateStamp[sizeof pdev->szDateStamp - 1] = 0;
    if (pfs) {
        LPCSTR key = NULL;
        WORD id = 0;
        LAYOUTSHEETINFO info;
        memset(&info, 0, sizeof info);
        const BYTE *data = NULL;
        if (GetOutPaperKey(pfs, o, &key, &id, &info, &data)) {
            c->nOutPaperId = id;
            c->cxOutSheet = info.cx;
            c->cyOutSheet = info.cy;
        }
    }
}

// ---- writers ---------------------------------------------------------------------------

// The tab sheet at the end of a page: the stream "TABPROC" after the soft
// fonts are gone.
BOOL TabStep(XLPDEV *pdev)
{
    if (!pdev->bTabAfterPage || !pdev->bTabDefined)
        return TRUE;
    BOOL ok = RemoveSoftFonts(pdev);
    return XL_ExecStream(PdevEnc(pdev), kTabStream) && ok;
}

BOOL EndPageWithCopies(XLPDEV *pdev, WORD copies)
{
    XLENC *pe = PdevEnc(pdev);
    pe->bWholeSheet = Job(pdev).bNewSheet;
    BOOL ok = XL_EndPage(pe, copies);
    pdev->nSideCount = pe->dwSheetSides;
    return ok;
}

// The per-page drawing state at a page's start, and the page's opening
// state written: clip, modes, raster operation.
BOOL OpenPageState(XLPDEV *pdev)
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

void FreeRuns(XLJOBSTATE &j, XLPDEV *pdev)
{
    XlFreeMem(j.pFrames);
    j.pFrames = NULL;
    j.nFrames = 0;
    XlFreeMem(j.pPages);
    j.pPages = NULL;
    pdev->nPages = 0;
}

void ReleaseStores(XLJOBSTATE &j, XLPDEV *pdev)
{
    FreeCaptureStore(j.pPageStore);
    FreeCaptureStore(j.pJobStore);
    j.pPageStore = j.pJobStore = NULL;
    pdev->bCaptureOn = 0;
    j.bCaptureJob = 0;
    j.bHeaderCaptured = 0;
}

}  // namespace

// ---- side counter and soft fonts -----------------------------------------------------------

void SetSideCount(XLPDEV *pdev, DWORD n)
{
    pdev->nSideCount = n;
    PdevEnc(pdev)->dwSheetSides = n;
}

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

// ---- job ----------------------------------------------------------------------------------

BOOL BeginJob(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XLJOBSTATE &j = Job(pdev);
    if (!j.dwSpoolJobId)
        j.dwSpoolJobId = StoreId(pdev);
    // Cells are laid on a sheet of the layout's orientation: the settings
    // take it, and the page geometry follows.
    if (IsCellLayout(pdev)) {
        OEMDEV *o = PdevOem(pdev);
        o->nOrientation = (BYTE)NupSheetOrientation(GetNupLayoutRow(pdev), o->nOrientation);
        SetPdevGeometry(pdev, o->nOrientation);
    }
    // Capture mode, with its two stores.  A job that would need them and
    // cannot have them is failed rather than printed without its pages.
    if (CaptureWanted(pdev)) {
        pdev->bCaptureOn = 1;
        j.bCaptureJob = 1;
        const DWORD id = StoreId(pdev);
        if (!j.pPageStore)
            j.pPageStore = CreateCaptureStore(id, CAPSTORE_MEMORY);
        if (!j.pJobStore)
            j.pJobStore = CreateCaptureStore(id, CAPSTORE_FILE);
        if (!j.pPageStore || !j.pJobStore) {
            ReleaseStores(j, pdev);
            FailJob(pdev);
        }
    }
    pdev->ptPageOrigin[0] = pdev->ptPageOrigin[1] = 0;
    pe->sOriginX = pe->sOriginY = 0;
    if (!pe->gs.pSoftFonts)
        XL_CreateSoftFontList(pe);
    if (pdev->bSessionStarted)
        return !Failed(pdev);
    pe->wCopyOverride = 0;
    // The PJL job header of the command file.  Copies collated by the device
    // are sent once, there: each page then asks for one copy.
    // The job owner's stored credentials and driver job id go into the
    // settings before the header's values are gathered; the per-page list
    // held for the job feeds the header's per-page groups.
    ReadJobUserAuth(pdev);
    JOBCMDCTX ctx;
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    FillJobContext(pdev, &ctx, trays);
    LONG nPerPage = 0, nTabs = 0;
    PAGELISTENTRY *pListEntries = NULL;
    JOBPERPAGE *pPerPage = PreparePdevPerPageList(pdev, &nPerPage, &nTabs, &pListEntries);
    ctx.pPerPage = pPerPage;
    ctx.nPerPage = pPerPage ? nPerPage : 0;
    ctx.nNumberOfTab = pPerPage ? nTabs : 0;
    ctx.pPageListEntries = pListEntries;
    WriteJobStartCommands(&ctx);
    free(pPerPage);
    free(pListEntries);
    if (ctx.nCollatedCopies)
        pe->wCopyOverride = 1;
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
    if (pdev->bCaptureOn && j.pJobStore)
        ok = CaptureJobFrame(pdev, CAPRUN_HEADER) && ok;
    pdev->bSessionStarted = 1;
    return ok && !Failed(pdev);
}

BOOL StartSequencedPage(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XLJOBSTATE &j = Job(pdev);
    pdev->nPageMarks = 0;
    BOOL ok = TRUE;
    if (j.bCaptureJob) {
        // BeginPage comes at the replay, from the page's snapshot.
        XL_ResetGSCacheForPage(&pe->gs, GetNupLayout(PdevOem(pdev)) != 0);
        SavePageSettings(pdev, PdevSnapshot(pdev));
        j.nPageDuplex = PdevSnapshot(pdev)->nDuplex;
        if (IsCellLayout(pdev))
            ++pdev->nCellCount;
    } else if (IsCellLayout(pdev)) {
        // A sheet begins at its first cell; every page goes into its cell.
        if (NupIsFirstCell(pdev, pdev->nCellCount)) {
            SavePageSettings(pdev, PdevSnapshot(pdev));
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
    } else {
        ok = XL_BeginCurrentPage(pdev);
        j.nPageDuplex = PdevOem(pdev)->nDuplex;
        j.nSheetOrientation = PdevOem(pdev)->nOrientation;
        j.nup.nSheetOrientation = j.nSheetOrientation;
        j.bSheetOpen = 1;
        NUPSTEPS steps = {};
        SetPageTransform(pdev, &j.nup, pdev->nCellCount, &steps);
        ok = WriteSteps(pdev, steps) && ok;
        memset(pdev->abPageSnapshot, 0, sizeof pdev->abPageSnapshot);
    }
    ok = OpenPageState(pdev) && ok;
    pdev->fJob |= XLJOB_PAGE_OPEN;
    return ok;
}

BOOL EndSequencedPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    BOOL ok = TRUE;
    if (j.bCaptureJob) {
        ok = EndCapturedPage(pdev);
    } else if (IsCellLayout(pdev) && PdevOem(pdev)->bNupBorder_ui &&
               !DrawCellBorder(pdev, &j.nup, (LONG)pdev->nCellCount)) {
        ok = FALSE;
    }
    if (j.bCaptureJob || SheetPartlyFilled(pdev)) {
        // The sheet stays open for its next cell.
    } else {
        ok = TabStep(pdev) && ok;
        ok = EndPageWithCopies(pdev, PageCopies(pdev)) && ok;
        j.bSheetOpen = 0;
        j.bNewSheet = 0;
    }
    XLENC *pe = PdevEnc(pdev);
    if (pe->gs.wSoftFontCount)
        pe->gs.sFoundFont = (SHORT)XL_SOFTFONT_NONE;
    XL_GraphicsStateReset(pdev);
    pdev->fJob &= ~(DWORD)XLJOB_PAGE_OPEN;
    pdev->fJob |= XLJOB_PAGE_ENDED;
    return ok && !Failed(pdev);
}

BOOL EndCapturedPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = TRUE;
    if (j.bCaptureJob)
        ok = RemoveSoftFonts(pdev);
    const bool blank = o->bStopBlankPaper && pdev->nPageMarks == 0 && PdevEnc(pdev)->dwContentFlags == 0;
    if (!blank) {
        if (!IsCellLayout(pdev) || pdev->nCellCount % CellsPerSheet(pdev) == 0) {
            AdvanceSideCounter(pdev);
            j.bSheetOpen = 0;
            j.bNewSheet = 0;
        }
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

BOOL MergePageCapture(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    if (!j.pPageStore || !j.pJobStore || j.pPageStore->cbData == 0 || pdev->nPages == 0)
        return TRUE;
    CAPPAGEINFO &last = j.pPages[pdev->nPages - 1];
    DWORD cb = j.pPageStore->cbData;
    if (last.pStore != j.pJobStore || last.dwOffset + last.cbLength != j.pJobStore->cbData ||
        !CopyCaptureStore(j.pPageStore, 0, j.pJobStore, j.pJobStore->cbData, cb)) {
        FailJob(pdev);
        return FALSE;
    }
    last.cbLength += cb;
    ResetCaptureStore(j.pPageStore, TRUE);
    return TRUE;
}

BOOL FinishJob(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    XLENC *pe = PdevEnc(pdev);
    BOOL ok = TRUE;
    if (j.bCaptureJob) {
        ResetCaptureStore(j.pPageStore, TRUE);
        if (!(pdev->fJob & XLJOB_PAGE_ENDED))
            ok = EndCapturedPage(pdev);
    } else if (IsCellLayout(pdev) ? SheetPartlyFilled(pdev)
                                  : ((pdev->fJob & XLJOB_PAGE_OPEN) || !(pdev->fJob & XLJOB_PAGE_ENDED))) {
        // A page or a sheet still open is closed: the stream ends balanced.
        ok = TabStep(pdev);
        ok = EndPageWithCopies(pdev, PageCopies(pdev)) && ok;
        j.bSheetOpen = 0;
    }
    j.bNewSheet = 0;
    ok = RemoveSoftFonts(pdev) && ok;
    XL_FreeSoftFontList(pe);
    ok = XL_WriteOperator(pe, XLOP_CloseDataSource) && ok;
    ok = XL_WriteOperator(pe, XLOP_EndSession) && ok;
    // The trailer of the command file.
    JOBCMDCTX ctx;
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    FillJobContext(pdev, &ctx, trays);
    WriteJobEndCommands(&ctx);
    SetSideCount(pdev, 0);
    j.bSheetOpen = 0;
    j.bNewSheet = 0;
    if (j.bCaptureJob && j.pJobStore && !Failed(pdev)) {
        ok = CaptureJobFrame(pdev, CAPRUN_TRAILER) && ok;
        if (!Failed(pdev))
            ok = ReplayCapturedJob(pdev) && ok;
    }
    FreeRuns(j, pdev);
    ReleaseStores(j, pdev);
    pdev->nCellCount = 0;
    SetSideCount(pdev, 0);
    // The settings get back the document's orientation.
    if (IsCellLayout(pdev))
        PdevOem(pdev)->nOrientation = (BYTE)GetDocOrientation(pdev);
    memset(&j.nup, 0, sizeof j.nup);
    j.nSheetOrientation = 0;
    const BOOL failed = Failed(pdev);
    j.bJobFailed = 0;
    j.dwSpoolJobId = 0;
    return ok && !failed;
}

void FreeJobState(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    FreeRuns(j, pdev);
    ReleaseStores(j, pdev);
    if (pdev->pSavedStore) {
        FreeCaptureStore((CAPSTORE *)pdev->pSavedStore);
        pdev->pSavedStore = NULL;
    }
}

// ---- replay --------------------------------------------------------------------------------

BOOL CopyCapturedBytes(XLPDEV *pdev, const CAPPAGEINFO *pRun, BYTE *pBuf, CAPSTORE *pTarget)
{
    if (!pRun->pStore)
        return FALSE;
    DWORD done = 0;
    while (done < pRun->cbLength) {
        DWORD want = pRun->cbLength - done < CAPSTORE_CHUNK ? pRun->cbLength - done : CAPSTORE_CHUNK;
        DWORD got = 0;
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
    if (pRun->cbLength > 0xFFFFFFFFu - cbInner)
        return FALSE;
    XLENC *pe = PdevEnc(pdev);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByteArray(&q, (const BYTE *)pszName, (WORD)strlen(pszName));
    XlSeqAttr(&q, XLA_StreamName);
    XlSeqOp(&q, XLOP_BeginStream);
    XlSeqUInt32(&q, pRun->cbLength + cbInner);
    XlSeqAttr(&q, 0x8C);   // StreamDataLength
    XlSeqOp(&q, XLOP_ReadStream);
    XlSeqByte(&q, 0xFA);
    XlSeqU32(&q, pRun->cbLength + cbInner);
    XlSeqBytes(&q, kInner, cbInner);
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

BOOL ReplayCapturedJob(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    XLENC *pe = PdevEnc(pdev);
    pdev->bCaptureOn = 0;
    BYTE *buf = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, FALSE);
    if (!buf) {
        FailJob(pdev);
        return FALSE;
    }
    BOOL ok = TRUE;
    DWORD frame = 0;
    if (j.bHeaderCaptured && j.nFrames > 0)
        ok = CopyCapturedBytes(pdev, &j.pFrames[frame++], buf, NULL);
    const WORD copies = PageCopies(pdev);
    for (DWORD i = 0; ok && i < pdev->nPages; i++) {
        CAPPAGEINFO &p = j.pPages[i];
        PAGESNAPSHOT snap = p.snap;
        ok = XL_BeginPage(pdev, &snap);
        pe->nLastSides = snap.nDuplex;
        XL_ForgetClip(pe);
        ok = CopyCapturedBytes(pdev, &p, buf, NULL) && ok;
        XL_GraphicsStateReset(pdev);
        if (p.snap.byTabMark == PAGESNAP_TAB_ON_PAGE && pdev->bTabDefined) {
            ok = RemoveSoftFonts(pdev) && ok;
            ok = XL_ExecStream(pe, kTabStream) && ok;
        }
        ok = EndPageWithCopies(pdev, copies) && ok;
        if (p.snap.byTabMark == PAGESNAP_TAB_SHEET && pdev->bTabDefined)
            ok = InsertTabSheet(pdev) && ok;
    }
    if (ok && frame < j.nFrames)
        ok = CopyCapturedBytes(pdev, &j.pFrames[frame], buf, NULL);
    XlFreeMem(buf);
    if (!ok)
        FailJob(pdev);
    return ok;
}

// ---- tab sheets ------------------------------------------------------------------------------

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

// ---- a PDEV reset in the middle of a job ---------------------------------------------------

BOOL IsSheetChanged(const FEATURESET *pfs, const OEMDEV *a, const OEMDEV *b)
{
    if (pfs) {
        LPCSTR ka = NULL, kb = NULL;
        WORD ia = 0, ib = 0;
        LAYOUTSHEETINFO la, lb;
        memset(&la, 0, sizeof la);
        memset(&lb, 0, sizeof lb);
        const BYTE *da = NULL, *db = NULL;
        GetOutPaperKey(pfs, a, &ka, &ia, &la, &da);
        GetOutPaperKey(pfs, b, &kb, &ib, &lb, &db);
        if (ia != ib || la.cx != lb.cx || la.cy != lb.cy)
            return TRUE;
    } else if (a->nPaperSize != b->nPaperSize) {
        return TRUE;
    }
    if (a->nMediaType != b->nMediaType && b->nMediaType != 256)
        return TRUE;
    if (a->nDefaultSource != b->nDefaultSource || a->nDuplex != b->nDuplex)
        return TRUE;
    auto group = [](BYTE code) -> int {
        switch (code) {
        case 1: case 3: return 1;
        case 4: case 6: return 2;
        case 5: case 7: return 3;
        case 0: case 2: return 4;
        default: return 100 + code;
        }
    };
    return group(a->nBinding) != group(b->nBinding);
}

BOOL IsLayoutChanged(const OEMDEV *a, const OEMDEV *b)
{
    if ((a->bNup ? a->nNup : 0) != (b->bNup ? b->nNup : 0))
        return TRUE;
    auto layout = [](BYTE code) -> int {
        return code == 1 || code == 3 ? 1 : code == 0 || code == 2 ? 2 : 100 + code;
    };
    if (layout(a->nPageLayout) != layout(b->nPageLayout))
        return TRUE;
    auto order = [](BYTE code) -> int {
        return code == 1 || code == 3 ? 1 : code == 2 || code == 4 ? 2 : 100 + code;
    };
    return order(a->nBookletOrder) != order(b->nBookletOrder);
}

namespace {

// The credentials the document's start gave the old settings go with the
// job to the new ones, when there are any.
void CopyAuthSettings(const OEMDEV *a, OEMDEV *b)
{
    static const OEMDEV zero = {};
    const bool present = a->nUserType || a->nServerSetting ||
                         memcmp(a->szUserName, zero.szUserName, sizeof a->szUserName) ||
                         memcmp(a->szDepartmentName, zero.szDepartmentName, sizeof a->szDepartmentName) ||
                         memcmp(a->szSecurePrintId, zero.szSecurePrintId, sizeof a->szSecurePrintId);
    if (!present)
        return;
    b->nUserType = a->nUserType;
    memcpy(b->szUserName, a->szUserName, sizeof b->szUserName);
    memcpy(b->byUserPass, a->byUserPass, sizeof b->byUserPass);
    b->nUserPassLen = a->nUserPassLen;
    memcpy(b->szDepartmentName, a->szDepartmentName, sizeof b->szDepartmentName);
    memcpy(b->byDepartmentPass, a->byDepartmentPass, sizeof b->byDepartmentPass);
    b->nDepartmentPassLen = a->nDepartmentPassLen;
    b->nServerSetting = a->nServerSetting;
    memcpy(b->szSecurePrintId, a->szSecurePrintId, sizeof b->szSecurePrintId);
    memcpy(b->bySecurePrintPass, a->bySecurePrintPass, sizeof b->bySecurePrintPass);
    b->nSecurePrintPassLen = a->nSecurePrintPassLen;
}

}  // namespace

void TransferJobState(XLPDEV *pOld, XLPDEV *pNew)
{
    if (!pOld->bSessionStarted && !pOld->nJobId)
        return;
    XLJOBSTATE &jo = Job(pOld);
    if (!pNew->nJobId && pOld->bSessionStarted) {
        RemoveSoftFonts(pOld);
        if (jo.bCaptureJob)
            MergePageCapture(pOld);
    }
    // The job moves to the new PDEV: stores and run lists change hands.
    XLJOBSTATE &jn = Job(pNew);
    FreeJobState(pNew);
    jn = jo;
    memset(&jo, 0, sizeof jo);
    pNew->nPages = pOld->nPages;
    pOld->nPages = 0;
    pNew->bCaptureOn = pOld->bCaptureOn;
    pOld->bCaptureOn = 0;
    pNew->pSavedStore = pOld->pSavedStore;
    pNew->bSavedCapture = pOld->bSavedCapture;
    pOld->pSavedStore = NULL;
    pNew->nCellCount = pOld->nCellCount;
    memcpy(pNew->abPageSnapshot, pOld->abPageSnapshot, sizeof pNew->abPageSnapshot);
    XLENC *eo = PdevEnc(pOld), *en = PdevEnc(pNew);
    SetSideCount(pNew, eo->dwSheetSides);
    en->dwTotalSides = eo->dwTotalSides;
    en->wCopyOverride = eo->wCopyOverride;
    en->nLastMediaSource = eo->nLastMediaSource;
    en->nLastMediaType = eo->nLastMediaType;
    en->nLastSidesWritten = eo->nLastSidesWritten;
    pNew->bSessionStarted = pOld->bSessionStarted;
    pNew->nLastTabIndex = pOld->nLastTabIndex;
    memcpy(pNew->szDriverJobId, pOld->szDriverJobId, sizeof pNew->szDriverJobId);
    pNew->bDiscardOutput = pOld->bDiscardOutput;
    pNew->bTabAfterPage = pOld->bTabAfterPage;
    pNew->bTabDefined = pOld->bTabDefined;
    CopyAuthSettings(PdevOem(pOld), PdevOem(pNew));
    pNew->pSettings->devDMode.DevOption = pOld->pSettings->devDMode.DevOption;
    if (pNew->nJobId || !pOld->bSessionStarted)
        return;
    // The job's settings stay; only the page-level ones come from the new
    // settings.
    OEMDEV *on = PdevOem(pNew);
    const OEMDEV before = *on;
    PAGESNAPSHOT page;
    SavePageSettings(pNew, &page);
    *on = *PdevOem(pOld);
    ApplyPageSettings(on, &page);
    on->sizPaper = before.sizPaper;
    on->nBindingMode = before.nBindingMode;
    if (jn.bCaptureJob)
        return;   // the replay compares the snapshots
    jn.bNewSheet = IsSheetChanged(pNew->pRun->pFeatureSet, PdevOem(pOld), on);
    if (IsCellLayout(pNew) || IsCellLayout(pOld)) {
        // A sheet of cells continues unless the sheet or the layout changes.
        if (!jn.bNewSheet && !IsLayoutChanged(PdevOem(pOld), on))
            return;
        if (pNew->nCellCount % CellsPerSheet(pOld) != 0) {
            // The partly filled sheet is closed.
            TabStep(pNew);
            EndPageWithCopies(pNew, PageCopies(pNew));
            jn.bSheetOpen = 0;
        } else if (en->dwSheetSides & 1) {
            SetSideCount(pNew, en->dwSheetSides + 1);
        }
        pNew->nCellCount = 0;
    } else if (jn.bNewSheet && (en->dwSheetSides & 1)) {
        SetSideCount(pNew, en->dwSheetSides + 1);   // the back side stays blank
    }
    jn.bNewSheet = 0;
}
