// Following the clip in force through a job (see clipcheck.h).
#include "clipcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace xlcheck {

namespace {

// Serves as no bound in both directions: an open clip reaches from -kHuge to kHuge, and a box
// about to be grown starts inside out from kHuge to -kHuge.
const double kHuge = 1e12;

Box Unbounded() { return Box{-kHuge, -kHuge, kHuge, kHuge}; }

// Boxes that do not meet give a right edge at or left of the left one, or a bottom at or above the
// top. That is what Box::empty() tests, so the result needs no special value.
Box Intersect(const Box &a, const Box &b)
{
    return Box{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

// The user-to-device transform: x' = a x + c y + e, y' = b x + d y + f.
struct Ctm {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void Map(double x, double y, double *ox, double *oy) const
    {
        *ox = a * x + c * y + e;
        *oy = b * x + d * y + f;
    }
    // The transform back from the device; the identity when there is none.
    Ctm Inverse() const
    {
        const double det = a * d - b * c;
        // A scale of 0 on either axis flattens the page and cannot be undone.
        if (det == 0)
            return Ctm();
        Ctm i;
        i.a = d / det;
        i.b = -b / det;
        i.c = -c / det;
        i.d = a / det;
        // The inverse's shift is the old shift sent through the inverted linear part, so i.a to
        // i.d must be set first. With a = d = 2 and e = 10, i.a is 0.5 and i.e is -5: device 30
        // goes back to 15 - 5 = 10, and 2 * 10 + 10 is 30 again.
        i.e = -(i.a * e + i.c * f);
        i.f = -(i.b * e + i.d * f);
        return i;
    }
    // The device box around a user box.
    Box MapBox(const Box &u) const
    {
        // Starts inside out so that the first corner mapped sets all four sides.
        Box o{kHuge, kHuge, -kHuge, -kHuge};
        // All four corners are mapped, since under a turn or a negative scale any of them can
        // become the leftmost or the lowest.
        const double xs[2] = {u.l, u.r}, ys[2] = {u.t, u.b};
        for (double x : xs)
            for (double y : ys) {
                double dx, dy;
                Map(x, y, &dx, &dy);
                o.l = std::min(o.l, dx);
                o.t = std::min(o.t, dy);
                o.r = std::max(o.r, dx);
                o.b = std::max(o.b, dy);
            }
        return o;
    }
};

// The part of the graphics state PushGS saves that places and cuts marks.
struct State {
    Ctm ctm;
    Box clip = Unbounded();
    double charAngle = 0, charScaleX = 1, charScaleY = 1;
    double charSize = 0;
    // A path goes unpainted only when both are set; text looks at the brush alone.
    bool nullBrush = false, nullPen = false;
    std::vector<uint8_t> brush;   // a grey or RGB brush's colour
};

// The path being built, in device units.
struct PathBox {
    // Tells an empty path from one with points. While it is false the box is still inside out and
    // must not be used as a clip or a mark.
    bool any = false;
    Box box{kHuge, kHuge, -kHuge, -kHuge};
    void Add(double x, double y)
    {
        any = true;
        box.l = std::min(box.l, x);
        box.t = std::min(box.t, y);
        box.r = std::max(box.r, x);
        box.b = std::max(box.b, y);
    }
    // Two opposite corners are enough because the box is already axis-aligned in device units.
    void AddBox(const Box &b)
    {
        Add(b.l, b.t);
        Add(b.r, b.b);
    }
};

// A missing attribute and a missing element both read as 0. Callers that must tell absent from
// zero test the pointer or the size themselves.
double Num(const Attr *a, size_t k = 0) { return a && a->v.size() > k ? a->v.at(k) : 0; }

// Points of a path operator's embedded data, by its PointType.
std::vector<double> DataPoints(const Op &op)
{
    std::vector<double> xy;
    const Attr *np = op.find(0x4D), *pt = op.find(0x50);
    if (!np || !pt || !op.hasData)
        return xy;
    const int64_t n = np->v.integer(0), type = pt->v.integer(0);
    // Types 0 and 1 hold one byte a coordinate, types 2 and 3 two bytes, low byte first.
    const size_t es = type < 2 ? 1 : 2;
    // The data must be exactly as long as the point count asks: 3 points of type 3 need 3 * 2 * 2
    // = 12 bytes. Anything else yields no points rather than some of them, and this check is what
    // keeps the reads below inside the data.
    if (n < 0 || type < 0 || type > 3 || op.data.size() != (size_t)n * 2 * es)
        return xy;
    for (size_t k = 0; k < (size_t)n * 2; ++k) {
        const uint8_t *q = op.data.data() + k * es;
        switch (type) {
        case 0: xy.push_back(q[0]); break;
        case 1: xy.push_back((int8_t)q[0]); break;
        case 2: xy.push_back((uint16_t)(q[0] | (q[1] << 8))); break;
        // The cast to int16_t gives the sign back: bytes FE FF make 0xFFFE, read as -2, where type
        // 2 reads 65534.
        default: xy.push_back((int16_t)(q[0] | (q[1] << 8))); break;
        }
    }
    return xy;
}

// Runs the operators one after another against a single running state. Walk updates that state,
// Paint judges a mark against it, and Exec walks a stream's operators with the same members. One
// object follows one job: nothing resets the sheet count or the streams.
class Follower {
public:
    // Keeps references to the options and the cut list, so both must outlive the object. Without a
    // sides list only cuts are collected.
    Follower(const ClipOptions &o, std::vector<ClipCut> &out, std::vector<SheetSide> *sides = nullptr)
        : o_(o), out_(out), sides_(sides)
    {
    }
    void Walk(const std::vector<Op> &ops, const std::string &stream, int depth);

private:
    const ClipOptions &o_;
    std::vector<ClipCut> &out_;
    std::vector<SheetSide> *sides_;
    State s_;
    std::vector<State> stack_;
    // The path and the cursor stand outside State, so PopGS does not bring back earlier ones.
    PathBox path_;
    double cx_ = 0, cy_ = 0;   // the cursor, user units
    int sheet_ = 0;
    // Finished streams by name. BeginPage leaves them alone, so a stream defined once can run on
    // later pages.
    std::map<std::string, std::vector<uint8_t>> streams_;
    std::string defining_;
    std::vector<uint8_t> data_;

    void Paint(const Op &op, const Box &device, const std::string &stream);
    // The point is mapped with the transform in force now. A later change of transform therefore
    // does not move what the path already holds.
    void PathPoint(double x, double y)
    {
        double dx, dy;
        s_.ctm.Map(x, y, &dx, &dy);
        path_.Add(dx, dy);
    }
    void PathBoxOf(const Op &op)
    {
        const Attr *bb = op.find(0x42);
        if (bb && bb->v.size() == 4)
            path_.AddBox(s_.ctm.MapBox(Box{Num(bb, 0), Num(bb, 1), Num(bb, 2), Num(bb, 3)}));
    }
    Box TextBox(const Op &op) const;
    void Exec(const std::string &name, int depth);
};

std::string Name(const Attr *a)
{
    std::string s;
    if (a)
        for (size_t k = 0; k < a->v.size(); ++k)
            s += (char)a->v.integer(k);
    return s;
}

// The box around a line of text: from the cursor to the end of its
// advances (across and down, or an em a character when the job gives
// none, along the characters' angle), an em above the baseline and a
// quarter below it at each end, scaled and turned as the characters are.
Box Follower::TextBox(const Op &op) const
{
    const Attr *text = op.find(0xAB), *xs = op.find(0xAF), *ys = op.find(0xB0);
    const double rad = s_.charAngle * 3.14159265358979323846 / 180;
    // The characters turn counter-clockwise on the sheet, whose y runs down.
    const double co = std::cos(rad), si = std::sin(rad);
    double ex = 0, ey = 0;
    // Given advances are summed as they stand, with no turn by the angle. Only the estimate below
    // is turned: 5 characters of size 100 at 90 degrees make a run of 500, so ex is 0 and ey is
    // -500, up the sheet.
    if (xs || ys) {
        for (size_t k = 0; xs && k < xs->v.size(); ++k)
            ex += xs->v.at(k);
        for (size_t k = 0; ys && k < ys->v.size(); ++k)
            ey += ys->v.at(k);
    } else {
        const double run = s_.charSize * s_.charScaleX * (double)(text ? text->v.size() : 0);
        ex = run * co;
        ey = -run * si;
    }
    const double up = s_.charSize * s_.charScaleY, down = up / 4;
    Box o{kHuge, kHuge, -kHuge, -kHuge};
    const double us[2] = {0, 1}, vs[2] = {-up, down};
    for (double u : us)
        for (double v : vs) {
            // u picks the start or the end of the line and v the distance across the baseline,
            // negative towards the character tops. At 90 degrees a v of -100 moves the corner 100
            // to the left, which is where the tops of text running upwards point.
            const double x = cx_ + u * ex + v * si, y = cy_ + u * ey + v * co;
            double dx, dy;
            s_.ctm.Map(x, y, &dx, &dy);
            o.l = std::min(o.l, dx);
            o.t = std::min(o.t, dy);
            o.r = std::max(o.r, dx);
            o.b = std::max(o.b, dy);
        }
    return o;
}

void Follower::Paint(const Op &op, const Box &device, const std::string &stream)
{
    // The mark is recorded before any test against the page or the clip, so a side lists cut and
    // hidden marks too. Marks painted before the first BeginPage have no side to go to.
    if (sides_ && !sides_->empty()) {
        PlacedMark m;
        m.name = op.name;
        m.stream = stream;
        m.box = device;
        // This is the box around the device box taken back, so under a turn that is not a quarter
        // it can be larger than the box first drawn.
        m.user = s_.ctm.Inverse().MapBox(device);
        m.brush = s_.brush;
        if (op.code == 0xA8)
            m.text = Name(op.find(0xAB));
        sides_->back().marks.push_back(m);
    }
    Box area = device;
    // The printable area is given in drawing units, so it goes through the transform in force at
    // this mark. Both sizes must be above zero to bound anything.
    if (o_.pageWidth > 0 && o_.pageHeight > 0)
        area = Intersect(area, s_.ctm.MapBox(Box{0, 0, o_.pageWidth, o_.pageHeight}));
    // Nothing of the mark lies on the printable area. A box without width or height counts as
    // empty as well and is not judged.
    if (area.empty())
        return;
    const Box &c = s_.clip;
    const double e = o_.slack;
    // Each side may stand out by the slack: with a clip ending at 1000 and a slack of 1.5, a mark
    // ending at 1001.5 passes and one ending at 1002 is reported.
    if (area.l >= c.l - e && area.t >= c.t - e && area.r <= c.r + e && area.b <= c.b + e)
        return;
    ClipCut cut;
    cut.sheet = sheet_;
    cut.offset = op.offset;
    cut.name = op.name;
    cut.stream = stream;
    cut.mark = area;
    cut.clip = c;
    out_.push_back(cut);
}

// Reads a stored stream into operators and walks them in the present state. Nothing is saved or
// restored around the run, so a transform, clip or cursor the stream sets stays in force after it.
void Follower::Exec(const std::string &name, int depth)
{
    auto it = streams_.find(name);
    // An unknown name runs nothing. The depth limit ends a stream that runs itself, directly or
    // through others: the page calls with depth 0, so at most nine streams are nested.
    if (it == streams_.end() || depth > 8)
        return;
    // The stream's data begins with a stream header line.
    const std::vector<uint8_t> &d = it->second;
    size_t e = 0;
    while (e < d.size() && d[e] != '\n')
        ++e;
    if (e >= d.size())
        return;
    Options keep;
    keep.keepPath = keep.keepRasters = keep.keepRows = false;
    keep.listing = [](const std::string &) {};
    // Reading starts after the header's newline. The operators live in this local result until
    // Walk returns, so the stream may redefine or remove itself while it runs; its stored bytes
    // are not touched after this line.
    Result inner = CheckStream(d.data() + e + 1, d.size() - e - 1, false, keep);
    Walk(inner.ops, name, depth + 1);
}

// An empty stream name means the operators are the page's own. The depth counts the streams
// entered so far.
void Follower::Walk(const std::vector<Op> &ops, const std::string &stream, int depth)
{
    for (const Op &op : ops) {
        const Attr *bb = op.find(0x42);
        const bool hasBox = bb && bb->v.size() == 4;
        // Without a four-value box this is all zeros, so each case tests hasBox before using it.
        const Box userBox = hasBox ? Box{Num(bb, 0), Num(bb, 1), Num(bb, 2), Num(bb, 3)} : Box();
        switch (op.code) {
        case 0x43:   // BeginPage: a new sheet, the device's own state
            ++sheet_;
            s_ = State();
            // Dropping the saved states keeps a PopGS on this page from bringing back the state of
            // the page before.
            stack_.clear();
            path_ = PathBox();
            cx_ = cy_ = 0;
            if (sides_) {
                SheetSide side;
                if (const Attr *a = op.find(0x28))
                    side.orientation = (int)Num(a);
                // Only a single whole number is taken; any other form leaves mediaSize at -1.
                if (const Attr *a = op.find(0x25))
                    if (a->v.shape == xlread::Value::Scalar && a->v.kind != xlread::Value::Real32)
                        side.mediaSize = (int)Num(a);
                sides_->push_back(side);
            }
            break;
        case 0x61: stack_.push_back(s_); break;   // PushGS
        case 0x60:                                // PopGS
            if (!stack_.empty()) {
                s_ = stack_.back();
                stack_.pop_back();
            }
            break;
        case 0x74: s_.ctm = Ctm(); break;   // SetPageDefaultCTM
        case 0x75:                          // SetPageOrigin
            if (const Attr *a = op.find(0x2A)) {
                const double x = Num(a, 0), y = Num(a, 1);
                // The shift is given in the units now in force, so it goes through the linear part
                // first: with a = 2 and e = 10, an origin of x = 5 moves e to 20.
                s_.ctm.e += s_.ctm.a * x + s_.ctm.c * y;
                s_.ctm.f += s_.ctm.b * x + s_.ctm.d * y;
            }
            break;
        case 0x77:   // SetPageScale
            if (const Attr *a = op.find(0x2B)) {
                if (a->v.size() == 2) {
                    // The x factor scales a and b, the y factor c and d. The shift e, f is left
                    // alone, so the origin stays where it is on the sheet.
                    s_.ctm.a *= Num(a, 0);
                    s_.ctm.b *= Num(a, 0);
                    s_.ctm.c *= Num(a, 1);
                    s_.ctm.d *= Num(a, 1);
                }
            }
            break;
        case 0x76:   // SetPageRotation, clockwise on the sheet (y down)
            if (const Attr *a = op.find(0x29)) {
                const double rad = Num(a) * 3.14159265358979323846 / 180;
                const double co = std::cos(rad), si = std::sin(rad);
                // The new values go into a copy because each one needs two of the old. From the
                // identity, 90 degrees gives a = 0, b = 1, c = -1, d = 0: the user's x axis then
                // points down the sheet, a clockwise quarter turn.
                Ctm m = s_.ctm;
                m.a = s_.ctm.a * co + s_.ctm.c * si;
                m.b = s_.ctm.b * co + s_.ctm.d * si;
                m.c = -s_.ctm.a * si + s_.ctm.c * co;
                m.d = -s_.ctm.b * si + s_.ctm.d * co;
                s_.ctm = m;
            }
            break;
        case 0x69: s_.clip = Unbounded(); break;   // SetClipToPage
        case 0x68:                                 // SetClipRectangle
            // A missing 0x53 reads as 0 and counts as interior. The box replaces the clip in
            // force; it is not intersected with it.
            if (hasBox && Num(op.find(0x53)) == 0)
                s_.clip = s_.ctm.MapBox(userBox);
            else if (hasBox)
                s_.clip = Unbounded();   // all but the box: held as the whole page
            break;
        case 0x62:   // SetClipReplace: the path becomes the clip and is used up
            s_.clip = Num(op.find(0x53)) == 0 && path_.any ? path_.box : Unbounded();
            path_ = PathBox();
            break;
        case 0x67:   // SetClipIntersect, likewise
            // Intersecting can only narrow the clip. With an exterior mode or an empty path the
            // clip stays as it is, but the path is used up all the same.
            if (Num(op.find(0x53)) == 0 && path_.any)
                s_.clip = Intersect(s_.clip, path_.box);
            path_ = PathBox();
            break;
        case 0x85: path_ = PathBox(); break;   // NewPath
        case 0x6B:                             // SetCursor
            if (const Attr *p = op.find(0x4C)) {
                cx_ = Num(p, 0);
                cy_ = Num(p, 1);
                // The point joins the path because the line and curve cases add only their own
                // points, so the place they start from must already be there.
                PathPoint(cx_, cy_);
            }
            break;
        case 0x6C:   // SetCursorRel
            if (const Attr *p = op.find(0x4C)) {
                cx_ += Num(p, 0);
                cy_ += Num(p, 1);
                PathPoint(cx_, cy_);
            }
            break;
        case 0x9B: case 0x9D: case 0x93: case 0x95: {   // LinePath, LineRelPath, BezierPath, BezierRelPath
            const bool rel = op.code == 0x9D || op.code == 0x95;
            const bool bezier = op.code == 0x93 || op.code == 0x95;
            std::vector<double> xy;
            if (op.hasData) {
                xy = DataPoints(op);
            } else if (bezier) {
                // The end point must come last, as the last pair becomes the cursor. If one of the
                // three is missing there are fewer than six values and the loop below adds
                // nothing.
                for (uint8_t id : {0x51, 0x52, 0x45})
                    if (const Attr *p = op.find(id)) {
                        xy.push_back(Num(p, 0));
                        xy.push_back(Num(p, 1));
                    }
            } else if (const Attr *p = op.find(0x45)) {
                xy = {Num(p, 0), Num(p, 1)};
            }
            // A relative Bézier's control points count from the curve's start.
            const size_t group = bezier ? 6 : 2;
            for (size_t k = 0; k + group <= xy.size(); k += group) {
                // The base is read once a group, so relative lines chain: from (10,10) the points
                // (5,0) and (5,0) give (15,10) and (20,10). A curve's three points share one base.
                const double bx = rel ? cx_ : 0, by = rel ? cy_ : 0;
                // A Bézier curve lies within the hull of its start, control and end points, so the
                // box around them holds the curve, though it may be larger.
                for (size_t j = 0; j < group; j += 2)
                    PathPoint(bx + xy[k + j], by + xy[k + j + 1]);
                cx_ = bx + xy[k + group - 2];
                cy_ = by + xy[k + group - 1];
            }
            break;
        }
        case 0xA1: case 0x99: case 0x91: case 0x97: case 0x9F: case 0xA3:
            // RectanglePath, EllipsePath, ArcPath, ChordPath, PiePath, RoundRectanglePath
            if (hasBox)
                path_.AddBox(s_.ctm.MapBox(userBox));
            break;
        case 0x63:   // SetBrushSource
            s_.nullBrush = op.find(0x04) != nullptr;
            // Cleared first, so a brush given neither as RGB nor as grey leaves the colour empty
            // instead of keeping the last one.
            s_.brush.clear();
            if (const Attr *c = op.find(0x0B))
                for (size_t k = 0; k < c->v.size() && k < 3; ++k)
                    s_.brush.push_back((uint8_t)c->v.integer(k));
            else if (const Attr *g = op.find(0x09))
                s_.brush.push_back((uint8_t)g->v.integer(0));
            break;
        case 0x79: s_.nullPen = op.find(0x05) != nullptr; break;     // SetPenSource
        case 0x64: s_.charAngle = Num(op.find(0xA1)); break;         // SetCharAngle
        case 0x65:                                                   // SetCharScale
            if (const Attr *a = op.find(0xA4)) {
                s_.charScaleX = Num(a, 0);
                s_.charScaleY = Num(a, 1);
            }
            break;
        case 0x6F: s_.charSize = Num(op.find(0xA6)); break;   // SetFont
        case 0x86:                                            // PaintPath
            // The path is kept after painting, so a clip operator or a second PaintPath can still
            // use it.
            if (path_.any && !(s_.nullBrush && s_.nullPen))
                Paint(op, path_.box, stream);
            break;
        case 0xA0: case 0x98: case 0x9E: case 0x96: case 0xA2:   // Rectangle, Ellipse, Pie, Chord, RoundRectangle
            if (hasBox) {
                // The shape takes the place of the current path, and its box stays there
                // afterwards even when nothing is painted.
                path_ = PathBox();
                path_.AddBox(s_.ctm.MapBox(userBox));
                if (!(s_.nullBrush && s_.nullPen))
                    Paint(op, path_.box, stream);
            }
            break;
        case 0xA8:   // Text
            if (!s_.nullBrush)
                Paint(op, TextBox(op), stream);
            break;
        case 0xB0:   // BeginImage: the picture's box from the cursor
            if (const Attr *ds = op.find(0x67))
                if (ds->v.size() == 2)
                    Paint(op, s_.ctm.MapBox(Box{cx_, cy_, cx_ + Num(ds, 0), cy_ + Num(ds, 1)}), stream);
            break;
        case 0x5B:   // BeginStream
            // Data gathers under this name and can be run only once EndStream has stored it; a
            // name used again then replaces the older stream.
            defining_ = Name(op.find(0x8B));
            data_.clear();
            break;
        case 0x5C: data_.insert(data_.end(), op.data.begin(), op.data.end()); break;   // ReadStream
        case 0x5D: streams_[defining_] = data_; break;                                 // EndStream
        case 0x5E:                                                                     // ExecStream
            // Must come before Exec, so that marksBefore leaves out the stream's own marks: with 4
            // marks placed so far, what the stream paints starts at marks[4]. Streams run from
            // within a stream are not listed.
            if (sides_ && !sides_->empty() && stream.empty())
                sides_->back().runs.push_back(StreamRun{Name(op.find(0x8B)), sides_->back().marks.size()});
            Exec(Name(op.find(0x8B)), depth);
            break;
        case 0x5F: streams_.erase(Name(op.find(0x8B))); break;                         // RemoveStream
        default:
            break;
        }
    }
}

std::string BoxText(const Box &b)
{
    char t[96];
    // Testing left and right is enough, as an open clip has all four sides at the bound.
    if (b.l <= -kHuge && b.r >= kHuge)
        return "(the whole page)";
    // Sides are rounded to whole units, so a cut of less than a unit can show equal numbers.
    snprintf(t, sizeof t, "(%.0f,%.0f,%.0f,%.0f)", b.l, b.t, b.r, b.b);
    return t;
}

}  // namespace

std::string ClipCut::Describe() const
{
    char at[32];
    // The offset is in hexadecimal with at least six digits: 255 shows as 0000ff.
    snprintf(at, sizeof at, "%06zx", offset);
    return "page " + std::to_string(sheet) + " at " + at + (stream.empty() ? "" : " in stream \"" + stream + "\"") +
           ": " + name + " paints " + BoxText(mark) + " outside the clip in force " + BoxText(clip);
}

std::vector<ClipCut> FindClipCuts(const Result &r, const ClipOptions &opt)
{
    std::vector<ClipCut> out;
    Follower f(opt, out);
    f.Walk(r.ops, std::string(), 0);
    return out;
}

std::vector<SheetSide> FollowSheets(const Result &r)
{
    const ClipOptions opt;
    std::vector<ClipCut> cuts;
    std::vector<SheetSide> sides;
    // The same walk with default options, which set no printable area. The cuts it finds are
    // dropped and only the sides are returned.
    Follower f(opt, cuts, &sides);
    f.Walk(r.ops, std::string(), 0);
    return sides;
}

}  // namespace xlcheck
