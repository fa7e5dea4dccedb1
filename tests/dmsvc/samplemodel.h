// A settings model built from description bytes: the sample model beside
// the built modules, or any other description a test compiles.
#pragma once
#include "pdbase.h"
#include "feature/feature.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<BYTE> ReadFileBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::string SampleDescriptionPath()
{
    return std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD";
}

// The description's bytes, kept for as long as the model built from them.
struct ModelSource {
    std::vector<BYTE> bytes;
    ZPDFILE file;
    // Builds *pModel (its template filled by the builder) from the bytes;
    // the model's feature set.
    FEATURESET *Build(PDMODEL *pModel, std::vector<BYTE> b)
    {
        bytes = std::move(b);
        ZpdAttachBuffer(&file, bytes.data(), (DWORD)bytes.size());
        InitModel(pModel, TRUE);
        pModel->pFeatureSet = CreateFeatureSet(&file, pModel);
        return pModel->pFeatureSet;
    }
};
