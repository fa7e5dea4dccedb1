// The size arithmetic of the Custom Paper Setting dialog.  Sizes are held
// in 0.001 mm; ranges are in 0.1 mm; a field shows whole millimetres or
// hundredths of an inch, or on models that print paper sizes with one more
// figure ("MFP"), tenths of a millimetre or thousandths of an inch.
#pragma once
#include "pdbase.h"
#include "devmode/custompaper.h"

/* The value a size field shows (its up-down position) and its text.  An
 * inch value at or beyond a range end shows the end rounded inwards. */
LONG CustomPaperShowValue(LONG nSize, BOOL bInch, BOOL bMfp, LONG nMin, LONG nMax, WCHAR *pszText, int cchText);
/* The size a field's text stands for.  Whole millimetres that name a range
 * end which is not a whole millimetre give that end exactly. */
LONG CustomPaperSizeFromText(const WCHAR *pszText, BOOL bInch, BOOL bMfp, LONG nMin, LONG nMax);
/* The field's text clamped to the range, as a size. */
LONG CustomPaperClampText(const WCHAR *pszText, BOOL bInch, BOOL bMfp, LONG nMin, LONG nMax);
/* A list line: name, a tab, the size in the paper's unit. */
void FormatCustomPaperLine(const CUSTOMPAPER *pPaper, BOOL bMfp, WCHAR *pszOut, int cchOut);
