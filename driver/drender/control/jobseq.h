/* The job and page sequencer: one print job per document (PJL job header,
 * PCL XL stream header, session and data source, pages, session end, PJL
 * trailer).  Every page of a job takes one path (JOBPAGEPATH in the job
 * state), chosen when the job begins and again after a PDEV reset:
 *   - direct: a page to a sheet, every byte going to the spool as soon as
 *     it is produced;
 *   - cells: the same, the pages laid into the N-up or booklet cells of
 *     their sheet;
 *   - captured: the job header, each page and the trailer are recorded in
 *     capture stores (a memory page store and a file job store) and written
 *     out by the replay when the document ends.  A job is captured when it
 *     must see later pages first or drop pages: blank-page skip,
 *     driver-made booklets, overlay forms, form creation and posters; it
 *     stays captured to its end.
 * The sequencer's files share control/jobseqint.h.
 *
 * The document, page and band entry points call BeginJob, the page pair
 * and FinishJob; DrvResetPDEV calls TransferJobState; the private escapes
 * reach the tab-sheet capture, the soft-font removal and the page merge.
 *
 * The replay sees the captured job through the PDEV's job state (XLJOBSTATE
 * in xlcontrol.h): the frame list (header when bHeaderCaptured, trailer),
 * the page list with each page's snapshot and the stores.  ReplayCapturedJob
 * writes the frames and the pages one to a sheet in document order;
 * composed layouts (N-up, booklets, posters, overlays) replay on the same
 * entries through CopyCapturedBytes and WriteCapturedStream.
 *
 * A job that cannot be stored or written is failed (FailJob): nothing more
 * reaches the spooler, the spooler's job is cancelled and FinishJob (so
 * DrvEndDoc) answers FALSE. */
#pragma once
#include "control/xlcontrol.h"

/* The first page of a document: capture decision, job header, stream
 * header, session and data source.  FALSE when the job failed. */
BOOL BeginJob(XLPDEV *pdev);
/* Page begin and end. */
BOOL StartSequencedPage(XLPDEV *pdev);
BOOL EndSequencedPage(XLPDEV *pdev);
/* Job end: session end, trailer, replay of a captured job, stores
 * released.  FALSE when the job failed (now or before). */
BOOL FinishJob(XLPDEV *pdev);
/* The job state a new PDEV takes over from the old one in a mid-job reset
 * (beyond the fields the PDEV reset carries itself). */
void TransferJobState(XLPDEV *pOld, XLPDEV *pNew);
/* Frees what the job state holds (stores, run arrays). */
void FreeJobState(XLPDEV *pdev);

/* RemoveFont for every soft font downloaded in the job; the list emptied. */
BOOL RemoveSoftFonts(XLPDEV *pdev);
/* The side counter after a page: simplex pages take a whole sheet, a page
 * that forces a new sheet skips to the next front side. */
void AdvanceSideCounter(XLPDEV *pdev);
/* The sheet-side counter, kept in the PDEV and the encoder alike. */
void SetSideCount(XLPDEV *pdev, DWORD n);

/* ---- capture mode ---------------------------------------------------------------- */

/* Moves the page store's bytes into the job store as a frame
 * (CAPRUN_HEADER or CAPRUN_TRAILER); the page store is emptied. */
BOOL CaptureJobFrame(XLPDEV *pdev, LONG nKind);
/* The end of a captured page: soft fonts removed, a blank page dropped
 * under blank-page skip, the side counter, the page appended to the page
 * list with its bytes moved into the job store. */
BOOL EndCapturedPage(XLPDEV *pdev);
/* Appends the page store to the last captured page (escape). */
BOOL MergePageCapture(XLPDEV *pdev);
/* Writes the captured job: the header frame, each page on a sheet of its
 * own with its settings, the trailer frame. */
BOOL ReplayCapturedJob(XLPDEV *pdev);
/* Puts count entries (a multiple of 4) into booklet imposition order in
 * place: sheet i takes the last and the first page of what remains on its
 * front, the next two on its back (with booklet order 2 or 4 the cells are
 * swapped).  FALSE when count is no multiple of 4 or memory runs out. */
BOOL OrderBookletPages(CAPPAGEINFO *p, DWORD count, LONG nBinding, LONG nBookletOrder);
/* The overlay goes on the current side (the side counter): by nOverlay,
 * 2 every side, 3 the first, 4 even sides, 5 odd sides, counted in sheets
 * for one-sided printing and after a front cover the driver prints in
 * cover mode 1.  The rule of a page printed one to a side. */
BOOL IsOverlayDue(const XLPDEV *pdev);
/* The same rule for a page that lies in an N-up or booklet cell or on a
 * poster's tiles: it counts the job's pages (nPage from 1, as captured; a
 * page the driver prints on a cover sheet is the page it is), whatever
 * side they land on. */
BOOL IsOverlayDueOnPage(const XLPDEV *pdev, LONG nPage);
/* Copies one captured run to the spool, or to the end of pTarget, through
 * pBuf (CAPSTORE_CHUNK bytes).  A run of length 0 copies nothing. */
BOOL CopyCapturedBytes(XLPDEV *pdev, const CAPPAGEINFO *pRun, BYTE *pBuf, CAPSTORE *pTarget);
/* Defines the PCL XL stream pszName from one captured run, through the
 * job's byte sink. */
BOOL WriteCapturedStream(XLPDEV *pdev, const CAPPAGEINFO *pRun, LPCSTR pszName, BYTE *pBuf);

/* ---- tab sheets --------------------------------------------------------------------- */

/* Starts capturing a tab sheet into a store of its own (the job's capture
 * state is saved). */
BOOL BeginTabCapture(XLPDEV *pdev);
/* The tab sheet becomes the stream "TABPROC"; the capture state is
 * restored. */
BOOL EndTabCapture(XLPDEV *pdev);
/* A tab sheet of its own, now. */
BOOL InsertTabSheet(XLPDEV *pdev);

/* ---- sheet comparisons ---------------------------------------------------------------- */

/* TRUE when the output paper, media type, tray, duplex or binding group
 * differ: the new settings need a new sheet. */
BOOL IsSheetChanged(const FEATURESET *pfs, const OEMDEV *pOld, const OEMDEV *pNew);
/* TRUE when the N-up code, page layout group or booklet order group
 * differ. */
BOOL IsLayoutChanged(const OEMDEV *pOld, const OEMDEV *pNew);
