// Widening: the outline of a geometric stroke as a path whose inside, filled
// with the winding rule, is the stroke.
//
// Work is done in pen units (the path taken back through the pen's
// transform), where the pen is round: each figure is flattened, cut into
// dashes, and each open piece becomes one closed outline (its left side
// forward, the end cap, its right side backward, the start cap); a closed
// figure becomes two loops, the outer one turning the same way as the
// outline of an open piece, the inner one the other way.  Every outline so
// turns the same way and overlapping pieces add up under the winding rule.
// Joins on the outer side of a turn are round, mitred or bevelled; on the
// inner side the two offset lines meet at their crossing, or, where a
// segment is shorter than that, pass through the path's own point.  Round
// joins and caps are circular arcs drawn as Béziers.
#include "raster/raster.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

const double kPi = 3.14159265358979323846;

struct V {
    double x, y;
};
V operator+(V a, V b) { return V{a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return V{a.x - b.x, a.y - b.y}; }
V operator*(double k, V a) { return V{k * a.x, k * a.y}; }
double DotOf(V a, V b) { return a.x * b.x + a.y * b.y; }
double Cross(V a, V b) { return a.x * b.y - a.y * b.x; }
double Len(V a) { return std::hypot(a.x, a.y); }
V Unit(V a)
{
    double l = Len(a);
    return V{a.x / l, a.y / l};
}
V Normal(V d) { return V{-d.y, d.x}; }

// The largest 28.4 value an outline point is given: far beyond any surface,
// and small enough that sums of two coordinates stay within 32 bits.
const double kFixLimit = (double)(1 << 29);

class Outline {
public:
    Outline(const Pen &pen, double half, Path &out) : pen_(pen), h_(half), out_(out)
    {
        scale_ = std::max(std::hypot(pen.m11, pen.m12), std::hypot(pen.m21, pen.m22));
    }

    void Move(V p)
    {
        out_.MoveTo(Fx(p));
        last_ = Fx(p);
    }
    void Line(V p)
    {
        PointFx f = Fx(p);
        if (f.x == last_.x && f.y == last_.y)
            return;
        out_.LineTo(f);
        last_ = f;
    }
    void Close() { out_.CloseFigure(); }

    // An arc of radius h around c from the point at angle a0, turning by sweep.
    void Arc(V c, double a0, double sweep)
    {
        V end = c + h_ * V{std::cos(a0 + sweep), std::sin(a0 + sweep)};
        if (std::fabs(sweep) * h_ * scale_ < 0.5) {
            Line(end);
            return;
        }
        int n = std::max(1, (int)std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9));
        double step = sweep / n, k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < n; ++i) {
            double t0 = a0 + step * i, t1 = t0 + step;
            V p0 = c + h_ * V{std::cos(t0), std::sin(t0)};
            V p3 = c + h_ * V{std::cos(t1), std::sin(t1)};
            V c1 = p0 + k * h_ * V{-std::sin(t0), std::cos(t0)};
            V c2 = p3 - k * h_ * V{-std::sin(t1), std::cos(t1)};
            out_.BezierTo(Fx(c1), Fx(c2), Fx(p3));
            last_ = Fx(p3);
        }
    }

    // The join at p between a segment along d0 (length len0) and one along
    // d1 (length len1), on the side of the left normals: from p + h n0 to
    // p + h n1.
    void Join(V p, V d0, double len0, V d1, double len1)
    {
        V n0 = Normal(d0), n1 = Normal(d1);
        V a = p + h_ * n0, b = p + h_ * n1;
        double cr = Cross(d0, d1), dt = DotOf(d0, d1);
        if (std::fabs(cr) < 1e-12 && dt > 0)
            return;  // straight on
        bool reverse = std::fabs(cr) < 1e-12;  // a U-turn: outer on both sides
        if (cr > 0 && !reverse) {
            // The inner side of the turn.
            double along = h_ * cr / (1 + dt);
            if (dt > -1 + 1e-9 && along <= len0 && along <= len1) {
                Line(p + (h_ / (1 + dt)) * (n0 + n1));
            } else {
                Line(a);
                Line(p);
                Line(b);
            }
            return;
        }
        Line(a);
        switch (pen_.join) {
        case LineJoin::Round:
            Arc(p, std::atan2(n0.y, n0.x), reverse ? -kPi : std::atan2(cr, dt));
            break;
        case LineJoin::Miter:
            if (!reverse && 1 / std::sqrt((1 + dt) / 2) <= std::max(pen_.miterLimit, 1.0))
                Line(p + (h_ / (1 + dt)) * (n0 + n1));
            break;
        case LineJoin::Bevel: break;
        }
        Line(b);
    }

    // The cap at q, the end of a piece along d: from q + h n to q - h n.
    void Cap(V q, V d)
    {
        V n = Normal(d);
        switch (pen_.cap) {
        case LineCap::Flat: break;
        case LineCap::Square:
            Line(q + h_ * n + h_ * d);
            Line(q - h_ * n + h_ * d);
            break;
        case LineCap::Round: Arc(q, std::atan2(n.y, n.x), -kPi); return;
        }
        Line(q - h_ * n);
    }

    // A piece of no length: a dot of the cap's shape.
    void Dot(V p)
    {
        if (pen_.cap == LineCap::Round) {
            Move(p + V{h_, 0});
            Arc(p, 0, -2 * kPi);
            Close();
        } else if (pen_.cap == LineCap::Square) {
            Move(p + V{h_, h_});
            Line(p + V{h_, -h_});
            Line(p + V{-h_, -h_});
            Line(p + V{-h_, h_});
            Close();
        }
    }

    // One side of a polyline of distinct consecutive points: the joins at
    // its inner points (and, cyclic, at its first) up to the offset end.
    void Side(const std::vector<V> &p, bool cyclic)
    {
        size_t n = p.size();
        size_t segs = cyclic ? n : n - 1;
        auto dir = [&](size_t i) { return Unit(p[(i + 1) % n] - p[i]); };
        auto len = [&](size_t i) { return Len(p[(i + 1) % n] - p[i]); };
        for (size_t i = 1; i < segs; ++i)
            Join(p[i], dir(i - 1), len(i - 1), dir(i), len(i));
        if (cyclic)
            Join(p[0], dir(n - 1), len(n - 1), dir(0), len(0));
        else
            Line(p[n - 1] + h_ * Normal(dir(n - 2)));
    }

    void Piece(const std::vector<V> &in)
    {
        std::vector<V> p;
        for (V q : in)
            if (p.empty() || Len(q - p.back()) > 1e-9 * std::max(1.0, Len(q)))
                p.push_back(q);
        if (p.size() < 2) {
            if (!p.empty())
                Dot(p[0]);
            return;
        }
        std::vector<V> r(p.rbegin(), p.rend());
        V d0 = Unit(p[1] - p[0]);
        Move(p[0] + h_ * Normal(d0));
        Side(p, false);
        Cap(p.back(), Unit(p.back() - p[p.size() - 2]));
        Side(r, false);
        Cap(p[0], Unit(p[0] - p[1]));
        Close();
    }

    void Ring(const std::vector<V> &p)
    {
        if (p.size() < 2) {
            Piece(p);
            return;
        }
        std::vector<V> r(p.rbegin(), p.rend());
        for (const std::vector<V> *q : {(const std::vector<V> *)&p, (const std::vector<V> *)&r}) {
            Move((*q)[0] + h_ * Normal(Unit((*q)[1] - (*q)[0])));
            Side(*q, true);
            Close();
        }
    }

private:
    PointFx Fx(V p) const
    {
        double x = (pen_.m11 * p.x + pen_.m21 * p.y) * 16, y = (pen_.m12 * p.x + pen_.m22 * p.y) * 16;
        x = std::max(-kFixLimit, std::min(kFixLimit, std::round(x)));
        y = std::max(-kFixLimit, std::min(kFixLimit, std::round(y)));
        return PointFx{(FIX)x, (FIX)y};
    }

    const Pen &pen_;
    double h_, scale_ = 1;
    Path &out_;
    PointFx last_{0, 0};
};

// Cuts a polyline (pen units) into the dashes of a pattern; a dash of no
// length keeps its one point.
void Dashes(const std::vector<V> &p, const std::vector<double> &pattern, double total, double offset,
            std::vector<std::vector<V>> &out)
{
    size_t k = 0;
    double left = 0;
    // Where the pattern starts: offset into it.
    double pos = std::fmod(offset, total);
    if (pos < 0)
        pos += total;
    while (true) {
        double l = pattern[k % pattern.size()];
        if (pos < l || (pos == l && l == 0)) {
            left = l - pos;
            break;
        }
        pos -= l;
        ++k;
    }
    bool on = (k % 2) == 0;
    std::vector<V> cur;
    if (on)
        cur.push_back(p[0]);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        V a = p[i], b = p[i + 1];
        double seg = Len(b - a), at = 0;
        V d = Unit(b - a);
        while (seg - at > left) {
            at += left;
            V q = a + at * d;
            if (on) {
                cur.push_back(q);
                out.push_back(std::move(cur));
                cur.clear();
            } else {
                cur.push_back(q);
            }
            on = !on;
            ++k;
            left = pattern[k % pattern.size()];
            if (out.size() > ((size_t)1 << 22))
                return;  // a pattern finer than anything that can be drawn
        }
        left -= seg - at;
        if (on)
            cur.push_back(b);
    }
    if (on && !cur.empty())
        out.push_back(std::move(cur));
}

}  // namespace

bool WidenPath(const Path &path, const Pen &pen, Path &out)
{
    out.Clear();
    if (pen.cosmetic || !(pen.width > 0) || !std::isfinite(pen.width))
        return false;
    double det = pen.m11 * pen.m22 - pen.m12 * pen.m21;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12)
        return false;
    double i11 = pen.m22 / det, i12 = -pen.m12 / det, i21 = -pen.m21 / det, i22 = pen.m11 / det;

    std::vector<std::vector<PointFx>> figs;
    std::vector<bool> closed;
    path.Flattened().Polylines(figs, closed);

    std::vector<double> pattern;
    double total = 0;
    for (double d : pen.dashes) {
        if (!(d >= 0) || !std::isfinite(d))
            return false;
        pattern.push_back(d);
        total += d;
    }
    if (pattern.size() % 2) {
        pattern.insert(pattern.end(), pattern.begin(), pattern.end());
        total *= 2;
    }
    bool dashed = total > 0;

    Outline o(pen, pen.width / 2, out);
    std::vector<V> p;
    std::vector<std::vector<V>> pieces;
    for (size_t f = 0; f < figs.size(); ++f) {
        p.clear();
        for (const PointFx &q : figs[f]) {
            double x = q.x / 16.0, y = q.y / 16.0;
            V u{i11 * x + i21 * y, i12 * x + i22 * y};
            if (p.empty() || Len(u - p.back()) > 1e-9 * std::max(1.0, Len(u)))
                p.push_back(u);
        }
        bool ring = closed[f];
        while (ring && p.size() > 1 && Len(p.back() - p[0]) <= 1e-9 * std::max(1.0, Len(p[0])))
            p.pop_back();
        if (dashed) {
            if (ring && p.size() > 1)
                p.push_back(p[0]);
            pieces.clear();
            Dashes(p, pattern, total, pen.dashOffset, pieces);
            for (const auto &piece : pieces)
                o.Piece(piece);
        } else if (ring) {
            o.Ring(p);
        } else {
            o.Piece(p);
        }
    }
    return true;
}

}  // namespace raster
