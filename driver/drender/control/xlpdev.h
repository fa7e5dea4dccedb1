/* XLPDEV: the rendering core's record per printer DC.
 *
 * The record is 32,856 bytes, byte-packed, with the signature 0x8940 at byte 0
 * and at byte 27,816 and its size at byte 4. The printer-interface core reads
 * a byte copy of it at the fixed offsets below, so those never move. The
 * run-time block XLRUNSTATE, which lies in the gap after the DEVMODE image,
 * holds the job's settings, the page geometry, the encoder's state record
 * (XLENC) and the output sink the encoder writes into (see xlout/xlsink.h
 * for how the two sides meet). */
#pragma once
#include "pdbase.h"
#include "xlout/xlout.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"

#define XLPDEV_SIGNATURE 0x8940
#define XLPDEV_SIZE      32856
#define XLPDEV_DEVMODE_IMAGE_SIZE 12064

/* ---- records of the job and page sequencer that the encoder reads ------ */

/* Geometry of a page: sizes in 0.1 mm and in dots. */
typedef struct _PAGEGEOMETRY {
    LONG cxPaper, cyPaper;            /* 0.1 mm */
    LONG cxPrintable, cyPrintable;    /* 0.1 mm */
    LONG cxPaperDots, cyPaperDots;
    LONG cxPrintableDots, cyPrintableDots;
    LONG xMarginDots, yMarginDots;    /* left and top margin */
} PAGEGEOMETRY;

/* The page-relevant settings of one page. */
typedef struct _PAGESNAPSHOT {
    LONG nPaperSize;
    LONG cxPaper, cyPaper;            /* 0.1 mm */
    LONG nMediaType;
    LONG nDefaultSource;
    LONG nOrientation;                /* 1 portrait, 2 landscape */
    LONG nDuplex;                     /* 1 one-sided */
    LONG bRotate180;
    LONG nBinding;
    BYTE byFlag;
} PAGESNAPSHOT;

/* Command groups of the command description file. Both arrays end with a
 * row whose name is empty. */
typedef struct _CMDVARIANT {
    CHAR szName[32];
    CHAR szText[512];
} CMDVARIANT;

typedef struct _CMDGROUP {
    CHAR szName[32];
    CMDVARIANT *pVariants;
} CMDGROUP;

/* The job's private settings that the encoder reads. */
typedef struct _XLJOBVALUES {
    LONG nColorMode;                  /* 1 monochrome */
    LONG bStopBlankPaper;
    LONG bScaleAuto;
    LONG nScale;
    LONG bNup;
    LONG nNup;
    LONG nDuplex;
    LONG nOrientation;
    LONG nBinding;
    LONG nOutPaperSize;
    LONG nPaperSize;
    LONG nFontDownLoad;
    LONG bUsePerPageSet;              /* CoverMFP.bUsePerPageSet */
    LONG nPaperType2Auto;             /* PTInfoAuto.nPaperType2 */
    LONG nPaperType2Each[10];         /* PTInfoEach[i].nPaperType2 */
    LONG nDefaultSource;              /* input tray */
    LONG nMediaType;
    LONG bRotate180;
    LONG nCompressMode;               /* image compression setting */
    LONG nJpegSamplingRate;
    LONG nJpegCompressRatio;
    LONG bPrintBlack;                 /* pure-black printing */
    LONG nPrintBlack;                 /* 1: for images too */
    LONG bOverlay;
    LONG bCreateForm;
    LONG nColorPattern;               /* patterns drawn four times their size */
    LONG bWmkBackground;              /* WmkInfo.bBkGrnd */
    COLORREF crWmkColor;              /* WmkInfo.crColor */
} XLJOBVALUES;

/* What the description and the sequencer tell about the job's paper. */
typedef struct _XLDESCVALUES {
    /* option rows of the feature set (each array walked by its rows' cbSize,
     * ended by an empty keyword) */
    const OPTIONITEM *pInTray;
    const OPTIONITEM *pMediaType;
    const OPTIONITEM *pOutPaperSize;
    const PAPERSIZEITEM *pPaperSize;
    LONG bMediaTypeDetail;            /* capability "MediaTypeDetail" */
    LONG bBookletByDriver;            /* "BookletPrint" is "Driver" */
    LONG bDeltaRowAllowed;            /* the protocol class of "PDLType" reads delta-row images */
    LONG nWmkDrawType;                /* capability "Watermark_DrawType" */
    LONG nDefaultInPaper;             /* 0: none */
    LONG bOutPaperSameAsDoc;          /* the output paper follows the document paper */
    LONG bOutPaperKnown;              /* the output paper is in the description's table */
    SIZEL sizOutPaper;                /* its size in 0.1 mm */
    LONG nFitZoom;                    /* percent; 100 when it does not apply */
    PAGEGEOMETRY geomOut;             /* geometry of the output sheet */
} XLDESCVALUES;

/* ---- output sink ---------------------------------------------------------- */

typedef BOOL (WINAPI *PFN_XLSPOOLWRITE)(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcbWritten);

/* Page store that captured output is appended to. */
typedef struct _XLCAPSTORE {
    BYTE *pb;
    DWORD cb;
    DWORD cbAlloc;
} XLCAPSTORE;

struct _XLPDEV;

/* The PDEV's output: what the encoder's sink writes into. */
typedef struct _XLOUTPUT {
    XLSINK sink;                      /* the encoder's sink; first, so the sink finds its output */
    struct _XLPDEV *pdev;
    HANDLE hPrinter;
    PFN_XLSPOOLWRITE pfnWrite;        /* WritePrinter, or a stand-in of the same form */
    BYTE *pBuf;                       /* spool buffer */
    DWORD cbBuf;
    DWORD cbUsed;
    DWORD bAborted;                   /* a write failed: nothing more is written */
    DWORD bDiscard;                   /* output is counted, not sent */
    ULONGLONG cbSent;
    XLCAPSTORE *pCapture;
} XLOUTPUT;

/* ---- run-time state ------------------------------------------------------- */

typedef struct _XLRUNSTATE {
    BYTE *pDevMode;                   /* run-time DRVDEVMODE */
    XLJOBVALUES job;
    XLDESCVALUES desc;
    PAGEGEOMETRY geomDoc;             /* document page */
    BYTE *pPerPageList;               /* PERPAGELIST image (entries pointer at 38) */
    CMDGROUP *pBeginPageGroups;
    XLENC enc;                        /* the encoder's state */
    XLOUTPUT out;
} XLRUNSTATE;

/* ---- the record ------------------------------------------------------------ */

#pragma pack(push, 1)
typedef struct _XLPDEV {
    WORD  wSignature;                                 /*      0 */
    WORD  wReserved0;
    DWORD dwSize;                                     /*      4 */
    BYTE  abDevMode[XLPDEV_DEVMODE_IMAGE_SIZE];       /*      8 */
    XLRUNSTATE rs;                                    /* 12,072 */
    BYTE  abReserved1[17216 - 12072 - sizeof(XLRUNSTATE)];
    DWORD dwJobId;                                    /* 17,216 */
    BYTE  abReserved2[17324 - 17220];
    LONG  lPageWidth;                                 /* 17,324 */
    LONG  lPageHeight;                                /* 17,328 */
    BYTE  abReserved3[18784 - 17332];
    DWORD dwPagesStarted;                             /* 18,784 */
    BYTE  abReserved4[26424 - 18788];
    WORD  wLogicalPage;                               /* 26,424 */
    BYTE  abReserved5[26624 - 26426];
    DWORD dwCapture;                                  /* 26,624 */
    BYTE  abReserved6[26672 - 26628];
    DWORD dwCapturedIndex;                            /* 26,672 */
    BYTE  abReserved7[26692 - 26676];
    DWORD dwPagesFinished;                            /* 26,692 */
    BYTE  abReserved8[26728 - 26696];
    DWORD dwJobId2;                                   /* 26,728 */
    BYTE  abReserved9[26736 - 26732];
    DWORD dwLastTabIndex;                             /* 26,736 */
    BYTE  abReserved10[26756 - 26740];
    DWORD dwTabDefined;                               /* 26,756 */
    BYTE  abReserved11[26824 - 26760];
    HANDLE hFormFile;                                 /* 26,824 */
    BYTE  abReserved12[27816 - 26832];
    WORD  wSignature2;                                /* 27,816 */
    BYTE  abReserved13[XLPDEV_SIZE - 27818];
} XLPDEV, *PXLPDEV;
#pragma pack(pop)

static_assert(sizeof(XLPDEV) == XLPDEV_SIZE, "XLPDEV is 32,856 bytes");
static_assert(offsetof(XLPDEV, dwSize) == 4, "size at 4");
static_assert(offsetof(XLPDEV, abDevMode) == 8, "DEVMODE image at 8");
static_assert(offsetof(XLPDEV, rs) % 8 == 0, "run-time state aligned");
static_assert(offsetof(XLPDEV, dwJobId) == 17216, "job id at 17,216");
static_assert(offsetof(XLPDEV, lPageWidth) == 17324, "page width at 17,324");
static_assert(offsetof(XLPDEV, lPageHeight) == 17328, "page height at 17,328");
static_assert(offsetof(XLPDEV, dwPagesStarted) == 18784, "pages started at 18,784");
static_assert(offsetof(XLPDEV, wLogicalPage) == 26424, "logical page at 26,424");
static_assert(offsetof(XLPDEV, dwCapture) == 26624, "capture flag at 26,624");
static_assert(offsetof(XLPDEV, dwCapturedIndex) == 26672, "captured index at 26,672");
static_assert(offsetof(XLPDEV, dwPagesFinished) == 26692, "pages finished at 26,692");
static_assert(offsetof(XLPDEV, dwJobId2) == 26728, "job id again at 26,728");
static_assert(offsetof(XLPDEV, dwLastTabIndex) == 26736, "last tab index at 26,736");
static_assert(offsetof(XLPDEV, dwTabDefined) == 26756, "tab defined at 26,756");
static_assert(offsetof(XLPDEV, hFormFile) == 26824, "form file at 26,824");
static_assert(offsetof(XLPDEV, wSignature2) == 27816, "second signature at 27,816");

/* ---- output ---------------------------------------------------------------- */

/* The single byte sink of the job: 1 on success, 0 on failure. */
BOOL WriteOutputData(XLPDEV *pdev, const void *pv, DWORD cb);
/* Writes out what the spool buffer holds. */
BOOL FlushOutputData(XLPDEV *pdev);

/* A zero-filled PDEV with signatures and size, its spool buffer of cbSpool
 * bytes, the output going to hPrinter through pfnWrite (null: WritePrinter)
 * and the encoder writing into it; null without memory. Freed with
 * XL_FreePdev. */
XLPDEV *XL_AllocPdev(HANDLE hPrinter, PFN_XLSPOOLWRITE pfnWrite, DWORD cbSpool);
void XL_FreePdev(XLPDEV *pdev);
BOOL XL_IsValidPdev(const XLPDEV *pdev);

/* Page capture into a memory store (XL_EndCapture frees the store). */
BOOL XL_BeginCapture(XLPDEV *pdev);
void XL_EndCapture(XLPDEV *pdev);

/* ---- settings ---------------------------------------------------------------- */

/* The job's settings and what the description tells about its paper; both
 * hand the encoder what it needs of them. */
void XL_SetJobValues(XLPDEV *pdev, const XLJOBVALUES *pjv);
void XL_SetDescValues(XLPDEV *pdev, const XLDESCVALUES *pdv);
/* The values the encoder reads, taken from the job's private settings and
 * from the feature set (rows, "MediaTypeDetail", "BookletPrint"). */
void XL_LoadJobValues(XLJOBVALUES *pjv, const OEMDEV *pOem);
void XL_LoadDescRows(XLDESCVALUES *pdv, const FEATURESET *pfs);
/* The option row with that id in an array of the feature set, or null. */
const OPTIONITEM *XL_FindOptionRow(const OPTIONITEM *rows, LONG id);

/* Resets (see the graphics-state cache): event 1 and 5, and the end of page. */
void XL_PdevEventReset(XLPDEV *pdev);
void XL_GraphicsStateReset(XLPDEV *pdev);
/* Frees what the run-time state owns (cache copies, clip-path copy). */
void XL_FreeRunState(XLPDEV *pdev);

/* ---- pages -------------------------------------------------------------------- */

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

/* Page sequencer helpers. */
void SavePageSettings(XLPDEV *pdev, PAGESNAPSHOT *ps);
void GetPagePaperKey(XLPDEV *pdev, const PAGESNAPSHOT *ps, const CHAR **ppszKeyword, WORD *pwPaperId);
BOOL IsPageLongEdgeBinding(LONG nOrientation, const PAGESNAPSHOT *ps);
LONG GetNupLayout(const XLJOBVALUES *pjv);
BOOL IsDriverBooklet(const XLPDEV *pdev);
BOOL GetFeatureSetFlag(const XLPDEV *pdev, int selector);
LONG CalcFitOutputZoom(const XLPDEV *pdev);
void GetPageGeometry(const XLPDEV *pdev, PAGEGEOMETRY *pg);
BOOL GetOutPaperExtentMargin(const XLPDEV *pdev, SIZEL *psiz);
BOOL IsOutPaperSameAsDoc(const XLPDEV *pdev);
