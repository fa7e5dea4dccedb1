// Layout of the shared records as the run-time description reports it.  The
// compile-time checks in the headers pin every declared field; these tests
// check the description walk (the names later code and tests use) against
// the published offsets, and that the leaves tile each record without a gap.
#include "pdbase.h"
#include "devmode/fielddesc.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Holds a copy of what the walk reports for one leaf. The name is a std::string, so a Leaf stays
// usable after the callback has returned.
struct Leaf {
    std::string name;
    DWORD offset, size;
    BYTE kind, key;
    WORD count;
};

// Keeps the leaves in the order the walk reports them, which LeavesTileEachRecord relies on. The
// lambda captures nothing and reaches the result only through the context pointer, so the vector
// passed as the last argument must be the type the callback casts back to.
std::vector<Leaf> Flatten(const PDRECORDDESC *rec)
{
    std::vector<Leaf> out;
    PdWalkFields(
        rec,
        [](void *ctx, const PDFIELDLEAF *l) {
            // The key column is the rule's Carried() result cut to a BYTE; the tables below expect
            // 0 or 1 there.
            static_cast<std::vector<Leaf> *>(ctx)->push_back(
                {l->pszName, l->dwOffset, l->cbSize, l->byKind, (BYTE)l->rule.Carried(), l->wCount});
        },
        &out);
    return out;
}

// Indexes the leaves by full path, such as "PTInfoEach[9].nPaperPrePunched". The record order is
// lost, and a repeated name would silently keep only its last leaf, so the tiling test works on
// the vector instead.
std::map<std::string, Leaf> ByName(const std::vector<Leaf> &leaves)
{
    std::map<std::string, Leaf> m;
    for (const Leaf &l : leaves) m[l.name] = l;
    return m;
}

TEST(DevmodeLayout, RecordSizes)
{
    // The sizes are literals and not sizeof expressions, so a record that grows together with its
    // description still fails here.
    struct Row {
        const PDRECORDDESC *rec;
        DWORD size;
    } rows[] = {
        {PdRecordDesc<OEMDEV>(), 10576},       {PdRecordDesc<PTINFO>(), 43},
        {PdRecordDesc<IMGSHIFTSIDE>(), 18},    {PdRecordDesc<COVERMFP>(), 13},
        {PdRecordDesc<WMARKINFO>(), 449},      {PdRecordDesc<DATETIMEPAGENO>(), 23},
        {PdRecordDesc<DATETIMEFORMAT>(), 8},   {PdRecordDesc<COLORADJUSTMFP>(), 37},
        {PdRecordDesc<PROFINFO>(), 172},       {PdRecordDesc<MSAUTHINPUT>(), 4452},
        {PdRecordDesc<MSAUTHITEM>(), 438},     {PdRecordDesc<DEVDMODE>(), 1244},
        {PdRecordDesc<DEVOPTION>(), 968},      {PdRecordDesc<TRAYINFO>(), 48},
        {PdRecordDesc<HTINFO>(), 132},
    };
    for (const Row &r : rows) {
        // Stops before the trace below reads the name through a null description.
        ASSERT_NE(r.rec, nullptr);
        SCOPED_TRACE(r.rec->pszName);
        EXPECT_EQ(r.rec->cbSize, r.size);
    }
    // The two whole DEVMODEs are compared by sizeof and not through a description. Of the 10808
    // bytes, 10576 are the OEMDEV record, which leaves 232 for what surrounds it.
    EXPECT_EQ(sizeof(OEMDEVMODE), 10808u);
    EXPECT_EQ(sizeof(DRVDEVMODE), 12064u);
}

// Every byte of a record belongs to exactly one leaf, in order.
TEST(DevmodeLayout, LeavesTileEachRecord)
{
    for (const PDRECORDDESC *rec : {PdRecordDesc<OEMDEV>(), PdRecordDesc<DEVDMODE>(), PdRecordDesc<MSAUTHITEM>()}) {
        SCOPED_TRACE(rec->pszName);
        // Holds the end of the previous leaf, which is where the next one must begin. In OEMDEV
        // the union leaf MSAuthInput.Item[9].Value starts at 10026 and takes 404 bytes, so
        // szInterimScreenId must follow at 10430.
        DWORD next = 0;
        for (const Leaf &l : Flatten(rec)) {
            // A larger offset means a gap and a smaller one an overlap. Padding has to be
            // described as a leaf too, or the field after it fails here.
            ASSERT_EQ(l.offset, next) << l.name;
            ASSERT_GT(l.size, 0u) << l.name;
            next = l.offset + l.size;
        }
        // The loop compares only neighbouring leaves, so bytes left undescribed at the record's
        // end show up only in this check.
        EXPECT_EQ(next, rec->cbSize);
    }
}

// Offsets and widths of the record's fields, reached by their settings names.
TEST(DevmodeLayout, OemDevNamedFields)
{
    const auto m = ByName(Flatten(PdRecordDesc<OEMDEV>()));
    // Rows for the last element of an array also prove its stride. PTInfoEach starts at 167 with
    // 43 bytes an entry, so the byte at 42 in entry 9 lies at 167 + 9 * 43 + 42 = 596.
    // Item[9].Value lies at 6050 + 9 * 438 + 34 = 10026. Several multi-byte fields sit at odd
    // offsets, such as the SHORT at 81, so the layout depends on packing.
    struct Row {
        const char *name;
        DWORD offset, size;
        BYTE kind, key;
    } rows[] = {
        {"dwSize", 0, 4, PDFK_DWORD, 0},
        {"dwSignature", 4, 4, PDFK_TEXTA, 0},
        {"szPDL", 32, 16, PDFK_TEXTA, 0},
        {"bPassthruOff", 48, 4, PDFK_LONG, 1},
        {"hPrinter", 56, 8, PDFK_HANDLE, 0},
        {"sizInUserDefPaperMM.cx", 81, 2, PDFK_SHORT, 1},
        {"sizInUserDefPaperIN.cy", 92, 4, PDFK_LONG, 1},
        {"sizOutUserDefPaperMM.cy", 105, 2, PDFK_SHORT, 1},
        {"PTInfoAuto.nPaperPrePunched", 166, 1, PDFK_BYTE, 1},
        {"PTInfoEach[0].szKey", 167, 32, PDFK_TEXTA, 1},
        {"PTInfoEach[9].nPaperPrePunched", 596, 1, PDFK_BYTE, 1},
        {"nCopies", 598, 2, PDFK_WORD, 1},
        {"szSecurePrintId", 604, 17, PDFK_TEXTA, 0},
        {"bySecurePrintPass", 621, 73, PDFK_BYTE, 0},
        {"szBoxFileName", 696, 62, PDFK_TEXTW, 0},
        {"szVTSectionKey", 1055, 17, PDFK_TEXTA, 1},
        {"szChapterPage", 1251, 161, PDFK_TEXTA, 1},
        {"ImgShiftBackSide.nOffset_Inch", 1478, 2, PDFK_SHORT, 1},
        {"nPBCoverMode", 1513, 1, PDFK_BYTE, 0},
        {"CoverMFP.nPIFInsertPage", 1543, 2, PDFK_SHORT, 0},
        {"CoverMFP.nPerPageList", 1551, 2, PDFK_SHORT, 1},
        {"WmkInfo.szWmkStr", 1652, 258, PDFK_TEXTW, 1},
        {"WmkInfo.crColor", 1978, 4, PDFK_LONG, 1},
        {"WmkInfo.ptStrPOS.y", 1996, 4, PDFK_LONG, 1},
        {"WmkInfo.bMultiStamp", 2004, 1, PDFK_BYTE, 1},
        {"DateTimePageNo.nPN_PrintNumPos", 2087, 2, PDFK_SHORT, 1},
        {"CP_DateTime.bTimeFormat", 2091, 4, PDFK_LONG, 1},
        {"DPE_DateTime.wTimeFormat", 2103, 2, PDFK_WORD, 1},
        {"nFormListPos", 2118, 2, PDFK_SHORT, 1},
        {"ColorAdjustMFP.MatchAll.nSaturation", 2181, 1, PDFK_CHAR, 1},
        {"ColorAdjustMFP.EachPhoto.Others.nSmoothing", 2210, 1, PDFK_BYTE, 1},
        {"ColorAdjustMFP.EachEtc.nScreenSmooth", 2212, 1, PDFK_BYTE, 1},
        {"nMonoDensity", 2213, 1, PDFK_CHAR, 1},
        {"ColorICM.nIntent", 2218, 1, PDFK_BYTE, 1},
        {"ColorGraphics.nDestProfile", 2255, 1, PDFK_BYTE, 1},
        {"SimProfile.szDownloadName", 2342, 82, PDFK_TEXTW, 1},
        {"SimProfile.byReserved", 2428, 4, PDFK_BYTE, 0},
        {"GraphDestSc.dwSrcType", 3650, 4, PDFK_DWORD, 1},
        {"nImgEdge", 3658, 1, PDFK_BYTE, 0},
        {"SubTTFontName[0]", 3668, 32, PDFK_TEXTA, 1},
        {"SubTTFontName[26]", 4500, 32, PDFK_TEXTA, 1},
        {"bySubPrnFontIndex[26]", 4558, 1, PDFK_BYTE, 1},
        {"SubPrnFontName[26]", 5391, 32, PDFK_TEXTA, 1},
        {"SubFontEntryNum", 5424, 2, PDFK_WORD, 1},
        {"SubTTFontNameNumber[26]", 5532, 4, PDFK_LONG, 1},
        {"szUserName", 5674, 162, PDFK_TEXTW, 0},
        {"szAccessNumber", 6004, 5, PDFK_TEXTA, 0},
        {"MSAuthInput.nItemCount", 6048, 2, PDFK_SHORT, 0},
        {"MSAuthInput.Item[0].szControlId", 6050, 32, PDFK_TEXTA, 0},
        {"MSAuthInput.Item[9].Value", 10026, 404, PDFK_UNION, 0},
        {"MSAuthInput.szInterimScreenId", 10430, 32, PDFK_TEXTA, 0},
        {"nLowDensity", 10464, 1, PDFK_BYTE, 1},
        {"sizServerPaper.cy", 10467, 2, PDFK_SHORT, 1},
        {"byDevFontNum", 10470, 1, PDFK_BYTE, 0},
        {"szAppName", 10536, 32, PDFK_TEXTW, 0},
        {"dwCheckSum", 10572, 4, PDFK_DWORD, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto it = m.find(r.name);
        // A renamed or dropped field ends the test here, before the iterator is dereferenced.
        ASSERT_NE(it, m.end());
        EXPECT_EQ(it->second.offset, r.offset);
        EXPECT_EQ(it->second.size, r.size);
        EXPECT_EQ(it->second.kind, r.kind);
        EXPECT_EQ(it->second.key, r.key);
    }
}

TEST(DevmodeLayout, DevDModeNamedFields)
{
    const auto m = ByName(Flatten(PdRecordDesc<DEVDMODE>()));
    // DevOption follows the 132 bytes of HTInfo and takes 968, so byReserved starts at 1100, and
    // its 144 bytes end the record at 1244. The key field ends at 687 while its length is at 688,
    // so the byte between them needs a leaf of its own.
    struct Row {
        const char *name;
        DWORD offset, size;
    } rows[] = {
        {"HTInfo.HTPatternSize", 4, 4},
        {"HTInfo.ColorInfo.Cyan.Y", 56, 4},
        {"HTInfo.ColorInfo.AlignmentWhite.x", 84, 4},
        {"HTInfo.ColorInfo.MagentaInYellowDye", 128, 4},
        {"DevOption.TrayInfo[0].szKey", 132, 32},
        {"DevOption.TrayInfo[9].nPrePunched", 610, 1},
        {"DevOption.nEncryptionKey", 612, 2},
        {"DevOption.byEncryptionKey", 614, 73},
        {"DevOption.nEncryptionKeyLen", 688, 2},
        {"DevOption.byQuorideck", 690, 1},
        {"DevOption.bAutoAcquisition", 692, 2},
        {"DevOption.byDestCustomize", 694, 1},
        {"DevOption.szAcquisitionDest", 696, 128},
        {"DevOption.nOptionCount", 824, 4},
        {"DevOption.nOptionValue", 828, 256},
        {"DevOption.nEMFSpool", 1084, 2},
        {"DevOption.nPopupAuthenticDlg", 1096, 2},
        {"byReserved", 1100, 144},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto it = m.find(r.name);
        ASSERT_NE(it, m.end());
        EXPECT_EQ(it->second.offset, r.offset);
        EXPECT_EQ(it->second.size, r.size);
    }
}

// The middle-server item keeps each kind's value and length where the kind
// says (offsets from the start of the item).
TEST(DevmodeLayout, MsAuthItemViews)
{
    // Left uninitialised because only the addresses of its members are used.
    MSAUTHITEM item;
    const BYTE *base = reinterpret_cast<const BYTE *>(&item);
    // The walk reports Value as a single union leaf, so the views inside it are checked by
    // address. They overlap: offset 52 holds the length of a number and also that of a year, so
    // nKind must be known before a length is read. From the month at 54 on, the date parts are 20
    // bytes apart, each with its length 18 bytes in: 154 + 18 = 172 for the zone minutes.
    struct Row {
        const char *what;
        const void *p;
        size_t offset;
    } rows[] = {
        {"text", item.Value.Text.byText, 34},
        {"text length", &item.Value.Text.nTextLen, 436},
        {"number length", &item.Value.Number.nTextLen, 52},
        {"sub-kind", &item.Value.DateTime.nSubKind, 34},
        {"year", item.Value.DateTime.byYear, 35},
        {"year length", &item.Value.DateTime.nYearLen, 52},
        {"month", item.Value.DateTime.Month.byText, 54},
        {"month length", &item.Value.DateTime.Month.nTextLen, 72},
        {"day", item.Value.DateTime.Day.byText, 74},
        {"hour", item.Value.DateTime.Hour.byText, 94},
        {"minute", item.Value.DateTime.Minute.byText, 114},
        {"zone hours", item.Value.DateTime.ZoneHours.byText, 134},
        {"zone minutes", item.Value.DateTime.ZoneMinutes.byText, 154},
        {"zone minutes length", &item.Value.DateTime.ZoneMinutes.nTextLen, 172},
        {"selection length", &item.Value.Select.nTextLen, 68},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(static_cast<const BYTE *>(r.p) - base, (ptrdiff_t)r.offset);
    }
}

}  // namespace

namespace {

// The readable dump later golden tests compare: one line per leaf.
TEST(DevmodeLayout, DumpOfTheTemplate)
{
    OEMDEV *p = new OEMDEV;
    BuildOEMDevTemplate(p);
    // Set at index 1, so the dump must show a zero byte before it: 00ab00.
    p->bySecurePrintPass[1] = 0xAB;
    // The terminator of "ZUDRO" is at index 5, and the dump gives the bytes from there to the
    // field's end in hex after a plus sign. Index 10 is therefore the sixth of those eleven bytes.
    p->szOwner[10] = 7; // a byte after the terminator
    char *text = nullptr;
    size_t len = 0;
    FILE *f = open_memstream(&text, &len);
    ASSERT_NE(f, nullptr);
    PdDumpRecord(f, PdRecordDesc<OEMDEV>(), p);
    // The stream sets text and len reliably only on a flush or close, so this must come before
    // they are read. The buffer then belongs to the caller and is released with free.
    fclose(f);
    const std::string dump(text, len);
    free(text);
    delete p;

    // Each line gives name, offset, size and value. Entries without a newline match only the start
    // of a long hex value. Bytes outside ASCII appear as \x escapes, while a trail byte that is
    // printable, such as the l after \x82, stays as it is.
    const char *lines[] = {
        "dwSize 0 4 10576\n",
        "dwSignature 4 4 \"SPLX\"\n",
        "szOwner 16 16 \"ZUDRO\" +0000000000070000000000\n",
        "hPrinter 56 8 0\n",
        "nFormListPos 2118 2 -1\n",
        "WmkInfo.crColor 1978 4 255\n",
        "bySecurePrintPass 621 73 00ab00",
        "CharRGBSc.szProfileName 2620 82 \"sRGB\"\n",
        "SubTTFontName[8] 3924 32 \"\\x82l\\x82r \\x82o\\x96\\xbe\\x92\\xa9\"\n",
        "bySubPrnFontIndex[8] 4540 1 32\n",
        "SubTTFontNameNumber[8] 5460 4 1410\n",
        "byReserved22 5426 2 0000\n",
        "MSAuthInput.Item[9].Value 10026 404 0000",
        "dwCheckSum 10572 4 0\n",
    };
    for (const char *l : lines) {
        SCOPED_TRACE(l);
        EXPECT_NE(dump.find(l), std::string::npos);
    }
    // Catches missing or extra lines that the searches above would pass over, including a line
    // break written raw from inside a value.
    EXPECT_EQ((size_t)std::count(dump.begin(), dump.end(), '\n'), Flatten(PdRecordDesc<OEMDEV>()).size());
}

}  // namespace
