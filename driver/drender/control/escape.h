/* The renderer's printer escapes (DrvEscape): what the escapes leave in a
 * PDEV beyond its record's own fields. */
#pragma once
#include "control/xlcontrol.h"

/* Frees what escapes gave the PDEV to own: the per-page list (a tab sheet's
 * capture begun and never ended goes with the job state). */
void FreeEscapeState(XLPDEV *pdev);
