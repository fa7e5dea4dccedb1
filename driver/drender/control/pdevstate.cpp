// The job's settings in the PDEV and what the encoder is told of them, the
// resets, and the page sequencer's helpers.
#include "pdbase.h"
#include "control/xlpdev.h"
#include "jpegparam.h"
#include "xlout/xltext.h"

#include <string.h>

// Stores the job values and passes on at once only the grey and blank-paper switches and the page
// clip. The compression settings reach the encoder at the next XL_PdevEventReset, so a change to
// them has no effect on it before then.
void XL_SetJobValues(XLPDEV *pdev, const XLJOBVALUES *pjv)
{
    pdev->rs.job = *pjv;
    pdev->rs.enc.bGreyOutput = pjv->nColorMode == OEMDEV_COLOR_GREY;
    pdev->rs.enc.bStopBlankPaper = pjv->bStopBlankPaper != 0;
    XL_UpdatePageClip(pdev);
}

// The structure is copied, but its option tables are copied as pointers, so the tables must
// outlive their use through the PDEV.
void XL_SetDescValues(XLPDEV *pdev, const XLDESCVALUES *pdv)
{
    pdev->rs.desc = *pdv;
    XL_UpdatePageClip(pdev);
}

// Returns the encoder to its starting state and works out the compression from the stored job
// values, so XL_SetJobValues has to come first.
void XL_PdevEventReset(XLPDEV *pdev)
{
    XLRUNSTATE &rs = pdev->rs;
    XLENC &enc = rs.enc;
    XL_ResetGSCacheForPdev(&enc.gs);
    FreeClipPathCopy(&enc);

    // The image compression from the private settings; any other setting
    // is -1, which the image writer takes as run-length. Only JPEG has a
    // sampling and a quality.
    switch (rs.job.nCompressMode) {
    case OEMDEV_COMPRESS_NONE: enc.nCompressMethod = eNoCompression; break;
    case OEMDEV_COMPRESS_RUNLENGTH: enc.nCompressMethod = eRLECompression; break;
    case OEMDEV_COMPRESS_DELTAROW: enc.nCompressMethod = eDeltaRowCompression; break;
    case OEMDEV_COMPRESS_JPEG: enc.nCompressMethod = eJPEGCompression; break;
    default: enc.nCompressMethod = -1; break;
    }
    if (enc.nCompressMethod == eJPEGCompression) {
        switch (rs.job.nJpegSamplingRate) {
        case OEMDEV_JPEGRATE_FINE: enc.nJpegSampling = JPEG_SAMPLING_444; break;
        case OEMDEV_JPEGRATE_MEDIUM: enc.nJpegSampling = JPEG_SAMPLING_422; break;
        default: enc.nJpegSampling = JPEG_SAMPLING_420; break;
        }
        enc.nJpegQuality = rs.job.nJpegCompressRatio;
    } else {
        // Clears what an earlier reset with JPEG may have left.
        enc.nJpegSampling = 0;
        enc.nJpegQuality = 0;
    }
    XL_UpdatePageClip(pdev);
}

void XL_GraphicsStateReset(XLPDEV *pdev)
{
    // GetNupLayout gives 0 for poster printing as well as for N-up switched off, so both take the
    // same kind of page reset.
    XL_ResetGSCacheForPage(&pdev->rs.enc.gs, GetNupLayout(&pdev->rs.job) != 0);
    // Bitmap soft fonts do not outlive the graphics state.
    if (pdev->rs.job.nFontDownLoad == 2)
        RemoveAllSoftFonts(&pdev->rs.enc);
}

// Releases what the encoder holds; the PDEV itself is left to the caller.
void XL_FreeRunState(XLPDEV *pdev)
{
    XL_EncFree(&pdev->rs.enc);
}

// Fills only the settings held in the job values; the rest of the snapshot stays 0 from the
// clearing. The paper's extent comes from the document geometry, since the job values are loaded
// with the paper's id but not its size.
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

// Walks a table whose rows may be longer than OPTIONITEM, stepping by the size each row states.
// The first row with the id wins; a null table, or one without the id, gives null.
const OPTIONITEM *XL_FindOptionRow(const OPTIONITEM *rows, LONG id)
{
    const BYTE *p = (const BYTE *)rows;
    while (p) {
        const OPTIONITEM *r = (const OPTIONITEM *)p;
        // An empty keyword marks the end. It is tested before the id, so an end row with id 0 is
        // not returned for a search for 0.
        if (!r->szKeyword[0])
            break;
        if (r->nId == id)
            return r;
        // A row that states less than the basic size ends the walk; with a size of 0 the loop
        // would otherwise stay on the same row for good.
        if (r->cbSize < sizeof(OPTIONITEM))
            break;
        p += r->cbSize;
    }
    return NULL;
}

// Takes the values the run state needs out of the full private settings. The structure is cleared
// first, so a member without a line here reads as 0.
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
    for (int i = 0; i < OEMDEV_TRAYS; ++i)
        pjv->nPaperType2Each[i] = pOem->PTInfoEach[i].nPaperType2;
    pjv->nDefaultSource = pOem->nDefaultSource;
    pjv->nMediaType = pOem->nMediaType;
    pjv->bRotate180 = pOem->bRotate180;
    pjv->nCompressMode = pOem->nCompressMode;
    pjv->nJpegSamplingRate = pOem->nJpegSamplingRate;
    pjv->nJpegCompressRatio = pOem->nJpegCompressRatio;
}

// Sets only the table pointers and two flags and, unlike XL_LoadJobValues, clears nothing first,
// so the other members keep what the caller put there. The tables stay the property of the feature
// set.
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
// the output follows the input paper.
void GetPagePaperKey(XLPDEV *pdev, const PAGESNAPSHOT *ps, const CHAR **ppszKeyword, WORD *pwPaperId)
{
    const XLDESCVALUES &d = pdev->rs.desc;
    LONG out = pdev->rs.job.nOutPaperSize;
    const OPTIONITEM *row = NULL;
    // The id starts as the page's own paper and changes only when the output row is found, so an
    // output code missing from the table falls back to the page's paper.
    LONG id = ps->nPaperSize;
    // These codes and 0 name no paper of their own, so the lookup goes straight to the page's
    // paper.
    if (out != OEMDEV_OUTSIZE_SAME1 && out != OEMDEV_OUTSIZE_SAME2 && out != OEMDEV_OUTSIZE_DOUBLE &&
        out != 0) {
        row = XL_FindOptionRow(d.pOutPaperSize, out);
        if (row)
            id = out;
    }
    if (!row)
        row = XL_FindOptionRow((const OPTIONITEM *)d.pPaperSize, ps->nPaperSize);
    // Last try, in the output table. With output 0 and page paper 9, the paper table is searched
    // for 9, then this one; if both lack it, the keyword is null but the id is still 9.
    if (!row)
        row = XL_FindOptionRow(d.pOutPaperSize, ps->nPaperSize);
    *ppszKeyword = row ? row->szKeyword : NULL;
    *pwPaperId = (WORD)id;
}

// Judges by the orientation passed in, not by the one in the snapshot, so a caller can ask about a
// page turned differently.
BOOL IsPageLongEdgeBinding(LONG nOrientation, const PAGESNAPSHOT *ps)
{
    // The long-edge codes and the automatic binding lie on the long edge;
    // left and right lie on the long edge of a portrait page, top on the
    // long edge of a landscape page.
    LONG b = ps->nBinding;
    // The range test relies on the long-edge codes from left to bottom having consecutive values.
    if ((b >= OEMDEV_BIND_LONG_LEFT && b <= OEMDEV_BIND_LONG_BOTTOM) || b == OEMDEV_BIND_LONG ||
        b == OEMDEV_BIND_AUTO)
        return TRUE;
    if (b == OEMDEV_BIND_LEFT || b == OEMDEV_BIND_RIGHT)
        return nOrientation != OEMDEV_ORIENT_LANDSCAPE;
    if (b == OEMDEV_BIND_TOP)
        return nOrientation == OEMDEV_ORIENT_LANDSCAPE;
    // Any other code counts as not on the long edge.
    return FALSE;
}

// Gives the layout code, or 0 when N-up is off or the code lies in the poster range, ends
// included. Callers can thus take any value other than 0 as N-up.
LONG GetNupLayout(const XLJOBVALUES *pjv)
{
    if (!pjv->bNup)
        return 0;
    if (pjv->nNup >= OEMDEV_NUP_POSTER_FIRST && pjv->nNup <= OEMDEV_NUP_POSTER_LAST)
        return 0;
    return pjv->nNup;
}

// Selector 0 is the booklet flag; any other selector gives FALSE.
BOOL GetFeatureSetFlag(const XLPDEV *pdev, int selector)
{
    return selector == 0 ? (pdev->rs.desc.bBookletByDriver != 0) : FALSE;
}

// Both are needed: the job asks for a booklet and the description leaves composing it to the
// driver.
BOOL IsDriverBooklet(const XLPDEV *pdev)
{
    return pdev->rs.job.nDuplex == OEMDEV_DUPLEX_BOOKLET && GetFeatureSetFlag(pdev, 0);
}

LONG CalcFitOutputZoom(const XLPDEV *pdev)
{
    LONG z = pdev->rs.desc.nFitZoom;
    // A zoom of 0 or less counts as not set and becomes 100, while 71 stays 71.
    return z > 0 ? z : 100;
}

void GetPageGeometry(const XLPDEV *pdev, PAGEGEOMETRY *pg)
{
    *pg = pdev->rs.desc.geomOut;
}

BOOL GetOutPaperExtentMargin(const XLPDEV *pdev, SIZEL *psiz)
{
    // On FALSE the caller's size is left untouched, so it must not be read without testing the
    // result.
    if (!pdev->rs.desc.bOutPaperKnown)
        return FALSE;
    *psiz = pdev->rs.desc.sizOutPaper;
    return TRUE;
}

BOOL IsOutPaperSameAsDoc(const XLPDEV *pdev)
{
    return pdev->rs.desc.bOutPaperSameAsDoc != 0;
}
