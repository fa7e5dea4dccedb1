// A reading of a PCL XL stream (little-endian binding) from the protocol:
// data-type tags, values, attribute ids, operators with their embedded data,
// and the rows of an image's or raster pattern's data blocks (uncompressed,
// run-length, delta row; a JPEG block framed and its size checked).
//
// Two readers stand on it: the renderer's check of an overlay form's page
// before a job lays it under its pages, and the stream checker of the tools
// and tests, so that a page the checker reads as damaged is the page the
// renderer refuses.  It uses the standard library alone and keeps one
// operator at a time; the bytes come from memory or through a reading
// function, in pieces of any size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xlread {

// One tagged value: the data-type tag, the element kind and the elements.
struct Value {
    uint8_t tag = 0;
    enum Kind { UByte, UInt16, UInt32, SInt16, SInt32, Real32 } kind = UByte;
    enum Shape { Scalar, XY, Box, Array } shape = Scalar;
    std::vector<int64_t> i;   // integer elements
    std::vector<float> f;     // real32 elements (kind Real32)
    size_t offset = 0;        // of its data-type tag in the stream
    size_t size() const { return kind == Real32 ? f.size() : i.size(); }
    double at(size_t k) const { return kind == Real32 ? (double)f[k] : (double)i[k]; }
    // Element k as an integer; a real is truncated and held within
    // -2^32..2^32 (NaN gives 0), so that no value read can overflow.
    int64_t integer(size_t k) const;
};

struct Attr {
    uint8_t id = 0;
    Value v;
};

struct Op {
    size_t offset = 0;                // of the operator byte in the stream
    uint8_t code = 0;
    std::string name;
    std::vector<Attr> attrs;
    bool hasData = false;
    std::vector<uint8_t> data;        // embedded data after the operator
    const Attr *find(uint8_t id) const;
};

const char *OperatorName(uint8_t code);   // null for no operator of the protocol
const char *AttributeName(uint8_t id);    // null for an unknown id
// The data-type tags an attribute takes (a string of tag bytes); null for
// an unknown id.
const char *AttributeTags(uint8_t id);
// How an attribute given to an operator stands against the protocol's
// tables: taken as it is; a single integer of a narrower unsigned type than
// the attribute takes (interpreters read it unchanged, and some producers
// write it so); or not taken: an id the protocol does not have, an
// attribute the operator does not take (a device stops the page there), a
// data type the attribute does not take.  The id is looked at first, then
// the operator, then the type.  VendorUnique takes what it is given.
enum class AttrFit { Taken, Narrower, UnknownId, NotTaken, WrongType };
AttrFit FitAttribute(uint8_t opCode, const Attr &a);
// The protocol's name of an enumerated attribute value (eInch, eRGB, ...);
// null when the attribute takes no enumeration or the value has no name.
const char *ValueName(uint8_t attrId, int64_t value);

// ---- the operators of a stream ---------------------------------------------

// Where a stream's bytes come from.
class Source {
public:
    virtual ~Source() {}
    // Copies up to n bytes from offset into p: the count copied (0: none,
    // or the read failed).
    virtual size_t ReadAt(size_t offset, uint8_t *p, size_t n) = 0;
    // The bytes as one block when they are in memory; null: through ReadAt.
    virtual const uint8_t *Whole() const { return nullptr; }
};

class MemorySource : public Source {
public:
    MemorySource(const uint8_t *p, size_t n) : p_(p), n_(n) {}
    size_t ReadAt(size_t offset, uint8_t *p, size_t n) override;
    const uint8_t *Whole() const override { return p_; }

private:
    const uint8_t *p_;
    size_t n_;
};

struct ReaderOptions {
    // Whitespace bytes between tokens (the protocol allows them) are passed
    // over; without it such a byte is one that begins nothing.
    bool whitespace = true;
    // An escape byte ends the stream (the universal exit language follows);
    // without it the byte begins nothing.
    bool escapeEnds = true;
    // 256 flags: the bytes that begin a value, and the bytes that are
    // operators; null: the protocol's.  A reader of one producer's output
    // names that producer's.
    const bool *valueTags = nullptr;
    const bool *operators = nullptr;
};

// Why reading stopped before the stream's end.
enum class Fault {
    None,
    Cut,      // the stream ends inside a value, an attribute id or embedded data (or a read failed)
    Garbled,  // a byte that begins nothing where it stands
};

class OpReader {
public:
    OpReader(Source &src, size_t size, const ReaderOptions &opt = ReaderOptions());
    // The next operator with the attribute list before it and its embedded
    // data; values without an attribute id go to *loose (emptied first).
    // False at the stream's end and at a fault.
    bool Next(Op &op, std::vector<Value> *loose);
    Fault fault() const { return fault_; }
    size_t faultAt() const { return faultAt_; }       // where the faulty token begins
    const std::string &faultText() const { return faultText_; }
    // Where the attribute list of the operator read last, or of the one in
    // progress at the end or at a fault, begins.
    size_t listAt() const { return listAt_; }
    // Where reading stopped: the stream's end, the escape byte, or just past
    // what was read of the faulty token.
    size_t pos() const { return pos_; }
    // Values or attributes at the end without an operator after them.
    bool trailing() const { return trailing_; }

private:
    bool Have(size_t k) const { return size_ - pos_ >= k; }
    // Copies k bytes and passes over them; false when a read fails.
    bool Get(uint8_t *p, size_t k);
    bool Peek(uint8_t *pb);
    // A little-endian number of k bytes (1, 2 or 4), present.
    bool Number(size_t k, uint64_t *pv);
    bool ReadValue(Value &v);
    bool Fail(Fault f, size_t at, const std::string &text);

    Source &src_;
    size_t size_;
    ReaderOptions opt_;
    const uint8_t *whole_;
    size_t pos_ = 0;           // of the next byte in the stream
    uint8_t buf_[4096];        // read through ReadAt: bytes from bufAt_ on
    size_t bufAt_ = 0, bufHave_ = 0;
    Fault fault_ = Fault::None;
    size_t faultAt_ = 0, listAt_ = 0;
    std::string faultText_;
    bool trailing_ = false;
};

// ---- the rows of an image or a raster pattern ------------------------------

// Decoders of the protocol's row compression. Each returns false for data
// that is malformed for a row of rowBytes bytes.  A run-length stream may
// cover several rows: runs continue across row ends, so a block of rows is
// decoded as one with rowBytes the block's padded size.
bool DecodeDeltaRow(const uint8_t *p, size_t n, std::vector<uint8_t> &seedAndRow);
bool DecodeRunLength(const uint8_t *p, size_t n, size_t rowBytes, std::vector<uint8_t> &row, size_t *consumed);

// The frame size of a JPEG stream: the first SOF marker's lines, samples a
// line and components. False when there is no frame header before the scan.
bool JpegFrame(const std::vector<uint8_t> &j, int64_t *w, int64_t *h, int *comps);

// A fault of an image's or pattern's data: the operator's offset and what.
using ErrorFn = std::function<void(size_t at, const std::string &what)>;
// Each row decoded (an empty row for each of a JPEG block's rows).
using RowFn = std::function<void(std::vector<uint8_t> &&row)>;

// One image or raster pattern as its Begin operator set it, and its rows
// read so far.
struct Raster {
    bool open = false;
    bool pattern = false;
    int64_t width = 0, height = 0;
    int colorDepth = 0;               // bits a component or an index: 1, 4 or 8
    bool indexed = false;             // ColorMapping eIndexedPixel
    int components = 1;               // of the colour space
    int bitsPerPixel = 0;
    size_t rowBytes = 0;              // unpadded
    size_t rowCount = 0;              // rows read
    unsigned compressions = 0;        // bit (1 << CompressMode) for each mode its blocks used
    size_t blocks = 0;
    std::vector<uint8_t> seed;        // the delta-row seed: the last row
};

// BeginImage or BeginRastPattern in a colour space of `components`: *r
// opened with its shape.  False (with an error) when the operator lacks
// SourceWidth, SourceHeight, ColorDepth or ColorMapping: *r is then an open
// raster of no rows, so that its blocks are still read.
bool BeginRaster(const Op &op, int components, Raster *r, const ErrorFn &error);
// A ReadImage or ReadRastPattern block of *r: its rows decoded in order
// (JPEG: the frame checked), each handed to row.  A protocol class 2.0
// stream has no delta-row blocks (protocolClass 0: not known).  The
// block's CompressMode is the result (-1 when it has none).
int ReadRasterBlock(const Op &op, Raster *r, int protocolClass, int protocolRevision, const ErrorFn &error,
                    const RowFn &row);
// EndImage or EndRastPattern: false (with an error) unless every row was read.
bool EndRaster(const Op &op, const Raster &r, const ErrorFn &error);

}  // namespace xlread
