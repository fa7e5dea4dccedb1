// The settings icon panel under the preview pane: a 5 x 3 grid of small
// icons that sum up the finishing and job settings, each with a tool tip of
// "ViewTipsStr" rows over its whole cell.
#include "pageframe/preview.h"
#include "pageframe/hints.h"
#include "feature/optiontable.h"
#include "pdmodule.h"

#include <vector>

namespace {

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

// Reads one capability through a member pointer. A missing feature set reads as 0, so the cells
// that depend on a capability are then left out instead of dereferencing null.
LONG Cap(LONG FEATURECAPS::*m)
{
    const FEATURESET *fs = Fs();
    return fs ? fs->caps.*m : 0;
}

// One grid position while it is being filled. Icons go to hdc at once, so later ones lie over
// earlier ones, while tip codes are only collected and need a closing Register call to reach the
// tool tip window.
struct Cell {
    HDC hdc;
    RECT rc;
    HWND hPage, hTip;
    std::vector<LONG> tips;
    void Icon(int img, int mask) { FitIconInCell(hdc, &rc, img, mask); }
    // A picture's mask normally has the next id, so 801 is drawn with 802. Pictures that share a
    // mask must use the two-argument form.
    void Icon(int img) { Icon(img, img + 1); }
    void Tip(LONG code) { tips.push_back(code); }
    void Register()
    {
        if (!tips.empty())
            AddIconPanelTip(hPage, hTip, &rc, tips.data(), (LONG)tips.size());
    }
};

// The watermark counts as off for a booklet the driver composes on a
// plug-in host's sheet.
bool WatermarkOn(const OEMDEV *o, const PAGECTX *pCtx)
{
    if (!o->bWmk)
        return false;
    const FEATURESET *fs = Fs();
    // The first byte behind lParam is the host flag, the same test GetPaperViewVars makes for
    // bHostLayout.
    const bool host = pCtx && pCtx->lParam && *(const BYTE *)pCtx->lParam != 0;
    // Duplex value 3 is a booklet. DrawWatermarkMarks draws nothing in this same case, so panel
    // and paper view agree.
    if (host && fs && fs->caps.bBookletPrint == 1 && o->nDuplex == 3)
        return false;
    return true;
}

void OutputMethod(Cell &c, const OEMDEV *o)
{
    // Creating a form hides the output method and tandem altogether: one icon, one tip.
    if (o->bCreateForm) {
        c.Icon(801);
        c.Tip(8);
        return;
    }
    // The tandem picture goes under the method's picture, but its tip comes last. Method 2 with
    // tandem draws 813, then 809, and lists tips 3 and 7.
    const bool tandem = Cap(&FEATURECAPS::bTandem) && o->bTandem;
    if (tandem)
        c.Icon(813);
    switch (o->nOutputMethod) {
    case 1: case 7: c.Icon(807); c.Tip(2); break;
    case 2: case 8: c.Icon(809); c.Tip(3); break;
    case 3: c.Icon(803); c.Icon(811); c.Tip(4); break;
    case 4: case 10: c.Icon(805); c.Tip(5); break;
    case 9: c.Icon(803); c.Icon(815); c.Tip(6); break;
    case 11: c.Icon(1086); c.Tip(9); break;
    default: c.Icon(803); c.Tip(1); break;
    }
    if (tandem)
        c.Tip(7);
}

void Finishing(Cell &c, const OEMDEV *o)
{
    const bool hasCS = Cap(&FEATURECAPS::bCenterStaple) != 0, hasFold = Cap(&FEATURECAPS::bFolding) != 0,
               hasTrim = Cap(&FEATURECAPS::bTrim) != 0;
    // Each stored value counts only if the model has the capability, so a setting left in the
    // record for a missing unit changes neither picture nor tips.
    const int cs = hasCS ? o->bCenterStapleFold : 0, fo = hasFold ? o->bFolding : 0,
              fm = hasFold ? o->nFoldingMode : 0, tr = hasTrim ? o->bTrim : 0;
    // Only one picture is drawn in the end. A fold replaces the centre staple picture chosen here,
    // yet the staple and trim tips are still listed.
    int img = 833;
    if (hasCS && cs)
        img = tr ? 839 : 837;
    // Fold ticked with its list on "Off" (mode 0) folds nothing: the job
    // prints no fold, and the cell shows what it shows without folding.
    if (hasFold && fo && fm != 0) {
        // Left unset on purpose, so each case, the default included, must assign it before the tip
        // is added. With all three capabilities, mode 15 with trim on and staple off draws 855 and
        // lists 65, 80, 91.
        LONG code;
        switch (fm) {
        case 1: img = 861; code = 53; break;
        case 2: img = 861; code = 54; break;
        case 4: img = 847; code = 52; break;
        case 5: img = 849; code = 55; break;
        case 6: img = 851; code = 56; break;
        case 7: img = 863; code = 57; break;
        case 8: img = 865; code = 58; break;
        case 9: img = 829; code = 59; break;
        case 10: img = 831; code = 60; break;
        case 11: img = 841; code = 61; break;
        case 12: img = 843; code = 62; break;
        case 13: img = 857; code = 63; break;
        case 14: img = 859; code = 64; break;
        case 15: img = tr ? 855 : 853; code = 65; break;
        default: img = 845; code = 51; break;
        }
        c.Tip(code);
    } else if (hasFold) {
        c.Tip(50);
    }
    if (hasCS)
        c.Tip(cs ? 81 : 80);
    if (hasTrim)
        c.Tip(tr ? 91 : 90);
    c.Icon(img);
}

void Cover(Cell &c, const OEMDEV *o)
{
    const bool hasPP = Cap(&FEATURECAPS::bPerPageSetting) != 0, hasPI = Cap(&FEATURECAPS::bPICover) != 0;
    const int fc = o->bFrontCover, bc = o->bBackCover, pp = hasPP ? o->CoverMFP.bUsePerPageSet : 0,
              pf = hasPI ? o->CoverMFP.bPIFCover : 0, pb = hasPI ? o->CoverMFP.bPIBCover : 0;
    // The layers are painted from the back of the document to its front: inserted back cover, back
    // cover, body, front cover, inserted front cover. The last one is remembered for covers whose
    // mode has no picture.
    int prevImg = 0, prevMask = 0;
    auto layer = [&](int img, int mask) {
        c.Icon(img, mask);
        prevImg = img;
        prevMask = mask;
    };
    if (pb)
        layer(881, 882);
    if (bc) {
        // A mode outside 1 to 5 repeats the layer beneath, which leaves the picture as it was.
        // Without an inserted back cover there is no such layer yet, hence the test of prevImg.
        const int m = o->nBackCoverMode;
        if (m == 1 || m == 4)
            layer(867, 868);
        else if (m == 2 || m == 3 || m == 5)
            layer(869, 870);
        else if (prevImg)
            c.Icon(prevImg, prevMask);
    }
    // One of these body pictures is drawn in every case, so the front cover below can reuse
    // prevImg without testing it.
    if (pp)
        layer(875, 876);
    else if (fc || bc || pf || pb)
        layer(873, 874);
    else
        layer(871, 872);
    if (fc) {
        const int m = o->nFrontCoverMode;
        if (m == 1 || m == 4)
            layer(877, 878);
        else if (m == 2 || m == 3 || m == 5)
            layer(879, 880);
        else
            c.Icon(prevImg, prevMask);
    }
    if (pf)
        layer(883, 884);
    if (hasPP)
        c.Tip(pp ? 102 : ((fc || bc || pf || pb) ? 101 : 100));
    // A cover's codes: off, blank (modes 1 and 4), printed by the device
    // (5), printed on one side (2) and on both (3).
    auto coverTip = [&](int on, int mode, const LONG (&codes)[5]) {
        if (!on) {
            c.Tip(codes[0]);
            return;
        }
        // A mode outside 1 to 5 adds no tip for that cover.
        switch (mode) {
        case 1: case 4: c.Tip(codes[1]); break;
        case 5: c.Tip(codes[2]); break;
        case 2: c.Tip(codes[3]); break;
        case 3: c.Tip(codes[4]); break;
        default: break;
        }
    };
    // With both capabilities and only a front cover on, in mode 3, the tips are 101, 107, 108,
    // 113, 115 and the layers 873 and 879.
    coverTip(fc, o->nFrontCoverMode, {103, 104, 105, 106, 107});
    coverTip(bc, o->nBackCoverMode, {108, 109, 110, 111, 112});
    if (hasPI) {
        c.Tip(pf ? 114 : 113);
        c.Tip(pb ? 116 : 115);
    }
}

void Overlay(Cell &c, const OEMDEV *o, bool wmk)
{
    const bool w = o->bWmk && wmk;
    // Each base id starts three picture and mask pairs: plain, overlay at +2, form creation at +4.
    // An overlay with a watermark gives 11120 with mask 11121 and tip 225.
    int id = w ? 11118 : 11112;
    if (o->bCreateForm) {
        c.Icon(id + 4);
        c.Tip(w ? 224 : 221);
    } else if (o->bOverlay) {
        c.Icon(id + 2);
        c.Tip(w ? 225 : 222);
    } else {
        c.Icon(id);
        c.Tip(w ? 223 : 220);
    }
}

void HeaderFooter(Cell &c, const OEMDEV *o)
{
    int img = 11132;
    LONG code = 233;
    // Until the device's settings have been read successfully, only the job's own switch is known,
    // and it is shown as header and footer together.
    if (!g_bDevHFFetched) {
        if (o->bHeadFooter)
            img = 11138, code = 234;
    } else if (g_bDevHFNoEntries) {
        // The device holds no header or footer: nothing of them prints.
        code = 233;
    } else if (o->bHeadFooter) {
        // The job counts the device's entries from 1, so 2 reads g_DevHFSetting[1]. The range test
        // below keeps 0 or a too large number from indexing outside the array.
        const int e = o->nHFE_DevSetting - 1;
        // The job's own print switches and the entry's four items are combined by OR. If only a
        // footer item is on, the result is 11134 with tip 235; if nothing is on, the off picture
        // stays.
        bool head = o->bHFE_PrintHeader != 0, foot = o->bHFE_PrintFooter != 0;
        if (e >= 0 && e < DEVHF_ENTRIES)
            for (int i = 0; i < 4; i++) {
                head = head || g_DevHFSetting[e].bHeaderItem[i];
                foot = foot || g_DevHFSetting[e].bFooterItem[i];
            }
        if (head && foot)
            img = 11138, code = 234;
        else if (foot)
            img = 11134, code = 235;
        else if (head)
            img = 11136, code = 236;
    }
    c.Icon(img);
    c.Tip(code);
}

}  // namespace

// Draws a picture with its mask into a cell. One that fits is placed at the cell's top-left corner
// at its own size; only a larger one is scaled down and centred.
void FitIconInCell(HDC hdc, const RECT *prcCell, int nImage, int nMask)
{
    HBITMAP img = LoadPreviewBitmap(nImage);
    HBITMAP mask = img ? LoadPreviewBitmap(nMask) : NULL;
    if (!img || !mask) {
        // The mask is loaded only after the picture succeeded, so the picture is the one handle
        // that can need freeing here.
        if (img)
            DeleteObject(img);
        return;
    }
    BITMAP bm = {};
    GetObjectW(img, sizeof bm, &bm);
    const LONG cw = prcCell->right - prcCell->left, ch = prcCell->bottom - prcCell->top;
    LONG w = bm.bmWidth, h = bm.bmHeight, x = prcCell->left, y = prcCell->top;
    if (w > cw || h > ch) {
        double sy = (double)ch / bm.bmHeight, sx = (double)cw / bm.bmWidth;
        // The smaller factor keeps the proportions and fits both sides. A 60 x 40 picture in a 30
        // x 30 cell gets 0.5, becomes 30 x 20 and sits 5 pixels below the cell's top.
        double s = sy < sx ? sy : sx;
        w = (LONG)(bm.bmWidth * s);
        h = (LONG)(bm.bmHeight * s);
        x = prcCell->left + cw / 2 - w / 2;
        y = prcCell->top + ch / 2 - h / 2;
    }
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, mask);
    // The AND with the mask must come first: it blackens the picture's shape, into which the XOR
    // then places the colours. The picture's size is used for both, so the mask must have the same
    // dimensions.
    StretchBlt(hdc, x, y, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCAND);
    SelectObject(mem, img);
    StretchBlt(hdc, x, y, w, h, mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCINVERT);
    // A bitmap still selected into a DC cannot be deleted, so the original one goes back first.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(img);
    DeleteObject(mask);
}

void DrawSettingIconPanel(HDC hdc, const RECT *prc, HWND hPage, HWND hTip)
{
    if (!hdc || !prc)
        return;
    PAGECTX *pCtx = hPage ? (PAGECTX *)GetWindowLongPtrW(hPage, DWLP_USER) : NULL;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    const LONG w = prc->right - prc->left, h = prc->bottom - prc->top;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return;
    HBITMAP bmp = CreateCompatibleBitmap(hdc, w, h);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    FillRect(mem, prc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // The old tips go before any cell is filled, because the cells register their new ones during
    // this same paint.
    if (hTip && hPage)
        ClearIconPanelTips(hPage, hTip, prc);
    // The grid keeps 3 pixels free on each side, and the division drops any remainder. A panel 256
    // x 156 gives cells of 50 x 50, the last column running from 203 to 253.
    const LONG cw = (w - 6) / 5, ch = (h - 6) / 3;
    // Takes column, then row, and returns a cell with no tips yet. Positions are fixed: a missing
    // capability leaves its place white and the other icons do not move up.
    auto cell = [&](int i, int j) {
        Cell c{mem, {prc->left + 3 + i * cw, prc->top + 3 + j * ch, prc->left + 3 + (i + 1) * cw,
                     prc->top + 3 + (j + 1) * ch},
               hPage, hTip, {}};
        return c;
    };
    const bool wmk = WatermarkOn(o, pCtx);
    {
        Cell c = cell(0, 0);
        OutputMethod(c, o);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bImageShift)) {
        Cell c = cell(1, 0);
        c.Icon(o->bImgShift ? 819 : 817);
        c.Tip(o->bImgShift ? 21 : 20);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bChapter)) {
        Cell c = cell(2, 0);
        c.Icon(o->bChapterMode ? 823 : 821);
        c.Tip(o->bChapterMode ? 31 : 30);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bDivideOutput)) {
        Cell c = cell(3, 0);
        c.Icon(o->bPageLoop ? 827 : 825);
        c.Tip(o->bPageLoop ? 41 : 40);
        c.Register();
    }
    // Either capability is enough to show the cell; Finishing then leaves out the one that is
    // missing.
    if (Cap(&FEATURECAPS::bFolding) || Cap(&FEATURECAPS::bCenterStaple)) {
        Cell c = cell(4, 0);
        Finishing(c, o);
        c.Register();
    }
    {
        Cell c = cell(0, 1);
        Cover(c, o);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bOHP_Interleave)) {
        Cell c = cell(2, 1);
        int img = 897;
        LONG code = 131;
        if (!o->bOHP)
            img = 899, code = 130;
        else if (o->nOHPMode == 2)
            img = 900, code = 132;
        // The three pictures share mask 898, so the form that takes the next id as mask would not
        // do here.
        c.Icon(img, 898);
        c.Tip(code);
        c.Register();
    }
    {
        Cell c = cell(3, 1);
        // With the overlay capability this cell shows overlay and watermark in one picture;
        // without it, the watermark alone, told apart by its background flag.
        if (Cap(&FEATURECAPS::bOverlay)) {
            Overlay(c, o, wmk);
        } else {
            int img = 907;
            LONG code = 150;
            if (wmk)
                img = o->WmkInfo.bBkGrnd ? 909 : 908, code = o->WmkInfo.bBkGrnd ? 151 : 152;
            c.Icon(img, 906);
            c.Tip(code);
        }
        c.Register();
    }
    if (Cap(&FEATURECAPS::bCopyProtect)) {
        Cell c = cell(4, 1);
        if (!o->bCopyProtect)
            c.Icon(956), c.Tip(226);
        else if (o->bCompositeMethod)
            c.Icon(11110), c.Tip(227);
        else
            c.Icon(11108), c.Tip(228);
        c.Register();
    }
    const DEVOPTION *dev = GetPageDevOption(pCtx);
    const DEVOPTIONITEM *table = PdModule()->Model.pDevOptionTable;
    if (Cap(&FEATURECAPS::bUserAuthentication)) {
        Cell c = cell(1, 2);
        // Authentication shows as on unless the options say it is disabled, so missing options or
        // a missing table give 950 and tip 201.
        const bool off = dev && table && IsDevOptionChoice(dev, table, "DevUserAuthentication", "DevUserAuthentic_Dis");
        c.Icon(off ? 948 : 950);
        c.Tip(off ? 200 : 201);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bAccountTrackSetting)) {
        Cell c = cell(2, 2);
        // The reverse default of the cell before: account track shows as off unless the options
        // say it is enabled.
        const bool on = dev && table && IsDevOptionChoice(dev, table, "DevAccountTrack", "DevAccountTrack_Ena");
        c.Icon(on ? 954 : 952);
        c.Tip(on ? 211 : 210);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bDateTimePage)) {
        Cell c = cell(3, 2);
        const bool dt = o->DateTimePageNo.bDateTime != 0, pn = o->DateTimePageNo.bPageNo != 0;
        if (dt && pn)
            c.Icon(11128), c.Tip(232);
        else if (pn)
            c.Icon(11124), c.Tip(230);
        else if (dt)
            c.Icon(11130), c.Tip(231);
        else
            c.Icon(11126), c.Tip(229);
        c.Register();
    }
    if (Cap(&FEATURECAPS::bHeaderFooterNumber_HF)) {
        Cell c = cell(4, 2);
        HeaderFooter(c, o);
        c.Register();
    }
    // The frame comes after the cells so that no icon covers it, and the finished panel is then
    // copied to the screen in one step, which avoids flicker.
    DrawSunkenFrame(mem, prc);
    BitBlt(hdc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
}
