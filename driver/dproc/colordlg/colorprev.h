/* The preview pictures of the colour-matching panel: a palette picture of
 * the image module with the brightness, contrast or saturation of a slider
 * applied to a private copy, drawn transparently over its mask, centred in
 * an owner-drawn button.  Nothing here touches the settings. */
#pragma once
#include "pdbase.h"

/* The pictures of the three sliders (image, mask). */
#define ADJPREV_BRIGHTNESS_IMAGE 485
#define ADJPREV_BRIGHTNESS_MASK 486
#define ADJPREV_CHROMA_IMAGE 487
#define ADJPREV_CHROMA_MASK 488
#define ADJPREV_CONTRAST_IMAGE 489
#define ADJPREV_CONTRAST_MASK 490

/* Draws the picture with the values (-9..9 each) applied. */
void DrawAdjustPreview(HWND hWnd, const DRAWITEMSTRUCT *pdis, UINT nImageId, UINT nMaskId, int nBrightness,
                       int nContrast, int nSaturation);

/* Colour-table entries of a DIB: biClrUsed, else 2, 16 or 256 by depth. */
DWORD GetDIBColorCount(const BITMAPINFOHEADER *pbi);
/* A new 768-byte tone table (red, green, blue; the same values) for a
 * contrast and a brightness in per cent; null without memory.  Freed with
 * LocalFree. */
BYTE *BuildToneTable(int nContrast, int nBrightness, const BITMAPINFOHEADER *pbi);
/* The table applied to an 8-bit DIB's colour table or a 24-bit DIB's
 * pixels; FALSE for a missing DIB or another depth. */
BOOL ApplyToneTable(const BYTE *pTable, BITMAPINFOHEADER *pbi);
/* 256 counters of the HLS lightness (max + min) / 2 of every pixel. */
BOOL CalcLightnessHistogram(DWORD *pCounts, const BITMAPINFOHEADER *pbi);
/* Colour-table entries to hue (degrees), saturation and value (0-255), and
 * back (each channel truncated). */
void RgbToHsvPalette(const RGBQUAD *pColors, double *pHue, double *pSat, double *pVal, DWORD nCount);
void HsvToRgbPalette(const double *pHue, const double *pSat, const double *pVal, RGBQUAD *pColors, DWORD nCount);
