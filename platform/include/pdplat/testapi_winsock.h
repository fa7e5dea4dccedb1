/* Test API of the sockets: where a connection to a port really goes.
 * A device's agent listens on a well-known port that a test cannot take
 * without privileges; a test runs its agent on a free port and maps the
 * well-known one there.  The mapping applies to every address, to connect
 * and sendto alike, and the system's SNMP library stand-in follows it too. */
#pragma once
#include "pdplat/basetypes.h"

/* Sends what goes to port `port` to port `toPort` instead (host byte
 * order); toPort 0 removes the mapping. */
PDAPI void PdWinsockMapPort(WORD port, WORD toPort);
/* The port that `port` is mapped to, or `port` itself. */
PDAPI WORD PdWinsockMappedPort(WORD port);
/* Removes every mapping. */
PDAPI void PdWinsockReset(void);
