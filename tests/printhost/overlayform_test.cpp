// An overlay form the driver cannot read: a person who chose a letterhead
// on the Overlay page and prints a letter gets no job without the
// letterhead, but a refusal that names the form and says why.
#include "xlcheck.h"
#include "filetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

class OverlayForm : public TempDirTest {
protected:
    static int Run(const std::string &cmd)
    {
        int st = std::system(cmd.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    static size_t Count(const xlcheck::Result &r, const char *name)
    {
        size_t n = 0;
        for (const auto &op : r.ops)
            n += op.name == name;
        return n;
    }
};

std::string Word(unsigned v) { return std::string(1, (char)(v & 0xFF)) + (char)(v >> 8); }

}  // namespace

// The form "Letterhead" made by printing and chosen on the Overlay page (as
// a person does it with the tools), then its file damaged as a disk or a
// copy damages it, in its header or in the page behind it: each job is
// refused with exit 1, the message names the form (by its name while the
// file's start holds it, always by its file) and says why and that the
// document was not printed; no job file is left.  The form whole, and the
// same page behind a version-1 header, print under the page.  A page whose
// operators are whole but whose picture data does not decode, or that was
// cut exactly where an operator ends, is refused as a cut one is; so is
// one where a flipped bit gives an operator an attribute it does not take,
// an attribute id the protocol does not have or a data type the attribute
// does not take (a device would print an error page there).
TEST_F(OverlayForm, AFormThatCannotBeReadIsNamedAndTheJobRefused)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state;
    Spit(Path("letter.page"), "text 20 20 \"Dear reader,\"\n");
    ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; check \"Create...\"' >/dev/null 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    ASSERT_EQ(Run(host + " -q --form-file '" + Path("letter.zfo") + "' --form-name Letterhead '" + SAMPLE_PAGE +
                  "' 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; uncheck \"Create...\"; check \"Overlay\"' >/dev/null 2>'" +
                  Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    const std::string form = Slurp(Path("letter.zfo"));
    ASSERT_GT(form.size(), 224u);
    ASSERT_EQ(form.substr(0, 8), "ZFO1" + Word(2) + Word(224));

    const std::string print =
        host + " -q -o '" + Path("job.prn") + "' '" + Path("letter.page") + "' 2>'" + Path("err") + "'";
    // The form whole: under the page.
    ASSERT_EQ(Run(print), 0) << Slurp(Path("err"));
    {
        const std::string job = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        EXPECT_EQ(Count(r, "BeginStream"), 1u);
        EXPECT_EQ(Count(r, "ExecStream"), 1u);
    }

    const std::string body = form.substr(224);
    // A version-1 form of the same page: its 96-byte header alone.
    Spit(Path("letter.zfo"), "ZFO1" + Word(1) + Word(96) + form.substr(8, 88) + body);
    ASSERT_EQ(Run(print), 0) << Slurp(Path("err"));
    {
        const std::string job = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        EXPECT_EQ(Count(r, "ExecStream"), 1u);
    }

    // The page's operators as the checker reads them: where to cut it or
    // garble it.
    const xlcheck::Result page = xlcheck::CheckStream((const uint8_t *)body.data(), body.size());
    ASSERT_TRUE(page.errors.empty()) << page.errors.front();
    ASSERT_GT(page.ops.size(), 10u);
    // An operator with attributes after the first third of the page, and
    // the one with the most data (the picture's).
    const xlcheck::Op *listed = nullptr, *data = nullptr;
    size_t listAt = 0;  // where the list of `listed` begins: the end of the operator before it
    for (size_t i = 1; i < page.ops.size(); i++) {
        const xlcheck::Op &op = page.ops[i], &before = page.ops[i - 1];
        if (!listed && op.offset > body.size() / 3 && !op.attrs.empty() && !before.hasData)
            listed = &op, listAt = before.offset + 1;
        if (op.hasData && (!data || op.data.size() > data->data.size()))
            data = &op;
    }
    ASSERT_NE(listed, nullptr);
    ASSERT_NE(data, nullptr);
    ASSERT_GT(data->data.size(), 1000u);
    const size_t dataAt = data->offset + 1 + ((uint8_t)body[data->offset + 1] == 0xFA ? 5 : 2);
    std::string garbled = form;
    garbled[224 + listAt] = '\xEF';  // a data-type byte the encoder never writes

    // The picture's data damaged where the grammar still holds: 64 random
    // bytes inside the first image block, and one bit flipped inside a
    // delta-row block where a row then no longer decodes, each read by the
    // checker as the device would read it (a faulty job).
    auto dataOf = [&](const xlcheck::Op &op) {
        return op.offset + 1 + ((uint8_t)body[op.offset + 1] == 0xFA ? 5 : 2);
    };
    auto faulty = [](const std::string &page, const char *what) {
        const xlcheck::Result r = xlcheck::CheckStream((const uint8_t *)page.data(), page.size());
        for (const std::string &e : r.errors)
            if (e.find(what) != std::string::npos)
                return true;
        return false;
    };
    const xlcheck::Op *image = nullptr, *delta = nullptr;
    for (const xlcheck::Op &op : page.ops) {
        if (op.name != "ReadImage")
            continue;
        if (!image && op.data.size() >= 128)
            image = &op;
        const xlcheck::Attr *mode = op.find(0x65);  // CompressMode
        if (!delta && mode && mode->v.integer(0) == 3)
            delta = &op;
    }
    ASSERT_NE(image, nullptr);
    ASSERT_NE(delta, nullptr);
    std::string noise = form;
    {
        std::mt19937 random(77);
        const size_t at = 224 + dataOf(*image) + (image->data.size() - 64) / 2;
        for (size_t i = 0; i < 64; i++)
            noise[at + i] = (char)(random() & 0xFF);
    }
    ASSERT_TRUE(faulty(noise.substr(224), "ReadImage")) << "the noise decodes";
    std::string flipped;
    for (size_t i = 0; i < delta->data.size() * 8 && flipped.empty(); i++) {
        std::string b = form;
        b[224 + dataOf(*delta) + i / 8] ^= (char)(0x80 >> (i % 8));
        if (faulty(b.substr(224), "malformed delta row"))
            flipped = b;
    }
    ASSERT_FALSE(flipped.empty());
    // One bit flipped where the grammar still reads: an operator byte made
    // another operator given attributes it does not take (SetFont made
    // SetClipMode), an attribute id made one the protocol does not have (the
    // last of a Text's), and a data-type tag made one of the same size that
    // the attribute does not take.  Each place found with the reader.
    auto first = [&](const char *name) {
        for (const xlcheck::Op &op : page.ops)
            if (op.name == name)
                return &op;
        return (const xlcheck::Op *)nullptr;
    };
    const xlcheck::Op *setFont = first("SetFont"), *text = first("Text");
    ASSERT_NE(setFont, nullptr);
    ASSERT_NE(text, nullptr);
    std::string fontFlipped = form;
    ASSERT_EQ((uint8_t)fontFlipped[224 + setFont->offset], 0x6F);
    fontFlipped[224 + setFont->offset] ^= 0x10;   // 0x7F SetClipMode
    std::string idFlipped = form;
    ASSERT_EQ((uint8_t)body[text->offset - 2], 0xF8);   // the id of its last attribute before it
    for (int bit = 0; bit < 8 && idFlipped == form; bit++) {
        const uint8_t id = (uint8_t)body[text->offset - 1] ^ (uint8_t)(1 << bit);
        if (!xlcheck::AttributeName(id))
            idFlipped[224 + text->offset - 1] = (char)id;
    }
    ASSERT_NE(idFlipped, form);
    std::string tagFlipped;
    for (const xlcheck::Op &op : page.ops)
        for (const xlcheck::Attr &a : op.attrs) {
            // uint16 and sint16 (alone, as a pair or a box) differ in one
            // bit and are read alike.
            const uint8_t other = a.v.tag ^ 0x02;
            if (tagFlipped.empty() && (a.v.tag & 0xCF) == 0xC1 &&
                !strchr(xlread::AttributeTags(a.id), (char)other)) {
                tagFlipped = form;
                tagFlipped[224 + a.v.offset] = (char)other;
            }
        }
    ASSERT_FALSE(tagFlipped.empty());
    const std::string atSetFont = "its page is garbled at byte " + std::to_string(224 + setFont->offset) + ")";
    struct Case {
        const char *what;
        std::string file;
        const char *why;
        bool named;  // the file's start still holds the form's name
    } const cases[] = {
        {"header size 0", "ZFO1" + Word(2) + Word(0) + form.substr(8), "damaged", true},
        {"header size 8", "ZFO1" + Word(2) + Word(8) + form.substr(8), "damaged", true},
        {"header size 0xFFFF", "ZFO1" + Word(2) + Word(0xFFFF) + form.substr(8), "damaged", true},
        {"version 1 with version 2's size", "ZFO1" + Word(1) + Word(224) + form.substr(8), "damaged", true},
        {"version 99", "ZFO1" + Word(99) + Word(224) + form.substr(8), "damaged", true},
        {"cut to 100 bytes", form.substr(0, 100), "damaged", true},
        {"the magic alone", "ZFO1", "damaged", false},
        {"empty", "", "no overlay form", false},
        {"another file", "%PDF-1.4\n" + body, "no overlay form", false},
        {"removed", "-", "cannot be opened", false},
        // The header whole, the page behind it not.
        {"the header alone", form.substr(0, 224), "holds no page", true},
        {"cut inside an operator, before its byte", form.substr(0, 224 + listed->offset), "its page is cut short",
         true},
        {"cut inside an operator's data", form.substr(0, 224 + dataAt + data->data.size() / 2),
         "its page is cut short", true},
        {"a data type garbled", garbled, "its page is garbled", true},
        {"bytes after the page", form + "\r\n%%EOF\r\n", "its page is garbled", true},
        // Where an operator ends: only the length the header records tells.
        {"cut where an operator ends", form.substr(0, 224 + listAt), "its page is cut short", true},
        {"64 random bytes in a picture's data", noise, "a picture's data on its page does not decode", true},
        {"a bit flipped in a delta row", flipped, "a picture's data on its page does not decode", true},
        {"SetFont made SetClipMode", fontFlipped, atSetFont.c_str(), true},
        {"a Text's attribute id made an unknown one", idFlipped, "its page is garbled at byte", true},
        {"a data-type tag made one the attribute does not take", tagFlipped, "its page is garbled at byte", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.file == "-")
            unlink(Path("letter.zfo").c_str());
        else
            Spit(Path("letter.zfo"), c.file);
        unlink(Path("job.prn").c_str());
        EXPECT_EQ(Run(print), 1);
        const std::string err = Slurp(Path("err"));
        EXPECT_NE(err.find("The overlay form "), std::string::npos) << err;
        EXPECT_NE(err.find("letter.zfo"), std::string::npos) << err;
        EXPECT_EQ(err.find("\"Letterhead\"") != std::string::npos, c.named) << err;
        EXPECT_NE(err.find(c.why), std::string::npos) << err;
        EXPECT_NE(err.find("The document was not printed"), std::string::npos) << err;
        EXPECT_FALSE(Exists(Path("job.prn")));
    }
}

// A form made while an output paper of another size is chosen keeps the
// page it was drawn on, the document's: printed again with the same
// settings, Letter pages fitted to A5, the form lies under each page at the
// page's own place and scale, as a form made without the output paper
// does, and its header names Letter.
TEST_F(OverlayForm, AFormMadeOnAnOutputPaperLiesUnderThePageAsItIsFitted)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state;
    Spit(Path("letter.page"), "text 20 20 \"Dear reader,\"\n");
    ASSERT_EQ(Run(prefs + " -e 'page \"Basic\"; select \"Output Paper Size\" \"A5\"; page \"Watermark/Overlay\"; "
                          "check \"Create...\"' >/dev/null 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    ASSERT_EQ(Run(host + " -q --form-file '" + Path("letter.zfo") + "' --form-name Letterhead '" + SAMPLE_PAGE +
                  "' 2>'" + Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    const std::string form = Slurp(Path("letter.zfo"));
    ASSERT_GT(form.size(), 224u);
    EXPECT_EQ(form.substr(80, 8), Word(2159) + Word(0) + Word(2794) + Word(0)) << "the header's paper is Letter";
    ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; uncheck \"Create...\"; check \"Overlay\"' >/dev/null 2>'" +
                  Path("err") + "'"),
              0)
        << Slurp(Path("err"));
    ASSERT_EQ(Run(host + " -q -o '" + Path("job.prn") + "' '" + Path("letter.page") + "' 2>'" + Path("err") + "'"), 0)
        << Slurp(Path("err"));
    const std::string job = Slurp(Path("job.prn"));
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    // The listing's placement operators, the form's (inside its PushGS ...
    // PopGS) and the page's after it.
    std::vector<std::string> form_, page;
    bool inForm = false, formDone = false;
    std::istringstream in(r.listing);
    for (std::string line; std::getline(in, line);) {
        const size_t op = line.find_first_not_of("0123456789abcdef");
        const std::string text = op == std::string::npos ? "" : line.substr(op + 2);
        if (text.rfind("PushGS", 0) == 0 && !formDone)
            inForm = true;
        if (text.rfind("SetPageOrigin", 0) == 0 || text.rfind("SetPageScale", 0) == 0)
            (inForm ? form_ : page).push_back(text);
        if (inForm && text.rfind("PopGS", 0) == 0)
            inForm = false, formDone = true;
    }
    EXPECT_EQ(form_, std::vector<std::string>({"SetPageOrigin PageOrigin=(99,327)",
                                               "SetPageScale PageScale=(0.6727,0.6727)"}))
        << r.listing;
    EXPECT_EQ(page, form_) << r.listing;
}

// A print with Create... ticked that makes no form leaves every form as it
// was, and one that makes a form writes it whole.  The form "Letterhead" is
// made from the sample document (a picture: a long page); then a short memo
// is printed with Create... ticked: the form's file dialog unanswered (no
// form: the letterhead's bytes unchanged, and the next overlay job prints
// it), answered with the letterhead's own file (the file holds the memo's
// page alone: the length its header records is its page's, and the overlay
// job prints the memo), with another file (both files whole), and with a
// name without its extension (the driver's dialog adds ".ZFO": printhost
// finds the form there).
TEST_F(OverlayForm, APrintThatMakesNoFormKeepsEveryForm)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state;
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state + " -q";
    Spit(Path("letter.page"), "text 20 20 \"Dear reader,\"\n");
    Spit(Path("memo.page"), "text 40 40 \"Memo\"\n");
    auto set = [&](const char *changes) {
        ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; " + changes + "' >/dev/null 2>'" + Path("err") + "'"),
                  0)
            << Slurp(Path("err"));
    };
    auto make = [&](const std::string &file, const char *name, const std::string &page) {
        return Run(host + " --form-file '" + Path(file) + "' --form-name " + name + " '" + page + "' 2>'" +
                   Path("err") + "'");
    };
    // A form file whose page is all there: the length its header records is
    // the length of the page behind it.
    auto whole = [](const std::string &f) {
        if (f.size() <= 224 || f.compare(0, 8, "ZFO1" + Word(2) + Word(224)) != 0)
            return false;
        uint32_t length = 0, check = 0;
        memcpy(&length, f.data() + 8, 4);
        memcpy(&check, f.data() + 12, 4);
        return check == ~length && length == f.size() - 224;
    };
    // The overlay job prints the page of the form given.
    auto printsUnder = [&](const std::string &form) {
        set("uncheck \"Create...\"; check \"Overlay\"");
        unlink(Path("job.prn").c_str());
        ASSERT_EQ(Run(host + " -o '" + Path("job.prn") + "' '" + Path("letter.page") + "' 2>'" + Path("err") + "'"), 0)
            << Slurp(Path("err"));
        const std::string job = Slurp(Path("job.prn"));
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        EXPECT_EQ(Count(r, "ExecStream"), 1u);
        EXPECT_NE(job.find(form.substr(224)), std::string::npos) << "the form's page is the overlay stream";
        set("uncheck \"Overlay\"; check \"Create...\"");
    };

    set("check \"Create...\"");
    ASSERT_EQ(make("letter.zfo", "Letterhead", SAMPLE_PAGE), 0) << Slurp(Path("err"));
    const std::string first = Slurp(Path("letter.zfo"));
    ASSERT_TRUE(whole(first));
    {
        SCOPED_TRACE("the form dialog unanswered");
        EXPECT_EQ(Run(host + " -o '" + Path("memo.prn") + "' '" + Path("memo.page") + "' 2>'" + Path("err") + "'"), 1);
        EXPECT_NE(Slurp(Path("err")).find("the driver sent nothing to print"), std::string::npos) << Slurp(Path("err"));
        EXPECT_TRUE(Slurp(Path("letter.zfo")) == first) << "the letterhead was written into";
        ASSERT_NO_FATAL_FAILURE(printsUnder(first));
    }
    std::string memo;
    {
        SCOPED_TRACE("the form dialog answered with the letterhead's file");
        ASSERT_EQ(make("letter.zfo", "Letterhead", Path("memo.page")), 0) << Slurp(Path("err"));
        memo = Slurp(Path("letter.zfo"));
        EXPECT_TRUE(whole(memo));
        EXPECT_LT(memo.size(), first.size());
        ASSERT_NO_FATAL_FAILURE(printsUnder(memo));
    }
    {
        SCOPED_TRACE("the form dialog answered with another file");
        ASSERT_EQ(make("other.zfo", "Other", SAMPLE_PAGE), 0) << Slurp(Path("err"));
        EXPECT_TRUE(whole(Slurp(Path("other.zfo"))));
        EXPECT_TRUE(Slurp(Path("letter.zfo")) == memo);
    }
    {
        SCOPED_TRACE("the form's file named without its extension");
        ASSERT_EQ(make("plain", "Plain", Path("memo.page")), 0) << Slurp(Path("err"));
        EXPECT_TRUE(whole(Slurp(Path("plain.ZFO"))));
        EXPECT_FALSE(Exists(Path("plain")));
        EXPECT_TRUE(Slurp(Path("letter.zfo")) == memo);
    }
}

namespace {

// A working file of the driver's (a form being written) under a folder.
bool WorkingFormFileIn(const std::string &folder)
{
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        for (char &c : name)
            c = (char)toupper((unsigned char)c);
        if (name.compare(0, 3, "ZFO") == 0 && name.size() > 7 && name.compare(name.size() - 4, 4, ".TMP") == 0)
            return true;
    }
    return false;
}

// The entries of the Overlay list as the Watermark/Overlay page shows them
// with Overlay ticked, in its order, each quoted and followed by a
// space.
std::string OverlayList(const std::string &prefs, const std::string &out)
{
    std::system((prefs + " --document --list -e 'page \"Watermark/Overlay\"; uncheck \"Create...\"; check "
                         "\"Overlay\"' >'" + out + "' 2>&1")
                    .c_str());
    const std::string all = Slurp(out);
    std::string entries;
    for (size_t at = all.find("\"Overlay\" = "), nl; at != std::string::npos; at = nl) {
        nl = all.find('\n', at);
        if (nl == std::string::npos ||
            (all.compare(nl + 1, 8, "      * ") != 0 && all.compare(nl + 1, 8, "      - ") != 0))
            break;
        ++nl;
        entries += all.substr(nl + 8, all.find('\n', nl) - nl - 8) + " ";
    }
    return entries;
}

}  // namespace

// A run that makes a form ended on the way, after the driver began the form
// in its working file and before it put it in the form's file: by SIGKILL
// (as a crash or the out-of-memory killer end it) into the file of an
// earlier form, into a new file, and into an earlier form's file of two
// names; and by SIGTERM.  The run is held in the middle of the form's page
// (its listing, --list, fills a pipe nobody reads) until the working file
// is there, then ended.  Every earlier form stays byte-identical at its
// path, one file under both names, and listed; no file is made at the new
// name, nothing is left beside the forms.
TEST_F(OverlayForm, ARunEndedWhileTheDriverWritesAFormLeavesEveryEarlierForm)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state + " -q";
    ASSERT_EQ(mkdir(Path("forms").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("elsewhere").c_str(), 0755), 0);
    Spit(Path("a.page"), "text 20 20 \"FORM A\"\n");
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += "text 20 " + std::to_string(10 + i % 200) + " \"line " + std::to_string(i) + "\"\n";
    Spit(Path("many.page"), many);
    ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; check \"Create...\"' >/dev/null 2>&1"), 0);
    for (const char *name : {"A", "H"})
        ASSERT_EQ(Run(host + " --form-file '" + Path(std::string("forms/") + name + ".zfo") + "' --form-name Form" +
                      name + " '" + Path("a.page") + "'"),
                  0);
    ASSERT_EQ(link(Path("forms/H.zfo").c_str(), Path("elsewhere/H.zfo").c_str()), 0);
    const std::string formA = Slurp(Path("forms/A.zfo")), formH = Slurp(Path("forms/H.zfo"));
    ASSERT_GT(formA.size(), 224u);

    const struct {
        const char *what, *file;
        int sig;
    } kEnds[] = {
        {"SIGKILL into the earlier form's file", "forms/A.zfo", SIGKILL},
        {"SIGKILL into a new file", "forms/N.zfo", SIGKILL},
        {"SIGKILL into a form's file of two names", "forms/H.zfo", SIGKILL},
        {"SIGTERM into the earlier form's file", "forms/A.zfo", SIGTERM},
    };
    int run = 0;
    for (const auto &e : kEnds) {
        SCOPED_TRACE(e.what);
        // A temporary folder of the run's own: what an ended run leaves
        // there is not taken for the next one's working file.
        const std::string tmp = Path("tmp" + std::to_string(++run));
        ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
        int out[2];
        ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
        fcntl(out[0], F_SETPIPE_SZ, 4096);
        const std::string args[] = {PRINTHOST_PATH, "--state", Path("state"), "--list", "--form-file", Path(e.file),
                                    "--form-name", "Ended", Path("many.page")};
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], 1);
            int err = open("/dev/null", O_WRONLY);
            dup2(err, 2);
            setenv("TMPDIR", tmp.c_str(), 1);
            std::vector<char *> argv;
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        int status = 0;
        bool ended = false, seen = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!(seen = WorkingFormFileIn(tmp)) && std::chrono::steady_clock::now() < until) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!ended) {
            kill(pid, e.sig);
            waitpid(pid, &status, 0);
        }
        close(out[0]);
        ASSERT_TRUE(seen) << "the driver's working file was never seen (the run " << (ended ? "ended" : "was held")
                          << ")";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.sig) << "status " << status;
        EXPECT_TRUE(Slurp(Path("forms/A.zfo")) == formA) << "A.zfo holds " << Slurp(Path("forms/A.zfo")).size()
                                                         << " bytes";
        EXPECT_TRUE(Slurp(Path("forms/H.zfo")) == formH) << "H.zfo holds " << Slurp(Path("forms/H.zfo")).size()
                                                         << " bytes";
        struct stat h1, h2;
        EXPECT_TRUE(stat(Path("forms/H.zfo").c_str(), &h1) == 0 && stat(Path("elsewhere/H.zfo").c_str(), &h2) == 0 &&
                    h1.st_ino == h2.st_ino)
            << "H.zfo's names are not one file";
        std::vector<std::string> names;
        for (const auto &f : std::filesystem::directory_iterator(Path("forms")))
            names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"A.zfo", "H.zfo"}));
    }
    EXPECT_EQ(OverlayList(prefs, Path("list")), "\"A.zfo (FormA)\" \"H.zfo (FormH)\" ") << Slurp(Path("list"));
}

// A form file named as it is not on the disk: without its extension beside
// the earlier form's formA.zfo ("formA"; the driver's dialog gives it
// ".ZFO"), and in other capitals ("FORMA.ZFO").  The printer's system, and
// the form list, do not tell names apart by case: the form is made in
// formA.zfo (no second file), printhost names that file, and the Overlay
// list shows it under that file with the new form's name.  A folder that
// holds two names of one file to them (formA.zfo and formA.ZFO, as the
// host allows) is refused, naming both, and neither is written.
TEST_F(OverlayForm, AFormFileNamedInOtherCapitalsOrWithoutItsExtensionIsTheFileThere)
{
    const std::string state = " --state '" + Path("state") + "'";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "'" + state + " --png-dir '" + dir + "'";
    const std::string host = std::string("'") + PRINTHOST_PATH + "'" + state;
    ASSERT_EQ(mkdir(Path("forms").c_str(), 0755), 0);
    Spit(Path("a.page"), "text 20 20 \"FORM A\"\n");
    Spit(Path("b.page"), "text 20 20 \"FORM B\"\n");
    ASSERT_EQ(Run(prefs + " -e 'page \"Watermark/Overlay\"; check \"Create...\"' >/dev/null 2>&1"), 0);
    ASSERT_EQ(Run(host + " -q --form-file '" + Path("forms/formA.zfo") + "' --form-name FormA '" + Path("a.page") +
                  "'"),
              0);
    const struct {
        const char *what, *named, *form;
    } kNames[] = {
        {"without its extension", "forms/formA", "NoExtension"},
        {"in other capitals", "forms/FORMA.ZFO", "Capitals"},
    };
    for (const auto &n : kNames) {
        SCOPED_TRACE(n.what);
        ASSERT_EQ(Run(host + " --form-file '" + Path(n.named) + "' --form-name " + n.form + " '" + Path("b.page") +
                      "' 2>'" + Path("err") + "'"),
                  0)
            << Slurp(Path("err"));
        EXPECT_EQ(Slurp(Path("err")), std::string("printhost: the first page is the overlay form \"") + n.form +
                                          "\" in " + Path("forms/formA.zfo") +
                                          " (nothing was sent to the printer)\n");
        std::vector<std::string> names;
        for (const auto &f : std::filesystem::directory_iterator(Path("forms")))
            names.push_back(f.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"formA.zfo"});
        EXPECT_NE(Slurp(Path("forms/formA.zfo")).find(n.form), std::string::npos) << "the form is not in formA.zfo";
        EXPECT_EQ(OverlayList(prefs, Path("list")), std::string("\"formA.zfo (") + n.form + ")\" ")
            << Slurp(Path("list"));
    }
    {
        SCOPED_TRACE("two names of one file to the printer");
        const std::string made = Slurp(Path("forms/formA.zfo"));
        Spit(Path("forms/formA.ZFO"), made);
        EXPECT_EQ(Run(host + " --form-file '" + Path("forms/formA") + "' --form-name Two '" + Path("b.page") +
                      "' 2>'" + Path("err") + "'"),
                  1);
        EXPECT_NE(Slurp(Path("err")).find("its folder holds formA."), std::string::npos) << Slurp(Path("err"));
        EXPECT_NE(Slurp(Path("err")).find("which the printer's system takes for one file"), std::string::npos)
            << Slurp(Path("err"));
        EXPECT_TRUE(Slurp(Path("forms/formA.zfo")) == made && Slurp(Path("forms/formA.ZFO")) == made);
    }
}
