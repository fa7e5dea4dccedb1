// PDXLREND.DLL as a printing host sees it: loaded by file name from the
// driver folder, its function table, a PDEV for the sample printer with its
// GDIINFO and DEVINFO, the surface, one document of one page, and the job
// the spooler holds; two PDEVs printing at once; a missing description
// and a missing font module.
#include "rendhost.h"
#include "xlout/xlout.h"
#include "xlesc.h"

#include <cmath>
#include <set>

TEST_F(RenderHost, TheTableHoldsTheThirtyTwoHandlersInOrder)
{
    auto query = (PFN_QUERYTABLE)(void *)GetProcAddress(dll, "QueryFunctionTblPtr");
    EXPECT_EQ(query(nullptr, 0), 32u);
    DRVFN few[31];
    SetLastError(0);
    EXPECT_EQ(query(few, 31), 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_DRIVER_LEVEL);
    const ULONG order[32] = {8, 0, 7, 1, 2, 3, 4, 18, 20, 19, 68, 69, 23, 37, 12, 17,
                             15, 16, 31, 14, 35, 33, 32, 34, 57, 58, 26, 27, 28, 43, 49, 24};
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(t.fn[i].iFunc, order[i]) << i;
        EXPECT_NE(t.fn[i].pfn, nullptr) << i;
        for (int j = 0; j < i; j++)
            EXPECT_NE(t.fn[i].pfn, t.fn[j].pfn) << i << " " << j;
    }
    // Every handler first checks its PDEV.
    SetLastError(0);
    EXPECT_EQ(Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)((DHPDEV)&order), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(nullptr, nullptr));
}

TEST_F(RenderHost, OneDocumentOfOnePageReachesTheSpooler)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter));
    ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
    ASSERT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
    Close(d);
    std::vector<uint8_t> job = JobBytes(d.jobId);
    // The PJL job header of the command file, the stream header, the
    // stream, the PJL trailer.
    const std::string uel = "\x1B%-12345X", eoj = uel + "@PJL EOJ\r\n" + uel;
    ASSERT_GE(job.size(), eoj.size());
    EXPECT_EQ(std::string(job.begin(), job.begin() + uel.size()), uel);
    EXPECT_EQ(std::string(job.end() - eoj.size(), job.end()), eoj);
    xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    EXPECT_EQ(r.header, ") HP-PCL XL;2;1;");
    ASSERT_FALSE(r.pjl.empty());
    EXPECT_EQ(r.pjl.back(), "@PJL ENTER LANGUAGE=PCLXL");
    EXPECT_EQ(r.pages, 1);
    EXPECT_NE(r.listing.find("BeginSession UnitsPerMeasure=(600,600)"), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find("EndSession"), std::string::npos) << r.listing;
}

// The fields the printer-interface core reads from its copy of the PDEV.
TEST_F(RenderHost, DocumentNameJobIdsAndAMidJobReset)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter));
    const XLPDEV *rec = (const XLPDEV *)d.pdev;
    EXPECT_TRUE(IsValidPDEV(rec));
    EXPECT_EQ(rec->pSettings, &rec->dmImage);
    EXPECT_EQ(rec->nJobId, d.jobId);
    EXPECT_EQ(rec->nJobIdKept, d.jobId);
    EXPECT_EQ(std::u16string((const char16_t *)rec->szDocName), u"host test");   // cut at the line feed
    EXPECT_EQ(std::u16string((const char16_t *)rec->szPrinterName), u"XL Sample");
    EXPECT_EQ(rec->geomOut.cxPrintableDots, 4762);
    EXPECT_EQ(rec->anBandParams[4], 17);
    EXPECT_EQ(rec->hFormFile, -1);

    auto startDoc = Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc);
    std::u16string longName(300, u'n');
    ASSERT_TRUE(startDoc(d.so, (LPWSTR)longName.c_str(), 0));   // job id 0 keeps the earlier id
    EXPECT_EQ(std::u16string((const char16_t *)rec->szDocName), longName.substr(0, 259));
    EXPECT_EQ(rec->nJobId, 0u);
    EXPECT_EQ(rec->nJobIdKept, d.jobId);
    ASSERT_TRUE(startDoc(d.so, nullptr, d.jobId));

    // A new PDEV in the middle of the job takes the job over: the open
    // page is ended on the old one, no second session is begun.
    ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
    GDIINFO gi;
    DEVINFO di;
    DHPDEV fresh = Enable(AppDevMode(600, 600, 2), &gi, &di, d.hdev);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(d.pdev, fresh));
    const XLPDEV *next = (const XLPDEV *)fresh;
    EXPECT_EQ(next->fJob & 0x01u, 0x01u);
    EXPECT_EQ(next->fJob & 0x02u, 0u);
    EXPECT_EQ(next->nJobId, d.jobId);
    EXPECT_EQ(next->bSessionStarted, 1);
    EXPECT_EQ(next->anPageCount[0], 0u);                      // the first counter is not carried
    EXPECT_EQ(next->anPageCount[1], 1u);
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(fresh);

    // As the engine does it: a new PDEV on a device of its own takes the job
    // over, its surface carries the next page and the end of the document;
    // it writes no second job header, stream header or session.
    ASSERT_NO_FATAL_FAILURE(
        ResetTo(d, AppDevMode(600, 600, 2), [&] { EXPECT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so)); }));
    ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
    ASSERT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
    Close(d);
    xlcheck::Result r = CheckedJob(d.jobId);
    EXPECT_EQ(r.pages, 3);
    int jobs = 0, sessions = 0;
    for (const std::string &l : r.pjl)
        jobs += l.rfind("@PJL JOB", 0) == 0;
    for (const xlcheck::Op &op : r.ops)
        sessions += op.name == "BeginSession";
    EXPECT_EQ(jobs, 1);
    EXPECT_EQ(sessions, 1);
    EXPECT_NE(r.listing.find("Orientation=1"), std::string::npos) << r.listing;   // the new page is landscape
}

TEST_F(RenderHost, EndDocWithoutAPageWritesNothing)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter));
    Close(d);
    EXPECT_TRUE(JobBytes(d.jobId).empty());
}

// On a banding surface the page counters move at DrvStartPage and the bands
// frame the page: the first DrvNextBand begins the job and the page, the
// one after the last band ends it and answers (-1, -1); DrvSendPage adds
// nothing.
TEST_F(RenderHost, TheBandEntriesFrameThePageOfABandingSurface)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter));
    XLPDEV *rec = (XLPDEV *)d.pdev;
    ASSERT_EQ(rec->cBands, 1u);
    rec->bBanding = 1;
    ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
    EXPECT_EQ(rec->anPageCount[0], 1u);
    EXPECT_EQ(rec->fJob, 0u);                       // nothing begun yet
    POINTL pt = {7, 7};
    ASSERT_TRUE(Fn<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(d.so, &pt));
    EXPECT_EQ(pt.x, 0);
    EXPECT_EQ(pt.y, 0);
    auto next = Fn<PFN_DrvNextBand>(INDEX_DrvNextBand);
    ASSERT_TRUE(next(d.so, &pt));
    EXPECT_EQ(pt.x, -1);
    EXPECT_EQ(pt.y, -1);
    EXPECT_EQ(rec->fJob & XLJOB_HEADER_WRITTEN, (DWORD)XLJOB_HEADER_WRITTEN);
    EXPECT_EQ(rec->fJob & XLJOB_PAGE_OPEN, 0u);
    EXPECT_EQ(rec->work.cbOutPending, 0u);          // flushed with the last band
    const size_t afterBands = JobBytes(d.jobId).size();
    EXPECT_GT(afterBands, 0u);
    ASSERT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
    EXPECT_EQ(JobBytes(d.jobId).size(), afterBands);
    Close(d);
    EXPECT_EQ(CheckedJob(d.jobId).pages, 1);
}

// The handlers that answer FALSE for a bad PDEV: a PDEV whose second
// signature was overwritten fails each with ERROR_INVALID_PARAMETER and is
// not touched.  With a good PDEV every drawing call marks the page drawn;
// the drawing routes not built answer as when switched off (FALSE), and
// under discard every call answers TRUE without a byte reaching the sink.
TEST_F(RenderHost, HandlersCheckTheirPdevAndAnswerForTheirRoutes)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter));
    ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
    XLPDEV *rec = (XLPDEV *)d.pdev;
    auto paint = Fn<PFN_DrvPaint>(INDEX_DrvPaint);
    auto fill = Fn<PFN_DrvFillPath>(INDEX_DrvFillPath);
    auto stroke = Fn<PFN_DrvStrokePath>(INDEX_DrvStrokePath);
    auto line = Fn<PFN_DrvLineTo>(INDEX_DrvLineTo);
    auto bitblt = Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
    struct Call {
        const char *name;
        std::function<BOOL()> call;
    };
    const std::vector<Call> drawing = {
        {"DrvPaint", [&] { return paint(d.so, nullptr, nullptr, nullptr, 0x0D0D); }},
        {"DrvFillPath", [&] { return fill(d.so, nullptr, nullptr, nullptr, nullptr, 0x0D0D, 0); }},
        {"DrvStrokePath", [&] { return stroke(d.so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D); }},
        {"DrvLineTo", [&] { return line(d.so, nullptr, nullptr, 0, 0, 10, 10, nullptr, 0x0D0D); }},
    };
    const std::vector<Call> others = {
        {"DrvStartPage", [&] { return Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so); }},
        {"DrvSendPage", [&] { return Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so); }},
        {"DrvStartDoc", [&] { return Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(d.so, nullptr, 9); }},
        {"DrvEndDoc", [&] { return Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(d.so, 0); }},
        {"DrvStartBanding", [&] { return Fn<PFN_DrvStartBanding>(INDEX_DrvStartBanding)(d.so, nullptr); }},
        {"DrvNextBand", [&] { return Fn<PFN_DrvNextBand>(INDEX_DrvNextBand)(d.so, nullptr); }},
        {"DrvRealizeBrush",
         [&] { return Fn<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush)(nullptr, d.so, nullptr, nullptr, nullptr, 0); }},
        {"DrvEnableSurface", [&] { return (BOOL)(Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(d.pdev) != nullptr); }},
        {"DrvResetPDEV", [&] { return Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(d.pdev, d.pdev); }},
        {"DrvQueryFont",
         [&] { return (BOOL)(Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont)(d.pdev, 0, 1, nullptr) != nullptr); }},
        {"DrvQueryFontData", [&] {
             return (BOOL)(Fn<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData)(d.pdev, nullptr, 0, 0, nullptr, nullptr,
                                                                           0) != (LONG)FD_ERROR);
         }},
    };

    // A PDEV with its second signature overwritten.
    rec->wSignature2 = 0;
    const std::vector<BYTE> before((const BYTE *)rec, (const BYTE *)rec + sizeof(XLPDEV));
    for (const std::vector<Call> *set : {&drawing, &others}) {
        for (const Call &c : *set) {
            SCOPED_TRACE(c.name);
            SetLastError(0);
            EXPECT_FALSE(c.call());
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
        }
    }
    EXPECT_EQ(memcmp(before.data(), rec, sizeof(XLPDEV)), 0);
    rec->wSignature2 = XLPDEV_SIGNATURE;

    // Drawn through the encoder: TRUE, and the page is drawn on.
    for (const Call &c : drawing) {
        SCOPED_TRACE(c.name);
        rec->bPageDrawn = 0;
        EXPECT_TRUE(c.call());
        EXPECT_EQ(rec->bPageDrawn, 1u);
    }
    // With the path and line routes switched off those calls answer FALSE
    // (the engine draws them); a paint has no other route.
    const DWORD handled = rec->dwHandledCalls;
    rec->dwHandledCalls = 0;
    for (const Call &c : drawing) {
        SCOPED_TRACE(c.name);
        rec->bPageDrawn = 0;
        EXPECT_EQ(c.call(), std::string(c.name) == "DrvPaint");
        EXPECT_EQ(rec->bPageDrawn, 1u);
    }
    rec->dwHandledCalls = handled;
    // Under discard: TRUE for every drawing call, the blit among them, and
    // no byte for the sink.
    rec->bDiscardOutput = 1;
    const DWORD pending = rec->work.cbOutPending;
    const size_t sent = JobBytes(d.jobId).size();
    for (const Call &c : drawing) {
        SCOPED_TRACE(c.name);
        rec->bPageDrawn = 0;
        EXPECT_TRUE(c.call());
        EXPECT_EQ(rec->bPageDrawn, 1u);
    }
    EXPECT_TRUE(bitblt(d.so, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0xFFFF));
    EXPECT_EQ(rec->work.cbOutPending, pending);
    EXPECT_EQ(JobBytes(d.jobId).size(), sent);
    rec->bDiscardOutput = 0;
    ASSERT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
    Close(d);
    EXPECT_EQ(CheckedJob(d.jobId).pages, 1);
}

// An aborted document sends nothing after the abort; the next document on
// the same PDEV is a whole job again.
TEST_F(RenderHost, AnAbortedDocumentStopsItsOutputAndTheNextOneIsWhole)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter));
    auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
    auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
    ASSERT_TRUE(start(d.so));
    ASSERT_TRUE(send(d.so));
    const size_t firstPage = JobBytes(d.jobId).size();
    ASSERT_GT(firstPage, 0u);
    ASSERT_TRUE(start(d.so));
    EXPECT_TRUE(Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(d.so, ED_ABORTDOC));
    EXPECT_EQ(JobBytes(d.jobId).size(), firstPage);
    const XLPDEV *rec = (const XLPDEV *)d.pdev;
    EXPECT_EQ(rec->fJob, 0u);
    EXPECT_EQ(rec->anPageCount[0], 0u);
    EndDocPrinter(d.printer);

    DOC_INFO_1W doc = {};
    doc.pDocName = (LPWSTR)WSTR("after the abort");
    d.jobId = StartDocPrinterW(d.printer, 1, (LPBYTE)&doc);
    ASSERT_NE(d.jobId, 0u);
    ASSERT_TRUE(Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(d.so, doc.pDocName, d.jobId));
    ASSERT_TRUE(start(d.so));
    ASSERT_TRUE(send(d.so));
    Close(d);
    EXPECT_EQ(CheckedJob(d.jobId).pages, 1);
}

// Two printer DCs of one process print at once, page by page in turns;
// each job is whole and its own.
TEST_F(RenderHost, TwoPdevsPrintingAtOnceKeepTheirJobsApart)
{
    ASSERT_TRUE(PdAddPrinter(WSTR("XL Second"), WSTR("USB002"), WSTR("PCL XL Driver"), TRUE));
    HANDLE second = nullptr;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("XL Second"), &second, nullptr));
    Device a, b;
    ASSERT_NO_FATAL_FAILURE(Open(a, hPrinter));
    ASSERT_NO_FATAL_FAILURE(Open(b, second));
    auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
    auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(start(a.so));
        ASSERT_TRUE(start(b.so));
        ASSERT_TRUE(send(b.so));
        if (i < 2) {
            ASSERT_TRUE(send(a.so));
        }
    }
    ASSERT_TRUE(send(a.so));
    Close(b);
    Close(a);
    ClosePrinter(second);
    for (DWORD id : {a.jobId, b.jobId})
        EXPECT_EQ(CheckedJob(id).pages, 3);
    EXPECT_EQ(JobBytes(a.jobId), JobBytes(b.jobId));
}

// GDIINFO and DEVINFO of the sample A4 page (template margins of 4.3 mm,
// the A4 row's device margins of 4.2 mm and its exact size at 600 dpi).
TEST_F(RenderHost, GdiInfoAndDevInfoOverResolutionsAndOrientations)
{
    struct Row {
        SHORT resoH, resoV;
        BYTE orient;
        LONG lfHeight;
        ULONG logX, logY;
        ULONG horzSize, vertSize, horzRes, vertRes;
        LONG offX, offY, physX, physY;
        LONG denStyle;
    };
    const Row rows[] = {
        {300, 300, 1, -50, 300, 300, 201, 288, 2382, 3409, 49, 49, 2480, 3507, 6},
        {600, 600, 1, -100, 600, 600, 201, 288, 4762, 6818, 99, 99, 4960, 7016, 12},
        {1200, 1200, 1, -200, 1200, 1200, 201, 288, 9525, 13635, 198, 198, 9921, 14031, 24},
        {300, 300, 2, -50, 300, 300, 288, 201, 3409, 2382, 49, 49, 3507, 2480, 6},
        {600, 600, 2, -100, 600, 600, 288, 201, 6818, 4762, 99, 99, 7016, 4960, 12},
        {1200, 1200, 2, -200, 1200, 1200, 288, 201, 13635, 9525, 198, 198, 14031, 9921, 24},
        // Landscape takes the vertical resolution across the page; the device
        // margins stay those of the horizontal resolution.
        {600, 1200, 2, -100, 1200, 600, 288, 201, 13833, 4762, 99, 99, 14031, 4960, 24},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.resoH) + "x" + std::to_string(r.resoV) + " orientation " +
                     std::to_string(r.orient));
        GDIINFO gi;
        DEVINFO di;
        DHPDEV p = Enable(AppDevMode(r.resoH, r.resoV, r.orient), &gi, &di);
        ASSERT_NE(p, nullptr) << GetLastError();
        EXPECT_EQ(gi.ulVersion, 0x400u);
        EXPECT_EQ(gi.ulTechnology, (ULONG)DT_RASPRINTER);
        EXPECT_EQ(gi.ulLogPixelsX, r.logX);
        EXPECT_EQ(gi.ulLogPixelsY, r.logY);
        EXPECT_EQ(gi.ulAspectX, r.logX);
        EXPECT_EQ(gi.ulAspectY, r.logY);
        EXPECT_EQ(gi.ulAspectXY, 848u);
        EXPECT_EQ(gi.ulHorzSize, r.horzSize);
        EXPECT_EQ(gi.ulVertSize, r.vertSize);
        EXPECT_EQ(gi.ulHorzRes, r.horzRes);
        EXPECT_EQ(gi.ulVertRes, r.vertRes);
        EXPECT_EQ(gi.ptlPhysOffset.x, r.offX);
        EXPECT_EQ(gi.ptlPhysOffset.y, r.offY);
        EXPECT_EQ(gi.szlPhysSize.cx, r.physX);
        EXPECT_EQ(gi.szlPhysSize.cy, r.physY);
        EXPECT_EQ(gi.denStyleStep, r.denStyle);
        EXPECT_EQ(gi.cBitsPixel, 24u);
        EXPECT_EQ(gi.cPlanes, 1u);
        EXPECT_EQ(gi.ulNumColors, 0xFFFFFFu);
        EXPECT_EQ(gi.flTextCaps, 0x419u);
        EXPECT_EQ(gi.ulHTOutputFormat, 6u);
        EXPECT_EQ(gi.flHTFlags, 2u);
        EXPECT_EQ(gi.ulHTPatternSize, 7u);
        EXPECT_EQ(gi.ciDevice.Red.x, 6810);
        EXPECT_EQ(gi.ciDevice.MagentaInYellowDye, 248);
        EXPECT_EQ(di.lfDefaultFont.lfHeight, r.lfHeight);
        EXPECT_EQ(di.lfDefaultFont.lfCharSet, 128);
        EXPECT_EQ(di.lfDefaultFont.lfPitchAndFamily, 17);
        EXPECT_EQ(di.lfDefaultFont.lfWeight, 400);
        EXPECT_EQ(di.lfDefaultFont.lfFaceName[0], 0xFF2D);
        EXPECT_EQ(di.lfAnsiVarFont.lfPitchAndFamily, 34);
        EXPECT_EQ(di.lfAnsiFixFont.lfPitchAndFamily, 49);
        EXPECT_EQ(di.lfAnsiFixFont.lfFaceName[0], 'C');
        // No printer-wide block is stored: the defaults' block of the sample description has EMF
        // spooling on, so journaling is allowed.
        EXPECT_EQ(di.flGraphicsCaps, 0x11Du);
        EXPECT_EQ(di.iDitherFormat, (ULONG)BMF_24BPP);
        EXPECT_EQ(di.cFonts, 0u);
        EXPECT_NE(di.hpalDefault, nullptr);
        Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);
    }
}

TEST_F(RenderHost, ShortCallerBuffersGetTheirFirstBytesOnly)
{
    std::vector<BYTE> gi(400, 0xEE), di(400, 0xEE);
    HSURF patterns[1] = {(HSURF)1};
    std::vector<BYTE> dm = AppDevMode(600, 600, 1);
    DHPDEV p = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)((DEVMODEW *)dm.data(), nullptr, 1, patterns, 100,
                                                         (ULONG *)gi.data(), 350, (DEVINFO *)di.data(), nullptr,
                                                         nullptr, hPrinter);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(((ULONG *)gi.data())[0], 0x400u);
    for (size_t i = 100; i < 400; i++)
        ASSERT_EQ(gi[i], 0xEE) << i;
    for (size_t i = 312; i < 350; i++)
        ASSERT_EQ(di[i], 0) << i;                 // zero-filled over the caller's size
    EXPECT_EQ(di[350], 0xEE);
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);
}

TEST_F(RenderHost, AMissingFontModuleFailsThePdevWithItsError)
{
    PdSetModuleAbsent(WSTR("PDXLFONT.DLL"), TRUE);
    GDIINFO gi;
    DEVINFO di;
    SetLastError(0);
    EXPECT_EQ(Enable(AppDevMode(600, 600, 1), &gi, &di), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    PdSetModuleAbsent(WSTR("PDXLFONT.DLL"), FALSE);
    DHPDEV p = Enable(AppDevMode(600, 600, 1), &gi, &di);
    EXPECT_NE(p, nullptr);
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);
}

// The printer's own settings without the second part of their printer-wide
// block: the PDEV runs from PDUICORE's defaults, the public part included;
// with the whole block it runs from the printer's settings.  Without
// PDUICORE and without a valid printer DEVMODE the PDEV fails instead of
// running from settings nobody built.
TEST_F(RenderHost, AnIncompletePrinterBlockGivesThePdevTheDefaultsModulesImage)
{
    std::vector<BYTE> stored = AppDevMode(300, 300, 2);
    OEMDEVMODE *sdm = (OEMDEVMODE *)stored.data();
    sdm->oem.nCopies = 7;
    SetOEMDevChecksum(&sdm->oem);
    sdm->dmPublic.dmOrientation = 2;
    ASSERT_TRUE(PdSetPrinterDevMode(WSTR("XL Sample"), &sdm->dmPublic, DRVDM_SIZE));
    std::vector<BYTE> part1(1024, 0);
    ASSERT_EQ(PdSetPrinterDataRaw(WSTR("XL Sample"), NULL, WSTR("Private DevMode01"), REG_BINARY, part1.data(), 1024),
              (DWORD)ERROR_SUCCESS);
    // An application DEVMODE of another version: only its public fields count.
    std::vector<BYTE> app = AppDevMode(600, 600, 1);
    ((DEVMODEW *)app.data())->dmSpecVersion = 0x400;
    GDIINFO gi;
    DEVINFO di;
    DHPDEV p = Enable(app, &gi, &di);
    ASSERT_NE(p, nullptr) << GetLastError();
    const DRVDEVMODE &img = ((const XLPDEV *)p)->dmImage;
    EXPECT_EQ(img.dm.dwSignature, DRVDEVMODE_SIGNATURE);
    EXPECT_EQ(img.dm.dmPublic.dmSpecVersion, DRVDM_SPECVERSION);
    EXPECT_TRUE(IsValidOEMDev(&img.dm.oem));
    EXPECT_NE(img.dm.oem.nCopies, 7);
    EXPECT_NE(img.dm.oem.nResoH, 0);
    EXPECT_NE(img.dm.oem.nPaperSize, 0);
    EXPECT_EQ(img.dm.dmPublic.dmPrintQuality, img.dm.oem.nResoH);
    EXPECT_EQ(std::u16string((const char16_t *)img.dm.dmPublic.dmDeviceName), u"XL Sample");
    EXPECT_NE(gi.ulLogPixelsX, 0u);
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);

    // The whole block: the printer's settings.
    ASSERT_EQ(PdSetPrinterDataRaw(WSTR("XL Sample"), NULL, WSTR("Private DevMode02"), REG_BINARY, part1.data(), 220),
              (DWORD)ERROR_SUCCESS);
    p = Enable(app, &gi, &di);
    ASSERT_NE(p, nullptr) << GetLastError();
    EXPECT_EQ(((const XLPDEV *)p)->dmImage.dm.oem.nCopies, 7);
    EXPECT_EQ(gi.ulLogPixelsX, 300u);
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);

    ASSERT_TRUE(PdSetPrinterDevMode(WSTR("XL Sample"), NULL, 0));
    PdSetModuleAbsent(WSTR("PDUICORE.DLL"), TRUE);
    SetLastError(0);
    EXPECT_EQ(Enable(app, &gi, &di), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    PdSetModuleAbsent(WSTR("PDUICORE.DLL"), FALSE);
}

// The resident fonts of the private settings answer the font queries: faces
// 1..n each with its own metrics, nothing outside them.
TEST_F(RenderHost, TheResidentFontsOfTheSettingsAnswerTheFontQueries)
{
    auto query = Fn<PFN_DrvQueryFont>(INDEX_DrvQueryFont);
    auto tree = Fn<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
    auto data = Fn<PFN_DrvQueryFontData>(INDEX_DrvQueryFontData);
    for (BYTE n : {(BYTE)128, (BYTE)3, (BYTE)0}) {
        SCOPED_TRACE(n);
        std::vector<BYTE> dm = AppDevMode(600, 600, 1);
        OEMDEVMODE *odm = (OEMDEVMODE *)dm.data();
        odm->oem.byDevFontNum = n;
        SetOEMDevChecksum(&odm->oem);
        GDIINFO gi;
        DEVINFO di;
        DHPDEV p = Enable(dm, &gi, &di);
        ASSERT_NE(p, nullptr) << GetLastError();
        EXPECT_EQ(di.cFonts, 0u);
        std::set<std::u16string> names;
        int glyphSets = 0;
        for (ULONG face = 0; face <= 130; ++face) {
            ULONG_PTR id = 7;
            IFIMETRICS *ifi = query(p, 0, face, &id);
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(ifi != nullptr, face >= 1 && face <= n) << face;
            if (!ifi)
                continue;
            names.insert(std::u16string((const char16_t *)((const BYTE *)ifi + ifi->dpwszFaceName)));
            id = 7;
            if (tree(p, 0, face, QFT_GLYPHSET, &id))
                ++glyphSets;
            EXPECT_EQ(id, 0u);
            EXPECT_EQ(tree(p, 0, face, QFT_KERNPAIRS, &id), nullptr);
        }
        EXPECT_EQ(names.size(), (size_t)n);
        EXPECT_EQ(names.count(u""), 0u);
        if (n) {
            EXPECT_GT(glyphSets, 0);
        }
        // No font object, or a metrics buffer too small: nothing written.
        EXPECT_EQ(data(p, nullptr, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), (LONG)FD_ERROR);
        BYTE small[8] = {};
        EXPECT_EQ(data(p, nullptr, QFD_MAXEXTENTS, 0, nullptr, small, sizeof small), (LONG)FD_ERROR);
        Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);
    }
}

// The ANSI fonts of two PDEVs share the engine's glyph set: closing one PDEV
// leaves the other's set whole.
TEST_F(RenderHost, TwoPdevsKeepTheirFontGlyphSetsApart)
{
    auto tree = Fn<PFN_DrvQueryFontTree>(INDEX_DrvQueryFontTree);
    std::vector<BYTE> dm = AppDevMode(600, 600, 1);
    OEMDEVMODE *odm = (OEMDEVMODE *)dm.data();
    odm->oem.byDevFontNum = 3;
    SetOEMDevChecksum(&odm->oem);
    GDIINFO gi;
    DEVINFO di;
    DHPDEV first = Enable(dm, &gi, &di);
    DHPDEV second = Enable(dm, &gi, &di);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ULONG_PTR id = 0;
    const FD_GLYPHSET *a = (const FD_GLYPHSET *)tree(first, 0, 1, QFT_GLYPHSET, &id);
    const FD_GLYPHSET *b = (const FD_GLYPHSET *)tree(second, 0, 1, QFT_GLYPHSET, &id);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a, b);
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(first);
    ASSERT_GT(b->cRuns, 0u);
    ULONG glyphs = 0;
    for (ULONG r = 0; r < b->cRuns; ++r) {
        ASSERT_NE(b->awcrun[r].phg, nullptr);
        for (USHORT g = 0; g < b->awcrun[r].cGlyphs; ++g)
            (void)b->awcrun[r].phg[g];
        glyphs += b->awcrun[r].cGlyphs;
    }
    EXPECT_EQ(glyphs, b->cGlyphsSupported);
    EXPECT_EQ(b, (const FD_GLYPHSET *)tree(second, 0, 2, QFT_GLYPHSET, &id));
    Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(second);
}

// Without its description beside it the module does not start: the loader
// reports the failed start-up, and nothing is left behind.
TEST(RenderHostDescription, AMissingDescriptionRefusesTheModule)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(PD_BIN_DIR).parent_path() / "rendhost-nodesc";
    fs::create_directories(dir);
    for (const char *f : {"PDXLREND.DLL", "PDXLFONT.DLL"})
        fs::copy_file(fs::path(PD_BIN_DIR) / f, dir / f, fs::copy_options::overwrite_existing);
    fs::remove(dir / "PDDEVDEP.ZPD");
    PdMapPath(WSTR("C:\\NoDescription"), dir.string().c_str());
    SetLastError(0);
    HMODULE h = LoadLibraryW(WSTR("C:\\NoDescription\\PDXLREND.DLL"));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DLL_INIT_FAILED);

    // With the description in place the same module starts.
    fs::copy_file(fs::path(PD_BIN_DIR) / "PDDEVDEP.ZPD", dir / "PDDEVDEP.ZPD", fs::copy_options::overwrite_existing);
    h = LoadLibraryW(WSTR("C:\\NoDescription\\PDXLREND.DLL"));
    EXPECT_NE(h, nullptr);
    if (h)
        FreeLibrary(h);
    PdMapPath(WSTR("C:\\NoDescription"), nullptr);
}

// ---- whole jobs of the sequencer ------------------------------------------------------

namespace {

std::vector<BYTE> WithOem(std::vector<BYTE> dm, const std::function<void(OEMDEV &)> &change)
{
    OEMDEVMODE *odm = (OEMDEVMODE *)dm.data();
    change(odm->oem);
    SetOEMDevChecksum(&odm->oem);
    return dm;
}

int CountOps(const xlcheck::Result &r, const std::string &name)
{
    int n = 0;
    for (const xlcheck::Op &op : r.ops)
        n += op.name == name;
    return n;
}

std::string PjlText(const xlcheck::Result &r)
{
    std::string s;
    for (const std::string &l : r.pjl)
        s += l + "\n";
    return s;
}

bool HasPjl(const xlcheck::Result &r, const std::string &line)
{
    for (const std::string &l : r.pjl)
        if (l == line)
            return true;
    return false;
}

}  // namespace

class RenderJobs : public RenderHost {
protected:
    // A document of n pages on a PDEV of these settings; the job read back.
    xlcheck::Result Print(const std::vector<BYTE> &dm, int pages, std::vector<uint8_t> *bytes = nullptr)
    {
        Device d;
        Open(d, hPrinter, dm);
        if (HasFatalFailure())
            return {};
        for (int i = 0; i < pages; i++) {
            EXPECT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
            EXPECT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
        }
        Close(d);
        if (bytes)
            *bytes = JobBytes(d.jobId);
        return CheckedJob(d.jobId);
    }

    // The build's modules and descriptions copied into a folder of their
    // own, where one description is compiled again from its sources with
    // one source file changed by `edit`; the renderer of that folder then
    // drives the table.  `main` is the description's main source and `file`
    // the one changed (the main one or one it includes), both under data/.
    void UseEditedDescription(const std::string &folder, const std::string &main, const std::string &file,
                              const std::function<void(std::string &)> &edit)
    {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(RENDHOST_TMP) / folder, src = dir / "src";
        fs::remove_all(dir);
        fs::create_directories(src);
        for (const char *f : {"PDXLREND.DLL", "PDXLFONT.DLL", "PDDEVDEP.ZPD", "PDCOMMON.ZPD", "PDCMDSET.ZPD",
                              "PDCIPHER.DAT", "PDUICORE.DLL", "PDUICORE.ZPD", "PDUIPROC.DLL", "PDDLGRES.DLL",
                              "PDIMGRES.DLL"})
            if (fs::exists(fs::path(PD_BIN_DIR) / f))
                fs::copy_file(fs::path(PD_BIN_DIR) / f, dir / f, fs::copy_options::overwrite_existing);
        const fs::path data = fs::path(PD_SOURCE_DIR) / "data";
        for (const fs::directory_entry &e : fs::directory_iterator((data / main).parent_path()))
            if (e.is_regular_file())
                fs::copy_file(e.path(), src / e.path().filename());
        const fs::path changed = src / fs::path(file).filename();
        std::string text;
        {
            std::ifstream in(changed, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string before = text;
        edit(text);
        ASSERT_NE(text, before) << file;
        std::ofstream(changed, std::ios::binary) << text;
        std::string out = fs::path(main).stem().string();
        for (char &c : out)
            c = (char)toupper((unsigned char)c);
        std::string cmd = std::string(ZPDC_PATH) + " -o " + (dir / (out + ".ZPD")).string() + " " +
                          (src / fs::path(main).filename()).string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

        FreeLibrary(dll);
        PdSetDriverDir(dir.string().c_str());
        dll = LoadLibraryW(kDriverDll);
        ASSERT_NE(dll, nullptr) << GetLastError();
        auto query = (PFN_QUERYTABLE)(void *)GetProcAddress(dll, "QueryFunctionTblPtr");
        ASSERT_NE(query, nullptr);
        ASSERT_EQ(query(t.fn, 32), 32u);
    }
};

// A document of blank pages under blank-page skip is captured and written
// as the job's frames only: job header, session, trailer, no page.
TEST_F(RenderJobs, ABlankOnlyDocumentGivesTheFramesOnly)
{
    std::vector<uint8_t> job;
    xlcheck::Result r = Print(WithOem(AppDevMode(600, 600, 1), [](OEMDEV &o) { o.bStopBlankPaper = 1; }), 3, &job);
    EXPECT_EQ(r.pages, 0);
    EXPECT_EQ(CountOps(r, "BeginPage"), 0);
    EXPECT_EQ(CountOps(r, "BeginSession"), 1);
    EXPECT_EQ(CountOps(r, "EndSession"), 1);
    EXPECT_TRUE(HasPjl(r, "@PJL ENTER LANGUAGE=PCLXL"));
    const std::string eoj = "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X";
    ASSERT_GE(job.size(), eoj.size());
    EXPECT_EQ(std::string(job.end() - eoj.size(), job.end()), eoj);
    // No store file is left behind.
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(WSTR("C:\\Windows\\Temp\\zp*.tmp"), &fd);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
}

// The colour, grey and resolution variants of the sample model: each job
// reads without an error, with the header lines and session of its variant.
TEST_F(RenderJobs, TheSampleModelsVariantsReadWithoutAnError)
{
    struct Row {
        const char *name;
        SHORT reso;
        BYTE colorMode;
        const char *pjl;
    };
    const Row rows[] = {
        {"colour", 600, 0, "@PJL SET RENDERMODE=COLOR"},
        {"grey", 600, OEMDEV_COLOR_GREY, "@PJL SET RENDERMODE=GRAYSCALE"},
        {"300 dpi", 300, 0, "@PJL SET RENDERMODE=COLOR"},
        {"1200 dpi", 1200, 0, "@PJL SET RENDERMODE=COLOR"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        xlcheck::Result r =
            Print(WithOem(AppDevMode(row.reso, row.reso, 1), [&](OEMDEV &o) { o.nColorMode = row.colorMode; }), 2);
        EXPECT_EQ(r.pages, 2);
        EXPECT_TRUE(HasPjl(r, row.pjl)) << r.listing;
        std::string units = "UnitsPerMeasure=(" + std::to_string(row.reso) + "," + std::to_string(row.reso) + ")";
        EXPECT_NE(r.listing.find(units), std::string::npos) << r.listing;
    }
}

// Collated copies are asked for once, in the job header; each page then
// asks for one copy.  Uncollated copies go with every page.
TEST_F(RenderJobs, CollatedCopiesAreSentOnceInTheHeader)
{
    for (BYTE collate : {(BYTE)1, (BYTE)0}) {
        SCOPED_TRACE(collate);
        xlcheck::Result r = Print(WithOem(AppDevMode(600, 600, 1), [&](OEMDEV &o) {
                                      o.nCopies = 3;
                                      o.bCollate = collate;
                                  }),
                                  2);
        EXPECT_TRUE(HasPjl(r, collate ? "@PJL SET QTY=3" : "@PJL SET COPIES=3")) << r.listing;
        int pages = 0;
        for (const xlcheck::Op &op : r.ops)
            if (op.name == "EndPage") {
                const xlcheck::Attr *a = op.find(0x31);
                ASSERT_NE(a, nullptr);
                EXPECT_EQ(a->v.integer(0), collate ? 1 : 3);
                ++pages;
            }
        EXPECT_EQ(pages, 2);
    }
}

// The job owner's driver job id, stored under the owner's per-user key by
// the interface side, reaches the job header.
TEST_F(RenderJobs, TheOwnersDriverJobIdReachesTheJobHeader)
{
    PdSetUserSid("S-1-5-21-1000-2000-3000-1001", u"pduser");
    HMODULE ui = LoadLibraryW(WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL"));
    ASSERT_NE(ui, nullptr);
    auto company = (void(WINAPI *)(WCHAR *, UINT))(void *)GetProcAddress(ui, "GetCompanyName");
    ASSERT_NE(company, nullptr);
    WCHAR vendor[64] = {};
    company(vendor, 64);
    FreeLibrary(ui);
    std::u16string path = u"S-1-5-21-1000-2000-3000-1001\\Software\\" + std::u16string((const char16_t *)vendor) +
                          u"\\PCL XL Driver\\XL Sample";
    HKEY k = NULL;
    ASSERT_EQ(RegCreateKeyExW(HKEY_USERS, (LPCWSTR)path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, WSTR("DriverJobId"), 0, REG_BINARY, (const BYTE *)"JOB-0042", 9), ERROR_SUCCESS);
    RegCloseKey(k);
    xlcheck::Result r = Print(AppDevMode(600, 600, 1), 1);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    EXPECT_TRUE(HasPjl(r, "@PJL SET DRIVERJOBID=\"JOB-0042\"")) << r.listing;
}

// The job header reads the host name the printer's device block holds (the
// printer's settings valid beside it), and
// a model without the "DevUserAuthentication" option sends the public user
// rather than switching authentication off.
TEST_F(RenderJobs, TheHeaderTakesTheDeviceBlocksHostAndTheModelsAuthentication)
{
    HANDLE h = NULL;
    PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("XL Sample"), &h, &all));
    DEVDMODE block = {};
    BuildDefaultDevDMode(&block, NULL);
    const char16_t host[] = u"WKS-0042";
    memcpy((BYTE *)&block + 1181, host, sizeof host);
    ASSERT_EQ(WritePrinterDevDMode(h, &block), (DWORD)ERROR_SUCCESS);
    ClosePrinter(h);
    const std::vector<BYTE> printerDm = AppDevMode(600, 600, 1);
    ASSERT_TRUE(PdSetPrinterDevMode(WSTR("XL Sample"), (const DEVMODEW *)printerDm.data(), (DWORD)printerDm.size()));

    xlcheck::Result r = Print(AppDevMode(600, 600, 1), 1);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    EXPECT_TRUE(HasPjl(r, "@PJL SET HOSTNAME=\"WKS-0042\"")) << PjlText(r);
    EXPECT_TRUE(HasPjl(r, "@PJL SET USERAUTH=OFF")) << r.listing;

    ASSERT_NO_FATAL_FAILURE(
        UseEditedDescription("noauth", "pddevdep/pddevdep.zpds", "pddevdep/options.zpds", [](std::string &src) {
            const size_t a = src.find("DevUserAuthentication = ");
            ASSERT_NE(a, std::string::npos);
            src.erase(a, src.find('\n', a) + 1 - a);
            const size_t b = src.find("[DevUserAuthentication]");
            ASSERT_NE(b, std::string::npos);
            src.erase(b, src.find("\n\n", b) + 2 - b);
        }));
    r = Print(AppDevMode(600, 600, 1), 1);
    PdSetDriverDir(PD_BIN_DIR);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    EXPECT_FALSE(HasPjl(r, "@PJL SET USERAUTH=OFF")) << r.listing;
    EXPECT_NE(PjlText(r).find("@PJL SET USERID="), std::string::npos) << PjlText(r);
}

// Without a "Trailer" group in the command file the job ends with the
// session's end: no PJL follows the stream.
TEST_F(RenderJobs, WithoutATrailerGroupNothingFollowsTheSession)
{
    ASSERT_NO_FATAL_FAILURE(UseEditedDescription("notrailer", "pdcmdset.zpds", "pdcmdset.zpds", [](std::string &src) {
        size_t a = src.find("group Trailer");
        ASSERT_NE(a, std::string::npos);
        size_t b = src.find("\n\n", a);
        src.erase(a, (b == std::string::npos ? src.size() : b + 1) - a);
    }));
    // The module of that folder drives the job.
    std::vector<uint8_t> job;
    xlcheck::Result r = Print(AppDevMode(600, 600, 1), 1, &job);
    PdSetDriverDir(PD_BIN_DIR);
    EXPECT_EQ(r.pages, 1);
    EXPECT_TRUE(HasPjl(r, "@PJL ENTER LANGUAGE=PCLXL"));   // the header is there
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(job.back(), 0x42);                            // EndSession is the last byte
    EXPECT_EQ(CountOps(r, "CloseDataSource"), 1);
}

// A job that cannot be stored or written fails: DrvEndDoc answers FALSE,
// the spooler's job is cancelled, and nothing of it is printed.
TEST_F(RenderJobs, AJobThatCannotBeStoredOrWrittenFails)
{
    struct Row {
        const char *name;
        bool longTemp;
        SIZE_T failAfter;
    };
    for (const Row &row : {Row{"temporary folder of 247 characters", true, (SIZE_T)-1},
                           Row{"WritePrinter fails", false, 100}}) {
        SCOPED_TRACE(row.name);
        std::u16string temp = u"C:\\Windows\\Temp\\" + std::u16string(230, u't');
        if (row.longTemp)
            PdSetTempPath((LPCWSTR)temp.c_str());
        Device d;
        ASSERT_NO_FATAL_FAILURE(
            Open(d, hPrinter, WithOem(AppDevMode(600, 600, 1), [&](OEMDEV &o) { o.bStopBlankPaper = row.longTemp; })));
        PdSetWritePrinterFailAfter(row.failAfter);
        auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
        auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
        EXPECT_FALSE(start(d.so) && send(d.so));
        SetLastError(0);
        EXPECT_FALSE(Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(d.so, 0));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
        PdSetWritePrinterFailAfter((SIZE_T)-1);
        PdSetTempPath(nullptr);
        BYTE info[4096];
        DWORD need = 0;
        ASSERT_TRUE(GetJobW(d.printer, d.jobId, 1, info, sizeof info, &need));
        EXPECT_TRUE(((JOB_INFO_1W *)info)->Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED));
        EndDocPrinter(d.printer);
        EngUnlockSurface(d.so);
        Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(d.pdev);
        Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(d.pdev);
        PdEngDeleteDevice(d.hdev);
    }
}

// ---- N-up sheets in a direct job ---------------------------------------------------------

namespace {

std::vector<BYTE> NupDevMode(BYTE nup, BYTE orientation = 1)
{
    return WithOem(AppDevMode(600, 600, orientation), [&](OEMDEV &o) {
        o.bNup = 1;
        o.nNup = nup;
    });
}

// The operators of each page, BeginPage to EndPage.
std::vector<std::vector<const xlcheck::Op *>> Sheets(const xlcheck::Result &r)
{
    std::vector<std::vector<const xlcheck::Op *>> sheets;
    bool open = false;
    for (const xlcheck::Op &op : r.ops) {
        if (op.name == "BeginPage") {
            sheets.emplace_back();
            open = true;
        }
        if (open)
            sheets.back().push_back(&op);
        if (op.name == "EndPage")
            open = false;
    }
    return sheets;
}

int CountIn(const std::vector<const xlcheck::Op *> &ops, const std::string &name)
{
    int n = 0;
    for (const xlcheck::Op *op : ops)
        n += op->name == name;
    return n;
}

}  // namespace

// Pages fill the cells of a sheet: the sheet ends when its cells are full
// or the document ends, each cell is put in place by the page operators.
TEST_F(RenderJobs, NupPagesFillTheCellsOfASheet)
{
    struct Row {
        const char *name;
        BYTE nup;
        int pages;
        int sheets;
        int cellsOnFirst;
    };
    for (const Row &row : {Row{"2-up x 3 pages", OEMDEV_NUP_2UP, 3, 2, 2}, Row{"4-up x 5 pages", 2, 5, 2, 4},
                           Row{"6-up x 6 pages", OEMDEV_NUP_6UP, 6, 1, 6}}) {
        SCOPED_TRACE(row.name);
        xlcheck::Result r = Print(NupDevMode(row.nup), row.pages);
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        EXPECT_EQ(CountOps(r, "EndPage"), row.sheets);
        auto sheets = Sheets(r);
        ASSERT_EQ((int)sheets.size(), row.sheets);
        // Each cell after the sheet's first starts from the default page
        // coordinates; every cell has its origin and its scale.
        EXPECT_EQ(CountIn(sheets[0], "SetPageDefaultCTM"), row.cellsOnFirst - 1);
        EXPECT_GE(CountIn(sheets[0], "SetPageOrigin"), row.cellsOnFirst);
        EXPECT_GE(CountIn(sheets[0], "SetPageScale"), row.cellsOnFirst);
    }
}

// The cells of a 2-up sheet lie side by side on a landscape sheet: two
// different origins, a reduced scale, a landscape BeginPage.
TEST_F(RenderJobs, TwoUpCellsHaveTheirOwnOriginsOnALandscapeSheet)
{
    xlcheck::Result r = Print(NupDevMode(OEMDEV_NUP_2UP), 2);
    ASSERT_TRUE(r.errors.empty()) << r.listing;
    auto sheets = Sheets(r);
    ASSERT_EQ(sheets.size(), 1u);
    const xlcheck::Attr *orient = sheets[0][0]->find(0x28);
    ASSERT_NE(orient, nullptr);
    EXPECT_EQ(orient->v.integer(0), 1);   // landscape
    std::vector<std::pair<int64_t, int64_t>> origins;
    int reduced = 0;
    for (const xlcheck::Op *op : sheets[0])
        if (op->name == "SetPageOrigin") {
            const xlcheck::Attr *a = op->find(0x2A);
            ASSERT_NE(a, nullptr);
            origins.emplace_back(a->v.integer(0), a->v.integer(1));
        } else if (op->name == "SetPageScale") {
            const xlcheck::Attr *a = op->find(0x2B);
            ASSERT_NE(a, nullptr) << r.listing;
            reduced += a->v.integer(0) == 0;   // below 100 %
        }
    EXPECT_GE(reduced, 2) << r.listing;
    ASSERT_GE(origins.size(), 2u);
    EXPECT_NE(origins.front(), origins.back()) << r.listing;
}

// A paper change in the middle of a 4-up sheet ends it after its two
// cells; the pages after it begin a sheet of their own.
TEST_F(RenderJobs, APaperChangeEndsAFourUpSheet)
{
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter, NupDevMode(2)));
    auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
    auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(start(d.so));
        ASSERT_TRUE(send(d.so));
    }
    std::vector<BYTE> letter = WithOem(NupDevMode(2), [](OEMDEV &o) { o.nPaperSize = 1; });
    ((OEMDEVMODE *)letter.data())->dmPublic.dmPaperSize = 1;
    ((OEMDEVMODE *)letter.data())->dmPublic.dmFields |= DM_PAPERSIZE;
    ASSERT_NO_FATAL_FAILURE(ResetTo(d, letter));
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(start(d.so));
        ASSERT_TRUE(send(d.so));
    }
    Close(d);
    xlcheck::Result r = CheckedJob(d.jobId);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    auto sheets = Sheets(r);
    ASSERT_EQ(sheets.size(), 2u) << r.listing;
    EXPECT_EQ(CountIn(sheets[0], "SetPageDefaultCTM"), 1);   // two cells
    EXPECT_EQ(CountIn(sheets[1], "SetPageDefaultCTM"), 2);   // three cells
}

// ---- replay of captured jobs -----------------------------------------------------------

class RenderReplay : public RenderJobs {
protected:
    // A document whose page k (from 1) carries k filled rectangles, so the
    // pages can be told apart in the job; `onPage` runs at the start of
    // each page (with k) before its rectangles.
    xlcheck::Result PrintMarked(const std::vector<BYTE> &dm, int pages,
                                const std::function<void(Device &, int)> &onPage = nullptr)
    {
        Device d;
        Open(d, hPrinter, dm);
        if (HasFatalFailure())
            return {};
        for (int i = 1; i <= pages; i++) {
            EXPECT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
            if (onPage)
                onPage(d, i);
            MarkPage(d, i);
            EXPECT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
        }
        Close(d);
        return CheckedJob(d.jobId);
    }

    // The k filled rectangles of page k on the open page.
    void MarkPage(Device &d, int k)
    {
        BRUSHOBJ *brush = PdBrushCreateSolid(d.so, 0x3366CC, 0x3366CC);
        for (int i = 0; i < k; i++) {
            RECTL rc = {100 + 40 * i, 100, 130 + 40 * i, 160};
            EXPECT_TRUE(Fn<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(d.so, nullptr, nullptr, nullptr, nullptr, &rc, nullptr,
                                                            nullptr, brush, nullptr, 0xF0F0));
        }
        PdBrushFree(brush);
    }

    // The marks of each cell of each side: cells are split where the page
    // coordinates are set back to the default.
    static std::vector<std::vector<int>> CellMarks(const xlcheck::Result &r)
    {
        std::vector<std::vector<int>> sides;
        for (const auto &sheet : Sheets(r)) {
            std::vector<int> cells(1, 0);
            for (const xlcheck::Op *op : sheet) {
                if (op->name == "SetPageDefaultCTM")
                    cells.push_back(0);
                else if (op->name == "Rectangle")
                    ++cells.back();
            }
            sides.push_back(cells);
        }
        return sides;
    }
};

// A six-page booklet the driver composes is padded to eight pages and
// imposed: 8, 1 / 2, 7 on the first sheet, 6, 3 / 4, 5 on the second.
TEST_F(RenderReplay, ASixPageBookletIsImposedOnTwoSheets)
{
    xlcheck::Result r = PrintMarked(WithOem(AppDevMode(600, 600, 1), [](OEMDEV &o) { o.nDuplex = OEMDEV_DUPLEX_BOOKLET; }), 6);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    const std::vector<std::vector<int>> want = {{0, 1}, {2, 0}, {6, 3}, {4, 5}};
    EXPECT_EQ(CellMarks(r), want) << r.listing;
}

// A 2 x 2 poster: the page is defined once as a stream, printed on four
// sheets, then removed.
TEST_F(RenderReplay, ATwoByTwoPosterTilesOnePageOverFourSheets)
{
    xlcheck::Result r = PrintMarked(WithOem(AppDevMode(600, 600, 1), [](OEMDEV &o) {
                                        o.bNup = 1;
                                        o.nNup = OEMDEV_NUP_POSTER_FIRST;
                                    }),
                                    1);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    EXPECT_EQ(CountOps(r, "BeginPage"), 4);
    EXPECT_EQ(CountOps(r, "EndPage"), 4);
    EXPECT_EQ(CountOps(r, "BeginStream"), 1);
    EXPECT_EQ(CountOps(r, "ExecStream"), 4);
    EXPECT_EQ(CountOps(r, "RemoveStream"), 1);
    EXPECT_NE(r.listing.find("P1"), std::string::npos) << r.listing;
}

// A captured N-up job (blank-page skip makes it one) fills its sheets as a
// direct one does; the blank page leaves no cell.
TEST_F(RenderReplay, ACapturedFourUpJobFillsItsSheets)
{
    xlcheck::Result r = PrintMarked(WithOem(AppDevMode(600, 600, 1), [](OEMDEV &o) {
                                        o.bNup = 1;
                                        o.nNup = 2;
                                        o.bStopBlankPaper = 1;
                                    }),
                                    5);
    EXPECT_TRUE(r.errors.empty()) << r.listing;
    const std::vector<std::vector<int>> want = {{1, 2, 3, 4}, {5}};
    EXPECT_EQ(CellMarks(r), want) << r.listing;
}

// The dotted frame of a poster's page area on every tile: after the tile,
// from the default page coordinates moved to the area's corner, a black
// dotted pen without a brush draws the area's rectangle.  A4 at 600 dpi:
// the printable area of 4,762 x 6,818 dots at (99, 99).  Off, no tile has
// it.
TEST_F(RenderReplay, ThePosterMarginLineFramesEveryTile)
{
    struct Row {
        const char *name;
        BYTE line, colorMode;
        int64_t colorSpace;   // of the frame: 1 grey, 2 RGB
    };
    for (const Row &row : {Row{"off", 0, 0, 0}, Row{"colour", 1, 0, 2}, Row{"grey", 1, OEMDEV_COLOR_GREY, 1}}) {
        SCOPED_TRACE(row.name);
        xlcheck::Result r = PrintMarked(WithOem(AppDevMode(600, 600, 1), [&](OEMDEV &o) {
                                            o.bNup = 1;
                                            o.nNup = OEMDEV_NUP_POSTER_FIRST;
                                            o.nPosterMarginLine = row.line;
                                            o.nColorMode = row.colorMode;
                                        }),
                                        1);
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        auto sheets = Sheets(r);
        ASSERT_EQ(sheets.size(), 4u);
        for (size_t s = 0; s < sheets.size(); s++) {
            SCOPED_TRACE(s);
            const auto &ops = sheets[s];
            // The frame follows the tile's stream and its own graphics state.
            size_t at = 0;
            while (at < ops.size() && ops[at]->name != "SetLineDash")
                ++at;
            if (!row.line) {
                EXPECT_EQ(at, ops.size()) << r.listing;
                EXPECT_EQ(CountIn(ops, "Rectangle"), 0);
                continue;
            }
            ASSERT_LT(at, ops.size()) << r.listing;
            size_t push = at, exec = 0;
            while (push > 0 && ops[push]->name != "PushGS")
                --push;
            for (size_t i = 0; i < push; i++)
                if (ops[i]->name == "ExecStream")
                    exec = i;
            EXPECT_GT(exec, 0u);
            // The fill mode is the default one here: it is written only when
            // the encoder does not know it so.
            std::vector<const xlcheck::Op *> frame;
            for (size_t i = push; i < ops.size() && frame.size() < 10; i++) {
                if (ops[i]->name == "SetFillMode") {
                    const xlcheck::Attr *fill = ops[i]->find(XLA_FillMode);
                    ASSERT_NE(fill, nullptr);
                    EXPECT_EQ(fill->v.integer(0), 0);
                    continue;
                }
                frame.push_back(ops[i]);
            }
            std::vector<std::string> names;
            for (const xlcheck::Op *op : frame)
                names.push_back(op->name);
            EXPECT_EQ(names, (std::vector<std::string>{"PushGS", "SetPageDefaultCTM", "SetPageOrigin", "SetColorSpace",
                                                       "SetPenSource", "SetLineDash", "SetBrushSource", "Rectangle",
                                                       "PaintPath", "PopGS"}))
                << r.listing;
            ASSERT_EQ(frame.size(), 10u);
            const xlcheck::Attr *origin = frame[2]->find(XLA_PageOrigin);
            ASSERT_NE(origin, nullptr);
            EXPECT_EQ(origin->v.i, (std::vector<int64_t>{99, 99}));
            const xlcheck::Attr *space = frame[3]->find(XLA_ColorSpace);
            ASSERT_NE(space, nullptr);
            EXPECT_EQ(space->v.integer(0), row.colorSpace);
            const xlcheck::Attr *dash = frame[5]->find(XLA_LineDashStyle);
            ASSERT_NE(dash, nullptr) << r.listing;
            EXPECT_EQ(dash->v.i, (std::vector<int64_t>{15, 30}));   // dots at 600 dpi
            const xlcheck::Attr *box = frame[7]->find(XLA_BoundingBox);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->v.i, (std::vector<int64_t>{0, 0, 4761, 6817}));
            int painted = 0;
            for (const xlcheck::Paint &p : r.paints)
                if (p.offset == frame[7]->offset) {
                    ++painted;
                    EXPECT_EQ(p.brush.kind, xlcheck::Source::Null);
                    EXPECT_EQ(p.pen.color, std::vector<uint8_t>(row.colorSpace == 1 ? 1 : 3, 0));
                }
            EXPECT_EQ(painted, 1);
        }
    }
}

namespace {

// An attribute of each side's BeginPage, -1 where it is not written (the
// tray is written only when it changes).
std::vector<int64_t> SideAttr(const xlcheck::Result &r, uint8_t attr)
{
    std::vector<int64_t> v;
    for (const xlcheck::Op &op : r.ops)
        if (op.name == "BeginPage") {
            const xlcheck::Attr *a = op.find(attr);
            v.push_back(a ? a->v.integer(0) : -1);
        }
    return v;
}

}  // namespace

// A six-page booklet with the covers the driver composes: the cover sheet
// comes first, from the cover tray, with the front cover page in the right
// cell of its outer side and the back cover page in the left one (a page
// taken for a cover leaves the body), its back side turned over as every
// back side of the booklet; the body is imposed after it, padded to whole
// sheets, from the pages' own tray.  Mode 1 gives a cover sheet
// with nothing printed on it.
TEST_F(RenderReplay, TheDriversCoverSheetOfABookletComesFirst)
{
    ASSERT_NO_FATAL_FAILURE(
        UseEditedDescription("drivercovers", "pddevdep/pddevdep.zpds", "pddevdep/features.zpds", [](std::string &src) {
            for (const char *key : {"FCoverPrint = ", "BCoverPrint = "}) {
                size_t a = src.find(std::string(key) + "Device");
                ASSERT_NE(a, std::string::npos) << key;
                src.replace(a + strlen(key), 6, "Driver");
            }
        }));
    struct Row {
        const char *name;
        BYTE frontMode, backMode;   // 0: no cover
        std::vector<std::vector<int>> marks;
        std::vector<int64_t> sources;   // Tray 2 is MediaSource 5, Tray 3 7, automatic 1
    };
    const Row rows[] = {
        {"front cover page", 2, 0, {{0, 1}, {0, 0}, {0, 2}, {3, 0}, {0, 4}, {5, 6}}, {5, -1, 1, -1, -1, -1}},
        {"two front cover pages and a back cover page", 3, 2, {{6, 1}, {2, 0}, {0, 3}, {4, 5}}, {5, -1, 1, -1}},
        {"front cover page and two back cover pages", 2, 3, {{6, 1}, {0, 5}, {0, 2}, {3, 4}}, {5, -1, 1, -1}},
        {"back cover page only, from the back cover tray", 0, 2, {{6, 0}, {0, 0}, {0, 1}, {2, 0}, {0, 3}, {4, 5}},
         {7, -1, 1, -1, -1, -1}},
        {"blank front cover", 1, 0, {{0, 0}, {0, 0}, {0, 1}, {2, 0}, {6, 3}, {4, 5}}, {5, -1, 1, -1, -1, -1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        xlcheck::Result r = PrintMarked(WithOem(AppDevMode(600, 600, 1), [&](OEMDEV &o) {
                                            o.nDuplex = OEMDEV_DUPLEX_BOOKLET;
                                            o.bFrontCover = row.frontMode != 0;
                                            o.nFrontCoverMode = row.frontMode;
                                            o.nFrontCoverTray = 258;
                                            o.bBackCover = row.backMode != 0;
                                            o.nBackCoverMode = row.backMode;
                                            o.nBackCoverTray = 259;
                                        }),
                                        6);
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        EXPECT_EQ(CellMarks(r), row.marks) << r.listing;
        EXPECT_EQ(SideAttr(r, XLA_MediaSource), row.sources) << r.listing;
        // Every sheet, the cover sheet among them, is landscape with its
        // back side turned over (reversed landscape).
        std::vector<int64_t> turns;
        for (size_t i = 0; i < row.marks.size(); i++)
            turns.push_back(i % 2 ? 3 : 1);
        EXPECT_EQ(SideAttr(r, XLA_Orientation), turns) << r.listing;
    }
}

namespace {

// How often each side runs the tab stream.
std::vector<int> TabRuns(const xlcheck::Result &r)
{
    std::vector<int> v;
    for (const auto &sheet : Sheets(r)) {
        int n = 0;
        for (const xlcheck::Op *op : sheet)
            if (op->name == "ExecStream")
                if (const xlcheck::Attr *a = op->find(XLA_StreamName))
                    n += a->v.i == std::vector<int64_t>{'T', 'A', 'B', 'P', 'R', 'O', 'C'};
        v.push_back(n);
    }
    return v;
}

}  // namespace

// Tab sheets in a captured 4-up job of six pages (sheets of pages 1-4 and
// 5-6): the tab mark of a sheet's first page decides the sheet's tab step,
// whatever the marks of its other pages.  Mark 1 runs the tab stream on
// the sheet before it ends; mark 0 follows the sheet with a tab sheet of
// its own.  A mark can be given to a page already captured by its index.
TEST_F(RenderReplay, TheTabMarkOfASheetsFirstPageDecidesItsTabStep)
{
    struct Mark {
        int atPage;      // sent while this page (from 1) is drawn
        DWORD index;     // of the page marked; kCurrent for the page drawn
        BYTE mark;
    };
    const DWORD kCurrent = 0xFFFFFFFFu;
    struct Row {
        const char *name;
        std::vector<Mark> marks;
        std::vector<std::vector<int>> cells;
        std::vector<int> tabRuns;
    };
    const std::vector<std::vector<int>> twoSheets = {{1, 2, 3, 4}, {5, 6}};
    const Row rows[] = {
        {"none", {}, twoSheets, {0, 0}},
        {"first page, on the sheet", {{1, kCurrent, 1}}, twoSheets, {1, 0}},
        {"second page only", {{2, kCurrent, 1}, {2, kCurrent, 0}}, twoSheets, {0, 0}},
        {"fifth page, a tab sheet after", {{5, kCurrent, 0}}, {{1, 2, 3, 4}, {5, 6}, {0}}, {0, 0, 1}},
        {"both kinds", {{1, kCurrent, 0}, {5, kCurrent, 1}}, {{1, 2, 3, 4}, {0}, {5, 6}}, {0, 1, 1}},
        {"first page marked by its index later", {{3, 0, 1}}, twoSheets, {1, 0}},
        {"an index beyond the captured pages marks the page drawn", {{5, 7, 1}}, twoSheets, {0, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto esc = Fn<PFN_DrvEscape>(INDEX_DrvEscape);
        xlcheck::Result r = PrintMarked(WithOem(AppDevMode(600, 600, 1), [](OEMDEV &o) {
                                            o.bNup = 1;
                                            o.nNup = 2;
                                            o.bStopBlankPaper = 1;
                                        }),
                                        6, [&](Device &d, int page) {
                                            if (page == 1) {
                                                // The tab sheet's drawing becomes the tab stream.
                                                ASSERT_EQ(esc(d.so, XLESC_BEGINTABCAPTURE, 0, nullptr, 0, nullptr), 1u);
                                                ASSERT_EQ(esc(d.so, XLESC_SETCLIPTOPAGE, 0, nullptr, 0, nullptr), 1u);
                                                ASSERT_EQ(esc(d.so, XLESC_ENDTABCAPTURE, 0, nullptr, 0, nullptr), 1u);
                                            }
                                            for (const Mark &m : row.marks)
                                                if (m.atPage == page) {
                                                    BYTE in[XLESC_PAGESNAPFLAG_SIZE];
                                                    memcpy(in, &m.index, 4);
                                                    in[4] = m.mark;
                                                    EXPECT_EQ(esc(d.so, XLESC_SETPAGESNAPFLAG, sizeof in, in, 0, nullptr), 1u);
                                                }
                                        });
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        EXPECT_EQ(CellMarks(r), row.cells) << r.listing;
        EXPECT_EQ(TabRuns(r), row.tabRuns) << r.listing;
    }
}

namespace {

// The page setup of the second cell of a side: the origins, rotations and
// scales after the page coordinates are first set back, as "Origin x,y",
// "Rotation a" and "Scale millionths".
std::vector<std::string> SecondCellSetup(const xlcheck::Result &r, size_t side = 0)
{
    std::vector<std::string> v;
    auto sheets = Sheets(r);
    if (sheets.size() <= side)
        return v;
    bool in = false;
    for (const xlcheck::Op *op : sheets[side]) {
        if (op->name == "SetPageDefaultCTM") {
            if (in)
                break;
            in = true;
            continue;
        }
        if (!in)
            continue;
        if (op->name == "SetPageOrigin") {
            const xlcheck::Attr *a = op->find(XLA_PageOrigin);
            v.push_back(a ? "Origin " + std::to_string(a->v.integer(0)) + "," + std::to_string(a->v.integer(1)) : "?");
        } else if (op->name == "SetPageRotation") {
            const xlcheck::Attr *a = op->find(XLA_PageAngle);
            v.push_back(a ? "Rotation " + std::to_string(a->v.integer(0)) : "?");
        } else if (op->name == "SetPageScale") {
            const xlcheck::Attr *a = op->find(XLA_PageScale);
            v.push_back(a ? "Scale " + std::to_string(std::llround(a->v.at(0) * 1e6)) : "?");
        } else {
            break;
        }
    }
    return v;
}

}  // namespace

// A page whose settings differ from the first page of its 4-up sheet (the
// application reset its DC between them) is turned in its cell, in a
// captured job as in a direct one.  A4 portrait sheet at 600 dpi: cells of
// 2,381 x 3,409 dots from (99, 99); a portrait page at 480,000 millionths
// (2,381 / 4,960, the narrower fit) is 2,285 x 3,272 dots, centred at 48,
// 68 in its cell; a landscape page at 339,300 (2,381 / 7,016) is 2,313 x
// 1,615 dots, centred at 34, 897.  The second cell lies at 2,480 across.
TEST_F(RenderReplay, APageTurnedInItsCellInACapturedJobAsInADirectOne)
{
    struct Row {
        const char *name;
        BYTE binding;              // of both pages
        BYTE orientation, rotate180;   // of the second page
        std::vector<std::string> want;
    };
    const Row rows[] = {
        {"rotated 180", 0, 1, 1, {"Scale 1000000", "Origin 2528,167", "Origin 2285,3272", "Rotation 180", "Scale 480000"}},
        {"landscape, bound on the long left edge: right turn", 0, 2, 0,
         {"Scale 1000000", "Origin 2514,996", "Origin 0,1615", "Rotation 90", "Scale 339300"}},
        {"landscape, bound on the long right edge: left turn", 1, 2, 0,
         {"Scale 1000000", "Origin 2514,996", "Origin 2313,0", "Rotation -90", "Scale 339300"}},
        {"landscape and rotated 180: right turn, then the turned sizes", 0, 2, 1,
         {"Scale 1000000", "Origin 2514,996", "Origin 0,1615", "Rotation 90", "Origin 1615,2313", "Rotation 180",
          "Scale 339300"}},
    };
    auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
    auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
    for (const Row &row : rows) {
        for (BYTE captured : {(BYTE)0, (BYTE)1}) {
            SCOPED_TRACE(std::string(row.name) + (captured ? ", captured" : ", direct"));
            auto settings = [&](BYTE orientation, BYTE rotate180) {
                return WithOem(NupDevMode(2, orientation), [&](OEMDEV &o) {
                    o.nBinding = row.binding;
                    o.bRotate180 = rotate180;
                    o.bStopBlankPaper = captured;
                });
            };
            Device d;
            ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter, settings(1, 0)));
            ASSERT_TRUE(start(d.so));
            MarkPage(d, 1);
            ASSERT_TRUE(send(d.so));
            ASSERT_NO_FATAL_FAILURE(ResetTo(d, settings(row.orientation, row.rotate180)));
            ASSERT_TRUE(start(d.so));
            MarkPage(d, 2);
            ASSERT_TRUE(send(d.so));
            Close(d);
            xlcheck::Result r = CheckedJob(d.jobId);
            EXPECT_EQ(CountOps(r, "BeginPage"), 1) << r.listing;
            EXPECT_EQ(SecondCellSetup(r), row.want) << r.listing;
        }
    }
}

// The booklet's cells too take each page's own settings: pages 3 and 4 of a
// four-page booklet, after a reset of the DC, are turned by 180 degrees,
// and each shares a side with a page that is not (imposed as 4, 1 / 2, 3).
// Landscape A4 sheet at 600 dpi: cells of 3,409 x 4,762 dots from (99,
// 99); the page at 678,700 millionths is 3,231 x 4,627 dots, centred at
// 89, 67 in its cell.
TEST_F(RenderReplay, ABookletPageIsPlacedWithItsOwnSettings)
{
    auto start = Fn<PFN_DrvStartPage>(INDEX_DrvStartPage);
    auto send = Fn<PFN_DrvSendPage>(INDEX_DrvSendPage);
    auto settings = [](BYTE orientation, BYTE rotate180) {
        return WithOem(AppDevMode(600, 600, orientation), [&](OEMDEV &o) {
            o.nDuplex = OEMDEV_DUPLEX_BOOKLET;
            o.bRotate180 = rotate180;
        });
    };
    Device d;
    ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter, settings(1, 0)));
    for (int k = 1; k <= 4; k++) {
        // The later pages stay portrait, as the first ones: they lie in
        // their cells as those do, only turned half round.
        if (k == 3) {
            ASSERT_NO_FATAL_FAILURE(ResetTo(d, settings(1, 1)));
        }
        ASSERT_TRUE(start(d.so));
        MarkPage(d, k);
        ASSERT_TRUE(send(d.so));
    }
    Close(d);
    xlcheck::Result r = CheckedJob(d.jobId);
    const std::vector<std::vector<int>> marks = {{4, 1}, {2, 3}};
    EXPECT_EQ(CellMarks(r), marks) << r.listing;
    for (size_t side = 0; side < 2; side++) {
        SCOPED_TRACE(side);
        EXPECT_EQ(SecondCellSetup(r, side), (std::vector<std::string>{"Scale 1000000", "Origin 3597,166",
                                                                        "Origin 3231,4627", "Rotation 180",
                                                                        "Scale 678700"}))
            << r.listing;
    }
}

namespace {

// The page operators of a job, first BeginPage to last EndPage, as listed.
std::string PageListing(const xlcheck::Result &r)
{
    const size_t a = r.listing.find("BeginPage"), b = r.listing.rfind("EndPage");
    return a == std::string::npos || b == std::string::npos ? std::string() : r.listing.substr(a, b - a);
}

}  // namespace

// A reset of the DC to the same settings in the middle of an N-up or
// booklet job changes nothing on the sheets: the cells keep the sheet the
// job began with, in direct and in captured jobs.
TEST_F(RenderReplay, AResetToTheSameSettingsMidJobLeavesTheSheetsAsTheyWere)
{
    struct Row {
        const char *name;
        std::vector<BYTE> dm;
        int pages;
    };
    const Row rows[] = {
        {"2-up", NupDevMode(OEMDEV_NUP_2UP), 4},
        {"6-up", NupDevMode(OEMDEV_NUP_6UP), 8},
        {"2-up landscape", NupDevMode(OEMDEV_NUP_2UP, 2), 3},
        {"2-up captured", WithOem(NupDevMode(OEMDEV_NUP_2UP), [](OEMDEV &o) { o.bStopBlankPaper = 1; }), 4},
        {"booklet", WithOem(AppDevMode(600, 600, 1), [](OEMDEV &o) { o.nDuplex = OEMDEV_DUPLEX_BOOKLET; }), 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const xlcheck::Result plain = PrintMarked(row.dm, row.pages);
        ASSERT_TRUE(plain.errors.empty()) << plain.listing;
        ASSERT_FALSE(PageListing(plain).empty()) << plain.listing;
        for (int after : {1, 2}) {
            SCOPED_TRACE("reset after page " + std::to_string(after));
            Device d;
            ASSERT_NO_FATAL_FAILURE(Open(d, hPrinter, row.dm));
            for (int k = 1; k <= row.pages; k++) {
                if (k == after + 1) {
                    ASSERT_NO_FATAL_FAILURE(ResetTo(d, row.dm));
                }
                ASSERT_TRUE(Fn<PFN_DrvStartPage>(INDEX_DrvStartPage)(d.so));
                MarkPage(d, k);
                ASSERT_TRUE(Fn<PFN_DrvSendPage>(INDEX_DrvSendPage)(d.so));
            }
            Close(d);
            const xlcheck::Result reset = CheckedJob(d.jobId);
            EXPECT_TRUE(reset.errors.empty()) << reset.listing;
            EXPECT_EQ(PageListing(reset), PageListing(plain));
        }
    }
}
