/* gdi32 names of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"
#include "pdplat/gdi32_fonts.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

/* Public part of a device mode, 220 bytes in its wide form. */
typedef struct _devicemodeW {
    /* 32 characters with the terminator, so a longer device name can't be held whole and is not a
       reliable key for finding the device. */
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    /* Size of the public part only. The driver's private data follows it, so a full copy needs
       dmSize + dmDriverExtra bytes: 220 + 100 makes 320. Copying sizeof(DEVMODEW) loses the
       private part. */
    WORD dmSize;
    WORD dmDriverExtra;
    /* DM_ bits naming the members that hold a value. Setting a member without its bit leaves the
       change open to being ignored. */
    DWORD dmFields;
    union {
        struct {
            /* The printer members and the display members share the same 16 bytes (eight SHORTs,
               or a POINTL and two DWORDs). Writing dmPosition therefore overwrites the orientation
               and paper settings. */
            SHORT dmOrientation;
            SHORT dmPaperSize;
            /* In tenths of a millimetre, as is dmPaperWidth: an A4 sheet is 2970 by 2100. */
            SHORT dmPaperLength;
            SHORT dmPaperWidth;
            SHORT dmScale;
            SHORT dmCopies;
            SHORT dmDefaultSource;
            /* A negative value is one of the predefined quality levels, a positive one is dots per
               inch. When dmYResolution is given, this is the horizontal resolution. */
            SHORT dmPrintQuality;
        };
        struct {
            POINTL dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        };
    };
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    union {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    };
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEW, *PDEVMODEW, *LPDEVMODEW;
#ifdef __cplusplus
/* The wide record travels between programs and printer drivers as raw bytes, so a changed member
   size or padding has to stop the build. */
static_assert(sizeof(DEVMODEW) == 220, "DEVMODEW is 220 bytes");
#endif
typedef DEVMODEW DEVMODE, *PDEVMODE, *LPDEVMODE;

#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_POSITION 0x00000020
#define DM_NUP 0x00000040
#define DM_DISPLAYORIENTATION 0x00000080
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000
#define DM_TTOPTION 0x00004000
#define DM_COLLATE 0x00008000
#define DM_FORMNAME 0x00010000
#define DM_LOGPIXELS 0x00020000
#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFLAGS 0x00200000
#define DM_DISPLAYFREQUENCY 0x00400000
#define DM_ICMMETHOD 0x00800000
#define DM_ICMINTENT 0x01000000
#define DM_MEDIATYPE 0x02000000
#define DM_DITHERTYPE 0x04000000
#define DM_PANNINGWIDTH 0x08000000
#define DM_PANNINGHEIGHT 0x10000000
#define DM_DISPLAYFIXEDOUTPUT 0x20000000

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
/* DeviceCapabilities indexes and the DC_TRUETYPE answer bits. */
#define DC_FIELDS 1
/* The list queries are normally made twice: with no output buffer to learn the count, then with an
   array of that many elements. Paper numbers come as WORDs, while DC_PAPERSIZE fills POINTs in
   tenths of a millimetre. */
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
/* Each name takes a fixed slot of 24 characters; DC_PAPERNAMES and DC_MEDIATYPENAMES use slots of
   64. A name that fills its slot has no terminator, so limit the copy to the slot length. */
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_COLLATE 22
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35
#define DCTT_BITMAP 0x1
#define DCTT_DOWNLOAD 0x2
#define DCTT_SUBDEV 0x4
#define DCTT_DOWNLOAD_OUTLINE 0x8
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4

/* ====================================================================== */
/* Colours                                                                 */
/* ====================================================================== */

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
/* Red is the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412, and the cast to BYTE leaves 0x12.
   An RGBQUAD starts with blue, so the two can't be copied onto each other. */
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
/* The high byte 1 marks the low word as a palette index, so PALETTEINDEX(5) is 0x01000005.
   PALETTERGB uses 2 there. Code that takes a COLORREF apart should look at that byte first. */
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR (0xFFFFFFFFL)
/* All bits set rather than null, so a check for null alone misses this failure answer. */
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

/* ====================================================================== */
/* Records                                                                 */
/* ====================================================================== */

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    /* Bytes from one scan line to the next, padding included. Rows of a DIB are rounded up to 4
       bytes: 10 pixels of 24 bits need 30 bytes and occupy 32. Step through the rows with this,
       not with width times pixel size. */
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFOHEADER {
    /* Must hold the header's size, 40 here, before the record is passed on; it is how a reader
       tells this header from longer ones. */
    DWORD biSize;
    LONG biWidth;
    /* The sign gives the row order: positive means the bottom row comes first in memory, negative
       the top row. Take the absolute value before computing a size. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* Zero means the full table for depths up to 8 bits, so 256 entries at 8 bits and not an empty
       table. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* First entry of a table whose length depends on the header. An 8-bit image with all its
       colours needs 40 + 256 * 4 = 1064 bytes, so allocate that rather than sizeof(BITMAPINFO). */
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION, *LPDIBSECTION;

typedef struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;  /* x is the width; y is not used */
    COLORREF lopnColor;
} LOGPEN, *PLOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    /* Read according to lbStyle: a hatch number for BS_HATCHED, a bitmap handle for BS_PATTERN, a
       DIB handle or pointer for the DIB styles. That is why it is as wide as a pointer. */
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

typedef struct tagEXTLOGPEN {
    DWORD elpPenStyle;
    DWORD elpWidth;
    UINT elpBrushStyle;
    COLORREF elpColor;
    ULONG_PTR elpHatch;
    DWORD elpNumEntries;
    /* First of elpNumEntries dash and gap lengths. The 32 bytes of the record already include one,
       so further entries add 4 bytes each. */
    DWORD elpStyleEntry[1];
} EXTLOGPEN, *PEXTLOGPEN, *LPEXTLOGPEN;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    /* First of palNumEntries entries. A palette takes 4 + 4 * count bytes: 1028 for 256 colours,
       against the 8 that sizeof gives. */
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

/* A point maps to x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. With eM11 =
   2, eM22 = 1, eDx = 10 and the rest zero, (3, 4) goes to (16, 4). */
typedef struct tagXFORM {
    FLOAT eM11;
    FLOAT eM12;
    FLOAT eM21;
    FLOAT eM22;
    FLOAT eDx;
    FLOAT eDy;
} XFORM, *PXFORM, *LPXFORM;

typedef USHORT COLOR16;
typedef struct _TRIVERTEX {
    LONG x;
    LONG y;
    /* Channels are 16 bits wide with the usual 8-bit value in the high byte: 0x80 becomes 0x8000.
       An unshifted 0x80 would be almost black. */
    COLOR16 Red;
    COLOR16 Green;
    COLOR16 Blue;
    COLOR16 Alpha;
} TRIVERTEX, *PTRIVERTEX, *LPTRIVERTEX;

typedef struct _GRADIENT_TRIANGLE {
    /* The vertex members are indexes into the TRIVERTEX array given to GradientFill, so each must
       be below its nVertex. */
    ULONG Vertex1;
    ULONG Vertex2;
    ULONG Vertex3;
} GRADIENT_TRIANGLE, *PGRADIENT_TRIANGLE;

typedef struct _GRADIENT_RECT {
    ULONG UpperLeft;
    ULONG LowerRight;
} GRADIENT_RECT, *PGRADIENT_RECT;

#ifdef __cplusplus
static_assert(sizeof(BITMAP) == 32, "BITMAP is 32 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
static_assert(sizeof(BITMAPINFO) == 44, "BITMAPINFO is 44 bytes");
/* 32 + 40 + 12 is 84; four bytes of padding align dshSection at 88, and the tail is padded from
   100 to 104. */
static_assert(sizeof(DIBSECTION) == 104, "DIBSECTION is 104 bytes");
static_assert(sizeof(LOGPEN) == 16 && sizeof(LOGBRUSH) == 16 && sizeof(EXTLOGPEN) == 32, "pen and brush records");
static_assert(sizeof(LOGPALETTE) == 8 && sizeof(XFORM) == 24, "palette and transform records");
static_assert(sizeof(TRIVERTEX) == 16 && sizeof(GRADIENT_RECT) == 8 && sizeof(GRADIENT_TRIANGLE) == 12,
              "gradient records");
#endif

/* ====================================================================== */
/* Constants                                                               */
/* ====================================================================== */

/* Object types (GetObjectType, GetCurrentObject) */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
/* Pens from ExtCreatePen report this type instead of OBJ_PEN, and GetObject describes them with
   EXTLOGPEN. Code that accepts pens has to allow for both. */
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13
#define OBJ_COLORSPACE 14

/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
/* Second name for the same stock object. It paints nothing, so a shape drawn with it keeps its
   background inside. */
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

/* Ternary raster operations */
#define SRCCOPY (DWORD)0x00CC0020
/* Bits 16 to 23 are the truth table of the operation, with pattern 0xF0, source 0xCC and
   destination 0xAA. Source OR destination gives 0xCC | 0xAA = 0xEE, and SRCAND gives 0x88 the same
   way. */
#define SRCPAINT (DWORD)0x00EE0086
#define SRCAND (DWORD)0x008800C6
#define SRCINVERT (DWORD)0x00660046
#define SRCERASE (DWORD)0x00440328
#define NOTSRCCOPY (DWORD)0x00330008
#define NOTSRCERASE (DWORD)0x001100A6
#define MERGECOPY (DWORD)0x00C000CA
#define MERGEPAINT (DWORD)0x00BB0226
/* The table byte equals the pattern's own 0xF0, so no source is involved. PatBlt has no source DC
   and can take just such codes: this one, PATINVERT, DSTINVERT, BLACKNESS and WHITENESS. */
#define PATCOPY (DWORD)0x00F00021
#define PATPAINT (DWORD)0x00FB0A09
#define PATINVERT (DWORD)0x005A0049
#define DSTINVERT (DWORD)0x00550009
#define BLACKNESS (DWORD)0x00000042
#define WHITENESS (DWORD)0x00FF0062
#define NOMIRRORBITMAP (DWORD)0x80000000
/* A flag to be ORed onto a raster operation, like NOMIRRORBITMAP; it is not an operation by
   itself. Mask both off before comparing a code with SRCCOPY. */
#define CAPTUREBLT (DWORD)0x40000000
/* Moves the table byte of back into the top byte and keeps fore below it. With SRCCOPY and
   0x00AA0029 the result is 0xAACC0020: copy where the mask is set, leave the destination
   elsewhere. */
#define MAKEROP4(fore, back) (DWORD)((((back) << 8) & 0xFF000000) | (fore))

/* Binary raster operations (SetROP2) */
#define R2_BLACK 1
/* The code minus one is a four-bit truth table with pen 1100 and destination 1010. R2_XORPEN is 7,
   and 6 is 0110, their exclusive or; R2_COPYPEN is 13, and 12 is the pen itself. */
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

/* Background modes */
#define TRANSPARENT 1
#define OPAQUE 2

/* Stretch modes */
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
/* After this mode is set, the brush origin should be set again with SetBrushOrgEx, or the halftone
   pattern can be misaligned. */
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

/* Polygon fill modes */
#define ALTERNATE 1
#define WINDING 2

/* Map modes */
#define MM_TEXT 1
/* From here to MM_TWIPS the units are physical and y grows upwards, so moving down the page takes
   negative y values. MM_TEXT uses pixels with y growing downwards. */
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
/* The window and viewport extents are the caller's to set only in this mode and in MM_ANISOTROPIC.
   Here the two axes are kept at the same scale, so the viewport may be made smaller than asked. */
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

/* Graphics modes and world transform changes */
#define GM_COMPATIBLE 1
/* World transforms need this mode. Before going back to GM_COMPATIBLE the transform must be the
   identity again. */
#define GM_ADVANCED 2
#define MWT_IDENTITY 1
/* The given matrix comes first and the current one second, so it acts on the coordinates before
   the existing transform. MWT_RIGHTMULTIPLY applies it afterwards. The two differ as soon as
   scaling meets translation. */
#define MWT_LEFTMULTIPLY 2
#define MWT_RIGHTMULTIPLY 3

/* Region results and combination modes */
#define ERROR 0
/* An empty region is a successful result; only 0 signals failure. Testing for non-zero therefore
   says nothing about whether anything is left to draw. */
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
/* Order matters: this is the first region minus the second. RGN_AND, RGN_OR and RGN_XOR give the
   same result either way round. */
#define RGN_DIFF 4
#define RGN_COPY 5

/* Bitmaps and DIBs */
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
/* Three DWORD masks for red, green and blue follow the 40-byte header, where the colour table
   would otherwise begin. */
#define BI_BITFIELDS 3L
#define BI_JPEG 4L
#define BI_PNG 5L
#define DIB_RGB_COLORS 0
/* The colour table then holds 16-bit indexes into the DC's palette instead of RGBQUADs, so it is
   half as large and means nothing without that palette. */
#define DIB_PAL_COLORS 1
#define CBM_INIT 0x04L

/* Pens */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
/* A pen style packs four fields: line style, end cap, join and type. PS_GEOMETRIC | PS_JOIN_MITER
   | PS_ENDCAP_FLAT | PS_DASH is 0x12201. Since PS_SOLID, both round values and PS_COSMETIC are
   zero, mask the field first and then compare. */
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

/* Brushes */
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

/* Palettes */
#define PC_RESERVED 0x01
/* The PC_ prefix serves two unrelated sets: palette entry flags here, and the POLYGONALCAPS bits
   further down, where PC_RECTANGLE is also 2. */
#define PC_EXPLICIT 0x02
#define PC_NOCOLLAPSE 0x04

/* Gradient fills */
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002
#define GRADIENT_FILL_OP_FLAG 0x000000ff

/* GetDeviceCaps indexes */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
/* Colour depth is this value times PLANES; either one alone can be too small on a planar device. */
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
/* Not a usable colour count on deeper devices: above 8 bits per pixel the answer is -1. */
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
/* The whole sheet in device units, while HORZRES covers the printable part. The DC's origin lies
   at the printable corner, so subtract PHYSICALOFFSETX to place something relative to the paper
   edge. */
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121

/* TECHNOLOGY */
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6

/* RASTERCAPS */
#define RC_BITBLT 1
#define RC_BANDING 2
#define RC_SCALING 4
#define RC_BITMAP64 8
#define RC_GDI20_OUTPUT 0x0010
#define RC_GDI20_STATE 0x0020
#define RC_SAVEBITMAP 0x0040
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000
#define RC_OP_DX_OUTPUT 0x4000
#define RC_DEVBITS 0x8000

/* CURVECAPS, LINECAPS, POLYGONALCAPS, CLIPCAPS */
#define CC_CIRCLES 1
#define CC_PIE 2
#define CC_CHORD 4
#define CC_ELLIPSES 8
#define CC_WIDE 16
#define CC_STYLED 32
#define CC_WIDESTYLED 64
#define CC_INTERIORS 128
#define CC_ROUNDRECT 256
#define LC_POLYLINE 2
#define LC_MARKER 4
#define LC_POLYMARKER 8
#define LC_WIDE 16
#define LC_STYLED 32
#define LC_WIDESTYLED 64
#define LC_INTERIORS 128
#define PC_POLYGON 1
#define PC_RECTANGLE 2
#define PC_WINDPOLYGON 4
#define PC_SCANLINE 8
#define PC_WIDE 16
#define PC_STYLED 32
#define PC_WIDESTYLED 64
#define PC_INTERIORS 128
#define PC_POLYPOLYGON 256
#define PC_PATHS 512
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2

/* ====================================================================== */
/* Functions                                                               */
/* ====================================================================== */

/* Device contexts */
PDAPI HDC WINAPI CreateCompatibleDC(HDC hdc);
/* pwszDriver "DISPLAY" gives a DC of the screen. */
PDAPI HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW *pdm);
/* Select the original objects back first; a bitmap or pen still selected in the DC can't be
   deleted properly. A DC from GetDC is released, not deleted. */
PDAPI BOOL WINAPI DeleteDC(HDC hdc);
PDAPI int WINAPI SaveDC(HDC hdc);
/* A positive nSavedDC is a level that SaveDC returned, a negative one counts back from the
   present, so -1 is the latest. Restoring an older level discards the ones saved after it. */
PDAPI BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
PDAPI int WINAPI GetDeviceCaps(HDC hdc, int index);

/* Objects */
PDAPI HGDIOBJ WINAPI GetStockObject(int i);
/* Keep the returned object and select it back before deleting the new one. For a region the answer
   is a region code such as SIMPLEREGION instead of a handle. */
PDAPI HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
/* c is the size of the buffer at pv. For a DIB section it also chooses the answer: 32 bytes get
   the BITMAP, 104 the whole DIBSECTION. */
PDAPI int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);
PDAPI BOOL WINAPI DeleteObject(HGDIOBJ ho);
PDAPI DWORD WINAPI GetObjectType(HGDIOBJ h);
PDAPI HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
#define GetObject GetObjectW

/* Attributes */
PDAPI int WINAPI SetBkMode(HDC hdc, int mode);
PDAPI int WINAPI GetBkMode(HDC hdc);
PDAPI COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
PDAPI COLORREF WINAPI GetBkColor(HDC hdc);
PDAPI COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
PDAPI COLORREF WINAPI GetTextColor(HDC hdc);
PDAPI int WINAPI SetROP2(HDC hdc, int rop2);
PDAPI int WINAPI GetROP2(HDC hdc);
PDAPI int WINAPI SetStretchBltMode(HDC hdc, int mode);
PDAPI int WINAPI GetStretchBltMode(HDC hdc);
PDAPI int WINAPI SetPolyFillMode(HDC hdc, int mode);
PDAPI int WINAPI GetPolyFillMode(HDC hdc);
PDAPI BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PDAPI BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt);

/* Coordinates */
PDAPI int WINAPI SetMapMode(HDC hdc, int iMode);
PDAPI int WINAPI GetMapMode(HDC hdc);
PDAPI BOOL WINAPI SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
/* In MM_ISOTROPIC call SetWindowExtEx first, because the viewport is fitted to the window extents
   already in place. */
PDAPI BOOL WINAPI SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz);
PDAPI BOOL WINAPI SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PDAPI BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PDAPI BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PDAPI BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
PDAPI BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpsize);
PDAPI BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpsize);
PDAPI BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lppoint);
PDAPI BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppoint);
/* Converts the c points in place, so keep a copy if the logical values are needed again. */
PDAPI BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lppt, int c);
PDAPI BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lppt, int c);
PDAPI int WINAPI SetGraphicsMode(HDC hdc, int iMode);
PDAPI int WINAPI GetGraphicsMode(HDC hdc);
PDAPI BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM *lpxf);
PDAPI BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpxf);
PDAPI BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM *lpxf, DWORD mode);

/* Bitmaps */
PDAPI HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void *lpBits);
PDAPI HBITMAP WINAPI CreateBitmapIndirect(const BITMAP *pbm);
/* Pass the screen or target DC. A fresh memory DC holds a 1 by 1 monochrome bitmap, and a bitmap
   compatible with it is monochrome too. */
PDAPI HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
/* Without a section handle the pixel memory belongs to the bitmap: DeleteObject ends the life of
   the pointer in ppvBits as well, and the caller must not free it. */
PDAPI HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO *pbmi, UINT usage, void **ppvBits, HANDLE hSection,
                                      DWORD offset);
PDAPI HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *pbmih, DWORD flInit, const void *pjBits,
                                    const BITMAPINFO *pbmi, UINT iUsage);
/* hbm must not be selected into a DC during the call. With lpvBits null the header in lpbmi is
   filled in instead, which tells the caller how large a buffer to allocate. */
PDAPI int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                           UINT usage);
PDAPI int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID *lpBits, const BITMAPINFO *lpbmi,
                           UINT ColorUse);
PDAPI int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                               int SrcWidth, int SrcHeight, const VOID *lpBits, const BITMAPINFO *lpbmi, UINT iUsage,
                               DWORD rop);

/* Block transfers */
PDAPI BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
PDAPI BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                             int wSrc, int hSrc, DWORD rop);
PDAPI BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
/* ulMode fixes the type behind pMesh: GRADIENT_RECT for the two rectangle modes, GRADIENT_TRIANGLE
   for the triangle mode. nMesh counts those records, not vertices. */
PDAPI BOOL WINAPI GradientFill(HDC hdc, PTRIVERTEX pVertex, ULONG nVertex, PVOID pMesh, ULONG nMesh, ULONG ulMode);

/* Pens and brushes */
PDAPI HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
PDAPI HPEN WINAPI CreatePenIndirect(const LOGPEN *plpen);
/* cStyle and pstyle apply to PS_USERSTYLE; for other styles pass 0 and null. A cosmetic pen has to
   have a width of 1. */
PDAPI HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH *plbrush, DWORD cStyle,
                               const DWORD *pstyle);
PDAPI HBRUSH WINAPI CreateSolidBrush(COLORREF color);
PDAPI HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
PDAPI HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm);
PDAPI HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH *plbrush);
PDAPI HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID *lpPackedDIB, UINT iUsage);

/* Palettes */
PDAPI HPALETTE WINAPI CreatePalette(const LOGPALETTE *plpal);
PDAPI HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
/* Selecting a palette maps nothing by itself; this call, made after SelectPalette, puts its
   entries into effect for the DC. */
PDAPI UINT WINAPI RealizePalette(HDC hdc);
PDAPI UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);
PDAPI UINT WINAPI SetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, const PALETTEENTRY *pPalEntries);
PDAPI UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color);
PDAPI UINT WINAPI GetSystemPaletteEntries(HDC hdc, UINT iStart, UINT cEntries, LPPALETTEENTRY pPalEntries);

/* Lines and shapes */
PDAPI BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
/* Draws from the current position up to, but not including, the end point, then makes that point
   the new position. */
PDAPI BOOL WINAPI LineTo(HDC hdc, int x, int y);
PDAPI BOOL WINAPI Polyline(HDC hdc, const POINT *apt, int cpt);
PDAPI BOOL WINAPI PolylineTo(HDC hdc, const POINT *apt, DWORD cpt);
PDAPI BOOL WINAPI Polygon(HDC hdc, const POINT *apt, int cpt);
PDAPI BOOL WINAPI PolyPolygon(HDC hdc, const POINT *apt, const INT *asz, int csz);
/* Needs 3 * n + 1 points: a start, then two control points and an end for each curve, so 7 for two
   curves. PolyBezierTo begins at the current position and takes 3 * n. */
PDAPI BOOL WINAPI PolyBezier(HDC hdc, const POINT *apt, DWORD cpt);
PDAPI BOOL WINAPI PolyBezierTo(HDC hdc, const POINT *apt, DWORD cpt);
PDAPI BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
PDAPI BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);

/* Paths */
PDAPI BOOL WINAPI BeginPath(HDC hdc);
/* Drawing calls between BeginPath and this one are collected, not shown. Stroking, filling and
   widening need a path closed by this call. */
PDAPI BOOL WINAPI EndPath(HDC hdc);
PDAPI BOOL WINAPI AbortPath(HDC hdc);
PDAPI BOOL WINAPI CloseFigure(HDC hdc);
PDAPI BOOL WINAPI StrokePath(HDC hdc);
PDAPI BOOL WINAPI FillPath(HDC hdc);
/* Stroking or filling uses the path up, so StrokePath followed by FillPath would find nothing to
   fill. This call does both in one go. */
PDAPI BOOL WINAPI StrokeAndFillPath(HDC hdc);
PDAPI BOOL WINAPI WidenPath(HDC hdc);

/* Regions and clipping */
PDAPI HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
PDAPI HRGN WINAPI CreateRectRgnIndirect(const RECT *lprect);
PDAPI HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2);
PDAPI HRGN WINAPI CreatePolygonRgn(const POINT *pptl, int cPoint, int iMode);
PDAPI HRGN WINAPI CreatePolyPolygonRgn(const POINT *pptl, const INT *pc, int cPoly, int iMode);
/* hrgnDst has to be an existing region, whose contents are replaced; it may also be one of the
   sources. For RGN_COPY hrgnSrc2 is not used. */
PDAPI int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
PDAPI int WINAPI OffsetRgn(HRGN hrgn, int x, int y);
PDAPI int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc);
PDAPI BOOL WINAPI SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom);
PDAPI BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y);
PDAPI BOOL WINAPI RectInRegion(HRGN hrgn, const RECT *lprect);
PDAPI BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2);
PDAPI BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr);
PDAPI BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn);
/* The DC takes a copy, so the caller still owns hrgn and can delete it at once. A null region
   removes the clipping. */
PDAPI int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
PDAPI int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode);
/* Answers 1 when there is a clip region, 0 when there is none and -1 on failure, unlike the region
   codes of its neighbours. hrgn must exist beforehand. */
PDAPI int WINAPI GetClipRgn(HDC hdc, HRGN hrgn);
PDAPI int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
PDAPI int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
PDAPI int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
PDAPI int WINAPI OffsetClipRgn(HDC hdc, int x, int y);

/* Rectangle helpers of the window manager that draw on a DC */
PDAPI int WINAPI FillRect(HDC hDC, const RECT *lprc, HBRUSH hbr);
PDAPI int WINAPI FrameRect(HDC hDC, const RECT *lprc, HBRUSH hbr);
/* Drawn with exclusive or, so a second call with the same rectangle removes the frame. Calls must
   be paired, or a stray frame stays behind. */
PDAPI BOOL WINAPI DrawFocusRect(HDC hDC, const RECT *lprc);

#include "pdplat/gdi32_print.h"
