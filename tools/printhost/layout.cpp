// printhost's pages: text files set in one font within margins, line by
// line with words wrapped, and pictures fitted into the margins.
#include "printhost.h"

#include <algorithm>
#include <cmath>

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
            cp = c;
            n = 1;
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
    // the rest of the file's line is.
    size_t lo = 1, hi = n;  // lo fits (or is the least taken), hi does not
    for (size_t k = std::min<size_t>(n, 64);; k = std::min(n, 2 * k)) {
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
        size_t end = text.find_first_of("\n\f", at);
        if (end == std::string::npos)
            end = text.size();
        raw.clear();
        if (!DecodeUtf8Range(text, at, end, &raw, err)) {
            ok = false;
            break;
        }
        // One line of the file: tabs to the next multiple of eight columns.
        line.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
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

bool DrawImage(HDC dc, const Image &image, int x, int y, int w, int h)
{
    // A bottom-up DIB, as programs usually hand pictures to a printer (the
    // driver's compressed image path takes its rows in that order): RGB as
    // blue-green-red, grey through a grey palette; rows padded to four
    // bytes, the picture's last row first.  A picture decoded in that
    // layout goes as it is.
    bool grey = image.channels == 1;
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
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + (grey ? 256 * sizeof(RGBQUAD) : 0), 0);
    BITMAPINFO *bmi = reinterpret_cast<BITMAPINFO *>(info.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = image.width;
    bmi->bmiHeader.biHeight = image.height;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = grey ? 8 : 24;
    bmi->bmiHeader.biCompression = BI_RGB;
    if (grey) {
        bmi->bmiHeader.biClrUsed = 256;
        for (int i = 0; i < 256; ++i)
            bmi->bmiColors[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    }
    SetStretchBltMode(dc, HALFTONE);
    return StretchDIBits(dc, x, y, w, h, 0, 0, image.width, image.height, bits, bmi, DIB_RGB_COLORS, SRCCOPY) != 0;
}

bool PrintImage(Job &job, const std::string &source, const Image &image, const TextStyle &style, std::string &err)
{
    HDC dc = job.dc();
    int saved = SaveDC(dc);
    PlainMapping(dc);
    RECT box;
    bool ok = MarginBox(dc, style, box, err);
    if (ok) {
        // As large as the margins allow, kept in proportion, centred.
        double bw = box.right - box.left, bh = box.bottom - box.top;
        double s = std::min(bw / image.width, bh / image.height);
        int w = std::max(1, (int)std::lround(image.width * s)), h = std::max(1, (int)std::lround(image.height * s));
        int x = box.left + (int)((bw - w) / 2), y = box.top + (int)((bh - h) / 2);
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

}  // namespace printhost
