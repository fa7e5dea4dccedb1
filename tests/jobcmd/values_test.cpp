// Placeholder values: outside texts can never end a PJL line or a quoted
// value; the middle-server answers; the families of words and numbers.
#include "jobcmdtest.h"

#include "pdplat/testapi.h"

#include <functional>
#include <string.h>

namespace {

using namespace jobtest;

// A strict reader of one PJL command line: "@PJL SET NAME=VALUE" ended by
// CR LF and nothing else, VALUE either a word without blanks and quotes or
// a quoted string without quotes; no control character anywhere else.
bool ReadPjlSetLine(const std::string &line, std::string *name, std::string *value, std::string *why)
{
    // Each failure uses the comma operator to store the reason in *why and return false; *name and
    // *value count only when the result is true.
    const std::string head = "@PJL SET ";
    if (line.compare(0, head.size(), head) != 0)
        return *why = "no @PJL SET", false;
    // The length test comes first so that the subtraction of head and line end below cannot wrap
    // around.
    if (line.size() < head.size() + 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)
        return *why = "not ended by CR LF", false;
    std::string body = line.substr(head.size(), line.size() - head.size() - 2);
    // The unsigned type keeps UTF-8 bytes from 0x80 up from looking like negative values below
    // 0x20. A second command inside the line is caught here by its CR or LF.
    for (unsigned char c : body)
        if (c < 0x20 || c == 0x7F)
            return *why = "control character inside the line", false;
    // The first '=' ends the name; later ones belong to the value.
    size_t eq = body.find('=');
    if (eq == std::string::npos || eq == 0)
        return *why = "no NAME=", false;
    *name = body.substr(0, eq);
    std::string v = body.substr(eq + 1);
    if (!v.empty() && v[0] == '"') {
        // A lone quote is both first and last character, so the length is tested as well as the
        // end.
        if (v.size() < 2 || v.back() != '"')
            return *why = "quoted value not closed at the end", false;
        v = v.substr(1, v.size() - 2);
        if (v.find('"') != std::string::npos)
            return *why = "a quote inside the quoted value", false;
    } else if (v.find_first_of(" \"") != std::string::npos) {
        return *why = "blank or quote in a word", false;
    }
    *value = v;
    return true;
}

// One placeholder under test, with the source word it answers to and the way to plant a text in
// the job. An empty set means that the test loop fills the field by comparing the name.
struct Outside {
    const char *name;
    const char *src;
    std::function<void(Job &, const std::string &)> set;
};

// Runs 18 placeholders with 9 texts and 2 character codes, 324 expansions, each in a fresh job.
// The reader accepts one line only, so a text that managed to close the quote or start a new
// command makes it fail.
TEST(Values, OutsideTextsMakeOneWellFormedPjlLine)
{
    CipherScope cipher;
    ASSERT_TRUE(cipher.ok);
    // The texts try line ends, a quote, one and two backslashes, a form feed and the PJL exit
    // sequence. The last one puts its quote and line end behind 1990 plain characters, so long
    // values are tried too.
    const std::string texts[] = {
        "a\rb", "a\nb", "a\"b", "a\\b", "a\\\\b", "a\fb", "\x1B%-12345X@PJL SET HOLD=OFF\r\n",
        "x\"\r\n@PJL SET ACCOUNTID=\"evil",
        std::string(1990, 'A') + "\"\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n",
    };
    // Widens byte by byte, which is enough for these ASCII texts. The pointer returned belongs to
    // keep and holds until keep is assigned again.
    auto wide16 = [](std::u16string &keep, const std::string &s) {
        keep.assign(s.begin(), s.end());
        return (const WCHAR *)keep.c_str();
    };
    // The job context holds bare pointers to this text and to the entry below, so both must
    // outlive the lambda that fills them. Being static, entry can also be used by a lambda without
    // captures.
    static std::u16string hostKeep;
    static JOBPERPAGE entry;
    // The lambdas run once per expansion on a new Job, so they set whatever the placeholder needs,
    // including the item or page index that selects the entry.
    std::vector<Outside> values = {
        {"JobName", "API", [](Job &j, const std::string &s) { j.SetDocName(std::u16string(s.begin(), s.end())); }},
        {"HostName", "API", [&](Job &j, const std::string &s) { j.ctx.pszHostName = wide16(hostKeep, s); }},
        {"DateStamp", "API", [](Job &j, const std::string &s) { SetText(j.ctx.szDateStamp, 27, s); }},
        {"DriverJobId", "Set", [](Job &j, const std::string &s) { SetText(j.ctx.szDriverJobId, 27, s); }},
        {"RecipientUserName", "Set",
         [](Job &j, const std::string &s) { SetWide(j.oem->szUserName, 81, std::u16string(s.begin(), s.end())); }},
        {"BoxFileName", "Set",
         [](Job &j, const std::string &s) { SetWide(j.oem->szBoxFileName, 31, std::u16string(s.begin(), s.end())); }},
        {"DepartmentName", "Set", nullptr},
        {"BoxNum", "Set", nullptr},
        {"SecurePrintId", "Set", nullptr},
        {"TreeDomainName", "Set", nullptr},
        {"ExpenseCode", "Set", nullptr},
        {"EmailAddress", "Set", nullptr},
        {"AccessNumber", "Set", nullptr},
        {"InterimScreenID", "Set", nullptr},
        {"InpControlID", "Set", [](Job &j, const std::string &s) {
             j.ctx.nMsItem = 0;
             SetText(j.oem->MSAuthInput.Item[0].szControlId, 32, s);
         }},
        {"SecPassword", "Set", [](Job &j, const std::string &s) {
             // The secret goes through the stored-password cipher first, so this row checks the
             // text after it has been deciphered again. It is cut to 60 characters before storing.
             StoreSecret(j.oem->bySecurePrintPass, &j.oem->nSecurePrintPassLen, s.substr(0, 60));
         }},
        {"InpStringValue", "Set", [](Job &j, const std::string &s) {
             MSAUTHITEM &it = j.oem->MSAuthInput.Item[0];
             it.nKind = 1;
             j.ctx.nMsItem = 0;
             // At most 380 bytes are copied into the zeroed 401, which leaves a zero after the
             // text and room for the enciphered form, written over it in place.
             BYTE buf[401] = {};
             memcpy(buf, s.data(), s.size() < 380 ? s.size() : 380);
             DWORD n = EncryptUIStringAes(NULL, buf, sizeof buf);
             ASSERT_GT(n, 0u);
             memcpy(it.Value.Text.byText, buf, sizeof buf);
             it.Value.Text.nTextLen = (SHORT)n;
         }},
        {"PPSParam", "Set", [](Job &j, const std::string &s) {
             entry = JOBPERPAGE();
             entry.nPrintType = 1;
             SetText(entry.szPages, sizeof entry.szPages, s);
             j.ctx.pPerPage = &entry;
             j.ctx.nPerPage = 1;
             j.ctx.nPerPageIndex = 0;
         }},
    };
    // An ASSERT that fails here ends the whole test, while a failed EXPECT goes on to the next
    // text.
    for (const Outside &v : values) {
        for (const std::string &t : texts) {
            for (const char *code : {"", "UTF8"}) {
                SCOPED_TRACE(std::string(v.name) + " " + code + " <" + t.substr(0, 40) + ">");
                Job j;
                if (v.set)
                    v.set(j, t);
                else if (!strcmp(v.name, "DepartmentName"))
                    SetText(j.oem->szDepartmentName, sizeof j.oem->szDepartmentName, t);
                else if (!strcmp(v.name, "BoxNum"))
                    SetText(j.oem->szBoxNum, sizeof j.oem->szBoxNum, t);
                else if (!strcmp(v.name, "SecurePrintId"))
                    SetText(j.oem->szSecurePrintId, sizeof j.oem->szSecurePrintId, t);
                else if (!strcmp(v.name, "TreeDomainName"))
                    SetText(j.oem->szTreeDomainName, sizeof j.oem->szTreeDomainName, t);
                else if (!strcmp(v.name, "ExpenseCode"))
                    SetText(j.oem->szExpenseCode, sizeof j.oem->szExpenseCode, t);
                else if (!strcmp(v.name, "EmailAddress"))
                    SetText(j.oem->szEmailAddress, sizeof j.oem->szEmailAddress, t);
                else if (!strcmp(v.name, "AccessNumber"))
                    SetText(j.oem->szAccessNumber, sizeof j.oem->szAccessNumber, t);
                else if (!strcmp(v.name, "InterimScreenID"))
                    SetText(j.oem->MSAuthInput.szInterimScreenId, 32, t);
                // For JobName and UTF8 the template reads "@PJL SET
                // X=\"%s{API(JobName),-1,UTF8,}\"\r\n", so the value stands inside quotes that the
                // template itself supplies.
                std::string tpl = "\"@PJL SET X=\\\"%s{" + std::string(v.src) + "(" + v.name + "),-1," + code +
                                  ",}\\\"\\r\\n\"";
                auto got = j.Expand(tpl);
                ASSERT_EQ(got.first, 1);
                std::string name, value, why;
                EXPECT_TRUE(ReadPjlSetLine(got.second, &name, &value, &why)) << why << ": " << got.second;
                EXPECT_EQ(name, "X");
                // Throwing a doubtful text away would also give a well-formed line, so the value
                // must keep something.
                EXPECT_FALSE(value.empty());
                // the backslash is kept as it is: only description texts
                // turn backslash pairs into line ends
                if (t == "a\\\\b" && strcmp(v.name, "PPSParam") != 0) {
                    EXPECT_EQ(value, "a\\\\b");
                }
                // The quote is replaced by an apostrophe, not removed, and the length stays 3.
                if (t == "a\"b" && strcmp(v.name, "PPSParam") != 0) {
                    EXPECT_EQ(value, "a'b");
                }
            }
        }
    }
}

TEST(Values, DescriptionTextsKeepTheBackslashRule)
{
    // a device text of the description with a backslash pair becomes CR LF
    Job j;
    // No count goes with the table, so the zeroed second row stands after the one real entry.
    OPTROW240 rows[2] = {};
    rows[0].cbSize = sizeof(OPTROW240);
    strcpy(rows[0].szKeyword, "Plain");
    rows[0].nId = 5;
    strcpy(rows[0].szText, "PLAIN\\\\X");
    j.fs->pMediaType = rows;
    // The setting picks the row by its nId, 5, and not by its position.
    j.oem->nMediaType = 5;
    // The C++ literal leaves two backslashes in the stored text, and that pair becomes CR LF. The
    // same pair in a document name or user field stays as it is.
    EXPECT_EQ(j.Expand("\"%s{Set(MediaType),-1,,}\"").second, "PLAIN\r\nX");
}

TEST(Values, SourceWordRules)
{
    Job j;
    j.oem->nCopies = 2;
    // The result and the text together tell two cases apart: 1 with an empty text is a line kept
    // with an empty value, 0 is a line dropped. Copies answers to Set, and asking for it through
    // API drops the line, but an unknown name just gives nothing.
    struct Row {
        const char *ph;
        int result;
        const char *line;
    } rows[] = {
        {"%s{Set(Copies),-1,,}", 1, "2"},
        {"%s{API(Copies),-1,,}", 0, ""},
        {"%s{Set(UserName),-1,,}", 0, ""},
        {"%s{API(JobNameCustom),-1,,}", 0, ""},
        {"%s{Set(JobNameCustom),-1,,}", 0, ""},
        {"%s{API(PPSInsertPage),-1,,}", 1, ""},
        {"%s{Set(NoSuchName),-1,,}", 1, ""},
        {"%s{API(NoSuchName),-1,,}", 1, ""},
        // a gate that is shut answers before the source word
        {"%s{API(PBMode),-1,,}", 1, ""},
        {"%s{API(ColAdj_CyanText),-1,,}", 1, ""},
        {"%s{API(ColAdj_Cyan),-1,,}", 0, ""},
        {"%s{API(JobName),-1,,}", 0, ""},  // an empty document name drops the line
    };
    // PBMode and ColAdj_CyanText depend on settings that are off in a fresh job, so they answer
    // empty with 1 even under the wrong source word. ColAdj_Cyan has no such gate and is dropped.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.ph);
        auto got = j.Expand(std::string("\"") + r.ph + "\"");
        EXPECT_EQ(got.first, r.result);
        EXPECT_EQ(got.second, r.line);
    }
}

// Expands one Set placeholder per row in a job where only the listed settings differ from the
// defaults. A setting that has no effect alone appears in two rows, with and without the flag it
// depends on, as Duplex 3 does with bBookletPrint.
TEST(Values, WordsAndNumbersTable)
{
    // The CP_Pattern rows show that the slots depend on each other. The list has eight places,
    // filled from the left and padded with OFF. A fixed stamp without copy protection still takes
    // the first place as OFF, so DATE moves to the second; without a stamp DATE comes first.
    struct Row {
        const char *name;
        // Paper sizes are held to the user range before they are converted. A width of 500 is
        // raised to the minimum of 900, and one of 5000 is lowered to 3000.
        std::function<void(Job &)> set;
        const char *want;
    } rows[] = {
        {"Duplex", [](Job &j) { j.oem->nDuplex = 1; }, "OFF"},
        {"Duplex", [](Job &j) { j.oem->nDuplex = 3; }, "OFF"},
        {"Duplex", [](Job &j) { j.oem->nDuplex = 3; j.fs->caps.bBookletPrint = 1; }, "ON"},
        {"Binding", [](Job &j) { j.oem->nBinding = 14; j.ctx.nAutoBinding = 15; }, "LEFT"},
        {"Binding", [](Job &j) { j.oem->nBinding = 5; }, "RIGHT"},
        {"Binding", [](Job &j) { j.oem->nBinding = 17; }, "TOP"},
        {"Staple", [](Job &j) { j.oem->bStaple = 1; j.oem->nStapleMode = 6; }, "ANY2POINT"},
        {"Staple", [](Job &j) { j.oem->bCenterStapleFold = 1; }, "CENTER"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 3; }, "4"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 1; }, "2"},
        // the codes that give the edge too print their holes as well
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 4; }, "2"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 8; }, "3"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 12; }, "4"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 0; j.oem->nPunchNum = 2; }, "OFF"},
        {"HolePunch", [](Job &j) { j.oem->bPunch = 1; j.oem->nPunchNum = 13; }, "OFF"},
        {"ImgShiftMFP_FrontH", [](Job &j) { j.oem->ImgShiftFronSide.nX = 25; }, "-25"},
        {"ImgShiftMFP_FrontH", [](Job &j) { j.oem->ImgShiftFronSide.nX = 25; j.oem->ImgShiftFronSide.byHShift = 1; }, "25"},
        {"ColAdj_Brightness", [](Job &j) { j.oem->nMonoBrightness = -3; }, "-3"},
        {"ColAdj_CyanText", [](Job &j) { j.oem->ColorAdjustMFP.EachText.Balance.nCyan = 4; }, ""},
        {"ColAdj_CyanText", [](Job &j) { j.oem->ColorAdjustMFP.nMatchSettings = 1; j.oem->ColorAdjustMFP.EachText.Balance.nCyan = 4; }, "4"},
        {"CustomPaperWidthI", [](Job &j) { j.ctx.cxOutSheet = 2100; j.fs->nUserWidthMin = 900; j.fs->nUserWidthMax = 3000; }, "8268"},
        {"CustomPaperHeightI", [](Job &j) { j.ctx.cyOutSheet = 2970; j.fs->nUserLengthMin = 1000; j.fs->nUserLengthMax = 4800; }, "11693"},
        {"CustomPaperWidthI", [](Job &j) { j.ctx.cxOutSheet = 500; j.fs->nUserWidthMin = 900; j.fs->nUserWidthMax = 3000; }, "3543"},
        {"CustomPaperWidthM", [](Job &j) { j.ctx.cxOutSheet = 5000; j.fs->nUserWidthMin = 900; j.fs->nUserWidthMax = 3000; }, "3000"},
        {"PBMode", [](Job &j) { j.oem->bPerfectBinding = 1; j.oem->nPBCoverMode = 3; }, "2IN1"},
        {"PBTray", [](Job &j) { j.oem->bPerfectBinding = 1; j.oem->nPBCoverTray = 10; }, "PITRAY2,NOSET,NOSET,NOSET"},
        {"CP_Pattern", [](Job &j) { auto &o = *j.oem; o.bStamp = 1; o.nStampType = 2; o.bCopyProtect = 1; o.bTimeDate = 1; o.nTimeFormat = 1; o.bSerialNo = 1; },
         "FIXED,DATE,TIME,SERIALNUMBER,OFF,OFF,OFF,OFF"},
        {"CP_Pattern", [](Job &j) { j.oem->bTimeDate = 1; }, "DATE,OFF,OFF,OFF,OFF,OFF,OFF,OFF"},
        {"CP_Pattern", [](Job &j) { j.oem->bStamp = 1; j.oem->nStampType = 2; j.oem->bTimeDate = 1; }, "OFF,DATE,OFF,OFF,OFF,OFF,OFF,OFF"},
        {"CP_Pattern2", [](Job &j) { auto &o = *j.oem; o.bStamp = 1; o.nStampType = 1; o.bTimeDate = 1; o.CP_DateTime.bTimeFormat = 1; o.bSerialNo = 1; o.bDistributionNumber = 1; o.bJobNumber = 1; },
         "ARBITRARY,DATE,TIME,SERIALNUMBER,NUMBERING,JOBID,OFF,OFF"},
        {"CP_PatIdx", [](Job &) {}, "0,0,0,0,0,0,0,0"},
        {"CP_Contrast", [](Job &j) { j.oem->nCPE_CP_Contrast = 2; }, "CONTRASTN"},
        {"CP_Contrast", [](Job &j) { j.oem->nCPE_CP_Contrast = 2; j.oem->bCompositeMethod = 1; }, "CONTRASTP2"},
        {"DPE_DateTimeTime", [](Job &j) { j.oem->DateTimePageNo.bDateTime = 1; j.oem->DPE_DateTime.wTimeFormat = 2; }, "OFF"},
        {"NumberingColor", [](Job &j) { j.oem->nNumberingColor = 2; }, "BLUE"},
        {"PublicUser", [](Job &) {}, "Public"},
        {"Chapter", [](Job &j) { SetText(j.oem->szChapterPage, 161, "9,3-5,4,1"); }, "1,3,4,5,9"},
        {"Chapter", [](Job &j) { SetText(j.oem->szChapterPage, 161, "1-2000000000"); }, nullptr},
        {"PPSIndex", [](Job &j) { j.ctx.nPerPageIndex = 0; }, "1"},
        {"PPSIndex3", [](Job &j) { j.ctx.nPerPageIndex = 1; }, "4"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + (r.want ? r.want : "(long)"));
        Job j;
        r.set(j);
        auto got = j.Expand(std::string("\"%s{Set(") + r.name + "),-1,,}\"");
        EXPECT_EQ(got.first, 1);
        if (r.want) {
            EXPECT_EQ(got.second, r.want);
        } else {
            // The range 1-2000000000 cannot be written out in full, so the list has to stop while
            // it still fits.
            EXPECT_LE(got.second.size(), 511u) << "a range never makes more than fits";
        }
    }
}

// Middle-server answers: stored with the AES form of the stored-password
// cipher, sent without conversion.
struct MiddleServer : ::testing::Test {
    // Declared before the job, so it is built first and destroyed last. There is no SetUp here,
    // and each test has to check cipher.ok itself before storing anything.
    CipherScope cipher;
    Job j;
    // Enciphers s in a zeroed copy of the field and then stores the whole field and the length.
    // The text must not be longer than cb. If enciphering fails, the ASSERT leaves this function
    // early, with field and length as they were.
    void Put(BYTE *field, size_t cb, SHORT *len, const std::string &s)
    {
        std::vector<BYTE> buf(cb, 0);
        memcpy(buf.data(), s.data(), s.size());
        DWORD n = EncryptUIStringAes(NULL, buf.data(), (DWORD)cb);
        ASSERT_GT(n, 0u);
        memcpy(field, buf.data(), cb);
        *len = (SHORT)n;
    }
    // Selects the item and expands one placeholder as UTF-8. An empty string can mean an empty
    // value or a dropped line, so callers that care pass result and look for 1 or 0.
    std::string Value(const char *name, int item, int *result = nullptr)
    {
        j.ctx.nMsItem = item;
        auto got = j.Expand(std::string("\"%s{Set(") + name + "),-1,UTF8,}\"");
        if (result)
            *result = got.first;
        return got.second;
    }
};

TEST_F(MiddleServer, ItemsKindsAndTimeZones)
{
    ASSERT_TRUE(cipher.ok);
    // The reference goes into the shared job, so later changes to the items are seen by the next
    // Value call.
    MSAUTHINPUT &in = j.oem->MSAuthInput;
    in.nItemCount = 3;
    in.Item[0].nKind = 2;
    Put(in.Item[0].Value.Number.byText, 17, &in.Item[0].Value.Number.nTextLen, "-42");
    // Kind 5 is the item that is to be skipped; it sits between two valid ones to show how
    // counting and numbering treat a gap.
    in.Item[1].nKind = 5;
    in.Item[2].nKind = 4;
    MSAUTHDATETIME &d = in.Item[2].Value.DateTime;
    d.nSubKind = 4;
    Put(d.byYear, 17, &d.nYearLen, "2026");
    Put(d.Month.byText, 17, &d.Month.nTextLen, "7");
    Put(d.ZoneHours.byText, 17, &d.ZoneHours.nTextLen, "-05");
    Put(d.ZoneMinutes.byText, 17, &d.ZoneMinutes.nTextLen, "30");

    // The skipped item is left out of the count, 3 - 1 = 2, but the others are not renumbered:
    // index 2 keeps the number 3.
    EXPECT_EQ(Value("InpControlCount", 0), "2");
    EXPECT_EQ(Value("InpControlNumber", 2), "3");
    EXPECT_EQ(Value("InpControlType", 0), "NUMERIC");
    int r = -1;
    EXPECT_EQ(Value("InpControlType", 1, &r), "");
    EXPECT_EQ(r, 0) << "a skipped item drops its line";
    // The digit is the sub-kind, 4 here; the sub-kind 7 set at the end has no word and drops the
    // line.
    EXPECT_EQ(Value("InpControlType", 2), "DATEANDTIME4");
    EXPECT_EQ(Value("InpNumericValue", 0), "-42");
    EXPECT_EQ(Value("InpToggleValue", 0), "true");
    EXPECT_EQ(Value("InpDateTimeYear", 2), "2026");
    // Month, zone hour and zone minute are brought to two digits, so "7" becomes "07".
    EXPECT_EQ(Value("InpDateTimeMonth", 2), "07");
    EXPECT_EQ(Value("InpDateTimeTZHour", 2), "-05");
    // The minutes are stored without a sign and take the one of the hours: "-05" and "30" give
    // "-30".
    EXPECT_EQ(Value("InpDateTimeTZMinute", 2), "-30");

    Put(d.ZoneHours.byText, 17, &d.ZoneHours.nTextLen, "+09");
    Put(d.ZoneMinutes.byText, 17, &d.ZoneMinutes.nTextLen, "0");
    // A plus sign is left out, and with no minus to pass on, the minute "0" becomes "00".
    EXPECT_EQ(Value("InpDateTimeTZHour", 2), "09");
    EXPECT_EQ(Value("InpDateTimeTZMinute", 2), "00");

    d.nSubKind = 7;
    EXPECT_EQ(Value("InpControlType", 2, &r), "");
    EXPECT_EQ(r, 0);
}

TEST_F(MiddleServer, RecipientAndDepartment)
{
    ASSERT_TRUE(cipher.ok);
    int r = -1;
    EXPECT_EQ(Value("RecipientUserName", 0, &r), "");
    EXPECT_EQ(r, 0) << "no authenticated user: the line is dropped";
    EXPECT_EQ(Value("DepartmentName", 0, &r), "");
    EXPECT_EQ(r, 1) << "no department: an empty value";
    // The name holds one character outside ASCII, U+00F6, which takes the two bytes C3 B6 in
    // UTF-8.
    SetWide(j.oem->szUserName, 81, u"J\u00f6rg");
    EXPECT_EQ(Value("RecipientUserName", 0), "J\xC3\xB6rg");
    // Stored enciphered, but the placeholder names no cipher, so the clear value comes out, with
    // its plus sign unchanged.
    StoreSecret(j.oem->byDepartmentPass, &j.oem->nDepartmentPassLen, "d3pt+pass");
    EXPECT_EQ(Value("DepartmentPassword", 0), "d3pt+pass");
}

} // namespace

namespace {

using namespace jobtest;

// The printing calls take LPWSTR, so this drops the const of a literal. It suits arguments that
// the callee just reads.
LPWSTR Wz(const char16_t *s) { return (LPWSTR)(const void *)s; }

// The user name: the calling thread's, or the spooler job's owner when the
// job is spooled by the local system account.
TEST(Values, UserNameFallsBackToTheJobOwnerUnderTheSystemAccount)
{
    // Printers and jobs left by earlier tests would otherwise mix with the ones made here.
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"PD Printer", u"USB001", u"PD Driver", TRUE));
    // The user must be set before StartDocPrinterW, because the job records its owner when it
    // starts. The rows below change the thread's user, and the job stays with this one.
    ASSERT_TRUE(PdSetUserSid(nullptr, Wz(u"M\u00e4rta")));
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(Wz(u"PD Printer"), &h, nullptr));
    DOC_INFO_1W di = {Wz(u"Report"), nullptr, Wz(u"RAW")};
    DWORD job = StartDocPrinterW(h, 1, (LPBYTE)&di);
    ASSERT_NE(job, 0u);

    // With either spelling of the system account the name comes from the job, whichever of the two
    // id fields holds it. "System" is taken as an ordinary user name and sent as it is.
    struct Row {
        const char16_t *thread;
        bool keptId;
        const char *want;
    } rows[] = {
        {u"M\u00e4rta", false, "M\xC3\xA4rta"},
        {u"SYSTEM", false, "M\xC3\xA4rta"},
        {u"system", true, "M\xC3\xA4rta"},  // the job id kept when the current one is 0
        {u"System", false, "System"},      // only the two spellings count
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.want);
        ASSERT_TRUE(PdSetUserSid(nullptr, Wz(r.thread)));
        Job j;
        // The owner lookup needs the printer handle as well as the job id. The id goes into one
        // field per row, and the other keeps its default.
        j.ctx.hPrinter = h;
        (r.keptId ? j.ctx.nJobIdKept : j.ctx.nJobId) = job;
        auto got = j.Expand("\"%s{API(UserName),-1,UTF8,}\"");
        EXPECT_EQ(got.first, 1);
        EXPECT_EQ(got.second, r.want);
    }
    // under the system account without a job: no name, the line is dropped
    Job j;
    j.ctx.hPrinter = h;
    ASSERT_TRUE(PdSetUserSid(nullptr, Wz(u"SYSTEM")));
    EXPECT_EQ(j.Expand("\"%s{API(UserName),-1,UTF8,}\"").first, 0);
    // a name cut inside a character by a small max
    ASSERT_TRUE(PdSetUserSid(nullptr, Wz(u"\u00e4\u00e4")));
    // The maximum counts bytes after conversion: the two characters make C3 A4 C3 A4, and 3 bytes
    // keep the first one and half of the second.
    EXPECT_EQ(j.Expand("\"%s{API(UserName),3,UTF8,}\"").second, "\xC3\xA4\xC3");

    // The job stays open until all lookups are done, since the spooler has to know it to name its
    // owner.
    EndDocPrinter(h);
    ClosePrinter(h);
    // The user name set above outlasts this test, so another one is put in its place for the tests
    // that follow.
    PdSetUserSid(nullptr, Wz(u"pduser"));
    PdSpoolReset();
}

} // namespace
