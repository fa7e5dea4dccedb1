/* The PCL XL encoder: code tables, value writers, the graphics-state cache
 * operations and the operator writers of sessions, pages, drawing state,
 * paths and clipping, the raster row compressors and the clip of a drawing
 * call. Every writer works on the encoder's state record XLENC and sends its
 * bytes to the record's sink (xlsink.h tells how the encoder and the
 * rendering control divide the work). Every writer assembles its sequence in
 * a buffer of its own call and answers FALSE when the sink has an error
 * after it ran. The stream is little-endian. */
#pragma once
#include "pdddi.h"
#include "xlsink.h"
#include "xlgscache.h"
#include "jpegparam.h"

#include <string.h>

/* ---- data types: index into the tag table ------------------------------------ */
enum {
    XLT_UBYTE = 0, XLT_UINT16, XLT_UINT32, XLT_SINT16, XLT_SINT32,
    XLT_UBYTE_XY, XLT_UINT16_XY, XLT_UINT32_XY, XLT_SINT16_XY, XLT_SINT32_XY,
    XLT_UBYTE_BOX, XLT_UINT16_BOX, XLT_UINT32_BOX, XLT_SINT16_BOX, XLT_SINT32_BOX,
    XLT_UBYTE_ARRAY, XLT_UINT16_ARRAY, XLT_UINT32_ARRAY, XLT_SINT16_ARRAY, XLT_SINT32_ARRAY,
    XLT_DATALENGTH, XLT_DATALENGTHBYTE, XLT_ATTR_UBYTE, XLT_ATTR_UINT16,
    XLT_REAL32, XLT_REAL32_XY,
    XLT_COUNT
};
extern const BYTE g_abXLTypeTag[XLT_COUNT];

/* ---- operators: the system's own enumeration, index into the code table ----- */
enum {
    XLOP_BeginSession = 0, XLOP_EndSession = 1, XLOP_BeginPage = 2, XLOP_EndPage = 3,
    XLOP_VendorUniqueOld = 4, XLOP_Comment = 5, XLOP_OpenDataSource = 6,
    XLOP_CloseDataSource = 7, XLOP_EchoComment = 8, XLOP_Query = 9, XLOP_Diagnostic3 = 10,
    XLOP_BeginFontHeader = 23, XLOP_ReadFontHeader = 24, XLOP_EndFontHeader = 25,
    XLOP_BeginChar = 27, XLOP_ReadChar = 28, XLOP_EndChar = 30, XLOP_RemoveFont = 31,
    XLOP_BeginStream = 41, XLOP_ReadStream = 42, XLOP_EndStream = 43, XLOP_ExecStream = 44,
    XLOP_PopGS = 45, XLOP_PushGS = 46, XLOP_SetClipReplace = 47, XLOP_SetBrushSource = 48,
    XLOP_SetCharAngle = 57, XLOP_SetCharScale = 58, XLOP_SetCharAttributes = 59,
    XLOP_SetCharShear = 60, XLOP_SetClipIntersect = 71, XLOP_SetClipRectangle = 72,
    XLOP_SetClipToPage = 73, XLOP_SetColorSpace = 74, XLOP_SetCursor = 81,
    XLOP_SetCursorRel = 82, XLOP_SetHalftoneMethod = 84, XLOP_SetFillMode = 85,
    XLOP_SetFont = 86, XLOP_SetLineDash = 87, XLOP_SetLineCap = 88, XLOP_SetLineJoin = 89,
    XLOP_SetMiterLimit = 90, XLOP_SetPageDefaultCTM = 91, XLOP_SetPageOrigin = 92,
    XLOP_SetPageRotation = 93, XLOP_SetPageScale = 94, XLOP_SetPaintTxMode = 95,
    XLOP_SetPenSource = 96, XLOP_SetPenWidth = 105, XLOP_SetROP = 106,
    XLOP_SetSourceTxMode = 107, XLOP_SetCharBoldValue = 108, XLOP_SetClipMode = 109,
    XLOP_SetPathToClip = 110, XLOP_SetCharSubMode = 111, XLOP_CloseSubPath = 112,
    XLOP_NewPath = 114, XLOP_PaintPath = 115, XLOP_ArcPath = 118, XLOP_BezierPath = 120,
    XLOP_BezierRelPath = 122, XLOP_Chord = 124, XLOP_ChordPath = 125, XLOP_Ellipse = 126,
    XLOP_EllipsePath = 127, XLOP_LinePath = 128, XLOP_LineRelPath = 129, XLOP_Pie = 130,
    XLOP_PiePath = 131, XLOP_Rectangle = 132, XLOP_RectanglePath = 133,
    XLOP_RoundRectangle = 134, XLOP_RoundRectanglePath = 135, XLOP_Text = 142,
    XLOP_TextPath = 143, XLOP_Op0xAA = 144, XLOP_BeginImage = 145, XLOP_ReadImage = 146,
    XLOP_EndImage = 147, XLOP_BeginRastPattern = 153, XLOP_ReadRastPattern = 154,
    XLOP_EndRastPattern = 158, XLOP_BeginScan = 159, XLOP_EndScan = 161,
    XLOP_ScanLineRel = 162, XLOP_RemoveStream = 163, XLOP_VendorUnique = 164,
    XLOP_COUNT = 165
};
#define XLOP_NONE 0xFF
extern const BYTE g_abXLOpCode[XLOP_COUNT];

/* ---- attribute ids ----------------------------------------------------------- */
enum {
    XLA_PaletteDepth = 0x02, XLA_ColorSpace = 0x03, XLA_NullBrush = 0x04, XLA_NullPen = 0x05,
    XLA_PaletteData = 0x06, XLA_PatternSelectID = 0x08, XLA_GrayLevel = 0x09,
    XLA_RGBColor = 0x0B, XLA_MediaSize = 0x25, XLA_MediaSource = 0x26, XLA_MediaType = 0x27,
    XLA_Orientation = 0x28, XLA_PageAngle = 0x29, XLA_PageOrigin = 0x2A, XLA_PageScale = 0x2B,
    XLA_ROP3 = 0x2C, XLA_TxMode = 0x2D, XLA_PageCopies = 0x31, XLA_SimplexPageMode = 0x34,
    XLA_DuplexPageMode = 0x35, XLA_BoundingBox = 0x42, XLA_DashOffset = 0x43,
    XLA_EndPoint = 0x45, XLA_FillMode = 0x46, XLA_LineDashStyle = 0x4A, XLA_PenWidth = 0x4B,
    XLA_Point = 0x4C, XLA_NumberOfPoints = 0x4D, XLA_SolidLine = 0x4E, XLA_PointType = 0x50,
    XLA_LineCapStyle = 0x47, XLA_LineJoinStyle = 0x48,
    XLA_ClipRegion = 0x53, XLA_ClipMode = 0x54, XLA_ColorDepth = 0x62, XLA_BlockHeight = 0x63,
    XLA_ColorMapping = 0x64, XLA_CompressMode = 0x65, XLA_DestinationSize = 0x67,
    XLA_PatternPersistence = 0x68, XLA_PatternDefineID = 0x69, XLA_SourceHeight = 0x6B, XLA_SourceWidth = 0x6C, XLA_StartLine = 0x6D,
    XLA_DataOrg = 0x82, XLA_Measure = 0x86, XLA_SourceType = 0x88,
    XLA_UnitsPerMeasure = 0x89, XLA_StreamName = 0x8B, XLA_ErrorReport = 0x8F
};

/* ---- attribute values: the protocol's enumerations ------------------------------ */
typedef enum { eInch = 0, eMillimeter = 1, eTenthsOfAMillimeter = 2 } XLMEASURE;
typedef enum {
    eNoReporting = 0, eBackChannel = 1, eErrorPage = 2, eBackChAndErrPage = 3,
    eNWBackChannel = 4, eNWErrorPage = 5, eNWBackChAndErrPage = 6
} XLERRORREPORT;
typedef enum { eDefaultDataSource = 0 } XLSOURCETYPE;
typedef enum { eBinaryHighByteFirst = 0, eBinaryLowByteFirst = 1 } XLDATAORG;
typedef enum { eBiLevel = 0, eGray = 1, eRGB = 2, eSRGB = 6 } XLCOLORSPACE;
typedef enum { e1Bit = 0, e4Bit = 1, e8Bit = 2 } XLCOLORDEPTH;           /* also PaletteDepth */
typedef enum { eDirectPixel = 0, eIndexedPixel = 1 } XLCOLORMAPPING;
typedef enum {
    eNoCompression = 0, eRLECompression = 1, eJPEGCompression = 2, eDeltaRowCompression = 3
} XLCOMPRESSMODE;
typedef enum { eNonZeroWinding = 0, eEvenOdd = 1 } XLFILLMODE;         /* also ClipMode */
typedef enum { eInterior = 0, eExterior = 1 } XLCLIPREGION;
typedef enum { eOpaque = 0, eTransparent = 1 } XLTXMODE;
typedef enum { eUByte = 0, eSByte = 1, eUInt16 = 2, eSInt16 = 3 } XLPOINTTYPE;
typedef enum { eButtCap = 0, eRoundCap = 1, eSquareCap = 2, eTriangleCap = 3 } XLLINECAP;
typedef enum { eMiterJoin = 0, eRoundJoin = 1, eBevelJoin = 2, eNoJoin = 3 } XLLINEJOIN;
typedef enum { eTempPattern = 0, ePagePattern = 1, eSessionPattern = 2 } XLPATTERNPERSISTENCE;
typedef enum {
    ePortraitOrientation = 0, eLandscapeOrientation = 1, eReversePortrait = 2, eReverseLandscape = 3
} XLORIENTATION;
typedef enum { eSimplexFrontSide = 0 } XLSIMPLEXPAGEMODE;
typedef enum { eDuplexHorizontalBinding = 0, eDuplexVerticalBinding = 1 } XLDUPLEXPAGEMODE;
typedef enum {
    eDefaultSource = 0, eAutoSelect = 1, eManualFeed = 2, eMultiPurposeTray = 3,
    eUpperCassette = 4, eLowerCassette = 5, eEnvelopeTray = 6, eThirdCassette = 7,
    eTray5 = 255                /* the command file's name for the fifth tray */
} XLMEDIASOURCE;
/* MediaSize of a page whose paper the command file does not name. */
#define XLMEDIASIZE_UNNAMED 50

typedef struct _XLPOINT16 { SHORT x, y; } XLPOINT16;
typedef struct _XLBOX16 { SHORT left, top, right, bottom; } XLBOX16;

/* ---- what the control side hands in ------------------------------------------- */

/* Page-content flags */
#define XLPC_TEXT          0x0001
#define XLPC_IMAGE         0x0002
#define XLPC_CLOSESUBPATH  0x0004
#define XLPC_PAINTPATH     0x0008
#define XLPC_BEZIERPATH    0x0020
#define XLPC_LINEPATH      0x0040
#define XLPC_BEZIERRELPATH 0x0080
#define XLPC_LINERELPATH   0x0100
#define XLPC_RECTANGLEPATH 0x0400
#define XLPC_RECTANGLE     0x1000

/* The clip of the page's area that every clip of the page lies under. */
typedef enum _XLPAGECLIPKIND {
    XLPAGECLIP_PAGE = 0,        /* the page itself: SetClipToPage */
    XLPAGECLIP_AREA = 1,        /* the area 0, 0, cx, cy, set again under every new clip */
    XLPAGECLIP_AREA_ONCE = 2    /* the area 0, 0, cx, cy, set with the page clip only (posters) */
} XLPAGECLIPKIND;

typedef struct _XLPAGECLIP {
    DWORD dwKind;               /* XLPAGECLIPKIND */
    WORD cx, cy;                /* dots */
} XLPAGECLIP;

/* Longest text of a command-file variant that BeginPage reads. */
#define XL_VARIANT_TEXT_MAX 512

/* What the control side tells XL_WriteBeginPage about one page. The texts
 * are the BeginPage variants of the command description file; each is read
 * up to its terminator or XL_VARIANT_TEXT_MAX characters. */
typedef struct _XLPAGEINFO {
    LONG nSource;               /* input tray id */
    LONG nMediaType;            /* media type id */
    LONG nOrientation;          /* settings code: OEMDEV_ORIENT_PORTRAIT or _LANDSCAPE */
    LONG nDuplex;               /* settings code: OEMDEV_DUPLEX_SIMPLEX, ... */
    BOOL bRotate180;
    BOOL bLongEdgeBinding;      /* the binding lies on the page's long edge */
    BOOL bSidesGroup;           /* the command file has a "BP_DoubleSides" group */
    WORD wPaperId;              /* the output paper id; OEMDEV_PAPER_USER keeps the unnamed size */
    LPCSTR pszTrayText;         /* "BP_InTray" variant of the tray's keyword, or null */
    LPCSTR pszPaperText;        /* "BP_OutPaperSize" variant of the paper or tab paper, or null */
    LPCSTR pszMediaText;        /* "BP_MediaType" variant of the media type's keyword, or null */
} XLPAGEINFO;

/* ---- the encoder's state ---------------------------------------------------------- */

/* Copy of one record of the clip path written last. */
typedef struct _XLCLIPREC {
    BYTE *pb;                   /* the record's FIX points */
    DWORD cb;
} XLCLIPREC;

typedef struct _XLENC {
    XLSINK *pSink;              /* every byte goes here */
    /* told by the control side */
    DWORD dwResX, dwResY;       /* dots per inch */
    BOOL bGreyOutput;           /* pen and brush colours go out as grey levels */
    BOOL bStopBlankPaper;       /* the path writers record their page-content bits */
    DWORD bWatermarkDraw;       /* the watermark is being drawn */
    DWORD bTabDraw;             /* a tab sheet is being drawn: clips are ignored */
    SHORT sOriginX, sOriginY;   /* page origin */
    XLPAGECLIP pageClip;
    /* images: the compression (XLCOMPRESSMODE, or -1 for run-length), the
     * JPEG sampling (JPEG_SAMPLING_*) and quality */
    LONG nCompressMethod;
    LONG nJpegSampling;
    LONG nJpegQuality;
    BOOL bDeltaRowAllowed;      /* the device's protocol reads delta-row images */
    /* Loads the JPEG encoder module for one image, as the control side
     * binds it (beside the rendering core, inside its activation context);
     * the image writer frees it with FreeLibrary.  Null: no encoder. */
    HMODULE (*pfnLoadJpegModule)(void);
    /* pure black, forms, magnified patterns, the background watermark */
    BOOL bPrintBlack;           /* grey levels other than white print black */
    LONG nPrintBlack;           /* 1: the images too */
    BOOL bOverlay;              /* an overlay is printed */
    BOOL bCreateForm;           /* the job creates an overlay form */
    BOOL bColorPattern;         /* patterns are drawn four times their size */
    BOOL bWmkBackground;        /* the watermark lies behind the page (a brush of its own) */
    COLORREF crWmkColor;        /* the watermark's colour */
    LONG nWmkDrawType;          /* the description's watermark drawing type */
    /* kept by the encoder; the sequencer reads the page state and sets the
     * whole-sheet flag and the copy override */
    DWORD dwContentFlags;
    XLGSCACHE gs;
    LONG nLastMediaSource;
    LONG nLastMediaType;
    LONG nLastSides;
    LONG nLastSidesWritten;
    LONG nLastOrientation;
    LONG nLastCopies;
    DWORD dwSheetSides;
    DWORD dwTotalSides;
    DWORD bWholeSheet;
    WORD wCopyOverride;         /* 0: none */
    DWORD cClipRecs;            /* the clip-path copy */
    XLCLIPREC *pClipRecs;
    BYTE *pClipExtra;
    HMODULE hJpegModule;        /* the JPEG encoder while an image is encoded */
} XLENC;

/* A zero state writing into pSink (the caches as after the PDEV reset). */
void XL_EncInit(XLENC *pe, XLSINK *pSink);
/* Frees what the state owns (cache copies, clip-path copy). */
void XL_EncFree(XLENC *pe);
/* TRUE while the sink has no error. */
BOOL XL_EncOk(const XLENC *pe);

/* ---- stream encoding ---------------------------------------------------------- */

/* A sequence being assembled in the writer's own buffer. */
typedef struct _XLSEQ {
    XLSINK *pSink;
    DWORD cb;
    BYTE ab[1024];
} XLSEQ;

void XlSeqInit(XLSEQ *q, XLENC *pe);
/* Bytes that do not all fit the buffer: it is handed to the sink each time
 * it is full, and the bytes go on in order. */
void XlSeqBytesSpill(XLSEQ *q, const void *pv, DWORD cb);
/* The writers below copy into the buffer while there is room (the common
 * case, inline); only a sequence that fills the buffer goes through the
 * spill. */
inline void XlSeqBytes(XLSEQ *q, const void *pv, DWORD cb)
{
    if (cb <= sizeof(q->ab) - q->cb) {
        if (cb)
            memcpy(q->ab + q->cb, pv, cb);
        q->cb += cb;
    } else {
        XlSeqBytesSpill(q, pv, cb);
    }
}
inline void XlSeqByte(XLSEQ *q, BYTE b)
{
    if (q->cb < sizeof(q->ab))
        q->ab[q->cb++] = b;
    else
        XlSeqBytesSpill(q, &b, 1);
}
inline void XlSeqU16(XLSEQ *q, WORD v)           /* raw, no tag */
{
    BYTE b[2] = {(BYTE)v, (BYTE)(v >> 8)};
    XlSeqBytes(q, b, 2);
}
inline void XlSeqU32(XLSEQ *q, DWORD v)          /* raw, no tag */
{
    BYTE b[4] = {(BYTE)v, (BYTE)(v >> 8), (BYTE)(v >> 16), (BYTE)(v >> 24)};
    XlSeqBytes(q, b, 4);
}
void XlSeqUByte(XLSEQ *q, BYTE v);               /* ubyte v */
void XlSeqUInt16(XLSEQ *q, WORD v);
void XlSeqUInt32(XLSEQ *q, DWORD v);
void XlSeqSInt16(XLSEQ *q, SHORT v);
void XlSeqReal32(XLSEQ *q, DWORD bits);
void XlSeqUInt16XY(XLSEQ *q, WORD x, WORD y);
void XlSeqSInt16XY(XLSEQ *q, SHORT x, SHORT y);
void XlSeqReal32XY(XLSEQ *q, DWORD xbits, DWORD ybits);
void XlSeqUInt16Box(XLSEQ *q, WORD l, WORD t, WORD r, WORD b);
void XlSeqSInt16Box(XLSEQ *q, SHORT l, SHORT t, SHORT r, SHORT b);
void XlSeqUByteArray(XLSEQ *q, const BYTE *pb, WORD n);
void XlSeqUInt16Array(XLSEQ *q, const WORD *pw, WORD n);
void XlSeqSInt16Array(XLSEQ *q, const SHORT *ps, WORD n);
void XlSeqAttr(XLSEQ *q, BYTE id);               /* 0xF8, id */
void XlSeqOp(XLSEQ *q, int op);                  /* the operator's byte; XLERR_OPERATOR without one */
void XlSeqDataLength(XLSEQ *q, DWORD n);         /* 0xFB n or 0xFA n */
/* Hands the sequence to the sink; FALSE (nothing written) when the sink has an error. */
BOOL XlSeqFlush(XLSEQ *q);
/* A sequence of its own: what append writes of args, handed to the sink. */
template <class... P, class... A> BOOL XlWriteSeq(XLENC *pe, void (*append)(XLSEQ *, P...), A... args)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    append(&q, args...);
    return XlSeqFlush(&q);
}
/* A value (what value writes of args), its attribute and an operator as
 * one sequence. */
template <class... P, class... A>
BOOL XlWriteValueAttrOp(XLENC *pe, BYTE attr, int op, void (*value)(XLSEQ *, P...), A... args)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    value(&q, args...);
    XlSeqAttr(&q, attr);
    XlSeqOp(&q, op);
    return XlSeqFlush(&q);
}

BOOL XL_WriteAttrId(XLENC *pe, BYTE id, BOOL bForm);
BOOL XL_WriteUInt16(XLENC *pe, WORD v);
BOOL XL_WriteUInt16XY(XLENC *pe, WORD x, WORD y);
BOOL XL_WriteReal32XY(XLENC *pe, FLOAT x, FLOAT y);
BOOL XL_WriteUByteArray(XLENC *pe, const BYTE *pb, WORD n);
BOOL XL_WriteUInt16Array(XLENC *pe, const WORD *pw, WORD n);
BOOL XL_WriteSInt16Array(XLENC *pe, const SHORT *ps, WORD n);
/* ubyte value, the attribute, the operator: the form of every operator that
 * takes one byte. */
BOOL XL_WriteByteAttrOperator(XLENC *pe, BYTE value, BYTE attr, int op);
/* One operator alone (job framing: OpenDataSource, PushGS, NewPath, ...). */
BOOL XL_WriteOperator(XLENC *pe, int op);
/* Embedded data: its length prefix, then the bytes. */
BOOL XL_WriteData(XLENC *pe, const void *pv, DWORD cb);

DWORD MillionthsToReal32(LONG lMillionths);
DWORD SwapBytes32(DWORD v);
DWORD IntHypot(LONG a, LONG b);

/* ---- graphics-state cache ------------------------------------------------------ */
void XL_CacheBrushSource(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb);
BOOL XL_IsBrushSourceCached(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb);
void XL_CachePenSource(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb);
BOOL XL_IsPenSourceCached(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb);
void XL_ResetColorSpaceCache(XLENC *pe);
void XL_CacheColorSpace(XLENC *pe, BYTE kind, BYTE space, const BYTE *pPal, WORD cbPal);
BOOL XL_IsColorSpaceCached(XLENC *pe, BYTE kind, BYTE space, const BYTE *pPal, WORD cbPal);
void XL_CacheLineDash(XLENC *pe, BYTE kind, const WORD *pDash, WORD count);
BOOL XL_IsLineDashCached(XLENC *pe, BYTE kind, const WORD *pDash, WORD count);
/* The two resets of the cache; bNup: an N-up layout is in force. */
void XL_ResetGSCacheForPdev(XLGSCACHE *gs);
void XL_ResetGSCacheForPage(XLGSCACHE *gs, BOOL bNup);
void XL_FreeGSCache(XLGSCACHE *gs);

/* ---- session and page operators ------------------------------------------------ */
/* The stream header of a protocol class and revision, ") HP-PCL XL;c;r;"
 * with a line feed, the binary stream's little-endian binding. */
BOOL XL_WriteStreamHeader(XLENC *pe, LONG nClass, LONG nRevision);
/* OpenDataSource of the default source, binary with the low byte first. */
BOOL XL_OpenDataSource(XLENC *pe);
BOOL XL_BeginSession(XLENC *pe);
/* MediaSource, Orientation, MediaSize, MediaType, the sides and BeginPage,
 * with the vendor-unique texts of the variants first. */
BOOL XL_WriteBeginPage(XLENC *pe, const XLPAGEINFO *pi);
BOOL XL_EndPage(XLENC *pe, WORD wCopies);
BOOL XL_SetPageOrigin(XLENC *pe);
BOOL XL_SetPageRotation(XLENC *pe, SHORT angle);
BOOL XL_SetPageScale(XLENC *pe, LONG xScale, LONG yScale);
/* XLERR_LENGTH for a name longer than 65,535 characters. */
BOOL XL_ExecStream(XLENC *pe, LPCSTR pszName);
BOOL XL_VendorUnique(XLENC *pe, LPCSTR pszText);
BOOL XL_IsVduString(LPCSTR psz);
DWORD ParseUIntA(LPCSTR psz);

/* ---- drawing state ----------------------------------------------------------- */
BOOL XL_SetColorSpace(XLENC *pe, BYTE space, const BYTE *pPal, WORD cbPal);
BOOL XL_SetPenSource(XLENC *pe, const BYTE *pColor, BOOL bNull);
BOOL XL_SetBrushSource(XLENC *pe, const BYTE *pColor, SHORT patternId, BOOL bNull);
BOOL XL_SelectPattern(XLENC *pe, SHORT patternId);
BOOL XL_SetLineDash(XLENC *pe, const WORD *pDash, WORD count);
BOOL XL_SetLineDashStyle(XLENC *pe, int penStyle, const WORD *pCustom, WORD count);
BOOL XL_SetPenWidth(XLENC *pe, SHORT width);
BOOL XL_SetFillMode(XLENC *pe, BYTE mode);
BOOL XL_SetROP(XLENC *pe, DWORD rop3);
BOOL XL_WriteSetROP(XLENC *pe, BYTE rop);
BOOL XL_SetPaintTxMode(XLENC *pe, BYTE mode);
BOOL XL_SetSourceTxMode(XLENC *pe, BYTE mode);
DWORD ConvRop2ToRop3(DWORD rop2);
BOOL IsVisibleDrawing(XLENC *pe);
BOOL HasNonWhitePixels(const BYTE *pb, DWORD bpp, DWORD cBits);
BOOL HasVisibleIndexedPixels(XLENC *pe, const BYTE *pb, DWORD cb, BYTE space,
                             const BYTE *pPal, DWORD cbPal, int depthCode, DWORD cBits);
BOOL UpdateBlankPatternList(XLENC *pe, WORD patternId, BOOL bAdd);

/* ---- paths and clipping -------------------------------------------------------- */
BOOL XL_SetCursor(XLENC *pe, LONG x, LONG y);
BOOL XL_LinePath(XLENC *pe, WORD count, const XLPOINT16 *ppt);
BOOL XL_BezierPath(XLENC *pe, WORD count, const XLPOINT16 *ppt);
BOOL XL_LineRelPath(XLENC *pe, WORD count, const XLPOINT16 *ppt, BYTE type);
BOOL XL_BezierRelPath(XLENC *pe, WORD count, const XLPOINT16 *ppt, BYTE type);
BOOL XL_RectanglePath(XLENC *pe, const XLBOX16 *box);
BOOL XL_RectanglePathU16(XLENC *pe, WORD l, WORD t, WORD r, WORD b);
BOOL XL_Rectangle(XLENC *pe, const XLBOX16 *box);
BOOL XL_CloseSubPath(XLENC *pe);
BOOL XL_PaintPath(XLENC *pe);
/* Writes a PATHOBJ. Coordinates beyond the device's 16-bit range are
 * clipped to it along their segments; FALSE (XLERR_ALLOC) when the point
 * buffer cannot be had. */
BOOL WritePathObj(XLENC *pe, PATHOBJ *ppo, BOOL bAsClip);
/* Makes count points relative in place, each to the end of the segment
 * before it (a line's segment is one point, a Bezier curve's three), the
 * first to start; answers the smallest type that holds every offset
 * (eSByte or eSInt16). */
BYTE MakeRelative(XLPOINT16 *ppt, XLPOINT16 start, WORD count, bool bezier);
BOOL XL_SetClipMode(XLENC *pe, BYTE mode);
BOOL XL_SetClipIntersect(XLENC *pe);
BOOL XL_SetClipRectangle(XLENC *pe, SHORT l, SHORT t, SHORT r, SHORT b);
BOOL XL_SetClipRectangleU16(XLENC *pe, WORD w, WORD h);
BOOL XL_SetClipReplace(XLENC *pe);
/* The clip of the page's area (pageClip), once per page. */
BOOL XL_SetPageClip(XLENC *pe);
BOOL XL_IntersectPageClip(XLENC *pe);
/* Forgets the clip of the last drawing call, the clip-path copy and the
 * page clip, so that the next clip is sent whatever was in force on the
 * page before. The page sequencer calls it at the start of each page. */
void XL_ForgetClip(XLENC *pe);

/* ---- a stored page body ------------------------------------------------------------ */
/* What the check of a stored page body (an overlay form's: the operators of
 * one page's content, without BeginPage and EndPage) found. */
typedef enum _XLBODYCHECK {
    XLBODY_WHOLE = 0,  /* operators of this encoder's grammar, ending where the body ends */
    XLBODY_EMPTY,      /* no byte at all */
    XLBODY_CUT,        /* it ends inside a value, an operator's attribute list or its data */
    XLBODY_GARBLED,    /* a byte that begins nothing the encoder writes where it stands */
    XLBODY_BADDATA     /* an image's or pattern's data does not decode into its rows */
} XLBODYCHECK;
/* Reads up to cb bytes of a body from dwOffset into pv: the count read (0:
 * none, or the read failed). */
typedef DWORD (*PFN_XLBODYREAD)(void *pContext, DWORD dwOffset, void *pv, DWORD cb);
/* Reads cbBody bytes through with the PCL XL reader (xlread/xlread.h):
 * data-type tags, values, array lengths and attribute ids of this encoder,
 * each value with its attribute id (only the vendor's operator takes them
 * loose), operators of its table other than those of sessions, pages, data
 * sources and streams, embedded data right after its operator and inside
 * the body (an image's, a raster pattern's, a font header's and a
 * character's reading operators always have it), and the body's end just
 * after an operator or its data.  Each image and raster pattern is read as
 * the device reads it: its blocks decoded into rows of the size its Begin
 * operator and the colour space in force give (uncompressed, run-length,
 * delta row; a JPEG block's frame and end checked), every row of it read
 * before its End operator, and none left open at the body's end (a cut).
 * *pdwAt (when given) gets the body offset of the byte at fault (for a cut,
 * of the operator's attribute list or the operator whose data is cut; for
 * data that does not decode, of the operator that reads it or ends it). */
XLBODYCHECK XlCheckPageBody(PFN_XLBODYREAD pfnRead, void *pContext, DWORD cbBody, DWORD *pdwAt);

/* ---- raster compression ---------------------------------------------------------- */
DWORD CompressFirstDeltaRow(const BYTE *pRow, BYTE *pOut, DWORD n);
DWORD CompressDeltaRow(const BYTE *pRow, const BYTE *pSeed, BYTE *pOut, DWORD n);
DWORD CompressRunLength(BYTE *pOut, const BYTE *pRow, DWORD n);

/* ---- clip of a drawing call --------------------------------------------------------- */
/* FALSE only when the sink has an error. */
BOOL ApplyClipObj(XLENC *pe, CLIPOBJ *pco);
void FreeClipPathCopy(XLENC *pe);

/* ---- image and raster-pattern operators ------------------------------------------ */

/* Pixel format codes: the engine's bitmap formats (BMF_1BPP 1, BMF_4BPP 2,
 * BMF_8BPP 3, BMF_24BPP 5); the ColorDepth written is e1Bit, e4Bit, e8Bit
 * and e8Bit (per component). */
BOOL XL_BeginImage(XLENC *pe, WORD srcWidth, WORD srcHeight, ULONG fmtCode, BYTE mapping,
                   LONG left, LONG top, LONG right, LONG bottom);
BOOL XL_ReadImage(XLENC *pe, const BYTE *pb, WORD startLine, WORD blockHeight, DWORD cb, BYTE compress);
/* Records the brush source "pattern just defined". */
BOOL XL_BeginRastPattern(XLENC *pe, SHORT patternId, WORD srcWidth, WORD srcHeight, WORD dstWidth,
                         WORD dstHeight, ULONG fmtCode, BYTE mapping);
/* Under the cache's pattern id, drawn at its size or, with magnified
 * patterns, four times it. */
BOOL XL_BeginBrushRastPattern(XLENC *pe, WORD width, WORD height, ULONG fmtCode, BYTE mapping);
/* As XL_ReadImage; the code 0xFE goes out as delta row. */
BOOL XL_ReadRastPattern(XLENC *pe, const BYTE *pb, WORD startLine, WORD blockHeight, DWORD cb, BYTE compress);
/* EndRastPattern, then the cache's pattern id selected as the brush (the
 * cache is not told). */
BOOL XL_EndRastPatternSelect(XLENC *pe);
/* The whole definition of a 1-bit indexed pattern of cb bytes (cb / height
 * bytes a row, each row padded to 4 bytes), drawn 8 x 8 or, with magnified
 * patterns, 32 x 32. */
BOOL XL_DefinePattern(XLENC *pe, SHORT patternId, const BYTE *pb, DWORD cb, WORD width, WORD height);

/* ---- brushes and pens --------------------------------------------------------------- */

/* What DrvRealizeBrush tells BuildRealizedBrush about a brush. */
#define XLBD_SOLID   0
#define XLBD_NULL    1
#define XLBD_HATCH   2
#define XLBD_PATTERN 3

typedef struct _XLBRUSHDESC {
    SHORT sPatternId;           /* low 16 bits of the pattern surface's iUniq (-2 for 0); 0 solid */
    WORD wKind;                 /* XLBD_* */
    DWORD dwColor;              /* foreground or solid colour (translated) */
    WORD wHatch;                /* HS_HORIZONTAL .. HS_DIAGCROSS */
    DWORD dwBkColor;            /* background colour (translated) */
} XLBRUSHDESC;

/* Kinds of a realised brush. */
#define XLRB_SOLID_DARK  1
#define XLRB_SOLID       11
#define XLRB_NULL        (-1)
#define XLRB_HATCH       21
#define XLRB_PATTERN     22

/* Colour-table word: bit 1 set when a colour table follows. */
#define XLRB_TABLE 0x2

/* The realised brush: this header, the pattern bits (rows padded to 4
 * bytes, in the pattern surface's memory order), then the colour table of
 * 32-bit entries at dwColorTableOffset. DrvRealizeBrush allocates it
 * through the engine and fills the bits, the table and the fields after
 * the cell size; the table holds at least as many entries as the
 * colour-table word says (entries it has no colour for are white). */
typedef struct _XLRBRUSH {
    DWORD dwValid;              /* 1 once built; 0: ApplyBrush ignores it */
    SHORT sPatternId;
    SHORT sKind;                /* XLRB_* */
    SHORT sHatch;               /* 1-6 for hatches, -1 null, else 0 */
    SHORT sReserved;
    DWORD dwColor;              /* 0xFFFFFFFF for the null brush */
    DWORD dwBkColor;
    BYTE cxCell, cyCell;
    DWORD dwColorTable;         /* entry count | XLRB_TABLE when a table follows */
    DWORD dwColorTableOffset;   /* from the start of the record */
    LONG cxPattern, cyPattern;  /* pixels */
    DWORD iBitmapFormat;        /* BMF_1BPP, BMF_4BPP, BMF_8BPP or BMF_24BPP */
    DWORD flFlags;              /* the pattern surface's bitmap flags; bit 0: rows run top-down */
} XLRBRUSH;

/* The pen of a stroke. */
#define XLPEN_MAXDASH 20
typedef struct _XLPENDESC {
    BYTE byDashKind;            /* XLDASH_SOLID or XLDASH_ARRAY */
    LONG lWidth;
    LONG alDash[XLPEN_MAXDASH];
    DWORD cDash;
} XLPENDESC;

/* Grey level of a colour (red in the low byte). */
BYTE XL_GreyLevel(COLORREF cr);

/* sizeof(XLRBRUSH) when prb is null; else fills the header and answers 1. */
DWORD BuildRealizedBrush(XLENC *pe, const XLBRUSHDESC *pbd, XLRBRUSH *prb);
/* bMode 1: pure black may apply (fills, paints, text). 0 when a null pen
 * was set, else 1. */
BOOL ApplyPen(XLENC *pe, LINEATTRS *pla, BRUSHOBJ *pbo, XFORMOBJ *pxo, DWORD dwMode);
/* 0 for a null BRUSHOBJ or a pattern that could not be written, else 1. */
BOOL ApplyBrush(XLENC *pe, BRUSHOBJ *pbo, DWORD dwMode);
/* 0 without a pen description, else 1. */
BOOL ConvertLineAttrs(XLENC *pe, const LINEATTRS *pla, XFORMOBJ *pxo, XLPENDESC *ppd);
BOOL WriteWmkBackgroundPattern(XLENC *pe);

/* ---- raster images ---------------------------------------------------------------- */
/* Bits per pixel of a surface format (BMF_*); 0 for a format without a
 * fixed pixel size. */
DWORD BitsOfFormat(ULONG iBitmapFormat);

/* Row conversion flags of a 16-, 24- or 32-bpp source. */
#define XLCONV_XLATE 0x2        /* through the colour translation */
#define XLCONV_SWAPRB 0x4       /* bytes 2, 1, 0 of each pixel */
#define XLCONV_FIRST3 0x8       /* bytes 0, 1, 2 of each 32-bit pixel */

/* The blit workers; FALSE when the clip cannot be applied or a temporary
 * bitmap cannot be made. */
BOOL StretchBltImage(XLENC *pe, CLIPOBJ *pco, SURFOBJ *psoSrc, const SIZEL *psizSrc, const POINTL *pptlSrc,
                     const RECTL *prclDst, XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                     BRUSHOBJ *pbo, ROP4 rop4, BOOL bSkipClip, BOOL bOwnBitmap);
BOOL BitBltImage(XLENC *pe, SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                 XLATEOBJ *pxlo, const RECTL *prclDst, const POINTL *pptlSrc, const POINTL *pptlMask,
                 BRUSHOBJ *pbo, const POINTL *pptlBrush, ROP4 rop4);
/* A bitmap the driver draws itself a band of rows at a time into one small
 * surface, so that a large picture never needs a bitmap of its own size:
 * pso has the picture's width and nRows rows; pfnDraw draws the picture's
 * rows [yTop, yTop + cRows) into the surface's first cRows rows (FALSE when
 * it could not; the rows are then as it left them).  yDrawn and cDrawn
 * tell which rows the surface holds (cDrawn 0: none yet), so a caller may
 * draw the first band itself before anything is written. */
typedef struct tagXLBANDSOURCE {
    SURFOBJ *pso;
    LONG nRows;
    LONG cyImage; /* rows of the whole picture */
    BOOL (*pfnDraw)(void *pv, LONG yTop, LONG cRows);
    void *pv;
    LONG yDrawn, cDrawn;
    /* Optional: row y of the picture where the picture keeps its rows
     * itself (the same pointer for rows alike); the bands are then drawn
     * only for a grey copy. */
    const BYTE *(*pfnRow)(void *pv, LONG y);
} XLBANDSOURCE;
/* StretchBltImage of such a picture, of its own size at the destination
 * rectangle, as the driver's own bitmap with the copy ROP: the same bytes as
 * StretchBltImage of one bitmap of the whole picture.  FALSE when the clip
 * cannot be applied, the grey band cannot be made, or a band could not be
 * drawn (the image is then written whole all the same). */
BOOL StretchBltBands(XLENC *pe, CLIPOBJ *pco, XLBANDSOURCE *pSrc, const RECTL *prclDst, BOOL bSkipClip);
/* The image writer: the source area of size *psiz at *pptlSrc (null: 0, 0)
 * to the destination rectangle. */
BOOL WriteImage(XLENC *pe, CLIPOBJ *pco, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc,
                const RECTL *prclDst, XLATEOBJ *pxlo, BOOL bBitBlt, BOOL bOwnBitmap);
/* One image as a single JPEG block through the JPEG encoder module; FALSE,
 * with nothing written, when anything fails. */
BOOL WriteJpegImage(XLENC *pe, SURFOBJ *pso, const POINTL *pptlSrc, const SIZEL *psiz, DWORD srcBpp,
                    ULONG fmtCode, BYTE mapping, const RECTL *prclDst, DWORD dwConv, BYTE quality,
                    BYTE sampling);
/* The compression an image goes out with: eJPEGCompression, eDeltaRowCompression
 * or eRLECompression (run-length, uncompressed where it does not pay). */
LONG XL_ChooseImageMethod(const XLENC *pe, LONG width, LONG height, DWORD bitsPerPixel, BOOL bBitBlt);
/* An 8-bpp grey (or black-and-white) copy of the source area into an 8-bpp
 * bitmap, at the source's coordinates. */
BOOL ConvBitmapToGray(XLENC *pe, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, XLATEOBJ *pxlo,
                      SURFOBJ *psoGrey);
BOOL ConvBitmapToBlack(XLENC *pe, SURFOBJ *pso, const SIZEL *psiz, const POINTL *pptlSrc, XLATEOBJ *pxlo,
                       SURFOBJ *psoGrey);
DWORD GetRowConversion(XLATEOBJ *pxlo, DWORD srcBpp, BOOL bOwnBitmap);
void ShiftRowBits(const BYTE *pSrc, BYTE *pDst, DWORD cBits, DWORD shift);
void ConvertRowToRgb(const BYTE *pSrc, BYTE *pDst, XLATEOBJ *pxlo, DWORD dwConv, DWORD srcBpp, DWORD cPixels);
/* TRUE when a pixel of the parameter block's rows is not white. */
BOOL HasNonWhiteJpegSource(XLENC *pe, const JPEGPARAM *pjp, DWORD bpp);
