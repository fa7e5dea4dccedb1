// The Paper Settings - auto tray dialog: the media type, basis weight,
// paper colour and pre-punched state the document asks for when it prints
// from the automatic tray, with the printer's tray contents above them.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "paperdlg/mediatypelist.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "constraints/constrcheck.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <initializer_list>
#include <string.h>

namespace {

const LONG kInfoBox = 1845, kDefault = IDC_DEFAULT;

const DWORD kHelpIds[] = {IDC_MEDIA_TYPE_INFO, 1600, IDC_TRAY_LIST, 1600, IDC_PAPER_SELECT_LABEL, 1610, IDC_PAPER_SELECT, 1610, IDC_BASIC_WEIGHT, 1620, IDC_BASIC_WEIGHT_COMBO, 1620, IDC_PAPER_COLOR, 1630,
                          IDC_PAPER_COLOR_COMBO, 1630, IDC_MEDIA_OPENING_LABEL, 1640, IDC_MEDIA_OPENING, 1640, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_MEDIA_TYPE_INFO, IDC_PAPER_SELECT_LABEL, IDC_PAPER_SELECT, IDC_BASIC_WEIGHT, IDC_BASIC_WEIGHT_COMBO, IDC_PAPER_COLOR, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING_LABEL, IDC_MEDIA_OPENING, IDC_DEFAULT, 0};
const PAGECTRL kNoCtrls[] = {{}};

// The column count of the information list's last fill, on the window.
struct ListColumns {
    int n;
};

extern const PAGEDEF kDialog;

void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    SubclassFullWidthList(GetDlgItem(hDlg, MEDIALIST_CTRL_ID));
    FillMediaCombos(hDlg);
    for (int s = 0; s < MEDIASET_COUNT; s++)
        SelectMediaCombo(hDlg, s, o ? GetMediaSetting(&o->PTInfoAuto, s) : -1);
    const DEVACQINFO *acq = GetPageAcquireInfo(pCtx);
    DEVOPTION *dev = GetPageDevOption(pCtx);
    if (acq && dev && acq->bAcquired)
        memcpy(dev->TrayInfo, acq->Trays, sizeof dev->TrayInfo);
    InitMediaTypeListColumns(hDlg);
    const int columns = FillMediaTypeList(hDlg, pCtx);
    if (ListColumns *c = NewDlgState<ListColumns>(hDlg))
        c->n = columns;
    for (const MEDIASETTING &m : g_MediaSettings) {
        BOOL shown = IsMediaSettingShown(g_MediaColumnKeys[m.nColumn]);
        for (LONG id : {m.nLabelId, m.nComboId}) {
            ShowDlgItem(hDlg, id, shown);
            EnableWindow(GetDlgItem(hDlg, id), shown);
        }
    }
}

void OnSetting(HWND hDlg, PAGECTX *pCtx, int s)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    LONG v;
    if (!o || !GetMediaComboChoice(hDlg, s, &v))
        return;
    LONG old = GetMediaSetting(&o->PTInfoAuto, s);
    SHORT oldType = o->nMediaType;
    SetMediaSetting(&o->PTInfoAuto, s, v);
    LONG r = CheckPageConstraints(hDlg, g_MediaSettings[s].nComboId);
    if (IsConstraintUndone(r)) {
        SetMediaSetting(&o->PTInfoAuto, s, old);
        if (s == MEDIASET_TYPE)
            o->nMediaType = oldType;
        SelectMediaCombo(hDlg, s, GetMediaSetting(&o->PTInfoAuto, s));
    }
    DispHintControl(hDlg, pCtx, IDD_PAPERSETTINGSAUTOTRAY);
}

// Default: each setting that differs from the defaults takes the default
// value; no check runs.
void OnDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, kDefault);
    OEMDEV *o = GetPageOEMDev(pCtx);
    const OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!o || !d)
        return;
    PTINFO def;
    memcpy(&def, &d->PTInfoAuto, sizeof def);
    for (int s = 0; s < MEDIASET_COUNT; s++) {
        LONG v = GetMediaSetting(&def, s);
        if (GetMediaSetting(&o->PTInfoAuto, s) == v)
            continue;
        SetMediaSetting(&o->PTInfoAuto, s, v);
        SelectMediaCombo(hDlg, s, v);
    }
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    LONG id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    int s = MediaSettingOfCombo(id);
    if (s >= 0 && code == CBN_SELENDOK) {
        OnSetting(hDlg, pCtx, s);
        return TRUE;
    }
    if (id == kDefault && code == BN_CLICKED) {
        OnDefault(hDlg, pCtx);
        return TRUE;
    }
    return FALSE;
}

BOOL DrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    const ListColumns *c = GetDlgState<ListColumns>(hDlg);
    return DrawMediaDlgItem(hDlg, pdis, c ? c->n : 0);
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_PAPERSETTINGSAUTOTRAY, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_MEDIATYPEAUTO,
    .dwHelpContext = 1560, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("Paper Settings - auto tray Dialog"), .pfnInit = Init, .pfnCommand = Command,
    .pfnDrawItem = DrawItem,
};

} // namespace

INT_PTR CALLBACK MediaTypeAutoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG:
        // The media keywords bind to the automatic tray's entry from the
        // first check on.
        nMediaDlgMode = 1;
        break;
    case WM_MEASUREITEM:
        if (MeasureMediaComboItem(lParam))
            return TRUE;
        break;
    case WM_DESTROY:
        UnsubclassFullWidthList(GetDlgItem(hDlg, MEDIALIST_CTRL_ID));
        nMediaDlgMode = 0;
        break;
    default:
        break;
    }
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenAutoPaperSettingDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PAPERSETTINGSAUTOTRAY, MediaTypeAutoDlgProc,
                       (LPARAM)pCtx);
}
