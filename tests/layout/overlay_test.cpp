// Overlay form files: the header check, bodies loaded into a byte store,
// the form a job names found under the job owner's key of the printer (the
// vendor of the description's registry key setting), and the captured page
// written behind the header of a form file being created.
#include "xlrtest.h"
#include "control/overlay.h"
#include "formseeds.h"
#include "control/jobseq.h"
#include "xlesc.h"
#include "feature/featureset.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pdplat/testapi.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *kSid = "S-1-5-21-1000-2000-3000-1001";

// A byte store in memory; reads fail from failReadsFrom on.
class MemStore : public XlByteStore {
public:
    Bytes bytes;
    DWORD failReadsFrom = 0xFFFFFFFF;
    int empties = 0;
    BOOL WriteAt(DWORD off, const void *pv, DWORD cb) override
    {
        if (bytes.size() < (size_t)off + cb)
            bytes.resize((size_t)off + cb);
        memcpy(bytes.data() + off, pv, cb);
        return TRUE;
    }
    BOOL ReadAt(DWORD off, void *pv, DWORD cb, DWORD *pcb) override
    {
        *pcb = 0;
        if (off + cb > failReadsFrom || off > bytes.size())
            return FALSE;
        DWORD n = (DWORD)std::min<size_t>(cb, bytes.size() - off);
        memcpy(pv, bytes.data() + off, n);
        *pcb = n;
        return TRUE;
    }
    DWORD Length() const override { return (DWORD)bytes.size(); }
    void Empty() override
    {
        bytes.clear();
        empties++;
    }
};

Bytes Pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = (uint8_t)(i * 7 + seed + (i >> 8));
    return b;
}

// A form file: magic, version, size, the rest of a header of `total` bytes
// (its declared size or not), then the body.
Bytes Form(const char *magic, WORD version, WORD size, size_t total, const Bytes &body)
{
    Bytes b(total, 0xEE);
    memcpy(b.data(), magic, 4);
    b[4] = (uint8_t)version, b[5] = (uint8_t)(version >> 8);
    b[6] = (uint8_t)size, b[7] = (uint8_t)(size >> 8);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSandboxReset();
        PdRegistryReset();
        PdSpoolReset();
        PdSetUserSid(kSid, u"pduser");
        PdSetThreadToken(FALSE);
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Forms", nullptr));
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdRegistryReset();
    }
    static void Put(const WCHAR *path, const Bytes &b)
    {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n = 0;
        ASSERT_TRUE(b.empty() || WriteFile(h, b.data(), (DWORD)b.size(), &n, nullptr));
        CloseHandle(h);
    }
    static Bytes Get(const WCHAR *path)
    {
        HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        Bytes b;
        if (h == INVALID_HANDLE_VALUE)
            return b;
        BYTE buf[4096];
        DWORD n;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n)
            b.insert(b.end(), buf, buf + n);
        CloseHandle(h);
        return b;
    }
};

}  // namespace

TEST_F(FormTest, HeaderVersionsAndSizes)
{
    // The table every module's reader is held to.
    for (const formseeds::HeaderCase &c : formseeds::HeaderCases()) {
        SCOPED_TRACE(c.what);
        Put(u"C:\\Forms\\f.zfo", c.file);
        BYTE header[FORMFILE_HEADER_MAX] = {};
        EXPECT_EQ(ReadFormHeader(u"C:\\Forms\\f.zfo", header) != FALSE, c.header != 0);
        if (c.header) {
            EXPECT_EQ(header[6] | header[7] << 8, (int)c.header);
            EXPECT_EQ(memcmp(header, c.file.data(), c.header), 0);
        }
    }
    BYTE header[FORMFILE_HEADER_MAX];
    EXPECT_FALSE(ReadFormHeader(u"C:\\Forms\\missing.zfo", header));
}

TEST_F(FormTest, BodiesLoadWhole)
{
    for (size_t n : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200000)}) {
        SCOPED_TRACE(n);
        Bytes body = Pattern(n, (uint8_t)n);
        Put(u"C:\\Forms\\f.zfo", Form("ZFO1", 1, 96, 96, body));
        MemStore s;
        ASSERT_TRUE(LoadFormBody(u"C:\\Forms\\f.zfo", 96, &s));
        EXPECT_TRUE(s.bytes == body) << "the body starts at byte 96 and is whole";
    }
    MemStore s;
    EXPECT_FALSE(LoadFormBody(u"C:\\Forms\\missing.zfo", 96, &s));
}

class JobFormTest : public FormTest {
protected:
    pdevtest::TestPdev job;
    XLPDEV *pdev = nullptr;

    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(PdAddPrinter(u"Office", u"USB001", u"PD Driver", TRUE));
        ASSERT_TRUE(job.Open(OverlaySettings(), u"Office")) << GetLastError();
        pdev = job.pdev;
        PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, u"Sample Vendor");
    }
    void TearDown() override
    {
        job.Close();
        pdevtest::UseDescriptionFolder(nullptr);
        FormTest::TearDown();
    }
    // The overlay of list position 0, changed by edit.
    static std::vector<BYTE> OverlaySettings(const std::function<void(OEMDEV &)> &edit = nullptr)
    {
        return pdevtest::DevMode([&](OEMDEV &o) {
            o.bOverlay = 1;
            o.nFormListPos = 0;
            if (edit)
                edit(o);
        });
    }
    // A job of pages printed with the overlay settings edit makes, each page
    // with a mark of its own (a path begun), read back into *out.
    void PrintMarkedPages(const std::function<void(OEMDEV &)> &edit, int pages, xlcheck::Result *out)
    {
        job.Close();
        ASSERT_TRUE(job.Open(OverlaySettings(edit), u"Office"));
        pdev = job.pdev;
        PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, u"Sample Vendor");
        ASSERT_TRUE(BeginJob(pdev));
        pdev->fJob |= XLJOB_HEADER_WRITTEN;
        for (int i = 0; i < pages; i++) {
            ASSERT_TRUE(StartSequencedPage(pdev));
            ASSERT_TRUE(XL_WriteOperator(PdevEnc(pdev), XLOP_NewPath));
            ASSERT_TRUE(EndSequencedPage(pdev));
        }
        ASSERT_TRUE(FinishJob(pdev));
        const Bytes spooled = job.Take();
        *out = xlcheck::CheckJob(spooled.data(), spooled.size());
        EXPECT_TRUE(out->errors.empty()) << out->errors.front();
    }
    static void Register(const char16_t *vendor, const char16_t *value, const char16_t *path,
                         const char16_t *printer = u"Office")
    {
        std::string sid = kSid;
        std::u16string key = std::u16string(sid.begin(), sid.end()) + u"\\Software\\" + vendor + u"\\PD Driver\\" + printer;
        HKEY h = NULL;
        ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, (LPCWSTR)key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        std::u16string p = path;
        ASSERT_EQ(RegSetValueExW(h, (LPCWSTR)value, 0, REG_SZ, (const BYTE *)p.c_str(), (DWORD)(p.size() + 1) * 2),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
};

TEST_F(JobFormTest, ListPositionNamesTheRegistryValue)
{
    Bytes body = formseeds::PageBody(300);
    Put(u"C:\\Forms\\one.zfo", Form("ZFO1", 2, 224, 224, body));
    Register(u"Sample Vendor", u"Form1", u"C:\\Forms\\one.zfo");
    MemStore s;
    s.bytes = Pattern(1000, 3);   // what an earlier job left
    ASSERT_TRUE(LoadJobOverlayForm(pdev, &s));
    EXPECT_TRUE(s.bytes == body);
    EXPECT_EQ(s.empties, 1);

    // Position 1 reads "Form2", which is not there: no form, and none to
    // name.
    XLFORMFAULT fault;
    PdevOem(pdev)->nFormListPos = 1;
    EXPECT_FALSE(LoadJobOverlayForm(pdev, &s, &fault));
    EXPECT_EQ(fault.szPath[0], 0);
    PdevOem(pdev)->nFormListPos = -1;
    EXPECT_FALSE(LoadJobOverlayForm(pdev, &s, &fault));
    EXPECT_EQ(fault.szPath[0], 0);

    // A form whose header is refused is no overlay; the store keeps its
    // bytes, and the fault names the registered form and what is wrong.
    PdevOem(pdev)->nFormListPos = 0;
    Bytes damaged = Form("ZFO1", 2, 96, 96, body);
    memcpy(&damaged[16], "Letterhead", 11);
    Put(u"C:\\Forms\\one.zfo", damaged);
    s.bytes = Pattern(5, 5);
    EXPECT_FALSE(LoadJobOverlayForm(pdev, &s, &fault));
    EXPECT_EQ(s.bytes.size(), 5u);
    EXPECT_EQ(std::u16string((const char16_t *)fault.szPath), u"C:\\Forms\\one.zfo");
    EXPECT_EQ(std::u16string((const char16_t *)fault.szName), u"Letterhead");
    EXPECT_EQ(fault.eCheck, FORMHEAD_DAMAGED);
    WCHAR text[600];
    FormFaultText(&fault, text, 600);
    EXPECT_EQ(std::u16string((const char16_t *)text),
              u"The overlay form \"Letterhead\" (C:\\Forms\\one.zfo) cannot be printed: its file is damaged (its "
              u"header is cut short or of an unknown version). The document was not printed: make the form again, "
              u"or choose another on the Overlay page.");
    // Gone: named by its file alone.
    DeleteFileW(u"C:\\Forms\\one.zfo");
    EXPECT_FALSE(LoadJobOverlayForm(pdev, &s, &fault));
    EXPECT_EQ(fault.eCheck, FORMHEAD_NOFILE);
    EXPECT_EQ(fault.szName[0], 0);
    FormFaultText(&fault, text, 41);   // cut to 40 characters
    EXPECT_EQ(std::u16string((const char16_t *)text), u"The overlay form C:\\Forms\\one.zfo cannot");
}

// A whole header with a page behind it that is not whole: no form for the
// job, and the fault says what is wrong with the page (where it is garbled,
// or where its picture's data does not decode, as an offset in the file).
// A header that records the page's length (as the renderer writes it) tells
// a page cut where an operator ends, and bytes after the page.
TEST_F(JobFormTest, APageNotWholeIsNamedWithWhatIsWrong)
{
    Register(u"Sample Vendor", u"Form1", u"C:\\Forms\\one.zfo");
    const Bytes page = formseeds::PageBody(20);   // four SetROP operators
    Bytes garbled = page;
    garbled[10] = 0x00;
    // A grey picture of two rows of 4 bytes, delta-row compressed; its
    // second row's command replaces a byte past the row's end.
    const Bytes picture = {0xC0, 0x01, 0xF8, 0x03, 0x6A,                                  // SetColorSpace eGray
                           0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62,                // direct, 8 bits
                           0xC1, 0x04, 0x00, 0xF8, 0x6C, 0xC1, 0x02, 0x00, 0xF8, 0x6B,    // 4 x 2
                           0xD1, 0x04, 0x00, 0x02, 0x00, 0xF8, 0x67, 0xB0,                // BeginImage
                           0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x02, 0x00, 0xF8, 0x63,    // rows 0-1
                           0xC0, 0x03, 0xF8, 0x65, 0xB1, 0xFB, 0x08,                      // ReadImage
                           0x02, 0x00, 0x00, 0xAA, 0x02, 0x00, 0x04, 0xBB,                // the rows
                           0xB2};                                                         // EndImage
    const DWORD readImageAt = 224 + 45;
    ASSERT_EQ(picture[readImageAt - 224], 0xB1);
    struct Case {
        const char *what;
        Bytes body;
        long recorded;   // the page's length the header records; -1: none
        XLBODYCHECK check;
        std::u16string why;
    } const cases[] = {
        {"no page", {}, -1, XLBODY_EMPTY, u"its file holds no page (it ends with its header)."},
        {"cut inside an operator", Bytes(page.begin(), page.begin() + 13), -1, XLBODY_CUT,
         u"its file is damaged (its page is cut short)."},
        {"an operator made a byte of nothing", garbled, -1, XLBODY_GARBLED,
         u"its file is damaged (its page is garbled at byte 234)."},
        {"cut where an operator ends", Bytes(page.begin(), page.begin() + 15), 20, XLBODY_CUT,
         u"its file is damaged (its page is cut short)."},
        {"bytes after the page", page, 15, XLBODY_GARBLED, u"its file is damaged (its page is garbled at byte 239)."},
        {"a picture's row that does not decode", picture, (long)picture.size(), XLBODY_BADDATA,
         u"its file is damaged (a picture's data on its page does not decode at byte 269)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes form = Form("ZFO1", 2, 224, 224, c.body);
        memcpy(&form[16], "Letterhead", 11);
        if (c.recorded >= 0)
            FormPageLengthBytes((DWORD)c.recorded, &form[FORMFILE_PAGE_LENGTH_AT]);
        Put(u"C:\\Forms\\one.zfo", form);
        MemStore s;
        XLFORMFAULT fault;
        EXPECT_FALSE(LoadJobOverlayForm(pdev, &s, &fault));
        EXPECT_EQ(fault.eCheck, FORMHEAD_OK);
        EXPECT_EQ(fault.eBody, c.check);
        WCHAR text[600];
        FormFaultText(&fault, text, 600);
        EXPECT_EQ(std::u16string((const char16_t *)text),
                  u"The overlay form \"Letterhead\" (C:\\Forms\\one.zfo) cannot be printed: " + c.why +
                      u" The document was not printed: make the form again, or choose another on the Overlay page.");
    }
    // The page whole, its length recorded or not (an older form): loaded.
    for (long recorded : {-1L, 20L}) {
        Bytes form = Form("ZFO1", 2, 224, 224, page);
        if (recorded >= 0)
            FormPageLengthBytes((DWORD)recorded, &form[FORMFILE_PAGE_LENGTH_AT]);
        Put(u"C:\\Forms\\one.zfo", form);
        MemStore s;
        EXPECT_TRUE(LoadJobOverlayForm(pdev, &s)) << recorded;
        EXPECT_TRUE(s.bytes == page);
    }
}

// A client-side-rendering queue reads the form under the printer its
// provider names on the server.
TEST_F(JobFormTest, AClientSideRenderingQueueReadsItsServerPrintersForm)
{
    const std::u16string csr = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Print\\Providers\\"
                               u"Client Side Rendering Print Provider\\Servers\\Srv\\Printers\\Queue 1";
    HKEY k = NULL;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (LPCWSTR)csr.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
              ERROR_SUCCESS);
    const char16_t real[] = u"Office";
    ASSERT_EQ(RegSetValueExW(k, WSTR("Printer Driver"), 0, REG_SZ, (const BYTE *)real, sizeof real), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_TRUE(PdAddPrinter(u"\\\\Srv\\Office", u"USB001", u"PD Driver", TRUE));
    Bytes body = formseeds::PageBody(40);
    Put(u"C:\\Forms\\srv.zfo", Form("ZFO1", 2, 224, 224, body));
    Register(u"Sample Vendor", u"Form1", u"C:\\Forms\\srv.zfo", u"Srv\\Office");
    // The queue's PDEV, as the client side renders for it.
    ASSERT_TRUE(job.Open(OverlaySettings(), u"CSR|Srv\\Queue 1")) << GetLastError();
    pdev = job.pdev;
    PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, u"Sample Vendor");
    ASSERT_EQ(std::u16string((const char16_t *)pdev->szPrinterName), u"CSR|Srv\\Queue 1");
    MemStore s;
    ASSERT_TRUE(LoadJobOverlayForm(pdev, &s));
    EXPECT_TRUE(s.bytes == body);
}

TEST_F(JobFormTest, KeyFollowsTheDescriptionsVendor)
{
    Put(u"C:\\Forms\\one.zfo", Form("ZFO1", 1, 96, 96, formseeds::PageBody(4)));
    Register(u"Other Vendor", u"Form1", u"C:\\Forms\\one.zfo");
    MemStore s;
    EXPECT_FALSE(LoadJobOverlayForm(pdev, &s)) << "a form under another vendor's key is not the job's";
    PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, u"Other Vendor");
    EXPECT_TRUE(LoadJobOverlayForm(pdev, &s));
    EXPECT_EQ(s.bytes.size(), 4u);

    WCHAR key[FORMFILE_KEY_CCH];
    BuildUserKeyPath(u"V", u"D", u"\\\\server\\P", key);
    EXPECT_EQ(std::u16string((const char16_t *)key), u"Software\\V\\D\\server\\P");
    std::u16string longName(600, u'x');
    BuildUserKeyPath(u"V", u"D", (LPCWSTR)longName.c_str(), key);
    EXPECT_EQ(std::u16string((const char16_t *)key).size(), 519u);
}

class FormWriteTest : public FormTest {
protected:
    pdevtest::TestPdev job;
    XLPDEV *pdev = nullptr;
    const Bytes header = Form("ZFO1", 2, 224, 224, {});

    void SetUp() override
    {
        FormTest::SetUp();
        ASSERT_TRUE(job.Open()) << GetLastError();
        pdev = job.pdev;
        // As the printer-interface core hands it over: headed, positioned
        // behind the header.
        HANDLE h = CreateFileW(u"C:\\Forms\\new.zfo", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD n;
        ASSERT_TRUE(WriteFile(h, header.data(), (DWORD)header.size(), &n, nullptr));
        const LONGLONG form = (LONGLONG)(ULONG_PTR)h;
        ASSERT_EQ(job.Escape(XLESC_SETFORMFILE, sizeof form, &form), 1u);
    }
    void TearDown() override
    {
        if (pdev && pdev->hFormFile != -1)
            CloseHandle((HANDLE)(ULONG_PTR)pdev->hFormFile);
        job.Close();
        FormTest::TearDown();
    }
};

TEST_F(FormWriteTest, PageGoesBehindTheHeader)
{
    MemStore s;
    s.bytes = Pattern(200000, 2);
    // The first page's run: from byte 100, longer than one piece.
    XLBYTERUN page = {&s, 100, 140000};
    ASSERT_TRUE(WriteFormFile(pdev, &page));
    EXPECT_EQ(pdev->hFormFile, -1) << "the handle was closed";
    // The header as the core wrote it, but for the page's length (and its
    // complement) at byte 8.
    Bytes want = header;
    const BYTE length[8] = {0xE0, 0x22, 0x02, 0x00, 0x1F, 0xDD, 0xFD, 0xFF};   // 140,000
    memcpy(&want[8], length, sizeof length);
    want.insert(want.end(), s.bytes.begin() + 100, s.bytes.begin() + 100 + 140000);
    EXPECT_TRUE(Get(u"C:\\Forms\\new.zfo") == want);
    BYTE h[FORMFILE_HEADER_MAX];
    EXPECT_TRUE(ReadFormHeader(u"C:\\Forms\\new.zfo", h));

    EXPECT_FALSE(WriteFormFile(pdev, &page)) << "no handle any more";
}

// A file handed over with an older, longer page behind its header ends
// with the new page: nothing of the old one is left after it.
TEST_F(FormWriteTest, AnOlderLongerPageIsCutAway)
{
    HANDLE h = (HANDLE)(ULONG_PTR)pdev->hFormFile;
    const Bytes older = Pattern(5000, 9);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, older.data(), (DWORD)older.size(), &n, nullptr));
    ASSERT_EQ(SetFilePointer(h, 224, nullptr, FILE_BEGIN), 224u);
    MemStore s;
    s.bytes = Pattern(300, 4);
    XLBYTERUN page = {&s, 0, 300};
    ASSERT_TRUE(WriteFormFile(pdev, &page));
    const Bytes file = Get(u"C:\\Forms\\new.zfo");
    ASSERT_EQ(file.size(), 224u + 300u);
    EXPECT_TRUE(Bytes(file.begin() + 224, file.end()) == s.bytes);
    BYTE header[FORMFILE_HEADER_MAX];
    ASSERT_TRUE(ReadFormHeader(u"C:\\Forms\\new.zfo", header));
    DWORD recorded = 0;
    ASSERT_TRUE(FormHeaderPageLength(header, 224, &recorded));
    EXPECT_EQ(recorded, 300u);
}

TEST_F(FormWriteTest, NoPageWritesNothing)
{
    EXPECT_FALSE(WriteFormFile(pdev, nullptr));
    EXPECT_EQ(pdev->hFormFile, -1);
    EXPECT_TRUE(Get(u"C:\\Forms\\new.zfo") == header);
}

TEST_F(FormWriteTest, FailedCopyLeavesNoForm)
{
    MemStore s;
    s.bytes = Pattern(200000, 2);
    s.failReadsFrom = 70000;   // the second piece cannot be read
    XLBYTERUN page = {&s, 0, 140000};
    EXPECT_FALSE(WriteFormFile(pdev, &page));
    EXPECT_EQ(pdev->hFormFile, -1);
    EXPECT_TRUE(Get(u"C:\\Forms\\new.zfo").empty()) << "a half-written form is not left behind";
    BYTE h[FORMFILE_HEADER_MAX];
    EXPECT_FALSE(ReadFormHeader(u"C:\\Forms\\new.zfo", h));
}

// A job with an overlay: the registered form is defined once as the stream
// "O0" and executed on the sides its rule selects.  nOverlay 3 puts it on
// the first side; after a front cover the driver prints in cover mode 1,
// on the first side after the cover.
TEST_F(JobFormTest, TheOverlayStreamRunsOnTheSidesOfItsRule)
{
    Put(u"C:\\Forms\\one.zfo", Form("ZFO1", 1, 96, 96, formseeds::PageBody(5)));
    Register(u"Sample Vendor", u"Form1", u"C:\\Forms\\one.zfo");
    // A model whose front cover the driver prints.
    job.Close();
    const std::string desc =
        pdevtest::CompileSampleDescription(::testing::TempDir(), "layout-driver-cover", {"FCoverPrint = Driver"});
    ASSERT_FALSE(desc.empty());
    pdevtest::UseDescriptionFolder(desc.c_str());
    for (BYTE cover : {(BYTE)0, (BYTE)1}) {
        SCOPED_TRACE(cover);
        ASSERT_TRUE(job.Open(OverlaySettings([&](OEMDEV &o) {
                                 o.nDuplex = 2;
                                 o.nOverlay = 3;
                                 o.bFrontCover = cover;
                                 o.nFrontCoverMode = 1;
                             }),
                             u"Office"));
        pdev = job.pdev;
        PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, u"Sample Vendor");
        ASSERT_TRUE(pdev->pRun->pFeatureSet->caps.bFCoverPrint);
        ASSERT_TRUE(BeginJob(pdev));
        pdev->fJob |= XLJOB_HEADER_WRITTEN;
        for (int i = 0; i < 4; i++) {
            ASSERT_TRUE(StartSequencedPage(pdev));
            ASSERT_TRUE(EndSequencedPage(pdev));
        }
        ASSERT_TRUE(FinishJob(pdev));
        const Bytes spooled = job.Take();
        xlcheck::Result r = xlcheck::CheckJob(spooled.data(), spooled.size());
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        int side = -1, streams = 0;
        std::vector<int> sides;
        for (const xlcheck::Op &op : r.ops) {
            side += op.name == "BeginPage";
            streams += op.name == "BeginStream";
            if (op.name == "ExecStream")
                sides.push_back(side);
        }
        EXPECT_EQ(streams, 1);
        EXPECT_EQ(sides, std::vector<int>{cover ? 2 : 0}) << r.listing;
        EXPECT_NE(r.listing.find("O0"), std::string::npos);
    }
}

namespace {

// The operators of each sheet side of a listing (BeginPage to EndPage),
// each line without its offset.
std::vector<std::vector<std::string>> SideLines(const std::string &listing)
{
    std::vector<std::vector<std::string>> sides;
    std::istringstream in(listing);
    std::string line;
    bool open = false;
    while (std::getline(in, line)) {
        const size_t at = line.find("  ");
        if (at == std::string::npos || at != 6)
            continue;
        const std::string op = line.substr(at + 2);
        if (op.rfind("BeginPage", 0) == 0) {
            sides.emplace_back();
            open = true;
        }
        if (open)
            sides.back().push_back(op);
        if (op.rfind("EndPage", 0) == 0)
            open = false;
    }
    return sides;
}

bool Is(const std::string &line, const char *op)
{
    return line.rfind(op, 0) == 0 && (line.size() == strlen(op) || line[strlen(op)] == ' ');
}

// What a side does, in order: "c" a page's transform begins (a cell's, or
// a page's one to a side), "p" the page's own mark (NewPath), "F" the form
// run behind a page under the transform in force, "F*" the form run with
// the transform written again inside its PushGS (it must be the one of the
// cell it follows, from the default, clipped), "P" a poster's page stream.
std::string Events(const std::vector<std::string> &side, std::string *fault)
{
    std::string ev;
    int depth = 0;
    bool began = false;
    std::vector<std::string> cell, block;   // the current cell's transform, the form's PushGS block
    bool inCell = false;
    auto add = [&](const char *e) { ev += (ev.empty() ? "" : " ") + std::string(e); };
    for (const std::string &l : side) {
        if (Is(l, "BeginPage")) {
            began = true;
            continue;
        }
        if (Is(l, "PushGS")) {
            ++depth;
            block.clear();
            inCell = false;
            continue;
        }
        if (Is(l, "PopGS")) {
            --depth;
            continue;
        }
        if (depth > 0)
            block.push_back(l);
        if (depth == 0 && (Is(l, "SetPageDefaultCTM") || (began && Is(l, "SetPageOrigin")))) {
            add("c");
            cell.clear();
            inCell = true;
        }
        began = false;
        if (depth == 0 && inCell && !Is(l, "NewPath"))
            cell.push_back(l);
        if (Is(l, "NewPath") && depth == 0) {
            inCell = false;
            add("p");
        }
        if (l == "ExecStream StreamName=\"O0\"") {
            if (block.size() > 1 && Is(block.front(), "SetPageDefaultCTM")) {
                add("F*");
                // The block: SetPageDefaultCTM, the scale of 1, then what
                // the cell wrote after its own SetPageDefaultCTM (a first
                // cell, after BeginPage, wrote no SetPageDefaultCTM).
                std::vector<std::string> again(block.begin() + 1, block.end() - 1);
                std::vector<std::string> own = cell;
                if (!own.empty() && Is(own.front(), "SetPageDefaultCTM"))
                    own.erase(own.begin());
                else
                    own.insert(own.begin(), "SetPageScale PageScale=(1,1)");
                // The cell's transform ends with its clip; the page's own
                // operators follow.
                auto clip = std::find_if(own.begin(), own.end(),
                                         [](const std::string &x) { return Is(x, "SetClipIntersect"); });
                own.erase(clip == own.end() ? own.end() : clip + 1, own.end());
                if (again != own && fault && fault->empty()) {
                    *fault = "the form in front is not under its cell's transform:";
                    for (const std::string &a : again)
                        *fault += "\n  form: " + a;
                    for (const std::string &a : own)
                        *fault += "\n  cell: " + a;
                }
            } else {
                add("F");
            }
        } else if (Is(l, "ExecStream")) {
            add("P");
        }
    }
    return ev;
}

}  // namespace

// The form goes under each page its rule selects, in that page's own cell:
// on a booklet's sides and an N-up sheet it runs once for each page the
// rule selects (the job's pages, from 1), right after the cell's transform
// when it lies behind the page, and after the page's marks under the cell's
// transform written again when it lies in front; a blank cell of a booklet
// takes none.  A poster's page takes it on every tile, enlarged with the
// page (in the tile's transform, before or after the page's stream).
TEST_F(JobFormTest, TheFormLiesInTheCellOfEachPageItsRuleSelects)
{
    Put(u"C:\\Forms\\one.zfo", Form("ZFO1", 1, 96, 96, formseeds::PageBody(5)));
    Register(u"Sample Vendor", u"Form1", u"C:\\Forms\\one.zfo");
    auto booklet = [](OEMDEV &o) { o.nDuplex = 3; };
    auto fourUp = [](OEMDEV &o) {
        o.bNup = 1;
        o.nNup = 2;
    };
    auto poster = [](OEMDEV &o) {
        o.bNup = 1;
        o.nNup = 7;
    };
    struct Row {
        const char *what;
        std::function<void(OEMDEV &)> layout;
        BYTE rule, laying;
        int pages;
        std::vector<std::string> want;   // a side's events
    };
    const Row rows[] = {
        // Six pages on two sheets: 8 (blank) 1 | 2 7 (blank) | 6 3 | 4 5.
        {"booklet, all pages, behind", booklet, 2, 0, 6, {"c c F p", "c F p c", "c F p c F p", "c F p c F p"}},
        {"booklet, first page, behind", booklet, 3, 0, 6, {"c c F p", "c p c", "c p c p", "c p c p"}},
        {"booklet, even pages, in front", booklet, 4, 1, 6, {"c c p", "c p F* c", "c p F* c p", "c p F* c p"}},
        {"booklet, odd pages, in front", booklet, 5, 1, 6, {"c c p F*", "c p c", "c p c p F*", "c p c p F*"}},
        {"4 in 1, odd pages, behind", fourUp, 5, 0, 6, {"c F p c p c F p c p", "c F p c p"}},
        {"4 in 1, all pages, in front", fourUp, 2, 1, 6, {"c p F* c p F* c p F* c p F*", "c p F* c p F*"}},
        // A poster's page lies in a stream of its own, run on each tile.
        {"poster, first page, behind", poster, 3, 0, 2,
         {"c F P", "c F P", "c F P", "c F P", "c P", "c P", "c P", "c P"}},
        {"poster, even pages, in front", poster, 4, 1, 2,
         {"c P", "c P", "c P", "c P", "c P F", "c P F", "c P F", "c P F"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        xlcheck::Result r;
        ASSERT_NO_FATAL_FAILURE(PrintMarkedPages(
            [&](OEMDEV &o) {
                row.layout(o);
                o.nOverlay = row.rule;
                o.nFormLaying = row.laying;
            },
            row.pages, &r));
        std::vector<std::string> got;
        std::string fault;
        for (const std::vector<std::string> &side : SideLines(r.listing))
            got.push_back(Events(side, &fault));
        EXPECT_EQ(got, row.want) << r.listing;
        EXPECT_EQ(fault, "");
    }
}

// A page printed one to a side keeps its form as it was: behind, PushGS,
// the default transform, the page's own origin, the form, PopGS, then the
// page's transform; in front, after the page's marks, the same clipped to
// the page.  A page the output paper of another size scales to fit takes a
// form of its own paper at its own scale, so that the form stays whole
// under it; a form made on another paper (its header says which) is fitted
// to the output paper from that paper, where a page of that paper would lie
// (a Letter form on a Letter output paper at its own size, at the paper's
// margins).  A form whose header keeps no paper takes the page's fit; a
// page the person zooms keeps the form at its size, as before.
TEST_F(JobFormTest, OneToASideTheFormTakesThePagesOriginAndAnOutputPapersFit)
{
    Register(u"Sample Vendor", u"Form1", u"C:\\Forms\\one.zfo");
    // A form whose header keeps the paper cx x cy (0.1 mm) in an
    // orientation; the document is A4.
    auto formOn = [](LONG cx, LONG cy, WORD version = 2, WORD orientation = 1) {
        const WORD size = version == 1 ? 96 : 224;
        Bytes f = formseeds::FormFile(version, size, size, 0);
        memcpy(f.data() + 80, &cx, sizeof cx);
        memcpy(f.data() + 84, &cy, sizeof cy);
        f[90] = (uint8_t)orientation;
        const Bytes body = formseeds::PageBody(5);
        f.insert(f.end(), body.begin(), body.end());
        return f;
    };
    // The header's paper words filled with 0xEE: no paper's size.
    const Bytes noPaper = Form("ZFO1", 1, 96, 96, formseeds::PageBody(5));
    const Bytes letter = formOn(2159, 2794), a4 = formOn(2100, 2970);
    auto output = [](SHORT id) { return [id](OEMDEV &o) { o.nOutPaperSize = id; }; };
    struct Row {
        const char *what;
        Bytes form;
        std::function<void(OEMDEV &)> paper;
        BYTE laying;
        bool scaled;                          // the form takes the page's scale
        const char *pageScale;                // the page's own; null: any but 1
        std::vector<std::string> formAt;      // the form's own origin and scale; empty: the page's origin
    };
    const Row rows[] = {
        {"the document's paper, behind", noPaper, [](OEMDEV &) {}, 0, false, "SetPageScale PageScale=(1,1)", {}},
        {"the document's paper, in front", noPaper, [](OEMDEV &) {}, 1, false, "SetPageScale PageScale=(1,1)", {}},
        {"the document's paper, zoomed to 70 %, behind", noPaper,
         [](OEMDEV &o) {
             o.bScaleAuto = 0;
             o.nScale = 70;
         },
         0, false, "SetPageScale PageScale=(0.7,0.7)", {}},
        {"an A5 output paper, behind", noPaper, output(11), 0, true, nullptr, {}},
        {"an A5 output paper, in front", noPaper, output(11), 1, true, nullptr, {}},
        {"an A3 output paper, behind", noPaper, output(8), 0, true, nullptr, {}},
        // The form's header says its paper.
        {"an A4 form, an A5 output paper", a4, output(11), 0, true, nullptr, {}},
        {"a version-1 header without a paper, a Letter output paper", formOn(0, 0, 1), output(1), 0, true, nullptr,
         {}},
        {"a Letter form, no output paper", letter, [](OEMDEV &) {}, 0, false, "SetPageScale PageScale=(1,1)", {}},
        {"a Letter form, a Letter output paper, behind", letter, output(1), 0, false,
         "SetPageScale PageScale=(0.9389,0.9389)", {"SetPageOrigin PageOrigin=(99,99)"}},
        {"a Letter form, a Letter output paper, in front", letter, output(1), 1, false,
         "SetPageScale PageScale=(0.9389,0.9389)", {"SetPageOrigin PageOrigin=(99,99)"}},
        {"a Letter form, an A5 output paper", letter, output(11), 0, false, "SetPageScale PageScale=(0.6925,0.6925)",
         {"SetPageOrigin PageOrigin=(99,327)", "SetPageScale PageScale=(0.6727,0.6727)"}},
        {"a Letter form, an A3 output paper", letter, output(8), 1, false, "SetPageScale PageScale=(1.426,1.426)",
         {"SetPageOrigin PageOrigin=(100,509)", "SetPageScale PageScale=(1.3908,1.3908)"}},
        {"a landscape Letter form under a landscape page, a Letter output paper", formOn(2159, 2794, 2, 2),
         [](OEMDEV &o) {
             o.nOrientation = OEMDEV_ORIENT_LANDSCAPE;
             o.nOutPaperSize = 1;
         },
         0, false, nullptr, {"SetPageOrigin PageOrigin=(99,99)"}},
        {"a Letter form, zoomed to 70 % on a Letter output paper", letter,
         [](OEMDEV &o) {
             o.bScaleAuto = 0;
             o.nScale = 70;
             o.nOutPaperSize = 1;
         },
         0, false, "SetPageScale PageScale=(0.7,0.7)", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Put(u"C:\\Forms\\one.zfo", row.form);
        xlcheck::Result r;
        ASSERT_NO_FATAL_FAILURE(PrintMarkedPages(
            [&](OEMDEV &o) {
                o.bScaleAuto = 1;
                row.paper(o);
                o.nOverlay = 2;
                o.nFormLaying = row.laying;
            },
            1, &r));
        const std::vector<std::vector<std::string>> sides = SideLines(r.listing);
        ASSERT_EQ(sides.size(), 1u) << r.listing;
        const std::vector<std::string> &s = sides[0];
        // The page's own transform: its origin and scale.
        auto form = std::find(s.begin(), s.end(), "ExecStream StreamName=\"O0\"");
        ASSERT_NE(form, s.end()) << r.listing;
        auto page = row.laying ? s.begin() + 1 : std::find(form, s.end(), "PopGS") + 1;
        ASSERT_TRUE(page + 1 < s.end() && Is(*page, "SetPageOrigin") && Is(page[1], "SetPageScale")) << r.listing;
        if (row.pageScale) {
            EXPECT_EQ(page[1], row.pageScale);
        } else {
            EXPECT_NE(page[1], "SetPageScale PageScale=(1,1)") << "the output paper scales the page";
        }
        std::vector<std::string> want = {"PushGS", "SetPageDefaultCTM"};
        if (row.laying)
            want.push_back("SetClipToPage");
        if (row.formAt.empty())
            want.push_back(*page);
        want.insert(want.end(), row.formAt.begin(), row.formAt.end());
        if (row.scaled)
            want.push_back(page[1]);
        want.insert(want.end(), {"ExecStream StreamName=\"O0\"", "PopGS"});
        // Behind: straight after BeginPage; in front: straight before EndPage.
        const std::vector<std::string> got =
            row.laying ? std::vector<std::string>(s.end() - 1 - (long)want.size(), s.end() - 1)
                       : std::vector<std::string>(s.begin() + 1, s.begin() + 1 + (long)want.size());
        EXPECT_EQ(got, want) << r.listing;
    }
}
