// Fuzz target: a damaged device description must never crash the builders
// of the feature set, the media-type lists and the device-option table, nor
// the choice test and setter over what they built.
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<BYTE> bytes(data, data + size);
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    PDMODEL model;
    InitModel(&model, size & 1);

    model.pFeatureSet = CreateFeatureSet(&f, &model);
    PMEDIATYPELIST mtl = CreateMediaTypeLists(&f, model.pFeatureSet);
    model.pDevOptionTable = CreateDevOptionTable(&f, model.pFeatureSet, &model.DefaultDevOption);
    InitDefaultDevOption(&f, size & 2 ? "A4" : NULL, &model.DefaultDevOption);

    DEVOPTION dev = model.DefaultDevOption;
    for (const DEVOPTIONITEM *o = model.pDevOptionTable; o && o->szKeyword[0]; o++)
        for (const OPTROW144 *c = o->pChoices; c && c->szKeyword[0]; c++) {
            IsDevOptionChoice(&dev, model.pDevOptionTable, o->szKeyword, c->szKeyword);
            SetDevOptionChoice(&dev, model.pDevOptionTable, o->szKeyword, c->szKeyword);
        }
    // Walk every array to its end row the way the pages do.
    if (model.pFeatureSet)
        CountOptionRows(model.pFeatureSet->pPaperSize, sizeof(PAPERSIZEITEM));

    FreeMediaTypeLists(mtl);
    FreeModel(&model);
    return 0;
}
