// Bitmap resources from an image module, read within their size: a
// picture whose header, colour table or rows reach past the resource is
// refused, and the rows of one taken start behind its colour table.
#include "pdbase.h"
#include "pageframe/dibres.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A DIB: header, colour table, rows.
std::vector<BYTE> Dib(LONG w, LONG h, WORD bits, DWORD clrUsed, DWORD colours, DWORD cbRows,
                      DWORD compression = BI_RGB)
{
    BITMAPINFOHEADER hd;
    // Zeroes the fields not set below, among them biSizeImage, so the header gives no row size of
    // its own.
    memset(&hd, 0, sizeof hd);
    hd.biSize = sizeof hd;
    hd.biWidth = w;
    hd.biHeight = h;
    hd.biPlanes = 1;
    hd.biBitCount = bits;
    hd.biCompression = compression;
    hd.biClrUsed = clrUsed;
    // The block ends exactly with the rows. The table really present (colours) is given apart from
    // the one the header claims (clrUsed), so a header can promise more than the block holds.
    std::vector<BYTE> out(sizeof hd + colours * 4 + cbRows, 0x5A);
    memcpy(out.data(), &hd, sizeof hd);
    return out;
}

// Rows are padded to four bytes: 33 pixels of 1 bit need 5 bytes and take 8, and 5 pixels of 24
// bits need 15 and take 16. A negative height means top-down rows, and its absolute value counts.
TEST(DibResource, TakenOnlyWithinItsSize)
{
    struct Case {
        const char *what;
        std::vector<BYTE> dib;
        bool taken;
    } cases[] = {
        {"8 bits, 144 x 135, a table of 272", Dib(144, 135, 8, 272, 272, 144 * 135), true},
        {"8 bits, the full table implied", Dib(3, 2, 8, 0, 256, 4 * 2), true},
        {"1 bit, top-down", Dib(33, -2, 1, 0, 2, 8 * 2), true},
        {"24 bits, no table", Dib(5, 5, 24, 0, 0, 16 * 5), true},
        {"one row byte short", Dib(144, 135, 8, 272, 272, 144 * 135 - 1), false},
        {"a table longer than the resource", Dib(4, 4, 8, 100000, 272, 16), false},
        {"a height past a side's limit", Dib(4, 4097, 8, 0, 256, 4 * 4097), false},
        {"the most negative height", Dib(4, INT32_MIN, 8, 0, 256, 64), false},
        {"no width", Dib(0, 4, 8, 0, 256, 64), false},
        {"compressed rows", Dib(4, 4, 8, 0, 256, 16, BI_RLE8), false},
        {"an odd bit count", Dib(4, 4, 7, 0, 128, 16), false},
        {"a header alone", Dib(4, 4, 24, 0, 0, 0), false},
    };
    for (const Case &c : cases) {
        // Starts as a non-null value, so a refused picture passes only if the call itself sets the
        // pointer to null.
        const void *bits = (const void *)1;
        const BITMAPINFO *bi = CheckDibResource(c.dib.data(), (DWORD)c.dib.size(), &bits);
        EXPECT_EQ(bi != nullptr, c.taken) << c.what;
        if (bi) {
            // A count in the header wins, even 272 for 8 bits, where the rows start at 40 + 272 *
            // 4 = 1128. A zero count means the full table up to 8 bits (2 colours for 1 bit) and
            // none above.
            const DWORD colours = bi->bmiHeader.biClrUsed ? bi->bmiHeader.biClrUsed
                                  : bi->bmiHeader.biBitCount <= 8 ? 1u << bi->bmiHeader.biBitCount : 0;
            EXPECT_EQ((const BYTE *)bits, c.dib.data() + sizeof(BITMAPINFOHEADER) + colours * 4) << c.what;
        } else {
            EXPECT_EQ(bits, nullptr) << c.what;
        }
    }
    // A header cut short, and none.
    std::vector<BYTE> d = Dib(4, 4, 24, 0, 0, 64);
    // The 48 bytes of rows are all there, but the size passed in decides: 39 bytes can't hold the
    // 40-byte header.
    EXPECT_EQ(CheckDibResource(d.data(), sizeof(BITMAPINFOHEADER) - 1, nullptr), nullptr);
    EXPECT_EQ(CheckDibResource(nullptr, 100, nullptr), nullptr);
}

} // namespace
