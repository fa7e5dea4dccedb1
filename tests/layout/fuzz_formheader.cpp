// Fuzz target: overlay form files, which any user may put in a form folder,
// as the renderer reads them: the header (versions 1 and 2) and the body
// behind it, in pieces of 64 KiB, and then as a job with that form chosen
// as its overlay takes it.  The reader may not read outside the file or
// take a header size beyond what its buffer holds; the header it takes and
// the body it loads are the file's bytes.  The job either carries the body
// as its overlay stream, or, for a file whose header is refused or whose
// page the body check (read here from the file's bytes in one piece) does
// not find whole, is refused with the form's file named in its status.
#include "pdbase.h"
#include "control/overlay.h"
#include "control/jobseq.h"
#include "formseeds.h"
#include "pdevhelper.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "pdplat/testapi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char16_t kForm[] = u"C:\\Forms\\f.zfo";

class Store : public XlByteStore {
public:
    std::vector<BYTE> bytes;
    BOOL WriteAt(DWORD off, const void *pv, DWORD cb) override
    {
        if (bytes.size() < (size_t)off + cb)
            bytes.resize((size_t)off + cb);
        memcpy(bytes.data() + off, pv, cb);
        return TRUE;
    }
    BOOL ReadAt(DWORD off, void *pv, DWORD cb, DWORD *pcb) override
    {
        DWORD n = off >= bytes.size() ? 0 : (DWORD)(bytes.size() - off < cb ? bytes.size() - off : cb);
        if (n)
            memcpy(pv, bytes.data() + off, n);
        *pcb = n;
        return TRUE;
    }
    DWORD Length() const override { return (DWORD)bytes.size(); }
    void Empty() override { bytes.clear(); }
};

// The form file registered as the first of the user's forms for the
// printer "Office" of the sample driver.
void SetUpOnce()
{
    PdSandboxReset();
    PdRegistryReset();
    PdSetUserSid("S-1-5-21-1000-2000-3000-1001", u"pduser");
    PdSetThreadToken(FALSE);
    CreateDirectoryW(WSTR("C:\\Forms"), nullptr);
    PdSpoolReset();
    // The driver's modules stay loaded for the whole run, so that no
    // FreeLibrary of a printer's installation or a PDEV unmaps them: under
    // libFuzzer an instrumented module's coverage counters are registered
    // when it is first mapped and cleared before every input, and must stay
    // mapped.
    PdSetDriverDir(PD_BIN_DIR);
    for (const char16_t *name : {u"PDUIPROC.DLL", u"PDUICORE.DLL", u"PDXLFONT.DLL", u"PDIMGRES.DLL", u"PDDLGRES.DLL",
                                 u"PDJPEGLB.DLL", u"PDDEVDEP.DLL"}) {
        std::u16string path = std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\") + name;
        LoadLibraryW((LPCWSTR)path.c_str());
    }
    PdAddPrinter(u"Office", u"USB001", u"PD Driver", TRUE);
    const std::u16string key = u"S-1-5-21-1000-2000-3000-1001\\Software\\Sample Vendor\\PD Driver\\Office";
    HKEY h = NULL;
    if (RegCreateKeyExW(HKEY_USERS, (LPCWSTR)key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) ==
        ERROR_SUCCESS) {
        RegSetValueExW(h, WSTR("Form1"), 0, REG_SZ, (const BYTE *)kForm, sizeof kForm);
        RegCloseKey(h);
    }
}

// A one-page job with the registered form as its overlay: the spooled bytes
// (empty when the job was refused) and whether it finished.
bool PrintWithTheForm(std::vector<uint8_t> &spooled, DWORD &jobId)
{
    // The job's bytes go to a file of their own, read back here (the
    // spooler keeps no copy of them).
    static const std::string file = std::string(getenv("TMPDIR") && *getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                                    "/fuzz-formheader-" + std::to_string(getpid()) + ".prn";
    static bool once = false;
    if (!once) {
        once = true;
        std::atexit([] { unlink(file.c_str()); });
    }
    // The platform's spooler keeps every job it had; a fresh one now and
    // then keeps the run's memory and time per input level.
    static unsigned jobs = 0;
    if (++jobs % 256 == 0) {
        PdSpoolReset();
        PdAddPrinter(u"Office", u"USB001", u"PD Driver", TRUE);
    }
    PdSetNextJobFile(file.c_str());
    pdevtest::TestPdev job;
    const std::vector<BYTE> dm = pdevtest::DevMode([](OEMDEV &o) {
        o.bOverlay = 1;
        o.nFormListPos = 0;
    });
    if (!job.Open(dm, WSTR("Office")))
        __builtin_trap();
    PdCopyText(PdModule()->Model.szMakerName, PDMODEL_MAKER_CCH, u"Sample Vendor");
    XLPDEV *pdev = job.pdev;
    jobId = job.jobId;
    if (!BeginJob(pdev))
        __builtin_trap();
    pdev->fJob |= XLJOB_HEADER_WRITTEN;
    if (!StartSequencedPage(pdev) || !EndSequencedPage(pdev))
        __builtin_trap();
    const bool finished = FinishJob(pdev) != FALSE;
    FlushSpoolData(pdev);
    job.Close();
    if (finished) {
        std::ifstream in(file, std::ios::binary);
        spooled.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return finished;
}

// The page behind the header read through from memory in one piece.
DWORD ReadMemory(void *pContext, DWORD dwOffset, void *pv, DWORD cb)
{
    const std::vector<uint8_t> &b = *(const std::vector<uint8_t> *)pContext;
    DWORD n = dwOffset >= b.size() ? 0 : (DWORD)std::min<size_t>(cb, b.size() - dwOffset);
    if (n)
        memcpy(pv, b.data() + dwOffset, n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    static bool once = false;
    if (!once) {
        SetUpOnce();
        once = true;
    }
    if (!formseeds::PutFormFile((LPCWSTR)kForm, data, size))
        return 0;
    BYTE header[FORMFILE_HEADER_MAX + 16];
    memset(header, 0xA5, sizeof header);
    const bool taken = ReadFormHeader((LPCWSTR)kForm, header) != FALSE;
    WORD cbHeader = 0;
    if (taken) {
        // What lies beyond the reader's buffer stays as it was.
        for (size_t i = FORMFILE_HEADER_MAX; i < sizeof header; i++)
            if (header[i] != 0xA5)
                __builtin_trap();
        memcpy(&cbHeader, header + 6, 2);
        if (cbHeader > FORMFILE_HEADER_MAX || cbHeader > size || memcmp(header, data, cbHeader) != 0)
            __builtin_trap();
        Store s;
        if (LoadFormBody((LPCWSTR)kForm, cbHeader, &s) &&
            (s.bytes.size() != size - cbHeader ||
             (!s.bytes.empty() && memcmp(s.bytes.data(), data + cbHeader, s.bytes.size()) != 0)))
            __builtin_trap();
    }
    // The job with this file as its overlay.
    std::vector<uint8_t> spooled;
    DWORD jobId = 0;
    const bool printed = PrintWithTheForm(spooled, jobId);
    bool whole = false;
    if (taken) {
        // Read through whole, and as long as the header records (when it
        // records a length).
        const std::vector<uint8_t> page(data + cbHeader, data + size);
        DWORD recorded = 0;
        whole = XlCheckPageBody(ReadMemory, (void *)&page, (DWORD)page.size(), nullptr) == XLBODY_WHOLE &&
                (!FormHeaderPageLength(header, cbHeader, &recorded) || recorded == page.size());
    }
    if (printed != whole)
        __builtin_trap();
    if (printed) {
        // The body goes into the job as it is, in the overlay stream.
        const uint8_t *body = data + cbHeader;
        const size_t cbBody = size - cbHeader;
        if (cbBody && std::search(spooled.begin(), spooled.end(), body, body + cbBody) == spooled.end())
            __builtin_trap();
    } else {
        // Refused, with the form's file named.
        WCHAR status[1024];
        PdGetJobStatusText(jobId, status, 1024);
        std::u16string text((const char16_t *)status);
        if (text.find(kForm) == std::u16string::npos || text.find(u"The overlay form ") != 0)
            __builtin_trap();
    }
    return 0;
}

// The headers each reader tells apart, and bodies of one read piece and of
// more than one.
extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    formseeds::AddHeaderSeeds(seeds);
    seeds->push_back(formseeds::FormFile(2, FORMFILE_HEADER_V2, FORMFILE_HEADER_V2, FORMFILE_PIECE));
    seeds->push_back(formseeds::FormFile(1, FORMFILE_HEADER_V1, FORMFILE_HEADER_V1, FORMFILE_PIECE + 40));
    // Pages the renderer takes, of one read piece and of more than one,
    // with their length recorded in the header or not.
    for (size_t n : {size_t(40), size_t(FORMFILE_PIECE + 3)}) {
        std::vector<uint8_t> f = formseeds::FormFile(2, FORMFILE_HEADER_V2, FORMFILE_HEADER_V2, 0);
        const std::vector<uint8_t> page = formseeds::PageBody(n);
        f.insert(f.end(), page.begin(), page.end());
        seeds->push_back(f);
        FormPageLengthBytes((DWORD)page.size(), &f[FORMFILE_PAGE_LENGTH_AT]);
        seeds->push_back(f);
    }
    // A page whose operators take attributes of several shapes (a scalar, a
    // pair, a box, an array), whole and with its SetFillMode made
    // SetClipMode: mutations of its ids, tags and operators meet the check
    // of the attributes each operator takes.
    const std::vector<uint8_t> shapes = {
        0xC0, 0x01, 0xF8, 0x46, 0x6E,                                // SetFillMode eEvenOdd
        0xD3, 0x64, 0x00, 0xC8, 0x00, 0xF8, 0x4C, 0x6B,              // SetCursor (100,200)
        0xC0, 0x00, 0xF8, 0x53, 0xE1, 0x0A, 0x00, 0x14, 0x00, 0xB8,  // SetClipRectangle eInterior,
        0x0B, 0xA0, 0x0F, 0xF8, 0x42, 0x68,                          //   (10,20,3000,4000)
        0xC8, 0xC1, 0x02, 0x00, 0x41, 0x42, 0xF8, 0xAB, 0xA8,        // Text "AB"
    };
    for (uint8_t fillOp : {uint8_t(0x6E), uint8_t(0x7F)}) {
        std::vector<uint8_t> f = formseeds::FormFile(2, FORMFILE_HEADER_V2, FORMFILE_HEADER_V2, 0);
        f.insert(f.end(), shapes.begin(), shapes.end());
        f[FORMFILE_HEADER_V2 + 4] = fillOp;
        FormPageLengthBytes((DWORD)shapes.size(), &f[FORMFILE_PAGE_LENGTH_AT]);
        seeds->push_back(f);
    }
}
