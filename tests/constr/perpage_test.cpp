// The per-page rules over the entries of a sheet's per-page lists.
#include "dlgfixture.h"

namespace {

class PerPageRules : public ConstrDialogTest {
protected:
    // A sheet whose first per-page list has three entries with the given
    // staple codes.
    std::unique_ptr<TestSheet> NewSheet(std::vector<SHORT> staples)
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        SetDevOptionChoice(s->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        s->Oem()->nDuplex = 1;
        s->Oem()->CoverMFP.bUsePerPageSet = 1;
        s->Oem()->CoverMFP.nPerPageList = 1;
        list_.reset(new PERPAGELIST());
        entries_.assign(staples.size() * PERPAGE_ENTRY_SIZE, 0);
        for (size_t i = 0; i < staples.size(); i++) {
            PERPAGEENTRY *e = (PERPAGEENTRY *)(entries_.data() + i * PERPAGE_ENTRY_SIZE);
            e->nPrintType = 3;
            e->nPaperSource = 0x7FFF;
            e->nStaple = staples[i];
            e->nHolePunch = 1;
        }
        list_->nCount = (DWORD)staples.size();
        list_->pEntries = entries_.data();
        s->Sheet()->Work.pPerPageList[0] = (BYTE *)list_.get();
        return s;
    }
    // The sheet's per-page record of the check.
    static PERPAGECHECK *Check(TestSheet &s) { return GetSheetPerPageCheck(&s.ctx); }
    SHORT SnapshotStaple(int e)
    {
        PERPAGEPOOLENTRY *pool = PerPagePoolList(0);
        const BYTE *snap = (const BYTE *)GlobalLock(pool[e].hEntry);
        SHORT v;
        memcpy(&v, snap + offsetof(PERPAGEENTRY, nStaple), sizeof v);
        GlobalUnlock(pool[e].hEntry);
        return v;
    }
    std::unique_ptr<PERPAGELIST> list_;
    std::vector<BYTE> entries_;
};

TEST_F(PerPageRules, ARuleChangesOnlyTheEntriesItHoldsForAndLeavesTheEntriesPrintable)
{
    UseRuleText("rule perpage subject=PerPageListStaple target=PPSTwoStaplesTop if PerPageListStaple == PPSTwoStaplesL && "
                "DoubleSides == Booklet do change(147)\n");
    auto sheet = NewSheet({263, 0, 263});
    sheet->Oem()->nDuplex = 3;
    const std::vector<BYTE> before = entries_;
    HWND h = OpenLayout(*sheet);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u) << "nothing is shown when the page opens";

    const SHORT expected[] = {265, 0, 265};
    for (int e = 0; e < 3; e++) {
        SCOPED_TRACE(e);
        EXPECT_EQ(SnapshotStaple(e), expected[e]);
        EXPECT_EQ(IsPerPageEntryChanged(Check(*sheet), 0, e), expected[e] != (e == 1 ? 0 : 263));
        PERPAGEPOOLENTRY &p = PerPagePoolList(0)[e];
        if (expected[e] == 265) {
            ASSERT_EQ(p.nMessages, 1u);
            EXPECT_EQ(p.pMessages[0], 147u);
        } else {
            EXPECT_EQ(p.nMessages, 0u);
        }
    }
    // The entries themselves are the user's: unchanged, and every one still
    // printable (its skip word 0).
    EXPECT_TRUE(entries_ == before);
    for (int e = 0; e < 3; e++)
        EXPECT_EQ(((PERPAGEENTRY *)(entries_.data() + e * PERPAGE_ENTRY_SIZE))->wSkip, 0);

    // Back to one side: no entry is changed any more.
    PdTestPickComboIndex(GetDlgItem(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 1));
    PdTestPump();
    for (int e = 0; e < 3; e++)
        EXPECT_FALSE(IsPerPageEntryChanged(Check(*sheet), 0, e));
    EXPECT_EQ(SnapshotStaple(0), 263);
}

TEST_F(PerPageRules, AChangeTheUserMadeThatAdjustsEntriesIsReported)
{
    UseRuleText("rule perpage subject=PerPageListStaple target=PPSTwoStaplesTop if DoubleSides == Booklet && "
                "PerPageListStaple == PPSTwoStaplesL do change(147)\n");
    auto sheet = NewSheet({0, 263, 0});
    HWND h = OpenLayout(*sheet);
    PdTestPickComboIndex(GetDlgItem(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 3));
    PdTestPump();
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_MESSAGE, 8));
    EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_MESSAGE, 400)));
    EXPECT_EQ(BoxType(0), (UINT)MB_ICONINFORMATION);
    EXPECT_EQ(LastResult(h), CONSTR_RESULT_KEEP);
    EXPECT_EQ(sheet->Oem()->nDuplex, 3);
    EXPECT_TRUE(IsPerPageEntryChanged(Check(*sheet), 0, 1));
    EXPECT_FALSE(IsPerPageEntryChanged(Check(*sheet), 0, 0));
    EXPECT_EQ(SnapshotStaple(1), 265);
}

TEST_F(PerPageRules, AStateRuleOnAColumnHoldsWhenAnyEntryOfTheListInUseHoldsIt)
{
    UseRuleText("rule perpage subject=Nup if PerPageListStaple == PPSTwoStaplesL do disable\n");
    struct Case {
        std::vector<SHORT> staples;
        bool disabled;
    } cases[] = {{{0, 263, 0}, true}, {{0, 0, 265}, false}, {{}, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.staples.size());
        auto sheet = NewSheet(c.staples);
        HWND h = OpenLayout(*sheet);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, IDC_PAGES_PER_SHEET_N)), !c.disabled);
        DestroyWindow(h);
    }
}

} // namespace

namespace {

TEST_F(PerPageRules, InThePerPageDialogARefusedEntryChangeAnswers104AndIsMarked)
{
    UseRuleText("rule perpage subject=PerPageListStaple target=PPSTwoStaplesTop if PerPageListStaple == PPSTwoStaplesL && "
                "DoubleSides == Booklet do change(132)\n");
    struct Case {
        int answer;
        LONG result;
    } cases[] = {{IDNO, CONSTR_RESULT_PPREFUSED}, {IDYES, CONSTR_RESULT_PERPAGE}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        PdMessageBoxReset();
        auto sheet = NewSheet({0, 263, 0});
        sheet->Oem()->nDuplex = 3;
        // The dialog edits the sheet's first list; its second entry is the
        // current one.
        sheet->Sheet()->Work.pPerPageEdit[0] = (BYTE *)list_.get();
        std::vector<BYTE> working(entries_.begin() + PERPAGE_ENTRY_SIZE, entries_.begin() + 2 * PERPAGE_ENTRY_SIZE);
        SetPerPageCurrentEntry(Check(*sheet), 1, 2, working.data());
        HWND h = OpenPage(*sheet, 137);
        EXPECT_TRUE(IsPerPageEntryChanged(Check(*sheet), 0, 1));
        EXPECT_FALSE(IsPerPageEntryChanged(Check(*sheet), 0, 0)) << "only the current entry counts in the dialog";
        EXPECT_TRUE(IsPerPageRuleChanged(Check(*sheet)));

        // The list's OK: the question of the current entry.
        PdQueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(DoConstraints(0, h, NULL, IDC_PERPAGE_LIST, -1), c.result);
        // Accepted, the check goes on and reports the adjusted list.
        ASSERT_EQ(PdGetMessageBoxCount(), c.answer == IDNO ? 1u : 2u);
        if (c.answer == IDYES) {
            EXPECT_EQ(BoxText(1), Converted(MsgRow(MSGTABLE_MESSAGE, 400)));
        }
        EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CHANGE, 0));
        EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_CHANGE, 147) + u"\n" + MsgRow(MSGTABLE_CHANGE, 132) + u"\n"));
        EXPECT_EQ(BoxType(0), (UINT)(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(IsPerPageEntryRefused(Check(*sheet), 0, 1), c.answer == IDNO);
        EXPECT_EQ(IsPerPageRuleRefused(Check(*sheet)), c.answer == IDNO);
        DestroyWindow(h);
        SetPerPageCurrentEntry(Check(*sheet), 0, 0, nullptr);
    }
}

} // namespace
