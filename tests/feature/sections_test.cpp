// The description's section list, which the compiler and the feature set's
// build both take: every listed section compiles in its form when the
// source leaves the form out, is listed back with that form, and every step
// of the build reads it into its member (or, for the step that writes the
// model's tray table, into that table).
#include "pdbase.h"
#include "feature/feature.h"
#include "feature/capability.h"
#include "zpd/zpdsections.h"
#include "compile.h"
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Listed {
    const char *name;
    const char *form;
    bool step;          // read by the feature set's build
    size_t member;      // its FEATURESET member (0 with size 0: the model's tray table)
    size_t size;
};

#define LISTED_STEP(name, form, reader, member) \
    {name, #form, true, offsetof(FEATURESET, member), sizeof(((FEATURESET *)nullptr)->member)},
#define LISTED_MODEL_STEP(name, form, reader) {name, #form, true, 0, 0},
#define LISTED_SECTION(name, form) {name, #form, false, 0, 0},
const Listed kListed[] = {ZPD_DEVDEP_SECTIONS(LISTED_STEP, LISTED_MODEL_STEP, LISTED_SECTION)};
#undef LISTED_STEP
#undef LISTED_MODEL_STEP
#undef LISTED_SECTION

// One record of each form, written so that every reader of the form takes
// something from it: the three pair sections read FigureType, PrintRatePPM
// and Staple; entry rows end in a tray's keyword for the media-type list's
// trays and carry a digit for the message tables; the short record is named
// after a listed section for the device options.
const std::map<std::string, std::string> kRecordOf = {
    {"pairs", "FigureType = MFP\nPrintRatePPM = 45\nStaple = Enable\n"},
    {"longpairs", "VendorName = \"Listed Maker\"\n"},
    {"value", "min = 2\nmax = 99\ndefault = 5\n"},
    {"entries", "*Row_InTray1 = \"Listed\"\n"},
    {"option", "*Row_InTray1 = \"Listed\" id=3 dev=\"LISTED\"\n"},
    {"traytype", "*InTray1 = \"Tray\" id=3 inuse=1 dev=\"TRAY\"\n"},
    {"outsize", "*SameAsInput = \"Same\" id=357\n"},
    {"paper", "*A4 = \"A4\" id=9 w=2100 l=2970\n"},
    {"resolution", "*600dpi_4bit = \"600 dpi\" h=600 v=600 hv=848\n"},
    {"short", "*Staple = \"Listed\" id=1 v=(1,2,3)\n"},
    {"watermark", "*WM_001 = \"Listed\" text=\"LISTED\" font=\"Arial\" style=1 size=72 angle=45 frame=0\n"},
    {"supply", "*Recommended = flag=1\n"},
    {"machine", "OpMachine1 = PrintRatePPM:45\n"},
    {"fontfilter", "Courier = 1\n"},
    {"fontsub", "*\"Arial\" = \"Arial\"\n"},
    {"colorcmd", "Color_Auto = Img_RGBProf:Img_sRGB\n"},
    {"country", "Language = 9\n"},
    {"units", "Staple = there=Row_InTray1 bStaple=(Staple, 0)\n"},
};

std::vector<uint8_t> CompileListed(std::string *listing)
{
    std::string text = "@file = PDDEVDEP\n";
    for (const Listed &l : kListed) {
        auto r = kRecordOf.find(l.form);
        if (r == kRecordOf.end()) {
            ADD_FAILURE() << "[" << l.name << "] has form '" << l.form << "' with no record here";
            continue;
        }
        // The form is left out: the list gives it.
        text += std::string("[") + l.name + "]\n" + r->second;
    }
    // The label of the control the unit's setting names.
    text += "[Property_12]\nStaple = \"Staple\"\n";
    std::string path = ::testing::TempDir() + "/listed_sections.zpds";
    FILE *f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!f)
        return {};
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    zpdc::Source src = zpdc::ParseSource(path);
    std::vector<uint8_t> bin = zpdc::Compile(src, zpdc::Options());
    EXPECT_TRUE(zpdc::Dump(bin, listing));
    remove(path.c_str());
    return bin;
}

TEST(SectionList, EveryListedSectionIsCompiledListedAndRead)
{
    std::string listing;
    std::vector<uint8_t> bin;
    try {
        bin = CompileListed(&listing);
    } catch (const zpdc::SourceError &e) {
        FAIL() << e.what();
    }
    ASSERT_FALSE(bin.empty());

    ZPDFILE file, none;
    ZpdAttachBuffer(&file, bin.data(), (DWORD)bin.size());
    const BYTE emptyFile[8] = {0, 0, 0, 0, 8, 0, 0, 0};
    ZpdAttachBuffer(&none, emptyFile, sizeof emptyFile);

    PDMODEL with, without;
    InitModel(&with, FALSE);
    InitModel(&without, FALSE);
    with.pFeatureSet = CreateFeatureSet(&file, &with);
    without.pFeatureSet = CreateFeatureSet(&none, &without);
    ASSERT_NE(with.pFeatureSet, nullptr);
    ASSERT_NE(without.pFeatureSet, nullptr);

    int steps = 0;
    for (const Listed &l : kListed) {
        SCOPED_TRACE(l.name);
        // Listed back under its own form, with its one record.
        std::string head = std::string("[") + l.name + "] : " + l.form + " ";
        EXPECT_NE(listing.find(head), std::string::npos) << listing.substr(0, 2000);
        ZPDSECT s;
        ASSERT_TRUE(OpenZpdSection(&file, l.name, &s));
        if (!l.step)
            continue;
        steps++;
        if (l.size == 0) {
            // "ALL_InTray" renames the model's tray: id 3 and its text.
            EXPECT_NE(memcmp(with.TrayKeyInfo, without.TrayKeyInfo, sizeof with.TrayKeyInfo), 0);
            continue;
        }
        // The member holds what the section gave, not what no section gives.
        const BYTE *a = (const BYTE *)with.pFeatureSet + l.member;
        const BYTE *b = (const BYTE *)without.pFeatureSet + l.member;
        EXPECT_NE(memcmp(a, b, l.size), 0) << "the step left its member as without the section";
    }
    EXPECT_GT(steps, 0);
    // The capability pair reached its field: Staple is field 47.
    EXPECT_EQ(GetFeatureCap(&with.pFeatureSet->caps, 47), 1);

    FreeModel(&with);
    FreeModel(&without);
}

} // namespace
