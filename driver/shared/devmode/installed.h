/* What the printer's configuration has installed, and a settings record
 * kept to it.  The configuration is the installed-options block DEVOPTION
 * (the Configure page's choices) read with the model's device-option
 * table.
 *
 * A tray of the tray key table with keyword K (for example "InTray3") is
 * installed unless the table has a device option "Op" + K whose chosen
 * choice does not begin with "EnaOp" (the rule the bin list of the device
 * capabilities follows); a tray without such an option is always there.
 * The duplex unit ("OpDuplex"), the finisher ("OpOutTrayUnit"), the punch
 * kit ("OpPunchKit"), the saddle kit ("OpSaddleKit") and the hard disk
 * ("OpHDD") are missing while their option's choice begins with "Dis"; the
 * centre staple's saddle is there with the saddle kit or with the finisher
 * that has its saddle unit ("OpOutTrayUnit1").  Without a table or a block
 * everything counts as installed. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"
#include "devmode/perpage.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"

/* TRUE when the tray of that id (the ids of the tray key table and of the
 * tray lists: 257 Tray 1 ...; the automatic tray and "same as body" are
 * always there) is installed. */
BOOL IsTrayInstalled(const DEVOPTIONITEM *pTable, const DEVOPTION *pDevOption, LONG nTrayId);

/* The record's fields that name a tray or an option brought to what is
 * installed: the document's tray becomes the automatic one; a front or
 * back cover tray "same as body"; the interleave and inserter-cover trays
 * the first installed tray of their list (the feature goes off when their
 * list has none); the perfect-binding cover tray none (the device's own);
 * 2-sided and booklet printing without the duplex unit 1-sided; staples
 * without the finisher and holes without the punch kit off; without the
 * finisher the output tray the model's default and folding off; the centre
 * staple off without the finisher or its saddle; Secure Print and the user
 * box without the hard disk plain printing.  TRUE when a field changed. */
BOOL KeepToInstalledOptions(OEMDEV *pOem, const FEATURESET *pfs, const DEVOPTIONITEM *pTable,
                            const DEVOPTION *pDevOption);

/* The same for the entries of a per-page list (nCount PERPAGEENTRY records
 * at pEntries, byte-packed): an entry whose tray is not installed takes the
 * document's tray (0x7FFF); without the finisher an entry's own staple, and
 * without the punch kit its own holes, go off (0; an entry that staples or
 * punches as the job, 255, follows the job's, which is kept above).  TRUE
 * when an entry changed. */
BOOL KeepPerPageToInstalledOptions(BYTE *pEntries, DWORD nCount, const DEVOPTIONITEM *pTable,
                                   const DEVOPTION *pDevOption);
