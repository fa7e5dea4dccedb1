// PDUIPROC's start-up and shut-down: the one place that knows every floor.
#include "pdbase.h"
#include "uiproc.h"
#include "model/uimodel.h"
#include "model/jobfacts.h"
#include "constraints/constrstart.h"
#include "pageframe/hints.h"
#include "pages/pageflow.h"
#include "wmdlg/wmdlg.h"
#include "settings/esdlg.h"
#include "pageframe/pageskel.h"
#include "pageframe/preview.h"
#include "copyprot/copyprot.h"
#include "stampdlg/dtfmtdlg.h"
#include "auth/cpstamps.h"
#include "pdmodule.h"

namespace {

LONG s_nModelBuilds;

// The rules WireConstrIconSteps adds, one per dialog.
void (*const kIconRuleSteps[])(void) = {
    RegisterBasicsPageConstrIcons, RegisterQualityPageConstrIcons, RegisterOverlayPageConstrIcons,
    RegisterConfigPageConstrIcons, RegisterWatermarkConstrIcons,  RegisterSaveEasySetConstrIcons,
    RegisterEditEasySetConstrIcons,
};
const int kIconRules = (int)(sizeof kIconRuleSteps / sizeof kIconRuleSteps[0]);

} // namespace

void WireCopyProtectSteps(void)
{
    g_pfnQueryDevStamps = QueryDevRegisteredStamps;
    g_pfnCopyProtectDateSample = CopyProtectDateSample;
    g_pfnCopyProtectDateDlg = OpenCopyProtectDateDlg;
}

void WireConstrIconSteps(void)
{
    for (void (*step)(void) : kIconRuleSteps)
        step();
}

void BuildUiProcModel(void)
{
    s_nModelBuilds++;
    PDMODULECTX *ctx = PdModule();
    // Without memory for the model the module answers from the built-in
    // contents of the settings model.
    ctx->pUi = CreateUiModel();
    if (ctx->pUi)
        BuildUiModel(PdModuleKeptHandle(), &ctx->Model, ctx->pUi);
}

LONG CountUiProcModelBuilds(void)
{
    return s_nModelBuilds;
}

BOOL UiProcAttach(void)
{
    // The model is built by the first call that reads it.  A print job
    // asks the module only for its driver version, maker name and default
    // paper (model/jobfacts.h, read here), so printing builds it only for a
    // job that prints a per-page list, whose check (SPRINST_CheckPerPageList)
    // reads the model's lists; the printer-interface core asks for that
    // outside the loader's lock.  Attach never fails.
    ReadJobFacts();
    PdSetModelBuilder(BuildUiProcModel);
    InstallPageFlowSteps();
    WireConstrIconSteps();
    WireCopyProtectSteps();
    return TRUE;
}

void UiProcDetach(void)
{
    // A model never asked for is not built to be freed.
    PdSetModelBuilder(NULL);
    FreeJobFacts();
    PDMODULECTX *ctx = PdModule();
    if (!ctx->pUi)
        return;
    FreeStopIconTables();
    FreeUiModelTables(&ctx->Model, ctx->pUi);
    FreeUiModel(ctx->pUi);
    ctx->pUi = NULL;
}

int ListUiProcSeams(UIPROCSEAM *pOut, int nMax)
{
    const PAGEFLOWSTEPS &f = g_PageFlowSteps;
    const UIPROCSEAM all[] = {
        {"page flow: EasySet control step", f.pfnEasySetControlProc != NULL, NULL},
        {"page flow: preview pane messages", f.pfnHandlePreviewPaneMsg != NULL, NULL},
        {"page flow: authentication warning", f.pfnWarnUserAuthNotSet != NULL, NULL},
        {"page flow: EasySet untitled", f.pfnSetEasySetUntitled != NULL, NULL},
        {"page flow: preview pane drawing", f.pfnDrawPreviewPane != NULL, NULL},
        {"page flow: settings icon panel", f.pfnDrawSettingIconPanel != NULL, NULL},
        {"page flow: device header/footer read", f.pfnLoadDevHeaderFooter != NULL, NULL},
        {"constraint icon rules of the dialogs", CountConstrIconRules() == kIconRules, NULL},
        {"copy protect: device stamps", g_pfnQueryDevStamps != NULL, NULL},
        {"copy protect: date sample", g_pfnCopyProtectDateSample != NULL, NULL},
        {"copy protect: date format dialog", g_pfnCopyProtectDateDlg != NULL, NULL},
        {"EasySet file dialog", g_pfnEasySetFileDialog != NULL, NULL},
    };
    const int n = (int)(sizeof all / sizeof all[0]);
    if (!pOut)
        return n;
    int k = 0;
    for (; k < n && k < nMax; k++)
        pOut[k] = all[k];
    return k;
}
