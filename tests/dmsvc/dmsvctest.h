// What the settings-model tests share: a model built from description
// bytes (the sample model beside the built modules, or any other
// description a test compiles) and spooler forms of a test printer.
#pragma once
#include "pdbase.h"
#include "feature/feature.h"
#include <gtest/gtest.h>
#include <string.h>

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

// Adds a form of w x l (0.001 mm), all of it printable, to the printer's
// spooler forms.
inline void AddPrinterForm(const char16_t *printer, const char16_t *name, LONG w, LONG l)
{
    PRINTER_DEFAULTSW admin = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)printer, &h, &admin));
    FORM_INFO_1W f;
    memset(&f, 0, sizeof f);
    f.pName = (LPWSTR)name;
    f.Size.cx = w;
    f.Size.cy = l;
    f.ImageableArea.right = w;
    f.ImageableArea.bottom = l;
    BOOL added = AddFormW(h, 1, (LPBYTE)&f);
    ClosePrinter(h);
    ASSERT_TRUE(added);
}
