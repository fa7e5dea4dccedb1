// The finishing layers of the paper view: the booklet spread, binding,
// punch and staple strips, the duplex turn mark and the booklet finishing
// badge, each a bitmap of the image module put at a fixed place on the
// page rectangle P or the sheet rectangle S.
#include "pageframe/preview.h"
#include "devmode/sheetrules.h"
#include "feature/paperid.h"
#include "pdmodule.h"

namespace {

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

enum Place { TOPLEFT, TOPRIGHT, BOTTOMLEFT, NOPLACE };

RECT Inset(const RECT *p)
{
    RECT r = {p->left + 1, p->top + 1, p->right - 1, p->bottom - 1};
    return r;
}

// A masked strip at a corner of R.
void PutAt(HDC hdc, int img, const RECT &R, Place place)
{
    SIZE sz;
    if (!img || place == NOPLACE || !GetPreviewBitmapSize(img, &sz))
        return;
    int x = R.left, y = R.top;
    if (place == TOPRIGHT)
        x = R.right - sz.cx;
    else if (place == BOTTOMLEFT)
        y = R.bottom - sz.cy;
    DrawMaskedBitmap(hdc, img, img + 1, x, y);
}

void CentreOf(const RECT &R, const SIZE &sz, int *px, int *py)
{
    *px = R.left + (R.right - R.left) / 2 - sz.cx / 2;
    *py = R.top + (R.bottom - R.top) / 2 - sz.cy / 2;
}

// The staple strip of a binding edge, stapling mode and sheet direction;
// 0 where none is chosen.
int StapleStrip(int e, int s, int L)
{
    if (e == 0 || e == 14 || e == 15) {
        if (s == 1 || s == 3) return L ? 9988 : 9990;
        if (s == 2 || s == 5) return L ? 10004 : 9998;
    } else if (e == 2) {
        if (L && s == 4) return 9992;
    } else if (e == 5 || e == 16) {
        if (s == 1 || s == 4) return L ? 9992 : 9994;
        if (s == 2 || s == 6) return L ? 10006 : 10000;
    } else if (e == 6) {
        if (!L && s == 3) return 9988;
    } else if (e == 17) {
        if (s == 1 || s == 3) return L ? 9988 : 9990;
        if (s == 2 || s == 7) return L ? 9996 : 10002;
        if (s == 4) return L ? 9992 : 9994;
    }
    return 0;
}

// The side of a four-position binding code as the two-position edges name
// it: the long or short left edge 15, the right edge 16, the top edge 17;
// the bottom edges have none (-1).
int SideOfFourPos(int raw)
{
    switch (raw) {
    case 0: case 4: return 15;
    case 1: case 5: return 16;
    case 2: case 6: return 17;
    default: return -1;
    }
}

Place PlaceOfRaw(int raw)
{
    if (raw == 14 || raw == 15 || raw == 17)
        return TOPLEFT;
    if (raw == 16)
        return TOPRIGHT;
    return NOPLACE;
}

}  // namespace

void DrawBookletSpread(HDC hdc, const RECT *pS, const OEMDEV *o, int L)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    if (!v.bBooklet)
        return;
    const RECT &S = *pS;
    const int cx = S.left + (S.right > S.left ? S.right - S.left : S.left - S.right) / 2;
    const int cy = S.top + (S.bottom > S.top ? S.bottom - S.top : S.top - S.bottom) / 2;
    int img = 0, x = 0, y = 0;
    if (v.bDrvBooklet && o->nBookletOrder == 2 && L) {
        img = 11014, x = cx - 3, y = S.top - 2;
    } else if (v.bDrvBooklet && o->nBookletOrder == 4 && !L) {
        img = 11052, x = S.left - 2, y = cy - 3;
    } else if (L) {
        if (!v.bDrvBooklet && o->nBinding == 16)
            img = 11014, x = cx - 3, y = S.top - 2;
        else
            img = 11012, x = S.left, y = S.top - 2;
    } else {
        img = 11016, x = S.left - 2, y = S.top;
    }
    DrawMaskedBitmap(hdc, img, img + 1, x, y);
}

void DrawBindingMarks(HDC hdc, const RECT *pP, const OEMDEV *o, int L)
{
    if (o->bMusenToji)
        return;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    const RECT R = Inset(pP);
    const int plus = o->bBinding ? 2 : 0;
    if (v.bBooklet) {
        int img, dx, dy;
        if (!L) {
            img = o->bBinding ? 11022 : 11062;
            dx = -2;
            dy = (v.bDrvBooklet && o->nBookletOrder == 4) ? 4 : -4;
        } else {
            img = o->bBinding ? 11023 : 11063;
            dy = -2;
            const bool right = v.bDrvBooklet ? o->nBookletOrder == 2 : o->nBinding == 16;
            dx = right ? 4 : -4;
        }
        SIZE sz;
        if (!GetPreviewBitmapSize(img, &sz))
            return;
        int x, y;
        CentreOf(R, sz, &x, &y);
        DrawPlainBitmap(hdc, img, x + dx, y + dy, SRCAND);
        return;
    }
    if (v.bFourPos) {
        int img = 0;
        Place place = TOPLEFT;
        switch (o->nBinding) {
        case 0: img = 437; break;
        case 1: img = 437; place = TOPRIGHT; break;
        case 2: img = 433; break;
        case 3: img = 433; place = BOTTOMLEFT; break;
        case 4: img = 445; break;
        case 5: img = 445; place = TOPRIGHT; break;
        case 6: img = 441; break;
        case 7: img = 441; place = BOTTOMLEFT; break;
        case 10: img = L ? 433 : 437; break;
        case 11: img = L ? 445 : 441; break;
        default: return;
        }
        PutAt(hdc, img + plus, R, place);
        return;
    }
    int img = 0;
    if (v.nEdge >= 14 && v.nEdge <= 16)
        img = L ? 445 : 437;
    else if (v.nEdge == 17)
        img = L ? 433 : 441;
    else
        return;
    PutAt(hdc, img + plus, R, PlaceOfRaw(o->nBinding));
}

void DrawPunchMarks(HDC hdc, const RECT *pP, const OEMDEV *o, int L)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    if (v.bBooklet || o->bMusenToji || !o->bPunch || v.bFourPos)
        return;
    const int k = o->nPunchNum;
    // Strip series: edge 10 / 11 for a landscape (L 1) or portrait sheet.
    auto series = [&](int edge, int land) -> int {
        if (land) {
            int base = edge == 10 ? 10008 : 10020;
            if (k == 1 || k == 6) return base;
            if (k == 2 || k == 9) return base + 4;
            if (k == 3 || k == 12) return base + 8;
            return 0;
        }
        int base = edge == 10 ? 10010 : 10022;
        if (k == 1 || k == 4 || k == 5) return base;
        if (k == 2 || k == 7 || k == 8) return base + 4;
        if (k == 3 || k == 10 || k == 11) return base + 8;
        return 0;
    };
    int img = 0;
    const int e = v.nEdge;
    if (e == 10 || e == 11)
        img = series(e, L);
    else if (e >= 14 && e <= 16)
        img = L ? series(11, 0) : series(10, 0);
    else if (e == 17)
        img = L ? series(10, 1) : series(11, 1);
    if (!img)
        return;
    // Strips chosen by edges 10 and 11 have no place of their own under the
    // raw binding code: they go to the top-left corner of the page.
    Place place = PlaceOfRaw(o->nBinding);
    if (place == NOPLACE)
        place = TOPLEFT;
    PutAt(hdc, img, Inset(pP), place);
}

void DrawStapleMarks(HDC hdc, const RECT *pP, const OEMDEV *o, int L)
{
    if (o->bMusenToji || (!o->bStaple && !o->bCenterStapleFold))
        return;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    const RECT R = Inset(pP);
    if (v.bBooklet) {
        int img = 0, dx = 0, dy = 0;
        if (!L) {
            if (v.bDrvBooklet && o->nBookletOrder == 4)
                img = 11064, dy = 5;
            else
                img = 10002, dy = -4;
        } else if (v.bDrvBooklet) {
            if (o->nBookletOrder == 2)
                img = 10006, dx = 5;
            else
                img = 10004, dx = -4;
        } else if (v.nEdge == 14 || v.nEdge == 15 || v.nEdge == 17) {
            img = 10004, dx = -4;
        } else if (v.nEdge == 16) {
            img = 10006, dx = 5;
        }
        SIZE sz;
        if (!img || !GetPreviewBitmapSize(img, &sz))
            return;
        int x, y;
        CentreOf(*pP, sz, &x, &y);
        DrawMaskedBitmap(hdc, img, img + 1, x + dx, y + dy);
        return;
    }
    const int s = o->nStapleMode;
    if ((o->bCenterStapleFold && !o->bStaple) || s == 8) {
        const int img = L ? 10004 : 10002;
        SIZE sz;
        if (!GetPreviewBitmapSize(img, &sz))
            return;
        if (L)
            DrawMaskedBitmap(hdc, img, img + 1, R.left + (R.right - R.left) / 2 - sz.cx / 2, R.top);
        else
            DrawMaskedBitmap(hdc, img, img + 1, R.left, R.top + (R.bottom - R.top) / 2 - sz.cy / 2);
        return;
    }
    int e = v.nEdge;
    int img = StapleStrip(e, s, L);
    // A four-position model binds on sides the strips above leave out (the
    // long right edge, the short left edge, ...) or staples there in ways
    // they leave out (two staples along a top edge): it is shown as the
    // two-position model shows the same side, so that every staple chosen
    // is seen.
    if (!img && v.bFourPos) {
        e = SideOfFourPos(e);
        img = StapleStrip(e, s, L);
    }
    if (!img)
        return;
    Place place = NOPLACE;
    if (e == 14 || e == 15)
        place = TOPLEFT;
    else if (e == 16)
        place = TOPRIGHT;
    else if (e == 17)
        place = (s == 4 && !L) ? TOPRIGHT : TOPLEFT;
    else if ((e == 0 || e == 6) && s == 3)
        place = TOPLEFT;
    else if ((e == 2 || e == 5) && s == 4)
        place = TOPRIGHT;
    // Edges 0 and 6 with other stapling modes have no place of their own:
    // top-left, as their binding side; edges 2 and 5 top-right.
    if (place == NOPLACE)
        place = (e == 0 || e == 6) ? TOPLEFT : TOPRIGHT;
    PutAt(hdc, img, R, place);
}

void DrawDuplexTurnMark(HDC hdc, const RECT *pP, const OEMDEV *o, int L)
{
    if (o->nDuplex != 2 && o->nDuplex != 3)
        return;
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    int e = o->nBinding;
    if (e == 14) {
        const FEATURESET *fs = Fs();
        LONG paper = GetOutPaperId(fs, o->nPaperSize, o->nOutPaperSize);
        e = GetAutoBindingEdge(fs, paper, GetSheetOrientation(fs, o->nOrientation, o), o);
    }
    int m;
    switch (e) {
    case 10: m = L ? 2 : 0; break;
    case 11: m = L ? 4 : 6; break;
    case 15: m = L ? 4 : 0; break;
    case 16: m = L ? 5 : 1; break;
    case 17: m = L ? 2 : 6; break;
    default: m = e; break;
    }
    if (v.bDrvBooklet) {
        switch (o->nBookletOrder) {
        case 1: m = L ? 4 : 0; break;
        case 2: m = L ? 5 : 1; break;
        case 3: m = L ? 2 : 6; break;
        case 4: m = L ? 3 : 7; break;
        default: break;
        }
    }
    static const int kImg[8] = {11008, 11006, 11004, 11048, 11002, 11000, 11010, 11050};
    if (m < 0 || m > 7)
        return;
    const int img = kImg[m];
    SIZE sz;
    if (!GetPreviewBitmapSize(img, &sz))
        return;
    int x, y;
    switch (m & 3) {
    case 0: x = pP->right - sz.cx + 6; y = pP->top - 2; break;
    case 1: x = pP->left - 2; y = pP->top - 2; break;
    case 2: x = pP->left - 2; y = pP->bottom - sz.cy + 6; break;
    default: x = pP->left - 2; y = pP->top - 4; break;
    }
    DrawMaskedBitmap(hdc, img, img + 1, x, y);
}

void DrawBookletFinishBadge(HDC hdc, const RECT *pS, const OEMDEV *o, int L)
{
    PAPERVIEWVARS v;
    GetPaperViewVars(o, NULL, &v);
    if (!v.bBooklet)
        return;
    int g;
    if (v.bDrvBooklet)
        g = L ? (o->nBookletOrder == 2 ? 1 : 0) : (o->nBookletOrder == 4 ? 3 : 2);
    else
        g = L ? (o->nBinding == 16 ? 1 : 0) : 2;
    int r = 0;
    if ((o->bStaple && o->bFolding) || o->bCenterStapleFold)
        r = 3;
    else if (o->bStaple)
        r = 1;
    else if (o->bFolding)
        r = 2;
    static const int kBase[4] = {11032, 11040, 11024, 11054};
    const int img = kBase[g] + 2 * r;
    DrawMaskedBitmap(hdc, img, img + 1, 5, pS->top);
}
