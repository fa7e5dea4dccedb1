/* One field table per stored record.
 *
 * Every byte-packed record shared between modules and stored data is written
 * once, as a list macro of rows
 *     F(R, type, name, dims, offset, size, key)
 * where dims is empty or the array bounds ("[10]", "[27][32]"), offset and
 * size are the layout the record must have, and key is 1 when the field is
 * exchanged with the settings text under its name.  The list is expanded
 * three times: PD_FIELD_DECL declares the members, PD_FIELD_CHECK checks each
 * member's offset and size at compile time (in the Linux and the Windows
 * build alike), and PD_FIELD_DESC (devmode/fielddesc.h) builds the run-time
 * description that tests and settings code walk. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

#define PD_FIELD_DECL(R, t, n, d, o, s, k) t n d;

#define PD_FIELD_CHECK(R, t, n, d, o, s, k)                                   \
    static_assert(offsetof(R, n) == (o), #R "." #n " is not at its offset");  \
    static_assert(sizeof(((R *)0)->n) == (s), #R "." #n " has the wrong size");

/* Declares the record R (tag _R) from its list; used between
 * #pragma pack(push, 1) and #pragma pack(pop). */
#define PD_DECLARE_RECORD(R, LIST) \
    typedef struct _##R {          \
        LIST(PD_FIELD_DECL, R)     \
    } R, *P##R;

/* Compile-time layout check of R against its list and its total size. */
#define PD_CHECK_RECORD(R, LIST, SIZE)                                        \
    LIST(PD_FIELD_CHECK, R)                                                   \
    static_assert(sizeof(R) == (SIZE), #R " has the wrong size");
