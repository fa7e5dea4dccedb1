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

#include <cstring>
#include <functional>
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
