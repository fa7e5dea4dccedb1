// The preset group at the top right of every document page: the presets of
// the printer in combo IDC_EASYSETLIST with the current one selected, Save only for
// "Untitled" settings, a preset chosen by the person applied and handed
// back in the DEVMODE.
#include "drawnpixels.h"
#include "prefsheet.h"
#include "devmode/oemdev.h"
#include "res/pdresid.h"

#include <commctrl.h>
#include <gtest/gtest.h>

namespace presetgroup_test {

std::vector<std::u16string> ComboTexts(HWND combo)
{
    std::vector<std::u16string> out;
    LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; i++) {
        WCHAR buf[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)buf);
        out.push_back((const char16_t *)buf);
    }
    return out;
}

class PresetGroup : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(prefsheet::InstallSamplePrinter()); }
    void TearDown() override { PdSpoolReset(); }
    // The printer's settings (the printer is initialised with its factory
    // presets when its first sheet opens) marked as belonging to no preset.
    std::vector<BYTE> UntitledDevMode()
    {
        prefsheet::Result first =
            prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        if (first.rc != IDOK)
            return {};
        OEMDEVMODE *dm = (OEMDEVMODE *)first.devmode.data();
        dm->oem.nEasySetKind = 3;
        SetOEMDevChecksum(&dm->oem);
        return first.devmode;
    }
};

void NameThePreset(HWND dlg, void *)
{
    SetFocus(GetDlgItem(dlg, IDC_SAVEEASY_NAME_EDIT));
    PdTestType((LPCWSTR)u"Proofs");
    SetFocus(GetDlgItem(dlg, IDC_COMMENT));
    PdTestType((LPCWSTR)u"draft copies for the team");
    PdTestClickControl(GetDlgItem(dlg, IDOK));
}

// Settings that belong to no preset show "Untitled" after the presets, and
// only then may they be saved; the person picks the Default preset with the
// keyboard, and OK hands back a DEVMODE marked with it.
TEST_F(PresetGroup, UntitledSettingsAndTheDefaultPresetChosen)
{
    std::vector<BYTE> in = UntitledDevMode();
    ASSERT_FALSE(in.empty());

    std::vector<std::u16string> texts;
    LRESULT selBefore = -1;
    BOOL saveBefore = FALSE, saveAfter = TRUE;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            HWND combo = GetDlgItem(page, IDC_EASYSETLIST);
            texts = ComboTexts(combo);
            selBefore = SendMessageW(combo, CB_GETCURSEL, 0, 0);
            saveBefore = IsWindowEnabled(GetDlgItem(page, IDC_EASYSETSAVE));
            EXPECT_TRUE(PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/presetgroup.png"));
            SetFocus(combo);
            PdTestKey(VK_HOME, 0);
            EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
            saveAfter = IsWindowEnabled(GetDlgItem(page, IDC_EASYSETSAVE));
            PdTestSheetPressButton(sheet, IDOK);
        },
        &in);
    ASSERT_EQ(r.rc, IDOK);
    // Default, the factory presets of the initialisation, then "Untitled".
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], u"Default");
    EXPECT_EQ(texts[5], u"Untitled");
    EXPECT_EQ(selBefore, 5);
    EXPECT_TRUE(saveBefore);
    EXPECT_FALSE(saveAfter);
    const OEMDEV *o = &((const OEMDEVMODE *)r.devmode.data())->oem;
    EXPECT_EQ(o->nEasySetKind, 0);
    EXPECT_EQ(o->szEasySetName[0], 0);
}

// Save stores the untitled settings as a preset that becomes current; in
// the dropped list its comment shows beside the list, and goes when the
// list closes.
TEST_F(PresetGroup, SavedPresetShowsItsCommentInTheDroppedList)
{
    std::vector<BYTE> in = UntitledDevMode();
    ASSERT_FALSE(in.empty());
    std::vector<std::u16string> texts;
    std::u16string tip;
    bool tipAfterClose = true;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            PdTestOnNextDialog(NameThePreset, nullptr);
            PdTestClickControl(GetDlgItem(page, IDC_EASYSETSAVE));
            HWND combo = GetDlgItem(page, IDC_EASYSETLIST);
            texts = ComboTexts(combo);
            SetFocus(combo);
            PdTestKey(VK_F4, 0);  // drop the list
            PdTestAdvanceClock(150);
            PdTestPump();
            HWND t = prefsheet::VisibleTip();
            if (t) {
                WCHAR buf[300] = {};
                TTTOOLINFOW ti = {};
                ti.cbSize = sizeof ti;
                ti.hwnd = page;
                ti.uId = (UINT_PTR)page;
                ti.lpszText = buf;
                SendMessageW(t, TTM_GETTEXTW, 300, (LPARAM)&ti);
                tip = (const char16_t *)buf;
                PdTestCaptureWindow(sheet, PAGES_PICTURE_DIR "/presetgroup_tip.png");
            }
            PdTestKey(VK_ESCAPE, 0);
            PdTestAdvanceClock(150);
            PdTestPump();
            tipAfterClose = prefsheet::VisibleTip() != nullptr;
            PdTestSheetPressButton(sheet, IDOK);
        },
        &in);
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[5], u"Proofs");
    EXPECT_EQ(tip, u"draft copies for the team");
    EXPECT_FALSE(tipAfterClose);
    const OEMDEV *o = &((const OEMDEVMODE *)r.devmode.data())->oem;
    // The printer's administrator stores it for everybody (a shared preset).
    EXPECT_EQ(o->nEasySetKind, 1);
    EXPECT_EQ(std::u16string((const char16_t *)o->szEasySetName), u"Proofs");
}

// A setting changed on a page makes the settings "Untitled": the combo says
// so, Save is offered, and the DEVMODE handed back belongs to no preset.
TEST_F(PresetGroup, AChangedSettingMakesTheSettingsUntitled)
{
    std::u16string shown;
    BOOL save = FALSE;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(page, nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
        HWND combo = GetDlgItem(page, IDC_EASYSETLIST);
        std::vector<std::u16string> texts = ComboTexts(combo);
        LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (sel >= 0 && (size_t)sel < texts.size())
            shown = texts[(size_t)sel];
        save = IsWindowEnabled(GetDlgItem(page, IDC_EASYSETSAVE));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(shown, u"Untitled");
    EXPECT_TRUE(save);
    const OEMDEV *o = &((const OEMDEVMODE *)r.devmode.data())->oem;
    EXPECT_EQ(o->nEasySetKind, 3);
    EXPECT_EQ(o->szEasySetName[0], 0);
}

// 32-bit pixels of a bitmap `w` x `h` that `draw` paints, on white.
template <class F>
std::vector<uint32_t> Pixels(int w, int h, F draw)
{
    std::vector<uint32_t> out = drawnpixels::Pixels(w, h, draw);
    for (auto &p : out)
        p &= 0xFFFFFF;
    return out;
}

// The closed preset combo of every document page shows the preset's
// shared/personal mark before its name: the 16 x 16 mark drawn from the
// image module's mark strip (mask, then image) where the row starts.
TEST_F(PresetGroup, ClosedPresetComboShowsTheSharingMarkOnEveryPage)
{
    HMODULE img = LoadLibraryW((LPCWSTR)u"PDIMGRES.DLL");
    ASSERT_NE(img, nullptr);
    HBITMAP marks = LoadBitmapW(img, MAKEINTRESOURCEW(482));
    HBITMAP masks = LoadBitmapW(img, MAKEINTRESOURCEW(483));
    ASSERT_TRUE(marks && masks);
    std::vector<std::vector<uint32_t>> rows;
    for (int row = 0; row < 2; row++)
        rows.push_back(Pixels(16, 16, [&](HDC dc) {
            HDC src = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(src, masks);
            BitBlt(dc, 0, 0, 16, 16, src, 0, row * 16, SRCAND);
            SelectObject(src, marks);
            BitBlt(dc, 0, 0, 16, 16, src, 0, row * 16, SRCINVERT);
            SelectObject(src, old);
            DeleteDC(src);
        }));
    EXPECT_NE(rows[0], rows[1]);
    int pages = 0;
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            HWND combo = page ? GetDlgItem(page, IDC_EASYSETLIST) : nullptr;
            if (!combo || !IsWindowVisible(combo))
                continue;
            SCOPED_TRACE(std::string(title.begin(), title.end()));
            ++pages;
            int cur = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
            ASSERT_GE(cur, 0);
            RECT field = {};
            GetClientRect(combo, &field);
            const int w = field.right - 4 - 17, h = (int)SendMessageW(combo, CB_GETITEMHEIGHT, (WPARAM)-1, 0);
            // The field as the combo has it drawn: its owner draws the chosen row.
            std::vector<uint32_t> px = Pixels(w, h, [&](HDC dc) {
                DRAWITEMSTRUCT dis = {};
                dis.CtlType = ODT_COMBOBOX;
                dis.CtlID = IDC_EASYSETLIST;
                dis.itemID = (UINT)cur;
                dis.itemAction = ODA_DRAWENTIRE;
                dis.itemState = ODS_COMBOBOXEDIT;
                dis.hwndItem = combo;
                dis.hDC = dc;
                dis.rcItem = {0, 0, w, h};
                dis.itemData = (ULONG_PTR)SendMessageW(combo, CB_GETITEMDATA, (WPARAM)cur, 0);
                SendMessageW(page, WM_DRAWITEM, IDC_EASYSETLIST, (LPARAM)&dis);
            });
            const int x0 = LOWORD(GetDialogBaseUnits()) / 2, y0 = (h - 16) / 2;
            std::vector<uint32_t> mark;
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    mark.push_back(px[(size_t)(y0 + y) * w + x0 + x]);
            EXPECT_TRUE(mark == rows[0] || mark == rows[1]) << "no sharing mark where the row starts";
        }
    });
    EXPECT_TRUE(r.scriptRan);
    EXPECT_GE(pages, 7);
    DeleteObject(marks);
    DeleteObject(masks);
    FreeLibrary(img);
}

}  // namespace presetgroup_test
