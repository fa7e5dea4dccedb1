// A PDEV reset in the middle of a job: the job state, the stores and the
// job's settings carried from the old PDEV to the new one, a sheet closed
// when the new settings need a new sheet or layout, and the page path
// chosen again.
#include "pdbase.h"
#include "control/jobseqint.h"

#include <string.h>

using namespace seq;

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
// job to the new ones, when there are any.  Credentials the
// printer-interface core gave (bCore) go whole, with the login's server,
// expense code and middle-server answers, which the job start then does
// not read again.
void CopyAuthSettings(const OEMDEV *a, OEMDEV *b, bool bCore)
{
    static const OEMDEV zero = {};
    const bool present = a->nUserType || a->nServerSetting ||
                         memcmp(a->szUserName, zero.szUserName, sizeof a->szUserName) ||
                         memcmp(a->szDepartmentName, zero.szDepartmentName, sizeof a->szDepartmentName) ||
                         memcmp(a->szSecurePrintId, zero.szSecurePrintId, sizeof a->szSecurePrintId);
    if (!present && !bCore)
        return;
    if (bCore) {
        memcpy(b->szTreeDomainName, a->szTreeDomainName, sizeof b->szTreeDomainName);
        memcpy(b->szExpenseCode, a->szExpenseCode, sizeof b->szExpenseCode);
        memcpy(b->byExpenseCodePass, a->byExpenseCodePass, sizeof b->byExpenseCodePass);
        b->nExpenseCodePassLen = a->nExpenseCodePassLen;
        b->MSAuthInput = a->MSAuthInput;
    }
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

// The job state moved to the new PDEV with what the job keeps of the old
// settings; the sheet in progress closed or continued.
void MoveJob(XLPDEV *pOld, XLPDEV *pNew)
{
    XLJOBSTATE &jo = Job(pOld);
    if (!pNew->nJobId && pOld->bSessionStarted) {
        RemoveSoftFonts(pOld);
        if (jo.nPagePath == JOBPATH_CAPTURED)
            MergePageCapture(pOld);
    }
    // What the old PDEV still holds goes out before the new one writes (it
    // closes a sheet of cells below, and has no output buffer of its own
    // before its surface is enabled).
    FlushSpoolData(pOld);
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
    pNew->pRun->fFromCore = pOld->pRun->fFromCore;
    pNew->bDiscardOutput = pOld->bDiscardOutput;
    pNew->bTabAfterPage = pOld->bTabAfterPage;
    pNew->bTabDefined = pOld->bTabDefined;
    CopyAuthSettings(PdevOem(pOld), PdevOem(pNew), (pOld->pRun->fFromCore & XLCORE_CREDENTIALS) != 0);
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
    if (jn.nPagePath == JOBPATH_CAPTURED)
        return;   // the replay compares the snapshots and sets the geometry
    const bool oldCells = jn.nPagePath == JOBPATH_CELLS;
    // Cells of the job lie on sheets of their layout's orientation.
    if (IsCellLayout(pNew))
        SetPdevGeometry(pNew, LaidOrientation(pNew));
    jn.bNewSheet = IsSheetChanged(pNew->pRun->pFeatureSet, PdevOem(pOld), on);
    if (IsCellLayout(pNew) || oldCells) {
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

}  // namespace

void TransferJobState(XLPDEV *pOld, XLPDEV *pNew)
{
    if (!pOld->bSessionStarted && !pOld->nJobId)
        return;
    MoveJob(pOld, pNew);
    // The new settings may lay pages into cells or no longer.
    ChoosePagePath(pNew);
}
