// Code pages (UTF-8 by hand; single- and double-byte code pages through
// tables built once with iconv) and the locale values.
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

using namespace pdk;

namespace {

std::atomic<UINT> g_acp{1252};

const uint16_t kNoMap = 0xFFFF;

// One non-UTF-8 code page: byte sequences to UTF-16 and back.
struct CodePage {
    UINT cp = 0;
    bool lead[256] = {};
    bool dbcs = false;
    WCHAR defaultWide = 0x003F;       // for undefined byte sequences
    std::vector<WCHAR> toWide;        // [b] single bytes, [lead << 8 | trail] pairs; 0xFFFF undefined
    std::vector<uint16_t> fromWide;   // code unit to bytes (> 0xFF: two bytes); kNoMap undefined
};

std::mutex g_cpLock;
std::map<UINT, std::unique_ptr<CodePage>> &g_pages = *new std::map<UINT, std::unique_ptr<CodePage>>;

// Converts bytes with iconv; returns the UTF-16 units, or -1 with errno.
int IconvToWide(iconv_t cd, const unsigned char *in, size_t n, WCHAR *out, size_t cap, size_t *consumed)
{
    iconv(cd, NULL, NULL, NULL, NULL);
    char *ip = (char *)in;
    size_t il = n;
    char *op = (char *)out;
    size_t ol = cap * 2;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    *consumed = n - il;
    if (r == (size_t)-1)
        return -1;
    return (int)((cap * 2 - ol) / 2);
}

CodePage *BuildPage(UINT cp)
{
    char name[32];
    snprintf(name, sizeof name, "CP%u", cp);
    iconv_t to = iconv_open("UTF-16LE", name);
    if (to == (iconv_t)-1)
        return nullptr;
    iconv_t from = iconv_open(name, "UTF-16LE");
    if (from == (iconv_t)-1) {
        iconv_close(to);
        return nullptr;
    }
    auto page = std::make_unique<CodePage>();
    page->cp = cp;
    page->toWide.assign(65536, 0xFFFF);
    page->fromWide.assign(65536, kNoMap);
    bool oneByOne = true;  // every byte one character or none
    for (int b = 0; b < 256; ++b) {
        unsigned char in = (unsigned char)b;
        WCHAR w[4];
        size_t used;
        int n = IconvToWide(to, &in, 1, w, 4, &used);
        if (n == 1)
            page->toWide[b] = w[0];
        else if (n < 0 && errno == EINVAL)
            page->lead[b] = page->dbcs = true;
        else if (n >= 0)
            oneByOne = false;  // held back (a converter that composes) or more than one unit
    }
    for (int b = 0; b < 256; ++b) {
        if (!page->lead[b])
            continue;
        for (int t = 1; t < 256; ++t) {
            unsigned char in[2] = {(unsigned char)b, (unsigned char)t};
            WCHAR w[4];
            size_t used;
            int n = IconvToWide(to, in, 2, w, 4, &used);
            if (n == 1 && used == 2)
                page->toWide[(b << 8) | t] = w[0];
        }
    }
    // The bytes of one code unit, as iconv gives them.
    auto fromIconv = [&](uint32_t u) {
        unsigned char in[2] = {(unsigned char)(u & 0xFF), (unsigned char)(u >> 8)};
        unsigned char out[8];
        iconv(from, NULL, NULL, NULL, NULL);
        char *ip = (char *)in;
        size_t il = 2;
        char *op = (char *)out;
        size_t ol = sizeof out;
        if (iconv(from, &ip, &il, &op, &ol) == (size_t)-1)
            return kNoMap;
        size_t len = sizeof out - ol;
        return len == 1 ? (uint16_t)out[0] : len == 2 ? (uint16_t)((out[0] << 8) | out[1]) : kNoMap;
    };
    if (!page->dbcs && oneByOne) {
        // A plain single-byte page is one table read both ways: each
        // character its byte, asked of iconv only where two bytes give the
        // same one (iconv converts the rest back exactly, and nothing else).
        std::vector<int> bytesOf(65536, 0);
        for (int b = 0; b < 256; ++b)
            if (page->toWide[b] != 0xFFFF) {
                ++bytesOf[page->toWide[b]];
                page->fromWide[page->toWide[b]] = (uint16_t)b;
            }
        for (int b = 0; b < 256; ++b)
            if (page->toWide[b] != 0xFFFF && bytesOf[page->toWide[b]] > 1)
                page->fromWide[page->toWide[b]] = fromIconv(page->toWide[b]);
    } else {
        for (uint32_t u = 0; u < 0x10000; ++u)
            if (u < 0xD800 || u > 0xDFFF)
                page->fromWide[u] = fromIconv(u);
    }
    iconv_close(to);
    iconv_close(from);
    if (page->dbcs) {
        // The system's table gives the single bytes it leaves undefined a
        // private-use or C1 character (0x80, 0xA0, 0xFD-0xFF in 932), and
        // maps undefined pairs to the katakana middle dot.
        page->defaultWide = 0x30FB;
        static const struct { BYTE b; WCHAR w; } kExtra[] = {
            {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
        if (cp == 932) {
            for (auto &e : kExtra) {
                if (!page->lead[e.b] && page->toWide[e.b] == 0xFFFF) {
                    page->toWide[e.b] = e.w;
                    if (page->fromWide[e.w] == kNoMap)
                        page->fromWide[e.w] = e.b;
                }
            }
        }
    } else {
        // Bytes a single-byte page leaves undefined stand for the C1 control
        // of the same value, both ways.
        for (int b = 0; b < 256; ++b) {
            if (page->toWide[b] == 0xFFFF) {
                page->toWide[b] = (WCHAR)b;
                if (page->fromWide[b] == kNoMap)
                    page->fromWide[b] = (uint16_t)b;
            }
        }
    }
    CodePage *p = page.get();
    g_pages[cp] = std::move(page);
    return p;
}

UINT ResolveCp(UINT cp)
{
    switch (cp) {
    case CP_ACP:
    case CP_THREAD_ACP:
        return g_acp.load();
    case CP_OEMCP:
        return GetOEMCP();
    default:
        return cp;
    }
}

// Code pages already built, found again without the lock: a page lives
// until the process ends, so a pointer read here stays good.
std::atomic<CodePage *> g_recent[4];

// A code page's table under the lock, built at its first use.
__attribute__((noinline)) CodePage *FindPage(UINT cp)
{
    std::lock_guard<std::mutex> lock(g_cpLock);
    auto it = g_pages.find(cp);
    CodePage *p = it != g_pages.end() ? it->second.get() : BuildPage(cp);
    if (p)
        g_recent[cp & 3].store(p, std::memory_order_release);
    return p;
}

// The table of a code page (never CP_UTF8); NULL when unsupported.
inline CodePage *GetPage(UINT cp)
{
    cp = ResolveCp(cp);
    if (cp == CP_UTF8 || cp == CP_UTF7 || cp == CP_SYMBOL || cp < 37)
        return nullptr;
    CodePage *p = g_recent[cp & 3].load(std::memory_order_acquire);
    return p && p->cp == cp ? p : FindPage(cp);
}

// ---- UTF-8 ----

// Converts in bulk: each converter writes the first 'cap' units of its
// result to 'out' (null with cap 0: nothing is written) and returns how many
// units the whole input gives, so a caller asks for the size first and then
// converts in one pass into storage of that size.  With 'strict', an
// invalid sequence sets *ok false and the count stops there.

// UTF-8 to UTF-16; invalid sequences become U+FFFD (one per maximal invalid
// subpart), or fail when 'strict'.
size_t DecodeUtf8(const unsigned char *s, size_t n, char16_t *out, size_t cap, bool strict, bool *ok)
{
    size_t i = 0, at = 0;
    *ok = true;
    auto put = [&](char16_t u) {
        if (at < cap)
            out[at] = u;
        ++at;
    };
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            // A run of ASCII: copied while there is room, then only counted.
            size_t room = at < cap ? cap - at : 0;
            while (room && i < n && s[i] < 0x80) {
                out[at++] = s[i++];
                --room;
            }
            while (i < n && s[i] < 0x80) {
                ++at;
                ++i;
            }
            continue;
        }
        int need;
        uint32_t cp;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            cp = c & 0x0F;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            cp = c & 0x07;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            if (strict) {
                *ok = false;
                return at;
            }
            put(0xFFFD);
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool good = true;
        for (int k = 0; k < need; ++k, ++j) {
            if (j >= n || s[j] < lo || s[j] > hi) {
                good = false;
                break;
            }
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        if (!good) {
            if (strict) {
                *ok = false;
                return at;
            }
            put(0xFFFD);
            i = j;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put((char16_t)(0xD800 + (cp >> 10)));
            put((char16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            put((char16_t)cp);
        }
        i = j;
    }
    return at;
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD, or fails when 'strict'.
size_t EncodeUtf8(const WCHAR *s, size_t n, char *out, size_t cap, bool strict, bool *ok)
{
    size_t at = 0;
    *ok = true;
    auto put = [&](unsigned b) {
        if (at < cap)
            out[at] = (char)b;
        ++at;
    };
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = s[i];
        if (c < 0x80) {
            size_t room = at < cap ? cap - at : 0;
            while (room && i < n && s[i] < 0x80) {
                out[at++] = (char)s[i++];
                --room;
            }
            while (i < n && s[i] < 0x80) {
                ++at;
                ++i;
            }
            --i; // the loop steps over the last one
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            if (strict) {
                *ok = false;
                return at;
            }
            c = 0xFFFD;
        }
        if (c < 0x800) {
            put(0xC0 | (c >> 6));
            put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            put(0xE0 | (c >> 12));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | (c >> 18));
            put(0x80 | ((c >> 12) & 0x3F));
            put(0x80 | ((c >> 6) & 0x3F));
            put(0x80 | (c & 0x3F));
        }
    }
    return at;
}

// The whole conversion as a string: sized first, then filled in one pass.
std::u16string DecodeUtf8String(const unsigned char *s, size_t n)
{
    bool ok;
    std::u16string out(DecodeUtf8(s, n, nullptr, 0, false, &ok), u'\0');
    DecodeUtf8(s, n, &out[0], out.size(), false, &ok);
    return out;
}

std::string EncodeUtf8String(const WCHAR *s, size_t n)
{
    bool ok;
    std::string out(EncodeUtf8(s, n, nullptr, 0, false, &ok), '\0');
    EncodeUtf8(s, n, &out[0], out.size(), false, &ok);
    return out;
}

bool DecodePage(const CodePage *p, const unsigned char *s, size_t n, std::u16string &out, bool strict)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = s[i];
        if (p->lead[b]) {
            if (i + 1 < n && s[i + 1] != 0) {
                WCHAR w = p->toWide[(b << 8) | s[i + 1]];
                ++i;
                if (w == 0xFFFF) {
                    if (strict)
                        return false;
                    w = p->defaultWide;
                }
                out += w;
            } else {
                // A lead byte without its trail byte.
                if (strict)
                    return false;
                out += p->defaultWide;
            }
            continue;
        }
        WCHAR w = p->toWide[b];
        if (w == 0xFFFF) {
            if (strict)
                return false;
            w = p->defaultWide;
        }
        out += w;
    }
    return true;
}

// Appends the page's bytes for a character (one, or a lead and a trail byte),
// or def where it has none; true where def was used.
bool AppendMapped(std::string &out, uint16_t m, const char *def)
{
    if (m == kNoMap) {
        out += def;
        return true;
    }
    if (m > 0xFF)
        out += (char)(m >> 8);
    out += (char)(m & 0xFF);
    return false;
}

// The result of a conversion into dst of cap units; cap 0 asks only for the
// length, a smaller buffer takes what fits and fails.
template <typename C>
int PutConverted(const std::basic_string<C> &out, C *dst, int cap)
{
    if (cap == 0)
        return (int)out.size();
    if (out.size() > (size_t)cap) {
        memcpy(dst, out.data(), (size_t)cap * sizeof(C));
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(dst, out.data(), out.size() * sizeof(C));
    return (int)out.size();
}

// The result of a conversion of 'need' units into a buffer of cap units
// that 'fill' writes: cap 0 asks only for the length; a smaller buffer takes
// what fits and the call fails.
template <typename F>
int PutSized(size_t need, int cap, F fill)
{
    if (cap == 0)
        return (int)need;
    fill(need < (size_t)cap ? need : (size_t)cap);
    if (need > (size_t)cap) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return (int)need;
}

}  // namespace

namespace pdk {

std::string ToUtf8(const std::u16string &s)
{
    return EncodeUtf8String(s.data(), s.size());
}

void AppendUtf8(std::string &out, const WCHAR *s, size_t n)
{
    bool ok;
    size_t at = out.size();
    out.resize(at + EncodeUtf8(s, n, nullptr, 0, false, &ok));
    EncodeUtf8(s, n, &out[at], out.size() - at, false, &ok);
}

std::u16string MbToWide(UINT cp, const char *s, int cb)
{
    std::u16string out;
    if (!s)
        return out;
    size_t n = cb < 0 ? strlen(s) : (size_t)cb;
    if (ResolveCp(cp) == CP_UTF8)
        return DecodeUtf8String((const unsigned char *)s, n);
    CodePage *p = GetPage(cp);
    if (!p) {
        for (size_t i = 0; i < n; ++i)
            out += (char16_t)(unsigned char)s[i];
        return out;
    }
    DecodePage(p, (const unsigned char *)s, n, out, false);
    return out;
}

std::string WideToMb(UINT cp, const WCHAR *s, int cch)
{
    std::string out;
    if (!s)
        return out;
    size_t n = cch < 0 ? WLen(s) : (size_t)cch;
    if (ResolveCp(cp) == CP_UTF8)
        return EncodeUtf8String(s, n);
    CodePage *p = GetPage(cp);
    for (size_t i = 0; i < n; ++i)
        AppendMapped(out, p ? p->fromWide[s[i]] : (s[i] < 0x80 ? s[i] : kNoMap), "?");
    return out;
}

}  // namespace pdk

PDAPI UINT WINAPI GetACP(void) { return g_acp.load(); }
PDAPI UINT WINAPI GetOEMCP(void) { return g_acp.load() == 932 ? 932 : 437; }

PDAPI BOOL WINAPI IsValidCodePage(UINT cp)
{
    if (cp == CP_UTF8)
        return TRUE;
    if (cp == CP_ACP || cp == CP_OEMCP || cp == CP_THREAD_ACP || cp == CP_MACCP)
        return FALSE;
    return GetPage(cp) != nullptr;
}

PDAPI BOOL WINAPI IsDBCSLeadByteEx(UINT cp, BYTE b)
{
    if (ResolveCp(cp) == CP_UTF8)
        return FALSE;
    CodePage *p = GetPage(cp);
    if (!p) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return p->lead[b] ? TRUE : FALSE;
}

PDAPI BOOL WINAPI IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

PDAPI int WINAPI MultiByteToWideChar(UINT cp, DWORD flags, LPCSTR src, int cbSrc, LPWSTR dst, int cchDst)
{
    if (!src || cbSrc == 0 || cbSrc < -1 || cchDst < 0 || (cchDst > 0 && !dst) ||
        (dst && (const void *)src == (const void *)dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT real = ResolveCp(cp);
    std::u16string out;
    size_t n = cbSrc < 0 ? strlen(src) + 1 : (size_t)cbSrc;
    bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    bool ok;
    if (real == CP_UTF8) {
        if (flags & ~(DWORD)MB_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        // Sized first (which also finds an invalid sequence before anything
        // is written), then converted straight into the caller's buffer.
        size_t need = DecodeUtf8((const unsigned char *)src, n, nullptr, 0, strict, &ok);
        if (!ok) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return PutSized(need, cchDst, [&](size_t cap) {
            DecodeUtf8((const unsigned char *)src, n, dst, cap, strict, &ok);
        });
    } else {
        if ((flags & ~(DWORD)(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS)) ||
            ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        CodePage *p = GetPage(cp);
        if (!p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        ok = DecodePage(p, (const unsigned char *)src, n, out, strict);
    }
    if (!ok) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return PutConverted(out, dst, cchDst);
}

PDAPI int WINAPI WideCharToMultiByte(UINT cp, DWORD flags, LPCWSTR src, int cchSrc, LPSTR dst, int cbDst,
                                     LPCSTR defChar, LPBOOL usedDef)
{
    if (!src || cchSrc == 0 || cchSrc < -1 || cbDst < 0 || (cbDst > 0 && !dst) ||
        (dst && (const void *)src == (const void *)dst)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT real = ResolveCp(cp);
    size_t n = cchSrc < 0 ? WLen(src) + 1 : (size_t)cchSrc;
    if (real == CP_UTF8) {
        if (defChar || usedDef) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (flags & ~(DWORD)WC_ERR_INVALID_CHARS) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
        bool ok;
        size_t need = EncodeUtf8(src, n, nullptr, 0, strict, &ok);
        if (!ok) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        return PutSized(need, cbDst, [&](size_t cap) { EncodeUtf8(src, n, dst, cap, strict, &ok); });
    } else {
        if (flags & ~(DWORD)(WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR |
                             WC_NO_BEST_FIT_CHARS)) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        CodePage *p = GetPage(cp);
        if (!p) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        char def[2] = {'?', 0};
        size_t defLen = 1;
        if (defChar && defChar[0]) {
            def[0] = defChar[0];
            if (p->lead[(BYTE)defChar[0]] && defChar[1])
                def[defLen++] = defChar[1];
        }
        // Straight into the caller's buffer (counted only past its end, as
        // a buffer too small still takes what fits).
        bool used = false;
        size_t at = 0;
        const size_t cap = (size_t)cbDst;
        auto put = [&](char c) {
            if (at < cap)
                dst[at] = c;
            ++at;
        };
        // The run of characters with a byte of their own that fits the
        // buffer, one table read each; the rest below.
        const uint16_t *table = p->fromWide.data();
        size_t i = 0;
        for (; i < n && at < cap; ++i) {
            uint16_t m = table[src[i]];
            if (m > 0xFF)
                break;
            dst[at++] = (char)m;
        }
        for (; i < n; ++i) {
            uint16_t m = table[src[i]];
            if (m == kNoMap) {
                used = true;
                for (size_t k = 0; k < defLen; ++k)
                    put(def[k]);
            } else {
                if (m > 0xFF)
                    put((char)(m >> 8));
                put((char)(m & 0xFF));
            }
        }
        if (usedDef)
            *usedDef = used ? TRUE : FALSE;
        if (cap && at > cap) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        return (int)at;
    }
}

// ---- locale ----

namespace {

std::mutex g_locLock;
LCID g_lcid = 0x0409;
LANGID g_uiLang = 0x0409;
std::map<LCTYPE, std::u16string> &g_locOverride = *new std::map<LCTYPE, std::u16string>;

struct LocaleRow {
    LANGID lang;
    const char16_t *country, *measure, *ilang, *acp, *oemcp, *iso639, *iso3166, *language, *countryName;
};
const LocaleRow kLocales[] = {
    {0x0409, u"1", u"1", u"0409", u"1252", u"437", u"en", u"US", u"English (United States)", u"United States"},
    {0x0809, u"44", u"0", u"0809", u"1252", u"850", u"en", u"GB", u"English (United Kingdom)", u"United Kingdom"},
    {0x0411, u"81", u"0", u"0411", u"932", u"932", u"ja", u"JP", u"Japanese (Japan)", u"Japan"},
    {0x0407, u"49", u"0", u"0407", u"1252", u"850", u"de", u"DE", u"German (Germany)", u"Germany"},
    {0x040C, u"33", u"0", u"040c", u"1252", u"850", u"fr", u"FR", u"French (France)", u"France"},
};

}  // namespace

PDAPI void PdSetLocale(LCID lcid, LANGID ui)
{
    std::lock_guard<std::mutex> lock(g_locLock);
    g_lcid = lcid;
    g_uiLang = ui;
}

PDAPI void PdSetLocaleInfo(LCTYPE type, LPCWSTR value)
{
    std::lock_guard<std::mutex> lock(g_locLock);
    type &= ~(LCTYPE)(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
    if (value)
        g_locOverride[type] = WStr(value);
    else
        g_locOverride.erase(type);
}

PDAPI void PdSetAnsiCodePage(UINT cp) { g_acp.store(cp); }

PDAPI LCID WINAPI GetUserDefaultLCID(void)
{
    std::lock_guard<std::mutex> lock(g_locLock);
    return g_lcid;
}
PDAPI LCID WINAPI GetSystemDefaultLCID(void) { return GetUserDefaultLCID(); }
PDAPI LCID WINAPI GetThreadLocale(void) { return GetUserDefaultLCID(); }
PDAPI LANGID WINAPI GetUserDefaultLangID(void) { return LANGIDFROMLCID(GetUserDefaultLCID()); }
PDAPI LANGID WINAPI GetSystemDefaultLangID(void) { return LANGIDFROMLCID(GetUserDefaultLCID()); }
PDAPI LANGID WINAPI GetUserDefaultUILanguage(void)
{
    std::lock_guard<std::mutex> lock(g_locLock);
    return g_uiLang;
}
PDAPI LANGID WINAPI GetSystemDefaultUILanguage(void) { return GetUserDefaultUILanguage(); }

PDAPI int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buf, int cch)
{
    if (cch < 0 || (cch > 0 && !buf)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool noOverride = (type & LOCALE_NOUSEROVERRIDE) != 0;
    bool number = (type & LOCALE_RETURN_NUMBER) != 0;
    LCTYPE t = type & ~(LCTYPE)(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
    std::u16string value;
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(g_locLock);
        bool isUser = locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0 ||
                      LANGIDFROMLCID(locale) == LANGIDFROMLCID(g_lcid);
        if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0)
            locale = g_lcid;
        if (isUser && !noOverride) {
            auto it = g_locOverride.find(t);
            if (it != g_locOverride.end()) {
                value = it->second;
                found = true;
            }
        }
    }
    if (!found) {
        const LocaleRow *row = nullptr;
        for (const auto &r : kLocales)
            if (r.lang == LANGIDFROMLCID(locale))
                row = &r;
        if (!row) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        switch (t) {
        case LOCALE_ICOUNTRY: case LOCALE_IDEFAULTCOUNTRY: value = row->country; break;
        case LOCALE_IMEASURE: value = row->measure; break;
        case LOCALE_ILANGUAGE: case LOCALE_IDEFAULTLANGUAGE: value = row->ilang; break;
        case LOCALE_IDEFAULTANSICODEPAGE: value = row->acp; break;
        case LOCALE_IDEFAULTCODEPAGE: value = row->oemcp; break;
        case LOCALE_SISO639LANGNAME: value = row->iso639; break;
        case LOCALE_SISO3166CTRYNAME: value = row->iso3166; break;
        case LOCALE_SLANGUAGE: value = row->language; break;
        case LOCALE_SCOUNTRY: value = row->countryName; break;
        default:
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
    }
    if (number) {
        if (t == LOCALE_SLANGUAGE || t == LOCALE_SCOUNTRY || t == LOCALE_SISO639LANGNAME ||
            t == LOCALE_SISO3166CTRYNAME) {
            SetLastError(ERROR_INVALID_FLAGS);
            return 0;
        }
        std::string a = ToUtf8(value);
        DWORD v = (DWORD)strtoul(a.c_str(), nullptr,
                                 (t == LOCALE_ILANGUAGE || t == LOCALE_IDEFAULTLANGUAGE) ? 16 : 10);
        const int need = (int)(sizeof(DWORD) / sizeof(WCHAR));
        if (cch == 0)
            return need;
        if (cch < need) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        memcpy(buf, &v, sizeof v);
        return need;
    }
    int need = (int)value.size() + 1;
    if (cch == 0)
        return need;
    if (cch < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(buf, value.c_str(), need * sizeof(WCHAR));
    return need;
}
