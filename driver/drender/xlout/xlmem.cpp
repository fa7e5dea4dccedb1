// Memory of the rendering core: fixed global blocks. (A file of its own, so
// that a test program can put an allocator that fails in its place.)
#include "xlsink.h"

void *XlAllocMem(SIZE_T cb, BOOL bZero)
{
    return (void *)GlobalAlloc(bZero ? GPTR : GMEM_FIXED, cb ? cb : 1);
}

void XlFreeMem(void *pv)
{
    if (pv)
        GlobalFree((HGLOBAL)pv);
}
