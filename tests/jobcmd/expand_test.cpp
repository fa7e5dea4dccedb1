// The template grammar: unquoting, placeholders, max, code and cipher
// words, "/OMIT", one line of at most 1,023 bytes.
#include "jobcmdtest.h"

#include <string.h>

namespace {

using namespace jobtest;

// Stands for no write at all, which the empty string from Job::Expand cannot tell apart from an
// empty line.
const std::string kNone = "<no line>";

struct Row {
    const char *what;
    std::string tpl;
    int result;
    std::string line;
};

// Builds one placeholder; Ph("Set", "Copies", "-1") gives %s{Set(Copies),-1,,}. The commas of
// empty code and cipher words stay, since the grammar wants all three.
std::string Ph(const std::string &src, const std::string &name, const std::string &max, const std::string &code = "",
               const std::string &cipher = "")
{
    return "%s{" + src + "(" + name + ")," + max + "," + code + "," + cipher + "}";
}

TEST(Expansion, GrammarTable)
{
    Job j;
    j.oem->nCopies = 3;
    std::string mail(100, 'm');
    SetText(j.oem->szEmailAddress, sizeof j.oem->szEmailAddress, mail);
    // 511 characters make the line limit easy to hit: two job names and an X are 1,023 bytes, and
    // one more letter makes 1,024.
    std::u16string doc(511, u'd');
    j.SetDocName(doc);
    const std::string d511(511, 'd');

    // A result of 1 without a line means that the template was understood and had nothing to send,
    // as with /OMIT or an empty text. A result of 0 means that it was refused, and then nothing is
    // written, not even the part before the bad placeholder. In the escapes row \x always takes
    // two characters and one that is no hex digit counts as 0, so \x4g becomes 0x40, the sign @,
    // and the g is used up.
    const Row rows[] = {
        {"UEL line: its percent sign is literal", "\"\\x1B%-12345X@PJL\\r\\n\"", 1, "\x1B%-12345X@PJL\r\n"},
        {"a percent sign before a placeholder leaves it raw", "\"100% " + Ph("Set", "Copies", "-1") + "\\r\\n\"", 1,
         "100% " + Ph("Set", "Copies", "-1") + "\r\n"},
        {"placeholder", "\"QTY=" + Ph("Set", "Copies", "-1") + "\\r\\n\"", 1, "QTY=3\r\n"},
        {"two placeholders", "\"" + Ph("Set", "Copies", "-1") + "," + Ph("Set", "Copies", "-1") + "\"", 1, "3,3"},
        {"escapes", "\"q\\\"\\\\\\n\\r\\x4g\\z\"", 1, "q\"\\\n\r@z"},
        {"no opening quote", "abc\"", 1, "abc"},
        {"escape cut at the end of the text", "\"ab\\x4", 1, "ab"},
        {"escape cut right after its x", "\"ab\\x", 1, "ab"},
        {"backslash last", "\"ab\\", 1, "ab"},
        {"the closing quote taken as a digit", "\"ab\\x4\"", 1, "ab@"},
        {"/OMIT with an empty value drops the line", "\"A=" + Ph("Set", "NobodyKnowsMe", "-1") + "\" /OMIT", 1, kNone},
        {"/OMIT with a value writes it", "\"A=" + Ph("Set", "Copies", "-1") + "\" /OMIT", 1, "A=3"},
        {"empty value without /OMIT", "\"A=" + Ph("Set", "NobodyKnowsMe", "-1") + ";\"", 1, "A=;"},
        {"/OMIT only behind the quote", "\"/OMIT " + Ph("Set", "NobodyKnowsMe", "-1") + "\"", 1, "/OMIT "},
        {"31-character name", "\"[" + Ph("Set", std::string(31, 'N'), "-1") + "]\"", 1, "[]"},
        {"32-character name is malformed", "\"[" + Ph("Set", std::string(32, 'N'), "-1") + "]\"", 0, kNone},
        {"max -1: the whole value", "\"" + Ph("Set", "EmailAddress", "-1") + "\"", 1, mail},
        {"max 0: empty", "\"<" + Ph("Set", "EmailAddress", "0") + ">\"", 1, "<>"},
        {"max 4", "\"" + Ph("Set", "EmailAddress", "4") + "\"", 1, "mmmm"},
        {"max with blank and sign", "\"" + Ph("Set", "EmailAddress", " +5") + "\"", 1, "mmmmm"},
        {"max of 4 digits is malformed", "\"" + Ph("Set", "EmailAddress", "1000") + "\"", 0, kNone},
        {"DES fixes max at 72 (no device cipher: sent in clear)", "\"" + Ph("Set", "EmailAddress", "5", "", "DES") + "\"", 1,
         std::string(72, 'm')},
        {"cipher word in any case", "\"" + Ph("Set", "EmailAddress", "5", "", "des") + "\"", 1, std::string(72, 'm')},
        {"settings name under API drops the line", "\"" + Ph("API", "Copies", "-1") + "\"", 0, kNone},
        {"API name under another word drops the line", "\"" + Ph("Set", "JobName", "-1") + "\"", 0, kNone},
        {"source word in any case", "\"" + Ph("api", "JobName", "3") + "\"", 1, "ddd"},
        {"no closing brace", "\"%s{Set(Copies),-1,,\"", 0, kNone},
        {"no closing parenthesis", "\"%s{Set(Copies,-1,,}\"", 0, kNone},
        {"two commas only", "\"%s{Set(Copies),-1,}\"", 0, kNone},
        {"1,023 bytes fit", "\"" + Ph("API", "JobName", "-1") + Ph("API", "JobName", "-1") + "X\"", 1, d511 + d511 + "X"},
        {"1,024 bytes overflow: dropped", "\"" + Ph("API", "JobName", "-1") + Ph("API", "JobName", "-1") + "XY\"", 0, kNone},
        {"empty template", "", 1, kNone},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // One job serves all rows, because Expand clears the collected lines before each template.
        auto got = j.Expand(r.tpl);
        EXPECT_EQ(got.first, r.result);
        // Whether a line was written is judged by the collector, not by the text, so an empty line
        // could not pass for a missing one.
        EXPECT_EQ(j.out.empty() ? kNone : got.second, r.line);
    }
    EXPECT_EQ(ExpandCommandTemplate(&j.ctx, nullptr), 0);
}

TEST(Expansion, CodeWordChoosesUtf8OrTheAnsiCodePage)
{
    // The word utf8x shows that the code word need not match exactly: lower case and a further
    // letter still choose UTF-8. In UTF-8 the name takes five bytes, so a max of 4 keeps only the
    // first half of its last letter.
    Job j;
    j.SetDocName(u"caf\u00e9");
    EXPECT_EQ(j.Expand("\"" + Ph("API", "JobName", "-1", "UTF8") + "\"").second, "caf\xC3\xA9");
    EXPECT_EQ(j.Expand("\"" + Ph("API", "JobName", "-1", "utf8x") + "\"").second, "caf\xC3\xA9");
    EXPECT_EQ(j.Expand("\"" + Ph("API", "JobName", "-1", "ANSI") + "\"").second, "caf\xE9");
    // max counts bytes: the UTF-8 sequence is cut
    EXPECT_EQ(j.Expand("\"" + Ph("API", "JobName", "4", "UTF8") + "\"").second, "caf\xC3");
}

TEST(Expansion, VariantsAreFoundByExactName)
{
    CmdFile f(CompileCommands("@file = PDCMDSET\n[PJL_StartCommand]\ngroup G\n  One = \"1\"\n  Two = \"2\"\n"));
    Job j(&f.set);
    const CMDVARIANT *v = FindCommandGroup(f.set.pStart, "G");
    ASSERT_NE(v, nullptr);
    // Of the four calls only Two and One match a variant, so the output is 21 in the order of the
    // calls; the other two write nothing and do not disturb the next one.
    EmitCommandVariant(&j.ctx, v, "Two");
    EmitCommandVariant(&j.ctx, v, "two");
    EmitCommandVariant(&j.ctx, v, "Three");
    EmitCommandVariant(&j.ctx, v, "One");
    EXPECT_EQ(j.All(), "21");
    // Group names are matched by case as well, unlike the section names of the file.
    EXPECT_EQ(FindCommandGroup(f.set.pStart, "g"), nullptr);
}

} // namespace
