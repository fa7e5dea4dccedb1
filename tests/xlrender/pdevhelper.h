// A PDEV of the rendering control made as a printing job makes it, for the
// tests and tools that link the renderer's library: the sample printer on
// the platform's spooler, DrvEnablePDEV with an application DEVMODE,
// DrvCompletePDEV on an engine device, DrvEnableSurface, a spooler document
// and DrvStartDoc.  The description and the command file are those beside
// the built modules; what a test wants different goes into the DEVMODE (or
// the printer's data) before the PDEV is made.
#pragma once
#include "pdbase.h"
#include "control/xlcontrol.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pdevtest {

// The application's DEVMODE of the sample printer: the settings template
// at 600 dpi, portrait, one-sided, 100 per cent, colour, every page
// printed; edit (when given) changes the private settings, and the
// checksum is set after it.
std::vector<BYTE> DevMode(const std::function<void(OEMDEV &)> &edit = nullptr);

// The folder (a Linux path) whose description PDDEVDEP.ZPD the next PDEVs
// read, for a test of a model other than the sample; null: the built
// modules' folder.  The description is read by the first PDEV while none
// is open, so this is set before it.
void UseDescriptionFolder(const char *linuxDir);

// The sample description's sources (data/pddevdep) compiled into a folder
// of its own (named with the process id) under tmpDir with each line "key = ..." of `changes` in place
// of the line of that key, beside links to the other files of the built
// modules' folder; the folder, or an empty string when it could not be
// made.
std::string CompileSampleDescription(const std::string &tmpDir, const std::string &name,
                                     const std::vector<std::string> &changes);

// One PDEV with its surface and an open document.  Open fails (FALSE, the
// reason in the last error) when the printer, the PDEV or the surface
// cannot be made.
class TestPdev {
public:
    TestPdev() = default;
    TestPdev(const TestPdev &) = delete;
    TestPdev &operator=(const TestPdev &) = delete;
    ~TestPdev() { Close(); }

    BOOL Open(const std::vector<BYTE> &devMode = DevMode(), LPCWSTR printer = WSTR("XL Sample"));
    // The document is ended at the spooler (not through DrvEndDoc), the
    // surface and the PDEV are disabled.
    void Close();
    // The document goes on on a new PDEV of these settings, as the engine
    // does when the application resets its DC: the new PDEV is enabled on
    // the same printer, DrvResetPDEV hands the job over, the new surface is
    // enabled and the old PDEV disabled.  between (when given) runs after
    // DrvResetPDEV with the old and the new PDEV.
    BOOL ResetTo(const std::vector<BYTE> &devMode,
                 const std::function<void(XLPDEV *pOld, XLPDEV *pNew)> &between = nullptr);
    // A private escape of the printer-interface side through DrvEscape
    // (input block only); what the escape answers.
    ULONG Escape(ULONG code, ULONG cjIn, const void *pvIn);
    // The spooler's bytes of the document not taken yet (the PDEV's output
    // flushed first).
    std::vector<uint8_t> Take();

    XLPDEV *pdev = nullptr;
    HANDLE hPrinter = nullptr;
    DWORD jobId = 0;
    HDEV hdev = nullptr;
    HSURF hsurf = nullptr;
    SURFOBJ *so = nullptr;

private:
    size_t taken_ = 0;
    std::u16string printer_;
    bool env_ = false;
};

}  // namespace pdevtest
