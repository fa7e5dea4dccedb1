/* A sheet and its EasySet presets: reading a preset's [OEMDEV] part over a
 * record, the test whether the sheet still holds a preset's settings, and
 * the current preset taken from the record's selection. */
#pragma once
#include "pdbase.h"
#include "stores/easyset.h"
#include "ui/pagectx.h"

/* Reads the preset's [OEMDEV] part over pOem as its restore flags allow,
 * then normalises the result and keeps the watermark record in step.  The
 * text is read into a copy first: a preset that cannot be read leaves pOem
 * as it was.  FALSE for a null record or an unreadable text. */
BOOL ApplyEasySetOEMDEV(const PAGECTX *pCtx, const EASYSETPRESET *pPreset, OEMDEV *pOem);
/* TRUE when reading the preset's [OEMDEV] part would not change the sheet's
 * live record (the lists of the preset are not compared). */
BOOL IsEasySetMatchingDMode(const PAGECTX *pCtx, const EASYSETPRESET *pPreset);
/* The list's current preset from the record's selection kind and name; with
 * bCheck a preset whose settings no longer match is not current. */
void SelectEasySetByDMode(const PAGECTX *pCtx, EASYSETLIST *pList, BOOL bCheck);
