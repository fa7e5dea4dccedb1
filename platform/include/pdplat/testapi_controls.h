/* Test API: a person's use of the standard controls, each step through
 * real input (PdTestClick, PdTestKey of pdplat/testapi_user.h), so the
 * controls and their parents see what they would see from a user.
 * Linux only. */
#pragma once
#include <windows.h>

/* Opens a combo box's list by clicking its drop button (a CBS_SIMPLE one
 * has its list shown), scrolls the item into view with the mouse wheel and
 * clicks it.  FALSE when the index is out of range or the combo box is
 * disabled or hidden. */
PDAPI BOOL PdTestPickComboIndex(HWND hCombo, int index);
/* The same for the first item whose text equals the text (case-blind);
 * FALSE when no item has it. */
PDAPI BOOL PdTestPickComboText(HWND hCombo, LPCWSTR text);
/* Scrolls a list box's item into view with the mouse wheel and clicks it;
 * FALSE when the index is out of range or the list is disabled or hidden. */
PDAPI BOOL PdTestPickListIndex(HWND hList, int index);
/* Where a list box with LBS_USETABSTOPS puts its tab stops, in pixels
 * from the left edge of a row's text, as it draws: the stops set with
 * LB_SETTABSTOPS, a single stop repeating at every multiple of itself, or
 * one every 32 dialog units when none was set.  Writes at most max stops
 * and answers how many; 0 for a list without tab stops (a person cannot
 * read them off the system's list box, so this is the platform's own). */
PDAPI int PdTestGetListTabStops(HWND hList, int *stops, int max);
/* Clicks a check box, radio button or push button; FALSE when it is
 * disabled or hidden.  Answers the button's check state after the click
 * through pCheck when not null. */
PDAPI BOOL PdTestToggleCheck(HWND hButton, UINT *pCheck);
