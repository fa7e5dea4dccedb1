// The job and page sequencer behind jobseq.h: direct and capture modes, the
// PJL job header and trailer, the side counter, soft-font removal, tab
// sheets, the carrying of a job across a PDEV reset, and the replay of a
// captured job one page to a sheet.
#include "pdbase.h"
#include "control/jobseq.h"
#include "control/nuplayout.h"
#include "control/overlay.h"
#include "control/ownerreg.h"
#include "control/perpage.h"
#include "feature/feature.h"
#include "feature/model.h"
#include "pdtext.h"
#include "xlout/xltext.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// One name ties the tab code together: EndTabCapture defines the stream under it, and TabStep,
// EndSheet and InsertTabSheet execute it.
const char kTabStream[] = "TABPROC";

// Returns the state in place, so what a caller changes stays with the PDEV's run data until
// FinishJob or TransferJobState clears it.
XLJOBSTATE &Job(XLPDEV *pdev) { return pdev->pRun->job; }

// The flag outlasts the call that failed. BeginJob, EndSequencedPage and FinishJob fold it into
// their results, and FinishJob clears it for the next job.
bool Failed(XLPDEV *pdev) { return Job(pdev).bJobFailed != 0; }

// The id under which capture stores are created: the current job id or, when that is zero, the one
// kept from before.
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
    // The result serves as a divisor of nCellCount, so a layout without cells must give 1 and not
    // 0.
    return IsCellLayout(pdev) ? (DWORD)NupCellCount(GetNupLayoutRow(pdev)) : 1;
}

// A sheet of cells is partly filled.
bool SheetPartlyFilled(const XLPDEV *pdev)
{
    // nCellCount runs on across sheets. With 4 cells a count of 6 leaves 2, a sheet half filled;
    // counts of 0 and 8 leave 0, so no sheet is waiting.
    return IsCellLayout(pdev) && pdev->nCellCount % CellsPerSheet(pdev) != 0;
}

// Writes a page's transform; FALSE when the sink failed.
BOOL WriteSteps(XLPDEV *pdev, const NUPSTEPS &steps)
{
    // A page that needs no transform has no steps, and that counts as success.
    return steps.n ? WriteNupSteps(pdev, &steps) : TRUE;
}

// Chooses the jobs whose pages cannot be sent as they are drawn. A blank page is known only at its
// end, a booklet needs its last page first, a poster repeats one page on several sheets, and a
// form or an overlay is handled when the job is complete. BeginJob sets up the stores from this
// answer.
bool CaptureWanted(XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    return o->bStopBlankPaper || IsDriverBooklet(pdev) || o->bCreateForm ||
           (o->bOverlay == 1 && o->nFormListPos != -1) ||
           (o->bNup && o->nNup >= OEMDEV_NUP_POSTER_FIRST && o->nNup <= OEMDEV_NUP_POSTER_LAST);
}

// The capture store behind the form code's byte store.
class CapStoreBytes : public XlByteStore {
public:
    // The pointer is borrowed: this wrapper never frees the store, which must outlive it.
    // FinishJob and ReplayCapturedJob therefore create it as a local while the job still owns the
    // store.
    explicit CapStoreBytes(CAPSTORE *p) : p_(p) {}
    BOOL WriteAt(DWORD off, const void *pv, DWORD cb) override { return WriteCaptureStore(p_, off, pv, cb); }
    BOOL ReadAt(DWORD off, void *pv, DWORD cb, DWORD *pcb) override
    {
        return ReadCaptureStore(p_, off, pv, cb, pcb);
    }
    DWORD Length() const override { return p_->cbData; }
    void Empty() override { ResetCaptureStore(p_, TRUE); }

private:
    CAPSTORE *p_;
};

// ---- the job header ------------------------------------------------------------------

BOOL WriteJobLine(void *pv, const void *pb, DWORD cb)
{
    // Adapts WriteOutputData to the callback form of the command templates; pv is the PDEV that
    // FillJobContext registers with it. In a capture job the header and trailer lines thus land in
    // the page store like other output.
    return WriteOutputData((XLPDEV *)pv, pb, cb);
}

// Walks the model's groups up to the one with an empty name. The comparison is bounded by the
// field's size, so a name that fills the field needs no terminator. NULL means the model has no
// such group.
const COLORCMDROW *ColorModeRows(XLPDEV *pdev, const char *name)
{
    for (const COLORCMDGROUP *g = pdev->pColorGroups; g && g->szName[0]; g++)
        if (strncmp(g->szName, name, sizeof g->szName) == 0)
            return g->pPairs;
    return NULL;
}

// The kind of user authentication the device option selects; a model
// without the option, or another choice, is none of the four.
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
    return JOBAUTH_OTHER;
}

// The keyword of the installed "OpMachine" choice; FALSE without the option.
BOOL MachineChoice(const XLPDEV *pdev, CHAR out[32])
{
    // The text is emptied first because TRUE can be returned without a keyword: the option exists
    // but its stored value matches no row.
    out[0] = 0;
    const DEVOPTION *d = &pdev->pSettings->devDMode.DevOption;
    for (const DEVOPTIONITEM *o = pdev->pRun->pDevOptionTable; o && o->szKeyword[0]; o++) {
        // nIndex is used as a subscript of nOptionValue below, so rows outside that array are
        // passed over, as are rows without choices.
        if (!PdNameEqualI(o->szKeyword, "OpMachine") || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS ||
            !o->pChoices)
            continue;
        const LONG v = d->nOptionValue[o->nIndex];
        // The stored value comes from the settings and may not fit this model's table, so it is
        // checked against the row count before it picks a row.
        if (v >= 0 && v < CountOptionRows(o->pChoices, sizeof(OPTROW144)))
            PdCopyText(out, 32, o->pChoices[v].szKeyword, sizeof o->pChoices[v].szKeyword);
        return TRUE;
    }
    return FALSE;
}

// The host-name text of the settings image's device block: up to 17
// UTF-16 characters at byte 1,181.
const size_t kHostNameOffset = 1181;
const size_t kHostNameChars = 17;

void HostNameOf(const XLPDEV *pdev, WCHAR out[kHostNameChars + 1])
{
    // Ties the fixed offset to the structure: the 34 bytes from 1,181 must stay inside DEVDMODE,
    // or the build stops.
    static_assert(kHostNameOffset + kHostNameChars * sizeof(WCHAR) <= sizeof(DEVDMODE), "inside the block");
    // The offset is odd, so the text is copied as bytes; reading it through a WCHAR pointer would
    // be a misaligned access.
    memcpy(out, (const BYTE *)&pdev->pSettings->devDMode + kHostNameOffset, kHostNameChars * sizeof(WCHAR));
    // The field may hold 17 characters with no terminator. The array has an 18th place for this
    // one.
    out[kHostNameChars] = 0;
}

// The job context of the command templates for this PDEV's job; the trays
// array receives the built-in input trays.
// What the job context points to while a header or trailer is written: the
// settings with the orientation of the sheets the pages lie on, the
// built-in input trays and the host name.
struct JobContextData {
    // A copy, so the orientation can be changed for the templates without touching the PDEV's own
    // settings.
    OEMDEV laid;
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    WCHAR host[kHostNameChars + 1];
};

// The context points into pData and into the PDEV, so both must stay alive until the commands are
// written. BeginJob and FinishJob each build a fresh context on their stack, because the settings
// may have changed in between.
void FillJobContext(XLPDEV *pdev, JOBCMDCTX *c, JobContextData *pData)
{
    OEMDEV *pLaid = &pData->laid;
    TRAYKEYINFO *pTrays = pData->trays;
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    *pLaid = *PdevOem(pdev);
    pLaid->nOrientation = (BYTE)LaidOrientation(pdev);
    const OEMDEV *o = pLaid;
    const DEVOPTION *d = &pdev->pSettings->devDMode.DevOption;
    // The PDEV passed last comes back to WriteJobLine as its first argument.
    InitJobCmdContext(c, &pdev->pRun->cmds, pfs, o, d, WriteJobLine, pdev);
    // The four places have a fixed order: automatic, photo, presentation, disabled. A group the
    // model lacks leaves NULL in its place.
    c->pColorModes[0] = ColorModeRows(pdev, "Color_Auto");
    c->pColorModes[1] = ColorModeRows(pdev, "Color_Photo");
    c->pColorModes[2] = ColorModeRows(pdev, "Color_Presen");
    c->pColorModes[3] = ColorModeRows(pdev, "Color_Disable");
    InitTrayKeyInfo(pTrays);
    c->pTrays = pTrays;
    c->nLanguageId = pfs ? pfs->nCountry : 0;
    c->nAuthKind = AuthKind(d);
    c->nAuthUserKind = o->nUserType;
    c->bOpMachine = MachineChoice(pdev, c->szOpMachine);
    HostNameOf(pdev, pData->host);
    c->pszHostName = pData->host;
    c->bAccountTrackOff = IsDevOptionSelected(d, "DevAccountTrack", "DevAccountTrack_Dis");
    c->hPrinter = pdev->hPrinter;
    c->nJobId = pdev->nJobId;
    c->nJobIdKept = pdev->nJobIdKept;
    c->pszDocName = pdev->szDocName;
    memcpy(c->szDriverJobId, pdev->szDriverJobId, sizeof c->szDriverJobId);
    c->szDriverJobId[sizeof c->szDriverJobId - 1] = 0;
    // The size is that of the PDEV's field, so the terminator below falls on the last byte copied.
    memcpy(c->szDateStamp, pdev->szDateStamp, sizeof pdev->szDateStamp);
    c->szDateStamp[sizeof pdev->szDateStamp - 1] = 0;
    // Without a feature set, or when no output paper is found, the output sheet's id and size are
    // left as InitJobCmdContext set them.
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
    // Both flags are needed: BeginTabCapture sets bTabDefined, and without it the stream named
    // below was never defined in the job.
    if (!pdev->bTabAfterPage || !pdev->bTabDefined)
        return TRUE;
    BOOL ok = RemoveSoftFonts(pdev);
    // The call stands left of && so that it runs even when the font removal failed, while the
    // failure is still reported. Many steps in this file are chained this way to keep the output
    // balanced.
    return XL_ExecStream(PdevEnc(pdev), kTabStream) && ok;
}

// Hands the pending new-sheet wish to the encoder before the page ends, then copies the encoder's
// side count back, so that nSideCount and dwSheetSides agree after each page.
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
    // Runs for direct and captured pages alike. In capture mode the state goes into the page
    // store, so a page brings its own clip and modes to whatever sheet the replay puts it on. The
    // content flags cleared here are read again by the blank test in EndCapturedPage.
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

// Frees the run lists but not the bytes they describe, which belong to the job store. The counts
// are cleared with the pointers so that a later append starts from an empty list; the page count
// lives in the PDEV, the frame count in the job state.
void FreeRuns(XLJOBSTATE &j, XLPDEV *pdev)
{
    XlFreeMem(j.pFrames);
    j.pFrames = NULL;
    j.nFrames = 0;
    XlFreeMem(j.pPages);
    j.pPages = NULL;
    pdev->nPages = 0;
}

// Ends capture mode along with the stores. Where the run lists exist they are freed first, since
// their entries point at the job store released here.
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
    // The count is held twice: IsOverlayDue reads the PDEV's copy, the sheet logic the encoder's.
    // They must be set together.
    pdev->nSideCount = n;
    PdevEnc(pdev)->dwSheetSides = n;
}

// Counts a captured page as printing would have counted it. Simplex moves to the next even number,
// so 4 becomes 6 and 5 becomes 8. In duplex a new sheet takes 4 to 6 and 3 to 4, and any other
// page adds one side.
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
    // Set once for each job: a repeated call keeps the first id, and FinishJob sets it back to
    // zero.
    if (!j.dwSpoolJobId)
        j.dwSpoolJobId = StoreId(pdev);
    // Cells are laid on a sheet of the layout's orientation: the page
    // geometry follows it; the settings keep the document's orientation.
    if (IsCellLayout(pdev))
        SetPdevGeometry(pdev, LaidOrientation(pdev));
    // Capture mode, with its two stores.  A job that would need them and
    // cannot have them is failed rather than printed without its pages.
    if (CaptureWanted(pdev)) {
        pdev->bCaptureOn = 1;
        j.bCaptureJob = 1;
        const DWORD id = StoreId(pdev);
        // Stores are created only where missing, so a job carried over from another PDEV keeps the
        // pages it has already collected.
        if (!j.pPageStore)
            j.pPageStore = CreateCaptureStore(id, CAPSTORE_MEMORY);
        if (!j.pJobStore)
            j.pJobStore = CreateCaptureStore(id, CAPSTORE_FILE);
        if (!j.pPageStore || !j.pJobStore) {
            // Releasing the stores also clears the capture flags, so later pages take the direct
            // path and never meet a missing store; the failure flag makes the job's result FALSE.
            ReleaseStores(j, pdev);
            FailJob(pdev);
        }
    }
    pdev->ptPageOrigin[0] = pdev->ptPageOrigin[1] = 0;
    pe->sOriginX = pe->sOriginY = 0;
    // Made before the session test below, because TransferJobState does not carry the font list: a
    // PDEV that takes over a running job needs a list of its own.
    if (!pe->gs.pSoftFonts)
        XL_CreateSoftFontList(pe);
    // A job taken over from another PDEV has its header behind it; writing it again would put a
    // second session into the stream.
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
    JobContextData data;
    FillJobContext(pdev, &ctx, &data);
    LONG nPerPage = 0, nTabs = 0;
    PAGELISTENTRY *pListEntries = NULL;
    // Both arrays belong to this function once returned. The context points into them, so they are
    // freed only after WriteJobStartCommands. Without a list the counts are passed as zero.
    JOBPERPAGE *pPerPage = PreparePdevPerPageList(pdev, &nPerPage, &nTabs, &pListEntries);
    ctx.pPerPage = pPerPage;
    ctx.nPerPage = pPerPage ? nPerPage : 0;
    ctx.nNumberOfTab = pPerPage ? nTabs : 0;
    ctx.pPageListEntries = pListEntries;
    ctx.nPageListEntries = pListEntries ? nPerPage : 0;
    WriteJobStartCommands(&ctx);
    free(pPerPage);
    free(pListEntries);
    // With three collated copies, for example, the header asks for 3 and each page for 1; without
    // the override the two counts would multiply.
    if (ctx.nCollatedCopies)
        pe->wCopyOverride = 1;
    // The stream header with the protocol class and revision of the model.
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    BOOL ok = XL_WriteStreamHeader(pe, pfs ? pfs->nPDLTypeMajor : 0, pfs ? pfs->nPDLTypeMinor : 0);
    ok = XL_BeginSession(pe) && ok;
    ok = XL_OpenDataSource(pe) && ok;
    // Up to here the output has collected in the page store. Storing it as the header run also
    // empties that store, so the first page begins with none of the header's bytes.
    if (pdev->bCaptureOn && j.pJobStore)
        ok = CaptureJobFrame(pdev, CAPRUN_HEADER) && ok;
    // Set even when a write failed, so that a further call does not send the header again.
    pdev->bSessionStarted = 1;
    return ok && !Failed(pdev);
}

// Takes one of three paths: a captured page only records its settings, a cell page opens a sheet
// at its first cell and then places itself, and a plain page opens its own sheet. All three go on
// to write the page's opening state. EndSequencedPage must follow before the next page starts.
BOOL StartSequencedPage(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XLJOBSTATE &j = Job(pdev);
    // EndCapturedPage reads this count to tell whether the page is blank, so it starts from zero
    // with each page.
    pdev->nPageMarks = 0;
    BOOL ok = TRUE;
    if (j.bCaptureJob) {
        // BeginPage comes at the replay, from the page's snapshot.
        XL_ResetGSCacheForPage(&pe->gs, GetNupLayout(PdevOem(pdev)) != 0);
        SavePageSettings(pdev, PdevSnapshot(pdev));
        j.nPageDuplex = PdevSnapshot(pdev)->nDuplex;
        // Nothing is placed yet, but EndCapturedPage needs the count to see when a sheet would be
        // full. ReplayCapturedJob sets it back to zero and counts the cells anew.
        if (IsCellLayout(pdev))
            ++pdev->nCellCount;
    } else if (IsCellLayout(pdev)) {
        // A sheet begins at its first cell; every page goes into its cell.
        if (NupIsFirstCell(pdev, pdev->nCellCount)) {
            SavePageSettings(pdev, PdevSnapshot(pdev));
            // The page may be portrait while its cells lie on a landscape sheet: the sheet is
            // begun in the orientation of the layout, not of the page.
            PdevSnapshot(pdev)->nOrientation = (BYTE)LaidOrientation(pdev);
            ok = XL_BeginPage(pdev, PdevSnapshot(pdev));
            j.nSheetOrientation = PdevSnapshot(pdev)->nOrientation;
            j.nup.nSheetOrientation = j.nSheetOrientation;
            j.bSheetOpen = 1;
        }
        NUPSTEPS steps = {};
        // The cell number is the count before the increment, so it starts at 0. DrawCellBorder at
        // the page's end is given the count after it.
        PlaceNupCell(pdev, &j.nup, pdev->nCellCount, &steps);
        ok = WriteSteps(pdev, steps) && ok;
        ++pdev->nCellCount;
        j.nPageDuplex = PdevOem(pdev)->nDuplex;
        // A direct page has used its snapshot by now. A captured page keeps it, since
        // EndCapturedPage stores it beside the page's bytes.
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

// Closes what StartSequencedPage opened. A captured page moves to the job store, a cell page may
// get its border, and the sheet itself ends only when its last cell is filled, so 4-up pages 1 to
// 3 write no EndPage.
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
        // The tab stream must be executed while the page is still open, hence before EndPage.
        ok = TabStep(pdev) && ok;
        ok = EndPageWithCopies(pdev, PageCopies(pdev)) && ok;
        j.bSheetOpen = 0;
        j.bNewSheet = 0;
    }
    XLENC *pe = PdevEnc(pdev);
    // The font found last is forgotten, so the next page has to look its font up again.
    if (pe->gs.wSoftFontCount)
        pe->gs.sFoundFont = (SHORT)XL_SOFTFONT_NONE;
    XL_GraphicsStateReset(pdev);
    pdev->fJob &= ~(DWORD)XLJOB_PAGE_OPEN;
    // FinishJob reads this flag: if no page has ever ended, it still closes or records one.
    pdev->fJob |= XLJOB_PAGE_ENDED;
    return ok && !Failed(pdev);
}

BOOL EndCapturedPage(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = TRUE;
    // Written before the page is stored, so the removal belongs to the page's own bytes. The
    // replay may move pages or leave them out, and no page can count on another one to remove its
    // fonts.
    if (j.bCaptureJob)
        ok = RemoveSoftFonts(pdev);
    // A page is blank only if the option is on, no mark was counted and the encoder noted no
    // content. It is then neither stored nor counted as a side.
    const bool blank = o->bStopBlankPaper && pdev->nPageMarks == 0 && PdevEnc(pdev)->dwContentFlags == 0;
    if (!blank) {
        // Sides advance once for each full sheet: in a 4-up job pages 1 to 3 leave the counter
        // alone and page 4 moves it.
        if (!IsCellLayout(pdev) || pdev->nCellCount % CellsPerSheet(pdev) == 0) {
            AdvanceSideCounter(pdev);
            j.bSheetOpen = 0;
            j.bNewSheet = 0;
        }
        // A form is made from one page, so when a form is created pages after the first are not
        // stored.
        if (j.pJobStore && !(o->bCreateForm && pdev->nPages > 0)) {
            CAPPAGEINFO e;
            InitCapPageInfo(&e, (LONG)pdev->nPages + 1, j.pPageStore, PdevSnapshot(pdev));
            // The append may return a new array, so the pointer is replaced only on success. On
            // failure j.pPages keeps the old list, and FreeRuns still releases it.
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
    // Emptied for a blank page too, or its bytes would become the start of the next page.
    if (j.pJobStore)
        ResetCaptureStore(j.pPageStore, TRUE);
    return ok;
}

// Stores the header or trailer as a frame run. The order matters to ReplayCapturedJob, which sends
// the first frame as the header when bHeaderCaptured is set and the next one as the trailer.
BOOL CaptureJobFrame(XLPDEV *pdev, LONG nKind)
{
    XLJOBSTATE &j = Job(pdev);
    if (!j.pPageStore || !j.pJobStore)
        return FALSE;
    CAPPAGEINFO e;
    InitCapPageInfo(&e, nKind, j.pPageStore, NULL);
    CAPPAGEINFO *a = AppendCapPageInfo(j.pFrames, j.nFrames, &e, j.pJobStore);
    // Emptied before the result is tested, so a failed append leaves no frame bytes for a later
    // page to pick up.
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

// Output written between two pages belongs to no run and would be lost at the replay. It is added
// to the last page stored; with no page yet it stays in the page store.
BOOL MergePageCapture(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    if (!j.pPageStore || !j.pJobStore || j.pPageStore->cbData == 0 || pdev->nPages == 0)
        return TRUE;
    CAPPAGEINFO &last = j.pPages[pdev->nPages - 1];
    DWORD cb = j.pPageStore->cbData;
    // A run is one unbroken stretch, so it can grow only if it ends where the store ends. A run at
    // 1,000 of 200 bytes needs a store of 1,200; 50 more bytes make the run 250 and the store
    // 1,250.
    if (last.pStore != j.pJobStore || last.dwOffset + last.cbLength != j.pJobStore->cbData ||
        !CopyCaptureStore(j.pPageStore, 0, j.pJobStore, j.pJobStore->cbData, cb)) {
        FailJob(pdev);
        return FALSE;
    }
    last.cbLength += cb;
    ResetCaptureStore(j.pPageStore, TRUE);
    return TRUE;
}

// Ends the job in a fixed order: last page, fonts, data source and session, trailer, then the
// replay or the form file, and last the release of everything. In capture mode all output before
// the replay still goes to the store.
BOOL FinishJob(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    XLENC *pe = PdevEnc(pdev);
    BOOL ok = TRUE;
    if (j.bCaptureJob) {
        ResetCaptureStore(j.pPageStore, TRUE);
        // When no page has ended, this records one with what little the store holds, unless blank
        // pages are suppressed.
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
    // The list goes only after the removal commands, which are made from it.
    XL_FreeSoftFontList(pe);
    // The reverse of BeginJob, which begins the session and then opens the data source.
    ok = XL_WriteOperator(pe, XLOP_CloseDataSource) && ok;
    ok = XL_WriteOperator(pe, XLOP_EndSession) && ok;
    // The trailer of the command file.
    JOBCMDCTX ctx;
    JobContextData data;
    FillJobContext(pdev, &ctx, &data);
    WriteJobEndCommands(&ctx);
    // Capturing has already advanced the counter through the job. The replay prints from the first
    // sheet, so it must count from zero.
    SetSideCount(pdev, 0);
    j.bSheetOpen = 0;
    j.bNewSheet = 0;
    if (j.bCaptureJob && j.pJobStore && !Failed(pdev)) {
        ok = CaptureJobFrame(pdev, CAPRUN_TRAILER) && ok;
        if (!Failed(pdev) && PdevOem(pdev)->bCreateForm) {
            // The first captured page becomes the body of the form file the
            // interface side handed over; nothing goes to the printer.
            if (pdev->hFormFile != -1) {
                CapStoreBytes store(j.pJobStore);
                XLBYTERUN run = {&store, 0, 0};
                // With no page stored the run is unused, and WriteFormFile gets NULL instead.
                if (pdev->nPages) {
                    run.dwOffset = j.pPages[0].dwOffset;
                    run.cbLength = j.pPages[0].cbLength;
                }
                if (!WriteFormFile(pdev, pdev->nPages ? &run : NULL)) {
                    FailJob(pdev);
                    ok = FALSE;
                }
            }
        } else if (!Failed(pdev)) {
            ok = ReplayCapturedJob(pdev) && ok;
        }
    }
    FreeRuns(j, pdev);
    ReleaseStores(j, pdev);
    pdev->nCellCount = 0;
    SetSideCount(pdev, 0);
    memset(&j.nup, 0, sizeof j.nup);
    j.nSheetOrientation = 0;
    // Read before the flag is cleared, so this job still reports its failure while the next one
    // starts without it.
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
    // During a tab capture pPageStore is the tab's store and the page's own store waits here, so
    // both must be released.
    if (pdev->pSavedStore) {
        FreeCaptureStore((CAPSTORE *)pdev->pSavedStore);
        pdev->pSavedStore = NULL;
    }
}

// ---- replay --------------------------------------------------------------------------------

BOOL CopyCapturedBytes(XLPDEV *pdev, const CAPPAGEINFO *pRun, BYTE *pBuf, CAPSTORE *pTarget)
{
    // An entry without a store is a blank filler page and has no bytes to copy; callers that may
    // meet one test pStore first.
    if (!pRun->pStore)
        return FALSE;
    DWORD done = 0;
    while (done < pRun->cbLength) {
        // Copies in pieces, so pBuf must hold CAPSTORE_CHUNK bytes whatever the length of the run.
        DWORD want = pRun->cbLength - done < CAPSTORE_CHUNK ? pRun->cbLength - done : CAPSTORE_CHUNK;
        DWORD got = 0;
        // A read that returns nothing before the run's end is a failure; without that test the
        // loop would never finish.
        if (!ReadCaptureStore(pRun->pStore, pRun->dwOffset + done, pBuf, want, &got) || got == 0)
            return FALSE;
        // With a target the bytes are collected there, as a poster page needs; otherwise they go
        // to the spooler as they were encoded at capture.
        BOOL w = pTarget ? AppendCaptureStore(pTarget, pBuf, got) : WriteSpoolData(pdev, pBuf, got);
        if (!w)
            return FALSE;
        done += got;
    }
    return TRUE;
}

// Wraps a captured run as a named PCL XL stream that XL_ExecStream can run later: BeginStream with
// the name, ReadStream with the data embedded, EndStream. The tab sheet, the overlay and poster
// pages are defined this way.
BOOL WriteCapturedStream(XLPDEV *pdev, const CAPPAGEINFO *pRun, LPCSTR pszName, BYTE *pBuf)
{
    // A user stream carries its own stream header; the leading ")" declares little-endian binary.
    // These 16 bytes are part of the stream, so a run of 100 bytes is announced as 116.
    static const char kInner[] = ") HP-PCL XL;2;1\n";
    const DWORD cbInner = sizeof kInner - 1;
    // The announced length is 32 bits wide. A run that leaves no room for the inner header is
    // refused before anything is written.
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
    // The PCL XL tag for embedded data, followed by a 32-bit length.
    XlSeqByte(&q, 0xFA);
    XlSeqU32(&q, pRun->cbLength + cbInner);
    XlSeqBytes(&q, kInner, cbInner);
    // The body below bypasses this sequence, so what is buffered must be written first to keep the
    // order.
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

// ---- tab sheets ------------------------------------------------------------------------------

BOOL BeginTabCapture(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XLJOBSTATE &j = Job(pdev);
    // Written while the page is still the target, so the page's fonts are not removed inside the
    // tab stream.
    BOOL ok = RemoveSoftFonts(pdev);
    // Created before any capture state changes: if it fails, the page's store and flags are as
    // they were.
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
        // Goes into the page's own output and is matched by the PopGS in EndTabCapture.
        ok = XL_WriteOperator(pe, XLOP_PushGS) && ok;
        pdev->bSavedCapture = pdev->bCaptureOn;
        pdev->pSavedStore = j.pPageStore;
    }
    XL_GraphicsStateReset(pdev);
    // Capture is switched on for direct jobs too, because the tab drawing has to be collected
    // before it can be defined as a stream.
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
    // Still written into the tab store, so the stream removes its own fonts whenever it is
    // executed.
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
    // The page's capture state is back in force, so the definition goes where the page goes: to
    // the page store in a capture job, otherwise straight out.
    ok = WriteCapturedStream(pdev, &run, kTabStream, buf) && ok;
    ok = XL_WriteOperator(PdevEnc(pdev), XLOP_PopGS) && ok;
    XL_GraphicsStateReset(pdev);
    XlFreeMem(buf);
    FreeCaptureStore(tab);
    return ok;
}

// Prints the tab on a sheet of its own. The tab flags on the PDEV and the encoder stand for this
// one page and are cleared again whatever the outcome.
BOOL InsertTabSheet(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    // Kept to be put back at the end, because EndPageWithCopies moves both counters.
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
    // With a feature set the resolved output papers are compared, so two paper sizes printed on
    // the same sheet are no change. A lookup that finds nothing leaves zeros, and two such lookups
    // compare equal.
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
    // The value 256 in the second settings does not count as a change, whatever the first ones
    // held.
    if (a->nMediaType != b->nMediaType && b->nMediaType != 256)
        return TRUE;
    if (a->nDefaultSource != b->nDefaultSource || a->nDuplex != b->nDuplex)
        return TRUE;
    // Codes of one group need no new sheet between them: 1 to 3 is no change, 1 to 4 is one. An
    // unknown code gets 100 plus itself, so it equals only itself.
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
    // The stored N-up choice counts only while N-up is on; two settings with it off are equal even
    // if nNup differs.
    if ((a->bNup ? a->nNup : 0) != (b->bNup ? b->nNup : 0))
        return TRUE;
    auto layout = [](BYTE code) -> int {
        return code == 1 || code == 3 ? 1 : code == 0 || code == 2 ? 2 : 100 + code;
    };
    if (layout(a->nPageLayout) != layout(b->nPageLayout))
        return TRUE;
    // Pairs 1 with 3 and 2 with 4, the same split by which OrderBookletPages decides on the
    // reversed order.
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
    // A zeroed copy serves to test the text fields. Passwords are not part of the test: without a
    // user type, server setting, name, department or secure print id, the new settings keep their
    // own.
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

// Moves a job begun on pOld to pNew. Ownership goes first, then the counters and encoder values
// that must run on, then the settings, and last the decision whether a sheet left open continues
// or is closed.
void TransferJobState(XLPDEV *pOld, XLPDEV *pNew)
{
    if (!pOld->bSessionStarted && !pOld->nJobId)
        return;
    XLJOBSTATE &jo = Job(pOld);
    // The new encoder has its own font list and cannot remove the old one's fonts, so they are
    // removed here. In a capture job those bytes follow the last page and are merged into it.
    if (!pNew->nJobId && pOld->bSessionStarted) {
        RemoveSoftFonts(pOld);
        if (jo.bCaptureJob)
            MergePageCapture(pOld);
    }
    // The job moves to the new PDEV: stores and run lists change hands.
    XLJOBSTATE &jn = Job(pNew);
    // Whatever the new PDEV held is freed before the assignment below overwrites its pointers.
    FreeJobState(pNew);
    jn = jo;
    // After the copy both states point at the same stores. Clearing the old one leaves a single
    // owner, so freeing the old PDEV does not take the job's pages away.
    memset(&jo, 0, sizeof jo);
    // The page count belongs to the list just moved but lives in the PDEV, so it has to follow by
    // hand.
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
    // If the new PDEV has a job of its own, or no session was begun, its settings stand as they
    // are.
    if (pNew->nJobId || !pOld->bSessionStarted)
        return;
    // The job's settings stay; only the page-level ones come from the new
    // settings.
    OEMDEV *on = PdevOem(pNew);
    const OEMDEV before = *on;
    PAGESNAPSHOT page;
    // Three steps mix the settings: save the new page-level values, replace everything with the
    // job's settings, then put the page-level values back. sizPaper and nBindingMode are restored
    // separately from the earlier copy.
    SavePageSettings(pNew, &page);
    *on = *PdevOem(pOld);
    ApplyPageSettings(on, &page);
    on->sizPaper = before.sizPaper;
    on->nBindingMode = before.nBindingMode;
    if (jn.bCaptureJob)
        return;   // the replay compares the snapshots and sets the geometry
    // Cells of the job lie on sheets of their layout's orientation.
    if (IsCellLayout(pNew))
        SetPdevGeometry(pNew, LaidOrientation(pNew));
    jn.bNewSheet = IsSheetChanged(pNew->pRun->pFeatureSet, PdevOem(pOld), on);
    if (IsCellLayout(pNew) || IsCellLayout(pOld)) {
        // A sheet of cells continues unless the sheet or the layout changes.
        if (!jn.bNewSheet && !IsLayoutChanged(PdevOem(pOld), on))
            return;
        // The open sheet was laid out by the old settings, so the old cell count divides. After 6
        // cells of a 4-up job 2 are filled, and the sheet must be closed before the count returns
        // to zero.
        if (pNew->nCellCount % CellsPerSheet(pOld) != 0) {
            // The partly filled sheet is closed.
            TabStep(pNew);
            EndPageWithCopies(pNew, PageCopies(pNew));
            jn.bSheetOpen = 0;
        } else if (en->dwSheetSides & 1) {
            // An odd count means that only the front is printed. Going from 3 to 4 puts the next
            // page on the front of a new sheet.
            SetSideCount(pNew, en->dwSheetSides + 1);
        }
        pNew->nCellCount = 0;
    } else if (jn.bNewSheet && (en->dwSheetSides & 1)) {
        SetSideCount(pNew, en->dwSheetSides + 1);   // the back side stays blank
    }
    jn.bNewSheet = 0;
}

// ---- composed replay ---------------------------------------------------------------------

BOOL IsOverlayDue(const XLPDEV *pdev)
{
    const OEMDEV *o = PdevOem(pdev);
    if (!(o->bOverlay == 1 && o->nFormListPos != -1 && !o->bCreateForm))
        return FALSE;
    const bool simplex = o->nDuplex == OEMDEV_DUPLEX_SIMPLEX;
    // The number of the side about to be printed, starting at 1. Simplex counts two per sheet, so
    // a count of 4 gives side 3; in duplex it gives side 5.
    LONG s = (LONG)(simplex ? pdev->nSideCount / 2 : pdev->nSideCount) + 1;
    // A front cover of mode 1 is left out of the numbering. In duplex the count is 2 after the
    // cover sheet, and 3 - 2 makes the next side number 1. The cover's own sides come to zero or
    // less and get no overlay.
    if (IsDriverFrontCover(pdev) && o->nFrontCoverMode == 1)
        s -= simplex ? 1 : 2;
    if (s <= 0)
        return FALSE;
    // The choices are 2 for each side, 3 for the first, 4 for even and 5 for odd sides; any other
    // value places none.
    switch (o->nOverlay) {
    case 2: return TRUE;
    case 3: return s == 1;
    case 4: return s % 2 == 0;
    case 5: return s % 2 == 1;
    default: return FALSE;
    }
}


// Imposition order of count entries (a multiple of 4), in place: each sheet
// takes the last and the first page on one side, the second and the last
// but one on the other; the reversed order swaps the cells.
BOOL OrderBookletPages(CAPPAGEINFO *p, DWORD count, LONG nBinding, LONG nBookletOrder)
{
    (void)nBinding;
    if (count % 4)
        return FALSE;
    // The order is built from a copy, because writing in place would overwrite entries still to be
    // read. If the copy fails, p is unchanged.
    CAPPAGEINFO *in = (CAPPAGEINFO *)XlAllocMem(count * sizeof *p, FALSE);
    if (!in)
        return FALSE;
    memcpy(in, p, count * sizeof *p);
    const bool reversed = nBookletOrder == 2 || nBookletOrder == 4;
    for (DWORD i = 0; i < count / 4; i++) {
        // f walks up from the front and l down from the back, two pages a sheet. Eight pages come
        // out as 8 1 2 7, 6 3 4 5, and in reversed order as 1 8 7 2, 3 6 5 4.
        const DWORD f = 2 * i, l = count - 1 - 2 * i;
        if (reversed) {
            p[4 * i] = in[f];
            p[4 * i + 1] = in[l];
            p[4 * i + 2] = in[l - 1];
            p[4 * i + 3] = in[f + 1];
        } else {
            p[4 * i] = in[l];
            p[4 * i + 1] = in[f];
            p[4 * i + 2] = in[f + 1];
            p[4 * i + 3] = in[l - 1];
        }
    }
    XlFreeMem(in);
    return TRUE;
}


namespace {

// The letters keep overlay and poster streams apart from each other and from the tab stream, since
// they share one set of names.
const char kOverlayFmt[] = "O%d";
const char kPosterFmt[] = "P%d";

bool IsPoster(const OEMDEV *o)
{
    return o->bNup && o->nNup >= OEMDEV_NUP_POSTER_FIRST && o->nNup <= OEMDEV_NUP_POSTER_LAST;
}

// What one replay keeps beside the job state.
struct Replay {
    XLPDEV *pdev;
    // One buffer of CAPSTORE_CHUNK bytes, used for each copy of the replay and freed at its end.
    BYTE *buf;
    WORD copies;
    DWORD nPages;
    DWORD nFront;                     // front cover pages of the driver
    // The index after the last body page; pages from here on belong to the back cover.
    DWORD nBodyEnd;
    PAGESNAPSHOT cover;               // the first cover side's snapshot (zero without covers)
    // Set once the overlay stream is in the output. PlaceOverlay does nothing without it, so an
    // undefined stream is never executed.
    BOOL bOverlayDefined;
    OEMDEV job;                       // the job's settings before the replay
};

// The settings of a page in force, the document geometry following.
void ApplySnapshot(XLPDEV *pdev, const PAGESNAPSHOT &snap)
{
    // The settings come first, because LaidOrientation works from them.
    ApplyPageSettings(PdevOem(pdev), &snap);
    SetPdevGeometry(pdev, LaidOrientation(pdev));
}

// The settings of two pages need a new sheet or a new layout between them.
bool PagesDiffer(Replay &r, const PAGESNAPSHOT &a, const PAGESNAPSHOT &b, bool *pNewSheet)
{
    // Both snapshots are applied to copies of the settings in force, so the comparison sees whole
    // settings and the PDEV is left alone.
    OEMDEV x = *PdevOem(r.pdev), y = x;
    ApplyPageSettings(&x, &a);
    ApplyPageSettings(&y, &b);
    const bool sheet = IsSheetChanged(r.pdev->pRun->pFeatureSet, &x, &y) != FALSE;
    if (pNewSheet)
        *pNewSheet = sheet;
    return sheet || IsLayoutChanged(&x, &y);
}

// A sheet for the page whose settings are in force: cells lie on a sheet of
// their layout's orientation.
BOOL BeginSheet(XLPDEV *pdev, const PAGESNAPSHOT &snap)
{
    // The caller's snapshot keeps the page's own orientation; only the copy gets that of the
    // sheet.
    PAGESNAPSHOT s = snap;
    if (IsCellLayout(pdev))
        s.nOrientation = (BYTE)LaidOrientation(pdev);
    BOOL ok = XL_BeginPage(pdev, &s);
    XLJOBSTATE &j = Job(pdev);
    PdevEnc(pdev)->nLastSides = s.nDuplex;
    j.nSheetOrientation = s.nOrientation;
    j.nup.nSheetOrientation = s.nOrientation;
    return ok;
}

// Places a cell by the count starting at 0 and then advances it, so border code called afterwards
// sees the count of cells placed.
BOOL PlaceCell(XLPDEV *pdev)
{
    NUPSTEPS steps = {};
    PlaceNupCell(pdev, &Job(pdev).nup, (LONG)pdev->nCellCount, &steps);
    ++pdev->nCellCount;
    return WriteSteps(pdev, steps);
}

BOOL PageTransform(XLPDEV *pdev, LONG nCell)
{
    NUPSTEPS steps = {};
    SetPageTransform(pdev, &Job(pdev).nup, nCell, &steps);
    return WriteSteps(pdev, steps);
}

// Clears only what the encoder remembers. Clip and modes need no writing here, since the captured
// bytes begin with those OpenPageState put there.
void ResetPageDrawing(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    pe->dwContentFlags = 0;
    XL_ForgetClip(pe);
}

BOOL StreamCommand(XLPDEV *pdev, BYTE op, const char *name)
{
    XLSEQ q;
    XlSeqInit(&q, PdevEnc(pdev));
    XlSeqUByteArray(&q, (const BYTE *)name, (WORD)strlen(name));
    XlSeqAttr(&q, XLA_StreamName);
    XlSeqOp(&q, op);
    return XlSeqFlush(&q);
}

void OverlayName(const XLPDEV *pdev, char name[16])
{
    // Sixteen bytes are enough: the letter, up to 11 characters of a 32-bit number and the
    // terminator make 13.
    snprintf(name, 16, kOverlayFmt, (int)PdevOem(pdev)->nFormListPos);
}

bool OverlayWanted(const OEMDEV *o) { return o->bOverlay == 1 && o->nFormListPos != -1 && !o->bCreateForm; }

BOOL PlaceOverlay(Replay &r)
{
    if (!r.bOverlayDefined)
        return TRUE;
    XLPDEV *pdev = r.pdev;
    XLENC *pe = PdevEnc(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    // Back to the sheet's own coordinates, so the form is not drawn inside the transform of the
    // cell placed last.
    ok = ok && XL_WriteOperator(pe, XLOP_SetPageDefaultCTM);
    if (o->nFormLaying == 1)
        ok = ok && XL_WriteOperator(pe, XLOP_SetClipToPage);
    LONG x = 0, y = 0;
    // The count is already past the last cell placed, so that cell is count - 1; before any cell
    // it is 0.
    SetPageShiftOrigin(pdev, &Job(pdev).nup, pdev->nCellCount ? (LONG)pdev->nCellCount - 1 : 0, &x, &y);
    NUPSTEPS steps = {};
    steps.a[steps.n++] = NUPSTEP{NUPSTEP_ORIGIN, x, y};
    if (o->nBindingMode == 1) {
        NUPBINDING b;
        GetBindingValues(pdev, &Job(pdev).nup, &b);
        LONG z = CalcBindingZoom(pdev, &b);
        steps.a[steps.n++] = NUPSTEP{NUPSTEP_SCALE, z, z};
    }
    ok = ok && WriteNupSteps(pdev, &steps);
    char name[16];
    OverlayName(pdev, name);
    ok = ok && XL_ExecStream(pe, name);
    return ok && XL_WriteOperator(pe, XLOP_PopGS);
}

// The overlay on the sides its rule selects.
BOOL PlaceOverlayIfDue(Replay &r)
{
    return IsOverlayDue(r.pdev) ? PlaceOverlay(r) : TRUE;
}

// The tab step of a sheet by the tab mark of its first page; EndPage.
BOOL EndSheet(Replay &r, BYTE tabMark)
{
    XLPDEV *pdev = r.pdev;
    BOOL ok = TRUE;
    // A mark on the page runs the tab stream before EndPage, on the same sheet. The other kind
    // lets the page end first and then adds a sheet of its own.
    if (tabMark == PAGESNAP_TAB_ON_PAGE && pdev->bTabDefined) {
        ok = RemoveSoftFonts(pdev);
        ok = XL_ExecStream(PdevEnc(pdev), kTabStream) && ok;
    }
    ok = EndPageWithCopies(pdev, r.copies) && ok;
    if (tabMark == PAGESNAP_TAB_SHEET && pdev->bTabDefined)
        ok = InsertTabSheet(pdev) && ok;
    Job(pdev).bSheetOpen = 0;
    Job(pdev).bNewSheet = 0;
    return ok;
}

// Prints one part of an enlarged page: the page's stream is drawn n times its size, moved so that
// part k, row lies on the sheet, and the rest is covered in white. w and h are the size of the
// printable area.
BOOL WritePosterTile(XLPDEV *pdev, LONG nCell, const char *name, LONG n, LONG w, LONG h, LONG k, LONG row)
{
    XLENC *pe = PdevEnc(pdev);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    LONG bx, by, ix, iy;
    GetPageShifts(pdev, &Job(pdev).nup, nCell, &bx, &by, &ix, &iy);
    // A factor of 1 is written as 1,000,000, so n = 2 gives 2,000,000.
    ok = ok && XL_SetPageScale(pe, n * 1000000, n * 1000000);
    LONGLONG sx, sy, tw, th;
    if (o->bScaleAuto) {
        LONG zx = 1000000, zy = 1000000;
        CalcAutoFitZoom(pdev, &zx, &zy);
        // Two decimal places are dropped and restored by the 10,000 below. With n = 2 and no
        // fitting, ox is 20,000, and a width of 4,800 gives tiles of 2,400 units, which fill the
        // sheet once doubled.
        LONGLONG ox = (LONGLONG)n * (zx / 100), oy = (LONGLONG)n * (zy / 100);
        if (ox <= 0) ox = 1;
        if (oy <= 0) oy = 1;
        sx = (LONGLONG)(bx + ix) * 10000 / ox;
        sy = (LONGLONG)(by + iy) * 10000 / ox;
        tw = (LONGLONG)w * 10000 / ox;
        th = (LONGLONG)h * 10000 / oy;
    } else {
        LONG fit = CalcFitOutputZoom(pdev);
        // The same in percent: with n = 2 and the scale equal to the fit, L is 200 and a width of
        // 4,800 again gives 2,400. A fit of zero counts as 100, and L is kept above zero because
        // it divides.
        LONGLONG L = (LONGLONG)n * (fit ? (LONGLONG)o->nScale * 100 / fit : 100);
        if (L <= 0) L = 1;
        sx = (LONGLONG)(bx + ix) * 100 / L;
        sy = (LONGLONG)(by + iy) * 100 / L;
        tw = (LONGLONG)w * 100 / L;
        th = (LONGLONG)h * 100 / L;
    }
    // Moves the page left and up by whole tiles; column 1 of tiles 2,400 wide starts at -2,400.
    pe->sOriginX = (SHORT)-(k * tw);
    pe->sOriginY = (SHORT)-(row * th);
    ok = ok && XL_SetPageOrigin(pe);
    ok = ok && XL_ExecStream(pe, name);
    // What of the enlarged page lies outside this tile is painted white.
    static const BYTE kWhite[3] = {255, 255, 255};
    ok = ok && XL_SetColorSpace(pe, o->nColorMode == OEMDEV_COLOR_GREY ? eGray : eRGB, NULL, 0);
    ok = ok && XL_SetBrushSource(pe, kWhite, -1, FALSE);
    ok = ok && XL_WriteSetROP(pe, 0xF0);
    // With the even-odd rule the inner rectangle is a hole in the outer one, so only the area
    // around the tile is painted.
    ok = ok && XL_SetFillMode(pe, eEvenOdd);
    ok = ok && XL_WriteOperator(pe, XLOP_NewPath);
    XLBOX16 all = {0, 0, (SHORT)(n * tw - 1), (SHORT)(n * th - 1)};
    XLBOX16 tile = {(SHORT)(k * tw - sx), (SHORT)(row * th - sy), (SHORT)(tw + k * tw - sx - 1),
                    (SHORT)(th + row * th - sy - 1)};
    ok = ok && XL_RectanglePath(pe, &all) && XL_RectanglePath(pe, &tile);
    ok = ok && XL_PaintPath(pe);
    // PopGS is written even after a failure, to match the PushGS above.
    return XL_WriteOperator(pe, XLOP_PopGS) && ok;
}

BOOL DrawPosterMarginLine(XLPDEV *pdev, LONG x, LONG y, LONG w, LONG h)
{
    const OEMDEV *o = PdevOem(pdev);
    if (!o->nPosterMarginLine)
        return TRUE;
    XLENC *pe = PdevEnc(pdev);
    static const BYTE kBlack[3] = {0, 0, 0};
    BOOL ok = XL_WriteOperator(pe, XLOP_PushGS);
    // The frame marks the printable area of the sheet, so it is drawn in the sheet's coordinates
    // and not in the enlarged page's.
    ok = ok && XL_WriteOperator(pe, XLOP_SetPageDefaultCTM);
    pe->sOriginX = (SHORT)x;
    pe->sOriginY = (SHORT)y;
    ok = ok && XL_SetPageOrigin(pe);
    ok = ok && XL_SetColorSpace(pe, o->nColorMode == OEMDEV_COLOR_GREY ? eGray : eRGB, NULL, 0);
    ok = ok && XL_SetFillMode(pe, eNonZeroWinding);
    ok = ok && XL_SetPenSource(pe, kBlack, FALSE);
    ok = ok && XL_SetLineDashStyle(pe, 2, NULL, 0);
    // No brush: only the outline is drawn and the tile inside stays visible.
    ok = ok && XL_SetBrushSource(pe, NULL, 0, TRUE);
    XLBOX16 box = {0, 0, (SHORT)(w - 1), (SHORT)(h - 1)};
    ok = ok && XL_Rectangle(pe, &box) && XL_PaintPath(pe);
    return XL_WriteOperator(pe, XLOP_PopGS) && ok;
}

// Pages a .. b - 1 as single pages, N-up sheets or poster tiles.
BOOL ReplayNupPages(Replay &r, DWORD a, DWORD b)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    XLENC *pe = PdevEnc(pdev);
    while (a < b) {
        const CAPPAGEINFO &first = j.pPages[a];
        ApplySnapshot(pdev, first.snap);
        // Points at the live settings, so its values change with each ApplySnapshot in the loop
        // below.
        const OEMDEV *o = PdevOem(pdev);
        const bool poster = IsPoster(o);
        const bool cells = IsCellLayout(pdev) != FALSE;
        const DWORD perSheet = CellsPerSheet(pdev);
        BOOL ok = TRUE;
        if (poster) {
            // The page is collected in the emptied page store instead of being printed, then
            // defined as a stream that each tile executes.
            ResetCaptureStore(j.pPageStore, TRUE);
            pdev->bCaptureOn = 1;
        } else {
            ok = BeginSheet(pdev, first.snap);
            // Laying 0 puts the form on the sheet before the page, so it lies underneath; laying 1
            // places it after the page, on top.
            if (o->nFormLaying == 0)
                ok = PlaceOverlayIfDue(r) && ok;
            if (!cells) {
                j.bSheetOpen = 1;
                ok = PageTransform(pdev, (LONG)pdev->nCellCount) && ok;
            }
        }
        DWORD d = a;
        // Fills one sheet and stops when it is full, the pages run out or a page does not fit with
        // the one before. Six 4-up pages give sheets of 4 and 2. The first page is never compared,
        // so each pass takes at least one.
        for (; ok && d < b && d < a + perSheet; d++) {
            bool newSheet = false;
            if (d > a && PagesDiffer(r, j.pPages[d - 1].snap, j.pPages[d].snap, &newSheet)) {
                j.bNewSheet = newSheet;
                pdev->nCellCount = 0;
                break;
            }
            // Each page goes into its cell with its own settings: a page
            // turned against the sheet's first one is turned in its cell.
            if (d > a)
                ApplySnapshot(pdev, j.pPages[d].snap);
            ResetPageDrawing(pdev);
            if (cells)
                ok = PlaceCell(pdev);
            ok = ok && CopyCapturedBytes(pdev, &j.pPages[d], r.buf, poster ? j.pPageStore : NULL);
            if (cells) {
                if (o->bNupBorder_ui)
                    ok = ok && DrawCellBorder(pdev, &j.nup, (LONG)pdev->nCellCount);
                if (pdev->nCellCount % perSheet == 0)
                    j.bSheetOpen = 0;
            } else {
                j.bSheetOpen = 0;
            }
            XL_GraphicsStateReset(pdev);
        }
        if (!ok) {
            pdev->bCaptureOn = 0;
            return FALSE;
        }
        // A full sheet ends the loop before the next page is compared, so that is done here. It
        // must precede EndSheet, which passes bNewSheet on to the encoder.
        if (d == a + perSheet && d < b) {
            bool newSheet = false;
            if (PagesDiffer(r, j.pPages[d - 1].snap, j.pPages[d].snap, &newSheet)) {
                j.bNewSheet = newSheet;
                pdev->nCellCount = 0;
            }
        }
        const BYTE tabMark = first.snap.byTabMark;
        if (poster) {
            pdev->bCaptureOn = 0;
            char name[16];
            snprintf(name, sizeof name, kPosterFmt, (int)(a + 1));
            CAPPAGEINFO run;
            InitCapPageInfo(&run, CAPRUN_BLANK, j.pPageStore, NULL);
            if (!WriteCapturedStream(pdev, &run, name, r.buf))
                return FALSE;
            // The first poster choice gives 2, a poster of 2 by 2 sheets, and the next gives 3 by
            // 3.
            const LONG n = o->nNup - OEMDEV_NUP_POSTER_FIRST + 2;
            LONG x = 0, y = 0, w = 0, h = 0;
            CalcScaledPageArea(pdev, &x, &y, &w, &h);
            const LONG cell = pdev->nCellCount ? (LONG)pdev->nCellCount - 1 : 0;
            for (LONG row = 0; ok && row < n; row++)
                for (LONG k = 0; ok && k < n; k++) {
                    ok = BeginSheet(pdev, first.snap);
                    if (o->nFormLaying == 0)
                        ok = PlaceOverlayIfDue(r) && ok;
                    if (!cells)
                        ok = PageTransform(pdev, cell) && ok;
                    ok = WritePosterTile(pdev, cell, name, n, w, h, k, row) && ok;
                    XL_GraphicsStateReset(pdev);
                    ok = DrawPosterMarginLine(pdev, x, y, w, h) && ok;
                    if (o->nFormLaying == 1)
                        ok = PlaceOverlayIfDue(r) && ok;
                    // The page's stream goes with its last tile, inside
                    // that tile's page where every interpreter takes it.
                    if (row == n - 1 && k == n - 1)
                        ok = StreamCommand(pdev, XLOP_RemoveStream, name) && ok;
                    ok = EndSheet(r, tabMark) && ok;
                    XL_GraphicsStateReset(pdev);
                    XL_GraphicsStateReset(pdev);
                }
        } else {
            if (o->nFormLaying == 1)
                ok = PlaceOverlayIfDue(r) && ok;
            ok = EndSheet(r, tabMark) && ok;
        }
        if (!ok)
            return FALSE;
        (void)pe;
        a = d;
    }
    return TRUE;
}

// Imposed pages, two cells a side.
BOOL ReplayBookletPages(Replay &r, CAPPAGEINFO *p, DWORD count, BOOL flip)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    if (!count)
        return TRUE;
    // The turn starts from the first side's orientation and flips each time the orientation
    // changes from one side to the next.
    LONG remembered = p[0].snap.nOrientation;
    bool toggle = false;
    for (DWORD i = 0; i < count;) {
        ApplySnapshot(pdev, p[i].snap);
        PAGESNAPSHOT local = p[i].snap;
        if (local.nOrientation != remembered)
            toggle = !toggle;
        remembered = local.nOrientation;
        local.nOrientation = (BYTE)LaidOrientation(pdev);
        bool turn = toggle;
        // An odd count means this side is a back, which with long-edge binding is turned against
        // its front. The reversals cancel in pairs: a back side after an orientation change is not
        // turned at all.
        if ((PdevEnc(pdev)->dwSheetSides & 1) &&
            IsPageLongEdgeBinding(pdev, NupSheetOrientation(NUPROW_BOOKLET, local.nOrientation), &local))
            turn = !turn;
        if (flip)
            turn = !turn;
        local.bRotate180 = turn ? 1 : 0;
        BOOL ok = BeginSheet(pdev, local);
        const bool booklet = IsDriverBooklet(pdev) != FALSE;
        if (!booklet) {
            j.bSheetOpen = 1;
            ok = PageTransform(pdev, (LONG)pdev->nCellCount) && ok;
        }
        const DWORD perSheet = booklet ? CellsPerSheet(pdev) : 1;
        DWORD e = i;
        for (; ok && e < count && e < i + perSheet; e++) {
            if (e > i && PagesDiffer(r, p[e - 1].snap, p[e].snap, NULL)) {
                pdev->nCellCount = 0;
                break;
            }
            if (e > i)
                ApplySnapshot(pdev, p[e].snap);
            ResetPageDrawing(pdev);
            if (booklet)
                ok = PlaceCell(pdev);
            // A blank filler has already taken its cell above, which keeps the following pages in
            // place, but it gets neither content nor a border.
            if (p[e].pStore) {
                ok = ok && CopyCapturedBytes(pdev, &p[e], r.buf, NULL);
                if (booklet && PdevOem(pdev)->bBookletBorder)
                    ok = ok && DrawCellBorder(pdev, &j.nup, (LONG)pdev->nCellCount);
            }
            if (!booklet || pdev->nCellCount % perSheet == 0)
                j.bSheetOpen = 0;
            XL_GraphicsStateReset(pdev);
        }
        ok = ok && EndPageWithCopies(pdev, r.copies);
        j.bSheetOpen = 0;
        j.bNewSheet = 0;
        if (!ok)
            return FALSE;
        i = e;
    }
    return TRUE;
}

// A blank entry with a page's snapshot.
CAPPAGEINFO BlankEntry(const PAGESNAPSHOT &snap)
{
    CAPPAGEINFO e;
    memset(&e, 0, sizeof e);
    // The store pointer stays NULL, by which the replay knows that there is nothing to copy. The
    // snapshot still gives the cell its paper and orientation.
    e.nKind = CAPRUN_BLANK;
    e.snap = snap;
    return e;
}

BOOL ReplayBookletRun(Replay &r, DWORD start, DWORD end)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    ApplySnapshot(pdev, j.pPages[start].snap);
    // Rounds up to whole sheets of four: 5 pages become 8, with three blanks at the end that take
    // the last page's settings.
    const DWORD n = end - start, count = (n + 3) / 4 * 4;
    CAPPAGEINFO *p = (CAPPAGEINFO *)XlAllocMem(count * sizeof *p, FALSE);
    if (!p)
        return FALSE;
    for (DWORD i = 0; i < count; i++)
        p[i] = i < n ? j.pPages[start + i] : BlankEntry(j.pPages[end - 1].snap);
    const OEMDEV *o = PdevOem(pdev);
    BOOL ok = OrderBookletPages(p, count, o->nBinding, o->nBookletOrder);
    if (ok) {
        // The cover is compared only when the run is not the whole job; a different orientation
        // then turns the run's sides.
        const BOOL flip = (start > 0 || end < r.nPages) && r.cover.nOrientation != p[0].snap.nOrientation;
        ok = ReplayBookletPages(r, p, count, flip);
    }
    XlFreeMem(p);
    return ok;
}

// The cover sheet the driver composes for a booklet.
BOOL ReplayBookletCovers(Replay &r)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    const OEMDEV *o = PdevOem(pdev);
    const bool front = IsDriverFrontCover(pdev) && o->nFrontCoverMode;
    const LONG backMode = IsDriverBackCover(pdev) ? o->nBackCoverMode : 0;
    if (!front && !backMode)
        return TRUE;
    // Front and back cover share one sheet, so there is one tray, and the front cover's choice
    // goes first.
    const SHORT tray = front ? o->nFrontCoverTray : backMode ? o->nBackCoverTray : 0;
    // Takes the entry by value, so the tray and duplex set here never reach the stored pages.
    auto onCover = [&](CAPPAGEINFO e) {
        e.snap.nDefaultSource = tray;
        e.snap.nDuplex = 3;
        return e;
    };
    const DWORD A = r.nPages;
    const CAPPAGEINFO blank = onCover(BlankEntry(j.pPages[0].snap));
    // The four cover pages in reading order, a missing one left blank. With 10 pages and the body
    // ending at 8 the last two are pages 9 and 10; with it ending at 9 the third is blank and the
    // last is page 10.
    CAPPAGEINFO p[4] = {
        r.nFront >= 1 ? onCover(j.pPages[0]) : blank,
        r.nFront == 2 ? onCover(j.pPages[1]) : blank,
        A >= 2 && r.nBodyEnd < A - 1 ? onCover(j.pPages[A - 2]) : blank,
        r.nBodyEnd < A ? onCover(j.pPages[A - 1]) : blank,
    };
    if (!OrderBookletPages(p, 4, o->nBinding, o->nBookletOrder))
        return FALSE;
    r.cover = p[0].snap;
    return ReplayBookletPages(r, p, 4, FALSE);
}

// The body F .. E in runs of equal booklet status.
BOOL ReplayPageRuns(Replay &r, DWORD from, DWORD to)
{
    XLPDEV *pdev = r.pdev;
    XLJOBSTATE &j = Job(pdev);
    for (DWORD c = from; c < to;) {
        ApplySnapshot(pdev, j.pPages[c].snap);
        const bool booklet = IsDriverBooklet(pdev) != FALSE;
        DWORD e = c + 1;
        for (; e < to; e++) {
            // Only a page with a session mark can start a run of the other kind, so the rest are
            // passed without testing their settings.
            if (!j.pPages[e].snap.bySessionMark)
                continue;
            ApplySnapshot(pdev, j.pPages[e].snap);
            if ((IsDriverBooklet(pdev) != FALSE) != booklet)
                break;
        }
        pdev->nCellCount = 0;
        // The search may have left a later page's settings in force; the run must start with those
        // of its first page.
        ApplySnapshot(pdev, j.pPages[c].snap);
        BOOL ok;
        if (booklet) {
            ok = TRUE;
            if (PdevOem(pdev)->nDuplex != OEMDEV_DUPLEX_SIMPLEX && (PdevEnc(pdev)->dwSheetSides & 1)) {
                // The body begins on a front side: the back side stays empty.
                ok = BeginSheet(pdev, j.pPages[c].snap) && EndPageWithCopies(pdev, r.copies);
            }
            ok = ok && ReplayBookletRun(r, c, e);
        } else {
            ok = ReplayNupPages(r, c, e);
        }
        if (!ok)
            return FALSE;
        c = e;
    }
    return TRUE;
}

}  // namespace

BOOL ReplayCapturedJob(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    // From here on output goes to the printer and no longer to the page store.
    pdev->bCaptureOn = 0;
    Replay r;
    memset(&r, 0, sizeof r);
    r.pdev = pdev;
    r.copies = PageCopies(pdev);
    r.job = *PdevOem(pdev);
    const OEMDEV *o = PdevOem(pdev);
    const DWORD A = pdev->nPages;
    r.nPages = A;
    if (IsDriverFrontCover(pdev))
        r.nFront = o->nFrontCoverMode == 2 ? (A < 1 ? A : 1) : o->nFrontCoverMode == 3 ? (A < 2 ? A : 2) : 0;
    LONG back = IsDriverBackCover(pdev) ? o->nBackCoverMode : 0;
    // If the front cover leaves a single page, it becomes a back cover of one page: 3 pages with 2
    // in front leave 1.
    if (back == 3 && A == r.nFront + 1)
        back = 2;
    // Takes one or two pages off the end but never goes below nFront. Ten pages with one in front
    // and two at the back give 8, so the body is pages 2 to 8.
    r.nBodyEnd = back == 2 ? (A - 1 > r.nFront && A > 0 ? A - 1 : r.nFront)
                 : back == 3 ? (A >= 2 && A - 2 > r.nFront ? A - 2 : r.nFront)
                             : A;
    r.buf = (BYTE *)XlAllocMem(CAPSTORE_CHUNK, FALSE);
    if (!r.buf) {
        FailJob(pdev);
        return FALSE;
    }
    BOOL ok = TRUE;
    DWORD frame = 0;
    // The index moves on only if a header was captured; otherwise the first frame is left to be
    // sent as the trailer.
    if (j.bHeaderCaptured && j.nFrames > 0)
        ok = CopyCapturedBytes(pdev, &j.pFrames[frame++], r.buf, NULL);
    // The overlay form, defined once as a stream.
    if (ok && OverlayWanted(o) && j.pPageStore) {
        CapStoreBytes store(j.pPageStore);
        // A form that cannot be loaded leaves bOverlayDefined unset, and the job prints without
        // its overlay.
        if (LoadJobOverlayForm(pdev, &store)) {
            char name[16];
            OverlayName(pdev, name);
            CAPPAGEINFO run;
            InitCapPageInfo(&run, CAPRUN_BLANK, j.pPageStore, NULL);
            ok = WriteCapturedStream(pdev, &run, name, r.buf);
            r.bOverlayDefined = ok;
            ResetCaptureStore(j.pPageStore, TRUE);
        }
    }
    if (ok && A > 0) {
        pdev->nCellCount = 0;
        memset(&j.nup, 0, sizeof j.nup);
        j.nSheetOrientation = 0;
        // Covers are decided by the first page's settings, which must therefore be in force first.
        ApplySnapshot(pdev, j.pPages[0].snap);
        if (IsDriverBooklet(pdev))
            ok = ReplayBookletCovers(r);
        ok = ok && ReplayPageRuns(r, r.nFront, r.nBodyEnd);
    }
    if (ok && frame < j.nFrames)
        ok = CopyCapturedBytes(pdev, &j.pFrames[frame], r.buf, NULL);
    // The replay leaves the last page's settings in force; those of the first page are put back
    // for what follows.
    if (A > 0)
        ApplySnapshot(pdev, j.pPages[0].snap);
    XlFreeMem(r.buf);
    if (!ok)
        FailJob(pdev);
    return ok;
}
