/* How the page lies on the sheet and which edge binds, and the rules that
 * keep the interdependent settings of a private record consistent: the
 * binding position against orientation and N-up, the N-up page order, the
 * booklet order, the combination mode, the public duplex code.  Shared by
 * the user-interface module (pages, DEVMODE services) and the renderer.
 *
 * Every normaliser returns 1 when it changed the record and 0 otherwise;
 * callers OR the results to decide on a refresh.  A null feature set counts
 * as a model with no capability set. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "devmode/oemdev.h"

/* ---- how the page lies --------------------------------------------------- */
/* Booklet printed by the device (nDuplex 3 on a model whose booklet is not
 * the driver's). */
BOOL IsPrinterBooklet(const FEATURESET *pfs, const OEMDEV *p);
/* Booklet or adhesive binding done by the device: the binding position then
 * follows the orientation. */
BOOL IsBindingFollowsOrient(const FEATURESET *pfs, const OEMDEV *p);
/* The page is turned on its sheet: N-up on with 2-up or 6-up. */
BOOL IsNupTurned(const OEMDEV *p);
/* N-up on with a code of 6 or more (or negative), where the sheet direction
 * is unknown; posters (7-9) included. */
BOOL IsNupUnknown(const OEMDEV *p);
/* 1 portrait sheet, 2 landscape sheet for a page orientation (1 portrait,
 * any other value landscape); with an N-up code of 6 or above (posters
 * aside) the orientation passed in, as it is. */
int GetSheetOrientation(const FEATURESET *pfs, int nOrientation, const OEMDEV *p);
/* 0 portrait sheet, 1 landscape sheet, -1 unknown (N-up code 6 and
 * above; posters count as no N-up, N-up on with code 0 as well). */
int GetNupSheetDirection(const OEMDEV *p);
/* 0 2-up on a portrait page, 1 2-up on a landscape page, 2 4-up to 16-up,
 * -1 otherwise. */
int GetNupStyleGroup(const OEMDEV *p);
/* 15 (left) or 17 (top): the automatic edge for a paper and a sheet
 * orientation. */
int GetAutoBindingEdge(const FEATURESET *pfs, LONG nPaperId, int nSheetOrient, const OEMDEV *p);
/* The effective binding code: nBinding, or for 14 the automatic edge of the
 * output paper. */
int GetBindingEdge(const FEATURESET *pfs, int nOrientation, const OEMDEV *p);
/* TRUE when the effective binding is on a long edge of the sheet. */
BOOL IsLongEdgeBinding(const FEATURESET *pfs, int nOrientation, const OEMDEV *p);
/* Whether the overlay form's page rule nOverlay (2 every page, 3 the first,
 * 4 even pages, 5 odd pages, any other none) selects the page or side
 * numbered n (from 1; none before it).  The job and the paper view count
 * by the same rule. */
BOOL OverlayRuleSelects(LONG nOverlay, LONG n);

/* ---- normalisers ----------------------------------------------------------- */
int ConvertBindingPos(const FEATURESET *pfs, OEMDEV *p);
int AdjustNupLayout(OEMDEV *p);
int AdjustBookletOrder(OEMDEV *p);
int AdjustLayoutMode(const FEATURESET *pfs, OEMDEV *p);
/* Left/right/top binding in step with the orientation (orientation 1
 * portrait, every other value landscape) while the device binds. */
int AdjustBindingForOrientation(OEMDEV *p, int nOrientation);
int AdjustBindingForOrient(OEMDEV *p);
/* Four-position models: the scheme's position for public duplex d
 * (1 simplex, 2 long edge, 3 short edge). */
int MergeCmnDuplexFourBind(OEMDEV *p, int d);
/* Two-position models, public duplex 2 or 3 with the incoming orientation. */
int MergeCmnDuplexBinding(const FEATURESET *pfs, OEMDEV *p, int dmDuplex, int dmOrientation);

/* The binding position after a change of the record: on four-position
 * models ConvertBindingPos, else AdjustBindingForOrient while the device
 * binds (printer booklet or adhesive binding). */
int UpdateBindingPos(const FEATURESET *pfs, OEMDEV *p);
/* The staple (punch) variant for a left, right or top binding: when the
 * effective binding edge is 15, 16 or 17 and the option row of nStapleMode
 * (nPunchNum) has a variant for that edge, the field becomes it. */
int AdjustStaplePos(const FEATURESET *pfs, OEMDEV *p);
int AdjustPunchPos(const FEATURESET *pfs, OEMDEV *p);

/* What a sheet of the plug-in layout tells about spooling: the module's
 * template, the sheet's public DEVMODE (may be null), whether the host's
 * spool option asks for the driver's own layouts to be undone (only
 * counted on Windows 2000 and later: the caller decides) and whether the
 * printer is raw-only. */
typedef struct tagSPOOLSHEETINFO {
    const OEMDEV *pTemplate;
    DEVMODEW *pdm;
    BOOL bSpoolAsks;
    BOOL bRawOnly;
} SPOOLSHEETINFO;
/* A poster (nNup 7-9) back to the template's nNup when the model has no
 * poster, the spool option asks for it or the printer is raw-only. */
int ResetPosterNupForSpool(const FEATURESET *pfs, OEMDEV *p, const SPOOLSHEETINFO *pInfo);
/* On models whose booklet is the driver's: booklet (nDuplex 3) back to the
 * template's nDuplex (and dmDuplex to 1 when that is 1) under the same
 * conditions. */
int ResetDriverBookletForSpool(const FEATURESET *pfs, OEMDEV *p, const SPOOLSHEETINFO *pInfo);

/* Every normaliser of a record after a change, in order: the two spool
 * rules (only with pSpool, a sheet of the plug-in layout), the binding
 * position, the N-up order, the staple position, the booklet order, the
 * combination mode; a monochrome driver forces nColorMode 1 (not
 * reported).  Non-zero when a normaliser changed the record. */
int NormalizeOEMDevRecord(const FEATURESET *pfs, OEMDEV *p, const SPOOLSHEETINFO *pSpool, BOOL bMonoDriver);

/* ---- the public duplex code ----------------------------------------------- */
/* dmDuplex from the record: nDuplex 1 gives 1; 3 or adhesive binding 2;
 * 2 gives 2 on a long-edge binding, else 3; other values leave it.  1 when
 * dmDuplex changed. */
int SetCmnDuplex(const FEATURESET *pfs, DEVMODEW *pdm, const OEMDEV *p);
/* As SetCmnDuplex, with the four-position rule and, when pTemplate is given
 * (the Excel default), the template's values deciding. */
int UpdateCmnDuplex(const FEATURESET *pfs, DEVMODEW *pdm, const OEMDEV *p, const OEMDEV *pTemplate);

/* ---- arithmetic ---------------------------------------------------------- */
/* a * b / c rounded to the nearest, computed in 64 bits; -1 for c 0 or a
 * result outside the 32-bit range. */
LONG PdMulDiv(LONG a, LONG b, LONG c);
