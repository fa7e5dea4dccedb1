// What the list of faces reads of a style file (weight, italic, the OS/2
// Unicode and code page ranges) without opening it in FreeType, checked
// against FreeType's own reading of every installed style file and of
// damaged copies: a file FreeType refuses is refused, one it opens lists with
// FreeType's values.
#include "pf_util.h"

#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <fstream>
#include <functional>

using namespace pf;

namespace {

// A face as FreeType reads the file, and the listing the service should
// make of it.
struct Reading {
    bool opens = false;
    LONG weight = 400;
    bool italic = false;
    DWORD usb[4] = {};
    DWORD csb[2] = {};
};

Reading FreeTypeReading(const std::string &path, ULONG index)
{
    Reading r;
    FtFace ft(path, (long)index);
    if (!ft.get() || !FT_IS_SFNT(ft.get()) || !FT_IS_SCALABLE(ft.get()))
        return r;
    r.opens = true;
    if (auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(ft.get(), FT_SFNT_OS2))) {
        if (os2->usWeightClass)
            r.weight = os2->usWeightClass;
        r.italic = (os2->fsSelection & 1) != 0;
        r.usb[0] = (DWORD)os2->ulUnicodeRange1;
        r.usb[1] = (DWORD)os2->ulUnicodeRange2;
        r.usb[2] = (DWORD)os2->ulUnicodeRange3;
        r.usb[3] = (DWORD)os2->ulUnicodeRange4;
        if (os2->version >= 1) {
            r.csb[0] = (DWORD)os2->ulCodePageRange1;
            r.csb[1] = (DWORD)os2->ulCodePageRange2;
        }
    }
    if (!r.csb[0] && !r.csb[1])
        r.csb[0] = 1;  // listed as Latin 1
    return r;
}

// Adds the file as a face and checks the service's listing of it against
// FreeType's reading; the face's tables, read when it is realized, agree.
void ExpectListedAsFreeTypeReadsIt(const std::string &path, ULONG index)
{
    Reading want = FreeTypeReading(path, index);
    PdFontResetFaces();
    ASSERT_EQ(want.opens, PdFontAddFile(u"Test Style", path.c_str(), index) != FALSE);
    if (!want.opens)
        return;
    auto f = pdfont::FindFace(u"Test Style");
    ASSERT_TRUE(f);
    ASSERT_EQ(1u, f->styles.size());
    EXPECT_EQ(want.weight, f->styles[0].weight);
    EXPECT_EQ(want.italic, f->styles[0].italic);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(want.usb[i], f->signature.fsUsb[i]) << "usb " << i;
    EXPECT_EQ(want.csb[0], f->signature.fsCsb[0]);
    EXPECT_EQ(want.csb[1], f->signature.fsCsb[1]);
    auto font = pdfont::Realize(Lf(u"Test Style", -20, want.weight, want.italic));
    ASSERT_TRUE(font);
    EXPECT_EQ(path, font->file().path);
    EXPECT_EQ(want.weight, font->tables().weightClass);
    EXPECT_EQ(want.italic, (font->tables().fsSelection & 1) != 0);
}

ULONG Get32(const std::vector<BYTE> &b, size_t at)
{
    return at + 4 <= b.size() ? (ULONG)b[at] << 24 | (ULONG)b[at + 1] << 16 | (ULONG)b[at + 2] << 8 | b[at + 3] : 0;
}

void Put16(std::vector<BYTE> &b, size_t at, USHORT v)
{
    b[at] = (BYTE)(v >> 8);
    b[at + 1] = (BYTE)v;
}

void Put32(std::vector<BYTE> &b, size_t at, ULONG v)
{
    Put16(b, at, (USHORT)(v >> 16));
    Put16(b, at + 2, (USHORT)v);
}

class StyleInfoTest : public FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        char tmpl[] = "/tmp/pdstylesXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override
    {
        FontTest::TearDown();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // Each copy gets a name of its own: what was read of one file is kept.
    std::string Save(const std::vector<BYTE> &bytes)
    {
        std::string path = dir_ + "/copy" + std::to_string(saved_++) + ".bin";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    std::string dir_;
    int saved_ = 0;
};

TEST_F(StyleInfoTest, EveryInstalledStyleFileListsAsFreeTypeReadsIt)
{
    FcConfig *config = FcInitLoadConfigAndFonts();
    ASSERT_TRUE(config);
    FcPattern *pat = FcPatternCreate();
    FcObjectSet *os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet *fs = FcFontList(config, pat, os);
    std::vector<std::pair<std::string, int>> files;
    for (int i = 0; fs && i < fs->nfont; ++i) {
        FcChar8 *file = nullptr, *format = nullptr;
        int index = 0;
        FcPatternGetInteger(fs->fonts[i], FC_INDEX, 0, &index);
        if (FcPatternGetString(fs->fonts[i], FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(fs->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch &&
            (!strcmp((const char *)format, "TrueType") || !strcmp((const char *)format, "CFF")))
            files.emplace_back((const char *)file, index);
    }
    if (fs)
        FcFontSetDestroy(fs);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    FcConfigDestroy(config);

    // The map's fonts at least: Liberation's four styles of three families,
    // the two symbol fonts and the four IPA fonts.
    ASSERT_GE(files.size(), 18u);
    for (const auto &f : files) {
        SCOPED_TRACE(f.first + " #" + std::to_string(f.second));
        ExpectListedAsFreeTypeReadsIt(f.first, (ULONG)f.second);
    }
}

// Copies of a TrueType file, a CFF file and the second face of a collection,
// cut short at every table's first and last byte and at points of the
// header and directory, and with fields of the directory and the OS/2 table
// changed: each is refused when FreeType refuses it, else listed with
// FreeType's values.
TEST_F(StyleInfoTest, DamagedFilesAreRefusedWhereFreeTypeRefusesThem)
{
    auto sans = pdfont::FindFace(u"Arial");
    auto symbol = pdfont::FindFace(u"Symbol");
    auto serif = pdfont::FindFace(u"Times New Roman");
    ASSERT_TRUE(sans && symbol && serif);
    std::string ttc = dir_ + "/pair.ttc";
    ASSERT_EQ(0, std::system(("/usr/bin/python3 " + std::string(PF_SCRIPT_DIR) + "/make_ttc.py " + ttc + " " +
                              sans->styles.front().path + " " + serif->styles.front().path)
                                 .c_str()));

    struct Base {
        std::string path;
        ULONG index;
    } bases[] = {{sans->styles.front().path, 0}, {symbol->styles.front().path, 0}, {ttc, 1}};
    for (const Base &base : bases) {
        const std::vector<BYTE> good = ReadAll(base.path);
        ASSERT_GT(good.size(), 1000u);
        // The face's table directory: at 0, or where the collection says.
        size_t sfnt = Get32(good, 0) == 0x74746366 ? Get32(good, 12 + 4 * base.index) : 0;
        size_t numTables = good[sfnt + 4] << 8 | good[sfnt + 5];
        auto entry = [&](ULONG tag) -> size_t {
            for (size_t i = 0; i < numTables; ++i)
                if (Get32(good, sfnt + 12 + 16 * i) == tag)
                    return sfnt + 12 + 16 * i;
            return 0;
        };
        const ULONG kOs2 = 0x4F532F32, kHead = 0x68656164, kHmtx = 0x686D7478, kMaxp = 0x6D617870;
        ASSERT_NE(0u, entry(kOs2));
        ASSERT_NE(0u, entry(kHead));

        struct Damage {
            std::string what;
            std::function<void(std::vector<BYTE> &)> apply;
        };
        std::vector<Damage> damages;
        for (size_t cut : {(size_t)0, (size_t)3, sfnt + 4, sfnt + 11, sfnt + 12 + 8, sfnt + 12 + 16 * numTables - 1})
            damages.push_back({"cut at " + std::to_string(cut), [cut](std::vector<BYTE> &b) { b.resize(cut); }});
        for (size_t i = 0; i < numTables; ++i) {
            size_t e = sfnt + 12 + 16 * i;
            std::string tag(good.begin() + e, good.begin() + e + 4);
            size_t offset = Get32(good, e + 8), length = Get32(good, e + 12);
            for (size_t cut : {offset + 1, offset + length - 1})
                if (cut < good.size())
                    damages.push_back({"'" + tag + "' cut at " + std::to_string(cut),
                                       [cut](std::vector<BYTE> &b) { b.resize(cut); }});
            damages.push_back({"'" + tag + "' placed past the end",
                               [e](std::vector<BYTE> &b) { Put32(b, e + 8, (ULONG)b.size() + 4); }});
            damages.push_back({"'" + tag + "' empty", [e](std::vector<BYTE> &b) { Put32(b, e + 12, 0); }});
        }
        size_t os2 = Get32(good, entry(kOs2) + 8), head = entry(kHead);
        damages.push_back({"unknown sfnt version", [sfnt](std::vector<BYTE> &b) { Put32(b, sfnt, 0x41424344); }});
        damages.push_back({"no tables", [sfnt](std::vector<BYTE> &b) { Put16(b, sfnt + 4, 0); }});
        damages.push_back({"more tables than the file holds", [sfnt](std::vector<BYTE> &b) { Put16(b, sfnt + 4, 0xFFFF); }});
        damages.push_back({"'head' of 53 bytes", [head](std::vector<BYTE> &b) { Put32(b, head + 12, 53); }});
        damages.push_back({"'hmtx' longer than the file", [&entry, kHmtx](std::vector<BYTE> &b) {
                               Put32(b, entry(kHmtx) + 12, 0x7FFFFFFF);
                           }});
        damages.push_back({"'maxp' of 5 bytes", [&entry, kMaxp](std::vector<BYTE> &b) { Put32(b, entry(kMaxp) + 12, 5); }});
        damages.push_back({"OS/2 entry of 78 bytes", [&entry, kOs2](std::vector<BYTE> &b) { Put32(b, entry(kOs2) + 12, 78); }});
        damages.push_back({"OS/2 version 0", [os2](std::vector<BYTE> &b) { Put16(b, os2, 0); }});
        damages.push_back({"OS/2 version 0xFFFF", [os2](std::vector<BYTE> &b) { Put16(b, os2, 0xFFFF); }});
        damages.push_back({"OS/2 version 5", [os2](std::vector<BYTE> &b) { Put16(b, os2, 5); }});
        // Moved to the end of the file and cut inside the fields its version has.
        damages.push_back({"OS/2 cut at the end of the file", [&entry, &good, os2, kOs2](std::vector<BYTE> &b) {
                               ULONG moved = (ULONG)b.size();
                               b.insert(b.end(), good.begin() + os2, good.begin() + os2 + 80);
                               Put32(b, entry(kOs2) + 8, moved);
                               Put32(b, entry(kOs2) + 12, 78);
                               Put16(b, moved, 2);
                           }});
        damages.push_back({"OS/2 weight 0, italic", [os2](std::vector<BYTE> &b) {
                               Put16(b, os2 + 4, 0);
                               Put16(b, os2 + 62, 0x0001);
                           }});

        for (const Damage &d : damages) {
            SCOPED_TRACE(base.path + " #" + std::to_string(base.index) + ": " + d.what);
            std::vector<BYTE> bytes = good;
            d.apply(bytes);
            ExpectListedAsFreeTypeReadsIt(Save(bytes), base.index);
        }
        // A face index past the file's faces.
        SCOPED_TRACE(base.path + " one index past");
        ExpectListedAsFreeTypeReadsIt(Save(good), base.index + 1);
    }
}

}  // namespace
