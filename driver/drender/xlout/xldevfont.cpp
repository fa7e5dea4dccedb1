// The resident device fonts of a PDEV: one entry per resource of the
// resident font module, with an adjusted IFIMETRICS, its glyph set, widths,
// PCL XL name, style simulation and symbol set; and the answers to the
// engine's device-font queries.
#include "xltext.h"
#include <mutex>
#include <string.h>

namespace {

// The engine computes one and the same glyph set for every ANSI and symbol
// font (the 256 codes of code page 0), so it is computed once per process
// and shared by the entries of every PDEV. A user-mode graphics module has
// no memory service of the engine to free it with: the set lives as long as
// the module and is handed back at unload through the engine's EngFreeMem
// where the engine exports one (otherwise it goes with the process).
std::mutex g_ansiSetLock;
FD_GLYPHSET *g_ansiSet;

FD_GLYPHSET *SharedAnsiGlyphSet()
{
    std::lock_guard<std::mutex> lock(g_ansiSetLock);
    if (!g_ansiSet)
        g_ansiSet = EngComputeGlyphSet(0, 0, 256);
    return g_ansiSet;
}

// IFIMETRICS.flInfo of the copies.
const ULONG kInfoVariable = 0x00082038;
const ULONG kInfoFixed = 0x00483038;
const ULONG kInfoFixedDbcs = 0x10482038;
const ULONG kDeviceMetricsSize = 124;   // sizeof(FD_DEVICEMETRICS) the engine knows

DWORD ReadDword(const BYTE *p)
{
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}

WORD SymbolSetOf(int id)
{
    if (id >= 77 && id <= 84)
        return 621;      // 19M
    if (id >= 101 && id <= 104)
        return 18540;    // 579L
    if (id >= 109 && id <= 112)
        return 460;      // 14L
    if (id >= 113 && id <= 128)
        return 619;      // 19K
    return 629;          // 19U
}

// Masks the characters of a name in a symbol font's 0xF000 area.
void MaskName(IFIMETRICS *ifi, PTRDIFF dp)
{
    if (dp <= 0 || (ULONG)dp >= ifi->cjThis)
        return;
    BYTE *p = (BYTE *)ifi + dp;
    BYTE *end = (BYTE *)ifi + ifi->cjThis;
    for (; p + 1 < end; p += 2) {
        WORD w;
        memcpy(&w, p, 2);
        if (!w)
            break;
        w &= 0x0FFF;
        memcpy(p, &w, 2);
    }
}

void LoadEntry(DEVFONTENTRY *e, HANDLE hModule, int id)
{
    ULONG cb = 0;
    const BYTE *res = (const BYTE *)EngFindResource(hModule, id, XL_DEVFONT_RT_IFI, &cb);
    if (!res || cb < 60)
        return;
    DWORD ifiAt = ReadDword(res + 8);
    if (ifiAt >= cb || cb - ifiAt < offsetof(IFIMETRICS, Align))
        return;
    DWORD cjThis = ReadDword(res + ifiAt);
    if (cjThis < offsetof(IFIMETRICS, Align) || cjThis > cb - ifiAt)
        return;
    // The copy is at least the engine's record size, zero-filled beyond the file's.
    ULONG cbCopy = cjThis > sizeof(IFIMETRICS) ? cjThis : (ULONG)sizeof(IFIMETRICS);
    IFIMETRICS *ifi = (IFIMETRICS *)XlAllocMem(cbCopy, TRUE);
    if (!ifi)
        return;
    memcpy(ifi, res + ifiAt, cjThis);
    e->pIfi = ifi;
    bool fixed = (ifi->jWinPitchAndFamily & 0x0F) == 1;
    ifi->cjThis = cjThis;
    if (fixed)
        ifi->flInfo = ifi->jWinCharSet == SHIFTJIS_CHARSET ? kInfoFixedDbcs : kInfoFixed;
    else
        ifi->flInfo = kInfoVariable;
    if (ifi->fsSelection == 0)
        ifi->fsSelection = FM_SEL_REGULAR;
    ifi->fsType = FM_NO_EMBEDDING;
    ifi->ulPanoseCulture = 0;
    memset(&ifi->panose, 0, sizeof ifi->panose);
    ifi->panose.bSerifStyle = (BYTE)((ifi->jWinPitchAndFamily & 0xF0) == FF_SWISS ? 11 : 0);
    ifi->panose.bWeight = (BYTE)(ifi->usWinWeight / 100 + 1);
    ifi->panose.bProportion = (BYTE)((ifi->jWinPitchAndFamily & 1) ? 9 : 0);
    if (ifi->jWinCharSet == SYMBOL_CHARSET) {
        ifi->lCharBias = 0;
        MaskName(ifi, ifi->dpwszFamilyName);
        MaskName(ifi, ifi->dpwszStyleName);
        MaskName(ifi, ifi->dpwszFaceName);
        MaskName(ifi, ifi->dpwszUniqueName);
    }
    // Glyph sets: the ANSI and symbol fonts take their 256 codes; the
    // Shift-JIS fonts have none (the module holds theirs only under a
    // named type).
    if (ifi->jWinCharSet == ANSI_CHARSET || ifi->jWinCharSet == SYMBOL_CHARSET) {
        e->pGlyphSet = SharedAnsiGlyphSet();
    } else if (ifi->jWinCharSet == SHIFTJIS_CHARSET) {
        ULONG cbSet = 0;
        const BYTE *set = (const BYTE *)EngFindResource(hModule, 1, XL_DEVFONT_RT_GLYPHSET, &cbSet);
        if (set && cbSet >= offsetof(FD_GLYPHSET, awcrun)) {
            FD_GLYPHSET *gs = (FD_GLYPHSET *)XlAllocMem(cbSet, FALSE);
            if (gs) {
                memcpy(gs, set, cbSet);
                gs->flAccel = GS_UNICODE_HANDLES;
                // The handles follow the runs, each run pointing at its first.
                ULONG runs = gs->cRuns;
                size_t handlesAt = offsetof(FD_GLYPHSET, awcrun) + (size_t)runs * sizeof(WCRUN);
                if (runs <= cbSet / sizeof(WCRUN) && handlesAt <= cbSet) {
                    HGLYPH *hg = (HGLYPH *)((BYTE *)gs + handlesAt);
                    size_t left = (cbSet - handlesAt) / sizeof(HGLYPH);
                    for (ULONG r = 0; r < runs; ++r) {
                        gs->awcrun[r].phg = hg;
                        size_t n = gs->awcrun[r].cGlyphs < left ? gs->awcrun[r].cGlyphs : left;
                        hg += n;
                        left -= n;
                    }
                    e->pGlyphSet = gs;
                } else {
                    XlFreeMem(gs);
                }
            }
        }
    }
    // Widths of a variable-pitch font.
    if (!fixed && ifi->chLastChar >= ifi->chFirstChar) {
        WORD cbw = (WORD)((ifi->chLastChar - ifi->chFirstChar + 2) * 2);
        e->pWidths = (WORD *)XlAllocMem(cbw, TRUE);
        if (e->pWidths) {
            e->cbWidths = cbw;
            DWORD wAt = ReadDword(res + 20);
            if (wAt && wAt < cb)
                memcpy(e->pWidths, res + wAt, cb - wAt < cbw ? cb - wAt : cbw);
        }
    }
    // Name and simulation from the PCL XL selection record.
    DWORD sel = ReadDword(res + 12);
    if (sel && sel < cb && cb - sel >= 26) {
        memcpy(e->szXLName, res + sel + 6, 20);
        e->szXLName[16] = 0;
        int style = (id - 1) % 4;
        e->bSimBold = (BYTE)((style == 1 || style == 3) && res[sel + 23] == 'B');
        e->bSimItalic = (BYTE)((style == 2 || style == 3) && res[sel + 24] == 'I');
    } else {
        memset(e->szXLName, 0, 16);
    }
    e->wSymbolSet = SymbolSetOf(id);
}

DEVFONTENTRY *Entry(XLDEVFONTS *pdf, ULONG iFace)
{
    if (!pdf || !pdf->pEntries || iFace < 1 || iFace > pdf->cEntries)
        return NULL;
    return &pdf->pEntries[iFace - 1];
}

LONG Len(LONG x, LONG y) { return (LONG)IntHypot(x, y); }
LONG Snap(LONG fx) { return (fx + 8) & ~15; }

POINTL Apply(XFORMOBJ *pxo, ULONG mode, LONG x, LONG y)
{
    POINTL in = {x, y}, out = {0, 0};
    XFORMOBJ_bApplyXform(pxo, mode, 1, &in, &out);
    return out;
}

bool SameName(const IFIMETRICS *a, const IFIMETRICS *b)
{
    const WCHAR *x = (const WCHAR *)((const BYTE *)a + a->dpwszFamilyName);
    const WCHAR *y = (const WCHAR *)((const BYTE *)b + b->dpwszFamilyName);
    for (;; ++x, ++y) {
        if (*x != *y)
            return false;
        if (!*x)
            return true;
    }
}

}  // namespace

void LoadDevFonts(XLDEVFONTS *pdf, HANDLE hModule, BYTE byDevFontNum)
{
    pdf->pEntries = NULL;
    pdf->cEntries = 0;
    if (!byDevFontNum)
        return;
    pdf->pEntries = (DEVFONTENTRY *)XlAllocMem((SIZE_T)byDevFontNum * sizeof(DEVFONTENTRY), TRUE);
    if (!pdf->pEntries)
        return;
    pdf->cEntries = byDevFontNum;
    if (!hModule)
        return;
    for (int i = 0; i < byDevFontNum; ++i)
        LoadEntry(&pdf->pEntries[i], hModule, i + 1);
}

void FreeSharedGlyphSets(void)
{
    // At detach, under the loader's lock and with no other thread in the
    // module: no lock (the engine's export is looked up below).
    if (!g_ansiSet)
        return;
    typedef VOID(APIENTRY * FREEMEM)(PVOID);
    HMODULE hEngine = GetModuleHandleW(WSTR("gdi32.dll"));
    FREEMEM pfnFree = hEngine ? (FREEMEM)(void *)GetProcAddress(hEngine, "EngFreeMem") : NULL;
    if (pfnFree)
        pfnFree(g_ansiSet);
    g_ansiSet = NULL;
}

void FreeDevFonts(XLDEVFONTS *pdf)
{
    if (!pdf->pEntries)
        return;
    for (WORD i = 0; i < pdf->cEntries; ++i) {
        DEVFONTENTRY *e = &pdf->pEntries[i];
        XlFreeMem(e->pWidths);
        // Only a Shift-JIS font owns its glyph set; the others share one.
        if (e->pGlyphSet && e->pIfi && e->pIfi->jWinCharSet == SHIFTJIS_CHARSET)
            XlFreeMem(e->pGlyphSet);
        XlFreeMem(e->pIfi);
    }
    XlFreeMem(pdf->pEntries);
    pdf->pEntries = NULL;
    pdf->cEntries = 0;
}

IFIMETRICS *QueryDevFont(XLDEVFONTS *pdf, ULONG iFace)
{
    DEVFONTENTRY *e = Entry(pdf, iFace);
    return e ? e->pIfi : NULL;
}

PVOID QueryDevFontTree(XLDEVFONTS *pdf, ULONG iFace, ULONG iMode)
{
    DEVFONTENTRY *e = Entry(pdf, iFace);
    if (!e || iMode != QFT_GLYPHSET)
        return NULL;
    return e->pGlyphSet;
}

LONG QueryDevFontData(XLDEVFONTS *pdf, LONG nResoV, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd,
                      FD_DEVICEMETRICS *pdm)
{
    if (iMode != QFD_GLYPHANDBITMAP && iMode != QFD_MAXEXTENTS)
        return (LONG)FD_ERROR;
    DEVFONTENTRY *e = pfo ? Entry(pdf, pfo->iFace) : NULL;
    XFORMOBJ *pxo = pfo ? FONTOBJ_pxoGetXform(pfo) : NULL;
    IFIMETRICS *fifi = pfo ? FONTOBJ_pifi(pfo) : NULL;
    if (!e || !pxo || !fifi)
        return (LONG)FD_ERROR;
    bool known = false;
    for (WORD i = 0; i < pdf->cEntries && !known; ++i)
        known = pdf->pEntries[i].pIfi && SameName(fifi, pdf->pEntries[i].pIfi);
    if (!known || !e->pIfi)
        return (LONG)FD_ERROR;
    XFORMOBJ_iGetXform(pxo, &e->xform);
    const IFIMETRICS *h = e->pIfi;
    bool fixed = (h->jWinPitchAndFamily & 0x0F) == 1;
    bool sjis = h->jWinCharSet == SHIFTJIS_CHARSET;
    bool dbcsFixed = (h->flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
    if (iMode == QFD_MAXEXTENTS) {
        if (!pdm)
            return (LONG)kDeviceMetricsSize;
        memset(pdm, 0, sizeof *pdm);
        LONG upem = h->fwdUnitsPerEm;
        POINTL base = Apply(pxo, XF_LTOFX, upem, 0);
        POINTL side = Apply(pxo, XF_LTOFX, 0, -upem);
        LONG lb = Len(base.x, base.y), ls = Len(side.x, side.y);
        pdm->flRealizedType = 0;
        if (lb) {
            pdm->pteBase.x = (FLOATL)base.x / lb;
            pdm->pteBase.y = (FLOATL)base.y / lb;
        }
        if (ls) {
            pdm->pteSide.x = (FLOATL)side.x / ls;
            pdm->pteSide.y = (FLOATL)side.y / ls;
        }
        LONG H = ls / 16;
        LONG P = nResoV > 0 ? H * 72 / nResoV : 0;
        LONG t;
        BYTE family = h->jWinPitchAndFamily & 0xF0;
        if (h->jWinPitchAndFamily & 0x10)
            t = 2;
        else if (family == FF_SWISS)
            t = P <= 12 ? 2 : (P == 13 ? 3 : 4);
        else
            t = P * 196 / 1000;
        LONG ext = 16 * (nResoV > 0 ? t * nResoV / 72 : 0) -
                   16 * ((h->rclFontBox.top - h->rclFontBox.bottom - 1000) * H / 1000);
        if (ext < 0 || fixed || dbcsFixed)
            ext = 0;
        pdm->lNonLinearExtLeading = ext;
        if (fixed || (sjis && dbcsFixed))
            pdm->lNonLinearIntLeading = 0;
        POINTL mx = Apply(pxo, XF_LTOL, h->fwdMaxCharInc, 0);
        pdm->cxMax = (ULONG)Len(mx.x, mx.y);
        bool constant = sjis ? (h->flInfo & FM_INFO_CONSTANT_WIDTH) != 0 : fixed;
        pdm->lD = constant ? (LONG)pdm->cxMax : 0;
        POINTL top = Apply(pxo, XF_LTOFX, 0, h->rclFontBox.top);
        pdm->fxMaxAscender = Snap(Len(top.x, top.y));
        LONG d = h->rclFontBox.bottom < 0 ? -h->rclFontBox.bottom : h->rclFontBox.bottom;
        if (fixed && !(sjis && dbcsFixed)) {
            d = d + 1000 + h->rclFontBox.bottom - h->rclFontBox.top;
            if (d < 0)
                d = 0;
        }
        POINTL bot = Apply(pxo, XF_LTOFX, 0, d);
        pdm->fxMaxDescender = Snap(Len(bot.x, bot.y));
        pdm->ptlUnderline1 = Apply(pxo, XF_LTOL, 0, -h->fwdUnderscorePosition);
        pdm->ptlStrikeout = Apply(pxo, XF_LTOL, 0, -h->fwdStrikeoutPosition);
        pdm->ptlULThickness = pdm->ptlSOThickness = Apply(pxo, XF_LTOL, 0, h->fwdUnderscoreSize);
        return (LONG)kDeviceMetricsSize;
    }
    // QFD_GLYPHANDBITMAP: the advance of one glyph.
    if (!pgd)
        return 0;
    LONG w;
    if (hg < 256 && e->pWidths) {
        ULONG first = h->chFirstChar, last = h->chLastChar;
        ULONG i = (hg >= first && hg <= last) ? hg - first : (ULONG)(h->chDefaultChar - first);
        w = (i * 2 + 2 <= e->cbWidths) ? e->pWidths[i] : h->fwdAveCharWidth;
    } else {
        w = (h->flInfo & FM_INFO_DBCS_FIXED_PITCH) ? h->fwdMaxCharInc : h->fwdAveCharWidth;
    }
    POINTL top = Apply(pxo, XF_LTOFX, 0, h->rclFontBox.top);
    POINTL bot = Apply(pxo, XF_LTOFX, 0, h->rclFontBox.bottom);
    LONG lt = Snap(Len(top.x, top.y)), lbt = Snap(Len(bot.x, bot.y));
    pgd->fxInkTop = h->rclFontBox.top < 0 ? -lt : lt;
    pgd->fxInkBottom = h->rclFontBox.bottom < 0 ? -lbt : lbt;
    POINTL u = Apply(pxo, XF_LTOFX, 4096, 0);
    LONG L = Len(u.x, u.y);
    pgd->fxD = pgd->fxAB = Snap((LONG)(((LONGLONG)L * w) >> 12));
    pgd->ptqD.x.QuadPart = 0;
    pgd->ptqD.y.QuadPart = 0;
    pgd->ptqD.x.HighPart = Snap((LONG)(((LONGLONG)u.x * w) >> 12));
    pgd->ptqD.y.HighPart = Snap((LONG)(((LONGLONG)u.y * w) >> 12));
    pgd->fxA = 0;
    pgd->hg = hg;
    return 0;
}
