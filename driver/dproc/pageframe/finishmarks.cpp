// The staple and punch positions marked by the binding edge.
#include "pdbase.h"
#include "pageframe/finishmarks.h"
#include "devmode/sheetrules.h"
#include "model/uibuiltin.h"
#include "pdmodule.h"
#include <string.h>

namespace {

// ORs the edge's remap flag of the built-in table into every row whose
// keyword the table knows.
void MarkRows(POPTROW288 rows, const PositionDef *table, int count, int edge)
{
    if (!rows || edge < OEMDEV_BIND_LEFT || edge > OEMDEV_BIND_TOP)
        return;
    const int k = (edge - OEMDEV_BIND_LEFT) * 4;
    for (POPTROW288 r = rows; r->szKeyword[0]; r++)
        for (int t = 0; t < count; t++) {
            char key[sizeof r->szKeyword + 1] = {};
            memcpy(key, r->szKeyword, sizeof r->szKeyword);
            if (strcmp(key, table[t].key) == 0) {
                r->nUnavailable |= table[t].v[k];
                break;
            }
        }
}

} // namespace

int UpdateStaplePunchPosFlags(HWND hPage, const PAGECTX *pCtx)
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    const OEMDEV *p = GetPageOEMDev(pCtx);
    if (!fs || fs->caps.bBindingEdge)
        return 1;
    if (p) {
        const int edge = GetBindingEdge(fs, p->nOrientation, p);
        MarkRows(fs->pStaple, g_StaplePositions, 6, edge);
        MarkRows(fs->pHolePunch, g_PunchPositions, 9, edge);
    }
    InvalidateRect(hPage, NULL, FALSE);
    return 1;
}
