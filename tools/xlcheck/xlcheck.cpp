// PCL XL stream checker (see xlcheck.h): the stream is read by the driver's
// reader (xlread.h); what is checked on top of it is here.
#include "xlcheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <optional>

namespace xlcheck {

namespace {

// Padded to at least six digits, so a one-byte value takes the last two: the attribute messages
// cut `substr(4)`, and 0xC1 becomes "0000c1" and then "c1".
std::string Hex(size_t v)
{
    char b[16];
    snprintf(b, sizeof b, "%06zx", v);
    return b;
}

// A digest of bytes: 64-bit FNV-1a, as 16 hexadecimal digits.
struct Digest {
    // The state runs on from one Add to the next, so a block given in pieces has the same digest
    // as the block given whole. With no bytes added, Text gives this starting value.
    uint64_t h = 0xcbf29ce484222325ULL;
    void Add(const uint8_t *p, size_t n)
    {
        for (size_t k = 0; k < n; ++k)
            h = (h ^ p[k]) * 0x100000001b3ULL;
    }
    std::string Text() const
    {
        char b[24];
        snprintf(b, sizeof b, "%016llx", (unsigned long long)h);
        return b;
    }
};

// A value as the listing shows it; an array of more than 16 values shows
// its first 16 and its length, and with digest a digest of all of them.
std::string ValueText(const Value &v, bool digest)
{
    // A byte array whose values are all between 0x20 and 0x7E is shown as quoted text in full,
    // however long. One byte outside that range, or an empty array, sends it to the numeric form,
    // where the limit of 16 applies.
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
    // Reals are stored in `v.f` and the other kinds in `v.i`, so the kind has to be tested before
    // a value is read. An array of 20 values prints 16 of them and then ",... 20 in all".
    for (size_t k = 0; k < shown; ++k) {
        if (k)
            s += ",";
        if (v.kind == Value::Real32)
            snprintf(b, sizeof b, "%g", (double)v.f[k]);
        else
            snprintf(b, sizeof b, "%lld", (long long)v.i[k]);
        s += b;
    }
    if (shown < n) {
        s += ",... " + std::to_string(n) + " in all";
        if (digest) {
            // Each value as the stream holds it: a real's bits, an
            // integer's eight bytes from the lowest.
            Digest d;
            // The digest runs over all n values, the shown ones too, so two arrays that differ
            // only past the sixteenth value still list differently. Bytes are taken out by shifts,
            // lowest first, which makes the digest the same on hosts of either byte order.
            for (size_t k = 0; k < n; ++k) {
                uint8_t b[8];
                if (v.kind == Value::Real32) {
                    uint32_t bits;
                    const float f = v.f[k];
                    // The copy gives the float's bit pattern without a conversion to an integer
                    // value.
                    memcpy(&bits, &f, sizeof bits);
                    for (int i = 0; i < 4; ++i)
                        b[i] = (uint8_t)(bits >> (8 * i));
                    d.Add(b, 4);
                } else {
                    const uint64_t u = (uint64_t)v.i[k];
                    for (int i = 0; i < 8; ++i)
                        b[i] = (uint8_t)(u >> (8 * i));
                    d.Add(b, 8);
                }
            }
            s += " #" + d.Text();
        }
    }
    if (v.shape != Value::Scalar)
        s += v.shape == Value::Array ? "]" : ")";
    return s;
}

// The image or pattern between its Begin and End operators. `rd` is the reader's working state and
// `ra` the copy meant for the result; FinishImage moves `ra` out, and a new Begin replaces the
// whole struct.
struct ImageState {
    bool open = false;
    bool pattern = false;
    xlread::Raster rd;        // its shape and rows as the reader reads them
    bool badIndex = false;    // an index beyond the palette was reported
    Raster ra;                // its rows so far
};

// Value k of a row of d-bit values (most significant bits first); -1 past
// the row's end.
int64_t Sample(const std::vector<uint8_t> &row, size_t k, int d)
{
    // For 4-bit values and k = 3 the bit is 12, so byte 1 is shifted by 8-4-4 = 0 and its low half
    // is the value. A value is taken from a single byte, so d must divide 8; otherwise one could
    // straddle two bytes.
    size_t bit = k * (size_t)d;
    if (bit / 8 >= row.size())
        return -1;
    return (row[bit / 8] >> (8 - d - bit % 8)) & ((1 << d) - 1);
}

// The part of the graphics state the checker follows; PushGS saves it.
struct GState {
    // 1 or 3, as set by SetColorSpace. SetSource tests it for RGB colours, the palette check takes
    // it as the size of an entry, and it is handed to the reader when a raster begins.
    int comps = 1;                    // of the colour space
    std::vector<uint8_t> palette;
    Source brush, pen;
    int64_t rop3 = 252;
};

// Walks one stretch of binary stream: Run fetches operators, Operator checks and lists each and
// follows the state, and Geometry and ImageData treat paths and raster blocks. It holds references
// to the result and options and a bare pointer to the bytes, so all three must outlive it. The
// data of a defined stream gets a second Checker of its own.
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
    bool session_ = false, source_ = false, page_ = false, stream_ = false, fontHeader_ = false,
         char_ = false, scan_ = false, piece_ = false;
    int class_ = 0, revision_ = 0;
    GState gs_;
    std::vector<GState> gsStack_;     // saved by PushGS
    std::map<int64_t, int64_t> patterns_;   // defined on the page: id -> index in rasters (-1 not kept)
    ImageState img_;
    // The cursor (cx_, cy_) and the start of the current subpath (sx_, sy_), in absolute
    // coordinates. CloseSubPath goes back to the start, and an image takes the cursor as its
    // place.
    int64_t cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
    std::vector<uint8_t> streamData_;   // of the stream being defined
    std::string streamName_;

    void Warn(size_t at, const std::string &msg)
    {
        // Warnings past the limit are dropped without a count, unlike errors, and they do not
        // touch errorCount.
        if (r_.warnings.size() < o_.maxErrors)
            r_.warnings.push_back("at " + Hex(at) + ": " + msg);
    }
    void Error(size_t at, const std::string &msg)
    {
        // The limit holds back texts, not the count: with maxErrors 2 and five errors, two texts
        // are kept and errorCount is 5. Callers must therefore judge a job by errorCount and not
        // by the size of `errors`.
        if (r_.errors.size() < o_.maxErrors)
            r_.errors.push_back("at " + Hex(at) + ": " + msg);
        ++r_.errorCount;
    }
    void List(const std::string &line)
    {
        // With a callback the lines go out at once and `r_.listing` stays empty, which keeps
        // memory small for a large job.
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
        // Rows are counted even when they are not kept, so rowCount, and not `rows.size()`, tells
        // how many were decoded.
        ++ra.rowCount;
        if (o_.keepRows)
            ra.rows.push_back(std::move(row));
    }
    // The open image or pattern is done with: kept, or listed. A pattern
    // is then defined on the page under its id.
    void FinishImage()
    {
        // With nothing open this does nothing, so the Begin and End operators and the end of Run
        // can call it without a test of their own.
        if (!img_.open)
            return;
        img_.open = false;
        const Raster &ra = img_.ra;
        if (o_.listing)
            o_.listing(std::string(ra.pattern ? "pattern " : "image ") + std::to_string(ra.width) + "x" +
                       std::to_string(ra.height) + ", " + std::to_string(ra.bitsPerPixel) +
                       " bits a pixel, " + std::to_string(ra.rowCount) + " rows decoded");
        // The id is taken out before the raster is moved into the result. A pattern not kept is
        // still entered, with index -1, so that a later SetBrushSource or SetPenSource finds it
        // defined; a second definition of an id replaces the first.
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
    // An error of an image's or pattern's data, as the reader reports it.
    xlread::ErrorFn RasterError()
    {
        // The callback holds `this`, so it must not be kept beyond the life of the Checker. The
        // reader's errors pass through Error and so share its limit and count.
        return [this](size_t at, const std::string &what) { Error(at, what); };
    }
    void Operator(Op &op, bool orphanValues);
    void Geometry(const Op &op);
    void ImageData(const Op &op);
    bool PointsFromData(const Op &op, std::vector<int64_t> &xy);
    // The points of a path operator as it wrote them, under its listing line.
    void ListPoints(const std::vector<int64_t> &xy)
    {
        std::string l = "        points";
        // 32 numbers are 16 points. A path of 20 points has 40 numbers: it shows 16 points and
        // then " ... 20 in all".
        for (size_t k = 0; k + 1 < xy.size() && k < 32; k += 2)
            l += " (" + std::to_string(xy[k]) + "," + std::to_string(xy[k + 1]) + ")";
        if (xy.size() > 32)
            l += " ... " + std::to_string(xy.size() / 2) + " in all";
        List(l);
    }
};

// Returns the position where reading stopped, counted from the first byte given to this Checker.
// CheckJob needs it to find what follows the stream.
size_t Checker::Run(bool requireSession)
{
    xlread::MemorySource src(p_, n_);
    xlread::OpReader reader(src, n_);
    Op op;
    std::vector<Value> orphans;
    while (reader.Next(op, &orphans)) {
        // The operator is checked before it is moved into the result; after the move `op` must not
        // be read until Next has filled it again.
        Operator(op, !orphans.empty());
        ++r_.opCount;
        if (o_.keepOps)
            r_.ops.push_back(std::move(op));
    }
    // A reader fault ends the run at once. The checks below are skipped, because a stream not read
    // to its end would also seem to lack its EndPage and EndSession.
    if (reader.fault() != xlread::Fault::None) {
        Error(reader.faultAt(), reader.faultText());
        return reader.pos();
    }
    // An image still open at the end is closed here, so that its rows so far are kept or listed.
    FinishImage();
    if (reader.trailing())
        Error(reader.pos(), "values at the end of the stream without an operator");
    if (requireSession) {
        if (page_)
            Error(reader.pos(), "stream ends inside a page");
        if (session_)
            Error(reader.pos(), "stream ends inside a session");
    }
    return reader.pos();
}

const Attr *Get(const Op &op, uint8_t id) { return op.find(id); }

// The first element of an attribute's value as an integer; 0 for a missing
// attribute or an empty array (a wrong data type is reported elsewhere).
int64_t First(const Attr *a) { return a && a->v.size() ? a->v.integer(0) : 0; }

// Works in a fixed order: attributes against the reader's tables, the listing line, then nesting
// and state by operator code. Cases that return are done; the operators that fall out of the
// switch go on to the page test, the record of paints and Geometry.
void Checker::Operator(Op &op, bool orphanValues)
{
    uint8_t c = op.code;
    // A vendor operator is free to carry attributes and loose values the tables do not know, so it
    // is spared both checks, and its attributes are listed by number.
    bool vendor = c == 0x46;
    if (orphanValues && !vendor)
        Error(op.offset, op.name + ": a value without an attribute");
    if (!vendor) {
        // The reader's tables: the attributes each operator takes and the
        // data types each attribute takes.
        for (const Attr &a : op.attrs) {
            // The outcomes that name an attribute use AttributeName; an unknown id is printed as a
            // number, because the name may be null, as the listing code below also allows for.
            const std::string type = " has the wrong data type 0x" + Hex(a.v.tag).substr(4);
            switch (xlread::FitAttribute(c, a)) {
            case xlread::AttrFit::Taken: break;
            case xlread::AttrFit::UnknownId:
                Error(op.offset, op.name + ": unknown attribute id 0x" + Hex(a.id).substr(4));
                break;
            case xlread::AttrFit::NotTaken:
                Error(op.offset, op.name + ": attribute " + AttributeName(a.id) + " is not one it takes");
                break;
            case xlread::AttrFit::Narrower:
                Warn(op.offset, op.name + ": attribute " + AttributeName(a.id) + type +
                                    " (read as the wider type it takes)");
                break;
            case xlread::AttrFit::WrongType:
                Error(op.offset, op.name + ": attribute " + AttributeName(a.id) + type);
                break;
            }
        }
    }

    // Listing line.
    std::string line = Hex(op.offset) + "  " + op.name;
    for (const Attr &a : op.attrs) {
        const char *name = AttributeName(a.id);
        line += " ";
        line += name && !vendor ? name : ("attr" + std::to_string(a.id));
        line += "=" + ValueText(a.v, o_.digest);
    }
    if (op.hasData) {
        line += "  [data " + std::to_string(op.data.size()) + " bytes";
        if (o_.digest) {
            Digest d;
            d.Add(op.data.data(), op.data.size());
            line += " #" + d.Text();
        }
        line += "]";
    }
    // Listed before the switch, since most cases return from inside it, and so that the points of
    // a path or the summary of an image come under their operator.
    List(line);

    // Nesting.
    auto needPage = [&]() {
        if (!page_)
            Error(op.offset, op.name + " outside a page");
    };
    // The cases report a misplaced operator and then mostly change the state as if it had been in
    // place. A BeginPage outside a session still opens the page, so the drawing that follows is
    // not reported operator by operator.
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
        // The data source must be opened inside a session and not twice; BeginPage in turn asks
        // for both to be open, and EndSession for the source to be closed again.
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
        // A page starts from the default colour space, sources and ROP. Nothing set or pushed on
        // the page before carries over, and a PopGS cannot reach back to an earlier page's PushGS.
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
        // The name comes as an array of character codes. It serves as the prefix of the errors
        // found in the stream's content.
        if (const Attr *a = Get(op, 0x8B))
            for (size_t k = 0; k < a->v.size(); ++k)
                streamName_ += (char)a->v.integer(k);
        return;
    case 0x5C:
        if (!stream_)
            Error(op.offset, "ReadStream outside a stream");
        if (!op.hasData)
            Error(op.offset, "ReadStream without data");
        // Blocks are joined and not checked one by one, since an operator may begin in one
        // ReadStream and end in the next. The check waits for EndStream.
        streamData_.insert(streamData_.end(), op.data.begin(), op.data.end());
        return;
    case 0x5D:
        // Without an open stream the content is not checked, as `streamData_` could still hold the
        // data of the stream before.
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
        // A PopGS with nothing saved leaves the current state as it is, whether it is reported or
        // not.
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
        // Colour space values 2 and 6 have three components and any other counts as one. A missing
        // attribute reads as 0 and so gives one component.
        gs_.comps = First(cs) == 2 || First(cs) == 6 ? 3 : 1;
        // The old palette goes even when the operator brings none, so indexed pixels need a
        // palette from the latest SetColorSpace.
        gs_.palette.clear();
        // The two negations turn the pointers into booleans, so the test is true when exactly one
        // of the attributes is there.
        if (!pd != !pdep)
            Error(op.offset, "SetColorSpace with only one of PaletteData and PaletteDepth");
        if (pd) {
            if (First(pdep) != 2)
                Error(op.offset, "SetColorSpace: a palette of other than 8 bits a component");
            // With three components 768 bytes are 256 entries, while 767 bytes leave a remainder
            // and are reported. The bytes are stored all the same, and CheckIndexes then counts
            // whole entries.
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
        // Without ROP3 the previous value stays in force.
        if (const Attr *r = Get(op, 0x2C))
            gs_.rop3 = First(r);
        else
            Error(op.offset, "SetROP without ROP3");
        return;
    case 0xB0: case 0xB3: {
        bool pattern = c == 0xB3;
        // The page is asked for only with an image; a pattern definition is not held to it.
        if (!pattern)
            needPage();
        // An image left open is reported, then finished, so that its rows are not lost when the
        // state is replaced. The fresh ImageState also clears badIndex, which FinishImage leaves
        // alone.
        if (img_.open)
            Error(op.offset, op.name + " inside an image or pattern");
        FinishImage();
        img_ = ImageState();
        img_.open = true;
        img_.pattern = pattern;
        img_.ra.pattern = pattern;
        // `open` is set before this call on purpose: if the reader refuses the raster, its data
        // blocks and End operator still find it open and are not reported as misplaced.
        if (!xlread::BeginRaster(op, gs_.comps, &img_.rd, RasterError()))
            return;   // an image of no rows, so that its blocks are still read
        const xlread::Raster &rd = img_.rd;
        Raster &ra = img_.ra;
        ra.width = rd.width;
        ra.height = rd.height;
        ra.bitsPerPixel = rd.bitsPerPixel;
        ra.rowBytes = rd.rowBytes;
        ra.colorDepth = rd.colorDepth;
        ra.indexed = rd.indexed;
        ra.components = rd.components;
        // The palette is copied at the Begin operator, because the raster in the result must keep
        // its own colours after a later SetColorSpace.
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
        if (rd.indexed && gs_.palette.empty())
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
        // The pattern flag must match as well: a ReadImage inside a pattern is reported and its
        // data is not decoded.
        if (!img_.open || img_.pattern != (c == 0xB4))
            Error(op.offset, op.name + " outside its Begin operator");
        else
            ImageData(op);
        return;
    case 0xB2: case 0xB5:
        // A mismatched End skips the reader's closing checks, but FinishImage below still runs.
        // The open raster is thereby closed, and the next Begin is not reported as nested.
        if (!img_.open || img_.pattern != (c == 0xB5))
            Error(op.offset, op.name + " without its Begin operator");
        else
            xlread::EndRaster(op, img_.rd, RasterError());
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
    // Operators without a case of their own above that work on the page, such as SetCursor (0x6B),
    // SetClipReplace (0x62) and the path and paint range from 0x84. Checking goes on after the
    // error, so the cursor and path are still followed.
    if ((c >= 0x84 && c <= 0xA9) || c == 0x6B || c == 0x6C || c == 0x62 || c == 0x67 ||
        c == 0x68 || c == 0x69 || c == 0x80)
        needPage();
    // The operators that paint: what they painted with.
    if (o_.keepOps && (c == 0x86 || c == 0x96 || c == 0x98 || c == 0x9E || c == 0xA0 || c == 0xA2 || c == 0xA8)) {
        // Copies the brush, pen and ROP in force now, as a later SetBrushSource or PopGS changes
        // `gs_`. The offset ties the record to its operator; `box` stays empty when the operator
        // has no BoundingBox.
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
    // Brush and pen differ just in the attribute for the null source. If an operator carries
    // several sources, the first in the order null, grey, RGB, pattern is taken.
    const Attr *nul = Get(op, brush ? 0x04 : 0x05), *grey = Get(op, 0x09), *rgb = Get(op, 0x0B),
               *pat = Get(op, 0x08);
    // Built apart and stored at the end, so an operator that names no source leaves the brush or
    // pen as it was.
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
        // An undefined pattern is reported but still becomes the source, without a raster index. A
        // defined one passes on its index in the result's rasters, which is -1 when rasters are
        // not kept.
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
    // One bad index is enough for an image, or a wrong palette would fill the error list row after
    // row. The test of `components` guards the division below.
    if (!ra.indexed || img_.badIndex || ra.components <= 0)
        return;
    // A palette of 12 bytes with three components has 4 entries, so indexes 0 to 3 pass and 5 is
    // reported. The loop stops at the image's width, which leaves padding at the end of a row
    // unchecked; a short row ends it early.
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
    // Appends x and y in turn to `xy`, as written and not yet made absolute. On false the fault
    // has been reported and `xy` is unchanged.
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
    // Types 0 and 1 take one byte a coordinate, 2 and 3 take two. Five points of type 3 must thus
    // come as exactly 5 * 2 * 2 = 20 bytes. The size is tested before the loop, which reads
    // without further bounds checks.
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
        // Low byte first. The bytes FE FF give 65534 here and -2 as type 3.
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
    // Reports a missing or misshapen point and returns false without touching x and y, so the
    // caller must test the result before it uses them.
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
    // Reported, but the operator is still carried out below, so its effect on cursor and path is
    // not lost.
    if (op.hasData && !pathOp && c != 0x46 && c != 0xB9 && c != 0xBF)
        Error(op.offset, op.name + " does not take embedded data");
    int64_t x, y;
    switch (c) {
    case 0x6B:   // SetCursor
        // A move also starts a new subpath, so the start point is set with the cursor. An operator
        // without its point changes neither.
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
        // Each relative point counts from the one before: from (10,10) the offsets (5,0) and (5,0)
        // give (15,10) and (20,10). The path in the result holds absolute coordinates in both
        // cases.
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
        // Without embedded data one curve is given by two control points and an end point, and all
        // three must be there. They are put in the same order as embedded points, so the loop
        // below serves both forms.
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
        // Takes whole groups of three points; one or two left over, reported above, are not drawn.
        for (size_t k = 0; k + 5 < xy.size(); k += 6) {
            // The three points of a relative curve all count from the curve's start, unlike those
            // of LineRelPath. From (10,10) the offsets (1,0), (2,0), (3,0) give x of 11, 12 and
            // 13. The cursor must therefore move only after the whole group.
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
        // All three operators need four values and leave the cursor where it is. SetClipRectangle
        // adds a Clip after its Rect, so whoever reads the path meets the shape before the clip
        // made of it.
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
    Raster &ra = img_.ra;
    // The reader hands over the rows of the block one at a time. CheckIndexes must come before
    // AddRow, which moves the row away and raises rowCount; the row number in its message thus
    // counts from 0.
    const int mode = xlread::ReadRasterBlock(op, &img_.rd, class_, revision_, RasterError(),
                                             [&](std::vector<uint8_t> &&row) {
                                                 CheckIndexes(row, op.offset);
                                                 AddRow(ra, std::move(row));
                                             });
    // Copied after every block and not at the End operator, so a raster that is cut off still
    // tells what was read.
    ra.blocks = img_.rd.blocks;
    ra.compressions = img_.rd.compressions;
    // Mode 2 is JPEG data; the block's bytes are kept as they came, one entry a block, beside any
    // decoded rows.
    if (mode == 2 && o_.keepRows)
        ra.jpeg.push_back(op.data);
}

}  // namespace

std::vector<uint8_t> RowColors(const Raster &ra, size_t row)
{
    std::vector<uint8_t> out;
    // Empty for a row that was not kept or not decoded, so the caller needs the rasters read with
    // keepRows.
    if (row >= ra.rows.size() || ra.rows[row].empty() || ra.components <= 0)
        return out;
    const std::vector<uint8_t> &r = ra.rows[row];
    if (!ra.indexed) {
        size_t n = (size_t)ra.width * (size_t)ra.components;
        if (ra.colorDepth == 8) {
            // A row may be longer than its pixels, through padding, or shorter when its data ran
            // out; the smaller size is copied.
            out.assign(r.begin(), r.begin() + std::min(n, r.size()));
        } else {
            // 1 or 4 bits a component, brought to 8 bits.
            int d = ra.colorDepth;
            int maxv = (1 << d) - 1;
            for (size_t k = 0; k < n; ++k) {
                int64_t v = Sample(r, k, d);
                if (v < 0)
                    break;
                // Scaled so that the highest value becomes 255: of 4 bits, 10 gives 10 * 255 / 15
                // = 170; of 1 bit, 1 gives 255.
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
        // Index 2 with three components reads palette bytes 6 to 8. An index beyond the palette
        // gives zeros in place of being left out, so the pixels after it keep their position.
        for (int c = 0; c < ra.components; ++c)
            out.push_back((size_t)v < entries ? ra.palette[(size_t)v * ra.components + c] : 0);
    }
    return out;
}

void Checker::CheckStreamContent(size_t endAt)
{
    const std::string what = "stream \"" + streamName_ + "\": ";
    const uint8_t *p = streamData_.data();
    const size_t n = streamData_.size();
    size_t e = 0;
    while (e < n && p[e] != '\n')
        ++e;
    // With no data e equals n, so the first test already ends it and p[0] is not read. A header
    // line must begin with ')' and be closed by a newline.
    if (e == n || n == 0 || p[0] != ')') {
        Error(endAt, what + "its data does not begin with a stream header");
        return;
    }
    // Nothing of the inner run is kept but its errors. The empty callback is needed, because
    // without one List would collect the whole listing in `inner`.
    Options quiet;
    quiet.keepOps = quiet.keepPath = quiet.keepRasters = quiet.keepRows = false;
    quiet.maxErrors = o_.maxErrors;
    quiet.listing = [](const std::string &) {};
    Result inner;
    // Starts just after the newline of the header line, so offsets inside the inner messages count
    // from there. Error puts the offset of the EndStream in front of them.
    Checker c(inner, p + e + 1, n - e - 1, quiet);
    // The inner header's own class and revision are not read; the rows are decoded under those of
    // the job around it.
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
    // A piece is read as if its page were open, and a PopGS without its PushGS is let pass. The
    // protocol class stays 0, 0, as a bare stream has no header line to tell it.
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
    // Text without digits gives 0, and strtol stops at the first character that is no digit, such
    // as the next ';'. Where long is wider than int, the limits keep a huge number from wrapping
    // into a valid class.
    long v = strtol(p, nullptr, 10);
    return v > 0x7FFFFFFFL ? 0x7FFFFFFF : (v < -0x7FFFFFFFL ? -0x7FFFFFFF : (int)v);
}

}  // namespace

// Reads in three stages: PJL lines up to the stream header, the binary stream through a Checker,
// and what follows the stream. Errors of the first stage that leave no place to start the stream
// return early.
Result CheckJob(const uint8_t *p, size_t n, const Options &opt)
{
    Result r;
    // Keeps the same limit and count as Checker::Error, but without an offset, as these faults lie
    // outside the binary stream.
    auto jobError = [&](const std::string &e) {
        if (r.errors.size() < opt.maxErrors)
            r.errors.push_back(e);
        ++r.errorCount;
    };
    size_t at = 0;
    static const char kUEL[] = "\x1B%-12345X";
    // Without the terminating zero, which is not part of the sequence in the job.
    const size_t kUELLen = sizeof(kUEL) - 1;
    if (n >= kUELLen && memcmp(p, kUEL, kUELLen) == 0)
        at = kUELLen;
    bool header = false;
    while (at < n) {
        size_t e = at;
        while (e < n && p[e] != '\n')
            ++e;
        std::string line((const char *)p + at, e - at);
        // Lines may end in CR LF or in LF alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t next = e < n ? e + 1 : n;
        if (line.compare(0, 4, "@PJL") == 0) {
            if (opt.listing)
                opt.listing("PJL  " + line);
            // When a callback takes the listing, the PJL lines are kept only along with the
            // operators, as for `--facts`, which sets the header against the pages.
            if (!opt.listing || opt.keepOps)
                r.pjl.push_back(line);
            at = next;
            continue;
        }
        // A '(' is accepted as a header here so that the wrong binding gets its own message below
        // and the rest is still checked. Any other line, an empty one included, ends the job's
        // check.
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
    // For ") NAME;2;1;text" s1 is the semicolon before 2 and s2 the one before 1, which gives
    // class 2 and revision 1. If the first is missing, s2 is npos as well.
    size_t s2 = s1 == std::string::npos ? s1 : r.header.find(';', s1 + 1);
    if (r.header.size() < 2 || r.header[1] != ' ' || s1 == std::string::npos) {
        jobError("malformed stream header");
    } else {
        r.protocolClass = HeaderNumber(r.header.c_str() + s1 + 1);
        // A missing revision becomes -1, which fits none of the classes below and so is reported
        // there.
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
    // The stream gets a result of its own, so the header, PJL lines and errors already in `r` stay
    // untouched until the two are joined below.
    Result s;
    Checker c(s, p + at, n - at, opt);
    c.SetProtocol(r.protocolClass, r.protocolRevision);
    // Run counts from the byte after the header line, so `at` is added to get a position in the
    // whole job. The offsets in the stream's messages are not shifted in this way.
    size_t end = at + c.Run(true);
    r.ops = std::move(s.ops);
    r.path = std::move(s.path);
    r.rasters = std::move(s.rasters);
    r.paints = std::move(s.paints);
    r.listing = std::move(s.listing);
    r.pages = s.pages;
    r.opCount = s.opCount;
    // Texts are added up to the limit, after those of the header, while errorCount takes the
    // stream's full count.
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
                // An exit sequence may stand before a PJL line or alone. Taken off, it leaves an
                // "@PJL" line or an empty one, and both are accepted.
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
