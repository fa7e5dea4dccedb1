// Fuzz target of the PCL XL reader that the renderer's form check and the
// stream checker stand on, alone: any bytes read as operators (from memory,
// and again through a reading function in pieces of a few bytes, which must
// read the same), each attribute held against its operator, and every
// image's and raster pattern's blocks decoded into rows.  It needs nothing
// but the reader, so the build for clang's libFuzzer can make it in seconds
// (scripts/test.sh builds and runs it that way).  Seeds: a small page with
// a run-length and a delta-row image, written here byte by byte.
#include "xlread/xlread.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The same bytes, handed out at most `piece` at a time.
class PieceSource : public xlread::Source {
public:
    PieceSource(const uint8_t *p, size_t n, size_t piece) : p_(p), n_(n), piece_(piece) {}
    size_t ReadAt(size_t offset, uint8_t *p, size_t n) override
    {
        if (offset >= n_)
            return 0;
        size_t k = n < piece_ ? n : piece_;
        if (k > n_ - offset)
            k = n_ - offset;
        std::memcpy(p, p_ + offset, k);
        return k;
    }

private:
    const uint8_t *p_;
    size_t n_, piece_;
};

struct Reading {
    size_t ops = 0, attrs = 0, rows = 0, errors = 0;
    xlread::Fault fault = xlread::Fault::None;
    size_t faultAt = 0;
};

Reading Read(xlread::Source &src, size_t size)
{
    Reading out;
    xlread::OpReader reader(src, size);
    xlread::Op op;
    std::vector<xlread::Value> loose;
    xlread::Raster raster;
    const xlread::ErrorFn error = [&](size_t, const std::string &) { ++out.errors; };
    const xlread::RowFn row = [&](std::vector<uint8_t> &&) { ++out.rows; };
    int components = 1;
    while (reader.Next(op, &loose)) {
        ++out.ops;
        for (const xlread::Attr &a : op.attrs) {
            ++out.attrs;
            if (xlread::FitAttribute(op.code, a) != xlread::AttrFit::Taken)
                ++out.errors;
            for (size_t k = 0; k < a.v.size(); ++k)
                (void)a.v.integer(k);
            (void)xlread::ValueName(a.id, a.v.size() ? a.v.integer(0) : 0);
        }
        if (op.name == "SetColorSpace")
            if (const xlread::Attr *cs = op.find(0x03))   // ColorSpace
                components = cs->v.size() && cs->v.integer(0) == 1 ? 1 : 3;
        if (op.name == "BeginImage" || op.name == "BeginRastPattern")
            xlread::BeginRaster(op, components, &raster, error);
        else if (op.name == "ReadImage" || op.name == "ReadRastPattern")
            xlread::ReadRasterBlock(op, &raster, 0, 0, error, row);
        else if (op.name == "EndImage" || op.name == "EndRastPattern")
            xlread::EndRaster(op, raster, error);
    }
    out.fault = reader.fault();
    out.faultAt = reader.faultAt();
    return out;
}

void Push(std::vector<uint8_t> &v, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        v.push_back((uint8_t)b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xlread::MemorySource whole(data, size);
    const Reading a = Read(whole, size);
    PieceSource pieces(data, size, 1 + (size % 7));
    const Reading b = Read(pieces, size);
    if (a.ops != b.ops || a.attrs != b.attrs || a.rows != b.rows || a.errors != b.errors || a.fault != b.fault ||
        a.faultAt != b.faultAt)
        __builtin_trap();   // the reading may not depend on how the bytes arrive

    // The row decoders on their own, with the input as one block.
    std::vector<uint8_t> seed(16, 0);
    xlread::DecodeDeltaRow(data, size, seed);
    std::vector<uint8_t> rowOut;
    size_t used = 0;
    xlread::DecodeRunLength(data, size, 1 + size % 33, rowOut, &used);
    int64_t w = 0, h = 0;
    int comps = 0;
    xlread::JpegFrame(std::vector<uint8_t>(data, data + size), &w, &h, &comps);
    return 0;
}

// A page in grey with an 8 x 2 image sent run-length, then delta row.
extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    std::vector<uint8_t> s;
    Push(s, {0xc0, 0x01, 0xf8, 0x03, 0x6a});                     // SetColorSpace eGray
    Push(s, {0xc0, 0x00, 0xf8, 0x64, 0xc0, 0x02, 0xf8, 0x62,     // ColorMapping eDirectPixel, ColorDepth e8Bit
             0xc1, 0x08, 0x00, 0xf8, 0x6c, 0xc1, 0x02, 0x00, 0xf8, 0x6b,   // SourceWidth, SourceHeight
             0xd1, 0x08, 0x00, 0x02, 0x00, 0xf8, 0x67, 0xb0});    // DestinationSize; BeginImage
    std::vector<uint8_t> rle;
    Push(rle, {0xf9, 0x07});   // eight 7s
    Push(rle, {0xf9, 0x03});   // eight 3s
    Push(s, {0xc1, 0x00, 0x00, 0xf8, 0x6d, 0xc1, 0x02, 0x00, 0xf8, 0x63, 0xc0, 0x01, 0xf8, 0x65,   // StartLine, BlockHeight, CompressMode RLE
             0xb1, 0xfa, (int)rle.size(), 0x00, 0x00, 0x00});
    s.insert(s.end(), rle.begin(), rle.end());
    Push(s, {0xb2});   // EndImage
    seeds->push_back(s);
    // The same block cut short, and its data read as delta rows.
    seeds->push_back(std::vector<uint8_t>(s.begin(), s.end() - 3));
    std::vector<uint8_t> d(s.begin(), s.end());
    for (size_t k = 0; k + 3 < d.size(); ++k)
        if (d[k] == 0xc0 && d[k + 1] == 0x01 && d[k + 2] == 0xf8 && d[k + 3] == 0x65) {
            d[k + 1] = 0x03;   // CompressMode eDeltaRowCompression
            break;
        }
    seeds->push_back(d);
}
