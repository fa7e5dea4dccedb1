// The Print Position Setting dialog: top edge, centre or back edge along the
// paper's feed direction, with a picture of the choice beside the arrow of
// the paper direction.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "pageframe/cliptest.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "constraints/constrcheck.h"
#include <initializer_list>

namespace {

const LONG kIdStop = IDC_TOP_EDGE_ICON, kIdTop = IDC_TOP_EDGE, kIdCentre = IDC_CENTRE, kIdBack = IDC_BACK_EDGE,
kIdDirection = IDC_PAPER_DIRECTION_LABEL,
           kIdPicture = IDC_PICTURE_OF_THE_POSITION, kIdArrow = IDC_PAPER_DIRECTION_ARROW, kIdDefault = IDC_DEFAULT;

// The picture of each position: image and mask of the image module.
const WORD kPictures[3][2] = {{469, 470}, {1020, 1021}, {1022, 1023}};
const WORD kArrow[2] = {471, 472};

const DWORD kHelpIds[] = {IDC_TOP_EDGE_ICON, 9310, IDC_TOP_EDGE, 9310, IDC_CENTRE, 9310, IDC_BACK_EDGE, 9310, IDC_PAPER_DIRECTION_LABEL, (DWORD)-1, IDC_PAPER_DIRECTION_ARROW, (DWORD)-1,
                          IDC_PICTURE_OF_THE_POSITION, (DWORD)-1, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {kIdTop, kIdCentre, kIdBack, kIdDirection, kIdDefault, 0};
const PAGECTRL kNoCtrls[] = {{}};

void ShowPosition(HWND hDlg, BYTE nPos)
{
    if (nPos > 2)
        return; // no button stands for another value
    CheckDlgButton(hDlg, kIdTop, nPos == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, kIdCentre, nPos == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hDlg, kIdBack, nPos == 2 ? BST_CHECKED : BST_UNCHECKED);
}

BYTE ReadPosition(HWND hDlg, BYTE nKeep)
{
    if (IsDlgButtonChecked(hDlg, kIdTop) == BST_CHECKED)
        return 0;
    if (IsDlgButtonChecked(hDlg, kIdCentre) == BST_CHECKED)
        return 1;
    if (IsDlgButtonChecked(hDlg, kIdBack) == BST_CHECKED)
        return 2;
    return nKeep;
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        ShowPosition(hDlg, pOem->nPrintPosition);
}

void Refresh(HWND hDlg, PAGECTX *)
{
    // The pictures draw as enabled ones.
    EnableVisibleWnd(GetDlgItem(hDlg, kIdPicture), TRUE);
    EnableVisibleWnd(GetDlgItem(hDlg, kIdArrow), TRUE);
}

extern const PAGEDEF kDialog;
void ClipTest(HWND hDlg, DWORD dwMode);

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    LONG id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return FALSE;
    if (id == kIdTop || id == kIdCentre || id == kIdBack) {
        BYTE old = pOem->nPrintPosition;
        pOem->nPrintPosition = ReadPosition(hDlg, old);
        LONG r = CheckPageConstraints(hDlg, id);
        if (IsConstraintUndone(r))
            pOem->nPrintPosition = old;
        DispHintControl(hDlg, pCtx, IDD_PRINTPOSITIONSETTING);
        ShowPosition(hDlg, pOem->nPrintPosition);
        RefreshPage(hDlg, &kDialog, pCtx);
        InvalidateRect(hDlg, NULL, FALSE);
        return TRUE;
    }
    if (id == IDC_HELPBUTTON) {
        // With the text-fit keys held, the report of the dialog's texts.
        DWORD mode = IsClipTestOn(NULL, GetPagePrinter(pCtx));
        if (!mode)
            ShowDrvHelp(hDlg, HELP_CONTEXT, kDialog.dwHelpContext);
        else {
            ClipTestMarkDialog(kDialog.pszClipName, TRUE);
            ClipTest(hDlg, mode);
            ClipTestMarkDialog(kDialog.pszClipName, FALSE);
        }
        return TRUE;
    }
    if (id == kIdDefault) {
        FocusDlgItem(hDlg, kIdDefault);
        const OEMDEV *pDef = GetDefaultOEMDev(pCtx);
        if (pDef)
            pOem->nPrintPosition = pDef->nPrintPosition;
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, IDD_PRINTPOSITIONSETTING);
        ShowPosition(hDlg, pOem->nPrintPosition);
        RefreshPage(hDlg, &kDialog, pCtx);
        InvalidateRect(hDlg, NULL, FALSE);
        return TRUE;
    }
    return FALSE;
}

BOOL Ok(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        pOem->nPrintPosition = ReadPosition(hDlg, pOem->nPrintPosition);
    return TRUE;
}

// A picture at the item's top-left corner at the bitmap's own size: the mask
// with SRCAND, then the image with SRCINVERT, black on white.
void DrawMaskedBitmap(const DRAWITEMSTRUCT *pdis, WORD wImage, WORD wMask)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    HMODULE hImg = pUi ? pUi->hImgRes : NULL;
    HBITMAP hImage = hImg ? LoadBitmapW(hImg, MAKEINTRESOURCEW(wImage)) : NULL;
    HBITMAP hMask = hImg ? LoadBitmapW(hImg, MAKEINTRESOURCEW(wMask)) : NULL;
    if (hImage && hMask) {
        BITMAP bm = {};
        GetObjectW(hImage, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(pdis->hDC);
        if (mem) {
            COLORREF text = SetTextColor(pdis->hDC, RGB(0, 0, 0));
            COLORREF back = SetBkColor(pdis->hDC, RGB(255, 255, 255));
            HGDIOBJ old = SelectObject(mem, hMask);
            int x = pdis->rcItem.left, y = pdis->rcItem.top;
            BitBlt(pdis->hDC, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
            SelectObject(mem, hImage);
            BitBlt(pdis->hDC, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCINVERT);
            SelectObject(mem, old);
            SetTextColor(pdis->hDC, text);
            SetBkColor(pdis->hDC, back);
            DeleteDC(mem);
        }
    }
    if (hImage)
        DeleteObject(hImage);
    if (hMask)
        DeleteObject(hMask);
}

BOOL DrawItem(HWND, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID == (UINT)kIdPicture) {
        const OEMDEV *pOem = GetPageOEMDev(pCtx);
        if (pOem && pOem->nPrintPosition <= 2)
            DrawMaskedBitmap(pdis, kPictures[pOem->nPrintPosition][0], kPictures[pOem->nPrintPosition][1]);
        return TRUE;
    }
    if (pdis->CtlID == (UINT)kIdArrow) {
        DrawMaskedBitmap(pdis, kArrow[0], kArrow[1]);
        return TRUE;
    }
    return FALSE;
}

void ClipTest(HWND hDlg, DWORD dwMode)
{
    for (LONG id : {kIdTop, kIdCentre, kIdBack})
        ClipTestCtrlText(hDlg, id, CLIPKIND_RADIO, NULL, dwMode);
    ClipTestCtrlText(hDlg, kIdDirection, CLIPKIND_STATIC, NULL, dwMode);
    for (LONG id : {(LONG)IDOK, (LONG)IDCANCEL, kIdDefault, (LONG)IDC_HELPBUTTON})
        ClipTestCtrlText(hDlg, id, CLIPKIND_BUTTON, NULL, dwMode);
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_PRINTPOSITIONSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PRINTPOSITION,
    .dwHelpContext = 9300, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kNoCtrls,
    .pszClipName = WSTR("Print Position Settings Dialog"), .pfnInit = Init, .pfnRefresh = Refresh,
    .pfnCommand = Command, .pfnDrawItem = DrawItem, .pfnOk = Ok, .pfnClipTest = ClipTest,
};

} // namespace

INT_PTR CALLBACK PrintPositionDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenPrintPositionDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PRINTPOSITIONSETTING, PrintPositionDlgProc,
                       (LPARAM)pCtx);
}
