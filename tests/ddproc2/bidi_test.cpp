// The network device's options and trays through the bidirectional
// library: PDDEVDEP loaded from a folder beside a scripted stand-in of the
// library, asked through its exports.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kSupported[] = "model VT-C3520\nmodel2 VT-C3520\n";

class BidiClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("ddproc2-bidi-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        script_ = (dir_ / "script.txt").string();
        log_ = (dir_ / "log.txt").string();
        setenv("PDBIDICM_SCRIPT", script_.c_str(), 1);
        setenv("PDBIDICM_LOG", log_.c_str(), 1);
        Script(kSupported);
        Load(DDPROC2_DRV);
    }
    void TearDown() override
    {
        Unload();
        PdSetModuleAbsent(u"PDBIDICM.DLL", FALSE);
        PdSetExportAbsent(u"PDBIDICM.DLL", "BdcEndNotifyJobCompletion", FALSE);
        PdSetDriverDir(PD_BIN_DIR);
        fs::remove_all(dir_);
    }
    void Load(const char *folder)
    {
        PdSetDriverDir(folder);
        h_ = LoadLibraryW(u"PDDEVDEP.DLL");
        ASSERT_NE(h_, nullptr);
        api_.missing = PdBindExports(h_, PddevdepApi::Names(), PddevdepApi::kCount, &api_);
        ASSERT_NE(api_.DDProc_OptionRequest, nullptr);
    }
    void Unload()
    {
        if (h_)
            FreeLibrary(h_);
        h_ = NULL;
    }
    void Script(const std::string &text)
    {
        std::ofstream(script_) << text;
        fs::remove(log_);
    }
    std::string Log()
    {
        std::ifstream f(log_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The answers for these keys (each item pre-filled with "x").
    std::vector<std::string> Ask(const std::vector<std::string> &keys, BOOL *pOk = nullptr)
    {
        std::vector<OPTREQITEM> items(keys.size());
        for (size_t i = 0; i < keys.size(); i++) {
            memset(&items[i], 0, sizeof items[i]);
            strncpy(items[i].szKeyword, keys[i].c_str(), sizeof items[i].szKeyword - 1);
            strcpy(items[i].szAnswer, "x");
        }
        char address[] = "10.1.2.3";
        BOOL ok = api_.DDProc_OptionRequest(address, (UINT)items.size(), items.data());
        if (pOk)
            *pOk = ok;
        std::vector<std::string> out;
        for (const OPTREQITEM &it : items)
            out.push_back(std::string(it.szAnswer, strnlen(it.szAnswer, sizeof it.szAnswer)));
        return out;
    }
    std::string AskOne(const std::string &key) { return Ask({key})[0]; }

    fs::path dir_;
    std::string script_, log_;
    HMODULE h_ = NULL;
    PddevdepApi api_{};
};

// ---- the library --------------------------------------------------------

TEST_F(BidiClient, TheLibraryAndItsTwentyTwoFunctionsMustAllBeThere)
{
    EXPECT_TRUE(api_.DDProc_IsEnableBdcLib());
    char address[] = "10.1.2.3";
    INT supported = -1;
    EXPECT_TRUE(api_.DDProc_IsCommunicateDevice(address, &supported));
    EXPECT_EQ(supported, 1);

    // One function missing: the library counts as absent.
    PdSetExportAbsent(u"PDBIDICM.DLL", "BdcEndNotifyJobCompletion", TRUE);
    EXPECT_FALSE(api_.DDProc_IsEnableBdcLib());
    supported = -1;
    EXPECT_FALSE(api_.DDProc_IsCommunicateDevice(address, &supported));
    EXPECT_EQ(supported, 0);
    EXPECT_EQ(Ask({"OpDuplex"}), std::vector<std::string>{"x"});
    PdSetExportAbsent(u"PDBIDICM.DLL", "BdcEndNotifyJobCompletion", FALSE);

    // The library missing.
    PdSetModuleAbsent(u"PDBIDICM.DLL", TRUE);
    EXPECT_FALSE(api_.DDProc_IsEnableBdcLib());
    EXPECT_FALSE(api_.DDProc_IsCommunicateDevice(address, &supported));
    BOOL ok = TRUE;
    EXPECT_EQ(Ask({"OpDuplex"}, &ok), std::vector<std::string>{"x"});
    EXPECT_FALSE(ok);
    TRAYSTATUS tray = {};
    strcpy(tray.szTray, "InTray1");
    EXPECT_FALSE(api_.DDProc_InputTrayStatus(address, 1, &tray));
    EXPECT_EQ(tray.szPaperSize[0], 0);
    // Nothing of the library stays loaded after a call.
    PdSetModuleAbsent(u"PDBIDICM.DLL", FALSE);
    EXPECT_TRUE(api_.DDProc_IsEnableBdcLib());
    EXPECT_EQ(PdGetModuleRefCount(u"PDBIDICM.DLL"), 0);
}

TEST_F(BidiClient, ALibraryOfThatNameElsewhereOnTheSearchPathIsNeverLoaded)
{
    // The module's folder has no library; the system folder has one.
    Unload();
    PdSandboxReset();
    std::string planted = std::string(PdSandboxRoot()) + "/Windows/System32/PDBIDICM.DLL";
    fs::copy_file(std::string(DDPROC2_DRV) + "/PDBIDICM.DLL", planted, fs::copy_options::overwrite_existing);
    Load(DDPROC2_NOBIDI);
    EXPECT_FALSE(api_.DDProc_IsEnableBdcLib());
    EXPECT_EQ(AskOne("OpDuplex"), "x");
    EXPECT_TRUE(Log().empty()) << Log();
    fs::remove(planted);
}

TEST_F(BidiClient, TheDeviceBlockCarriesTheAddressCommunityAndCommunicationWord)
{
    Script(std::string(kSupported) + "comm 0x1234\nstatus 7\n");
    EXPECT_EQ(AskOne("OpHDD"), "DisOpHDD");
    std::string log = Log();
    // Version, communication and name first, then the counted getters (each
    // twice) and the media path.
    std::istringstream in(log);
    std::vector<std::string> calls;
    std::string line;
    while (std::getline(in, line))
        calls.push_back(line.substr(0, line.find(' ')));
    std::vector<std::string> expected = {"BdcGetLibVersion", "BdcGetDevCommInfo", "BdcGetDevNameEx",
                                         "BdcGetDevFirmwareVersion", "BdcGetDevFirmwareVersion",
                                         "BdcGetDevMemoryCapacity", "BdcGetDevOptionInfo",
                                         "BdcGetDevInputTrayInfoEx", "BdcGetDevOutputTrayInfo",
                                         "BdcGetDevOutputTrayInfo", "BdcGetDevMediaPathInfo",
                                         "BdcGetDevFinisherInfo"};
    EXPECT_EQ(calls, expected) << log;
    EXPECT_NE(log.find("BdcGetDevNameEx dev=1,1 addr=10.1.2.3 comm72=4660 community=public status=1"),
              std::string::npos)
        << log;
    // Every getter starts from the initial status, whatever the last one
    // gave back.
    EXPECT_EQ(log.find("status=7"), std::string::npos) << log;
}

TEST_F(BidiClient, TheModelCheckNeedsBothNamesExactly)
{
    // The option export gathers every part on its own and needs only the
    // name block; the device check needs version, communication and name.
    struct Case {
        const char *script;
        BOOL communicates;
        INT supported;
        BOOL options;
    } cases[] = {
        {"model VT-C3520\nmodel2 VT-M5520\n", TRUE, 1, TRUE},
        {"model vt-c3520\nmodel2 VT-C3520\n", TRUE, 0, FALSE},
        {"model VT-C3520\nmodel2 VT-X1\n", TRUE, 0, FALSE},
        {"model VT-C3520 \nmodel2 VT-C3520\n", TRUE, 0, FALSE},
        // A model name that fills its field without an end.
        {"modelraw 65\nmodel2 VT-C3520\n", TRUE, 0, FALSE},
        {"model VT-C3520\nmodel2 VT-C3520\nfail BdcGetDevNameEx\n", FALSE, 0, FALSE},
        {"model VT-C3520\nmodel2 VT-C3520\nfail BdcGetDevCommInfo\n", FALSE, 0, TRUE},
        // The version getter fails only below 0.
        {"model VT-C3520\nmodel2 VT-C3520\nfail BdcGetLibVersion\n", TRUE, 1, TRUE},
        {"model VT-C3520\nmodel2 VT-C3520\nnegative BdcGetLibVersion\n", FALSE, 0, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Script(c.script);
        char address[] = "printer.example";
        INT supported = -1;
        EXPECT_EQ(api_.DDProc_IsCommunicateDevice(address, &supported), c.communicates);
        EXPECT_EQ(supported, c.supported);
        BOOL ok = FALSE;
        std::vector<std::string> a = Ask({"OpHDD"}, &ok);
        EXPECT_EQ(ok, c.options);
        // An unsupported device leaves the answers as they were.
        EXPECT_EQ(a[0], c.options ? "DisOpHDD" : "x");
    }
}

TEST_F(BidiClient, OptionAnswersFollowTheDeviceBits)
{
    struct Case {
        const char *script;
        const char *key;
        const char *answer;
    } cases[] = {
        // The family from the sysObjectID.
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.6.3", "OpMachinePhase", "OpMPhase1"},
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.8.5.1", "OpMachinePhase", "OpMPhase2"},
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.7.4.2", "OpMachinePhase", "OpMPhase3"},
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.6.4.3", "OpMachinePhase", "OpMPhase3"},
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.7.4.2.1", "OpMachinePhase", ""},
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.9.4", "OpMachinePhase", ""},
        {"oid 1.3.6.1.4.1.52107.1.2.1.2.1.7.4.4", "OpMachinePhase", ""},
        {"", "OpMachine", "OpMachine1"},
        // Installed options: exactly one record of the kind and name.
        {"option 3 LCT\noption 3 Tray3", "OpInTrayUnit", "OpInTrayUnit3"},
        {"option 3 tray4\noption 3 Tray3", "OpInTrayUnit", "OpInTrayUnit2"},
        {"option 3 Tray3", "OpInTrayUnit", "OpInTrayUnit1"},
        {"option 4 Tray3", "OpInTrayUnit", "DisOpInTrayUnit"},
        {"option 5 Finisher", "OpOutTrayUnit", "EnaOpOutTrayUnit"},
        {"option 5 Finisher\noption 5 Finisher", "OpOutTrayUnit", "DisOpOutTrayUnit"},
        {"option 6 Mail Bin Kit", "OpMailBinKit", "EnaOpMailBinKit"},
        {"option 6 Saddle Kit", "OpSaddleKit", "EnaSaddleKit"},
        {"option 6 Punch Kit", "OpPunchKit", "EnaOpPunchKit"},
        {"", "OpPunchKit", "DisOpPunchKit"},
        {"option 7 Duplex", "OpDuplex", "EnaOpDuplex"},
        {"mediapath 1", "OpDuplex", "EnaOpDuplex"},
        {"mediapath 0", "OpDuplex", "DisOpDuplex"},
        {"memory 3\nmemory 1", "OpHDD", "EnaOpHDD"},
        {"memory 3\nmemory 3", "OpHDD", "DisOpHDD"},
        // Keys in any letter case; unknown keys stay empty.
        {"option 7 Duplex", "opduplex", "EnaOpDuplex"},
        {"", "OpDuplexUnit", ""},
        // A failed getter leaves its part empty: the default answers win.
        {"option 7 Duplex\nfail BdcGetDevOptionInfo", "OpDuplex", "DisOpDuplex"},
        {"memory 3\nnegative BdcGetDevMemoryCapacity", "OpHDD", "DisOpHDD"},
        // Counts out of range: none at all, or more than the client takes.
        {"option 7 Duplex\ncount BdcGetDevOptionInfo 0", "OpDuplex", "DisOpDuplex"},
        {"option 7 Duplex\ncount BdcGetDevOptionInfo 4000000000", "OpDuplex", "DisOpDuplex"},
        // A second count above the first is held to the records asked for.
        {"option 7 Duplex\nrecount BdcGetDevOptionInfo 100000", "OpDuplex", "EnaOpDuplex"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.script) + " / " + c.key);
        Script(std::string(kSupported) + c.script + "\n");
        BOOL ok = FALSE;
        EXPECT_EQ(Ask({c.key}, &ok)[0], c.answer);
        EXPECT_TRUE(ok);
    }
}

TEST_F(BidiClient, TheOptionExportChecksItsArguments)
{
    OPTREQITEM item = {};
    SetLastError(0);
    EXPECT_FALSE(api_.DDProc_OptionRequest(nullptr, 1, &item));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    char address[] = "10.1.2.3";
    EXPECT_FALSE(api_.DDProc_OptionRequest(address, 1, nullptr));
    EXPECT_FALSE(api_.DDProc_InputTrayStatus(address, 1, nullptr));
    // An address longer than the device block's field is refused.
    std::string longAddress(80, 'a');
    EXPECT_FALSE(api_.DDProc_OptionRequest(&longAddress[0], 1, &item));
    EXPECT_TRUE(Log().empty());
}

struct TrayAnswer {
    std::string size, orient, type, weight, color, hole;
    DWORD flag;
    bool operator==(const TrayAnswer &o) const
    {
        return size == o.size && orient == o.orient && type == o.type && weight == o.weight && color == o.color &&
               hole == o.hole && flag == o.flag;
    }
};
std::ostream &operator<<(std::ostream &os, const TrayAnswer &t)
{
    return os << t.size << "|" << t.orient << "|" << t.type << "|" << t.weight << "|" << t.color << "|" << t.hole
              << "|" << t.flag;
}
TrayAnswer AnswerOf(const TRAYSTATUS &t)
{
    auto s = [](const CHAR *f) { return std::string(f, strnlen(f, 32)); };
    return {s(t.szPaperSize), s(t.szOrientation), s(t.szMediaType), s(t.szMediaWeight),
            s(t.szMediaColor), s(t.szPrePunched), t.dwReserved};
}
const TrayAnswer kUnknown = {"MediaTypeList_Size_Unknown",   "MediaTypeList_Orient_Unknown",
                             "MediaTypeList_Type_Unknown",   "MediaTypeList_Weight_Unknown",
                             "MediaTypeList_Color_Unknown",  "MediaTypeList_Hole_Unknown", 0};

TEST_F(BidiClient, TrayRecordsBecomeTrayAnswers)
{
    // tray ID PAPER MEDIA FLAG ORIENT WEIGHT COLOR HOLE
    Script(std::string(kSupported) +
           "tray 5 0x60F 1 7 3 9 0 1\n"    // the large-capacity tray
           "tray 1 0x104 40 1 2 0 0 0\n"   // tray 1: A4 envelopes, portrait
           "tray 1 0x103 1 1 2 0 0 0\n"    // a second record of tray 1: not read
           "tray 2 0x999 1 2 4 0 5 0\n"    // tray 2: unknown paper, coloured plain paper
           "tray 6 0x2618 225 3 0 0 0 0\n"); // manual feed: thick
    struct Case {
        const char *tray;
        TrayAnswer answer;
    } cases[] = {
        {"InTrayLCT", {"8half11", "MediaTypeList_Landscape", "Plain", "", "", "", 7}},
        {"intray1", {"A4", "MediaTypeList_Portrait", "Envelope", "", "", "", 1}},
        {"InTray2", {"", "", "", "", "", "", 2}},
        {"InTrayManual", {"5half8halfW", "", "Thick", "", "", "", 3}},
        // No record for the tray, or a name outside the table: the defaults.
        {"InTray3", kUnknown},
        {"InTray7", kUnknown},
        {"PITray1", kUnknown},
    };
    std::vector<TRAYSTATUS> items(sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < items.size(); i++) {
        memset(&items[i], 0x55, sizeof items[i]);
        memset(items[i].szTray, 0, sizeof items[i].szTray);
        strcpy(items[i].szTray, cases[i].tray);
    }
    char address[] = "10.1.2.3";
    ASSERT_TRUE(api_.DDProc_InputTrayStatus(address, (UINT)items.size(), items.data()));
    for (size_t i = 0; i < items.size(); i++) {
        SCOPED_TRACE(cases[i].tray);
        EXPECT_EQ(AnswerOf(items[i]), cases[i].answer);
        EXPECT_STREQ(items[i].szTray, cases[i].tray);
    }

    // An unsupported device answers nothing.
    Script("model VT-X1\nmodel2 VT-X1\ntray 5 0x60F 1 7 3 9 0 1\n");
    TRAYSTATUS t;
    memset(&t, 0, sizeof t);
    strcpy(t.szTray, "InTrayLCT");
    EXPECT_FALSE(api_.DDProc_InputTrayStatus(address, 1, &t));
    EXPECT_EQ(t.szPaperSize[0], 0);
}

TEST_F(BidiClient, ThePrinterAddressComesFromThePortOrTheTypedText)
{
    alignas(8) BYTE block[sizeof(DEVOPTION)];
    memset(block, 0, sizeof block);
    DEVOPTION *dev = (DEVOPTION *)block;
    char out[64];
    DWORD needed = 0;
    WCHAR printer[] = u"Office";
    EXPECT_FALSE(api_.DDProc_GetPrinterIPAddress(printer, nullptr, out, sizeof out, &needed));

    // Typed: cut nowhere, the size asked for when it does not fit.
    dev->byDestCustomize = 1;
    const char16_t typed[] = u"192.168.100.200";
    memcpy(dev->szAcquisitionDest, typed, sizeof typed);
    EXPECT_FALSE(api_.DDProc_GetPrinterIPAddress(printer, dev, out, 10, &needed));
    EXPECT_EQ(needed, 16u);
    memset(out, 'z', sizeof out);
    EXPECT_TRUE(api_.DDProc_GetPrinterIPAddress(printer, dev, out, 16, &needed));
    EXPECT_STREQ(out, "192.168.100.200");
    // A field filled to its end is read within it.
    for (int i = 0; i < DEVOPTION_DEST_CHARS; i++)
        dev->szAcquisitionDest[i] = u'h';
    EXPECT_FALSE(api_.DDProc_GetPrinterIPAddress(printer, dev, out, sizeof out, &needed));
    EXPECT_EQ(needed, 65u);
    memset(dev->szAcquisitionDest, 0, sizeof dev->szAcquisitionDest);
    EXPECT_FALSE(api_.DDProc_GetPrinterIPAddress(printer, dev, out, sizeof out, &needed));

    // From the port.
    PdSpoolReset();
    PdRegistryReset();
    ASSERT_TRUE(PdAddPort(u"IP_10.0.0.9", u"Standard TCP/IP Port", u"10.0.0.9", nullptr));
    ASSERT_TRUE(PdAddPrinter(printer, u"IP_10.0.0.9", u"PD Driver", TRUE));
    dev->byDestCustomize = 0;
    memset(out, 0, sizeof out);
    EXPECT_TRUE(api_.DDProc_GetPrinterIPAddress(printer, dev, out, sizeof out, &needed));
    EXPECT_STREQ(out, "10.0.0.9");
    PdSpoolReset();
}

TEST_F(BidiClient, TheFeatureNameExportsAnswerNothing)
{
    EXPECT_EQ(api_.DDProc_FeatureNameItemTable("OpDuplex"), nullptr);
    DWORD type = 5;
    EXPECT_EQ(api_.DDProc_FeatureNameValuePtr("OpDuplex", nullptr, nullptr, &type), nullptr);
    EXPECT_EQ(type, 5u);
}

}  // namespace
