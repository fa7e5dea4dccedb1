// The module context: attach sets up the built-in model with the module's
// rules and keeps the handle, detach frees what the module built and forgets
// the handle; paths beside a module come from its own file name.
#include "pdbase.h"
#include "pdmodule.h"
#include "feature/feature.h"
#include "pdplat/testapi.h"
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Narrow(const WCHAR *w)
{
    std::string s;
    for (; *w; w++)
        s += (char)*w;
    return s;
}

TEST(ModuleContext, AttachBuildsTheBuiltInModelAndDetachFreesIt)
{
    HINSTANCE fake = (HINSTANCE)(void *)&fake;
    PdModuleAttach(fake, PDMODULE_UIRULES);
    PDMODULECTX *m = PdModule();
    EXPECT_EQ(PdModuleKeptHandle(), fake);
    EXPECT_EQ(PdModuleHandle(), (HMODULE)fake);
    EXPECT_TRUE(m->Model.bUiRules);
    TRAYKEYINFO trays[TRAYKEYINFO_ROWS + 1];
    InitTrayKeyInfo(trays);
    EXPECT_EQ(memcmp(m->Model.TrayKeyInfo, trays, sizeof trays), 0);
    DEVOPTION builtin;
    BuildBuiltinDevOption(&builtin);
    EXPECT_EQ(memcmp(&m->Model.DefaultDevOption, &builtin, sizeof builtin), 0);
    EXPECT_EQ(m->Model.pFeatureSet, nullptr);
    EXPECT_EQ(m->Model.pDevOptionTable, nullptr);

    // What the module builds into its model is freed at detach (the
    // sanitizer run checks for leaks).
    m->Model.pFeatureSet = CreateFeatureSet(NULL, &m->Model);
    ASSERT_NE(m->Model.pFeatureSet, nullptr);
    PdModuleDetach();
    EXPECT_EQ(PdModuleKeptHandle(), nullptr);
    EXPECT_EQ(m->Model.pFeatureSet, nullptr);
    EXPECT_FALSE(m->Model.bUiRules);

    // Without a kept handle the module holding the code answers.
    EXPECT_NE(PdModuleHandle(), nullptr);

    PdModuleAttach(NULL, 0);
    EXPECT_FALSE(PdModule()->Model.bUiRules);
    PdModuleDetach();
}

// Description files, the key file and sibling modules are found in the
// folder of the module that asks.
TEST(ModuleContext, SiblingPathsLieBesideTheModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE dll = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL"));
    ASSERT_NE(dll, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(BuildSiblingPath(dll, WSTR("PDXLFONT.DLL"), path, MAX_PATH));
    EXPECT_EQ(Narrow(path), "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDXLFONT.DLL");
    // Exactly the room for the path and its terminator, and one less.
    const DWORD need = (DWORD)Narrow(path).size() + 1;
    EXPECT_TRUE(BuildSiblingPath(dll, WSTR("PDXLFONT.DLL"), path, need));
    EXPECT_FALSE(BuildSiblingPath(dll, WSTR("PDXLFONT.DLL"), path, need - 1));
    EXPECT_FALSE(BuildSiblingPath(dll, NULL, path, MAX_PATH));
    FreeLibrary(dll);
    PdSetDriverDir(NULL);
}

} // namespace
