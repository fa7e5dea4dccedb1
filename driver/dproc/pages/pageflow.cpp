#include "pdbase.h"
#include "pages/pageflow.h"
#include "pageframe/pageskel.h"
#include "pageframe/preview.h"
#include "auth/authwarn.h"

void InstallPageFlowSteps(void)
{
    InstallPreviewSteps();
    g_PageFlowSteps.pfnWarnUserAuthNotSet = WarnUserAuthNotSet;
}
