// What the recording modules of the printing-host tests share with the
// tests: the recording driver's settings and the line sink both modules
// write to.
#pragma once
#include <windows.h>
#include <winddi.h>

extern "C" {

// Every recorded call, one line each, as it is made.
typedef void (*RECSINK)(const char *line);

struct RecDriverConfig {
    FLONG hooks;        // what the surface hooks (EngAssociateSurface)
    FLONG gcaps;        // DEVINFO.flGraphicsCaps
    ULONG cFonts;       // device fonts announced (at most 4, see recdrv.cpp)
    ULONG failing[4];   // bit i of word i / 32: the handler of index i answers FALSE
    BOOL resetFails;    // DrvResetPDEV answers FALSE
    LONG dpi;           // resolution (the page is 8.5 x 11 inches)
    FLONG textCaps;     // GDIINFO.flTextCaps
};

// The recording driver (RECDRV.DLL).
void RecDrvSetSink(RECSINK sink);
void RecDrvConfigure(const RecDriverConfig *config);
// A pixel of the page as drawn so far (the driver keeps an image of it).
COLORREF RecDrvPixel(LONG x, LONG y);

// The recording printer-interface DLL (RECUI.DLL).
struct RecUiConfig {
    int answers[16];    // DrvDocumentEvent's answer per event (0: 1, DOCUMENTEVENT_SUCCESS)
    SHORT orientation;  // non-zero: CREATEDCPRE and RESETDCPRE answer a DEVMODE of that orientation
    BOOL drawAtEndPage; // ENDPAGE draws a frame on the DC
    BOOL escapeAtStartDoc;  // STARTDOC sends private escape 0x1234
};
void RecUiSetSink(RECSINK sink);
void RecUiConfigure(const RecUiConfig *config);
}
