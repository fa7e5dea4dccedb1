// Overlay form files for the tests and fuzz targets of their readers: a
// header of each version, size and cut the readers tell apart, with a small
// body; the table of headers every reader is held to; a fuzz input written
// as a form file (the including file includes pdbase.h first).
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace formseeds {

// "ZFO1", the version and size words, a header of cbHeader bytes (an ANSI
// form name, or a UTF-16 one at 96 when ansi is null) and cbBody bytes of
// body.
inline std::vector<uint8_t> FormFile(uint16_t version, uint16_t size, size_t cbHeader, size_t cbBody,
                                     const char *ansi = "Letter", const char16_t *wide = nullptr)
{
    std::vector<uint8_t> f(cbHeader + cbBody, 0);
    for (size_t i = cbHeader; i < f.size(); i++)
        f[i] = (uint8_t)(i * 29 + 7);
    uint8_t h[224] = {};
    memcpy(h, "ZFO1", 4);
    h[4] = (uint8_t)version, h[5] = (uint8_t)(version >> 8);
    h[6] = (uint8_t)size, h[7] = (uint8_t)(size >> 8);
    if (ansi)
        memcpy(h + 16, ansi, strnlen(ansi, 64));
    for (size_t i = 0; wide && wide[i] && i < 64; i++)
        h[96 + 2 * i] = (uint8_t)wide[i], h[97 + 2 * i] = (uint8_t)(wide[i] >> 8);
    const uint32_t paper[2] = {2159, 2794};   // Letter, 0.1 mm
    memcpy(h + 80, paper, sizeof paper);
    h[88] = 2, h[90] = 1, h[92] = 0x58, h[93] = 0x02;   // colour, portrait, 600 dpi
    memcpy(f.data(), h, cbHeader < sizeof h ? cbHeader : sizeof h);
    return f;
}

// A page body of n bytes the renderer takes: operators as its encoder
// writes them (an attribute and its operator, five bytes each), the rest
// one-byte operators.
inline std::vector<uint8_t> PageBody(size_t n)
{
    static const uint8_t kSetROP[5] = {0xC0, 0xCC, 0xF8, 0x2C, 0x7B};   // ROP3 204, SetROP
    std::vector<uint8_t> b;
    b.reserve(n);
    while (n - b.size() >= sizeof kSetROP)
        b.insert(b.end(), kSetROP, kSetROP + sizeof kSetROP);
    while (b.size() < n)
        b.push_back(b.size() % 2 ? 0x60 : 0x61);   // PushGS, PopGS
    return b;
}

// Form files every module's reader takes or refuses alike: where the page
// begins (96 or 224), 0 for a file no reader takes.  A header's size word
// must be its version's: with another one, where the page begins is not
// known.
struct HeaderCase {
    const char *what;
    std::vector<uint8_t> file;
    size_t header;
};
inline std::vector<HeaderCase> HeaderCases()
{
    std::vector<uint8_t> magic = {'Z', 'F', 'O', '1'}, other = FormFile(2, 224, 224, 40);
    other[3] = '2';
    return {
        {"version 1, 96 bytes", FormFile(1, 96, 96, 40), 96},
        {"version 1, 96 bytes, no page", FormFile(1, 96, 96, 0), 96},
        {"version 1 with a size of 0", FormFile(1, 0, 96, 40), 0},
        {"version 1 with version 2's size", FormFile(1, 224, 224, 40), 0},
        {"version 1 with a size of its own", FormFile(1, 0x5A5A, 96, 40), 0},
        {"version 1 cut inside its header", FormFile(1, 96, 95, 0), 0},
        {"version 2, 224 bytes", FormFile(2, 224, 224, 40), 224},
        {"version 2, 224 bytes, no page", FormFile(2, 224, 224, 0), 224},
        {"version 2 with version 1's size", FormFile(2, 96, 224, 40), 0},
        {"version 2 with a size of 0", FormFile(2, 0, 224, 40), 0},
        {"version 2 cut inside its header", FormFile(2, 224, 160, 0), 0},
        {"version 3", FormFile(3, 224, 224, 40), 0},
        {"another magic", other, 0},
        {"the magic alone", magic, 0},
        {"seven bytes", FormFile(2, 224, 7, 0), 0},
        {"empty", {}, 0},
    };
}

// The headers every reader of a form file tells apart.
inline void AddHeaderSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    seeds->push_back(FormFile(1, 96, 96, 0));                 // version 1, no body
    seeds->push_back(FormFile(1, 0, 96, 40));                 // version 1 with a size of 0
    seeds->push_back(FormFile(1, 224, 224, 40));              // version 1 with version 2's size
    seeds->push_back(FormFile(2, 224, 224, 0));               // version 2, no body
    seeds->push_back(FormFile(2, 224, 160, 0));               // version 2 cut short
    seeds->push_back(FormFile(2, 96, 224, 40));               // version 2 with version 1's size
    seeds->push_back(FormFile(3, 224, 224, 40));              // a later version
    seeds->push_back(FormFile(2, 224, 224, 40, "0123456789012345678901234567890123456789012345678901234567890123"));
    seeds->push_back(FormFile(2, 224, 224, 40, nullptr, u"\u30d5\u30a9\u30fc\u30e0"));   // a UTF-16 name
    seeds->push_back(FormFile(1, 96, 7, 0));                  // shorter than the magic and the two words
}

// Writes a fuzz input as the form file at winPath (made or emptied): false
// when it cannot be made.
inline bool PutFormFile(LPCWSTR winPath, const uint8_t *data, size_t size)
{
    HANDLE f = CreateFileW(winPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    if (size)
        WriteFile(f, data, (DWORD)size, &n, nullptr);
    CloseHandle(f);
    return true;
}

}  // namespace formseeds
