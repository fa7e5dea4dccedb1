/* The staple and punch positions that do not suit the binding edge, and
 * the finishing combo boxes read and set from the live private record.
 *
 * UpdateStaplePunchPosFlags marks, for the current binding edge (left 15,
 * right 16, top 17), every "Staple" and "HolePunch" row whose keyword is one
 * of the built-in positions with a remap flag for that edge: the flag is
 * ORed into the row's constraint mark, so the combo boxes draw the row with
 * the warning icon.  It only sets marks (the caller clears them before its
 * constraint check); a model whose binding scheme is "4Bind" is left alone
 * and the page is not redrawn.  Answers 1.
 *
 * The select functions pick the item whose row id equals the field (8-bit
 * fields zero-extended, the 16-bit finish tray sign-extended), or no item;
 * the read functions write the chosen row's id (its low 8 or 16 bits) and
 * answer FALSE when nothing is chosen. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

int UpdateStaplePunchPosFlags(HWND hPage, const PAGECTX *pCtx);

void SelectStapleCombo(HWND hPage, const PAGECTX *pCtx);
void SelectPunchCombo(HWND hPage, const PAGECTX *pCtx);
void SelectOutputTrayCombo(HWND hPage, const PAGECTX *pCtx);
void SelectOutputModeCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadStapleCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadPunchCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadOutputTrayCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadOutputModeCombo(HWND hPage, const PAGECTX *pCtx);
