// The module surfaces: each list against its module's .def file, and the
// binding of a sibling from the built modules.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pddevdep_iface.h"
#include "iface/pdjpeglb_iface.h"
#include "iface/pduicore_iface.h"
#include "iface/pduiproc_iface.h"
#include "iface/pdxlfont_iface.h"
#include "iface/pdxlrend_iface.h"
#include "pdplat/testapi.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The export names of a .def text: the first word of each line after
// EXPORTS (comments after ';').
std::set<std::string> DefExports(const std::string &text)
{
    std::set<std::string> names;
    std::istringstream in(text);
    std::string line;
    bool exports = false;
    while (std::getline(in, line)) {
        // Without a ';' find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string w;
        // Blank lines and lines holding nothing but a comment have no first word.
        if (!(words >> w))
            continue;
        // The section keywords are tested before the name case, so neither is taken as an export.
        // A word on the same line after EXPORTS is not read.
        if (w == "LIBRARY")
            exports = false;
        else if (w == "EXPORTS")
            exports = true;
        else if (exports)
            names.insert(w);
    }
    return names;
}

// The two directions are kept apart because the callers judge them differently: a listed name that
// is not exported can be allowed for a module, an unlisted export cannot.
struct Difference {
    std::set<std::string> onlyInList, onlyInDef;
};

// Both sides are sets, so order and repeated names make no difference. names must hold at least n
// entries.
Difference Compare(const char *const *names, int n, const std::set<std::string> &def)
{
    Difference d;
    std::set<std::string> list(names, names + n);
    for (const std::string &s : list)
        if (!def.count(s))
            d.onlyInList.insert(s);
    for (const std::string &s : def)
        if (!list.count(s))
            d.onlyInDef.insert(s);
    return d;
}

// A file that cannot be opened gives an empty string, which the caller has to test for; otherwise
// it would look like a .def without exports.
std::string ReadFile(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Join(const std::set<std::string> &s)
{
    std::string out;
    for (const std::string &n : s)
        out += n + " ";
    return out;
}

// One row pairs one list with the .def it is checked against, its path taken relative to
// PD_DRIVER_DIR. Rows with the same def text belong to one module, and the test finds a module's
// other lists by comparing that text.
struct Surface {
    const char *def;
    const char *const *names;
    int count;
    // false: the module does not export its list yet; its .def may hold
    // only names of its lists.
    bool exported;
};

// A module may have more than one list: its .def holds the names of all of
// them, and all of each list it exports.
const Surface kSurfaces[] = {
    {"dproc/PDUIPROC.def", PduiprocApi::Names(), PduiprocApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocSettingsFileApi::Names(), PduiprocSettingsFileApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocLoginApi::Names(), PduiprocLoginApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocFormApi::Names(), PduiprocFormApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocConstraintApi::Names(), PduiprocConstraintApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocPageApi::Names(), PduiprocPageApi::kCount, false},
    {"dproc/PDUIPROC.def", PduiprocAcquireApi::Names(), PduiprocAcquireApi::kCount, false},
    {"dproc/PDUIPROC.def", PduiprocWMarkApi::Names(), PduiprocWMarkApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocAuthPageApi::Names(), PduiprocAuthPageApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocSparePageApi::Names(), PduiprocSparePageApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocOtherCallerApi::Names(), PduiprocOtherCallerApi::kCount, true},
    {"dproc/PDUIPROC.def", PduiprocVersionPageApi::Names(), PduiprocVersionPageApi::kCount, true},
    {"duicore/PDUICORE.def", PduicoreApi::Names(), PduicoreApi::kCount, true},
    {"drender/PDXLREND.def", PdxlrendApi::Names(), PdxlrendApi::kCount, true},
    {"ljpeg/PDJPEGLB.def", PdjpeglbApi::Names(), PdjpeglbApi::kCount, true},
    {"rindfnt/PDXLFONT.def", PdxlfontApi::Names(), PdxlfontApi::kCount, true},
    {"ddproc/PDDEVDEP.def", PddevdepApi::Names(), PddevdepApi::kCount, true},
    {"ddproc/PDDEVDEP.def", PddevdepReqInfoApi::Names(), PddevdepReqInfoApi::kCount, true},
};

// Each row is compared by itself, then the names of every row with the same .def are taken off the
// unlisted exports. Without that step each PDUIPROC list would report the exports of its sister
// lists. Rows whose list is not exported yet take part in it too, so a module may start exporting
// some of their names before the flag is turned.
TEST(SurfaceLists, EveryListIsItsModulesDefFile)
{
    for (const Surface &s : kSurfaces) {
        SCOPED_TRACE(s.def);
        std::string text = ReadFile(std::string(PD_DRIVER_DIR) + "/" + s.def);
        // An unreadable .def ends the test here, so the rows after it are not checked in that run.
        ASSERT_FALSE(text.empty());
        std::set<std::string> def = DefExports(text);
        Difference d = Compare(s.names, s.count, def);
        // The names of the module's other lists are listed too.
        for (const Surface &o : kSurfaces)
            if (std::string(o.def) == s.def)
                for (int i = 0; i < o.count; i++)
                    d.onlyInDef.erase(o.names[i]);
        EXPECT_TRUE(d.onlyInDef.empty()) << "exported but not listed: " << Join(d.onlyInDef);
        if (s.exported) {
            EXPECT_TRUE(d.onlyInList.empty()) << "listed but not exported: " << Join(d.onlyInList);
        }
    }
}

TEST(SurfaceLists, TheComparisonFindsBothKindsOfDifference)
{
    // A .def that lost one export of the list and gained one the list lacks.
    const std::string def = "LIBRARY PDXLFONT.DLL\nEXPORTS\n  InitXLFontData\n  GetXLFontCount ; count\n"
                            "  GetXLFontData\n  GetXLFontName\n";
    // The text has three of the list's four names plus GetXLFontName, so each direction must hold
    // exactly one name. The "; count" after GetXLFontCount also shows that comments are cut off.
    Difference d = Compare(PdxlfontApi::Names(), PdxlfontApi::kCount, DefExports(def));
    EXPECT_EQ(d.onlyInList, std::set<std::string>{"TermXLFontData"});
    EXPECT_EQ(d.onlyInDef, std::set<std::string>{"GetXLFontName"});
    // The same names in another order and with ordinals are no difference.
    Difference same = Compare(PdxlfontApi::Names(), PdxlfontApi::kCount,
                              DefExports("LIBRARY X\nEXPORTS\nTermXLFontData @4\nGetXLFontData\nGetXLFontCount\n"
                                         "InitXLFontData\n"));
    EXPECT_TRUE(same.onlyInList.empty() && same.onlyInDef.empty());
}

TEST(SurfaceLists, DevDepListsItsTwentySixExportsInBindingOrder)
{
    // The two lists together have 26 + 5 = 31 names; the indices below pin the order of the first.
    ASSERT_EQ(PddevdepApi::kCount + PddevdepReqInfoApi::kCount, 31);
    ASSERT_EQ(PddevdepApi::kCount, 26);
    // A name's index is also its slot and its bit in the missing mask, so moving a row of the list
    // shifts both. MIB_ProfileRequest, for one, is expected at bit 7 further down.
    EXPECT_STREQ(PddevdepApi::Names()[0], "DrawPrinterView");
    EXPECT_STREQ(PddevdepApi::Names()[12], "DDProc_DeviceCapabilities");
    EXPECT_STREQ(PddevdepApi::Names()[13], "DDProc_DlgProc");
    EXPECT_STREQ(PddevdepApi::Names()[25], "DDProc_InputTrayStatus_USB");
}

class SiblingBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to be set before the load below, which gives a bare file name.
        PdSetDriverDir(PD_BIN_DIR);
        // The caller: a module of the bin folder; its siblings lie beside it.
        caller_ = LoadLibraryW(WSTR("PDJPEGLB.DLL"));
        ASSERT_NE(caller_, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs after a failed ASSERT as well, so a simulated absence of PDXLFONT or its
        // export does not carry over into the next test.
        PdSetExportAbsent(WSTR("PDXLFONT.DLL"), "GetXLFontCount", FALSE);
        PdSetModuleAbsent(WSTR("PDXLFONT.DLL"), FALSE);
        if (caller_)
            FreeLibrary(caller_);
    }
    HMODULE caller_ = NULL;
};

TEST_F(SiblingBinding, EveryExportOfTheBuiltModulesBinds)
{
    PduiprocApi ui;
    ASSERT_TRUE(PdIfaceBind(&ui, caller_));
    // The mask has one bit for each slot left unbound; zero means the whole list was found.
    EXPECT_EQ(ui.missing, 0u);
    EXPECT_EQ(ui.Prc_GetDriverVersion(), 0x0100);
    // Freeing also clears the handle and the pointers, so calls through the table must come before
    // it.
    PdIfaceFree(&ui);
    EXPECT_EQ(ui.hModule, nullptr);
    EXPECT_EQ(ui.Prc_GetDriverVersion, nullptr);

    PdxlfontApi font;
    ASSERT_TRUE(PdIfaceBind(&font, caller_));
    EXPECT_EQ(font.missing, 0u);
    // The calls keep to the order init, count, term, and end before PdIfaceFree takes the pointers
    // away.
    ASSERT_TRUE(font.InitXLFontData(0));
    EXPECT_GT(font.GetXLFontCount(), 0);
    font.TermXLFontData();
    PdIfaceFree(&font);

    PduicoreApi core;
    ASSERT_TRUE(PdIfaceBind(&core, caller_));
    EXPECT_EQ(core.missing, 0u);
    PdIfaceFree(&core);

    PdxlrendApi rend;
    ASSERT_TRUE(PdIfaceBind(&rend, caller_));
    EXPECT_EQ(rend.missing, 0u);
    PdIfaceFree(&rend);
}

TEST_F(SiblingBinding, MissingExportsAndModulesAreRecorded)
{
    PdSetExportAbsent(WSTR("PDXLFONT.DLL"), "GetXLFontCount", TRUE);
    PdxlfontApi font;
    // One absent export does not fail the binding: the result is still true, and a caller has to
    // test the single pointer before using it.
    ASSERT_TRUE(PdIfaceBind(&font, caller_));
    // GetXLFontCount is slot 1 counted from 0, so the mask is 1 << 1 = 2.
    EXPECT_EQ(font.missing, 1ull << 1);
    EXPECT_EQ(font.GetXLFontCount, nullptr);
    EXPECT_NE(font.GetXLFontData, nullptr);
    PdIfaceFree(&font);

    PdSetModuleAbsent(WSTR("PDXLFONT.DLL"), TRUE);
    // The same table is bound again after its free. With the module itself absent the binding
    // fails and all slots count as missing: for four names (1 << 4) - 1 = 15.
    EXPECT_FALSE(PdIfaceBind(&font, caller_));
    EXPECT_EQ(font.hModule, nullptr);
    EXPECT_EQ(font.missing, (1ull << PdxlfontApi::kCount) - 1);
    for (int i = 0; i < PdxlfontApi::kCount; i++)
        EXPECT_EQ(PdIfaceSlot(&font, i), nullptr);

    // PDDEVDEP of the bin folder without one of its exports.
    PdSetExportAbsent(WSTR("PDDEVDEP.DLL"), "MIB_ProfileRequest", TRUE);
    PddevdepApi dev;
    ASSERT_TRUE(PdIfaceBind(&dev, caller_));
    // Slot 7 gives 1 << 7 = 128, with no other bit set.
    EXPECT_EQ(dev.missing, 1ull << 7);
    EXPECT_EQ(dev.MIB_ProfileRequest, nullptr);
    PdIfaceFree(&dev);
    PdSetExportAbsent(WSTR("PDDEVDEP.DLL"), "MIB_ProfileRequest", FALSE);
}

TEST_F(SiblingBinding, AOneUseBindingFreesItsLoad)
{
    // Nobody may hold the module beforehand, or the check after the block could not show that the
    // bindings released it.
    ASSERT_EQ(GetModuleHandleW(WSTR("PDXLFONT.DLL")), nullptr);
    {
        PdSiblingCall<PdxlfontApi> font(caller_);
        ASSERT_TRUE((bool)font);
        EXPECT_NE(GetModuleHandleW(WSTR("PDXLFONT.DLL")), nullptr);
        // Another file name with the same exports.
        PdSiblingCall<PdxlfontApi> same(caller_, WSTR("PDXLFONT.DLL"));
        // Both bindings reach the same loaded module. Each lets go of its own load when the block
        // ends, so the handle must be gone after both destructors.
        EXPECT_EQ(same->hModule, font->hModule);
    }
    EXPECT_EQ(GetModuleHandleW(WSTR("PDXLFONT.DLL")), nullptr);
}

TEST_F(SiblingBinding, ABindingOfALoadedModuleLeavesTheLoadToItsOwner)
{
    // The owner binds while all exports are present. The absence set next affects just the later
    // binding, which makes the two tables differ.
    PdSiblingCall<PdxlfontApi> owner(caller_);
    ASSERT_TRUE((bool)owner);
    PdSetExportAbsent(WSTR("PDXLFONT.DLL"), "GetXLFontCount", TRUE);
    PdxlfontApi font;
    PdIfaceBindLoaded(&font, owner->hModule);
    // A null hModule marks a table that does not own the load, although its pointers are filled
    // from that module.
    EXPECT_EQ(font.hModule, nullptr);
    EXPECT_EQ(font.missing, 1ull << 1);
    EXPECT_EQ(font.GetXLFontData, owner->GetXLFontData);
    PdIfaceFree(&font);
    // Freeing the borrowed table must leave the module loaded, since owner still calls through it
    // until the end of the test.
    EXPECT_EQ(GetModuleHandleW(WSTR("PDXLFONT.DLL")), owner->hModule);

    // No module: every pointer null and missing.
    PdIfaceBindLoaded(&font, NULL);
    EXPECT_EQ(font.missing, (1ull << PdxlfontApi::kCount) - 1);
    EXPECT_EQ(font.GetXLFontData, nullptr);
}

} // namespace
