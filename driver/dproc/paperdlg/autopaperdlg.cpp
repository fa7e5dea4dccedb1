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
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <initializer_list>
#include <string.h>

namespace {


// Runs the dialog that picks the paper for the automatic tray, from a table of controls bound to
// OEMDEV's PTInfoAuto. MediaTypeAutoDlgProc handles three messages itself and passes on to
// RunPageProc whatever it has not answered, with kDialog naming the tables and callbacks. Init
// refreshes the tray data, fills the tray list and leaves its column count on the window, where
// DrawItem picks it up. The global nMediaDlgMode is 1 from WM_INITDIALOG until WM_DESTROY sets it
// back to 0.
const DWORD kHelpIds[] = {IDC_MEDIA_TYPE_INFO, 1600, IDC_TRAY_LIST, 1600, IDC_PAPER_SELECT_LABEL, 1610, IDC_PAPER_SELECT, 1610, IDC_BASIC_WEIGHT, 1620, IDC_BASIC_WEIGHT_COMBO, 1620, IDC_PAPER_COLOR, 1630,
                          IDC_PAPER_COLOR_COMBO, 1630, IDC_MEDIA_OPENING_LABEL, 1640, IDC_MEDIA_OPENING, 1640, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
// The list ends at the 0, so a new id must go before it.
const LONG kReadOnly[] = {IDC_MEDIA_TYPE_INFO, IDC_PAPER_SELECT_LABEL, IDC_PAPER_SELECT, IDC_BASIC_WEIGHT, IDC_BASIC_WEIGHT_COMBO, IDC_PAPER_COLOR, IDC_PAPER_COLOR_COMBO, IDC_MEDIA_OPENING_LABEL, IDC_MEDIA_OPENING, IDC_DEFAULT, 0};

// The four settings of the automatic tray's paper, each a combo of the
// model's option rows.
const BYTE *TypeRows(HWND, const PAGECTX *, DWORD *pcb)
{
    // This wrapper and the three below only fit MediaSettingRows to the pfnRows signature; the
    // rows depend on the MEDIASET_ index alone, not on the window or the page.
    return MediaSettingRows(MEDIASET_TYPE, pcb);
}
const BYTE *WeightRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return MediaSettingRows(MEDIASET_WEIGHT, pcb);
}
const BYTE *ColorRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return MediaSettingRows(MEDIASET_COLOR, pcb);
}
const BYTE *HoleRows(HWND, const PAGECTX *, DWORD *pcb)
{
    return MediaSettingRows(MEDIASET_HOLE, pcb);
}

// The setting lies in a PTINFO nested inside OEMDEV, so its offset is the sum of both offsets,
// while the size is that of the PTINFO member.
#define AUTO(m) .wOffset = (WORD)(offsetof(OEMDEV, PTInfoAuto) + offsetof(PTINFO, m)), .cbField = (WORD)sizeof(PTINFO::m)
const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_PAPER_SELECT, .nKind = PAGECTL_COMBO, AUTO(nPaperType2), .pfnRows = TypeRows, .nCapability = -1},
    {.nCtrlId = IDC_BASIC_WEIGHT_COMBO, .nKind = PAGECTL_COMBO, AUTO(nPaperWeight), .pfnRows = WeightRows,
     .nCapability = -1},
    {.nCtrlId = IDC_PAPER_COLOR_COMBO, .nKind = PAGECTL_COMBO, AUTO(nPaperColor), .pfnRows = ColorRows,
     .nCapability = -1},
    {.nCtrlId = IDC_MEDIA_OPENING, .nKind = PAGECTL_COMBO, AUTO(nPaperPrePunched), .pfnRows = HoleRows,
     .nCapability = -1},
    {},
};
#undef AUTO

// The column count of the information list's last fill, on the window.
struct ListColumns {
    int n;
};

extern const PAGEDEF kDialog;

void Init(HWND hDlg, PAGECTX *pCtx)
{
    // This subclassing is undone in WM_DESTROY; the two calls must stay paired.
    SubclassFullWidthList(GetDlgItem(hDlg, MEDIALIST_CTRL_ID));
    const DEVACQINFO *acq = GetPageAcquireInfo(pCtx);
    DEVOPTION *dev = GetPageDevOption(pCtx);
    // Tray contents are taken over only after a successful acquire; otherwise the record keeps
    // what it has. The size is that of the destination, so Trays must be at least as large as
    // TrayInfo.
    if (acq && dev && acq->bAcquired)
        memcpy(dev->TrayInfo, acq->Trays, sizeof dev->TrayInfo);
    InitMediaTypeListColumns(hDlg);
    const int columns = FillMediaTypeList(hDlg, pCtx);
    // Without the state block the dialog still works: DrawItem then passes a column count of 0.
    if (ListColumns *c = NewDlgState<ListColumns>(hDlg))
        c->n = columns;
    for (const MEDIASETTING &m : g_MediaSettings) {
        // A setting's label and combo are shown only if the list column tied to that setting is,
        // and both are disabled when hidden.
        BOOL shown = IsMediaSettingShown(g_MediaColumnKeys[m.nColumn]);
        for (LONG id : {m.nLabelId, m.nComboId}) {
            ShowDlgItem(hDlg, id, shown);
            EnableWindow(GetDlgItem(hDlg, id), shown);
        }
    }
}

BOOL DrawItem(HWND hDlg, PAGECTX *, const DRAWITEMSTRUCT *pdis)
{
    const ListColumns *c = GetDlgState<ListColumns>(hDlg);
    return DrawMediaDlgItem(hDlg, pdis, c ? c->n : 0);
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_PAPERSETTINGSAUTOTRAY, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_MEDIATYPEAUTO,
    .dwHelpContext = 1560, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Paper Settings - auto tray Dialog"), .pfnInit = Init, .pfnDrawItem = DrawItem,
};

} // namespace

INT_PTR CALLBACK MediaTypeAutoDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The cases run before RunPageProc and mostly break into it, so the mode is already 1 when
    // Init is called.
    switch (uMsg) {
    case WM_INITDIALOG:
        // The media keywords bind to the automatic tray's entry from the
        // first check on.
        nMediaDlgMode = 1;
        break;
    case WM_MEASUREITEM:
        // Windows can send this while it is still creating the combos, before WM_INITDIALOG, so
        // the measuring must not rely on anything Init sets up.
        if (MeasureMediaComboItem(lParam))
            return TRUE;
        break;
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children are destroyed, so the list window still
        // exists here.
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
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PAPERSETTINGSAUTOTRAY, MediaTypeAutoDlgProc, pCtx);
}
