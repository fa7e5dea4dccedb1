// The encoder's byte sink: the first error is kept and stops the output.
#include "xlsink.h"

void XlSinkInit(XLSINK *s, const XLSINKOPS *pOps)
{
    s->pOps = pOps;
    s->dwError = XLERR_NONE;
}

BOOL XlSinkWrite(XLSINK *s, const void *pv, DWORD cb)
{
    if (s->dwError != XLERR_NONE)
        return FALSE;
    if (cb == 0)
        return TRUE;
    // A null buffer or a sink without a write operation counts as a failed write and is kept as
    // XLERR_WRITE. An empty write on a sink without an error has already succeeded above, whatever
    // pv is.
    if (!pv || !s->pOps || !s->pOps->pfnWrite || !s->pOps->pfnWrite(s, pv, cb)) {
        s->dwError = XLERR_WRITE;
        return FALSE;
    }
    return TRUE;
}

void XlSinkFail(XLSINK *s, XLERROR reason)
{
    if (s->dwError == XLERR_NONE)
        s->dwError = reason;
}

XLERROR XlSinkError(const XLSINK *s)
{
    return (XLERROR)s->dwError;
}

void XlSinkClearError(XLSINK *s)
{
    s->dwError = XLERR_NONE;
}
