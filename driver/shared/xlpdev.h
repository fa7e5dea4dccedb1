/* XLPDEV: the rendering core's record per printer DC.
 *
 * One zero-filled block of 32,856 bytes, byte-packed, little-endian, with
 * the signature 0x8940 at byte 0 and at byte 27,816 and its size at byte 4.
 * The printer-interface core receives a byte copy of the whole record and
 * reads fields of it at the offsets below, so no offset here ever moves;
 * every one is checked at compile time in both builds.  Areas that belong to
 * the encoder, the page sequencer or the capture store are byte areas here;
 * the fields the printer-interface core reads inside them are named.
 *
 * The renderer's own run-time state (the encoder's state record, the output
 * sink, the job's page answers) lives in a block of its own that the record
 * points to (pRun); a copy of the record never carries it. */
#pragma once
#include "pdddi.h"
#include "devmode/devdmode.h"

#define XLPDEV_SIGNATURE 0x8940
#define XLPDEV_SIZE 32856u

/* fJob: the job's flags. */
#define XLJOB_HEADER_WRITTEN 0x01 /* the job was begun (header written) */
#define XLJOB_PAGE_OPEN 0x02      /* a page is in progress */
#define XLJOB_ABORTED 0x08        /* the document was aborted or a spool write failed */
#define XLJOB_PAGE_ENDED 0x10     /* a page was ended */

/* Device constants of every PDEV. */
#define XLPDEV_OUT_THRESHOLD 512u    /* cbOutThreshold: flush threshold of the output buffer */
#define XLPDEV_SURFACE_DEVICE 2u     /* nSurfaceKind: device-managed surface */
#define XLPDEV_SURFACE_BITMAP 1u     /* nSurfaceKind: engine bitmap */
#define XLPDEV_COLOR_RGB 2u          /* nColorKind: RGB palette, 24-bit surface */
#define XLPDEV_DEVFLAGS 0x49u        /* dwDevFlags */
#define XLDEV_FONT_MODULE 0x08u      /* dwDevFlags: load the resident-font module */
#define XLDEV_NO_CA 0x40u            /* dwDevFlags: a given colour adjustment stays (StretchBlt) */
#define XLDEV_NO_HALFTONE 0x20u      /* dwDevFlags: no HALFTONE mode (StretchBlt) */
#define XLPDEV_IMAGEFLAGS 0x2002u    /* dwImageFlags */
#define XLIMG_CLOSING_BAND 0x0001u   /* dwImageFlags: a closing band repeats the first one */
#define XLIMG_ENCODER_BLT 0x0002u    /* dwImageFlags: StretchBlt and CopyBits images go through the encoder */
#define XLIMG_ENCODER_BLTROP 0x2000u /* dwImageFlags: StretchBltROP images go through the encoder */
#define XLPDEV_HANDLEDCALLS 0x73FF3u /* dwHandledCalls */
#define XLCALL_BITBLT 0x10000u       /* dwHandledCalls: BitBlt drawn by the encoder */
#define XLCALL_LINETO 0x20000u       /* LineTo */
#define XLCALL_PATHS 0x40000u        /* StrokePath, FillPath, StrokeAndFillPath */
#define XLPDEV_DEVCONSTANT 1u        /* dwDevConstant */

/* Band parameters (anBandParams): minimum and maximum band count, X and Y
 * alignment, band flags, options. */
#define XLBAND_HORIZONTAL 0x01       /* nBandFlags bit 0: horizontal bands */
#define XLBAND_PORTRAIT 17           /* nBandFlags of a portrait page */
#define XLBAND_LANDSCAPE_270 18      /* landscape with the landscape-rotation flag set */
#define XLBAND_LANDSCAPE 34          /* landscape otherwise */
#define XLBAND_MAX 128               /* bands of a surface; a closing band makes 129 */
#define XLBAND_DRAWN 0x01            /* band flags: drawing calls are processed in this band */
#define XLBAND_CLOSING 0x02          /* band flags: the closing band */

/* Work memory: eleven regions. */
#define XLWORK_REGIONS 11
#define XLWORK_HTCELLS_A 7           /* 256 halftone cells of 32 bytes */
#define XLWORK_HTCELLS_B 8
#define XLWORK_ENCODER 9             /* encoder work area */
#define XLWORK_OUTPUT 10             /* output buffer */
#define XLWORK_HTCELLS_SIZE 65536u
#define XLWORK_ENCODER_SIZE 262144u
#define XLWORK_OUTPUT_DATA 1024u     /* output bytes are stored from here on */

#define XLHT_TABLE_MAX 1024          /* threshold table source */

#pragma pack(push, 1)

/* Geometry of a page in its orientation: ten 32-bit values. */
typedef struct _PAGEGEOMETRY {
    LONG cxPaper, cyPaper;            /* 0.1 mm */
    LONG cxPrintable, cyPrintable;    /* 0.1 mm */
    LONG cxPaperDots, cyPaperDots;
    LONG cxPrintableDots, cyPrintableDots;
    LONG xMarginDots, yMarginDots;    /* left and top margin */
} PAGEGEOMETRY;

/* One band of the surface, 32 bytes. */
typedef struct _XLBAND {
    LONG x, y;                        /* the band's origin on the page */
    DWORD cxAlloc, cyAlloc;
    DWORD cxUsed, cyUsed;             /* the last band: the remainder */
    DWORD cbStride;
    DWORD dwFlags;                    /* XLBAND_DRAWN, XLBAND_CLOSING */
} XLBAND;

/* Band layout, 60 bytes. */
typedef struct _XLBANDLAYOUT {
    DWORD cxBand, cyBand;
    DWORD cxPage, cyPage;             /* printable width and height in dots */
    DWORD cbStride;
    RECTL rclErase;                   /* 0, 0, stride / 3, band height (engine bitmaps) */
    BYTE abReserved[24];
} XLBANDLAYOUT;

/* Halftone table: kind and threshold table. */
typedef struct _XLHTTABLE {
    DWORD dwKind;
    BYTE abTable[XLHT_TABLE_MAX];
} XLHTTABLE;

/* Work memory and the output buffer's state, 148 bytes. */
typedef struct _XLWORKMEM {
    BYTE *pBlock;                     /* one GlobalAlloc block, null while there is none */
    BYTE *apRegion[XLWORK_REGIONS];
    DWORD acbRegion[XLWORK_REGIONS];
    DWORD cbOutCapacity;              /* 23,172: a copy of cbOutThreshold, 0 without work memory */
    DWORD cbOutPending;               /* 23,176: bytes held in the output buffer */
} XLWORKMEM;

struct _XLRUN;
struct _CMDGROUP;
struct _COLORCMDGROUP;

typedef struct _XLPDEV {
    WORD wSignature;                          /*      0: 0x8940 */
    WORD wReserved2;
    DWORD cbSize;                             /*      4: 32,856 */
    DRVDEVMODE dmImage;                       /*      8: the run-time settings image */
    DRVDEVMODE *pSettings;                    /* 12,072: &dmImage */
    DWORD nOrientation;                       /* 12,080: 1 portrait, 2 landscape */
    LONG nResX;                               /* 12,084 */
    LONG nResY;                               /* 12,088 */
    LONG nResXY;                              /* 12,092 */
    XLHTTABLE htSource1;                      /* 12,096: kind 0 (built-in table) */
    XLHTTABLE htSource2;                      /* 13,124 */
    HTINFO htInfoSource;                      /* 14,152: copy of the printer-wide block's */
    COLORADJUSTMENT caSource;                 /* 14,284: the printer-wide block's last 24 bytes */
    DWORD dwReserved14308;
    BYTE abReserved14312[768];
    DWORD nCopies;                            /* 15,080 */
    DWORD cbOutThreshold;                     /* 15,084 */
    DWORD nSurfaceKind;                       /* 15,088 */
    DWORD nColorKind;                         /* 15,092 */
    DWORD dwDevFlags;                         /* 15,096 */
    DWORD dwImageFlags;                       /* 15,100 */
    DWORD dwHandledCalls;                     /* 15,104 */
    /* The last device constant: always 1 (XLPDEV_DEVCONSTANT), written
     * with the others by SetDeviceConstants; nothing in either module reads
     * it and it steers nothing. */
    DWORD dwDevConstant;                      /* 15,108 */
    DWORD acbOptBuf[5];                       /* 15,112: sizes of five optional work buffers */
    DWORD dwReserved15132;
    WCHAR szPrinterName[260];                 /* 15,136 */
    WCHAR szLogAddress[260];                  /* 15,656 */
    WCHAR szDocName[260];                     /* 16,176 */
    WCHAR szSpareName[260];                   /* 16,696 */
    DWORD nJobId;                             /* 17,216 */
    PAGEGEOMETRY geomPage;                    /* 17,220 */
    PAGEGEOMETRY geomSheet;                   /* 17,260 */
    PAGEGEOMETRY geomOut;                     /* 17,300: printable size in dots at 17,324 and 17,328 */
    BYTE abReserved17340[16];
    LONG anBandParams[6];                     /* 17,356: min, max, 4, 1, nBandFlags, 0 */
    LOGFONTW lfDefault;                       /* 17,380 */
    LOGFONTW lfAnsiVar;                       /* 17,472 */
    LOGFONTW lfAnsiFixed;                     /* 17,564 */
    DWORD cDevFonts;                          /* 17,656 */
    DWORD fHorizStrike;                       /* 17,660 */
    BYTE abReserved17664[32];
    HANDLE hPrinter;                          /* 17,696 */
    HDEV hdev;                                /* 17,704 */
    HPALETTE hpal;                            /* 17,712 */
    HSURF hsurf;                              /* 17,720 */
    HANDLE hFontModule;                       /* 17,728 */
    HANDLE hReserved17736;
    void *pSelf;                              /* 17,744 */
    DWORD dwReserved17752;
    BYTE abReserved17756[1024];
    DWORD nPortrait;                          /* 18,780 */
    DWORD anPageCount[3];                     /* 18,784: pages started (first one) */
    XLBANDLAYOUT bandLayout;                  /* 18,796 */
    XLBAND aBands[XLBAND_MAX + 1];            /* 18,856 */
    DWORD cBands;                             /* 22,984 */
    DWORD iBand;                              /* 22,988 */
    POINTL ptlBandOrigin;                     /* 22,992 */
    BYTE abReserved23000[8];
    DWORD bBanding;                           /* 23,008 */
    LONG nResXCopy, nResYCopy, nResXYCopy;    /* 23,012 */
    DWORD nCopiesCopy;                        /* 23,024 */
    BYTE abReserved23028[4];
    XLWORKMEM work;                           /* 23,032 */
    DWORD fJob;                               /* 23,180 */
    BYTE *apOptBuf[5];                        /* 23,184: never allocated */
    DWORD acbOptBufUsed[5];
    BYTE abReserved23244[20];
    DWORD dwSurfColorKind;                    /* 23,264: surface description */
    SIZEL sizlSurface;
    LONG lSurfStride;
    BYTE abReserved23280[16];
    BYTE abReserved23296[8];
    XLHTTABLE htCells1;                       /* 23,304: kind 3, 8 x 8 table at 23,308 */
    XLHTTABLE htCells2;                       /* 24,332 */
    DEVHTINFO htInfo;                         /* 25,360: the halftone info handed to GDI */
    COLORADJUSTMENT ca;                       /* 25,492 */
    BYTE abReserved25516[12];
    BYTE abGSCache[340];                      /* 25,528: the encoder's graphics-state cache */
    BYTE abPageSnapshot[516];                 /* 25,868: the current page's settings */
    DWORD nPageMarks;                         /* 26,384 */
    BYTE abPatternCache[20];                  /* 26,388 */
    DWORD bWmkDrawing;                        /* 26,408 */
    DWORD bTabDrawing;                        /* 26,412 */
    DWORD bPageDrawn;                         /* 26,416 */
    DWORD dwSeq26420;
    WORD nCellCount;                          /* 26,424: cells placed on the current sheet */
    WORD wSeq26426;
    DWORD bPageOpen;                          /* 26,428: page-open word, cleared by DrvEndDoc */
    BYTE abSeq26432[140];
    LONG nVertZoom;                           /* 26,572: millionths */
    BYTE abSeq26576[24];
    LONG nCompress;                           /* 26,600 */
    LONG nJpegSampling;                       /* 26,604 */
    LONG nJpegQuality;                        /* 26,608 */
    /* Encoder state words: the PDEV and surface enables clear the first
     * two; nothing reads them (the encoder keeps its state in XLRUN). */
    DWORD adwEncoderState[3];                 /* 26,612 */
    DWORD bCaptureOn;                         /* 26,624 */
    BYTE abCapture26628[44];
    DWORD nPages;                             /* 26,672: captured pages */
    BYTE abCapture26676[16];
    DWORD nSideCount;                         /* 26,692 */
    SHORT ptPageOrigin[2];                    /* 26,696 */
    BYTE bySeq26700[2];
    BYTE bSessionStarted;                     /* 26,702: cleared by DrvEndDoc */
    BYTE abSeq26703[21];
    /* A sequencer word that the PDEV enable clears, with nVertZoom and
     * nLastTabIndex; nothing reads it, and a PDEV reset does not carry it. */
    DWORD dwSeqClearedAtEnable;               /* 26,724 */
    DWORD nJobIdKept;                         /* 26,728 */
    BYTE abSeq26732[4];
    DWORD nLastTabIndex;                      /* 26,736 */
    BYTE abReserved26740[4];
    BYTE *pPerPageList;                       /* 26,744 */
    DWORD bTabAfterPage;                      /* 26,752 */
    DWORD bTabDefined;                        /* 26,756 */
    DWORD bSavedCapture;                      /* 26,760 */
    BYTE abReserved26764[4];
    void *pSavedStore;                        /* 26,768 */
    BYTE abReserved26776[2];
    CHAR szDriverJobId[27];                   /* 26,778 */
    BYTE abSeq26805[7];
    DWORD bDiscardOutput;                     /* 26,812 */
    BYTE abReserved26816[8];
    LONGLONG hFormFile;                       /* 26,824: -1 when none */
    CHAR szDateStamp[9];                      /* 26,832 */
    BYTE abSeq26841[55];
    BYTE abReserved26896[8];
    void *pResidentFonts;                     /* 26,904 */
    struct _XLRUN *pRun;                      /* 26,912: the renderer's run-time state */
    BYTE abState26920[896];
    WORD wSignature2;                         /* 27,816: 0x8940 */
    BYTE abReserved27818[6];
    struct _CMDGROUP *pBeginPageGroups;       /* 27,824 */
    struct _CMDGROUP *pStartGroups;           /* 27,832: PJL_StartCommand */
    struct _CMDGROUP *pEndGroups;             /* 27,840: PJL_EndCommand */
    struct _COLORCMDGROUP *pColorGroups;      /* 27,848: ColorSettingCommand */
    BYTE abPerPageState[40];                  /* 27,856 */
    BYTE abOwnerAuth[497];                    /* 27,896 */
    BYTE abReserved28393[7];
    BYTE abOwnerServer[4452];                 /* 28,400 */
    BYTE abReserved32852[4];
} XLPDEV, *PXLPDEV;

#pragma pack(pop)

#define XLPDEV_AT(f, o) static_assert(offsetof(XLPDEV, f) == (o), "XLPDEV." #f " is not at its offset")
static_assert(sizeof(PAGEGEOMETRY) == 40, "PAGEGEOMETRY is 40 bytes");
static_assert(sizeof(XLBAND) == 32, "a band is 32 bytes");
static_assert(sizeof(XLBANDLAYOUT) == 60, "band layout");
static_assert(sizeof(XLWORKMEM) == 148, "work memory state");
static_assert(sizeof(XLPDEV) == XLPDEV_SIZE, "XLPDEV is 32,856 bytes");
XLPDEV_AT(cbSize, 4);
XLPDEV_AT(dmImage, 8);
static_assert(offsetof(XLPDEV, dmImage) + offsetof(DRVDEVMODE, dm.oem) == 232, "OEMDEV at 232");
static_assert(offsetof(XLPDEV, dmImage) + offsetof(DRVDEVMODE, dm.dwSignature) == 10808, "signature at 10,808");
static_assert(offsetof(XLPDEV, dmImage) + offsetof(DRVDEVMODE, devDMode) == 10824, "device block at 10,824");
static_assert(offsetof(XLPDEV, dmImage) + offsetof(DRVDEVMODE, devDMode.DevOption) == 10956, "DEVOPTION at 10,956");
XLPDEV_AT(pSettings, 12072);
XLPDEV_AT(nOrientation, 12080);
XLPDEV_AT(nResX, 12084);
XLPDEV_AT(nResY, 12088);
XLPDEV_AT(nResXY, 12092);
XLPDEV_AT(htSource1, 12096);
XLPDEV_AT(htSource2, 13124);
XLPDEV_AT(htInfoSource, 14152);
XLPDEV_AT(caSource, 14284);
XLPDEV_AT(abReserved14312, 14312);
XLPDEV_AT(nCopies, 15080);
XLPDEV_AT(cbOutThreshold, 15084);
XLPDEV_AT(nSurfaceKind, 15088);
XLPDEV_AT(nColorKind, 15092);
XLPDEV_AT(dwDevFlags, 15096);
XLPDEV_AT(dwImageFlags, 15100);
XLPDEV_AT(dwHandledCalls, 15104);
XLPDEV_AT(dwDevConstant, 15108);
XLPDEV_AT(acbOptBuf, 15112);
XLPDEV_AT(szPrinterName, 15136);
XLPDEV_AT(szLogAddress, 15656);
XLPDEV_AT(szDocName, 16176);
XLPDEV_AT(szSpareName, 16696);
XLPDEV_AT(nJobId, 17216);
XLPDEV_AT(geomPage, 17220);
XLPDEV_AT(geomSheet, 17260);
XLPDEV_AT(geomOut, 17300);
static_assert(offsetof(XLPDEV, geomOut.cxPrintableDots) == 17324 &&
              offsetof(XLPDEV, geomOut.cyPrintableDots) == 17328, "page width and height in dots at 17,324");
XLPDEV_AT(anBandParams, 17356);
static_assert(offsetof(XLPDEV, anBandParams[4]) == 17372, "band flags at 17,372");
XLPDEV_AT(lfDefault, 17380);
XLPDEV_AT(lfAnsiVar, 17472);
XLPDEV_AT(lfAnsiFixed, 17564);
XLPDEV_AT(cDevFonts, 17656);
XLPDEV_AT(fHorizStrike, 17660);
XLPDEV_AT(hPrinter, 17696);
XLPDEV_AT(hdev, 17704);
XLPDEV_AT(hpal, 17712);
XLPDEV_AT(hsurf, 17720);
XLPDEV_AT(hFontModule, 17728);
XLPDEV_AT(pSelf, 17744);
XLPDEV_AT(abReserved17756, 17756);
XLPDEV_AT(nPortrait, 18780);
XLPDEV_AT(anPageCount, 18784);
XLPDEV_AT(bandLayout, 18796);
XLPDEV_AT(aBands, 18856);
XLPDEV_AT(cBands, 22984);
XLPDEV_AT(iBand, 22988);
XLPDEV_AT(ptlBandOrigin, 22992);
XLPDEV_AT(bBanding, 23008);
XLPDEV_AT(nResXCopy, 23012);
XLPDEV_AT(nCopiesCopy, 23024);
XLPDEV_AT(work, 23032);
static_assert(offsetof(XLPDEV, work.cbOutCapacity) == 23172 && offsetof(XLPDEV, work.cbOutPending) == 23176,
              "output capacity at 23,172, pending count at 23,176");
XLPDEV_AT(fJob, 23180);
XLPDEV_AT(apOptBuf, 23184);
XLPDEV_AT(dwSurfColorKind, 23264);
XLPDEV_AT(htCells1, 23304);
static_assert(offsetof(XLPDEV, htCells1.abTable) == 23308, "threshold table at 23,308");
XLPDEV_AT(htCells2, 24332);
static_assert(offsetof(XLPDEV, htCells2.abTable) == 24336, "second threshold table at 24,336");
XLPDEV_AT(htInfo, 25360);
XLPDEV_AT(ca, 25492);
XLPDEV_AT(abGSCache, 25528);
XLPDEV_AT(abPageSnapshot, 25868);
XLPDEV_AT(nPageMarks, 26384);
XLPDEV_AT(abPatternCache, 26388);
XLPDEV_AT(bWmkDrawing, 26408);
XLPDEV_AT(bTabDrawing, 26412);
XLPDEV_AT(bPageDrawn, 26416);
XLPDEV_AT(nCellCount, 26424);
XLPDEV_AT(bPageOpen, 26428);
XLPDEV_AT(nVertZoom, 26572);
XLPDEV_AT(nCompress, 26600);
XLPDEV_AT(nJpegSampling, 26604);
XLPDEV_AT(nJpegQuality, 26608);
XLPDEV_AT(adwEncoderState, 26612);
XLPDEV_AT(bCaptureOn, 26624);
XLPDEV_AT(nPages, 26672);
XLPDEV_AT(nSideCount, 26692);
XLPDEV_AT(ptPageOrigin, 26696);
XLPDEV_AT(bSessionStarted, 26702);
XLPDEV_AT(dwSeqClearedAtEnable, 26724);
XLPDEV_AT(nJobIdKept, 26728);
XLPDEV_AT(nLastTabIndex, 26736);
XLPDEV_AT(pPerPageList, 26744);
XLPDEV_AT(bTabAfterPage, 26752);
XLPDEV_AT(bTabDefined, 26756);
XLPDEV_AT(bSavedCapture, 26760);
XLPDEV_AT(pSavedStore, 26768);
XLPDEV_AT(szDriverJobId, 26778);
XLPDEV_AT(bDiscardOutput, 26812);
XLPDEV_AT(hFormFile, 26824);
XLPDEV_AT(szDateStamp, 26832);
XLPDEV_AT(pResidentFonts, 26904);
XLPDEV_AT(pRun, 26912);
XLPDEV_AT(wSignature2, 27816);
XLPDEV_AT(pBeginPageGroups, 27824);
XLPDEV_AT(pColorGroups, 27848);
XLPDEV_AT(abPerPageState, 27856);
XLPDEV_AT(abOwnerAuth, 27896);
XLPDEV_AT(abOwnerServer, 28400);
#undef XLPDEV_AT

/* A valid PDEV: not null, both signatures 0x8940 and the size 32,856. */
static inline BOOL IsValidPDEV(const void *p)
{
    const XLPDEV *pdev = (const XLPDEV *)p;
    return pdev && pdev->wSignature == XLPDEV_SIGNATURE && pdev->cbSize == XLPDEV_SIZE &&
           pdev->wSignature2 == XLPDEV_SIGNATURE;
}
