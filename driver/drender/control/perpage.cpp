// The job's per-page list prepared for the "PerPageSet" lines of the job
// header: page texts (renumbered behind inserted tab sheets) and print
// types, with the tray, finishing and tab values of each entry.
#include "pdbase.h"
#include "control/perpage.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Copies byte by byte because the image's fields are not aligned: the print type, for one, lies at
// offset 66, which is no multiple of 4.
LONG ReadLong(const BYTE *pb)
{
    LONG v;
    memcpy(&v, pb, 4);
    return v;
}

SHORT ReadShort(const BYTE *pb)
{
    SHORT v;
    memcpy(&v, pb, 2);
    return v;
}

}  // namespace

void ReadPageListEntry(const BYTE *e, PAGELISTENTRY *pOut)
{
    memset(pOut, 0, sizeof *pOut);
    // Takes all 33 characters as they stand and adds no terminator.
    memcpy(pOut->szPageNumber, e + PERPAGEENTRY_PAGENUMBER, sizeof pOut->szPageNumber);
    pOut->nPrintType = ReadLong(e + PERPAGEENTRY_PRINTTYPE);
    WORD firstTabChar;
    memcpy(&firstTabChar, e + PERPAGEENTRY_TABTEXT, 2);
    // A tab sheet needs both the switch and some text: an entry with the switch on but an empty
    // text counts as an ordinary page.
    pOut->bTabSheet = ReadLong(e + PERPAGEENTRY_USETAB) != 0 && firstTabChar != 0;
}

// Works in two passes: the first turns the entries into texts and print types, the second joins
// these with the tray and finishing values of the byte image. The outputs are cleared first, so
// every early return leaves zero counts and no entries.
JOBPERPAGE *PrepareJobPerPageList(const BYTE *pList, BOOL bTabPaper, LONG *pnCount, LONG *pnNumberOfTab,
                                  PAGELISTENTRY **ppEntries)
{
    *pnCount = 0;
    *pnNumberOfTab = 0;
    if (ppEntries)
        *ppEntries = NULL;
    if (!pList)
        return NULL;
    LONG count = ReadLong(pList + PERPAGELIST_COUNT);
    const BYTE *entries;
    // Offset 38 is not aligned for a pointer, so its bytes are copied out and not read in place.
    memcpy(&entries, pList + PERPAGELIST_ENTRIES, sizeof entries);
    // Tested before the allocations, where a negative count cast to size_t would become a huge
    // one.
    if (count <= 0 || !entries)
        return NULL;
    // Entries past the limit are dropped, and the count handed back is the reduced one.
    if (count > JOBCMD_PERPAGE_MAX)
        count = JOBCMD_PERPAGE_MAX;

    JOBPERPAGE *out = (JOBPERPAGE *)calloc((size_t)count, sizeof(JOBPERPAGE));
    PAGELISTENTRY *view = (PAGELISTENTRY *)calloc((size_t)count, sizeof(PAGELISTENTRY));
    CHAR (*texts)[PAGETEXT_SLOT] = (CHAR (*)[PAGETEXT_SLOT])calloc((size_t)count, PAGETEXT_SLOT);
    LONG *types = (LONG *)calloc((size_t)count, sizeof(LONG));
    // One test serves all four blocks, as free accepts those that came back null.
    if (!out || !view || !texts || !types) {
        free(out);
        free(view);
        free(texts);
        free(types);
        return NULL;
    }
    for (LONG i = 0; i < count; i++)
        ReadPageListEntry(entries + (size_t)i * PERPAGEENTRY_SIZE, &view[i]);
    if (bTabPaper) {
        RenumberPageListTexts(view, count, texts, types);
    } else {
        for (LONG i = 0; i < count; i++) {
            PageTextToSlot(view[i].szPageNumber, 33, texts[i]);
            types[i] = view[i].nPrintType;
        }
    }
    for (LONG i = 0; i < count; i++) {
        const BYTE *e = entries + (size_t)i * PERPAGEENTRY_SIZE;
        JOBPERPAGE &j = out[i];
        // Taken from the prepared types, not from the image, since renumbering fills them in its
        // own way.
        j.nPrintType = types[i];
        j.nPaperSource = ReadLong(e + PERPAGEENTRY_PAPERSOURCE);
        j.fgUseTabPaper = ReadLong(e + PERPAGEENTRY_USETAB);
        // The 16 bits are kept, so a stored -1 becomes 65535.
        j.nStaple = (WORD)ReadShort(e + PERPAGEENTRY_STAPLE);
        j.nHolePunch = (WORD)ReadShort(e + PERPAGEENTRY_HOLEPUNCH);
        j.fgStapleEnd = ReadLong(e + PERPAGEENTRY_STAPLEEND);
        static_assert(sizeof j.szPages == PAGETEXT_SLOT, "the header's page text slot");
        memcpy(j.szPages, texts[i], PAGETEXT_SLOT);
    }
    // With ppEntries the array passes to the caller, who frees it; otherwise it was only needed
    // here.
    if (ppEntries)
        *ppEntries = view;
    else
        free(view);
    free(texts);
    free(types);
    *pnCount = count;
    *pnNumberOfTab = ReadLong(pList + PERPAGELIST_NUMBEROFTAB);
    return out;
}

JOBPERPAGE *PreparePdevPerPageList(const XLPDEV *pdev, LONG *pnCount, LONG *pnNumberOfTab,
                                   PAGELISTENTRY **ppEntries)
{
    *pnCount = 0;
    *pnNumberOfTab = 0;
    if (ppEntries)
        *ppEntries = NULL;
    if (!PdevOem(pdev)->CoverMFP.bUsePerPageSet || !pdev->pPerPageList)
        return NULL;
    // Without a feature set the tab paper argument is FALSE, so the texts are not renumbered.
    const FEATURESET *fs = pdev->pRun->pFeatureSet;
    return PrepareJobPerPageList(pdev->pPerPageList, fs && fs->caps.bPPS_TabPaper, pnCount, pnNumberOfTab, ppEntries);
}
