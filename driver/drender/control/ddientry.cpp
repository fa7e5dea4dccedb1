// The module's entry: the graphics-DDI function table, QueryFunctionTblPtr
// and the description reference that the module holds while it is loaded.
#include "pdbase.h"
#include "control/ddihandlers.h"
#include "control/xlcontrol.h"

namespace {

#define DRVFN_ROW(name) {INDEX_##name, (PFN)(void *)name}

// The table, in the order the printing host receives it.
const DRVFN kFunctionTable[] = {
    DRVFN_ROW(DrvDisableDriver),
    DRVFN_ROW(DrvEnablePDEV),
    DRVFN_ROW(DrvResetPDEV),
    DRVFN_ROW(DrvCompletePDEV),
    DRVFN_ROW(DrvDisablePDEV),
    DRVFN_ROW(DrvEnableSurface),
    DRVFN_ROW(DrvDisableSurface),
    DRVFN_ROW(DrvBitBlt),
    DRVFN_ROW(DrvStretchBlt),
    DRVFN_ROW(DrvCopyBits),
    DRVFN_ROW(DrvGradientFill),
    DRVFN_ROW(DrvStretchBltROP),
    DRVFN_ROW(DrvTextOut),
    DRVFN_ROW(DrvGetGlyphMode),
    DRVFN_ROW(DrvRealizeBrush),
    DRVFN_ROW(DrvPaint),
    DRVFN_ROW(DrvFillPath),
    DRVFN_ROW(DrvStrokeAndFillPath),
    DRVFN_ROW(DrvLineTo),
    DRVFN_ROW(DrvStrokePath),
    DRVFN_ROW(DrvStartDoc),
    DRVFN_ROW(DrvStartPage),
    DRVFN_ROW(DrvSendPage),
    DRVFN_ROW(DrvEndDoc),
    DRVFN_ROW(DrvStartBanding),
    DRVFN_ROW(DrvNextBand),
    DRVFN_ROW(DrvQueryFont),
    DRVFN_ROW(DrvQueryFontTree),
    DRVFN_ROW(DrvQueryFontData),
    DRVFN_ROW(DrvDestroyFont),
    DRVFN_ROW(DrvQueryTrueTypeOutline),
    DRVFN_ROW(DrvEscape),
};
const ULONG kFunctionCount = 32;
static_assert(sizeof kFunctionTable / sizeof kFunctionTable[0] == kFunctionCount, "32 handlers");
static_assert(sizeof kFunctionTable == 512, "the table is 512 bytes");

// Whether the attach took the module's description reference.
bool g_attachRef;

}  // namespace

ULONG APIENTRY QueryFunctionTblPtr(DRVFN *pdrvfn, ULONG cFn)
{
    if (!pdrvfn)
        return kFunctionCount;
    if (cFn < kFunctionCount) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return 0;
    }
    for (ULONG i = 0; i < kFunctionCount; i++)
        pdrvfn[i] = kFunctionTable[i];
    return kFunctionCount;
}

VOID APIENTRY DrvDisableDriver(VOID) {}

// Attach and detach run under the loader's lock with no other thread in
// the module: they take none of the module's locks (base/pdmodbase.cpp: the
// order of the locks).
BOOL RenderModuleAttach(void)
{
    g_attachRef = AttachDescriptionRef() != FALSE;
    return g_attachRef;
}

void RenderModuleDetach(void)
{
    if (g_attachRef)
        DetachDescriptionRef();
    g_attachRef = false;
    FreeSharedGlyphSets();
}
