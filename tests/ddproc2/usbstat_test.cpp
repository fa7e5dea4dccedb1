// The USB device's status job: PDDEVDEP sends the raw PJL job through the
// spooler, a test thread answering at the printer's port reads it and
// writes the INI answer after a time of the virtual clock, and the answer
// becomes the status list; then the list's mapping to options and trays.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"

#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

const WCHAR kPort[] = u"USB001";
const WCHAR kPrinter[] = u"USB Printer";
// Well above 0, so that a time of 0 in AnswerLog can only mean that the step was not reached, and
// small enough for the DWORD the clock takes.
const ULONGLONG kStart = 1000000;

std::u16string Wide(const std::string &s) { return std::u16string(s.begin(), s.end()); }

// What the answering thread saw and did.
struct AnswerLog {
    std::string job;
    // Set once a job has the expected form, before the folder check; empty means that no such job
    // came.
    std::string path;
    ULONGLONG takenAt = 0, answeredAt = 0;
    // True for a well-formed job whose path fails the folder check; a malformed job leaves it
    // false.
    bool refused = false;
};

// The device side of the port: takes one job, checks that it names a file
// directly inside the temp folder (a job may name any path, and the answer
// must not land anywhere else), and writes the answer after delayMs of the
// virtual clock.
void Answer(std::string ini, DWORD delayMs, AnswerLog *log)
{
    DWORD job = 0;
    // The wait has a limit, so a test whose job never arrives still gets through its join.
    if (!PdTestThreadWaitPost(kPort, &job, 20000))
        return;
    const BYTE *data = nullptr;
    size_t cb = 0;
    if (PdGetJobBytes(job, &data, &cb))
        log->job.assign((const char *)data, cb);
    log->takenAt = GetTickCount64();
    // The blank after the first @PJL belongs to the job; the text is compared byte for byte up to
    // the opening quote of the path.
    const std::string head = "\x1b%-12345X@PJL \r\n@PJL INFO VTOPTSTATUS\r\n@PJL COMMENT = \"";
    // The path ends at the first quote followed by a line end after the head. For a job shorter
    // than the head the search starts past its end and gives npos.
    size_t end = log->job.find("\"\r\n", head.size());
    if (log->job.compare(0, head.size(), head) != 0 || end == std::string::npos)
        return;
    log->path = log->job.substr(head.size(), end - head.size());
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    std::string name = log->path.substr(std::min(log->path.size(), (size_t)n));
    // n is tested first because temp holds nothing usable when GetTempPathA fails. A separator or
    // .. in the name would lead out of the folder even where the prefix matches.
    if (n == 0 || log->path.compare(0, n, temp) != 0 || name.empty() || name.find('\\') != std::string::npos ||
        name.find('/') != std::string::npos || name.find("..") != std::string::npos) {
        log->refused = true;
        return;
    }
    if (delayMs && !PdTestThreadWaitClock(log->takenAt + delayMs, 20000))
        return;
    log->answeredAt = GetTickCount64();
    char unixPath[1024];
    // The temporary stream is flushed and closed at the end of its statement, before the thread
    // ends.
    if (PdToLinuxPath(Wide(log->path).c_str(), unixPath, sizeof unixPath))
        std::ofstream(unixPath) << ini;
}

const char kAnswer[] = "[PrinterStatus]\r\n"
                       "MODEL=VT-C4500SERIES\r\n"
                       "MACHINEPHASE=2.0\r\n"
                       "TYPE=MFP\r\n"
                       "DUPLEXUNIT=ENABLE\r\n"
                       "TRAY1PAPERSIZE=A4\r\n"
                       "TRAY1PAPERDIRECTION=LEF\r\n"
                       "TRAY1PAPERTYPE=PAPER\r\n";

// Gives each test a fresh queue, a virtual clock at kStart and one thread that plays the device.
// Ask blocks the test thread until the module is done, so the device has to run on answerer_,
// started beforehand.
class UsbStatusJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSpoolReset();
        PdRegistryReset();
        PdSandboxReset();
        PdSetDriverDir(DDPROC2_DRV);
        h_ = LoadLibraryW(u"PDDEVDEP.DLL");
        ASSERT_NE(h_, nullptr);
        api_.missing = PdBindExports(h_, PddevdepApi::Names(), PddevdepApi::kCount, &api_);
        ASSERT_NE(api_.DDProc_GetPrinterStatus_USB, nullptr);
        ASSERT_TRUE(PdAddPrinter(kPrinter, kPort, u"PD Driver", TRUE));
        ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &printer_, nullptr));
        PdSetVirtualClock(TRUE, (DWORD)kStart);
        PdSetPortAnswerer(kPort, TRUE);
    }
    void TearDown() override
    {
        // Comes first because the thread writes to log_ and uses the port and the clock, and
        // because destroying a joinable std::thread ends the process. A failed ASSERT can leave a
        // test before its own join.
        if (answerer_.joinable())
            answerer_.join();
        PdSetPortAnswerer(kPort, FALSE);
        PdSetVirtualClock(FALSE, 0);
        PdSetWritePrinterFailAfter((SIZE_T)-1);
        if (printer_)
            ClosePrinter(printer_);
        if (h_)
            FreeLibrary(h_);
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    void StartAnswerer(const std::string &ini, DWORD delayMs)
    {
        // The text is copied into the thread but log_ is shared by pointer. The previous thread
        // must have been joined, since assigning over a joinable one ends the process.
        answerer_ = std::thread(Answer, ini, delayMs, &log_);
    }
    PRNSTATUSLIST *Ask() { return api_.DDProc_GetPrinterStatus_USB(printer_); }
    static bool Exists(const std::string &winPath)
    {
        char unixPath[1024];
        return PdToLinuxPath(Wide(winPath).c_str(), unixPath, sizeof unixPath) && std::filesystem::exists(unixPath);
    }

    HMODULE h_ = NULL;
    HANDLE printer_ = NULL;
    PddevdepApi api_{};
    std::thread answerer_;
    AnswerLog log_;
};

std::vector<std::pair<std::string, std::string>> Entries(const PRNSTATUSLIST *list)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (ULONGLONG i = 0; i < list->nCount; i++)
        out.emplace_back(list->pEntries[i].szKey, list->pEntries[i].szValue);
    return out;
}

TEST_F(UsbStatusJob, TheAnswerIsTakenWhenItComesWithinFiveAttempts)
{
    // delay of the answer -> virtual time the call took (the attempts are one
    // second apart)
    const struct {
        DWORD delay;
        // The attempts fall at 0, 1000, 2000, 3000 and 4000 after kStart, so an answer delayed by
        // 4000 is just in time for the last.
        ULONGLONG waited;
    } cases[] = {{0, 0}, {2000, 2000}, {4000, 4000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.delay);
        log_ = AnswerLog();
        PdSetVirtualClock(TRUE, (DWORD)kStart);
        StartAnswerer(kAnswer, c.delay);
        PRNSTATUSLIST *list = Ask();
        // Joined before any field of log_ is read, which the thread may still be writing.
        answerer_.join();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(GetTickCount64() - kStart, c.waited);
        EXPECT_EQ(log_.answeredAt - kStart, (ULONGLONG)c.delay);
        // Every key of the section in file order.
        std::vector<std::pair<std::string, std::string>> expected = {
            {"MODEL", "VT-C4500SERIES"}, {"MACHINEPHASE", "2.0"},   {"TYPE", "MFP"},
            {"DUPLEXUNIT", "ENABLE"},    {"TRAY1PAPERSIZE", "A4"}, {"TRAY1PAPERDIRECTION", "LEF"},
            {"TRAY1PAPERTYPE", "PAPER"}};
        EXPECT_EQ(Entries(list), expected);
        // The entries start right behind the 16-byte header in the same block; StatusList builds
        // its lists to the same layout.
        EXPECT_EQ((BYTE *)list->pEntries, (BYTE *)list + 16);
        EXPECT_TRUE(api_.DDProc_IsSupportModel_USB(nullptr, list));
        api_.DDProc_DeletePrinterStatus_USB(list);
        // The answer file is gone.
        EXPECT_FALSE(Exists(log_.path)) << log_.path;
    }
    api_.DDProc_DeletePrinterStatus_USB(nullptr);
}

TEST_F(UsbStatusJob, TheJobAsksForTheStatusIntoAFreshTempFile)
{
    // With KEEPPRINTEDJOBS the job stays in the queue after printing, which the job count and
    // GetJobW below rely on.
    ASSERT_TRUE(PdSetPrinterStatus(kPrinter, 0, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS));
    StartAnswerer(kAnswer, 0);
    PRNSTATUSLIST *list = Ask();
    answerer_.join();
    ASSERT_NE(list, nullptr);
    api_.DDProc_DeletePrinterStatus_USB(list);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The name GetTempFileNameA gave: the temp folder, "dat", four hex digits.
    ASSERT_EQ(log_.path.size(), strlen(temp) + 11) << log_.path;
    EXPECT_EQ(log_.path.compare(0, strlen(temp), temp), 0);
    EXPECT_EQ(log_.path.substr(strlen(temp), 3), "dat");
    EXPECT_TRUE(strcasecmp(log_.path.substr(log_.path.size() - 4).c_str(), ".tmp") == 0) << log_.path;
    // The path is put in from the job itself, so this comparison covers the framing around it; the
    // path was checked above.
    std::string expected = "\x1b%-12345X@PJL \r\n@PJL INFO VTOPTSTATUS\r\n@PJL COMMENT = \"" + log_.path +
                           "\"\r\n\x1b%-12345X";
    EXPECT_EQ(log_.job, expected);
    // One raw job, ended, by its name.
    ASSERT_EQ(PdGetJobCount(), 1u);
    DWORD id = PdGetJobId(0);
    EXPECT_NE(PdGetJobStatus(id) & JOB_STATUS_PRINTED, 0u);
    BYTE buf[4096];
    DWORD needed = 0;
    ASSERT_TRUE(GetJobW(printer_, id, 1, buf, sizeof buf, &needed));
    const JOB_INFO_1W *info = (const JOB_INFO_1W *)buf;
    EXPECT_EQ(std::u16string(info->pDocument), u"Printer Configuration");
    EXPECT_EQ(std::u16string(info->pDatatype), u"RAW");
}

TEST_F(UsbStatusJob, NoAnswerWithinFiveSecondsIsNoList)
{
    StartAnswerer(kAnswer, 6000);
    EXPECT_EQ(Ask(), nullptr);
    // Five attempts one second apart.
    EXPECT_EQ(GetTickCount64() - kStart, 4000u);
    EXPECT_EQ(log_.answeredAt, 0u);
    // The late answer comes after the call gave up and is not read.
    Sleep(2000);
    // The sleep moved the virtual clock from 4000 to 6000 after kStart, which releases the thread;
    // without it the join would last until the thread's own wait ran out.
    answerer_.join();
    EXPECT_EQ(log_.answeredAt - kStart, 6000u);
    EXPECT_TRUE(Exists(log_.path));
}

TEST_F(UsbStatusJob, TheSpoolerRefusingTheJobIsNoList)
{
    // The write fails: the job is ended and nobody is waited for.
    PdSetWritePrinterFailAfter(10);
    StartAnswerer(kAnswer, 0);
    EXPECT_EQ(Ask(), nullptr);
    answerer_.join();
    EXPECT_TRUE(log_.path.empty());
    EXPECT_EQ(GetTickCount64(), kStart);
    // The limit is lifted so that the next call can fail on the handle alone.
    PdSetWritePrinterFailAfter((SIZE_T)-1);
    // No document can be started on a handle that is not a printer's.
    EXPECT_EQ(api_.DDProc_GetPrinterStatus_USB((HANDLE)0x1234), nullptr);
}

TEST_F(UsbStatusJob, TheAnswerIsReadWithinItsLimits)
{
    // A key name longer than its field, a value longer than its field, an
    // empty value and a section of its own afterwards.
    std::string longKey(300, 'K'), longValue(400, 'v');
    // MODEL=X under [Other] must not reach the list; the four expected entries all come from
    // [PrinterStatus].
    std::string ini = "[Other]\r\nMODEL=X\r\n[PrinterStatus]\r\nMODEL=VT-C3500SERIES\r\n" + longKey + "=1\r\nLONG=" +
                      longValue + "\r\nEMPTY=\r\n";
    StartAnswerer(ini, 0);
    PRNSTATUSLIST *list = Ask();
    answerer_.join();
    ASSERT_NE(list, nullptr);
    auto e = Entries(list);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0], std::make_pair(std::string("MODEL"), std::string("VT-C3500SERIES")));
    // A 300-character name is expected cut to 255, and its value still belongs to it.
    EXPECT_EQ(e[1].first, longKey.substr(0, 255));
    EXPECT_EQ(e[1].second, "1");
    EXPECT_EQ(e[2].second, longValue.substr(0, 255));
    EXPECT_EQ(e[3], std::make_pair(std::string("EMPTY"), std::string()));
    api_.DDProc_DeletePrinterStatus_USB(list);

    // An empty section: a list without entries that no model check passes.
    log_ = AnswerLog();
    StartAnswerer("[PrinterStatus]\r\n", 0);
    list = Ask();
    answerer_.join();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->nCount, 0u);
    EXPECT_FALSE(api_.DDProc_IsSupportModel_USB(nullptr, list));
    OPTREQITEM item = {};
    strcpy(item.szKeyword, "OpHDD");
    EXPECT_FALSE(api_.DDProc_OptionRequest_USB(nullptr, list, 1, &item));
    api_.DDProc_DeletePrinterStatus_USB(list);

    // More keys than an answer can have: refused before anything is sized.
    log_ = AnswerLog();
    std::string many = "[PrinterStatus]\r\n";
    for (int i = 0; i < 1100; i++)
        many += "K" + std::to_string(i) + "=1\r\n";
    StartAnswerer(many, 0);
    // 1100 keys give null and not a shortened list; the answer file is still expected to be
    // removed.
    EXPECT_EQ(Ask(), nullptr);
    answerer_.join();
    EXPECT_FALSE(Exists(log_.path));
}

TEST_F(UsbStatusJob, TheStandInAnswersOnlyIntoTheTempFolder)
{
    // A raw job of anybody naming a file elsewhere gets no answer there.
    StartAnswerer(kAnswer, 0);
    DOC_INFO_1W di = {(LPWSTR)u"Printer Configuration", nullptr, (LPWSTR)u"RAW"};
    ASSERT_NE(StartDocPrinterW(printer_, 1, (LPBYTE)&di), 0u);
    // The path begins like a temp path and climbs out with .., so comparing the prefix alone would
    // not stop it where the temp folder is C:\Windows\Temp.
    std::string job = "\x1b%-12345X@PJL \r\n@PJL INFO VTOPTSTATUS\r\n@PJL COMMENT = \"C:\\Windows\\Temp\\..\\win.ini\"\r\n"
                      "\x1b%-12345X";
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer_, &job[0], (DWORD)job.size(), &written));
    ASSERT_TRUE(EndDocPrinter(printer_));
    answerer_.join();
    // refused is set after the form check, so the job was read as valid and turned down for its
    // path.
    EXPECT_TRUE(log_.refused);
    EXPECT_FALSE(Exists("C:\\Windows\\win.ini"));
}

// ---- the list mapped to options and trays -----------------------------------

// A status list of these keys, as the module builds it.
class StatusList {
public:
    // Needs no spooler: one zeroed block holds the 16-byte header and then the entries, 16 + n *
    // sizeof(PRNSTATUSENTRY) bytes.
    explicit StatusList(const std::vector<std::pair<std::string, std::string>> &keys)
        : mem_(16 + keys.size() * sizeof(PRNSTATUSENTRY))
    {
        list_ = (PRNSTATUSLIST *)mem_.data();
        list_->pEntries = (PRNSTATUSENTRY *)(mem_.data() + 16);
        list_->nCount = keys.size();
        for (size_t i = 0; i < keys.size(); i++) {
            // At most 255 characters are copied over zeroed memory, so longer text is cut and
            // still ends in a zero.
            strncpy(list_->pEntries[i].szKey, keys[i].first.c_str(), 255);
            strncpy(list_->pEntries[i].szValue, keys[i].second.c_str(), 255);
        }
    }
    PRNSTATUSLIST *get() { return list_; }

private:
    std::vector<BYTE> mem_;
    // Points into mem_, so it is valid as long as this object, and a copy would still point at the
    // original's block.
    PRNSTATUSLIST *list_;
};

// Calls the mapping functions on hand-built lists, with a null printer handle, so it needs no
// queue, clock or thread.
class UsbStatusMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(DDPROC2_DRV);
        h_ = LoadLibraryW(u"PDDEVDEP.DLL");
        ASSERT_NE(h_, nullptr);
        api_.missing = PdBindExports(h_, PddevdepApi::Names(), PddevdepApi::kCount, &api_);
    }
    void TearDown() override
    {
        if (h_)
            FreeLibrary(h_);
        PdSetDriverDir(PD_BIN_DIR);
    }
    HMODULE h_ = NULL;
    PddevdepApi api_{};
};

TEST_F(UsbStatusMapping, OptionRulesTakeTheFirstRuleWhoseKeysHoldTheirValues)
{
    // An empty answer stands for an option no rule answers. Option names are matched without
    // regard to case (opduplex), values with it (mfp, enable). MEMCARD=ENABLE with MEMCARDSIZE=256
    // gives EnaOpMemoryCard1 and not the CNG answer of the size alone, which shows that the
    // earlier rule wins.
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        const char *option;
        const char *answer;
    } cases[] = {
        {{{"MACHINEPHASE", "1.0"}}, "OpMachinePhase", "OpMPhase1"},
        {{{"MACHINEPHASE", "2.0"}}, "OpMachinePhase", "OpMPhase2"},
        {{{"MACHINEPHASE", "2.5"}}, "OpMachinePhase", "OpMPhase3"},
        {{{"MACHINEPHASE", "9.9"}}, "OpMachinePhase", "OpMPhase3"},
        {{}, "OpMachinePhase", "OpMPhase3"},
        {{}, "OpMachine", "OpMachine1"},
        {{{"TYPE", "MFP"}}, "OpBody", "OpBodyMFP"},
        {{{"TYPE", "PRINTER"}}, "OpBody", "OpBodyPrinter"},
        {{{"TYPE", "FAX"}}, "OpBody", ""},
        {{{"TYPE", "mfp"}}, "OpBody", ""},
        {{{"RAMSIZE", "512"}}, "OpMemory", "512MB"},
        {{{"RAMSIZE", "500"}}, "OpMemory", ""},
        {{{"MEMCARD", "ENABLE"}, {"MEMCARDSIZE", "256"}}, "OpMemoryCard1", "EnaOpMemoryCard1"},
        {{{"MEMCARDSIZE", "256"}}, "OpMemoryCard1", "EnaOpMemoryCard1CNG"},
        {{{"MEMCARDSIZE", "1024"}}, "OpMemoryCard1", "EnaOpMemoryCard1COK"},
        {{{"MEMCARD", "DISABLE"}}, "OpMemoryCard1", "DisOpMemoryCard1"},
        {{}, "OpMemoryCard1", "DisOpMemoryCard1"},
        {{{"HDD", "ENABLE"}}, "OpHDD", "EnaOpHDD"},
        {{{"HDD", "enable"}}, "OpHDD", "DisOpHDD"},
        {{}, "OpManualFeed", "EnaOpManualFeed"},
        {{{"DUPLEXUNIT", "ENABLE"}}, "opduplex", "EnaOpDuplex"},
        {{}, "OpDuplex", "DisOpDuplex"},
        {{{"INTRAY", "ENABLE"}}, "OpInTrayUnit", "EnaOpInTrayUnit"},
        {{{"INTRAY", "PF-702"}}, "OpInTrayUnit", "OpInTrayUnit2"},
        {{{"INTRAY", "PF-799"}}, "OpInTrayUnit", "DisOpInTrayUnit"},
        {{{"OUTTRAY", "FS-801+OT-601"}}, "OpOutTrayUnit", "OpOutTrayUnit2"},
        {{{"OUTTRAY", "JS-901"}}, "OpOutTrayUnit", "OpOutTrayUnit4"},
        {{{"MAILBIN", "ENABLE"}}, "OpMailBinKit", "EnaOpMailBinKit"},
        {{{"PUNCHKIT", "PK-501(3H)"}}, "OpPunchKit", "OpPunchKit5"},
        {{{"PUNCHKIT", "PK-502(4H)"}}, "OpPunchKit", "OpPunchKit3"},
        {{{"PUNCHKIT", "PK-502"}}, "OpPunchKit", "DisOpPunchKit"},
        {{{"SADDLEKIT", "ENABLE"}}, "OpSaddleKit", "EnaSaddleKit"},
        {{}, "OpFinisher", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option + std::string(" ") + (c.keys.empty() ? "" : c.keys[0].first + "=" + c.keys[0].second));
        auto keys = c.keys;
        // Put in so that the list passes the model check, without which the call gives FALSE and
        // no rule is tried.
        keys.insert(keys.begin(), {"MODEL", "VT-C5500SERIES"});
        StatusList list(keys);
        OPTREQITEM item;
        memset(&item, 0, sizeof item);
        strcpy(item.szKeyword, c.option);
        // A mark that the module must overwrite: an expected empty answer would otherwise pass on
        // untouched memory.
        strcpy(item.szAnswer, "x");
        ASSERT_TRUE(api_.DDProc_OptionRequest_USB(nullptr, list.get(), 1, &item));
        EXPECT_STREQ(item.szAnswer, c.answer);
    }
}

TEST_F(UsbStatusMapping, TheModelCheckComesFirst)
{
    // MODEL may stand at any place, but its name and value must match in case, and VT-C3520 shows
    // that a similar name is not enough.
    struct Case {
        std::vector<std::pair<std::string, std::string>> keys;
        BOOL supported;
    } cases[] = {
        {{{"MODEL", "VT-C3500SERIES"}}, TRUE},
        {{{"TYPE", "MFP"}, {"MODEL", "VT-C4500SERIES"}}, TRUE},
        {{{"model", "VT-C3500SERIES"}}, FALSE},
        {{{"MODEL", "vt-c3500series"}}, FALSE},
        {{{"MODEL", "VT-C3520"}}, FALSE},
        {{}, FALSE},
    };
    for (const Case &c : cases) {
        StatusList list(c.keys);
        EXPECT_EQ(api_.DDProc_IsSupportModel_USB(nullptr, list.get()), c.supported);
        OPTREQITEM item;
        memset(&item, 0, sizeof item);
        strcpy(item.szKeyword, "OpHDD");
        strcpy(item.szAnswer, "x");
        EXPECT_EQ(api_.DDProc_OptionRequest_USB(nullptr, list.get(), 1, &item), c.supported);
        // For an unsupported model the mark x stays, so the answer is not touched at all.
        EXPECT_STREQ(item.szAnswer, c.supported ? "DisOpHDD" : "x");
        TRAYSTATUS tray;
        memset(&tray, 0, sizeof tray);
        strcpy(tray.szTray, "InTray1");
        EXPECT_EQ(api_.DDProc_InputTrayStatus_USB(nullptr, list.get(), 1, &tray), c.supported);
        EXPECT_EQ(tray.dwReserved, c.supported ? 1u : 0u);
        // Nothing asked: TRUE for a supported device.
        EXPECT_EQ(api_.DDProc_OptionRequest_USB(nullptr, list.get(), 0, nullptr), c.supported);
    }
    EXPECT_FALSE(api_.DDProc_IsSupportModel_USB(nullptr, nullptr));
    EXPECT_FALSE(api_.DDProc_OptionRequest_USB(nullptr, nullptr, 0, nullptr));
}

TEST_F(UsbStatusMapping, TrayKeysBecomeTrayAnswers)
{
    StatusList list({{"MODEL", "VT-C3500SERIES"},
                     {"TRAY1PAPERSIZE", "JISB5"},      {"TRAY1PAPERDIRECTION", "SEF"},
                     {"TRAY1PAPERTYPE", "THICK2"},     {"TRAY1PAPERSECONDSIDE", "ON"},
                     {"TRAY2PAPERSIZE", "A4"},         {"TRAY2PAPERDIRECTION", "LEF"},
                     {"TRAY2PAPERTYPE", "PAPER"},      {"TRAY2PAPERCOLOR", "ON"},
                     {"TRAY2PAPERSECONDSIDE", "ON"},   {"TRAY3PAPERSIZE", "P11X17"},
                     {"TRAY3PAPERTYPE", "PAPER"},      {"TRAY3PAPERSECONDSIDE", "ON"},
                     {"TRAY5PAPERSIZE", "LETTER"},     {"TRAY5PAPERTYPE", "TRANSPARENCY"},
                     {"TRAY6PAPERSIZE", "COM10"},      {"TRAY6PAPERTYPE", "WEIRD"}});
    // SEF gives Landscape and LEF gives Portrait. Tray 2 has both colour and second side ON and
    // yields Color, so colour wins; tray 3 with second side alone yields PlainPaper2nd. P11X17
    // without a direction yields no size, while LETTER does without one. InTrayLCT and InTray5
    // both read the TRAY5 keys, InTrayManual those of TRAY6, and an unknown type gives an empty
    // answer.
    struct Case {
        const char *tray;
        const char *size, *orient, *type;
        bool found;
    } cases[] = {
        {"InTray1", "B5_JIS", "MediaTypeList_Landscape", "Thick2_2nd", true},
        {"intray2", "A4", "MediaTypeList_Portrait", "Color", true},
        {"InTray3", "", "", "PlainPaper2nd", true},
        {"InTray4", "", "", "", true},
        {"InTrayLCT", "8half11", "", "OHP", true},
        {"InTray5", "8half11", "", "OHP", true},
        {"InTrayManual", "Envelope10", "", "", true},
        {"InTray7", nullptr, nullptr, nullptr, false},
    };
    std::vector<TRAYSTATUS> items(sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < items.size(); i++) {
        // 0x55 in every byte makes a field the module leaves unwritten fail its check; the tray
        // name is zeroed again so that it ends properly.
        memset(&items[i], 0x55, sizeof items[i]);
        memset(items[i].szTray, 0, sizeof items[i].szTray);
        strcpy(items[i].szTray, cases[i].tray);
    }
    // One call carries all the trays, and the unknown InTray7 must not turn its result to FALSE.
    ASSERT_TRUE(api_.DDProc_InputTrayStatus_USB(nullptr, list.get(), (UINT)items.size(), items.data()));
    for (size_t i = 0; i < items.size(); i++) {
        const Case &c = cases[i];
        const TRAYSTATUS &t = items[i];
        SCOPED_TRACE(c.tray);
        if (!c.found) {
            EXPECT_STREQ(t.szPaperSize, "MediaTypeList_Size_Unknown");
            EXPECT_STREQ(t.szOrientation, "MediaTypeList_Orient_Unknown");
            EXPECT_STREQ(t.szMediaType, "MediaTypeList_Type_Unknown");
            EXPECT_STREQ(t.szMediaWeight, "MediaTypeList_Weight_Unknown");
            EXPECT_STREQ(t.szMediaColor, "MediaTypeList_Color_Unknown");
            EXPECT_STREQ(t.szPrePunched, "MediaTypeList_Hole_Unknown");
            EXPECT_EQ(t.dwReserved, 0u);
            continue;
        }
        EXPECT_STREQ(t.szPaperSize, c.size);
        EXPECT_STREQ(t.szOrientation, c.orient);
        EXPECT_STREQ(t.szMediaType, c.type);
        // These three are the same for every tray found; TRAY2PAPERCOLOR=ON shows in the media
        // type and not in szMediaColor.
        EXPECT_STREQ(t.szMediaWeight, "NoSettingW");
        EXPECT_STREQ(t.szMediaColor, "ColorNoSet");
        EXPECT_STREQ(t.szPrePunched, "Punch_OFF");
        EXPECT_EQ(t.dwReserved, 1u);
    }
}

}  // namespace
