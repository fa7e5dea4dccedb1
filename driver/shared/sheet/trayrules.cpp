// Tray media, binding-edge and print-position answers of the settings.
#include "pdbase.h"
#include "sheet/trayrules.h"
#include "devmode/sheetrules.h"
#include "feature/paperid.h"
#include "pdmodule.h"
#include <string.h>

namespace {

// Callers resolve the tray before comparing it with the automatic tray's id, so that a default
// source which is itself the automatic tray takes the automatic branch.
LONG ResolveTray(LONG nTray, const OEMDEV *p)
{
    return nTray == TRAY_DEFAULT_SOURCE ? p->nDefaultSource : nTray;
}

BOOL MediaPerTray(const FEATURESET *pfs)
{
    return pfs && pfs->caps.bMediaTypeDetail;
}

} // namespace

LONG GetAutoTrayId(void)
{
    const TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    // The scan ends at an empty keyword or at the table's last row, so a full table needs no end
    // row.
    for (int i = 0; i < TRAYKEYINFO_ROWS && t[i].szKeyword[0]; i++)
        if (strncmp(t[i].szKeyword, "InTrayAuto", sizeof t[i].szKeyword) == 0)
            return t[i].nTrayId;
    return OEMDEV_TRAY_AUTO;
}

const PTINFO *GetTrayMediaEntry(const OEMDEV *p, LONG nTray)
{
    nTray = ResolveTray(nTray, p);
    // Tested before the stored entries: a PTInfoEach entry holding the automatic id is never
    // returned.
    if (nTray == GetAutoTrayId())
        return &p->PTInfoAuto;
    for (int i = 0; i < OEMDEV_TRAYS; i++)
        if (p->PTInfoEach[i].nValue == nTray)
            return &p->PTInfoEach[i];
    return NULL;
}

SHORT GetTrayMediaType(const FEATURESET *pfs, LONG nTray, const OEMDEV *p)
{
    nTray = ResolveTray(nTray, p);
    // GetTrayMediaEntry would give PTInfoAuto on every model, so the automatic tray is decided
    // here: without media per tray its type is in nMediaType.
    if (nTray == GetAutoTrayId())
        return MediaPerTray(pfs) ? p->PTInfoAuto.nPaperType2 : p->nMediaType;
    const PTINFO *e = GetTrayMediaEntry(p, nTray);
    return e ? e->nPaperType2 : 0;
}

int GetTrayPaperTypeIndex(const FEATURESET *, LONG nTray, const OEMDEV *p)
{
    nTray = ResolveTray(nTray, p);
    // The result lies outside PTInfoEach, so a caller must test for it before using it as an
    // index.
    if (nTray == GetAutoTrayId())
        return TRAY_INDEX_NONE;
    for (int i = 0; i < OEMDEV_TRAYS; i++)
        if (p->PTInfoEach[i].nValue == nTray)
            return i;
    return TRAY_INDEX_NONE;
}

SHORT GetTrayMediaWeight(const FEATURESET *, LONG nTray, const OEMDEV *p)
{
    const PTINFO *e = GetTrayMediaEntry(p, nTray);
    return e ? e->nPaperWeight : 0;
}

SHORT GetTrayMediaColor(const FEATURESET *, LONG nTray, const OEMDEV *p)
{
    const PTINFO *e = GetTrayMediaEntry(p, nTray);
    return e ? e->nPaperColor : 0;
}

BYTE GetTrayPrePunched(const FEATURESET *, LONG nTray, const OEMDEV *p)
{
    const PTINFO *e = GetTrayMediaEntry(p, nTray);
    return e ? e->nPaperPrePunched : 0;
}

BOOL GetTrayMediaIndex(const FEATURESET *pfs, const OEMDEV *p, int *pIndex)
{
    // Cleared first so that each FALSE return leaves 0, which is also the first row's index: only
    // the return value tells the two apart.
    if (pIndex)
        *pIndex = 0;
    LONG type;
    if (MediaPerTray(pfs)) {
        const PTINFO *e = GetTrayMediaEntry(p, p->nDefaultSource);
        if (!e)
            return FALSE;
        type = e->nPaperType2;
    } else {
        // No tray is looked up here, so a default source without a stored entry does not fail on
        // these models.
        type = p->nMediaType;
    }
    int i = 0;
    for (const OPTROW240 *r = pfs ? pfs->pMediaType : NULL; r && r->szKeyword[0]; r++, i++)
        if (r->nId == type) {
            if (pIndex)
                *pIndex = i;
            return TRUE;
        }
    return FALSE;
}

int GetPageAutoBindingEdge(const FEATURESET *pfs, LONG nOutPaperId, int nOrientation, const OEMDEV *p)
{
    int sheet = nOrientation == OEMDEV_ORIENT_PORTRAIT ? 1 : 2;
    // Swaps 1 and 2: a portrait page (1) under bLayout is passed on as 2, a landscape page (2) as
    // 1.
    if (p->bLayout)
        sheet = 3 - sheet;
    return GetAutoBindingEdge(pfs, nOutPaperId, sheet, p);
}

BOOL IsLongEdgeBindingXL(const FEATURESET *pfs, int nOrientation, const OEMDEV *p)
{
    return IsLongEdgeBinding(pfs, nOrientation, p);
}

BOOL IsPrintPositionPaper(const FEATURESET *pfs, LONG nDocPaperId, LONG nOutPaperCode)
{
    LONG id = GetOutPaperId(pfs, nDocPaperId, nOutPaperCode);
    if (id == PAPERID_USER || IsCustomOrFormPaperId(id))
        return TRUE;
    const PAPERSIZEITEM *row = FindPaperRow(pfs, id);
    // Only a row whose bPrintPosition is 0 refuses; a paper without a row is allowed.
    return row ? row->bPrintPosition != 0 : TRUE;
}
