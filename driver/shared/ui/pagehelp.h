/* Small helpers that pages, dialogs and the renderer share when they read
 * or adjust settings: the built-in N-up option table, the per-page tab
 * paper test of the cover settings, the machine the installed options
 * select and its printable width, and the numeric reading of a constraint
 * value. */
#pragma once
#include "pdbase.h"
#include "feature/featureset.h"
#include "feature/model.h"
#include "ui/pagectx.h"

/* ---- N-up options -------------------------------------------------------------
 * Rows of 146 bytes: the common option-row head and a display name; the
 * table ends with a row that has only its size set.  The ids are the
 * values of nNup; 7 to 9 are the poster layouts. */
#pragma pack(push, 1)
typedef struct tagNUPOPTROW {
    OPTIONITEM_HEAD
    WCHAR szName[49];
} NUPOPTROW;
#pragma pack(pop)
static_assert(sizeof(NUPOPTROW) == 146, "N-up option row");
#define NUP_OPTIONS 8

/* The N-up option table; null without context. */
const NUPOPTROW *GetNupOptionTable(const PAGECTX *pCtx);

/* TRUE when the cover settings use a per-page list of the sheet that has
 * entries and at least one entry uses tab paper. */
BOOL IsPerPageTabPaperUsed(const PAGECTX *pCtx);

/* ---- machine ------------------------------------------------------------------- */
/* The keyword of the choice that the installed options make for the device
 * option pszOption (compared without case) into pszOut; FALSE when the
 * model has no such option or the choice is out of its list. */
BOOL GetDevOptionChoiceKey(const PDMODEL *pModel, const DEVOPTION *pDevOpt, LPCSTR pszOption, LPSTR pszOut,
                           DWORD cbOut);
/* The first row of the machine table whose name equals pszName without
 * regard to case over the shorter of the two lengths; null when none. */
const MACHINEINFO *FindMachineRow(const FEATURESET *pfs, LPCSTR pszName);
/* The printable width of the feature set from the "PrintableWidth..."
 * property of the machine that "OpMachine" selects; nothing changes when
 * there is no such option, machine or property.  The second form works on
 * the module's own model. */
void SetModelPrintableWidth(PDMODEL *pModel, const DEVOPTION *pDevOpt);
void SetPrintableWidthByMachine(const DEVOPTION *pDevOpt);

/* ---- constraint values ----------------------------------------------------------
 * The value of a control in a constraint condition, in units of 1/nScale
 * (1, 10, 100 or 1000; another scale counts as the largest of these not
 * above it): an optional minus sign, decimal digits, and after a point as
 * many fraction digits as the scale holds (the rest is ignored, a missing
 * digit reads as 0).  "1.5" gives 15 with scale 10 and 1
 * with scale 1; "-1.5" gives -15 with scale 10.  The text is not changed;
 * a null text gives 0. */
LONG ParseSignedDecimalText(LPCSTR pszText, LONG nScale);
