/* The job and page sequencer's own interface between its files (not for
 * the entry points, which reach it through jobseq.h):
 *   jobframe.cpp    the job's frame: the job's start and end, the PJL job
 *                   header and trailer, the choice of the page path;
 *   jobpage.cpp     the page pair dispatched on the page path, the direct
 *                   path, the side counter and the sheet's end;
 *   jobcells.cpp    the N-up and booklet cells written as pages come;
 *   jobcapture.cpp  pages and frames captured into the stores, and the
 *                   captured runs copied out again;
 *   jobreplay.cpp   the replay of a captured job (sheets, cells, booklets,
 *                   covers, posters, overlays);
 *   jobtabs.cpp     tab sheets;
 *   jobreset.cpp    the job carried from an old PDEV to a new one.
 * Everything here lives in the namespace seq. */
#pragma once
#include "control/jobseq.h"
#include "control/nuplayout.h"
#include "control/overlay.h"

namespace seq {

/* The name of the tab sheet's stream. */
extern const char kTabStream[];

inline XLJOBSTATE &Job(XLPDEV *pdev) { return pdev->pRun->job; }
inline bool Failed(XLPDEV *pdev) { return Job(pdev).bJobFailed != 0; }
inline bool CapturedJob(XLPDEV *pdev) { return Job(pdev).nPagePath == JOBPATH_CAPTURED; }
/* The job id the capture stores are named after. */
inline DWORD StoreId(const XLPDEV *pdev) { return pdev->nJobId ? pdev->nJobId : pdev->nJobIdKept; }

/* ---- job frame ---- */

/* The page path of the job from its settings: a captured job stays
 * captured; otherwise cells when the settings lay pages into cells, else
 * direct.  Made at the job's start and again after a PDEV reset. */
void ChoosePagePath(XLPDEV *pdev);

/* ---- pages and sheets ---- */

/* The copy count of every page: 1 when the copies are collated. */
WORD PageCopies(XLPDEV *pdev);
/* Cells of one sheet: those of the N-up row or the driver's booklet, else
 * one page to a sheet. */
DWORD CellsPerSheet(const XLPDEV *pdev);
/* Writes a page's transform; FALSE when the sink failed. */
BOOL WriteSteps(XLPDEV *pdev, const NUPSTEPS &steps);
/* The per-page drawing state at a page's start, and the page's opening
 * state written: clip, modes, raster operation. */
BOOL OpenPageState(XLPDEV *pdev);
/* EndPage with that copy count; the side counter follows the encoder's. */
BOOL EndPageWithCopies(XLPDEV *pdev, WORD copies);
/* The end of a sheet on the direct and cell paths: the tab step, EndPage,
 * the sheet closed. */
BOOL CloseSheet(XLPDEV *pdev);

/* ---- the cell path ---- */

BOOL StartCellPage(XLPDEV *pdev);
/* The cell's border; the sheet ends with its last cell. */
BOOL EndCellPage(XLPDEV *pdev);
/* A sheet of cells is partly filled. */
bool CellSheetPartlyFilled(const XLPDEV *pdev);

/* ---- the captured path ---- */

BOOL StartCapturedPage(XLPDEV *pdev);
/* The frame and page lists freed (no page left), and the stores released
 * (capture off, the job no longer captured). */
void FreeRuns(XLJOBSTATE &j, XLPDEV *pdev);
void ReleaseStores(XLJOBSTATE &j, XLPDEV *pdev);

/* The capture store behind the form code's byte store. */
class CapStoreBytes : public XlByteStore {
public:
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

/* ---- tab sheets ---- */

/* The tab sheet at the end of a page: the stream "TABPROC" after the soft
 * fonts are gone, when a tab sheet is defined and asked for after pages. */
BOOL TabStep(XLPDEV *pdev);

}  // namespace seq
