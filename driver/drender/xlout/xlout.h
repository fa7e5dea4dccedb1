/* The PCL XL encoder: code tables, value writers, the graphics-state cache
 * operations and the operator writers of sessions, pages, drawing state,
 * paths and clipping, the raster row compressors and the clip of a drawing
 * call. Every byte goes through WriteOutputData; every writer assembles its
 * sequence in a buffer of its own call. The stream is little-endian. */
#pragma once
#include "pdddi.h"
#include "control/xlpdev.h"

/* Memory of the rendering core: zero-filled on request; freed with
 * XlFreeMem (null is allowed). */
void *XlAllocMem(SIZE_T cb, BOOL bZero);
void XlFreeMem(void *pv);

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
    XLA_ClipRegion = 0x53, XLA_ClipMode = 0x54, XLA_DataOrg = 0x82, XLA_Measure = 0x86,
    XLA_SourceType = 0x88, XLA_UnitsPerMeasure = 0x89, XLA_StreamName = 0x8B,
    XLA_ErrorReport = 0x8F
};

/* Point types of the relative path forms. */
#define XLPT_SBYTE 1
#define XLPT_SINT16 3

typedef struct _XLPOINT16 { SHORT x, y; } XLPOINT16;
typedef struct _XLBOX16 { SHORT left, top, right, bottom; } XLBOX16;

/* ---- stream encoding ---------------------------------------------------------- */

/* A sequence being assembled in the writer's own buffer. */
typedef struct _XLSEQ {
    XLPDEV *pdev;
    DWORD cb;
    BYTE ab[1024];
} XLSEQ;

void XlSeqInit(XLSEQ *q, XLPDEV *pdev);
void XlSeqBytes(XLSEQ *q, const void *pv, DWORD cb);
void XlSeqByte(XLSEQ *q, BYTE b);
void XlSeqU16(XLSEQ *q, WORD v);                 /* raw, no tag */
void XlSeqU32(XLSEQ *q, DWORD v);                /* raw, no tag */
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
void XlSeqOp(XLSEQ *q, int op);                  /* the operator's byte */
void XlSeqDataLength(XLSEQ *q, DWORD n);         /* 0xFB n or 0xFA n */
void XlSeqFlush(XLSEQ *q);                       /* hands the sequence to the sink */

void XL_WriteAttrId(XLPDEV *pdev, BYTE id, BOOL bForm);
void XL_WriteUInt16(XLPDEV *pdev, WORD v);
void XL_WriteUInt16XY(XLPDEV *pdev, WORD x, WORD y);
void XL_WriteReal32XY(XLPDEV *pdev, FLOAT x, FLOAT y);
void XL_WriteUByteArray(XLPDEV *pdev, const BYTE *pb, WORD n);
void XL_WriteUInt16Array(XLPDEV *pdev, const WORD *pw, WORD n);
void XL_WriteSInt16Array(XLPDEV *pdev, const SHORT *ps, WORD n);
/* One operator alone (job framing: OpenDataSource, PushGS, NewPath, ...). */
void XL_WriteOperator(XLPDEV *pdev, int op);
/* Embedded data: its length prefix, then the bytes. */
void XL_WriteData(XLPDEV *pdev, const void *pv, DWORD cb);

DWORD MillionthsToReal32(LONG lMillionths);
DWORD SwapBytes32(DWORD v);
DWORD IntHypot(LONG a, LONG b);

/* ---- graphics-state cache ------------------------------------------------------ */
void XL_CacheBrushSource(XLPDEV *pdev, BYTE kind, const BYTE *pb, WORD cb);
BOOL XL_IsBrushSourceCached(XLPDEV *pdev, BYTE kind, const BYTE *pb, WORD cb);
void XL_CachePenSource(XLPDEV *pdev, BYTE kind, const BYTE *pb, WORD cb);
BOOL XL_IsPenSourceCached(XLPDEV *pdev, BYTE kind, const BYTE *pb, WORD cb);
void XL_ResetColorSpaceCache(XLPDEV *pdev);
void XL_CacheColorSpace(XLPDEV *pdev, BYTE kind, BYTE space, const BYTE *pPal, WORD cbPal);
BOOL XL_IsColorSpaceCached(XLPDEV *pdev, BYTE kind, BYTE space, const BYTE *pPal, WORD cbPal);
void XL_CacheLineDash(XLPDEV *pdev, BYTE kind, const WORD *pDash, WORD count);
BOOL XL_IsLineDashCached(XLPDEV *pdev, BYTE kind, const WORD *pDash, WORD count);
/* The two resets of the cache; bNup: an N-up layout is in force. */
void XL_ResetGSCacheForPdev(XLGSCACHE *gs);
void XL_ResetGSCacheForPage(XLGSCACHE *gs, BOOL bNup);
void XL_FreeGSCache(XLGSCACHE *gs);

/* ---- session and page operators ------------------------------------------------ */
void XL_BeginSession(XLPDEV *pdev);
void XL_BeginCurrentPage(XLPDEV *pdev);
void XL_BeginPage(XLPDEV *pdev, PAGESNAPSHOT *ps);
void XL_EndPage(XLPDEV *pdev, WORD wCopies);
void XL_SetPageOrigin(XLPDEV *pdev);
void XL_SetPageRotation(XLPDEV *pdev, SHORT angle);
void XL_SetPageScale(XLPDEV *pdev, LONG xScale, LONG yScale);
void XL_ExecStream(XLPDEV *pdev, LPCSTR pszName);
void XL_VendorUnique(XLPDEV *pdev, LPCSTR pszText);
BOOL XL_IsVduString(LPCSTR psz);
DWORD ParseUIntA(LPCSTR psz);
int FindCmdVariant(const CMDVARIANT *pVariants, LPCSTR pszName);
const CMDVARIANT *FindBeginPageGroup(XLPDEV *pdev, LPCSTR pszGroup);

/* ---- drawing state ----------------------------------------------------------- */
void XL_SetColorSpace(XLPDEV *pdev, BYTE space, const BYTE *pPal, WORD cbPal);
void XL_SetPenSource(XLPDEV *pdev, const BYTE *pColor, BOOL bNull);
void XL_SetBrushSource(XLPDEV *pdev, const BYTE *pColor, SHORT patternId, BOOL bNull);
void XL_SelectPattern(XLPDEV *pdev, SHORT patternId);
void XL_SetLineDash(XLPDEV *pdev, const WORD *pDash, WORD count);
void XL_SetLineDashStyle(XLPDEV *pdev, int penStyle, const WORD *pCustom, WORD count);
void XL_SetPenWidth(XLPDEV *pdev, SHORT width);
void XL_SetFillMode(XLPDEV *pdev, BYTE mode);
void XL_SetROP(XLPDEV *pdev, DWORD rop3);
void XL_WriteSetROP(XLPDEV *pdev, BYTE rop);
void XL_SetPaintTxMode(XLPDEV *pdev, BYTE mode);
void XL_SetSourceTxMode(XLPDEV *pdev, BYTE mode);
DWORD ConvRop2ToRop3(DWORD rop2);
BOOL IsVisibleDrawing(XLPDEV *pdev);
BOOL HasNonWhitePixels(const BYTE *pb, DWORD bpp, DWORD cBits);
BOOL HasVisibleIndexedPixels(XLPDEV *pdev, const BYTE *pb, DWORD cb, BYTE space,
                             const BYTE *pPal, DWORD cbPal, int depthCode, DWORD cBits);
BOOL UpdateBlankPatternList(XLPDEV *pdev, WORD patternId, BOOL bAdd);

/* ---- paths and clipping -------------------------------------------------------- */
void XL_SetCursor(XLPDEV *pdev, LONG x, LONG y);
void XL_LinePath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt);
void XL_BezierPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt);
void XL_LineRelPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt, BYTE type);
void XL_BezierRelPath(XLPDEV *pdev, WORD count, const XLPOINT16 *ppt, BYTE type);
void XL_RectanglePath(XLPDEV *pdev, const XLBOX16 *box);
void XL_RectanglePathU16(XLPDEV *pdev, WORD l, WORD t, WORD r, WORD b);
void XL_Rectangle(XLPDEV *pdev, const XLBOX16 *box);
void XL_CloseSubPath(XLPDEV *pdev);
void XL_PaintPath(XLPDEV *pdev);
BOOL WritePathObj(XLPDEV *pdev, PATHOBJ *ppo, BOOL bAsClip);
BYTE MakeLineRelative(XLPOINT16 *ppt, XLPOINT16 start, WORD count);
BYTE MakeBezierRelative(XLPOINT16 *ppt, XLPOINT16 start, WORD count);
void XL_SetClipMode(XLPDEV *pdev, BYTE mode);
void XL_SetClipIntersect(XLPDEV *pdev);
void XL_SetClipRectangle(XLPDEV *pdev, SHORT l, SHORT t, SHORT r, SHORT b);
void XL_SetClipRectangleU16(XLPDEV *pdev, WORD w, WORD h);
void XL_SetClipReplace(XLPDEV *pdev);
void XL_SetPageClip(XLPDEV *pdev);
void XL_IntersectPageClip(XLPDEV *pdev);
void GetPageCellSize(XLPDEV *pdev, LONG *pw, LONG *ph);
void GetScaledPrintableSize(XLPDEV *pdev, LONG *pw, LONG *ph);

/* ---- raster compression ---------------------------------------------------------- */
DWORD CompressFirstDeltaRow(const BYTE *pRow, BYTE *pOut, DWORD n);
DWORD CompressDeltaRow(const BYTE *pRow, const BYTE *pSeed, BYTE *pOut, DWORD n);
DWORD CompressRunLength(BYTE *pOut, const BYTE *pRow, DWORD n);

/* ---- clip of a drawing call --------------------------------------------------------- */
BOOL ApplyClipObj(XLPDEV *pdev, CLIPOBJ *pco);
void FreeClipPathCopy(XLPDEV *pdev);
