// Common helpers of PDUIPROC.
#include "pdbase.h"
#include "feature/localepaper.h"
#include "model/helpers.h"
#include "model/jobfacts.h"
#include "model/uistart.h"
#include "model/uitexts.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "drawitem.h"
#include "pdtext.h"
#include <string.h>
#include "res/pdresid.h"

namespace {

LONG StrToFixed(const WCHAR *p, int nFraction, LONG nScale)
{
    if (!p)
        return 0;
    while (*p == ' ')
        p++;
    BOOL neg = FALSE;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    long long whole = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (whole < 0x7FFFFFFF)
            whole = whole * 10 + (*p - '0');
    long long frac = 0;
    if (*p == '.') {
        p++;
        // Each position counts; a terminator stops the reading, not the
        // counting.
        for (int i = 0; i < nFraction; i++) {
            frac *= 10;
            if (*p >= '0' && *p <= '9')
                frac += *p - '0';
            if (*p)
                p++;
        }
    }
    long long v = whole * nScale + frac;
    if (v > 0x7FFFFFFF)
        v = 0x7FFFFFFF;
    return (LONG)(neg ? -v : v);
}

WCHAR *FixedToStr(LONG nValue, int nDigits, LONG nScale, WCHAR *pszOut, int cchMax)
{
    if (!pszOut || cchMax <= 0)
        return pszOut;
    long long m = nValue < 0 ? -(long long)nValue : nValue;
    WCHAR fmt[16], text[48];
    wsprintfW(fmt, nValue < 0 ? WSTR("-%%d.%%0%dd") : WSTR("%%d.%%0%dd"), nDigits);
    wsprintfW(text, fmt, (int)(m / nScale), (int)(m % nScale));
    lstrcpynW(pszOut, text, cchMax);
    return pszOut;
}

// The language-tag table, searched in order; ids compare whole.
const struct {
    LONG id;
    const WCHAR *tag;
} kLangTags[] = {
    {0x0009, WSTR("EN")},    {0x0409, WSTR("EN-US")}, {0x0809, WSTR("EN-GB")}, {0x000c, WSTR("FR")},
    {0x0007, WSTR("DE")},    {0x0010, WSTR("IT")},    {0x000a, WSTR("ES")},    {0x0011, WSTR("JA")},
    {0x0804, WSTR("ZH-CN")}, {0x0404, WSTR("ZH-TW")}, {0x0012, WSTR("KO")},    {0x0005, WSTR("CS")},
    {0x000d, WSTR("HE")},    {0x000e, WSTR("HU")},    {0x0015, WSTR("PL")},    {0x0016, WSTR("PT")},
    {0x0019, WSTR("RU")},    {0x001b, WSTR("SK")},    {0x0001, WSTR("AR")},    {0x0006, WSTR("DA")},
    {0x001d, WSTR("SV")},    {0x000b, WSTR("FI")},    {0x0014, WSTR("NO")},    {0x0013, WSTR("NL")},
    {0x0018, WSTR("RO")},    {0x001f, WSTR("TR")},    {0x0008, WSTR("EL")},    {0x0027, WSTR("LT")},
    {0x0025, WSTR("ET")},    {0x0026, WSTR("LV")},    {0x0024, WSTR("SL")},    {0x0022, WSTR("UK")},
    {0x001a, WSTR("HR")},    {0x003e, WSTR("MS")},    {0x0021, WSTR("ID")},    {0x001e, WSTR("TH")},
    {0x002a, WSTR("VI")},    {0x0020, WSTR("UR")},    {0x0039, WSTR("HI")},    {0x0050, WSTR("MN")},
    {0x0036, WSTR("AF")},    {0x0003, WSTR("CA")},    {0x0029, WSTR("FA")},    {0x0023, WSTR("BE")},
    {0x0002, WSTR("BG")},    {0x003a, WSTR("MT")},
};

// Whether a message row's conversions all take what is passed: numbers
// (d, i, u, x, X, c) or texts (s, S), at most four of them; a literal '%'
// is "%%".  Anything else and the row is shown as it stands.
BOOL FormatTakes(const WCHAR *p, BOOL bTexts)
{
    return bTexts ? FormatTakesOnly(p, "hlw", "sS", "") : FormatTakesOnly(p, "hlw", "diuxX", "c");
}

// wsprintfW writes at most 1,024 characters and the terminator.

int ShowMessage(HWND hOwner, int nCaptionRow, int nTextRow, int nExtraRow, UINT uType, BOOL bTexts, DWORD a,
                DWORD b, const void *pa, const WCHAR *pb)
{
    PDUIMODEL *ui = PdModule()->pUi;
    WCHAR *caption = (WCHAR *)GlobalAlloc(GPTR, MSGTABLE_ROW_CCH * sizeof(WCHAR));
    WCHAR *format = (WCHAR *)GlobalAlloc(GPTR, MSGTABLE_ROW_CCH * sizeof(WCHAR));
    WCHAR *text = (WCHAR *)GlobalAlloc(GPTR, IDC_NUP * sizeof(WCHAR));
    int result = IDCANCEL;
    if (caption && format && text) {
        LoadMsgStringOf(ui, nCaptionRow, caption, MSGTABLE_ROW_CCH);
        LoadMsgStringOf(ui, nTextRow, format, MSGTABLE_ROW_CCH);
        if (nExtraRow > 0) {
            size_t n = PdTextLen(format, MSGTABLE_ROW_CCH);
            LoadMsgStringOf(ui, nExtraRow, format + n, MSGTABLE_ROW_CCH - n);
        }
        if (!FormatTakes(format, bTexts))
            PdCopyText(text, IDC_NUP, format);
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

namespace {

BOOL IsOneOf(WCHAR c, const char *pszSet)
{
    for (; *pszSet; pszSet++)
        if (c == (WCHAR)(unsigned char)*pszSet)
            return TRUE;
    return FALSE;
}

} // namespace

BOOL FormatTakesOnly(const WCHAR *p, const char *pszSizes, const char *pszTypes, const char *pszUnsizedTypes)
{
    int n = 0;
    while (*p) {
        if (*p++ != '%')
            continue;
        if (*p == '%') {
            p++;
            continue;
        }
        while (*p == '-' || *p == '0' || *p == '#')
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9')
                p++;
        }
        BOOL sized = IsOneOf(*p, pszSizes);
        if (sized)
            p++;
        WCHAR t = *p;
        if (!t)
            return FALSE;
        p++;
        BOOL ok = IsOneOf(t, pszTypes) || (!sized && IsOneOf(t, pszUnsizedTypes));
        if (!ok || ++n > 4)
            return FALSE;
    }
    return TRUE;
}

LONG StrToFixed2(const WCHAR *pszText)
{
    return StrToFixed(pszText, 2, 100);
}

LONG StrToFixed3(const WCHAR *pszText)
{
    return StrToFixed(pszText, 3, 1000);
}

WCHAR *Fixed1ToStr(LONG nValue, WCHAR *pszOut, int cchMax)
{
    return FixedToStr(nValue, 1, 10, pszOut, cchMax);
}

WCHAR *Fixed2ToStr(LONG nValue, WCHAR *pszOut, int cchMax)
{
    return FixedToStr(nValue, 2, 100, pszOut, cchMax);
}

WCHAR *Fixed3ToStr(LONG nValue, WCHAR *pszOut, int cchMax)
{
    return FixedToStr(nValue, 3, 1000, pszOut, cchMax);
}

int GetMaxDigits(int a, int b)
{
    WCHAR ta[16], tb[16];
    int na = wsprintfW(ta, WSTR("%d"), a), nb = wsprintfW(tb, WSTR("%d"), b);
    return na > nb ? na : nb;
}

int CutNumericText(WCHAR *pszText, BOOL bAllowMinus, BOOL bAllowPoint)
{
    if (!pszText)
        return 0;
    int i = 0;
    for (; pszText[i]; i++) {
        WCHAR c = pszText[i];
        if (!((c >= '0' && c <= '9') || (bAllowMinus && c == '-') || (bAllowPoint && c == '.')))
            break;
    }
    pszText[i] = 0;
    return i;
}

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

WCHAR *LocalStrDup(const WCHAR *s)
{
    if (!s)
        return NULL;
    size_t n = PdTextLen(s, 0x3FFFFFFF);
    WCHAR *copy = (WCHAR *)LocalAlloc(LPTR, (n + 2) * sizeof(WCHAR));
    if (copy)
        memcpy(copy, s, n * sizeof(WCHAR));
    return copy;
}

WCHAR *LocalStrCat(WCHAR *s1, const WCHAR *s2)
{
    if (!s1 || !s2)
        return NULL;
    size_t n1 = PdTextLen(s1, 0x3FFFFFFF), n2 = PdTextLen(s2, 0x3FFFFFFF);
    WCHAR *out = (WCHAR *)LocalAlloc(LPTR, (n1 + n2 + 2) * sizeof(WCHAR));
    if (out) {
        memcpy(out, s1, n1 * sizeof(WCHAR));
        memcpy(out + n1, s2, n2 * sizeof(WCHAR));
    }
    LocalFree(s1);
    return out;
}

void SplitAtComma(const WCHAR *pszText, WCHAR *pszOut1, void *pReserved, WCHAR *pszOut2)
{
    (void)pReserved;
    if (pszOut1)
        memset(pszOut1, 0, 260 * sizeof(WCHAR));
    if (pszOut2)
        memset(pszOut2, 0, 96 * sizeof(WCHAR));
    if (!pszText)
        return;
    const WCHAR *comma = pszText;
    while (*comma && *comma != ',')
        comma++;
    if (!*comma)
        return;
    if (pszOut1)
        PdCopyText(pszOut1, 260, pszText, (size_t)(comma - pszText));
    if (pszOut2)
        PdCopyText(pszOut2, 96, comma + 1);
}

BOOL IsWMarkOrderMatch(const WMORDER *pEntry, const WMARKINFO *pWmk)
{
    if (!pEntry || !pWmk)
        return FALSE;
    BOOL keyE = pEntry->szKey[0] != 0, keyW = pWmk->szKey[0] != 0;
    if (keyE && keyW)
        return strncmp(pEntry->szKey, pWmk->szKey, sizeof pEntry->szKey) == 0;
    if (keyE || keyW)
        return FALSE;
    size_t n = PdTextLen(pEntry->szName, 32), m = PdTextLen(pWmk->szWmkTitle, 32);
    return n == m && memcmp(pEntry->szName, pWmk->szWmkTitle, n * sizeof(WCHAR)) == 0;
}

namespace {

// A watermark is drawn scaled and turned: only a face the display can scale
// counts (a raster face does not).
int CALLBACK FaceFound(const LOGFONTW *, const TEXTMETRICW *, DWORD dwType, LPARAM lParam)
{
    if (dwType & RASTER_FONTTYPE)
        return 1;
    *(BOOL *)lParam = TRUE;
    return 0;
}

template <size_t N> bool SameText(const WCHAR (&a)[N], const WCHAR (&b)[N])
{
    size_t n = PdTextLen(a, N), m = PdTextLen(b, N);
    return n == m && memcmp(a, b, n * sizeof(WCHAR)) == 0;
}

// The fields by which a watermark is recognised in the lists (the
// background, first-page and multi-stamp flags are not among them).
bool SameWatermark(const WMARKINFO &a, const WMARKINFO &b)
{
    return strncmp(a.szKey, b.szKey, sizeof a.szKey) == 0 && SameText(a.szWmkTitle, b.szWmkTitle) &&
           SameText(a.szWmkStr, b.szWmkStr) && SameText(a.szFontName, b.szFontName) && a.nStyle == b.nStyle &&
           a.wSize == b.wSize && a.crColor == b.crColor && a.nAngle == b.nAngle &&
           memcmp(&a.ptWmkPos, &b.ptWmkPos, sizeof a.ptWmkPos) == 0 &&
           memcmp(&a.ptStrPOS, &b.ptStrPOS, sizeof a.ptStrPOS) == 0 && a.wFrame == b.wFrame;
}

// The list an order entry points into.
const WMARKINFO *ListOf(const WMARKLISTS *l, const WMORDER &e, int *pn)
{
    *pn = e.bPublic ? l->nPublic : l->nPrivate;
    const WMARKINFO *list = e.bPublic ? l->pPublic : l->pPrivate;
    if (!list || *pn < 0)
        *pn = 0;
    return list;
}

} // namespace

void CheckWMarkFont(WMARKINFO *pWmk)
{
    if (!pWmk)
        return;
    BOOL found = FALSE;
    // The record is packed: its name may lie at an odd address.
    WCHAR face[32];
    memcpy(face, pWmk->szFontName, sizeof face);
    size_t n = PdTextLen(face, 32);
    HDC dc = n ? CreateDCW(WSTR("DISPLAY"), NULL, NULL, NULL) : NULL;
    if (dc) {
        LOGFONTW lf;
        memset(&lf, 0, sizeof lf);
        lf.lfCharSet = DEFAULT_CHARSET;
        memcpy(lf.lfFaceName, face, (n < LF_FACESIZE ? n : LF_FACESIZE - 1) * sizeof(WCHAR));
        EnumFontFamiliesExW(dc, &lf, (FONTENUMPROCW)FaceFound, (LPARAM)&found, 0);
        DeleteDC(dc);
    }
    if (!found) {
        memset(pWmk->szFontName, 0, sizeof pWmk->szFontName);
        memcpy(pWmk->szFontName, WSTR("Arial"), 5 * sizeof(WCHAR));
    }
}

void SyncWMarkInfoLists(OEMDEV *poem, const WMARKLISTS *l)
{
    if (!poem || !l || !l->pOrder || l->nOrder <= 0)
        return;
    // The records are byte-packed and lie anywhere in their lists: each is
    // looked at through an aligned copy.
    alignas(8) WMORDER entry;
    alignas(8) WMARKINFO theirs;
    if (poem->bWmk) {
        alignas(8) WMARKINFO mine;
        memcpy(&mine, &poem->WmkInfo, sizeof mine);
        CheckWMarkFont(&mine);
        for (int i = 0; i < l->nOrder; i++) {
            memcpy(&entry, &l->pOrder[i], sizeof entry);
            int n;
            const WMARKINFO *list = ListOf(l, entry, &n);
            for (int j = 0; j < n; j++) {
                memcpy(&theirs, &list[j], sizeof theirs);
                if (!IsWMarkOrderMatch(&entry, &theirs))
                    continue;
                CheckWMarkFont(&theirs);
                if (SameWatermark(mine, theirs)) {
                    poem->wWmkListPos = (WORD)i;
                    memcpy(&poem->WmkInfo, &mine, sizeof mine);
                    return;
                }
            }
        }
    }
    int c = poem->wWmkListPos < l->nOrder ? poem->wWmkListPos : 0;
    memcpy(&entry, &l->pOrder[c], sizeof entry);
    int n;
    const WMARKINFO *list = ListOf(l, entry, &n);
    for (int j = 0; j < n; j++) {
        memcpy(&theirs, &list[j], sizeof theirs);
        if (IsWMarkOrderMatch(&entry, &theirs)) {
            CheckWMarkFont(&theirs);
            memcpy(&poem->WmkInfo, &theirs, sizeof theirs);
            break;
        }
    }
    poem->wWmkListPos = (WORD)c;
}

void SetWMarkOrderEntry(WMORDER *pEntry, const WMARKINFO *pWmk, BOOL bPublic)
{
    if (!pEntry || !pWmk)
        return;
    pEntry->bPublic = bPublic ? 1 : 0;
    memcpy(pEntry->szKey, pWmk->szKey, sizeof pEntry->szKey);
    memcpy(pEntry->szName, pWmk->szWmkTitle, sizeof pEntry->szName);
}

BOOL HasPrinterAdminAccess(const WCHAR *pszPrinter)
{
    HANDLE h = NULL;
    PRINTER_DEFAULTSW def = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
    if (!pszPrinter || !OpenPrinterW((LPWSTR)pszPrinter, &h, &def))
        return FALSE;
    ClosePrinter(h);
    return TRUE;
}

const WCHAR *GetPrnDriverName(HANDLE hPrinter)
{
    // One buffer per thread: callers on other threads never see it change.
    static thread_local WCHAR name[PRN_DRIVER_NAME_CCH];
    if (!QueryPrnDriverName(hPrinter, name))
        name[0] = 0;
    return name;
}

const WCHAR *FindLangTag(LONG nLangId)
{
    for (const auto &t : kLangTags)
        if (t.id == nLangId)
            return t.tag;
    return NULL;
}

const WCHAR *GetUILangTag(void)
{
    static thread_local WCHAR tag[64];
    PFEATURESET fs = PdModule()->Model.pFeatureSet;
    LONG id = fs ? fs->nCountry : 0;
    const WCHAR *known = FindLangTag(id);
    if (known) {
        PdCopyText(tag, 64, known);
    } else {
        wsprintfW(tag, WSTR("%04x"), (unsigned)id);
        for (WCHAR *c = tag; *c; c++)
            if (*c >= 'a' && *c <= 'z')
                *c = (WCHAR)(*c - 'a' + 'A');
    }
    return tag;
}

PDEXPORT UINT WINAPI Prc_GetDefaultInPaperKey(CHAR *pszDst, UINT cbSize)
{
    CHAR key[32];
    GetLocaleDefaultPaperKey(JobPaperFeatureSet(), key, sizeof key);
    UINT need = (UINT)strlen(key) + 1;
    if (pszDst && cbSize) {
        strncpy(pszDst, key, cbSize);
        pszDst[cbSize - 1] = 0;
    }
    return need;
}

PDEXPORT void WINAPI GetCompanyName(WCHAR *pszDst, UINT cchCount)
{
    if (!pszDst || !cchCount)
        return;
    memset(pszDst, 0, cchCount * sizeof(WCHAR));
    PdCopyText(pszDst, cchCount, JobMakerName(), PDMODEL_MAKER_CCH);
}

void LoadMsgStringOf(PDUIMODEL *pUi, int nRow, WCHAR *pszOut, size_t cchCount)
{
    if (!pszOut || !cchCount)
        return;
    memset(pszOut, 0, cchCount * sizeof(WCHAR));
    LPCWSTR row = LockMessageRow(pUi, MSGTABLE_MESSAGE, nRow);
    if (!row)
        return;
    PdCopyText(pszOut, cchCount, row, MSGTABLE_ROW_CCH);
    UnlockMessageTable(pUi, MSGTABLE_MESSAGE);
    for (WCHAR *c = pszOut; c[0] && c[1]; c++)
        if (c[0] == '\\' && c[1] == 'n') {
            c[0] = ' ';
            c[1] = '\n';
        }
}

void LoadMsgString(int nRow, WCHAR *pszOut, size_t cchCount)
{
    LoadMsgStringOf(PdModule()->pUi, nRow, pszOut, cchCount);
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

PDEXPORT HMODULE WINAPI GetImgResInst(void)
{
    PDUIMODEL *ui = PdModule()->pUi;
    return ui ? ui->hImgRes : NULL;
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
