// Fuzz target: what the device-link library hands back and what the driver
// stored from it, read as the driver reads it.
//   - the capability block: the authentication and account-track types are
//     read only inside their fields;
//   - the stored middle-server record: the input's bytes become the packed
//     items and the enciphered interim id of a record with a valid header;
//     unpacking it must stay inside every field, and the set it gives must
//     pack and unpack again to itself;
//   - the device's unpacked set: the input's bytes laid over the first
//     items; packing keeps every text inside its enciphered field.
//
// Input: arbitrary bytes.
#include "pdbase.h"
#include "auth/lnkapi.h"
#include "auth/lnkcache.h"
#include "cipher/uicipher.h"
#include "../cipher/cipher_test_util.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void Setup()
{
    static CipherKeysFromSourceTree keys;
    static const UIENCSETTINGS aes = {UIENC_AES, 1, 0};
    SetUIEncryptionSettings(&aes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Setup();
    // Capability block.
    std::vector<BYTE> session(LAPISESSION_BYTES);
    memcpy(session.data() + LAPIS_CAPABILITY, data, size < LAPI_CAPABILITY_BYTES ? size : LAPI_CAPABILITY_BYTES);
    LONG type = LAPI_GetAuthType(session.data());
    Check(type >= 0 && type <= 4);
    LONG track = LAPI_GetAccountTrackType(session.data());
    Check(track >= 0 && track <= 4);

    // A stored record around the input.
    std::vector<BYTE> rec(CONTROLINFO_BYTES);
    memcpy(rec.data(), "VTCI", 4);
    double version = CONTROLINFO_VERSION;
    memcpy(rec.data() + 8, &version, 8);
    if (size >= 2)
        memcpy(rec.data() + 52, data, 2);
    size_t room = CONTROLINFO_BYTES - 56;
    if (size > 2)
        memcpy(rec.data() + 56, data + 2, size - 2 < room ? size - 2 : room);
    std::vector<BYTE> set1(CIX_BYTES), set2(CIX_BYTES);
    Check(UnpackControlInfo(NULL, rec.data(), CONTROLINFO_BYTES, NULL, set1.data()) != FALSE);
    std::vector<BYTE> rec2(CONTROLINFO_BYTES);
    Check(PackControlInfo(NULL, 1, set1.data(), rec2.data()) != FALSE);
    Check(UnpackControlInfo(NULL, rec2.data(), CONTROLINFO_BYTES, NULL, set2.data()) != FALSE);
    Check(memcmp(set1.data(), set2.data(), CIX_BYTES) == 0);

    // The device's set with the input over its first items.
    std::vector<BYTE> reply(CIX_BYTES);
    memcpy(reply.data(), data, size < CIX_BYTES ? size : CIX_BYTES);
    Check(PackControlInfo(NULL, 2, reply.data(), rec2.data()) != FALSE);
    Check(UnpackControlInfo(NULL, rec2.data(), CONTROLINFO_BYTES, NULL, set2.data()) != FALSE);
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    std::vector<uint8_t> s(64);
    memcpy(s.data() + 16, "MiddleServer", 12);
    seeds->push_back(s);
    std::vector<uint8_t> items(600, 0);
    items[0] = 3;
    items[2 + 435] = 6;  // a kind 6 item
    items[2 + 436 + 54] = 25;
    seeds->push_back(items);
}
