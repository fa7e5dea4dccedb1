/* The staple and punch positions that do not suit the binding edge: the
 * Finishing page and the per-page Staple and Punch dialogs mark them.
 *
 * UpdateStaplePunchPosFlags marks, for the current binding edge (left 15,
 * right 16, top 17), every "Staple" and "HolePunch" row whose keyword is one
 * of the built-in positions with a remap flag for that edge: the flag is
 * ORed into the row's constraint mark, so the combo boxes draw the row with
 * the warning icon.  It only sets marks (the caller clears them before its
 * constraint check); a model whose binding scheme is "4Bind" is left alone
 * and the page is not redrawn.  Answers 1. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

int UpdateStaplePunchPosFlags(HWND hPage, const PAGECTX *pCtx);
