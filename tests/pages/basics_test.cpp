// The Basics page of the sample printer's printing preferences, worked as a
// person works it: sizes, zoom, tray, copies, collation, output method, the
// range checks when the page is left, and what the sheet's OK and Cancel
// give back.
#include "panepicture.h"
#include "prefsheet.h"
#include "modelvariant.h"
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_user.h"
#include "wintext.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <filesystem>
#include <iterator>
#include <vector>

namespace basics_test {

const size_t kOem = 224;  // the private record in the DEVMODE

std::u16string ComboText(HWND combo, LRESULT i)
{
    WCHAR buf[300] = {};
    if (SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 300)
        SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
    return (const char16_t *)buf;
}

// The paper code of a size combo's item (its row's code at byte 144).
LONG PaperCodeAt(HWND combo, LRESULT i)
{
    const BYTE *row = (const BYTE *)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)i, 0);
    LONG code = -1;
    if (row && row != (const BYTE *)(LONG_PTR)CB_ERR)
        memcpy(&code, row + 144, sizeof code);
    return code;
}

// The option id of a row combo's item.
LONG RowIdAt(HWND combo, LRESULT i)
{
    const BYTE *row = (const BYTE *)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)i, 0);
    LONG id = -1;
    if (row && row != (const BYTE *)(LONG_PTR)CB_ERR)
        memcpy(&id, row + 36, sizeof id);
    return id;
}

// Replaces the text of an edit field with keys, as a person does.
void Retype(HWND edit, const char16_t *text)
{
    ASSERT_TRUE(PdTestClickControl(edit));
    PdTestKey(VK_END, 0);
    for (int i = 0; i < 8; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType((LPCWSTR)text);
    PdTestPump();
}

template <typename T>
T At(const std::vector<BYTE> &dm, size_t off)
{
    T v{};
    memcpy(&v, dm.data() + off, sizeof v);
    return v;
}

#define OEMOFF(f) (kOem + offsetof(OEMDEV, f))
#define DMOFF(f) offsetof(DEVMODEW, f)

// The printer handle of the sheet in the record, and the record's check
// word, differ from one opening to the next.
bool SheetBound(size_t i)
{
    return (i >= OEMOFF(hPrinter) && i < OEMOFF(hPrinter) + 8) ||
           (i >= kOem + sizeof(OEMDEV) - 4 && i < kOem + sizeof(OEMDEV)) ||
           (i >= kOem && prefsheet::IsPresetSelection(i - kOem));
}

class BasicsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        // A paper dialog nobody answers ends as cancelled.
        PdTestSetDefaultDialogAnswer(IDCANCEL);
    }
    void TearDown() override { PdSpoolReset(); }

    // The printing preferences with the Basics page shown.
    prefsheet::Result Run(std::function<void(HWND sheet, HWND page)> script)
    {
        return prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(page, nullptr);
            script(sheet, page);
        });
    }

    // The DEVMODE an untouched sheet gives back with OK.
    std::vector<BYTE> Untouched()
    {
        prefsheet::Result r = Run([](HWND sheet, HWND) { PdTestSheetPressButton(sheet, IDOK); });
        EXPECT_EQ(r.rc, IDOK);
        return r.devmode;
    }
};

TEST_F(BasicsPage, ShowsTheModelsListsAndRanges)
{
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/basics.png"));
        EXPECT_TRUE(panepicture::PaneShowsAPicture(PAGES_PICTURE_DIR "/basics.png", sheet, page));
        EXPECT_TRUE(panepicture::IconPanelShowsIcons(PAGES_PICTURE_DIR "/basics.png", sheet, page));
        // The size lists end with the user-defined size, which the
        // sample's document sizes have.
        for (int id : {IDC_PAPERSIZE, IDC_OUTPAPERSIZE}) {
            HWND combo = GetDlgItem(page, id);
            LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
            ASSERT_GT(n, 2) << id;
            LRESULT user = -1;
            for (LRESULT i = 0; i < n; i++)
                if (PaperCodeAt(combo, i) == 256)
                    user = i;
            if (id == IDC_PAPERSIZE)
                EXPECT_EQ(user, n - 1);
            else
                EXPECT_TRUE(user < 0 || user == n - 1);
            EXPECT_GE(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << id;
        }
        for (int id : {IDC_DEFAULTSOURCE, IDC_OUTPUTMETHOD}) {
            HWND combo = GetDlgItem(page, id);
            EXPECT_GT(SendMessageW(combo, CB_GETCOUNT, 0, 0), 1) << id;
            EXPECT_GE(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0) << id;
        }
        // The ranges of the model are written into the texts.
        std::u16string copies = Text(GetDlgItem(page, IDC_COPIES_RANGE));
        EXPECT_NE(copies.find(u"1"), std::u16string::npos);
        EXPECT_NE(copies.find(u"999"), std::u16string::npos);
        EXPECT_NE(Text(GetDlgItem(page, IDC_ZOOM_GROUP)).find(u"25"), std::u16string::npos);
        EXPECT_NE(Text(GetDlgItem(page, IDC_ZOOM_GROUP)).find(u"400"), std::u16string::npos);
        // The sample model sets its paper types per tray: the auto-tray
        // button stands where the paper-type list would be.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_MEDIATYPEDETAIL)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_PAPER_SELECT)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_PAPEROPTION1)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_PAPER_SETTING)));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_TRUE(r.scriptRan);
}

// On a model whose output sizes hold the user-defined size among the
// others, that list too shows it once and last, the other sizes in the
// description's order.
TEST(SizeLists, TheUserDefinedSizeEndsBothSizeLists)
{
    ASSERT_FALSE(modelvariant::Install("user-out", [](std::string &line, std::ostream &after) {
                     if (line.rfind("A4 = \"A4\" id=9 w=2100 l=2970 name2=", 0) == 0)
                         after << "UserPaper = \"Custom Size\" id=256 w=900 l=1480 name2=\"Custom Size\"\n";
                 }).empty());
    std::vector<LONG> document, output;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        for (auto [id, codes] : {std::pair{IDC_PAPERSIZE, &document}, std::pair{IDC_OUTPAPERSIZE, &output}}) {
            HWND combo = GetDlgItem(page, id);
            LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < n; i++)
                codes->push_back(PaperCodeAt(combo, i));
        }
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(r.scriptRan);
    EXPECT_EQ(document, (std::vector<LONG>{8, 9, 11, 12, 13, 1, 5, 3, 20, 256}));
    EXPECT_EQ(output, (std::vector<LONG>{357, 358, 8, 9, 11, 12, 13, 1, 5, 3, 20, 256}));
    PdSpoolReset();
}

// Leaving the page with a number outside its range: the range message of
// the field, and the page keeps the focus in that field.
TEST_F(BasicsPage, LeavingWithANumberOutOfRangeStaysInTheField)
{
    struct Case {
        const char16_t *zoom, *copies;
        int focus;  // 0: the page may be left
        const char16_t *lo, *hi;
    } cases[] = {
        {u"999", u"2", IDC_SCALE, u"25", u"400"},
        {u"24", u"2", IDC_SCALE, u"25", u"400"},
        {u"150", u"0", IDC_COPIES, u"1", u"999"},
        {u"25", u"999", 0, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        PdMessageBoxReset();
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_MANUAL), nullptr));
            Retype(GetDlgItem(page, IDC_SCALE), c.zoom);
            Retype(GetDlgItem(page, IDC_COPIES), c.copies);
            HWND other = prefsheet::ShowPage(sheet, u"Other");
            if (!c.focus) {
                EXPECT_EQ(PdGetMessageBoxCount(), 0u);
                EXPECT_NE(prefsheet::CurrentPage(sheet), page);
                return;
            }
            EXPECT_EQ(other, page);
            EXPECT_EQ(prefsheet::CurrentPage(sheet), page);
            PdTestPump();
            EXPECT_EQ(GetFocus(), GetDlgItem(page, c.focus));
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            PDMESSAGEBOXLOG box = {};
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            std::u16string text = (const char16_t *)box.pText;
            EXPECT_NE(text.find(c.lo), std::u16string::npos);
            EXPECT_NE(text.find(c.hi), std::u16string::npos);
            EXPECT_EQ(box.uType & MB_ICONMASK, (UINT)MB_ICONWARNING);
        });
        EXPECT_TRUE(r.scriptRan);
    }
}

// Cancel gives back the DEVMODE the sheet began with, byte for byte; OK
// gives back the changes and nothing else.
TEST_F(BasicsPage, CancelKeepsTheDevmodeAndOkWritesTheChanges)
{
    std::vector<BYTE> base = Untouched();
    ASSERT_GT(base.size(), kOem + sizeof(OEMDEV));
    auto change = [&](HWND, HWND page) {
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_LANDSCAPE), nullptr));
        Retype(GetDlgItem(page, IDC_COPIES), u"3");
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_COLLATE), nullptr));
    };
    prefsheet::Result cancelled = Run([&](HWND sheet, HWND page) {
        change(sheet, page);
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(cancelled.rc, IDCANCEL);
    // The printer's preferences are as they were, byte for byte, but for
    // the printer handle the record carries from its sheet and the check
    // word over it.
    std::vector<BYTE> after = Untouched();
    ASSERT_EQ(after.size(), base.size());
    for (size_t i = 0; i < base.size(); i++) {
        if (!SheetBound(i)) {
            EXPECT_EQ(after[i], base[i]) << "byte " << i;
        }
    }

    prefsheet::Result ok = Run([&](HWND sheet, HWND page) {
        change(sheet, page);
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(ok.rc, IDOK);
    const std::vector<BYTE> &dm = ok.devmode;
    EXPECT_EQ(At<BYTE>(dm, OEMOFF(nOrientation)), 2);
    EXPECT_EQ(At<SHORT>(dm, DMOFF(dmOrientation)), DMORIENT_LANDSCAPE);
    EXPECT_EQ(At<WORD>(dm, OEMOFF(nCopies)), 3);
    EXPECT_EQ(At<SHORT>(dm, DMOFF(dmCopies)), 3);
    BYTE collate = At<BYTE>(dm, OEMOFF(bCollate));
    EXPECT_NE(collate, At<BYTE>(base, OEMOFF(bCollate)));
    EXPECT_EQ(At<SHORT>(dm, DMOFF(dmCollate)), collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);

    // Every other byte is as it was; the booklet page order follows the
    // orientation.
    struct Range {
        size_t at, n;
    } allowed[] = {
        {DMOFF(dmOrientation), 2}, {DMOFF(dmCopies), 2}, {DMOFF(dmCollate), 2},
        {OEMOFF(nOrientation), 1}, {OEMOFF(nCopies), 2}, {OEMOFF(bCollate), 1},
        {OEMOFF(nBookletOrder), 1},
    };
    for (size_t i = 0; i < dm.size(); i++) {
        if (dm[i] == base[i] || SheetBound(i))
            continue;
        bool expected = false;
        for (const Range &a : allowed)
            expected |= i >= a.at && i < a.at + a.n;
        EXPECT_TRUE(expected) << "byte " << i << " (private record + " << (long)(i - kOem) << ")";
    }
}

TEST_F(BasicsPage, PaperSizeChoicesKeepThePublicFieldsInStep)
{
    std::vector<BYTE> base = Untouched();
    LONG chosen = -1;
    DWORD changedBefore = 0, changedAfter = 0;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        HWND combo = GetDlgItem(page, IDC_PAPERSIZE);
        LRESULT cur = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        // The same size again changes nothing.
        PdTestSheetLogReset();
        ASSERT_TRUE(PdTestPickComboIndex(combo, (int)cur));
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
        // The user-defined size: its dialog is cancelled and the size
        // before it comes back.
        LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        PdTestPickComboIndex(combo, (int)n - 1);
        EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), cur);
        EXPECT_EQ(PdTestSheetGetChangedCount(), 0u);
        // Another size.
        LRESULT other = cur == 0 ? 1 : 0;
        chosen = PaperCodeAt(combo, other);
        changedBefore = PdTestSheetGetChangedCount();
        ASSERT_TRUE(PdTestPickComboIndex(combo, (int)other));
        changedAfter = PdTestSheetGetChangedCount();
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_GT(changedAfter, changedBefore);
    EXPECT_EQ(At<SHORT>(r.devmode, OEMOFF(nPaperSize)), chosen);
    EXPECT_EQ(At<SHORT>(r.devmode, DMOFF(dmPaperSize)), chosen);
    EXPECT_NE(At<SHORT>(r.devmode, OEMOFF(nPaperSize)), At<SHORT>(base, OEMOFF(nPaperSize)));
    // The paper's dimensions follow it, in the record and the public part.
    SHORT cx = At<SHORT>(r.devmode, OEMOFF(sizPaper)), cy = At<SHORT>(r.devmode, OEMOFF(sizPaper) + 2);
    EXPECT_GT(cx, 0);
    EXPECT_EQ(At<SHORT>(r.devmode, DMOFF(dmPaperWidth)), cx);
    EXPECT_EQ(At<SHORT>(r.devmode, DMOFF(dmPaperLength)), cy);
}

// With "Auto" zoom the zoom field shows the fit zoom of the sizes: the
// smaller of the two printable-area ratios, rounded to the nearest percent
// (every paper of the sample has 4.2 mm margins all round).  "Same as
// Original Size" shows 100, "Double Size" the zoom onto the sheet two
// document pages lie on, or 100 where there is none.  A manual zoom stays
// as typed.
TEST_F(BasicsPage, AutoZoomFollowsTheOutputSize)
{
    struct Case {
        LONG document, output;
        const char16_t *zoom;
    } const cases[] = {
        {9, 8, u"143"},   // A4 onto A3: width 2886/2016, length 4116/2886
        {9, 11, u"69"},   // A4 onto A5: width 1396/2016
        {9, 1, u"94"},    // A4 onto Letter: the length decides, 2710/2886
        {1, 9, u"97"},    // Letter onto A4: the width decides, 2016/2075
        {20, 8, u"177"},  // Envelope #10 onto A3: length 4116/2329
        {11, 3, u"194"},  // A5 onto Ledger: width 2710/1396
        {9, 357, u"100"}, // same as the document
        {9, 358, u"143"}, // double size: A3, the sheet two A4 pages lie on
        {1, 358, u"131"}, // double size of Letter: Ledger, width 2710/2075
        {11, 358, u"100"}, // no paper is laid out as two A5 pages
    };
    // Picks the row of a size combo whose paper code is given.
    auto pick = [](HWND combo, LONG code) {
        LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; i++)
            if (PaperCodeAt(combo, i) == code)
                return PdTestPickComboIndex(combo, (int)i) != FALSE;
        return false;
    };
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        HWND zoom = GetDlgItem(page, IDC_SCALE);
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_MANUAL), nullptr));
        EXPECT_TRUE(IsWindowEnabled(zoom));
        Retype(zoom, u"77");
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_SCALEAUTO), nullptr));
        EXPECT_FALSE(IsWindowEnabled(zoom));
        HWND doc = GetDlgItem(page, IDC_PAPERSIZE), out = GetDlgItem(page, IDC_OUTPAPERSIZE);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.document) + " onto " + std::to_string(c.output));
            ASSERT_TRUE(pick(doc, c.document));
            ASSERT_TRUE(pick(out, c.output));
            EXPECT_EQ(Text(zoom), c.zoom);
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(At<BYTE>(r.devmode, OEMOFF(bScaleAuto)), 1);
}

// Under a poster the rules fix the zoom at 100 %: choosing manual zoom on
// the Basic page of settings that print a poster leaves the zoom field and
// its arrows disabled at 100.
TEST_F(BasicsPage, UnderAPosterTheZoomFieldStaysDisabled)
{
    prefsheet::Result poster = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND layout = prefsheet::ShowPage(sheet, u"Layout");
        ASSERT_NE(layout, nullptr);
        PdTestClickControl(GetDlgItem(layout, IDC_PAGES_PER_SHEET_N));
        PdTestPump();
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(layout, IDC_NUP), (LPCWSTR)u"Poster 2 x 2"));
        PdTestPump();
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(poster.rc, IDOK);
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(page, nullptr);
            // "Zoom is set to 100% because poster printing is selected": yes.
            PdQueueMessageBoxAnswer(IDYES);
            ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_MANUAL), nullptr));
            PdTestPump();
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_MANUAL), BST_CHECKED);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SCALE))) << "the zoom field takes typing under a poster";
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SCALE_SPIN)));
            EXPECT_EQ(Text(GetDlgItem(page, IDC_SCALE)), u"100");
            EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/basic_poster_zoom.png"));
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &poster.devmode);
    EXPECT_TRUE(r.scriptRan);
}

// On a model with paper types per tray, a tray of its own disables the
// paper-type button and shows the tray's stop icon.
TEST_F(BasicsPage, AChosenTrayTakesThePaperTypeOfTheTray)
{
    LONG tray = -1;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        HWND trays = GetDlgItem(page, IDC_DEFAULTSOURCE);
        LRESULT n = SendMessageW(trays, CB_GETCOUNT, 0, 0);
        LRESULT autoAt = -1, otherAt = -1;
        for (LRESULT i = 0; i < n; i++) {
            if (RowIdAt(trays, i) == 7)
                autoAt = i;
            else if (otherAt < 0)
                otherAt = i;
        }
        ASSERT_GE(autoAt, 0);
        ASSERT_GE(otherAt, 0);
        ASSERT_TRUE(PdTestPickComboIndex(trays, (int)otherAt));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_MEDIATYPEDETAIL)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_MEDIATYPEDETAIL_ICON)));
        tray = RowIdAt(trays, otherAt);
        EXPECT_TRUE(PdTestCaptureWindow(page, PAGES_PICTURE_DIR "/basics_tray.png"));
        ASSERT_TRUE(PdTestPickComboIndex(trays, (int)autoAt));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_MEDIATYPEDETAIL)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_MEDIATYPEDETAIL_ICON)));
        ASSERT_TRUE(PdTestPickComboIndex(trays, (int)otherAt));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(At<SHORT>(r.devmode, OEMOFF(nDefaultSource)), tray);
    EXPECT_EQ(At<SHORT>(r.devmode, DMOFF(dmDefaultSource)), tray);
}

TEST_F(BasicsPage, OutputMethodAndDefaultButton)
{
    std::vector<BYTE> base = Untouched();
    LONG method = -1;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        HWND combo = GetDlgItem(page, IDC_OUTPUTMETHOD);
        LRESULT cur = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        LRESULT other = cur == 0 ? 1 : 0;
        method = RowIdAt(combo, other);
        ASSERT_EQ(method, 3);
        // Copies and job separation away from their defaults, then back.
        Retype(GetDlgItem(page, IDC_COPIES), u"12");
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_JOBOFFSET), nullptr));
        ASSERT_TRUE(PdTestToggleCheck(GetDlgItem(page, IDC_DEFAULT), nullptr));
        EXPECT_EQ(Text(GetDlgItem(page, IDC_COPIES)), u"1");
        // The sample's other method is the secret print, whose ID User
        // Setting asks for.
        PdTestOnNextDialog(
            [](HWND d, void *) {
                Retype(GetDlgItem(d, IDC_ID), u"1111");
                Retype(GetDlgItem(d, IDC_SECPASSWORD_EDIT), u"2222");
                PdTestClickControl(GetDlgItem(d, IDOK));
            },
            nullptr);
        ASSERT_TRUE(PdTestPickComboIndex(combo, (int)other));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(At<BYTE>(r.devmode, OEMOFF(nOutputMethod)), method);
    EXPECT_EQ(At<WORD>(r.devmode, OEMOFF(nCopies)), At<WORD>(base, OEMOFF(nCopies)));
    EXPECT_EQ(At<BYTE>(r.devmode, OEMOFF(bJobOffset)), At<BYTE>(base, OEMOFF(bJobOffset)));
}

// The two credential buttons: User Setting stores the secret print's ID and
// password; Authentication / Department Setting opens with what the
// installed options allow.
TEST_F(BasicsPage, UserSettingAndAuthenticationButtons)
{
    int opened = 0;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        PdTestOnNextDialog(
            [](HWND d, void *n) {
                ++*(int *)n;
                Retype(GetDlgItem(d, IDC_ID), u"24681357");
                Retype(GetDlgItem(d, IDC_SECPASSWORD_EDIT), u"13572468");
                PdTestClickControl(GetDlgItem(d, IDOK));
            },
            &opened);
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_USER_SETTING)));
        PdTestOnNextDialog(
            [](HWND d, void *n) {
                // The sample printer's options name neither user
                // authentication nor departments: every field is disabled.
                ++*(int *)n;
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_USER_NAME)));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_DEPARTMENTNAME)));
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PUBLICUSER)));
                PdTestClickControl(GetDlgItem(d, IDOK));
            },
            &opened);
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_AUTHENTICATION_DEPARTMENT)));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(std::string((const char *)r.devmode.data() + OEMOFF(szSecurePrintId)), "24681357");
    EXPECT_GT(At<SHORT>(r.devmode, OEMOFF(nSecurePrintPassLen)), 0);
    std::string pass((const char *)r.devmode.data() + OEMOFF(bySecurePrintPass), 73);
    EXPECT_EQ(pass.find("1357"), std::string::npos);
}

// The automatic tray's dialog shows its tray list whole: the columns share
// the list's width, each as wide as its header and rows need, so no column
// lies beyond a horizontal scroll bar.
TEST_F(BasicsPage, TheAutoTrayListShowsEveryColumnWithoutScrolling)
{
    struct Seen {
        bool ran = false, bar = true;
        int columns = 0, total = 0, room = 0;
        std::vector<std::string> tooNarrow;
    } seen;
    static Seen *s_seen;
    s_seen = &seen;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        PdTestOnNextDialog(
            [](HWND d, void *) {
                Seen &s = *s_seen;
                s.ran = true;
                HWND list = GetDlgItem(d, IDC_TRAY_LIST);
                HWND header = (HWND)SendMessageW(list, LVM_GETHEADER, 0, 0);
                s.columns = (int)SendMessageW(header, HDM_GETITEMCOUNT, 0, 0);
                RECT client = {};
                GetClientRect(list, &client);
                s.room = client.right;
                SCROLLINFO si = {};
                si.cbSize = sizeof si;
                si.fMask = SIF_RANGE | SIF_PAGE;
                const bool range = GetScrollInfo(list, SB_HORZ, &si) && si.nMax >= (int)si.nPage;
                s.bar = (GetWindowLongW(list, GWL_STYLE) & WS_HSCROLL) != 0 || range;
                for (int c = 0; c < s.columns; c++) {
                    const int w = (int)SendMessageW(list, LVM_GETCOLUMNWIDTH, (WPARAM)c, 0);
                    s.total += w;
                    WCHAR t[64] = {};
                    HDITEMW hd = {};
                    hd.mask = HDI_TEXT;
                    hd.pszText = t;
                    hd.cchTextMax = 64;
                    SendMessageW(header, HDM_GETITEMW, (WPARAM)c, (LPARAM)&hd);
                    for (int row = -1, n = (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0); row < n; row++) {
                        WCHAR cell[64] = {};
                        if (row >= 0) {
                            LVITEMW it = {};
                            it.iSubItem = c;
                            it.pszText = cell;
                            it.cchTextMax = 64;
                            SendMessageW(list, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
                        }
                        const WCHAR *text = row < 0 ? t : cell;
                        // Rows of the tray and direction columns start after their icon.
                        const int icon = row >= 0 && (c == 0 || c == 2) ? 16 : 0;
                        if ((int)SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, (LPARAM)text) + icon >= w) {
                            std::u16string u((const char16_t *)text);
                            s.tooNarrow.push_back(std::string(u.begin(), u.end()));
                        }
                    }
                }
                PdTestClickControl(GetDlgItem(d, IDCANCEL));
            },
            nullptr);
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(page, IDC_MEDIATYPEDETAIL)));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_TRUE(seen.ran);
    EXPECT_EQ(seen.columns, 4); // Source, Size, Direction, Media Type
    EXPECT_FALSE(seen.bar) << "the list scrolls sideways";
    EXPECT_LE(seen.total, seen.room);
    EXPECT_GE(seen.total, seen.room - 1) << "the columns fill the list";
    EXPECT_EQ(seen.tooNarrow, std::vector<std::string>()) << "texts wider than their column";
}

// A secret print needs its ID: chosen while the ID is empty, it opens User
// Setting; Cancel there takes the previous method back and tells the sheet
// nothing, OK keeps the method with the ID typed.  Once the ID is there the
// method is chosen without the dialog.
TEST_F(BasicsPage, SecretPrintWithoutAnIdOpensUserSetting)
{
    struct Case {
        const char *what;
        int answer;
    } cases[] = {{"cancelled", IDCANCEL}, {"answered", IDOK}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct Seen {
            int answer, opened;
            BOOL secretEnabled;
        } seen = {c.answer, 0, FALSE};
        LONG before = -1;
        LRESULT selBefore = -1, selAfter = -1;
        DWORD changed = 0;
        prefsheet::Result r = Run([&](HWND sheet, HWND page) {
            HWND combo = GetDlgItem(page, IDC_OUTPUTMETHOD);
            selBefore = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            before = RowIdAt(combo, selBefore);
            LRESULT secret = -1, plain = -1;
            for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; i++) {
                if (RowIdAt(combo, i) == 3)
                    secret = i;
                else if (plain < 0)
                    plain = i;
            }
            ASSERT_GE(secret, 0);
            ASSERT_NE(before, 3);
            PdTestSheetLogReset();
            PdTestOnNextDialog(
                [](HWND d, void *p) {
                    Seen *s = (Seen *)p;
                    s->opened++;
                    s->secretEnabled = IsWindowEnabled(GetDlgItem(d, IDC_ID));
                    if (s->answer == IDOK) {
                        Retype(GetDlgItem(d, IDC_ID), u"4321");
                        Retype(GetDlgItem(d, IDC_SECPASSWORD_EDIT), u"8765");
                    }
                    PdTestClickControl(GetDlgItem(d, s->answer));
                },
                &seen);
            PdTestPickComboIndex(combo, (int)secret);
            selAfter = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            changed = PdTestSheetGetChangedCount();
            if (c.answer == IDOK) {
                EXPECT_EQ(selAfter, secret);
                // With the ID there, the method comes back without a question.
                ASSERT_TRUE(PdTestPickComboIndex(combo, (int)plain));
                ASSERT_TRUE(PdTestPickComboIndex(combo, (int)secret));
            }
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(seen.opened, 1);
        EXPECT_TRUE(seen.secretEnabled);
        if (c.answer == IDCANCEL) {
            EXPECT_EQ(selAfter, selBefore);
            EXPECT_EQ(changed, 0u);
            EXPECT_EQ(At<BYTE>(r.devmode, OEMOFF(nOutputMethod)), before);
            EXPECT_EQ(r.devmode[OEMOFF(szSecurePrintId)], 0);
        } else {
            EXPECT_GT(changed, 0u);
            EXPECT_EQ(At<BYTE>(r.devmode, OEMOFF(nOutputMethod)), 3);
            EXPECT_EQ(std::string((const char *)r.devmode.data() + OEMOFF(szSecurePrintId)), "4321");
        }
    }
}

// Settings that come with an output method that keeps the job on the
// device but without what it needs (a settings file carries none of it):
// Secure Print without its ID and password, Save in User Box (and Save in
// User Box and Print) without its box number.  The sheet asks for it once
// it is up, with User Setting in the output method's mode: the secret part
// usable for Secure Print, the box part alone for a box, and the hint
// saying what to type.  OK there stores what was typed; Cancel leaves the
// settings as they came.
struct StoredJobCase {
    const char *what;
    BYTE method;
    bool secretPart;  // the ID and password fields usable, else the box number alone
    const char16_t *hint;  // words of the dialog's hint
    struct {
        int id;
        const char16_t *text;
    } type[2];        // what is typed, and where
    size_t storedAt;  // the field OK stores
    const char *stored;
};

TEST_F(BasicsPage, StoredJobOpenedWithoutWhatItNeedsAsksForIt)
{
    const StoredJobCase kCases[] = {
        {"Secure Print", 3, true, u"ID and password", {{IDC_ID, u"4321"}, {IDC_SECPASSWORD_EDIT, u"8765"}},
         OEMOFF(szSecurePrintId), "4321"},
        {"Save in User Box", 7, false, u"user box", {{IDC_BOX_NUMBER, u"12345"}, {0, nullptr}}, OEMOFF(szBoxNum),
         "12345"},
        {"Save in User Box and Print", 8, false, u"user box", {{IDC_BOX_NUMBER, u"678"}, {0, nullptr}},
         OEMOFF(szBoxNum), "678"},
    };
    for (const StoredJobCase &c : kCases) {
        std::vector<BYTE> in = Untouched();
        ASSERT_FALSE(in.empty());
        OEMDEV *o = &((OEMDEVMODE *)in.data())->oem;
        o->nOutputMethod = c.method;
        memset(o->szSecurePrintId, 0, sizeof o->szSecurePrintId);
        memset(o->bySecurePrintPass, 0, sizeof o->bySecurePrintPass);
        o->nSecurePrintPassLen = 0;
        memset(o->szBoxNum, 0, sizeof o->szBoxNum);
        SetOEMDevChecksum(o);
        for (int answer : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(std::string(c.what) + (answer == IDOK ? ", answered" : ", cancelled"));
            struct Seen {
                const StoredJobCase *c;
                int answer, opened;
                BOOL secretEnabled, boxEnabled;
                std::u16string hint;
            } seen = {&c, answer, 0, FALSE, FALSE, u""};
            PdTestOnNextDialog(
                [](HWND d, void *p) {
                    Seen *s = (Seen *)p;
                    s->opened++;
                    s->secretEnabled = IsWindowEnabled(GetDlgItem(d, IDC_SECPASSWORD_EDIT));
                    s->boxEnabled = IsWindowEnabled(GetDlgItem(d, IDC_BOX_NUMBER));
                    s->hint = Text(d, IDC_HINTTEXT);
                    if (s->answer == IDOK)
                        for (const auto &t : s->c->type)
                            if (t.id)
                                Retype(GetDlgItem(d, t.id), t.text);
                    PdTestClickControl(GetDlgItem(d, s->answer));
                },
                &seen);
            std::vector<BYTE> given = in;
            prefsheet::Result r = prefsheet::OpenPrintingPreferences(
                [&](HWND sheet) {
                    HWND page = prefsheet::ShowPage(sheet, u"Basic");
                    ASSERT_NE(page, nullptr);
                    PdTestPump();
                    PdTestSheetPressButton(sheet, IDOK);
                },
                &given);
            ASSERT_EQ(r.rc, IDOK);
            EXPECT_EQ(seen.opened, 1);
            EXPECT_EQ(seen.secretEnabled, c.secretPart);
            EXPECT_EQ(seen.boxEnabled, !c.secretPart);
            EXPECT_NE(seen.hint.find(c.hint), std::u16string::npos) << std::string(seen.hint.begin(), seen.hint.end());
            EXPECT_EQ(At<BYTE>(r.devmode, OEMOFF(nOutputMethod)), c.method);
            const std::string stored((const char *)r.devmode.data() + c.storedAt);
            EXPECT_EQ(stored, answer == IDOK ? c.stored : "");
            if (c.secretPart) {
                EXPECT_EQ(At<SHORT>(r.devmode, OEMOFF(nSecurePrintPassLen)) > 0, answer == IDOK);
            }
        }
    }
}

// The row of a combo box whose text is given; -1 when none.
int RowOf(HWND combo, const char16_t *text)
{
    for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; i++)
        if (ComboText(combo, i) == text)
            return (int)i;
    return -1;
}

// The custom size chosen while the Enter key is held (a person choosing it
// with the keyboard) opens its dialog every other time; chosen with the
// mouse it opens it each time.  Where the dialog stays shut the size is
// the stored custom size.
TEST_F(BasicsPage, TheEnterKeyOpensTheCustomSizeDialogEveryOtherTime)
{
    struct Pick {
        bool enter;
        bool opens;
    } const picks[] = {{true, true}, {true, false}, {true, true}, {true, false}, {false, true}, {false, true}};
    std::vector<bool> opened;
    std::vector<LONG> codes;
    prefsheet::Result r = Run([&](HWND sheet, HWND page) {
        HWND combo = GetDlgItem(page, IDC_PAPERSIZE);
        const int custom = RowOf(combo, u"Custom Size"), letter = RowOf(combo, u"Letter");
        ASSERT_GE(custom, 0);
        ASSERT_GE(letter, 0);
        for (const Pick &p : picks) {
            ASSERT_TRUE(PdTestPickComboIndex(combo, letter));
            PdTestSetKeyState(VK_RETURN, p.enter ? 0x80 : 0);
            const DWORD before = PdTestGetModalCount();
            // A cancelled dialog puts the size back: the pick does not stay.
            PdTestPickComboIndex(combo, custom);
            PdTestPump();
            PdTestSetKeyState(VK_RETURN, 0);
            opened.push_back(PdTestGetModalCount() > before);
            codes.push_back(PaperCodeAt(combo, SendMessageW(combo, CB_GETCURSEL, 0, 0)));
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(opened.size(), std::size(picks));
    for (size_t i = 0; i < std::size(picks); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(opened[i], picks[i].opens);
        // A cancelled dialog puts Letter back; a shut one takes the size.
        EXPECT_EQ(codes[i], picks[i].opens ? 1 : 256);
    }
}

// A custom size entered in the dialog is the document size, in tenths of
// a millimetre and in the inch figure the model keeps: thousandths of an
// inch on a model of the "MFP" figure type, where a typed inch figure
// stays as typed, else hundredths from the millimetres.
TEST(CustomSize, TheDialogsSizeIsTakenWithTheModelsInchFigure)
{
    struct Row {
        const char *name;
        bool mfp;
        bool inch;  // typed in inches
        const char16_t *width, *length;
        SHORT mmCx, mmCy;
        LONG inCx, inCy;
    } const rows[] = {
        {"MFP, mm", true, false, u"210", u"297", 2100, 2970, 8268, 11693},
        // 8.270 inch is 210.06 mm; the typed figure stays (the millimetres
        // would give 8.272).
        {"MFP, inch", true, true, u"8.270", u"11.690", 2101, 2969, 8270, 11690},
        {"other, mm", false, false, u"210", u"297", 2100, 2970, 827, 1169},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.mfp) {
            ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        } else {
            ASSERT_FALSE(modelvariant::Install("custom-prn", [](std::string &line, std::ostream &) {
                             if (line == "FigureType = MFP")
                                 line = "FigureType = PRN";
                         }).empty());
        }
        static const Row *current;
        current = &row;
        bool opened = false;
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(page, nullptr);
            PdTestOnNextDialog(
                [](HWND d, void *seen) {
                    *(bool *)seen = true;
                    PdTestClickControl(GetDlgItem(d, current->inch ? IDC_INCH : IDC_MM));
                    PdTestPump();
                    Retype(GetDlgItem(d, IDC_WIDTH), current->width);
                    Retype(GetDlgItem(d, IDC_LENGTH), current->length);
                    PdTestClickControl(GetDlgItem(d, IDOK));
                },
                &opened);
            HWND combo = GetDlgItem(page, IDC_PAPERSIZE);
            ASSERT_TRUE(PdTestPickComboIndex(combo, RowOf(combo, u"Custom Size")));
            PdTestPump();
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_TRUE(opened);
        const OEMDEV &o = *(const OEMDEV *)(r.devmode.data() + kOem);
        EXPECT_EQ(o.nPaperSize, 256);
        EXPECT_EQ(o.sizInUserDefPaperMM.cx, row.mmCx);
        EXPECT_EQ(o.sizInUserDefPaperMM.cy, row.mmCy);
        EXPECT_EQ(o.sizInUserDefPaperIN.cx, row.inCx);
        EXPECT_EQ(o.sizInUserDefPaperIN.cy, row.inCy);
        EXPECT_EQ(o.byUnitInUserDefPaper, row.inch ? 1 : 0);
        PdSpoolReset();
    }
}

}  // namespace basics_test
