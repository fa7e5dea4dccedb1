// The seams of the settings module after its start-up: every hook, function
// pointer and step-table entry a lower floor leaves for the module to fill.
// The module's code is attached beside the build's modules as the loader
// attaches the module (its entry's sequence: the module context of the UI
// rules, then the module's start-up), and nothing else is set by the test:
// a seam left null here is one only a test fixture would have filled.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "pdmodule.h"
#include "uiproc.h"
#include "pdplat/testapi.h"

#include <string>
#include <vector>

namespace {

TEST(ModuleSeams, EverySeamIsSetAtStartUpOrNamedOptional)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE anchor = LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL");
    ASSERT_NE(anchor, nullptr);
    PdModuleAttach(anchor, PDMODULE_UIRULES);
    ASSERT_TRUE(UiProcAttach());
    ASSERT_NE(PdModule()->pUi, nullptr) << "the model was built";

    const int n = ListUiProcSeams(nullptr, 0);
    std::vector<UIPROCSEAM> seams((size_t)n);
    ASSERT_EQ(ListUiProcSeams(seams.data(), n), n);
    EXPECT_GE(n, 12);
    for (const UIPROCSEAM &s : seams) {
        SCOPED_TRACE(s.pszName);
        if (s.pszOptional)
            EXPECT_GT(std::string(s.pszOptional).size(), 10u) << "an optional seam names its reason";
        else
            EXPECT_TRUE(s.bSet) << "left null after start-up";
    }

    UiProcDetach();
    PdModuleDetach();
    FreeLibrary(anchor);
    PdSetDriverDir(NULL);
}

} // namespace
