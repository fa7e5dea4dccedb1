// The Booklet Setting dialog: the booklet's opening direction, offered for
// the page orientation, and the border line.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/uimodel.h"
#include "constraints/constrcheck.h"
#include "devmode/sheetrules.h"
#include "feature/featureset.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <initializer_list>
#include <string.h>

namespace {

const LONG kLayoutPageId = IDD_LAYOUTPAGE; // the preview is the Layout page's

const DWORD kHelpIds[] = {IDC_ICON_PLACE, 2810, IDC_DIRECTION_OPENING, 2810, IDC_OPENING_DIRECTION, 2810, IDC_BORDER_LINE, 2820, IDC_PREVIEW, (DWORD)-1,
                          IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_PREVIEW, IDC_DIRECTION_OPENING, IDC_OPENING_DIRECTION, IDC_BORDER_LINE, IDC_DEFAULT, 0};
extern const PAGEDEF kDialog;

// The directions of the page orientation: option rows of the model.
const BYTE *DirectionRows(HWND, const PAGECTX *pCtx, DWORD *pcb)
{
    *pcb = 0;
    PDUIMODEL *pUi = PdModule()->pUi;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!pUi || !o)
        return NULL;
    const OPTLIST &l = pUi->OptList[o->nOrientation == 1 ? OPTLIST_BOOKLET_PORT : OPTLIST_BOOKLET_LAND];
    *pcb = l.cbRow;
    return l.pRows;
}

// A direction of the other orientation moves to its variant.
void KeepOrderForOrientation(OEMDEV *o)
{
    AdjustBookletOrder(o);
}

const PAGECTRL kCtrls[] = {
    {.nCtrlId = IDC_DIRECTION_OPENING, .nKind = PAGECTL_LABEL, .nCapability = -1},
    {.nCtrlId = IDC_OPENING_DIRECTION, .nKind = PAGECTL_COMBO, .wOffset = (WORD)offsetof(OEMDEV, nBookletOrder),
     .cbField = 1, .pfnRows = DirectionRows, .nCapability = -1, .nItemHeight = 32,
     .pszClipLabel = WSTR("BookletBinding Combo"), .pfnAfterSet = KeepOrderForOrientation, .nClipMargin = PAGECLIP_PICTURE},
    {.nCtrlId = IDC_BORDER_LINE, .nKind = PAGECTL_CHECK, .wOffset = (WORD)offsetof(OEMDEV, bBookletBorder),
     .cbField = 1, .nCapability = -1},
    {},
};

// The id of the chosen row; FALSE without a choice.
BOOL ChosenDirection(HWND hDlg, BYTE *pOrder)
{
    HWND h = GetDlgItem(hDlg, IDC_OPENING_DIRECTION);
    LRESULT sel = SendMessageW(h, CB_GETCURSEL, 0, 0);
    if (sel < 0)
        return FALSE;
    LONG id = ItemDataOptionId(SendMessageW(h, CB_GETITEMDATA, (WPARAM)sel, 0));
    if (id < 0)
        return FALSE;
    *pOrder = (BYTE)id;
    return TRUE;
}

// The list's rows are 32 pixels high, its selection field too; the
// direction is put in step with the orientation before the list shows it.
void Init(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    HWND h = GetDlgItem(hDlg, IDC_OPENING_DIRECTION);
    SendMessageW(h, CB_SETITEMHEIGHT, (WPARAM)-1, 32);
    SendMessageW(h, CB_SETITEMHEIGHT, 0, 32);
    AdjustBookletOrder(o);
}

// OK with no direction chosen: the dialog stays (the rows stored both
// fields as they were chosen).
BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    BYTE v;
    return GetPageOEMDev(pCtx) && ChosenDirection(hDlg, &v);
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID == (UINT)IDC_PREVIEW) {
        if (g_PageFlowSteps.pfnDrawPreviewPane)
            g_PageFlowSteps.pfnDrawPreviewPane(kLayoutPageId, hDlg, pdis->hDC, &pdis->rcItem, pCtx);
        return TRUE;
    }
    if (pdis->CtlID != (UINT)IDC_OPENING_DIRECTION)
        return FALSE;
    if (pdis->itemID == (UINT)-1) {
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
        return TRUE;
    }
    if (pdis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
        FillRect(pdis->hDC, &pdis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        LRESULT data = SendMessageW(pdis->hwndItem, CB_GETITEMDATA, pdis->itemID, 0);
        if (data != CB_ERR && (ULONG_PTR)data >= 0x10000) {
            WCHAR text[CTRLTEXT_CCH + 1] = {};
            if (SendMessageW(pdis->hwndItem, CB_GETLBTEXTLEN, pdis->itemID, 0) < CTRLTEXT_CCH)
                SendMessageW(pdis->hwndItem, CB_GETLBTEXT, pdis->itemID, (LPARAM)text);
            DrawItemStripBitmapText(pdis, 6050, 6051, 0, text, 32, 32);
        }
    }
    if (pdis->itemAction & ODA_FOCUS)
        DrawFocusRect(pdis->hDC, &pdis->rcItem);
    return TRUE;
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_BOOKLETSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_BOOKLETSTYLE,
    .dwHelpContext = 2800, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Combination Details Dialog"), .pfnInit = Init, .pfnDrawItem = DrawItem, .pfnOk = Ok,
};

} // namespace

INT_PTR CALLBACK BookletStyleDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenBookletStyleDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_BOOKLETSETTING, BookletStyleDlgProc, pCtx);
}
