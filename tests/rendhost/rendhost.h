// The printing host in miniature that the renderer's tests share:
// PDXLREND.DLL loaded by file name from the driver folder, its function
// table, a PDEV of the sample printer on an engine device, one document
// with its spooler job, and the job read back as PCL XL.
#pragma once
#include "pdbase.h"
#include "pdddi.h"
#include "devmode/oemdev.h"
#include "devmode/devdmode.h"
#include "xlpdev.h"
#include "pdplat/testapi.h"
#include "xlcheck.h"

#include <gtest/gtest.h>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

namespace {

const WCHAR kDriverDll[] = WSTR("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDXLREND.DLL");

typedef ULONG(APIENTRY *PFN_QUERYTABLE)(DRVFN *, ULONG);

// The handlers of the table by index.
struct Table {
    DRVFN fn[32];
    PFN get(ULONG index) const
    {
        for (const DRVFN &f : fn)
            if (f.iFunc == index)
                return f.pfn;
        return nullptr;
    }
};

// The application's DEVMODE of the sample driver: the settings template at
// the given resolution and orientation.
std::vector<BYTE> AppDevMode(SHORT resoH, SHORT resoV, BYTE orientation)
{
    std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    BuildOEMDevTemplate(&dm->oem);
    dm->oem.nResoH = resoH;
    dm->oem.nResoV = resoV;
    dm->oem.nResoHV = 848;
    dm->oem.nOrientation = orientation;
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    return buf;
}

class RenderHost : public ::testing::Test {
protected:
    HMODULE dll = nullptr;
    Table t = {};
    HANDLE hPrinter = nullptr;

    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        PdRegistryReset();
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(WSTR("XL Sample"), WSTR("USB001"), WSTR("PCL XL Driver"), TRUE));
        ASSERT_TRUE(OpenPrinterW((LPWSTR)WSTR("XL Sample"), &hPrinter, nullptr));
        dll = LoadLibraryW(kDriverDll);
        ASSERT_NE(dll, nullptr) << GetLastError();
        auto query = (PFN_QUERYTABLE)(void *)GetProcAddress(dll, "QueryFunctionTblPtr");
        ASSERT_NE(query, nullptr);
        ASSERT_EQ(query(t.fn, 32), 32u);
    }
    void TearDown() override
    {
        if (hPrinter)
            ClosePrinter(hPrinter);
        if (dll)
            FreeLibrary(dll);
        PdSetDriverDir(PD_BIN_DIR);
        PdSpoolReset();
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    }

    template <class F> F Fn(ULONG index) { return (F)(void *)t.get(index); }

    // A PDEV of the printer for an application DEVMODE; GDIINFO and DEVINFO
    // as the engine receives them.
    DHPDEV Enable(const std::vector<BYTE> &dm, GDIINFO *gi, DEVINFO *di, HDEV hdev = nullptr,
                  HANDLE printer = nullptr)
    {
        memset(gi, 0, sizeof *gi);
        memset(di, 0, sizeof *di);
        HSURF patterns[HS_DDI_MAX] = {(HSURF)1, (HSURF)1, (HSURF)1, (HSURF)1, (HSURF)1, (HSURF)1};
        DHPDEV p = Fn<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
            (DEVMODEW *)dm.data(), (LPWSTR)WSTR("USB001"), HS_DDI_MAX, patterns, sizeof *gi, (ULONG *)gi, sizeof *di,
            di, hdev, (LPWSTR)WSTR("XL Sample"), printer ? printer : hPrinter);
        if (p) {
            for (HSURF h : patterns)
                EXPECT_EQ(h, nullptr);
        }
        return p;
    }

    // One document of one page on a PDEV with its surface; the job's bytes.
    struct Device {
        HDEV hdev = nullptr;
        DHPDEV pdev = nullptr;
        HSURF hsurf = nullptr;
        SURFOBJ *so = nullptr;
        DWORD jobId = 0;
        HANDLE printer = nullptr;
    };
    void Open(Device &d, HANDLE printer, const std::vector<BYTE> &dm = AppDevMode(600, 600, 1))
    {
        d.printer = printer;
        d.hdev = PdEngCreateDevice(t.fn, 32);
        ASSERT_NE(d.hdev, nullptr);
        GDIINFO gi;
        DEVINFO di;
        d.pdev = Enable(dm, &gi, &di, d.hdev, printer);
        ASSERT_NE(d.pdev, nullptr) << GetLastError();
        ASSERT_TRUE(PdEngSetDevicePdev(d.hdev, d.pdev, di.hpalDefault, &gi));
        Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(d.pdev, d.hdev);
        d.hsurf = Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(d.pdev);
        ASSERT_NE(d.hsurf, nullptr);
        EXPECT_EQ(PdEngSurfaceHooks(d.hsurf), 0x225FBu);
        EXPECT_FALSE(PdEngSurfaceIsBanding(d.hsurf));
        d.so = EngLockSurface(d.hsurf);
        ASSERT_NE(d.so, nullptr);
        EXPECT_EQ(d.so->dhpdev, d.pdev);
        DOC_INFO_1W doc = {};
        doc.pDocName = (LPWSTR)WSTR("host test");
        d.jobId = StartDocPrinterW(printer, 1, (LPBYTE)&doc);
        ASSERT_NE(d.jobId, 0u);
        ASSERT_TRUE(Fn<PFN_DrvStartDoc>(INDEX_DrvStartDoc)(d.so, (LPWSTR)WSTR("host test\nsecond line"), d.jobId));
    }
    void Close(Device &d)
    {
        EXPECT_TRUE(Fn<PFN_DrvEndDoc>(INDEX_DrvEndDoc)(d.so, 0));
        EndDocPrinter(d.printer);
        EngUnlockSurface(d.so);
        Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(d.pdev);
        Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(d.pdev);
        PdEngDeleteDevice(d.hdev);
    }
    // The document goes on on a new PDEV of these settings, as the engine
    // does when the application resets its DC: the new PDEV on a device of
    // its own takes the job over, the old one is closed, and `d` becomes the
    // new one.  `beforeReset` runs on the old PDEV once the new one is
    // complete.
    void ResetTo(Device &d, const std::vector<BYTE> &dm, const std::function<void()> &beforeReset = nullptr)
    {
        Device n;
        n.printer = d.printer;
        n.jobId = d.jobId;
        n.hdev = PdEngCreateDevice(t.fn, 32);
        GDIINFO gi;
        DEVINFO di;
        n.pdev = Enable(dm, &gi, &di, n.hdev);
        ASSERT_NE(n.pdev, nullptr);
        ASSERT_TRUE(PdEngSetDevicePdev(n.hdev, n.pdev, di.hpalDefault, &gi));
        Fn<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(n.pdev, n.hdev);
        if (beforeReset)
            beforeReset();
        ASSERT_TRUE(Fn<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV)(d.pdev, n.pdev));
        n.hsurf = Fn<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface)(n.pdev);
        ASSERT_NE(n.hsurf, nullptr);
        n.so = EngLockSurface(n.hsurf);
        EngUnlockSurface(d.so);
        Fn<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface)(d.pdev);
        Fn<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(d.pdev);
        PdEngDeleteDevice(d.hdev);
        d = n;
    }

    std::vector<uint8_t> JobBytes(DWORD jobId)
    {
        const BYTE *p = nullptr;
        size_t cb = 0;
        EXPECT_TRUE(PdGetJobBytes(jobId, &p, &cb));
        return std::vector<uint8_t>(p, p + cb);
    }
    // The job read back as PCL XL: its pages, with no error in the stream.
    xlcheck::Result CheckedJob(DWORD jobId)
    {
        std::vector<uint8_t> job = JobBytes(jobId);
        xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size());
        EXPECT_TRUE(r.errors.empty()) << r.listing;
        return r;
    }
};

}  // namespace
