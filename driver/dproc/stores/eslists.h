/* A document sheet's companion lists and preset list (kept in SHEETWORK):
 * loaded at the first page's start, stored when the sheet is applied, freed
 * when the first page goes away; and a preset applied to the sheet. */
#pragma once
#include "pdbase.h"
#include "stores/easyset.h"
#include "stores/settingbundle.h"
#include "ui/pagectx.h"

/* Fills every empty list slot (forms, watermarks with their order, the ten
 * per-page lists, the colour-profile lists) and, once per sheet, puts the
 * user's stored credentials into the live record. */
void LoadSheetLists(PAGECTX *pCtx);
/* Stores the lists and the credentials; TRUE when the credentials were
 * written. */
BOOL SaveSheetLists(PAGECTX *pCtx);
/* Frees the preset list and every companion list, clearing the slots. */
void FreeSheetLists(SHEETWORK *pWork);

/* The sheet's preset list: the Default preset first, then the shared and
 * personal ones in the user's order, the current one marked (and applied
 * again when the record still holds it); null when no Default preset can be
 * made. */
EASYSETLIST *LoadEasySetList(PAGECTX *pCtx);
/* Applies a preset to the sheet's record and lists as its restore flags
 * say; a preset that cannot be read changes nothing. */
void ApplyEasySet(const EASYSETPRESET *pPreset, PAGECTX *pCtx);
void ApplyPresetForms(PAGECTX *pCtx, const FORMENTRY *pForms, DWORD nForms);
/* The sheet's overlay forms as a preset carries them: every path of the
 * host form files, or the registered printer forms with their file name,
 * form name and number.  A GlobalAlloc block of *pnForms entries (the
 * caller frees it), null with *pnForms 0 when there are none or memory is
 * short. */
FORMENTRY *CopySheetForms(const PAGECTX *pCtx, DWORD *pnForms);
void ApplyPresetWatermarkOrder(PAGECTX *pCtx, const WMORDER *pOrder, DWORD nOrder);
/* The form and watermark selections of the record inside the sheet's lists. */
void ClampSheetListSelections(const PAGECTX *pCtx, OEMDEV *pOem);
