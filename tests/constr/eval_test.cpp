// Rule evaluation: postfix expressions, value conversion, conditions on the
// bound settings and the second pass over user-defined papers.
#include "constrtest.h"

namespace {

// Tokens of zero or more are positions in the results, and an operator replaces the two topmost
// values by one. The first row reads 1 and 0, the AND leaves 0, then the OR with the third result
// gives 1. Malformed expressions must come out false, not fail in some other way.
TEST(Postfix, ExpressionsCombineTheConditionResults)
{
    const LONG A = CONSTR_TOK_AND, O = CONSTR_TOK_OR, E = CONSTR_TOK_END;
    // Every value token is position 0, so a single result is enough. In deep, twenty values less
    // nineteen ANDs leave one for the end token; over pushes one value more than the stack takes.
    std::vector<LONG> deep(20, 0), over(21, 0);
    for (int i = 0; i < 19; i++)
        deep.push_back(A);
    deep.push_back(E);
    over.push_back(E);
    struct Case {
        const char *name;
        std::vector<LONG> tokens;
        std::vector<BYTE> results;
        bool expected;
    } cases[] = {
        {"(T and F) or T", {0, 1, A, 2, O, E}, {1, 0, 1}, true},
        {"(T and F) or F", {0, 1, A, 2, O, E}, {1, 0, 0}, false},
        {"T and (F or T)", {0, 1, 2, O, A, E}, {1, 0, 1}, true},
        {"a single condition", {0, E}, {1}, true},
        {"no end: false whatever the conditions", {0, 1, O}, {1, 1}, false},
        {"nothing after the end counts", {0, E, 1, A}, {1, 0}, true},
        {"twenty values", deep, {1}, true},
        {"twenty-one values overflow", over, {1}, false},
        {"an operator without two values", {0, A, E}, {1}, false},
        {"a position not below the count", {3, E}, {1, 1, 1}, false},
        {"a negative position", {-1, E}, {1}, false},
        {"an end on nothing", {E}, {1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EvalPostfix(c.tokens.data(), (LONG)c.tokens.size(), c.results.data(), (LONG)c.results.size()) != 0,
                  c.expected);
    }
}

// A test changes Oem() first and calls Ctx() afterwards, because Ctx() binds the settings to the
// sheet's rows. Rules() has to run before Ctx(), which copies the index pointer into the context.
class EvalRule : public SampleTable {
protected:
    void SetUp() override
    {
        SampleTable::SetUp();
        // Settings a test does not touch keep the model's template values.
        memcpy(oem_, &model_.Template, sizeof(OEMDEV));
        memset(&dev_, 0, sizeof dev_);
        // Binding goes to this clone; table_ stays the table that the index is built from and that
        // rows are looked up in.
        sheet_ = CloneControlTable(table_);
        ASSERT_NE(sheet_, nullptr);
    }
    void TearDown() override
    {
        // Released in reverse order of building: the index was made from the rules and the table,
        // and the base class comes last. A test that never calls Rules() gets here with a null
        // index and zeroed rules.
        DestroyConstraintIndex(index_);
        FreeConstraintFile(&rules_);
        DestroyControlTable(sheet_);
        SampleTable::TearDown();
    }
    OEMDEV *Oem() { return (OEMDEV *)oem_; }
    // Overwrites index_, which is released only in TearDown, so a test calls this once. The index
    // takes its rows from table_ as it stands at this moment.
    void Rules(const std::string &text)
    {
        RuleBytes b = CompileRules(text);
        ASSERT_EQ(b.Read(&rules_), CONSTR_FILE_OK);
        index_ = BuildConstraintIndex(&rules_, table_, &model_);
        ASSERT_NE(index_, nullptr);
    }
    // The context starts without paper lists. Tests set those and the changed control on the copy
    // they get back.
    CONSTREVALCTX Ctx()
    {
        CTRLBINDCTX b = {&model_, ui_, Oem(), &dev_, 0, nullptr, FALSE};
        BindControlValues(sheet_, &b);
        CONSTREVALCTX c = {&rules_, index_, sheet_, &model_, 100, 0, -1, 0, nullptr, 0, nullptr, 0};
        return c;
    }
    // 110 and the truth, or the other result.
    std::string Run(const CONSTREVALCTX &c, LONG rule = 0, LONG count = -1, BOOL involving = FALSE)
    {
        // 77 is neither TRUE nor FALSE, so it shows whether EvaluateRule wrote a truth although it
        // did not finish. The suffix added in that case makes the comparison with a bare code such
        // as "65535" fail.
        BOOL truth = 77;
        // A negative count stands for all conditions of the rule; a smaller one leaves out those
        // at the end.
        DWORD r = EvaluateRule(&c, rule, count < 0 ? rules_.pRules[rule].nConds : count, involving, nullptr, &truth);
        if (r != CONSTR_EVAL_DONE)
            return std::to_string(r) + (truth == 77 ? "" : " (truth set)");
        return truth ? "true" : "false";
    }
    alignas(8) BYTE oem_[sizeof(OEMDEV)];
    alignas(8) DEVOPTION dev_;
    CTRLTABLE *sheet_ = nullptr;
    CONSTRFILE rules_ = {};
    CONSTRINDEX *index_ = nullptr;
};

// A text is turned into a number in two steps, first a position for the row, then the setting's
// value. For a list row the position is an index, so "a4" gives 1 and then 9; for Copies it is the
// number itself, so "10" stays 10.
TEST_F(EvalRule, ValueTextsBecomeTheNumbersOfTheSettings)
{
    const CTRLITEM &paper = table_->pRows[Row("PaperSize")];
    const CTRLITEM &copies = table_->pRows[Row("Copies")];
    const CTRLITEM &button = table_->pRows[Row("SetNupStyle")];
    struct Case {
        const CTRLITEM *row;
        const char16_t *text;
        LONG pos, value;
    } cases[] = {
        {&paper, u"a4", 1, 9},  // keywords compare without case; A4 is the second paper
        {&paper, u"Letter", CONSTR_VAL_NONE, CONSTR_VAL_NONE},
        {&paper, u"", CONSTR_VAL_EMPTY, CONSTR_VAL_EMPTYSET},
        {&paper, u"DefaultPaper", CONSTR_VAL_DEFAULTPAPER, 9},
        {&copies, u"10", 10, 10},
        {&copies, u"-5", -5, -5},
        {&copies, u"1.5", CONSTR_VAL_NONE, CONSTR_VAL_NONE},
        {&button, u"On", CONSTR_VAL_NONE, CONSTR_VAL_NONE},
        {&button, u"DefaultPaper", CONSTR_VAL_DEFAULTPAPER, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(SampleTable::Narrow((const WCHAR *)c.text));
        // The zeroed buffer supplies the terminator, since only the characters are copied, two
        // bytes each. A text in the table must therefore stay below 32 characters.
        WCHAR text[32] = {};
        memcpy(text, c.text, std::char_traits<char16_t>::length(c.text) * 2);
        LONG pos = ValueTextToPos(c.row, text);
        EXPECT_EQ(pos, c.pos);
        // Takes the position just computed, so the two functions are checked as a chain.
        EXPECT_EQ(PosToValue(c.row, pos, &model_), c.value);
    }
    // A button has no options to index, so even position 0 yields the no-list value.
    EXPECT_EQ(PosToValue(&button, 0, &model_), (LONG)CONSTR_VAL_NOLIST);
}

TEST_F(EvalRule, DefaultPaperIsTheLocalesPaper)
{
    FreeDeviceZpdData(&model_, ui_);
    FreeModel(&model_);
    // The country has to be set before InitModel, which then gives the template paper 1 where the
    // other tests see 9. The model from SetUp was made without it and is freed first.
    PdSetLocaleInfo(LOCALE_ICOUNTRY, u"1");
    InitModel(&model_, TRUE);
    LoadSample();
    DestroyControlTable(sheet_);
    DestroyControlTable(table_);
    table_ = BuildControlTable(&model_, ui_);
    sheet_ = CloneControlTable(table_);
    ASSERT_NE(sheet_, nullptr);
    // Only now, because the index must be built from the new table_.
    Rules("rule depend subject=Copies target=1 if PaperSize == DefaultPaper do disable\n");
    EXPECT_EQ((LONG)model_.Template.nPaperSize, 1);
    // oem_ still holds the copy of the earlier template, so the paper is set by hand for both
    // outcomes.
    Oem()->nPaperSize = 1;
    EXPECT_EQ(Run(Ctx()), "true");
    Oem()->nPaperSize = 9;
    EXPECT_EQ(Run(Ctx()), "false");
}

TEST_F(EvalRule, ConditionsCompareTheBoundSettings)
{
    Rules("rule depend subject=Collate if Copies >= 10 do disable\n"
          "rule depend subject=Collate if Copies < 10 && DoubleSides != Booklet do disable\n"
          "rule depend subject=Collate if Copies > 1 && DoubleSides == Booklet do disable\n"
          "rule depend subject=Collate if Nonsense == 1 do disable\n"
          "rule depend subject=Collate if DoubleSides == Triplex do disable\n"
          "rule depend subject=Collate if Copies <= 3 || Copies == 7 do disable\n");
    // With ten copies and booklet, rule 0 holds at its limit (10 >= 10), rule 1 fails on 10 < 10,
    // and rule 2 holds on both sides.
    Oem()->nCopies = 10;
    Oem()->nDuplex = OEMDEV_DUPLEX_BOOKLET;
    EXPECT_EQ(Run(Ctx(), 0), "true");
    EXPECT_EQ(Run(Ctx(), 1), "false");
    EXPECT_EQ(Run(Ctx(), 2), "true");
    // The second condition left out counts as true.
    EXPECT_EQ(Run(Ctx(), 2, 1), "true");
    // Nine copies satisfy the first half of rule 1, but booklet still fails the second; it holds
    // once the duplex setting changes to simplex.
    Oem()->nCopies = 9;
    EXPECT_EQ(Run(Ctx(), 0), "false");
    EXPECT_EQ(Run(Ctx(), 1), "false");
    Oem()->nDuplex = OEMDEV_DUPLEX_SIMPLEX;
    EXPECT_EQ(Run(Ctx(), 1), "true");
    // A feature without a row, a value of no option: not evaluable.
    EXPECT_EQ(Run(Ctx(), 3), "65535");
    EXPECT_EQ(Run(Ctx(), 4), "65535");
    // 7 <= 3 is false, so the truth comes from the second half of the OR.
    Oem()->nCopies = 7;
    EXPECT_EQ(Run(Ctx(), 5), "true");
    // Only rules about the changed control, when asked.
    Oem()->nCopies = 10;
    CONSTREVALCTX c = Ctx();
    c.nChangedCtrlId = IDC_PAPERSIZE; // the paper size of the basic page
    EXPECT_EQ(Run(c, 0, -1, TRUE), "111");
    // The rule has a condition on Copies, so it is now evaluated instead of being passed over with
    // 111.
    c.nChangedCtrlId = IDC_COPIES; // copies
    EXPECT_EQ(Run(c, 0, -1, TRUE), "true");
    c.nDlgId = 999; // a dialog without that control
    EXPECT_EQ(Run(c, 0, -1, TRUE), "65535");
}

// The first pass compares the bound settings, the second the entry of the sheet's paper list that
// has the current paper's number. With paper 515, width 900 and length 2000, the first three rules
// hold only through that second pass.
TEST_F(EvalRule, UserPapersTakeASecondPassOverTheSheetsPaperList)
{
    Rules("rule depend subject=Collate if PaperSize == UserPaper do disable\n"
          "rule depend subject=Collate if UserPaper_Width < 1000 do disable\n"
          "rule depend subject=Collate if UserPaper_Length >= 2000 && PaperSize == UserPaper do disable\n"
          "rule depend subject=Collate if Copies == 1 do disable\n");
    // The index marks paper rules when it is built, whether they name UserPaper as a value or one
    // of its measures as a feature.
    EXPECT_TRUE(index_->pBind[0].bPaperRule);
    EXPECT_TRUE(index_->pBind[1].bPaperRule);
    EXPECT_FALSE(index_->pBind[3].bPaperRule);
    alignas(8) PAPERLISTITEM papers[2] = {};
    papers[0].nPaperId = 9;
    papers[0].nWidth = 2100;
    papers[0].nLength = 2970;
    papers[1].nPaperId = 515;
    papers[1].nWidth = 900;
    papers[1].nLength = 2000;
    Oem()->nPaperSize = 515;
    Oem()->sizInUserDefPaperMM.cx = 2000; // the edit field's own setting is not asked
    CONSTREVALCTX c = Ctx();
    // Without the sheet's paper lists there is no second pass.
    EXPECT_EQ(Run(c, 0), "false");
    EXPECT_EQ(Run(c, 1), "false");
    // The context keeps a pointer to the array, so the edits to papers further down take effect
    // without a new Ctx().
    c.pInPapers = papers;
    c.nInPapers = 2;
    EXPECT_EQ(Run(c, 0), "true");
    EXPECT_EQ(Run(c, 1), "true");
    EXPECT_EQ(Run(c, 2), "true");
    // A paper the list lacks, a model paper, or a check about a device
    // option: no second pass that holds.
    papers[1].nPaperId = 516;
    EXPECT_EQ(Run(c, 0), "false");
    papers[1].nPaperId = 515;
    // A width of 0 would satisfy "< 1000" as a plain number, yet the rule must not hold: such an
    // entry does not count as a user paper.
    papers[1].nWidth = 0;
    EXPECT_EQ(Run(c, 1), "false");
    papers[1].nWidth = 900;
    c.nDevOptionId = 2;
    EXPECT_EQ(Run(c, 0), "false");
    c.nDevOptionId = -1;
    // A changed setting needs a new binding, and the new context needs its paper lists again.
    Oem()->nPaperSize = 9;
    c = Ctx();
    c.pInPapers = papers;
    c.nInPapers = 2;
    EXPECT_EQ(Run(c, 0), "false");
    // The two values may differ as long as both are user paper numbers; the row must be the paper
    // size as well.
    EXPECT_TRUE(IsBothUserPaper(sheet_, Row("PaperSize"), 256, 0x1003));
    EXPECT_FALSE(IsBothUserPaper(sheet_, Row("PaperSize"), 256, 9));
    EXPECT_FALSE(IsBothUserPaper(sheet_, Row("Copies"), 256, 515));
}

TEST_F(EvalRule, TheIndexTiesConditionsAndSubjectsToRows)
{
    Rules("rule depend subject=Orientation=Landscape target=Landscape if Orientation == Portrait && Nonsense == 1 do disable\n"
          "rule depend subject=EMFSpool target=EMFSpoolOFF if Copies == 1 do disable\n");
    // The row found is that of the option named in the condition, not just of its feature. An
    // unknown feature, a condition or rule past the end and a null index all give -1.
    EXPECT_EQ(GetCondCtrlRow(index_, 0, 0), Row("Orientation", "Portrait"));
    EXPECT_EQ(GetCondCtrlRow(index_, 0, 1), -1);
    EXPECT_EQ(GetCondCtrlRow(index_, 0, 2), -1);
    EXPECT_EQ(GetCondCtrlRow(index_, 2, 0), -1);
    EXPECT_EQ(GetCondCtrlRow(nullptr, 0, 0), -1);
    EXPECT_EQ(GetSubjectCtrlRow(index_, sheet_, FALSE, 0), Row("Orientation", "Landscape"));
    // Called only to bind sheet_; the context it returns is dropped.
    Ctx();
    // A printer sheet acts only on rules about device settings.
    EXPECT_EQ(GetSubjectCtrlRow(index_, sheet_, TRUE, 0), -1);
    EXPECT_EQ(GetSubjectCtrlRow(index_, sheet_, TRUE, 1), Row("EMFSpool"));
    // The changed control's row.
    CONSTREVALCTX c = Ctx();
    c.nChangedCtrlId = IDC_COPIES;
    EXPECT_EQ(FindChangedCtrlRow(&c), Row("Copies"));
    // The per-page kind goes before the changed control, which is still Copies here.
    c.nPerPageKind = 3;
    EXPECT_EQ(FindChangedCtrlRow(&c), Row("PerPageListStaple"));
    c.nPerPageKind = 42; // an unknown kind takes the first
    EXPECT_EQ(FindChangedCtrlRow(&c), Row("PerPageListPrintType"));
    // With the kind back at 0 the device option decides, again ahead of the Copies control.
    c.nPerPageKind = 0;
    c.nDevOptionId = model_.pDevOptionTable[2].nIndex;
    EXPECT_EQ(FindChangedCtrlRow(&c), Row(model_.pDevOptionTable[2].szKeyword));
}

} // namespace

namespace {

// Every rule of the sample names rows and options the sample model has, so
// each one is evaluated against a sheet of the default settings.
TEST_F(EvalRule, EveryRuleOfTheSampleCanBeEvaluated)
{
    RuleBytes b{zpdtest::ReadBytes(std::string(PD_BIN_DIR) + "/PDUICORE.ZPD")};
    ASSERT_EQ(b.Read(&rules_), CONSTR_FILE_OK);
    index_ = BuildConstraintIndex(&rules_, table_, &model_);
    ASSERT_NE(index_, nullptr);
    // SetUp zeroed the device options; rules on them need the model's defaults, copied before
    // Ctx() binds.
    memcpy(&dev_, &model_.DefaultDevOption, sizeof dev_);
    CONSTREVALCTX c = Ctx();
    for (LONG k = 0; k < rules_.Header.nRules; k++) {
        SCOPED_TRACE(k);
        EXPECT_GE(GetSubjectCtrlRow(index_, sheet_, FALSE, k), 0);
        const std::string r = Run(c, k);
        // Either truth will do. A number here means that a condition found no row or no value.
        EXPECT_TRUE(r == "true" || r == "false") << r;
    }
    // The sample forbids options in rules of their own group.
    const CONSTRGROUP *prohibit = FindConstraintGroup(&rules_, CONSTR_RULE_PROHIBIT);
    ASSERT_NE(prohibit, nullptr);
    EXPECT_GT(prohibit->nRules, 5);
}

} // namespace
