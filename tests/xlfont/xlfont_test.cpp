// The resident font module: its resources are what the tool builds from the
// readable metrics, its glyph set is code page 932 as Python's codec reads
// it, and its exports list the families that the description's
// "XLUserDeviceFont" section lets through.
#include "pdddi.h"
#include "pdplat/testapi.h"
#include "compile.h"
#include "xlfontc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const WCHAR kDriverPath[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDXLFONT.DLL");

typedef BOOL(WINAPI *PFN_Init)(int);
typedef WORD(WINAPI *PFN_Count)(void);
typedef BOOL(WINAPI *PFN_Data)(WORD, WORD *, void *, WORD, WORD *);
typedef void(WINAPI *PFN_Term)(void);

// The module copied into a driver folder of its own, beside a description
// compiled from the given source (none: no PDDEVDEP.ZPD at all).
class XlFontModule : public ::testing::Test {
protected:
    void TearDown() override
    {
        Unload();
        PdSetDriverDir(NULL);
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    void Load(const char *zpdSource)
    {
        char tmpl[] = "/tmp/pdxlfontXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        fs::copy_file(std::string(PD_BIN_DIR) + "/PDXLFONT.DLL", dir_ + "/PDXLFONT.DLL");
        if (zpdSource) {
            std::string src = dir_ + "/pddevdep.zpds";
            std::ofstream(src) << "@file = PDDEVDEP\n@ansi = 1252\n" << zpdSource;
            zpdc::Source s = zpdc::ParseSource(src);
            std::vector<uint8_t> bin = zpdc::Compile(s, zpdc::Options());
            std::ofstream(dir_ + "/PDDEVDEP.ZPD", std::ios::binary).write((const char *)bin.data(), bin.size());
        }
        PdSetDriverDir(dir_.c_str());
        dll_ = LoadLibraryW(kDriverPath);
        ASSERT_NE(dll_, nullptr);
        init_ = (PFN_Init)(void *)GetProcAddress(dll_, "InitXLFontData");
        count_ = (PFN_Count)(void *)GetProcAddress(dll_, "GetXLFontCount");
        data_ = (PFN_Data)(void *)GetProcAddress(dll_, "GetXLFontData");
        term_ = (PFN_Term)(void *)GetProcAddress(dll_, "TermXLFontData");
        ASSERT_TRUE(init_ && count_ && data_ && term_);
    }

    void Unload()
    {
        if (dll_) {
            term_();
            FreeLibrary(dll_);
            dll_ = nullptr;
        }
    }

    // The listed families as (number, name) with the UTF-16 names narrowed.
    std::vector<std::pair<int, std::string>> List()
    {
        std::vector<std::pair<int, std::string>> out;
        for (WORD i = 0; i < count_(); ++i) {
            WORD fam = 0, cs = 0;
            WCHAR name[33] = {0};
            EXPECT_TRUE(data_(i, &fam, name, 64, &cs));
            std::string n;
            for (int k = 0; k < 32 && name[k]; ++k)
                n += (char)name[k];
            out.emplace_back(fam, n);
        }
        return out;
    }

    std::vector<uint8_t> Resource(int id, LPCWSTR type)
    {
        HRSRC r = FindResourceW(dll_, MAKEINTRESOURCEW(id), type);
        if (!r)
            return {};
        const BYTE *pb = (const BYTE *)LockResource(LoadResource(dll_, r));
        return std::vector<uint8_t>(pb, pb + SizeofResource(dll_, r));
    }

    std::string dir_;
    HMODULE dll_ = nullptr;
    PFN_Init init_ = nullptr;
    PFN_Count count_ = nullptr;
    PFN_Data data_ = nullptr;
    PFN_Term term_ = nullptr;
};

const char kNames[32][24] = {
    "ITC AvantGarde Book", "Albertus Extra", "Albertus Medium", "Antique Olive", "Arial", "ITC Bookman Light",
    "Clarendon Condensed", "CG Omega", "CG Times", "Coronet", "Courier", "Courier PS", "Garamond", "Helvetica",
    "Helvetica Narrow", "Letter Gothic", "Marigold", "New Century Schoolbook", "Palatino", "Symbol", "Symbol PS",
    "Times", "Times New Roman", "Univers", "Univers Condensed", "Wingdings", "ITC Zapf Chancery",
    "ITC Zapf Dingbats", "HGGothic-Bold", "HGPGothic-Bold", "HGMincho-Light", "HGPMincho-Light"};

TEST_F(XlFontModule, WithoutTheSectionAllFamiliesAreListedInOrder)
{
    Load("[FeatureSetting]\nColor = 1\n");
    ASSERT_TRUE(init_(0));
    auto list = List();
    ASSERT_EQ(list.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(list[i].first, i + 1);
        // The symbol families under their plain names, not in the 0xF000 area.
        EXPECT_EQ(list[i].second, kNames[i]);
    }
    WORD fam = 0, cs = 0;
    ASSERT_TRUE(data_(19, &fam, nullptr, 0, &cs));
    EXPECT_EQ(cs, SYMBOL_CHARSET);
    ASSERT_TRUE(data_(31, &fam, nullptr, 0, &cs));
    EXPECT_EQ(cs, SHIFTJIS_CHARSET);
    ASSERT_TRUE(data_(4, &fam, nullptr, 0, &cs));
    EXPECT_EQ(cs, ANSI_CHARSET);

    // The ANSI form lists the same families under their ANSI names.
    ASSERT_TRUE(init_(1));
    ASSERT_EQ(count_(), 32);
    char name[64] = {0};
    ASSERT_TRUE(data_(22, &fam, name, 64, &cs));
    EXPECT_EQ(fam, 23);
    EXPECT_STREQ(name, "Times New Roman");
}

TEST_F(XlFontModule, TheFilterDropsFamiliesAndKeepsTheirNumbers)
{
    struct Case {
        const char *section;
        std::vector<int> dropped;
    } cases[] = {
        {"Arial = 0\n", {5}},
        {"arial = 1\n", {}},                            // names compare without case
        {"ARIAL = 0\nMarigold = 0\n\"Symbol PS\" = 0\n", {5, 17, 21}},
        {"\"Not A Font\" = 0\nCourier = 1\n", {}},       // unlisted names are accepted
        {"HGGothic-Bold = 0\n\"ITC Zapf Dingbats\" = 0\n", {28, 29}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        Load((std::string("[XLUserDeviceFont]\n") + c.section).c_str());
        ASSERT_TRUE(init_(0));
        auto list = List();
        EXPECT_EQ(list.size(), 32 - c.dropped.size());
        size_t k = 0;
        for (int fam = 1; fam <= 32; ++fam) {
            if (std::find(c.dropped.begin(), c.dropped.end(), fam) != c.dropped.end())
                continue;
            ASSERT_LT(k, list.size());
            EXPECT_EQ(list[k].first, fam);
            ++k;
        }
        TearDown();
    }
}

TEST_F(XlFontModule, ReadsAreBoundedAndRefusedOutsideTheList)
{
    Load("[XLUserDeviceFont]\nArial = 0\n");
    EXPECT_EQ(count_(), 0);                       // nothing before InitXLFontData
    ASSERT_TRUE(init_(0));
    ASSERT_EQ(count_(), 31);
    BYTE name[64];
    memset(name, 0xAA, sizeof name);
    WORD fam = 0xEEEE, cs = 0xEEEE;
    EXPECT_FALSE(data_(31, &fam, name, 64, &cs));
    EXPECT_EQ(fam, 0xEEEE);
    EXPECT_EQ(cs, 0xEEEE);
    EXPECT_EQ(name[0], 0xAA);
    // Family 6 after the dropped 5; 10 bytes asked, 10 copied.
    ASSERT_TRUE(data_(4, &fam, name, 10, &cs));
    EXPECT_EQ(fam, 6);
    EXPECT_EQ(memcmp(name, u"ITC B", 10), 0);
    EXPECT_EQ(name[10], 0xAA);
    term_();
    EXPECT_EQ(count_(), 0);
}

// Callers on several threads at once (settings modules building their
// defaults while a font dialog lists the families), each with its own
// InitXLFontData .. TermXLFontData: each reads the list it asked for, whole,
// however the others' calls fall between its own.
TEST_F(XlFontModule, CallersOnSeveralThreadsEachReadTheirOwnList)
{
    Load("[XLUserDeviceFont]\nArial = 0\nCourier = 0\n");
    // The list of one call, names as bytes (UTF-16 for kind 0, ANSI for 1).
    auto read = [this](int kind, std::vector<std::pair<int, std::string>> &out) {
        out.clear();
        if (!init_(kind))
            return false;
        for (WORD i = 0; i < count_(); ++i) {
            WORD fam = 0, cs = 0;
            char name[64] = {};
            if (!data_(i, &fam, name, 64, &cs))
                break;
            out.emplace_back(fam, std::string(name, 64));
        }
        term_();
        return true;
    };
    std::vector<std::pair<int, std::string>> want[2];
    ASSERT_TRUE(read(0, want[0]));
    ASSERT_TRUE(read(1, want[1]));
    ASSERT_EQ(want[0].size(), 30u);
    ASSERT_EQ(want[1].size(), 30u);
    const int kThreads = 6, kRounds = 200;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::pair<int, std::string>> got;
            for (int r = 0; r < kRounds; ++r) {
                const int kind = (t + r) % 2;
                wrong[t] += !read(kind, got) || got != want[kind];
            }
        });
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t << " of " << kRounds << " lists";
}

TEST_F(XlFontModule, NoDescriptionMeansFailure)
{
    Load(nullptr);
    EXPECT_FALSE(init_(0));
    EXPECT_EQ(count_(), 0);
}

// Every resource is what the tool builds from data/xlfont again.
TEST_F(XlFontModule, ResourcesEqualARebuildFromTheReadableData)
{
    Load("[FeatureSetting]\nColor = 1\n");
    std::vector<xlfontc::Font> fonts;
    std::string error;
    ASSERT_TRUE(xlfontc::ReadFonts(XLFONT_DATA_DIR "/families.txt", XLFONT_DATA_DIR "/metrics.txt", &fonts, &error))
        << error;
    ASSERT_EQ(fonts.size(), 128u);
    for (const xlfontc::Font &f : fonts) {
        SCOPED_TRACE(f.id);
        EXPECT_EQ(Resource(f.id, MAKEINTRESOURCEW(258)), xlfontc::BuildPfm(f));
        EXPECT_EQ(Resource(f.id, MAKEINTRESOURCEW(259)), xlfontc::BuildIfi(f));
    }
    EXPECT_TRUE(Resource(129, MAKEINTRESOURCEW(259)).empty());
    EXPECT_EQ(Resource(1, WSTR("GLYPHSET")), xlfontc::BuildGlyphSet(xlfontc::JapaneseRepertoire()));
    EXPECT_FALSE(Resource(1, MAKEINTRESOURCEW(16)).empty());   // RT_VERSION
}

// The layouts the other modules read: the type-259 header, the selection
// record with its simulation marks, the type-258 name and charset.
TEST_F(XlFontModule, ResourceLayouts)
{
    Load("[FeatureSetting]\nColor = 1\n");
    auto dw = [](const std::vector<uint8_t> &b, size_t at) {
        DWORD v;
        memcpy(&v, &b[at], 4);
        return v;
    };
    struct Case {
        int id;
        const char *name;   // the selection record's name bytes
        bool fixed;
        BYTE charset;
    } cases[] = {
        {1, "ITCAvantGard  Bk", false, 0},  {6, "Albertus      Xb B", false, 0},
        {7, "Albertus      Xb  I", false, 0}, {16, "AntiqOlive    Bd BI", false, 0},
        {41, "Courier         ", true, 0},  {77, "Symbol          ", false, 2},
        {113, "HGGothicB       ", true, 128}, {120, "HGPGothicB       BI", false, 128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<uint8_t> r = Resource(c.id, MAKEINTRESOURCEW(259));
        ASSERT_GT(r.size(), 300u);
        EXPECT_EQ(dw(r, 0), 60u);
        EXPECT_EQ(dw(r, 8), 60u);
        // The record lies at byte 60 of the resource, 4-byte aligned only.
        ASSERT_GE(r.size(), 60 + sizeof(IFIMETRICS));
        IFIMETRICS ifiCopy;
        memcpy(&ifiCopy, &r[60], sizeof ifiCopy);
        const IFIMETRICS *ifi = &ifiCopy;
        EXPECT_EQ(ifi->jWinCharSet, c.charset);
        EXPECT_EQ((ifi->jWinPitchAndFamily & 0x0F) == 1, c.fixed);
        EXPECT_EQ(ifi->chFirstChar, 32);
        EXPECT_EQ(ifi->chLastChar, 255);
        EXPECT_EQ(dw(r, 60) + 60 <= dw(r, 12), true);   // cjThis lies before the selection record
        DWORD sel = dw(r, 12);
        WORD n;
        memcpy(&n, &r[sel + 4], 2);
        EXPECT_EQ(std::string((const char *)&r[sel + 6], n), c.name);
        EXPECT_EQ(dw(r, 48), sel + 6 + n);                // EXTTEXTMETRIC right after it
        if (c.fixed) {
            EXPECT_EQ(dw(r, 20), 0u);
        } else {
            ASSERT_NE(dw(r, 20), 0u);
            EXPECT_LE(dw(r, 20) + 2 * 225, r.size());
        }
        const WCHAR *family = (const WCHAR *)&r[60 + ifi->dpwszFamilyName];
        if (c.charset == SYMBOL_CHARSET) {
            EXPECT_EQ(family[0], 0xF000 + 'S');
        }
        std::vector<uint8_t> p = Resource(c.id, MAKEINTRESOURCEW(258));
        ASSERT_GT(p.size(), 52u);
        EXPECT_EQ(p[19], c.charset);
        EXPECT_STREQ((const char *)&p[dw(p, 39)], kNames[(c.id - 1) / 4]);
    }
}

// The glyph set is code page 932 exactly as Python's cp932 codec reads it.
TEST_F(XlFontModule, GlyphSetEqualsTheCodePageAsPythonReadsIt)
{
    Load("[FeatureSetting]\nColor = 1\n");
    std::vector<uint8_t> gs = Resource(1, WSTR("GLYPHSET"));
    ASSERT_EQ(gs.size(), 63928u);
    std::string path = dir_ + "/glyphset.bin";
    std::ofstream(path, std::ios::binary).write((const char *)gs.data(), gs.size());
    std::string cmd = "/usr/bin/python3 " XLFONT_SCRIPT_DIR "/glyphset_check.py " + path;
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char line[256] = {0};
    std::string out = fgets(line, sizeof line, p) ? line : "";
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(out, "OK\n");
}

}  // namespace
