// The strict check of a settings file from outside: the first faulty line
// and what is wrong with it.
#include "settingtest.h"
#include "stores/settingbundle.h"

using namespace settingtest;

namespace {

TEST(CheckSettingFile, NamesTheFirstFaultyLine)
{
    struct Case {
        const char *text;
        BOOL soft;
        DWORD line;
        const char *words; // null: the text passes
    } cases[] = {
        {"; only a comment\r\n\r\n[OEMDEV]\r\nnCopies=2\r\n", FALSE, 0, nullptr},
        {"nCopies=2\r\n[OEMDEV]", FALSE, 1, "before the first"},
        {"[OEMDEV]\r\nnCopies=65536", FALSE, 2, "out of range (0 to 65535)"},
        {"[OEMDEV]\r\nColorAdjustMFP.MatchAll.nBrightness=-129", FALSE, 2, "out of range (-128 to 127)"},
        {"[OEMDEV]\r\nColorAdjustMFP.MatchAll.nBrightness=-128\r\nbPassthruOff=-2147483648", FALSE, 0, nullptr},
        {"[OEMDEV]\r\nbPassthruOff=2147483648", FALSE, 2, "out of range"},
        {"[OEMDEV]\r\nnCopies=\"2\"", FALSE, 2, "not a whole number"},
        {"[OEMDEV]\r\nPTInfoAuto.szKey=\"0123456789012345678901234567890\"", FALSE, 0, nullptr},
        {"[OEMDEV]\r\nPTInfoAuto.szKey=\"01234567890123456789012345678901\"", FALSE, 2, "31 bytes at most"},
        {"[OEMDEV]\r\n=3", FALSE, 2, "without a key"},
        // Texts: closed, and only the escapes the reader knows.
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"a\\\\b\\\"c\\'d\\ne\\rf\"", FALSE, 0, nullptr},
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"abc", FALSE, 2, "no closing quote"},
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"", FALSE, 2, "no closing quote"},
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"abc\\\"", FALSE, 2, "no closing quote"},
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"a\\xb\"", FALSE, 2, "no known escape"},
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=abc\\", FALSE, 2, "lone backslash"},
        {"[OEMDEV]\r\n[Overlay]\r\nFormListNum=1\r\nForm1.szPath=\"C:\\\\f.zfo\"", TRUE, 0, nullptr},
        {"[OEMDEV]\r\n[Overlay]\r\nFormListNum=1\r\nForm1.szFname=\"A\"\r\nForm2.szFname=\"B\"", FALSE, 5,
         "beyond the count"},
        {"[Overlay]\r\nForm1.szFname=\"A\"", FALSE, 2, "beyond the count"},
        {"[Watermark_Order]\r\nWMOrderCnt=51", FALSE, 2, "can hold"},
        // An entry is read whole: one that lacks a key is refused by its first line.
        {"[OEMDEV]\r\n[InterSheet10]\r\nISPerPageNum=1\r\nISPerPage1.nStaple=-1\r\nTabPaper.nGap=4", FALSE, 4,
         "entry 1 has no ISPerPage1.szPageNumber (a file cut short?)"},
        {"[SourceTraySetting]\r\nPaperSize11=9", FALSE, 2, "at most"},
        {"[CustomPaper]\r\nPaperCount=1\r\nname1=\"Card\"\r\nimage1.left=5\r\n[OEMDEV]", FALSE, 3,
         "entry 1 has no width1"},
        // The record's own section is what a settings file is for.
        {"[DriverInfo]\r\nversionnum=1\r\n[Overlay]\r\nFormListNum=0", FALSE, 0, "no [OEMDEV] section"},
    };
    for (const Case &c : cases) {
        DocPtr d(Parse(U(c.text)));
        // Even the faulty texts must parse, an open quote included, because the verdict has to
        // come from CheckSettingSections.
        ASSERT_NE(d.p, nullptr) << c.text;
        SETTINGCHECK chk;
        BOOL ok = CheckSettingSections(d, c.soft, &chk);
        if (!c.words) {
            EXPECT_TRUE(ok) << c.text << " -> " << chk.nLine << ": " << chk.szMsg;
            // TRUE alone would not prove a clean pass, since ignored lines also return TRUE and
            // show up only in the warnings.
            EXPECT_EQ(chk.nWarnings, 0u) << c.text << " -> " << chk.szWarn;
            continue;
        }
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(chk.nLine, c.line) << c.text << " -> " << chk.szMsg;
        EXPECT_NE(std::string(chk.szMsg).find(c.words), std::string::npos) << c.text << " -> " << chk.szMsg;
    }
}

// What the reader ignores passes, each line named: a file of another
// driver version or merged by hand still reads.
TEST(CheckSettingFile, IgnoredLinesPassAndAreNamed)
{
    // Ignored content is not judged: nCopies=x passes as a repeated key or in a repeated section,
    // and ISPerPageNum=x in an unknown section gets no warning of its own. Form1.szPath is unknown
    // here because soft is FALSE; the test above accepts that key with soft TRUE.
    struct Case {
        const char *text;
        BOOL soft;
        const char *warnings; // the whole report
    } cases[] = {
        {"[OEMDEV]\r\nnCopies=2\r\nnCopies=3", FALSE, "line 3: [OEMDEV]: nCopies is given twice: the first is read, "
                                                      "this one ignored"},
        {"[OEMDEV]\r\nnCopies=2\r\nnCopies=x", FALSE, "line 3: [OEMDEV]: nCopies is given twice"}, // never read
        {"[OEMDEV]\r\n[Overlay]\r\n[OEMDEV]\r\nnCopies=x", FALSE,
         "line 3: section [OEMDEV] is given twice: the first is read, this one ignored"},
        {"[OEMDEV]\r\nPTInfoEach[10].szKey=\"x\"", FALSE, "line 2: [OEMDEV]: unknown key PTInfoEach[10].szKey ignored"},
        {"[OEMDEV]\r\n[Overlay]\r\nFormListNum=0\r\nForm1.szPath=\"C:\\\\f.zfo\"", FALSE,
         "line 4: [Overlay]: unknown key Form1.szPath ignored"},
        {"[OEMDEV]\r\n[InterSheet11]\r\nISPerPageNum=x\r\n[Future]\r\nk=v\r\n[Watermark_Order]\r\nWMOrderCnt=0\r\n"
         "WMOrder01.bPublic=1",
         FALSE,
         "line 2: unknown section [InterSheet11] ignored; line 4: unknown section [Future] ignored; "
         "line 8: [Watermark_Order]: unknown key WMOrder01.bPublic ignored"},
    };
    for (const Case &c : cases) {
        DocPtr d(Parse(U(c.text)));
        ASSERT_NE(d.p, nullptr) << c.text;
        SETTINGCHECK chk;
        EXPECT_TRUE(CheckSettingSections(d, c.soft, &chk)) << c.text << " -> " << chk.nLine << ": " << chk.szMsg;
        // Only the start of the report is compared, over the length of the expected text, so a row
        // may stop early as the second one does.
        EXPECT_EQ(std::string(chk.szWarn).compare(0, strlen(c.warnings), c.warnings), 0)
            << c.text << " -> " << chk.szWarn;
    }
    // Many ignored lines: the first are named and the rest counted.
    std::string many = "[OEMDEV]\r\n";
    for (int i = 0; i < 40; i++) many += "unknown" + std::to_string(i) + "=1\r\n";
    DocPtr d(Parse(U(many.c_str())));
    SETTINGCHECK chk;
    EXPECT_TRUE(CheckSettingSections(d, FALSE, &chk));
    EXPECT_EQ(chk.nWarnings, 40u);
    EXPECT_EQ(chk.nWarnLine, 2u);
    // The bounds leave open how many warnings fit into the text: at least one must be named and at
    // least one only counted.
    EXPECT_GT(chk.nWarnUnnamed, 0u);
    EXPECT_LT(chk.nWarnUnnamed, 40u);
}

TEST(CheckSettingFile, LoadingFindsBrokenUtf8AndNulByLine)
{
    PdSandboxReset();
    struct Case {
        // A std::string with an explicit length is needed for the NUL row: 10 bytes of heading
        // line, 9 of nCopies=1 and the NUL make 20. The last row comes to 10 + (64 MiB - 9) + 2,
        // three bytes over the limit. Rows with bad bytes and no final line end expect the
        // encoding message, so that fault is reported before "cut short".
        std::string bytes;
        DWORD line;
        const char *words;
    } cases[] = {
        {"\xEF\xBB\xBF[OEMDEV]\r\nnCopies=1\r\n", 0, nullptr},
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"\xE2\x82\"", 2, "broken"},     // truncated inside the text
        {"[OEMDEV]\r\nWmkInfo.szWmkStr=\"\xE2\x82", 2, "ends inside"},  // truncated at the end
        {"[OEMDEV]\r\n\r\nx=\xC0\xAF", 3, "not UTF-8"},                 // overlong
        {"[OEMDEV]\r\nx=\xED\xA0\x80", 2, "malformed"},                 // a surrogate
        {std::string("[OEMDEV]\r\nnCopies=1\0", 20), 2, "NUL"},
        {"\xEF\xBB\xBF", 0, "no settings"},
        {"[OEMDEV]\r\nnCopies=1\nbNup=1\r\n", 2, "LF alone"},
        {"[OEMDEV]\r\nnCopies=1\r\nbNup=1", 3, "cut short"},     // ends inside a line
        {"[OEMDEV]\r\nnCopies=1\r\nbNup=1\r", 3, "cut short"},
        {"[OEMDEV]\r\n" + std::string((64u << 20) - 9, ';') + "\r\n", 0, "larger than 64 MiB"},
    };
    for (const Case &c : cases) {
        PutFile(WSTR("C:\\c.txt"), c.bytes);
        SETTINGDOC *doc = nullptr;
        SETTINGCHECK chk;
        BOOL ok = LoadSettingDocChecked(WSTR("C:\\c.txt"), &doc, &chk);
        // Freed before the checks so that both outcomes release the document; the checks below
        // look only at the pointer value, and a refused file must have left it null.
        FreeSettingDoc(doc);
        if (!c.words) {
            EXPECT_TRUE(ok) << chk.szMsg;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(chk.nLine, c.line) << chk.szMsg;
        EXPECT_NE(std::string(chk.szMsg).find(c.words), std::string::npos) << chk.szMsg;
    }
}

} // namespace
