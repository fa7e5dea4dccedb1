// The finishing combo boxes of the live private record.
#include "pdbase.h"
#include "pages/finishpos.h"
#include "devmode/sheetrules.h"
#include "model/uibuiltin.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <string.h>

namespace {

// The row is treated as raw bytes: the id is copied from its offset with memcpy, so the address
// held as item data need not be aligned for a LONG.
LONG RowIdOf(LRESULT data)
{
    LONG id = 0;
    memcpy(&id, (const BYTE *)data + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

// The item whose row has the id, or none.
void SelectById(HWND hPage, int nCtrlId, LONG nValue)
{
    HWND h = GetDlgItem(hPage, nCtrlId);
    if (!h)
        return;
    const LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0);
    LRESULT pick = -1;
    // The loop ends at the first match, so of two rows with the same id the upper one is chosen.
    for (LRESULT i = 0; i < n && pick < 0; i++) {
        const LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (data != CB_ERR && data && RowIdOf(data) == nValue)
            pick = i;
    }
    // Without a match pick is still -1, which makes CB_SETCURSEL clear the selection instead of
    // leaving an earlier choice on show.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

// *pValue is written just before TRUE is returned; on FALSE it keeps its old content, so a caller
// has to test the result first, as ReadIntoRecord does.
BOOL ReadId(HWND hPage, int nCtrlId, LONG *pValue)
{
    HWND h = GetDlgItem(hPage, nCtrlId);
    if (!h)
        return FALSE;
    const LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    const LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
    if (data == CB_ERR || !data)
        return FALSE;
    *pValue = RowIdOf(data);
    return TRUE;
}

// The chosen id of a combo into the page's record by pfnStore; FALSE
// without a record or a choice.
BOOL ReadIntoRecord(HWND hPage, const PAGECTX *pCtx, int nCtrlId, void (*pfnStore)(OEMDEV *p, LONG v))
{
    OEMDEV *p = GetPageOEMDev(pCtx);
    LONG v;
    if (!p || !ReadId(hPage, nCtrlId, &v))
        return FALSE;
    pfnStore(p, v);
    return TRUE;
}

} // namespace

void SelectStapleCombo(HWND hPage, const PAGECTX *pCtx)
{
    if (const OEMDEV *p = GetPageOEMDev(pCtx))
        SelectById(hPage, IDC_STAPLE_POS, p->nStapleMode);
}

void SelectPunchCombo(HWND hPage, const PAGECTX *pCtx)
{
    if (const OEMDEV *p = GetPageOEMDev(pCtx))
        SelectById(hPage, IDC_HOLEPUNCH, p->nPunchNum);
}

void SelectOutputTrayCombo(HWND hPage, const PAGECTX *pCtx)
{
    // The cast keeps the comparison signed: a stored 0xFFFF becomes -1 and finds the row whose id
    // is -1, where an unsigned 65535 would miss it.
    if (const OEMDEV *p = GetPageOEMDev(pCtx))
        SelectById(hPage, IDC_OUTPUTTRAY, (SHORT)p->nOutBin);
}

void SelectOutputModeCombo(HWND hPage, const PAGECTX *pCtx)
{
    if (const OEMDEV *p = GetPageOEMDev(pCtx))
        SelectById(hPage, IDC_OUTPUTORDER, p->nOutputMode);
}

BOOL ReadStapleCombo(HWND hPage, const PAGECTX *pCtx)
{
    return ReadIntoRecord(hPage, pCtx, IDC_STAPLE_POS, [](OEMDEV *p, LONG v) { p->nStapleMode = (BYTE)v; });
}

BOOL ReadPunchCombo(HWND hPage, const PAGECTX *pCtx)
{
    return ReadIntoRecord(hPage, pCtx, IDC_HOLEPUNCH, [](OEMDEV *p, LONG v) { p->nPunchNum = (BYTE)v; });
}

BOOL ReadOutputTrayCombo(HWND hPage, const PAGECTX *pCtx)
{
    // Keeps the low 16 bits, so an id of -1 is stored as 0xFFFF and SelectOutputTrayCombo finds
    // the same row again.
    return ReadIntoRecord(hPage, pCtx, IDC_OUTPUTTRAY, [](OEMDEV *p, LONG v) { p->nOutBin = (SHORT)v; });
}

BOOL ReadOutputModeCombo(HWND hPage, const PAGECTX *pCtx)
{
    return ReadIntoRecord(hPage, pCtx, IDC_OUTPUTORDER, [](OEMDEV *p, LONG v) { p->nOutputMode = (BYTE)v; });
}
