/* The page of a settings record on the printer: its size in 0.1 mm and in
 * dots at the record's resolution, with the printer's own margins.  The
 * renderer lays out its surface from it, and the settings module refuses a
 * record whose page leaves nothing to print with the same answer, so that
 * no settings it takes are refused by a printer DC afterwards.
 *
 * Nothing here keeps state; a null feature set counts as a description
 * without tables. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "devmode/oemdev.h"
#include "xlpdev.h"

/* 0.1 mm to dots: dpi x ((m x 1000 + 127) / 254) / 1000. */
LONG TenthsToDots(LONG m, LONG dpi);

/* The printer's margins of a user-defined size at dpi, in dots. */
void GetResolutionMargins(const FEATURESET *pfs, RECT *prc, LONG dpi);

/* The geometry of a page of (cx, cy) tenths of a millimetre with the
 * margins prcMargin (0.1 mm) in orientation nOrientation: the device
 * margins come from marginRow when bMarginRowKnown (else from the
 * resolution), exact dot sizes from dotRow (may be null). */
void CalcSheetGeometry(const FEATURESET *pfs, PAGEGEOMETRY *pg, const OEMDEV *poem, LONG nOrientation, LONG cx,
                       LONG cy, const RECT *prcMargin, const PAPERSIZEITEM *marginRow, BOOL bMarginRowKnown,
                       const PAPERSIZEITEM *dotRow);

/* The record's own page (its paper size and margins) in the orientation;
 * abExtra, when given, is zeroed. */
void CalcPageGeometry(const FEATURESET *pfs, PAGEGEOMETRY *pg, BYTE abExtra[16], const OEMDEV *poem,
                      LONG nOrientation);

/* The record's page as CalcPageGeometry makes it, into pg when given: TRUE
 * when it leaves dots to print across and down inside the printer's
 * margins.  A printer DC takes no settings for which this is FALSE. */
BOOL CheckPrintablePage(const FEATURESET *pfs, const OEMDEV *poem, LONG nOrientation, PAGEGEOMETRY *pg);
