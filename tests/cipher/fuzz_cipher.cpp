// Fuzz target: reading stored texts that were tampered with, and parsing a
// damaged key file.  The text buffer is exactly its stated size on the heap,
// so the sanitizer build catches any access beyond it.
//
// Input: byte 0 chooses the operation (setting, AES form, key-file parse),
// byte 1 the buffer size, byte 2 the stated enciphered length; the rest is
// the buffer's content (or the key file's text).
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "cipher_test_util.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char kPrinterKey[] = "0F1E2D3C4B5A69788796";

void InstallKeys()
{
    static bool done = false;
    if (!done) {
        static CipherKeysFromSourceTree keys;
        done = true;
    }
}

}  // namespace

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    InstallKeys();
    // well-formed stored texts of every setting, so that mutations start
    // from valid ciphertexts
    for (uint8_t op = 0; op < 6; op++) {
        UIENCSETTINGS s = {op % 3, op == 5 ? 2 : 0, 0};
        std::vector<uint8_t> buf(81, 0);
        memcpy(buf.data(), "a password", 10);
        DWORD n = op < 3 ? EncryptUIStringWith(&s, kPrinterKey, buf.data(), (DWORD)buf.size())
                         : EncryptUIStringAesWith(&s, kPrinterKey, buf.data(), (DWORD)buf.size());
        std::vector<uint8_t> seed = {op, (uint8_t)buf.size(), (uint8_t)n};
        seed.insert(seed.end(), buf.begin(), buf.end());
        seeds->push_back(seed);
    }
    std::string file = ReadFileText(PD_CIPHER_KEYFILE);
    std::vector<uint8_t> seed = {6, 0, 0};
    seed.insert(seed.end(), file.begin(), file.end());
    seeds->push_back(seed);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    InstallKeys();
    if (size < 3)
        return 0;
    uint8_t op = data[0] % 7;
    if (op == 6) {
        CIPHERKEYS k;
        ParseCipherKeys((const char *)data + 3, size - 3, &k);
        return 0;
    }
    DWORD cbBuf = data[1];
    DWORD cbEnc = data[2];
    std::vector<uint8_t> content(data + 3, data + size);
    uint8_t *buf = new uint8_t[cbBuf ? cbBuf : 1];
    for (DWORD i = 0; i < cbBuf; i++)
        buf[i] = i < content.size() ? content[i] : 0;
    UIENCSETTINGS s = {op % 3, (data[0] >> 4) & 3, (data[0] >> 6) & 1};
    const char *key = (data[0] & 8) ? kPrinterKey : NULL;
    DWORD n = op < 3 ? DecryptUIStringWith(&s, key, cbBuf ? buf : NULL, cbEnc, cbBuf)
                     : DecryptUIStringAesWith(&s, key, cbBuf ? buf : NULL, cbEnc, cbBuf);
    if (n > cbBuf)
        __builtin_trap();
    // and enciphering whatever the buffer holds
    n = op < 3 ? EncryptUIStringWith(&s, key, cbBuf ? buf : NULL, cbBuf)
               : EncryptUIStringAesWith(&s, key, cbBuf ? buf : NULL, cbBuf);
    if (n > cbBuf)
        __builtin_trap();
    delete[] buf;
    return 0;
}
