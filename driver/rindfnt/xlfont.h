/* The resident font module: the list of the resident PCL XL font families,
 * read from the module's own metrics resources and filtered by the
 * "XLUserDeviceFont" section of the device description beside it. */
#pragma once
#include "pdddi.h"

/* Resource types of the module. */
#define XLFONT_RT_PFM 258       /* printer font metrics, ANSI names */
#define XLFONT_RT_IFI 259       /* IFIMETRICS, widths and the PCL XL selection record */

/* Offsets in a type-258 resource. */
#define XLPFM_CHARSET_AT 19
#define XLPFM_FACE_AT 39
/* Offset in a type-259 resource of the IFIMETRICS record's offset. */
#define XLIFI_IFI_AT 8

/* One listed family. */
typedef struct _XLFONTREC {
    WORD wFamily;               /* family number 1-32 */
    BYTE name[64];              /* ANSI (type 258) or UTF-16 (type 259), zero-filled */
    WORD wCharSet;
} XLFONTREC;

/* An entry of the description's "XLUserDeviceFont" section (36 bytes). */
typedef struct _XLUSERFONTENTRY {
    CHAR szFontName[32];
    DWORD bEnable;              /* 0 removes the family from the list */
} XLUSERFONTENTRY;

/* The four exports: nKind 0 lists the families from the type-259 resources
 * (UTF-16 names), any other value from the type-258 ones (ANSI names).  The
 * list and the filter, from InitXLFontData to TermXLFontData, are the
 * calling thread's own. */
#include "iface/pdxlfont_iface.h"

/* The filter's answer for an ANSI family name (the calling thread's filter). */
BOOL XLFontNameAccepted(LPCSTR pszName);
