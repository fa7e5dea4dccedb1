// Settings texts from outside, each read the way the driver reads it:
//
// - an input that starts with the UTF-16 byte-order mark FF FE is a stored
//   preset's UTF-16 text (the mark dropped, an odd last byte too): parsed
//   and read through the preset sections, then written back into a new
//   document and serialised, as a preset is rebuilt;
// - any other input is a settings file (UTF-8): loaded for the strict
//   check, checked, and when the check passes laid over the stored
//   settings, read whole into a bundle, written back into a new document
//   and serialised, as an import and a later export do.  A file the checked
//   loader refuses (ill-formed UTF-8, a NUL, cut short) is loaded as a
//   preset file is, leniently.
//
// Each input takes one of these ways, so an input costs one parse and at
// most one laying over, one reading and one writing of the sections.  The parity of the
// size chooses how the model keeps overlay forms (files on this computer or
// forms held by the printer), which decides the keys of [Overlay].
#include "pdbase.h"
#include "pdplat/testapi_kernel.h"
#include "stores/settingbundle.h"
#include <string.h>
#include <vector>

namespace {

// What was read written into a new document, and that serialised.
void WriteBack(SETTINGBUNDLE *b, bool all)
{
    SETTINGDOC *out = CreateSettingDoc();
    if (!out)
        return;
    if (all)
        ExchangeAllSections(SETTING_DIR_WRITE, out, b);
    else
        ExchangePresetSections(SETTING_DIR_WRITE, out, b);
    DWORD cb = 0;
    HGLOBAL h = SerializeSettingDoc(out, &cb);
    if (h)
        GlobalFree(h);
    FreeSettingDoc(out);
}

struct Bundle {
    OEMDEV oem;
    SETTINGBUNDLE b;
    explicit Bundle(BOOL soft)
    {
        memset(&oem, 0, sizeof oem);
        memset(&b, 0, sizeof b);
        b.pOEMDev = &oem;
        b.bSoftOverlay = soft;
    }
    ~Bundle() { FreeSettingBundle(&b); }
};

// The stored settings an import lays a file over: a document written from
// an empty bundle, one for each kind of overlay forms, made once.
const SETTINGDOC *Stored(BOOL soft)
{
    static SETTINGDOC *stored[2];
    SETTINGDOC *&d = stored[soft ? 1 : 0];
    if (!d && (d = CreateSettingDoc()) != nullptr) {
        Bundle empty(soft);
        ExchangeAllSections(SETTING_DIR_WRITE, d, &empty.b);
    }
    return d;
}

void Preset(const unsigned char *data, size_t size, BOOL soft)
{
    std::vector<WCHAR> w(size / 2 + 1, 0);
    memcpy(w.data(), data, size & ~(size_t)1);
    SETTINGDOC *doc = ParseSettingDoc(w.data(), (DWORD)(size / 2));
    if (!doc)
        return;
    Bundle r(soft);
    // Every restore flag set: each gated section is read.
    memset(r.b.Header.byRestore, 1, sizeof r.b.Header.byRestore);
    ExchangePresetSections(SETTING_DIR_READ, doc, &r.b);
    WriteBack(&r.b, false);
    FreeSettingDoc(doc);
}

void File(const unsigned char *data, size_t size, BOOL soft)
{
    static bool once = false;
    if (!once) {
        PdSandboxReset();
        once = true;
    }
    HANDLE f = CreateFileW(WSTR("C:\\fuzz.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return;
    DWORD n = 0;
    if (size)
        WriteFile(f, data, (DWORD)size, &n, nullptr);
    CloseHandle(f);
    SETTINGCHECK chk;
    memset(&chk, 0, sizeof chk);
    SETTINGDOC *doc = nullptr;
    if (!LoadSettingDocChecked(WSTR("C:\\fuzz.txt"), &doc, &chk)) {
        FreeSettingDoc(LoadSettingDoc(WSTR("C:\\fuzz.txt")));
        return;
    }
    const SETTINGDOC *stored = Stored(soft);
    SETTINGDOC *merged = stored && CheckSettingSections(doc, soft, &chk) ? MergeSettingDoc(stored, doc, soft, IsFavouriteSettingDoc(doc, nullptr)) : nullptr;
    if (merged) {
        Bundle r(soft);
        ExchangeAllSections(SETTING_DIR_READ, merged, &r.b);
        WriteBack(&r.b, true);
        FreeSettingDoc(merged);
    }
    FreeSettingDoc(doc);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const BOOL soft = size & 1;
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE)
        Preset(data + 2, size - 2, soft);
    else
        File(data, size, soft);
    return 0;
}

// A preset's text as the store keeps it (UTF-16), behind the mark that
// chooses that reading here.
extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    static const char kPreset[] =
        "[DriverInfo]\r\nmodel=\"PCL XL Driver\"\r\nversionnum=1\r\nlanguage=\"en-US\"\r\n\r\n"
        "[EasySetName]\r\nname=\"Two up\"\r\ncomment=\"a \\\"quoted\\\" word\\r\\nand a line\"\r\n\r\n"
        "[OEMDEV]\r\nnCopies=3\r\nbNup=1\r\nnNup=2\r\nbWmk=1\r\nWmkInfo.szWmkStr=\"DRAFT\"\r\n"
        "PTInfoEach[3].szKey=\"Tray4\"\r\n\r\n"
        "[InterSheet1]\r\nInterSheetListName=\"List 1\"\r\nISPerPageNum=1\r\nISPerPage1.szPageNumber=\"2\"\r\n"
        "ISPerPage1.nPrintType=1\r\n\r\n"
        "[Watermark_Private]\r\nWMInfoCnt=1\r\nWMInfo1.szKey=\"Mine\"\r\nWMInfo1.szWmkStr=\"SECRET\"\r\n\r\n"
        "[Watermark_Order]\r\nWMOrderCnt=1\r\nWMOrder1.bPublic=0\r\nWMOrder1.szName=\"Mine\"\r\n";
    std::vector<uint8_t> s = {0xFF, 0xFE};
    for (const char *p = kPreset; *p; p++) {
        s.push_back((uint8_t)*p);
        s.push_back(0);
    }
    seeds->push_back(s);
}
