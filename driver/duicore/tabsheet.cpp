// Tab sheets: the job's per-page list, page ranges, tab geometry and the
// tab texts drawn around the pages.
#include "tabsheet.h"
#include "printtime.h"
#include "watermark.h"
#include "userreg/perpagelist.h"
#include "userreg/userkey.h"
#include "feature/paperid.h"
#include "pdmodule.h"
#include "uicore.h"
#include "iface/pduiproc_iface.h"

#include <string.h>

namespace {

// Copied as bytes, so the result is an ordinary aligned TABPAPER however the field lies inside the
// list block.
TABPAPER PaperOf(const PERPAGELIST *pList)
{
    TABPAPER tp;
    memcpy(&tp, pList->TabPaper, sizeof tp);
    return tp;
}


// A decimal number as _wtoi reads it: blanks, a sign, digits.
LONG ReadNumber(const WCHAR *s, const WCHAR *end)
{
    while (s < end && (*s == ' ' || *s == '\t'))
        ++s;
    BOOL neg = FALSE;
    // PageTextCovers cuts its parts at hyphens before calling, so no minus reaches this line from
    // there: "-5" arrives as an empty piece and "5", read as 0 and 5.
    if (s < end && (*s == '-' || *s == '+'))
        neg = *s++ == '-';
    LONG v = 0;
    // Stops at the first other character and ignores the rest: "12a" gives 12, and a piece without
    // digits gives 0.
    while (s < end && *s >= '0' && *s <= '9')
        v = v * 10 + (*s++ - '0');
    return neg ? -v : v;
}

// Device units per inch of the DC. One inch is 254 units of 0.1 mm, hence the 254 in the
// conversions.
struct DcUnits {
    int dpiX, dpiY;
};

// Sends a page-origin move of (x, y) in 0.1 mm.
BOOL SetOrigin(HDC hdc, const DcUnits &u, LONG x, LONG y)
{
    // The escape takes two 16-bit device-unit values. MulDiv rounds to the nearest: at 600 dpi,
    // 2970 (297 mm) becomes 7016.
    SHORT xy[2] = {(SHORT)MulDiv(x, u.dpiX, 254), (SHORT)MulDiv(y, u.dpiY, 254)};
    return SendXlEscape(hdc, XLESC_SETPAGEORIGIN, xy, sizeof xy);
}

BOOL IsBlankText(const TABTEXT &t)
{
    // Only an empty string is blank; a text of spaces still counts as a tab text.
    return t.szText[0] == 0;
}

LONG PageOfFinished(const BYTE *copy, const OEMDEV *oem)
{
    // The counter is used as it stands when nDuplex is 2 and halved otherwise: a value of 6 means
    // page 6 or page 3. The result is the last finished page, so the page in progress is one more.
    LONG done = CopyLong(copy, PDEVAT_PAGESDONE);
    return oem->nDuplex == 2 ? done : done / 2;
}

// The job's list while a step uses it.
struct JobList {
    // Owns the list: it is freed on each way out of the scope. Code that hands the list on must
    // set this to NULL first.
    PERPAGELIST *list = NULL;
    ~JobList() { FreeJobInterSheetList(list); }
};

// The list the job's settings name, read from the printing user's key and
// held to PDUIPROC's one check of a per-page list (the check a settings
// file's or a favourite's list passes): 1 with the list, its page texts in
// the form the Per Page Setting dialog writes, in jl; 0 when the job prints
// none; -1 when the check refuses it (jl empty, the reason in pszWhy).
INT ReadListOfCopy(HANDLE hPrinter, const BYTE *copy, JobList &jl, LPSTR pszWhy = NULL, DWORD cbWhy = 0)
{
    // Cleared up front, so that a reason is present only after a refusal (-1).
    if (pszWhy && cbWhy)
        pszWhy[0] = 0;
    const OEMDEV *oem = (const OEMDEV *)(copy + PDEVAT_OEMDEV);
    if (!oem->CoverMFP.bUsePerPageSet)
        return 0;
    WCHAR maker[260], printer[260], driver[260];
    if (!GetMakerName(maker) || !GetPrinterAndDriverName(hPrinter, printer, driver))
        return 0;
    jl.list = ReadJobInterSheetList(hPrinter, (DWORD)CopyLong(copy, PDEVAT_JOBIDKEPT), maker, printer, driver,
                                    oem->CoverMFP.nPerPageList);
    // NULL does not mean "nothing stored": that case comes back as a list with nCount 0 and goes
    // on to the check below.
    if (!jl.list)
        return 0;
    PduiprocSettingsFileApi api;
    PdIfaceBindLoaded(&api, LoadUIProc());
    // Stands as the reason when the check function is not bound. The rc of 1 then refuses the
    // list, so an unchecked list is not used.
    CHAR why[512] = "the driver's settings module cannot check it";
    DWORD rc = api.SPRINST_CheckPerPageList
                   ? api.SPRINST_CheckPerPageList((BYTE *)jl.list,
                                                  PERPAGELIST_SIZE + jl.list->nCount * PERPAGE_ENTRY_SIZE,
                                                  oem->CoverMFP.nPerPageList, why, sizeof why)
                   : 1;
    if (rc == 0)
        return 1;
    if (pszWhy && cbWhy)
        lstrcpynA(pszWhy, why, (int)cbWhy);
    // Freed and set to NULL together: the JobList destructor would otherwise free the block a
    // second time.
    FreeJobInterSheetList(jl.list);
    jl.list = NULL;
    return -1;
}

// Along / across alignment of one rule: 1 middle, 2 start or end, other
// end or start.
LONG Align(LONG room, LONG code, BOOL orient1, BOOL twoIsStart)
{
    // room is the free space left beside the item, so the result is the item's offset: with a room
    // of 80, middle gives 40, start 0 and end 80.
    if (code == 1)
        return room / 2;
    BOOL start = code == 2 ? twoIsStart : !twoIsStart;
    (void)orient1;
    return start ? 0 : room;
}

// Measures all lines first, because the block's height and widest line decide where the first line
// goes, then draws them one by one. "Across" runs over the strip's width, "along" over the tab's
// length, and logical (0, 0) is the tab's anchor. The caller has selected the font and the text
// alignment.
BOOL LayoutTabText(HDC hdc, const TABPAPER *tp, const TABGEOMETRY *g, const TABTEXT *t, BOOL portrait, BOOL not270,
                   BOOL orient1)
{
    // One character longer than the field, so that a text that fills the field completely still
    // ends in a zero.
    WCHAR text[PERPAGE_TABTEXT_CCH + 1];
    memcpy(text, t->szText, sizeof t->szText);
    text[PERPAGE_TABTEXT_CCH] = 0;
    // Lines at CR LF, measured.
    struct Line {
        const WCHAR *s;
        int n;
        SIZE sz;
    } lines[PERPAGE_TABTEXT_CCH];
    int count = 0;
    const WCHAR *p = text;
    for (;;) {
        const WCHAR *e = p;
        // Only the pair CR LF breaks a line. Reading e[1] stays inside the buffer because *e is
        // not the terminator here.
        while (*e && !(e[0] == '\r' && e[1] == '\n'))
            ++e;
        lines[count].s = p;
        lines[count].n = (int)(e - p);
        ++count;
        // Keeps count within the lines array. A text that ends in CR LF gets a last, empty line,
        // which adds to the block's height.
        if (!*e || count >= PERPAGE_TABTEXT_CCH)
            break;
        p = e + 2;
    }
    LONG H = 0, Wmax = 0;
    for (int i = 0; i < count; ++i) {
        Line &l = lines[i];
        if (l.n) {
            if (!GetTextExtentPoint32W(hdc, l.s, l.n, &l.sz))
                return FALSE;
        } else {
            // An empty line has no extent of its own. A blank lends it the font's line height, and
            // its width is set back to 0 so that it cannot widen the block.
            if (!GetTextExtentPoint32W(hdc, WSTR(" "), 1, &l.sz))
                return FALSE;
            l.sz.cx = 0;
        }
        H += l.sz.cy;
        if (l.sz.cx > Wmax)
            Wmax = l.sz.cx;
    }
    // Free space across the strip once all lines are stacked: a strip of 150 with 70 of text
    // leaves 80.
    LONG s = g->nStripWidth - H;
    LONG across = Align(s, t->nPositionH, orient1, !orient1);
    // nTextPosition is in millimetres, hence the 10. The sign follows the direction in which
    // "across" is mapped to x or y below, so a positive value shifts the text the same way on the
    // paper for both text directions.
    across += orient1 ? 10 * tp->nTextPosition : -10 * tp->nTextPosition;
    LONG along0 = Align(g->nTabLength - Wmax, t->nPositionV, orient1, orient1);
    for (int i = 0; i < count; ++i) {
        const Line &l = lines[i];
        LONG along = along0 + Align(Wmax - l.sz.cx, t->nPositionV, orient1, orient1);
        LONG x, y;
        // The four cases match the escapement chosen in DrawTabText: 0, 180, 90 and 270 degrees in
        // this order. A change to one needs the same change in the other, or lines would advance
        // against their reading direction.
        if (!portrait && orient1 == not270)
            x = along, y = across;
        else if (!portrait)
            x = -along, y = -across;
        else if (orient1)
            x = across, y = -along;
        else
            x = -across, y = along;
        if (l.n && !TextOutW(hdc, x, y, l.s, l.n))
            return FALSE;
        // Empty lines are not drawn but still take up their height.
        across += l.sz.cy;
    }
    return TRUE;
}

}  // namespace

BOOL ComputeTabGeometry(const TABPAPER *tp, TABGEOMETRY *out)
{
    // A refusal for the tab count leaves all fields 0; the later refusal for lack of room leaves
    // the computed values in place.
    memset(out, 0, sizeof *out);
    // Tab paper without tabs (a list stored without its tab paper) has no
    // geometry: nothing is divided by its tab count.
    if (tp->nNumberOfTab <= 0 || tp->nNumberOfTab > 1000)
        return FALSE;
    out->nStripWidth = tp->sizPaper.cx - tp->ofsHorzTab;
    // The paper size is in 0.1 mm, gaps and spaces in mm. Five tabs on 2970 with a gap of 5 and
    // spaces of 10 and 10: (2970 - (4 * 5 + 20) * 10) / 5 = 514. The division drops any remainder.
    out->nTabLength =
        (tp->sizPaper.cy - ((tp->nNumberOfTab - 1) * tp->nGap + tp->nSpaceBelow + tp->nSpaceAbove) * 10) /
        tp->nNumberOfTab;
    out->nSpaceAbove = tp->nSpaceAbove * 10;
    out->nGap = tp->nGap * 10;
    return out->nTabLength > 0 && out->nStripWidth > 0;
}

int CellsPerSheet(const OEMDEV *oem)
{
    if (!oem->bNup)
        return 1;
    static const int kCells[] = {1, 2, 4, 6, 9, 16};
    // nNup is an index, not a cell count: 3 means 6 cells. Codes past the table count as one cell.
    return oem->nNup < 6 ? kCells[oem->nNup] : 1;
}

POINT GetTabAnchor(const TABPAPER *tp, LONG Ws, LONG T, LONG pos, BOOL portrait, BOOL not270, BOOL orient1)
{
    LONG A = tp->nSpaceAbove * 10, G = tp->nGap * 10;
    // Positions start at 1. Those beyond the tab count all land one step past the last tab: with 5
    // tabs, positions 6 and 9 both give k = 5.
    LONG k = pos - 1 < tp->nNumberOfTab ? pos - 1 : tp->nNumberOfTab;
    LONG step = k * (T + G);
    POINT p;
    // The anchor is the corner where the text's first line begins, so it depends on the reading
    // direction. In portrait with A = 100, T = 514, G = 50 and position 3, step is 1128: text
    // running up starts at y = 1742, text running down at y = 1228.
    if (portrait) {
        p.x = orient1 ? tp->ofsHorzTab : tp->ofsHorzTab + Ws;
        p.y = orient1 ? A + step + T : A + step;
    } else if (not270) {
        // In this landscape the strip runs from the far end of the paper's length, so positions
        // are subtracted from sizPaper.cy.
        p.x = orient1 ? tp->sizPaper.cy - A - step - T : tp->sizPaper.cy - A - step;
        p.y = orient1 ? tp->ofsHorzTab : tp->ofsHorzTab + Ws;
    } else {
        p.x = orient1 ? A + step + T : A + step;
        p.y = orient1 ? tp->sizPaper.cx - tp->ofsHorzTab : tp->sizPaper.cx - tp->ofsHorzTab - Ws;
    }
    return p;
}

POINT GetTabOffset(const TABPAPER *tp, const TABGEOMETRY *g, LONG pos, BOOL portrait, BOOL l270)
{
    POINT o = {0, 0};
    LONG step = g->nTabLength + g->nGap;
    // One step is a tab plus its gap. With 5 tabs and a step of 564, position 3 gives 1128 in
    // portrait and with l270; the other landscape counts from the far end and gives 3 * 564 =
    // 1692.
    if (portrait)
        o.y = (pos - 1) * step;
    else
        o.x = l270 ? (pos - 1) * step : (tp->nNumberOfTab - pos + 1) * step;
    return o;
}

LONG NextTabPosition(LONG nTabPos, LONG nLastTab, LONG nNumberOfTab)
{
    // An explicit position is returned unchanged, even beyond the tab count.
    if (nTabPos)
        return nTabPos;
    // Guards the remainder below against a division by zero.
    if (nNumberOfTab <= 0)
        return 1;
    // With 5 tabs, a last position of 2 gives 3, and 5 wraps to 1. A negative remainder, which C++
    // yields for a negative nLastTab, is brought back into range first.
    LONG r = nLastTab % nNumberOfTab;
    if (r < 0)
        r += nNumberOfTab;
    return r + 1;
}

int PageTextCovers(const WCHAR *text, LONG page)
{
    // The caller's buffer must hold PERPAGE_PAGENUMBER_CCH characters, as all of them are copied.
    // The last one is overwritten by the terminator.
    WCHAR buf[PERPAGE_PAGENUMBER_CCH + 1];
    memcpy(buf, text, PERPAGE_PAGENUMBER_CCH * sizeof(WCHAR));
    buf[PERPAGE_PAGENUMBER_CCH - 1] = 0;
    buf[PERPAGE_PAGENUMBER_CCH] = 0;
    // A match does not end the scan, because a malformed part further on still makes the whole
    // text fail: "1-3,4-5-6" returns -1 for page 2 as well.
    int covered = 0;
    const WCHAR *p = buf;
    for (;;) {
        const WCHAR *e = p;
        while (*e && *e != ',')
            ++e;
        // The part's numbers, split at hyphens.
        LONG nums[3];
        int n = 0;
        const WCHAR *q = p;
        for (;;) {
            const WCHAR *h = q;
            while (h < e && *h != '-')
                ++h;
            if (n == 3)
                return -1;
            nums[n++] = ReadNumber(q, h);
            if (h >= e)
                break;
            q = h + 1;
        }
        if (n == 3)
            return -1;
        // A single number must equal the page; two are an inclusive range in ascending order.
        // "5-3" covers nothing here, which is why the lists are expected in the checked form
        // "3-5".
        if (!covered && ((n == 1 && nums[0] == page) || (n == 2 && nums[0] <= page && page <= nums[1])))
            covered = 1;
        if (!*e)
            break;
        p = e + 1;
    }
    return covered;
}

const PERPAGEENTRY *FindPageEntry(const PERPAGELIST *pList, DWORD nStart, LONG nPage, DWORD *pnIndex)
{
    if (!pList || !pList->pEntries)
        return NULL;
    for (DWORD i = nStart; i < pList->nCount; ++i) {
        // Entries are stepped by PERPAGE_ENTRY_SIZE bytes. The pointer returned is into the list's
        // block and lives only as long as the list; the callers copy the entry out before reading
        // its fields.
        const PERPAGEENTRY *e = (const PERPAGEENTRY *)(pList->pEntries + (size_t)i * PERPAGE_ENTRY_SIZE);
        WCHAR text[PERPAGE_PAGENUMBER_CCH];
        memcpy(text, e->szPageNumber, sizeof text);
        int c = PageTextCovers(text, nPage);
        // A malformed text ends the search, so entries behind it are not reached; a match in front
        // of it has already been returned. *pnIndex is left unset whenever NULL is returned.
        if (c < 0)
            return NULL;
        if (c) {
            if (pnIndex)
                *pnIndex = i;
            return e;
        }
    }
    return NULL;
}

// Repeats FindPageEntry from behind each entry that covers the page but has no tab to print, so a
// plain entry does not hide a tab entry for the same page further down.
const PERPAGEENTRY *FindTabEntry(const PERPAGELIST *pList, DWORD nStart, LONG nPage, DWORD *pnIndex)
{
    DWORD i = nStart;
    for (;;) {
        DWORD at;
        const PERPAGEENTRY *e = FindPageEntry(pList, i, nPage, &at);
        if (!e)
            return NULL;
        PERPAGEENTRY copy;
        memcpy(&copy, e, sizeof copy);
        if (copy.fgUseTabPaper && !IsBlankText(copy.TabText)) {
            if (pnIndex)
                *pnIndex = at;
            return e;
        }
        i = at + 1;
    }
}

PERPAGELIST *ReadJobInterSheetList(HANDLE hPrinter, DWORD nJobId, LPCWSTR pszMaker, LPCWSTR pszPrinter,
                                   LPCWSTR pszDriver, int nList)
{
    // The machine that submitted the job: another machine's job is read
    // under this computer's name as the server part.
    WCHAR machine[260] = {0};
    DWORD need = 0;
    // The first call only asks for the size. If it fails, need stays 0, machine stays empty and
    // the job is treated as local.
    GetJobW(hPrinter, nJobId, 1, NULL, 0, &need);
    if (need) {
        BYTE *info = (BYTE *)LocalAlloc(LPTR, need);
        if (info && GetJobW(hPrinter, nJobId, 1, info, need, &need)) {
            const JOB_INFO_1W *j = (const JOB_INFO_1W *)info;
            const WCHAR *m = j->pMachineName ? j->pMachineName : WSTR("");
            // The machine name may come with leading backslashes, while GetComputerNameW gives
            // none; they must go before the two are compared.
            while (*m == '\\')
                ++m;
            lstrcpynW(machine, m, 260);
        }
        LocalFree(info);
    }
    WCHAR computer[MAX_COMPUTERNAME_LENGTH + 2] = {0};
    DWORD cch = MAX_COMPUTERNAME_LENGTH + 1;
    GetComputerNameW(computer, &cch);
    BOOL remote = machine[0] && lstrcmpW(machine, computer) != 0;

    // The empty list that is returned when the key's path cannot be built or the key cannot be
    // opened. It differs from NULL, which means failure.
    PERPAGELIST *head = (PERPAGELIST *)LocalAlloc(LPTR, PERPAGELIST_SIZE);
    if (!head)
        return NULL;
    WCHAR part[REG_PRINTER_NAME_CCH], path[600];
    if (GetRegPrinterName(pszPrinter, remote ? computer : NULL, part) != 0 ||
        !BuildInterSheetListPath(pszMaker, pszDriver, part, nList, path, 600))
        return head;
    HKEY hKey = NULL;
    if (OpenUserRegKey(path, KEY_READ, &hKey) != 0)
        return head;
    PERPAGELIST *read = ReadInterSheetListKey(hKey, TRUE);
    RegCloseKey(hKey);
    if (!read) {
        LocalFree(head);
        return NULL;
    }
    // One block: the header and its entries behind it.
    SIZE_T cb = PERPAGELIST_SIZE + (SIZE_T)read->nCount * PERPAGE_ENTRY_SIZE;
    // The check and the renderer escape both take the list as one run of bytes, header first, and
    // FreeJobInterSheetList releases it with a single LocalFree.
    PERPAGELIST *one = (PERPAGELIST *)LocalAlloc(LPTR, cb);
    if (one) {
        memcpy(one, read, PERPAGELIST_SIZE);
        // The copied header still points at the entries of read, which is freed below, so the
        // pointer is redirected into this block.
        one->pEntries = (BYTE *)one + PERPAGELIST_SIZE;
        if (read->nCount)
            memcpy(one->pEntries, read->pEntries, (size_t)read->nCount * PERPAGE_ENTRY_SIZE);
    }
    FreePerPageList(read);
    LocalFree(head);
    return one;
}

BOOL GetPaperSizeInfo(const OEMDEV *pOem, LONG *pnWidth, LONG *pnLength, RECT *prcMargin)
{
    LONG id = pOem->nOutPaperSize;
    if (id == 356 || id == 357)
        id = pOem->nPaperSize;
    const PAPERSIZEITEM *row = FindPaperRow(PdModule()->Model.pFeatureSet, id);
    // The outputs are untouched without a row; TabSheetStep relies on this and presets them to 0.
    if (!row)
        return FALSE;
    *pnWidth = row->nPaperWidth;
    *pnLength = row->nPaperLength;
    *prcMargin = row->rcPaperMargin;
    return TRUE;
}

void FreeJobInterSheetList(PERPAGELIST *pList)
{
    if (pList)
        LocalFree(pList);
}

INT TakeJobPerPageList(HANDLE hPrinter, HDC hdc, PERPAGELIST **ppList, LPSTR pszWhy, DWORD cbWhy)
{
    *ppList = NULL;
    BYTE *copy = GetRendererCopy(hdc);
    if (!copy)
        return 0;
    JobList jl;
    INT r = ReadListOfCopy(hPrinter, copy, jl, pszWhy, cbWhy);
    // The list is a block of its own, so the settings copy can go before the list is handed out.
    FreeRendererCopy(copy);
    *ppList = jl.list;
    // Ownership passes to the caller; without this the destructor would free the list just
    // returned.
    jl.list = NULL;
    return r;
}

BOOL SendPerPageList(HDC hdc, const PERPAGELIST *pList)
{
    if (!pList)
        return FALSE;
    // Whatever the escape does to the DC's state is undone by RestoreDC.
    int saved = SaveDC(hdc);
    BOOL ok = SendXlEscape(hdc, XLESC_SETPERPAGELIST, pList, PERPAGELIST_SIZE + pList->nCount * PERPAGE_ENTRY_SIZE);
    RestoreDC(hdc, saved);
    return ok;
}

INT SendJobPerPageList(HANDLE hPrinter, HDC hdc, LPSTR pszWhy, DWORD cbWhy)
{
    PERPAGELIST *list = NULL;
    INT r = TakeJobPerPageList(hPrinter, hdc, &list, pszWhy, cbWhy);
    // A failed send is reported as 0, like a job without a list; only a refused list gives -1.
    if (r > 0 && !SendPerPageList(hdc, list))
        r = 0;
    FreeJobInterSheetList(list);
    return r;
}

BOOL DrawTabText(HDC hdc, const TABPAPER *tp, const TABGEOMETRY *g, const TABTEXT *t, BOOL portrait, BOOL l270)
{
    BOOL bold = t->nStyle == 1 || t->nStyle == 3, italic = t->nStyle == 2 || t->nStyle == 3;
    WCHAR face[PERPAGE_FONTNAME_CCH + 1];
    memcpy(face, t->szFontName, PERPAGE_FONTNAME_CCH * sizeof(WCHAR));
    face[PERPAGE_FONTNAME_CCH - 1] = 0;
    face[PERPAGE_FONTNAME_CCH] = 0;
    LOGFONTW lf;
    BOOL found = FALSE;
    // The '@' form of a face name selects its vertical variant in Windows. When there is none, the
    // plain face is tried next.
    if (t->nOrient == 2) {
        WCHAR vertical[LF_FACESIZE + 1];
        vertical[0] = '@';
        // The count includes the terminator: '@', up to 30 characters and the zero fill the 32 of
        // a face name.
        lstrcpynW(vertical + 1, face, LF_FACESIZE - 1);
        found = FindWatermarkFont(hdc, vertical, italic, &lf);
    }
    if (!found)
        found = FindWatermarkFont(hdc, face, italic, &lf);
    if (found) {
        if (bold)
            lf.lfWeight = FW_BOLD;
    } else {
        // A face that is not found is still requested by name and style, which leaves GDI to
        // choose the nearest font.
        memset(&lf, 0, sizeof lf);
        lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
        lf.lfItalic = italic ? 1 : 0;
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    }
    // Points to 0.1 mm: 12 pt gives 12 * 254 / 72 = 42. The negative sign asks for character
    // height rather than cell height. This depends on the mapping that TabSheetStep sets up.
    lf.lfHeight = -(LONG)(t->dwSize * 254 / 72);
    BOOL orient1 = t->nOrient == 1;
    // Tenths of a degree, counter-clockwise: portrait text runs up (900) or down (2700), landscape
    // text upright (0) or upside down (1800). LayoutTabText moves its lines to match.
    LONG esc = portrait ? (orient1 ? 900 : 2700) : (orient1 == (l270 != 0) ? 1800 : 0);
    lf.lfEscapement = lf.lfOrientation = esc;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return FALSE;
    HGDIOBJ old = SelectObject(hdc, font);
    UINT oldAlign = SetTextAlign(hdc, TA_LEFT | TA_TOP);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    BOOL ok = old && LayoutTabText(hdc, tp, g, t, portrait, !l270, orient1);
    SetBkMode(hdc, oldMode);
    SetTextAlign(hdc, oldAlign);
    // The font must leave the DC before it can be deleted.
    SelectObject(hdc, old);
    DeleteObject(font);
    return ok;
}

// STARTPAGE and ENDDOC may insert the captured tab sheet of the page finished last; ENDPAGE draws
// the tab texts of the page now ending. Each break leads to the common clean-up at the end, and
// the result is TRUE whatever happened, so callers learn nothing of a failure from it.
BOOL TabSheetStep(HANDLE hPrinter, HDC hdc, INT iEvent)
{
    int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_ANISOTROPIC);
    DcUnits u = {GetDeviceCaps(hdc, LOGPIXELSX), GetDeviceCaps(hdc, LOGPIXELSY)};
    BYTE *copy = NULL;
    WCHAR maker[260];
    BOOL drawing = FALSE;
    JobList jl;
    do {
        WCHAR printer[260], driver[260];
        if (!GetMakerName(maker) || !GetPrinterAndDriverName(hPrinter, printer, driver))
            break;
        copy = GetRendererCopy(hdc);
        if (!copy)
            break;
        if (!SendXlEscapeDword(hdc, XLESC_SETTABDRAW, 1))
            break;
        // Remembered so that the clean-up switches tab drawing off only if it was switched on.
        drawing = TRUE;
        if (ReadListOfCopy(hPrinter, copy, jl) <= 0 || jl.list->nCount == 0)
            break;
        OEMDEV *oem = CopyOem(copy);
        TABPAPER tp = PaperOf(jl.list);
        TABGEOMETRY g;
        // Not a reason to stop yet: inserting a sheet and setting the snapshot flag work without a
        // geometry, only the drawing needs it.
        BOOL haveGeometry = ComputeTabGeometry(&tp, &g);
        BOOL capturing = CopyLong(copy, PDEVAT_CAPTURING) != 0;
        int cells = CellsPerSheet(oem);
        WORD counter = CopyWord(copy, PDEVAT_CELLCOUNTER);

        if (iEvent == 6) {
            LONG first = CopyLong(copy, PDEVAT_PAGESDONE) / 2 + 1;
            DWORD at;
            const PERPAGEENTRY *e = FindPageEntry(jl.list, 0, first, &at);
            if (e && !capturing) {
                PERPAGEENTRY ec;
                memcpy(&ec, e, sizeof ec);
                // Sent as 0 too, so that a setting from an earlier page does not linger. The first
                // entry covering the page decides, even if a later one has a tab text.
                DWORD after = ec.fgUseTabPaper && !IsBlankText(ec.TabText) && ec.nPrintType == 1 ? 1 : 0;
                SendXlEscapeDword(hdc, XLESC_SETTABAFTERPAGE, after);
            }
        }
        // With a halved counter of 4, STARTPAGE and ENDDOC look up page 2, the one just finished,
        // while ENDPAGE looks up page 3, the one being ended.
        LONG page = PageOfFinished(copy, oem) + (iEvent == 7 ? 1 : 0);
        DWORD index;
        const PERPAGEENTRY *found = FindTabEntry(jl.list, 0, page, &index);
        if (!found)
            break;
        PERPAGEENTRY entry;
        memcpy(&entry, found, sizeof entry);
        if (iEvent == 6 || iEvent == 8) {
            BOOL insert = CopyLong(copy, PDEVAT_TABDEFINED) && entry.nPrintType == 0;
            // At STARTPAGE an N-up job must also have filled its sheet: with 4 cells, counters 4
            // and 8 qualify but 5 does not. ENDDOC skips this test, as the last sheet may be only
            // partly filled.
            if (iEvent == 6)
                insert = insert && !capturing &&
                         (cells <= 1 || (CopyLong(copy, PDEVAT_PAGESSTARTED) > 0 && counter % cells == 0));
            // The mark is cleared only after a successful insertion.
            if (insert && SendXlEscape(hdc, XLESC_INSERTTABSHEET, NULL, 0))
                SendXlEscapeDword(hdc, XLESC_SETTABDEFINED, 0);
            break;
        }
        if (iEvent != 7)
            break;
        // The page end.
        if (capturing && (entry.nPrintType == 0 || (entry.nPrintType == 1 && cells > 1))) {
            // Built by hand as four index bytes and one type byte, since a struct could carry
            // padding.
            BYTE flag[5];
            DWORD snap = (DWORD)CopyLong(copy, PDEVAT_CAPTUREINDEX);
            memcpy(flag, &snap, 4);
            flag[4] = (BYTE)entry.nPrintType;
            SendXlEscape(hdc, XLESC_SETPAGESNAPFLAG, flag, sizeof flag);
        }
        // An N-up sheet gets its tabs once, with its first cell: with 4 cells, counters 1, 5 and 9
        // go on.
        if (cells > 1 && (counter - 1) % cells != 0)
            break;
        if (!haveGeometry)
            break;
        BOOL portrait = oem->nOrientation == 1, l270 = oem->bLandscape270 != 0;
        LONG paperW = 0, paperL = 0;
        RECT margin = {0, 0, 0, 0};
        GetPaperSizeInfo(oem, &paperW, &paperL, &margin);
        LONG x0 = 0, y0 = 0;
        if (portrait)
            x0 = margin.left + margin.right + g.nStripWidth;
        else
            y0 = l270 ? -(margin.left + margin.right + g.nStripWidth) : margin.left + margin.right + g.nStripWidth;
        // The first matching entry decides this for all tab texts of the page. N-up pages are
        // captured whatever the print type.
        BOOL capture = entry.nPrintType == 0 || cells > 1;
        if (capture)
            SendXlEscape(hdc, XLESC_BEGINTABCAPTURE, NULL, 0);
        if (!SendXlEscape(hdc, XLESC_SETPAGEDEFAULTCTM, NULL, 0) || !SendXlEscape(hdc, XLESC_SETCLIPTOPAGE, NULL, 0))
            break;
        // 0.1 mm logical units.
        SetWindowExtEx(hdc, 254, 254, NULL);
        // 254 logical units now span one inch of device units, and y grows downwards as the layout
        // code expects.
        SetViewportExtEx(hdc, u.dpiX, u.dpiY, NULL);
        SetWindowOrgEx(hdc, 0, 0, NULL);
        SetViewportOrgEx(hdc, 0, 0, NULL);
        // The tab strip painted white.  The page origin moves as it does
        // for the texts, and the viewport takes the move back, so that the
        // band is given in the tab paper's own coordinates, where the texts'
        // anchors are: from the tab edge to the paper's edge across, the
        // whole length along.
        if (SetOrigin(hdc, u, x0, y0)) {
            SetViewportOrgEx(hdc, MulDiv(-x0, u.dpiX, 254), MulDiv(-y0, u.dpiY, 254), NULL);
            // Without a pen, Rectangle leaves out the right and bottom edge; the + 1 on those
            // sides makes up for it.
            HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
            HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(WHITE_BRUSH));
            if (portrait)
                Rectangle(hdc, tp.ofsHorzTab, 0, tp.sizPaper.cx + 1, tp.sizPaper.cy + 1);
            else if (!l270)
                Rectangle(hdc, 0, tp.ofsHorzTab, tp.sizPaper.cy + 1, tp.sizPaper.cx + 1);
            else
                Rectangle(hdc, 0, 0, tp.sizPaper.cy + 1, tp.sizPaper.cx - tp.ofsHorzTab + 1);
            SelectObject(hdc, oldBrush);
            SelectObject(hdc, oldPen);
            // The viewport shift belongs to the strip alone and must not add to the offsets of the
            // texts.
            SetViewportOrgEx(hdc, 0, 0, NULL);
            SetOrigin(hdc, u, 0, 0);
        }
        LONG last = CopyLong(copy, PDEVAT_LASTTAB);
        BOOL ok = TRUE;
        for (DWORD i = index; ok && i < jl.list->nCount;) {
            DWORD at;
            const PERPAGEENTRY *te = FindTabEntry(jl.list, i, page, &at);
            if (!te)
                break;
            PERPAGEENTRY ec;
            memcpy(&ec, te, sizeof ec);
            LONG pos = NextTabPosition(ec.TabText.nTabPos, last, tp.nNumberOfTab);
            // Each text continues from the one before it: with 5 tabs and a last position of 2,
            // two entries without a position of their own get 3 and 4.
            last = pos;
            POINT off = GetTabOffset(&tp, &g, pos, portrait, l270);
            LONG mx = x0 + off.x, my = y0 + off.y;
            POINT anchor = GetTabAnchor(&tp, g.nStripWidth, g.nTabLength, pos, portrait, !l270,
                                        ec.TabText.nOrient == 1);
            ok = SetOrigin(hdc, u, mx, my);
            if (ok) {
                // Page origin and viewport add up to the anchor, so logical (0, 0) lies there. In
                // portrait with the tab of 514, gap 50 and space above 100, position 3 moves the
                // origin by 1128 and the viewport by 1742 - 1128 = 614, leaving out the margins.
                SetViewportOrgEx(hdc, MulDiv(anchor.x - mx, u.dpiX, 254), MulDiv(anchor.y - my, u.dpiY, 254), NULL);
                ok = DrawTabText(hdc, &tp, &g, &ec.TabText, portrait, l270);
                SetViewportOrgEx(hdc, 0, 0, NULL);
                // SetOrigin comes first in the expression so that the origin is put back even when
                // drawing failed.
                ok = SetOrigin(hdc, u, 0, 0) && ok;
            }
            ok = ok && SendXlEscapeDword(hdc, XLESC_SETTABINDEX, (DWORD)last);
            // Continues behind the entry just drawn, so several entries for one page each get
            // their tab.
            i = at + 1;
        }
        if (!ok)
            break;
        LONG next = PageOfFinished(copy, oem) + 1;
        if (FindTabEntry(jl.list, 0, next, NULL) && capture)
            SendXlEscape(hdc, XLESC_ENDTABCAPTURE, NULL, 0);
    } while (0);
    if (drawing)
        SendXlEscapeDword(hdc, XLESC_SETTABDRAW, 0);
    FreeRendererCopy(copy);
    // Takes back the map mode, extents and origins set above.
    RestoreDC(hdc, saved);
    return TRUE;
}
