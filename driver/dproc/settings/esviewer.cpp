/* The EasySet settings viewer. */
#include "settings/esviewer.h"
#include "model/helpers.h"
#include "model/uimodel.h"
#include "model/dmservices.h"
#include "zpd/zpdfile.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"

#include <commctrl.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

typedef std::u16string Text;

EASYSETLABEL *g_pLabels;
DWORD g_nLabels;

PDUIMODEL *Ui()
{
    return PdModule()->pUi;
}

const FEATURESET *Fs()
{
    return PdModule()->Model.pFeatureSet;
}

LONG Cap(size_t nOffset)
{
    const FEATURESET *fs = Fs();
    if (!fs)
        return 0;
    LONG v = 0;
    memcpy(&v, (const BYTE *)&fs->caps + nOffset, sizeof v);
    return v;
}
#define CAP(f) Cap(offsetof(FEATURECAPS, f))

Text Num(LONG v)
{
    char b[24];
    snprintf(b, sizeof b, "%ld", (long)v);
    return Text(b, b + strlen(b));
}

Text W(const WCHAR *p, size_t cchMax)
{
    Text t;
    for (size_t i = 0; i < cchMax && p[i]; i++)
        t += (char16_t)p[i];
    return t;
}

Text A(const CHAR *p, size_t cbMax)
{
    std::string s(p, strnlen(p, cbMax));
    WCHAR w[600] = {0};
    if (!s.empty())
        MultiByteToWideChar(CP_ACP, 0, s.c_str(), (int)s.size(), w, 599);
    return W(w, 599);
}

Text Label(LPCSTR key)
{
    WCHAR t[260];
    GetEasySetLabel(key, t);
    return W(t, 260);
}

/* The display name of the option row with that id in the list of a
 * keyword; empty when none. */
Text ListName(LPCSTR pszKeyword, LONG nId)
{
    PDUIMODEL *ui = Ui();
    for (const OPTLISTINDEX *x = ui ? ui->OptIndex : NULL; x && x->pszKeyword && x->pszKeyword[0]; x++) {
        if (!PdNameEqualI(x->pszKeyword, pszKeyword) || !x->pList || !x->cbRow)
            continue;
        for (const BYTE *r = x->pList; r[offsetof(OPTIONITEM, szKeyword)]; r += x->cbRow) {
            LONG id;
            memcpy(&id, r + offsetof(OPTIONITEM, nId), sizeof id);
            if (id != nId)
                continue;
            WCHAR name[49] = {0};
            UINT cch = OptionNameCch(x->cbRow);
            memcpy(name, r + 48, cch * sizeof(WCHAR));
            name[cch] = 0;
            return W(name, 48);
        }
        return Text();
    }
    return Text();
}

void SetSub(HWND hList, int nRow, int nSub, const Text &t)
{
    if (nRow < 0 || t.empty())
        return;
    LVITEMW it;
    memset(&it, 0, sizeof it);
    it.iSubItem = nSub;
    it.pszText = (LPWSTR)t.c_str();
    SendMessageW(hList, LVM_SETITEMTEXTW, (WPARAM)nRow, (LPARAM)&it);
}

struct Rows {
    HWND h;
    int n = 0;
    int Add(LPCSTR key, int indent, BOOL box = FALSE, LONG v = 0)
    {
        int r = InsertSettingRow(h, key, indent, box, v, n);
        if (r >= 0)
            n++;
        return r;
    }
    int AddText(const Text &text, int indent)
    {
        LVITEMW it;
        memset(&it, 0, sizeof it);
        it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
        it.iItem = n;
        it.pszText = (LPWSTR)text.c_str();
        it.iIndent = indent;
        int r = (int)SendMessageW(h, LVM_INSERTITEMW, 0, (LPARAM)&it);
        if (r >= 0)
            n++;
        return r;
    }
    void Sep()
    {
        if (InsertSeparatorRow(h, n) >= 0)
            n++;
    }
};

void Begin(HWND hList)
{
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
}

void End(HWND hList, BOOL bSeparators)
{
    AutoSizeListColumns(hList);
    if (bSeparators)
        FillSeparatorRows(hList);
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hList, NULL, TRUE);
}

Text PaperText(const OEMDEV &o, LONG nId, BOOL bOutput)
{
    LONG size[2] = {0, 0};
    Text name = ListName(bOutput ? "OutPaperSize" : "PaperSize", nId);
    if (name.empty())
        name = ListName("PaperSize", nId);
    BOOL user = nId == 256 || (nId & 0x1000) || (nId >= 512 && nId <= 522);
    if (!user)
        return name;
    GetPaperDimension(&PdModule()->Model, &o, nId, bOutput, size, NULL);
    WCHAR w[32], l[32];
    FormatTrimmedDecimal(size[0], 10, w, 32);
    FormatTrimmedDecimal(size[1], 10, l, 32);
    return name + u" (" + W(w, 32) + u"x" + W(l, 32) + u"mm)";
}

} // namespace

void FormatTrimmedDecimal(LONG nValue, LONG nScale, WCHAR *pszOut, int cchOut)
{
    if (!pszOut || cchOut <= 0)
        return;
    if (nScale <= 0)
        nScale = 1;
    char b[40];
    long long v = nValue, whole = v / nScale, frac = v % nScale;
    if (frac < 0)
        frac = -frac;
    int digits = 0;
    for (LONG s = nScale; s > 1; s /= 10)
        digits++;
    if (frac == 0 || digits == 0) {
        snprintf(b, sizeof b, "%s%lld", v < 0 && whole == 0 ? "-" : "", whole);
    } else {
        char f[24] = {0};
        for (int i = digits - 1; i >= 0; i--) {
            f[i] = (char)('0' + frac % 10);
            frac /= 10;
        }
        for (int i = digits - 1; i > 0 && f[i] == '0'; i--)
            f[i] = 0;
        snprintf(b, sizeof b, "%s%lld.%s", v < 0 && whole == 0 ? "-" : "", whole, f);
    }
    int i = 0;
    for (; i < cchOut - 1 && b[i]; i++)
        pszOut[i] = (WCHAR)b[i];
    pszOut[i] = 0;
}

void FreeEasySetLabels(void)
{
    if (g_pLabels)
        GlobalFree(g_pLabels);
    g_pLabels = NULL;
    g_nLabels = 0;
}

void LoadEasySetLabelsFrom(ZPDFILE *pDesc)
{
    FreeEasySetLabels();
    ZPDSECT s;
    if (!pDesc || !OpenZpdSection(pDesc, "Easy_ShowSetting", &s) || !s.idx.dwCount)
        return;
    DWORD n = s.idx.dwCount > 4096 ? 4096 : s.idx.dwCount;
    g_pLabels = (EASYSETLABEL *)GlobalAlloc(GPTR, (SIZE_T)n * sizeof(EASYSETLABEL));
    if (!g_pLabels)
        return;
    WalkZpdSection(pDesc, "Easy_ShowSetting", 260, [&](const ZPDENTRY &e, const char *key) {
        if (g_nLabels >= n)
            return FALSE;
        EASYSETLABEL &l = g_pLabels[g_nLabels++];
        for (int i = 0; i < 259 && key[i]; i++)
            l.szKey[i] = key[i];
        if (e.dwText)
            ReadZpdStringW(pDesc, e.dwText, l.szText, 260);
        l.szText[259] = 0;
        return TRUE;
    });
}

void LoadEasySetLabels(void)
{
    ZPDFILE *f = OpenModuleZpdFile(PdModuleHandle(), WSTR("PDDEVDEP.ZPD"));
    LoadEasySetLabelsFrom(f);
    if (f)
        CloseZpdFile(f);
}

void GetEasySetLabel(LPCSTR pszKey, WCHAR szOut[260])
{
    memset(szOut, 0, 260 * sizeof(WCHAR));
    for (DWORD i = 0; pszKey && i < g_nLabels; i++)
        if (PdNameEqualI(g_pLabels[i].szKey, pszKey)) {
            memcpy(szOut, g_pLabels[i].szText, 259 * sizeof(WCHAR));
            return;
        }
}

void InitSettingTabs(HWND hTab)
{
    struct TabRow {
        int nTable;
        const char *pszKey;
    } rows[] = {{CTRLTEXT_BASIC, "Prop_Basic"},         {CTRLTEXT_LAYOUT, "Prop_Layout"},
                {CTRLTEXT_FINISHING, "Prop_Finisher"},   {CTRLTEXT_COVERPAGE, "Prop_CoverPage"},
                {CTRLTEXT_WATERMARKSFORMS, "Prop_WatermarksForms"}, {CTRLTEXT_QUALITY, "Prop_Quality"},
                {CTRLTEXT_OTHER, "Prop_Other"}};
    PDUIMODEL *ui = Ui();
    for (int i = 0; i < 7; i++) {
        WCHAR text[64] = {0};
        for (const CTRLTEXTTABLE *r = ui ? ui->pCtrlText[rows[i].nTable] : NULL; r && r->szKey[0]; r++)
            if (PdNameEqualI(r->szKey, rows[i].pszKey)) {
                // The mnemonic marks go: "&&" is one "&".
                int o = 0;
                for (int k = 0; r->szText[k] && o < 63; k++) {
                    if (r->szText[k] == u'&' && r->szText[k + 1])
                        k++;
                    text[o++] = r->szText[k];
                }
                break;
            }
        TCITEMW it;
        memset(&it, 0, sizeof it);
        it.mask = TCIF_TEXT | TCIF_PARAM;
        it.pszText = text;
        it.lParam = i + 1;
        SendMessageW(hTab, TCM_INSERTITEMW, (WPARAM)i, (LPARAM)&it);
    }
}

void InitSettingListColumns(HWND hList)
{
    PDUIMODEL *ui = Ui();
    const char *keys[3] = {"EditEasy_Control", "EditEasy_Value1", "EditEasy_Value2"};
    RECT rc = {0, 0, 0, 0};
    GetClientRect(hList, &rc);
    int widths[3] = {150, 100, (int)(rc.right - 250 > 0 ? rc.right - 250 : 0)};
    for (int c = 0; c < 3; c++) {
        WCHAR text[64] = {0};
        for (const CTRLTEXTTABLE *r = ui ? ui->pCtrlText[CTRLTEXT_EDITEASYSET] : NULL; r && r->szKey[0]; r++)
            if (PdNameEqualI(r->szKey, keys[c])) {
                memcpy(text, r->szText, 63 * sizeof(WCHAR));
                break;
            }
        LVCOLUMNW col;
        memset(&col, 0, sizeof col);
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.pszText = text;
        col.cx = widths[c];
        SendMessageW(hList, LVM_INSERTCOLUMNW, (WPARAM)c, (LPARAM)&col);
    }
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)-1, LVS_EX_FULLROWSELECT);
    HIMAGELIST il = CreateCheckImageList();
    if (il)
        SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)il);
}

int InsertSettingRow(HWND hList, LPCSTR pszKey, int nIndent, BOOL bHasBox, LONG nBox, int nRow)
{
    WCHAR text[260];
    GetEasySetLabel(pszKey, text);
    LVITEMW it;
    memset(&it, 0, sizeof it);
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
    it.iItem = nRow;
    it.pszText = text;
    it.iImage = bHasBox ? (nBox ? 2 : 1) : 0;
    it.iIndent = nIndent;
    return (int)SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&it);
}

int InsertSeparatorRow(HWND hList, int nRow)
{
    WCHAR empty[1] = {0};
    LVITEMW it;
    memset(&it, 0, sizeof it);
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
    it.iItem = nRow;
    it.pszText = empty;
    it.lParam = 1;
    return (int)SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&it);
}

void FillSeparatorRows(HWND hList)
{
    const int rows = (int)SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0);
    std::vector<int> seps;
    for (int r = 0; r < rows; r++) {
        LVITEMW it;
        memset(&it, 0, sizeof it);
        it.mask = LVIF_PARAM;
        it.iItem = r;
        if (SendMessageW(hList, LVM_GETITEMW, 0, (LPARAM)&it) && it.lParam == 1)
            seps.push_back(r);
    }
    if (seps.empty())
        return;
    WCHAR dashes[61];
    for (int i = 0; i < 60; i++)
        dashes[i] = u'-';
    dashes[60] = 0;
    for (int c = 0; c < 3; c++) {
        BOOL used = FALSE;
        for (int r = 0; r < rows && !used; r++) {
            WCHAR t[8] = {0};
            LVITEMW it;
            memset(&it, 0, sizeof it);
            it.iSubItem = c;
            it.pszText = t;
            it.cchTextMax = 8;
            if (SendMessageW(hList, LVM_GETITEMTEXTW, (WPARAM)r, (LPARAM)&it) > 0 && t[0])
                used = TRUE;
        }
        if (!used)
            continue;
        for (int r : seps) {
            LVITEMW it;
            memset(&it, 0, sizeof it);
            it.iSubItem = c;
            it.pszText = dashes;
            SendMessageW(hList, LVM_SETITEMTEXTW, (WPARAM)r, (LPARAM)&it);
        }
    }
}

void AutoSizeListColumns(HWND hList)
{
    for (int c = 0;; c++) {
        LVCOLUMNW col;
        memset(&col, 0, sizeof col);
        col.mask = LVCF_WIDTH;
        if (!SendMessageW(hList, LVM_GETCOLUMNW, (WPARAM)c, (LPARAM)&col))
            break;
        SendMessageW(hList, LVM_SETCOLUMNWIDTH, (WPARAM)c, LVSCW_AUTOSIZE_USEHEADER);
    }
}

void FillBasicTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    int r = rows.Add("ES_Orientation", 0);
    SetSub(hList, r, 1, Label(o.nOrientation == OEMDEV_ORIENT_PORTRAIT ? "ES_Portrait" : "ES_Landscape"));
    r = rows.Add("ES_PaperSize", 0);
    SetSub(hList, r, 1, PaperText(o, o.nPaperSize, FALSE));
    r = rows.Add("ES_OutPaperSize", 0);
    SetSub(hList, r, 1, PaperText(o, o.nOutPaperSize, TRUE));
    // The zoom row's own text is a format of the zoom range.
    const FEATURESET *fs = Fs();
    LONG zmin = fs && fs->nZoomMin ? fs->nZoomMin : 25, zmax = fs && fs->nZoomMax ? fs->nZoomMax : 400;
    Text zoom = Label("ES_Zoom");
    for (LONG v : {zmin, zmax}) {
        size_t at = zoom.find(u"%d");
        if (at != Text::npos)
            zoom.replace(at, 2, Num(v));
    }
    for (size_t at = zoom.find(u"%%"); at != Text::npos; at = zoom.find(u"%%", at + 1))
        zoom.erase(at, 1);
    r = rows.AddText(zoom, 0);
    SetSub(hList, r, 1, Label(o.bScaleAuto ? "ES_ZoomAuto" : "ES_ZoomManual"));
    SetSub(hList, r, 2, Num(o.nScale) + u"%");
    r = rows.Add("ES_InTray", 0);
    SetSub(hList, r, 1, ListName("InTray", o.nDefaultSource));
    r = rows.Add("ES_MediaType", 0);
    SetSub(hList, r, 1, ListName("MediaType", o.nMediaType));
    r = rows.Add("ES_Copies", 0);
    SetSub(hList, r, 1, Num((WORD)o.nCopies));
    rows.Add("ES_Collate", 0, TRUE, o.bCollate);
    if (CAP(bJobOffset))
        rows.Add("ES_JobOffset", 0, TRUE, o.bJobOffset);
    if (CAP(bPaperOption1))
        rows.Add("ES_PaperOption1", 0, TRUE, o.bPaperOption1);
    if (CAP(bPaperOption2))
        rows.Add("ES_PaperOption2", 0, TRUE, o.bPaperOption2);
    End(hList, FALSE);
}

void FillQualityTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    int r = rows.Add("ES_Resolution", 0);
    SetSub(hList, r, 1, ListName("Resolution", o.byResolution));
    rows.Add("ES_FontSetting", 0);
    rows.Add("ES_FontSubstitute", 1, TRUE, o.nTTFont == 0);
    rows.Add("ES_FontSubTable", 1);
    const int n = o.SubFontEntryNum < OEMDEV_SUBST_ROWS ? o.SubFontEntryNum : OEMDEV_SUBST_ROWS;
    for (int i = 0; i < n; i++) {
        r = rows.AddText(A(o.SubTTFontName[i], OEMDEV_FONTNAME_BYTES), 2);
        SetSub(hList, r, 1, A(o.SubPrnFontName[i], OEMDEV_FONTNAME_BYTES));
    }
    End(hList, TRUE);
}

void FillWatermarksFormsTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    const WMARKINFO &w = o.WmkInfo;
    Rows rows{hList};
    int r = rows.Add("ES_Watermark", 0, TRUE, o.bWmk);
    if (o.bWmk)
        SetSub(hList, r, 1, W(w.szWmkTitle, 32));
    else if (b->pWmOrder && o.wWmkListPos < b->nWmOrderCount)
        SetSub(hList, r, 1, W(b->pWmOrder[o.wWmkListPos].szName, 32));
    if (o.bWmk) {
        r = rows.Add("ES_WM_String", 1);
        SetSub(hList, r, 1, W(w.szWmkStr, 129));
        r = rows.Add("ES_WM_Font", 1);
        SetSub(hList, r, 1, W(w.szFontName, 32));
        r = rows.Add("ES_WM_Style", 1);
        SetSub(hList, r, 1, ListName("WM_Style", w.nStyle));
        r = rows.Add("ES_WM_TextDensity", 1);
        SetSub(hList, r, 1, Num(255 - (LONG)(w.crColor & 0xFF)));
        r = rows.Add("ES_WM_Size", 1);
        SetSub(hList, r, 1, Num(w.wSize));
        r = rows.Add("ES_WM_Box", 1);
        SetSub(hList, r, 1, ListName("WM_Box", w.wFrame));
        rows.Add("ES_WM_Position", 1);
        r = rows.Add("ES_WM_Pos_X", 2);
        SetSub(hList, r, 1, Num(w.ptWmkPos.x));
        r = rows.Add("ES_WM_Pos_Y", 2);
        SetSub(hList, r, 1, Num(w.ptWmkPos.y));
        r = rows.Add("ES_WM_Angle", 1);
        SetSub(hList, r, 1, Num(w.nAngle));
        rows.Add("ES_WM_Transparent", 1, TRUE, w.bBkGrnd);
        rows.Add("ES_WM_FirstPage", 1, TRUE, w.bFstPg);
        rows.Add("ES_WM_Repeat", 1, TRUE, w.bMultiStamp);
    }
    if (CAP(bCopyProtect)) {
        rows.Add("ES_CopyProtect", 0, TRUE, o.bCopyProtect);
        rows.Add("ES_CPE_PrintItem", 1);
        if (CAP(nCopyProtect_DlgType) == 1) {
            r = rows.Add("ES_CPE_DistributionNumber", 3, TRUE, o.bDistributionNumber);
            SetSub(hList, r, 1, Label("ES_CPE_StartNumber"));
            char num[24];
            snprintf(num, sizeof num, o.bDigit ? "%ld" : "%08ld", (long)o.dwStartNumber);
            SetSub(hList, r, 2, Text(num, num + strlen(num)));
        }
    }
    rows.Sep();
    rows.Add("ES_WMList", 0);
    for (DWORD i = 0; b->pWmOrder && i < b->nWmOrderCount; i++) {
        const WMORDER &e = b->pWmOrder[i];
        r = rows.AddText(W(e.szName, 32), 1);
        const WMARKINFO *list = e.bPublic ? b->pWmPublic : b->pWmPrivate;
        DWORD n = e.bPublic ? b->nWmPublicCount : b->nWmPrivateCount;
        for (DWORD k = 0; list && k < n; k++)
            if (IsWMarkOrderMatch(&e, &list[k])) {
                SetSub(hList, r, 1, W(list[k].szWmkStr, 129));
                break;
            }
        if (e.bPublic)
            SetSub(hList, r, 2, Label("ES_WM_Sharing"));
    }
    rows.Sep();
    rows.Add("ES_OvlList", 0);
    for (DWORD i = 0; b->pFormList && i < b->nFormCount; i++) {
        const FORMENTRY &f = b->pFormList[i];
        if (b->bSoftOverlay) {
            Text path = W(f.szPath, 520);
            size_t slash = path.find_last_of(u"\\/");
            rows.AddText(slash == Text::npos ? path : path.substr(slash + 1), 1);
        } else {
            r = rows.AddText(A(f.Prn.szFname, 41), 1);
            SetSub(hList, r, 1, A(f.Prn.szFormName, 64));
            SetSub(hList, r, 2, ListName("OvlForm_Location", f.Prn.nFormNumber));
        }
    }
    End(hList, TRUE);
}

void ShowEasySetSettingTab(HWND hDlg, const PAGECTX *pCtx, const SETTINGBUNDLE *pBundle)
{
    HWND hList = GetDlgItem(hDlg, IDC_LISTVIEW_1916);
    HWND hTab = GetDlgItem(hDlg, IDC_TAB_1915);
    if (!hList)
        return;
    if (!pBundle || !pBundle->pOEMDev) {
        // No stale rows of another preset.
        SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
        return;
    }
    int sel = (int)SendMessageW(hTab, TCM_GETCURSEL, 0, 0);
    TCITEMW it;
    memset(&it, 0, sizeof it);
    it.mask = TCIF_PARAM;
    LPARAM param = 1;
    if (sel >= 0 && SendMessageW(hTab, TCM_GETITEMW, (WPARAM)sel, (LPARAM)&it))
        param = it.lParam;
    switch (param) {
    case 1:
        FillBasicTab(pCtx, hList, pBundle);
        break;
    case 5:
        FillWatermarksFormsTab(pCtx, hList, pBundle);
        break;
    case 6:
        FillQualityTab(pCtx, hList, pBundle);
        break;
    default:
        // The rows of the other pages are not listed yet: an empty list.
        SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
        break;
    }
}
