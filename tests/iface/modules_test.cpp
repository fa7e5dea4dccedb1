// The built modules of the bin folder, loaded as a program loads them and
// asked through their exports (no fixture module stands in).
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "iface/pdxlfont_iface.h"
#include "pdplat/testapi.h"

#include <set>
#include <string>

namespace {

class BuiltModules : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        caller_ = LoadLibraryW(WSTR("PDJPEGLB.DLL"));
        ASSERT_NE(caller_, nullptr);
    }
    void TearDown() override
    {
        if (caller_)
            FreeLibrary(caller_);
    }
    HMODULE caller_ = NULL;
};

TEST_F(BuiltModules, TheFontModuleListsTheFamiliesTheSampleSubstitutes)
{
    PdSiblingCall<PdxlfontApi> font(caller_);
    ASSERT_TRUE((bool)font);
    ASSERT_EQ(font->missing, 0u);
    // Both resource forms list the same families.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(font->InitXLFontData(kind));
        WORD n = font->GetXLFontCount();
        EXPECT_GT(n, 0);
        std::set<std::string> families;
        for (WORD i = 0; i < n; i++) {
            WORD family = 0;
            BYTE name[66] = {};
            ASSERT_TRUE(font->GetXLFontData(i, &family, name, 64, NULL)) << i;
            std::string a;
            if (kind == 0) {
                for (const char16_t *w = (const char16_t *)name; *w; w++)
                    a += (char)*w;
            } else {
                a = (const char *)name;
            }
            families.insert(a);
        }
        font->TermXLFontData();
        // The printer families the sample description's substitution rows
        // name.
        for (const char *f : {"Arial", "CG Times", "Courier", "Symbol", "Wingdings", "Univers", "Garamond"})
            EXPECT_TRUE(families.count(f)) << f;
    }
}

TEST_F(BuiltModules, TheSettingsModuleAnswersItsServices)
{
    PdSiblingCall<PduiprocApi> ui(caller_);
    ASSERT_TRUE((bool)ui);
    EXPECT_EQ(ui->missing, 0u);
    EXPECT_EQ(ui->Prc_GetDriverVersion(), 0x0100);
    CHAR key[32] = {};
    UINT need = ui->Prc_GetDefaultInPaperKey(key, sizeof key);
    EXPECT_EQ(need, strlen(key) + 1);
    // A DEVMODE of the module's own defaults.
    alignas(8) static BYTE dm[16384];
    memset(dm, 0, sizeof dm);
    DEVMODEW *pdm = (DEVMODEW *)dm;
    OEMDEV *poem = (OEMDEV *)(dm + sizeof(DEVMODEW));
    EXPECT_TRUE(ui->Prc_ResetDocDMode(pdm, poem, NULL, NULL));
    EXPECT_NE(pdm->dmPaperSize, 0);
}

// The settings module's start-up in its DllMain: the resource modules, the
// description and the maker name loaded at process attach.
TEST_F(BuiltModules, TheSettingsModuleStartsUpWhenLoaded)
{
    PdSiblingCall<PduiprocApi> ui(caller_);
    ASSERT_TRUE((bool)ui);
    EXPECT_NE(ui->GetImgResInst(), nullptr);
    WCHAR maker[64] = {};
    ui->GetCompanyName(maker, 64);
    EXPECT_EQ(std::u16string((const char16_t *)maker), u"VARDEN TOLMIRA");
    // The default input paper of the description's feature set.
    CHAR key[32] = {};
    EXPECT_GT(ui->Prc_GetDefaultInPaperKey(key, sizeof key), 1u);
}

} // namespace
