/* The finishing combo boxes read and set from the live private record.
 *
 * The select functions pick the item whose row id equals the field (8-bit
 * fields zero-extended, the 16-bit finish tray sign-extended), or no item;
 * the read functions write the chosen row's id (its low 8 or 16 bits) and
 * answer FALSE when nothing is chosen. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

void SelectStapleCombo(HWND hPage, const PAGECTX *pCtx);
void SelectPunchCombo(HWND hPage, const PAGECTX *pCtx);
void SelectOutputTrayCombo(HWND hPage, const PAGECTX *pCtx);
void SelectOutputModeCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadStapleCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadPunchCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadOutputTrayCombo(HWND hPage, const PAGECTX *pCtx);
BOOL ReadOutputModeCombo(HWND hPage, const PAGECTX *pCtx);
