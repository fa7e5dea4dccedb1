// Columns and editable settings of the media-type information list.
#include "pdbase.h"
#include "paperdlg/mediatypelist.h"
#include "feature/featureset.h"
#include "pdmodule.h"
#include <string.h>

const char *const g_MediaColumnKeys[MEDIACOL_COUNT] = {
    "MediaTypeList_Tray",  "MediaTypeList_Size",  "MediaTypeList_Orient", "MediaTypeList_Type",
    "MediaTypeList_Weight", "MediaTypeList_Color", "MediaTypeList_Hole",
};

namespace {

struct MediaCaps {
    LONG nType, bWeight, bColor, bHole;
};

MediaCaps Caps()
{
    MediaCaps c = {0, 0, 0, 0};
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    if (pfs) {
        c.nType = pfs->caps.nDlg_MediaType;
        c.bWeight = pfs->caps.bMediaWeight;
        c.bColor = pfs->caps.bMediaColor;
        c.bHole = pfs->caps.bMediaPrePunched;
    }
    return c;
}

} // namespace

BOOL IsMediaColumnShown(int nColumn)
{
    MediaCaps c = Caps();
    switch (nColumn) {
    case MEDIACOL_TRAY:
    case MEDIACOL_SIZE:
    case MEDIACOL_ORIENT:
    case MEDIACOL_TYPE:
        return TRUE;
    case MEDIACOL_WEIGHT:
        return c.nType != 2 && c.nType != 3 && c.bWeight;
    case MEDIACOL_COLOR:
        return c.nType != 3 && c.bColor;
    case MEDIACOL_HOLE:
        return c.nType != 3 && c.bHole;
    default:
        return FALSE;
    }
}

BOOL IsMediaSettingShown(LPCSTR pszKey)
{
    MediaCaps c = Caps();
    if (c.nType < 1 || c.nType > 3 || !pszKey)
        return FALSE;
    if (!strcmp(pszKey, "MediaTypeList_Size") || !strcmp(pszKey, "MediaTypeList_Orient"))
        return FALSE;
    if (!strcmp(pszKey, "MediaTypeList_Weight"))
        return c.nType == 1 && c.bWeight;
    if (!strcmp(pszKey, "MediaTypeList_Color"))
        return c.nType != 3 && c.bColor;
    if (!strcmp(pszKey, "MediaTypeList_Hole"))
        return c.nType != 3 && c.bHole;
    return TRUE; // the type and any other key
}
