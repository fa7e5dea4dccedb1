// The Header / Footer Detail dialog.
#include "stampdlg/hfdlg.h"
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

enum { kTemplate = 142, kNumArea = 1702, kNumbering = 1579, kModeLabel = 1710, kMode = 1708, kStartLabel = 1712,
       kStart = 1714, kStartSpin = 1715, kStartRange = 1716, kTypeLabel = 1705, kType = 1706, kColorLabel = 1717,
       kColor = 1039, kDateArea = 1703, kDate = 1583, kDateLabel = 1041, kDateMode = 1045, kPageArea = 1704,
       kPage = 1585, kPageLabel = 1048, kPageMode = 1051, kFirstLabel = 1604, kFirst = 1370, kFirstSpin = 1376,
       kFirstRange = 1390, kNumLabel = 1606, kNum = 1372, kNumSpin = 1378, kNumRange = 1392, kDefault = 1032 };

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
#define CAP(f) (LONG)(offsetof(FEATURECAPS, f) / sizeof(LONG))

const PAGECTRL kCtrls[] = {
    {.nCtrlId = kNumbering, .nKind = PAGECTL_CHECK, FIELD(bNumbering), .nCapability = -1},
    {.nCtrlId = kDate, .nKind = PAGECTL_CHECK, FIELD(bDateStamp), .nCapability = -1},
    {.nCtrlId = kPage, .nKind = PAGECTL_CHECK, FIELD(bPageStamp), .nCapability = -1},
    {.nCtrlId = kTypeLabel, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Type)},
    {.nCtrlId = kType, .nKind = PAGECTL_COMBO, FIELD(nNumberingType), .pszList = "HF_Type",
     .nCapability = CAP(bNumberDlg_Type), .nItemHeight = 16, .pszClipLabel = WSTR("HF_Type Combo")},
    {.nCtrlId = kMode, .nKind = PAGECTL_COMBO, FIELD(nNumberingMode), .pszList = "HF_PagetoPrint", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("HF_PagetoPrint Combo")},
    {.nCtrlId = kColorLabel, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Color)},
    {.nCtrlId = kColor, .nKind = PAGECTL_COMBO, FIELD(nNumberingColor), .pszList = "HF_Color",
     .nCapability = CAP(bNumberDlg_Color), .nItemHeight = 16, .pszClipLabel = WSTR("HF_Color Combo")},
    {.nCtrlId = kDateMode, .nKind = PAGECTL_COMBO, FIELD(nDateStampMode), .pszList = "HF_DatePagetoPrint",
     .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("HF_DatePagetoPrint Combo")},
    {.nCtrlId = kPageMode, .nKind = PAGECTL_COMBO, FIELD(nPageStampMode), .pszList = "HF_PrintPage", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("HF_PrintPage Combo")},
    {.nCtrlId = kModeLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kStartLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kDateLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kPageLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kFirstLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = kNumLabel, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {},
};

const LONG kReadOnly[] = {kNumArea, kNumbering, kModeLabel, kMode, kStartLabel, kStart, kStartSpin, kStartRange,
                          kTypeLabel, kType, kColorLabel, kColor, kDateArea, kDate, kDateLabel, kDateMode,
                          kPageArea, kPage, kPageLabel, kPageMode, kFirstLabel, kFirst, kFirstSpin, kFirstRange,
                          kNumLabel, kNum, kNumSpin, kNumRange, kDefault, 0};
const DWORD kHelpIds[] = {kNumArea, 5410, kNumbering, 5410, kModeLabel, 5420, kMode, 5420, kStartLabel, 5430,
                          kStart, 5430, kStartSpin, 5430, kStartRange, 5430, kTypeLabel, 5440, kType, 5440,
                          kColorLabel, 5450, kColor, 5450, kDateArea, 5460, kDate, 5460, kDateLabel, 5470,
                          kDateMode, 5470, kPageArea, 5480, kPage, 5480, kPageLabel, 5490, kPageMode, 5490,
                          kFirstLabel, 5500, kFirst, 5500, kFirstSpin, 5500, kFirstRange, 5500, kNumLabel, 5510,
                          kNum, 5510, kNumSpin, 5510, kNumRange, 5510, 1015, (DWORD)-1, 1016, (DWORD)-1,
                          1069, (DWORD)-1, 0, 0};

void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

const PAGEDEF kDialog = {
    .nTemplateId = kTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_HEADERFOOTER, .dwHelpContext = 5400,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Header Footer"),
    .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command, .pfnOk = Ok,
};

// The three number fields: edit, up-down and the field of the record.
struct NumberField {
    int edit, spin;
    SHORT OEMDEV::*field;
};
const NumberField kNumbers[] = {
    {kStart, kStartSpin, &OEMDEV::nNumberingStartNum},
    {kFirst, kFirstSpin, &OEMDEV::nPageStampStartPage},
    {kNum, kNumSpin, &OEMDEV::nPageStampStartNum},
};

void SetNumbers(HWND hDlg, const OEMDEV *pOem)
{
    for (const NumberField &f : kNumbers)
        SendDlgItemMessageW(hDlg, f.spin, UDM_SETPOS32, 0, pOem->*f.field);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    for (const NumberField &f : kNumbers) {
        SendDlgItemMessageW(hDlg, f.edit, EM_LIMITTEXT, 4, 0);
        SendDlgItemMessageW(hDlg, f.spin, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(hDlg, f.spin, UDM_SETRANGE32, 1, 9999);
    }
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        SetNumbers(hDlg, pOem);
}

void EnableGroup(HWND hDlg, const int *ids, BOOL on)
{
    for (; *ids; ids++)
        EnableVisibleWnd(GetDlgItem(hDlg, *ids), on);
}

// Each stamp's controls follow its check box.
void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    static const int num[] = {kTypeLabel, kType, kModeLabel, kMode, kStartLabel, kStart, kStartSpin, kStartRange,
                              kColorLabel, kColor, 0};
    static const int date[] = {kDateLabel, kDateMode, 0};
    static const int page[] = {kPageLabel, kPageMode, kFirstLabel, kFirst, kFirstSpin, kFirstRange,
                               kNumLabel, kNum, kNumSpin, kNumRange, 0};
    EnableGroup(hDlg, num, pOem->bNumbering != 0);
    EnableGroup(hDlg, date, pOem->bDateStamp != 0);
    EnableGroup(hDlg, page, pOem->bPageStamp != 0);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    for (const NumberField &f : kNumbers) {
        if (id != f.edit)
            continue;
        if (code == EN_CHANGE && pOem) {
            WCHAR t[16] = {};
            GetDlgItemTextW(hDlg, id, t, 16);
            SHORT v;
            if (ReadStampNumber(t, &v))
                pOem->*f.field = v;
            return TRUE;
        }
        if (code == EN_KILLFOCUS) {
            if (CheckPageConstraints(hDlg, id) == 100) {
                FocusDlgItem(hDlg, id);
                SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 1);
            } else
                DispHintControl(hDlg, pCtx, kTemplate);
            return TRUE;
        }
        return FALSE;
    }
    if (id == kDefault && code == BN_CLICKED && pOem) {
        FocusDlgItem(hDlg, kDefault);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pDef)
            return TRUE;
        OEMDEV before = *pOem;
        pOem->nNumberingType = pDef->nNumberingType;
        pOem->nNumberingDensity = pDef->nNumberingDensity;
        pOem->nNumberingColor = pDef->nNumberingColor;
        pOem->nNumberingMode = pDef->nNumberingMode;
        pOem->nDateStampMode = pDef->nDateStampMode;
        pOem->nPageStampMode = pDef->nPageStampMode;
        pOem->bNumbering = pDef->bNumbering;
        pOem->bDateStamp = pDef->bDateStamp;
        pOem->bPageStamp = pDef->bPageStamp;
        pOem->nNumberingStartNum = pDef->nNumberingStartNum;
        pOem->nPageStampStartPage = pDef->nPageStampStartPage;
        pOem->nPageStampStartNum = pDef->nPageStampStartNum;
        FillPageControls(hDlg, &kDialog, pCtx);
        SetNumbers(hDlg, pOem);
        if (memcmp(&before, pOem, sizeof before) != 0) {
            CheckPageConstraints(hDlg, 0);
            DispHintControl(hDlg, pCtx, kTemplate);
        }
        RefreshPage(hDlg, &kDialog, pCtx);
        return TRUE;
    }
    return FALSE;
}

// OK: the lists in their order, the check boxes, then the numbers; the
// first that cannot be read keeps the dialog open with the focus on it.  A
// hidden list (its feature off) holds nothing up.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    for (int id : {(int)kType, (int)kColor, (int)kMode, (int)kDateMode, (int)kPageMode}) {
        HWND h = GetDlgItem(hDlg, id);
        if (!h || !IsWindowVisible(h) || SendMessageW(h, CB_GETCOUNT, 0, 0) <= 0)
            continue;
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
        if (d == CB_ERR || !d) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
        LONG v;
        memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
        SetPageField(pOem, FindPageCtrl(&kDialog, id), v & 0xFF);
    }
    pOem->bNumbering = IsDlgButtonChecked(hDlg, kNumbering) == BST_CHECKED;
    pOem->bDateStamp = IsDlgButtonChecked(hDlg, kDate) == BST_CHECKED;
    pOem->bPageStamp = IsDlgButtonChecked(hDlg, kPage) == BST_CHECKED;
    for (const NumberField &f : kNumbers) {
        WCHAR t[16] = {};
        GetDlgItemTextW(hDlg, f.edit, t, 16);
        SHORT v;
        if (!ReadStampNumber(t, &v)) {
            FocusDlgItem(hDlg, f.edit);
            return FALSE;
        }
        pOem->*f.field = v;
    }
    return TRUE;
}

} // namespace

BOOL ReadStampNumber(LPCWSTR t, SHORT *pValue)
{
    if (!t)
        return FALSE;
    int k = 0;
    bool minus = false;
    if (t[k] == '+' || t[k] == '-')
        minus = t[k++] == '-';
    if (!(t[k] >= '0' && t[k] <= '9'))
        return FALSE;
    long v = 0;
    for (; t[k] >= '0' && t[k] <= '9'; k++)
        if ((v = v * 10 + (t[k] - '0')) > 99999)
            return FALSE;
    if (t[k] || minus || v < 1 || v > 9999)
        return FALSE;
    *pValue = (SHORT)v;
    return TRUE;
}

INT_PTR CALLBACK HeaderFooterDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenHeaderFooterDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule() ? PdModule()->pUi : NULL;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, kTemplate, HeaderFooterDlgProc, (LPARAM)pCtx);
}
