// The reading of a PCL XL stream's operators (see xlread.h). The tables
// below follow the protocol's published tag, attribute and operator
// assignments, little-endian binding.
#include "xlread.h"

#include <cstdio>
#include <cstring>

namespace xlread {

namespace {

// One operator of the protocol. attrs is a string used as a set of byte ids and searched with
// strchr, so the id 0 cannot be a member: it would match the terminator.
struct OpInfo {
    uint8_t code;
    const char *name;
    // The attribute ids the operator takes (empty: none); null for the
    // vendor's operator, whose attributes are the vendor's own.
    const char *attrs;
};

// Attribute ids the operators share.
#define XLR_SOURCE "\x0B\x09\x0E\x0F\x08\x0C\x0D"   /* a brush's or pen's colour or pattern */
// Being literals of their own, these groups can be joined to further ids by placing strings side
// by side; a hexadecimal escape ends with its literal and does not run into the next.
#define XLR_OBJECTS "\x1D\x1E\x1F\x20"                 /* the object types a setting applies to */
#define XLR_BLOCK "\x6D\x63\x65\x6E\x6F"               /* a block of an image's or pattern's rows */
#define XLR_RASTER "\x64\x62\x6C\x6B\x67"              /* the shape of an image or pattern */

// Operators of protocol classes 2.0, 2.1 and 3.0, with the attributes each
// takes.
const OpInfo kOps[] = {
    {0x41, "BeginSession", "\x86\x89\x8F"},
    {0x42, "EndSession", ""},
    {0x43, "BeginPage", "\x28\x26\x25\x2F\x30\x27\x24\x34\x35\x36"},
    {0x44, "EndPage", "\x31"},
    {0x46, "VendorUnique", nullptr},
    {0x47, "Comment", "\x81"},
    {0x48, "OpenDataSource", "\x88\x82"},
    {0x49, "CloseDataSource", ""},
    {0x4A, "EchoComment", "\x81"},
    {0x4B, "Query", ""},
    {0x4C, "Diagnostic3", ""},
    {0x4F, "BeginFontHeader", "\xA8\xA9"},
    {0x50, "ReadFontHeader", "\xA7"},
    {0x51, "EndFontHeader", ""},
    {0x52, "BeginChar", "\xA8"},
    {0x53, "ReadChar", "\xA2\xA3"},
    {0x54, "EndChar", ""},
    {0x55, "RemoveFont", "\xA8"},
    {0x56, "SetCharAttributes", ""},
    {0x57, "SetDefaultGS", ""},
    {0x58, "SetColorTreatment", XLR_OBJECTS},
    {0x5B, "BeginStream", "\x8B"},
    {0x5C, "ReadStream", "\x8C"},
    {0x5D, "EndStream", ""},
    {0x5E, "ExecStream", "\x8B"},
    {0x5F, "RemoveStream", "\x8B"},
    {0x60, "PopGS", ""},
    {0x61, "PushGS", ""},
    {0x62, "SetClipReplace", "\x53"},
    {0x63, "SetBrushSource", XLR_SOURCE "\x04"},
    {0x64, "SetCharAngle", "\xA1"},
    {0x65, "SetCharScale", "\xA4"},
    {0x66, "SetCharShear", "\xA5"},
    {0x67, "SetClipIntersect", "\x53"},
    {0x68, "SetClipRectangle", "\x53\x42"},
    {0x69, "SetClipToPage", ""},
    {0x6A, "SetColorSpace", "\x03\x02\x06\x11\x12\x13\x14\x15"},
    {0x6B, "SetCursor", "\x4C"},
    {0x6C, "SetCursorRel", "\x4C"},
    {0x6D, "SetHalftoneMethod", "\x23\x21\x22\x32\x33" XLR_OBJECTS},
    {0x6E, "SetFillMode", "\x46"},
    {0x6F, "SetFont", "\xA8\xA6\xAA"},
    {0x70, "SetLineDash", "\x4A\x43\x4E"},
    {0x71, "SetLineCap", "\x47"},
    {0x72, "SetLineJoin", "\x48"},
    {0x73, "SetMiterLimit", "\x49"},
    {0x74, "SetPageDefaultCTM", ""},
    {0x75, "SetPageOrigin", "\x2A"},
    {0x76, "SetPageRotation", "\x29"},
    {0x77, "SetPageScale", "\x2B\x86\x89"},
    {0x78, "SetPaintTxMode", "\x2D"},
    {0x79, "SetPenSource", XLR_SOURCE "\x05"},
    {0x7A, "SetPenWidth", "\x4B"},
    {0x7B, "SetROP", "\x2C"},
    {0x7C, "SetSourceTxMode", "\x2D"},
    {0x7D, "SetCharBoldValue", "\xB1"},
    {0x7E, "SetNeutralAxis", XLR_OBJECTS},
    {0x7F, "SetClipMode", "\x54"},
    {0x80, "SetPathToClip", ""},
    {0x81, "SetCharSubMode", "\xAC"},
    {0x82, "BeginUserDefinedLineCap", ""},
    {0x83, "EndUserDefinedLineCap", ""},
    {0x84, "CloseSubPath", ""},
    {0x85, "NewPath", ""},
    {0x86, "PaintPath", ""},
    {0x91, "ArcPath", "\x42\x4F\x45\x41"},
    {0x92, "SetColorTrapping", XLR_OBJECTS},
    {0x93, "BezierPath", "\x4D\x50\x51\x52\x45"},
    {0x94, "SetAdaptiveHalftoning", XLR_OBJECTS},
    {0x95, "BezierRelPath", "\x4D\x50\x51\x52\x45"},
    {0x96, "Chord", "\x42\x4F\x45"},
    {0x97, "ChordPath", "\x42\x4F\x45"},
    {0x98, "Ellipse", "\x42"},
    {0x99, "EllipsePath", "\x42"},
    {0x9B, "LinePath", "\x45\x4D\x50"},
    {0x9D, "LineRelPath", "\x45\x4D\x50"},
    {0x9E, "Pie", "\x42\x4F\x45"},
    {0x9F, "PiePath", "\x42\x4F\x45"},
    {0xA0, "Rectangle", "\x42"},
    {0xA1, "RectanglePath", "\x42"},
    {0xA2, "RoundRectangle", "\x42\x44"},
    {0xA3, "RoundRectanglePath", "\x42\x44"},
    {0xA8, "Text", "\xAB\xAF\xB0"},
    {0xA9, "TextPath", "\xAB\xAF\xB0"},
    {0xB0, "BeginImage", XLR_RASTER "\x66"},
    {0xB1, "ReadImage", XLR_BLOCK},
    {0xB2, "EndImage", ""},
    {0xB3, "BeginRastPattern", XLR_RASTER "\x69\x68"},
    {0xB4, "ReadRastPattern", XLR_BLOCK},
    {0xB5, "EndRastPattern", ""},
    {0xB6, "BeginScan", ""},
    {0xB8, "EndScan", ""},
    {0xB9, "ScanLineRel", "\x73"},
    {0xBF, "PassThrough", ""},
};

#undef XLR_SOURCE
#undef XLR_OBJECTS
#undef XLR_BLOCK
#undef XLR_RASTER

// One attribute. tags is a set in string form, like OpInfo's attrs, holding the tags from 0xC0
// upward that may introduce its value.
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

// A name belongs to the pair of attribute and value, since the same number means different things
// elsewhere: 0 is ePortraitOrientation for 0x28 but eNonZeroWinding for 0x46.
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
    {0x25, 0, "eLetterPaper"}, {0x25, 1, "eLegalPaper"}, {0x25, 2, "eA4Paper"}, {0x25, 3, "eExecPaper"},
    {0x25, 4, "eLedgerPaper"}, {0x25, 5, "eA3Paper"}, {0x25, 6, "eCOM10Envelope"},
    {0x25, 7, "eMonarchEnvelope"}, {0x25, 8, "eC5Envelope"}, {0x25, 9, "eDLEnvelope"},
    {0x25, 10, "eJB4Paper"}, {0x25, 11, "eJB5Paper"}, {0x25, 12, "eB5Envelope"}, {0x25, 14, "eJPostcard"},
    {0x25, 15, "eJDoublePostcard"}, {0x25, 16, "eA5Paper"}, {0x25, 17, "eA6Paper"}, {0x25, 18, "eJB6Paper"},
    {0x25, 20, "JIS16K"}, {0x25, 21, "JISExec"}, {0x25, 42, "e4x6inchPaper"}, {0x25, 70, "e11x14inchPaper"},
    {0x25, 140, "eDK8Paper"}, {0x25, 151, "eYoukei4Paper"}, {0x25, 185, "eA3WidePaper"},
    {0x25, 195, "eSPFolio"}, {0x25, 196, "eEnvelopeChou3"}, {0x25, 197, "eEnvelopeChou4"},
    {0x25, 198, "eKAI_32"}, {0x25, 199, "eKAI_16"}, {0x25, 200, "eKAI_8"}, {0x25, 202, "eC6Envelope"},
    {0x25, 226, "eISOB5Paper"}, {0x25, 232, "eStatementPaper"}, {0x25, 233, "eFolioPaper"},
    {0x25, 234, "eFoolscapPaper"}, {0x25, 235, "eQuartoPaper"}, {0x25, 239, "eUSGovtLetterPaper"},
    {0x25, 246, "e12x18inchPaper"},
    {0x26, 0, "eDefaultSource"}, {0x26, 1, "eAutoSelect"}, {0x26, 2, "eManualFeed"},
    {0x26, 3, "eMultiPurposeTray"}, {0x26, 4, "eUpperCassette"}, {0x26, 5, "eLowerCassette"},
    {0x26, 6, "eEnvelopeTray"}, {0x26, 7, "eThirdCassette"},
    {0x47, 0, "eButtCap"}, {0x47, 1, "eRoundCap"}, {0x47, 2, "eSquareCap"}, {0x47, 3, "eTriangleCap"},
    {0x48, 0, "eMiterJoin"}, {0x48, 1, "eRoundJoin"}, {0x48, 2, "eBevelJoin"}, {0x48, 3, "eNoJoin"},
    {0x68, 0, "eTempPattern"}, {0x68, 1, "ePagePattern"}, {0x68, 2, "eSessionPattern"},
};

// Linear search by id; null when the table has no such attribute.
const AttrInfo *FindAttr(uint8_t id)
{
    for (const AttrInfo &a : kAttrs)
        if (a.id == id)
            return &a;
    return nullptr;
}

// NUL, tab through carriage return, and space. Next consults this only when the whitespace option
// is on.
bool IsWhitespace(uint8_t b) { return b == 0x00 || (b >= 0x09 && b <= 0x0D) || b == 0x20; }

// The four ranges are scalars, arrays, pairs and boxes, each with six element types. The gaps
// between them, such as 0xC6 and 0xC7, are not value tags.
bool IsValueTag(uint8_t b)
{
    return (b >= 0xC0 && b <= 0xC5) || (b >= 0xC8 && b <= 0xCD) || (b >= 0xD0 && b <= 0xD5) ||
           (b >= 0xE0 && b <= 0xE5);
}

// Bytes an element, indexed by the tag's distance from the start of its range: ubyte, uint16,
// uint32, sint16, sint32, real32. The order must match Value::Kind, because ReadValue uses one
// number for both.
const size_t kElemSize[6] = {1, 2, 4, 2, 4, 4};

}  // namespace

// Reads element k as an integer whatever its type; k must be below the number of elements. Integer
// kinds are stored in i and reals in f, so the kind decides which vector is looked at.
int64_t Value::integer(size_t k) const
{
    if (kind != Real32)
        return i[k];
    double d = f[k];
    const double kLimit = 4294967296.0;
    // Only NaN differs from itself. It becomes 0, since converting it to an integer is undefined.
    if (d != d)
        return 0;
    // Reals are held within plus or minus 2 to the 32nd, which covers the range of each integer
    // kind and keeps the cast below defined.
    if (d <= -kLimit)
        return -(int64_t)4294967296LL;
    if (d >= kLimit)
        return (int64_t)4294967296LL;
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return (int64_t)d;
}

// The first attribute with the id wins when the list repeats one. The pointer leads into attrs, so
// it is good only while the operator's list stays unchanged.
const Attr *Op::find(uint8_t id) const
{
    for (const Attr &a : attrs)
        if (a.id == id)
            return &a;
    return nullptr;
}

// Keeps a missing operator (null) distinct from the vendor's operator, which has an entry whose
// attrs is null; FitAttribute depends on that difference.
static const OpInfo *FindOp(uint8_t code)
{
    for (const OpInfo &o : kOps)
        if (o.code == code)
            return &o;
    return nullptr;
}

// Null for a code outside the table, which Next takes as an unknown byte when no operator table
// was given in the options.
const char *OperatorName(uint8_t code)
{
    const OpInfo *o = FindOp(code);
    return o ? o->name : nullptr;
}


const char *AttributeName(uint8_t id)
{
    const AttrInfo *a = FindAttr(id);
    return a ? a->name : nullptr;
}

// The returned string is the set of tags itself, to be searched byte by byte; null for an unknown
// id.
const char *AttributeTags(uint8_t id)
{
    const AttrInfo *a = FindAttr(id);
    return a ? a->tags : nullptr;
}

// A single unsigned integer of a narrower type (ubyte or uint16) where the
// attribute takes a wider integer or a real: interpreters read the value
// unchanged, and other producers write it so.
static bool NarrowerInteger(uint8_t tag, const char *tags)
{
    // The wider types for a ubyte and for a uint16. The uint16 row leaves out 0xC3, because a
    // signed 16-bit value cannot hold 65535. Zeros pad the shorter row.
    static const uint8_t kWider[2][5] = {{0xC1, 0xC2, 0xC3, 0xC4, 0xC5}, {0xC2, 0xC4, 0xC5, 0, 0}};
    if (tag != 0xC0 && tag != 0xC1)
        return false;
    // The test of w skips the padding: strchr would find a zero at the end of any string and
    // report a match.
    for (uint8_t w : kWider[tag == 0xC0 ? 0 : 1])
        if (w && strchr(tags, (char)w))
            return true;
    return false;
}

// Judges one attribute under its operator, from the broadest question to the narrowest: is the id
// known, does the operator take it, does the type suit. With an operator code outside the table
// the second question is skipped.
AttrFit FitAttribute(uint8_t opCode, const Attr &a)
{
    const OpInfo *op = FindOp(opCode);
    if (op && !op->attrs)
        return AttrFit::Taken;   // the vendor's own
    const AttrInfo *info = FindAttr(a.id);
    // An id of 0 has no entry and stops here, before the strchr below could match it with the
    // terminator.
    if (!info)
        return AttrFit::UnknownId;
    if (op && !strchr(op->attrs, (char)a.id))
        return AttrFit::NotTaken;
    // A tag of 0 must not reach strchr for the same reason.
    if (a.v.tag && strchr(info->tags, (char)a.v.tag))
        return AttrFit::Taken;
    // CharAngle takes 0xC3 or 0xC5, so an angle sent as a ubyte is Narrower, while one sent as a
    // uint32 is WrongType.
    return NarrowerInteger(a.v.tag, info->tags) ? AttrFit::Narrower : AttrFit::WrongType;
}

// Null when the value has no name, which is the normal case for attributes that are plain numbers.
const char *ValueName(uint8_t attrId, int64_t value)
{
    for (const ValueInfo &v : kValues)
        if (v.attr == attrId && v.value == value)
            return v.name;
    return nullptr;
}

// Returns the number of bytes copied, which is less than n near the end and 0 at or past it.
size_t MemorySource::ReadAt(size_t offset, uint8_t *p, size_t n)
{
    if (offset >= n_)
        return 0;
    // Compared by subtraction, which cannot overflow here because offset is below n_; offset + n
    // could wrap.
    if (n > n_ - offset)
        n = n_ - offset;
    memcpy(p, p_ + offset, n);
    return n;
}

// Asks the source once whether it can show all of its bytes in memory. If so, Get copies straight
// from there; otherwise whole_ is null and reading goes through buf_.
OpReader::OpReader(Source &src, size_t size, const ReaderOptions &opt)
    : src_(src), size_(size), opt_(opt), whole_(src.Whole())
{
}

// Copies k bytes from pos_ and moves past them, or returns false. Requests may straddle buffer
// fills: with one byte left in the buffer, a request for four copies one, refills, and copies
// three.
bool OpReader::Get(uint8_t *p, size_t k)
{
    if (!Have(k))
        return false;
    if (whole_) {
        memcpy(p, whole_ + pos_, k);
        pos_ += k;
        return true;
    }
    while (k) {
        // Refills only when pos_ lies outside the buffered stretch, so stepping back within it, as
        // Peek does, costs no new read.
        if (pos_ < bufAt_ || pos_ >= bufAt_ + bufHave_) {
            // What follows is read in pieces of the buffer's size at most.
            size_t want = size_ - pos_ < sizeof buf_ ? size_ - pos_ : sizeof buf_;
            bufAt_ = pos_;
            bufHave_ = src_.ReadAt(pos_, buf_, want);
            // A source that reports more than was asked for must not make the buffer look longer
            // than it is.
            if (bufHave_ > want)
                bufHave_ = want;
            // Zero bytes before the expected end means the source failed or is shorter than size_.
            // Some of the request may have been copied by then, so p is not to be used.
            if (!bufHave_)
                return false;
        }
        size_t n = bufAt_ + bufHave_ - pos_;
        if (n > k)
            n = k;
        memcpy(p, buf_ + (pos_ - bufAt_), n);
        p += n;
        pos_ += n;
        k -= n;
    }
    return true;
}

// Reads a byte and puts the position back, leaving it for the next Get.
bool OpReader::Peek(uint8_t *pb)
{
    const size_t at = pos_;
    if (!Get(pb, 1))
        return false;
    pos_ = at;
    return true;
}

// Assembles k bytes, lowest first: 34 12 gives 0x1234. k may be at most 4, the size of the local
// array. On failure *pv keeps its old value.
bool OpReader::Number(size_t k, uint64_t *pv)
{
    uint8_t b[4];
    if (!Get(b, k))
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < k; ++i)
        v |= (uint64_t)b[i] << (8 * i);
    *pv = v;
    return true;
}

// Records the fault with its offset and returns false, so callers can return its result directly.
// Next refuses to go on once a fault is set, which keeps the first one in place.
bool OpReader::Fail(Fault f, size_t at, const std::string &text)
{
    fault_ = f;
    faultAt_ = at;
    faultText_ = text;
    return false;
}

// Reads one value, tag included. The tag has to lie in one of the four ranges that IsValueTag
// accepts, and a valueTags table in the options must keep to them too: the last branch takes what
// is left as an array. Faults are reported at the offset of the tag.
bool OpReader::ReadValue(Value &v)
{
    const size_t at = pos_;
    uint8_t tag = 0;
    if (!Get(&tag, 1))
        return Fail(Fault::Cut, at, "the stream cannot be read");
    v.tag = tag;
    v.offset = at;
    int kind;
    size_t count;
    if (tag >= 0xC0 && tag <= 0xC5) {
        // The distance from the start of the range is the element type, so 0xC3, 0xD3 and 0xE3 all
        // give 3, sint16.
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
        // An array carries a typed length before its elements: C8 C1 03 00 41 42 43 is three
        // ubytes, with the length sent as a uint16.
        uint8_t lt = 0;
        if (!Have(1) || !Get(&lt, 1))
            return Fail(Fault::Cut, at, "array without its length");
        uint64_t c = 0;
        // A length type other than ubyte or uint16 leaves k at 0, which is reported as garbled; a
        // proper type whose bytes are missing is reported as cut.
        const size_t k = lt == 0xC0 ? 1 : lt == 0xC1 ? 2 : 0;
        if (!k || !Have(k) || !Number(k, &c))
            return Fail(k ? Fault::Cut : Fault::Garbled, at, "array length is not a ubyte or uint16 value");
        count = (size_t)c;
    }
    v.kind = (Value::Kind)kind;
    const size_t es = kElemSize[kind];
    // Checked before the loop, so a length that the stream cannot back up is refused before any
    // element is stored.
    if (!Have(es * count))
        return Fail(Fault::Cut, at, "value runs past the end of the stream");
    for (size_t k = 0; k < count; ++k) {
        uint64_t raw = 0;
        if (!Number(es, &raw))
            return Fail(Fault::Cut, at, "the stream cannot be read");
        switch (v.kind) {
        case Value::UByte: case Value::UInt16: case Value::UInt32:
            v.i.push_back((int64_t)raw);
            break;
        case Value::SInt16:
            // The cast to the signed type restores the sign: 0xFFFF is stored as -1.
            v.i.push_back((int16_t)raw);
            break;
        case Value::SInt32:
            v.i.push_back((int32_t)raw);
            break;
        case Value::Real32: {
            uint32_t u = (uint32_t)raw;
            float f;
            // Copies the bit pattern; converting the integer would give its numeric value instead.
            memcpy(&f, &u, 4);
            v.f.push_back(f);
            break;
        }
        }
    }
    return true;
}

// Fills op with the next operator, the attributes that came before it and any data embedded after
// it. The bytes C0 01 F8 2D 7C give SetSourceTxMode with TxMode 1. False means either the end or a
// fault, and the recorded fault tells them apart.
bool OpReader::Next(Op &op, std::vector<Value> *loose)
{
    if (loose)
        loose->clear();
    // A fault is final: later calls return false without reading.
    if (fault_ != Fault::None)
        return false;
    std::vector<Attr> attrs;
    // True from the first value on until the operator arrives, whether or not that value has an
    // attribute id.
    bool pending = false;
    while (pos_ < size_) {
        uint8_t b = 0;
        if (!Peek(&b))
            return Fail(Fault::Cut, pos_, "the stream cannot be read");
        if (opt_.whitespace && IsWhitespace(b)) {
            ++pos_;
            continue;
        }
        // Follows pos_ until the first value, then stays, so it marks where the operator's
        // attribute list begins, or the operator itself when it has none.
        if (!pending)
            listAt_ = pos_;
        if (b == 0x1B && opt_.escapeEnds) {
            // Shortening the size makes the end permanent, so a later call does not read on into
            // what follows the escape.
            size_ = pos_;   // the universal exit language: the stream ends here
            break;
        }
        // A table in the options replaces the built-in test entirely.
        if (opt_.valueTags ? opt_.valueTags[b] : IsValueTag(b)) {
            Value v;
            if (!ReadValue(v))
                return false;
            pending = true;
            uint8_t t = 0;
            // The attribute id follows its value: 0xF8 introduces one byte, 0xF9 two.
            if (pos_ < size_ && Peek(&t) && (t == 0xF8 || t == 0xF9)) {
                const size_t at = pos_++;
                const size_t k = t == 0xF8 ? 1 : 2;
                uint64_t id = 0;
                if (!Have(k) || !Number(k, &id))
                    return Fail(Fault::Cut, at, "attribute id missing");
                Attr a;
                a.id = (uint8_t)id;
                a.v = std::move(v);
                attrs.push_back(std::move(a));
            } else if (loose) {
                // Values without an id are kept only for a caller that passed loose; otherwise
                // they are read and dropped.
                loose->push_back(std::move(v));
            }
            continue;
        }
        // Tested before the operator lookup, so that a misplaced marker gets its own message and
        // not the one for an unknown byte.
        if (b == 0xF8 || b == 0xF9)
            return Fail(Fault::Garbled, pos_, "attribute without a value");
        if (b == 0xFA || b == 0xFB)
            return Fail(Fault::Garbled, pos_, "embedded data without an operator");
        const char *name = OperatorName(b);
        // With an operator table in the options, that table alone decides, so a code without a
        // built-in name can be accepted; its name is then an empty string.
        if (opt_.operators ? !opt_.operators[b] : !name) {
            char hex[8];
            snprintf(hex, sizeof hex, "%02x", b);
            return Fail(Fault::Garbled, pos_, std::string("unknown byte 0x") + hex);
        }
        // Starts from a fresh object, because the caller may pass the same op again and data from
        // the previous operator must not remain.
        op = Op();
        op.offset = pos_++;
        op.code = b;
        op.name = name ? name : "";
        op.attrs = std::move(attrs);
        uint8_t t = 0;
        if (pos_ < size_ && Peek(&t) && (t == 0xFA || t == 0xFB)) {
            const size_t at = pos_++;
            // 0xFA is followed by a four-byte length, 0xFB by a one-byte length: FB 03 announces
            // three bytes.
            const size_t k = t == 0xFA ? 4 : 1;
            uint64_t len = 0;
            if (!Have(k) || !Number(k, &len))
                return Fail(Fault::Cut, at, "data length missing");
            // Comes before the resize, so a length beyond the end of the stream allocates nothing.
            if (!Have((size_t)len))
                return Fail(Fault::Cut, at, "embedded data of " + std::to_string(len) + " bytes runs past the end");
            // Set for a length of 0 as well, which keeps empty data distinct from none.
            op.hasData = true;
            op.data.resize((size_t)len);
            // With no bytes to read the vector's pointer may be null, so Get is not called.
            if (len && !Get(op.data.data(), (size_t)len))
                return Fail(Fault::Cut, at, "the stream cannot be read");
        }
        return true;
    }
    // Reached only at the end without a fault. Set when values were read that no operator took up.
    trailing_ = pending;
    return false;
}

}  // namespace xlread
