// Drawing-state writers: colour space and palette, pen and brush source,
// pattern selection, raster operation and transfer modes, fill mode, pen
// width and dash pattern; and the visibility tests of the blank-page skip.
#include "xlout.h"

#include <string.h>

namespace {

// White in pixel data and image palettes: a grey byte of 254 or 255, an RGB
// triple whose three bytes are each 254 or 255, a 16-bit pixel 0x7FFF.
bool IsWhiteGreyPixel(BYTE b) { return b >= 0xFE; }
bool IsWhiteTriple(const BYTE *p) { return p[0] >= 0xFE && p[1] >= 0xFE && p[2] >= 0xFE; }

// The value of NullPen, NullBrush and SolidLine: the attribute's presence
// is what counts.
const BYTE kPresent = 0;

}  // namespace

// Writes nothing when XL_IsColorSpaceCached finds the same space and palette already in force.
// Otherwise the colour space, the optional palette and the operator go out as one sequence, and
// the cache and byPaletteWhite are then set to match it.
BOOL XL_SetColorSpace(XLENC *pe, BYTE space, const BYTE *pPal, WORD cbPal)
{
    // A palette counts only when both its pointer and its length are given. With either missing,
    // the kind is XLCS_PLAIN and no palette attribute is sent.
    bool withPal = pPal && cbPal;
    BYTE kind = withPal ? XLCS_PALETTE : XLCS_PLAIN;
    if (XL_IsColorSpaceCached(pe, kind, space, pPal, cbPal))
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByte(&q, space);
    XlSeqAttr(&q, XLA_ColorSpace);
    if (withPal) {
        XlSeqUByte(&q, e8Bit);
        XlSeqAttr(&q, XLA_PaletteDepth);
        XlSeqUByteArray(&q, pPal, cbPal);
        XlSeqAttr(&q, XLA_PaletteData);
    }
    XlSeqOp(&q, XLOP_SetColorSpace);
    BOOL ok = XlSeqFlush(&q);

    XL_CacheColorSpace(pe, kind, space, withPal ? pPal : NULL, withPal ? cbPal : 0);
    // byPaletteWhite becomes 1 only for a palette whose checked bytes are all 0xFF. This is
    // stricter than the pixel tests above, where 0xFE also passes as white. Without a palette it
    // is 0.
    BYTE white = 0;
    if (withPal) {
        white = 1;
        if (space == eRGB) {
            // The loop below would not run for fewer than three bytes and would leave the flag at
            // 1, so such a palette is ruled out here.
            if (cbPal < 3)
                white = 0;
            // Only whole triples are looked at: with cbPal 7 the loop checks the entries at 0 and
            // 3 and ignores byte 6.
            for (WORD i = 0; i + 3 <= cbPal; i += 3)
                if (pPal[i] != 0xFF || pPal[i + 1] != 0xFF || pPal[i + 2] != 0xFF)
                    white = 0;
        } else {
            for (WORD i = 0; i < cbPal; ++i)
                if (pPal[i] != 0xFF)
                    white = 0;
        }
    }
    pe->gs.byPaletteWhite = white;
    return ok;
}

// The pen and brush share their form: null, a grey level or an RGB colour,
// by the output's colour mode.
static BOOL SetSource(XLENC *pe, const BYTE *pColor, BOOL bNull, bool pen)
{
    BYTE kind;
    const BYTE *data = NULL;
    WORD cb = 0;
    if (bNull) {
        kind = XLSRC_NULL;
    } else if (!pColor) {
        // No colour and no request for a null source: the current source stays in force and the
        // cache is left alone.
        return XL_EncOk(pe);
    } else if (pe->bGreyOutput) {
        kind = XLSRC_GRAY;
        data = pColor;
        // In grey output only the first byte of pColor is read, so it must already be the grey
        // level; otherwise three bytes must be readable.
        cb = 1;
    } else {
        kind = XLSRC_RGB;
        data = pColor;
        cb = 3;
    }
    // Pen and brush are cached separately, so setting a colour on one never suppresses the same
    // colour for the other.
    if (pen ? XL_IsPenSourceCached(pe, kind, data, cb) : XL_IsBrushSourceCached(pe, kind, data, cb))
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    if (kind == XLSRC_NULL) {
        XlSeqUByte(&q, kPresent);
        XlSeqAttr(&q, pen ? XLA_NullPen : XLA_NullBrush);
    } else if (kind == XLSRC_GRAY) {
        XlSeqUByte(&q, data[0]);
        XlSeqAttr(&q, XLA_GrayLevel);
    } else {
        XlSeqUByteArray(&q, data, 3);
        XlSeqAttr(&q, XLA_RGBColor);
    }
    XlSeqOp(&q, pen ? XLOP_SetPenSource : XLOP_SetBrushSource);
    BOOL ok = XlSeqFlush(&q);

    // Only full white counts, grey 0xFF or RGB FF FF FF. A null source leaves the flag at 0,
    // because IsVisibleDrawing recognises it by its kind instead.
    BYTE white = 0;
    if (kind == XLSRC_GRAY)
        white = data[0] == 0xFF;
    else if (kind == XLSRC_RGB)
        white = data[0] == 0xFF && data[1] == 0xFF && data[2] == 0xFF;
    if (pen) {
        XL_CachePenSource(pe, kind, data, cb);
        pe->gs.byPenWhite = white;
    } else {
        XL_CacheBrushSource(pe, kind, data, cb);
        pe->gs.byBrushWhite = white;
    }
    return ok;
}

BOOL XL_SetPenSource(XLENC *pe, const BYTE *pColor, BOOL bNull)
{
    return SetSource(pe, pColor, bNull, true);
}

BOOL XL_SetBrushSource(XLENC *pe, const BYTE *pColor, SHORT patternId, BOOL bNull)
{
    return SetSource(pe, pColor, bNull, false);
}

// A pattern is a brush source too and shares the brush cache with the colours: after SetSource has
// cached a colour, selecting the earlier pattern writes the operator again.
BOOL XL_SelectPattern(XLENC *pe, SHORT patternId)
{
    // The cache takes the source data as bytes, so the id is split low byte first: 258 gives {2,
    // 1}.
    BYTE id[2] = {(BYTE)patternId, (BYTE)((WORD)patternId >> 8)};
    if (XL_IsBrushSourceCached(pe, XLSRC_PATTERN, id, 2))
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqSInt16(&q, patternId);
    XlSeqAttr(&q, XLA_PatternSelectID);
    XlSeqOp(&q, XLOP_SetBrushSource);
    BOOL ok = XlSeqFlush(&q);
    XL_CacheBrushSource(pe, XLSRC_PATTERN, id, 2);
    return ok;
}

// A count of 0xFFFF asks for a solid line, whatever pDash holds. With any other count a null pDash
// changes nothing.
BOOL XL_SetLineDash(XLENC *pe, const WORD *pDash, WORD count)
{
    if (count == 0xFFFF) {
        if (XL_IsLineDashCached(pe, XLDASH_SOLID, NULL, 0))
            return XL_EncOk(pe);
        BOOL ok = XL_WriteByteAttrOperator(pe, kPresent, XLA_SolidLine, XLOP_SetLineDash);
        XL_CacheLineDash(pe, XLDASH_SOLID, NULL, 0);
        return ok;
    }
    if (!pDash || XL_IsLineDashCached(pe, XLDASH_ARRAY, pDash, count))
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16Array(&q, pDash, count);
    XlSeqAttr(&q, XLA_LineDashStyle);
    // The offset is sent with each dash array, as 0, so the pattern starts at its first length.
    XlSeqUInt16(&q, 0);
    XlSeqAttr(&q, XLA_DashOffset);
    XlSeqOp(&q, XLOP_SetLineDash);
    BOOL ok = XlSeqFlush(&q);
    XL_CacheLineDash(pe, XLDASH_ARRAY, pDash, count);
    return ok;
}

// Custom lengths are handed on as they are, without the scaling applied to the built-in patterns,
// so they must already be in output dots. A null pCustom with count 0xFFFF reaches the solid-line
// case.
BOOL XL_SetLineDashStyle(XLENC *pe, int penStyle, const WORD *pCustom, WORD count)
{
    if (pCustom || count)
        return XL_SetLineDash(pe, pCustom, count);
    // Dash lengths at 600 dots per inch, scaled to the resolution.
    static const WORD kDash[] = {60, 30};
    static const WORD kDot[] = {15, 30};
    static const WORD kDashDot[] = {15, 30, 60, 30};
    static const WORD kDashDotDot[] = {60, 30, 15, 30, 15, 30};
    const WORD *pat;
    WORD n;
    switch (penStyle) {
    case 1: pat = kDash; n = 2; break;
    case 2: pat = kDot; n = 2; break;
    case 3: pat = kDashDot; n = 4; break;
    case 4: pat = kDashDotDot; n = 6; break;
    // Any style outside 1 to 4, 0 included, draws solid.
    default:
        return XL_SetLineDash(pe, NULL, 0xFFFF);
    }
    // The scale is a whole percentage, multiplied before it is divided. At 1200 dots per inch s is
    // 200 and a dash of 60 becomes 120; at 300 it is 50 and a dot of 15 becomes 7, the fraction
    // being cut.
    DWORD s = pe->dwResX * 100 / 600;
    // Six entries hold the longest pattern, kDashDotDot; a longer one needs a larger array.
    WORD lens[6];
    for (WORD i = 0; i < n; ++i)
        lens[i] = (WORD)(pat[i] * s / 100);
    return XL_SetLineDash(pe, lens, n);
}

BOOL XL_SetPenWidth(XLENC *pe, SHORT width)
{
    // The cached width is compared as a signed value, and an unchanged width costs no output.
    if (pe->gs.sPenWidth == width)
        return XL_EncOk(pe);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16(&q, (WORD)width);
    XlSeqAttr(&q, XLA_PenWidth);
    XlSeqOp(&q, XLOP_SetPenWidth);
    pe->gs.sPenWidth = width;
    return XlSeqFlush(&q);
}

BOOL XL_SetFillMode(XLENC *pe, BYTE mode)
{
    if (pe->gs.byFillMode == mode)
        return XL_EncOk(pe);
    pe->gs.byFillMode = mode;
    return XL_WriteByteAttrOperator(pe, mode, XLA_FillMode, XLOP_SetFillMode);
}

// Both transfer modes are brought to opaque before the raster operation is written. A mode the
// cache already shows as opaque is left out of the sequence, and a failed flush returns before
// dwRop3 is touched.
BOOL XL_SetROP(XLENC *pe, DWORD rop3)
{
    XLGSCACHE &gs = pe->gs;
    XLSEQ q;
    XlSeqInit(&q, pe);
    if (gs.byPaintTxMode != eOpaque) {
        XlSeqUByte(&q, eOpaque);
        XlSeqAttr(&q, XLA_TxMode);
        XlSeqOp(&q, XLOP_SetPaintTxMode);
        gs.byPaintTxMode = eOpaque;
    }
    if (gs.bySourceTxMode != eOpaque) {
        XlSeqUByte(&q, eOpaque);
        XlSeqAttr(&q, XLA_TxMode);
        XlSeqOp(&q, XLOP_SetSourceTxMode);
        gs.bySourceTxMode = eOpaque;
    }
    if (!XlSeqFlush(&q))
        return FALSE;
    // The whole DWORD is compared and cached, but only its low byte is sent, so the operation's
    // code must be in that byte.
    if (rop3 != gs.dwRop3) {
        gs.dwRop3 = rop3;
        return XL_WriteSetROP(pe, (BYTE)rop3);
    }
    return TRUE;
}

BOOL XL_WriteSetROP(XLENC *pe, BYTE rop)
{
    return XL_WriteByteAttrOperator(pe, rop, XLA_ROP3, XLOP_SetROP);
}

// Writes the operator on every call, without the cache test that XL_SetFillMode makes.
BOOL XL_SetPaintTxMode(XLENC *pe, BYTE mode)
{
    return XL_WriteByteAttrOperator(pe, mode, XLA_TxMode, XLOP_SetPaintTxMode);
}

BOOL XL_SetSourceTxMode(XLENC *pe, BYTE mode)
{
    return XL_WriteByteAttrOperator(pe, mode, XLA_TxMode, XLOP_SetSourceTxMode);
}

// Maps a GDI binary raster operation, numbered 1 to 16, to the ternary code with the same effect
// on pen and destination. R2_COPYPEN, 13, takes entry 12, 0x00F00021, which is PATCOPY.
DWORD ConvRop2ToRop3(DWORD rop2)
{
    static const DWORD kRop3[16] = {
        0x00000042, 0x000500A9, 0x000A0329, 0x000F0001, 0x00500325, 0x00550009,
        0x005A0049, 0x005F00E9, 0x00A000C9, 0x00A50065, 0x00AA0029, 0x00AF0229,
        0x00F00021, 0x00F50225, 0x00FA0089, 0x00FF0062,
    };
    // The operations count from 1 and the table from 0. Values outside the range, such as 0 or 17,
    // give 0xFFFFFFFF, which no entry of the table equals.
    return (rop2 >= 1 && rop2 <= 16) ? kRop3[rop2 - 1] : 0xFFFFFFFF;
}

// Tells from the cached pen and brush alone whether a drawing would leave a mark; the shape itself
// is not looked at. Watermark drawing is never counted.
BOOL IsVisibleDrawing(XLENC *pe)
{
    const XLGSCACHE &gs = pe->gs;
    if (pe->bWatermarkDraw)
        return FALSE;
    bool brushSet = gs.byBrushKind != XLGS_NONE8;
    bool penSet = gs.byPenKind != XLGS_NONE8;
    bool brushInvisible = gs.byBrushKind == XLSRC_NULL || gs.byBrushWhite == 1;
    bool penInvisible = gs.byPenKind == XLSRC_NULL || gs.byPenWhite == 1;
    // A source that was never set cannot make the drawing visible, so the result then rests on the
    // other one. These cases need their own tests because an unset kind is not XLSRC_NULL.
    if (!brushSet && !penSet)
        return FALSE;
    if (!brushSet && penInvisible)
        return FALSE;
    if (!penSet && brushInvisible)
        return FALSE;
    // A white brush with a null pen leaves no mark, while a white brush with a black pen gets past
    // this test and counts as visible.
    if (brushInvisible && penInvisible)
        return FALSE;
    // A pattern's colour is not known from the source cache, so its id is looked up in the list
    // kept by UpdateBlankPatternList. A visible pen makes the lookup needless.
    if ((gs.byBrushKind == XLSRC_PATTERN || gs.byBrushKind == XLSRC_PATDEF) && penInvisible) {
        for (WORD i = 0; i < gs.cWhitePatterns; ++i)
            if (gs.pWhitePatterns[i] == (WORD)gs.sPatternId)
                return FALSE;
    }
    return TRUE;
}

// Stops at the first pixel that is not white. Null data, a depth of 0 and depths without a branch
// here return FALSE, so they count as blank. cBits is the length of the data in bits.
BOOL HasNonWhitePixels(const BYTE *pb, DWORD bpp, DWORD cBits)
{
    if (!pb)
        return FALSE;
    if (bpp == 0)
        return FALSE;
    if (bpp < 16) {
        // One byte a pixel, never more bytes than the bits hold.
        DWORD n = cBits / bpp;
        // Below 8 bits a pixel there are more pixels than bytes: 800 bits at depth 4 make 200
        // pixels in 100 bytes, and the cap keeps the loop within those 100.
        if (n > cBits / 8)
            n = cBits / 8;
        for (DWORD i = 0; i < n; ++i)
            if (!IsWhiteGreyPixel(pb[i]))
                return TRUE;
        return FALSE;
    }
    if (bpp == 16) {
        // Pixels are put together low byte first, so white is stored as FF 7F. The compare covers
        // all 16 bits, and 0xFFFF counts as not white.
        for (DWORD i = 0; i < cBits / 16; ++i)
            if ((WORD)(pb[2 * i] | (pb[2 * i + 1] << 8)) != 0x7FFF)
                return TRUE;
        return FALSE;
    }
    if (bpp == 24 || bpp == 32) {
        // At 32 bits the step is 4 but only the first three bytes are tested; the fourth has no
        // influence.
        DWORD step = bpp / 8;
        for (DWORD i = 0; i < cBits / bpp; ++i)
            if (!IsWhiteTriple(pb + i * step))
                return TRUE;
        return FALSE;
    }
    return FALSE;
}

// Judges by the palette first and reads pixels only when it mixes white and other entries. Then a
// pixel counts as visible when its index names an entry that is not white.
BOOL HasVisibleIndexedPixels(XLENC *pe, const BYTE *pb, DWORD cb, BYTE space,
                             const BYTE *pPal, DWORD cbPal, int depthCode, DWORD cBits)
{
    // The page is already known to hold an image, so another scan could not change the outcome.
    if (pe->dwContentFlags & XLPC_IMAGE)
        return TRUE;
    DWORD esize = space == eRGB ? 3 : 1;
    DWORD entries = pPal ? cbPal / esize : 0;
    DWORD white = 0;
    for (DWORD k = 0; k < entries; ++k)
        white += esize == 3 ? IsWhiteTriple(pPal + 3 * k) : IsWhiteGreyPixel(pPal[k]);
    // This also catches a missing or empty palette, where both counts are 0.
    if (white == entries)
        return FALSE;
    if (white == 0)
        return TRUE;
    if (!pb)
        return FALSE;
    // The codes 1, 2 and 3 stand for 1, 4 and 8 bits a pixel. Any other code gives no pixels and
    // so FALSE.
    DWORD maxPixels = depthCode == 1 ? cBits : depthCode == 2 ? cBits / 4 : depthCode == 3 ? cBits / 8 : 0;
    DWORD perByte = depthCode == 1 ? 8 : depthCode == 2 ? 2 : 1;
    if (maxPixels > cb * perByte)
        maxPixels = cb * perByte;   // never past the data
    // One pass over the pixels for each entry that is not white. With a grey palette {FF, 00} at 1
    // bit, the data byte 0x80 has index 1 in its first pixel and returns TRUE; 0x00 uses only the
    // white entry 0.
    for (DWORD k = 0; k < entries; ++k) {
        bool isWhite = esize == 3 ? IsWhiteTriple(pPal + 3 * k) : IsWhiteGreyPixel(pPal[k]);
        if (isWhite)
            continue;
        for (DWORD i = 0; i < maxPixels; ++i) {
            DWORD v;
            // The first pixel sits in the high bits: bit 7 at 1 bit a pixel, the upper half of the
            // byte at 4.
            if (depthCode == 1)
                v = (pb[i / 8] >> (7 - i % 8)) & 1;
            else if (depthCode == 2)
                v = (i & 1) ? (pb[i / 2] & 0x0F) : (pb[i / 2] >> 4);
            else
                v = pb[i];
            if (v == k)
                return TRUE;
        }
    }
    return FALSE;
}

// Keeps the list of white pattern ids that IsVisibleDrawing searches, sized exactly to its count
// and free of duplicates. FALSE means id 0 or no memory, and the list is then unchanged.
BOOL UpdateBlankPatternList(XLENC *pe, WORD patternId, BOOL bAdd)
{
    if (patternId == 0)
        return FALSE;
    XLGSCACHE &gs = pe->gs;
    int at = -1;
    for (WORD i = 0; i < gs.cWhitePatterns; ++i)
        if (gs.pWhitePatterns[i] == patternId) {
            at = i;
            break;
        }
    if (bAdd ? at >= 0 : at < 0)
        return TRUE;   // nothing to change
    WORD n = bAdd ? gs.cWhitePatterns + 1 : gs.cWhitePatterns - 1;
    WORD *pn = NULL;
    // Removing the last id leaves n at 0 and the new pointer null, with no allocation.
    if (n) {
        pn = (WORD *)XlAllocMem((ULONG)n * 2, FALSE);
        if (!pn)
            return FALSE;
        // Copies every id except the one at index at: removing 5 from {3, 5, 7} gives {3, 7}. When
        // adding, at is -1 and nothing is skipped.
        WORD j = 0;
        for (WORD i = 0; i < gs.cWhitePatterns; ++i)
            if ((int)i != at)
                pn[j++] = gs.pWhitePatterns[i];
        if (bAdd)
            pn[j++] = patternId;
    }
    // The old array is released only once the new one is complete, so a failed allocation cannot
    // lose it.
    XlFreeMem(gs.pWhitePatterns);
    gs.pWhitePatterns = pn;
    gs.cWhitePatterns = n;
    return TRUE;
}
