// The printer picture, the logos and the option-dependent capabilities.
#include "prnview.h"

#include "pdmodule.h"
#include "pdtext.h"

#include <stdlib.h>
#include <string.h>
#include "res/pdresid.h"

namespace {

// Choices compared as whole names in any letter case.
BOOL ChoiceIs(LPCSTR choice, LPCSTR name) { return choice && PdNameEqualI(choice, name); }

// Draws a bitmap with its top-left corner at (x, y) with the raster
// operation given; FALSE when a GDI step failed.
BOOL DrawBitmapAt(HDC hdc, HBITMAP hbm, int x, int y, DWORD rop)
{
    BITMAP bm;
    if (!GetObjectW(hbm, sizeof bm, &bm))
        return FALSE;
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return FALSE;
    // CreateCompatibleDC starts with a default bitmap selected. It is kept here and put back
    // before DeleteDC, so that hbm is free again and the caller can delete it.
    HGDIOBJ old = SelectObject(mem, hbm);
    BOOL ok = BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

// Takes null as a failed load, so callers can pass the result of LoadOwnBitmap straight in. On
// failure *w and *h are left unset and must not be used.
BOOL BitmapSize(HBITMAP hbm, int *w, int *h)
{
    BITMAP bm;
    if (!hbm || !GetObjectW(hbm, sizeof bm, &bm))
        return FALSE;
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    return TRUE;
}

HBITMAP LoadOwnBitmap(int nId) { return LoadBitmapW(PdModuleHandle(), MAKEINTRESOURCEW(nId)); }

// One layer ANDed onto the picture, centred on the rectangle.
BOOL DrawLayer(HDC hdc, const RECT *prc, int nId)
{
    HBITMAP hbm = LoadOwnBitmap(nId);
    int w, h;
    if (!BitmapSize(hbm, &w, &h)) {
        if (hbm)
            DeleteObject(hbm);
        return FALSE;
    }
    // Centring uses integer halves: with left 10, right 210 and a bitmap 120 wide, x is 10 + 100 -
    // 60 = 50. A bitmap larger than the rectangle starts outside its top-left corner.
    int x = prc->left + abs(prc->right - prc->left) / 2 - w / 2;
    int y = prc->top + abs(prc->bottom - prc->top) / 2 - h / 2;
    BOOL ok = DrawBitmapAt(hdc, hbm, x, y, SRCAND);
    DeleteObject(hbm);
    return ok;
}

// The client rectangle of a control in its parent's client coordinates.
BOOL ControlRect(HWND hPage, int nId, RECT *prc)
{
    HWND hCtl = GetDlgItem(hPage, nId);
    if (!hCtl || !GetWindowRect(hCtl, prc))
        return FALSE;
    // GetWindowRect answers in screen coordinates. The RECT is handed over as two POINTs, so both
    // corners are converted in one call.
    MapWindowPoints(NULL, hPage, (POINT *)prc, 2);
    return TRUE;
}

}  // namespace

// Scans the table up to its entry with an empty keyword, and the first matching keyword decides.
// The option's nIndex selects a slot of nOptionValue, and the value in that slot is a position in
// the option's own choice list. Callers depend on null and "" staying distinct:
// DDProc_DeviceCapabilities counts a tray without an option but skips one whose choice is
// unreadable.
LPCSTR PrnViewSelectedChoice(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LPCSTR pszOption)
{
    if (!pTable || !pszOption)
        return NULL;
    for (const DEVOPTIONITEM *o = pTable; o->szKeyword[0]; o++) {
        if (!PdTextEqualI(o->szKeyword, PdTextLen(o->szKeyword, sizeof o->szKeyword), pszOption, strlen(pszOption)))
            continue;
        // nIndex comes from the table and is used as an array subscript below, so it is held to 0
        // up to DEVOPTION_MAX_OPTIONS - 1 first.
        if (!pDevOption || !o->pChoices || o->nIndex < 0 || o->nIndex >= DEVOPTION_MAX_OPTIONS)
            return "";
        LONG v = pDevOption->nOptionValue[o->nIndex];
        if (v < 0)
            return "";
        // The stored position must lie inside the option's choices.
        for (LONG c = 0; o->pChoices[c].szKeyword[0]; c++)
            if (c == v)
                return o->pChoices[c].szKeyword;
        return "";
    }
    return NULL;
}

// A missing option (null) and an unreadable choice ("") both match none of the names, so either
// one leaves its field at 0 or FALSE. pInfo must not be null.
void PrnViewReadState(const PRNVIEWINFO *pInfo, PRNVIEWSTATE *s)
{
    memset(s, 0, sizeof *s);
    const DEVOPTIONITEM *t = pInfo->pDevOptionTable;
    const DEVOPTION *d = pInfo->pDevOption;
    LPCSTR unit = PrnViewSelectedChoice(t, d, "OpInTrayUnit");
    s->nInTrayUnit = ChoiceIs(unit, "OpInTrayUnit1")   ? 1
                     : ChoiceIs(unit, "OpInTrayUnit2") ? 2
                     : ChoiceIs(unit, "OpInTrayUnit3") ? 3
                                                       : 0;
    s->bOutUnit = ChoiceIs(PrnViewSelectedChoice(t, d, "OpOutTrayUnit"), "EnaOpOutTrayUnit");
    s->bDuplex = ChoiceIs(PrnViewSelectedChoice(t, d, "OpDuplex"), "EnaOpDuplex");
    s->bMailBin = ChoiceIs(PrnViewSelectedChoice(t, d, "OpMailBinKit"), "EnaOpMailBinKit");
    s->bSaddleKit = ChoiceIs(PrnViewSelectedChoice(t, d, "OpSaddleKit"), "EnaSaddleKit");
}

// Ids are added from the body outwards and ids past nMax are dropped, so the return value never
// exceeds nMax. For example, input unit 2, an output unit with mail bin and duplex, with bDocPage
// clear, give 108, 105, 103, 162, 107.
int PrnViewLayers(const PRNVIEWINFO *pInfo, int *pIds, int nMax)
{
    int n = 0;
    auto add = [&](int id) {
        if (n < nMax)
            pIds[n++] = id;
    };
    PRNVIEWSTATE s;
    PrnViewReadState(pInfo, &s);
    add(s.bOutUnit ? PRNVIEW_BODY_OUTUNIT : PRNVIEW_BODY);
    add(PRNVIEW_COMMON);
    static const int kUnits[] = {0, PRNVIEW_INUNIT1, PRNVIEW_INUNIT2, PRNVIEW_INUNIT3};
    if (s.nInTrayUnit)
        add(kUnits[s.nInTrayUnit]);
    // The mail bin takes precedence over the saddle kit when both are on. Without the output unit
    // neither changes the picture here.
    if (s.bOutUnit)
        add(s.bMailBin ? PRNVIEW_OUTUNIT_MAILBIN : s.bSaddleKit ? PRNVIEW_OUTUNIT_SADDLE : PRNVIEW_OUTUNIT);
    if (s.bDuplex)
        add(PRNVIEW_DUPLEX);
    // The layers so far show installed hardware; those below depend on the settings of the request
    // and are added only when bDocPage is set.
    if (!pInfo->bDocPage)
        return n;

    static const struct {
        const char *pszTray;
        int nId;
    } kPaths[] = {{"InTray1", PRNVIEW_PATH_TRAY1},      {"InTray2", PRNVIEW_PATH_TRAY2},
                  {"InTray3", PRNVIEW_PATH_TRAY3},      {"InTray4", PRNVIEW_PATH_TRAY4},
                  {"InTrayManual", PRNVIEW_PATH_MANUAL}, {"InTrayLCT", PRNVIEW_PATH_LCT}};
    // The tray names differ from each other, so at most one path layer is added, and a key outside
    // the list adds none.
    size_t nTray = PdTextLen(pInfo->szInTrayKey, sizeof pInfo->szInTrayKey);
    for (const auto &p : kPaths)
        if (PdTextEqualI(pInfo->szInTrayKey, nTray, p.pszTray, strlen(p.pszTray)))
            add(p.nId);

    // Only the first destination flag set, in this order, decides; the flag
    // positions follow the request's code order.
    static const struct {
        int nFlag; // index into bOutBin
        int nCode;
    } kOrder[] = {{2, 272}, {3, 274}, {4, 276}, {5, 273}, {6, 275}, {7, 277}, {8, 278}, {9, 279}, {10, 280}};
    for (const auto &o : kOrder) {
        DWORD flag;
        // The flag is copied out by byte offset, so the read does not depend on the alignment of
        // the structure.
        memcpy(&flag, (const BYTE *)pInfo + offsetof(PRNVIEWINFO, bOutBin) + o.nFlag * sizeof(DWORD), sizeof flag);
        if (!flag)
            continue;
        // Only code 272 and codes 277 to 280 have a layer, each needing its unit installed. Code
        // 279 with the mail bin gives 182 + 2 = 184, PRNVIEW_DEST_MAILBIN3.
        if (o.nCode == 272 && s.bOutUnit)
            add(PRNVIEW_DEST_OUTUNIT);
        else if (o.nCode >= 277 && o.nCode <= 280 && s.bMailBin)
            add(PRNVIEW_DEST_MAILBIN1 + (o.nCode - 277));
        // The first flag set ends the search even if it added no layer, as with code 272 when the
        // output unit is absent.
        break;
    }
    DWORD staple;
    memcpy(&staple, (const BYTE *)pInfo + offsetof(PRNVIEWINFO, bCenterStaple), sizeof staple);
    if (staple && s.bSaddleKit)
        add(PRNVIEW_CENTRE_STAPLE);
    return n;
}

INT WINAPI DrawPrinterView(HDC hdc, RECT *prc, PRNVIEWINFO *pInfo)
{
    if (!hdc || !prc || !pInfo)
        return 0;
    int layers[PRNVIEW_MAX_LAYERS];
    // At most eight ids can result: body, common part, input unit, output unit, duplex, tray path,
    // destination and staple. A new kind of layer must still fit PRNVIEW_MAX_LAYERS, or the last
    // ones are silently dropped.
    int nLayers = PrnViewLayers(pInfo, layers, PRNVIEW_MAX_LAYERS);

    int w = abs(prc->right - prc->left), h = abs(prc->bottom - prc->top);
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP hbm = mem ? CreateCompatibleBitmap(hdc, w, h) : NULL;
    HGDIOBJ oldBitmap = NULL;
    // The layers are combined off screen and copied in one step. If the memory DC or its bitmap
    // cannot be created, the same drawing goes straight to hdc.
    HDC draw = hdc;
    if (mem && hbm) {
        oldBitmap = SelectObject(mem, hbm);
        draw = mem;
    }
    // The white ground is required by the SRCAND of the layers: white AND a pixel gives that
    // pixel, while any darker ground would show through.
    INT result = FillRect(draw, prc, (HBRUSH)GetStockObject(WHITE_BRUSH));
    for (int i = 0; i < nLayers; i++)
        result = DrawLayer(draw, prc, layers[i]);
    if (draw == mem) {
        // On the buffered path the result of this copy replaces that of the last layer, so a layer
        // that failed to load is not reported.
        result = BitBlt(hdc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
        SelectObject(mem, oldBitmap);
    }
    if (hbm)
        DeleteObject(hbm);
    if (mem)
        DeleteDC(mem);
    return result;
}

// Returns 0 unless both bitmaps load and the separator line exists on the page, because the logo
// is placed relative to that line.
INT WINAPI DrawLogoImage(HDC hdc, HWND hPage, RECT *, INT nPageId)
{
    HBITMAP logo = LoadOwnBitmap(PRNVIEW_LOGO);
    HBITMAP mask = LoadOwnBitmap(PRNVIEW_LOGO_MASK);
    int w, h;
    INT result = 0;
    if (logo && mask && BitmapSize(logo, &w, &h)) {
        if (LOWORD(nPageId) == 6) {
            // The version text sits its own height above the group below it.
            HWND hText = GetDlgItem(hPage, IDC_PRNVIEW_VERSION_TEXT);
            RECT rcText, rcBelow, rcClient;
            if (hText && ControlRect(hPage, IDC_PRNVIEW_VERSION_TEXT, &rcText) && ControlRect(hPage, IDC_COLOR_DETAIL_LABEL, &rcBelow) &&
                GetClientRect(hText, &rcClient)) {
                int height = rcText.bottom - rcText.top;
                // The new size is the control's client size, while the upward shift uses its full
                // window height. FALSE leaves the repainting to others.
                MoveWindow(hText, rcText.left, rcBelow.top - height, rcClient.right - rcClient.left,
                           rcClient.bottom - rcClient.top, FALSE);
            }
        }
        RECT rcAnchor;
        if (ControlRect(hPage, IDC_SEPARATOR_LINE, &rcAnchor)) {
            // The logo ends flush with the right end of the line and 8 pixels above it. With the
            // line at right 400, top 300 and a logo of 100 by 40, it lands at (300, 252).
            int x = rcAnchor.right - w;
            int y = rcAnchor.top - 8 - h;
            // The order matters: ORing the mask first turns the ground white where the mask is
            // white, so the AND that follows leaves the logo's own pixels there.
            DrawBitmapAt(hdc, mask, x, y, SRCPAINT);
            result = DrawBitmapAt(hdc, logo, x, y, SRCAND);
        }
    }
    if (logo)
        DeleteObject(logo);
    if (mask)
        DeleteObject(mask);
    return result;
}

// (x, y) is the centre of the logo, not its corner. Without a mask the logo is copied as an opaque
// rectangle instead of being combined with the ground.
INT WINAPI DrawLogoVersionTab(HDC hdc, LPVOID, INT x, INT y)
{
    HBITMAP logo = LoadOwnBitmap(PRNVIEW_VERSION_LOGO);
    int w, h;
    if (!BitmapSize(logo, &w, &h)) {
        if (logo)
            DeleteObject(logo);
        return 0;
    }
    HBITMAP mask = LoadOwnBitmap(PRNVIEW_VERSION_LOGO_MASK);
    int left = x - w / 2, top = y - h / 2;
    INT result;
    if (mask) {
        DrawBitmapAt(hdc, mask, left, top, SRCPAINT);
        result = DrawBitmapAt(hdc, logo, left, top, SRCAND);
        DeleteObject(mask);
    } else {
        result = DrawBitmapAt(hdc, logo, left, top, SRCCOPY);
    }
    DeleteObject(logo);
    return result;
}

// For the two bin queries a null pOutput only counts. Otherwise pOutput needs room for each
// counted tray, one WORD for DC_BINS or 24 WCHARs for DC_BINNAMES, as no size is passed in. An
// index not handled returns FALSE and leaves *pResult untouched.
BOOL WINAPI DDProc_DeviceCapabilities(FEATURESET *pFeatures, DEVOPTIONITEM *pOptions, OEMDEV *, DEVOPTION *pDevOption,
                                      WORD wIndex, void *pOutput, DWORD *pResult)
{
    DWORD result = 0;
    switch (wIndex) {
    case DC_BINS:
    case DC_BINNAMES: {
        const INTRAYITEM *rows = pFeatures ? pFeatures->pInTray : NULL;
        for (const INTRAYITEM *r = rows; r && r->szKeyword[0]; r++) {
            // A tray with an option of its own counts only while it is on.
            char option[2 + sizeof r->szKeyword + 1] = "Op";
            PdCopyText(option + 2, sizeof option - 2, r->szKeyword, sizeof r->szKeyword);
            LPCSTR choice = PrnViewSelectedChoice(pOptions, pDevOption, option);
            // The first 11 characters, the whole of "EnaOpInTray", are compared, so any ending is
            // accepted. Tray "InTray2" looks up option "OpInTray2"; a null choice means it has
            // none and the tray counts.
            if (choice && !PdNameEqualNI(choice, "EnaOpInTray", 11))
                continue;
            if (pOutput) {
                if (wIndex == DC_BINS) {
                    WORD bin = (WORD)r->nId;
                    memcpy((BYTE *)pOutput + (SIZE_T)result * sizeof(WORD), &bin, sizeof bin);
                } else {
                    WCHAR name[24];
                    // Clearing the whole entry first means that no stack contents reach the caller
                    // behind a short name.
                    memset(name, 0, sizeof name);
                    PdCopyText(name, 24, r->szName, sizeof r->szName / sizeof(WCHAR));
                    memcpy((WCHAR *)pOutput + (SIZE_T)result * 24, name, sizeof name);
                }
            }
            result++;
        }
        break;
    }
    case DC_DUPLEX:
        result = ChoiceIs(PrnViewSelectedChoice(pOptions, pDevOption, "OpDuplex"), "EnaOpDuplex") ? 1 : 0;
        break;
    case DC_STAPLE: {
        LPCSTR choice = PrnViewSelectedChoice(pOptions, pDevOption, "OpOutTrayUnit");
        // Here the test is for the disabled choice, so any other choice of the option reports 1; a
        // table without the option reports 0.
        result = (choice && !ChoiceIs(choice, "DisOpOutTrayUnit")) ? 1 : 0;
        break;
    }
    default:
        return FALSE;
    }
    if (pResult)
        *pResult = result;
    return TRUE;
}
