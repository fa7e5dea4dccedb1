// The window half of PDUIPROC's small helpers: the paper lists freed with
// their page, message boxes of the message table, the numeric edit filter,
// the management dialogs' duplicate checks over their list views, the
// check-box image list and the hint icon.
#include "pdbase.h"
#include "pageframe/uihelpers.h"
#include "model/helpers.h"
#include "model/pagesync.h"
#include "pdmodule.h"
#include "drawitem.h"
#include "pdtext.h"
#include <string.h>
#include "res/pdresid.h"

void FreeDocPaperLists(HWND hPage, LPARAM)
{
    FreeSheetPaperLists((const PAGECTX *)GetWindowLongPtrW(hPage, DWLP_USER));
}

namespace {

// Whether a message row's conversions all take what is passed: numbers
// (d, i, u, x, X, c) or texts (s, S), at most four of them; a literal '%'
// is "%%".  Anything else and the row is shown as it stands.
BOOL FormatTakes(const WCHAR *p, BOOL bTexts)
{
    return bTexts ? FormatTakesOnly(p, "hlw", "sS", "") : FormatTakesOnly(p, "hlw", "diuxX", "c");
}

// wsprintfW writes at most 1,024 characters and the terminator.
const size_t kFormattedCch = 1025;

int ShowMessage(HWND hOwner, int nCaptionRow, int nTextRow, int nExtraRow, UINT uType, BOOL bTexts, DWORD a,
                DWORD b, const void *pa, const WCHAR *pb)
{
    PDUIMODEL *ui = PdModule()->pUi;
    WCHAR *caption = (WCHAR *)GlobalAlloc(GPTR, MSGTABLE_ROW_CCH * sizeof(WCHAR));
    WCHAR *format = (WCHAR *)GlobalAlloc(GPTR, MSGTABLE_ROW_CCH * sizeof(WCHAR));
    WCHAR *text = (WCHAR *)GlobalAlloc(GPTR, kFormattedCch * sizeof(WCHAR));
    int result = IDCANCEL;
    if (caption && format && text) {
        LoadMsgStringOf(ui, nCaptionRow, caption, MSGTABLE_ROW_CCH);
        LoadMsgStringOf(ui, nTextRow, format, MSGTABLE_ROW_CCH);
        if (nExtraRow > 0) {
            size_t n = PdTextLen(format, MSGTABLE_ROW_CCH);
            LoadMsgStringOf(ui, nExtraRow, format + n, MSGTABLE_ROW_CCH - n);
        }
        if (!FormatTakes(format, bTexts))
            PdCopyText(text, kFormattedCch, format);
        else if (bTexts)
            wsprintfW(text, format, pa, pb, WSTR(""), WSTR(""));
        else
            wsprintfW(text, format, a, b, 0u, 0u);
        text[MSGTABLE_ROW_CCH - 1] = 0;
        result = MessageBoxW(hOwner, text, caption, uType);
    }
    if (caption)
        GlobalFree(caption);
    if (format)
        GlobalFree(format);
    if (text)
        GlobalFree(text);
    return result;
}

} // namespace

void FilterNumericEditText(HWND hDlg, int nCtrlId, WCHAR *pszText, BOOL bAllowMinus, BOOL bAllowPoint)
{
    if (!pszText)
        return;
    int n = CutNumericText(pszText, bAllowMinus, bAllowPoint);
    SetDlgItemTextW(hDlg, nCtrlId, pszText);
    SendDlgItemMessageW(hDlg, nCtrlId, EM_SETSEL, (WPARAM)n, (LPARAM)n);
}

namespace {

// Column iCol of row iRow of a list view (at most 259 characters).
void ListViewText(HWND hList, int iRow, int iCol, WCHAR *pszOut)
{
    pszOut[0] = 0;
    LVITEMW it;
    memset(&it, 0, sizeof it);
    it.iSubItem = iCol;
    it.pszText = pszOut;
    it.cchTextMax = MAX_PATH;
    SendMessageW(hList, LVM_GETITEMTEXTW, (WPARAM)iRow, (LPARAM)&it);
}

// No row of hList but iSkip has both texts in columns 0 and 2.
BOOL NoRowWith(HWND hList, int iSkip, const WCHAR *pszName, const WCHAR *pszCol2)
{
    if (!hList)
        return TRUE;
    int n = (int)SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        if (i == iSkip)
            continue;
        WCHAR a[MAX_PATH], c[MAX_PATH];
        ListViewText(hList, i, 0, a);
        ListViewText(hList, i, 2, c);
        if (lstrcmpiW(a, pszName) == 0 && lstrcmpiW(c, pszCol2) == 0)
            return FALSE;
    }
    return TRUE;
}

// The name typed into nEditId is unique over the two lists for the place
// (column 2) of the row selected in the edited list.
BOOL IsUniqueListEntry(HWND hDlg, int nEditId, int nEditedListId, int nOtherListId)
{
    HWND hEdited = GetDlgItem(hDlg, nEditedListId);
    int sel = hEdited ? (int)SendMessageW(hEdited, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
    if (sel < 0)
        return TRUE;
    WCHAR name[MAX_PATH] = {}, place[MAX_PATH];
    GetDlgItemTextW(hDlg, nEditId, name, MAX_PATH);
    ListViewText(hEdited, sel, 2, place);
    return NoRowWith(hEdited, sel, name, place) && NoRowWith(GetDlgItem(hDlg, nOtherListId), -1, name, place);
}

} // namespace

BOOL IsUniqueFormListEntry(HWND hDlg)
{
    return IsUniqueListEntry(hDlg, IDC_EDIT_FILE_NAME, IDC_DRIVER_FORM_LIST, IDC_AVAILABLE_FORM_FILES);
}

BOOL IsUniqueProfileListEntry(HWND hDlg)
{
    return IsUniqueListEntry(hDlg, 1543, 1538, 1533);
}

int MyMessageBox(HWND hOwner, int nCaptionRow, int nTextRow, int nExtraRow, UINT uType, DWORD a, DWORD b)
{
    return ShowMessage(hOwner, nCaptionRow, nTextRow, nExtraRow, uType, FALSE, a, b, NULL, NULL);
}

int MyMessageBoxStr(HWND hOwner, int nCaptionRow, int nTextRow, int nExtraRow, UINT uType, const void *a,
                    const WCHAR *b)
{
    return ShowMessage(hOwner, nCaptionRow, nTextRow, nExtraRow, uType, TRUE, 0, 0, a, b);
}

namespace {

// A top-down DIB section of w x h pixels: 32 bits, or 1 bit black and white.
HBITMAP MakeStrip(int w, int h, int bpp)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } bi;
    memset(&bi, 0, sizeof bi);
    bi.h.biSize = sizeof bi.h;
    bi.h.biWidth = w;
    bi.h.biHeight = -h;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = (WORD)bpp;
    bi.h.biCompression = BI_RGB;
    if (bpp == 1) {
        bi.h.biClrUsed = 2;
        bi.colours[1].rgbBlue = bi.colours[1].rgbGreen = bi.colours[1].rgbRed = 255;
    }
    void *bits = NULL;
    return CreateDIBSection(NULL, (const BITMAPINFO *)&bi, DIB_RGB_COLORS, &bits, NULL, 0);
}

// Strip k (of three) of a bitmap of height h3 into a new strip bitmap.
HBITMAP CutStrip(HDC src, HDC dst, HBITMAP from, int w, int hStrip, int k, int bpp)
{
    HBITMAP strip = MakeStrip(w, hStrip, bpp);
    if (!strip)
        return NULL;
    HGDIOBJ oldSrc = SelectObject(src, from), oldDst = SelectObject(dst, strip);
    BOOL ok = oldSrc && oldDst && BitBlt(dst, 0, 0, w, hStrip, src, 0, k * hStrip, SRCCOPY);
    if (oldSrc)
        SelectObject(src, oldSrc);
    if (oldDst)
        SelectObject(dst, oldDst);
    if (!ok) {
        DeleteObject(strip);
        return NULL;
    }
    return strip;
}

} // namespace

HIMAGELIST CreateCheckImageListFrom(HMODULE hImgRes)
{
    HIMAGELIST list = ImageList_Create(15, 15, ILC_MASK, 3, 0);
    if (!list || !hImgRes)
        return list;
    HBITMAP images = LoadBitmapW(hImgRes, MAKEINTRESOURCEW(10034));
    HBITMAP masks = LoadBitmapW(hImgRes, MAKEINTRESOURCEW(10035));
    BITMAP bi, bm;
    HDC src = CreateCompatibleDC(NULL), dst = CreateCompatibleDC(NULL);
    if (images && masks && src && dst && GetObjectW(images, sizeof bi, &bi) == (int)sizeof bi &&
        GetObjectW(masks, sizeof bm, &bm) == (int)sizeof bm) {
        int hi = bi.bmHeight / 3, hm = bm.bmHeight / 3;
        for (int k = 0; k < 3 && hi > 0 && hm > 0; k++) {
            HBITMAP image = CutStrip(src, dst, images, bi.bmWidth, hi, k, 32);
            HBITMAP mask = CutStrip(src, dst, masks, bm.bmWidth, hm, k, 1);
            if (image && mask)
                ImageList_Add(list, image, mask);
            if (image)
                DeleteObject(image);
            if (mask)
                DeleteObject(mask);
        }
    }
    if (src)
        DeleteDC(src);
    if (dst)
        DeleteDC(dst);
    if (images)
        DeleteObject(images);
    if (masks)
        DeleteObject(masks);
    return list;
}

void DrawHintIconFrom(HMODULE hImgRes, const DRAWITEMSTRUCT *pdis)
{
    if (!hImgRes || !pdis)
        return;
    HBITMAP image = LoadBitmapW(hImgRes, MAKEINTRESOURCEW(410));
    HBITMAP mask = LoadBitmapW(hImgRes, MAKEINTRESOURCEW(411));
    HDC mem = (image && mask) ? CreateCompatibleDC(pdis->hDC) : NULL;
    if (mem) {
        ULONGLONG size = GetBitmapSize(image);
        const LONG w = (LONG)(DWORD)size, h = (LONG)(DWORD)(size >> 32);
        const RECT &r = pdis->rcItem;
        const LONG x = r.left + (r.right - r.left) / 2 - w / 2, y = r.top + (r.bottom - r.top) / 2 - h / 2;
        HGDIOBJ old = SelectObject(mem, mask);
        BitBlt(pdis->hDC, x, y, w, h, mem, 0, 0, SRCAND);
        SelectObject(mem, image);
        BitBlt(pdis->hDC, x, y, w, h, mem, 0, 0, SRCINVERT);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    if (image)
        DeleteObject(image);
    if (mask)
        DeleteObject(mask);
}

void DrawHintIcon(LPVOID, const DRAWITEMSTRUCT *pdis)
{
    DrawHintIconFrom(GetImgResInst(), pdis);
}

HIMAGELIST CreateCheckImageList(void)
{
    PDUIMODEL *ui = PdModule()->pUi;
    return CreateCheckImageListFrom(ui ? ui->hImgRes : NULL);
}
