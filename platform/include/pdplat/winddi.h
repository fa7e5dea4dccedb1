/* Graphics-DDI names of the stand-in platform: the engine objects a printer
 * driver's drawing handlers receive (paths and clip objects), the records
 * their enumeration fills, and the engine services that walk them.
 *
 * Engine objects hand the driver a pointer to their public part; the engine
 * keeps its private state behind it, so a driver only ever reads the fields
 * declared here and calls the services for the rest. */
#pragma once
#include "pdplat/basetypes.h"

typedef ULONG FLONG;

/* A point in 28.4 fixed point: the low 4 bits are the fraction. */
typedef struct _POINTFIX {
    FIX x;
    FIX y;
} POINTFIX, *PPOINTFIX;

typedef struct _RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
} RECTFX, *PRECTFX;

/* ---- Paths ------------------------------------------------------------- */

/* PATHOBJ.fl */
#define PO_BEZIERS          0x00000001
#define PO_ELLIPSE          0x00000002
#define PO_ALL_INTEGERS     0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008

typedef struct _PATHOBJ {
    FLONG fl;        /* PO_ flags */
    ULONG cCurves;   /* lines and Bezier curves in the path */
} PATHOBJ, *PPATHOBJ;

/* PATHDATA.flags: what one enumerated record of a path is. */
#define PD_BEGINSUBPATH 0x00000001  /* first record of a sub-path: its first point starts it */
#define PD_ENDSUBPATH   0x00000002  /* last record of a sub-path */
#define PD_RESETSTYLE   0x00000004  /* the line style restarts with this sub-path */
#define PD_CLOSEFIGURE  0x00000008  /* with PD_ENDSUBPATH: the sub-path is closed */
#define PD_BEZIERS      0x00000010  /* the points are Bezier control points, three a curve */
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)

typedef struct _PATHDATA {
    FLONG flags;
    ULONG count;        /* points in the record */
    POINTFIX *pptfx;    /* engine memory, valid until the next call on the path */
} PATHDATA, *PPATHDATA;

/* ---- Clip objects ------------------------------------------------------ */

/* CLIPOBJ.iDComplexity */
#define DC_TRIVIAL 0   /* nothing to clip against */
#define DC_RECT    1   /* one rectangle: rclBounds */
#define DC_COMPLEX 3   /* a region: enumerate it */

/* CLIPOBJ.iFComplexity */
#define FC_RECT    1
#define FC_RECT4   2
#define FC_COMPLEX 3

/* CLIPOBJ.iMode */
#define TC_RECTANGLES 0
#define TC_PATHOBJ    2

/* CLIPOBJ.fjOptions */
#define OC_BANK_CLIP 1

typedef struct _CLIPOBJ {
    ULONG iUniq;          /* 0, or an id that stays the same while the region does */
    RECTL rclBounds;      /* bounds of the region, right and bottom exclusive */
    BYTE  iDComplexity;
    BYTE  iFComplexity;
    BYTE  iMode;
    BYTE  fjOptions;
} CLIPOBJ, *PCLIPOBJ;

/* CLIPOBJ_cEnumStart */
#define CT_RECTANGLES 0
#define CD_RIGHTDOWN  0x00000000
#define CD_LEFTDOWN   0x00000001
#define CD_LEFTWARDS  0x00000001
#define CD_RIGHTUP    0x00000002
#define CD_UPWARDS    0x00000002
#define CD_LEFTUP     0x00000003
#define CD_ANY        0x00000004

/* What CLIPOBJ_bEnum fills: a count and that many rectangles. */
typedef struct _ENUMRECTS {
    ULONG c;
    RECTL arcl[1];
} ENUMRECTS;

/* EngAllocMem flags */
#define FL_ZERO_MEMORY     0x00000001
#define FL_NONPAGED_MEMORY 0x00000002

/* ---- Engine services --------------------------------------------------- */

/* Restarts the enumeration of the path's records. */
PDAPI VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo);
/* Fills the next record; TRUE while more records follow it, FALSE with the
 * last one (a path without records gives FALSE and a count of 0). */
PDAPI BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd);
/* The bounds of all points of the path, in 28.4. */
PDAPI VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx);

/* Starts the enumeration of the region as rectangles (iType CT_RECTANGLES)
 * in the direction iDirection. Returns the number of rectangles, or
 * 0xFFFFFFFF when cLimit is 0 or the region has more than cLimit. */
PDAPI ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ *pco, BOOL bAll, ULONG iType,
                                        ULONG iDirection, ULONG cLimit);
/* Fills the ENUMRECTS of cj bytes at pul with as many rectangles as fit;
 * TRUE while more rectangles remain. */
PDAPI BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ *pco, ULONG cj, ULONG *pul);
/* The region as a path that the caller owns and releases with EngDeletePath;
 * null when there is no region (DC_TRIVIAL) or no memory. */
PDAPI PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco);
PDAPI VOID APIENTRY EngDeletePath(PATHOBJ *ppo);

PDAPI PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag);
PDAPI VOID APIENTRY EngFreeMem(PVOID Mem);
