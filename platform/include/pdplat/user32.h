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

/* A class every module may create windows of, not only its own. */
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

/* The extra bytes of a dialog window: the message result, the dialog
 * procedure and a pointer for its owner.  The system's dialog class
 * "#32770" (atom 32770) has DLGWINDOWEXTRA of them; there is no dialog
 * manager behind it, so its procedure answers as DefWindowProcW does. */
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

/* WM_NCCREATE answers TRUE, every other message 0. */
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
#include "pdplat/user32_controls.h"
