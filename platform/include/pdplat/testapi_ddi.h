/* Test API: graphics-engine objects.
 *
 * Tests (and the printing host) build the engine objects a drawing handler
 * receives.  They are engine objects in every respect: the driver reads
 * their public fields and calls the engine services on them as it would on
 * Windows, and the engine's drawing simulations take them. */
#pragma once
#include <winddi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An empty path (no records). Free it with PdPathFree (or EngDeletePath). */
PDAPI PATHOBJ *PdPathCreate(void);
/* Appends one record exactly as given (flags, points). FALSE without memory. */
PDAPI BOOL PdPathAddRecord(PATHOBJ *ppo, FLONG flags, const POINTFIX *pptfx, ULONG count);
/* Figures built the way the engine records them. MoveTo begins a sub-path
 * (a PD_BEGINSUBPATH record holding the start point; an open figure is ended
 * first). PolyLineTo and PolyBezierTo (count a multiple of 3, PD_BEZIERS) add
 * to the begin record while it holds the start point alone, else make a
 * record of their own. EndFigure sets PD_ENDSUBPATH on the figure's last
 * record, with PD_CLOSEFIGURE when bClose. */
PDAPI BOOL PdPathMoveTo(PATHOBJ *ppo, FIX x, FIX y);
PDAPI BOOL PdPathPolyLineTo(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count);
PDAPI BOOL PdPathPolyBezierTo(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count);
PDAPI BOOL PdPathEndFigure(PATHOBJ *ppo, BOOL bClose);
/* Number of records of the path. */
PDAPI ULONG PdPathRecordCount(const PATHOBJ *ppo);
PDAPI VOID PdPathFree(PATHOBJ *ppo);

/* A clip object with the given complexity and rectangles (right and bottom
 * exclusive). iUniq as given; rclBounds the union of the rectangles (all 0
 * without any); iFComplexity FC_RECT for one rectangle, FC_RECT4 for up to
 * four, else FC_COMPLEX; iMode TC_RECTANGLES; fjOptions 0. The rectangles,
 * as listed, are what CLIPOBJ_bEnum gives and CLIPOBJ_ppoGetPath outlines
 * (the caller lists a region's rectangles); the engine's drawing clips to
 * their union. */
PDAPI CLIPOBJ *PdClipCreate(ULONG iUniq, BYTE iDComplexity, const RECTL *prcl, ULONG count);
/* A clip object of the region the rectangles cover together, as the engine
 * makes them: the region's banded rectangles (top to bottom, left to right;
 * none overlap); DC_TRIVIAL when empty, DC_RECT for one rectangle, else
 * DC_COMPLEX. */
PDAPI CLIPOBJ *PdClipCreateRegion(ULONG iUniq, const RECTL *prcl, ULONG count);
/* Makes the clip's region path (what CLIPOBJ_ppoGetPath copies) a copy of the
 * given path instead of the rectangles' outlines; iMode becomes TC_PATHOBJ. */
PDAPI BOOL PdClipSetPath(CLIPOBJ *pco, const PATHOBJ *ppo);
/* Number of paths of this clip handed out by CLIPOBJ_ppoGetPath and not yet
 * released with EngDeletePath. */
PDAPI ULONG PdClipPathsOutstanding(const CLIPOBJ *pco);
PDAPI VOID PdClipFree(CLIPOBJ *pco);

/* ---- devices and surfaces ---- */

/* A device of a driver whose handlers are the given table (DRVFN entries as
 * the driver lists them).  The engine calls DrvRealizeBrush and DrvCopyBits
 * through it for surfaces associated with the device. */
PDAPI HDEV PdEngCreateDevice(const DRVFN *pdrvfn, ULONG c);
/* What DrvEnablePDEV gave: the PDEV, the default palette (the colours of
 * the device's surfaces) and the GDIINFO (style steps of cosmetic lines). */
PDAPI BOOL PdEngSetDevicePdev(HDEV hdev, DHPDEV dhpdev, HPALETTE hpalDefault, const GDIINFO *pgdi);
PDAPI BOOL PdEngDeleteDevice(HDEV hdev);
/* Gives a surface colours of its own (an engine palette; null: the device's). */
PDAPI BOOL PdEngSurfaceSetPalette(HSURF hsurf, HPALETTE hpal);
/* What EngAssociateSurface, EngMarkBandingSurface and EngLockSurface recorded. */
PDAPI FLONG PdEngSurfaceHooks(HSURF hsurf);
PDAPI BOOL PdEngSurfaceIsBanding(HSURF hsurf);
PDAPI ULONG PdEngSurfaceLocks(HSURF hsurf);
/* Writes an engine bitmap as an RGB PNG in the colours its palette gives. */
PDAPI BOOL PdEngSurfaceWritePng(HSURF hsurf, const char *path);

/* ---- colour translation, brushes, transforms ---- */

/* A translation between two engine palettes: XO_TRIVIAL for the same
 * colours, XO_TABLE from an indexed palette, else value by value. */
PDAPI XLATEOBJ *PdXlateCreate(HPALETTE hpalSrc, HPALETTE hpalDst);
/* A table translation (XO_TABLE) of cEntries destination values. */
PDAPI XLATEOBJ *PdXlateCreateTable(const ULONG *pulTable, ULONG cEntries);
PDAPI XLATEOBJ *PdXlateCreateTrivial(void);
PDAPI VOID PdXlateFree(XLATEOBJ *pxlo);

/* Brushes drawing on the target surface (whose device realizes them).
 * Solid: a device value and the colour it was asked as.  Hatch: an HS_
 * style with the device values of its lines and of the gaps; the driver's
 * DrvRealizeBrush gets an 8 x 8 1-bpp pattern (1 on the lines) and a
 * two-entry table {gaps, lines}.  Pattern: a copy of the bitmap and of the
 * translation to device values. */
PDAPI BRUSHOBJ *PdBrushCreateSolid(SURFOBJ *target, ULONG iSolidColor, COLORREF logColor);
PDAPI BRUSHOBJ *PdBrushCreateHatch(SURFOBJ *target, ULONG iHatch, ULONG foreValue, ULONG backValue);
PDAPI BRUSHOBJ *PdBrushCreatePattern(SURFOBJ *target, SURFOBJ *psoPattern, XLATEOBJ *pxlo);
PDAPI VOID PdBrushFree(BRUSHOBJ *pbo);

PDAPI XFORMOBJ *PdXformCreate(const XFORML *pxform);
PDAPI VOID PdXformFree(XFORMOBJ *pxo);

/* ---- fonts and text ---- */

/* A font object of the font the platform's font mapper realizes for the
 * logical font (device units at dpi).  flFontType gets the font's type and
 * simulations, ORed with flFontTypeExtra.  Its transform maps font units
 * (y down) to device pixels. */
PDAPI FONTOBJ *PdFontCreate(const LOGFONTW *plf, LONG dpi, FLONG flFontTypeExtra);
PDAPI VOID PdFontFree(FONTOBJ *pfo);
/* The glyphs of a text in that font with their origins: the first at
 * (x, y) on the baseline, each next one the font's advance (or pdx[i],
 * one entry per character) further along the baseline.  With
 * SO_GLYPHINDEX_TEXTOUT in flAccelExtra the characters are glyph indexes.
 * codePage is what STROBJ_dwGetCodePage answers. */
PDAPI STROBJ *PdStrCreate(FONTOBJ *pfo, LPCWSTR pwsz, ULONG cwc, LONG x, LONG y, const LONG *pdx,
                          FLONG flAccelExtra, DWORD codePage);
/* How the positions are handed out: cBatch a STROBJ_bEnum call (0: all at
 * once), and whether STROBJ.pgp holds them all (else it is null). */
PDAPI BOOL PdStrSetEnumeration(STROBJ *pstro, ULONG cBatch, BOOL bGivePgp);
PDAPI VOID PdStrFree(STROBJ *pstro);

#ifdef __cplusplus
}
#endif
