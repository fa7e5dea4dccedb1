// A module's compiled resource image (the .res file windres writes) as an
// index of its resources.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace pdk {

// A resource type or name: a 16-bit id or an upper-case string.
struct ResId {
    bool isId = true;
    WORD id = 0;
    std::u16string name;
};

struct ResEntry {
    ResId type;
    ResId name;
    WORD language;
    const BYTE *data;
    DWORD size;
};

struct ResImage {
    std::vector<ResEntry> entries;
    bool present = false;  // the module has a resource image at all
};

// Reads the records of a .res image; false when it is malformed (the records
// read before the fault are kept).
bool ParseResImage(const void *image, size_t cb, ResImage &out);

}  // namespace pdk
