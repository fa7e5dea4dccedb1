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

std::string EncodeUtf8(const std::u16string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += (char)c;
        } else if (c < 0x800) {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        } else {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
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

// Logical units that are device pixels from the device's origin.
void DeviceMapping(HDC dc)
{
    SetGraphicsMode(dc, GM_ADVANCED);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc, GM_COMPATIBLE);
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
}

// The device's own coordinates and no clip, whatever an earlier input set
// up.
void PlainMapping(HDC dc)
{
    DeviceMapping(dc);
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
    // Blank lines that ran past the end of a full page: they start the next
    // page only with a line that has text after them, so a page filled
    // exactly and then ended by a form feed or the end of the file is one
    // page, not one and an empty one.
    size_t blanksOver = 0;
    auto newPage = [&]() {
        blanksOver = 0;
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
            size_t shown = n;
            while (shown > 0 && line[pos + shown - 1] == u' ')
                --shown;
            if (!shown && (blanksOver || y + lineH > box.bottom)) {
                // A blank line past the end of a full page: held until a
                // line with text comes.
                ++blanksOver;
            } else {
                // The blank lines held start the new page above the text,
                // as they would have without the page's end.
                const size_t held = blanksOver;
                blanksOver = 0;
                for (size_t k = 0; k <= held && ok; ++k) {
                    if (y + lineH > box.bottom && !newPage()) {
                        err = "the page could not be started";
                        ok = false;
                    }
                    if (k < held)
                        y += lineH;
                }
                if (ok && shown && !TextOutW(dc, box.left, y, line.data() + pos, (int)shown)) {
                    err = "the text could not be drawn";
                    ok = false;
                }
                if (!ok)
                    break;
                y += lineH;
            }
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
    // The output pixels before fixedEnd by twos: for pair p and tap k, the
    // eight values [8 * (span * p + k)] are the first pixel's weight four
    // times, then the second's (a colour pixel's sums in four lanes each).
    std::vector<uint32_t> pairs;
    // With AVX-512, a colour row's values sixteen at a time: block b's
    // values [16 b, 16 b + 16) read the 32 row values from blockBase[b]
    // (the first source pixel of its first output pixel); lane l's first
    // tap is value blockIdx[b * 16 + l] of those, its tap k the value 3 k
    // further (the same colour k pixels on), weighed blockWt[(b * span + k)
    // * 16 + l] (0 where the output pixel has fewer taps).  blocks: how many
    // there are, 0 where some block's taps lie further apart.
    std::vector<int32_t> blockBase;
    std::vector<uint8_t> blockIdx;
    LineVector<uint32_t> blockWt;  // loaded a cache line a tap
    int blocks = 0;
};

// The blocks of a colour row shrunk by the taps t (see AreaTaps).
void ColourBlocks(AreaTaps &t)
{
    const int S = t.span, values = 3 * (int)t.first.size(), nb = values / 16;
    if (S < 1 || S > 4 || nb == 0)
        return;
    t.blockBase.assign((size_t)nb, 0);
    t.blockIdx.assign((size_t)nb * 16, 0);
    t.blockWt.assign((size_t)nb * S * 16, 0);
    for (int b = 0; b < nb; ++b) {
        const int base = 3 * t.first[(size_t)(16 * b / 3)];
        t.blockBase[(size_t)b] = base;
        for (int l = 0; l < 16; ++l) {
            const int v = 16 * b + l, i = v / 3, c = v % 3;
            for (int k = 0; k < t.count[(size_t)i]; ++k) {
                const int j = 3 * (t.first[(size_t)i] + k) + c - base;
                if (j < 0 || j >= 32) {
                    t.blockBase.clear();
                    t.blockIdx.clear();
                    t.blockWt.clear();
                    return;
                }
                if (k == 0)
                    t.blockIdx[(size_t)b * 16 + l] = (uint8_t)j;
                t.blockWt[((size_t)b * S + k) * 16 + l] = t.weight[t.at[(size_t)i] + k];
            }
        }
    }
    t.blocks = nb;
}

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
    for (int i = 0; i < dst; ++i)
        if (t.first[i] + t.span <= src)
            t.fixedEnd = i + 1;
    const int S = t.span;
    t.pairs.assign((size_t)(t.fixedEnd / 2) * S * 8, 0);
    for (int i = 0; i + 1 < t.fixedEnd; i += 2)
        for (int h = 0; h < 2; ++h)
            for (int k = 0; k < t.count[i + h]; ++k)
                for (int l = 0; l < 4; ++l)
                    t.pairs[((size_t)(i / 2) * S + k) * 8 + 4 * h + l] = t.weight[t.at[i + h] + k];
    return t;
}

// The weighted sum of N source rows, sixteen values at a time; how many
// values were summed.  Two rows go into one multiply-add: their values
// side by side in 16-bit pairs, times the pair of their weights (an odd
// last row is paired with zeros).
template <int N>
__attribute__((target("avx2"), always_inline)) inline size_t SumDownBy(uint32_t *a, const uint8_t *const *rows,
                                                                        const uint32_t *w, size_t n)
{
    constexpr int kPairs = (N + 1) / 2;
    __m256i wk[kPairs];
    for (int p = 0; p < kPairs; ++p)
        wk[p] = _mm256_set1_epi32((int)(w[2 * p] | (2 * p + 1 < N ? w[2 * p + 1] << 16 : 0)));
    size_t m = 0;
    for (; m + 16 <= n; m += 16) {
        // values 0-3 and 8-11 in lo, 4-7 and 12-15 in hi
        __m256i lo = _mm256_setzero_si256(), hi = _mm256_setzero_si256();
        for (int p = 0; p < kPairs; ++p) {
            __m256i x = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[2 * p] + m)));
            __m256i y = 2 * p + 1 < N ? _mm256_cvtepu8_epi16(
                                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[2 * p + 1] + m)))
                                      : _mm256_setzero_si256();
            lo = _mm256_add_epi32(lo, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), wk[p]));
            hi = _mm256_add_epi32(hi, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), wk[p]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + m), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(a + m + 8), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    return m;
}

// GCC 12's AVX-512 conversions start from an undefined vector, which it
// then warns of.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// As SumDownBy, 32 values at a time.
template <int N>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline size_t SumDownBy512(uint32_t *a,
                                                                                     const uint8_t *const *rows,
                                                                                     const uint32_t *w, size_t n)
{
    constexpr int kPairs = (N + 1) / 2;
    __m512i wk[kPairs];
    for (int p = 0; p < kPairs; ++p)
        wk[p] = _mm512_set1_epi32((int)(w[2 * p] | (2 * p + 1 < N ? w[2 * p + 1] << 16 : 0)));
    // lo holds values 0-3 of each eight, hi values 4-7: back in order by
    // 64-bit pieces.
    const __m512i first = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
    const __m512i second = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
    size_t m = 0;
    for (; m + 32 <= n; m += 32) {
        __m512i lo = _mm512_setzero_si512(), hi = _mm512_setzero_si512();
        for (int p = 0; p < kPairs; ++p) {
            __m512i x = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[2 * p] + m)));
            __m512i y = 2 * p + 1 < N ? _mm512_cvtepu8_epi16(
                                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[2 * p + 1] + m)))
                                      : _mm512_setzero_si512();
            lo = _mm512_add_epi32(lo, _mm512_madd_epi16(_mm512_unpacklo_epi16(x, y), wk[p]));
            hi = _mm512_add_epi32(hi, _mm512_madd_epi16(_mm512_unpackhi_epi16(x, y), wk[p]));
        }
        _mm512_storeu_si512(a + m, _mm512_permutex2var_epi64(lo, first, hi));
        _mm512_storeu_si512(a + m + 16, _mm512_permutex2var_epi64(lo, second, hi));
    }
    return m;
}

__attribute__((target("avx512f,avx512bw"))) size_t SumDownAvx512(uint32_t *a, const uint8_t *const *rows,
                                                                 const uint32_t *w, int count, size_t n)
{
    // The row pointers are read once: the stores cannot change them.
    const uint8_t *r[4] = {};
    for (int k = 0; k < count && k < 4; ++k)
        r[k] = rows[k];
    switch (count) {
    case 1: return SumDownBy512<1>(a, r, w, n);
    case 2: return SumDownBy512<2>(a, r, w, n);
    case 3: return SumDownBy512<3>(a, r, w, n);
    case 4: return SumDownBy512<4>(a, r, w, n);
    default: return 0;
    }
}

#pragma GCC diagnostic pop

__attribute__((target("avx2"))) size_t SumDownAvx2(uint32_t *a, const uint8_t *const *rows, const uint32_t *w,
                                                   int count, size_t n)
{
    switch (count) {
    case 1: return SumDownBy<1>(a, rows, w, n);
    case 2: return SumDownBy<2>(a, rows, w, n);
    case 3: return SumDownBy<3>(a, rows, w, n);
    case 4: return SumDownBy<4>(a, rows, w, n);
    default: return 0;
    }
}

// Filtered down: a[m] = sum over k < count of w[k] * rows[k][m], m < n.
// Each term is at most 4,096 x 255.
void SumDown(uint32_t *a, const uint8_t *const *rows, const uint32_t *w, int count, size_t n)
{
    const VectorPaths &v = Vectors();
    size_t m = v.avx512 ? SumDownAvx512(a, rows, w, count, n) : v.avx2 ? SumDownAvx2(a, rows, w, count, n) : 0;
    for (; m < n; ++m) {
        uint32_t s = 0;
        for (int k = 0; k < count; ++k)
            s += w[k] * rows[k][m];
        a[m] = s;
    }
}

// Colour output pixels [0, end) (end even) with exactly S taps each, two a
// vector: a pixel's three sums in four lanes, a tap reading four values of
// the row filtered down (its pixel and the next value, weighed but never
// kept; a has one spare value at its end).  Each pixel's sums are rounded
// to bytes and stored as four, the fourth falling on the next pixel's
// first, which that pixel then overwrites: the pixel after the last one
// stored must be stored later.
template <int S>
__attribute__((target("avx2"), always_inline)) inline void AcrossPairs(const uint32_t *a, const AreaTaps &tx,
                                                                       uint8_t *row, int end)
{
    const __m256i *wt = reinterpret_cast<const __m256i *>(tx.pairs.data());
    const int *first = tx.first.data();
    const __m256i half = _mm256_set1_epi32(1 << 23);
    for (int i = 0; i < end; i += 2, row += 6, wt += S) {
        const uint32_t *p0 = a + (size_t)first[i] * 3, *p1 = a + (size_t)first[i + 1] * 3;
        __m256i s = _mm256_setzero_si256();
#pragma GCC unroll 4
        for (int k = 0; k < S; ++k) {
            __m256i v = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p0 + 3 * k))),
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(p1 + 3 * k)), 1);
            s = _mm256_add_epi32(s, _mm256_mullo_epi32(v, _mm256_loadu_si256(wt + k)));
        }
        // Each output's weights total 4,096 a side: 2^24 in all, so that a
        // sum rounded and shifted is at most 255.
        s = _mm256_srli_epi32(_mm256_add_epi32(s, half), 24);
        s = _mm256_packus_epi16(_mm256_packus_epi32(s, s), s);
        int32_t b0 = _mm_cvtsi128_si32(_mm256_castsi256_si128(s));
        int32_t b1 = _mm_cvtsi128_si32(_mm256_extracti128_si256(s, 1));
        std::memcpy(row, &b0, sizeof b0);
        std::memcpy(row + 3, &b1, sizeof b1);
    }
}

__attribute__((target("avx2"))) int AcrossColourAvx2(const uint32_t *a, const AreaTaps &tx, uint8_t *row, int w)
{
    const int end = std::min(tx.fixedEnd, w - 1) & ~1;
    switch (tx.span) {
    case 1: AcrossPairs<1>(a, tx, row, end); break;
    case 2: AcrossPairs<2>(a, tx, row, end); break;
    case 3: AcrossPairs<3>(a, tx, row, end); break;
    case 4: AcrossPairs<4>(a, tx, row, end); break;
    default: return 0;
    }
    return end;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixteen values of a colour row at a time (see AreaTaps' blocks): the
// row's 32 values a block reads put in place for each tap by one permute,
// weighed, summed, rounded and narrowed to bytes.  a has 32 spare values at
// its end.
template <int S>
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void AcrossBlocks(const uint32_t *a,
                                                                                   const AreaTaps &tx,
                                                                                   uint8_t *row, int from,
                                                                                   int to)
{
    const int32_t *base = tx.blockBase.data();
    const uint8_t *idx = tx.blockIdx.data() + (size_t)from * 16;
    const uint32_t *wt = tx.blockWt.data() + (size_t)from * 16 * S;
    const __m512i half = _mm512_set1_epi32(1 << 23), three = _mm512_set1_epi32(3);
    row += (size_t)from * 16;
    for (int b = from; b < to; ++b, idx += 16, wt += 16 * S, row += 16) {
        const uint32_t *p = a + base[b];
        const __m512i lo = _mm512_loadu_si512(p), hi = _mm512_loadu_si512(p + 16);
        __m512i j = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(idx)));
        __m512i s = half;
#pragma GCC unroll 4
        for (int k = 0; k < S; ++k, j = _mm512_add_epi32(j, three)) {
            // (a lane past its taps weighs 0, wherever its index points)
            __m512i f = _mm512_loadu_si512(wt + 16 * k);
            s = _mm512_add_epi32(s, _mm512_mullo_epi32(_mm512_permutex2var_epi32(lo, j, hi), f));
        }
        // The weights total 2^24: the rounded sum shifted is a byte.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row), _mm512_cvtepi32_epi8(_mm512_srli_epi32(s, 24)));
    }
}

// Blocks [from, to) of a colour row.
__attribute__((target("avx512f,avx512bw"))) void AcrossColourAvx512(const uint32_t *a, const AreaTaps &tx,
                                                                    uint8_t *row, int from, int to)
{
    switch (tx.span) {
    case 1: AcrossBlocks<1>(a, tx, row, from, to); break;
    case 2: AcrossBlocks<2>(a, tx, row, from, to); break;
    case 3: AcrossBlocks<3>(a, tx, row, from, to); break;
    case 4: AcrossBlocks<4>(a, tx, row, from, to); break;
    }
}

#pragma GCC diagnostic pop

// The colour output pixels summed a vector at a time where the processor
// can: how many (0 when it cannot, or their span is too wide).
int AcrossColourLanes(const uint32_t *a, const AreaTaps &tx, uint8_t *row, int w)
{
    return Vectors().avx2 ? AcrossColourAvx2(a, tx, row, w) : 0;
}

// A row filtered down, filtered across into the bytes of an output row
// from output pixel i on: each of its ch values per pixel the weighted sum
// of the source pixels the output pixel covers in both directions, whose
// weights total 2^24, rounded.
template <int CH>
void FilterAcrossFrom(const uint32_t *a, const AreaTaps &tx, uint8_t *row, int i, int w)
{
    for (; i < w; ++i) {
        const uint32_t *px = a + (size_t)tx.first[i] * CH, *wt = tx.weight.data() + tx.at[i];
        uint32_t s[CH] = {};
        for (int k = 0; k < tx.count[i]; ++k, px += CH)
            for (int c = 0; c < CH; ++c)
                s[c] += wt[k] * px[c];
        for (int c = 0; c < CH; ++c)
            row[(size_t)i * CH + c] = (uint8_t)((s[c] + (1u << 23)) >> 24);
    }
}

// An output colour row from the source rows it covers, by blocks of
// sixteen values (tx has them): the row filtered down a stretch at a time,
// each stretch filtered across while it is still in the processor's
// nearest cache.
void ShrinkColourRow(uint32_t *down, const uint8_t *const *rows, const uint32_t *wy, int count, size_t inN,
                     const AreaTaps &tx, uint8_t *row, int w)
{
    const int kStretch = 48;  // blocks: 768 values out, about 4 KB of sums
    const uint8_t *at[4] = {};
    size_t done = 0;
    for (int from = 0; from < tx.blocks; from += kStretch) {
        const int to = std::min(tx.blocks, from + kStretch);
        size_t need = std::min(inN, (size_t)tx.blockBase[(size_t)to - 1] + 32);
        if (need > done) {
            // Whole vectors but at the row's end.
            size_t len = std::min(inN - done, (need - done + 31) & ~(size_t)31);
            for (int k = 0; k < count; ++k)
                at[k] = rows[k] + done;
            SumDown(down + done, at, wy, count, len);
            done += len;
        }
        AcrossColourAvx512(down, tx, row, from, to);
    }
    if (done < inN) {
        for (int k = 0; k < count; ++k)
            at[k] = rows[k] + done;
        SumDown(down + done, at, wy, count, inN - done);
    }
    // The pixels past the blocks (a last one cut by their end is written
    // again whole).
    FilterAcrossFrom<3>(down, tx, row, 16 * tx.blocks / 3, w);
}

// The same for the whole row, vectors first where the processor has them.
template <int CH>
void FilterAcross(const uint32_t *a, const AreaTaps &tx, uint8_t *row, int w)
{
    FilterAcrossFrom<CH>(a, tx, row, CH == 3 ? AcrossColourLanes(a, tx, row, w) : 0, w);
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
// (blue-green-red or grey, rows padded to four bytes).  Each output row is
// filtered down from the source rows it covers (which the rows object
// keeps), then across; source rows are read once each, and one band's
// memory serves every band: spare's pixel memory where given (the rows not
// being read from it), which then holds no picture.
bool ShrinkInBands(HDC dc, ImageRows &src, int x, int y, int w, int h, std::string &err, Image *spare = nullptr)
{
    const int ch = src.channels == 1 ? 1 : 3;
    const size_t outStride = ((size_t)w * ch + 3) & ~(size_t)3;
    int band = (int)std::min<size_t>((size_t)h, std::max<size_t>(16, kBandBytes / outStride / 16 * 16));
    const int bandMax = std::min(h, band + 15);
    // Written whole below (each row's padding too): no zeroing first.  Memory
    // used before costs no page faults: spare's, where the pictures of the
    // job were decoded.
    std::unique_ptr<BYTE[]> own;
    BYTE *out;
    if (spare && src.Source() != spare) {
        spare->pixels.clear();
        spare->width = spare->height = 0;
        spare->pixels.resize(outStride * (size_t)bandMax);
        out = spare->pixels.data();
    } else {
        own.reset(new BYTE[outStride * (size_t)bandMax]);
        out = own.get();
    }
    AreaTaps tx = ShrinkTaps(src.width, w), ty = ShrinkTaps(src.height, h);
    if (ch == 3 && Vectors().avx512)
        ColourBlocks(tx);
    const size_t n = (size_t)w * ch, inN = (size_t)src.width * ch;
    // Spare values at the end: the vector sums read one lane past a pixel,
    // a block of sixteen reads 32 values.
    LineVector<uint32_t> down(inN + 32, 0);
    // The source rows an output row covers, by row number modulo the span.
    src.Keep(ty.span);
    std::vector<const uint8_t *> kept((size_t)ty.span, nullptr);
    std::vector<const uint8_t *> taps((size_t)ty.span, nullptr);
    int read = 0;
    std::vector<BYTE> info = DibInfo(ch == 1, w, band);
    BITMAPINFO *bmi = reinterpret_cast<BITMAPINFO *>(info.data());
    SetStretchBltMode(dc, HALFTONE);
    const bool swap = ch == 3 && !src.bgr;
    for (int top = 0; top < h;) {
        int rows = std::min(band, h - top);
        if (h - top - rows < 16)
            rows = h - top;  // a short rest joins this band
        for (int o = top; o < top + rows; ++o) {
            const int first = ty.first[o], count = ty.count[o];
            while (read < first + count) {
                const uint8_t *in = src.Next(err);
                if (!in)
                    return false;
                kept[(size_t)(read % ty.span)] = in;
                ++read;
            }
            for (int k = 0; k < count; ++k)
                taps[(size_t)k] = kept[(size_t)((first + k) % ty.span)];
            BYTE *row = out + outStride * (size_t)(top + rows - 1 - o);
            const uint32_t *wy = ty.weight.data() + ty.at[o];
            if (tx.blocks > 0 && count <= 4) {
                ShrinkColourRow(down.data(), taps.data(), wy, count, inN, tx, row, w);
            } else {
                SumDown(down.data(), taps.data(), wy, count, inN);
                if (ch == 3)
                    FilterAcross<3>(down.data(), tx, row, w);
                else
                    FilterAcross<1>(down.data(), tx, row, w);
            }
            std::fill(row + n, row + outStride, 0);
            if (swap)
                for (int i = 0; i < w; ++i)
                    std::swap(row[3 * i], row[3 * i + 2]);
        }
        bmi->bmiHeader.biHeight = rows;
        if (StretchDIBits(dc, x, y + top, w, rows, 0, 0, w, rows, out, bmi, DIB_RGB_COLORS, SRCCOPY) == 0) {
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

// Where (x, y, w, h) in the DC's logical units lands in device pixels: false
// when the mapping turns, slants or mirrors it (a picture so drawn goes to
// the device as it is).
bool DeviceBox(HDC dc, int x, int y, int w, int h, RECT &box)
{
    if (GetGraphicsMode(dc) == GM_ADVANCED) {
        XFORM xf;
        if (!GetWorldTransform(dc, &xf) || xf.eM12 != 0 || xf.eM21 != 0)
            return false;
    }
    POINT pt[2] = {{x, y}, {x + w, y + h}};
    if (!LPtoDP(dc, pt, 2) || pt[1].x <= pt[0].x || pt[1].y <= pt[0].y)
        return false;
    box = RECT{pt[0].x, pt[0].y, pt[1].x, pt[1].y};
    return true;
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
    // layout goes as it is.  A picture drawn smaller than it is (in device
    // pixels, whatever the DC's units) is shrunk here first, as a program
    // prepares a picture for the device, so that it reaches the device at
    // its own size and in that order: drawn in device pixels from the
    // device's origin.
    bool grey = image.channels == 1;
    RECT box;
    if (DeviceBox(dc, x, y, w, h, box) && Shrinks(image, box.right - box.left, box.bottom - box.top)) {
        std::string err;
        std::unique_ptr<ImageRows> rows = RowsOf(image);
        int saved = SaveDC(dc);
        DeviceMapping(dc);
        bool ok = ShrinkInBands(dc, *rows, box.left, box.top, box.right - box.left, box.bottom - box.top, err);
        RestoreDC(dc, saved);
        return ok;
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
        ok = ShrinkInBands(dc, *rows, x, y, w, h, err, &store);
        if (!job.EndPage() && ok) {
            err = "the page could not be ended";
            ok = false;
        }
    }
    RestoreDC(dc, saved);
    return ok;
}

}  // namespace printhost
