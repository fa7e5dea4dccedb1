/* The preview pane of the document tabs and the two printer pages: the
 * dispatcher of WM_DRAWITEM (paper, quality or printer view), the early
 * message step of every document tab (view toggle IDC_VIEWTOGGLE, web button IDC_WEBBUTTON),
 * the printer-view request record, the scroll subclass of the pane controls
 * and the frame around every preview.  The paper view (a picture of the
 * printed sheet composed from bitmaps of the image module), its page
 * numbers, caption and finishing marks, the quality view and the settings
 * icon panel live beside it (preview*.cpp).
 *
 * Everything runs on the window thread of the property sheet. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "iface/pddevdep_iface.h"

/* ---- ids ------------------------------------------------------------------ */
#define PV_IDC_PANE_DOC IDC_PREVIEW     /* Basics, Layout, Overlay, Finish, ... */
#define PV_IDC_PANE_PRINTER IDC_SUMMARY /* Configure, Settings, Setting */
#define PV_IDC_PANE_QUALITY IDC_QUALITY_PREVIEW /* Quality */
#define PV_IDC_VIEWTOGGLE IDC_VIEWTOGGLE
#define PV_IDC_WEBPAGE IDC_WEBBUTTON
#define PV_IDC_ICONPANEL IDC_SETTING_ICON_PANEL

/* ---- the preview's part of the sheet work area ---------------------------- */
#define PV_WORK_ADDRESS_READ 195  /* LONG: address looked up for this sheet */
#define PV_WORK_PRINTER_VIEW 985  /* LONG: the tabs show the printer view */
#define PV_WORK_PRNPENDING 1189   /* 9 pairs {BYTE set, 4-byte slot} */
#define PV_WORK_PAPERPENDING 1239 /* 18 pairs {BYTE set, 8-byte slot} */
#define PV_WORK_SUBCLASS 2772     /* 31 x {page, control, previous procedure} */
#define PV_WORK_SUBCLASS_COUNT 3540
#define PV_WORK_SCROLLED 3544
#define PV_WORK_SCROLLX 3548
#define PV_WORK_SCROLLY 3552
#define PV_SUBCLASS_MAX 31

/* Pending printer-view values, in pair order. */
enum {
    PVPRN_INTRAY, PVPRN_OUTBIN, PVPRN_CENTERSTAPLE, PVPRN_PIFCOVER, PVPRN_PIFTRAY,
    PVPRN_PIBCOVER, PVPRN_PIBTRAY, PVPRN_FOLDING, PVPRN_FOLDMODE, PVPRN_COUNT
};
/* Pending paper-view values, in pair order. */
enum {
    PVPAP_ORIENTATION, PVPAP_PAPERSIZE, PVPAP_OUTPAPERSIZE, PVPAP_BNUP, PVPAP_NNUP, PVPAP_BLAYOUT,
    PVPAP_LAYOUTMODE, PVPAP_DUPLEX, PVPAP_BINDING, PVPAP_BSTAPLE, PVPAP_STAPLEMODE, PVPAP_BPUNCH,
    PVPAP_PUNCHNUM, PVPAP_INUSERMM, PVPAP_INUSERIN, PVPAP_OUTUSERMM, PVPAP_OUTUSERIN, PVPAP_PAGELAYOUT,
    PVPAP_COUNT
};
/* A dialog sets a pending value while it edits it and clears it before it
 * returns (bSet 0).  The value is stored little-endian at the slot's start;
 * the 64-bit pairs take two 32-bit halves (cx, cy). */
void SetPrinterViewPending(PAGECTX *pCtx, int nPair, BOOL bSet, LONG nValue);
void SetPaperViewPending(PAGECTX *pCtx, int nPair, BOOL bSet, LONGLONG nValue);

/* ---- the pane ------------------------------------------------------------- */
void DrawPreviewPane(LONG nPageId, HWND hPage, HDC hdc, const RECT *prc, PAGECTX *pCtx);
void MakePrnViewInfo(BOOL bDocPage, const PAGECTX *pCtx, PRNVIEWINFO *pInfo);
INT_PTR HandlePreviewPaneMsg(LONG nPageId, HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam);
void SetViewToggleText(LONG nPageId, HWND hPage, BOOL bPrinterView);
void EnableDevWebPageButton(HWND hPage, const PAGECTX *pCtx);
HWND GetPreviewPaneCtrl(LONG nPageId, HWND hPage);
void SubclassPreviewPane(LONG nPageId, HWND hPage, PAGECTX *pCtx);
LRESULT CALLBACK PreviewPaneWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT ScrollPreviewPaneH(HWND hCtrl, WPARAM wParam, LPARAM lParam);
LRESULT ScrollPreviewPaneV(HWND hCtrl, WPARAM wParam, LPARAM lParam);
void ResetPreviewPaneScroll(HWND hPage, PAGECTX *pCtx, WPARAM, LPARAM);
void DrawSunkenFrame(HDC hdc, const RECT *prc);
/* Puts the pane's steps (message step, pane and icon-panel painting) into
 * the page skeleton's flow. */
void InstallPreviewSteps(void);

/* ---- bitmaps of the image module ------------------------------------------ */
/* The previews note each bitmap of the image module they draw (loaded to
 * draw, not to measure), on the thread that draws: PreviewBitmapsDrawn
 * answers the ids noted since ClearPreviewBitmapsDrawn, oldest first (the
 * last PREVIEW_BITMAPS_KEPT of them when there were more). */
#define PREVIEW_BITMAPS_KEPT 64
void NotePreviewBitmapDrawn(int nId);
int PreviewBitmapsDrawn(int *pIds, int nMax);
void ClearPreviewBitmapsDrawn(void);
HBITMAP LoadPreviewBitmap(int nId);
/* Image and mask at (x, y) at the image's own size: mask SRCAND, image
 * SRCINVERT.  FALSE (nothing drawn) when either is missing. */
BOOL DrawMaskedBitmap(HDC hdc, int nImage, int nMask, int x, int y);
/* One bitmap with a raster operation; FALSE when it is missing.  *pSize
 * (may be null) gets its size even when the caller only measures. */
BOOL DrawPlainBitmap(HDC hdc, int nId, int x, int y, DWORD rop);
/* One bitmap stretched (halftoned) into a rectangle with a raster
 * operation; FALSE when it is missing. */
BOOL DrawStretchedBitmap(HDC hdc, int nId, const RECT *prc, DWORD rop);
BOOL GetPreviewBitmapSize(int nId, SIZE *pSize);

/* ---- the paper view -------------------------------------------------------- */
/* The values every layer derives from the private record. */
typedef struct tagPAPERVIEWVARS {
    int u;           /* N-up code 0-5 */
    BOOL bPoster;    /* nNup 7-9 with bNup */
    BOOL bCombo;     /* bLayout with nLayoutMode <= 5 */
    BOOL bBooklet;   /* nDuplex 3 */
    BOOL bDrvBooklet;/* booklet the driver composes */
    BOOL bFourPos;   /* four-position binding model */
    BOOL bHostLayout;/* the sheet of a plug-in host */
    int nEdge;       /* binding edge of the document orientation */
} PAPERVIEWVARS;
void GetPaperViewVars(const OEMDEV *pOem, const PAGECTX *pCtx, PAPERVIEWVARS *pv);
/* TRUE when a booklet's spread reads from its second half: the right half
 * first on a lying sheet bound at the right, the lower half first on an
 * upright one the driver binds at the bottom.  The fold's picture and the
 * page numbers follow it. */
BOOL BookletReadsFromSecondHalf(const OEMDEV *pOem, int L);

void DrawPaperView(HDC hdc, const RECT *prc, PAGECTX *pCtx);
void DrawPaperViewOfDMode(const OEMDEV *pOem, HDC hdc, const RECT *prc, PAGECTX *pCtx, BOOL bFull);
void DrawPaperBackground(HDC hdc, const RECT *prc, const OEMDEV *pOem);
/* Yields the page rectangle P, the sheet rectangle S and L. */
void DrawSheetImage(HDC hdc, const RECT *prc, const OEMDEV *pOem, RECT *pP, RECT *pS, int *pL);
void DrawPageContentImage(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L);
void DrawOverlayMark(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L);
/* Yields the border rectangle B. */
void DrawPageBorders(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L, RECT *pB);
void DrawWatermarkMarks(HDC hdc, const RECT *pB, const OEMDEV *pOem, const PAGECTX *pCtx, int L);
/* The tenth-degree tables: trunc(1000 sin((i + 5) / 10 degrees)) and cos,
 * i 0-3600. */
int WmkSin(int nTenths);
int WmkCos(int nTenths);

/* ---- page numbers ------------------------------------------------------------ */
typedef struct tagPAGELABEL {
    RECT rcCell;
    int nNumber;     /* the page number shown */
    BOOL bUpsideDown;
    int x, y;        /* where the label's image goes */
    int nHalf;       /* 0 a single sheet, 1 or 2 the half of a two-half sheet */
    int nCorner;     /* 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right;
                        two cells (2-up): 0 first, 3 second in reading order */
} PAGELABEL;
#define PAGELABEL_MAX 8
/* The labels of a sheet (B, L and the record): their count. */
int GetPageNumberLabels(const RECT *pB, const OEMDEV *pOem, int L, PAGELABEL *pOut);
void DrawPageNumbers(HDC hdc, const RECT *pB, const OEMDEV *pOem, int L);
/* The digit image of a number (upright or upside down); 0 when none. */
int PageDigitImage(int nNumber, BOOL bUpsideDown);

/* ---- caption ------------------------------------------------------------------ */
/* The document's paper along the top of the rectangle, the printed paper
 * along its bottom, the arrow between them at the left and the copies at
 * the bottom right; the part of the rest where a picture of the size
 * pszPicture (or, without it, a square) is drawn largest, clear of all of
 * them, goes to prcPicture when given. */
void DrawPaperCaption(HDC hdc, const RECT *prc, PAGECTX *pCtx, const LOGFONTW *plf, RECT *prcPicture = nullptr,
                      const SIZE *pszPicture = nullptr);
void GetPaperDispName(LONG nPaperId, const PAGECTX *pCtx, WCHAR szName[260], int nKind, BYTE *pbyUnit);
BOOL GetCaptionPaperSize(const PAGECTX *pCtx, const OEMDEV *pOem, LONG nPaperId, BOOL bOutput, LONG *pcx,
                         LONG *pcy, RECT *prcMargin, LONG *pcxExact, LONG *pcyExact);
int FormatTrimmedDecimal(LONG nValue, LONG nDivisor, WCHAR szOut[64]);
void FitTextWithEllipsis(HDC hdc, WCHAR *pszText, int cch, int cxText, int cxAvail);
/* The size part of a caption line, from the line's paper id: "(WxLmm)" or
 * the inch form; empty for papers that show no size. */
void FormatCaptionSize(const PAGECTX *pCtx, const OEMDEV *pOem, LONG nPaperId, BOOL bOutput, BYTE byUnit,
                       LONG cx, LONG cy, LONG cxExact, LONG cyExact, WCHAR *pszOut, int cchOut);

/* ---- finishing marks ---------------------------------------------------------- */
void DrawBookletSpread(HDC hdc, const RECT *pS, const OEMDEV *pOem, int L);
void DrawBindingMarks(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L);
void DrawPunchMarks(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L);
void DrawStapleMarks(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L);
void DrawDuplexTurnMark(HDC hdc, const RECT *pP, const OEMDEV *pOem, int L);
void DrawBookletFinishBadge(HDC hdc, const RECT *pS, const OEMDEV *pOem, int L);

/* ---- pictures scaled into small panes ----------------------------------------- */
/* The printer view's picture and the paper view's layout size. */
#define PV_PRINTER_PICTURE_CX 200
#define PV_PRINTER_PICTURE_CY 150
#define PV_PAPER_PICTURE_CX 180
#define PV_PAPER_PICTURE_CY 170
/* Draws a picture at its own size (cx x cy, into the rectangle {0, 0, cx,
 * cy} of a memory bitmap) and copies it, scaled down with its proportions
 * kept, centred into the rectangle; FALSE when the memory bitmap could not
 * be made. */
typedef void (*PFN_DRAWPICTURE)(HDC hdc, const RECT *prc, void *pParam);
BOOL DrawPictureScaled(HDC hdc, const RECT *prc, LONG cx, LONG cy, PFN_DRAWPICTURE pfnDraw, void *pParam);

/* ---- quality view -------------------------------------------------------------- */
void DrawQualityView(HDC hdc, const RECT *prc, PAGECTX *pCtx);
HPALETTE DrawQualityImage(HDC hdc, const OEMDEV *pOem, int x, int y);

/* ---- settings icon panel ------------------------------------------------------ */
void DrawSettingIconPanel(HDC hdc, const RECT *prc, HWND hPage, HWND hTip);
void FitIconInCell(HDC hdc, const RECT *prcCell, int nImage, int nMask);

/* The device's own registered header/footer settings: the icon panel reads
 * the entry that nHFE_DevSetting (from 1) selects. */
#include "pageframe/devhfstate.h"
