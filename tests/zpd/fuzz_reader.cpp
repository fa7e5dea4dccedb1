// Fuzz target: the description-file reader over arbitrary bytes.  Every
// reader is driven the way the loaders drive it; none may read outside the
// buffer or write past its output.
#include "pdbase.h"
#include "zpd/zpdfile.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size copy, so the sanitizer sees a read one byte too far.
    std::vector<uint8_t> copy(data, data + size);
    ZPDFILE f;
    ZpdAttachBuffer(&f, copy.empty() ? nullptr : copy.data(), (DWORD)copy.size());
    static const char *kNames[] = {"FeatureSetting", "DevInfo", "PaperSize", "InTray", "Copies", "MessageStr",
                                   "RegistryKeySetting", "Version", "DeviceOption", "Watermark", "Missing"};
    ZPDFILEHEADER h = {0, 0};
    ReadZpdBlock(&f, 0, sizeof h, &h);
    for (const char *name : kNames) {
        CHAR key[32];
        GetZpdSectionString(&f, name, key, sizeof key);
        CHAR value[256];
        GetZpdPairValue(&f, name, "Staple", value, sizeof value);
        GetZpdLongPairValue(&f, name, "VendorName", value, sizeof value);
        ZPDSECT s;
        if (!OpenZpdSection(&f, name, &s))
            continue;
        ZPDRANGE r;
        ReadZpdRangeItem(&f, s.dwOffset + ZPD_SECTION_RANGE_AT, &r);
        ZPDCHAIN ch;
        ZpdChainBegin(&s, &ch);
        ZPDENTRY e;
        DWORD n = 0;
        while (ZpdChainNext(&f, &ch, &e, nullptr) && n++ < 4096) {
            CHAR a[32];
            WCHAR w[48];
            ReadZpdStringA(&f, e.dwKey, a, sizeof a);
            ReadZpdStringA(&f, e.dwValueA, a, sizeof a);
            ReadZpdStringW(&f, e.dwText, w, 48);
        }
        for (DWORD i = 0; i < s.idx.dwCount && i < 4096; i++) {
            DWORD rec;
            ZPDPAPERREC p;
            if (ReadZpdRecordOffset(&f, &s.idx, i, &rec))
                ReadZpdBlock(&f, rec, sizeof p, &p);
        }
        ZPDINDEX pairs;
        if (ReadZpdPairIndex(&f, &s, &pairs)) {
            ZPDPAIR p;
            for (DWORD i = 0; i < pairs.dwCount && i < 4096 && ReadZpdPair(&f, &pairs, i, &p); i++) {
            }
        }
    }
    // The walks of the command and constraint files go through the byte read.
    DWORD off = 8;
    for (int k = 0; k < 64 && off < h.dwEndOffset; k++) {
        CMDSECTIONROW row;
        if (ReadZpdData(&f, &row, sizeof row, off) != (LONG)sizeof row || row.dwNext <= off)
            break;
        off = row.dwNext;
    }
    return 0;
}

// Seeds beside the files given on the command line: a file with nothing.
extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    seeds->push_back({});
}
