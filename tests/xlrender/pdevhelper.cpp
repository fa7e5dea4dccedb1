// The test PDEV of pdevhelper.h.
#include "pdevhelper.h"
#include "control/ddihandlers.h"
#include "devmode/oemdev.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pdevtest {

namespace {

// The module context of the renderer's code in this program, with the
// built modules' folder (or the description folder a test names) as the
// program's own: the description and the command file are found beside
// it.  Taken by the first open PDEV and given back with the last.
int g_users;
std::string g_descDir;

// Only the step from no users to one does the work; later calls just add to the count. Each call
// needs one GiveEnvironmentBack.
void TakeEnvironment()
{
    if (g_users++)
        return;
    PdSetDriverDir(PD_BIN_DIR);
    // The program name set next lies in this mapped folder, so files looked up beside the program
    // come from the chosen description folder.
    PdMapPath(WSTR("C:\\PdBin"), g_descDir.empty() ? PD_BIN_DIR : g_descDir.c_str());
    PdSetExeName(WSTR("C:\\PdBin\\pdevtest.exe"));
    PdModuleAttach(NULL, 0);
}

void GiveEnvironmentBack()
{
    // Only the last user undoes the setup, detaching the module before its program name and path
    // mapping go.
    if (--g_users)
        return;
    PdModuleDetach();
    PdSetExeName(NULL);
    PdMapPath(WSTR("C:\\PdBin"), nullptr);
}

}  // namespace

// The folder is read when the first PDEV opens, so a change made while one is open waits until all
// are closed. Null goes back to the built modules' folder.
void UseDescriptionFolder(const char *linuxDir)
{
    g_descDir = linuxDir ? linuxDir : "";
}

// Copies the sample description, replacing each line that starts with the "key = " of a change,
// compiles it, and links in the remaining module files. Returns the folder for
// UseDescriptionFolder, or an empty string when the compiler or a link fails.
std::string CompileSampleDescription(const std::string &tmpDir, const std::string &name,
                                     const std::vector<std::string> &changes)
{
    namespace fsys = std::filesystem;
    const fsys::path src = fsys::path(PD_SOURCE_DIR) / "data" / "pddevdep";
    // The process id in the name: test processes run side by side, and one
    // must not remove the folder another still reads.
    const fsys::path dir = fsys::path(tmpDir) / (name + "-" + std::to_string(getpid()));
    // The folders this process made go when it ends.
    struct Made {
        std::vector<fsys::path> dirs;
        pid_t owner = getpid();
        ~Made()
        {
            std::error_code e;
            // A forked child inherits this object; without the check its exit would delete folders
            // the parent still uses.
            if (owner == getpid())
                for (const fsys::path &d : dirs)
                    fsys::remove_all(d, e);
        }
    };
    static Made made;
    if (std::find(made.dirs.begin(), made.dirs.end(), dir) == made.dirs.end())
        made.dirs.push_back(dir);
    std::error_code ec;
    // A second call with the same name starts from an empty folder, with no files left from the
    // first.
    fsys::remove_all(dir, ec);
    fsys::create_directories(dir, ec);
    for (const auto &e : fsys::directory_iterator(src)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ofstream out(dir / e.path().filename(), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            for (const std::string &c : changes) {
                // The key runs through the " = ", so "Foo = 5" gives the six characters "Foo = "
                // and leaves a line "FooBar = 1" alone.
                const std::string key = c.substr(0, c.find(" = ") + 3);
                if (line.compare(0, key.size(), key) == 0)
                    line = c;
            }
            out << line << '\n';
        }
    }
    const std::string cmd = std::string(ZPDC_PATH) + " -o " + (dir / "PDDEVDEP.ZPD").string() + " " +
                            (dir / "pddevdep.zpds").string();
    if (std::system(cmd.c_str()) != 0)
        return std::string();
    // Everything else the modules find beside them comes from the built
    // modules' folder.
    for (const auto &e : fsys::directory_iterator(PD_BIN_DIR)) {
        // Files already there, such as the freshly compiled description, take precedence over the
        // built ones.
        if (!fsys::exists(dir / e.path().filename()))
            fsys::create_symlink(e.path(), dir / e.path().filename(), ec);
        if (ec)
            return std::string();
    }
    return dir.string();
}

// Starts from the driver's template and then pins the settings tests depend on, so that a test's
// edit only has to name what differs.
std::vector<BYTE> DevMode(const std::function<void(OEMDEV &)> &edit)
{
    std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    BuildOEMDevTemplate(&dm->oem);
    OEMDEV &o = dm->oem;
    o.nResoH = o.nResoV = 600;
    o.nOrientation = OEMDEV_ORIENT_PORTRAIT;
    o.nDuplex = OEMDEV_DUPLEX_SIMPLEX;
    o.nScale = 100;
    o.bScaleAuto = 1;
    o.nColorMode = 0;
    o.bStopBlankPaper = 0;
    if (edit)
        edit(o);
    // The checksum comes after the edit because it must cover the final values.
    SetOEMDevChecksum(&o);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    return buf;
}

// Brings up printer, device, PDEV, surface and job in that order, each step needing the one
// before. A failure goes through Close, which releases whatever had been made.
BOOL TestPdev::Open(const std::vector<BYTE> &devMode, LPCWSTR printer)
{
    Close();
    TakeEnvironment();
    // Close does nothing unless this is set, so it is set before the first step that can fail.
    env_ = true;
    taken_ = 0;
    printer_ = (const char16_t *)printer;
    if (!OpenPrinterW((LPWSTR)printer, &hPrinter, nullptr)) {
        if (!PdAddPrinter(printer, WSTR("USB001"), WSTR("PCL XL Driver"), TRUE) ||
            !OpenPrinterW((LPWSTR)printer, &hPrinter, nullptr)) {
            hPrinter = nullptr;
            Close();
            return FALSE;
        }
    }
    DRVFN fn[32];
    QueryFunctionTblPtr(fn, 32);
    hdev = PdEngCreateDevice(fn, 32);
    GDIINFO gi = {};
    DEVINFO di = {};
    DHPDEV d = DrvEnablePDEV((DEVMODEW *)devMode.data(), (LPWSTR)WSTR("USB001"), 0, nullptr, sizeof gi,
                             (ULONG *)&gi, sizeof di, &di, hdev, (LPWSTR)printer, hPrinter);
    if (!d) {
        // The error is saved across Close, whose own calls could overwrite it.
        DWORD err = GetLastError();
        Close();
        SetLastError(err);
        return FALSE;
    }
    pdev = (XLPDEV *)d;
    PdEngSetDevicePdev(hdev, d, di.hpalDefault, &gi);
    DrvCompletePDEV(d, hdev);
    hsurf = DrvEnableSurface(d);
    so = hsurf ? EngLockSurface(hsurf) : nullptr;
    DOC_INFO_1W doc = {};
    doc.pDocName = (LPWSTR)WSTR("test document");
    jobId = so ? StartDocPrinterW(hPrinter, 1, (LPBYTE)&doc) : 0;
    if (!jobId || !DrvStartDoc(so, (LPWSTR)WSTR("test document"), jobId)) {
        DWORD err = GetLastError();
        Close();
        // A failure that left no error code still reports one, so the caller does not see FALSE
        // with error 0.
        SetLastError(err ? err : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

// Replaces the PDEV in the middle of a job. The new one is fully built while the old one still
// lives, and printer, job and read position carry over, so Take continues where it was. If the new
// PDEV cannot be enabled, the old one stays in use.
BOOL TestPdev::ResetTo(const std::vector<BYTE> &devMode, const std::function<void(XLPDEV *, XLPDEV *)> &between)
{
    if (!pdev)
        return FALSE;
    DRVFN fn[32];
    QueryFunctionTblPtr(fn, 32);
    HDEV hdevNew = PdEngCreateDevice(fn, 32);
    GDIINFO gi = {};
    DEVINFO di = {};
    DHPDEV d = DrvEnablePDEV((DEVMODEW *)devMode.data(), (LPWSTR)WSTR("USB001"), 0, nullptr, sizeof gi,
                             (ULONG *)&gi, sizeof di, &di, hdevNew, (LPWSTR)printer_.c_str(), hPrinter);
    if (!d) {
        PdEngDeleteDevice(hdevNew);
        return FALSE;
    }
    PdEngSetDevicePdev(hdevNew, d, di.hpalDefault, &gi);
    DrvCompletePDEV(d, hdevNew);
    const BOOL ok = DrvResetPDEV((DHPDEV)pdev, d);
    HSURF hsurfNew = DrvEnableSurface(d);
    SURFOBJ *soNew = hsurfNew ? EngLockSurface(hsurfNew) : nullptr;
    // This is the last point at which both PDEVs are valid; the old one is torn down right after.
    if (between)
        between(pdev, (XLPDEV *)d);
    if (so)
        EngUnlockSurface(so);
    if (hsurf)
        DrvDisableSurface((DHPDEV)pdev);
    DrvDisablePDEV((DHPDEV)pdev);
    PdEngDeleteDevice(hdev);
    pdev = (XLPDEV *)d;
    hdev = hdevNew;
    hsurf = hsurfNew;
    so = soNew;
    // The members already hold the new device here, even when FALSE is returned, so Close releases
    // it.
    return ok && so;
}

// May be called repeatedly and after a partly failed Open. Release runs from the job and surface
// down to the printer handle, and the environment goes last because the driver calls before it
// still need the module.
void TestPdev::Close()
{
    if (!env_)
        return;
    env_ = false;
    if (jobId)
        EndDocPrinter(hPrinter);
    if (so)
        EngUnlockSurface(so);
    if (pdev) {
        if (hsurf)
            DrvDisableSurface((DHPDEV)pdev);
        DrvDisablePDEV((DHPDEV)pdev);
    }
    if (hdev)
        PdEngDeleteDevice(hdev);
    if (hPrinter)
        ClosePrinter(hPrinter);
    pdev = nullptr;
    hPrinter = nullptr;
    jobId = 0;
    hdev = nullptr;
    hsurf = nullptr;
    so = nullptr;
    GiveEnvironmentBack();
}

ULONG TestPdev::Escape(ULONG code, ULONG cjIn, const void *pvIn)
{
    return so ? DrvEscape(so, code, cjIn, (PVOID)pvIn, 0, nullptr) : 0;
}

// Returns only what the job gained since the last call. The job's bytes are read from its start
// each time and taken_ marks how far earlier calls got: with 100 taken and 160 present, the last
// 60 come back.
std::vector<uint8_t> TestPdev::Take()
{
    // Output still held in the driver's buffer has to reach the job before the job is read.
    if (pdev)
        FlushSpoolData(pdev);
    const BYTE *p = nullptr;
    size_t cb = 0;
    if (!jobId || !PdGetJobBytes(jobId, &p, &cb) || cb <= taken_)
        return {};
    std::vector<uint8_t> r(p + taken_, p + cb);
    taken_ = cb;
    return r;
}

}  // namespace pdevtest
