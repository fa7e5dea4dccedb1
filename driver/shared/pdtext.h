/* Bounded text helpers shared by the driver's code: the length of a text in
 * a fixed field, a copy that never leaves its destination, the
 * comparison of names without regard to ASCII letter case and the value of a
 * hexadecimal digit.  They work on
 * ANSI (CHAR or BYTE) and UTF-16 (WCHAR) texts alike. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

/* Characters before the terminator, at most cchMax (a field of cchMax
 * characters need not hold a terminator). */
template <class C> static inline size_t PdTextLen(const C *p, size_t cchMax)
{
    size_t n = 0;
    if (p)
        while (n < cchMax && p[n])
            n++;
    return n;
}


/* The value of a hexadecimal digit (either letter case); -1 for any other
 * character. */
static inline int PdHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/* Appends a text (ANSI or UTF-16) to the cchOut-character buffer at *pn,
 * moving *pn and keeping the buffer terminated; FALSE, with nothing
 * appended, when the text and a terminator do not fit. */
template <class C> static inline BOOL PdAppendText(LPWSTR out, DWORD cchOut, DWORD *pn, const C *s)
{
    size_t k = PdTextLen(s, 0x7FFF);
    if (*pn + k + 1 > cchOut)
        return FALSE;
    for (size_t i = 0; i < k; i++)
        out[(*pn)++] = (WCHAR)s[i];
    out[*pn] = 0;
    return TRUE;
}

/* The same for "%lld" of a number. */
static inline BOOL PdAppendNumber(LPWSTR out, DWORD cchOut, DWORD *pn, LONGLONG v)
{
    char digits[24];
    int k = 0;
    ULONGLONG u = v < 0 ? 0ull - (ULONGLONG)v : (ULONGLONG)v;
    do {
        digits[k++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    char text[26];
    int n = 0;
    if (v < 0)
        text[n++] = '-';
    while (k)
        text[n++] = digits[--k];
    text[n] = 0;
    return PdAppendText(out, cchOut, pn, text);
}

/* Copies the text (at most cchSrc characters of it, fewer at its
 * terminator) into cchDst characters, cut to cchDst - 1 and always
 * terminated.  A null source gives an empty text; cchDst 0 writes nothing.
 * Answers the characters copied. */
template <class C>
static inline size_t PdCopyText(C *pDst, size_t cchDst, const C *pSrc, size_t cchSrc = (size_t)-1)
{
    if (!pDst || cchDst == 0)
        return 0;
    size_t n = PdTextLen(pSrc, cchSrc < cchDst - 1 ? cchSrc : cchDst - 1);
    for (size_t i = 0; i < n; i++)
        pDst[i] = pSrc[i];
    pDst[n] = 0;
    return n;
}

static inline int PdUpperAscii(int c)
{
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

/* Two texts of given lengths equal as whole names, ASCII letters in any
 * case. */
template <class C> static inline BOOL PdTextEqualI(const C *a, size_t na, const C *b, size_t nb)
{
    if (na != nb)
        return FALSE;
    for (size_t i = 0; i < na; i++)
        if (PdUpperAscii((int)a[i]) != PdUpperAscii((int)b[i]))
            return FALSE;
    return TRUE;
}

/* Two terminated texts equal over their whole length, ASCII letters in any
 * case; a null text equals nothing. */
static inline BOOL PdNameEqualI(LPCSTR a, LPCSTR b)
{
    if (!a || !b)
        return FALSE;
    size_t na = PdTextLen(a, (size_t)-1), nb = PdTextLen(b, (size_t)-1);
    return PdTextEqualI(a, na, b, nb);
}

/* The first n characters equal, ASCII letters in any case (a text that ends
 * before n characters must end at the same place in both). */
static inline BOOL PdNameEqualNI(LPCSTR a, LPCSTR b, size_t n)
{
    if (!a || !b)
        return FALSE;
    size_t na = PdTextLen(a, n), nb = PdTextLen(b, n);
    return PdTextEqualI(a, na, b, nb);
}
