// The section readers of the message, control-text and option tables on
// descriptions built byte by byte, and the single-text export of the built
// module.
#include "uifixture.h"
#include "zpdbuild.h"
#include "pdtext.h"

namespace {

// Small binary descriptions are built in memory, attached as an open file and given to one section
// reader at a time, and the model's tables are then compared row by row. Each test therefore shows
// which entries a reader takes, cuts, ignores or refuses. File() keeps the bytes and the file
// record in the fixture, so one description is attached at a time and the next call replaces it.
// MessageRow() reads a message row back and pairs the lock with its unlock. Tests that use the
// built module set the driver directory before they load it.
class ReaderTest : public UiModelTest {
protected:
    // The built bytes attached as an open file.
    ZPDFILE *File(const ZpdBuilder &b)
    {
        // The bytes go into a fixture member, not a local, so the pointer handed to the file
        // record is still good after this method returns.
        bytes_ = b.Build();
        ZpdAttachBuffer(&file_, bytes_.data(), (DWORD)bytes_.size());
        return &file_;
    }
    std::u16string MessageRow(int t, int r)
    {
        LPCWSTR row = LockMessageRow(ui_, t, r);
        std::u16string s = row ? row : u"<none>";
        UnlockMessageTable(ui_, t);
        return s;
    }
    ZPDFILE file_;
};

// The first run of digits anywhere in the key is the row, so "Row5Col7" gives 5. A key without
// digits gives row 0, and 999 or more gives -1. 4294967301 is 2^32 + 5 and would become row 5 if
// it wrapped. In the two long keys the 5 is character 32, which is cut off and leaves row 0, and
// character 30, which still counts.
TEST_F(ReaderTest, MessageRowIsTheKeysFirstNumberBelow999)
{
    struct {
        const char *key;
        int row;
    } cases[] = {
        {"Msg012", 12},
        {"12", 12},
        {"Row5Col7", 5},
        {"NoDigits", 0},
        {"", 0},
        {"Msg998", 998},
        {"Msg999", -1},
        {"Msg0000999", -1},
        // A number too large for 32 bits names no row (it does not wrap to
        // a small one).
        {"Msg4294967301", -1},
        // Only the first 31 characters count.
        {"ThisKeyHasThirtyOneCharactersXX5", 0},
        {"ThisKeyHasThirtyCharactersXXX5x", 5},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MessageRowOfKey(c.key), c.row);
    }
}

// Entries are applied in file order, so where "Msg012" and "12" both name row 12 the later text
// wins. "Caption" has no digits and lands in row 0. The keys with 999 and 4294967301 name no row
// and are dropped without making the read fail.
TEST_F(ReaderTest, MessageTableTakesRowsByNumberAndDropsTheRest)
{
    ZpdBuilder b;
    b.Entries("MessageStr", {{"Msg012", u"first twelve"},
                             {"12", u"second twelve"},
                             {"Caption", u"row zero"},
                             {"Msg998", u"last row"},
                             {"Msg999", u"beyond the table"},
                             {"Msg4294967301", u"wrapped number"},
                             {"Msg005", std::u16string(300, u'x')},
                             {"Msg006", u""}});
    ZPDFILE *f = File(b);
    // The reader writes through a pointer that the caller has locked. The table is one flat block,
    // so row 6 begins 6 * MSGTABLE_ROW_CCH characters in.
    WCHAR *rows = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_MESSAGE]);
    // A new row is empty anyway, so only a seeded character can tell a row left alone from one
    // that was cleared.
    rows[6 * MSGTABLE_ROW_CCH] = u'k'; // an empty text leaves a row as it was
    // The section is stored as "MessageStr"; finding it by "messagestr" shows that section names
    // are compared without regard to case.
    ASSERT_TRUE(ReadMessageTable(f, "messagestr", rows));
    GlobalUnlock(ui_->hMsgTable[MSGTABLE_MESSAGE]);
    EXPECT_EQ(MessageRow(MSGTABLE_MESSAGE, 12), u"second twelve");
    EXPECT_EQ(MessageRow(MSGTABLE_MESSAGE, 0), u"row zero");
    EXPECT_EQ(MessageRow(MSGTABLE_MESSAGE, 998), u"last row");
    EXPECT_EQ(MessageRow(MSGTABLE_MESSAGE, 6), u"k");
    // A text longer than the file's strings is no text; the rows around the
    // ones named stay empty.
    EXPECT_EQ(MessageRow(MSGTABLE_MESSAGE, 5), u"");
    EXPECT_EQ(MessageRow(MSGTABLE_MESSAGE, 4), u"");
    EXPECT_FALSE(ReadMessageTable(f, "HintStr", rows));
}

// Unlike the 300 characters of the test before, 290 are still accepted as a text, but a row has
// room for 289 and the closing zero.
TEST_F(ReaderTest, MessageTextIsCutTo289Characters)
{
    ZpdBuilder b;
    b.Entries("HintStr", {{"Hint007", std::u16string(290, u'y')}});
    ZPDFILE *f = File(b);
    WCHAR *rows = (WCHAR *)GlobalLock(ui_->hMsgTable[MSGTABLE_HINT]);
    ASSERT_TRUE(ReadMessageTable(f, "HintStr", rows));
    GlobalUnlock(ui_->hMsgTable[MSGTABLE_HINT]);
    EXPECT_EQ(MessageRow(MSGTABLE_HINT, 7), std::u16string(289, u'y'));
    // An empty row 8 shows that the long text did not run on into its neighbour.
    EXPECT_EQ(MessageRow(MSGTABLE_HINT, 8), u"");
}

// Keys are compared whole and without regard to case: "LABEL" finds "Label", while "Labe" finds
// nothing. Of two rows with the same key only the first is set, so row 2 keeps its text. An empty
// text changes nothing.
TEST_F(ReaderTest, ControlTextsGoToTheFirstRowOfTheirKey)
{
    CTRLTEXTTABLE table[5];
    // Rows 0 to 2 are filled below; row 3 stays all zero and is the end row that the search must
    // stop at.
    memset(table, 0, sizeof table);
    const char *keys[] = {"Dlg_Test", "Label", "Label", ""};
    for (int i = 0; i < 3; i++) {
        table[i].nCtrlId[0] = 100 + i;
        strcpy(table[i].szKey, keys[i]);
        PdCopyText(table[i].szText, CTRLTEXT_CCH, u"built-in");
    }
    // A row behind the end row is never found.
    table[4].nCtrlId[0] = 104;
    strcpy(table[4].szKey, "Hidden");
    ZpdBuilder b;
    b.Entries("Dlg_Test", {{"LABEL", std::u16string(60, u'L')},
                           {"Hidden", u"never"},
                           {"Dlg_Test", u""},
                           {"Unknown", u"ignored"},
                           {"Labe", u"not a whole key"}});
    ZPDFILE *f = File(b);
    ASSERT_TRUE(SetDispStringTable(f, "DLG_TEST", table));
    EXPECT_EQ(std::u16string(table[1].szText), std::u16string(47, u'L'));
    EXPECT_EQ(std::u16string(table[2].szText), u"built-in");
    EXPECT_EQ(std::u16string(table[0].szText), u"built-in");
    // Row 4 was never given a text, so "never" here would mean that the search had run past the
    // end row.
    EXPECT_EQ(std::u16string(table[4].szText), u"");
    EXPECT_FALSE(SetDispStringTable(f, "Dlg_Missing", table));
}

// The kind decides whether the section's texts become the rows' names. The kinds tested include
// the neighbours of the refused ones, such as 13 and 15 around 14, and 59 just below the open
// range from 60.
TEST_F(ReaderTest, OptionNamesAreSetByKeywordForTheKindsThatTakeThem)
{
    // Kinds 0, 14, 32, 40, 50 and 60 up take no names.
    for (int kind : {0, 14, 32, 40, 50, 60, 99, 1, 13, 15, 31, 33, 39, 41, 49, 51, 59}) {
        SCOPED_TRACE(kind);
        OPTLIST &l = ui_->OptList[OPTLIST_DOUBLESIDES];
        ZpdBuilder b;
        b.Entries("DoubleSides", {{"duplex", u"Both sides"}});
        ZPDFILE *f = File(b);
        // Row 1 begins cbRow bytes into the list and its name follows the OPTIONITEM head. The
        // name is put back on each pass, since the kind before may have replaced it.
        PdCopyText((WCHAR *)(l.pRows + l.cbRow + sizeof(OPTIONITEM)), 48, u"2-sided");
        // The result is TRUE even for kinds that take no names; it does not tell whether a name
        // was written.
        ASSERT_TRUE(ReadOptionListText(f, "DoubleSides", l.pRows, l.cbRow, kind));
        bool takes = !(kind == 0 || kind == 14 || kind == 32 || kind == 40 || kind == 50 || kind >= 60);
        EXPECT_EQ(NameOf(ListRow(OPTLIST_DOUBLESIDES, 1)), takes ? u"Both sides" : u"2-sided");
    }
    // Names of 32 units are cut to 31.
    BYTE rows[2 * 240] = {};
    // The buffer holds two rows of 240 bytes; the second stays zero and closes the list.
    OPTIONITEM *row = (OPTIONITEM *)rows;
    row->cbSize = 240;
    strcpy(row->szKeyword, "FoldZ");
    ZpdBuilder b;
    b.Entries("Folding", {{"FoldZ", std::u16string(40, u'z')}});
    ZPDFILE *f = File(b);
    ASSERT_TRUE(ReadOptionListText(f, "Folding", rows, 240, 26));
    EXPECT_EQ(NameOf(row), std::u16string(31, u'z'));
    EXPECT_EQ(rows[112], 0); // the device text behind the name stays
}

// The section's order becomes the list's order, and rows it does not name disappear. A named row
// is kept even when its text is empty, and then keeps its built-in name, as "Pattern 1" does. Keys
// match without regard to case, but the row keeps its own spelling. An unknown key adds no row.
TEST_F(ReaderTest, OrderSectionRebuildsTheListKeepingOnlyTheRowsItNames)
{
    // Five rows; the section names the third, the first and the fifth.
    OPTLIST &l = ui_->OptList[OPTLIST_CPE_CP_PATTERN];
    ZpdBuilder b;
    b.Entries("CPE_CP_Pattern", {{"CPE_CP_Pattern3", u"three"},
                                 {"CPE_CP_Pattern1", u""},
                                 {"cpe_cp_pattern5", u"five"},
                                 {"Unknown", u"ignored"}});
    ZPDFILE *f = File(b);
    // Take the list down to five rows.
    memset(l.pRows + 5 * l.cbRow, 0, (l.nCapacity - 5) * l.cbRow);
    ASSERT_TRUE(ReadOptionListOrder(f, "CPE_CP_Pattern", l.pRows, l.cbRow, 52));
    EXPECT_STREQ(ListRow(OPTLIST_CPE_CP_PATTERN, 0)->szKeyword, "CPE_CP_Pattern3");
    EXPECT_EQ(NameOf(ListRow(OPTLIST_CPE_CP_PATTERN, 0)), u"three");
    EXPECT_STREQ(ListRow(OPTLIST_CPE_CP_PATTERN, 1)->szKeyword, "CPE_CP_Pattern1");
    EXPECT_EQ(NameOf(ListRow(OPTLIST_CPE_CP_PATTERN, 1)), u"Pattern 1");
    EXPECT_STREQ(ListRow(OPTLIST_CPE_CP_PATTERN, 2)->szKeyword, "CPE_CP_Pattern5");
    EXPECT_EQ(ListRow(OPTLIST_CPE_CP_PATTERN, 3)->szKeyword[0], 0);
    // A row moves as a whole: the device byte behind the common head must come along with keyword
    // and name.
    EXPECT_EQ(((const OPTROW146 *)ListRow(OPTLIST_CPE_CP_PATTERN, 0))->byDevice, 1);
    EXPECT_EQ(CountListRows(l.pRows, l.cbRow), 3);
}

// The list has three rows, so only the first three entries are looked at. All three are unknown
// and "EdgeB" in fourth place is not reached. The read still returns TRUE and leaves an empty
// list; only a missing section gives FALSE.
TEST_F(ReaderTest, OrderSectionLooksAtNoMoreEntriesThanTheListHasRows)
{
    OPTLIST &l = ui_->OptList[OPTLIST_EDGETYPE_OP]; // three rows
    ZpdBuilder b;
    b.Entries("EdgeType_op", {{"Unknown1", u""}, {"Unknown2", u""}, {"Unknown3", u""}, {"EdgeB", u"late"}});
    ZPDFILE *f = File(b);
    ASSERT_TRUE(ReadOptionListOrder(f, "EdgeType_op", l.pRows, l.cbRow, 58));
    EXPECT_EQ(CountListRows(l.pRows, l.cbRow), 0);
    EXPECT_FALSE(ReadOptionListOrder(f, "Missing", l.pRows, l.cbRow, 58));
}

// The last argument selects the list by a bit: 1, 2 and 4 stand for DestList[0], [1] and [2], and
// 3 is refused.
TEST_F(ReaderTest, DestinationListKeepsItsBuiltInNameAndItsClosingRow)
{
    ZpdBuilder b;
    // The same key twice must not fill two rows. The first entry's empty text leaves the built-in
    // name "Auto", the second text is not used, and row 1 remains the closing row.
    b.Entries("Text_Destination", {{"Text_DestAuto", u""}, {"Text_DestAuto", u"second"}});
    b.Entries("Img_Destination", {{"img_destauto", u"Photo auto"}});
    b.Entries("Graph_Destination", {{"Graph_Other", u"unknown"}});
    ZPDFILE *f = File(b);
    ASSERT_TRUE(ReadDestinationList(f, ui_, 1));
    EXPECT_STREQ(ui_->DestList[0][0].szKeyword, "Text_DestAuto");
    EXPECT_EQ(std::u16string(ui_->DestList[0][0].szName), u"Auto");
    EXPECT_EQ(ui_->DestList[0][1].szKeyword[0], 0);
    ASSERT_TRUE(ReadDestinationList(f, ui_, 2));
    EXPECT_STREQ(ui_->DestList[1][0].szKeyword, "Img_DestAuto");
    EXPECT_EQ(std::u16string(ui_->DestList[1][0].szName), u"Photo auto");
    // An entry of no known row leaves its row empty.
    ASSERT_TRUE(ReadDestinationList(f, ui_, 4));
    EXPECT_EQ(ui_->DestList[2][0].szKeyword[0], 0);
    EXPECT_FALSE(ReadDestinationList(f, ui_, 3));
    ZpdBuilder none;
    none.Entries("Other", {{"x", u"y"}});
    EXPECT_FALSE(ReadDestinationList(File(none), ui_, 1));
    // Without its section the list stays as the earlier read left it.
    EXPECT_STREQ(ui_->DestList[0][0].szKeyword, "Text_DestAuto");
}

TEST_F(ReaderTest, StapleAndPunchPositionsGoToTheFeatureRowsOfTheirKeyword)
{
    // Rows left at zero behind the named ones have an empty keyword, which ends each array.
    OPTROW288 staple[3] = {}, punch[3] = {};
    strcpy(staple[0].szKeyword, "TwoStaplesLeft");
    strcpy(staple[1].szKeyword, "twostaplesright"); // compared exactly: no match
    strcpy(punch[0].szKeyword, "FourHolesTop");
    // The zeroed block leaves bBindingEdge at 0, the case in which positions are written.
    FEATURESET *fs = (FEATURESET *)calloc(1, sizeof(FEATURESET));
    fs->pStaple = staple;
    fs->pHolePunch = punch;
    EXPECT_TRUE(ApplyStaplePunchPos(fs));
    const LONG left[12] = {0, 0, 0, 0, 1, 112, 6, 112, 1, 112, 7, 113};
    const LONG top[12] = {1, 114, 10, 120, 1, 114, 11, 123, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(staple[0].nPosition, left, sizeof left), 0);
    EXPECT_EQ(memcmp(punch[0].nPosition, top, sizeof top), 0);
    for (LONG v : staple[1].nPosition)
        EXPECT_EQ(v, 0);
    // The printer's eight binding codes: nothing is written.
    memset(staple[0].nPosition, 0, sizeof staple[0].nPosition);
    // The staple positions were cleared just above, so any write made with this flag set would
    // show.
    fs->caps.bBindingEdge = 1;
    EXPECT_TRUE(ApplyStaplePunchPos(fs));
    for (LONG v : staple[0].nPosition)
        EXPECT_EQ(v, 0);
    free(fs);
    EXPECT_TRUE(ApplyStaplePunchPos(NULL));
}

TEST_F(ReaderTest, VersionTextsAndNoticeLines)
{
    ZpdBuilder b;
    b.Entries("Version", {{"ver_basic", u"3.1"}, {"Ver_UISetup", std::u16string(40, u'u')}, {"Ver_LocalizeX", u"no"}});
    b.Entries("Dlg_VersionInfo", {{"Copyright1", std::u16string(100, u'c')},
                                  {"copyright2nd", u"second line"},
                                  {"Copyright", u"not a line"},
                                  {"Copyright3", u""}});
    ZPDFILE *f = File(b);
    // The old text proves the clearing. Here an empty text empties the line, whereas the message
    // and control-text readers leave the old one.
    PdCopyText(ui_->szCopyright[2], COPYRIGHT_CCH, u"old");
    ReadZpdVersion(f, ui_);
    ReadVersionInfoText(f, ui_);
    EXPECT_EQ(std::u16string(ui_->szVerBasic), u"3.1");
    EXPECT_EQ(std::u16string(ui_->szVerUISetup), std::u16string(31, u'u'));
    EXPECT_EQ(std::u16string(ui_->szVerLocalize), u"");
    EXPECT_EQ(std::u16string(ui_->szCopyright[0]), std::u16string(90, u'c'));
    EXPECT_EQ(std::u16string(ui_->szCopyright[1]), u"second line");
    // A line whose text is empty is cleared.
    EXPECT_EQ(std::u16string(ui_->szCopyright[2]), u"");
}

// The expected versions come from the files in the built module's folder and have to change
// together with them.
TEST_F(ReaderTest, CommonAndCommandFileVersionsAreReadBesideTheModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE h = LoadLibraryW(u"PDUIPROC.DLL");
    ASSERT_NE(h, nullptr);
    ReadCommonZpdVersion(h, ui_);
    ReadCmdZpdVersion(h, ui_);
    FreeLibrary(h);
    EXPECT_EQ(std::u16string(ui_->szDriverVersion), u"1.2.6");
    EXPECT_EQ(std::u16string(ui_->szCmdVersion), u"1.00");
}

TEST_F(ReaderTest, SingleTextOfTheBuiltModule)
{
    PdSetDriverDir(PD_BIN_DIR);
    HMODULE h = LoadLibraryW(u"PDUIPROC.DLL");
    ASSERT_NE(h, nullptr);
    auto single = (PFN_SetDispStringSingle)(void *)GetProcAddress(h, "SetDispStringSingle");
    ASSERT_NE(single, nullptr);
    WCHAR out[291];
    // The buffer is seeded so that a call which writes nothing can be told from one that writes an
    // empty text.
    PdCopyText(out, 291, u"caller's");
    EXPECT_TRUE(single(h, "PROPERTY_1", "prop_basic", out));
    EXPECT_EQ(std::u16string(out), u"Basic");
    // Found with an empty text: TRUE, the caller's text stays.
    PdCopyText(out, 291, u"caller's");
    EXPECT_TRUE(single(h, "Graph_Destination", "Graph_DestAuto", out));
    EXPECT_EQ(std::u16string(out), u"caller's");
    EXPECT_FALSE(single(h, "Property_1", "Prop_Missing", out));
    EXPECT_FALSE(single(h, "Property_99", "Prop_Basic", out));
    EXPECT_EQ(std::u16string(out), u"caller's");
    FreeLibrary(h);
    // No description beside the module.
    PdSetDriverDir(UIMODEL_MOD_DIR);
    HMODULE host = LoadLibraryW(u"UIHOST.DLL");
    ASSERT_NE(host, nullptr);
    // This calls the linked function and not the pointer fetched above, which belongs to a module
    // that has been freed.
    EXPECT_FALSE(SetDispStringSingle(host, "Property_1", "Prop_Basic", out));
    FreeLibrary(host);
    PdSetDriverDir(PD_BIN_DIR);
}

// ReadValueRange returns the numbers as stored, but the loader multiplies the image shifts by ten:
// -30 to 40 becomes -300 to 400. The binding shift stays at -5. A range that the description lacks
// keeps its built-in limit, here 50.
TEST_F(ReaderTest, ValueRangeAndSettingsFileMessages)
{
    ZpdBuilder b;
    b.Range("BindShift_Front", -5, 60, 3);
    b.Range("ImgShiftMFP_FrontH", -30, 40, 0);
    ZPDFILE *f = File(b);
    LONG mn = 0, mx = 0;
    ASSERT_TRUE(ReadValueRange(f, "BindShift_Front", &mn, &mx));
    EXPECT_EQ(mn, -5);
    EXPECT_EQ(mx, 60);
    EXPECT_FALSE(ReadValueRange(f, "BindShift_Back", &mn, &mx));
    // The loader keeps the image shifts in tenths of a millimetre.
    LoadDeviceZpdFile(f, &model_, ui_);
    EXPECT_EQ(ui_->Limit[RANGE_BINDSHIFT_FRONT].nMin, -5);
    EXPECT_EQ(ui_->Limit[RANGE_IMGSHIFTMFP_FRONTH].nMin, -300);
    EXPECT_EQ(ui_->Limit[RANGE_IMGSHIFTMFP_FRONTH].nMax, 400);
    EXPECT_EQ(ui_->Limit[RANGE_BINDSHIFT_BACK].nMax, 50);
}

} // namespace
