// Fuzz target: a TrueType font file from outside. The check either refuses
// it or every header piece and character the download then sends lies
// inside the file; nothing is read outside it.
#include "pdbase.h"
#include "xlout/xltext.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

BOOL Discard(XLSINK *, const void *, DWORD) { return TRUE; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size copy, so the sanitizer sees a read one byte too far.
    std::vector<uint8_t> copy(data, data + size);
    static const XLSINKOPS kOps = {Discard};
    XLSINK sink;
    XlSinkInit(&sink, &kOps);
    XLENC enc;
    XL_EncInit(&enc, &sink);
    enc.dwResX = enc.dwResY = 600;
    FONTOBJ fo;
    memset(&fo, 0, sizeof fo);
    const BYTE *pb = copy.empty() ? nullptr : copy.data();
    XLTTIMAGE img = {pb, (DWORD)copy.size(), FindTtcFontOffset(&fo, pb, (DWORD)copy.size())};
    if (CheckTrueTypeFont(&fo, &img) && FindOrAddSoftFont(&enc, "Fuzz", 64, 1, 0, FALSE, FALSE) == FALSE) {
        LPCSTR name = XL_CurrentSoftFontName(&enc);
        if (name) {
            DownloadSoftFontHeader(&enc, &fo, name, &img, FALSE);
            for (WCHAR c = 0x20; c < 0x100; ++c)
                DownloadTrueTypeGlyph(&enc, &fo, name, c, 0, c == 0x20, &img, FALSE);
            for (WCHAR g = 0; g < 64; ++g)
                DownloadTrueTypeGlyph(&enc, &fo, name, g, g, FALSE, &img, TRUE);
        }
    }
    XL_FreeFontContext(&fo);
    XL_EncFree(&enc);
    return 0;
}
