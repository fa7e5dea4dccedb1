/* Graphics-DDI names of the stand-in platform: the records a printer driver
 * and the graphics engine exchange, the engine objects a driver's handlers
 * receive, and the engine services that work on them.
 *
 * Every engine object hands the driver a pointer to its public part; the
 * engine keeps its private state behind it, so a driver only ever reads the
 * fields declared here and calls the services for the rest.  The records
 * have the 64-bit Windows layout (sizes and offsets are checked where the
 * driver includes them, against the system headers in the Windows build). */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/gdi32.h"

/* ---- Basic types ------------------------------------------------------- */

typedef ULONG FLONG;
typedef ULONG MIX;          /* foreground ROP2 in the low byte, background in the next */
typedef ULONG ROP4;         /* foreground ROP3 in the low byte (mask bit 1), background in the high byte */
typedef ULONG HGLYPH;
typedef LONG PTRDIFF;       /* byte offsets inside variable-size records */
typedef SHORT FWORD;        /* font design units */
typedef LONG LDECI4;        /* a number times 10,000 */
typedef FLOAT FLOATL;
typedef USHORT COLOR16;

typedef union _FLOAT_LONG {
    FLOATL e;
    LONG l;
} FLOAT_LONG, *PFLOAT_LONG;

DECLARE_HANDLE(HSURF);
DECLARE_HANDLE(DHSURF);
DECLARE_HANDLE(DHPDEV);
DECLARE_HANDLE(HDEV);

typedef LONG_PTR (APIENTRY *PFN)(void);

#define DDI_ERROR 0xFFFFFFFF
#define HGLYPH_INVALID ((HGLYPH)-1)

/* A point in 28.4 fixed point: the low 4 bits are the fraction. */
typedef struct _POINTFIX {
    FIX x;
    FIX y;
} POINTFIX, *PPOINTFIX;

typedef struct _RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
} RECTFX, *PRECTFX;

typedef struct _POINTE {
    FLOATL x;
    FLOATL y;
} POINTE, *PPOINTE;

/* A point whose coordinates are 28.36 fixed point: the high parts hold the
 * 28.4 value, the low parts the rest of the fraction. */
typedef struct _POINTQF {
    LARGE_INTEGER x;
    LARGE_INTEGER y;
} POINTQF, *PPOINTQF;

/* x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy */
typedef struct _XFORML {
    FLOATL eM11;
    FLOATL eM12;
    FLOATL eM21;
    FLOATL eM22;
    FLOATL eDx;
    FLOATL eDy;
} XFORML, *PXFORML;

typedef struct _FD_XFORM {
    FLOATL eXX;
    FLOATL eXY;
    FLOATL eYX;
    FLOATL eYY;
} FD_XFORM, *PFD_XFORM;

/* ---- Records the graphics functions share with gdi32 ------------------- */
/* (TRIVERTEX, GRADIENT_RECT, GRADIENT_TRIANGLE, the stretch modes and the
 * hatch styles are gdi32's.) */

#define HS_DDI_MAX 6  /* hatch styles HS_HORIZONTAL .. HS_DIAGCROSS come from gdi32 */

#ifndef TC_OP_CHARACTER
#define TC_OP_CHARACTER 0x00000001
#define TC_CR_90 0x00000008
#define TC_CR_ANY 0x00000010
#define TC_IA_ABLE 0x00000400
#define TC_RA_ABLE 0x00002000
#endif

#ifndef CA_NEGATIVE
#define CA_NEGATIVE 0x0001
#define CA_LOG_FILTER 0x0002

/* Colour adjustment of halftoned output (gammas and references x 10,000). */
typedef struct tagCOLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
} COLORADJUSTMENT, *PCOLORADJUSTMENT, *LPCOLORADJUSTMENT;
#endif

/* ---- Device description: GDIINFO, DEVINFO, halftone data -------------- */

typedef struct _CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
} CIECHROMA;

typedef struct _COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
} COLORINFO, *PCOLORINFO;

typedef struct _DEVHTINFO {
    DWORD HTFlags;
    DWORD HTPatternSize;
    DWORD DevPelsDPI;
    COLORINFO ColorInfo;
} DEVHTINFO, *PDEVHTINFO;

/* GDIINFO.flHTFlags */
#define HT_FLAG_SQUARE_DEVICE_PEL 0x00000001
#define HT_FLAG_HAS_BLACK_DYE 0x00000002
#define HT_FLAG_ADDITIVE_PRIMS 0x00000004

/* GDIINFO.ulHTOutputFormat */
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7

/* GDIINFO.ulPrimaryOrder */
#define PRIMARY_ORDER_ABC 0

#define GDI_DRIVER_VERSION 0x4000

/* What a device is: filled by DrvEnablePDEV into a buffer of the engine's. */
typedef struct _GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;       /* printable width in millimetres */
    ULONG ulVertSize;
    ULONG ulHorzRes;        /* printable width in pixels */
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;        /* a style unit of a cosmetic line is */
    LONG yStyleStep;        /* denStyleStep / xStyleStep (or yStyleStep) pixels */
    LONG denStyleStep;
    POINTL ptlPhysOffset;   /* printable area's offset on the paper, pixels */
    SIZEL szlPhysSize;      /* paper size in pixels */
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
} GDIINFO, *PGDIINFO;

/* DEVINFO.flGraphicsCaps */
#define GCAPS_BEZIERS 0x00000001
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_HIGHRESTEXT 0x00040000
#define GCAPS_PALMANAGED 0x00080000
#define GCAPS_FORCEDITHER 0x00800000
#define GCAPS_GRAY16 0x01000000
#define GCAPS_ICM 0x02000000
#define GCAPS_CMYKCOLOR 0x04000000

/* What the engine may do on a device: filled by DrvEnablePDEV. */
typedef struct tagDEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;           /* device fonts the engine may ask for */
    ULONG iDitherFormat;    /* BMF_ format of dithered brushes */
    USHORT cxDither;
    USHORT cyDither;
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
} DEVINFO, *PDEVINFO;

/* One entry of a driver's function table. */
typedef struct _DRVFN {
    ULONG iFunc;            /* INDEX_Drv* */
    PFN pfn;
} DRVFN, *PDRVFN;

typedef struct tagDRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN *pdrvfn;
} DRVENABLEDATA, *PDRVENABLEDATA;

/* Function indexes of DRVFN.iFunc */
#define INDEX_DrvEnablePDEV 0L
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvDestroyFont 43L
#define INDEX_DrvQueryTrueTypeTable 48L
#define INDEX_DrvQueryTrueTypeOutline 49L
#define INDEX_DrvGetTrueTypeFile 50L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvQuerySpoolType 62L
#define INDEX_DrvGradientFill 68L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_DrvPlgBlt 70L
#define INDEX_DrvAlphaBlend 71L
#define INDEX_DrvTransparentBlt 74L

/* EngAssociateSurface: the drawing calls the driver takes on a surface. */
#define HOOK_BITBLT 0x00000001
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000

/* DrvEndDoc */
#define ED_ABORTDOC 0x00000001

/* ---- Surfaces ------------------------------------------------------------ */

/* SURFOBJ.iBitmapFormat */
#define BMF_1BPP 1L
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
#define BMF_4RLE 7L
#define BMF_8RLE 8L
#define BMF_JPEG 9L
#define BMF_PNG 10L

/* SURFOBJ.fjBitmap and EngCreateBitmap flags */
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020
#define BMF_WINDOW_BLT 0x0040

/* SURFOBJ.iType */
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

typedef struct _SURFOBJ {
    DHSURF dhsurf;          /* the driver's own handle of a device-managed surface */
    HSURF hsurf;
    DHPDEV dhpdev;          /* the PDEV of the device the surface is associated with */
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;           /* bytes of the bits (engine bitmaps) */
    PVOID pvBits;           /* lowest address of the bits */
    PVOID pvScan0;          /* first (top) scan line */
    LONG lDelta;            /* bytes from one scan line to the next; negative bottom-up */
    ULONG iUniq;            /* changes whenever the engine draws on the surface */
    ULONG iBitmapFormat;    /* BMF_ */
    USHORT iType;           /* STYPE_ */
    USHORT fjBitmap;        /* BMF_TOPDOWN ... */
} SURFOBJ, *PSURFOBJ;

/* ---- Palettes and colour translation ------------------------------------- */

/* EngCreatePalette modes */
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004   /* colour words 0x00BBGGRR */
#define PAL_BGR 0x00000008   /* colour words 0x00RRGGBB */
#define PAL_CMYK 0x00000010

/* XLATEOBJ.flXlate */
#define XO_TRIVIAL 0x00000001
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020

/* XLATEOBJ_cGetPalette */
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5

typedef struct _XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;        /* PAL_ mode of the source palette */
    USHORT iDstType;
    ULONG cEntries;         /* entries of pulXlate (XO_TABLE) */
    ULONG *pulXlate;        /* destination value of each source index */
} XLATEOBJ, *PXLATEOBJ;

/* ---- Brushes ------------------------------------------------------------- */

/* BRUSHOBJ.flColorType */
#define BR_DEVICE_ICM 0x00000001
#define BR_HOST_ICM 0x00000002
#define BR_CMYKCOLOR 0x00000004
#define BR_ORIGCOLOR 0x00000008

typedef struct _BRUSHOBJ {
    ULONG iSolidColor;      /* device colour of a solid brush; 0xFFFFFFFF for others */
    PVOID pvRbrush;         /* the driver's realization, once made */
    FLONG flColorType;
} BRUSHOBJ, *PBRUSHOBJ;

/* ---- Transforms ---------------------------------------------------------- */

/* XFORMOBJ_iGetXform */
#define GX_IDENTITY 0L
#define GX_OFFSET 1L
#define GX_SCALE 2L
#define GX_GENERAL 3L

/* XFORMOBJ_bApplyXform modes */
#define XF_LTOL 0L          /* POINTL in, POINTL out */
#define XF_INV_LTOL 1L      /* the inverse, POINTL to POINTL */
#define XF_LTOFX 2L         /* POINTL in, POINTFIX out */
#define XF_INV_FXTOL 3L     /* the inverse, POINTFIX in, POINTL out */

typedef struct _XFORMOBJ {
    ULONG ulReserved;
} XFORMOBJ, *PXFORMOBJ;

/* ---- Paths ------------------------------------------------------------- */

/* PATHOBJ.fl */
#define PO_BEZIERS          0x00000001
#define PO_ELLIPSE          0x00000002
#define PO_ALL_INTEGERS     0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

typedef struct _PATHOBJ {
    FLONG fl;        /* PO_ flags */
    ULONG cCurves;   /* lines and Bezier curves in the path */
} PATHOBJ, *PPATHOBJ;

/* PATHDATA.flags: what one enumerated record of a path is. */
#define PD_BEGINSUBPATH 0x00000001  /* first record of a sub-path: its first point starts it */
#define PD_ENDSUBPATH   0x00000002  /* last record of a sub-path */
#define PD_RESETSTYLE   0x00000004  /* the line style restarts with this sub-path */
#define PD_CLOSEFIGURE  0x00000008  /* with PD_ENDSUBPATH: the sub-path is closed */
#define PD_BEZIERS      0x00000010  /* the points are Bezier control points, three a curve */
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

typedef struct _PATHDATA {
    FLONG flags;
    ULONG count;        /* points in the record */
    POINTFIX *pptfx;    /* engine memory, valid until the next call on the path */
} PATHDATA, *PPATHDATA;

/* EngFillPath and EngStrokeAndFillPath */
#define FP_ALTERNATEMODE 1L
#define FP_WINDINGMODE 2L

/* LINEATTRS.fl */
#define LA_GEOMETRIC 0x00000001
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008

/* LINEATTRS.iJoin */
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L

/* LINEATTRS.iEndCap */
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

/* The pen of a stroke.  A cosmetic line (no LA_GEOMETRIC) is one pixel wide
 * and its style entries (pstyle, l) count style units; a geometric line has
 * a width and style entries (e) in world units. */
typedef struct _LINEATTRS {
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;           /* entries in pstyle: dash, gap, dash, ... */
    PFLOAT_LONG pstyle;
    FLOAT_LONG elStyleState;
} LINEATTRS, *PLINEATTRS;

/* ---- Clip objects ------------------------------------------------------ */

/* CLIPOBJ.iDComplexity */
#define DC_TRIVIAL 0   /* nothing to clip against */
#define DC_RECT    1   /* one rectangle: rclBounds */
#define DC_COMPLEX 3   /* a region: enumerate it */

/* CLIPOBJ.iFComplexity */
#define FC_RECT    1
#define FC_RECT4   2
#define FC_COMPLEX 3

/* CLIPOBJ.iMode */
#define TC_RECTANGLES 0
#define TC_PATHOBJ    2

/* CLIPOBJ.fjOptions */
#define OC_BANK_CLIP 1

typedef struct _CLIPOBJ {
    ULONG iUniq;          /* 0, or an id that stays the same while the region does */
    RECTL rclBounds;      /* bounds of the region, right and bottom exclusive */
    BYTE  iDComplexity;
    BYTE  iFComplexity;
    BYTE  iMode;
    BYTE  fjOptions;
} CLIPOBJ, *PCLIPOBJ;

/* CLIPOBJ_cEnumStart */
#define CT_RECTANGLES 0
#define CD_RIGHTDOWN  0x00000000
#define CD_LEFTDOWN   0x00000001
#define CD_LEFTWARDS  0x00000001
#define CD_RIGHTUP    0x00000002
#define CD_UPWARDS    0x00000002
#define CD_LEFTUP     0x00000003
#define CD_ANY        0x00000004

/* What CLIPOBJ_bEnum fills: a count and that many rectangles. */
typedef struct _ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
} ENUMRECTS;

/* ---- Fonts ----------------------------------------------------------------- */

/* IFIMETRICS.flInfo */
#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_TECH_MM 0x00004000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_STROKES 0x00010000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_DSIG 0x00040000
#define FM_INFO_RIGHT_HANDED 0x00080000
#define FM_INFO_INTEGRAL_SCALING 0x00100000
#define FM_INFO_90DEGREE_ROTATIONS 0x00200000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00400000
#define FM_INFO_DO_NOT_ENUMERATE 0x00800000
#define FM_INFO_ISOTROPIC_SCALING_ONLY 0x01000000
#define FM_INFO_ANISOTROPIC_SCALING_ONLY 0x02000000
#define FM_INFO_TECH_CFF 0x04000000
#define FM_INFO_FAMILY_EQUIV 0x08000000
#define FM_INFO_DBCS_FIXED_PITCH 0x10000000
#define FM_INFO_NONNEGATIVE_AC 0x20000000
#define FM_INFO_IGNORE_TC_RA_ABLE 0x40000000
#define FM_INFO_TECH_TYPE1 0x80000000

/* IFIMETRICS.fsSelection */
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

/* IFIMETRICS.fsType */
#define FM_TYPE_LICENSED 0x0002
#define FM_READONLY_EMBED 0x0004
#define FM_EDITABLE_EMBED 0x0008
#define FM_NO_EMBEDDING FM_TYPE_LICENSED

typedef struct _FONTSIM {
    PTRDIFF dpBold;         /* offsets of FONTDIFF records from this record */
    PTRDIFF dpItalic;
    PTRDIFF dpBoldItalic;
} FONTSIM, *PFONTSIM;

typedef struct _FONTDIFF {
    BYTE jReserved1;
    BYTE jReserved2;
    BYTE jReserved3;
    BYTE bWeight;
    USHORT usWinWeight;
    USHORT fsSelection;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    POINTL ptlCaret;
} FONTDIFF, *PFONTDIFF;

/* A font's description for the engine.  The name members are byte offsets
 * from the start of the record to UTF-16 strings that follow it. */
typedef struct _IFIMETRICS {
    ULONG cjThis;           /* the record with its strings */
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;      /* tenths of a degree */
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    ULONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;       /* font units, y up: top is the highest point */
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
    PVOID Align;            /* 64-bit alignment of the strings that follow */
} IFIMETRICS, *PIFIMETRICS;

/* FONTOBJ.flFontType */
#define FO_TYPE_RASTER 0x00000001
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000
#define FO_NOCLEARTYPE 0x02000000

/* FONTOBJ_cGetGlyphs modes (and DrvGetGlyphMode answers) */
#define FO_HGLYPHS 0L
#define FO_GLYPHBITS 1L
#define FO_PATHOBJ 2L

/* A realized font as a drawing call hands it over. */
typedef struct _FONTOBJ {
    ULONG iUniq;            /* the same for every call with this font and size */
    ULONG iFace;            /* device fonts: 1-based face index */
    ULONG cxMax;            /* widest glyph in pixels */
    FLONG flFontType;
    ULONG_PTR iTTUniq;      /* the same for every size of one TrueType file */
    ULONG_PTR iFile;
    SIZE sizLogResPpi;      /* device resolution */
    ULONG ulStyleSize;      /* point size asked for */
    PVOID pvConsumer;       /* the driver's own */
    PVOID pvProducer;       /* the font producer's own */
} FONTOBJ, *PFONTOBJ;

/* One glyph's image: 1 bit a pixel, rows whole bytes, most significant bit
 * first; ptlOrigin is the top-left pixel relative to the character origin. */
typedef struct _GLYPHBITS {
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[1];
} GLYPHBITS, *PGLYPHBITS;

typedef union _GLYPHDEF {
    GLYPHBITS *pgb;
    PATHOBJ *ppo;
} GLYPHDEF;

typedef struct _GLYPHPOS {
    HGLYPH hg;
    GLYPHDEF *pgdf;         /* the glyph's image once the engine has it, else null */
    POINTL ptl;             /* the character origin on the device */
} GLYPHPOS, *PGLYPHPOS;

/* A glyph's metrics (28.4 along the baseline and the ascender) and image. */
typedef struct _GLYPHDATA {
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;                /* advance */
    FIX fxA;                /* leading bearing */
    FIX fxAB;               /* bearing plus ink width */
    FIX fxInkTop;           /* top of the ink above the baseline */
    FIX fxInkBottom;        /* bottom of the ink, negative below the baseline */
    RECTL rclInk;           /* ink box relative to the character origin, device pixels */
    POINTQF ptqD;           /* the advance as a device vector */
} GLYPHDATA, *PGLYPHDATA;

/* STROBJ.flAccel */
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000

/* The glyphs of one text call and where they go. */
typedef struct _STROBJ {
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;        /* fixed advance of every glyph, or 0 */
    RECTL rclBkGround;      /* the text's background box */
    GLYPHPOS *pgp;          /* all positions, or null: enumerate them */
    LPWSTR pwszOrg;         /* the text, one character a glyph */
} STROBJ, *PSTROBJ;

/* DrvQueryFontData modes */
#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFD_TT_GLYPHANDBITMAP 4L
#define QFD_TT_GRAY1_BITMAP 5L

/* DrvQueryFontTree modes */
#define QFT_LIGATURES 1L
#define QFT_KERNPAIRS 2L
#define QFT_GLYPHSET 3L

#define FD_ERROR 0xFFFFFFFF

typedef struct _FD_DEVICEMETRICS {
    FLONG flRealizedType;
    POINTE pteBase;
    POINTE pteSide;
    LONG lD;
    FIX fxMaxAscender;
    FIX fxMaxDescender;
    POINTL ptlUnderline1;
    POINTL ptlStrikeout;
    POINTL ptlULThickness;
    POINTL ptlSOThickness;
    ULONG cxMax;
    ULONG cyMax;
    ULONG cjGlyphMax;
    FD_XFORM fdxQuantized;
    LONG lNonLinearExtLeading;
    LONG lNonLinearIntLeading;
    LONG lNonLinearMaxCharWidth;
    LONG lNonLinearAvgCharWidth;
    LONG lMinA;
    LONG lMinC;
    LONG lMinD;
    LONG alReserved[1];
} FD_DEVICEMETRICS, *PFD_DEVICEMETRICS;

/* FD_GLYPHSET.flAccel */
#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004

/* A run of consecutive characters and their glyph handles. */
typedef struct _WCRUN {
    WCHAR wcLow;
    USHORT cGlyphs;
    HGLYPH *phg;
} WCRUN, *PWCRUN;

/* Characters a font supports: the runs, then the glyph handles they point
 * at, in one block of cjThis bytes. */
typedef struct _FD_GLYPHSET {
    ULONG cjThis;
    FLONG flAccel;
    ULONG cGlyphsSupported;
    ULONG cRuns;
    WCRUN awcrun[1];
} FD_GLYPHSET, *PFD_GLYPHSET;

/* EngAllocMem flags */
#define FL_ZERO_MEMORY     0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

/* ---- The driver's handlers as the engine calls them ---------------------- */

typedef struct tagTTPOLYGONHEADER TTPOLYGONHEADER;

typedef DHPDEV (APIENTRY *PFN_DrvEnablePDEV)(DEVMODEW *pdm, LPWSTR pwszLogAddress, ULONG cPat,
                                             HSURF *phsurfPatterns, ULONG cjCaps, ULONG *pdevcaps,
                                             ULONG cjDevInfo, DEVINFO *pdi, HDEV hdev,
                                             LPWSTR pwszDeviceName, HANDLE hDriver);
typedef VOID (APIENTRY *PFN_DrvCompletePDEV)(DHPDEV dhpdev, HDEV hdev);
typedef VOID (APIENTRY *PFN_DrvDisablePDEV)(DHPDEV dhpdev);
typedef BOOL (APIENTRY *PFN_DrvResetPDEV)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
typedef HSURF (APIENTRY *PFN_DrvEnableSurface)(DHPDEV dhpdev);
typedef VOID (APIENTRY *PFN_DrvDisableSurface)(DHPDEV dhpdev);
typedef VOID (APIENTRY *PFN_DrvDisableDriver)(VOID);
typedef BOOL (APIENTRY *PFN_DrvBitBlt)(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                       XLATEOBJ *pxlo, RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask,
                                       BRUSHOBJ *pbo, POINTL *pptlBrush, ROP4 rop4);
typedef BOOL (APIENTRY *PFN_DrvCopyBits)(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                         RECTL *prclDest, POINTL *pptlSrc);
typedef BOOL (APIENTRY *PFN_DrvStretchBlt)(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                           XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg,
                                           RECTL *prclDest, RECTL *prclSrc, POINTL *pptlMask, ULONG iMode);
typedef BOOL (APIENTRY *PFN_DrvStretchBltROP)(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask,
                                              CLIPOBJ *pco, XLATEOBJ *pxlo, COLORADJUSTMENT *pca,
                                              POINTL *pptlHTOrg, RECTL *prclDest, RECTL *prclSrc,
                                              POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4);
typedef BOOL (APIENTRY *PFN_DrvGradientFill)(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                             TRIVERTEX *pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh,
                                             RECTL *prclExtents, POINTL *pptlDitherOrg, ULONG ulMode);
typedef BOOL (APIENTRY *PFN_DrvTextOut)(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco,
                                        RECTL *prclExtra, RECTL *prclOpaque, BRUSHOBJ *pboFore,
                                        BRUSHOBJ *pboOpaque, POINTL *pptlOrg, MIX mix);
typedef ULONG (APIENTRY *PFN_DrvGetGlyphMode)(DHPDEV dhpdev, FONTOBJ *pfo);
typedef BOOL (APIENTRY *PFN_DrvRealizeBrush)(BRUSHOBJ *pbo, SURFOBJ *psoTarget, SURFOBJ *psoPattern,
                                             SURFOBJ *psoMask, XLATEOBJ *pxlo, ULONG iHatch);
typedef BOOL (APIENTRY *PFN_DrvPaint)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix);
typedef BOOL (APIENTRY *PFN_DrvFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo,
                                         POINTL *pptlBrushOrg, MIX mix, FLONG flOptions);
typedef BOOL (APIENTRY *PFN_DrvStrokePath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                           BRUSHOBJ *pbo, POINTL *pptlBrushOrg, LINEATTRS *plineattrs,
                                           MIX mix);
typedef BOOL (APIENTRY *PFN_DrvStrokeAndFillPath)(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                                  BRUSHOBJ *pboStroke, LINEATTRS *plineattrs,
                                                  BRUSHOBJ *pboFill, POINTL *pptlBrushOrg, MIX mixFill,
                                                  FLONG flOptions);
typedef BOOL (APIENTRY *PFN_DrvLineTo)(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2,
                                       LONG y2, RECTL *prclBounds, MIX mix);
typedef BOOL (APIENTRY *PFN_DrvStartDoc)(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId);
typedef BOOL (APIENTRY *PFN_DrvEndDoc)(SURFOBJ *pso, FLONG fl);
typedef BOOL (APIENTRY *PFN_DrvStartPage)(SURFOBJ *pso);
typedef BOOL (APIENTRY *PFN_DrvSendPage)(SURFOBJ *pso);
typedef BOOL (APIENTRY *PFN_DrvStartBanding)(SURFOBJ *pso, POINTL *pptl);
typedef BOOL (APIENTRY *PFN_DrvNextBand)(SURFOBJ *pso, POINTL *pptl);
typedef PIFIMETRICS (APIENTRY *PFN_DrvQueryFont)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR *pid);
typedef PVOID (APIENTRY *PFN_DrvQueryFontTree)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode,
                                               ULONG_PTR *pid);
typedef LONG (APIENTRY *PFN_DrvQueryFontData)(DHPDEV dhpdev, FONTOBJ *pfo, ULONG iMode, HGLYPH hg,
                                              GLYPHDATA *pgd, PVOID pv, ULONG cjSize);
typedef VOID (APIENTRY *PFN_DrvDestroyFont)(FONTOBJ *pfo);
typedef LONG (APIENTRY *PFN_DrvQueryTrueTypeOutline)(DHPDEV dhpdev, FONTOBJ *pfo, HGLYPH hglyph,
                                                     BOOL bMetricsOnly, GLYPHDATA *pgldt, ULONG cjBuf,
                                                     TTPOLYGONHEADER *ppoly);
typedef ULONG (APIENTRY *PFN_DrvEscape)(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                                        PVOID pvOut);

/* ---- Engine services ----------------------------------------------------- */

PDAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag);
PDAPI VOID APIENTRY EngFreeMem(PVOID Mem);

/* Surfaces.  EngCreateBitmap makes an engine bitmap of sizl pixels whose scan
 * lines are lWidth bytes apart (0: the width rounded up to 4 bytes), in the
 * caller's memory pvBits or the engine's (zeroed unless BMF_NOZEROINIT); it
 * runs top-down with BMF_TOPDOWN, else bottom-up.  EngCreateDeviceSurface
 * makes a surface without bits that only the driver draws on.  A surface is
 * reached through EngLockSurface and released with EngUnlockSurface. */
PDAPI HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
PDAPI HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
PDAPI BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
PDAPI BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf);
PDAPI SURFOBJ *APIENTRY EngLockSurface(HSURF hsurf);
PDAPI VOID APIENTRY EngUnlockSurface(SURFOBJ *pso);
PDAPI BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
PDAPI BOOL APIENTRY EngEraseSurface(SURFOBJ *pso, RECTL *prcl, ULONG iColor);

/* Palettes: PAL_INDEXED takes cColors colour words 0x00BBGGRR from pulColors;
 * PAL_BITFIELDS the three channel masks; PAL_RGB and PAL_BGR nothing. */
PDAPI HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG *pulColors, FLONG flRed,
                                         FLONG flGreen, FLONG flBlue);
PDAPI BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

/* The engine's drawing on engine bitmaps.  On a device-managed surface the
 * engine reads the affected area back through the driver's DrvCopyBits,
 * draws on a copy and hands it back the same way. */
PDAPI BOOL APIENTRY EngBitBlt(SURFOBJ *psoTrg, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco, XLATEOBJ *pxlo,
                              RECTL *prclTrg, POINTL *pptlSrc, POINTL *pptlMask, BRUSHOBJ *pbo,
                              POINTL *pptlBrush, ROP4 rop4);
PDAPI BOOL APIENTRY EngCopyBits(SURFOBJ *psoDest, SURFOBJ *psoSrc, CLIPOBJ *pco, XLATEOBJ *pxlo,
                                RECTL *prclDest, POINTL *pptlSrc);
PDAPI BOOL APIENTRY EngStretchBlt(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                  XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                  RECTL *prclSrc, POINTL *pptlMask, ULONG iMode);
PDAPI BOOL APIENTRY EngStretchBltROP(SURFOBJ *psoDest, SURFOBJ *psoSrc, SURFOBJ *psoMask, CLIPOBJ *pco,
                                     XLATEOBJ *pxlo, COLORADJUSTMENT *pca, POINTL *pptlHTOrg, RECTL *prclDest,
                                     RECTL *prclSrc, POINTL *pptlMask, ULONG iMode, BRUSHOBJ *pbo, DWORD rop4);
PDAPI BOOL APIENTRY EngGradientFill(SURFOBJ *psoDest, CLIPOBJ *pco, XLATEOBJ *pxlo, TRIVERTEX *pVertex,
                                    ULONG nVertex, PVOID pMesh, ULONG nMesh, RECTL *prclExtents,
                                    POINTL *pptlDitherOrg, ULONG ulMode);
PDAPI BOOL APIENTRY EngPaint(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg, MIX mix);
PDAPI BOOL APIENTRY EngFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, BRUSHOBJ *pbo, POINTL *pptlBrushOrg,
                                MIX mix, FLONG flOptions);
PDAPI BOOL APIENTRY EngStrokePath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo, BRUSHOBJ *pbo,
                                  POINTL *pptlBrushOrg, LINEATTRS *plineattrs, MIX mix);
PDAPI BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ *pso, PATHOBJ *ppo, CLIPOBJ *pco, XFORMOBJ *pxo,
                                         BRUSHOBJ *pboStroke, LINEATTRS *plineattrs, BRUSHOBJ *pboFill,
                                         POINTL *pptlBrushOrg, MIX mixFill, FLONG flOptions);
PDAPI BOOL APIENTRY EngLineTo(SURFOBJ *pso, CLIPOBJ *pco, BRUSHOBJ *pbo, LONG x1, LONG y1, LONG x2, LONG y2,
                              RECTL *prclBounds, MIX mix);
PDAPI BOOL APIENTRY EngTextOut(SURFOBJ *pso, STROBJ *pstro, FONTOBJ *pfo, CLIPOBJ *pco, RECTL *prclExtra,
                               RECTL *prclOpaque, BRUSHOBJ *pboFore, BRUSHOBJ *pboOpaque, POINTL *pptlOrg,
                               MIX mix);

/* Colour translation of one source value; a null object translates nothing
 * and a table index past the table's end takes its last entry. */
PDAPI ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ *pxlo, ULONG iColor);
/* The source or destination palette as colour words 0x00BBGGRR (or the
 * three channel masks for the bitfields requests); with a null buffer the
 * number of entries. */
PDAPI ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ *pxlo, ULONG iPal, ULONG cPal, ULONG *pPal);

/* Brushes: the driver's realization is made on demand through DrvRealizeBrush
 * and kept with the brush. */
PDAPI PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ *pbo, ULONG cj);
PDAPI PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ *pbo);
PDAPI ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ *pbo);

PDAPI ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ *pxo, XFORML *pxform);
PDAPI BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ *pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);

/* Restarts the enumeration of the path's records. */
PDAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo);
/* Fills the next record; TRUE while more records follow it, FALSE with the
 * last one (a path without records gives FALSE and a count of 0). */
PDAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd);
/* The bounds of all points of the path, in 28.4. */
PDAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx);
PDAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo);

/* Starts the enumeration of the region as rectangles (iType CT_RECTANGLES)
 * in the direction iDirection. Returns the number of rectangles, or
 * 0xFFFFFFFF when cLimit is 0 or the region has more than cLimit. */
PDAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
/* Fills the ENUMRECTS of cj bytes at pul with as many rectangles as fit;
 * TRUE while more rectangles remain. */
PDAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul);
/* The region as a path that the caller owns and releases with EngDeletePath;
 * null when there is no region (DC_TRIVIAL) or no memory. */
PDAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco);

/* Fonts.  FONTOBJ_cGetGlyphs answers one glyph at a time with engine memory
 * that stays valid until the next call on the font. */
PDAPI ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ *pfo, ULONG iMode, ULONG cGlyph, HGLYPH *phg, PVOID *ppvGlyph);
PDAPI XFORMOBJ *APIENTRY FONTOBJ_pxoGetXform(FONTOBJ *pfo);
PDAPI IFIMETRICS *APIENTRY FONTOBJ_pifi(FONTOBJ *pfo);
PDAPI PVOID APIENTRY FONTOBJ_pvTrueTypeFontFile(FONTOBJ *pfo, ULONG *pcjFile);

PDAPI VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro);
PDAPI BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos);
PDAPI DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro);

/* The characters cChars single-byte codes from nFirstChar stand for in the
 * code page (0: the ANSI code page), with the codes as glyph handles.  The
 * caller frees the set with EngFreeMem. */
PDAPI FD_GLYPHSET *APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);

/* Modules read for their resources (no code of theirs runs). */
PDAPI HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
PDAPI VOID APIENTRY EngFreeModule(HANDLE h);
PDAPI PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
