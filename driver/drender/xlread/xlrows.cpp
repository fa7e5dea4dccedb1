// The rows of an image's or raster pattern's data blocks (see xlread.h).
#include "xlread.h"

#include <cstdint>
#include <cstring>

namespace xlread {

namespace {

// A missing attribute and an empty value both give 0, so a caller that must tell absence from zero
// tests the pointer first.
int64_t First(const Attr *a) { return a && a->v.size() ? a->v.integer(0) : 0; }

// A JPEG block ends with the end-of-image marker, after its scan.
bool JpegEnds(const std::vector<uint8_t> &j)
{
    const size_t n = j.size();
    // The size test also keeps n - 2 from wrapping on a very short block. The marker must be the
    // last two bytes, so padding after it fails.
    return n >= 4 && j[n - 2] == 0xFF && j[n - 1] == 0xD9;
}

}  // namespace

// Delta-row commands applied to the seed row: a command byte (replacement
// count - 1 in bits 7-5, offset in bits 4-0, 31 followed by extension bytes
// up to and including the first byte below 255), then the replacement bytes.
// The offset counts from the end of the previous replacement.
bool DecodeDeltaRow(const uint8_t *p, size_t n, std::vector<uint8_t> &row)
{
    // The row is both seed and result, edited in place: bytes no command covers keep the previous
    // row's values, and n of 0 repeats that row whole. When false is returned, earlier commands
    // may already have changed it.
    size_t at = 0, pos = 0;
    while (at < n) {
        uint8_t cmd = p[at++];
        // For example 0x43 gives count 3 and offset 3: from the row's start, bytes 3 to 5 are
        // replaced and pos moves to 6.
        size_t count = (cmd >> 5) + 1;
        size_t offset = cmd & 31;
        if (offset == 31) {
            uint8_t e;
            do {
                // An offset of exactly 31 still needs an extension byte of 0. Extensions 255 and 4
                // give 31 + 255 + 4 = 290.
                if (at >= n)
                    return false;
                e = p[at++];
                offset += e;
            } while (e == 255);
        }
        pos += offset;
        // Both limits are tested before the copy: the replacement bytes must be present and must
        // fit in the row. Since at never exceeds n, the subtraction cannot wrap.
        if (n - at < count || pos + count > row.size())
            return false;
        memcpy(row.data() + pos, p + at, count);
        at += count;
        pos += count;
    }
    return true;
}

// Run-length (PackBits) decoding: control byte c, 0-127: c + 1 literal
// bytes follow; 129-255 (-127..-1 as a signed byte): the next byte repeated
// 1 - c times; 128: no operation.
bool DecodeRunLength(const uint8_t *p, size_t n, size_t rowBytes, std::vector<uint8_t> &row, size_t *consumed)
{
    size_t at = 0;
    row.clear();
    // The output size ends the loop, not the input's end, so surplus input is left unread and
    // shows only through *consumed. With rowBytes 0 nothing is consumed.
    while (row.size() < rowBytes) {
        if (at >= n)
            return false;
        // The signed reading chooses the case: 0x02 copies the next 3 bytes, while 0xFE is -2 and
        // repeats the next byte 3 times.
        int8_t c = (int8_t)p[at++];
        if (c >= 0) {
            size_t k = (size_t)c + 1;
            if (n - at < k || row.size() + k > rowBytes)
                return false;
            row.insert(row.end(), p + at, p + at + k);
            at += k;
        } else if (c != -128) {
            size_t k = (size_t)(1 - c);
            if (at >= n || row.size() + k > rowBytes)
                return false;
            row.insert(row.end(), k, p[at++]);
        }
    }
    if (consumed)
        *consumed = at;
    return true;
}

// Walks the marker segments from the start-of-image marker by their lengths, without decoding
// them. The outputs are written only when true is returned.
bool JpegFrame(const std::vector<uint8_t> &j, int64_t *w, int64_t *h, int *comps)
{
    if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= j.size()) {
        if (j[at] != 0xFF)
            return false;
        uint8_t m = j[at + 1];
        if (m == 0xFF) {
            // One byte only is passed over, so that the second 0xFF can itself be the prefix of a
            // marker: FF FF C0 is read as fill, then C0.
            ++at;   // fill byte
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker's, hence the least
        // value of 2 and the step of 2 + len to the next segment.
        size_t len = (size_t)(j[at + 2] << 8 | j[at + 3]);
        if (len < 2 || at + 2 + len > j.size())
            return false;
        // C4, C8 and CC lie in the same range but are no frame headers: Huffman tables, a reserved
        // code and arithmetic-coding conditioning.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // Eight bytes reach just through the component count: length 2, precision 1, height 2,
            // width 2, count 1.
            if (len < 8)
                return false;
            const uint8_t *f = j.data() + at + 4;
            *h = f[1] << 8 | f[2];
            *w = f[3] << 8 | f[4];
            *comps = f[5];
            return true;
        }
        if (m == 0xDA)
            return false;
        at += 2 + len;
    }
    return false;
}

bool BeginRaster(const Op &op, int components, Raster *r, const ErrorFn &error)
{
    *r = Raster();
    // Set before the attributes are looked at. On the early return below the height stays 0, so
    // later blocks are held to zero rows and EndRaster finds 0 of 0.
    r->open = true;
    r->pattern = op.code == 0xB3;
    const Attr *w = op.find(0x6C), *h = op.find(0x6B), *d = op.find(0x62), *m = op.find(0x64);
    if (!w || !h || !d || !m) {
        error(op.offset, op.name + " without SourceWidth, SourceHeight, ColorDepth or ColorMapping");
        return false;
    }
    r->width = First(w);
    r->height = First(h);
    if (r->width < 0 || r->width > 0xFFFF || r->height < 0 || r->height > 0xFFFF) {
        // The raster still opens and true is returned, but with zero size, which keeps the row
        // arithmetic below within small numbers.
        error(op.offset, op.name + ": source size out of range");
        r->width = r->height = 0;
    }
    r->colorDepth = First(d) == 0 ? 1 : First(d) == 1 ? 4 : 8;
    r->indexed = First(m) == 1;
    r->components = components;
    r->bitsPerPixel = r->colorDepth * (r->indexed ? 1 : components);
    // Rounded up to whole bytes: 10 pixels of 3 components at 4 bits are 120 bits, 15 bytes; 10
    // indexed pixels at 1 bit take 2.
    r->rowBytes = (size_t)((r->width * r->bitsPerPixel + 7) / 8);
    // The first delta row is applied to a row of zeros, and the seed's size is the limit
    // DecodeDeltaRow checks against.
    r->seed.assign(r->rowBytes, 0);
    return true;
}

int ReadRasterBlock(const Op &op, Raster *r, int protocolClass, int protocolRevision, const ErrorFn &error,
                    const RowFn &row)
{
    const Attr *sl = op.find(0x6D), *bh = op.find(0x63), *cm = op.find(0x65);
    if (!sl || !bh || !cm) {
        error(op.offset, op.name + " without StartLine, BlockHeight or CompressMode");
        return -1;
    }
    if (!op.hasData) {
        error(op.offset, op.name + " without data");
        return -1;
    }
    // A wrong StartLine is reported but not obeyed: rows are still taken in order from rowCount.
    if (First(sl) < 0 || (size_t)First(sl) != r->rowCount)
        error(op.offset, op.name + ": StartLine " + std::to_string(First(sl)) + " after " +
                             std::to_string(r->rowCount) + " rows");
    int64_t rows = First(bh);
    if (rows < 0 || (int64_t)r->rowCount + rows > r->height) {
        error(op.offset, op.name + ": more rows than the image has");
        rows = r->height - (int64_t)r->rowCount;   // only the image's own rows are read
    }
    const Attr *pad = op.find(0x6E);
    // Without the attribute rows are padded to 4 bytes, so 15 become 16. The clamp to 1..255 also
    // keeps the division below from dividing by zero.
    const int64_t padBy = pad ? First(pad) : 4;
    const size_t padTo = padBy < 1 ? 1 : (padBy > 255 ? 255 : (size_t)padBy);
    const size_t padded = (r->rowBytes + padTo - 1) / padTo * padTo;
    const uint8_t *p = op.data.data();
    const size_t n = op.data.size();
    size_t at = 0;
    const int mode = (int)First(cm);
    ++r->blocks;
    if (mode >= 0 && mode < 8)
        r->compressions |= 1u << mode;
    // The count goes up after the callback, so while row runs rowCount is still the index of the
    // row handed over. Rows lost to an early return stay uncounted, and EndRaster then reports
    // them.
    auto give = [&](std::vector<uint8_t> &&one) {
        row(std::move(one));
        ++r->rowCount;
    };
    if (mode == 3 && protocolClass == 2 && protocolRevision == 0)
        error(op.offset, op.name + ": delta-row compression in a class 2.0 stream");
    if (mode == 2) {
        // A JPEG block is kept whole for a decoder: its frame must be the
        // block's size, in the colour space's components, 8 bits each, and
        // the block must end where its image ends.
        if (r->indexed || r->colorDepth != 8)
            error(op.offset, op.name + ": JPEG data for other than 8-bit direct pixels");
        int64_t jw = 0, jh = 0;
        int jc = 0;
        if (!JpegFrame(op.data, &jw, &jh, &jc))
            error(op.offset, op.name + ": JPEG data without a frame header");
        else if (jw != r->width || jh != rows || jc != r->components)
            error(op.offset, op.name + ": JPEG frame of " + std::to_string(jw) + "x" + std::to_string(jh) + ", " +
                                 std::to_string(jc) + " components in a block of " + std::to_string(r->width) +
                                 "x" + std::to_string(rows) + ", " + std::to_string(r->components));
        else if (!JpegEnds(op.data))
            error(op.offset, op.name + ": JPEG data without its end-of-image marker");
        // The rows are counted even after a frame error, so that one bad block does not also upset
        // the next block's StartLine check.
        for (int64_t k = 0; k < rows; ++k)
            give(std::vector<uint8_t>());
        return mode;
    }
    // Run-length data is one stream over the block's padded rows: a run may
    // go on past a row's end into the next row.
    std::vector<uint8_t> rleBlock;
    if (mode == 1) {
        size_t used = 0;
        // Dividing tests the product without overflowing it; a padded size of 0 is replaced by 1
        // for the division.
        if (rows > 0 && (size_t)rows > SIZE_MAX / (padded ? padded : 1)) {
            error(op.offset, op.name + ": a block too large to decode");
            return mode;
        }
        if (!DecodeRunLength(p + at, n - at, padded * (size_t)rows, rleBlock, &used)) {
            error(op.offset, op.name + ": malformed run-length data of " + std::to_string(rows) + " rows from row " +
                                 std::to_string(r->rowCount));
            return mode;
        }
        at += used;
    }
    for (int64_t k = 0; k < rows; ++k) {
        std::vector<uint8_t> one;
        if (mode == 0) {
            if (n - at < padded) {
                error(op.offset, op.name + ": uncompressed rows shorter than their padded size");
                return mode;
            }
            one.assign(p + at, p + at + r->rowBytes);
            at += padded;
        } else if (mode == 1) {
            // Padding is dropped here: with 15 bytes padded to 16, row 2 is bytes 32 to 46 of the
            // block.
            one.assign(rleBlock.begin() + (size_t)k * padded, rleBlock.begin() + (size_t)k * padded + r->rowBytes);
        } else if (mode == 3) {
            if (n - at < 2) {
                error(op.offset, op.name + ": delta row without its byte count");
                return mode;
            }
            // The byte count is little-endian: 05 01 means 261 bytes. Delta rows follow one
            // another without padding.
            size_t len = p[at] | (p[at + 1] << 8);
            at += 2;
            if (n - at < len) {
                error(op.offset, op.name + ": delta row longer than the data");
                return mode;
            }
            // Decoding into the seed leaves it ready for the next row, in this block or a later
            // one; the caller gets a copy.
            if (!DecodeDeltaRow(p + at, len, r->seed)) {
                error(op.offset, op.name + ": malformed delta row " + std::to_string(r->rowCount));
                return mode;
            }
            one = r->seed;
            at += len;
        } else {
            error(op.offset, op.name + ": unknown CompressMode " + std::to_string(mode));
            return mode;
        }
        give(std::move(one));
    }
    // Reached only when every row was decoded; the surplus is reported but the rows already handed
    // over stand.
    if (at != n)
        error(op.offset, op.name + ": " + std::to_string(n - at) + " bytes of data left over");
    return mode;
}

bool EndRaster(const Op &op, const Raster &r, const ErrorFn &error)
{
    if (r.rowCount == (size_t)r.height)
        return true;
    error(op.offset, op.name + ": " + std::to_string(r.rowCount) + " rows of " + std::to_string(r.height) + " read");
    return false;
}

}  // namespace xlread
