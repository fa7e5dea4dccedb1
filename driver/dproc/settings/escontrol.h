/* The preset group of every document page (combo IDC_EASYSETLIST, Save IDC_EASYSETSAVE, Edit
 * IDC_EASYSETEDIT): the sheet's preset list shown, chosen, saved and edited, and the
 * comment tip of the dropped list. */
#pragma once
#include "pdbase.h"
#include "stores/easyset.h"
#include "ui/pagectx.h"
#include <string>

void EasySetControlProc(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* The sheet's settings belong to no preset any more ("Untitled"). */
void SetEasySetUntitled(HWND hPage, OEMDEV *pOem);
void FreeEasySetComboItems(EASYSETCOMBOTIP *pTip);

/* Why a stored favourite (or the Default one) is refused, as a person reads
 * it: the setting by the name its page shows, and whether the favourite was
 * saved without it or with a value this printer does not offer; a text that
 * cannot be read at all by the check's own words (pszWhy).  A file a
 * person has is named by its lines instead (the check's words).  bShort:
 * one sentence of its own, without the value's detail (for the hint area of
 * Edit Favourites). */
std::u16string DescribeStoredEasySetFault(const struct tagPRESETFAULT *pFault, LPCSTR pszWhy, BOOL bShort = FALSE);
/* The reason of a held favourite of the sheet (the check run again on it),
 * in those words. */
std::u16string DescribeHeldEasySet(PAGECTX *pCtx, const EASYSETPRESET *pPreset, BOOL bShort = FALSE);
