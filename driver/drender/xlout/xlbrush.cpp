// Brushes and pens: the realised brush, the brush and pen a drawing call
// paints with, in grey for monochrome output and with the pure-black rule,
// hatches and pattern bitmaps as raster patterns, and the brush of a
// background watermark.
#include "xlout.h"

#include <string.h>

namespace {

// The hatch bitmaps, 8 x 8, one byte a row, most significant bit first: a 0
// bit is the hatch line (palette entry 0, the foreground), a 1 bit the
// background (entry 1). Indexed by hatch number - 1.
const BYTE kHatchBits[6][8] = {
    {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},   // 1 horizontal
    {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},   // 2 vertical
    {0x7E, 0xFC, 0xF9, 0xF3, 0xE7, 0xCF, 0x9F, 0x3F},   // 3 backward diagonal
    {0x3F, 0x9F, 0xCF, 0xE7, 0xF3, 0xF9, 0xFC, 0x7E},   // 4 forward diagonal
    {0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F},   // 5 cross
    {0x7E, 0x3C, 0x99, 0xC3, 0xC3, 0x99, 0x3C, 0x7E},   // 6 diagonal cross
};

const DWORD kNoColor = 0xFFFFFFFF;

BYTE RedOf(COLORREF c) { return (BYTE)c; }
BYTE GreenOf(COLORREF c) { return (BYTE)(c >> 8); }
BYTE BlueOf(COLORREF c) { return (BYTE)(c >> 16); }

// Pure black for pens and brushes: fills, paints and text (mode 1) with
// pure-black printing set, but not while the watermark is drawn.
bool PureBlack(const XLENC *pe, DWORD dwMode)
{
    return pe->bPrintBlack && dwMode == 1 && !pe->bWatermarkDraw;
}

BYTE GreyOut(COLORREF c, bool black)
{
    BYTE g = XL_GreyLevel(c);
    return (black && g != 0xFF) ? 0 : g;
}

// A colour as the pen and brush writers take it: one grey byte in
// monochrome output, else red, green and blue. Answers the colour space.
BYTE ColorBytes(const XLENC *pe, COLORREF c, bool black, BYTE out[3])
{
    if (pe->bGreyOutput) {
        out[0] = GreyOut(c, black);
        return eGray;
    }
    out[0] = RedOf(c);
    out[1] = GreenOf(c);
    out[2] = BlueOf(c);
    return eRGB;
}

BYTE OutputSpace(const XLENC *pe) { return pe->bGreyOutput ? eGray : eRGB; }

// A float of the engine truncated to a LONG, held within its range (NaN
// gives 0).
LONG Trunc(FLOATL f)
{
    double d = (double)f;
    if (!(d == d))
        return 0;
    if (d >= 2147483647.0)
        return 0x7FFFFFFF;
    if (d <= -2147483648.0)
        return (LONG)0x80000000;
    return (LONG)d;
}

// The test of a pattern against the cache's pattern: when the id and both
// colours are the cache's, the flag is cleared (at realisation) or left as
// it is (when the brush is used); otherwise the pattern becomes the cache's
// and must be defined.
void PatternTest(XLENC *pe, SHORT id, DWORD color, DWORD bkColor, bool atRealisation)
{
    XLGSCACHE &gs = pe->gs;
    if (id == gs.sPatternId && color == gs.dwLastPatColor && bkColor == gs.dwLastPatBkColor) {
        if (atRealisation)
            gs.dwNewPattern = 0;
        return;
    }
    gs.dwNewPattern = 1;
    if (id != 0)
        gs.sPatternId = id;
    gs.dwLastPatColor = color;
    gs.dwLastPatBkColor = bkColor;
}

// The realised brush of a BRUSHOBJ, realised now when it has none.
XLRBRUSH *RealisedBrush(BRUSHOBJ *pbo)
{
    if (!pbo)
        return NULL;
    if (pbo->pvRbrush)
        return (XLRBRUSH *)pbo->pvRbrush;
    if (pbo->iSolidColor != kNoColor)
        return NULL;
    return (XLRBRUSH *)BRUSHOBJ_pvGetRbrush(pbo);
}

BOOL NullBrush(XLENC *pe)
{
    if (pe->gs.byBrushKind == XLSRC_NULL)
        return XL_EncOk(pe);
    BOOL ok = XL_WriteByteAttrOperator(pe, 0, XLA_NullBrush, XLOP_SetBrushSource);
    XL_CacheBrushSource(pe, XLSRC_NULL, NULL, 0);
    pe->gs.byBrushWhite = 0;
    return ok;
}

// A solid colour as the brush, in the colour space of the output.
BOOL SolidBrush(XLENC *pe, COLORREF c, DWORD dwMode)
{
    BYTE col[3];
    BYTE space = ColorBytes(pe, c, PureBlack(pe, dwMode), col);
    return XL_SetColorSpace(pe, space, NULL, 0) && XL_SetBrushSource(pe, col, pe->gs.sPatternId, FALSE);
}

// Kind 21: the hatch as a two-entry palette and a 1-bit pattern.
BOOL HatchBrush(XLENC *pe, const XLRBRUSH *prb, DWORD dwMode)
{
    XLGSCACHE &gs = pe->gs;
    bool black = PureBlack(pe, dwMode);
    BYTE pal[6];
    BYTE space;
    WORD cb;
    if (pe->bGreyOutput) {
        pal[0] = GreyOut(prb->dwColor, black);
        pal[1] = GreyOut(prb->dwBkColor, black);
        space = eGray;
        cb = 2;
    } else {
        ColorBytes(pe, prb->dwColor, false, pal);
        ColorBytes(pe, prb->dwBkColor, false, pal + 3);
        space = eRGB;
        cb = 6;
    }
    if (!XL_SetColorSpace(pe, space, pal, cb))
        return FALSE;
    if (prb->sHatch < 1 || prb->sHatch > 6)
        return TRUE;
    // Whether the device holds this hatch under the cache's id is decided
    // here, when the brush is used: a brush realised earlier may have been
    // followed by others that took the id over.
    PatternTest(pe, prb->sPatternId, prb->dwColor, prb->dwBkColor, false);
    if (!gs.dwNewPattern) {
        gs.byBrushWhite = 0;
        return XL_SelectPattern(pe, gs.sPatternId);
    }
    BOOL ok = XL_DefinePattern(pe, gs.sPatternId, kHatchBits[prb->sHatch - 1], 8, 8, 8);
    XLSEQ q;
    XlSeqInit(&q, pe);
    XlSeqSInt16(&q, gs.sPatternId);
    XlSeqAttr(&q, XLA_PatternSelectID);
    XlSeqOp(&q, XLOP_SetBrushSource);
    ok = XlSeqFlush(&q) && ok;
    gs.dwNewPattern = 0;
    XL_CacheBrushSource(pe, XLSRC_PATDEF, NULL, 0);
    // Visible unless both entries of its palette are white.
    gs.byBrushWhite = gs.byPaletteWhite == 1;
    return ok;
}

// Bits per pixel of a pattern format; 0 for a format a pattern cannot have.
DWORD PatternBits(DWORD fmt)
{
    switch (fmt) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_24BPP: return 24;
    default: return 0;
    }
}

// Kind 22: the pattern bitmap as a raster pattern in delta-row rows,
// defined again on every call under the brush's own id. FALSE (and nothing
// of the pattern written but its colour space) when its buffers cannot be
// had.
BOOL BitmapBrush(XLENC *pe, const XLRBRUSH *prb, DWORD dwMode)
{
    XLGSCACHE &gs = pe->gs;
    PatternTest(pe, prb->sPatternId, prb->dwColor, prb->dwBkColor, false);
    DWORD bits = PatternBits(prb->iBitmapFormat);
    LONG cx = prb->cxPattern, cy = prb->cyPattern;
    if (!bits || cx <= 0 || cy <= 0 || cx > 0xFFFF || cy > 0xFFFF)
        return TRUE;   // nothing a pattern can be made of
    BYTE mapping = eDirectPixel;
    BYTE space = OutputSpace(pe);
    BYTE pal[256 * 3];
    WORD cbPal = 0;
    const BYTE *base = (const BYTE *)prb;
    if (bits <= 8) {
        if (prb->dwColorTable & XLRB_TABLE) {
            DWORD entries = 1u << bits;
            const DWORD *table = (const DWORD *)(base + prb->dwColorTableOffset);
            bool black = PureBlack(pe, dwMode);
            for (DWORD i = 0; i < entries; ++i) {
                COLORREF c = i < prb->dwColorTable ? table[i] : 0xFFFFFF;
                if (space == eGray) {
                    pal[cbPal++] = GreyOut(c, black);
                } else {
                    pal[cbPal++] = RedOf(c);
                    pal[cbPal++] = GreenOf(c);
                    pal[cbPal++] = BlueOf(c);
                }
            }
            mapping = eIndexedPixel;
        } else {
            // Indexed values without colours read as grey levels: one
            // component a pixel is what the grey space takes.
            space = eGray;
        }
        XL_SetColorSpace(pe, space, cbPal ? pal : NULL, cbPal);
    } else if (gs.byColorSpace != eRGB) {
        // Three components a pixel need the RGB space.
        XL_SetColorSpace(pe, eRGB, NULL, 0);
    }

    DWORD padded = (((DWORD)cx * bits + 31) / 32) * 4;
    DWORD unpadded = ((DWORD)cx * bits + 7) / 8;
    // Delta-row rows where the device reads them and the 16-bit count before
    // each holds it, else the rows as they are.
    bool delta = pe->bDeltaRowAllowed && (ULONGLONG)unpadded + unpadded / 8 + 1 <= 0xFFFF;
    DWORD rowMax = delta ? unpadded + unpadded / 8 + 1 + 2 : padded;   // a row at its largest, with its count
    DWORD K = 65532 / padded;
    if (K == 0)
        K = 1;   // a row wider than a block goes out as a block of its own
    if (K > (DWORD)cy)
        K = (DWORD)cy;
    BYTE *row = (BYTE *)XlAllocMem(padded, TRUE);
    BYTE *seed = (BYTE *)XlAllocMem(padded, TRUE);
    BYTE *block = (BYTE *)XlAllocMem((SIZE_T)K * rowMax, FALSE);
    BYTE *comp = (BYTE *)XlAllocMem(rowMax, FALSE);
    if (!row || !seed || !block || !comp) {
        XlFreeMem(row);
        XlFreeMem(seed);
        XlFreeMem(block);
        XlFreeMem(comp);
        return FALSE;
    }
    BOOL ok = XL_BeginBrushRastPattern(pe, (WORD)cx, (WORD)cy, prb->iBitmapFormat, mapping);
    const BYTE *bitsBase = base + sizeof(XLRBRUSH);
    bool topDown = (prb->flFlags & 1) != 0;
    bool anyVisible = false;
    DWORD inBlock = 0, cbBlock = 0, start = 0;
    for (LONG y = 0; y < cy && ok; ++y) {
        LONG stored = topDown ? y : cy - 1 - y;
        memcpy(row, bitsBase + (size_t)stored * padded, padded);
        if (pe->bStopBlankPaper && !anyVisible) {
            anyVisible = mapping == eIndexedPixel
                             ? HasVisibleIndexedPixels(pe, row, unpadded, space, pal, cbPal,
                                                       bits == 1 ? 1 : bits == 4 ? 2 : 3, (DWORD)cx * bits)
                             : HasNonWhitePixels(row, bits <= 8 ? 8 : 24, (DWORD)cx * bits);
        }
        if (delta) {
            DWORD n = y == 0 ? CompressFirstDeltaRow(row, comp, unpadded) : CompressDeltaRow(row, seed, comp, unpadded);
            memcpy(seed, row, padded);
            block[cbBlock] = (BYTE)n;
            block[cbBlock + 1] = (BYTE)(n >> 8);
            memcpy(block + cbBlock + 2, comp, n);
            cbBlock += n + 2;
        } else {
            memcpy(block + cbBlock, row, padded);
            cbBlock += padded;
        }
        BYTE code = delta ? eDeltaRowCompression : eNoCompression;
        if (++inBlock == K) {
            ok = XL_ReadRastPattern(pe, block, (WORD)start, (WORD)inBlock, cbBlock, code);
            start += inBlock;
            inBlock = cbBlock = 0;
        }
    }
    if (ok && inBlock)
        ok = XL_ReadRastPattern(pe, block, (WORD)start, (WORD)inBlock, cbBlock,
                                delta ? eDeltaRowCompression : eNoCompression);
    if (pe->bStopBlankPaper)
        UpdateBlankPatternList(pe, (WORD)gs.sPatternId, !anyVisible);
    XlFreeMem(row);
    XlFreeMem(seed);
    XlFreeMem(block);
    XlFreeMem(comp);
    // The device now holds this bitmap under the id, not a hatch: a hatch
    // that comes to the id later is defined again.
    gs.dwNewPattern = 1;
    gs.byBrushWhite = 0;   // its visibility is the white-pattern list's
    if (ok)
        XL_EndRastPatternSelect(pe);
    return TRUE;
}

}  // namespace

BYTE XL_GreyLevel(COLORREF cr)
{
    return (BYTE)((RedOf(cr) * 30 + GreenOf(cr) * 59 + BlueOf(cr) * 11) / 100);
}

DWORD BuildRealizedBrush(XLENC *pe, const XLBRUSHDESC *pbd, XLRBRUSH *prb)
{
    if (!prb)
        return sizeof(XLRBRUSH);
    memset(prb, 0, sizeof(*prb));
    prb->cxCell = prb->cyCell = 16;
    prb->dwValid = 1;
    switch (pbd->wKind) {
    case XLBD_SOLID: {
        COLORREF c = pbd->dwColor;
        DWORD dark = (5u * RedOf(c) + 9u * GreenOf(c) + 2u * BlueOf(c)) / 16;
        prb->sKind = dark <= 7 ? XLRB_SOLID_DARK : XLRB_SOLID;
        break;
    }
    case XLBD_NULL:
        prb->sKind = XLRB_NULL;
        prb->sHatch = -1;
        break;
    case XLBD_HATCH:
        prb->sKind = XLRB_HATCH;
        prb->cxCell = prb->cyCell = 32;
        prb->sPatternId = pbd->sPatternId;
        switch (pbd->wHatch) {
        case HS_VERTICAL: prb->sHatch = 2; break;
        case HS_FDIAGONAL: prb->sHatch = 4; break;
        case HS_BDIAGONAL: prb->sHatch = 3; break;
        case HS_CROSS: prb->sHatch = 5; break;
        case HS_DIAGCROSS: prb->sHatch = 6; break;
        default: prb->sHatch = 1; break;
        }
        break;
    case XLBD_PATTERN:
        prb->sKind = XLRB_PATTERN;
        prb->sPatternId = pbd->sPatternId;
        break;
    default:
        prb->sKind = XLRB_SOLID_DARK;
        break;
    }
    if (pbd->wKind == XLBD_NULL) {
        prb->dwColor = kNoColor;
        prb->dwBkColor = kNoColor;
    } else {
        prb->dwColor = pbd->dwColor;
        prb->dwBkColor = pbd->dwBkColor;
    }
    PatternTest(pe, prb->sPatternId, pbd->dwColor, pbd->dwBkColor, true);
    return 1;
}

BOOL ConvertLineAttrs(XLENC *pe, const LINEATTRS *pla, XFORMOBJ *pxo, XLPENDESC *ppd)
{
    if (!ppd)
        return FALSE;
    memset(ppd, 0, sizeof(*ppd));
    bool geometric = (pla->fl & LA_GEOMETRIC) != 0;
    ppd->byDashKind = XLDASH_SOLID;
    if (pla->pstyle && pla->cstyle) {
        DWORD n = pla->cstyle < XLPEN_MAXDASH ? pla->cstyle : XLPEN_MAXDASH;
        bool any = false;
        for (DWORD i = 0; i < n; ++i) {
            LONG v = geometric ? Trunc(pla->pstyle[i].e) : pla->pstyle[i].l * 12;
            ppd->alDash[i] = v;
            any = any || v != 0;
        }
        if (any) {
            ppd->byDashKind = XLDASH_ARRAY;
            ppd->cDash = n;
        } else {
            memset(ppd->alDash, 0, sizeof(ppd->alDash));
        }
    }
    LONG w;
    if (geometric) {
        w = Trunc(pla->elWidth.e);
        XFORML xf;
        if (pxo && XFORMOBJ_iGetXform(pxo, &xf) == GX_SCALE)
            w = Trunc((FLOATL)((double)w * 256.0 * (double)xf.eM11)) >> 8;
    } else {
        w = pla->elWidth.l;
    }
    if (w < 0)
        w = pe->dwResX == 300 ? 4 : 8;
    ppd->lWidth = w;
    return TRUE;
}

BOOL ApplyPen(XLENC *pe, LINEATTRS *pla, BRUSHOBJ *pbo, XFORMOBJ *pxo, DWORD dwMode)
{
    XLGSCACHE &gs = pe->gs;
    if (!pla) {
        XL_SetPenSource(pe, NULL, TRUE);
        return FALSE;
    }
    BOOL ok = XL_SetColorSpace(pe, OutputSpace(pe), NULL, 0);
    XLPENDESC pd;
    ConvertLineAttrs(pe, pla, pxo, &pd);

    // The colour: the brush's solid colour or its realised brush's. A brush
    // without either leaves the pen source as it was.
    bool haveColor = false;
    COLORREF c = 0;
    if (pbo && pbo->iSolidColor != kNoColor) {
        c = pbo->iSolidColor;
        haveColor = true;
    } else if (XLRBRUSH *prb = RealisedBrush(pbo)) {
        c = prb->dwColor;
        haveColor = true;
    }
    if (haveColor) {
        BYTE col[3];
        ColorBytes(pe, c, PureBlack(pe, dwMode), col);
        ok = XL_SetPenSource(pe, col, FALSE) && ok;
    }
    // The pen width is 16 bits in the stream.
    ok = XL_SetPenWidth(pe, (SHORT)(pd.lWidth > 0x7FFF ? 0x7FFF : pd.lWidth)) && ok;
    if (gs.byLineCapSent != 1) {
        ok = XL_WriteByteAttrOperator(pe, eRoundCap, XLA_LineCapStyle, XLOP_SetLineCap) && ok;
        gs.byLineCapSent = 1;
    }
    if (gs.byLineJoinSent != 1) {
        ok = XL_WriteByteAttrOperator(pe, eRoundJoin, XLA_LineJoinStyle, XLOP_SetLineJoin) && ok;
        gs.byLineJoinSent = 1;
    }
    if (pd.byDashKind == XLDASH_ARRAY) {
        WORD lens[XLPEN_MAXDASH];
        for (DWORD i = 0; i < pd.cDash; ++i)
            lens[i] = (WORD)pd.alDash[i];
        ok = XL_SetLineDashStyle(pe, 0, lens, (WORD)pd.cDash) && ok;
    } else {
        ok = XL_SetLineDash(pe, NULL, 0xFFFF) && ok;
    }
    return TRUE;
}

BOOL ApplyBrush(XLENC *pe, BRUSHOBJ *pbo, DWORD dwMode)
{
    if (!pbo) {
        NullBrush(pe);
        return FALSE;
    }
    XLRBRUSH *prb = RealisedBrush(pbo);
    if (!prb) {
        // A solid colour.
        COLORREF c = pbo->iSolidColor;
        if (pe->bWatermarkDraw && pe->bWmkBackground)
            WriteWmkBackgroundPattern(pe);
        else if (c > 0xFFFFFF)
            NullBrush(pe);
        else
            SolidBrush(pe, c, dwMode);
        return TRUE;
    }
    if (prb->dwValid == 0)
        return TRUE;
    switch (prb->sKind) {
    case XLRB_NULL:
        XL_SetColorSpace(pe, OutputSpace(pe), NULL, 0);
        NullBrush(pe);
        return TRUE;
    case XLRB_SOLID_DARK:
    case XLRB_SOLID:
        if (prb->dwColor > 0xFFFFFF)
            NullBrush(pe);
        else
            SolidBrush(pe, prb->dwColor, dwMode);
        return TRUE;
    case XLRB_HATCH:
        HatchBrush(pe, prb, dwMode);
        return TRUE;
    case XLRB_PATTERN:
        return BitmapBrush(pe, prb, dwMode);
    default:
        return TRUE;
    }
}

BOOL WriteWmkBackgroundPattern(XLENC *pe)
{
    XLGSCACHE &gs = pe->gs;
    BYTE pal[6];
    WORD cbPal;
    if (pe->bGreyOutput) {
        pal[0] = XL_GreyLevel(pe->crWmkColor);
        pal[1] = 0xFF;
        cbPal = 2;
    } else {
        pal[0] = RedOf(pe->crWmkColor);
        pal[1] = GreenOf(pe->crWmkColor);
        pal[2] = BlueOf(pe->crWmkColor);
        pal[3] = pal[4] = pal[5] = 0xFF;
        cbPal = 6;
    }
    BOOL ok = XL_SetColorSpace(pe, OutputSpace(pe), pal, cbPal);
    ok = XL_BeginRastPattern(pe, gs.sPatternId, 16, 16, 16, 16, BMF_1BPP, eIndexedPixel) && ok;
    if (pe->nWmkDrawType == 2) {
        // The whole cell in the watermark's colour.
        static const BYTE kSolid[64] = {0};
        ok = XL_ReadRastPattern(pe, kSolid, 0, 16, sizeof(kSolid), eNoCompression) && ok;
    } else if (!pe->bDeltaRowAllowed) {
        // The checkerboard's rows as they are, where the device reads no
        // delta row.
        BYTE data[64] = {0};
        for (int y = 0; y < 16; ++y)
            data[4 * y] = data[4 * y + 1] = (y / 4) % 2 ? 0x0F : 0xF0;
        ok = XL_ReadRastPattern(pe, data, 0, 16, sizeof(data), eNoCompression) && ok;
    } else {
        // A 4 x 4 checkerboard in delta-row rows: rows 0 and 8 set F0 F0,
        // rows 4 and 12 set 0F 0F, every other row repeats its seed.
        BYTE data[44];
        DWORD k = 0;
        for (int y = 0; y < 16; ++y) {
            if (y % 4 == 0) {
                BYTE v = (y % 8 == 0) ? 0xF0 : 0x0F;
                const BYTE r[5] = {3, 0, 0x20, v, v};
                memcpy(data + k, r, 5);
                k += 5;
            } else {
                data[k++] = 0;
                data[k++] = 0;
            }
        }
        ok = XL_ReadRastPattern(pe, data, 0, 16, k, eDeltaRowCompression) && ok;
    }
    ok = XL_EndRastPatternSelect(pe) && ok;
    // The id now holds this cell: a hatch that comes to it is defined again.
    gs.dwNewPattern = 1;
    ok = XL_SetPaintTxMode(pe, eTransparent) && ok;
    ok = XL_SetSourceTxMode(pe, eTransparent) && ok;
    return TRUE;
}
