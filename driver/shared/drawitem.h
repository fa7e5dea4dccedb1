/* Small drawing helpers of the owner-drawn controls that the user-interface
 * module and the device module share. */
#pragma once
#include "pdbase.h"

/* Width in the low and height in the high 32 bits; 0 when the handle is no
 * bitmap. */
ULONGLONG GetBitmapSize(HBITMAP hBitmap);
/* The focus rectangle around the item. */
void DrawItemFocusRect(const DRAWITEMSTRUCT *pdis);
/* The item's background: the highlight when selected, enabled or not (its
 * text takes the highlight text colour); otherwise the window colour, or
 * the button face for a disabled item that is not a list-box item. */
void DrawItemBackground(const DRAWITEMSTRUCT *pdis);
/* An up or down button drawn by its owner: a button face with a solid arrow
 * half as wide as the button, grey with a light shadow while the button is
 * off, so that the direction reads whatever font the dialog has. */
void DrawItemArrowButton(const DRAWITEMSTRUCT *pdis, BOOL up);
/* The text at (x, y) on a transparent background in COLOR_HIGHLIGHTTEXT
 * when selected, COLOR_GRAYTEXT when disabled, else COLOR_WINDOWTEXT;
 * nothing without text.  *pResult (when given) takes TextOutW's result. */
void DrawItemTextAt(const DRAWITEMSTRUCT *pdis, LPCWSTR pszText, int x, int y, BOOL *pResult);
/* A system icon (0: none) square in the item's height at its top left and
 * the text at left + 20 (left + 4 in a combo box's edit field without
 * icon), on a transparent background in COLOR_HIGHLIGHTTEXT when selected,
 * COLOR_GRAYTEXT when disabled, else COLOR_WINDOWTEXT.  Answers TextOutW's
 * result (TRUE without text or with an empty one); FALSE without a DC. */
BOOL DrawItemIconText(const DRAWITEMSTRUCT *pdis, UINT nIconId, LPCWSTR pszText);
