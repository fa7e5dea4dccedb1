/* Capture stores: growable byte stores that hold the captured parts of a
 * job (its header and trailer, each page, a tab sheet, an overlay form
 * body) until the job is written out.  A store lives in memory, in chunks
 * of 64 KB that never move once allocated, or in a temporary file.
 *
 * A captured byte run is described by a CAPPAGEINFO: the store, where the
 * run starts, its length and the page settings it was drawn with.  Arrays
 * of runs are contiguous and grow by one entry per append.
 *
 * Every operation reports failure by its result and leaves the store
 * consistent: a write that fails before writing anything leaves the data
 * length as it was. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

/* The page-relevant private settings of one page, 516 bytes, with a mark of
 * the session and of the tab sheet.  Sizes in 0.1 mm, binding widths in
 * millimetres. */
#pragma pack(push, 1)
typedef struct _PAGESNAPSHOT {
    SHORT nPaperSize;
    SHORT cxPaper, cyPaper;
    SHORT nOutPaperSize;
    SHORT cxOutPaper, cyOutPaper;
    SHORT nMediaType;
    SHORT nDefaultSource;
    BYTE nOrientation;                /* 1 portrait, 2 landscape */
    BYTE byReserved17;
    SHORT nScale;
    BYTE nBinding;
    BYTE bBinding;
    SHORT nBindingUp, nBindingDown;
    BYTE bNup, nNup;
    BYTE nDuplex;                     /* 1 one-sided */
    BYTE bRotate180;
    BYTE nPageLayout;
    BYTE bPageBorder;
    BYTE bImgShift;
    BYTE abReserved33[9];
    BYTE bWmk;
    BYTE byReserved43;
    SHORT wWmkListPos;
    BYTE abWmkInfo[449];
    BYTE bHeadFooter, bNumbering, nNumberingType, nNumberingDensity, nNumberingColor, nNumberingMode;
    BYTE byReserved501;
    SHORT nNumberingStartNum;
    BYTE bDateStamp, nDateStampType, nDateStampMode;
    BYTE bPageStamp, nPageStampMode;
    BYTE byReserved509;
    SHORT nPageStampStartPage, nPageStampStartNum;
    BYTE bySessionMark;               /* 1: the page began inside the session */
    BYTE byTabMark;                   /* PAGESNAP_TAB_... */
} PAGESNAPSHOT;
#pragma pack(pop)
static_assert(sizeof(PAGESNAPSHOT) == 516, "PAGESNAPSHOT is 516 bytes");
static_assert(offsetof(PAGESNAPSHOT, abWmkInfo) == 46 && offsetof(PAGESNAPSHOT, bySessionMark) == 514,
              "PAGESNAPSHOT layout");

/* Tab marks: no tab sheet; the tab stream runs at the end of the page; a
 * tab sheet of its own follows the page. */
#define PAGESNAP_TAB_NONE 255
#define PAGESNAP_TAB_ON_PAGE 1
#define PAGESNAP_TAB_SHEET 0

#define CAPSTORE_MEMORY 1
#define CAPSTORE_FILE 2
#define CAPSTORE_CHUNK 65536u
/* Longest temporary directory (with its final backslash) a store file is
 * made in: the name behind it must still fit a 260-character path. */
#define CAPSTORE_MAX_TEMP_DIR 246
/* Store files tried under one id before the store is given up. */
#define CAPSTORE_NAME_TRIES 256

typedef struct _CAPSTORE {
    WORD wKind;                       /* CAPSTORE_MEMORY or CAPSTORE_FILE */
    WCHAR szPath[MAX_PATH];           /* file kind: the temporary file */
    HANDLE hFile;                     /* file kind: open with read and write access */
    BYTE **ppChunks;                  /* memory kind: the chunk table */
    WORD cChunks;
    DWORD cbCapacity;                 /* cChunks x CAPSTORE_CHUNK */
    DWORD cbData;                     /* highest offset written; reads stop here */
} CAPSTORE;

/* Kinds of a captured run: the page's ordinal (1, 2, 3 ...) in the page
 * list, CAPRUN_HEADER or CAPRUN_TRAILER in the frame list, CAPRUN_BLANK for
 * a filler entry without a store. */
#define CAPRUN_BLANK 0
#define CAPRUN_HEADER 1
#define CAPRUN_TRAILER 2

/* ---- stores ------------------------------------------------------------------ */

/* A new empty store for the job id: CAPSTORE_FILE makes a temporary file,
 * any other kind a memory store of one chunk.  Null when the memory, the
 * temporary directory or the file cannot be had.  Freed with
 * FreeCaptureStore. */
CAPSTORE *CreateCaptureStore(DWORD dwId, WORD wKind);
/* Creates a new temporary file for the job id exclusively (never over an
 * existing file, whoever made it): "zp%06x.tmp" from the low 24 bits of the
 * id, then "zp%06x%02x.tmp" with a running number while the name is taken.
 * The file's path goes to pszPath (260 characters).  INVALID_HANDLE_VALUE
 * when the temporary directory cannot be read or is longer than
 * CAPSTORE_MAX_TEMP_DIR characters, or no free name is found. */
HANDLE CreateCaptureFile(DWORD dwId, WCHAR pszPath[MAX_PATH]);
/* bKeep: empties the store for reuse (a memory store keeps its chunks, a
 * file is truncated); otherwise releases what it holds (the file closed and
 * deleted).  A null store is ignored. */
void ResetCaptureStore(CAPSTORE *pStore, BOOL bKeep);
/* Releases and frees a store (null is ignored). */
void FreeCaptureStore(CAPSTORE *pStore);
/* Memory kind: chunks added until the capacity reaches cbWanted. */
BOOL GrowCaptureStore(CAPSTORE *pStore, DWORD cbWanted);
/* Writes cb bytes at dwOffset; the data length becomes at least
 * dwOffset + cb.  FALSE for a null store, no bytes, a run past 4 GB, or a
 * failed growth or file write. */
BOOL WriteCaptureStore(CAPSTORE *pStore, DWORD dwOffset, const void *pv, DWORD cb);
/* Appends at the data length. */
BOOL AppendCaptureStore(CAPSTORE *pStore, const void *pv, DWORD cb);
/* Reads at most cb bytes at dwOffset, never past the data length; *pcbRead
 * the count read.  FALSE when the offset is at or past the data length, cb
 * is 0, or the file cannot be read. */
BOOL ReadCaptureStore(CAPSTORE *pStore, DWORD dwOffset, void *pv, DWORD cb, DWORD *pcbRead);
/* Copies cb bytes from the source at dwOffset to the target at
 * dwTargetOffset in pieces of at most 64 KB: TRUE when all were copied,
 * FALSE when a store is missing, a piece cannot be read or written, or the
 * source holds fewer bytes (what there was has been copied then). */
BOOL CopyCaptureStore(CAPSTORE *pSource, DWORD dwOffset, CAPSTORE *pTarget, DWORD dwTargetOffset, DWORD cb);

/* ---- captured runs ------------------------------------------------------------- */

typedef struct _CAPPAGEINFO {
    LONG nKind;
    CAPSTORE *pStore;                 /* null for a blank filler */
    DWORD dwOffset;
    DWORD cbLength;
    PAGESNAPSHOT snap;                /* the settings of the run's page */
} CAPPAGEINFO;

/* The whole content of a store as one run; the snapshot copied or zero. */
void InitCapPageInfo(CAPPAGEINFO *pInfo, LONG nKind, CAPSTORE *pStore, const PAGESNAPSHOT *pSnap);
/* A new entry describing the same run: with a target store the run's bytes
 * are first copied to the target's end and the entry points there.  Null
 * when the copy or the allocation fails.  Freed with XlFreeMem. */
CAPPAGEINFO *DupCapPageInfo(const CAPPAGEINFO *pInfo, CAPSTORE *pTarget);
/* A new array of nCount + 1 entries, the entry last (its bytes first copied
 * to the target's end when a target is given); the old array is freed.
 * Null, with the old array untouched, when the entry is null, the array and
 * the count disagree, or a copy or the allocation fails. */
CAPPAGEINFO *AppendCapPageInfo(CAPPAGEINFO *pArray, DWORD nCount, const CAPPAGEINFO *pInfo, CAPSTORE *pTarget);
