/* user32's formatted text output of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"

/* DrawTextW formats */
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800

/* Draws the text in the rectangle with the DC's font, colours and background
 * mode; returns the height of the text (with DT_VCENTER or DT_BOTTOM on a
 * single line: from the rectangle's top to the text's bottom), 0 on failure. */
PDAPI int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
