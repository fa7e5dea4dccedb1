/* The stamp lists of the copy-protect dialogs: the stamp strings (eight
 * fixed strings, then eight stamp slots of the device) and the background
 * patterns, with the names of the stamps the device reports.  The lists are
 * the model's (OPTLIST_CPE_STRING, its pristine copy OPTLIST_CPE_STRING_COPY
 * and OPTLIST_CPE_CP_PATTERN); the combo boxes carry each row as item data. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "res/pdresid.h"

/* The device's answer: a signed 16-bit count, two reserved bytes, then
 * eight entries of 48 bytes {slot number (1-based, 32-bit), registered
 * byte, name of 43 UTF-8 bytes}. */
#define DEVSTAMPLIST_SIZE 388
#define DEVSTAMPLIST_ENTRIES 8
#define DEVSTAMPLIST_ENTRY 48

/* Puts the pristine names back into the live string list, then names and
 * marks the slot rows the answer reports registered.  A null answer only
 * restores. */
void ApplyDevRegisteredStamps(const BYTE *pAnswer);

/* Combo IDC_CPE_STRINGCOMBO / IDC_CPE_PATTERNCOMBO of hWnd from the string /
 * pattern list. */
void FillStampStringCombo(HWND hWnd);
void FillBackPatternCombo(HWND hWnd);
/* The item that matches the private record; no selection without one. */
void SelectStampStringCombo(HWND hWnd, const PAGECTX *pCtx);
void SelectBackPatternCombo(HWND hWnd, const PAGECTX *pCtx);
/* The selected row into the private record; FALSE without a selection. */
BOOL StoreStampStringCombo(HWND hWnd, PAGECTX *pCtx);
BOOL StoreBackPatternCombo(HWND hWnd, PAGECTX *pCtx);
/* The string combo's choice into the private record, then pfnCheck(hWnd,
 * IDC_CPE_STRINGCOMBO) asks the rules; when they undo it the previous stamp
 * type, fixed and record stamp come back and the combo shows them again. */
void StoreStampStringChecked(HWND hWnd, PAGECTX *pCtx, LONG (*pfnCheck)(HWND, LONG));

/* The rows of one of the model's option lists (OPTLIST_*) and their size;
 * null when the list is missing. */
const BYTE *CopyProtectListRows(int nList, DWORD *pcbRow);
