// The settings module loaded as the printer-interface module loads it: by
// file name from its folder, its process attach run by the loader, and then
// asked through its exports.  The folder holds the built module, its
// resource modules and description files and a stand-in PDDEVDEP whose
// capability hook answers the copies query only when given a feature set.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pdplat/testapi.h"

#include <string>

namespace {

const WCHAR kModule[] = u"PDUIPROC.DLL";

class SettingsModuleStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(DPROCSTART_DIR);
        PdResetModuleCounts();
    }
    void TearDown() override
    {
        PdSetModuleAbsent(u"PDDEVDEP.DLL", FALSE);
        PdSetModuleAbsent(u"PDIMGRES.DLL", FALSE);
        PdSetExportAbsent(u"PDDEVDEP.DLL", "DDProc_DeviceCapabilities", FALSE);
        PdSetExportAbsent(u"PDDEVDEP.DLL", "MIB_ProfileRequest", FALSE);
        PdSetDriverDir(PD_BIN_DIR);
    }
    // Loads the module by name and binds its exports from the loaded module.
    bool Load()
    {
        h_ = LoadLibraryW(kModule);
        if (!h_)
            return false;
        api_.missing = PdBindExports(h_, PduiprocApi::Names(), PduiprocApi::kCount, &api_);
        api_.hModule = h_;
        return true;
    }
    void Unload()
    {
        if (h_)
            FreeLibrary(h_);
        h_ = NULL;
    }
    ~SettingsModuleStart() override { Unload(); }

    // The copies answer for a DEVMODE of the module's own defaults.
    LONG Copies()
    {
        alignas(8) static BYTE dm[16384];
        memset(dm, 0, sizeof dm);
        DEVMODEW *pdm = (DEVMODEW *)dm;
        OEMDEV *poem = (OEMDEV *)(dm + sizeof(DEVMODEW));
        EXPECT_TRUE(api_.Prc_ResetDocDMode(pdm, poem, NULL, NULL));
        return api_.Prc_DeviceCapabilities(pdm, poem, NULL, NULL, DC_COPIES, NULL);
    }
    LONG PaperCount()
    {
        alignas(8) static BYTE dm[16384];
        memset(dm, 0, sizeof dm);
        DEVMODEW *pdm = (DEVMODEW *)dm;
        OEMDEV *poem = (OEMDEV *)(dm + sizeof(DEVMODEW));
        api_.Prc_ResetDocDMode(pdm, poem, NULL, NULL);
        return api_.Prc_DeviceCapabilities(pdm, poem, NULL, NULL, DC_PAPERS, NULL);
    }
    std::string PaperKey()
    {
        CHAR key[32] = {};
        api_.Prc_GetDefaultInPaperKey(key, sizeof key);
        return key;
    }

    HMODULE h_ = NULL;
    PduiprocApi api_ = {};
};

TEST_F(SettingsModuleStart, AttachBuildsTheModelAndBindsTheDeviceModule)
{
    ASSERT_TRUE(Load());
    EXPECT_EQ(api_.missing, 0u);
    EXPECT_EQ(PdGetModuleAttachCount(kModule), 1);
    // The resource modules of its folder.
    EXPECT_NE(api_.GetImgResInst(), nullptr);
    EXPECT_EQ(PdGetModuleRefCount(u"PDIMGRES.DLL"), 1);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDLGRES.DLL"), 1);
    // The description's feature set: its papers and the locale's paper row.
    EXPECT_GT(PaperCount(), 5);
    EXPECT_FALSE(PaperKey().empty());
    WCHAR maker[64] = {};
    api_.GetCompanyName(maker, 64);
    EXPECT_EQ(std::u16string((const char16_t *)maker), u"VARDEN TOLMIRA");
    // PDDEVDEP is bound, once, and its hook was given the feature set.
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 1);
    EXPECT_EQ(Copies(), 4242);
    Unload();
    // Detach frees every sibling it loaded.
    EXPECT_EQ(PdGetModuleDetachCount(kModule), 1);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 0);
    EXPECT_EQ(PdGetModuleRefCount(u"PDIMGRES.DLL"), 0);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDLGRES.DLL"), 0);
}

TEST_F(SettingsModuleStart, WithoutTheDeviceModuleTheModelStillAnswers)
{
    ASSERT_TRUE(Load());
    const LONG copiesBound = Copies();
    Unload();
    struct Case {
        const char *name;
        const WCHAR *module;
        const char *exportName;
        bool hookBound;
    } cases[] = {
        {"PDDEVDEP missing", u"PDDEVDEP.DLL", nullptr, false},
        {"its capability hook missing", nullptr, "DDProc_DeviceCapabilities", false},
        {"another export missing", nullptr, "MIB_ProfileRequest", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.module)
            PdSetModuleAbsent(c.module, TRUE);
        if (c.exportName)
            PdSetExportAbsent(u"PDDEVDEP.DLL", c.exportName, TRUE);
        ASSERT_TRUE(Load());
        EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), c.module ? 0 : 1);
        // The model answers itself where the hook is not bound.
        EXPECT_GT(PaperCount(), 5);
        LONG copies = Copies();
        if (c.hookBound)
            EXPECT_EQ(copies, copiesBound);
        else
            EXPECT_NE(copies, 4242);
        EXPECT_GT(copies, 0);
        Unload();
        if (c.module)
            PdSetModuleAbsent(c.module, FALSE);
        if (c.exportName)
            PdSetExportAbsent(u"PDDEVDEP.DLL", c.exportName, FALSE);
    }
}

TEST_F(SettingsModuleStart, WithoutTheImageModuleOnlyItsHandleIsMissing)
{
    PdSetModuleAbsent(u"PDIMGRES.DLL", TRUE);
    ASSERT_TRUE(Load());
    EXPECT_EQ(api_.GetImgResInst(), nullptr);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDLGRES.DLL"), 1);
    EXPECT_EQ(Copies(), 4242);
}

TEST_F(SettingsModuleStart, WithoutItsDescriptionAttachStillSucceeds)
{
    // A folder with the modules but no description files.
    PdSetDriverDir(DPROCSTART_NODESC_DIR);
    ASSERT_TRUE(Load());
    EXPECT_NE(api_.GetImgResInst(), nullptr);
    EXPECT_EQ(PaperKey(), "");
    WCHAR maker[64] = {};
    api_.GetCompanyName(maker, 64);
    EXPECT_EQ(std::u16string((const char16_t *)maker), u"VARDEN TOLMIRA");
    // PDDEVDEP is bound, but without a feature set its hook does not answer.
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 1);
    EXPECT_NE(Copies(), 4242);
}

TEST_F(SettingsModuleStart, HundredLoadsAndFreesLeaveNothingBehind)
{
    for (int i = 0; i < 100; i++) {
        ASSERT_TRUE(Load()) << i;
        ASSERT_EQ(Copies(), 4242) << i;
        Unload();
    }
    EXPECT_EQ(PdGetModuleAttachCount(kModule), 100);
    EXPECT_EQ(PdGetModuleDetachCount(kModule), 100);
    EXPECT_EQ(PdGetModuleRefCount(u"PDDEVDEP.DLL"), 0);
    EXPECT_EQ(PdGetModuleRefCount(u"PDIMGRES.DLL"), 0);
}

} // namespace
