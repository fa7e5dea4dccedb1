// The drawing surface and the entries that frame a job: the band layout,
// the work memory with the output buffer and the halftone cells,
// DrvEnableSurface and DrvDisableSurface, and the document, page and band
// entry points.
#include "pdbase.h"
#include "control/ddihandlers.h"
#include "control/jobseq.h"
#include "control/xlcontrol.h"
#include "pdtext.h"

#include <string.h>

// Read row by row with bit 7 as the left column. A dot is set once the grey level reaches its
// threshold, and the thresholds run from 8 to 248, so levels below 8 give an empty cell and levels
// from 248 a full one.
const BYTE g_abThreshold8x8[64] = {
    248, 242, 200, 32,  12,  8,   72,  160,
    224, 232, 192, 40,  16,  24,  64,  168,
    176, 184, 144, 96,  48,  56,  104, 136,
    92,  84,  116, 132, 220, 212, 156, 124,
    12,  8,   76,  164, 248, 242, 204, 36,
    20,  28,  68,  172, 228, 236, 196, 44,
    52,  60,  108, 140, 180, 188, 148, 100,
    216, 208, 152, 120, 88,  80,  112, 128,
};

namespace {

// GDI calls the driver's drawing entries only for the operations named here, so each bit needs its
// matching Drv function.
const FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                            HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS |
                            HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL;
static_assert(kSurfaceHooks == 0x225FB, "the hooks of the surface");

// A zero divisor yields 0 instead of a fault; a + b - 1 must fit in 32 bits.
DWORD CeilDiv(DWORD a, DWORD b) { return b ? (a + b - 1) / b : 0; }
DWORD RoundUp4(DWORD v) { return (v + 3) & ~3u; }

// Row i of a 16-dot-wide cell, low byte first: the low byte holds the left eight dots whatever the
// machine's byte order.
void PutWord(BYTE *cell, int i, WORD w)
{
    cell[2 * i] = (BYTE)w;
    cell[2 * i + 1] = (BYTE)(w >> 8);
}

// i must be below cBands; nothing here checks it.
void SelectBand(XLPDEV *pdev, DWORD i)
{
    pdev->iBand = i;
    pdev->ptlBandOrigin.x = pdev->aBands[i].x;
    pdev->ptlBandOrigin.y = pdev->aBands[i].y;
}

// Erases the current band to white on an engine-bitmap surface.
void EraseBand(XLPDEV *pdev)
{
    if (pdev->nSurfaceKind != XLPDEV_SURFACE_BITMAP || !pdev->hsurf)
        return;
    if (SURFOBJ *so = EngLockSurface(pdev->hsurf)) {
        RECTL rc = pdev->bandLayout.rclErase;
        EngEraseSurface(so, &rc, 0xFFFFFF);
        EngUnlockSurface(so);
    }
}

// Sets the last error itself, so the entry points only have to return FALSE on null.
XLPDEV *CheckedPdev(SURFOBJ *pso)
{
    XLPDEV *pdev = PdevOfSurface(pso);
    if (!IsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return pdev;
}

// The first page of a document begins the job.
void BeginJobOnFirstPage(XLPDEV *pdev)
{
    // DrvStartPage has already counted the page, so the first one reads 1. The flag keeps a second
    // call on that page from beginning the job twice.
    if (pdev->anPageCount[0] == 1 && !(pdev->fJob & XLJOB_HEADER_WRITTEN)) {
        BeginJob(pdev);
        pdev->fJob |= XLJOB_HEADER_WRITTEN;
    }
}

}  // namespace

// The cell is 16 rows of 16 one-bit dots. It starts all clear, and an unknown kind leaves it so. g
// must be 0 to 255; T holds one threshold for kind 1, 256 bytes for kinds 2 and 4, and 64 for kind
// 3.
void BuildHalftoneCell(DWORD dwKind, const BYTE *T, DWORD g, BYTE cell[32])
{
    memset(cell, 0, 32);
    switch (dwKind) {
    case 1:
        if (g >= T[0])
            memset(cell, 0xFF, 32);
        break;
    case 2:
        // Level 255 is forced full because it would otherwise share the pattern of levels 248 to
        // 254.
        if (g == 255) {
            memset(cell, 0xFF, 32);
            break;
        }
        for (int i = 0; i < 8; i++) {
            // Eight levels share one 8-byte pattern: level 20 reads bytes 16 to 23. Multiplying by
            // 257 doubles the byte, 0x3C to 0x3C3C, and the second PutWord repeats the row eight
            // lines down.
            WORD w = (WORD)(T[(g & ~7u) + i] * 257);
            PutWord(cell, i, w);
            PutWord(cell, i + 8, w);
        }
        break;
    case 3:
        for (int i = 0; i < 8; i++) {
            BYTE b = 0xFF;
            // Starts full and clears the dots whose threshold lies above g. With the built-in
            // table's first row and g = 32, only columns 3, 4 and 5 stay set, giving 0x1C.
            for (int j = 0; j < 8; j++)
                if (g < T[8 * i + j])
                    b &= (BYTE)~(1u << (7 - j));
            PutWord(cell, i, (WORD)(b * 257));
            PutWord(cell, i + 8, (WORD)(b * 257));
        }
        break;
    case 4:
        for (int i = 0; i < 16; i++) {
            WORD w = 0xFFFF;
            // Columns 0 to 7 map to bits 7 to 0 and columns 8 to 15 to bits 15 to 8, which
            // PutWord's low-byte-first order turns into dots running left to right.
            for (int j = 0; j < 16; j++)
                if (g < T[16 * i + j])
                    w &= (WORD)~(1u << (j < 8 ? 7 - j : 23 - j));
            PutWord(cell, i, w);
        }
        break;
    default:
        break;
    }
}

// n is a request, not the result: the band size is rounded first and the count then derived from
// it. Horizontal bands split the height, the others the width. A height of 7016 with n = 3 gives
// bands of 2339, 2339 and 2338 lines.
void LayOutBands(XLPDEV *pdev, DWORD n)
{
    XLBANDLAYOUT &L = pdev->bandLayout;
    // DrvEnableSurface may call this repeatedly with a growing n, so nothing of the previous
    // attempt may remain.
    memset(&L, 0, sizeof L);
    memset(pdev->aBands, 0, sizeof pdev->aBands);
    if (n == 0)
        n = 1;
    const DWORD W = pdev->geomSheet.cxPrintableDots > 0 ? (DWORD)pdev->geomSheet.cxPrintableDots : 0;
    const DWORD H = pdev->geomSheet.cyPrintableDots > 0 ? (DWORD)pdev->geomSheet.cyPrintableDots : 0;
    const DWORD flags = (DWORD)pdev->anBandParams[4];
    const bool horizontal = (flags & XLBAND_HORIZONTAL) != 0;
    L.cxPage = W;
    L.cyPage = H;
    DWORD count;
    if (horizontal) {
        L.cxBand = W;
        L.cyBand = CeilDiv(H, n);
        L.cbStride = RoundUp4(W * 3);
        count = L.cyBand ? CeilDiv(H, L.cyBand) : 1;
    } else {
        // The stride is rounded up to 4 bytes, then cut down to whole 3-byte pixels, so the count
        // can exceed n: a width of 1000 with n = 3 gives a stride of 1000, bands of 333 dots and a
        // fourth band 1 dot wide.
        L.cbStride = RoundUp4(CeilDiv(3 * W, n));
        L.cxBand = L.cbStride / 3;
        L.cyBand = H;
        count = L.cxBand ? CeilDiv(W, L.cxBand) : 1;
    }
    if (count < 1)
        count = 1;
    if (count > XLBAND_MAX)
        count = XLBAND_MAX;
    L.rclErase.left = 0;
    L.rclErase.top = 0;
    L.rclErase.right = (LONG)(L.cbStride / 3);
    L.rclErase.bottom = (LONG)L.cyBand;
    for (DWORD i = 0; i < count; i++) {
        XLBAND &b = pdev->aBands[i];
        b.cxAlloc = b.cxUsed = L.cxBand;
        b.cyAlloc = b.cyUsed = L.cyBand;
        b.cbStride = L.cbStride;
        b.dwFlags = XLBAND_DRAWN;
        if (horizontal) {
            b.x = 0;
            b.y = (LONG)(i * L.cyBand);
            if (i == count - 1)
                b.cyUsed = H - i * L.cyBand;
        } else {
            // Left to right for flags 18, right to left otherwise.
            DWORD k = flags == XLBAND_LANDSCAPE_270 ? i : count - 1 - i;
            b.x = (LONG)(k * L.cxBand);
            b.y = 0;
            // The remainder lies at the right edge of the page, which is the last band when going
            // left to right but band 0 when going right to left.
            if (k == count - 1)
                b.cxUsed = W - k * L.cxBand;
        }
    }
    pdev->cBands = count;
    // The closing band repeats the position and size of band 0 and counts in cBands, so
    // DrvNextBand selects it before it ends the page: 4 bands become 5.
    if (pdev->dwImageFlags & XLIMG_CLOSING_BAND) {
        pdev->aBands[count] = pdev->aBands[0];
        pdev->aBands[count].dwFlags = XLBAND_CLOSING;
        pdev->cBands = count + 1;
    }
}

// One zeroed block is carved into the regions, so only pBlock is ever freed. A block already there
// is kept as it is.
BOOL AllocWorkMemory(XLPDEV *pdev)
{
    XLWORKMEM &w = pdev->work;
    if (w.pBlock)
        return TRUE;
    DWORD sizes[XLWORK_REGIONS] = {0};
    sizes[XLWORK_HTCELLS_A] = XLWORK_HTCELLS_SIZE;
    sizes[XLWORK_HTCELLS_B] = XLWORK_HTCELLS_SIZE;
    sizes[XLWORK_ENCODER] = XLWORK_ENCODER_SIZE;
    // Rounds the threshold plus 1024 up to a multiple of 65536, leaving at least 1 KB beyond the
    // capacity set below: a threshold of 65536 gives 131072.
    sizes[XLWORK_OUTPUT] = ((pdev->cbOutThreshold + 66559u) / 65536u) * 65536u;
    SIZE_T total = 0;
    for (DWORD s : sizes)
        total += s;
    BYTE *p = (BYTE *)GlobalAlloc(GPTR, total);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    w.pBlock = p;
    for (int i = 0; i < XLWORK_REGIONS; i++) {
        w.apRegion[i] = sizes[i] ? p : NULL;
        w.acbRegion[i] = sizes[i];
        p += sizes[i];
    }
    w.cbOutCapacity = pdev->cbOutThreshold;
    w.cbOutPending = 0;
    // 256 halftone cells of the first halftone table in both cell regions.
    for (DWORD g = 0; g < 256; g++) {
        BuildHalftoneCell(pdev->htCells1.dwKind, pdev->htCells1.abTable, g, w.apRegion[XLWORK_HTCELLS_A] + 32 * g);
        memcpy(w.apRegion[XLWORK_HTCELLS_B] + 32 * g, w.apRegion[XLWORK_HTCELLS_A] + 32 * g, 32);
    }
    return TRUE;
}

void FreeWorkMemory(XLPDEV *pdev)
{
    XLWORKMEM &w = pdev->work;
    if (w.pBlock)
        GlobalFree(w.pBlock);
    // Clearing the record lets this be called again without a double free, and makes the next
    // AllocWorkMemory allocate afresh.
    memset(&w, 0, sizeof w);
}

// ---- surface ----------------------------------------------------------------------

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev)
{
    XLPDEV *pdev = (XLPDEV *)dhpdev;
    if (!IsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // On a later failure only a surface made by this call is deleted.
    bool created = false;
    if (!pdev->hsurf) {
        LONG lo = pdev->anBandParams[0] > 1 ? pdev->anBandParams[0] : 1;
        LONG hi = pdev->anBandParams[1] < XLBAND_MAX ? pdev->anBandParams[1] : XLBAND_MAX;
        LONG n = lo;
        for (; n <= hi; n++) {
            LayOutBands(pdev, (DWORD)n);
            SIZEL size = {(LONG)pdev->bandLayout.cxBand, (LONG)pdev->bandLayout.cyBand};
            HSURF h = NULL;
            // Any other colour kind leaves h null on every pass, so the call fails after the loop.
            if (pdev->nColorKind == XLPDEV_COLOR_RGB || pdev->nColorKind == 3) {
                if (pdev->nSurfaceKind == XLPDEV_SURFACE_DEVICE)
                    h = EngCreateDeviceSurface((DHSURF)pdev, size, BMF_24BPP);
                else if (pdev->nSurfaceKind == XLPDEV_SURFACE_BITMAP)
                    h = (HSURF)EngCreateBitmap(size, (LONG)pdev->bandLayout.cbStride, BMF_24BPP, BMF_TOPDOWN, NULL);
            }
            if (h) {
                pdev->hsurf = h;
                break;
            }
        }
        if (!pdev->hsurf) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        created = true;
        if (!EngAssociateSurface(pdev->hsurf, pdev->hdev, kSurfaceHooks)) {
            EngDeleteSurface(pdev->hsurf);
            pdev->hsurf = NULL;
            SetLastError(ERROR_INVALID_PARAMETER);
            return NULL;
        }
        // Bit 0 of parameter 5 forces banding even when a single band covers the page.
        if (n != 1 || (pdev->anBandParams[5] & 1)) {
            if (!EngMarkBandingSurface(pdev->hsurf)) {
                EngDeleteSurface(pdev->hsurf);
                pdev->hsurf = NULL;
                SetLastError(ERROR_INVALID_PARAMETER);
                return NULL;
            }
            // This flag decides who drives a page: DrvStartBanding and DrvNextBand when set,
            // DrvStartPage and DrvSendPage when clear.
            pdev->bBanding = 1;
        } else {
            pdev->bBanding = 0;
        }
        pdev->dwSurfColorKind = pdev->nColorKind;
        pdev->sizlSurface.cx = (LONG)pdev->bandLayout.cxBand;
        pdev->sizlSurface.cy = (LONG)pdev->bandLayout.cyBand;
        pdev->lSurfStride = (LONG)pdev->bandLayout.cbStride;
    }
    if (!AllocWorkMemory(pdev) || !ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_SURFACE_ENABLED)) {
        if (created) {
            EngDeleteSurface(pdev->hsurf);
            pdev->hsurf = NULL;
        }
        FreeWorkMemory(pdev);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    return pdev->hsurf;
}

VOID APIENTRY DrvDisableSurface(DHPDEV dhpdev)
{
    XLPDEV *pdev = (XLPDEV *)dhpdev;
    if (!IsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    if (pdev->hsurf) {
        EngDeleteSurface(pdev->hsurf);
        pdev->hsurf = NULL;
    }
    FreeWorkMemory(pdev);
    ResetPDEVEvent(pdev, pdev->pSettings, XLEVENT_SURFACE_DISABLED);
}

// ---- document, page and band ------------------------------------------------------

BOOL APIENTRY DrvStartDoc(SURFOBJ *pso, LPWSTR pwszDocName, DWORD dwJobId)
{
    XLPDEV *pdev = CheckedPdev(pso);
    if (!pdev)
        return FALSE;
    // A null name leaves the earlier one in place; a name is cut at its first line feed.
    if (pwszDocName) {
        PdCopyText(pdev->szDocName, 260, pwszDocName);
        for (WCHAR *p = pdev->szDocName; *p; ++p)
            if (*p == '\n') {
                *p = 0;
                break;
            }
    }
    // Only a nonzero id replaces the kept one, which DrvEndDoc falls back on when nJobId is 0.
    if (dwJobId)
        pdev->nJobIdKept = dwJobId;
    pdev->nJobId = dwJobId;
    return TRUE;
}

BOOL APIENTRY DrvEndDoc(SURFOBJ *pso, FLONG fl)
{
    XLPDEV *pdev = CheckedPdev(pso);
    if (!pdev)
        return FALSE;
    // Set before FinishJob and the flush, because an aborted job must write nothing more to the
    // spooler.
    if (fl & ED_ABORTDOC)
        pdev->fJob |= XLJOB_ABORTED;
    const bool abortedByCaller = (fl & ED_ABORTDOC) != 0;
    XLJOBSTATE &job = pdev->pRun->job;
    // Settled before FailJob runs, which needs the id to cancel the spooler's job.
    if (!job.dwSpoolJobId)
        job.dwSpoolJobId = pdev->nJobId ? pdev->nJobId : pdev->nJobIdKept;
    pdev->nJobIdKept = 0;
    pdev->bSessionStarted = 0;
    bool failed = job.bJobFailed != 0;
    if (pdev->fJob & XLJOB_HEADER_WRITTEN) {
        // The call stands left of the || so that the job is finished even when it has already
        // failed; the flush below is written the same way.
        failed = !FinishJob(pdev) || failed;
        pdev->fJob &= ~(DWORD)XLJOB_HEADER_WRITTEN;
    }
    failed = !FlushSpoolData(pdev) || failed;
    // A form file the job wrote nothing into (it had no page, or failed)
    // is closed: the form keeps its header alone.
    if (pdev->hFormFile != -1 && pdev->hFormFile != 0) {
        CloseHandle((HANDLE)(ULONG_PTR)pdev->hFormFile);
        pdev->hFormFile = -1;
    }
    // A job that could not be stored or written is reported, and the
    // spooler's job is cancelled, so that no page vanishes silently.
    if (failed && !abortedByCaller)
        FailJob(pdev);
    job.bJobFailed = 0;
    job.dwSpoolJobId = 0;
    pdev->anPageCount[0] = pdev->anPageCount[1] = 0;
    pdev->fJob = 0;
    pdev->nCellCount = 0;
    pdev->bPageOpen = 0;
    // The next document's start gives its own values.
    pdev->pRun->fFromCore = 0;
    // The next job starts with a sink that has no error.
    XlSinkClearError(&pdev->pRun->out.sink);
    if (failed && !abortedByCaller) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    return TRUE;
}

BOOL APIENTRY DrvStartPage(SURFOBJ *pso)
{
    XLPDEV *pdev = CheckedPdev(pso);
    if (!pdev)
        return FALSE;
    for (DWORD &c : pdev->anPageCount)
        ++c;
    // With banding the page is counted here, but it is begun in DrvNextBand.
    if (pdev->bBanding)
        return TRUE;
    BeginJobOnFirstPage(pdev);
    StartSequencedPage(pdev);
    SelectBand(pdev, 0);
    EraseBand(pdev);
    return !pdev->pRun->job.bJobFailed;
}

BOOL APIENTRY DrvSendPage(SURFOBJ *pso)
{
    XLPDEV *pdev = CheckedPdev(pso);
    if (!pdev)
        return FALSE;
    // With banding DrvNextBand has already ended and flushed the page.
    if (pdev->bBanding)
        return TRUE;
    EraseBand(pdev);
    EndSequencedPage(pdev);
    FlushSpoolData(pdev);
    return !pdev->pRun->job.bJobFailed;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ *pso, POINTL *pptl)
{
    XLPDEV *pdev = CheckedPdev(pso);
    if (!pdev)
        return FALSE;
    SelectBand(pdev, 0);
    if (pptl)
        *pptl = pdev->ptlBandOrigin;
    EraseBand(pdev);
    return TRUE;
}

BOOL APIENTRY DrvNextBand(SURFOBJ *pso, POINTL *pptl)
{
    XLPDEV *pdev = CheckedPdev(pso);
    if (!pdev)
        return FALSE;
    // The call that finishes band 0 opens the page. With a single band the same call also ends it
    // below.
    if (pdev->iBand == 0) {
        BeginJobOnFirstPage(pdev);
        StartSequencedPage(pdev);
    }
    EraseBand(pdev);
    DWORD next = pdev->iBand + 1;
    if (next >= pdev->cBands) {
        EndSequencedPage(pdev);
        FlushSpoolData(pdev);
        // An origin of (-1, -1) tells GDI that the page has no further band. A failed job is not
        // reported here but by DrvEndDoc.
        if (pptl)
            pptl->x = pptl->y = -1;
        return TRUE;
    }
    SelectBand(pdev, next);
    if (pptl)
        *pptl = pdev->ptlBandOrigin;
    return TRUE;
}
