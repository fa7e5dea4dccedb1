/* The header/footer settings kept on the device (up to 20), read over a
 * device-link connection for the document pages of a model that has them.
 *
 * What is read goes into process-wide data: the 20 DEVHFSETTING entries,
 * the fetched and no-entries flags (the settings icon panel reads them),
 * and the names and
 * registered-on-device marks of the header/footer device rows
 * (GetDevHeaderFooterRows, the rows of the Overlay page's header/footer
 * combo).  A failed read leaves the rows at the description's values and
 * the fetched flag FALSE. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "pageframe/devhfstate.h"

/* The device's reply (kind 5 of its permanent settings). */
#define DEVHF_KIND 5
#define DEVHF_REPLY_BYTES 20004
#define DEVHF_ENTRY_BYTES 1000

/* The sheet's device address as the library takes it (looked up once per
 * sheet); FALSE when the printer's port gives none. */
BOOL GetPageDevAddressText(PAGECTX *pCtx, CHAR *pszOut, size_t cbOut);
/* The middle-server flag of a connection: the model has the interim
 * authentication setting and the sheet's device options choose it. */
BOOL IsPageMiddleServerAuthentic(PAGECTX *pCtx);

/* Logs in to the page's device and reads its settings; FALSE when there is
 * no connection (a failed login has been reported) or the read failed.
 * Called at the initialisation of the document pages of a model with
 * device header/footer settings. */
BOOL LoadDevHeaderFooterSetting(HWND hPage, PAGECTX *pCtx);
/* The read over an open connection; its result code and error word go into
 * the connection record. */
BOOL GetDevHeaderFooterSetting(BYTE *pSession);
/* Reads a reply of DEVHF_REPLY_BYTES into the entries, the rows and the
 * no-entries flag (the rows are first put back to the description's). */
void ReadDevHeaderFooterReply(const BYTE *pReply);
/* Clears both flags (the Overlay page does so when its own read fails). */
void ClearDevHeaderFooterFlags(void);
/* The header/footer device rows (145-byte named-setting rows, auth/authdlgs.h
 * DEVREGITEM, ending with an empty keyword) for a combo box; null without
 * a model.  *pcbRow gets the row size. */
const BYTE *GetDevHeaderFooterRows(DWORD *pcbRow);
