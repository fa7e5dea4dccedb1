// Fuzz target: the printer-wide device block and the default installed
// options read back from printer data that anything with access to the
// printer may have written.  The two parts of the block and the options are
// stored with the lengths the input gives; the readers must take a block
// only when the parts give exactly its bytes (and leave the caller's record
// untouched otherwise), and what they give is then used as the driver uses
// it: counts through their bounded accessors, the enciphered passphrase
// deciphered with its stored length.
//
// Input: byte 0 says which values exist (bit 0 part 1, bit 1 part 2, bit 2
// the installed options); bytes 1-2 and 3-4 are the lengths of the two parts
// (little-endian, cut to what the input holds); then the parts' bytes, and
// the rest is the installed options' value.
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "devmode/devdmode.h"
#include "pdplat/testapi.h"
#include "../cipher/cipher_test_util.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const WCHAR kPrinter[] = WSTR("Fuzz Printer");
const char kPrinterKey[] = "0F1E2D3C4B5A69788796";

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

HANDLE Printer()
{
    static HANDLE h = [] {
        static CipherKeysFromSourceTree keys;
        PdSpoolReset();
        PdAddPrinter(kPrinter, WSTR("USB001"), WSTR("PD Driver"), TRUE);
        PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
        HANDLE opened = NULL;
        OpenPrinterW(const_cast<LPWSTR>(kPrinter), &opened, &pd);
        return opened;
    }();
    return h;
}

void Store(const WCHAR *name, bool present, const uint8_t *p, size_t n)
{
    if (present)
        PdSetPrinterDataRaw(kPrinter, NULL, name, REG_BINARY, n ? p : (const BYTE *)"", (DWORD)n);
    else
        DeletePrinterDataW(Printer(), const_cast<LPWSTR>(name));
}

void UseDevOption(const DEVOPTION *o)
{
    Check(DevOptionCountInUse(o) <= DEVOPTION_MAX_OPTIONS);
    int len = DevOptionEncryptionKeyLen(o);
    Check(len >= 0 && len <= (int)DEVOPTION_KEY_BYTES);
    for (LONG mode : {UIENC_NONE, UIENC_AES, UIENC_DES}) {
        UIENCSETTINGS s = {mode, 0, 0};
        std::vector<BYTE> buf(o->byEncryptionKey, o->byEncryptionKey + DEVOPTION_KEY_BYTES);
        DWORD n = 0;
        BOOL ok = DecipherUIStringWith(&s, kPrinterKey, FALSE, buf.data(), (DWORD)len, DEVOPTION_KEY_BYTES, &n);
        Check(n <= DEVOPTION_KEY_BYTES);
        if (!ok)
            for (BYTE b : buf)
                Check(b == 0);
    }
    for (const TRAYINFO &t : o->TrayInfo)
        Check(strnlen(t.szKey, sizeof(t.szKey)) <= sizeof(t.szKey));
}

}  // namespace

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    DEVDMODE block;
    BuildDefaultDevDMode(&block, NULL);
    // a passphrase in the sealed form
    BYTE key[DEVOPTION_KEY_BYTES] = "device passphrase";
    UIENCSETTINGS none = {UIENC_NONE, 0, 0};
    DWORD n = EncryptUIStringWith(&none, kPrinterKey, key, sizeof(key));
    memcpy(block.DevOption.byEncryptionKey, key, sizeof(key));
    block.DevOption.nEncryptionKeyLen = (SHORT)n;
    block.DevOption.nEncryptionKey = 1;
    block.DevOption.nOptionCount = 5;
    std::vector<uint8_t> whole((const uint8_t *)&block, (const uint8_t *)&block + DEVDMODE_SIZE);
    std::vector<uint8_t> options((const uint8_t *)&block.DevOption, (const uint8_t *)&block.DevOption + DEVOPTION_SIZE);
    whole.resize(2 * DEVDMODE_SIZE, 0x5a);   // room for parts longer than the block
    auto seed = [&](uint8_t flags, size_t len1, size_t len2, bool option) {
        std::vector<uint8_t> s = {flags, (uint8_t)len1, (uint8_t)(len1 >> 8), (uint8_t)len2, (uint8_t)(len2 >> 8)};
        s.insert(s.end(), whole.begin(), whole.begin() + (long)(len1 + len2));
        if (option)
            s.insert(s.end(), options.begin(), options.end());
        seeds->push_back(s);
    };
    seed(7, DEVDMODE_PART1_SIZE, DEVDMODE_PART2_SIZE, true);   // as the driver writes them
    seed(3, 1000, 244, false);                                 // split elsewhere, same bytes
    seed(3, DEVDMODE_PART1_SIZE, 300, false);                  // part 2 too long
    seed(1, DEVDMODE_PART1_SIZE, 0, false);                    // part 2 missing
    seed(7, 1100, 100, true);                                  // short block
    seed(3, 0, DEVDMODE_SIZE, false);                          // part 1 empty, part 2 too long
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HANDLE h = Printer();
    Check(h != NULL);
    if (size < 5)
        return 0;
    uint8_t flags = data[0];
    size_t len1 = data[1] | (size_t)data[2] << 8, len2 = data[3] | (size_t)data[4] << 8;
    const uint8_t *p = data + 5;
    size_t left = size - 5;
    if (len1 > left) len1 = left;
    const uint8_t *part1 = p;
    p += len1, left -= len1;
    if (len2 > left) len2 = left;
    const uint8_t *part2 = p;
    p += len2, left -= len2;
    bool have1 = flags & 1, have2 = flags & 2, haveOption = flags & 4;
    Store(WSTR("Private DevMode01"), have1, part1, len1);
    Store(WSTR("Private DevMode02"), have2, part2, len2);
    Store(WSTR("DefaultDevOption"), haveOption, p, left);

    // the block: taken only when the parts hold exactly its bytes
    DEVDMODE *block = new DEVDMODE;
    memset(block, 0xA5, sizeof(*block));
    DWORD err = ReadPrinterDevDMode(h, block);
    // each part is read into at most DEVDMODE_PART1_SIZE bytes
    bool whole = have1 && have2 && len1 <= DEVDMODE_PART1_SIZE && len2 <= DEVDMODE_PART1_SIZE &&
                 len1 + len2 == DEVDMODE_SIZE;
    Check((err == ERROR_SUCCESS) == whole);
    const uint8_t *got = (const uint8_t *)block;
    if (whole) {
        Check(memcmp(got, part1, len1) == 0 && memcmp(got + len1, part2, len2) == 0);
        UseDevOption(&block->DevOption);
    } else {
        for (size_t i = 0; i < sizeof(*block); i++)
            Check(got[i] == 0xA5);
    }
    delete block;

    // the installed options: exactly their bytes or nothing
    DEVOPTION *option = new DEVOPTION;
    memset(option, 0xA5, sizeof(*option));
    err = ReadDefaultDevOption(h, option);
    bool exact = haveOption && left == DEVOPTION_SIZE;
    Check((err == ERROR_SUCCESS) == exact);
    if (exact) {
        Check(memcmp(option, p, DEVOPTION_SIZE) == 0);
        UseDevOption(option);
    } else {
        const uint8_t *o = (const uint8_t *)option;
        for (size_t i = 0; i < sizeof(*option); i++)
            Check(o[i] == 0xA5);
    }
    delete option;
    return 0;
}
