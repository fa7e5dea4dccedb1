/* PDUIPROC's services of the printer-wide device block and the private
 * record's identity scan.  The printer-interface core binds them by name. */
#pragma once
#include "pdbase.h"
#include "devmode/devdmode.h"
#include "iface/pduiproc_iface.h"

/* The exports are declared by their list (iface/pduiproc_iface.h).
 *
 * Prc_ResetDevDMode: clears the 1,244 bytes of pBlock, writes the default halftone description
 * and copies the module's default installed options behind it; 1.  The two
 * further arguments (0 and the printer name) are not used.  A null block
 * gives 0 and writes nothing.
 *
 * Prc_ResetDevOption: copies the module's default installed options into
 * pDevOption; nothing for null. */


/* The installed options that the resets copy: the module's default (the
 * built-in contents with the description's defaults written over them at
 * attach). */
const DEVOPTION *DevDModeDefaultDevOption(void);
