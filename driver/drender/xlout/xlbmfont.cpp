// Bitmap glyphs: the characters of a text as the glyph images the engine
// renders for the font at its size and transform, sent as class-0
// characters of a bitmap soft font.
#include "xltext.h"

BOOL DownloadBitmapGlyphs(XLENC *pe, FONTOBJ *pfo, STROBJ *pstro, LPCSTR pszName, const WCHAR *pwc)
{
    if (!pstro || !pszName)
        return XL_EncOk(pe);
    ULONG i = 0;
    auto one = [&](GLYPHPOS *gp) {
        if (!pwc)
            return;
        WCHAR c = pwc[i];
        if (TestAndMarkGlyphSent(pe, c))
            return;
        HGLYPH hg = gp->hg;
        GLYPHDATA *pgd = NULL;
        if (FONTOBJ_cGetGlyphs(pfo, FO_GLYPHBITS, 1, &hg, (PVOID *)&pgd) != 1 || !pgd)
            return;
        gp->pgdf = (GLYPHDEF *)pgd;
        GLYPHBITS *pgb = pgd->gdf.pgb;
        // A blank has no bits: nothing is sent, and it counts as sent.
        if (!pgb || pgb->sizlBitmap.cx <= 0 || pgb->sizlBitmap.cy <= 0 || pgb->sizlBitmap.cx > 0xFFFF - 31 ||
            pgb->sizlBitmap.cy > 0xFFFF)
            return;
        XLBMCHAR bm;
        bm.wLeft = (WORD)pgb->ptlOrigin.x;
        bm.wTop = (WORD)-pgb->ptlOrigin.y;
        bm.wWidth = (WORD)((pgb->sizlBitmap.cx + 31) & ~31);
        bm.wHeight = (WORD)pgb->sizlBitmap.cy;
        bm.wRowPixels = (WORD)pgb->sizlBitmap.cx;
        DWORD cb = (DWORD)(bm.wWidth / 8) * bm.wHeight;
        XL_ReadChar(pe, pszName, pgb->aj, cb, c, NULL, &bm, TRUE);
    };
    if (pstro->pgp) {
        for (i = 0; i < pstro->cGlyphs; ++i)
            one(&pstro->pgp[i]);
    } else {
        STROBJ_vEnumStart(pstro);
        BOOL more;
        do {
            ULONG c = 0;
            GLYPHPOS *pgp = NULL;
            more = STROBJ_bEnum(pstro, &c, &pgp);
            for (ULONG k = 0; k < c && i < pstro->cGlyphs; ++k, ++i)
                one(&pgp[k]);
        } while (more);
    }
    return XL_EncOk(pe);
}
