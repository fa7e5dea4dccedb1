// Printer DCs: creation and deletion, the driver's PDEV and surface, the
// printer-interface DLL's document events, documents and pages, ResetDC and
// printer escapes.
#include "gdi32/printdc.h"
#include "winddi/engine.h"
#include "pdplat/testapi_ddi.h"
#include "pdplat/testapi_gdi.h"

#include <winspool.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace gdi {

namespace {

// Runs a printer driver on behalf of a DC. Open finds the printer, settles the DEVMODE, loads the
// printer-interface DLL and the driver, and enables a PDEV; Close undoes this in reverse. The
// exported document calls take GdiLock, reach the PrinterDevice through Printer and forward to it.
// Its methods tell the interface DLL of an event through DocEvent, then bring in the spooler and
// the driver. inDoc_ and inPage_ enforce the order StartDoc, StartPage, EndPage, EndDoc, and Reset
// swaps in a new PDEV between pages.
PDDDILISTENER g_listener = nullptr;
// Handed back unchanged with each message; PdGdiSetDdiListener sets it together with g_listener.
void *g_listenerCtx = nullptr;

// How many printer DCs use each loaded driver module: the last one to go
// disables the driver.
std::map<HMODULE, int> &ModuleUsers()
{
    static std::map<HMODULE, int> *m = new std::map<HMODULE, int>;
    return *m;
}

typedef ULONG(APIENTRY *PFN_QueryFunctionTbl)(DRVFN *pdrvfn, ULONG cFn);

// A DEVMODE's bytes (public part and driver extra), zero-padded to at least
// the public record.  False for a size no DEVMODE has.
bool CopyDevMode(const DEVMODEW *dm, std::vector<BYTE> &out)
{
    // Records that end before dmICMMethod or later are accepted, so the shorter, older layout
    // passes.
    const size_t kMin = offsetof(DEVMODEW, dmICMMethod), kMax = 0x1000;
    if (!dm || dm->dmSize < kMin || dm->dmSize > kMax)
        return false;
    size_t cb = (size_t)dm->dmSize + dm->dmDriverExtra;
    // A dmSize of 188 without driver extra becomes 220 bytes, the last 32 zero, so the whole
    // public record can be read. With dmSize 220 and 100 extra bytes the result is 320.
    out.assign(std::max(cb, sizeof(DEVMODEW)), 0);
    std::memcpy(out.data(), dm, cb);
    return true;
}

const char *EventName(int ev)
{
    switch (ev) {
    case DOCUMENTEVENT_CREATEDCPRE: return "CREATEDCPRE";
    case DOCUMENTEVENT_CREATEDCPOST: return "CREATEDCPOST";
    case DOCUMENTEVENT_RESETDCPRE: return "RESETDCPRE";
    case DOCUMENTEVENT_RESETDCPOST: return "RESETDCPOST";
    case DOCUMENTEVENT_STARTDOC: return "STARTDOC";
    case DOCUMENTEVENT_STARTPAGE: return "STARTPAGE";
    case DOCUMENTEVENT_ENDPAGE: return "ENDPAGE";
    case DOCUMENTEVENT_ENDDOC: return "ENDDOC";
    case DOCUMENTEVENT_ABORTDOC: return "ABORTDOC";
    case DOCUMENTEVENT_DELETEDC: return "DELETEDC";
    case DOCUMENTEVENT_ENDDOCPOST: return "ENDDOCPOST";
    case DOCUMENTEVENT_STARTDOCPOST: return "STARTDOCPOST";
    case DOCUMENTEVENT_ESCAPE: return "ESCAPE";
    default: return "?";
    }
}

}  // namespace

// Null for screen and memory DCs. Information DCs count as printers here, though they have no
// surface.
PrinterDevice *PrinterOf(DcObj &dc)
{
    if (dc.dcKind != DcKind::Printer && dc.dcKind != DcKind::Info)
        return nullptr;
    return dynamic_cast<PrinterDevice *>(dc.device.get());
}

void PrinterDevice::Log(const char *fmt, ...)
{
    // Leaves before any formatting when nobody listens.
    if (!g_listener)
        return;
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // hdc_ receives the DC's handle only in Created, so messages from Open carry the value it had
    // before.
    g_listener(hdc_, buf, g_listenerCtx);
}

// Without a usable DLL or printer handle the answer is DOCUMENTEVENT_UNSUPPORTED, which is not a
// failure, so callers carry on.
int PrinterDevice::DocEvent(int event, ULONG cbIn, PVOID in, ULONG cbOut, PVOID out)
{
    // The spooler's DocumentEvent hands the event to the printer-interface
    // DLL of the driver (its configuration file), which it keeps loaded
    // from the first event to DOCUMENTEVENT_DELETEDC.
    if (!hasUi_ || !hPrinter_)
        return DOCUMENTEVENT_UNSUPPORTED;
    int r;
    {
        // GdiLock is given up for the call, so other threads can enter GDI meanwhile. The inner
        // scope ends before Log, which runs with the lock back.
        GdiUnlocked unlocked;
        r = DocumentEvent(hPrinter_, hdc_, event, cbIn, in, cbOut, out);
    }
    Log("DrvDocumentEvent(%s) = %d", EventName(event), r);
    return r;
}

PrinterDevice::~PrinterDevice()
{
    // Does nothing after an explicit Close or a failed Open, since both set closed_.
    Close();
}

// ---- opening ---------------------------------------------------------------------

bool PrinterDevice::Open(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *dm, bool ic)
{
    // CompletePdev reads this later to decide whether to enable a surface.
    ic_ = ic;
    // Common exit for failures. Setting closed_ keeps the destructor from sending DELETEDC for a
    // device that never opened, and the error is set last because the cleanup may change it.
    auto fail = [&](DWORD err) {
        ReleaseModules();
        closed_ = true;
        SetLastError(err);
        return false;
    };
    if (!device || !*device)
        return fail(ERROR_INVALID_PARAMETER);
    name_ = device;
    if (!OpenPrinterW(const_cast<LPWSTR>(name_.c_str()), &hPrinter_, nullptr)) {
        hPrinter_ = nullptr;
        return fail(ERROR_INVALID_PRINTER_NAME);
    }
    DWORD need = 0;
    // The first call only asks for the size; the second fills a buffer of that size.
    GetPrinterDriverW(hPrinter_, nullptr, 2, nullptr, 0, &need);
    std::vector<BYTE> info(need ? need : 1);
    if (!need || !GetPrinterDriverW(hPrinter_, nullptr, 2, info.data(), need, &need))
        return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    const DRIVER_INFO_2W *drv = reinterpret_cast<const DRIVER_INFO_2W *>(info.data());
    driverPath_ = drv->pDriverPath ? drv->pDriverPath : u"";
    uiPath_ = drv->pConfigFile ? drv->pConfigFile : u"";
    if (port && *port) {
        port_ = port;
    } else {
        need = 0;
        // Not knowing the port is no failure: port_ just stays empty.
        GetPrinterW(hPrinter_, 2, nullptr, 0, &need);
        std::vector<BYTE> p2(need ? need : 1);
        if (need && GetPrinterW(hPrinter_, 2, p2.data(), need, &need)) {
            const PRINTER_INFO_2W *pi = reinterpret_cast<const PRINTER_INFO_2W *>(p2.data());
            port_ = pi->pPortName ? pi->pPortName : u"";
        }
    }

    // The DEVMODE: the application's, else the printer's (the user's, then
    // the global one).
    std::vector<BYTE> dmBuf;
    if (dm) {
        // A bad size in the caller's DEVMODE fails the open, whereas a bad one from the printer is
        // passed over below.
        if (!CopyDevMode(dm, dmBuf))
            return fail(ERROR_INVALID_PARAMETER);
    } else {
        for (DWORD level : {9u, 8u}) {
            need = 0;
            GetPrinterW(hPrinter_, level, nullptr, 0, &need);
            std::vector<BYTE> p(need ? need : 1);
            if (need && GetPrinterW(hPrinter_, level, p.data(), need, &need)) {
                // Levels 8 and 9 have the same layout, a single DEVMODE pointer, so one cast
                // serves both. If neither yields a record, dmBuf stays empty and the driver is
                // given null.
                const DEVMODEW *pd = reinterpret_cast<const PRINTER_INFO_9W *>(p.data())->pDevMode;
                if (pd && CopyDevMode(pd, dmBuf))
                    break;
            }
        }
    }

    // The printer-interface DLL gets the events when it is there and has
    // the export.
    // The loader is called without GdiLock (modules loaded and freed, their
    // exports looked up): a module's start-up runs under the loader's lock
    // and may call gdi32.
    if (!uiPath_.empty()) {
        GdiUnlocked unlocked;
        uiMod_ = LoadLibraryW(uiPath_.c_str());
        // A DLL without the export gets no events but stays loaded until ReleaseModules.
        hasUi_ = uiMod_ && GetProcAddress(uiMod_, "DrvDocumentEvent");
    }
    // Named copies keep the pointers in pre valid through the event; a null driver name becomes an
    // empty string.
    std::u16string drvName = driver ? driver : u"";
    DOCEVENT_CREATEDCPRE pre = {const_cast<LPWSTR>(drvName.c_str()), const_cast<LPWSTR>(name_.c_str()),
                                dmBuf.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(dmBuf.data()), ic};
    // Cleared first, so a null afterwards means the DLL offered no DEVMODE. It is a member because
    // Created passes it back with CREATEDCPOST.
    answeredDm_ = nullptr;
    if (DocEvent(DOCUMENTEVENT_CREATEDCPRE, sizeof pre, &pre, sizeof answeredDm_, &answeredDm_) ==
        DOCUMENTEVENT_FAILURE)
        return fail(ERROR_INVALID_PARAMETER);
    // From here on the DLL hears of the outcome.
    auto failPost = [&](DWORD err) {
        // Must come before fail, which unloads the DLL that receives the event.
        DocEvent(DOCUMENTEVENT_CREATEDCPOST, sizeof answeredDm_, &answeredDm_, 0, nullptr);
        return fail(err);
    };
    // The DLL's answer replaces the whole DEVMODE, not single fields.
    if (answeredDm_ && !CopyDevMode(answeredDm_, dmBuf))
        return failPost(ERROR_INVALID_PARAMETER);

    {
        GdiUnlocked unlocked;
        drvMod_ = LoadLibraryW(driverPath_.c_str());
    }
    if (!drvMod_)
        return failPost(ERROR_MOD_NOT_FOUND);
    // Counted directly after loading, so that ReleaseModules has a count to take back on any later
    // failure.
    ++ModuleUsers()[drvMod_];
    FARPROC queryProc;
    {
        GdiUnlocked unlocked;
        queryProc = GetProcAddress(drvMod_, "QueryFunctionTblPtr");
    }
    DrvCall<PFN_QueryFunctionTbl> query(
        reinterpret_cast<PFN_QueryFunctionTbl>(reinterpret_cast<void (*)(void)>(queryProc)));
    // A null table asks for the number of entries. The limit of 1024 bounds the allocation that
    // follows.
    ULONG n = query ? query(nullptr, 0) : 0;
    if (!n || n > 1024)
        return failPost(ERROR_BAD_DRIVER_LEVEL);
    table_.assign(n, DRVFN{});
    n = query(table_.data(), n);
    // The driver may fill fewer entries than it announced, and the table shrinks to match; a
    // larger count would run past the array and is refused.
    if (!n || n > table_.size())
        return failPost(ERROR_BAD_DRIVER_LEVEL);
    table_.resize(n);
    Log("QueryFunctionTblPtr = %u", (unsigned)n);
    devmode_ = dmBuf;
    if (!EnablePdev(devmode_) || !CompletePdev()) {
        // The error is read before Disable, whose driver calls may overwrite it. Disable takes
        // down whatever part of the PDEV exists.
        DWORD err = GetLastError();
        Disable();
        return failPost(err ? err : ERROR_INVALID_PARAMETER);
    }
    return true;
}

// Second half of a successful Open, called once the DC exists. A null dc reports that no DC could
// be made.
void PrinterDevice::Created(HDC dc)
{
    hdc_ = dc;
    DocEvent(DOCUMENTEVENT_CREATEDCPOST, sizeof answeredDm_, &answeredDm_, 0, nullptr);
}

// Overwrites hdev_, dhpdev_, gdi_, devinfo_ and palette_ without freeing what they held; Reset
// saves the old values before it calls this.
bool PrinterDevice::EnablePdev(std::vector<BYTE> &dm)
{
    auto enable = Drv<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV);
    // All three are required up front because CompletePdev and Disable call the other two without
    // checking.
    if (!enable || !Drv<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV) || !Drv<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return false;
    }
    // Comes first because the driver receives the device handle as an argument of its enable call.
    hdev_ = PdEngCreateDevice(table_.data(), (ULONG)table_.size());
    if (!hdev_) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    HSURF patterns[HS_DDI_MAX] = {};
    // Starting from zero, fields the driver leaves alone read as 0; ReadCaps replaces some of
    // those with defaults.
    gdi_ = GDIINFO();
    devinfo_ = DEVINFO();
    Log("DrvEnablePDEV(%s)", dm.empty() ? "no DEVMODE" : "DEVMODE");
    dhpdev_ = enable(dm.empty() ? nullptr : reinterpret_cast<DEVMODEW *>(dm.data()), const_cast<LPWSTR>(port_.c_str()),
                     HS_DDI_MAX, patterns, sizeof gdi_, reinterpret_cast<ULONG *>(&gdi_), sizeof devinfo_, &devinfo_,
                     hdev_, const_cast<LPWSTR>(name_.c_str()), hPrinter_);
    if (!dhpdev_) {
        DWORD err = GetLastError();
        PdEngDeleteDevice(hdev_);
        hdev_ = nullptr;
        SetLastError(err ? err : ERROR_INVALID_PARAMETER);
        return false;
    }
    PdEngSetDevicePdev(hdev_, dhpdev_, devinfo_.hpalDefault, &gdi_);
    if (eng::Palette *p = eng::PaletteOf(devinfo_.hpalDefault))
        palette_ = eng::InfoOf(*p);
    else
        palette_ = eng::PalInfo();
    // The cached faces came from the previous PDEV and have to be read again.
    facesLoaded_ = false;
    faces_.clear();
    return true;
}

// Needs a successful EnablePdev. On failure it cleans up nothing: the caller runs Disable.
bool PrinterDevice::CompletePdev()
{
    Log("DrvCompletePDEV");
    Drv<PFN_DrvCompletePDEV>(INDEX_DrvCompletePDEV)(dhpdev_, hdev_);
    // For an information DC pso_ stays null; StartDoc refuses such a device and Escape builds a
    // substitute record.
    if (!ic_) {
        auto surface = Drv<PFN_DrvEnableSurface>(INDEX_DrvEnableSurface);
        Log("DrvEnableSurface");
        hsurf_ = surface ? surface(dhpdev_) : nullptr;
        pso_ = hsurf_ ? EngLockSurface(hsurf_) : nullptr;
        if (!pso_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        hooks_ = PdEngSurfaceHooks(hsurf_);
    }
    ReadCaps();
    return true;
}

// Derives caps_ from gdi_ and palette_ alone, so Reset can put the old capabilities back by
// restoring those two and calling this again.
void PrinterDevice::ReadCaps()
{
    DeviceCaps c;
    const GDIINFO &g = gdi_;
    c.technology = (int)g.ulTechnology;
    // Sizes above 0x7FFFFFFF are negative micrometres.
    auto mm = [](ULONG v) { return (LONG)v < 0 ? (int)(-(LONG)v / 1000) : (int)v; };
    // A size of 210 stays 210 millimetres, while -215900 read as signed means micrometres and
    // becomes 215.
    c.horzSize = mm(g.ulHorzSize);
    c.vertSize = mm(g.ulVertSize);
    c.horzRes = (int)g.ulHorzRes;
    c.vertRes = (int)g.ulVertRes;
    c.bitsPixel = (int)g.cBitsPixel;
    c.planes = (int)g.cPlanes;
    // A driver that reports no resolution is taken as 96 dots per inch.
    c.logPixelsX = g.ulLogPixelsX ? (int)g.ulLogPixelsX : 96;
    c.logPixelsY = g.ulLogPixelsY ? (int)g.ulLogPixelsY : 96;
    c.physWidth = g.szlPhysSize.cx;
    c.physHeight = g.szlPhysSize.cy;
    c.physOffsetX = g.ptlPhysOffset.x;
    c.physOffsetY = g.ptlPhysOffset.y;
    c.numColors = (int)g.ulNumColors;
    // Zero unless the palette is indexed, since other modes have no entries to count.
    c.sizePalette = palette_.mode == PAL_INDEXED ? (int)palette_.colors.size() : 0;
    c.numReserved = 0;
    c.colorRes = (int)(g.ulDACRed + g.ulDACGreen + g.ulDACBlue);
    // When the driver gives no bits for any of the three colours, 24 is assumed.
    if (!c.colorRes)
        c.colorRes = 24;
    c.rasterCaps = (int)g.flRaster;
    c.aspectX = (int)g.ulAspectX;
    c.aspectY = (int)g.ulAspectY;
    c.aspectXY = (int)g.ulAspectXY;
    c.rasterFonts = (g.flTextCaps & TC_RA_ABLE) != 0;
    caps_ = c;
}

// Takes the PDEV down in reverse order of building: fonts, surface lock, surface, PDEV, device.
// Each step tests and clears its own field, so a half-built device or a second call is handled.
void PrinterDevice::Disable()
{
    FreeFonts();
    if (pso_) {
        EngUnlockSurface(pso_);
        pso_ = nullptr;
    }
    if (hsurf_) {
        Log("DrvDisableSurface");
        if (auto f = Drv<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
            f(dhpdev_);
        hsurf_ = nullptr;
    }
    if (dhpdev_) {
        Log("DrvDisablePDEV");
        Drv<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(dhpdev_);
        dhpdev_ = nullptr;
    }
    if (hdev_) {
        PdEngDeleteDevice(hdev_);
        hdev_ = nullptr;
    }
    hooks_ = 0;
}

// Belongs after Disable, because it clears the driver's function table and unloads its code.
void PrinterDevice::ReleaseModules()
{
    if (drvMod_) {
        auto &users = ModuleUsers();
        auto it = users.find(drvMod_);
        // With two DCs on one driver the first to close lowers the count from 2 to 1 and the
        // driver stays enabled; the second brings it to 0. The call has to precede FreeLibrary,
        // while the code is still mapped.
        if (it != users.end() && --it->second == 0) {
            users.erase(it);
            if (auto f = Drv<PFN_DrvDisableDriver>(INDEX_DrvDisableDriver)) {
                Log("DrvDisableDriver");
                f();
            }
        }
        {
            GdiUnlocked unlocked;
            // Each device made its own LoadLibraryW call, so it frees once whether or not it was
            // the last user.
            FreeLibrary(drvMod_);
        }
        drvMod_ = nullptr;
    }
    table_.clear();
    if (uiMod_) {
        GdiUnlocked unlocked;
        FreeLibrary(uiMod_);
        uiMod_ = nullptr;
    }
    hasUi_ = false;
    if (hPrinter_) {
        ClosePrinter(hPrinter_);
        hPrinter_ = nullptr;
    }
    // These palettes were made by PaletteOfFormat and are owned by this device.
    for (auto &p : formatPalettes_)
        EngDeletePalette(p.second);
    formatPalettes_.clear();
}

void PrinterDevice::Close()
{
    if (closed_)
        return;
    // Set before any work: DocEvent gives up the lock, and a second Close arriving then returns at
    // once.
    closed_ = true;
    // An open job is aborted, not finished, while the DLL, the PDEV and the printer handle are all
    // still there.
    if (inDoc_)
        AbortDoc();
    DocEvent(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr);
    Disable();
    ReleaseModules();
}

// ---- colours -------------------------------------------------------------------------

const raster::Palette *PrinterDevice::ColorTable() const
{
    eng::Palette *p = eng::PaletteOf(devinfo_.hpalDefault);
    // Null for a palette that is missing or not indexed, so callers must expect no table.
    return (p && p->mode == PAL_INDEXED) ? &p->colors : nullptr;
}

ULONG PrinterDevice::Value(raster::Rgb c) const
{
    return palette_.Value(c);
}

HPALETTE PrinterDevice::PaletteOfFormat(const raster::Format &f)
{
    // Packs depth and masks into one number: 16 bits with masks 0xF800, 0x07E0 and 0x001F gives
    // 0x1000F80007E0001F.
    uint64_t key = (uint64_t)f.bpp << 56 ^ (uint64_t)f.rMask << 32 ^ (uint64_t)f.gMask << 16 ^ f.bMask;
    auto it = formatPalettes_.find(key);
    if (it != formatPalettes_.end())
        return it->second;
    // At 24 bits the masks are ignored and the palette is plain BGR.
    HPALETTE h = f.bpp == 24 ? EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0)
                             : EngCreatePalette(PAL_BITFIELDS, 0, nullptr, f.rMask, f.gMask, f.bMask);
    // A failed creation is not cached, so the next request tries again.
    if (h)
        formatPalettes_[key] = h;
    return h;
}

// ---- documents and pages ---------------------------------------------------------------

int PrinterDevice::StartDoc(const DOCINFOW *di)
{
    // No surface, as on an information DC, gives ERROR_INVALID_HANDLE; a document already open
    // gives ERROR_INVALID_PARAMETER.
    if (!pso_ || inDoc_) {
        SetLastError(pso_ ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // The DLL gets this copy and may edit it; the name, output and datatype used below are read
    // from it after the event.
    DOCINFOW doc = {};
    doc.cbSize = sizeof doc;
    if (di) {
        doc.lpszDocName = di->lpszDocName;
        doc.lpszOutput = di->lpszOutput;
        doc.lpszDatatype = di->lpszDatatype;
        doc.fwType = di->fwType;
    }
    if (DocEvent(DOCUMENTEVENT_STARTDOC, sizeof doc, &doc, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    std::u16string name = doc.lpszDocName ? doc.lpszDocName : u"";
    DOC_INFO_1W d1 = {};
    d1.pDocName = const_cast<LPWSTR>(name.c_str());
    d1.pOutputFile = const_cast<LPWSTR>(doc.lpszOutput);
    d1.pDatatype = const_cast<LPWSTR>(doc.lpszDatatype ? doc.lpszDatatype : u"RAW");
    // The spooler goes first because the driver's start call needs the job number.
    DWORD job = StartDocPrinterW(hPrinter_, 1, reinterpret_cast<LPBYTE>(&d1));
    if (!job)
        return SP_ERROR;
    Log("DrvStartDoc(job %u)", (unsigned)job);
    if (auto f = Drv<PFN_DrvStartDoc>(INDEX_DrvStartDoc)) {
        if (!f(pso_, const_cast<LPWSTR>(name.c_str()), job)) {
            // The driver refused, so the spooler's job is withdrawn. Its error is saved first, as
            // AbortPrinter may change it.
            DWORD err = GetLastError();
            AbortPrinter(hPrinter_);
            SetLastError(err ? err : ERROR_CANCELLED);
            return SP_ERROR;
        }
    }
    jobId_ = job;
    // Set only after spooler and driver have both accepted, so each earlier exit leaves no
    // document open.
    inDoc_ = true;
    DocEvent(DOCUMENTEVENT_STARTDOCPOST, sizeof jobId_, &jobId_, 0, nullptr);
    return (int)job;
}

// Valid only inside a document with no page open.
int PrinterDevice::StartPage()
{
    if (!inDoc_ || inPage_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    if (DocEvent(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    StartPagePrinter(hPrinter_);
    Log("DrvStartPage");
    if (auto f = Drv<PFN_DrvStartPage>(INDEX_DrvStartPage)) {
        if (!f(pso_)) {
            // Closes the spooler's page again; inPage_ is still false, so the caller may retry.
            EndPagePrinter(hPrinter_);
            return SP_ERROR;
        }
    }
    inPage_ = true;
    return 1;
}

// A refusal by the interface DLL leaves the page open, but once the driver is asked to send it the
// page counts as closed, even if that fails.
int PrinterDevice::EndPage()
{
    if (!inPage_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // The page is still open while the printer-interface DLL acts on it.
    if (DocEvent(DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    inPage_ = false;
    Log("DrvSendPage");
    bool ok = true;
    if (auto f = Drv<PFN_DrvSendPage>(INDEX_DrvSendPage))
        ok = f(pso_) != FALSE;
    // Runs also when the driver failed, to keep the spooler's pages paired.
    EndPagePrinter(hPrinter_);
    return ok ? 1 : SP_ERROR;
}

// If sending the open page fails in the driver, EndPage has already cleared inPage_ and the
// document still ends. Only a refusal by the interface DLL, which leaves the page open, stops it.
int PrinterDevice::EndDoc()
{
    if (!inDoc_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // A page left open is sent first.
    if (inPage_ && EndPage() < 0 && inPage_)
        return SP_ERROR;
    if (DocEvent(DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr) == DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_CANCELLED);
        return SP_ERROR;
    }
    Log("DrvEndDoc(0)");
    bool ok = true;
    if (auto f = Drv<PFN_DrvEndDoc>(INDEX_DrvEndDoc))
        ok = f(pso_, 0) != FALSE;
    // EndDocPrinter stands first in the condition so that it runs even when the driver has failed.
    ok = EndDocPrinter(hPrinter_) && ok;
    inDoc_ = false;
    DocEvent(DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr);
    return ok ? 1 : SP_ERROR;
}

// Cannot be vetoed: the results of the DLL, the driver and the spooler are all ignored and both
// state flags are cleared. Close relies on this for a job left open.
int PrinterDevice::AbortDoc()
{
    if (!inDoc_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    DocEvent(DOCUMENTEVENT_ABORTDOC, 0, nullptr, 0, nullptr);
    Log("DrvEndDoc(ED_ABORTDOC)");
    if (auto f = Drv<PFN_DrvEndDoc>(INDEX_DrvEndDoc))
        f(pso_, ED_ABORTDOC);
    AbortPrinter(hPrinter_);
    inDoc_ = inPage_ = false;
    return 1;
}

// ---- ResetDC -------------------------------------------------------------------------------

bool PrinterDevice::Reset(const DEVMODEW *dm)
{
    std::vector<BYTE> dmBuf;
    // Allowed between pages, also inside a document. A null DEVMODE fails in CopyDevMode.
    if (inPage_ || !CopyDevMode(dm, dmBuf)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    DEVMODEW *given = reinterpret_cast<DEVMODEW *>(dmBuf.data());
    DEVMODEW *answered = nullptr;
    // Both arguments are pointers to DEVMODE pointers: the DLL reads given and may store its own
    // record in answered.
    if (DocEvent(DOCUMENTEVENT_RESETDCPRE, sizeof given, &given, sizeof answered, &answered) ==
        DOCUMENTEVENT_FAILURE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Once RESETDCPRE has passed, each way out goes through here so that the DLL hears
    // RESETDCPOST.
    auto post = [&](bool ok) {
        DocEvent(DOCUMENTEVENT_RESETDCPOST, sizeof answered, &answered, 0, nullptr);
        return ok;
    };
    if (answered && !CopyDevMode(answered, dmBuf)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return post(false);
    }
    auto reset = Drv<PFN_DrvResetPDEV>(INDEX_DrvResetPDEV);
    if (!reset) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return post(false);
    }
    // The fonts belong to the PDEV that goes.
    FreeFonts();
    // EnablePdev and CompletePdev write over these members, so the old set is kept until the new
    // PDEV has taken over.
    HDEV oldHdev = hdev_;
    DHPDEV oldPdev = dhpdev_;
    GDIINFO oldGdi = gdi_;
    DEVINFO oldInfo = devinfo_;
    eng::PalInfo oldPal = palette_;
    HSURF oldSurf = hsurf_;
    SURFOBJ *oldPso = pso_;
    FLONG oldHooks = hooks_;
    // Puts the old device back in use. The face cache is emptied because it may already describe
    // the new PDEV.
    auto restore = [&] {
        hdev_ = oldHdev, dhpdev_ = oldPdev, gdi_ = oldGdi, devinfo_ = oldInfo, palette_ = oldPal;
        hsurf_ = oldSurf, pso_ = oldPso, hooks_ = oldHooks;
        ReadCaps();
        facesLoaded_ = false;
        faces_.clear();
    };
    // With these null, Disable on a failed reset touches only the new surface, not the old one.
    hsurf_ = nullptr;
    pso_ = nullptr;
    if (!EnablePdev(dmBuf)) {
        DWORD err = GetLastError();
        restore();
        SetLastError(err);
        return post(false);
    }
    Log("DrvResetPDEV");
    // Old and new PDEV exist side by side here: the driver carries its state across before the new
    // surface is enabled.
    if (!reset(oldPdev, dhpdev_) || !CompletePdev()) {
        DWORD err = GetLastError();
        // Disable has to come before restore; the other way round it would take down the old PDEV.
        Disable();
        restore();
        SetLastError(err ? err : ERROR_INVALID_PARAMETER);
        return post(false);
    }
    // The old PDEV goes once the new one holds the job.
    if (oldPso)
        EngUnlockSurface(oldPso);
    if (oldSurf) {
        Log("DrvDisableSurface");
        if (auto f = Drv<PFN_DrvDisableSurface>(INDEX_DrvDisableSurface))
            f(oldPdev);
    }
    Log("DrvDisablePDEV");
    // Uses the saved handle, since the member now names the new PDEV. The driver module stays
    // loaded and its user count is unchanged.
    Drv<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(oldPdev);
    PdEngDeleteDevice(oldHdev);
    // Stored only on success, so after a failed reset devmode_ still matches the PDEV in use.
    devmode_ = dmBuf;
    return post(true);
}

// ---- escapes -----------------------------------------------------------------------------

int PrinterDevice::Escape(int code, int cjIn, const void *in, int cjOut, void *out)
{
    // Sizes may not be negative, and a nonzero input size needs an input pointer.
    if (cjIn < 0 || cjOut < 0 || (cjIn && !in)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (code == QUERYESCSUPPORT && in && cjIn >= 2) {
        DWORD asked = 0;
        // Takes a code of two or four bytes; asked starts at zero, so the two-byte form leaves the
        // upper half clear. Only the question about QUERYESCSUPPORT itself is answered here, the
        // rest go to the driver.
        std::memcpy(&asked, in, cjIn >= 4 ? 4 : 2);
        if (asked == QUERYESCSUPPORT)
            return 1;
    }
    // The printer-interface DLL hears of every escape that goes to the
    // driver, before the driver; its answer does not stop the escape.
    DOCEVENT_ESCAPE de = {code, cjIn, const_cast<void *>(in)};
    DocEvent(DOCUMENTEVENT_ESCAPE, sizeof de, &de, (ULONG)cjOut, out);
    auto f = Drv<PFN_DrvEscape>(INDEX_DrvEscape);
    // A driver without the entry point answers 0 for the escape.
    if (!f || !dhpdev_)
        return 0;
    // An information DC has no surface: the driver gets a record naming its PDEV.
    SURFOBJ icSurface = {};
    icSurface.dhpdev = dhpdev_;
    icSurface.hdev = hdev_;
    icSurface.sizlBitmap = SIZEL{(LONG)gdi_.ulHorzRes, (LONG)gdi_.ulVertRes};
    icSurface.iType = STYPE_DEVICE;
    Log("DrvEscape(%d)", code);
    ULONG r = f(pso_ ? pso_ : &icSurface, (ULONG)code, (ULONG)cjIn, const_cast<void *>(in), (ULONG)cjOut, out);
    return (int)r;
}

}  // namespace gdi

using namespace gdi;

// ---- exports -------------------------------------------------------------------------------

namespace {

// Opens the device before making the DC, which then shares ownership of it. If Open fails, the
// device goes when dev leaves scope.
HDC NewPrinterDC(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *dm, bool ic)
{
    auto dev = std::make_shared<PrinterDevice>();
    if (!dev->Open(driver, device, port, dm, ic))
        return nullptr;
    HDC h = NewDC(ic ? DcKind::Info : DcKind::Printer, dev);
    if (!h) {
        // Gives the DLL its CREATEDCPOST before Close sends DELETEDC, so the events stay paired
        // although no DC exists.
        dev->Created(nullptr);
        dev->Close();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    dev->Created(h);
    if (DcObj *dc = LookupDC(h))
        LogCall(*dc, "%s(printer)", ic ? "CreateICW" : "CreateDCW");
    return h;
}

HDC PrinterDcFactoryFn(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW *dm)
{
    return NewPrinterDC(driver, device, port, dm, false);
}

// Registers the factory during static initialisation; the constant exists only to make the lambda
// run.
const bool kFactory = [] {
    SetPrinterDcFactory(PrinterDcFactoryFn);
    return true;
}();

// The printer device of a DC for a document call; null (ERROR_INVALID_HANDLE)
// for another DC.
PrinterDevice *Printer(HDC hdc, const char *call)
{
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return nullptr;
    // Logged before the device check, so calls on DCs of other kinds are recorded too.
    LogCall(*dc, "%s()", call);
    PrinterDevice *p = PrinterOf(*dc);
    if (!p)
        SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

}  // namespace

PDAPI HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW *pdm)
{
    Guard g(GdiLock());
    // A display name is looked for in the driver argument, or in the device argument when the
    // driver is null; such requests become an ordinary DC through CreateDCW.
    if (IsDisplayName(pszDriver) || (!pszDriver && IsDisplayName(pszDevice)))
        return CreateDCW(pszDriver, pszDevice, pszPort, pdm);
    return NewPrinterDC(pszDriver, pszDevice, pszPort, pdm, true);
}

// Success returns the same handle, since only the PDEV behind the DC is replaced.
PDAPI HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW *lpdm)
{
    Guard g(GdiLock());
    PrinterDevice *p = Printer(hdc, "ResetDCW");
    if (!p || !p->Reset(lpdm))
        return nullptr;
    return hdc;
}

// Like the other document calls below, gives SP_ERROR when the handle has no printer device behind
// it.
PDAPI int WINAPI StartDocW(HDC hdc, const DOCINFOW *lpdi)
{
    Guard g(GdiLock());
    PrinterDevice *p = Printer(hdc, "StartDocW");
    return p ? p->StartDoc(lpdi) : SP_ERROR;
}

PDAPI int WINAPI EndDoc(HDC hdc)
{
    Guard g(GdiLock());
    PrinterDevice *p = Printer(hdc, "EndDoc");
    return p ? p->EndDoc() : SP_ERROR;
}

PDAPI int WINAPI StartPage(HDC hdc)
{
    Guard g(GdiLock());
    PrinterDevice *p = Printer(hdc, "StartPage");
    return p ? p->StartPage() : SP_ERROR;
}

PDAPI int WINAPI EndPage(HDC hdc)
{
    Guard g(GdiLock());
    PrinterDevice *p = Printer(hdc, "EndPage");
    return p ? p->EndPage() : SP_ERROR;
}

PDAPI int WINAPI AbortDoc(HDC hdc)
{
    Guard g(GdiLock());
    PrinterDevice *p = Printer(hdc, "AbortDoc");
    return p ? p->AbortDoc() : SP_ERROR;
}

// An unknown DC gives -1 and a DC without a printer device 0, so callers can tell an error from an
// unsupported escape.
PDAPI int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData)
{
    Guard g(GdiLock());
    DcObj *dc = LookupDC(hdc);
    if (!dc)
        return -1;
    LogCall(*dc, "ExtEscape(%d)", iEscape);
    PrinterDevice *p = PrinterOf(*dc);
    if (!p)
        return 0;  // no escape is known on other DCs
    return p->Escape(iEscape, cjInput, lpInData, cjOutput, lpOutData);
}

PDAPI int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut)
{
    // The output's size is not known: the driver is told of none.
    return ExtEscape(hdc, iEscape, cjIn, pvIn, 0, static_cast<LPSTR>(pvOut));
}

// Function and context change together under the lock, so Log does not pair one with the other's
// predecessor. A null fn turns messages off.
PDAPI void PdGdiSetDdiListener(PDDDILISTENER fn, void *ctx)
{
    Guard g(GdiLock());
    g_listener = fn;
    g_listenerCtx = ctx;
}
