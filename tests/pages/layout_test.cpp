// The Layout page of the sample printer's printing preferences, worked as
// a person does: pages per sheet and posters, print style with the public
// duplex code, binding, chapters, image shift, the buttons' dialogs, Cancel
// and OK, and a job printed from what the page chose.
#include "panepicture.h"
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "xlcheck.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_kernel.h"
#include "uifixture.h"
#include "drawnpixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include "res/pdresid.h"
#include "wintext.h"

namespace layout_test {

std::set<std::string> ChangedFields(const OEMDEV &a, const OEMDEV &b)
{
    return prefsheet::ChangedOemFields(a, b);
}

const OEMDEVMODE &Dm(const prefsheet::Result &r)
{
    return *(const OEMDEVMODE *)r.devmode.data();
}

HWND Ctl(HWND page, int id)
{
    return GetDlgItem(page, id);
}

bool Shown(HWND page, int id)
{
    HWND h = Ctl(page, id);
    return h && IsWindowVisible(h);
}

bool Enabled(HWND page, int id)
{
    HWND h = Ctl(page, id);
    return h && IsWindowEnabled(h);
}

bool Pick(HWND page, int id, const char16_t *text)
{
    return PdTestPickComboText(Ctl(page, id), (LPCWSTR)text) != FALSE;
}

void Click(HWND page, int id)
{
    PdTestClickControl(Ctl(page, id));
}

std::u16string Selected(HWND page, int id)
{
    HWND h = Ctl(page, id);
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return u"";
    char16_t buf[256] = {};
    SendMessageW(h, CB_GETLBTEXT, (WPARAM)sel, (LPARAM)buf);
    return buf;
}

// The picture cell of a captured combo box: the left 40 pixels of its
// field, sampled every other pixel.
std::vector<COLORREF> PictureCell(const std::string &png)
{
    std::vector<COLORREF> px;
    for (int y = 2; y < 22; y += 2)
        for (int x = 2; x < 40; x += 2)
            px.push_back(uifx::PngPixel(png, x, y));
    return px;
}

bool HasPicture(const std::string &png)
{
    std::vector<COLORREF> px = PictureCell(png);
    std::sort(px.begin(), px.end());
    return std::unique(px.begin(), px.end()) - px.begin() >= 4;
}

bool DiffersInPicture(const std::string &a, const std::string &b)
{
    return HasPicture(a) && HasPicture(b) && PictureCell(a) != PictureCell(b);
}

class LayoutPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        // The printer's own settings, taken once with OK and no change.
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) {
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        base = r.devmode;
    }
    void TearDown() override
    {
        PdSetAnsiCodePage(1252);
        PdSpoolReset();
    }
    // The preferences from the base settings, with the script run on the
    // Layout page.
    prefsheet::Result Run(std::function<void(HWND sheet, HWND page)> script)
    {
        return prefsheet::OpenPrintingPreferences(
            [&](HWND sheet) {
                HWND page = prefsheet::ShowPage(sheet, u"Layout");
                ASSERT_NE(page, nullptr);
                script(sheet, page);
            },
            &base);
    }
    std::vector<BYTE> base;
};

// The page as the sample model offers it: its texts from the description,
// the lists, the features the model lacks hidden, and its picture.
TEST_F(LayoutPage, ShowsTheModelsSettings)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/layout.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/layout.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/layout.png", sheet, page));
        EXPECT_EQ(Text(Ctl(page, IDC_PAGES_PER_SHEET_N)), u"Pages per Sheet");
        EXPECT_EQ(Text(Ctl(page, IDC_STYLE_SETTING)), u"Style Setting...");
        EXPECT_EQ(Text(Ctl(page, IDC_ROTATE180)), u"Rotate 180 Degrees");
        EXPECT_EQ(Text(Ctl(page, IDC_STOPBLANKPAPER)), u"Skip Blank Pages");
        EXPECT_EQ(Text(Ctl(page, IDC_DUPLEX_LABEL)), u"Print Type");
        // Eight N-up rows: the model prints posters.
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_NUP), CB_GETCOUNT, 0, 0), 8);
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_DUPLEX), CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(Selected(page, IDC_DUPLEX), u"1-sided");
        // Its binding edges are the device's four named ones.
        EXPECT_EQ(SendMessageW(Ctl(page, IDC_BINDING), CB_GETCOUNT, 0, 0), 4);
        // No engine combination and no adhesive binding on this model; its
        // booklet is the driver's, chapters, margins, shift and position
        // are there.
        for (int id : {IDC_LAYOUT, IDC_LAYOUTMODE, IDC_MUSENTOJI})
            EXPECT_FALSE(Shown(page, id)) << id;
        for (int id : {IDC_BOOKLET_SETTING, IDC_CHAPTERMODE, IDC_CHAPTERPAGE, IDC_BINDING_MARGIN, IDC_MARGIN_SETTING, IDC_IMGSHIFT, IDC_SHIFT_SETTING, IDC_PRINT_POSITION_SETTING})
            EXPECT_TRUE(Shown(page, id)) << id;
        // Off settings leave their follow-up controls disabled.
        for (int id : {IDC_NUP, IDC_STYLE_SETTING, IDC_CHAPTERPAGE, IDC_MARGIN_SETTING, IDC_SHIFT_SETTING, IDC_BOOKLET_SETTING})
            EXPECT_FALSE(Enabled(page, id)) << id;
    });
    EXPECT_TRUE(r.scriptRan);
}

// The print-style and binding lists draw a picture before each item's
// text, the picture of its kind; the preview's picture stays inside its
// frame.
TEST_F(LayoutPage, ListsShowTheirPictures)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        HWND style = Ctl(page, IDC_DUPLEX);
        ASSERT_TRUE(Pick(page, IDC_DUPLEX, u"2-sided"));
        EXPECT_TRUE(PdTestCaptureWindow(style, PAGES_PICTURE_DIR "/layout-style-2sided.png"));
        ASSERT_TRUE(Pick(page, IDC_DUPLEX, u"1-sided"));
        EXPECT_TRUE(PdTestCaptureWindow(style, PAGES_PICTURE_DIR "/layout-style-1sided.png"));
        EXPECT_TRUE(PdTestCaptureWindow(Ctl(page, IDC_BINDING), PAGES_PICTURE_DIR "/layout-binding.png"));
        // The dropped print-style list with every kind's picture.
        SetFocus(style);
        PdTestKey(VK_F4, 0);
        PdTestPump();
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/layout-lists.png"));
        PdTestKey(VK_ESCAPE, 0);
        PdTestPump();
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
    const std::string dir = PAGES_PICTURE_DIR;
    // The two kinds draw different pictures at the same place; the text
    // field to the right of the picture differs by the text alone.
    EXPECT_TRUE(DiffersInPicture(dir + "/layout-style-1sided.png", dir + "/layout-style-2sided.png"));
    EXPECT_TRUE(HasPicture(dir + "/layout-binding.png"));
}

// The closed Pages per Sheet list shows the whole name of the choice: each
// poster's size as well, whose name is too long to stand beside the
// picture in the field.  The field is drawn as the page draws it (its own
// WM_DRAWITEM, in the list's font, in the rectangle the list gives), and
// the name's ink, as the same font writes the name alone, is found in it.
TEST_F(LayoutPage, TheClosedPagesPerSheetListShowsTheWholeName)
{
    Run([](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        HWND combo = Ctl(page, IDC_NUP);
        // The field's rectangle as the list hands it to the page when it
        // paints itself.
        static RECT given;
        static WNDPROC pageProc;
        given = RECT{};
        pageProc = (WNDPROC)GetWindowLongPtrW(page, GWLP_WNDPROC);
        SetWindowLongPtrW(page, GWLP_WNDPROC, (LONG_PTR)+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)l;
            if (m == WM_DRAWITEM && d && d->CtlID == IDC_NUP && (d->itemState & ODS_COMBOBOXEDIT))
                given = d->rcItem;
            return CallWindowProcW(pageProc, h, m, w, l);
        });
        InvalidateRect(combo, nullptr, TRUE);
        UpdateWindow(combo);
        SetWindowLongPtrW(page, GWLP_WNDPROC, (LONG_PTR)pageProc);
        const int fw = given.right - given.left, fh = given.bottom - given.top;
        ASSERT_GT(fw, 0);
        HFONT font = (HFONT)SendMessageW(combo, WM_GETFONT, 0, 0);
        // Ink: a pixel darker than mid grey on white.
        auto inked = [](const std::vector<uint32_t> &px, int w, int x, int y) {
            const uint32_t p = px[(size_t)y * w + x];
            return ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100 < 128;
        };
        for (const char16_t *name : {u"2 in 1", u"Poster 2 x 2", u"Poster 3 x 3", u"Poster 4 x 4"}) {
            SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
            ASSERT_TRUE(Pick(page, IDC_NUP, name));
            const int item = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
            const int len = (int)std::char_traits<char16_t>::length(name);
            // The name alone, black on white, and the box of its ink.
            const int aw = 300, ah = 40;
            std::vector<uint32_t> alone = drawnpixels::Pixels(aw, ah, [&](HDC dc) {
                HGDIOBJ old = SelectObject(dc, font);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
                TextOutW(dc, 4, 4, (LPCWSTR)name, len);
                SelectObject(dc, old);
            });
            RECT ink = {aw, ah, -1, -1};
            for (int y = 0; y < ah; y++)
                for (int x = 0; x < aw; x++)
                    if (inked(alone, aw, x, y)) {
                        ink.left = std::min<LONG>(ink.left, x), ink.top = std::min<LONG>(ink.top, y);
                        ink.right = std::max<LONG>(ink.right, x + 1), ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                    }
            ASSERT_GT(ink.right, ink.left);
            // The field as the page draws it.
            std::vector<uint32_t> shown = drawnpixels::Pixels(fw, fh, [&](HDC dc) {
                HGDIOBJ old = SelectObject(dc, font);
                DRAWITEMSTRUCT dis = {};
                dis.CtlType = ODT_COMBOBOX;
                dis.CtlID = IDC_NUP;
                dis.itemID = (UINT)item;
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = ODS_COMBOBOXEDIT;
                dis.hwndItem = combo;
                dis.hDC = dc;
                dis.rcItem = RECT{0, 0, fw, fh};
                dis.itemData = (ULONG_PTR)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)item, 0);
                SendMessageW(page, WM_DRAWITEM, IDC_NUP, (LPARAM)&dis);
                SelectObject(dc, old);
            });
            ASSERT_EQ(shown.size(), (size_t)fw * fh);
            const int iw = ink.right - ink.left, ih = ink.bottom - ink.top;
            bool found = false;
            for (int oy = 0; oy + ih <= fh && !found; oy++)
                for (int ox = 0; ox + iw <= fw && !found; ox++) {
                    bool same = true;
                    for (int y = 0; y < ih && same; y++)
                        for (int x = 0; x < iw && same; x++)
                            same = inked(alone, aw, ink.left + x, ink.top + y) == inked(shown, fw, ox + x, oy + y);
                    found = same;
                }
            EXPECT_TRUE(found) << "the field (" << fw << " x " << fh << ") does not show the whole name";
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
}

// Cancel gives back the settings the sheet was opened with, byte for byte;
// OK writes the fields the user changed and the ones that derive from them.
TEST_F(LayoutPage, CancelKeepsTheSettingsAndOkWritesWhatChanged)
{
    auto choose = [](HWND, HWND page) {
        UINT check = 0;
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), &check);
        EXPECT_EQ(check, (UINT)BST_CHECKED);
        EXPECT_TRUE(Enabled(page, IDC_NUP));
        EXPECT_TRUE(Pick(page, IDC_NUP, u"4 in 1"));
        PdTestToggleCheck(Ctl(page, IDC_ROTATE180), nullptr);
    };
    prefsheet::Result cancelled = Run([&](HWND sheet, HWND page) {
        choose(sheet, page);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(cancelled.rc, IDCANCEL);
    // The caller's buffer is left as it was given, or gets the record the
    // sheet opened with.
    bool untouched = std::all_of(cancelled.devmode.begin(), cancelled.devmode.end(), [](BYTE b) { return b == 0; });
    if (!untouched) {
        EXPECT_TRUE(ChangedFields(Dm(cancelled).oem, ((const OEMDEVMODE *)base.data())->oem).empty());
        EXPECT_EQ(memcmp(&Dm(cancelled).dmPublic, base.data(), sizeof(DEVMODEW)), 0);
    }

    prefsheet::Result ok = Run([&](HWND sheet, HWND page) {
        choose(sheet, page);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(ok.rc, IDOK);
    const OEMDEV &before = ((const OEMDEVMODE *)base.data())->oem;
    std::set<std::string> changed = ChangedFields(before, Dm(ok).oem);
    const std::set<std::string> allowed = {"bNup", "nNup", "nPageLayout", "bRotate180", "dwCheckSum"};
    for (const std::string &f : changed)
        EXPECT_TRUE(allowed.count(f)) << f << " changed";
    EXPECT_TRUE(changed.count("bNup") && changed.count("nNup") && changed.count("bRotate180"));
    EXPECT_EQ(Dm(ok).oem.nNup, 2);
    EXPECT_EQ(Dm(ok).oem.bRotate180, 1);
}

// The public duplex code follows the print style and the binding edge.
TEST_F(LayoutPage, PrintStyleSetsThePublicDuplexCode)
{
    struct Case {
        const char16_t *style;
        const char16_t *edge;  // null: leave it
        short dmDuplex;
        int nDuplex;
    };
    const Case cases[] = {
        {u"2-sided", u"Left Binding", DMDUP_VERTICAL, 2},
        {u"2-sided", u"Top Binding", DMDUP_HORIZONTAL, 2},
        {u"1-sided", nullptr, DMDUP_SIMPLEX, 1},
        {u"Booklet", nullptr, DMDUP_VERTICAL, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.style, c.style + std::char_traits<char16_t>::length(c.style)));
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            if (c.edge) {
                EXPECT_TRUE(Pick(page, IDC_BINDING, c.edge));
            }
            EXPECT_TRUE(Pick(page, IDC_DUPLEX, c.style));
            if (c.nDuplex == 3) {
                // The driver's booklet takes over the binding.
                for (int id : {IDC_BINDING_MARGIN, IDC_BINDING, IDC_MARGIN_SETTING})
                    EXPECT_FALSE(Enabled(page, id)) << id;
                EXPECT_TRUE(Enabled(page, IDC_BOOKLET_SETTING));
            }
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(Dm(r).oem.nDuplex, c.nDuplex);
        EXPECT_EQ(Dm(r).dmPublic.dmDuplex, c.dmDuplex);
    }
}

// Booklet and N-up become the spooler's forms when the page is left.
TEST_F(LayoutPage, LeavingThePageWritesTheSpoolForms)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        EXPECT_TRUE(Pick(page, IDC_NUP, u"Poster 2 x 2"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Dm(r).oem.nNup, 7);
    EXPECT_EQ(Dm(r).oem.byPosterPages, 2);
    EXPECT_EQ(Dm(r).oem.byNupPages, 1);

    r = Run([](HWND sheet, HWND page) {
        EXPECT_TRUE(Pick(page, IDC_DUPLEX, u"Booklet"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Dm(r).oem.byNupPages, 0);
    EXPECT_EQ(Dm(r).oem.byBookletOrder, Dm(r).oem.nBookletOrder);
}

// Chapter pages: an empty list holds the sheet on the page with its
// message; a list is written back in its normal form; typing past 160
// bytes cuts the text without splitting a double-byte character.
TEST_F(LayoutPage, ChapterPages)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_CHAPTERMODE), nullptr);
        EXPECT_TRUE(Enabled(page, IDC_CHAPTERPAGE));
        PdMessageBoxReset();
        EXPECT_FALSE(prefsheet::ShowPage(sheet, u"Other") != nullptr &&
                     prefsheet::CurrentPage(sheet) != page);
        EXPECT_EQ(prefsheet::CurrentPage(sheet), page);
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        EXPECT_EQ(GetFocus(), Ctl(page, IDC_CHAPTERPAGE));

        PdTestClickControl(Ctl(page, IDC_CHAPTERPAGE));
        PdTestType((LPCWSTR)u"8-10,2,4,6-7");
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Dm(r).oem.bChapterMode, 1);
    EXPECT_STREQ(Dm(r).oem.szChapterPage, "2,4,6-10");

    PdSetAnsiCodePage(932);
    r = Run([](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_CHAPTERMODE), nullptr);
        PdTestClickControl(Ctl(page, IDC_CHAPTERPAGE));
        // 159 single bytes and a double-byte character: 161 bytes.
        std::u16string text(159, u'1');
        text += u'\u3042';
        PdTestType((LPCWSTR)text.c_str());
        std::u16string shown = Text(Ctl(page, IDC_CHAPTERPAGE));
        EXPECT_EQ(shown, std::u16string(159, u'1'));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(r.rc, IDCANCEL);
}

// Booklet over pages per sheet, through the printing preferences: the
// question asks, names pages per sheet and says why, on lines of their own;
// Yes takes N-up off and the hint says what a booklet is, once.
TEST_F(LayoutPage, BookletOverPagesPerSheetAsksWhyAndHintsOnce)
{
    std::u16string question, caption, hint;
    UINT type = 0;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        PdMessageBoxReset();
        PdQueueMessageBoxAnswer(IDYES);
        EXPECT_TRUE(Pick(page, IDC_DUPLEX, u"Booklet"));
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        PDMESSAGEBOXLOG box = {};
        if (PdGetMessageBox(0, &box)) {
            question = (const char16_t *)box.pText;
            caption = (const char16_t *)box.pCaption;
            type = box.uType;
        }
        hint = Text(Ctl(page, IDC_HINTTEXT));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(Dm(r).oem.bNup, 0);
    EXPECT_EQ(type & MB_YESNO, (UINT)MB_YESNO);
    const size_t nl = question.find(u'\n');
    ASSERT_NE(nl, std::u16string::npos) << std::string(question.begin(), question.end());
    EXPECT_NE(question.rfind(u'?', nl), std::u16string::npos) << "the first line asks";
    for (const char16_t *w : {u"Pages per sheet", u"booklet", u"two pages on each side"})
        EXPECT_NE(question.find(w, nl), std::u16string::npos) << std::string(question.begin(), question.end());
    EXPECT_EQ(question.find(u"Duplex"), std::u16string::npos);
    EXPECT_NE(hint.find(u"booklet"), std::u16string::npos);
    EXPECT_EQ(hint.find(u"\n"), std::u16string::npos) << "the hint once: " << std::string(hint.begin(), hint.end());
}

// A chapter list the page cannot take keeps the user on the page, and its
// box says what is wrong with that list.
TEST_F(LayoutPage, AChapterListThatCannotBeTakenSaysWhy)
{
    struct Case {
        const char16_t *typed;
        std::vector<std::u16string> words;
    } const cases[] = {
        {u"10000", {u"larger than 9999"}},
        {u"1,,2", {u"not valid", u"separated by commas"}},
        {u"0", {u"not valid", u"from 1"}},
        {u"3,5,3", {u"more than once", u"3"}},
        {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31", {u"30 chapter pages"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        std::u16string text;
        DWORD boxes = 0;
        Run([&](HWND sheet, HWND page) {
            PdTestToggleCheck(Ctl(page, IDC_CHAPTERMODE), nullptr);
            PdTestClickControl(Ctl(page, IDC_CHAPTERPAGE));
            PdTestType((LPCWSTR)c.typed);
            PdMessageBoxReset();
            prefsheet::ShowPage(sheet, u"Other");
            EXPECT_EQ(prefsheet::CurrentPage(sheet), page);
            boxes = PdGetMessageBoxCount();
            PDMESSAGEBOXLOG box = {};
            if (PdGetMessageBox(0, &box))
                text = (const char16_t *)box.pText;
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(boxes, 1u);
        for (const std::u16string &w : c.words)
            EXPECT_NE(text.find(w), std::u16string::npos)
                << std::string(w.begin(), w.end()) << " in " << std::string(text.begin(), text.end());
    }
}

// Each button opens its dialog over the page; Cancel there changes nothing.
TEST_F(LayoutPage, ButtonsOpenTheirDialogs)
{
    struct Button {
        int id;
        int enabler;          // a check box that enables the button, or 0
        const char16_t *style;  // a print style that enables it, or null
    };
    const Button buttons[] = {{IDC_MARGIN_SETTING, IDC_BINDING_MARGIN, nullptr},
                              {IDC_SHIFT_SETTING, IDC_IMGSHIFT, nullptr}, {IDC_PRINT_POSITION_SETTING, 0, nullptr},
                              {IDC_BOOKLET_SETTING, 0, u"Booklet"}};
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.id);
        static std::u16string caption;
        caption.clear();
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            if (b.enabler)
                PdTestToggleCheck(Ctl(page, b.enabler), nullptr);
            if (b.style) {
                EXPECT_TRUE(Pick(page, IDC_DUPLEX, b.style));
            }
            EXPECT_TRUE(Enabled(page, b.id));
            DWORD before = PdTestGetModalCount();
            PdTestOnNextDialog(
                [](HWND dlg, void *) {
                    caption = Text(dlg);
                    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                },
                nullptr);
            Click(page, b.id);
            EXPECT_EQ(PdTestGetModalCount(), before + 1);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_TRUE(r.scriptRan);
        EXPECT_FALSE(caption.empty());
    }
}

// What a captured icon place shows (uifx::ReadIconPlace).
uifx::IconPlace ReadIconPlace(const std::string &png, HWND dlg, const RECT &screen)
{
    const uifx::PngRegion icon(png, dlg, screen);
    EXPECT_TRUE(icon.Loaded()) << png;
    return icon.Loaded() ? uifx::ReadIconPlace(icon) : uifx::IconPlace();
}

// Where the Image Shift dialog keeps its back side's icon (its box of 10 by
// 10 dialog units in the Back Side group), on the screen.
RECT BackSideIconPlace(HWND dlg)
{
    RECT r = {258, 99, 268, 109};
    MapDialogRect(dlg, &r);
    MapWindowPoints(dlg, nullptr, (POINT *)&r, 2);
    return r;
}

// The Image Shift dialog opened from the page: its back side's stop icon
// shows while the back side is not the person's to set (1-sided printing,
// or the back side set automatically from the front) and its place is bare
// while it is.
TEST_F(LayoutPage, TheImageShiftDialogShowsTheBackSideStopIconWhileTheBackSideIsNotSetByHand)
{
    struct Seen {
        uifx::IconPlace oneSided, byHand, automatic;
        bool ran = false;
    };
    static Seen seen;
    seen = Seen();
    static const std::string dir = PAGES_PICTURE_DIR;
    auto open = [&](const char16_t *style, void (*script)(HWND)) {
        Run([&](HWND sheet, HWND page) {
            EXPECT_TRUE(Pick(page, IDC_DUPLEX, style));
            if (IsDlgButtonChecked(page, IDC_IMGSHIFT) != BST_CHECKED)
                PdTestToggleCheck(Ctl(page, IDC_IMGSHIFT), nullptr);
            ASSERT_TRUE(Enabled(page, IDC_SHIFT_SETTING));
            PdTestOnNextDialog([](HWND dlg, void *p) { ((void (*)(HWND))p)(dlg); }, (void *)script);
            Click(page, IDC_SHIFT_SETTING);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
    };
    open(u"1-sided", [](HWND dlg) {
        const std::string png = dir + "/dlg182_onesided.png";
        EXPECT_TRUE(PdTestCaptureWindow(dlg, png.c_str()));
        seen.oneSided = ReadIconPlace(png, dlg, BackSideIconPlace(dlg));
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    });
    open(u"2-sided", [](HWND dlg) {
        seen.ran = true;
        // The back side set by hand first, then automatically.
        if (IsDlgButtonChecked(dlg, IDC_BACK_SIDE_AUTO_SETTING) == BST_CHECKED)
            PdTestClickControl(GetDlgItem(dlg, IDC_BACK_SIDE_AUTO_SETTING));
        PdTestPump();
        const std::string byHand = dir + "/dlg182_byhand.png";
        EXPECT_TRUE(PdTestCaptureWindow(dlg, byHand.c_str()));
        seen.byHand = ReadIconPlace(byHand, dlg, BackSideIconPlace(dlg));
        PdTestClickControl(GetDlgItem(dlg, IDC_BACK_SIDE_AUTO_SETTING));
        PdTestPump();
        EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_BACK_SIDE_AUTO_SETTING), (UINT)BST_CHECKED);
        const std::string automatic = dir + "/dlg182_automatic.png";
        EXPECT_TRUE(PdTestCaptureWindow(dlg, automatic.c_str()));
        seen.automatic = ReadIconPlace(automatic, dlg, BackSideIconPlace(dlg));
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
    });
    ASSERT_TRUE(seen.ran);
    EXPECT_TRUE(seen.oneSided.sign) << "1-sided: the stop sign";
    EXPECT_FALSE(seen.oneSided.black);
    EXPECT_FALSE(seen.byHand.anyRed) << "2-sided, set by hand: no icon";
    EXPECT_FALSE(seen.byHand.black);
    EXPECT_TRUE(seen.automatic.sign) << "2-sided, set automatically: the stop sign";
    EXPECT_FALSE(seen.automatic.black);
}

// The Layout page's button and the Style dialog's page-order label each
// read their own text.
TEST_F(LayoutPage, TheStyleButtonAndThePageOrderLabelReadTheirOwnTexts)
{
    static std::u16string label;
    std::u16string button;
    label.clear();
    Run([&](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        button = Text(Ctl(page, IDC_STYLE_SETTING));
        PdTestOnNextDialog(
            [](HWND dlg, void *) {
                label = Text(GetDlgItem(dlg, IDC_PAGE_ORDER_LABEL));
                PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            },
            nullptr);
        Click(page, IDC_STYLE_SETTING);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(button, u"Style Setting...");
    EXPECT_EQ(label, u"Page Order");
}

// The Default button brings back the printer's layout settings.
TEST_F(LayoutPage, DefaultRestoresTheLayout)
{
    prefsheet::Result r = Run([](HWND sheet, HWND page) {
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        EXPECT_TRUE(Pick(page, IDC_NUP, u"9 in 1"));
        EXPECT_TRUE(Pick(page, IDC_DUPLEX, u"2-sided"));
        PdTestToggleCheck(Ctl(page, IDC_STOPBLANKPAPER), nullptr);
        Click(page, IDC_DEFAULT);
        EXPECT_EQ(IsDlgButtonChecked(page, IDC_PAGES_PER_SHEET_N), (UINT)BST_UNCHECKED);
        EXPECT_EQ(Selected(page, IDC_DUPLEX), u"1-sided");
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    const OEMDEV &before = ((const OEMDEVMODE *)base.data())->oem;
    EXPECT_EQ(Dm(r).oem.bNup, before.bNup);
    EXPECT_EQ(Dm(r).oem.nDuplex, before.nDuplex);
    EXPECT_EQ(Dm(r).oem.bStopBlankPaper, before.bStopBlankPaper);
}

int Sh(const std::string &cmd)
{
    int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string Slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// From the printing preferences to the job: 4-up, and booklet, chosen on
// the Layout page with printprefs, the saved settings printed by printhost,
// the job read back.  (The model's rules turn N-up off for a booklet, so the
// two are chosen one at a time.)
TEST(LayoutJob, FourUpAndBookletReachTheJob)
{
    char dirTemplate[] = "/tmp/layout_test.XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string sample = std::string(PD_SOURCE_DIR) + "/tools/printhost/samples/sample.page";
    struct Row {
        const char *name;
        const char *actions;
        int bNup, nNup, nDuplex;
        int sheetSides;
    };
    // The sample's two pages: on one side as 4-up; as a booklet padded to
    // four pages, two to a side, on both sides of one sheet.
    const Row rows[] = {
        {"4-up", "page \"Layout\"; check 1779; select 1025 \"4 in 1\"", 1, 2, 1, 1},
        {"booklet", "page \"Layout\"; select 1286 \"Booklet\"", 0, 1, 3, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --state :memory: -e '" + row.actions + "' -o '" + dir +
                            "/prefs.dm' --png-dir '" + dir + "' >'" + dir + "/out' 2>&1";
        ASSERT_EQ(Sh(prefs), 0) << Slurp(dir + "/out");
        std::string dm = Slurp(dir + "/prefs.dm");
        ASSERT_GE(dm.size(), sizeof(OEMDEVMODE));
        const OEMDEVMODE *saved = (const OEMDEVMODE *)dm.data();
        EXPECT_EQ(saved->oem.bNup, row.bNup);
        if (row.bNup) {
            EXPECT_EQ(saved->oem.nNup, row.nNup);
        }
        EXPECT_EQ(saved->oem.nDuplex, row.nDuplex);

        std::string print = std::string("'") + PRINTHOST_PATH + "' -q --devmode '" + dir + "/prefs.dm' -o '" + dir +
                            "/job.prn' '" + sample + "' >'" + dir + "/pout' 2>&1";
        ASSERT_EQ(Sh(print), 0) << Slurp(dir + "/pout");
        std::string job = Slurp(dir + "/job.prn");
        xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
        EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
        EXPECT_EQ(r.pages, row.sheetSides);
        size_t texts = 0;
        for (const auto &op : r.ops)
            texts += op.name == "Text";
        EXPECT_GT(texts, 0u);
    }
    EXPECT_EQ(Sh("rm -rf '" + dir + "'"), 0);
}

// A refused change walked through the real sheet to its OK: 4 in 1 chosen,
// then Booklet, which the rules refuse over pages per sheet; the box is
// answered No and the script says it expects the refusal, so it goes on to
// OK.  The stored settings keep 4 in 1 and no booklet, and so does the job
// printed with them (printprefs and printhost on one state folder, as a
// person uses them).
TEST(LayoutJob, ARefusedBookletLeavesFourUpInTheStoredSettingsAndTheJob)
{
    char dirTemplate[] = "/tmp/layout_test.XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    const std::string sample = std::string(PD_SOURCE_DIR) + "/tools/printhost/samples/sample.page";
    const std::string prefs = std::string("'") + PRINTPREFS_PATH + "' --state '" + dir + "/state' --png-dir '" + dir +
                              "' -o '" + dir + "/prefs.dm' -e 'page \"Layout\"; check 1779; select 1025 \"4 in 1\"; "
                              "select 1286 \"Booklet\"; answer no; refused' >'" + dir + "/out' 2>&1";
    ASSERT_EQ(Sh(prefs), 0) << Slurp(dir + "/out");
    const std::string out = Slurp(dir + "/out");
    // The box was shown and answered, and the refusal said with what the
    // list shows instead.
    EXPECT_NE(out.find("\" -> no\n"), std::string::npos) << out;
    EXPECT_NE(out.find("line 4: control 1286 did not take the entry \"Booklet\", as line 6 expects; it shows \""),
              std::string::npos)
        << out;
    const std::string dm = Slurp(dir + "/prefs.dm");
    ASSERT_GE(dm.size(), sizeof(OEMDEVMODE));
    const OEMDEVMODE *saved = (const OEMDEVMODE *)dm.data();
    EXPECT_EQ(saved->oem.bNup, 1);
    EXPECT_EQ(saved->oem.nNup, 2);
    EXPECT_NE(saved->oem.nDuplex, 3) << "the booklet that was refused";

    // The job printed with the stored settings: the sample's two pages on
    // one side of one sheet, 4 in 1, no booklet.
    const std::string print = std::string("'") + PRINTHOST_PATH + "' -q --state '" + dir + "/state' -o '" + dir +
                              "/job.prn' '" + sample + "' >'" + dir + "/pout' 2>&1";
    ASSERT_EQ(Sh(print), 0) << Slurp(dir + "/pout");
    const std::string job = Slurp(dir + "/job.prn");
    xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_EQ(r.pages, 1);
    std::string pjl;
    for (const std::string &line : r.pjl)
        pjl += line + "\n";
    EXPECT_NE(pjl.find("NUP=4"), std::string::npos) << pjl;
    EXPECT_EQ(pjl.find("BOOKLET"), std::string::npos) << pjl;
    EXPECT_EQ(Sh("rm -rf '" + dir + "'"), 0);
}

// The binding list's texts, in order.
std::vector<std::u16string> Rows(HWND page, int id)
{
    std::vector<std::u16string> out;
    HWND h = Ctl(page, id);
    for (LRESULT i = 0, n = SendMessageW(h, CB_GETCOUNT, 0, 0); i < n; i++) {
        char16_t buf[256] = {};
        SendMessageW(h, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
        out.push_back(buf);
    }
    return out;
}

// A model that binds on the four edges of the sheet: the binding list
// names the edges of the sheet as it lies, and is replaced when the sheet
// turns, by the orientation or by pages per sheet; the edge chosen is
// kept by its code.
TEST(FourEdgeBinding, TheBindingListFollowsTheSheetsDirection)
{
    ASSERT_FALSE(modelvariant::Install("fourbind", [](std::string &line, std::ostream &) {
                     if (line == "BindingEdge = MFP")
                         line = "BindingEdge = 4Bind";
                 }).empty());
    const std::vector<std::u16string> upright = {u"Long Edge (Left)", u"Long Edge (Right)", u"Short Edge (Top)",
                                                 u"Short Edge (Bottom)"};
    const std::vector<std::u16string> lying = {u"Long Edge (Top)", u"Long Edge (Bottom)", u"Short Edge (Left)",
                                               u"Short Edge (Right)"};
    std::vector<std::u16string> first, landscape, twoUp, back;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(page, nullptr);
        first = Rows(page, IDC_BINDING);
        HWND basic = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(basic, nullptr);
        PdTestClickControl(GetDlgItem(basic, IDC_LANDSCAPE));
        PdTestPump();
        ASSERT_EQ(prefsheet::ShowPage(sheet, u"Layout"), page);
        landscape = Rows(page, IDC_BINDING);
        PdTestClickControl(GetDlgItem(prefsheet::ShowPage(sheet, u"Basic"), IDC_ORIENTATION));
        PdTestPump();
        ASSERT_EQ(prefsheet::ShowPage(sheet, u"Layout"), page);
        // Two pages a sheet lay the portrait pages on a landscape sheet.
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        PdTestPump();
        ASSERT_TRUE(Pick(page, IDC_NUP, u"2 in 1"));
        twoUp = Rows(page, IDC_BINDING);
        ASSERT_TRUE(Pick(page, IDC_BINDING, u"Short Edge (Right)"));
        PdTestToggleCheck(Ctl(page, IDC_PAGES_PER_SHEET_N), nullptr);
        PdTestPump();
        back = Rows(page, IDC_BINDING);
        ASSERT_TRUE(Pick(page, IDC_BINDING, u"Short Edge (Bottom)"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(first, upright);
    EXPECT_EQ(landscape, lying);
    EXPECT_EQ(twoUp, lying);
    EXPECT_EQ(back, upright);
    EXPECT_EQ(Dm(r).oem.nBinding, 7);
    PdSpoolReset();
}

}  // namespace layout_test
