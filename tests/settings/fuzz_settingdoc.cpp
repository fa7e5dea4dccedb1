// Settings documents from outside: the text parsed as UTF-16 and as a
// UTF-8 file, checked, read into a bundle and written again.
#include "pdbase.h"
#include "pdplat/testapi_kernel.h"
#include "stores/settingbundle.h"
#include <string.h>
#include <vector>

namespace {

// The document checked and read as a settings file and as a preset; with
// writeBack, what was read written into a new document and serialised (one
// pass of the writer is enough: it writes every key of the record whatever
// was read, so it runs for one reading of an input, not two).
void Exercise(SETTINGDOC *doc, BOOL soft, bool writeBack)
{
    SETTINGCHECK chk;
    CheckSettingSections(doc, soft, &chk);
    OEMDEV oem;
    memset(&oem, 0, sizeof(oem));
    SETTINGBUNDLE b;
    memset(&b, 0, sizeof(b));
    b.pOEMDev = &oem;
    b.bSoftOverlay = soft;
    ExchangeAllSections(SETTING_DIR_READ, doc, &b);
    b.Header.byRestore[RESTORE_WATERMARK] = 1;
    ExchangePresetSections(SETTING_DIR_READ, doc, &b);
    SETTINGDOC *out = writeBack ? CreateSettingDoc() : nullptr;
    if (out) {
        ExchangeAllSections(SETTING_DIR_WRITE, out, &b);
        DWORD cb = 0;
        HGLOBAL h = SerializeSettingDoc(out, &cb);
        if (h) GlobalFree(h);
        FreeSettingDoc(out);
    }
    FreeSettingBundle(&b);
    DWORD cb = 0;
    HGLOBAL h = SerializeSettingDoc(doc, &cb);
    if (h) GlobalFree(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size > 1 << 16) return 0;
    // As UTF-16 text.
    std::vector<WCHAR> w(size / 2 + 1, 0);
    memcpy(w.data(), data, size & ~(size_t)1);
    SETTINGDOC *doc = ParseSettingDoc(w.data(), (DWORD)(size / 2));
    if (doc) {
        Exercise(doc, size & 1, false);
        FreeSettingDoc(doc);
    }
    // As a file.
    static bool once = false;
    if (!once) {
        PdSandboxReset();
        once = true;
    }
    HANDLE f = CreateFileW(WSTR("C:\\fuzz.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD n = 0;
        if (size) WriteFile(f, data, (DWORD)size, &n, nullptr);
        CloseHandle(f);
        SETTINGCHECK chk;
        SETTINGDOC *d2 = nullptr;
        if (LoadSettingDocChecked(WSTR("C:\\fuzz.txt"), &d2, &chk)) {
            Exercise(d2, FALSE, true);
            FreeSettingDoc(d2);
        }
        SETTINGDOC *d3 = LoadSettingDoc(WSTR("C:\\fuzz.txt"));
        FreeSettingDoc(d3);
    }
    return 0;
}
