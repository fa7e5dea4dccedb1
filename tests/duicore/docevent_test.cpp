// PDUICORE's document events on a real printer DC: the platform's gdi32
// opens the sample printer, loads PDXLREND and passes each document event
// through the spooler's DocumentEvent to PDUICORE, whose private escapes
// reach the renderer of the same DC.  The DDI and escape log of a whole job
// (with a watermark, a tab page and a ResetDC), and print-time
// authentication with a stand-in PDUIPROC whose dialog the test answers as
// a person does.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devdmode.h"
#include "devmode/perpage.h"
#include "devmode/devoption.h"
#include "userreg/perpagelist.h"
#include "userreg/userkey.h"
#include "xlesc.h"
#include "xlpdev.h"
#include "pdplat/testapi.h"
#include "xlcheck.h"

#include "../support/binfolder.h"
#include "../support/usertablist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "res/pdresid.h"

namespace fs = std::filesystem;

namespace {

const WCHAR kPrinter[] = WSTR("XL Sample");

std::vector<std::string> g_lines;

void Listener(HDC, const char *line, void *)
{
    g_lines.push_back(line);
}

// The escapes by name.
std::string EscapeName(int code)
{
    static const std::map<int, const char *> names = {
        {(int)XLESC_GETPDEV, "GETPDEV"},
        {(int)XLESC_SETWMKDRAW, "SETWMKDRAW"},
        {(int)XLESC_SETTABDRAW, "SETTABDRAW"},
        {(int)XLESC_SETTABINDEX, "SETTABINDEX"},
        {(int)XLESC_SETPAGEORIGIN, "SETPAGEORIGIN"},
        {(int)XLESC_SETPERPAGELIST, "SETPERPAGELIST"},
        {(int)XLESC_SETTABAFTERPAGE, "SETTABAFTERPAGE"},
        {(int)XLESC_SETTABDEFINED, "SETTABDEFINED"},
        {(int)XLESC_SETPAGESNAPFLAG, "SETPAGESNAPFLAG"},
        {(int)XLESC_FREEPERPAGELIST, "FREEPERPAGELIST"},
        {(int)XLESC_SETAUTHINFO, "SETAUTHINFO"},
        {(int)XLESC_HASPERPAGELIST, "HASPERPAGELIST"},
        {(int)XLESC_SETPAGEDEFAULTCTM, "SETPAGEDEFAULTCTM"},
        {(int)XLESC_SETCLIPTOPAGE, "SETCLIPTOPAGE"},
        {(int)XLESC_BEGINTABCAPTURE, "BEGINTABCAPTURE"},
        {(int)XLESC_ENDTABCAPTURE, "ENDTABCAPTURE"},
        {(int)XLESC_INSERTTABSHEET, "INSERTTABSHEET"},
        {(int)XLESC_SETDRIVERJOBID, "SETDRIVERJOBID"},
        {(int)XLESC_SETDATESTAMP, "SETDATESTAMP"},
        {(int)XLESC_SETFORMFILE, "SETFORMFILE"},
        {(int)XLESC_DISCARDOUTPUT, "DISCARDOUTPUT"},
        {(int)XLESC_QUERYDISCARD, "QUERYDISCARD"},
        {(int)XLESC_SETOEMDEV, "SETOEMDEV"},
        {(int)XLESC_SETDEVOPTION, "SETDEVOPTION"},
    };
    auto it = names.find(code);
    return it != names.end() ? it->second : std::to_string(code);
}

// The log of the document's calls: the document events, the escapes and
// the driver's document and page calls, one word each.
std::vector<std::string> JobLog()
{
    std::vector<std::string> out;
    for (const std::string &l : g_lines) {
        int code;
        char ev[32];
        if (sscanf(l.c_str(), "DrvEscape(%d)", &code) == 1)
            out.push_back(EscapeName(code));
        else if (sscanf(l.c_str(), "DrvDocumentEvent(%31[A-Z]", ev) == 1)
            out.push_back(std::string("event ") + ev);
        else if (l.rfind("DrvStartDoc", 0) == 0)
            out.push_back("DrvStartDoc");
        else if (l == "DrvStartPage" || l == "DrvSendPage" || l == "DrvResetPDEV" || l.rfind("DrvEndDoc", 0) == 0)
            out.push_back(l.substr(0, l.find('(')));
        else if (l.rfind("DrvTextOut", 0) == 0)
            out.push_back("DrvTextOut");
    }
    return out;
}

// The printer DC tells the printer-interface DLL of every escape before the
// driver gets it: an ESCAPE event ahead of each escape of a list.
std::vector<std::string> WithEscapeEvents(const std::vector<std::string> &v)
{
    std::vector<std::string> out;
    for (const std::string &s : v) {
        if (s.rfind("event ", 0) != 0 && s.rfind("Drv", 0) != 0)
            out.push_back("event ESCAPE");
        out.push_back(s);
    }
    return out;
}

std::string Joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &x : v)
        s += x + "\n";
    return s;
}

// The application's DEVMODE of the sample driver.
std::vector<BYTE> AppDevMode(void (*change)(OEMDEV &) = nullptr)
{
    std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmDriverVersion = 0x0100;
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    dm->dmPublic.dmCopies = 1;
    memcpy(dm->dmPublic.dmDeviceName, kPrinter, sizeof kPrinter);
    BuildOEMDevTemplate(&dm->oem);
    if (change)
        change(dm->oem);
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    return buf;
}

class DocEvents : public ::testing::Test {
protected:
    HDC hdc = nullptr;

    void Install(const char *driverDir)
    {
        PdSetDriverDir(driverDir);
        PdRegistryReset();
        PdSpoolReset();
        PdMessageBoxReset();
        PdTestDialogReset();
        PdNetbiosReset();
        ASSERT_TRUE(PdAddPrinter(kPrinter, WSTR("FILE:"), WSTR("PCL XL Driver"), TRUE));
        g_lines.clear();
        PdGdiSetDdiListener(Listener, nullptr);
    }
    void SetUp() override { Install(PD_BIN_DIR); }
    void TearDown() override
    {
        if (hdc)
            DeleteDC(hdc);
        PdGdiSetDdiListener(nullptr, nullptr);
        PdSetLocalTime(nullptr);
        PdNetbiosReset();
        PdSpoolReset();
    }
    HDC Create(const std::vector<BYTE> &dm)
    {
        return CreateDCW(nullptr, kPrinter, nullptr, (const DEVMODEW *)dm.data());
    }
    std::vector<BYTE> RendererCopy()
    {
        std::vector<BYTE> copy(XLPDEV_SIZE, 0);
        EXPECT_GT(ExtEscape(hdc, (int)XLESC_GETPDEV, 0, nullptr, (int)copy.size(), (LPSTR)copy.data()), 0);
        return copy;
    }
    std::vector<uint8_t> JobBytes(DWORD jobId)
    {
        const BYTE *p = nullptr;
        size_t cb = 0;
        EXPECT_TRUE(PdGetJobBytes(jobId, &p, &cb));
        return std::vector<uint8_t>(p, p + cb);
    }
};

// The per-page list of the printing user: page 1 on tab paper with a tab text.
void StoreTabList()
{
    StoreUserTabList(WSTR("PCL XL Driver"), kPrinter, 1, u"Chapter 1");
}

}  // namespace

// STARTDOC .. ENDDOC with a ResetDC: every event in the system's order, and
// inside each the escapes in the order the driver's steps take them.
TEST_F(DocEvents, EscapeLogOfAJob)
{
    StoreTabList();
    const BYTE mac[6] = {0x00, 0x1B, 0x21, 0x0A, 0xBC, 0xDE};
    PdNetbiosSetAdapter(0, mac, 0, 0);
    SYSTEMTIME st = {2026, 12, 2, 15, 9, 7, 5, 42};
    PdSetLocalTime(&st);
    std::vector<BYTE> dm = AppDevMode([](OEMDEV &o) {
        o.bWmk = 1;
        memcpy(o.WmkInfo.szWmkStr, u"DRAFT", 12);
        memcpy(o.WmkInfo.szFontName, u"Arial", 12);
        o.WmkInfo.wSize = 48;
        o.WmkInfo.nAngle = 30;
        o.WmkInfo.bFstPg = 1;
        o.CoverMFP.bUsePerPageSet = 1;
        o.CoverMFP.nPerPageList = 1;
    });
    hdc = Create(dm);
    ASSERT_NE(hdc, nullptr) << GetLastError();
    DOCINFOW di = {sizeof di, WSTR("events"), nullptr, nullptr, 0};
    int job = StartDocW(hdc, &di);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(hdc), 0);
    Rectangle(hdc, 100, 100, 400, 400);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_EQ(ResetDCW(hdc, (const DEVMODEW *)dm.data()), hdc);
    // A renderer that holds no list after the reset gets it again at the
    // next page start.
    ASSERT_GT(ExtEscape(hdc, (int)XLESC_FREEPERPAGELIST, 0, nullptr, 0, nullptr), 0);
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    hdc = nullptr;

    const std::vector<std::string> want = {
        "event CREATEDCPRE", "event CREATEDCPOST",
        // StartDoc: the per-page list read and checked first (a list the
        // driver refuses refuses the document before anything of it
        // starts), then job id, date, stored credentials, authentication
        // (the settings and the installed options go back), the passphrase
        // refresh, the saved record, and the list checked goes.
        "GETPDEV", "SETDRIVERJOBID", "SETDATESTAMP", "GETPDEV", "SETAUTHINFO", "GETPDEV", "SETOEMDEV",
        "SETDEVOPTION", "GETPDEV", "SETDEVOPTION", "GETPDEV", "SETPERPAGELIST", "event STARTDOC", "DrvStartDoc",
        // After the job started: discarded? a form to register?
        "QUERYDISCARD", "GETPDEV", "event STARTDOCPOST",
        // Page 1 starts: the list is held; the form file; the tab step
        // (the page's tab is printed after it).
        "HASPERPAGELIST", "GETPDEV", "GETPDEV", "SETTABDRAW", "SETTABAFTERPAGE", "SETTABDRAW", "event STARTPAGE",
        "DrvStartPage",
        // Page 1 ends: the watermark in its bracket, then the tab text on
        // the page's strip.
        "GETPDEV", "SETWMKDRAW", "DrvTextOut", "SETWMKDRAW", "GETPDEV", "SETTABDRAW", "SETPAGEDEFAULTCTM",
        "SETCLIPTOPAGE", "SETPAGEORIGIN", "SETPAGEORIGIN", "SETPAGEORIGIN", "DrvTextOut", "SETPAGEORIGIN",
        "SETTABINDEX", "SETTABDRAW", "event ENDPAGE", "DrvSendPage",
        // ResetDC.
        "event RESETDCPRE", "DrvResetPDEV", "event RESETDCPOST", "FREEPERPAGELIST",
        // Page 2 starts: the list goes again.
        "HASPERPAGELIST", "GETPDEV", "SETPERPAGELIST", "GETPDEV", "GETPDEV", "SETTABDRAW", "SETTABDRAW",
        "event STARTPAGE", "DrvStartPage",
        // Page 2 ends: the watermark is for the first page only; no tab.
        "GETPDEV", "GETPDEV", "SETTABDRAW", "SETTABDRAW", "event ENDPAGE", "DrvSendPage",
        "GETPDEV", "SETTABDRAW", "SETTABDRAW", "event ENDDOC", "DrvEndDoc", "event ENDDOCPOST",
        "FREEPERPAGELIST", "event DELETEDC"};
    EXPECT_EQ(Joined(JobLog()), Joined(WithEscapeEvents(want)));

    // The job carries the driver job id and the date stamp.
    std::vector<uint8_t> bytes = JobBytes((DWORD)job);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("001B210ABCDE0C0F090705002A"), std::string::npos);
    EXPECT_NE(text.find("20261215"), std::string::npos);
    xlcheck::Result r = xlcheck::CheckJob(bytes.data(), bytes.size());
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.pages, 2);
}

// The list the renderer gets again at a page start is held to the check
// the list of the document's start passed: one another program changed in
// between to what the Caption Detail dialog refuses ends the job, which the
// spooler shows cancelled with the list and its field named.
TEST_F(DocEvents, AListSentAgainThatTheDriverRefusesEndsTheJob)
{
    StoreTabList();
    std::vector<BYTE> dm = AppDevMode([](OEMDEV &o) {
        o.CoverMFP.bUsePerPageSet = 1;
        o.CoverMFP.nPerPageList = 1;
    });
    hdc = Create(dm);
    ASSERT_NE(hdc, nullptr) << GetLastError();
    DOCINFOW di = {sizeof di, WSTR("changed list"), nullptr, nullptr, 0};
    int job = StartDocW(hdc, &di);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_GT(EndPage(hdc), 0);
    StoreUserTabList(WSTR("PCL XL Driver"), kPrinter, 1, u"Chapter 1", 99);
    ASSERT_EQ(ResetDCW(hdc, (const DEVMODEW *)dm.data()), hdc);
    ASSERT_GT(ExtEscape(hdc, (int)XLESC_FREEPERPAGELIST, 0, nullptr, 0, nullptr), 0);
    g_lines.clear();
    StartPage(hdc);
    EndPage(hdc);
    EndDoc(hdc);
    DeleteDC(hdc);
    hdc = nullptr;
    const std::vector<std::string> log = JobLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "SETPERPAGELIST"), 0) << Joined(log);
    EXPECT_NE(std::find(log.begin(), log.end(), "DISCARDOUTPUT"), log.end()) << Joined(log);
    EXPECT_TRUE(PdGetJobStatus((DWORD)job) & JOB_STATUS_DELETED);
    char16_t text[512] = {};
    ASSERT_TRUE(PdGetJobStatusText((DWORD)job, (LPWSTR)text, 512));
    std::string said;
    for (const char16_t *c = text; *c; c++)
        said += (char)*c;
    EXPECT_NE(said.find("per-page list 1 (\"Tabs\"): ISPerPage1.TabText.dwSize: a caption of 99 points"),
              std::string::npos)
        << said;
}

// The tab page's strip is painted white where the tab paper has it: the
// fill between the strip's two origin moves reaches the renderer, inside
// the page, before the tab text is drawn.
TEST_F(DocEvents, TheTabStripReachesTheRenderer)
{
    StoreTabList();
    std::vector<BYTE> dm = AppDevMode([](OEMDEV &o) {
        o.CoverMFP.bUsePerPageSet = 1;
        o.CoverMFP.nPerPageList = 1;
    });
    hdc = Create(dm);
    ASSERT_NE(hdc, nullptr) << GetLastError();
    DOCINFOW di = {sizeof di, WSTR("tab strip"), nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(hdc, &di), 0);
    ASSERT_GT(StartPage(hdc), 0);
    g_lines.clear();
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
    hdc = nullptr;
    // The calls between the first origin move of the page end (the
    // strip's) and the one that takes it back.
    const std::string origin = "DrvEscape(" + std::to_string((int)XLESC_SETPAGEORIGIN) + ")";
    std::vector<std::string> between;
    int moves = 0;
    for (const std::string &l : g_lines) {
        if (l.rfind(origin, 0) == 0) {
            if (++moves == 2)
                break;
            continue;
        }
        if (moves == 1)
            between.push_back(l.substr(0, l.find('(')));
    }
    ASSERT_EQ(moves, 2);
    std::string seen, drawn;
    for (const std::string &b : between) {
        seen += b + " ";
        if (b.rfind("Drv", 0) == 0 && b.rfind("DrvEscape", 0) != 0 && b.rfind("DrvDocumentEvent", 0) != 0)
            drawn += b.substr(0, b.find(' ')) + " ";
    }
    EXPECT_EQ(drawn, "DrvFillPath ") << "the strip's calls: " << seen;
}

// CreateDC and ResetDC take only a DEVMODE of this driver with copies.
TEST_F(DocEvents, DevModeChecks)
{
    struct Row {
        const char *what;
        void (*spoil)(DEVMODEW *);
        bool accepted;
    } rows[] = {
        {"sound", [](DEVMODEW *) {}, true},
        {"public record version 0x400", [](DEVMODEW *d) { d->dmSpecVersion = 0x400; }, false},
        {"no copies", [](DEVMODEW *d) { d->dmCopies = 0; }, false},
        {"another driver version", [](DEVMODEW *d) { d->dmDriverVersion = 0x0200; }, false},
        {"private part changed after its checksum",
         [](DEVMODEW *d) { ((OEMDEVMODE *)d)->oem.nCopies ^= 1; }, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<BYTE> dm = AppDevMode();
        r.spoil((DEVMODEW *)dm.data());
        HDC dc = Create(dm);
        EXPECT_EQ(dc != nullptr, r.accepted) << GetLastError();
        if (!dc)
            continue;
        // The same test at ResetDC.
        std::vector<BYTE> bad = AppDevMode();
        ((DEVMODEW *)bad.data())->dmCopies = 0;
        EXPECT_EQ(ResetDCW(dc, (const DEVMODEW *)bad.data()), nullptr);
        EXPECT_EQ(ResetDCW(dc, (const DEVMODEW *)dm.data()), dc);
        DeleteDC(dc);
    }
    // Without a DEVMODE the printer's own is used and nothing is checked.
    HDC dc = CreateDCW(nullptr, kPrinter, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    DeleteDC(dc);
}

// ---- print-time authentication ------------------------------------------------------

namespace {

const WCHAR kStandIn[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL");

// The build's modules and files, with the stand-in PDUIPROC in place of the
// real one and the stand-in notification library beside them.
std::string StandInFolder()
{
    static std::string dir;
    if (!dir.empty())
        return dir;
    dir = CopyBinFolderWithout(PD_BIN_DIR, "pdauth", {"PDUIPROC.DLL"});
    if (dir.empty())
        return dir;
    fs::copy_file(std::string(DUICORE_MOD_DIR) + "/PDUIPROC.DLL", dir + "/PDUIPROC.DLL");
    fs::copy_file(std::string(DUICORE_MOD_DIR) + "/PDPRNNTF.DLL", dir + "/PDPRNNTF.DLL");
    std::atexit([] { fs::remove_all(dir); });
    return dir;
}

// What the person types into the dialog and which button ends it.
struct Answer {
    const char16_t *name;
    const char16_t *password;
    int button;
    const char *png;  // a picture of the dialog as shown, or null
};

void AnswerDialog(HWND hDlg, void *ctx)
{
    const Answer *a = (const Answer *)ctx;
    if (a->png)
        PdTestCaptureWindow(hDlg, a->png);
    PdTestClickControl(GetDlgItem(hDlg, IDC_USER_NAME));
    PdTestType(a->name);
    PdTestClickControl(GetDlgItem(hDlg, IDC_RECIPIENTPASSWORD));
    PdTestType(a->password);
    PdTestClickControl(GetDlgItem(hDlg, a->button));
}

// The printer with the stand-in PDUIPROC, and a DC of it.
class StandIn : public DocEvents {
protected:
    HMODULE ui = nullptr;
    void (*setAccepted)(const char *) = nullptr;
    void (*setForm)(LPCWSTR, LPCWSTR) = nullptr;
    const char *(*log)(void) = nullptr;
    HMODULE ntf = nullptr;
    const char *(*notified)(void) = nullptr;

    virtual std::vector<BYTE> JobDevMode() { return AppDevMode(); }
    void SetUp() override
    {
        std::string dir = StandInFolder();
        ASSERT_FALSE(dir.empty());
        Install(dir.c_str());
        ui = LoadLibraryW(kStandIn);
        ASSERT_NE(ui, nullptr);
        setAccepted = (decltype(setAccepted))(void *)GetProcAddress(ui, "AuthProcSetAccepted");
        setForm = (decltype(setForm))(void *)GetProcAddress(ui, "AuthProcSetFormAnswer");
        log = (decltype(log))(void *)GetProcAddress(ui, "AuthProcGetLog");
        ASSERT_TRUE(setAccepted && setForm && log);
        // Held loaded so that its record of calls outlives each job's load.
        ntf = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDPRNNTF.DLL"));
        ASSERT_NE(ntf, nullptr);
        notified = (decltype(notified))(void *)GetProcAddress(ntf, "PrnNtfGetLog");
        void (*clear)(void) = (void (*)(void))(void *)GetProcAddress(ntf, "PrnNtfClearLog");
        ASSERT_TRUE(notified && clear);
        clear();
        setAccepted("right-pass");
        setForm(WSTR(""), WSTR(""));
        // The stand-in has no settings defaults for the printer's own
        // settings: the printer keeps whole ones.
        std::vector<BYTE> stored = AppDevMode();
        ASSERT_TRUE(PdSetPrinterDevMode(kPrinter, (DEVMODEW *)stored.data(), (DWORD)stored.size()));
        std::vector<BYTE> part(1024, 0);
        ASSERT_EQ(PdSetPrinterDataRaw(kPrinter, NULL, WSTR("Private DevMode01"), REG_BINARY, part.data(), 1024),
                  (DWORD)ERROR_SUCCESS);
        ASSERT_EQ(PdSetPrinterDataRaw(kPrinter, NULL, WSTR("Private DevMode02"), REG_BINARY, part.data(), 220),
                  (DWORD)ERROR_SUCCESS);
        hdc = Create(JobDevMode());
        ASSERT_NE(hdc, nullptr) << GetLastError();
    }
    void TearDown() override
    {
        DocEvents::TearDown();
        if (ntf)
            FreeLibrary(ntf);
        if (ui)
            FreeLibrary(ui);
    }
    int Start()
    {
        DOCINFOW di = {sizeof di, WSTR("secret job"), nullptr, nullptr, 0};
        return StartDocW(hdc, &di);
    }
    // A value of the user's key of the printer.
    std::vector<BYTE> Saved(const WCHAR *value)
    {
        HKEY key = nullptr;
        std::vector<BYTE> out;
        if (OpenUserRegKey(WSTR("Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sample"), KEY_READ, &key) != 0)
            return out;
        DWORD type = 0, cb = 0;
        if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &cb) == ERROR_SUCCESS) {
            out.resize(cb);
            RegQueryValueExW(key, value, nullptr, &type, out.data(), &cb);
        }
        RegCloseKey(key);
        return out;
    }
};

class Authentication : public StandIn {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StandIn::SetUp());
        ASSERT_NO_FATAL_FAILURE(AskForLogin(hdc));
    }
    // The printer asks for the login at every job of the DC and checks it
    // with the device at the address typed in the printer's settings.
    void AskForLogin(HDC dc)
    {
        std::vector<BYTE> copy(XLPDEV_SIZE, 0);
        ASSERT_GT(ExtEscape(dc, (int)XLESC_GETPDEV, 0, nullptr, (int)copy.size(), (LPSTR)copy.data()), 0);
        DEVOPTION *d = (DEVOPTION *)(copy.data() + 10956);
        // Installed options 8 and 9 of the sample description: user
        // authentication by the device ("DevUserAuthentic_Engin"), no
        // department code ("DevAccountTrack_Dis").
        d->nOptionValue[8] = 1;
        d->nOptionValue[9] = 0;
        d->nPopupAuthenticDlg = 1;
        d->nVerifyAuthentic = 1;
        d->byDestCustomize = 2;
        memcpy(d->szAcquisitionDest, u"192.0.2.7", 20);
        ASSERT_GT(ExtEscape(dc, (int)XLESC_SETDEVOPTION, sizeof(DEVOPTION), (LPCSTR)d, 0, nullptr), 0);
    }
};

// The value of the job's PJL line that begins with `line`, or "(none)".
std::string PjlValue(const std::vector<uint8_t> &job, const char *line)
{
    const std::string s(job.begin(), job.end());
    const size_t at = s.find(line);
    if (at == std::string::npos)
        return "(none)";
    const size_t from = at + strlen(line);
    return s.substr(from, s.find("\r\n", from) - from);
}

// The driver job id the renderer of a DC holds.
std::string DriverJobIdOf(HDC dc)
{
    std::vector<BYTE> copy(XLPDEV_SIZE, 0);
    if (ExtEscape(dc, (int)XLESC_GETPDEV, 0, nullptr, (int)copy.size(), (LPSTR)copy.data()) <= 0)
        return "(no copy)";
    const char *id = (const char *)copy.data() + offsetof(XLPDEV, szDriverJobId);
    return std::string(id, strnlen(id, sizeof(((XLPDEV *)0)->szDriverJobId)));
}

bool Contains(const std::vector<BYTE> &hay, const char *needle)
{
    std::string h(hay.begin(), hay.end());
    return h.find(needle) != std::string::npos;
}

}  // namespace

// The right password: one dialog, the device takes the login, the job
// prints and the record of the login is saved without the password in
// clear.
TEST_F(Authentication, RightPassword)
{
    std::string png = testing::TempDir() + "dialog2171.png";
    Answer a = {u"alice", u"right-pass", IDOK, png.c_str()};
    PdTestOnNextDialog(AnswerDialog, &a);
    int job = Start();
    ASSERT_GT(job, 0) << GetLastError();
    EXPECT_STREQ(log(), "ask-auth:192.0.2.7 dialog ok login-ok");
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    std::vector<uint8_t> bytes = JobBytes((DWORD)job);
    EXPECT_FALSE(bytes.empty());
    EXPECT_FALSE(Contains(std::vector<BYTE>(bytes.begin(), bytes.end()), "right-pass"));

    std::vector<BYTE> rec = Saved(WSTR("UserAuth"));
    ASSERT_EQ(rec.size(), 497u);
    EXPECT_EQ(rec[0], 1);  // a registered user
    EXPECT_EQ(memcmp(rec.data() + 1, u"alice", 12), 0);
    SHORT passLen;
    memcpy(&passLen, rec.data() + 244, 2);
    EXPECT_GT(passLen, 0);
    EXPECT_FALSE(Contains(rec, "right-pass"));
    EXPECT_EQ(Saved(WSTR("UserAuth_MiddleServer")).size(), 4452u);
    std::vector<BYTE> set = Saved(WSTR("UserAuthSet"));
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set[0], 1);
    std::vector<BYTE> id = Saved(WSTR("DriverJobId"));
    ASSERT_EQ(id.size(), 27u);
    EXPECT_EQ(strlen((const char *)id.data()), 26u);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find((const char *)id.data()), std::string::npos);
    // The notification library was told of this job once, with its id and
    // the printer's name.
    EXPECT_EQ(std::string(notified()), std::string((const char *)id.data()) + "|XL Sample\n");
}

// A wrong password: the device refuses, the message and the question to try
// again are shown; Yes shows the dialog again and the right password prints.
TEST_F(Authentication, WrongPasswordThenRight)
{
    Answer wrong = {u"alice", u"wrong-pass", IDOK, nullptr}, right = {u"", u"right-pass", IDOK, nullptr};
    PdTestOnNextDialog(AnswerDialog, &wrong);
    PdTestOnNextDialog(AnswerDialog, &right);
    PdQueueMessageBoxAnswer(IDYES);
    int job = Start();
    ASSERT_GT(job, 0) << GetLastError();
    EXPECT_STREQ(log(), "ask-auth:192.0.2.7 dialog ok login-refused dialog ok login-ok");
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG box;
    ASSERT_TRUE(PdGetMessageBox(0, &box));
    EXPECT_EQ(std::u16string((const char16_t *)box.pText),
              u"The department code or password is wrong.\nLogging in to the device.");
    EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), u"Information");
    EXPECT_EQ(box.uType, (UINT)(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_EQ(PdGetJobCount(), 1u);
}

// No to the question, or Cancel in the dialog: the document does not start
// and no job reaches the spooler.
TEST_F(Authentication, CancelledLoginSendsNoJob)
{
    struct Row {
        const char *what;
        Answer answer;
        int boxAnswer;  // 0: no box
        const char *log;
    } rows[] = {
        {"No to trying again", {u"alice", u"wrong-pass", IDOK, nullptr}, IDNO,
         "ask-auth:192.0.2.7 dialog ok login-refused"},
        {"Cancel in the dialog", {u"alice", u"", IDCANCEL, nullptr}, 0, "ask-auth:192.0.2.7 dialog cancel"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        setAccepted("right-pass");
        PdMessageBoxReset();
        PdTestOnNextDialog(AnswerDialog, (void *)&r.answer);
        if (r.boxAnswer)
            PdQueueMessageBoxAnswer(r.boxAnswer);
        EXPECT_LE(Start(), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANCELLED);
        EXPECT_STREQ(log(), r.log);
        EXPECT_EQ(PdGetMessageBoxCount(), r.boxAnswer ? 1u : 0u);
        EXPECT_EQ(PdGetJobCount(), 0u);
        // Nothing of the cancelled login is saved.
        EXPECT_TRUE(Saved(WSTR("UserAuth")).empty());
    }
}

// Two documents of one user on the printer, the second started before the
// first draws a page, each logged in by another person: each job carries
// its own login and its own driver job id, though the user's key holds the
// second one's when the first job begins.
TEST_F(Authentication, TwoJobsStartedTogetherKeepTheirOwnLogins)
{
    HDC other = Create(AppDevMode());
    ASSERT_NE(other, nullptr);
    ASSERT_NO_FATAL_FAILURE(AskForLogin(other));
    Answer alice = {u"alice", u"right-pass", IDOK, nullptr}, bob = {u"bob", u"right-pass", IDOK, nullptr};
    PdTestOnNextDialog(AnswerDialog, &alice);
    const int first = Start();
    ASSERT_GT(first, 0);
    const std::string firstId = DriverJobIdOf(hdc);
    PdTestOnNextDialog(AnswerDialog, &bob);
    DOCINFOW di = {sizeof di, WSTR("second job"), nullptr, nullptr, 0};
    const int second = StartDocW(other, &di);
    ASSERT_GT(second, 0);
    const std::string secondId = DriverJobIdOf(other);
    EXPECT_EQ(firstId.size(), 26u);
    EXPECT_EQ(secondId.size(), 26u);
    for (HDC dc : {hdc, other}) {
        ASSERT_GT(StartPage(dc), 0);
        Rectangle(dc, 100, 100, 400, 400);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
    }
    DeleteDC(other);
    const std::vector<uint8_t> a = JobBytes((DWORD)first), b = JobBytes((DWORD)second);
    EXPECT_EQ(PjlValue(a, "@PJL SET USERID="), "\"alice\"");
    EXPECT_EQ(PjlValue(b, "@PJL SET USERID="), "\"bob\"");
    EXPECT_EQ(PjlValue(a, "@PJL SET DRIVERJOBID="), "\"" + firstId + "\"");
    EXPECT_EQ(PjlValue(b, "@PJL SET DRIVERJOBID="), "\"" + secondId + "\"");
    // The user's key keeps the latest job's record for later jobs.
    std::vector<BYTE> rec = Saved(WSTR("UserAuth"));
    ASSERT_EQ(rec.size(), 497u);
    EXPECT_EQ(memcmp(rec.data() + 1, u"bob", 8), 0);
    EXPECT_EQ(std::string((const char *)Saved(WSTR("DriverJobId")).data()), secondId);
}

// ---- overlay form files -----------------------------------------------------------------

namespace {

class FormFiles : public StandIn {
protected:
    std::vector<BYTE> JobDevMode() override
    {
        return AppDevMode([](OEMDEV &o) {
            o.bCreateForm = 1;
            o.sizOutPaper.cx = 2100;
            o.sizOutPaper.cy = 2970;
            o.nResoH = 600;
        });
    }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StandIn::SetUp());
        ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\Forms"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    // The user's form list: FormCount (-1: none) and the paths.
    void SetList(int count, std::vector<const char16_t *> paths)
    {
        HKEY key = nullptr;
        ASSERT_EQ(CreateUserRegKey(WSTR("Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sample"), &key), 0u);
        if (count >= 0) {
            DWORD n = (DWORD)count;
            RegSetValueExW(key, WSTR("FormCount"), 0, REG_DWORD, (const BYTE *)&n, 4);
        }
        for (size_t i = 0; i < paths.size(); ++i) {
            WCHAR vname[16];
            wsprintfW(vname, WSTR("Form%d"), (int)(i + 1));
            RegSetValueExW(key, vname, 0, REG_SZ, (const BYTE *)paths[i],
                           (DWORD)((std::char_traits<char16_t>::length(paths[i]) + 1) * 2));
        }
        RegCloseKey(key);
    }
    std::u16string ListPath(int n)
    {
        WCHAR vname[16];
        wsprintfW(vname, WSTR("Form%d"), n);
        std::vector<BYTE> v = Saved(vname);
        return v.size() >= 2 ? std::u16string((const char16_t *)v.data()) : std::u16string();
    }
    std::string FileBytes(const char16_t *winPath)
    {
        char path[1024];
        if (!PdToLinuxPath((LPCWSTR)winPath, path, sizeof path))
            return std::string();
        FILE *f = fopen(path, "rb");
        if (!f)
            return "(missing)";
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
        return s;
    }
    void WriteFile(const char16_t *winPath, const std::string &bytes)
    {
        char path[1024];
        ASSERT_TRUE(PdToLinuxPath((LPCWSTR)winPath, path, sizeof path));
        FILE *f = fopen(path, "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    void PrintOnePage()
    {
        ASSERT_GT(Start(), 0);
        ASSERT_GT(StartPage(hdc), 0);
        Rectangle(hdc, 100, 100, 400, 400);
        ASSERT_GT(EndPage(hdc), 0);
        EndDoc(hdc);
        DeleteDC(hdc);
        hdc = nullptr;
    }
};

}  // namespace

// A new form: the chosen file is registered as the list's last entry, gets
// its 224-byte header and, behind it, the page the renderer captured.
TEST_F(FormFiles, NewFormIsRegisteredAndCaptured)
{
    SetList(1, {u"C:\\Forms\\old.zfo"});
    setForm(WSTR("C:\\Forms\\letter.zfo"), WSTR("Letterhead"));
    ASSERT_NO_FATAL_FAILURE(PrintOnePage());
    EXPECT_EQ(ListPath(2), u"C:\\Forms\\letter.zfo");
    std::vector<BYTE> count = Saved(WSTR("FormCount"));
    ASSERT_EQ(count.size(), 4u);
    EXPECT_EQ(count[0], 2);
    std::string file = FileBytes(u"C:\\Forms\\letter.zfo");
    ASSERT_GT(file.size(), 224u);
    EXPECT_EQ(file.substr(0, 8), std::string("ZFO1\x02\x00\xE0\x00", 8));
    EXPECT_EQ(file.substr(16, 11), std::string("Letterhead\0", 11));
    EXPECT_EQ(file.substr(80, 4), std::string("\x34\x08\x00\x00", 4));  // width 2100
}

// A path already in the list below its last entry becomes the last entry,
// so that the page goes into the file just chosen and no other form is
// overwritten.
TEST_F(FormFiles, RegisteredPathMovesToTheEnd)
{
    WriteFile(u"C:\\Forms\\other.zfo", "other form");
    SetList(2, {u"C:\\Forms\\letter.zfo", u"C:\\Forms\\other.zfo"});
    setForm(WSTR("C:\\Forms\\LETTER.ZFO"), WSTR("Letterhead"));
    ASSERT_NO_FATAL_FAILURE(PrintOnePage());
    EXPECT_EQ(ListPath(1), u"C:\\Forms\\other.zfo");
    EXPECT_EQ(ListPath(2), u"C:\\Forms\\LETTER.ZFO");  // as chosen this time
    EXPECT_EQ(Saved(WSTR("FormCount"))[0], 2);
    EXPECT_EQ(FileBytes(u"C:\\Forms\\other.zfo"), "other form");
    EXPECT_GT(FileBytes(u"C:\\Forms\\letter.zfo").size(), 224u);
}

// A user who never opened the form management has no list yet: the first
// form starts it as Form1 and is captured.
TEST_F(FormFiles, TheFirstFormStartsTheList)
{
    SetList(-1, {});
    setForm(WSTR("C:\\Forms\\letter.zfo"), WSTR("Letterhead"));
    ASSERT_NO_FATAL_FAILURE(PrintOnePage());
    EXPECT_EQ(ListPath(1), u"C:\\Forms\\letter.zfo");
    std::vector<BYTE> count = Saved(WSTR("FormCount"));
    ASSERT_EQ(count.size(), 4u);
    EXPECT_EQ(count[0], 1);
    std::string file = FileBytes(u"C:\\Forms\\letter.zfo");
    ASSERT_GT(file.size(), 224u);
    EXPECT_EQ(file.substr(16, 11), std::string("Letterhead\0", 11));
}

// Two documents of one user that make forms, the second started before the
// first draws its page: each form file gets the page of its own document,
// and each is listed as its document ends.
TEST_F(FormFiles, TwoFormsStartedTogetherEachGetTheirOwnPage)
{
    SetList(-1, {});
    HDC other = Create(JobDevMode());
    ASSERT_NE(other, nullptr);
    setForm(WSTR("C:\\Forms\\first.zfo"), WSTR("First"));
    ASSERT_GT(Start(), 0);
    setForm(WSTR("C:\\Forms\\second.zfo"), WSTR("Second"));
    DOCINFOW di = {sizeof di, WSTR("second form"), nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(other, &di), 0);
    // The first page has one square, the second two.
    ASSERT_GT(StartPage(hdc), 0);
    Rectangle(hdc, 100, 100, 400, 400);
    ASSERT_GT(EndPage(hdc), 0);
    EndDoc(hdc);
    ASSERT_GT(StartPage(other), 0);
    Rectangle(other, 100, 100, 400, 400);
    Rectangle(other, 500, 500, 900, 900);
    ASSERT_GT(EndPage(other), 0);
    EndDoc(other);
    DeleteDC(other);
    // The squares of the page a form file holds behind its header (each
    // square one painted path).
    auto squares = [&](const char16_t *path) {
        const std::string file = FileBytes(path);
        if (file.size() <= 224)
            return -1;
        const std::string page = ") HP-PCL XL;2;1\n" + file.substr(224);
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)page.data(), page.size());
        int n = 0;
        for (const xlcheck::Op &op : r.ops)
            n += op.name == "PaintPath";
        return n;
    };
    EXPECT_EQ(FileBytes(u"C:\\Forms\\first.zfo").substr(16, 6), std::string("First\0", 6));
    EXPECT_EQ(FileBytes(u"C:\\Forms\\second.zfo").substr(16, 7), std::string("Second\0", 7));
    EXPECT_EQ(squares(u"C:\\Forms\\first.zfo"), 1);
    EXPECT_EQ(squares(u"C:\\Forms\\second.zfo"), 2);
    EXPECT_EQ(ListPath(1), u"C:\\Forms\\first.zfo");
    EXPECT_EQ(ListPath(2), u"C:\\Forms\\second.zfo");
}

// A document with Create... set that makes no form leaves every form file
// and the list as they were, and nothing of its own behind: its form's file
// dialog unanswered, or answered with the registered letterhead's file and
// then aborted after its page, or ended without a page.  A document that
// makes the form writes the letterhead's file whole: its header records the
// length of the page behind it, and the older, longer bytes are gone.
TEST_F(FormFiles, ADocumentThatMakesNoFormKeepsEveryForm)
{
    const std::string letterhead = "ZFO1 the letterhead a person made, " + std::string(3000, 'L');
    WriteFile(u"C:\\Forms\\letter.zfo", letterhead);
    SetList(1, {u"C:\\Forms\\letter.zfo"});
    // The working files of the temporary folder.
    auto working = [] {
        WCHAR folder[MAX_PATH];
        EXPECT_GT(GetTempPathW(MAX_PATH, folder), 0u);
        std::u16string pattern = std::u16string((const char16_t *)folder) + u"zfo*";
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((LPCWSTR)pattern.c_str(), &fd);
        int n = 0;
        if (h != INVALID_HANDLE_VALUE) {
            do
                n++;
            while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        return n;
    };
    struct Case {
        const char *what;
        const char16_t *answer;   // empty: the dialog is not answered
        int pages;
        bool abort;
    } const cases[] = {
        {"the form's file dialog unanswered", u"", 1, false},
        {"aborted after its page", u"C:\\Forms\\letter.zfo", 1, true},
        {"ended without a page", u"C:\\Forms\\letter.zfo", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!hdc)
            hdc = Create(JobDevMode());
        ASSERT_NE(hdc, nullptr);
        setForm((LPCWSTR)c.answer, WSTR("Letterhead"));
        ASSERT_GT(Start(), 0);
        for (int i = 0; i < c.pages; i++) {
            ASSERT_GT(StartPage(hdc), 0);
            Rectangle(hdc, 100, 100, 400, 400);
            ASSERT_GT(EndPage(hdc), 0);
        }
        if (c.abort)
            AbortDoc(hdc);
        else
            EndDoc(hdc);
        DeleteDC(hdc);
        hdc = nullptr;
        EXPECT_TRUE(FileBytes(u"C:\\Forms\\letter.zfo") == letterhead);
        EXPECT_EQ(Saved(WSTR("FormCount"))[0], 1);
        EXPECT_EQ(ListPath(1), u"C:\\Forms\\letter.zfo");
        EXPECT_EQ(working(), 0);
    }
    hdc = Create(JobDevMode());
    setForm(WSTR("C:\\Forms\\letter.zfo"), WSTR("Letterhead"));
    ASSERT_NO_FATAL_FAILURE(PrintOnePage());
    const std::string made = FileBytes(u"C:\\Forms\\letter.zfo");
    ASSERT_GT(made.size(), 224u);
    uint32_t length = 0, check = 0;
    memcpy(&length, made.data() + 8, 4);
    memcpy(&check, made.data() + 12, 4);
    EXPECT_EQ(check, ~length);
    EXPECT_EQ(length, made.size() - 224);
    EXPECT_EQ(made.substr(16, 11), std::string("Letterhead\0", 11));
    EXPECT_EQ(Saved(WSTR("FormCount"))[0], 1);
    EXPECT_EQ(working(), 0);
}

// A ResetDC between the pages of a form's document gives the renderer a new
// record without the form file: the next page start hands it the form its
// document began, and the form is the first page, whole.
TEST_F(FormFiles, AResetBetweenPagesKeepsTheDocumentsOwnForm)
{
    WriteFile(u"C:\\Forms\\other.zfo", "another form");
    SetList(1, {u"C:\\Forms\\other.zfo"});
    setForm(WSTR("C:\\Forms\\letter.zfo"), WSTR("Letterhead"));
    ASSERT_GT(Start(), 0);
    ASSERT_GT(StartPage(hdc), 0);
    Rectangle(hdc, 100, 100, 400, 400);
    ASSERT_GT(EndPage(hdc), 0);
    const std::vector<BYTE> dm = JobDevMode();
    ASSERT_NE(ResetDCW(hdc, (const DEVMODEW *)dm.data()), nullptr);
    ASSERT_GT(StartPage(hdc), 0);
    Rectangle(hdc, 100, 100, 400, 400);
    Rectangle(hdc, 500, 500, 900, 900);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    EXPECT_EQ(FileBytes(u"C:\\Forms\\other.zfo"), "another form");
    const std::string made = FileBytes(u"C:\\Forms\\letter.zfo");
    ASSERT_GT(made.size(), 224u);
    uint32_t length = 0;
    memcpy(&length, made.data() + 8, 4);
    EXPECT_EQ(length, made.size() - 224);
    const std::string page = made.substr(224);
    xlcheck::Result r = xlcheck::CheckStream((const uint8_t *)page.data(), page.size());
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    int squares = 0;
    for (const xlcheck::Op &op : r.ops)
        squares += op.name == "PaintPath";
    EXPECT_EQ(squares, 1);
    EXPECT_EQ(ListPath(2), u"C:\\Forms\\letter.zfo");
}

// A count that is there but cannot be read: the chosen file is not touched.
TEST_F(FormFiles, AnUnreadableCountLeavesTheFileAlone)
{
    WriteFile(u"C:\\Forms\\letter.zfo", "kept");
    HKEY key = nullptr;
    ASSERT_EQ(CreateUserRegKey(WSTR("Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sample"), &key), 0u);
    const BYTE two[2] = {1, 0};
    RegSetValueExW(key, WSTR("FormCount"), 0, REG_BINARY, two, 2);
    RegCloseKey(key);
    setForm(WSTR("C:\\Forms\\letter.zfo"), WSTR("Letterhead"));
    ASSERT_NO_FATAL_FAILURE(PrintOnePage());
    EXPECT_EQ(FileBytes(u"C:\\Forms\\letter.zfo"), "kept");
    EXPECT_EQ(Saved(WSTR("FormCount")).size(), 2u);
}
