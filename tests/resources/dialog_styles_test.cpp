// The optional window styles of the modal templates: a dialog whose
// template carries WS_VISIBLE and one without it both open through
// DialogBoxParamW; the dialog procedure gets WM_INITDIALOG while the dialog
// is still hidden and unpainted, and the dialog is shown before the person
// can act on it.
#include <windows.h>

#include "pdplat/testapi.h"
#include "res/pdresid.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Template ids that data/rdlg/dialog-styles.txt gives WS_VISIBLE.
std::vector<int> VisibleTemplates()
{
    std::vector<int> visible;
    std::ifstream in(PD_STYLES_FILE);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream s(line);
        int id = 0;
        if (!(s >> id)) continue;
        if (line.find("WS_VISIBLE") != std::string::npos) visible.push_back(id);
    }
    return visible;
}

struct Seen {
    bool initDialog = false;
    bool visibleAtInit = true;
    bool paintedBeforeInit = false;
    bool visibleWhenIdle = false;
    bool shownAfterInit = false;
};

Seen* g_seen = nullptr;

INT_PTR CALLBACK Recorder(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        g_seen->initDialog = true;
        g_seen->visibleAtInit = IsWindowVisible(dlg) != FALSE;
        return TRUE;
    case WM_SHOWWINDOW:
        if (wp) g_seen->shownAfterInit = g_seen->initDialog;
        return FALSE;
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NCPAINT:
        if (!g_seen->initDialog) g_seen->paintedBeforeInit = true;
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void CancelWhenIdle(HWND dlg, void* context)
{
    static_cast<Seen*>(context)->visibleWhenIdle = IsWindowVisible(dlg) != FALSE;
    PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
}

class DialogStyles : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        mod = LoadLibraryW(u"PDDLGRES.DLL");
        ASSERT_NE(mod, nullptr);
        PdTestDialogReset();
    }
    void TearDown() override
    {
        PdTestDialogReset();
        if (mod) FreeLibrary(mod);
    }
    Seen Open(int id)
    {
        Seen seen;
        g_seen = &seen;
        PdTestOnNextDialog(CancelWhenIdle, &seen);
        INT_PTR r = DialogBoxParamW(mod, MAKEINTRESOURCEW(id), nullptr, Recorder, 0);
        g_seen = nullptr;
        EXPECT_EQ(r, IDCANCEL) << "template " << id;
        return seen;
    }
    HMODULE mod = nullptr;
};

TEST_F(DialogStyles, VisibleAndHiddenTemplatesInitialiseBeforeTheyShow)
{
    std::vector<int> visible = VisibleTemplates();
    ASSERT_FALSE(visible.empty());
    // every dialog that carries WS_VISIBLE, and one that does not
    std::vector<int> ids = visible;
    ids.push_back(IDD_LISTNAMEEDIT);
    for (int id : ids) {
        SCOPED_TRACE("template " + std::to_string(id));
        HRSRC rs = FindResourceW(mod, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
        ASSERT_NE(rs, nullptr);
        DWORD style = *static_cast<const DWORD*>(LockResource(LoadResource(mod, rs)));
        bool listed = id != IDD_LISTNAMEEDIT;
        EXPECT_EQ((style & WS_VISIBLE) != 0, listed);
        Seen seen = Open(id);
        EXPECT_TRUE(seen.initDialog);
        EXPECT_FALSE(seen.visibleAtInit);
        EXPECT_FALSE(seen.paintedBeforeInit);
        EXPECT_TRUE(seen.shownAfterInit);
        EXPECT_TRUE(seen.visibleWhenIdle);
    }
}

}  // namespace
