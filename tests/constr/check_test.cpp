// The constraint check as a page meets it: a page of the template module
// whose procedure writes the user's choice into its sheet and asks the
// check; the tests act as a person (pick, click, hover, wait) and answer
// the boxes the check shows.
#include "dlgfixture.h"
#include "res/pdresid.h"

namespace {

class ConstraintCheck : public ConstrDialogTest {
protected:
    // A sheet with the duplex unit installed (so the print style is free).
    std::unique_ptr<TestSheet> NewSheet()
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        SetDevOptionChoice(s->Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        return s;
    }
    void SetMedia(TestSheet &s, const char *media)
    {
        CTRLBINDING b;
        ASSERT_TRUE(FindOemBinding(&model_, s.Oem(), u"MediaType", FALSE, &b));
        LONG id = IdOf("MediaType", media);
        ASSERT_NE(id, -1);
        CTRLITEM field = {};
        field.nValueType = b.nValueType;
        WriteBoundValue(&field, (BYTE *)s.Oem() + b.dwOffset, id);
    }
    void PickDuplex(HWND hDlg, const char *style)
    {
        int i = ComboIndexOfId(hDlg, IDC_DUPLEX, IdOf("DoubleSides", style));
        ASSERT_GE(i, 0);
        // The pick answers FALSE when the page undid the choice.
        PdTestPickComboIndex(GetDlgItem(hDlg, IDC_DUPLEX), i);
        PdTestPump();
    }
    std::u16string HintText(HWND hDlg)
    {
        WCHAR buf[2048] = {};
        GetDlgItemTextW(hDlg, IDC_HINTTEXT, buf, 2048);
        return buf;
    }
};

TEST_F(ConstraintCheck, BookletWithNupAsksTheQuestionAndNoLeavesEverythingAsItWas)
{
    auto sheet = NewSheet();
    sheet->Oem()->bNup = 1;
    sheet->Oem()->nNup = 2;
    sheet->Oem()->nDuplex = 1;
    HWND h = OpenLayout(*sheet);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PdGetMessageBoxCount(), 0u) << "opening the page asks nothing";
    std::vector<BYTE> before((BYTE *)sheet->image.get(), (BYTE *)sheet->image.get() + sizeof(DRVDEVMODE));
    const int duplexSel = ComboSel(h, IDC_DUPLEX), nupSel = ComboSel(h, IDC_NUP);

    PdQueueMessageBoxAnswer(IDNO);
    PickDuplex(h, "Booklet");

    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CHANGE, 0));
    // The header line, then the rule's row, once.
    EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_CHANGE, 1) + MsgRow(MSGTABLE_CHANGE, 132)));
    EXPECT_EQ(BoxType(0), (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(LastResult(h), CONSTR_RESULT_REFUSED);
    std::vector<BYTE> after((BYTE *)sheet->image.get(), (BYTE *)sheet->image.get() + sizeof(DRVDEVMODE));
    EXPECT_TRUE(before == after) << "the record is restored byte for byte";
    EXPECT_EQ(ComboSel(h, IDC_DUPLEX), duplexSel);
    EXPECT_EQ(ComboSel(h, IDC_NUP), nupSel);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_PAGES_PER_SHEET_N), (UINT)BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_PAGES_PER_SHEET_N)));

    // Another check does not take the refused change up.
    PdQueueMessageBoxAnswer(IDNO);
    PickDuplex(h, "Duplex");
    EXPECT_EQ(sheet->Oem()->nDuplex, 2);
    EXPECT_EQ(sheet->Oem()->bNup, 1);
}

TEST_F(ConstraintCheck, YesAppliesTheDependentChangeAndDisablesItsControl)
{
    auto sheet = NewSheet();
    sheet->Oem()->bNup = 1;
    sheet->Oem()->nNup = 2;
    HWND h = OpenLayout(*sheet);
    PdQueueMessageBoxAnswer(IDYES);
    PickDuplex(h, "Booklet");
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(LastResult(h), CONSTR_RESULT_KEEP);
    EXPECT_EQ(sheet->Oem()->nDuplex, 3);
    EXPECT_EQ(sheet->Oem()->bNup, 0);
    EXPECT_EQ(IsDlgButtonChecked(h, IDC_PAGES_PER_SHEET_N), (UINT)BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_PAGES_PER_SHEET_N)));
    // The Layout page's booklet line, once: a rule naming the same row adds
    // nothing.
    EXPECT_EQ(HintText(h), MsgRow(MSGTABLE_HINT, 75));
    EXPECT_NE(HintText(h).find(u"two pages on each side"), std::u16string::npos);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, IDC_HINTTEXT)));
    RECT rc;
    GetWindowRect(GetDlgItem(h, IDC_HINTTEXT), &rc);
    EXPECT_GT(rc.right - rc.left, 0);

    // Back to one side: N-up may be chosen again, the hint area goes.
    PickDuplex(h, "Simplex");
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_PAGES_PER_SHEET_N)));
    GetWindowRect(GetDlgItem(h, IDC_HINTTEXT), &rc);
    EXPECT_EQ(rc.right - rc.left, 0) << "an empty hint hides the hint area";
}

TEST_F(ConstraintCheck, WhenNoQuestionIsAskedTheChangesAreSilent)
{
    struct Case {
        const char *name;
        bool atOpen;
        short displayMsg;
    } cases[] = {
        {"the page opens with a holding rule", true, 1},
        {"the device says not to show change messages", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdMessageBoxReset();
        auto sheet = NewSheet();
        sheet->Oem()->bNup = 1;
        sheet->Oem()->nDuplex = c.atOpen ? 3 : 1;
        sheet->Dev()->nDisplayConstMsg = c.displayMsg;
        HWND h = OpenLayout(*sheet);
        EXPECT_EQ(LastResult(h), CONSTR_RESULT_KEEP);
        if (!c.atOpen)
            PickDuplex(h, "Booklet");
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        EXPECT_EQ(sheet->Oem()->nDuplex, 3);
        EXPECT_EQ(sheet->Oem()->bNup, 0);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_PAGES_PER_SHEET_N), (UINT)BST_UNCHECKED);
        DestroyWindow(h);
    }
}

TEST_F(ConstraintCheck, MessageRowsAreTakenOnceAndTheTextStopsAtItsLimit)
{
    // Three rules with one row, then rows long enough to pass the limit.
    std::string rules = "rule depend subject=Nup target=NupOFF if DoubleSides == Booklet do change(132)\n"
                        "rule depend subject=Collate target=CollateON if DoubleSides == Booklet do change(132)\n"
                        "rule depend subject=Staple target=StapleON if DoubleSides == Booklet do change(132)\n";
    UseRuleText(rules);
    auto sheet = NewSheet();
    sheet->Oem()->bNup = 1;
    sheet->Oem()->bCollate = 0;
    HWND h = OpenLayout(*sheet);
    PdQueueMessageBoxAnswer(IDNO);
    PickDuplex(h, "Booklet");
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_CHANGE, 1) + MsgRow(MSGTABLE_CHANGE, 132)));

    // Rows of 289 characters: header, then as many rows as fit in 1,023.
    WCHAR *rows = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_CHANGE]);
    for (int r = 200; r < 206; r++) {
        for (int i = 0; i < 289; i++)
            rows[r * MSGTABLE_ROW_CCH + i] = (WCHAR)(u'a' + (r - 200));
        rows[r * MSGTABLE_ROW_CCH + 289] = 0;
    }
    GlobalUnlock(ui_->hMsgTable[MSGTABLE_CHANGE]);
    DestroyWindow(h);
    rules.clear();
    for (int r = 200; r < 206; r++)
        rules += "rule depend subject=Nup target=NupOFF if DoubleSides == Booklet do change(" + std::to_string(r) + ")\n";
    UseRuleText(rules);
    auto sheet2 = NewSheet();
    sheet2->Oem()->bNup = 1;
    h = OpenLayout(*sheet2);
    PdMessageBoxReset();
    PdQueueMessageBoxAnswer(IDNO);
    PickDuplex(h, "Booklet");
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    std::u16string text = BoxText(0);
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.find(u"fff"), std::u16string::npos) << "rows beyond the limit are left out";
}

TEST_F(ConstraintCheck, AForbiddenChoiceIsRefusedWithTheConflictMessage)
{
    auto sheet = NewSheet();
    SetMedia(*sheet, "OHP");
    sheet->Oem()->nDuplex = 1;
    HWND h = OpenLayout(*sheet);
    const LONG row = Row("DoubleSides");
    EXPECT_TRUE(IsSheetOptionMarked(&sheet->ctx, row, Pos("DoubleSides", "Duplex")));
    EXPECT_FALSE(IsSheetOptionMarked(&sheet->ctx, row, Pos("DoubleSides", "Booklet")));

    PickDuplex(h, "Duplex");
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CONFLICT, 0));
    EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_CONFLICT, 1) + MsgRow(MSGTABLE_CONFLICT, 30)));
    EXPECT_EQ(BoxType(0), (UINT)MB_ICONWARNING);
    EXPECT_EQ(LastResult(h), CONSTR_RESULT_CONFLICT);
    EXPECT_EQ(sheet->Oem()->nDuplex, 1);
    EXPECT_EQ(ComboSel(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 1));
}

TEST_F(ConstraintCheck, TwoSheetsOpenAtOnceKeepTheirOwnMarksAndIcons)
{
    auto a = NewSheet(), b = NewSheet();
    SetMedia(*a, "OHP");
    a->Oem()->nDuplex = 1;
    b->Oem()->nDuplex = 1;
    HWND ha = OpenLayout(*a);
    HWND hb = OpenLayout(*b);
    // Side by side, so each gets its own clicks.
    SetWindowPos(hb, NULL, 520, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const LONG row = Row("DoubleSides"), duplex = Pos("DoubleSides", "Duplex");
    EXPECT_TRUE(IsSheetOptionMarked(&a->ctx, row, duplex));
    EXPECT_FALSE(IsSheetOptionMarked(&b->ctx, row, duplex));
    EXPECT_FALSE(IsStopIconHidden(ha, IDC_DUPLEX_ICON));
    EXPECT_TRUE(IsStopIconHidden(hb, IDC_DUPLEX_ICON));

    // A check of the first sheet marks nothing on the second.
    PickDuplex(ha, "Duplex");
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
    PickDuplex(hb, "Duplex");
    EXPECT_EQ(PdGetMessageBoxCount(), 1u) << "the second sheet may choose 2-sided";
    EXPECT_EQ(LastResult(hb), CONSTR_RESULT_KEEP);
    EXPECT_EQ(b->Oem()->nDuplex, 2);
    EXPECT_TRUE(IsStopIconHidden(hb, IDC_DUPLEX_ICON));
    EXPECT_FALSE(IsStopIconHidden(ha, IDC_DUPLEX_ICON));
}

} // namespace

namespace {

TEST_F(ConstraintCheck, AStapleThatDoesNotFitTheBindingEdgeIsRefused)
{
    // The staple table says: two staples at the left cannot go with the
    // right binding edge (code 16), and names conflict row 7 for it.
    OPTROW288 *rows = model_.pFeatureSet->pStaple;
    OPTROW288 *left = nullptr;
    for (OPTROW288 *r = rows; r && r->szKeyword[0]; r++)
        if (strcmp(r->szKeyword, "TwoStaplesLeft") == 0)
            left = r;
    ASSERT_NE(left, nullptr);
    const LONG savedRow = left->nPosition[5];
    left->nPosition[5] = 7;
    WCHAR *cst = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_CONFLICT]);
    memcpy(cst + 7 * MSGTABLE_ROW_CCH, u"Staples on the binding side only.", 34 * 2);
    GlobalUnlock(ui_->hMsgTable[MSGTABLE_CONFLICT]);

    auto sheet = NewSheet();
    sheet->Oem()->nBinding = 16;
    sheet->Oem()->bStaple = 1;
    sheet->Oem()->nStapleMode = 0;
    HWND h = OpenPage(*sheet, IDD_FINISHPAGE);
    const int before = ComboSel(h, IDC_STAPLE_POS);
    PdTestPickComboIndex(GetDlgItem(h, IDC_STAPLE_POS), ComboIndexOfId(h, IDC_STAPLE_POS, left->nId));
    PdTestPump();
    left->nPosition[5] = savedRow;
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CONFLICT, 0));
    EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_CONFLICT, 1)) + u"Staples on the binding side only.");
    EXPECT_EQ(LastResult(h), CONSTR_RESULT_CONFLICT);
    EXPECT_EQ(sheet->Oem()->nStapleMode, 0);
    EXPECT_EQ(ComboSel(h, IDC_STAPLE_POS), before);
}

// A rule whose conditions name other settings also holds when its own
// subject is the one changed: the change would only put the setting back
// where it was, so Yes and No could not differ.  Such a choice is refused
// as a forbidden one is, with the rule's reason under the refusal's first
// line, and the setting keeps its value, as the sheet opened again and the
// job show it: a staple position or the Staple box while the booklet is
// set, a booklet on transparencies.
TEST_F(ConstraintCheck, AChoiceARuleWouldOnlyPutBackIsRefused)
{
    struct Case {
        const char *name;
        const char *style;
        const char *media;  // null: plain paper
        LONG tpl;
        int ctrl;            // a check box clicked, or a list picked from
        const char *pick;    // the list's option, null for a check box
        int reason;          // the change row the refusal gives, 0: no box
    } cases[] = {
        {"booklet, a staple position", "Booklet", nullptr, IDD_FINISHPAGE, IDC_STAPLE_POS, "OneStapleLeftTop", 133},
        {"booklet, the Staple box", "Booklet", nullptr, IDD_FINISHPAGE, IDC_STAPLE, nullptr, 133},
        {"transparency, a booklet", "Simplex", "OHP", IDD_LAYOUTPAGE, IDC_DUPLEX, "Booklet", 131},
        {"one side: the staple stays", "Simplex", nullptr, IDD_FINISHPAGE, IDC_STAPLE_POS, "OneStapleLeftTop", 0},
    };
    const LONG off = IdOf("Staple_op", "StapleOFF");
    ASSERT_NE(off, -1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdMessageBoxReset();
        auto sheet = NewSheet();
        SetDevOptionChoice(sheet->Dev(), model_.pDevOptionTable, "OpOutTrayUnit", "EnaOpOutTrayUnit");
        sheet->Oem()->nDuplex = (short)IdOf("DoubleSides", c.style);
        if (c.media)
            SetMedia(*sheet, c.media);
        sheet->Oem()->bStaple = c.ctrl == IDC_STAPLE ? 0 : 1;
        sheet->Oem()->nStapleMode = (BYTE)off;
        HWND h = OpenPage(*sheet, c.tpl);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(PdGetMessageBoxCount(), 0u);
        std::vector<BYTE> before((BYTE *)sheet->Oem(), (BYTE *)sheet->Oem() + sizeof(OEMDEV));
        // Yes is queued: a question would be answered with it.
        PdQueueMessageBoxAnswer(IDYES);
        LONG chosen = 0;
        if (c.pick) {
            const char *kw = c.ctrl == IDC_DUPLEX ? "DoubleSides" : "Staple_op";
            chosen = IdOf(kw, c.pick);
            ASSERT_NE(chosen, -1);
            PdTestPickComboIndex(GetDlgItem(h, c.ctrl), ComboIndexOfId(h, c.ctrl, chosen));
        } else {
            PdTestClickControl(GetDlgItem(h, c.ctrl));
        }
        PdTestPump();
        if (!c.reason) {
            EXPECT_EQ(PdGetMessageBoxCount(), 0u);
            EXPECT_EQ(LastResult(h), CONSTR_RESULT_KEEP);
            EXPECT_EQ(sheet->Oem()->nStapleMode, chosen);
            DestroyWindow(h);
            continue;
        }
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(BoxType(0), (UINT)MB_ICONWARNING) << "a refusal, not a question";
        EXPECT_EQ(BoxCaption(0), MsgRow(MSGTABLE_CONFLICT, 0));
        EXPECT_EQ(BoxText(0), Converted(MsgRow(MSGTABLE_CONFLICT, 1) + MsgRow(MSGTABLE_CHANGE, c.reason)));
        EXPECT_EQ(LastResult(h), CONSTR_RESULT_CONFLICT);
        std::vector<BYTE> after((BYTE *)sheet->Oem(), (BYTE *)sheet->Oem() + sizeof(OEMDEV));
        EXPECT_TRUE(before == after) << "the settings keep their values";
        if (c.pick) {
            EXPECT_NE(ComboSel(h, c.ctrl), ComboIndexOfId(h, c.ctrl, chosen)) << "the list shows what is kept";
        } else {
            EXPECT_EQ(IsDlgButtonChecked(h, c.ctrl), (UINT)BST_UNCHECKED);
        }
        DestroyWindow(h);
    }
}

TEST_F(ConstraintCheck, DisablingARadioOptionDisablesThatButtonWhenAnyRuleHolds)
{
    // Two rules disable the Landscape button; the trailing condition on the
    // subject itself is not part of the state test.
    UseRuleText("rule depend subject=Orientation=Landscape target=Landscape if Copies >= 5 && "
                "Orientation == Landscape do disable\n"
                "rule depend subject=Orientation=Landscape target=Landscape if Copies < 2 && "
                "Orientation == Landscape do disable\n");
    struct Case {
        short copies;
        bool landscapeEnabled;
    } cases[] = {{5, false}, {3, true}, {1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.copies);
        auto sheet = NewSheet();
        sheet->Oem()->nOrientation = 1;
        sheet->Oem()->nCopies = c.copies;
        HWND h = OpenPage(*sheet, IDD_BASICSPAGE);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, IDC_LANDSCAPE)) != 0, c.landscapeEnabled);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, IDC_ORIENTATION_LABEL)) != 0, c.landscapeEnabled) << "its companion";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_ORIENTATION))) << "the Portrait button";
        EXPECT_EQ(sheet->Oem()->nOrientation, 1) << "the full rule does not hold: nothing changes";
        DestroyWindow(h);
    }
}

} // namespace

namespace {

TEST_F(ConstraintCheck, TheAllObjectsBalanceChangesForEveryObjectGroup)
{
    UseRuleText("rule depend subject=ColAdj_Cyan target=0 if DoubleSides == Booklet do change(121)\n");
    struct Case {
        const char *name;
        CHAR all, text, photo;
        bool asked;
    } cases[] = {
        {"the three groups already hold the value", 0, 0, 0, false},
        {"the groups differ: the value counts as changed", 0, 5, 0, true},
        {"all three differ from the value", 3, 3, 3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PdMessageBoxReset();
        auto sheet = NewSheet();
        COLORADJUSTMFP &adj = sheet->Oem()->ColorAdjustMFP;
        adj.nMatchSettings = 0;
        adj.BalanceAll.nCyan = c.all;
        adj.EachText.Balance.nCyan = c.text;
        adj.EachPhoto.Balance.nCyan = c.photo;
        HWND h = OpenLayout(*sheet);
        PdQueueMessageBoxAnswer(IDYES);
        PdTestPickComboIndex(GetDlgItem(h, IDC_DUPLEX), ComboIndexOfId(h, IDC_DUPLEX, 3));
        PdTestPump();
        EXPECT_EQ(PdGetMessageBoxCount(), c.asked ? 1u : 0u);
        EXPECT_EQ(adj.BalanceAll.nCyan, 0);
        EXPECT_EQ(adj.EachText.Balance.nCyan, 0);
        EXPECT_EQ(adj.EachPhoto.Balance.nCyan, 0);
        DestroyWindow(h);
    }
}

} // namespace

namespace {

// What a person reads in the change question and the refusal box of the
// sample's rules: each box names the settings and the reason of its own
// conflict, with the header on a line of its own, and the question asks.
TEST_F(ConstraintCheck, EachQuestionAndRefusalSaysWhatTheConflictIs)
{
    struct Case {
        const char *what;
        std::function<void(TestSheet &)> setUp;
        LONG tpl;
        std::function<void(HWND)> act;
        bool question;
        std::vector<std::u16string> words;     // each must be in the text
        std::vector<std::u16string> notWords;  // none may be
    };
    auto finisher = [this](TestSheet &s) {
        SetDevOptionChoice(s.Dev(), model_.pDevOptionTable, "OpOutTrayUnit", "EnaOpOutTrayUnit");
    };
    auto pickStaple = [this](const char *kw) {
        return [this, kw](HWND h) {
            LONG id = IdOf("Staple_op", kw);
            PdTestPickComboIndex(GetDlgItem(h, IDC_STAPLE_POS), ComboIndexOfId(h, IDC_STAPLE_POS, id));
            PdTestPump();
        };
    };
    const Case cases[] = {
        {"booklet with pages per sheet",
         [](TestSheet &s) {
             s.Oem()->bNup = 1;
             s.Oem()->nNup = 2;
         },
         IDD_LAYOUTPAGE, [this](HWND h) { PickDuplex(h, "Booklet"); }, true,
         {u"?", u"Pages per sheet", u"booklet", u"two pages on each side"}, {u"Duplex was switched on", u"Staple"}},
        {"booklet with a staple",
         [&](TestSheet &s) {
             finisher(s);
             s.Oem()->bStaple = 1;
             s.Oem()->nStapleMode = (SHORT)IdOf("Staple_op", "OneStapleLeftTop");
         },
         IDD_LAYOUTPAGE, [this](HWND h) { PickDuplex(h, "Booklet"); }, true,
         {u"?", u"Staple is switched off", u"booklet"}, {u"binding edge", u"Pages per sheet"}},
        {"2-sided on a transparency", [this](TestSheet &s) { SetMedia(s, "OHP"); }, IDD_LAYOUTPAGE,
         [this](HWND h) { PickDuplex(h, "Duplex"); }, false, {u"Transparencies", u"both sides"}, {u"?"}},
        {"two staples on a transparency",
         [&](TestSheet &s) {
             finisher(s);
             SetMedia(s, "OHP");
             s.Oem()->bStaple = 1;
         },
         IDD_FINISHPAGE, pickStaple("TwoStaplesLeft"), false, {u"Transparencies and envelopes", u"stapled"},
         {u"binding edge", u"booklet"}},
        {"a corner staple on an envelope",
         [&](TestSheet &s) {
             finisher(s);
             SetMedia(s, "Envelope");
             s.Oem()->bStaple = 1;
         },
         IDD_FINISHPAGE, pickStaple("OneStapleLeftTop"), false, {u"envelopes", u"stapled"}, {u"binding edge"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PdMessageBoxReset();
        auto sheet = NewSheet();
        sheet->Oem()->nDuplex = 1;
        c.setUp(*sheet);
        HWND h = OpenPage(*sheet, c.tpl);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(PdGetMessageBoxCount(), 0u);
        PdQueueMessageBoxAnswer(IDNO);
        c.act(h);
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        const std::u16string text = BoxText(0);
        EXPECT_EQ(BoxType(0) & MB_YESNO, c.question ? (UINT)MB_YESNO : 0u);
        // The header line ends where the first reason starts on a line of its own.
        const size_t nl = text.find(u'\n');
        ASSERT_NE(nl, std::u16string::npos) << "header and reason on one line: " << std::string(text.begin(), text.end());
        EXPECT_EQ(text.find(u"?") != std::u16string::npos && text.find(u"?") < nl, c.question);
        for (const std::u16string &w : c.words)
            EXPECT_NE(text.find(w), std::u16string::npos) << std::string(w.begin(), w.end()) << " in "
                                                          << std::string(text.begin(), text.end());
        for (const std::u16string &w : c.notWords)
            EXPECT_EQ(text.find(w, nl), std::u16string::npos) << std::string(w.begin(), w.end()) << " in "
                                                              << std::string(text.begin(), text.end());
        DestroyWindow(h);
    }
}

} // namespace
