// Fuzz target: icons, cursors and bitmaps read from a module's resources.
// The input is a group directory and an image: its first two bytes give the
// directory's length, the directory follows and the rest is the image.  The
// image is offered as icon 1, cursor 1 and bitmap 1 and the directory as
// icon group 1 and cursor group 1; each is read once as the last resource of
// the module's image, so a read past its own size is a read past the block.
#include "resfuzz.h"

namespace {

void Load(const resfuzz::Image &image, UINT type, int cx, int cy, UINT flags)
{
    image.Install();
    HANDLE h = LoadImageW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(1), type, cx, cy, flags);
    if (!h)
        return;
    if (type == IMAGE_BITMAP)
        DeleteObject((HGDIOBJ)h);
    else
        DestroyIcon((HICON)h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 1 << 18)
        return 0;
    size_t dirLen = (size_t)data[0] | (size_t)data[1] << 8;
    data += 2, size -= 2;
    if (dirLen > size)
        dirLen = size;
    const uint8_t *dir = data, *img = data + dirLen;
    const size_t imgLen = size - dirLen;
    const WORD kCursor = 1, kBitmap = 2, kIcon = 3, kGroupCursor = 12, kGroupIcon = 14;
    {
        resfuzz::Image last({{kGroupIcon, 1, dir, dirLen}, {kIcon, 1, img, imgLen}});
        Load(last, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
        Load(last, IMAGE_ICON, 16, 16, 0);
    }
    {
        resfuzz::Image last({{kIcon, 1, img, imgLen}, {kGroupIcon, 1, dir, dirLen}});
        Load(last, IMAGE_ICON, 0, 0, 0);
    }
    {
        resfuzz::Image last({{kGroupCursor, 1, dir, dirLen}, {kCursor, 1, img, imgLen}});
        Load(last, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
    }
    {
        resfuzz::Image last({{kCursor, 1, img, imgLen}, {kGroupCursor, 1, dir, dirLen}});
        Load(last, IMAGE_CURSOR, 0, 0, 0);
    }
    {
        resfuzz::Image last({{kBitmap, 1, img, imgLen}});
        Load(last, IMAGE_BITMAP, 0, 0, 0);
    }
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    // Small icons of the image module, each with an icon directory of one
    // entry naming it, and small bitmaps with an empty directory.
    std::vector<std::vector<uint8_t>> icons, bitmaps;
    resfuzz::SeedsFromResFile(PD_IMGRES_RES, 3, 2400, 4, &icons);
    resfuzz::SeedsFromResFile(PD_IMGRES_RES, 2, 2400, 4, &bitmaps);
    for (const auto &ico : icons) {
        BITMAPINFOHEADER h = {};
        if (ico.size() >= sizeof h)
            memcpy(&h, ico.data(), sizeof h);
        uint8_t dir[6 + 14] = {0, 0, 1, 0, 1, 0};
        dir[6] = (uint8_t)h.biWidth;
        dir[7] = (uint8_t)(h.biHeight / 2);
        dir[10] = 1;
        dir[12] = (uint8_t)h.biBitCount;
        DWORD n = (DWORD)ico.size();
        memcpy(dir + 14, &n, 4);
        dir[18] = 1;
        std::vector<uint8_t> s = {sizeof dir, 0};
        s.insert(s.end(), dir, dir + sizeof dir);
        s.insert(s.end(), ico.begin(), ico.end());
        seeds->push_back(s);
    }
    // The cursors with a cursor directory of one entry.
    std::vector<std::vector<uint8_t>> cursors;
    resfuzz::SeedsFromResFile(PD_IMGRES_RES, 1, 2400, 2, &cursors);
    for (const auto &cur : cursors) {
        BITMAPINFOHEADER h = {};
        if (cur.size() >= 4 + sizeof h)
            memcpy(&h, cur.data() + 4, sizeof h);
        uint8_t dir[6 + 14] = {0, 0, 2, 0, 1, 0};
        WORD w = (WORD)h.biWidth, ht = (WORD)h.biHeight, planes = 1, bpp = h.biBitCount;
        memcpy(dir + 6, &w, 2);
        memcpy(dir + 8, &ht, 2);
        memcpy(dir + 10, &planes, 2);
        memcpy(dir + 12, &bpp, 2);
        DWORD n = (DWORD)cur.size();
        memcpy(dir + 14, &n, 4);
        dir[18] = 1;
        std::vector<uint8_t> s = {sizeof dir, 0};
        s.insert(s.end(), dir, dir + sizeof dir);
        s.insert(s.end(), cur.begin(), cur.end());
        seeds->push_back(s);
    }
    for (const auto &bmp : bitmaps) {
        std::vector<uint8_t> s = {0, 0};
        s.insert(s.end(), bmp.begin(), bmp.end());
        seeds->push_back(s);
    }
}
