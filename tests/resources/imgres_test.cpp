// The image module as the driver sees it through the platform: exactly the
// listed bitmaps, each a DIB of its listed size and depth; the icon groups
// and cursors with the images they name; the string table with the texts
// the code loads and no string where none is listed.
#include <windows.h>

#include "pdplat/testapi.h"
#include "res/pdimgid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Res looks every resource up under this language; Ids and String pass no language of their own.
const WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// One row of bitmaps.txt: width and height in pixels, and bits per pixel. The height is compared
// with the absolute value of a DIB's height, so it is listed without a sign.
struct Listed {
    int w = 0, h = 0, bpp = 0;
};

std::map<int, Listed> ReadBitmaps()
{
    // Keyed by id, so a repeated id keeps only its last row, and a file that can't be opened gives
    // an empty map, which the count check in BitmapsAreTheListedDibs turns into a failure.
    std::map<int, Listed> out;
    std::ifstream f(PD_IMG_DATA_DIR "/bitmaps.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        int id;
        std::string size;
        Listed l;
        s >> id >> size >> l.bpp;
        // This is also the filter for malformed rows: if the id or size can't be read, size is
        // empty and sscanf does not return 2. A size of "93x121" gives w 93 and h 121. Columns
        // after the depth are ignored here.
        if (std::sscanf(size.c_str(), "%dx%d", &l.w, &l.h) == 2) out[id] = l;
    }
    return out;
}

// group id -> image ids, for "icon" or "cursor" lines.
std::map<int, std::vector<int>> ReadGroups(const std::string& kind)
{
    std::map<int, std::vector<int>> out;
    std::ifstream f(PD_IMG_DATA_DIR "/icons.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        std::string k, tok;
        int gid;
        // Blank lines and lines of another kind drop out here, as does a line with no number after
        // its first word.
        if (!(s >> k >> gid) || k != kind) continue;
        // The entry is made before any image is read, so a group listed without images still
        // counts as a group.
        auto& imgs = out[gid];
        // Image tokens start with a digit and contain a colon; the first token that doesn't ends
        // the list. atoi stops at the colon, so "12:32x32" would yield image 12. The cast matters
        // because isdigit is undefined for negative char values.
        while (s >> tok && std::isdigit(static_cast<unsigned char>(tok[0])) && tok.find(':') != std::string::npos)
            imgs.push_back(std::atoi(tok.c_str()));
    }
    return out;
}

BOOL CALLBACK Collect(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR p)
{
    // For an integer resource the name pointer is the id itself, not an address to read. String
    // names are passed over, so Ids reports numbered resources only.
    if (IS_INTRESOURCE(name)) reinterpret_cast<std::set<int>*>(p)->insert(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    return TRUE;
}

class ImgRes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the load because LoadLibraryW is given a bare file name.
        PdSetDriverDir(PD_BIN_DIR);
        mod = LoadLibraryW(u"PDIMGRES.DLL");
        ASSERT_NE(mod, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp fails, so mod can still be null here.
        if (mod) FreeLibrary(mod);
    }
    std::set<int> Ids(LPCWSTR type)
    {
        std::set<int> ids;
        // The callback fills ids through the pointer. A type with no resources leaves the set
        // empty, which then fails the comparison with the listed ids.
        EnumResourceNamesW(mod, type, Collect, reinterpret_cast<LONG_PTR>(&ids));
        return ids;
    }
    const uint8_t* Res(LPCWSTR type, int id, DWORD* size)
    {
        // The pointer returned in the end is into the module's own resource data: it is not freed
        // by the caller and must not be used after TearDown. When nothing is found, *size is left
        // untouched, so callers that check it start it at 0.
        HRSRC rs = FindResourceExW(mod, type, MAKEINTRESOURCEW(id), kJapanese);
        if (!rs) return nullptr;
        *size = SizeofResource(mod, rs);
        HGLOBAL g = LoadResource(mod, rs);
        return g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
    }
    std::u16string String(UINT id)
    {
        WCHAR buf[512];
        // The count excludes the terminator and is 0 for an id without a string, so a missing
        // string and an empty one both come back as empty text.
        int n = LoadStringW(mod, id, buf, 512);
        return std::u16string(buf, n > 0 ? n : 0);
    }
    HMODULE mod = nullptr;
};

TEST_F(ImgRes, BitmapsAreTheListedDibs)
{
    auto listed = ReadBitmaps();
    ASSERT_EQ(listed.size(), 1027u);
    std::set<int> want;
    for (auto& [id, l] : listed) want.insert(id);
    // Set equality catches both a listed bitmap that is absent and a bitmap that nobody listed.
    EXPECT_EQ(Ids(RT_BITMAP), want);
    for (auto& [id, l] : listed) {
        DWORD size = 0;
        const uint8_t* p = Res(RT_BITMAP, id, &size);
        ASSERT_NE(p, nullptr) << id;
        BITMAPINFOHEADER h;
        // Stops the test before the copy below could read past a resource shorter than a header.
        ASSERT_GE(size, sizeof h) << id;
        std::memcpy(&h, p, sizeof h);
        EXPECT_EQ(h.biSize, 40u) << id;
        EXPECT_EQ(h.biWidth, l.w) << id;
        // A negative height marks a DIB stored top row first; only the magnitude is listed.
        EXPECT_EQ(std::abs(h.biHeight), l.h) << id;
        EXPECT_EQ(h.biBitCount, l.bpp) << id;
        if (h.biBitCount <= 8) {
            // Zero in biClrUsed means a full table, so 16 colours at 4 bits per pixel.
            DWORD colours = h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount;
            // Header, 4 bytes per colour, then rows padded to 4 bytes. For 93 x 121 at 4 bits with
            // a full table, a row is (372 + 31) / 32 * 4 = 48 bytes, so 40 + 64 + 5808 = 5912.
            // Trailing padding is allowed, hence "at least" in the check.
            DWORD need = 40 + 4 * colours + (l.w * h.biBitCount + 31) / 32 * 4 * l.h;
            EXPECT_GE(size, need) << id;
        }
    }
}

// A DIB resource's pixel as a colour (its colour table's entry).
COLORREF DibPixel(const uint8_t* p, int x, int y)
{
    // Expects an uncompressed DIB with a colour table and x and y inside it, as nothing is
    // range-checked. y counts from the top of the picture.
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    const int bpp = h.biBitCount, height = std::abs(h.biHeight);
    const DWORD colours = h.biClrUsed ? h.biClrUsed : 1u << bpp;
    const uint8_t* table = p + h.biSize;
    // With a positive height the bottom row is stored first: in a bitmap 121 high, y = 0 reads
    // stored row 120.
    const uint8_t* row = table + 4 * colours + (h.biWidth * bpp + 31) / 32 * 4 * (h.biHeight > 0 ? height - 1 - y : y);
    // The leftmost pixel sits in the high bits. At 1 bit, x = 9 is bit 6 of byte 1; at 4 bits, x =
    // 3 is the low half of byte 1. Other depths are read as one byte per pixel.
    const int v = bpp == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : bpp == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : row[x];
    const uint8_t* q = table + 4 * v;
    // Colour table entries are stored blue, green, red.
    return RGB(q[2], q[1], q[0]);
}

// Every image drawn through a mask (the mask ANDed, then the image XORed
// onto the page) is black wherever its mask lets the page through, so the
// page shows there unchanged, and never black where the mask is opaque
// only because the image left a hole: the mask rows name every image they
// serve ("mask:897,899,900").
TEST_F(ImgRes, ImagesAreBlackWhereTheirMasksAreClear)
{
    std::ifstream f(PD_IMG_DATA_DIR "/bitmaps.txt");
    std::string line;
    int pairs = 0;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        int maskId, bpp;
        std::string size, kind;
        if (line.empty() || line[0] == '#' || !(s >> maskId >> size >> bpp >> kind) || kind.rfind("mask:", 0) != 0)
            continue;
        // Drops the five characters of "mask:" and leaves the comma-separated image ids.
        std::istringstream images(kind.substr(5));
        std::string one;
        while (std::getline(images, one, ',')) {
            const int imageId = std::atoi(one.c_str());
            DWORD n = 0;
            const uint8_t* image = Res(RT_BITMAP, imageId, &n);
            const uint8_t* mask = Res(RT_BITMAP, maskId, &n);
            ASSERT_TRUE(image && mask) << imageId << " / " << maskId;
            // The loops run over the image's dimensions and read the mask at the same coordinates,
            // so a mask has to be at least as large as its images.
            BITMAPINFOHEADER h;
            std::memcpy(&h, image, sizeof h);
            // Counted rather than asserted per pixel, so a bad pair gives one message. White in
            // the mask is the clear part: AND with white keeps the page, and XOR with black then
            // leaves it alone.
            int wrong = 0;
            for (int y = 0; y < std::abs(h.biHeight); y++)
                for (int x = 0; x < h.biWidth; x++)
                    if (DibPixel(mask, x, y) == RGB(255, 255, 255) && DibPixel(image, x, y) != RGB(0, 0, 0))
                        wrong++;
            EXPECT_EQ(wrong, 0) << "image " << imageId << " is not black where mask " << maskId << " is clear";
            pairs++;
        }
    }
    // Keeps the test from passing without comparing anything, for instance when the list can't be
    // opened.
    EXPECT_GT(pairs, 300);
}

// Bitmaps whose size and depth the pages rely on.
TEST_F(ImgRes, KnownBitmapSizes)
{
    struct Row { int id, w, h, bpp; };
    // These sizes are written out here instead of read from bitmaps.txt, so changing a bitmap and
    // its listing together still fails.
    const Row rows[] = {
        {IDB_PREVIEWTILE, 204, 200, 8},          {IDB_SHEET_PORTRAIT, 93, 121, 4},
        {IDB_SHEET_LANDSCAPE, 121, 93, 4},       {217, 65, 93, 4},
        {IDB_PAGEBORDER_LANDSCAPE, 95, 67, 1},   {IDB_PAGEBORDER_PORTRAIT, 67, 95, 1},
        {IDB_QUALITY_FIRST, 144, 135, 8},        {IDB_QUALITY_FIRST + 1, 144, 135, 1},
        {1084, 144, 135, 8},                     {IDB_PRINTTYPE, 33, 46, 4},
        {IDB_PRINTTYPE2, 33, 46, 4},             {IDB_TABSHEETS_5, 174, 183, 8},
        {IDB_PRESETSTRIP, 16, 1280, 4},          {IDB_PRESETSTRIP_MASK, 16, 1280, 1},
        {IDB_SHAREMARKS, 16, 32, 4},             {307, 11, 13, 4},
        {493, 19, 13, 4},                        {801, 39, 34, 4},
        {10036, 39, 34, 4},                      {11139, 39, 34, 1},
        {551, 95, 65, 4},                        {552, 65, 95, 4},
        {1020, 83, 109, 4},                      {1021, 83, 109, 1},
        {9956, 21, 27, 4},                       {9968, 146, 96, 4},
        {9972, 96, 146, 4},                      {IDB_OUTMETHOD_3, 32, 32, 4},
        {IDB_SWATCH_RED, 16, 16, 4},             {IDB_HINTICON, 16, 16, 8},
        {IDB_CHECKBOXES, 15, 45, 8},             {IDB_CHECKBOXES_MASK, 15, 45, 1},
        {485, 48, 48, 8},                        {486, 48, 48, 1},
        {455, 32, 32, 4},                        {IDB_NUPDIRSTRIP, 32, 896, 4},
        {11000, 24, 95, 4},                      {11004, 123, 29, 4},
        {11012, 60, 91, 4},                      {11024, 36, 36, 4},
        {9988, 115, 10, 4},                      {10008, 115, 9, 4},
        {433, 115, 5, 4},                        {11022, 85, 7, 4},
    };
    for (const Row& r : rows) {
        DWORD size = 0;
        const uint8_t* p = Res(RT_BITMAP, r.id, &size);
        ASSERT_NE(p, nullptr) << r.id;
        BITMAPINFOHEADER h;
        std::memcpy(&h, p, sizeof h);
        EXPECT_EQ(h.biWidth, r.w) << r.id;
        EXPECT_EQ(std::abs(h.biHeight), r.h) << r.id;
        EXPECT_EQ(h.biBitCount, r.bpp) << r.id;
    }
}

TEST_F(ImgRes, IconGroupsAndCursorsNameTheirImages)
{
    struct Kind { const char* name; LPCWSTR group, image; size_t groups; std::set<int> images; };
    // Cursor images continue the numbering after the icon images: 1 to 35 are icons, 36 and 37
    // cursors.
    std::set<int> icons, cursors = {36, 37};
    for (int i = 1; i <= 35; i++) icons.insert(i);
    const Kind kinds[] = {
        {"icon", RT_GROUP_ICON, RT_ICON, 31, icons},
        {"cursor", RT_GROUP_CURSOR, RT_CURSOR, 2, cursors},
    };
    for (const Kind& k : kinds) {
        auto listed = ReadGroups(k.name);
        EXPECT_EQ(listed.size(), k.groups) << k.name;
        std::set<int> want;
        for (auto& [g, imgs] : listed) want.insert(g);
        EXPECT_EQ(Ids(k.group), want) << k.name;
        EXPECT_EQ(Ids(k.image), k.images) << k.name;
        for (auto& [g, imgs] : listed) {
            DWORD size = 0;
            const uint8_t* p = Res(k.group, g, &size);
            ASSERT_NE(p, nullptr) << g;
            // A group starts with three 16-bit words: reserved, type (1 for icons, 2 for cursors)
            // and the number of entries.
            uint16_t hdr[3];
            std::memcpy(hdr, p, sizeof hdr);
            EXPECT_EQ(hdr[1], k.group == RT_GROUP_ICON ? 1 : 2) << g;
            ASSERT_EQ(hdr[2], imgs.size()) << g;
            // Each entry takes 14 bytes, so a group of two images is 6 + 28 = 34 bytes. Asserting
            // this keeps the entry loop inside the resource.
            ASSERT_EQ(size, 6 + 14 * imgs.size()) << g;
            for (size_t e = 0; e < imgs.size(); e++) {
                uint32_t bytes;
                uint16_t id;
                // Within an entry the image's byte count is at offset 8 and its id at 12. For the
                // second entry these are bytes 28 and 32. The fields are copied out because they
                // need not be aligned for a direct 32-bit read.
                std::memcpy(&bytes, p + 6 + 14 * e + 8, 4);
                std::memcpy(&id, p + 6 + 14 * e + 12, 2);
                // Compared position by position, so the order of images on the icons.txt line
                // matters too.
                EXPECT_EQ(id, imgs[e]) << g;
                DWORD isize = 0;
                EXPECT_NE(Res(k.image, id, &isize), nullptr) << g << " " << id;
                EXPECT_EQ(isize, bytes) << g << " " << id;
            }
        }
    }
}

TEST_F(ImgRes, StringTable)
{
    const struct { UINT id; const char16_t* text; } fixed[] = {
        {IDS_KEY_INSTALLEDMEMORY, u"InstalledMemory"},   {IDS_KEY_OPTIONALDUPLEXER, u"OptionalDuplexer"},
        {IDS_KEY_MANUALFEEDER, u"ManualFeeder"},         {IDS_KEY_HARDDISK, u"HardDisk"},
        {IDS_KEY_NONE, u"None"},                         {IDS_KEY_DUPLEXNOTUMBLE, u"DuplexNoTumble"},
        {IDS_KEY_DUPLEXTUMBLE, u"DuplexTumble"},         {IDS_KEY_MEMORYCARD1, u"MemoryCard1"},
        {IDS_KEY_PAPERCASSETTE1, u"PaperCassette1"},     {IDS_KEY_PAPERCASSETTE2, u"PaperCassette2"},
        {IDS_KEY_PAPERCASSETTE3, u"PaperCassette3"},     {IDS_KEY_PAPERCASSETTE4, u"PaperCassette4"},
        {IDS_KEY_PAPERCASSETTE5, u"PaperCassette5"},
        {IDS_CONFLICTNOTICE, u"［%s］ の ［%s］ は、次の設定と同時に指定できません。\r\n\r\n      ［%s］ : ［%s］"},
        {IDS_DRIVERVERSION, u"ドライババージョン : %x.%02x"},
        {IDS_AUTOCHANGE_HEAD, u"%sを使用するためには、次の設定を変更する必要があります。\r\n\r\n"},
        {IDS_AUTOCHANGE_LINE, u"　・%s ： %s ⇒ %s\r\n"},
        {IDS_AUTOCHANGE_TAIL, u"\r\n自動で変更してもいいですか。"},
    };
    // The match is exact, including line breaks, full-width characters and the format
    // placeholders.
    for (auto& f : fixed) EXPECT_EQ(String(f.id), f.text) << f.id;

    // 512 strings in 85 blocks of 16, and nothing between them: 9003 sits in
    // a block of listed strings yet has none.
    std::set<UINT> blocks;
    int count = 0;
    // Covers the whole 16-bit id range. The counter is wider than 16 bits, so it can reach the end
    // value and stop.
    for (UINT id = 0; id < 0x10000; id++) {
        if (!String(id).empty()) {
            count++;
            // Strings are stored in blocks of 16 consecutive ids: 9003 / 16 is 562, the block for
            // ids 8992 to 9007.
            blocks.insert(id / 16);
        }
    }
    EXPECT_EQ(count, 512);
    EXPECT_EQ(blocks.size(), 85u);
    // Counts the stored blocks themselves, so a block holding no text at all would show up as a
    // difference from the count above.
    EXPECT_EQ(Ids(RT_STRING).size(), 85u);
    WCHAR buf[8] = {u'x'};
    EXPECT_EQ(LoadStringW(mod, 9003, buf, 8), 0);
    // The buffer size includes the terminator, so 8 leaves room for 7 characters.
    EXPECT_EQ(LoadStringW(mod, 9016, buf, 8), 7);  // truncated, terminated
    EXPECT_EQ(std::u16string(buf), u"DuplexN");
}

}  // namespace
