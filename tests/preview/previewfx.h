// What the preview tests share: the sample model made the module's own with
// the image and template modules loaded, a sheet record, the log of the
// bitmaps the previews load, and a Layout tab built on the page skeleton
// whose pane is the preview.
#pragma once
#include "dlgfixture.h"
#include "pageframe/pageskel.h"
#include "pageframe/preview.h"
#include "pages/pageflow.h"
#include "ui/dlgfont.h"
#include "../platform_common/uifixture.h"
#include <prsht.h>
#include <functional>

namespace pvtest {

// The bitmaps the module's previews drew on this thread since
// ClearPreviewBitmapsDrawn, as the previews note them.
inline std::vector<int> BitmapLog()
{
    std::vector<int> ids(PREVIEW_BITMAPS_KEPT);
    ids.resize((size_t)PreviewBitmapsDrawn(ids.data(), (int)ids.size()));
    return ids;
}

inline std::vector<BYTE> Bytes(const void *p, size_t n)
{
    return std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n);
}

extern const PAGEDEF kLayoutTab;
inline INT_PTR CALLBACK LayoutTabProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return RunPageProc(&kLayoutTab, h, m, w, l);
}

class PreviewTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        // The page-flow steps as the module's attach wires them.
        InstallPageFlowSteps();
        ClearPreviewBitmapsDrawn();
    }
    FEATURESET *Fs() { return PdModule()->Model.pFeatureSet; }
    std::unique_ptr<TestSheet> NewSheet()
    {
        std::unique_ptr<TestSheet> s(new TestSheet(model_));
        return s;
    }
    // A sheet of two Layout tabs over the sheet record; the script gets the
    // sheet window and the first tab.  The tabs are shown in the system's
    // GUI font, as the printer-interface module's sheet shows its pages.
    void RunSheet(TestSheet &sheet, std::function<void(HWND, HWND)> script)
    {
        PROPSHEETPAGEW pages[2] = {};
        const char16_t *titles[2] = {u"Layout", u"Layout 2"};
        std::vector<BYTE> tmpl(PdCopyTemplateGuiFont(dlgRes_, IDD_LAYOUTPAGE, NULL, 0));
        ASSERT_FALSE(tmpl.empty());
        ASSERT_EQ(PdCopyTemplateGuiFont(dlgRes_, IDD_LAYOUTPAGE, tmpl.data(), (DWORD)tmpl.size()), tmpl.size());
        for (int i = 0; i < 2; i++) {
            pages[i].dwSize = sizeof pages[i];
            pages[i].dwFlags = PSP_USETITLE | PSP_DLGINDIRECT;
            pages[i].hInstance = dlgRes_;
            pages[i].pResource = (LPCDLGTEMPLATEW)tmpl.data();
            pages[i].pszTitle = titles[i];
            pages[i].pfnDlgProc = LayoutTabProc;
            pages[i].lParam = (LPARAM)sheet.Sheet();
        }
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Printing Preferences";
        h.nPages = 2;
        h.ppsp = pages;
        static std::function<void(HWND, HWND)> *pending;
        pending = &script;
        static bool ran;
        ran = false;
        PdTestOnNextDialog(
            [](HWND hSheet, void *) {
                ran = true;
                (*pending)(hSheet, PropSheet_GetCurrentPageHwnd(hSheet));
            },
            nullptr);
        PropertySheetW(&h);
        EXPECT_TRUE(ran);
    }
    // The paper view of a record drawn into a canvas of w x h.
    void DrawPaper(TestSheet &sheet, uifx::Canvas &c, int w, int h)
    {
        RECT r = {0, 0, w, h};
        DrawPaperView(c.dc(), &r, &sheet.ctx);
    }
};

}  // namespace pvtest
