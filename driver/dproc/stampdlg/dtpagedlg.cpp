// The Date / Time / Page Edit dialog.
#include "stampdlg/dtpagedlg.h"
#include "stampdlg/dtfmtdlg.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <initializer_list>
#include <string.h>

namespace {

enum { kFull = 2055, kShort = 191, kDateArea = 1703, kDate = 2237, kFmtLabel = 2058, kSample = 2059,
       kDateEdit = 2060, kDateLabel = 1041, kDatePages = 2238, kDtColorLabel = 2063, kDtColor = 2064,
       kDtPosLabel = 2065, kDtPos = 2066, kPageArea = 1704, kPage = 2239, kFirstLabel = 1604, kFirst = 2240,
       kFirstSpin = 1376, kFirstRange = 1390, kNumLabel = 1606, kNum = 2241, kNumSpin = 1378,
       kNumRange = 1392, kCover = 2077, kCoverList = 1051, kPnColorLabel = 2079, kPnColor = 2080,
       kPnPosLabel = 2081, kPnPos = 2082, kDefault = 1032, kOverlayDateBox = 2113, kOverlayPageBox = 2114,
       kMaxNumber = 99999 };

#define DTP(f) .wOffset = (WORD)(offsetof(OEMDEV, DateTimePageNo) + offsetof(DATETIMEPAGENO, f)), \
               .cbField = (WORD)sizeof(((DATETIMEPAGENO *)0)->f)

PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

// The rows of one of the model's lists.
template <int L> const BYTE *ListRows(HWND, const PAGECTX *, DWORD *pcb)
{
    PDUIMODEL *pUi = Ui();
    *pcb = pUi && pUi->OptList[L].pRows ? pUi->OptList[L].cbRow : 0;
    return *pcb ? pUi->OptList[L].pRows : NULL;
}

// The lists; the colour lists are kept hidden.  The short template has
// only the date pages and the cover list.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = kDatePages, .nKind = PAGECTL_COMBO, DTP(nDT_PagetoPrint),
     .pfnRows = ListRows<OPTLIST_DPE_DT_PAGETOPRINT>, .nCapability = -1,
     .pszClipLabel = WSTR("DPE_DateTimePagetoPrint Combo")},
    {.nCtrlId = kDtColor, .nKind = PAGECTL_COMBO, DTP(nDT_Color), .pfnRows = ListRows<OPTLIST_DPE_DT_COLOR>,
     .nCapability = -1, .nItemHeight = 20},
    {.nCtrlId = kDtPos, .nKind = PAGECTL_COMBO, DTP(nDT_Position), .pfnRows = ListRows<OPTLIST_DPE_DT_POSITION>,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("DPE_DateTimePosition Combo")},
    {.nCtrlId = kCoverList, .nKind = PAGECTL_COMBO, DTP(nPN_PrintCover), .pfnRows = ListRows<OPTLIST_DPE_PN_PRINTCOVER>,
     .nCapability = -1, .pszClipLabel = WSTR("DPE_PageNumPrintCover Combo")},
    {.nCtrlId = kPnColor, .nKind = PAGECTL_COMBO, DTP(nPN_PrintNumColor), .pfnRows = ListRows<OPTLIST_DPE_PN_COLOR>,
     .nCapability = -1, .nItemHeight = 20},
    {.nCtrlId = kPnPos, .nKind = PAGECTL_COMBO, DTP(nPN_PrintNumPos), .pfnRows = ListRows<OPTLIST_DPE_PN_POSITION>,
     .nCapability = -1, .nItemHeight = 32, .pszClipLabel = WSTR("DPE_PageNumPosition Combo")},
    {},
};

const LONG kReadOnly[] = {kDateArea, kDate, kFmtLabel, kSample, kDateLabel, kDatePages, kDtColorLabel, kDtColor,
                          kDtPosLabel, kDtPos, kPageArea, kPage, kFirstLabel, kFirst, kFirstSpin, kFirstRange,
                          kNumLabel, kNum, kNumSpin, kNumRange, kCover, kCoverList, kPnColorLabel, kPnColor,
                          kPnPosLabel, kPnPos, kDefault, 0};
const DWORD kHelpIds[] = {kDate, 4410, kDateArea, (DWORD)-1, kPageArea, (DWORD)-1, kFmtLabel, 4420,
                          kDateEdit, 4430, kDateLabel, 4440, kDatePages, 4440, kDtColorLabel, 4450,
                          kDtColor, 4450, kDtPosLabel, 4460, kDtPos, 4460, kPage, 4500, kFirstLabel, 4510,
                          kFirst, 4510, kFirstSpin, 4510, kFirstRange, 4510, kNumLabel, 4520, kNum, 4520,
                          kNumSpin, 4520, kNumRange, 4520, kCover, 4530, kCoverList, 4530, kPnColorLabel, 4540,
                          kPnColor, 4540, kPnPosLabel, 4550, kPnPos, 4550, kDefault, 9510, 0, 0};

void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

const PAGEDEF kFullDialog = {
    .nTemplateId = kFull, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_DATETIMEPAGEEDIT, .dwHelpContext = 4400,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Date Time Page Edit"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnOk = Ok,
};
const PAGEDEF kShortDialog = {
    .nTemplateId = kShort, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_DATETIMEPAGEEDIT, .dwHelpContext = 4400,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Date Time Page Edit"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnOk = Ok,
};

// The skeleton keeps the template id as the window's id.
bool IsFull(HWND hDlg)
{
    return GetWindowLongPtrW(hDlg, GWLP_ID) == kFull;
}
const PAGEDEF *Def(HWND hDlg)
{
    return IsFull(hDlg) ? &kFullDialog : &kShortDialog;
}

// The display text of the row of an id in one of the model's lists; FALSE
// when no row carries it.
BOOL RowText(int nList, LONG id, WCHAR *out, size_t cch)
{
    PDUIMODEL *pUi = Ui();
    if (!pUi || !pUi->OptList[nList].pRows)
        return FALSE;
    DWORD cb = pUi->OptList[nList].cbRow;
    for (const BYTE *r = pUi->OptList[nList].pRows; cb && r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        LONG v;
        memcpy(&v, r + offsetof(OPTIONITEM, nId), sizeof v);
        if (v != id)
            continue;
        UINT n = OptionNameCch(cb);
        WCHAR name[49] = {};
        memcpy(name, r + 48, (n < 48 ? n : 48) * sizeof(WCHAR));
        PdCopyText(out, cch, name);
        return TRUE;
    }
    return FALSE;
}

void ShowNumbers(HWND hDlg, const OEMDEV *pOem)
{
    WCHAR t[16];
    wsprintfW(t, WSTR("%d"), (int)pOem->DateTimePageNo.nPN_StartPage);
    SetDlgItemTextW(hDlg, kFirst, t);
    wsprintfW(t, WSTR("%d"), (int)pOem->DateTimePageNo.nPN_StartNum);
    SetDlgItemTextW(hDlg, kNum, t);
}

void ShowAll(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    const DATETIMEPAGENO &d = pOem->DateTimePageNo;
    CheckDlgButton(hDlg, kDate, d.bDateTime ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, kPage, d.bPageNo ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, kCover, d.bPN_PrintCoverCK ? BST_CHECKED : BST_UNCHECKED);
    ShowNumbers(hDlg, pOem);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    for (int id : {(int)kFirst, (int)kNum})
        SendDlgItemMessageW(hDlg, id, EM_LIMITTEXT, 5, 0);
    for (int id : {(int)kFirstSpin, (int)kNumSpin}) {
        if (SendDlgItemMessageW(hDlg, id, UDM_GETBASE, 0, 0) != 10)
            SendDlgItemMessageW(hDlg, id, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(hDlg, id, UDM_SETRANGE32, 1, kMaxNumber);
    }
    ShowAll(hDlg, pCtx);
}

// The controls' states from the stored switches.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    const DATETIMEPAGENO &s = pOem->DateTimePageNo;
    const LONG page = IsFull(hDlg) ? kFull : kShort;
    const BOOL D = s.bDateTime != 0, P = s.bPageNo != 0;
    auto follow = [&](int label, int ctrl) {
        EnableVisibleWnd(GetDlgItem(hDlg, label), IsWindowEnabled(GetDlgItem(hDlg, ctrl)));
    };
    if (IsFull(hDlg)) {
        WCHAR date[64], time[64], sample[140];
        const DATETIMEFORMAT &f = pOem->DPE_DateTime;
        if (RowText(OPTLIST_DATEFORMAT, f.wDateFormat, date, 64) && RowText(OPTLIST_TIMEFORMAT, f.wTimeFormat, time, 64)) {
            MakeDateTimeSample(date, time, f.bTimeFormat != 0, sample, 140);
            SetDlgItemTextW(hDlg, kSample, sample);
        }
        for (int id : {(int)kSample, (int)kDateEdit, (int)kDatePages, (int)kDtColor, (int)kDtPos})
            EnableCtrlByConstraint(hDlg, page, id, 0, D);
        follow(kFmtLabel, kSample);
        follow(kDateLabel, kDatePages);
        follow(kDtColorLabel, kDtColor);
        follow(kDtPosLabel, kDtPos);
    } else {
        EnableCtrlByConstraint(hDlg, page, kDatePages, 0, D);
        follow(kDateLabel, kDatePages);
    }
    EnableCtrlByConstraint(hDlg, page, kFirst, 0, P);
    for (int id : {(int)kFirstLabel, (int)kFirstSpin, (int)kFirstRange})
        follow(id, kFirst);
    EnableCtrlByConstraint(hDlg, page, kNum, 0, P);
    for (int id : {(int)kNumLabel, (int)kNumSpin, (int)kNumRange})
        follow(id, kNum);
    EnableCtrlByConstraint(hDlg, page, kCover, 0, P);
    if (!IsWindowEnabled(GetDlgItem(hDlg, kCover)))
        EnableWindow(GetDlgItem(hDlg, kCoverList), FALSE);
    else
        EnableVisibleWnd(GetDlgItem(hDlg, kCoverList), IsDlgButtonChecked(hDlg, kCover) == BST_CHECKED);
    if (IsFull(hDlg)) {
        EnableCtrlByConstraint(hDlg, page, kPnColor, 0, P);
        EnableCtrlByConstraint(hDlg, page, kPnPos, 0, P);
        follow(kPnColorLabel, kPnColor);
        follow(kPnPosLabel, kPnPos);
    }
    for (int id : {(int)kDtColorLabel, (int)kDtColor, (int)kPnColorLabel, (int)kPnColor})
        ShowDlgItem(hDlg, id, FALSE);
}

// A start field as a number from 1 to 99999; FALSE for any other text.
BOOL ReadStart(HWND hDlg, int id, LONG *pv)
{
    WCHAR t[64] = {};
    GetDlgItemTextW(hDlg, id, t, 64);
    int k = 0;
    if (t[k] == '+' || t[k] == '-')
        k++;
    if (!(t[k] >= '0' && t[k] <= '9'))
        return FALSE;
    long v = 0;
    for (; t[k] >= '0' && t[k] <= '9'; k++)
        if ((v = v * 10 + (t[k] - '0')) > kMaxNumber)
            return FALSE;
    if (t[k] || t[0] == '-' || v < 1)
        return FALSE;
    *pv = v;
    return TRUE;
}

// The record is packed: its numbers are read and written by value.
LONG StartField(const DATETIMEPAGENO &s, int id)
{
    return id == kFirst ? s.nPN_StartPage : s.nPN_StartNum;
}
void SetStartField(DATETIMEPAGENO &s, int id, LONG v)
{
    if (id == kFirst)
        s.nPN_StartPage = v;
    else
        s.nPN_StartNum = v;
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    const PAGEDEF *def = Def(hDlg);
    if (!pOem)
        return FALSE;
    DATETIMEPAGENO &s = pOem->DateTimePageNo;
    if ((id == kDate || id == kPage) && code == BN_CLICKED) {
        // The switches carry the rules of the Overlay tab's boxes.
        BYTE &field = id == kDate ? s.bDateTime : s.bPageNo;
        BYTE old = field;
        field = IsDlgButtonChecked(hDlg, id) == BST_CHECKED ? 1 : 0;
        LONG r = DoConstraints(FALSE, hDlg, GetPageToolTip(hDlg), id == kDate ? kOverlayDateBox : kOverlayPageBox, -1);
        if (r == 100 || r == 101) {
            field = old;
            CheckDlgButton(hDlg, id, old ? BST_CHECKED : BST_UNCHECKED);
        }
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if (id == kCover && code == BN_CLICKED) {
        LRESULT sel = SendDlgItemMessageW(hDlg, kCoverList, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendDlgItemMessageW(hDlg, kCoverList, CB_GETITEMDATA, (WPARAM)sel, 0);
        if (d != CB_ERR && d) {
            LONG v;
            memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
            s.nPN_PrintCover = (SHORT)v;
        }
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if ((id == kFirst || id == kNum) && code == EN_CHANGE) {
        WCHAR t[64] = {};
        GetDlgItemTextW(hDlg, id, t, 64);
        WCHAR c[64];
        memcpy(c, t, sizeof c);
        if (CutNumericText(c, FALSE, FALSE) != (int)PdTextLen(t, 64))
            FilterNumericEditText(hDlg, id, t, FALSE, FALSE);
        LONG old = StartField(s, id), v;
        if (ReadStart(hDlg, id, &v)) {
            SetStartField(s, id, v);
            LONG r = CheckPageConstraints(hDlg, id);
            if ((r == 100 || r == 101) && v != old) {
                SetStartField(s, id, old);
                ShowNumbers(hDlg, pOem);
            }
        }
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if (id == kDateEdit && code == BN_CLICKED) {
        if (OpenDateTimeFormatDlg(hDlg, pCtx, DTFORMAT_TARGET_DATEPAGE) == IDOK)
            RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    if (id == kDefault && code == BN_CLICKED) {
        FocusDlgItem(hDlg, kDefault);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pDef)
            return TRUE;
        s = pDef->DateTimePageNo;
        FillPageControls(hDlg, def, pCtx);
        ShowAll(hDlg, pCtx);
        RefreshPage(hDlg, def, pCtx);
        return TRUE;
    }
    return FALSE;
}

// OK in its order; the first list without a row or start field out of range
// keeps the dialog open with the focus on it.  A list that is hidden or
// empty (the colour lists are never shown) holds nothing up, and a start
// field holds OK only while page numbering is on.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    DATETIMEPAGENO &s = pOem->DateTimePageNo;
    const PAGEDEF *def = Def(hDlg);
    auto list = [&](int id) -> BOOL {
        HWND h = GetDlgItem(hDlg, id);
        if (!h)
            return TRUE;
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
        if (d == CB_ERR || !d) {
            if (!IsWindowVisible(h) || SendMessageW(h, CB_GETCOUNT, 0, 0) <= 0)
                return TRUE;
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
        LONG v;
        memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
        SetPageField(pOem, FindPageCtrl(def, id), v);
        return TRUE;
    };
    s.bDateTime = IsDlgButtonChecked(hDlg, kDate) == BST_CHECKED ? 1 : 0;
    if (!list(kDatePages))
        return FALSE;
    if (IsFull(hDlg) && (!list(kDtColor) || !list(kDtPos)))
        return FALSE;
    s.bPageNo = IsDlgButtonChecked(hDlg, kPage) == BST_CHECKED ? 1 : 0;
    for (int id : {(int)kFirst, (int)kNum}) {
        LONG v;
        if (ReadStart(hDlg, id, &v))
            SetStartField(s, id, v);
        else if (s.bPageNo) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
    }
    s.bPN_PrintCoverCK = IsDlgButtonChecked(hDlg, kCover) == BST_CHECKED ? 1 : 0;
    if (!list(kCoverList))
        return FALSE;
    if (IsFull(hDlg) && (!list(kPnColor) || !list(kPnPos)))
        return FALSE;
    return TRUE;
}

} // namespace

int DateTimePageTemplate(LONG nDlgType)
{
    return nDlgType == 1 ? kFull : kShort;
}

INT_PTR CALLBACK DateTimePageEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Before WM_INITDIALOG the window's id is the template's, not yet set
    // by the skeleton; the two layouts differ in the sample line.
    const PAGEDEF *def = GetDlgItem(hDlg, kSample) ? &kFullDialog : &kShortDialog;
    return RunPageProc(def, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenDateTimePageDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    FEATURESET *fs = PdModule() ? PdModule()->Model.pFeatureSet : NULL;
    int tmpl = DateTimePageTemplate(fs ? fs->caps.nDateTimePage_DlgType : 0);
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, tmpl, DateTimePageEditDlgProc, (LPARAM)pCtx);
}
