// The maker name and the default paper of a print job without the model.
#include "pdbase.h"
#include "model/jobfacts.h"
#include "model/uitexts.h"
#include "feature/feature.h"
#include "feature/model.h"
#include "zpd/zpdfile.h"
#include "pdmodule.h"
#include <atomic>
#include <mutex>
#include <string.h>

namespace {

struct JobFacts {
    WCHAR szMaker[PDMODEL_MAKER_CCH];
    PFEATURESET pPapers; // the description's paper sizes alone
};
JobFacts s_Facts;
// Jobs that start together on threads of one process ask at once: one
// thread reads the facts while the others wait, and the flag says they are
// whole only once they are.
std::mutex s_factsLock;
std::atomic<bool> s_factsRead{false};

// The description beside the module, opened once for both facts; without
// it the built-in name and no papers, as the model has them then.
void FillJobFacts(void)
{
    MakerNameFromA(s_Facts.szMaker, PDMODEL_MAKER_NAME);
    ZPDFILE *f = OpenModuleZpdFile(PdModuleKeptHandle(), WSTR("PDDEVDEP.ZPD"));
    if (!f)
        return;
    ReadDescriptionMakerName(f, s_Facts.szMaker);
    s_Facts.pPapers = CreateFeatureSetOf(f, "PaperSize");
    CloseZpdFile(f);
}

void ReadJobFacts(void)
{
    if (s_factsRead.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(s_factsLock);
    if (s_factsRead.load(std::memory_order_relaxed))
        return;
    FillJobFacts();
    s_factsRead.store(true, std::memory_order_release);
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
    // At detach, with no other thread in the module: no lock (a reader
    // holds the lock while it opens the description, which takes the
    // loader's lock).
    FreeFeatureSet(s_Facts.pPapers);
    memset(&s_Facts, 0, sizeof s_Facts);
    s_factsRead.store(false, std::memory_order_release);
}
