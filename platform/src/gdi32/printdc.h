// Printer DCs: a DC whose device is a printer's rendering driver, driven
// through its DDI function table the way the graphics engine drives it.
//
// CreateDCW / CreateICW open the printer in the spooler, load its driver
// (the driver record's files, by name from the driver folder), ask the
// module's QueryFunctionTblPtr for its table, enable a PDEV (DrvEnablePDEV,
// DrvCompletePDEV) and, for a DC, its surface (DrvEnableSurface).  The
// printer-interface DLL of the record (its configuration file) gets the
// document events when it exports DrvDocumentEvent.
//
// Drawing reaches the device in device coordinates (gdi32 has applied the
// mapping and world transforms) and becomes the engine's objects: PATHOBJ,
// CLIPOBJ, BRUSHOBJ, LINEATTRS with XFORMOBJ, XLATEOBJ, engine bitmaps of
// the sources, FONTOBJ and STROBJ.  A call goes to the driver's handler when
// the surface hooks it; when the surface does not, or the handler answers
// FALSE, the engine's simulation draws it on the surface instead.  What the
// device cannot take in one call (wide lines without GCAPS_GEOMETRICWIDE,
// curves without GCAPS_BEZIERS, a fill mode it lacks) is changed first:
// widened into a region, flattened, or turned into a region.
//
// Every call made to the driver or to a simulation is reported, one line
// each, to the listener set with PdGdiSetDdiListener.
#pragma once
#include "gdi32/gdiinternal.h"
#include "winddi/engine.h"

#include <winddi.h>
#include <winddiui.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gdi {

// A device font the driver told of (DrvQueryFont, DrvQueryFontTree).
struct DeviceFace {
    ULONG iFace = 0;
    std::vector<uint64_t> ifi;        // the IFIMETRICS with its strings
    std::u16string family, face;
    std::map<WCHAR, HGLYPH> glyphs;   // its glyph set
    const IFIMETRICS &Ifi() const { return *reinterpret_cast<const IFIMETRICS *>(ifi.data()); }
};

// A font realized for the driver: a device font or a TrueType font.
struct PrintFont {
    BYTE key[sizeof(LOGFONTW) + sizeof(LONG)] = {};  // the LOGFONTW and resolution it was made for
    FONTOBJ *pfo = nullptr;
    const DeviceFace *device = nullptr;
    double scale = 1;                 // device fonts: notional units to pixels
};

// A handler of the driver's function table; a call runs without GdiLock
// (the driver calls gdi32 and the engine back, on this thread and others).
template <class F> class DrvCall;
template <class R, class... A> class DrvCall<R (*)(A...)> {
public:
    explicit DrvCall(R (*f)(A...)) : f_(f) {}
    explicit operator bool() const { return f_ != nullptr; }
    R operator()(A... a) const
    {
        GdiUnlocked unlocked;
        return f_(a...);
    }

private:
    R (*f_)(A...);
};

class PrinterDevice : public Device {
public:
    ~PrinterDevice() override;

    // Opens the printer and enables its driver; false (with the last error)
    // when anything fails, everything undone.
    bool Open(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *dm, bool ic);
    // Reports the DC's creation to the printer-interface DLL.
    void Created(HDC dc);

    // ---- documents ----
    int StartDoc(const DOCINFOW *di);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    bool Reset(const DEVMODEW *dm);
    int Escape(int code, int cjIn, const void *in, int cjOut, void *out);

    // ---- Device ----
    void Close() override;
    const DeviceCaps &Caps() const override { return caps_; }
    const raster::Bitmap *Surface() const override { return nullptr; }
    const raster::Palette *ColorTable() const override;
    bool Blt(const BltCall &c) override;
    bool FillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush, int rop2,
                  const raster::Region *clip) override;
    bool StrokePath(const raster::Path &path, const PenUse &pen, int rop2, const raster::Region *clip) override;
    bool StrokeAndFillPath(const raster::Path &path, raster::FillRule rule, const BrushUse &brush, const PenUse &pen,
                           int rop2, const raster::Region *clip) override;
    bool FillRegion(const raster::Region &rgn, const BrushUse &brush, uint32_t rop3,
                    const raster::Region *clip) override;
    bool GradientFill(const raster::GradientVertex *v, size_t nv, const ULONG *mesh, size_t nMesh,
                      raster::GradientKind kind, const raster::Region *clip) override;
    bool DrawMask(int32_t x, int32_t y, const raster::MaskView &mask, raster::Rgb color,
                  const raster::Region *clip) override;
    bool DrawsText() const override { return true; }
    bool Text(const TextCall &c) override;

    // ---- helpers shared by the drawing files ----
    // One line to the listener.
    void Log(const char *fmt, ...) __attribute__((format(printf, 2, 3)));
    template <class F> DrvCall<F> Drv(ULONG index) const;
    bool Hooked(FLONG hook) const { return (hooks_ & hook) != 0; }
    bool Caps2(FLONG gcaps) const { return (devinfo_.flGraphicsCaps & gcaps) != 0; }
    // Whether drawing reaches the driver now: a DC (not an information DC)
    // with a page open.
    bool Drawing() const { return pso_ && inPage_; }
    // The device's pixel value of a colour (its default palette).
    ULONG Value(raster::Rgb c) const;
    SURFOBJ *Pso() const { return pso_; }
    HPALETTE DevicePalette() const { return devinfo_.hpalDefault; }
    // An engine palette that reads values of a format as colours (direct
    // formats; kept until the device closes).
    HPALETTE PaletteOfFormat(const raster::Format &f);

private:
    // DrvEnablePDEV with a DEVMODE (empty: none) on a new engine device;
    // then DrvCompletePDEV and, for a DC, DrvEnableSurface.
    bool EnablePdev(std::vector<BYTE> &dm);
    bool CompletePdev();
    void Disable();
    int DocEvent(int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out);
    void ReadCaps();
    void ReleaseModules();
    // The fonts (printtext.cpp).
    const PrintFont *RealizeFont(const LOGFONTW &lf, LONG dpi);
    const DeviceFace *MapDeviceFont(const LOGFONTW &lf, FLONG &sims);
    void LoadDeviceFaces();
    void FreeFonts();

    HDC hdc_ = nullptr;
    bool ic_ = false;
    std::u16string name_, port_, driverPath_, uiPath_;
    HANDLE hPrinter_ = nullptr;
    HMODULE drvMod_ = nullptr, uiMod_ = nullptr;
    bool hasUi_ = false;               // the printer-interface DLL has DrvDocumentEvent
    std::vector<DRVFN> table_;
    HDEV hdev_ = nullptr;
    DHPDEV dhpdev_ = nullptr;
    GDIINFO gdi_ = {};
    DEVINFO devinfo_ = {};
    HSURF hsurf_ = nullptr;
    SURFOBJ *pso_ = nullptr;
    FLONG hooks_ = 0;
    std::vector<BYTE> devmode_;       // the DEVMODE the PDEV was enabled with (empty: none)
    DEVMODEW *answeredDm_ = nullptr;  // the printer-interface DLL's DEVMODE at CREATEDCPRE
    eng::PalInfo palette_;            // the device's default palette
    DeviceCaps caps_;
    DWORD jobId_ = 0;
    bool inDoc_ = false, inPage_ = false;
    bool closed_ = false;
    std::map<uint64_t, HPALETTE> formatPalettes_;
    std::vector<std::unique_ptr<PrintFont>> fonts_;
    std::vector<std::unique_ptr<DeviceFace>> faces_;
    bool facesLoaded_ = false;
};

template <class F> DrvCall<F> PrinterDevice::Drv(ULONG index) const
{
    for (const DRVFN &f : table_)
        if (f.iFunc == index)
            return DrvCall<F>(reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(f.pfn)));
    return DrvCall<F>(nullptr);
}

PrinterDevice *PrinterOf(DcObj &dc);

// The engine objects of one drawing call, freed when it ends.
struct ClipHold {
    CLIPOBJ *pco = nullptr;
    ~ClipHold()
    {
        if (pco)
            eng::FreeClip(pco);
    }
};
struct PathHold {
    PATHOBJ *ppo = nullptr;
    ~PathHold()
    {
        if (ppo)
            EngDeletePath(ppo);
    }
};
struct XlateHold {
    XLATEOBJ *pxlo = nullptr;
    ~XlateHold();
};
struct XformHold {
    XFORMOBJ *pxo = nullptr;
    ~XformHold()
    {
        if (pxo)
            eng::FreeXform(pxo);
    }
};
struct SurfHold {
    HSURF h = nullptr;
    SURFOBJ *so = nullptr;
    ~SurfHold()
    {
        if (so)
            EngUnlockSurface(so);
        if (h)
            EngDeleteSurface(h);
    }
};
struct BrushHold {
    BRUSHOBJ *pbo = nullptr;
    bool none = false;              // a null brush: nothing is drawn
    bool transparentHatch = false;  // hatch gaps left alone (background mix R2_NOP)
    POINTL origin = {0, 0};
    ~BrushHold();
};

// The clip object of a call whose drawing lies within bounds: DC_TRIVIAL
// when the clip holds all of it.  1: draw; 0: nothing of it shows; -1: no
// memory.
int MakeClip(const raster::Region *clip, const RECTL &bounds, ClipHold &out);
// A brush for the driver: solid, hatched, or a pattern with its translation.
bool MakeBrush(PrinterDevice &d, const BrushUse &u, BrushHold &out);
bool SolidBrush(PrinterDevice &d, raster::Rgb c, BrushHold &out);

}  // namespace gdi
