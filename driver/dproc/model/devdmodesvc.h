/* PDUIPROC's services of the printer-wide device block and the private
 * record's identity scan.  The printer-interface core binds them by name. */
#pragma once
#include "pdbase.h"
#include "devmode/devdmode.h"

/* Clears the 1,244 bytes of pBlock, writes the default halftone description
 * and copies the module's default installed options behind it; 1.  The two
 * further arguments (0 and the printer name) are not used.  A null block
 * gives 0 and writes nothing. */
PDEXPORT BOOL Prc_ResetDevDMode(DEVDMODE *pBlock, LPVOID pReserved, LPCWSTR pszPrinterName);
typedef BOOL (*PFN_Prc_ResetDevDMode)(DEVDMODE *, LPVOID, LPCWSTR);

/* Copies the module's default installed options into pDevOption; nothing
 * for null. */
PDEXPORT void Prc_ResetDevOption(DEVOPTION *pDevOption);
typedef void (*PFN_Prc_ResetDevOption)(DEVOPTION *);

typedef OEMDEV *(*PFN_FindOEMDevPtr)(const DEVMODEW *);

/* The installed options that the resets copy: the module's default (the
 * built-in contents with the description's defaults written over them at
 * attach). */
const DEVOPTION *DevDModeDefaultDevOption(void);
