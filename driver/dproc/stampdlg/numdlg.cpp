// The Numbering dialog.
#include "stampdlg/numdlg.h"
#include "ui/dlgstate.h"
#include "feature/featureset.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/pageskel.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <string.h>
#include <vector>
#include "res/pdresid.h"

namespace {

// Serves twice: as the template MyPageDialogBox opens and as the page number handed to
// DispHintControl.
enum { kTemplate = 193 };

// NULL until the module and its UI model exist, so callers test the result before using it.
PDUIMODEL *Ui()
{
    return PdModule() ? PdModule()->pUi : NULL;
}

FEATURESET *Features()
{
    return PdModule() ? PdModule()->Model.pFeatureSet : NULL;
}

// The description's density rows with the values the record keeps, built
// for each dialog and kept on its window (its combo box points into them).
struct DensityRowsOf {
    // Raw copies of OPTROW144 rows one after another, closed by an all-zero row.
    std::vector<BYTE> rows;
};

// Returns the first row and puts the size of one row, not of the whole block, in *pcb. With no
// description or no rows it returns NULL and *pcb stays 0. Each call rebuilds the vector, so
// pointers from an earlier call must not be used after it.
const BYTE *DensityRows(HWND hDlg, const PAGECTX *, DWORD *pcb)
{
    *pcb = 0;
    DensityRowsOf *st = GetDlgState<DensityRowsOf>(hDlg);
    if (!st)
        st = NewDlgState<DensityRowsOf>(hDlg);
    if (!st)
        return NULL;
    std::vector<BYTE> &density = st->rows;
    density.clear();
    FEATURESET *fs = Features();
    if (!fs || !fs->pNMEDensity)
        return NULL;
    const DWORD cb = sizeof(OPTROW144);
    // The source table has no count; a row whose keyword starts with a zero byte ends it.
    for (const BYTE *p = (const BYTE *)fs->pNMEDensity; p[offsetof(OPTIONITEM, szKeyword)]; p += cb) {
        // The row's place is kept as an offset because the insert may move the buffer.
        size_t at = density.size();
        density.insert(density.end(), p, p + cb);
        // A keyword may fill all 32 bytes without a terminator, hence the extra byte for strcmp.
        CHAR kw[33];
        memcpy(kw, p + offsetof(OPTIONITEM, szKeyword), 32);
        kw[32] = 0;
        LONG v = NumberingDensityValue(kw);
        // The copy's nId becomes the value the record stores, so the "NME_Density_Dark" row
        // carries 3 whatever its id was. memcpy is used because a byte vector promises no
        // alignment for a LONG.
        memcpy(&density[at + offsetof(OPTIONITEM, nId)], &v, sizeof v);
    }
    if (density.empty())
        return NULL;
    // The copying loop stops before the source's end row, so the copy needs an end row of its own.
    density.insert(density.end(), cb, 0);
    *pcb = cb;
    return density.data();
}

#define FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)
// Turns a byte offset into an index of LONGs: a field at offset 12 gives 3. It holds only while
// the fields before it in FEATURECAPS are all LONG-sized.
#define CAP(f) (LONG)(offsetof(FEATURECAPS, f) / sizeof(LONG))

// FIELD ties a combo box to its place and width in OEMDEV. The start number has no FIELD, which is
// why Init, Command and Ok each handle it themselves. The empty entry ends the table.
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_NUMBERINGTYPE, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Type)},
    {.nCtrlId = IDC_TYPE, .nKind = PAGECTL_COMBO, FIELD(nNumberingType), .pszList = "NME_Type",
     .nCapability = CAP(bNumberDlg_Type), .nItemHeight = 16, .pszClipLabel = WSTR("NME_Type Combo")},
    {.nCtrlId = IDC_TYPE_ICON, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Type)},
    {.nCtrlId = IDC_NUMBERINGMODE, .nKind = PAGECTL_COMBO, FIELD(nNumberingMode), .pszList = "NME_PagetoPrint", .nCapability = -1,
     .nItemHeight = 16, .pszClipLabel = WSTR("NME_PagetoPrint Combo")},
    {.nCtrlId = IDC_NUMBERINGDENSITY, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Color)},
    {.nCtrlId = IDC_NUMBERINGDENSITY_COMBO, .nKind = PAGECTL_COMBO, FIELD(nNumberingDensity), .pfnRows = DensityRows,
     .nCapability = CAP(bNumberDlg_Color), .nItemHeight = 16, .pszClipLabel = WSTR("NME_Density Combo")},
    {.nCtrlId = IDC_DENSITY_ICON, .nKind = PAGECTL_LABEL, .nCapability = CAP(bNumberDlg_Color)},
    {.nCtrlId = IDC_NUMBERINGMODE_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_NUMBERINGSTARTNUM, .nKind = PAGECTL_LABEL, .nCapability = -1},
    // The start number is taken at OK; the rules are asked when it is left.
    {.nCtrlId = IDC_PRINT_START_NUMBER, .nKind = PAGECTL_LEAVECHECK, .nCapability = -1},
    {},
};

const LONG kReadOnly[] = {IDC_NUMBERINGTYPE, IDC_TYPE, IDC_NUMBERINGMODE_LABEL, IDC_NUMBERINGMODE, IDC_NUMBERINGCOLOR_LABEL, IDC_NUMBERINGCOLOR, IDC_NUMBERINGDENSITY, IDC_NUMBERINGDENSITY_COMBO, IDC_NUMBERINGSTARTNUM, IDC_PRINT_START_NUMBER, IDC_NUMBERRING_SPIN, IDC_NUMBERING_START_RANGE, IDC_NUMBERING, IDC_DEFAULT, 0};
// Pairs of control id and help id, closed by a pair of zeros; a control added to the dialog needs
// its pair before that.
const DWORD kHelpIds[] = {IDC_NUMBERINGTYPE, 5440, IDC_TYPE, 5440, IDC_NUMBERINGMODE_LABEL, 5420, IDC_NUMBERINGMODE, 5420, IDC_NUMBERINGCOLOR_LABEL, 5450, IDC_NUMBERINGCOLOR, 5450,
                          IDC_NUMBERINGSTARTNUM, 5430, IDC_PRINT_START_NUMBER, 5430, IDC_NUMBERRING_SPIN, 5430, IDC_NUMBERING_START_RANGE, 5430, IDC_NUMBERINGDENSITY, 5450, IDC_NUMBERINGDENSITY_COMBO, 5450,
                          IDC_DEFAULT, 9510, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, 0, 0};

// Declared ahead because kDialog points to these functions while Command itself needs kDialog.
void Init(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
BOOL Ok(HWND hDlg, PAGECTX *pCtx);

const PAGEDEF kDialog = {
    .nTemplateId = kTemplate, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_NUMBERINGEDIT, .dwHelpContext = 5441,
    .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls, .pszClipName = WSTR("Numbering Edit"),
    .pfnInit = Init, .pfnCommand = Command, .pfnOk = Ok,
};

// Init and Ok both take the limits from here, so the spin control and the check at OK agree.
// Without a feature set the range is 1 to 9999.
void Range(LONG *pMin, LONG *pMax)
{
    FEATURESET *fs = Features();
    *pMin = fs ? fs->nStartNumberMin : 1;
    *pMax = fs ? fs->nStartNumberMax : 9999;
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    LONG lo, hi;
    Range(&lo, &hi);
    // This limits the length of the text, not its value, so Ok still has to test the range.
    SendDlgItemMessageW(hDlg, IDC_PRINT_START_NUMBER, EM_LIMITTEXT, (WPARAM)GetMaxDigits(hi, lo), 0);
    SendDlgItemMessageW(hDlg, IDC_NUMBERRING_SPIN, UDM_SETBASE, 10, 0);
    SendDlgItemMessageW(hDlg, IDC_NUMBERRING_SPIN, UDM_SETRANGE32, (WPARAM)lo, hi);
    // The label's row is a format with the two limits; a row that is not
    // such a format shows as it stands; without a row (or with an empty
    // one) the limits are shown in the template's form.
    WCHAR plain[64], loText[16], hiText[16];
    wsprintfW(loText, WSTR("%d"), (int)lo);
    wsprintfW(hiText, WSTR("%d"), (int)hi);
    FormatRangeText(plain, 64, NULL, loText, hiText);
    // Shown first as the fallback; the loop below replaces it only when it finds a row with text
    // for this control.
    SetDlgItemTextW(hDlg, IDC_NUMBERING_START_RANGE, plain);
    PDUIMODEL *pUi = Ui();
    const CTRLTEXTTABLE *t = pUi ? pUi->pCtrlText[CTRLTEXT_NUMBERINGEDIT] : NULL;
    // A row with neither a control id nor a key ends the table.
    for (; t && (t->nCtrlId[0] || t->szKey[0]); t++) {
        bool mine = false;
        for (int k = 0; k < CTRLTEXT_IDS && t->nCtrlId[k]; k++)
            mine |= t->nCtrlId[k] == IDC_NUMBERING_START_RANGE;
        if (!mine || !t->szText[0]) // an empty row gives no text
            continue;
        // Counts the number conversions before the row is used as a format. "%d - %d" gives two
        // and is formatted; "%d%%" gives one and is shown as it stands; "%s" sets bad, since
        // wsprintfW would take a number for a pointer.
        int conv = 0;
        bool bad = false;
        // The bound is k + 1 because the character after a percent sign is read too.
        for (int k = 0; k + 1 < CTRLTEXT_CCH && t->szText[k]; k++)
            if (t->szText[k] == '%') {
                WCHAR c = t->szText[k + 1];
                if (c == '%') {
                    k++;
                    continue;
                }
                // Steps over a width or a minus sign, so "%4d" and "%-4d" count as conversions as
                // well.
                int j = k + 1;
                while (j < CTRLTEXT_CCH && ((t->szText[j] >= '0' && t->szText[j] <= '9') || t->szText[j] == '-'))
                    j++;
                if (j < CTRLTEXT_CCH && (t->szText[j] == 'd' || t->szText[j] == 'i' || t->szText[j] == 'u'))
                    conv++;
                else
                    bad = true;
            }
        WCHAR text[CTRLTEXT_CCH + 1];
        PdCopyText(text, CTRLTEXT_CCH + 1, t->szText, CTRLTEXT_CCH);
        // wsprintfW writes at most 1,024 characters, so even a wide field fits; the result is then
        // cut to 47, the same length the unformatted branch allows.
        WCHAR out[1024];
        if (!bad && conv == 2) {
            wsprintfW(out, text, (int)lo, (int)hi);
            out[47] = 0;
        } else
            PdCopyText(out, 48, text);
        SetDlgItemTextW(hDlg, IDC_NUMBERING_START_RANGE, out);
        break;
    }
    // The position comes after the range because the spin control forces it into the range it has
    // at that moment: with limits 1 and 9999 a stored 0 would show as 1.
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        SendDlgItemMessageW(hDlg, IDC_NUMBERRING_SPIN, UDM_SETPOS32, 0, pOem->nNumberingStartNum);
    for (int id : {IDC_NUMBERINGCOLOR_LABEL, IDC_NUMBERINGCOLOR, IDC_ALWAYS_HIDDEN})
        ShowWindow(GetDlgItem(hDlg, id), SW_HIDE);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (id == IDC_PRINT_START_NUMBER && code == EN_CHANGE) {
        WCHAR t[16] = {};
        GetDlgItemTextW(hDlg, IDC_PRINT_START_NUMBER, t, 16);
        // The cut is tried on a copy so that t still holds the entered text for the filter. A text
        // that loses nothing is left alone, because setting an edit control's text raises
        // EN_CHANGE again.
        WCHAR c[16];
        memcpy(c, t, sizeof c);
        if (CutNumericText(c, FALSE, FALSE) != (int)PdTextLen(t, 16))
            FilterNumericEditText(hDlg, IDC_PRINT_START_NUMBER, t, FALSE, FALSE);
        return TRUE;
    }
    if (id == IDC_DEFAULT && code == BN_CLICKED && pOem) {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (!pDef)
            return TRUE;
        // Compared before the record is overwritten; afterwards the two would always be equal.
        BOOL changed = pOem->nNumberingType != pDef->nNumberingType ||
                       pOem->nNumberingDensity != pDef->nNumberingDensity ||
                       pOem->nNumberingMode != pDef->nNumberingMode ||
                       pOem->nNumberingStartNum != pDef->nNumberingStartNum;
        pOem->nNumberingType = pDef->nNumberingType;
        pOem->nNumberingDensity = pDef->nNumberingDensity;
        pOem->nNumberingMode = pDef->nNumberingMode;
        pOem->nNumberingStartNum = pDef->nNumberingStartNum;
        // The combo boxes are refilled from the record, and the start number is set separately
        // because its row names no field.
        FillPageControls(hDlg, &kDialog, pCtx);
        SendDlgItemMessageW(hDlg, IDC_NUMBERRING_SPIN, UDM_SETPOS32, 0, pOem->nNumberingStartNum);
        // Constraints and the hint are looked at only after a real change, but the read-only pass
        // follows in either case because the controls were just refilled.
        if (changed) {
            CheckPageConstraints(hDlg, 0);
            DispHintControl(hDlg, pCtx, kTemplate);
        }
        RunReadOnlyLoop(hDlg, &kDialog, pCtx);
        return TRUE;
    }
    return FALSE;
}

// OK: every shown list needs a choice (its row stored it as it changed);
// the start number, which no row keeps, its range.  A list that is hidden
// or empty (no density rows in the description) holds nothing up.
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return TRUE;
    // The focus goes to the first list without a choice, and FALSE refuses the OK before the start
    // number is looked at.
    for (int id : {(int)IDC_TYPE, (int)IDC_NUMBERINGDENSITY_COMBO, (int)IDC_NUMBERINGMODE}) {
        HWND h = GetDlgItem(hDlg, id);
        if (h && IsWindowVisible(h) && SendMessageW(h, CB_GETCOUNT, 0, 0) > 0 &&
            SendMessageW(h, CB_GETCURSEL, 0, 0) == CB_ERR) {
            FocusDlgItem(hDlg, id);
            return FALSE;
        }
    }
    WCHAR t[16] = {};
    GetDlgItemTextW(hDlg, IDC_PRINT_START_NUMBER, t, 16);
    LONG v = 0;
    // Stops at the first character that is not a digit. The limit is tested before each step, so v
    // cannot pass 999,999 and never overflows: "12345678" ends as 123456. An empty field gives 0,
    // which the range refuses when its lower limit is 1.
    for (int k = 0; t[k] >= '0' && t[k] <= '9' && v < 100000; k++)
        v = v * 10 + (t[k] - '0');
    LONG lo, hi;
    Range(&lo, &hi);
    if (v < lo || v > hi) {
        FocusDlgItem(hDlg, IDC_PRINT_START_NUMBER);
        return FALSE;
    }
    // Stored only after every check has passed, so a refused OK leaves the record's start number
    // as it was.
    pOem->nNumberingStartNum = (SHORT)v;
    return TRUE;
}

} // namespace

// NULL is allowed and gives 2, like an unknown keyword. DensityRows puts these values in the rows,
// so they are also what lands in the record's nNumberingDensity.
LONG NumberingDensityValue(LPCSTR kw)
{
    if (kw && !strcmp(kw, "NME_Density_Light"))
        return 1;
    if (kw && !strcmp(kw, "NME_Density_Dark"))
        return 3;
    return 2;
}

INT_PTR CALLBACK NumberingEditDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenNumberingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = Ui();
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, kTemplate, NumberingEditDlgProc, pCtx);
}
