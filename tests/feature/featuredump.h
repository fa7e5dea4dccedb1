// Readable text of a feature set, its media-type lists and its device-option
// table, for comparison with the checked-in expectations.
#pragma once
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include <string>

std::string Utf8(LPCWSTR s, int cchMax);
std::string DumpFeatureSet(const FEATURESET *fs);
std::string DumpMediaTypeLists(const MEDIATYPELIST *mtl);
std::string DumpDevOptions(const DEVOPTIONITEM *table, const DEVOPTION *def);
std::string DumpTrayKeyInfo(const TRAYKEYINFO *t);
