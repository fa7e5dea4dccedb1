/* The overlay form a record chose, held by the form's file name, and
 * resolved against a printer's form list as the sheet and the job read it.
 *
 * A record (the sheet's, a favourite's, an application's DEVMODE, the
 * printer's stored default) chooses its form by the form's place in the
 * user's list, nFormListPos.  The list may change after the record was
 * made: a form deleted (every later form moves up one), or made again
 * under the same file (it becomes the list's last entry).  On a model that
 * keeps its forms as files on this computer the record also keeps the
 * chosen file's name in szOvlFname_PS (the field a model with printer
 * forms keeps its printer form's file name in), and the pages, a favourite
 * and the renderer resolve the record against the list as it is now with
 * the same function (SyncOvlFormName): the form of that file name wherever
 * it stands, and none when the list no longer holds it, rather than the
 * form that moved into its place.  A record without a name (one made
 * before names were kept) keeps its place.
 *
 * The job's list is the job owner's, under the user's key of the printer:
 * "FormCount" (REG_DWORD) and "Form1".."FormN" (REG_SZ), the path of each
 * file.  Stored values are outside input: the count is bounded and a path
 * is taken by the size the read returns. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

/* The most entries of a stored list a job resolves against. */
#define OVLFORM_MAX_ENTRIES 256
/* The name field's size: 40 ANSI characters and the terminator. */
#define OVLFORM_NAME_BYTES 41

/* The name a record keeps of the form file at pszPath: the part after the
 * last '\' or '/', in the ANSI code page, cut to 40 bytes (a longer name
 * is held by its first 40, and compared as held).  Empty for no path. */
void MakeOvlFormName(LPCWSTR pszPath, CHAR szOut[OVLFORM_NAME_BYTES]);
/* TRUE when the file at pszPath has the name pszName (as MakeOvlFormName
 * makes it, case ignored), pszName non-empty. */
BOOL IsOvlFormNamed(LPCWSTR pszPath, LPCSTR pszName);

/* What SyncOvlFormName did to a record. */
typedef enum tagOVLSYNC {
    OVLSYNC_NONAME = 0, /* the record keeps no name: its place stands */
    OVLSYNC_SAME,       /* the form at the record's place has its name */
    OVLSYNC_TAKEN,      /* the form of its name stands elsewhere now: the place follows it */
    OVLSYNC_NOTHELD,    /* the overlay is off and the list holds no form of its name: nothing changed */
    OVLSYNC_GONE        /* the overlay was on and the list holds no form of its name: it is off now */
} OVLSYNC;

/* Keeps nFormListPos with the form of the record's name in the list of
 * nPaths paths (the list's order):
 * - the entry at nFormListPos of that name: nothing changes;
 * - else the first entry of that name becomes the place;
 * - else, with the overlay on, bOverlay is cleared (no other form printed
 *   in place of it); with it off nothing changes.
 * A record without a name changes nothing. */
OVLSYNC SyncOvlFormName(OEMDEV *pOem, const LPCWSTR *ppPaths, int nPaths);

/* A job's record kept to the job owner's form list under hUserKey (that
 * user's key of the printer; null: none, nothing changes), resolved as
 * SyncOvlFormName does.  Only a record whose overlay is on, with a place
 * and a name, is resolved.  Nothing is kept between calls: jobs resolve at
 * once, each reading the list itself.  TRUE when a field changed. */
BOOL KeepToPrinterForms(OEMDEV *pOem, HKEY hUserKey);
