// The font file bytes a realized font hands out for downloading: the file
// as it is on disk (a whole collection with the face's index), read back by
// FreeType and by fontTools.
#include "pf_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace pf;

namespace {

// Runs a command and returns its first output line; "" when it fails.
std::string Shell(const std::string &cmd)
{
    // popen reads only the command's standard output. Python() below sends the error stream to
    // /dev/null, so a script's traceback never shows up here.
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    // fgets stores at most 511 characters and a NUL, so a longer first line comes back cut.
    char line[512] = {0};
    std::string out = fgets(line, sizeof(line), p) ? line : "";
    // The line read above is thrown away when the exit status is not zero. A failing command and a
    // quiet successful one therefore both give "", and a caller that needs to tell them apart has
    // to look for another effect.
    if (pclose(p) != 0)
        return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The arguments go to the shell unquoted, which is how "path 0" reaches the script as two
// arguments. The paths passed in must therefore hold no spaces.
std::string Python(const std::string &script, const std::string &args)
{
    return Shell("/usr/bin/python3 " + std::string(PF_SCRIPT_DIR) + "/" + script + " " + args + " 2>/dev/null");
}

class FontFileTest : public FontTest {
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // mkdtemp writes the chosen name over the X's, so the template must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/pdfontsXXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
    }
    void TearDown() override
    {
        FontTest::TearDown();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string Save(const std::vector<BYTE> &bytes, const char *name)
    {
        std::string path = dir_ + "/" + name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before a script opens the returned path. A file of the same name is
        // overwritten.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    std::string dir_;
};

TEST_F(FontFileTest, BytesOfAFaceAreItsFileAndParseAsAFont)
{
    // Each row pairs the face name asked for with the family and style that the file behind it
    // names itself.
    struct Row {
        const char16_t *face;
        LONG weight;
        const char *family;
        const char *style;
    } rows[] = {
        {u"Arial", 0, "Liberation Sans", "Regular"},
        {u"Times New Roman", FW_BOLD, "Liberation Serif", "Bold"},
        {u"ＭＳ Ｐ明朝", 0, "IPAPMincho", "Regular"},
        {u"Symbol", 0, "Standard Symbols PS", "Regular"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.family);
        auto f = pdfont::Realize(Lf(row.face, -12, row.weight));
        ASSERT_TRUE(f);
        pdfont::FontFileImage img = f->FileImage();
        ASSERT_TRUE(img.bytes);
        EXPECT_FALSE(img.collection);
        EXPECT_EQ(0u, img.faceIndex);
        EXPECT_EQ(ReadAll(f->file().path), *img.bytes);
        // The same bytes twice: the image stays put for the font's life.
        EXPECT_EQ(img.bytes->data(), f->FileImage().bytes->data());

        FtFace ft(*img.bytes, img.faceIndex);
        ASSERT_TRUE(ft.get());
        EXPECT_STREQ(row.family, ft->family_name);
        EXPECT_EQ((FT_Long)f->tables().numGlyphs, ft->num_glyphs);

        std::string path = Save(*img.bytes, "face.bin");
        // The script prints family, style and glyph count joined by bars, so one string comparison
        // checks all three. The trailing 0 is the face index.
        EXPECT_EQ(std::string(row.family) + "|" + row.style + "|" + std::to_string(ft->num_glyphs),
                  Python("fontfile_check.py", path + " 0"));
    }
    // A file that is no font does not parse: the check can fail.
    EXPECT_EQ("", Python("fontfile_check.py", Save(std::vector<BYTE>(64, 0x41), "junk.bin") + " 0"));
}

TEST_F(FontFileTest, ACollectionIsHandedOutWholeWithTheFacesIndex)
{
    auto sans = pdfont::FindFace(u"Arial");
    auto serif = pdfont::Realize(Lf(u"Times New Roman", -12, FW_BOLD));
    ASSERT_TRUE(sans && serif);
    std::string ttc = dir_ + "/pair.ttc";
    // Sans goes in first and bold serif second, so they become faces 0 and 1. The expected ""
    // would also come from a failed run, which is why the file's presence is checked next.
    ASSERT_EQ("", Shell("/usr/bin/python3 " + std::string(PF_SCRIPT_DIR) + "/make_ttc.py " + ttc + " " +
                      sans->styles.front().path + " " + serif->file().path));
    ASSERT_EQ(0, access(ttc.c_str(), R_OK));

    ASSERT_TRUE(PdFontAddFile(u"Test Collection", ttc.c_str(), 1));
    // Three refusals: a file that does not exist, index 2 in a collection whose last face is 1,
    // and an empty face name.
    EXPECT_FALSE(PdFontAddFile(u"Test Missing", (dir_ + "/none.ttc").c_str(), 0));
    EXPECT_FALSE(PdFontAddFile(u"Test Beyond", ttc.c_str(), 2));
    EXPECT_FALSE(PdFontAddFile(u"", ttc.c_str(), 0));

    auto f = pdfont::Realize(Lf(u"Test Collection", -40));
    ASSERT_TRUE(f);
    EXPECT_EQ(u"Test Collection", f->faceName());
    EXPECT_EQ(1u, f->file().index);
    pdfont::FontFileImage img = f->FileImage();
    ASSERT_TRUE(img.bytes);
    EXPECT_TRUE(img.collection);
    EXPECT_EQ(1u, img.faceIndex);
    EXPECT_EQ(ReadAll(ttc), *img.bytes);
    ASSERT_GE(img.bytes->size(), 4u);
    EXPECT_EQ(0, memcmp(img.bytes->data(), "ttcf", 4));

    FtFace ft(*img.bytes, img.faceIndex);
    ASSERT_TRUE(ft.get());
    EXPECT_STREQ("Liberation Serif", ft->family_name);
    EXPECT_STREQ("Bold", ft->style_name);
    // FreeType counts the faces of the whole file, so this is 2 although only face 1 was opened.
    EXPECT_EQ(2, ft->num_faces);
    EXPECT_EQ("Liberation Serif|Bold|" + std::to_string(ft->num_glyphs),
              Python("fontfile_check.py", Save(*img.bytes, "copy.ttc") + " 1"));

    // The added face is drawn from face 1 and listed as TrueType.
    pdfont::GlyphMetrics m;
    ASSERT_TRUE(f->Metrics(f->GlyphIndex(u'W'), m));
    // Face 1 was copied from this very font, so at the same height its W must have the same
    // advance.
    auto direct = pdfont::Realize(Lf(u"Times New Roman", -40, FW_BOLD));
    pdfont::GlyphMetrics d;
    ASSERT_TRUE(direct->Metrics(direct->GlyphIndex(u'W'), d));
    EXPECT_EQ(d.advance, m.advance);
    std::vector<pdfont::EnumEntry> e = pdfont::Enumerate(u"Test Collection", DEFAULT_CHARSET);
    ASSERT_FALSE(e.empty());
    EXPECT_EQ((DWORD)TRUETYPE_FONTTYPE, e[0].fontType);
    // The registration passed no weight, only a name, a path and an index, yet the entry is listed
    // as bold.
    EXPECT_EQ(700, e[0].elf.elfLogFont.lfWeight);

    PdFontResetFaces();
    EXPECT_FALSE(pdfont::FindFace(u"Test Collection"));
}

}  // namespace
