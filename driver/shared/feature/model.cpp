// The settings model of a module: built-in contents, and freeing.
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/model.h"
#include <string.h>

void InitModel(PDMODEL *pModel, BOOL bUiRules)
{
    if (!pModel)
        return;
    memset(pModel, 0, sizeof *pModel);
    pModel->bUiRules = bUiRules ? TRUE : FALSE;
    InitTrayKeyInfo(pModel->TrayKeyInfo);
    BuildBuiltinDevOption(&pModel->DefaultDevOption);
}

void FreeModel(PDMODEL *pModel)
{
    if (!pModel)
        return;
    FreeDevOptionTable(pModel->pDevOptionTable);
    FreeFeatureSet(pModel->pFeatureSet);
    memset(pModel, 0, sizeof *pModel);
}
