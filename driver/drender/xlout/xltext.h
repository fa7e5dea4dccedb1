/* Text of the PCL XL encoder: the font and text operators, the resident
 * device-font table, the job's soft-font list with TrueType and bitmap
 * downloads, the resident Japanese repertoire and the text output that
 * chooses between them.
 *
 * Like the rest of the encoder this layer writes only into the encoder's
 * state record (XLENC) and its sink. What the rendering control knows (the
 * job's text settings, the device-font table it keeps per PDEV, how a brush
 * and a pen are applied) is handed in through XLTEXTCTX. The control side:
 *   - makes the soft-font list with XL_CreateSoftFontList when the PDEV or
 *     its surface is enabled and at job start when it is missing, empties it
 *     with RemoveAllSoftFonts (escape, tab-sheet capture, job end, the
 *     graphics-state reset in bitmap-download mode) and frees it with
 *     XL_FreeSoftFontList when the PDEV or its surface is disabled;
 *   - loads the device-font table with LoadDevFonts after the PDEV's first
 *     event reset and frees it with FreeDevFonts;
 *   - answers DrvQueryFont, DrvQueryFontTree and DrvQueryFontData with
 *     QueryDevFont, QueryDevFontTree and QueryDevFontData, DrvTextOut with
 *     RenderTextOut, and frees a font's download context in DrvDestroyFont
 *     with XL_FreeFontContext. */
#pragma once
#include "xlout.h"

/* ---- attribute ids of fonts and text ---------------------------------------- */
enum {
    XLA_CharAngle = 0xA1, XLA_CharCode = 0xA2, XLA_CharDataSize = 0xA3, XLA_CharScale = 0xA4,
    XLA_CharShear = 0xA5, XLA_CharSize = 0xA6, XLA_FontHeaderLength = 0xA7, XLA_FontName = 0xA8,
    XLA_FontFormat = 0xA9, XLA_SymbolSet = 0xAA, XLA_TextData = 0xAB, XLA_XSpacingData = 0xAF,
    XLA_YSpacingData = 0xB0, XLA_CharBoldValue = 0xB1
};

/* ---- font and text operators ------------------------------------------------ */

/* What SetFont is built from; XL_SetFont sends the name, the size and the
 * symbol set. */
typedef struct _XLSETFONT {
    CHAR szName[64];            /* NUL-terminated */
    WORD wCharSize;             /* dots, at least 1 */
    WORD wSymbolSet;            /* 0 for a soft font */
    WORD wTen;                  /* 10 */
    WORD wFixed;                /* 1 for a fixed-pitch font */
    WORD wPoints;               /* size in points */
    WORD wItalic;
    WORD wWeight;
} XLSETFONT;

/* A TrueType character: bearing and advance as the font's big-endian bytes. */
typedef struct _XLTTCHAR {
    BYTE abLsb[2];
    BYTE abAdvance[2];
    DWORD dwFirst;              /* the font's default character: code 0xFFFF, glyph 0 */
    DWORD dwComponent;          /* a component of a composite: code 0xFFFF */
    WORD wGlyph;
} XLTTCHAR;

/* A bitmap character (class 0). */
typedef struct _XLBMCHAR {
    WORD wLeft, wTop;           /* offsets of the bitmap from the character origin */
    WORD wWidth, wHeight;       /* width padded to 32 pixels */
    WORD wRowPixels;            /* pixels in a row of the data passed (rows are whole bytes) */
} XLBMCHAR;

BOOL XL_SetFont(XLENC *pe, const XLSETFONT *psf);
BOOL XL_SetCharScale(XLENC *pe, FLOAT x, FLOAT y);
BOOL XL_SetCharShear(XLENC *pe, FLOAT x, FLOAT y);
BOOL XL_SetCharBoldValue(XLENC *pe, FLOAT v);
BOOL XL_SetCharAngle(XLENC *pe, SHORT angle);
/* pText: WORDs when bWide, else bytes; px, py: n advances or null. */
BOOL XL_Text(XLENC *pe, BOOL bWide, BOOL bGlyphIndex, BOOL bDbcs, const void *pText, const SHORT *px,
             const SHORT *py, WORD n);
BOOL XL_ReadFontHeader(XLENC *pe, const BYTE *pb, WORD cb);
/* A character of the soft font pszName: TrueType (bBitmap FALSE, ptt) or a
 * bitmap (pbm). FALSE (XLERR_LENGTH) for data too long for its header. */
BOOL XL_ReadChar(XLENC *pe, LPCSTR pszName, const BYTE *pb, DWORD cb, WORD code, const XLTTCHAR *ptt,
                 const XLBMCHAR *pbm, BOOL bBitmap);
BOOL XL_RemoveFont(XLENC *pe, LPCSTR pszName);

/* ---- the job's soft-font list ----------------------------------------------- */

#define XL_SOFTFONT_MAX 200         /* fonts of a job; the 201st takes the oldest slot */
#define XL_SOFTFONT_INITIAL 20      /* entries the list is made with */
#define XL_SOFTFONT_NONE 0xFFFF     /* no current entry or variant */

typedef struct _SOFTFONTVARIANT {
    DWORD dwKey;                /* 0 for an outline font; the font identity for a bitmap font */
    BYTE byStyle;               /* 4 bold italic, 2 italic, 1 bold, 0 */
    DWORD bGlyphIndex;
    DWORD adwSent[2048];        /* one bit a 16-bit code, 0x80000000 >> (c % 32) in word c / 32 */
} SOFTFONTVARIANT;

typedef struct _SOFTFONTENTRY {
    CHAR szFontName[64];
    WORD cVariants;
    SOFTFONTVARIANT **ppVariants;
} SOFTFONTENTRY;

/* Makes the list anew with 20 empty entries (an existing one is freed
 * without RemoveFont), nothing registered or current and the last font
 * forgotten; FALSE without memory (no list). */
BOOL XL_NewSoftFontList(XLGSCACHE *gs);
/* Frees the list without RemoveFont. */
void XL_DropSoftFontList(XLGSCACHE *gs);
BOOL XL_CreateSoftFontList(XLENC *pe);
/* Frees the list without RemoveFont. */
void XL_FreeSoftFontList(XLENC *pe);
/* RemoveFont for every soft font of the list, all freed, the list empty and
 * the last font forgotten. */
BOOL RemoveAllSoftFonts(XLENC *pe);

/* "BP" and the identity as 8 decimal digits, then the family, cut to 63. */
BOOL BuildSoftFontName(DWORD dwIdentity, LPCSTR pszFamily, CHAR (*pszOut)[64]);
/* TRUE when the soft font (and variant) is already registered; FALSE when
 * it was just registered (the caller sends the header) or could not be. */
BOOL FindOrAddSoftFont(XLENC *pe, LPCSTR pszFamily, DWORD cbFamily, DWORD dwIdentity, BYTE byStyle,
                       BOOL bGlyphIndex, BOOL bBitmap);
BOOL AddSoftFont(XLENC *pe, LPCSTR pszFamily, DWORD cbFamily, DWORD dwIdentity, BYTE byStyle,
                 BOOL bGlyphIndex, WORD wEntry, BOOL bBitmap);
/* TRUE when c was sent for the current variant; otherwise marks it. */
BOOL TestAndMarkGlyphSent(XLENC *pe, WCHAR c);
/* The current soft font's name, or null. */
LPCSTR XL_CurrentSoftFontName(XLENC *pe);

/* ---- TrueType soft fonts ------------------------------------------------------ */

/* A font file as the engine hands it out, and where the font's offset table
 * lies in it (inside a collection). Every read of the file is checked
 * against cb. */
typedef struct _XLTTIMAGE {
    const BYTE *pb;
    DWORD cb;
    DWORD dwBase;               /* offset of the font's offset table */
} XLTTIMAGE;

/* Per-FONTOBJ download context (FONTOBJ.pvConsumer), freed in
 * DrvDestroyFont by XL_FreeFontContext. */
typedef struct _TTDOWNLOADINFO {
    DWORD bReady;               /* 1 once head and maxp have been read */
    BYTE *pCmap;                /* copy of the first format-4 subtable */
    WORD wSegCount;
    WORD wSegCountX2;
    WORD wStartCountAt;
    WORD wEndCountAt;
    WORD wIdDeltaAt;
    WORD wIndexToLocFormat;
    WORD wNumGlyphs;
    DWORD dwCmapAt;
    DWORD dwLocaAt;
    DWORD dwGlyfAt;
    WORD wEncodingId;
    WORD wNumberOfHMetrics;
    DWORD dwHmtxAt;
    /* checked once: the file's tables, loca, every glyph and composite */
    DWORD dwChecked;            /* 0 not yet, 1 sound, 2 damaged: bitmap glyphs instead */
    DWORD cbCmap;
    DWORD cbLoca, cbGlyf, cbHmtx;
    DWORD dwFileBase;           /* offset table of the font the context describes */
} TTDOWNLOADINFO;

void XL_FreeFontContext(FONTOBJ *pfo);

/* Offset of the font's offset table in a collection ("ttcf"); 0 for a
 * single font or a damaged collection header. */
DWORD FindTtcFontOffset(FONTOBJ *pfo, const BYTE *pb, DWORD cb);
/* The table's length (0 when absent or not inside the file); with a
 * buffer, copies cbCopy bytes from the table's start plus dwOffset (FALSE
 * result 0 when they are not inside the table and the file). */
DWORD GetTrueTypeTable(const XLTTIMAGE *pimg, DWORD tag, DWORD dwOffset, BYTE *pOut, DWORD cbCopy);
/* T: the six global tables' lengths, each rounded up to 4. */
DWORD GetGtTablesSize(const XLTTIMAGE *pimg);
/* TRUE when the font file can be sent as a soft font: every table the
 * download reads lies inside the file, loca lies inside glyf and climbs,
 * every glyph's header and composite components are inside its data with
 * indexes below numGlyphs and a bounded nesting, every piece fits its
 * length field, and a format-4 cmap is there. Keeps the answer in the
 * context. */
BOOL CheckTrueTypeFont(FONTOBJ *pfo, const XLTTIMAGE *pimg);
/* BeginFontHeader, the header pieces and EndFontHeader; pimg null for a
 * bitmap font. */
BOOL DownloadSoftFontHeader(XLENC *pe, FONTOBJ *pfo, LPCSTR pszName, const XLTTIMAGE *pimg, BOOL bBitmap);
/* Glyph index of c through the context's format-4 cmap (0: none). */
WORD TrueTypeGlyphIndex(TTDOWNLOADINFO *pti, WCHAR c);
BOOL DownloadTrueTypeGlyph(XLENC *pe, FONTOBJ *pfo, LPCSTR pszName, WCHAR c, WORD hg, BOOL bFirst,
                           const XLTTIMAGE *pimg, BOOL bGlyphIndex);

/* ---- bitmap glyphs -------------------------------------------------------------- */

/* The characters of the text not yet sent, as bitmaps of the font at its
 * size; glyph positions from the STROBJ (or its enumeration). */
BOOL DownloadBitmapGlyphs(XLENC *pe, FONTOBJ *pfo, STROBJ *pstro, LPCSTR pszName, const WCHAR *pwc);

/* ---- resident Japanese repertoire ----------------------------------------------- */

BOOL IsResidentJapaneseChar(WCHAR c);

/* ---- device fonts ---------------------------------------------------------------- */

#define XL_DEVFONT_RT_IFI 259   /* IFIMETRICS resources of the resident font module */
#define XL_DEVFONT_RT_GLYPHSET 260

typedef struct _DEVFONTENTRY {
    IFIMETRICS *pIfi;           /* adjusted copy */
    FD_GLYPHSET *pGlyphSet;     /* or null */
    XFORML xform;               /* last seen by QueryDevFontData */
    WORD cbWidths;
    WORD *pWidths;              /* from chFirstChar, font units; null for fixed pitch */
    CHAR szXLName[20];          /* 16 characters, 0, the 3 bytes after the name */
    WORD wSymbolSet;
    BYTE bSimBold;
    BYTE bSimItalic;
} DEVFONTENTRY;

typedef struct _XLDEVFONTS {
    DEVFONTENTRY *pEntries;     /* null: no table */
    WORD cEntries;              /* byDevFontNum */
} XLDEVFONTS;

/* Fills the table from the resident font module's type-259 resources
 * (hModule from EngLoadModule; null leaves every entry empty). */
void LoadDevFonts(XLDEVFONTS *pdf, HANDLE hModule, BYTE byDevFontNum);
void FreeDevFonts(XLDEVFONTS *pdf);
/* At module unload: the glyph set the ANSI and symbol fonts share. */
void FreeSharedGlyphSets(void);
IFIMETRICS *QueryDevFont(XLDEVFONTS *pdf, ULONG iFace);
PVOID QueryDevFontTree(XLDEVFONTS *pdf, ULONG iFace, ULONG iMode);
LONG QueryDevFontData(XLDEVFONTS *pdf, LONG nResoV, FONTOBJ *pfo, ULONG iMode, HGLYPH hg, GLYPHDATA *pgd,
                      FD_DEVICEMETRICS *pdm);

/* ---- text output ----------------------------------------------------------------- */

#define XL_SUBFONT_ROWS 27

/* The job's settings that text output reads. */
typedef struct _XLTEXTSETTINGS {
    LONG nTTFont;               /* non-zero: never substitute */
    LONG nFontDownLoad;         /* 2: soft fonts as bitmaps */
    WORD wSubFontEntryNum;      /* substitution rows (at most 27 are read) */
    DWORD adwSubKey[XL_SUBFONT_ROWS];     /* byte sum of each row's TrueType name */
    BYTE abySubFamily[XL_SUBFONT_ROWS];   /* each row's resident family 1-32 */
    LONG nResoH, nResoV;        /* dots per inch */
    BOOL bWmkBkGrnd;            /* WmkInfo.bBkGrnd */
    LONG nWmkDrawType;          /* the description's "Watermark_DrawType" */
} XLTEXTSETTINGS;

/* How the rendering control applies a brush and a pen (the encoder's
 * brush and pen writers); pfnRealizeBrush may be null. */
typedef struct _XLTEXTOPS {
    BOOL (*pfnApplyBrush)(XLENC *pe, BRUSHOBJ *pbo, DWORD dwMode);
    BOOL (*pfnApplyPen)(XLENC *pe, LINEATTRS *pla, BRUSHOBJ *pbo, XFORMOBJ *pxo, DWORD dwMode);
    BOOL (*pfnRealizeBrush)(void *pvCtx, BRUSHOBJ *pbo);
    void *pvCtx;
} XLTEXTOPS;

typedef struct _XLTEXTCTX {
    XLENC *pe;
    const XLTEXTSETTINGS *pSet;
    XLDEVFONTS *pDevFonts;
    XLTEXTOPS ops;
} XLTEXTCTX;

BOOL RenderTextOut(XLTEXTCTX *ptc, SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                   RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
LONG GetXformedFontHeight(FONTOBJ *pfo, XFORMOBJ *pxo, WORD height);
SHORT GetTextAngle(FONTOBJ *pfo, XFORMOBJ *pxo, WORD height);
/* 2 x cGlyphs SHORTs (x advances, then y), freed with XlFreeMem; null
 * without memory. */
SHORT *BuildTextAdvances(XLTEXTCTX *ptc, FONTOBJ *pfo, STROBJ *pstro, SHORT angle);
/* Byte-sum key of an ANSI face name (a leading '@' is skipped). */
DWORD SubstitutionKey(LPCSTR pszName);
