// The header/footer settings of the device as last read.
#include "pageframe/devhfstate.h"

DEVHFSETTING g_DevHFSetting[DEVHF_ENTRIES];
BOOL g_bDevHFFetched = FALSE;
BOOL g_bDevHFNoEntries = FALSE;
