// Text in every face a person can name reaches the job: printhost prints a
// text file or a page script through the platform's printer DC on the real
// driver, whose text caps take no bitmap fonts, and the job is read back by
// xlcheck.  "Courier", "System" and the DC's first font are bitmap faces on
// the system: on this printer they print in the outline face nearest them,
// the same Text operators in the same font as "Courier New" and "Arial"
// give; and each face the platform lists prints its line.
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One Text operator of a job: the font the last SetFont named and the codes.
struct Line {
    std::string font, text;
    bool operator==(const Line &o) const { return font == o.font && text == o.text; }
};

std::string Codes(const xlcheck::Attr *a)
{
    std::string s;
    for (size_t k = 0; a && k < a->v.size(); ++k)
        s += (char)a->v.integer(k);
    return s;
}

std::ostream &operator<<(std::ostream &os, const Line &l)
{
    return os << "[" << l.font << "] \"" << l.text << "\"";
}

class PrintFaces : public TempDirTest {
protected:
    // printhost's job for the arguments, checked by xlcheck (its exit
    // status and the stream read here), as its Text operators.
    std::vector<Line> Lines(const std::string &args)
    {
        const std::string job = Path("job.prn");
        Outcome p = RunShell(std::string("'") + PRINTHOST_PATH + "' -q -o '" + job + "' " + args, Path("out"),
                             Path("err"));
        EXPECT_EQ(p.rc, 0) << p.err;
        Outcome c = RunShell(std::string("'") + XLCHECK_PATH + "' --quiet '" + job + "'", Path("out"), Path("err"));
        EXPECT_EQ(c.rc, 0) << c.out << c.err;
        const std::string bytes = Slurp(job);
        const xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)bytes.data(), bytes.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        std::vector<Line> out;
        std::string font;
        for (const xlcheck::Op &op : r.ops) {
            if (op.name == "SetFont")
                font = Codes(op.find(0xA8));
            else if (op.name == "Text")
                out.push_back({font, Codes(op.find(0xAB))});
        }
        return out;
    }
    std::string Script(const std::string &name, const std::string &body)
    {
        Spit(Path(name), body);
        return "'" + Path(name) + "'";
    }
};

bool Holds(const std::vector<Line> &lines, const std::string &text)
{
    for (const Line &l : lines)
        if (l.text == text)
            return true;
    return false;
}

}  // namespace

// A two-line text file and a two-line script, in "Courier", in "System" and,
// for the script, in no font selected (the DC's first font): each job holds
// both lines; the bitmap face's lines are those of the outline face that
// stands for it, in its font.
TEST_F(PrintFaces, BitmapFacesAndTheFirstFontPrintInTheirOutlineFace)
{
    Spit(Path("two.txt"), "Hello in a bitmap face\nsecond line\n");
    const std::string file = "'" + Path("two.txt") + "'";
    // A script of the two lines after a font line (none: the first font).
    auto script = [&](const std::string &name, const std::string &face) {
        return Script(name + ".page", (face.empty() ? "" : "font \"" + face + "\" 12\n") +
                                          "text 20 20 \"Hello in a bitmap face\"\ntext 20 30 \"second line\"\n");
    };
    struct Case {
        const char *what;
        std::string args;     // the bitmap face, or no font
        std::string outline;  // the outline face it prints as ("": no font to compare with)
    };
    const Case cases[] = {
        {"text file, Courier", "--font Courier " + file, "--font 'Courier New' " + file},
        {"text file, System", "--font System " + file, "--font Arial " + file},
        {"script, Courier", script("courier", "Courier"), script("couriernew", "Courier New")},
        {"script, System", script("system", "System"), script("arial", "Arial")},
        {"script, no font selected", script("nofont", ""), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Line> got = Lines(c.args);
        EXPECT_TRUE(Holds(got, "Hello in a bitmap face")) << ::testing::PrintToString(got);
        EXPECT_TRUE(Holds(got, "second line")) << ::testing::PrintToString(got);
        if (!c.outline.empty()) {
            EXPECT_EQ(got, Lines(c.outline));
        }
    }
}

// Every face the platform lists (the fonts a program enumerates, the
// bitmap faces and the vertical Japanese forms among them), one line each
// in one script: each line reaches the job as Text.
TEST_F(PrintFaces, EveryFaceThePlatformListsPrintsItsLine)
{
    std::vector<std::u16string> faces;
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    LOGFONTW all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(
        dc, &all,
        [](const LOGFONTW *lf, const TEXTMETRICW *, DWORD, LPARAM p) -> int {
            auto &out = *reinterpret_cast<std::vector<std::u16string> *>(p);
            std::u16string name((const char16_t *)lf->lfFaceName);
            for (const std::u16string &f : out)
                if (f == name)
                    return 1;
            out.push_back(name);
            return 1;
        },
        (LPARAM)&faces, 0);
    DeleteDC(dc);
    // The list holds at least the two bitmap faces and the outline ones.
    ASSERT_GE(faces.size(), 4u);
    EXPECT_NE(std::find(faces.begin(), faces.end(), u"Courier"), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), u"System"), faces.end());

    std::string body;
    std::vector<std::string> lines;
    for (size_t i = 0; i < faces.size(); ++i) {
        std::string face;
        for (char16_t ch : faces[i])
            face += ch < 0x80 ? (char)ch : '?';
        ASSERT_EQ(face.find('?'), std::string::npos) << "a face name outside ASCII: " << face;
        lines.push_back("Face " + std::to_string(i + 1) + " prints");
        body += "font \"" + face + "\" 12\ntext 20 " + std::to_string(20 + 10 * (i % 25)) + " \"" + lines.back() +
                "\"\n";
        if (i % 25 == 24)
            body += "page\n";
    }
    const std::vector<Line> got = Lines(Script("faces.page", body));
    for (size_t i = 0; i < faces.size(); ++i)
        EXPECT_TRUE(Holds(got, lines[i])) << "\"" << std::string(faces[i].begin(), faces[i].end())
                                         << "\": no Text holds \"" << lines[i] << "\"; the job's Text: "
                                         << ::testing::PrintToString(got);
}
