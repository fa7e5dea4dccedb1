// gdi32's fonts and text: logical fonts, their realization for a DC through
// the font service, metrics and extents in logical units, enumeration, font
// data, and text output through the DC's device.
//
// A DC realizes its selected font at the device size its mapping gives the
// font's height and width (the escapement as given), and keeps the realized
// font until another font is selected or the mapping changes.  Metrics and
// extents go back into logical units by the same scales.
#include "fontsvc.h"
#include "textdraw.h"
#include "gdi32/gdiinternal.h"
#include "../kernel32/kinternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace gdi;

namespace {

// The DC's realized font.
struct TextState {
    HFONT font = nullptr;
    LOGFONTW lf = {};   // the record realized, in device units
    LONG dpi = 0;
    bool rasterFonts = true;  // the device draws bitmap fonts
    double sx = 1, sy = 1;
    std::shared_ptr<const pdfont::Font> real;
};

// Lengths in logical units per device pixel, across and along y.
void Scales(const DcObj &dc, double &sx, double &sy)
{
    Xf x = DeviceXform(dc);
    sx = std::hypot(x.m11, x.m12);
    sy = std::hypot(x.m21, x.m22);
    if (!(sx > 0))
        sx = 1;
    if (!(sy > 0))
        sy = 1;
}

LONG Scaled(LONG v, double s)
{
    if (!v)
        return 0;
    double r = std::round(v * s);
    if (std::fabs(r) > 1e6)
        r = r < 0 ? -1e6 : 1e6;
    LONG out = (LONG)r;
    return out ? out : (v < 0 ? -1 : 1);
}

// The realized font of the DC's selected font; null (with the last error)
// when the DC has no usable font.
const pdfont::Font *Realized(DcObj &dc, TextState **stateOut = nullptr)
{
    FontObj *fo = Get<FontObj>(dc.st.font, Kind::Font);
    if (!fo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    double sx, sy;
    Scales(dc, sx, sy);
    LOGFONTW lf = fo->lf;
    lf.lfHeight = Scaled(lf.lfHeight, sy);
    lf.lfWidth = Scaled(std::abs(lf.lfWidth), sx);
    LONG dpi = dc.device ? dc.device->Caps().logPixelsY : 96;
    // A printer whose driver takes no bitmap fonts gets an outline face for
    // a bitmap one, here and where its text reaches the driver alike.
    bool rasterFonts = dc.device ? dc.device->Caps().rasterFonts : true;
    auto *st = static_cast<TextState *>(dc.textState.get());
    if (!st) {
        dc.textState = std::make_shared<TextState>();
        st = static_cast<TextState *>(dc.textState.get());
    }
    if (!st->real || st->font != dc.st.font || st->dpi != dpi || st->rasterFonts != rasterFonts ||
        memcmp(&st->lf, &lf, sizeof(lf)) != 0) {
        st->real = pdfont::Realize(lf, dpi, rasterFonts);
        st->font = dc.st.font;
        st->lf = lf;
        st->dpi = dpi;
        st->rasterFonts = rasterFonts;
    }
    st->sx = sx;
    st->sy = sy;
    if (stateOut)
        *stateOut = st;
    if (!st->real)
        SetLastError(ERROR_INVALID_HANDLE);
    return st->real.get();
}

// The DC and its realized font for a call whose other arguments are
// 'argsOk'; null with the last error set when any is missing.
const pdfont::Font *Begin(HDC hdc, bool argsOk, DcObj *&dc, TextState *&st)
{
    dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    if (!argsOk) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Realized(*dc, &st);
}

// Device lengths back in logical units.
LONG Lx(const TextState &st, LONG v) { return (LONG)std::lround(v / st.sx); }
LONG Ly(const TextState &st, LONG v) { return (LONG)std::lround(v / st.sy); }

void LogicalMetrics(const TextState &st, TEXTMETRICW &tm)
{
    for (LONG *v : {&tm.tmHeight, &tm.tmAscent, &tm.tmDescent, &tm.tmInternalLeading, &tm.tmExternalLeading})
        *v = Ly(st, *v);
    for (LONG *v : {&tm.tmAveCharWidth, &tm.tmMaxCharWidth, &tm.tmOverhang})
        *v = Lx(st, *v);
}

void FontSelected(DcObj &dc)
{
    if (auto *st = static_cast<TextState *>(dc.textState.get()))
        st->real.reset();
}

void DcDeleted(DcObj &dc)
{
    dc.textState.reset();
}

const bool kHooked = [] {
    TextHooks h;
    h.fontSelected = FontSelected;
    h.dcDeleted = DcDeleted;
    SetTextHooks(h);
    return true;
}();

// The text's glyphs and device advances: the font's own, or the spacing
// array's (logical distances, taken cumulatively so rounding does not add up).
pdfont::TextRun Glyphs(const pdfont::Font &font, const TextState &st, LPCWSTR s, UINT c, UINT options,
                       const INT *dx)
{
    pdfont::TextRun run;
    if (options & ETO_GLYPH_INDEX) {
        for (UINT i = 0; i < c; ++i) {
            run.glyphs.push_back(s[i]);
            run.advances.push_back(font.Advance(s[i]));
        }
    } else {
        run = pdfont::Layout(font, s, c);
    }
    if (dx) {
        int step = (options & ETO_PDY) ? 2 : 1;
        double sum = 0;
        LONG placed = 0;
        for (UINT i = 0; i < c; ++i) {
            sum += dx[(size_t)i * step];
            // Places beyond any surface are held at 2^26 pixels, so that
            // differences and sums of advances stay within 32 bits.
            LONG at = (LONG)std::max(-67108864.0, std::min(67108864.0, std::round(sum * st.sx)));
            run.advances[i] = at - placed;
            placed = at;
        }
    }
    int64_t width = 0;
    for (LONG a : run.advances)
        width += a;
    run.width = (LONG)std::max<int64_t>(-(1 << 30), std::min<int64_t>(1 << 30, width));
    return run;
}

// printf's %d and %#x.
void AppendDecimal(std::string &out, int v)
{
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - (unsigned)v : (unsigned)v;
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        out += '-';
    while (n)
        out += digits[--n];
}

void AppendAltHex(std::string &out, unsigned v)
{
    if (!v) {
        out += '0';
        return;
    }
    char digits[8];
    int n = 0;
    for (; v; v >>= 4)
        digits[n++] = "0123456789abcdef"[v & 15];
    out += "0x";
    while (n)
        out += digits[--n];
}

// The call's log line, as LogCall would format "ExtTextOutW(%d, %d, %#x,
// \"%s\")" with the text in UTF-8, put together without a format: every line
// of text drawn is logged.  The text ends at its first NUL as %s would end
// it, and its first kLogLineMax units give at least the bytes a line keeps.
void LogTextOut(DcObj &dc, int x, int y, UINT options, LPCWSTR s, UINT c)
{
    size_t units = 0;
    while (s && units < c && units < kLogLineMax && s[units])
        ++units;
    std::string line;
    line.reserve(48 + units);
    line += "ExtTextOutW(";
    AppendDecimal(line, x);
    line += ", ";
    AppendDecimal(line, y);
    line += ", ";
    AppendAltHex(line, options);
    line += ", \"";
    size_t ascii = 0;
    while (ascii < units && s[ascii] < 0x80)
        ++ascii;
    line.append(s, s + ascii);
    if (ascii < units)
        pdk::AppendUtf8(line, s + ascii, units - ascii);
    line += "\")";
    LogLine(dc, std::move(line));
}

// A solid brush of a colour for the device's fills.
struct SolidUse {
    BrushObj obj;
    BrushUse use;
    SolidUse(DcObj &dc, COLORREF c)
    {
        obj.kind = Kind::Brush;
        obj.style = BS_SOLID;
        obj.color = c;
        use.brush = &obj;
        use.color = ResolveColor(dc, c);
    }
};

// With TA_UPDATECP the current position moves to the end of the text along
// its baseline.
void AdvanceCp(DcObj &dc, const pdfont::Font &font, const TextState &st, LONG width)
{
    double a = font.escapement() * M_PI / 1800.0;
    LONG along = (dc.st.textAlign & TA_CENTER) == TA_CENTER ? 0 : (dc.st.textAlign & TA_RIGHT) ? -width : width;
    dc.st.curPos.x += Lx(st, (LONG)std::lround(along * std::cos(a)));
    dc.st.curPos.y -= Ly(st, (LONG)std::lround(along * std::sin(a)));
}

// Text on a device that draws it itself: the line, its opaque box (the
// rectangle of ETO_OPAQUE, or the line's cell box in the OPAQUE background
// mode) and its underline and strike-out bars as rectangles.  A turned line's
// background and bars are not rectangles: they go to the device as figures.
BOOL DeviceText(DcObj &dc, const pdfont::Font &font, const TextState &st, LPCWSTR s, UINT c, UINT options,
                const RECTL &box, bool haveRect, const INT *dx, const pdfont::TextRun &run,
                const pdfont::GlyphLine &line, const raster::Region *clip)
{
    TextCall tc;
    tc.lf = st.lf;
    tc.dpi = st.dpi;
    tc.text = s;
    tc.count = c;
    tc.glyphIndexes = (options & ETO_GLYPH_INDEX) != 0;
    tc.dx = dx;
    tc.glyphs = run.glyphs.data();
    tc.advances = run.advances.data();
    tc.origin = line.origin;
    tc.width = run.width;
    tc.textColor = ResolveColor(dc, dc.st.textColor);
    tc.bkColor = ResolveColor(dc, dc.st.bkColor);
    tc.clip = clip;
    bool level = font.escapement() == 0;
    bool ok = true;
    if ((options & ETO_OPAQUE) && haveRect) {
        tc.opaque = true;
        tc.opaqueBox = box;
    } else if (dc.st.bkMode == OPAQUE) {
        raster::Path cell = pdfont::LineBoxPath(line);
        if (level) {
            FIX l, t, r, b;
            cell.Bounds(l, t, r, b);
            tc.opaque = true;
            tc.opaqueBox = RECTL{l >> 4, t >> 4, r >> 4, b >> 4};
        } else {
            SolidUse bk(dc, dc.st.bkColor);
            ok = dc.device->FillPath(cell, raster::FillRule::Winding, bk.use, R2_COPYPEN, clip) && ok;
        }
    }
    raster::Path bars = pdfont::DecorationPath(line);
    if (level) {
        // Each bar is a box of four points on whole pixels.
        const auto &pts = bars.Points();
        for (size_t i = 0; i + 3 < pts.size(); i += 4) {
            RECTL r = {pts[i].x >> 4, pts[i].y >> 4, pts[i].x >> 4, pts[i].y >> 4};
            for (size_t k = i + 1; k < i + 4; ++k) {
                r.left = std::min(r.left, pts[k].x >> 4);
                r.top = std::min(r.top, pts[k].y >> 4);
                r.right = std::max(r.right, pts[k].x >> 4);
                r.bottom = std::max(r.bottom, pts[k].y >> 4);
            }
            if (r.right > r.left && r.bottom > r.top)
                tc.bars.push_back(r);
        }
    }
    ok = dc.device->Text(tc) && ok;
    if (!level && !bars.Empty()) {
        SolidUse fg(dc, dc.st.textColor);
        ok = dc.device->FillPath(bars, raster::FillRule::Winding, fg.use, R2_COPYPEN, clip) && ok;
    }
    if (dc.st.textAlign & TA_UPDATECP)
        AdvanceCp(dc, font, st, run.width);
    return ok ? TRUE : FALSE;
}

}  // namespace

// ---- logical fonts ----------------------------------------------------------

PDAPI HFONT WINAPI CreateFontIndirectW(const LOGFONTW *lplf)
{
    Guard g(GdiLock());
    if (!lplf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<FontObj>();
    f->kind = Kind::Font;
    f->lf = *lplf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return (HFONT)AddObject(std::move(f));
}

PDAPI HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                               DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                               DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality,
                               DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = (BYTE)bItalic;
    lf.lfUnderline = (BYTE)bUnderline;
    lf.lfStrikeOut = (BYTE)bStrikeOut;
    lf.lfCharSet = (BYTE)iCharSet;
    lf.lfOutPrecision = (BYTE)iOutPrecision;
    lf.lfClipPrecision = (BYTE)iClipPrecision;
    lf.lfQuality = (BYTE)iQuality;
    lf.lfPitchAndFamily = (BYTE)iPitchAndFamily;
    if (pszFaceName)
        pdk::WStr(pszFaceName).copy(lf.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

// ---- metrics ---------------------------------------------------------------

PDAPI BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    Guard g(GdiLock());
    DcObj *dc;
    TextState *st = nullptr;
    const pdfont::Font *font = Begin(hdc, lptm != nullptr, dc, st);
    if (!font)
        return FALSE;
    font->TextMetrics(*lptm);
    LogicalMetrics(*st, *lptm);
    return TRUE;
}

PDAPI UINT WINAPI GetOutlineTextMetricsW(HDC hdc, UINT cbData, LPOUTLINETEXTMETRICW lpOTM)
{
    Guard g(GdiLock());
    DcObj *dc;
    TextState *st = nullptr;
    const pdfont::Font *font = Begin(hdc, true, dc, st);
    if (!font)
        return 0;
    if (font->face().raster) {
        SetLastError(ERROR_INVALID_PARAMETER);  // a bitmap font has no outline metrics
        return 0;
    }
    UINT size = font->OutlineMetrics(0, nullptr);
    if (!lpOTM)
        return size;
    std::vector<BYTE> buf(size);
    auto *otm = reinterpret_cast<OUTLINETEXTMETRICW *>(buf.data());
    font->OutlineMetrics(size, otm);
    LogicalMetrics(*st, otm->otmTextMetrics);
    for (INT *v : {&otm->otmAscent, &otm->otmDescent, &otm->otmMacAscent, &otm->otmMacDescent,
                   &otm->otmsStrikeoutPosition, &otm->otmsUnderscoreSize, &otm->otmsUnderscorePosition,
                   &otm->otmptSubscriptSize.y, &otm->otmptSubscriptOffset.y, &otm->otmptSuperscriptSize.y,
                   &otm->otmptSuperscriptOffset.y, &otm->otmrcFontBox.top, &otm->otmrcFontBox.bottom})
        *v = Ly(*st, *v);
    for (UINT *v : {&otm->otmLineGap, &otm->otmsCapEmHeight, &otm->otmsXHeight, &otm->otmMacLineGap,
                    &otm->otmsStrikeoutSize})
        *v = (UINT)Ly(*st, (LONG)*v);
    for (INT *v : {&otm->otmptSubscriptSize.x, &otm->otmptSubscriptOffset.x, &otm->otmptSuperscriptSize.x,
                   &otm->otmptSuperscriptOffset.x, &otm->otmrcFontBox.left, &otm->otmrcFontBox.right})
        *v = Lx(*st, *v);
    // A short buffer gets the record's first bytes.
    UINT n = std::min(cbData, size);
    memcpy(lpOTM, buf.data(), n);
    return n;
}

PDAPI BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    Guard g(GdiLock());
    DcObj *dc;
    TextState *st = nullptr;
    const pdfont::Font *font = Begin(hdc, c >= 0 && (c == 0 || lpString) && psizl, dc, st);
    if (!font)
        return FALSE;
    LONG width = pdfont::LayoutWidth(*font, lpString, (size_t)c);
    TEXTMETRICW tm;
    font->TextMetrics(tm);
    psizl->cx = Lx(*st, width);
    psizl->cy = Ly(*st, tm.tmHeight);
    return TRUE;
}

PDAPI BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize)
{
    return GetTextExtentPoint32W(hdc, lpString, c, lpSize);
}

PDAPI int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    Guard g(GdiLock());
    DcObj *dc;
    TextState *st = nullptr;
    const pdfont::Font *font = Begin(hdc, true, dc, st);
    if (!font)
        return 0;
    const std::u16string &name = font->faceName();
    if (!lpName)
        return (int)name.size() + 1;
    if (c <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = std::min(name.size(), (size_t)c - 1);
    name.copy(lpName, n);
    lpName[n] = 0;
    return (int)n + 1;
}

// ---- enumeration -------------------------------------------------------------

namespace {

// Calls the procedure for every entry until it answers 0; the last answer,
// or 1 when there was nothing to enumerate.
int Deliver(const std::vector<pdfont::EnumEntry> &entries, FONTENUMPROCW proc, LPARAM lParam)
{
    int ret = 1;
    for (const pdfont::EnumEntry &e : entries) {
        ret = proc(&e.elf.elfLogFont, reinterpret_cast<const TEXTMETRICW *>(&e.ntm), e.fontType, lParam);
        if (!ret)
            break;
    }
    return ret;
}

}  // namespace

PDAPI int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                     DWORD dwFlags)
{
    std::vector<pdfont::EnumEntry> entries;
    {
        Guard g(GdiLock());
        if (!LookupDC(hdc))
            return 0;
        if (!lpLogfont || !lpProc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string face(lpLogfont->lfFaceName, pdk::WLen(lpLogfont->lfFaceName) < LF_FACESIZE
                                                       ? pdk::WLen(lpLogfont->lfFaceName) : LF_FACESIZE);
        entries = pdfont::Enumerate(face, lpLogfont->lfCharSet, GetDeviceCaps(hdc, LOGPIXELSY));
    }
    return Deliver(entries, lpProc, lParam);
}

PDAPI int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpFamily, FONTENUMPROCW lpProc, LPARAM lParam)
{
    std::vector<pdfont::EnumEntry> chosen;
    {
        Guard g(GdiLock());
        if (!LookupDC(hdc))
            return 0;
        if (!lpProc) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::u16string family = pdk::WStr(lpFamily);
        std::vector<pdfont::EnumEntry> all =
            pdfont::Enumerate(family, DEFAULT_CHARSET, GetDeviceCaps(hdc, LOGPIXELSY));
        // One character set per face: the system's when the face has it,
        // else its first.
        BYTE sys = pdfont::CodePageCharset(GetACP());
        for (size_t i = 0; i < all.size();) {
            size_t j = i;
            bool hasSys = false;
            while (j < all.size() && pdk::WStr(all[j].elf.elfLogFont.lfFaceName) ==
                                         pdk::WStr(all[i].elf.elfLogFont.lfFaceName)) {
                hasSys |= all[j].elf.elfLogFont.lfCharSet == sys;
                ++j;
            }
            BYTE cs = hasSys ? sys : all[i].elf.elfLogFont.lfCharSet;
            for (size_t k = i; k < j; ++k)
                if (all[k].elf.elfLogFont.lfCharSet == cs)
                    chosen.push_back(all[k]);
            i = j;
        }
    }
    return Deliver(chosen, lpProc, lParam);
}

// ---- font data -------------------------------------------------------------------

PDAPI DWORD WINAPI GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, PVOID pvBuffer, DWORD cjBuffer)
{
    Guard g(GdiLock());
    DcObj *dc;
    TextState *st = nullptr;
    const pdfont::Font *font = Begin(hdc, true, dc, st);
    if (!font || font->face().raster)
        return GDI_ERROR;
    pdfont::FontFileImage img = font->FileImage();
    if (!img.bytes)
        return GDI_ERROR;
    const std::vector<BYTE> &b = *img.bytes;
    auto be32 = [&](size_t off) -> DWORD {
        return off + 4 <= b.size() ? (DWORD)b[off] << 24 | (DWORD)b[off + 1] << 16 | (DWORD)b[off + 2] << 8 | b[off + 3]
                                   : 0;
    };
    // The face's offset table: at the start, or where the collection says.
    size_t face = img.collection ? be32(12 + 4 * (size_t)img.faceIndex) : 0;
    size_t start = 0, len = 0;
    const DWORD kTtcf = 0x66637474;  // 'ttcf' read as a little-endian DWORD
    if (dwTable == 0) {
        start = face;
        len = face < b.size() ? b.size() - face : 0;
    } else if (dwTable == kTtcf) {
        if (!img.collection)
            return GDI_ERROR;
        len = b.size();
    } else {
        // The tag as the file spells it (the DWORD holds it little-endian).
        DWORD tag = (dwTable & 0xFF) << 24 | (dwTable & 0xFF00) << 8 | (dwTable >> 8 & 0xFF00) | dwTable >> 24;
        size_t n = face + 6 <= b.size() ? (size_t)(b[face + 4] << 8 | b[face + 5]) : 0;
        bool found = false;
        for (size_t i = 0; i < n && !found; ++i) {
            size_t rec = face + 12 + 16 * i;
            if (be32(rec) == tag) {
                start = be32(rec + 8);
                len = be32(rec + 12);
                found = true;
            }
        }
        if (!found || start > b.size() || len > b.size() - start)
            return GDI_ERROR;
    }
    if (dwOffset > len)
        return GDI_ERROR;
    size_t avail = len - dwOffset;
    if (!pvBuffer)
        return (DWORD)avail;
    size_t n = std::min<size_t>(avail, cjBuffer);
    memcpy(pvBuffer, b.data() + start + dwOffset, n);
    return (DWORD)n;
}

// ---- text output -----------------------------------------------------------------

PDAPI UINT WINAPI SetTextAlign(HDC hdc, UINT align)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return GDI_ERROR;
    UINT old = dc->st.textAlign;
    dc->st.textAlign = align & TA_MASK;
    LogCall(*dc, "SetTextAlign(%u)", align);
    return old;
}

PDAPI UINT WINAPI GetTextAlign(HDC hdc)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    return dc ? dc->st.textAlign : GDI_ERROR;
}

PDAPI BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *lprect, LPCWSTR lpString, UINT c,
                              const INT *lpDx)
{
    Guard g(GdiLock());
    DcObj *dc;
    TextState *st = nullptr;
    const pdfont::Font *font = Begin(hdc, (c == 0 || lpString) && c <= 0x7FFFFFFF, dc, st);
    if (!font)
        return FALSE;
    LogTextOut(*dc, x, y, options, lpString, c);

    raster::Region scratch;
    const raster::Region *clip = DrawClip(*dc, scratch);
    RECTL box = {0, 0, 0, 0};
    if (lprect)
        box = ToDeviceRect(*dc, lprect->left, lprect->top, lprect->right, lprect->bottom);
    // A device that draws text itself gets the opaque box with the text.
    bool devText = dc->device->DrawsText() && c > 0;
    if ((options & ETO_OPAQUE) && lprect && !devText) {
        SolidUse bk(*dc, dc->st.bkColor);
        dc->device->FillRegion(raster::Region(box), bk.use, 0xF0, clip);
    }
    raster::Region clipped;
    if ((options & ETO_CLIPPED) && lprect) {
        clipped = raster::Region(box);
        if (clip)
            clipped.Intersect(*clip);
        clip = &clipped;
    }
    if (!c)
        return TRUE;

    pdfont::TextRun run = Glyphs(*font, *st, lpString, c, options, lpDx);
    bool updateCp = (dc->st.textAlign & TA_UPDATECP) != 0;
    POINT ref = updateCp ? ToDevice(*dc, dc->st.curPos.x, dc->st.curPos.y) : ToDevice(*dc, x, y);
    pdfont::GlyphLine line{font, run.glyphs.data(), run.advances.data(), run.glyphs.size(), {0, 0}};
    line.origin = pdfont::AlignedOrigin(*font, dc->st.textAlign, ref, run.width);
    if (devText)
        return DeviceText(*dc, *font, *st, lpString, c, options, box, lprect != nullptr, lpDx, run, line, clip);
    if (dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        SolidUse bk(*dc, dc->st.bkColor);
        dc->device->FillPath(pdfont::LineBoxPath(line), raster::FillRule::Winding, bk.use, R2_COPYPEN, clip);
    }
    raster::Rgb color = ResolveColor(*dc, dc->st.textColor);
    bool antialias = st->lf.lfQuality == ANTIALIASED_QUALITY;
    pdfont::ForEachGlyphMask(line, antialias, [&](int32_t gx, int32_t gy, const raster::MaskView &mask) {
        dc->device->DrawMask(gx, gy, mask, color, clip);
    });
    raster::Path bars = pdfont::DecorationPath(line);
    if (!bars.Empty()) {
        SolidUse fg(*dc, dc->st.textColor);
        dc->device->FillPath(bars, raster::FillRule::Winding, fg.use, R2_COPYPEN, clip);
    }
    if (updateCp)
        AdvanceCp(*dc, *font, *st, run.width);
    return TRUE;
}

PDAPI BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    if (c < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, (UINT)c, nullptr);
}
