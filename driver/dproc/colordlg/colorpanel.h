/* The colour-setting panels and the colour-adjust frame that shows them.
 *
 * The frame (template 146) edits the colour adjustment of the private
 * record: one setting for all objects or one per object (radios IDC_ALL_WRITING_SETTING and
 * IDC_PER_WRITING_SETTING, object list 1739), and inside its tab control one of five child
 * panels: Match (147: type, brightness, contrast, chroma), Balance (148:
 * cyan, magenta, yellow, black), Others (149: pure black, screen,
 * smoothing), EachEtc (162: what graphics objects follow) and Profile (189:
 * RGB source, destination and simulation profiles).  Each panel is a
 * modeless child dialog created with the page context; the frame fills it
 * with PANELMSG_REFRESH and has it check and store its fields with
 * PANELMSG_STORE (DWLP_MSGRESULT 1 stored, 0 a field is out of range).  The
 * panels find the frame and each other through the sheet's work area. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

#define PANELMSG_STORE (WM_APP + 1002)
#define PANELMSG_REFRESH (WM_APP + 1003)
/* The panel's controls show the record's values again (a rule run from
 * another panel may have changed them); typed text that is not a value is
 * left for the store to refuse. */
#define PANELMSG_SHOWVALUES (WM_APP + 1004)

/* The panels in the order of the panel table. */
enum { COLORPANEL_MATCH, COLORPANEL_PROFILE, COLORPANEL_BALANCE, COLORPANEL_OTHERS, COLORPANEL_EACHETC,
       COLORPANEL_COUNT };

typedef struct tagCOLORPANELDEF {
    ULONG_PTR nTemplateId;
    DLGPROC pfnDlgProc;
    ULONG_PTR nReserved;
} COLORPANELDEF;
extern const COLORPANELDEF ColorPanelTable[COLORPANEL_COUNT];

INT_PTR CALLBACK MatchPanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BalancePanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OthersPanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EachEtcPanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProfilePanelDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

/* A panel's window as recorded in the sheet's work area; null when it
 * does not exist. */
HWND GetColorPanelWnd(PAGECTX *pCtx, int nPanel);

/* The group of the colour adjustment a Match, Balance or Others panel
 * works on: the 11 bytes of {match, balance, others} for all objects, for
 * text or for photo objects; null for per-object graphics or any other
 * setting. */
BYTE *GetColorAdjustGroup(OEMDEV *pOem);

/* The panels' update steps, run when the frame shows or hides a panel
 * (show command SW_SHOW or SW_HIDE). */
void UpdateMatchPanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow);
void UpdateOthersPanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow);
void UpdateEachEtcPanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow);
void UpdateProfilePanelCtrls(HWND hWnd, PAGECTX *pCtx, int nShow);

/* The frame's selectors and the panel switch.  hWnd is the frame or one
 * of its panels. */
void SelectMatchSettingsRadio(HWND hFrame, PAGECTX *pCtx);
void SelectMatchTypeList(HWND hFrame, PAGECTX *pCtx);
BOOL IsTabPanelShown(PAGECTX *pCtx);
/* The id of the object chosen in the frame's list (0 text, 1 photo, 2
 * graphics); -1 without a frame or a choice. */
LONG GetColorFrameObject(PAGECTX *pCtx);
void ShowColorAdjustPanel(HWND hWnd, PAGECTX *pCtx);

/* The profile text of a registered profile: "download (profile) location"
 * or "download location"; FALSE when it does not fit in cchOut. */
BOOL FormatProfileDispName(const PROFINFO *pProf, WCHAR *pszOut, size_t cchOut);

/* The colour-adjust frame as a modal dialog over a page: 1 OK, 2 Cancel
 * (the whole private record as it was when the frame opened), -1 when it
 * cannot open. */
INT_PTR CALLBACK ColorAdjustFrameDlgProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
INT_PTR OpenColorAdjustFrameDlg(HWND hPage, PAGECTX *pCtx);
