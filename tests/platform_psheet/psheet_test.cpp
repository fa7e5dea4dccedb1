// Property sheets driven the way a person does: tabs clicked, buttons
// pressed.  What the pages hear (PSN_* in order, with their lParam), how
// their answers steer the sheet, PSM_* messages, the page records' life and
// the tab control on its own.
#include "sheet_fixture.h"
#include "uifixture.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace sheettest;
using Log = std::vector<std::string>;

namespace {

// Gives each test a fresh Recorder, reached through g_rec, which a test scripts through
// rec.answers and reads back through rec.log, rec.hwnds and the like. The dialog, sheet and
// message box test state is reset before each test as well, so a count such as
// PdTestSheetGetChangedCount starts over for each one.
class PropSheet : public ::testing::Test {
protected:
    Recorder rec;
    void SetUp() override
    {
        g_rec = &rec;
        PdTestDialogReset();
        PdTestSheetLogReset();
        PdMessageBoxReset();
    }
    // g_rec points at a member of this fixture, so it is cleared before the fixture goes away;
    // otherwise it would dangle between tests.
    void TearDown() override { g_rec = nullptr; }
};

HWND Tab(HWND sheet) { return (HWND)SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0); }
// Asks the tab control and not the sheet, so a test sees the selected tab itself. The sheet must
// still exist when this is called.
int CurSel(HWND sheet) { return (int)SendMessageW(Tab(sheet), TCM_GETCURSEL, 0, 0); }

// A page is created when it is first shown: page 1 logs its WM_INITDIALOG after the click, once
// page 0 has agreed to PSN_KILLACTIVE. On Cancel the current page is asked first, then both
// created pages are reset, and the sheet's result is 0.
TEST_F(PropSheet, FirstActivationCreatesThePageThenSetsItActive)
{
    Pages pages({u"One", u"Two"});
    PROPSHEETHEADERW h = Header(pages);
    std::vector<std::string> at;
    INT_PTR r = RunSheet(h, [&](HWND sheet) {
        // A copy of what was heard before the first click, because rec.log keeps growing. It is
        // expected to hold two entries, which is why the later check starts at entry 2.
        at = rec.log;
        EXPECT_TRUE(PdTestSheetClickTabTitle(sheet, u"Two"));
        EXPECT_EQ(1, CurSel(sheet));
        EXPECT_EQ(rec.hwnds[1], (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(0, r);
    EXPECT_EQ((Log{"0 WM_INITDIALOG", "0 PSN_SETACTIVE"}), at);
    EXPECT_EQ((Log{"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE", "1 PSN_QUERYCANCEL", "0 PSN_RESET FALSE",
                   "1 PSN_RESET FALSE"}),
              Since(rec.log, 2));
}

// What a page's PSN_KILLACTIVE answer does to a tab click, and what a
// PSN_SETACTIVE of -1 does to the page asked for.
TEST_F(PropSheet, PageAnswersSteerTabSwitching)
{
    // In the last case the click asks for page 1, which is created and answers -1, so the sheet
    // goes on to page 2; expectCur is therefore 2 although clicked is 1. In the second case page 1
    // is never created, because page 0 refused to let go.
    struct Case {
        const char *name;
        LRESULT kill0, setActive1;
        int clicked, expectCur;
        Log expect;
    } cases[] = {
        {"accepted", 0, 0, 1, 1, {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE"}},
        {"PSNRET_INVALID keeps the page", PSNRET_INVALID, 0, 1, 0, {"0 PSN_KILLACTIVE"}},
        {"-1 passes the page over", 0, -1, 1, 2,
         {"0 PSN_KILLACTIVE", "1 WM_INITDIALOG", "1 PSN_SETACTIVE", "2 WM_INITDIALOG", "2 PSN_SETACTIVE"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning to rec keeps the object's address, so g_rec stays valid across the cases. It
        // also empties the answers, which must be resized again before they are indexed.
        rec = Recorder();
        rec.answers.resize(3);
        rec.answers[0].killActive = c.kill0;
        rec.answers[1].setActive = c.setActive1;
        Pages pages({u"A", u"B", u"C"});
        PROPSHEETHEADERW h = Header(pages);
        RunSheet(h, [&](HWND sheet) {
            size_t from = rec.log.size();
            PdTestSheetClickTab(sheet, c.clicked);
            EXPECT_EQ(c.expect, Since(rec.log, from));
            EXPECT_EQ(c.expectCur, CurSel(sheet));
            rec.answers[0].killActive = 0;
            // A nonzero answer to PSN_QUERYCANCEL would keep the sheet open, so the page that
            // ended up current is made to agree before Cancel is pressed.
            rec.answers[c.expectCur].queryCancel = 0;
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
    }
}

// Page 1 is never shown and so never created, and it must hear nothing. The current page 2 is
// first asked through PSN_KILLACTIVE, then the created pages get PSN_APPLY in page order, 0 before
// 2, with FALSE because the sheet stays open.
TEST_F(PropSheet, ApplyReachesEveryCreatedPageInOrderAndNoOther)
{
    Pages pages({u"A", u"B", u"C"});
    PROPSHEETHEADERW h = Header(pages);
    INT_PTR r = RunSheet(h, [&](HWND sheet) {
        HWND apply = GetDlgItem(sheet, PD_IDC_PSAPPLY);
        // A failed ASSERT returns from this lambda alone, so the checks after RunSheet would still
        // be made.
        ASSERT_NE(nullptr, apply);
        EXPECT_FALSE(IsWindowEnabled(apply));
        PdTestSheetClickTab(sheet, 2);
        // The page is named by its window, which exists because the tab click just before created
        // it. The change log read after the sheet closes must turn that window into page index 2.
        SendMessageW(sheet, PSM_CHANGED, (WPARAM)rec.hwnds[2], 0);
        EXPECT_TRUE(IsWindowEnabled(apply));
        size_t from = rec.log.size();
        EXPECT_TRUE(PdTestSheetPressButton(sheet, PD_IDC_PSAPPLY));
        EXPECT_EQ((Log{"2 PSN_KILLACTIVE", "0 PSN_APPLY FALSE", "2 PSN_APPLY FALSE"}), Since(rec.log, from));
        // The button goes through a full cycle: disabled at the start, enabled by PSM_CHANGED,
        // disabled again once the changes are applied.
        EXPECT_FALSE(IsWindowEnabled(apply));
        EXPECT_TRUE(IsWindow(sheet));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(1, r);  // Apply saved the changes even though Cancel closed it
    ASSERT_EQ(1u, PdTestSheetGetChangedCount());
    PDPSCHANGEDLOG c;
    ASSERT_TRUE(PdTestSheetGetChanged(0, &c));
    EXPECT_EQ(2, c.nPage);
}

// The same order as for Apply, but PSN_APPLY carries TRUE because the sheet is about to close, and
// the result is 1 even though no page sent PSM_CHANGED.
TEST_F(PropSheet, OkAppliesWithTrueAndCloses)
{
    Pages pages({u"A", u"B"});
    PROPSHEETHEADERW h = Header(pages);
    // Lives outside the lambda so that the log can be compared after RunSheet returns, which also
    // catches anything a page hears while the sheet closes.
    size_t from = 0;
    INT_PTR r = RunSheet(h, [&](HWND sheet) {
        PdTestSheetClickTab(sheet, 1);
        from = rec.log.size();
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(1, r);
    EXPECT_EQ((Log{"1 PSN_KILLACTIVE", "0 PSN_APPLY TRUE", "1 PSN_APPLY TRUE"}), Since(rec.log, from));
}

// A page refusing PSN_APPLY keeps the sheet open; with PSNRET_INVALID it
// becomes current, with PSNRET_INVALID_NOCHANGEPAGE the current page stays.
TEST_F(PropSheet, RefusedApplyKeepsTheSheet)
{
    // Page 0 does the refusing while page 1 is current, so the two answers give different results:
    // PSNRET_INVALID moves the selection from 1 to 0, and PSNRET_INVALID_NOCHANGEPAGE leaves it at
    // 1.
    struct Case {
        LRESULT answer;
        int expectCur;
    } cases[] = {{PSNRET_INVALID, 0}, {PSNRET_INVALID_NOCHANGEPAGE, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        rec = Recorder();
        rec.answers.resize(2);
        rec.answers[0].apply = c.answer;
        Pages pages({u"A", u"B"});
        PROPSHEETHEADERW h = Header(pages);
        INT_PTR r = RunSheet(h, [&](HWND sheet) {
            PdTestSheetClickTab(sheet, 1);
            size_t from = rec.log.size();
            PdTestSheetPressButton(sheet, IDOK);
            EXPECT_TRUE(IsWindowVisible(sheet));
            // The first refusal ends the round: page 1 was created too, but hears no PSN_APPLY
            // after page 0 has said no.
            EXPECT_EQ((Log{"1 PSN_KILLACTIVE", "0 PSN_APPLY TRUE"}), Since(rec.log, from));
            EXPECT_EQ(c.expectCur, CurSel(sheet));
            rec.answers[0].apply = PSNRET_NOERROR;
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        // Nothing was applied successfully, so Cancel gives 0 here, unlike the test where a
        // successful Apply came before it.
        EXPECT_EQ(0, r);
    }
}

// The first Cancel is refused by page 1 and sends no PSN_RESET at all; the second is let through
// and resets pages 0 and 1. Page 2 was never shown, so it is not reset.
TEST_F(PropSheet, CancelAsksTheCurrentPageThenResetsEveryCreatedPage)
{
    rec.answers.resize(3);
    rec.answers[1].queryCancel = TRUE;
    Pages pages({u"A", u"B", u"C"});
    PROPSHEETHEADERW h = Header(pages);
    INT_PTR r = RunSheet(h, [&](HWND sheet) {
        PdTestSheetClickTab(sheet, 1);
        size_t from = rec.log.size();
        PdTestSheetPressButton(sheet, IDCANCEL);
        EXPECT_EQ((Log{"1 PSN_QUERYCANCEL"}), Since(rec.log, from));
        EXPECT_TRUE(IsWindowVisible(sheet));
        rec.answers[1].queryCancel = 0;
        // The mark is moved forward so that the refused attempt's PSN_QUERYCANCEL is not counted
        // again with the second one.
        from = rec.log.size();
        PdTestSheetPressButton(sheet, IDCANCEL);
        EXPECT_EQ((Log{"1 PSN_QUERYCANCEL", "0 PSN_RESET FALSE", "1 PSN_RESET FALSE"}), Since(rec.log, from));
    });
    EXPECT_EQ(0, r);
}

TEST_F(PropSheet, SheetMessages)
{
    Pages pages({u"A", u"B"}, PSP_HASHELP);
    // Page 0 keeps the help flag and page 1 loses it, so changing the page must switch the Help
    // button from enabled to disabled.
    pages.records[1].dwFlags &= ~(DWORD)PSP_HASHELP;
    PROPSHEETHEADERW h = Header(pages, PSH_PROPTITLE, u"XL Sample");
    INT_PTR r = RunSheet(h, [&](HWND sheet) {
        WCHAR text[64] = {};
        GetWindowTextW(sheet, text, 64);
        // PSH_PROPTITLE puts "Properties for " in front of the caption given; PSM_SETTITLEW
        // further down, sent without that flag, sets the title exactly as passed.
        EXPECT_EQ(std::u16string(u"Properties for XL Sample"), std::u16string(text));
        HWND tab = Tab(sheet);
        GetClassNameW(tab, text, 64);
        EXPECT_EQ(std::u16string(u"SysTabControl32"), std::u16string(text));
        EXPECT_EQ(sheet, GetParent(tab));
        EXPECT_EQ(2, (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
        // Help follows the current page's PSP_HASHELP.
        HWND help = GetDlgItem(sheet, IDHELP);
        ASSERT_NE(nullptr, help);
        EXPECT_TRUE(IsWindowEnabled(help));
        size_t from = rec.log.size();
        PdTestSheetPressButton(sheet, IDHELP);
        EXPECT_EQ((Log{"0 PSN_HELP"}), Since(rec.log, from));
        // Besides changing the selection this creates page 1, so it has to come before the check
        // that reads rec.hwnds[1].
        EXPECT_TRUE(SendMessageW(sheet, PSM_SETCURSEL, 1, 0));
        EXPECT_FALSE(IsWindowEnabled(help));
        EXPECT_EQ(1, (int)SendMessageW(sheet, PSM_HWNDTOINDEX, (WPARAM)rec.hwnds[1], 0));
        EXPECT_EQ(rec.hwnds[0], (HWND)SendMessageW(sheet, PSM_INDEXTOHWND, 0, 0));
        // The handle is not looked into, just passed back through PSM_PAGETOINDEX: index 1 to
        // handle and back must give 1 again.
        HPROPSHEETPAGE p1 = (HPROPSHEETPAGE)SendMessageW(sheet, PSM_INDEXTOPAGE, 1, 0);
        EXPECT_EQ(1, (int)SendMessageW(sheet, PSM_PAGETOINDEX, 0, (LPARAM)p1));
        SendMessageW(sheet, PSM_SETTITLEW, 0, (LPARAM)u"Plain");
        GetWindowTextW(sheet, text, 64);
        EXPECT_EQ(std::u16string(u"Plain"), std::u16string(text));
        // This disables Cancel, so the sheet has to be closed with OK from here on.
        SendMessageW(sheet, PSM_CANCELTOCLOSE, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDCANCEL)));
        // Asking for a restart replaces the usual result of OK: the sheet returns
        // ID_PSREBOOTSYSTEM instead of 1.
        SendMessageW(sheet, PSM_REBOOTSYSTEM, 0, 0);
        PdTestSheetPressButton(sheet, IDOK);
    });
    EXPECT_EQ(ID_PSREBOOTSYSTEM, r);
}

TEST_F(PropSheet, PageCallbacksAndRefusedCreation)
{
    // Static because the callback below is handed over as a plain function pointer, so its lambda
    // can capture nothing. It outlives the test body and is therefore cleared at the start.
    static std::vector<std::string> calls;
    calls.clear();
    auto cb = [](HWND, UINT msg, PROPSHEETPAGEW *p) -> UINT {
        calls.push_back(std::to_string((int)p->lParam) + (msg == PSPCB_ADDREF ? " ADDREF" : msg == PSPCB_CREATE ? " CREATE" : " RELEASE"));
        // The answer is 0 in a single case, PSPCB_CREATE for the page whose lParam is 1, which
        // refuses that page's creation. Other calls get 1.
        return !(msg == PSPCB_CREATE && p->lParam == 1);
    };
    Pages pages({u"A", u"B", u"C"}, PSP_USECALLBACK);
    std::vector<HPROPSHEETPAGE> handles;
    for (auto &rec0 : pages.records) {
        rec0.pfnCallback = cb;
        // The pages are made here, ahead of the sheet, so the three ADDREF calls are already
        // logged before RunSheet is reached.
        handles.push_back(CreatePropertySheetPageW(&rec0));
    }
    EXPECT_EQ((Log{"0 ADDREF", "1 ADDREF", "2 ADDREF"}), calls);
    PROPSHEETHEADERW h = {};
    h.dwSize = sizeof h;
    h.pszCaption = u"S";
    h.nPages = 3;
    // The header takes ready-made handles. PSH_PROPSHEETPAGE must stay out of dwFlags, since with
    // it the sheet would read page records from ppsp instead.
    h.phpage = handles.data();
    RunSheet(h, [&](HWND sheet) {
        // The refused page is passed over for the next one.
        PdTestSheetClickTab(sheet, 1);
        EXPECT_EQ(2, CurSel(sheet));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    // Page 1 is asked to be created once and refuses, yet it still gets its RELEASE: each ADDREF
    // is matched whether or not the page ever had a window.
    EXPECT_EQ((Log{"0 ADDREF", "1 ADDREF", "2 ADDREF", "0 CREATE", "1 CREATE", "2 CREATE", "0 RELEASE", "1 RELEASE",
                   "2 RELEASE"}),
              calls);
}

TEST_F(PropSheet, RecordVersionsAndFusionContext)
{
    // Every record size from V1 on is taken, with the caller's extra bytes.
    for (DWORD size : {(DWORD)PROPSHEETPAGEW_V1_SIZE, (DWORD)PROPSHEETPAGEW_V2_SIZE, (DWORD)PROPSHEETPAGEW_V3_SIZE,
                       (DWORD)PROPSHEETPAGEW_V4_SIZE, (DWORD)PROPSHEETPAGEW_V4_SIZE + 16u}) {
        // The buffer is exactly as long as dwSize says, so nothing beyond the declared size
        // belongs to the record. The copy is capped at the smaller of the two sizes; in the
        // largest case the bytes past the structure stay zero and stand for the caller's own data.
        std::vector<BYTE> buf(size, 0);
        PROPSHEETPAGEW p = {};
        p.dwSize = size;
        memcpy(buf.data(), &p, std::min<size_t>(size, sizeof p));
        HPROPSHEETPAGE h = CreatePropertySheetPageW((PROPSHEETPAGEW *)buf.data());
        EXPECT_NE(nullptr, h) << size;
        DestroyPropertySheetPage(h);
    }
    PROPSHEETPAGEW small = {};
    // Four bytes less than the smallest known record, which must be refused with a null handle.
    small.dwSize = PROPSHEETPAGEW_V1_SIZE - 4;
    EXPECT_EQ(nullptr, CreatePropertySheetPageW(&small));

    ACTCTXW ac = {};
    ac.cbSize = sizeof ac;
    ac.lpSource = u"C:\\Windows\\test.manifest";
    HANDLE ctx = CreateActCtxW(&ac);
    ASSERT_NE(INVALID_HANDLE_VALUE, ctx);
    Pages pages({u"A"}, PSP_USEFUSIONCONTEXT);
    pages.records[0].hActCtx = ctx;
    PROPSHEETHEADERW hdr = Header(pages);
    RunSheet(hdr, [&](HWND sheet) { PdTestSheetPressButton(sheet, IDCANCEL); });
    // The context is active while the page handles WM_INITDIALOG, at depth 1, and the depth is
    // back to 0 afterwards, so the activation was undone. The test's own reference is released
    // after the sheet has finished using the context.
    EXPECT_EQ(1, rec.actCtxDepthAtInit);
    EXPECT_EQ(0, PdGetActCtxDepth());
    ReleaseActCtx(ctx);
}

// With PSP_PREMATURE both pages are created before page 0 becomes active, so page 1 has its
// WM_INITDIALOG without being shown. PropertySheetW returns the sheet's window at once because of
// PSH_MODELESS.
TEST_F(PropSheet, ModelessSheetAndPremature)
{
    Pages pages({u"A", u"B"}, PSP_PREMATURE);
    PROPSHEETHEADERW h = Header(pages, PSH_MODELESS | PSH_NOAPPLYNOW);
    HWND sheet = (HWND)PropertySheetW(&h);
    ASSERT_TRUE(IsWindow(sheet));
    EXPECT_EQ(nullptr, GetDlgItem(sheet, PD_IDC_PSAPPLY));
    EXPECT_EQ((Log{"0 WM_INITDIALOG", "1 WM_INITDIALOG", "0 PSN_SETACTIVE"}), rec.log);
    PdTestSheetPressButton(sheet, IDOK);
    // OK does not destroy a modeless sheet. A null current page is the sign to its owner that it
    // is done; the result must be read before the owner destroys the window.
    EXPECT_EQ(nullptr, (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    EXPECT_EQ(1, (int)SendMessageW(sheet, PSM_GETRESULT, 0, 0));
    DestroyWindow(sheet);
    EXPECT_EQ(-1, PropertySheetW(nullptr));
}

// Checks that the capture succeeds and leaves the picture in the output folder; the picture's
// content is not compared.
TEST_F(PropSheet, CaptureOfTwoPages)
{
    Pages pages({u"Layout", u"Paper Quality"});
    PROPSHEETHEADERW h = Header(pages, PSH_PROPTITLE, u"XL Sample");
    RunSheet(h, [&](HWND sheet) {
        EXPECT_TRUE(PdTestCaptureWindow(sheet, PSHEET_OUT_DIR "/sheet_two_pages.png"));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
}

// The page area is the largest page's width and the largest page's height
// in the sheet's own dialog units, whatever font each page's template
// names; every page is moved over that whole area.
TEST_F(PropSheet, PageAreaIsTheLargestPageInTheSheetsUnits)
{
    // Sizes are in dialog units, and width and height are taken separately. In the first case the
    // pages are 220 by 120 and 250 by 70, so the area is 250 by 120, the size of neither page.
    struct Case {
        short cx[2], cy[2];
        WORD points[2];
        LONG wantCx, wantCy;
    } cases[] = {
        {{220, 250}, {120, 70}, {8, 8}, 250, 120},
        // A page in a larger font than the sheet's does not widen the area.
        {{240, 180}, {90, 80}, {8, 12}, 240, 90},
        {{180, 240}, {80, 90}, {12, 8}, 240, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cx[0]);
        Pages pages({u"A", u"B"});
        for (int i = 0; i < 2; ++i) {
            pages.templates[i] = PageTemplate(i ? u"B" : u"A", c.cx[i], c.cy[i], c.points[i]);
            // The new template may lie at another address than the old one, so the record has to
            // be pointed at it again before the sheet is built.
            pages.records[i].pResource = (LPCDLGTEMPLATEW)pages.templates[i].data();
        }
        PROPSHEETHEADERW h = Header(pages);
        RunSheet(h, [&](HWND sheet) {
            RECT want = {0, 0, c.wantCx, c.wantCy};
            // Converts with the sheet's font, so a page template naming 12 points does not change
            // the expected pixels.
            MapDialogRect(sheet, &want);
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i);
                PdTestSheetClickTab(sheet, i);
                HWND page = (HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
                ASSERT_NE(nullptr, page);
                RECT r;
                GetClientRect(page, &r);
                EXPECT_EQ(want.right, r.right);
                EXPECT_EQ(want.bottom, r.bottom);
                // The page lies inside the tab control's display area.
                RECT area, tab;
                GetWindowRect(page, &area);
                GetWindowRect(Tab(sheet), &tab);
                // Both rectangles are in screen coordinates. With FALSE the message shrinks the
                // tab control's window rectangle to its display area, which must hold the page.
                SendMessageW(Tab(sheet), TCM_ADJUSTRECT, FALSE, (LPARAM)&tab);
                EXPECT_GE(area.left, tab.left);
                EXPECT_GE(area.top, tab.top);
                EXPECT_LE(area.right, tab.right);
                EXPECT_LE(area.bottom, tab.bottom);
            }
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
    }
}

// The seven titles of the printing preferences: on pages as wide as theirs
// they wrap into two rows, as on the system: rows of even length that fill
// the width, every row above the page; a tab clicked in the far row brings
// its row next to the page.  On wide pages they keep one row, as long as
// the titles.
TEST_F(PropSheet, TabsThatDoNotFitWrapAndTheChosenRowMeetsThePage)
{
    const std::vector<std::u16string> titles = {u"Basic",   u"Layout",  u"Finishing", u"Cover Page",
                                                u"Watermark/Overlay", u"Quality", u"Other"};
    // The same seven titles on two page widths: 252 units are too narrow for one row and give two,
    // 400 units hold them all in one.
    struct Case {
        short cx;
        int rows;
    } cases[] = {{252, 2}, {400, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cx);
        Pages pages(titles);
        for (size_t i = 0; i < titles.size(); ++i) {
            pages.templates[i] = PageTemplate(titles[i].c_str(), c.cx, 200, 9);
            pages.records[i].pResource = (LPCDLGTEMPLATEW)pages.templates[i].data();
        }
        PROPSHEETHEADERW h = Header(pages);
        RunSheet(h, [&](HWND sheet) {
            HWND tab = Tab(sheet);
            const int rows = (int)SendMessageW(tab, TCM_GETROWCOUNT, 0, 0);
            EXPECT_EQ(c.rows, rows);
            // Where the tabs are, in the tab control's client coordinates.
            auto rects = [&] {
                // Asks afresh on each call, because choosing a tab can move whole rows.
                std::vector<RECT> out(titles.size());
                for (size_t i = 0; i < titles.size(); ++i)
                    SendMessageW(tab, TCM_GETITEMRECT, i, (LPARAM)&out[i]);
                return out;
            };
            // The page's top, in the same coordinates.
            auto pageTop = [&] {
                RECT p;
                GetWindowRect((HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), &p);
                // A null source window means screen coordinates, and the RECT is passed as its two
                // corner points.
                MapWindowPoints(nullptr, tab, reinterpret_cast<POINT *>(&p), 2);
                return p.top;
            };
            RECT client;
            GetClientRect(tab, &client);
            std::vector<RECT> r = rects();
            // The largest bottom edge belongs to the row nearest the page, since the tabs lie
            // above it.
            LONG lowest = 0;
            for (const RECT &x : r)
                lowest = std::max(lowest, x.bottom);
            for (size_t i = 0; i < r.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_GE(r[i].left, 0);
                EXPECT_LE(r[i].right, client.right);
                EXPECT_LE(r[i].bottom, pageTop());
                // Tabs of one row follow each other; a wrapped row reaches
                // the right end.
                bool last = i + 1 == r.size() || r[i + 1].top != r[i].top;
                // A tab ends its row when it is the last of all or the next one has another top.
                // Within a row the edges must meet; a wrapped row must end within 4 pixels of the
                // right side, while a single row must leave more than 8 pixels free.
                if (!last) {
                    EXPECT_EQ(r[i].right, r[i + 1].left);
                } else if (rows > 1) {
                    EXPECT_GE(r[i].right, client.right - 4);
                } else {
                    EXPECT_LT(r[i].right, client.right - 8);
                }
            }
            // The rows are evened out: seven tabs in two rows make rows of
            // four and three.
            std::map<LONG, int> perRow;
            for (const RECT &x : r)
                ++perRow[x.top];
            // With seven tabs in two rows, at least three in each leaves just 4 and 3 as possible
            // splits; a split of 6 and 1 would fail. A single row must hold all seven.
            for (const auto &row : perRow)
                EXPECT_GE(row.second, rows > 1 ? 3 : 7) << "row at y " << row.first;
            // The first tab is chosen: its row lies next to the page.
            EXPECT_EQ(lowest, r[0].bottom);
            RECT before;
            GetClientRect((HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), &before);
            if (rows > 1) {
                // A tab of the row farthest from the page, clicked.
                size_t far = 0;
                // The smallest top is the row farthest from the page, and the strict comparison
                // keeps the first tab of that row.
                for (size_t i = 0; i < r.size(); ++i)
                    if (r[i].top < r[far].top)
                        far = i;
                ASSERT_TRUE(PdTestSheetClickTab(sheet, (int)far));
                EXPECT_EQ((int)far, CurSel(sheet));
                std::vector<RECT> after = rects();
                // The value measured before the click still serves: the chosen row must now sit
                // where the first tab's row was, and the first tab's row must have moved up.
                EXPECT_EQ(lowest, after[far].bottom);
                EXPECT_LT(after[0].bottom, lowest);
                for (const RECT &x : after)
                    EXPECT_LE(x.bottom, pageTop());
                // The page keeps its size.
                RECT pr;
                GetClientRect((HWND)SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), &pr);
                EXPECT_EQ(before.right, pr.right);
                EXPECT_EQ(before.bottom, pr.bottom);
                EXPECT_TRUE(PdTestCaptureWindow(sheet, PSHEET_OUT_DIR "/sheet_two_rows.png"));
            }
            std::printf("pages %d units wide: %d row(s) of tabs\n", c.cx, rows);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
    }
}

// ---- the tab control alone -----------------------------------------------------

// A tab control of three items on the shared recording parent.
struct TabHost {
    // Hosts the control and records the notifications it sends. Its client area is larger than the
    // 300 by 150 tab control placed at 10, 10.
    uifx::RecordingParent parent{WS_POPUP | WS_VISIBLE, 400, 200};
    HWND tab = nullptr;
    explicit TabHost(DWORD style = 0)
    {
        tab = parent.Child(WC_TABCONTROLW, u"", style, 10, 10, 300, 150, 7);
        for (const char16_t *t : {u"First", u"Second", u"Third"}) {
            TCITEMW it = {};
            it.mask = TCIF_TEXT | TCIF_PARAM;
            it.pszText = const_cast<LPWSTR>(t);
            // The count before each insertion makes the values 100, 101 and 102, so an item can be
            // told by its lParam.
            it.lParam = 100 + (LPARAM)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
            // Index 99 is past the end, so each item is appended and the titles keep their order.
            SendMessageW(tab, TCM_INSERTITEMW, 99, (LPARAM)&it);
        }
        // Drops whatever was heard while the control was being filled, so that Codes starts with
        // what a test does itself.
        parent.Clear();
    }
    // The parent answers TCN_SELCHANGING with veto.
    void Veto(LRESULT veto)
    {
        // The answer is captured by value because the handler is called long after this method has
        // returned.
        parent.onNotify = [veto](NMHDR *h) -> LRESULT { return h->code == TCN_SELCHANGING ? veto : 0; };
    }
    // The notification codes the parent heard, in order.
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> out;
        for (const uifx::Heard &h : parent.Of(WM_NOTIFY))
            out.push_back(h.code);
        return out;
    }
    void Click(int i)
    {
        // The tab's place is looked up at each click and its centre is used, in the control's own
        // client coordinates.
        RECT r;
        SendMessageW(tab, TCM_GETITEMRECT, i, (LPARAM)&r);
        uifx::Click(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST(TabControl, ClicksAndKeysAskThenChange)
{
    // A nonzero answer to TCN_SELCHANGING leaves the selection at 0 and suppresses TCN_SELCHANGE,
    // but NM_CLICK still comes, after the selection notifications. Arrow and Ctrl+Tab ask for
    // permission in the same way as a click.
    struct Case {
        const char *name;
        LRESULT veto;
        std::function<void(TabHost &)> act;
        int expectCur;
        std::vector<UINT> expectCodes;
    } cases[] = {
        {"click", 0, [](TabHost &t) { t.Click(2); }, 2, {TCN_SELCHANGING, TCN_SELCHANGE, NM_CLICK}},
        {"vetoed click", 1, [](TabHost &t) { t.Click(2); }, 0, {TCN_SELCHANGING, NM_CLICK}},
        {"right arrow", 0, [](TabHost &t) { uifx::Key(t.tab, VK_RIGHT); }, 1,
         {TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}},
        // The Ctrl key's own press is a TCN_KEYDOWN too.
        {"ctrl+tab", 0, [](TabHost &t) { uifx::Key(t.tab, VK_TAB, PDKEY_CONTROL); }, 1,
         {TCN_KEYDOWN, TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TabHost t;
        t.Veto(c.veto);
        c.act(t);
        EXPECT_EQ(c.expectCur, (int)SendMessageW(t.tab, TCM_GETCURSEL, 0, 0));
        // Keeps the four codes the cases are about, so other notifications from the control do not
        // upset the comparison.
        std::vector<UINT> got;
        for (UINT code : t.Codes())
            if (code == TCN_SELCHANGING || code == TCN_SELCHANGE || code == NM_CLICK || code == TCN_KEYDOWN)
                got.push_back(code);
        EXPECT_EQ(c.expectCodes, got);
    }
}

TEST(TabControl, ItemsAndGeometry)
{
    TabHost t;
    HWND tab = t.tab;
    EXPECT_EQ(3, (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    WCHAR buf[32];
    TCITEMW it = {};
    it.mask = TCIF_TEXT | TCIF_PARAM;
    it.pszText = buf;
    it.cchTextMax = 32;
    ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, (LPARAM)&it));
    EXPECT_EQ(std::u16string(u"Second"), std::u16string(buf));
    EXPECT_EQ(101, it.lParam);
    // Three items have indexes 0 to 2, so 3 is the first one that must fail.
    EXPECT_FALSE(SendMessageW(tab, TCM_GETITEMW, 3, (LPARAM)&it));
    // TCM_SETCURSEL moves without notifications and answers the old one.
    EXPECT_EQ(0, (int)SendMessageW(tab, TCM_SETCURSEL, 2, 0));
    EXPECT_TRUE(t.Codes().empty());
    EXPECT_EQ(2, (int)SendMessageW(tab, TCM_GETCURFOCUS, 0, 0));
    // Item rectangles follow each other; a hit test finds them.
    RECT r0, r1;
    SendMessageW(tab, TCM_GETITEMRECT, 0, (LPARAM)&r0);
    SendMessageW(tab, TCM_GETITEMRECT, 1, (LPARAM)&r1);
    EXPECT_EQ(r0.right, r1.left);
    // The middle of the second tab. The flags start at 0, so the label flag checked below must
    // have been set by the control.
    TCHITTESTINFO hit = {{(r1.left + r1.right) / 2, (r1.top + r1.bottom) / 2}, 0};
    EXPECT_EQ(1, (int)SendMessageW(tab, TCM_HITTEST, 0, (LPARAM)&hit));
    EXPECT_EQ((UINT)TCHT_ONITEMLABEL, hit.flags);
    // ADJUSTRECT there and back is the identity; the display area lies
    // below the tabs.
    RECT rc = {0, 0, 300, 150}, back;
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, (LPARAM)&rc);
    EXPECT_GE(rc.top, r0.bottom);
    // Starts from the display area just computed; with TRUE the message goes the other way and
    // must give the original 0, 0, 300, 150 again.
    back = rc;
    SendMessageW(tab, TCM_ADJUSTRECT, TRUE, (LPARAM)&back);
    EXPECT_EQ(0, back.left);
    EXPECT_EQ(0, back.top);
    EXPECT_EQ(300, back.right);
    EXPECT_EQ(150, back.bottom);
    // Deleting before the selection moves it down.
    EXPECT_TRUE(SendMessageW(tab, TCM_DELETEITEM, 0, 0));
    // The selection was set to 2 above, so removing item 0 makes it 1 and the same item, "Third",
    // stays selected.
    EXPECT_EQ(1, (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    EXPECT_EQ(1, (int)SendMessageW(tab, TCM_GETROWCOUNT, 0, 0));
    EXPECT_TRUE(SendMessageW(tab, TCM_DELETEALLITEMS, 0, 0));
    // An empty control has no selection, which it reports as -1.
    EXPECT_EQ(-1, (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0));
}

TEST(TabControl, MultilineWrapsIntoRows)
{
    TabHost t(TCS_MULTILINE);
    // Three tabs of at least 140 pixels need 420, but the control is 300 wide: two fit in 280 and
    // the third starts a second row. Without TCS_MULTILINE the same widths stay in one row.
    SendMessageW(t.tab, TCM_SETMINTABWIDTH, 0, 140);
    EXPECT_EQ(2, (int)SendMessageW(t.tab, TCM_GETROWCOUNT, 0, 0));
    TabHost single;
    SendMessageW(single.tab, TCM_SETMINTABWIDTH, 0, 140);
    EXPECT_EQ(1, (int)SendMessageW(single.tab, TCM_GETROWCOUNT, 0, 0));
}

}  // namespace
