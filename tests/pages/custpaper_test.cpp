// The Custom Paper Setting dialog, opened from the Setting page of the
// sample printer's real printer properties: the size fields in millimetres
// and inches, the papers stored in printer data and made the printer's
// user forms, the names it refuses, and the ten-paper limit.
#include "prefsheet.h"
#include "dlghost.h"
#include "devmode/custompaper.h"
#include "pages/custpaper.h"
#include "pages/prndlgs.h"
#include "pageframe/pageskel.h"
#include "pageframe/hints.h"
#include "iface/pduiproc_iface.h"
#include "model/uistart.h"
#include "ui/pagectx.h"
#include "uiproc.h"
#include "uifixture.h"
#include <set>
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_controls.h"
#include "wintext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace custpaper_test {

std::function<void(HWND)> *g_dlgScript;
bool g_dlgShown;

// The sheet, its Setting page, the button, and the script run in the
// dialog (which ends it).
bool RunDialog(std::function<void(HWND)> script)
{
    g_dlgShown = false;
    g_dlgScript = &script;
    prefsheet::Result r = prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Settings");
        if (!page)
            page = prefsheet::ShowPage(sheet, u"Setting");
        ASSERT_NE(page, nullptr);
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                g_dlgShown = true;
                (*g_dlgScript)(dlg);
                if (IsWindow(dlg))
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            },
            nullptr);
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_CUSTOM_PAPER_SETTING)));
        PdTestPump();
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_TRUE(g_dlgShown);
    return g_dlgShown;
}

void Press(HWND dlg, int id)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id)));
    PdTestPump();
}

void Retype(HWND dlg, int id, const char16_t *text)
{
    ASSERT_TRUE(PdTestClickControl(GetDlgItem(dlg, id)));
    PdTestKey(VK_END, 0);
    PdTestKey(VK_HOME, PDKEY_SHIFT);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

bool On(HWND dlg, int id)
{
    return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE;
}

CUSTOMPAPERDATA Stored()
{
    CUSTOMPAPERDATA d;
    HANDLE h = prefsheet::OpenSamplePrinter();
    EXPECT_TRUE(GetCustomPaperData(h, &d));
    ClosePrinter(h);
    return d;
}

CUSTOMPAPER Paper(const char16_t *name, DWORD w, DWORD l, SHORT unit, SHORT code)
{
    CUSTOMPAPER p = {};
    for (int i = 0; name[i] && i < 19; i++)
        p.szName[i] = name[i];
    p.nWidth = w;
    p.nLength = l;
    p.rcImage[0] = p.rcImage[1] = 4200;
    p.rcImage[2] = w - 4200;
    p.rcImage[3] = l - 4200;
    p.nPaperId = code;
    p.nUnit = unit;
    return p;
}

void Store(const std::vector<CUSTOMPAPER> &papers)
{
    CUSTOMPAPERDATA d = {};
    d.PaperCount = (SHORT)papers.size();
    for (size_t i = 0; i < papers.size(); i++)
        d.Paper[i] = papers[i];
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"CustomPaperData", REG_BINARY, (BYTE *)&d, sizeof d), (DWORD)ERROR_SUCCESS);
    ClosePrinter(h);
}

std::u16string Name(const CUSTOMPAPER &p)
{
    return std::u16string((const char16_t *)p.szName, PdTextLen(p.szName, 20));
}

struct Form {
    std::u16string name;
    DWORD flags;
    SIZEL size;
    RECTL area;
};

std::vector<Form> Forms()
{
    std::vector<Form> out;
    HANDLE h = prefsheet::OpenSamplePrinter();
    DWORD need = 0, n = 0;
    EnumFormsW(h, 1, nullptr, 0, &need, &n);
    std::vector<BYTE> buf(need ? need : 1);
    if (need && EnumFormsW(h, 1, buf.data(), need, &need, &n)) {
        const FORM_INFO_1W *f = (const FORM_INFO_1W *)buf.data();
        for (DWORD i = 0; i < n; i++)
            out.push_back({(const char16_t *)f[i].pName, f[i].Flags, f[i].Size, f[i].ImageableArea});
    }
    ClosePrinter(h);
    return out;
}

const Form *FindForm(const std::vector<Form> &forms, const std::u16string &name)
{
    for (const Form &f : forms)
        if (f.name == name)
            return &f;
    return nullptr;
}

void AddForeignForm(const char16_t *name)
{
    FORM_INFO_1W f = {};
    f.Flags = FORM_USER;
    f.pName = (LPWSTR)name;
    f.Size = {100000, 150000};
    f.ImageableArea = {0, 0, 100000, 150000};
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_TRUE(AddFormW(h, 1, (BYTE *)&f));
    ClosePrinter(h);
}

// The paper names the printer's own paper list offers.
std::vector<std::u16string> PaperNames()
{
    int n = DeviceCapabilitiesW((LPCWSTR)prefsheet::PrinterName(), (LPCWSTR)u"FILE:", DC_PAPERNAMES, nullptr,
                                nullptr);
    std::vector<std::u16string> out;
    if (n <= 0)
        return out;
    std::vector<WCHAR> buf((size_t)n * 64);
    n = DeviceCapabilitiesW((LPCWSTR)prefsheet::PrinterName(), (LPCWSTR)u"FILE:", DC_PAPERNAMES, buf.data(),
                            nullptr);
    for (int i = 0; i < n; i++)
        out.push_back(std::u16string((const char16_t *)&buf[(size_t)i * 64], PdTextLen(&buf[(size_t)i * 64], 64)));
    return out;
}

bool Has(const std::vector<std::u16string> &v, const std::u16string &s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

class CustomPaper : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
};

// The size fields of the sample model, which shows sizes with one more
// figure (tenths of a millimetre, thousandths of an inch): a typed value
// is stored exactly, a switch of unit stores the size the new unit shows,
// and the range ends stay exact.  (Whole millimetres and hundredths of an
// inch are in the table of CustomPaperSizes below.)
TEST_F(CustomPaper, SizesFollowTheShownUnit)
{
    Store({Paper(u"Odd", 210400, 297000, 0, 512)});
    RunDialog([](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDC_SETTING_WIDTH), u"210.4");
        EXPECT_EQ(Text(dlg, IDC_SETTING_LENGTH), u"297.0");
        Retype(dlg, IDC_SETTING_WIDTH, u"210");
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/custpaper.png"));
        Press(dlg, IDOK);
    });
    CUSTOMPAPERDATA d = Stored();
    ASSERT_EQ(d.PaperCount, 1);
    EXPECT_EQ(d.Paper[0].nWidth, 210000u);
    // The right edge kept its margin.
    EXPECT_EQ(d.Paper[0].rcImage[2], 210000u - 4200u);

    // 210 mm -> 8.268 inch = 210.007 mm -> 210.0 mm.
    struct Step {
        int radio;
        const char16_t *shown;
        DWORD stored;
        SHORT unit;
    };
    const Step steps[] = {{IDC_INCH, u"8.268", 210007, 1}, {IDC_MM, u"210.0", 210000, 0}};
    for (const Step &s : steps) {
        RunDialog([&](HWND dlg) {
            Press(dlg, s.radio);
            EXPECT_EQ(Text(dlg, IDC_SETTING_WIDTH), s.shown);
            Press(dlg, IDOK);
        });
        d = Stored();
        EXPECT_EQ(d.Paper[0].nWidth, s.stored) << (const char *)(s.unit ? "inch" : "mm");
        EXPECT_EQ(d.Paper[0].nUnit, s.unit);
    }

    // The range ends (320 and 148 mm) through both units.
    Store({Paper(u"Wide", 320000, 148000, 1, 512)});
    RunDialog([](HWND dlg) {
        EXPECT_EQ(Text(dlg, IDC_SETTING_WIDTH), u"12.598");
        EXPECT_EQ(Text(dlg, IDC_SETTING_LENGTH), u"5.827");
        Press(dlg, IDC_MM);
        EXPECT_EQ(Text(dlg, IDC_SETTING_WIDTH), u"320.0");
        EXPECT_EQ(Text(dlg, IDC_SETTING_LENGTH), u"148.0");
        Press(dlg, IDOK);
    });
    d = Stored();
    EXPECT_EQ(d.Paper[0].nWidth, 320000u);
    EXPECT_EQ(d.Paper[0].nLength, 148000u);
}

// Papers added in the dialog become the printer data and one user form
// each, which the printer's paper list offers; a deleted paper takes its
// form with it and frees its code for the next one.
TEST_F(CustomPaper, PapersBecomeUserForms)
{
    RunDialog([](HWND dlg) {
        EXPECT_FALSE(On(dlg, IDC_DELETE));
        EXPECT_FALSE(On(dlg, IDC_NAME_EDIT));
        for (const char16_t *name : {u"Slip A", u"Slip B"}) {
            Press(dlg, IDC_ADD);
            // A paper without a name can be neither left nor stored.
            EXPECT_FALSE(On(dlg, IDOK));
            EXPECT_FALSE(On(dlg, IDC_ADD));
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME_EDIT));
            PdTestType((LPCWSTR)name);
            PdTestPump();
            EXPECT_TRUE(On(dlg, IDOK));
        }
        Press(dlg, IDC_MM);
        Retype(dlg, IDC_SETTING_WIDTH, u"100");
        Retype(dlg, IDC_SETTING_LENGTH, u"200");
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCOUNT, 0, 0), 2);
        WCHAR line[80] = {};
        SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETTEXT, 1, (LPARAM)line);
        EXPECT_EQ(std::u16string((const char16_t *)line), u"Slip B\t(100.0 x 200.0 mm)");
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/custpaper-two.png"));
        Press(dlg, IDOK);
    });
    CUSTOMPAPERDATA d = Stored();
    ASSERT_EQ(d.PaperCount, 2);
    EXPECT_EQ(Name(d.Paper[0]), u"Slip A");
    EXPECT_EQ(d.Paper[0].nPaperId, 512);
    EXPECT_EQ(d.Paper[1].nPaperId, 513);
    EXPECT_EQ(d.Paper[1].nWidth, 100000u);
    EXPECT_EQ(d.Paper[1].nLength, 200000u);
    std::vector<Form> forms = Forms();
    for (int i = 0; i < 2; i++) {
        const Form *f = FindForm(forms, Name(d.Paper[i]));
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->flags, (DWORD)FORM_USER);
        EXPECT_EQ(f->size.cx, (LONG)d.Paper[i].nWidth);
        EXPECT_EQ(f->size.cy, (LONG)d.Paper[i].nLength);
        EXPECT_EQ(f->area.left, (LONG)d.Paper[i].rcImage[0]);
        EXPECT_EQ(f->area.right, (LONG)d.Paper[i].rcImage[2]);
    }
    std::vector<std::u16string> names = PaperNames();
    EXPECT_TRUE(Has(names, u"Slip A"));
    EXPECT_TRUE(Has(names, u"Slip B"));

    // Delete the first (answering Yes), add another: it takes code 512.
    RunDialog([](HWND dlg) {
        PdMessageBoxReset();
        PdQueueMessageBoxAnswer(IDYES);
        Press(dlg, IDC_DELETE);
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCOUNT, 0, 0), 1);
        Press(dlg, IDC_ADD);
        PdTestType((LPCWSTR)u"Slip C");
        PdTestPump();
        Press(dlg, IDOK);
    });
    d = Stored();
    ASSERT_EQ(d.PaperCount, 2);
    EXPECT_EQ(Name(d.Paper[0]), u"Slip B");
    EXPECT_EQ(Name(d.Paper[1]), u"Slip C");
    EXPECT_EQ(d.Paper[1].nPaperId, 512);
    forms = Forms();
    EXPECT_EQ(FindForm(forms, u"Slip A"), nullptr);
    EXPECT_NE(FindForm(forms, u"Slip B"), nullptr);
    EXPECT_NE(FindForm(forms, u"Slip C"), nullptr);
    names = PaperNames();
    EXPECT_FALSE(Has(names, u"Slip A"));
    EXPECT_TRUE(Has(names, u"Slip C"));

    // Cancel touches neither the data nor the forms.
    RunDialog([](HWND dlg) {
        PdQueueMessageBoxAnswer(IDYES);
        Press(dlg, IDC_DELETE);
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(Stored().PaperCount, 2);
    EXPECT_NE(FindForm(Forms(), u"Slip B"), nullptr);
}

// A name of a model paper, of an output size, of another custom paper or
// of a form that is not the printer's own custom paper is refused with
// message 240 and the dialog stays on the paper; the form this dialog made
// for a paper does not count against it.
TEST_F(CustomPaper, TakenNamesAreRefused)
{
    Store({Paper(u"Mine", 200000, 250000, 0, 512)});
    RunDialog([](HWND dlg) { Press(dlg, IDOK); });
    ASSERT_NE(FindForm(Forms(), u"Mine"), nullptr);
    AddForeignForm(u"Foreign");
    const char16_t *const refused[] = {u"a4", u"Double Size", u"MINE", u"Foreign"};
    RunDialog([&](HWND dlg) {
        Press(dlg, IDC_ADD);
        // Without a name the paper can be neither left nor stored.
        EXPECT_EQ(Text(dlg, IDC_NAME_EDIT), u"");
        EXPECT_FALSE(On(dlg, IDOK));
        EXPECT_FALSE(On(dlg, IDC_CUSTOM_PAPER_LIST_LIST));
        for (const char16_t *name : refused) {
            Retype(dlg, IDC_NAME_EDIT, name);
            PdMessageBoxReset();
            Press(dlg, IDOK);
            EXPECT_TRUE(IsWindow(dlg));
            std::string narrow(name, name + std::char_traits<char16_t>::length(name));
            ASSERT_EQ(PdGetMessageBoxCount(), 1u) << narrow;
            // The refusal names every kind of name the new one may clash
            // with: a paper size (of the model or an output size), a form
            // and another custom paper.
            PDMESSAGEBOXLOG box = {};
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            const std::u16string why = (const char16_t *)box.pText;
            for (const char16_t *kind : {u"paper size", u"form", u"other custom paper"})
                EXPECT_NE(why.find(kind), std::u16string::npos)
                    << narrow << ": " << std::string(why.begin(), why.end());
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IDC_NAME_EDIT)) << narrow;
            EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCURSEL, 0, 0), 1) << narrow;
        }
        // The first paper keeps its own name, whose form exists.
        Retype(dlg, IDC_NAME_EDIT, u"Other");
        PdMessageBoxReset();
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(dlg, IDC_CUSTOM_PAPER_LIST_LIST), 0));
        PdTestPump();
        EXPECT_EQ(Text(dlg, IDC_NAME_EDIT), u"Mine");
        Press(dlg, IDOK);
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    });
    CUSTOMPAPERDATA d = Stored();
    ASSERT_EQ(d.PaperCount, 2);
    EXPECT_EQ(Name(d.Paper[1]), u"Other");
}

// A width or length out of the range is refused at OK with the range in
// the unit the paper shows, and the dialog stays on the field.
TEST_F(CustomPaper, RangeWarningsNameTheRange)
{
    struct Case {
        int unit, field;
        const char16_t *typed, *range;
    } const cases[] = {
        {IDC_MM, IDC_SETTING_WIDTH, u"50", u"Custom width: 90.0 to 320.0 mm"},
        {IDC_MM, IDC_SETTING_LENGTH, u"999", u"Custom length: 148.0 to 457.0 mm"},
        {IDC_INCH, IDC_SETTING_WIDTH, u"13", u"Custom width: 3.544 to 12.598 inch"},
        {IDC_INCH, IDC_SETTING_LENGTH, u"1", u"Custom length: 5.827 to 17.992 inch"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.range, c.range + std::char_traits<char16_t>::length(c.range)));
        RunDialog([&](HWND dlg) {
            Press(dlg, IDC_ADD);
            PdTestType((LPCWSTR)u"Poster");
            PdTestPump();
            Press(dlg, c.unit);
            Retype(dlg, c.field, c.typed);
            PdMessageBoxReset();
            Press(dlg, IDOK);
            EXPECT_TRUE(IsWindow(dlg));
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            PDMESSAGEBOXLOG box = {};
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            std::u16string text = (const char16_t *)box.pText;
            EXPECT_NE(text.find(u"Enter a value within the following range."), std::u16string::npos);
            EXPECT_NE(text.find(c.range), std::u16string::npos) << std::string(text.begin(), text.end());
            PdTestPump();
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, c.field));
            Press(dlg, IDCANCEL);
        });
    }
}

// The name field takes as many characters as the printer keeps of a name
// (19): what the person typed is what the list and the stored paper show.
TEST_F(CustomPaper, ANameIsKeptAsTyped)
{
    RunDialog([&](HWND dlg) {
        Press(dlg, IDC_ADD);
        PdTestType((LPCWSTR)u"Quarterly report cover A");
        PdTestPump();
        EXPECT_EQ(Text(dlg, IDC_NAME_EDIT), u"Quarterly report co");
        WCHAR line[80] = {};
        SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETTEXT, 0, (LPARAM)line);
        EXPECT_EQ(std::u16string((const char16_t *)line).substr(0, 20), u"Quarterly report co\t");
        Press(dlg, IDOK);
    });
    CUSTOMPAPERDATA d = Stored();
    ASSERT_EQ(d.PaperCount, 1);
    EXPECT_EQ(Name(d.Paper[0]), u"Quarterly report co");
}

// The dialog opens with the hint that says how many papers the printer
// takes, while it takes more; with ten there is no such hint.
TEST_F(CustomPaper, TheOpeningHintSaysHowManyPapersFit)
{
    auto hint = [](HWND dlg) {
        HWND h = GetDlgItem(dlg, IDC_HINTTEXT);
        RECT r = {};
        return h && IsWindowVisible(h) && GetWindowRect(h, &r) && r.right > r.left ? Text(dlg, IDC_HINTTEXT)
                                                                                   : std::u16string();
    };
    RunDialog([&](HWND dlg) {
        EXPECT_EQ(hint(dlg), u"Up to 10 custom paper sizes can be registered.");
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/custpaper-hint.png"));
    });
    std::vector<CUSTOMPAPER> ten;
    for (int i = 0; i < 10; i++) {
        char16_t name[8] = {u'P', (char16_t)(u'0' + i), 0};
        ten.push_back(Paper(name, 150000, 200000, 0, (SHORT)(512 + i)));
    }
    Store(ten);
    RunDialog([&](HWND dlg) { EXPECT_EQ(hint(dlg).find(u"Up to 10"), std::u16string::npos); });
}

// The picture of a stop icon in a captured dialog: the icon's window has a
// size and more than two colours show in its place.
bool IconDrawn(HWND dlg, int id, const char *png)
{
    RECT r = {};
    HWND icon = GetDlgItem(dlg, id);
    if (!icon || !GetWindowRect(icon, &r) || r.right - r.left < 8 || r.bottom - r.top < 8)
        return false;
    POINT p = {r.left, r.top};
    ScreenToClient(dlg, &p);
    std::set<COLORREF> seen;
    for (int y = 0; y < r.bottom - r.top; y++)
        for (int x = 0; x < r.right - r.left; x++)
            seen.insert(uifx::PngPixel(png, p.x + x, p.y + y));
    return seen.size() > 2;
}

// Ten papers: the stop icon shows and Add is off; one deleted, Add is
// back and the icon goes; a tenth added brings it back.
TEST_F(CustomPaper, TenPapersAtMost)
{
    std::vector<CUSTOMPAPER> ten;
    for (int i = 0; i < 10; i++) {
        char16_t name[8] = {u'P', (char16_t)(u'0' + i), 0};
        ten.push_back(Paper(name, 150000, 200000, 0, (SHORT)(512 + i)));
    }
    Store(ten);
    RunDialog([](HWND dlg) {
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCOUNT, 0, 0), 10);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_DELETE_ICON)));
        EXPECT_FALSE(On(dlg, IDC_ADD));
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/custpaper-ten.png"));
        // The stop icon is drawn: its place has a size and shows a picture.
        EXPECT_TRUE(IconDrawn(dlg, IDC_DELETE_ICON, PAGES_PICTURE_DIR "/custpaper-ten.png"));
        PdQueueMessageBoxAnswer(IDYES);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(dlg, IDC_CUSTOM_PAPER_LIST_LIST), 9));
        PdTestPump();
        Press(dlg, IDC_DELETE);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, IDC_DELETE_ICON)));
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/custpaper-nine.png"));
        EXPECT_FALSE(IconDrawn(dlg, IDC_DELETE_ICON, PAGES_PICTURE_DIR "/custpaper-nine.png"));
        EXPECT_TRUE(On(dlg, IDC_ADD));
        // The last line was deleted: the new last line is chosen.
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCURSEL, 0, 0), 8);
        EXPECT_EQ(Text(dlg, IDC_NAME_EDIT), u"P8");
        // The tenth again: the icon comes back.
        Press(dlg, IDC_ADD);
        EXPECT_EQ(SendDlgItemMessageW(dlg, IDC_CUSTOM_PAPER_LIST_LIST, LB_GETCOUNT, 0, 0), 10);
        EXPECT_TRUE(PdTestCaptureWindow(dlg, PAGES_PICTURE_DIR "/custpaper-ten-again.png"));
        EXPECT_TRUE(IconDrawn(dlg, IDC_DELETE_ICON, PAGES_PICTURE_DIR "/custpaper-ten-again.png"));
        Press(dlg, IDCANCEL);
    });
}

// The size arithmetic on both kinds of model, at range ends that are not
// whole millimetres (90.4 to 319.6 mm here).
TEST(CustomPaperSizes, TextsAndSizesConvertExactly)
{
    const LONG mn = 904, mx = 3196;
    struct Shown {
        LONG size;
        BOOL inch, mfp;
        const char16_t *text;
        LONG value;
    };
    const Shown shown[] = {
        {210400, FALSE, FALSE, u"210", 210},   {210400, FALSE, TRUE, u"210.4", 2104},
        {210000, TRUE, FALSE, u"8.27", 827},   {210000, TRUE, TRUE, u"8.268", 8268},
        {90400, TRUE, FALSE, u"3.56", 356},    {319600, TRUE, FALSE, u"12.58", 1258},
        {90400, TRUE, TRUE, u"3.560", 3560},   {319600, TRUE, TRUE, u"12.582", 12582},
    };
    for (const Shown &c : shown) {
        WCHAR text[32] = {};
        EXPECT_EQ(CustomPaperShowValue(c.size, c.inch, c.mfp, mn, mx, text, 32), c.value) << c.size;
        EXPECT_EQ(std::u16string((const char16_t *)text), c.text) << c.size;
    }
    struct Read {
        const char16_t *text;
        BOOL inch, mfp;
        LONG size;
    };
    const Read read[] = {
        {u"210", FALSE, FALSE, 210000}, {u"90", FALSE, FALSE, 90400},  {u"320", FALSE, FALSE, 319600},
        {u"91", FALSE, FALSE, 91000},   {u"210.4", FALSE, TRUE, 210400}, {u"8.27", TRUE, FALSE, 210058},
        {u"8.268", TRUE, TRUE, 210007},
    };
    for (const Read &c : read)
        EXPECT_EQ(CustomPaperSizeFromText((const WCHAR *)c.text, c.inch, c.mfp, mn, mx), c.size)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    // Clamped to the range in the field's unit.
    EXPECT_EQ(CustomPaperClampText((const WCHAR *)u"400", FALSE, FALSE, mn, mx), 319600);
    EXPECT_EQ(CustomPaperClampText((const WCHAR *)u"1.00", TRUE, FALSE, mn, mx), 254 * 356);
    EXPECT_EQ(CustomPaperClampText((const WCHAR *)u"99.999", TRUE, TRUE, mn, mx), (254 * 12582 + 5) / 10);
    // The list line in each unit and precision.
    CUSTOMPAPER p = Paper(u"Memo", 210058, 297000, 1, 512);
    WCHAR line[80];
    struct Line {
        SHORT unit;
        BOOL mfp;
        const char16_t *text;
    };
    const Line lines[] = {{0, FALSE, u"Memo\t(210 x 297 mm)"},
                          {0, TRUE, u"Memo\t(210.1 x 297.0 mm)"},
                          {1, FALSE, u"Memo\t(8.27 x 11.69 inch)"},
                          {1, TRUE, u"Memo\t(8.270 x 11.693 inch)"}};
    for (const Line &l : lines) {
        p.nUnit = l.unit;
        FormatCustomPaperLine(&p, l.mfp, line, 80);
        EXPECT_EQ(std::u16string((const char16_t *)line), l.text);
    }
}

// ---- the dialog over the settings code, from a host page -------------------------------

class CustomPaperStore : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dlghost::AttachModuleCode(PD_BIN_DIR); }
    static void TearDownTestSuite() { dlghost::DetachModuleCode(); }
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
    // The Setting page's button opens the dialog as the page opens it.
    static INT_PTR OpenCustomPaper(HWND hDlg, PAGECTX *pCtx)
    {
        return MyDialogBox(PdModule()->pUi->hDlgRes, hDlg, IDD_CUSTOMPAPERSETTING, CustomPaperDlgProc, (LPARAM)pCtx);
    }
    // The dialog over a sheet whose printer handle has the given access.
    INT_PTR Run(DWORD access, std::function<void(HWND)> script)
    {
        std::vector<BYTE> state(SHEETSTATE_SIZE);
        std::unique_ptr<DRVDEVMODE> image(new DRVDEVMODE());
        memset(image.get(), 0, sizeof(DRVDEVMODE));
        memcpy(&image->dm.oem, &PdModule()->Model.Template, sizeof(OEMDEV));
        memcpy(&image->devDMode.DevOption, &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
        SHEETSTATE *s = (SHEETSTATE *)state.data();
        s->pImage = image.get();
        s->bEditable = TRUE;
        PdCopyText(s->szPrinterName, 260, prefsheet::PrinterName());
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, access};
        OpenPrinterW((LPWSTR)prefsheet::PrinterName(), &s->hPrinter, &pd);
        dlghost::HostPage host({IDD_SETTINGPAGE, PAGEKIND_PRINTER});
        host.On(IDC_CUSTOM_PAPER_SETTING, OpenCustomPaper).ForgetResult(-5);
        host.RunInSheet(PdModule()->pUi->hDlgRes, (LPARAM)s, IDC_CUSTOM_PAPER_SETTING, script, u"Setting",
                        u"Printer Properties");
        ClosePrinter(s->hPrinter);
        return host.Result();
    }
};

// The list is written before the forms change: when the printer data
// cannot be written the printer keeps its list and its forms, the user is
// told and the dialog stays open; once it can, OK replaces both.
TEST_F(CustomPaperStore, AFailedWriteKeepsTheOldForms)
{
    Store({Paper(u"Old", 200000, 250000, 0, 512)});
    RunDialog([](HWND dlg) { Press(dlg, IDOK); });
    ASSERT_NE(FindForm(Forms(), u"Old"), nullptr);
    PdMessageBoxReset();
    INT_PTR r = Run(PRINTER_ACCESS_USE, [](HWND dlg) {
        Retype(dlg, IDC_NAME_EDIT, u"New");
        Press(dlg, IDOK);
        EXPECT_TRUE(IsWindow(dlg));
        ASSERT_EQ(PdGetMessageBoxCount(), 1u);
        // The description's warning, in its words.
        PDMESSAGEBOXLOG box = {};
        ASSERT_TRUE(PdGetMessageBox(0, &box));
        EXPECT_EQ(std::u16string((const char16_t *)box.pCaption), u"Warning");
        EXPECT_NE(std::u16string((const char16_t *)box.pText).find(u"custom papers could not be stored"),
                  std::u16string::npos);
        Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Name(Stored().Paper[0]), u"Old");
    EXPECT_NE(FindForm(Forms(), u"Old"), nullptr);
    r = Run(PRINTER_ALL_ACCESS, [](HWND dlg) {
        Retype(dlg, IDC_NAME_EDIT, u"New");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Name(Stored().Paper[0]), u"New");
    EXPECT_EQ(FindForm(Forms(), u"Old"), nullptr);
    EXPECT_NE(FindForm(Forms(), u"New"), nullptr);
}

}  // namespace custpaper_test
