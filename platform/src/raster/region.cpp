// Regions: pixman's banded rectangle lists behind a value type.
#include "raster/raster.h"

#include <algorithm>

namespace raster {

// Wraps a pixman region so that callers can build, combine and query pixel areas as half-open
// RECTLs. The constructors initialise r_ before anything reads it and the destructor releases it.
// The set operations write their result in place and report success as a bool, while the queries
// read the same record without changing it. Rects() hands out pixman's own box array through a
// pointer cast, which is why the two layouts are compared at compile time.
static_assert(sizeof(pixman_box32_t) == sizeof(RECTL), "a pixman box is laid out as RECTL");
static_assert(offsetof(pixman_box32_t, x1) == offsetof(RECTL, left) &&
                  offsetof(pixman_box32_t, y1) == offsetof(RECTL, top) &&
                  offsetof(pixman_box32_t, x2) == offsetof(RECTL, right) &&
                  offsetof(pixman_box32_t, y2) == offsetof(RECTL, bottom),
              "a pixman box is laid out as RECTL");

namespace {

// Swapped edges, such as left 5 and right 3, count as empty just like a zero width.
bool RectEmpty(const RECTL &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// pixman marks a region whose allocation failed with a broken-data marker;
// such a region is turned into an empty one and reported.
bool Healthy(pixman_region32_t *r)
{
    if (pixman_region32_selfcheck(r))
        return true;
    // The record must be initialised again after fini, because the destructor will call fini on it
    // later.
    pixman_region32_fini(r);
    pixman_region32_init(r);
    return false;
}

}  // namespace

Region::Region()
{
    pixman_region32_init(&r_);
}

namespace {

// A region of one rectangle given by its edges (no width that could overflow).
void InitBox(pixman_region32_t &rgn, const RECTL &r)
{
    pixman_box32_t box = {r.left, r.top, r.right, r.bottom};
    pixman_region32_init_rects(&rgn, &box, 1);
}

}  // namespace

Region::Region(const RECTL &r)
{
    if (RectEmpty(r))
        pixman_region32_init(&r_);
    else
        InitBox(r_, r);
}

Region::Region(const RECTL *rects, size_t n)
{
    // Empty and inverted rectangles are dropped here. The rest may overlap and come in any order,
    // since pixman sorts and merges them into bands.
    std::vector<pixman_box32_t> boxes;
    boxes.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (!RectEmpty(rects[i]))
            boxes.push_back(pixman_box32_t{rects[i].left, rects[i].top, rects[i].right, rects[i].bottom});
    if (boxes.empty() || !pixman_region32_init_rects(&r_, boxes.data(), (int)boxes.size()))
        pixman_region32_init(&r_);
}

Region::Region(const Region &o)
{
    // r_ is raw memory at this point, and the copy needs an initialised destination whose old data
    // it can release.
    pixman_region32_init(&r_);
    if (!pixman_region32_copy(&r_, const_cast<pixman_region32_t *>(&o.r_)))
        Healthy(&r_);
}

Region::Region(Region &&o) noexcept
{
    // The swap leaves o holding this fresh empty region, so it can still be used and destroyed.
    pixman_region32_init(&r_);
    std::swap(r_, o.r_);
    // pixman regions hold a pointer into themselves only for their
    // one-rectangle form (data == NULL), so swapping the records is safe.
}

Region &Region::operator=(const Region &o)
{
    if (this != &o && !pixman_region32_copy(&r_, const_cast<pixman_region32_t *>(&o.r_)))
        Healthy(&r_);
    return *this;
}

Region &Region::operator=(Region &&o) noexcept
{
    // The old contents move into o and live there until o is changed or destroyed.
    if (this != &o)
        std::swap(r_, o.r_);
    return *this;
}

Region::~Region()
{
    pixman_region32_fini(&r_);
}

void Region::Clear()
{
    pixman_region32_clear(&r_);
}

void Region::SetRect(const RECTL &r)
{
    // Both ways of initialising below overwrite the record without freeing it, so the old data has
    // to go first.
    pixman_region32_fini(&r_);
    if (RectEmpty(r))
        pixman_region32_init(&r_);
    else
        InitBox(r_, r);
}

bool Region::IsEmpty() const
{
    return !pixman_region32_not_empty(const_cast<pixman_region32_t *>(&r_));
}

RECTL Region::Bounds() const
{
    // The extents of an emptied region can keep leftover coordinates, so empty is reported as one
    // fixed rectangle.
    if (IsEmpty())
        return RECTL{0, 0, 0, 0};
    const pixman_box32_t *b = pixman_region32_extents(const_cast<pixman_region32_t *>(&r_));
    return RECTL{b->x1, b->y1, b->x2, b->y2};
}

size_t Region::RectCount() const
{
    return (size_t)pixman_region32_n_rects(const_cast<pixman_region32_t *>(&r_));
}

const RECTL *Region::Rects() const
{
    int n = 0;
    const pixman_box32_t *b = pixman_region32_rectangles(const_cast<pixman_region32_t *>(&r_), &n);
    // The pointer is good only until the region is changed or destroyed. With a single rectangle
    // it points into r_ itself, so it does not follow a move.
    return reinterpret_cast<const RECTL *>(b);
}

std::vector<RECTL> Region::RectList() const
{
    const RECTL *r = Rects();
    return std::vector<RECTL>(r, r + RectCount());
}

int Region::Complexity() const
{
    // Gives 1 for empty, 2 for a single rectangle and 3 for several.
    size_t n = RectCount();
    return n == 0 ? 1 : (n == 1 ? 2 : 3);
}

bool Region::Union(const Region &o)
{
    return pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t *>(&o.r_)) && Healthy(&r_);
}

bool Region::Intersect(const Region &o)
{
    return pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t *>(&o.r_)) && Healthy(&r_);
}

bool Region::Subtract(const Region &o)
{
    return pixman_region32_subtract(&r_, &r_, const_cast<pixman_region32_t *>(&o.r_)) && Healthy(&r_);
}

bool Region::Xor(const Region &o)
{
    // Computes (this - o) united with (o - this). Working on copies leaves this region unchanged
    // if a subtraction fails, and b must be reduced before this region is overwritten.
    Region a(*this), b(o);
    if (!a.Subtract(o) || !b.Subtract(*this))
        return false;
    *this = std::move(a);
    return Union(b);
}

bool Region::IntersectRect(const RECTL &r)
{
    // Returning early also keeps inverted edges from turning into huge unsigned sizes below.
    if (RectEmpty(r)) {
        Clear();
        return true;
    }
    return pixman_region32_intersect_rect(&r_, &r_, r.left, r.top, (unsigned)(r.right - r.left),
                                          (unsigned)(r.bottom - r.top)) &&
           Healthy(&r_);
}

void Region::Offset(int32_t dx, int32_t dy)
{
    pixman_region32_translate(&r_, dx, dy);
}

bool Region::Contains(int32_t x, int32_t y) const
{
    return pixman_region32_contains_point(const_cast<pixman_region32_t *>(&r_), x, y, nullptr);
}

int Region::ContainsRect(const RECTL &r) const
{
    if (RectEmpty(r))
        return 0;
    pixman_box32_t b{r.left, r.top, r.right, r.bottom};
    // The answer is 1 when r lies wholly inside, 2 when partly and 0 when not at all.
    switch (pixman_region32_contains_rectangle(const_cast<pixman_region32_t *>(&r_), &b)) {
    case PIXMAN_REGION_IN:
        return 1;
    case PIXMAN_REGION_PART:
        return 2;
    default:
        return 0;
    }
}

bool Region::Equals(const Region &o) const
{
    return pixman_region32_equal(const_cast<pixman_region32_t *>(&r_), const_cast<pixman_region32_t *>(&o.r_));
}

size_t Region::FirstRectOfRow(int32_t y) const
{
    // The search relies on pixman's band order, in which bottoms never decrease. With rows 0-10,
    // 0-10 and 15-20 and y = 10, it stops at index 2.
    const RECTL *r = Rects();
    size_t n = RectCount();
    size_t lo = 0, hi = n;
    while (lo < hi) {  // the first rectangle whose bottom lies below y
        size_t mid = (lo + hi) / 2;
        if (r[mid].bottom <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Row y falls in a gap between bands, as y = 10 does before a band starting at 15. The
    // rectangle count then means "none", the same value as for a row below the last band.
    if (lo < n && r[lo].top > y)
        return n;
    return lo;
}

}  // namespace raster
