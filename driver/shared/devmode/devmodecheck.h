/* The one validation of a driver DEVMODE (public part, private record and
 * signature: 10,808 bytes).  The caller always says how many bytes it holds
 * at pdm; nothing beyond them is read, and a DEVMODE that holds or declares
 * fewer than 10,808 bytes is refused.  The printer-interface core and the
 * renderer check different header fields; each has its named variant. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

/* The printer-interface core's checks: the driver version it is given,
 * dmSize 220, dmDriverExtra 10,588, the signature, dwSize2, owner, PDL and
 * checksum of the private record (dmSpecVersion is the caller's). */
BOOL CheckDrvDevModeForCore(const DEVMODEW *pdm, SIZE_T cbAvail, WORD wDriverVersion);
/* The renderer's checks: dmSpecVersion 0x0401, dmSize, dmDriverExtra, the
 * signature, dwSize2, owner, PDL and checksum (no driver version). */
BOOL CheckDrvDevModeForRenderer(const DEVMODEW *pdm, SIZE_T cbAvail);
