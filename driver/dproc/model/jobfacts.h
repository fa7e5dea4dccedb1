/* What a print job asks of the module: the maker name (GetCompanyName) and
 * the key of the locale's default input paper (Prc_GetDefaultInPaperKey).
 * The module builds its model at the first use (uiproc.cpp); until then
 * these two come from the device description alone, read once for both
 * with the readers the model's build uses, so they answer what the built
 * model answers.  Once the model is built they are the model's own. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"

/* The maker name (PDMODEL_MAKER_CCH units with its terminator). */
LPCWSTR JobMakerName(void);
/* The feature set whose paper sizes give the default paper key: the
 * model's, or before the model is built one that holds the description's
 * paper sizes only.  Null without a description. */
const FEATURESET *JobPaperFeatureSet(void);
/* Forgets what was read for them (at detach). */
void FreeJobFacts(void);
