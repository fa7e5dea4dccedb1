// Text output: one text call of the engine as PCL XL text with a resident
// font (a device font, or a TrueType font the settings' substitution table
// replaces), or with a soft font of the job sent as TrueType outlines or as
// bitmap glyphs; the character attributes, the cursor, the advances and
// the codes of the text.
#include "xltext.h"
#include <math.h>
#include <string.h>

namespace {

// The weight CharAttributes passes to XL_SetCharBoldValue for simulated bold; passing 0 turns the
// effect off again.
const FLOAT kBoldValue = 0.015f;
const FLOAT kShear = 0.31623f;
// The operation requested for the text itself, whatever the mix says: the two mix bytes govern
// only the rectangles drawn before it.
const BYTE kTextRop = 0xFC;

// How the text gets drawn. kDevice and kSubstituted both rely on a resident entry, so the later
// code mostly asks only whether the kind is kSoft.
enum Kind { kNone, kDevice, kSubstituted, kSoft };

// The result of ChooseFont, carried through the rest of the call. Its pointers are borrowed from
// the engine or the device font table and are not freed here. entry is set for the two resident
// kinds only, so rule out kSoft before reading it.
struct Choice {
    Kind kind = kNone;
    IFIMETRICS *ifi = NULL;          // the chosen IFIMETRICS
    DEVFONTENTRY *entry = NULL;      // resident entry (device or substituted)
    // Place within the family's group of four entries: 0 plain, 1 bold, 2 italic, 3 both.
    int style = 0;                   // the resident entry's style
    WORD symbolSet = 0;
    // Compared with gs.dwTextState to decide whether SetFont must go out. For an engine font it is
    // iUniq plus the text's code page, so a change of code page forces a new SetFont.
    DWORD identity = 0;
    CHAR ansi[64] = {0};             // ANSI family name
    // Set when the family name starts with '@'.
    bool vertical = false;
    bool postscript = false;
    // ChooseFont leaves this false. RenderTextOut sets it, and DownloadSoft may still turn it on,
    // so its value is final only after the download.
    bool bitmap = false;
};

// Saturates to the 16-bit range of the stream's coordinates: 40000 becomes 32767, where a bare
// cast to SHORT would wrap to -25536.
LONG Clamp16(LONG v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// The text's characters, one a glyph.
const WCHAR *TextOf(STROBJ *pstro) { return pstro->pwszOrg; }

// ANSI form of a wide family name into 64 bytes.
void AnsiName(const WCHAR *pw, UINT cp, CHAR (&out)[64])
{
    memset(out, 0, sizeof out);
    if (!pw)
        return;
    int n = 0;
    while (n < 63 && pw[n])
        ++n;
    // The limit of 63 bytes keeps the last one for the terminator. An empty name, or a conversion
    // that returns 0, ends as an empty string.
    int m = WideCharToMultiByte(cp, 0, pw, n, out, 63, NULL, NULL);
    out[m > 0 ? m : 0] = 0;
}

const WCHAR *FamilyOf(const IFIMETRICS *ifi)
{
    // dpwszFamilyName is a byte offset from the start of the structure, hence the BYTE pointer
    // before the addition.
    return ifi ? (const WCHAR *)((const BYTE *)ifi + ifi->dpwszFamilyName) : NULL;
}

// The positions of all glyphs, from the STROBJ or its enumeration; null
// without memory. *pOwned says whether the caller frees them.
GLYPHPOS *Positions(STROBJ *pstro, bool *pOwned)
{
    *pOwned = false;
    // This array stays the engine's, so *pOwned remains false and the caller must not free it.
    if (pstro->pgp)
        return pstro->pgp;
    if (!pstro->cGlyphs)
        return NULL;
    GLYPHPOS *all = (GLYPHPOS *)XlAllocMem((SIZE_T)pstro->cGlyphs * sizeof(GLYPHPOS), TRUE);
    if (!all)
        return NULL;
    *pOwned = true;
    ULONG have = 0;
    STROBJ_vEnumStart(pstro);
    BOOL more;
    do {
        ULONG c = 0;
        GLYPHPOS *pgp = NULL;
        // The engine hands the glyphs out in batches, so they are gathered into one array that
        // callers can index. The bound on have keeps the copy inside the allocation whatever the
        // batch counts add up to.
        more = STROBJ_bEnum(pstro, &c, &pgp);
        for (ULONG k = 0; k < c && have < pstro->cGlyphs; ++k)
            all[have++] = pgp[k];
    } while (more);
    return all;
}

// Raster operation of a rectangle or of the text.
void SetRop(XLTEXTCTX *ptc, BYTE rop3)
{
    XLENC *pe = ptc->pe;
    // A watermark of draw type 2 with its background flag set gets one fixed operation in place of
    // the requested one, for rectangles and text alike.
    if (pe->bWatermarkDraw && ptc->pSet->nWmkDrawType == 2 && ptc->pSet->bWmkBkGrnd)
        XL_WriteSetROP(pe, 0xA8);
    else
        XL_SetROP(pe, rop3);
}

BYTE RopOfMix(BYTE mix)
{
    // A ternary raster code carries its operation index in bits 16 to 23: PATCOPY, 0x00F00021,
    // yields 0xF0.
    return (BYTE)((ConvRop2ToRop3(mix) >> 16) & 0xFF);
}

// Graphics state shared by rectangles and text. With realize false, as for the text, the brush is
// applied without the realize callback. Each callback is optional and is skipped when null.
void PrepareFill(XLTEXTCTX *ptc, BRUSHOBJ *pbo, BYTE rop3, bool realize)
{
    XLENC *pe = ptc->pe;
    if (realize && ptc->ops.pfnRealizeBrush)
        ptc->ops.pfnRealizeBrush(ptc->ops.pvCtx, pbo);
    if (ptc->ops.pfnApplyBrush)
        ptc->ops.pfnApplyBrush(pe, pbo, 1);
    SetRop(ptc, rop3);
    if (ptc->ops.pfnApplyPen)
        ptc->ops.pfnApplyPen(pe, NULL, NULL, NULL, 0);
    XL_SetFillMode(pe, 1);
}

// Ends the walk over the extra rectangles when no empty one has ended it earlier.
const int kMaxExtraRects = 3;

void FillRect(XLTEXTCTX *ptc, const RECTL *prc, BRUSHOBJ *pbo, BYTE mix)
{
    PrepareFill(ptc, pbo, RopOfMix(mix), true);
    XLBOX16 box = {(SHORT)Clamp16(prc->left), (SHORT)Clamp16(prc->top), (SHORT)Clamp16(prc->right),
                   (SHORT)Clamp16(prc->bottom)};
    XL_Rectangle(ptc->pe, &box);
}

// An empty run passes. The test is a plain function pointer, so a lambda given here cannot capture
// anything.
bool AllChars(const WCHAR *pwc, ULONG n, bool (*ok)(WCHAR))
{
    for (ULONG i = 0; i < n; ++i)
        if (!ok(pwc[i]))
            return false;
    return true;
}

// Every character of the run has a byte of its own in code page 1252: one
// conversion a stretch of the run, not one a character.
bool RunInCp1252(const WCHAR *pwc, ULONG n)
{
    char bytes[128];
    for (ULONG at = 0; at < n;) {
        // A run of 300 characters is converted as 128, 128 and 44.
        const int k = (int)(n - at < sizeof bytes ? n - at : sizeof bytes);
        BOOL usedDefault = FALSE;
        // The count alone proves nothing, because an unmappable character also yields one byte,
        // the default one. usedDefault reports that case, and WC_NO_BEST_FIT_CHARS keeps
        // look-alike replacements from passing as matches.
        if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, pwc + at, k, bytes, k, NULL, &usedDefault) != k ||
            usedDefault)
            return false;
        at += (ULONG)k;
    }
    return true;
}

// The font of the call (resident, substituted or soft); kNone draws nothing.
Choice ChooseFont(XLTEXTCTX *ptc, STROBJ *pstro, FONTOBJ *pfo)
{
    // Starts as kNone, so each early return below that has not yet set a kind draws no text.
    Choice ch;
    XLDEVFONTS *pdf = ptc->pDevFonts;
    const XLTEXTSETTINGS *set = ptc->pSet;
    // iFace counts from 1. A device font whose iFace lies outside the table falls through to the
    // tests for engine fonts.
    if ((pfo->flFontType & FO_TYPE_DEVICE) && pdf && pdf->pEntries && pfo->iFace >= 1 &&
        pfo->iFace <= pdf->cEntries) {
        DEVFONTENTRY *e = &pdf->pEntries[pfo->iFace - 1];
        if (!e->pIfi)
            return ch;
        ch.kind = kDevice;
        ch.entry = e;
        ch.ifi = e->pIfi;
        // The table holds four styles a family, so iFace 7 is index 6, style 2.
        ch.style = (int)((pfo->iFace - 1) % 4);
        ch.symbolSet = e->wSymbolSet;
        ch.identity = pfo->iUniq;
        return ch;
    }
    IFIMETRICS *own = FONTOBJ_pifi(pfo);
    DWORD cp = STROBJ_dwGetCodePage(pstro);
    if (pfo->flFontType & FO_TYPE_TRUETYPE) {
        if (!own)
            return ch;
        ch.ifi = own;
        ch.identity = pfo->iUniq + cp;
        BYTE cs = own->jWinCharSet;
        ch.symbolSet = cs == SYMBOL_CHARSET ? 621 : (cs == SHIFTJIS_CHARSET ? 619 : 629);
        AnsiName(FamilyOf(own), cs == ANSI_CHARSET ? 1252 : (cs == SHIFTJIS_CHARSET ? 932 : CP_ACP), ch.ansi);
        const WCHAR *fam = FamilyOf(own);
        ch.vertical = fam && fam[0] == 0x0040;
        // Soft is the fallback: the substitution below replaces kind, entry and ifi only after its
        // last test has passed.
        ch.kind = kSoft;
        bool glyphIndex = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
        // Text given as glyph indices is kept out, because its values are not character codes that
        // a resident font could look up.
        if (set->nTTFont == 0 && set->wSubFontEntryNum != 0 && !glyphIndex &&
            (cp == 0 || cp == 932 || cp == 1252 || (own->flInfo & FM_INFO_DSIG))) {
            DWORD key = SubstitutionKey(ch.ansi);
            WORD rows = set->wSubFontEntryNum < XL_SUBFONT_ROWS ? set->wSubFontEntryNum : XL_SUBFONT_ROWS;
            int row = -1;
            // The first row with the key wins; later duplicates are not looked at.
            for (WORD j = 0; j < rows && row < 0; ++j)
                if (set->adwSubKey[j] == key)
                    row = j;
            const WCHAR *text = TextOf(pstro);
            bool fits = row >= 0;
            // The whole run must be within the resident font's reach, since one call uses one
            // font: a single character that does not fit keeps all of the text on the soft font.
            if (fits && text) {
                if (cs == SHIFTJIS_CHARSET)
                    fits = AllChars(text, pstro->cGlyphs, [](WCHAR c) { return IsResidentJapaneseChar(c) != 0; });
                else if (cp == 1252)
                    fits = RunInCp1252(text, pstro->cGlyphs);
                else
                    fits = AllChars(text, pstro->cGlyphs, [](WCHAR c) { return c <= 0xFF; });
            }
            // A family number outside 1-32, or an entry the table does not
            // have, substitutes nothing.
            BYTE family = fits ? set->abySubFamily[row] : 0;
            if (fits && family >= 1 && family <= 32 && pdf && pdf->pEntries) {
                // Families count from 1: family 3 starts at index 8, and bold with italic makes
                // that 11, style 3. A simulated style and a designed one count alike.
                int index = (family - 1) * 4;
                if ((pfo->flFontType & FO_SIM_BOLD) || (own->fsSelection & FM_SEL_BOLD))
                    index += 1;
                if ((pfo->flFontType & FO_SIM_ITALIC) || (own->fsSelection & FM_SEL_ITALIC))
                    index += 2;
                DEVFONTENTRY *e = index < pdf->cEntries ? &pdf->pEntries[index] : NULL;
                // The charsets must agree because SendText encodes the text by the chosen font's
                // jWinCharSet.
                if (e && e->pIfi && e->pIfi->jWinCharSet == cs) {
                    ch.kind = kSubstituted;
                    ch.entry = e;
                    ch.ifi = e->pIfi;
                    ch.style = index % 4;
                    ch.symbolSet = e->wSymbolSet;
                }
            }
        }
        return ch;
    }
    // These fonts are soft too, but the postscript flag makes RenderTextOut send them as bitmaps.
    // A font matching none of the three groups leaves with kNone.
    if ((pfo->flFontType & FO_POSTSCRIPT) || (own && (own->flInfo & FM_INFO_TECH_TYPE1))) {
        if (!own)
            return ch;
        ch.kind = kSoft;
        ch.postscript = true;
        ch.ifi = own;
        ch.identity = pfo->iUniq + cp;
        BYTE cs = own->jWinCharSet;
        AnsiName(FamilyOf(own), cs == ANSI_CHARSET ? 1252 : (cs == SHIFTJIS_CHARSET ? 932 : CP_ACP), ch.ansi);
        const WCHAR *fam = FamilyOf(own);
        ch.vertical = fam && fam[0] == 0x0040;
    }
    return ch;
}

// Angle of the text from the font transform.
SHORT TextAngle(FONTOBJ *pfo, const IFIMETRICS *chosen, LONG *pa)
{
    XFORMOBJ *pxo = FONTOBJ_pxoGetXform(pfo);
    IFIMETRICS *own = FONTOBJ_pifi(pfo);
    // Cleared before the first return, so the caller's array is defined on each path.
    pa[0] = pa[1] = pa[2] = pa[3] = 0;
    if (!pxo || !own || !chosen)
        return 0;
    XFORML m;
    XFORMOBJ_iGetXform(pxo, &m);
    double u = chosen->fwdUnitsPerEm;
    const FLOATL e[4] = {m.eM11, m.eM12, m.eM21, m.eM22};
    for (int i = 0; i < 4; ++i) {
        // For 2048 units an em and an element of 1.0 this is 524288, which the shift by 8 brings
        // back to 2048. The limits keep the cast within a LONG.
        double v = u * 256.0 * e[i];
        v = v > 2147483647.0 ? 2147483647.0 : (v < -2147483648.0 ? -2147483648.0 : v);
        pa[i] = (LONG)v >> 8;
    }
    LONG a11 = pa[0], a12 = pa[1], a21 = pa[2], a22 = pa[3];
    // The right shift rounds down, so a tiny negative element ends as -1 instead of 0 and both
    // count as zero. A zero diagonal is a quarter turn, and the sign of a12 tells which one.
    if ((a11 == 0 || a11 == -1) && (a22 == 0 || a22 == -1))
        return (SHORT)(a12 > 0 ? 270 : 90);
    if ((a12 == 0 || a12 == -1) && (a21 == 0 || a21 == -1))
        return (SHORT)(a11 <= 0 ? 180 : 0);
    // Only text off the axes needs the arctangent.
    return GetTextAngle(pfo, pxo, (WORD)own->fwdUnitsPerEm);
}

// Writes weight and shear even when they are off, because the printer keeps these attributes from
// one text to the next.
void CharAttributes(XLENC *pe, const Choice &ch, FONTOBJ *pfo, SHORT angle, const LONG *a)
{
    bool bold, slant;
    if (ch.kind == kSoft) {
        bool b = (pfo->flFontType & FO_SIM_BOLD) != 0, i = (pfo->flFontType & FO_SIM_ITALIC) != 0;
        int code = b && i ? 4 : (i ? 2 : (b ? 1 : 0));
        bold = code == 1 || code == 4;
        slant = code == 2 || code == 4;
    } else {
        // A resident font is emboldened or slanted only when its entry asks for simulation.
        bold = (ch.style == 1 || ch.style == 3) && ch.entry->bSimBold;
        slant = (ch.style == 2 || ch.style == 3) && ch.entry->bSimItalic;
    }
    if (bold) {
        // The angle goes back to 0 before weight or shear is set; RenderTextOut sends the text's
        // real angle after this function, and that order must stay.
        if (angle)
            XL_SetCharAngle(pe, 0);
        XL_SetCharBoldValue(pe, kBoldValue);
    } else {
        XL_SetCharBoldValue(pe, 0);
    }
    if (slant) {
        if (angle)
            XL_SetCharAngle(pe, 0);
        XL_SetCharShear(pe, kShear, 0);
    } else {
        XL_SetCharShear(pe, 0, 0);
    }
    LONG a11 = a[0], a12 = a[1], a21 = a[2], a22 = a[3];
    FLOAT r = 0;
    // Width relative to height: a11 of 1024 with a22 of 2048 gives 0.5. In a quarter turn the
    // diagonal is zero, so the other two elements supply the ratio.
    if (a11 && a22)
        r = (FLOAT)a11 / (FLOAT)a22;
    else if (a21)
        r = (FLOAT)labs(a12) / (FLOAT)labs(a21);
    // Zero means that no ratio could be formed, and no scale is sent.
    if (r != 0)
        XL_SetCharScale(pe, r, 1);
}

// Sends the soft font's header and the characters not yet sent.
bool DownloadSoft(XLTEXTCTX *ptc, Choice &ch, STROBJ *pstro, FONTOBJ *pfo, CHAR (&name)[64])
{
    XLENC *pe = ptc->pe;
    bool glyphIndex = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
    XLTTIMAGE img = {NULL, 0, 0};
    if (!ch.bitmap) {
        // The outline of a font file that is not sound goes out as bitmaps.
        ULONG cb = 0;
        const BYTE *pb = (const BYTE *)FONTOBJ_pvTrueTypeFontFile(pfo, &cb);
        if (pb && cb) {
            img.pb = pb;
            img.cb = cb;
            img.dwBase = FindTtcFontOffset(pfo, pb, cb);
        }
        // ch is the caller's, so this switch also decides which attributes RenderTextOut sends
        // afterwards.
        if (!img.pb || !CheckTrueTypeFont(pfo, &img))
            ch.bitmap = true;
    }
    USHORT sel = ch.ifi->fsSelection;
    BYTE style = (sel & FM_SEL_BOLD) && (sel & FM_SEL_ITALIC) ? 4 : (sel & FM_SEL_ITALIC) ? 2 : (sel & FM_SEL_BOLD) ? 1 : 0;
    // The glyph-index and bitmap forms are part of the lookup, as are the name, identity and
    // style. A false result means the header has to go out before any character.
    BOOL known = FindOrAddSoftFont(pe, ch.ansi, sizeof ch.ansi, ch.identity, style, glyphIndex, ch.bitmap);
    LPCSTR current = XL_CurrentSoftFontName(pe);
    if (!current)
        return false;
    memcpy(name, current, sizeof name);
    const WCHAR *text = TextOf(pstro);
    if (!known) {
        DownloadSoftFontHeader(pe, pfo, name, ch.bitmap ? NULL : &img, ch.bitmap);
        if (!ch.bitmap)
            DownloadTrueTypeGlyph(pe, pfo, name, ch.ifi->wcDefaultChar, 0, TRUE, &img, FALSE);
    }
    if (ch.bitmap) {
        DownloadBitmapGlyphs(pe, pfo, pstro, name, text);
    } else if (text) {
        bool owned;
        GLYPHPOS *gp = Positions(pstro, &owned);
        for (ULONG i = 0; gp && i < pstro->cGlyphs; ++i) {
            // The test also marks the character, so one that occurs twice in the run is sent once.
            if (!TestAndMarkGlyphSent(pe, text[i]))
                DownloadTrueTypeGlyph(pe, pfo, name, text[i], (WORD)gp[i].hg, FALSE, &img, glyphIndex);
        }
        if (owned)
            XlFreeMem(gp);
    }
    // The last download may have left a character definition open; it is closed here, before the
    // caller goes on to text operators.
    if (pe->gs.dwBeginCharSent) {
        XL_WriteOperator(pe, XLOP_EndChar);
        pe->gs.dwBeginCharSent = 0;
    }
    return true;
}

// A surrogate pair is one character in two units, which would break the pairing of one code with
// one glyph and one advance.
bool HasSurrogates(const WCHAR *text, WORD n)
{
    for (WORD i = 0; i < n; ++i)
        if (text[i] >= 0xD800 && text[i] <= 0xDFFF)
            return true;
    return false;
}

// The Shift-JIS code of each code unit of a run, from one conversion of the
// whole run: a lead byte (0x81-0x9F, 0xE0-0xFC) and its trail byte make one
// code, any other byte one code of its own.  False when the run cannot be
// taken whole (surrogates, a failed conversion, codes that do not come out
// one per unit): the caller converts unit by unit.
bool ShiftJisRun(const WCHAR *text, WORD n, WORD *out)
{
    if (!n || HasSurrogates(text, n))
        return false;
    // Code page 932 needs at most two bytes for a unit.
    char *mb = (char *)XlAllocMem((SIZE_T)n * 2, FALSE);
    if (!mb)
        return false;
    int len = WideCharToMultiByte(932, 0, text, n, mb, n * 2, NULL, NULL);
    int pos = 0;
    WORD i = 0;
    // Bytes 41 82 A0 become the two codes 0x0041 and 0x82A0.
    for (; len > 0 && i < n && pos < len; ++i) {
        BYTE b = (BYTE)mb[pos];
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        if (lead && pos + 1 < len) {
            out[i] = (WORD)(b << 8 | (BYTE)mb[pos + 1]);
            pos += 2;
        } else {
            out[i] = b;
            pos += 1;
        }
    }
    XlFreeMem(mb);
    // Every unit must have its code and every byte must be used up. After a false result out may
    // be partly filled, so the caller has to rewrite all of it.
    return len > 0 && i == n && pos == len;
}

// The text's codes for the chosen font; false without memory.
bool SendText(XLTEXTCTX *ptc, const Choice &ch, STROBJ *pstro, const SHORT *adv, WORD n)
{
    XLENC *pe = ptc->pe;
    const WCHAR *text = TextOf(pstro);
    BOOL glyphIndex = (pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
    if (!text)
        return true;
    // The y advances start at cGlyphs and not at n, because BuildTextAdvances lays them out by the
    // full count while n may have been capped.
    const SHORT *px = adv, *py = adv ? adv + pstro->cGlyphs : NULL;
    if (ch.kind == kSoft) {
        // The characters of a soft font were downloaded under these same wide values, so no
        // conversion is wanted.
        XL_Text(pe, TRUE, glyphIndex, FALSE, text, px, py, n);
        return true;
    }
    BYTE cs = ch.ifi->jWinCharSet;
    if (cs == ANSI_CHARSET) {
        BYTE *b = (BYTE *)XlAllocMem(n ? n : 1, TRUE);
        if (!b)
            return false;
        // One conversion for the run; a run with surrogates goes code unit
        // by code unit, each unit one byte.
        if (HasSurrogates(text, n) ||
            WideCharToMultiByte(1252, 0, text, n, (char *)b, n, NULL, NULL) != (int)n) {
            for (WORD i = 0; i < n; ++i) {
                // Stays a question mark when the conversion writes nothing.
                char c = '?';
                WideCharToMultiByte(1252, 0, &text[i], 1, &c, 1, NULL, NULL);
                b[i] = (BYTE)c;
            }
        }
        XL_Text(pe, FALSE, glyphIndex, FALSE, b, px, py, n);
        XlFreeMem(b);
        return true;
    }
    WORD *w = (WORD *)XlAllocMem((n ? n : 1) * sizeof(WORD), TRUE);
    if (!w)
        return false;
    if (cs == SHIFTJIS_CHARSET) {
        bool single = true;
        // These units take one byte each in Shift-JIS; half-width katakana 0xFF71, for example,
        // becomes 0xB1. Only a run made up of them can go out as bytes.
        for (WORD i = 0; i < n && single; ++i)
            single = text[i] <= 0x7E || (text[i] >= 0xFF61 && text[i] <= 0xFF9F);
        if (!ShiftJisRun(text, n, w)) {
            for (WORD i = 0; i < n; ++i) {
                char mb[4] = {0};
                int m = WideCharToMultiByte(932, 0, &text[i], 1, mb, sizeof mb, NULL, NULL);
                w[i] = m == 2 ? (WORD)((BYTE)mb[0] << 8 | (BYTE)mb[1]) : (WORD)(BYTE)mb[0];
            }
        }
        if (single) {
            BYTE *b = (BYTE *)w;   // narrowed in place, front to back
            // Byte i never lies beyond word i, so going forward reads each word before it is
            // overwritten. Going backward would destroy words still to be read.
            for (WORD i = 0; i < n; ++i)
                b[i] = (BYTE)w[i];
            XL_Text(pe, FALSE, glyphIndex, TRUE, b, px, py, n);
        } else {
            XL_Text(pe, TRUE, glyphIndex, TRUE, w, px, py, n);
        }
    } else {
        // Symbol text keeps the low byte only: 0xF041 is sent as 0x0041.
        for (WORD i = 0; i < n; ++i)
            w[i] = cs == SYMBOL_CHARSET ? (WORD)(text[i] & 0xFF) : (WORD)text[i];
        XL_Text(pe, TRUE, glyphIndex, FALSE, w, px, py, n);
    }
    XlFreeMem(w);
    return true;
}

}  // namespace

// Adds up the bytes of the name. A leading '@' is skipped, so "@AB" and "AB" both give 65 + 66 =
// 131 and share a table row. The name must not be null.
DWORD SubstitutionKey(LPCSTR pszName)
{
    DWORD key = 0;
    const BYTE *p = (const BYTE *)pszName;
    if (*p == '@')
        ++p;
    for (; *p; ++p)
        key += *p;
    return key;
}

// Transforms an upright vector of the given height and takes its length, so rotation does not
// change the result. XF_LTOFX yields 28.4 fixed point, hence the division by 16.
LONG GetXformedFontHeight(FONTOBJ *pfo, XFORMOBJ *pxo, WORD height)
{
    if (!pxo)
        return 0;
    POINTL in = {0, -(LONG)height}, out = {0, 0};
    XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &in, &out);
    return (LONG)(IntHypot(out.x, out.y) / 16);
}

// Turns the transformed upright vector into whole degrees with integer arithmetic. A device vector
// of (-100, -100) gives q = 10000, an arctangent near 7854 and so 45 degrees.
SHORT GetTextAngle(FONTOBJ *pfo, XFORMOBJ *pxo, WORD height)
{
    if (!pxo)
        return 0;
    POINTL in = {0, -(LONG)height}, out = {0, 0};
    XFORMOBJ_bApplyXform(pxo, XF_LTOFX, 1, &in, &out);
    // 64 bits are needed: x * 10000 and the products in the loop, up to 6.4 billion, exceed a
    // LONG.
    LONGLONG x = out.x, y = out.y;
    if (y == 0)
        return 270;
    LONGLONG q = x * 10000 / y;
    // Beyond a ratio of 1 the reciprocal is used, which keeps q within 10000 either way; s
    // remembers that the result must be taken from a right angle.
    int s = q > 10000 ? 1 : (q < -10000 ? -1 : 0);
    if (s)
        q = 100000000LL / q;
    LONGLONG a = 0;
    // Continued fraction of the arctangent, worked from its innermost term outward, with values
    // scaled by 10000.
    for (LONGLONG k = 8; k >= 1; --k)
        a = k * k * q * q / (k * 20000 + 10000 + a);
    LONGLONG t = q * 10000 / (a + 10000);
    if (s < 0)
        t = -15707 - t;
    // One degree is about 174 ten-thousandths of a radian.
    LONGLONG d = t / 174;
    if (s > 0)
        d = 90 - d;
    // The ratio cannot tell opposite directions apart, so the signs of x and y choose the half
    // turn. For (200, -100) the steps give -63, and adding 360 makes 297.
    if (s < 0)
        d += (x > 0 && y < 0) ? 360 : 180;
    else if (x > 0 && y > 0)
        d += 180;
    else if (x > 0 && y < 0)
        d += 360;
    else if (x < 0 && y > 0)
        d += 180;
    return (SHORT)d;
}

// Returns 2 * n values, the x advances first and the y advances from index n, which the caller
// frees with XlFreeMem. Only the n - 1 steps between glyphs are computed. Null means no memory.
SHORT *BuildTextAdvances(XLTEXTCTX *ptc, FONTOBJ *pfo, STROBJ *pstro, SHORT angle)
{
    ULONG n = pstro->cGlyphs;
    SHORT *adv = (SHORT *)XlAllocMem((SIZE_T)(n ? n : 1) * 2 * sizeof(SHORT), TRUE);
    if (!adv || n < 2)
        return adv;
    bool owned;
    GLYPHPOS *gp = Positions(pstro, &owned);
    if (!gp) {
        XlFreeMem(adv);
        return NULL;
    }
    const FLONG all = SO_ZERO_BEARINGS | SO_CHAR_INC_EQUAL_BM_BASE | SO_MAXEXT_EQUAL_BM_SIDE;
    // Unless all three flags are set, the advances are the differences between neighbouring glyph
    // positions.
    if ((pstro->flAccel & all) != all) {
        for (ULONG i = 0; i + 1 < n; ++i) {
            adv[i] = (SHORT)Clamp16(gp[i + 1].ptl.x - gp[i].ptl.x);
            adv[n + i] = (SHORT)Clamp16(gp[i + 1].ptl.y - gp[i].ptl.y);
        }
    } else {
        // The glyphs' own advances along the text's angle.
        LONG A = ((angle % 360) + 360) % 360;
        int idx = (int)((A * 10) % 3600);
        double rad = idx / 10.0 * 3.14159265358979323846 / 180.0;
        // Sine and cosine in thousandths, without sign; the quadrant tests below put the signs
        // back.
        LONG c = (LONG)(1000.0 * cos(rad)), s = (LONG)(1000.0 * sin(rad));
        c = c < 0 ? -c : c;
        s = s < 0 ? -s : s;
        bool device = (pfo->flFontType & FO_TYPE_DEVICE) != 0;
        for (ULONG i = 0; i + 1 < n; ++i) {
            LONG w = 0;
            if (device) {
                GLYPHDATA gd;
                memset(&gd, 0, sizeof gd);
                if (QueryDevFontData(ptc->pDevFonts, ptc->pSet->nResoV, pfo, QFD_GLYPHANDBITMAP, gp[i].hg, &gd,
                                     NULL) != (LONG)FD_ERROR)
                    w = gd.fxD / 16;
            } else {
                HGLYPH hg = gp[i].hg;
                GLYPHDATA *pgd = NULL;
                if (FONTOBJ_cGetGlyphs(pfo, FO_HGLYPHS, 1, &hg, (PVOID *)&pgd) == 1 && pgd)
                    w = pgd->fxD / 16;
            }
            LONG x = c * w / 1000, y = s * w / 1000;
            // Device y grows downward, so text running up has negative y steps. At 90 degrees a
            // width of 20 gives x = 0 and y = -20.
            if (A >= 90 && A <= 270)
                x = -x;
            if (A >= 0 && A <= 180)
                y = -y;
            adv[i] = (SHORT)Clamp16(x);
            adv[n + i] = (SHORT)Clamp16(y);
        }
    }
    if (owned)
        XlFreeMem(gp);
    return adv;
}

// Clip and rectangles come first, then the font choice, any soft download, attributes, SetFont,
// cursor and text. A soft font must be downloaded before SetFont names it. When no font or memory
// is available the text is dropped and the call still returns TRUE.
BOOL RenderTextOut(XLTEXTCTX *ptc, SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix)
{
    XLENC *pe = ptc->pe;
    if (!pstro || !pfo)
        return TRUE;
    ApplyClipObj(pe, pco);
    // The opaque background first, then every extra rectangle (underline
    // and strike-out) over it: the array ends with an empty rectangle and
    // holds at most three.
    if (prclOpaque)
        FillRect(ptc, prclOpaque, pboOpaque, (BYTE)((mix >> 8) & 0xFF));
    for (const RECTL *r = prclExtra; r && r < prclExtra + kMaxExtraRects; ++r) {
        if (!r->left && !r->top && !r->right && !r->bottom)
            break;
        FillRect(ptc, r, pboFore, (BYTE)(mix & 0xFF));
    }
    PrepareFill(ptc, pboFore, kTextRop, false);

    Choice ch = ChooseFont(ptc, pstro, pfo);
    if (ch.kind == kNone)
        return TRUE;
    LONG a[4];
    SHORT angle = TextAngle(pfo, ch.ifi, a);
    XL_WriteOperator(pe, XLOP_NewPath);

    CHAR softName[64] = {0};
    if (ch.kind == kSoft) {
        ch.bitmap = ptc->pSet->nFontDownLoad == 2 || ch.vertical || ch.postscript;
        if (!DownloadSoft(ptc, ch, pstro, pfo, softName))
            return TRUE;
        // Bitmap glyphs (also those of a damaged font file) carry their own
        // weight, slant and size: no character attribute of an earlier
        // text applies to them.
        if (ch.bitmap) {
            XL_SetCharBoldValue(pe, 0);
            XL_SetCharShear(pe, 0, 0);
            XL_SetCharScale(pe, 1, 1);
            XL_SetCharAngle(pe, 0);
        }
    }
    XFORMOBJ *pxo = FONTOBJ_pxoGetXform(pfo);
    IFIMETRICS *own = FONTOBJ_pifi(pfo);
    if (!ch.bitmap && pxo && own)
        CharAttributes(pe, ch, pfo, angle, a);
    XL_SetCharAngle(pe, ch.bitmap ? 0 : angle);

    // SetFont when the font or its name changed.
    XLSETFONT sf;
    memset(&sf, 0, sizeof sf);
    if (ch.kind == kSoft) {
        memcpy(sf.szName, softName, sizeof sf.szName);
    } else if (ch.vertical) {
        sf.szName[0] = '@';
        memcpy(sf.szName + 1, ch.entry->szXLName, 15);
    } else {
        memcpy(sf.szName, ch.entry->szXLName, 16);
    }
    // SetFont is skipped while identity and name match what was last sent. An iUniq of 0
    // identifies no font, so it forces SetFont.
    if (ch.identity != pe->gs.dwTextState || pfo->iUniq == 0 ||
        strncmp(sf.szName, pe->gs.szFontName, sizeof sf.szName) != 0) {
        LONG size = own ? GetXformedFontHeight(pfo, pxo, (WORD)own->fwdUnitsPerEm) : 1;
        sf.wCharSize = (WORD)(size < 1 ? 1 : (size > 0xFFFF ? 0xFFFF : size));
        sf.wSymbolSet = ch.kind == kSoft ? 0 : ch.symbolSet;
        sf.wTen = 10;
        sf.wFixed = (WORD)(ch.ifi->jWinPitchAndFamily & 1);
        // Pixels to points: 100 pixels at 600 dots an inch are 12 points.
        sf.wPoints = (WORD)(ptc->pSet->nResoV > 0 ? sf.wCharSize * 72 / ptc->pSet->nResoV : 0);
        sf.wItalic = (WORD)(((pfo->flFontType & FO_SIM_ITALIC) || (ch.ifi->fsSelection & FM_SEL_ITALIC)) ? 1 : 0);
        sf.wWeight = ch.ifi->usWinWeight;
        XL_SetFont(pe, &sf);
        memcpy(pe->gs.szFontName, sf.szName, sizeof pe->gs.szFontName);
        pe->gs.dwTextState = ch.identity;
    }

    bool owned;
    GLYPHPOS *gp = Positions(pstro, &owned);
    if (gp) {
        // Only the first position is sent; the advances place the glyphs after it.
        XL_SetCursor(pe, gp[0].ptl.x, gp[0].ptl.y);
        if (owned)
            XlFreeMem(gp);
    }
    SHORT *adv = BuildTextAdvances(ptc, pfo, pstro, angle);
    if (!adv)
        return TRUE;
    // The count is passed on as a WORD, so longer text is cut to 65535 glyphs.
    WORD n = (WORD)(pstro->cGlyphs > 0xFFFF ? 0xFFFF : pstro->cGlyphs);
    SendText(ptc, ch, pstro, adv, n);
    XlFreeMem(adv);
    return TRUE;
}
