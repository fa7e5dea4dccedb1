// Image and raster-pattern operators: BeginImage and ReadImage, the raster
// pattern operators, the definition of a small 1-bit pattern and the select
// that makes a pattern the brush.
#include "xlout.h"

#include <string.h>

namespace {

// ColorDepth of a pixel format code.
BYTE DepthOf(ULONG fmtCode)
{
    // Formats other than 1 and 4 bits per pixel are reported as 8 bits, which for direct colour
    // means bits per component, not per pixel.
    switch (fmtCode) {
    case BMF_1BPP: return e1Bit;
    case BMF_4BPP: return e4Bit;
    default: return e8Bit;
    }
}

// The attributes every image and pattern starts with.
void SeqRasterHead(XLSEQ *q, BYTE mapping, ULONG fmtCode, WORD srcWidth, WORD srcHeight, WORD dstWidth,
                   WORD dstHeight)
{
    // Values precede their attribute ids, and the operator that consumes them comes last. The
    // caller must append that operator, since this head ends without one.
    XlSeqUByte(q, mapping);
    XlSeqAttr(q, XLA_ColorMapping);
    XlSeqUByte(q, DepthOf(fmtCode));
    XlSeqAttr(q, XLA_ColorDepth);
    XlSeqUInt16(q, srcWidth);
    XlSeqAttr(q, XLA_SourceWidth);
    XlSeqUInt16(q, srcHeight);
    XlSeqAttr(q, XLA_SourceHeight);
    XlSeqUInt16XY(q, dstWidth, dstHeight);
    XlSeqAttr(q, XLA_DestinationSize);
}

// A block of rows: where it starts, how many rows, their compression; the
// operator; the length of its data.
void SeqBlockHead(XLSEQ *q, int op, WORD startLine, WORD blockHeight, DWORD cb, BYTE compress)
{
    XlSeqUInt16(q, startLine);
    XlSeqAttr(q, XLA_StartLine);
    XlSeqUInt16(q, blockHeight);
    XlSeqAttr(q, XLA_BlockHeight);
    XlSeqUByte(q, compress);
    XlSeqAttr(q, XLA_CompressMode);
    XlSeqOp(q, op);
    // The length follows the operator, and exactly cb bytes of data must come next or the reader
    // loses its place in the stream.
    XlSeqDataLength(q, cb);
}

BOOL ReadBlock(XLENC *pe, int op, const BYTE *pb, WORD startLine, WORD blockHeight, DWORD cb, BYTE compress)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    SeqBlockHead(&q, op, startLine, blockHeight, cb, compress);
    // The head must reach the sink before the rows, which bypass the sequence; if it fails, no
    // rows are sent.
    if (!XlSeqFlush(&q))
        return FALSE;
    return XlSinkWrite(pe->pSink, pb, cb);
}

// Completes the list begun by SeqRasterHead, so it must be called after it.
void SeqPatternDefine(XLSEQ *q, SHORT patternId)
{
    XlSeqSInt16(q, patternId);
    XlSeqAttr(q, XLA_PatternDefineID);
    XlSeqUByte(q, ePagePattern);
    XlSeqAttr(q, XLA_PatternPersistence);
    XlSeqOp(q, XLOP_BeginRastPattern);
}

}  // namespace

BOOL XL_BeginImage(XLENC *pe, WORD srcWidth, WORD srcHeight, ULONG fmtCode, BYTE mapping, LONG left, LONG top,
                   LONG right, LONG bottom)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    // The right and bottom edges are exclusive: left 100 and right 400 give a width of 300. The
    // differences must fit in a WORD.
    SeqRasterHead(&q, mapping, fmtCode, srcWidth, srcHeight, (WORD)(right - left), (WORD)(bottom - top));
    XlSeqOp(&q, XLOP_BeginImage);
    return XlSeqFlush(&q);
}

BOOL XL_ReadImage(XLENC *pe, const BYTE *pb, WORD startLine, WORD blockHeight, DWORD cb, BYTE compress)
{
    return ReadBlock(pe, XLOP_ReadImage, pb, startLine, blockHeight, cb, compress);
}

BOOL XL_BeginRastPattern(XLENC *pe, SHORT patternId, WORD srcWidth, WORD srcHeight, WORD dstWidth,
                         WORD dstHeight, ULONG fmtCode, BYTE mapping)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    SeqRasterHead(&q, mapping, fmtCode, srcWidth, srcHeight, dstWidth, dstHeight);
    SeqPatternDefine(&q, patternId);
    BOOL ok = XlSeqFlush(&q);
    // Recorded whether or not the flush succeeded, so the cache entry names a pattern just defined
    // and not the earlier brush.
    XL_CacheBrushSource(pe, XLSRC_PATDEF, NULL, 0);
    return ok;
}

BOOL XL_BeginBrushRastPattern(XLENC *pe, WORD width, WORD height, ULONG fmtCode, BYTE mapping)
{
    // Only the destination is enlarged: an 8 by 8 pattern covers 32 by 32 with bColorPattern set,
    // and the source size stays 8 by 8.
    WORD k = pe->bColorPattern ? 4 : 1;
    return XL_BeginRastPattern(pe, pe->gs.sPatternId, width, height, (WORD)(width * k), (WORD)(height * k),
                               fmtCode, mapping);
}

BOOL XL_ReadRastPattern(XLENC *pe, const BYTE *pb, WORD startLine, WORD blockHeight, DWORD cb, BYTE compress)
{
    // 0xFE is a caller's code for delta row compression and must not reach the stream; other
    // values pass unchanged.
    if (compress == 0xFE)
        compress = eDeltaRowCompression;
    return ReadBlock(pe, XLOP_ReadRastPattern, pb, startLine, blockHeight, cb, compress);
}

BOOL XL_EndRastPatternSelect(XLENC *pe)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqOp(&q, XLOP_EndRastPattern);
    // Selects by the id in the cache, so sPatternId must not change between
    // XL_BeginBrushRastPattern and this call.
    XlSeqSInt16(&q, pe->gs.sPatternId);
    XlSeqAttr(&q, XLA_PatternSelectID);
    XlSeqOp(&q, XLOP_SetBrushSource);
    return XlSeqFlush(&q);
}

// Defines a whole pattern in one sequence but does not select it, and leaves the brush cache
// alone.
BOOL XL_DefinePattern(XLENC *pe, SHORT patternId, const BYTE *pb, DWORD cb, WORD width, WORD height)
{
    WORD d = pe->bColorPattern ? 32 : 8;
    // A height of 0 would divide by zero; it gives empty rows instead. cb should be a multiple of
    // height, as the remainder is ignored.
    DWORD rowBytes = height ? cb / height : 0;
    // A row of 1 byte becomes 4, so 8 such rows are announced as 32 bytes of data.
    DWORD padded = (rowBytes + 3) & ~3u;
    XLSEQ q;
    XlSeqInit(&q, pe);
    SeqRasterHead(&q, eIndexedPixel, BMF_1BPP, width, height, d, d);
    SeqPatternDefine(&q, patternId);
    // The rows, each brought to a multiple of 4 bytes with zeros.
    SeqBlockHead(&q, XLOP_ReadRastPattern, 0, height, padded * height, eNoCompression);
    static const BYTE kZero[4] = {0, 0, 0, 0};
    // The rows and their padding add up to the length given in the block head. At most 3 zeros are
    // needed per row, so kZero is long enough.
    for (WORD y = 0; y < height; ++y) {
        XlSeqBytes(&q, pb + (size_t)y * rowBytes, rowBytes);
        XlSeqBytes(&q, kZero, padded - rowBytes);
    }
    XlSeqOp(&q, XLOP_EndRastPattern);
    return XlSeqFlush(&q);
}
