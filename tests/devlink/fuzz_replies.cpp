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
#include "stores/lnkcache.h"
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

// The buffers are kept from input to input: a set is nearly a megabyte, and
// making three of them afresh for every input was most of a run's time.
// Only what an input wrote is put back.
struct Buffers {
    std::vector<BYTE> session = std::vector<BYTE>(LAPISESSION_BYTES);
    std::vector<BYTE> rec = std::vector<BYTE>(CONTROLINFO_BYTES);
    std::vector<BYTE> rec2 = std::vector<BYTE>(CONTROLINFO_BYTES);
    std::vector<BYTE> set1 = std::vector<BYTE>(CIX_BYTES), set2 = std::vector<BYTE>(CIX_BYTES);
    std::vector<BYTE> reply = std::vector<BYTE>(CIX_BYTES); // zero but for an input's first bytes
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Setup();
    static Buffers &b = *new Buffers;
    // Capability block.
    memset(b.session.data(), 0, LAPISESSION_BYTES);
    memcpy(b.session.data() + LAPIS_CAPABILITY, data, size < LAPI_CAPABILITY_BYTES ? size : LAPI_CAPABILITY_BYTES);
    LONG type = LAPI_GetAuthType(b.session.data());
    Check(type >= 0 && type <= 4);
    LONG track = LAPI_GetAccountTrackType(b.session.data());
    Check(track >= 0 && track <= 4);

    // A stored record around the input.
    BYTE *rec = b.rec.data();
    memset(rec, 0, CONTROLINFO_BYTES);
    memcpy(rec, "VTCI", 4);
    double version = CONTROLINFO_VERSION;
    memcpy(rec + 8, &version, 8);
    if (size >= 2)
        memcpy(rec + 52, data, 2);
    size_t room = CONTROLINFO_BYTES - 56;
    if (size > 2)
        memcpy(rec + 56, data + 2, size - 2 < room ? size - 2 : room);
    // Unpacking writes the whole set, so the sets need no clearing.
    Check(UnpackControlInfo(NULL, rec, CONTROLINFO_BYTES, NULL, b.set1.data()) != FALSE);
    Check(PackControlInfo(NULL, 1, b.set1.data(), b.rec2.data()) != FALSE);
    Check(UnpackControlInfo(NULL, b.rec2.data(), CONTROLINFO_BYTES, NULL, b.set2.data()) != FALSE);
    Check(memcmp(b.set1.data(), b.set2.data(), CIX_BYTES) == 0);

    // The device's set with the input over its first items.
    const size_t over = size < CIX_BYTES ? size : CIX_BYTES;
    memcpy(b.reply.data(), data, over);
    Check(PackControlInfo(NULL, 2, b.reply.data(), b.rec2.data()) != FALSE);
    Check(UnpackControlInfo(NULL, b.rec2.data(), CONTROLINFO_BYTES, NULL, b.set2.data()) != FALSE);
    memset(b.reply.data(), 0, over);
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
