// The Print Position Setting dialog: top edge, centre or back edge along the
// paper's feed direction, with a picture of the choice beside the arrow of
// the paper direction.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/hints.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include <initializer_list>

namespace {

// The picture of each position: image and mask of the image module.
const WORD kPictures[3][2] = {{469, 470}, {1020, 1021}, {1022, 1023}};
const WORD kArrow[2] = {471, 472};

const DWORD kHelpIds[] = {IDC_TOP_EDGE_ICON, 9310, IDC_TOP_EDGE, 9310, IDC_CENTRE, 9310, IDC_BACK_EDGE, 9310, IDC_PAPER_DIRECTION_LABEL, (DWORD)-1, IDC_PAPER_DIRECTION_ARROW, (DWORD)-1,
                          IDC_PICTURE_OF_THE_POSITION, (DWORD)-1, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_SEPARATOR, (DWORD)-1, IDC_DEFAULT, 9510, 0, 0};
const LONG kReadOnly[] = {IDC_TOP_EDGE, IDC_CENTRE, IDC_BACK_EDGE, IDC_PAPER_DIRECTION_LABEL, IDC_DEFAULT, 0};

// One button a position; a value of no button checks none.
#define POSITION(id, v)                                                                                          \
    {.nCtrlId = id, .nKind = PAGECTL_RADIO, .wOffset = (WORD)offsetof(OEMDEV, nPrintPosition), .cbField = 1,      \
     .nCapability = -1, .nPictureId = IDC_PICTURE_OF_THE_POSITION, .nValue = v}
const PAGECTRL kCtrls[] = {POSITION(IDC_TOP_EDGE, 0), POSITION(IDC_CENTRE, 1), POSITION(IDC_BACK_EDGE, 2),
                           {.nCtrlId = IDC_PAPER_DIRECTION_LABEL, .nKind = PAGECTL_LABEL, .nCapability = -1}, {}};
#undef POSITION

void Refresh(HWND hDlg, PAGECTX *)
{
    // The pictures draw as enabled ones.
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_PICTURE_OF_THE_POSITION), TRUE);
    EnableVisibleWnd(GetDlgItem(hDlg, IDC_PAPER_DIRECTION_ARROW), TRUE);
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
    if (pdis->CtlID == (UINT)IDC_PICTURE_OF_THE_POSITION) {
        const OEMDEV *pOem = GetPageOEMDev(pCtx);
        if (pOem && pOem->nPrintPosition <= 2)
            DrawMaskedBitmap(pdis, kPictures[pOem->nPrintPosition][0], kPictures[pOem->nPrintPosition][1]);
        return TRUE;
    }
    if (pdis->CtlID == (UINT)IDC_PAPER_DIRECTION_ARROW) {
        DrawMaskedBitmap(pdis, kArrow[0], kArrow[1]);
        return TRUE;
    }
    return FALSE;
}

const PAGEDEF kDialog = {
    .nTemplateId = IDD_PRINTPOSITIONSETTING, .nKind = PAGEKIND_DIALOG, .nTextTable = CTRLTEXT_PRINTPOSITION,
    .dwHelpContext = 9300, .pHelpIds = kHelpIds, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Print Position Settings Dialog"), .pfnRefresh = Refresh, .pfnDrawItem = DrawItem,
};

} // namespace

INT_PTR CALLBACK PrintPositionDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kDialog, hDlg, uMsg, wParam, lParam);
}

INT_PTR OpenPrintPositionDlg(HWND hPage, PAGECTX *pCtx)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    return MyPageDialogBox(pUi ? pUi->hDlgRes : NULL, hPage, IDD_PRINTPOSITIONSETTING, PrintPositionDlgProc, pCtx);
}
