// PDUICORE's DEVMODE envelope over the PDUIPROC of the build: validation,
// the merge of an incoming DEVMODE by its flags, the program stamp, the
// printer's own DEVMODE and device block, and the spooler's round trip.
#include "pdbase.h"
#include "envelope.h"
#include "uicore.h"
#include "settings/settingsvc.h"
#include "userreg/credstore.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"

#include "loginmsg.h"
#include "zpdbuild.h"
#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string.h>
#include <string>
#include <vector>

namespace {

const char16_t *kPrinter = u"Envelope Printer";

class Envelope : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PdSetDriverDir(PD_BIN_DIR);
        // The envelope finds PDUIPROC beside the module it runs in: here a
        // module of the build folder.
        s_anchor = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL"));
        PdModuleAttach(s_anchor, 0);
        LoadDescriptionTables(s_anchor, &PdModule()->Model);
    }
    static void TearDownTestSuite()
    {
        UiCoreDetach();
        PdModuleDetach();
        FreeLibrary(s_anchor);
        PdSetDriverDir(NULL);
    }
    void SetUp() override
    {
        ASSERT_NE(s_anchor, nullptr);
        ASSERT_NE(LoadUIProc(), nullptr);
        PdSpoolReset();
        PdRegistryReset();
        PdSetExeName(NULL);
        PdSetFileVersion(NULL, 0, 0);
        ASSERT_TRUE(PdAddPrinter(kPrinter, u"USB001", u"Model Driver", TRUE));
        PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &h_, &all));
    }
    void TearDown() override
    {
        ClosePrinter(h_);
        PdSetExeName(NULL);
        PdSetFileVersion(NULL, 0, 0);
        PdSpoolReset();
    }
    // A valid image as the defaults give it.
    void Defaults(DRVDEVMODE *img)
    {
        memset(img, 0, sizeof *img);
        ASSERT_TRUE(_UdcResetSelfDMode(img, h_, (LPCWSTR)kPrinter));
        img->dm.dwSignature = DRVDEVMODE_SIGNATURE;
        SetOEMDevChecksum(&img->dm.oem);
    }

    static HMODULE s_anchor;
    HANDLE h_ = NULL;
};
HMODULE Envelope::s_anchor;

} // namespace

TEST_F(Envelope, EachOfTheEightChecksRejectsOnce)
{
    const std::vector<std::pair<const char *, std::function<void(DRVDEVMODE &)>>> breaks = {
        {"driver version", [](DRVDEVMODE &d) { d.dm.dmPublic.dmDriverVersion++; }},
        {"dmSize", [](DRVDEVMODE &d) { d.dm.dmPublic.dmSize = 156; }},
        {"dmDriverExtra", [](DRVDEVMODE &d) { d.dm.dmPublic.dmDriverExtra--; }},
        {"signature", [](DRVDEVMODE &d) { d.dm.dwSignature ^= 1; }},
        {"dwSize2", [](DRVDEVMODE &d) { d.dm.oem.dwSize2 = 10572; SetOEMDevChecksum(&d.dm.oem); }},
        {"owner", [](DRVDEVMODE &d) { d.dm.oem.szOwner[4] = 'P'; SetOEMDevChecksum(&d.dm.oem); }},
        {"PDL", [](DRVDEVMODE &d) { d.dm.oem.szPDL[5] = 'X'; SetOEMDevChecksum(&d.dm.oem); }},
        {"checksum", [](DRVDEVMODE &d) { d.dm.oem.nCopies++; }},
    };
    alignas(8) static DRVDEVMODE good, bad;
    Defaults(&good);
    ASSERT_EQ(good.dm.dmPublic.dmDriverVersion, 0x0100);
    ASSERT_TRUE(ValidateDrvDevMode(&good.dm.dmPublic));
    for (const auto &b : breaks) {
        memcpy(&bad, &good, sizeof bad);
        b.second(bad);
        EXPECT_FALSE(ValidateDrvDevMode(&bad.dm.dmPublic)) << b.first;
    }
    // The identity words are not the envelope's business.
    memcpy(&bad, &good, sizeof bad);
    bad.dm.oem.dwSignature[0] = 'Q';
    bad.dm.oem.dwVersion = 7;
    SetOEMDevChecksum(&bad.dm.oem);
    EXPECT_TRUE(ValidateDrvDevMode(&bad.dm.dmPublic));
}

// An application hands in a DEVMODE of any length: nothing beyond it is
// read (the sanitizer build watches), and only the whole one is the
// driver's own.
TEST_F(Envelope, DevModeOfEverySizeIsReadOnlyWithinIt)
{
    alignas(8) static DRVDEVMODE good, out;
    Defaults(&good);
    // The public copies agree with the private ones, as in every DEVMODE the
    // driver hands out.
    good.dm.oem.nCopies = 4;
    good.dm.dmPublic.dmCopies = 4;
    SetOEMDevChecksum(&good.dm.oem);
    for (size_t size = 0; size <= DRVDM_SIZE + 8; size++) {
        std::vector<BYTE> buf(size);
        if (size)
            memcpy(buf.data(), &good, size);
        const DEVMODEW *in = size ? (const DEVMODEW *)buf.data() : (const DEVMODEW *)&good; // a pointer, 0 bytes
        EXPECT_EQ(ValidateDrvDevModeEx(in, size), size >= DRVDM_SIZE) << size;
        if (size % 97 == 0 || size < 80 || size + 16 > DRVDM_SIZE) {
            ASSERT_TRUE(MergeDrvDevModeEx(&out, in, size, h_, (LPCWSTR)kPrinter, MERGE_INPUT | MERGE_COPYALL));
            // A whole DEVMODE keeps its copies; a cut one gives its public
            // copies when they lie inside what was given.
            const size_t copiesEnd = offsetof(DEVMODEW, dmCopies) + sizeof(SHORT);
            EXPECT_EQ(+out.dm.oem.nCopies, size >= copiesEnd ? 4 : 1) << size;
            EXPECT_TRUE(ValidateDrvDevMode(&out.dm.dmPublic)) << size;
        }
    }
}

TEST_F(Envelope, MergeFlagsDecideWhatReachesTheOutput)
{
    alignas(8) static DRVDEVMODE valid, invalid, out;
    Defaults(&valid);
    valid.dm.dmPublic.dmFields = DM_ORIENTATION;
    valid.dm.dmPublic.dmOrientation = 2;
    valid.dm.oem.nCopies = 6;
    SetOEMDevChecksum(&valid.dm.oem);
    memcpy(&invalid, &valid, sizeof invalid);
    invalid.dm.dmPublic.dmSpecVersion = 0x400;
    const struct {
        DWORD flags;
        bool input, validInput;
        bool publicOut, privateFromInput, privateOut, blockOut;
    } cases[] = {
        {MERGE_COPYOUT, false, false, true, false, true, false},
        {MERGE_INPUT | MERGE_COPYOUT, true, true, true, true, true, false},
        // An input that is not the driver's leaves the printer's private part.
        {MERGE_INPUT | MERGE_COPYOUT, true, false, true, false, true, false},
        {MERGE_INPUT | MERGE_COPYALL, true, true, true, true, true, true},
        {MERGE_COPYALL, true, true, true, false, true, true},
        {MERGE_INPUT, true, true, false, false, false, false},
    };
    for (const auto &c : cases) {
        memset(&out, 0xAB, sizeof out);
        const DEVMODEW *in = c.input ? &(c.validInput ? valid : invalid).dm.dmPublic : NULL;
        ASSERT_TRUE(MergeDrvDevMode(&out, in, h_, (LPCWSTR)kPrinter, c.flags));
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " valid " << c.validInput);
        if (c.publicOut) {
            EXPECT_EQ(out.dm.dmPublic.dmSpecVersion, 0x401);
            // The public orientation is merged from a valid or invalid input.
            EXPECT_EQ(out.dm.dmPublic.dmOrientation, (c.flags & MERGE_INPUT) ? 2 : 1);
        } else {
            EXPECT_EQ(out.dm.dmPublic.dmSpecVersion, 0xABAB);
        }
        if (c.privateOut) {
            EXPECT_EQ(+out.dm.oem.nCopies, c.privateFromInput ? 6 : 1);
            EXPECT_EQ(out.dm.dwSignature, DRVDEVMODE_SIGNATURE);
        } else {
            EXPECT_EQ(+out.dm.oem.nCopies, 0xABAB);
            EXPECT_EQ(out.dm.dwSignature, 0xABABABABu);
        }
        BYTE b0 = ((BYTE *)&out.devDMode)[200];
        if (c.blockOut)
            EXPECT_NE(b0, 0xAB);
        else
            EXPECT_EQ(b0, 0xAB);
        // The stamp and the checksum are written in every case.
        EXPECT_EQ(+out.dm.oem.dwCheckSum, CalcOEMDevChecksum(&out.dm.oem));
    }
}

TEST_F(Envelope, ProgramNameVersionAndExcelDuplexAreStamped)
{
    alignas(8) static DRVDEVMODE a, b;
    PdSetExeName(u"winword.exe");
    ASSERT_TRUE(MergeDrvDevMode(&a, NULL, h_, (LPCWSTR)kPrinter, MERGE_COPYOUT));
    EXPECT_EQ(std::u16string((const char16_t *)a.dm.oem.szAppName), u"winword.exe");
    EXPECT_EQ(+a.dm.oem.dwAppVersion, 0u);
    EXPECT_TRUE(a.dm.dmPublic.dmFields & DM_DUPLEX);

    ASSERT_TRUE(WriteExcelJobCtrl(h_, 1));
    PdSetExeName(u"EXCEL.EXE");
    PdSetFileVersion(u"EXCEL.EXE", 0x000F0002, 0x00010003);
    ASSERT_TRUE(MergeDrvDevMode(&b, NULL, h_, (LPCWSTR)kPrinter, MERGE_COPYOUT));
    EXPECT_EQ(std::u16string((const char16_t *)b.dm.oem.szAppName), u"EXCEL.EXE");
    EXPECT_EQ(+b.dm.oem.dwAppVersion, 15u);
    EXPECT_FALSE(b.dm.dmPublic.dmFields & DM_DUPLEX);
    EXPECT_NE(+a.dm.oem.dwCheckSum, b.dm.oem.dwCheckSum);
    EXPECT_EQ(+b.dm.oem.dwCheckSum, CalcOEMDevChecksum(&b.dm.oem));

    PdSetExeName(u"C:\\Tools\\averyverylongprogram.exe");
    ASSERT_TRUE(MergeDrvDevMode(&a, NULL, h_, (LPCWSTR)kPrinter, MERGE_COPYOUT));
    EXPECT_EQ(std::u16string((const char16_t *)a.dm.oem.szAppName), u"averyverylongpr");
}

// A printer whose name makes the per-user key path longer than 260
// characters keeps its spreadsheet job control under the whole path: the
// value written is read back, and the key is the one a program opens by the
// full names.
TEST_F(Envelope, SpreadsheetJobControlOfALongPrinterNameUsesTheWholePath)
{
    const std::u16string name = u"Printer " + std::u16string(240, u'P');
    const std::u16string driver = u"Model Driver";
    ASSERT_TRUE(PdAddPrinter((LPCWSTR)name.c_str(), u"USB002", (LPCWSTR)driver.c_str(), TRUE));
    PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)name.c_str(), &h, &all));
    LONG v = -1;
    EXPECT_FALSE(ReadExcelJobCtrl(h, &v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(WriteExcelJobCtrl(h, 1));
    EXPECT_TRUE(ReadExcelJobCtrl(h, &v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(GetExcelJobCtrlOrDefault(h), 1);
    const std::u16string path = u"Software\\" + std::u16string((const char16_t *)PdMakerName()) + u"\\" + driver +
                                u"\\" + name;
    ASSERT_GT(path.size(), 260u);
    HKEY key = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (LPCWSTR)path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, data = 0, cb = sizeof data;
    EXPECT_EQ(RegQueryValueExW(key, WSTR("ExcelJobCtrl"), NULL, &type, (LPBYTE)&data, &cb), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(data, 1u);
    RegCloseKey(key);
    ClosePrinter(h);
}

TEST_F(Envelope, PrinterDevModeWithoutItsWholeDeviceBlockGivesDefaults)
{
    alignas(8) static DRVDEVMODE stored, loaded;
    Defaults(&stored);
    stored.dm.oem.nCopies = 9;
    SetOEMDevChecksum(&stored.dm.oem);
    ASSERT_TRUE(PdSetPrinterDevMode(kPrinter, &stored.dm.dmPublic, DRVDM_SIZE));
    ASSERT_TRUE(SavePrinterDevDMode(&stored, h_));
    ASSERT_TRUE(LoadPrinterDrvDevMode(&loaded, h_, (LPCWSTR)kPrinter));
    EXPECT_EQ(+loaded.dm.oem.nCopies, 9);
    // Without the second part the stored settings give way to defaults.
    ASSERT_EQ(PdSetPrinterDataRaw(kPrinter, NULL, u"Private DevMode02", REG_BINARY, (const BYTE *)"x", 1),
              ERROR_SUCCESS);
    ASSERT_TRUE(LoadPrinterDrvDevMode(&loaded, h_, (LPCWSTR)kPrinter));
    EXPECT_EQ(+loaded.dm.oem.nCopies, 1);
    EXPECT_TRUE(ValidateDrvDevMode(&loaded.dm.dmPublic));
    // A DEVMODE longer than the driver's is cut and then refused.
    alignas(8) static BYTE longer[DRVDM_SIZE + 64];
    memcpy(longer, &stored, DRVDM_SIZE);
    ((DEVMODEW *)longer)->dmDriverExtra = DRVDM_DRIVER_EXTRA + 64;
    ASSERT_TRUE(PdSetPrinterDevMode(kPrinter, (const DEVMODEW *)longer, sizeof longer));
    ASSERT_TRUE(SavePrinterDevDMode(&stored, h_));
    ASSERT_TRUE(LoadPrinterDrvDevMode(&loaded, h_, (LPCWSTR)kPrinter));
    EXPECT_EQ(+loaded.dm.oem.nCopies, 1);
}

// What a spooler does: the defaults become the printer's DEVMODE and device
// block, are loaded back, checked and merged with an application's public
// fields; the private record comes back as it was stored.
TEST_F(Envelope, SpoolerRoundTripKeepsThePrivateRecord)
{
    alignas(8) static DRVDEVMODE defaults, loaded, out;
    memset(&defaults, 0, sizeof defaults);
    ASSERT_TRUE(_UdcResetSelfDMode(&defaults, h_, (LPCWSTR)kPrinter));
    defaults.dm.dwSignature = DRVDEVMODE_SIGNATURE;
    SetOEMDevChecksum(&defaults.dm.oem);
    ASSERT_TRUE(PdSetPrinterDevMode(kPrinter, &defaults.dm.dmPublic, DRVDM_SIZE));
    ASSERT_TRUE(SavePrinterDevDMode(&defaults, h_));

    ASSERT_TRUE(LoadPrinterDrvDevMode(&loaded, h_, (LPCWSTR)kPrinter));
    ASSERT_TRUE(ValidateDrvDevMode(&loaded.dm.dmPublic));
    EXPECT_EQ(memcmp(&loaded, &defaults, DRVDM_SIZE), 0);
    EXPECT_EQ(memcmp(&loaded.devDMode, &defaults.devDMode, sizeof loaded.devDMode), 0);

    // The application takes the driver's DEVMODE and changes a public
    // field.
    alignas(8) static DRVDEVMODE app;
    memcpy(&app, &loaded, sizeof app);
    app.dm.dmPublic.dmFields = DM_ORIENTATION;
    app.dm.dmPublic.dmOrientation = 2;
    ASSERT_TRUE(MergeDrvDevModeEx(&out, &app.dm.dmPublic, DRVDM_SIZE, h_, (LPCWSTR)kPrinter,
                                  MERGE_INPUT | MERGE_COPYOUT));
    EXPECT_TRUE(ValidateDrvDevMode(&out.dm.dmPublic));
    EXPECT_EQ(out.dm.dmPublic.dmOrientation, 2);
    // The private record is the stored one but for the merged orientation
    // and the program stamp.
    alignas(8) static OEMDEV want;
    memcpy(&want, &defaults.dm.oem, sizeof want);
    want.nOrientation = 2;
    memcpy(want.szAppName, out.dm.oem.szAppName, sizeof want.szAppName);
    want.dwAppVersion = out.dm.oem.dwAppVersion;
    want.nBinding = out.dm.oem.nBinding;
    want.nBookletOrder = out.dm.oem.nBookletOrder;
    want.hPrinter = h_; // the handle of the call that merged
    SetOEMDevChecksum(&want);
    size_t first = 0;
    while (first < sizeof want && ((BYTE *)&out.dm.oem)[first] == ((BYTE *)&want)[first])
        first++;
    EXPECT_EQ(first, sizeof want) << "first differing byte of the record";
}

// PDUICORE's start-up: the common controls with the standard classes.
TEST(UiCoreStartup, CommonControlsWithTheStandardClasses)
{
    PdCommonControlsReset();
    InitUiControls(NULL);
    PDCOMMONCONTROLSLOG log;
    PdGetCommonControlsLog(&log);
    EXPECT_EQ(log.nInitCalls, 1u);
    EXPECT_EQ(log.nInitExCalls, 1u);
    EXPECT_EQ(log.dwICC, (DWORD)ICC_STANDARD_CLASSES);
    INITCOMMONCONTROLSEX bad = {4, ICC_STANDARD_CLASSES};
    EXPECT_FALSE(InitCommonControlsEx(&bad));

    // Loaded as the spooler loads it, the module starts the controls in
    // the context of its own manifest; a module without one starts them in
    // the caller's.
    PdSetDriverDir(PD_BIN_DIR);
    const struct {
        const char16_t *file;
        DWORD underCtx;
    } modules[] = {{u"PDUICORE.DLL", 2}, {u"PDJPEGLB.DLL", 0}};
    for (const auto &m : modules) {
        HMODULE h = LoadLibraryW((std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + m.file).c_str());
        ASSERT_NE(h, nullptr);
        PdCommonControlsReset();
        InitUiControls(h);
        PdGetCommonControlsLog(&log);
        EXPECT_EQ(log.nInitCalls + log.nInitExCalls, 2u);
        EXPECT_EQ(log.nUnderActCtx, m.underCtx) << (m.underCtx ? "PDUICORE" : "PDJPEGLB");
        EXPECT_EQ(PdGetActCtxDepth(), 0);
        FreeLibrary(h);
    }
    PdSetDriverDir(NULL);
}

// The login-result texts: loaded by message number from "MessageStr",
// looked up by result code, then by error word, then the catch-all row.
TEST(LoginResults, TextsByResultCodeAndErrorWord)
{
    EXPECT_FALSE(LoadMessageStrTable(NULL));
    ZpdBuilder b;
    const std::u16string longText(290, u'x'); // the longest text a description holds
    b.Entries("MessageStr", {{"Msg008", u"Login"},
                             {"Msg420", u"Logged in"},
                             {"Msg424", u"Refused\\nTry again"},
                             {"Msg426", u"Access denied"},
                             {"Msg422", longText},
                             {"Msg999", u"Not a login message"}});
    std::vector<BYTE> bytes = b.Build();
    ZPDFILE f;
    ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size());
    ASSERT_TRUE(LoadMessageStrTable(&f));
    auto text = [](const WCHAR *w) { return w ? std::u16string((const char16_t *)w) : std::u16string(u"(none)"); };
    const struct {
        LONG result;
        const char *error;
        std::u16string want;
    } cases[] = {
        {0, NULL, u"Logged in"},
        {0, "AuthAccessDenied", u"Logged in"},
        {1, NULL, u"Refused \nTry again"},
        {6, NULL, u"Refused \nTry again"},
        {5, "authaccessdenied", u"Access denied"},
        {5, "AuthAccessDeniedTrack", u"(none)"}, // its own row, whose message is missing
        {5, "AuthAccess", std::u16string(289, u'x')},
        {5, NULL, std::u16string(289, u'x')},
        {5, "AuthServerBusy", u"(none)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(FindMessageStr(c.result, c.error)), c.want) << c.result << " " << (c.error ? c.error : "");
    EXPECT_EQ(text(GetMessageStrCaption()), u"Login");
    EXPECT_EQ(text(GetLoginMessageText(442)), u"(none)");

    // A description without the section empties the table.
    ZpdBuilder none;
    none.Range("Copies", 1, 9, 1);
    std::vector<BYTE> nb = none.Build();
    ZpdAttachBuffer(&f, nb.data(), (DWORD)nb.size());
    EXPECT_FALSE(LoadMessageStrTable(&f));
    EXPECT_EQ(FindMessageStr(0, NULL), nullptr);
}

// The per-user spreadsheet job control as each module reads it: PDUICORE's
// header rule (linked here), PDUIPROC's merge (the built module, through
// its export) and the shared reader the renderer's settings image calls.
// Only a 4-byte REG_DWORD counts; any other value leaves the default 0.
TEST_F(Envelope, EveryModuleReadsTheSameSpreadsheetJobControl)
{
    struct Value {
        const char *what;
        DWORD type;
        DWORD cb;
        DWORD data;
        LONG want;
    };
    const Value cases[] = {
        {"no value", 0, 0, 0, 0},
        {"REG_DWORD 1", REG_DWORD, 4, 1, 1},
        {"REG_DWORD 0", REG_DWORD, 4, 0, 0},
        {"REG_BINARY of 4 bytes", REG_BINARY, 4, 1, 0},
        {"REG_DWORD of 2 bytes", REG_DWORD, 2, 1, 0},
    };
    HMODULE ui = LoadUIProc();
    auto merge = (PFN_Prc_MergeDMode)(void *)GetProcAddress(ui, "Prc_MergeDMode");
    ASSERT_NE(merge, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(BuildUserRegPath(h_, path));
    PdSetExeName(u"EXCEL.EXE");
    for (const Value &c : cases) {
        SCOPED_TRACE(c.what);
        PdRegistryReset();
        if (c.type) {
            HKEY key;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_WRITE, NULL, &key, NULL),
                      ERROR_SUCCESS);
            ASSERT_EQ(RegSetValueExW(key, WSTR("ExcelJobCtrl"), 0, c.type, (const BYTE *)&c.data, c.cb),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // The shared reader.
        EXPECT_EQ(GetUserExcelJobCtrl(h_, 0), c.want);
        // PDUICORE: the spreadsheet's DEVMODE offers no duplex field when
        // the control is 1.
        alignas(8) static DRVDEVMODE img;
        ASSERT_TRUE(MergeDrvDevMode(&img, NULL, h_, (LPCWSTR)kPrinter, MERGE_COPYOUT));
        EXPECT_EQ((img.dm.dmPublic.dmFields & DM_DUPLEX) == 0, c.want == 1);
        // PDUIPROC: with the control on, an application's duplex request
        // does not reach the spreadsheet's private settings.
        alignas(8) static DRVDEVMODE out;
        Defaults(&out);
        memcpy(out.dm.oem.szAppName, u"EXCEL.EXE", sizeof u"EXCEL.EXE");
        out.dm.oem.nDuplex = OEMDEV_DUPLEX_SIMPLEX;
        DEVMODEW in = out.dm.dmPublic;
        in.dmFields = DM_DUPLEX;
        in.dmDuplex = DMDUP_VERTICAL;
        merge(&out.dm.dmPublic, &out.dm.oem, NULL, &in, (LPCWSTR)kPrinter, NULL);
        EXPECT_EQ(out.dm.oem.nDuplex == OEMDEV_DUPLEX_SIMPLEX, c.want != 0);
    }
}
