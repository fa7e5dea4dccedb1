// The dialog manager: templates and dialog units, creation styles, damaged
// templates, keyboard navigation, the dialog procedure's contract and the
// modal loop with its test script.
#include <gtest/gtest.h>

#include <windows.h>
#include "pdplat/testapi_user.h"
#include "uitest_util.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// 9-point "MS Shell Dlg" (12 pixels high at 96 pixels an inch): the
// alphabet measures 361 pixels, so the base units are (361 / 26 + 1) / 2 = 7
// across and the font's height, 14, down.  A control at (x, y, cx, cy)
// dialog units lies at x * 7 / 4, y * 14 / 8 (rounded) in pixels.
const LONG kBaseX = 7, kBaseY = 14;
const RECT kEditRect = {12, 12, 222, 37};     // 7, 7, 120, 14
const RECT kRadioARect = {12, 53, 117, 70};   // 7, 30, 60, 10
const RECT kRadioCRect = {12, 95, 117, 112};  // 7, 54, 60, 10
const RECT kOkRect = {250, 173, 338, 198};    // 143, 99, 50, 14
const RECT kCancelRect = {156, 173, 243, 198}; // 89, 99, 50, 14

struct DlgLog {
    std::vector<UINT> msgs;
    std::vector<WPARAM> commands;
    INT_PTR initAnswer = TRUE;
    int focusId = 0;     // set focus to this control in WM_INITDIALOG
    HELPINFO help = {};
    int helps = 0;
    HWND contextFrom = NULL;
};
DlgLog *g_dlg = nullptr;

INT_PTR CALLBACK LoggingDlgProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (!g_dlg)
        return FALSE;
    g_dlg->msgs.push_back(m);
    switch (m) {
    case WM_INITDIALOG:
        if (g_dlg->focusId)
            SetFocus(GetDlgItem(h, g_dlg->focusId));
        return g_dlg->initAnswer;
    case WM_COMMAND:
        g_dlg->commands.push_back(w);
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)
            EndDialog(h, LOWORD(w));
        return TRUE;
    case WM_HELP:
        g_dlg->help = *(const HELPINFO *)l;
        g_dlg->helps++;
        return TRUE;
    case WM_CONTEXTMENU:
        g_dlg->contextFrom = (HWND)w;
        return TRUE;
    case WM_USER + 5:
        SetWindowLongPtrW(h, DWLP_MSGRESULT, 1234);
        return TRUE;
    case WM_USER + 6:
        SetWindowLongPtrW(h, DWLP_MSGRESULT, 1234);
        return FALSE; // not handled: the default answer
    case WM_CTLCOLORDLG:
        return (INT_PTR)GetStockObject(GRAY_BRUSH);
    }
    return FALSE;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uit::RegisterTestControls();
        uit::Log().clear();
        PdTestDialogReset();
        g_dlg = &log_;
    }
    void TearDown() override
    {
        for (HWND h : windows_)
            if (IsWindow(h))
                DestroyWindow(h);
        g_dlg = nullptr;
        PdTestDialogReset();
    }
    HWND Keep(HWND h)
    {
        windows_.push_back(h);
        return h;
    }
    // The layout dialog of the test module, modeless.
    HWND Layout()
    {
        return Keep(CreateDialogParamW(uit::TestModule(), MAKEINTRESOURCEW(100), NULL, LoggingDlgProc, 0));
    }
    DlgLog log_;
    std::vector<HWND> windows_;
};

RECT RectIn(HWND ctl)
{
    RECT r;
    GetWindowRect(ctl, &r);
    MapWindowPoints(NULL, GetParent(ctl), (LPPOINT)&r, 2);
    return r;
}

TEST_F(DialogTest, TemplateControlsLieWhereTheDialogUnitsOfTheFontPutThem)
{
    ASSERT_NE(uit::TestModule(), nullptr);
    HWND dlg = Layout();
    ASSERT_NE(dlg, nullptr);
    // 9-point "MS Shell Dlg" at 96 pixels an inch: the alphabet measures
    // so that the base units are kBaseX by kBaseY.
    RECT unit = {0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dlg, &unit));
    const LONG bx = unit.right, by = unit.bottom;
    EXPECT_EQ(bx, kBaseX);
    EXPECT_EQ(by, kBaseY);
    struct Case {
        int id;
        RECT want; // pixels in the dialog's client area, worked out by hand
    } cases[] = {
        {10, kEditRect}, {11, kRadioARect}, {13, kRadioCRect}, {1, kOkRect}, {2, kCancelRect},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        HWND ctl = GetDlgItem(dlg, c.id);
        ASSERT_NE(ctl, nullptr);
        RECT r = RectIn(ctl);
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
    // The client area is the template's 200 x 120 units.
    RECT client;
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right, MulDiv(200, kBaseX, 4));
    EXPECT_EQ(client.bottom, MulDiv(120, kBaseY, 8));
    // The controls got the dialog's font; the frame is a modal frame with a caption.
    HFONT font = (HFONT)SendMessageW(dlg, WM_GETFONT, 0, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ((HFONT)SendMessageW(GetDlgItem(dlg, 1), WM_GETFONT, 0, 0), font);
    EXPECT_TRUE(GetWindowLongW(dlg, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    WCHAR title[32];
    GetWindowTextW(dlg, title, 32);
    EXPECT_EQ(std::u16string(title), u"Layout");
    // The older template layout without a font reads too (system font units).
    HWND classic = Keep(CreateDialogParamW(uit::TestModule(), MAKEINTRESOURCEW(101), NULL, LoggingDlgProc, 0));
    ASSERT_NE(classic, nullptr);
    LONG sys = GetDialogBaseUnits();
    RECT ok = RectIn(GetDlgItem(classic, 1));
    EXPECT_EQ(ok.left, MulDiv(4, LOWORD(sys), 4));
    EXPECT_EQ(ok.bottom, MulDiv(16, HIWORD(sys), 8));
}

TEST_F(DialogTest, TemplateStylesBecomeWindowStyles)
{
    HWND owner = Keep(CreateWindowExW(0, u"#32770", u"owner", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, NULL, NULL,
                                      NULL, NULL));
    struct Case {
        const char *name;
        DWORD style;
        DWORD wantEx, noEx;
        DWORD noStyle;
        bool child;
    } cases[] = {
        {"modal frame", WS_POPUP | WS_CAPTION | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 0, 0, false},
        {"context help", WS_POPUP | WS_CAPTION | DS_CONTEXTHELP, WS_EX_CONTEXTHELP, WS_EX_DLGMODALFRAME, 0, false},
        {"control", WS_CHILD | WS_CAPTION | WS_SYSMENU | DS_CONTROL, WS_EX_CONTROLPARENT, 0, WS_CAPTION | WS_SYSMENU,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uit::Template t(c.style, 0, 5, 5, 100, 50, u"t");
        HWND d = Keep(CreateDialogIndirectParamW(NULL, t.Get(), owner, LoggingDlgProc, 0));
        ASSERT_NE(d, nullptr);
        LONG ex = GetWindowLongW(d, GWL_EXSTYLE), st = GetWindowLongW(d, GWL_STYLE);
        EXPECT_EQ(ex & c.wantEx, (LONG)c.wantEx);
        EXPECT_EQ(ex & c.noEx, 0);
        EXPECT_EQ(st & c.noStyle, 0);
        EXPECT_EQ(GetParent(d) == owner, true);
        if (c.child) {
            RECT r = RectIn(d);
            RECT client;
            GetClientRect(d, &client);
            EXPECT_EQ(client.right, r.right - r.left); // no frame
        }
    }
    // DS_CENTER: centred in the work area.
    uit::Template t(WS_POPUP | DS_CENTER, 0, 0, 0, 100, 50, u"c");
    HWND d = Keep(CreateDialogIndirectParamW(NULL, t.Get(), owner, LoggingDlgProc, 0));
    RECT wa, r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
    GetWindowRect(d, &r);
    EXPECT_LE(abs((r.left + r.right) - (wa.left + wa.right)), 1);
    EXPECT_LE(abs((r.top + r.bottom) - (wa.top + wa.bottom)), 1);
}

TEST_F(DialogTest, DamagedTemplatesAreRefused)
{
    ASSERT_NE(uit::TestModule(), nullptr);
    struct Case {
        int id;
        const char *what;
    } cases[] = {
        {201, "truncated header"},      {202, "control count beyond the data"},
        {203, "unterminated class name"}, {204, "huge dimensions"},
        {205, "creation data past the end"}, {206, "negative width"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(CreateDialogParamW(uit::TestModule(), MAKEINTRESOURCEW(c.id), NULL, LoggingDlgProc, 0), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
        EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(c.id), NULL, LoggingDlgProc, 0), -1);
    }
    EXPECT_TRUE(log_.msgs.empty());
    EXPECT_EQ(PdTestGetModalCount(), 0u);
}

TEST_F(DialogTest, InitDialogAnswerDecidesTheFocus)
{
    struct Case {
        INT_PTR answer;
        int setFocusTo;
        int wantFocus;
    } cases[] = {
        {TRUE, 0, 10},   // the first WS_TABSTOP control
        {FALSE, 2, 2},   // the procedure's own choice stands
        {TRUE, 2, 10},   // TRUE overrides it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        log_.initAnswer = c.answer;
        log_.focusId = c.setFocusTo;
        HWND dlg = Layout();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.wantFocus);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, TabAndArrowKeysMoveTheFocusAsTheStylesSay)
{
    HWND dlg = Layout();
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), 10);
    // Tab stops: edit, first radio, OK, Cancel, then around again.
    struct Step {
        UINT vk, mods;
        int want;
    } steps[] = {
        {VK_TAB, 0, 11},  {VK_TAB, 0, 1},   {VK_TAB, 0, 2},          {VK_TAB, 0, 10},
        {VK_TAB, PDKEY_SHIFT, 2}, {VK_TAB, PDKEY_SHIFT, 1}, {VK_TAB, PDKEY_SHIFT, 11},
        // Arrows stay inside the radio group and wrap.
        {VK_DOWN, 0, 12}, {VK_DOWN, 0, 13}, {VK_DOWN, 0, 11}, {VK_UP, 0, 13}, {VK_LEFT, 0, 12},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.want);
        PdTestKey(s.vk, s.mods);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.want);
    }
    // An arrow onto a radio button clicks it.
    EXPECT_EQ(IsDlgButtonChecked(dlg, 12), 1u);
    // Disabled and hidden controls are passed over.
    EnableWindow(GetDlgItem(dlg, 1), FALSE);
    ShowWindow(GetDlgItem(dlg, 13), SW_HIDE);
    SetFocus(GetDlgItem(dlg, 11));
    PdTestKey(VK_TAB, 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 2);
    SetFocus(GetDlgItem(dlg, 12));
    PdTestKey(VK_DOWN, 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 11);
    // The edit takes the characters it is typed.
    SetFocus(GetDlgItem(dlg, 10));
    PdTestType(u"Ab 1");
    WCHAR text[16];
    GetDlgItemTextW(dlg, 10, text, 16);
    EXPECT_EQ(std::u16string(text), u"Ab 1");
}

TEST_F(DialogTest, EnterAndEscapeAnswerThroughCommands)
{
    struct Case {
        const char *name;
        int focus;
        WPARAM setDef; // 0: keep
        UINT vk;
        WORD wantId;
    } cases[] = {
        {"enter on the edit presses the default button", 10, 0, VK_RETURN, IDOK},
        {"enter on a push button presses it", 2, 0, VK_RETURN, IDCANCEL},
        {"DM_SETDEFID moves the default", 10, 11, VK_RETURN, 11},
        {"escape gives IDCANCEL", 10, 0, VK_ESCAPE, IDCANCEL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log_.commands.clear();
        HWND dlg = Layout();
        ShowWindow(dlg, SW_SHOW);
        if (c.setDef)
            SendMessageW(dlg, DM_SETDEFID, c.setDef, 0);
        SetFocus(GetDlgItem(dlg, c.focus));
        PdTestKey(c.vk, 0);
        ASSERT_FALSE(log_.commands.empty());
        EXPECT_EQ(LOWORD(log_.commands.back()), c.wantId);
        EXPECT_EQ(HIWORD(log_.commands.back()), 0); // BN_CLICKED
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, DialogProcedureAnswersFollowTheBoolContract)
{
    HWND dlg = Layout();
    // A handled message answers DWLP_MSGRESULT; an unhandled one the default.
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 5, 0, 0), 1234);
    EXPECT_EQ(SendMessageW(dlg, WM_USER + 6, 0, 0), 0);
    // WM_CTLCOLOR* answer the procedure's own value.
    EXPECT_EQ((HGDIOBJ)SendMessageW(dlg, WM_CTLCOLORDLG, 0, (LPARAM)dlg), GetStockObject(GRAY_BRUSH));
    EXPECT_EQ(SendMessageW(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    // The user slot is the owner's.
    SetWindowLongPtrW(dlg, DWLP_USER, 77);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), 77);
    EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_DLGPROC), (LONG_PTR)LoggingDlgProc);
    // The order of creation: WM_SETFONT before WM_INITDIALOG.
    auto setfont = std::find(log_.msgs.begin(), log_.msgs.end(), (UINT)WM_SETFONT);
    auto init = std::find(log_.msgs.begin(), log_.msgs.end(), (UINT)WM_INITDIALOG);
    EXPECT_LT(setfont - log_.msgs.begin(), init - log_.msgs.begin());
}

TEST_F(DialogTest, HelpKeyAndRightClickReachTheDialog)
{
    HWND dlg = Layout();
    ShowWindow(dlg, SW_SHOW);
    SetFocus(GetDlgItem(dlg, 2));
    PdTestKey(VK_F1, 0);
    ASSERT_EQ(log_.helps, 1);
    EXPECT_EQ(log_.help.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(log_.help.iCtrlId, 2);
    EXPECT_EQ(log_.help.hItemHandle, (HANDLE)GetDlgItem(dlg, 2));
    PdTestRightClick(GetDlgItem(dlg, 1), 3, 3);
    EXPECT_EQ(log_.contextFrom, GetDlgItem(dlg, 1));
}

TEST_F(DialogTest, ItemHelpersReadAndWriteControls)
{
    HWND dlg = Layout();
    struct Case {
        const char16_t *text;
        BOOL isSigned;
        UINT want;
        BOOL ok;
    } cases[] = {
        {u"42", FALSE, 42, TRUE},          {u" -17 ", TRUE, (UINT)-17, TRUE}, {u"-17", FALSE, 0, FALSE},
        {u"4294967295", FALSE, 0xFFFFFFFFu, TRUE}, {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE},
        {u"12a", FALSE, 0, FALSE},         {u"", FALSE, 0, FALSE},
    };
    for (const Case &c : cases) {
        SetDlgItemTextW(dlg, 10, c.text);
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, 10, &ok, c.isSigned), c.want);
        EXPECT_EQ(ok, c.ok);
    }
    SetDlgItemInt(dlg, 10, (UINT)-305, TRUE);
    WCHAR text[16];
    GetDlgItemTextW(dlg, 10, text, 16);
    EXPECT_EQ(std::u16string(text), u"-305");
    CheckRadioButton(dlg, 11, 13, 13);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 13), 1u);
    CheckDlgButton(dlg, 11, 1);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 11), 1u);
    EXPECT_EQ(GetDlgItem(dlg, 999), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CONTROL_ID_NOT_FOUND);
}

// ---- the modal loop ----

struct Script {
    HWND owner = NULL;
    bool ownerDisabledInside = false;
    int clickId = IDOK;
    HWND seen = NULL;
};

void ClickButton(HWND dlg, void *ctx)
{
    Script *s = (Script *)ctx;
    s->seen = dlg;
    s->ownerDisabledInside = s->owner && !IsWindowEnabled(s->owner);
    EXPECT_TRUE(IsWindowVisible(dlg));
    PdTestClickControl(GetDlgItem(dlg, s->clickId));
}

TEST_F(DialogTest, ModalLoopRunsTheScriptAndRestoresTheOwner)
{
    HWND owner = Keep(CreateWindowExW(0, u"#32770", u"owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, NULL, NULL,
                                      NULL, NULL));
    Script s;
    s.owner = owner;
    s.clickId = IDOK;
    PdTestOnNextDialog(ClickButton, &s);
    EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), owner, LoggingDlgProc, 0), IDOK);
    EXPECT_NE(s.seen, nullptr);
    EXPECT_TRUE(s.ownerDisabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(s.seen)); // destroyed after the loop
    // With nothing to drive it the dialog gets the default answer.
    EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), owner, LoggingDlgProc, 0), IDCANCEL);
    PdTestSetDefaultDialogAnswer(42);
    EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), owner, LoggingDlgProc, 0), 42);
    EXPECT_EQ(PdTestGetModalCount(), 3u);
}

struct Nest {
    int outerSeen = 0, innerSeen = 0;
    INT_PTR innerAnswer = 0;
};
Nest *g_nest;

INT_PTR CALLBACK OuterProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND && LOWORD(w) == 11) {
        // A button of the outer dialog opens the inner one.
        g_nest->innerAnswer = DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), h, LoggingDlgProc, 0);
        return TRUE;
    }
    if (m == WM_COMMAND && LOWORD(w) == IDOK) {
        EndDialog(h, 5);
        return TRUE;
    }
    return m == WM_INITDIALOG;
}

void OuterScript(HWND dlg, void *)
{
    g_nest->outerSeen++;
    PdTestClickControl(GetDlgItem(dlg, 11)); // opens the inner dialog
    EXPECT_TRUE(IsWindowEnabled(dlg));        // enabled again after the inner one
    PdTestClickControl(GetDlgItem(dlg, IDOK));
}

void InnerScript(HWND dlg, void *)
{
    g_nest->innerSeen++;
    EXPECT_FALSE(IsWindowEnabled(GetWindow(dlg, GW_OWNER)));
    PdTestKey(VK_ESCAPE, 0);
}

TEST_F(DialogTest, NestedModalDialogsRunTheirOwnScripts)
{
    Nest n;
    g_nest = &n;
    PdTestOnNextDialog(OuterScript, nullptr);
    PdTestOnNextDialog(InnerScript, nullptr);
    EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), NULL, OuterProc, 0), 5);
    EXPECT_EQ(n.outerSeen, 1);
    EXPECT_EQ(n.innerSeen, 1);
    EXPECT_EQ(n.innerAnswer, IDCANCEL);
}

// A dialog that opens another by itself as it starts (from a message it
// posts itself at WM_INITDIALOG, before it is idle): the one it opens is
// ready for a person first.
const UINT kAskNow = WM_USER + 40;
struct Asking {
    std::vector<std::pair<char, HWND>> seen;  // which handler, which dialog
    HWND outer = NULL, inner = NULL;
    INT_PTR innerAnswer = 0;
};
Asking *g_ask;

INT_PTR CALLBACK AnsweredProc(HWND h, UINT m, WPARAM w, LPARAM)
{
    if (m == WM_INITDIALOG) {
        g_ask->inner = h;
        return TRUE;
    }
    if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        EndDialog(h, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK AskingProc(HWND h, UINT m, WPARAM w, LPARAM)
{
    switch (m) {
    case WM_INITDIALOG:
        g_ask->outer = h;
        PostMessageW(h, kAskNow, 0, 0);
        return TRUE;
    case kAskNow:
        g_ask->innerAnswer = DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), h, AnsweredProc, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)
            EndDialog(h, LOWORD(w) == IDOK ? 5 : IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void QueuedOk(HWND dlg, void *)
{
    g_ask->seen.push_back({'q', dlg});
    PdTestClickControl(GetDlgItem(dlg, IDOK));
}

void AnyOk(HWND dlg, void *context)
{
    EXPECT_EQ(context, (void *)g_ask);
    g_ask->seen.push_back({'a', dlg});
    PdTestClickControl(GetDlgItem(dlg, IDOK));
}

// The dialog another opens by itself is answered first, by the next queued
// handler, else by the handler of any dialog; without either it takes the
// default answer and the one that opened it goes on.
TEST_F(DialogTest, ADialogOpenedByItselfIsReadyFirstAndTheHandlerOfAnyDialogTakesWhatNoneQueuedTakes)
{
    struct Row {
        const char *what;
        int queued;   // handlers queued before the dialog opens
        bool any;     // the handler of any dialog set
        bool reset;   // PdTestDialogReset after it was set
        const char *order;  // who took the inner dialog, then the outer
        INT_PTR outer, inner;  // what each dialog answered (5: the outer's OK)
    } const rows[] = {
        {"queued handlers only", 2, false, false, "qq", 5, IDOK},
        {"one queued, then any", 1, true, false, "qa", 5, IDOK},
        {"any alone, both dialogs", 0, true, false, "aa", 5, IDOK},
        {"any removed by the reset", 0, true, true, "", IDCANCEL, IDCANCEL},
        {"nothing", 0, false, false, "", IDCANCEL, IDCANCEL},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        PdTestDialogReset();
        Asking a;
        g_ask = &a;
        if (r.any)
            PdTestOnAnyDialog(AnyOk, &a);
        if (r.reset)
            PdTestDialogReset();
        for (int i = 0; i < r.queued; i++)
            PdTestOnNextDialog(QueuedOk, nullptr);
        const INT_PTR outer = DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), NULL, AskingProc, 0);
        EXPECT_EQ(outer, r.outer);
        EXPECT_EQ(a.innerAnswer, r.inner);
        std::string order;
        for (const auto &s : a.seen)
            order += s.first;
        EXPECT_EQ(order, r.order);
        if (a.seen.size() == 2) {
            EXPECT_EQ(a.seen[0].second, a.inner);
            EXPECT_EQ(a.seen[1].second, a.outer);
        }
        EXPECT_EQ(PdTestGetModalCount(), 2u);
    }
    // Set to NULL, it is gone.
    PdTestDialogReset();
    Asking a;
    g_ask = &a;
    PdTestOnAnyDialog(AnyOk, &a);
    PdTestOnAnyDialog(nullptr, &a);
    EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(100), NULL, AskingProc, 0), IDCANCEL);
    EXPECT_TRUE(a.seen.empty());
}

// A dialog procedure that opens the same dialog again from WM_INITDIALOG.
struct Recursion {
    int depth = 0, deepest = 0;
    std::vector<INT_PTR> answers;
};
Recursion *g_rec;

INT_PTR CALLBACK RecursiveProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_INITDIALOG)
        return FALSE;
    g_rec->depth++;
    g_rec->deepest = std::max(g_rec->deepest, g_rec->depth);
    INT_PTR r = DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(101), h, RecursiveProc, 0);
    g_rec->answers.push_back(r);
    g_rec->depth--;
    return TRUE;
}

TEST_F(DialogTest, DialogsOpenedFromInitDialogNestToTheBoundAndNoFurther)
{
    Recursion r;
    g_rec = &r;
    EXPECT_EQ(DialogBoxParamW(uit::TestModule(), MAKEINTRESOURCEW(101), NULL, RecursiveProc, 0), IDCANCEL);
    EXPECT_EQ(r.deepest, 32);
    ASSERT_EQ(r.answers.size(), 32u);
    EXPECT_EQ(r.answers.front(), -1); // the 33rd refused
    for (size_t i = 1; i < r.answers.size(); i++)
        EXPECT_EQ(r.answers[i], IDCANCEL);
    EXPECT_EQ(PdTestGetModalCount(), 32u);
}

TEST_F(DialogTest, BroadcastsAreRecorded)
{
    SendMessageTimeoutW(HWND_BROADCAST, WM_DEVMODECHANGE, 0, (LPARAM)u"Printer A", SMTO_NORMAL, 1000, NULL);
    ASSERT_EQ(PdTestGetBroadcastCount(), 1u);
    PDBROADCASTLOG b;
    ASSERT_TRUE(PdTestGetBroadcast(0, &b));
    EXPECT_EQ(b.message, (UINT)WM_DEVMODECHANGE);
    EXPECT_EQ(std::u16string(b.pText), u"Printer A");
}

} // namespace
