/* What a page does to a plug-in host's own option items when it runs in the
 * host's layout (sheet/hostsheet.h): selections and check marks copied into
 * the host's items, the host's apply callback, the installed options copied
 * into its installable-option items, and the spooling adjustments that
 * depend on the host's EMF setting.  A device record works on its linked
 * document record.  In the core's layout, which is the only one this driver
 * builds, every operation returns at once. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"
#include "ui/hostsheet.h"

/* Resource-id names of host items and the strings of the installable
 * options' item names (image module string table). */
#define HOSTITEM_FREEMEM 400
#define HOSTITEM_EMFSPOOL 419
#define HOSTITEM_NUP 464
#define HOSTMEM_SEL_NONE 11534 /* memory value 0 */
#define HOSTMEM_SEL_SOME 12582 /* memory values 1 to 8 */

/* The host's apply callback with reason "apply now", UserData pointing at
 * the record's host values (apply value and the three host pointers);
 * afterwards the applied flag when the settings changed.  FALSE when
 * nothing was called. */
BOOL NotifyHostApplyNow(const PAGECTX *pCtx, LPVOID pReserved);
/* The first item of that public-DEVMODE id gets the selection. */
BOOL SetHostItemSel(const PAGECTX *pCtx, BYTE byDMPubId, LONG nSel);
/* In the first item of that id, the first parameter whose text equals
 * pszText (when both are texts) or whose resource id equals it (when both
 * are resource ids); the first parameter when none does. */
BOOL SetHostItemSelByParam(const PAGECTX *pCtx, BYTE byDMPubId, LPCWSTR pszTextOrId);
BOOL SetHostNupItemSel(const PAGECTX *pCtx, LPVOID pReserved, LONG nSel);
/* The form item on its last parameter (the user-defined size). */
BOOL SetHostFormItemLast(const PAGECTX *pCtx);
BOOL SetHostCollateCheck(const PAGECTX *pCtx, LPVOID pReserved, BOOL bCollate);
/* Every free-memory item's selection into printer data "FreeMem". */
BOOL SaveHostFreeMem(const PAGECTX *pCtx);
/* FALSE when the host's EMF spooling item has selection 1. */
BOOL IsHostEmfSpoolOn(const HOSTDOCSHEET *pDoc);
/* The installed options into the host's installable-option items. */
BOOL SyncHostInstallableItems(const PAGECTX *pCtx, const DEVOPTION *pDevOpt);
/* The spooling adjustments of the private record on a host document
 * record: a poster layout or a driver-made booklet that the spooling set-up
 * cannot print goes back to the built-in default.  TRUE when they changed
 * something. */
BOOL FixPosterForSpool(const PAGECTX *pCtx);
BOOL FixBookletForSpool(const PAGECTX *pCtx);
/* The same as page-context normalisers (the forms model/pagesync.h lists):
 * they act only on sheets of a plug-in host's layout, which no module of
 * this driver builds; every other context answers 0. */
int AdjustPosterForSpool(const PAGECTX *pCtx);
int AdjustBookletForSpool(const PAGECTX *pCtx);
