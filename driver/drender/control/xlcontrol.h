/* The rendering control inside PDXLREND: the PDEV's run-time state, the
 * output sink, the description context, the page geometry, the page answers
 * handed to the encoder, and the job and page sequencer's entry points.
 *
 * The PDEV record itself (XLPDEV, shared with the printer-interface core) is
 * in xlpdev.h.  What the record cannot hold (the encoder's state record, the
 * encoder's sink, the capture store) lives in XLRUN, a block of its own that
 * the PDEV points to; xlout/xlsink.h tells how the encoder and this side
 * meet. */
#pragma once
#include "pdbase.h"
#include "xlpdev.h"
#include "xlout/xlout.h"
#include "xlout/xltext.h"
#include "devmode/oemdev.h"
#include "devmode/settingcuts.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"
#include "sheet/pagegeom.h"
#include "jobcmd/jobcmd.h"
#include "control/capstore.h"

/* ---- records of the page sequencer that the encoder's answers need -------- */


/* Colour-setting command groups of the device description: a group's pairs
 * {command group, variant} (the command file's colour-mode rows) end with an
 * all-zero pair; the groups end with a group whose name is empty.  The
 * command groups themselves (CMDGROUP, CMDVARIANT) are the job header's. */
typedef COLORCMDROW COLORCMDPAIR;

typedef struct _COLORCMDGROUP {
    CHAR szName[32];
    COLORCMDPAIR *pPairs;             /* null when it could not be allocated */
} COLORCMDGROUP;

/* ---- run-time state --------------------------------------------------------- */

typedef BOOL (WINAPI *PFN_XLSPOOLWRITE)(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcbWritten);

/* The PDEV's output: what the encoder's sink writes into. */
typedef struct _XLOUTPUT {
    XLSINK sink;                      /* the encoder's sink; first, so the sink finds its output */
    XLPDEV *pdev;
    PFN_XLSPOOLWRITE pfnWrite;        /* WritePrinter, or a stand-in of the same form */
    ULONGLONG cbSent;                 /* bytes handed to the spooler */
} XLOUTPUT;

/* The N-up arrangement state of a job (nuplayout.h). */
#define NUP_MAX_CELLS 16
/* The binding group of the settings as recorded for a sheet. */
typedef struct _NUPBINDING {
    LONG nOrientation;
    LONG bRotate180;
    LONG nBinding;
    LONG bBinding;
    LONG nBindingUp;                  /* mm, front side */
    LONG nBindingDown;                /* mm, back side */
    LONG bImgShift;
    LONG nBindingMode;                /* 1: the page is reduced to keep the binding margin */
} NUPBINDING;

typedef struct _NUPSTATE {
    LONG nSheetOrientation;           /* 1 portrait sheet, else landscape (set by the sequencer) */
    POINTL aptCell[NUP_MAX_CELLS];    /* cell origins, dots */
    LONG cxCell, cyCell;
    LONG nZoomX, nZoomY;              /* millionths */
    LONG cxScaled, cyScaled;          /* the page's printable area at that zoom, dots */
    LONG xCentre, yCentre;            /* centring offsets in the cell */
    const BYTE *pOrder;               /* page k of a sheet goes into cell pOrder[k] */
    NUPBINDING sheet;                 /* recorded at the first cell of a sheet */
} NUPSTATE;

/* The path every page of a job takes, chosen when the job begins and again
 * after a PDEV reset (jobseq.h): */
typedef enum _JOBPAGEPATH {
    JOBPATH_DIRECT = 0,               /* one page to a sheet, written as it comes */
    JOBPATH_CELLS = 1,                /* N-up or booklet cells, written as they come */
    JOBPATH_CAPTURED = 2,             /* captured into the stores, replayed at the job's end */
} JOBPAGEPATH;

/* What the job and page sequencer keeps of a job beyond the PDEV's own
 * fields (bCaptureOn, nPages, nSideCount, nCellCount, bSessionStarted, the
 * tab-sheet flags and the current page's snapshot are there).  A PDEV reset
 * in the middle of a job moves it to the new PDEV. */
typedef struct _XLJOBSTATE {
    CAPSTORE *pPageStore;             /* memory: the page being captured */
    CAPSTORE *pJobStore;              /* file: every finished page and the job frames */
    CAPPAGEINFO *pFrames;             /* job header and trailer */
    DWORD nFrames;
    CAPPAGEINFO *pPages;              /* the captured pages in document order (nPages of the PDEV) */
    DWORD nPagePath;                  /* JOBPAGEPATH: JOBPATH_CAPTURED for a job in capture mode */
    DWORD bSheetOpen;
    DWORD bNewSheet;                  /* the next page starts a new sheet */
    BYTE nPageDuplex;                 /* duplex code of the current page */
    BYTE bHeaderCaptured;
    WORD nSheetOrientation;
    DWORD bJobFailed;                 /* the job could not be stored or written */
    DWORD dwSpoolJobId;               /* the spooler's job, for cancelling a failed one */
    DWORD bTabCapture;                /* a tab sheet is being captured: its store is the page store */
    NUPSTATE nup;                     /* cells of the sheet being filled */
} XLJOBSTATE;

/* Values of the job that the printer-interface core gave this PDEV through
 * its own escapes (XLRUN::fFromCore): the job start keeps them and reads
 * the job owner's stored values only for what the core did not give, so
 * that a job never takes a value another job of the same user stored
 * meanwhile.  A PDEV reset carries them with the job. */
#define XLCORE_DRIVERJOBID 0x1u   /* XLESC_SETDRIVERJOBID */
#define XLCORE_CREDENTIALS 0x2u   /* XLESC_SETAUTHINFO or XLESC_SETOEMDEV */

typedef struct _XLRUN {
    XLOUTPUT out;
    XLENC enc;                        /* the encoder's state */
    FEATURESET *pFeatureSet;          /* the description's, or null */
    DEVOPTIONITEM *pDevOptionTable;
    WORD wDefaultPaperId;             /* 0xFFFF: none */
    XLDEVFONTS devFonts;              /* the resident fonts of the private settings */
    XLJOBSTATE job;                   /* the job and page sequencer's */
    CMDSET cmds;                      /* the command file: BeginPage, job start and end groups */
    DWORD fFromCore;                  /* XLCORE_ values the job's own escapes gave */
    SETTINGCUTS cuts;                 /* what the settings image was kept without */
} XLRUN;

/* The private settings of the PDEV's image. */
static inline OEMDEV *PdevOem(XLPDEV *pdev) { return &pdev->pSettings->dm.oem; }
static inline const OEMDEV *PdevOem(const XLPDEV *pdev) { return &pdev->pSettings->dm.oem; }
static inline XLENC *PdevEnc(XLPDEV *pdev) { return &pdev->pRun->enc; }

/* ---- the PDEV record --------------------------------------------------------- */

/* A zero-filled record with signatures, size, pSettings and its run state,
 * the encoder writing into the PDEV's output; null with
 * ERROR_NOT_ENOUGH_MEMORY.  The settings image is empty; DrvEnablePDEV sets
 * pSelf once it has cleared the area pSelf lies in. */
XLPDEV *NewPdevRecord(void);
/* Frees the run state, the work memory and the record. */
void FreePdevRecord(XLPDEV *pdev);
/* The fixed device constants and the copies of the settings (resolutions,
 * orientation, copies, halftone sources). */
void SetDeviceConstants(XLPDEV *pdev);

/* Events of ResetPDEVEvent. */
#define XLEVENT_PDEV_ENABLED 1
#define XLEVENT_PDEV_DISABLED 2
#define XLEVENT_SURFACE_ENABLED 5
#define XLEVENT_SURFACE_DISABLED 6
BOOL ResetPDEVEvent(XLPDEV *pdev, DRVDEVMODE *pSettings, int nEvent);
/* What the encoder is told of the job's settings (resolution, grey output,
 * blank-page skip, image compression). */
void TellEncoderSettings(XLPDEV *pdev);
/* The graphics-state reset after every page. */
void XL_GraphicsStateReset(XLPDEV *pdev);

/* GDIINFO and DEVINFO of a PDEV, whole. */
void FillGdiInfo(const XLPDEV *pdev, GDIINFO *gi);
void FillDevInfo(const XLPDEV *pdev, DEVINFO *di);

/* ---- output sink -------------------------------------------------------------- */

/* Appends bytes to the job: gathered in the output buffer up to its
 * capacity, larger pieces written directly.  FALSE only when the job is (or
 * becomes) aborted. */
BOOL WriteSpoolData(XLPDEV *pdev, const void *pv, DWORD cb);
/* Writes the pending bytes; FALSE when the job is aborted. */
BOOL FlushSpoolData(XLPDEV *pdev);
/* The job's single byte sink: the page store while capture is on, else the
 * spool. */
BOOL WriteOutputData(XLPDEV *pdev, const void *pv, DWORD cb);
/* A WritePrinter that reports success with nothing written is asked again
 * this many times in a row before the job is aborted. */
#define XL_ZERO_WRITE_RETRIES 8

/* Page capture into a memory page store (made when there is none);
 * XL_EndCapture turns capture off and frees the page store. */
BOOL XL_BeginCapture(XLPDEV *pdev);
void XL_EndCapture(XLPDEV *pdev);
/* The job cannot be stored or written: it is aborted (nothing more reaches
 * the spooler), the spooler's job is cancelled and DrvEndDoc reports the
 * failure.  pszWhy, when given, becomes the spooler job's status text, which
 * the queue shows the person. */
void FailJob(XLPDEV *pdev, LPCWSTR pszWhy = NULL);

/* ---- surface, bands, work memory, halftone cells ---------------------------- */

/* Lays the bands out for n bands over the printable area of geomSheet. */
void LayOutBands(XLPDEV *pdev, DWORD n);
/* Allocates the work memory (regions, output capacity, halftone cells);
 * FALSE with ERROR_NOT_ENOUGH_MEMORY. */
BOOL AllocWorkMemory(XLPDEV *pdev);
void FreeWorkMemory(XLPDEV *pdev);
/* The 32-byte cell of grey level g from a threshold table of that kind. */
void BuildHalftoneCell(DWORD dwKind, const BYTE *pTable, DWORD g, BYTE cell[32]);
/* The built-in 8 x 8 threshold table. */
extern const BYTE g_abThreshold8x8[64];

/* ---- description context -------------------------------------------------------- */

/* The process-wide description context: the feature set and device-option
 * table of PDDEVDEP.ZPD beside the module, the default paper id, the vendor
 * name.  AddDescriptionRef builds it on the first call and counts every
 * successful call (FALSE with ERROR_FILE_NOT_FOUND when the description
 * cannot be opened, ERROR_BAD_FORMAT when its tables cannot be built);
 * ReleaseDescriptionRef frees it when the count reaches zero.  Both are
 * safe to call from several threads.  The module's attach and detach take
 * and drop their reference with AttachDescriptionRef and
 * DetachDescriptionRef, which take no lock: they run under the loader's
 * lock with the module to themselves (desccontext.cpp). */
BOOL AddDescriptionRef(void);
void ReleaseDescriptionRef(void);
BOOL AttachDescriptionRef(void);
void DetachDescriptionRef(void);
LONG GetDescriptionRefCount(void);
FEATURESET *DescFeatureSet(void);
/* The built-in input-tray table with the ids and device texts the
 * description's "ALL_InTray" gave it; null while no description is held. */
const TRAYKEYINFO *DescTrayKeyInfo(void);
DEVOPTIONITEM *DescDevOptionTable(void);
WORD DescDefaultPaperId(void);
LPCWSTR DescVendorName(void);

/* The colour-setting command groups into the PDEV (PDEV event 1) and their
 * freeing (event 2). */
void LoadColorSettingCommands(XLPDEV *pdev);
void FreeColorSettingCommands(XLPDEV *pdev);
/* The colour-setting groups of an open description. */
COLORCMDGROUP *ReadColorSettingCommands(struct _ZPDFILE *pFile);
void FreeColorCmdGroups(COLORCMDGROUP *pGroups);
/* The vendor name of a description's "RegistryKeySetting" (the last
 * "VendorName" wins; at most 127 characters); pszOut keeps its text when
 * there is none. */
void ReadVendorName(struct _ZPDFILE *pFile, LPWSTR pszOut, DWORD cchOut);

/* Flags of the feature set; selector 0..8, any other (only the low 8 bits
 * count) 1. */
BOOL FeatureSetFlag(const FEATURESET *pfs, UINT selector);
/* The same for the process's description. */
BOOL GetFeatureSetFlag(UINT selector);
BOOL IsDriverBooklet(const XLPDEV *pdev);
BOOL IsCellLayout(const XLPDEV *pdev);
BOOL IsDriverFrontCover(const XLPDEV *pdev);
BOOL IsDriverBackCover(const XLPDEV *pdev);
BOOL IsDevOptionSelected(const DEVOPTION *pDevOption, LPCSTR pszOption, LPCSTR pszChoice);

/* ---- paper and page geometry ---------------------------------------------------- */

/* TenthsToDots, GetResolutionMargins, CalcPageGeometry and the check of a
 * page that leaves something to print are shared: sheet/pagegeom.h. */

#pragma pack(push, 1)
typedef struct _LAYOUTSHEETINFO {
    LONG cx, cy;                      /* 0.1 mm */
    LONG anMargin[4];                 /* left, top, right, bottom, 0.1 mm */
    PAPERRESMARGIN aResMargin[6];     /* the paper row's resolution rows */
    LONG anRowValues[7];              /* the seven values that follow them */
} LAYOUTSHEETINFO;
#pragma pack(pop)
/* The fields add up to 172 bytes. */
static_assert(sizeof(LAYOUTSHEETINFO) == 172, "LAYOUTSHEETINFO");

LONG GetNupLayout(const OEMDEV *poem);
BOOL GetLayoutSheetInfo(const FEATURESET *pfs, LONG nId, BOOL bOutput, const OEMDEV *poem, LPCSTR *ppszKeyword,
                        WORD *pwId, LAYOUTSHEETINFO *pInfo, const BYTE **ppSheetData);
BOOL GetDeviceLayoutSheet(const FEATURESET *pfs, const OEMDEV *poem, LPCSTR *ppszKeyword, WORD *pwId,
                          LAYOUTSHEETINFO *pInfo, const BYTE **ppSheetData);
BOOL GetOutPaperExtentMargin(const FEATURESET *pfs, const OEMDEV *poem, SIZEL *psiz, LONG anMargin[4]);
BOOL GetOutPaperKey(const FEATURESET *pfs, const OEMDEV *poem, LPCSTR *ppszKeyword, WORD *pwId,
                    LAYOUTSHEETINFO *pInfo, const BYTE **ppSheetData);
BOOL IsOutPaperSameAsDoc(const FEATURESET *pfs, const OEMDEV *poem);
/* Whether the default input paper wDefaultPaperId (0xFFFF: none known)
 * stands in for the document paper: under output code 357, for a paper of
 * the model's table that the output-paper list does not hold.  A size of
 * the user's (256), a custom paper and a form keep their own size. */
BOOL DefaultPaperStandsIn(const FEATURESET *pfs, const OEMDEV *poem, WORD wDefaultPaperId);
/* The output sheet's geometry for the settings and orientation; returns
 * its top margin in dots.  wDefaultPaperId stands in for the document paper
 * as DefaultPaperStandsIn says. */
LONG GetPageGeometry(const FEATURESET *pfs, WORD wDefaultPaperId, PAGEGEOMETRY *pg, const OEMDEV *poem,
                     LONG nOrientation);
/* The fit zoom of the document page on the output sheet, percent. */
/* The document paper nPaperId in 0.1 mm with its margins (left, top, right,
 * bottom): the user's size, a form's size or the paper table's row; FALSE
 * for a paper the table does not hold. */
BOOL GetDocPaperExtentMargin(const XLPDEV *pdev, LONG nPaperId, SIZEL *psiz, LONG anMargin[4]);
LONG CalcFitOutputZoom(const XLPDEV *pdev);
/* The page of the paper an overlay form was made on, as the form's header
 * keeps it (cx x cy, 0.1 mm, the paper's width and length as it is not
 * turned), in nOrientation: the table's paper of that size with its
 * margins, else a size of the user's with the user size's margins, laid out
 * as CalcPageGeometry lays the document's.  FALSE when the header keeps no
 * paper (a size of 0, or one no paper can have) or the document's paper is
 * of that size: the form is then the page's own. */
BOOL GetFormPaperGeometry(const XLPDEV *pdev, LONG cx, LONG cy, LONG nOrientation, PAGEGEOMETRY *pg);
/* The page's output paper: the snapshot laid over a copy of the settings. */
void GetPagePaperKey(const XLPDEV *pdev, const PAGESNAPSHOT *ps, LPCSTR *ppszKeyword, WORD *pwPaperId);
/* The document geometry of the PDEV's settings into geomPage, geomSheet
 * and geomOut, and the clip of the page's area that follows from it. */
void SetPdevGeometry(XLPDEV *pdev, LONG nOrientation);

/* ---- page answers handed to the encoder ----------------------------------------- */

/* BeginPage for a snapshot: the default paper, the output paper, the media
 * type of the tray, the tab paper and the command file's variants are
 * looked up here and handed to XL_WriteBeginPage; the snapshot's paper and
 * media type may change. XL_BeginCurrentPage takes a snapshot of the
 * current settings. */
BOOL XL_BeginPage(XLPDEV *pdev, PAGESNAPSHOT *ps);
BOOL XL_BeginCurrentPage(XLPDEV *pdev);
int FindCmdVariant(const CMDVARIANT *pVariants, LPCSTR pszName);
const CMDVARIANT *FindBeginPageGroup(XLPDEV *pdev, LPCSTR pszGroup);
/* Hands the encoder the clip of the page's area for the current layout:
 * the N-up or booklet cell, the scaled printable area of a different
 * output paper or of a poster, or the page. */
void XL_UpdatePageClip(XLPDEV *pdev);
void GetPageCellSize(XLPDEV *pdev, LONG *pw, LONG *ph);
void GetScaledPrintableSize(XLPDEV *pdev, LONG *pw, LONG *ph);
/* The page-relevant settings into a snapshot (session mark from the PDEV,
 * no tab mark), and a snapshot's fields back into settings (the marks
 * stay out). */
void SavePageSettings(XLPDEV *pdev, PAGESNAPSHOT *ps);
/* Whether the page's sheet is bound on its long edge: the shared long-edge
 * rule over the snapshot laid over a copy of the settings. */
BOOL IsPageLongEdgeBinding(const XLPDEV *pdev, LONG nOrientation, const PAGESNAPSHOT *ps);
void ApplyPageSettings(OEMDEV *poem, const PAGESNAPSHOT *ps);
/* The current page's snapshot (kept in the PDEV). */
static inline PAGESNAPSHOT *PdevSnapshot(XLPDEV *pdev) { return (PAGESNAPSHOT *)pdev->abPageSnapshot; }
/* The option row with that id in an array of the feature set, or null. */
const OPTIONITEM *XL_FindOptionRow(const void *rows, LONG id);
