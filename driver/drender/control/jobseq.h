/* The job and page sequencer as the document, page and band entry points
 * call it: one job per document (job header, PCL XL stream header and
 * session, pages, session end, trailer).
 *
 * This is the whole interface between those entry points and the
 * sequencer.  What stands behind it now is the direct mode of a plain job:
 * the stream header, the session and its data source, BeginPage and
 * EndPage for every page, the session end.  The PJL header and trailer of
 * the command file, capture mode, N-up and booklet cells, tab sheets and the
 * carrying of page state across a PDEV reset come with the sequencer. */
#pragma once
#include "control/xlcontrol.h"

/* The first page of a document: capture decision, job header, stream
 * header, session and data source. */
BOOL BeginJob(XLPDEV *pdev);
/* Page begin and end. */
BOOL StartSequencedPage(XLPDEV *pdev);
BOOL EndSequencedPage(XLPDEV *pdev);
/* Job end: session end, trailer, replay of captured pages. */
BOOL FinishJob(XLPDEV *pdev);
/* The job state a new PDEV takes over from the old one in a mid-job reset
 * (beyond the fields the PDEV reset carries itself). */
void TransferJobState(XLPDEV *pOld, XLPDEV *pNew);
