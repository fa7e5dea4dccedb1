// The caption of the paper view: the document's paper along the top, the
// paper it is printed on along the bottom, an arrow between them, sizes for
// user-defined, custom and form papers in millimetres or inches, and the
// copy count at the bottom right; the sheet picture goes in the room the
// caption leaves, so no text lies over it.
#include "pageframe/preview.h"
#include "sheet/paperlists.h"
#include "feature/paperid.h"
#include "pdmodule.h"

#include <stdio.h>
#include <string.h>

namespace {

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

bool IsCustomId(LONG id)
{
    return (id >= 512 && id <= 522) || (id & 0x1000) != 0;
}

const PAPERLISTITEM *FindListEntry(const PAGECTX *pCtx, BOOL bOutput, LONG id, bool *pHaveList)
{
    SHEETWORK *w = GetPageWork(pCtx);
    *pHaveList = false;
    if (!w)
        return nullptr;
    const PAPERLISTITEM *list = (const PAPERLISTITEM *)(bOutput ? w->pOutPaperList : w->pInPaperList);
    const LONG n = bOutput ? w->nOutPaperList : w->nInPaperList;
    if (!list || n <= 0)
        return nullptr;
    *pHaveList = true;
    for (LONG i = 0; i < n; i++)
        if (list[i].nPaperId == id)
            return &list[i];
    return nullptr;
}

void CopyName(WCHAR *dst, const WCHAR *src, size_t cch)
{
    size_t i = 0;
    for (; i + 1 < 260 && i < cch && src[i]; i++)
        dst[i] = src[i];
    dst[i] = 0;
}

// Formats into a wide buffer from a narrow pattern of %s (wide texts) and
// %d only.
void Append(WCHAR *out, int cch, int *pn, const WCHAR *s)
{
    for (; s && *s && *pn < cch - 1; s++)
        out[(*pn)++] = *s;
    out[*pn] = 0;
}

void AppendA(WCHAR *out, int cch, int *pn, const char *s)
{
    for (; s && *s && *pn < cch - 1; s++)
        out[(*pn)++] = (WCHAR)(unsigned char)*s;
    out[*pn] = 0;
}

int TextWidth(HDC hdc, const WCHAR *s, int n)
{
    SIZE sz = {0, 0};
    GetTextExtentPoint32W(hdc, s, n, &sz);
    return sz.cx;
}

int Len(const WCHAR *s)
{
    int n = 0;
    while (s[n])
        n++;
    return n;
}

}  // namespace

void GetPaperDispName(LONG nPaperId, const PAGECTX *pCtx, WCHAR szName[260], int nKind, BYTE *pbyUnit)
{
    szName[0] = 0;
    BYTE unit = 0;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (IsCustomId(nPaperId)) {
        bool have;
        const PAPERLISTITEM *e = FindListEntry(pCtx, FALSE, nPaperId, &have);
        if (e) {
            CopyName(szName, e->szName, 48);
            unit = ((const BYTE *)e)[180];
        }
        if (pbyUnit)
            *pbyUnit = unit;
        return;
    }
    const FEATURESET *fs = Fs();
    if (nKind == 2 || nKind == 3) {
        unit = o ? o->byUnitOutUserDefPaper : 0;
        for (const OUTPAPERITEM *r = fs ? fs->pOutPaperSize : nullptr; r; r++) {
            const WCHAR *t = nKind == 2 ? r->szName : (const WCHAR *)((const BYTE *)r + 240);
            if (!t[0])
                break;
            if (r->nId == nPaperId) {
                CopyName(szName, t, 48);
                break;
            }
        }
    } else {
        unit = o ? o->byUnitInUserDefPaper : 0;
        for (const PAPERSIZEITEM *r = fs ? fs->pPaperSize : nullptr; r; r++) {
            const WCHAR *t = nKind == 1 ? (const WCHAR *)((const BYTE *)r + 336) : r->szName;
            if (!t[0])
                break;
            if (r->nId == nPaperId) {
                CopyName(szName, t, 48);
                break;
            }
        }
    }
    if (pbyUnit)
        *pbyUnit = unit;
}

BOOL GetCaptionPaperSize(const PAGECTX *pCtx, const OEMDEV *o, LONG nPaperId, BOOL bOutput, LONG *pcx, LONG *pcy,
                         RECT *prcMargin, LONG *pcxExact, LONG *pcyExact)
{
    const FEATURESET *fs = Fs();
    if (prcMargin && fs)
        memcpy(prcMargin, (const BYTE *)fs + offsetof(FEATURESET, rcUserPaperMargin), sizeof(RECT));
    bool have;
    const PAPERLISTITEM *e = FindListEntry(pCtx, bOutput, nPaperId, &have);
    if (!have)
        return FALSE;
    if (IsCustomId(nPaperId)) {
        if (e) {
            *pcx = e->nWidth;
            *pcy = e->nLength;
            *pcxExact = e->nWidthRaw;
            *pcyExact = e->nLengthRaw;
        }
        return TRUE;
    }
    if (nPaperId == 256) {
        SIZE16 mm;
        SIZE32 in;
        memcpy(&mm, (const BYTE *)o + (bOutput ? offsetof(OEMDEV, sizOutUserDefPaperMM) : offsetof(OEMDEV, sizInUserDefPaperMM)),
               sizeof mm);
        memcpy(&in, (const BYTE *)o + (bOutput ? offsetof(OEMDEV, sizOutUserDefPaperIN) : offsetof(OEMDEV, sizInUserDefPaperIN)),
               sizeof in);
        *pcx = mm.cx;
        *pcy = mm.cy;
        LONG ex = (in.cx * 254 + 5) / 10, ey = (in.cy * 254 + 5) / 10;
        if ((ex + 50) / 100 != mm.cx)
            ex = mm.cx * 100;
        if ((ey + 50) / 100 != mm.cy)
            ey = mm.cy * 100;
        *pcxExact = ex;
        *pcyExact = ey;
        return TRUE;
    }
    for (const PAPERSIZEITEM *r = fs ? fs->pPaperSize : nullptr; r && r->szKeyword[0]; r++) {
        if (r->nId == nPaperId) {
            *pcx = r->nPaperWidth;
            *pcy = r->nPaperLength;
            if (prcMargin)
                memcpy(prcMargin, (const BYTE *)r + offsetof(PAPERSIZEITEM, rcPaperMargin), sizeof(RECT));
            return TRUE;
        }
    }
    return FALSE;
}

int FormatTrimmedDecimal(LONG nValue, LONG nDivisor, WCHAR szOut[64])
{
    char buf[64] = {};
    if (nDivisor <= 0)
        nDivisor = 1;
    int n = snprintf(buf, sizeof buf, "%d", (int)(nValue / nDivisor));
    if (nDivisor >= 2) {
        int k = 0;
        for (LONG p = 1; p < nDivisor; p *= 10)
            k++;
        char fmt[16], frac[32];
        snprintf(fmt, sizeof fmt, "%%0%dd", k);
        LONG f = nValue % nDivisor;
        snprintf(frac, sizeof frac, fmt, (int)(f < 0 ? -f : f));
        int len = (int)strlen(frac);
        while (len > 0 && frac[len - 1] == '0')
            frac[--len] = 0;
        if (len)
            n += snprintf(buf + n, sizeof buf - n, ".%s", frac);
    }
    if (n > 63)
        n = 63;
    if (szOut) {
        memset(szOut, 0, 64 * sizeof(WCHAR));
        for (int i = 0; i < n; i++)
            szOut[i] = (WCHAR)(unsigned char)buf[i];
    }
    return n;
}

void FitTextWithEllipsis(HDC hdc, WCHAR *pszText, int cch, int cxText, int cxAvail)
{
    static const WCHAR kDots[] = WSTR("...");
    const int e = TextWidth(hdc, kDots, 3);
    int k = (cch > 0 && cxText > 0) ? (cxAvail - e) * 100 / (cxText * 100 / cch ? cxText * 100 / cch : 1) : 0;
    if (k > cch)
        k = cch;
    int j = k;
    for (int tries = 0; j > 0 && tries < k; tries++, j--)
        if (TextWidth(hdc, pszText, j) <= cxAvail - e)
            break;
    if (k <= 0 || j <= 0)
        j = 0;
    pszText[j] = 0;
    for (int i = 0; i < 3; i++)
        pszText[j + i] = kDots[i];
    pszText[j + 3] = 0;
}

void FormatCaptionSize(const PAGECTX *, const OEMDEV *o, LONG id, BOOL bOutput, BYTE byUnit, LONG cx, LONG cy,
                       LONG cxExact, LONG cyExact, WCHAR *pszOut, int cchOut)
{
    int n = 0;
    pszOut[0] = 0;
    if (!(id == 256 || IsCustomId(id)))
        return;
    const FEATURESET *fs = Fs();
    WCHAR a[64], b[64];
    if (!byUnit) {
        FormatTrimmedDecimal(cx, 10, a);
        FormatTrimmedDecimal(cy, 10, b);
        AppendA(pszOut, cchOut, &n, " (");
        Append(pszOut, cchOut, &n, a);
        AppendA(pszOut, cchOut, &n, "x");
        Append(pszOut, cchOut, &n, b);
        AppendA(pszOut, cchOut, &n, "mm)");
        return;
    }
    const bool thousandths = fs && fs->bPaperSizeFigureMFP;
    LONG w, l;
    if (id == 256) {
        SIZE32 in;
        memcpy(&in, (const BYTE *)o + (bOutput ? offsetof(OEMDEV, sizOutUserDefPaperIN) : offsetof(OEMDEV, sizInUserDefPaperIN)),
               sizeof in);
        w = in.cx;
        l = in.cy;
    } else {
        const bool custom = id >= 512 && id <= 522;
        auto convert = [&](LONG v, LONG exact, LONG mn, LONG mx) -> LONG {
            const bool atMin = custom && (exact ? exact <= mn * 100 : v == mn);
            const bool atMax = custom && (exact ? exact >= mx * 100 : v == mx);
            if (thousandths) {
                if (atMin)
                    return (v * 1000 + 253) / 254;
                if (atMax)
                    return (v * 1000) / 254;
                return exact ? (exact * 10 + 127) / 254 : (v * 1000 + 127) / 254;
            }
            if (atMin)
                return (v * 100 + 253) / 254;
            if (atMax)
                return (v * 100) / 254;
            return (v * 100 + 127) / 254;
        };
        w = convert(cx, cxExact, fs ? fs->nUserWidthMin : 0, fs ? fs->nUserWidthMax : 0);
        l = convert(cy, cyExact, fs ? fs->nUserLengthMin : 0, fs ? fs->nUserLengthMax : 0);
    }
    FormatTrimmedDecimal(w, thousandths ? 1000 : 100, a);
    FormatTrimmedDecimal(l, thousandths ? 1000 : 100, b);
    AppendA(pszOut, cchOut, &n, " (");
    Append(pszOut, cchOut, &n, a);
    AppendA(pszOut, cchOut, &n, "x");
    Append(pszOut, cchOut, &n, b);
    AppendA(pszOut, cchOut, &n, "\")");
}

// What a caption line shows in the room it has: the paper's name with its
// size when both fit; else, for a paper with a size (a user-defined, custom
// or form paper), the size alone, since the size is what such a caption is
// there to tell ("210x297.5mm" where "Custom Size (210x29..." would be cut
// before it); else the line cut with an ellipsis.  The first line is cut
// when it is as wide as the room, the second only when it is wider.
static void FitCaptionLine(HDC hdc, const WCHAR *line, const WCHAR *size, int avail, BOOL bFirst, WCHAR out[404])
{
    auto tooWide = [&](const WCHAR *t) {
        const int w = TextWidth(hdc, t, Len(t));
        return bFirst ? w >= avail : w > avail;
    };
    int n = 0;
    out[0] = 0;
    Append(out, 400, &n, line);
    if (!tooWide(out))
        return;
    // The size part reads " (WxL...)": without its space and brackets.
    const int cs = Len(size);
    if (cs > 3 && size[0] == ' ' && size[1] == '(' && size[cs - 1] == ')') {
        n = 0;
        out[0] = 0;
        for (int i = 2; i < cs - 1 && n < 399; i++)
            out[n++] = size[i];
        out[n] = 0;
        if (!tooWide(out))
            return;
    }
    FitTextWithEllipsis(hdc, out, Len(out), TextWidth(hdc, out, Len(out)), avail);
}

// A caption line in white with a black outline, readable on the sheet
// picture as on the pane's background.
static void OutlinedText(HDC hdc, int x, int y, const RECT *clip, const WCHAR *text, UINT len)
{
    const COLORREF white = SetTextColor(hdc, RGB(0, 0, 0));
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (dx || dy)
                ExtTextOutW(hdc, x + dx, y + dy, ETO_CLIPPED, clip, text, len, NULL);
    SetTextColor(hdc, white);
    ExtTextOutW(hdc, x, y, ETO_CLIPPED, clip, text, len, NULL);
}

void DrawPaperCaption(HDC hdc, const RECT *prc, PAGECTX *pCtx, const LOGFONTW *plf, RECT *prcPicture,
                      const SIZE *pszPicture)
{
    if (prcPicture && prc)
        *prcPicture = *prc;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!hdc || !prc || !o || !plf)
        return;
    const int saved = SaveDC(hdc);
    LONG icx = 0, icy = 0, iex = 0, iey = 0, ocx = 0, ocy = 0, oex = 0, oey = 0;
    RECT margin;
    const LONG inId = o->nPaperSize;
    GetCaptionPaperSize(pCtx, o, inId, FALSE, &icx, &icy, &margin, &iex, &iey);
    const LONG code = o->nOutPaperSize;
    LONG outId = code;
    const bool same = code == 356 || code == 357;
    if (same) {
        ocx = icx, ocy = icy, oex = iex, oey = iey;
    } else if (code == 358) {
        LONG size[2] = {0, 0};
        GetOutPaperExtent(Fs(), o, size);
        ocx = size[0];
        ocy = size[1];
        outId = GetOutPaperId(Fs(), inId, code);
    } else {
        GetCaptionPaperSize(pCtx, o, code, TRUE, &ocx, &ocy, &margin, &oex, &oey);
    }
    HFONT font = CreateFontIndirectW(plf);
    if (!font) {
        RestoreDC(hdc, saved);
        return;
    }
    SelectObject(hdc, font);
    SetTextColor(hdc, RGB(255, 255, 255));
    SetBkMode(hdc, TRANSPARENT);
    const int x = prc->left + 2;
    const int y1 = prc->top + 2;
    const int avail = prc->right - 2 * (prc->left + 2);
    TEXTMETRICW tm = {};
    GetTextMetricsW(hdc, &tm);
    const int th = tm.tmHeight;
    // The printed paper sits on the bottom edge, so that neither line lies
    // over the sheet picture between them.
    const int y2 = prc->bottom - 2 - th;

    WCHAR line1[400], name[260], size1[128], size2[128];
    BYTE unit = 0;
    GetPaperDispName(inId, pCtx, name, 1, &unit);
    int n = 0;
    line1[0] = 0;
    Append(line1, 400, &n, name);
    FormatCaptionSize(pCtx, o, inId, FALSE, unit, icx, icy, iex, iey, size1, 128);
    Append(line1, 400, &n, size1);
    WCHAR draw1[404];
    FitCaptionLine(hdc, line1, size1, avail, TRUE, draw1);
    OutlinedText(hdc, x, y1, prc, draw1, (UINT)Len(draw1));

    // Line 2.
    WCHAR line2[400], draw2[404];
    if (same) {
        memcpy(line2, line1, sizeof line1);
        memcpy(size2, size1, sizeof size1);
    } else {
        GetPaperDispName(outId, pCtx, name, 3, &unit);
        if (!name[0] && outId == 256)
            GetPaperDispName(256, pCtx, name, 1, nullptr);
        n = 0;
        line2[0] = 0;
        Append(line2, 400, &n, name);
        FormatCaptionSize(pCtx, o, outId, TRUE, unit, ocx, ocy, code == 358 ? 0 : oex, code == 358 ? 0 : oey, size2,
                          128);
        Append(line2, 400, &n, size2);
    }
    FitCaptionLine(hdc, line2, size2, avail, FALSE, draw2);
    OutlinedText(hdc, x, y2, prc, draw2, (UINT)Len(draw2));

    // The band between the lines holds the arrow on its left, pointing from
    // the document's paper down to the printed one.
    const int bandTop = y1 + th + 1, bandBottom = y2 - 1;
    SIZE xs = {0, 0};
    GetTextExtentPoint32W(hdc, WSTR("X"), 1, &xs);
    const int ay = bandTop + (bandBottom - bandTop - th) / 2;
    RECT box = {x + xs.cx / 4, ay, x + xs.cx / 4 + th, ay + th};
    const int arrowRight = box.right;
    InflateRect(&box, -th / 4, -th / 4);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, brush);
    POINT tri[3] = {{box.left, box.top}, {(box.left + box.right) / 2, box.bottom}, {box.right, box.top}};
    Polygon(hdc, tri, 3);
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(brush);

    // The copies in the bottom-right corner beside the second line, or at
    // the right end of the band when that line reaches the corner.
    char copies[16];
    snprintf(copies, sizeof copies, "x%d", (int)o->nCopies);
    WCHAR wc[16] = {};
    for (int i = 0; copies[i]; i++)
        wc[i] = (WCHAR)copies[i];
    SIZE cs = {0, 0};
    GetTextExtentPoint32W(hdc, wc, Len(wc), &cs);
    const int cx = prc->right - 2 - cs.cx;
    const int right1 = x + TextWidth(hdc, draw1, Len(draw1)), right2 = x + TextWidth(hdc, draw2, Len(draw2));
    const bool inCorner = right2 + 4 <= cx;
    const int cy = inCorner ? prc->bottom - 2 - cs.cy : bandBottom - cs.cy;
    OutlinedText(hdc, cx, cy, prc, wc, (UINT)Len(wc));

    // The picture goes where it is drawn largest: in the band between the
    // arrow and the copies, in the band right of the arrow above the copies
    // (a wide picture on a narrow pane), or in the column right of both
    // lines above the copies.  Without the picture's size, the place with
    // the longest short side.
    if (prcPicture) {
        const RECT band = {arrowRight + 2, bandTop + 1, inCorner ? prc->right - 2 : cx - 3, bandBottom - 1};
        const RECT above = {arrowRight + 2, bandTop + 1, prc->right - 2, inCorner ? bandBottom - 1 : cy - 2};
        const RECT column = {(right1 > right2 ? right1 : right2) + 3, prc->top + 2, prc->right - 2, cy - 2};
        auto fit = [pszPicture](const RECT &r) {
            const double w = r.right - r.left, h = r.bottom - r.top;
            if (w <= 0 || h <= 0)
                return 0.0;
            if (!pszPicture || pszPicture->cx <= 0 || pszPicture->cy <= 0)
                return w < h ? w : h;
            const double sx = w / pszPicture->cx, sy = h / pszPicture->cy;
            return sx < sy ? sx : sy;
        };
        *prcPicture = band;
        if (fit(above) > fit(*prcPicture))
            *prcPicture = above;
        if (fit(column) > fit(*prcPicture))
            *prcPicture = column;
    }
    RestoreDC(hdc, saved);
    DeleteObject(font);
}
