/* The stamps registered on the device, as the copy-protect dialog asks for
 * them at each opening: a connection to the page's device, one file-info
 * read of kind 6 into a 388-byte answer block (copyprot/copyprotlists.h),
 * the connection closed again. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* The file-info kind and request of the registered stamps. */
#define CPSTAMPS_KIND 6

/* The read over an open connection: the result and its error word go into
 * the connection record; pAnswer (DEVSTAMPLIST_SIZE bytes, zero-filled by
 * the caller) holds what the library wrote.  FALSE when the read failed. */
BOOL GetDevRegisteredStamps(BYTE *pSession, BYTE *pAnswer);
/* The copy-protect dialog's question: TRUE when a connection was made (the
 * answer block is then to be applied whatever the read answered), FALSE
 * when there was none (a failed login has been reported). */
BOOL QueryDevRegisteredStamps(HWND hOwner, PAGECTX *pCtx, BYTE *pAnswer);
