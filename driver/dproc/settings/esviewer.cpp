/* The EasySet settings viewer. */
#include "settings/esviewer.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "model/uimodel.h"
#include "model/dmservices.h"
#include "sheet/paperlists.h"
#include "zpd/zpdfile.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include "stores/formlist.h"
#include "pageframe/preview.h"
#include "ui/pagehelp.h"
#include "sheet/trayrules.h"
#include "devmode/sheetrules.h"

#include <commctrl.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Text in 16-bit units. The casts to LPWSTR when it is handed to the list view rely on WCHAR
// having the same width on Windows.
typedef std::u16string Text;

// The label table of the viewer, shared by the functions here: LoadEasySetLabelsFrom fills it,
// GetEasySetLabel searches it and FreeEasySetLabels releases it. The count covers the entries
// filled so far, not the allocated size, so a search never reaches an unfilled entry.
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

// Without a feature set the result is 0, so rows that depend on a capability are left out instead
// of failing. The value is copied bytewise because the structure is packed and the field may be
// unaligned.
LONG Cap(size_t nOffset)
{
    const FEATURESET *fs = Fs();
    if (!fs)
        return 0;
    LONG v = 0;
    memcpy(&v, (const BYTE *)&fs->caps + nOffset, sizeof v);
    return v;
}
// Takes the bare field name of FEATURECAPS. The field has to be a LONG, since Cap copies that many
// bytes from its offset.
#define CAP(f) Cap(offsetof(FEATURECAPS, f))

Text Num(LONG v)
{
    char b[24];
    snprintf(b, sizeof b, "%ld", (long)v);
    return Text(b, b + strlen(b));
}

// Stops at the first zero or after cchMax units, so a fixed-size field that is filled to its end
// without a terminator is still read within its bounds.
Text W(const WCHAR *p, size_t cchMax)
{
    Text t;
    for (size_t i = 0; i < cchMax && p[i]; i++)
        t += (char16_t)p[i];
    return t;
}

// Converts a fixed-size ANSI field with the system code page. strnlen bounds the read at cbMax,
// and the zeroed buffer keeps its last unit as the terminator, since at most 599 units are
// written.
Text A(const CHAR *p, size_t cbMax)
{
    std::string s(p, strnlen(p, cbMax));
    WCHAR w[600] = {0};
    if (!s.empty())
        MultiByteToWideChar(CP_ACP, 0, s.c_str(), (int)s.size(), w, 599);
    return W(w, 599);
}

// An unknown key gives an empty text, because GetEasySetLabel clears the buffer before it
// searches. SetSub then leaves the cell blank.
Text Label(LPCSTR key)
{
    WCHAR t[260];
    GetEasySetLabel(key, t);
    return W(t, 260);
}

/* The name units of a row of cbRow bytes: 48 in the rows of 144 to 146,
 * 272, 440 and 1,004 bytes, 32 in the others. */
UINT NameCch(DWORD cbRow)
{
    switch (cbRow) {
    case 144:
    case 145:
    case 146:
    case 272:
    case 440:
    case sizeof(PAPERSIZEITEM):
        return 48;
    default:
        return 32;
    }
}

/* A pointer kept in the byte-packed feature set, read without assuming its
 * alignment. */
const BYTE *FsPointer(size_t nOffset)
{
    const FEATURESET *fs = Fs();
    if (!fs)
        return NULL;
    const void *v;
    memcpy(&v, (const BYTE *)fs + nOffset, sizeof v);
    return (const BYTE *)v;
}

/* The feature set's own list of a keyword; null when it has none. */
const BYTE *FeatureSetList(LPCSTR kw)
{
    struct {
        const char *kw;
        size_t off;
    } const map[] = {
        {"PaperSize", offsetof(FEATURESET, pPaperSize)},
        {"OutPaperSize", offsetof(FEATURESET, pOutPaperSize)},
        {"InTray", offsetof(FEATURESET, pInTray)},
        {"MediaType", offsetof(FEATURESET, pMediaType)},
        {"MediaWeight", offsetof(FEATURESET, pMediaWeight)},
        {"MediaColor", offsetof(FEATURESET, pMediaColor)},
        {"MediaPrePunched", offsetof(FEATURESET, pMediaPrePunched)},
        {"Resolution", offsetof(FEATURESET, pResolution)},
        {"Smoothing_op", offsetof(FEATURESET, pSmoothingOp)},
        {"Thinning_op", offsetof(FEATURESET, pThinningOp)},
        {"Combination", offsetof(FEATURESET, pCombination)},
        {"BindingEdge_MFP", offsetof(FEATURESET, pBindingEdgeMFP)},
        {"Staple", offsetof(FEATURESET, pStaple)},
        {"HolePunch", offsetof(FEATURESET, pHolePunch)},
        {"Folding", offsetof(FEATURESET, pFolding)},
        {"OutputTray", offsetof(FEATURESET, pOutputTray)},
        {"OutputOrder", offsetof(FEATURESET, pOutputOrder)},
        {"PaperArrangement", offsetof(FEATURESET, pPaperArrangement)},
        {"OHP_Interleave", offsetof(FEATURESET, pOHPInterleave)},
        {"FCoverTray", offsetof(FEATURESET, pFCoverTray)},
        {"BCoverTray", offsetof(FEATURESET, pBCoverTray)},
        {"PIFrontCover", offsetof(FEATURESET, pPIFrontCover)},
        {"PIBackCover", offsetof(FEATURESET, pPIBackCover)},
        {"OHPIntTray", offsetof(FEATURESET, pOHPIntTray)},
        {"NME_Density", offsetof(FEATURESET, pNMEDensity)},
        {"OvlForm_Location", offsetof(FEATURESET, pOvlFormLocation)},
    };
    // A keyword that is listed here but whose pointer is null gives null, just like an unlisted
    // one. ListName and RowOf then fall back to the built-in table of the same name.
    for (const auto &m : map)
        if (PdNameEqualI(kw, m.kw))
            return FsPointer(m.off);
    return NULL;
}

/* A built-in table by its name ("FrontCover:Device"), else the list the
 * keyword index gives; null when there is none. */
const BYTE *BuiltinTable(LPCSTR name, DWORD *pcbRow)
{
    *pcbRow = 0;
    PDUIMODEL *ui = Ui();
    if (!ui)
        return NULL;
    // The named option lists are tried before the keyword index, so a name found in both is served
    // from here. A list without rows does not count as a match and the search goes on.
    for (int i = 0; i < OPTLIST_COUNT; i++)
        if (ui->OptList[i].pRows && PdNameEqualI(OptListName(i), name)) {
            *pcbRow = ui->OptList[i].cbRow;
            return ui->OptList[i].pRows;
        }
    // The index ends at a null or empty keyword. An entry without a list or with a row size of 0
    // is passed over, since the callers step through the rows by that size.
    for (const OPTLISTINDEX *x = ui->OptIndex; x->pszKeyword && x->pszKeyword[0]; x++)
        if (PdNameEqualI(x->pszKeyword, name) && x->pList && x->cbRow) {
            *pcbRow = x->cbRow;
            return x->pList;
        }
    return NULL;
}

/* The first row with that option id of a list (each row's size is its
 * stride); null when none matches. */
const BYTE *FindRow(const BYTE *pList, DWORD cbRow, LONG nId)
{
    // The byte count at the start of a row is its size, and an empty keyword ends the list. A row
    // whose size differs from the current stride changes the stride before the step to the next
    // row.
    for (const BYTE *r = pList; r; r += cbRow) {
        DWORD cb;
        memcpy(&cb, r, sizeof cb);
        if (!r[offsetof(OPTIONITEM, szKeyword)])
            return NULL;
        if (cbRow == 0 || cb != cbRow) {
            cbRow = cb;
            // A row too short for the common option header cannot hold an id. Stopping here also
            // ends the walk on a size of 0, which would otherwise never advance.
            if (cbRow < sizeof(OPTIONITEM))
                return NULL;
        }
        // The id is copied out instead of read through a cast pointer, so the row needs no
        // particular alignment.
        LONG id;
        memcpy(&id, r + offsetof(OPTIONITEM, nId), sizeof id);
        if (id == nId)
            return r;
    }
    return NULL;
}

// The display name follows directly after the OPTIONITEM header, and the row size decides its
// length through NameCch. The buffer has 49 units: the longest name of 48 and the terminator set
// at name[cch], which a completely filled name does not bring along.
Text RowText(const BYTE *r, DWORD cbRow)
{
    if (!r)
        return Text();
    WCHAR name[49] = {0};
    UINT cch = NameCch(cbRow);
    memcpy(name, r + sizeof(OPTIONITEM), cch * sizeof(WCHAR));
    name[cch] = 0;
    return W(name, 48);
}

/* The display name of the row with that id in the feature set's list of a
 * keyword (or, without one, the built-in table of that name); empty when
 * none matches. */
Text ListName(LPCSTR pszKeyword, LONG nId)
{
    const BYTE *l = FeatureSetList(pszKeyword);
    DWORD cb = 0;
    if (l) {
        memcpy(&cb, l, sizeof cb);
    } else {
        l = BuiltinTable(pszKeyword, &cb);
    }
    // Without a list, or with rows too short for the header, the text is empty and the cell in the
    // viewer stays blank.
    if (!l || cb < sizeof(OPTIONITEM))
        return Text();
    const BYTE *r = FindRow(l, cb, nId);
    return r ? RowText(r, cb) : Text();
}

// Takes the row index as the insert functions return it: a negative one means the insertion
// failed, and the value is dropped with it. An empty text needs no message, because the cells of a
// new row are blank already.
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

// Appends rows to the list view and keeps the next free index in n. The count moves on after a
// successful insertion alone, so a failed row leaves no gap and the next one takes its index. It
// starts at 0, so the list has to be emptied by Begin first.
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
    // For rows whose text comes from the data and not from a label key. Image and lParam stay 0
    // from the memset: the row has no check box image and is not taken for a separator, which
    // carries lParam 1.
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

// Drawing stays off until End turns it on again, so a tab function must reach End on each path or
// the list would stay frozen.
void Begin(HWND hList)
{
    SendMessageW(hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
}

// The columns are sized before the separators are filled: the 60 dashes would otherwise count as
// content and widen the columns. The repaint comes last, because changes made while drawing was
// off were not shown.
void End(HWND hList, BOOL bSeparators)
{
    AutoSizeListColumns(hList);
    if (bSeparators)
        FillSeparatorRows(hList);
    SendMessageW(hList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hList, NULL, TRUE);
}

// nDecimals picks the helper for a value stored with one, two or three decimals; whatever is not 1
// or 2 is treated as 3.
Text Fixed(LONG v, int nDecimals)
{
    WCHAR t[40] = {0};
    if (nDecimals == 1)
        Fixed1ToStr(v, t, 40);
    else if (nDecimals == 2)
        Fixed2ToStr(v, t, 40);
    else
        Fixed3ToStr(v, t, 40);
    return W(t, 40);
}

/* A user-defined paper: the user size, a custom paper or a spooler form. */
BOOL IsUserPaperId(LONG nId)
{
    return nId == 256 || (nId & 0x1000) || (nId >= 512 && nId <= 522);
}

/* The paper text of a row: the paper's name, and for a user-defined paper
 * its size in the paper's own unit ("A (215.9x279.4mm)", "B (8.5x11\")"). */
Text PaperText(const PAGECTX *pCtx, const OEMDEV &o, LONG nId, const LONG size[2], BOOL bOutput)
{
    WCHAR name[260] = {0};
    BYTE unit = 0;
    GetPaperDispName(nId, pCtx, name, bOutput ? 3 : 1, &unit);
    // The unit reported with the name is kept for a custom paper or spooler form. For the user
    // size 256, the sheet's own unit field of the document or output side decides.
    if (!IsUserPaperId(nId) || nId == 256)
        unit = bOutput ? o.byUnitOutUserDefPaper : o.byUnitInUserDefPaper;
    Text t = W(name, 259);
    if (!IsUserPaperId(nId))
        return t;
    WCHAR w[32], l[32];
    // Unit 0 means millimetres, with size in tenths: 2159 by 2794 gives "215.9x279.4mm".
    if (!unit) {
        FormatTrimmedDecimal(size[0], 10, w, 32);
        FormatTrimmedDecimal(size[1], 10, l, 32);
        t += u" (" + W(w, 32) + u"x" + W(l, 32) + u"mm)";
    } else {
        const FEATURESET *fs = Fs();
        // The inch figures are thousandths when the feature set asks for them, else hundredths.
        // The same d has to go to FormatTrimmedDecimal below, which places the decimal point by
        // it.
        const LONG d = fs && fs->bPaperSizeFigureMFP ? 1000 : 100;
        LONG cx, cy;
        // The user size keeps inch figures of its own, and these are shown directly, so a size
        // entered in inches does not pick up a rounding error on the way through tenths of a
        // millimetre.
        if (nId == 256) {
            const SIZE32 in = bOutput ? o.sizOutUserDefPaperIN : o.sizInUserDefPaperIN;
            cx = in.cx;
            cy = in.cy;
        } else {
            // Tenths of a millimetre to inches, 254 to the inch, with 127 added to round to the
            // nearest: 2159 * 100 + 127 = 216027, divided by 254 is 850, shown as "8.5". The
            // product is formed in 64 bits so that a large size cannot overflow a LONG.
            cx = (LONG)(((long long)size[0] * d + 127) / 254);
            cy = (LONG)(((long long)size[1] * d + 127) / 254);
        }
        FormatTrimmedDecimal(cx, d, w, 32);
        FormatTrimmedDecimal(cy, d, l, 32);
        t += u" (" + W(w, 32) + u"x" + W(l, 32) + u"\")";
    }
    if (t.size() > 259)
        t.resize(259);
    return t;
}

/* The first row of a stamp table (146-byte rows) with that device flag and
 * option id: its name, marked "*" when the device reported it. */
Text StampText(LPCSTR pszTable, BYTE byDevice, LONG nId)
{
    DWORD cb = 0;
    const BYTE *l = BuiltinTable(pszTable, &cb);
    // The rows are copied into an OPTROW146 below, so a table with another row size is not read at
    // all.
    if (!l || cb != sizeof(OPTROW146))
        return Text();
    for (const BYTE *r = l; r[offsetof(OPTIONITEM, szKeyword)]; r += cb) {
        OPTROW146 row;
        memcpy(&row, r, sizeof row);
        // The id alone does not identify a stamp: the same number may occur with either device
        // flag, so both have to match.
        if (row.byDevice != byDevice || row.nId != nId)
            continue;
        Text name = W(row.szName, 47);
        if (row.byDevice && row.byRegistered && !name.empty())
            return u"*" + name;
        return name;
    }
    return Text();
}

/* The row of an id in the list of a keyword, with its size; null when none. */
const BYTE *RowOf(LPCSTR pszKeyword, LONG nId, DWORD *pcbRow)
{
    const BYTE *l = FeatureSetList(pszKeyword);
    DWORD cb = 0;
    if (l)
        memcpy(&cb, l, sizeof cb);
    else
        l = BuiltinTable(pszKeyword, &cb);
    *pcbRow = cb;
    // Unlike ListName, this hands the row itself to the caller, and pcbRow with it, because
    // RowText needs the size to find the length of the name.
    return l && cb >= sizeof(OPTIONITEM) ? FindRow(l, cb, nId) : NULL;
}

/* A date and time format as the viewer writes it: the display names are
 * each enclosed in one bracket character; the date without its brackets,
 * a blank and, with the time on, the time without its brackets. */
Text DateTimeText(WORD wDate, LONG bTime, WORD wTime)
{
    DWORD cbD = 0, cbT = 0;
    const BYTE *d = RowOf("DateFormat", wDate, &cbD), *t = RowOf("TimeFormat", wTime, &cbT);
    // Both rows have to exist, even when bTime is off and the time text is not used; an unknown
    // time format blanks the whole cell.
    if (!d || !t)
        return Text();
    Text date = RowText(d, cbD), out;
    // Drops the first and last character, the brackets. A text of fewer than two characters has no
    // pair to drop and leaves the date part empty.
    if (date.size() > 1)
        out = date.substr(1, date.size() - 2);
    out += u" ";
    if (bTime) {
        Text time = RowText(t, cbT);
        // The opening bracket goes here, the closing one is left for the common erase below.
        if (!time.empty())
            out += time.substr(1);
    }
    // Removes the last character, which is the time's closing bracket or, without a time, the
    // blank. "[Y/M/D]" and "[H:M]" become "Y/M/D H:M]" and then "Y/M/D H:M"; with the time off,
    // "Y/M/D " becomes "Y/M/D".
    if (!out.empty())
        out.erase(out.size() - 1);
    if (out.size() > 63)
        out.resize(63);
    return out;
}

/* The form name in a form file's header: the ANSI name when it has one,
 * else the UTF-16 one; empty when the file is no form file. */
Text FormFileName(const FORMENTRY &f)
{
    // The path is copied into a buffer with one more unit and ended there, so a field filled to
    // its last unit is still terminated when it goes to ReadFormFileHeader.
    WCHAR path[521];
    memcpy(path, f.szPath, sizeof f.szPath);
    path[520] = 0;
    BYTE h[224] = {0};
    if (!path[0] || !ReadFormFileHeader(path, h))
        return Text();
    // The header is 224 bytes: the ANSI name takes 64 bytes from offset 16, and the wide name 64
    // units from offset 96, which ends exactly at 96 + 128 = 224.
    Text ansi = A((const CHAR *)h + 16, 64);
    if (!ansi.empty())
        return ansi;
    WCHAR wide[65] = {0};
    memcpy(wide, h + 96, 64 * sizeof(WCHAR));
    return W(wide, 64);
}

/* The form an overlay uses: "file (form)" for a form file, "file (form)
 * location" for a printer form ("file location" without a form name). */
Text OverlayText(const FORMENTRY &f, BOOL bSoft)
{
    if (bSoft) {
        Text path = W(f.szPath, 520);
        // Either kind of slash ends the folder part; a path without one is shown whole.
        size_t slash = path.find_last_of(u"\\/");
        Text n = slash == Text::npos ? path : path.substr(slash + 1);
        Text d = FormFileName(f);
        return d.empty() ? n : n + u" (" + d + u")";
    }
    // For a printer form the file and form name are ANSI fields of the entry itself, so no file is
    // opened. The form number is looked up as an id in the location list.
    Text file = A(f.Prn.szFname, 41), form = A(f.Prn.szFormName, 64);
    Text where = ListName("OvlForm_Location", f.Prn.nFormNumber);
    return form.empty() ? file + u" " + where : file + u" (" + form + u") " + where;
}

} // namespace

// Writes nValue / nScale as a decimal without trailing zeros: 2159 at scale 10 gives "215.9", 850
// at 100 gives "8.5" and 1100 at 100 gives "11". The scale has to be a power of ten, because the
// number of decimals is counted from it; 0 or less is taken as 1. A text that does not fit is cut
// at cchOut - 1 units and still terminated.
void FormatTrimmedDecimal(LONG nValue, LONG nScale, WCHAR *pszOut, int cchOut)
{
    if (!pszOut || cchOut <= 0)
        return;
    if (nScale <= 0)
        nScale = 1;
    char b[40];
    long long v = nValue, whole = v / nScale, frac = v % nScale;
    // The remainder has the sign of the value in C++, and the digits below need it positive. The
    // sign is carried by whole or, when that is 0, by the explicit "-".
    if (frac < 0)
        frac = -frac;
    int digits = 0;
    for (LONG s = nScale; s > 1; s /= 10)
        digits++;
    if (frac == 0 || digits == 0) {
        snprintf(b, sizeof b, "%s%lld", v < 0 && whole == 0 ? "-" : "", whole);
    } else {
        char f[24] = {0};
        // The digits are written from the right, which keeps leading zeros: 805 at scale 100 has
        // the remainder 5, becomes "05" and gives "8.05".
        for (int i = digits - 1; i >= 0; i--) {
            f[i] = (char)('0' + frac % 10);
            frac /= 10;
        }
        // Trailing zeros are cut, but the first decimal stays. It cannot be a lone zero, since a
        // remainder of 0 was dealt with above.
        for (int i = digits - 1; i > 0 && f[i] == '0'; i--)
            f[i] = 0;
        // A whole part of 0 loses the sign, so it is added here: -5 at scale 10 gives "-0.5",
        // while -15 gets its sign from whole and gives "-1.5".
        snprintf(b, sizeof b, "%s%lld.%s", v < 0 && whole == 0 ? "-" : "", whole, f);
    }
    int i = 0;
    for (; i < cchOut - 1 && b[i]; i++)
        pszOut[i] = (WCHAR)b[i];
    pszOut[i] = 0;
}

// Resets pointer and count together, so a label lookup after this finds nothing instead of reading
// released memory, and a second call does no harm.
void FreeEasySetLabels(void)
{
    if (g_pLabels)
        GlobalFree(g_pLabels);
    g_pLabels = NULL;
    g_nLabels = 0;
}

// Replaces the label table with the entries of the section in pDesc. The old table goes first, so
// a null file, a missing or empty section or a failed allocation leaves no labels, and
// GetEasySetLabel then returns empty texts. The texts are copied, so the caller may close the file
// afterwards.
void LoadEasySetLabelsFrom(ZPDFILE *pDesc)
{
    FreeEasySetLabels();
    ZPDSECT s;
    if (!pDesc || !OpenZpdSection(pDesc, "Easy_ShowSetting", &s) || !s.idx.dwCount)
        return;
    // The count comes from the file, so the allocation is capped at 4096 entries. Further entries
    // are ignored, as the callback below ends the walk at n.
    DWORD n = s.idx.dwCount > 4096 ? 4096 : s.idx.dwCount;
    // GPTR zeroes the memory. The key loop relies on that: it copies up to 259 characters and
    // writes no terminator of its own.
    g_pLabels = (EASYSETLABEL *)GlobalAlloc(GPTR, (SIZE_T)n * sizeof(EASYSETLABEL));
    if (!g_pLabels)
        return;
    WalkZpdSection(pDesc, "Easy_ShowSetting", 260, [&](const ZPDENTRY &e, const char *key) {
        if (g_nLabels >= n)
            return FALSE;
        EASYSETLABEL &l = g_pLabels[g_nLabels++];
        for (int i = 0; i < 259 && key[i]; i++)
            l.szKey[i] = key[i];
        // An entry without a text offset keeps the empty text from the zeroed memory. The last
        // unit is set to 0 afterwards in either case, so the text is terminated however long it
        // was.
        if (e.dwText)
            ReadZpdStringW(pDesc, e.dwText, l.szText, 260);
        l.szText[259] = 0;
        return TRUE;
    });
}

void LoadEasySetLabels(void)
{
    ZPDFILE *f = OpenModuleZpdFile(PdModuleHandle(), WSTR("PDDEVDEP.ZPD"));
    // Called even when the file could not be opened: the null pointer then clears the old labels.
    // The close is skipped in that case.
    LoadEasySetLabelsFrom(f);
    if (f)
        CloseZpdFile(f);
}

// The buffer is cleared in full before the search, so a null or unknown key gives an empty text.
// The first entry with the key wins, and copying 259 units leaves the last one as terminator.
void GetEasySetLabel(LPCSTR pszKey, WCHAR szOut[260])
{
    memset(szOut, 0, 260 * sizeof(WCHAR));
    for (DWORD i = 0; pszKey && i < g_nLabels; i++)
        if (PdNameEqualI(g_pLabels[i].szKey, pszKey)) {
            memcpy(szOut, g_pLabels[i].szText, 259 * sizeof(WCHAR));
            return;
        }
}

// Adds the seven tabs in a fixed order and gives tab i the number i + 1 as its lParam.
// ShowEasySetSettingTab chooses the fill function by that number, so the order of rows here and
// the cases there belong together. A tab whose text is not found is still added, without a
// caption.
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
                    // Skips the mark and copies what follows: "&Basic" becomes "Basic" and "A&&B"
                    // becomes "A&B". A single mark at the very end has nothing after it and is
                    // kept.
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

// Meant to run once for a list view: the columns are inserted, not replaced, so a second call
// would add them again. Text that is not found leaves the column header blank.
void InitSettingListColumns(HWND hList)
{
    PDUIMODEL *ui = Ui();
    const char *keys[3] = {"EditEasy_Control", "EditEasy_Value1", "EditEasy_Value2"};
    RECT rc = {0, 0, 0, 0};
    GetClientRect(hList, &rc);
    // The third column gets what the first two leave: in a client area 600 wide, 600 - 250 = 350.
    // A narrower list than 250 gives 0 instead of a negative width. AutoSizeListColumns sets new
    // widths once a tab has been filled.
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
    // The mask of -1 covers all extended styles, so full row selection is switched on and any
    // other extended style is switched off.
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, (WPARAM)-1, LVS_EX_FULLROWSELECT);
    HIMAGELIST il = CreateCheckImageList();
    // The list view takes over the image list and destroys it with itself, unless it has the
    // LVS_SHAREIMAGELISTS style.
    if (il)
        SendMessageW(hList, LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)il);
}

// Inserts a row under the label of pszKey and returns its index, or -1 on failure. A key without a
// label still gives a row, with a blank first column. lParam stays 0, which tells it from a
// separator.
int InsertSettingRow(HWND hList, LPCSTR pszKey, int nIndent, BOOL bHasBox, LONG nBox, int nRow)
{
    WCHAR text[260];
    GetEasySetLabel(pszKey, text);
    LVITEMW it;
    memset(&it, 0, sizeof it);
    it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_INDENT;
    it.iItem = nRow;
    it.pszText = text;
    // Image 0 stands for a row without a box, 1 for a clear and 2 for a ticked box. Any nonzero
    // nBox counts as ticked, so flags need not be exactly 1.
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
    // The mark by which FillSeparatorRows finds this row again. The row is inserted blank, because
    // the dashes may go in only after the columns have been sized.
    it.lParam = 1;
    return (int)SendMessageW(hList, LVM_INSERTITEMW, 0, (LPARAM)&it);
}

// Puts a line of dashes into the separator rows, in those columns where some row has text; an
// unused column stays blank. The rows are found by lParam 1, and without separators nothing is
// changed.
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
            // Whether the cell has text is all that matters, so a buffer of 8 units is enough and
            // longer texts are simply cut. The search of the column ends at the first cell with
            // text.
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
    // The number of columns is not asked for: LVM_GETCOLUMNW fails at the first index past the
    // last column, and that ends the loop.
    for (int c = 0;; c++) {
        LVCOLUMNW col;
        memset(&col, 0, sizeof col);
        col.mask = LVCF_WIDTH;
        if (!SendMessageW(hList, LVM_GETCOLUMNW, (WPARAM)c, (LPARAM)&col))
            break;
        // Takes the wider of content and header text; for the last column this style fills the
        // remaining width of the list.
        SendMessageW(hList, LVM_SETCOLUMNWIDTH, (WPARAM)c, LVSCW_AUTOSIZE_USEHEADER);
    }
}

// Shows paper, zoom, tray, media and copies. As in the other tab functions, Begin empties the
// list, Rows appends line by line, SetSub puts the values in columns 1 and 2, and End sizes and
// repaints. b->pOEMDev must not be null, which ShowEasySetSettingTab checks before it calls.
void FillBasicTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    int r = rows.Add("ES_Orientation", 0);
    SetSub(hList, r, 1, Label(o.nOrientation == OEMDEV_ORIENT_PORTRAIT ? "ES_Portrait" : "ES_Landscape"));
    // The document and the output paper, a user size with its measures.
    PDMODEL *model = &PdModule()->Model;
    LONG doc[2] = {0, 0}, out[2] = {0, 0}, margins[4];
    GetPaperDimension(model, &o, o.nPaperSize, FALSE, doc, margins);
    const LONG outCode = o.nOutPaperSize;
    // For these two codes the output takes the measures of the document paper, so no dimension is
    // looked up for them. The text further down follows the same split.
    if (outCode == 356 || outCode == 357) {
        out[0] = doc[0];
        out[1] = doc[1];
    } else if (outCode == 358) {
        GetOutPaperExtent(Fs(), &o, out);
    } else {
        GetPaperDimension(model, &o, outCode, TRUE, out, margins);
    }
    const Text docText = PaperText(pCtx, o, o.nPaperSize, doc, FALSE);
    r = rows.Add("ES_PaperSize", 0);
    SetSub(hList, r, 1, docText);
    Text outText;
    if (outCode == 356 || outCode == 357) {
        // The document's text is the fallback; a row for the code in the output paper list
        // replaces it.
        outText = docText;
        DWORD cb = 0;
        const BYTE *row = RowOf("OutPaperSize", outCode, &cb);
        if (row)
            outText = RowText(row, cb);
    } else {
        outText = PaperText(pCtx, o, outCode, out, TRUE);
    }
    r = rows.Add("ES_OutPaperSize", 0);
    SetSub(hList, r, 1, outText);
    // The zoom row's own text is a format of the zoom range.
    const FEATURESET *fs = Fs();
    // A limit of 0 or a missing feature set gives the range 25 to 400.
    LONG zmin = fs && fs->nZoomMin ? fs->nZoomMin : 25, zmax = fs && fs->nZoomMax ? fs->nZoomMax : 400;
    Text zoom = Label("ES_Zoom");
    // Fills the first "%d" with the minimum and the next with the maximum: "(%d-%d%%)" turns into
    // "(25-400%%)". The label is not passed to a printf function, so a text with fewer or other
    // marks does no harm.
    for (LONG v : {zmin, zmax}) {
        size_t at = zoom.find(u"%d");
        if (at != Text::npos)
            zoom.replace(at, 2, Num(v));
    }
    // Halves doubled percent signs, "(25-400%%)" to "(25-400%)". The search goes on one past the
    // sign that was kept, so it is not paired with a following one again.
    for (size_t at = zoom.find(u"%%"); at != Text::npos; at = zoom.find(u"%%", at + 1))
        zoom.erase(at, 1);
    r = rows.AddText(zoom, 0);
    SetSub(hList, r, 1, Label(o.bScaleAuto ? "ES_ZoomAuto" : "ES_ZoomManual"));
    SetSub(hList, r, 2, Num(o.nScale) + u"%");
    r = rows.Add("ES_InTray", 0);
    SetSub(hList, r, 1, ListName("InTray", o.nDefaultSource));
    // The media of the tray: its stored paper-type entry, when one applies.
    BOOL haveRec = FALSE;
    PTINFO rec;
    memset(&rec, 0, sizeof rec);
    // The automatic tray has a paper entry of its own, used when the device has the media detail.
    // Otherwise the tray is mapped to one of ten entries, and an index outside 0 to 9 means no
    // entry applies.
    if (o.nDefaultSource == GetAutoTrayId() && CAP(bMediaTypeDetail)) {
        rec = o.PTInfoAuto;
        haveRec = TRUE;
    } else if (CAP(bPaperSourceTraySetting)) {
        int i = GetTrayPaperTypeIndex(fs, o.nDefaultSource, &o);
        if (i >= 0 && i <= 9) {
            rec = o.PTInfoEach[i];
            haveRec = TRUE;
        }
    }
    r = rows.Add("ES_MediaType", 0);
    // Without an entry the general media type of the sheet is shown, and the rows for weight,
    // colour and punching below are left out, as these values exist in an entry alone.
    SetSub(hList, r, 1, ListName("MediaType", haveRec ? rec.nPaperType2 : o.nMediaType));
    if (haveRec && CAP(bMediaWeight)) {
        r = rows.Add("ES_MediaWeight", 0);
        SetSub(hList, r, 1, ListName("MediaWeight", rec.nPaperWeight));
    }
    if (haveRec && CAP(bMediaColor)) {
        r = rows.Add("ES_MediaColor", 0);
        SetSub(hList, r, 1, ListName("MediaColor", rec.nPaperColor));
    }
    if (haveRec && CAP(bMediaPrePunched)) {
        r = rows.Add("ES_MediaPrePunched", 0);
        SetSub(hList, r, 1, ListName("MediaPrePunched", rec.nPaperPrePunched));
    }
    r = rows.Add("ES_Copies", 0);
    // The cast shows the low 16 bits of the count as an unsigned number, so a large count does not
    // appear negative.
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
    int r;
    if (CAP(bSmoothing)) {
        r = rows.Add("ES_Smoothing", 0, TRUE, o.bSmoothing);
        if (CAP(bSmoothing_op))
            SetSub(hList, r, 1, ListName("Smoothing_op", o.nSmoothing));
    }
    if (CAP(bDnst_TonerSave))
        rows.Add("ES_Dnst_TonerSave", 0, TRUE, o.bTonerSave);
    if (CAP(bDnst_DraftPrint))
        rows.Add("ES_Dnst_DraftPrint", 0, TRUE, o.bDraftPrint);
    if (CAP(bDlg_ColorAdjust)) {
        // The adjustment type decides which of the three values it has.
        const LONG type = CAP(nDlg_ColorAdjustType) > 0 ? CAP(nDlg_ColorAdjustType) : 1;
        rows.Add("ES_ColorAdjustment", 0);
        if (type != 1) {
            r = rows.Add("ES_Dnst_Density", 1);
            // The byte is read as signed, so a stored 0xFB is shown as -5 and not as 251.
            SetSub(hList, r, 1, Num((signed char)o.nMonoDensity));
        }
        if (type != 2) {
            r = rows.Add("ES_ColAdj_Brightness", 1);
            SetSub(hList, r, 1, Num((signed char)o.nMonoBrightness));
            r = rows.Add("ES_ColAdj_Contrast", 1);
            SetSub(hList, r, 1, Num((signed char)o.nMonoContrast));
        }
    }
    r = rows.Add("ES_Resolution", 0);
    SetSub(hList, r, 1, ListName("Resolution", o.byResolution));
    if (CAP(bPatternQuality)) {
        r = rows.Add("ES_Pattern", 0);
        SetSub(hList, r, 1, ListName("Pattern", o.nColorPattern));
    }
    if (CAP(bImageCompression)) {
        r = rows.Add("ES_ImageCompression", 0);
        SetSub(hList, r, 1, ListName("ImageCompression", o.nCompressMode));
    }
    if (CAP(bColorSeparation))
        rows.Add("ES_ColorSeparation", 0, TRUE, o.bColorSeparation);
    if (CAP(bEdgeType)) {
        rows.Add("ES_EdgeType", 0, TRUE, o.bEdgeType);
        if (CAP(bEdgeType_op)) {
            r = rows.Add("ES_EdgeType_op", 0);
            SetSub(hList, r, 1, ListName("EdgeType_op", o.nEdgeType));
        }
    }
    if (CAP(bThinning)) {
        rows.Add("ES_Thinning", 0, TRUE, o.bThinning);
        if (CAP(bThinning_op)) {
            r = rows.Add("ES_Thinning_op", 0);
            SetSub(hList, r, 1, ListName("Thinning_op", o.nThinning));
        }
    }
    r = rows.Add("ES_PrintWithBlack", 0, TRUE, o.bPrintBlack);
    SetSub(hList, r, 1, ListName("PrintWithBlack_op", o.nPrintBlack));
    rows.Add("ES_FontSetting", 0);
    r = rows.Add("ES_FontDownload", 1);
    SetSub(hList, r, 1, ListName("FontDownload", o.nFontDownLoad));
    // The box is the reverse of the field: it is ticked when nTTFont is 0.
    rows.Add("ES_FontSubstitute", 1, TRUE, o.nTTFont == 0);
    rows.Add("ES_FontSubTable", 1);
    // The stored count is capped at the size of the arrays, so a larger number in the record
    // cannot lead the loop past their end; 0 or less gives no rows.
    const int n = o.SubFontEntryNum < OEMDEV_SUBST_ROWS ? o.SubFontEntryNum : OEMDEV_SUBST_ROWS;
    for (int i = 0; i < n; i++) {
        // The TrueType name stands in the first column and its printer font, from the same index
        // of the second array, beside it.
        r = rows.AddText(A(o.SubTTFontName[i], OEMDEV_FONTNAME_BYTES), 2);
        SetSub(hList, r, 1, A(o.SubPrnFontName[i], OEMDEV_FONTNAME_BYTES));
    }
    End(hList, TRUE);
}

void FillOtherTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    rows.Add("ES_OverlayForPPT", 0, TRUE, o.bPPTRmvWhiteBkg);
    if (CAP(bRectOutMode))
        rows.Add("ES_RectOutMode", 0, TRUE, o.bRectOutMode);
    End(hList, FALSE);
}

// Shows the page layout. Several rows depend on values as well as on capabilities: poster, booklet
// and image shift settings decide which detail rows appear, so two presets on the same device can
// give lists of different length.
void FillLayoutTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    // These three ids share the field with the ordinary page counts. They swap the layout style
    // and border rows for the poster margin row.
    const BOOL poster = o.nNup == 7 || o.nNup == 8 || o.nNup == 9;
    int r = rows.Add("ES_Nup", 0, TRUE, o.bNup);
    // A poster id on a device without the poster capability gets no text, but the row itself and
    // its box remain.
    if (!poster || CAP(bPoster)) {
        for (const NUPOPTROW *n = GetNupOptionTable(pCtx); n && n->szKeyword[0]; n++)
            if (n->nId == o.nNup) {
                SetSub(hList, r, 1, W(n->szName, 48));
                break;
            }
    }
    if (!poster) {
        r = rows.Add("ES_NupStyle", 1);
        SetSub(hList, r, 1, ListName("NupStyle", o.nPageLayout));
        r = rows.Add("ES_BorderLine", 1, TRUE, o.bNupBorder_ui);
        SetSub(hList, r, 1, ListName("BorderLine", o.bPageBorder));
    }
    if (CAP(bAdhesiveBind))
        rows.Add("ES_AdhesiveBind", 0, TRUE, o.bMusenToji);
    if (poster)
        rows.Add("ES_PosterMarginLine", 1, TRUE, o.nPosterMarginLine);
    if (CAP(bEngine2in1)) {
        r = rows.Add("ES_Combination", 0, TRUE, o.bLayout);
        SetSub(hList, r, 1, ListName("Combination", o.nLayoutMode));
    }
    rows.Add("ES_Rotate180", 0, TRUE, o.bRotate180);
    rows.Add("ES_SaveBlankPaper", 0, TRUE, o.bStopBlankPaper);
    if (CAP(bChapter)) {
        rows.Add("ES_Chapter", 0, TRUE, o.bChapterMode);
        r = rows.Add("ES_ChapterText", 1);
        SetSub(hList, r, 1, A(o.szChapterPage, sizeof o.szChapterPage));
    }
    r = rows.Add("ES_DoubleSides", 0);
    SetSub(hList, r, 1, ListName("DoubleSides", o.nDuplex));
    // Value 3 is the one duplex setting with booklet rows. The binding list is chosen by
    // orientation, because the same nBookletOrder is looked up in a different table for portrait
    // and landscape.
    if (CAP(bBookletPrint) && o.nDuplex == 3) {
        r = rows.Add("ES_BookletBinding", 1);
        SetSub(hList, r, 1,
               ListName(o.nOrientation == OEMDEV_ORIENT_PORTRAIT ? "BookletBinding_Port" : "BookletBinding_Land",
                        o.nBookletOrder));
        rows.Add("ES_BookletBorder", 1, TRUE, o.bBookletBorder);
    }
    // The binding edge: four positions follow the sheet's direction; a
    // layout without a known direction has no row.
    if (CAP(bBindingEdge)) {
        // The direction comes from the layout and not from the orientation field alone, as several
        // pages on a sheet can turn it. The same nBinding is then looked up in the list for that
        // direction.
        const int dir = GetNupSheetDirection(&o);
        if (dir == 0 || dir == 1) {
            r = rows.Add("ES_BindingEdge", 0);
            SetSub(hList, r, 1,
                   ListName(dir == 0 ? "BindingEdge_PRN_Portrait" : "BindingEdge_PRN_Landscape", o.nBinding));
        }
    } else {
        r = rows.Add("ES_BindingEdge", 0);
        SetSub(hList, r, 1, ListName("BindingEdge_MFP", o.nBinding));
    }
    if (CAP(bBindingShift)) {
        const BOOL inch = o.byBindingUnit != 0;
        rows.Add("ES_BindingShift", 0, TRUE, o.bBinding);
        r = rows.Add("ES_BindShift_Mode", 1);
        SetSub(hList, r, 1, Label(o.nBindingMode ? "ES_BindShift_Auto" : "ES_BindShift_Parallel"));
        r = rows.Add("ES_BindShift_Unit", 1);
        SetSub(hList, r, 1, Label(inch ? "ES_BindShift_Inch" : "ES_BindShift_MM"));
        r = rows.Add("ES_BindShift_Front", 1);
        // Both units have fields of their own in the record, so the shift is read from the one
        // that matches and nothing is converted. Inches are shown with two decimals, millimetres
        // as whole numbers.
        SetSub(hList, r, 1, inch ? Fixed(o.nBindingUp_Inch, 2) : Num(o.nBindingUp));
        r = rows.Add("ES_BindShift_Back", 1);
        SetSub(hList, r, 1, inch ? Fixed(o.nBindingDown_Inch, 2) : Num(o.nBindingDown));
        rows.Add("ES_BindShift_Same", 1, TRUE, o.bBindingSame);
    }
    if (CAP(bImageShift)) {
        rows.Add("ES_ImageShift", 0, TRUE, o.bImgShift);
        if (CAP(bImageShift_SwitchSetup)) {
            r = rows.Add("ES_ImgShiftMFP_Setup", 1);
            SetSub(hList, r, 1, Label(o.nImgShiftSetting ? "ES_ImgShiftMFP_Printer" : "ES_ImgShiftMFP_Driver"));
        }
        // When the setting is left to the printer, the driver's values do not apply, and unit,
        // sides and the automatic back row are omitted.
        if (!o.nImgShiftSetting) {
            const BOOL inch = o.byImageShiftUnit != 0;
            r = rows.Add("ES_ImgShiftMFP_Unit", 1);
            SetSub(hList, r, 1, Label(inch ? "ES_ImgShiftMFP_Inch" : "ES_ImgShiftMFP_MM"));
            // Adds the heading of one side and a row for each direction. The label itself tells
            // the direction: byHShift 1 picks right and any other value left, byVShift 1 picks
            // bottom and any other value top. The inch fields have three decimals, the millimetre
            // fields one.
            auto side = [&](const IMGSHIFTSIDE &s, const char *head, const char *right, const char *left,
                            const char *bottom, const char *top) {
                rows.Add(head, 1);
                int k = rows.Add(s.byHShift == 1 ? right : left, 2);
                SetSub(hList, k, 1, inch ? Fixed(s.nX_Inch, 3) : Fixed(s.nX, 1));
                k = rows.Add(s.byVShift == 1 ? bottom : top, 2);
                SetSub(hList, k, 1, inch ? Fixed(s.nY_Inch, 3) : Fixed(s.nY, 1));
            };
            const IMGSHIFTSIDE front = o.ImgShiftFronSide, back = o.ImgShiftBackSide;
            side(front, "ES_ImgShiftMFP_Front", "ES_ImgShiftMFP_FrontR", "ES_ImgShiftMFP_FrontL",
                 "ES_ImgShiftMFP_FrontB", "ES_ImgShiftMFP_FrontT");
            // An automatic back side has no values of its own to show; the box added after this
            // tells the reader why they are absent.
            if (!o.bImgShiftBackAuto)
                side(back, "ES_ImgShiftMFP_Back", "ES_ImgShiftMFP_BackR", "ES_ImgShiftMFP_BackL",
                     "ES_ImgShiftMFP_BackB", "ES_ImgShiftMFP_BackT");
            rows.Add("ES_ImgShiftMFP_Auto", 1, TRUE, o.bImgShiftBackAuto);
        }
    }
    if (CAP(bPrintPosition)) {
        static const char *const kPos[3] = {"ES_PrnPos_TopEdge", "ES_PrnPos_Center", "ES_PrnPos_BackEdge"};
        r = rows.Add("ES_PrintPositionSetting", 0);
        // The test keeps the value inside the table of three labels; a larger one leaves the cell
        // blank.
        if (o.nPrintPosition <= 2)
            SetSub(hList, r, 1, Label(kPos[o.nPrintPosition]));
    }
    End(hList, FALSE);
}

// Shows stapling, punching, folding and output. The rows depend on capabilities and not on whether
// a function is on, so a function that is switched off is listed with a clear box and its stored
// mode.
void FillFinisherTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    int r;
    if (CAP(bStaple)) {
        r = rows.Add("ES_Staple", 0, TRUE, o.bStaple);
        SetSub(hList, r, 1, ListName("Staple", o.nStapleMode));
    }
    if (CAP(bHolePunch)) {
        r = rows.Add("ES_HolePunch", 0, TRUE, o.bPunch);
        SetSub(hList, r, 1, ListName("HolePunch", o.nPunchNum));
    }
    if (CAP(bFolding)) {
        r = rows.Add("ES_Folding", 0, TRUE, o.bFolding);
        SetSub(hList, r, 1, ListName("Folding", o.nFoldingMode));
    }
    if (CAP(bCenterStaple))
        rows.Add("ES_CenterStaple", 0, TRUE, o.bCenterStapleFold);
    if (CAP(bCenterErase))
        rows.Add("ES_CenterErase", 0, TRUE, o.bCenterErase);
    if (CAP(bTrim))
        rows.Add("ES_Trim", 0, TRUE, o.bTrim);
    if (CAP(bDivideOutput)) {
        rows.Add("ES_DivideOutput", 0, TRUE, o.bPageLoop);
        r = rows.Add("ES_DivideFinish", 1);
        SetSub(hList, r, 1, Num(o.nPageLoopNum));
    }
    if (CAP(bOutputTray)) {
        r = rows.Add("ES_OutputTray", 0);
        SetSub(hList, r, 1, ListName("OutputTray", o.nOutBin));
    }
    if (CAP(bOutputOrder)) {
        r = rows.Add("ES_OutputOrder", 0);
        SetSub(hList, r, 1, ListName("OutputOrder", o.nOutputMode));
    }
    if (CAP(bPaperArrangement)) {
        r = rows.Add("ES_PaperArrangement", 0);
        SetSub(hList, r, 1, ListName("PaperArrangement", o.bPaperArrangement));
    }
    if (CAP(bPileMode))
        rows.Add("ES_PileMode", 0, TRUE, o.bPileMode);
    if (CAP(bTandem))
        rows.Add("ES_Tandem", 0, TRUE, o.bTandem);
    // Perfect binding and tab image shift are not carried by a preset: the
    // rows show the sheet's values.
    if (CAP(bPerfectBinding)) {
        rows.Add("ES_PerfectBinding", 0, TRUE, o.bPerfectBinding);
        r = rows.Add("ES_PBCoverMode", 1);
        SetSub(hList, r, 1, ListName("PBCoverMode", o.nPBCoverMode));
        r = rows.Add("ES_PBCoverTray", 1);
        SetSub(hList, r, 1, ListName("PBCoverTray", o.nPBCoverTray));
        rows.Add("ES_PBCoverDuplex", 1, TRUE, o.bPBCoverDuplex);
        rows.Add("ES_PBCoverTriming", 1, TRUE, o.bPBCoverTriming);
        r = rows.Add("ES_PBSpinWidth", 1);
        // The unit picks the field as well as the decimals: three for the inch field, one for the
        // millimetre field.
        SetSub(hList, r, 1, o.byPBUnit ? Fixed(o.nPBSpineWidth_Inch, 3) : Fixed(o.nPBSpineWidth, 1));
    }
    if (CAP(bTABImageShift)) {
        rows.Add("ES_TABImageShift", 0, TRUE, o.bTabImageShift);
        r = rows.Add("ES_TABImageShiftValue", 1);
        SetSub(hList, r, 1,
               o.byTABImageShiftUnit ? Fixed(o.nTabImageShift_Inch, 3) : Fixed(o.nTabImageShift, 1));
    }
    End(hList, FALSE);
}

void FillCoverPageTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    Rows rows{hList};
    int r = rows.Add("ES_FrontCover", 0, TRUE, o.bFrontCover);
    // The capability selects between two built-in tables for the same mode value: the one named
    // "FrontCover:Device" is used when the device cannot print on the cover. Neither name is in
    // the feature set's map, so ListName goes to the built-in tables.
    SetSub(hList, r, 1, ListName(CAP(bFCoverPrint) ? "FrontCover" : "FrontCover:Device", o.nFrontCoverMode));
    r = rows.Add("ES_FCoverTray", 1);
    SetSub(hList, r, 1, ListName("FCoverTray", o.nFrontCoverTray));
    r = rows.Add("ES_BackCover", 0, TRUE, o.bBackCover);
    SetSub(hList, r, 1, ListName(CAP(bBCoverPrint) ? "BackCover" : "BackCover:Device", o.nBackCoverMode));
    r = rows.Add("ES_BCoverTray", 1);
    SetSub(hList, r, 1, ListName("BCoverTray", o.nBackCoverTray));
    const COVERMFP c = o.CoverMFP;
    if (CAP(bPICover)) {
        r = rows.Add("ES_PIFrontCover", 0, TRUE, c.bPIFCover);
        SetSub(hList, r, 1, ListName("PIFrontCover", c.nPIFCoverTray));
        r = rows.Add("ES_PIBackCover", 0, TRUE, c.bPIBCover);
        SetSub(hList, r, 1, ListName("PIBackCover", c.nPIBCoverTray));
    }
    if (CAP(bPerPageSetting)) {
        // The per-page lists by their position in the built-in table: the
        // list's own name when it has one, else the table's.
        DWORD cb = 0;
        const BYTE *table = BuiltinTable("PerPageSetting", &cb);
        // Position i ties a table row to the bundle's list of the same index. Positions past the
        // bundle's array count as having no list, so the name falls back to the table's row.
        auto listName = [&](int i, const BYTE *row) {
            const PERPAGELIST *l = i < SETTING_MAX_PERPAGE_LISTS ? b->apPerPageList[i] : NULL;
            if (l && l->szName[0])
                return W(l->szName, PERPAGE_LIST_NAME_CCH);
            return RowText(row, cb);
        };
        r = rows.Add("ES_PerPageSetting", 0, TRUE, c.bUsePerPageSet);
        int i = 0;
        // Finds the selected list by its id and shows its name beside the box. Without a table or
        // a row size the loop does not start, and at most ten rows are looked at.
        for (const BYTE *row = table; row && cb && row[offsetof(OPTIONITEM, szKeyword)] && i < 10; row += cb, i++) {
            LONG id;
            memcpy(&id, row + offsetof(OPTIONITEM, nId), sizeof id);
            if (id == c.nPerPageList) {
                SetSub(hList, r, 1, listName(i, row));
                break;
            }
        }
        i = 0;
        // A second pass lists all names below the box, with a note whether the list has entries. A
        // position without a list gets its name and no note.
        for (const BYTE *row = table; row && cb && row[offsetof(OPTIONITEM, szKeyword)] && i < 10; row += cb, i++) {
            const PERPAGELIST *l = i < SETTING_MAX_PERPAGE_LISTS ? b->apPerPageList[i] : NULL;
            int k = rows.AddText(listName(i, row), 1);
            if (l)
                SetSub(hList, k, 1, Label(l->nCount ? "ES_PerPage_WidthData" : "ES_PerPage_NoData"));
        }
    }
    if (CAP(bOHP_Interleave)) {
        r = rows.Add("ES_OHP_Interleave", 0, TRUE, o.bOHP);
        SetSub(hList, r, 1, ListName("OHP_Interleave", o.nOHPMode));
        r = rows.Add("ES_OHPIntTray", 1);
        SetSub(hList, r, 1, ListName("OHPIntTray", o.nOHPTray));
    }
    End(hList, FALSE);
}

// Shows the watermark, overlay, numbering and stamp settings of the sheet, then two lists set off
// by separators: the stored watermarks and the overlay forms. The bundle's arrays may be null;
// their loops and lookups then add nothing.
void FillWatermarksFormsTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *b)
{
    (void)pCtx;
    Begin(hList);
    const OEMDEV &o = *b->pOEMDev;
    const WMARKINFO &w = o.WmkInfo;
    Rows rows{hList};
    int r = rows.Add("ES_Watermark", 0, TRUE, o.bWmk);
    // With the watermark on, its title comes from the sheet's own copy. With it off, the name at
    // the remembered list position is shown, provided that position still lies inside the order
    // list.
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
        // The low byte of the colour is its red part, and density runs the other way: 0 gives 255,
        // the darkest, and 192 gives 63. The other colour parts are not looked at.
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
    // Overlay forms: files on this computer, or forms the printer keeps.
    const BOOL soft = CAP(bOverlay_DlgType) != 0;
    const BOOL overlay = CAP(bOverlay) != 0;
    if (soft && overlay)
        rows.Add("ES_Ovl_Create", 0, TRUE, o.bCreateForm);
    if (overlay) {
        r = rows.Add("ES_Overlay", 0, TRUE, o.bOverlay);
        const SHORT pos = o.nFormListPos;
        // The stored position is used after checking both ends. The sign is tested first, because
        // a negative value cast to DWORD would become a very large one.
        if (o.bOverlay && pos >= 0 && b->pFormList && (DWORD)pos < b->nFormCount)
            SetSub(hList, r, 1, OverlayText(b->pFormList[pos], soft));
    }
    if (soft && overlay) {
        r = rows.Add("ES_Ovl_Pages", 1);
        SetSub(hList, r, 1, ListName("Ovl_Pages", o.nOverlay));
        r = rows.Add("ES_Ovl_Placement", 1);
        SetSub(hList, r, 1, ListName("Ovl_Placement", o.nFormLaying));
    }
    if (CAP(bHeaderFooterNumber_Num)) {
        rows.Add("ES_Numbering", 0, TRUE, o.bNumbering);
        if (CAP(bNumberDlg_Type)) {
            r = rows.Add("ES_NME_Type", 2);
            SetSub(hList, r, 1, ListName("HF_Type", o.nNumberingType));
        }
        r = rows.Add("ES_NME_PagetoPrint", 2);
        SetSub(hList, r, 1, ListName("NME_PagetoPrint", o.nNumberingMode));
        r = rows.Add("ES_NME_StartNumber", 2);
        SetSub(hList, r, 1, Num(o.nNumberingStartNum));
        if (CAP(bNumberDlg_Color)) {
            r = rows.Add("ES_NME_Density", 2);
            SetSub(hList, r, 1, ListName("NME_Density", o.nNumberingDensity));
        }
    }
    if (CAP(bCopyProtect)) {
        const BOOL type1 = CAP(nCopyProtect_DlgType) == 1;
        rows.Add("ES_CopyProtect", 0, TRUE, o.bCopyProtect);
        rows.Add("ES_CPE_PrintItem", 1);
        r = rows.Add("ES_CPE_String", 3, TRUE, o.bStamp);
        // The stamp type selects both the id field and the device flag to search with: type 0
        // looks up nFixedStamp among rows with flag 0, any other type nRecordStamp among those
        // with flag 1.
        SetSub(hList, r, 1, o.nStampType == 0 ? StampText("CPE_String", 0, o.nFixedStamp)
                                              : StampText("CPE_String", 1, o.nRecordStamp));
        r = rows.Add("ES_CPE_DateTime", 3, TRUE, o.bTimeDate);
        const DATETIMEFORMAT cpdt = o.CP_DateTime;
        SetSub(hList, r, 1, DateTimeText(cpdt.wDateFormat, cpdt.bTimeFormat, cpdt.wTimeFormat));
        rows.Add("ES_CPE_SerialNumber", 3, TRUE, o.bSerialNo);
        if (type1) {
            r = rows.Add("ES_CPE_DistributionNumber", 3, TRUE, o.bDistributionNumber);
            SetSub(hList, r, 1, Label("ES_CPE_StartNumber"));
            char num[24];
            // bDigit selects the plain number; without it the number is padded to eight digits, so
            // 42 is shown as "00000042".
            snprintf(num, sizeof num, o.bDigit ? "%ld" : "%08ld", (long)o.dwStartNumber);
            SetSub(hList, r, 2, Text(num, num + strlen(num)));
            rows.Add("ES_CPE_JobNumber", 3, TRUE, o.bJobNumber);
        }
        r = rows.Add("ES_CPE_TextSize", 3);
        SetSub(hList, r, 1, ListName("CPE_TextSize", o.nPatternSize));
        r = rows.Add("ES_CPE_TextAngle", 3);
        SetSub(hList, r, 1, ListName("CPE_TextAngle", o.nAngle));
        rows.Add("ES_CPE_CompositeMethod", 1);
        if (type1)
            rows.Add(o.bCompositeMethod ? "ES_CPE_CopyProtect" : "ES_CPE_Stamp", 3);
        // The two methods have different details: effect, placement and background pattern for
        // one, a placement from another list for the other. They are shown by the field's value,
        // whether or not the heading row above was added.
        if (o.bCompositeMethod) {
            r = rows.Add("ES_CPE_CP_Effect", 3);
            SetSub(hList, r, 1, ListName("CPE_CP_Effect", o.nPattern));
            r = rows.Add("ES_CPE_CP_Placement", 3);
            SetSub(hList, r, 1, ListName("CPE_CP_Placement", o.nCPE_CP_Placement));
            r = rows.Add("ES_CPE_CP_Pattern", 3);
            SetSub(hList, r, 1, StampText("CPE_CP_Pattern", 1, o.nBackPattern));
        } else {
            r = rows.Add("ES_CPE_SS_Placement", 3);
            SetSub(hList, r, 1, ListName("CPE_SS_Placement", o.nCPE_SS_Placement));
        }
    }
    if (CAP(bDateTimePage)) {
        const DATETIMEPAGENO d = o.DateTimePageNo;
        // The date format and both position rows belong to dialog type 1; the remaining rows
        // appear for any type.
        const BOOL type1 = CAP(nDateTimePage_DlgType) == 1;
        rows.Add("ES_DPE_DateTime", 0, TRUE, d.bDateTime);
        if (type1) {
            const DATETIMEFORMAT f = o.DPE_DateTime;
            r = rows.Add("ES_DPE_DateTimeFormat", 1);
            SetSub(hList, r, 1, DateTimeText(f.wDateFormat, f.bTimeFormat, f.wTimeFormat));
        }
        r = rows.Add("ES_DPE_DateTimePagetoPrint", 1);
        SetSub(hList, r, 1, ListName("DPE_DateTimePagetoPrint", d.nDT_PagetoPrint));
        if (type1) {
            r = rows.Add("ES_DPE_DateTimePosition", 1);
            SetSub(hList, r, 1, ListName("DPE_DateTimePosition", d.nDT_Position));
        }
        rows.Add("ES_DPE_PageNumber", 0, TRUE, d.bPageNo);
        r = rows.Add("ES_DPE_PageNumStartPage", 1);
        SetSub(hList, r, 1, Num(d.nPN_StartPage));
        r = rows.Add("ES_DPE_PageNumStartNum", 1);
        SetSub(hList, r, 1, Num(d.nPN_StartNum));
        r = rows.Add("ES_DPE_PageNumPrintCover", 1, TRUE, d.bPN_PrintCoverCK);
        SetSub(hList, r, 1, ListName("DPE_PageNumPrintCover", d.nPN_PrintCover));
        if (type1) {
            r = rows.Add("ES_DPE_PageNumPosition", 1);
            SetSub(hList, r, 1, ListName("DPE_PageNumPosition", d.nPN_PrintNumPos));
        }
    }
    rows.Sep();
    rows.Add("ES_WMList", 0);
    // Follows the user's order list, which mixes public and private watermarks. An entry holds the
    // name; its text is searched in the public or private array that bPublic points to, and an
    // entry without a match keeps a blank text.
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
        // Here the bundle's own flag, not the capability used above, tells which part of a form
        // entry is valid: the path of a file or the printer's form record.
        if (b->bSoftOverlay) {
            Text path = W(f.szPath, 520);
            size_t slash = path.find_last_of(u"\\/");
            r = rows.AddText(slash == Text::npos ? path : path.substr(slash + 1), 1);
            // This reads the header of the form file for each row, so filling the tab opens files.
            // A file that cannot be read leaves the form name blank.
            SetSub(hList, r, 1, FormFileName(f));
        } else {
            r = rows.AddText(A(f.Prn.szFname, 41), 1);
            SetSub(hList, r, 1, A(f.Prn.szFormName, 64));
            SetSub(hList, r, 2, ListName("OvlForm_Location", f.Prn.nFormNumber));
        }
    }
    End(hList, TRUE);
}

// Entry point of the viewer, for a change of tab as well as of preset: it rebuilds the whole list
// from the bundle, so nothing carries over from the earlier contents. InitSettingTabs and
// InitSettingListColumns have to have run, since the tab numbers and the columns come from them.
// The bundle is only read.
void ShowEasySetSettingTab(HWND hDlg, const PAGECTX *pCtx, const SETTINGBUNDLE *pBundle)
{
    HWND hList = GetDlgItem(hDlg, IDC_COMMENT_LIST);
    HWND hTab = GetDlgItem(hDlg, IDC_SETTING_LIST_TAB);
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
    // Tab 1, the basic settings, is shown when no tab is selected or its data cannot be read.
    LPARAM param = 1;
    if (sel >= 0 && SendMessageW(hTab, TCM_GETITEMW, (WPARAM)sel, (LPARAM)&it))
        param = it.lParam;
    switch (param) {
    case 1:
        FillBasicTab(pCtx, hList, pBundle);
        break;
    case 2:
        FillLayoutTab(pCtx, hList, pBundle);
        break;
    case 3:
        FillFinisherTab(pCtx, hList, pBundle);
        break;
    case 4:
        FillCoverPageTab(pCtx, hList, pBundle);
        break;
    case 5:
        FillWatermarksFormsTab(pCtx, hList, pBundle);
        break;
    case 6:
        FillQualityTab(pCtx, hList, pBundle);
        break;
    case 7:
        FillOtherTab(pCtx, hList, pBundle);
        break;
    default:
        // An unknown tab number empties the list, so the rows of the previous tab do not stay
        // under the wrong heading.
        SendMessageW(hList, LVM_DELETEALLITEMS, 0, 0);
        break;
    }
}
