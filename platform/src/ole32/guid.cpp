// CoCreateGuid: a deterministic sequence of distinct version-4 GUIDs.
#include <windows.h>
#include "pdplat/winerror.h"

#include <atomic>
#include <string.h>

namespace {

// Turns an atomic counter into GUIDs: each call takes two consecutive values and Mix scrambles
// each into 8 bytes. The counter starts at 0, so every run repeats the sequence.
std::atomic<unsigned long long> g_next{0};

unsigned long long Mix(unsigned long long z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

PDAPI HRESULT WINAPI CoCreateGuid(GUID *pguid)
{
    if (!pguid)
        return E_INVALIDARG;
    unsigned long long n = g_next.fetch_add(2);
    unsigned long long a = Mix(n), b = Mix(n + 1);
    BYTE raw[16];
    memcpy(raw, &a, 8);
    memcpy(raw + 8, &b, 8);
    memcpy(pguid, raw, sizeof(GUID));
    // Data3's top four bits become version 4; Data4[0]'s top two become variant 10.
    pguid->Data3 = (WORD)((pguid->Data3 & 0x0FFF) | 0x4000);
    pguid->Data4[0] = (BYTE)((pguid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}
