/* Watermark printing: the job's watermark text drawn with ordinary GDI
 * calls on the application's printer DC at the end of a page, rotated,
 * optionally framed and tiled over the page.  All geometry is integer
 * arithmetic over two built-in tables of cos and sin in millionths. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

/* cos and sin of theta (-180 to 179 degrees) in millionths, truncated
 * toward zero, at index (theta + 180) mod 360. */
LONG WmkCos(int nDegrees);
LONG WmkSin(int nDegrees);
/* A point at offset (dx, dy) from (cx, cy) in device units (y downward),
 * turned counter-clockwise on the page by nDegrees. */
POINT RotateAbout(LONG cx, LONG cy, LONG dx, LONG dy, int nDegrees);

/* The watermark's colour: crColor without its top byte, as grey
 * (R 30 %, G 59 %, B 11 %) with nColorMode 1. */
COLORREF WatermarkColor(const OEMDEV *pOem);
/* Centre of the single watermark on a page of W x H device units. */
POINT WatermarkCentre(const OEMDEV *pOem, LONG nWidth, LONG nHeight);
/* Frame pen width for the settings. */
int WatermarkPenWidth(const OEMDEV *pOem);

/* The TrueType face of the settings with the wanted italic flag (else any
 * italic); FALSE when the DC has no such face. */
BOOL FindWatermarkFont(HDC hdc, LPCWSTR pszFace, BOOL bItalic, LOGFONTW *pOut);
/* Draws the watermark of the job's settings on a page of W x H device
 * units, its size reduced when one watermark, turned as it prints, would
 * not fit the page whole; TRUE when drawn. */
BOOL DrawWatermark(HDC hdc, HMODULE hModule, const OEMDEV *pOem, LONG nWidth, LONG nHeight);

/* Tile geometry, in device units: the spacing across and down, and the
 * centres of the first row and column (see DrawWatermark). */
typedef struct _WMKTILES {
    LONG nStepX, nStepY;
    LONG x0, y0;
} WMKTILES;
void ComputeWatermarkTiles(const OEMDEV *pOem, LONG nTextWidth, LONG nTextHeight, int nPen, LONG nWidth,
                           LONG nHeight, WMKTILES *pOut);
