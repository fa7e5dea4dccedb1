// Per-page lists and chapter pages from damaged bytes: entry texts, print
// types and tab flags, renumbered; no text passes its slot or its
// capacity, and nothing is read or written out of bounds.
#include "pdbase.h"
#include "pagerange.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Entries of 33 characters, a print type and a tab flag from the input,
    // then the rest as a chapter list.
    const size_t per = 33 * 2 + 2;
    size_t n = size / 2 / per;
    if (n > 64)
        n = 64;
    PAGELISTENTRY *e = (PAGELISTENTRY *)calloc(n ? n : 1, sizeof(PAGELISTENTRY));
    if (!e)
        return 0;
    for (size_t i = 0; i < n; i++) {
        const uint8_t *p = data + i * per;
        memcpy(e[i].szPageNumber, p, 66);
        e[i].nPrintType = p[66] % 4;
        e[i].bTabSheet = p[67] & 1;
    }
    CHAR (*texts)[PAGETEXT_SLOT] = (CHAR (*)[PAGETEXT_SLOT])calloc(n ? n : 1, PAGETEXT_SLOT);
    LONG *types = (LONG *)calloc(n ? n : 1, sizeof(LONG));
    if (texts && types) {
        RenumberPageListTexts(e, (LONG)n, texts, types);
        for (size_t i = 0; i < n; i++)
            if (!memchr(texts[i], 0, PAGETEXT_SLOT))
                abort();
    }
    size_t off = n * per;
    size_t m = size - off;
    char *list = (char *)malloc(m + 1);
    if (list) {
        memcpy(list, data + off, m);
        list[m] = 0;
        CHAR out[64];
        DWORD len = RenumberPageListText(n ? e : NULL, (LONG)n, list, out, sizeof out);
        if (len >= sizeof out || out[len] != 0)
            abort();
        free(list);
    }
    free(types);
    free(texts);
    free(e);
    return 0;
}
