// The job and page sequencer on PDEVs made through DrvEnablePDEV: tab
// sheets after pages and inserted ones, the side counter in both modes, the
// page path chosen at the job's start and after a reset, capture mode with
// blank pages dropped and the job replayed, a booklet turned whole by
// Rotate 180 Degrees, and a job that cannot be captured failed instead of
// printed without its pages.
#include "xlrtest.h"
#include "clipcheck.h"
#include "control/jobseq.h"
#include "xlesc.h"
#include "feature/featureset.h"
#include "pdplat/testapi_kernel.h"

#include <cstring>
#include <functional>
#include <memory>

namespace {

int CountOps(const xlcheck::Result &r, const std::string &name)
{
    int n = 0;
    for (const xlcheck::Op &op : r.ops)
        n += op.name == name;
    return n;
}

class Sequencer : public XlPdevTest {
protected:
    void TearDown() override
    {
        TestAllocFailAt(0);
        XlPdevTest::TearDown();
        pdevtest::UseDescriptionFolder(nullptr);
    }
    // A new PDEV and document of the fixture's settings changed by edit.
    void Reopen(const std::function<void(OEMDEV &)> &edit)
    {
        ASSERT_TRUE(job.Open(pdevtest::DevMode(edit))) << GetLastError();
        pdev = job.pdev;
        pe = PdevEnc(pdev);
    }
    // The document goes on on a new PDEV of these settings.
    void ResetTo(const std::function<void(OEMDEV &)> &edit,
                 const std::function<void(XLPDEV *, XLPDEV *)> &between = nullptr)
    {
        ASSERT_TRUE(job.ResetTo(pdevtest::DevMode(edit), between));
        pdev = job.pdev;
        pe = PdevEnc(pdev);
    }
    // The job's start as the first page makes it.
    void Begin()
    {
        ASSERT_TRUE(BeginJob(pdev));
        pdev->fJob |= XLJOB_HEADER_WRITTEN;
    }
    // A page with a filled rectangle, or a blank one.
    void Page(bool drawn)
    {
        ASSERT_TRUE(StartSequencedPage(pdev));
        if (drawn) {
            const BYTE black[3] = {0, 0, 0};
            XL_SetColorSpace(pe, eRGB, nullptr, 0);
            XL_SetBrushSource(pe, black, 0, FALSE);
            XL_SetPenSource(pe, black, FALSE);
            XLBOX16 box = {100, 100, 900, 700};
            XL_Rectangle(pe, &box);
        }
        EndSequencedPage(pdev);
    }
    xlcheck::Result Check(const Bytes &job)
    {
        xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
        EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        return r;
    }
};

}  // namespace

// The tab stream runs at the end of a page only when a tab sheet was
// defined and asked for after pages; an inserted tab sheet is a sheet of its
// own that does not count as a side.
TEST_F(Sequencer, TheTabStreamRunsOnlyWithBothFlags)
{
    struct Row {
        bool define, after;
        int execs;
    };
    for (const Row &r : {Row{true, true, 2}, Row{true, false, 0}, Row{false, true, 0}, Row{false, false, 0}}) {
        SCOPED_TRACE(std::to_string(r.define) + std::to_string(r.after));
        Reopen([](OEMDEV &) {});
        Begin();
        if (r.define) {
            ASSERT_TRUE(BeginTabCapture(pdev));
            EXPECT_EQ(pdev->bTabDefined, 1u);
            const BYTE grey = 128;
            XL_SetColorSpace(pe, eGray, nullptr, 0);
            XL_SetBrushSource(pe, &grey, 0, TRUE);
            XLBOX16 tab = {0, 0, 300, 300};
            XL_Rectangle(pe, &tab);
            ASSERT_TRUE(EndTabCapture(pdev));
        }
        const DWORD after = r.after;
        ASSERT_EQ(job.Escape(XLESC_SETTABAFTERPAGE, 4, &after), 1u);
        Page(true);
        Page(false);
        EXPECT_TRUE(FinishJob(pdev));
        xlcheck::Result j = Check(Take());
        EXPECT_EQ(j.pages, 2);
        EXPECT_EQ(CountOps(j, "ExecStream"), r.execs);
        EXPECT_EQ(CountOps(j, "BeginStream"), r.define ? 1 : 0);
        EXPECT_NE(j.listing.find("TABPROC"), r.define ? std::string::npos : std::string::size_type(0));
    }

    // An inserted tab sheet: a page of its own, the side counter as before.
    Reopen([](OEMDEV &) {});
    ASSERT_TRUE(BeginJob(pdev));
    ASSERT_TRUE(BeginTabCapture(pdev));
    ASSERT_TRUE(EndTabCapture(pdev));
    const DWORD notAfter = 0;
    ASSERT_EQ(job.Escape(XLESC_SETTABAFTERPAGE, 4, &notAfter), 1u);
    Page(true);
    const DWORD sides = pdev->nSideCount;
    ASSERT_TRUE(InsertTabSheet(pdev));
    EXPECT_EQ(pdev->nSideCount, sides);
    EXPECT_EQ(pdev->bTabDrawing, 0u);
    Page(true);
    EXPECT_TRUE(FinishJob(pdev));
    xlcheck::Result j = Check(Take());
    EXPECT_EQ(j.pages, 3);
    EXPECT_EQ(CountOps(j, "ExecStream"), 1);
}

// Simplex pages take a whole sheet each (the counter moves to the next even
// value) in both modes; duplex pages take a side.
TEST_F(Sequencer, TheSideCounterFollowsSheetsAndSides)
{
    struct Row {
        BYTE duplex;
        bool capture;
        DWORD after[3];
    };
    for (const Row &r : {Row{OEMDEV_DUPLEX_SIMPLEX, false, {2, 4, 6}}, Row{OEMDEV_DUPLEX_SIMPLEX, true, {2, 4, 6}},
                         Row{OEMDEV_DUPLEX_DUPLEX, false, {1, 2, 3}}, Row{OEMDEV_DUPLEX_DUPLEX, true, {1, 2, 3}}}) {
        SCOPED_TRACE(std::to_string(r.duplex) + (r.capture ? " capture" : " direct"));
        Reopen([&](OEMDEV &o) {
            o.nDuplex = r.duplex;
            o.bStopBlankPaper = r.capture;
        });
        Begin();
        EXPECT_EQ(pdev->pRun->job.nPagePath, r.capture ? (DWORD)JOBPATH_CAPTURED : (DWORD)JOBPATH_DIRECT);
        for (DWORD i = 0; i < 3; i++) {
            Page(true);
            EXPECT_EQ(pdev->nSideCount, r.after[i]) << i;
        }
        EXPECT_TRUE(FinishJob(pdev));
        EXPECT_EQ(pdev->nSideCount, 0u);
        xlcheck::Result j = Check(Take());
        EXPECT_EQ(j.pages, 3);
    }
}

// The page path is chosen when the job begins (capture for blank-page
// skip and the driver's booklets, cells for N-up, else direct) and again
// after a PDEV reset: a captured job stays captured, the others follow the
// new settings.
TEST_F(Sequencer, ThePagePathIsChosenAtTheStartAndAfterAReset)
{
    const std::function<void(OEMDEV &)> plain = [](OEMDEV &) {};
    const std::function<void(OEMDEV &)> twoUp = [](OEMDEV &o) {
        o.bNup = 1;
        o.nNup = OEMDEV_NUP_2UP;
    };
    const std::function<void(OEMDEV &)> skip = [](OEMDEV &o) { o.bStopBlankPaper = 1; };
    const std::function<void(OEMDEV &)> booklet = [](OEMDEV &o) { o.nDuplex = OEMDEV_DUPLEX_BOOKLET; };
    struct Row {
        const char *name;
        const std::function<void(OEMDEV &)> *first, *after;
        JOBPAGEPATH atStart, afterReset;
    };
    const Row rows[] = {
        {"direct, then N-up", &plain, &twoUp, JOBPATH_DIRECT, JOBPATH_CELLS},
        {"N-up, then plain", &twoUp, &plain, JOBPATH_CELLS, JOBPATH_DIRECT},
        {"N-up, then N-up", &twoUp, &twoUp, JOBPATH_CELLS, JOBPATH_CELLS},
        {"blank-page skip, then plain", &skip, &plain, JOBPATH_CAPTURED, JOBPATH_CAPTURED},
        {"driver booklet, then N-up", &booklet, &twoUp, JOBPATH_CAPTURED, JOBPATH_CAPTURED},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Reopen(*r.first);
        Begin();
        EXPECT_EQ(pdev->pRun->job.nPagePath, (DWORD)r.atStart);
        Page(true);
        ResetTo(*r.after);
        EXPECT_EQ(pdev->pRun->job.nPagePath, (DWORD)r.afterReset);
        Page(true);
        Page(true);
        EXPECT_TRUE(FinishJob(pdev));
        xlcheck::Result j = Check(Take());
        EXPECT_GE(j.pages, 2);
        EXPECT_EQ(CountOps(j, "BeginSession"), 1);
    }
}

// Capture mode: nothing reaches the spool before the document ends; blank
// pages are dropped; the replay writes the header frame, the pages with
// their own settings and the trailer frame; the stores are gone afterwards.
TEST_F(Sequencer, ACapturedJobIsReplayedWithoutItsBlankPages)
{
    Reopen([](OEMDEV &o) { o.bStopBlankPaper = 1; });
    Begin();
    XLJOBSTATE *j = &pdev->pRun->job;
    ASSERT_NE(j->pPageStore, nullptr);
    ASSERT_NE(j->pJobStore, nullptr);
    EXPECT_EQ(j->pJobStore->wKind, CAPSTORE_FILE);
    EXPECT_EQ(j->bHeaderCaptured, 1);
    std::u16string store((const char16_t *)j->pJobStore->szPath);
    Page(false);
    Page(true);
    // The third page comes from another tray.
    ResetTo([](OEMDEV &o) {
        o.bStopBlankPaper = 1;
        o.nDefaultSource = 3;
    });
    j = &pdev->pRun->job;
    Page(true);
    Page(false);
    EXPECT_EQ(pdev->nPages, 2u);
    EXPECT_EQ(j->pPages[0].snap.bySessionMark, 1);
    EXPECT_EQ(j->pPages[1].snap.nDefaultSource, 3);
    EXPECT_TRUE(Take().empty());
    EXPECT_TRUE(FinishJob(pdev));
    EXPECT_EQ(j->pJobStore, nullptr);
    EXPECT_EQ(pdev->nPages, 0u);
    EXPECT_EQ(GetFileAttributesW((LPCWSTR)store.c_str()), INVALID_FILE_ATTRIBUTES);
    xlcheck::Result r = Check(Take());
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(CountOps(r, "BeginSession"), 1);
    EXPECT_EQ(CountOps(r, "EndSession"), 1);

    // Only blank pages: the frames and no page.
    Reopen([](OEMDEV &o) { o.bStopBlankPaper = 1; });
    Begin();
    Page(false);
    Page(false);
    EXPECT_TRUE(FinishJob(pdev));
    r = Check(Take());
    EXPECT_EQ(r.pages, 0);
    EXPECT_EQ(CountOps(r, "BeginPage"), 0);
    EXPECT_EQ(CountOps(r, "OpenDataSource"), 1);
    EXPECT_EQ(CountOps(r, "CloseDataSource"), 1);
}

// A page that cannot be captured fails the job: nothing of it reaches the
// spool and the job end reports it.
TEST_F(Sequencer, AnAllocationFailureWhileCapturingFailsTheJob)
{
    Reopen([](OEMDEV &o) { o.bStopBlankPaper = 1; });
    Begin();
    Page(true);
    ASSERT_TRUE(StartSequencedPage(pdev));
    std::vector<BYTE> big(70000, 0x41);
    TestAllocFailAt(1);   // the page store's growth
    EXPECT_FALSE(WriteOutputData(pdev, big.data(), (DWORD)big.size()));
    TestAllocFailAt(0);
    EXPECT_TRUE(pdev->pRun->job.bJobFailed);
    EXPECT_TRUE(pdev->fJob & XLJOB_ABORTED);
    EndSequencedPage(pdev);
    EXPECT_FALSE(FinishJob(pdev));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(pdev->pRun->job.pJobStore, nullptr);
}

// A capture-mode job whose job store cannot be made (the temporary folder
// is too long) is failed at once instead of losing its pages at the end.
TEST_F(Sequencer, AJobWithoutItsStoreIsFailedAtItsStart)
{
    Reopen([](OEMDEV &o) { o.bStopBlankPaper = 1; });
    std::u16string longTemp = u"C:\\Windows\\Temp\\" + std::u16string(240, u'x');
    PdSetTempPath((LPCWSTR)longTemp.c_str());
    EXPECT_FALSE(BeginJob(pdev));
    PdSetTempPath(nullptr);
    pdev->fJob |= XLJOB_HEADER_WRITTEN;
    EXPECT_TRUE(pdev->pRun->job.bJobFailed);
    EXPECT_EQ(pdev->pRun->job.pPageStore, nullptr);
    EXPECT_FALSE(StartSequencedPage(pdev));
    EXPECT_FALSE(EndSequencedPage(pdev));
    EXPECT_FALSE(FinishJob(pdev));
    EXPECT_TRUE(Take().empty());
}

// A PDEV reset in the middle of a captured job: the stores and the pages
// captured so far go to the new PDEV, the old one is freed without them,
// and the job ends whole on the new one with its header once.
TEST_F(Sequencer, ACapturedJobMovesToTheNewPdevAtAReset)
{
    Reopen([](OEMDEV &o) { o.bStopBlankPaper = 1; });
    Begin();
    Page(true);
    ASSERT_TRUE(StartSequencedPage(pdev));   // left open for the reset to end
    const std::u16string store((const char16_t *)pdev->pRun->job.pJobStore->szPath);
    const SHORT copies = PdevOem(pdev)->nCopies;

    ResetTo(
        [](OEMDEV &o) {
            o.bStopBlankPaper = 1;
            o.nOrientation = OEMDEV_ORIENT_LANDSCAPE;
            o.nCopies = 7;                    // not a page-level setting: the job's stays
        },
        [&](XLPDEV *pOld, XLPDEV *pNew) {
            EXPECT_EQ(pOld->pRun->job.pJobStore, nullptr);
            EXPECT_EQ(pNew->nPages, 1u);      // the open page was blank
            EXPECT_EQ(pNew->bSessionStarted, 1);
            EXPECT_EQ(PdevOem(pNew)->nOrientation, OEMDEV_ORIENT_LANDSCAPE);
            EXPECT_EQ(PdevOem(pNew)->nCopies, copies);
        });
    EXPECT_NE(GetFileAttributesW((LPCWSTR)store.c_str()), INVALID_FILE_ATTRIBUTES);

    Page(true);
    EXPECT_TRUE(FinishJob(pdev));
    xlcheck::Result r = Check(Take());
    EXPECT_EQ(r.pages, 2);
    EXPECT_EQ(CountOps(r, "BeginSession"), 1);
    EXPECT_EQ(GetFileAttributesW((LPCWSTR)store.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A new PDEV that has a job id of its own keeps its settings; only the
// credentials of the document's start and the device options follow the
// job to it.
TEST_F(Sequencer, ANewPdevWithItsOwnJobIdKeepsItsSettingsButGetsTheCredentials)
{
    Reopen([](OEMDEV &o) {
        o.nUserType = 1;
        memcpy(o.szDepartmentName, "0042", 5);
        o.nDepartmentPassLen = 7;
    });
    Begin();
    Page(true);

    pdevtest::TestPdev other;
    ASSERT_TRUE(other.Open(pdevtest::DevMode([](OEMDEV &o) { o.nCopies = 5; })));
    XLPDEV *next = other.pdev;
    ASSERT_NE(next->nJobId, 0u);
    TransferJobState(pdev, next);
    EXPECT_EQ(next->bSessionStarted, 1);
    EXPECT_EQ(PdevOem(next)->nCopies, 5);
    EXPECT_EQ(PdevOem(next)->nUserType, 1);
    EXPECT_STREQ(PdevOem(next)->szDepartmentName, "0042");
    EXPECT_EQ(PdevOem(next)->nDepartmentPassLen, 7);
}

// The booklet order rule on its own: eight pages, both orders.
TEST(BookletOrder, EightPagesInBothOrders)
{
    for (BYTE order : {(BYTE)1, (BYTE)2}) {
        SCOPED_TRACE(order);
        CAPPAGEINFO p[8] = {};
        for (int i = 0; i < 8; i++)
            p[i].nKind = i + 1;
        ASSERT_TRUE(OrderBookletPages(p, 8, 0, order));
        std::vector<LONG> got;
        for (const CAPPAGEINFO &e : p)
            got.push_back(e.nKind);
        const std::vector<LONG> want =
            order == 1 ? std::vector<LONG>{8, 1, 2, 7, 6, 3, 4, 5} : std::vector<LONG>{1, 8, 7, 2, 3, 6, 5, 4};
        EXPECT_EQ(got, want);
    }
    CAPPAGEINFO odd[6] = {};
    EXPECT_FALSE(OrderBookletPages(odd, 6, 0, 1));
}

namespace {

int RectanglesOn(const xlcheck::Result &r, int side)
{
    int s = -1, n = 0;
    for (const xlcheck::Op &op : r.ops) {
        s += op.name == "BeginPage";
        n += s == side && op.name == "Rectangle";
    }
    return n;
}

}  // namespace

// A booklet body that would begin on the back of a sheet gets an empty side
// first: the booklet's sheets begin on a front side.
TEST_F(Sequencer, ABookletBodyOnABackSideGetsABlankSideFirst)
{
    Reopen([](OEMDEV &o) {
        o.bStopBlankPaper = 1;
        o.nDuplex = 2;
    });
    Begin();
    Page(true);
    ResetTo([](OEMDEV &o) {
        o.bStopBlankPaper = 1;
        o.nDuplex = OEMDEV_DUPLEX_BOOKLET;
    });
    for (int i = 0; i < 4; i++)
        Page(true);
    ASSERT_TRUE(FinishJob(pdev));
    xlcheck::Result r = Check(Take());
    EXPECT_EQ(CountOps(r, "BeginPage"), 4);
    EXPECT_EQ(RectanglesOn(r, 0), 1);
    EXPECT_EQ(RectanglesOn(r, 1), 0);   // the empty side
    EXPECT_EQ(RectanglesOn(r, 2), 2);
    EXPECT_EQ(RectanglesOn(r, 3), 2) << r.listing;
}

// Rotate 180 Degrees turns every side of a booklet, its sheets' back sides
// (turned for the binding) and the sides of a landscape document alike.
TEST_F(Sequencer, RotateHalfTurnsEverySideOfABooklet)
{
    for (BYTE orientation : {BYTE(1), BYTE(2)}) {
        SCOPED_TRACE(orientation);
        std::vector<int> sides[2];
        for (BYTE rotate : {BYTE(0), BYTE(1)}) {
            Reopen([&](OEMDEV &o) {
                o.nDuplex = OEMDEV_DUPLEX_BOOKLET;
                o.nOrientation = orientation;
                o.bRotate180 = rotate;
            });
            Begin();
            for (int i = 0; i < 6; i++)
                Page(true);
            ASSERT_TRUE(FinishJob(pdev));
            const xlcheck::Result r = Check(Take());
            for (const xlcheck::Op &op : r.ops)
                if (op.name == "BeginPage")
                    sides[rotate].push_back(op.find(0x28) ? (int)op.find(0x28)->v.integer(0) : -1);
        }
        ASSERT_EQ(sides[0].size(), 4u);
        ASSERT_EQ(sides[1].size(), sides[0].size());
        for (size_t k = 0; k < sides[0].size(); k++)
            EXPECT_EQ(sides[1][k], (sides[0][k] + 2) % 4) << "side " << k + 1;
    }
}

// A booklet whose application resets its DC between pages (the settings
// unchanged, as many applications do): every page, before the reset and
// after it, is recorded under the clip of its half of the booklet sheet, so
// a mark in the page's bottom corners, drawn as a drawing call without a
// clip of its own draws it (under the page clip only), is kept whole.
TEST_F(Sequencer, ABookletPageAfterAResetIsRecordedUnderItsCellsClip)
{
    const std::function<void(OEMDEV &)> booklet = [](OEMDEV &o) { o.nDuplex = OEMDEV_DUPLEX_BOOKLET; };
    Reopen(booklet);
    // The document page's printable area, before the job lays the sheet.
    const LONG w = pdev->geomPage.cxPrintableDots, h = pdev->geomPage.cyPrintableDots;
    ASSERT_LT(w, h);
    Begin();
    auto page = [&] {
        ASSERT_TRUE(StartSequencedPage(pdev));
        ASSERT_TRUE(ApplyClipObj(pe, nullptr));
        const BYTE black[3] = {0, 0, 0};
        XL_SetColorSpace(pe, eRGB, nullptr, 0);
        XL_SetBrushSource(pe, black, 0, FALSE);
        XL_SetPenSource(pe, black, FALSE);
        XLBOX16 left = {10, (SHORT)(h - 110), 110, (SHORT)(h - 10)};
        XLBOX16 right = {(SHORT)(w - 110), (SHORT)(h - 110), (SHORT)(w - 10), (SHORT)(h - 10)};
        XL_Rectangle(pe, &left);
        XL_Rectangle(pe, &right);
        EndSequencedPage(pdev);
    };
    page();
    ResetTo(booklet);
    for (int i = 0; i < 3; i++)
        page();
    ASSERT_TRUE(FinishJob(pdev));
    xlcheck::Result r = Check(Take());
    xlcheck::ClipOptions area;
    area.pageWidth = w;
    area.pageHeight = h;
    std::string said;
    for (const xlcheck::ClipCut &c : xlcheck::FindClipCuts(r, area))
        said += c.Describe() + "\n";
    EXPECT_EQ(said, "");
}

// An allocation that fails anywhere in the job's end (frames, replay buffer,
// imposition) fails the job: either the whole job with its trailer is
// written and the end succeeds, or the end reports the failure and the job
// is aborted.
TEST_F(Sequencer, AFailureDuringTheReplayFailsTheJob)
{
    int failures = 0;
    for (int n = 1; n <= 8; n++) {
        SCOPED_TRACE(n);
        Reopen([](OEMDEV &o) {
            o.nDuplex = OEMDEV_DUPLEX_BOOKLET;
            o.nOrientation = 1;
        });
        Begin();
        for (int i = 0; i < 5; i++)
            Page(true);
        Take();
        TestAllocFailAt(n);
        const BOOL ok = FinishJob(pdev);
        TestAllocFailAt(0);
        Bytes job = Take();
        if (ok) {
            xlcheck::Result r = Check(job);
            EXPECT_EQ(CountOps(r, "BeginPage"), 4);
            EXPECT_EQ(CountOps(r, "EndSession"), 1);
            ASSERT_FALSE(r.ops.empty());
            EXPECT_EQ(r.ops.back().name, "EndSession");   // the trailer frame is there
        } else {
            ++failures;
            EXPECT_TRUE(pdev->fJob & XLJOB_ABORTED);
        }
        EXPECT_EQ(pdev->pRun->job.pJobStore, nullptr);
    }
    EXPECT_GE(failures, 2);
}

// A job that creates a form writes its first page behind the header of the
// form file it was handed, and nothing to the printer; the second page is
// not kept.
TEST_F(Sequencer, AFormJobWritesItsFirstPageIntoTheFormFile)
{
    HANDLE h = CreateFileW(WSTR("C:\\Windows\\Temp\\newform.zfo"), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BYTE header[96] = {'Z', 'F', 'O', '1', 1, 0, 96, 0};
    DWORD put = 0;
    ASSERT_TRUE(WriteFile(h, header, sizeof header, &put, nullptr));
    Reopen([](OEMDEV &o) { o.bCreateForm = 1; });
    const LONGLONG form = (LONGLONG)(ULONG_PTR)h;   // as the printer-interface core hands it over
    ASSERT_EQ(job.Escape(XLESC_SETFORMFILE, sizeof form, &form), 1u);
    Begin();
    Page(true);
    const DWORD first = pdev->pRun->job.pPages[0].cbLength;
    Page(true);
    EXPECT_EQ(pdev->nPages, 1u);
    EXPECT_TRUE(FinishJob(pdev));
    EXPECT_EQ(pdev->hFormFile, -1);
    EXPECT_TRUE(Take().empty());
    h = CreateFileW(WSTR("C:\\Windows\\Temp\\newform.zfo"), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(h, nullptr), 96u + first);
    CloseHandle(h);
    DeleteFileW(WSTR("C:\\Windows\\Temp\\newform.zfo"));
}

// The overlay's sides: nOverlay 3 puts it on the first side only; after a
// front cover the driver prints in cover mode 1, the first side is the one
// after the cover (its two sides when printing on both).
TEST_F(Sequencer, TheOverlayRuleCountsSidesAfterTheCover)
{
    // A model whose front cover the driver prints.
    job.Close();
    const std::string desc =
        pdevtest::CompileSampleDescription(::testing::TempDir(), "jobseq-driver-cover", {"FCoverPrint = Driver"});
    ASSERT_FALSE(desc.empty());
    pdevtest::UseDescriptionFolder(desc.c_str());
    struct Row {
        BYTE overlay, duplex, cover;
        std::vector<bool> due;   // for side counters 0, 1, 2, 3, 4
    };
    const Row rows[] = {
        {3, 2, 0, {true, false, false, false, false}},
        {3, 2, 1, {false, false, true, false, false}},
        {3, 1, 1, {false, false, true, true, false}},   // one side a sheet: counted in sheets
        {2, 2, 0, {true, true, true, true, true}},
        {4, 2, 0, {false, true, false, true, false}},
        {5, 2, 0, {true, false, true, false, true}},
        {4, 1, 0, {false, false, true, true, false}},
        {1, 2, 0, {false, false, false, false, false}},
    };
    auto overlay = [](BYTE rule, BYTE duplex, BYTE cover, BYTE createForm) {
        return [=](OEMDEV &o) {
            o.bOverlay = 1;
            o.nFormListPos = 0;
            o.nOverlay = rule;
            o.nDuplex = duplex;
            o.bFrontCover = cover;
            o.nFrontCoverMode = 1;
            o.bCreateForm = createForm;
        };
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.overlay) + " " + std::to_string(r.duplex) + " " + std::to_string(r.cover));
        Reopen(overlay(r.overlay, r.duplex, r.cover, 0));
        ASSERT_TRUE(pdev->pRun->pFeatureSet->caps.bFCoverPrint);
        for (DWORD s = 0; s < 5; s++) {
            SetSideCount(pdev, s);
            EXPECT_EQ(IsOverlayDue(pdev) != FALSE, r.due[s]) << s;
        }
    }
    Reopen(overlay(2, 2, 0, 1));   // a job that creates a form places none
    EXPECT_FALSE(IsOverlayDue(pdev));
}
