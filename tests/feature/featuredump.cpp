// Readable text of the model tables.  One line per field or row; rows show
// id, keyword and display name first, then what their array adds.
#include "featuredump.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "source.h"

// Counts characters up to the first zero or cchMax, whichever comes first, so a name that fills
// its whole field without a terminator is still read inside the field. cchMax counts UTF-16 units,
// not bytes, and s must not be NULL; Head tests for that before it calls.
std::string Utf8(LPCWSTR s, int cchMax)
{
    int n = 0;
    while (n < cchMax && s[n])
        n++;
    return zpdc::Utf16ToUtf8(std::u16string(s, (size_t)n));
}

namespace {

// The format attribute lets the compiler check the arguments against the format text. GCC takes it
// in this place on a declaration but not on a definition, hence the separate prototype.
std::string Fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char *fmt, ...)
{
    // vsnprintf cuts longer text to 1023 characters and its terminator. Callers therefore join the
    // longer texts with + and use this for numbers and short fields.
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// n is the size of the field; strnlen stops there when the text has no terminator.
std::string A(const char *s, size_t n)
{
    return std::string(s, strnlen(s, n));
}

// Reads the row through its leading OPTIONITEM part, so a row type passed here must begin with
// that same layout. The name comes separately because its width differs between row types (32 or
// 48 characters); NULL leaves the name out.
std::string Head(const OPTIONITEM *r, LPCWSTR name, int cchName)
{
    std::string s = Fmt("  id=%d key=%s", (int)r->nId, A(r->szKeyword, 32).c_str());
    if (name)
        s += " name=\"" + Utf8(name, cchName) + "\"";
    // The marker is printed only when it is not the expected one, so a well-formed row shows no
    // marker.
    if (r->wMarker != OPTIONITEM_MARKER)
        s += Fmt(" marker=0x%04X", r->wMarker);
    return s;
}

// Rows of an array up to its end row; fn adds the row's own fields.
template <class T, class F> std::string Rows(const char *title, const T *rows, F fn)
{
    // A missing array and an empty one read differently: NULL gives "absent", an array holding
    // just its end row gives "0 rows".
    if (!rows)
        return Fmt("[%s] absent\n", title);
    // The end row is the first one with an empty keyword, and it is not counted. There is no other
    // limit, so an array without such a row would be read past its end. Three trays whose second
    // has no keyword give "1 rows".
    int n = 0;
    while (rows[n].szKeyword[0])
        n++;
    std::string s = Fmt("[%s] %d rows\n", title, n);
    for (int i = 0; i < n; i++) {
        // Each row carries its own size. A wrong one gets a "!" line above the row, which makes
        // the comparison with the expected text fail.
        if (rows[i].cbSize != sizeof(T))
            s += Fmt("  ! row %d size %u\n", i, (unsigned)rows[i].cbSize);
        s += fn(rows[i]) + "\n";
    }
    return s;
}

std::string Rect(RECT r)
{
    return Fmt("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
}

std::string R144(const OPTROW144 &r)
{
    return Head((const OPTIONITEM *)&r, r.szName, 48);
}
std::string R240(const OPTROW240 &r)
{
    return Head((const OPTIONITEM *)&r, r.szName, 32) + " text=\"" + A(r.szText, 128) + "\"";
}
std::string R272(const OPTROW272 &r)
{
    return Head((const OPTIONITEM *)&r, r.szName, 48) + " text=\"" + A(r.szText, 128) + "\"";
}
// The positions are not printed one by one: the first value that is not 0 adds "positions-set" and
// ends the search, and a row of zeros adds nothing.
std::string R288(const OPTROW288 &r)
{
    std::string s = Head((const OPTIONITEM *)&r, r.szName, 32) + " text=\"" + A(r.szText, 128) + "\"";
    for (LONG p : r.nPosition)
        if (p)
            return s + " positions-set";
    return s;
}

// The four fixed indices are answered before the key table is searched, so they win over a table
// row with the same nField. In the table the first match counts; an index found in neither place
// is "reserved".
const char *CapName(int i)
{
    switch (i) {
    case 1: return "SeparatePagePrint(driver)";
    case 7: return "Dlg_ColorAdjust(type)";
    case 83: return "HeaderFooterNumber(number)";
    case 114: return "UserAuthentication(second)";
    }
    for (int k = 0; k < g_nFeatureCapKeys; k++)
        if (g_FeatureCapKeys[k].nField == i)
            return g_FeatureCapKeys[k].pszKey;
    return "reserved";
}

} // namespace

// Titles and their order are part of the result: the tests compare the whole text with stored
// files, and one cuts out the part from "[InTray]" to "[OutputTray]". A renamed or moved block
// changes both.
std::string DumpFeatureSet(const FEATURESET *fs)
{
    if (!fs)
        return "(no feature set)\n";
    std::string s = "# capability fields that are not 0\n";
    for (int i = 0; i < FEATURE_CAP_COUNT; i++) {
        LONG v = GetFeatureCap(&fs->caps, i);
        // Fields that are 0 leave no line, so a capability that turns to 0 shows up as a missing
        // line.
        if (v)
            s += Fmt("  %3d %s = %d\n", i, CapName(i), (int)v);
    }
    s += "# values\n";
    s += Fmt("  Copies max/min = %d / %d\n", fs->nCopiesMax, fs->nCopiesMin);
    s += Fmt("  UserPaper_Width min/max = %d / %d\n", fs->nUserWidthMin, fs->nUserWidthMax);
    s += Fmt("  UserPaper_Length min/max = %d / %d\n", fs->nUserLengthMin, fs->nUserLengthMax);
    s += Fmt("  NME_StartNumber max/min = %d / %d\n", fs->nStartNumberMax, fs->nStartNumberMin);
    s += Fmt("  Dnst_Density max/min = %d / %d\n", (int)fs->nDensityMax, (int)fs->nDensityMin);
    s += Fmt("  ColAdj_Brightness max/min = %d / %d\n", (int)fs->nBrightnessMax, (int)fs->nBrightnessMin);
    s += Fmt("  ColAdj_Contrast max/min = %d / %d\n", (int)fs->nContrastMax, (int)fs->nContrastMin);
    s += Fmt("  Zoom max/min = %d / %d\n", (int)fs->nZoomMax, (int)fs->nZoomMin);
    s += "# device facts\n";
    s += Fmt("  PrintRatePPM=%d PrintRate=%d PrintRateUnit=%d PrintableWidth=%d\n", (int)fs->nPrintRatePPM,
             (int)fs->nPrintRate, fs->byPrintRateUnit, (int)fs->nPrintableWidth);
    s += Fmt("  Staple=%d ColorDevice=%d PDLType=%d.%d MachineEncryption=%d dmColor=%d\n", (int)fs->bDevStaple,
             (int)fs->bColorDevice, fs->nPDLTypeMajor, fs->nPDLTypeMinor, fs->byMachineEncryption,
             fs->byDmColor);
    s += Fmt("  PaperSizeFigureMFP=%d Country=%d ExcelJobCtrl=%d reserved799=%d\n", (int)fs->bPaperSizeFigureMFP,
             (int)fs->nCountry, (int)fs->nExcelJobCtrl, (int)fs->nReserved799);
    s += Fmt("  UserPaper width %d..%d length %d..%d margin %s extra %s\n", (int)fs->nUserPaperMinWidth,
             (int)fs->nUserPaperMaxWidth, (int)fs->nUserPaperMinLength, (int)fs->nUserPaperMaxLength,
             Rect(fs->rcUserPaperMargin).c_str(), Rect(fs->rcUserPaperExtra).c_str());
    PAPERRESMARGIN rm[6];
    // The records are copied out by their offset in the block, so the loop below binds its
    // references to aligned local records and not to members inside the block.
    memcpy(rm, (const BYTE *)fs + offsetof(FEATURESET, UserPaperResMargin), sizeof rm);
    for (const PAPERRESMARGIN &m : rm)
        if (m.nResolution)
            s += Fmt("  UserPaper margin at %d dpi: %s\n", (int)m.nResolution, Rect(m.rcMargin).c_str());

    // The loop follows the stored count, not an end mark, so the end row gets a line too. Two
    // machines give a count of 3.
    s += Fmt("[MachineInfo] %d rows including the end row\n", (int)fs->nMachineInfo);
    if (fs->pMachineInfo)
        for (LONG i = 0; i < fs->nMachineInfo; i++) {
            const MACHINEINFO &m = fs->pMachineInfo[i];
            s += Fmt("  %s: %d pairs including the end pair\n", A(m.szName, 16).c_str(), (int)m.nPairs);
            // A machine may have no pair array. The end pair is counted above but skipped here by
            // its empty key: a count of 3 prints two pairs.
            for (LONG j = 0; m.pPairs && j < m.nPairs; j++)
                if (m.pPairs[j].szKey[0])
                    s += Fmt("    %s = %s\n", A(m.pPairs[j].szKey, 16).c_str(), A(m.pPairs[j].szValue, 16).c_str());
        }

    s += Rows("PaperSize", fs->pPaperSize, [](const PAPERSIZEITEM &r) {
        std::string t = Head((const OPTIONITEM *)&r, r.szName, 48);
        t += Fmt(" size=%dx%d", (int)r.nPaperWidth, (int)r.nPaperLength);
        if (r.szSecondName[0])
            t += " second=\"" + Utf8(r.szSecondName, 48) + "\"";
        if (r.szText[0])
            t += " text=\"" + A(r.szText, 128) + "\"";
        // Compares the whole arrays, so a difference behind the terminator is reported as well.
        if (memcmp(r.szName, r.szName2, sizeof r.szName) || memcmp(r.szSecondName, r.szSecondName2, sizeof r.szSecondName))
            t += " ! copies differ";
        // From here on, optional parts are printed only when their flag is set; values stored
        // under a cleared flag stay out of the text.
        if (r.bPaperMargin)
            t += " margin=" + Rect(r.rcPaperMargin);
        if (r.bPaperDotSize)
            for (const PAPERDOTSIZE &d : r.PaperDotSize)
                if (d.nResolution)
                    t += Fmt(" dots@%d=%dx%d", (int)d.nResolution, (int)d.nWidth, (int)d.nLength);
        if (r.bPaperResMargin)
            for (const PAPERRESMARGIN &m : r.PaperResMargin)
                if (m.nResolution)
                    t += Fmt(" margin@%d=%s", (int)m.nResolution, Rect(m.rcMargin).c_str());
        if (r.bPaperValues)
            t += Fmt(" values=%d,%d", (int)r.nPaperValues[0], (int)r.nPaperValues[1]);
        if (r.bPaperExtra)
            t += " extra=" + Rect(r.rcPaperExtra);
        if (r.bAutoBindReverse)
            t += " autobind-reversed";
        if (r.bPrintPosition)
            t += " print-position";
        // Either the key or the flag is enough, so a row with bCustomDefined set and no key still
        // shows its layout values.
        if (r.szLayoutKey[0] || r.bCustomDefined)
            t += Fmt(" layout=%s(%d,%d,%d) defined=%d", A(r.szLayoutKey, 32).c_str(), (int)r.nLayoutValues[0],
                     (int)r.nLayoutValues[1], (int)r.nLayoutValues[2], (int)r.bCustomDefined);
        return t;
    });
    s += Rows("OutPaperSize", fs->pOutPaperSize, [](const OUTPAPERITEM &r) {
        std::string t = Head((const OPTIONITEM *)&r, r.szName, 48);
        if (r.szSecondName[0])
            t += " second=\"" + Utf8(r.szSecondName, 48) + "\"";
        if (memcmp(r.szName, r.szName2, sizeof r.szName) || memcmp(r.szSecondName, r.szSecondName2, sizeof r.szSecondName))
            t += " ! copies differ";
        return t + Fmt(" values=%d,%d", (int)r.nValue[0], (int)r.nValue[1]);
    });
    s += Rows("MediaType", fs->pMediaType, R240);
    // INTRAYITEM is its own type, and Rows takes the expected cbSize from the type of the array,
    // so the tray rows have their own printer here.
    s += Rows("InTray", fs->pInTray, [](const INTRAYITEM &r) {
        return Head((const OPTIONITEM *)&r, r.szName, 32) + " text=\"" + A(r.szText, 128) + "\"";
    });
    s += Rows("MediaTypeList_Tray", fs->pMediaTypeListTray,
              [](const MTLTRAYITEM &r) { return Head((const OPTIONITEM *)&r, r.szName, 32); });
    s += Rows("OutputTray", fs->pOutputTray, R272);
    s += Rows("MediaWeight", fs->pMediaWeight, R240);
    s += Rows("MediaColor", fs->pMediaColor, R240);
    s += Rows("Resolution", fs->pResolution, [](const RESOLUTIONITEM &r) {
        return Head((const OPTIONITEM *)&r, r.szName, 32) +
               Fmt(" dpi=%d/%d/%d bits=%d", r.nResoH, r.nResoV, r.nResoHV, r.nResoBit);
    });
    s += Rows("Combination", fs->pCombination, R240);
    s += Rows("Folding", fs->pFolding, R240);
    s += Rows("HolePunch", fs->pHolePunch, R288);
    s += Rows("OutputOrder", fs->pOutputOrder, R240);
    s += Rows("PerPageListPrintType", fs->pPerPageListPrintType, R240);
    s += Rows("MediaPrePunched", fs->pMediaPrePunched, R240);
    s += Rows("Staple", fs->pStaple, R288);
    s += Rows("PerPageListStaple", fs->pPerPageListStaple, R240);
    s += Rows("OutputMethod", fs->pOutputMethod, R272);
    s += Rows("OvlForm_Location", fs->pOvlFormLocation, R272);
    s += Rows("Prof_Location", fs->pProfLocation, R272);
    s += Rows("FCoverTray", fs->pFCoverTray, R144);
    s += Rows("BCoverTray", fs->pBCoverTray, R144);
    s += Rows("SeparatePageTray", fs->pSeparatePageTray, R144);
    s += Rows("OHPIntTray", fs->pOHPIntTray, R144);
    s += Rows("PIFrontCover", fs->pPIFrontCover, R144);
    s += Rows("PIBackCover", fs->pPIBackCover, R144);
    s += Rows("PerPageListPaperSrc", fs->pPerPageListPaperSrc, R144);
    s += Rows("TabPaperPaperSize", fs->pTabPaperPaperSize, [](const TABPAPERITEM &r) {
        return Head((const OPTIONITEM *)&r, r.szName, 48) +
               Fmt(" values=%d,%d,%d", (int)r.nValue[0], (int)r.nValue[1], (int)r.nValue[2]);
    });
    s += Rows("Collate", fs->pCollate, [](const COLLATEITEM &r) {
        // Collate rows are printed without a display name, so Head gets nullptr and only their two
        // texts follow.
        return Head((const OPTIONITEM *)&r, nullptr, 0) + Fmt(" value=%d", (int)r.nValue) + " text1=\"" +
               A(r.szText1, 64) + "\" text2=\"" + A(r.szText2, 64) + "\"";
    });
    s += Rows("OHP_Interleave", fs->pOHPInterleave, R272);
    s += Rows("PaperArrangement", fs->pPaperArrangement, R272);
    s += Rows("NME_Density", fs->pNMEDensity, R144);
    s += Rows("Smoothing_op", fs->pSmoothingOp, R144);
    s += Rows("Thinning_op", fs->pThinningOp, R144);
    s += Rows("BindingEdge_MFP", fs->pBindingEdgeMFP, R144);
    return s;
}

// NULL gives a single line; otherwise all six lists get a heading, and a list that is not there
// reads "absent".
std::string DumpMediaTypeLists(const MEDIATYPELIST *mtl)
{
    if (!mtl)
        return "(no media-type lists)\n";
    std::string s;
    s += Rows("MediaTypeList paper sizes", mtl->pPaperSize, R144);
    s += Rows("MediaTypeList orientations", mtl->pOrientation, R144);
    s += Rows("MediaTypeList media types", mtl->pMediaType, R144);
    s += Rows("MediaTypeList weights", mtl->pMediaWeight, R144);
    s += Rows("MediaTypeList colours", mtl->pMediaColor, R144);
    s += Rows("MediaTypeList pre-punched", mtl->pPrePunched, R144);
    return s;
}

// The two arguments are independent: without def the options lose their "default=" part and the
// closing block, and without a table the defaults are still printed.
std::string DumpDevOptions(const DEVOPTIONITEM *table, const DEVOPTION *def)
{
    std::string s;
    if (!table) {
        s = "[DeviceOption] absent\n";
    } else {
        int n = 0;
        while (table[n].szKeyword[0])
            n++;
        s = Fmt("[DeviceOption] %d options\n", n);
        for (int i = 0; i < n; i++) {
            const DEVOPTIONITEM &o = table[i];
            s += Fmt("  %d %s name=\"%s\"", (int)o.nIndex, A(o.szKeyword, 32).c_str(), Utf8(o.szName, 48).c_str());
            // nIndex selects the slot in nOptionValue, so it is checked against 0 to 63 before
            // use. An option with index 64 is listed without a default.
            if (o.nIndex >= 0 && o.nIndex < 64 && def)
                s += Fmt(" default=%d", (int)def->nOptionValue[o.nIndex]);
            s += ":";
            // Choices end at an empty keyword like other rows; a NULL list prints nothing after
            // the colon.
            for (const OPTROW144 *c = o.pChoices; c && c->szKeyword[0]; c++)
                s += Fmt(" %d=%s", (int)c->nId, A(c->szKeyword, 32).c_str());
            s += "\n";
        }
    }
    if (def) {
        s += Fmt("# default installed options: count=%u AutoAcquisition=%d EMFSpool=%d EncryptionKey=%d\n",
                 (unsigned)def->nOptionCount, def->bAutoAcquisition, def->nEMFSpool, def->nEncryptionKey);
        // Tray 0 stands for all ten. The words "every tray" hold only when no "! tray" line
        // follows, since trays 1 to 9 are compared with it byte by byte.
        const TRAYINFO &t = def->TrayInfo[0];
        s += Fmt("  every tray: paper=%d orientation=%d type=%d weight=%d colour=%d pre-punched=%d\n",
                 t.nPaperSize, t.nOrientation, t.nMediaType, t.nMediaWeight, t.nMediaColor, t.nPrePunched);
        for (int i = 1; i < 10; i++)
            if (memcmp(&def->TrayInfo[i], &t, sizeof t))
                s += Fmt("  ! tray %d differs\n", i);
    }
    return s;
}

// t must not be NULL and must end with a row whose keyword is empty, as that row alone stops the
// loop.
std::string DumpTrayKeyInfo(const TRAYKEYINFO *t)
{
    std::string s = "[TRAYKEYINFO]\n";
    for (int r = 0; t[r].szKeyword[0]; r++)
        s += Fmt("  %s id=%d text=\"%s\"\n", A(t[r].szKeyword, 32).c_str(), t[r].nTrayId, A(t[r].szText, 128).c_str());
    return s;
}
