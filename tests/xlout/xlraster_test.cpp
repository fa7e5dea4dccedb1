// Image and raster-pattern rows compressed by the encoder and framed as the
// image writers frame them, read back through the checker's decoders.
#include "xltest.h"

#include <random>

TEST_F(XlTest, RasterRowsDecodeInTheChecker)
{
    std::mt19937 rng(3);
    const int W = 37, H = 12;   // 8-bit grey, 37 bytes a row, 40 padded
    std::vector<Bytes> rows(H, Bytes(W));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            rows[y][x] = (y % 3 == 0) ? (uint8_t)rng() : (y ? rows[y - 1][x] ^ (x % 7 == 0) : 0);
    rows[5] = rows[4];   // an unchanged row

    for (int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        XL_SetColorSpace(pe, eGray, nullptr, 0);
        XLSEQ q;
        XlSeqInit(&q, pe);
        XlSeqUByte(&q, eDirectPixel); XlSeqAttr(&q, XLA_ColorMapping);
        XlSeqUByte(&q, e8Bit); XlSeqAttr(&q, XLA_ColorDepth);
        XlSeqUInt16(&q, W); XlSeqAttr(&q, XLA_SourceWidth);
        XlSeqUInt16(&q, H); XlSeqAttr(&q, XLA_SourceHeight);
        XlSeqUInt16XY(&q, W, H); XlSeqAttr(&q, XLA_DestinationSize);
        XlSeqOp(&q, XLOP_BeginImage);
        XlSeqFlush(&q);
        // Two blocks of six rows.
        for (int block = 0; block < 2; ++block) {
            Bytes data;
            for (int y = block * 6; y < block * 6 + 6; ++y) {
                Bytes out(W * 2 + 16);
                if (mode == 1) {
                    Bytes padded = rows[y];
                    padded.resize(40, 0);
                    out.resize(CompressRunLength(out.data(), padded.data(), 40));
                    data.insert(data.end(), out.begin(), out.end());
                } else {
                    DWORD n = y == 0 ? CompressFirstDeltaRow(rows[y].data(), out.data(), W)
                                     : CompressDeltaRow(rows[y].data(), rows[y - 1].data(), out.data(), W);
                    data.push_back((uint8_t)n);
                    data.push_back((uint8_t)(n >> 8));
                    data.insert(data.end(), out.begin(), out.begin() + n);
                }
            }
            XlSeqInit(&q, pe);
            XlSeqUInt16(&q, (WORD)(block * 6)); XlSeqAttr(&q, XLA_StartLine);
            XlSeqUInt16(&q, 6); XlSeqAttr(&q, XLA_BlockHeight);
            XlSeqUByte(&q, (BYTE)mode); XlSeqAttr(&q, XLA_CompressMode);
            XlSeqOp(&q, XLOP_ReadImage);
            XlSeqFlush(&q);
            XL_WriteData(pe, data.data(), (DWORD)data.size());
        }
        XL_WriteOperator(pe, XLOP_EndImage);
        xlcheck::Result r = TakeChecked();
        ASSERT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
        ASSERT_EQ(r.rasters.size(), 1u);
        EXPECT_EQ(r.rasters[0].rows, rows);
        XL_ResetGSCacheForPage(&pe->gs, FALSE);
    }
}

// A JPEG stream of its frame header alone (w x h, comps components) and its
// end-of-image marker.
static Bytes JpegHead(int w, int h, int comps)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, (uint8_t)(8 + 3 * comps), 8, (uint8_t)(h >> 8), (uint8_t)h,
               (uint8_t)(w >> 8), (uint8_t)w, (uint8_t)comps};
    for (int c = 0; c < comps; ++c)
        b.insert(b.end(), {(uint8_t)(c + 1), 0x11, 0});
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// The checker's reading of images: a JPEG block counts its rows without
// decoding them and is kept whole, its frame checked against the block; and
// PopGS brings back the colour space PushGS saved, so that an image after it
// is read with the saved number of components.
TEST_F(XlTest, CheckerKeepsJpegBlocksAndRestoresTheColourSpace)
{
    auto begin = [&](WORD w, WORD h) {
        XLSEQ q;
        XlSeqInit(&q, pe);
        XlSeqUByte(&q, eDirectPixel); XlSeqAttr(&q, XLA_ColorMapping);
        XlSeqUByte(&q, e8Bit); XlSeqAttr(&q, XLA_ColorDepth);
        XlSeqUInt16(&q, w); XlSeqAttr(&q, XLA_SourceWidth);
        XlSeqUInt16(&q, h); XlSeqAttr(&q, XLA_SourceHeight);
        XlSeqUInt16XY(&q, w, h); XlSeqAttr(&q, XLA_DestinationSize);
        XlSeqOp(&q, XLOP_BeginImage);
        XlSeqFlush(&q);
    };
    auto read = [&](WORD start, WORD rows, BYTE mode, const Bytes &data) {
        XLSEQ q;
        XlSeqInit(&q, pe);
        XlSeqUInt16(&q, start); XlSeqAttr(&q, XLA_StartLine);
        XlSeqUInt16(&q, rows); XlSeqAttr(&q, XLA_BlockHeight);
        XlSeqUByte(&q, mode); XlSeqAttr(&q, XLA_CompressMode);
        XlSeqOp(&q, XLOP_ReadImage);
        XlSeqFlush(&q);
        XL_WriteData(pe, data.data(), (DWORD)data.size());
    };

    // Two JPEG blocks of 8 and 4 rows (what lies between the frame header
    // and the end is not looked at).
    XL_SetColorSpace(pe, eRGB, nullptr, 0);
    begin(16, 12);
    read(0, 8, 2, JpegHead(16, 8, 3));
    read(8, 4, 2, JpegHead(16, 4, 3));
    XL_WriteOperator(pe, XLOP_EndImage);
    xlcheck::Result r = TakeChecked();
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].rows.size(), 12u);
    ASSERT_EQ(r.rasters[0].jpeg.size(), 2u);
    EXPECT_EQ(r.rasters[0].jpeg[1], JpegHead(16, 4, 3));
    EXPECT_EQ(r.rasters[0].compressions, 1u << eJPEGCompression);

    // A frame of another size or component count than its block, data
    // that is no JPEG stream, and a stream that stops before its end.
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    XL_SetColorSpace(pe, eRGB, nullptr, 0);
    begin(16, 16);
    read(0, 4, 2, JpegHead(16, 8, 3));
    read(4, 4, 2, JpegHead(16, 4, 1));
    read(8, 4, 2, Bytes(30, 0xCD));
    const Bytes cut = JpegHead(16, 4, 3);
    read(12, 4, 2, Bytes(cut.begin(), cut.end() - 2));
    XL_WriteOperator(pe, XLOP_EndImage);
    r = TakeChecked();
    ASSERT_EQ(r.errors.size(), 4u) << Joined(r.errors);
    EXPECT_NE(r.errors[0].find("JPEG frame of 16x8, 3 components in a block of 16x4, 3"), std::string::npos);
    EXPECT_NE(r.errors[1].find("JPEG frame of 16x4, 1 components"), std::string::npos);
    EXPECT_NE(r.errors[2].find("without a frame header"), std::string::npos);
    EXPECT_NE(r.errors[3].find("without its end-of-image marker"), std::string::npos);

    // Grey saved, RGB set and dropped again: a grey row of 3 bytes.
    XL_ResetGSCacheForPage(&pe->gs, FALSE);
    XL_SetColorSpace(pe, eGray, nullptr, 0);
    XL_WriteOperator(pe, XLOP_PushGS);
    XL_SetColorSpace(pe, eRGB, nullptr, 0);
    XL_WriteOperator(pe, XLOP_PopGS);
    begin(3, 1);
    read(0, 1, 0, Bytes{1, 2, 3, 0});
    XL_WriteOperator(pe, XLOP_EndImage);
    r = TakeChecked();
    EXPECT_TRUE(r.errors.empty()) << Joined(r.errors) << r.listing;
    ASSERT_EQ(r.rasters.size(), 1u);
    EXPECT_EQ(r.rasters[0].bitsPerPixel, 8);
    ASSERT_EQ(r.rasters[0].rows.size(), 1u);
    EXPECT_EQ(r.rasters[0].rows[0], (Bytes{1, 2, 3}));
}

// Values of the wrong data type or shape in image and data-source attributes
// are reported, never read past.
