/* A document sheet's companion lists and preset list (kept in SHEETWORK):
 * loaded at the first page's start, stored when the sheet is applied, freed
 * when the first page goes away; and a preset applied to the sheet. */
#pragma once
#include "pdbase.h"
#include "stores/easyset.h"
#include "stores/settingbundle.h"
#include "stores/sprinst.h"
#include "ui/pagectx.h"

#include <string>

/* Fills every empty list slot (forms, watermarks with their order, the ten
 * per-page lists, the colour-profile lists) and, once per sheet, puts the
 * user's stored credentials into the live record.  The per-page lists are
 * taken as LoadStoredPerPageLists takes them: the text of the box that
 * names the stored lists shown anew goes into *pSay (empty when none). */
void LoadSheetLists(PAGECTX *pCtx, std::u16string *pSay = NULL);
/* Stores the lists and the credentials; TRUE when the credentials were
 * written. */
BOOL SaveSheetLists(PAGECTX *pCtx);
/* Frees the preset list and every companion list, clearing the slots. */
void FreeSheetLists(SHEETWORK *pWork);

/* The sheet's preset list: the Default preset first, then the shared and
 * personal ones in the user's order, the current one marked (and applied
 * again when the record still holds it); null when no Default preset can be
 * made.  A stored preset whose settings the printer would refuse is held
 * back, not offered (the list's held presets). */
EASYSETLIST *LoadEasySetList(PAGECTX *pCtx);
/* The record applying the preset to the sheet now would make (the live
 * record with the preset's [OEMDEV] keys its restore flags allow, the
 * selection marked, normalised, inside the lists the sheet would then
 * hold, kept to the trays and units installed), into *pOut, checked as
 * every favourite is (CheckPresetTextLines, CheckPresetRecord): 0, or 7
 * with the reason in pszWhy (and *pFault, when asked).  A text without a key
 * its writer writes is refused (CheckPresetRecord).  pLines: the document a
 * fault's line is named in (the file a favourite is imported from), null
 * for the preset's text.
 * Wherever a favourite comes in or is chosen, this is its check. */
/* What a favourite brought that the printer does not have, and so was
 * applied without: each a line of the message the Basic page shows when the
 * favourite is chosen (its watermark deleted from the lists since, a tray
 * set Not Installed, and the like; the lines of SettingCutLines).  Applying
 * a favourite clears it, then adds a line for each thing dropped. */
#define PRESETDROPS_MAX 24
#define PRESETDROP_CCH 200
typedef struct tagPRESETDROPS {
    int nCount;
    WCHAR szLine[PRESETDROPS_MAX][PRESETDROP_CCH];
} PRESETDROPS;
/* A line (cut to its field); lines beyond PRESETDROPS_MAX are left out. */
void AddPresetDropLine(PRESETDROPS *pDrops, const WCHAR *pszLine);
/* Message row of the message that names the lines. */
#define PRESETDROP_MSG_CHOSEN 93     /* the favourite "%s" and its lines "%s" */

DWORD MakeEasySetRecord(PAGECTX *pCtx, const EASYSETPRESET *pPreset, const SETTINGDOC *pLines, OEMDEV *pOut,
                        LPSTR pszWhy, DWORD cbWhy, PRESETFAULT *pFault = NULL);
/* Takes every preset of the list (the Default one aside) whose record
 * MakeEasySetRecord refuses out of it into its held presets. */
void HoldRefusedEasySets(PAGECTX *pCtx, EASYSETLIST *pList);
/* Applies a preset to the sheet's record and lists as its restore flags
 * say: TRUE when it was applied.  The record and lists taken are the ones
 * MakeEasySetRecord makes and checks: a preset that cannot be read, or whose
 * settings the printer would refuse, changes nothing: FALSE with the reason
 * ("line N: ...") in pszWhy. */
BOOL ApplyEasySet(const EASYSETPRESET *pPreset, PAGECTX *pCtx, LPSTR pszWhy = NULL, DWORD cbWhy = 0,
                  PRESETFAULT *pFault = NULL, PRESETDROPS *pDrops = NULL);
void ApplyPresetForms(PAGECTX *pCtx, const FORMENTRY *pForms, DWORD nForms);
/* The sheet's overlay forms as a preset carries them: every path of the
 * host form files, or the registered printer forms with their file name,
 * form name and number.  A GlobalAlloc block of *pnForms entries (the
 * caller frees it), null with *pnForms 0 when there are none or memory is
 * short. */
FORMENTRY *CopySheetForms(const PAGECTX *pCtx, DWORD *pnForms);
void ApplyPresetWatermarkOrder(PAGECTX *pCtx, const WMORDER *pOrder, DWORD nOrder);
/* The form and watermark selections of the record inside the sheet's lists. */
void ClampSheetListSelections(const PAGECTX *pCtx, OEMDEV *pOem);
