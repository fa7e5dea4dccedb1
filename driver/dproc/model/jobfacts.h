/* What a print job asks of the module: the maker name (GetCompanyName) and
 * the key of the locale's default input paper (Prc_GetDefaultInPaperKey).
 * The module builds its model at the first use (uiproc.cpp); until then
 * these two come from the device description alone, read by attach for
 * both with the readers the model's build uses, so they answer what the
 * built model answers.  Once the model is whole they are the model's own.
 * Neither answer waits for a lock: the renderer asks from its attach, under
 * the loader's lock. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"

/* The maker name (PDMODEL_MAKER_CCH units with its terminator). */
LPCWSTR JobMakerName(void);
/* The feature set whose paper sizes give the default paper key: the
 * model's, or before the model is built one that holds the description's
 * paper sizes only.  Null without a description. */
const FEATURESET *JobPaperFeatureSet(void);
/* Reads the description's facts (at attach) and forgets them (at
 * detach). */
void ReadJobFacts(void);
void FreeJobFacts(void);
