/* The locale's default paper: its keyword in the description's paper table
 * and the template private record adapted to it. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "devmode/oemdev.h"

/* The keyword of the locale's default paper, Letter (id 1) for country
 * codes 1 and 2, else A4 (id 9), into pszOut (empty when the paper table
 * has no such row or there is no feature set); answers the id. */
LONG GetLocaleDefaultPaperKey(const FEATURESET *pfs, LPSTR pszOut, DWORD cbOut);
/* Adapts a template private record to the locale: the default paper's id,
 * size and margins (when the paper table has the locale's paper) and the
 * six unit bytes (1 inch, 0 millimetre). */
void SetDefaultPaperByLocale(const FEATURESET *pfs, OEMDEV *pTemplate);
