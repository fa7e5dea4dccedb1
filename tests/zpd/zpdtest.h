// Helpers of the description-file tests.
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"

#include "compile.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace zpdtest {

// Gives tests a path from description source to a readable record. CompileText saves the text in a
// per-process directory, parses it from there and compiles it with default options. The resulting
// bytes can be inspected or patched with Get32 and Put32, then handed to a Mem, whose F() supplies
// the record.
inline std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline std::string TempDir()
{
    const char *t = getenv("TMPDIR");
    std::string d = std::string(t ? t : "/tmp") + "/zpd_tests_" + std::to_string(getpid());
    // The result is ignored, so later calls in the same process simply reuse the directory.
    mkdir(d.c_str(), 0700);
    return d;
}

inline std::string WriteText(const std::string &name, const std::string &text)
{
    std::string p = TempDir() + "/" + name;
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// Compiles source text written to a temporary file of that name.
inline std::vector<uint8_t> CompileText(const std::string &name, const std::string &text)
{
    zpdc::Source src = zpdc::ParseSource(WriteText(name, text));
    return zpdc::Compile(src, zpdc::Options());
}

inline uint32_t Get32(const std::vector<uint8_t> &b, size_t at)
{
    // Little-endian: 34 12 00 80 reads as 0x80001234. The cast keeps the top byte's shift out of
    // int's sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

inline void Put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

inline std::string Narrow(const WCHAR *w)
{
    std::u16string u;
    for (; *w; w++)
        u += (char16_t)*w;
    return zpdc::Utf16ToUtf8(u);
}

// A record over a byte vector that the reader can read.
struct Mem {
    std::vector<uint8_t> bytes;
    ZPDFILE f;
    explicit Mem(std::vector<uint8_t> b) : bytes(std::move(b)) { ZpdAttachBuffer(&f, bytes.data(), (DWORD)bytes.size()); }
    // f is attached to this object's own bytes; a memberwise copy would pair a new vector with a
    // record set up on the old one.
    Mem(const Mem &) = delete;
    ZPDFILE *F() { return &f; }
};

} // namespace zpdtest
