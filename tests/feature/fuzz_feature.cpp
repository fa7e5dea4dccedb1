// Fuzz target: a damaged device description must never crash the builders
// of the feature set, the media-type lists and the device-option table, nor
// the choice test and setter over what they built.
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/devoption.h"
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    SetFeatureUiRules(size & 1);
    ResetTrayKeyInfo();
    ResetDefaultDevOption();

    g_pFeatureSet = CreateFeatureSet(&f);
    PMEDIATYPELIST mtl = CreateMediaTypeLists(&f);
    g_pDevOptionTable = CreateDevOptionTable(&f, g_pFeatureSet);
    InitDefaultDevOption(&f, size & 2 ? "A4" : NULL);

    DEVOPTION dev = *GetDefaultDevOption();
    for (const DEVOPTIONITEM *o = g_pDevOptionTable; o && o->szKeyword[0]; o++)
        for (const OPTROW144 *c = o->pChoices; c && c->szKeyword[0]; c++) {
            IsDevOptionChoice(&dev, g_pDevOptionTable, o->szKeyword, c->szKeyword);
            SetDevOptionChoice(&dev, o->szKeyword, c->szKeyword);
        }
    // Walk every array to its end row the way the pages do.
    if (g_pFeatureSet)
        CountOptionRows(g_pFeatureSet->pPaperSize, sizeof(PAPERSIZEITEM));

    FreeMediaTypeLists(mtl);
    FreeDevOptionTable(g_pDevOptionTable);
    g_pDevOptionTable = NULL;
    FreeFeatureSet(g_pFeatureSet);
    g_pFeatureSet = NULL;
    return 0;
}
