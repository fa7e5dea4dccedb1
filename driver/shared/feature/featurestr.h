/* Small text helpers of the feature readers: whole-name comparison without
 * regard to ASCII letter case, and copies that never leave their field. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"

static inline char FeatLowerA(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

/* Equal over the whole length of both texts, ASCII letters in any case. */
#define FeatStrEqualI(a, b) ZpdNameEqual((a), (b))

/* The first n characters equal, ASCII letters in any case. */
static inline BOOL FeatStrEqualNI(LPCSTR a, LPCSTR b, int n)
{
    if (!a || !b)
        return FALSE;
    for (int i = 0; i < n; i++) {
        if (FeatLowerA(a[i]) != FeatLowerA(b[i]))
            return FALSE;
        if (!a[i])
            return TRUE;
    }
    return TRUE;
}

static inline int FeatStrLenA(LPCSTR s, int nMax)
{
    int n = 0;
    while (n < nMax && s[n])
        n++;
    return n;
}

/* Copies at most cchDst - 1 characters and always terminates. */
template <class C> static inline void FeatCopy(C *pDst, int cchDst, const C *pSrc)
{
    if (cchDst <= 0)
        return;
    int i = 0;
    if (pSrc)
        for (; i < cchDst - 1 && pSrc[i]; i++)
            pDst[i] = pSrc[i];
    pDst[i] = 0;
}

static inline void FeatCopyA(LPSTR pDst, int cchDst, LPCSTR pSrc)
{
    FeatCopy(pDst, cchDst, pSrc);
}

static inline void FeatCopyW(LPWSTR pDst, int cchDst, LPCWSTR pSrc)
{
    FeatCopy(pDst, cchDst, pSrc);
}
