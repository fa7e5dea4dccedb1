// PCL XL stream checker (see xlcheck.h). The tables below follow the
// protocol's published tag, attribute and operator assignments, little-endian
// binding.
#include "xlcheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>

namespace xlcheck {

namespace {

struct OpInfo {
    uint8_t code;
    const char *name;
};

// Operators of protocol classes 2.0, 2.1 and 3.0.
const OpInfo kOps[] = {
    {0x41, "BeginSession"}, {0x42, "EndSession"}, {0x43, "BeginPage"}, {0x44, "EndPage"},
    {0x46, "VendorUnique"}, {0x47, "Comment"}, {0x48, "OpenDataSource"},
    {0x49, "CloseDataSource"}, {0x4A, "EchoComment"}, {0x4B, "Query"}, {0x4C, "Diagnostic3"},
    {0x4F, "BeginFontHeader"}, {0x50, "ReadFontHeader"}, {0x51, "EndFontHeader"},
    {0x52, "BeginChar"}, {0x53, "ReadChar"}, {0x54, "EndChar"}, {0x55, "RemoveFont"},
    {0x56, "SetCharAttributes"}, {0x57, "SetDefaultGS"}, {0x58, "SetColorTreatment"},
    {0x5B, "BeginStream"}, {0x5C, "ReadStream"}, {0x5D, "EndStream"}, {0x5E, "ExecStream"},
    {0x5F, "RemoveStream"}, {0x60, "PopGS"}, {0x61, "PushGS"}, {0x62, "SetClipReplace"},
    {0x63, "SetBrushSource"}, {0x64, "SetCharAngle"}, {0x65, "SetCharScale"},
    {0x66, "SetCharShear"}, {0x67, "SetClipIntersect"}, {0x68, "SetClipRectangle"},
    {0x69, "SetClipToPage"}, {0x6A, "SetColorSpace"}, {0x6B, "SetCursor"},
    {0x6C, "SetCursorRel"}, {0x6D, "SetHalftoneMethod"}, {0x6E, "SetFillMode"},
    {0x6F, "SetFont"}, {0x70, "SetLineDash"}, {0x71, "SetLineCap"}, {0x72, "SetLineJoin"},
    {0x73, "SetMiterLimit"}, {0x74, "SetPageDefaultCTM"}, {0x75, "SetPageOrigin"},
    {0x76, "SetPageRotation"}, {0x77, "SetPageScale"}, {0x78, "SetPaintTxMode"},
    {0x79, "SetPenSource"}, {0x7A, "SetPenWidth"}, {0x7B, "SetROP"},
    {0x7C, "SetSourceTxMode"}, {0x7D, "SetCharBoldValue"}, {0x7E, "SetNeutralAxis"},
    {0x7F, "SetClipMode"}, {0x80, "SetPathToClip"}, {0x81, "SetCharSubMode"},
    {0x82, "BeginUserDefinedLineCap"}, {0x83, "EndUserDefinedLineCap"},
    {0x84, "CloseSubPath"}, {0x85, "NewPath"}, {0x86, "PaintPath"}, {0x91, "ArcPath"},
    {0x92, "SetColorTrapping"}, {0x93, "BezierPath"}, {0x94, "SetAdaptiveHalftoning"},
    {0x95, "BezierRelPath"}, {0x96, "Chord"}, {0x97, "ChordPath"}, {0x98, "Ellipse"},
    {0x99, "EllipsePath"}, {0x9B, "LinePath"}, {0x9D, "LineRelPath"}, {0x9E, "Pie"},
    {0x9F, "PiePath"}, {0xA0, "Rectangle"}, {0xA1, "RectanglePath"},
    {0xA2, "RoundRectangle"}, {0xA3, "RoundRectanglePath"}, {0xA8, "Text"},
    {0xA9, "TextPath"}, {0xB0, "BeginImage"}, {0xB1, "ReadImage"}, {0xB2, "EndImage"},
    {0xB3, "BeginRastPattern"}, {0xB4, "ReadRastPattern"}, {0xB5, "EndRastPattern"},
    {0xB6, "BeginScan"}, {0xB8, "EndScan"}, {0xB9, "ScanLineRel"}, {0xBF, "PassThrough"},
};

struct AttrInfo {
    uint8_t id;
    const char *name;
    const char *tags;   // the data-type tags the attribute takes
};

// Attribute ids with the data types they take.
const AttrInfo kAttrs[] = {
    {0x02, "PaletteDepth", "\xC0"}, {0x03, "ColorSpace", "\xC0"}, {0x04, "NullBrush", "\xC0"},
    {0x05, "NullPen", "\xC0"}, {0x06, "PaletteData", "\xC8\xC9"},
    {0x08, "PatternSelectID", "\xC1\xC3"}, {0x09, "GrayLevel", "\xC0\xC5"},
    {0x0B, "RGBColor", "\xC8\xC9\xCD"}, {0x0C, "PatternOrigin", "\xD1\xD3"},
    {0x0D, "NewDestinationSize", "\xD1"}, {0x0E, "PrimaryArray", "\xC8\xCD"},
    {0x0F, "PrimaryDepth", "\xC0"}, {0x11, "ColorimetricColorSpace", "\xC0"},
    {0x12, "XYChromaticities", "\xCD"}, {0x13, "WhiteReferencePoint", "\xCD"},
    {0x14, "CRGBMinMax", "\xCD"}, {0x15, "GammaGain", "\xCD"},
    {0x1D, "AllObjectTypes", "\xC0"}, {0x1E, "TextObjects", "\xC0"},
    {0x1F, "VectorObjects", "\xC0"}, {0x20, "RasterObjects", "\xC0"},
    {0x21, "DeviceMatrix", "\xC0"}, {0x22, "DitherMatrixDataType", "\xC0"},
    {0x23, "DitherOrigin", "\xD3"}, {0x24, "MediaDestination", "\xC0"},
    {0x25, "MediaSize", "\xC0\xC8"}, {0x26, "MediaSource", "\xC0"},
    {0x27, "MediaType", "\xC8"}, {0x28, "Orientation", "\xC0"}, {0x29, "PageAngle", "\xC3"},
    {0x2A, "PageOrigin", "\xD1\xD3"}, {0x2B, "PageScale", "\xD0\xD1\xD5"},
    {0x2C, "ROP3", "\xC0"}, {0x2D, "TxMode", "\xC0"}, {0x2F, "CustomMediaSize", "\xD1\xD5"},
    {0x30, "CustomMediaSizeUnits", "\xC0"}, {0x31, "PageCopies", "\xC1"},
    {0x32, "DitherMatrixSize", "\xD1"}, {0x33, "DitherMatrixDepth", "\xC0"},
    {0x34, "SimplexPageMode", "\xC0"}, {0x35, "DuplexPageMode", "\xC0"},
    {0x36, "DuplexPageSide", "\xC0"}, {0x41, "ArcDirection", "\xC0"},
    {0x42, "BoundingBox", "\xE0\xE1\xE3"}, {0x43, "DashOffset", "\xC1\xC3"},
    {0x44, "EllipseDimension", "\xD0\xD1"}, {0x45, "EndPoint", "\xD0\xD1\xD3"},
    {0x46, "FillMode", "\xC0"}, {0x47, "LineCapStyle", "\xC0"}, {0x48, "LineJoinStyle", "\xC0"},
    {0x49, "MiterLength", "\xC1"}, {0x4A, "LineDashStyle", "\xC8\xC9\xCB"},
    {0x4B, "PenWidth", "\xC0\xC1"}, {0x4C, "Point", "\xD0\xD1\xD3"},
    {0x4D, "NumberOfPoints", "\xC0\xC1"}, {0x4E, "SolidLine", "\xC0"},
    {0x4F, "StartPoint", "\xD0\xD1\xD3"}, {0x50, "PointType", "\xC0"},
    {0x51, "ControlPoint1", "\xD0\xD1\xD3"}, {0x52, "ControlPoint2", "\xD0\xD1\xD3"},
    {0x53, "ClipRegion", "\xC0"}, {0x54, "ClipMode", "\xC0"}, {0x62, "ColorDepth", "\xC0"},
    {0x63, "BlockHeight", "\xC1"}, {0x64, "ColorMapping", "\xC0"},
    {0x65, "CompressMode", "\xC0"}, {0x66, "DestinationBox", "\xE1"},
    {0x67, "DestinationSize", "\xD1"}, {0x68, "PatternPersistence", "\xC0"},
    {0x69, "PatternDefineID", "\xC3"}, {0x6B, "SourceHeight", "\xC1"},
    {0x6C, "SourceWidth", "\xC1"}, {0x6D, "StartLine", "\xC1"},
    {0x6E, "PadBytesMultiple", "\xC0"}, {0x6F, "BlockByteLength", "\xC2"},
    {0x73, "NumberOfScanLines", "\xC1"}, {0x81, "CommentData", "\xC8"},
    {0x82, "DataOrg", "\xC0"}, {0x86, "Measure", "\xC0"}, {0x88, "SourceType", "\xC0"},
    {0x89, "UnitsPerMeasure", "\xD1\xD5"}, {0x8B, "StreamName", "\xC8"},
    {0x8C, "StreamDataLength", "\xC2"}, {0x8F, "ErrorReport", "\xC0"},
    {0xA1, "CharAngle", "\xC3\xC5"}, {0xA2, "CharCode", "\xC1"},
    {0xA3, "CharDataSize", "\xC1\xC2"}, {0xA4, "CharScale", "\xD5"},
    {0xA5, "CharShear", "\xD5"}, {0xA6, "CharSize", "\xC1\xC5"},
    {0xA7, "FontHeaderLength", "\xC1"}, {0xA8, "FontName", "\xC8"},
    {0xA9, "FontFormat", "\xC0"}, {0xAA, "SymbolSet", "\xC1"}, {0xAB, "TextData", "\xC8\xC9"},
    {0xAC, "CharSubModeArray", "\xC8"}, {0xAF, "XSpacingData", "\xC8\xC9\xCB"},
    {0xB0, "YSpacingData", "\xC8\xC9\xCB"}, {0xB1, "CharBoldValue", "\xC5"},
};

struct ValueInfo {
    uint8_t attr;
    int64_t value;
    const char *name;
};

// Names of the enumerated attribute values.
const ValueInfo kValues[] = {
    {0x86, 0, "eInch"}, {0x86, 1, "eMillimeter"}, {0x86, 2, "eTenthsOfAMillimeter"},
    {0x8F, 0, "eNoReporting"}, {0x8F, 1, "eBackChannel"}, {0x8F, 2, "eErrorPage"},
    {0x8F, 3, "eBackChAndErrPage"}, {0x8F, 4, "eNWBackChannel"}, {0x8F, 5, "eNWErrorPage"},
    {0x8F, 6, "eNWBackChAndErrPage"},
    {0x88, 0, "eDefaultDataSource"},
    {0x82, 0, "eBinaryHighByteFirst"}, {0x82, 1, "eBinaryLowByteFirst"},
    {0x03, 0, "eBiLevel"}, {0x03, 1, "eGray"}, {0x03, 2, "eRGB"}, {0x03, 6, "eSRGB"},
    {0x62, 0, "e1Bit"}, {0x62, 1, "e4Bit"}, {0x62, 2, "e8Bit"},
    {0x02, 0, "e1Bit"}, {0x02, 1, "e4Bit"}, {0x02, 2, "e8Bit"},
    {0x64, 0, "eDirectPixel"}, {0x64, 1, "eIndexedPixel"},
    {0x65, 0, "eNoCompression"}, {0x65, 1, "eRLECompression"}, {0x65, 2, "eJPEGCompression"},
    {0x65, 3, "eDeltaRowCompression"},
    {0x46, 0, "eNonZeroWinding"}, {0x46, 1, "eEvenOdd"},
    {0x54, 0, "eNonZeroWinding"}, {0x54, 1, "eEvenOdd"},
    {0x53, 0, "eInterior"}, {0x53, 1, "eExterior"},
    {0x2D, 0, "eOpaque"}, {0x2D, 1, "eTransparent"},
    {0x50, 0, "eUByte"}, {0x50, 1, "eSByte"}, {0x50, 2, "eUInt16"}, {0x50, 3, "eSInt16"},
    {0x28, 0, "ePortraitOrientation"}, {0x28, 1, "eLandscapeOrientation"},
    {0x28, 2, "eReversePortrait"}, {0x28, 3, "eReverseLandscape"},
    {0x34, 0, "eSimplexFrontSide"},
    {0x35, 0, "eDuplexHorizontalBinding"}, {0x35, 1, "eDuplexVerticalBinding"},
    {0x36, 0, "eFrontMediaSide"}, {0x36, 1, "eBackMediaSide"},
    {0x26, 0, "eDefaultSource"}, {0x26, 1, "eAutoSelect"}, {0x26, 2, "eManualFeed"},
    {0x26, 3, "eMultiPurposeTray"}, {0x26, 4, "eUpperCassette"}, {0x26, 5, "eLowerCassette"},
    {0x26, 6, "eEnvelopeTray"}, {0x26, 7, "eThirdCassette"},
    {0x47, 0, "eButtCap"}, {0x47, 1, "eRoundCap"}, {0x47, 2, "eSquareCap"}, {0x47, 3, "eTriangleCap"},
    {0x48, 0, "eMiterJoin"}, {0x48, 1, "eRoundJoin"}, {0x48, 2, "eBevelJoin"}, {0x48, 3, "eNoJoin"},
    {0x68, 0, "eTempPattern"}, {0x68, 1, "ePagePattern"}, {0x68, 2, "eSessionPattern"},
};

const AttrInfo *FindAttr(uint8_t id)
{
    for (const AttrInfo &a : kAttrs)
        if (a.id == id)
            return &a;
    return nullptr;
}

bool IsWhitespace(uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

bool IsValueTag(uint8_t b)
{
    return (b >= 0xC0 && b <= 0xC5) || (b >= 0xC8 && b <= 0xCD) || (b >= 0xD0 && b <= 0xD5) ||
           (b >= 0xE0 && b <= 0xE5);
}

const int kElemSize[6] = {1, 2, 4, 2, 4, 4};

std::string Hex(size_t v)
{
    char b[16];
    snprintf(b, sizeof b, "%06zx", v);
    return b;
}

std::string ValueText(const Value &v)
{
    std::string s;
    char b[48];
    size_t n = v.size();
    bool text = v.shape == Value::Array && v.kind == Value::UByte && n > 0;
    if (text)
        for (int64_t c : v.i)
            if (c < 0x20 || c > 0x7E)
                text = false;
    if (text) {
        s = "\"";
        for (int64_t c : v.i)
            s += (char)c;
        return s + "\"";
    }
    if (v.shape != Value::Scalar)
        s += v.shape == Value::Array ? "[" : "(";
    size_t shown = n > 16 ? 16 : n;
    for (size_t k = 0; k < shown; ++k) {
        if (k)
            s += ",";
        if (v.kind == Value::Real32)
            snprintf(b, sizeof b, "%g", (double)v.f[k]);
        else
            snprintf(b, sizeof b, "%lld", (long long)v.i[k]);
        s += b;
    }
    if (shown < n)
        s += ",... " + std::to_string(n) + " in all";
    if (v.shape != Value::Scalar)
        s += v.shape == Value::Array ? "]" : ")";
    return s;
}

struct ImageState {
    bool open = false;
    bool pattern = false;
    int64_t width = 0, height = 0;
    int bits = 0;
    size_t rowBytes = 0;
    std::vector<uint8_t> seed;
    bool badIndex = false;    // an index beyond the palette was reported
    Raster ra;                // its rows so far
};

// Value k of a row of d-bit values (most significant bits first); -1 past
// the row's end.
int64_t Sample(const std::vector<uint8_t> &row, size_t k, int d)
{
    size_t bit = k * (size_t)d;
    if (bit / 8 >= row.size())
        return -1;
    return (row[bit / 8] >> (8 - d - bit % 8)) & ((1 << d) - 1);
}

// The part of the graphics state the checker follows; PushGS saves it.
struct GState {
    int comps = 1;                    // of the colour space
    std::vector<uint8_t> palette;
    Source brush, pen;
    int64_t rop3 = 252;
};

// The frame size of a JPEG stream: the first SOF marker's lines, samples a
// line and components. False when there is no frame header before the scan.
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
            ++at;   // fill byte
            continue;
        }
        size_t len = (size_t)(j[at + 2] << 8 | j[at + 3]);
        if (len < 2 || at + 2 + len > j.size())
            return false;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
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

class Checker {
public:
    Checker(Result &r, const uint8_t *p, size_t n, const Options &o) : r_(r), o_(o), p_(p), n_(n) {}
    // The stream header's protocol class and revision (0, 0: not known).
    void SetProtocol(int cls, int rev)
    {
        class_ = cls;
        revision_ = rev;
    }
    size_t Run(bool requireSession);
    // A piece of a page: as if a session, its data source and a page were open.
    void AssumePage() { session_ = source_ = page_ = piece_ = true; }

private:
    Result &r_;
    const Options &o_;
    const uint8_t *p_;
    size_t n_;
    size_t pos_ = 0;
    bool session_ = false, source_ = false, page_ = false, stream_ = false, fontHeader_ = false,
         char_ = false, scan_ = false, piece_ = false;
    int class_ = 0, revision_ = 0;
    GState gs_;
    std::vector<GState> gsStack_;     // saved by PushGS
    std::map<int64_t, int64_t> patterns_;   // defined on the page: id -> index in rasters (-1 not kept)
    ImageState img_;
    int64_t cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
    std::vector<uint8_t> streamData_;   // of the stream being defined
    std::string streamName_;

    void Warn(size_t at, const std::string &msg)
    {
        if (r_.warnings.size() < o_.maxErrors)
            r_.warnings.push_back("at " + Hex(at) + ": " + msg);
    }
    void Error(size_t at, const std::string &msg)
    {
        if (r_.errors.size() < o_.maxErrors)
            r_.errors.push_back("at " + Hex(at) + ": " + msg);
        ++r_.errorCount;
    }
    void List(const std::string &line)
    {
        if (o_.listing)
            o_.listing(line);
        else
            r_.listing += line + "\n";
    }
    void AddPath(PathElem e)
    {
        if (o_.keepPath)
            r_.path.push_back(std::move(e));
    }
    void AddRow(Raster &ra, std::vector<uint8_t> row)
    {
        ++ra.rowCount;
        if (o_.keepRows)
            ra.rows.push_back(std::move(row));
    }
    // The open image or pattern is done with: kept, or listed. A pattern
    // is then defined on the page under its id.
    void FinishImage()
    {
        if (!img_.open)
            return;
        img_.open = false;
        const Raster &ra = img_.ra;
        if (o_.listing)
            o_.listing(std::string(ra.pattern ? "pattern " : "image ") + std::to_string(ra.width) + "x" +
                       std::to_string(ra.height) + ", " + std::to_string(ra.bitsPerPixel) +
                       " bits a pixel, " + std::to_string(ra.rowCount) + " rows decoded");
        bool pattern = img_.pattern;
        int64_t id = ra.patternId;
        int64_t index = -1;
        if (o_.keepRasters) {
            index = (int64_t)r_.rasters.size();
            r_.rasters.push_back(std::move(img_.ra));
        }
        if (pattern)
            patterns_[id] = index;
        img_.ra = Raster();
    }
    void SetSource(const Op &op, Source &src, bool brush);
    // The data of a stream's ReadStream operators read as what the stream
    // runs when it is executed: its own header line, then operators as in
    // a piece of a page.  Its errors are reported at its EndStream.
    void CheckStreamContent(size_t endAt);
    void CheckIndexes(const std::vector<uint8_t> &row, size_t at);
    bool Need(size_t k) { return pos_ + k <= n_; }
    uint64_t Read(size_t k)
    {
        uint64_t v = 0;
        for (size_t i = 0; i < k; ++i)
            v |= (uint64_t)p_[pos_ + i] << (8 * i);
        pos_ += k;
        return v;
    }
    bool ReadValue(Value &v);
    void Operator(Op &op, bool orphanValues);
    void Geometry(const Op &op);
    void ImageData(const Op &op);
    bool PointsFromData(const Op &op, std::vector<int64_t> &xy);
    // The points of a path operator as it wrote them, under its listing line.
    void ListPoints(const std::vector<int64_t> &xy)
    {
        std::string l = "        points";
        for (size_t k = 0; k + 1 < xy.size() && k < 32; k += 2)
            l += " (" + std::to_string(xy[k]) + "," + std::to_string(xy[k + 1]) + ")";
        if (xy.size() > 32)
            l += " ... " + std::to_string(xy.size() / 2) + " in all";
        List(l);
    }
};

bool Checker::ReadValue(Value &v)
{
    size_t at = pos_;
    uint8_t tag = p_[pos_++];
    v.tag = tag;
    int kind;
    size_t count;
    if (tag >= 0xC0 && tag <= 0xC5) {
        kind = tag - 0xC0;
        v.shape = Value::Scalar;
        count = 1;
    } else if (tag >= 0xD0 && tag <= 0xD5) {
        kind = tag - 0xD0;
        v.shape = Value::XY;
        count = 2;
    } else if (tag >= 0xE0 && tag <= 0xE5) {
        kind = tag - 0xE0;
        v.shape = Value::Box;
        count = 4;
    } else {
        kind = tag - 0xC8;
        v.shape = Value::Array;
        if (!Need(1)) {
            Error(at, "array without its length");
            return false;
        }
        uint8_t lt = p_[pos_++];
        if (lt == 0xC0 && Need(1))
            count = (size_t)Read(1);
        else if (lt == 0xC1 && Need(2))
            count = (size_t)Read(2);
        else {
            Error(at, "array length is not a ubyte or uint16 value");
            return false;
        }
    }
    v.kind = (Value::Kind)kind;
    size_t es = kElemSize[kind];
    if (!Need(es * count)) {
        Error(at, "value runs past the end of the stream");
        return false;
    }
    for (size_t k = 0; k < count; ++k) {
        uint64_t raw = Read(es);
        switch (v.kind) {
        case Value::UByte: case Value::UInt16: case Value::UInt32:
            v.i.push_back((int64_t)raw);
            break;
        case Value::SInt16:
            v.i.push_back((int16_t)raw);
            break;
        case Value::SInt32:
            v.i.push_back((int32_t)raw);
            break;
        case Value::Real32: {
            uint32_t u = (uint32_t)raw;
            float f;
            memcpy(&f, &u, 4);
            v.f.push_back(f);
            break;
        }
        }
    }
    return true;
}

size_t Checker::Run(bool requireSession)
{
    std::vector<Attr> attrs;
    std::vector<Value> orphans;
    while (pos_ < n_) {
        uint8_t b = p_[pos_];
        if (IsWhitespace(b)) {
            ++pos_;
            continue;
        }
        if (b == 0x1B)
            break;   // the universal exit language: the stream ends here
        if (IsValueTag(b)) {
            Value v;
            if (!ReadValue(v))
                return pos_;
            if (pos_ < n_ && (p_[pos_] == 0xF8 || p_[pos_] == 0xF9)) {
                size_t at = pos_;
                uint8_t at_tag = p_[pos_++];
                if (!Need(at_tag == 0xF8 ? 1 : 2)) {
                    Error(at, "attribute id missing");
                    return pos_;
                }
                Attr a;
                a.id = (uint8_t)Read(at_tag == 0xF8 ? 1 : 2);
                a.v = v;
                attrs.push_back(a);
            } else {
                orphans.push_back(v);
            }
            continue;
        }
        if (b == 0xF8 || b == 0xF9) {
            Error(pos_, "attribute without a value");
            return pos_;
        }
        if (b == 0xFA || b == 0xFB) {
            Error(pos_, "embedded data without an operator");
            return pos_;
        }
        const char *name = OperatorName(b);
        if (!name) {
            Error(pos_, "unknown byte 0x" + Hex(b).substr(4));
            return pos_;
        }
        Op op;
        op.offset = pos_++;
        op.code = b;
        op.name = name;
        op.attrs = std::move(attrs);
        attrs.clear();
        if (pos_ < n_ && (p_[pos_] == 0xFA || p_[pos_] == 0xFB)) {
            size_t at = pos_;
            size_t k = p_[pos_++] == 0xFA ? 4 : 1;
            if (!Need(k)) {
                Error(at, "data length missing");
                return pos_;
            }
            size_t len = (size_t)Read(k);
            if (!Need(len)) {
                Error(at, "embedded data of " + std::to_string(len) + " bytes runs past the end");
                return pos_;
            }
            op.hasData = true;
            op.data.assign(p_ + pos_, p_ + pos_ + len);
            pos_ += len;
        }
        Operator(op, !orphans.empty());
        orphans.clear();
        ++r_.opCount;
        if (o_.keepOps)
            r_.ops.push_back(std::move(op));
    }
    FinishImage();
    if (!attrs.empty() || !orphans.empty())
        Error(pos_, "values at the end of the stream without an operator");
    if (requireSession) {
        if (page_)
            Error(pos_, "stream ends inside a page");
        if (session_)
            Error(pos_, "stream ends inside a session");
    }
    return pos_;
}

const Attr *Get(const Op &op, uint8_t id) { return op.find(id); }

// A single unsigned integer of a narrower type (ubyte or uint16) where the
// attribute takes a wider integer or a real: interpreters read the value
// unchanged, and other producers write it so.
bool WidenedInteger(uint8_t tag, const char *tags)
{
    static const uint8_t kWider[2][5] = {{0xC1, 0xC2, 0xC3, 0xC4, 0xC5}, {0xC2, 0xC4, 0xC5, 0, 0}};
    if (tag != 0xC0 && tag != 0xC1)
        return false;
    for (uint8_t w : kWider[tag == 0xC0 ? 0 : 1])
        if (w && strchr(tags, (char)w))
            return true;
    return false;
}

// The first element of an attribute's value as an integer; 0 for a missing
// attribute or an empty array (a wrong data type is reported elsewhere).
int64_t First(const Attr *a) { return a && a->v.size() ? a->v.integer(0) : 0; }

void Checker::Operator(Op &op, bool orphanValues)
{
    uint8_t c = op.code;
    bool vendor = c == 0x46;
    if (orphanValues && !vendor)
        Error(op.offset, op.name + ": a value without an attribute");
    if (!vendor) {
        for (const Attr &a : op.attrs) {
            const AttrInfo *ai = FindAttr(a.id);
            if (!ai) {
                Error(op.offset, op.name + ": unknown attribute id 0x" + Hex(a.id).substr(4));
                continue;
            }
            if (strchr(ai->tags, (char)a.v.tag))
                continue;
            const std::string what = op.name + ": attribute " + ai->name + " has the wrong data type 0x" +
                                     Hex(a.v.tag).substr(4);
            if (WidenedInteger(a.v.tag, ai->tags))
                Warn(op.offset, what + " (read as the wider type it takes)");
            else
                Error(op.offset, what);
        }
    }

    // Listing line.
    std::string line = Hex(op.offset) + "  " + op.name;
    for (const Attr &a : op.attrs) {
        const AttrInfo *ai = FindAttr(a.id);
        line += " ";
        line += ai && !vendor ? ai->name : ("attr" + std::to_string(a.id));
        line += "=" + ValueText(a.v);
    }
    if (op.hasData)
        line += "  [data " + std::to_string(op.data.size()) + " bytes]";
    List(line);

    // Nesting.
    auto needPage = [&]() {
        if (!page_)
            Error(op.offset, op.name + " outside a page");
    };
    switch (c) {
    case 0x41:
        if (session_)
            Error(op.offset, "BeginSession inside a session");
        if (!Get(op, 0x89) || !Get(op, 0x86))
            Error(op.offset, "BeginSession without UnitsPerMeasure and Measure");
        session_ = true;
        return;
    case 0x42:
        if (!session_)
            Error(op.offset, "EndSession without a session");
        if (page_)
            Error(op.offset, "EndSession inside a page");
        if (source_)
            Error(op.offset, "EndSession with the data source open");
        session_ = false;
        return;
    case 0x48:
        if (!session_ || source_)
            Error(op.offset, "OpenDataSource outside a session or twice");
        if (!Get(op, 0x88) || !Get(op, 0x82))
            Error(op.offset, "OpenDataSource without SourceType and DataOrg");
        else if (First(Get(op, 0x82)) != 1)
            Error(op.offset, "OpenDataSource announces a big-endian data organisation");
        source_ = true;
        return;
    case 0x49:
        if (!source_)
            Error(op.offset, "CloseDataSource without an open data source");
        source_ = false;
        return;
    case 0x43:
        if (!session_ || !source_ || page_)
            Error(op.offset, "BeginPage outside a session, without a data source or inside a page");
        if (!Get(op, 0x28))
            Error(op.offset, "BeginPage without Orientation");
        page_ = true;
        ++r_.pages;
        gs_ = GState();
        gsStack_.clear();
        patterns_.clear();   // page patterns live until the end of their page
        return;
    case 0x44:
        if (!page_)
            Error(op.offset, "EndPage outside a page");
        if (img_.open)
            Error(op.offset, "EndPage with an image or pattern open");
        if (scan_)
            Error(op.offset, "EndPage inside a scan");
        page_ = false;
        patterns_.clear();
        return;
    case 0x5B:
        if (stream_)
            Error(op.offset, "BeginStream inside a stream");
        stream_ = true;
        streamData_.clear();
        streamName_.clear();
        if (const Attr *a = Get(op, 0x8B))
            for (size_t k = 0; k < a->v.size(); ++k)
                streamName_ += (char)a->v.integer(k);
        return;
    case 0x5C:
        if (!stream_)
            Error(op.offset, "ReadStream outside a stream");
        if (!op.hasData)
            Error(op.offset, "ReadStream without data");
        streamData_.insert(streamData_.end(), op.data.begin(), op.data.end());
        return;
    case 0x5D:
        if (!stream_)
            Error(op.offset, "EndStream without a stream");
        else
            CheckStreamContent(op.offset);
        stream_ = false;
        return;
    case 0x5F:
        // Interpreters take RemoveStream as a page operator only.
        needPage();
        return;
    case 0x4F: fontHeader_ = true; return;
    case 0x50:
        if (!fontHeader_ || !op.hasData)
            Error(op.offset, "ReadFontHeader outside a font header or without data");
        return;
    case 0x51: fontHeader_ = false; return;
    case 0x52: char_ = true; return;
    case 0x53:
        if (!char_ || !op.hasData)
            Error(op.offset, "ReadChar outside BeginChar or without data");
        return;
    case 0x54: char_ = false; return;
    case 0x61:   // PushGS: the colour space, brush, pen and ROP are part of the saved state
        gsStack_.push_back(gs_);
        return;
    case 0x60:   // PopGS
        if (gsStack_.empty()) {
            // A piece of a page may pop what was pushed before it.
            if (!piece_)
                Error(op.offset, "PopGS without a PushGS");
        } else {
            gs_ = gsStack_.back();
            gsStack_.pop_back();
        }
        return;
    case 0x6A: {
        const Attr *cs = Get(op, 0x03), *pd = Get(op, 0x06), *pdep = Get(op, 0x02);
        gs_.comps = First(cs) == 2 || First(cs) == 6 ? 3 : 1;
        gs_.palette.clear();
        if (!pd != !pdep)
            Error(op.offset, "SetColorSpace with only one of PaletteData and PaletteDepth");
        if (pd) {
            if (First(pdep) != 2)
                Error(op.offset, "SetColorSpace: a palette of other than 8 bits a component");
            if (pd->v.size() == 0 || pd->v.size() % (size_t)gs_.comps)
                Error(op.offset, "SetColorSpace: a palette of " + std::to_string(pd->v.size()) +
                                     " bytes is no whole number of entries");
            for (size_t k = 0; k < pd->v.size(); ++k)
                gs_.palette.push_back((uint8_t)pd->v.integer(k));
        }
        return;
    }
    case 0x63:
        SetSource(op, gs_.brush, true);
        return;
    case 0x79:
        SetSource(op, gs_.pen, false);
        return;
    case 0x7B:
        if (const Attr *r = Get(op, 0x2C))
            gs_.rop3 = First(r);
        else
            Error(op.offset, "SetROP without ROP3");
        return;
    case 0xB0: case 0xB3: {
        bool pattern = c == 0xB3;
        if (!pattern)
            needPage();
        if (img_.open)
            Error(op.offset, op.name + " inside an image or pattern");
        const Attr *w = Get(op, 0x6C), *h = Get(op, 0x6B), *d = Get(op, 0x62), *m = Get(op, 0x64);
        FinishImage();
        if (!w || !h || !d || !m) {
            Error(op.offset, op.name + " without SourceWidth, SourceHeight, ColorDepth or ColorMapping");
            img_ = ImageState();
            img_.open = true;
            img_.pattern = pattern;
            img_.ra.pattern = pattern;   // an image of no rows, so that its blocks are still read
            return;
        }
        img_ = ImageState();
        img_.open = true;
        img_.pattern = pattern;
        img_.width = First(w);
        img_.height = First(h);
        if (img_.width < 0 || img_.width > 0xFFFF || img_.height < 0 || img_.height > 0xFFFF) {
            Error(op.offset, op.name + ": source size out of range");
            img_.width = img_.height = 0;
        }
        int depth = First(d) == 0 ? 1 : First(d) == 1 ? 4 : 8;
        bool indexed = First(m) == 1;
        img_.bits = depth * (indexed ? 1 : gs_.comps);
        img_.rowBytes = (size_t)((img_.width * img_.bits + 7) / 8);
        img_.seed.assign(img_.rowBytes, 0);
        Raster &ra = img_.ra;
        ra.pattern = pattern;
        ra.width = img_.width;
        ra.height = img_.height;
        ra.bitsPerPixel = img_.bits;
        ra.rowBytes = img_.rowBytes;
        ra.colorDepth = depth;
        ra.indexed = indexed;
        ra.components = gs_.comps;
        ra.palette = gs_.palette;
        ra.x = cx_;
        ra.y = cy_;
        if (const Attr *ds = Get(op, 0x67)) {
            if (ds->v.size() == 2) {
                ra.destWidth = ds->v.integer(0);
                ra.destHeight = ds->v.integer(1);
            }
        } else {
            Error(op.offset, op.name + " without DestinationSize");
        }
        if (indexed && gs_.palette.empty())
            Error(op.offset, op.name + ": indexed pixels without a palette");
        if (pattern) {
            const Attr *id = Get(op, 0x69);
            if (!id || !Get(op, 0x68))
                Error(op.offset, "BeginRastPattern without PatternDefineID or PatternPersistence");
            ra.patternId = First(id);
        }
        return;
    }
    case 0xB1: case 0xB4:
        if (!img_.open || img_.pattern != (c == 0xB4))
            Error(op.offset, op.name + " outside its Begin operator");
        else
            ImageData(op);
        return;
    case 0xB2: case 0xB5:
        if (!img_.open || img_.pattern != (c == 0xB5))
            Error(op.offset, op.name + " without its Begin operator");
        else if (img_.ra.rowCount != (size_t)img_.height)
            Error(op.offset, op.name + ": " + std::to_string(img_.ra.rowCount) + " rows of " +
                                 std::to_string(img_.height) + " read");
        FinishImage();
        return;
    case 0xB6: needPage(); scan_ = true; return;
    case 0xB9:
        if (!scan_)
            Error(op.offset, "ScanLineRel outside a scan");
        return;
    case 0xB8: scan_ = false; return;
    default:
        break;
    }
    if ((c >= 0x84 && c <= 0xA9) || c == 0x6B || c == 0x6C || c == 0x62 || c == 0x67 ||
        c == 0x68 || c == 0x69 || c == 0x80)
        needPage();
    // The operators that paint: what they painted with.
    if (o_.keepOps && (c == 0x86 || c == 0x96 || c == 0x98 || c == 0x9E || c == 0xA0 || c == 0xA2 || c == 0xA8)) {
        Paint pt;
        pt.offset = op.offset;
        pt.name = op.name;
        pt.brush = gs_.brush;
        pt.pen = gs_.pen;
        pt.rop3 = gs_.rop3;
        if (const Attr *bb = Get(op, 0x42))
            for (size_t k = 0; k < bb->v.size(); ++k)
                pt.box.push_back(bb->v.integer(k));
        r_.paints.push_back(std::move(pt));
    }
    Geometry(op);
}

// SetBrushSource and SetPenSource: a null source, a grey level, an RGB
// colour or a pattern defined on the page.
void Checker::SetSource(const Op &op, Source &src, bool brush)
{
    const Attr *nul = Get(op, brush ? 0x04 : 0x05), *grey = Get(op, 0x09), *rgb = Get(op, 0x0B),
               *pat = Get(op, 0x08);
    Source s;
    if (nul) {
        s.kind = Source::Null;
    } else if (grey) {
        s.kind = Source::Gray;
        s.color.push_back((uint8_t)First(grey));
    } else if (rgb) {
        s.kind = Source::Rgb;
        if (rgb->v.size() != 3)
            Error(op.offset, op.name + ": RGBColor of " + std::to_string(rgb->v.size()) + " values");
        for (size_t k = 0; k < rgb->v.size() && k < 3; ++k)
            s.color.push_back((uint8_t)rgb->v.integer(k));
        if (gs_.comps != 3)
            Error(op.offset, op.name + ": RGBColor in a grey colour space");
    } else if (pat) {
        s.kind = Source::Pattern;
        s.patternId = First(pat);
        auto it = patterns_.find(s.patternId);
        if (it == patterns_.end())
            Error(op.offset, op.name + ": pattern " + std::to_string(s.patternId) + " is not defined on the page");
        else
            s.raster = it->second;
    } else {
        Error(op.offset, op.name + " without a source");
        return;
    }
    src = s;
}

// Every index of an indexed row must name an entry of the palette.
void Checker::CheckIndexes(const std::vector<uint8_t> &row, size_t at)
{
    const Raster &ra = img_.ra;
    if (!ra.indexed || img_.badIndex || ra.components <= 0)
        return;
    size_t entries = ra.palette.size() / (size_t)ra.components;
    int d = ra.colorDepth;
    for (int64_t x = 0; x < ra.width; ++x) {
        int64_t v = Sample(row, (size_t)x, d);
        if (v < 0)
            break;
        if ((size_t)v >= entries) {
            Error(at, "index " + std::to_string(v) + " beyond the palette's " + std::to_string(entries) +
                          " entries in row " + std::to_string(ra.rowCount));
            img_.badIndex = true;
            return;
        }
    }
}

// Points of a path operator's embedded data, by its PointType.
bool Checker::PointsFromData(const Op &op, std::vector<int64_t> &xy)
{
    const Attr *np = Get(op, 0x4D), *pt = Get(op, 0x50);
    if (!np || !pt) {
        Error(op.offset, op.name + " with data but without NumberOfPoints and PointType");
        return false;
    }
    int64_t n = First(np), type = First(pt);
    if (type < 0 || type > 3) {
        Error(op.offset, op.name + ": unknown PointType " + std::to_string(type));
        return false;
    }
    size_t es = type < 2 ? 1 : 2;
    if (n < 0 || n > 0xFFFF || !op.hasData || op.data.size() != (size_t)n * 2 * es) {
        Error(op.offset, op.name + ": point data of " + std::to_string(op.data.size()) +
                             " bytes for " + std::to_string(n) + " points");
        return false;
    }
    for (size_t k = 0; k < (size_t)n * 2; ++k) {
        const uint8_t *q = op.data.data() + k * es;
        int64_t v;
        switch (type) {
        case 0: v = q[0]; break;
        case 1: v = (int8_t)q[0]; break;
        case 2: v = (uint16_t)(q[0] | (q[1] << 8)); break;
        default: v = (int16_t)(q[0] | (q[1] << 8)); break;
        }
        xy.push_back(v);
    }
    return true;
}

void Checker::Geometry(const Op &op)
{
    uint8_t c = op.code;
    auto point = [&](uint8_t id, int64_t &x, int64_t &y) {
        const Attr *a = Get(op, id);
        if (!a || a->v.size() != 2) {
            Error(op.offset, op.name + " without its " + (AttributeName(id) ? AttributeName(id) : "point"));
            return false;
        }
        x = a->v.integer(0);
        y = a->v.integer(1);
        return true;
    };
    bool pathOp = c == 0x9B || c == 0x9D || c == 0x93 || c == 0x95;
    if (op.hasData && !pathOp && c != 0x46 && c != 0xB9 && c != 0xBF)
        Error(op.offset, op.name + " does not take embedded data");
    int64_t x, y;
    switch (c) {
    case 0x6B:   // SetCursor
        if (point(0x4C, x, y)) {
            cx_ = sx_ = x;
            cy_ = sy_ = y;
            AddPath({PathElem::Move, {x, y}});
        }
        break;
    case 0x6C:   // SetCursorRel
        if (point(0x4C, x, y)) {
            cx_ = sx_ = cx_ + x;
            cy_ = sy_ = cy_ + y;
            AddPath({PathElem::Move, {cx_, cy_}});
        }
        break;
    case 0x9B: case 0x9D: {   // LinePath, LineRelPath
        bool rel = c == 0x9D;
        std::vector<int64_t> xy;
        if (Get(op, 0x45) && !op.hasData) {
            point(0x45, x, y);
            xy = {x, y};
        } else if (!PointsFromData(op, xy)) {
            break;
        }
        ListPoints(xy);
        for (size_t k = 0; k + 1 < xy.size(); k += 2) {
            cx_ = rel ? cx_ + xy[k] : xy[k];
            cy_ = rel ? cy_ + xy[k + 1] : xy[k + 1];
            AddPath({PathElem::Line, {cx_, cy_}});
        }
        break;
    }
    case 0x93: case 0x95: {   // BezierPath, BezierRelPath
        bool rel = c == 0x95;
        std::vector<int64_t> xy;
        if (!op.hasData) {
            int64_t x1, y1, x2, y2;
            if (!point(0x51, x1, y1) || !point(0x52, x2, y2) || !point(0x45, x, y))
                break;
            xy = {x1, y1, x2, y2, x, y};
        } else if (!PointsFromData(op, xy)) {
            break;
        }
        ListPoints(xy);
        if ((xy.size() / 2) % 3)
            Error(op.offset, op.name + ": point count is not a multiple of 3");
        for (size_t k = 0; k + 5 < xy.size(); k += 6) {
            int64_t bx = rel ? cx_ : 0, by = rel ? cy_ : 0;
            PathElem e{PathElem::Curve, {}};
            for (int j = 0; j < 3; ++j) {
                e.pts.push_back(bx + xy[k + 2 * j]);
                e.pts.push_back(by + xy[k + 2 * j + 1]);
            }
            cx_ = e.pts[4];
            cy_ = e.pts[5];
            AddPath(e);
        }
        break;
    }
    case 0x84:   // CloseSubPath
        AddPath({PathElem::Close, {}});
        cx_ = sx_;
        cy_ = sy_;
        break;
    case 0x85:
        AddPath({PathElem::NewPath, {}});
        break;
    case 0xA1: case 0xA0: case 0x68: {   // RectanglePath, Rectangle, SetClipRectangle
        const Attr *bb = Get(op, 0x42);
        if (!bb || bb->v.size() != 4) {
            Error(op.offset, op.name + " without BoundingBox");
            break;
        }
        PathElem e{PathElem::Rect, {}};
        for (int j = 0; j < 4; ++j)
            e.pts.push_back(bb->v.integer(j));
        AddPath(e);
        if (c == 0x68)
            AddPath({PathElem::Clip, {}});
        break;
    }
    case 0x62: case 0x67:   // SetClipReplace, SetClipIntersect
        if (!Get(op, 0x53))
            Error(op.offset, op.name + " without ClipRegion");
        AddPath({PathElem::Clip, {}});
        break;
    default:
        break;
    }
}

void Checker::ImageData(const Op &op)
{
    const Attr *sl = Get(op, 0x6D), *bh = Get(op, 0x63), *cm = Get(op, 0x65);
    if (!sl || !bh || !cm) {
        Error(op.offset, op.name + " without StartLine, BlockHeight or CompressMode");
        return;
    }
    if (!op.hasData) {
        Error(op.offset, op.name + " without data");
        return;
    }
    Raster &ra = img_.ra;
    if (First(sl) < 0 || (size_t)First(sl) != ra.rowCount)
        Error(op.offset, op.name + ": StartLine " + std::to_string(First(sl)) + " after " +
                             std::to_string(ra.rowCount) + " rows");
    int64_t rows = First(bh);
    if (rows < 0 || (int64_t)ra.rowCount + rows > img_.height) {
        Error(op.offset, op.name + ": more rows than the image has");
        rows = img_.height - (int64_t)ra.rowCount;   // only the image's own rows are read
    }
    const Attr *pad = Get(op, 0x6E);
    int64_t padBy = pad ? First(pad) : 4;
    size_t padTo = padBy < 1 ? 1 : (padBy > 255 ? 255 : (size_t)padBy);
    size_t padded = (img_.rowBytes + padTo - 1) / padTo * padTo;
    const uint8_t *p = op.data.data();
    size_t n = op.data.size(), at = 0;
    int mode = (int)First(cm);
    ++ra.blocks;
    if (mode >= 0 && mode < 8)
        ra.compressions |= 1u << mode;
    if (mode == 3 && class_ == 2 && revision_ == 0)
        Error(op.offset, op.name + ": delta-row compression in a class 2.0 stream");
    if (mode == 2) {
        // A JPEG block is kept whole for a decoder; its frame must be the
        // block's size, in the colour space's components, 8 bits each.
        if (ra.indexed || ra.colorDepth != 8)
            Error(op.offset, op.name + ": JPEG data for other than 8-bit direct pixels");
        int64_t jw = 0, jh = 0;
        int jc = 0;
        if (!JpegFrame(op.data, &jw, &jh, &jc))
            Error(op.offset, op.name + ": JPEG data without a frame header");
        else if (jw != ra.width || jh != rows || jc != ra.components)
            Error(op.offset, op.name + ": JPEG frame of " + std::to_string(jw) + "x" + std::to_string(jh) + ", " +
                                 std::to_string(jc) + " components in a block of " + std::to_string(ra.width) +
                                 "x" + std::to_string(rows) + ", " + std::to_string(ra.components));
        if (o_.keepRows)
            ra.jpeg.push_back(op.data);
        for (int64_t r = 0; r < rows; ++r)
            AddRow(ra, std::vector<uint8_t>());
        return;
    }
    // Run-length data is one stream over the block's padded rows: a run may
    // go on past a row's end into the next row.
    std::vector<uint8_t> rleBlock;
    if (mode == 1) {
        size_t used = 0;
        if (rows > 0 && (size_t)rows > SIZE_MAX / (padded ? padded : 1)) {
            Error(op.offset, op.name + ": a block too large to decode");
            return;
        }
        if (!DecodeRunLength(p + at, n - at, padded * (size_t)rows, rleBlock, &used)) {
            Error(op.offset, op.name + ": malformed run-length data of " + std::to_string(rows) + " rows from row " +
                                 std::to_string(ra.rowCount));
            return;
        }
        at += used;
    }
    for (int64_t r = 0; r < rows; ++r) {
        std::vector<uint8_t> row;
        if (mode == 0) {
            if (n - at < padded) {
                Error(op.offset, op.name + ": uncompressed rows shorter than their padded size");
                return;
            }
            row.assign(p + at, p + at + img_.rowBytes);
            at += padded;
        } else if (mode == 1) {
            row.assign(rleBlock.begin() + (size_t)r * padded, rleBlock.begin() + (size_t)r * padded + img_.rowBytes);
        } else if (mode == 3) {
            if (n - at < 2) {
                Error(op.offset, op.name + ": delta row without its byte count");
                return;
            }
            size_t len = p[at] | (p[at + 1] << 8);
            at += 2;
            if (n - at < len) {
                Error(op.offset, op.name + ": delta row longer than the data");
                return;
            }
            if (!DecodeDeltaRow(p + at, len, img_.seed)) {
                Error(op.offset, op.name + ": malformed delta row " + std::to_string(ra.rowCount));
                return;
            }
            row = img_.seed;
            at += len;
        } else {
            Error(op.offset, op.name + ": unknown CompressMode " + std::to_string(mode));
            return;
        }
        CheckIndexes(row, op.offset);
        AddRow(ra, std::move(row));
    }
    if (at != n)
        Error(op.offset, op.name + ": " + std::to_string(n - at) + " bytes of data left over");
}

}  // namespace

int64_t Value::integer(size_t k) const
{
    if (kind != Real32)
        return i[k];
    double d = f[k];
    const double kLimit = 4294967296.0;
    if (d != d)
        return 0;
    if (d <= -kLimit)
        return -(int64_t)4294967296LL;
    if (d >= kLimit)
        return (int64_t)4294967296LL;
    return (int64_t)d;
}

std::vector<uint8_t> RowColors(const Raster &ra, size_t row)
{
    std::vector<uint8_t> out;
    if (row >= ra.rows.size() || ra.rows[row].empty() || ra.components <= 0)
        return out;
    const std::vector<uint8_t> &r = ra.rows[row];
    if (!ra.indexed) {
        size_t n = (size_t)ra.width * (size_t)ra.components;
        if (ra.colorDepth == 8) {
            out.assign(r.begin(), r.begin() + std::min(n, r.size()));
        } else {
            // 1 or 4 bits a component, brought to 8 bits.
            int d = ra.colorDepth;
            int maxv = (1 << d) - 1;
            for (size_t k = 0; k < n; ++k) {
                int64_t v = Sample(r, k, d);
                if (v < 0)
                    break;
                out.push_back((uint8_t)(v * 255 / maxv));
            }
        }
        return out;
    }
    size_t entries = ra.palette.size() / (size_t)ra.components;
    int d = ra.colorDepth;
    for (int64_t x = 0; x < ra.width; ++x) {
        int64_t v = Sample(r, (size_t)x, d);
        if (v < 0)
            break;
        for (int c = 0; c < ra.components; ++c)
            out.push_back((size_t)v < entries ? ra.palette[(size_t)v * ra.components + c] : 0);
    }
    return out;
}

const char *ValueName(uint8_t attrId, int64_t value)
{
    for (const ValueInfo &v : kValues)
        if (v.attr == attrId && v.value == value)
            return v.name;
    return nullptr;
}

const Attr *Op::find(uint8_t id) const
{
    for (const Attr &a : attrs)
        if (a.id == id)
            return &a;
    return nullptr;
}

const char *OperatorName(uint8_t code)
{
    for (const OpInfo &o : kOps)
        if (o.code == code)
            return o.name;
    return nullptr;
}

const char *AttributeName(uint8_t id)
{
    const AttrInfo *a = FindAttr(id);
    return a ? a->name : nullptr;
}

// Delta-row commands applied to the seed row: a command byte (replacement
// count - 1 in bits 7-5, offset in bits 4-0, 31 followed by extension bytes
// up to and including the first byte below 255), then the replacement bytes.
// The offset counts from the end of the previous replacement.
bool DecodeDeltaRow(const uint8_t *p, size_t n, std::vector<uint8_t> &row)
{
    size_t at = 0, pos = 0;
    while (at < n) {
        uint8_t cmd = p[at++];
        size_t count = (cmd >> 5) + 1;
        size_t offset = cmd & 31;
        if (offset == 31) {
            uint8_t e;
            do {
                if (at >= n)
                    return false;
                e = p[at++];
                offset += e;
            } while (e == 255);
        }
        pos += offset;
        if (n - at < count || pos + count > row.size())
            return false;
        memcpy(row.data() + pos, p + at, count);
        at += count;
        pos += count;
    }
    return true;
}

// Run-length (PackBits) decoding of one row: control byte c, 0-127: c + 1
// literal bytes follow; 129-255 (-127..-1 as a signed byte): the next byte
// repeated 1 - c times; 128: no operation.
bool DecodeRunLength(const uint8_t *p, size_t n, size_t rowBytes, std::vector<uint8_t> &row,
                     size_t *consumed)
{
    size_t at = 0;
    row.clear();
    while (row.size() < rowBytes) {
        if (at >= n)
            return false;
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

void Checker::CheckStreamContent(size_t endAt)
{
    const std::string what = "stream \"" + streamName_ + "\": ";
    const uint8_t *p = streamData_.data();
    const size_t n = streamData_.size();
    size_t e = 0;
    while (e < n && p[e] != '\n')
        ++e;
    if (e == n || n == 0 || p[0] != ')') {
        Error(endAt, what + "its data does not begin with a stream header");
        return;
    }
    Options quiet;
    quiet.keepOps = quiet.keepPath = quiet.keepRasters = quiet.keepRows = false;
    quiet.maxErrors = o_.maxErrors;
    quiet.listing = [](const std::string &) {};
    Result inner;
    Checker c(inner, p + e + 1, n - e - 1, quiet);
    c.SetProtocol(class_, revision_);
    c.AssumePage();
    c.Run(false);
    for (const std::string &err : inner.errors)
        Error(endAt, what + err);
    // Errors counted but not kept count here too.
    for (size_t k = inner.errors.size(); k < inner.errorCount; ++k)
        ++r_.errorCount;
}

Result CheckStream(const uint8_t *p, size_t n, bool requireSession, const Options &opt)
{
    Result r;
    Checker c(r, p, n, opt);
    if (!requireSession)
        c.AssumePage();
    c.Run(requireSession);
    return r;
}

namespace {

// A number of the stream header: decimal digits after optional blanks and
// sign, held within the range of an int.
int HeaderNumber(const char *p)
{
    long v = strtol(p, nullptr, 10);
    return v > 0x7FFFFFFFL ? 0x7FFFFFFF : (v < -0x7FFFFFFFL ? -0x7FFFFFFF : (int)v);
}

}  // namespace

Result CheckJob(const uint8_t *p, size_t n, const Options &opt)
{
    Result r;
    auto jobError = [&](const std::string &e) {
        if (r.errors.size() < opt.maxErrors)
            r.errors.push_back(e);
        ++r.errorCount;
    };
    size_t at = 0;
    static const char kUEL[] = "\x1B%-12345X";
    const size_t kUELLen = sizeof(kUEL) - 1;
    if (n >= kUELLen && memcmp(p, kUEL, kUELLen) == 0)
        at = kUELLen;
    bool header = false;
    while (at < n) {
        size_t e = at;
        while (e < n && p[e] != '\n')
            ++e;
        std::string line((const char *)p + at, e - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t next = e < n ? e + 1 : n;
        if (line.compare(0, 4, "@PJL") == 0) {
            if (opt.listing)
                opt.listing("PJL  " + line);
            else
                r.pjl.push_back(line);
            at = next;
            continue;
        }
        if (!line.empty() && (line[0] == ')' || line[0] == '(')) {
            r.header = line;
            at = next;
            header = true;
            break;
        }
        jobError("text before the stream header: \"" + line.substr(0, 40) + "\"");
        return r;
    }
    if (!header) {
        jobError("no stream header");
        return r;
    }
    if (r.header[0] != ')')
        jobError("the stream header announces the big-endian binding");
    // ") <name>;<class>;<revision>[;comment]"
    size_t s1 = r.header.find(';');
    size_t s2 = s1 == std::string::npos ? s1 : r.header.find(';', s1 + 1);
    if (r.header.size() < 2 || r.header[1] != ' ' || s1 == std::string::npos) {
        jobError("malformed stream header");
    } else {
        r.protocolClass = HeaderNumber(r.header.c_str() + s1 + 1);
        r.protocolRevision = s2 == std::string::npos ? -1 : HeaderNumber(r.header.c_str() + s2 + 1);
        // The published protocol classes.
        bool ok = (r.protocolClass == 1 && r.protocolRevision == 1) ||
                  (r.protocolClass == 2 && (r.protocolRevision == 0 || r.protocolRevision == 1)) ||
                  (r.protocolClass == 3 && r.protocolRevision == 0);
        if (!ok)
            jobError("protocol class " + std::to_string(r.protocolClass) + "." +
                               std::to_string(r.protocolRevision) + " is not 1.1, 2.0, 2.1 or 3.0");
    }
    if (opt.listing)
        opt.listing("HDR  " + r.header + " (class " + std::to_string(r.protocolClass) + "." +
                    std::to_string(r.protocolRevision) + ")");
    Result s;
    Checker c(s, p + at, n - at, opt);
    c.SetProtocol(r.protocolClass, r.protocolRevision);
    size_t end = at + c.Run(true);
    r.ops = std::move(s.ops);
    r.path = std::move(s.path);
    r.rasters = std::move(s.rasters);
    r.paints = std::move(s.paints);
    r.listing = std::move(s.listing);
    r.pages = s.pages;
    r.opCount = s.opCount;
    for (const std::string &e : s.errors)
        if (r.errors.size() < opt.maxErrors)
            r.errors.push_back(e);
    r.errorCount += s.errorCount;
    r.warnings = std::move(s.warnings);
    // After the stream: the universal exit language and PJL lines only.
    if (end < n) {
        if (n - end < kUELLen || memcmp(p + end, kUEL, kUELLen) != 0) {
            jobError("bytes after the stream that are not a UEL");
        } else {
            std::string rest((const char *)p + end + kUELLen, n - end - kUELLen);
            size_t q = 0;
            while (q < rest.size()) {
                size_t e = rest.find('\n', q);
                std::string line = rest.substr(q, e == std::string::npos ? std::string::npos : e - q);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.compare(0, kUELLen, kUEL) == 0)
                    line.erase(0, kUELLen);
                if (!line.empty() && line.compare(0, 4, "@PJL") != 0)
                    jobError("text after the stream: \"" + line.substr(0, 40) + "\"");
                if (e == std::string::npos)
                    break;
                q = e + 1;
            }
        }
    }
    return r;
}

}  // namespace xlcheck
