// The renderer's description context: PDDEVDEP.ZPD beside the module, read
// once per process into the module's model and shared by every PDEV while
// references remain; the colour-setting command groups per PDEV; the flags
// of the feature set.
#include "pdbase.h"
#include "control/xlcontrol.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "zpd/zpdfile.h"
#include "feature/feature.h"
#include "devmode/defoemdev.h"
#include "devmode/installed.h"
#include "cipher/uicipher.h"
#include "iface/pduiproc_iface.h"

#include <mutex>
#include <string.h>

namespace {

// Building, counting and freeing the context happen under this lock, so two
// PDEVs enabled or disabled at once on two threads count and build once.
// A build opens the description and asks PDUIPROC (which loads it), so the
// lock is held across calls into the loader: attach and detach, which run
// under the loader's lock, never take it (base/pdmodbase.cpp: the order of
// the locks); they have the module to themselves.
std::mutex g_descLock;

const WCHAR kDescription[] = WSTR("PDDEVDEP.ZPD");
// The default input paper keyword from PDUIPROC; FALSE when there is none
// (no module, no export, or the answer 0).
bool GetDefaultInPaperKey(CHAR *pszOut, unsigned cb)
{
    // Loaded for this call only.
    PdSiblingCall<PduiprocApi> uiproc(PdModuleHandle());
    bool ok = false;
    if (PFN_Prc_GetDefaultInPaperKey pfn = uiproc ? uiproc->Prc_GetDefaultInPaperKey : NULL) {
        memset(pszOut, 0, cb);
        ok = pfn(pszOut, cb) != 0 && pszOut[0];
        pszOut[cb - 1] = 0;
    }
    return ok;
}

// Frees what a build made and puts the built-in contents back.
void DropModelTables(PDMODULECTX *m)
{
    BOOL ui = m->Model.bUiRules;
    FreeModel(&m->Model);
    InitModel(&m->Model, ui);
    m->wDefaultPaperId = 0xFFFF;
}

// Builds the context from the description; the last error tells why not.
bool BuildContext(PDMODULECTX *m)
{
    ZPDFILE *f = OpenModuleZpdFile(PdModuleHandle(), kDescription);
    if (!f) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    bool ok = false;
    m->Model.pFeatureSet = CreateFeatureSet(f, &m->Model);
    if (m->Model.pFeatureSet) {
        CHAR key[32];
        bool haveKey = GetDefaultInPaperKey(key, sizeof key);
        LONG id = 0;
        if (GetZpdPaperSizeRecord(f, haveKey ? key : NULL, &id, NULL))
            m->wDefaultPaperId = (WORD)id;
        // The default record's papers, as the pages' template has them: a
        // job's custom paper or form that is gone becomes that paper.
        SetDefaultPapersFromZpd(f, haveKey ? key : NULL, &m->Model.Template);
        m->Model.pDevOptionTable = CreateDevOptionTable(f, m->Model.pFeatureSet, &m->Model.DefaultDevOption);
        m->Model.pUnits = CreateInstalledUnits(f);
        ok = m->Model.pDevOptionTable != NULL;
    }
    if (ok) {
        ReadVendorName(f, m->Model.szMakerName, ARRAYSIZE(m->Model.szMakerName));
        LoadUIEncryptionInfo(f);
    } else {
        DropModelTables(m);
        SetLastError(ERROR_BAD_FORMAT);
    }
    CloseZpdFile(f);
    return ok;
}

// Counts a reference, building the context for the first one.
BOOL TakeDescriptionRef(PDMODULECTX *m)
{
    if (m->nModelRefs > 0 && m->Model.pFeatureSet) {
        ++m->nModelRefs;
        return TRUE;
    }
    if (!BuildContext(m))
        return FALSE;
    m->nModelRefs = 1;
    return TRUE;
}

void DropDescriptionRef(PDMODULECTX *m)
{
    if (m->nModelRefs <= 0)
        return;
    if (--m->nModelRefs == 0)
        DropModelTables(m);
}

}  // namespace

BOOL AddDescriptionRef(void)
{
    std::lock_guard<std::mutex> lock(g_descLock);
    return TakeDescriptionRef(PdModule());
}

void ReleaseDescriptionRef(void)
{
    std::lock_guard<std::mutex> lock(g_descLock);
    DropDescriptionRef(PdModule());
}

BOOL AttachDescriptionRef(void)
{
    return TakeDescriptionRef(PdModule());
}

void DetachDescriptionRef(void)
{
    DropDescriptionRef(PdModule());
}

LONG GetDescriptionRefCount(void)
{
    std::lock_guard<std::mutex> lock(g_descLock);
    return PdModule()->nModelRefs;
}

FEATURESET *DescFeatureSet(void) { return PdModule()->Model.pFeatureSet; }

const TRAYKEYINFO *DescTrayKeyInfo(void)
{
    PDMODULECTX *m = PdModule();
    return m->Model.pFeatureSet ? m->Model.TrayKeyInfo : NULL;
}
DEVOPTIONITEM *DescDevOptionTable(void) { return PdModule()->Model.pDevOptionTable; }
WORD DescDefaultPaperId(void) { return PdModule()->wDefaultPaperId; }
LPCWSTR DescVendorName(void) { return PdModule()->Model.szMakerName; }

void ReadVendorName(ZPDFILE *pFile, LPWSTR pszOut, DWORD cchOut)
{
    ZPDSECT s;
    ZPDINDEX pairs;
    if (!cchOut || !OpenZpdSection(pFile, "RegistryKeySetting", &s) || !ReadZpdPairIndex(pFile, &s, &pairs))
        return;
    ZPDLONGPAIR p;
    for (DWORD i = 0; i < pairs.dwCount && ReadZpdLongPair(pFile, &pairs, i, &p); i++) {
        if (!PdNameEqualI(p.szKey, "VendorName"))
            continue;
        // The value in the ANSI code page, at most 127 characters.
        memset(pszOut, 0, cchOut * sizeof(WCHAR));
        CHAR v[128];
        PdCopyText(v, sizeof v, p.szValue, sizeof p.szValue);
        DWORD cch = cchOut - 1 < 127 ? cchOut - 1 : 127;
        int n = MultiByteToWideChar(CP_ACP, 0, v, -1, pszOut, (int)cch + 1);
        if (n <= 0)
            MultiByteToWideChar(CP_ACP, 0, v, (int)PdTextLen(v, cch), pszOut, (int)cch);
        pszOut[cch] = 0;
    }
}

// ---- colour-setting command groups -----------------------------------------------

COLORCMDGROUP *ReadColorSettingCommands(ZPDFILE *pFile)
{
    ZPDSECT s;
    if (!pFile || !OpenZpdSection(pFile, "ColorSettingCommand", &s))
        return NULL;
    DWORD count = s.idx.dwCount;
    if (count > 0x10000)
        return NULL;
    COLORCMDGROUP *g = (COLORCMDGROUP *)GlobalAlloc(GPTR, ((SIZE_T)count + 1) * sizeof(COLORCMDGROUP));
    if (!g)
        return NULL;
    DWORD n = 0;
    for (DWORD i = 0; i < count; i++) {
        DWORD off;
        ZPDCOLORCMDREC rec;
        if (!ReadZpdRecordOffset(pFile, &s.idx, i, &off) || !ReadZpdBlock(pFile, off, sizeof rec, &rec))
            break;
        COLORCMDGROUP &grp = g[n++];
        PdCopyText(grp.szName, sizeof grp.szName, rec.szName, sizeof rec.szName);
        if (rec.dwCount > 0x10000)
            continue;
        grp.pPairs = (COLORCMDPAIR *)GlobalAlloc(GPTR, ((SIZE_T)rec.dwCount + 1) * sizeof(COLORCMDPAIR));
        if (!grp.pPairs)
            continue;
        for (DWORD k = 0, j = 0; k < rec.dwCount; k++) {
            ZPDPAIR pr;
            if (!ReadZpdBlock(pFile, rec.dwPairs + k * (DWORD)sizeof(ZPDPAIR), sizeof pr, &pr))
                break;
            PdCopyText(grp.pPairs[j].szName, sizeof grp.pPairs[j].szName, pr.szKey, sizeof pr.szKey);
            PdCopyText(grp.pPairs[j].szValue, sizeof grp.pPairs[j].szValue, pr.szValue, sizeof pr.szValue);
            ++j;
        }
    }
    return g;
}

void FreeColorCmdGroups(COLORCMDGROUP *pGroups)
{
    if (!pGroups)
        return;
    for (COLORCMDGROUP *g = pGroups; g->szName[0]; ++g)
        GlobalFree(g->pPairs);
    GlobalFree(pGroups);
}

void LoadColorSettingCommands(XLPDEV *pdev)
{
    FreeColorSettingCommands(pdev);
    ZPDFILE *f = OpenModuleZpdFile(PdModuleHandle(), kDescription);
    if (!f)
        return;
    pdev->pColorGroups = (struct _COLORCMDGROUP *)ReadColorSettingCommands(f);
    CloseZpdFile(f);
}

void FreeColorSettingCommands(XLPDEV *pdev)
{
    FreeColorCmdGroups((COLORCMDGROUP *)pdev->pColorGroups);
    pdev->pColorGroups = NULL;
}

// ---- flags of the feature set -------------------------------------------------------

BOOL FeatureSetFlag(const FEATURESET *pfs, UINT selector)
{
    selector &= 0xFF;
    if (selector > 8)
        return TRUE;
    if (!pfs)
        return FALSE;
    const FEATURECAPS &c = pfs->caps;
    switch (selector) {
    case 0: return c.bBookletPrint != 0;        // "BookletPrint" is "Driver"
    case 1: return c.bImageShiftPrint != 0;
    case 2: return c.bFCoverPrint != 0;
    case 3: return c.bBCoverPrint != 0;
    case 4: return c.bOHPPrint != 0;
    case 5: return c.bSeparatePagePrintDriver != 0;
    case 6: return c.bAccountTrackSetting != 0;
    case 7: return c.bMultiDepartmentMng != 0;
    default: return c.bSeparatePagePrint != 0;  // enabled, not "Disable"
    }
}

BOOL GetFeatureSetFlag(UINT selector)
{
    return FeatureSetFlag(DescFeatureSet(), selector);
}

BOOL IsDriverBooklet(const XLPDEV *pdev)
{
    return PdevOem(pdev)->nDuplex == OEMDEV_DUPLEX_BOOKLET && FeatureSetFlag(pdev->pRun->pFeatureSet, 0);
}

BOOL IsCellLayout(const XLPDEV *pdev)
{
    return GetNupLayout(PdevOem(pdev)) != 0 || IsDriverBooklet(pdev);
}

BOOL IsDriverFrontCover(const XLPDEV *pdev)
{
    return PdevOem(pdev)->bFrontCover && FeatureSetFlag(pdev->pRun->pFeatureSet, 2);
}

BOOL IsDriverBackCover(const XLPDEV *pdev)
{
    return PdevOem(pdev)->bBackCover && FeatureSetFlag(pdev->pRun->pFeatureSet, 3);
}

BOOL IsDevOptionSelected(const DEVOPTION *pDevOption, LPCSTR pszOption, LPCSTR pszChoice)
{
    return IsDevOptionChoice(pDevOption, DescDevOptionTable(), pszOption, pszChoice);
}
