/* The Overlay page of the document sheet (template 104): the watermark,
 * the overlay form, copy protection, the date/time and page-number stamps,
 * and the header/footer or numbering stamp, each with its dialog.  Its
 * procedure is the export Prc_DocWOProc (iface/pduiproc_iface.h). */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

/* Combo IDC_PAGES (pages) and IDC_PLACEMENT (placement) of the overlay information
 * dialog: the item whose row id is nOverlay / nFormLaying, else no
 * selection. */
void SelectOvlPagesCombo(HWND hDlg, const PAGECTX *pCtx);
void SelectFormLayingCombo(HWND hDlg, const PAGECTX *pCtx);

/* The device's own stamps, asked over the device link each time the page
 * is shown: the kind-4 permanent settings (2,828 bytes) give the date stamp
 * (byte 348 is 1), the page number (byte 624 is 1), copy protection (bytes
 * 1088 are "On") and header/footer (bytes 1652 are "On").  TRUE when the
 * device answered; the flags (constraints/constrcheck.h) are cleared otherwise.
 * A printer without a device address is not asked. */
BOOL LoadDevStampSettings(HWND hPage, PAGECTX *pCtx);
/* The four flags from a kind-4 answer (at least 2,828 bytes). */
void ReadDevStampReply(const BYTE *pReply);
