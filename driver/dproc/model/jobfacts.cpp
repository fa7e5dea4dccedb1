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
    BOOL bRead;
    WCHAR szMaker[PDMODEL_MAKER_CCH];
    PFEATURESET pPapers; // the description's paper sizes alone
};
JobFacts s_Facts;

// The description beside the module, opened once for both facts; without
// it the built-in name and no papers, as the model has them then.
void ReadJobFacts(void)
{
    if (s_Facts.bRead)
        return;
    s_Facts.bRead = TRUE;
    MakerNameFromA(s_Facts.szMaker, PDMODEL_MAKER_NAME);
    ZPDFILE *f = OpenModuleZpdFile(PdModuleKeptHandle(), WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return;
    ReadDescriptionMakerName(f, s_Facts.szMaker);
    s_Facts.pPapers = CreateFeatureSetOf(f, "PaperSize");
    CloseZpdFile(f);
}

} // namespace

LPCWSTR JobMakerName(void)
{
    if (!PdModelPending())
        return PdModule()->Model.szMakerName;
    ReadJobFacts();
    return s_Facts.szMaker;
}

const FEATURESET *JobPaperFeatureSet(void)
{
    if (!PdModelPending())
        return PdModule()->Model.pFeatureSet;
    ReadJobFacts();
    return s_Facts.pPapers;
}

void FreeJobFacts(void)
{
    FreeFeatureSet(s_Facts.pPapers);
    memset(&s_Facts, 0, sizeof s_Facts);
}
