// A recording printer driver: a DDI function table whose handlers write one
// line per call to the test's sink and draw what they are given on an image
// of the page through the engine (the way a raster driver does), so that a
// test sees both what the printing host called and what reached the page.
// The page is a device-managed 24 bpp surface; DrvCopyBits hands its image
// to the engine and takes it back.
#include "recorder.h"

#include <winspool.h>
#include "pdplat/testapi_ddi.h"

#include <cstdlib>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Null until RecDrvSetSink installs a callback, and Rec drops each line while it is null. The
// drawing and the printed job go on the same way without a sink.
RECSINK g_sink = nullptr;
// Process-wide settings, read at the moment each handler needs them. Resolution, capabilities and
// font count are taken in EnablePDEV and the hooks in EnableSurface, so a later change to those
// shows only on the next PDEV or surface, while the failing bits act on the next call.
RecDriverConfig g_config = {0x0003FFFF, 0x11F, 0, {0, 0, 0, 0}, FALSE, 100};

void Rec(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void Rec(const char *fmt, ...)
{
    if (!g_sink)
        return;
    // Longer lines are cut to 1023 characters plus the terminator. The sink gets a pointer into
    // this stack buffer, so it must copy the text if it keeps it.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    g_sink(buf);
}

// The failing array is a 128-bit set indexed by DDI function number, 32 bits to a word: index 35
// is word 1, bit 3. The range test comes first so that a larger index never reads past the four
// words.
bool Fails(ULONG index)
{
    return index < 128 && (g_config.failing[index / 32] >> (index % 32)) & 1;
}

// Turns each UTF-16 unit of 0x80 or above into one '?', so a surrogate pair gives two. Stops at a
// NUL or after n units, whichever is first; the limit lets TextOut pass a string by its glyph
// count. A null pointer gives an empty string.
std::string Utf8(const WCHAR *s, size_t n = (size_t)-1)
{
    std::string out;
    for (size_t i = 0; s && i < n && s[i]; ++i)
        out += s[i] < 0x80 ? (char)s[i] : '?';
    return out;
}

// State of one device context, created in EnablePDEV and deleted in DisablePDEV. The engine holds
// it as the DHPDEV. The surface is what the engine addresses; the image is the bitmap that holds
// the pixels, and imageSo is its locked view, valid only between EnableSurface and DisableSurface.
struct Pdev {
    HANDLE printer = nullptr;
    HDEV hdev = nullptr;
    HPALETTE pal = nullptr;
    HSURF surface = nullptr;
    HSURF image = nullptr;
    SURFOBJ *imageSo = nullptr;
    SIZEL size = {0, 0};
    int pages = 0;
    std::string settings;  // what the DEVMODE said, for the job's first line
};

Pdev *g_current = nullptr;  // the PDEV whose page RecDrvPixel reads

// Gets back the PDEV that EnablePDEV returned, through the surface the engine passes in. Handlers
// use the result without a null test, so they rely on being given the page's own surface.
Pdev *Of(SURFOBJ *pso)
{
    return pso ? (Pdev *)pso->dhpdev : nullptr;
}

// The page comes from EngCreateDeviceSurface and so has the device type, while bitmaps report
// another one. CopyBits uses this to tell a read of the page from a write to it.
bool IsPage(SURFOBJ *pso)
{
    return pso && pso->iType == STYPE_DEVICE;
}

const char *ClipName(CLIPOBJ *pco)
{
    if (!pco)
        return "none";
    switch (pco->iDComplexity) {
    case DC_TRIVIAL: return "trivial";
    case DC_RECT: return "rect";
    default: return "complex";
    }
}

// The points of a path in pixels, as the driver received them.
std::string Points(PATHOBJ *ppo)
{
    // Coordinates arrive as 28.4 fixed point, so dividing by 16 gives pixels: a stored 24 prints
    // as 1.5. Curve control points are listed like any other point, with no mark to tell them
    // apart.
    std::string out;
    PATHDATA pd;
    PATHOBJ_vEnumStart(ppo);
    BOOL more;
    int shown = 0;
    // PATHOBJ_bEnum returns FALSE along with the last batch, so the batch must be handled before
    // the result is tested. The 12-point limit counts across batches and only shortens the text;
    // the enumeration still runs to its end.
    do {
        more = PATHOBJ_bEnum(ppo, &pd);
        for (ULONG i = 0; i < pd.count && shown < 12; ++i, ++shown) {
            char b[64];
            snprintf(b, sizeof b, "(%g,%g)", pd.pptfx[i].x / 16.0, pd.pptfx[i].y / 16.0);
            out += b;
        }
    } while (more);
    return out;
}

// Has a side effect for pattern brushes: the realization can call RealizeBrush, which records its
// own line. Handlers call this while building the arguments of Rec, so that line comes before the
// line of the drawing call itself.
std::string BrushName(BRUSHOBJ *pbo)
{
    if (!pbo)
        return "none";
    char b[64];
    // A colour index of all ones marks a brush that is not solid and needs a realization.
    if (pbo->iSolidColor != 0xFFFFFFFF) {
        snprintf(b, sizeof b, "solid %06X", (unsigned)pbo->iSolidColor);
        return b;
    }
    // Asking for the realization makes the engine call DrvRealizeBrush.
    BRUSHOBJ_pvGetRbrush(pbo);
    return "pattern";
}

// ---- device fonts ----------------------------------------------------------------

struct FaceDesc {
    const char16_t *family;
    USHORT weight;
    BYTE charset;
    bool bitmap;
    bool sims;
};
// The engine's face numbers start at 1, so face 1 is entry 0. The count of four is repeated in the
// g_ifi array, the cFonts clamp in EnablePDEV and the range checks of QueryFont and QueryFontTree;
// a new face has to change them all.
const FaceDesc kFaces[4] = {
    {u"Courier", 400, ANSI_CHARSET, false, true},
    {u"Courier", 700, ANSI_CHARSET, false, false},
    {u"Mincho", 400, SHIFTJIS_CHARSET, false, false},
    {u"Line Printer", 400, ANSI_CHARSET, true, false},
};

// Font data is built on first use and kept for the life of the module, because callers get
// pointers straight into these buffers. The 64-bit elements give the structures 8-byte alignment.
std::vector<uint64_t> g_ifi[4];
std::vector<uint64_t> g_glyphset;

// Lays out one block: the IFIMETRICS, four NUL-terminated UTF-16 names, then, if the face allows
// simulation, a FONTSIM with three FONTDIFFs. Sizes are added up first and the block filled
// afterwards, so that the buffer is allocated once and no pointer into it moves. The index is
// zero-based and not checked here.
const IFIMETRICS *FaceIfi(ULONG i)
{
    std::vector<uint64_t> &buf = g_ifi[i];
    if (!buf.empty())
        return (const IFIMETRICS *)buf.data();
    const FaceDesc &f = kFaces[i];
    std::u16string family = f.family, style = f.weight >= 700 ? u"Bold" : u"Regular";
    std::u16string face = f.weight >= 700 ? family + u" Bold" : family;
    std::u16string names[4] = {family, style, face, face};
    size_t cb = sizeof(IFIMETRICS);
    PTRDIFF offs[4];
    // Each name takes its length plus a terminator, two bytes a unit. For the regular Courier face
    // all four names have 7 characters, so they take 16 bytes each and start 0, 16, 32 and 48
    // bytes after the header.
    for (int k = 0; k < 4; ++k) {
        offs[k] = (PTRDIFF)cb;
        cb += (names[k].size() + 1) * 2;
    }
    // Rounds up to a multiple of 8, which aligns the FONTSIM that may follow and makes the later
    // division by 8 exact.
    cb = (cb + 7) & ~(size_t)7;
    PTRDIFF simOff = 0;
    if (f.sims) {
        simOff = (PTRDIFF)cb;
        cb += sizeof(FONTSIM) + 3 * sizeof(FONTDIFF);
        cb = (cb + 7) & ~(size_t)7;
    }
    // Zero filling matters: every metric not set below, and the contents of the three FONTDIFFs,
    // stay zero.
    buf.assign(cb / 8, 0);
    BYTE *base = (BYTE *)buf.data();
    IFIMETRICS &m = *(IFIMETRICS *)base;
    for (int k = 0; k < 4; ++k)
        memcpy(base + offs[k], names[k].c_str(), (names[k].size() + 1) * 2);
    m.cjThis = (ULONG)cb;
    m.dpwszFamilyName = offs[0];
    m.dpwszStyleName = offs[1];
    m.dpwszFaceName = offs[2];
    m.dpwszUniqueName = offs[3];
    if (simOff) {
        m.dpFontSim = simOff;
        // These three offsets count from the FONTSIM, whereas dpFontSim and the name offsets count
        // from the start of the IFIMETRICS.
        FONTSIM *sim = (FONTSIM *)(base + simOff);
        sim->dpBold = sizeof(FONTSIM);
        sim->dpItalic = sizeof(FONTSIM) + sizeof(FONTDIFF);
        sim->dpBoldItalic = sizeof(FONTSIM) + 2 * sizeof(FONTDIFF);
    }
    m.jWinCharSet = f.charset;
    m.jWinPitchAndFamily = FIXED_PITCH | FF_MODERN;
    m.usWinWeight = f.weight;
    m.flInfo = FM_INFO_CONSTANT_WIDTH | FM_INFO_1BPP |
               (f.bitmap ? FM_INFO_TECH_BITMAP : FM_INFO_TECH_OUTLINE_NOT_TRUETYPE | FM_INFO_ARB_XFORMS);
    m.fsSelection = f.weight >= 700 ? FM_SEL_BOLD : FM_SEL_REGULAR;
    // The bitmap face has one fixed cell, 6 wide and 10 + 2 = 12 high. The outline faces use a
    // 1000-unit em with every character 600 wide, so at an em of 10 pixels a character advances 6.
    if (f.bitmap) {
        m.fwdUnitsPerEm = 10;
        m.fwdWinAscender = 10;
        m.fwdWinDescender = 2;
        m.fwdMaxCharInc = 6;
        m.fwdAveCharWidth = 6;
    } else {
        m.fwdUnitsPerEm = 1000;
        m.fwdWinAscender = 800;
        m.fwdWinDescender = 200;
        m.fwdMaxCharInc = 600;
        m.fwdAveCharWidth = 600;
    }
    m.wcFirstChar = 0x20;
    m.wcLastChar = 0x7E;
    m.wcDefaultChar = '?';
    m.wcBreakChar = 0x20;
    return (const IFIMETRICS *)buf.data();
}

// Characters 0x20 .. 0x7E, glyph handles 1 .. 95.
FD_GLYPHSET *GlyphSet()
{
    // One run covers the whole range, followed in the same buffer by its handle array. The handle
    // is the character minus 0x1F: 'A' (0x41) is entry 33 and gets handle 34. The run stores a
    // real pointer into the buffer, so the vector must not be resized once filled.
    if (g_glyphset.empty()) {
        size_t cb = sizeof(FD_GLYPHSET) + 95 * sizeof(HGLYPH);
        g_glyphset.assign((cb + 7) / 8, 0);
        FD_GLYPHSET *gs = (FD_GLYPHSET *)g_glyphset.data();
        HGLYPH *hg = (HGLYPH *)((BYTE *)gs + sizeof(FD_GLYPHSET));
        gs->cjThis = (ULONG)cb;
        gs->flAccel = GS_16BIT_HANDLES;
        gs->cGlyphsSupported = 95;
        gs->cRuns = 1;
        gs->awcrun[0].wcLow = 0x20;
        gs->awcrun[0].cGlyphs = 95;
        gs->awcrun[0].phg = hg;
        for (int i = 0; i < 95; ++i)
            hg[i] = (HGLYPH)(i + 1);
    }
    return (FD_GLYPHSET *)g_glyphset.data();
}

// ---- PDEV and surface -------------------------------------------------------------

DHPDEV APIENTRY EnablePDEV(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF *phsurfPatterns, ULONG cjCaps,
                           ULONG *pdevcaps, ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev, LPWSTR pwszDeviceName,
                           HANDLE hDriver)
{
    // The orientation counts only if its bit in dmFields is set; otherwise, or with no DEVMODE,
    // the page is portrait.
    int orient = pdm && (pdm->dmFields & DM_ORIENTATION) ? pdm->dmOrientation : DMORIENT_PORTRAIT;
    Rec("DrvEnablePDEV %s orientation %d", Utf8(pwszDeviceName).c_str(), orient);
    // Both size checks and the configured failure come before the allocation, so these early
    // returns have nothing to release.
    if (cjCaps < sizeof(GDIINFO) || cjDevInfo < sizeof(DEVINFO))
        return nullptr;
    if (Fails(INDEX_DrvEnablePDEV)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    for (ULONG i = 0; i < cPat; ++i)
        phsurfPatterns[i] = nullptr;
    Pdev *p = new Pdev();
    p->printer = hDriver;
    // The values are printed whether or not dmFields marks them as set; the fields mask printed
    // first tells which ones count. The text starts with a space because StartDoc appends it
    // directly to the document name.
    if (pdm) {
        char b[200];
        snprintf(b, sizeof b, " fields %08X orientation %d paper %d copies %d collate %d duplex %d color %d quality %d/%d extra %u",
                 (unsigned)pdm->dmFields, pdm->dmOrientation, pdm->dmPaperSize, pdm->dmCopies, pdm->dmCollate,
                 pdm->dmDuplex, pdm->dmColor, pdm->dmPrintQuality, pdm->dmYResolution, (unsigned)pdm->dmDriverExtra);
        p->settings = b;
    }
    LONG dpi = g_config.dpi > 0 ? g_config.dpi : 100;
    // A page of 8.5 by 11 inches in whole pixels: 100 dpi gives 850 x 1100, and landscape swaps
    // the two. Multiplying before dividing keeps the half inch.
    LONG w = dpi * 85 / 10, h = dpi * 11;
    if (orient == DMORIENT_LANDSCAPE)
        std::swap(w, h);
    p->size = SIZEL{w, h};
    GDIINFO *gi = (GDIINFO *)pdevcaps;
    memset(gi, 0, sizeof *gi);
    gi->ulVersion = GDI_DRIVER_VERSION;
    gi->ulTechnology = DT_RASPRINTER;
    gi->ulHorzRes = (ULONG)w;
    gi->ulVertRes = (ULONG)h;
    // Pixels to whole millimetres, at 25.4 to the inch and rounded down: at 100 dpi, 850 pixels
    // give 215 and 1100 give 279.
    gi->ulHorzSize = (ULONG)(w * 254 / (dpi * 10));
    gi->ulVertSize = (ULONG)(h * 254 / (dpi * 10));
    gi->cBitsPixel = 24;
    gi->cPlanes = 1;
    gi->ulNumColors = (ULONG)-1;
    gi->flRaster = RC_BITBLT | RC_BANDING | RC_STRETCHBLT | RC_STRETCHDIB | RC_DIBTODEV;
    gi->flTextCaps = g_config.textCaps;
    gi->ulLogPixelsX = gi->ulLogPixelsY = (ULONG)dpi;
    gi->ulDACRed = gi->ulDACGreen = gi->ulDACBlue = 8;
    gi->ulAspectX = gi->ulAspectY = (ULONG)dpi;
    gi->ulAspectXY = (ULONG)(dpi * 1414 / 1000);
    gi->xStyleStep = gi->yStyleStep = 1;
    gi->denStyleStep = 3;
    // A margin of a quarter inch on each side: at 100 dpi the printable area starts at (25,25) and
    // the 850 x 1100 page sits on a 900 x 1150 sheet.
    gi->ptlPhysOffset = POINTL{dpi / 4, dpi / 4};
    gi->szlPhysSize = SIZEL{w + dpi / 2, h + dpi / 2};
    gi->ulHTOutputFormat = HT_FORMAT_24BPP;
    memset(pdi, 0, sizeof *pdi);
    pdi->flGraphicsCaps = g_config.gcaps;
    // Limited to the faces in kFaces, since QueryFont returns null for a higher number.
    pdi->cFonts = g_config.cFonts > 4 ? 4 : g_config.cFonts;
    pdi->iDitherFormat = BMF_24BPP;
    // The PDEV owns this palette and DisablePDEV deletes it.
    p->pal = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    pdi->hpalDefault = p->pal;
    return (DHPDEV)p;
}

// The engine's handle is known only now, and EnableSurface needs it to associate its surfaces, so
// this call must come first.
VOID APIENTRY CompletePDEV(DHPDEV dhpdev, HDEV hdev)
{
    Rec("DrvCompletePDEV");
    ((Pdev *)dhpdev)->hdev = hdev;
}

// Frees the palette and the PDEV but neither surface, so DisableSurface has to run before it if a
// surface was enabled.
VOID APIENTRY DisablePDEV(DHPDEV dhpdev)
{
    Rec("DrvDisablePDEV");
    Pdev *p = (Pdev *)dhpdev;
    // Without this, RecDrvPixel would read a deleted PDEV. A different current PDEV is left alone.
    if (g_current == p)
        g_current = nullptr;
    EngDeletePalette(p->pal);
    delete p;
}

// Carries the page count over to the new PDEV, so that a mode change within a job goes on
// numbering: after two pages the next one is still page 3. When the reset is set to fail, the new
// PDEV keeps its own count.
BOOL APIENTRY ResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew)
{
    Rec("DrvResetPDEV");
    if (g_config.resetFails)
        return FALSE;
    ((Pdev *)dhpdevNew)->pages = ((Pdev *)dhpdevOld)->pages;
    return TRUE;
}

HSURF APIENTRY EnableSurface(DHPDEV dhpdev)
{
    Rec("DrvEnableSurface");
    Pdev *p = (Pdev *)dhpdev;
    p->image = (HSURF)EngCreateBitmap(p->size, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    p->surface = EngCreateDeviceSurface((DHSURF)p, p->size, BMF_24BPP);
    // The page surface gets the configured hooks, so the engine calls this driver for it. The
    // image gets none, so the Eng calls made on it are drawn by the engine and do not come back to
    // these handlers.
    if (!p->image || !p->surface || !EngAssociateSurface(p->surface, p->hdev, g_config.hooks) ||
        !EngAssociateSurface(p->image, p->hdev, 0))
        return nullptr;
    p->imageSo = EngLockSurface(p->image);
    g_current = p;
    return p->surface;
}

// The image is unlocked before it is deleted. Clearing imageSo is what makes RecDrvPixel answer
// CLR_INVALID from here on, because g_current may still point to this PDEV.
VOID APIENTRY DisableSurface(DHPDEV dhpdev)
{
    Rec("DrvDisableSurface");
    Pdev *p = (Pdev *)dhpdev;
    EngUnlockSurface(p->imageSo);
    EngDeleteSurface(p->image);
    EngDeleteSurface(p->surface);
    p->imageSo = nullptr;
    p->image = p->surface = nullptr;
}

VOID APIENTRY DisableDriver(VOID)
{
    Rec("DrvDisableDriver");
}

// ---- documents ----------------------------------------------------------------------

void Write(Pdev *p, const std::string &s)
{
    DWORD written = 0;
    WritePrinter(p->printer, (LPVOID)s.data(), (DWORD)s.size(), &written);
}

// A configured failure returns before the DOC line is written, so the job stays empty while the
// call is still recorded.
BOOL APIENTRY StartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    Rec("DrvStartDoc \"%s\"", Utf8(pwszDocName).c_str());
    if (Fails(INDEX_DrvStartDoc))
        return FALSE;
    Write(Of(pso), "DOC " + Utf8(pwszDocName) + Of(pso)->settings + "\n");
    return TRUE;
}

BOOL APIENTRY StartPage(SURFOBJ *pso)
{
    Rec("DrvStartPage");
    Pdev *p = Of(pso);
    RECTL all = {0, 0, p->size.cx, p->size.cy};
    // Starting from white makes the ink count in SendPage belong to this page alone. It happens
    // even if the call is set to fail, as the failure is tested last.
    EngEraseSurface(p->imageSo, &all, 0xFFFFFF);
    g_current = p;
    return !Fails(INDEX_DrvStartPage);
}

BOOL APIENTRY SendPage(SURFOBJ *pso)
{
    Rec("DrvSendPage");
    Pdev *p = Of(pso);
    // The page's ink: how many pixels are not white.
    long ink = 0;
    for (LONG y = 0; y < p->size.cy; ++y) {
        // lDelta is signed, and the cast to ptrdiff_t does the row offset in pointer width.
        const BYTE *r = (const BYTE *)p->imageSo->pvScan0 + (ptrdiff_t)y * p->imageSo->lDelta;
        for (LONG x = 0; x < p->size.cx; ++x)
            ink += (r[3 * x] & r[3 * x + 1] & r[3 * x + 2]) != 0xFF;
    }
    char b[96];   // room for every value at its widest
    snprintf(b, sizeof b, "PAGE %d %ldx%ld ink %ld\n", ++p->pages, (long)p->size.cx, (long)p->size.cy, ink);
    Write(p, b);
    // For a look at the pages: RECDRV_PNG_DIR=folder writes page-N.png there.
    if (const char *dir = getenv("RECDRV_PNG_DIR")) {
        std::string path = std::string(dir) + "/page-" + std::to_string(p->pages) + ".png";
        PdEngSurfaceWritePng(p->image, path.c_str());
    }
    // Tested at the end: a failing SendPage has already raised the page number and put its PAGE
    // line in the job.
    return !Fails(INDEX_DrvSendPage);
}

BOOL APIENTRY EndDoc(SURFOBJ *pso, FLONG fl)
{
    Rec("DrvEndDoc %u", (unsigned)fl);
    // An aborted document gets no END line, which lets a test tell it from a finished one in the
    // output.
    if (!(fl & ED_ABORTDOC))
        Write(Of(pso), "END\n");
    return TRUE;
}

ULONG APIENTRY Escape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    Rec("DrvEscape %u", (unsigned)iEsc);
    if (iEsc == QUERYESCSUPPORT) {
        // The escape number being asked about is the input itself; with fewer than 4 bytes nothing
        // is read and the answer is no.
        DWORD asked = cjIn >= 4 ? *(DWORD *)pvIn : 0;
        return asked == 0x1234;
    }
    if (iEsc == 0x1234) {
        // Echoes its input.
        ULONG n = cjIn < cjOut ? cjIn : cjOut;
        if (n)
            memcpy(pvOut, pvIn, n);
        // Returns the input size even if the output buffer was smaller: 8 bytes in and room for 4
        // copies 4 and returns 8. Empty input gives 1, since 0 means the escape is not supported.
        return cjIn ? cjIn : 1;
    }
    return 0;
}

// ---- drawing -------------------------------------------------------------------------

BOOL APIENTRY CopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo, RECTL *prclDest,
                       POINTL *pptlSrc)
{
    // The engine reads the page's image to draw on it and hands it back.
    if (IsPage(psoSrc)) {
        Rec("DrvCopyBits read");
        return EngCopyBits(psoDest, Of(psoSrc)->imageSo, pco, pxlo, prclDest, pptlSrc);
    }
    // Only writes can be made to fail; the read above returns before the test.
    Rec("DrvCopyBits write %ldx%ld", (long)(prclDest->right - prclDest->left),
        (long)(prclDest->bottom - prclDest->top));
    if (Fails(INDEX_DrvCopyBits))
        return FALSE;
    return EngCopyBits(Of(psoDest)->imageSo, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL APIENTRY BitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                     RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4)
{
    // The temporary strings live until the end of the full statement, so their c_str() pointers
    // stay valid while Rec formats them. Recording comes before the failure test, here and in the
    // other drawing handlers, so a refused call is still seen.
    Rec("DrvBitBlt rop %04X src %s mask %s brush %s clip %s", (unsigned)rop4, psoSrc ? "yes" : "no",
        psoMask ? "yes" : "no", BrushName(pbo).c_str(), ClipName(pco));
    if (Fails(INDEX_DrvBitBlt))
        return FALSE;
    // The page surface is replaced by its image and all other arguments go on unchanged; the other
    // drawing handlers follow the same scheme.
    return EngBitBlt(Of(psoTrg)->imageSo, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc, pptlMask, pbo, pptlBrush, rop4);
}

BOOL APIENTRY StretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                         COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask,
                         ULONG iMode)
{
    // Rectangles are printed as received, without sorting their edges, so a mirrored one shows as
    // such.
    Rec("DrvStretchBlt %ldx%ld to (%ld,%ld)-(%ld,%ld) mode %u", (long)(prclSrc->right - prclSrc->left),
        (long)(prclSrc->bottom - prclSrc->top), (long)prclDest->left, (long)prclDest->top, (long)prclDest->right,
        (long)prclDest->bottom, (unsigned)iMode);
    if (Fails(INDEX_DrvStretchBlt))
        return FALSE;
    return EngStretchBlt(Of(psoDest)->imageSo, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc, pptlMask,
                         iMode);
}

BOOL APIENTRY StretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                            COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                            POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4)
{
    Rec("DrvStretchBltROP rop %04X", (unsigned)rop4);
    if (Fails(INDEX_DrvStretchBltROP))
        return FALSE;
    return EngStretchBltROP(Of(psoDest)->imageSo, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg, prclDest, prclSrc,
                            pptlMask, iMode, pbo, rop4);
}

BOOL APIENTRY GradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex, ULONG nVertex,
                           PVOID pMesh, ULONG nMesh, RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode)
{
    Rec("DrvGradientFill %u vertices mode %u", (unsigned)nVertex, (unsigned)ulMode);
    if (Fails(INDEX_DrvGradientFill))
        return FALSE;
    return EngGradientFill(Of(psoDest)->imageSo, pco, pxlo, pVertex, nVertex, pMesh, nMesh, prclExtents,
                           pptlDitherOrg, ulMode);
}

BOOL APIENTRY RealizeBrush(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern, SURFOBJ *psoMask, XLATEOBJ *pxlo,
                           ULONG iHatch)
{
    Rec("DrvRealizeBrush hatch %u pattern %ldx%ld", (unsigned)iHatch, psoPattern ? (long)psoPattern->sizlBitmap.cx : 0L,
        psoPattern ? (long)psoPattern->sizlBitmap.cy : 0L);
    // The 16 bytes are never filled or read here. Allocating them gives the brush a non-null
    // realization, which is all BrushName needs; the pattern itself is drawn by the engine.
    return BRUSHOBJ_pvAllocRbrush(pbo, 16) != nullptr;
}

BOOL APIENTRY Paint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix)
{
    Rec("DrvPaint mix %04X brush %s clip %s", (unsigned)mix, BrushName(pbo).c_str(), ClipName(pco));
    if (Fails(INDEX_DrvPaint))
        return FALSE;
    return EngPaint(Of(pso)->imageSo, pco, pbo, pptlBrushOrg, mix);
}

BOOL APIENTRY FillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix,
                       FLONG flOptions)
{
    Rec("DrvFillPath %s mix %04X brush %s clip %s %s", flOptions == FP_WINDINGMODE ? "winding" : "alternate",
        (unsigned)mix, BrushName(pbo).c_str(), ClipName(pco), Points(ppo).c_str());
    if (Fails(INDEX_DrvFillPath))
        return FALSE;
    return EngFillPath(Of(pso)->imageSo, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

std::string LineName(const LINEATTRS *la)
{
    char b[128];
    // Widths and dash lengths are unions of a float and an integer, and LA_GEOMETRIC tells which
    // member is valid. Reading the wrong one would print a float's bits as a number.
    if (la->fl & LA_GEOMETRIC)
        snprintf(b, sizeof b, "geometric %g%s", la->elWidth.e, (la->fl & LA_STYLED) ? " styled" : "");
    else
        snprintf(b, sizeof b, "cosmetic%s%s", (la->fl & LA_STYLED) ? " styled" : "",
                 (la->fl & LA_ALTERNATE) ? " alternate" : "");
    std::string s = b;
    for (ULONG i = 0; i < la->cstyle && la->pstyle; ++i) {
        // The first entry opens the bracket and later ones add a comma, so a styled cosmetic line
        // of 3 on and 1 off reads "cosmetic styled [3,1]". Geometric lengths lose their fraction:
        // 2.5 prints as 2.
        snprintf(b, sizeof b, i ? ",%ld" : " [%ld", (la->fl & LA_GEOMETRIC) ? (long)la->pstyle[i].e : (long)la->pstyle[i].l);
        s += b;
    }
    if (la->cstyle)
        s += "]";
    return s;
}

BOOL APIENTRY StrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                         POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix)
{
    Rec("DrvStrokePath %s brush %s clip %s %s", LineName(plineattrs).c_str(), BrushName(pbo).c_str(), ClipName(pco),
        Points(ppo).c_str());
    if (Fails(INDEX_DrvStrokePath))
        return FALSE;
    return EngStrokePath(Of(pso)->imageSo, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL APIENTRY StrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pboStroke,
                                LINEATTRS *plineattrs, BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                FLONG flOptions)
{
    // With two pattern brushes, each can record its own realization line first. C++ does not fix
    // the order in which arguments are evaluated, so a test should not depend on which of the two
    // comes first.
    Rec("DrvStrokeAndFillPath %s fill %s stroke %s clip %s %s", LineName(plineattrs).c_str(),
        BrushName(pboFill).c_str(), BrushName(pboStroke).c_str(), ClipName(pco), Points(ppo).c_str());
    if (Fails(INDEX_DrvStrokeAndFillPath))
        return FALSE;
    return EngStrokeAndFillPath(Of(pso)->imageSo, ppo, pco, pxo, pboStroke, plineattrs, pboFill, pptlBrushOrg,
                                mixFill, flOptions);
}

BOOL APIENTRY LineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2, RECTL *prclBounds,
                     MIX mix)
{
    Rec("DrvLineTo (%ld,%ld)-(%ld,%ld) brush %s", (long)x1, (long)y1, (long)x2, (long)y2, BrushName(pbo).c_str());
    if (Fails(INDEX_DrvLineTo))
        return FALSE;
    return EngLineTo(Of(pso)->imageSo, pco, pbo, x1, y1, x2, y2, prclBounds, mix);
}

// ---- text ------------------------------------------------------------------------------

std::string FontName(FONTOBJ *pfo)
{
    char b[160];
    const char *sims = (pfo->flFontType & FO_SIM_BOLD) ? ((pfo->flFontType & FO_SIM_ITALIC) ? " sim bold italic" : " sim bold")
                       : (pfo->flFontType & FO_SIM_ITALIC) ? " sim italic"
                                                           : "";
    // Device faces are named by number and return before the engine is asked for their metrics.
    if (pfo->flFontType & FO_TYPE_DEVICE) {
        snprintf(b, sizeof b, "device %u%s", (unsigned)pfo->iFace, sims);
        return b;
    }
    IFIMETRICS *ifi = FONTOBJ_pifi(pfo);
    // The name is stored as a byte offset from the start of the IFIMETRICS, hence the BYTE
    // pointer.
    std::string face = ifi ? Utf8((const WCHAR *)((BYTE *)ifi + ifi->dpwszFamilyName)) : "?";
    snprintf(b, sizeof b, "%s \"%s\" %u%s", (pfo->flFontType & FO_TYPE_RASTER) ? "raster" : "truetype", face.c_str(),
             ifi ? (unsigned)ifi->usWinWeight : 0u, sims);
    return b;
}

BOOL APIENTRY TextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra, RECTL *prclOpaque,
                      BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
{
    ULONG n = 0;
    GLYPHPOS *gp = nullptr;
    STROBJ_vEnumStart(pstro);
    // Only the first batch is fetched, enough for the position of the first glyph. If it is empty,
    // n is 0 and the line shows (0,0) instead of reading gp.
    STROBJ_bEnum(pstro, &n, &gp);
    int extra = 0;
    // The array of extra rectangles has no count; an empty rectangle ends it.
    while (prclExtra && prclExtra[extra].right > prclExtra[extra].left)
        ++extra;
    Rec("DrvTextOut \"%s\" %s glyphs %u at (%ld,%ld) brush %s opaque %s extra %d", Utf8(pstro->pwszOrg, pstro->cGlyphs).c_str(),
        FontName(pfo).c_str(), (unsigned)pstro->cGlyphs, n ? (long)gp[0].ptl.x : 0L, n ? (long)gp[0].ptl.y : 0L,
        BrushName(pboFore).c_str(), prclOpaque ? "yes" : "no", extra);
    if (Fails(INDEX_DrvTextOut))
        return FALSE;
    if (pfo->flFontType & FO_TYPE_DEVICE)
        return TRUE;  // the printer's own font: nothing on the image
    return EngTextOut(Of(pso)->imageSo, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque, pptlOrg, mix);
}

ULONG APIENTRY GetGlyphMode(DHPDEV dhpdev, FONTOBJ *pfo)
{
    Rec("DrvGetGlyphMode %s", FontName(pfo).c_str());
    return FO_GLYPHBITS;
}

PIFIMETRICS APIENTRY QueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR *pid)
{
    Rec("DrvQueryFont %u", (unsigned)iFace);
    if (pid)
        *pid = 0;
    // The check covers all four faces, whatever smaller count cFonts announced.
    if (iFace < 1 || iFace > 4)
        return nullptr;
    return (PIFIMETRICS)FaceIfi(iFace - 1);
}

PVOID APIENTRY QueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR *pid)
{
    Rec("DrvQueryFontTree %u mode %u", (unsigned)iFace, (unsigned)iMode);
    if (pid)
        *pid = 0;
    // All faces share one glyph set, including the Shift-JIS one. Other modes get null.
    return iMode == QFT_GLYPHSET && iFace >= 1 && iFace <= 4 ? GlyphSet() : nullptr;
}

LONG APIENTRY QueryFontData(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd, PVOID pv,
                            ULONG cjSize)
{
    // Refuses every mode and, unlike the other handlers, records nothing.
    return (LONG)FD_ERROR;
}

VOID APIENTRY DestroyFont(FONTOBJ *pfo)
{
    Rec("DrvDestroyFont");
}

// The cast through void* lets handlers of different signatures share one column. It also hides
// mismatches from the compiler, so each handler's parameters must be checked by hand against its
// index.
#define ROW(index, fn) {index, (PFN)(void *)fn}

// The engine reaches a handler only through its row here; a new handler without one is never
// called.
const DRVFN kTable[] = {
    ROW(INDEX_DrvEnablePDEV, EnablePDEV),
    ROW(INDEX_DrvCompletePDEV, CompletePDEV),
    ROW(INDEX_DrvDisablePDEV, DisablePDEV),
    ROW(INDEX_DrvResetPDEV, ResetPDEV),
    ROW(INDEX_DrvEnableSurface, EnableSurface),
    ROW(INDEX_DrvDisableSurface, DisableSurface),
    ROW(INDEX_DrvDisableDriver, DisableDriver),
    ROW(INDEX_DrvStartDoc, StartDoc),
    ROW(INDEX_DrvStartPage, StartPage),
    ROW(INDEX_DrvSendPage, SendPage),
    ROW(INDEX_DrvEndDoc, EndDoc),
    ROW(INDEX_DrvEscape, Escape),
    ROW(INDEX_DrvCopyBits, CopyBits),
    ROW(INDEX_DrvBitBlt, BitBlt),
    ROW(INDEX_DrvStretchBlt, StretchBlt),
    ROW(INDEX_DrvStretchBltROP, StretchBltROP),
    ROW(INDEX_DrvGradientFill, GradientFill),
    ROW(INDEX_DrvRealizeBrush, RealizeBrush),
    ROW(INDEX_DrvPaint, Paint),
    ROW(INDEX_DrvFillPath, FillPath),
    ROW(INDEX_DrvStrokePath, StrokePath),
    ROW(INDEX_DrvStrokeAndFillPath, StrokeAndFillPath),
    ROW(INDEX_DrvLineTo, LineTo),
    ROW(INDEX_DrvTextOut, TextOut),
    ROW(INDEX_DrvGetGlyphMode, GetGlyphMode),
    ROW(INDEX_DrvQueryFont, QueryFont),
    ROW(INDEX_DrvQueryFontTree, QueryFontTree),
    ROW(INDEX_DrvQueryFontData, QueryFontData),
    ROW(INDEX_DrvDestroyFont, DestroyFont),
};
const ULONG kCount = sizeof kTable / sizeof kTable[0];

}  // namespace

// Meant to be called twice: a null table asks for the count, 29 rows here, and the second call
// fills it. A table with room for 28 gets 0 and nothing is copied, so a partial table never
// results.
extern "C" ULONG APIENTRY QueryFunctionTblPtr(DRVFN *pdrvfn, ULONG cFn)
{
    if (!pdrvfn)
        return kCount;
    if (cFn < kCount)
        return 0;
    memcpy(pdrvfn, kTable, sizeof kTable);
    return kCount;
}

extern "C" void RecDrvSetSink(RECSINK sink)
{
    g_sink = sink;
}

// Copies the whole structure, so the caller may change or free its own afterwards. The pointer
// must not be null.
extern "C" void RecDrvConfigure(const RecDriverConfig *config)
{
    g_config = *config;
}

// Reads the current page, which keeps its pixels after SendPage until the next StartPage erases
// it. With no surface, or outside the page, the result is CLR_INVALID: at 850 wide, x = 849 is the
// last valid column.
extern "C" COLORREF RecDrvPixel(LONG x, LONG y)
{
    Pdev *p = g_current;
    if (!p || !p->imageSo || x < 0 || y < 0 || x >= p->size.cx || y >= p->size.cy)
        return CLR_INVALID;
    const BYTE *r = (const BYTE *)p->imageSo->pvScan0 + (ptrdiff_t)y * p->imageSo->lDelta + 3 * x;
    // Bytes lie in memory as blue, green, red, so they are swapped to build the COLORREF.
    return RGB(r[2], r[1], r[0]);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
