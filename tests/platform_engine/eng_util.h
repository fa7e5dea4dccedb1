// Helpers of the engine tests: engine bitmaps that clean up after
// themselves, pixel access through the public SURFOBJ, a small recording
// driver with its own function table, and reference-image comparison.
#pragma once
#include "pdddi.h"
#include "pdplat/testapi.h"
#include "raster/raster.h"
#include "../support/engbitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace engtest {

template <class F> PFN Pfn(F f)
{
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)(void)>(f));
}

using Bmp = EngBitmap;

// A solid brush of a device value.
struct Solid {
    BRUSHOBJ *pbo;
    Solid(SURFOBJ *target, ULONG value) : pbo(PdBrushCreateSolid(target, value, value)) {}
    ~Solid() { PdBrushFree(pbo); }
};

struct ClipHolder {
    CLIPOBJ *pco;
    ClipHolder(BYTE cx, std::vector<RECTL> r) : pco(PdClipCreate(1, cx, r.data(), (ULONG)r.size())) {}
    ~ClipHolder() { PdClipFree(pco); }
};

// What the recording driver saw.
struct CopyCall {
    SURFOBJ *dst, *src;
    RECTL rect;
    POINTL pt;
    bool clipped;
};
struct Recorder {
    int realizeCalls = 0;
    BOOL realizeResult = TRUE;
    SURFOBJ *target = nullptr, *pattern = nullptr;
    ULONG hatch = 0;
    std::vector<ULONG> table;          // the translation's entries
    std::vector<BYTE> patternRows;     // the pattern's first bytes of each row
    std::vector<CopyCall> copies;
    SURFOBJ *device = nullptr;         // the device surface
    Bmp *page = nullptr;               // what the device holds
    BOOL copyResult = TRUE;
    bool stretchBack = false;          // takes an area back by stretching it onto the device
};
extern Recorder g_rec;

inline BOOL APIENTRY RecRealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask,
                                     XLATEOBJ *pxlo, ULONG iHatch)
{
    Recorder &r = g_rec;
    ++r.realizeCalls;
    r.target = psoTarget;
    r.pattern = psoPattern;
    r.hatch = iHatch;
    r.table.clear();
    if (pxlo && (pxlo->flXlate & XO_TABLE))
        r.table.assign(pxlo->pulXlate, pxlo->pulXlate + pxlo->cEntries);
    r.patternRows.clear();
    if (psoPattern)
        for (LONG y = 0; y < psoPattern->sizlBitmap.cy; ++y)
            r.patternRows.push_back(*((BYTE *)psoPattern->pvScan0 + (ptrdiff_t)y * psoPattern->lDelta));
    if (!r.realizeResult)
        return FALSE;
    ULONG *p = (ULONG *)BRUSHOBJ_pvAllocRbrush(pbo, 8);
    if (!p)
        return FALSE;
    p[0] = 0x52424B31;  // the realization's mark
    p[1] = (ULONG)r.realizeCalls;
    return TRUE;
}

// The device surface cannot be read: what the engine asks for comes back
// white, what it hands over lands on the recorder's page.
inline BOOL APIENTRY RecCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                                 POINTL *pptlSrc)
{
    Recorder &r = g_rec;
    r.copies.push_back(CopyCall{psoDest, psoSrc, *prclDest, *pptlSrc, pco && pco->iDComplexity != DC_TRIVIAL});
    if (!r.copyResult)
        return FALSE;
    if (psoSrc == r.device)
        return EngEraseSurface(psoDest, prclDest, 0xFFFFFF);
    if (psoDest == r.device && r.stretchBack) {
        RECTL src = {pptlSrc->x, pptlSrc->y, pptlSrc->x + (prclDest->right - prclDest->left),
                     pptlSrc->y + (prclDest->bottom - prclDest->top)};
        return EngStretchBlt(psoDest, psoSrc, nullptr, pco, pxlo, nullptr, nullptr, prclDest, &src, nullptr,
                             HALFTONE);
    }
    if (psoDest == r.device && r.page)
        return EngCopyBits(r.page->so, psoSrc, pco, pxlo, prclDest, pptlSrc);
    return FALSE;
}

inline std::vector<DRVFN> RecorderTable(bool withCopyBits = true)
{
    std::vector<DRVFN> t = {{INDEX_DrvRealizeBrush, Pfn(RecRealizeBrush)}};
    if (withCopyBits)
        t.push_back({INDEX_DrvCopyBits, Pfn(RecCopyBits)});
    return t;
}

// A device of the recording driver with a default palette.
struct Dev {
    HDEV hdev = nullptr;
    HPALETTE hpal = nullptr;
    explicit Dev(ULONG palMode = PAL_BGR, bool withCopyBits = true, const GDIINFO *gdi = nullptr)
    {
        g_rec = Recorder();
        std::vector<DRVFN> t = RecorderTable(withCopyBits);
        hdev = PdEngCreateDevice(t.data(), (ULONG)t.size());
        hpal = EngCreatePalette(palMode, 0, nullptr, 0, 0, 0);
        PdEngSetDevicePdev(hdev, (DHPDEV)&g_rec, hpal, gdi);
    }
    ~Dev()
    {
        PdEngDeleteDevice(hdev);
        EngDeletePalette(hpal);
    }
};

// Compares a 24- or 32-bit engine bitmap with a reference PNG of the data
// folder: the number of pixels whose colour differs by more than 'delta'
// in a channel.  PD_UPDATE_REFS=1 rewrites the reference instead.
inline int DiffReference(HSURF h, const char *name, int delta = 8)
{
    std::string ref = std::string(ENG_DATA_DIR) + "/" + name;
    std::string out = std::string(testing::TempDir()) + "/" + name;
    if (!PdEngSurfaceWritePng(h, out.c_str()))
        return -1;
    if (getenv("PD_UPDATE_REFS") && PdEngSurfaceWritePng(h, ref.c_str()))
        return 0;
    raster::BitmapStore a, b;
    if (!raster::ReadPng(ref.c_str(), a) || !raster::ReadPng(out.c_str(), b) || a.view.width != b.view.width ||
        a.view.height != b.view.height)
        return -1;
    int bad = 0;
    for (int32_t y = 0; y < a.view.height; ++y)
        for (int32_t x = 0; x < a.view.width; ++x) {
            raster::Rgb p = raster::PixelColor(a.view, x, y), q = raster::PixelColor(b.view, x, y);
            int d = std::max({std::abs((int)raster::RedOf(p) - (int)raster::RedOf(q)),
                              std::abs((int)raster::GreenOf(p) - (int)raster::GreenOf(q)),
                              std::abs((int)raster::BlueOf(p) - (int)raster::BlueOf(q))});
            bad += d > delta;
        }
    return bad;
}

}  // namespace engtest
