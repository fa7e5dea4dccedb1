// Printer, locale and system queries and the page-setting helpers: the
// locale's paper, connections and their printer key, raw-only printers,
// the device address by its source, the host program and Windows version,
// the ANSI to UTF-8 conversion, the N-up options, the selected machine's
// printable width and the reading of constraint values.
#include "pdbase.h"
#include "system/sysquery.h"
#include "feature/localepaper.h"
#include "ui/pagehelp.h"
#include "system/prnquery.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

// Fields of packed records are compared by value (a reference to one may
// be misaligned).
template <class T> static T Same(T v) { return v; }


namespace {

// The dimensions are derived from the id, so a result reveals its row: A4 with id 9 measures 1009
// by 2009. A row with an empty keyword ends a table.
PAPERSIZEITEM MakePaper(const char *kw, LONG id)
{
    PAPERSIZEITEM r;
    memset(&r, 0, sizeof r);
    r.cbSize = sizeof r;
    strcpy(r.szKeyword, kw);
    r.nId = id;
    r.nPaperWidth = 1000 + id;
    r.nPaperLength = 2000 + id;
    return r;
}

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSpoolReset();
        PdRegistryReset();
    }
    void TearDown() override
    {
        // Locale overrides are not part of the spooler or registry state, so they are withdrawn
        // separately; otherwise a country set by one test would decide the paper in the next.
        PdSetLocaleInfo(LOCALE_ICOUNTRY, NULL);
        PdSetLocaleInfo(LOCALE_IMEASURE, NULL);
        PdSpoolReset();
        PdRegistryReset();
    }
    // The caller closes the handle. A failed open is reported but does not stop the test, which
    // then continues with whatever handle is returned, NULL at the start.
    HANDLE Open(const char16_t *name)
    {
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW((LPWSTR)name, &h, NULL));
        return h;
    }
};

} // namespace

TEST_F(SpoolTest, LocaleCountryChoosesLetterOrA4)
{
    PAPERSIZEITEM rows[] = {MakePaper("A4", 9), MakePaper("Letter", 1), MakePaper("", 0)};
    FEATURESET fs;
    memset(&fs, 0, sizeof fs);
    fs.pPaperSize = rows;
    // Only countries 1 and 2 select Letter. Anything else, including an empty setting, falls to
    // A4.
    static const struct { const char16_t *country; LONG id; const char *key; } cases[] = {
        {u"1", 1, "Letter"}, {u"2", 1, "Letter"}, {u"44", 9, "A4"}, {u"81", 9, "A4"}, {u"", 9, "A4"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "country " << std::string(c.key));
        PdSetLocaleInfo(LOCALE_ICOUNTRY, c.country);
        // The text starts as "x", so both a key that was written and one that was emptied can be
        // told from an untouched buffer.
        CHAR key[33] = "x";
        EXPECT_EQ(GetLocaleDefaultPaperKey(&fs, key, sizeof key), c.id);
        EXPECT_STREQ(key, c.key);
        // Without a feature set the id still follows from the country, but there is no table to
        // take the keyword from, so the key is emptied instead of keeping the previous one.
        EXPECT_EQ(GetLocaleDefaultPaperKey(NULL, key, sizeof key), c.id);
        EXPECT_STREQ(key, "");
    }
}

TEST_F(SpoolTest, LocalePaperMissingFromTheTableLeavesThePaperButSetsTheUnits)
{
    PAPERSIZEITEM rows[] = {MakePaper("A4", 9), MakePaper("", 0)};
    FEATURESET fs;
    memset(&fs, 0, sizeof fs);
    fs.pPaperSize = rows;
    OEMDEV t;
    BuildOEMDevTemplate(&t);
    // The value 5 belongs to neither A4 nor Letter, so finding it afterwards shows that the paper
    // was left alone.
    t.nPaperSize = 5;
    // Country 2 asks for Letter, which this table lacks. The units depend on the measure setting
    // alone and change all the same.
    PdSetLocaleInfo(LOCALE_ICOUNTRY, u"2");
    PdSetLocaleInfo(LOCALE_IMEASURE, u"1");
    SetDefaultPaperByLocale(&fs, &t);
    EXPECT_EQ(t.nPaperSize, 5);
    EXPECT_EQ(+t.byUnitInUserDefPaper, 1);
    EXPECT_EQ(+t.byUnitOutUserDefPaper, 1);
    EXPECT_EQ(+t.byBindingUnit, 1);
    EXPECT_EQ(+t.byImageShiftUnit, 1);
    EXPECT_EQ(+t.byPBUnit, 1);
    EXPECT_EQ(+t.byTABImageShiftUnit, 1);
    // The same template is used again with a country whose paper is present. Now the paper, its
    // size from the row (1009 by 2009) and the units all change, which shows that the first call
    // left nothing fixed.
    PdSetLocaleInfo(LOCALE_ICOUNTRY, u"49");
    PdSetLocaleInfo(LOCALE_IMEASURE, u"0");
    SetDefaultPaperByLocale(&fs, &t);
    EXPECT_EQ(t.nPaperSize, 9);
    EXPECT_EQ(t.sizPaper.cx, 1009);
    EXPECT_EQ(t.sizPaper.cy, 2009);
    EXPECT_EQ(+t.byBindingUnit, 0);
}

TEST(PrinterKey, ConnectionNameBecomesACommaKey)
{
    WCHAR key[PRN_KEY_CCH];
    // Backslashes separate registry keys, so the name could not be a single key as it stands. Each
    // one becomes a comma: two leading backslashes give ",,", and the one before the queue gives
    // another.
    BuildPrinterKeyName(WSTR("\\\\server\\queue"), key);
    EXPECT_EQ(std::u16string((const char16_t *)key),
              u"System\\CurrentControlSet\\Control\\Print\\Printers\\,,server,queue");
    // A name longer than 259 characters is cut there.
    std::u16string longName(400, u'a');
    BuildPrinterKeyName((LPCWSTR)longName.c_str(), key);
    EXPECT_EQ(std::u16string((const char16_t *)key).size(),
              std::u16string(u"System\\CurrentControlSet\\Control\\Print\\Printers\\").size() + 259);
}

TEST_F(SpoolTest, ConnectionsAreTheNamesWithoutALocalKey)
{
    ASSERT_TRUE(PdAddPrinter(u"Local", u"USB001", u"Model Driver", TRUE));
    PDPRINTERSETUP c = {};
    c.pName = u"\\\\srv\\Queue";
    c.pPortName = u"USB002";
    c.pDriverName = u"Model Driver";
    c.Attributes = PRINTER_ATTRIBUTE_NETWORK;
    ASSERT_TRUE(PdAddPrinterEx(&c));
    // The setup structure is reused with only the name changed, so the two network printers differ
    // in nothing but the registry key created below.
    c.pName = u"\\\\srv\\Known";
    ASSERT_TRUE(PdAddPrinterEx(&c));
    HKEY k;
    // This key is what makes the difference: a network name with its comma key on the local
    // machine no longer counts as a connection. The key has to exist before the queries run.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WSTR("System\\CurrentControlSet\\Control\\Print\\Printers\\,,srv,Known"),
                              0, NULL, 0, KEY_WRITE, NULL, &k, NULL),
              ERROR_SUCCESS);
    RegCloseKey(k);
    HANDLE local = Open(u"Local"), queue = Open(u"\\\\srv\\Queue"), known = Open(u"\\\\srv\\Known");
    EXPECT_FALSE(IsPrnConnection(local));
    EXPECT_TRUE(IsPrnConnection(queue));
    EXPECT_FALSE(IsPrnConnection(known));
    EXPECT_FALSE(IsPrnConnection(NULL));
    for (HANDLE h : {local, queue, known})
        ClosePrinter(h);
}

TEST_F(SpoolTest, RawOnlyAndPrinterNames)
{
    ASSERT_TRUE(PdAddPrinter(u"P1", u"USB001", u"Model Driver", TRUE));
    HANDLE h = Open(u"P1");
    EXPECT_FALSE(IsRawOnlyPrinter(h));
    // The attribute is changed while the handle is open, and the next query must see it, so the
    // answer cannot be one remembered from the opening.
    ASSERT_TRUE(PdSetPrinterStatus(u"P1", 0, PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_RAW_ONLY));
    EXPECT_TRUE(IsRawOnlyPrinter(h));
    EXPECT_FALSE(IsRawOnlyPrinter(NULL));
    // Two characters and the terminator fill this buffer exactly, the smallest size at which the
    // name "P1" can succeed.
    WCHAR name[3];
    EXPECT_TRUE(QueryPrnName(h, name, 3));
    EXPECT_EQ(std::u16string((const char16_t *)name), u"P1");
    ClosePrinter(h);
}

TEST_F(SpoolTest, DeviceAddressBySource)
{
    ASSERT_TRUE(PdAddPort(u"IP_10.1.2.3", u"Standard TCP/IP Port", u"10.1.2.3", NULL));
    ASSERT_TRUE(PdAddPrinter(u"Net", u"IP_10.1.2.3", u"Model Driver", TRUE));
    ASSERT_TRUE(PdAddPrinter(u"Usb", u"USB001", u"Model Driver", TRUE));
    HANDLE net = Open(u"Net"), usb = Open(u"Usb");
    DEVOPTION opt;
    memset(&opt, 0, sizeof opt);
    const char16_t typed[] = u"printer.example";
    // The size of the array includes its terminator, so the typed address ends properly in the
    // option field.
    memcpy(opt.szAcquisitionDest, typed, sizeof typed);
    // Source 0 takes the address from the printer's port, which a USB port does not have; source 1
    // leaves the caller's text as it is; source 2 takes the typed address, whatever the port.
    static const struct { BYTE source; bool net; const char *want; } cases[] = {
        {0, true, "10.1.2.3"}, {0, false, ""}, {1, true, "unchanged"}, {2, false, "printer.example"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << +c.source << (c.net ? " net" : " usb"));
        opt.byDestCustomize = c.source;
        CHAR out[DEVADDR_TEXT_BYTES];
        // The fill makes bytes that were not written visible, and the word put over it shows
        // whether the text itself was touched.
        memset(out, 'z', sizeof out);
        strcpy(out, "unchanged");
        GetDevAddressText(c.net ? net : usb, &opt, out);
        EXPECT_STREQ(out, c.want);
        // When the port has no address the whole buffer is cleared, not just its first character,
        // so no 'z' may remain behind the terminator.
        if (c.source == 0 && !c.net) {
            for (int i = 0; i < DEVADDR_TEXT_BYTES; i++)
                EXPECT_EQ(out[i], 0) << i;
        }
    }
    // A typed address is cut to 62 characters.
    for (int i = 0; i < DEVOPTION_DEST_CHARS; i++)
        opt.szAcquisitionDest[i] = 'a';
    // The field is now full to its last character with no terminator, so the reader has to stop by
    // length.
    opt.byDestCustomize = 2;
    // One byte more than the function is entitled to write. It has to keep its 'z', because 62
    // characters and the terminator already use up the 63 bytes.
    CHAR out[DEVADDR_TEXT_BYTES + 1];
    memset(out, 'z', sizeof out);
    GetDevAddressText(usb, &opt, out);
    EXPECT_EQ(strlen(out), 62u);
    EXPECT_EQ(out[DEVADDR_TEXT_BYTES], 'z');
    ClosePrinter(net);
    ClosePrinter(usb);
}

TEST_F(SpoolTest, PortAddressesUpToSixtyTwoCharactersComeBackWhole)
{
    // 62 characters and the NUL fill the 63-byte text exactly; one more does
    // not fit and the text is emptied.
    const std::string host62 = std::string(58, 'h') + ".lan", host63 = host62 + "x";
    static const struct { const char16_t *port, *printer; bool fits; } cases[] = {
        {u"IP_62", u"P62", true}, {u"IP_63", u"P63", false}};
    for (const auto &c : cases) {
        const std::string &host = c.fits ? host62 : host63;
        SCOPED_TRACE(host.size());
        std::u16string whost(host.begin(), host.end());
        ASSERT_TRUE(PdAddPort(c.port, u"Standard TCP/IP Port", whost.c_str(), NULL));
        ASSERT_TRUE(PdAddPrinter(c.printer, c.port, u"Model Driver", TRUE));
        HANDLE h = Open(c.printer);
        DEVOPTION opt;
        // A zeroed option record means source 0, so the address is looked up through the port.
        memset(&opt, 0, sizeof opt);
        CHAR out[DEVADDR_TEXT_BYTES];
        memset(out, 'z', sizeof out);
        GetDevAddressText(h, &opt, out);
        // The length is bounded by the buffer, so text without a terminator would fail the
        // comparison instead of being read past its end.
        EXPECT_EQ(std::string(out, strnlen(out, sizeof out)), c.fits ? host : std::string());
        ClosePrinter(h);
    }
}

// The version kind and the NT 6 question every module asks of the one
// version query.
TEST(SystemQueries, WindowsVersionKinds)
{
    // Kinds 1, 2 and 3 stand for exactly 5.0, 5.1 and 5.2, and anything later is 4. Kind 4 does
    // not answer the NT 6 question: 5.3 has it but is below 6, and 6.0 on platform 1 has it
    // without being NT.
    static const struct { DWORD major, minor, platform; int kind; BOOL nt6; } cases[] = {
        {4, 0, VER_PLATFORM_WIN32_NT, 0, FALSE}, {4, 10, 1, -1, FALSE}, {5, 0, 2, 1, FALSE},
        {5, 1, 2, 2, FALSE},                     {5, 2, 2, 3, FALSE},   {5, 3, 2, 4, FALSE},
        {6, 0, 2, 4, TRUE},                      {6, 1, 2, 4, TRUE},    {10, 0, 2, 4, TRUE},
        {3, 51, 2, -1, FALSE},                   {6, 0, 1, 4, FALSE}, // a later version, not NT
    };
    for (const auto &c : cases) {
        PdSetVersion(c.major, c.minor, 1000, c.platform);
        EXPECT_EQ(GetOSVersionKind(), c.kind) << c.major << "." << c.minor << " platform " << c.platform;
        EXPECT_EQ(IsNt6OrLater(), c.nt6) << c.major << "." << c.minor << " platform " << c.platform;
        OSVERSIONINFOW vi;
        // The structure is filled with 0xFF, its size field included, so the query has to succeed
        // without the caller preparing that field.
        memset(&vi, 0xFF, sizeof vi);
        ASSERT_TRUE(GetSystemVersion(&vi));
        EXPECT_EQ(vi.dwMajorVersion, c.major);
        EXPECT_EQ(vi.dwPlatformId, c.platform);
    }
    // The version set for a test stays in force for the whole process, so the loop's last entry is
    // replaced before other tests run.
    PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    EXPECT_FALSE(GetSystemVersion(nullptr));
}

TEST(SystemQueries, ExcelIsKnownByItsFileName)
{
    // Only the last part of the path counts, and it has to match in full, without regard to case.
    // EXCEL2.EXE is therefore refused, and so is another program in a folder called EXCEL.EXE.
    static const struct { const char16_t *exe; BOOL excel; } cases[] = {
        {u"C:\\Office\\EXCEL.EXE", TRUE}, {u"c:\\office\\excel.exe", TRUE}, {u"C:\\Office\\EXCEL2.EXE", FALSE},
        {u"C:\\EXCEL.EXE\\WINWORD.EXE", FALSE}, {u"excel.exe", TRUE}};
    for (const auto &c : cases) {
        PdSetExeName((LPCWSTR)c.exe);
        EXPECT_EQ(IsExcelProcess(), c.excel) << std::string(c.exe, c.exe + 20).c_str();
    }
    PdSetExeName(NULL);
}

TEST(SystemQueries, AnsiToUtf8)
{
    CHAR out[16];
    memset(out, 'z', sizeof out);
    ASSERT_TRUE(ConvAnsiToUtf8(4, out, sizeof out, "caf\xe9"));
    EXPECT_STREQ(out, "caf\xc3\xa9");
    // Only the given number of bytes is read.
    ASSERT_TRUE(ConvAnsiToUtf8(2, out, sizeof out, "abcdef"));
    EXPECT_STREQ(out, "ab");
    // An empty input leaves the output as it was.
    strcpy(out, "keep");
    // This succeeds without writing anything, not even a terminator, so a caller that may pass
    // empty input has to give the output a value beforehand.
    EXPECT_TRUE(ConvAnsiToUtf8(0, out, sizeof out, ""));
    EXPECT_STREQ(out, "keep");
    // No room for the text and its terminator, or no output at all.
    EXPECT_FALSE(ConvAnsiToUtf8(4, out, 5, "caf\xe9"));
    // The four input bytes become five, since 0xE9 turns into the pair C3 A9. With the terminator
    // that makes 6, the smallest size that works; 5 is refused.
    EXPECT_TRUE(ConvAnsiToUtf8(4, out, 6, "caf\xe9"));
    EXPECT_FALSE(ConvAnsiToUtf8(4, NULL, 16, "abcd"));
    EXPECT_FALSE(ConvAnsiToUtf8(4, out, 0, "abcd"));
}

TEST(PageHelpers, SignedDecimalTextInTheCallersUnit)
{
    // Digits finer than the scale are dropped, not rounded: 3.25 at 10 would be 32.5 and gives 32.
    // The sign is kept even when the whole part is zero, so -0.05 at 100 gives -5. Text without
    // digits gives 0.
    static const struct { const char *text; LONG scale, want; } cases[] = {
        {"1.5", 10, 15},   {"1.5", 1, 1},     {"1.5", 100, 150}, {"-1.5", 10, -15}, {"12.0", 10, 120},
        {"12", 10, 120},   {"12", 1, 12},     {"7.", 10, 70},    {"3.25", 10, 32},  {"3.25", 100, 325},
        {"3.25", 1000, 3250}, {"-0.05", 100, -5}, {"", 10, 0},   {"-", 10, 0},      {"0.9", 0, 0},
    };
    for (const auto &c : cases) {
        // The parser gets a writable copy, so that the comparison after the call can show that it
        // left the text unchanged.
        CHAR text[16];
        strcpy(text, c.text);
        EXPECT_EQ(ParseSignedDecimalText(text, c.scale), c.want) << c.text << " at " << c.scale;
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(ParseSignedDecimalText(NULL, 10), 0);
}

TEST(PageHelpers, NupOptionTable)
{
    PAGECTX ctx = {};
    EXPECT_EQ(GetNupOptionTable(NULL), nullptr);
    const NUPOPTROW *t = GetNupOptionTable(&ctx);
    ASSERT_NE(t, nullptr);
    // The ids are not consecutive: 5 is followed by 7. Code that uses them must not treat an id as
    // a row index.
    static const struct { const char *kw; LONG id; const char16_t *name; } want[] = {
        {"2up", 1, u"2up"}, {"4up", 2, u"4up"},   {"6up", 3, u"6up"},   {"9up", 4, u"9up"},
        {"16up", 5, u"16up"}, {"2x2", 7, u"2 x 2"}, {"3x3", 8, u"3 x 3"}, {"4x4", 9, u"4 x 4"}};
    int n = 0;
    // The walk steps by the size stored in each row and not by the C++ type, so the closing row
    // with the empty keyword must carry its size as well.
    for (const BYTE *row = (const BYTE *)t;; row += ((const NUPOPTROW *)row)->cbSize, n++) {
        const NUPOPTROW *r = (const NUPOPTROW *)row;
        ASSERT_EQ(Same(r->cbSize), 146u);
        if (!r->szKeyword[0])
            break;
        // This stops the test before want is read beyond its eight rows if the table had more rows
        // or no closing one.
        ASSERT_LT(n, 8);
        EXPECT_STREQ(r->szKeyword, want[n].kw);
        EXPECT_EQ(Same(r->nId), want[n].id);
        EXPECT_EQ(Same(r->wMarker), OPTIONITEM_MARKER);
        EXPECT_EQ(std::u16string((const char16_t *)r->szName), want[n].name);
    }
    EXPECT_EQ(n, 8);
}

TEST(PageHelpers, PrintableWidthOfTheSelectedMachine)
{
    OPTROW144 choices[3];
    memset(choices, 0, sizeof choices);
    // Names are compared without regard to case and over the shorter length. MACHINEB2 therefore
    // matches the machine "MachineB" on its 8 characters, just as "MachineA" matches "machinea1".
    strcpy(choices[0].szKeyword, "MachineA");
    strcpy(choices[1].szKeyword, "MACHINEB2");
    DEVOPTIONITEM opts[3];
    memset(opts, 0, sizeof opts);
    strcpy(opts[0].szKeyword, "DevFinisher");
    // The machine option stands at index 1 on purpose: its selected choice is then read from
    // nOptionValue[1], which shows that the value's position follows the option's row.
    strcpy(opts[1].szKeyword, "opmachine");
    opts[1].pChoices = choices;
    // Two properties begin with "PrintableWidth". The longer name comes first and wins with 2970;
    // a search for the exact name would give 1.
    MACHINEPAIR pairsA[] = {{"PrintRate", "30"}, {"PrintableWidthA", "2970"}, {"PrintableWidth", "1"}, {"", ""}};
    MACHINEPAIR pairsB[] = {{"PrintRate", "45"}, {"", ""}};
    MACHINEINFO machines[2];
    memset(machines, 0, sizeof machines);
    strcpy(machines[0].szName, "machinea1");
    machines[0].nPairs = 4;
    machines[0].pPairs = pairsA;
    strcpy(machines[1].szName, "MachineB");
    machines[1].nPairs = 2;
    machines[1].pPairs = pairsB;
    FEATURESET fs;
    memset(&fs, 0, sizeof fs);
    fs.nMachineInfo = 2;
    fs.pMachineInfo = machines;
    // None of the machines has the value 777, so finding it again means that the width was not
    // written.
    fs.nPrintableWidth = 777;
    PDMODEL m;
    memset(&m, 0, sizeof m);
    m.pFeatureSet = &fs;
    m.pDevOptionTable = opts;
    DEVOPTION dev;
    memset(&dev, 0, sizeof dev);

    // Machine B has no printable width: nothing changes.
    dev.nOptionValue[1] = 1;
    SetModelPrintableWidth(&m, &dev);
    EXPECT_EQ(Same(fs.nPrintableWidth), 777);
    // A choice beyond the list.
    dev.nOptionValue[1] = 5;
    SetModelPrintableWidth(&m, &dev);
    EXPECT_EQ(Same(fs.nPrintableWidth), 777);
    // "MachineA" matches "machinea1" over the shorter length; the first
    // property beginning with "PrintableWidth" counts.
    dev.nOptionValue[1] = 0;
    SetModelPrintableWidth(&m, &dev);
    EXPECT_EQ(Same(fs.nPrintableWidth), 2970);
    // Without the option nothing is looked up.
    strcpy(opts[1].szKeyword, "OpMachine2");
    // The last call left 2970 here, so the marker is put back; otherwise an unchanged width could
    // not be told from a repeated lookup. The keyword "OpMachine2" also shows that option names
    // must match in full, unlike machine names.
    fs.nPrintableWidth = 777;
    SetModelPrintableWidth(&m, &dev);
    EXPECT_EQ(Same(fs.nPrintableWidth), 777);
}

TEST(SystemQueries, TrueTypeFaceLookup)
{
    HDC dc = CreateCompatibleDC(NULL);
    ASSERT_NE(dc, nullptr);
    LOGFONTW lf;
    // The structure starts with a non-zero fill, so the zeros checked below must have been written
    // by the lookup.
    memset(&lf, 0x55, sizeof lf);
    ASSERT_TRUE(FindTrueTypeFont(dc, WSTR("Arial"), &lf));
    EXPECT_EQ(std::u16string((const char16_t *)lf.lfFaceName), u"Arial");
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, 0);
    // These fields are unsigned bytes, so their sum is zero only if each of them is zero.
    EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfStrikeOut + lf.lfCharSet, 0);
    // A face that exists only as a raster font, and one that does not exist.
    EXPECT_FALSE(FindTrueTypeFont(dc, WSTR("Courier"), &lf));
    EXPECT_FALSE(FindTrueTypeFont(dc, WSTR("No Such Face"), &lf));
    // The name must match exactly, not as a prefix.
    EXPECT_FALSE(FindTrueTypeFont(dc, WSTR("Aria"), &lf));
    DeleteDC(dc);
}
