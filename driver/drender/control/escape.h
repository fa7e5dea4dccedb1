/* The renderer's printer escapes (DrvEscape): what the escapes leave in a
 * PDEV beyond its record's own fields. */
#pragma once
#include "control/xlcontrol.h"

/* Frees what escapes gave the PDEV to own: the per-page list and a tab
 * sheet's capture that was begun and never ended. */
void FreeEscapeState(XLPDEV *pdev);
