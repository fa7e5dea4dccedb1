/* Test API of netapi32's Netbios: the adapters the machine has, each on a
 * LANA number, with its address and the answers its reset and status
 * commands give.  Without any set, NCBENUM lists no LANA. */
#pragma once
#include "pdplat/basetypes.h"

/* Adds (or replaces) the adapter on a LANA: its 6-byte address and the
 * answers of NCBRESET and NCBASTAT on it (0: success). */
PDAPI void PdNetbiosSetAdapter(BYTE lana, const BYTE address[6], BYTE resetAnswer, BYTE statusAnswer);
/* No adapter any more; the command log is cleared. */
PDAPI void PdNetbiosReset(void);
/* The commands made since the last reset, one letter and the LANA each:
 * "E" for NCBENUM, "R3" for NCBRESET on LANA 3, "S3" for NCBASTAT on it,
 * separated by blanks, into cch characters; the length of the whole log. */
PDAPI DWORD PdNetbiosGetLog(char *out, DWORD cch);
