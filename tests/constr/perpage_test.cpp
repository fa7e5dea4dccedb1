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

// A rule that holds when the page opens changes the entries it holds for,
// as it changes the document's own settings then: without a word, in the
// entries themselves, which stay printable (their skip word 0).  A list the
// document does not print keeps its entries; the check only marks them.
TEST_F(PerPageRules, WhenThePageOpensARuleChangesTheEntriesOfTheListInUseOnly)
{
    UseRuleText("rule perpage subject=PerPageListStaple target=PPSTwoStaplesTop if PerPageListStaple == PPSTwoStaplesL && "
                "DoubleSides == Booklet do change(147)\n");
    for (const bool inUse : {true, false}) {
        SCOPED_TRACE(inUse ? "the list in use" : "per-page settings off");
        PdMessageBoxReset();
        auto sheet = NewSheet({263, 0, 263});
        sheet->Oem()->nDuplex = 3;
        sheet->Oem()->CoverMFP.bUsePerPageSet = inUse;
        const std::vector<BYTE> before = entries_;
        HWND h = OpenLayout(*sheet);
        EXPECT_EQ(PdGetMessageBoxCount(), 0u) << "nothing is shown when the page opens";
        const SHORT changed[] = {265, 0, 265};
        for (int e = 0; e < 3; e++) {
            SCOPED_TRACE(e);
            const PERPAGEENTRY *entry = (const PERPAGEENTRY *)(entries_.data() + e * PERPAGE_ENTRY_SIZE);
            EXPECT_EQ(SnapshotStaple(e), changed[e]);
            EXPECT_EQ(entry->nStaple, inUse ? changed[e] : (e == 1 ? 0 : 263));
            EXPECT_EQ(entry->wSkip, 0);
            // A change taken leaves no mark; one left is marked.
            EXPECT_EQ(IsPerPageEntryChanged(Check(*sheet), 0, e), !inUse && e != 1);
        }
        if (!inUse) {
            EXPECT_TRUE(entries_ == before);
        }
        DestroyWindow(h);
    }
}

// Booklet chosen while an entry of the list in use has the staple the rule
// changes: the change question names the entry's change with the
// document's; Yes takes both (the entry changed in the list), No keeps
// both as they were.  A sheet that shows no constraint messages takes
// both without a word.
TEST_F(PerPageRules, AChangeThatMakesARuleHoldForAnEntryAsksFirst)
{
    UseRuleText("rule perpage subject=PerPageListStaple target=PPSTwoStaplesTop if DoubleSides == Booklet && "
                "PerPageListStaple == PPSTwoStaplesL do change(147)\n");
    struct Case {
        int answer; // 0: no question
        BOOL messages;
        LONG result;
        SHORT staple;
    } const cases[] = {{IDYES, TRUE, CONSTR_RESULT_KEEP, 265},
                       {IDNO, TRUE, CONSTR_RESULT_REFUSED, 263},
                       {0, FALSE, CONSTR_RESULT_KEEP, 265}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        PdMessageBoxReset();
        auto sheet = NewSheet({0, 263, 0});
        sheet->Dev()->nDisplayConstMsg = c.messages;
        HWND h = OpenLayout(*sheet);
        if (c.answer)
            PdQueueMessageBoxAnswer(c.answer);
        PdTestPickComboIndex(GetDlgItem(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 3));
        PdTestPump();
        ASSERT_EQ(PdGetMessageBoxCount(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CHANGE, 0));
            EXPECT_EQ(BoxType(0), (UINT)(MB_YESNO | MB_ICONQUESTION));
            EXPECT_NE(BoxText(0).find(Converted(MsgRow(MSGTABLE_CHANGE, 147))), std::u16string::npos);
        }
        EXPECT_EQ(LastResult(h), c.result);
        EXPECT_EQ(sheet->Oem()->nDuplex, c.result == CONSTR_RESULT_KEEP ? 3 : 1);
        const PERPAGEENTRY *entry = (const PERPAGEENTRY *)(entries_.data() + PERPAGE_ENTRY_SIZE);
        EXPECT_EQ(entry->nStaple, c.staple);
        EXPECT_EQ(entry->wSkip, 0);
        EXPECT_EQ(((const PERPAGEENTRY *)entries_.data())->nStaple, 0) << "an entry the rule leaves alone";
        DestroyWindow(h);
    }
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
