// Font and text operators: SetFont, the four cached character attributes,
// Text with its spacing, the font header data, character downloads and
// RemoveFont.
#include "xltext.h"
#include <string.h>

namespace {

// Gives the float's raw bits, 1.0 as 0x3F800000, so that it can pass through the integer value
// arguments of XlWriteValueAttrOp. A plain cast would convert the number instead.
DWORD FloatBits(FLOAT f)
{
    DWORD b;
    memcpy(&b, &f, 4);
    return b;
}

// Stops at cchMax, so a name filling its array without a terminator is not read past its end. The
// result is a WORD, so cchMax must not exceed 0xFFFF.
WORD NameLength(LPCSTR psz, DWORD cchMax)
{
    DWORD n = 0;
    while (n < cchMax && psz[n])
        ++n;
    return (WORD)n;
}

// ubyte_array of a font name (without its terminator) and FontName.
void SeqFontName(XLSEQ *q, LPCSTR pszName)
{
    XlSeqUByteArray(q, (const BYTE *)pszName, NameLength(pszName, 0xFFFF));
    XlSeqAttr(q, XLA_FontName);
}

// Used only for the blank-page test. Byte text treats codes 9 to 13 and 32 as blank; wide text
// treats 32 and 13 so, and with bDbcs also 0x8140, the Shift-JIS full-width space, and 0x0D0A, a
// carriage return and line feed in one word.
BOOL IsBlank(const void *pText, BOOL bWide, BOOL bDbcs, WORD i)
{
    if (!bWide) {
        BYTE b = ((const BYTE *)pText)[i];
        return (b >= 9 && b <= 13) || b == 32;
    }
    WORD w;
    memcpy(&w, (const BYTE *)pText + 2 * i, 2);
    return w == 32 || w == 13 || (bDbcs && (w == 0x8140 || w == 0x0D0A));
}

bool AnyNonZero(const SHORT *p, WORD n)
{
    for (WORD i = 0; i < n; ++i)
        if (p[i])
            return true;
    return false;
}

// The character header holds its numbers high byte first: 0x0102 goes out as 01 02.
void SeqBigEndian16(XLSEQ *q, WORD v)
{
    XlSeqByte(q, (BYTE)(v >> 8));
    XlSeqByte(q, (BYTE)v);
}

}  // namespace

// Has no cache test, unlike the character attributes below, so each call writes the operator. The
// name's length is bounded by the size of szName.
BOOL XL_SetFont(XLENC *pe, const XLSETFONT *psf)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUByteArray(&q, (const BYTE *)psf->szName, NameLength(psf->szName, sizeof psf->szName));
    XlSeqAttr(&q, XLA_FontName);
    XlSeqUInt16(&q, psf->wCharSize);
    XlSeqAttr(&q, XLA_CharSize);
    XlSeqUInt16(&q, psf->wSymbolSet);
    XlSeqAttr(&q, XLA_SymbolSet);
    XlSeqOp(&q, XLOP_SetFont);
    return XlSeqFlush(&q);
}

BOOL XL_SetCharScale(XLENC *pe, FLOAT x, FLOAT y)
{
    XLGSCACHE *gs = &pe->gs;
    if (gs->fCharScaleX == x && gs->fCharScaleY == y)
        return XL_EncOk(pe);
    gs->fCharScaleX = x;
    gs->fCharScaleY = y;
    // Forgets the cached angle, so that the next XL_SetCharAngle writes its operator even for the
    // angle set before: with 90 in force, a new scale makes a request for 90 go out again.
    gs->sCharAngle = -1;
    return XlWriteValueAttrOp(pe, XLA_CharScale, XLOP_SetCharScale, XlSeqReal32XY, FloatBits(x), FloatBits(y));
}

BOOL XL_SetCharShear(XLENC *pe, FLOAT x, FLOAT y)
{
    XLGSCACHE *gs = &pe->gs;
    // The two values are cached as a pair; a change in either sends both.
    if (gs->fCharShearX == x && gs->fCharShearY == y)
        return XL_EncOk(pe);
    gs->fCharShearX = x;
    gs->fCharShearY = y;
    return XlWriteValueAttrOp(pe, XLA_CharShear, XLOP_SetCharShear, XlSeqReal32XY, FloatBits(x), FloatBits(y));
}

BOOL XL_SetCharBoldValue(XLENC *pe, FLOAT v)
{
    XLGSCACHE *gs = &pe->gs;
    if (gs->fCharBold == v)
        return XL_EncOk(pe);
    gs->fCharBold = v;
    return XlWriteValueAttrOp(pe, XLA_CharBoldValue, XLOP_SetCharBoldValue, XlSeqReal32, FloatBits(v));
}

BOOL XL_SetCharAngle(XLENC *pe, SHORT angle)
{
    XLGSCACHE *gs = &pe->gs;
    if (gs->sCharAngle == angle)
        return XL_EncOk(pe);
    gs->sCharAngle = angle;
    return XlWriteValueAttrOp(pe, XLA_CharAngle, XLOP_SetCharAngle, XlSeqSInt16, angle);
}

BOOL XL_Text(XLENC *pe, BOOL bWide, BOOL bGlyphIndex, BOOL bDbcs, const void *pText, const SHORT *px,
             const SHORT *py, WORD n)
{
    // The blank-page test: a text with a mark that shows counts as text.
    if (pe->bStopBlankPaper && !(pe->dwContentFlags & XLPC_TEXT) && !pe->bWatermarkDraw) {
        // Glyph indexes are not character codes and cannot be tested for blanks, so such text
        // counts as visible at once.
        BOOL visible = bGlyphIndex;
        for (WORD i = 0; !visible && i < n; ++i)
            visible = !IsBlank(pText, bWide, bDbcs, i);
        // Text in a white brush does not mark the page. Once the flag is set, later calls skip the
        // whole test.
        if (visible && pe->gs.byBrushWhite == 0)
            pe->dwContentFlags |= XLPC_TEXT;
    }
    XLSEQ q;
    XlSeqInit(&q, pe);
    if (bWide) {
        XlSeqUInt16Array(&q, (const WORD *)pText, n);
    } else {
        XlSeqUByteArray(&q, (const BYTE *)pText, n);
    }
    XlSeqAttr(&q, XLA_TextData);
    // Spacing goes out only for two or more characters, and only for an axis with an advance other
    // than zero: a horizontal line whose py values are all 0 carries x spacing alone.
    if (n > 1) {
        if (px && AnyNonZero(px, n)) {
            XlSeqSInt16Array(&q, px, n);
            XlSeqAttr(&q, XLA_XSpacingData);
        }
        if (py && AnyNonZero(py, n)) {
            XlSeqSInt16Array(&q, py, n);
            XlSeqAttr(&q, XLA_YSpacingData);
        }
    }
    XlSeqOp(&q, XLOP_Text);
    return XlSeqFlush(&q);
}

// Sends one piece of the header. The length appears twice, as the 16-bit attribute and as the
// 32-bit data length before the bytes, and the two must agree. A header above 65535 bytes needs
// several calls.
BOOL XL_ReadFontHeader(XLENC *pe, const BYTE *pb, WORD cb)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqUInt16(&q, cb);
    XlSeqAttr(&q, XLA_FontHeaderLength);
    XlSeqOp(&q, XLOP_ReadFontHeader);
    XlSeqByte(&q, g_abXLTypeTag[XLT_DATALENGTH]);
    XlSeqU32(&q, cb);
    XlSeqBytes(&q, pb, cb);
    return XlSeqFlush(&q);
}

BOOL XL_ReadChar(XLENC *pe, LPCSTR pszName, const BYTE *pb, DWORD cb, WORD code, const XLTTCHAR *ptt,
                 const XLBMCHAR *pbm, BOOL bBitmap)
{
    // The character header's size field is 16 bits: longer data cannot be sent.
    if ((!bBitmap && cb > 0xFFFF - 8) || (bBitmap && cb > 0xFFFFFFFF - 10)) {
        // A TrueType character may have at most 65527 bytes, since its size field holds cb + 8.
        // For a bitmap the limit only keeps cb + 10 from wrapping round 32 bits.
        XlSinkFail(pe->pSink, XLERR_LENGTH);
        return FALSE;
    }
    XLSEQ q;
    XlSeqInit(&q, pe);
    // BeginChar names the font once for a run of characters. While dwBeginCharSent is set pszName
    // is not sent, so the flag must be cleared before characters of another font follow.
    if (!pe->gs.dwBeginCharSent) {
        SeqFontName(&q, pszName);
        XlSeqOp(&q, XLOP_BeginChar);
        pe->gs.dwBeginCharSent = 1;
    }
    // Both header forms take 10 bytes: format and class, then four 16-bit fields.
    DWORD c = cb + 10;
    if (!bBitmap) {
        WORD glyph = ptt->wGlyph;
        // dwFirst wins over dwComponent. Both send code 0xFFFF, but a component keeps its own
        // glyph number while the default character becomes glyph 0.
        if (ptt->dwFirst)
            code = 0xFFFF, glyph = 0;
        else if (ptt->dwComponent)
            code = 0xFFFF;
        XlSeqUInt16(&q, code);
        XlSeqAttr(&q, XLA_CharCode);
        XlSeqUInt32(&q, c);
        XlSeqAttr(&q, XLA_CharDataSize);
        XlSeqOp(&q, XLOP_ReadChar);
        XlSeqByte(&q, g_abXLTypeTag[XLT_DATALENGTH]);
        XlSeqU32(&q, c);
        XlSeqByte(&q, 1);                   // format
        XlSeqByte(&q, 1);                   // class
        // This size counts itself and what follows it but not format and class: 100 bytes of glyph
        // data give 108 here and 110 in CharDataSize.
        SeqBigEndian16(&q, (WORD)(cb + 8));
        XlSeqBytes(&q, ptt->abLsb, 2);
        XlSeqBytes(&q, ptt->abAdvance, 2);
        SeqBigEndian16(&q, glyph);
        XlSeqBytes(&q, pb, cb);
        return XlSeqFlush(&q);
    }
    XlSeqUInt16(&q, code);
    XlSeqAttr(&q, XLA_CharCode);
    XlSeqUInt32(&q, c);
    XlSeqAttr(&q, XLA_CharDataSize);
    XlSeqOp(&q, XLOP_ReadChar);
    XlSeqDataLength(&q, c);
    XlSeqByte(&q, 0);                       // format
    XlSeqByte(&q, 0);                       // class
    SeqBigEndian16(&q, pbm->wLeft);
    SeqBigEndian16(&q, pbm->wTop);
    SeqBigEndian16(&q, pbm->wWidth);
    SeqBigEndian16(&q, pbm->wHeight);
    if (pbm->wWidth == pbm->wRowPixels) {
        XlSeqBytes(&q, pb, cb);
        return XlSeqFlush(&q);
    }
    // Each data row widened with zero bytes to the header's width.
    DWORD rowBytes = (pbm->wRowPixels + 7u) / 8u;
    // For 10 pixels in a width of 32 a row has 2 data bytes and 22 / 8 = 2 bytes of padding, 4 in
    // all.
    DWORD pad = pbm->wWidth > pbm->wRowPixels ? (pbm->wWidth - pbm->wRowPixels) / 8u : 0;
    // cb is the length after widening, so pb holds fewer bytes: with 5 rows, a pad of 2 and cb 20,
    // only 10 are read from it.
    DWORD fromData = cb >= (DWORD)pbm->wHeight * pad ? cb - (DWORD)pbm->wHeight * pad : 0;
    static const BYTE kZero[8192 / 8] = {0};
    DWORD taken = 0, sent = 0;
    // Writes n zero bytes in blocks of at most 1024 and adds them to sent, which the row loop
    // checks against cb.
    auto zeros = [&](DWORD n) {
        for (DWORD left = n; left;) {
            DWORD k = left < sizeof kZero ? left : sizeof kZero;
            XlSeqBytes(&q, kZero, k);
            left -= k;
        }
        sent += n;
    };
    // Each row is cut to what is left of the source and of cb, so neither the read from pb nor the
    // output can run over.
    for (WORD row = 0; row < pbm->wHeight && taken < fromData && sent < cb; ++row) {
        DWORD n = rowBytes < fromData - taken ? rowBytes : fromData - taken;
        if (n > cb - sent)
            n = cb - sent;
        XlSeqBytes(&q, pb + taken, n);
        taken += n;
        sent += n;
        zeros(pad < cb - sent ? pad : cb - sent);
    }
    // Exactly the length the header announced.
    if (sent < cb)
        zeros(cb - sent);
    return XlSeqFlush(&q);
}

// Only writes the operator; the soft-font list is not changed here, so the caller has to keep it
// in step.
BOOL XL_RemoveFont(XLENC *pe, LPCSTR pszName)
{
    XLSEQ q;
    XlSeqInit(&q, pe);
    SeqFontName(&q, pszName);
    XlSeqOp(&q, XLOP_RemoveFont);
    return XlSeqFlush(&q);
}
