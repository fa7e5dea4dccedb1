// Text on a printer DC: the font a logical font maps to (one of the driver's
// device fonts, or a TrueType font of the font service), its FONTOBJ, the
// glyphs and their positions as a STROBJ, and DrvTextOut.
//
// Font mapping, for the DC's font in device units:
//   - OUT_TT_ONLY_PRECIS takes a TrueType font;
//   - a device font whose face or family name is the requested face name
//     (case ignored), of the requested character set (any with
//     DEFAULT_CHARSET), is taken; OUT_TT_PRECIS prefers an installed
//     TrueType face of that name; a device font of bitmaps (FM_INFO_TECH_BITMAP)
//     only in its own height (within a pixel);
//   - among several, the nearest weight, an italic for an italic;
//     a regular device font stands in for bold or italic by the driver's
//     simulation when its IFIMETRICS offers one (FO_SIM_BOLD, FO_SIM_ITALIC);
//   - anything else is the font service's TrueType font for the record,
//     never a bitmap font for a driver whose text caps lack TC_RA_ABLE
//     (the font service gives the nearest outline face instead).
// The glyphs sit where gdi32 measured them with the font it realized for the
// DC, so that the printed line is as wide as GetTextExtentPoint says.
#include "gdi32/printdc.h"
#include "fonts/fontsvc.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gdi {

namespace {

std::u16string Folded(std::u16string s)
{
    for (char16_t &c : s)
        if (c >= u'A' && c <= u'Z')
            c = (char16_t)(c + 32);
    return s;
}

// A name of an IFIMETRICS: a string at a byte offset inside the record.
std::u16string IfiString(const std::vector<uint64_t> &rec, PTRDIFF off)
{
    const IFIMETRICS &ifi = *reinterpret_cast<const IFIMETRICS *>(rec.data());
    size_t size = std::min<size_t>(ifi.cjThis, rec.size() * 8);
    if (off < (PTRDIFF)sizeof(IFIMETRICS) || (size_t)off >= size || (off & 1))
        return std::u16string();
    const char16_t *p = reinterpret_cast<const char16_t *>(reinterpret_cast<const BYTE *>(rec.data()) + off);
    size_t n = 0, max = (size - (size_t)off) / 2;
    while (n < max && p[n])
        ++n;
    return std::u16string(p, n);
}

// Whether the device font's IFIMETRICS offers the simulation.
bool HasSim(const DeviceFace &f, bool bold, bool italic)
{
    const IFIMETRICS &ifi = f.Ifi();
    size_t size = std::min<size_t>(ifi.cjThis, f.ifi.size() * 8);
    if (!ifi.dpFontSim || ifi.dpFontSim < 0 || (size_t)ifi.dpFontSim + sizeof(FONTSIM) > size)
        return false;
    FONTSIM sim;
    std::memcpy(&sim, reinterpret_cast<const BYTE *>(f.ifi.data()) + ifi.dpFontSim, sizeof sim);
    if (bold && italic)
        return sim.dpBoldItalic != 0;
    return bold ? sim.dpBold != 0 : sim.dpItalic != 0;
}

}  // namespace

void PrinterDevice::LoadDeviceFaces()
{
    if (facesLoaded_)
        return;
    facesLoaded_ = true;
    ULONG n = devinfo_.cFonts;
    auto query = Drv<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
    auto tree = Drv<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
    if (!n || !query || n > 4096)
        return;
    for (ULONG i = 1; i <= n; ++i) {
        ULONG_PTR id = 0;
        Log("DrvQueryFont(%u)", (unsigned)i);
        const IFIMETRICS *ifi = query(dhpdev_, 0, i, &id);
        if (!ifi || ifi->cjThis < sizeof(IFIMETRICS) || ifi->cjThis > (1u << 20))
            continue;
        auto f = std::make_unique<DeviceFace>();
        f->iFace = i;
        f->ifi.assign((ifi->cjThis + 7) / 8, 0);
        std::memcpy(f->ifi.data(), ifi, ifi->cjThis);
        f->family = IfiString(f->ifi, f->Ifi().dpwszFamilyName);
        f->face = IfiString(f->ifi, f->Ifi().dpwszFaceName);
        if (tree) {
            Log("DrvQueryFontTree(%u, QFT_GLYPHSET)", (unsigned)i);
            const FD_GLYPHSET *gs = static_cast<const FD_GLYPHSET *>(tree(dhpdev_, 0, i, QFT_GLYPHSET, &id));
            if (gs && gs->cRuns <= 0x10000) {
                for (ULONG r = 0; r < gs->cRuns; ++r) {
                    const WCRUN &run = gs->awcrun[r];
                    for (ULONG k = 0; k < run.cGlyphs && run.wcLow + k <= 0xFFFF; ++k)
                        f->glyphs[(WCHAR)(run.wcLow + k)] = run.phg ? run.phg[k] : (HGLYPH)(run.wcLow + k);
                }
            }
        }
        faces_.push_back(std::move(f));
    }
}

const DeviceFace *PrinterDevice::MapDeviceFont(const LOGFONTW &lf, FLONG &sims)
{
    sims = 0;
    if (lf.lfOutPrecision == OUT_TT_ONLY_PRECIS)
        return nullptr;
    size_t len = 0;
    while (len < LF_FACESIZE && lf.lfFaceName[len])
        ++len;
    std::u16string name(lf.lfFaceName, len);
    if (name.empty())
        return nullptr;
    LoadDeviceFaces();
    if (faces_.empty())
        return nullptr;
    if (lf.lfOutPrecision == OUT_TT_PRECIS && pdfont::FindFace(name))
        return nullptr;
    std::u16string want = Folded(name);
    LONG weight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    bool italic = lf.lfItalic != 0;
    const DeviceFace *best = nullptr;
    long bestCost = 0;
    for (const auto &f : faces_) {
        const IFIMETRICS &ifi = f->Ifi();
        if (Folded(f->face) != want && Folded(f->family) != want)
            continue;
        if (lf.lfCharSet != DEFAULT_CHARSET && ifi.jWinCharSet != lf.lfCharSet)
            continue;
        if (ifi.flInfo & FM_INFO_TECH_BITMAP) {
            LONG cell = ifi.fwdWinAscender + ifi.fwdWinDescender;
            LONG asked = lf.lfHeight > 0 ? lf.lfHeight : -lf.lfHeight;
            LONG own = lf.lfHeight > 0 ? cell : ifi.fwdUnitsPerEm;
            if (lf.lfHeight && std::abs(asked - own) > 1)
                continue;
        }
        bool fItalic = (ifi.fsSelection & FM_SEL_ITALIC) != 0;
        long cost = std::labs((long)ifi.usWinWeight - weight) + (fItalic != italic ? 1000 : 0);
        if (!best || cost < bestCost) {
            best = f.get();
            bestCost = cost;
        }
    }
    if (!best)
        return nullptr;
    const IFIMETRICS &ifi = best->Ifi();
    bool wantBold = weight >= FW_SEMIBOLD && ifi.usWinWeight < FW_SEMIBOLD;
    bool wantItalic = italic && !(ifi.fsSelection & FM_SEL_ITALIC);
    if ((wantBold || wantItalic) && HasSim(*best, wantBold, wantItalic))
        sims = (wantBold ? FO_SIM_BOLD : 0) | (wantItalic ? FO_SIM_ITALIC : 0);
    return best;
}

const PrintFont *PrinterDevice::RealizeFont(const LOGFONTW &lf, LONG dpi)
{
    BYTE key[sizeof(PrintFont::key)];
    std::memcpy(key, &lf, sizeof lf);
    std::memcpy(key + sizeof lf, &dpi, sizeof dpi);
    for (size_t i = 0; i < fonts_.size(); ++i) {
        if (std::memcmp(fonts_[i]->key, key, sizeof key) == 0) {
            // The latest used goes last.
            std::rotate(fonts_.begin() + i, fonts_.begin() + i + 1, fonts_.end());
            return fonts_.back().get();
        }
    }
    auto pf = std::make_unique<PrintFont>();
    std::memcpy(pf->key, key, sizeof key);
    FLONG sims = 0;
    if (const DeviceFace *dev = MapDeviceFont(lf, sims)) {
        const IFIMETRICS &ifi = dev->Ifi();
        double upem = ifi.fwdUnitsPerEm > 0 ? ifi.fwdUnitsPerEm : 1000;
        double cell = (double)ifi.fwdWinAscender + ifi.fwdWinDescender;
        double em = upem, scale = 1;
        if (!(ifi.flInfo & FM_INFO_TECH_BITMAP)) {
            em = lf.lfHeight < 0   ? -(double)lf.lfHeight
                 : lf.lfHeight > 0 ? (cell > 0 ? lf.lfHeight * upem / cell : (double)lf.lfHeight)
                                   : 12.0 * dpi / 72;
            scale = em / upem;
        }
        double a = lf.lfEscapement * M_PI / 1800.0;
        XFORML m = {(FLOATL)(scale * std::cos(a)), (FLOATL)(-scale * std::sin(a)), (FLOATL)(scale * std::sin(a)),
                    (FLOATL)(scale * std::cos(a)), 0, 0};
        ULONG styleSize = (ULONG)std::lround(em * 72 / dpi);
        ULONG cxMax = (ULONG)std::ceil(std::max(0, (int)ifi.fwdMaxCharInc) * scale);
        pf->pfo = PdFontCreateDevice(dev->iFace, &ifi, &m, dpi, styleSize, cxMax, sims);
        pf->device = dev;
        pf->scale = scale;
    } else {
        // The font gdi32 measured the text with: without bitmap fonts in
        // the driver's text caps, an outline face stands for a bitmap one.
        pf->pfo = eng::NewFont(pdfont::Realize(lf, dpi, caps_.rasterFonts), dpi, 0);
    }
    if (!pf->pfo)
        return nullptr;
    if (auto mode = Drv<PFN_DrvGetGlyphMode>(INDEX_DrvGetGlyphMode)) {
        ULONG r = mode(dhpdev_, pf->pfo);
        Log("DrvGetGlyphMode = %u", (unsigned)r);
    }
    fonts_.push_back(std::move(pf));
    // A few fonts stay realized; the oldest goes first.
    if (fonts_.size() > 16) {
        std::unique_ptr<PrintFont> old = std::move(fonts_.front());
        fonts_.erase(fonts_.begin());
        if (auto destroy = Drv<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont)) {
            Log("DrvDestroyFont");
            destroy(old->pfo);
        }
        PdFontFree(old->pfo);
    }
    return fonts_.back().get();
}

void PrinterDevice::FreeFonts()
{
    auto destroy = Drv<PFN_DrvDestroyFont>(INDEX_DrvDestroyFont);
    for (auto &pf : fonts_) {
        if (destroy) {
            Log("DrvDestroyFont");
            destroy(pf->pfo);
        }
        PdFontFree(pf->pfo);
    }
    fonts_.clear();
}

namespace {

struct StrHold {
    STROBJ *so = nullptr;
    ~StrHold()
    {
        if (so)
            PdStrFree(so);
    }
};

void Grow(RECTL &b, const RECTL &r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    if (b.right <= b.left || b.bottom <= b.top) {
        b = r;
        return;
    }
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
}

}  // namespace

bool PrinterDevice::Text(const TextCall &c)
{
    if (!Drawing())
        return true;
    const PrintFont *pf = RealizeFont(c.lf, c.dpi);
    if (!pf)
        return false;
    UINT cp = c.lf.lfCharSet == DEFAULT_CHARSET ? 0 : pdfont::CharsetCodePage(c.lf.lfCharSet);
    if (!cp)
        cp = GetACP();
    FLONG accel = c.glyphIndexes ? SO_GLYPHINDEX_TEXTOUT : 0;
    StrHold str;
    if (pf->device) {
        // The device font's glyph handles at the positions gdi32 measured.
        const IFIMETRICS &ifi = pf->device->Ifi();
        const auto &map = pf->device->glyphs;
        auto dflt = map.find(ifi.wcDefaultChar);
        double a = c.lf.lfEscapement * M_PI / 1800.0, ca = std::cos(a), sa = std::sin(a);
        std::vector<GLYPHPOS> pos;
        int64_t along = 0;
        for (UINT i = 0; i < c.count; ++i) {
            HGLYPH hg = HGLYPH_INVALID;
            if (c.glyphIndexes) {
                hg = c.text[i];
            } else {
                auto it = map.find(c.text[i]);
                if (it != map.end())
                    hg = it->second;
                else if (dflt != map.end())
                    hg = dflt->second;
            }
            if (hg != HGLYPH_INVALID) {
                GLYPHPOS gp = {};
                gp.hg = hg;
                gp.ptl = POINTL{c.origin.x + (LONG)std::lround(along * ca), c.origin.y - (LONG)std::lround(along * sa)};
                pos.push_back(gp);
            }
            along += c.advances[i];
        }
        // The cell box of the line, turned with the baseline.
        double asc = ifi.fwdWinAscender * pf->scale, desc = ifi.fwdWinDescender * pf->scale;
        double cx[4] = {0, (double)along, (double)along, 0}, cy[4] = {-asc, -asc, desc, desc};
        double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
        for (int k = 0; k < 4; ++k) {
            double px = c.origin.x + cx[k] * ca + cy[k] * sa, py = c.origin.y - cx[k] * sa + cy[k] * ca;
            l = std::min(l, px), t = std::min(t, py), r = std::max(r, px), b = std::max(b, py);
        }
        RECTL bk = {(LONG)std::floor(l), (LONG)std::floor(t), (LONG)std::ceil(r), (LONG)std::ceil(b)};
        if (c.lf.lfEscapement == 0)
            accel |= SO_HORIZONTAL;
        str.so = PdStrCreateGlyphs(pf->pfo, c.text, c.count, pos.data(), (ULONG)pos.size(), &bk, accel, 0, cp);
    } else if (!c.dx && c.glyphs) {
        // The line as gdi32 laid it out with the same realized font.
        str.so = eng::NewStr(pf->pfo, c.text, c.count, c.origin.x, c.origin.y, c.glyphs, c.advances, nullptr, accel,
                             cp);
    } else {
        str.so = PdStrCreate(pf->pfo, c.text, c.count, c.origin.x, c.origin.y, c.dx ? c.advances : nullptr, accel, cp);
    }
    if (!str.so)
        return false;
    // What may be drawn: the line's box (glyphs may stand out of it by the
    // widest glyph), the opaque box and the bars.
    RECTL bounds = str.so->rclBkGround;
    LONG over = (LONG)std::min<ULONG>(pf->pfo->cxMax, 1 << 20);
    if (bounds.right > bounds.left) {
        auto add = [](LONG v, int64_t d) {
            return (LONG)std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, (int64_t)v + d));
        };
        bounds = RECTL{add(bounds.left, -over), add(bounds.top, -over), add(bounds.right, over), add(bounds.bottom, over)};
    }
    if (c.opaque)
        Grow(bounds, c.opaqueBox);
    for (const RECTL &r : c.bars)
        Grow(bounds, r);
    ClipHold pco;
    int vis = MakeClip(c.clip, bounds, pco);
    if (vis <= 0)
        return vis == 0;
    BrushHold fore, back;
    if (!SolidBrush(*this, c.textColor, fore) || (c.opaque && !SolidBrush(*this, c.bkColor, back)))
        return false;
    std::vector<RECTL> extra = c.bars;
    if (!extra.empty())
        extra.push_back(RECTL{0, 0, 0, 0});
    RECTL opaque = c.opaqueBox;
    POINTL org = {0, 0};
    const MIX mix = R2_COPYPEN | R2_COPYPEN << 8;
    RECTL *pExtra = extra.empty() ? nullptr : extra.data();
    RECTL *pOpaque = c.opaque ? &opaque : nullptr;
    if (Hooked(HOOK_TEXTOUT)) {
        Log("DrvTextOut %u glyphs, %s font %u", (unsigned)str.so->cGlyphs, pf->device ? "device" : "TrueType",
            (unsigned)pf->pfo->iFace);
        if (Drv<PFN_DrvTextOut>(INDEX_DrvTextOut)(pso_, str.so, pf->pfo, pco.pco, pExtra, pOpaque, fore.pbo, back.pbo,
                                                  &org, mix))
            return true;
    }
    Log("EngTextOut");
    return EngTextOut(pso_, str.so, pf->pfo, pco.pco, pExtra, pOpaque, fore.pbo, back.pbo, &org, mix) != FALSE;
}

}  // namespace gdi
