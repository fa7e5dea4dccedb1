/* Test API: graphics-DDI objects (paths, clip objects).
 *
 * Tests build the engine objects a drawing handler receives. The objects are
 * engine objects in every respect: the driver reads their public fields and
 * walks them with PATHOBJ_bEnum, CLIPOBJ_cEnumStart/CLIPOBJ_bEnum and
 * CLIPOBJ_ppoGetPath as it would on Windows. */
#pragma once
#include <winddi.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An empty path (no records). Free it with PdPathFree (or EngDeletePath). */
PDAPI PATHOBJ *PdPathCreate(void);
/* Appends one record exactly as given (flags, points). FALSE without memory. */
PDAPI BOOL PdPathAddRecord(PATHOBJ *ppo, FLONG flags, const POINTFIX *pptfx, ULONG count);
/* Figures built the way the engine records them. MoveTo begins a sub-path
 * (a PD_BEGINSUBPATH record holding the start point; an open figure is ended
 * first). PolyLineTo and PolyBezierTo (count a multiple of 3, PD_BEZIERS) add
 * to the begin record while it holds the start point alone, else make a
 * record of their own. EndFigure sets PD_ENDSUBPATH on the figure's last
 * record, with PD_CLOSEFIGURE when bClose. */
PDAPI BOOL PdPathMoveTo(PATHOBJ *ppo, FIX x, FIX y);
PDAPI BOOL PdPathPolyLineTo(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count);
PDAPI BOOL PdPathPolyBezierTo(PATHOBJ *ppo, const POINTFIX *pptfx, ULONG count);
PDAPI BOOL PdPathEndFigure(PATHOBJ *ppo, BOOL bClose);
/* Number of records of the path. */
PDAPI ULONG PdPathRecordCount(const PATHOBJ *ppo);
PDAPI VOID PdPathFree(PATHOBJ *ppo);

/* A clip object with the given complexity and rectangles (right and bottom
 * exclusive). iUniq as given; rclBounds the union of the rectangles (all 0
 * without any); iFComplexity FC_RECT for one rectangle, FC_RECT4 for up to
 * four, else FC_COMPLEX; iMode TC_RECTANGLES; fjOptions 0. The rectangles are
 * the region CLIPOBJ_bEnum gives and CLIPOBJ_ppoGetPath outlines. */
PDAPI CLIPOBJ *PdClipCreate(ULONG iUniq, BYTE iDComplexity, const RECTL *prcl, ULONG count);
/* Makes the clip's region path (what CLIPOBJ_ppoGetPath copies) a copy of the
 * given path instead of the rectangles' outlines; iMode becomes TC_PATHOBJ. */
PDAPI BOOL PdClipSetPath(CLIPOBJ *pco, const PATHOBJ *ppo);
/* Number of paths of this clip handed out by CLIPOBJ_ppoGetPath and not yet
 * released with EngDeletePath. */
PDAPI ULONG PdClipPathsOutstanding(const CLIPOBJ *pco);
PDAPI VOID PdClipFree(CLIPOBJ *pco);

#ifdef __cplusplus
}
#endif
