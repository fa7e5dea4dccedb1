/* The script of the stand-in PDDEVDEP of the acquisition tests: how far the
 * device answers and what.  The default script is a device that is not
 * there: no address, no library, no answer. */
#pragma once
#include "pdbase.h"

typedef struct _ACQDEVSCRIPT {
    CHAR szAddress[64];   /* empty: the printer has no address */
    BOOL bBdcLib;         /* the bidirectional library can be used */
    BOOL bAnswers;        /* the communication test succeeds */
    BOOL bTakesPart;      /* ... and the device takes part */
    BOOL bOptionsOk;      /* the option request succeeds */
    BOOL bTraysOk;        /* the tray request succeeds */
    BOOL bUsbList;        /* a USB status list comes back */
    BOOL bUsbModel;       /* the USB model is supported */
    /* Answers by keyword: "keyword=answer" lines for the options; for the
     * trays "tray=size,orientation,type,weight,colour,punched". */
    const char *pszOptions;
    const char *pszTrays;
} ACQDEVSCRIPT;

typedef void (*PFN_AcqDevSetScript)(const ACQDEVSCRIPT *pScript);
/* What the device module was asked, in order: "address", "bdc", "comm",
 * "options(n)", "trays(n:first,...)", "usblist", "usbmodel", "usbfree". */
typedef const char *(*PFN_AcqDevGetLog)(void);

/* The device hook's script: the page or dialog whose messages it takes
 * (the other templates' messages it leaves), which notifications, and what
 * it answers.  A taken message is logged as "hook(<template>:set|kill:
 * first|same|changed)": whether the page's controls were as the hook left
 * them at the last message it took there. */
typedef struct _ACQDEVHOOK {
    UINT nTemplate;       /* 0: the hook takes nothing */
    BOOL bSetActive;      /* it takes PSN_SETACTIVE, answering 0 (shown) */
    BOOL bKillActive;     /* it takes PSN_KILLACTIVE ... */
    BOOL bKeepOnPage;     /* ... answering TRUE: the sheet stays on the page */
    BOOL bUnsettle;       /* a taken message leaves every control of the page
                           * enabled, its check boxes checked and its lists
                           * without a choice, as a device's page of its own
                           * might set them */
} ACQDEVHOOK;
typedef void (*PFN_AcqDevSetHook)(const ACQDEVHOOK *pHook);
/* TRUE while the page's controls are as the hook left them at the last
 * message it took there. */
typedef BOOL (*PFN_AcqDevPageAsLeft)(HWND hPage);
