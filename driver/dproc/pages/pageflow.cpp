/*
 * Fills the g_PageFlowSteps table with the preset, missing-user and device header/footer
 * functions, after the preview steps are installed, so that page code reaches them through
 * pointers.
 */
#include "pdbase.h"
#include "pages/pageflow.h"
#include "pageframe/pageskel.h"
#include "pageframe/preview.h"
#include "auth/authwarn.h"
#include "auth/devhf.h"
#include "settings/escontrol.h"

namespace {

// Adapter for the table: the result of EasySetControlProc is dropped and the step answers 0.
INT_PTR EasySetStep(HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    EasySetControlProc(hPage, uMsg, wParam, lParam);
    return 0;
}

} // namespace

void InstallPageFlowSteps(void)
{
    InstallPreviewSteps();
    g_PageFlowSteps.pfnWarnUserAuthNotSet = WarnUserAuthNotSet;
    g_PageFlowSteps.pfnEasySetControlProc = EasySetStep;
    g_PageFlowSteps.pfnSetEasySetUntitled = SetEasySetUntitled;
    g_PageFlowSteps.pfnLoadDevHeaderFooter = LoadDevHeaderFooterSetting;
}
