// The settings model of a module: built-in contents, and freeing.
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/model.h"
#include "devmode/installed.h"
#include <string.h>

// Sets up a model with built-in contents and later releases the tables it owns. InitModel clears
// the record without freeing anything, so a model that already holds tables must go through
// FreeModel first. Both maker-name setters share one conversion.
void InitModel(PDMODEL *pModel, BOOL bUiRules)
{
    if (!pModel)
        return;
    memset(pModel, 0, sizeof *pModel);
    pModel->bUiRules = bUiRules ? TRUE : FALSE;
    InitTrayKeyInfo(pModel->TrayKeyInfo);
    BuildBuiltinDevOption(&pModel->DefaultDevOption);
    BuildOEMDevTemplate(&pModel->Template);
    SetModelMakerNameA(pModel, PDMODEL_MAKER_NAME);
}

void SetModelMakerNameA(PDMODEL *pModel, LPCSTR pszName)
{
    if (pModel)
        MakerNameFromA(pModel->szMakerName, pszName);
}

void MakerNameFromA(WCHAR szOut[PDMODEL_MAKER_CCH], LPCSTR pszName)
{
    memset(szOut, 0, PDMODEL_MAKER_CCH * sizeof(WCHAR));
    if (pszName && *pszName && !MultiByteToWideChar(CP_ACP, 0, pszName, -1, szOut, PDMODEL_MAKER_CCH)) {
        // Longer than the field: the part that fits.
        MultiByteToWideChar(CP_ACP, 0, pszName, (int)strnlen(pszName, PDMODEL_MAKER_CCH - 1), szOut,
                            PDMODEL_MAKER_CCH - 1);
    }
    // A conversion that ran out of room may already have filled the last unit, and the retry
    // writes at most 255 units without a terminator, so the text is closed here.
    szOut[PDMODEL_MAKER_CCH - 1] = 0;
}

void FreeModel(PDMODEL *pModel)
{
    if (!pModel)
        return;
    FreeMediaTypeLists(pModel->pMediaTypeLists);
    FreeInstalledUnits(pModel->pUnits);
    FreeDevOptionTable(pModel->pDevOptionTable);
    FreeFeatureSet(pModel->pFeatureSet);
    memset(pModel, 0, sizeof *pModel);
}
