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
    // The image itself, read into entries at the first look-up (EntriesOf):
    // a module whose resources are never asked for is never walked.
    const void *image = nullptr;
    size_t cb = 0;
    bool parsed = false;
    // The entries by type and name, each group in image order: made at the
    // first look-up of a name, so a look-up does not walk every entry.
    std::vector<uint32_t> byId;
};

// Keeps a module's image to be read at its first look-up.
void SetResImage(const void *image, size_t cb, ResImage &out);

// The records of the image, read on the first call; the caller holds the
// loader lock.
const std::vector<ResEntry> &EntriesOf(ResImage &r);

// Reads the records of a .res image; false when it is malformed (the records
// read before the fault are kept).
bool ParseResImage(const void *image, size_t cb, ResImage &out);

}  // namespace pdk
