/* The network device's options and trays through the outside bidirectional
 * library PDBIDICM.  Each export opens a device context of its own (the
 * library loaded from this module's folder, the device's answers gathered
 * into it), maps the answers and frees everything before it returns.
 *
 * The library's answers are outside input: every count is limited before it
 * sizes a buffer, a count given back by the second call never exceeds the
 * records asked for, and every text and identifier list is read within its
 * field. */
#pragma once
#include "pdbase.h"
#include "iface/pddevdep_iface.h"

/* The supported models: the library's model name must be one of these
 * (the name block's two texts, case-sensitive). */
#define BIDI_MODEL_COUNT 6
extern const char *const g_BidiModelNames[BIDI_MODEL_COUNT];

/* The most records of one kind taken from the library. */
#define BIDI_MAX_RECORDS 256

/* The device bits the option rules test. */
typedef struct tagBIDIDEVBITS {
    DWORD dwFamily;    /* from the sysObjectID, 0x1-0x800 */
    DWORD dwName;      /* from the model name, 0x1-0x4 */
    DWORD dwOption;    /* installed options, 0x1-0x400 */
    DWORD dwFinisher;  /* finisher capabilities, 0x4-0x80 */
    DWORD dwDisk;      /* 1: exactly one hard disk */
    DWORD dwMediaPath; /* 0x1 or 0x2 from the media path */
} BIDIDEVBITS;

/* The family bit of a sysObjectID (n sub-identifiers); 0 when no row of
 * the family table is the whole identifier. */
DWORD BidiFamilyBit(const WORD *pOid, size_t n);
/* The answer of option keyword pszKey for these device bits (null when the
 * key has no rules or no rule matches). */
LPCSTR BidiOptionAnswer(LPCSTR pszKey, const BIDIDEVBITS *pBits);
/* The keyword of a library paper code; null when the code is not listed. */
LPCSTR BidiPaperKeyword(DWORD dwCode);
