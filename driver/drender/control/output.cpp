// The output sink of the rendering core and the PDEV's life.
#include "pdbase.h"
#include "pdmodule.h"
#include "control/xlpdev.h"

#include <string.h>

namespace {

BOOL SpoolWrite(XLPDEV *pdev, const BYTE *pb, DWORD cb)
{
    XLOUTPUT &s = pdev->rs.out;
    if (s.bAborted)
        return FALSE;
    while (cb) {
        DWORD written = 0;
        if (!s.pfnWrite || !s.pfnWrite(s.hPrinter, (LPVOID)pb, cb, &written) || written == 0 ||
            written > cb) {
            s.bAborted = TRUE;
            return FALSE;
        }
        pb += written;
        cb -= written;
    }
    return TRUE;
}

BOOL AppendCapture(XLCAPSTORE *st, const BYTE *pb, DWORD cb)
{
    if (cb > 0xFFFFFFFFu - st->cb)
        return FALSE;
    if (st->cb + cb > st->cbAlloc) {
        ULONGLONG want = (ULONGLONG)st->cbAlloc * 2;
        if (want < (ULONGLONG)st->cb + cb)
            want = (ULONGLONG)st->cb + cb;
        if (want < 4096)
            want = 4096;
        if (want > 0xFFFFFFFFu)
            want = 0xFFFFFFFFu;
        BYTE *pn = (BYTE *)XlAllocMem((ULONG)want, FALSE);
        if (!pn)
            return FALSE;
        if (st->cb)
            memcpy(pn, st->pb, st->cb);
        XlFreeMem(st->pb);
        st->pb = pn;
        st->cbAlloc = (DWORD)want;
    }
    memcpy(st->pb + st->cb, pb, cb);
    st->cb += cb;
    return TRUE;
}

// The encoder's sink writes through the job's byte sink.
BOOL SinkWrite(XLSINK *s, const void *pv, DWORD cb)
{
    return WriteOutputData(((XLOUTPUT *)s)->pdev, pv, cb);
}

const XLSINKOPS kOutputSinkOps = {SinkWrite};

}  // namespace

BOOL FlushOutputData(XLPDEV *pdev)
{
    XLOUTPUT &s = pdev->rs.out;
    if (!s.cbUsed)
        return !s.bAborted;
    DWORD n = s.cbUsed;
    s.cbUsed = 0;
    return SpoolWrite(pdev, s.pBuf, n);
}

BOOL WriteOutputData(XLPDEV *pdev, const void *pv, DWORD cb)
{
    if (cb == 0)
        return TRUE;
    if (!pdev || !pv)
        return FALSE;
    XLOUTPUT &s = pdev->rs.out;
    const BYTE *pb = (const BYTE *)pv;
    if (pdev->dwCapture && s.pCapture)
        return AppendCapture(s.pCapture, pb, cb);
    if (s.bDiscard) {
        s.cbSent += cb;
        return TRUE;
    }
    if (s.bAborted)
        return FALSE;
    if (cb > s.cbBuf - s.cbUsed) {
        if (!FlushOutputData(pdev))
            return FALSE;
        if (cb > s.cbBuf) {
            if (!SpoolWrite(pdev, pb, cb))
                return FALSE;
            s.cbSent += cb;
            return TRUE;
        }
    }
    memcpy(s.pBuf + s.cbUsed, pb, cb);
    s.cbUsed += cb;
    s.cbSent += cb;
    return TRUE;
}

XLPDEV *XL_AllocPdev(HANDLE hPrinter, PFN_XLSPOOLWRITE pfnWrite, DWORD cbSpool)
{
    XLPDEV *pdev = (XLPDEV *)XlAllocMem(sizeof(XLPDEV), TRUE);
    if (!pdev)
        return NULL;
    pdev->wSignature = XLPDEV_SIGNATURE;
    pdev->wSignature2 = XLPDEV_SIGNATURE;
    pdev->dwSize = XLPDEV_SIZE;
    XLOUTPUT &s = pdev->rs.out;
    static_assert(offsetof(XLOUTPUT, sink) == 0, "the sink comes first in its output");
    XlSinkInit(&s.sink, &kOutputSinkOps);
    s.pdev = pdev;
    s.hPrinter = hPrinter;
    s.pfnWrite = pfnWrite ? pfnWrite : WritePrinter;
    if (cbSpool) {
        s.pBuf = (BYTE *)XlAllocMem(cbSpool, FALSE);
        if (!s.pBuf) {
            XlFreeMem(pdev);
            return NULL;
        }
        s.cbBuf = cbSpool;
    }
    XL_EncInit(&pdev->rs.enc, &s.sink);
    // The JPEG encoder module lies beside this one (none when the path does
    // not fit).
    if (!BuildSiblingPath(PdModuleHandle(), WSTR("PDJPEGLB.DLL"), pdev->rs.enc.szJpegModule, MAX_PATH))
        pdev->rs.enc.szJpegModule[0] = 0;
    return pdev;
}

void XL_FreePdev(XLPDEV *pdev)
{
    if (!pdev)
        return;
    XL_EndCapture(pdev);
    XL_FreeRunState(pdev);
    XlFreeMem(pdev->rs.out.pBuf);
    XlFreeMem(pdev);
}

BOOL XL_IsValidPdev(const XLPDEV *pdev)
{
    return pdev && pdev->wSignature == XLPDEV_SIGNATURE && pdev->dwSize == XLPDEV_SIZE &&
           pdev->wSignature2 == XLPDEV_SIGNATURE;
}

BOOL XL_BeginCapture(XLPDEV *pdev)
{
    if (!pdev->rs.out.pCapture) {
        pdev->rs.out.pCapture = (XLCAPSTORE *)XlAllocMem(sizeof(XLCAPSTORE), TRUE);
        if (!pdev->rs.out.pCapture)
            return FALSE;
    }
    pdev->dwCapture = 1;
    return TRUE;
}

void XL_EndCapture(XLPDEV *pdev)
{
    pdev->dwCapture = 0;
    if (XLCAPSTORE *st = pdev->rs.out.pCapture) {
        XlFreeMem(st->pb);
        XlFreeMem(st);
        pdev->rs.out.pCapture = NULL;
    }
}
