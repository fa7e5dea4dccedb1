// Readable text of every table the device description's loading fills in
// PDUIPROC, for the golden dumps.
#pragma once
#include "pdbase.h"
#include "model/uimodel.h"
#include "feature/model.h"
#include <string>

std::string Utf8(const WCHAR *s, size_t cchMax = (size_t)-1);
std::string DumpUiTables(const PDMODEL *pModel, const PDUIMODEL *pUi);
