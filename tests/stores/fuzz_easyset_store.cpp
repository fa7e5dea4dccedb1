// Fuzz target: the preset stores, which are outside input (printer data any
// program with the right may write): a stream of records parsed as it is,
// and the same bytes cut into the chunks "EasySetData0001"... under a
// stored count that may lie, read back from the printer's data.  What was
// taken is saved and read again: the same presets come back.
//
// Input: a 4-byte chunk count, a byte of chunk lengths each, then the
// stream.
#include "stores/easyset.h"

#include <winspool.h>
#include "pdplat/testapi.h"
#include "pdplat/testapi_spool.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

HANDLE Printer()
{
    static HANDLE h = [] {
        PdSpoolReset();
        PdRegistryReset();
        PdAddPrinter((LPCWSTR)u"PD Printer", (LPCWSTR)u"USB001", (LPCWSTR)u"PD Driver", TRUE);
        HANDLE p = nullptr;
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        OpenPrinterW((LPWSTR)u"PD Printer", &p, &pd);
        return p;
    }();
    return h;
}

DWORD Count(const EASYSETLIST &l)
{
    DWORD n = 0;
    for (const EASYSETPRESET *p = l.pFirst; p; p = p->pNext)
        n++;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 200000)
        return 0;
    // The stream as it is.
    std::vector<BYTE> exact(data, data + size);
    EASYSETLIST direct = {};
    ParseEasySetStream(exact.empty() ? nullptr : exact.data(), (DWORD)exact.size(), size & 1, &direct);
    ClearEasySetList(&direct);

    HANDLE h = Printer();
    if (!h || size < 5)
        return 0;
    DWORD declared;
    memcpy(&declared, data, 4);
    size_t chunks = data[4] % 8;
    size_t at = 5 + chunks;
    if (at > size)
        return 0;
    WCHAR name[32];
    for (size_t i = 1; i <= 9; i++) {
        wsprintfW(name, (LPCWSTR)u"EasySetData%04u", (unsigned)i);
        DeletePrinterDataW(h, name);
    }
    for (size_t i = 0; i < chunks; i++) {
        // Lengths up to 40,735 bytes: some beyond a chunk's 16,384.
        size_t want = (size_t)data[5 + i] * 97 + (data[5 + i] & 0x80 ? 16000 : 0);
        size_t n = want < size - at ? want : size - at;
        wsprintfW(name, (LPCWSTR)u"EasySetData%04u", (unsigned)(i + 1));
        SetPrinterDataW(h, name, REG_BINARY, n ? (BYTE *)data + at : (BYTE *)"", (DWORD)n);
        at += n;
    }
    SetPrinterDataW(h, (LPWSTR)u"EasySetDataCnt", (declared & 0x100) ? REG_BINARY : REG_DWORD, (BYTE *)&declared, 4);
    EASYSETLIST l = {};
    LoadSharedEasySets(h, &l);
    const DWORD taken = Count(l);
    if (SaveSharedEasySets(&l, h)) {
        EASYSETLIST again = {};
        LoadSharedEasySets(h, &again);
        if (Count(again) != taken)
            __builtin_trap();
        ClearEasySetList(&again);
    }
    ClearEasySetList(&l);
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    // Two small presets in one stream, cut into two chunks.
    std::vector<uint8_t> stream;
    for (const char16_t *n : {u"First", u"Second"}) {
        EASYSETHEADER hd;
        memset(&hd, 0, sizeof hd);
        memcpy(hd.byMagic, "VTES", 4);
        hd.dwVersion = 1;
        for (size_t i = 0; n[i]; i++)
            hd.szName[i] = n[i];
        const char16_t text[] = u"[OEMDEV]\r\nnCopies=2\r\n";
        hd.cbText = sizeof text - 2;
        stream.insert(stream.end(), (uint8_t *)&hd, (uint8_t *)&hd + sizeof hd);
        stream.insert(stream.end(), (const uint8_t *)text, (const uint8_t *)text + hd.cbText);
    }
    std::vector<uint8_t> s = {2, 0, 0, 0, 2, 9, 200};
    s.insert(s.end(), stream.begin(), stream.end());
    seeds->push_back(s);
}
