/* The watermark preview of the watermark dialogs: a page with the
 * watermark's text in its font, size, angle and position, its frame,
 * lightened as a background text, tiled when repeated, and the form's
 * corner marks when an overlay is on.  The drawing record is filled from
 * a watermark record whenever the chosen watermark changes. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "ui/pagectx.h"

#define WMKPREVIEW_TEXT_CCH 64

typedef struct tagWMKDRAWINFO {
    RECT rcPaper;      /* its right and bottom give the page's shape */
    LONG nPaperWidth;  /* the page size as the callers keep it */
    LONG nPaperHeight;
    RECT rcPage;       /* the page in drawing units (those of the font height) */
    WCHAR szText[WMKPREVIEW_TEXT_CCH];
    LOGFONTW lfFont;
    COLORREF crColor;
    LONG nPosX, nPosY; /* percent, -100 to 100 */
    LONG nFrame;       /* 2 circle, 3 box, others none */
    RECT rcPreview;    /* the page in the control, pixels, set at each paint */
} WMKDRAWINFO;

/* cos and sin of a whole angle (-180 to 180) in millionths, truncated. */
LONG WmkDegreeCos(int nAngle);
LONG WmkDegreeSin(int nAngle);

/* Text, font (the installed family of that face, else the default GUI
 * font's with the face's name; "Courier" becomes "Courier New"), colour,
 * position and frame from a watermark record. */
void MakeWmkDrawInfo(WMKDRAWINFO *pInfo, const WMARKINFO *pWmk);
/* Style 1 regular, 2 italic, 3 bold, 4 bold italic; others change nothing. */
void SetWmkFontStyle(WMKDRAWINFO *pInfo, int nStyle);
/* The LOGFONTW of the first installed family named exactly pszFace;
 * FALSE when none.  Deletes hdc. */
BOOL FindFontByFace(LPCWSTR pszFace, LOGFONTW *plf, HDC hdc);
/* The page's place in the control: 80 % of its height (portrait) or width
 * (landscape), centred. */
void CalcWmkPreviewRect(WMKDRAWINFO *pInfo, HWND hCtrl);
/* Paints control IDC_SHARING_ICON of the dialog: into hdcTarget when given (the
 * control's owner-draw DC), else into the control's window DC.  The
 * watermark settings drawn are the record's WmkInfo and bOverlay. */
void DrawWmkPreview(WMKDRAWINFO *pInfo, HWND hDlg, HDC hdcTarget, const OEMDEV *pOem, PAGECTX *pCtx);
/* The grey the preview draws a watermark colour in (lightened first when
 * bBackground): (G x 59 + B x 11 + R x 30) / 100. */
BYTE WmkPreviewGrey(COLORREF cr, BOOL bBackground);
