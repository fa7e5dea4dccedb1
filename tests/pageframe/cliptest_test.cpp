// The text-fit check: the decision with its margins and the 95 % rule, the
// report lines of each mode, measuring real controls in their font, and
// the switch of printer data and held keys.
#include "pfixture.h"
#include "pageframe/cliptest.h"
#include "pdplat/testapi_spool.h"
#include <winspool.h>
#include <string>

namespace {

std::u16string Output()
{
    // A null from the platform counts as no output, so a test can compare with an empty string
    // when nothing was written.
    LPCWSTR p = PdGetDebugOutput();
    return p ? std::u16string(p) : std::u16string();
}

bool Has(const std::u16string &s, const char16_t *part)
{
    return s.find(part) != std::u16string::npos;
}

class ClipTestTest : public PageFrameTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, and the output is cleared after it, so a test sees only the
        // lines it causes itself.
        PageFrameTest::SetUp();
        PdClearDebugOutput();
    }
    void TearDown() override
    {
        // The switch test ends with all three keys held. Releasing them here also covers a test
        // that an ASSERT has left early.
        for (UINT vk : {VK_LSHIFT, VK_LCONTROL, VK_LMENU})
            PdTestSetKeyState(vk, 0);
        // Only MakeControls creates the window, so it is null in the other tests. Destroying the
        // parent takes its child controls with it.
        if (parent_)
            DestroyWindow(parent_);
        PdClearDebugOutput();
        PageFrameTest::TearDown();
    }
    // A window with a 100-pixel button, a 60-pixel label and a combo box,
    // all in the dialog font.
    void MakeControls()
    {
        parent_ = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 200, NULL, NULL, NULL,
                                  NULL);
        ASSERT_NE(parent_, nullptr);
        font_ = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
        // The last digit of the id gives the row: 101 lies at y = 40, 102 at 70, 103 at 100. With
        // a height of 24 the controls don't overlap.
        auto child = [&](const char16_t *cls, const char16_t *text, DWORD style, int w, int id) {
            HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + id % 10 * 30, w, 24,
                                     parent_, (HMENU)(INT_PTR)id, NULL, NULL);
            // Without this message a control has no font of its own, and its width would not match
            // what Measure gets with font_.
            SendMessageW(h, WM_SETFONT, (WPARAM)font_, FALSE);
            return h;
        };
        // In a button text "&&" shows one ampersand and "&P" underlines the P, so the user sees
        // "Save & Print".
        child(u"Button", u"Save && &Print", BS_PUSHBUTTON, 100, 101);
        child(u"Static", u"Width", SS_LEFT, 60, 102);
        HWND combo = child(u"ComboBox", u"", CBS_DROPDOWNLIST, 80, 103);
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"2up");
        SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)u"Sixteen pages on one sheet");
        child(u"Static", u"Hidden", SS_LEFT, 60, 104);
        // The control stays in the dialog and can be found by its id. Only its visibility keeps it
        // out of the report.
        ShowWindow(GetDlgItem(parent_, 104), SW_HIDE);
    }
    // The independent measurement that the report is compared with. GetTextExtentPoint32W counts
    // an ampersand like any other character, so callers pass the text as shown, without mnemonics.
    // The old font is selected again before the DC is released.
    int Measure(const char16_t *text)
    {
        HDC hdc = GetDC(parent_);
        HGDIOBJ old = SelectObject(hdc, font_);
        SIZE sz = {};
        GetTextExtentPoint32W(hdc, text, (int)std::char_traits<char16_t>::length(text), &sz);
        SelectObject(hdc, old);
        ReleaseDC(parent_, hdc);
        return sz.cx;
    }
    HWND parent_ = nullptr;
    HFONT font_ = nullptr;
};

// The limit is the smaller of 95 % of the usable width, rounded down, and that width less 4
// pixels. A usable 90 gives 85 (85.5 cut, against 86), and a usable 60 gives 56 (57 against 56).
// Below 80 pixels the 4-pixel rule is the stricter one. A text exactly at the limit still fits.
TEST_F(ClipTestTest, DecisionKeepsFivePercentAndAtLeastFourPixels)
{
    struct Case {
        int kind, ctrl, text, extra;
        bool fits;
        const char16_t *figures;
    } cases[] = {
        // A 100-pixel button: usable 90, allowed 85.
        {CLIPKIND_BUTTON, 100, 85, 0, true, u"DisplayWidth: 85, CharWidth: 85, Ctrl: 100, Mrgn: 10, MrgnAdd: 0"},
        {CLIPKIND_BUTTON, 100, 86, 0, false, u"DisplayWidth: 85, CharWidth: 86, Ctrl: 100, Mrgn: 10, MrgnAdd: 0"},
        // A 60-pixel label: 57 would leave 3 pixels, so 56.
        {CLIPKIND_STATIC, 60, 56, 0, true, u"DisplayWidth: 56, CharWidth: 56, Ctrl: 60, Mrgn: 0, MrgnAdd: 0"},
        {CLIPKIND_STATIC, 60, 57, 0, false, u"DisplayWidth: 56, CharWidth: 57, Ctrl: 60, Mrgn: 0, MrgnAdd: 0"},
        // A check box loses 18; an item 23 and the page's extra margin.
        {CLIPKIND_CHECK, 118, 95, 0, true, u"DisplayWidth: 95, CharWidth: 95, Ctrl: 118, Mrgn: 18, MrgnAdd: 0"},
        {CLIPKIND_COMBOITEM, 143, 110, 20, false, u"DisplayWidth: 95, CharWidth: 110, Ctrl: 143, Mrgn: 23, MrgnAdd: 20"},
    };
    for (const Case &c : cases) {
        // The trace number joins both widths: 100085 is a control of 100 with a text of 85.
        SCOPED_TRACE(c.ctrl * 1000 + c.text);
        PdClearDebugOutput();
        // Mode 3 writes fitting and misfitting texts alike with their figures, so one call checks
        // the verdict, the word and the numbers. The combo item has 143 - 23 - 20 = 100 usable
        // pixels, hence 95 allowed.
        EXPECT_EQ(ClipTestReport(c.kind, u"Nup Combo", c.ctrl, c.text, ClipTestMargin(c.kind), c.extra, u"Text", 3),
                  c.fits);
        std::u16string out = Output();
        EXPECT_TRUE(Has(out, c.fits ? u"Ok      " : u"Check!! ")) << std::string(out.begin(), out.end());
        EXPECT_TRUE(Has(out, c.figures)) << std::string(out.begin(), out.end());
    }
}

TEST_F(ClipTestTest, ModesChooseLinesAndFigures)
{
    // Clears the output first, so the returned string is the whole output of one call. The control
    // is 100 pixels wide with no extra margin. For a button the limit is then 85: a text of 10
    // fits, one of 99 does not.
    auto line = [](int kind, int text, DWORD mode) {
        PdClearDebugOutput();
        ClipTestReport(kind, u"Nup Combo", 100, text, ClipTestMargin(kind), 0, u"A4", mode);
        return Output();
    };
    // Any other mode: every line, no figures.
    EXPECT_EQ(line(CLIPKIND_BUTTON, 10, 1), u"Ok      \"A4\"\n");
    EXPECT_EQ(line(CLIPKIND_BUTTON, 99, 1), u"Check!! \"A4\"\n");
    // An item line is indented and names the page's label. The button lines above leave the label
    // out although it is passed to them as well.
    EXPECT_EQ(line(CLIPKIND_COMBOITEM, 10, 1), u"Ok        Nup Combo -- \"A4\"\n");
    // 2: misfits only, no figures.
    EXPECT_EQ(line(CLIPKIND_BUTTON, 10, 2), u"");
    EXPECT_EQ(line(CLIPKIND_BUTTON, 99, 2), u"Check!! \"A4\"\n");
    // 3: everything with figures; 4: misfits with figures.
    EXPECT_EQ(line(CLIPKIND_BUTTON, 10, 3),
              u"Ok      \"A4\"        #[DisplayWidth: 85, CharWidth: 10, Ctrl: 100, Mrgn: 10, MrgnAdd: 0]#\n");
    EXPECT_EQ(line(CLIPKIND_BUTTON, 10, 4), u"");
    // A list item has 100 - 23 = 77 usable pixels. 95 % is 73.15, cut to 73, and 77 - 4 is 73 too.
    EXPECT_EQ(line(CLIPKIND_LISTITEM, 99, 4),
              u"Check!!   Nup Combo -- \"A4\"        #[DisplayWidth: 73, CharWidth: 99, Ctrl: 100, Mrgn: 23, "
              u"MrgnAdd: 0]#\n");
    PdClearDebugOutput();
    // The flag picks the opening or the closing line. No mode is passed, so the caller decides
    // whether the marks are wanted.
    ClipTestMarkDialog(u"Layout Tab", TRUE);
    ClipTestMarkDialog(u"Layout Tab", FALSE);
    EXPECT_EQ(Output(), u"********** Layout Tab Start  ********************\n"
                        u"********** Layout Tab Finish ********************\n");
}

TEST_F(ClipTestTest, ControlsAreMeasuredInTheirFontWithoutMnemonics)
{
    MakeControls();
    // The 1 means that the control was reported, not that its text fits: the combo box below also
    // returns 1 with a misfit among its items.
    EXPECT_EQ(ClipTestCtrlText(parent_, 101, CLIPKIND_BUTTON, NULL, 3), 1);
    std::u16string out = Output();
    // The width depends on the installed font, so the expected figures are built from a
    // measurement instead of being written down.
    int w = Measure(u"Save & Print");
    // Guards the comparison: if measuring failed and gave 0 on both sides, the figures would agree
    // without proving anything.
    ASSERT_GT(w, 20);
    std::string figures = "CharWidth: " + std::to_string(w) + ", Ctrl: 100, Mrgn: 10";
    EXPECT_TRUE(Has(out, u"\"Save & Print\"")) << std::string(out.begin(), out.end());
    EXPECT_TRUE(Has(out, std::u16string(figures.begin(), figures.end()).c_str()));
    // 85 is the limit of a 100-pixel button, so the expected verdict follows whatever width the
    // font gives.
    EXPECT_TRUE(Has(out, w <= 85 ? u"Ok      " : u"Check!! "));

    PdClearDebugOutput();
    EXPECT_EQ(ClipTestCtrlText(parent_, 102, CLIPKIND_STATIC, NULL, 3), 1);
    out = Output();
    std::string label = "CharWidth: " + std::to_string(Measure(u"Width")) + ", Ctrl: 60, Mrgn: 0";
    EXPECT_TRUE(Has(out, std::u16string(label.begin(), label.end()).c_str()));

    // Every item of the combo box, under the page's label.
    PdClearDebugOutput();
    // The box has no CBS_SORT, so the lines come in the order in which the items were added.
    EXPECT_EQ(ClipTestComboItems(parent_, 103, u"Nup Combo", 5, 1), 1);
    EXPECT_EQ(Output(), u"Ok        Nup Combo -- \"2up\"\nCheck!!   Nup Combo -- \"Sixteen pages on one sheet\"\n");

    // A hidden or missing control is not reported.
    PdClearDebugOutput();
    // Control 104 exists but is hidden, while 999 was never created. Both give 0 and leave the
    // output empty.
    EXPECT_EQ(ClipTestCtrlText(parent_, 104, CLIPKIND_STATIC, NULL, 1), 0);
    EXPECT_EQ(ClipTestListItems(parent_, 999, u"List", 0, 1), 0);
    EXPECT_EQ(Output(), u"");
}

TEST_F(ClipTestTest, SwitchNeedsThePrinterValueAndAllThreeLeftKeys)
{
    PdRegistryReset();
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"Clip", u"USB001", u"PD Driver", TRUE));
    HANDLE h = NULL;
    // Writing and deleting printer data needs a handle with administrative rights, which the
    // default access would not give.
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"Clip", &h, &pd));
    // Bit 0x80 marks a held key. The low bit in 0x81 is the toggle state and must not disturb the
    // check. With all keys held, a stored 0 and an absent value both leave the check off.
    struct Case {
        bool value;
        DWORD mode;
        BYTE shift, ctrl, alt;
        DWORD expect;
    } cases[] = {
        {true, 3, 0x80, 0x80, 0x80, 3}, {true, 1, 0x81, 0x80, 0x80, 1}, {true, 3, 0x80, 0x80, 0, 0},
        {true, 3, 0, 0x80, 0x80, 0},    {true, 0, 0x80, 0x80, 0x80, 0}, {false, 0, 0x80, 0x80, 0x80, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.shift + c.ctrl + c.alt);
        // Removes what the previous case stored, otherwise the case without a value would still
        // find one. On the first pass there is nothing to delete, so the result is not checked.
        DeletePrinterDataW(h, (LPWSTR)u"ClipTest");
        if (c.value) {
            ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"ClipTest", REG_DWORD, (LPBYTE)&c.mode, 4), (DWORD)ERROR_SUCCESS);
        }
        PdTestSetKeyState(VK_LSHIFT, c.shift);
        PdTestSetKeyState(VK_LCONTROL, c.ctrl);
        PdTestSetKeyState(VK_LMENU, c.alt);
        // The answer is the stored mode itself, not just yes or no, so it can be handed on to the
        // report functions.
        EXPECT_EQ(IsClipTestOn(NULL, h), c.expect);
    }
    // The handle is closed while its printer still exists, before the spooler is reset.
    ClosePrinter(h);
    PdSpoolReset();
    PdRegistryReset();
}

} // namespace
