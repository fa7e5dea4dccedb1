/* Common-controls names of the stand-in platform: start-up and the image
 * lists. */
#pragma once
#include <windows.h>

/* ---- start-up ------------------------------------------------------------- */
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize; /* 8 */
    DWORD dwICC;  /* ICC_* classes to register */
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

/* Registers the common control classes of the module's common-controls
 * version.  No control classes exist here: the calls are recorded for the
 * tests (pdplat/testapi_user.h). */
PDAPI void WINAPI InitCommonControls(void);
/* FALSE (ERROR_INVALID_PARAMETER) for a null record or a dwSize other
 * than 8. */
PDAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce);

/* ---- image lists ----------------------------------------------------------- */
typedef struct _IMAGELIST *HIMAGELIST;

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020

#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFL
#endif
#ifndef CLR_DEFAULT
#define CLR_DEFAULT 0xFF000000L
#endif

/* A list of images of cx by cy pixels, with a mask each when flags holds
 * ILC_MASK; room for cInitial images, growing by cGrow (at least one). */
PDAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
PDAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
/* Adds the images of a bitmap (its width divided by cx, left to right) with
 * the mask bitmap's slices beside them (set mask bits are transparent);
 * answers the index of the first, -1 on failure. */
PDAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
/* The same with the mask made from the pixels of colour crMask, which
 * become black in the image. */
PDAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
/* Draws image i at (x, y): through its mask (ILD_NORMAL, ILD_TRANSPARENT),
 * its mask alone (ILD_MASK) or its image alone (ILD_IMAGE). */
PDAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
PDAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
PDAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy);

#include "pdplat/comctl_tab.h"
#include "pdplat/prsht.h"
