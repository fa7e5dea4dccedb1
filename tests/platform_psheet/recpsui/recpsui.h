// The recording printer-interface DLL of the property-sheet tests: what
// the tests configure and how it reports its calls.
#pragma once
#include <windows.h>

// Receives one line per call ("doc INIT", "page 100 PSN_APPLY", ...).
typedef void (*RECPSSINK)(const char *line);

typedef struct _RECPSCONFIG {
    int pages;             // pages added at INIT (templates 100, 101, ...); 1 by default
    LONG initAnswer;       // what INIT answers (0: 1)
    LONG killActiveAnswer; // the first page's PSN_KILLACTIVE answer
    BOOL skipSetResult;    // PSN_APPLY does not call CPSFUNC_SET_RESULT
    BOOL emptyTitle;       // the info header's title is empty, as the driver gives it
} RECPSCONFIG;

// Page controls of template 100 ("Layout"): the landscape check box, the
// copies field and the paper list.
#define RECPS_IDC_LANDSCAPE 1014
#define RECPS_IDC_COPIES 1020
#define RECPS_IDC_PAPER 1040

// The DEVMODE the DLL answers: the public part and 16 private bytes.
#define RECPS_DRIVER_EXTRA 16

extern "C" void RecPsSetSink(RECPSSINK sink);
extern "C" void RecPsConfigure(const RECPSCONFIG *config);
