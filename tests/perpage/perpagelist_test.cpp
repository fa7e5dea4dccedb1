// The defaults of a per-page list read without a name, and the numbering
// of the tab positions as the caption-position cells show it.
#include "narrow.h"
#include <gtest/gtest.h>
#include "stores/perpagelist.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include <string.h>
#include <string>
#include <vector>

namespace {


TEST(PerPageListDefaults, NameFromTheRowAndDefaultTabPaper)
{
    PDUIMODEL *ui = CreateUiModel();
    ASSERT_NE(ui, nullptr);
    PdModule()->pUi = ui;
    ui->DefTabPaper.nGap = 7;
    // A description's name of 20 characters is cut to 16.
    OPTLIST &l = ui->OptList[OPTLIST_PERPAGESETTING];
    BYTE *row3 = l.pRows + 2 * l.cbRow;
    ASSERT_EQ(((OPTIONITEM *)row3)->nId, 3);
    const char16_t longName[] = u"Chapter dividers 2026";
    memcpy(row3 + sizeof(OPTIONITEM), longName, sizeof longName);

    PERPAGELIST list = {};
    TABPAPER odd = {1, {2159, 2794}, 2000, 9, 1, 2, 3, 4};
    memcpy(list.TabPaper, &odd, sizeof odd);
    list.nCount = 7;
    EXPECT_EQ(SetPerPageListDefaults(&list, 3), 1);
    EXPECT_EQ(A(list.szName), "Chapter dividers");
    EXPECT_EQ(list.nCount, 7u);
    // The model's default tab paper (the description and locale may have
    // replaced the built-in one).
    const TABPAPER &want = ui->DefTabPaper;
    EXPECT_EQ(memcmp(list.TabPaper, &want, sizeof want), 0);

    // Named: nothing changes.
    memcpy(list.TabPaper, &odd, sizeof odd);
    EXPECT_EQ(SetPerPageListDefaults(&list, 3), 0);
    EXPECT_EQ(memcmp(list.TabPaper, &odd, sizeof odd), 0);

    // A number without a row: no name, but the tab paper all the same.
    PERPAGELIST none = {};
    EXPECT_EQ(SetPerPageListDefaults(&none, 11), 1);
    EXPECT_EQ(none.szName[0], 0);
    EXPECT_EQ(memcmp(none.TabPaper, &want, sizeof want), 0);
    PdModule()->pUi = nullptr;
    FreeUiModel(ui);

    // Without a model: A4 tab paper with five tabs.
    PERPAGELIST bare = {};
    EXPECT_EQ(SetPerPageListDefaults(&bare, 1), 1);
    const LONG builtIn[9] = {9, 2100, 2970, 1860, 5, 34, 34, 10, 0};
    EXPECT_EQ(memcmp(bare.TabPaper, builtIn, sizeof builtIn), 0);
}

// One tab-paper entry: its page text, fixed position (0: continue) and
// whether it uses tab paper.
struct TabEntry {
    const char *pages;
    LONG tabPos;
    LONG tab;
};

std::vector<std::string> Cells(std::initializer_list<TabEntry> in, LONG nTabs)
{
    std::vector<BYTE> block(in.size() * PERPAGE_ENTRY_SIZE);
    PERPAGELIST list = {};
    list.nCount = (DWORD)in.size();
    list.pEntries = block.data();
    TABPAPER t = {9, {2100, 2970}, 1860, nTabs, 34, 34, 10, 0};
    memcpy(list.TabPaper, &t, sizeof t);
    DWORD i = 0;
    for (const TabEntry &x : in) {
        PERPAGEENTRY *e = PerPageEntryAt(&list, i++);
        for (int k = 0; x.pages[k]; k++)
            e->szPageNumber[k] = (WCHAR)x.pages[k];
        e->TabText.nTabPos = x.tabPos;
        e->fgUseTabPaper = x.tab;
    }
    std::vector<LONG> real(PERPAGE_TAB_TABLE, -5), start(PERPAGE_TAB_TABLE, -5);
    ComputeRealTabPositions(&list, real.data(), start.data());
    std::vector<std::string> out;
    for (i = 0; i < list.nCount; i++) {
        WCHAR cell[16];
        FormatTabPositionCell(PerPageEntryAt(&list, i), real[i], nTabs, cell, 16);
        out.push_back(A(cell));
    }
    return out;
}

TEST(PerPageTabNumbering, Table)
{
    using V = std::vector<std::string>;
    // By start page, not by array order; a fixed position restarts the count.
    EXPECT_EQ(Cells({{"5", 0, 1}, {"1-3", 2, 1}, {"9", 0, 1}}, 5), (V{"*3/5", "2/5", "*4/5"}));
    // Continuing past the last tab comes round to 1.
    EXPECT_EQ(Cells({{"2", 5, 1}, {"7", 0, 1}}, 5), (V{"5/5", "*1/5"}));
    // Two entries of one start page are numbered, a third is not.
    EXPECT_EQ(Cells({{"4", 0, 1}, {"4-6", 0, 1}, {"4,8", 0, 1}, {"5", 0, 1}}, 3),
              (V{"*1/3", "*2/3", "", "*3/3"}));
    // No tab paper, or no page text: no position; the others go on.
    EXPECT_EQ(Cells({{"1", 0, 0}, {"", 0, 1}, {"3", 0, 1}, {"6", 3, 1}}, 4), (V{"", "", "*1/4", "3/4"}));
    // Nothing numbered at all.
    EXPECT_EQ(Cells({{"", 2, 1}, {"3", 0, 0}}, 5), (V{"", ""}));
    // A stored list without a tab count: continued positions stay at 1.
    EXPECT_EQ(Cells({{"1", 0, 1}, {"2", 0, 1}}, 0), (V{"*1/0", "*1/0"}));
}

TEST(PerPageTabNumbering, StartPagesAndMissingTables)
{
    std::vector<BYTE> block(3 * PERPAGE_ENTRY_SIZE);
    PERPAGELIST list = {};
    list.nCount = 3;
    list.pEntries = block.data();
    TABPAPER t = {9, {2100, 2970}, 1860, 5, 34, 34, 10, 0};
    memcpy(list.TabPaper, &t, sizeof t);
    const char16_t *texts[] = {u"12-14", u"7,2", u"3"};
    for (DWORD i = 0; i < 3; i++) {
        for (int k = 0; texts[i][k]; k++)
            PerPageEntryAt(&list, i)->szPageNumber[k] = texts[i][k];
        PerPageEntryAt(&list, i)->fgUseTabPaper = i < 2;
    }
    LONG real[PERPAGE_TAB_TABLE], start[PERPAGE_TAB_TABLE];
    ComputeRealTabPositions(&list, real, start);
    EXPECT_EQ(start[0], 12);
    EXPECT_EQ(start[1], 7);
    EXPECT_EQ(start[2], -1);
    EXPECT_EQ(real[1], 1);
    EXPECT_EQ(real[0], 2);
    EXPECT_EQ(real[2], 0);
    // Without tables nothing is touched.
    ComputeRealTabPositions(&list, nullptr, start);
    list.nCount = 0;
    real[0] = 77;
    ComputeRealTabPositions(&list, real, start);
    EXPECT_EQ(real[0], 77);
}

} // namespace
