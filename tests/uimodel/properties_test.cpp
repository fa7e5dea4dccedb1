// What the tables of the pages and dialogs must always be, whatever the
// description: checked on the built-in contents alone, on the sample model
// and on the counter-model.  Keys and ids are unique where the dialogs find
// rows by them, every list ends inside its room, every row that names the
// feature set names a section the feature set reads, values stay in the
// ranges of the lists that show them, the watermarks are grey, and the
// tables the description fills hold as many rows as its sections.
#include "uifixture.h"
#include "model/uibuiltin.h"
#include "pdtext.h"
#include "zpd/zpdsections.h"

#include <set>

namespace {

// The sections the feature set reads, from the description's section list.
#define FS_STEP(name, form, reader, member) name,
#define FS_MODEL_STEP(name, form, reader) name,
#define FS_NO_STEP(name, form)
const char *const kFeatureSections[] = {ZPD_DEVDEP_SECTIONS(FS_STEP, FS_MODEL_STEP, FS_NO_STEP)};
#undef FS_STEP
#undef FS_MODEL_STEP
#undef FS_NO_STEP

bool IsFeatureSection(const char *name)
{
    for (const char *s : kFeatureSections)
        if (PdNameEqualI(s, name))
            return true;
    return false;
}

std::string Upper(const char *s, size_t n)
{
    std::string u(s, strnlen(s, n));
    for (char &c : u)
        c = (char)toupper((unsigned char)c);
    return u;
}

// The head of a row, copied: rows of 145 and 241 bytes stand at odd
// addresses every other row.
OPTIONITEM Head(const OPTIONITEM *row)
{
    alignas(8) OPTIONITEM h;
    memcpy(&h, row, sizeof h);
    return h;
}

bool Terminated(const WCHAR *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (!s[i])
            return true;
    return false;
}

enum Load { kBuiltIn, kSample, kVariant };
const char *const kLoadNames[] = {"BuiltIn", "Sample", "Variant"};

class UiTableProperties : public UiModelTest, public ::testing::WithParamInterface<Load> {
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        if (GetParam() == kSample)
            LoadSample();
        else if (GetParam() == kVariant)
            LoadVariant();
        if (GetParam() != kBuiltIn) {
            ZpdAttachBuffer(&file_, bytes_.data(), (DWORD)bytes_.size());
            ASSERT_NE(model_.pFeatureSet, nullptr);
        }
    }
    // Records of a section of the loaded description (-1: no section).
    int SectionCount(const char *name)
    {
        ZPDSECT s;
        if (GetParam() == kBuiltIn || !OpenZpdSection(&file_, name, &s))
            return -1;
        return (int)s.idx.dwCount;
    }
    std::set<LONG> ListIds(int l) const
    {
        std::set<LONG> ids;
        for (int r = 0; ListRow(l, r)->szKeyword[0]; r++)
            ids.insert(Head(ListRow(l, r)).nId);
        return ids;
    }
    ZPDFILE file_ = {};
};

// Every control-text table ends; a row's controls stand before its first 0
// (one control may show the texts of several rows, by state); keys are
// unique over their letters' case (the description sets texts by key);
// texts are terminated.
TEST_P(UiTableProperties, ControlTextRowsAreWholeAndFoundOnce)
{
    for (int t = 0; t < CTRLTEXT_COUNT; t++) {
        SCOPED_TRACE(CtrlTextTableName(t));
        const CTRLTEXTTABLE *rows = Table(t);
        ASSERT_NE(rows, nullptr);
        std::set<std::string> keys;
        int n = 0;
        for (; rows[n].szKey[0] || rows[n].nCtrlId[0]; n++) {
            const CTRLTEXTTABLE &r = rows[n];
            SCOPED_TRACE(std::string(r.szKey, strnlen(r.szKey, 32)));
            EXPECT_LT(strnlen(r.szKey, 32), 32u);
            EXPECT_TRUE(Terminated(r.szText, CTRLTEXT_CCH));
            if (r.szKey[0]) {
                EXPECT_TRUE(keys.insert(Upper(r.szKey, 32)).second) << "key twice";
            }
            bool ended = false;
            for (int k = 0; k < CTRLTEXT_IDS; k++) {
                ended |= r.nCtrlId[k] == 0;
                EXPECT_TRUE(!ended || r.nCtrlId[k] == 0) << "a control behind the row's end";
            }
        }
        EXPECT_GT(n, 0);
    }
}

// Every option list ends before its room is used up; its rows have the
// list's size and the row mark; keywords and ids are unique in a list (the
// pages find a row by either; a stamp by its id and whether the device keeps
// it); names are terminated.
TEST_P(UiTableProperties, OptionListsEndInsideTheirRoomWithUniqueRows)
{
    for (int l = 0; l < OPTLIST_COUNT; l++) {
        SCOPED_TRACE(OptListName(l));
        const OPTLIST &list = ui_->OptList[l];
        ASSERT_NE(list.pRows, nullptr);
        int n = CountListRows(list.pRows, list.cbRow);
        EXPECT_LT(n, (int)list.nCapacity) << "no closing row";
        std::set<std::string> keys;
        std::set<std::pair<LONG, int>> ids;
        for (int r = 0; r < n; r++) {
            alignas(8) const OPTIONITEM head = Head(ListRow(l, r));
            const OPTIONITEM *h = &head;
            SCOPED_TRACE(std::string(h->szKeyword, strnlen(h->szKeyword, 32)));
            EXPECT_EQ(h->cbSize, list.cbRow);
            EXPECT_EQ(h->wMarker, OPTIONITEM_MARKER);
            EXPECT_LT(strnlen(h->szKeyword, 32), 32u);
            EXPECT_TRUE(keys.insert(Upper(h->szKeyword, 32)).second) << "keyword twice";
            // A stamp of the device and one of the driver may share an id.
            int device = list.cbRow == sizeof(OPTROW146) ? ((const OPTROW146 *)ListRow(l, r))->byDevice : 0;
            EXPECT_TRUE(ids.insert({h->nId, device}).second) << "id " << h->nId << " twice";
            WCHAR name[48];
            GetRowName((const BYTE *)ListRow(l, r), name);
            EXPECT_TRUE(Terminated(name, OptionNameCch(list.cbRow)));
        }
    }
}

// The index: 198 keywords, each once, then the end row.  A row's list is
// one the model holds with the row size it says; a row bound to the feature
// set is named after a section the feature set reads and, once a
// description is read, points at that section's rows.
TEST_P(UiTableProperties, TheIndexNamesListsTheModelHolds)
{
    std::set<std::string> keys;
    for (int i = 0; i < OPTINDEX_ROWS; i++) {
        const OPTLISTINDEX &row = ui_->OptIndex[i];
        SCOPED_TRACE(row.pszKeyword);
        ASSERT_NE(row.pszKeyword, nullptr);
        EXPECT_TRUE(keys.insert(Upper(row.pszKeyword, 32)).second) << "keyword twice";
        const int source = g_OptIndexDefs[i].source;
        if (source >= 0) {
            // Its list, or (the cover lists) the list the settings chose.
            bool held = false;
            for (int l = 0; l < OPTLIST_COUNT; l++)
                held |= row.pList == ui_->OptList[l].pRows && row.cbRow == ui_->OptList[l].cbRow;
            EXPECT_TRUE(held);
        }
        if (source <= OPTSRC_STAPLE && source >= OPTSRC_COMBINATION) {
            EXPECT_TRUE(IsFeatureSection(row.pszKeyword)) << "names no section of the feature set";
            if (GetParam() == kBuiltIn)
                continue;
            const FEATURESET *fs = model_.pFeatureSet;
            const void *rows = source == OPTSRC_STAPLE      ? (const void *)fs->pStaple
                               : source == OPTSRC_HOLEPUNCH ? (const void *)fs->pHolePunch
                               : source == OPTSRC_FOLDING   ? (const void *)fs->pFolding
                                                            : (const void *)fs->pCombination;
            EXPECT_EQ((const void *)row.pList, rows);
            if (row.pList) {
                EXPECT_EQ(((const OPTIONITEM *)row.pList)->cbSize, row.cbRow);
            }
        }
    }
    EXPECT_EQ(ui_->OptIndex[OPTINDEX_ROWS].pszKeyword[0], 0);
}

// The per-page columns: kinds in the range the list view draws (0 to 8),
// each once; the columns whose choices are the feature set's rows are named
// after the section the rows come from, and their rows have the column's
// row size.
TEST_P(UiTableProperties, PerPageColumnsTakeTheirChoicesFromTheFeatureSet)
{
    std::set<LONG> kinds;
    for (int c = 0; c < PERPAGE_COLUMNS; c++) {
        const PERPAGECOLUMN &col = ui_->PerPageColumn[c];
        SCOPED_TRACE(col.szKey);
        EXPECT_GE(col.nKind, 0);
        EXPECT_LE(col.nKind, 8);
        EXPECT_TRUE(kinds.insert(col.nKind).second);
        EXPECT_TRUE(Terminated(col.szText, CTRLTEXT_CCH));
        if (col.nKind >= 1 && col.nKind <= 3) {
            EXPECT_TRUE(IsFeatureSection(col.szKey));
            if (col.pChoices) {
                EXPECT_EQ(col.pChoices->cbSize, col.cbChoiceRow);
                EXPECT_EQ(CountListRows((const BYTE *)col.pChoices, col.cbChoiceRow), SectionCount(col.szKey));
            }
        } else {
            EXPECT_EQ(col.pChoices, nullptr);
        }
    }
    EXPECT_EQ(ui_->PerPageColumn[PERPAGE_COLUMNS].szKey[0], 0);
}

// Every value range has its minimum at or below its maximum.
TEST_P(UiTableProperties, ValueLimitsAreRanges)
{
    for (int i = 0; i < RANGE_COUNT; i++)
        EXPECT_LE(ui_->Limit[i].nMin, ui_->Limit[i].nMax) << g_RangeSections[i];
}

// The watermarks: keys unique, rows contiguous; every row and the new
// watermark grey in the default settings' colour; style and frame values the
// style and frame lists offer; the font list as long as its section.
TEST_P(UiTableProperties, WatermarksAreGreyAndUseOfferedValues)
{
    const std::set<LONG> styles = ListIds(OPTLIST_WM_STYLE), frames = ListIds(OPTLIST_WM_BOX);
    std::set<std::u16string> fonts;
    for (int f = 0; f < WMARK_FONTS; f++)
        if (ui_->szWmkFont[f][0])
            fonts.insert(std::u16string(ui_->szWmkFont[f], PdTextLen(ui_->szWmkFont[f], 32)));
    const LONG grey = ui_->nWmkColor;
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
    EXPECT_EQ(grey >> 24, 0);

    std::set<std::string> keys;
    int n = 0;
    bool ended = false;
    auto check = [&](const WMARKINFO &w) {
        EXPECT_EQ(+w.crColor, grey);
        EXPECT_TRUE(styles.count(+w.nStyle)) << "style " << +w.nStyle;
        EXPECT_TRUE(frames.count(+w.wFrame)) << "frame " << +w.wFrame;
        EXPECT_LE(+w.bBkGrnd, 1);
        EXPECT_LE(+w.bFstPg, 1);
        EXPECT_LE(+w.bMultiStamp, 1);
        EXPECT_TRUE(Terminated(w.szWmkStr, 129));
        EXPECT_TRUE(Terminated(w.szFontName, 32));
    };
    for (int i = 0; i < WMARK_TABLE_ROWS; i++) {
        alignas(8) WMARKINFO w;
        memcpy(&w, &ui_->WmkTable[i], sizeof w);
        if (!w.szKey[0]) {
            ended = true;
            continue;
        }
        SCOPED_TRACE(w.szKey);
        EXPECT_FALSE(ended) << "a watermark behind an empty row";
        EXPECT_TRUE(keys.insert(Upper(w.szKey, 32)).second);
        check(w);
        n++;
    }
    alignas(8) WMARKINFO nw;
    memcpy(&nw, &ui_->NewWmk, sizeof nw);
    SCOPED_TRACE("new watermark");
    check(nw);
    // The table holds the section's watermarks but the row of no watermark.
    int section = SectionCount("Watermark");
    if (section >= 0) {
        EXPECT_EQ(n, section - 1);
    }
    EXPECT_GT(n, 0);
    int fontRows = SectionCount("WM_Font");
    if (fontRows >= 0) {
        EXPECT_EQ((int)fonts.size(), fontRows);
    }
}

// The message tables hold one row per entry of their sections, at the row
// of the entry's number; the tables of no description are empty.
TEST_P(UiTableProperties, MessageTablesHoldTheirSectionsRows)
{
    for (int t = 0; t < MSGTABLE_COUNT; t++) {
        SCOPED_TRACE(g_MsgTableSections[t]);
        ASSERT_NE(ui_->hMsgTable[t], nullptr);
        const WCHAR *rows = (const WCHAR *)GlobalLock(ui_->hMsgTable[t]);
        int n = 0;
        for (int r = 0; r < MSGTABLE_ROWS; r++) {
            const WCHAR *row = rows + (SIZE_T)r * MSGTABLE_ROW_CCH;
            n += row[0] != 0;
            EXPECT_TRUE(Terminated(row, MSGTABLE_ROW_CCH)) << r;
        }
        GlobalUnlock(ui_->hMsgTable[t]);
        int section = SectionCount(g_MsgTableSections[t]);
        EXPECT_EQ(n, section < 0 ? 0 : section);
    }
}

// The feature set's rows the finishing lists show, the destination lists
// and the stamp list in its section's order hold as many rows as their
// sections.
TEST_P(UiTableProperties, ListsReadFromSectionsHoldTheirRows)
{
    if (GetParam() == kBuiltIn)
        GTEST_SKIP() << "no description";
    const FEATURESET *fs = model_.pFeatureSet;
    struct {
        const char *section;
        const void *rows;
        DWORD cbRow;
    } lists[] = {
        {"Staple", fs->pStaple, sizeof(OPTROW288)},
        {"HolePunch", fs->pHolePunch, sizeof(OPTROW288)},
        {"Folding", fs->pFolding, sizeof(OPTROW240)},
        {"Combination", fs->pCombination, sizeof(OPTROW240)},
        {"OutputOrder", fs->pOutputOrder, sizeof(OPTROW240)},
    };
    for (auto &l : lists) {
        SCOPED_TRACE(l.section);
        int section = SectionCount(l.section);
        EXPECT_EQ(l.rows ? CountListRows((const BYTE *)l.rows, l.cbRow) : -1, section);
    }
    if (fs->caps.nCopyProtect_DlgType == 3 && SectionCount("CPE_StringTYPE3_op") >= 0) {
        EXPECT_EQ(CountListRows(ui_->OptList[OPTLIST_CPE_STRING].pRows, ui_->OptList[OPTLIST_CPE_STRING].cbRow),
                  SectionCount("CPE_StringTYPE3_op"));
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, UiTableProperties, ::testing::Values(kBuiltIn, kSample, kVariant),
                         [](const ::testing::TestParamInfo<Load> &p) { return std::string(kLoadNames[p.param]); });

} // namespace
