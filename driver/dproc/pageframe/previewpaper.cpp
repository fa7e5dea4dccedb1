// The paper view: a picture of the printed sheet composed from fixed
// bitmaps of the image module in a memory bitmap: background and colour
// badge, the sheet, the content picture, the overlay mark, page borders and
// N-up grid, page numbers, watermark marks and the finishing layers, drawn
// at the picture's own size and copied into the room the caption leaves
// (scaled down when the pane is small).  Pending values of an open dialog are laid over the live private
// record for the paint and taken off again afterwards.
#include "pageframe/preview.h"
#include "devmode/sheetrules.h"
#include "model/dmservices.h"
#include "pdmodule.h"

#include <math.h>
#include <string.h>


namespace {

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// The band along the top of the picture that the sheet leaves free.
const int kPaperCaptionBand = 27;

LONG Abs(LONG v)
{
    return v < 0 ? -v : v;
}

void Centred(const RECT &r, LONG w, LONG h, int *px, int *py)
{
    *px = r.left + (r.right - r.left) / 2 - w / 2;
    *py = r.top + (r.bottom - r.top) / 2 - h / 2;
}

// The pending values, in pair order: their offset and width in the record.
struct PendingField {
    size_t off;
    size_t cb;
};
const PendingField kPending[PVPAP_COUNT] = {
    {offsetof(OEMDEV, nOrientation), 1},       {offsetof(OEMDEV, nPaperSize), 2},
    {offsetof(OEMDEV, nOutPaperSize), 2},      {offsetof(OEMDEV, bNup), 1},
    {offsetof(OEMDEV, nNup), 1},               {offsetof(OEMDEV, bLayout), 1},
    {offsetof(OEMDEV, nLayoutMode), 1},        {offsetof(OEMDEV, nDuplex), 1},
    {offsetof(OEMDEV, nBinding), 1},           {offsetof(OEMDEV, bStaple), 1},
    {offsetof(OEMDEV, nStapleMode), 1},        {offsetof(OEMDEV, bPunch), 1},
    {offsetof(OEMDEV, nPunchNum), 1},          {offsetof(OEMDEV, sizInUserDefPaperMM), 4},
    {offsetof(OEMDEV, sizInUserDefPaperIN), 8}, {offsetof(OEMDEV, sizOutUserDefPaperMM), 4},
    {offsetof(OEMDEV, sizOutUserDefPaperIN), 8}, {offsetof(OEMDEV, nPageLayout), 1},
};

void ApplyPending(OEMDEV *o, const BYTE *work)
{
    for (int i = 0; i < PVPAP_COUNT; i++) {
        const BYTE *slot = work + PV_WORK_PAPERPENDING + i * 9;
        if (slot[0])
            memcpy((BYTE *)o + kPending[i].off, slot + 1, kPending[i].cb);
    }
}

// The sine and cosine tables of the watermark marks, tenths of a degree.
struct WmkTables {
    short sn[3601];
    short cs[3601];
    WmkTables()
    {
        const double k = 3.14159265358979323846 / 1800.0;
        for (int i = 0; i <= 3600; i++) {
            sn[i] = (short)(1000.0 * sin((i + 5) * k));
            cs[i] = (short)(1000.0 * cos((i + 5) * k));
        }
    }
};
const WmkTables &Tables()
{
    static const WmkTables t;
    return t;
}
int TableIndex(int n)
{
    if (n < 0)
        n = 0;
    return n > 3600 ? n % 3600 : n;
}

}  // namespace

int WmkSin(int n)
{
    return Tables().sn[TableIndex(n)];
}

int WmkCos(int n)
{
    return Tables().cs[TableIndex(n)];
}

void GetPaperViewVars(const OEMDEV *o, const PAGECTX *pCtx, PAPERVIEWVARS *pv)
{
    memset(pv, 0, sizeof *pv);
    const FEATURESET *fs = Fs();
    const bool poster = o->bNup && o->nNup >= 7 && o->nNup <= 9;
    pv->bPoster = poster;
    pv->u = (o->bNup && !poster && o->nNup <= 5) ? o->nNup : 0;
    pv->bCombo = o->bLayout && o->nLayoutMode <= 5;
    pv->bBooklet = o->nDuplex == 3;
    pv->bDrvBooklet = pv->bBooklet && fs && fs->caps.bBookletPrint == 1;
    pv->bFourPos = fs && fs->caps.bBindingEdge;
    pv->bHostLayout = pCtx && pCtx->lParam && *(const BYTE *)pCtx->lParam != 0;
    pv->nEdge = GetBindingEdge(fs, o->nOrientation, o);
}

BOOL BookletReadsFromSecondHalf(const OEMDEV *o, int L)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    if (L)
        return v.bDrvBooklet ? o->nBookletOrder == 2 : o->nBinding == 16;
    return v.bDrvBooklet && o->nBookletOrder == 4;
}

// ---- layers -------------------------------------------------------------------

// The colour badge of a two-colour job: its image and where it goes.
static bool PaperBadgePlace(const RECT *prc, const OEMDEV *o, int *pImg, int *px, int *py)
{
    if (o->nColorMode != 2)
        return false;
    static const int kBadge[6] = {9956, 9964, 9960, 9962, 9966, 9958};
    if (o->nSelectTwoColors > 5)
        return false;
    const bool combo = o->bLayout && o->nLayoutMode <= 5;
    if (!combo && o->nOrientation != 1 && o->nOrientation != 2)
        return false;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    int s = 4;
    if (!v.bBooklet && o->nOrientation == 1 && GetSheetOrientation(Fs(), o->nOrientation, o) == 1)
        s = 0;
    *pImg = kBadge[o->nSelectTwoColors];
    *px = 15;
    *py = prc->top + (Abs(prc->bottom - prc->top) - kPaperCaptionBand + s) / 2 + kPaperCaptionBand;
    return true;
}

static bool PaperBadgeBox(const RECT *prc, const OEMDEV *o, RECT *pBox)
{
    int img, x, y;
    SIZE sz = {0, 0};
    if (!PaperBadgePlace(prc, o, &img, &x, &y) || !GetPreviewBitmapSize(img, &sz))
        return false;
    SetRect(pBox, x, y, x + sz.cx, y + sz.cy);
    return true;
}

// Bitmap 204 tiled over the rectangle from its top-left corner.
static void TilePaperBackground(HDC hdc, const RECT *prc)
{
    HBITMAP tile = LoadPreviewBitmap(204);
    if (tile) {
        BITMAP bm = {};
        GetObjectW(tile, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, tile);
        for (LONG y = prc->top; bm.bmHeight > 0 && y < prc->bottom; y += bm.bmHeight)
            for (LONG x = prc->left; bm.bmWidth > 0 && x < prc->right; x += bm.bmWidth) {
                LONG w = prc->right - x < bm.bmWidth ? prc->right - x : bm.bmWidth;
                LONG h = prc->bottom - y < bm.bmHeight ? prc->bottom - y : bm.bmHeight;
                BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
            }
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(tile);
    }
}

void DrawPaperBackground(HDC hdc, const RECT *prc, const OEMDEV *o)
{
    TilePaperBackground(hdc, prc);
    int img, x, y;
    if (PaperBadgePlace(prc, o, &img, &x, &y))
        DrawMaskedBitmap(hdc, img, img + 1, x, y);
}

void DrawSheetImage(HDC hdc, const RECT *prc, const OEMDEV *o, RECT *pP, RECT *pS, int *pL)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    int img = 0, mask = 0, mx = 4, my = 4, L = 0;
    const int u = v.u, orient = o->nOrientation;
    const bool turn13 = u == 1 || u == 3;
    if (v.bBooklet) {
        if (orient == 1)
            (turn13 ? (img = 213, L = 0) : (img = 215, L = 1));
        else if (orient == 2)
            (turn13 ? (img = 215, L = 1) : (img = 213, L = 0));
        else
            mx = my = 0;
        mask = img ? img + 1 : 0;
    } else if (v.bPoster) {
        const int k = o->nNup - 7;
        if (o->nPosterMarginLine == 0) {
            if (orient != 1)
                img = 9977 + 2 * k, mask = 9976 + 2 * k, L = 1;
            else
                img = 9983 + 2 * k, mask = 9982 + 2 * k, L = 0;
        } else {
            if (orient != 1)
                img = 530 + 2 * k, mask = 529 + 2 * k, L = 1;
            else
                img = 536 + 2 * k, mask = 535 + 2 * k, L = 0;
        }
    } else {
        int o2 = orient;
        bool have = true;
        if (v.bCombo && o2 != 1 && o2 != 2)
            o2 = 2;
        bool land = false;
        if (o2 == 2)
            land = !turn13;
        else if (o2 == 1)
            land = turn13;
        else
            have = false;
        if (v.bCombo)
            land = !land;
        const int b = o->nBinding;
        if (have && land) {
            L = 1;
            if (!o->bMusenToji)
                img = 215, mask = 216;
            else if (b <= 7 || b == 11 || (b >= 14 && b <= 17))
                img = 9968, mask = 9969, mx = 30, my = 0;
        } else if (have) {
            if (!o->bMusenToji)
                img = 213, mask = 214;
            else if (b == 1 || b == 3 || b == 5 || b == 7 || b == 16)
                img = 9974, mask = 9975, mx = 10, my = 30;
            else if (b == 0 || b == 2 || b == 4 || b == 6 || b == 10 || b == 14 || b == 15 || b == 17)
                img = 9972, mask = 9973, mx = 0, my = 30;
        }
    }
    SIZE sz = {0, 0};
    if (!img || !GetPreviewBitmapSize(img, &sz)) {
        SetRect(pP, 0, 0, 0, 0);
        SetRect(pS, 0, 0, 0, 0);
        *pL = (img == 0 && L == 1 && o->bMusenToji && !v.bBooklet && !v.bPoster) ? 1 : 0;
        return;
    }
    const int x = prc->left + (Abs(prc->right - prc->left) + mx - sz.cx) / 2;
    const int y = prc->top + (Abs(prc->bottom - prc->top) - kPaperCaptionBand + my - sz.cy) / 2 + kPaperCaptionBand;
    DrawMaskedBitmap(hdc, img, mask, x, y);
    SetRect(pS, x, y, x + sz.cx, y + sz.cy);
    SetRect(pP, x, y, x + sz.cx - mx, y + sz.cy - my);
    *pL = L;
}

void DrawPageContentImage(HDC hdc, const RECT *pP, const OEMDEV *o, int L)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    int row = L ? 0 : 1;
    if (v.bBooklet) {
        row = L ? 2 : 3;
    } else if (v.bCombo) {
        switch (o->nLayoutMode) {
        case 0:
        case 1: row = L ? 2 : 3; break;
        case 2: if (L) row = 4; break;
        case 3: if (L) row = 5; break;
        case 4: if (!L) row = 6; break;
        case 5: if (!L) row = 7; break;
        }
    }
    int col = 0;
    if (!o->bScaleAuto) {
        int fit = CalcFitPaperZoom(&PdModule()->Model, o);
        col = o->nScale > fit ? 1 : (o->nScale < fit ? 2 : 0);
    }
    const int u = v.u;
    int id;
    if (row <= 1) {
        static const int base[3] = {259, 283, 271};
        id = base[col] + 2 * u + row;
    } else {
        id = 659 + 18 * u + 3 * (row - 2) + col;
    }
    SIZE sz;
    if (!GetPreviewBitmapSize(id, &sz))
        return;
    int x, y;
    Centred(*pP, sz.cx, sz.cy, &x, &y);
    DrawPlainBitmap(hdc, id, x, y, v.bPoster ? SRCAND : SRCCOPY);
}

namespace {

// The grid of an N-up sheet of code u (1 two pages, 2 four, 3 six, 4 nine,
// 5 sixteen; any other one page) lying wide or tall.
void NupGrid(int u, bool wide, int *pcols, int *prows)
{
    switch (u) {
    case 1: *pcols = wide ? 2 : 1; *prows = wide ? 1 : 2; break;
    case 2: *pcols = *prows = 2; break;
    case 3: *pcols = wide ? 3 : 2; *prows = wide ? 2 : 3; break;
    case 4: *pcols = *prows = 3; break;
    case 5: *pcols = *prows = 4; break;
    default: *pcols = *prows = 1; break;
    }
}

// The cell (column, row) of page k (from 0) on a sheet of cols x rows by
// the page order: 5 down then across, 6 across from the right, 7 down from
// the right, any other across then down; two pages swap for 1 and 3.
void CellOfPage(int u, int order, int cols, int rows, int k, int *pc, int *pr)
{
    if (u == 1) {
        const int i = (order == 1 || order == 3) ? 1 - k : k;
        *pc = cols > 1 ? i : 0;
        *pr = cols > 1 ? 0 : i;
        return;
    }
    switch (order) {
    case 5: *pc = k / rows; *pr = k % rows; break;
    case 6: *pc = cols - 1 - k % cols; *pr = k / cols; break;
    case 7: *pc = cols - 1 - k / rows; *pr = k % rows; break;
    default: *pc = k % cols; *pr = k / cols; break;
    }
}

}  // namespace

// The overlay form lies under each page it is printed with, in the page's
// cell: one page a side takes the form's picture over its page; N-up
// sheets take it, drawn down to the cell, under each page the rule
// selects; a booklet's spread takes its mark on each page the rule selects.
// The picture's pages are the document's first ones.
void DrawOverlayMark(HDC hdc, const RECT *pP, const OEMDEV *o, int L)
{
    if (!o->bOverlay)
        return;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    if (!v.bBooklet) {
        const int id = L ? 331 : 332;
        SIZE sz;
        if (!GetPreviewBitmapSize(id, &sz))
            return;
        int x, y;
        Centred(*pP, sz.cx, sz.cy, &x, &y);
        if (v.u == 0 || v.bCombo) {
            DrawPlainBitmap(hdc, id, x, y, SRCAND);
            return;
        }
        // The cells of the content picture: its page area a pixel in from
        // its edge, a pixel of white round each page.
        int cols, rows;
        NupGrid(v.u, L != 0, &cols, &rows);
        const RECT box = {x + 1, y + 1, x + sz.cx - 1, y + sz.cy - 1};
        const LONG bw = box.right - box.left, bh = box.bottom - box.top;
        for (int k = 0; k < cols * rows; k++) {
            if (!OverlayRuleSelects(o->nOverlay, k + 1))
                continue;
            int c, r;
            CellOfPage(v.u, o->nPageLayout, cols, rows, k, &c, &r);
            const RECT cell = {box.left + bw * c / cols + 1, box.top + bh * r / rows + 1,
                               box.left + bw * (c + 1) / cols - 1, box.top + bh * (r + 1) / rows - 1};
            if (cell.right <= cell.left || cell.bottom <= cell.top)
                continue;
            const int form = cell.right - cell.left > cell.bottom - cell.top ? 331 : 332;
            DrawStretchedBitmap(hdc, form, &cell, SRCAND);
        }
        return;
    }
    const int img = L ? 11020 : 11018;
    SIZE sz;
    if (!GetPreviewBitmapSize(img, &sz))
        return;
    const LONG w = pP->right - pP->left, h = pP->bottom - pP->top;
    // The spread's halves: the first page lies in the half it reads from.
    const bool second = BookletReadsFromSecondHalf(o, L);
    for (int n = 1; n <= 2; n++) {
        if (!OverlayRuleSelects(o->nOverlay, n))
            continue;
        const bool later = (n == 2) != second;   // in the spread's second half
        int dx = 0, dy = 0;
        if (L)
            dx = later ? w / 4 - 4 : 4 - w / 4;
        else
            dy = later ? h / 4 - 4 : 4 - h / 4;
        int x, y;
        Centred(*pP, sz.cx, sz.cy, &x, &y);
        DrawMaskedBitmap(hdc, img, img + 1, x + dx, y + dy);
    }
}

void DrawPageBorders(HDC hdc, const RECT *pP, const OEMDEV *o, int L, RECT *pB)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    const int m = o->nLayoutMode;
    const bool half = (v.bCombo && (m <= 1 || (m <= 3 && L) || (m >= 4 && !L))) || v.bBooklet;
    const int border = half ? (L ? 348 : 350) : (L ? 295 : 296);
    SIZE sz = {0, 0};
    int x = 0, y = 0;
    if (GetPreviewBitmapSize(border, &sz)) {
        Centred(*pP, sz.cx, sz.cy, &x, &y);
        if ((v.u != 0 && o->bNupBorder_ui && o->bPageBorder == 1) || (v.bDrvBooklet && o->bBookletBorder))
            DrawPlainBitmap(hdc, border, x, y, SRCAND);
    }
    SetRect(pB, x, y, x + sz.cx, y + sz.cy);
    if (!o->bNupBorder_ui || v.u == 0)
        return;
    static const int kHalf[5][2] = {{334, 337}, {339, 340}, {341, 342}, {343, 344}, {345, 346}};
    static const int kFull[5][2] = {{297, 298}, {299, 300}, {301, 302}, {303, 304}, {305, 306}};
    const int grid = half ? kHalf[v.u - 1][L ? 0 : 1] : kFull[v.u - 1][L ? 0 : 1];
    SIZE g;
    if (!GetPreviewBitmapSize(grid, &g))
        return;
    int gx, gy;
    Centred(*pP, g.cx, g.cy, &gx, &gy);
    if (v.u == 1 && !half) {
        if (L)
            gx = pP->left + (pP->right - pP->left) / 2;
        else
            gy = pP->top + (pP->bottom - pP->top) / 2;
    }
    DrawPlainBitmap(hdc, grid, gx, gy, SRCAND);
}

void DrawWatermarkMarks(HDC hdc, const RECT *pB, const OEMDEV *o, const PAGECTX *pCtx, int L)
{
    if (!o->bWmk)
        return;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, pCtx, &v);
    if (v.bDrvBooklet && v.bHostLayout)
        return;
    // The halves.
    RECT areas[2] = {*pB, *pB};
    int t = 1;
    const LONG W = pB->right - pB->left, H = pB->bottom - pB->top;
    const int m = o->nLayoutMode;
    bool topBottom = false, leftRight = false;
    if (v.bCombo && !L && (m <= 1 || m == 4 || m == 5))
        topBottom = true;
    else if (v.bCombo && L && m <= 3)
        leftRight = true;
    else if (v.bBooklet)
        (L ? leftRight : topBottom) = true;
    if (topBottom) {
        t = 2;
        areas[0].bottom = pB->top + H / 2;
        areas[1].top = pB->top + H / 2;
    } else if (leftRight) {
        t = 2;
        areas[0].right = pB->left + W / 2;
        areas[1].left = pB->left + W / 2;
    }
    const bool split = t == 2;
    const bool o1 = split ? (L == 0) : (L != 0);
    static const int kPoints[6] = {10, 6, 4, 4, 3, 2};
    static const int kSplitPoints[6] = {6, 4, 3, 2, 1, 1};
    int rows, cols;
    NupGrid(v.u, o1, &cols, &rows);
    const int points = split ? kSplitPoints[v.u] : kPoints[v.u];

    int angle = o->WmkInfo.nAngle * 10;
    if (angle < 0)
        angle += 3600;
    else if (angle > 3600)
        angle -= 3600;
    LOGFONTW lf;
    memset(&lf, 0, sizeof lf);
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(hdc, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfEscapement = lf.lfOrientation = angle;
    static const WCHAR kFace[] = WSTR("Times New Roman");
    memcpy(lf.lfFaceName, kFace, sizeof kFace);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return;
    HGDIOBJ oldFont = SelectObject(hdc, font);
    COLORREF c = (COLORREF)o->WmkInfo.crColor;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (o->WmkInfo.bBkGrnd) {
        r = r / 2 + 125;
        g = g / 2 + 125;
        b = b / 2 + 125;
    }
    const int grey = (g * 59 + b * 11 + r * 30) / 100;
    COLORREF oldColor = SetTextColor(hdc, RGB(grey, grey, grey));
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    static const WCHAR kText[] = WSTR("********");
    SIZE ext = {0, 0};
    GetTextExtentPoint32W(hdc, kText, 8, &ext);
    const int cx = MulDiv(ext.cx, 1, 2), cy = MulDiv(ext.cy, 1, 2);
    const int cs = WmkCos(angle), sn = WmkSin(angle);
    const LONG px = o->WmkInfo.ptWmkPos.x, py = o->WmkInfo.ptWmkPos.y;
    for (int a = 0; a < t; a++) {
        const RECT &A = areas[a];
        const LONG aw = A.right - A.left, ah = A.bottom - A.top;
        for (int i = 0; i < rows; i++)
            for (int j = 0; j < cols; j++) {
                RECT cell = {A.left + MulDiv(aw, j, cols), A.top + MulDiv(ah, i, rows),
                             A.left + MulDiv(aw, j + 1, cols), A.top + MulDiv(ah, i + 1, rows)};
                const LONG ccx = (cell.left + cell.right) / 2, ccy = (cell.top + cell.bottom) / 2;
                LONG x = ccx + MulDiv(-sn * cy - cs * cx, 1, 1000);
                LONG y = ccy + MulDiv(sn * cx - cs * cy, 1, 1000);
                const LONG cw = cell.right - cell.left, ch = cell.bottom - cell.top;
                if (px >= -100 && px <= -34)
                    x -= cw / 3;
                else if (px >= 34 && px <= 100)
                    x += cw / 3;
                if (py >= -100 && py <= -34)
                    y += ch / 3;
                else if (py >= 34 && py <= 100)
                    y -= ch / 3;
                ExtTextOutW(hdc, x, y, ETO_CLIPPED, &cell, kText, 8, NULL);
            }
    }
    SetBkMode(hdc, oldMode);
    SetTextColor(hdc, oldColor);
    SelectObject(hdc, oldFont);
    DeleteObject(font);
}

// ---- the whole view ------------------------------------------------------------

namespace {

// The size the paper view's pictures are laid out for: a pane smaller than
// this gets the whole picture scaled down into its frame.
const LONG kPictureW = PV_PAPER_PICTURE_CX, kPictureH = PV_PAPER_PICTURE_CY;

// The sheet with its marks, drawn into a picture of its own size; the box
// of what was drawn on the background (the sheet, and the colour badge
// beside it) goes to pContent, empty without a sheet.
void ComposePaperPicture(HDC hdc, const RECT *prc, const OEMDEV *o, PAGECTX *pCtx, RECT *pContent)
{
    DrawPaperBackground(hdc, prc, o);
    SetStretchBltMode(hdc, COLORONCOLOR);
    RECT P, S, B;
    int L = 0;
    DrawSheetImage(hdc, prc, o, &P, &S, &L);
    DrawPageContentImage(hdc, &P, o, L);
    DrawOverlayMark(hdc, &P, o, L);
    DrawPageBorders(hdc, &P, o, L, &B);
    DrawPageNumbers(hdc, &B, o, L);
    DrawWatermarkMarks(hdc, &B, o, pCtx, L);
    DrawBookletSpread(hdc, &S, o, L);
    DrawBindingMarks(hdc, &P, o, L);
    DrawPunchMarks(hdc, &P, o, L);
    DrawStapleMarks(hdc, &P, o, L);
    DrawDuplexTurnMark(hdc, &P, o, L);
    DrawBookletFinishBadge(hdc, &S, o, L);
    *pContent = S;
    RECT badge;
    if (!IsRectEmpty(&S) && PaperBadgeBox(prc, o, &badge))
        UnionRect(pContent, pContent, &badge);
}

// The picture composed at its own size: the memory DC holding it and the
// part of it that shows the sheet (with the badge beside it), a little
// margin round it.
struct ComposedPicture {
    HDC dc = NULL;
    HBITMAP bmp = NULL;
    HGDIOBJ old = NULL;
    RECT content = {0, 0, 0, 0};

    ComposedPicture(HDC hdc, const OEMDEV *o, PAGECTX *pCtx)
    {
        dc = CreateCompatibleDC(hdc);
        bmp = dc ? CreateCompatibleBitmap(hdc, kPictureW, kPictureH) : NULL;
        if (!dc || !bmp)
            return;
        old = SelectObject(dc, bmp);
        RECT whole = {0, 0, kPictureW, kPictureH};
        ComposePaperPicture(dc, &whole, o, pCtx, &content);
        if (IsRectEmpty(&content))
            SetRect(&content, 0, kPaperCaptionBand, kPictureW, kPictureH);
        InflateRect(&content, 2, 2);
        IntersectRect(&content, &content, &whole);
    }
    ~ComposedPicture()
    {
        if (old)
            SelectObject(dc, old);
        if (bmp)
            DeleteObject(bmp);
        if (dc)
            DeleteDC(dc);
    }
    bool Ok() const { return dc && bmp; }
    SIZE Size() const { return {content.right - content.left, content.bottom - content.top}; }

    // Copied into the band the caption leaves, centred, at its own size when
    // the band holds it, else scaled down with its proportions kept.
    void DrawInto(HDC hdc, const RECT *prcBand) const
    {
        const LONG bw = prcBand->right - prcBand->left, bh = prcBand->bottom - prcBand->top;
        if (!Ok() || bw <= 0 || bh <= 0)
            return;
        LONG w = content.right - content.left, h = content.bottom - content.top;
        if (w > bw || h > bh) {
            if (w * bh > h * bw) {
                h = (LONG)((LONGLONG)h * bw / w);
                w = bw;
            } else {
                w = (LONG)((LONGLONG)w * bh / h);
                h = bh;
            }
        }
        const int x = prcBand->left + (bw - w) / 2, y = prcBand->top + (bh - h) / 2;
        if (w == content.right - content.left && h == content.bottom - content.top) {
            BitBlt(hdc, x, y, w, h, dc, content.left, content.top, SRCCOPY);
        } else if (w > 0 && h > 0) {
            const int oldMode = SetStretchBltMode(hdc, HALFTONE);
            StretchBlt(hdc, x, y, w, h, dc, content.left, content.top, content.right - content.left,
                       content.bottom - content.top, SRCCOPY);
            SetStretchBltMode(hdc, oldMode);
        }
    }
};

}  // namespace

void DrawPaperView(HDC hdc, const RECT *prc, PAGECTX *pCtx)
{
    if (!hdc || !prc)
        return;
    OEMDEV *live = GetPageOEMDev(pCtx);
    if (!live)
        return;
    BYTE *work = (BYTE *)GetPageWork(pCtx);
    OEMDEV *saved = new OEMDEV;
    memcpy(saved, live, sizeof(OEMDEV));
    if (work)
        ApplyPending(live, work);

    const LONG w = prc->right - prc->left, h = prc->bottom - prc->top;
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bmp = mem ? CreateCompatibleBitmap(hdc, w < 0 ? -w : w, h < 0 ? -h : h) : NULL;
    if (mem && bmp) {
        HGDIOBJ oldBmp = SelectObject(mem, bmp);
        const OEMDEV *o = live;
        RECT inner = {prc->left + 2, prc->top + 2, prc->right - 2, prc->bottom - 2};
        TilePaperBackground(mem, &inner);
        LOGFONTW lf;
        memset(&lf, 0, sizeof lf);
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfHeight = -MulDiv(9, GetDeviceCaps(hdc, LOGPIXELSY), 72);
        lf.lfWidth = 0;
        lf.lfWeight = FW_BOLD;
        // The picture composed first, then the caption, which says where a
        // picture of that shape goes largest (between its lines, clear of
        // its arrow and copies, so that nothing lies over the sheet).
        const ComposedPicture picture(mem, o, pCtx);
        const SIZE size = picture.Size();
        RECT band;
        DrawPaperCaption(mem, &inner, pCtx, &lf, &band, &size);
        picture.DrawInto(mem, &band);
        DrawSunkenFrame(mem, prc);
        BitBlt(hdc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, oldBmp);
    }
    if (work)
        memcpy(live, saved, sizeof(OEMDEV));
    delete saved;
    if (bmp)
        DeleteObject(bmp);
    if (mem)
        DeleteDC(mem);
}

void DrawPaperViewOfDMode(const OEMDEV *o, HDC hdc, const RECT *prc, PAGECTX *pCtx, BOOL bFull)
{
    if (!o || !hdc || !prc)
        return;
    const OEMDEV *own = GetPageOEMDev(pCtx);
    SetStretchBltMode(hdc, COLORONCOLOR);
    RECT R = *prc, P, S, B;
    int L = 0;
    DrawSheetImage(hdc, &R, o, &P, &S, &L);
    if (bFull) {
        if (own)
            DrawPageContentImage(hdc, &P, own, L);
        DrawPageBorders(hdc, &P, o, L, &B);
        R = B;
        DrawBindingMarks(hdc, &P, o, L);
    }
    DrawPunchMarks(hdc, &P, o, L);
    DrawStapleMarks(hdc, &P, o, L);
    if (bFull) {
        if (own)
            DrawOverlayMark(hdc, &P, own, L);
        DrawWatermarkMarks(hdc, &R, o, pCtx, L);
        DrawDuplexTurnMark(hdc, &P, o, L);
        DrawSunkenFrame(hdc, prc);
    }
}
