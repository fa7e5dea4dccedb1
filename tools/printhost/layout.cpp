// printhost's pages: text files set in one font within margins, line by
// line with words wrapped, and pictures fitted into the margins.
#include "printhost.h"

#include <algorithm>
#include <immintrin.h>
#include <cmath>
#include <cstring>
#include <memory>

namespace printhost {

bool Job::StartPage(const std::string &source)
{
    if (sink_)
        sink_->OnPage(pages_ + 1, source);
    if (::StartPage(dc_) <= 0)
        return false;
    inPage_ = true;
    ++pages_;
    return true;
}

bool Job::EndPage()
{
    inPage_ = false;
    return ::EndPage(dc_) > 0;
}

bool DecodeUtf8Range(const std::string &b, size_t from, size_t to, std::u16string *out, std::string &err)
{
    size_t i = from;
    while (i < to) {
        uint8_t c = (uint8_t)b[i];
        uint32_t cp;
        size_t n;
        if (c < 0x80) {
            // A run of ASCII at once: each byte is its own character.
            size_t j = i + 1;
            while (j < to && (uint8_t)b[j] < 0x80)
                ++j;
            if (out)
                out->append(b.begin() + (std::ptrdiff_t)i, b.begin() + (std::ptrdiff_t)j);
            i = j;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            n = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            n = 4;
        } else {
            n = 0;
        }
        bool ok = n && i + n <= to;
        for (size_t k = 1; ok && k < n; ++k) {
            uint8_t t = (uint8_t)b[i + k];
            ok = (t & 0xC0) == 0x80;
            cp = cp << 6 | (t & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        ok = ok && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
             !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!ok) {
            err = "not UTF-8 text (byte " + std::to_string(i) + ")";
            return false;
        }
        if (out) {
            if (cp >= 0x10000) {
                cp -= 0x10000;
                *out += (char16_t)(0xD800 + (cp >> 10));
                *out += (char16_t)(0xDC00 + (cp & 0x3FF));
            } else {
                *out += (char16_t)cp;
            }
        }
        i += n;
    }
    return true;
}

size_t Utf8Bom(const std::string &b)
{
    return b.size() >= 3 && (uint8_t)b[0] == 0xEF && (uint8_t)b[1] == 0xBB && (uint8_t)b[2] == 0xBF ? 3 : 0;
}

bool DecodeUtf8(const std::string &b, std::u16string &out, std::string &err)
{
    out.clear();
    return DecodeUtf8Range(b, Utf8Bom(b), b.size(), &out, err);
}

namespace {

// The printable box within the margins, in device pixels.
bool MarginBox(HDC dc, const TextStyle &style, RECT &box, std::string &err)
{
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    int offX = GetDeviceCaps(dc, PHYSICALOFFSETX), offY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    int physW = GetDeviceCaps(dc, PHYSICALWIDTH), physH = GetDeviceCaps(dc, PHYSICALHEIGHT);
    int resX = GetDeviceCaps(dc, HORZRES), resY = GetDeviceCaps(dc, VERTRES);
    if (physW <= 0 || physH <= 0) {
        physW = resX + 2 * offX;
        physH = resY + 2 * offY;
    }
    auto px = [](double mm, int dpi) { return (int)std::lround(mm * dpi / 25.4); };
    box.left = std::max(0, px(style.margins[0], dpiX) - offX);
    box.top = std::max(0, px(style.margins[1], dpiY) - offY);
    box.right = std::min(resX, physW - px(style.margins[2], dpiX) - offX);
    box.bottom = std::min(resY, physH - px(style.margins[3], dpiY) - offY);
    if (box.right - box.left < dpiX / 4 || box.bottom - box.top < dpiY / 4) {
        err = "the margins leave no room on the page";
        return false;
    }
    return true;
}

// The device's own coordinates, whatever an earlier input set up.
void PlainMapping(HDC dc)
{
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
}

LONG Width(HDC dc, const char16_t *s, size_t n)
{
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(dc, s, (int)n, &sz);
    return sz.cx;
}

// How many code units of s (at most n) fit in width, whole characters only,
// broken after a space when one is there; at least one character.
size_t Fit(HDC dc, const char16_t *s, size_t n, LONG width)
{
    // A prefix twice as long each time until one does not fit: what is
    // measured stays within twice what the printed line holds, however long
    // the rest of the file's line is.  The first is as long as a line of a
    // page in a small font, so that most lines are measured once.
    size_t lo = 1, hi = n;  // lo fits (or is the least taken), hi does not
    for (size_t k = std::min<size_t>(n, 128);; k = std::min(n, 2 * k)) {
        if (Width(dc, s, k) > width) {
            hi = k;
            break;
        }
        if (k == n)
            return n;
        lo = k;
    }
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (Width(dc, s, mid) <= width)
            lo = mid;
        else
            hi = mid;
    }
    if (lo < n && s[lo] >= 0xDC00 && s[lo] <= 0xDFFF)
        lo = lo > 1 ? lo - 1 : lo + 1;  // keep a surrogate pair whole
    for (size_t k = lo; k > 0; --k)
        if (s[k - 1] == u' ' || (k < n && s[k] == u' '))
            return k;
    return lo;
}

}  // namespace

bool PrintText(Job &job, const std::string &source, const std::string &text, const TextStyle &style,
               std::string &err)
{
    HDC dc = job.dc();
    int saved = SaveDC(dc);
    PlainMapping(dc);
    RECT box;
    if (!MarginBox(dc, style, box, err)) {
        RestoreDC(dc, saved);
        return false;
    }
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    HFONT font = CreateFontW(-(int)std::lround(style.points * dpiY / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                             style.face.c_str());
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    LONG lineH = tm.tmHeight + tm.tmExternalLeading;
    bool ok = true;
    if (lineH <= 0 || lineH > box.bottom - box.top) {
        err = "the font is too large for the page";
        ok = false;
    }
    LONG y = box.top;
    auto newPage = [&]() {
        if (job.InPage() && !job.EndPage())
            return false;
        y = box.top;
        return job.StartPage(source);
    };
    if (ok && !newPage()) {
        err = "the page could not be started";
        ok = false;
    }
    // The text stays UTF-8; one line at a time is decoded (a form feed or a
    // line feed byte is never part of a longer sequence).
    size_t at = Utf8Bom(text);
    std::u16string raw, line;
    while (ok && at <= text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\f')
            ++end;
        raw.clear();
        if (!DecodeUtf8Range(text, at, end, &raw, err)) {
            ok = false;
            break;
        }
        // One line of the file: tabs to the next multiple of eight columns,
        // other control characters as spaces (a line without any as it is).
        line.clear();
        bool plain = true;
        for (char16_t c : raw)
            plain = plain && c >= 0x20;
        if (plain)
            line = raw;
        for (size_t i = 0; !plain && i < raw.size(); ++i) {
            char16_t c = raw[i];
            if (c == u'\r' && i + 1 == raw.size())
                continue;
            if (c == u'\t')
                line.append(8 - line.size() % 8, u' ');
            else
                line += c < 0x20 ? u' ' : c;
        }
        size_t pos = 0;
        do {
            size_t n = line.empty() ? 0 : Fit(dc, line.data() + pos, line.size() - pos, box.right - box.left);
            if (y + lineH > box.bottom && !newPage()) {
                err = "the page could not be started";
                ok = false;
                break;
            }
            size_t shown = n;
            while (shown > 0 && line[pos + shown - 1] == u' ')
                --shown;
            if (shown && !TextOutW(dc, box.left, y, line.data() + pos, (int)shown)) {
                err = "the text could not be drawn";
                ok = false;
                break;
            }
            y += lineH;
            pos += n;
            while (pos < line.size() && line[pos] == u' ' && n)
                ++pos;  // a wrapped line does not begin with the space it broke at
        } while (ok && pos < line.size());
        if (!ok || end >= text.size())
            break;
        // A form feed that ends the file ends its last page; none follows.
        if (text[end] == '\f' && text.find_first_not_of("\r\n", end + 1) != std::string::npos && !newPage()) {
            err = "the page could not be started";
            ok = false;
        }
        at = end + 1;
    }
    if (ok && job.InPage() && !job.EndPage()) {
        err = "the page could not be ended";
        ok = false;
    }
    SelectObject(dc, oldFont);
    DeleteObject(font);
    RestoreDC(dc, saved);
    return ok;
}

namespace {

// Area weights of one side shrunk from src to dst pixels: output pixel i
// covers source [i * src / dst, (i + 1) * src / dst); each source pixel it
// touches weighs its share of that interval, the weights of one output pixel
// summing to 4,096 (so that two passes of them and a byte fit 32 bits).
struct AreaTaps {
    std::vector<int> first;       // first source pixel of each output pixel
    std::vector<int> count;       // source pixels it covers
    std::vector<uint32_t> weight; // count[i] weights per output pixel, in order
    std::vector<size_t> at;       // where output pixel i's weights begin
    // The same weights `span` (the largest count) to an output pixel, the
    // missing ones 0, for the output pixels whose span lies in the source
    // (those before fixedEnd): one loop length for all.
    int span = 0;
    int fixedEnd = 0;
    // Of those, the ones whose span ends before the source's last pixel.
    int laneEnd = 0;
    std::vector<uint32_t> padded;
};

AreaTaps ShrinkTaps(int src, int dst)
{
    AreaTaps t;
    t.first.resize(dst);
    t.count.resize(dst);
    t.at.resize(dst);
    double step = (double)src / dst;
    for (int i = 0; i < dst; ++i) {
        double a = i * step, b = (i + 1) * step;
        int j0 = (int)a, j1 = std::min(src - 1, (int)std::ceil(b) - 1);
        t.first[i] = j0;
        t.count[i] = j1 - j0 + 1;
        t.at[i] = t.weight.size();
        uint32_t sum = 0;
        size_t biggest = t.weight.size();
        for (int j = j0; j <= j1; ++j) {
            double cover = std::min(b, (double)j + 1) - std::max(a, (double)j);
            uint32_t w = (uint32_t)std::lround(std::max(0.0, cover) / step * 4096.0);
            t.weight.push_back(w);
            sum += w;
            if (w > t.weight[biggest])
                biggest = t.weight.size() - 1;
        }
        t.weight[biggest] += 4096 - sum;  // rounding goes to the largest share
        t.span = std::max(t.span, t.count[i]);
    }
    t.padded.assign((size_t)dst * t.span, 0);
    for (int i = 0; i < dst; ++i) {
        std::copy(t.weight.begin() + t.at[i], t.weight.begin() + t.at[i] + t.count[i],
                  t.padded.begin() + (size_t)i * t.span);
        if (t.first[i] + t.span <= src)
            t.fixedEnd = i + 1;
        if (t.first[i] + t.span < src)
            t.laneEnd = i + 1;
    }
    return t;
}

// One source row filtered across: ch sums of weighted bytes per output
// pixel.
template <int CH>
inline void SumTaps(const uint8_t *px, const uint32_t *wt, int count, uint32_t *out)
{
    uint32_t s0 = 0, s1 = 0, s2 = 0;
    for (int k = 0; k < count; ++k, px += CH) {
        s0 += wt[k] * px[0];
        if constexpr (CH == 3) {
            s1 += wt[k] * px[1];
            s2 += wt[k] * px[2];
        }
    }
    out[0] = s0;
    if constexpr (CH == 3) {
        out[1] = s1;
        out[2] = s2;
    }
}

// Colour output pixels [0, end) with exactly S taps each, the three sums of
// a pixel in one vector of four lanes: a tap reads four bytes (its pixel
// and the next byte, weighed but never kept), and each store writes a
// fourth lane into the next pixel's first sum, which that pixel then
// overwrites (out has one spare value at its end).
template <int S>
__attribute__((target("avx2"), always_inline)) inline void AcrossColour(const uint8_t *in, const AreaTaps &tx,
                                                                        uint32_t *out, int end)
{
    const uint32_t *wt = tx.padded.data();
    for (int i = 0; i < end; ++i, wt += S, out += 3) {
        const uint8_t *px = in + (size_t)tx.first[i] * 3;
        __m128i s = _mm_setzero_si128();
        for (int k = 0; k < S; ++k) {
            int32_t four;
            std::memcpy(&four, px + 3 * k, sizeof four);
            __m128i lanes = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(four));
            s = _mm_add_epi32(s, _mm_mullo_epi32(lanes, _mm_set1_epi32((int)wt[k])));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), s);
    }
}

__attribute__((target("avx2"))) int AcrossColourAvx2(const uint8_t *in, const AreaTaps &tx, uint32_t *out)
{
    switch (tx.span) {
    case 1: AcrossColour<1>(in, tx, out, tx.laneEnd); break;
    case 2: AcrossColour<2>(in, tx, out, tx.laneEnd); break;
    case 3: AcrossColour<3>(in, tx, out, tx.laneEnd); break;
    case 4: AcrossColour<4>(in, tx, out, tx.laneEnd); break;
    default: return 0;
    }
    return tx.laneEnd;
}

// The colour output pixels summed a vector at a time where the processor
// can: how many (0 when it cannot, or their span is too wide).  The last
// output pixels, whose last tap is the row's last pixel, are left out.
int AcrossColourLanes(const uint8_t *in, const AreaTaps &tx, uint32_t *out)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? AcrossColourAvx2(in, tx, out) : 0;
}

template <int CH>
void FilterAcross(const uint8_t *in, const AreaTaps &tx, uint32_t *out, int w)
{
    const int span = tx.span;
    int i = 0;
    if constexpr (CH == 3)
        i = AcrossColourLanes(in, tx, out);
    for (; i < tx.fixedEnd; ++i)
        SumTaps<CH>(in + (size_t)tx.first[i] * CH, tx.padded.data() + (size_t)i * span, span, out + (size_t)i * CH);
    for (; i < w; ++i)
        SumTaps<CH>(in + (size_t)tx.first[i] * CH, tx.weight.data() + tx.at[i], tx.count[i], out + (size_t)i * CH);
}

// Eight 32-bit lanes; the processor's widest form is chosen when the
// program starts.
typedef uint32_t U32x8 __attribute__((vector_size(32)));
typedef uint8_t U8x8 __attribute__((vector_size(8)));
typedef uint8_t U8x32 __attribute__((vector_size(32)));

// a[m] = w * f[m] (first) or a[m] += w * f[m], m < n.
__attribute__((target_clones("avx2", "default"))) void WeighRow(uint32_t *a, const uint32_t *f, uint32_t w, size_t n,
                                                                 bool first)
{
    size_t m = 0;
    for (; m + 8 <= n; m += 8) {
        U32x8 fv, av;
        std::memcpy(&fv, f + m, sizeof fv);
        if (first) {
            av = fv * w;
        } else {
            std::memcpy(&av, a + m, sizeof av);
            av += fv * w;
        }
        std::memcpy(a + m, &av, sizeof av);
    }
    for (; m < n; ++m)
        a[m] = first ? w * f[m] : a[m] + w * f[m];
}

// Sums of weights that total 2^24 back to bytes, rounded.
__attribute__((target_clones("avx2", "default"))) void RowBytes(uint8_t *row, const uint32_t *a, size_t n)
{
    size_t m = 0;
    const U32x8 half = {1u << 23, 1u << 23, 1u << 23, 1u << 23, 1u << 23, 1u << 23, 1u << 23, 1u << 23};
    for (; m + 8 <= n; m += 8) {
        U32x8 av;
        std::memcpy(&av, a + m, sizeof av);
        U32x8 v = (av + half) >> 24;
        U8x32 bytes = (U8x32)v;
        U8x8 b = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 16, 20, 24, 28);
        std::memcpy(row + m, &b, sizeof b);
    }
    for (; m < n; ++m)
        row[m] = (uint8_t)((a[m] + (1u << 23)) >> 24);
}

// Bands of a shrunk picture: rows in multiples of 16 (a JPEG MCU's height,
// so that the bands' blocks are those of the whole picture) of about 4 MB,
// the last band never lower than 16 rows (lower ones go out as rows, not
// JPEG).
const size_t kBandBytes = (size_t)4 << 20;

// The header of a bottom-up DIB of w x h pixels, 24-bit colour or 8-bit
// grey with a grey palette.
std::vector<BYTE> DibInfo(bool grey, int w, int h)
{
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + (grey ? 256 * sizeof(RGBQUAD) : 0), 0);
    BITMAPINFO *bmi = reinterpret_cast<BITMAPINFO *>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = w;
    bmi->bmiHeader.biHeight = h;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = grey ? 8 : 24;
    bmi->bmiHeader.biCompression = BI_RGB;
    if (grey) {
        bmi->bmiHeader.biClrUsed = 256;
        for (int i = 0; i < 256; ++i)
            bmi->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    }
    return info;
}

// The picture's rows shrunk to w x h by averaging the source pixels each
// output pixel covers, drawn at (x, y) a band at a time as bottom-up DIBs
// (blue-green-red or grey, rows padded to four bytes).  Source rows are
// read and filtered across once each, at most two output rows are open at
// a time, and one band's memory serves every band.
bool ShrinkInBands(HDC dc, ImageRows &src, int x, int y, int w, int h, std::string &err)
{
    const int ch = src.channels == 1 ? 1 : 3;
    const size_t outStride = ((size_t)w * ch + 3) & ~(size_t)3;
    int band = (int)std::min<size_t>((size_t)h, std::max<size_t>(16, kBandBytes / outStride / 16 * 16));
    const int bandMax = std::min(h, band + 15);
    // Written whole below (each row's padding too): no zeroing first.
    std::unique_ptr<BYTE[]> out(new BYTE[outStride * bandMax]);
    AreaTaps tx = ShrinkTaps(src.width, w), ty = ShrinkTaps(src.height, h);
    std::vector<uint32_t> across((size_t)w * ch + 1);
    std::vector<uint32_t> acc((size_t)w * ch);
    int acrossRow = -1, read = 0;
    auto filterRow = [&](int r) {
        if (r == acrossRow)
            return true;
        const uint8_t *in = nullptr;
        while (read <= r) {
            if (!(in = src.Next(err)))
                return false;
            ++read;
        }
        if (ch == 3)
            FilterAcross<3>(in, tx, across.data(), w);
        else
            FilterAcross<1>(in, tx, across.data(), w);
        acrossRow = r;
        return true;
    };
    std::vector<BYTE> info = DibInfo(ch == 1, w, band);
    BITMAPINFO *bmi = reinterpret_cast<BITMAPINFO *>(info.data());
    SetStretchBltMode(dc, HALFTONE);
    const bool swap = ch == 3 && !src.bgr;
    for (int top = 0; top < h;) {
        int rows = std::min(band, h - top);
        if (h - top - rows < 16)
            rows = h - top;  // a short rest joins this band
        for (int o = top; o < top + rows; ++o) {
            const uint32_t *wt = ty.weight.data() + ty.at[o];
            const size_t n = (size_t)w * ch;
            for (int k = 0; k < ty.count[o]; ++k) {
                if (!filterRow(ty.first[o] + k))
                    return false;
                WeighRow(acc.data(), across.data(), wt[k], n, k == 0);
            }
            // Each output's weights total 4,096 a side: 2^24 in all, so
            // that a sum rounded and shifted is at most 255.
            BYTE *row = out.get() + outStride * (size_t)(top + rows - 1 - o);
            std::fill(row + (size_t)w * ch, row + outStride, 0);
            RowBytes(row, acc.data(), n);
            if (swap)
                for (int i = 0; i < w; ++i)
                    std::swap(row[3 * i], row[3 * i + 2]);
        }
        bmi->bmiHeader.biHeight = rows;
        if (StretchDIBits(dc, x, y + top, w, rows, 0, 0, w, rows, out.get(), bmi, DIB_RGB_COLORS, SRCCOPY) == 0) {
            err = "the picture could not be drawn";
            return false;
        }
        top += rows;
    }
    return true;
}

bool Shrinks(const Image &image, int w, int h)
{
    return w > 0 && h > 0 && w <= image.width && h <= image.height && (w < image.width || h < image.height);
}

// Where a picture of the image's size goes within the margins: as large as
// they allow, kept in proportion, centred.
bool PicturePlace(HDC dc, const TextStyle &style, const Image &image, int &x, int &y, int &w, int &h,
                  std::string &err)
{
    RECT box;
    if (!MarginBox(dc, style, box, err))
        return false;
    double bw = box.right - box.left, bh = box.bottom - box.top;
    double s = std::min(bw / image.width, bh / image.height);
    w = std::max(1, (int)std::lround(image.width * s));
    h = std::max(1, (int)std::lround(image.height * s));
    x = box.left + (int)((bw - w) / 2);
    y = box.top + (int)((bh - h) / 2);
    return true;
}

}  // namespace

bool DrawImage(HDC dc, const Image &image, int x, int y, int w, int h)
{
    // A bottom-up DIB, as programs usually hand pictures to a printer (the
    // driver's compressed image path takes its rows in that order): RGB as
    // blue-green-red, grey through a grey palette; rows padded to four
    // bytes, the picture's last row first.  A picture decoded in that
    // layout goes as it is.  A picture drawn smaller than it is is shrunk
    // here first, as a program prepares a picture for the device, so that it
    // reaches the device at its own size and in that order.
    bool grey = image.channels == 1;
    if (Shrinks(image, w, h)) {
        std::string err;
        std::unique_ptr<ImageRows> rows = RowsOf(image);
        return ShrinkInBands(dc, *rows, x, y, w, h, err);
    }
    std::vector<BYTE> copy;
    const BYTE *bits = image.pixels.data();
    if (image.layout != Image::Dib) {
        size_t stride = ((size_t)image.width * (grey ? 1 : 3) + 3) & ~(size_t)3;
        copy.assign(stride * image.height, 0);
        for (int row = 0; row < image.height; ++row) {
            const uint8_t *in = image.pixels.data() + (size_t)row * image.width * image.channels;
            BYTE *out = copy.data() + stride * (size_t)(image.height - 1 - row);
            if (grey) {
                std::copy(in, in + image.width, out);
            } else {
                for (int col = 0; col < image.width; ++col) {
                    out[3 * col] = in[3 * col + 2];
                    out[3 * col + 1] = in[3 * col + 1];
                    out[3 * col + 2] = in[3 * col];
                }
            }
        }
        bits = copy.data();
    }
    std::vector<BYTE> info = DibInfo(grey, image.width, image.height);
    SetStretchBltMode(dc, HALFTONE);
    return StretchDIBits(dc, x, y, w, h, 0, 0, image.width, image.height, bits,
                         reinterpret_cast<BITMAPINFO *>(info.data()), DIB_RGB_COLORS, SRCCOPY) != 0;
}

bool PrintImage(Job &job, const std::string &source, const Image &image, const TextStyle &style, std::string &err)
{
    HDC dc = job.dc();
    int saved = SaveDC(dc);
    PlainMapping(dc);
    int x, y, w, h;
    bool ok = PicturePlace(dc, style, image, x, y, w, h, err);
    if (ok) {
        if (!job.StartPage(source)) {
            err = "the page could not be started";
            ok = false;
        } else {
            if (!DrawImage(dc, image, x, y, w, h)) {
                err = "the picture could not be drawn";
                ok = false;
            }
            if (!job.EndPage() && ok) {
                err = "the page could not be ended";
                ok = false;
            }
        }
    }
    RestoreDC(dc, saved);
    return ok;
}

bool PrintImageFile(Job &job, const std::string &path, const Image &size, Image &store, const TextStyle &style,
                    std::string &err)
{
    HDC dc = job.dc();
    int saved = SaveDC(dc);
    PlainMapping(dc);
    int x, y, w, h;
    bool ok = PicturePlace(dc, style, size, x, y, w, h, err);
    bool shrink = ok && Shrinks(size, w, h);
    RestoreDC(dc, saved);
    if (!ok)
        return false;
    if (!shrink)
        return LoadImage(path, store, err, Image::Dib) && PrintImage(job, path, store, style, err);
    std::unique_ptr<ImageRows> rows;
    if (!OpenImageRows(path, store, rows, err))
        return false;
    if (rows->width != size.width || rows->height != size.height) {
        err = "the picture changed since it was checked";
        return false;
    }
    saved = SaveDC(dc);
    PlainMapping(dc);
    if (!job.StartPage(path)) {
        err = "the page could not be started";
        ok = false;
    } else {
        ok = ShrinkInBands(dc, *rows, x, y, w, h, err);
        if (!job.EndPage() && ok) {
            err = "the page could not be ended";
            ok = false;
        }
    }
    RestoreDC(dc, saved);
    return ok;
}

}  // namespace printhost
