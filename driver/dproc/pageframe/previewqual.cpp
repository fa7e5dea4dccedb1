// The quality view: one picture of the image module chosen by the
// colour-matching setting, drawn with its own palette.
#include "pageframe/preview.h"
#include "pageframe/dispstr.h"
#include "pageframe/dibres.h"
#include "model/uimodel.h"
#include "pdmodule.h"

namespace {

// Paints the preview picture that belongs to a colour-matching setting, framed and centred on
// white. DrawQualityView builds the view in a memory bitmap and calls DrawQualityImage, directly
// or through the scaled path. That function turns the setting into a pair of bitmap ids, finds
// both in the image module and combines them. The picture's palette travels back as the return
// value, because the final copy to the screen needs it, and whoever receives it deletes it.
const int kQuality[10][2] = {{371, 372}, {375, 376}, {379, 380}, {383, 384}, {371, 372},
                             {389, 390}, {393, 394}, {397, 398}, {401, 402}, {1084, 1085}};

// Results stay within 0 to 9, the rows of kQuality, and an unlisted setting takes row 0. Setting
// 6, for example, gives row 1 and so bitmaps 375 and 376.
int QualityIndex(int colorMatch)
{
    switch (colorMatch) {
    case 2: return 5;
    case 3: return 6;
    case 4: return 3;
    case 5: return 8;
    case 6: return 1;
    case 7: return 4;
    case 8: return 2;
    case 9: return 9;
    default: return 0;
    }
}

// A DIB resource of the image module: its header and its bits.
const BITMAPINFO *LockDib(int id, const void **ppBits)
{
    PDUIMODEL *ui = PdModule()->pUi;
    if (!ui || !ui->hImgRes)
        return nullptr;
    HRSRC r = FindResourceW(ui->hImgRes, MAKEINTRESOURCEW(id), RT_BITMAP);
    HGLOBAL g = r ? LoadResource(ui->hImgRes, r) : NULL;
    const BITMAPINFO *bi = g ? CheckDibResource(LockResource(g), SizeofResource(ui->hImgRes, r), ppBits) : nullptr;
    if (!bi)
        return nullptr;
    NotePreviewBitmapDrawn(id);
    return bi;
}

const LONG kQualityW = 144, kQualityH = 135;

// The picture at its own size on white, for a pane too small for it.
void DrawQualityPicture(HDC hdc, const RECT *prc, void *pParam)
{
    FillRect(hdc, prc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HPALETTE pal = DrawQualityImage(hdc, (const OEMDEV *)pParam, prc->left + kQualityW / 2, prc->top + kQualityH / 2);
    if (pal)
        DeleteObject(pal);
}

}  // namespace

HPALETTE DrawQualityImage(HDC hdc, const OEMDEV *o, int cx, int cy)
{
    if (!o)
        return NULL;
    const int *pair = kQuality[QualityIndex(o->nColorMatch)];
    const void *imgBits = nullptr, *maskBits = nullptr;
    const BITMAPINFO *img = LockDib(pair[0], &imgBits);
    const BITMAPINFO *mask = img ? LockDib(pair[1], &maskBits) : nullptr;
    if (!img || !mask)
        return NULL;
    const int w = img->bmiHeader.biWidth;
    // A negative biHeight marks a top-down DIB, so -135 counts as 135 rows.
    const int h = img->bmiHeader.biHeight < 0 ? -img->bmiHeader.biHeight : img->bmiHeader.biHeight;
    const int x = cx - w / 2, y = cy - h / 2;
    HPALETTE maskPal = CreateDIBPalette(mask);
    HPALETTE old = maskPal ? SelectPalette(hdc, maskPal, TRUE) : NULL;
    if (maskPal)
        RealizePalette(hdc);
    SetStretchBltMode(hdc, COLORONCOLOR);
    const int mh = mask->bmiHeader.biHeight < 0 ? -mask->bmiHeader.biHeight : mask->bmiHeader.biHeight;
    // The AND pass blackens the destination where the mask is black and keeps it where the mask is
    // white; the XOR pass below then sets the picture into the black area, as 0 XOR p gives p.
    StretchDIBits(hdc, x, y, mask->bmiHeader.biWidth, mh, 0, 0, mask->bmiHeader.biWidth, mh, maskBits, mask,
                  DIB_RGB_COLORS, SRCAND);
    if (maskPal) {
        SelectPalette(hdc, old, TRUE);
        DeleteObject(maskPal);
    }
    HPALETTE pal = CreateDIBPalette(img);
    old = pal ? SelectPalette(hdc, pal, TRUE) : NULL;
    if (pal)
        RealizePalette(hdc);
    StretchDIBits(hdc, x, y, w, h, 0, 0, w, h, imgBits, img, DIB_RGB_COLORS, SRCINVERT);
    if (pal) {
        // The palette leaves the DC but stays alive, since the caller still needs it and can
        // delete it only once it is unselected.
        SelectPalette(hdc, old, TRUE);
        RealizePalette(hdc);
    }
    return pal;
}

void DrawQualityView(HDC hdc, const RECT *prc, PAGECTX *pCtx)
{
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!hdc || !prc)
        return;
    const int w = prc->right - prc->left, h = prc->bottom - prc->top;
    HDC mem = CreateCompatibleDC(hdc);
    // Made from hdc, because a new memory DC holds a monochrome bitmap and would yield another
    // one.
    HBITMAP bmp = mem ? CreateCompatibleBitmap(hdc, w, h) : NULL;
    if (!mem || !bmp) {
        if (mem)
            DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT all = {0, 0, w, h};
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DrawSunkenFrame(mem, prc);
    HPALETTE pal = NULL;
    // Two pixels per side go to the frame, so 148 by 139 is the smallest pane that gets the
    // picture at full size.
    RECT inner = {prc->left + 2, prc->top + 2, prc->right - 2, prc->bottom - 2};
    if (inner.right - inner.left >= kQualityW && inner.bottom - inner.top >= kQualityH)
        pal = DrawQualityImage(mem, o, prc->left + w / 2, prc->top + h / 2);
    else if (o)
        // A pane smaller than the picture shows all of it, scaled down.
        DrawPictureScaled(mem, &inner, kQualityW, kQualityH, DrawQualityPicture, (void *)o);
    DrawSunkenFrame(mem, prc);
    HPALETTE old = NULL;
    if (pal) {
        // On a palette display the copy below shows the picture's colours only if its palette is
        // realized in the target DC first.
        old = SelectPalette(hdc, pal, FALSE);
        RealizePalette(hdc);
    }
    BitBlt(hdc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    if (pal) {
        SelectPalette(hdc, old, TRUE);
        RealizePalette(hdc);
        DeleteObject(pal);
    }
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}
