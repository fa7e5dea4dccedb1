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
