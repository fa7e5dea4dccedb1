// The maker name and the default paper of a print job without the model.
#include "pdbase.h"
#include "model/jobfacts.h"
#include "model/uitexts.h"
#include "feature/feature.h"
#include "feature/model.h"
#include "zpd/zpdfile.h"
#include "pdmodule.h"
#include <string.h>

namespace {

struct JobFacts {
    WCHAR szMaker[PDMODEL_MAKER_CCH];
    PFEATURESET pPapers; // the description's paper sizes alone
};
// Read by attach, before any thread can ask, and read-only until detach: no
// lock.  The renderer asks for them from its own attach, under the loader's
// lock, while another thread may be inside this module holding a lock
// across a call into the loader; read at the first question under a lock
// of their own, they would make that thread and the renderer wait for each
// other (base/pdmodbase.cpp: the order of the locks).
JobFacts s_Facts;

} // namespace

void ReadJobFacts(void)
{
    // The description beside the module, opened once for both facts;
    // without it the built-in name and no papers, as the model has them
    // then.
    memset(&s_Facts, 0, sizeof s_Facts);
    MakerNameFromA(s_Facts.szMaker, PDMODEL_MAKER_NAME);
    ZPDFILE *f = OpenModuleZpdFile(PdModuleKeptHandle(), WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return;
    ReadDescriptionMakerName(f, s_Facts.szMaker);
    s_Facts.pPapers = CreateFeatureSetOf(f, "PaperSize");
    CloseZpdFile(f);
}

LPCWSTR JobMakerName(void)
{
    if (!PdModelPending())
        return PdModule()->Model.szMakerName;
    return s_Facts.szMaker;
}

const FEATURESET *JobPaperFeatureSet(void)
{
    if (!PdModelPending())
        return PdModule()->Model.pFeatureSet;
    return s_Facts.pPapers;
}

void FreeJobFacts(void)
{
    FreeFeatureSet(s_Facts.pPapers);
    memset(&s_Facts, 0, sizeof s_Facts);
}
