// The Overlay page of the document sheet (template 104).
#include "pdbase.h"
#include "pages/overlaypage.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "ui/dlgstate.h"
#include "pageframe/dispstr.h"
#include "pageframe/cliptest.h"
#include "pageframe/hints.h"
#include "model/pagesync.h"
#include "pages/pageflow.h"
#include "pageframe/preview.h"
#include "pageframe/wmpreview.h"
#include "wmdlg/wmdlg.h"
#include "stores/wmstore.h"
#include "sheetstore/wmsheet.h"
#include "stores/formlist.h"
#include "sheet/formlists.h"
#include "formdlg/formdlgs.h"
#include "stampdlg/fontdlg.h"
#include "copyprot/copyprot.h"
#include "stampdlg/dtpagedlg.h"
#include "stampdlg/hfdlg.h"
#include "stampdlg/numdlg.h"
#include "constraints/constrcheck.h"
#include "model/dmservices.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "auth/lnkapi.h"
#include "auth/devhf.h"
#include "ui/pagehelp.h"
#include "drawitem.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "system/sysquery.h"
#include <prsht.h>

#include <initializer_list>
#include <new>
#include <stdio.h>
#include <string.h>

#define OVL_FIELD(f) .wOffset = (WORD)offsetof(OEMDEV, f), .cbField = (WORD)sizeof(((OEMDEV *)0)->f)

namespace {

enum {
    kWmCheck = IDC_WATERMARK,
    kWmList = IDC_WATERMARK_LIST,
    kWmEdit = IDC_EDIT_NEWADD,
    kCreate = IDC_CREATE_NEW_OVERLAY,
    kOverlay = IDC_OVERLAY,
    kOvlIcon = IDC_OVERLAY_ICON,
    kOvlList = IDC_OVERLAY_LIST,
    kOvlInfo = IDC_OVERLAY_INFORMATION,
    kCopyProtect = IDC_COPY_PROTECT,
    kCpIcon = IDC_COPY_PROTECT_ICON,
    kCpSetting = IDC_COPY_PROTECT_SETTING,
    kDate = IDC_DATE_TIME,
    kDateIcon = IDC_DATE_TIME_ICON,
    kPageNo = IDC_PAGENUMBER,
    kPageNoIcon = IDC_PAGENUMBER_ICON,
    kDtSetting = IDC_DATE_TIME_SETTING,
    kHF = IDC_HEADER_FOOTER,
    kHFIcon = IDC_HEADER_FOOTER_ICON,
    kHFCombo = IDC_HFE_DEVSETTING01,
    kHFSetting = IDC_HEADER_FOOTER_SETTING,
    kNumbering = IDC_NUMBERING_CHECK,
    kNumIcon = IDC_NUMBERING_ICON,
    kNumSetting = IDC_NUMBERING_SETTING,
    kSoftIcon = IDC_SOFTOVERLAY,
    kDefaultBtn = IDC_DEFAULT,
    kPreviewIcon = IDC_SETTING_ICON_PANEL
};

// The device's answer of kind 4 and the four places read from it.
const DWORD kStampReplyBytes = LAPI_PERMSET4_BYTES;
const DWORD kAtDate = 348, kAtPageNo = 624, kAtCopyProtect = 1088, kAtHeaderFooter = 1652;

void Init(HWND hDlg, PAGECTX *pCtx);
void Refresh(HWND hDlg, PAGECTX *pCtx);
BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
void Apply(HWND hDlg, PAGECTX *pCtx);
BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis);
void ClipTest(HWND hDlg, DWORD dwMode);

// The device's header/footer settings: the rows "HFE_SelectDevSetting"
// of the description (145-byte named-setting rows), whose names and
// registered marks the device link puts in when it reads the device.
const BYTE *HeaderFooterRows(HWND, const PAGECTX *, DWORD *pcbRow)
{
    *pcbRow = 0;
    PDUIMODEL *pUi = PdModule()->pUi;
    const OPTLIST *l = pUi ? &pUi->OptList[OPTLIST_HFE_SELECTDEV] : NULL;
    if (!l || !l->pRows || !l->cbRow)
        return NULL;
    *pcbRow = l->cbRow;
    return l->pRows;
}

BOOL AfterWmCheck(HWND hDlg, PAGECTX *pCtx);
BOOL AfterOverlayCheck(HWND hDlg, PAGECTX *pCtx);

const PAGECTRL kCtrls[] = {
    {.nCtrlId = kWmCheck, .nKind = PAGECTL_CHECK, OVL_FIELD(bWmk), .nCapability = -1,
     .pfnAfterChange = AfterWmCheck},
    {.nCtrlId = kOverlay, .nKind = PAGECTL_CHECK, OVL_FIELD(bOverlay), .nCapability = -1,
     .pfnAfterChange = AfterOverlayCheck},
    {.nCtrlId = kHF, .nKind = PAGECTL_CHECK, OVL_FIELD(bHeadFooter), .nCapability = 82, .nPictureId = kPreviewIcon},
    {.nCtrlId = kHFCombo, .nKind = PAGECTL_COMBO, OVL_FIELD(nHFE_DevSetting), .pfnRows = HeaderFooterRows,
     .nCapability = 82, .nItemHeight = 16, .pszClipLabel = WSTR("HeaderFooter Combo")},
    {.nCtrlId = kCopyProtect, .nKind = PAGECTL_CHECK, OVL_FIELD(bCopyProtect), .nCapability = 78,
     .nPictureId = kPreviewIcon},
    {.nCtrlId = kNumbering, .nKind = PAGECTL_CHECK, OVL_FIELD(bNumbering), .nCapability = 83},
    {.nCtrlId = kDate, .nKind = PAGECTL_CHECK,
     .wOffset = (WORD)(offsetof(OEMDEV, DateTimePageNo) + offsetof(DATETIMEPAGENO, bDateTime)), .cbField = 1,
     .nCapability = 81},
    {.nCtrlId = kPageNo, .nKind = PAGECTL_CHECK,
     .wOffset = (WORD)(offsetof(OEMDEV, DateTimePageNo) + offsetof(DATETIMEPAGENO, bPageNo)), .cbField = 1,
     .nCapability = 81},
    {.nCtrlId = kCreate, .nKind = PAGECTL_CHECK, OVL_FIELD(bCreateForm), .nCapability = 74},
    // The stamp dialogs: on OK the sheet is told and the page shows the record.
    {.nCtrlId = kCpSetting, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenCopyProtectDlg},
    {.nCtrlId = kDtSetting, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenDateTimePageDlg},
    {.nCtrlId = kHFSetting, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenHeaderFooterDlg},
    {.nCtrlId = kNumSetting, .nKind = PAGECTL_OPENER, .nCapability = -1, .pfnOpen = OpenNumberingDlg},
    {},
};

const LONG kReadOnly[] = {IDC_PREVIEW, IDC_SETTING_ICON_PANEL, IDC_VIEWTOGGLE, IDC_FAVOURITE_SETTINGS_GROUP, IDC_EASYSETLIST, IDC_EASYSETSAVE, IDC_EASYSETEDIT, kOvlList, kCreate, kOverlay, kDefaultBtn,
                          kWmCheck, kWmList, kDate, kPageNo, kHF, kHFCombo, kCopyProtect, kNumbering, 0};

const DWORD kHelp[] = {IDC_PREVIEW_FRAME, (DWORD)-1, IDC_PREVIEW, (DWORD)-1, IDC_SETTING_ICON_PANEL, (DWORD)-1, IDC_FAVOURITE_SETTINGS_GROUP, 9570, IDC_EASYSETLIST, 9570, IDC_EASYSETSAVE, 9580,
                       IDC_EASYSETEDIT, 9590, IDC_SEPARATOR, (DWORD)-1, IDC_WATERMARK, 5010, IDC_WATERMARK_LIST, 5010, IDC_EDIT_NEWADD, 5350, IDC_HEADER_FOOTER, 5360, IDC_HEADER_FOOTER_SETTING, 5362,
                       IDC_HFE_DEVSETTING01, 5360, IDC_COPY_PROTECT, 5370, IDC_COPY_PROTECT_SETTING, 5372, IDC_COPY_PROTECT_ICON, 5370, IDC_DATE_TIME, 5390, IDC_PAGENUMBER, 5392, IDC_DATE_TIME_SETTING, 5394,
                       IDC_EASYSETEDIT_LINE, (DWORD)-1, IDC_OVERLAY, 5380, IDC_OVERLAY_ICON, 4020, IDC_OVERLAY_LIST, 4020, IDC_CREATE_NEW_OVERLAY, 4050, IDC_OVERLAY_INFORMATION, 4080,
                       IDC_SEPARATOR_LINE, (DWORD)-1, IDC_HINTICON, (DWORD)-1, IDC_HINTTEXT, (DWORD)-1, IDC_WEBBUTTON, 9520, IDC_VIEWTOGGLE, 11000, IDC_DEFAULT, 9510,
                       0, 0};

// The page's own built-in icon rules: the overlay forms' information icon
// (the sheet's overlay forms, whichever list kind the model keeps) and the
// watermark list's stop icon (the selection is a shared watermark of the
// user's own: not built in, its key is empty).
static BOOL OverlayConstrIcons(HWND hDlg, CONSTRCALL *c, STOPICONINFO *s)
{
    const FEATURESET *fs = c->pModel->pFeatureSet;
    const FEATURECAPS &caps = fs->caps;
    const OEMDEV *p = c->pOem;
    switch (s->nCtrlId) {
    case IDC_OVERLAY_ICON: {
        const BOOL emf = c->pDev && c->pDev->nEMFSpool != 0;
        if (c->bConnection && c->bOwnSheet) {
            if (caps.bEMFSpool && emf)
                ShowBuiltinIcon(c, s, 304, TRUE, TRUE);
            if (c->bNewSys && (p->bWmk || IsPerPageTabPaperUsed(c->pCtx))) {
                ShowBuiltinIcon(c, s, 312, TRUE, TRUE);
                ShowBuiltinIcon(c, s, 313, TRUE, TRUE);
            }
            if (s->szTip[0])
                AppendTextLine(s->szTip, CONSTR_TIP_CCH, WSTR(""));
        }
        bool forms = false;
        if (const void *list = c->pWork ? c->pWork->pFormList : NULL) {
            if (caps.bOverlay_DlgType)
                forms = ((const FORMFILELIST *)list)->pFirst != NULL;
            else
                for (const PRNFORMITEM *it = ((const PRNFORMLIST *)list)->pFirst; it && !forms; it = it->pNext)
                    forms = it->bRegistered != 0;
        }
        // A booklet lays the form on its sides as any layout does: only a
        // printer without forms has something to say here.
        if (!forms)
            ShowBuiltinIcon(c, s, 158, FALSE, FALSE);
        return TRUE;
    }
    case IDC_WM_ADDEDIT: {
        if (c->bAdmin)
            return TRUE;
        HWND h = GetDlgItem(hDlg, IDC_WATERMARK_LIST);
        LRESULT sel = h ? SendMessageW(h, LB_GETCURSEL, 0, 0) : LB_ERR;
        LRESULT data = sel >= 0 ? SendMessageW(h, LB_GETITEMDATA, (WPARAM)sel, 0) : LB_ERR;
        if (data == LB_ERR || data == 0)
            return TRUE;
        WMORDER e;
        memcpy(&e, (const void *)data, sizeof e);
        if (e.bPublic && !e.szKey[0])
            ShowBuiltinIcon(c, s, 151, FALSE, FALSE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void EnterPage(HWND hDlg, PAGECTX *pCtx);
void SetActive(HWND hDlg, PAGECTX *pCtx);

// The page never keeps the user: nothing on it can be left half-chosen.
const PAGEDEF kPage = {
    .nTemplateId = IDD_OVERLAYPAGE, .nKind = PAGEKIND_DOCUMENT, .nTextTable = CTRLTEXT_WATERMARKSFORMS,
    .nLogoIndex = 4, .dwHelpContext = 4000, .pHelpIds = kHelp, .pReadOnlyIds = kReadOnly, .pCtrls = kCtrls,
    .pszClipName = WSTR("Stamp/Composition Tab"), .pfnInit = Init, .pfnRefresh = Refresh, .pfnCommand = Command,
    .pfnApply = Apply, .pfnDrawItem = DrawItem, .pfnClipTest = ClipTest,
    .pfnConstrIcons = OverlayConstrIcons, .pfnEnter = EnterPage, .pfnSetActive = SetActive, .bLeaveUnread = TRUE,
};

// What one page window keeps, on the window: what it loaded into the sheet
// (and so frees and saves), the administrator flag and the number of
// built-in marks.
struct PageState {
    BOOL bAdmin = FALSE;
    int nBuiltin = 0;
    bool bOwnWmLists = false;
    bool bOwnFormList = false;
    bool bOwnFonts = false;
    bool bOwnDrawInfo = false;
};

// The page's, made on first use (hDlg is the page's window).
PageState &StateOf(HWND hDlg)
{
    PageState *p = GetDlgState<PageState>(hDlg);
    return p ? *p : *NewDlgState<PageState>(hDlg);
}

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

const FEATURECAPS *Caps()
{
    const FEATURESET *fs = PdModule()->Model.pFeatureSet;
    return fs ? &fs->caps : NULL;
}

bool SoftOverlay()
{
    const FEATURECAPS *c = Caps();
    return c && c->bOverlay_DlgType;
}

bool HasCap(LONG FEATURECAPS::*f)
{
    const FEATURECAPS *c = Caps();
    return c && c->*f;
}

LRESULT Send(HWND hDlg, int id, UINT m, WPARAM w = 0, LPARAM l = 0)
{
    return SendDlgItemMessageW(hDlg, id, m, w, l);
}

void Enable(HWND hDlg, int id, BOOL on)
{
    HWND h = GetDlgItem(hDlg, id);
    if (h)
        EnableVisibleWnd(h, on);
}

BOOL Checked(HWND hDlg, int id)
{
    return IsDlgButtonChecked(hDlg, id) != BST_UNCHECKED;
}

void Repaint(HWND hDlg, int id)
{
    HWND h = id ? GetDlgItem(hDlg, id) : hDlg;
    if (h)
        InvalidateRect(h, NULL, FALSE);
}

void Changed(HWND hDlg, PAGECTX *pCtx)
{
    NotifyPageChanged(hDlg, &kPage, pCtx);
}

void DriverName(PAGECTX *pCtx, WCHAR out[260])
{
    const WCHAR *d = GetPrnDriverName(GetPagePrinter(pCtx));
    PdCopyText(out, 260, d ? d : WSTR(""));
}

// ---- watermarks ---------------------------------------------------------------------

// The record an entry of the display order names (copied out: records lie
// 449 bytes apart); FALSE when its list has none.
BOOL FindWmRecord(const SHEETWORK *w, const WMORDER *e, WMARKINFO *pOut)
{
    if (!w || !e)
        return FALSE;
    const WMARKINFO *list = e->bPublic ? w->pPublicWmarks : w->pPrivateWmarks;
    LONG n = e->bPublic ? w->nPublicWmarks : w->nPrivateWmarks;
    for (LONG i = 0; list && i < n; i++) {
        WMARKINFO r;
        memcpy(&r, (const BYTE *)list + (size_t)i * sizeof(WMARKINFO), sizeof r);
        if (IsWMarkOrderMatch(e, &r)) {
            memcpy(pOut, &r, sizeof r);
            return TRUE;
        }
    }
    return FALSE;
}

const WMORDER *WmEntry(HWND hDlg, int i)
{
    LRESULT d = Send(hDlg, kWmList, LB_GETITEMDATA, (WPARAM)i);
    return d == LB_ERR ? NULL : (const WMORDER *)d;
}

void FillWmList(HWND hDlg, PAGECTX *pCtx)
{
    HWND h = GetDlgItem(hDlg, kWmList);
    if (!h)
        return;
    SendMessageW(h, WM_SETREDRAW, FALSE, 0);
    SendMessageW(h, LB_RESETCONTENT, 0, 0);
    SHEETWORK *w = GetPageWork(pCtx);
    const WMORDER *order = w ? (const WMORDER *)w->pWmOrder : NULL;
    for (LONG i = 0; order && i < w->nWmOrder; i++) {
        WMORDER e;
        memcpy(&e, &order[i], sizeof e);
        WCHAR name[33];
        PdCopyText(name, 33, e.szName, 32);
        LRESULT at = SendMessageW(h, LB_ADDSTRING, 0, (LPARAM)name);
        if (at >= 0)
            SendMessageW(h, LB_SETITEMDATA, (WPARAM)at, (LPARAM)&order[i]);
    }
    SendMessageW(h, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(h, NULL, TRUE);
}

// The chosen watermark into the record; FALSE without a selection or a
// record.
BOOL ReadWmList(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    LRESULT sel = Send(hDlg, kWmList, LB_GETCURSEL);
    if (!pOem || sel < 0)
        return FALSE;
    WMARKINFO r;
    if (!FindWmRecord(GetPageWork(pCtx), WmEntry(hDlg, (int)sel), &r))
        return FALSE;
    memcpy(&pOem->WmkInfo, &r, sizeof r);
    pOem->wWmkListPos = (WORD)sel;
    return TRUE;
}

// The record's watermark resolved against the sheet's lists as every job
// resolves it (SyncWMarkInfo): the watermark of its identity as the list
// holds it now, wherever it stands; one the lists no longer hold is turned
// off, the box cleared and the hint area saying why, rather than another
// taking its place.  The list shows the record's position.
void SelectWatermark(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    if (!pOem)
        return;
    const BYTE wasOn = pOem->bWmk;
    const WORD wasPos = pOem->wWmkListPos;
    WMARKINFO was;
    memcpy(&was, &pOem->WmkInfo, sizeof was);
    const WMSYNC r = SyncWMarkInfo(pCtx, pOem);
    if (r == WMSYNC_GONE && w) {
        w->dwSheetBits |= SHEETBIT_WMK_GONE;
        CheckDlgButton(hDlg, kWmCheck, BST_UNCHECKED);
        DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
    }
    LRESULT n = Send(hDlg, kWmList, LB_GETCOUNT);
    if (r == WMSYNC_NOLISTS && pOem->wWmkListPos != 0 && pOem->wWmkListPos >= n)
        pOem->wWmkListPos = 0;
    if (wasOn != pOem->bWmk || wasPos != pOem->wWmkListPos || memcmp(&was, &pOem->WmkInfo, sizeof was) != 0)
        Changed(hDlg, pCtx);
    Send(hDlg, kWmList, LB_SETCURSEL, pOem->wWmkListPos < n ? pOem->wWmkListPos : (WPARAM)-1);
}

void MakeDrawInfo(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (w && pOem && w->pWmkDrawInfo)
        MakeWmkDrawInfo((WMKDRAWINFO *)w->pWmkDrawInfo, &pOem->WmkInfo);
}

// The preview record's page: the input paper in 0.1 mm, 1/100 inch and
// points, turned for landscape.
void SetDrawInfoPaper(PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!w || !pOem || !w->pWmkDrawInfo)
        return;
    LONG size[2] = {0, 0}, margins[4];
    GetPaperDimension(&PdModule()->Model, pOem, pOem->nPaperSize, FALSE, size, margins);
    LONG width = size[0], length = size[1];
    if (pOem->nOrientation != OEMDEV_ORIENT_PORTRAIT) {
        width = size[1];
        length = size[0];
    }
    WMKDRAWINFO *d = (WMKDRAWINFO *)w->pWmkDrawInfo;
    SetRect(&d->rcPaper, 0, 0, width, length);
    d->nPaperWidth = (width * 100 + 127) / 254;
    d->nPaperHeight = (length * 100 + 127) / 254;
    SetRect(&d->rcPage, 0, 0, d->nPaperWidth * 72 / 100, d->nPaperHeight * 72 / 100);
    MakeDrawInfo(pCtx);
}

void WmChanged(HWND hDlg, PAGECTX *pCtx, BOOL bPage)
{
    MakeDrawInfo(pCtx);
    Repaint(hDlg, kPreviewIcon);
    if (bPage)
        Repaint(hDlg, 0);
}

// ---- overlay forms ------------------------------------------------------------------

void FillOvlList(HWND hDlg, PAGECTX *pCtx)
{
    FillFormListBox(GetDlgItem(hDlg, kOvlList), pCtx, SoftOverlay());
}

int OvlCount(HWND hDlg)
{
    LRESULT n = Send(hDlg, kOvlList, LB_GETCOUNT);
    return n > 0 ? (int)n : 0;
}

// The record's form resolved against the sheet's host form list as every
// job resolves it (KeepToPrinterForms): the form of its file name wherever
// the list holds it now; one the list no longer holds is turned off, the
// box cleared and the hint area saying why, rather than the form that took
// its place being printed.  A printer-forms list is not resolved here.
OVLSYNC SyncSheetForm(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    const FORMFILELIST *list = w ? (const FORMFILELIST *)w->pFormList : NULL;
    if (!pOem || !list || !SoftOverlay())
        return OVLSYNC_NONAME;
    LPCWSTR paths[FORMLIST_MAX_ENTRIES];
    int n = 0;
    for (const FORMFILEITEM *it = list->pFirst; it && n < FORMLIST_MAX_ENTRIES; it = it->pNext)
        paths[n++] = it->pszPath;
    const SHORT wasPos = pOem->nFormListPos;
    const OVLSYNC r = SyncOvlFormName(pOem, paths, n);
    if (r == OVLSYNC_GONE) {
        w->dwSheetBits |= SHEETBIT_FORM_GONE;
        CheckDlgButton(hDlg, kOverlay, BST_UNCHECKED);
        DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
    }
    if (r == OVLSYNC_GONE || wasPos != pOem->nFormListPos)
        Changed(hDlg, pCtx);
    return r;
}

void SelectOverlay(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    SyncSheetForm(hDlg, pCtx);
    int n = OvlCount(hDlg);
    if (pOem->nFormListPos >= n) {
        SHORT to = n == 0 ? -1 : 0;
        if (pOem->nFormListPos != to) {
            pOem->nFormListPos = to;
            Changed(hDlg, pCtx);
        }
        RefreshPage(hDlg, &kPage, pCtx);
        Repaint(hDlg, 0);
    }
    Send(hDlg, kOvlList, LB_SETCURSEL, (WPARAM)(LONG)pOem->nFormListPos);
}

BOOL ReadOvlList(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    LRESULT sel = Send(hDlg, kOvlList, LB_GETCURSEL);
    if (!pOem || sel < 0)
        return FALSE;
    pOem->nFormListPos = (SHORT)sel;
    if (SoftOverlay()) {
        // The form's file name goes with its place: the job and the pages
        // find the form by it when the list has changed.
        LRESULT d = Send(hDlg, kOvlList, LB_GETITEMDATA, (WPARAM)sel);
        const FORMFILEITEM *it = d == LB_ERR ? NULL : (const FORMFILEITEM *)d;
        MakeOvlFormName(it ? it->pszPath : NULL, pOem->szOvlFname_PS);
    } else {
        LRESULT d = Send(hDlg, kOvlList, LB_GETITEMDATA, (WPARAM)sel);
        const PRNFORMITEM *it = d == LB_ERR ? NULL : (const PRNFORMITEM *)d;
        memset(pOem->szOvlFname_PS, 0, sizeof pOem->szOvlFname_PS);
        if (it) {
            PdCopyText(pOem->szOvlFname_PS, sizeof pOem->szOvlFname_PS, it->szFname);
            pOem->dwOvlSrcType = it->nLocation;
        } else {
            const OEMDEV *d0 = GetDefaultOEMDev(pCtx);
            if (d0)
                pOem->dwOvlSrcType = d0->dwOvlSrcType;
        }
    }
    return TRUE;
}

// The selected form of a host-file list must still be a form file; a
// missing or damaged one is deselected.
void CheckSelectedForm(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    FORMFILELIST *list = w ? (FORMFILELIST *)w->pFormList : NULL;
    if (!pOem || !list || !SoftOverlay())
        return;
    SyncSheetForm(hDlg, pCtx);
    int count = 0;
    FORMFILEITEM *chosen = NULL;
    for (FORMFILEITEM *it = list->pFirst; it; it = it->pNext, count++)
        if (count == pOem->nFormListPos)
            chosen = it;
    BYTE header[FORMFILE_HEADER_BYTES];
    if (chosen && ReadFormFileHeader(chosen->pszPath, header))
        return;
    BYTE wasOverlay = pOem->bOverlay;
    SHORT wasPos = pOem->nFormListPos;
    if (count == 0) {
        pOem->bOverlay = 0;
        pOem->nFormListPos = -1;
    } else
        pOem->nFormListPos = 0;
    // The form's file name follows the place it now has.
    MakeOvlFormName(list->pFirst ? list->pFirst->pszPath : NULL, pOem->szOvlFname_PS);
    if (wasOverlay != pOem->bOverlay || wasPos != pOem->nFormListPos)
        Changed(hDlg, pCtx);
}

// Whether the form the record chooses from a host-file list is one whose
// file cannot be opened now (gone, or on a share that is away): the list
// keeps its place, and the page says why nothing can be printed with it.
bool ChosenFormUnreadable(PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    const SHEETWORK *w = GetPageWork(pCtx);
    const FORMFILELIST *list = w ? (const FORMFILELIST *)w->pFormList : NULL;
    if (!pOem || !list || !SoftOverlay() || pOem->nFormListPos < 0)
        return false;
    int i = 0;
    for (const FORMFILEITEM *it = list->pFirst; it; it = it->pNext, i++)
        if (i == pOem->nFormListPos) {
            BYTE header[FORMFILE_HEADER_BYTES];
            return !ReadFormFileHeader(it->pszPath, header);
        }
    return false;
}

// ---- permissions --------------------------------------------------------------------

bool EmfSpoolOnConnection(PAGECTX *pCtx)
{
    const DEVOPTION *d = GetPageDevOption(pCtx);
    HANDLE hp = GetPagePrinter(pCtx);
    return HasCap(&FEATURECAPS::bEMFSpool) && d && d->nEMFSpool != 0 && hp && hp != (HANDLE)-1 &&
           IsPrnConnection(hp);
}

BOOL CreatePermission(PAGECTX *pCtx)
{
    return !(!IsNt6OrLater() && EmfSpoolOnConnection(pCtx));
}

BOOL OverlayPermission(PAGECTX *pCtx)
{
    HANDLE hp = GetPagePrinter(pCtx);
    if (!hp || hp == (HANDLE)-1 || !IsPrnConnection(hp))
        return TRUE;
    if (EmfSpoolOnConnection(pCtx))
        return FALSE;
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (IsNt6OrLater() && pOem &&
        (pOem->bWmk || (pOem->CoverMFP.bUsePerPageSet && IsPerPageTabPaperUsed(pCtx))))
        return FALSE;
    return TRUE;
}

// ---- the page's steps ------------------------------------------------------------------

void FreeOwned(HWND hDlg, PAGECTX *pCtx)
{
    PageState *st = GetDlgState<PageState>(hDlg);
    if (!st)
        return;
    SHEETWORK *w = GetPageWork(pCtx);
    if (w) {
        if (st->bOwnFonts && w->pFontNames) {
            delete (FONTNAMELIST *)w->pFontNames;
            w->pFontNames = NULL;
        }
        if (st->bOwnDrawInfo && w->pWmkDrawInfo) {
            LocalFree(w->pWmkDrawInfo);
            w->pWmkDrawInfo = NULL;
        }
        if (st->bOwnFormList && w->pFormList) {
            if (SoftOverlay())
                FreeFormFileList((FORMFILELIST *)w->pFormList);
            else
                FreePrnFormList((PRNFORMLIST *)w->pFormList);
            w->pFormList = NULL;
        }
        if (st->bOwnWmLists)
            FreeSheetWMarkLists(w);
    }
    *st = PageState();
}

void Init(HWND hDlg, PAGECTX *pCtx)
{
    PageState &st = StateOf(hDlg);
    st = PageState();
    LPCWSTR printer = GetPagePrinterName(pCtx);
    st.bAdmin = printer && HasPrinterAdminAccess(printer);
    PDUIMODEL *pUi = Ui();
    while (pUi && st.nBuiltin < WMARK_TABLE_ROWS && HasWMarkTitle(&pUi->WmkTable[st.nBuiltin]))
        st.nBuiltin++;
    SHEETWORK *w = GetPageWork(pCtx);
    if (w && !w->pFontNames) {
        FONTNAMELIST *fonts = new (std::nothrow) FONTNAMELIST();
        if (fonts) {
            w->pFontNames = fonts;
            st.bOwnFonts = true;
            HDC hdc = GetDC(hDlg);
            if (hdc) {
                EnumFontFamiliesW(hdc, NULL, (FONTENUMPROCW)EnumTrueTypeFontProc, (LPARAM)pCtx);
                ReleaseDC(hDlg, hdc);
            }
        }
    }
    if (w && !w->pWmkDrawInfo) {
        w->pWmkDrawInfo = LocalAlloc(LPTR, sizeof(WMKDRAWINFO));
        st.bOwnDrawInfo = w->pWmkDrawInfo != NULL;
    }
    // The sheet's stored lists, unless another part of the sheet has them.
    if (w && !w->pWmOrder && !w->pPublicWmarks && !w->pPrivateWmarks) {
        LoadSheetWMarkLists(pCtx);
        st.bOwnWmLists = true;
    }
    if (w && !w->pFormList && printer && HasCap(&FEATURECAPS::bOverlay)) {
        WCHAR driver[260];
        DriverName(pCtx, driver);
        w->pFormList = SoftOverlay() ? (void *)LoadFormFileList(NULL, printer, driver)
                                     : (void *)LoadPrnFormList(printer, driver);
        st.bOwnFormList = w->pFormList != NULL;
    }
    CheckSelectedForm(hDlg, pCtx);
    Send(hDlg, kWmList, LB_SETITEMHEIGHT, 0, 16);
    // Controls of features the model lacks.
    struct {
        LONG FEATURECAPS::*cap;
        int ids[5];
    } const groups[] = {
        {&FEATURECAPS::bCopyProtect, {kCopyProtect, kCpIcon, kCpSetting}},
        {&FEATURECAPS::bDateTimePage, {kDate, kDateIcon, kPageNo, kPageNoIcon, kDtSetting}},
        {&FEATURECAPS::bHeaderFooterNumber_HF, {kHF, kHFIcon, kHFCombo, kHFSetting}},
        {&FEATURECAPS::bHeaderFooterNumber_Num, {kNumbering, kNumIcon, kNumSetting}},
        {&FEATURECAPS::bOverlay_DlgType, {kCreate, kSoftIcon}},
        {&FEATURECAPS::bOverlay, {kCreate, kSoftIcon, kOverlay, kOvlIcon, kOvlList}},
        {&FEATURECAPS::bOverlay, {kOvlInfo}},
    };
    for (const auto &g : groups)
        if (!HasCap(g.cap))
            for (int id : g.ids)
                if (id)
                    ShowDlgItem(hDlg, id, FALSE);
    // The stamps' second icons belong to other templates.
    ShowDlgItem(hDlg, IDC_DPE_DATETIME_ICON, FALSE);
    ShowDlgItem(hDlg, IDC_DPE_PAGENUMBER_ICON, FALSE);
}

// Shown again: the lists rebuilt and every control set from the record.
void SetActive(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    SetDrawInfoPaper(pCtx);
    FillWmList(hDlg, pCtx);
    CheckDlgButton(hDlg, kWmCheck, pOem->bWmk ? BST_CHECKED : BST_UNCHECKED);
    SelectWatermark(hDlg, pCtx);
    FillOvlList(hDlg, pCtx);
    CheckDlgButton(hDlg, kOverlay, pOem->bOverlay ? BST_CHECKED : BST_UNCHECKED);
    SelectOverlay(hDlg, pCtx);
    MakeDrawInfo(pCtx);
    RefreshPage(hDlg, &kPage, pCtx);
}

void Refresh(HWND hDlg, PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    const PageState &st = StateOf(hDlg);
    // Header/footer: the rules may have disabled the check box.
    HWND hHF = GetDlgItem(hDlg, kHF);
    if (hHF && IsWindowVisible(hHF) && !IsWindowEnabled(hHF)) {
        Enable(hDlg, kHFCombo, FALSE);
        Enable(hDlg, kHFSetting, FALSE);
    } else {
        Enable(hDlg, kHFCombo, pOem->bHeadFooter != 0);
        Enable(hDlg, kHFSetting, pOem->bHeadFooter != 0);
    }
    Enable(hDlg, kCpSetting, pOem->bCopyProtect != 0);
    EnableDevWebPageButton(hDlg, pCtx);
    // Watermark: a public mark that is not built in (built-in marks carry
    // a key) is the printer administrator's to edit.
    if (pOem->bWmk) {
        Enable(hDlg, kWmList, TRUE);
        LRESULT sel = Send(hDlg, kWmList, LB_GETCURSEL);
        const WMORDER *e = sel >= 0 ? WmEntry(hDlg, (int)sel) : NULL;
        BOOL locked = !st.bAdmin && e && e->bPublic && !e->szKey[0];
        Enable(hDlg, kWmEdit, !locked);
    } else {
        Enable(hDlg, kWmList, FALSE);
        Enable(hDlg, kWmEdit, FALSE);
    }
    Enable(hDlg, kOvlList, pOem->bOverlay != 0);
    BOOL create = CreatePermission(pCtx), overlay = OverlayPermission(pCtx);
    Enable(hDlg, kCreate, create);
    Enable(hDlg, kOverlay, overlay);
    int forms = OvlCount(hDlg);
    if (create)
        Enable(hDlg, kCreate, !Checked(hDlg, kOverlay));
    if (overlay)
        Enable(hDlg, kOverlay, !Checked(hDlg, kCreate) && forms > 0);
    Enable(hDlg, kOvlList, Checked(hDlg, kOverlay) || forms == 0);
    Enable(hDlg, kOvlInfo, !Checked(hDlg, kCreate));
    // The hint speaks of the Overlay box as it stands now: one that cannot
    // be ticked is explained (no form yet, or Create... ticked), and so is
    // a ticked one whose form cannot be printed (its file cannot be opened).
    if (SHEETWORK *w = GetPageWork(pCtx)) {
        const LONG hint = !overlay                                                ? 3
                          : Checked(hDlg, kCreate)                                ? 2
                          : forms == 0                                            ? 1
                          : Checked(hDlg, kOverlay) && ChosenFormUnreadable(pCtx) ? 4
                                                                                  : 0;
        if (w->nOverlayHintSwitch != hint) {
            w->nOverlayHintSwitch = hint;
            DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
        }
    }
    Enable(hDlg, kHFSetting, pOem->bHeadFooter != 0 && IsWindowEnabled(GetDlgItem(hDlg, kHFCombo)));
    Enable(hDlg, kCpSetting, pOem->bCopyProtect != 0);
    Enable(hDlg, kDtSetting, pOem->DateTimePageNo.bDateTime || pOem->DateTimePageNo.bPageNo);
    if (HasCap(&FEATURECAPS::bHeaderFooterNumber_Num))
        Enable(hDlg, kNumSetting, pOem->bNumbering != 0);
}

// The watermark box once its change stands.  A watermark is printed only
// when the list shows it: over an empty list (or one without a chosen
// entry) the box stays clear, and the sheet is not told.
BOOL AfterWmCheck(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem->bWmk && !ReadWmList(hDlg, pCtx)) {
        pOem->bWmk = 0;
        CheckDlgButton(hDlg, kWmCheck, BST_UNCHECKED);
        return FALSE;
    }
    // Another watermark chosen: the word of the one that was gone has done.
    SHEETWORK *w = GetPageWork(pCtx);
    if (pOem->bWmk && w && (w->dwSheetBits & SHEETBIT_WMK_GONE)) {
        w->dwSheetBits &= ~(DWORD)SHEETBIT_WMK_GONE;
        DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
    }
    WmChanged(hDlg, pCtx, TRUE);
    return TRUE;
}

void OnWmSelect(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    WORD old = pOem->wWmkListPos;
    WMARKINFO oldInfo;
    memcpy(&oldInfo, &pOem->WmkInfo, sizeof oldInfo);
    if (!ReadWmList(hDlg, pCtx)) {
        FillWmList(hDlg, pCtx);
        pOem->wWmkListPos = 0;
        SelectWatermark(hDlg, pCtx);
        ReadWmList(hDlg, pCtx);
    }
    LONG r = CheckPageConstraints(hDlg, kWmList);
    if (IsConstraintUndone(r)) {
        pOem->wWmkListPos = old;
        memcpy(&pOem->WmkInfo, &oldInfo, sizeof oldInfo);
        SelectWatermark(hDlg, pCtx);
    }
    DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
    if (pOem->wWmkListPos != old)
        Changed(hDlg, pCtx);
    WmChanged(hDlg, pCtx, pOem->bWmk != 0);
    RefreshPage(hDlg, &kPage, pCtx);
}

void OnWmEdit(HWND hDlg, PAGECTX *pCtx)
{
    if (OpenWatermarkDlg(hDlg, pCtx) != 1)
        return;
    FillWmList(hDlg, pCtx);
    SelectWatermark(hDlg, pCtx);
    CheckPageConstraints(hDlg, kWmEdit);
    WmChanged(hDlg, pCtx, TRUE);
    Changed(hDlg, pCtx);
    RefreshPage(hDlg, &kPage, pCtx);
}

// The overlay box once its change stands: the list's form (the first when
// none was chosen) comes with it.
BOOL AfterOverlayCheck(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    // Another form chosen: the word of the one that was gone has done.
    SHEETWORK *w = GetPageWork(pCtx);
    if (pOem->bOverlay && w && (w->dwSheetBits & SHEETBIT_FORM_GONE)) {
        w->dwSheetBits &= ~(DWORD)SHEETBIT_FORM_GONE;
        DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
    }
    if (pOem->bOverlay && OvlCount(hDlg) > 0) {
        if (pOem->nFormListPos == -1) {
            pOem->nFormListPos = 0;
            Send(hDlg, kOvlList, LB_SETCURSEL, 0);
        }
        ReadOvlList(hDlg, pCtx);
    }
    return TRUE;
}

void OnOvlSelect(HWND hDlg, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!pOem)
        return;
    SHORT oldPos = pOem->nFormListPos;
    CHAR oldName[41];
    memcpy(oldName, pOem->szOvlFname_PS, sizeof oldName);
    LONG oldSrc = pOem->dwOvlSrcType;
    if (!ReadOvlList(hDlg, pCtx))
        return;
    LONG r = CheckPageConstraints(hDlg, kOvlList);
    if (IsConstraintUndone(r)) {
        pOem->nFormListPos = oldPos;
        memcpy(pOem->szOvlFname_PS, oldName, sizeof oldName);
        pOem->dwOvlSrcType = oldSrc;
        Send(hDlg, kOvlList, LB_SETCURSEL, (WPARAM)(LONG)oldPos);
    }
    DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
    if (pOem->nFormListPos != oldPos || lstrcmpiA(pOem->szOvlFname_PS, oldName) != 0)
        Changed(hDlg, pCtx);
    RefreshPage(hDlg, &kPage, pCtx);
}

// Overlay Information: it starts on the page's form (or the first); when
// it answers 1 the list and the choice are shown again and checked.
void OnOvlInfo(HWND hDlg, PAGECTX *pCtx)
{
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!w || !pOem)
        return;
    LRESULT sel = Send(hDlg, kOvlList, LB_GETCURSEL);
    LRESULT d = Send(hDlg, kOvlList, LB_GETITEMDATA, (WPARAM)(sel < 0 ? 0 : sel));
    w->pSelForm = d == LB_ERR ? NULL : (void *)d;
    if (OpenOverlayInfoDlg(hDlg, pCtx) == 1) {
        FillOvlList(hDlg, pCtx);
        if (pOem->nFormListPos >= OvlCount(hDlg))
            pOem->nFormListPos = (SHORT)(OvlCount(hDlg) > 0 ? 0 : -1);
        if (OvlCount(hDlg) == 0)
            pOem->bOverlay = 0;
        CheckDlgButton(hDlg, kOverlay, pOem->bOverlay ? BST_CHECKED : BST_UNCHECKED);
        SelectOverlay(hDlg, pCtx);
        if (pOem->nFormListPos >= 0)
            ReadOvlList(hDlg, pCtx);
        CheckPageConstraints(hDlg, kOvlInfo);
        DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
        Changed(hDlg, pCtx);
        RefreshPage(hDlg, &kPage, pCtx);
    }
    Repaint(hDlg, 0);
}

// Default: the fields of the page back to the defaults, and the built-in
// watermarks' texts back in the sheet's lists.
void OnDefault(HWND hDlg, PAGECTX *pCtx)
{
    FocusDlgItem(hDlg, kDefaultBtn);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    OEMDEV *d = GetDefaultOEMDev(pCtx);
    if (!pOem || !d)
        return;
    BOOL changed = FALSE;
    auto take = [&](void *field, const void *def, size_t cb) {
        if (memcmp(field, def, cb) != 0) {
            memcpy(field, def, cb);
            changed = TRUE;
        }
    };
    take(&pOem->bWmk, &d->bWmk, 1);
    const BOOL posBack = pOem->wWmkListPos != d->wWmkListPos;
    if (posBack) {
        pOem->wWmkListPos = d->wWmkListPos;
        memcpy(&pOem->WmkInfo, &d->WmkInfo, sizeof pOem->WmkInfo);
        changed = TRUE;
    }
    take(&pOem->bHeadFooter, &d->bHeadFooter, 1);
    take(&pOem->bNumbering, &d->bNumbering, 1);
    take(&pOem->nHFE_DevSetting, &d->nHFE_DevSetting, sizeof d->nHFE_DevSetting);
    take(&pOem->bCopyProtect, &d->bCopyProtect, 1);
    // The defaults' own choices are resolved again below: a word about a
    // watermark or form an earlier choice lost goes with that choice.
    SHEETWORK *w = GetPageWork(pCtx);
    if (w && (w->dwSheetBits & (SHEETBIT_WMK_GONE | SHEETBIT_FORM_GONE))) {
        w->dwSheetBits &= ~(DWORD)(SHEETBIT_WMK_GONE | SHEETBIT_FORM_GONE);
        changed = TRUE;
    }
    // The built-in watermarks of the sheet get their texts back.
    PDUIMODEL *pUi = Ui();
    WMORDER *order = w ? (WMORDER *)w->pWmOrder : NULL;
    for (LONG i = 0; order && pUi && i < w->nWmOrder; i++) {
        WMORDER e;
        memcpy(&e, &order[i], sizeof e);
        if (!e.bPublic)
            continue;
        for (LONG k = 0; w->pPublicWmarks && k < w->nPublicWmarks; k++) {
            BYTE *at = (BYTE *)w->pPublicWmarks + (size_t)k * sizeof(WMARKINFO);
            WMARKINFO r;
            memcpy(&r, at, sizeof r);
            if (!IsWMarkOrderMatch(&e, &r) || !r.szKey[0])
                continue;
            for (int b = 0; b < WMARK_TABLE_ROWS; b++) {
                WMARKINFO t;
                memcpy(&t, &pUi->WmkTable[b], sizeof t);
                if (t.szKey[0] && lstrcmpiA(t.szKey, r.szKey) == 0) {
                    memcpy(at, &t, sizeof t);
                    SetWMarkOrderEntry(&e, &t, TRUE);
                    memcpy(&order[i], &e, sizeof e);
                    break;
                }
            }
            break;
        }
    }
    FillWmList(hDlg, pCtx);
    CheckDlgButton(hDlg, kWmCheck, pOem->bWmk ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {kHF, kCopyProtect, kNumbering})
        SetPageControl(hDlg, FindPageCtrl(&kPage, id), pOem);
    SelectWatermark(hDlg, pCtx);
    // The position put back carries the list's watermark whole, as the
    // sheet's opening takes it.
    WMARKINFO listed;
    if (posBack && pOem->wWmkListPos < Send(hDlg, kWmList, LB_GETCOUNT) &&
        FindWmRecord(GetPageWork(pCtx), WmEntry(hDlg, pOem->wWmkListPos), &listed))
        memcpy(&pOem->WmkInfo, &listed, sizeof listed);
    SetPageControl(hDlg, FindPageCtrl(&kPage, kHFCombo), pOem);
    take(&pOem->bOverlay, &d->bOverlay, 1);
    take(&pOem->nFormListPos, &d->nFormListPos, sizeof d->nFormListPos);
    if (SoftOverlay()) {
        take(&pOem->nOverlay, &d->nOverlay, 1);
        take(&pOem->nFormLaying, &d->nFormLaying, 1);
        take(&pOem->bCreateForm, &d->bCreateForm, 1);
        take(pOem->szOvlFname_PS, d->szOvlFname_PS, sizeof d->szOvlFname_PS);
        SetPageControl(hDlg, FindPageCtrl(&kPage, kCreate), pOem);
    } else {
        if (lstrcmpiA(pOem->szOvlFname_PS, d->szOvlFname_PS) != 0) {
            memcpy(pOem->szOvlFname_PS, d->szOvlFname_PS, sizeof d->szOvlFname_PS);
            changed = TRUE;
        }
        take(&pOem->nOverlay, &d->nOverlay, 1);
    }
    CheckDlgButton(hDlg, kOverlay, pOem->bOverlay ? BST_CHECKED : BST_UNCHECKED);
    SelectOverlay(hDlg, pCtx);
    take(&pOem->DateTimePageNo.bDateTime, &d->DateTimePageNo.bDateTime, 1);
    take(&pOem->DateTimePageNo.bPageNo, &d->DateTimePageNo.bPageNo, 1);
    SetPageControl(hDlg, FindPageCtrl(&kPage, kDate), pOem);
    SetPageControl(hDlg, FindPageCtrl(&kPage, kPageNo), pOem);
    if (changed) {
        CheckPageConstraints(hDlg, 0);
        DispHintControl(hDlg, pCtx, IDD_OVERLAYPAGE);
        Changed(hDlg, pCtx);
    }
    RefreshPage(hDlg, &kPage, pCtx);
    Repaint(hDlg, 0);
    WmChanged(hDlg, pCtx, FALSE);
}

BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
{
    int id = LOWORD(wParam);
    UINT code = HIWORD(wParam);
    if (id == kWmList) {
        if (code == LBN_SELCHANGE)
            OnWmSelect(hDlg, pCtx);
        return TRUE;
    }
    if (id == kOvlList) {
        if (code == LBN_SELCHANGE)
            OnOvlSelect(hDlg, pCtx);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return FALSE;
    switch (id) {
    case kWmEdit:
        OnWmEdit(hDlg, pCtx);
        return TRUE;
    case kOvlInfo:
        OnOvlInfo(hDlg, pCtx);
        return TRUE;
    case kDefaultBtn:
        OnDefault(hDlg, pCtx);
        return TRUE;
    default:
        return FALSE;
    }
}

// The watermark lists a Watermark Setting dialog changed go to the store
// with the sheet's settings.
void Apply(HWND hDlg, PAGECTX *pCtx)
{
    const PageState *st = GetDlgState<PageState>(hDlg);
    if (st && st->bOwnWmLists)
        SaveSheetWMarkLists(pCtx);
}

// A watermark: its public or private picture, then its name.
void DrawWmItem(const DRAWITEMSTRUCT *pdis)
{
    if (pdis->itemID == (UINT)-1)
        return;
    DrawItemBackground(pdis);
    BOOL sel = (pdis->itemState & ODS_SELECTED) != 0;
    BOOL dis = (pdis->itemState & ODS_DISABLED) != 0;
    // A selected row reads in the highlight text colour whether the list
    // is on or off; the other rows of a list that is off are grey.
    SetTextColor(pdis->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : dis ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    SetBkMode(pdis->hDC, TRANSPARENT);
    const WMORDER *e = (const WMORDER *)pdis->itemData;
    DWORD bPublic = 0;
    if (e)
        memcpy(&bPublic, (const BYTE *)e + offsetof(WMORDER, bPublic), sizeof bPublic);
    DrawWmListRow(pdis, bPublic != 0);
    if (pdis->itemAction & ODA_FOCUS)
        DrawItemFocusRect(pdis);
}

BOOL DrawItem(HWND hDlg, PAGECTX *pCtx, const DRAWITEMSTRUCT *pdis)
{
    if (pdis->CtlID == (UINT)kWmList) {
        DrawWmItem(pdis);
        return TRUE;
    }
    // The stamp icons of features the model lacks are not drawn.
    struct {
        int id;
        LONG FEATURECAPS::*cap;
    } const optional[] = {{kCpIcon, &FEATURECAPS::bCopyProtect},
                          {kDateIcon, &FEATURECAPS::bDateTimePage},
                          {kHFIcon, &FEATURECAPS::bHeaderFooterNumber_HF},
                          {kNumIcon, &FEATURECAPS::bHeaderFooterNumber_Num}};
    for (const auto &o : optional)
        if (pdis->CtlID == (UINT)o.id && !HasCap(o.cap))
            return TRUE;
    return FALSE;
}

void ClipTest(HWND hDlg, DWORD mode)
{
    LONG b = LOWORD(GetDialogBaseUnits()) & ~1L;
    ClipTestCtrlText(hDlg, IDC_FAVOURITE_SETTINGS_GROUP, CLIPKIND_STATIC, NULL, mode);
    ClipTestComboItems(hDlg, IDC_EASYSETLIST, WSTR("EasySet Combo"), b + 34, mode);
    ClipTestCtrlText(hDlg, IDC_EASYSETSAVE, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_EASYSETEDIT, CLIPKIND_BUTTON, NULL, mode);
    ClipTestListItems(hDlg, kWmList, WSTR("Watermark List"), b + 16, mode);
    ClipTestCtrlText(hDlg, kWmEdit, CLIPKIND_BUTTON, NULL, mode);
    ClipTestListItems(hDlg, kOvlList, WSTR("Overlay List"), 0, mode);
    ClipTestCtrlText(hDlg, kOvlInfo, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, kDefaultBtn, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_VIEWTOGGLE, CLIPKIND_BUTTON, NULL, mode);
    ClipTestCtrlText(hDlg, IDC_WEBBUTTON, CLIPKIND_BUTTON, NULL, mode);
}

} // namespace

// ---- device stamps ----------------------------------------------------------------------

void ReadDevStampReply(const BYTE *p)
{
    DEVSTAMPFLAGS &f = g_DevStampFlags;
    f.bDate = p[kAtDate] == 1;
    f.bPageNo = p[kAtPageNo] == 1;
    f.bCopyProtect = memcmp(p + kAtCopyProtect, "On", 3) == 0;
    f.bHeaderFooter = memcmp(p + kAtHeaderFooter, "On", 3) == 0;
}

BOOL LoadDevStampSettings(HWND hPage, PAGECTX *pCtx)
{
    LoadPageDevAddress(pCtx);
    SHEETWORK *w = GetPageWork(pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!w || !pOem || !w->szDevAddress[0])
        return FALSE;
    CHAR address[SHEETWORK_DEVADDR_BYTES + 1];
    PdCopyText(address, sizeof address, w->szDevAddress, SHEETWORK_DEVADDR_BYTES);
    BYTE *s = LAPI_StartupAndConnect(hPage, GetPagePrinter(pCtx), pOem, address, IsPageMiddleServerAuthentic(pCtx));
    if (!s)
        return FALSE;
    BOOL stamps = FALSE;
    BYTE *reply = (BYTE *)LocalAlloc(LPTR, kStampReplyBytes);
    if (reply && ReadDevPermanentSetting(s, 4, reply)) {
        ReadDevStampReply(reply);
        stamps = TRUE;
    }
    if (reply)
        LocalFree(reply);
    // The device's header/footer settings on the same connection.
    const BOOL hf = GetDevHeaderFooterSetting(s);
    LAPI_Cleanup(s);
    return stamps && hf;
}

namespace {

// The device read of the page's activation: after the device module's hook
// has seen the message, before the page's constraint and hint steps.  A
// failed read leaves no device flag set.
void EnterPage(HWND hDlg, PAGECTX *pCtx)
{
    if (!LoadDevStampSettings(hDlg, pCtx)) {
        g_DevStampFlags = DEVSTAMPFLAGS();
        ClearDevHeaderFooterFlags();
    }
}

} // namespace

namespace {
void SelectByRowId(HWND hDlg, int id, LONG value)
{
    LRESULT n = SendDlgItemMessageW(hDlg, id, CB_GETCOUNT, 0, 0);
    LRESULT at = n < 0 ? 0 : n;
    for (LRESULT i = 0; i < n; i++)
        if (ItemDataOptionId(SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, (WPARAM)i, 0)) == value) {
            at = i;
            break;
        }
    SendDlgItemMessageW(hDlg, id, CB_SETCURSEL, (WPARAM)at, 0);
}
} // namespace

void SelectOvlPagesCombo(HWND hDlg, const PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        SelectByRowId(hDlg, IDC_PAGES, pOem->nOverlay);
}

void SelectFormLayingCombo(HWND hDlg, const PAGECTX *pCtx)
{
    const OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (pOem)
        SelectByRowId(hDlg, IDC_PLACEMENT, pOem->nFormLaying);
}

INT_PTR CALLBACK Prc_DocWOProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_DESTROY) {
        PAGECTX *pCtx = GetStoredPageCtx(hDlg);
        INT_PTR r = RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
        FreeOwned(hDlg, pCtx);
        return r;
    }
    return RunPageProc(&kPage, hDlg, uMsg, wParam, lParam);
}

void RegisterOverlayPageConstrIcons(void)
{
    RegisterPageConstrIcons(&kPage);
}
