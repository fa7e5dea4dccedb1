// The module's model as the start-up builds it from the sample description,
// made the module's own for the test (the functions under test read the
// module's context), with the template and image modules loaded.
#pragma once
#include "uifixture.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_kernel.h"

class PageFrameTest : public UiModelTest {
protected:
    void SetUp() override
    {
        UiModelTest::SetUp();
        LoadSample();
        PdSetDriverDir(PD_BIN_DIR);
        dlgRes_ = LoadLibraryW(u"PDDLGRES.DLL");
        ASSERT_NE(dlgRes_, nullptr);
        ui_->hImgRes = LoadLibraryW(u"PDIMGRES.DLL");
        ui_->hDlgRes = dlgRes_;
        saved_ = PdModule()->pUi;
        PdModule()->pUi = ui_;
        PdMessageBoxReset();
        PdTestDialogReset();
    }
    void TearDown() override
    {
        PdModule()->pUi = saved_;
        if (ui_->hImgRes)
            FreeLibrary(ui_->hImgRes);
        ui_->hImgRes = NULL;
        ui_->hDlgRes = NULL;
        if (dlgRes_)
            FreeLibrary(dlgRes_);
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
        PdMessageBoxReset();
        PdTestDialogReset();
        UiModelTest::TearDown();
    }
    static std::u16string TextOf(HWND h)
    {
        WCHAR buf[300] = {};
        GetWindowTextW(h, buf, 300);
        return buf;
    }
    static std::u16string ItemText(HWND hDlg, int id) { return TextOf(GetDlgItem(hDlg, id)); }

    HMODULE dlgRes_ = nullptr;
    struct tagPDUIMODEL *saved_ = nullptr;
};
