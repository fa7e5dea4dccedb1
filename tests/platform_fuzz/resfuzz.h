// Helpers of the resource fuzz targets: a module's compiled resource image
// built around the resource under test, and seeds taken from the driver's
// own compiled resources.
#pragma once
#include <windows.h>
#include "pdplat/testapi_kernel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace resfuzz {

// One resource of an image: numeric type and name, neutral language.
struct Res {
    WORD type;
    WORD name;
    const uint8_t *data;
    size_t size;
};

// A .res image of the resources in order, in a block of exactly its size:
// the data of the last resource ends where the block ends, so a reader that
// goes past that resource reads past the block.
class Image {
public:
    explicit Image(std::initializer_list<Res> list)
    {
        std::vector<uint8_t> b;
        Record(b, 0, 0, nullptr, 0); // the empty record a .res file opens with
        for (const Res &r : list)
            Record(b, r.type, r.name, r.data, r.size);
        // The padding after the last resource is not part of the image.
        size_ = b.size() - pad_;
        bytes_.reset(new uint8_t[size_ ? size_ : 1]);
        memcpy(bytes_.get(), b.data(), size_);
    }
    // Makes the image the program's resources for the life of this object.
    void Install() const { PdSetProgramResources(bytes_.get(), size_); }
    ~Image() { PdSetProgramResources(nullptr, 0); }

private:
    static void Put32(std::vector<uint8_t> &b, DWORD v) { b.insert(b.end(), (uint8_t *)&v, (uint8_t *)&v + 4); }
    static void Put16(std::vector<uint8_t> &b, WORD v) { b.insert(b.end(), (uint8_t *)&v, (uint8_t *)&v + 2); }
    void Record(std::vector<uint8_t> &b, WORD type, WORD name, const uint8_t *data, size_t n)
    {
        Put32(b, (DWORD)n);
        Put32(b, 32); // header: the two sizes, type, name and 16 bytes of fields
        Put16(b, 0xFFFF);
        Put16(b, type);
        Put16(b, 0xFFFF);
        Put16(b, name);
        Put32(b, 0);      // DataVersion
        Put16(b, 0x1030); // MemoryFlags
        Put16(b, 0);      // LanguageId: neutral
        Put32(b, 0);      // Version
        Put32(b, 0);      // Characteristics
        if (n)
            b.insert(b.end(), data, data + n);
        pad_ = (4 - n % 4) % 4;
        b.insert(b.end(), pad_, 0);
    }
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
    size_t pad_ = 0;
};

// The resources of one type in a compiled resource file, smallest first up
// to 'count' of at most 'maxBytes' each; none when the file is missing.
inline void SeedsFromResFile(const char *path, WORD type, size_t maxBytes, size_t count,
                             std::vector<std::vector<uint8_t>> *seeds)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return;
    std::vector<uint8_t> all;
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        all.insert(all.end(), buf, buf + n);
    fclose(f);
    std::vector<std::vector<uint8_t>> found;
    size_t at = 0;
    while (at + 16 <= all.size()) {
        DWORD dataSize, headerSize;
        memcpy(&dataSize, &all[at], 4);
        memcpy(&headerSize, &all[at + 4], 4);
        if (headerSize < 16 || headerSize > all.size() - at || dataSize > all.size() - at - headerSize)
            break;
        WORD t0, t1;
        memcpy(&t0, &all[at + 8], 2);
        memcpy(&t1, &all[at + 10], 2);
        if (t0 == 0xFFFF && t1 == type && dataSize && dataSize <= maxBytes)
            found.emplace_back(all.begin() + (long)(at + headerSize), all.begin() + (long)(at + headerSize + dataSize));
        at = (at + headerSize + dataSize + 3) / 4 * 4;
    }
    // A spread of sizes: every k-th of the sorted list.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.size() < b.size(); });
    size_t step = found.size() > count ? found.size() / count : 1;
    for (size_t i = 0; i < found.size() && count; i += step, count--)
        seeds->push_back(found[i]);
}

} // namespace resfuzz
