// PDUIPROC's start-up and shut-down: the one place that knows every floor.
#include "pdbase.h"
#include "uiproc.h"
#include "model/uimodel.h"
#include "constraints/constrstart.h"
#include "pageframe/hints.h"
#include "pages/pageflow.h"
#include "wmdlg/wmdlg.h"
#include "settings/esdlg.h"
#include "pdmodule.h"

void WireConstrIconSteps(void)
{
    RegisterBasicsPageConstrIcons();
    RegisterQualityPageConstrIcons();
    RegisterOverlayPageConstrIcons();
    RegisterConfigPageConstrIcons();
    RegisterWatermarkConstrIcons();
    RegisterSaveEasySetConstrIcons();
    RegisterEditEasySetConstrIcons();
}

BOOL UiProcAttach(void)
{
    PDMODULECTX *ctx = PdModule();
    // Without memory for the model the module answers from the built-in
    // contents of the settings model; attach never fails.
    ctx->pUi = CreateUiModel();
    if (ctx->pUi)
        BuildUiModel(PdModuleKeptHandle(), &ctx->Model, ctx->pUi);
    InstallPageFlowSteps();
    WireConstrIconSteps();
    return TRUE;
}

void UiProcDetach(void)
{
    PDMODULECTX *ctx = PdModule();
    if (!ctx->pUi)
        return;
    FreeStopIconTables();
    FreeUiModelTables(&ctx->Model, ctx->pUi);
    FreeUiModel(ctx->pUi);
    ctx->pUi = NULL;
}
