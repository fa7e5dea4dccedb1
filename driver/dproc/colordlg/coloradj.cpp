/*
 * Edits up to three signed one-byte settings of the page's private record, each through a slider,
 * an edit and an up-down that stay on one number. The edit is the way in: a moved slider or a
 * shown value reaches the edit through the up-down, its EN_CHANGE runs StoreEdit, and that writes
 * the record and sets the slider. kGroups ties a setting to its controls and range, so the methods
 * work by group index. OnInit must store the context before an edit is written, because StoreEdit
 * finds the record through it. Numbers enter the record during typing, and OK reads the shown
 * groups once more before closing.
 */
#include "colordlg/coloradj.h"
#include "colordlg/colorfield.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "ui/dlgstate.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include <commctrl.h>
#include <initializer_list>
#include <string.h>

namespace {

// The same number also names the dialog to the device hook, the hints and the constraint check.
const LONG kTemplate = IDD_COLORADJUSTMENT_MONO;

/* The controls of a group in the order that pairs them across groups. */
enum { CAPTION, SLIDER, LOW, HIGH, ZERO, EDIT, SPIN, PERCENT, GROUP_CTRLS };

// One setting with its controls. The record and the feature set are reached by byte offset, so the
// same code serves the three groups.
struct Group {
    size_t nField; /* signed byte of the private record */
    int ids[GROUP_CTRLS];
    // Offsets of two LONGs, which Range copies out.
    size_t nMax, nMin; /* the range in the feature set */
    int nMsgRow;
    DWORD dwHelp;
};

// The order is that of the DENSITY, BRIGHTNESS and CONTRAST indices and also runs down the dialog:
// Layout moves a group into the place of the one before it.
const Group kGroups[3] = {
    {offsetof(OEMDEV, nMonoDensity), {IDC_ADJUST_DENSITY_LABEL, IDC_COLOR_ADJUSTMENT_DENSITY_SLIDER, IDC_DENSITY_MIN_LABEL, IDC_DENSITY_MAX_LABEL,
      IDC_DENSITY_VALUE, IDC_COLOR_ADJUSTMENT_DENSITY, IDC_COLOR_ADJUSTMENT_DENSITY_SPIN,
      IDC_COLOR_ADJUSTMENT_DENSITY_UNIT},
     offsetof(FEATURESET, nDensityMax), offsetof(FEATURESET, nDensityMin), 79, 6201},
    {offsetof(OEMDEV, nMonoBrightness), {IDC_BRIGHTNESS_LABEL, IDC_BRIGHTNESS_SLIDER, IDC_MIN_LABEL, IDC_MAX_LABEL, IDC_BRIGHTNESS_VALUE,
      IDC_BRIGHTNESS, IDC_BRIGHTNESS_SPIN, IDC_BRIGHTNESS_UNIT},
     offsetof(FEATURESET, nBrightnessMax), offsetof(FEATURESET, nBrightnessMin), 80, 6200},
    {offsetof(OEMDEV, nMonoContrast), {IDC_ADJUST_CONTRAST_LABEL, IDC_CONTRAST_SLIDER, IDC_CONTRAST_MIN_LABEL, IDC_CONTRAST_MAX_LABEL,
      IDC_CONTRAST_VALUE, IDC_CONTRAST, IDC_CONTRAST_SPIN, IDC_CONTRAST_UNIT},
     offsetof(FEATURESET, nContrastMax), offsetof(FEATURESET, nContrastMin), 81, 6210},
};
enum { DENSITY, BRIGHTNESS, CONTRAST };

// Control id and help topic in pairs, closed by 0, 0; (DWORD)-1 is the WinHelp mark for a control
// without help.
const DWORD kHelp[] = {
    IDC_ADJUST_DENSITY_LABEL, 6201, IDC_COLOR_ADJUSTMENT_DENSITY_SLIDER, 6201, IDC_DENSITY_MIN_LABEL, 6201, IDC_DENSITY_MAX_LABEL, 6201, IDC_DENSITY_VALUE, 6201, IDC_COLOR_ADJUSTMENT_DENSITY, 6201, IDC_COLOR_ADJUSTMENT_DENSITY_SPIN, 6201, IDC_COLOR_ADJUSTMENT_DENSITY_UNIT, 6201,
    IDC_BRIGHTNESS_LABEL, 6200, IDC_BRIGHTNESS_SLIDER, 6200, IDC_MIN_LABEL, 6200, IDC_MAX_LABEL, 6200, IDC_BRIGHTNESS_VALUE, 6200, IDC_BRIGHTNESS, 6200, IDC_BRIGHTNESS_SPIN, 6200, IDC_BRIGHTNESS_UNIT, 6200,
    IDC_ADJUST_CONTRAST_LABEL, 6210, IDC_CONTRAST_SLIDER, 6210, IDC_CONTRAST_MIN_LABEL, 6210, IDC_CONTRAST_MAX_LABEL, 6210, IDC_CONTRAST_VALUE, 6210, IDC_CONTRAST, 6210, IDC_CONTRAST_SPIN, 6210, IDC_CONTRAST_UNIT, 6210,
    IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};

PAGECTX *Ctx(HWND hDlg)
{
    return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
}

LONG AdjustType()
{
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    // Without a feature set the type is 1, so brightness and contrast are shown.
    return pfs ? pfs->caps.nDlg_ColorAdjustType : 1;
}

bool Shown(int g)
{
    // Type 2 shows density alone, type 1 the other two, and another value all three.
    LONG t = AdjustType();
    if (t == 2)
        return g == DENSITY;
    if (t == 1)
        return g != DENSITY;
    return true;
}

void Range(int g, LONG *pMin, LONG *pMax)
{
    // Without a feature set both bounds stay 0, and 0 is then the one number StoreEdit accepts.
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    *pMin = *pMax = 0;
    if (!pfs)
        return;
    memcpy(pMax, (const BYTE *)pfs + kGroups[g].nMax, sizeof(LONG));
    memcpy(pMin, (const BYTE *)pfs + kGroups[g].nMin, sizeof(LONG));
}

CHAR *Field(OEMDEV *pOem, int g)
{
    // The result points into the record itself: writing through it changes the setting.
    return (CHAR *)pOem + kGroups[g].nField;
}

ADJFIELD FieldOf(int g)
{
    const int *ids = kGroups[g].ids;
    // The braces follow the member order of ADJFIELD, not that of the id list, where LOW and HIGH
    // come before EDIT and SPIN.
    return ADJFIELD{ids[SLIDER], ids[EDIT], ids[SPIN], ids[LOW], ids[HIGH]};
}

/* The edit of group g read into its field when it holds a number of the
 * range; FALSE otherwise (nothing stored). */
BOOL StoreEdit(HWND hDlg, int g, BOOL bFilter)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    LONG v, lo, hi;
    // The range has to lie within -128..127, since the cast below keeps one byte of the number.
    Range(g, &lo, &hi);
    // A half-typed text such as "-" ends here, and the record keeps its last good number.
    if (!ReadAdjField(hDlg, FieldOf(g), bFilter, lo, hi, &v))
        return FALSE;
    *Field(pOem, g) = (CHAR)v;
    // TBM_SETPOS sends no WM_HSCROLL, so moving the slider from here does not start another round.
    SendDlgItemMessageW(hDlg, kGroups[g].ids[SLIDER], TBM_SETPOS, TRUE, v);
    return TRUE;
}

void ShowValues(HWND hDlg, const OEMDEV *pOem)
{
    // Writing an edit raises EN_CHANGE, and StoreEdit then writes the live record while this loop
    // runs; the copy keeps the numbers to show fixed.
    OEMDEV copy;
    memcpy(&copy, pOem, sizeof copy);
    for (int g = 0; g < 3; g++) {
        // The slider is not set here: it gets its position from StoreEdit when the edit reports
        // the change.
        ShowAdjFieldValue(hDlg, FieldOf(g), *Field(&copy, g));
    }
}

// Runs after the constraint check and the hints, so that its hiding and disabling are applied
// last.
void FinalStep(HWND hDlg, PAGECTX *pCtx)
{
    ShowDlgItem(hDlg, kGroups[DENSITY].ids[PERCENT], FALSE);
    if (IsDocSheetEditable(pCtx))
        return;
    for (const Group &g : kGroups)
        DisableDlgItems(hDlg, g.ids, GROUP_CTRLS);
}

void MoveTo(HWND hDlg, int id, LONG x, LONG y)
{
    // The rectangle only tells whether the control exists; x and y are client coordinates of the
    // dialog.
    RECT rc;
    if (GetDlgItemRect(hDlg, id, &rc))
        SetWindowPos(GetDlgItem(hDlg, id), NULL, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Closes the room of the groups that are not shown: moves the groups up, then the separator and
// buttons, then shortens the window.
void Layout(HWND hDlg)
{
    RECT rcOk, rcClient, rcSep, rcZero;
    if (!GetDlgItemRect(hDlg, IDOK, &rcOk) || !GetClientRect(hDlg, &rcClient) ||
        !GetDlgItemRect(hDlg, IDC_SEPARATOR, &rcSep) || !GetDlgItemRect(hDlg, kGroups[CONTRAST].ids[ZERO], &rcZero))
        return;
    // The margin and the gap must be measured before a control moves, as both are restored from
    // these numbers at the end.
    LONG margin = rcClient.bottom - rcOk.bottom;
    LONG gap = rcSep.top - rcZero.bottom;
    if (AdjustType() == 1) {
        // Contrast where brightness was, brightness where density was.
        for (int g = CONTRAST; g > DENSITY; g--)
            for (int k = 0; k < GROUP_CTRLS; k++) {
                // Contrast goes first, while brightness still stands in its old place; the other
                // order would send both groups to the place of density.
                RECT own, to;
                if (!GetDlgItemRect(hDlg, kGroups[g].ids[k], &own) ||
                    !GetDlgItemRect(hDlg, kGroups[g - 1].ids[k], &to))
                    continue;
                // The ZERO label keeps its own left edge and changes only its height in the
                // dialog.
                MoveTo(hDlg, kGroups[g].ids[k], k == ZERO ? own.left : to.left, to.top);
            }
    }
    int last = Shown(CONTRAST) ? CONTRAST : Shown(BRIGHTNESS) ? BRIGHTNESS : DENSITY;
    RECT rcLast;
    if (!GetDlgItemRect(hDlg, kGroups[last].ids[ZERO], &rcLast))
        return;
    // With the separator at 210, a gap of 10 and the last shown group now ending at 140, dy is 60
    // and the separator goes to 150. With all groups shown dy is 0 and the lower controls stay.
    LONG dy = rcSep.top - gap - rcLast.bottom;
    if (dy > 0) {
        for (int id : {IDC_SEPARATOR, IDOK, IDCANCEL, IDC_HELPBUTTON, IDC_DEFAULT}) {
            RECT rc;
            if (GetDlgItemRect(hDlg, id, &rc))
                MoveTo(hDlg, id, rc.left, rc.top - dy);
        }
    }
    if (!GetDlgItemRect(hDlg, IDOK, &rcOk))
        return;
    RECT rcWnd;
    GetWindowRect(hDlg, &rcWnd);
    // The window shrinks by what the client area loses: a client bottom of 300, OK now ending at
    // 230 and a margin of 10 give want 240, so the height drops by 60.
    LONG want = rcOk.bottom + margin;
    LONG h = (rcWnd.bottom - rcWnd.top) + (want - rcClient.bottom);
    SetWindowPos(hDlg, NULL, 0, 0, rcWnd.right - rcWnd.left, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL OnInit(HWND hDlg, PAGECTX *pCtx)
{
    // Has to come first: the edits written below send WM_COMMAND, whose handler needs the context.
    SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)pCtx);
    // The constraint check finds the dialog's rules by the window's id.
    SetWindowLongPtrW(hDlg, GWLP_ID, kTemplate);
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    PDUIMODEL *pUi = PdModule()->pUi;
    if (pUi) {
        ReplaceDlgDispStringCmnItem(hDlg, pUi->pCtrlText[CTRLTEXT_COMMON]);
        ReplaceDlgDispString(hDlg, pUi->pCtrlText[CTRLTEXT_COLORADJUST_T1]);
    }
    DispHintControl(hDlg, pCtx, kTemplate);
    Layout(hDlg);
    for (int g = 0; g < 3; g++)
        if (!Shown(g))
            for (int id : kGroups[g].ids)
                ShowDlgItem(hDlg, id, FALSE);
    for (int g = 0; g < 3; g++) {
        LONG lo, hi;
        Range(g, &lo, &hi);
        // Ranges go in before the values, because the slider and the up-down clamp a position to
        // the range they have.
        SetupAdjField(hDlg, FieldOf(g), lo, hi);
    }
    if (pOem)
        ShowValues(hDlg, pOem);
    DoConstraints(0, hDlg, NULL, 0, -1);
    FinalStep(hDlg, pCtx);
    return FALSE;
}

/* Every group the dialog shows is checked, density included when shown
 * beside the other two: a value the person sees is never left unchecked. */
BOOL CheckOnOk(HWND hDlg)
{
    for (int g = 0; g < 3; g++) {
        // OnCommand has already made sure of the record, so a FALSE from StoreEdit means that the
        // text is no number of the range.
        if (!Shown(g) || StoreEdit(hDlg, g, FALSE))
            continue;
        LONG lo, hi;
        Range(g, &lo, &hi);
        MyMessageBox(hDlg, 1, 2, kGroups[g].nMsgRow, MB_ICONWARNING, (DWORD)lo, (DWORD)hi);
        // With TRUE the wParam is the window to focus; going through the dialog manager also keeps
        // the default button right.
        SendMessageW(hDlg, WM_NEXTDLGCTL, (WPARAM)GetDlgItem(hDlg, kGroups[g].ids[EDIT]), TRUE);
        return FALSE;
    }
    return TRUE;
}

BOOL OnCommand(HWND hDlg, WPARAM wParam)
{
    PAGECTX *pCtx = Ctx(hDlg);
    OEMDEV *pOem = pCtx ? GetPageOEMDev(pCtx) : NULL;
    if (!pOem)
        return FALSE;
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (code == EN_CHANGE) {
        for (int g = 0; g < 3; g++)
            if (id == kGroups[g].ids[EDIT]) {
                StoreEdit(hDlg, g, TRUE);
                return TRUE;
            }
        return FALSE;
    }
    // Enter and Esc arrive as IDOK and IDCANCEL with code 0, which equals BN_CLICKED, so they
    // pass.
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case IDOK:
        if (CheckOnOk(hDlg))
            EndDialog(hDlg, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(hDlg, 2);
        return TRUE;
    case IDC_HELPBUTTON:
        ShowDrvHelp(hDlg, HELP_CONTEXT, 6152);
        return TRUE;
    case IDC_DEFAULT: {
        FocusDlgItem(hDlg, IDC_DEFAULT);
        OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        bool changed = false;
        // Without a default record the loop does not run and the settings stay.
        for (int g = 0; pDef && g < 3; g++)
            if (*Field(pOem, g) != *Field(pDef, g)) {
                *Field(pOem, g) = *Field(pDef, g);
                changed = true;
            }
        // Needed even when no setting changed: an edit may still hold text that was never stored,
        // such as "-".
        ShowValues(hDlg, pOem);
        if (changed) {
            DoConstraints(0, hDlg, NULL, 0, -1);
            DispHintControl(hDlg, pCtx, kTemplate);
        }
        FinalStep(hDlg, pCtx);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void OnHScroll(HWND hDlg, HWND hSlider)
{
    for (int g = 0; g < 3; g++)
        if (AdjSliderMoved(hDlg, FieldOf(g), hSlider)) {
            StoreEdit(hDlg, g, TRUE);
            return;
        }
}

} // namespace

// A procedure of its own: sliders, edits and up-downs that always show one number (the colour number field), which no row kind covers.
INT_PTR CALLBACK ColorAdjustDlgProc_T1(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Done ahead of the hook, so the states are freed even when the hook takes the message.
    if (uMsg == WM_NCDESTROY)
        FreeDlgStates(hDlg);
    INT_PTR hooked;
    if (OfferToDeviceHook(kTemplate, hDlg, uMsg, wParam, lParam, &hooked))
        return hooked;
    switch (uMsg) {
    case WM_INITDIALOG:
        return OnInit(hDlg, (PAGECTX *)lParam);
    case WM_COMMAND:
        return OnCommand(hDlg, wParam);
    case WM_HSCROLL:
        // The context is null until WM_INITDIALOG has been handled here.
        if (!Ctx(hDlg))
            return FALSE;
        OnHScroll(hDlg, (HWND)lParam);
        return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
        return AnswerDlgHelp(uMsg, wParam, lParam, kHelp);
    default:
        return FALSE;
    }
}

INT_PTR OpenColorAdjustDlg(HWND hPage, PAGECTX *pCtx)
{
    return OpenMarkDialog(hPage, kTemplate, ColorAdjustDlgProc_T1, pCtx);
}
