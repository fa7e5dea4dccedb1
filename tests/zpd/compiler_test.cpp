// The description compiler: same source, same bytes; malformed sources are
// refused with file, line and reason; the dump lists what the file holds.
#include <gtest/gtest.h>

#include "zpdtest.h"
#include "feature/capability.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>

using namespace zpdtest;

namespace {

// Takes description sources through the compiler and back: text is parsed, compiled to bytes, and
// the bytes are compared with built files, opened by the section reader or listed by Dump.
// Refusals arrive as SourceError exceptions, and the tests match the file, line and reason in
// their text. The in-process tests call the library directly, while the CompilerProgram tests at
// the end start the executable and judge its exit status and printed output. Shared between the
// tests are the sample table and the temporary directory, where sources are written before they
// are parsed and names such as bad.zpds are reused from case to case.
struct SourceFile {
    const char *source;
    const char *binary;
};
// The source part begins with a slash because it is appended straight to PD_DATA_DIR. The binary
// part has none: the tests put the slash in themselves, and also build names such as
// again_PDCOMMON.ZPD.zpds from it.
const SourceFile kSample[] = {{"/pddevdep/pddevdep.zpds", "PDDEVDEP.ZPD"},
                              {"/pdcommon.zpds", "PDCOMMON.ZPD"},
                              {"/pdcmdset.zpds", "PDCMDSET.ZPD"},
                              {"/pduicore.zpds", "PDUICORE.ZPD"}};

TEST(Compiler, SameSourceGivesTheSameBytes)
{
    for (auto &f : kSample) {
        SCOPED_TRACE(f.source);
        std::string path = std::string(PD_DATA_DIR) + f.source;
        // The source is parsed twice instead of compiling one Source twice, so a difference that
        // arises in the parser shows up as well as one from the compiler.
        zpdc::Source a = zpdc::ParseSource(path), b = zpdc::ParseSource(path);
        std::vector<uint8_t> x = zpdc::Compile(a, zpdc::Options()), y = zpdc::Compile(b, zpdc::Options());
        EXPECT_EQ(x, y);
        // ... and the same as the file the build put beside the modules.
        EXPECT_EQ(x, ReadBytes(std::string(PD_BIN_DIR) + "/" + f.binary));
        // The image must fill whole 32-bit words, so its end needs padding when the contents stop
        // at an odd length.
        EXPECT_EQ(x.size() % 4, 0u);
    }
}

TEST(Compiler, DumpShowsTheSourceContent)
{
    // The wanted lines are fragments, not complete lines: each is searched for anywhere in the
    // listing, so neither their order nor the section they stand in is checked. Leading blanks and
    // the star of a default record do count as part of the match.
    struct Want {
        const char *binary;
        std::vector<const char *> lines;
    } wants[] = {
        {"PDDEVDEP.ZPD",
         {"[FeatureSetting] : pairs", "Dlg_ColorSetting = \"TYPE1\"", "[PaperSize] : paper",
          "UserPaper = \"Custom Size\" id=256 w=900 l=1480 maxw=3200 maxl=4570", "*A4 = \"A4\" id=9",
          "[Copies] : value", "max = 999", "Msg002 = \"Enter a value within the following range.\\n\"",
          "ERMSG_00 = ansi:\"Completed.\"", "*OpMachine1 = PrintRatePPM:45", "VendorName = \"VARDEN TOLMIRA\""}},
        {"PDCOMMON.ZPD", {"[Version] : entries", "Ver_driver = \"1.2.6\""}},
        {"PDCMDSET.ZPD",
         {"group BP_InTray", "  InTray1 = 4", "  EndJob = \"\\x1B%-12345X@PJL EOJ\\r\\n\\x1B%-12345X\"",
          "[PJL_Encryption] : pairs", "ModelID = 12"}},
        {"PDUICORE.ZPD",
         {"@version Ver_Cst = \"1.0.0\"",
          "rule hint subject=PaperSize if PaperSize == UserPaper && (InTray == InTray1 || InTray == InTray2) do evaluate(13)",
          "rule prohibit subject=DoubleSides target=Duplex if OpDuplex == DisOpDuplex do prohibit(31), stopicon(32)"}},
    };
    // A listing that fails ends the test at once, since there is no text to search. A missing
    // fragment is only recorded, so one run reports all that are absent from the file.
    for (auto &w : wants) {
        SCOPED_TRACE(w.binary);
        std::string text;
        ASSERT_TRUE(zpdc::Dump(ReadBytes(std::string(PD_BIN_DIR) + "/" + w.binary), &text));
        for (const char *l : w.lines)
            EXPECT_NE(text.find(l), std::string::npos) << l;
    }
    std::string text;
    // Three bytes do not even fill the first 32-bit word of a file. Dump has to answer false for
    // them, not throw.
    EXPECT_FALSE(zpdc::Dump({1, 2, 3}, &text));
}

// A first section whose name fills its 32 bytes without a terminator is
// listed by its 32 bytes; the reader never runs past the field.
TEST(Compiler, DumpReadsAnUnterminatedSectionNameWithinItsField)
{
    std::vector<uint8_t> bin = ReadBytes(std::string(PD_BIN_DIR) + "/PDCOMMON.ZPD");
    // The fill below writes 32 bytes behind the file header, so the image must be longer than that
    // or the iterators would leave the vector.
    ASSERT_GT(bin.size(), sizeof(ZPDFILEHEADER) + 32);
    // The first section row follows the header directly and starts with its name. Overwriting all
    // 32 bytes also removes the terminating zero, so only the field width can end the name.
    std::fill(bin.begin() + sizeof(ZPDFILEHEADER), bin.begin() + sizeof(ZPDFILEHEADER) + 32, 'V');
    std::string text;
    ASSERT_TRUE(zpdc::Dump(bin, &text));
    // Dump receives bytes and no file name, so it has to derive the @file line from the content.
    // With the first section renamed, the image from PDCOMMON.ZPD is expected to be listed as
    // PDDEVDEP.
    EXPECT_NE(text.find("@file = PDDEVDEP"), std::string::npos);
    // The closing bracket must follow the 32nd V immediately. A read one byte too long would put
    // another character between them, and one too short would lose a V.
    EXPECT_NE(text.find("[" + std::string(32, 'V') + "]"), std::string::npos);
}

// The listing is itself a source: compiled again it gives the same bytes, so
// it shows everything the file holds.
TEST(Compiler, DumpCompilesBackToTheSameBytes)
{
    for (auto &f : kSample) {
        SCOPED_TRACE(f.binary);
        std::vector<uint8_t> bin = ReadBytes(std::string(PD_BIN_DIR) + "/" + f.binary);
        std::string text;
        ASSERT_TRUE(zpdc::Dump(bin, &text));
        // The kind of file to build comes from the @file line inside the listing, not from the
        // name given here. The binary name in it keeps the four written sources apart in the
        // temporary directory.
        EXPECT_EQ(CompileText(std::string("again_") + f.binary + ".zpds", text), bin);
    }
}

// A malformed source is refused with "file:line: error: reason".
TEST(Compiler, MalformedSourcesAreRefused)
{
    // The cases of the command file stand in one group "G" of
    // "PJL_StartCommand", those of the constraint file are one rule line.
    auto InGroup = [](const char *variants) {
        return std::string("@file = PDCMDSET\n[PJL_StartCommand]\ngroup G\n") + variants;
    };
    auto Rule = [](const char *rule) { return std::string("@file = PDUICORE\nrule ") + rule + "\n"; };
    // A unit line of a model whose one device option OpX has the choice EnaX
    // and whose Finish page labels the control "Staple".
    auto Unit = [](const char *line) {
        return std::string("@file = PDDEVDEP\n[DeviceOption] : short\nOpX = \"X\"\n[OpX] : entries\nEnaX = \"In\"\n"
                           "[InstalledUnits]\n") +
               line + "\n[Property_12] : entries\nStaple = \"Staple\"\n";
    };
    struct Case {
        const char *what;
        // Several texts sit right at a limit. A keyword, a pair value and a constraint value of 32
        // characters are each refused already, and 65536 or 256 is the first number beyond an
        // unsigned 16-bit or 8-bit field.
        std::string text;
        int line;
        // Only a characteristic part of the reason is given, so the wording around it may change
        // without breaking the case.
        const char *reason;
    } cases[] = {
        {"no @file", "[Version] : entries\nVer = \"1\"\n", 1, "missing @file"},
        {"unknown directive", "@file = PDDEVDEP\n@colour = red\n", 2, "unknown directive"},
        {"unknown section form", "@file = PDDEVDEP\n[Foo] : table\nA = \"a\"\n", 2, "unknown section form"},
        {"section form missing", "@file = PDDEVDEP\n[Foo]\nA = \"a\"\n", 2, "unknown section form"},
        {"known section, other form", "@file = PDDEVDEP\n[FeatureSetting] : entries\nA = \"a\"\n", 2,
         "is read as 'pairs'"},
        {"string too long for its field", "@file = PDDEVDEP\n[InTray] : traytype\n*InTray1 = \"T\" id=257 dev=\"" \
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789" \
         "0123456789012345678901234567890\"\n", 3, "dev too long for its field"},
        {"key too long", "@file = PDDEVDEP\n[A] : entries\nK0123456789012345678901234567890 = \"x\"\n", 3,
         "keyword too long"},
        {"pair value too long", "@file = PDDEVDEP\n[DevInfo] : pairs\nPDLType = 01234567890123456789012345678901\n", 3,
         "pair value too long"},
        {"message too long", "@file = PDDEVDEP\n[HintStr] : entries\nHint1 = \"%s\"\n", 3, "display text too long"},
        {"missing default record", "@file = PDDEVDEP\n[Staple] : option\n", 2, "no default record"},
        {"two defaults", "@file = PDDEVDEP\n[A] : entries\n*X = \"x\"\n*Y = \"y\"\n", 4, "more than one default"},
        {"duplicate keyword", "@file = PDDEVDEP\n[A] : entries\nX = \"x\"\nx = \"y\"\n", 4, "duplicate keyword 'x'"},
        {"duplicate pair key", "@file = PDDEVDEP\n[DevInfo] : pairs\nStaple = TRUE\nSTAPLE = TRUE\n", 4,
         "duplicate keyword"},
        {"duplicate message row", "@file = PDDEVDEP\n[MessageStr] : entries\nMsg001 = \"a\"\nM1 = \"b\"\n", 4,
         "duplicate message row 1"},
        {"duplicate section", "@file = PDDEVDEP\n[A] : entries\nX = \"x\"\n[a] : entries\nY = \"y\"\n", 4,
         "duplicate section"},
        {"dangling device option", "@file = PDDEVDEP\n[DeviceOption] : short\nOpDuplex = \"Duplex\"\n", 3,
         "dangling reference"},
        {"dangling layout sheet",
         "@file = PDDEVDEP\n[PaperSize] : paper\n*A3 = \"A3\" id=8 layout=(A4,9,2100,2970,\"X\")\n", 3,
         "names no paper"},
        {"paper id 0", "@file = PDDEVDEP\n[PaperSize] : paper\n*A4 = \"A4\" id=0\n", 3, "id 0"},
        {"UserPaper id", "@file = PDDEVDEP\n[PaperSize] : paper\n*UserPaper = \"U\" id=257\n", 3, "id 256"},
        {"hidden tray", "@file = PDDEVDEP\n[InTray] : traytype\n*A = \"A\" id=7 inuse=0\nB = \"B\" id=257\n", 4,
         "would be hidden"},
        {"staple id", "@file = PDDEVDEP\n[Staple] : option\n*TwoStaplesLeft = \"L\" id=6\n", 3, "must have id 5"},
        {"punch id", "@file = PDDEVDEP\n[HolePunch] : option\n*HolePunchOFF = \"Off\" id=0\nFourHolesTop = \"4\" id=9\n", 4,
         "must have id 12"},
        {"feature value", "@file = PDDEVDEP\n[FeatureSetting] : pairs\nStaple = Enabled\n", 3, "Enable or Disable"},
        {"feature type", "@file = PDDEVDEP\n[FeatureSetting] : pairs\nDlg_MediaType = TYPE02\n", 3, "TYPE1..TYPE255"},
        {"range", "@file = PDDEVDEP\n[Copies] : value\nmin = 10\nmax = 1\n", 2, "above maximum"},
        {"default outside", "@file = PDDEVDEP\n[Copies] : value\nmin = 1\nmax = 9\ndefault = 10\n", 2, "outside the range"},
        {"unknown attribute", "@file = PDDEVDEP\n[Staple] : option\n*StapleOFF = \"Off\" idd=0\n", 3,
         "unknown attribute"},
        {"bad number", "@file = PDDEVDEP\n[Staple] : option\n*StapleOFF = \"Off\" id=x1\n", 3, "not a number"},
        {"bad escape", "@file = PDDEVDEP\n[A] : entries\nX = \"a\\q\"\n", 3, "bad escape"},
        {"missing quote", "@file = PDDEVDEP\n[A] : entries\nX = \"abc\n", 3, "missing closing quote"},
        {"not in code page", "@file = PDDEVDEP\n[DevInfo] : pairs\nPDLType = \"\\u3042\"\n", 3, "code page"},
        {"over capacity", "@file = PDDEVDEP\n[DestinationProf] : entries\n*A = \"a\"\nB = \"b\"\n", 2, "at most 1 fit"},
        {"destination list over its one row",
         "@file = PDDEVDEP\n[Graph_Destination] : entries\n*Graph_DestAuto = \"a\"\nGraph_DestAuto2 = \"b\"\n", 2,
         "at most 1 fit"},
        {"machine prefix",
         "@file = PDDEVDEP\n[MachineInfo] : machine\nOpMachine1 = PrintRate:4\nOpMachine10 = PrintRate:5\n", 4,
         "begins with"},
        {"unit that is no device option", "@file = PDDEVDEP\n[InstalledUnits]\nOpX = there=EnaX bStaple=(Staple, 0)\n", 3,
         "unit 'OpX' is no device option"},
        {"unit choice of no option of its", Unit("OpX = there=(EnaX, OpX:EnaY) bStaple=(Staple, 0)"), 7,
         "'EnaY' is no choice of [OpX]"},
        {"unit setting that is no number", Unit("OpX = there=EnaX szBoxNum=(Staple, 0)"), 7,
         "'szBoxNum' is no settings key of a number"},
        {"unit value beyond its field", Unit("OpX = there=EnaX nOutBin=(Staple, 257, 40000)"), 7,
         "40000 does not fit its field (-32768..32767)"},
        {"unit value that needs it without it", Unit("OpX = there=EnaX nDuplex=(Staple, 1, 2, 1)"), 7, "cannot need it"},
        {"unit setting without its control", Unit("OpX = there=EnaX bStaple=0"), 7, "takes (Control, value"},
        {"unit setting whose control has no text", Unit("OpX = there=EnaX bStaple=(Stapel, 0)"), 7,
         "control 'Stapel' has no control text"},
        {"template without quotes", InGroup("  StartJob = @PJL\n"), 4,
         "in quotes"},
        {"text after template", InGroup("  V = \"x\" /OMITT\n"), 4, "/OMIT"},
        {"template \\x", InGroup("  V = \"\\x1\"\n"), 4, "two hex digits"},
        {"bad placeholder cipher", InGroup("  V = \"%s{Set(A),-1,,RSA}\"\n"), 4,
         "cipher"},
        {"malformed placeholder", InGroup("  V = \"%s{Set A}\"\n"), 4,
         "malformed placeholder"},
        {"duplicate group", InGroup("  V = \"x\"\ngroup G\n"), 5, "duplicate group"},
        {"duplicate variant", InGroup("  V = \"x\"\n  V = \"y\"\n"), 5,
         "duplicate variant"},
        {"variant outside a group", "@file = PDCMDSET\n[PJL_StartCommand]\n  V = \"x\"\n", 3, "outside a group"},
        {"expression does not parse", Rule("depend subject=A target=B if X == 1 && do disable"), 2,
         "does not parse"},
        {"missing parenthesis", Rule("depend subject=A if (X == 1 || Y == 2 do disable"), 2,
         "missing ')'"},
        {"missing operator", Rule("depend subject=A if X do disable"), 2, "operator"},
        {"unknown rule type", Rule("forbid subject=A if X == 1 do disable"), 2, "unknown rule type"},
        {"prohibit without target", Rule("prohibit subject=A if X == 1 do prohibit(3)"), 2,
         "without a target"},
        {"hint without evaluate", Rule("hint subject=A if X == 1 do change(3)"), 2,
         "without evaluate"},
        {"action row", Rule("depend subject=A if X == 1 do change(999)"), 2, "0..998"},
        {"watermark size beyond 16 bits", "@file = PDDEVDEP\n[Watermark] : watermark\n*WM_001 = \"W\" size=65536\n", 3,
         "size: 65536 does not fit its field (0..65535)"},
        {"watermark style beyond 16 bits", "@file = PDDEVDEP\n[Watermark] : watermark\n*WM_001 = \"W\" style=40000\n", 3,
         "style: 40000 does not fit its field (-32768..32767)"},
        {"watermark flag beyond a byte", "@file = PDDEVDEP\n[Watermark] : watermark\n*WM_001 = \"W\" repeat=256\n", 3,
         "repeat: 256 does not fit its field (0..255)"},
        {"supplies flag beyond a byte", "@file = PDDEVDEP\n[SupplySite] : supply\n*Site = \"S\" flag=-1\n", 3,
         "flag: -1 does not fit"},
        {"negative paper width", "@file = PDDEVDEP\n[PaperSize] : paper\n*A4 = \"A4\" id=9 w=-2100 l=2970\n", 3,
         "w: -2100 does not fit its field (0..2147483647)"},
        {"negative output paper length", "@file = PDDEVDEP\n[OutPaperSize] : outsize\n*A4 = \"A4\" id=9 w=2100 l=-1\n", 3,
         "l: -1 does not fit"},
        {"negative dot size", "@file = PDDEVDEP\n[PaperSize] : paper\n*A4 = \"A4\" id=9 dots=((600,-4960,7016))\n", 3,
         "dots: -4960 does not fit"},
        {"resolution beyond 16 bits", "@file = PDDEVDEP\n[Resolution] : resolution\n*Res600 = \"600\" h=600 v=70000\n", 3,
         "v: 70000 does not fit its field (-32768..32767)"},
        {"tray id beyond 16 bits", "@file = PDDEVDEP\n[ALL_InTray] : traytype\n*InTray1 = \"T\" id=65793\n", 3,
         "tray id 65793 does not fit in 16 bits"},
        {"copies beyond 16 bits", "@file = PDDEVDEP\n[Copies] : value\nmin = 1\nmax = 40000\n", 4,
         "max 40000 of [Copies] does not fit in 16 bits"},
        {"lists nested too deep", "@file = PDDEVDEP\n[PaperSize] : paper\n*A4 = \"A4\" id=9 dots=((((((((((1))))))))))\n", 3,
         "lists nested deeper than 8 levels"},
        {"constraint value too long",
         Rule("depend subject=A if X == V0123456789012345678901234567890 do disable"), 2,
         "constraint value too long"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "bad.zpds";
        // The error names the source by its full path, so the expected path is built the same way
        // from the temporary directory.
        std::string path = TempDir() + "/" + name;
        std::string text = c.text;
        // The text of this case in the table is only a placeholder and is replaced here by 290
        // characters, one more than the 289 that MessageOf289CharactersIsAccepted lets through.
        // The case is found by its label, so changing the label means changing this comparison
        // too.
        if (std::string(c.what) == "message too long")
            text = "@file = PDDEVDEP\n[HintStr] : entries\nHint1 = \"" + std::string(290, 'm') + "\"\n";
        try {
            CompileText(name, text);
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const zpdc::SourceError &e) {
            std::string msg = e.what();
            std::string where = path + ":" + std::to_string(c.line) + ": error: ";
            // Comparing at position 0 demands that the message begins with path, line and
            // severity, whereas the reason may stand anywhere in it. A find for the position too
            // would accept a message with other text in front.
            EXPECT_EQ(msg.compare(0, where.size(), where), 0) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        }
    }
}

// The compiler checks every FeatureSetting value by the readers' own
// capability table: an Enable/Disable key refuses other words, a TYPEn key
// other forms, and the other keys take their word as it is.
TEST(Compiler, FeatureValuesFollowTheReadersCapabilityTable)
{
    // Guards against a table that is empty or nearly so, for which the loop below would pass while
    // checking next to nothing.
    ASSERT_GT(g_nFeatureCapKeys, 100);
    for (int i = 0; i < g_nFeatureCapKeys; i++) {
        const FEATURECAPKEY &k = g_FeatureCapKeys[i];
        SCOPED_TRACE(k.pszKey);
        // Only these three rules restrict the value. Keys with another rule must accept the test
        // word unchanged.
        const bool checked = k.nRule == CAPRULE_ENABLE || k.nRule == CAPRULE_DISABLE || k.nRule == CAPRULE_TYPE;
        bool refused = false;
        try {
            // Sometimes is neither Enable, Disable nor TYPE with a number, so one word serves to
            // provoke a refusal under each of the three checked rules. Each key gets a source of
            // its own, which keeps one refusal from hiding the next.
            CompileText("caps.zpds", std::string("@file = PDDEVDEP\n[FeatureSetting] : pairs\n") + k.pszKey +
                                         " = Sometimes\n");
        } catch (const zpdc::SourceError &) {
            refused = true;
        }
        // The comparison works in both directions: a checked key that accepts the word fails, and
        // so does an unchecked key that refuses it.
        EXPECT_EQ(refused, checked);
    }
}

// Keywords outside the program's fixed tables are read with no id: a warning,
// an error with --strict.
TEST(Compiler, KeywordsOutsideFixedTablesWarn)
{
    // Each text holds exactly one questionable record, usually beside a valid one that must stay
    // silent. For a tab paper 2230 wide the middle is 1115: a tab position of 2100 draws no
    // warning, while 1115 and 2230 themselves do, so both limits are excluded.
    struct Case {
        std::string text;
        const char *warning;
    } cases[] = {
        {"@file = PDDEVDEP\n[InTray] : traytype\n*InTrayAuto = \"A\" id=7\nTray1 = \"1\" id=257\n",
         "fixed.zpds:4: warning: 'Tray1' is not a keyword of [InTray]"},
        {"@file = PDDEVDEP\n[Img_RGBGray] : entries\n*Img_4Color = \"4\"\nText_BandG = \"B\"\n",
         "fixed.zpds:4: warning: 'Text_BandG' is not a keyword of [Img_RGBGray]"},
        {"@file = PDDEVDEP\n[BindingEdge_MFP] : entries\n*LeftBinding = \"L\"\nDuplex = \"D\"\n",
         "fixed.zpds:4: warning: 'Duplex' is not a keyword"},
        {"@file = PDDEVDEP\n[Img_Destination] : entries\nImg_DestSRGB = \"B\"\n",
         "fixed.zpds:3: warning: 'Img_DestSRGB' is not a keyword of [Img_Destination]"},
        // Texts set by key: the key must name a row of the program's tables.
        {"@file = PDDEVDEP\n[Property_12] : entries\nProp_Finisher = \"Finishing\"\nStapel = \"Staple\"\n",
         "fixed.zpds:4: warning: 'Stapel' names no row of [Property_12]"},
        {"@file = PDDEVDEP\n[DoubleSides] : entries\nSimplex = \"1-sided\"\nTriplex = \"3\"\n",
         "fixed.zpds:4: warning: 'Triplex' names no row of [DoubleSides]"},
        {"@file = PDDEVDEP\n[CPE_StringTYPE3_op] : entries\nCPE_COPY = \"COPY\"\nCPE_Void = \"VOID\"\n",
         "fixed.zpds:4: warning: 'CPE_Void' names no row of [CPE_StringTYPE3_op]"},
        // The layout page's texts also go to the N-up style dialog.
        {"@file = PDDEVDEP\n[Property_2] : entries\nPosterMarginLine = \"Margin lines\"\nLayoutX = \"x\"\n",
         "fixed.zpds:4: warning: 'LayoutX' names no row of [Property_2]"},
        // Longer than the row keeps: control texts 47, profile names of 48 units 47.
        {"@file = PDDEVDEP\n[Dlg_UserPaper] : entries\nUserPaper_Width = \"An overly long label text that is cut at forty-seven\"\n",
         "fixed.zpds:3: warning: the text of 'UserPaper_Width' is longer than 47 characters"},
        {"@file = PDDEVDEP\n[ColAdj_RGBProf] : entries\nColAdj_sRGB = \"Standard RGB colour space of the web and of most cameras\"\n",
         "fixed.zpds:3: warning: the text of 'ColAdj_sRGB' is longer than 47 characters"},
        {"@file = PDDEVDEP\n[Dlg_VersionInfo] : entries\nCopyright1 = \"" + std::string(91, 'c') + "\"\n",
         "fixed.zpds:3: warning: the text of 'Copyright1' is longer than 90 characters"},
        // The preview's output-paper caption, and a tab paper's tab position
        // inside the right half of the paper (neither at its middle, nor at
        // or past its edge, nor the tab's width).
        {"@file = PDDEVDEP\n[OutPaperSize] : outsize\nA4 = \"A4\" id=9 w=2100 l=2970 name2=\"A4\"\nA3 = \"A3\" id=8 w=2970 l=4200\n",
         "fixed.zpds:4: warning: output size 'A3' has no second caption"},
        {"@file = PDDEVDEP\n[TabPaperPaperSize] : short\nA4TAB = \"A4 Tab\" id=9 v=(2230,2970,2100)\nLTAB = \"L\" id=1 v=(2222,2794,127)\n",
         "fixed.zpds:4: warning: tab paper 'LTAB': the tab position 127 is not inside the right half of its width 2222"},
        {"@file = PDDEVDEP\n[TabPaperPaperSize] : short\nA4TAB = \"A4 Tab\" id=9 v=(2230,2970,1115)\n",
         "fixed.zpds:3: warning: tab paper 'A4TAB': the tab position 1115"},
        {"@file = PDDEVDEP\n[TabPaperPaperSize] : short\nA4TAB = \"A4 Tab\" id=9 v=(2230,2970,2230)\n",
         "fixed.zpds:3: warning: tab paper 'A4TAB': the tab position 2230"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.warning);
        // The Source is kept in a variable because the warnings are collected in it and are read
        // after Compile has run.
        zpdc::Source src = zpdc::ParseSource(WriteText("fixed.zpds", c.text));
        zpdc::Compile(src, zpdc::Options());
        // Exactly one warning is wanted, so a false one for the valid neighbour record fails the
        // case. Stopping here also protects the access to the first element below.
        ASSERT_EQ(src.warnings.size(), 1u);
        EXPECT_NE(src.warnings[0].find(c.warning), std::string::npos) << src.warnings[0];
        // The strict pass parses the text afresh, so that it does not start from a Source that
        // already carries the warning of the first pass.
        zpdc::Source strict = zpdc::ParseSource(WriteText("fixed.zpds", c.text));
        zpdc::Options opt;
        opt.strict = true;
        EXPECT_THROW(zpdc::Compile(strict, opt), zpdc::SourceError);
    }
}

// Input that used to exhaust the stack: a 40 KB line of parentheses in a
// list value or in a rule expression is refused with file:line and reason.
TEST(Compiler, DeepNestingIsRefused)
{
    // The list case never closes its parentheses, so the depth limit has to act before the end of
    // the line is found missing. The rule case is balanced, which leaves the depth as its only
    // fault.
    struct Case {
        std::string text;
        int line;
        const char *reason;
    } cases[] = {
        {"@file = PDDEVDEP\n[PaperSize] : paper\n*A4 = \"A4\" id=9 dots=" + std::string(40000, '(') + "\n", 3,
         "lists nested deeper than 8 levels"},
        {"@file = PDUICORE\nrule depend subject=A if " + std::string(40000, '(') + "X == 1" + std::string(40000, ')') +
             " do disable\n",
         2, "nested deeper than 32 parentheses"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            CompileText("deep.zpds", c.text);
            ADD_FAILURE() << "accepted";
        } catch (const zpdc::SourceError &e) {
            std::string msg = e.what();
            // Here the file name and line are looked for anywhere in the message, so the directory
            // in front of the name does not matter.
            EXPECT_NE(msg.find("deep.zpds:" + std::to_string(c.line) + ": error: "), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
        }
    }
    // Nesting within the limits still compiles.
    EXPECT_NO_THROW(CompileText("deep_ok.zpds", "@file = PDUICORE\nrule depend subject=A if " + std::string(32, '(') +
                                                    "X == 1" + std::string(32, ')') + " do disable\n"));
}

// An include in the middle of a section whose file opens sections of its own:
// the lines behind the include still go to the section it stood in.
TEST(Compiler, IncludeInsideASectionKeepsTheSection)
{
    // The included file has to exist before the main source is compiled. It ends with [C] open,
    // the section into which a parser that does not restore its place would put the following
    // lines.
    WriteText("inc_more.zpds", "[B] : entries\nZ = \"z\"\n[C] : entries\nW = \"w\"\n");
    std::vector<uint8_t> bin = CompileText("inc_main.zpds", "@file = PDDEVDEP\n[A] : entries\n*X = \"x\"\n"
                                                            "@include = inc_more.zpds\nY = \"y\"\n");
    std::string text;
    ASSERT_TRUE(zpdc::Dump(bin, &text));
    size_t a = text.find("[A] : entries"), b = text.find("[B] : entries");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // Cuts out the listing of [A] alone, which relies on [A] being listed ahead of [B]. A search
    // through the complete text would also find Y if it had landed in [C].
    std::string sectionA = text.substr(a, b - a);
    EXPECT_NE(sectionA.find("*X = \"x\""), std::string::npos) << text;
    EXPECT_NE(sectionA.find("Y = \"y\""), std::string::npos) << text;
    // The sections opened by the included file must survive as well; their place in the listing is
    // left open.
    EXPECT_NE(text.find("Z = \"z\""), std::string::npos) << text;
    EXPECT_NE(text.find("W = \"w\""), std::string::npos) << text;
}

// The files a source was read from, for the build's depfile: the main
// source first, each include where it was read, a file read twice named
// once; blanks and '#' are escaped, '$' doubled.
TEST(Compiler, DepfileNamesEveryFileRead)
{
    std::string part = WriteText("dep part.zpds", "[B] : entries\nZ = \"z\"\n");
    std::string main = WriteText("dep_main.zpds", "@file = PDDEVDEP\n[A] : entries\n*X = \"x\"\n"
                                                  "@include = \"dep part.zpds\"\n@include = \"dep part.zpds\"\n");
    zpdc::Source src = zpdc::ParseSource(main);
    // The list holds one entry for each reading, so the part included twice appears twice.
    // Removing the repetition is left to DepfileRule.
    EXPECT_EQ(src.files, (std::vector<std::string>{main, part, part}));
    std::string dir = TempDir() + "/";
    // In a make rule a blank separates names, # starts a comment and $ starts a variable, hence
    // the escapes: out/A#1$.ZPD becomes out/A\#1$$.ZPD. The expected text inserts the temporary
    // directory as it is, so that path must itself contain none of these characters.
    EXPECT_EQ(zpdc::DepfileRule("out/A#1$.ZPD", src.files),
              "out/A\\#1$$.ZPD: \\\n  " + main + " \\\n  " + dir + "dep\\ part.zpds\n");
}

// Keywords are found by an index, not by comparing each record with every
// earlier one: a section of 100,000 records compiles, and a duplicate at its
// end is still found.
TEST(Compiler, ManyRecordsAreIndexed)
{
    std::string text = "@file = PDDEVDEP\n[Staple] : option\n";
    for (int i = 0; i < 100000; i++)
        text += "K" + std::to_string(i) + " = \"Choice\" id=" + std::to_string(i % 200) + "\n";
    std::vector<uint8_t> bin = CompileText("many.zpds", text);
    Mem m(bin);
    ZPDSECT s;
    // The count is taken through the section reader, not from the compiler, so it shows that the
    // records arrive where a reader of the file looks for them.
    ASSERT_TRUE(OpenZpdSection(m.F(), "Staple", &s));
    EXPECT_EQ(s.idx.dwCount, 100000u);
    text += "k77777 = \"Again\" id=1\n";
    try {
        CompileText("many.zpds", text);
        ADD_FAILURE() << "accepted";
    } catch (const zpdc::SourceError &e) {
        EXPECT_NE(std::string(e.what()).find("many.zpds:100003: error: duplicate keyword 'k77777' in [Staple] "
                                             "(first at line 77780)"),
                  std::string::npos)
            << e.what();
    }
}

// Crafted files whose offsets name the same records again and again: the
// listing shows each record once, so it stays within a small multiple of
// the file's size (a 2.7 KB command file used to give a 1 GB listing).
TEST(Compiler, DumpOfLoopingFilesIsBounded)
{
    // Writes a 32-bit value at any offset and extends the image with zeros if it is too short, so
    // fields can be set in any order and those never set read as zero.
    auto word = [](std::vector<uint8_t> &b, size_t at, uint32_t v) {
        if (b.size() < at + 4)
            b.resize(at + 4);
        Put32(b, at, v);
    };
    // Copies the letters without their terminator but reserves room for one. The zero behind the
    // text comes from the zero-filled growth, so the place must not have been filled with other
    // data before.
    auto text = [](std::vector<uint8_t> &b, size_t at, const char *t) {
        if (b.size() < at + strlen(t) + 1)
            b.resize(at + strlen(t) + 1);
        memcpy(&b[at], t, strlen(t));
    };
    std::vector<std::vector<uint8_t>> files;
    {
        // Command file: one section row that names itself as the next one,
        // 512 group slots naming one group, whose 4,096 variants are one row
        // naming itself, with a 512-byte template.
        std::vector<uint8_t> b(8);
        Put32(b, 0, ZPD_MAGIC_COMMAND);
        // The pieces lie end to end: row at 8, slot table at 56, group at 2104, variant at 2144
        // and template at 2188, which with 512 bytes of template gives 2700 bytes. Followed
        // blindly, 512 groups of 4,096 variants with 512 bytes each would list 1 GB.
        const uint32_t row = 8, table = 56, group = table + 4 * 512, variant = group + 40, templ = variant + 44;
        text(b, row, "PJL_StartCommand");
        // The link to the next section row points back to this row, so a walk that waits for a
        // zero link would never end.
        word(b, row + 36, row);
        word(b, row + 40, 512);
        word(b, row + 44, table);
        for (uint32_t g = 0; g < 512; g++)
            word(b, table + 4 * g, group);
        text(b, group, "G");
        word(b, group + 32, 4096);
        word(b, group + 36, variant);
        text(b, variant, "V");
        // The template is given by length and offset. Its bytes are all x with no zero behind
        // them, so only this length tells where it stops.
        word(b, variant + 32, 512);
        word(b, variant + 36, templ);
        word(b, variant + 40, variant);
        // The link written just above ends exactly at the template offset, so this adds precisely
        // the 512 bytes of the template and no gap.
        b.resize(templ + 512, 'x');
        // The second word of the header is the file size. It is written last because the vector
        // grows while the pieces are being placed.
        word(b, 4, (uint32_t)b.size());
        files.push_back(b);
    }
    {
        // Container: two sections naming each other, both with one entry
        // chain that loops, a record table naming one record over and over.
        std::vector<uint8_t> b(8);
        Put32(b, 0, ZPD_MAGIC_CONTAINER);
        // Two section rows of 64 bytes at 8 and 72 share one 16-byte entry at 136, one table of
        // 256 slots at 152 and one record at 1176, whose keyword text lies at 1324.
        const uint32_t s1 = 8, s2 = 72, entry = 136, table = 152, rec = table + 4 * 256, key = rec + 148;
        for (uint32_t s : {s1, s2}) {
            text(b, s, s == s1 ? "A" : "B");
            word(b, s + 32, entry);
            word(b, s + 36, zpdc::kFormOption);
            // A names B as the next section and B names A, a loop that cannot be noticed by
            // comparing a row only with its own offset.
            word(b, s + 48, s == s1 ? s2 : s1);
            // Count, first record and record table are the same in both sections, so the one
            // record can be reached through 512 slots in all.
            word(b, s + 52, 256);
            word(b, s + 56, rec);
            word(b, s + 60, table);
        }
        word(b, entry, key);
        // The entry chain closes on itself at once, a second loop inside each section, independent
        // of the one between the sections.
        word(b, entry + 12, entry);
        for (uint32_t i = 0; i < 256; i++)
            word(b, table + 4 * i, rec);
        word(b, rec, key);
        text(b, key, "Keyword");
        b.resize(b.size() + 4);
        word(b, 4, (uint32_t)b.size());
        files.push_back(b);
    }
    {
        // Constraint file: a million rules of which only one lies in the file.
        std::vector<uint8_t> b(240 + 292);
        Put32(b, 0, 1000000);
        // The offset of the first rule. The million rules claimed would need about 292 MB from
        // here, so the listing has to be limited by the 532 bytes present and not by the count.
        Put32(b, 4, 240);
        Put32(b, 240, CONSTR_RULE_DEPEND);
        Put32(b, 240 + 12, 0x7FFFFFFF);
        files.push_back(b);
    }
    for (auto &b : files) {
        // The size is enough to tell the images apart in a failure: 2700 bytes for the command
        // file, 1336 for the container and 532 for the constraint file.
        SCOPED_TRACE(b.size());
        std::string listing;
        // Dump must still succeed on these images. Refusing them would keep the listing short too,
        // but is not what is asked for.
        ASSERT_TRUE(zpdc::Dump(b, &listing));
        // The constant part leaves room for headings that do not depend on the size. For the
        // command file the limit is 64 * 2700 + 4096 = 176,896 bytes, far below the 1 GB of an
        // unlimited walk.
        EXPECT_LT(listing.size(), 64 * b.size() + 4096);
    }
}

// The accepting side of the length limit, whose refusing side is the case of 290 characters among
// the malformed sources. Both must be changed together if the message field changes.
TEST(Compiler, MessageOf289CharactersIsAccepted)
{
    std::string text = "@file = PDDEVDEP\n[HintStr] : entries\nHint1 = \"" + std::string(289, 'm') + "\"\n";
    EXPECT_NO_THROW(CompileText("ok.zpds", text));
}

} // namespace

namespace {

// Runs the compiler program; returns its exit status and what it printed.
int RunZpdc(const std::string &args, std::string *out)
{
    // Errors and warnings are merged into the captured output, so the tests need not know which
    // stream carries them. The arguments go through the shell unquoted, so a path with blanks
    // would fall apart into several.
    std::string cmd = std::string(ZPDC_EXE) + " " + args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    // The tests pass the same string to several runs, and without clearing it a later search could
    // find the text of an earlier run.
    out->clear();
    // The pipe is read to its end before pclose, since a program that prints more than the pipe
    // holds would otherwise be cut off while still writing.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out->append(buf, n);
    int st = pclose(p);
    // An end that is not a normal exit gives -1, so it cannot be taken for the expected status 0
    // or 1.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(CompilerProgram, RefusesWithFileLineAndExitStatus)
{
    std::string src = WriteText("prog_bad.zpds", "@file = PDDEVDEP\n[A] : entries\nX = \"x\"\nX = \"y\"\n");
    std::string bin = TempDir() + "/prog_bad.ZPD";
    // Removes the output of an earlier test run, which would otherwise make the check for an
    // unwritten file fail although this run wrote nothing.
    std::remove(bin.c_str());
    std::string out;
    EXPECT_EQ(RunZpdc("-o " + bin + " " + src, &out), 1);
    EXPECT_NE(out.find(src + ":4: error: duplicate keyword 'X'"), std::string::npos) << out;
    EXPECT_TRUE(ReadBytes(bin).empty()); // nothing written
}

TEST(CompilerProgram, UnknownSectionWarnsAndStrictRefuses)
{
    std::string src = WriteText("prog_warn.zpds", "@file = PDDEVDEP\n[Propety_1] : entries\nProp_Basic = \"Basic\"\n");
    std::string bin = TempDir() + "/prog_warn.ZPD";
    std::string out;
    // A warning alone leaves the exit status at 0, and the output file is written all the same.
    EXPECT_EQ(RunZpdc("-o " + bin + " " + src, &out), 0);
    EXPECT_NE(out.find(src + ":2: warning: section [Propety_1] is read by nobody"), std::string::npos) << out;
    EXPECT_FALSE(ReadBytes(bin).empty());
    // With --strict the same source gives an error at the same line and status 1. The output file
    // of the first run is still there, so its presence says nothing about this second run.
    EXPECT_EQ(RunZpdc("--strict -o " + bin + " " + src, &out), 1);
    EXPECT_NE(out.find(src + ":2: error: section [Propety_1]"), std::string::npos) << out;
}

TEST(CompilerProgram, DumpsABuiltFile)
{
    std::string out;
    // The listing is expected in the captured output, so --dump needs no output file name.
    EXPECT_EQ(RunZpdc("--dump " + std::string(PD_BIN_DIR) + "/PDDEVDEP.ZPD", &out), 0);
    EXPECT_NE(out.find("[PaperSize] : paper"), std::string::npos);
    EXPECT_NE(out.find("[DeviceOption] : short"), std::string::npos);
    std::string junk = WriteText("junk.ZPD", "junk");
    // Input that is no description file ends with status 1, the same as a refused source, so a
    // build step can treat both alike.
    EXPECT_EQ(RunZpdc("--dump " + junk, &out), 1);
}

} // namespace
