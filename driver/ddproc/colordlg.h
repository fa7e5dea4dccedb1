/* The colour-setting dialogs: eleven templates of PDDLGRES (122, 123, 124,
 * 125, 128, 2505 - 2508, 2529, 2530), one procedure each and two for 123,
 * run behind the device hook.
 *
 * Host contract: the host creates the dialog from its template with the
 * page context as init parameter and offers every message first to
 * DDProc_DlgProc with the template id, returning the hook's result when the
 * handled flag is set.  The dialog edits the sheet's live private record in
 * place and ends with 1 (OK) or 2 (Cancel); on 1 the host sends PSM_CHANGED
 * to its sheet.  Manage Profiles (IDC_MANAGE_PROFILES) and Download Manager
 * (IDC_DOWNLOAD_MANAGER) are the host's: their clicks return 1 without the
 * handled flag.  After the host
 * has changed the sheet's profile lists it may send WM_USER + 100, on which
 * the members with profile lists refill their lists. */
#pragma once
#include "pdbase.h"
#include "ddstart.h"

/* The private message that refills the lists. */
#define WM_COLORDLG_REFRESH (WM_USER + 100)

/* The procedure behind route r (null for a route that is no colour dialog). */
DDDLGPROC ColorSettingProcOf(DDROUTE r);
