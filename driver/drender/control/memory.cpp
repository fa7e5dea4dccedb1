// Memory of the rendering core: fixed global blocks.
#include "pdbase.h"
#include "xlout/xlout.h"

void *XlAllocMem(SIZE_T cb, BOOL bZero)
{
    return (void *)GlobalAlloc(bZero ? GPTR : GMEM_FIXED, cb ? cb : 1);
}

void XlFreeMem(void *pv)
{
    if (pv)
        GlobalFree((HGLOBAL)pv);
}
