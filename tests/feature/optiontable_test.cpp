// Device-option table, default installed options, the exact-case choice
// test and setter, and the media-type lists, on small descriptions built
// byte by byte (the compiler refuses several of these shapes on purpose).
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/optiontable.h"
#include "featuredump.h"
#include "zpdbuild.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Holds the built description and the ZPDFILE opened on it together. The buffer handed to
// ZpdAttachBuffer stays a member, so it lives as long as the file does; keep a named Model in
// scope while anything still reads through File().
class Model {
public:
    explicit Model(const ZpdBuilder &b) : bytes(b.Build()) { ZpdAttachBuffer(&file, bytes.data(), (DWORD)bytes.size()); }
    ZPDFILE *File() { return &file; }

private:
    std::vector<BYTE> bytes;
    ZPDFILE file;
};

// Gives each test an initialised PDMODEL and frees what was built into it. A test's local
// description is already gone when the fixture's TearDown runs, so freeing must work from the
// PDMODEL alone.
class DevOptionTest : public ::testing::Test {
protected:
    void SetUp() override { InitModel(&model, FALSE); }
    void TearDown() override { FreeModel(&model); }
    // Builds feature set and option table from the description into the
    // model, as a module does.
    void Load(Model &m)
    {
        // The feature set comes first because the option table is built from it. Both pointers are
        // overwritten without freeing, so a test that loads twice has to call TearDown and SetUp
        // in between.
        model.pFeatureSet = CreateFeatureSet(m.File(), &model);
        // A failed ASSERT leaves only this helper, not the calling test, which is why callers
        // check the option table again before indexing it.
        ASSERT_NE(model.pFeatureSet, nullptr);
        // This call also fills the model's default block: the option count and the default
        // position of each option that has a slot.
        model.pDevOptionTable = CreateDevOptionTable(m.File(), model.pFeatureSet, &model.DefaultDevOption);
    }
    PDMODEL model;
    // Returns an option's choice keywords in table order, stopping at the row with an empty
    // keyword; an option without choices gives an empty list. It also checks each row's fixed
    // fields on the way.
    static std::vector<std::string> Choices(const DEVOPTIONITEM *o)
    {
        std::vector<std::string> v;
        for (const OPTROW144 *c = o->pChoices; c && c->szKeyword[0]; c++) {
            // The size before the push is the row's position, so ids must run 0, 1, 2 without a
            // gap, even after a choice was dropped from the middle.
            EXPECT_EQ(c->nId, (LONG)v.size()) << c->szKeyword;
            EXPECT_EQ(c->cbSize, 144u);
            EXPECT_EQ(c->wMarker, OPTIONITEM_MARKER);
            v.push_back(c->szKeyword);
        }
        return v;
    }
};

// Describes three options, each with a choice section of the same keyword. The number closing an
// Entries call is the default position within that section: 1 for the disk, 2 for authentication,
// 0 for account track.
ZpdBuilder AuthModel(bool interim)
{
    ZpdBuilder b;
    if (interim)
        b.Pairs("FeatureSetting", {{"InterimAuthenticSetting", "Enable"}});
    b.Records("DeviceOption", 28, {{"OpHDD", u"Hard disk", 0}, {"DevUserAuthentication", u"User authentication", 0},
                                   {"DevAccountTrack", u"Account track", 0}});
    b.Entries("OpHDD", {{"DisOpHDD", u"Not installed"}, {"EnaOpHDD", u"Installed"}}, 1);
    // Default 2 counts all three rows as described. When the middle row is dropped, the same
    // choice, DevUserAuthentic_Engin, stands at position 1.
    b.Entries("DevUserAuthentication",
              {{"DevUserAuthentic_Dis", u"Off"}, {"DevUserAuthentic_InterSV", u"Middle server"},
               {"DevUserAuthentic_Engin", u"Device"}},
              2);
    b.Entries("DevAccountTrack", {{"DevAccountTrack_Dis", u"Off"}, {"DevAccountTrack_Ena", u"On"}}, 0);
    return b;
}

// Dropping a choice must renumber the rows and move the default with its choice: described default
// 2 becomes 1 without the capability and stays 2 with it.
TEST_F(DevOptionTest, InterimChoiceIsDroppedWithoutItsCapability)
{
    struct Row {
        bool interim;
        std::vector<std::string> choices;
        LONG def;
    } rows[] = {
        {false, {"DevUserAuthentic_Dis", "DevUserAuthentic_Engin"}, 1},
        {true, {"DevUserAuthentic_Dis", "DevUserAuthentic_InterSV", "DevUserAuthentic_Engin"}, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.interim ? "InterimAuthenticSetting on" : "InterimAuthenticSetting off");
        Model m(AuthModel(r.interim));
        Load(m);
        ASSERT_NE(model.pDevOptionTable, nullptr);
        ASSERT_EQ(CountDevOptions(model.pDevOptionTable), 3);
        const DEVOPTIONITEM *auth = &model.pDevOptionTable[1];
        EXPECT_STREQ(auth->szKeyword, "DevUserAuthentication");
        EXPECT_EQ(auth->nIndex, 1);
        EXPECT_EQ(auth->cbSize, 152u);
        EXPECT_EQ(Utf8(auth->szName, 48), "User authentication");
        EXPECT_EQ(Choices(auth), r.choices);
        const DEVOPTION *def = (&model.DefaultDevOption);
        EXPECT_EQ(def->nOptionCount, 3u);
        EXPECT_EQ(def->nOptionValue[0], 1);
        EXPECT_EQ(def->nOptionValue[1], r.def);
        EXPECT_EQ(def->nOptionValue[2], 0);
        // Frees this round's tables before the next Load overwrites the pointers, then initialises
        // the model again, so that the fixture's final TearDown finds a valid model to free.
        TearDown();
        SetUp();
    }
}

// Stored values are positions in the table as built, not in the description. With the interim
// choice dropped, 1 means DevUserAuthentic_Engin, and asking for DevUserAuthentic_InterSV is a
// miss like any unknown keyword.
TEST_F(DevOptionTest, ChoiceTestAndSetterCompareExactly)
{
    Model m(AuthModel(false));
    Load(m);
    ASSERT_NE(model.pDevOptionTable, nullptr);
    DEVOPTION dev = *(&model.DefaultDevOption);
    dev.nOptionValue[1] = 1;
    struct {
        const char *option, *choice;
        BOOL expected;
    } asks[] = {
        {"DevUserAuthentication", "DevUserAuthentic_Engin", TRUE},
        {"DevUserAuthentication", "DevUserAuthentic_Dis", FALSE},
        {"DevUserAuthentication", "devuserauthentic_engin", FALSE},
        {"devuserauthentication", "DevUserAuthentic_Engin", FALSE},
        {"DevUserAuthentication", "DevUserAuthentic_InterSV", FALSE},
        {"OpHDD", "EnaOpHDD", TRUE},
        {"DevAccountTrack", "DevAccountTrack_Dis", TRUE},
        {"NoSuchOption", "DevAccountTrack_Dis", FALSE},
    };
    for (auto &a : asks) {
        SCOPED_TRACE(std::string(a.option) + " / " + a.choice);
        EXPECT_EQ(IsDevOptionChoice(&dev, model.pDevOptionTable, a.option, a.choice), a.expected);
    }
    EXPECT_FALSE(IsDevOptionChoice(&dev, NULL, "OpHDD", "EnaOpHDD"));

    // A stored position outside the option's choices names no choice.
    for (LONG bad : {-1, 2, 1000}) {
        // Two choices remain, at positions 0 and 1, so -1 and 2 are the nearest values outside.
        // Asking for both choices would expose a value clamped to either end.
        dev.nOptionValue[1] = bad;
        EXPECT_FALSE(IsDevOptionChoice(&dev, model.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_Dis"));
        EXPECT_FALSE(IsDevOptionChoice(&dev, model.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_Engin"));
    }

    // Setter: exact keywords only; nothing changes on a miss.
    dev.nOptionValue[1] = 0;
    // A copy of the whole block, so that the comparison after the three misses catches a change in
    // any field, not just in the slot asked for.
    DEVOPTION before = dev;
    EXPECT_FALSE(SetDevOptionChoice(&dev, model.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV"));
    EXPECT_FALSE(SetDevOptionChoice(&dev, model.pDevOptionTable, "DevUserAuthentication", "devuserauthentic_engin"));
    EXPECT_FALSE(SetDevOptionChoice(&dev, model.pDevOptionTable, "devuserauthentication", "DevUserAuthentic_Engin"));
    EXPECT_EQ(memcmp(&dev, &before, sizeof dev), 0);
    EXPECT_TRUE(SetDevOptionChoice(&dev, model.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_Engin"));
    EXPECT_EQ(dev.nOptionValue[1], 1);
    EXPECT_TRUE(IsDevOptionChoice(&dev, model.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_Engin"));
    // The expected store is repeated by hand in the copy; equal blocks then prove that the setter
    // changed slot 1 and nothing else.
    before.nOptionValue[1] = 1;
    EXPECT_EQ(memcmp(&dev, &before, sizeof dev), 0);

    // Without a table the setter stores nothing.
    EXPECT_FALSE(SetDevOptionChoice(&dev, NULL, "OpHDD", "DisOpHDD"));
    // Slot 0 still holds the described default 1; a store of DisOpHDD would have made it 0.
    EXPECT_EQ(dev.nOptionValue[0], 1);
}

// An option keyword that stands twice in the table: the test tries every
// row, the setter stores into every row's slot.
TEST_F(DevOptionTest, RepeatedOptionKeywordUsesEveryRow)
{
    ZpdBuilder b;
    b.Records("DeviceOption", 28, {{"OpTray", u"Tray A", 0}, {"OpHDD", u"Disk", 0}, {"OpTray", u"Tray B", 0}});
    // Both OpTray rows take their choices from this one section, since choices are found by the
    // option's keyword.
    b.Entries("OpTray", {{"DisOpTray", u"No"}, {"EnaOpTray", u"Yes"}}, 0);
    b.Entries("OpHDD", {{"DisOpHDD", u"No"}, {"EnaOpHDD", u"Yes"}}, 0);
    Model m(b);
    Load(m);
    ASSERT_NE(model.pDevOptionTable, nullptr);
    DEVOPTION dev = *(&model.DefaultDevOption);
    // The defaults are all 0, so this leaves the first OpTray row at DisOpTray and the last at
    // EnaOpTray. Both questions below are then true at once, each through a different row.
    dev.nOptionValue[2] = 1;
    EXPECT_TRUE(IsDevOptionChoice(&dev, model.pDevOptionTable, "OpTray", "DisOpTray"));
    EXPECT_TRUE(IsDevOptionChoice(&dev, model.pDevOptionTable, "OpTray", "EnaOpTray"));
    EXPECT_TRUE(SetDevOptionChoice(&dev, model.pDevOptionTable, "OpTray", "EnaOpTray"));
    EXPECT_EQ(dev.nOptionValue[0], 1);
    // The row between the two OpTray rows keeps its value, so the setter goes by keyword and does
    // not fill a range.
    EXPECT_EQ(dev.nOptionValue[1], 0);
    EXPECT_EQ(dev.nOptionValue[2], 1);
    // Both slots now hold 1, so no row is left that answers for DisOpTray.
    EXPECT_FALSE(IsDevOptionChoice(&dev, model.pDevOptionTable, "OpTray", "DisOpTray"));
}

// 70 options: all are listed, only the first 64 have slots; the test and the
// setter never reach past nOptionValue[63], so the bytes behind the block
// stay as they were.
TEST_F(DevOptionTest, OptionsBeyondSixtyFourStayOutsideTheBlock)
{
    ZpdBuilder b;
    std::vector<ZpdBuilder::Rec> opts;
    for (int i = 0; i < 70; i++)
        opts.push_back({"Opt" + std::to_string(i), u"Option", 0});
    // Every option gets default 1, which differs from a cleared slot, so the check of the 64
    // defaults below shows that each was really stored.
    b.Records("DeviceOption", 28, opts);
    for (int i = 0; i < 70; i++)
        b.Entries("Opt" + std::to_string(i), {{"Off" + std::to_string(i), u"Off"}, {"On" + std::to_string(i), u"On"}},
                  1);
    Model m(b);
    Load(m);
    ASSERT_NE(model.pDevOptionTable, nullptr);
    EXPECT_EQ(CountDevOptions(model.pDevOptionTable), 70);
    // The index goes on counting past the last slot, so an nIndex of 64 or more must not be used
    // on nOptionValue without a range check.
    EXPECT_EQ(model.pDevOptionTable[69].nIndex, 69);
    EXPECT_EQ(Choices(&model.pDevOptionTable[69]), (std::vector<std::string>{"Off69", "On69"}));
    const DEVOPTION *def = (&model.DefaultDevOption);
    EXPECT_EQ(def->nOptionCount, 64u);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(def->nOptionValue[i], 1) << i;

    // The block sits between two guard areas.
    struct Guarded {
        BYTE before[64];
        DEVOPTION dev;
        BYTE after[256];
    } g;
    // The order matters: the pattern covers the whole structure first and then only the block is
    // cleared. A guard byte that differs from 0xA5 afterwards was written by the calls below.
    memset(&g, 0xA5, sizeof g);
    memset(&g.dev, 0, sizeof g.dev);
    // The cleared block has an option count of 0, yet the last slot must accept a store: the
    // setter's limit is the slot array, not nOptionCount.
    EXPECT_TRUE(SetDevOptionChoice(&g.dev, model.pDevOptionTable, "Opt63", "On63"));
    EXPECT_EQ(g.dev.nOptionValue[63], 1);
    for (int i = 64; i < 70; i++) {
        SCOPED_TRACE(i);
        std::string opt = "Opt" + std::to_string(i), on = "On" + std::to_string(i);
        EXPECT_FALSE(SetDevOptionChoice(&g.dev, model.pDevOptionTable, opt.c_str(), on.c_str()));
        // The Off choice is position 0, so treating a missing slot as 0 would wrongly answer TRUE
        // here.
        EXPECT_FALSE(IsDevOptionChoice(&g.dev, model.pDevOptionTable, opt.c_str(), ("Off" + std::to_string(i)).c_str()));
    }
    for (BYTE v : g.before)
        ASSERT_EQ(v, 0xA5);
    for (BYTE v : g.after)
        ASSERT_EQ(v, 0xA5);
}

// An option whose choice section is missing keeps its place with no
// choices; the options around it keep their slots and defaults.
TEST_F(DevOptionTest, MissingChoiceSectionKeepsTheRestOfTheTable)
{
    ZpdBuilder b;
    b.Records("DeviceOption", 28, {{"OpHDD", u"Hard disk", 0}, {"OpLost", u"Lost", 0}, {"OpDuplex", u"Duplex", 0}});
    b.Entries("OpHDD", {{"DisOpHDD", u"No"}, {"EnaOpHDD", u"Yes"}}, 1);
    b.Entries("OpDuplex", {{"DisOpDuplex", u"No"}, {"EnaOpDuplex", u"Yes"}}, 1);
    Model m(b);
    Load(m);
    ASSERT_NE(model.pDevOptionTable, nullptr);
    ASSERT_EQ(CountDevOptions(model.pDevOptionTable), 3);
    EXPECT_STREQ(model.pDevOptionTable[1].szKeyword, "OpLost");
    // Choices gives an empty list both for a null choice pointer and for a lone end row, so either
    // form passes.
    EXPECT_TRUE(Choices(&model.pDevOptionTable[1]).empty());
    EXPECT_EQ(model.pDevOptionTable[2].nIndex, 2);
    const DEVOPTION *def = (&model.DefaultDevOption);
    EXPECT_EQ(def->nOptionCount, 3u);
    // An option without choices still occupies its slot, with value 0. OpDuplex therefore keeps
    // slot 2 and its default 1 instead of moving up.
    EXPECT_EQ(def->nOptionValue[1], 0);
    EXPECT_EQ(def->nOptionValue[2], 1);
    EXPECT_TRUE(IsDevOptionChoice(def, model.pDevOptionTable, "OpDuplex", "EnaOpDuplex"));
    EXPECT_FALSE(IsDevOptionChoice(def, model.pDevOptionTable, "OpLost", "EnaOpLost"));
    DEVOPTION dev = *def;
    EXPECT_FALSE(SetDevOptionChoice(&dev, model.pDevOptionTable, "OpLost", "EnaOpLost"));
}

// A choice section alone makes no option; only DeviceOption records do.
TEST_F(DevOptionTest, NoDeviceOptionSectionGivesNoTable)
{
    ZpdBuilder b;
    b.Entries("OpHDD", {{"DisOpHDD", u"No"}, {"EnaOpHDD", u"Yes"}}, 1);
    Model m(b);
    (&model.DefaultDevOption)->nOptionCount = 5;
    (&model.DefaultDevOption)->nOptionValue[3] = 7;
    // The count and slot 3 were set to nonzero values just before, so the zeros checked below show
    // that loading clears old values even when no table results.
    Load(m);
    EXPECT_EQ(model.pDevOptionTable, nullptr);
    EXPECT_EQ((&model.DefaultDevOption)->nOptionCount, 0u);
    EXPECT_EQ((&model.DefaultDevOption)->nOptionValue[3], 0);
}

// Calls InitDefaultDevOption directly, without Load, because it needs only the file and the block.
// The last argument of each Records call is the position of the default record, whose id is then
// taken: MediaType position 1 gives 260.
TEST_F(DevOptionTest, DefaultInstalledOptionsFromTheDescription)
{
    ZpdBuilder b;
    // PaperSize records are 620 bytes; the builder writes only the key and
    // the id at byte 12, so the paper id (byte 16) is written by hand below.
    b.Records("MediaType", 156, {{"Plain", u"Plain", 257}, {"Thick", u"Thick", 260}}, 1);
    b.Records("MediaWeight", 148, {{"NoSettingW", u"-", 300}, {"W2", u"Heavy", 301}}, 1);
    b.Records("MediaColor", 148, {{"White", u"White", 0}}, 0);
    b.Records("MediaPrePunched", 148, {{"Punch_OFF", u"Off", 0}, {"Punch_ON", u"On", 0x101}}, 1);
    b.Records("AutoAcquisition", 28, {{"AutoAcq_Off", u"Off", 0}, {"AutoAcq_On", u"On", 1}}, 0);
    // The default position is 0 but that record's id is 1, so the expected spool value 1 shows
    // that the id is stored, not the position.
    b.Records("EMFSpool", 28, {{"EMF_On", u"On", 1}}, 0);
    Model m(b);
    InitDefaultDevOption(m.File(), NULL, &model.DefaultDevOption);
    const DEVOPTION *def = (&model.DefaultDevOption);
    // The same defaults go into all ten tray entries.
    for (int t = 0; t < 10; t++) {
        SCOPED_TRACE(t);
        const TRAYINFO &tr = def->TrayInfo[t];
        EXPECT_EQ(tr.nPaperSize, 9);      // no PaperSize section: the built-in stays
        EXPECT_EQ(tr.nOrientation, 1);
        EXPECT_EQ(tr.nMediaType, 260);
        EXPECT_EQ(tr.nMediaWeight, 301);
        EXPECT_EQ(tr.nMediaColor, 257);   // default id 0: the built-in stays
        EXPECT_EQ(tr.nPrePunched, 1);     // low byte of 0x101
    }
    EXPECT_EQ(def->bAutoAcquisition, 0);  // the section exists: its default 0 is taken
    EXPECT_EQ(def->nEMFSpool, 1);
    EXPECT_EQ(def->nEncryptionKey, 0);
    EXPECT_EQ(def->nDisplayConstMsg, 1);
}

// Media-type lists: every column from the feature set plus its Unknown row
// when the description names it.
TEST_F(DevOptionTest, MediaTypeListColumns)
{
    ZpdBuilder b;
    b.Records("MediaType", 156, {{"Plain", u"Plain paper", 257}, {"Thick", u"Thick paper", 260}}, 0);
    b.Records("MediaWeight", 148, {{"W1", u"Light", 300}}, 0);
    b.Records("MediaPrePunched", 148, {{"Punch_OFF", u"Off", 0}, {"Punch_ON", u"On", 1}}, 0);
    b.Entries("MediaTypeList_Type", {{"MediaTypeList_Type_Unknown", u"Unknown type"}});
    b.Entries("MediaTypeList_Hole", {{"MediaTypeList_Hole_Unknown", u"Unknown punch"}});
    // This section exists but does not name the column's Unknown keyword, so the weights keep
    // their single row and Something_else is ignored.
    b.Entries("MediaTypeList_Weight", {{"Something_else", u"x"}});
    // Orientation rows come from this section itself: only the named landscape row appears, with
    // id 2, followed by the Unknown row.
    b.Entries("MediaTypeList_Orient",
              {{"MediaTypeList_Landscape", u"Landscape"}, {"MediaTypeList_Orient_Unknown", u"?"}});
    Model m(b);
    Load(m);
    PMEDIATYPELIST mtl = CreateMediaTypeLists(m.File(), model.pFeatureSet);
    ASSERT_NE(mtl, nullptr);
    // Unknown rows close their column with id -1, except in the pre-punched column, where the id
    // is 255. Paper sizes and colours have neither records nor an Unknown entry and stay at 0
    // rows.
    EXPECT_EQ(DumpMediaTypeLists(mtl),
              "[MediaTypeList paper sizes] 0 rows\n"
              "[MediaTypeList orientations] 2 rows\n"
              "  id=2 key=MediaTypeList_Landscape name=\"Landscape\"\n"
              "  id=-1 key=MediaTypeList_Orient_Unknown name=\"?\"\n"
              "[MediaTypeList media types] 3 rows\n"
              "  id=257 key=Plain name=\"Plain paper\"\n"
              "  id=260 key=Thick name=\"Thick paper\"\n"
              "  id=-1 key=MediaTypeList_Type_Unknown name=\"Unknown type\"\n"
              "[MediaTypeList weights] 1 rows\n"
              "  id=300 key=W1 name=\"Light\"\n"
              "[MediaTypeList colours] 0 rows\n"
              "[MediaTypeList pre-punched] 3 rows\n"
              "  id=0 key=Punch_OFF name=\"Off\"\n"
              "  id=1 key=Punch_ON name=\"On\"\n"
              "  id=255 key=MediaTypeList_Hole_Unknown name=\"Unknown punch\"\n");
    // The lists are not stored in the model, so the fixture's FreeModel cannot release them; the
    // caller must.
    FreeMediaTypeLists(mtl);

    // Without a feature set or a file there is nothing to build from.
    EXPECT_EQ(CreateMediaTypeLists(NULL, model.pFeatureSet), nullptr);
    EXPECT_EQ(CreateMediaTypeLists(m.File(), NULL), nullptr);
    FreeMediaTypeLists(NULL);
}

// Unlike the device-option test and setter, this lookup ignores case and takes the first match:
// SHORT finds "abc", not the later "second". An entry with empty text counts as not found.
TEST_F(DevOptionTest, EntryTextLookup)
{
    ZpdBuilder b;
    b.Entries("Texts", {{"Short", u"abc"},
                        {"Empty", u""},
                        {"Long", std::u16string(60, u'x')},
                        {"short", u"second"}});
    b.Entries("Nothing", {});
    Model m(b);
    WCHAR out[48];
    EXPECT_TRUE(GetZpdEntryText(m.File(), "Texts", "SHORT", out));
    EXPECT_EQ(Utf8(out, 48), "abc");
    EXPECT_FALSE(GetZpdEntryText(m.File(), "Texts", "Empty", out));
    EXPECT_TRUE(GetZpdEntryText(m.File(), "Texts", "Long", out));
    // The 60 characters are cut to 47, leaving the last of the 48 places for the terminator.
    EXPECT_EQ(Utf8(out, 48), std::string(47, 'x'));
    EXPECT_EQ(out[47], 0);
    EXPECT_FALSE(GetZpdEntryText(m.File(), "Texts", "Missing", out));
    // The buffer held the long text before this miss, so the lookup itself must have emptied it.
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(GetZpdEntryText(m.File(), "Nothing", "Short", out));
    EXPECT_FALSE(GetZpdEntryText(m.File(), "NoSection", "Short", out));
    EXPECT_FALSE(GetZpdEntryText(NULL, "Texts", "Short", out));
}

} // namespace
