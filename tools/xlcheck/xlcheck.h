// PCL XL stream checker: an independent reading of a print job.
//
// Reads a job file (PJL lines, the stream header, the binary stream of
// protocol class 2.0, 2.1 or 3.0), decodes every tag, attribute and operator,
// checks the grammar (known operators, the attributes each takes, attribute
// ids and data types, array and embedded data lengths, balanced session,
// page, data source, stream, image,
// pattern, font and character nesting; the data of a stream's ReadStream
// operators read as the operators the stream runs), decompresses image and
// raster-pattern rows (run-length, delta row; a JPEG block is kept whole, with its frame
// size checked, for a decoder to read), keeps the colour space and palette
// each image or pattern was read in, follows the brush and pen sources and
// the patterns defined on the page, and produces a readable listing plus the
// path geometry it saw and what each painting operator painted with.
// Written from the protocol, not from the encoder: the reader below it
// has its own tables.
//
// Memory: with the default options everything read is kept (the tests look
// at it). A caller that only wants the verdict and the listing of a large
// job sets Options so that the listing is handed on line by line and
// nothing per operator is kept; the checker then holds the input and one
// operator at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xlread/xlread.h"

namespace xlcheck {

// The reading of values, attributes, operators and data blocks is the
// driver's own (xlread.h), so that a page the renderer takes is a page
// this checker reads whole.
using Value = xlread::Value;
using Attr = xlread::Attr;
using Op = xlread::Op;

// Path geometry in device units, as the device would build it.
struct PathElem {
    enum Kind { Move, Line, Curve, Close, Rect, NewPath, Clip } kind;
    std::vector<int64_t> pts;         // x, y pairs (Rect: l t r b)
};

// Raster rows of one image or raster pattern after decompression.
struct Raster {
    bool pattern = false;
    int64_t patternId = 0;            // PatternDefineID of a pattern
    int64_t width = 0, height = 0;
    int64_t destWidth = 0, destHeight = 0;   // DestinationSize
    int64_t x = 0, y = 0;             // the cursor at BeginImage
    int bitsPerPixel = 0;
    int colorDepth = 0;               // bits a component or an index: 1, 4 or 8
    bool indexed = false;             // ColorMapping eIndexedPixel
    int components = 1;               // of the colour space: 1 grey, 3 RGB
    std::vector<uint8_t> palette;     // of the colour space, components bytes an entry
    size_t rowBytes = 0;              // unpadded
    size_t rowCount = 0;              // rows read
    unsigned compressions = 0;        // bit (1 << CompressMode) for each mode its blocks used
    size_t blocks = 0;
    std::vector<std::vector<uint8_t>> rows;   // a JPEG block's rows are empty (kept with keepRows)
    std::vector<std::vector<uint8_t>> jpeg;   // each JPEG block's data (kept with keepRows)
};

// The colours of a decoded row: components bytes a pixel (the palette's for
// an indexed raster), width pixels. Empty for a row that was not decoded.
std::vector<uint8_t> RowColors(const Raster &ra, size_t row);

// A brush or pen source as the stream set it.
struct Source {
    enum Kind { Unset, Null, Gray, Rgb, Pattern } kind = Unset;
    std::vector<uint8_t> color;       // 1 or 3 bytes
    int64_t patternId = 0;
    int64_t raster = -1;              // index in Result::rasters of the pattern in force (kept rasters)
};

// What one painting operator (Rectangle, PaintPath, RectanglePath and the
// other shape operators) painted with.
struct Paint {
    size_t offset = 0;
    std::string name;
    Source brush, pen;
    int64_t rop3 = 252;               // the protocol's default
    std::vector<int64_t> box;         // BoundingBox when the operator has one
};

struct Options {
    bool keepOps = true;              // Result::ops
    bool keepPath = true;             // Result::path
    bool keepRasters = true;          // Result::rasters
    bool keepRows = true;             // Raster::rows; without it the rows are only counted
    size_t maxErrors = 1000;          // errors kept in Result::errors; the others are counted
    // The listing adds a digest of each data block's bytes ("[data 12
    // bytes #...]") and of every value of an array it shows only in part,
    // so that two jobs whose rasters, glyphs or texts differ list apart.
    bool digest = false;
    // When set, the listing goes here line by line (without the newline)
    // instead of into Result::listing, and so does a line for each image or
    // pattern when it ends.
    std::function<void(const std::string &)> listing;
};

struct Result {
    std::vector<std::string> pjl;     // PJL lines before the stream (with a listing, kept with keepOps)
    std::string header;               // the stream header line
    int protocolClass = 0, protocolRevision = 0;
    std::vector<Op> ops;
    std::vector<PathElem> path;       // every path element in stream order
    std::vector<Raster> rasters;
    std::vector<Paint> paints;        // kept with keepOps
    std::vector<std::string> errors;  // empty: the stream is well formed
    // Leniencies that established interpreters accept (an integer of a
    // narrower type than the attribute takes): read, and reported here.
    std::vector<std::string> warnings;
    std::string listing;
    int pages = 0;
    size_t opCount = 0;               // operators read
    size_t errorCount = 0;            // errors found, kept or not
};

// A whole job file.
Result CheckJob(const uint8_t *p, size_t n, const Options &opt = Options());
// A bare binary stream (no PJL, no header). Without requireSession it is read
// as a piece of a page (session, data source and page taken as open).
Result CheckStream(const uint8_t *p, size_t n, bool requireSession = false, const Options &opt = Options());

// The protocol's row compression and names, as the reader has them.
using xlread::DecodeDeltaRow;
using xlread::DecodeRunLength;
using xlread::OperatorName;
using xlread::AttributeName;
using xlread::ValueName;

}  // namespace xlcheck
