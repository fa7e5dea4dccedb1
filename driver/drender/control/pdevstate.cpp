// The job's settings in the PDEV, its resets, and the page sequencer's
// answers that the encoder asks for.
#include "pdbase.h"
#include "control/xlpdev.h"
#include "xlout/xlout.h"

#include <string.h>

void XL_SetJobValues(XLPDEV *pdev, const XLJOBVALUES *pjv)
{
    pdev->rs.job = *pjv;
}

void XL_SetDescValues(XLPDEV *pdev, const XLDESCVALUES *pdv)
{
    pdev->rs.desc = *pdv;
}

void XL_PdevEventReset(XLPDEV *pdev)
{
    XLRUNSTATE &rs = pdev->rs;
    XL_ResetGSCacheForPdev(&rs.gs);
    FreeClipPathCopy(pdev);

    // The image compression from the private settings: 0 none, 2 run-length,
    // 3 delta row, 4 JPEG; anything else -1, which the image writer takes as
    // run-length. Only JPEG has a sampling code and a quality.
    switch (rs.job.nCompressMode) {
    case 0: rs.nCompressMethod = 0; break;
    case 2: rs.nCompressMethod = 1; break;
    case 3: rs.nCompressMethod = 3; break;
    case 4: rs.nCompressMethod = 2; break;
    default: rs.nCompressMethod = -1; break;
    }
    if (rs.nCompressMethod == 2) {
        LONG s = rs.job.nJpegSamplingRate;
        rs.nJpegSampling = s == 0 ? 2 : (s == 1 ? 1 : 0);
        rs.nJpegQuality = rs.job.nJpegCompressRatio;
    } else {
        rs.nJpegSampling = 0;
        rs.nJpegQuality = 0;
    }
}

void XL_GraphicsStateReset(XLPDEV *pdev)
{
    XL_ResetGSCacheForPage(&pdev->rs.gs, GetNupLayout(&pdev->rs.job) != 0);
}

void XL_FreeRunState(XLPDEV *pdev)
{
    XL_FreeGSCache(&pdev->rs.gs);
    FreeClipPathCopy(pdev);
}

void SavePageSettings(XLPDEV *pdev, PAGESNAPSHOT *ps)
{
    // The page settings of the job as the sequencer last took them.
    memset(ps, 0, sizeof(*ps));
    const XLJOBVALUES &j = pdev->rs.job;
    ps->nPaperSize = j.nPaperSize;
    ps->nOrientation = j.nOrientation;
    ps->nDuplex = j.nDuplex;
    ps->nBinding = j.nBinding;
    ps->nDefaultSource = j.nDefaultSource;
    ps->nMediaType = j.nMediaType;
    ps->bRotate180 = j.bRotate180;
    ps->cxPaper = pdev->rs.geomDoc.cxPaper;
    ps->cyPaper = pdev->rs.geomDoc.cyPaper;
}

const OPTIONITEM *XL_FindOptionRow(const OPTIONITEM *rows, LONG id)
{
    const BYTE *p = (const BYTE *)rows;
    while (p) {
        const OPTIONITEM *r = (const OPTIONITEM *)p;
        if (!r->szKeyword[0])
            break;
        if (r->nId == id)
            return r;
        if (r->cbSize < sizeof(OPTIONITEM))
            break;
        p += r->cbSize;
    }
    return NULL;
}

void XL_LoadJobValues(XLJOBVALUES *pjv, const OEMDEV *pOem)
{
    memset(pjv, 0, sizeof(*pjv));
    pjv->nColorMode = pOem->nColorMode;
    pjv->bStopBlankPaper = pOem->bStopBlankPaper;
    pjv->bScaleAuto = pOem->bScaleAuto;
    pjv->nScale = pOem->nScale;
    pjv->bNup = pOem->bNup;
    pjv->nNup = pOem->nNup;
    pjv->nDuplex = pOem->nDuplex;
    pjv->nOrientation = pOem->nOrientation;
    pjv->nBinding = pOem->nBinding;
    pjv->nOutPaperSize = pOem->nOutPaperSize;
    pjv->nPaperSize = pOem->nPaperSize;
    pjv->nFontDownLoad = pOem->nFontDownLoad;
    pjv->bUsePerPageSet = pOem->CoverMFP.bUsePerPageSet;
    pjv->nPaperType2Auto = pOem->PTInfoAuto.nPaperType2;
    for (int i = 0; i < 10; ++i)
        pjv->nPaperType2Each[i] = pOem->PTInfoEach[i].nPaperType2;
    pjv->nDefaultSource = pOem->nDefaultSource;
    pjv->nMediaType = pOem->nMediaType;
    pjv->bRotate180 = pOem->bRotate180;
    pjv->nCompressMode = pOem->nCompressMode;
    pjv->nJpegSamplingRate = pOem->nJpegSamplingRate;
    pjv->nJpegCompressRatio = pOem->nJpegCompressRatio;
}

void XL_LoadDescRows(XLDESCVALUES *pdv, const FEATURESET *pfs)
{
    pdv->pInTray = (const OPTIONITEM *)pfs->pInTray;
    pdv->pMediaType = (const OPTIONITEM *)pfs->pMediaType;
    pdv->pOutPaperSize = (const OPTIONITEM *)pfs->pOutPaperSize;
    pdv->pPaperSize = pfs->pPaperSize;
    pdv->bMediaTypeDetail = pfs->caps.bMediaTypeDetail;
    pdv->bBookletByDriver = pfs->caps.bBookletPrint;
}

// The output paper: the job's output paper row, or the page's own paper when
// the output follows the input paper (356, 357, 358).
void GetPagePaperKey(XLPDEV *pdev, const PAGESNAPSHOT *ps, const CHAR **ppszKeyword, WORD *pwPaperId)
{
    const XLDESCVALUES &d = pdev->rs.desc;
    LONG out = pdev->rs.job.nOutPaperSize;
    const OPTIONITEM *row = NULL;
    LONG id = ps->nPaperSize;
    if (out != 356 && out != 357 && out != 358 && out != 0) {
        row = XL_FindOptionRow(d.pOutPaperSize, out);
        if (row)
            id = out;
    }
    if (!row)
        row = XL_FindOptionRow((const OPTIONITEM *)d.pPaperSize, ps->nPaperSize);
    if (!row)
        row = XL_FindOptionRow(d.pOutPaperSize, ps->nPaperSize);
    *ppszKeyword = row ? row->szKeyword : NULL;
    *pwPaperId = (WORD)id;
}

BOOL IsPageLongEdgeBinding(LONG nOrientation, const PAGESNAPSHOT *ps)
{
    // Binding codes: 0-3 and 12 long edge, 4-7 and 13 short edge, 14 automatic
    // (long edge); left and right (15, 16) lie on the long edge of a portrait
    // page, top (17) on the long edge of a landscape page.
    LONG b = ps->nBinding;
    if ((b >= 0 && b <= 3) || b == 12 || b == 14)
        return TRUE;
    if (b == 15 || b == 16)
        return nOrientation != 2;
    if (b == 17)
        return nOrientation == 2;
    return FALSE;
}

LONG GetNupLayout(const XLJOBVALUES *pjv)
{
    if (!pjv->bNup)
        return 0;
    if (pjv->nNup == 7 || pjv->nNup == 8 || pjv->nNup == 9)
        return 0;
    return pjv->nNup;
}

BOOL GetFeatureSetFlag(const XLPDEV *pdev, int selector)
{
    return selector == 0 ? (pdev->rs.desc.bBookletByDriver != 0) : FALSE;
}

BOOL IsDriverBooklet(const XLPDEV *pdev)
{
    return pdev->rs.job.nDuplex == 3 && GetFeatureSetFlag(pdev, 0);
}

LONG CalcFitOutputZoom(const XLPDEV *pdev)
{
    LONG z = pdev->rs.desc.nFitZoom;
    return z > 0 ? z : 100;
}

void GetPageGeometry(const XLPDEV *pdev, PAGEGEOMETRY *pg)
{
    *pg = pdev->rs.desc.geomOut;
}

BOOL GetOutPaperExtentMargin(const XLPDEV *pdev, SIZEL *psiz)
{
    if (!pdev->rs.desc.bOutPaperKnown)
        return FALSE;
    *psiz = pdev->rs.desc.sizOutPaper;
    return TRUE;
}

BOOL IsOutPaperSameAsDoc(const XLPDEV *pdev)
{
    return pdev->rs.desc.bOutPaperSameAsDoc != 0;
}
