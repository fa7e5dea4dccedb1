// One line per value or row: control-text rows show their controls, key
// and text; option rows their id, keyword and name; tables end with their
// closing row.
#include "uidump.h"
#include "model/uibuiltin.h"
#include "model/uistart.h"
#include "model/uitexts.h"
#include "pdtext.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Renders the loaded UI model as one long plain text, section by section, so that a changed table
// value shows up as a changed line. DumpUiTables drives the work: it appends to a single string in
// a fixed order, and the helpers here hand it finished pieces. Option lists go through List and
// Row, wide text through Q and Utf8, and byte text through A; each of these text helpers stops at
// the field size it is given. The models come in as const pointers, and a message table stays
// locked just while its rows are turned into text.
std::string Fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char *fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    // Keep each formatted piece below 2048 bytes, because vsnprintf cuts off the rest. Pieces
    // joined with + outside Fmt have no such limit.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::string A(const char *s, size_t n)
{
    // strnlen stops at n, so a field filled to its last byte without a terminator is not read past
    // its end.
    return std::string(s, strnlen(s, n));
}

std::string Q(const WCHAR *s, size_t n)
{
    std::string t = "\"";
    // Going byte by byte cannot split a character: the bytes of a multi-byte UTF-8 sequence are
    // all 0x80 or above, so none of them equals a quote, a backslash or a newline.
    for (char c : Utf8(s, n)) {
        if (c == '"' || c == '\\')
            t += '\\';
        if (c == '\n')
            t += "\\n";
        else
            t += c;
    }
    return t + "\"";
}

// The row must begin with an OPTIONITEM header, whatever its full type; fields behind the header
// are touched after a check of the row size.
std::string Row(const BYTE *row, DWORD cbRow)
{
    const OPTIONITEM *h = (const OPTIONITEM *)row;
    WCHAR name[48];
    GetRowName(row, name);
    std::string s = Fmt("  id=%d key=%s name=%s", (int)h->nId, A(h->szKeyword, 32).c_str(), Q(name, 48).c_str());
    // Size and marker appear just when they differ from what is expected, so an odd row stands out
    // in the dump.
    if (h->cbSize != cbRow)
        s += Fmt(" size=%u", (unsigned)h->cbSize);
    if (h->wMarker != OPTIONITEM_MARKER)
        s += Fmt(" marker=0x%04X", h->wMarker);
    // The byte size is the only sign of the row's type here. A new row type that shares one of
    // these three sizes would be printed with the wrong fields.
    if (cbRow == sizeof(OPTROW145))
        s += Fmt(" value=%u", ((const OPTROW145 *)row)->byValue);
    if (cbRow == sizeof(OPTROW146))
        s += Fmt(" device=%u registered=%u", ((const OPTROW146 *)row)->byDevice, ((const OPTROW146 *)row)->byRegistered);
    if (cbRow == sizeof(OPTROW241))
        s += Fmt(" value=%u", ((const OPTROW241 *)row)->byValue);
    return s + "\n";
}

std::string List(const char *title, const BYTE *rows, DWORD cbRow)
{
    // A null list prints as none, which keeps it apart from a list that exists but has 0 rows.
    if (!rows)
        return Fmt("[%s] none\n", title);
    int n = CountListRows(rows, cbRow);
    std::string s = Fmt("[%s] %d rows of %u bytes\n", title, n, (unsigned)cbRow);
    // Rows lie back to back, so the offset is counted in bytes: with rows of 40 bytes, row 3
    // starts at byte 120.
    for (int i = 0; i < n; i++)
        s += Row(rows + (SIZE_T)cbRow * i, cbRow);
    return s;
}

std::string Labels(const char *title, const TEXTLABEL *l, int n)
{
    std::string s = Fmt("[%s]\n", title);
    for (int i = 0; i < n; i++)
        s += Fmt("  %s = %s\n", A(l[i].szKey, 32).c_str(), Q(l[i].szText, CTRLTEXT_CCH).c_str());
    return s;
}

std::string Watermark(const WMARKINFO &row)
{
    // The copy gives the fields a properly aligned home, wherever in memory the table row itself
    // lies.
    alignas(8) WMARKINFO w;
    memcpy(&w, &row, sizeof w);
    return Fmt("  key=%s title=%s text=%s font=%s style=%d size=%u color=0x%06X angle=%d pos=(%d,%d) frame=%u "
               "bk=%u first=%u repeat=%u\n",
               A(w.szKey, 32).c_str(), Q(w.szWmkTitle, 32).c_str(), Q(w.szWmkStr, 129).c_str(),
               Q(w.szFontName, 32).c_str(), w.nStyle, w.wSize, (unsigned)w.crColor, w.nAngle, (int)w.ptWmkPos.x,
               (int)w.ptWmkPos.y, w.wFrame, w.bBkGrnd, w.bFstPg, w.bMultiStamp);
}

std::string MessageTables(const PDUIMODEL *pUi)
{
    std::string s;
    for (int t = 0; t < MSGTABLE_COUNT; t++) {
        if (!pUi->hMsgTable[t]) {
            s += Fmt("[message table %s] none\n", g_MsgTableSections[t]);
            continue;
        }
        const WCHAR *rows = (const WCHAR *)GlobalLock(pUi->hMsgTable[t]);
        // The rows are gathered first because the heading in front of them carries their count.
        // Empty rows are left out but keep their number: with rows 0 and 2 filled, the body lists
        // 000 and 002 and the count is 2.
        std::string body;
        int n = 0;
        for (int r = 0; r < MSGTABLE_ROWS; r++) {
            const WCHAR *row = rows + (SIZE_T)r * MSGTABLE_ROW_CCH;
            if (!row[0])
                continue;
            n++;
            body += Fmt("  %03d %s\n", r, Q(row, MSGTABLE_ROW_CCH).c_str());
        }
        GlobalUnlock(pUi->hMsgTable[t]);
        s += Fmt("[message table %s] %d rows\n", g_MsgTableSections[t], n) + body;
    }
    return s;
}

} // namespace

// Stops at the first zero or after cchMax units, whichever comes first; a null pointer gives an
// empty string.
std::string Utf8(const WCHAR *s, size_t cchMax)
{
    std::string o;
    for (size_t i = 0; s && i < cchMax && s[i]; i++) {
        unsigned c = (unsigned)s[i];
        // A high and a low surrogate become one code point, and ++i consumes the second unit: D83D
        // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80. A lone surrogate
        // stays as it is and takes the three-byte form below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < cchMax && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + ((unsigned)s[++i] - 0xDC00);
        // The lead byte tells the length and each later byte carries six bits: U+00E9 becomes C3
        // A9, U+20AC becomes E2 82 AC.
        if (c < 0x80) {
            o += (char)c;
        } else if (c < 0x800) {
            o += (char)(0xC0 | (c >> 6));
            o += (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            o += (char)(0xE0 | (c >> 12));
            o += (char)(0x80 | ((c >> 6) & 0x3F));
            o += (char)(0x80 | (c & 0x3F));
        } else {
            o += (char)(0xF0 | (c >> 18));
            o += (char)(0x80 | ((c >> 12) & 0x3F));
            o += (char)(0x80 | ((c >> 6) & 0x3F));
            o += (char)(0x80 | (c & 0x3F));
        }
    }
    return o;
}

// Control-text tables and index keywords are read without a null check, so the built-in tables
// must be in place. Message handles, destination lists and the feature set may be null.
std::string DumpUiTables(const PDMODEL *pModel, const PDUIMODEL *pUi)
{
    std::string s;
    s += "== single values\n";
    s += "maker name = " + Q(pModel->szMakerName, PDMODEL_MAKER_CCH) + "\n";
    s += "download manager = \"" + A(pUi->szDLManagerFile, CONSUMABLES_URL_CHARS) + "\"\n";
    s += "consumables address = \"" + A(pUi->szConsumablesUrl, CONSUMABLES_URL_CHARS) + "\"\n";
    s += Fmt("supplies flag = %u\n", pUi->bSupplies);
    s += "EasySet names = " + Q(pUi->szEasySetDefault, 32) + " " + Q(pUi->szEasySetUntitled, 32) + "\n";
    s += "overlay none = " + Q(pUi->szOverlayNone, CTRLTEXT_CCH) + "\n";
    s += "versions = basic " + Q(pUi->szVerBasic, 32) + " ui " + Q(pUi->szVerUISetup, 32) + " localize " +
         Q(pUi->szVerLocalize, 32) + " driver " + Q(pUi->szDriverVersion, 32) + "\n";
    s += "version label = " + Q(pUi->szVersionLabel, CTRLTEXT_CCH) + "\n";
    for (int i = 0; i < COPYRIGHT_LINES; i++)
        s += Fmt("copyright %d = ", i + 1) + Q(pUi->szCopyright[i], COPYRIGHT_CCH) + "\n";
    s += "printer font not used = " + Q(pUi->szPrinterFontNotUse, CTRLTEXT_CCH) + "\n";
    s += "form titles = create " + Q(pUi->szCreateFormTitle, CTRLTEXT_CCH) + " import " +
         Q(pUi->szImportFormTitle, CTRLTEXT_CCH) + "\n";
    s += Fmt("locale paper = %d\n", (int)pUi->nLocalePaperId);
    const TABPAPER &t = pUi->DefTabPaper;
    s += Fmt("tab paper = paper %d size %dx%d tab offset %d tabs %d above %d below %d gap %d text %d\n",
             (int)t.nPaperSize, (int)t.sizPaper.cx, (int)t.sizPaper.cy, (int)t.ofsHorzTab, (int)t.nNumberOfTab,
             (int)t.nSpaceAbove, (int)t.nSpaceBelow, (int)t.nGap, (int)t.nTextPosition);
    s += "tab font = " + Q(pUi->szTabFontName, 32) + "\n";
    // A message with a null pointer prints as an empty string, the same as one that is present but
    // empty.
    for (int i = 0; i < SPRINST_ERRMSG_ROWS; i++)
        s += Fmt("settings-file message %s = \"%s\"\n", SprinstErrorMsgKey(i),
                 pUi->hSprinstErrMsg[i] ? A((const char *)pUi->hSprinstErrMsg[i], SPRINST_ERRMSG_BYTES).c_str() : "");

    s += "\n== value limits\n";
    for (int i = 0; i < RANGE_COUNT; i++)
        s += Fmt("%s = %d..%d\n", g_RangeSections[i], (int)pUi->Limit[i].nMin, (int)pUi->Limit[i].nMax);

    s += "\n== watermarks\n";
    s += "no watermark = " + Q(pUi->szWmkNone, CTRLTEXT_CCH) + "\n";
    // A row with an empty key is still shown if the byte at offset 32 or 33 is set. Empty rows are
    // skipped rather than ending the loop, so later rows still appear.
    for (int i = 0; i < WMARK_TABLE_ROWS; i++)
        if (pUi->WmkTable[i].szKey[0] || ((const BYTE *)&pUi->WmkTable[i])[32] || ((const BYTE *)&pUi->WmkTable[i])[33])
            s += Watermark(pUi->WmkTable[i]);
    s += "new watermark:\n" + Watermark(pUi->NewWmk);
    s += "fonts:";
    for (int i = 0; i < WMARK_FONTS; i++)
        if (pUi->szWmkFont[i][0])
            s += " " + Q(pUi->szWmkFont[i], 32);
    s += "\n";

    s += "\n== labels\n";
    s += "[per-page columns]\n";
    for (int i = 0; i < PERPAGE_COLUMNS; i++) {
        const PERPAGECOLUMN &c = pUi->PerPageColumn[i];
        s += Fmt("  kind %d %s = %s", (int)c.nKind, A(c.szKey, 32).c_str(), Q(c.szText, CTRLTEXT_CCH).c_str());
        if (c.pChoices)
            s += Fmt(" choices %d rows", CountListRows((const BYTE *)c.pChoices, c.cbChoiceRow));
        s += "\n";
    }
    s += Labels("per-page print types", pUi->PerPagePrintType, PERPAGE_PRINTTYPES);
    s += Labels("per-page view", pUi->PerPageLabel, LABEL_PERPAGE_COUNT);
    s += Labels("tab paper view", pUi->TabPaperView, TABVIEW_LABELS);
    s += Labels("form list columns", pUi->OvlFormColumn, OVLFORM_COLUMNS);
    s += Labels("overlay information", pUi->OvlInfoLabel, OVLINFO_LABELS);
    s += Labels("profile columns (RGB)", pUi->ProfRgbColumn, PROFLIST_COLUMNS);
    s += Labels("profile columns (files)", pUi->ProfFileColumn, PROFLIST_COLUMNS);
    s += Labels("tray columns", pUi->TrayColumn, TRAY_COLUMNS);

    s += "\n== control texts\n";
    for (int t = 0; t < CTRLTEXT_COUNT; t++) {
        const CTRLTEXTTABLE *rows = pUi->pCtrlText[t];
        int n = 0;
        // Only a row with neither a key nor a first control id closes the table; a row that has
        // controls but no key is counted and listed.
        while (rows[n].szKey[0] || rows[n].nCtrlId[0])
            n++;
        s += Fmt("[%s] %d rows\n", CtrlTextTableName(t), n);
        for (int r = 0; r < n; r++) {
            std::string ids;
            // The ids end at the first zero or when all slots are used: 1001, 1002, 0 prints as
            // 1001,1002.
            for (int k = 0; k < CTRLTEXT_IDS && rows[r].nCtrlId[k]; k++)
                ids += (k ? "," : "") + Fmt("%d", (int)rows[r].nCtrlId[k]);
            s += Fmt("  %s %s = ", ids.c_str(), A(rows[r].szKey, 32).c_str()) + Q(rows[r].szText, CTRLTEXT_CCH) + "\n";
        }
    }

    s += "\n== option lists\n";
    for (int l = 0; l < OPTLIST_COUNT; l++) {
        const OPTLIST &list = pUi->OptList[l];
        s += List(OptListName(l), list.pRows, list.cbRow);
        // The closing row needs a place within the capacity too: 9 counted rows fit a capacity of
        // 10, while 10 rows would need 11 and are flagged.
        if (CountListRows(list.pRows, list.cbRow) + 1 > (int)list.nCapacity)
            s += "  ! no closing row\n";
    }
    // The order must match the index of DestList, as the names are paired with the lists by
    // position.
    static const char *const dest[3] = {"Text_Destination", "Img_Destination", "Graph_Destination"};
    for (int k = 0; k < 3; k++)
        s += List(dest[k], (const BYTE *)pUi->DestList[k], sizeof(OPTROW144));
    if (const FEATURESET *fs = pModel->pFeatureSet) {
        s += List("feature set: HolePunch", (const BYTE *)fs->pHolePunch, sizeof(OPTROW288));
        s += List("feature set: Folding", (const BYTE *)fs->pFolding, sizeof(OPTROW240));
        s += List("feature set: Combination", (const BYTE *)fs->pCombination, sizeof(OPTROW240));
        s += List("feature set: OutputOrder", (const BYTE *)fs->pOutputOrder, sizeof(OPTROW240));
        s += "[staple and punch positions]\n";
        const POPTROW288 lists[2] = {fs->pStaple, fs->pHolePunch};
        for (POPTROW288 rows : lists)
            for (POPTROW288 r = rows; r && r->szKeyword[0]; r++) {
                s += Fmt("  %s:", A(r->szKeyword, 32).c_str());
                for (LONG v : r->nPosition)
                    s += Fmt(" %d", (int)v);
                s += "\n";
            }
    }

    s += "\n== option list index\n";
    for (int i = 0; i < OPTINDEX_ROWS; i++) {
        const OPTLISTINDEX &row = pUi->OptIndex[i];
        std::string target = "none";
        // The target is found by comparing addresses, not contents: an index row names a list only
        // if it points at that list's first row.
        for (int l = 0; l < OPTLIST_COUNT; l++)
            if (row.pList && row.pList == pUi->OptList[l].pRows)
                target = OptListName(l);
        // A pointer to rows outside OptList has no name to print, so its rows are spelled out as
        // keyword=id pairs.
        if (row.pList && target == "none") {
            target = "";
            int n = CountListRows(row.pList, row.cbRow);
            for (int r = 0; r < n; r++) {
                const OPTIONITEM *h = (const OPTIONITEM *)(row.pList + (SIZE_T)row.cbRow * r);
                target += Fmt("%s%s=%d", r ? " " : "", A(h->szKeyword, 32).c_str(), (int)h->nId);
            }
        }
        s += Fmt("%3d %s -> %s\n", i, row.pszKeyword, target.c_str());
    }
    // The index holds one row beyond OPTINDEX_ROWS, whose empty keyword marks the end.
    if (pUi->OptIndex[OPTINDEX_ROWS].pszKeyword[0])
        s += "! no closing row\n";

    s += "\n== message tables\n" + MessageTables(pUi);
    return s;
}
