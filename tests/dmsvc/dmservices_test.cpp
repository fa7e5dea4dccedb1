// PDUIPROC's DEVMODE services over the sample model: reset, public fields,
// merge of an application's public DEVMODE, the paper list with custom
// papers and spooler forms, the fit-to-paper zoom.
#include "pdbase.h"
#include "model/dmservices.h"
#include "model/paperindex.h"
#include "model/devcaps.h"
#include "sheet/paperlists.h"
#include "userreg/credstore.h"
#include "devmode/sheetrules.h"
#include "feature/feature.h"
#include "pdplat/testapi.h"
#include "dmsvctest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a freshly built sample model, a private record copied from its template and a
// zeroed public DEVMODE. Tests may change the feature set through fs_ and the record through oem_,
// because nothing carries over to the next test.
class DmServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // fs_ points at the feature set of model_, so it must not be used after TearDown frees the
        // model. When the assertion fails, the test body is skipped but TearDown still runs.
        fs_ = source_.Build(&model_, ReadFileBytes(SampleDescriptionPath()));
        ASSERT_NE(fs_, nullptr);
        // Working on a copy keeps model_.Template as the untouched reference that some tests copy
        // back or compare with.
        memcpy(&oem_, &model_.Template, sizeof oem_);
        memset(&pub_, 0, sizeof pub_);
        // Printers and registry values belong to the process, not to the fixture, so they are
        // cleared before each test.
        PdSpoolReset();
        PdRegistryReset();
    }
    void TearDown() override
    {
        FreeModel(&model_);
        PdSpoolReset();
    }
    // Merges a public DEVMODE with the given fields into the record.
    void Merge(DWORD fields, void (*fill)(DEVMODEW &))
    {
        // The input starts zeroed at full size, and fill runs last, so it can override the header
        // too. fill is a plain function pointer: its lambdas can't capture. Results go to oem_ and
        // pub_, so successive merges in one test build on each other.
        DEVMODEW in;
        memset(&in, 0, sizeof in);
        in.dmSize = sizeof in;
        in.dmSpecVersion = 0x401;
        in.dmFields = fields;
        fill(in);
        DmMergeDMode(&model_, &pub_, &oem_, &in, NULL, NULL);
    }
    // The per-user job control of printer "P1" as the services read it.
    LONG ExcelJobCtrlOfPrinter()
    {
        HANDLE h = NULL;
        // A printer that can't be opened gives -1, which a test can tell from the stored value 1.
        if (!OpenPrinterW((LPWSTR)u"P1", &h, NULL))
            return -1;
        LONG v = GetExcelJobCtrl(&model_, h);
        ClosePrinter(h);
        return v;
    }
    PAPERSIZEITEM *Row(LONG id)
    {
        // Id 0 ends the list. The row returned belongs to the model, so writing to it changes what
        // the services see; nullptr means the model lacks the paper.
        for (PAPERSIZEITEM *r = fs_->pPaperSize; r->nId; r++)
            if (r->nId == id)
                return r;
        return nullptr;
    }

    ModelSource source_;
    PDMODEL model_;
    FEATURESET *fs_ = nullptr;
    alignas(8) OEMDEV oem_;
    DEVMODEW pub_;
};

} // namespace

TEST_F(DmServices, MergedPaperMatchesWithinThreeTenthsOrFallsBackToUserSize)
{
    // Sizes are in tenths of a millimetre. 2103 x 2968 differs from A4 by 3 and 2 and becomes A4;
    // 2104 differs by 4 and becomes user size 256 with its own figures. An expected extent of 0
    // stands for the model's maximum.
    const struct {
        SHORT size, w, l;
        LONG id, cx, cy;
    } cases[] = {
        {0, 2103, 2968, 9, 2100, 2970},   // within 3 of A4
        {0, 2104, 2970, 256, 2104, 2970}, // just outside: a user size
        {256, 20000, 20000, 256, 0, 0},   // clamped to the maxima (filled below)
        {8, 0, 0, 8, 2970, 4200},         // a model paper by id
        {999, 0, 0, 9, 2100, 2970},       // unknown: the record keeps its paper
    };
    for (const auto &c : cases) {
        // Starting again from the template matters for the last case: after the A3 case the record
        // would keep paper 8, not the expected 9.
        memcpy(&oem_, &model_.Template, sizeof oem_);
        DEVMODEW in;
        memset(&in, 0, sizeof in);
        in.dmSize = sizeof in;
        // Only the paper-size bit is set, although width and length are filled in: sizes 0 and 256
        // are still expected to use both.
        in.dmFields = DM_PAPERSIZE;
        in.dmPaperSize = c.size;
        in.dmPaperWidth = c.w;
        in.dmPaperLength = c.l;
        DmMergeDMode(&model_, &pub_, &oem_, &in, NULL, NULL);
        LONG cx = c.cx ? c.cx : fs_->nUserWidthMax, cy = c.cy ? c.cy : fs_->nUserLengthMax;
        EXPECT_EQ(+oem_.nPaperSize, c.id) << c.size << " " << c.w;
        EXPECT_EQ(+oem_.sizPaper.cx, cx) << c.size << " " << c.w;
        EXPECT_EQ(+oem_.sizPaper.cy, cy) << c.size << " " << c.w;
        // The public DEVMODE must follow the record, including when the request was replaced or
        // ignored.
        EXPECT_EQ(pub_.dmPaperSize, c.id);
    }
}

TEST_F(DmServices, CopiesAreLimitedToTheModelsRange)
{
    for (SHORT copies : {(SHORT)0, (SHORT)-7, (SHORT)5, (SHORT)9999}) {
        // The lambda can't capture, since Merge takes a plain function pointer, but it may use a
        // static variable; s carries the loop value into it.
        static SHORT s;
        s = copies;
        Merge(DM_COPIES, [](DEVMODEW &d) { d.dmCopies = s; });
        // 0 and -7 become 1, 5 passes if the model allows that many, and 9999 is cut to the
        // model's maximum if it exceeds it.
        LONG want = copies < 1 ? 1 : (copies > fs_->nCopiesMax ? fs_->nCopiesMax : copies);
        EXPECT_EQ(+oem_.nCopies, want) << copies;
        EXPECT_EQ(pub_.dmCopies, want);
    }
}

TEST_F(DmServices, IncomingDuplexAgainstBookletKinds)
{
    // Driver booklet stays; printer booklet takes a simplex request.
    fs_->caps.bBookletPrint = 1;
    // Duplex 3 in the record is the booklet kind. With the driver booklet capability on, a request
    // for duplex 2 must not replace it.
    oem_.nDuplex = 3;
    Merge(DM_DUPLEX, [](DEVMODEW &d) { d.dmDuplex = 2; });
    EXPECT_EQ(+oem_.nDuplex, 3);
    // The record still holds 3 here; with only the capability switched off, the simplex request
    // goes through.
    fs_->caps.bBookletPrint = 0;
    Merge(DM_DUPLEX, [](DEVMODEW &d) { d.dmDuplex = 1; });
    EXPECT_EQ(+oem_.nDuplex, 1);
    // A plain duplex request on an automatic edge keeps the automatic edge
    // when it is the wanted one and sets the wanted one otherwise.
    oem_.nBinding = 14;
    // In portrait, public duplex 2 asks for the long edge, which the automatic edge 14 already
    // provides, so 14 stays.
    Merge(DM_DUPLEX | DM_ORIENTATION, [](DEVMODEW &d) {
        d.dmDuplex = 2;
        d.dmOrientation = 1;
    });
    EXPECT_EQ(+oem_.nDuplex, 2);
    EXPECT_EQ(+oem_.nBinding, 14);
    EXPECT_EQ(pub_.dmDuplex, DMDUP_VERTICAL);
    // Public duplex 3 in portrait asks for the short edge, which the automatic edge doesn't give,
    // so the edge becomes 17, the top.
    Merge(DM_DUPLEX | DM_ORIENTATION, [](DEVMODEW &d) {
        d.dmDuplex = 3;
        d.dmOrientation = 1;
    });
    EXPECT_EQ(+oem_.nBinding, 17);
    EXPECT_EQ(pub_.dmDuplex, DMDUP_HORIZONTAL);
    // Orientation 3 is ignored by the merge.
    Merge(DM_ORIENTATION, [](DEVMODEW &d) { d.dmOrientation = 3; });
    // The record keeps the portrait orientation from the merges before.
    EXPECT_EQ(+oem_.nOrientation, 1);
}

TEST_F(DmServices, ShortPublicDevModeIsReadOnlyAsFarAsItReaches)
{
    // An older application's DEVMODE of 156 bytes, in a buffer of exactly
    // that size, claiming fields it does not hold.
    const WORD size = 156;
    // The allocation ends exactly where the structure claims to end, so reading any later field
    // would leave the buffer, which a heap checker can report.
    BYTE *buf = (BYTE *)malloc(size);
    memset(buf, 0, size);
    DEVMODEW *in = (DEVMODEW *)buf;
    in->dmSize = size;
    // dmOrientation lies at byte 76 and is read; dmMediaType starts at byte 196, past the 156
    // given, so its bit has to be ignored.
    in->dmFields = DM_MEDIATYPE | DM_ORIENTATION;
    in->dmOrientation = 2;
    LONG mediaBefore = oem_.nMediaType;
    DmMergeDMode(&model_, &pub_, &oem_, in, NULL, NULL);
    EXPECT_EQ(+oem_.nOrientation, 2);
    EXPECT_EQ(+oem_.nMediaType, mediaBefore);
    free(buf);
}

TEST_F(DmServices, PublicFieldsFromTheRecord)
{
    for (BYTE tt : {0, 1, 2}) {
        oem_.nTTFont = tt;
        // 7 is a marker that no mapping produces: for font mode 2 it must still be there
        // afterwards.
        pub_.dmTTOption = 7;
        DmUpdateCmnDModeArea(&model_, &pub_, &oem_, NULL, WSTR("A printer whose name is longer than thirty-one"));
        EXPECT_EQ(pub_.dmTTOption, tt == 0 ? DMTT_SUBDEV : (tt == 1 ? DMTT_DOWNLOAD : 7));
    }
    EXPECT_EQ(std::u16string((const char16_t *)pub_.dmFormName), u"A4");
    // dmDeviceName has 32 characters including the terminator, so a longer printer name is cut to
    // 31.
    EXPECT_EQ(std::u16string((const char16_t *)pub_.dmDeviceName).size(), 31u);
    EXPECT_EQ(pub_.dmScale, 100);
    EXPECT_EQ(pub_.dmPaperWidth, 2100);
}

TEST_F(DmServices, FitToPaperZoomAndItsLimits)
{
    // Without margins the zoom depends on the paper sizes alone, which keeps the expected figures
    // easy to work out.
    for (LONG id : {8, 9})
        Row(id)->rcPaperMargin = RECT{0, 0, 0, 0};
    oem_.nPaperSize = 9;
    oem_.nOutPaperSize = 8;
    fs_->nZoomMin = 25;
    fs_->nZoomMax = 400;
    // A4 onto A3 is 2970/2100 in width and 4200/2970 in length, both about 1.414, hence 141
    // percent.
    EXPECT_EQ(CalcFitPaperZoom(&model_, &oem_), 141);
    fs_->nZoomMax = 120;
    // A zoom outside the limits isn't clamped: 141 against a maximum of 120 gives 100, not 120.
    EXPECT_EQ(CalcFitPaperZoom(&model_, &oem_), 100);
    // Output code 358 also gives 100, whatever the fitting factor would be.
    oem_.nOutPaperSize = 358;
    EXPECT_EQ(CalcFitPaperZoom(&model_, &oem_), 100);
    // Large user sizes stay within 64-bit products.
    fs_->nZoomMax = 10000;
    oem_.nPaperSize = 256;
    oem_.sizInUserDefPaperMM.cx = 100;
    oem_.sizInUserDefPaperMM.cy = 100;
    fs_->rcUserPaperMargin = RECT{0, 0, 0, 0};
    oem_.nOutPaperSize = 8;
    // 100 x 100 onto 2970 x 4200 allows 2970 percent in width and 4200 in length; the smaller one
    // is taken so the page fits both ways.
    EXPECT_EQ(CalcFitPaperZoom(&model_, &oem_), 2970);
}

TEST_F(DmServices, FormFilterTable)
{
    // The range is in tenths of a millimetre while forms use thousandths, so form width 200000 is
    // compared as 2000. The maximum length of 4000 leaves A3, at 4200, outside.
    fs_->nUserWidthMin = 900;
    fs_->nUserWidthMax = 3000;
    fs_->nUserLengthMin = 1400;
    fs_->nUserLengthMax = 4000;
    CUSTOMPAPERDATA data;
    memset(&data, 0, sizeof data);
    data.PaperCount = 1;
    // Ten bytes are the four letters and the terminator of the UTF-16 name.
    memcpy(data.Paper[0].szName, u"Mine", 10);
    const struct {
        const char16_t *name;
        LONG w, l;
        BOOL lw;
        BOOL usable;
        DWORD inRange;
    } cases[] = {
        {u"Form A", 2000000 / 10, 3000000 / 10, FALSE, TRUE, 1}, // 200 x 300 mm
        {u"Form B", 2970000 / 10, 4200000 / 10, FALSE, TRUE, 0},  // A3's size, outside the range
        {u"Form C", 2980000 / 10, 4200000 / 10, FALSE, FALSE, 0}, // outside, no equal paper
        {u"A4", 2000000 / 10, 3000000 / 10, FALSE, FALSE, 0},     // a model paper's name
        {u"Mine", 2000000 / 10, 3000000 / 10, FALSE, FALSE, 0},   // a custom paper's name
        {u"Form D", 3000000 / 10, 2000000 / 10, TRUE, FALSE, 0},  // landscape-shaped, refused
        {u"Form D", 3000000 / 10, 2000000 / 10, FALSE, TRUE, 1},
    };
    for (const auto &c : cases) {
        // When the capability is on, a form wider than long is refused. With it off, the same 300
        // x 200 mm form is accepted, its width of 3000 lying exactly on the upper limit.
        fs_->caps.bPaper_L_LargerThan_W = c.lw;
        FORM_INFO_1W form;
        memset(&form, 0, sizeof form);
        form.pName = (LPWSTR)c.name;
        form.Size.cx = c.w;
        form.Size.cy = c.l;
        // 9 is neither of the possible answers, so the check shows that the flag is written even
        // for a refused form.
        DWORD inRange = 9;
        EXPECT_EQ(IsFormUsable(fs_, &data, &form, &inRange), c.usable) << (const char *)nullptr << c.w;
        EXPECT_EQ(inRange, c.inRange);
    }
}

TEST_F(DmServices, PaperListCountsModelCustomPapersAndUsableFormsInOneIndexSpace)
{
    ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", u"Model Driver", TRUE));
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"P1", &h, NULL));
    CUSTOMPAPERDATA data;
    memset(&data, 0, sizeof data);
    data.PaperCount = 12; // more than the record holds: ten are read
    for (int i = 0; i < CUSTOMPAPER_MAX; i++) {
        // The custom papers get the ids 512 to 521, and their thousandths of a millimetre must
        // come back from the paper functions as tenths.
        data.Paper[i].nPaperId = (SHORT)(512 + i);
        data.Paper[i].nWidth = 150000;
        data.Paper[i].nLength = 250000;
        data.Paper[i].szName[0] = (WCHAR)('a' + i);
    }
    ASSERT_EQ(PdSetPrinterDataRaw(u"P1", NULL, u"CustomPaperData", REG_BINARY, (const BYTE *)&data, sizeof data),
              ERROR_SUCCESS);
    // The paper functions find the printer, and with it the stored custom papers, through the
    // handle in the record.
    oem_.hPrinter = h;
    int m = 0;
    for (const PAPERSIZEITEM *r = fs_->pPaperSize; r->nId; r++)
        m++;
    DEVDMODE block;
    memset(&block, 0, sizeof block);
    // Server forms are off in the zeroed block, so the count is the model rows plus the ten custom
    // papers.
    EXPECT_EQ(PaperCountOf(&model_, &oem_, &block), m + 10);
    // Indexes are zero-based and custom papers follow the model rows: id 514 is the third custom
    // paper, at m + 2.
    EXPECT_EQ(PaperIndexOf(&model_, &oem_, NULL, 514), m + 2);
    LONG size[2] = {0, 0};
    EXPECT_TRUE(PaperExtentAt(&model_, &oem_, NULL, m + 2, size));
    EXPECT_EQ(size[0], 1500);
    EXPECT_EQ(size[1], 2500);

    // Switching server forms on appends the usable forms after the custom papers.
    block.DevOption.nUseServerForm = 1;
    int n = 0;
    PAPERLISTENTRY *list = BuildPaperList(&model_, &oem_, &block, &n);
    ASSERT_NE(list, nullptr);
    DWORD need = 0, forms = 0;
    // The first call only asks for the buffer size; the second fills the buffer.
    EnumFormsW(h, 1, NULL, 0, &need, &forms);
    std::vector<BYTE> fb(need);
    ASSERT_TRUE(EnumFormsW(h, 1, fb.data(), need, &need, &forms));
    const FORM_INFO_1W *fi = (const FORM_INFO_1W *)fb.data();
    int usable = 0;
    // Counting with the filter itself ties the list length to IsFormUsable, whatever forms the
    // spooler provides.
    for (DWORD i = 0; i < forms; i++)
        if (IsFormUsable(fs_, &data, &fi[i], NULL))
            usable++;
    ASSERT_EQ(n, m + 10 + usable);
    EXPECT_GT(usable, 0);
    for (int i = m + 10; i < n; i++) {
        // A form's id is 0x1000 plus its one-based place in the spooler's whole list, so 0x1003 is
        // the entry at index 2. Refused forms keep their numbers, so ids may have gaps while list
        // indexes don't.
        LONG pos = (list[i].nPaperId & 0xFFF) - 1;
        ASSERT_TRUE(list[i].nPaperId & 0x1000);
        ASSERT_LT(pos, (LONG)forms);
        EXPECT_EQ(std::u16string((const char16_t *)list[i].szName), std::u16string((const char16_t *)fi[pos].pName));
        EXPECT_NE(std::u16string((const char16_t *)list[i].szName), u"A4");
        // Index to id and id to index must be exact inverses for every form row.
        EXPECT_EQ(PaperIndexOf(&model_, &oem_, &block, list[i].nPaperId), i);
        EXPECT_EQ(PaperIdAt(&model_, &oem_, &block, i), list[i].nPaperId);
    }
    // An index beyond the list falls back to the record's current paper.
    EXPECT_EQ(PaperIdAt(&model_, &oem_, &block, n + 5), +oem_.nPaperSize);
    FreePaperList(list);
    ClosePrinter(h);
}

TEST_F(DmServices, ResetTakesTheMonoVariantAndThenThePrintersFirstPreset)
{
    // The two driver names differ only in the case of the last word: "Mono" switches the record to
    // colour mode 1, while "mono" has no effect.
    ASSERT_TRUE(PdAddPrinter(u"Mono1", u"USB001", u"Model Driver Mono", TRUE));
    ASSERT_TRUE(PdAddPrinter(u"Lower", u"USB001", u"Model Driver mono", TRUE));
    alignas(8) OEMDEV out;
    DmResetDocDMode(&model_, &pub_, &out, WSTR("Mono1"));
    EXPECT_EQ(out.nColorMode, 1);
    // With the template at 0, a 1 in the next result could come only from the driver name.
    model_.Template.nColorMode = 0;
    DmResetDocDMode(&model_, &pub_, &out, WSTR("Lower"));
    EXPECT_EQ(out.nColorMode, 0);
    // The stored first preset wins over the mono setting; a wrong size is
    // ignored.
    alignas(8) OEMDEV preset;
    memcpy(&preset, &model_.Template, sizeof preset);
    preset.nColorMode = 0;
    preset.nCopies = 7;
    // The stored value is one byte short of a record, so the reset has to pass over it and leave
    // the copies at 1.
    ASSERT_EQ(PdSetPrinterDataRaw(u"Mono1", NULL, u"EasySetFirstOEMDev", REG_BINARY, (const BYTE *)&preset,
                                  sizeof preset - 1),
              ERROR_SUCCESS);
    DmResetDocDMode(&model_, &pub_, &out, WSTR("Mono1"));
    EXPECT_EQ(out.nCopies, 1);
    ASSERT_EQ(PdSetPrinterDataRaw(u"Mono1", NULL, u"EasySetFirstOEMDev", REG_BINARY, (const BYTE *)&preset,
                                  sizeof preset),
              ERROR_SUCCESS);
    DmResetDocDMode(&model_, &pub_, &out, WSTR("Mono1"));
    // Although the driver name still says Mono, the preset is applied after that rule and its
    // colour mode 0 stands.
    EXPECT_EQ(out.nColorMode, 0);
    EXPECT_EQ(out.nCopies, 7);
    // The public DEVMODE is derived from the record after the preset is applied, so it shows the
    // preset's copies.
    EXPECT_EQ(pub_.dmCopies, 7);
}

TEST_F(DmServices, CapabilityAnswersAndListsAgreeWithThePaperList)
{
    // Size, extra size, versions and fields are answered straight from this structure, so
    // distinctive values are enough to recognise them.
    DEVMODEW dm;
    memset(&dm, 0, sizeof dm);
    dm.dmSpecVersion = 0x401;
    dm.dmDriverVersion = 0x100;
    dm.dmSize = 220;
    dm.dmDriverExtra = 10588;
    dm.dmFields = 0x2003F0F;
    oem_.nTTFont = 0;
    // -1 is the answer for capabilities the driver doesn't offer, for the unknown index 99 and,
    // further down, for a missing public or private record. The two extents pack width in the low
    // word and length in the high one.
    const struct {
        WORD index;
        LONG answer;
    } table[] = {
        {DC_FIELDS, 0x2003F0F}, {DC_DUPLEX, 1},  {DC_SIZE, 220},    {DC_EXTRA, 10588},  {DC_VERSION, 0x401},
        {DC_DRIVER, 0x100},     {DC_TRUETYPE, 4}, {DC_ORIENTATION, 90}, {DC_COLLATE, 0}, {DC_COPIES, fs_->nCopiesMax},
        {DC_BINS, -1},          {DC_BINNAMES, -1}, {DC_NUP, -1},     {99, -1},
        {DC_MINEXTENT, (LONG)MAKELONG((WORD)fs_->nUserWidthMin, (WORD)fs_->nUserLengthMin)},
        {DC_MAXEXTENT, (LONG)MAKELONG((WORD)fs_->nUserWidthMax, (WORD)fs_->nUserLengthMax)},
    };
    for (const auto &t : table)
        EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, t.index, NULL), t.answer) << t.index;
    // The TrueType answer follows the record's font mode: 0 is answered with 4 (device
    // substitution) and 1 with 2 (download).
    oem_.nTTFont = 1;
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_TRUETYPE, NULL), 2);
    oem_.bLandscape270 = 1;
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_ORIENTATION, NULL), 270);
    EXPECT_EQ(DmDeviceCapabilities(&model_, NULL, &oem_, NULL, DC_FIELDS, NULL), -1);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, NULL, NULL, DC_FIELDS, NULL), -1);

    // The three paper lists: the count without output is the count with it,
    // and ids, sizes and names are the paper list's, in its order.
    const LONG n = DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_PAPERS, NULL);
    ASSERT_GT(n, 0);
    // Each buffer has room for one entry more than the count; the spare id stays 0xFFFF if nothing
    // is written past the end.
    std::vector<WORD> ids(n + 1, 0xFFFF);
    std::vector<POINT> sizes(n + 1);
    // Names are laid out in fixed slots of 64 characters, so name i starts at 64 * i.
    std::vector<WCHAR> names(64 * (n + 1), 0xFFFF);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_PAPERS, ids.data()), n);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_PAPERSIZE, sizes.data()), n);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_PAPERNAMES, names.data()), n);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_MEDIAREADY, NULL), n);
    EXPECT_EQ(ids[n], 0xFFFF); // nothing written beyond the count
    for (LONG i = 0; i < n; i++) {
        EXPECT_EQ(ids[i], (WORD)PaperIdAt(&model_, &oem_, NULL, i));
        LONG size[2];
        ASSERT_TRUE(PaperExtentAt(&model_, &oem_, NULL, i, size));
        EXPECT_EQ(sizes[i].x, size[0]);
        EXPECT_EQ(sizes[i].y, size[1]);
        WCHAR name[64];
        ASSERT_TRUE(PaperNameAt(&model_, &oem_, NULL, i, name, 64));
        EXPECT_EQ(std::u16string((const char16_t *)&names[64 * i]), std::u16string((const char16_t *)name));
    }
    // Resolutions are distinct pairs; media types count to the first id 0.
    LONG r = DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_ENUMRESOLUTIONS, NULL);
    // A resolution takes two values, x and y. The buffer keeps at least one pair even if the
    // answer is zero or negative.
    std::vector<LONG> pairs(2 * (r > 0 ? r : 1));
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_ENUMRESOLUTIONS, pairs.data()), r);
    // Each pair is compared with all earlier ones, so a resolution listed twice fails.
    for (LONG i = 0; i < r; i++)
        for (LONG j = 0; j < i; j++)
            EXPECT_FALSE(pairs[2 * i] == pairs[2 * j] && pairs[2 * i + 1] == pairs[2 * j + 1]);
    LONG mt = DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_MEDIATYPES, NULL);
    std::vector<DWORD> mids(mt > 0 ? mt : 1);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_MEDIATYPES, mids.data()), mt);
    EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, NULL, DC_MEDIATYPENAMES, NULL), mt);
    if (mt > 0) {
        EXPECT_EQ(mids[0], (DWORD)fs_->pMediaType[0].nId);
    }
}

namespace {

// Reading stops at the terminator, so fixed-size name arrays compare by text and not by what
// follows it.
std::u16string Text(const WCHAR *w)
{
    return std::u16string((const char16_t *)w);
}

} // namespace

// The pages' input and output lists: model rows with their heads, custom
// papers with their printable rectangles, the usable forms numbered by
// their place in the spooler's whole list; the output list keeps only the
// forms inside the user-size range.
TEST_F(DmServices, DocumentPaperListsOfModelCustomAndFormPapers)
{
    ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", u"Model Driver", TRUE));
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"P1", &h, NULL));
    // The maxima of 2500 x 3600 separate the forms added below: 2000 x 3000 is inside, while 2970
    // x 4200 and 2990 x 4200 are outside.
    fs_->nUserWidthMin = 900;
    fs_->nUserWidthMax = 2500;
    fs_->nUserLengthMin = 1400;
    fs_->nUserLengthMax = 3600;
    fs_->rcUserPaperMargin = RECT{41, 42, 43, 44};
    AddPrinterForm(u"P1", u"Inside Form", 200000, 300000);
    AddPrinterForm(u"P1", u"A3 Sized Form", 297000, 420000); // outside the range, a model paper's size
    AddPrinterForm(u"P1", u"Odd Form", 299000, 420000);      // outside, no equal paper: refused
    CUSTOMPAPERDATA data;
    memset(&data, 0, sizeof data);
    data.PaperCount = 2;
    // The second paper is one thousandth of a millimetre wider, which disappears in the width in
    // tenths, 1500, but must survive in nWidthRaw as 150001.
    for (int i = 0; i < 2; i++) {
        CUSTOMPAPER &c = data.Paper[i];
        c.nPaperId = (SHORT)(512 + i);
        c.szName[0] = (WCHAR)('X' + i);
        c.nWidth = 150000 + i;
        c.nLength = 250000;
        // These four are margins in thousandths of a millimetre. The list turns them into a
        // rectangle in tenths: left 10, top 20, right 1500 - 30 = 1470, bottom 2500 - 40 = 2460.
        c.rcImage[0] = 1000;
        c.rcImage[1] = 2000;
        c.rcImage[2] = 3000;
        c.rcImage[3] = 4000;
        c.nUnit = (SHORT)i;
    }
    DWORD need = 0, forms = 0;
    EnumFormsW(h, 1, NULL, 0, &need, &forms);
    std::vector<BYTE> fb(need);
    ASSERT_TRUE(EnumFormsW(h, 1, fb.data(), need, &need, &forms));
    const FORM_INFO_1W *fi = (const FORM_INFO_1W *)fb.data();
    const int m = CountOptionRows(fs_->pPaperSize, sizeof(PAPERSIZEITEM));

    PAPERLISTITEM *in = nullptr;
    int nIn = BuildInPaperList(&model_, u"P1", &data, TRUE, &in);
    ASSERT_NE(in, nullptr);
    for (int i = 0; i < m; i++) {
        const PAPERSIZEITEM &r = fs_->pPaperSize[i];
        EXPECT_EQ(in[i].cbSize, 188u);
        EXPECT_STREQ(in[i].szKeyword, r.szKeyword);
        EXPECT_EQ(in[i].nId, r.nId);
        EXPECT_EQ(in[i].nPaperId, r.nId);
        EXPECT_EQ(in[i].nWidth, r.nPaperWidth);
        EXPECT_EQ(in[i].rcPaper.bottom, r.rcPaperMargin.bottom);
        EXPECT_EQ(Text(in[i].szName), Text(r.szName));
    }
    for (int i = 0; i < 2; i++) {
        const PAPERLISTITEM &c = in[m + i];
        EXPECT_STREQ(c.szKeyword, "CustomPaper");
        EXPECT_EQ(c.wMarker, OPTIONITEM_MARKER);
        EXPECT_EQ(c.nId, 512 + i);
        EXPECT_EQ(c.nWidth, 1500);
        EXPECT_EQ(c.nWidthRaw, 150000 + i);
        EXPECT_EQ(c.rcPaper.left, 10);
        EXPECT_EQ(c.rcPaper.top, 20);
        EXPECT_EQ(c.rcPaper.right, 1470);
        EXPECT_EQ(c.rcPaper.bottom, 2460);
        EXPECT_EQ(c.nUnit, i);
    }
    // The forms: each usable one once, under its place in the whole list.
    std::vector<std::u16string> inRange, outOfRange;
    // nIn leaves out the end row; forms start after the model rows and the two custom papers.
    for (int i = m + 2; i < nIn; i++) {
        const PAPERLISTITEM &f = in[i];
        ASSERT_STREQ(f.szKeyword, "OutServerPaper");
        LONG pos = (f.nPaperId & 0xFFF) - 1;
        ASSERT_TRUE(f.nPaperId & 0x1000);
        ASSERT_LT(pos, (LONG)forms);
        EXPECT_EQ(Text(f.szName), Text(fi[pos].pName));
        EXPECT_EQ(f.nWidthRaw, fi[pos].Size.cx);
        EXPECT_EQ(f.nLength, fi[pos].Size.cy / 100);
        // Form rows carry the user paper's margin as it is, 43, not a coordinate measured from the
        // far edge as custom papers do.
        EXPECT_EQ(f.rcPaper.right, 43);
        EXPECT_TRUE(IsFormUsable(fs_, &data, &fi[pos], NULL));
        (f.bInUserRange ? inRange : outOfRange).push_back(Text(f.szName));
    }
    auto has = [](const std::vector<std::u16string> &v, const char16_t *s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    EXPECT_TRUE(has(inRange, u"Inside Form"));
    EXPECT_TRUE(has(outOfRange, u"A3 Sized Form"));
    EXPECT_FALSE(has(inRange, u"Odd Form") || has(outOfRange, u"Odd Form"));
    EXPECT_FALSE(has(inRange, u"A4") || has(outOfRange, u"A4"));
    // A row with size 0 follows the last entry, so the list can also be walked without its count.
    EXPECT_EQ(in[nIn].cbSize, 0u); // the end row

    PAPERLISTITEM *out = nullptr;
    // The output list takes the input list as a source, so the input list must be built first and
    // still be alive here.
    int nOut = BuildOutPaperList(&model_, &data, in, &out);
    ASSERT_NE(out, nullptr);
    const int outs = CountOptionRows(fs_->pOutPaperSize, sizeof(OUTPAPERITEM));
    // Both custom papers are carried over, but of the forms only those inside the user range.
    ASSERT_EQ(nOut, outs + 2 + (int)inRange.size());
    for (int i = 0; i < outs; i++) {
        EXPECT_EQ(out[i].nPaperId, fs_->pOutPaperSize[i].nId);
        EXPECT_EQ(out[i].cbSize, 188u);
        EXPECT_EQ(Text(out[i].szName), Text(fs_->pOutPaperSize[i].szName));
    }
    EXPECT_STREQ(out[outs].szKeyword, "OutCustomPaper");
    EXPECT_EQ(out[outs + 1].rcPaper.right, in[m + 1].rcPaper.right);
    for (int i = outs + 2; i < nOut; i++) {
        EXPECT_EQ(out[i].bInUserRange, 1);
        EXPECT_NE(Text(out[i].szName), u"A3 Sized Form");
    }
    FreePaperListItems(out);
    FreePaperListItems(in);

    // Without forms, or without a printer, the model and custom rows only.
    for (LPCWSTR name : {(LPCWSTR)u"P1", (LPCWSTR)NULL}) {
        // The first pass names a printer without asking for forms, the second asks for forms
        // without a printer; either way no form rows appear. Each call allocates a new list, which
        // is freed before the next one.
        EXPECT_EQ(BuildInPaperList(&model_, name, &data, name == NULL, &in), m + 2);
        FreePaperListItems(in);
    }
    EXPECT_EQ(BuildInPaperList(&model_, u"No Such Printer", NULL, TRUE, &in), m);
    FreePaperListItems(in);
    ClosePrinter(h);
}

// The paper the record prints on, by the kind of the document paper and the
// output-size code.
TEST_F(DmServices, OutputPaperExtentByPaperKindAndOutputCode)
{
    const PAPERSIZEITEM *a4 = Row(9), *a3 = Row(8);
    ASSERT_TRUE(a4 && a3);
    // The four sizes all differ, so the result shows which field it was read from.
    oem_.sizInUserDefPaperMM = SIZE16{1000, 1500};
    oem_.sizOutUserDefPaperMM = SIZE16{1100, 1600};
    oem_.sizOutPaper = SIZE16{1200, 1700};
    oem_.sizServerPaper = SIZE16{2000, 3000};
    const struct {
        LONG paper, code;
        BOOL ok;
        LONG w, l;
    } cases[] = {
        {9, 356, TRUE, a4->nPaperWidth, a4->nPaperLength},
        {9, 8, TRUE, a3->nPaperWidth, a3->nPaperLength},
        {256, 256, TRUE, 1100, 1600},
        {256, 357, TRUE, 1000, 1500},
        {256, 358, TRUE, 1500, 2000},
        {512, 512, TRUE, 1200, 1700},
        {512, 356, TRUE, 2000, 3000},
        {512, 358, TRUE, 3000, 4000},
        {0x1003, 0x1003, TRUE, 1200, 1700},
        {777, 356, FALSE, 0, 0},
    };
    // The last case has no such paper: the call fails and the zeros set beforehand must remain.
    // Code 358 stands for a doubled sheet, with the length as its width and twice the width as its
    // length: 1000 x 1500 becomes 1500 x 2000.
    for (const auto &c : cases) {
        oem_.nPaperSize = (SHORT)c.paper;
        oem_.nOutPaperSize = (SHORT)c.code;
        LONG size[2] = {0, 0};
        EXPECT_EQ(GetOutPaperExtent(fs_, &oem_, size), c.ok) << c.paper << " " << c.code;
        EXPECT_EQ(size[0], c.w) << c.paper << " " << c.code;
        EXPECT_EQ(size[1], c.l) << c.paper << " " << c.code;
    }
}

// The two-pages-per-sheet area carries the paper row's per-resolution
// margins and extra values beside its size and margins.
TEST_F(DmServices, TwoPageAreaCarriesTheRowsResolutionMargins)
{
    PAPERSIZEITEM *r = Row(9);
    ASSERT_NE(r, nullptr);
    // With this flag on, the area's size is taken from layout values 1 and 2 of the row.
    r->bCustomDefined = 1;
    r->nLayoutValues[1] = 1480;
    r->nLayoutValues[2] = 2100;
    // Every entry gets different numbers, so a shifted or swapped copy would fail the comparison.
    for (int i = 0; i < 6; i++)
        r->PaperResMargin[i] = PAPERRESMARGIN{300 * (i + 1), RECT{i, i + 1, i + 2, i + 3}};
    r->rcPaperExtra = RECT{7, 8, 9, 10};
    HALFSHEETAREA a;
    // The area starts filled with 0xCC, so the final check on the reserved bytes proves that the
    // function cleared them.
    memset(&a, 0xCC, sizeof a);
    ASSERT_TRUE(GetHalfSheetArea(&model_, 9, FALSE, &oem_, &a));
    EXPECT_EQ(a.cx, 1480);
    EXPECT_EQ(a.cy, 2100);
    EXPECT_EQ(a.left, r->rcPaperMargin.left);
    EXPECT_EQ(memcmp(a.ResMargin, r->PaperResMargin, sizeof a.ResMargin), 0);
    EXPECT_EQ(a.rcExtra.bottom, 10);
    EXPECT_EQ(a.byReserved[95], 0);
}

// The spreadsheet host's job control: with the user's "ExcelJobCtrl" on, a
// DEVMODE of EXCEL.EXE keeps its duplex whatever the public field says,
// and its public duplex comes from the template; another program's does
// not.
TEST_F(DmServices, SpreadsheetJobControlKeepsTheDuplex)
{
    ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", u"Model Driver", TRUE));
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u"P1", &h, NULL));
    WCHAR path[260];
    // The setting lives under a per-printer path in the current user's registry, so the path is
    // built from an open printer handle.
    ASSERT_TRUE(BuildUserRegPath(h, path));
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_WRITE, NULL, &key, NULL), ERROR_SUCCESS);
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(key, u"ExcelJobCtrl", 0, REG_DWORD, (const BYTE *)&one, sizeof one), ERROR_SUCCESS);
    RegCloseKey(key);
    ClosePrinter(h);
    // Confirm that the services read the value just written; otherwise the cases below could fail
    // for the wrong reason.
    EXPECT_EQ(ExcelJobCtrlOfPrinter(), 1);

    model_.Template.nDuplex = 1;
    // The lower-case spelling must be recognised as well, so the host's name is compared without
    // regard to case.
    for (const char16_t *exe : {u"EXCEL.EXE", u"excel.exe", u"WINWORD.EXE"}) {
        bool excel = std::u16string(exe) != u"WINWORD.EXE";
        PdSetExeName(exe);
        // The field is cleared first because the copy doesn't include the terminator and a longer
        // name may be left from the pass before.
        memset(oem_.szAppName, 0, sizeof oem_.szAppName);
        memcpy(oem_.szAppName, exe, std::char_traits<char16_t>::length(exe) * 2);
        oem_.nDuplex = 2;
        oem_.bMusenToji = 0;
        DEVMODEW in;
        memset(&in, 0, sizeof in);
        in.dmSize = sizeof in;
        in.dmSpecVersion = 0x401;
        in.dmFields = DM_DUPLEX;
        in.dmDuplex = 1;
        // The printer name lets the merge find the user's setting. The request is simplex against
        // a record with duplex 2, so only the spreadsheet host ends with 2.
        DmMergeDMode(&model_, &pub_, &oem_, &in, u"P1", NULL);
        EXPECT_EQ(oem_.nDuplex, excel ? 2 : 1) << (const char *)nullptr;
        // The public duplex: the template's simplex for the spreadsheet
        // host, the record's own otherwise.
        EXPECT_EQ(pub_.dmDuplex, 1);
        // With the record at duplex 2, the two sources of the public field differ: the template
        // says 1, while the record gives 2 for a long-edge binding and 3 for a short-edge one.
        oem_.nDuplex = 2;
        DmUpdateCmnDModeArea(&model_, &pub_, &oem_, NULL, u"P1");
        EXPECT_EQ(pub_.dmDuplex, excel ? 1 : (IsLongEdgeBinding(fs_, oem_.nOrientation, &oem_) ? 2 : 3));
    }
    // The program name is process-wide, so it is put back for later tests.
    PdSetExeName(NULL);
}

namespace {

// The print rate of the machine the installed options name: an unnamed row
// names no machine, and a unit text that is no unit leaves the unit as it
// was.
TEST_F(DmServices, PrintRateOfTheInstalledMachine)
{
    OPTROW144 choices[3];
    memset(choices, 0, sizeof choices);
    strcpy(choices[0].szKeyword, "MachineA");
    strcpy(choices[1].szKeyword, "MachineB");
    DEVOPTIONITEM opts[2];
    memset(opts, 0, sizeof opts);
    strcpy(opts[0].szKeyword, "OpMachine");
    opts[0].pChoices = choices;
    // This machine has no name, so its rate of 99 must never appear in an answer.
    MACHINEPAIR unnamed[] = {{"PrintRate", "99"}, {"", ""}};
    MACHINEPAIR a[] = {{"PrintRate", "45"}, {"PrintRateUnit", "Pages"}, {"", ""}};
    MACHINEPAIR b[] = {{"PrintRateUnit", "lpm"}, {"PrintRatePPM", "30"}, {"", ""}};
    MACHINEINFO machines[4];
    // Pair counts include the empty closing pair, and the fourth machine stays zeroed after the
    // three that are filled.
    memset(machines, 0, sizeof machines);
    machines[0].nPairs = 2;
    machines[0].pPairs = unnamed;
    strcpy(machines[1].szName, "MachineA");
    machines[1].nPairs = 3;
    machines[1].pPairs = a;
    strcpy(machines[2].szName, "MachineB");
    machines[2].nPairs = 3;
    machines[2].pPairs = b;
    // The tables above are locals of this test, so the feature set and option table are saved and
    // restored before TearDown passes the model to FreeModel.
    const FEATURESET saved = *fs_;
    const DEVOPTIONITEM *savedOpts = model_.pDevOptionTable;
    fs_->pMachineInfo = machines;
    fs_->nMachineInfo = 4;
    // The model's own values 10, 2 and 11 differ from those of the machines, so each answer tells
    // whether it was overridden.
    fs_->nPrintRate = 10;
    fs_->byPrintRateUnit = 2;
    fs_->nPrintRatePPM = 11;
    model_.pDevOptionTable = opts;
    std::unique_ptr<DEVDMODE> block(new DEVDMODE());
    memset(block.get(), 0, sizeof(DEVDMODE));
    DEVMODEW dm;
    memset(&dm, 0, sizeof dm);
    // Machine A gives a rate, but "Pages" is no unit, so unit 2 and 11 pages per minute remain.
    // Machine B has no rate, so 10 remains, while "lpm" becomes unit 3 and the pages per minute
    // 30.
    struct Case {
        const char *name;
        LONG choice;
        LONG rate, unit, ppm;
    } const cases[] = {
        {"machine A: its rate, a unit text that is no unit", 0, 45, 2, 11},
        {"machine B: its unit and pages per minute", 1, 10, 3, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        block->DevOption.nOptionCount = 1;
        // The option value is an index into choices; the keyword found there is matched with a
        // machine name, so 0 selects MachineA.
        block->DevOption.nOptionValue[0] = c.choice;
        EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, block.get(), DC_PRINTRATE, NULL), c.rate);
        EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, block.get(), DC_PRINTRATEUNIT, NULL), c.unit);
        EXPECT_EQ(DmDeviceCapabilities(&model_, &dm, &oem_, block.get(), DC_PRINTRATEPPM, NULL), c.ppm);
    }
    *fs_ = saved;
    model_.pDevOptionTable = (DEVOPTIONITEM *)savedOpts;
}

} // namespace
