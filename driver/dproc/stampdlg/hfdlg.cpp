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
#include "res/pdresid.h"

namespace {

// Runs the dialog for three stamps, numbering, date and page number, each with a check box, lists
// and, for two of them, start numbers. One table describes the check boxes and lists by their
// place in the OEMDEV record, and a second one ties each number's edit and up-down to its field.
// Numbers go into the record as they are typed, as soon as they can be read; OK then reads all the
// controls once more and refuses to close on the first one without a usable value. The number
// ranges are set before the stored numbers are shown.
enum { kTemplate = 142 };

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// Turns a field of FEATURECAPS into its index in an array of LONGs: a field at byte offset 40
// gives 10. It works only while the fields before it, and the field itself, are LONG-sized.
#define CAP(f) (LONG)(offsetof(FEATURECAPS, f) / sizeof(LONG))

// The type and color lists name the same capability as their labels, so a list and its label are
// governed together. Entries without FIELD have offset and size 0, and the empty entry ends the
// table.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_NUMBERING, .nKind = PAGECTL_CHECK, FIELD(bNumbering), .nCapability = -1},
    {.nCtrlId = IDC_DATESTAMP, .nKind = PAGECTL_CHECK, FIELD(bDateStamp), .nCapability = -1},
    {.nCtrlId = IDC_PAGESTAMP, .nKind = PAGECTL_CHECK, FIELD(bPageStamp), .nCapability = -1},
    {.nCtrlId = IDC_NUMBERINGTYPE, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Type)},
    {.nCtrlId = IDC_TYPE, .nKind = PAGECTL_COMBO, FIELD(nNumberingType), .pszList = "HF_Type",
     .nCapability = CAP(bNumberDlg_Type), .nItemHeight = 16, .pszClipLabel = WSTR("HF_Type Combo")},
    {.nCtrlId = IDC_NUMBERINGMODE, .nKind = PAGECTL_COMBO, FIELD(nNumberingMode), .pszList = "HF_PagetoPrint", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("HF_PagetoPrint Combo")},
    {.nCtrlId = IDC_NUMBERINGCOLOR_LABEL, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Color)},
    {.nCtrlId = IDC_NUMBERINGCOLOR, .nKind = PAGECTL_COMBO, FIELD(nNumberingColor), .pszList = "HF_Color",
     .nCapability = CAP(bNumberDlg_Color), .nItemHeight = 16, .pszClipLabel = WSTR("HF_Color Combo")},
    {.nCtrlId = IDC_DATE_PRINT_PAGE, .nKind = PAGECTL_COMBO, FIELD(nDateStampMode), .pszList = "HF_DatePagetoPrint",
     .nCapability = -1, .nItemHeight = 16, .pszClipLabel = WSTR("HF_DatePagetoPrint Combo")},
    {.nCtrlId = IDC_PAGE_NUMBER_PRINT_PAGE, .nKind = PAGECTL_COMBO, FIELD(nPageStampMode), .pszList = "HF_PrintPage", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("HF_PrintPage Combo")},
    {.nCtrlId = IDC_NUMBERINGMODE_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_NUMBERINGSTARTNUM, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_DATESTAMPMODE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_PAGESTAMPMODE, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_PAGESTAMPSTARTPAGE_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_PAGESTAMPSTARTNUM_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    // The three numbers are stored as they are typed; the rules are asked
    // when one is left.
    {.nCtrlId = IDC_PRINT_START_NUMBER, .nKind = PAGECTL_LEAVECHECK, .nCapability = -1},
    {.nCtrlId = IDC_PAGESTAMPSTARTPAGE, .nKind = PAGECTL_LEAVECHECK, .nCapability = -1},
    {.nCtrlId = IDC_PAGESTAMPSTARTNUM, .nKind = PAGECTL_LEAVECHECK, .nCapability = -1},
    {},
};

const LONG kReadOnly[] = {IDC_NUMBERING_AREA, IDC_NUMBERING, IDC_NUMBERINGMODE_LABEL, IDC_NUMBERINGMODE, IDC_NUMBERINGSTARTNUM, IDC_PRINT_START_NUMBER, IDC_NUMBERRING_SPIN, IDC_NUMBERING_START_RANGE,
                          IDC_NUMBERINGTYPE, IDC_TYPE, IDC_NUMBERINGCOLOR_LABEL, IDC_NUMBERINGCOLOR, IDC_DATE_AREA, IDC_DATESTAMP, IDC_DATESTAMPMODE, IDC_DATE_PRINT_PAGE,
                          IDC_PAGE_NUMBER_AREA, IDC_PAGESTAMP, IDC_PAGESTAMPMODE, IDC_PAGE_NUMBER_PRINT_PAGE, IDC_PAGESTAMPSTARTPAGE_LABEL, IDC_PAGESTAMPSTARTPAGE, IDC_PAGESTAMPSTARTPAGE_SPIN, IDC_PAGESTAMPSTARTPAGE_RANGE,
                          IDC_PAGESTAMPSTARTNUM_LABEL, IDC_PAGESTAMPSTARTNUM, IDC_PAGESTAMPSTARTNUM_SPIN, IDC_PAGESTAMPSTARTNUM_RANGE, IDC_DEFAULT, 0};
// Pairs of control id and help context, in which the parts of one setting share a context;
// (DWORD)-1 marks a control without help, and 0, 0 ends the array.
const DWORD kHelpIds[] = {IDC_NUMBERING_AREA, 5410, IDC_NUMBERING, 5410, IDC_NUMBERINGMODE_LABEL, 5420, IDC_NUMBERINGMODE, 5420, IDC_NUMBERINGSTARTNUM, 5430,
                          IDC_PRINT_START_NUMBER, 5430, IDC_NUMBERRING_SPIN, 5430, IDC_NUMBERING_START_RANGE, 5430, IDC_NUMBERINGTYPE, 5440, IDC_TYPE, 5440,
                          IDC_NUMBERINGCOLOR_LABEL, 5450, IDC_NUMBERINGCOLOR, 5450, IDC_DATE_AREA, 5460, IDC_DATESTAMP, 5460, IDC_DATESTAMPMODE, 5470,
                          IDC_DATE_PRINT_PAGE, 5470, IDC_PAGE_NUMBER_AREA, 5480, IDC_PAGESTAMP, 5480, IDC_PAGESTAMPMODE, 5490, IDC_PAGE_NUMBER_PRINT_PAGE, 5490,
                          IDC_PAGESTAMPSTARTPAGE_LABEL, 5500, IDC_PAGESTAMPSTARTPAGE, 5500, IDC_PAGESTAMPSTARTPAGE_SPIN, 5500, IDC_PAGESTAMPSTARTPAGE_RANGE, 5500, IDC_PAGESTAMPSTARTNUM_LABEL, 5510,
                          IDC_PAGESTAMPSTARTNUM, 5510, IDC_PAGESTAMPSTARTNUM_SPIN, 5510, IDC_PAGESTAMPSTARTNUM_RANGE, 5510, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1,
                          IDC_SEPARATOR, (DWORD)-1, 0, 0};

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
    // A pointer to member, so that one loop can read or write a different field of whichever
    // record it is given.
    SHORT OEMDEV::*field;
};
const NumberField kNumbers[] = {
    {IDC_PRINT_START_NUMBER, IDC_NUMBERRING_SPIN, &OEMDEV::nNumberingStartNum},
    {IDC_PAGESTAMPSTARTPAGE, IDC_PAGESTAMPSTARTPAGE_SPIN, &OEMDEV::nPageStampStartPage},
    {IDC_PAGESTAMPSTARTNUM, IDC_PAGESTAMPSTARTNUM_SPIN, &OEMDEV::nPageStampStartNum},
};

// Sends the stored numbers to the up-downs. A position outside an up-down's range is moved to the
// nearest end, so a stored 0 would become 1; the range therefore has to be set beforehand, as Init
// does.
void SetNumbers(HWND hDlg, const OEMDEV *pOem)
{
    for (const NumberField &f : kNumbers)
        SendDlgItemMessageW(hDlg, f.spin, UDM_SETPOS32, 0, pOem->*f.field);
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    for (const NumberField &f : kNumbers) {
        // Four characters are enough for 9999, the upper end of the range set below and the
        // largest value ReadStampNumber accepts.
        SendDlgItemMessageW(hDlg, f.edit, EM_LIMITTEXT, 4, 0);
        SendDlgItemMessageW(hDlg, f.spin, UDM_SETBASE, 10, 0);
        SendDlgItemMessageW(hDlg, f.spin, UDM_SETRANGE32, 1, 9999);
    }
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        SetNumbers(hDlg, pOem);
}

// Applies one state to each control of a list of ids that ends with 0.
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
    static const int num[] = {IDC_NUMBERINGTYPE, IDC_TYPE, IDC_NUMBERINGMODE_LABEL, IDC_NUMBERINGMODE, IDC_NUMBERINGSTARTNUM, IDC_PRINT_START_NUMBER, IDC_NUMBERRING_SPIN, IDC_NUMBERING_START_RANGE,
                              IDC_NUMBERINGCOLOR_LABEL, IDC_NUMBERINGCOLOR, 0};
    static const int date[] = {IDC_DATESTAMPMODE, IDC_DATE_PRINT_PAGE, 0};
    static const int page[] = {IDC_PAGESTAMPMODE, IDC_PAGE_NUMBER_PRINT_PAGE, IDC_PAGESTAMPSTARTPAGE_LABEL, IDC_PAGESTAMPSTARTPAGE, IDC_PAGESTAMPSTARTPAGE_SPIN, IDC_PAGESTAMPSTARTPAGE_RANGE,
                               IDC_PAGESTAMPSTARTNUM_LABEL, IDC_PAGESTAMPSTARTNUM, IDC_PAGESTAMPSTARTNUM_SPIN, IDC_PAGESTAMPSTARTNUM_RANGE, 0};
    // The state comes from the record, not from the check boxes, so a changed check box has to be
    // in the record before this runs.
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
        // Text that cannot be read leaves the last good number in the record. Erasing "12" by
        // backspace stores 1, then the empty field changes nothing, and typing 7 stores 7.
        if (code == EN_CHANGE && pOem) {
            WCHAR t[16] = {};
            GetDlgItemTextW(hDlg, id, t, 16);
            SHORT v;
            if (ReadStampNumber(t, &v))
                pOem->*f.field = v;
            return TRUE;
        }
        // Other notifications of these edits, such as the loss of focus, are reported as not
        // handled here.
        return FALSE;
    }
    if (id == IDC_DEFAULT && code == BN_CLICKED && pOem) {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pDef)
            return TRUE;
        // Kept to find out below whether the defaults changed anything.
        OEMDEV before = *pOem;
        pOem->nNumberingType = pDef->nNumberingType;
        // Reset with the rest, although no entry of the control table stands for it.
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
        // The constraint check and the hint are needed only when the record really differs;
        // pressing Default on default settings skips both. The comparison follows the filling of
        // the controls, so changes made to the record during that step count too.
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
    // Each list is written to the record as soon as it is read. A failure further on leaves the
    // earlier values there, and the next OK writes them again.
    for (int id : {(int)IDC_TYPE, (int)IDC_NUMBERINGCOLOR, (int)IDC_NUMBERINGMODE, (int)IDC_DATE_PRINT_PAGE, (int)IDC_PAGE_NUMBER_PRINT_PAGE}) {
        HWND h = GetDlgItem(hDlg, id);
        if (!h || !IsWindowVisible(h) || SendMessageW(h, CB_GETCOUNT, 0, 0) <= 0)
            continue;
        LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
        LRESULT d = sel == CB_ERR ? CB_ERR : SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0);
        // The item data is the address of an option row, so 0 is as useless as a missing
        // selection; both put the focus on the list.
        if (d == CB_ERR || !d) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
        LONG v;
        memcpy(&v, (const BYTE *)d + offsetof(OPTIONITEM, nId), sizeof v);
        // Only the low byte of the id is stored, so 0x0102 would be kept as 2. The control table
        // supplies the field's place and width.
        SetPageField(pOem, FindPageCtrl(&kDialog, id), v & 0xFF);
    }
    pOem->bNumbering = IsDlgButtonChecked(hDlg, IDC_NUMBERING) == BST_CHECKED;
    pOem->bDateStamp = IsDlgButtonChecked(hDlg, IDC_DATESTAMP) == BST_CHECKED;
    pOem->bPageStamp = IsDlgButtonChecked(hDlg, IDC_PAGESTAMP) == BST_CHECKED;
    for (const NumberField &f : kNumbers) {
        WCHAR t[16] = {};
        GetDlgItemTextW(hDlg, f.edit, t, 16);
        SHORT v;
        // The same reader as for typing, but here a failure counts: an empty field was passed over
        // while the user typed, and now it stops OK.
        if (!ReadStampNumber(t, &v)) {
            FocusDlgItem(hDlg, f.edit);
            return FALSE;
        }
        pOem->*f.field = v;
    }
    return TRUE;
}

} // namespace

// Accepts an optional sign and then digits up to the end of the text, with a value from 1 to 9999.
// "0012" gives 12 and "+5" gives 5, while "-5", " 5", "5a" and an empty text fail. *pValue is
// written only on success, so callers must not use it after FALSE.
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
    // Stopping above 99999 keeps v from overflowing on long input, since one more digit makes at
    // most 999999. "100000" fails here at its sixth digit, whereas "10000" passes the loop and is
    // refused by the range test below.
    for (; t[k] >= '0' && t[k] <= '9'; k++)
        if ((v = v * 10 + (t[k] - '0')) > 99999)
            return FALSE;
    // A character left over after the digits makes the whole text invalid; the number before it is
    // not used.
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
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, kTemplate, HeaderFooterDlgProc, pCtx);
}
