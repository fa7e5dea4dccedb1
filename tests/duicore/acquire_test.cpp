// The option auto-acquisition against a stand-in PDDEVDEP that answers from
// a script: how far the device answers decides the result code, and the
// answers land in the installed options by the sample description's option,
// tray and media tables.
#include "pdbase.h"
#include "acquire.h"
#include "uicore.h"
#include "pdplat/testapi_setup.h"
#include "pdmodule.h"
#include "devmode/devdmode.h"
#include "mods/acqdev.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>
#include <cstdio>

namespace {

const WCHAR kPrinter[] = WSTR("XL Acquire");

class Acquire : public ::testing::Test {
protected:
    HMODULE dev = nullptr;
    PFN_AcqDevSetScript setScript = nullptr;
    PFN_AcqDevGetLog getLog = nullptr;
    ACQTABLES tables = {};
    DEVOPTION opt = {};

    static void SetUpTestSuite()
    {
        PdMapPath(WSTR("C:\\PdBin"), PD_BIN_DIR);
        ZPDFILE *f = OpenZpdFile(WSTR("C:\\PdBin\\PDDEVDEP.ZPD"));
        ASSERT_NE(f, nullptr);
        InitModel(&PdModule()->Model, FALSE);
        LoadDescriptionTablesFile(f, &PdModule()->Model);
        CloseZpdFile(f);
    }
    static void TearDownTestSuite()
    {
        FreeDescriptionTables(&PdModule()->Model);
        PdMapPath(WSTR("C:\\PdBin"), nullptr);
    }
    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("IP_192.0.2.7"), WSTR("PCL XL Driver"), TRUE));
        PdMapPath(WSTR("C:\\AcqDev"), DUICORE_MOD_DIR);
        dev = LoadLibraryW(WSTR("C:\\AcqDev\\PDDEVDEP.DLL"));
        ASSERT_NE(dev, nullptr);
        setScript = (PFN_AcqDevSetScript)(void *)GetProcAddress(dev, "AcqDevSetScript");
        getLog = (PFN_AcqDevGetLog)(void *)GetProcAddress(dev, "AcqDevGetLog");
        ASSERT_TRUE(setScript && getLog);
        GetModuleAcqTables(&tables);
        ASSERT_TRUE(tables.pFeatureSet && tables.pDevOptionTable && tables.pMediaTypeLists);
        opt = PdModule()->Model.DefaultDevOption;
    }
    void TearDown() override
    {
        if (dev)
            FreeLibrary(dev);
        PdMapPath(WSTR("C:\\AcqDev"), nullptr);
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        PdSpoolReset();
    }
    // A network device that answers everything; the cases take parts away.
    static ACQDEVSCRIPT Answering()
    {
        ACQDEVSCRIPT s = {};
        strcpy(s.szAddress, "192.0.2.7");
        s.bBdcLib = s.bAnswers = s.bTakesPart = s.bOptionsOk = s.bTraysOk = TRUE;
        s.bUsbList = s.bUsbModel = TRUE;
        return s;
    }
    ACQRESULT Run(BOOL allowUsb, LPCWSTR printer = kPrinter, BOOL *pOptions = nullptr, BOOL *pTrays = nullptr)
    {
        return AcquireDeviceOptions(allowUsb, dev, printer, &tables, nullptr, &opt, pOptions, pTrays);
    }
    // The slot of an option in the installed options.
    LONG Slot(const char *keyword)
    {
        for (const DEVOPTIONITEM *r = tables.pDevOptionTable; r->szKeyword[0]; r++)
            if (strcmp(r->szKeyword, keyword) == 0)
                return r->nIndex;
        ADD_FAILURE() << keyword;
        return 0;
    }
};

}  // namespace

// The answers of a device that takes part: the options by the positions
// of their choices (case ignored), the trays but the automatic one with
// their paper by the media lists' ids; an unknown answer changes nothing.
TEST_F(Acquire, AnswersBecomeChoicesAndTrayPaper)
{
    ACQDEVSCRIPT s = Answering();
    // A device text fills its 32 bytes without a terminator: it matches
    // nothing and nothing is read past it.
    s.pszOptions = "OpInTray3=disopintray3\nOpDuplex=EnaOpDuplex\nOpOutTrayUnit=OpOutTrayUnit1\n"
                   "OpHDD=NoSuchChoice\nOpPunchKit=\nOpSaddleKit=EnaSaddleKitEnaSaddleKitEnaSaddleKitEna";
    s.pszTrays = "InTray1=a4,MediaTypeList_Landscape,,,,\nInTray2=8half11,MediaTypeList_Portrait,,,,\n"
                 "InTrayManual=NoSuchPaper,,,,,";
    setScript(&s);
    opt.nOptionValue[Slot("OpHDD")] = 1;
    const DEVOPTION before = opt;
    BOOL options = FALSE, trays = FALSE;
    ASSERT_EQ(Run(TRUE, kPrinter, &options, &trays), ACQ_DONE);
    EXPECT_TRUE(options);
    EXPECT_TRUE(trays);
    EXPECT_EQ(std::string(getLog()),
              "address bdc comm options(12) trays(5:InTray1,InTray2,InTray3,InTray4,InTrayManual)");
    EXPECT_EQ(opt.nOptionValue[Slot("OpInTray3")], 0);
    EXPECT_EQ(opt.nOptionValue[Slot("OpDuplex")], 1);
    EXPECT_EQ(opt.nOptionValue[Slot("OpOutTrayUnit")], 2);
    EXPECT_EQ(opt.nOptionValue[Slot("OpHDD")], 1);
    EXPECT_EQ(opt.nOptionValue[Slot("OpPunchKit")], before.nOptionValue[Slot("OpPunchKit")]);
    EXPECT_EQ(opt.nOptionValue[Slot("OpSaddleKit")], before.nOptionValue[Slot("OpSaddleKit")]);
    // Tray rows in order without the automatic tray.
    EXPECT_STREQ(opt.TrayInfo[0].szKey, "InTray1");
    EXPECT_EQ(opt.TrayInfo[0].nTrayId, 257);
    EXPECT_EQ(opt.TrayInfo[0].nPaperSize, 9);  // "a4" is the A4 row
    EXPECT_STREQ(opt.TrayInfo[4].szKey, "InTrayManual");
    EXPECT_EQ(opt.TrayInfo[4].nTrayId, 4);
    EXPECT_EQ(opt.TrayInfo[4].nPaperSize, before.TrayInfo[4].nPaperSize);
    EXPECT_EQ(opt.TrayInfo[1].nPaperSize, 1);
    EXPECT_NE(opt.TrayInfo[0].nOrientation, opt.TrayInfo[1].nOrientation);
    EXPECT_EQ(0, memcmp(&opt.TrayInfo[5], &before.TrayInfo[5], 5 * sizeof(TRAYINFO)));

    // The same answers again move nothing.
    ASSERT_EQ(Run(TRUE, kPrinter, &options, nullptr), ACQ_DONE);
    EXPECT_FALSE(options);
}

// Every way the device does not answer leaves the installed options as
// they were, with its own code.
TEST_F(Acquire, ResultCodes)
{
    struct Case {
        const char *name;
        void (*script)(ACQDEVSCRIPT &);
        ACQRESULT want;
        const char *log;
    };
    const Case cases[] = {
        {"unreachable: no address", [](ACQDEVSCRIPT &s) { s = ACQDEVSCRIPT{}; }, ACQ_NO_ADDRESS, "address"},
        {"no library", [](ACQDEVSCRIPT &s) { s.bBdcLib = FALSE; }, ACQ_NO_BIDI_LIB, "address bdc"},
        {"no answer", [](ACQDEVSCRIPT &s) { s.bAnswers = FALSE; }, ACQ_NO_ANSWER, "address bdc comm"},
        {"does not take part", [](ACQDEVSCRIPT &s) { s.bTakesPart = FALSE; }, ACQ_NOT_TAKING_PART,
         "address bdc comm"},
        {"options refused", [](ACQDEVSCRIPT &s) { s.bOptionsOk = FALSE; }, ACQ_OPTIONS_FAILED,
         "address bdc comm options(12)"},
        {"trays refused", [](ACQDEVSCRIPT &s) { s.bTraysOk = FALSE; }, ACQ_TRAYS_FAILED,
         "address bdc comm options(12) trays(5:InTray1,InTray2,InTray3,InTray4,InTrayManual)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ACQDEVSCRIPT s = Answering();
        s.pszOptions = "OpDuplex=DisOpDuplex";
        s.pszTrays = "InTray1=Letter,,,,,";
        c.script(s);
        setScript(&s);
        const DEVOPTION before = opt;
        EXPECT_EQ(Run(TRUE), c.want);
        EXPECT_EQ(std::string(getLog()), c.log);
        EXPECT_EQ(0, memcmp(&opt, &before, sizeof opt));
    }

    // The arguments and the module.
    ACQDEVSCRIPT s = Answering();
    setScript(&s);
    ACQTABLES none = {};
    EXPECT_EQ(AcquireDeviceOptions(TRUE, dev, kPrinter, &none, nullptr, &opt, nullptr, nullptr), ACQ_NO_ARGUMENT);
    EXPECT_EQ(AcquireDeviceOptions(TRUE, nullptr, kPrinter, &tables, nullptr, &opt, nullptr, nullptr),
              ACQ_NO_ARGUMENT);
    EXPECT_EQ(Run(TRUE, WSTR("No Such Printer")), ACQ_NO_PRINTER);
    // An empty name opens the print server, not a printer: no device to ask.
    EXPECT_EQ(Run(TRUE, WSTR("")), ACQ_NO_ARGUMENT);
    PdSetExportAbsent(WSTR("PDDEVDEP.DLL"), "DDProc_InputTrayStatus_USB", TRUE);
    EXPECT_EQ(Run(TRUE), ACQ_NO_EXPORT);
    PdSetExportAbsent(WSTR("PDDEVDEP.DLL"), "DDProc_InputTrayStatus_USB", FALSE);
    EXPECT_EQ(Run(TRUE), ACQ_DONE);
}

// A printer on a USB port is asked through its status list, only from a
// property sheet and from NT 6 on; its queue must be ready.
TEST_F(Acquire, UsbPrinter)
{
    const WCHAR kUsb[] = WSTR("XL USB");
    PDPRINTERSETUP setup = {};
    setup.pName = kUsb;
    setup.pPortName = WSTR("USB001");
    setup.pDriverName = WSTR("PCL XL Driver");
    setup.Attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    setup.bAdminAllowed = TRUE;
    ASSERT_TRUE(PdAddPrinterEx(&setup));
    ACQDEVSCRIPT s = Answering();
    s.szAddress[0] = 0;
    s.pszOptions = "OpDuplex=DisOpDuplex";
    setScript(&s);
    // A job's start (no USB) and an NT 5 system find no address.
    EXPECT_EQ(Run(FALSE, kUsb), ACQ_NO_ADDRESS);
    PdSetVersion(5, 2, 3790, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(Run(TRUE, kUsb), ACQ_NO_ADDRESS);
    PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    // A USB port is one the system gave a device of the USB printer class
    // (its name says nothing): none yet, then a device of another class.
    struct SetupBack {
        ~SetupBack() { PdSetupReset(); }
    } setupBack;
    PdSetupReset();
    EXPECT_EQ(Run(TRUE, kUsb), ACQ_NO_ADDRESS) << "no USB printer device";
    PdSetupAddDevice(WSTR("USB"), WSTR("USB001"));
    PdSetupAddDevice(WSTR("USBPRINT"), WSTR("USB002"));
    EXPECT_EQ(Run(TRUE, kUsb), ACQ_NO_ADDRESS) << "another class, another port";
    PdSetupAddDevice(WSTR("usbprint"), WSTR("usb001"));

    struct Case {
        const char *name;
        DWORD status, attributes;
        ACQRESULT want;
    };
    const DWORD ready = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    const Case cases[] = {
        {"no bidirectional support", 0, PRINTER_ATTRIBUTE_LOCAL, ACQ_USB_NO_BIDI},
        {"worked offline", 0, ready | PRINTER_ATTRIBUTE_WORK_OFFLINE, ACQ_OFFLINE},
        {"offline", PRINTER_STATUS_OFFLINE, ready, ACQ_OFFLINE},
        {"paused", PRINTER_STATUS_PAUSED, ready, ACQ_PAUSED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PdSetPrinterStatus(kUsb, c.status, c.attributes));
        EXPECT_EQ(Run(TRUE, kUsb), c.want);
    }
    ASSERT_TRUE(PdSetPrinterStatus(kUsb, 0, ready));

    // No list, an unsupported model (the list is freed), then answers.
    s.bUsbList = FALSE;
    setScript(&s);
    EXPECT_EQ(Run(TRUE, kUsb), ACQ_NO_ANSWER);
    s.bUsbList = TRUE;
    s.bUsbModel = FALSE;
    setScript(&s);
    EXPECT_EQ(Run(TRUE, kUsb), ACQ_NOT_TAKING_PART);
    EXPECT_EQ(std::string(getLog()), "address usblist usbmodel usbfree");
    s.bUsbModel = TRUE;
    setScript(&s);
    BOOL options = FALSE;
    EXPECT_EQ(Run(TRUE, kUsb, &options), ACQ_DONE);
    EXPECT_TRUE(options);
    EXPECT_EQ(opt.nOptionValue[Slot("OpDuplex")], 0);
    EXPECT_EQ(std::string(getLog()),
              "address usblist usbmodel options(12) trays(5:InTray1,InTray2,InTray3,InTray4,InTrayManual) usbfree");

    // A job waiting in the queue.
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)kUsb, &h, nullptr));
    DOC_INFO_1W di = {(LPWSTR)WSTR("waiting"), nullptr, (LPWSTR)WSTR("RAW")};
    ASSERT_NE(StartDocPrinterW(h, 1, (LPBYTE)&di), 0u);
    EXPECT_EQ(Run(TRUE, kUsb), ACQ_JOBS_WAITING);
    EndDocPrinter(h);
    ClosePrinter(h);
}

TEST(AcquireRows, FindOptionRowIdComparesWholeKeywordsWithoutCase)
{
    OPTROW144 rows[3] = {};
    strcpy(rows[0].szKeyword, "A4");
    rows[0].nId = 9;
    strcpy(rows[1].szKeyword, "A4Long");
    rows[1].nId = 90;
    LONG id = -1;
    EXPECT_TRUE(FindOptionRowId(rows, "a4", &id));
    EXPECT_EQ(id, 9);
    EXPECT_TRUE(FindOptionRowId(rows, "A4LONG", &id));
    EXPECT_EQ(id, 90);
    EXPECT_FALSE(FindOptionRowId(rows, "A", &id));
    EXPECT_FALSE(FindOptionRowId(rows, "", &id));
    EXPECT_FALSE(FindOptionRowId(nullptr, "A4", &id));
}

// A model with twelve trays beside the automatic one and more options than
// the installed options hold: every tray and option is asked for, the first
// ten trays are recorded, and options past the 64th are never written.
TEST_F(Acquire, ManyTraysAndOptions)
{
    std::vector<INTRAYITEM> trays(14);
    memset(trays.data(), 0, trays.size() * sizeof(INTRAYITEM));
    strcpy(trays[0].szKeyword, "InTrayAuto");
    trays[0].nId = 7;
    std::string want = "trays(12:";
    for (int i = 1; i <= 12; i++) {
        snprintf(trays[i].szKeyword, sizeof trays[i].szKeyword, "Tray%02d", i);
        trays[i].nId = 300 + i;
        want += std::string(i > 1 ? "," : "") + trays[i].szKeyword;
    }
    want += ")";
    FEATURESET fs;
    memcpy(&fs, tables.pFeatureSet, sizeof fs);
    fs.pInTray = trays.data();

    // 66 options, each with the choices Off and On; the last two have no
    // slot.
    std::vector<OPTROW144> choices(3);
    memset(choices.data(), 0, choices.size() * sizeof(OPTROW144));
    strcpy(choices[0].szKeyword, "Off");
    strcpy(choices[1].szKeyword, "On");
    std::vector<DEVOPTIONITEM> rows(67);
    memset(rows.data(), 0, rows.size() * sizeof(DEVOPTIONITEM));
    std::string answers;
    for (int i = 0; i < 66; i++) {
        snprintf(rows[i].szKeyword, sizeof rows[i].szKeyword, "Opt%02d", i);
        rows[i].nIndex = i;
        rows[i].pChoices = choices.data();
        answers += std::string(rows[i].szKeyword) + "=on\n";
    }
    ACQTABLES many = {&fs, rows.data(), tables.pMediaTypeLists};

    ACQDEVSCRIPT s = Answering();
    s.pszOptions = answers.c_str();
    s.pszTrays = "Tray01=A4,,,,,\nTray10=A4,,,,,\nTray11=A4,,,,,";
    setScript(&s);
    struct Guarded {
        DEVOPTION opt;
        BYTE after[64];
    } g;
    memset(&g, 0, sizeof g);
    memset(g.after, 0x5A, sizeof g.after);
    ASSERT_EQ(AcquireDeviceOptions(TRUE, dev, kPrinter, &many, nullptr, &g.opt, nullptr, nullptr), ACQ_DONE);
    EXPECT_NE(std::string(getLog()).find("options(66) " + want), std::string::npos) << getLog();
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(g.opt.nOptionValue[i], 1) << i;
    // The switches behind the 64 slots and what lies behind the record stay.
    const BYTE *tail = (const BYTE *)&g.opt + offsetof(DEVOPTION, nEMFSpool);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(tail[i], 0) << i;
    for (BYTE b : g.after)
        EXPECT_EQ(b, 0x5A);
    EXPECT_STREQ(g.opt.TrayInfo[0].szKey, "Tray01");
    EXPECT_EQ(g.opt.TrayInfo[0].nPaperSize, 9);
    EXPECT_STREQ(g.opt.TrayInfo[9].szKey, "Tray10");
    EXPECT_EQ(g.opt.TrayInfo[9].nTrayId, 310);
    EXPECT_EQ(g.opt.TrayInfo[9].nPaperSize, 9);
}
