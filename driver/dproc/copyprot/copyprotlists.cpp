/*
 * Moves stamp and pattern choices between the model's option lists, the dialog's combo boxes and
 * the page's private record. Each combo item carries a pointer to its list row, so storing and
 * selecting go by the row's id and kind, not by the text shown. The device's answer is written
 * into the rows themselves while a combo holds copies of the names, so the answer has to be
 * applied before the combo is filled. The rows must stay where they are as long as a combo points
 * at them.
 */
#include "copyprot/copyprotlists.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

const OPTLIST *List(int n)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return pUi ? &pUi->OptList[n] : NULL;
}

OPTROW146 *Row(const OPTLIST *l, DWORD i)
{
    return (OPTROW146 *)(l->pRows + (SIZE_T)l->cbRow * i);
}

bool IsEnd(const OPTLIST *l, DWORD i)
{
    // The capacity is tested first, so Row is not read past the end of a list that has no empty
    // closing row.
    return i >= l->nCapacity || Row(l, i)->szKeyword[0] == 0;
}

void Fill(HWND hWnd, int nCtrlId, int nList)
{
    HWND h = GetDlgItem(hWnd, nCtrlId);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    const OPTLIST *l = List(nList);
    // The rows are read through an OPTROW146 pointer, so a list with another row size leaves the
    // combo empty.
    if (!l || !l->pRows || l->cbRow != sizeof(OPTROW146))
        return;
    for (DWORD i = 0; !IsEnd(l, i); i++) {
        OPTROW146 *r = Row(l, i);
        WCHAR name[49] = {}, text[52] = {};
        memcpy(name, r->szName, sizeof r->szName);
        if (r->byDevice && r->byRegistered) {
            // A stamp registered on the device: an asterisk before its name.
            if (!name[0])
                continue;
            text[0] = u'*';
            memcpy(text + 1, name, 48 * sizeof(WCHAR));
        } else {
            memcpy(text, name, 48 * sizeof(WCHAR));
        }
        // The returned index is used for the item data, because a sorting combo may put the text
        // somewhere other than at the end.
        LRESULT k = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)text);
        if (k >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)k, (LPARAM)r);
    }
}

const OPTROW146 *SelectedRow(HWND hWnd, int nCtrlId)
{
    HWND h = GetDlgItem(hWnd, nCtrlId);
    if (!h)
        return NULL;
    LRESULT k = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (k < 0)
        return NULL;
    LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)k, 0);
    return d == CB_ERR || !d ? NULL : (const OPTROW146 *)d;
}

template <class Match> void Select(HWND hWnd, int nCtrlId, Match match)
{
    HWND h = GetDlgItem(hWnd, nCtrlId);
    if (!h)
        return;
    LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
    for (LRESULT i = 0; i < n && pick < 0; i++) {
        LRESULT d = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
        if (d != CB_ERR && d && match((const OPTROW146 *)d))
            pick = i;
    }
    // With no match pick is still -1, which clears the selection.
    SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
}

} // namespace

void ApplyDevRegisteredStamps(const BYTE *pAnswer)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return;
    const OPTLIST *live = &pUi->OptList[OPTLIST_CPE_STRING];
    const OPTLIST *copy = &pUi->OptList[OPTLIST_CPE_STRING_COPY];
    if (!live->pRows || !copy->pRows || live->cbRow != sizeof(OPTROW146) || copy->cbRow != sizeof(OPTROW146))
        return;
    // The smaller capacity keeps both lists within bounds. Restoring byRegistered as well drops
    // marks left by an earlier answer.
    DWORD n = live->nCapacity < copy->nCapacity ? live->nCapacity : copy->nCapacity;
    for (DWORD i = 0; i < n; i++) {
        memcpy(Row(live, i)->szName, Row(copy, i)->szName, sizeof Row(live, i)->szName);
        Row(live, i)->byRegistered = Row(copy, i)->byRegistered;
    }
    if (!pAnswer)
        return;
    SHORT count;
    memcpy(&count, pAnswer, sizeof count);
    // A negative count runs no round and a large one stops at eight, so reading ends within 4 + 8
    // * 48 = 388 bytes.
    for (int e = 0; e < count && e < DEVSTAMPLIST_ENTRIES; e++) {
        // Entry 2 starts at 4 + 96 = 100: slot number at 100, registered byte at 104, name from
        // 105 to 147.
        const BYTE *p = pAnswer + 4 + DEVSTAMPLIST_ENTRY * e;
        LONG slot;
        memcpy(&slot, p, sizeof slot);
        if (!p[4])
            continue;
        LONG seen = 0;
        for (DWORD i = 0; !IsEnd(live, i); i++) {
            OPTROW146 *r = Row(live, i);
            // Slots count device rows only: after eight fixed rows, slot 3 is row 10. A slot of 0
            // or one past the last device row matches nothing.
            if (!r->byDevice || ++seen != slot)
                continue;
            // The name is outside input: read within its 43 bytes.
            char name[44] = {};
            memcpy(name, p + 5, 43);
            // 43 bytes are at most 43 characters; the row shows the first 31.
            WCHAR all[44] = {};
            // An empty name converts to nothing: the row is still marked registered but nameless,
            // and Fill then skips it.
            int cch = MultiByteToWideChar(CP_UTF8, 0, name, (int)strnlen(name, 43), all, 43);
            WCHAR w[32] = {};
            if (cch > 0)
                memcpy(w, all, sizeof(WCHAR) * (cch < 31 ? cch : 31));
            r->byRegistered = 1;
            memset(r->szName, 0, sizeof r->szName);
            memcpy(r->szName, w, sizeof w);
            break;
        }
    }
}

void FillStampStringCombo(HWND hWnd)
{
    Fill(hWnd, IDC_CPE_STRINGCOMBO, OPTLIST_CPE_STRING);
}

void FillBackPatternCombo(HWND hWnd)
{
    Fill(hWnd, IDC_CPE_PATTERNCOMBO, OPTLIST_CPE_CP_PATTERN);
}

void SelectStampStringCombo(HWND hWnd, const PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    BYTE type = pOem->nStampType, fixed = pOem->nFixedStamp, rec = pOem->nRecordStamp;
    Select(hWnd, IDC_CPE_STRINGCOMBO, [&](const OPTROW146 *r) {
        // The kind is compared along with the id, so a fixed row and a device row with equal ids
        // are not confused.
        return type ? (r->byDevice && r->nId == rec) : (!r->byDevice && r->nId == fixed);
    });
}

void SelectBackPatternCombo(HWND hWnd, const PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    BYTE pat = pOem->nBackPattern;
    Select(hWnd, IDC_CPE_PATTERNCOMBO, [&](const OPTROW146 *r) { return r->byDevice && r->nId == pat; });
}

BOOL StoreStampStringCombo(HWND hWnd, PAGECTX *pCtx)
{
    const OPTROW146 *r = SelectedRow(hWnd, IDC_CPE_STRINGCOMBO);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!r || !pOem)
        return FALSE;
    // Only the chosen kind's id is written; the other id keeps its earlier value.
    if (r->byDevice) {
        pOem->nRecordStamp = (BYTE)r->nId;
        pOem->nStampType = 1;
    } else {
        pOem->nFixedStamp = (BYTE)r->nId;
        pOem->nStampType = 0;
    }
    return TRUE;
}

BOOL StoreBackPatternCombo(HWND hWnd, PAGECTX *pCtx)
{
    const OPTROW146 *r = SelectedRow(hWnd, IDC_CPE_PATTERNCOMBO);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!r || !pOem)
        return FALSE;
    if (r->byDevice)
        pOem->nBackPattern = (BYTE)r->nId;
    return TRUE;
}

const BYTE *CopyProtectListRows(int nList, DWORD *pcbRow)
{
    // List does not check its index, so the range is tested here. A size of 0 and null rows go
    // together.
    const OPTLIST *l = nList >= 0 && nList < OPTLIST_COUNT ? List(nList) : NULL;
    *pcbRow = l && l->pRows ? l->cbRow : 0;
    return *pcbRow ? l->pRows : NULL;
}

void StoreStampStringChecked(HWND hWnd, PAGECTX *pCtx, LONG (*pfnCheck)(HWND, LONG))
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    // All three are saved, since the store changes the type and either one of the ids.
    BYTE type = pOem->nStampType, fixed = pOem->nFixedStamp, rec = pOem->nRecordStamp;
    StoreStampStringCombo(hWnd, pCtx);
    if (IsConstraintUndone(pfnCheck(hWnd, IDC_CPE_STRINGCOMBO))) {
        pOem->nStampType = type;
        pOem->nFixedStamp = fixed;
        pOem->nRecordStamp = rec;
        SelectStampStringCombo(hWnd, pCtx);
    }
}
