// The per-page list's memory.
#include "pdbase.h"
#include "devmode/perpage.h"

void FreePerPageList(PERPAGELIST *pList)
{
    if (!pList)
        return;
    if (pList->pEntries)
        GlobalFree(pList->pEntries);
    GlobalFree(pList);
}
