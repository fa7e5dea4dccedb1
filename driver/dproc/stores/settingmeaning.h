/* The meaning of a settings record: each field that a printer DC reads
 * checked against what this model offers (the description's lists and
 * ranges, the record's code sets), not only against its C type.  A settings
 * file and a stored default pass this before anything of them is stored, so
 * that no accepted file leaves the printer unable to print. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"
#include "devmode/perpage.h"

#include <string>

typedef struct tagSETTINGFAULT {
    CHAR szKey[64];  /* the key of the field at fault ([OEMDEV] unless szSection says) */
    CHAR szMsg[224]; /* the value and what the model allows, in plain words */
    CHAR szSection[32]; /* the section of the key; empty for [OEMDEV] */
} SETTINGFAULT;

/* TRUE when every checked field holds a value the model offers; else FALSE
 * with the first field at fault.  A list the description does not give is
 * not checked. */
BOOL CheckOEMDevMeaning(const OEMDEV *pOem, const FEATURESET *pfs, SETTINGFAULT *pFault);

/* The checks a printer DC makes of a DEVMODE before it prints (the form of
 * the public part, the private record's header and checksum, a copy count)
 * and the record's meaning: TRUE when a DC would accept it. */
BOOL CheckDevModeForPrinting(const DEVMODEW *pdm, SIZE_T cbAvail, const FEATURESET *pfs, SETTINGFAULT *pFault);

struct tagSETTINGBUNDLE;

/* The most entries one per-page list holds on this model ("PPS_LVEditLines",
 * 20 to 256): the Per Page Setting dialog, the import and the job keep to
 * it. */
LONG PerPageListLimit(const FEATURESET *pfs);

/* The companion lists of a settings text by meaning: the installed
 * options are choices of their option (or -1 / 255, not reported by the
 * device), the trays' paper, orientation and media are rows of the tray
 * lists (their "unknown" rows included), 255 (not reported) or the model's
 * own defaults, no per-page list holds more entries than PerPageListLimit,
 * and every per-page list is one the Per Page Setting dialog and the
 * dialogs it opens could make: each entry's pages, print type, staple,
 * punch and stapling, and for a list on tab paper its tab paper and
 * captions (the ranges those dialogs read from stores/perpagelist.h and
 * the model's lists).  FALSE with the section and key at fault.  On TRUE
 * every page text of the lists stands in the canonical form the dialog
 * writes (NormalizePerPageListPages: "5-3" as "3-5"), so that what is
 * stored and printed is what the dialog would have made. */
BOOL CheckCompanionMeaning(struct tagSETTINGBUNDLE *pBundle, const FEATURESET *pfs, SETTINGFAULT *pFault);

/* One per-page list (number nList, 1 to 10) by the rules above, wherever
 * it comes from (a settings file, a favourite, the stored state the sheet
 * and the print path read): TRUE with its page texts in their canonical
 * form, else FALSE with the section "InterSheet<nList>" and the key at
 * fault.  Null or empty lists pass. */
BOOL CheckPerPageListMeaning(PERPAGELIST *pList, int nList, const FEATURESET *pfs, SETTINGFAULT *pFault);

/* A per-page list read from the stored state (the user's key the sheet and
 * a job read it from, where an older version or another program may have
 * left anything), taken as the sheet takes it: a list without a name gets
 * its row's name and the default tab paper (SetPerPageListDefaults), then
 * the list passes CheckPerPageListMeaning.  On FALSE the list must not be
 * shown or printed as it is.  A job takes its list so
 * (SPRINST_CheckPerPageList), and so does a sheet (LoadStoredPerPageLists). */
BOOL TakeStoredPerPageList(PERPAGELIST *pList, int nList, const FEATURESET *pfs, SETTINGFAULT *pFault);

/* The message row of the box that tells the person of stored lists the
 * sheet shows anew (its "%s": one line per list). */
#define PERPAGE_MSG_STORED_REFUSED 480

/* A sheet's per-page lists: every empty slot of ppSlots (PERPAGE_LISTS of
 * them, list n in slot n - 1) gets the user's stored list n on the printer
 * taken by TakeStoredPerPageList (an empty list where none is stored).  A
 * list the check refuses is shown as a new list of its name (no entries,
 * the default tab paper), which the sheet's OK stores in its place; the
 * text of the box that says so, naming each such list and its fault
 * ("List 1 "Chapters": TabPaper.nNumberOfTab: ..."), goes into *pSay,
 * which stays empty when every list was taken. */
void LoadStoredPerPageLists(LPCWSTR pszPrinter, LPCWSTR pszDriver, BYTE **ppSlots, std::u16string *pSay);
