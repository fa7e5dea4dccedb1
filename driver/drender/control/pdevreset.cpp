// The PDEV record and its run-time state, the device constants, the PDEV
// event reset and the graphics-state reset, and the page settings snapshot.
#include "pdbase.h"
#include "pdmodule.h"
#include "control/xlcontrol.h"
#include "control/jobseq.h"
#include "control/escape.h"
#include "jpegparam.h"
#include "xlout/xltext.h"
#include "feature/paperid.h"

#include <string.h>

namespace {

// The encoder's sink writes through the job's byte sink.
BOOL SinkWrite(XLSINK *s, const void *pv, DWORD cb)
{
    // The cast holds because the sink is the first member of XLOUTPUT, so both have the same
    // address; NewPdevRecord asserts this and sets the pdev pointer that is read here.
    return WriteOutputData(((XLOUTPUT *)s)->pdev, pv, cb);
}

// Static storage, so the table outlives every sink that is set up with its address.
const XLSINKOPS kOutputSinkOps = {SinkWrite};

// The JPEG encoder module of one image: the file beside this module, loaded
// inside this module's activation context like every sibling it loads.
HMODULE LoadJpegModule(void)
{
    return LoadSiblingLibrary(PdModuleHandle(), WSTR("PDJPEGLB.DLL"));
}

// Image compression code of the PDEV from the private setting.
LONG CompressCode(BYTE nCompressMode)
{
    // XL_PdevEventReset maps the same settings to the same codes for its own encoder, so a new
    // compression mode has to be added in both places.
    switch (nCompressMode) {
    case OEMDEV_COMPRESS_NONE: return eNoCompression;
    case OEMDEV_COMPRESS_RUNLENGTH: return eRLECompression;
    case OEMDEV_COMPRESS_DELTAROW: return eDeltaRowCompression;
    case OEMDEV_COMPRESS_JPEG: return eJPEGCompression;
    default: return -1;   // the image writer takes it as run-length
    }
}

}  // namespace

// Builds the record and its run state as a pair: the caller gets both or null with the last error
// set. The result goes back through FreePdevRecord, which also releases what later calls hang on
// it.
XLPDEV *NewPdevRecord(void)
{
    // GPTR gives zeroed memory, so fields not set below start as 0 or null.
    XLPDEV *pdev = (XLPDEV *)GlobalAlloc(GPTR, sizeof(XLPDEV));
    // The run state is tried only when the record exists, so the one test below covers both
    // failures.
    XLRUN *run = pdev ? (XLRUN *)XlAllocMem(sizeof(XLRUN), TRUE) : NULL;
    if (!run) {
        if (pdev)
            GlobalFree(pdev);
        // Set after the free, so that the caller reads this code and not one the free may leave.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }
    pdev->wSignature = XLPDEV_SIGNATURE;
    pdev->wSignature2 = XLPDEV_SIGNATURE;
    pdev->cbSize = XLPDEV_SIZE;
    // The settings pointer aims into the record itself. It is not to be freed on its own, and in a
    // byte copy of the record it would still point at the old one.
    pdev->pSettings = &pdev->dmImage;
    pdev->pRun = run;
    // The zeroed memory holds 0 here, so the -1 has to be written out; ResetPDEVEvent puts the
    // same value back at each enable.
    pdev->hFormFile = -1;
    // SinkWrite casts the sink pointer back to its output, so a member placed before the sink has
    // to stop the build.
    static_assert(offsetof(XLOUTPUT, sink) == 0, "the sink comes first in its output");
    XlSinkInit(&run->out.sink, &kOutputSinkOps);
    // SinkWrite reaches the job through this pointer, so it has to be set before the first byte is
    // written.
    run->out.pdev = pdev;
    run->out.pfnWrite = WritePrinter;
    run->wDefaultPaperId = 0xFFFF;
    XL_EncInit(&run->enc, &run->out.sink);
    run->enc.pfnLoadJpegModule = LoadJpegModule;
    return pdev;
}

// Takes null, and also a record without run state. Helpers that are given the PDEV run while it is
// still whole; the run state goes after the parts it holds, and the record goes last.
void FreePdevRecord(XLPDEV *pdev)
{
    if (!pdev)
        return;
    FreeEscapeState(pdev);
    // The command set, device fonts and encoder lie inside the run state by value, so their
    // contents are released before the block that holds them.
    if (XLRUN *run = pdev->pRun) {
        XL_EndCapture(pdev);
        FreeJobState(pdev);
        FreeCommandSet(&run->cmds);
        FreeDevFonts(&run->devFonts);
        XL_EncFree(&run->enc);
        XlFreeMem(run);
        // The two calls below still receive the PDEV, so it must not carry a pointer to freed
        // memory.
        pdev->pRun = NULL;
    }
    FreeWorkMemory(pdev);
    FreeColorSettingCommands(pdev);
    // The record itself: pSelf is set only once the enable has cleared the
    // names and page area it lies in, and a failed enable frees the record
    // too.
    GlobalFree(pdev);
}

// Clears one stretch of the record and fills it from the settings and the fixed device values. It
// reads through pSettings, which must be set by then, and whatever was stored in that stretch
// before the call is lost.
void SetDeviceConstants(XLPDEV *pdev)
{
    const DRVDEVMODE *dm = pdev->pSettings;
    const OEMDEV &oem = dm->dm.oem;
    // The stretch runs from nOrientation up to, but not including, szPrinterName, so it depends on
    // the member order of XLPDEV. A field moved in between is cleared here; one moved out keeps
    // its old value.
    memset((BYTE *)pdev + offsetof(XLPDEV, nOrientation), 0,
           offsetof(XLPDEV, szPrinterName) - offsetof(XLPDEV, nOrientation));
    pdev->nOrientation = oem.nOrientation;
    pdev->nResX = oem.nResoH;
    pdev->nResY = oem.nResoV;
    pdev->nResXY = oem.nResoHV;
    memcpy(&pdev->htInfoSource, &dm->devDMode.HTInfo, sizeof pdev->htInfoSource);
    // The colour adjustment is taken as the last bytes of the DEVDMODE, found by size and not by
    // name. A member added behind it would shift what is copied.
    memcpy(&pdev->caSource, (const BYTE *)&dm->devDMode + sizeof(DEVDMODE) - sizeof(COLORADJUSTMENT),
           sizeof pdev->caSource);
    pdev->nCopies = oem.nCopies;
    pdev->cbOutThreshold = XLPDEV_OUT_THRESHOLD;
    pdev->nSurfaceKind = XLPDEV_SURFACE_DEVICE;
    pdev->nColorKind = XLPDEV_COLOR_RGB;
    pdev->dwDevFlags = XLPDEV_DEVFLAGS;
    pdev->dwImageFlags = XLPDEV_IMAGEFLAGS;
    pdev->dwHandledCalls = XLPDEV_HANDLEDCALLS;
    pdev->dwDevConstant = XLPDEV_DEVCONSTANT;
}

// Gathers the encoder's values from two places: resolution and compression from the PDEV's own
// fields, the rest from the private settings. The PDEV fields must be up to date first, which is
// why ResetPDEVEvent calls this after it has worked out the compression.
void TellEncoderSettings(XLPDEV *pdev)
{
    const OEMDEV &oem = *PdevOem(pdev);
    XLENC &enc = *PdevEnc(pdev);
    // A negative resolution becomes 0, because the cast alone would turn -1 into 4294967295.
    enc.dwResX = pdev->nResX > 0 ? (DWORD)pdev->nResX : 0;
    enc.dwResY = pdev->nResY > 0 ? (DWORD)pdev->nResY : 0;
    enc.bGreyOutput = oem.nColorMode == OEMDEV_COLOR_GREY;
    enc.bStopBlankPaper = oem.bStopBlankPaper != 0;
    enc.nCompressMethod = pdev->nCompress;
    enc.nJpegSampling = pdev->nJpegSampling;
    enc.nJpegQuality = pdev->nJpegQuality;
    enc.bPrintBlack = oem.bPrintBlack != 0;
    enc.nPrintBlack = oem.nPrintBlack;
    enc.bOverlay = oem.bOverlay != 0;
    enc.bCreateForm = oem.bCreateForm != 0;
    enc.bColorPattern = oem.nColorPattern != 0;
    enc.bWmkBackground = oem.WmkInfo.bBkGrnd != 0;
    enc.crWmkColor = (COLORREF)oem.WmkInfo.crColor;
    // Delta-row images came with protocol class 2.1; the watermark's way of
    // drawing is the description's.
    const FEATURESET *pfs = pdev->pRun ? pdev->pRun->pFeatureSet : NULL;
    // Without a feature set both values below stay as they were.
    if (pfs) {
        // Class 2.1 passes by its minor number and 3.0 by its major number, while 2.0 passes
        // neither test.
        enc.bDeltaRowAllowed = pfs->nPDLTypeMajor > 2 || pfs->nPDLTypeMinor > 0;
        enc.nWmkDrawType = pfs->caps.nWatermark_DrawType;
    }
    XL_UpdatePageClip(pdev);
}

// Handles the enable and disable of the PDEV and of its surface, and returns TRUE for each. Both
// enables share the first block; the PDEV enable then adds its own steps. Compression is read from
// pSettings, but TellEncoderSettings reads through PdevOem, so the caller should pass the settings
// the PDEV holds.
BOOL ResetPDEVEvent(XLPDEV *pdev, DRVDEVMODE *pSettings, int nEvent)
{
    const OEMDEV &oem = pSettings->dm.oem;
    XLENC &enc = *PdevEnc(pdev);
    const bool enabled = nEvent == XLEVENT_PDEV_ENABLED || nEvent == XLEVENT_SURFACE_ENABLED;
    const bool disabled = nEvent == XLEVENT_PDEV_DISABLED || nEvent == XLEVENT_SURFACE_DISABLED;
    if (enabled) {
        // The graphics-state cache to its initial state; the image
        // compression from the private settings (only JPEG has a sampling
        // and a quality).
        XL_ResetGSCacheForPdev(&enc.gs);
        FreeClipPathCopy(&enc);
        pdev->nCompress = CompressCode(oem.nCompressMode);
        if (pdev->nCompress == eJPEGCompression) {
            switch (oem.nJpegSamplingRate) {
            case OEMDEV_JPEGRATE_FINE: pdev->nJpegSampling = JPEG_SAMPLING_444; break;
            case OEMDEV_JPEGRATE_MEDIUM: pdev->nJpegSampling = JPEG_SAMPLING_422; break;
            default: pdev->nJpegSampling = JPEG_SAMPLING_420; break;
            }
            pdev->nJpegQuality = oem.nJpegCompressRatio;
        } else {
            // An earlier enable may have left JPEG values here, so they are cleared for the other
            // methods.
            pdev->nJpegSampling = 0;
            pdev->nJpegQuality = 0;
        }
        pdev->hFormFile = -1;
        pdev->adwEncoderState[0] = pdev->adwEncoderState[1] = 0;
        // Has to follow the compression choice above, since it copies nCompress and the two JPEG
        // values to the encoder.
        TellEncoderSettings(pdev);
    }
    if (nEvent == XLEVENT_PDEV_ENABLED) {
        XL_FreeGSCache(&enc.gs);
        // The reset comes after the free, so the cache begins the PDEV in its initial state.
        XL_ResetGSCacheForPdev(&enc.gs);
        pdev->nVertZoom = 1000000;
        pdev->dwSeqClearedAtEnable = 0;
        pdev->nLastTabIndex = 0;
    }
    if (disabled)
        XL_FreeGSCache(&enc.gs);
    // Surface events leave this flag alone, so a discard set during a job outlasts a surface being
    // disabled and enabled again.
    if (nEvent == XLEVENT_PDEV_ENABLED || nEvent == XLEVENT_PDEV_DISABLED)
        pdev->bDiscardOutput = 0;
    if (nEvent == XLEVENT_PDEV_ENABLED) {
        // The command file beside the module, then the colour commands of
        // the description.
        XLRUN *run = pdev->pRun;
        // Releases the set of an earlier enable before the load fills the same structure again.
        FreeCommandSet(&run->cmds);
        LoadCommandFile(PdModuleHandle(), &run->cmds);
        // The three group pointers are borrowed from the command set: they are not freed on their
        // own and are valid only as long as the set is.
        pdev->pBeginPageGroups = run->cmds.pBeginPage;
        pdev->pStartGroups = run->cmds.pStart;
        pdev->pEndGroups = run->cmds.pEnd;
        LoadColorSettingCommands(pdev);
    }
    if (nEvent == XLEVENT_PDEV_DISABLED) {
        FreeColorSettingCommands(pdev);
        FreeCommandSet(&pdev->pRun->cmds);
        // The groups went with the command set, so the borrowed pointers are cleared in the same
        // step.
        pdev->pBeginPageGroups = pdev->pStartGroups = pdev->pEndGroups = NULL;
    }
    return TRUE;
}

void XL_GraphicsStateReset(XLPDEV *pdev)
{
    // Bitmap soft fonts do not outlive the graphics state.
    if (PdevOem(pdev)->nFontDownLoad == 2)
        RemoveAllSoftFonts(PdevEnc(pdev));
    // Passes on only whether an N-up layout is in force, not which one.
    XL_ResetGSCacheForPage(&PdevEnc(pdev)->gs, GetNupLayout(PdevOem(pdev)) != 0);
}

// Copies the values out, so later changes to the settings do not reach the snapshot.
// ApplyPageSettings is the way back, and a setting added here needs its line there too. The
// session and tab marks at the end are the exception: they are not written back.
void SavePageSettings(XLPDEV *pdev, PAGESNAPSHOT *ps)
{
    // The page settings of the job as they stand.
    memset(ps, 0, sizeof(*ps));
    const OEMDEV &o = *PdevOem(pdev);
    ps->nPaperSize = o.nPaperSize;
    // The paper as the settings give it, whatever the page's orientation.
    ps->cxPaper = o.sizPaper.cx;
    ps->cyPaper = o.sizPaper.cy;
    ps->nOutPaperSize = o.nOutPaperSize;
    ps->cxOutPaper = o.sizOutPaper.cx;
    ps->cyOutPaper = o.sizOutPaper.cy;
    ps->nMediaType = o.nMediaType;
    ps->nDefaultSource = o.nDefaultSource;
    ps->nOrientation = o.nOrientation;
    ps->nScale = o.nScale;
    ps->nBinding = o.nBinding;
    ps->bBinding = o.bBinding;
    ps->nBindingUp = o.nBindingUp;
    ps->nBindingDown = o.nBindingDown;
    ps->bNup = o.bNup;
    ps->nNup = o.nNup;
    ps->nDuplex = o.nDuplex;
    ps->bRotate180 = o.bRotate180;
    ps->nPageLayout = o.nPageLayout;
    ps->bPageBorder = o.bPageBorder;
    ps->bImgShift = o.bImgShift;
    ps->bWmk = o.bWmk;
    // The value changes sign type here and ApplyPageSettings casts it back, so the bits survive:
    // 0xFFFF is held as -1 and returns as 0xFFFF.
    ps->wWmkListPos = (SHORT)o.wWmkListPos;
    // The record is kept as raw bytes, so a change in its size has to stop the build before either
    // copy can cut it short or overrun.
    static_assert(sizeof(o.WmkInfo) == sizeof(ps->abWmkInfo), "the watermark record");
    memcpy(ps->abWmkInfo, &o.WmkInfo, sizeof ps->abWmkInfo);
    ps->bHeadFooter = o.bHeadFooter;
    ps->bNumbering = o.bNumbering;
    ps->nNumberingType = o.nNumberingType;
    ps->nNumberingDensity = o.nNumberingDensity;
    ps->nNumberingColor = o.nNumberingColor;
    ps->nNumberingMode = o.nNumberingMode;
    ps->nNumberingStartNum = o.nNumberingStartNum;
    ps->bDateStamp = o.bDateStamp;
    ps->nDateStampType = o.nDateStampType;
    ps->nDateStampMode = o.nDateStampMode;
    ps->bPageStamp = o.bPageStamp;
    ps->nPageStampMode = o.nPageStampMode;
    ps->nPageStampStartPage = o.nPageStampStartPage;
    ps->nPageStampStartNum = o.nPageStampStartNum;
    ps->bySessionMark = pdev->bSessionStarted ? 1 : 0;
    ps->byTabMark = PAGESNAP_TAB_NONE;
}

// Writes a snapshot back into a settings block. Settings the snapshot does not hold, such as
// copies, resolution and compression, keep the values the target has.
void ApplyPageSettings(OEMDEV *o, const PAGESNAPSHOT *ps)
{
    o->nPaperSize = ps->nPaperSize;
    o->sizPaper.cx = ps->cxPaper;
    o->sizPaper.cy = ps->cyPaper;
    o->nOutPaperSize = ps->nOutPaperSize;
    o->sizOutPaper.cx = ps->cxOutPaper;
    o->sizOutPaper.cy = ps->cyOutPaper;
    o->nMediaType = ps->nMediaType;
    o->nDefaultSource = ps->nDefaultSource;
    o->nOrientation = ps->nOrientation;
    o->nScale = ps->nScale;
    o->nBinding = ps->nBinding;
    o->bBinding = ps->bBinding;
    o->nBindingUp = ps->nBindingUp;
    o->nBindingDown = ps->nBindingDown;
    o->bNup = ps->bNup;
    o->nNup = ps->nNup;
    o->nDuplex = ps->nDuplex;
    o->bRotate180 = ps->bRotate180;
    o->nPageLayout = ps->nPageLayout;
    o->bPageBorder = ps->bPageBorder;
    o->bImgShift = ps->bImgShift;
    o->bWmk = ps->bWmk;
    o->wWmkListPos = (WORD)ps->wWmkListPos;
    memcpy(&o->WmkInfo, ps->abWmkInfo, sizeof ps->abWmkInfo);
    o->bHeadFooter = ps->bHeadFooter;
    o->bNumbering = ps->bNumbering;
    o->nNumberingType = ps->nNumberingType;
    o->nNumberingDensity = ps->nNumberingDensity;
    o->nNumberingColor = ps->nNumberingColor;
    o->nNumberingMode = ps->nNumberingMode;
    o->nNumberingStartNum = ps->nNumberingStartNum;
    o->bDateStamp = ps->bDateStamp;
    o->nDateStampType = ps->nDateStampType;
    o->nDateStampMode = ps->nDateStampMode;
    o->bPageStamp = ps->bPageStamp;
    o->nPageStampMode = ps->nPageStampMode;
    o->nPageStampStartPage = ps->nPageStampStartPage;
    o->nPageStampStartNum = ps->nPageStampStartNum;
}

const OPTIONITEM *XL_FindOptionRow(const void *rows, LONG id)
{
    return FindOptionRowById(rows, id);
}
