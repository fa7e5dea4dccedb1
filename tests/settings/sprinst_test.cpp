// The settings-file exports of the built PDUIPROC on the sample printer:
// export and import, the header checks, refused files, the default data,
// the personal-information file, and the renderer's escapes through a
// printer DC that reach them.
#include "sandboxfile.h"
#include "iface/pduiproc_iface.h"
#include "devmode/oemdev.h"
#include "pdplat/testapi.h"
#include "xlesc.h"
#include <algorithm>
#include <string.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

using namespace settingtest;

namespace {

const WCHAR *const kPrinter = WSTR("XL Sample");

class Sprinst : public ::testing::Test {
protected:
    HMODULE caller = nullptr;
    HMODULE core = nullptr;
    const PduiprocSettingsFileApi *api = nullptr;
    PdSiblingCall<PduiprocSettingsFileApi> *ui = nullptr;

    void Install(BOOL admin)
    {
        PdSpoolReset();
        PdRegistryReset();
        PdSandboxReset();
        PdSetDriverDir(PD_BIN_DIR);
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("FILE:"), WSTR("PCL XL Driver"), admin));
        caller = LoadLibraryW(WSTR("PDJPEGLB.DLL"));
        ASSERT_NE(caller, nullptr);
        // The interface module stays loaded, as in the spooler or an
        // application that prints: the spooler's calls of an import or an
        // export find it there rather than map it anew each time.
        core = LoadLibraryW(WSTR("PDUICORE.DLL"));
        ASSERT_NE(core, nullptr);
        ui = new PdSiblingCall<PduiprocSettingsFileApi>(caller);
        ASSERT_TRUE((bool)*ui);
        ASSERT_EQ((*ui)->missing, 0u);
        api = ui->operator->();
        // The standard watermarks, as a printer's first-time set-up stores
        // them (it needs the right to administer the printer).
        PdSiblingCall<PduiprocWMarkApi> wm(caller);
        ASSERT_TRUE((bool)wm);
        if (admin) {
            ASSERT_TRUE(wm->Prc_RegDefWMarkW(kPrinter));
        }
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Install(TRUE)); }
    void TearDown() override
    {
        delete ui;
        if (core) FreeLibrary(core);
        if (caller) FreeLibrary(caller);
        PdSpoolReset();
        PdRegistryReset();
    }

    // The user's DEVMODE of the printer as an application gets it.
    std::vector<BYTE> UserDevMode()
    {
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &h, nullptr));
        LONG cb = DocumentPropertiesW(nullptr, h, (LPWSTR)kPrinter, nullptr, nullptr, 0);
        std::vector<BYTE> dm(cb > 0 ? (size_t)cb : 0);
        if (cb > 0) {
            EXPECT_EQ(DocumentPropertiesW(nullptr, h, (LPWSTR)kPrinter, (DEVMODEW *)dm.data(), nullptr, DM_OUT_BUFFER),
                      IDOK);
        }
        ClosePrinter(h);
        return dm;
    }
    static OEMDEV *Oem(std::vector<BYTE> &dm) { return FindOEMDevInDevMode((DEVMODEW *)dm.data(), dm.size()); }
    // The settings of a DEVMODE: its bytes without the private record's
    // run-time printer handle and checksum.
    static std::vector<BYTE> Settings(std::vector<BYTE> dm)
    {
        OEMDEV *p = Oem(dm);
        EXPECT_NE(p, nullptr);
        if (p) {
            p->hPrinter = nullptr;
            p->dwCheckSum = 0;
        }
        return dm;
    }
    // The text with the line of a key given another value.
    static std::string SetKey(std::string s, const std::string &key, const std::string &value)
    {
        size_t at = s.find("\n" + key + "=");
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos) return s;
        size_t end = s.find("\r\n", at + 1);
        s.replace(at + 1, end - at - 1, key + "=" + value);
        return s;
    }

    std::string Exported()
    {
        EXPECT_EQ(api->SPRINST_SettingExport("XL Sample", "C:\\exported.txt"), 0u);
        return GetFile(WSTR("C:\\exported.txt"));
    }
    static std::string Replace(std::string s, const std::string &from, const std::string &to)
    {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    }
};

TEST_F(Sprinst, ExportThenImportChangesNoSetting)
{
    std::vector<BYTE> before = UserDevMode();
    ASSERT_NE(Oem(before), nullptr);
    std::string text = Exported();
    ASSERT_EQ(text.compare(0, 3, "\xEF\xBB\xBF"), 0);
    EXPECT_NE(text.find("[DriverInfo]\r\nmodel=\"PCL XL Driver\""), std::string::npos);
    EXPECT_NE(text.find("[EasySetName]\r\nname=\"DD-SETTING\""), std::string::npos);
    EXPECT_NE(text.find("\r\nnOutputMethod="), std::string::npos);
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\exported.txt"), 0u);
    std::vector<BYTE> after = UserDevMode();
    ASSERT_EQ(before.size(), after.size());
    EXPECT_EQ(Settings(before), Settings(after));
    EXPECT_EQ(0, memcmp(before.data(), after.data(), sizeof(DEVMODEW)));
}

TEST_F(Sprinst, ImportTakesTheFilesSettings)
{
    std::string text = Exported();
    text = SetKey(text, "nNup", "2");
    text = SetKey(text, "bNup", "1");
    text = SetKey(text, "bWmk", "1");
    text = SetKey(text, "WmkInfo.szWmkStr", "\"DRAFT\\\"1\\\"\"");
    PutFile(WSTR("C:\\edited.txt"), text);
    ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\edited.txt"), 0u);
    std::vector<BYTE> dm = UserDevMode();
    OEMDEV *p = Oem(dm);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->bNup, 1);
    EXPECT_EQ(p->nNup, 2);
    EXPECT_EQ(p->bWmk, 1);
    EXPECT_EQ(W((const char16_t *)p->WmkInfo.szWmkStr), u"DRAFT\"1\"");
    EXPECT_TRUE(OEMDevChecksumValid(p));
}

// The file carries the stored watermark lists, their order and the per-page
// lists with their defaults; an import puts the watermarks back in the
// stores (an administrator's public list included).
TEST_F(Sprinst, WatermarkAndPerPageListsTravelWithTheFile)
{
    std::string text = Exported();
    size_t pub = text.find("[Watermark_Public]");
    ASSERT_NE(pub, std::string::npos);
    std::string section = text.substr(pub, text.find("\r\n[", pub + 1) - pub);
    EXPECT_EQ(section.find("WMInfoCnt=0"), std::string::npos) << section.substr(0, 200);
    EXPECT_NE(section.find("WMInfoCnt="), std::string::npos);
    EXPECT_NE(text.find("[Watermark_Order]"), std::string::npos);
    // A per-page list the user never named carries its default name.
    size_t list1 = text.find("[InterSheet1]");
    ASSERT_NE(list1, std::string::npos);
    EXPECT_EQ(text.find("InterSheetListName=\"\"", list1), std::string::npos);
    // The printer's public watermarks are emptied; an import brings them back.
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &h, &pd));
    auto publicCount = [&]() {
        DWORD n = 0, type = 0, need = 0;
        GetPrinterDataW(h, (LPWSTR)WSTR("WMInfoCnt"), &type, (BYTE *)&n, sizeof n, &need);
        return n;
    };
    const DWORD before = publicCount();
    ASSERT_GT(before, 0u);
    DWORD zero = 0;
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)WSTR("WMInfoCnt"), REG_DWORD, (BYTE *)&zero, sizeof zero), 0u);
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\exported.txt"), 0u);
    EXPECT_EQ(publicCount(), before);
    ClosePrinter(h);
    EXPECT_EQ(GetFile(WSTR("C:\\exported.txt")), text);
    EXPECT_EQ(Exported(), text);
}

TEST_F(Sprinst, HeaderChecksInTheirOrderBeforeAnythingIsStored)
{
    const std::string text = Exported();
    const std::vector<BYTE> before = UserDevMode();
    struct Case {
        std::string from, to;
        DWORD code;
    } cases[] = {
        {"versionnum=1", "versionnum=2", 13},
        {"model=\"PCL XL Driver\"", "model=\"Other Driver\"", 10},
        {"version=\"", "version=\"9", 0},        // version and system texts are not checked
        {"system=\"Windows NT x64\"", "system=\"Other\"", 0},
    };
    for (const Case &c : cases) {
        std::string t = Replace(text, c.from, c.to);
        PutFile(WSTR("C:\\h.txt"), t);
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\h.txt"), c.code) << c.to;
        EXPECT_EQ(api->SPRINST_DefaultSetting("XL Sample", "C:\\h.txt"), c.code) << c.to;
    }
    // Format before model before language.
    size_t lang = text.find("language=\"");
    ASSERT_NE(lang, std::string::npos);
    std::string t = text;
    t.replace(lang, 10, "language=\"XX");
    PutFile(WSTR("C:\\h.txt"), t);
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\h.txt"), 11u);
    PutFile(WSTR("C:\\h.txt"), Replace(t, "model=\"PCL XL Driver\"", "model=\"x\""));
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\h.txt"), 10u);
    PutFile(WSTR("C:\\h.txt"), Replace(Replace(t, "model=\"PCL XL Driver\"", "model=\"x\""), "versionnum=1", "versionnum=0"));
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\h.txt"), 13u);
}

// Bad files: the check names the line (or the key a file lacks), the import
// stores nothing, and the printer still prints.
TEST_F(Sprinst, BadFilesAreRefusedNamingTheirLine)
{
    const std::string text = Exported();
    std::vector<BYTE> before = UserDevMode();
    auto lineOf = [&](const std::string &t, const std::string &what) {
        size_t at = t.find(what);
        return (unsigned)std::count(t.begin(), t.begin() + (ptrdiff_t)at, '\n') + 1;
    };
    auto keyLine = [&](const std::string &key) { return lineOf(text, "\r\n" + key + "=") + 1; };
    const size_t oemdev = text.find("[OEMDEV]\r\n"), next = text.find("\r\n[", oemdev + 1);
    ASSERT_NE(next, std::string::npos);
    const std::string withoutRecord = text.substr(0, oemdev) + text.substr(next + 2);
    const size_t overlay = text.find("\r\n[", text.find("[DriverInfo]"));
    struct Case {
        std::string text;
        unsigned line; // 0: the message names no line
        const char *words;
    } cases[] = {
        // Values that do not fit their field.
        {SetKey(text, "nNup", "256"), keyLine("nNup"), "out of range"},
        {SetKey(text, "bNup", "1x"), keyLine("bNup"), "not a whole number"},
        {Replace(text, "WMInfoCnt=0", "WMInfoCnt=2"), lineOf(text, "WMInfoCnt=0"), "entry 1 has no keys"},
        {Replace(text, "OptionCount=", "OptionCount=65\r\nx"), lineOf(text, "OptionCount="), "can hold"},
        {Replace(text, "WMInfoCnt=0", "WMInfoCnt=-1"), lineOf(text, "WMInfoCnt=0"),
         "WMInfoCnt -1 is no number of entries (0 to 20)"},
        {Replace(text, "WmkInfo.szWmkStr=\"", "WmkInfo.szWmkStr=\"" + std::string(200, 'w')),
         lineOf(text, "WmkInfo.szWmkStr="), "longer than the field"},
        {SetKey(text, "bWmk", std::string(1100, '0')), keyLine("bWmk"), "longer than"},
        {Replace(text, "[Quorideck]", "[Quorideck]\r\nmystery"), lineOf(text, "[Quorideck]") + 1, "not a key=value"},
        {text + "name=\"caf\xC3", lineOf(text + "~", "~"), "ends inside a UTF-8"},
        {Replace(text, "model=\"PCL", "model=\"\xC3\x28PCL"), lineOf(text, "model="), "broken UTF-8"},
        // Texts as a file cut short or written by hand leaves them.
        {SetKey(text, "WmkInfo.szWmkStr", "\"CONFID"), keyLine("WmkInfo.szWmkStr"), "no closing quote"},
        {SetKey(text, "WmkInfo.szWmkStr", "\"a\\xb\""), keyLine("WmkInfo.szWmkStr"), "no known escape"},
        // Values that fit their field but mean nothing on this printer.
        {SetKey(text, "nOrientation", "200"), keyLine("nOrientation"), "1 portrait, 2 landscape"},
        {SetKey(text, "nPaperSize", "255"), keyLine("nPaperSize"), "no paper of this printer"},
        {SetKey(text, "nNup", "255"), keyLine("nNup"), "nNup: 255 is not a value of this setting (1 2-up"},
        {SetKey(text, "nCopies", "0"), keyLine("nCopies"), "nCopies: 0 copies is outside"},
        {SetKey(text, "sizPaper.cx", "0"), keyLine("sizPaper.cx"), "not a size"},
        {SetKey(text, "nResoV", "7"), keyLine("nResoV"),
         "no resolution of this printer (600 x 600 \"600 dpi (fine)\", 600 x 600 \"600 dpi\")"},
        {SetKey(text, "nDuplex", "0"), keyLine("nDuplex"), "1 simplex, 2 duplex, 3 booklet"},
        // Files cut inside a line, and files without the record or its header.
        {text.substr(0, text.find("\r\n", text.find("\r\nnResoV=") + 2) - 1), keyLine("nResoV") + 0, "cut short"},
        // A custom paper of the printer as its Custom Paper Sizes dialog
        // takes it (its sizes in 0.001 mm).
        {Replace(text, "[CustomPaper]\r\nPaperCount=0\r\n",
                 "[CustomPaper]\r\nPaperCount=1\r\nname1=\"Slip\"\r\nwidth1=50000\r\nlength1=200000\r\n"
                 "image1.left=0\r\nimage1.top=0\r\nimage1.right=0\r\nimage1.bottom=0\r\npaper1=512\r\nunit1=0\r\n"),
         lineOf(text, "[CustomPaper]") + 3,
         "width1: a width of 50000 thousandths of a millimetre is outside what the Custom Paper Sizes dialog takes "
         "(90000 to 320000)"},
        {withoutRecord, 0, "no [OEMDEV] section"},
        {text.substr(0, overlay + 2), 0, "no [OEMDEV] section"},
        {text.substr(text.find("[EasySetName]")), 0, "no [DriverInfo] section"},
    };
    for (const Case &c : cases) {
        PutFile(WSTR("C:\\bad.txt"), c.text);
        char msg[256] = "x";
        EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\bad.txt", msg, sizeof msg), 7u) << c.words;
        if (c.line)
            EXPECT_EQ(std::string(msg).find("line " + std::to_string(c.line) + ": "), 0u)
                << msg << " / expected line " << c.line;
        else
            EXPECT_EQ(std::string(msg).find("line "), std::string::npos) << msg;
        EXPECT_NE(std::string(msg).find(c.words), std::string::npos) << msg;
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\bad.txt"), 7u) << c.words;
        EXPECT_EQ(api->SPRINST_DefaultSetting("XL Sample", "C:\\bad.txt"), 7u) << c.words;
        EXPECT_EQ(Settings(UserDevMode()), Settings(before)) << c.words;
    }
    // Nothing of the refused files was stored: the printer writes the same
    // file, and a printer DC takes its settings.
    EXPECT_EQ(Exported(), text);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &h, nullptr));
    DWORD type = 0, need = 0;
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)WSTR("DefaultOEMDEV"), &type, nullptr, 0, &need), ERROR_FILE_NOT_FOUND);
    ClosePrinter(h);
    HDC dc = CreateDCW(WSTR("WINSPOOL"), kPrinter, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    if (dc) DeleteDC(dc);
    char msg[64];
    EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\exported.txt", msg, sizeof msg), 0u);
    EXPECT_STREQ(msg, "");
}

// A key a file does not name keeps the value the printer has stored: an
// export cut at any of its line ends is either refused or leaves every
// stored setting as it was, byte for byte.  The printer carries a private
// watermark last in the order, copies 7 and the device's tray papers, so
// that a key read as 0 or a list reordered shows.
TEST_F(Sprinst, AnExportCutAtAnyLineEndIsRefusedOrChangesNothing)
{
    std::string text = Exported();
    const size_t pub = text.find("WMInfo1.szKey=\"WM_001\"");
    const size_t pubEnd = text.find("WMInfo2.szKey=", pub);
    ASSERT_NE(pub, std::string::npos);
    std::string mark = Replace(Replace(text.substr(pub, pubEnd - pub), "\"WM_001\"", "\"WM_101\""),
                               "szWmkTitle=\"CONFIDENTIAL\"", "szWmkTitle=\"PRIVMARK\"");
    text = Replace(text, "[Watermark_Private]\r\nWMInfoCnt=0\r\n", "[Watermark_Private]\r\nWMInfoCnt=1\r\n" + mark);
    text = Replace(text, "WMOrderCnt=4\r\n", "WMOrderCnt=5\r\n");
    text = Replace(text, "WMOrder4.szName=\"URGENT\"\r\n",
                   "WMOrder4.szName=\"URGENT\"\r\nWMOrder5.bPublic=0\r\nWMOrder5.szName=\"PRIVMARK\"\r\n");
    text = SetKey(SetKey(text, "nCopies", "7"), "PaperType3", "262");
    PutFile(WSTR("C:\\start.txt"), text);
    ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\start.txt"), 0u);
    // The state every cut is held to: the export, the user's DEVMODE and the
    // printer's.
    const std::string whole = Exported();
    ASSERT_NE(whole.find("WMOrder5.szName=\"PRIVMARK\""), std::string::npos);
    ASSERT_NE(whole.find("\r\nnCopies=7\r\n"), std::string::npos);
    auto printerDevMode = [] {
        std::vector<BYTE> dm(65536);
        dm.resize(PdGetPrinterDevMode(kPrinter, FALSE, (DEVMODEW *)dm.data(), (DWORD)dm.size()));
        return dm;
    };
    const std::vector<BYTE> user = Settings(UserDevMode()), printer = printerDevMode();
    ASSERT_FALSE(printer.empty());
    // Every line end of the file is a cut point: the first n lines, n = 1
    // to all of them.
    std::vector<size_t> ends;
    for (size_t at = whole.find("\r\n"); at != std::string::npos; at = whole.find("\r\n", at + 2)) ends.push_back(at + 2);
    ASSERT_GT(ends.size(), 800u);
    unsigned taken = 0, refused = 0;
    for (size_t n = 1; n <= ends.size(); n++) {
        PutFile(WSTR("C:\\cut.txt"), whole.substr(0, ends[n - 1]));
        const DWORD rc = api->SPRINST_SettingImport("XL Sample", "C:\\cut.txt");
        (rc ? refused : taken)++;
        // The check a tool runs first (laid over the model's defaults) takes
        // every file the import takes.
        char msg[256] = "";
        if (!rc) {
            EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\cut.txt", msg, sizeof msg), 0u)
                << "the first " << n << " lines: " << msg;
        }
        const std::string now = Exported();
        const bool same = now == whole && Settings(UserDevMode()) == user && printerDevMode() == printer;
        EXPECT_TRUE(same) << "the first " << n << " lines, " << (rc ? "refused" : "taken");
        if (!same) {
            // The next cut starts from the whole state again.
            ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\exported.txt"), 0u);
            PutFile(WSTR("C:\\start.txt"), whole);
            ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\start.txt"), 0u);
        }
    }
    // Both kinds occur: cuts inside a list entry are refused, the rest taken.
    EXPECT_GT(taken, 0u);
    EXPECT_GT(refused, 0u);
    // A file that names only what it changes changes only that.
    PutFile(WSTR("C:\\copies.txt"), whole.substr(0, whole.find("[OEMDEV]")) + "[OEMDEV]\r\nnCopies=3\r\n");
    ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\copies.txt"), 0u);
    EXPECT_EQ(Exported(), SetKey(whole, "nCopies", "3"));
}

// The printer's own export without any one line of [OEMDEV] is taken by
// the check a tool runs first and by the import, and the key it leaves out
// keeps the value the printer has stored (not a zero, not the default): the
// export after it is the same file.  Two stored values differ from the
// model's defaults, so a key read as the default would show.
TEST_F(Sprinst, AnExportWithoutAnyOneKeyIsTakenAndKeepsTheStoredValue)
{
    PutFile(WSTR("C:\\start.txt"),
            SetKey(SetKey(SetKey(Exported(), "nCopies", "7"), "ColorChar.nScreen", "2"), "ColorImage.nScreen", "1"));
    ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\start.txt"), 0u);
    const std::string whole = Exported();
    ASSERT_NE(whole.find("\r\nColorChar.nScreen=2\r\n"), std::string::npos);
    const size_t begin = whole.find("[OEMDEV]\r\n") + 10;
    const size_t end = whole.find("\r\n[", begin) + 2;
    ASSERT_LT(begin, end);
    unsigned keys = 0;
    for (size_t at = begin; at < end; at = whole.find("\r\n", at) + 2) {
        const size_t next = whole.find("\r\n", at) + 2;
        const std::string line = whole.substr(at, next - at - 2);
        if (line.empty() || line[0] == ';') continue;
        keys++;
        SCOPED_TRACE(line);
        PutFile(WSTR("C:\\less.txt"), whole.substr(0, at) + whole.substr(next));
        char msg[256] = "";
        EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\less.txt", msg, sizeof msg), 0u) << msg;
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\less.txt"), 0u);
        const std::string now = Exported();
        EXPECT_EQ(now, whole);
        if (now != whole) {
            PutFile(WSTR("C:\\start.txt"), whole);
            ASSERT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\start.txt"), 0u);
        }
    }
    EXPECT_GT(keys, 400u);
}

// A per-page list holds as many entries as the model's Per Page Setting
// dialog takes ("PPS_LVEditLines", 20 on the sample): a file with more is
// refused by the count's line, and nothing of it is stored.
TEST_F(Sprinst, APerPageListHoldsNoMoreEntriesThanTheModelTakes)
{
    const std::string text = Exported();
    const char *const rows[] = {"szPageNumber", "nPrintType", "nPaperSource", "nStaple", "nHolePunch",
                                "fgStapleEnd", "fgUseTabPaper", "TabText.szText", "TabText.nTabPos", "TabText.nOrient",
                                "TabText.nPositionV", "TabText.nPositionH", "TabText.szFontName", "TabText.nStyle",
                                "TabText.dwSize", "TabText.nRealTabPos", "nIndex"};
    auto withList = [&](int n) {
        std::string list = "ISPerPageNum=" + std::to_string(n) + "\r\n";
        for (int i = 1; i <= n; i++)
            for (const char *r : rows) {
                const std::string key = "ISPerPage" + std::to_string(i) + "." + r;
                const bool text = !strncmp(r, "sz", 2) || !strcmp(r, "TabText.szText") || !strcmp(r, "TabText.szFontName");
                list += key + "=" + (!strcmp(r, "szPageNumber") ? "\"" + std::to_string(i) + "\"" : text ? "\"\"" : "0") +
                        "\r\n";
            }
        return Replace(text, "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\nISPerPageNum=0\r\n",
                       "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\n" + list);
    };
    const unsigned countLine = (unsigned)std::count(text.begin(), text.begin() + (ptrdiff_t)text.find("[InterSheet1]"), '\n') + 3;
    struct Case {
        int entries;
        bool taken;
    } const cases[] = {{21, false}, {300, false}, {20, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entries);
        const std::string before = Exported();
        PutFile(WSTR("C:\\list.txt"), withList(c.entries));
        char msg[256] = "";
        EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\list.txt", msg, sizeof msg), c.taken ? 0u : 7u);
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\list.txt"), c.taken ? 0u : 7u);
        if (c.taken) {
            EXPECT_NE(Exported().find("ISPerPageNum=20\r\nISPerPage1.szPageNumber=\"1\""), std::string::npos);
            continue;
        }
        EXPECT_EQ(std::string(msg), "line " + std::to_string(countLine) + ": ISPerPageNum: " + std::to_string(c.entries) +
                                        " entries are more than a per-page list holds on this printer (20 at most)");
        EXPECT_EQ(Exported(), before);
    }
}

// The page lists of a per-page list follow the Per Page Setting dialog's
// rule: a list the dialog refuses (no page 0, no range open at an end, no
// sign, no page named twice) is refused by its line and stores nothing; the
// lists it takes are taken.
TEST_F(Sprinst, APerPageListTakesOnlyPageListsTheDialogTakes)
{
    const std::string text = Exported();
    auto withPages = [&](const char *first, const char *second) {
        std::string list = "ISPerPageNum=2\r\n";
        const char *const pages[] = {first, second};
        for (int i = 1; i <= 2; i++)
            for (const char *r : {"szPageNumber", "nPrintType", "nPaperSource", "nStaple", "nHolePunch", "fgStapleEnd",
                                  "fgUseTabPaper", "TabText.szText", "TabText.nTabPos", "TabText.nOrient",
                                  "TabText.nPositionV", "TabText.nPositionH", "TabText.szFontName", "TabText.nStyle",
                                  "TabText.dwSize", "TabText.nRealTabPos", "nIndex"}) {
                const bool isText = !strncmp(r, "sz", 2) || !strcmp(r, "TabText.szText") ||
                                    !strcmp(r, "TabText.szFontName");
                list += "ISPerPage" + std::to_string(i) + "." + r + "=" +
                        (!strcmp(r, "szPageNumber") ? "\"" + std::string(pages[i - 1]) + "\""
                         : !strcmp(r, "nPrintType") ? std::string("1")
                         : isText                   ? std::string("\"\"")
                                                    : std::string("0")) +
                        "\r\n";
            }
        return Replace(text, "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\nISPerPageNum=0\r\n",
                       "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\n" + list);
    };
    struct Case {
        const char *first, *second;
        const char *words; // null: taken
    } const cases[] = {
        {"-3,5", "8", "ISPerPage1.szPageNumber: the page list \"-3,5\" is not valid: give page numbers from 1 on"},
        {"2", "3-", "ISPerPage2.szPageNumber: the page list \"3-\" is not valid: give page numbers from 1 on"},
        {"0", "8", "ISPerPage1.szPageNumber: the page list \"0\" is not valid"},
        {"2,,4", "8", "ISPerPage1.szPageNumber: the page list \"2,,4\" is not valid"},
        {"10000", "8", "ISPerPage1.szPageNumber: the page list \"10000\" is not valid: a page above 9999"},
        {"2-5", "4", "ISPerPageNum: more than one entry of the list names page 4; a page may stand in one entry only"},
        {"2,4-6", "8-9", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        const std::string before = Exported();
        const std::string file = withPages(c.first, c.second);
        PutFile(WSTR("C:\\pages.txt"), file);
        char msg[320] = "";
        EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\pages.txt", msg, sizeof msg), c.words ? 7u : 0u) << msg;
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\pages.txt"), c.words ? 7u : 0u);
        if (!c.words) {
            EXPECT_NE(Exported().find("ISPerPage1.szPageNumber=\"2,4-6\""), std::string::npos);
            continue;
        }
        const std::string key = std::string(c.words).substr(0, std::string(c.words).find(':'));
        const size_t at = file.find("\r\n" + key + "=");
        ASSERT_NE(at, std::string::npos);
        const std::string line = "line " + std::to_string(std::count(file.begin(), file.begin() + (ptrdiff_t)at, '\n') + 2);
        EXPECT_EQ(std::string(msg).find(line + ": " + c.words), 0u) << msg;
        EXPECT_EQ(Exported(), before);
    }
}

// A tray's paper the device did not report (255, as for an installed
// option) is taken and kept; a paper no row of the tray list names is
// refused with the choices, 255 among them.
TEST_F(Sprinst, ATrayPaperTheDeviceDidNotReportIsTaken)
{
    const std::string text = Exported();
    const size_t at = text.find("\r\nPaperSize1=");
    ASSERT_NE(at, std::string::npos);
    auto withPaper = [&](const char *v) {
        std::string t = text;
        t.replace(at + 2, t.find("\r\n", at + 2) - at - 2, std::string("PaperSize1=") + v);
        return t;
    };
    const std::string before = Exported();
    PutFile(WSTR("C:\\tray.txt"), withPaper("9999"));
    char msg[320] = "";
    EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\tray.txt", msg, sizeof msg), 7u);
    EXPECT_NE(std::string(msg).find("PaperSize1: 9999 is no row of this printer's tray list ("), std::string::npos)
        << msg;
    EXPECT_NE(std::string(msg).find(", or 255 not reported)"), std::string::npos) << msg;
    EXPECT_EQ(Exported(), before);
    PutFile(WSTR("C:\\tray.txt"), withPaper("255"));
    EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\tray.txt", msg, sizeof msg), 0u) << msg;
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\tray.txt"), 0u);
    EXPECT_NE(Exported().find("\r\nPaperSize1=255\r\n"), std::string::npos);
}

// The custom size (paper 256) is held to the Custom Size dialog's range,
// below which the printer's margins would leave little or nothing to
// print: the import takes its bounds and refuses a step beyond them, and
// what it takes a printer DC takes too.
TEST_F(Sprinst, ThePaperTheImportTakesIsOneADCTakes)
{
    const std::string text = Exported();
    struct Case {
        const char *key, *value;
        bool taken;
        const char *range;
    } const cases[] = {
        {"sizPaper.cx", "1", false, "(900 to 3200)"},     {"sizPaper.cx", "899", false, "(900 to 3200)"},
        {"sizPaper.cx", "900", true, ""},                 {"sizPaper.cx", "3200", true, ""},
        {"sizPaper.cx", "3201", false, "(900 to 3200)"},  {"sizPaper.cy", "84", false, "(1480 to 4570)"},
        {"sizPaper.cy", "1479", false, "(1480 to 4570)"}, {"sizPaper.cy", "1480", true, ""},
        {"sizPaper.cy", "4570", true, ""},                {"sizPaper.cy", "4571", false, "(1480 to 4570)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        PutFile(WSTR("C:\\small.txt"), SetKey(SetKey(text, "nPaperSize", "256"), c.key, c.value));
        char msg[256] = "";
        const DWORD check = api->SPRINST_CheckSettingFile("C:\\small.txt", msg, sizeof msg);
        const DWORD import = api->SPRINST_SettingImport("XL Sample", "C:\\small.txt");
        EXPECT_EQ(check, c.taken ? 0u : 7u) << msg;
        EXPECT_EQ(import, c.taken ? 0u : 7u);
        if (!c.taken) {
            EXPECT_NE(std::string(msg).find(std::string(c.key) + ": a " + (c.key[10] == 'x' ? "width" : "length") +
                                            " of " + c.value + " tenths of a millimetre is outside what the Custom "
                                            "Size dialog takes for the paper 256 " + c.range),
                      std::string::npos) << msg;
        }
        // Whatever the import left stored, a printer DC takes.
        HDC dc = CreateDCW(WSTR("WINSPOOL"), kPrinter, nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        if (dc) DeleteDC(dc);
    }
}

// Each choice of the record is checked against what the sheet offers for
// it (its switch, its codes, the sheet's list or the description's list):
// a value outside them is refused with its line and the choices, and
// nothing is stored; values the sheet does offer are taken.
TEST_F(Sprinst, ChoicesOutsideWhatTheSheetOffersAreRefused)
{
    const std::string text = Exported();
    const std::vector<BYTE> before = UserDevMode();
    auto keyLine = [&](const std::string &key) {
        size_t at = text.find("\r\n" + key + "=");
        EXPECT_NE(at, std::string::npos) << key;
        return (unsigned)std::count(text.begin(), text.begin() + (ptrdiff_t)at, '\n') + 2;
    };
    struct Case {
        std::vector<std::pair<std::string, std::string>> set; // the last one is at fault
        const char *words;
    } cases[] = {
        // Switches.
        {{{"bCollate", "2"}}, "bCollate: 2 is not a value of this setting (0 off, 1 on)"},
        {{{"WmkInfo.bMultiStamp", "7"}}, "(0 off, 1 on)"},
        {{{"PTInfoEach[3].nPaperPrePunched", "2"}}, "(0 no, 1 pre-punched)"},
        // Codes of the record.
        {{{"nBackCoverMode", "0"}}, "(1 blank, 2 printed one side"},
        {{{"ImgShiftBackSide.byVShift", "2"}}, "(0 top, 1 bottom)"},
        {{{"nDateFormat", "5"}}, "nDateFormat: 5 is not a value of this setting (0 YY/MM/DD"},
        {{{"ColorICM.nIntent", "9"}}, "(1 graphics, 2 pictures, 3 proof, 4 match)"},
        {{{"ColorAdjustMFP.EachPhoto.Others.nSmoothing", "5"}}, "(0 auto, 1 off, 2 dark, 3 medium, 4 light)"},
        {{{"ColorAdjustMFP.MatchAll.nType", "4"}}, "(0 auto, 1 vivid, 2 photo, 3 colour)"},
        // The sheet's lists, by their ids.
        {{{"nFixedStamp", "9"}}, "nFixedStamp: 9 is not a value of this setting (the fixed stamps 1 to 8)"},
        {{{"nDateStampMode", "0"}}, "nDateStampMode: 0 is not a choice of this setting (1 "},
        {{{"nHFE_TextColor", "3"}}, "nHFE_TextColor: 3 is not a choice of this setting (1 "},
        {{{"DateTimePageNo.nDT_Position", "10"}}, "(1 Top Left, 2 Top Center"},
        {{{"nCompressMode", "2"}}, "nCompressMode: 2 is not a choice of this setting (3 "},
        {{{"WmkInfo.wFrame", "0"}}, "WmkInfo.wFrame: 0 is not a choice of this setting (1 "},
        {{{"nColorMatch", "1"}}, "nColorMatch: 1 is not a choice of this setting (0 "},
        // The description's lists, while the setting is on.
        {{{"nOutBin", "300"}}, "nOutBin: 300 is no output tray of this printer's list"},
        {{{"bStaple", "1"}, {"nStapleMode", "1"}}, "nStapleMode: 1 is no staple position of this printer's list"},
        {{{"bFolding", "1"}, {"nFoldingMode", "2"}}, "nFoldingMode: 2 is no fold of this printer's list"},
        {{{"bFrontCover", "1"}, {"nFrontCoverTray", "300"}}, "nFrontCoverTray: 300 is no cover tray of this printer's list"},
        {{{"bOHP", "1"}, {"nOHPTray", "9999"}}, "nOHPTray: 9999 is no interleave tray of this printer's list"},
        {{{"CoverMFP.bPIBCover", "1"}, {"CoverMFP.nPIBCoverTray", "-5"}}, "CoverMFP.nPIBCoverTray: -5 is no cover tray"},
        // The lists of the sheet's dialogs, as they offer them: the Font
        // Setting dialog offers no automatic download, the Quality page
        // shows the smoothing choice while smoothing is off.
        {{{"nFontDownLoad", "0"}}, "nFontDownLoad: 0 is not a choice of this setting (1 Outline, 2 Bitmap)"},
        {{{"bSmoothing", "0"}, {"nSmoothing", "0"}}, "nSmoothing: 0 is no smoothing choice of this printer's list"},
        // The colour lists: the rows' ids, automatic, registered profiles.
        {{{"ColorImage.nColorChg", "9"}}, "ColorImage.nColorChg: 9 is not a choice of this setting (0 "},
        {{{"ColorChar.nMkBlack", "3"}}, "ColorChar.nMkBlack: 3 is not a choice of this setting (2 Black Only, 0 4 Colour)"},
        {{{"ColorGraphics.nScreen", "5"}}, "ColorGraphics.nScreen: 5 is not a choice of this setting (1 Detail, 2 Smooth)"},
        {{{"nCommonRGBColor", "2"}}, "nCommonRGBColor: 2 is not a choice of this setting (0 "},
        {{{"nImageRGBColor", "268"}}, "256-267 a registered profile)"},
        {{{"nCharRGBColor", "2"}}, "nCharRGBColor: 2 is not a choice of this setting (1 sRGB, 0 Device RGB, 129 Apple RGB"},
        {{{"nGraphicsRGBColor", "255"}}, "nGraphicsRGBColor: 255 is not"},
        {{{"nSimProfileMode", "140"}}, "128-139 a registered profile)"},
        {{{"nDestProfileMode", "127"}}, "nDestProfileMode: 127 is not a choice of this setting (0 "},
        {{{"nImageDestColor", "1"}}, "nImageDestColor: 1 is not a choice of this setting (0 "},
        {{{"nGraphDestColor", "-1"}}, "nGraphDestColor: -1 is not"},
        {{{"nEdgeType", "3"}}, "nEdgeType: 3 is not a choice of this setting (1 Sharp Edges, 0 Soft Edges)"},
        // Typed values: the zoom while it is not fitted, binding margins.
        {{{"bScaleAuto", "0"}, {"nScale", "401"}}, "nScale: a zoom of 401% is outside what the sheet takes (25 to 400)"},
        {{{"bScaleAuto", "0"}, {"nScale", "24"}}, "(25 to 400)"},
        {{{"nBindingUp", "-1"}}, "nBindingUp: a binding margin of -1 mm is outside what the sheet takes (0 to "},
        {{{"nBindingDown_Inch", "2000"}}, "nBindingDown_Inch: a binding margin of 2000 hundredths of an inch"},
        {{{"ImgShiftFronSide.nX", "30000"}}, "ImgShiftFronSide.nX: an image shift of 30000 tenths of a millimetre"},
        {{{"ImgShiftBackSide.nY_Inch", "-30000"}}, "ImgShiftBackSide.nY_Inch: an image shift of -30000 thousandths"},
        {{{"bPageLoop", "1"}, {"nPageLoopNum", "0"}}, "nPageLoopNum: 0 is outside the division numbers the sheet takes (1 to "},
        // Sizes and positions as the dialogs hold them.  A paper of the
        // list has its row's size and margins, whatever the file says (a
        // length of 25.6 mm would lay every page on a strip of the Letter
        // sheet the job asks for), and so has an output paper of the list.
        {{{"sizPaper.cy", "256"}}, "sizPaper.cy: 256 is not the length of the paper 1 \"Letter\" (2794 tenths of a "
                                   "millimetre): a paper of the printer's list has its own size"},
        {{{"sizPaper.cy", "5000"}}, "sizPaper.cy: 5000 is not the length of the paper 1"},
        {{{"sizPaper.cx", "1"}}, "sizPaper.cx: 1 is not the width of the paper 1 \"Letter\" (2159 tenths"},
        {{{"nPaperSize", "9"}, {"sizPaper.cx", "2159"}}, "sizPaper.cx: 2159 is not the width of the paper 9 \"A4\" (2100"},
        {{{"rcMargin.left", "0"}}, "rcMargin.left: 0 is not the left margin of the paper \"Letter\" (42 tenths"},
        {{{"rcMargin.bottom", "420"}}, "rcMargin.bottom: 420 is not the bottom margin of the paper \"Letter\" (42"},
        {{{"nOutPaperSize", "9"}, {"sizOutPaper.cx", "2159"}},
         "sizOutPaper.cx: 2159 is not the width of the output paper 9 \"A4\" (2100"},
        // The Custom Size dialog's range (90-320 x 148-457 mm), for the
        // paper it sizes and for its sizes in either unit, in and out.
        {{{"nPaperSize", "256"}, {"sizPaper.cy", "1479"}},
         "sizPaper.cy: a length of 1479 tenths of a millimetre is outside what the Custom Size dialog takes for the "
         "paper 256 (1480 to 4570)"},
        {{{"nPaperSize", "256"}, {"sizPaper.cx", "3201"}}, "(900 to 3200)"},
        {{{"sizInUserDefPaperMM.cx", "899"}},
         "sizInUserDefPaperMM.cx: a custom width of 899 tenths of a millimetre is outside what the Custom Size dialog "
         "takes (900 to 3200)"},
        {{{"sizInUserDefPaperIN.cy", "17993"}},
         "sizInUserDefPaperIN.cy: a custom length of 17993 thousandths of an inch is outside what the Custom Size "
         "dialog takes (5827 to 17992)"},
        {{{"sizOutUserDefPaperMM.cy", "4571"}}, "sizOutUserDefPaperMM.cy: a custom length of 4571 tenths"},
        {{{"sizOutUserDefPaperIN.cx", "3542"}}, "sizOutUserDefPaperIN.cx: a custom width of 3542 thousandths of an "
                                                "inch is outside what the Custom Size dialog takes (3543 to 12598)"},
        // The watermark dialog's size, angle and position, of the chosen
        // watermark and of each watermark of the lists.
        {{{"WmkInfo.wSize", "6"}}, "WmkInfo.wSize: a size of 6 points is outside what the watermark dialog takes (7 "
                                   "to 600)"},
        {{{"WmkInfo.nAngle", "-181"}}, "WmkInfo.nAngle: an angle of -181 degrees is outside"},
        {{{"WmkInfo.ptWmkPos.x", "101"}}, "WmkInfo.ptWmkPos.x: a position of 101 is outside what the watermark "
                                          "dialog takes (-100 to 100)"},
        {{{"WMInfo1.ptWmkPos.y", "-101"}}, "WMInfo1.ptWmkPos.y: a position of -101 is outside"},
        {{{"WMInfo1.wSize", "601"}}, "WMInfo1.wSize: a size of 601 points is outside"},
        {{{"nPrintPosition", "3"}}, "nPrintPosition: 3 is not a value of this setting (0 top edge, 1 centre, 2 back "
                                    "edge)"},
    };
    for (const Case &c : cases) {
        std::string t = text;
        for (const auto &kv : c.set) t = SetKey(t, kv.first, kv.second);
        PutFile(WSTR("C:\\bad.txt"), t);
        char msg[256] = "x";
        EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\bad.txt", msg, sizeof msg), 7u) << c.words;
        const std::string expected = "line " + std::to_string(keyLine(c.set.back().first)) + ": ";
        EXPECT_EQ(std::string(msg).find(expected), 0u) << msg << " / expected " << expected;
        EXPECT_NE(std::string(msg).find(c.words), std::string::npos) << msg;
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\bad.txt"), 7u) << c.words;
        EXPECT_EQ(api->SPRINST_DefaultSetting("XL Sample", "C:\\bad.txt"), 7u) << c.words;
        EXPECT_EQ(Settings(UserDevMode()), Settings(before)) << c.words;
    }
    EXPECT_EQ(Exported(), text);
    // Choices the sheet offers import, the switched-off finishing keeps an
    // id the list does not have, and the export reads back what was taken.
    std::string good = text;
    const std::pair<const char *, const char *> offered[] = {
        {"bCollate", "1"},      {"nFixedStamp", "4"},     {"nDateStampMode", "2"},
        {"nHFE_TextColor", "2"}, {"nCompressMode", "3"},  {"DateTimePageNo.nDT_Position", "9"},
        {"nOutBin", "259"},     {"bStaple", "1"},          {"nStapleMode", "7"},
        {"bPunch", "0"},        {"nPunchNum", "1"},       {"nColorMatch", "9"},
        {"nBackCoverMode", "5"}, {"ColorAdjustMFP.EachText.Others.nScreen", "3"},
        {"ColorChar.nMkBlack", "2"}, {"nImageRGBColor", "267"}, {"nCharRGBColor", "141"},
        {"nSimProfileMode", "128"}, {"nDestProfileMode", "139"}, {"nImageDestColor", "128"},
        {"nEdgeType", "1"},      {"bScaleAuto", "0"},      {"nScale", "400"},
        {"nBindingUp", "50"},    {"nBindingUp_Inch", "197"}, {"nBindingDown_Inch", "196"},
        {"ImgShiftFronSide.nX", "2500"}, {"ImgShiftBackSide.nY_Inch", "9843"},
        {"bPageLoop", "1"},      {"nPageLoopNum", "9999"},
        {"bFrontCover", "1"},    {"nFrontCoverTray", "32767"}, {"bBackCover", "0"}, {"nBackCoverTray", "300"},
        // The Custom Size dialog's bounds in either unit (90 mm typed
        // gives 3.543 inches, a step below the inch field's own bound).
        {"sizInUserDefPaperMM.cx", "900"}, {"sizInUserDefPaperIN.cx", "3543"},
        {"sizOutUserDefPaperMM.cy", "4570"}, {"sizOutUserDefPaperIN.cy", "17992"},
        {"WMInfo1.ptWmkPos.y", "-100"}, {"WMInfo1.wSize", "600"},
    };
    for (const auto &kv : offered) good = SetKey(good, kv.first, kv.second);
    PutFile(WSTR("C:\\good.txt"), good);
    char msg[256] = "x";
    EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\good.txt", msg, sizeof msg), 0u) << msg;
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\good.txt"), 0u);
    std::vector<BYTE> dm = UserDevMode();
    ASSERT_NE(Oem(dm), nullptr);
    EXPECT_EQ(Oem(dm)->nFixedStamp, 4);
    EXPECT_EQ(Oem(dm)->nStapleMode, 7);
    EXPECT_EQ(Oem(dm)->nPunchNum, 1);
    EXPECT_EQ(Oem(dm)->nImageRGBColor, 267);
    EXPECT_EQ(Oem(dm)->nScale, 400);
    EXPECT_EQ(Exported(), good);
}

// The driver's own preset files hold records the meaning checks take: each
// one's settings, put into an exported file, import and export unchanged.
TEST_F(Sprinst, FactoryPresetRecordsImportUnchanged)
{
    const std::string text = Exported();
    const size_t oemAt = text.find("[OEMDEV]\r\n");
    ASSERT_NE(oemAt, std::string::npos);
    const size_t oemEnd = text.find("\r\n[", oemAt);
    for (const char *name : {"STDCOLOR.ZSF", "STDGREY.ZSF", "DUPLEX.ZSF", "NUP4.ZSF"}) {
        std::ifstream in(std::string(PD_DATA_DIR "/easyset/") + name, std::ios::binary);
        std::string preset((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t at = preset.find("[OEMDEV]\r\n");
        ASSERT_NE(at, std::string::npos) << name;
        std::string record = preset.substr(at, preset.find("\r\n[", at) - at);
        while (record.size() >= 2 && record.compare(record.size() - 2, 2, "\r\n") == 0)
            record.erase(record.size() - 2);
        std::string t = text.substr(0, oemAt) + record + (oemEnd == std::string::npos ? "\r\n" : text.substr(oemEnd));
        PutFile(WSTR("C:\\preset.txt"), t);
        char msg[256] = "x";
        EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\preset.txt", msg, sizeof msg), 0u) << name << ": " << msg;
        EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\preset.txt"), 0u) << name;
        // Each line of the preset's record is in the export as it stands.
        const std::string out = Exported();
        std::istringstream lines(record);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            EXPECT_NE(out.find("\n" + line + "\r\n"), std::string::npos) << name << ": " << line;
        }
    }
}

// A file of another driver version or merged by hand: what the reader does
// not know is ignored and named, the first of a repeated key is read.
TEST_F(Sprinst, UnknownAndRepeatedLinesAreIgnoredAndNamed)
{
    const std::string text = Exported();
    auto lineOf = [&](const std::string &t, const std::string &what) {
        size_t at = t.find(what);
        return std::to_string(std::count(t.begin(), t.begin() + (ptrdiff_t)at, '\n') + 1);
    };
    std::string t = Replace(text, "[CustomPaper]", "[CustomPapers]");
    t = Replace(t, "\r\nnCopies=1\r\n", "\r\nnCopies=3\r\nnFutureSetting=7\r\nnCopies=5\r\n");
    t += "[Future]\r\nk=v\r\n";
    PutFile(WSTR("C:\\merged.txt"), t);
    char msg[512] = "x";
    EXPECT_EQ(api->SPRINST_CheckSettingFile("C:\\merged.txt", msg, sizeof msg), 0u);
    const std::string expected = "ignored: line " + lineOf(t, "nFutureSetting") + ": [OEMDEV]: unknown key "
                                 "nFutureSetting ignored; line " + lineOf(t, "nCopies=5") + ": [OEMDEV]: nCopies is "
                                 "given twice: the first is read, this one ignored; line " + lineOf(t, "[CustomPapers]") +
                                 ": unknown section [CustomPapers] ignored; line " + lineOf(t, "[Future]") +
                                 ": unknown section [Future] ignored";
    EXPECT_EQ(std::string(msg), expected);
    EXPECT_EQ(api->SPRINST_SettingImport("XL Sample", "C:\\merged.txt"), 0u);
    std::vector<BYTE> dm = UserDevMode();
    ASSERT_NE(Oem(dm), nullptr);
    EXPECT_EQ(Oem(dm)->nCopies, 3);
    EXPECT_EQ(api->SPRINST_DefaultSetting("XL Sample", "C:\\merged.txt"), 0u);
}

TEST_F(Sprinst, MessagesOfTheResultCodes)
{
    EXPECT_STREQ(api->SPRINST_GetErrorMsg(0), "Completed.");
    const std::string other = api->SPRINST_GetErrorMsg(15);
    EXPECT_FALSE(other.empty());
    EXPECT_EQ(other, api->SPRINST_GetErrorMsg((DWORD)-1));
    EXPECT_NE(other, api->SPRINST_GetErrorMsg(7));
}

TEST_F(Sprinst, DefaultSettingStoresTheDefaultDataForAnAdministrator)
{
    Exported();
    ASSERT_EQ(api->SPRINST_DefaultSetting("XL Sample", "C:\\exported.txt"), 0u);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &h, nullptr));
    DWORD type = 0, need = 0;
    std::vector<BYTE> oem(OEMDEV_SIZE + 8);
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)WSTR("DefaultOEMDEV"), &type, oem.data(), (DWORD)oem.size(), &need), 0u);
    EXPECT_EQ(need, OEMDEV_SIZE);
    EXPECT_TRUE(OEMDevChecksumValid((OEMDEV *)oem.data()));
    EXPECT_EQ(((OEMDEV *)oem.data())->nEasySetKind, 0);
    EXPECT_EQ(GetPrinterDataW(h, (LPWSTR)WSTR("DefaultDevOption"), &type, oem.data(), (DWORD)oem.size(), &need), 0u);
    EXPECT_EQ(need, sizeof(DEVOPTION));
    ClosePrinter(h);
    // Without administrator rights the printer cannot be opened for it.
    ASSERT_NO_FATAL_FAILURE(TearDown());
    ASSERT_NO_FATAL_FAILURE(Install(FALSE));
    Exported();
    EXPECT_EQ(api->SPRINST_DefaultSetting("XL Sample", "C:\\exported.txt"), 1u);
}

// The credentials go to the user's own DEVMODE (level 9).
TEST_F(Sprinst, PersonalInformation)
{
    auto userStored = [&]() {
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)kPrinter, &h, nullptr));
        DWORD need = 0;
        GetPrinterW(h, 9, nullptr, 0, &need);
        std::vector<BYTE> buf(need);
        std::vector<BYTE> dm;
        if (need && GetPrinterW(h, 9, buf.data(), need, &need)) {
            const DEVMODEW *d = ((PRINTER_INFO_9W *)buf.data())->pDevMode;
            if (d) dm.assign((const BYTE *)d, (const BYTE *)d + d->dmSize + d->dmDriverExtra);
        }
        ClosePrinter(h);
        return dm;
    };
    PutFile(WSTR("C:\\p.ini"), "[PersonalInfo]\r\nServerSetting=0\r\nSecurePrintId=1234\r\n");
    EXPECT_EQ(api->SPRINST_PersonalInfoImport("XL Sample", "C:\\p.ini"), 14u);
    std::vector<BYTE> dm = userStored();
    ASSERT_NE(Oem(dm), nullptr);
    EXPECT_STREQ(Oem(dm)->szSecurePrintId, "1234"); // imported though another value was refused
    EXPECT_EQ(Oem(dm)->nServerSetting, 0);
    PutFile(WSTR("C:\\p.ini"), "[PersonalInfo]\r\nServerSetting=21\r\n");
    EXPECT_EQ(api->SPRINST_PersonalInfoImport("XL Sample", "C:\\p.ini"), 14u);
    PutFile(WSTR("C:\\p.ini"), "[PersonalInfo]\r\nServerSetting=20\r\nVTUserName=Public\r\n");
    EXPECT_EQ(api->SPRINST_PersonalInfoImport("XL Sample", "C:\\p.ini"), 0u);
    dm = userStored();
    ASSERT_NE(Oem(dm), nullptr);
    EXPECT_EQ(Oem(dm)->nServerSetting, 20);
    EXPECT_EQ(Oem(dm)->nUserType, 0);
    EXPECT_EQ(Oem(dm)->bUserAuthentication, 1);
    EXPECT_TRUE(OEMDevChecksumValid(Oem(dm)));
    PutFile(WSTR("C:\\p.ini"), "[Other]\r\nx=1\r\n");
    EXPECT_EQ(api->SPRINST_PersonalInfoImport("XL Sample", "C:\\p.ini"), 0u);
}

// Escapes 10000-10004 of an application's printer DC reach this PDUIPROC.
TEST_F(Sprinst, RendererEscapesReachTheExports)
{
    // The interface module is loaded by the DC alone, which binds this
    // module while it is loaded: its unloading shows every reference given
    // back.
    FreeLibrary(core);
    core = nullptr;
    HDC dc = CreateDCW(WSTR("WINSPOOL"), kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    auto call = [&](int code, const char *path) {
        std::vector<char> in(XLESC_SETTINGS_IN, 0);
        strcpy(in.data(), path);
        strcpy(in.data() + XLESC_SETTINGS_FIELD, "XL Sample");
        DWORD out = 0xFFFF;
        EXPECT_EQ(ExtEscape(dc, code, (int)in.size(), in.data(), 4, (LPSTR)&out), 1) << code;
        return out;
    };
    EXPECT_EQ(call(XLESC_SETTINGEXPORT, "C:\\esc.txt"), 0u);
    EXPECT_NE(GetFile(WSTR("C:\\esc.txt")).find("[OEMDEV]"), std::string::npos);
    EXPECT_EQ(call(XLESC_SETTINGEXPORT + 1, "C:\\esc.txt"), 0u);
    EXPECT_EQ(call(XLESC_SETTINGEXPORT + 1, "C:\\missing.txt"), 7u);
    PutFile(WSTR("C:\\p.ini"), "[PersonalInfo]\r\nServerSetting=99\r\n");
    EXPECT_EQ(call(XLESC_SETTINGEXPORT + 2, "C:\\p.ini"), 14u);
    EXPECT_EQ(call(XLESC_SETTINGEXPORT + 3, "C:\\esc.txt"), 0u);
    DWORD code = 0;
    char text[64] = {};
    EXPECT_EQ(ExtEscape(dc, XLESC_GETERRORMSG, 4, (LPCSTR)&code, sizeof text, text), 1);
    EXPECT_STREQ(text, "Completed.");
    DeleteDC(dc);
    EXPECT_EQ(PdGetModuleRefCount(WSTR("PDUIPROC.DLL")), 1); // this test's own binding only
}

// A favourite's file given to the import escape (the Edit Favourites
// export, its [EasySetName] naming the favourite) is read as choosing the
// favourite an import brings reads it: its 2-sided and its watermark
// arrive; the person's copies, paper orientation and E-mail Notification
// stay theirs, and so does the output method.  The same text named as the
// settings export names itself is a settings file, taken whole.
TEST_F(Sprinst, TheImportEscapeTakesAFavouritesFileAsChoosingItTakesIt)
{
    FreeLibrary(core);
    core = nullptr;
    HDC dc = CreateDCW(WSTR("WINSPOOL"), kPrinter, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    auto import = [&](const char *path) {
        std::vector<char> in(XLESC_SETTINGS_IN, 0);
        strcpy(in.data(), path);
        strcpy(in.data() + XLESC_SETTINGS_FIELD, "XL Sample");
        DWORD out = 0xFFFF;
        EXPECT_EQ(ExtEscape(dc, XLESC_SETTINGIMPORT, (int)in.size(), in.data(), 4, (LPSTR)&out), 1);
        return out;
    };
    // The person's own settings: two copies and their notification.
    std::string mine = Exported();
    mine = SetKey(SetKey(SetKey(mine, "nCopies", "2"), "bEmailNotify", "1"), "szEmailAddress", "\"me@example.com\"");
    PutFile(WSTR("C:\\mine.txt"), mine);
    ASSERT_EQ(import("C:\\mine.txt"), 0u);
    // Another person's favourite "Team": 2-sided, landscape, three copies,
    // the watermark, Secure Print and their own notification.
    std::string team = SetKey(mine, "name", "\"Team\"");
    for (const auto &kv : std::vector<std::pair<std::string, std::string>>{{"nDuplex", "2"},
                                                                          {"nOrientation", "2"},
                                                                          {"nCopies", "3"},
                                                                          {"bWmk", "1"},
                                                                          {"nOutputMethod", "3"},
                                                                          {"szEmailAddress", "\"alice@example.com\""}})
        team = SetKey(team, kv.first, kv.second);
    PutFile(WSTR("C:\\team.zsf"), team);
    ASSERT_EQ(import("C:\\team.zsf"), 0u);
    std::vector<BYTE> dm = UserDevMode();
    OEMDEV *p = Oem(dm);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nDuplex, 2);
    EXPECT_EQ(p->bWmk, 1);
    EXPECT_EQ(p->nCopies, 2);
    EXPECT_EQ(p->nOrientation, 1);
    EXPECT_EQ(p->nOutputMethod, 0);
    EXPECT_STREQ(p->szEmailAddress, "me@example.com");
    // Named as the settings export: every key it carries is taken.
    PutFile(WSTR("C:\\team.txt"), SetKey(team, "name", "\"DD-SETTING\""));
    ASSERT_EQ(import("C:\\team.txt"), 0u);
    dm = UserDevMode();
    p = Oem(dm);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nCopies, 3);
    EXPECT_EQ(p->nOrientation, 2);
    EXPECT_EQ(p->nOutputMethod, 3);
    EXPECT_STREQ(p->szEmailAddress, "alice@example.com");
    DeleteDC(dc);
}

} // namespace
