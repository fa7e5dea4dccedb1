// Engine-side paths and clip objects of the graphics DDI, and engine memory.
//
// Each object starts with its public record (PATHOBJ, CLIPOBJ), which is the
// pointer the driver receives; the engine's own state follows it.
#include <winddi.h>
#include "pdplat/testapi_ddi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const ULONG kPathMagic = 0x48544150;  // "PATH"
const ULONG kClipMagic = 0x50494C43;  // "CLIP"

struct PathRecord {
    FLONG flags;
    std::vector<POINTFIX> pts;
};

struct EnginePath {
    PATHOBJ po;                       // public part first
    ULONG magic;
    std::vector<PathRecord> recs;
    size_t next;                      // next record PATHOBJ_bEnum hands out
    std::vector<POINTFIX> enumBuf;    // points of the record last handed out
    bool figureOpen;                  // a sub-path was begun and not ended
    std::shared_ptr<ULONG> owner;     // outstanding counter of the clip that made it
};

struct EngineClip {
    CLIPOBJ co;                       // public part first
    ULONG magic;
    std::vector<RECTL> rects;
    bool hasPath;
    std::vector<PathRecord> path;
    std::vector<RECTL> order;         // rectangles of the running enumeration
    size_t next;
    std::shared_ptr<ULONG> outstanding;
};

EnginePath *AsPath(PATHOBJ *ppo)
{
    EnginePath *p = reinterpret_cast<EnginePath *>(ppo);
    return (p && p->magic == kPathMagic) ? p : nullptr;
}

const EnginePath *AsPath(const PATHOBJ *ppo)
{
    return AsPath(const_cast<PATHOBJ *>(ppo));
}

EngineClip *AsClip(CLIPOBJ *pco)
{
    EngineClip *c = reinterpret_cast<EngineClip *>(pco);
    return (c && c->magic == kClipMagic) ? c : nullptr;
}

// cCurves and fl follow the records: a line per point after a sub-path's
// first, a curve per three Bezier points.
void UpdatePathInfo(EnginePath *p)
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

// Adds a record of count points and brings cCurves and fl up to date.
void AddRecord(EnginePath *p, FLONG flags, const POINTFIX *pts, ULONG count)
{
    PathRecord r;
    r.flags = flags;
    r.pts.assign(pts, pts + count);
    p->recs.push_back(std::move(r));
    UpdatePathInfo(p);
}

EnginePath *NewPath()
{
    EnginePath *p = new (std::nothrow) EnginePath();
    if (!p)
        return nullptr;
    p->magic = kPathMagic;
    p->next = 0;
    p->figureOpen = false;
    UpdatePathInfo(p);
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

// ---- paths ---------------------------------------------------------------

PDAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo)
{
    if (EnginePath *p = AsPath(ppo))
        p->next = 0;
}

PDAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd)
{
    EnginePath *p = AsPath(ppo);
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
    EnginePath *p = AsPath(ppo);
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
    EnginePath *p = AsPath(ppo);
    if (!p)
        return;
    if (p->owner && *p->owner)
        --*p->owner;
    p->magic = 0;
    delete p;
}

PDAPI PATHOBJ *PdPathCreate(void)
{
    EnginePath *p = NewPath();
    return p ? &p->po : nullptr;
}

PDAPI BOOL PdPathAddRecord(PATHOBJ *ppo, FLONG flags, const POINTFIX *pptfx, ULONG count)
{
    EnginePath *p = AsPath(ppo);
    if (!p || (count && !pptfx))
        return FALSE;
    AddRecord(p, flags, pptfx, count);
    return TRUE;
}

PDAPI BOOL PdPathMoveTo(PATHOBJ *ppo, FIX x, FIX y)
{
    EnginePath *p = AsPath(ppo);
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
    EnginePath *p = AsPath(ppo);
    if (!p || !p->figureOpen || !count || !pptfx)
        return FALSE;
    PathRecord &last = p->recs.back();
    if ((last.flags & PD_BEGINSUBPATH) && last.pts.size() == 1) {
        last.flags |= kind;
        last.pts.insert(last.pts.end(), pptfx, pptfx + count);
        UpdatePathInfo(p);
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
    EnginePath *p = AsPath(ppo);
    if (!p || !p->figureOpen)
        return FALSE;
    p->recs.back().flags |= PD_ENDSUBPATH | (bClose ? PD_CLOSEFIGURE : 0);
    p->figureOpen = false;
    return TRUE;
}

PDAPI ULONG PdPathRecordCount(const PATHOBJ *ppo)
{
    const EnginePath *p = AsPath(ppo);
    return p ? (ULONG)p->recs.size() : 0;
}

PDAPI VOID PdPathFree(PATHOBJ *ppo)
{
    EngDeletePath(ppo);
}

// ---- clip objects ----------------------------------------------------------

PDAPI CLIPOBJ *PdClipCreate(ULONG iUniq, BYTE iDComplexity, const RECTL *prcl, ULONG count)
{
    if (count && !prcl)
        return nullptr;
    EngineClip *c = new (std::nothrow) EngineClip();
    if (!c)
        return nullptr;
    c->magic = kClipMagic;
    c->rects.assign(prcl, prcl + count);
    c->hasPath = false;
    c->next = 0;
    c->outstanding = std::make_shared<ULONG>(0);
    c->co.iUniq = iUniq;
    c->co.iDComplexity = iDComplexity;
    c->co.iFComplexity = count <= 1 ? FC_RECT : (count <= 4 ? FC_RECT4 : FC_COMPLEX);
    c->co.iMode = TC_RECTANGLES;
    c->co.fjOptions = 0;
    c->co.rclBounds = RECTL{0, 0, 0, 0};
    for (ULONG i = 0; i < count; ++i) {
        const RECTL &r = prcl[i];
        if (i == 0) {
            c->co.rclBounds = r;
            continue;
        }
        c->co.rclBounds.left = std::min(c->co.rclBounds.left, r.left);
        c->co.rclBounds.top = std::min(c->co.rclBounds.top, r.top);
        c->co.rclBounds.right = std::max(c->co.rclBounds.right, r.right);
        c->co.rclBounds.bottom = std::max(c->co.rclBounds.bottom, r.bottom);
    }
    return &c->co;
}

PDAPI BOOL PdClipSetPath(CLIPOBJ *pco, const PATHOBJ *ppo)
{
    EngineClip *c = AsClip(pco);
    const EnginePath *p = AsPath(ppo);
    if (!c || !p)
        return FALSE;
    c->path = p->recs;
    c->hasPath = true;
    c->co.iMode = TC_PATHOBJ;
    return TRUE;
}

PDAPI ULONG PdClipPathsOutstanding(const CLIPOBJ *pco)
{
    EngineClip *c = AsClip(const_cast<CLIPOBJ *>(pco));
    return c ? *c->outstanding : 0;
}

PDAPI VOID PdClipFree(CLIPOBJ *pco)
{
    EngineClip *c = AsClip(pco);
    if (!c)
        return;
    c->magic = 0;
    delete c;
}

PDAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType,
                                        ULONG iDirection, ULONG cLimit)
{
    EngineClip *c = AsClip(pco);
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
    EngineClip *c = AsClip(pco);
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
    EngineClip *c = AsClip(pco);
    if (!c || c->co.iDComplexity == DC_TRIVIAL)
        return nullptr;
    EnginePath *p = NewPath();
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
