/* What the page frame knows of the header/footer settings kept on the
 * device: the entries as last read, and whether a read succeeded and found
 * none.  The settings icon panel draws from them; the device-link code
 * (auth/devhf.h) reads the device and fills them. */
#pragma once
#include "pdbase.h"

#define DEVHF_ENTRIES 20

typedef struct _DEVHFSETTING {
    BYTE bPresent;          /* the device reported this entry as in use */
    WCHAR szName[32];       /* at most 31 used */
    SHORT nDateFormat;      /* 0-4: "Date1".."Date5" (0 also for none of them) */
    SHORT nTimeFormat;      /* 1 "Time1", 2 "Time2", 0 otherwise */
    WCHAR szHeader[128];    /* at most 127 used */
    BYTE bHeaderItem[4];    /* 1 when the device's switch reads "On" */
    WCHAR szFooter[128];
    BYTE bFooterItem[4];
} DEVHFSETTING;

extern DEVHFSETTING g_DevHFSetting[DEVHF_ENTRIES];
extern BOOL g_bDevHFFetched;   /* TRUE after a successful read */
extern BOOL g_bDevHFNoEntries; /* TRUE when the reply held no entry */
