/* The graphics-state cache: what the device was last sent, per PDEV, so that
 * a writer whose value is already in force sends nothing. Lives in the
 * encoder's state record; the PDEV and graphics-state resets put it into
 * known states. */
#pragma once
#include "pdbase.h"

#define XLGS_NONE8   255        /* 8-bit fields: nothing sent since the reset */
#define XLGS_ROP_NONE 0xFFFFFFFF
#define XLGS_ROP_RESET 0x00FC008A /* raster operation after the PDEV reset (pattern or source) */

/* Source kinds of the brush and pen. */
#define XLSRC_NULL     1
#define XLSRC_GRAY     2
#define XLSRC_RGB      3
#define XLSRC_PATTERN  4        /* a selected pattern (brush only) */
#define XLSRC_PATDEF   5        /* a pattern just defined (brush only) */

/* Colour-space kinds (the space itself is the ColorSpace value). */
#define XLCS_PLAIN     1
#define XLCS_PALETTE   2

/* Line dash kinds. */
#define XLDASH_SOLID   1
#define XLDASH_ARRAY   2

typedef struct _XLGSCACHE {
    BYTE   byPaintTxMode;       /* 255 none */
    BYTE   bySourceTxMode;      /* 255 none */
    DWORD  dwRop3;              /* above 255: none */
    SHORT  sPenWidth;           /* -1 none */
    BYTE   byLineCapSent;       /* 255 until the pen code sent SetLineCap */
    BYTE   byLineJoinSent;      /* 255 until the pen code sent SetLineJoin */
    BYTE   byFillMode;
    DWORD  dwPageClip;          /* non-zero: the page clip is in force */
    BYTE   byClipMode;
    SHORT  sPatternId;
    DWORD  dwNewPattern;
    DWORD  dwLastPatColor;
    DWORD  dwLastPatBkColor;
    /* soft-font list of the job */
    WORD   wSoftFontCount;
    WORD   wSoftFontNext;
    void  *pSoftFonts;
    SHORT  sFoundFont;
    SHORT  sFoundGlyph;
    DWORD  dwTextState;
    FLOAT  fCharScaleX, fCharScaleY;
    FLOAT  fCharShearX, fCharShearY;
    FLOAT  fCharBold;
    CHAR   szFontName[64];
    DWORD  dwBeginCharSent;
    SHORT  sCharAngle;          /* -1 none */
    BYTE   byBrushKind;         /* XLSRC_*, 255 none */
    BYTE  *pBrushData;
    WORD   cbBrushData;
    BYTE   byBrushWhite;
    BYTE   byPenKind;           /* XLSRC_NULL/GRAY/RGB, 255 none */
    BYTE  *pPenData;
    WORD   cbPenData;
    BYTE   byPenWhite;
    BYTE   byCSKind;            /* XLCS_PLAIN/PALETTE, 255 none */
    BYTE   byColorSpace;        /* eGray or eRGB, 255 none */
    BYTE  *pPalette;
    WORD   cbPalette;
    BYTE   byPaletteWhite;
    WORD   cWhitePatterns;
    WORD  *pWhitePatterns;
    BYTE   byDashKind;          /* XLDASH_*, 255 none */
    WORD  *pDash;
    WORD   cDash;
    /* clip of the last drawing call */
    DWORD  dwClipId;
    LONG   rclClip[4];          /* left, top, right, bottom */
    BYTE   byClipDComplexity;
    BYTE   byClipFComplexity;
    BYTE   byClipIMode;
    BYTE   byClipOptions;
} XLGSCACHE;
