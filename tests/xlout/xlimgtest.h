// Helpers of the image and brush tests: engine bitmaps, palettes and
// translations, a device whose brushes are realised as the rendering
// control realises them, and the colours the checker read back.
#pragma once
#include "xltest.h"
#include "pdplat/testapi.h"
#include "../support/engbitmap.h"

#include <cstring>
#include <memory>
#include <random>

namespace imgtest {

using Bmp = EngBitmap;

struct Palette {
    HPALETTE h;
    Palette(ULONG mode, std::vector<ULONG> colors = {}, FLONG r = 0, FLONG g = 0, FLONG b = 0)
        : h(EngCreatePalette(mode, (ULONG)colors.size(), colors.empty() ? nullptr : colors.data(), r, g, b))
    {
    }
    ~Palette() { EngDeletePalette(h); }
};

struct Xlate {
    XLATEOBJ *p;
    explicit Xlate(XLATEOBJ *x) : p(x) {}
    ~Xlate() { PdXlateFree(p); }
};

// The colour the engine's translation gives a source pixel (a table for
// indexed sources), as a COLORREF of the device.
inline COLORREF ColorOf(const Bmp &b, LONG x, LONG y, XLATEOBJ *pxlo)
{
    ULONG v = b.Get(x, y);
    if (b.Bpp() <= 8)
        return v < pxlo->cEntries ? pxlo->pulXlate[v] : 0xFFFFFF;
    return pxlo ? XLATEOBJ_iXlate(pxlo, v) : v;
}

inline BYTE Grey(COLORREF c)
{
    return (BYTE)(((c & 0xFF) * 30 + ((c >> 8) & 0xFF) * 59 + ((c >> 16) & 0xFF) * 11) / 100);
}

// Colours of an area of the source as the checker gives them: R, G, B a
// pixel, or one grey byte, top row first.
inline Bytes Expected(const Bmp &b, POINTL org, SIZEL siz, XLATEOBJ *pxlo, bool grey, bool flipY = false,
                      bool mirrorX = false)
{
    Bytes out;
    for (LONG y = 0; y < siz.cy; ++y)
        for (LONG x = 0; x < siz.cx; ++x) {
            LONG sx = org.x + (mirrorX ? siz.cx - 1 - x : x);
            LONG sy = org.y + (flipY ? siz.cy - 1 - y : y);
            COLORREF c = ColorOf(b, sx, sy, pxlo);
            if (grey) {
                out.push_back(Grey(c));
            } else {
                out.push_back((BYTE)c);
                out.push_back((BYTE)(c >> 8));
                out.push_back((BYTE)(c >> 16));
            }
        }
    return out;
}

// Every decoded row of a raster through its palette, top row first.
inline Bytes Colors(const xlcheck::Raster &ra)
{
    Bytes out;
    for (size_t y = 0; y < ra.rows.size(); ++y) {
        Bytes r = xlcheck::RowColors(ra, y);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// ---- a device whose brushes the encoder realises --------------------------------

// DrvRealizeBrush as the rendering control does it: hatches with their
// two-entry table behind the header; pattern bitmaps with their bits (16-
// and 32-bit patterns as 24-bit RGB rows, top-down; in monochrome output
// colour patterns as 8-bit grey) and their table, padded with white to the
// colour-table word's count.
inline BOOL APIENTRY TestRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                                      XLATEOBJ *pxlo, ULONG iHatch)
{
    XLENC *pe = (XLENC *)psoTarget->dhpdev;
    bool table = pxlo && (pxlo->flXlate & XO_TABLE);
    ULONG entries = table ? pxlo->cEntries : 0;
    XLBRUSHDESC bd = {};
    if (psoPattern)
        bd.sPatternId = (SHORT)(psoPattern->iUniq & 0xFFFF) ? (SHORT)(psoPattern->iUniq & 0xFFFF) : -2;
    if (iHatch < HS_DDI_MAX) {
        DWORD cb = BuildRealizedBrush(pe, nullptr, nullptr) + entries * 4;
        XLRBRUSH *prb = (XLRBRUSH *)BRUSHOBJ_pvAllocRbrush(pbo, cb);
        if (!prb)
            return FALSE;
        bd.wKind = XLBD_HATCH;
        bd.wHatch = (WORD)iHatch;
        bd.dwColor = entries > 1 ? pxlo->pulXlate[1] : 0;
        bd.dwBkColor = entries > 0 ? pxlo->pulXlate[0] : 0xFFFFFF;
        BuildRealizedBrush(pe, &bd, prb);
        std::memcpy(prb + 1, pxlo->pulXlate, entries * 4);
        return TRUE;
    }
    if (!psoPattern)
        return FALSE;
    SURFOBJ *src = psoPattern;
    std::unique_ptr<Bmp> grey;
    DWORD bpp = BppOfFormat(src->iBitmapFormat);
    SIZEL siz = src->sizlBitmap;
    if (pe->bGreyOutput && bpp >= 16) {
        grey.reset(new Bmp(siz.cx, siz.cy, BMF_8BPP));
        POINTL org = {0, 0};
        if (!ConvBitmapToGray(pe, src, &siz, &org, pxlo, grey->so))
            return FALSE;
        src = grey->so;
        bpp = 8;
        table = false;
        entries = 0;
    }
    DWORD fmt = bpp >= 16 ? BMF_24BPP : src->iBitmapFormat;
    DWORD outBpp = bpp >= 16 ? 24 : bpp;
    DWORD padded = ((DWORD)siz.cx * outBpp + 31) / 32 * 4;
    DWORD word = table ? (entries | XLRB_TABLE) : 0;
    DWORD tableEntries = table ? (word > entries ? word : entries) : 0;
    DWORD head = BuildRealizedBrush(pe, nullptr, nullptr);
    DWORD cb = head + padded * siz.cy + tableEntries * 4;
    BYTE *mem = (BYTE *)BRUSHOBJ_pvAllocRbrush(pbo, cb);
    if (!mem)
        return FALSE;
    XLRBRUSH *prb = (XLRBRUSH *)mem;
    bd.wKind = XLBD_PATTERN;
    BuildRealizedBrush(pe, &bd, prb);
    prb->dwColorTable = word;
    prb->dwColorTableOffset = head + padded * siz.cy;
    prb->cxPattern = siz.cx;
    prb->cyPattern = siz.cy;
    prb->iBitmapFormat = fmt;
    BYTE *bits = mem + head;
    if (bpp >= 16) {
        for (LONG y = 0; y < siz.cy; ++y) {
            const BYTE *r = (const BYTE *)src->pvScan0 + (ptrdiff_t)y * src->lDelta;
            ConvertRowToRgb(r, bits + (size_t)y * padded, pxlo, XLCONV_XLATE, bpp, siz.cx);
        }
        prb->flFlags = 1;
    } else {
        LONG stride = src->lDelta < 0 ? -src->lDelta : src->lDelta;
        for (LONG y = 0; y < siz.cy; ++y)
            std::memcpy(bits + (size_t)y * padded, (const BYTE *)src->pvBits + (size_t)y * stride, padded);
        prb->flFlags = src->lDelta > 0 ? 1 : 0;
    }
    DWORD *tab = (DWORD *)(mem + prb->dwColorTableOffset);
    for (DWORD i = 0; i < tableEntries; ++i)
        tab[i] = i < entries ? pxlo->pulXlate[i] : 0xFFFFFF;
    return TRUE;
}

template <class F> PFN Pfn(F f)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(f));
}

// The device of the encoder: its colours are COLORREF values (red in the
// low byte); its surface is a 24-bit bitmap that brushes are made for.
struct Device {
    HDEV hdev = nullptr;
    Palette pal{PAL_RGB};
    std::unique_ptr<Bmp> target;
    explicit Device(XLENC *pe)
    {
        DRVFN fn[] = {{INDEX_DrvRealizeBrush, Pfn(TestRealizeBrush)}};
        hdev = PdEngCreateDevice(fn, 1);
        PdEngSetDevicePdev(hdev, (DHPDEV)pe, pal.h, nullptr);
        target.reset(new Bmp(64, 64, BMF_24BPP));
        EngAssociateSurface(target->h, hdev, 0);
    }
    ~Device()
    {
        target.reset();
        PdEngDeleteDevice(hdev);
    }
};

struct Brush {
    BRUSHOBJ *p;
    explicit Brush(BRUSHOBJ *b) : p(b) {}
    ~Brush() { PdBrushFree(p); }
};

}  // namespace imgtest
