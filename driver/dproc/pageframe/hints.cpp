// The hint area of the pages and dialogs and the page hint table.
#include "pdbase.h"
#include "pageframe/hints.h"
#include "pageframe/dispstr.h"
#include "model/uistart.h"
#include "constraints/constrcheck.h"
#include "model/helpers.h"
#include "model/editcheck.h"
#include "feature/featureset.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <commctrl.h>
#include <string.h>
#include "res/pdresid.h"

void AppendHintRow(WCHAR *text, LONG nRow)
{
    WCHAR row[MSGTABLE_ROW_CCH];
    PDUIMODEL *pUi = PdModule()->pUi;
    row[0] = 0;
    // A stop icon's reason comes from the tool-tip table.
    const int table = (nRow & CONSTR_HINT_TIPROW) ? MSGTABLE_TOOLTIP : MSGTABLE_HINT;
    LPCWSTR p = LockMessageRow(pUi, table, (int)(nRow & ~CONSTR_HINT_TIPROW));
    if (p) {
        PdCopyText(row, MSGTABLE_ROW_CCH, p, MSGTABLE_ROW_CCH - 1);
        UnlockMessageTable(pUi, table);
    }
    // A hint text takes CR LF for each backslash-n pair.
    WCHAR conv[MSGTABLE_ROW_CCH * 2];
    size_t n = 0;
    for (const WCHAR *s = row; *s && n + 2 < sizeof conv / sizeof conv[0]; s++) {
        if (s[0] == '\\' && s[1] == 'n') {
            conv[n++] = '\r';
            conv[n++] = '\n';
            s++;
        } else {
            conv[n++] = *s;
        }
    }
    conv[n] = 0;
    // A row already in the text (the page's own rule and a constraint rule
    // may name the same one) is not repeated.
    const size_t have = PdTextLen(text, HINT_TEXT_CCH);
    for (size_t at = 0; n && at + n <= have;) {
        if (memcmp(text + at, conv, n * sizeof(WCHAR)) == 0 && (at + n == have || text[at + n] == '\r'))
            return;
        while (at < have && text[at] != '\n')
            at++;
        at++;
    }
    AppendTextLine(text, HINT_TEXT_CCH, conv);
}

namespace {

// The hint-area record of a dialog id: measured once for the process.
struct HINTAREA {
    LONG bMeasured;
    RECT rcIcon;
    RECT rcText;
};
static_assert(sizeof(HINTAREA) == HINTLIST_STATE_BYTES, "hint-area record");

LONG MapHintDlgId(LONG nDlgId)
{
    switch (nDlgId) {
    case HINTID_PROFILE_NAME:
    case HINTID_PROFILE_LISTS:
        return IDD_COLORPROFILEMANAGEMENT;
    case HINTID_CUSTOMPAPER:
        return IDD_CUSTOMPAPERSETTING;
    case HINTID_FORMMGR_LIST:
    case HINTID_FORMMGR_FILE: {
        const FEATURESET *fs = PdModule()->Model.pFeatureSet;
        return fs && fs->caps.nPrinterOverlay_MgrType == 2 ? IDD_OVERLAYFORMFILEMANAGEMENT_194 : IDD_OVERLAYFORMFILEMANAGEMENT;
    }
    default:
        return nDlgId;
    }
}

BOOL RowHasText(int nTable, LONG nRow)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    LPCWSTR p = LockMessageRow(pUi, nTable, (int)nRow);
    BOOL has = p && p[0];
    if (p)
        UnlockMessageTable(pUi, nTable);
    return has;
}

BOOL EditIsEmpty(HWND hDlg, int id)
{
    HWND h = GetDlgItem(hDlg, id);
    return !h || GetWindowTextLengthW(h) == 0;
}

// A field whose rule drops, while it is typed, what the field does not take
// says what it takes: the filter's text row (a hint row) of each edit field
// the window shows and lets the person type into.  Without the line the
// characters would go without a word.
void FieldRuleHints(HWND hDlg, WCHAR *text)
{
    for (HWND c = GetWindow(hDlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        WCHAR cls[16] = {0};
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        if ((style & (WS_VISIBLE | WS_DISABLED)) != WS_VISIBLE || !GetClassNameW(c, cls, 16) ||
            lstrcmpiW(cls, WSTR("Edit")) != 0)
            continue;
        const EDITRULE *r = FindEditRule(GetDlgCtrlID(c));
        if (r && r->typing.dwMode == ZPD_CHECK_FILTER && r->typing.dwText)
            AppendHintRow(text, (LONG)r->typing.dwText);
    }
}

// The page rule of a dialog id; TRUE when it added a line.
BOOL PageHintRule(HWND hDlg, const PAGECTX *pCtx, LONG nDlgId, WCHAR *text)
{
    const OEMDEV *p = GetPageOEMDev(pCtx);
    const SHEETWORK *w = GetPageWork(pCtx);
    const size_t before = PdTextLen(text, HINT_TEXT_CCH);
    switch (nDlgId) {
    case IDD_LAYOUTPAGE:
        if (p && p->nDuplex == 3)
            AppendHintRow(text, 75);
        break;
    case IDD_CONFIGUREPAGE_102:
    case IDD_CONFIGUREPAGE:
    case IDD_CONFIGUREPAGE_177:
        if (RowHasText(MSGTABLE_HINT, 304))
            AppendHintRow(text, 304);
        break;
    case IDD_OVERLAYPAGE:
        // The watermark these settings chose is no longer in the lists.
        if (p && w && !p->bWmk && (w->dwSheetBits & SHEETBIT_WMK_GONE))
            AppendHintRow(text, 491);
        // So is the overlay form they chose.
        if (p && w && !p->bOverlay && (w->dwSheetBits & SHEETBIT_FORM_GONE))
            AppendHintRow(text, 492);
        // A line of what is gone fills the hint area: the Overlay box's
        // own line waits until it is read and the box ticked again.
        if (PdTextLen(text, HINT_TEXT_CCH) != before)
            break;
        // The switch the page keeps from its Overlay box: 0 the box can be
        // ticked, 1 no overlay form is registered, 2 Create... is ticked,
        // 4 it is ticked but the chosen form's file cannot be opened; a
        // box the connection keeps off has its icon's tip instead.
        if (w && w->nOverlayHintSwitch == 0)
            AppendHintRow(text, 150);
        else if (w && w->nOverlayHintSwitch == 1)
            AppendHintRow(text, 151);
        else if (w && w->nOverlayHintSwitch == 2)
            AppendHintRow(text, 152);
        else if (w && w->nOverlayHintSwitch == 4)
            AppendHintRow(text, 490);
        break;
    case IDD_STAPLESETTING:
        // The position chosen here is printed only while the Finishing
        // page's box is ticked.
        if (p && !p->bStaple && p->nStapleMode != 0 && IsWindowEnabled(GetDlgItem(hDlg, IDC_STAPLE_POS)))
            AppendHintRow(text, 160);
        break;
    case IDD_PUNCHSETTING:
        if (p && !p->bPunch && p->nPunchNum != 0 && IsWindowEnabled(GetDlgItem(hDlg, IDC_HOLEPUNCH)))
            AppendHintRow(text, 161);
        break;
    case IDD_COVERPAGEPAGE_112:
        if (p && p->bNup && (p->bFrontCover || p->bBackCover))
            AppendHintRow(text, 130);
        break;
    case IDD_CUSTOMPAPERSETTING:
        if (w && w->CustomPaper.PaperCount > 0 && EditIsEmpty(hDlg, IDC_NAME_EDIT))
            AppendHintRow(text, 291);
        break;
    case IDD_USERSETTING:
        if (w && (w->dwSheetBits & SHEETBIT_USER_SECURE))
            AppendHintRow(text, 56);
        else if (w && (w->dwSheetBits & SHEETBIT_USER_BOX))
            AppendHintRow(text, 57);
        else
            AppendHintRow(text, 58);
        break;
    case IDD_USERDEFINEDPAPER: {
        const SHEETSTATE *s = pCtx ? (const SHEETSTATE *)pCtx->lParam : NULL;
        if ((!s || s->byLayout != 0) && RowHasText(MSGTABLE_HINT, 13))
            AppendHintRow(text, 13);
        break;
    }
    case IDD_EDITEASYSET:
        EditEasySetHint(hDlg, pCtx, text);
        break;
    case HINTID_CUSTOMPAPER:
        if (!w || w->CustomPaper.PaperCount < CUSTOMPAPER_MAX)
            AppendHintRow(text, 290);
        break;
    case HINTID_PROFILE_NAME:
        if (EditIsEmpty(hDlg, 1543))
            AppendHintRow(text, 202);
        break;
    case HINTID_PROFILE_LISTS:
        // The sheet's three profile lists: none yet, or some.
        if (w && w->nRgbProfiles == 0 && w->nSimProfiles == 0 && w->nDestProfiles == 0)
            AppendHintRow(text, 261);
        else
            AppendHintRow(text, 262);
        break;
    case HINTID_FORMMGR_LIST: {
        // The rows speak of the form files registered with the driver: its
        // own list (both layouts have it; only one has the device's).
        HWND lv = GetDlgItem(hDlg, IDC_DRIVER_FORM_LIST);
        if (!lv || SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) == 0)
            AppendHintRow(text, 200);
        else
            AppendHintRow(text, 201);
        break;
    }
    case HINTID_FORMMGR_FILE:
        if (EditIsEmpty(hDlg, IDC_EDIT_FILE_NAME))
            AppendHintRow(text, 202);
        break;
    default:
        break;
    }
    FieldRuleHints(hDlg, text);
    return PdTextLen(text, HINT_TEXT_CCH) > before;
}

void MeasureHintArea(HWND hDlg, HINTAREA *a)
{
    if (a->bMeasured)
        return;
    GetDlgItemRect(hDlg, IDC_HINTTEXT, &a->rcText);
    GetDlgItemRect(hDlg, IDC_HINTICON, &a->rcIcon);
    // The icon's place is at least the size of the hint picture.
    HMODULE img = PdModule()->pUi ? PdModule()->pUi->hImgRes : NULL;
    HBITMAP bmp = img ? (HBITMAP)LoadImageW(img, MAKEINTRESOURCEW(410), IMAGE_BITMAP, 0, 0, 0) : NULL;
    if (bmp) {
        BITMAP bm;
        if (GetObjectW(bmp, sizeof bm, &bm)) {
            LONG w = a->rcIcon.right - a->rcIcon.left, h = a->rcIcon.bottom - a->rcIcon.top;
            if (w < bm.bmWidth) {
                LONG cx = (a->rcIcon.left + a->rcIcon.right) / 2;
                a->rcIcon.left = cx - bm.bmWidth / 2;
                a->rcIcon.right = a->rcIcon.left + bm.bmWidth;
            }
            if (h < bm.bmHeight) {
                LONG cy = (a->rcIcon.top + a->rcIcon.bottom) / 2;
                a->rcIcon.top = cy - bm.bmHeight / 2;
                a->rcIcon.bottom = a->rcIcon.top + bm.bmHeight;
            }
        }
        DeleteObject(bmp);
    }
    a->bMeasured = 1;
}

void PlaceHintArea(HWND hDlg, LONG nMapped, BOOL bShow)
{
    // The dialog's own measure, taken before the area was first moved; the
    // table row of the id keeps the first one of the process.
    HINTAREA local;
    memset(&local, 0, sizeof local);
    HINTAREA *own = (HINTAREA *)GetDialogHintArea(hDlg);
    if (!own)
        own = &local;
    PAGEHINTROW *row = FindPageHintRow(PdModule()->pUi, nMapped);
    HINTAREA *shared = row && row->hState ? (HINTAREA *)GlobalLock(row->hState) : NULL;
    if (!own->bMeasured) {
        if (shared && shared->bMeasured)
            *own = *shared;
        else
            MeasureHintArea(hDlg, own);
    }
    if (shared) {
        if (!shared->bMeasured)
            *shared = *own;
        GlobalUnlock(row->hState);
    }
    const RECT ri = own->rcIcon, rt = own->rcText;
    HWND hIcon = GetDlgItem(hDlg, IDC_HINTICON), hText = GetDlgItem(hDlg, IDC_HINTTEXT);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (bShow) {
        if (hIcon)
            SetWindowPos(hIcon, NULL, ri.left, ri.top, ri.right - ri.left, ri.bottom - ri.top, flags);
        if (hText)
            SetWindowPos(hText, NULL, rt.left, rt.top, rt.right - rt.left, rt.bottom - rt.top, flags);
    } else {
        if (hIcon)
            SetWindowPos(hIcon, NULL, 0, 0, 0, 0, flags);
        if (hText)
            SetWindowPos(hText, NULL, 0, 0, 0, 0, flags);
    }
}

} // namespace

PAGEHINTROW *FindPageHintRow(PDUIMODEL *pUi, LONG nDlgId)
{
    if (!pUi || !nDlgId)
        return NULL;
    for (PAGEHINTROW *r = pUi->HintList; r->nTemplateId; r++)
        if (r->nTemplateId == nDlgId)
            return r;
    return NULL;
}

void ClearPageHints(PDUIMODEL *pUi)
{
    if (!pUi)
        return;
    for (PAGEHINTROW *r = pUi->HintList; r->nTemplateId; r++) {
        r->bActive = 0;
        r->nRows = 0;
    }
}

BOOL AddPageHint(PDUIMODEL *pUi, LONG nDlgId, LONG nHintRow)
{
    PAGEHINTROW *r = FindPageHintRow(pUi, nDlgId);
    if (!r || !r->hRows)
        return FALSE;
    LONG *rows = (LONG *)GlobalLock(r->hRows);
    if (!rows)
        return FALSE;
    BOOL added = FALSE;
    LONG i = 0;
    while (i < r->nRows && rows[i] != nHintRow)
        i++;
    if (i == r->nRows && r->nRows < HINT_ROWS_MAX) {
        rows[r->nRows++] = nHintRow;
        added = TRUE;
    }
    r->bActive = 1;
    GlobalUnlock(r->hRows);
    return added;
}

PDEXPORT LONG WINAPI DispHintControl(HWND hDlg, PAGECTX *pCtx, LONG nDlgId)
{
    if (!hDlg)
        return FALSE;
    WCHAR *text = (WCHAR *)LocalAlloc(LPTR, sizeof(WCHAR) * HINT_TEXT_CCH);
    if (!text)
        return FALSE;
    const BOOL own = PageHintRule(hDlg, pCtx, nDlgId, text);
    const LONG mapped = MapHintDlgId(nDlgId);
    PDUIMODEL *pUi = PdModule()->pUi;
    PAGEHINTROW *row = FindPageHintRow(pUi, mapped);
    BOOL shown = FALSE;
    if (row && row->bActive && row->hRows) {
        const LONG *rows = (const LONG *)GlobalLock(row->hRows);
        for (LONG i = 0; rows && i < row->nRows && rows[i] != 0; i++)
            AppendHintRow(text, rows[i]);
        if (rows)
            GlobalUnlock(row->hRows);
        shown = TRUE;
    } else if (own) {
        if (nDlgId == 132) {
            WCHAR extra[HINT_TEXT_CCH] = {0};
            AppendHintRow(extra, 55);
            SetDlgItemTextW(hDlg, IDC_HINTSTR, extra);
        }
        shown = TRUE;
    }
    PlaceHintArea(hDlg, mapped, shown);
    if (shown)
        SetDlgItemTextW(hDlg, IDC_HINTTEXT, text);
    LocalFree(text);
    return shown;
}
