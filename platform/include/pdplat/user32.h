/* user32 names of the stand-in platform. */
#pragma once
#include "pdplat/basetypes.h"

/* ---- message boxes ------------------------------------------------------- */
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_TYPEMASK 0x0000000FL

#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONMASK 0x000000F0L

#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_DEFMASK 0x00000F00L

#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

/* Shows a message box and answers the button chosen.  Here nobody sees it:
 * the answer is the next one that a test queued, else the box's default
 * button; every box is logged for the tests (pdplat/testapi_user.h). */
PDAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);

/* ---- bitmaps of a module's resources ------------------------------------ */
/* The RT_BITMAP resource of a module as a new bitmap (a DIB section of the
 * resource's own format); null when the module has none of that name (or
 * for a null module: the system's bitmaps are not offered). */
PDAPI HBITMAP WINAPI LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName);
/* ---- system colours ------------------------------------------------------ */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_BTNHILIGHT COLOR_BTNHIGHLIGHT

/* The colours of the default scheme; 0 for an index the scheme lacks. */
PDAPI DWORD WINAPI GetSysColor(int nIndex);
/* A solid brush of that colour owned by the system (never deleted by the
 * caller); null for an index the scheme lacks. */
PDAPI HBRUSH WINAPI GetSysColorBrush(int nIndex);

/* ---- owner-drawn controls --------------------------------------------------- */
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5

#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004

#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *PDRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

/* ---- windows ---------------------------------------------------------------
 * The window core: classes, windows with their extra bytes, and messages
 * sent straight to a window's procedure.  Nothing is shown or painted and
 * there is no message queue.  A destroyed window's handle names nothing:
 * it is not handed to another window until a billion more were made. */
typedef LRESULT (CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#include "user32_msg.h"

#define CW_USEDEFAULT ((int)0x80000000)

/* Class styles; CS_GLOBALCLASS: a class every module may create windows
 * of, not only its own. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

typedef struct tagWNDCLASSEXW {
    UINT cbSize; /* 80 */
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXW, *PWNDCLASSEXW, *LPWNDCLASSEXW;

typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *PWNDCLASSW, *LPWNDCLASSW;

/* What WM_NCCREATE and WM_CREATE carry in lParam: the arguments of
 * CreateWindowExW, lpCreateParams being its last one. */
typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW, *LPCREATESTRUCTW;

/* Window longs: negative indexes name the window's own fields, others are
 * byte offsets into its extra bytes (cbWndExtra of its class). */
#define GWLP_WNDPROC (-4)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWL_USERDATA (-21)

/* The extra bytes of a dialog window: the message result, the dialog
 * procedure and a pointer for its owner.  The system's dialog class
 * "#32770" (atom 32770) has DLGWINDOWEXTRA of them; its procedure is
 * DefDlgProcW. */
#define DLGWINDOWEXTRA 30
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16

/* Registers a window class; its atom, or 0 with ERROR_CLASS_ALREADY_EXISTS
 * when the module (or, for a CS_GLOBALCLASS, any module) already has a class
 * of that name, ERROR_INVALID_PARAMETER for a bad record.  A null hInstance
 * stands for the program's own module. */
PDAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW *lpwcx);
PDAPI ATOM WINAPI RegisterClassW(const WNDCLASSW *lpWndClass);
/* Removes a class the module registered (by name or atom): FALSE with
 * ERROR_CLASS_DOES_NOT_EXIST when it has none of that name,
 * ERROR_CLASS_HAS_WINDOWS while windows of it exist. */
PDAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance);

/* Creates a window of a class named or given by atom (the module's own
 * classes first, then global ones, then the system's "#32770"), sends it
 * WM_NCCREATE and WM_CREATE with the same CREATESTRUCTW and answers its
 * handle.  When WM_NCCREATE answers FALSE the window gets WM_NCDESTROY,
 * when WM_CREATE answers -1 it gets WM_DESTROY and WM_NCDESTROY; either way
 * the result is NULL.  Other failures: ERROR_CANNOT_FIND_WND_CLASS,
 * ERROR_INVALID_WINDOW_HANDLE (parent), ERROR_TLW_WITH_WSCHILD (WS_CHILD
 * without a parent), ERROR_INVALID_MENU_HANDLE (a menu for a top-level
 * window: there are no menus).  For a WS_CHILD window hMenu is its
 * identifier; a top-level window with a parent is owned by that parent's
 * top-level window. */
PDAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                  int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                  HINSTANCE hInstance, LPVOID lpParam);
/* Destroys the windows the window owns, sends it WM_DESTROY, destroys its
 * children (each: WM_DESTROY, its own children, WM_NCDESTROY), sends it
 * WM_NCDESTROY and frees it.  The handle stays valid until WM_NCDESTROY
 * has returned. */
PDAPI BOOL WINAPI DestroyWindow(HWND hWnd);
PDAPI BOOL WINAPI IsWindow(HWND hWnd);
/* A WS_CHILD window's parent, a WS_POPUP window's owner, else NULL. */
PDAPI HWND WINAPI GetParent(HWND hWnd);

/* The default answers of a window: text kept by WM_SETTEXT/WM_GETTEXT,
 * background erased with the class brush, the frame painted, WM_CTLCOLOR*
 * with system colour brushes, WM_HELP and WM_CONTEXTMENU passed to the
 * parent, WM_NCHITTEST from the frame's parts, WM_CLOSE destroying the
 * window; 0 for messages it does not know. */
PDAPI LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Calls the window's procedure and answers its result; 0 with
 * ERROR_INVALID_WINDOW_HANDLE for a handle that names no window. */
PDAPI LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/* Calls a procedure (a subclass passes on to the one it replaced); 0 for a
 * null procedure. */
PDAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

/* Window longs.  An extra-bytes offset must leave room for the whole value
 * (offset + 8, or + 4 for the 32-bit forms, at most cbWndExtra); otherwise,
 * and for an unknown negative index, 0 with ERROR_INVALID_INDEX.  A handle
 * that names no window gives 0 with ERROR_INVALID_WINDOW_HANDLE.  The Set
 * forms answer the previous value. */
PDAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
PDAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
/* The 32-bit forms: extra bytes, and the identifier and user data (their
 * low 32 bits; a value set is sign-extended).  A procedure does not fit in
 * 32 bits: GWLP_WNDPROC is not an index here. */
PDAPI LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex);
PDAPI LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong);

#include "pdplat/user32_text.h"

/* ==== the window manager ======================================================
 * Windows have rectangles (a top-level window's in screen coordinates, a
 * child's in its parent's client coordinates), a frame around the client
 * area drawn from their styles, a z-order among their siblings, text, and
 * the visible, enabled, focus, active and capture states.  Every thread has
 * a message queue; a window's messages go to the queue of the thread that
 * made it.  Nothing is shown: each top-level window paints into pixels of
 * its own when something asks it to paint. */

typedef DWORD_PTR *PDWORD_PTR;
typedef BOOL (CALLBACK *WNDENUMPROC)(HWND, LPARAM);
typedef void (CALLBACK *TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef INT_PTR (CALLBACK *DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *PWINDOWPOS, *LPWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
    RECT rgrc[3];
    PWINDOWPOS lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagHELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
} HELPINFO, *LPHELPINFO;

#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

/* ---- rectangles ---- */
PDAPI BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
PDAPI BOOL WINAPI SetRectEmpty(LPRECT lprc);
PDAPI BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT *lprcSrc);
/* OffsetRect is left out: the rendering module keeps a helper of that name
 * for RECTL, which is RECT here. */
PDAPI BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
PDAPI BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT *lprcSrc1, const RECT *lprcSrc2);
PDAPI BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT *lprcSrc1, const RECT *lprcSrc2);
PDAPI BOOL WINAPI IsRectEmpty(const RECT *lprc);
PDAPI BOOL WINAPI EqualRect(const RECT *lprc1, const RECT *lprc2);
PDAPI BOOL WINAPI PtInRect(const RECT *lprc, POINT pt);

/* ---- messages and queues ---- */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define HWND_BROADCAST ((HWND)(ULONG_PTR)0xffff)
#define HWND_DESKTOP ((HWND)0)

PDAPI BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
PDAPI BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
/* The next message of the calling thread's queue; FALSE for WM_QUIT, -1
 * for a bad window filter.  With nothing queued and no timer due it waits
 * for another thread to post. */
PDAPI BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
PDAPI BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
PDAPI LRESULT WINAPI DispatchMessageW(const MSG *lpMsg);
/* WM_KEYDOWN (WM_SYSKEYDOWN) of a key that types a character posts
 * WM_CHAR (WM_SYSCHAR) with it; TRUE when it did. */
PDAPI BOOL WINAPI TranslateMessage(const MSG *lpMsg);
PDAPI void WINAPI PostQuitMessage(int nExitCode);
PDAPI LRESULT WINAPI SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags,
                                         UINT uTimeout, PDWORD_PTR lpdwResult);
PDAPI BOOL WINAPI SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
PDAPI DWORD WINAPI GetMessageTime(void);
PDAPI DWORD WINAPI GetMessagePos(void);
PDAPI BOOL WINAPI InSendMessage(void);

/* Timers on the tick count (GetTickCount, the platform's virtual clock in
 * tests): WM_TIMER, or a call of the TIMERPROC, once the time has passed. */
PDAPI UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
PDAPI BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

/* ---- geometry ---- */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_NOREPOSITION SWP_NOOWNERZORDER

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GW_ENABLEDPOPUP 6

#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

#define CWP_ALL 0x0000
#define CWP_SKIPINVISIBLE 0x0001
#define CWP_SKIPDISABLED 0x0002
#define CWP_SKIPTRANSPARENT 0x0004

PDAPI BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
PDAPI BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
/* The window rectangle a client rectangle needs with this frame. */
PDAPI BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
PDAPI BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
PDAPI BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags);
PDAPI BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
PDAPI BOOL WINAPI IsWindowVisible(HWND hWnd);
PDAPI BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
PDAPI BOOL WINAPI IsWindowEnabled(HWND hWnd);
PDAPI BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
PDAPI BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
PDAPI int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
PDAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
PDAPI HWND WINAPI GetTopWindow(HWND hWnd);
PDAPI HWND WINAPI GetNextWindow(HWND hWnd, UINT wCmd);
PDAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
PDAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
PDAPI HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
PDAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
PDAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
PDAPI BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam);
PDAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName);
PDAPI HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow);
PDAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount);
PDAPI int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount);
PDAPI BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString);
PDAPI int WINAPI GetWindowTextLengthW(HWND hWnd);
PDAPI HWND WINAPI WindowFromPoint(POINT Point);
PDAPI HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point);
PDAPI HWND WINAPI ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags);
PDAPI HWND WINAPI GetDesktopWindow(void);
PDAPI HWND WINAPI GetActiveWindow(void);
PDAPI HWND WINAPI SetActiveWindow(HWND hWnd);
PDAPI HWND WINAPI GetForegroundWindow(void);
PDAPI BOOL WINAPI SetForegroundWindow(HWND hWnd);
PDAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

/* ---- focus, capture, keyboard ---- */
PDAPI HWND WINAPI SetFocus(HWND hWnd);
PDAPI HWND WINAPI GetFocus(void);
PDAPI HWND WINAPI SetCapture(HWND hWnd);
PDAPI BOOL WINAPI ReleaseCapture(void);
PDAPI HWND WINAPI GetCapture(void);
PDAPI SHORT WINAPI GetKeyState(int nVirtKey);
PDAPI SHORT WINAPI GetAsyncKeyState(int vKey);
PDAPI BOOL WINAPI GetKeyboardState(PBYTE lpKeyState);
PDAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint);

/* ---- painting ---- */
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

#define DCX_WINDOW 0x00000001L
#define DCX_CACHE 0x00000002L
#define DCX_NORESETATTRS 0x00000004L
#define DCX_CLIPCHILDREN 0x00000008L
#define DCX_CLIPSIBLINGS 0x00000010L
#define DCX_PARENTCLIP 0x00000020L
#define DCX_EXCLUDERGN 0x00000040L
#define DCX_INTERSECTRGN 0x00000080L
#define DCX_VALIDATE 0x00200000L

PDAPI BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *lpRect, BOOL bErase);
PDAPI BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
PDAPI BOOL WINAPI ValidateRect(HWND hWnd, const RECT *lpRect);
PDAPI BOOL WINAPI ValidateRgn(HWND hWnd, HRGN hRgn);
PDAPI BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);
PDAPI int WINAPI GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase);
PDAPI BOOL WINAPI UpdateWindow(HWND hWnd);
PDAPI BOOL WINAPI RedrawWindow(HWND hWnd, const RECT *lprcUpdate, HRGN hrgnUpdate, UINT flags);
PDAPI HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
PDAPI BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *lpPaint);
PDAPI HDC WINAPI GetDC(HWND hWnd);
PDAPI HDC WINAPI GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags);
PDAPI HDC WINAPI GetWindowDC(HWND hWnd);
PDAPI int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
PDAPI HWND WINAPI WindowFromDC(HDC hDC);

/* ---- the look ---- */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CMOUSEBUTTONS 43
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMENUCHECK 71
#define SM_CYMENUCHECK 72
#define SM_CXFOCUSBORDER 83
#define SM_CYFOCUSBORDER 84

PDAPI int WINAPI GetSystemMetrics(int nIndex);

#include "pdplat/gdi32_fonts.h"

#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETWORKAREA 0x0030

typedef struct tagNONCLIENTMETRICSW {
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTW lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTW lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTW lfMenuFont;
    LOGFONTW lfStatusFont;
    LOGFONTW lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSW, *PNONCLIENTMETRICSW, *LPNONCLIENTMETRICSW;

PDAPI BOOL WINAPI SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)

#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

PDAPI BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);

#define DFC_CAPTION 1
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_CAPTIONCLOSE 0x0000
#define DFCS_CAPTIONMIN 0x0001
#define DFCS_CAPTIONMAX 0x0002
#define DFCS_CAPTIONRESTORE 0x0003
#define DFCS_CAPTIONHELP 0x0004
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

PDAPI BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);
PDAPI BOOL WINAPI InvertRect(HDC hDC, const RECT *lprc);

/* ---- icons and cursors ----
 * An icon is a colour bitmap and an AND mask (CreateIconIndirect copies
 * both); the system icons of LoadIconW(NULL, IDI_*) are built in. */
typedef struct _ICONINFO {
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
} ICONINFO, *PICONINFO;

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WINLOGO MAKEINTRESOURCEW(32517)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

PDAPI HICON WINAPI CreateIconIndirect(PICONINFO piconinfo);
PDAPI BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo);
PDAPI BOOL WINAPI DestroyIcon(HICON hIcon);
PDAPI HICON WINAPI CopyIcon(HICON hIcon);
/* A null module gives the system's icons (IDI_*); a module's own icons are
 * looked up by the resource loaders. */
PDAPI HICON WINAPI LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
PDAPI BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                             UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags);
PDAPI BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon);

/* LoadImageW: a module's bitmap, icon or cursor resource, or with a null
 * module the system's icons and cursors.  An icon or cursor comes from the
 * group's image whose size fits best; cx, cy 0 take the image's own size
 * (the system's with LR_DEFAULTSIZE).  LR_SHARED images are loaded once
 * and DestroyIcon leaves them. */
#ifndef IMAGE_BITMAP
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#endif
#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000
PDAPI HANDLE WINAPI LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
/* One RT_ICON or RT_CURSOR image (a cursor's starts with its hot spot) as
 * an icon of cxDesired x cyDesired (0: the image's own size, the system's
 * with LR_DEFAULTSIZE); dwVer is 0x00030000. */
PDAPI HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                                            int cyDesired, UINT Flags);
PDAPI HICON WINAPI CreateIconFromResource(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer);
PDAPI HCURSOR WINAPI LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName);
PDAPI HCURSOR WINAPI SetCursor(HCURSOR hCursor);
PDAPI BOOL WINAPI DestroyCursor(HCURSOR hCursor);
PDAPI HCURSOR WINAPI GetCursor(void);

/* ==== the dialog manager ======================================================= */
#pragma pack(push, 2)
typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
} DLGTEMPLATE, *LPDLGTEMPLATEW, *LPDLGTEMPLATE;
typedef const DLGTEMPLATE *LPCDLGTEMPLATEW, *LPCDLGTEMPLATE;

typedef struct {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
} DLGITEMTEMPLATE, *PDLGITEMTEMPLATE, *LPDLGITEMTEMPLATE;
#pragma pack(pop)

PDAPI HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                             DLGPROC lpDialogFunc, LPARAM dwInitParam);
PDAPI HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam);
PDAPI INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                     DLGPROC lpDialogFunc, LPARAM dwInitParam);
PDAPI INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                             DLGPROC lpDialogFunc, LPARAM dwInitParam);
#define CreateDialogW(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialogIndirectW(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
#define DialogBoxW(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
#define DialogBoxIndirectW(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
PDAPI BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult);
PDAPI LRESULT WINAPI DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam);
PDAPI BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect);
/* The base units of the system font: the average character width in the
 * low word, the height in the high word. */
PDAPI LONG WINAPI GetDialogBaseUnits(void);
PDAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
PDAPI int WINAPI GetDlgCtrlID(HWND hWnd);
PDAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
PDAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
PDAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL *lpTranslated, BOOL bSigned);
PDAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
PDAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
PDAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
PDAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton);
PDAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
PDAPI BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg);
PDAPI HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
PDAPI HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);

#ifndef ERROR_INVALID_CURSOR_HANDLE
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#endif
#ifndef ERROR_INVALID_THREAD_ID
#define ERROR_INVALID_THREAD_ID 1444L
#endif
#ifndef ERROR_CONTROL_ID_NOT_FOUND
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#endif
#include "pdplat/user32_controls.h"
