// The start-up pieces: message tables, per-dialog hint lists, resource
// modules and the binding of PDDEVDEP's exports.
#include "uifixture.h"
#include "model/uibuiltin.h"
#include "model/editrules.h"
#include "constraints/constr.h"
#include "constraints/constrctl.h"
#include "constraints/constrstart.h"
#include "res/pdresid.h"

namespace {

// The pieces of start-up are run first one by one on the fixture's model and then together, as a
// whole start-up on the built module's folder. The single tests mostly work beside a small host
// module, whose folder has no resource modules. Driver directory, hidden modules and hidden
// exports are settings outside the model, so they must be set before the load they affect and put
// back afterwards. What was loaded or allocated is released while the model still exists, and the
// module it was loaded beside goes last.
class StartupTest : public UiModelTest {
protected:
    // The releases use ui_, so the base class's TearDown has to come last. Tests that already
    // released something run the same calls a second time here, so these must accept cleared
    // handles.
    void TearDown() override
    {
        FreeDDProcModule(ui_);
        FreeHintLists(ui_);
        FreeResourceModules(ui_);
        PdSetModuleAbsent(u"PDDEVDEP.DLL", FALSE);
        PdSetExportAbsent(u"PDDEVDEP.DLL", "MIB_ProfileRequest", FALSE);
        PdSetDriverDir(PD_BIN_DIR);
        UiModelTest::TearDown();
    }
    // The handle is also kept for the destructor to free. Call this once per test, because a
    // second call would overwrite the first handle.
    HMODULE Host()
    {
        PdSetDriverDir(UIMODEL_MOD_DIR);
        HMODULE h = LoadLibraryW(u"UIHOST.DLL");
        EXPECT_NE(h, nullptr);
        host_ = h;
        return h;
    }
    // The test framework destroys the fixture after TearDown, so the host module outlives
    // everything that was bound beside it.
    ~StartupTest() override
    {
        if (host_)
            FreeLibrary(host_);
    }
    HMODULE host_ = NULL;
};

// 579420 bytes are 999 rows of 290 characters at 2 bytes each. Valid rows are 0 to 998 and valid
// tables 0 to 5; anything outside gives a null row, and so does a table that has been freed.
TEST_F(StartupTest, SixEmptyMessageTablesOf999Rows)
{
    for (int t = 0; t < MSGTABLE_COUNT; t++) {
        SCOPED_TRACE(g_MsgTableSections[t]);
        ASSERT_NE(ui_->hMsgTable[t], nullptr);
        EXPECT_EQ(GlobalSize(ui_->hMsgTable[t]), (SIZE_T)579420);
        // Allocation must leave the blocks unlocked, since each user locks and unlocks for itself.
        EXPECT_EQ(GlobalFlags(ui_->hMsgTable[t]) & GMEM_LOCKCOUNT, 0u);
        EXPECT_EQ(std::u16string(LockMessageRow(ui_, t, 998)), u"");
        UnlockMessageTable(ui_, t);
    }
    EXPECT_EQ(LockMessageRow(ui_, 0, 999), nullptr);
    EXPECT_EQ(LockMessageRow(ui_, 6, 0), nullptr);
    FreeMessageTables(ui_);
    for (HGLOBAL h : ui_->hMsgTable)
        EXPECT_EQ(h, nullptr);
    EXPECT_EQ(LockMessageRow(ui_, 0, 1), nullptr);
}

TEST_F(StartupTest, HintListsOfTheTwentyThreeDialogs)
{
    AllocHintLists(ui_);
    // The order counts as well as the set: dialog i of this array must be row i of the list.
    const LONG ids[HINTLIST_DIALOGS] = {100, 101, 110, 113, 104, 196, 161, 156, 157, 132, 2171, 163,
                                        137, 139, 153, 142, 127, 158, 160, 159, 115, 168, 187};
    for (int i = 0; i < HINTLIST_DIALOGS; i++) {
        SCOPED_TRACE(ids[i]);
        const PAGEHINTROW &row = ui_->HintList[i];
        EXPECT_EQ(row.nTemplateId, ids[i]);
        EXPECT_EQ(GlobalSize(row.hRows), (SIZE_T)400);
        EXPECT_EQ(GlobalSize(row.hState), (SIZE_T)36);
    }
    // One more row with id 0 follows the dialogs and ends the list.
    EXPECT_EQ(ui_->HintList[HINTLIST_DIALOGS].nTemplateId, 0);
    FreeHintLists(ui_);
    for (const PAGEHINTROW &row : ui_->HintList) {
        EXPECT_EQ(row.hRows, nullptr);
        EXPECT_EQ(row.hState, nullptr);
    }
}

TEST_F(StartupTest, PdddevdepBindsEverySlotByNameOnce)
{
    HMODULE h = Host();
    LoadDDProcModule(h, ui_);
    ASSERT_NE(ui_->DDProc.hModule, nullptr);
    EXPECT_EQ(ui_->DDProc.missing, 0u);
    for (int i = 0; i < DDPROC_SLOTS; i++) {
        SCOPED_TRACE(PddevdepApi::Names()[i]);
        ASSERT_NE(PdIfaceSlot(&ui_->DDProc, i), nullptr);
        // Each export of this test module returns its slot number plus one, so slot 0 gives 1.
        // Calling through the slot finds pointers bound in the wrong order, which a null check
        // would miss.
        EXPECT_EQ(((INT_PTR(WINAPI *)(void))PdIfaceSlot(&ui_->DDProc, i))(), i + 1);
    }
    // The typed pointers are the same slots, by name.
    EXPECT_EQ((FARPROC)(void *)ui_->DDProc.DrawPrinterView, PdIfaceSlot(&ui_->DDProc, 0));
    EXPECT_EQ((FARPROC)(void *)ui_->DDProc.DDProc_DeviceCapabilities, PdIfaceSlot(&ui_->DDProc, 12));
    EXPECT_EQ((FARPROC)(void *)ui_->DDProc.DDProc_InputTrayStatus_USB, PdIfaceSlot(&ui_->DDProc, 25));
    HMODULE bound = ui_->DDProc.hModule;
    // A second load must keep the binding and not take another module handle, as there is a single
    // release below.
    LoadDDProcModule(h, ui_); // bound once
    EXPECT_EQ(ui_->DDProc.hModule, bound);
    FreeDDProcModule(ui_);
    for (int i = 0; i < DDPROC_SLOTS; i++)
        EXPECT_EQ(PdIfaceSlot(&ui_->DDProc, i), nullptr);
    EXPECT_EQ(ui_->DDProc.hModule, nullptr);
}

TEST_F(StartupTest, AMissingExportLeavesOnlyItsSlotNull)
{
    // The export has to be hidden before the load, because the names are looked up there.
    PdSetExportAbsent(u"PDDEVDEP.DLL", "MIB_ProfileRequest", TRUE);
    LoadDDProcModule(Host(), ui_);
    for (int i = 0; i < DDPROC_SLOTS; i++)
        EXPECT_EQ(PdIfaceSlot(&ui_->DDProc, i) == nullptr, strcmp(PddevdepApi::Names()[i], "MIB_ProfileRequest") == 0)
            << PddevdepApi::Names()[i];
    // Each bit of the mask stands for the slot of the same number; MIB_ProfileRequest is slot 7,
    // so only bit 7 is set.
    EXPECT_EQ(ui_->DDProc.missing, 1ull << 7);
}

TEST_F(StartupTest, WithoutPddevdepEverySlotIsNull)
{
    PdSetModuleAbsent(u"PDDEVDEP.DLL", TRUE);
    LoadDDProcModule(Host(), ui_);
    EXPECT_EQ(ui_->DDProc.hModule, nullptr);
    for (int i = 0; i < DDPROC_SLOTS; i++)
        EXPECT_EQ(PdIfaceSlot(&ui_->DDProc, i), nullptr);
    // With no module every slot's bit is set: 26 slots give 0x3FFFFFF.
    EXPECT_EQ(ui_->DDProc.missing, (1ull << DDPROC_SLOTS) - 1);
    // Releasing must also work when nothing was bound.
    FreeDDProcModule(ui_);
}

TEST_F(StartupTest, ResourceModulesBesideTheModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE h = LoadLibraryW(u"PDUIPROC.DLL");
    ASSERT_NE(h, nullptr);
    LoadResourceModules(h, ui_);
    EXPECT_NE(ui_->hImgRes, nullptr);
    EXPECT_NE(ui_->hDlgRes, nullptr);
    // The resource modules are released before the module they were found beside.
    FreeResourceModules(ui_);
    EXPECT_EQ(ui_->hImgRes, nullptr);
    FreeLibrary(h);
    // Beside a module without them they stay null.
    LoadResourceModules(Host(), ui_);
    EXPECT_EQ(ui_->hImgRes, nullptr);
    EXPECT_EQ(ui_->hDlgRes, nullptr);
}

} // namespace

namespace {

// The whole start-up as the module's attach runs it, on the built module's
// folder, and its shut-down.
class WholeStartup : public UiModelTest {
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        PdSetDriverDir(PD_BIN_DIR);
        module_ = LoadLibraryW(u"PDUIPROC.DLL");
        ASSERT_NE(module_, nullptr);
    }
    // The tables are freed before the module and the model. After a test that has already freed
    // them this is a second call, which must find nothing left to do. module_ is null if the load
    // in SetUp failed.
    void TearDown() override
    {
        FreeUiModelTables(&model_, ui_);
        if (module_)
            FreeLibrary(module_);
        UiModelTest::TearDown();
    }
    std::u16string Row(int t, int r)
    {
        LPCWSTR row = LockMessageRow(ui_, t, r);
        std::u16string s = row ? std::u16string((const char16_t *)row) : u"<none>";
        UnlockMessageTable(ui_, t);
        return s;
    }
    HMODULE module_ = NULL;
};

// One run of BuildUiModel must fill every kind of table, and FreeUiModelTables must then null each
// pointer and handle checked at the end, so that a repeated release cannot free a block twice.
TEST_F(WholeStartup, EveryTableOfTheStartUpIsFilled)
{
    BuildUiModel(module_, &model_, ui_);
    ASSERT_NE(model_.pFeatureSet, nullptr);
    EXPECT_NE(ui_->hImgRes, nullptr);
    EXPECT_NE(ui_->hDlgRes, nullptr);
    // Message tables: each of the six has rows of the description.
    for (int t = 0; t < MSGTABLE_COUNT; t++) {
        SCOPED_TRACE(g_MsgTableSections[t]);
        int filled = 0;
        for (int r = 0; r < MSGTABLE_ROWS; r++)
            filled += !Row(t, r).empty();
        EXPECT_GT(filled, 0);
    }
    // Hint lists.
    EXPECT_EQ(ui_->HintList[0].nTemplateId, 100);
    EXPECT_NE(ui_->HintList[0].hRows, nullptr);
    // Edit rules: the copies field takes digits up to 999.
    const EDITRULE *copies = FindEditRuleIn(ui_->pEditKeys, IDC_COPIES);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->head.dwKind, (DWORD)ZPD_EDIT_NUMBER);
    EXPECT_EQ(copies->head.nMax, 999);
    EXPECT_EQ(copies->filter[1].dwMode, (DWORD)ZPD_FILTER_ALLOW);
    ASSERT_EQ(copies->filter[1].cbChars, 10u);
    // The allowed characters are counted by cbChars, so they are compared by length and not as a
    // zero-terminated string.
    EXPECT_EQ(memcmp(copies->filter[1].pChars, "0123456789", 10), 0);
    EXPECT_EQ(copies->typing.dwMode, (DWORD)ZPD_CHECK_RANGE);
    // A field whose section the description lacks has no rule.
    EXPECT_EQ(FindEditRuleIn(ui_->pEditKeys, 1545), nullptr);
    // Tab captions and hints.
    ASSERT_NE(ui_->pTabHints, nullptr);
    EXPECT_EQ(std::u16string((const char16_t *)ui_->pTabHints[0].szCaption), u"Basic");
    EXPECT_EQ(std::u16string((const char16_t *)ui_->pTabHints[0].szHint),
              u"Paper size, orientation, copies and paper source.");
    // The constraint rules and their version.
    ASSERT_NE(ui_->pConstr, nullptr);
    EXPECT_GT(ui_->pConstr->Header.nRules, 0);
    EXPECT_NE(ui_->pCtrlTable, nullptr);
    EXPECT_NE(ui_->pConstrIndex, nullptr);
    EXPECT_EQ(std::u16string((const char16_t *)ui_->szCstVersion), u"1.0.0");
    EXPECT_NE(ui_->szDriverVersion[0], 0);
    // PDDEVDEP of the bin folder has all 26 exports.
    EXPECT_NE(ui_->DDProc.hModule, nullptr);
    EXPECT_EQ(ui_->DDProc.missing, 0u);

    FreeUiModelTables(&model_, ui_);
    for (HGLOBAL h : ui_->hMsgTable)
        EXPECT_EQ(h, nullptr);
    EXPECT_EQ(ui_->hImgRes, nullptr);
    EXPECT_EQ(ui_->DDProc.hModule, nullptr);
    EXPECT_EQ(ui_->pConstr, nullptr);
    EXPECT_EQ(ui_->pEditKeys, nullptr);
    EXPECT_EQ(ui_->pCtrlTable, nullptr);
    EXPECT_EQ(ui_->pConstrIndex, nullptr);
    EXPECT_EQ(model_.pFeatureSet, nullptr);
}

// The version is taken only when the header's key is "Ver_Cst" in any case. Another key or an
// empty one leaves the old text. The value of 40 digits is cut to 31.
TEST_F(WholeStartup, TheConstraintVersionNeedsItsKey)
{
    struct Case {
        const char *key;
        const char *value;
        const char16_t *expected;
    } cases[] = {
        {"VER_CST", "2.5", u"2.5"},
        {"ver_cst", "0123456789012345678901234567890123456789", u"0123456789012345678901234567890"},
        {"Ver_Cmd", "9.9", u"old"},
        {"", "9.9", u"old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Eight bytes are the three letters and the closing zero at two bytes each.
        memcpy(ui_->szCstVersion, u"old", 8);
        CONSTRFILE rules = {};
        strcpy(rules.Header.szVerKey, c.key);
        strcpy(rules.Header.szVerValue, c.value);
        ui_->pConstr = &rules;
        SetConstraintVersion(ui_);
        // The rules are a local of this pass, so the pointer is cleared before TearDown could try
        // to free it.
        ui_->pConstr = nullptr;
        EXPECT_EQ(std::u16string((const char16_t *)ui_->szCstVersion), c.expected);
    }
}

} // namespace
