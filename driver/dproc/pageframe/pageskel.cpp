// The message flow, control handlers and notification steps shared by
// every page and modal dialog of the module.
#include "pdbase.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/cliptest.h"
#include "pageframe/hostops.h"
#include "pageframe/pagewnd.h"
#include "pageframe/hints.h"
#include "pageframe/editrule.h"
#include "ui/dlgstate.h"
#include "constraints/constrcheck.h"
#include "model/pagesync.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <prsht.h>
#include <map>
#include <memory>
#include <vector>
#include <string.h>
#include "res/pdresid.h"

PAGEFLOWSTEPS g_PageFlowSteps;

namespace {

// What each open page or dialog keeps beside its context: the tool-tip
// window of its icons and the Enter-key toggles of its controls.  Kept per
// window, so two sheets open at once never share them.
struct PageInst {
    HWND hTip = NULL;
    std::map<LONG, bool> enterToggle;
    // Set once a dialog is cancelled: an edit losing the focus as the
    // dialog closes changes nothing.
    bool closing = false;
    // Set while a length edit's up-down writes the edit's text: the text
    // typed notification then leaves the up-down where it is.
    bool spinEcho = false;
};

// The window's, made on first use; null when hDlg is no window.
PageInst *InstOf(HWND hDlg)
{
    PageInst *p = GetDlgState<PageInst>(hDlg);
    return p ? p : NewDlgState<PageInst>(hDlg);
}
const LONG kIdHelp = IDC_HELPBUTTON;

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

BOOL IsEditable(const PAGEDEF *pDef, const PAGECTX *pCtx)
{
    return pDef->nKind == PAGEKIND_PRINTER ? IsDevSheetEditable(pCtx) : IsDocSheetEditable(pCtx);
}

// The rows of a combo box of the table.
const BYTE *RowsOf(HWND hDlg, const PAGECTRL *c, const PAGECTX *pCtx, DWORD *pcbRow)
{
    *pcbRow = 0;
    if (c->pfnRows)
        return c->pfnRows(hDlg, pCtx, pcbRow);
    PDUIMODEL *pUi = Ui();
    if (!pUi || !c->pszList)
        return NULL;
    for (const OPTLISTINDEX *x = pUi->OptIndex; x->pszKeyword && x->pszKeyword[0]; x++)
        if (strcmp(x->pszKeyword, c->pszList) == 0) {
            *pcbRow = x->cbRow;
            return x->pList;
        }
    return NULL;
}

void RowName(const BYTE *pRow, DWORD cbRow, WCHAR *pszOut)
{
    // A row's name follows its head: 48 units in rows of 144 to 146 bytes,
    // 32 in longer rows; names are copied out whole.
    UINT cch = OptionNameCch(cbRow);
    memcpy(pszOut, pRow + sizeof(OPTIONITEM), cch * sizeof(WCHAR));
    pszOut[cch] = 0;
    pszOut[48] = 0;
}

LONG RowId(const BYTE *pRow)
{
    LONG id;
    memcpy(&id, pRow + offsetof(OPTIONITEM, nId), sizeof id);
    return id;
}

bool RowEnds(const BYTE *pRow)
{
    return pRow[offsetof(OPTIONITEM, szKeyword)] == 0;
}

void FillCombo(HWND hDlg, const PAGECTRL *c, const PAGECTX *pCtx)
{
    HWND h = GetDlgItem(hDlg, c->nCtrlId);
    if (!h)
        return;
    SendMessageW(h, CB_RESETCONTENT, 0, 0);
    DWORD cb = 0;
    const BYTE *rows = RowsOf(hDlg, c, pCtx, &cb);
    for (const BYTE *r = rows; r && cb && !RowEnds(r); r += cb) {
        WCHAR name[49];
        RowName(r, cb, name);
        LRESULT at = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
        if (at >= 0)
            SendMessageW(h, CB_SETITEMDATA, (WPARAM)at, (LPARAM)r);
    }
}

bool IsTextEdit(const PAGECTRL *c)
{
    return c->nKind == PAGECTL_EDIT && c->nMaxChars > 0;
}

// A length in the unit a field of its record names (PAGELENGTH).
bool IsLength(const PAGECTRL *c)
{
    return c->nKind == PAGECTL_EDIT && c->nUnit == PAGEUNIT_FROM_FIELD && c->pLength && c->pLength->pForm;
}

// A number edit taken when it is left (a length is taken as it is typed).
bool IsNumberEdit(const PAGECTRL *c)
{
    return c->nKind == PAGECTL_EDIT && c->nMaxChars <= 0 && !IsLength(c);
}

// Rows whose field goes through the change sequence.
bool HasField(const PAGECTRL *c)
{
    return c->nKind == PAGECTL_CHECK || c->nKind == PAGECTL_COMBO || c->nKind == PAGECTL_RADIO || IsNumberEdit(c);
}

// ---- lengths in the unit of a field ---------------------------------------------

// A length's metric member, its inch twin and its unit, copied out of the
// record and back.
struct LengthValue {
    LONG metric, inch;
    BYTE unit;
};

LONG ReadMember(const void *pRecord, WORD wOffset, WORD cb)
{
    PAGECTRL at = {};
    at.wOffset = wOffset;
    at.cbField = cb;
    return GetPageField(pRecord, &at);
}

LengthValue LengthOf(const void *pRecord, const PAGECTRL *c)
{
    const PAGELENGTH *l = c->pLength;
    return {GetPageField(pRecord, c), ReadMember(pRecord, l->wInchOffset, l->cbInch),
            ((const BYTE *)pRecord)[l->wUnitOffset]};
}

bool SameLength(const LengthValue &a, const LengthValue &b)
{
    return a.metric == b.metric && a.inch == b.inch && a.unit == b.unit;
}

// The length rows of the table, each its range and then each its number
// in the unit its record names.
void ShowLengths(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    for (int step = 0; step < 2; step++)
        for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
            const void *rec = IsLength(c) ? GetPageRecord(pCtx, c) : NULL;
            if (!rec)
                continue;
            if (step == 0)
                c->pLength->pForm->pfnShowRange(hDlg, c, rec);
            else
                c->pLength->pForm->pfnShow(hDlg, c, rec);
        }
}

// The length rows whose unit is row u's field (u a unit's radio button or
// box), or with u null every length row.
bool LengthOfUnit(const PAGECTRL *c, const PAGECTRL *u)
{
    return IsLength(c) && (!u || (u->nRecord == c->nRecord && u->cbField == 1 && u->wOffset == c->pLength->wUnitOffset));
}

// The lengths of unit row u as typed in the unit shown, a number beyond the
// range taken at its bound: before a new unit is stored.
void TakeLengths(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *u)
{
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++)
        if (LengthOfUnit(c, u))
            if (void *rec = GetPageRecord(pCtx, c))
                c->pLength->pForm->pfnStore(hDlg, c, rec, TRUE);
}

// The lengths of unit row u in the unit the record names now: ranged and
// shown, taken again and shown, so that each keeps what the unit shows.
void ShowLengthsInUnit(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *u)
{
    bool any = false;
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId && !any; c++)
        any = LengthOfUnit(c, u);
    if (!any)
        return;
    for (int step = 0; step < 4; step++)
        for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
            void *rec = LengthOfUnit(c, u) ? GetPageRecord(pCtx, c) : NULL;
            if (!rec)
                continue;
            const PAGELENGTHFORM *f = c->pLength->pForm;
            if (step == 0)
                f->pfnShowRange(hDlg, c, rec);
            else if (step == 2)
                f->pfnStore(hDlg, c, rec, TRUE);
            else
                f->pfnShow(hDlg, c, rec);
        }
}

// A text typed into a length's edit: cut to what the unit takes, the
// up-down moved to it (unless the up-down wrote it), and stored when it is
// a number of the range.
void OnLengthTyped(HWND hDlg, PAGECTX *pCtx, const PAGECTRL *c)
{
    void *rec = GetPageRecord(pCtx, c);
    if (!rec)
        return;
    const PAGELENGTHFORM *f = c->pLength->pForm;
    LONG pos = 0;
    f->pfnFilter(hDlg, c, rec, &pos);
    PageInst *inst = InstOf(hDlg);
    if (inst && inst->spinEcho)
        inst->spinEcho = false;
    else if (c->pLength->nSpinId) {
        if (f->bSpin32)
            SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETPOS32, 0, (LPARAM)pos);
        else
            SendDlgItemMessageW(hDlg, c->pLength->nSpinId, UDM_SETPOS, 0, MAKELPARAM((WORD)(SHORT)pos, 0));
    }
    f->pfnStore(hDlg, c, rec, FALSE);
}

// An arrow of a length's up-down: the new position, kept in the up-down's
// range, written into the edit as the unit shows it.
BOOL OnLengthSpin(HWND hDlg, PAGECTX *pCtx, const PAGECTRL *c, const NMUPDOWN *pnm)
{
    HWND hSpin = pnm->hdr.hwndFrom;
    HWND hBuddy = (HWND)SendMessageW(hSpin, UDM_GETBUDDY, 0, 0);
    const void *rec = GetPageRecord(pCtx, c);
    if (!hBuddy || !rec)
        return TRUE;
    const PAGELENGTHFORM *f = c->pLength->pForm;
    LONG lo = 0, hi = 0;
    if (f->bSpin32)
        SendMessageW(hSpin, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
    else {
        DWORD r = (DWORD)SendMessageW(hSpin, UDM_GETRANGE, 0, 0);
        hi = (SHORT)LOWORD(r);
        lo = (SHORT)HIWORD(r);
    }
    LONG mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
    LONG v = pnm->iPos + pnm->iDelta;
    v = v < mn ? mn : v > mx ? mx : v;
    WCHAR text[32] = {};
    f->pfnSpinText(hDlg, c, rec, v, text, 32);
    if (PageInst *inst = InstOf(hDlg))
        inst->spinEcho = true;
    SetWindowTextW(hBuddy, text);
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
    return TRUE;
}

// The length row of an up-down, or null.
const PAGECTRL *LengthOfSpin(const PAGEDEF *pDef, UINT_PTR nSpinId)
{
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++)
        if (IsLength(c) && c->pLength->nSpinId && (UINT_PTR)c->pLength->nSpinId == nSpinId)
            return c;
    return NULL;
}

// At OK: every length that can be changed holds a number of its range and
// is stored; at the first that does not, the family's warning, the focus in
// its edit and FALSE.
BOOL StoreLengths(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        HWND h = IsLength(c) ? GetDlgItem(hDlg, c->nCtrlId) : NULL;
        void *rec = h ? GetPageRecord(pCtx, c) : NULL;
        if (!rec || !IsWindowVisible(h) || !IsWindowEnabled(h))
            continue;
        if (c->pLength->pForm->pfnStore(hDlg, c, rec, FALSE))
            continue;
        c->pLength->pForm->pfnWarn(hDlg, c, rec);
        FocusDlgItem(hDlg, c->nCtrlId);
        return FALSE;
    }
    return TRUE;
}

// The Default button on a length: its unit and metric member from the
// defaults and its twin derived (the row's after-set step); TRUE when the
// record changed.
BOOL PutBackLength(OEMDEV *pOem, const OEMDEV *pDefault, const PAGECTRL *c)
{
    if (c->nRecord != PAGEREC_OEMDEV)
        return FALSE;
    const LengthValue before = LengthOf(pOem, c);
    ((BYTE *)pOem)[c->pLength->wUnitOffset] = ((const BYTE *)pDefault)[c->pLength->wUnitOffset];
    SetPageField(pOem, c, GetPageField(pDefault, c));
    if (c->pfnAfterSet)
        c->pfnAfterSet(pOem);
    return !SameLength(before, LengthOf(pOem, c));
}

// ---- the public DEVMODE's twin of a field ---------------------------------------

bool HasPublicTwin(const PAGECTRL *c)
{
    return c->cbDmField == 2 || c->cbDmField == 4;
}

LONG GetPublicTwin(const DEVMODEW *pdm, const PAGECTRL *c)
{
    return ReadMember(pdm, c->wDmOffset, c->cbDmField);
}

void SetPublicTwin(DEVMODEW *pdm, const PAGECTRL *c, LONG nValue)
{
    PAGECTRL at = {};
    at.wOffset = c->wDmOffset;
    at.cbField = c->cbDmField;
    SetPageField(pdm, &at, nValue);
}

// The range of a number edit in its display unit: a bound never lies
// beyond the field's.
void DisplayRange(const PAGECTRL *c, LONG *pMin, LONG *pMax)
{
    const int kind = c->nUnit == PAGEUNIT_NUMBER ? 0 : 2;
    *pMin = EditBoundToDisplay(c->nMin, kind, (int)c->nUnit, TRUE);
    *pMax = EditBoundToDisplay(c->nMax, kind, (int)c->nUnit, FALSE);
}

// The text a number edit shows for a field's value: a value at a bound
// shows the bound the edit takes again.
void FieldText(const PAGECTRL *c, LONG v, WCHAR *text, int cch)
{
    LONG shown = c->nUnit == PAGEUNIT_NUMBER ? v : EditValueToDisplay(v, (int)c->nUnit), lo = 0, hi = 0;
    DisplayRange(c, &lo, &hi);
    if (v >= c->nMin && v <= c->nMax && lo <= hi)
        shown = shown < lo ? lo : shown > hi ? hi : shown;
    FormatEditDisplay(shown, (int)c->nUnit, text, cch);
}

// TRUE while a number edit shows its field as the engine wrote it: a length
// between the steps the unit shows is not taken again rounded to them.
bool EditShowsField(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    WCHAR now[32] = {}, field[32] = {};
    HWND h = GetDlgItem(hDlg, c->nCtrlId);
    if (!IsNumberEdit(c) || !h || !pRecord || GetWindowTextLengthW(h) >= 32)
        return false;
    GetWindowTextW(h, now, 32);
    FieldText(c, GetPageField(pRecord, c), field, 32);
    return lstrcmpW(now, field) == 0;
}

// The value a control shows now: a check box's state, the chosen row's id,
// a chosen radio button's value, a number edit's number in its range;
// FALSE when a combo box has no selection, the radio button is not chosen
// or the edit holds no number of its range.
BOOL ReadControl(HWND hDlg, const PAGECTRL *c, LONG *pValue)
{
    HWND h = GetDlgItem(hDlg, c->nCtrlId);
    if (!h)
        return FALSE;
    if (c->nKind == PAGECTL_RADIO) {
        if (IsDlgButtonChecked(hDlg, c->nCtrlId) != BST_CHECKED)
            return FALSE;
        *pValue = c->nValue;
        return TRUE;
    }
    if (IsNumberEdit(c)) {
        WCHAR text[32] = {};
        if (GetWindowTextLengthW(h) >= 32)
            return FALSE;
        GetWindowTextW(h, text, 32);
        LONG shown = 0, lo = 0, hi = 0;
        if (!ParseEditDisplay(text, (int)c->nUnit, &shown))
            return FALSE;
        DisplayRange(c, &lo, &hi);
        if (shown < lo || shown > hi)
            return FALSE;
        *pValue = c->nUnit == PAGEUNIT_NUMBER ? shown : EditDisplayToValue(shown, (int)c->nUnit);
        if (*pValue < c->nMin)
            *pValue = c->nMin;
        if (*pValue > c->nMax)
            *pValue = c->nMax;
        return TRUE;
    }
    if (c->nKind == PAGECTL_CHECK) {
        const BOOL on = IsDlgButtonChecked(hDlg, c->nCtrlId) == BST_CHECKED;
        *pValue = (on ? 1 : 0) ^ (c->bInverse ? 1 : 0);
        return TRUE;
    }
    if (c->nKind == PAGECTL_COMBO) {
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        if (sel < 0)
            return FALSE;
        LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
        if (data == CB_ERR || !data)
            return FALSE;
        *pValue = RowId((const BYTE *)data);
        return TRUE;
    }
    return FALSE;
}

bool SameRadioGroup(const PAGECTRL *a, const PAGECTRL *b)
{
    return a->nKind == PAGECTL_RADIO && b->nKind == PAGECTL_RADIO && a->nRecord == b->nRecord &&
           a->wOffset == b->wOffset && a->cbField == b->cbField;
}

// A row's control set from its record; a radio group is left as it is
// while no button of it stands for the field's value.
void SetRowControl(HWND hDlg, const PAGEDEF *pDef, const PAGECTRL *c, const void *pRecord)
{
    if (c->nKind == PAGECTL_RADIO && pRecord) {
        const LONG v = GetPageField(pRecord, c);
        bool shown = false;
        for (const PAGECTRL *o = pDef->pCtrls; o && o->nCtrlId && !shown; o++)
            shown = SameRadioGroup(o, c) && o->nValue == v;
        if (!shown)
            return;
    }
    SetPageControl(hDlg, c, pRecord);
}

// Every control of the table that shows c's field (all buttons of a radio
// group), set from the row's record.
void SetFieldControls(HWND hDlg, const PAGEDEF *pDef, const PAGECTRL *c, const void *pRecord)
{
    if (c->nKind != PAGECTL_RADIO) {
        SetPageControl(hDlg, c, pRecord);
        return;
    }
    for (const PAGECTRL *o = pDef->pCtrls; o && o->nCtrlId; o++)
        if (SameRadioGroup(o, c))
            SetRowControl(hDlg, pDef, o, pRecord);
}

// The sheet told of a change made through row c.
void TellSheet(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *c)
{
    if (c->bKeepPreset) {
        if (pDef->nKind != PAGEKIND_DIALOG)
            SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
        return;
    }
    NotifyPageChanged(hDlg, pDef, pCtx);
}

// A row's picture drawn again whole (its background first: a picture may
// draw through a mask), then the window.
void RepaintPicture(HWND hDlg, const PAGECTRL *c)
{
    if (c && c->nPictureId) {
        HWND hPic = GetDlgItem(hDlg, c->nPictureId);
        if (hPic)
            InvalidateRect(hPic, NULL, TRUE);
    }
}
void RepaintPage(HWND hDlg, const PAGECTRL *c)
{
    RepaintPicture(hDlg, c);
    InvalidateRect(hDlg, NULL, FALSE);
}

// An opener row: the dialog opens; its OK tells the sheet and refreshes.
BOOL HandleOpener(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *c)
{
    if (!c->pfnOpen)
        return TRUE;
    if (c->pfnOpen(hDlg, pCtx) == 1) {
        TellSheet(hDlg, pDef, pCtx, c);
        FillPageControls(hDlg, pDef, pCtx);
        RefreshPage(hDlg, pDef, pCtx);
    }
    RepaintPage(hDlg, c);
    return TRUE;
}

// The control the rules know a row by.
LONG ConstrCtrlOf(const PAGECTRL *c)
{
    return c->nConstrCtrlId ? c->nConstrCtrlId : c->nCtrlId;
}

// A leave-checked edit: the rules asked as it is left; a refusal sends
// the focus back to it.
BOOL HandleLeaveCheck(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *c)
{
    if (CheckPageConstraints(hDlg, ConstrCtrlOf(c)) == CONSTR_RESULT_REFUSED) {
        FocusDlgItem(hDlg, c->nCtrlId);
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1);
    } else {
        DispHintControl(hDlg, pCtx, pDef->nTemplateId);
    }
    return TRUE;
}

// The change sequence of a control of the table.
BOOL HandleCtrlChange(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *c)
{
    if (c->nKind == PAGECTL_OPENER)
        return HandleOpener(hDlg, pDef, pCtx, c);
    if (c->nKind == PAGECTL_LEAVECHECK)
        return HandleLeaveCheck(hDlg, pDef, pCtx, c);
    void *rec = GetPageRecord(pCtx, c);
    if (!rec || !HasField(c))
        return TRUE;
    LONG old = GetPageField(rec, c), value = old;
    if (!ReadControl(hDlg, c, &value)) {
        SetPageControl(hDlg, c, rec);
        return TRUE;
    }
    // An edit left as it was changes nothing.
    if (IsNumberEdit(c) && (value == old || EditShowsField(hDlg, c, rec)))
        return TRUE;
    // The lengths typed in the unit shown are taken before a new unit is.
    TakeLengths(hDlg, pDef, pCtx, c);
    if (c->pfnBeforeSet)
        c->pfnBeforeSet(hDlg, pCtx);
    // An after-set step may touch other fields of the private record: an
    // undone change puts the whole record back (the rules changed nothing
    // when they undo).
    OEMDEV *pOem = c->nRecord == PAGEREC_OEMDEV ? (OEMDEV *)rec : NULL;
    void (*afterSet)(OEMDEV *) = pOem ? c->pfnAfterSet : NULL;
    std::unique_ptr<OEMDEV> before;
    if (afterSet)
        before.reset(new OEMDEV(*pOem));
    // The public DEVMODE's twin follows the field before the rules ask.
    DEVMODEW *pdm = HasPublicTwin(c) ? GetPagePublicDM(pCtx) : NULL;
    const LONG oldTwin = pdm ? GetPublicTwin(pdm, c) : 0;
    SetPageField(rec, c, value);
    if (pdm)
        SetPublicTwin(pdm, c, value);
    if (afterSet)
        afterSet(pOem);
    LONG r = CheckPageConstraints(hDlg, ConstrCtrlOf(c));
    if (IsConstraintUndone(r)) {
        if (pdm)
            SetPublicTwin(pdm, c, oldTwin);
        if (before) {
            *pOem = *before;
            for (const PAGECTRL *o = pDef->pCtrls; o && o->nCtrlId; o++)
                if (HasField(o) && o->nRecord == PAGEREC_OEMDEV)
                    SetRowControl(hDlg, pDef, o, pOem);
        } else {
            SetPageField(rec, c, old);
        }
        SetFieldControls(hDlg, pDef, c, rec);
    }
    DispHintControl(hDlg, pCtx, pDef->nTemplateId);
    ShowLengthsInUnit(hDlg, pDef, pCtx, c);
    if (c->pfnAfterRules)
        c->pfnAfterRules(hDlg, pCtx);
    if (GetPageField(rec, c) != old) {
        if (afterSet) {
            afterSet(pOem);
            SetFieldControls(hDlg, pDef, c, rec);
        }
        if (!c->pfnAfterChange || c->pfnAfterChange(hDlg, pCtx))
            TellSheet(hDlg, pDef, pCtx, c);
    } else if (IsNumberEdit(c)) {
        SetPageControl(hDlg, c, rec);
    }
    RefreshPage(hDlg, pDef, pCtx);
    RepaintPage(hDlg, c);
    return TRUE;
}

// Before a dialog's OK and when a page is left: every number edit that can
// be changed holds a number of its range and goes through the change
// sequence; FALSE while one does not or the rules kept its old value, the
// focus in the edit (or its id in *pnFail for the page's leaving).
BOOL CommitEdits(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, LONG *pnFail = NULL)
{
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        HWND h = GetDlgItem(hDlg, c->nCtrlId);
        const void *rec = GetPageRecord(pCtx, c);
        if (!rec || !IsNumberEdit(c) || !h || !IsWindowVisible(h) || !IsWindowEnabled(h))
            continue;
        LONG v = 0;
        BOOL ok = ReadControl(hDlg, c, &v);
        if (ok && v != GetPageField(rec, c) && !EditShowsField(hDlg, c, rec)) {
            HandleCtrlChange(hDlg, pDef, pCtx, c);
            ok = GetPageField(rec, c) == v;
        }
        if (!ok) {
            if (pnFail)
                *pnFail = c->nCtrlId;
            else
                SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
            return FALSE;
        }
    }
    return TRUE;
}

// The Default button: every field of the table to its default, then the
// lengths (their unit, their number, their twin) and the page's own fields;
// the public DEVMODE's twins follow.  The lengths are shown again whatever
// changed: a text that was no number of the range goes.
void HandleDefault(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, IDC_DEFAULT);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    OEMDEV *pDef0 = GetDefaultOEMDev(pCtx);
    if (!pOem || !pDef0)
        return;
    BOOL changed = FALSE;
    std::vector<const PAGECTRL *> putBack;
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        if (!HasField(c) || c->nRecord != PAGEREC_OEMDEV)
            continue;
        LONG d = GetPageField(pDef0, c);
        if (d == GetPageField(pOem, c))
            continue;
        SetPageField(pOem, c, d);
        if (c->pfnAfterSet)
            c->pfnAfterSet(pOem);
        SetFieldControls(hDlg, pDef, c, pOem);
        putBack.push_back(c);
        changed = TRUE;
    }
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++)
        if (IsLength(c) && PutBackLength(pOem, pDef0, c))
            changed = TRUE;
    if (pDef->pfnDefaultFields && pDef->pfnDefaultFields(pOem, pDef0))
        changed = TRUE;
    if (DEVMODEW *pdm = GetPagePublicDM(pCtx))
        for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++)
            if (HasPublicTwin(c) && HasField(c) && c->nRecord == PAGEREC_OEMDEV)
                SetPublicTwin(pdm, c, GetPageField(pOem, c));
    if (changed) {
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, pDef->nTemplateId);
    }
    ShowLengths(hDlg, pDef, pCtx);
    if (changed) {
        // The window's own work of each field put back, once the rules'
        // pass is done.
        for (const PAGECTRL *c : putBack)
            if (c->pfnAfterChange)
                c->pfnAfterChange(hDlg, pCtx);
        NotifyPageChanged(hDlg, pDef, pCtx);
    }
    RefreshPage(hDlg, pDef, pCtx);
    for (const PAGECTRL *c : putBack)
        RepaintPicture(hDlg, c);
    InvalidateRect(hDlg, NULL, FALSE);
}

void HideByCapability(HWND hDlg, const PAGEDEF *pDef)
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        if (c->nCapability < 0)
            continue;
        LONG cap = 0;
        if (pfs && (size_t)c->nCapability < sizeof(FEATURECAPS) / sizeof(LONG))
            memcpy(&cap, (const BYTE *)&pfs->caps + c->nCapability * sizeof(LONG), sizeof cap);
        if (!cap)
            ShowDlgItem(hDlg, c->nCtrlId, FALSE);
    }
}

void InitCommon(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    // The constraint check finds the page's template by the window's id.
    SetWindowLongPtrW(hDlg, GWLP_ID, pDef->nTemplateId);
    PageInst *inst = InstOf(hDlg);
    if (inst)
        *inst = PageInst();
    PDUIMODEL *pUi = Ui();
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        if (pDef->nTextTable >= 0 && pDef->nTextTable < CTRLTEXT_COUNT)
            ReplaceDlgDispString(hDlg, pUi->pCtrlText[pDef->nTextTable]);
    }
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++)
        if (IsTextEdit(c))
            LimitEditText(hDlg, pCtx, c->nCtrlId, c->nMaxChars);
    HWND hTip = CreateToolWnd(hDlg);
    if (inst)
        inst->hTip = hTip;
    StoreStopIconRect(hDlg);
    if (pDef->nKind == PAGEKIND_DIALOG)
        CheckPageConstraints(hDlg, 0);
    DispHintControl(hDlg, pCtx, pDef->nTemplateId);
}

BOOL OnInitDialog(HWND hDlg, const PAGEDEF *pDef, LPARAM lParam)
{
    PAGECTX *pCtx = (PAGECTX *)lParam;
    InitCommon(hDlg, pDef, pCtx);
    if (pDef->pfnInit)
        pDef->pfnInit(hDlg, pCtx);
    HideByCapability(hDlg, pDef);
    FillPageControls(hDlg, pDef, pCtx);
    RefreshPage(hDlg, pDef, pCtx);
    return FALSE;
}

void SetResult(HWND hDlg, LONG_PTR r)
{
    SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, r);
}

// A group box: its text is measured as a frame's.
bool IsGroupBox(HWND hDlg, LONG nCtrlId)
{
    HWND h = GetDlgItem(hDlg, nCtrlId);
    WCHAR cls[16] = {};
    return h && GetClassNameW(h, cls, 16) > 0 && lstrcmpiW(cls, WSTR("Button")) == 0 &&
           (GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The page's text-fit report; 0 when it is not asked for.
BOOL RunClipTest(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    DWORD mode = IsClipTestOn(NULL, GetPagePrinter(pCtx));
    if (!mode)
        return FALSE;
    ClipTestMarkDialog(pDef->pszClipName, TRUE);
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        if (c->nKind == PAGECTL_CHECK)
            ClipTestCtrlText(hDlg, c->nCtrlId, CLIPKIND_CHECK, NULL, mode);
        else if (c->nKind == PAGECTL_RADIO)
            ClipTestCtrlText(hDlg, c->nCtrlId, CLIPKIND_RADIO, NULL, mode);
        else if (c->nKind == PAGECTL_OPENER)
            ClipTestCtrlText(hDlg, c->nCtrlId, CLIPKIND_BUTTON, NULL, mode);
        else if (c->nKind == PAGECTL_LABEL)
            ClipTestCtrlText(hDlg, c->nCtrlId, IsGroupBox(hDlg, c->nCtrlId) ? CLIPKIND_GROUP : CLIPKIND_STATIC, NULL,
                             mode);
        else if (c->nKind == PAGECTL_COMBO)
            ClipTestComboItems(hDlg, c->nCtrlId, c->pszClipLabel,
                               c->nClipMargin == PAGECLIP_PICTURE ? LOWORD(GetDialogBaseUnits()) + 32 : c->nClipMargin,
                               mode);
        else if (IsLength(c) && c->pLength->nRangeId)
            ClipTestCtrlText(hDlg, c->pLength->nRangeId, CLIPKIND_STATIC, NULL, mode);
    }
    if (pDef->pfnClipTest)
        pDef->pfnClipTest(hDlg, mode);
    // A dialog's own buttons.
    if (pDef->nKind == PAGEKIND_DIALOG)
        for (LONG id : {(LONG)IDOK, (LONG)IDCANCEL, (LONG)IDC_DEFAULT, kIdHelp})
            ClipTestCtrlText(hDlg, id, CLIPKIND_BUTTON, NULL, mode);
    ClipTestMarkDialog(pDef->pszClipName, FALSE);
    return TRUE;
}

// Validation when the page is left: every combo box that can be read must
// have a row; hidden, disabled and empty ones are skipped, so a page never
// holds the user on a control that cannot be changed.
BOOL ValidatePage(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, LONG *pnFail)
{
    // A number typed and not yet left (the sheet's OK pressed with Enter)
    // goes through the change sequence first, its rules and steps with it.
    if (!CommitEdits(hDlg, pDef, pCtx, pnFail))
        return FALSE;
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        HWND h = GetDlgItem(hDlg, c->nCtrlId);
        void *rec = GetPageRecord(pCtx, c);
        if (!rec || !h || !HasField(c) || !IsWindowVisible(h) || !IsWindowEnabled(h))
            continue;
        // A radio group is read through its chosen button.
        if (c->nKind == PAGECTL_RADIO && IsDlgButtonChecked(hDlg, c->nCtrlId) != BST_CHECKED)
            continue;
        if (c->nKind == PAGECTL_COMBO && SendMessageW(h, CB_GETCOUNT, 0, 0) <= 0)
            continue;
        LONG v;
        if (!ReadControl(hDlg, c, &v)) {
            *pnFail = c->nCtrlId;
            return FALSE;
        }
        if (!EditShowsField(hDlg, c, rec)) {
            SetPageField(rec, c, v);
            DEVMODEW *pdm = HasPublicTwin(c) ? GetPagePublicDM(pCtx) : NULL;
            if (pdm)
                SetPublicTwin(pdm, c, v);
        }
    }
    return pDef->pfnKillActive ? pDef->pfnKillActive(hDlg, pCtx, pnFail) : TRUE;
}

INT_PTR OnNotify(HWND hDlg, const PAGEDEF *pDef, LPARAM lParam)
{
    const NMHDR *nm = (const NMHDR *)lParam;
    PAGECTX *pCtx = GetPageCtxOrDummy(hDlg);
    switch (nm->code) {
    case PSN_SETACTIVE: {
        if (pDef->pfnEnter && GetStoredPageCtx(hDlg))
            pDef->pfnEnter(hDlg, pCtx);
        HWND hSheet = GetParent(hDlg);
        HWND hTab = (HWND)SendMessageW(hSheet, PSM_GETTABCONTROL, 0, 0);
        if (hTab)
            PostMessageW(hSheet, WM_NEXTDLGCTL, (WPARAM)hTab, TRUE);
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, pDef->nTemplateId);
        FillPageControls(hDlg, pDef, pCtx);
        RefreshPage(hDlg, pDef, pCtx);
        if (pDef->pfnSetActive && GetStoredPageCtx(hDlg))
            pDef->pfnSetActive(hDlg, pCtx);
        SetResult(hDlg, 0);
        return TRUE;
    }
    case PSN_KILLACTIVE: {
        if (pDef->bLeaveUnread) {
            SetResult(hDlg, FALSE);
            return TRUE;
        }
        if (pDef->pfnLeave && GetStoredPageCtx(hDlg))
            pDef->pfnLeave(hDlg, pCtx);
        LONG fail = 0;
        if (!ValidatePage(hDlg, pDef, pCtx, &fail)) {
            HWND h = GetDlgItem(hDlg, fail);
            if (h)
                SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)h, TRUE);
            SetResult(hDlg, TRUE);
            return TRUE;
        }
        SetResult(hDlg, FALSE);
        return TRUE;
    }
    case PSN_APPLY:
        if (pDef->pfnApply)
            pDef->pfnApply(hDlg, pCtx);
        NotifyHostApplyNow(pCtx, NULL);
        SetResult(hDlg, PSNRET_NOERROR);
        return TRUE;
    case PSN_HELP:
        if (!RunClipTest(hDlg, pDef, pCtx))
            ShowDrvHelp(hDlg, HELP_CONTEXT, pDef->dwHelpContext);
        return TRUE;
    case UDN_DELTAPOS: {
        const PAGECTRL *c = LengthOfSpin(pDef, nm->idFrom);
        if (c && GetStoredPageCtx(hDlg))
            return OnLengthSpin(hDlg, pCtx, c, (const NMUPDOWN *)lParam);
        return pDef->pfnNotify && GetStoredPageCtx(hDlg) ? pDef->pfnNotify(hDlg, pCtx, nm) : FALSE;
    }
    default:
        return pDef->pfnNotify && GetStoredPageCtx(hDlg) ? pDef->pfnNotify(hDlg, pCtx, nm) : FALSE;
    }
}

INT_PTR OnCommand(HWND hDlg, const PAGEDEF *pDef, WPARAM wParam)
{
    PAGECTX *pCtx = GetStoredPageCtx(hDlg);
    if (!pCtx)
        return FALSE;
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    const PAGECTRL *c = FindPageCtrl(pDef, id);
    if (c && IsTextEdit(c) && code == EN_UPDATE)
        CheckEditOnChange(hDlg, pCtx, id, 0, 0, 0, c->nMaxChars);
    // A length is taken as it is typed; the page's own command may follow
    // the text (a second edit that shows the same length).
    if (c && IsLength(c) && code == c->pLength->pForm->nTypedCode) {
        OnLengthTyped(hDlg, pCtx, c);
        if (pDef->pfnCommand)
            pDef->pfnCommand(hDlg, pCtx, wParam);
        return TRUE;
    }
    if (c && IsNumberEdit(c) && code == EN_KILLFOCUS) {
        const PageInst *inst = GetDlgState<PageInst>(hDlg);
        if ((inst && inst->closing) || !IsWindowVisible(hDlg))
            return TRUE;
    }
    if (c && (((c->nKind == PAGECTL_CHECK || c->nKind == PAGECTL_RADIO || c->nKind == PAGECTL_OPENER) &&
               code == BN_CLICKED) ||
              (c->nKind == PAGECTL_COMBO && code == CBN_SELENDOK) ||
              ((IsNumberEdit(c) || c->nKind == PAGECTL_LEAVECHECK) && code == EN_KILLFOCUS)))
        return HandleCtrlChange(hDlg, pDef, pCtx, c);
    if (pDef->pfnCommand && pDef->pfnCommand(hDlg, pCtx, wParam))
        return TRUE;
    if (code != BN_CLICKED)
        return FALSE;
    if (id == IDC_DEFAULT) {
        HandleDefault(hDlg, pDef, pCtx);
        return TRUE;
    }
    if (pDef->nKind != PAGEKIND_DIALOG)
        return FALSE;
    switch (id) {
    case IDOK:
        // Every field is in before the dialog's own OK checks across them
        // or stores what no row stores.
        if (!CommitEdits(hDlg, pDef, pCtx) || !StoreLengths(hDlg, pDef, pCtx))
            return TRUE;
        if (pDef->pfnOk && !pDef->pfnOk(hDlg, pCtx))
            return TRUE;
        EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL: {
        if (PageInst *inst = GetDlgState<PageInst>(hDlg))
            inst->closing = true;
        // What the dialog opened with is put back by the runner that
        // opened it (MyPageDialogBox).
        EndDialog(hDlg, 2);
        return TRUE;
    }
    case kIdHelp:
        if (!RunClipTest(hDlg, pDef, pCtx))
            ShowDrvHelp(hDlg, HELP_CONTEXT, pDef->dwHelpContext);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR OnDrawItem(HWND hDlg, const PAGEDEF *pDef, const DRAWITEMSTRUCT *pdis)
{
    PAGECTX *pCtx = GetPageCtxOrDummy(hDlg);
    if (pDef->pfnDrawItem && pDef->pfnDrawItem(hDlg, pCtx, pdis))
        return TRUE;
    LONG id = (LONG)pdis->CtlID;
    if (id == IDC_HINTICON) {
        DrawHintIcon(NULL, pdis);
        return TRUE;
    }
    if ((id == IDC_PREVIEW || id == IDC_QUALITY_PREVIEW) && g_PageFlowSteps.pfnDrawPreviewPane) {
        g_PageFlowSteps.pfnDrawPreviewPane(pDef->nTemplateId, hDlg, pdis->hDC, &pdis->rcItem, pCtx);
        return TRUE;
    }
    if (id == IDC_SETTING_ICON_PANEL && g_PageFlowSteps.pfnDrawSettingIconPanel) {
        g_PageFlowSteps.pfnDrawSettingIconPanel(pdis->hDC, &pdis->rcItem, hDlg, GetPageToolTip(hDlg));
        return TRUE;
    }
    // The preset combo of a document page was drawn by the preset step
    // (its mark, its icon and its name).
    if (id == IDC_EASYSETLIST && pDef->nKind == PAGEKIND_DOCUMENT && g_PageFlowSteps.pfnEasySetControlProc)
        return TRUE;
    if (pdis->CtlType == ODT_COMBOBOX) {
        // An owner-drawn combo item: its background, its text, the focus.
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        WCHAR text[CTRLTEXT_CCH + 1] = {};
        if (pdis->itemID != (UINT)-1 &&
            SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
            SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
        DrawItemSysIconText(pdis, 0, text);
        if (pdis->itemState & ODS_FOCUS)
            DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    if (pdis->CtlType == ODT_BUTTON)
        return ReqDrawStopInfoIconExp(hDlg, id, pdis);
    return FALSE;
}

INT_PTR OwnHandling(const PAGEDEF *pDef, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInitDialog(hDlg, pDef, lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, pDef, wParam);
    case WM_NOTIFY:
        return OnNotify(hDlg, pDef, lParam);
    case WM_DRAWITEM:
        return OnDrawItem(hDlg, pDef, (const DRAWITEMSTRUCT *)lParam);
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        if (!mis)
            return FALSE;
        if (pDef->pfnMeasureItem && pDef->pfnMeasureItem(hDlg, mis))
            return TRUE;
        const PAGECTRL *c = FindPageCtrl(pDef, (LONG)mis->CtlID);
        if (!c || mis->CtlType != ODT_COMBOBOX || !c->nItemHeight)
            return FALSE;
        mis->itemHeight = (UINT)c->nItemHeight;
        return TRUE;
    }
    case WM_PAINT: {
        if (pDef->nKind != PAGEKIND_DOCUMENT)
            return FALSE;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hDlg, &ps);
        PDUIMODEL *pUi = Ui();
        if (hdc && pUi && pUi->DDProc.DrawLogoImage && pDef->nLogoIndex) {
            RECT rc;
            GetClientRect(hDlg, &rc);
            pUi->DDProc.DrawLogoImage(hdc, hDlg, &rc, pDef->nLogoIndex);
        }
        EndPaint(hDlg, &ps);
        return TRUE;
    }
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        if (pDef->pHelpIds && hi)
            ShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)pDef->pHelpIds);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        if (pDef->pHelpIds)
            ShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)pDef->pHelpIds);
        return TRUE;
    case WM_DESTROY:
        if (PageInst *p = GetDlgState<PageInst>(hDlg))
            *p = PageInst();
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

PAGECTX *GetStoredPageCtx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

HWND GetPageToolTip(HWND hDlg)
{
    const PageInst *p = GetDlgState<PageInst>(hDlg);
    return p ? p->hTip : NULL;
}

LONG GetPageField(const void *pRecord, const PAGECTRL *c)
{
    const BYTE *p = (const BYTE *)pRecord + c->wOffset;
    switch (c->cbField) {
    case 1:
        return p[0];
    case 2: {
        SHORT v;
        memcpy(&v, p, 2);
        return v;
    }
    default: {
        LONG v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

void SetPageField(void *pRecord, const PAGECTRL *c, LONG nValue)
{
    BYTE *p = (BYTE *)pRecord + c->wOffset;
    switch (c->cbField) {
    case 1:
        p[0] = (BYTE)nValue;
        break;
    case 2: {
        SHORT v = (SHORT)nValue;
        memcpy(p, &v, 2);
        break;
    }
    default:
        memcpy(p, &nValue, 4);
        break;
    }
}

void *GetPageRecord(const PAGECTX *pCtx, const PAGECTRL *c)
{
    if (c->nRecord == PAGEREC_DEVOPTION)
        return GetPageDevOption(pCtx);
    return GetPageOEMDev(pCtx);
}

const PAGECTRL *FindPageCtrl(const PAGEDEF *pDef, LONG nCtrlId)
{
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++)
        if (c->nCtrlId == nCtrlId)
            return c;
    return NULL;
}

void SetPageControl(HWND hDlg, const PAGECTRL *c, const void *pRecord)
{
    HWND h = GetDlgItem(hDlg, c->nCtrlId);
    if (!h || !pRecord)
        return;
    if (IsLength(c)) {
        c->pLength->pForm->pfnShowRange(hDlg, c, pRecord);
        c->pLength->pForm->pfnShow(hDlg, c, pRecord);
        return;
    }
    LONG v = GetPageField(pRecord, c);
    if (c->nKind == PAGECTL_CHECK) {
        CheckDlgButton(hDlg, c->nCtrlId, (v != 0) != (c->bInverse != 0) ? BST_CHECKED : BST_UNCHECKED);
    } else if (c->nKind == PAGECTL_RADIO) {
        CheckDlgButton(hDlg, c->nCtrlId, v == c->nValue ? BST_CHECKED : BST_UNCHECKED);
    } else if (IsNumberEdit(c)) {
        WCHAR text[32];
        FieldText(c, v, text, 32);
        SetWindowTextW(h, text);
    } else if (c->nKind == PAGECTL_COMBO) {
        LRESULT n = SendMessageW(h, CB_GETCOUNT, 0, 0), pick = -1;
        for (LRESULT i = 0; i < n && pick < 0; i++) {
            LRESULT data = SendMessageW(h, CB_GETITEMDATA, (WPARAM)i, 0);
            if (data != CB_ERR && data && RowId((const BYTE *)data) == v)
                pick = i;
        }
        SendMessageW(h, CB_SETCURSEL, (WPARAM)pick, 0);
    }
}

void FillPageControls(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    for (const PAGECTRL *c = pDef->pCtrls; c && c->nCtrlId; c++) {
        if (c->nKind == PAGECTL_COMBO)
            FillCombo(hDlg, c, pCtx);
        if (HasField(c))
            SetRowControl(hDlg, pDef, c, GetPageRecord(pCtx, c));
    }
    ShowLengths(hDlg, pDef, pCtx);
    if (pDef->pfnFill)
        pDef->pfnFill(hDlg, pCtx);
}

void RunReadOnlyLoop(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    if (!pDef->pReadOnlyIds || IsEditable(pDef, pCtx))
        return;
    for (const LONG *id = pDef->pReadOnlyIds; *id > 0; id++) {
        HWND h = GetDlgItem(hDlg, *id);
        if (h)
            EnableWindow(h, FALSE);
    }
}

void RefreshPage(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    if (pDef->pfnRefresh)
        pDef->pfnRefresh(hDlg, pCtx);
    RunReadOnlyLoop(hDlg, pDef, pCtx);
}

void NotifyPageChanged(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx)
{
    if (pDef->nKind == PAGEKIND_DIALOG)
        return;
    SendMessageW(GetParent(hDlg), PSM_CHANGED, (WPARAM)hDlg, 0);
    if (pDef->nKind == PAGEKIND_DOCUMENT && g_PageFlowSteps.pfnSetEasySetUntitled)
        g_PageFlowSteps.pfnSetEasySetUntitled(hDlg, GetPageOEMDev(pCtx));
}

LONG CheckPageConstraints(HWND hDlg, LONG nCtrlId)
{
    return DoConstraints(0, hDlg, GetPageToolTip(hDlg), nCtrlId, -1);
}

INT_PTR OpenPageDialog(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, int nTemplateId, DLGPROC pfnProc)
{
    PDUIMODEL *pUi = Ui();
    INT_PTR r = MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hDlg, nTemplateId, pfnProc, pCtx);
    if (r == 1)
        NotifyPageChanged(hDlg, pDef, pCtx);
    FillPageControls(hDlg, pDef, pCtx);
    RefreshPage(hDlg, pDef, pCtx);
    InvalidateRect(hDlg, NULL, FALSE);
    return r;
}

BOOL PageEnterToggleAllows(HWND hDlg, LONG nCtrlId)
{
    if (GetKeyState(VK_RETURN) >= 0)
        return TRUE;
    PageInst *inst = InstOf(hDlg);
    if (!inst)
        return TRUE;
    bool &t = inst->enterToggle[nCtrlId];
    bool before = t;
    t = !t;
    return !before;
}

namespace {

INT_PTR RunPageFlow(const PAGEDEF *pDef, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    BOOL doc = pDef->nKind == PAGEKIND_DOCUMENT;
    if (doc) {
        if (uMsg == WM_INITDIALOG)
            SetPropTabToolTips(hDlg);
        if (g_PageFlowSteps.pfnEasySetControlProc)
            g_PageFlowSteps.pfnEasySetControlProc(hDlg, uMsg, wParam, lParam);
        if (uMsg == WM_INITDIALOG)
            CreateDocPaperLists(hDlg, uMsg, wParam, (const PAGECTX *)lParam);
        else if (uMsg == WM_DESTROY)
            FreeDocPaperLists(hDlg, 0);
        if (g_PageFlowSteps.pfnHandlePreviewPaneMsg)
            g_PageFlowSteps.pfnHandlePreviewPaneMsg(pDef->nTemplateId, hDlg, uMsg, wParam, lParam);
    }
    INT_PTR hooked = 0;
    if (OfferToDeviceHook(pDef->nTemplateId, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    HandleComboBoxMsg(hDlg, uMsg, wParam, lParam);
    if (doc && uMsg == WM_INITDIALOG && g_PageFlowSteps.pfnWarnUserAuthNotSet)
        g_PageFlowSteps.pfnWarnUserAuthNotSet(hDlg, wParam, (PAGECTX *)lParam);
    return OwnHandling(pDef, hDlg, uMsg, wParam, lParam);
}

} // namespace

INT_PTR RunPageProc(const PAGEDEF *pDef, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR r = RunPageFlow(pDef, hDlg, uMsg, wParam, lParam);
    // A message that may have run the window's own enabling (its refresh,
    // its command and notification steps, its own messages): a control the
    // rules disabled stays disabled.
    if (uMsg == WM_INITDIALOG || uMsg == WM_COMMAND || uMsg == WM_NOTIFY || uMsg == WM_HSCROLL ||
        uMsg == WM_VSCROLL || uMsg == WM_TIMER || uMsg >= WM_USER)
        HoldConstraintDisables(hDlg);
    if (uMsg == WM_NCDESTROY) {
        // The window's own state, the engine's and the dialog's, goes with
        // it once every step has seen the message.
        FreeDlgStates(hDlg);
    }
    return r;
}

void RegisterPageConstrIcons(const PAGEDEF *pDef)
{
    if (pDef && pDef->pfnConstrIcons)
        AddConstrIconRules(pDef->pfnConstrIcons);
}

BOOL HandlePageCtrlChange(HWND hDlg, const PAGEDEF *pDef, PAGECTX *pCtx, const PAGECTRL *pCtrl)
{
    return pCtrl ? HandleCtrlChange(hDlg, pDef, pCtx, pCtrl) : TRUE;
}

LONG PageTextLimit(const PAGECTRL *pCtrls, LONG nCtrlId)
{
    for (const PAGECTRL *c = pCtrls; c && c->nCtrlId; c++)
        if (c->nCtrlId == nCtrlId && IsTextEdit(c))
            return c->nMaxChars;
    return 0;
}

void LimitPageTextEdits(HWND hDlg, PAGECTX *pCtx, const PAGECTRL *pCtrls)
{
    for (const PAGECTRL *c = pCtrls; c && c->nCtrlId; c++)
        if (IsTextEdit(c))
            LimitEditText(hDlg, pCtx, c->nCtrlId, c->nMaxChars);
}

BOOL FilterPageTextEdit(HWND hDlg, PAGECTX *pCtx, const PAGECTRL *pCtrls, LONG nCtrlId)
{
    const LONG limit = PageTextLimit(pCtrls, nCtrlId);
    if (!limit)
        return FALSE;
    CheckEditOnChange(hDlg, pCtx, nCtrlId, 0, 0, 0, limit);
    return TRUE;
}
