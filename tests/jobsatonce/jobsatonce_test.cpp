// Documents printed at once on threads of one process, as a spooler prints
// them: each thread opens a printer DC of the sample printer through the
// platform's gdi32, which loads the real printer-interface DLL and renderer
// (and, through them, the settings module, the JPEG encoder and the font
// module), and prints a document of its own.  Each job must be byte for
// byte the job of the same document printed alone, with only the date and
// time stamps masked and the driver job id checked apart: each job must
// carry the id its own document start gave its renderer.  The documents
// hold text in several fonts (resident and downloaded), shapes, a picture
// that goes out as JPEG, N-up, a watermark, and settings read from the
// printing user's keys (two per-page lists with a tab page each, a stored
// secure-print id), whose path holds the maker name the settings module
// answers.  Three documents go to a second printer of the same driver that
// asks for the login at every job: each is printed by another person, who
// logs in through the authentication dialog.  Every document is started
// before any draws its first page, as documents started at once are, so
// each job's values stored at its start are there while the others start.
// Every round starts with no module loaded, so the jobs also meet each
// module's first use at once.  A second test makes printer DCs while
// another thread loads a module whose start-up calls gdi32.
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/perpage.h"
#include "userreg/perpagelist.h"
#include "userreg/userkey.h"
#include "userreg/credstore.h"
#include "devmode/devdmode.h"
#include "xlesc.h"
#include "xlpdev.h"
#include "res/pdresid.h"
#include "pdplat/testapi.h"
#include "xlcheck.h"
#include "../support/threadsdone.h"
#include "../support/usertablist.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const WCHAR kPrinter[] = WSTR("XL Sample");
// The same driver's printer that asks for the login at every job.
const WCHAR kLoginPrinter[] = WSTR("XL Login");
const WCHAR kDriver[] = WSTR("PCL XL Driver");
const WCHAR kUiModule[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUICORE.DLL");
const WCHAR kUserKey[] = WSTR("Software\\VARDEN TOLMIRA\\PCL XL Driver\\XL Sample");

// ---- the documents ------------------------------------------------------------------

HFONT Font(int height, int weight, bool italic, const WCHAR *face, int escapement = 0)
{
    return CreateFontW(height, 0, escapement, escapement, weight, italic, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

void Line(HDC dc, int x, int y, const WCHAR *text)
{
    TextOutW(dc, x, y, text, lstrlenW(text));
}

// Lines of text in the three common faces, several sizes, weights and
// colours, and a turned line.
void DrawLetters(HDC dc, int pages)
{
    const WCHAR *faces[] = {WSTR("Arial"), WSTR("Times New Roman"), WSTR("Courier New")};
    for (int page = 0; page < pages; ++page) {
        StartPage(dc);
        int y = 300;
        for (int f = 0; f < 3; ++f)
            for (int size : {60, 100, 160}) {
                HFONT font = Font(size, (size + page) % 3 == 1 ? FW_BOLD : FW_NORMAL, size == 160, faces[f]);
                HGDIOBJ old = SelectObject(dc, font);
                SetTextColor(dc, RGB(40 * f, 20 * page, size));
                Line(dc, 300, y, WSTR("The quick brown fox jumps over the lazy dog 0123456789"));
                SelectObject(dc, old);
                DeleteObject(font);
                y += size + 60;
            }
        HFONT turned = Font(120, FW_NORMAL, false, WSTR("Arial"), 900);
        HGDIOBJ old = SelectObject(dc, turned);
        Line(dc, 4200, 4000, WSTR("Turned a quarter"));
        SelectObject(dc, old);
        DeleteObject(turned);
        EndPage(dc);
    }
}

// Outlined and filled figures in colours, a hatch, wide and dashed pens.
void DrawShapes(HDC dc)
{
    StartPage(dc);
    for (int i = 0; i < 12; ++i) {
        HPEN pen = CreatePen(i % 3 == 0 ? PS_DASH : PS_SOLID, i % 3 == 0 ? 1 : 4 + i * 2, RGB(20 * i, 0, 200 - 15 * i));
        HBRUSH brush = i % 4 == 3 ? CreateHatchBrush(HS_DIAGCROSS, RGB(0, 120, 0))
                                  : CreateSolidBrush(RGB(250 - 20 * i, 30 * (i % 5), 60 + 10 * i));
        HGDIOBJ op = SelectObject(dc, pen), ob = SelectObject(dc, brush);
        const int x = 300 + (i % 4) * 1150, y = 400 + (i / 4) * 1400;
        switch (i % 4) {
        case 0: Rectangle(dc, x, y, x + 1000, y + 1000); break;
        case 1: Ellipse(dc, x, y, x + 1000, y + 700); break;
        case 2: {
            POINT star[5] = {{x + 500, y}, {x + 800, y + 1000}, {x, y + 350}, {x + 1000, y + 350}, {x + 200, y + 1000}};
            SetPolyFillMode(dc, i % 8 == 2 ? ALTERNATE : WINDING);
            Polygon(dc, star, 5);
            break;
        }
        default: {
            // A closed curve through a path, filled and outlined.
            POINT c[7] = {{x, y + 500},     {x, y},           {x + 1000, y}, {x + 1000, y + 500},
                          {x + 1000, y + 1000}, {x, y + 1000}, {x, y + 500}};
            BeginPath(dc);
            MoveToEx(dc, c[0].x, c[0].y, nullptr);
            PolyBezierTo(dc, c + 1, 6);
            CloseFigure(dc);
            EndPath(dc);
            StrokeAndFillPath(dc);
            break;
        }
        }
        SelectObject(dc, op);
        SelectObject(dc, ob);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    POINT zig[8];
    for (int k = 0; k < 8; ++k)
        zig[k] = POINT{300 + k * 600, 5000 + (k % 2) * 500};
    HPEN wide = CreatePen(PS_SOLID, 30, RGB(0, 0, 0));
    HGDIOBJ op = SelectObject(dc, wide);
    Polyline(dc, zig, 8);
    SelectObject(dc, op);
    DeleteObject(wide);
    EndPage(dc);
}

// A picture wide enough to go out as JPEG, and a small one beside it.
void DrawPicture(HDC dc)
{
    const int w = 1600, h = 1000;
    std::vector<BYTE> bits((size_t)w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE *p = &bits[((size_t)y * w + x) * 3];
            p[0] = (BYTE)(x * 255 / w);
            p[1] = (BYTE)(y * 255 / h);
            p[2] = (BYTE)(((x / 40) ^ (y / 40)) & 1 ? 220 : 60);
        }
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    StartPage(dc);
    StretchDIBits(dc, 300, 300, 4000, 2500, 0, 0, w, h, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(dc, 300, 3200, 320, 200, 0, 0, 160, 100, bits.data(), &bmi, DIB_RGB_COLORS, SRCCOPY);
    HFONT font = Font(80, FW_NORMAL, false, WSTR("Arial"));
    HGDIOBJ old = SelectObject(dc, font);
    Line(dc, 300, 3600, WSTR("A picture and its thumbnail"));
    SelectObject(dc, old);
    DeleteObject(font);
    EndPage(dc);
}

// Who logs in to the device at print time, and with which password.
struct Login {
    const char16_t *user, *password;
};

struct Document {
    const char *name;
    void (*settings)(OEMDEV &);
    void (*draw)(HDC);
    const Login *login = nullptr;  // printed on the login printer by this person
};

const Login kChen = {u"chen", u"chen-pass"}, kAnna = {u"anna", u"anna-pass"}, kBoris = {u"boris", u"boris-pass"};

const Document kDocuments[] = {
    {"letters downloaded, logged in as chen", [](OEMDEV &o) { o.nTTFont = 1; }, [](HDC dc) { DrawLetters(dc, 2); },
     &kChen},
    {"letters in printer fonts, grey, tab page from the user's second per-page list",
     [](OEMDEV &o) {
         o.nTTFont = 0;
         o.nColorMode = OEMDEV_COLOR_GREY;
         o.CoverMFP.bUsePerPageSet = 1;
         o.CoverMFP.nPerPageList = 2;
     },
     [](HDC dc) { DrawLetters(dc, 1); }},
    {"shapes, logged in as anna", [](OEMDEV &) {}, DrawShapes, &kAnna},
    {"picture as JPEG",
     [](OEMDEV &o) {
         o.nCompressMode = OEMDEV_COMPRESS_JPEG;
         o.nJpegSamplingRate = OEMDEV_JPEGRATE_FINE;
     },
     DrawPicture},
    {"four pages a sheet",
     [](OEMDEV &o) {
         o.bNup = 1;
         o.nNup = 2;
     },
     [](HDC dc) {
         DrawLetters(dc, 2);
         DrawShapes(dc);
     }},
    {"tab page from the user's per-page list, watermark",
     [](OEMDEV &o) {
         o.CoverMFP.bUsePerPageSet = 1;
         o.CoverMFP.nPerPageList = 1;
         o.bWmk = 1;
         memcpy(o.WmkInfo.szWmkStr, u"DRAFT", 12);
         memcpy(o.WmkInfo.szFontName, u"Arial", 12);
         o.WmkInfo.wSize = 48;
         o.WmkInfo.nAngle = 30;
     },
     [](HDC dc) { DrawLetters(dc, 2); }},
    {"secure print with the user's stored id", [](OEMDEV &o) { o.nOutputMethod = 3; }, DrawShapes},
    {"picture and letters, grey, logged in as boris", [](OEMDEV &o) { o.nColorMode = OEMDEV_COLOR_GREY; },
     [](HDC dc) {
         DrawPicture(dc);
         DrawLetters(dc, 1);
     },
     &kBoris},
};
const int kDocumentCount = (int)(sizeof kDocuments / sizeof kDocuments[0]);

// ---- the printer and the user's keys --------------------------------------------------

// The user's per-page list n: page 1 on tab paper with the tab text
// "Chapter n".
void StoreTabList(int n)
{
    StoreUserTabList(kDriver, kPrinter, n, u"Chapter " + std::u16string(1, (char16_t)(u'0' + n)));
}

// The user's stored secure-print id.
void StoreSecurePrintId()
{
    std::u16string path = std::u16string((const char16_t *)kUserKey) + u"\\SecurePrint";
    HKEY key = nullptr;
    ASSERT_EQ(CreateUserRegKey((LPCWSTR)path.c_str(), &key), 0u);
    EXPECT_TRUE(WriteSecurePrintIdRegValue(key, "HOLD4711"));
    RegCloseKey(key);
}

// The login at print time: the person's name and password typed into the
// authentication dialog, then OK.
void TypeLogin(HWND dlg, void *context)
{
    const Login *l = (const Login *)context;
    PdTestClickControl(GetDlgItem(dlg, IDC_RECIPIENTUSER));
    PdTestClickControl(GetDlgItem(dlg, IDC_USER_NAME));
    PdTestType((LPCWSTR)l->user);
    PdTestClickControl(GetDlgItem(dlg, IDC_RECIPIENTPASSWORD));
    PdTestType((LPCWSTR)l->password);
    PdTestClickControl(GetDlgItem(dlg, IDOK));
}

// One dialog is worked at a time, as one person works one screen: the
// login documents start one after the other, the others meanwhile.
std::mutex g_loginTurn;

class JobsAtOnce : public ::testing::Test {
protected:
    // The printer set up as the spooler sets a new one up: the
    // printer-interface DLL's initialise event, then its driver default as
    // the printer's DEVMODE, which each document starts from.
    void AddPrinter(const WCHAR *name)
    {
        ASSERT_TRUE(PdAddPrinter(name, WSTR("FILE:"), kDriver, TRUE));
        HMODULE ui = LoadLibraryW(kUiModule);
        ASSERT_NE(ui, nullptr);
        typedef BOOL(WINAPI * PFN_Event)(LPWSTR, int, DWORD, LPARAM);
        auto event = (PFN_Event)(void *)GetProcAddress(ui, "DrvPrinterEvent");
        ASSERT_NE(event, nullptr);
        event((LPWSTR)name, 3 /* PRINTER_EVENT_INITIALIZE */, 1 /* no UI */, 0);
        typedef BOOL(WINAPI * PFN_Convert)(LPWSTR, PDEVMODEW, PDEVMODEW, LONG *, DWORD);
        auto convert = (PFN_Convert)(void *)GetProcAddress(ui, "DrvConvertDevMode");
        ASSERT_NE(convert, nullptr);
        LONG need = 0;
        convert((LPWSTR)name, nullptr, nullptr, &need, 4 /* CDM_DRIVER_DEFAULT */);
        ASSERT_GE(need, (LONG)sizeof(OEMDEVMODE));
        std::vector<BYTE> dm((size_t)need, 0);
        ASSERT_TRUE(convert((LPWSTR)name, nullptr, (DEVMODEW *)dm.data(), &need, 4));
        ASSERT_TRUE(PdSetPrinterDevMode(name, (DEVMODEW *)dm.data(), (DWORD)dm.size()));
        FreeLibrary(ui);
        if (lstrcmpW(name, kPrinter) == 0)
            defaults_ = dm;
    }
    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        PdRegistryReset();
        PdSpoolReset();
        PdTestDialogReset();
        ASSERT_NO_FATAL_FAILURE(AddPrinter(kPrinter));
        ASSERT_NO_FATAL_FAILURE(AddPrinter(kLoginPrinter));
        // The login printer's configuration: the device authenticates its
        // users (installed options 8 and 9 of the sample description: user
        // authentication by the device, no department code), and the login
        // is asked for at every job.
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW admin = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW((LPWSTR)kLoginPrinter, &h, &admin));
        DEVDMODE block;
        ASSERT_EQ(ReadPrinterDevDMode(h, &block), (DWORD)ERROR_SUCCESS);
        block.DevOption.nOptionValue[8] = 1;
        block.DevOption.nOptionValue[9] = 0;
        block.DevOption.nPopupAuthenticDlg = 1;
        block.DevOption.nVerifyAuthentic = 0;
        ASSERT_EQ(WritePrinterDevDMode(h, &block), (DWORD)ERROR_SUCCESS);
        ClosePrinter(h);
        ASSERT_NO_FATAL_FAILURE(StoreTabList(1));
        ASSERT_NO_FATAL_FAILURE(StoreTabList(2));
        ASSERT_NO_FATAL_FAILURE(StoreSecurePrintId());
        ASSERT_EQ(PdGetModuleRefCount(WSTR("PDUICORE.DLL")), 0);
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdTestDialogReset();
    }

    std::vector<BYTE> DevModeOf(const Document &d) const
    {
        std::vector<BYTE> dm = defaults_;
        OEMDEVMODE *p = (OEMDEVMODE *)dm.data();
        d.settings(p->oem);
        SetOEMDevChecksum(&p->oem);
        return dm;
    }

    // One document through a printer DC of its own: the job's bytes and the
    // driver job id its document start gave its renderer, or what went
    // wrong.  `started` is called once the document has started (or failed
    // to), before its first page.
    static std::string Print(const Document &d, const std::vector<BYTE> &dm, std::vector<uint8_t> &job,
                             std::string &jobId, const std::function<void()> &started = [] {})
    {
        struct Once {
            const std::function<void()> &f;
            bool done = false;
            void operator()()
            {
                if (!done)
                    done = true, f();
            }
            ~Once() { (*this)(); }
        } start{started};
        HDC dc = CreateDCW(WSTR("WINSPOOL"), d.login ? kLoginPrinter : kPrinter, nullptr,
                           (const DEVMODEW *)dm.data());
        if (!dc)
            return "CreateDC failed, error " + std::to_string(GetLastError());
        std::u16string title = u"at once: " + std::u16string(d.name, d.name + strlen(d.name));
        DOCINFOW di = {sizeof di, (LPCWSTR)title.c_str(), nullptr, nullptr, 0};
        int id;
        if (d.login) {
            std::lock_guard<std::mutex> turn(g_loginTurn);
            PdTestOnNextDialog(TypeLogin, (void *)d.login);
            id = StartDocW(dc, &di);
        } else {
            id = StartDocW(dc, &di);
        }
        if (id <= 0) {
            DeleteDC(dc);
            return "StartDoc failed";
        }
        std::vector<BYTE> pdev(XLPDEV_SIZE, 0);
        if (ExtEscape(dc, (int)XLESC_GETPDEV, 0, nullptr, (int)pdev.size(), (LPSTR)pdev.data()) <= 0) {
            EndDoc(dc);
            DeleteDC(dc);
            return "the renderer gave no copy of its PDEV";
        }
        const char *given = (const char *)pdev.data() + offsetof(XLPDEV, szDriverJobId);
        jobId.assign(given, strnlen(given, sizeof(((XLPDEV *)0)->szDriverJobId)));
        start();
        d.draw(dc);
        bool ended = EndDoc(dc) > 0;
        DeleteDC(dc);
        if (!ended)
            return "EndDoc failed";
        const BYTE *p = nullptr;
        size_t cb = 0;
        if (!PdGetJobBytes((DWORD)id, &p, &cb))
            return "the spooler has no job " + std::to_string(id);
        job.assign(p, p + cb);
        return std::string();
    }

    std::vector<BYTE> defaults_;
};

// The id of a stream attribute by its name.
uint8_t AttrId(const char *name)
{
    for (int id = 0; id < 256; ++id)
        if (const char *n = xlcheck::AttributeName((uint8_t)id))
            if (strcmp(n, name) == 0)
                return (uint8_t)id;
    ADD_FAILURE() << "no attribute " << name;
    return 0;
}

// The value of the job's PJL line that begins with `line`, or "(none)".
std::string PjlValue(const std::vector<uint8_t> &job, const char *line)
{
    const std::string s(job.begin(), job.end());
    const size_t at = s.find(line);
    if (at == std::string::npos)
        return "(none)";
    const size_t from = at + strlen(line), end = s.find("\r\n", from);
    return s.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// The job as it is compared: the values of the PJL lines that carry the
// driver job id (each job's own, checked apart) and the date and time
// stamps masked, and the numbers the
// graphics engine gives its objects (the pattern ids, taken from the
// pattern surfaces, and the number in the names of downloaded fonts, taken
// from the font realizations) renumbered in the order the job first uses
// them.  The engine numbers objects across the whole process, so a job
// printed after another has other numbers even alone; everything else must
// be the same byte for byte.
std::string Comparable(const std::vector<uint8_t> &job)
{
    std::string s(job.begin(), job.end());
    for (const char *line : {"@PJL SET DRIVERJOBID=", "@PJL SET JOBDATE=", "@PJL SET JOBTIME="}) {
        size_t at = 0;
        while ((at = s.find(line, at)) != std::string::npos) {
            at += strlen(line);
            const size_t end = s.find("\r\n", at);
            for (size_t k = at; k < end && k < s.size(); ++k)
                s[k] = '#';
        }
    }
    const xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
    const size_t header = s.find(r.header);
    if (r.header.empty() || header == std::string::npos)
        return s;
    const size_t base = s.find('\n', header) + 1;
    static const uint8_t kDefine = AttrId("PatternDefineID"), kSelect = AttrId("PatternSelectID"),
                         kFontName = AttrId("FontName");
    std::map<int64_t, int> patterns, fonts;
    size_t from = base;
    for (const xlcheck::Op &op : r.ops) {
        // The tagged values before the operator, each followed by its
        // attribute id.
        size_t at = from, value = 0;
        uint8_t tag = 0;
        while (at < base + op.offset) {
            const uint8_t b = (uint8_t)s[at];
            static const size_t kSize[6] = {1, 2, 4, 2, 4, 4};
            if (b >= 0xC0 && b <= 0xC5) {
                tag = b, value = at + 1;
                at += 1 + kSize[b - 0xC0];
            } else if (b >= 0xC8 && b <= 0xCD) {
                const uint8_t lt = (uint8_t)s[at + 1];
                const size_t n = lt == 0xC0 ? (uint8_t)s[at + 2] : (uint8_t)s[at + 2] | (uint8_t)s[at + 3] << 8;
                tag = b, value = at + (lt == 0xC0 ? 3 : 4);
                at = value + n * kSize[b - 0xC8];
            } else if ((b >= 0xD0 && b <= 0xD5) || (b >= 0xE0 && b <= 0xE5)) {
                tag = b, value = 0;
                at += 1 + (b >= 0xE0 ? 4 : 2) * kSize[b & 0x0F];
            } else if (b == 0xF8 || b == 0xF9) {
                const uint8_t id = b == 0xF8 ? (uint8_t)s[at + 1] : 0;
                at += b == 0xF8 ? 2 : 3;
                if ((id == kDefine || id == kSelect) && tag == 0xC3 && value) {
                    const int16_t v = (int16_t)((uint8_t)s[value] | (uint8_t)s[value + 1] << 8);
                    const int n = patterns.emplace(v, (int)patterns.size() + 1).first->second;
                    s[value] = (char)(n & 0xFF);
                    s[value + 1] = (char)(n >> 8);
                } else if (id == kFontName && tag == 0xC8 && value && s.compare(value, 2, "BP") == 0 &&
                           value + 10 <= s.size()) {
                    const int64_t v = atoll(s.substr(value + 2, 8).c_str());
                    const int n = fonts.emplace(v, (int)fonts.size() + 1).first->second;
                    char digits[16];
                    snprintf(digits, sizeof digits, "%08d", n);
                    s.replace(value + 2, 8, digits);
                }
            } else {
                ++at;  // white space
            }
        }
        from = base + op.offset + 1;
        if (op.hasData)
            from += ((uint8_t)s[from] == 0xFA ? 5 : 2) + op.data.size();
    }
    return s;
}

// Where two jobs first differ, with the bytes around it.
std::string FirstDifference(const std::string &a, const std::string &b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    auto around = [&](const std::string &s) {
        std::string out;
        for (size_t k = i < 24 ? 0 : i - 24; k < s.size() && k < i + 24; ++k)
            out += s[k] >= 0x20 && s[k] < 0x7F ? s[k] : '.';
        return out;
    };
    return "at byte " + std::to_string(i) + " of " + std::to_string(a.size()) + " / " + std::to_string(b.size()) +
           ": alone \"" + around(a) + "\", at once \"" + around(b) + "\"";
}

}  // namespace

TEST_F(JobsAtOnce, EachJobIsTheJobOfItsDocumentPrintedAlone)
{
    // Each job carries the driver job id its own document start made, and
    // the login its own person typed.
    auto checkOwn = [](const Document &d, const std::vector<uint8_t> &job, const std::string &id) {
        EXPECT_EQ(id.size(), 26u);
        EXPECT_EQ(PjlValue(job, "@PJL SET DRIVERJOBID="), "\"" + id + "\"");
        if (d.login) {
            const std::u16string u = d.login->user;
            EXPECT_EQ(PjlValue(job, "@PJL SET USERID="), "\"" + std::string(u.begin(), u.end()) + "\"");
        }
    };
    // Each document alone first, with every module loaded afresh for it.
    std::vector<std::string> alone(kDocumentCount);
    for (int i = 0; i < kDocumentCount; ++i) {
        SCOPED_TRACE(kDocuments[i].name);
        std::vector<uint8_t> job;
        std::string id;
        ASSERT_EQ(Print(kDocuments[i], DevModeOf(kDocuments[i]), job, id), "");
        xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
        ASSERT_TRUE(r.errors.empty()) << r.errors.front();
        ASSERT_GT(r.pages, 0);
        checkOwn(kDocuments[i], job, id);
        alone[i] = Comparable(job);
        ASSERT_EQ(PdGetModuleRefCount(WSTR("PDXLREND.DLL")), 0);
    }
    // What the documents are for: the JPEG picture, the tab pages of the
    // user's two lists, the user's secure-print id, the logins.
    {
        std::vector<uint8_t> job(alone[3].begin(), alone[3].end());
        xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
        unsigned modes = 0;
        for (const xlcheck::Raster &ra : r.rasters)
            modes |= ra.compressions;
        EXPECT_TRUE(modes & (1u << 2)) << "no JPEG block";
    }
    EXPECT_NE(alone[5].find("Chapter 1"), std::string::npos);
    EXPECT_EQ(alone[5].find("Chapter 2"), std::string::npos);
    EXPECT_NE(alone[1].find("Chapter 2"), std::string::npos);
    EXPECT_EQ(alone[1].find("Chapter 1"), std::string::npos);
    EXPECT_NE(alone[6].find("@PJL SET HOLDKEY=\"HOLD4711\""), std::string::npos);
    for (int i = 0; i < kDocumentCount; ++i)
        EXPECT_EQ(alone[i].find("@PJL SET USERAUTH=ON") != std::string::npos, kDocuments[i].login != nullptr)
            << kDocuments[i].name;

    // Then all at once, in rounds; each round starts with no module loaded.
    // Every document is started before any draws a page.
    const int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::vector<BYTE>> dms(kDocumentCount);
        for (int i = 0; i < kDocumentCount; ++i)
            dms[i] = DevModeOf(kDocuments[i]);
        std::vector<std::vector<uint8_t>> jobs(kDocumentCount);
        std::vector<std::string> errors(kDocumentCount), ids(kDocumentCount);
        std::atomic<int> waiting{kDocumentCount}, starting{kDocumentCount};
        auto meet = [](std::atomic<int> &count) {
            if (--count > 0)
                while (count.load() > 0)
                    std::this_thread::yield();
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < kDocumentCount; ++i)
            threads.emplace_back([&, i] {
                meet(waiting);
                const int d = (i + round) % kDocumentCount;
                errors[i] = Print(kDocuments[d], dms[d], jobs[i], ids[i], [&] { meet(starting); });
            });
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < kDocumentCount; ++i) {
            const int d = (i + round) % kDocumentCount;
            SCOPED_TRACE(kDocuments[d].name);
            EXPECT_EQ(errors[i], "");
            checkOwn(kDocuments[d], jobs[i], ids[i]);
            const std::string m = Comparable(jobs[i]);
            EXPECT_TRUE(m == alone[d]) << FirstDifference(alone[d], m);
        }
        EXPECT_EQ(PdGetModuleRefCount(WSTR("PDXLREND.DLL")), 0);
        EXPECT_EQ(PdGetModuleRefCount(WSTR("PDUICORE.DLL")), 0);
        EXPECT_EQ(PdGetModuleRefCount(WSTR("PDUIPROC.DLL")), 0);
    }
}

namespace {

// The module whose start-up the test below has call gdi32, as a module's
// start-up may (it runs under the loader's lock).
void StartUpCallsGdi(int event, LPCWSTR module, void *)
{
    if (event == PD_LOADER_ATTACH && std::u16string((const char16_t *)module) == u"PDJPEGLB.DLL") {
        HDC dc = CreateCompatibleDC(nullptr);
        DeleteDC(dc);
    }
}

}  // namespace

// Printer DCs made and deleted on one thread while another loads and frees
// a module whose start-up makes a memory DC: gdi32 lets go of its lock while
// it calls the loader, so the two threads never hold the two locks in the
// two orders.  Under ThreadSanitizer's runtime (the optimised build) the
// two orders are reported even when the threads happen not to meet.
TEST_F(JobsAtOnce, AModuleStartingUpMayCallGdiWhilePrinterDcsAreMade)
{
    PdSetLoadListener(StartUpCallsGdi, nullptr);
    const int kRounds = 10;
    std::atomic<int> made{0}, loaded{0};
    ThreadsDone done;
    std::thread dcs([&] {
        for (int i = 0; i < kRounds; ++i) {
            HDC dc = CreateDCW(WSTR("WINSPOOL"), kPrinter, nullptr, (const DEVMODEW *)defaults_.data());
            if (dc)
                made++, DeleteDC(dc);
        }
        done.Finished();
    });
    std::thread modules([&] {
        for (int i = 0; i < kRounds; ++i) {
            HMODULE h = LoadLibraryW(WSTR("PDJPEGLB.DLL"));
            if (h)
                loaded++, FreeLibrary(h);
        }
        done.Finished();
    });
    done.WaitOrEnd(2, 60, "a printer DC made while a module's start-up calls gdi32: gdi32 holds its lock while "
                          "it calls the loader");
    dcs.join();
    modules.join();
    PdSetLoadListener(nullptr, nullptr);
    EXPECT_EQ(made.load(), kRounds);
    EXPECT_EQ(loaded.load(), kRounds);
    EXPECT_EQ(PdGetModuleRefCount(WSTR("PDXLREND.DLL")), 0);
}
