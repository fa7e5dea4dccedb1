/* The meaning of a settings record: each field that a printer DC reads
 * checked against what this model offers (the description's lists and
 * ranges, the record's code sets), not only against its C type.  A settings
 * file and a stored default pass this before anything of them is stored, so
 * that no accepted file leaves the printer unable to print. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"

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
