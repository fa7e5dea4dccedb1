// Choices made in the sample printer's printing preferences, followed to
// the job: the sheet is worked as a person works it, OK is pressed, a short
// document is printed with the DEVMODE it answered, and the job's command
// lines are read back.  Each case names a choice whose job words once
// differed from what the page showed.
#include "prefsheet.h"
#include "uifixture.h"
#include "modelvariant.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_gdi.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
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
    std::string err;
    const std::string job = prefsheet::PrintJob(
        dm, u"choice",
        [](HDC hdc) {
            StartPage(hdc);
            TextOutW(hdc, 400, 500, (LPCWSTR)u"choice", 6);
            EndPage(hdc);
        },
        &err);
    EXPECT_EQ(err, "");
    return job;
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
        if (row.answer == IDNO) {
            EXPECT_TRUE(autoFocused);
        }
        EXPECT_EQ(PagesOf(PrintedJob(r.devmode)), row.sheets);
        PdSpoolReset();
    }
}

// ---- Fold ---------------------------------------------------------------------------------

// Fold ticked with its list on "Off" folds nothing, as staple ticked on
// "Off" staples nothing; a fold picked in the list is printed.  The
// settings icon panel says the same as the job: ticked on "Off" it shows
// what it shows with Fold cleared, and a fold picked shows in it.
TEST_F(ChoiceJob, FoldTickedOnOffPrintsNoFold)
{
    struct Row {
        const char16_t *fold;
        bool folded;
    } const rows[] = {{u"Off", false}, {u"Half Fold", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(Narrow(row.fold));
        long panelChange = -1;
        prefsheet::Result r = OnPage(u"Finishing", [&](HWND sheet, HWND page) {
            HWND panel = GetDlgItem(page, IDC_SETTING_ICON_PANEL);
            ASSERT_TRUE(panel && IsWindowVisible(panel));
            const std::string before = PAGES_PICTURE_DIR "/fold-panel-cleared.png",
                              after = std::string(PAGES_PICTURE_DIR "/fold-panel-") + (row.folded ? "half" : "off") +
                                      ".png";
            ASSERT_TRUE(PdTestCaptureWindow(sheet, before.c_str()));
            Click(page, IDC_FOLD);
            ASSERT_TRUE(IsChecked(page, IDC_FOLD));
            Pick(page, IDC_FOLDING, row.fold);
            EXPECT_EQ(ComboShows(page, IDC_FOLDING), row.fold);
            ASSERT_TRUE(PdTestCaptureWindow(sheet, after.c_str()));
            const uifx::PngRegion a(before, sheet, panel), b(after, sheet, panel);
            ASSERT_TRUE(a.Loaded() && b.Loaded());
            panelChange = a.Differing(b);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_EQ(Oem(r.devmode)->bFolding, 1);
        const std::string fold = JobValue(PrintedJob(r.devmode), "FOLD");
        if (row.folded) {
            EXPECT_NE(fold, "OFF");
            EXPECT_GT(panelChange, 0) << "the icon panel shows no fold";
        } else {
            EXPECT_EQ(fold, "OFF");
            EXPECT_EQ(panelChange, 0) << "the icon panel shows a fold the job does not make";
        }
    }
}

// ---- Staple under a booklet -----------------------------------------------------------------

// The text of message box i and its buttons ("" when there is none).
std::u16string BoxText(DWORD i)
{
    PDMESSAGEBOXLOG b = {};
    return PdGetMessageBox(i, &b) && b.pText ? std::u16string((const char16_t *)b.pText) : u"";
}
UINT BoxType(DWORD i)
{
    PDMESSAGEBOXLOG b = {};
    return PdGetMessageBox(i, &b) ? b.uType : 0;
}

// A staple chosen on the Finishing page, then Booklet on the Layout page:
// the question says the staple is switched off, and Yes clears the Staple
// box with its position, so the page shows what the job prints (no
// staple); No keeps both as they were.  Under the booklet, ticking Staple
// again cannot stand: it is refused with the booklet's reason, not asked
// with a Yes and a No that would both put it back.
TEST_F(ChoiceJob, ABookletClearsTheStapleAndAStapleUnderItIsRefused)
{
    struct Row {
        int answer;
        bool booklet;
    } const rows[] = {{IDYES, true}, {IDNO, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.answer == IDYES ? "Yes" : "No");
        PdMessageBoxReset();
        bool ticked = true;
        std::u16string staple;
        prefsheet::Result r = OnPage(u"Finishing", [&](HWND sheet, HWND page) {
            Click(page, IDC_STAPLE);
            Pick(page, IDC_STAPLE_POS, u"1 Staple (Top Left)");
            HWND layout = prefsheet::ShowPage(sheet, u"Layout");
            ASSERT_NE(layout, nullptr);
            PdQueueMessageBoxAnswer(row.answer);
            PdTestPickComboText(GetDlgItem(layout, IDC_DUPLEX), (LPCWSTR)u"Booklet");
            PdTestPump();
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            EXPECT_EQ(BoxType(0) & MB_YESNO, (UINT)MB_YESNO);
            EXPECT_NE(BoxText(0).find(u"Staple is switched off"), std::u16string::npos) << Narrow(BoxText(0));
            page = prefsheet::ShowPage(sheet, u"Finishing");
            ASSERT_NE(page, nullptr);
            ticked = IsChecked(page, IDC_STAPLE);
            staple = ComboShows(page, IDC_STAPLE_POS);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        const std::string job = PrintedJob(r.devmode);
        if (row.booklet) {
            EXPECT_FALSE(ticked) << "Staple stays ticked beside \"" << Narrow(staple) << "\"";
            EXPECT_EQ(Oem(r.devmode)->bStaple, 0);
            EXPECT_EQ(JobValue(job, "STAPLE"), "OFF");
        } else {
            EXPECT_TRUE(ticked);
            EXPECT_EQ(Narrow(staple), "1 Staple (Top Left)");
            EXPECT_EQ(JobValue(job, "STAPLE"), "LEFT1POINT");
        }
    }

    // Under the booklet the person ticks Staple: one refusal box, which
    // gives the booklet's reason; the box stays clear and nothing staples.
    PdMessageBoxReset();
    bool ticked = true;
    prefsheet::Result r = OnPage(u"Layout", [&](HWND sheet, HWND layout) {
        Pick(layout, IDC_DUPLEX, u"Booklet");
        HWND page = prefsheet::ShowPage(sheet, u"Finishing");
        ASSERT_NE(page, nullptr);
        PdMessageBoxReset();
        PdQueueMessageBoxAnswer(IDYES);
        Click(page, IDC_STAPLE);
        ticked = IsChecked(page, IDC_STAPLE);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(PdGetMessageBoxCount(), 1u);
    EXPECT_EQ(BoxType(0) & (MB_YESNO | MB_ICONMASK), (UINT)MB_ICONWARNING) << "a refusal, not a question";
    EXPECT_NE(BoxText(0).find(u"booklet is not stapled"), std::u16string::npos) << Narrow(BoxText(0));
    EXPECT_FALSE(ticked);
    EXPECT_EQ(Oem(r.devmode)->bStaple, 0);
    EXPECT_EQ(JobValue(PrintedJob(r.devmode), "STAPLE"), "OFF");
}

// ---- Per Page Setting ----------------------------------------------------------------------

// The setting item of the Per Page Setting dialog whose text starts with
// the label: its index in the setting list, or -1.
int PerPageItem(HWND pps, const std::u16string &label)
{
    HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    for (int i = 0, n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0); i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(label, 0) == 0)
            return i;
    }
    return -1;
}

std::u16string ListText(HWND lb, int i)
{
    WCHAR t[128] = {};
    SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
    return (const char16_t *)t;
}

// A new entry of a per-page list (a blank sheet for page 2) given a staple
// of its own: the rule would switch that staple off again, as a blank sheet
// is not stapled at a place of its own, and change nothing else, so the
// choice is refused with the rule's reason (as the Finishing page refuses
// one), not asked about.  The Setting Change list and the entry's line in
// the setting list show what the entry keeps ("Same as Job"), and the job
// prints no staple of the entry's own.
TEST_F(ChoiceJob, APerPageStapleTheRuleWouldOnlySwitchOffIsRefusedWithItsReason)
{
    static std::u16string s_item, s_combo;
    static std::vector<PDMESSAGEBOXLOG> s_boxes;
    static std::vector<std::u16string> s_texts;
    s_item.clear();
    s_combo.clear();
    s_boxes.clear();
    s_texts.clear();
    prefsheet::Result r = OnPage(u"Cover Page", [&](HWND sheet, HWND page) {
        Click(page, IDC_PER_PAGE_SETTING);
        PdTestOnNextDialog(
            [](HWND pps, void *) {
                Click(pps, IDC_LIST_ADD);
                Click(pps, IDC_PAGE_NUMBERS);
                PdTestType((LPCWSTR)u"2");
                PdTestPump();
                HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
                const int item = PerPageItem(pps, u"Staple\t");
                ASSERT_GE(item, 0);
                ASSERT_TRUE(PdTestPickListIndex(lb, item));
                PdTestPump();
                PdMessageBoxReset();
                PdTestPickComboText(GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO),
                                    (LPCWSTR)u"1 Staple (Top Left)");
                PdTestPump();
                for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
                    PDMESSAGEBOXLOG b = {};
                    PdGetMessageBox(i, &b);
                    s_boxes.push_back(b);
                    s_texts.push_back(b.pText ? (const char16_t *)b.pText : u"");
                }
                s_item = ListText(lb, PerPageItem(pps, u"Staple\t"));
                s_combo = ComboShows(pps, IDC_PERPAGESETTINGCHANGE_COMBO);
                Click(pps, IDOK);
            },
            nullptr);
        Click(page, IDC_SET_LIST_EDIT);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(s_boxes.size(), 1u) << "the rule's refusal";
    EXPECT_EQ(s_boxes[0].uType & MB_TYPEMASK, (UINT)MB_OK);
    EXPECT_EQ(std::u16string((const char16_t *)s_boxes[0].pCaption), u"Conflict");
    EXPECT_EQ(Narrow(s_texts[0]), "This choice cannot be used with the current settings: \nThe per-page staple setting "
                                  "is switched off: a blank sheet is not stapled on its own.");
    EXPECT_EQ(Narrow(s_item), "Staple\tSame as Job");
    EXPECT_EQ(Narrow(s_combo), "Same as Job") << "the Setting Change list shows what the entry keeps";
    const std::string perPage = JobValue(PrintedJob(r.devmode), "PERPAGE");
    EXPECT_FALSE(perPage.empty());
    EXPECT_EQ(perPage.find("LEFT1POINT"), std::string::npos) << perPage;
}

// Which entries of a combo box's list are drawn with an icon: the list
// dropped and painted (into a picture at png), and each entry's icon
// square compared with its own background; the list closed again.
std::vector<bool> ItemIcons(HWND combo, const char *png)
{
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, (LPARAM)&info);
    PdTestClickControl(combo);
    std::vector<bool> icons;
    RECT rc = {};
    GetClientRect(info.hwndList, &rc);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(rc.right, rc.bottom, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageW(info.hwndList, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
    for (int i = 0, n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; i++) {
        RECT r = {};
        SendMessageW(info.hwndList, LB_GETITEMRECT, i, (LPARAM)&r);
        if (r.top < 0 || r.bottom > rc.bottom) {
            SendMessageW(info.hwndList, LB_SETTOPINDEX, i, 0);
            SendMessageW(info.hwndList, WM_PRINTCLIENT, (WPARAM)dc, PRF_CLIENT);
            SendMessageW(info.hwndList, LB_GETITEMRECT, i, (LPARAM)&r);
        }
        const int side = r.bottom - r.top;
        const COLORREF bg = PdGdiGetPixel(dc, r.left + 18, r.top + side / 2);
        int marked = 0;
        for (int y = r.top + 2; y < r.bottom - 2; y++)
            for (int x = r.left + 2; x < r.left + side - 2; x++)
                marked += PdGdiGetPixel(dc, x, y) != bg;
        icons.push_back(marked > 8);
    }
    EXPECT_TRUE(PdGdiWritePng(dc, png));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    PdTestClickControl(combo);
    PdTestPump();
    return icons;
}

// ---- Optional trays ----------------------------------------------------------------------

// The text of the tool tip shown now ("" when none is).
std::u16string ShownTipText()
{
    HWND tip = prefsheet::VisibleTip();
    if (!tip)
        return u"";
    WCHAR text[4200] = {};
    TOOLINFOW ti = {};
    ti.cbSize = sizeof ti;
    ti.lpszText = text;
    return SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti) ? std::u16string((const char16_t *)text) : u"";
}

// A document set to Tray 4 while it is installed prints from it; with
// Tray 3 then set Not Installed on the printer's Configure page (Tray 4
// follows it), the printing preferences opened on that document show
// Auto; in the dropped Paper Tray list the two trays carry the warning
// icon and a tip that says why; neither can be chosen (each is refused
// with its own reason), and the job feeds from Auto.
TEST_F(ChoiceJob, ATrayNotInstalledCannotBeChosenAndNeverPrints)
{
    prefsheet::Result tray4 = OnPage(u"Basic", [](HWND sheet, HWND page) {
        Pick(page, IDC_DEFAULTSOURCE, u"Tray 4");
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(tray4.rc, IDOK);
    EXPECT_EQ(JobValue(PrintedJob(tray4.devmode), "MEDIASOURCE"), "TRAY4");

    prefsheet::Result props = prefsheet::OpenPrinterProperties([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Configure");
        ASSERT_NE(page, nullptr);
        HWND list = GetDlgItem(page, IDC_DEVICE_OPTION_LIST);
        int tray3 = -1;
        for (int i = 0, n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0); i < n && tray3 < 0; i++)
            if (ListText(list, i).rfind(u"Tray 3\t", 0) == 0)
                tray3 = i;
        ASSERT_GE(tray3, 0);
        ASSERT_TRUE(PdTestPickListIndex(list, tray3));
        PdTestPump();
        Pick(page, IDC_SETTING_COMBO, u"Not Installed");
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(props.rc, 1);

    std::u16string shown;
    std::map<std::u16string, std::u16string> tips;  // tray: the tip of its entry
    std::map<std::u16string, bool> icons;           // tray: drawn with the warning icon
    std::vector<std::u16string> refusals;
    prefsheet::Result r = OnPage(
        u"Basic",
        [&](HWND sheet, HWND page) {
            HWND combo = GetDlgItem(page, IDC_DEFAULTSOURCE);
            shown = ComboShows(page, IDC_DEFAULTSOURCE);
            // The list dropped and each entry visited with the keys: the
            // tip of the entry under the selection, a moment later.
            RECT rc;
            GetClientRect(combo, &rc);
            PdTestClick(combo, rc.right - 5, rc.bottom / 2);
            ASSERT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
            PdTestKey(VK_HOME, 0);
            for (int i = 0, n = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; i++) {
                if (i)
                    PdTestKey(VK_DOWN, 0);
                PdTestAdvanceClock(100);
                PdTestPump();
                tips[ComboShows(page, IDC_DEFAULTSOURCE)] = ShownTipText();
            }
            PdTestKey(VK_ESCAPE, 0);
            PdTestPump();
            EXPECT_EQ(Narrow(ComboShows(page, IDC_DEFAULTSOURCE)), "Auto") << "Escape keeps the choice";
            const std::vector<bool> drawn = ItemIcons(combo, PAGES_PICTURE_DIR "/basic-trays-not-installed.png");
            for (size_t i = 0; i < drawn.size(); i++) {
                WCHAR t[64] = {};
                SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
                icons[(const char16_t *)t] = drawn[i];
            }
            for (const char16_t *tray : {u"Tray 4", u"Tray 3"}) {
                PdMessageBoxReset();
                PdTestPickComboText(combo, (LPCWSTR)tray);
                PdTestPump();
                refusals.push_back(PdGetMessageBoxCount() == 1 && (BoxType(0) & MB_ICONMASK) == MB_ICONWARNING
                                       ? BoxText(0)
                                       : u"<no single refusal box>");
                EXPECT_EQ(Narrow(ComboShows(page, IDC_DEFAULTSOURCE)), "Auto") << Narrow(tray) << " is not taken";
            }
            PdTestSheetPressButton(sheet, IDOK);
        },
        &tray4.devmode);
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Narrow(shown), "Auto") << "the document's Tray 4 is not installed";
    for (const auto &t : tips) {
        SCOPED_TRACE(Narrow(t.first));
        const bool out = t.first == u"Tray 3" || t.first == u"Tray 4";
        if (out) {
            EXPECT_EQ(Narrow(t.second), Narrow(t.first) + " is not installed.");
        } else {
            EXPECT_EQ(Narrow(t.second), "") << "an installed tray has no tip";
        }
        EXPECT_EQ(icons[t.first], out);
    }
    EXPECT_EQ(tips.size(), 6u);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_NE(refusals[0].find(u"Tray 4 is not installed"), std::u16string::npos) << Narrow(refusals[0]);
    EXPECT_NE(refusals[1].find(u"Tray 3 is not installed"), std::u16string::npos) << Narrow(refusals[1]);
    EXPECT_EQ(JobValue(PrintedJob(r.devmode), "MEDIASOURCE"), "AUTO");
}

// ---- The colour profiles -----------------------------------------------------------------

// The job's header lines as a list, without the two that every job makes
// anew (its id and date).
std::vector<std::string> HeaderLines(const std::string &job)
{
    std::vector<std::string> out;
    const size_t end = job.find("@PJL ENTER LANGUAGE");
    for (size_t at = 0; at < end && at < job.size();) {
        const size_t nl = job.find("\r\n", at);
        if (nl == std::string::npos || nl > end)
            break;
        const std::string line = job.substr(at, nl - at);
        if (line.rfind("@PJL SET DRIVERJOBID=", 0) != 0 && line.rfind("@PJL SET JOBDATE=", 0) != 0)
            out.push_back(line);
        at = nl + 2;
    }
    return out;
}

// A model with the colour frame's ICC Profile tab, and a document whose
// photos take downloaded profiles (an RGB source and a destination) that a
// sheet of the normal layout does not list: its lists show no choice in
// their place (none that would not print).  The frame opened from the Quality page and left
// with OK or Cancel, its Profile tab shown or not, leaves the document's
// profiles as they were: the sheet hands back the same settings and they
// print the same job.
TEST(ColourProfiles, AnUntouchedFrameKeepsAProfileItsListsDoNotOffer)
{
    const std::filesystem::path dir =
        modelvariant::Install("icc-profile-tab", [](std::string &line, std::ostream &after) {
            if (line == "ColorSeparation = Disable")
                after << "ColorAdjustIccProf = Enable\n";
        });
    ASSERT_FALSE(dir.empty());
    std::string why;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&why)) << why;
    prefsheet::Result first = prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
    ASSERT_EQ(first.rc, IDOK);
    std::vector<BYTE> in = first.devmode;
    OEMDEV &o = ((OEMDEVMODE *)in.data())->oem;
    ASSERT_EQ(o.nColorMode, 0) << "the document prints in colour";
    o.ColorAdjustMFP.nMatchSettings = 1;  // per object
    o.ColorAdjustMFP.nMatchType = 1;      // photos
    const SHORT rgb = 256, dest = 130;    // the first downloaded RGB source, the third destination
    memcpy(&o.nImageRGBColor, &rgb, sizeof rgb);
    memcpy(&o.nImageDestColor, &dest, sizeof dest);
    memset(&o.ImageRGBSc, 0, sizeof o.ImageRGBSc);
    memset(&o.ImageDestSc, 0, sizeof o.ImageDestSc);
    memcpy(o.ImageRGBSc.szProfileName, u"Studio RGB", 11 * 2);
    memcpy(o.ImageRGBSc.szDownloadName, u"DL01", 5 * 2);
    memcpy(o.ImageDestSc.szProfileName, u"Coated Proof", 13 * 2);
    SetOEMDevChecksum(&o);
    const std::vector<std::string> before = HeaderLines(PrintedJob(in));
    ASSERT_FALSE(before.empty());

    struct Row {
        bool tab;
        int button;
    } const rows[] = {{true, IDOK}, {false, IDOK}, {true, IDCANCEL}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.tab ? "Profile tab shown, " : "Profile tab not shown, ") +
                     (row.button == IDOK ? "OK" : "Cancel"));
        static const Row *s_row;
        static std::u16string s_shown;
        static bool s_ran;
        s_row = &row;
        s_shown = u"(not read)";
        s_ran = false;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences(
            [](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, u"Quality");
                ASSERT_NE(page, nullptr);
                PdTestOnNextDialog(
                    [](HWND frame, void *) {
                        s_ran = true;
                        if (s_row->tab) {
                            HWND tab = GetDlgItem(frame, IDC_DOWNLOAD_MANAGER_TAB);
                            ASSERT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 4) << "the ICC Profile tab";
                            RECT rc = {};
                            SendMessageW(tab, TCM_GETITEMRECT, 3, (LPARAM)&rc);
                            PdTestClick(tab, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
                            PdTestPump();
                            // The RGB source list of the panel in sight.
                            HWND shown = nullptr;
                            for (HWND c = GetWindow(frame, GW_CHILD); c && !shown; c = GetWindow(c, GW_HWNDNEXT))
                                if (IsWindowVisible(c) && GetDlgItem(c, IDC_RGB_SOURCE_PROFILE))
                                    shown = GetDlgItem(c, IDC_RGB_SOURCE_PROFILE);
                            ASSERT_NE(shown, nullptr) << "the Profile panel";
                            const LRESULT sel = SendMessageW(shown, CB_GETCURSEL, 0, 0);
                            WCHAR t[128] = {};
                            if (sel >= 0)
                                SendMessageW(shown, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)t);
                            s_shown = (const char16_t *)t;
                        }
                        ASSERT_TRUE(PdTestClickControl(GetDlgItem(frame, s_row->button)));
                        PdTestPump();
                    },
                    nullptr);
                ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_COLORADJUSTMENT)));
                PdTestPump();
                PdTestSheetPressButton(sheet, IDOK);
            },
            &in);
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_TRUE(s_ran);
        if (row.tab) {
            EXPECT_EQ(s_shown, u"") << "the list shows a choice that would not print in the profile's place";
        }
        const OEMDEV &out = *Oem(r.devmode);
        SHORT gotRgb = 0, gotDest = 0;
        memcpy(&gotRgb, &out.nImageRGBColor, sizeof gotRgb);
        memcpy(&gotDest, &out.nImageDestColor, sizeof gotDest);
        EXPECT_EQ(gotRgb, rgb);
        EXPECT_EQ(gotDest, dest);
        EXPECT_EQ(memcmp(&out.ImageRGBSc, &o.ImageRGBSc, sizeof o.ImageRGBSc), 0) << "the RGB source's record";
        EXPECT_EQ(memcmp(&out.ImageDestSc, &o.ImageDestSc, sizeof o.ImageDestSc), 0) << "the destination's record";
        std::string changed;
        // The checksum follows the sheet's printer handle of the moment.
        for (const std::string &f : prefsheet::ChangedOemFields(o, out))
            changed += f == "dwCheckSum" ? "" : f + " ";
        EXPECT_EQ(changed, "") << "the settings the sheet hands back";
        EXPECT_EQ(HeaderLines(PrintedJob(r.devmode)), before);
    }
    PdSpoolReset();
    PdSetDriverDir(PD_BIN_DIR);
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


// ---- a rule across the colour adjustment's tabs ---------------------------------------

namespace {

// The panel of the colour-adjust frame in sight that has the control.
HWND ShownPanelWith(HWND frame, int id)
{
    for (HWND c = GetWindow(frame, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c) && GetDlgItem(c, id))
            return c;
    return nullptr;
}

bool ShowColourTab(HWND frame, int index)
{
    return prefsheet::ClickTab(GetDlgItem(frame, IDC_DOWNLOAD_MANAGER_TAB), index);
}

} // namespace

// A rule of the Match tab's type that changes the Others tab's screen: the
// screen it sets is what the Others tab shows, what the sheet hands back
// and what prints, whether or not the Others tab is looked at again before
// OK.
TEST(ColourRules, AScreenARuleSetsFromTheMatchTabPrints)
{
    const std::filesystem::path dir = modelvariant::Install(
        "choicejob-colour-rule",
        [](std::string &line, std::ostream &after) {
            if (line.rfind("Chg160 = ", 0) == 0)
                after << "Chg161 = \"Photographs are screened for gradation.\"\n";
        },
        "rule depend   subject=ColAdj_Screen target=OT_ScreenGrad if ColAdj_ColorMatchType == CM_TypePhoto do "
        "change(161)\n");
    ASSERT_FALSE(dir.empty());
    std::string why;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&why)) << why;
    for (const bool lookAgain : {false, true}) {
        SCOPED_TRACE(lookAgain ? "Others tab shown again before OK" : "OK on the Match tab");
        static bool s_lookAgain;
        static std::u16string s_shown;
        s_lookAgain = lookAgain;
        s_shown.clear();
        PdMessageBoxReset();
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Quality");
            ASSERT_NE(page, nullptr);
            PdTestOnNextDialog(
                [](HWND frame, void *) {
                    ASSERT_TRUE(ShowColourTab(frame, 2));
                    HWND others = ShownPanelWith(frame, IDC_SCREEN);
                    ASSERT_NE(others, nullptr) << "the Others panel";
                    Pick(others, IDC_SCREEN, u"Resolution");
                    ASSERT_TRUE(ShowColourTab(frame, 0));
                    HWND match = ShownPanelWith(frame, IDC_COLOR_MATCHING_TYPE);
                    ASSERT_NE(match, nullptr) << "the Match panel";
                    Pick(match, IDC_COLOR_MATCHING_TYPE, u"Photo");
                    if (s_lookAgain) {
                        ASSERT_TRUE(ShowColourTab(frame, 2));
                        s_shown = ComboShows(ShownPanelWith(frame, IDC_SCREEN), IDC_SCREEN);
                    }
                    Click(frame, IDOK);
                },
                nullptr);
            Click(page, IDC_COLORADJUSTMENT);
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        if (lookAgain) {
            EXPECT_EQ(Narrow(s_shown), "Gradation");
        }
        const std::string job = PrintedJob(r.devmode);
        EXPECT_EQ(JobValue(job, "COLORMATCH"), "PHOTO");
        EXPECT_EQ(JobValue(job, "SCREEN"), "GRADATION") << LinesOf(job, "@PJL SET SCREEN");
    }
    PdMessageBoxReset();
    PdSpoolReset();
    PdSetDriverDir(PD_BIN_DIR);
}

} // namespace choicejob_test
