/* What the printer's configuration has installed, and a settings record
 * kept to it.  The configuration is the installed-options block DEVOPTION
 * (the Configure page's choices) read with the model's device-option
 * table.
 *
 * A tray of the tray key table with keyword K (for example "InTray3") is
 * installed unless the table has a device option "Op" + K whose chosen
 * choice does not begin with "EnaOp" (the rule the bin list of the device
 * capabilities follows); a tray without such an option is always there.
 *
 * Every other installable unit is a row of the description's unit table
 * (section "InstalledUnits"): the device option whose choice says whether
 * it is there, the choices that mean it is (its own, or another option's
 * that brings it: the finisher with saddle unit is a saddle), and the
 * settings it serves, each with the value it takes without the unit and
 * the values that need the unit.  The sheet's rules grey those settings
 * with the reason; the job's keep step and a favourite's list of what it
 * came without read the table itself.  A unit whose option the model does
 * not have, or whose choice cannot be read, counts as there; without a
 * table, a block or a device-option table everything counts as installed. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "devmode/perpage.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"
#include "zpd/zpdfile.h"

/* ---- the unit table ---------------------------------------------------- */

typedef struct tagUNITCHOICE {
    CHAR szOption[32];
    CHAR szChoice[32];
} UNITCHOICE;

/* A setting a unit serves: its settings key and field, the keyword of the
 * control that shows it, the value it takes without the unit, and the
 * values that need the unit (nNeed 0: every value but the fallback). */
typedef struct tagUNITSETTING {
    CHAR szKey[64];
    CHAR szControl[32];
    DWORD dwOffset; /* of the field in OEMDEV */
    DWORD cbSize;   /* 1, 2 or 4 */
    BOOL bSigned;
    LONG nFallback;
    DWORD nNeed;
    LONG nNeedValues[ZPD_UNIT_NEEDS];
} UNITSETTING;

/* One unit; the table ends with a row whose option is empty. */
typedef struct tagINSTALLEDUNIT {
    CHAR szOption[32];
    DWORD nThere;
    UNITCHOICE There[ZPD_UNIT_THERE_MAX];
    DWORD nSettings;
    UNITSETTING Settings[ZPD_UNIT_SETTINGS_MAX];
} INSTALLEDUNIT, *PINSTALLEDUNIT;

/* The field of a private record's member by its settings name
 * ("nOutBin", "CoverMFP.nPIFCoverTray"): a whole number of at most 32
 * bits.  *pbKey tells whether the settings text carries it.  FALSE for
 * any other name. */
BOOL FindOemNumberField(LPCSTR pszName, DWORD *pdwOffset, DWORD *pcbSize, BOOL *pbSigned, BOOL *pbKey);
/* The unit table of the description (section "InstalledUnits"); null when
 * the description has none (then no unit governs a setting) or memory ran
 * out.  A setting whose key names no number of the record is left out, a
 * unit without choices or settings too. */
PINSTALLEDUNIT CreateInstalledUnits(ZPDFILE *pFile);
void FreeInstalledUnits(PINSTALLEDUNIT pUnits);
/* TRUE when the unit is there by the block: its option is not in the
 * table, its choice cannot be read, or an option of its "there" list has
 * the choice named there. */
BOOL IsUnitThere(const INSTALLEDUNIT *pUnit, const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption);

/* A setting the keep step may change, as what a job or a favourite came
 * without is named: its settings key, the keyword of the control that
 * shows it (whose label names it), its field, the field of the switch that
 * makes it count (a cover's tray counts while the cover is on; the setting
 * itself otherwise), and whether a tray or a unit governs it. */
typedef struct tagGOVERNEDSETTING {
    LPCSTR pszKey;
    LPCSTR pszControl;
    DWORD dwOffset, cbSize;
    DWORD dwOnOffset, cbOnSize;
    BOOL bTray;
} GOVERNEDSETTING;
typedef void (*PDGOVERNEDVISIT)(void *pCtx, const GOVERNEDSETTING *pSetting);
/* Visits the settings that name a tray, then each setting a unit of the
 * table serves (once, in the order of its field in the record). */
void ForEachGovernedSetting(const INSTALLEDUNIT *pUnits, PDGOVERNEDVISIT pfnVisit, void *pCtx);

/* TRUE when the tray of that id (the ids of the tray key table and of the
 * tray lists: 257 Tray 1 ...; the automatic tray and "same as body" are
 * always there) is installed. */
BOOL IsTrayInstalled(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LONG nTrayId);

/* The record's fields that name a tray or need a unit brought to what is
 * installed: the document's tray becomes the automatic one; a front or
 * back cover tray "same as body"; the interleave and inserter-cover trays
 * the first installed tray of their list (the feature goes off when their
 * list has none); the perfect-binding cover tray none (the device's own);
 * each setting a unit of the module's model serves (its unit table), while
 * the unit is not there and the setting has a value that needs it, the
 * value it takes without the unit.  TRUE when a field changed. */
BOOL KeepToInstalledOptions(OEMDEV *pOem, const FEATURESET *pfs, const DEVOPTIONITEM *pTable,
                            const DEVOPTION *pDevOption);

/* The same for the entries of a per-page list (nCount PERPAGEENTRY records
 * at pEntries, byte-packed): an entry whose tray is not installed takes the
 * document's tray (0x7FFF); an entry's own staple goes off (0) while a unit
 * that serves the job's staples ("bStaple") is not there, and its own
 * holes while one that serves the job's holes ("bPunch") is not (an entry
 * that staples or punches as the job, 255, follows the job's, which is
 * kept above).  TRUE when an entry changed. */
BOOL KeepPerPageToInstalledOptions(BYTE *pEntries, DWORD nCount, const DEVOPTIONITEM *pTable,
                                   const DEVOPTION *pDevOption);
