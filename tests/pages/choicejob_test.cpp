// Choices made in the sample printer's printing preferences, followed to
// the job: the sheet is worked as a person works it, OK is pressed, a short
// document is printed with the DEVMODE it answered, and the job's command
// lines are read back.  Each case names a choice whose job words once
// differed from what the page showed.
#include "prefsheet.h"
#include "modelvariant.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string.h>
#include <string>
#include <vector>

namespace choicejob_test {

const size_t kOemAt = 224; // the private record inside the driver's DEVMODE

const OEMDEV *Oem(const std::vector<BYTE> &dm)
{
    return (const OEMDEV *)(dm.data() + kOemAt);
}

void Click(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id))) << id;
    PdTestPump();
}

bool IsChecked(HWND dlg, int id)
{
    return IsDlgButtonChecked(dlg, id) == BST_CHECKED;
}

// The text of a combo box's selected row ("" when none is selected).
std::u16string ComboShows(HWND dlg, int id)
{
    const LRESULT sel = SendDlgItemMessageW(dlg, id, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return u"";
    WCHAR t[200] = {};
    SendDlgItemMessageW(dlg, id, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)t);
    return (const char16_t *)t;
}

void Pick(HWND dlg, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestPickComboText(GetDlgItem(dlg, id), (LPCWSTR)text)) << std::string(text, text + 1) << "... in " << id;
    PdTestPump();
}

std::string Narrow(const std::u16string &s)
{
    return std::string(s.begin(), s.end());
}

// A one-page document printed with the DEVMODE; the job's bytes.
std::string PrintedJob(const std::vector<BYTE> &dm)
{
    HDC hdc = CreateDCW(nullptr, prefsheet::PrinterName(), nullptr, (const DEVMODEW *)dm.data());
    EXPECT_NE(hdc, nullptr);
    if (!hdc)
        return "";
    DOCINFOW di = {sizeof di, (LPCWSTR)u"choice", nullptr, nullptr, 0};
    const int job = StartDocW(hdc, &di);
    EXPECT_GT(job, 0);
    StartPage(hdc);
    TextOutW(hdc, 400, 500, (LPCWSTR)u"choice", 6);
    EndPage(hdc);
    EndDoc(hdc);
    DeleteDC(hdc);
    const BYTE *data = nullptr;
    size_t cb = 0;
    if (job <= 0 || !PdGetJobBytes((DWORD)job, &data, &cb))
        return "";
    return std::string((const char *)data, cb);
}

bool HasLine(const std::string &job, const std::string &line)
{
    return job.find(line + "\r\n") != std::string::npos;
}

// The job's lines that start with the prefix, for a failure's message.
std::string LinesOf(const std::string &job, const std::string &prefix)
{
    std::string out;
    for (size_t at = job.find(prefix); at != std::string::npos; at = job.find(prefix, at + 1))
        out += job.substr(at, job.find('\r', at) - at) + "; ";
    return out;
}

class ChoiceJob : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
    // The page of that title shown in the preferences; the script works it
    // and presses OK or Cancel.
    prefsheet::Result OnPage(const char16_t *title, std::function<void(HWND sheet, HWND page)> script,
                             const std::vector<BYTE> *in = nullptr)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, title);
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            in);
    }
};

// ---- Date / Time / Page Edit --------------------------------------------------------------

// The stamps' lists show what the record holds, and a row picked in them
// prints as its words: the untouched record first, then a choice in each
// list.
TEST_F(ChoiceJob, DateAndPageStampsPrintAsTheDialogShowsThem)
{
    struct Row {
        int list;
        const char16_t *text;
        const char *line;
    };
    // What an untouched record shows and prints.
    static const Row kShown[] = {
        {IDC_DPE_DATETIMEPAGETOPRINT, u"All Pages", "@PJL SET DATETIMEPAGES=ALL"},
        {IDC_DPE_DATETIMEPOSITIONLIST, u"Top Left", "@PJL SET DATETIMEPOSITION=TOPLEFT"},
        {IDC_PAGE_NUMBER_PRINT_PAGE, u"Front and Back Covers", "@PJL SET PAGENUMBER=ALLCOVERS"},
        {IDC_DPE_PAGENUMPOSITIONLIST, u"Top Left", "@PJL SET PAGENUMBERPOSITION=TOPLEFT"},
    };
    // Other rows picked.
    static const Row kPicked[] = {
        {IDC_DPE_DATETIMEPAGETOPRINT, u"First Page Only", "@PJL SET DATETIMEPAGES=FIRST"},
        {IDC_DPE_DATETIMEPOSITIONLIST, u"Bottom Right", "@PJL SET DATETIMEPOSITION=BOTTOMRIGHT"},
        {IDC_PAGE_NUMBER_PRINT_PAGE, u"Back Cover Only", "@PJL SET PAGENUMBER=BACKCOVER"},
        {IDC_DPE_PAGENUMPOSITIONLIST, u"Bottom Left", "@PJL SET PAGENUMBERPOSITION=BOTTOMLEFT"},
    };
    for (const Row *rows : {kShown, kPicked}) {
        const bool pick = rows == kPicked;
        SCOPED_TRACE(pick ? "picked" : "untouched");
        std::vector<std::u16string> shown;
        prefsheet::Result r = OnPage(u"Watermark/Overlay", [&](HWND sheet, HWND page) {
            Click(page, IDC_DATE_TIME);
            Click(page, IDC_PAGENUMBER);
            static const Row *s_rows;
            static bool s_pick;
            static std::vector<std::u16string> *s_shown;
            s_rows = rows, s_pick = pick, s_shown = &shown;
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    EXPECT_TRUE(IsChecked(dlg, IDC_DPE_PAGENUMPRINTCOVER));
                    for (size_t i = 0; i < 4; i++) {
                        s_shown->push_back(ComboShows(dlg, s_rows[i].list));
                        if (s_pick)
                            Pick(dlg, s_rows[i].list, s_rows[i].text);
                    }
                    Click(dlg, IDOK);
                },
                nullptr);
            Click(page, IDC_DATE_TIME_SETTING);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_EQ(shown.size(), 4u);
        const std::string job = PrintedJob(r.devmode);
        for (size_t i = 0; i < 4; i++) {
            if (!pick) {
                EXPECT_EQ(Narrow(shown[i]), Narrow(rows[i].text)) << "list " << rows[i].list;
            }
            const std::string line = rows[i].line;
            EXPECT_TRUE(HasLine(job, line)) << line << " for \"" << Narrow(rows[i].text) << "\"; the job has "
                                            << LinesOf(job, line.substr(0, line.find('=') + 1));
        }
    }
}


// ---- the watermark ------------------------------------------------------------------------

namespace {

std::string OpText(const xlcheck::Op &op)
{
    const xlcheck::Attr *data = op.name == "Text" ? op.find(0xAB) : nullptr;
    std::string s;
    for (size_t k = 0; data && k < data->v.size(); ++k)
        s += (char)data->v.integer(k);
    return s;
}

// The texts the job draws, in order.
std::vector<std::string> DrawnTexts(const std::string &job)
{
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    std::vector<std::string> out;
    for (const xlcheck::Op &op : r.ops)
        if (op.name == "Text")
            out.push_back(OpText(op));
    return out;
}

bool Drawn(const std::string &job, const std::string &text)
{
    for (const std::string &t : DrawnTexts(job))
        if (t == text)
            return true;
    return false;
}

} // namespace

class WatermarkChoice : public ChoiceJob {
protected:
    void SetUp() override
    {
        ChoiceJob::SetUp();
        HMODULE m = LoadLibraryW((LPCWSTR)u"PDUIPROC.DLL");
        ASSERT_NE(m, nullptr);
        typedef BOOL(WINAPI * PFN_RegDefWMark)(LPCWSTR);
        PFN_RegDefWMark regDef = (PFN_RegDefWMark)(void *)GetProcAddress(m, "Prc_RegDefWMarkW");
        ASSERT_NE(regDef, nullptr);
        ASSERT_TRUE(regDef(prefsheet::PrinterName()));
        FreeLibrary(m);
    }
};

// The description's default watermark is CONFIDENTIAL: ticking Watermark
// shows and prints it, and so does the Watermark dialog left untouched.
TEST_F(WatermarkChoice, TheDefaultWatermarkIsTheOneTickedAndPrinted)
{
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "through the Watermark dialog" : "ticked on the page");
        std::u16string shown;
        prefsheet::Result r = OnPage(u"Watermark/Overlay", [&](HWND sheet, HWND page) {
            Click(page, IDC_WATERMARK);
            if (dialog) {
                PdTestOnNextDialog([](HWND dlg, void *) { Click(dlg, IDOK); }, nullptr);
                Click(page, IDC_EDIT_NEWADD);
            }
            const LRESULT sel = SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETCURSEL, 0, 0);
            WCHAR t[200] = {};
            if (sel >= 0)
                SendDlgItemMessageW(page, IDC_WATERMARK_LIST, LB_GETTEXT, (WPARAM)sel, (LPARAM)t);
            shown = (const char16_t *)t;
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_NE(Narrow(shown).find("CONFIDENTIAL"), std::string::npos) << Narrow(shown);
        const std::string job = PrintedJob(r.devmode);
        EXPECT_TRUE(Drawn(job, "CONFIDENTIAL"));
        EXPECT_FALSE(Drawn(job, "COPY"));
    }
}

// ---- Perfect Binding and Tab Image Shift --------------------------------------------------

// The sample with perfect binding and the tab image shift switched on in
// its features.
class BindingChoice : public ChoiceJob {
protected:
    void SetUp() override
    {
        dir_ = modelvariant::Install("choicejob-binding", [](std::string &line, std::ostream &after) {
            if (line == "[FeatureSetting] : pairs")
                after << "PerfectBinding = Enable\nTABImageShift = Enable\n";
        });
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    std::filesystem::path dir_;
};

// The value of a job line "@PJL SET <name>=..." ("" when absent).
std::string JobValue(const std::string &job, const std::string &name)
{
    const std::string key = "@PJL SET " + name + "=";
    const size_t at = job.find(key);
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size();
    return job.substr(from, job.find('\r', from) - from);
}

// Opening each setting dialog and pressing OK there leaves the printed
// spine width and tab shift as the untouched record prints them, and each
// dialog takes its own OK.
TEST_F(BindingChoice, OkInTheSettingDialogsKeepsTheirValues)
{
    std::string spine, shift;
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "dialogs opened" : "ticked only");
        static int s_refused;
        s_refused = 0;
        prefsheet::Result r = OnPage(u"Finishing", [&](HWND sheet, HWND page) {
            Click(page, IDC_PERFECT_BINDING);
            Click(page, IDC_TAB_IMAGE_SHIFT);
            if (open) {
                auto ok = [](HWND dlg, void *) {
                    Click(dlg, IDOK);
                    if (IsWindowVisible(dlg)) {
                        ++s_refused;
                        Click(dlg, IDCANCEL);
                    }
                };
                PdTestOnNextDialog(ok, nullptr);
                Click(page, IDC_PERFECT_BINDING_SETTING);
                PdTestOnNextDialog(ok, nullptr);
                Click(page, IDC_TAB_IMAGESHIFT_SETTING);
            }
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(s_refused, 0) << "a dialog kept its OK";
        const std::string job = PrintedJob(r.devmode);
        if (!open) {
            spine = JobValue(job, "PBSPINE");
            shift = JobValue(job, "TABSHIFT");
            EXPECT_FALSE(spine.empty());
            EXPECT_FALSE(shift.empty());
        } else {
            EXPECT_EQ(JobValue(job, "PBSPINE"), spine);
            EXPECT_EQ(JobValue(job, "TABSHIFT"), shift);
        }
    }
}

// ---- Manual zoom after a poster -----------------------------------------------------------

size_t PagesOf(const std::string &job)
{
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    size_t n = 0;
    for (const xlcheck::Op &op : r.ops)
        n += op.name == "BeginPage";
    return n;
}

// Manual zoom with a poster on: the question (when the printer shows
// constraint messages), and on Yes or without a question the poster ends
// and the pages per sheet chosen on the Layout page before the poster come
// back; No keeps Auto with the focus on it.  A poster the sheet came with
// has no earlier choice to go back to.
TEST_F(ChoiceJob, ManualZoomUnderAPosterAsksAndRestoresThePagesPerSheet)
{
    struct Row {
        const char *name;
        const char16_t *before;  // chosen on Layout before the poster; null: the poster came stored
        const char16_t *poster;
        bool messages;           // the printer shows constraint messages
        int answer;              // 0: no question expected
        BYTE scaleAuto, nup, nNup;
        size_t sheets;           // a one-page document printed
    } const rows[] = {
        {"4 in 1, Yes", u"4 in 1", u"Poster 2 x 2", true, IDYES, 0, 0, 2, 1},
        {"4 in 1, No", u"4 in 1", u"Poster 2 x 2", true, IDNO, 1, 1, 7, 4},
        {"9 in 1, no question", u"9 in 1", u"Poster 3 x 3", false, 0, 0, 0, 4, 1},
        {"stored poster, Yes", nullptr, nullptr, true, IDYES, 0, 1, 7, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        if (!row.messages) {
            prefsheet::Result p = prefsheet::OpenPrinterProperties([](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, u"Settings");
                ASSERT_NE(page, nullptr);
                Click(page, IDC_DISPLAY_CONSTRAINT_MESSAGE);
                ASSERT_FALSE(IsChecked(page, IDC_DISPLAY_CONSTRAINT_MESSAGE));
                PdTestSheetPressButton(sheet, IDOK);
            });
            ASSERT_EQ(p.rc, 1);
        }
        std::vector<BYTE> stored;
        if (!row.before) {
            prefsheet::Result base = OnPage(u"Basic", [](HWND sheet, HWND) { PdTestSheetPressButton(sheet, IDOK); });
            ASSERT_EQ(base.rc, IDOK);
            stored = base.devmode;
            OEMDEV *o = (OEMDEV *)(stored.data() + kOemAt);
            o->bNup = 1;
            o->nNup = 7;
            SetOEMDevChecksum(o);
        }
        PdMessageBoxReset();
        if (row.answer)
            PdQueueMessageBoxAnswer(row.answer);
        bool manual = false, autoOn = false, autoFocused = false;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                if (row.before) {
                    HWND layout = prefsheet::ShowPage(sheet, u"Layout");
                    ASSERT_NE(layout, nullptr);
                    PdTestToggleCheck(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N), nullptr);
                    PdTestPump();
                    Pick(layout, IDC_NUP, row.before);
                    Pick(layout, IDC_NUP, row.poster);
                }
                HWND basic = prefsheet::ShowPage(sheet, u"Basic");
                ASSERT_NE(basic, nullptr);
                Click(basic, IDC_MANUAL);
                manual = IsChecked(basic, IDC_MANUAL);
                autoOn = IsChecked(basic, IDC_SCALEAUTO);
                autoFocused = GetFocus() == GetDlgItem(basic, IDC_SCALEAUTO);
                PdTestSheetPressButton(sheet, IDOK);
            },
            row.before ? nullptr : &stored);
        ASSERT_EQ(r.rc, IDOK);
        if (row.answer) {
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            PDMESSAGEBOXLOG box = {};
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            EXPECT_EQ(box.uType & MB_TYPEMASK, (UINT)MB_YESNO);
            EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONQUESTION);
        } else {
            EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        }
        EXPECT_EQ(Oem(r.devmode)->bScaleAuto, row.scaleAuto);
        EXPECT_EQ(Oem(r.devmode)->bNup, row.nup);
        EXPECT_EQ(Oem(r.devmode)->nNup, row.nNup);
        EXPECT_EQ(manual, row.scaleAuto == 0);
        EXPECT_EQ(autoOn, row.scaleAuto == 1);
        if (row.answer == IDNO)
            EXPECT_TRUE(autoFocused);
        EXPECT_EQ(PagesOf(PrintedJob(r.devmode)), row.sheets);
        PdSpoolReset();
    }
}

// ---- Fold ---------------------------------------------------------------------------------

// Fold ticked with its list on "Off" folds nothing, as staple ticked on
// "Off" staples nothing; a fold picked in the list is printed.
TEST_F(ChoiceJob, FoldTickedOnOffPrintsNoFold)
{
    struct Row {
        const char16_t *fold;
        bool folded;
    } const rows[] = {{u"Off", false}, {u"Half Fold", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(Narrow(row.fold));
        prefsheet::Result r = OnPage(u"Finishing", [&](HWND sheet, HWND page) {
            Click(page, IDC_FOLD);
            ASSERT_TRUE(IsChecked(page, IDC_FOLD));
            Pick(page, IDC_FOLDING, row.fold);
            EXPECT_EQ(ComboShows(page, IDC_FOLDING), row.fold);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_EQ(Oem(r.devmode)->bFolding, 1);
        const std::string fold = JobValue(PrintedJob(r.devmode), "FOLD");
        if (row.folded) {
            EXPECT_NE(fold, "OFF");
        } else {
            EXPECT_EQ(fold, "OFF");
        }
    }
}

// ---- Secure print -------------------------------------------------------------------------

// A record with output method 3 (secure print) and an ID prints the hold,
// the output method and the ID the device asks for at the panel.
TEST_F(ChoiceJob, SecurePrintCarriesItsId)
{
    prefsheet::Result r = OnPage(u"Basic", [](HWND sheet, HWND) { PdTestSheetPressButton(sheet, IDOK); });
    ASSERT_EQ(r.rc, IDOK);
    std::vector<BYTE> dm = r.devmode;
    OEMDEV *o = &((OEMDEVMODE *)dm.data())->oem;
    o->nOutputMethod = 3;
    strcpy(o->szSecurePrintId, "4711");
    SetOEMDevChecksum(o);
    const std::string job = PrintedJob(dm);
    EXPECT_EQ(JobValue(job, "HOLD"), "PRIVATE");
    EXPECT_EQ(JobValue(job, "OUTPUTMETHOD"), "SECURE");
    EXPECT_EQ(JobValue(job, "HOLDKEY"), "\"4711\"") << LinesOf(job, "@PJL SET HOLD");
}

// ---- the header/footer date stamp ---------------------------------------------------------

// A model of the first job-command generation, whose header/footer date
// stamp is a job word: what the dialog shows for the untouched record and
// each row picked print as the same pages.
TEST_F(ChoiceJob, HeaderFooterDatePagesPrintAsShown)
{
    const std::filesystem::path dir = modelvariant::Install("choicejob-hfdate", [](std::string &line, std::ostream &) {
        if (line == "VTPJLVer = 2")
            line = "VTPJLVer = 1";
    });
    ASSERT_FALSE(dir.empty());
    struct Row {
        const char16_t *pick; // null: left as shown
        const char16_t *shown;
        const char *pages;
    } const rows[] = {
        {nullptr, u"All Pages", "ALL"},
        {u"Front Cover Only", u"Front Cover Only", "FRONTCOVER"},
        {u"All Pages", u"All Pages", "ALL"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(Narrow(row.shown));
        static const Row *s_row;
        static std::u16string s_shown;
        s_row = &row;
        s_shown.clear();
        prefsheet::Result r = OnPage(u"Watermark/Overlay", [&](HWND sheet, HWND page) {
            Click(page, IDC_HEADER_FOOTER);
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    if (!IsChecked(dlg, IDC_DATESTAMP))
                        Click(dlg, IDC_DATESTAMP);
                    if (s_row->pick)
                        Pick(dlg, IDC_DATE_PRINT_PAGE, s_row->pick);
                    s_shown = ComboShows(dlg, IDC_DATE_PRINT_PAGE);
                    Click(dlg, IDOK);
                },
                nullptr);
            Click(page, IDC_HEADER_FOOTER_SETTING);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_EQ(Oem(r.devmode)->bDateStamp, 1);
        EXPECT_EQ(Narrow(s_shown), Narrow(row.shown));
        const std::string stamp = JobValue(PrintedJob(r.devmode), "DATESTAMP");
        EXPECT_EQ(stamp.substr(0, stamp.find(',')), row.pages) << stamp;
    }
    PdSetDriverDir(PD_BIN_DIR);
}

} // namespace choicejob_test
