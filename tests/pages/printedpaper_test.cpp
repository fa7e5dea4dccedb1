// What the renderer prints for choices whose job once differed from what
// the sheet showed: the density of monochrome printing over the whole range
// the Color Adjustment dialog offers, the double-size output sheet the
// preview shows, a size typed in the Custom Size dialog, and a spooler form
// changed after a document chose it.  Each choice is made on the sample
// printer's printing preferences as a person makes it, OK is pressed, a
// one-page document is printed through the build's modules with the DEVMODE
// the sheet answered, and the job is read back.
#include "prefsheet.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"
#include "xlesc.h"
#include "xlpdev.h"
#include "xlcheck.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace printedpaper_test {

// A one-page document printed with the DEVMODE; the job's bytes.
std::string PrintedJob(const std::vector<BYTE> &dm)
{
    std::string err;
    const std::string job = prefsheet::PrintJob(
        dm, u"paper",
        [](HDC hdc) {
            StartPage(hdc);
            Rectangle(hdc, 300, 300, 1500, 900);
            TextOutW(hdc, 400, 500, (LPCWSTR)u"paper", 5);
            EndPage(hdc);
        },
        &err);
    EXPECT_EQ(err, "");
    return job;
}

// The job's lines that start with the prefix, each without its CR LF.
std::vector<std::string> Lines(const std::string &job, const std::string &prefix)
{
    std::vector<std::string> out;
    for (size_t at = job.find(prefix); at != std::string::npos; at = job.find(prefix, at + 1))
        out.push_back(job.substr(at, job.find('\r', at) - at));
    return out;
}

// The page's BeginPage and SetPageScale as the checker reads them: the
// MediaSize attribute (-1 without one) and the scale (1 without one).
struct PageHeader {
    int mediaSize = -1;
    double scaleX = 1, scaleY = 1;
};

PageHeader FirstPage(const std::string &job)
{
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(r.pages, 1);
    PageHeader h;
    bool begun = false;
    for (const xlcheck::Op &op : r.ops) {
        if (op.name == "BeginPage") {
            if (begun)
                break;
            begun = true;
            for (const xlcheck::Attr &a : op.attrs)
                if (a.id == 0x25)
                    h.mediaSize = (int)a.v.integer(0);
        } else if (begun && op.name == "SetPageScale") {
            for (const xlcheck::Attr &a : op.attrs)
                if (a.id == 0x2B && a.v.size() == 2)
                    h.scaleX = a.v.at(0), h.scaleY = a.v.at(1);
        }
    }
    EXPECT_TRUE(begun);
    return h;
}

// Clears an edit field as a person does and types the text.
void Retype(HWND dlg, int id, const char16_t *text)
{
    PdTestClickControl(GetDlgItem(dlg, id));
    PdTestKey(VK_END, 0);
    for (int i = 0; i < 12; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

class PrintedPaper : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
    // The Basic page worked by the script, then the sheet's OK; the DEVMODE.
    std::vector<BYTE> OnBasic(std::function<void(HWND page)> script)
    {
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(page, nullptr);
            script(page);
            PdTestSheetPressButton(sheet, IDOK);
        });
        EXPECT_EQ(r.rc, IDOK);
        return r.devmode;
    }
};

void Pick(HWND page, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, id), (LPCWSTR)text)) << id;
    PdTestPump();
}

// ---- the density of monochrome printing --------------------------------------------

// Each density the Color Adjustment dialog offers on the greyscale
// favourite, set with its slider, prints its own value.
TEST_F(PrintedPaper, EveryDensityOfTheDialogPrintsItsOwnValue)
{
    for (int density = -3; density <= 3; density++) {
        SCOPED_TRACE(density);
        static int steps;
        static std::u16string low, high;
        steps = density + 3;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND basic = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(basic, nullptr);
            Pick(basic, IDC_EASYSETLIST, u"Greyscale");
            HWND quality = prefsheet::ShowPage(sheet, u"Quality");
            ASSERT_NE(quality, nullptr);
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    low = Text(GetDlgItem(dlg, IDC_DENSITY_MIN_LABEL));
                    high = Text(GetDlgItem(dlg, IDC_DENSITY_MAX_LABEL));
                    // The lightest end, then one step to the right per level.
                    PdTestClickControl(GetDlgItem(dlg, IDC_COLOR_ADJUSTMENT_DENSITY_SLIDER));
                    PdTestKey(VK_HOME, 0);
                    for (int i = 0; i < steps; i++)
                        PdTestKey(VK_RIGHT, 0);
                    PdTestClickControl(GetDlgItem(dlg, IDOK));
                },
                nullptr);
            PdTestClickControl(GetDlgItem(quality, IDC_COLORADJUSTMENT));
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(low, u"-3");
        EXPECT_EQ(high, u"+3");
        ASSERT_EQ(((const OEMDEVMODE *)r.devmode.data())->oem.nMonoDensity, density);
        const std::string job = PrintedJob(r.devmode);
        const std::vector<std::string> lines = Lines(job, "@PJL SET DENSITY=");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "@PJL SET DENSITY=" + std::to_string(density));
    }
}

// ---- the double-size sheet ---------------------------------------------------------

// "Double Size" prints on the sheet the preview names, at the zoom that
// fits the page onto it, as choosing that sheet by its name does; the zoom
// field shows that zoom.  A paper without a double-size sheet prints on
// itself.
TEST_F(PrintedPaper, DoubleSizePrintsOnTheSheetThePreviewShows)
{
    struct Case {
        const char16_t *original;
        const char16_t *sameAs;   // the output sheet chosen by its name
        const char *paper;        // the job's paper word
        int mediaSize;
    } cases[] = {
        {u"Letter", u"Ledger", "LEDGER", 4},
        {u"A4", u"A3", "A3", 5},
        {u"A3", u"A3", "A3", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.paper));
        std::u16string doubleZoom, namedZoom;
        std::vector<BYTE> doubled = OnBasic([&](HWND page) {
            Pick(page, IDC_PAPERSIZE, c.original);
            Pick(page, IDC_OUTPAPERSIZE, u"Double Size");
            doubleZoom = Text(GetDlgItem(page, IDC_SCALE));
        });
        std::vector<BYTE> named = OnBasic([&](HWND page) {
            Pick(page, IDC_PAPERSIZE, c.original);
            Pick(page, IDC_OUTPAPERSIZE, c.sameAs);
            namedZoom = Text(GetDlgItem(page, IDC_SCALE));
        });
        EXPECT_EQ(doubleZoom, namedZoom);
        const std::string jobDoubled = PrintedJob(doubled), jobNamed = PrintedJob(named);
        EXPECT_EQ(Lines(jobDoubled, "@PJL SET PAPER="), std::vector<std::string>{std::string("@PJL SET PAPER=") + c.paper});
        const PageHeader d = FirstPage(jobDoubled), n = FirstPage(jobNamed);
        EXPECT_EQ(d.mediaSize, c.mediaSize);
        EXPECT_EQ(d.mediaSize, n.mediaSize);
        EXPECT_EQ(d.scaleX, n.scaleX);
        EXPECT_EQ(d.scaleY, n.scaleY);
    }
}

// ---- a size of the user's ------------------------------------------------------------

// A size typed in the Custom Size dialog prints on that size: the job header
// gives it, and the page header names no paper (MediaSize 50) and draws the
// page at its own size, not enlarged onto the default paper.
TEST_F(PrintedPaper, ACustomSizePrintsAtItsOwnSize)
{
    static bool opened;
    opened = false;
    std::vector<BYTE> dm = OnBasic([&](HWND page) {
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                opened = true;
                PdTestClickControl(GetDlgItem(dlg, IDC_MM));
                Retype(dlg, IDC_WIDTH, u"150");
                Retype(dlg, IDC_LENGTH, u"200");
                PdTestClickControl(GetDlgItem(dlg, IDOK));
            },
            nullptr);
        Pick(page, IDC_PAPERSIZE, u"Custom Size");
    });
    ASSERT_TRUE(opened);
    const OEMDEV &o = ((const OEMDEVMODE *)dm.data())->oem;
    ASSERT_EQ(o.nPaperSize, OEMDEV_PAPER_USER);
    ASSERT_EQ(o.sizInUserDefPaperMM.cx, 1500);
    const std::string job = PrintedJob(dm);
    for (const char *line : {"@PJL SET PAPER=CUSTOM", "@PJL SET PAPERWIDTH=1500", "@PJL SET PAPERLENGTH=2000",
                             "@PJL SET PAPERUNIT=MM10"})
        EXPECT_EQ(Lines(job, line).size(), 1u) << line;
    const PageHeader h = FirstPage(job);
    EXPECT_EQ(h.mediaSize, 50);
    EXPECT_EQ(h.scaleX, 1.0);
    EXPECT_EQ(h.scaleY, 1.0);
}

// ---- a spooler form changed under a document ------------------------------------------

// The settings name a spooler form by its place in the spooler's list, and
// the list changes after a document chose one.  With "Use Print Server
// Properties Form" ticked on the printer's Settings page, the document
// chooses the form "Memo" on Basic; then Memo is made larger, a form before
// it is deleted (the next form, "Ticket", takes Memo's place), or Memo and
// the forms after it are deleted (no form has its place).  The document is
// printed with the settings the printing preferences stored and with the
// DEVMODE the sheet answered: the job's paper is the one Basic shows for the
// same settings, at the size the spooler has for it now, and the job and the
// renderer's public paper fields are those of the sheet's own answer.
TEST_F(PrintedPaper, AChangedSpoolerFormPrintsThePaperBasicShows)
{
    struct Form {
        const char16_t *name;
        LONG cx, cy;  // 0.001 mm
    };
    const Form kForms[] = {{u"Slip", 100000, 150000}, {u"Memo", 120000, 180000}, {u"Ticket", 110000, 220000}};
    struct Case {
        const char *what;
        std::function<void(HANDLE printer)> change;
        const char16_t *shown;
        const char *paper, *width, *length;  // the job's words (mils); "" for none
    } const cases[] = {
        {"Memo made larger",
         [](HANDLE h) {
             FORM_INFO_1W f = {FORM_USER, (LPWSTR)u"Memo", {130000, 190000}, {0, 0, 130000, 190000}};
             ASSERT_TRUE(SetFormW(h, (LPWSTR)u"Memo", 1, (BYTE *)&f));
         },
         u"Memo", "CUSTOM", "5118", "7480"},
        {"a form before Memo deleted",
         [](HANDLE h) { ASSERT_TRUE(DeleteFormW(h, (LPWSTR)u"Slip")); }, u"Ticket", "CUSTOM", "4331", "8661"},
        {"Memo and the forms after it deleted",
         [](HANDLE h) {
             ASSERT_TRUE(DeleteFormW(h, (LPWSTR)u"Memo"));
             ASSERT_TRUE(DeleteFormW(h, (LPWSTR)u"Ticket"));
         },
         u"Letter", "LETTER", "", ""},
    };
    // The job's paper words, its page's media size, and the renderer's
    // public paper fields.
    struct Printed {
        std::vector<std::string> words;
        int mediaSize = -1;
        short dmPaperSize = 0, dmPaperWidth = 0, dmPaperLength = 0;
    };
    auto print = [](const std::vector<BYTE> &dm) {
        Printed p;
        std::string err;
        const std::string job = prefsheet::PrintJob(
            dm, u"form",
            [&](HDC hdc) {
                std::vector<BYTE> pdev(XLPDEV_SIZE);
                ASSERT_GT(ExtEscape(hdc, (int)XLESC_GETPDEV, 0, nullptr, (int)pdev.size(), (LPSTR)pdev.data()), 0);
                const DEVMODEW &pub = ((const XLPDEV *)pdev.data())->dmImage.dm.dmPublic;
                p.dmPaperSize = pub.dmPaperSize;
                p.dmPaperWidth = pub.dmPaperWidth;
                p.dmPaperLength = pub.dmPaperLength;
                StartPage(hdc);
                TextOutW(hdc, 400, 500, (LPCWSTR)u"form", 4);
                EndPage(hdc);
            },
            &err);
        EXPECT_EQ(err, "");
        for (const char *w : {"@PJL SET PAPER=", "@PJL SET PAPERWIDTH=", "@PJL SET PAPERLENGTH="})
            for (const std::string &l : Lines(job, w))
                p.words.push_back(l);
        p.mediaSize = FirstPage(job).mediaSize;
        return p;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        HANDLE h = prefsheet::OpenSamplePrinter();
        ASSERT_NE(h, nullptr);
        for (const Form &f : kForms) {
            FORM_INFO_1W info = {FORM_USER, (LPWSTR)f.name, {f.cx, f.cy}, {0, 0, f.cx, f.cy}};
            ASSERT_TRUE(AddFormW(h, 1, (BYTE *)&info));
        }
        prefsheet::Result props = prefsheet::OpenPrinterProperties([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Settings");
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_USE_PRINT_SERVER_PROPERTIES_FORM)));
            PdTestPump();
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_TRUE(props.scriptRan);
        // Memo chosen, and stored as the printing preferences store it.
        std::vector<BYTE> memo = OnBasic([](HWND page) { Pick(page, IDC_PAPERSIZE, u"Memo"); });
        ASSERT_EQ(((const OEMDEVMODE *)memo.data())->oem.sizServerPaper.cx, 1200);
        PRINTER_INFO_9W stored = {(DEVMODEW *)memo.data()};
        ASSERT_TRUE(SetPrinterW(h, 9, (BYTE *)&stored, 0));
        ASSERT_NO_FATAL_FAILURE(c.change(h));
        ClosePrinter(h);

        std::vector<std::string> expected = {std::string("@PJL SET PAPER=") + c.paper};
        if (c.width[0]) {
            expected.push_back(std::string("@PJL SET PAPERWIDTH=") + c.width);
            expected.push_back(std::string("@PJL SET PAPERLENGTH=") + c.length);
        }
        for (bool fromDevMode : {false, true}) {
            SCOPED_TRACE(fromDevMode ? "the sheet's DEVMODE" : "the stored settings");
            const std::vector<BYTE> settings = fromDevMode ? memo : std::vector<BYTE>();
            std::u16string shown;
            prefsheet::Result answer = prefsheet::OpenPrintingPreferences(
                [&](HWND sheet) {
                    HWND page = prefsheet::ShowPage(sheet, u"Basic");
                    ASSERT_NE(page, nullptr);
                    shown = Text(GetDlgItem(page, IDC_PAPERSIZE));
                    PdTestSheetPressButton(sheet, IDOK);
                },
                fromDevMode ? &memo : nullptr);
            ASSERT_EQ(answer.rc, IDOK);
            EXPECT_EQ(shown, c.shown);
            const Printed job = print(settings), sheets = print(answer.devmode);
            EXPECT_EQ(job.words, expected);
            EXPECT_EQ(job.words, sheets.words);
            EXPECT_EQ(job.mediaSize, sheets.mediaSize);
            const DEVMODEW &a = ((const OEMDEVMODE *)answer.devmode.data())->dmPublic;
            EXPECT_EQ(job.dmPaperSize, a.dmPaperSize);
            EXPECT_EQ(job.dmPaperWidth, a.dmPaperWidth);
            EXPECT_EQ(job.dmPaperLength, a.dmPaperLength);
        }
    }
}

}  // namespace printedpaper_test
