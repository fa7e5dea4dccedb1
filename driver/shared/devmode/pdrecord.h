/* One field table per stored record.
 *
 * Every byte-packed record shared between modules and stored data is written
 * once, as a list macro of rows
 *     F(R, type, name, dims, offset, size, key)
 * where dims is empty or the array bounds ("[10]", "[27][32]"), offset and
 * size are the layout the record must have, and key says what a settings
 * text does with the field (PDKEYRULE below: 0 no key, 1 a key under the
 * field's name; the private record's rows say more).  The list is expanded
 * three times: PD_FIELD_DECL declares the members, PD_FIELD_CHECK checks each
 * member's offset and size at compile time (in the Linux and the Windows
 * build alike), and PD_FIELD_DESC (devmode/fielddesc.h) builds the run-time
 * description that tests and settings code walk. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

/* ---- what a settings text does with a field -------------------------------
 * The last column of a row.  0 and 1 convert to it (no key; a key that
 * every text carries and every favourite sets), which is all the lists of
 * the records other than the private one say.  A row of the private record
 * (OEMDEV) answers, for its field and the fields inside it:
 *   - is it carried by a full settings text (export and import)?
 *   - does choosing a favourite change it: always (1), only when the
 *     favourite's restore byte of the field's group is set (PDK_PAPER,
 *     PDK_COPIES, PDK_PAPERTYPE: the groups of the Easy Set option bytes),
 *     never because it is the person's own (PDK_PERSONAL: a favourite's text
 *     holds it, as an exported favourite shows what it was saved with, but
 *     applying one never reads it), never because a favourite's text leaves
 *     it out (PDK_FULL), or never at all (PDK_EMPTY: written as an empty
 *     text, read by no text);
 *   - is a text without the key whole?  Later() marks a key added after
 *     the first drivers: a text without it keeps the field, and the key
 *     stands after all the others in a written text;
 *   - does the file hold the key elsewhere than at its place in the
 *     record?  After("key") puts it right after that key.
 * A row that gives a group, a use or an order to a group of fields gives
 * it to every field inside (sizPaper.cx is in the paper group), unless an
 * inner row says more. */
enum PDKEYUSE {
    PDKEY_NONE = 0, /* no key: no text carries the field */
    PDKEY_EVERY,    /* every text; every favourite sets it */
    PDKEY_GROUP,    /* every text; a favourite sets it when its restore byte nGroup is set */
    PDKEY_PERSONAL, /* every text; a full text sets it, a favourite never */
    PDKEY_FULL,     /* a full text only, in both directions */
    PDKEY_EMPTY     /* every text, always empty; no text sets it */
};

/* The restore bytes of the groups (the favourite's header keeps eight). */
#define PDKEY_GROUP_PAPER 0     /* original size and orientation */
#define PDKEY_GROUP_COPIES 1
#define PDKEY_GROUP_PAPERTYPE 2 /* the paper-type list of the trays */

struct PDKEYRULE {
    BYTE byUse;           /* PDKEYUSE */
    signed char nGroup;   /* PDKEY_GROUP: the restore byte; else -1 */
    BYTE bLater;          /* a key added later: optional when reading */
    const char *pszAfter; /* the key the file holds it after; null: its place */

    constexpr PDKEYRULE(int bKey = 0)
        : byUse((BYTE)(bKey ? PDKEY_EVERY : PDKEY_NONE)), nGroup(-1), bLater(0), pszAfter(nullptr)
    {
    }
    constexpr PDKEYRULE(PDKEYUSE use, int group)
        : byUse((BYTE)use), nGroup((signed char)group), bLater(0), pszAfter(nullptr)
    {
    }
    constexpr PDKEYRULE Later() const
    {
        PDKEYRULE r = *this;
        r.bLater = 1;
        return r;
    }
    constexpr PDKEYRULE After(const char *pszKey) const
    {
        PDKEYRULE r = *this;
        r.pszAfter = pszKey;
        return r;
    }
    /* Any key at all. */
    constexpr bool Carried() const { return byUse != PDKEY_NONE; }
    /* A text writes the key: a full settings text (bFullText) or a
     * favourite's. */
    constexpr bool Written(bool bFullText) const { return Carried() && (bFullText || byUse != PDKEY_FULL); }
    /* Reading a text takes the key's value, under the restore bytes of the
     * favourite (a full text passes them all set). */
    constexpr bool Read(bool bFullText, const BYTE *pbyRestore) const
    {
        return byUse == PDKEY_EVERY || (byUse == PDKEY_GROUP && pbyRestore && pbyRestore[nGroup]) ||
               ((byUse == PDKEY_PERSONAL || byUse == PDKEY_FULL) && bFullText);
    }
    /* The rule of a field inside a group whose row says outer: no key when
     * either has none; else the outer row's when it says more than 1. */
    constexpr PDKEYRULE Inside(PDKEYRULE outer) const
    {
        if (!Carried() || !outer.Carried()) return PDKEYRULE(0);
        return outer.byUse == PDKEY_EVERY && !outer.bLater && !outer.pszAfter ? *this : outer;
    }
};

inline constexpr PDKEYRULE PDK_PAPER(PDKEY_GROUP, PDKEY_GROUP_PAPER);
inline constexpr PDKEYRULE PDK_COPIES(PDKEY_GROUP, PDKEY_GROUP_COPIES);
inline constexpr PDKEYRULE PDK_PAPERTYPE(PDKEY_GROUP, PDKEY_GROUP_PAPERTYPE);
inline constexpr PDKEYRULE PDK_PERSONAL(PDKEY_PERSONAL, -1);
inline constexpr PDKEYRULE PDK_FULL(PDKEY_FULL, -1);
inline constexpr PDKEYRULE PDK_EMPTY(PDKEY_EMPTY, -1);
inline constexpr PDKEYRULE PDK_EVERY(1);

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
