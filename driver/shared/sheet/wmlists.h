/* The watermark lists of a printer as the sheet and the job read them, and
 * the record's watermark resolved against them.
 *
 * A record (the sheet's, a favourite's, an application's DEVMODE, the
 * printer's stored default) keeps a whole copy of its watermark, WmkInfo,
 * with the watermark's place in the user's display order, wWmkListPos.
 * The lists may change after the record was made: a watermark edited,
 * moved or deleted, in another sheet or another program.  The pages
 * resolve the record against the lists each time they show it, and the
 * renderer resolves every job's record with the same function
 * (KeepToPrinterWatermarks), so that the job prints the watermark the
 * Watermark/Overlay page shows: the one of that identity (its key, or its
 * name when it has no key) as the list holds it now, and none when the
 * list no longer holds it.
 *
 * The lists: the public one in the printer's data ("WMInfoCnt",
 * "WaterMark1".. as 449-byte records), the private one of a user under the
 * user's key of the printer (same values) and the user's display order in
 * its subkey "WMOrder" ("WMOrder00".. as 100-byte WMORDER entries, up to
 * the first missing number).  Every list returned is one zero-filled
 * LocalAlloc block of records back to back; the caller frees it with
 * LocalFree.  Stored values are outside input: a record is taken only at
 * its exact size (a private record may be shorter), each text of a record
 * is terminated inside its field, and a count never sizes a buffer beyond
 * WMSTORE_MAX_RECORDS. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"

/* The most records a stored list is read with; later ones are ignored. */
#define WMSTORE_MAX_RECORDS 256
/* The most of each list a sheet holds (and a job resolves against). */
#define WMARK_PUBLIC_MAX 30
#define WMARK_PRIVATE_MAX 20
#define WMARK_ORDER_MAX 50

#pragma pack(push, 1)
typedef struct tagWMORDER {
    CHAR szKey[32];
    DWORD bPublic;     /* 1: the public list, 0: the private list */
    WCHAR szName[32];  /* the watermark's title */
} WMORDER, *PWMORDER;
#pragma pack(pop)
static_assert(sizeof(WMORDER) == 100 && offsetof(WMORDER, bPublic) == 32 && offsetof(WMORDER, szName) == 36,
              "WMORDER");

/* Both keys non-empty and equal byte for byte, or both empty and the name
 * equal to the title character for character. */
BOOL IsWMarkOrderMatch(const WMORDER *pEntry, const WMARKINFO *pWmk);
void SetWMarkOrderEntry(WMORDER *pEntry, const WMARKINFO *pWmk, BOOL bPublic);

/* Terminates the texts of a record read from outside inside their fields.
 * Records of a list lie 449 bytes apart, so a record may start at any
 * address: both helpers go through a copy of their own. */
void TerminateWMarkTexts(WMARKINFO *pWmk);
/* TRUE when the record has a name. */
BOOL HasWMarkTitle(const WMARKINFO *pWmk);

/* Keeps the face of a watermark only when the display knows it as a
 * scalable face; otherwise (a raster face, an unknown one, or without a
 * display context) the face becomes "Arial". */
void CheckWMarkFont(WMARKINFO *pWmk);

/* "Software\<maker>\<driver>\<printer>" with the printer name's leading
 * backslashes dropped (a connection gives server and printer levels);
 * FALSE when it does not fit. */
BOOL BuildWMarkUserKeyPath(LPCWSTR pszPrinter, LPCWSTR pszDriver, LPWSTR pszOut, DWORD cchOut);

/* The public list: the count of records with the block in *ppList (count +
 * 1 records, the last zero); 0 and *ppList unchanged on a missing count,
 * short memory or a record that cannot be read whole; a stored count of 0
 * answers 0 with a block of one zero record. */
int LoadPublicWMarkList(HANDLE hPrinter, WMARKINFO **ppList);
/* The private list under an open user key of the printer, the same way. */
int ReadPrivateWMarkList(HKEY hPrinterKey, WMARKINFO **ppList);
/* The display order of the given lists, the entries read from the order
 * key (null: none stored): the stored entries that still name a record of
 * their list, in their order, then every record no taken entry names
 * (public before private, in list order).  The count with the block in
 * *ppOrder; 0 (nothing returned) for no entries. */
int ReadWMarkOrder(HKEY hOrderKey, int nPublic, const WMARKINFO *pPublic, int nPrivate, const WMARKINFO *pPrivate,
                   WMORDER **ppOrder);
/* The order key's name under the printer's user key. */
#define WMORDER_SUBKEY WSTR("WMOrder")

/* The sheet's watermark lists in display order: the order entries and the
 * public and private watermarks they name. */
typedef struct tagWMARKLISTS {
    const WMORDER *pOrder;
    int nOrder;
    const WMARKINFO *pPublic;
    int nPublic;
    const WMARKINFO *pPrivate;
    int nPrivate;
} WMARKLISTS;

/* What SyncWMarkInfoLists did to a record. */
typedef enum tagWMSYNC {
    WMSYNC_NOLISTS = 0, /* no order list: nothing changed */
    WMSYNC_SAME,        /* the record's watermark stands in the lists as it is */
    WMSYNC_TAKEN,       /* the record took the lists' watermark of its identity (edited or moved), or, with the
                           watermark off, the one at its position */
    WMSYNC_GONE         /* the watermark was on and the lists hold none of its identity: it is off now */
} WMSYNC;

/* Keeps WmkInfo and wWmkListPos in step with the display order:
 * - the first order entry whose watermark equals WmkInfo (key, texts, face,
 *   style, size, colour, angle, positions, frame; faces checked first)
 *   becomes the position;
 * - else the first entry of the same identity (its key; without a key, its
 *   name among the watermarks without one) is copied into WmkInfo, with its
 *   position: a watermark edited or moved since the record was made;
 * - else, with the watermark on, it is gone: bWmk is cleared (nothing is
 *   printed in place of it), and the record's list choice falls back as for
 *   a record whose watermark is off;
 * - with the watermark off, the watermark of the entry at wWmkListPos (0
 *   when beyond the list) is copied into WmkInfo.
 * An empty order list changes nothing.  Faces are checked (CheckWMarkFont)
 * unless bCheckFaces is FALSE: the renderer makes no display context, and
 * compares and takes the faces as the record and the lists hold them. */
WMSYNC SyncWMarkInfoLists(OEMDEV *pOem, const WMARKLISTS *pLists, BOOL bCheckFaces = TRUE);

/* A job's record kept to the printer's watermark lists: the public list of
 * hPrinter, the private list and display order under hUserKey, the job
 * owner's key of the printer (null: none), resolved as SyncWMarkInfoLists
 * does with the faces as they are held.  A record whose watermark is off is
 * left alone.  Nothing is kept between calls: jobs resolve at once, each
 * reading the lists itself.  TRUE when a field changed. */
BOOL KeepToPrinterWatermarks(OEMDEV *pOem, HANDLE hPrinter, HKEY hUserKey);
