// The preview pane: which view a page shows, the early message step of the
// document tabs (view toggle and web-page button), the printer-view request
// record, the scroll subclass of the pane controls and the sunken frame.
#include "pageframe/preview.h"
#include "pageframe/pageskel.h"
#include "pageframe/dispstr.h"
#include "pageframe/dlmanager.h"
#include "model/uimodel.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <prsht.h>

#include <stdio.h>
#include <string.h>

namespace {

// The bitmaps the previews drew on this thread: a ring of the last ones.
thread_local int t_drawn[PREVIEW_BITMAPS_KEPT];
// Counts the notes since the last clear and is not wrapped by hand; its remainder by
// PREVIEW_BITMAPS_KEPT is the next slot to write.
thread_local unsigned t_drawnCount;

// The position in this table matters as much as the code: entry i belongs to the i-th of twelve
// LONG flags in the request record (see MakePrnViewInfo).
const LONG kOutBinCodes[12] = PRNVIEW_OUTBIN_CODES;

BYTE *WorkBytes(const PAGECTX *pCtx)
{
    return (BYTE *)GetPageWork(pCtx);
}

// The work area is addressed by byte offsets such as 195 and 985, which are not multiples of 4, so
// LONGs are copied with memcpy instead of read through a cast pointer.
LONG ReadLong(const BYTE *p)
{
    LONG v;
    memcpy(&v, p, 4);
    return v;
}

void WriteLong(BYTE *p, LONG v)
{
    memcpy(p, &v, 4);
}

// A pending printer-view value: its flag and its slot (width by pair).
bool PrnPending(const BYTE *work, int pair, LONG *pv)
{
    if (!work)
        return false;
    // Each slot is a flag byte followed by four value bytes. Pair 2 has its flag at 1189 + 2 * 5 =
    // 1199 and its value from 1200 on.
    const BYTE *slot = work + PV_WORK_PRNPENDING + pair * 5;
    if (!slot[0])
        return false;
    // SetPrinterViewPending stores a whole LONG, low byte first, and this reads back only the
    // pair's width: a signed 16-bit number for trays and bins, one byte for the rest. A new pair
    // whose values can exceed 255 or be negative needs a case in the first group.
    switch (pair) {
    case PVPRN_INTRAY:
    case PVPRN_OUTBIN:
    case PVPRN_PIFTRAY:
    case PVPRN_PIBTRAY: {
        SHORT s;
        memcpy(&s, slot + 1, 2);
        *pv = s;
        break;
    }
    default:
        *pv = slot[1];
        break;
    }
    return true;
}

// A value being edited in a dialog wins over the one in the settings record, so the picture can
// follow the edit before it is committed.
LONG PrnValue(const BYTE *work, int pair, LONG live)
{
    LONG v;
    return PrnPending(work, pair, &v) ? v : live;
}

bool IsQualityPage(LONG id)
{
    return id == 105 || id == 196;
}

// Pages without a preview get 0. GetPreviewPaneCtrl turns that into NULL, and SubclassPreviewPane
// then leaves the page alone. A new page with a preview must be added here.
LONG PaneCtrlId(LONG id)
{
    switch (id) {
    case 100: case 101: case 104: case 109: case 110: case 112: case 113:
    case 161: case 171: case 187: case 190: case 2288:
        return PV_IDC_PANE_DOC;
    case 102: case 107: case 156: case 157:
        return PV_IDC_PANE_PRINTER;
    case 105: case 196: case 2531:
        return PV_IDC_PANE_QUALITY;
    default:
        return 0;
    }
}

// The document tabs: every pane but the printer pages' own.
bool IsDocumentPaneId(LONG id)
{
    const LONG ctl = PaneCtrlId(id);
    return ctl != 0 && ctl != PV_IDC_PANE_PRINTER;
}

// Answers NULL for a page without a context, where GetPageCtxOrDummy would hand out the shared
// empty one; the callers here pass it on to WorkBytes and test the result before they write.
PAGECTX *PageCtxOf(HWND hPage)
{
    return hPage ? (PAGECTX *)GetWindowLongPtrW(hPage, DWLP_USER) : NULL;
}

// Built-in tray id of a tray row of the model ("PITray1", "PITray2").
LONG TrayRowId(LPCSTR pszKey)
{
    const TRAYKEYINFO *t = PdModule()->Model.TrayKeyInfo;
    // The rows end at an empty keyword or at the table's full size, whichever comes first. A model
    // without the row gets -1.
    for (int i = 0; i < TRAYKEYINFO_ROWS && t[i].szKeyword[0]; i++)
        if (PdNameEqualI(t[i].szKeyword, pszKey))
            return t[i].nTrayId;
    return -1;
}

// The subclass table entry {page, control, previous procedure}.
struct SubclassEntry {
    // The page is the key ResetPreviewPaneScroll searches by; the window procedure searches by the
    // control.
    HWND hPage;
    HWND hCtrl;
    WNDPROC pfnPrev;
};

SubclassEntry *SubclassTable(BYTE *work)
{
    // Offset 2772 is not a multiple of 8, so entries holding 64-bit handles are copied in and out
    // with memcpy and not used in place.
    return (SubclassEntry *)(work + PV_WORK_SUBCLASS);
}

// Serves both bars: the vertical codes (SB_LINEUP, SB_PAGEDOWN and so on) have the same values as
// the horizontal ones named in the switch.
LRESULT ScrollPane(HWND hCtrl, WPARAM wParam, int bar)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    GetScrollInfo(hCtrl, bar, &si);
    // The last position at which a full page is still in view: with a maximum of 200 and a page of
    // 150 the pane scrolls no further than 50.
    const LONG top = si.nMax - (LONG)si.nPage;
    LONG pos = si.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINELEFT: pos = si.nPos - 10; break;
    case SB_LINERIGHT: pos = si.nPos + 10; break;
    case SB_PAGELEFT: pos = si.nPos - (LONG)si.nPage; break;
    case SB_PAGERIGHT: pos = si.nPos + (LONG)si.nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = HIWORD(wParam); break;
    case SB_LEFT: pos = si.nMin; break;
    case SB_RIGHT: pos = top; break;
    default: break;
    }
    // The lower limit is applied last on purpose. When the page is larger than the range, top
    // falls below the minimum (100 - 150 = -50), and the second test brings the position back to
    // nMin.
    if (pos > top)
        pos = top;
    if (pos < si.nMin)
        pos = si.nMin;
    SCROLLINFO set = {};
    set.cbSize = sizeof set;
    // Only the position is set; the range and page size stay as they are.
    set.fMask = SIF_POS;
    set.nPos = pos;
    SetScrollInfo(hCtrl, bar, &set, TRUE);
    PAGECTX *pCtx = PageCtxOf(GetParent(hCtrl));
    BYTE *work = WorkBytes(pCtx);
    // The offset is kept in the work area because painting reads it from there, not from the
    // scroll bar: DrawPrinterViewInto shifts its origin by these two values.
    if (work) {
        WriteLong(work + (bar == SB_HORZ ? PV_WORK_SCROLLX : PV_WORK_SCROLLY), pos);
        WriteLong(work + PV_WORK_SCROLLED, 1);
    }
    // Codes that do not move the pane, such as the end of a scroll, cause no repaint. The
    // background is not erased first, which avoids flicker.
    if (pos != si.nPos)
        InvalidateRect(hCtrl, NULL, FALSE);
    return 0;
}

// Carries the draw procedure and its request through the single untyped parameter of
// DrawPictureScaled. Both live on the caller's stack, which is enough because the callback runs
// before DrawPictureScaled returns.
struct PrinterViewCall {
    INT(WINAPI *pfnDraw)(HDC, RECT *, PRNVIEWINFO *);
    PRNVIEWINFO *pInfo;
};

void DrawPrinterPicture(HDC hdc, const RECT *prc, void *pParam)
{
    const PrinterViewCall *call = (const PrinterViewCall *)pParam;
    // The draw procedure takes a writable rectangle, so it gets a copy.
    RECT r = *prc;
    call->pfnDraw(hdc, &r, call->pInfo);
}

void DrawPrinterViewInto(LONG nPageId, HWND hPage, HDC hdc, const RECT *prc, PAGECTX *pCtx, BOOL bDoc)
{
    // The picture comes from a procedure in the UI model; without it nothing is painted, not even
    // the frame.
    PDUIMODEL *ui = PdModule()->pUi;
    if (!ui || !ui->DDProc.DrawPrinterView)
        return;
    PRNVIEWINFO info;
    memset(&info, 0, sizeof info);
    POINT old = {0, 0};
    if (GetPreviewPaneCtrl(nPageId, hPage)) {
        BYTE *work = WorkBytes(pCtx);
        LONG x = work ? ReadLong(work + PV_WORK_SCROLLX) : 0, y = work ? ReadLong(work + PV_WORK_SCROLLY) : 0;
        // The origin moves against the scroll offset: scrolled 30 to the right, the picture is
        // drawn 30 pixels further left.
        SetViewportOrgEx(hdc, -x, -y, &old);
    }
    // The frame's 4-pixel pens are centred on the edges of prc and so reach about 2 pixels
    // inwards; the inset keeps the picture out from under them.
    RECT r = {prc->left + 2, prc->top + 2, prc->right - 2, prc->bottom - 2};
    MakePrnViewInfo(bDoc, pCtx, &info);
    // With the inset taken off both sides, a pane needs at least 204 x 154 pixels to show the 200
    // x 150 picture at its own size.
    if (r.right - r.left >= PV_PRINTER_PICTURE_CX && r.bottom - r.top >= PV_PRINTER_PICTURE_CY) {
        ui->DDProc.DrawPrinterView(hdc, &r, &info);
    } else {
        // A pane smaller than the picture shows all of it, scaled down.
        FillRect(hdc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        PrinterViewCall call = {ui->DDProc.DrawPrinterView, &info};
        DrawPictureScaled(hdc, &r, PV_PRINTER_PICTURE_CX, PV_PRINTER_PICTURE_CY, DrawPrinterPicture, &call);
    }
    // The origin must be back at zero before the frame is drawn, or the frame would scroll along
    // with the picture.
    SetViewportOrgEx(hdc, 0, 0, NULL);
    DrawSunkenFrame(hdc, prc);
}

INT_PTR StepHandle(LONG id, HWND h, UINT m, WPARAM w, LPARAM l)
{
    return HandlePreviewPaneMsg(id, h, m, w, l);
}

}  // namespace

// ---- pending values -----------------------------------------------------------

void SetPrinterViewPending(PAGECTX *pCtx, int nPair, BOOL bSet, LONG nValue)
{
    // The range test keeps writes inside the nine slots, which end at 1189 + 45 = 1234, before the
    // paper-view pairs at 1239.
    BYTE *work = WorkBytes(pCtx);
    if (!work || nPair < 0 || nPair >= PVPRN_COUNT)
        return;
    BYTE *slot = work + PV_WORK_PRNPENDING + nPair * 5;
    // Clearing drops only the flag. The old value stays in the slot but is not used, since
    // PrnPending looks at the flag first.
    slot[0] = bSet ? 1 : 0;
    if (bSet)
        WriteLong(slot + 1, nValue);
}

void SetPaperViewPending(PAGECTX *pCtx, int nPair, BOOL bSet, LONGLONG nValue)
{
    BYTE *work = WorkBytes(pCtx);
    if (!work || nPair < 0 || nPair >= PVPAP_COUNT)
        return;
    // These slots are 9 bytes wide, a flag and a 64-bit value: pair 1 starts at 1239 + 9 = 1248
    // with its value at 1249.
    BYTE *slot = work + PV_WORK_PAPERPENDING + nPair * 9;
    slot[0] = bSet ? 1 : 0;
    if (bSet)
        memcpy(slot + 1, &nValue, 8);
}

// ---- the pane -------------------------------------------------------------------

HWND GetPreviewPaneCtrl(LONG nPageId, HWND hPage)
{
    LONG id = PaneCtrlId(nPageId);
    return (id && hPage) ? GetDlgItem(hPage, id) : NULL;
}

void DrawPreviewPane(LONG nPageId, HWND hPage, HDC hdc, const RECT *prc, PAGECTX *pCtx)
{
    if (!hdc || !prc)
        return;
    // The two printer pages show the printer view whatever the toggle says, and pass FALSE so that
    // the request carries no document settings.
    if (nPageId == 156 || nPageId == 157) {
        DrawPrinterViewInto(nPageId, hPage, hdc, prc, pCtx, FALSE);
        return;
    }
    BYTE *work = WorkBytes(pCtx);
    // Without a work area there is no toggle state, and the page falls back to its paper or
    // quality view.
    if (!work || ReadLong(work + PV_WORK_PRINTER_VIEW) == 0) {
        if (IsQualityPage(nPageId))
            DrawQualityView(hdc, prc, pCtx);
        else
            DrawPaperView(hdc, prc, pCtx);
        return;
    }
    DrawPrinterViewInto(nPageId, hPage, hdc, prc, pCtx, TRUE);
}

// Writes only the fields it has a value for, so the caller must zero the record first, as
// DrawPrinterViewInto does. An early return then leaves a valid request with fewer marks.
void MakePrnViewInfo(BOOL bDocPage, const PAGECTX *pCtx, PRNVIEWINFO *pInfo)
{
    if (!pInfo)
        return;
    DEVOPTION *dev = GetPageDevOption(pCtx);
    if (!dev)
        return;
    BYTE *p = (BYTE *)pInfo;
    p[0] = bDocPage ? 1 : 0;
    DEVOPTIONITEM *table = PdModule()->Model.pDevOptionTable;
    // The record is addressed by byte offset: the page flag at 0, then two 8-byte pointers at 1
    // and 9, unaligned and hence copied with memcpy. Only the pointers are stored, so the option
    // table and the device options must outlive the draw call.
    memcpy(p + 1, &table, 8);
    memcpy(p + 9, &dev, 8);
    if (!bDocPage)
        return;
    const OEMDEV *o = GetPageOEMDev(pCtx);
    if (!o)
        return;
    const BYTE *work = WorkBytes(pCtx);
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;

    const LONG tray = PrnValue(work, PVPRN_INTRAY, o->nDefaultSource);
    // The tray travels as its keyword, not its number. If no row has the id, the keyword stays
    // empty.
    if (fs && fs->pInTray) {
        for (const INTRAYITEM *row = fs->pInTray; row->szKeyword[0]; row++) {
            if (row->nId == tray) {
                PdCopyText(pInfo->szInTrayKey, sizeof pInfo->szInTrayKey, row->szKeyword, sizeof row->szKeyword);
                break;
            }
        }
    }
    const LONG bin = PrnValue(work, PVPRN_OUTBIN, o->nOutBin);
    // The loop has no break, so each entry with a matching code sets its own flag. Entry 2 writes
    // at 49 + 8 = 57, and the twelve flags end at 97, where the centre-staple flag follows.
    for (int i = 0; i < 12; i++)
        if (kOutBinCodes[i] == bin)
            WriteLong(p + 49 + 4 * i, 1);
    WriteLong(p + 97, PrnValue(work, PVPRN_CENTERSTAPLE, o->bCenterStapleFold) ? 1 : 0);
    WriteLong(p + 117, o->bTrim ? 1 : 0);

    // The ids of the two inserter trays differ by model, so they are looked up by keyword before
    // the cover trays are compared with them.
    const LONG pi1 = TrayRowId("PITray1"), pi2 = TrayRowId("PITray2");
    struct Cover {
        int flag, tray;
        LONG live, liveTray;
    } covers[2] = {{PVPRN_PIFCOVER, PVPRN_PIFTRAY, o->CoverMFP.bPIFCover, o->CoverMFP.nPIFCoverTray},
                   {PVPRN_PIBCOVER, PVPRN_PIBTRAY, o->CoverMFP.bPIBCover, o->CoverMFP.nPIBCoverTray}};
    // The flags at 101 and 105 belong to the trays, not to the covers: a front cover from PITray1
    // and a back cover from PITray2 set both, while two covers from PITray1 set only the first.
    for (const Cover &c : covers) {
        if (!PrnValue(work, c.flag, c.live))
            continue;
        // Switch and tray are looked up separately, so a dialog can have one pending while the
        // other still comes from the settings record.
        LONG t = PrnValue(work, c.tray, c.liveTray);
        if (t == pi1)
            WriteLong(p + 101, 1);
        if (t == pi2)
            WriteLong(p + 105, 1);
    }
    // Only folding modes 3 and 5 have a flag in the record; with another mode, folding leaves no
    // mark.
    if (PrnValue(work, PVPRN_FOLDING, o->bFolding)) {
        LONG mode = PrnValue(work, PVPRN_FOLDMODE, o->nFoldingMode);
        if (mode == 3)
            WriteLong(p + 109, 1);
        else if (mode == 5)
            WriteLong(p + 113, 1);
    }
}

void SetViewToggleText(LONG nPageId, HWND hPage, BOOL bPrinterView)
{
    // The button names the view a click leads to, not the one on show: while the paper is shown it
    // reads as the printer view's key, and the other way round.
    const char *key = "ViewPrinter";
    if (bPrinterView)
        key = (IsQualityPage(nPageId) || nPageId == 2531) ? "ViewQuality" : "ViewPaper";
    PDUIMODEL *ui = PdModule()->pUi;
    const CTRLTEXTTABLE *row = ui ? ui->pCtrlText[CTRLTEXT_COMMON] : NULL;
    if (!row || !hPage)
        return;
    for (; row->szKey[0]; row++) {
        // The same control has one row per text, so both the control id and the key must match. If
        // no row does, the button keeps its text.
        if (row->nCtrlId[0] == PV_IDC_VIEWTOGGLE && strcmp(row->szKey, key) == 0) {
            SetDlgItemTextW(hPage, PV_IDC_VIEWTOGGLE, row->szText);
            return;
        }
    }
}

void EnableDevWebPageButton(HWND hPage, const PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!hPage || !w)
        return;
    EnableVisibleWnd(GetDlgItem(hPage, PV_IDC_WEBPAGE), w->szDevAddress[0] != 0);
}

// Every path returns 0, including the messages acted on here.
INT_PTR HandlePreviewPaneMsg(LONG nPageId, HWND hPage, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_INITDIALOG: {
        // During WM_INITDIALOG the context comes from lParam, so this step does not depend on the
        // page's DWLP_USER slot being filled already. The later messages read the slot.
        PAGECTX *pCtx = (PAGECTX *)lParam;
        // Subclassing must come before the reset, because ResetPreviewPaneScroll finds the pane
        // through the entry made here.
        SubclassPreviewPane(nPageId, hPage, pCtx);
        ResetPreviewPaneScroll(hPage, pCtx, 0, 0);
        BYTE *work = WorkBytes(pCtx);
        // The flag lives in the work area, so the address is looked up once there and not again
        // for each tab that opens. It is set whether or not an address was found.
        if (work && ReadLong(work + PV_WORK_ADDRESS_READ) == 0) {
            LoadPageDevAddress(pCtx);
            WriteLong(work + PV_WORK_ADDRESS_READ, 1);
        }
        // Every document tab reads the device's registered header/footer
        // settings again where the model offers the device's own stamp.
        const FEATURESET *fs = PdModule()->Model.pFeatureSet;
        if (fs && fs->caps.bHeaderFooterNumber_HF && IsDocumentPaneId(nPageId) &&
            g_PageFlowSteps.pfnLoadDevHeaderFooter)
            g_PageFlowSteps.pfnLoadDevHeaderFooter(hPage, pCtx);
        break;
    }
    case WM_COMMAND: {
        // A non-zero high word is a notification other than a plain click (BN_CLICKED is 0), and
        // those are ignored.
        if (wParam > 0xFFFF)
            break;
        PAGECTX *pCtx = PageCtxOf(hPage);
        BYTE *work = WorkBytes(pCtx);
        if (LOWORD(wParam) == PV_IDC_VIEWTOGGLE && work) {
            // The toggle is stored as 0 or 1, so XOR with 1 flips it. The value belongs to the
            // sheet's work area, and other tabs pick it up when they are activated.
            LONG v = ReadLong(work + PV_WORK_PRINTER_VIEW) ^ 1;
            WriteLong(work + PV_WORK_PRINTER_VIEW, v);
            ResetPreviewPaneScroll(hPage, pCtx, 0, 0);
            SetViewToggleText(nPageId, hPage, v);
            InvalidateRect(hPage, NULL, FALSE);
        } else if (LOWORD(wParam) == PV_IDC_WEBPAGE && work) {
            SHEETWORK *w = GetPageWork(pCtx);
            if (!w->szDevAddress[0])
                break;
            // The stored address may fill its field without a terminator; the extra zeroed byte
            // ends the copy in that case.
            char addr[SHEETWORK_DEVADDR_BYTES + 1] = {};
            memcpy(addr, w->szDevAddress, SHEETWORK_DEVADDR_BYTES);
            // At most 64 characters are converted into 65 zeroed ones, so the last stays a
            // terminator.
            WCHAR wide[65] = {};
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, addr, -1, wide, 64);
            WCHAR url[96] = {};
            const WCHAR prefix[] = WSTR("http://");
            int n = 0;
            for (const WCHAR *s = prefix; *s; s++)
                url[n++] = *s;
            // The limit of 94 keeps two of the 96 places free for the closing slash and the
            // terminator.
            for (const WCHAR *s = wide; *s && n < 94; s++)
                url[n++] = *s;
            url[n++] = L'/';
            url[n] = 0;
            ShellOpenUrl(hPage, url);
        }
        break;
    }
    case WM_NOTIFY: {
        const NMHDR *nm = (const NMHDR *)lParam;
        // Property sheet codes are negative numbers while NMHDR's code is unsigned, hence the
        // cast.
        if (nm && nm->code == (UINT)PSN_SETACTIVE) {
            PAGECTX *pCtx = PageCtxOf(hPage);
            BYTE *work = WorkBytes(pCtx);
            // Another tab may have flipped the shared toggle since this page was last shown, so
            // the scroll state and button text are brought up to date on each activation.
            ResetPreviewPaneScroll(hPage, pCtx, 0, 0);
            SetViewToggleText(nPageId, hPage, work ? ReadLong(work + PV_WORK_PRINTER_VIEW) : 0);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

void SubclassPreviewPane(LONG nPageId, HWND hPage, PAGECTX *pCtx)
{
    BYTE *work = WorkBytes(pCtx);
    HWND ctrl = GetPreviewPaneCtrl(nPageId, hPage);
    if (!hPage || !pCtx || !work || !ctrl)
        return;
    LONG n = ReadLong(work + PV_WORK_SUBCLASS_COUNT);
    // With a full table the control is left as it was. Subclassing it without an entry would lose
    // its previous procedure, and PreviewPaneWndProc would send its messages to DefWindowProcW.
    if (n < 0 || n >= PV_SUBCLASS_MAX)
        return;
    WNDPROC prev = (WNDPROC)SetWindowLongPtrW(ctrl, GWLP_WNDPROC, (LONG_PTR)PreviewPaneWndProc);
    SubclassEntry e = {hPage, ctrl, prev};
    memcpy(SubclassTable(work) + n, &e, sizeof e);
    // The count is raised only after the entry is written, so a search never reaches an unfilled
    // one.
    WriteLong(work + PV_WORK_SUBCLASS_COUNT, n + 1);
}

LRESULT CALLBACK PreviewPaneWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The table is reached through the parent page's context, so a subclassed pane must remain a
    // direct child of its page.
    BYTE *work = WorkBytes(PageCtxOf(GetParent(hWnd)));
    WNDPROC prev = NULL;
    if (work) {
        LONG n = ReadLong(work + PV_WORK_SUBCLASS_COUNT);
        for (LONG i = 0; i < n && i < PV_SUBCLASS_MAX; i++) {
            SubclassEntry e;
            memcpy(&e, SubclassTable(work) + i, sizeof e);
            if (e.hCtrl == hWnd) {
                prev = e.pfnPrev;
                break;
            }
        }
    }
    // No previous procedure is known when the page has no context or the control has no entry; the
    // default handling then stands in, and scroll messages are not handled here either.
    if (!prev)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    // The two scroll messages end here and do not reach the control's own procedure; everything
    // else goes on to it.
    if (uMsg == WM_HSCROLL)
        return ScrollPreviewPaneH(hWnd, wParam, lParam);
    if (uMsg == WM_VSCROLL)
        return ScrollPreviewPaneV(hWnd, wParam, lParam);
    return prev(hWnd, uMsg, wParam, lParam);
}

LRESULT ScrollPreviewPaneH(HWND hCtrl, WPARAM wParam, LPARAM)
{
    return ScrollPane(hCtrl, wParam, SB_HORZ);
}

LRESULT ScrollPreviewPaneV(HWND hCtrl, WPARAM wParam, LPARAM)
{
    return ScrollPane(hCtrl, wParam, SB_VERT);
}

void ResetPreviewPaneScroll(HWND hPage, PAGECTX *pCtx, WPARAM, LPARAM)
{
    BYTE *work = WorkBytes(pCtx);
    if (!work || !hPage)
        return;
    LONG n = ReadLong(work + PV_WORK_SUBCLASS_COUNT);
    for (LONG i = 0; i < n && i < PV_SUBCLASS_MAX; i++) {
        SubclassEntry e;
        memcpy(&e, SubclassTable(work) + i, sizeof e);
        // The table is shared by the pages of the sheet, so entries of other pages are skipped.
        // The first match ends the search, as a page has one pane.
        if (e.hPage != hPage)
            continue;
        // Range, page and position all go to zero; an empty range hides a standard scroll bar.
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        SetScrollInfo(e.hCtrl, SB_HORZ, &si, TRUE);
        SetScrollInfo(e.hCtrl, SB_VERT, &si, TRUE);
        // A disabled pane takes no mouse or keyboard input.
        EnableWindow(e.hCtrl, FALSE);
        return;
    }
}

void DrawSunkenFrame(HDC hdc, const RECT *prc)
{
    if (!hdc || !prc)
        return;
    HPEN dark = CreatePen(PS_SOLID, 4, GetSysColor(COLOR_BTNSHADOW));
    HPEN light = CreatePen(PS_SOLID, 4, GetSysColor(COLOR_3DLIGHT));
    HGDIOBJ old = SelectObject(hdc, dark);
    // The dark top and left edges are drawn twice, the second time starting one pixel further
    // left; the other points are the same in both passes.
    for (int pass = 0; pass < 2; pass++) {
        MoveToEx(hdc, prc->right - pass, prc->top, NULL);
        LineTo(hdc, prc->left, prc->top);
        LineTo(hdc, prc->left, prc->bottom);
    }
    // The light edges come after the dark ones and so cover them at the corners where they meet.
    SelectObject(hdc, light);
    MoveToEx(hdc, prc->left, prc->bottom, NULL);
    LineTo(hdc, prc->right, prc->bottom);
    LineTo(hdc, prc->right, prc->top);
    // The old pen goes back first, because a pen still selected into a device context must not be
    // deleted.
    SelectObject(hdc, old);
    DeleteObject(dark);
    DeleteObject(light);
}

BOOL DrawPictureScaled(HDC hdc, const RECT *prc, LONG cx, LONG cy, PFN_DRAWPICTURE pfnDraw, void *pParam)
{
    const LONG iw = prc->right - prc->left, ih = prc->bottom - prc->top;
    if (!hdc || !pfnDraw || iw <= 0 || ih <= 0 || cx <= 0 || cy <= 0)
        return FALSE;
    HDC pic = CreateCompatibleDC(hdc);
    HBITMAP bmp = pic ? CreateCompatibleBitmap(hdc, cx, cy) : NULL;
    if (pic && bmp) {
        HGDIOBJ old = SelectObject(pic, bmp);
        RECT whole = {0, 0, cx, cy};
        pfnDraw(pic, &whole, pParam);
        LONG w = cx, h = cy;
        // Cross products compare the proportions without division. A 200 x 150 picture in a 100 x
        // 100 pane gives 20000 > 15000, so width is the limit: it becomes 100 wide and 150 * 100 /
        // 200 = 75 high, and starts (100 - 75) / 2 = 12 pixels down.
        if (w * ih > h * iw) {
            h = (LONG)((LONGLONG)h * iw / w);
            w = iw;
        } else {
            w = (LONG)((LONGLONG)w * ih / h);
            h = ih;
        }
        const int oldMode = SetStretchBltMode(hdc, HALFTONE);
        StretchBlt(hdc, prc->left + (iw - w) / 2, prc->top + (ih - h) / 2, w, h, pic, 0, 0, cx, cy, SRCCOPY);
        SetStretchBltMode(hdc, oldMode);
        // The bitmap must leave the memory context before either is deleted.
        SelectObject(pic, old);
    }
    if (bmp)
        DeleteObject(bmp);
    if (pic)
        DeleteDC(pic);
    // The handles are already deleted here and serve only as a record of whether both were made.
    // The cleanup above also runs when just one was.
    return pic && bmp;
}

// Call this before pages are created, so that their WM_INITDIALOG reaches the pane. It does not
// set the header/footer step, which is why HandlePreviewPaneMsg tests that pointer before using
// it.
void InstallPreviewSteps(void)
{
    g_PageFlowSteps.pfnHandlePreviewPaneMsg = StepHandle;
    g_PageFlowSteps.pfnDrawPreviewPane = DrawPreviewPane;
    g_PageFlowSteps.pfnDrawSettingIconPanel = DrawSettingIconPanel;
}

// ---- bitmaps ------------------------------------------------------------------

HBITMAP LoadPreviewBitmap(int nId)
{
    PDUIMODEL *ui = PdModule()->pUi;
    if (!ui || !ui->hImgRes)
        return NULL;
    HBITMAP b = LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(nId));
    // A failed load is not noted, so the list names only bitmaps that were really there. The
    // caller owns the returned bitmap and must delete it.
    if (b)
        NotePreviewBitmapDrawn(nId);
    return b;
}

void NotePreviewBitmapDrawn(int nId)
{
    // Once the ring is full the oldest id is overwritten: the 65th note goes to slot 64 % 64 = 0.
    t_drawn[t_drawnCount++ % PREVIEW_BITMAPS_KEPT] = nId;
}

// After 70 notes, 64 are kept: i runs from 6 to 69, reading slots 6 to 63 and then 0 to 5, oldest
// first. A small nMax cuts off the newest ones. With a null pIds nothing is copied and the number
// kept is returned, which lets a caller size its array.
int PreviewBitmapsDrawn(int *pIds, int nMax)
{
    const unsigned kept = t_drawnCount < PREVIEW_BITMAPS_KEPT ? t_drawnCount : PREVIEW_BITMAPS_KEPT;
    int n = 0;
    for (unsigned i = t_drawnCount - kept; i < t_drawnCount && n < nMax && pIds; i++)
        pIds[n++] = t_drawn[i % PREVIEW_BITMAPS_KEPT];
    return pIds ? n : (int)kept;
}

void ClearPreviewBitmapsDrawn(void)
{
    // Resetting the count is enough; the ids left in the ring are out of reach, since
    // PreviewBitmapsDrawn works back from the count.
    t_drawnCount = 0;
}

BOOL GetPreviewBitmapSize(int nId, SIZE *pSize)
{
    PDUIMODEL *ui = PdModule()->pUi;
    // Loads directly instead of through LoadPreviewBitmap, so that measuring leaves no note. On
    // failure *pSize is not touched.
    HBITMAP b = (ui && ui->hImgRes) ? LoadBitmapW(ui->hImgRes, MAKEINTRESOURCEW(nId)) : NULL;
    if (!b)
        return FALSE;
    BITMAP bm = {};
    GetObjectW(b, sizeof bm, &bm);
    pSize->cx = bm.bmWidth;
    pSize->cy = bm.bmHeight;
    DeleteObject(b);
    return TRUE;
}

namespace {

// Bitmap nId selected into a memory DC compatible with hdc for draw(mem,
// its BITMAP); FALSE when it is missing.
template <class Draw> BOOL WithPreviewBitmap(HDC hdc, int nId, Draw draw)
{
    // The bitmap and its memory context exist only while draw runs, so the callback must not keep
    // either. Its own outcome is not reported: TRUE says only that the bitmap was found.
    HBITMAP b = LoadPreviewBitmap(nId);
    if (!b)
        return FALSE;
    BITMAP bm = {};
    GetObjectW(b, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, b);
    draw(mem, bm);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(b);
    return TRUE;
}

} // namespace

BOOL DrawPlainBitmap(HDC hdc, int nId, int x, int y, DWORD rop)
{
    return WithPreviewBitmap(hdc, nId, [&](HDC mem, const BITMAP &bm) {
        BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, rop);
    });
}

BOOL DrawStretchedBitmap(HDC hdc, int nId, const RECT *prc, DWORD rop)
{
    return WithPreviewBitmap(hdc, nId, [&](HDC mem, const BITMAP &bm) {
        // The stretch mode belongs to the caller's device context, so it is put back afterwards.
        const int oldMode = SetStretchBltMode(hdc, HALFTONE);
        StretchBlt(hdc, prc->left, prc->top, prc->right - prc->left, prc->bottom - prc->top, mem, 0, 0, bm.bmWidth,
                   bm.bmHeight, rop);
        SetStretchBltMode(hdc, oldMode);
    });
}

BOOL DrawMaskedBitmap(HDC hdc, int nImage, int nMask, int x, int y)
{
    HBITMAP img = LoadPreviewBitmap(nImage);
    // The mask is loaded only once the image is there, and an image without its mask is freed
    // again before returning.
    HBITMAP mask = img ? LoadPreviewBitmap(nMask) : NULL;
    if (!img || !mask) {
        if (img)
            DeleteObject(img);
        return FALSE;
    }
    BITMAP bm = {};
    GetObjectW(img, sizeof bm, &bm);
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, mask);
    // The order matters. The AND keeps the background where the mask is white and blackens it
    // where the mask is black; the XOR then puts the image into the blackened part. The image must
    // be black wherever the mask is white, or it would tint the background there.
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCAND);
    SelectObject(mem, img);
    BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCINVERT);
    // Selecting the image released the mask, and this releases the image, so both can be deleted
    // below.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(img);
    DeleteObject(mask);
    return TRUE;
}
