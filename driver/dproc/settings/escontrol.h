/* The preset group of every document page (combo IDC_EASYSETLIST, Save IDC_EASYSETSAVE, Edit
 * IDC_EASYSETEDIT): the sheet's preset list shown, chosen, saved and edited, and the
 * comment tip of the dropped list. */
#pragma once
#include "pdbase.h"
#include "stores/easyset.h"

void EasySetControlProc(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* The sheet's settings belong to no preset any more ("Untitled"). */
void SetEasySetUntitled(HWND hPage, OEMDEV *pOem);
void FreeEasySetComboItems(EASYSETCOMBOTIP *pTip);
