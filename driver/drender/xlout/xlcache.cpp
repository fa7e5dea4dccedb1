// The graphics-state cache: record and compare operations and the resets;
// the life of the encoder's state record.
#include "xlout.h"
#include "xltext.h"

#include <string.h>

namespace {

// Returns NULL both for empty input and for a failed allocation, so each caller checks its own
// pointer and size to tell the two apart. The caller owns the copy.
BYTE *CopyBytes(const void *pv, DWORD cb)
{
    if (!pv || !cb)
        return NULL;
    BYTE *p = (BYTE *)XlAllocMem(cb, FALSE);
    if (p)
        memcpy(p, pv, cb);
    return p;
}

// Replaces a source record. When the copy cannot be made the record keeps
// the kind "none", so that nothing later looks current.
void RecordSource(BYTE *pKind, BYTE **ppData, WORD *pcb, BYTE kind, const BYTE *pb, WORD cb)
{
    // The copy is made before the old buffer is freed, so pb may point into the record being
    // replaced.
    BYTE *copy = (pb && cb) ? CopyBytes(pb, cb) : NULL;
    XlFreeMem(*ppData);
    if (pb && cb && !copy) {
        *pKind = XLGS_NONE8;
        *ppData = NULL;
        *pcb = 0;
        return;
    }
    *pKind = kind;
    *ppData = copy;
    *pcb = copy ? cb : 0;
}

// Kind 0 never matches, even against a stored 0. XLSRC_NULL matches on the kind alone; other kinds
// need the same length and bytes.
BOOL SourceMatches(BYTE storedKind, const BYTE *pStored, WORD cbStored, BYTE kind,
                   const BYTE *pb, WORD cb)
{
    if (kind == 0 || kind != storedKind)
        return FALSE;
    if (kind == XLSRC_NULL)
        return TRUE;
    // A record stored without bytes holds a null pointer, so such a source never counts as cached
    // here, even when both sizes are 0.
    return cb == cbStored && pb && pStored && memcmp(pb, pStored, cb) == 0;
}

}  // namespace

void XL_CacheBrushSource(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb)
{
    XLGSCACHE &gs = pe->gs;
    RecordSource(&gs.byBrushKind, &gs.pBrushData, &gs.cbBrushData, kind, pb, cb);
}

BOOL XL_IsBrushSourceCached(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb)
{
    const XLGSCACHE &gs = pe->gs;
    return SourceMatches(gs.byBrushKind, gs.pBrushData, gs.cbBrushData, kind, pb, cb);
}

void XL_CachePenSource(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb)
{
    XLGSCACHE &gs = pe->gs;
    RecordSource(&gs.byPenKind, &gs.pPenData, &gs.cbPenData, kind, pb, cb);
    // The flag belongs to the previous pen, so recording a new source clears it.
    gs.byPenWhite = 0;
}

BOOL XL_IsPenSourceCached(XLENC *pe, BYTE kind, const BYTE *pb, WORD cb)
{
    const XLGSCACHE &gs = pe->gs;
    return SourceMatches(gs.byPenKind, gs.pPenData, gs.cbPenData, kind, pb, cb);
}

void XL_ResetColorSpaceCache(XLENC *pe)
{
    XLGSCACHE &gs = pe->gs;
    gs.byCSKind = XLGS_NONE8;
    gs.byColorSpace = XLGS_NONE8;
    XlFreeMem(gs.pPalette);
    gs.pPalette = NULL;
    gs.cbPalette = 0;
    gs.byPaletteWhite = 0;
}

void XL_CacheColorSpace(XLENC *pe, BYTE kind, BYTE space, const BYTE *pPal, WORD cbPal)
{
    XLGSCACHE &gs = pe->gs;
    BYTE *copy = CopyBytes(pPal, cbPal);
    // This frees the old palette and clears byPaletteWhite, so it must come after the copy: pPal
    // may be the cached palette itself.
    XL_ResetColorSpaceCache(pe);
    if (pPal && cbPal && !copy)
        return;   // left as none
    gs.byCSKind = kind;
    gs.byColorSpace = space;
    gs.pPalette = copy;
    gs.cbPalette = copy ? cbPal : 0;
}

BOOL XL_IsColorSpaceCached(XLENC *pe, BYTE kind, BYTE space, const BYTE *pPal, WORD cbPal)
{
    const XLGSCACHE &gs = pe->gs;
    // A plain colour space ignores pPal and cbPal; only the palette kind compares bytes.
    if (kind == XLCS_PLAIN)
        return gs.byCSKind == XLCS_PLAIN && gs.byColorSpace == space;
    if (kind == XLCS_PALETTE)
        return gs.byCSKind == XLCS_PALETTE && gs.byColorSpace == space && pPal && cbPal &&
               cbPal == gs.cbPalette && gs.pPalette && memcmp(pPal, gs.pPalette, cbPal) == 0;
    return FALSE;
}

void XL_CacheLineDash(XLENC *pe, BYTE kind, const WORD *pDash, WORD count)
{
    XLGSCACHE &gs = pe->gs;
    // Sizes here are in bytes, while cDash counts WORD entries: a dash of 3 entries copies 6 bytes
    // and stores 3.
    BYTE *copy = CopyBytes(pDash, (DWORD)count * 2);
    XlFreeMem(gs.pDash);
    if (pDash && count && !copy) {
        gs.byDashKind = XLGS_NONE8;
        gs.pDash = NULL;
        gs.cDash = 0;
        return;
    }
    gs.byDashKind = kind;
    gs.pDash = (WORD *)copy;
    gs.cDash = copy ? count : 0;
}

BOOL XL_IsLineDashCached(XLENC *pe, BYTE kind, const WORD *pDash, WORD count)
{
    const XLGSCACHE &gs = pe->gs;
    if (kind == XLDASH_SOLID)
        return gs.byDashKind == XLDASH_SOLID;
    if (kind == XLDASH_ARRAY)
        return gs.byDashKind == XLDASH_ARRAY && count == gs.cDash && pDash && gs.pDash &&
               memcmp(pDash, gs.pDash, (size_t)count * 2) == 0;
    return FALSE;
}

// ---- resets --------------------------------------------------------------------

/* Frees one owned buffer and clears its pointer and size. */
template <class T> static void FreeOwnedBuffer(T *&p, WORD &count)
{
    XlFreeMem(p);
    p = NULL;
    count = 0;
}

// Leaves null pointers and zero counts, so a later reset or free finds no stale buffer. The
// soft-font list is handled separately by the callers.
static void FreeOwned(XLGSCACHE *gs)
{
    FreeOwnedBuffer(gs->pBrushData, gs->cbBrushData);
    FreeOwnedBuffer(gs->pPenData, gs->cbPenData);
    FreeOwnedBuffer(gs->pPalette, gs->cbPalette);
    FreeOwnedBuffer(gs->pWhitePatterns, gs->cWhitePatterns);
    FreeOwnedBuffer(gs->pDash, gs->cDash);
}

// The buffer pointers must already be valid or null, because they are freed here.
static void ResetCommon(XLGSCACHE *gs)
{
    gs->byPaintTxMode = XLGS_NONE8;
    gs->bySourceTxMode = XLGS_NONE8;
    gs->sPenWidth = -1;
    gs->byLineCapSent = XLGS_NONE8;
    gs->byLineJoinSent = XLGS_NONE8;
    gs->byFillMode = 0;
    // XL_SetClipMode writes nothing when the requested mode equals this value, so after a reset a
    // request for mode 0 produces no operator.
    gs->byClipMode = 0;
    // Any nonzero value makes XL_SetPageClip return without writing; clip code that replaces the
    // page clip sets it to 0.
    gs->dwPageClip = 0xFFFF;
    gs->sPatternId = 1;
    gs->dwNewPattern = 1;
    gs->dwTextState = 0;
    memset(gs->szFontName, 0, sizeof(gs->szFontName));
    FreeOwned(gs);
    // Freeing the buffers is not enough: XLSRC_NULL, XLDASH_SOLID and XLCS_PLAIN match without any
    // stored data, so the kinds must be reset too.
    gs->byBrushKind = XLGS_NONE8;
    gs->byPenKind = XLGS_NONE8;
    gs->byDashKind = XLGS_NONE8;
    gs->byPenWhite = 0;
    gs->byCSKind = XLGS_NONE8;
    gs->byColorSpace = XLGS_NONE8;
    gs->byPaletteWhite = 0;
}

void XL_ResetGSCacheForPdev(XLGSCACHE *gs)
{
    ResetCommon(gs);
    gs->dwRop3 = XLGS_ROP_RESET;
    // The soft-font list anew, with 20 entries (no RemoveFont is written).
    XL_NewSoftFontList(gs);
    gs->fCharScaleX = 0;
    gs->fCharScaleY = 0;
    gs->sCharAngle = 0;
    gs->byBrushWhite = 0;
    // ApplyClipObj skips a clip only when its nonzero iUniq equals this id, so 0 forces the next
    // clip to be written.
    gs->dwClipId = 0;
    memset(gs->rclClip, 0, sizeof(gs->rclClip));
    gs->byClipDComplexity = 0;
    gs->byClipFComplexity = 0;
    gs->byClipIMode = 0;
    gs->byClipOptions = 0;
}

// Unlike the device reset, this leaves the soft-font list alone, so it carries over from page to
// page.
void XL_ResetGSCacheForPage(XLGSCACHE *gs, BOOL bNup)
{
    ResetCommon(gs);
    gs->dwRop3 = XLGS_ROP_NONE;
    gs->dwLastPatColor = 0xFFFFFF;
    gs->dwLastPatBkColor = 0xFFFFFF;
    FLOAT v = bNup ? -1.0f : 0.0f;
    gs->fCharScaleX = v;
    gs->fCharScaleY = v;
    gs->fCharShearX = v;
    gs->fCharShearY = v;
    gs->fCharBold = v;
    gs->sCharAngle = bNup ? -1 : 0;
}

// The kinds keep their values, so the cache needs a reset before it is used again.
void XL_FreeGSCache(XLGSCACHE *gs)
{
    FreeOwned(gs);
    XL_DropSoftFontList(gs);
}

// ---- the encoder's state -----------------------------------------------------

void XL_EncInit(XLENC *pe, XLSINK *pSink)
{
    // Must come before the reset, which frees the cache's pointers and would otherwise act on
    // uninitialised memory. Calling this on a record in use would lose its buffers; release it
    // with XL_EncFree first.
    memset(pe, 0, sizeof(*pe));
    pe->pSink = pSink;
    XL_ResetGSCacheForPdev(&pe->gs);
}

void XL_EncFree(XLENC *pe)
{
    XL_FreeGSCache(&pe->gs);
    // The saved clip path hangs off the encoder, not the cache, so it is freed separately. The
    // sink is left to its owner.
    FreeClipPathCopy(pe);
}

// Reports the sink's error state rather than the result of one call. Operations that find nothing
// to write return this, so an error held by the sink still reaches their caller.
BOOL XL_EncOk(const XLENC *pe)
{
    return XlSinkError(pe->pSink) == XLERR_NONE;
}
