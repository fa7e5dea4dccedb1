/* PDDEVDEP's start-up: the module state written at process attach and
 * detach, and the routing of the device hook. */
#pragma once
#include "pdbase.h"
#include "ddtables.h"

/* The module's tables (read-only between attach and detach). */
DDTABLES *DDProcTables(void);
/* The dialog template module, null when PDDLGRES is not beside the module. */
HMODULE DDProcDlgResModule(void);

/* Attach and detach of the entry glue. */
BOOL DDProcAttach(void);
void DDProcDetach(void);

/* Where the device hook sends a message. */
typedef enum {
    DDROUTE_NONE,
    DDROUTE_COLOR_122,
    DDROUTE_COLORSETTING_1, /* template 123 with colour dialog type 3 */
    DDROUTE_COLORSETTING_2, /* template 123 otherwise */
    DDROUTE_COLOR_124,
    DDROUTE_COLOR_125,
    DDROUTE_COLOR_128,
    DDROUTE_COLOR_2505,
    DDROUTE_COLOR_2506,
    DDROUTE_COLOR_2507,
    DDROUTE_COLOR_2508,
    DDROUTE_COLOR_2529,
    DDROUTE_COLOR_2530,
    DDROUTE_MEDIATYPE, /* template 156, IDC_MEDIA_TYPE_SETTING clicked on a page with its context */
    DDROUTE_COUNT
} DDROUTE;

/* The route of a message of template nTemplateId; nColorDialogType is the
 * feature set's "Dlg_ColorSetting" value. */
DDROUTE DDProcRouteOf(UINT nTemplateId, HWND hDlg, UINT uMsg, WPARAM wParam, LONG nColorDialogType);

/* A dialog procedure behind the hook: the hook's arguments without the
 * template id. */
typedef INT_PTR(WINAPI *DDDLGPROC)(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL *pbHandled);
/* The media-type setting, opened with the page context. */
typedef INT(WINAPI *DDMEDIATYPEPROC)(HWND hDlg, LPVOID pPageContext, BOOL *pbHandled);
