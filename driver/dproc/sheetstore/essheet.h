/* A sheet and its EasySet presets: reading a preset's [OEMDEV] part over a
 * record, the test whether the sheet still holds a preset's settings, the
 * current preset taken from the record's selection, a preset made from the
 * sheet, and the sheet's printer and driver names. */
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
/* A new preset of the given record: the header (InitEasySetHeader), then
 * the preset's sections.  With a page context the lists are the sheet's
 * (per-page lists, watermarks and their order, colour profiles); without
 * one the standard watermarks as the public ones and per-page lists
 * holding their defaults.  Null on failure. */
EASYSETPRESET *BuildEasySetPreset(LPCWSTR pszName, LPCWSTR pszComment, const BYTE *pbyRestore, WORD wBuiltIn,
                                  WORD wIconShown, WORD wIconIndex, HANDLE hPrinter, LPCWSTR pszPrinter,
                                  OEMDEV *pOemDev, const PAGECTX *pCtx);
/* The sheet's printer name (from its handle, else its name without leading
 * backslashes), FALSE when there is none; whether the user may change that
 * printer's shared presets; its driver name (empty without a handle). */
BOOL GetEasySetPrinterName(const PAGECTX *pCtx, WCHAR szOut[260]);
BOOL IsEasySetAdmin(const PAGECTX *pCtx);
void GetEasySetDriverName(const PAGECTX *pCtx, WCHAR szOut[260]);
