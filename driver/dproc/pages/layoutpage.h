/* The Layout page of the document sheet (template 101): pages per sheet and
 * posters, combination, print style, binding, chapters and image shift.
 * Its procedure is the export Prc_DocPaper2Proc. */
#pragma once
#include "pdbase.h"

/* The pages-per-sheet code that was in force before the user chose a
 * poster on the Layout page (-1 when none), kept on the page's window.  The
 * Basics page reads it when it turns N-up off and clears it with
 * ClearNupBeforePoster. */
LONG GetNupBeforePoster(HWND hLayoutPage);
void ClearNupBeforePoster(HWND hLayoutPage);
