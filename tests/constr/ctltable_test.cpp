// The control table: the built-in list, the rows the model gives it, and
// the binding of keywords to the settings of a sheet.
#include "constrtest.h"
#include "devmode/fielddesc.h"

#include <map>
#include <set>
#include "res/pdresid.h"

namespace {

// Walks the built-in list up to its closing row, the one with an empty keyword, and tallies the
// rows by kind. The later lines then spot-check one full row and the two ends of the list.
TEST(CtrlDefs, TheBuiltInListHoldsItsRowsByKind)
{
    static_assert(sizeof(CTRLDEF) == 160, "row size");
    std::map<LONG, int> kinds;
    int n = 0;
    for (const CTRLDEF *d = g_CtrlDefs; d->szKeyword[0]; d++, n++) {
        kinds[d->nKind]++;
        // Radio rows carry an option keyword and rows of other kinds leave it empty. Row() relies
        // on this: called with a keyword alone it looks for an empty option, so a radio button is
        // found only when its option is given too, as in Orientation with Landscape.
        EXPECT_EQ(d->nKind == CTRL_RADIO, d->szOption[0] != 0) << d->szKeyword;
        EXPECT_NE(d->nTemplateIds[0], 0) << d->szKeyword;
        EXPECT_EQ(d->bDevDepend, 0);
    }
    EXPECT_EQ(n, CTRLDEF_ROWS);
    // The counts add up to 129 + 1 + 48 + 68 + 83 + 48 + 7 + 1 = 385, so CTRLDEF_ROWS must agree
    // with that sum. A row added to the list changes both this map and the constant.
    EXPECT_EQ(kinds, (std::map<LONG, int>{{1, 129}, {2, 1}, {3, 48}, {4, 68}, {5, 83}, {6, 48}, {7, 7}, {8, 1}}));
    // A row as the listing shows it.
    const CTRLDEF *copies = nullptr;
    for (const CTRLDEF *d = g_CtrlDefs; d->szKeyword[0]; d++)
        if (!strcmp(d->szKeyword, "Copies"))
            copies = d;
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ(copies->nCtrlId, IDC_COPIES);
    EXPECT_EQ(copies->nKind, CTRL_EDIT);
    EXPECT_EQ(copies->nIconCtrlId, IDC_ORIENTATION_ICON);
    EXPECT_EQ(copies->nTemplateIds[0], IDD_BASICSPAGE);
    // Four entries are compared although Copies has three sub-controls; the 0 in the fourth place
    // proves that the list ends there.
    EXPECT_EQ(std::vector<LONG>(copies->nSubCtrlId, copies->nSubCtrlId + 4),
              (std::vector<LONG>{IDC_COPIES_SPIN, IDC_COPIES_LABEL, IDC_COPIES_RANGE, 0}));
    EXPECT_STREQ(g_CtrlDefs[0].szKeyword, "OutputMethod");
    EXPECT_STREQ(g_CtrlDefs[CTRLDEF_ROWS - 1].szKeyword, "EMFSpool");
}

using CtrlTable = SampleTable;

// Collects the keywords of the rows on the shared setting combo in table order and compares them
// with the model's option table. Since vectors are compared, the order of the rows counts as well
// as their number.
TEST_F(CtrlTable, TheDeviceOptionsFanOutIntoRowsOfTheirOwn)
{
    std::vector<std::string> options;
    for (LONG i = 0; i < table_->nRows; i++)
        if (table_->pRows[i].nCtrlId == IDC_SETTING_COMBO) {
            const CTRLITEM &r = table_->pRows[i];
            options.push_back(Narrow(r.szKeyword));
            EXPECT_TRUE(r.bDevOption);
            EXPECT_EQ(r.nKind, CTRL_COMBO);
            EXPECT_NE(r.pOptions, nullptr);
            EXPECT_EQ(r.nIconCtrlId, IDC_SETTING_ICON);
        }
    std::vector<std::string> expected;
    for (const DEVOPTIONITEM *o = model_.pDevOptionTable; o && o->szKeyword[0]; o++)
        expected.push_back(o->szKeyword);
    // Two empty lists would compare equal, so the sample must have at least one option for the
    // next check to mean anything.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(options, expected);
    // Without installed options there is no row for them.
    PDEVOPTIONITEM keep = model_.pDevOptionTable;
    model_.pDevOptionTable = nullptr;
    CTRLTABLE *none = BuildControlTable(&model_, ui_);
    // The pointer goes back before the assertion below, because a failing ASSERT leaves the test
    // at once and would otherwise skip the restore.
    model_.pDevOptionTable = keep;
    ASSERT_NE(none, nullptr);
    for (LONG i = 0; i < none->nRows; i++)
        EXPECT_NE(none->pRows[i].nCtrlId, IDC_SETTING_COMBO);
    // The shorter table must lack exactly the option rows: with 5 options it has 5 rows fewer, and
    // no other row may come or go with them.
    EXPECT_EQ(none->nRows, table_->nRows - (LONG)expected.size());
    DestroyControlTable(none);
}

TEST_F(CtrlTable, RowsFollowTheModelsCapabilities)
{
    FEATURECAPS &caps = model_.pFeatureSet->caps;
    EXPECT_EQ(Row("NME_Color"), -1);
    const LONG saveHf = caps.bHeaderFooterNumber_HF, saveNum = caps.bHeaderFooterNumber_Num;
    // Both settings of the flags are tried, so the rows are seen to vanish as well as to appear,
    // whatever the sample model starts with.
    for (LONG on : {0, 1}) {
        caps.bHeaderFooterNumber_HF = caps.bHeaderFooterNumber_Num = on;
        CTRLTABLE *t = BuildControlTable(&model_, ui_);
        ASSERT_NE(t, nullptr);
        // Row() searches table_, so the new table takes its place for the lookups. The second swap
        // must come before DestroyControlTable, or the fixture's own table would be freed here and
        // again in TearDown.
        std::swap(t, table_);
        for (const char *kw : {"NME_Type", "NME_PagetoPrint", "NME_StartNumber", "NME_Density"})
            EXPECT_EQ(Row(kw) >= 0, on == 1) << kw << on;
        EXPECT_EQ(Row("NME_Color"), -1);
        std::swap(t, table_);
        DestroyControlTable(t);
    }
    // caps is a reference into the model's feature set, so the loop wrote to the model itself.
    caps.bHeaderFooterNumber_HF = saveHf;
    caps.bHeaderFooterNumber_Num = saveNum;
    // The icon of a feature the model lacks is 0.
    CTRLDEF def = {};
    def.nIconCtrlId = 2600;
    // The pointer to member lets one loop switch the flag that belongs to each keyword. Two
    // keywords, OHP_Interleave and OHPIntTray, hang on the same flag.
    struct Case {
        const char *kw;
        LONG FEATURECAPS::*cap;
    } cases[] = {{"PaperOption1", &FEATURECAPS::bPaperOption1}, {"PaperOption2", &FEATURECAPS::bPaperOption2},
                 {"OHP_Interleave", &FEATURECAPS::bOHP_Interleave}, {"OHPIntTray", &FEATURECAPS::bOHP_Interleave},
                 {"TonerSave", &FEATURECAPS::bTonerSave}, {"ColorSeparation", &FEATURECAPS::bColorSeparation}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kw);
        strcpy(def.szKeyword, c.kw);
        const LONG keep = caps.*c.cap;
        caps.*c.cap = 0;
        EXPECT_EQ(GetCtrlIconId(model_.pFeatureSet, &def), 0);
        caps.*c.cap = 1;
        EXPECT_EQ(GetCtrlIconId(model_.pFeatureSet, &def), 2600);
        caps.*c.cap = keep;
    }
    // A keyword outside the cases above keeps the icon id of its definition.
    strcpy(def.szKeyword, "Copies");
    EXPECT_EQ(GetCtrlIconId(model_.pFeatureSet, &def), 2600);
}

// Every keyword binding against the private record's own field list: the
// offset, the width and the sign of the field, and a value type that reads
// and writes exactly that width and sign.
TEST(CtrlBindings, EveryBindingTakesItsFieldsWidthAndSign)
{
    struct Leaf {
        DWORD off, size;
        BYTE kind;
    };
    std::map<std::string, Leaf> leaves;
    // The lambda captures nothing and gets the map through the context argument. The map has to be
    // filled before the first call of check, which looks fields up by name.
    PdWalkFields(
        &g_PdRecord_OEMDEV,
        [](void *ctx, const PDFIELDLEAF *l) {
            (*(std::map<std::string, Leaf> *)ctx)[l->pszName] = {l->dwOffset, l->cbSize, l->byKind};
        },
        &leaves);
    std::set<std::string> relisted;
    // An ASSERT in this lambda returns from the lambda alone, so one bad binding is reported and
    // the loops below go on with the next.
    auto check = [&](const CTRLBINDING &b) {
        SCOPED_TRACE(std::string(b.pszKeyword) + " " + b.pszField);
        std::string name = b.pszField;
        bool firstChar = false;
        // A binding to the first character of a text names it with a trailing [0], while the field
        // list knows the whole array. So szName[0] is looked up as szName; the offset is the same
        // for both.
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) {
            name.resize(name.size() - 3);
            firstChar = true;
        }
        auto it = leaves.find(name);
        ASSERT_NE(it, leaves.end());
        const Leaf &l = it->second;
        EXPECT_EQ(b.dwOffset, l.off);
        bool isSigned;
        DWORD width;
        if (firstChar) {
            ASSERT_EQ(l.kind, PDFK_TEXTA);
            width = 1;
            isSigned = true;
        } else {
            width = l.size;
            isSigned = l.kind == PDFK_CHAR || l.kind == PDFK_SHORT || l.kind == PDFK_LONG;
            // The range test relies on the numeric field kinds lying together between PDFK_BYTE
            // and PDFK_LONG. A text field bound without [0] stops here.
            ASSERT_TRUE(l.kind >= PDFK_BYTE && l.kind <= PDFK_LONG) << (int)l.kind;
        }
        EXPECT_EQ(b.cbWidth, width);
        EXPECT_EQ(b.bSigned != 0, isSigned);
        // The value type reads back what the field holds.
        alignas(8) CTRLITEM row = {};
        row.nValueType = b.nValueType;
        BYTE field[8] = {};
        // The probe -2 tells width and sign apart: one byte reads back as -2 or 254, two bytes as
        // -2 or 65534. Its upper bytes are 0xFF, so a write that is too wide shows in the zeroed
        // rest of the buffer.
        WriteBoundValue(&row, field, -2);
        const LONG expect = width == 4 ? -2 : width == 2 ? (isSigned ? -2 : 0xFFFE) : (isSigned ? -2 : 0xFE);
        EXPECT_EQ(ReadBoundValue(field, &row), expect);
        for (DWORD k = width; k < sizeof field; k++)
            EXPECT_EQ(field[k], 0) << "wrote beyond the field";
        // Gathers the keywords whose listed type differs from the type used for reading and
        // writing; the set is compared as a whole after both lists.
        if (b.nListedType != b.nValueType)
            relisted.insert(b.pszKeyword);
    };
    for (int i = 0; i < g_nCtrlBindings; i++)
        check(g_CtrlBindings[i]);
    for (int i = 0; i < g_nCtrlCondBindings; i++)
        check(g_CtrlCondBindings[i]);
    // The listing's widths that the fields do not have: 16-bit fields listed
    // as 8-bit ones (colours, densities, the stamp angle).
    EXPECT_EQ(relisted, (std::set<std::string>{"CPE_CP_Color", "CPE_CP_Density", "CPE_SS_Color", "CPE_SS_Density",
                                               "CP_Angle", "DPE_DateTimeColor", "DPE_PageNumColor"}));
}

class Binding : public SampleTable {
protected:
    // The tests change settings in copies of the model's template and default options, so the
    // model's own records stay as loaded.
    void SetUp() override
    {
        SampleTable::SetUp();
        memcpy(oem_, &model_.Template, sizeof(OEMDEV));
        memcpy(&dev_, &model_.DefaultDevOption, sizeof dev_);
    }
    OEMDEV *Oem() { return (OEMDEV *)oem_; }
    // Null arguments stand for the fixture's table and record. The bound rows point into the
    // record and into dev_, so both must outlive their use, and a setting that selects a field
    // takes effect at the next Bind.
    void Bind(CTRLTABLE *t = nullptr, OEMDEV *poem = nullptr)
    {
        CTRLBINDCTX c = {&model_, ui_, poem ? poem : Oem(), &dev_, 0, nullptr, FALSE};
        BindControlValues(t ? t : table_, &c);
    }
    // A missing row is reported as a failure and row 0 is returned in its place, which keeps the
    // reference valid while the test runs on.
    const CTRLITEM &R(const char *kw, const char *opt = "")
    {
        LONG r = Row(kw, opt);
        EXPECT_GE(r, 0) << kw;
        return table_->pRows[r < 0 ? 0 : r];
    }
    alignas(8) BYTE oem_[sizeof(OEMDEV)];
    alignas(8) DEVOPTION dev_;
};

TEST_F(Binding, KeywordsBindTheSheetsSettings)
{
    Bind();
    BYTE *base = oem_;
    EXPECT_EQ(R("Copies").pValue, base + offsetof(OEMDEV, nCopies));
    EXPECT_EQ(R("Copies").nValueType, CTRLV_WORD);
    EXPECT_EQ(R("Orientation", "Landscape").pValue, base + offsetof(OEMDEV, nOrientation));
    EXPECT_EQ(R("PaperSize").nValueType, CTRLV_SHORT);
    // Push buttons and per-page columns stay unbound.
    EXPECT_EQ(R("SetNupStyle").pValue, nullptr);
    EXPECT_EQ(R("PerPageListStaple").pValue, nullptr);
    // Settings of the installed-options block.
    EXPECT_EQ(R("EMFSpool").pValue, (BYTE *)&dev_ + 952);
    EXPECT_TRUE(R("EMFSpool").bDevSetting);
    EXPECT_TRUE(R("CustomPaperList").bDevSetting);
    // The row is marked as a device setting and still has no pointer, so bDevSetting alone does
    // not promise a value to read.
    EXPECT_EQ(R("CustomPaperList").pValue, nullptr);
    for (LONG i = 0; i < table_->nRows; i++) {
        const CTRLITEM &r = table_->pRows[i];
        if (!r.bDevOption)
            continue;
        const DEVOPTIONITEM *o = model_.pDevOptionTable;
        // The search has no end test; it relies on the row's keyword being in the option table.
        while (Narrow(r.szKeyword) != o->szKeyword)
            o++;
        // The value's slot comes from the option's own nIndex, not from its place in the table.
        EXPECT_EQ(r.pValue, (BYTE *)&dev_.nOptionValue[o->nIndex]) << o->szKeyword;
        EXPECT_EQ(r.nValueType, CTRLV_DEVOPT);
        EXPECT_TRUE(r.bDevSetting);
    }
}

TEST_F(Binding, BindingsFollowUnitsAndSheet)
{
    Oem()->byBindingUnit = 0;
    Bind();
    EXPECT_EQ(R("BindShift_Front").pValue, oem_ + offsetof(OEMDEV, nBindingUp));
    Oem()->byBindingUnit = 1;
    Oem()->byImageShiftUnit = 1;
    // The unit is looked at while binding, so the rows must be bound again after the change. The
    // same keyword then points to the inch field.
    Bind();
    EXPECT_EQ(R("BindShift_Front").pValue, oem_ + offsetof(OEMDEV, nBindingUp_Inch));
    EXPECT_EQ(R("BindShift_Back").pValue, oem_ + offsetof(OEMDEV, nBindingDown_Inch));
    EXPECT_EQ(R("ImgShiftMFP_BackV").pValue, oem_ + offsetof(OEMDEV, ImgShiftBackSide.nY_Inch));
    // With the printer binding edge, a landscape sheet gets the landscape
    // keyword and list.
    FEATURECAPS &caps = model_.pFeatureSet->caps;
    const LONG keep = caps.bBindingEdge;
    caps.bBindingEdge = 1;
    Oem()->nOrientation = OEMDEV_ORIENT_LANDSCAPE;
    Oem()->bNup = 0;
    Bind();
    // The reference stays good across the second Bind below, which rewrites this row in place with
    // the portrait keyword.
    const CTRLITEM &edge = table_->pRows[table_->nBindingEdgeRow];
    EXPECT_EQ(edge.nCtrlId, IDC_BINDING);
    EXPECT_EQ(Narrow(edge.szKeyword), "BindingEdge_PRN_Landscape");
    EXPECT_EQ(edge.pOptions, ui_->OptList[OPTLIST_BINDING_PRN_LAND].pRows);
    EXPECT_EQ(edge.pValue, oem_ + offsetof(OEMDEV, nBinding));
    Oem()->nOrientation = OEMDEV_ORIENT_PORTRAIT;
    Bind();
    EXPECT_EQ(Narrow(edge.szKeyword), "BindingEdge_PRN_Portrait");
    caps.bBindingEdge = keep;
}

TEST_F(Binding, ValuesAreReadAndWrittenWithTheFieldsWidth)
{
    FEATURECAPS &caps = model_.pFeatureSet->caps;
    const LONG keep = caps.bTreeDomainName;
    caps.bTreeDomainName = 1;
    Bind();
    // A negative density stays negative; its neighbour is untouched.  (No
    // control of the table edits it; a per-page or device hook binds it by
    // the same keyword.)
    CTRLBINDING b;
    // Looks the binding up by keyword without a table row. The row built next needs just the value
    // type and the pointer for reading and writing.
    ASSERT_TRUE(FindOemBinding(&model_, Oem(), (const WCHAR *)u"CPE_CP_Density", FALSE, &b));
    CTRLITEM density = {};
    density.nValueType = b.nValueType;
    density.pValue = oem_ + b.dwOffset;
    // The 77 is a guard: a write wider than the density field would spill into its neighbour and
    // change it.
    Oem()->nCPE_CP_Contrast = 77;
    WriteBoundValue(&density, density.pValue, -3);
    EXPECT_EQ((LONG)Oem()->nCPE_CP_Density, -3);
    EXPECT_EQ(ReadBoundValue(density.pValue, &density), -3);
    EXPECT_EQ((LONG)Oem()->nCPE_CP_Contrast, 77);
    // A colour of 16 bits keeps its high byte.
    const CTRLITEM &colour = R("DPE_PageNumColor");
    // An 8-bit write would carry just 0x34 of this value.
    WriteBoundValue(&colour, colour.pValue, 0x1234);
    EXPECT_EQ((LONG)Oem()->DateTimePageNo.nPN_PrintNumColor, 0x1234);
    // The watermark colour is 32 bits.
    const CTRLITEM &wm = R("WM_Color");
    // A 16-bit write would lose the 0xC0 and carry just 0x8040.
    WriteBoundValue(&wm, wm.pValue, 0x00C08040);
    EXPECT_EQ((LONG)Oem()->WmkInfo.crColor, 0x00C08040);
    // A text bound by its first character reads it as a signed number.
    Oem()->szTreeDomainName[0] = (CHAR)0xF0;
    const CTRLITEM &tree = R("TreeDomainName");
    // 0xF0 is 240 unsigned; as a signed byte it is 240 - 256 = -16.
    EXPECT_EQ(ReadBoundValue(tree.pValue, &tree), -16);
    // No pointer, no value; an unknown type reads 0 and writes nothing.
    EXPECT_EQ(ReadBoundValue(nullptr, &tree), 0);
    CTRLITEM odd = {};
    odd.nValueType = 11;
    LONG v = 5;
    WriteBoundValue(&odd, &v, 9);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(ReadBoundValue(&v, &odd), 0);
    caps.bTreeDomainName = keep;
}

TEST_F(Binding, EachSheetBindsItsOwnCopy)
{
    // Both clones are taken while table_ is still unbound, and Bind is called for the clones
    // alone, so the checks on table_ below can expect null pointers.
    CTRLTABLE *a = CloneControlTable(table_), *b = CloneControlTable(table_);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    alignas(8) static BYTE other[sizeof(OEMDEV)];
    memcpy(other, oem_, sizeof other);
    Bind(a, Oem());
    Bind(b, (OEMDEV *)other);
    // Clones keep the order of the rows, so one index serves all three tables.
    const LONG copies = Row("Copies");
    EXPECT_EQ(a->pRows[copies].pValue, oem_ + offsetof(OEMDEV, nCopies));
    EXPECT_EQ(b->pRows[copies].pValue, other + offsetof(OEMDEV, nCopies));
    // Marks of one sheet stay in it; the process's table holds none.
    a->pRows[copies].bDisabled = TRUE;
    a->pRows[copies].nPending = 3;
    EXPECT_FALSE(b->pRows[copies].bDisabled);
    // An untouched row holds -1 here, not 0.
    EXPECT_EQ(b->pRows[copies].nPending, -1);
    EXPECT_EQ(table_->pRows[copies].pValue, nullptr);
    EXPECT_FALSE(table_->pRows[copies].bDisabled);
    // An option made unavailable on one sheet is marked there only; the
    // model's shared option rows stay unmarked.
    const LONG staple = Row("Staple_op");
    SetOptionMark(a, staple, 2, TRUE);
    EXPECT_TRUE(IsOptionMarked(a, staple, 2));
    EXPECT_FALSE(IsOptionMarked(b, staple, 2));
    EXPECT_FALSE(IsOptionMarked(a, staple, 1));
    EXPECT_FALSE(IsOptionMarked(table_, staple, 2));
    // Option rows are cbOptionRow bytes long, so position 2 is found by bytes, not by indexing an
    // OPTIONITEM array. The flag is copied out, which works at any alignment.
    const BYTE *row2 = table_->pRows[staple].pOptions + 2 * table_->pRows[staple].cbOptionRow;
    LONG flag;
    memcpy(&flag, row2 + offsetof(OPTIONITEM, nUnavailable), sizeof flag);
    EXPECT_EQ(flag, 0);
    // Beyond the list, nothing is marked.
    SetOptionMark(a, staple, a->pMarkCount[staple], TRUE);
    EXPECT_FALSE(IsOptionMarked(a, staple, a->pMarkCount[staple]));
    EXPECT_EQ(a->pMarkCount[staple], 6);
    ClearOptionMarks(a);
    EXPECT_FALSE(IsOptionMarked(a, staple, 2));
    DestroyControlTable(a);
    DestroyControlTable(b);
}

} // namespace
