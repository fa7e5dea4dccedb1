// Engine-side paths and clip objects of the graphics DDI, and engine memory.
//
// Each object starts with its public record (PATHOBJ, CLIPOBJ), which is the
// pointer the driver receives; the engine's own state follows it.  A clip's
// region is the raster core's region type.
#include "winddi/engine.h"
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace eng {

struct PathRecord {
    FLONG flags;
    std::vector<POINTFIX> pts;
};

struct Path : ArenaObject {
    PATHOBJ po;                       // public part first
    std::vector<PathRecord> recs;
    size_t next;                      // next record PATHOBJ_bEnum hands out
    std::vector<POINTFIX> enumBuf;    // points of the record last handed out
    bool figureOpen;                  // a sub-path was begun and not ended
    std::shared_ptr<ULONG> owner;     // outstanding counter of the clip that made it
};

struct Clip : ArenaObject {
    CLIPOBJ co;                       // public part first
    std::vector<RECTL> rects;         // DC_COMPLEX: what enumeration and the path give
    raster::Region region;            // DC_COMPLEX: the pixels drawing may touch
    bool hasPath;
    std::vector<PathRecord> path;
    std::vector<RECTL> order;         // rectangles of the running enumeration
    size_t next;
    std::shared_ptr<ULONG> outstanding;
};

namespace {

Path *AsPath(const PATHOBJ *ppo)
{
    return FindAs<Path>(ppo, Kind::Path);
}

Clip *AsClip(const CLIPOBJ *pco)
{
    return FindAs<Clip>(pco, Kind::Clip);
}

// cCurves and fl follow the records: a line per point after a sub-path's
// first, a curve per three Bezier points.
void UpdatePathInfo(Path *p)
{
    ULONG curves = 0;
    FLONG fl = PO_ALL_INTEGERS;
    for (const PathRecord &r : p->recs) {
        ULONG n = (ULONG)r.pts.size();
        ULONG drawn = (r.flags & PD_BEGINSUBPATH) ? (n ? n - 1 : 0) : n;
        if (r.flags & PD_BEZIERS) {
            fl |= PO_BEZIERS;
            curves += drawn / 3;
        } else {
            curves += drawn;
        }
        for (const POINTFIX &pt : r.pts)
            if ((pt.x & 15) || (pt.y & 15))
                fl &= ~(FLONG)PO_ALL_INTEGERS;
    }
    p->po.cCurves = curves;
    p->po.fl = fl;
}

// Counts count points added to the path (drawn of them lines or Bezier
// points) into cCurves and fl, without walking what was there.
void CountPoints(Path *p, FLONG flags, const POINTFIX *pts, ULONG count, ULONG drawn)
{
    if (flags & PD_BEZIERS) {
        p->po.fl |= PO_BEZIERS;
        p->po.cCurves += drawn / 3;
    } else {
        p->po.cCurves += drawn;
    }
    for (ULONG i = 0; i < count && (p->po.fl & PO_ALL_INTEGERS); ++i)
        if ((pts[i].x & 15) || (pts[i].y & 15))
            p->po.fl &= ~(FLONG)PO_ALL_INTEGERS;
}

// Adds a record of count points and brings cCurves and fl up to date.
void AddRecord(Path *p, FLONG flags, const POINTFIX *pts, ULONG count)
{
    PathRecord r;
    r.flags = flags;
    r.pts.assign(pts, pts + count);
    p->recs.push_back(std::move(r));
    CountPoints(p, flags, pts, count, (flags & PD_BEGINSUBPATH) ? (count ? count - 1 : 0) : count);
}

Path *NewPath()
{
    Path *p = new (std::nothrow) Path();
    if (!p)
        return nullptr;
    p->next = 0;
    p->figureOpen = false;
    UpdatePathInfo(p);
    Register(&p->po, Kind::Path, p);
    return p;
}

// The outline of a rectangle as one closed sub-path in 28.4.
PathRecord RectOutline(const RECTL &r)
{
    PathRecord rec;
    rec.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
    FIX l = r.left * 16, t = r.top * 16, rr = r.right * 16, b = r.bottom * 16;
    rec.pts = {{l, t}, {rr, t}, {rr, b}, {l, b}};
    return rec;
}

}  // namespace

bool RasterPath(PATHOBJ *ppo, raster::Path &out)
{
    const Path *p = AsPath(ppo);
    if (!p)
        return false;
    out.Clear();
    for (const PathRecord &r : p->recs) {
        size_t i = 0;
        if ((r.flags & PD_BEGINSUBPATH) && !r.pts.empty()) {
            out.MoveTo(raster::PointFx{r.pts[0].x, r.pts[0].y});
            i = 1;
        }
        if (r.flags & PD_BEZIERS) {
            for (; i + 3 <= r.pts.size(); i += 3)
                out.BezierTo(raster::PointFx{r.pts[i].x, r.pts[i].y}, raster::PointFx{r.pts[i + 1].x, r.pts[i + 1].y},
                             raster::PointFx{r.pts[i + 2].x, r.pts[i + 2].y});
        } else {
            for (; i < r.pts.size(); ++i)
                out.LineTo(raster::PointFx{r.pts[i].x, r.pts[i].y});
        }
        if ((r.flags & PD_ENDSUBPATH) && (r.flags & PD_CLOSEFIGURE))
            out.CloseFigure();
    }
    return true;
}

PATHOBJ *PathFromRaster(const raster::Path &rp)
{
    PATHOBJ *ppo = PdPathCreate();
    if (!ppo)
        return nullptr;
    const std::vector<raster::PointFx> &pts = rp.Points();
    const std::vector<uint8_t> &ty = rp.Types();
    std::vector<POINTFIX> run;
    size_t i = 0;
    while (i < pts.size()) {
        uint8_t kind = ty[i] & ~raster::Path::kClose;
        bool close = false;
        if (kind == raster::Path::kMoveTo) {
            PdPathMoveTo(ppo, pts[i].x, pts[i].y);
            close = (ty[i] & raster::Path::kClose) != 0;
            ++i;
        } else {
            // A run of lines, or of Bezier points, up to a closing point.
            run.clear();
            while (i < pts.size() && (ty[i] & ~raster::Path::kClose) == kind) {
                run.push_back(POINTFIX{pts[i].x, pts[i].y});
                close = (ty[i++] & raster::Path::kClose) != 0;
                if (close)
                    break;
            }
            if (kind == raster::Path::kBezierTo) {
                run.resize(run.size() - run.size() % 3);
                if (!run.empty())
                    PdPathPolyBezierTo(ppo, run.data(), (ULONG)run.size());
            } else {
                PdPathPolyLineTo(ppo, run.data(), (ULONG)run.size());
            }
        }
        if (close)
            PdPathEndFigure(ppo, TRUE);
    }
    PdPathEndFigure(ppo, FALSE);  // a figure left open ends here
    return ppo;
}

bool ClipRegion(CLIPOBJ *pco, raster::Region &out, bool &none)
{
    none = false;
    if (!pco) {
        none = true;
        return true;
    }
    Clip *c = AsClip(pco);
    if (!c && Stale(pco))
        return false;
    switch (pco->iDComplexity) {
    case DC_TRIVIAL:
        none = true;
        return true;
    case DC_RECT:
        out.SetRect(pco->rclBounds);
        return true;
    case DC_COMPLEX:
        // Only the engine knows the region of a complex clip.
        if (!c)
            return false;
        out = c->region;
        return out.IntersectRect(pco->rclBounds);
    default:
        return false;
    }
}

}  // namespace eng

using namespace eng;

// ---- paths ---------------------------------------------------------------

PDAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo)
{
    if (Path *p = AsPath(ppo))
        p->next = 0;
}

PDAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd)
{
    Path *p = AsPath(ppo);
    if (!ppd)
        return FALSE;
    ppd->flags = 0;
    ppd->count = 0;
    ppd->pptfx = nullptr;
    if (!p || p->next >= p->recs.size())
        return FALSE;
    const PathRecord &r = p->recs[p->next++];
    p->enumBuf = r.pts;
    ppd->flags = r.flags;
    ppd->count = (ULONG)p->enumBuf.size();
    ppd->pptfx = p->enumBuf.empty() ? nullptr : p->enumBuf.data();
    return p->next < p->recs.size();
}

PDAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx)
{
    if (!prectfx)
        return;
    *prectfx = RECTFX{0, 0, 0, 0};
    Path *p = AsPath(ppo);
    if (!p)
        return;
    bool first = true;
    for (const PathRecord &r : p->recs)
        for (const POINTFIX &pt : r.pts) {
            if (first) {
                *prectfx = RECTFX{pt.x, pt.y, pt.x, pt.y};
                first = false;
                continue;
            }
            prectfx->xLeft = std::min(prectfx->xLeft, pt.x);
            prectfx->yTop = std::min(prectfx->yTop, pt.y);
            prectfx->xRight = std::max(prectfx->xRight, pt.x);
            prectfx->yBottom = std::max(prectfx->yBottom, pt.y);
        }
}

PDAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo)
{
    Path *p = AsPath(ppo);
    if (!p)
        return;
    if (p->owner && *p->owner)
        --*p->owner;
    Retire(p, &p->po);
}

PDAPI PATHOBJ *PdPathCreate(void)
{
    Path *p = NewPath();
    return p ? &p->po : nullptr;
}

PDAPI BOOL PdPathAddRecord(PATHOBJ *ppo, FLONG flags, const POINTFIX *pptfx, ULONG count)
{
    Path *p = AsPath(ppo);
    if (!p || (count && !pptfx))
        return FALSE;
    AddRecord(p, flags, pptfx, count);
    return TRUE;
}

PDAPI BOOL PdPathMoveTo(PATHOBJ *ppo, FIX x, FIX y)
{
    Path *p = AsPath(ppo);
    if (!p)
        return FALSE;
    if (p->figureOpen)
        PdPathEndFigure(ppo, FALSE);
    const POINTFIX start = {x, y};
    AddRecord(p, PD_BEGINSUBPATH, &start, 1);
    p->figureOpen = true;
    return TRUE;
}

// Lines or curves continue the open figure: the engine puts them into the
// figure's first record while that holds the start point alone, else into a
// record of their own.
static BOOL AppendToFigure(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count, FLONG kind)
{
    Path *p = AsPath(ppo);
    if (!p || !p->figureOpen || !count || !pptfx)
        return FALSE;
    PathRecord &last = p->recs.back();
    if ((last.flags & PD_BEGINSUBPATH) && last.pts.size() == 1) {
        last.flags |= kind;
        last.pts.insert(last.pts.end(), pptfx, pptfx + count);
        CountPoints(p, kind, pptfx, count, count);
    } else {
        AddRecord(p, kind, pptfx, count);
    }
    return TRUE;
}

PDAPI BOOL PdPathPolyLineTo(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count)
{
    return AppendToFigure(ppo, pptfx, count, 0);
}

PDAPI BOOL PdPathPolyBezierTo(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count)
{
    if (count % 3)
        return FALSE;
    return AppendToFigure(ppo, pptfx, count, PD_BEZIERS);
}

PDAPI BOOL PdPathEndFigure(PATHOBJ *ppo, BOOL bClose)
{
    Path *p = AsPath(ppo);
    if (!p || !p->figureOpen)
        return FALSE;
    p->recs.back().flags |= PD_ENDSUBPATH | (bClose ? PD_CLOSEFIGURE : 0);
    p->figureOpen = false;
    return TRUE;
}

PDAPI ULONG PdPathRecordCount(const PATHOBJ *ppo)
{
    const Path *p = AsPath(ppo);
    return p ? (ULONG)p->recs.size() : 0;
}

PDAPI VOID PdPathFree(PATHOBJ *ppo)
{
    EngDeletePath(ppo);
}

// ---- clip objects ----------------------------------------------------------

namespace {

// A clip object whose enumeration gives the rectangles as listed and whose
// drawing region is their union.
CLIPOBJ *NewClip(ULONG iUniq, BYTE iDComplexity, std::vector<RECTL> rects, raster::Region region)
{
    Clip *c = new (std::nothrow) Clip();
    if (!c)
        return nullptr;
    c->rects = std::move(rects);
    c->region = std::move(region);
    c->hasPath = false;
    c->next = 0;
    c->outstanding = std::make_shared<ULONG>(0);
    c->co.iUniq = iUniq;
    c->co.iDComplexity = iDComplexity;
    size_t n = c->rects.size();
    c->co.iFComplexity = n <= 1 ? FC_RECT : (n <= 4 ? FC_RECT4 : FC_COMPLEX);
    c->co.iMode = TC_RECTANGLES;
    c->co.fjOptions = 0;
    c->co.rclBounds = RECTL{0, 0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const RECTL &r = c->rects[i];
        if (i == 0) {
            c->co.rclBounds = r;
            continue;
        }
        c->co.rclBounds.left = std::min(c->co.rclBounds.left, r.left);
        c->co.rclBounds.top = std::min(c->co.rclBounds.top, r.top);
        c->co.rclBounds.right = std::max(c->co.rclBounds.right, r.right);
        c->co.rclBounds.bottom = std::max(c->co.rclBounds.bottom, r.bottom);
    }
    Register(&c->co, Kind::Clip, c);
    return &c->co;
}

}  // namespace

namespace eng {

CLIPOBJ *NewRegionClip(ULONG iUniq, const raster::Region &rgn)
{
    BYTE cx = rgn.RectCount() == 0 ? DC_TRIVIAL : (rgn.RectCount() == 1 ? DC_RECT : DC_COMPLEX);
    return NewClip(iUniq, cx, rgn.RectList(), rgn);
}

void FreeClip(CLIPOBJ *pco)
{
    PdClipFree(pco);
}

}  // namespace eng

PDAPI CLIPOBJ *PdClipCreate(ULONG iUniq, BYTE iDComplexity, const RECTL *prcl, ULONG count)
{
    if (count && !prcl)
        return nullptr;
    std::vector<RECTL> rects(prcl, prcl + count);
    return NewClip(iUniq, iDComplexity, rects, count ? raster::Region(prcl, count) : raster::Region());
}

PDAPI CLIPOBJ *PdClipCreateRegion(ULONG iUniq, const RECTL *prcl, ULONG count)
{
    if (count && !prcl)
        return nullptr;
    raster::Region rgn;
    if (count)
        rgn = raster::Region(prcl, count);
    return NewRegionClip(iUniq, rgn);
}

PDAPI BOOL PdClipSetPath(CLIPOBJ *pco, const PATHOBJ *ppo)
{
    Clip *c = AsClip(pco);
    const Path *p = AsPath(ppo);
    if (!c || !p)
        return FALSE;
    c->path = p->recs;
    c->hasPath = true;
    c->co.iMode = TC_PATHOBJ;
    return TRUE;
}

PDAPI ULONG PdClipPathsOutstanding(const CLIPOBJ *pco)
{
    Clip *c = AsClip(pco);
    return c ? *c->outstanding : 0;
}

PDAPI VOID PdClipFree(CLIPOBJ *pco)
{
    Clip *c = AsClip(pco);
    if (!c)
        return;
    Retire(c, &c->co);
}

PDAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType,
                                        ULONG iDirection, ULONG cLimit)
{
    Clip *c = AsClip(pco);
    if (!c)
        return 0xFFFFFFFF;
    c->order.clear();
    c->next = 0;
    if (iType != CT_RECTANGLES)
        return 0xFFFFFFFF;
    switch (c->co.iDComplexity) {
    case DC_RECT:
        c->order.push_back(c->co.rclBounds);
        break;
    case DC_COMPLEX:
        c->order = c->rects;
        break;
    default:  // DC_TRIVIAL: no region to enumerate
        break;
    }
    // Rows top to bottom (or bottom to top), each left to right (or right to
    // left); a region's banded rectangles come out band by band.
    bool down = iDirection == CD_RIGHTDOWN || iDirection == CD_LEFTDOWN;
    bool right = iDirection == CD_RIGHTDOWN || iDirection == CD_RIGHTUP;
    if (iDirection != CD_ANY)
        std::stable_sort(c->order.begin(), c->order.end(), [&](const RECTL &a, const RECTL &b) {
            if (a.top != b.top)
                return down ? a.top < b.top : a.top > b.top;
            return right ? a.left < b.left : a.left > b.left;
        });
    ULONG n = (ULONG)c->order.size();
    return (cLimit == 0 || n > cLimit) ? 0xFFFFFFFF : n;
}

PDAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul)
{
    Clip *c = AsClip(pco);
    if (!c || !pul || cj < sizeof(ULONG))
        return FALSE;
    ENUMRECTS *er = reinterpret_cast<ENUMRECTS *>(pul);
    size_t room = (cj - offsetof(ENUMRECTS, arcl)) / sizeof(RECTL);
    ULONG k = 0;
    while (k < room && c->next < c->order.size())
        er->arcl[k++] = c->order[c->next++];
    er->c = k;
    return c->next < c->order.size();
}

PDAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco)
{
    Clip *c = AsClip(pco);
    if (!c || c->co.iDComplexity == DC_TRIVIAL)
        return nullptr;
    Path *p = NewPath();
    if (!p)
        return nullptr;
    if (c->co.iDComplexity == DC_RECT)
        p->recs.push_back(RectOutline(c->co.rclBounds));
    else if (c->hasPath)
        p->recs = c->path;
    else
        for (const RECTL &r : c->rects)
            p->recs.push_back(RectOutline(r));
    UpdatePathInfo(p);
    p->owner = c->outstanding;
    ++*c->outstanding;
    return &p->po;
}

// ---- engine memory -------------------------------------------------------

PDAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag)
{
    size_t n = MemSize ? MemSize : 1;
    return (Flags & FL_ZERO_MEMORY) ? std::calloc(1, n) : std::malloc(n);
}

PDAPI VOID APIENTRY EngFreeMem(PVOID Mem)
{
    std::free(Mem);
}
