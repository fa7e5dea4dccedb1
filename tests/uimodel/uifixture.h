// A PDUIPROC model built as the start-up builds it: the built-in tables,
// the message tables, and the description read into them.
#pragma once
#include "pdbase.h"
#include "model/uimodel.h"
#include "model/uistart.h"
#include "model/uitexts.h"
#include "feature/feature.h"
#include "cipher/uicipher.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<BYTE> ReadBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

class UiModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The locale's paper is A4 unless a test says otherwise.
        PdSetLocaleInfo(LOCALE_ICOUNTRY, u"44");
        InitModel(&model_, TRUE);
        ui_ = CreateUiModel();
        ASSERT_NE(ui_, nullptr);
        AllocMessageTables(ui_);
    }
    void TearDown() override
    {
        FreeDeviceZpdData(&model_, ui_);
        FreeMessageTables(ui_);
        FreeUiModel(ui_);
        FreeModel(&model_);
        SetUIEncryptionSettings(nullptr);
        PdSetLocaleInfo(LOCALE_ICOUNTRY, NULL);
    }
    // Reads a description held in memory into the model.
    void Load(const std::vector<BYTE> &bytes)
    {
        ASSERT_FALSE(bytes.empty());
        bytes_ = bytes;
        ZPDFILE f;
        ZpdAttachBuffer(&f, bytes_.data(), (DWORD)bytes_.size());
        LoadDeviceZpdFile(&f, &model_, ui_);
    }
    void LoadSample() { Load(ReadBytes(std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD")); }
    void LoadVariant() { Load(ReadBytes(std::string(UIMODEL_DATA_DIR) + "/variant.ZPD")); }

    const CTRLTEXTTABLE *Table(int t) const { return ui_->pCtrlText[t]; }
    // The text of the row of a table with a key ("<no row>" without one).
    std::u16string RowText(int t, const char *key) const
    {
        for (const CTRLTEXTTABLE *r = Table(t); r->szKey[0]; r++)
            if (strcmp(r->szKey, key) == 0)
                return r->szText;
        return u"<no row>";
    }
    // Row i of option list l.
    const OPTIONITEM *ListRow(int l, int i) const
    {
        const OPTLIST &list = ui_->OptList[l];
        return (const OPTIONITEM *)(list.pRows + (SIZE_T)list.cbRow * i);
    }
    static std::u16string NameOf(const OPTIONITEM *row)
    {
        WCHAR name[48];
        GetRowName((const BYTE *)row, name);
        return name;
    }

    PDMODEL model_;
    PDUIMODEL *ui_ = nullptr;
    std::vector<BYTE> bytes_;
};
