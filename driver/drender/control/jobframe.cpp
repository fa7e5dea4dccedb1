// The job's frame: the capture decision and the page path at the job's
// start, the PJL job header with the stream header, session and data source,
// and at the job's end the session's end, the PJL trailer and the replay of
// a captured job.
#include "pdbase.h"
#include "control/jobseqint.h"
#include "control/ownerreg.h"
#include "control/perpage.h"
#include "feature/feature.h"
#include "feature/model.h"
#include "pdtext.h"
#include "xlout/xltext.h"

#include <stdlib.h>
#include <string.h>

using namespace seq;

namespace {

// Whatever must see later pages first or drop pages is captured:
// blank-page skip, driver-made booklets, form creation, overlay forms and
// posters.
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
    out[0] = 0;
    const DEVOPTION *d = &pdev->pSettings->devDMode.DevOption;
    for (const DEVOPTIONITEM *o = pdev->pRun->pDevOptionTable; o && o->szKeyword[0]; o++) {
        if (!PdNameEqualI(o->szKeyword, "OpMachine") || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS ||
            !o->pChoices)
            continue;
        const LONG v = d->nOptionValue[o->nIndex];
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
    static_assert(kHostNameOffset + kHostNameChars * sizeof(WCHAR) <= sizeof(DEVDMODE), "inside the block");
    memcpy(out, (const BYTE *)&pdev->pSettings->devDMode + kHostNameOffset, kHostNameChars * sizeof(WCHAR));
    out[kHostNameChars] = 0;
}

// What the job context points to while a header or trailer is written: the
// settings with the orientation of the sheets the pages lie on, the
// built-in input trays and the host name.
struct JobContextData {
    OEMDEV laid;
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    WCHAR host[kHostNameChars + 1];
};

// The job context of the command templates for this PDEV's job.
void FillJobContext(XLPDEV *pdev, JOBCMDCTX *c, JobContextData *pData)
{
    OEMDEV *pLaid = &pData->laid;
    TRAYKEYINFO *pTrays = pData->trays;
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    *pLaid = *PdevOem(pdev);
    pLaid->nOrientation = (BYTE)LaidOrientation(pdev);
    const OEMDEV *o = pLaid;
    const DEVOPTION *d = &pdev->pSettings->devDMode.DevOption;
    InitJobCmdContext(c, &pdev->pRun->cmds, pfs, o, d, WriteJobLine, pdev);
    c->pColorModes[0] = ColorModeRows(pdev, "Color_Auto");
    c->pColorModes[1] = ColorModeRows(pdev, "Color_Photo");
    c->pColorModes[2] = ColorModeRows(pdev, "Color_Presen");
    c->pColorModes[3] = ColorModeRows(pdev, "Color_Disable");
    // The tray words of the commands are the device texts the description
    // gave the built-in tray table.
    if (const TRAYKEYINFO *desc = DescTrayKeyInfo())
        memcpy(pTrays, desc, sizeof pData->trays);
    else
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

}  // namespace

void seq::ChoosePagePath(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    if (j.nPagePath != JOBPATH_CAPTURED)
        j.nPagePath = IsCellLayout(pdev) ? JOBPATH_CELLS : JOBPATH_DIRECT;
}

BOOL BeginJob(XLPDEV *pdev)
{
    XLENC *pe = PdevEnc(pdev);
    XLJOBSTATE &j = Job(pdev);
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
        j.nPagePath = JOBPATH_CAPTURED;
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
    ChoosePagePath(pdev);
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
    JobContextData data;
    FillJobContext(pdev, &ctx, &data);
    LONG nPerPage = 0, nTabs = 0;
    PAGELISTENTRY *pListEntries = NULL;
    JOBPERPAGE *pPerPage = PreparePdevPerPageList(pdev, &nPerPage, &nTabs, &pListEntries);
    ctx.pPerPage = pPerPage;
    ctx.nPerPage = pPerPage ? nPerPage : 0;
    ctx.nNumberOfTab = pPerPage ? nTabs : 0;
    ctx.pPageListEntries = pListEntries;
    ctx.nPageListEntries = pListEntries ? nPerPage : 0;
    WriteJobStartCommands(&ctx);
    free(pPerPage);
    free(pListEntries);
    if (ctx.nCollatedCopies)
        pe->wCopyOverride = 1;
    // The stream header with the protocol class and revision of the model.
    const FEATURESET *pfs = pdev->pRun->pFeatureSet;
    BOOL ok = XL_WriteStreamHeader(pe, pfs ? pfs->nPDLTypeMajor : 0, pfs ? pfs->nPDLTypeMinor : 0);
    ok = XL_BeginSession(pe) && ok;
    ok = XL_OpenDataSource(pe) && ok;
    if (pdev->bCaptureOn && j.pJobStore)
        ok = CaptureJobFrame(pdev, CAPRUN_HEADER) && ok;
    pdev->bSessionStarted = 1;
    return ok && !Failed(pdev);
}

BOOL FinishJob(XLPDEV *pdev)
{
    XLJOBSTATE &j = Job(pdev);
    XLENC *pe = PdevEnc(pdev);
    BOOL ok = TRUE;
    // A page or a sheet still open is closed: the stream ends balanced.
    switch (j.nPagePath) {
    case JOBPATH_CAPTURED:
        ResetCaptureStore(j.pPageStore, TRUE);
        if (!(pdev->fJob & XLJOB_PAGE_ENDED))
            ok = EndCapturedPage(pdev);
        break;
    case JOBPATH_CELLS:
        if (CellSheetPartlyFilled(pdev))
            ok = CloseSheet(pdev);
        break;
    default:
        if ((pdev->fJob & XLJOB_PAGE_OPEN) || !(pdev->fJob & XLJOB_PAGE_ENDED))
            ok = CloseSheet(pdev);
        break;
    }
    j.bNewSheet = 0;
    ok = RemoveSoftFonts(pdev) && ok;
    XL_FreeSoftFontList(pe);
    ok = XL_WriteOperator(pe, XLOP_CloseDataSource) && ok;
    ok = XL_WriteOperator(pe, XLOP_EndSession) && ok;
    // The trailer of the command file.
    JOBCMDCTX ctx;
    JobContextData data;
    FillJobContext(pdev, &ctx, &data);
    WriteJobEndCommands(&ctx);
    SetSideCount(pdev, 0);
    j.bSheetOpen = 0;
    j.bNewSheet = 0;
    if (j.nPagePath == JOBPATH_CAPTURED && j.pJobStore && !Failed(pdev)) {
        ok = CaptureJobFrame(pdev, CAPRUN_TRAILER) && ok;
        if (!Failed(pdev) && PdevOem(pdev)->bCreateForm) {
            // The first captured page becomes the body of the form file the
            // interface side handed over; nothing goes to the printer.
            if (pdev->hFormFile != -1) {
                CapStoreBytes store(j.pJobStore);
                XLBYTERUN run = {&store, 0, 0};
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
