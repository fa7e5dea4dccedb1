// The module's context: its settings model.
#include "pdbase.h"
#include "pdmodule.h"

static PDMODULECTX s_Module;

namespace {
// The layers below the model read the maker name of this model.
struct MakerNameBinding {
    MakerNameBinding() { PdBindMakerName(s_Module.Model.szMakerName); }
} s_MakerNameBinding;
}

PDMODULECTX *PdModule(void)
{
    PdEnsureModel();
    return &s_Module;
}

void PdModuleAttach(HINSTANCE hModule, DWORD dwFlags)
{
    PdModuleKeepHandle(hModule);
    PdSetModelBuilder(NULL);
    InitModel(&s_Module.Model, (dwFlags & PDMODULE_UIRULES) != 0);
    s_Module.nModelRefs = 0;
    s_Module.wDefaultPaperId = 0xFFFF;
}

void PdModuleDetach(void)
{
    PdSetModelBuilder(NULL);
    FreeModel(&s_Module.Model);
    PdModuleKeepHandle(NULL);
    s_Module.nModelRefs = 0;
}
