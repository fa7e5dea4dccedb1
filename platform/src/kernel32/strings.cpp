// 16-bit and ANSI string functions: lstr*, Char*, comparison as the system's
// word sort orders ASCII and Latin letters, wsprintf and MulDiv.
#include "kinternal.h"

#include <string.h>

namespace pdk {

// Supplies case mapping, ordering, copying and printf-style formatting for UTF-16 and ANSI
// strings. UpperW and LowerW are the base: the wide Char and IsChar calls, EqualNoCase and the
// sort keys rest on them. Comparisons run through CompareWide, which ranks characters with KeyOf;
// ANSI strings are widened first so that both kinds share one order. The wsprintf family ends in
// one template, Format, instantiated for each character type. No state is kept between calls.
size_t WLen(LPCWSTR s)
{
    size_t n = 0;
    if (s)
        while (s[n])
            ++n;
    return n;
}

// A null pointer becomes an empty string, so callers that must tell the two apart have to test the
// pointer first.
std::u16string WStr(LPCWSTR s)
{
    return s ? std::u16string(s, WLen(s)) : std::u16string();
}

std::u16string FromUtf8(const std::string &s)
{
    return MbToWide(CP_UTF8, s.data(), (int)s.size());
}

// Simple case mapping: ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic and
// the full-width Latin letters.
WCHAR UpperW(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? (WCHAR)(c - 32) : c;
    // 0xF7 is the division sign, which sits among the letters and has no case.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return (WCHAR)(c - 32);
    // The capital of this letter lies outside Latin-1, so the fixed distance of 32 does not apply.
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Capital and small letters alternate here. In this group capitals are even, so 0x101
        // gives 0x100; in the next group they are odd, so 0x13A gives 0x139. Code points between
        // the groups stay unchanged.
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? (WCHAR)(c - 1) : c;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c : (WCHAR)(c - 1);
        return c;
    }
    if (c >= 0x3B1 && c <= 0x3C9)
        return c == 0x3C2 ? (WCHAR)0x3A3 : (WCHAR)(c - 32);
    if (c >= 0x430 && c <= 0x44F)
        return (WCHAR)(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return (WCHAR)(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A)
        return (WCHAR)(c - 32);
    return c;
}

// Mirrors UpperW but does not undo it in every case: 0x3C2 goes up to 0x3A3, which comes back as
// 0x3C3.
WCHAR LowerW(WCHAR c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? (WCHAR)(c + 32) : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return (WCHAR)(c + 32);
    // Has to precede the range test below, which includes 0x178 but would return it unchanged.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? c : (WCHAR)(c + 1);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? (WCHAR)(c + 1) : c;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return (WCHAR)(c + 32);
    if (c >= 0x410 && c <= 0x42F)
        return (WCHAR)(c + 32);
    if (c >= 0x400 && c <= 0x40F)
        return (WCHAR)(c + 80);
    if (c >= 0xFF21 && c <= 0xFF3A)
        return (WCHAR)(c + 32);
    return c;
}

std::u16string UpperStr(const std::u16string &s)
{
    std::u16string r(s);
    for (auto &c : r)
        c = UpperW(c);
    return r;
}

// Compares upper-case forms one unit at a time, so the lengths must match. Accents count, and the
// two small sigmas are equal because they share a capital.
bool EqualNoCase(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperW(a[i]) != UpperW(b[i]))
            return false;
    return true;
}

}  // namespace pdk

using namespace pdk;

namespace {

// Base letter of a lower-case Latin-1 letter with a diacritic.
WCHAR BaseLetter(WCHAR c)
{
    // Indexed by c - 0xE0: 0xE9 reads entry 9, 'e'. A zero entry means there is no base letter and
    // the character stays as it is.
    static const char kBase[32] = {
        'a', 'a', 'a', 'a', 'a', 'a', 'a', 'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',
        'd', 'n', 'o', 'o', 'o', 'o', 'o', 0, 'o', 'u', 'u', 'u', 'u', 'y', 0, 'y'};
    if (c >= 0xE0 && c <= 0xFF && kBase[c - 0xE0])
        return (WCHAR)kBase[c - 0xE0];
    return c;
}

// The fields are compared in this order, each over the whole string before the next is looked at.
// accent is 0 for a letter without a diacritic, and upper is 1 for a capital.
struct SortKey {
    uint32_t primary;
    WCHAR accent;
    int upper;
};

// Word-sort weights: symbols and spaces, then digits, then letters (compared
// without case and accents first), then everything else by code point.
SortKey KeyOf(WCHAR c)
{
    SortKey k;
    WCHAR low = LowerW(c);
    k.upper = (low != c) ? 1 : 0;
    WCHAR base = BaseLetter(low);
    // Holds the lower-case form, so that case cannot leak into the accent comparison.
    k.accent = (base != low) ? low : 0;
    bool letter = (base >= 'a' && base <= 'z') || (low >= 0xDF && low <= 0xFF && low != 0xF7) ||
                  (low >= 0x100 && low <= 0x24F) || (low >= 0x3B1 && low <= 0x3C9) ||
                  (low >= 0x430 && low <= 0x45F);
    // The class sits above bit 15 and the character below it, so the class decides first: '5' is
    // 0x20035 and 'a' is 0x30061. A capital 0xC9 lowers to 0xE9 and gets primary 0x30065, the same
    // as 'e', with accent 0xE9 and upper 1.
    if (c >= '0' && c <= '9')
        k.primary = (2u << 16) | c;
    else if (letter)
        k.primary = (3u << 16) | base;
    else if (c < 0x80 || (c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7)
        k.primary = (1u << 16) | c;
    else
        k.primary = (4u << 16) | low;
    return k;
}

int Sign(long long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Works in passes over the whole strings, so a later difference in letters outweighs an earlier
// one in accent or case. "aB" sorts before "Ab": the primaries and accents tie, and the small
// letter comes first.
int CompareWide(const WCHAR *a, size_t na, const WCHAR *b, size_t nb, bool ignoreCase)
{
    size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        SortKey ka = KeyOf(a[i]), kb = KeyOf(b[i]);
        if (ka.primary != kb.primary)
            return ka.primary < kb.primary ? -1 : 1;
    }
    // Length counts before accents and case, so "ab" sorts before "ABC". From here on the lengths
    // are equal and n covers both strings.
    if (na != nb)
        return na < nb ? -1 : 1;
    for (size_t i = 0; i < n; ++i) {
        SortKey ka = KeyOf(a[i]), kb = KeyOf(b[i]);
        if (ka.accent != kb.accent)
            return ka.accent < kb.accent ? -1 : 1;
    }
    // ignoreCase drops only this pass; "e" and its accented forms have already been told apart
    // above.
    if (!ignoreCase) {
        for (size_t i = 0; i < n; ++i) {
            SortKey ka = KeyOf(a[i]), kb = KeyOf(b[i]);
            if (ka.upper != kb.upper)
                return Sign(ka.upper - kb.upper);
        }
    }
    return 0;
}

// Copies at most n-1 characters and a terminator; n <= 0 leaves d as it is.
template <typename C>
C *CopyN(C *d, const C *s, int n)
{
    if (!d || !s)
        return NULL;
    if (n <= 0)
        return d;
    // The loop leaves room for the terminator: "hello" with n = 4 gives "hel", and n = 1 writes
    // the terminator alone.
    int i = 0;
    for (; i < n - 1 && s[i]; ++i)
        d[i] = s[i];
    d[i] = 0;
    return d;
}

// A null string sorts before any other.
int CompareW(LPCWSTR a, LPCWSTR b, bool ignoreCase)
{
    // Two null strings are equal.
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return CompareWide(a, WLen(a), b, WLen(b), ignoreCase);
}

int CompareA(LPCSTR a, LPCSTR b, bool ignoreCase)
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    std::u16string wa = MbToWide(CP_ACP, a, -1), wb = MbToWide(CP_ACP, b, -1);
    return CompareWide(wa.data(), wa.size(), wb.data(), wb.size(), ignoreCase);
}

// A string, or a single character passed in place of the pointer.
LPWSTR MapCaseW(LPWSTR s, WCHAR (*map)(WCHAR))
{
    // A value that fits in 16 bits is the character itself, and the mapped character is returned
    // in the same form. Null also lands here and gives 0, so the loop below does not see it.
    if (IS_INTRESOURCE(s))
        return (LPWSTR)(ULONG_PTR)map((WCHAR)(ULONG_PTR)s);
    for (LPWSTR p = s; *p; ++p)
        *p = map(*p);
    return s;
}

// Goes by count alone: the buffer needs no terminator, and a NUL inside it does not end the work.
DWORD MapCaseBuffW(LPWSTR s, DWORD n, WCHAR (*map)(WCHAR))
{
    if (!s)
        return 0;
    for (DWORD i = 0; i < n; ++i)
        s[i] = map(s[i]);
    return n;
}

}  // namespace

PDAPI int WINAPI lstrlenW(LPCWSTR s) { return (int)WLen(s); }
PDAPI int WINAPI lstrlenA(LPCSTR s) { return s ? (int)strlen(s) : 0; }

PDAPI LPWSTR WINAPI lstrcpyW(LPWSTR d, LPCWSTR s)
{
    if (!d || !s)
        return NULL;
    size_t n = WLen(s);
    // n + 1 takes the terminator along, and memmove allows source and target to overlap. The
    // target must have room for all of it, as no size is passed.
    memmove(d, s, (n + 1) * sizeof(WCHAR));
    return d;
}

PDAPI LPSTR WINAPI lstrcpyA(LPSTR d, LPCSTR s)
{
    if (!d || !s)
        return NULL;
    memmove(d, s, strlen(s) + 1);
    return d;
}

PDAPI LPWSTR WINAPI lstrcpynW(LPWSTR d, LPCWSTR s, int n) { return CopyN(d, s, n); }

PDAPI LPSTR WINAPI lstrcpynA(LPSTR d, LPCSTR s, int n) { return CopyN(d, s, n); }

PDAPI LPWSTR WINAPI lstrcatW(LPWSTR d, LPCWSTR s)
{
    if (!d || !s)
        return NULL;
    // Copies over the old terminator of d, so d must already be a terminated string with room for
    // both texts.
    lstrcpyW(d + WLen(d), s);
    return d;
}

PDAPI LPSTR WINAPI lstrcatA(LPSTR d, LPCSTR s)
{
    if (!d || !s)
        return NULL;
    strcat(d, s);
    return d;
}

PDAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b) { return CompareW(a, b, false); }
PDAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b) { return CompareW(a, b, true); }
PDAPI int WINAPI lstrcmpA(LPCSTR a, LPCSTR b) { return CompareA(a, b, false); }
PDAPI int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) { return CompareA(a, b, true); }

PDAPI LPWSTR WINAPI CharUpperW(LPWSTR s) { return MapCaseW(s, UpperW); }
PDAPI LPWSTR WINAPI CharLowerW(LPWSTR s) { return MapCaseW(s, LowerW); }
PDAPI DWORD WINAPI CharUpperBuffW(LPWSTR s, DWORD n) { return MapCaseBuffW(s, n, UpperW); }
PDAPI DWORD WINAPI CharLowerBuffW(LPWSTR s, DWORD n) { return MapCaseBuffW(s, n, LowerW); }

// Changes only a to z. Stepping with CharNextA skips the trail byte of a double-byte character,
// which can have the value of an ASCII letter and must not be altered.
PDAPI LPSTR WINAPI CharUpperA(LPSTR s)
{
    if (IS_INTRESOURCE(s)) {
        // A character was passed in place of a pointer; its low byte is the ANSI character.
        BYTE c = (BYTE)(ULONG_PTR)s;
        return (LPSTR)(ULONG_PTR)((c >= 'a' && c <= 'z') ? c - 32 : c);
    }
    for (LPSTR p = s; *p; p = CharNextA(p))
        if (*p >= 'a' && *p <= 'z')
            *p = (char)(*p - 32);
    return s;
}

PDAPI LPSTR WINAPI CharLowerA(LPSTR s)
{
    if (IS_INTRESOURCE(s)) {
        BYTE c = (BYTE)(ULONG_PTR)s;
        return (LPSTR)(ULONG_PTR)((c >= 'A' && c <= 'Z') ? c + 32 : c);
    }
    // Steps by whole characters for the same reason as CharUpperA.
    for (LPSTR p = s; *p; p = CharNextA(p))
        if (*p >= 'A' && *p <= 'Z')
            *p = (char)(*p + 32);
    return s;
}

PDAPI LPWSTR WINAPI CharNextW(LPCWSTR s)
{
    // Stays on the terminator, so a loop cannot step past the end. The step is one 16-bit unit, so
    // a surrogate pair takes two.
    return (LPWSTR)(*s ? s + 1 : s);
}

PDAPI LPWSTR WINAPI CharPrevW(LPCWSTR start, LPCWSTR cur)
{
    return (LPWSTR)(cur > start ? cur - 1 : start);
}

PDAPI LPSTR WINAPI CharNextA(LPCSTR s)
{
    if (!*s)
        return (LPSTR)s;
    // The test of s[1] keeps a lead byte that stands last in the string from carrying the pointer
    // over the terminator.
    if (IsDBCSLeadByte((BYTE)*s) && s[1])
        return (LPSTR)(s + 2);
    return (LPSTR)(s + 1);
}

PDAPI LPSTR WINAPI CharPrevA(LPCSTR start, LPCSTR cur)
{
    // Walk from the start so that trail bytes are never taken for lead bytes.
    LPCSTR p = start, prev = start;
    // prev trails p by one character. With a single byte at 0, a double-byte character at 1 and 2,
    // and cur at 3, p goes 0, 1, 3 and prev ends at 1.
    while (*p && p < cur) {
        prev = p;
        LPCSTR next = CharNextA(p);
        // cur lies inside a double-byte character; prev already points to its lead byte. When cur
        // equals start the loop does not run and start is returned.
        if (next > cur)
            break;
        p = next;
    }
    return (LPSTR)prev;
}

// A character is upper case if lowering changes it, so caseless letters are neither upper nor
// lower.
PDAPI BOOL WINAPI IsCharUpperW(WCHAR c) { return LowerW(c) != c; }
PDAPI BOOL WINAPI IsCharLowerW(WCHAR c) { return UpperW(c) != c; }
PDAPI BOOL WINAPI IsCharAlphaW(WCHAR c)
{
    if (UpperW(c) != c || LowerW(c) != c)
        return TRUE;
    // Letters without a case pair in the maps above, such as sharp s, the ordinal signs, kana and
    // CJK ideographs, have to be named here.
    return c == 0xDF || c == 0xAA || c == 0xBA || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF);
}
PDAPI BOOL WINAPI IsCharAlphaNumericW(WCHAR c)
{
    return IsCharAlphaW(c) || (c >= '0' && c <= '9');
}

PDAPI int WINAPI MulDiv(int a, int b, int c)
{
    // -1 marks both a zero divisor and a result out of range, and is also a possible true result.
    if (c == 0)
        return -1;
    // The product of two 32-bit values fits in 64 bits. The sign is set aside so that rounding
    // works on magnitudes: 5 * 3 / 2 gives (15 + 1) / 2 = 8, and -5 * 3 / 2 gives -8.
    long long p = (long long)a * b;
    long long d = c;
    bool neg = (p < 0) != (d < 0);
    unsigned long long up = p < 0 ? (unsigned long long)(-p) : (unsigned long long)p;
    unsigned long long ud = d < 0 ? (unsigned long long)(-d) : (unsigned long long)d;
    unsigned long long q = (up + ud / 2) / ud;  // halves round away from zero
    if (q > 2147483647ull)
        return -1;
    return neg ? -(int)q : (int)q;
}

// ---- wsprintf ----

namespace {

// Counts characters, not bytes, so a wide buffer for the longest result takes 2048 bytes.
const int kMaxOut = 1024;  // including the terminator

// Collects output and silently drops whatever comes after 1023 characters, so the code that writes
// through put needs no length checks and a place is left for the terminator.
template <typename C>
struct Out {
    C *buf;
    int n = 0;
    bool full() const { return n >= kMaxOut - 1; }
    void put(C c)
    {
        if (!full())
            buf[n++] = c;
    }
};

// Takes an explicit length because the text may hold a NUL from %c. The pad character is used only
// in front; padding behind the text is spaces.
template <typename C>
void PutPadded(Out<C> &o, const C *s, size_t len, int width, bool left, C pad)
{
    int padn = width > (int)len ? width - (int)len : 0;
    if (!left)
        for (int i = 0; i < padn; ++i)
            o.put(pad);
    for (size_t i = 0; i < len; ++i)
        o.put(s[i]);
    if (left)
        for (int i = 0; i < padn; ++i)
            o.put((C)' ');
}

// The text of a string or character argument in the output's width.
template <typename C>
std::basic_string<C> Convert(const char *s, int n);
// A negative n means the text runs to its NUL; otherwise exactly n characters are taken. The other
// conversions follow the same rule.
template <>
std::basic_string<char> Convert<char>(const char *s, int n) { return n < 0 ? std::string(s) : std::string(s, n); }
template <>
std::basic_string<char16_t> Convert<char16_t>(const char *s, int n) { return MbToWide(CP_ACP, s, n); }
template <typename C>
std::basic_string<C> ConvertW(const WCHAR *s, int n);
template <>
std::basic_string<char> ConvertW<char>(const WCHAR *s, int n) { return WideToMb(CP_ACP, s, n); }
template <>
std::basic_string<char16_t> ConvertW<char16_t>(const WCHAR *s, int n)
{
    return n < 0 ? std::u16string(s) : std::u16string(s, n);
}

// Reads each specification in the order flags, width, precision, size, type, then fetches the
// argument that the type calls for. Returns the number of characters written, without the
// terminator. Once the output is full, the rest of the format is not read.
template <typename C>
int Format(C *out, const C *fmt, va_list ap)
{
    Out<C> o{out};
    const bool wideOut = sizeof(C) == 2;
    while (*fmt && !o.full()) {
        if (*fmt != '%') {
            o.put(*fmt++);
            continue;
        }
        ++fmt;
        bool left = false, zero = false, alt = false;
        for (;; ++fmt) {
            if (*fmt == '-')
                left = true;
            else if (*fmt == '0')
                zero = true;
            else if (*fmt == '#')
                alt = true;
            else
                break;
        }
        int width = 0;
        while (*fmt >= '0' && *fmt <= '9')
            width = width * 10 + (*fmt++ - '0');
        // -1 means that no precision was given; a lone '.' means 0, which integers and strings
        // treat differently from none.
        int prec = -1;
        if (*fmt == '.') {
            ++fmt;
            prec = 0;
            while (*fmt >= '0' && *fmt <= '9')
                prec = prec * 10 + (*fmt++ - '0');
        }
        // Size: h narrow/short, l wide/long (32 bits), I64 64 bits.
        int size = 0;
        if (*fmt == 'h') {
            size = 'h';
            ++fmt;
        } else if (*fmt == 'l' || *fmt == 'w') {
            size = 'l';
            ++fmt;
        } else if (fmt[0] == 'I' && fmt[1] == '6' && fmt[2] == '4') {
            size = 64;
            fmt += 3;
        }
        C type = *fmt;
        // The format ended inside a specification; the unfinished part prints nothing.
        if (!type)
            break;
        ++fmt;
        // A '-' flag overrides '0', since zeros behind a number would change its value.
        C pad = (zero && !left) ? (C)'0' : (C)' ';
        switch (type) {
        case 'c':
        case 'C': {
            int v = va_arg(ap, int);
            // Same width as the output for 'c', the other width for 'C'.
            bool argWide = (type == 'c') == wideOut;
            if (size == 'h')
                argWide = false;
            else if (size == 'l')
                argWide = true;
            std::basic_string<C> s;
            if (argWide) {
                WCHAR w = (WCHAR)v;
                s = ConvertW<C>(&w, 1);
            } else {
                char ch = (char)v;
                s = Convert<C>(&ch, 1);
            }
            if (s.empty() || (s.size() == 1 && s[0] == 0)) {
                // A NUL character is written (and counted) like any other.
                s.assign(1, (C)0);
            }
            PutPadded(o, s.data(), s.size(), width, left, pad);
            break;
        }
        case 's':
        case 'S': {
            const void *p = va_arg(ap, const void *);
            bool argWide = (type == 's') == wideOut;
            if (size == 'h')
                argWide = false;
            else if (size == 'l')
                argWide = true;
            std::basic_string<C> s;
            // The precision does not apply to this text, so it is printed in full.
            if (!p) {
                s = Convert<C>("(null)", -1);
            } else if (argWide) {
                const WCHAR *w = (const WCHAR *)p;
                size_t n = 0;
                // The precision limits source characters before conversion: "%.3s" with "hello"
                // gives "hel".
                while (w[n] && (prec < 0 || (int)n < prec))
                    ++n;
                s = ConvertW<C>(w, (int)n);
            } else {
                const char *a = (const char *)p;
                size_t n = 0;
                while (a[n] && (prec < 0 || (int)n < prec))
                    ++n;
                s = Convert<C>(a, (int)n);
            }
            PutPadded(o, s.data(), s.size(), width, left, pad);
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'p': {
            unsigned long long mag;
            bool neg = false;
            // Pointers become 16 upper-case hex digits without a prefix, so 0x1A2B prints as
            // 0000000000001A2B. Changing type to 'X' selects the base and the digit set below.
            if (type == 'p') {
                mag = (unsigned long long)(uintptr_t)va_arg(ap, void *);
                prec = 16;
                type = 'X';
            } else if (size == 64) {
                long long v = va_arg(ap, long long);
                if (type == 'd' || type == 'i') {
                    neg = v < 0;
                    // Subtracting in unsigned arithmetic also works for the smallest long long,
                    // whose negation would overflow as a signed value.
                    mag = neg ? 0ull - (unsigned long long)v : (unsigned long long)v;
                } else {
                    mag = (unsigned long long)v;
                }
            } else {
                int v = va_arg(ap, int);
                // A short arrives promoted to int, so it is cut back to 16 bits here: 0x1FFFF
                // prints as -1 with %hd and as 65535 with %hu.
                if (size == 'h')
                    v = (type == 'd' || type == 'i') ? (int)(short)v : (int)(unsigned short)v;
                if (type == 'd' || type == 'i') {
                    neg = v < 0;
                    mag = neg ? 0ull - (unsigned long long)(long long)v : (unsigned long long)v;
                } else {
                    // Goes through unsigned int so that -1 prints as 4294967295 and is not
                    // sign-extended to 64 bits.
                    mag = (unsigned int)v;
                }
            }
            char digits[32];
            int nd = 0;
            unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
            const char *set = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            // Digits come out lowest first and are reversed when body is built. The do loop gives
            // zero its one digit, and 32 places are ample for the 20 decimal digits of a 64-bit
            // value.
            do {
                digits[nd++] = set[mag % base];
                mag /= base;
            } while (mag);
            // An explicit precision of 0 prints no digit for the value zero.
            if (prec == 0 && nd == 1 && digits[0] == '0')
                nd = 0;
            std::basic_string<C> prefix;
            if (neg)
                prefix += (C)'-';
            if (alt && base == 16 && !(nd == 1 && digits[0] == '0')) {
                prefix += (C)'0';
                prefix += (C)type;
            }
            std::basic_string<C> body;
            // The precision is a minimum number of digits: "%.5d" with 42 gives 00042.
            for (int i = nd; i < prec; ++i)
                body += (C)'0';
            for (int i = nd - 1; i >= 0; --i)
                body += (C)digits[i];
            int len = (int)(prefix.size() + body.size());
            // For "%08d" and -42, the prefix "-" and body "42" make len 3, so five zeros go
            // between them and give -0000042.
            if (pad == '0' && width > len) {
                // Zeros go between the sign (or 0x) and the digits.
                for (C c : prefix)
                    o.put(c);
                for (int i = len; i < width; ++i)
                    o.put((C)'0');
                for (C c : body)
                    o.put(c);
            } else {
                std::basic_string<C> all = prefix + body;
                PutPadded(o, all.data(), all.size(), width, left, (C)' ');
            }
            break;
        }
        // Flags, width and precision are dropped, and no argument is taken from the list.
        default:
            // Anything else (%% included) stands for itself.
            o.put(type);
            break;
        }
    }
    // n is at most 1023, so the terminator falls within the 1024 characters.
    out[o.n] = 0;
    return o.n;
}

// Formats from a copy of ap, so that the caller's list is left as it was.
template <typename C>
int FormatCopy(C *out, const C *fmt, va_list ap)
{
    // -1 reports a null buffer or format, before any argument is read.
    if (!out || !fmt)
        return -1;
    va_list cp;
    va_copy(cp, ap);
    int n = Format<C>(out, fmt, cp);
    va_end(cp);
    return n;
}

}  // namespace

PDAPI int WINAPI wvsprintfW(LPWSTR out, LPCWSTR fmt, va_list ap) { return FormatCopy(out, fmt, ap); }

PDAPI int WINAPI wvsprintfA(LPSTR out, LPCSTR fmt, va_list ap) { return FormatCopy(out, fmt, ap); }

// A variadic function cannot hand on its "..." directly, so the arguments travel as a va_list.
PDAPI int WINAPIV wsprintfW(LPWSTR out, LPCWSTR fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = wvsprintfW(out, fmt, ap);
    va_end(ap);
    return n;
}

PDAPI int WINAPIV wsprintfA(LPSTR out, LPCSTR fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = wvsprintfA(out, fmt, ap);
    va_end(ap);
    return n;
}
