// Internal interfaces of the window manager shared by the user32 sources:
// the window table, geometry, the queues and the painting machinery.
//
// Locking: one recursive lock (Lock()) guards the class and window tables
// and the input state; it is never held while a window procedure runs, so
// procedures may create, destroy and query windows freely.
#pragma once
#include <windows.h>

#include <stdint.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "raster/raster.h"

namespace pdu {

struct WndClass {
    ATOM atom;
    HINSTANCE module; // NULL for the system's classes
    bool global;
    bool system;
    WNDPROC proc;
    int cbWndExtra;
    DWORD windows; // windows of the class alive
    UINT style = 0;
    HBRUSH background = NULL;
    std::u16string name;
};

struct Window {
    HWND handle;
    uint64_t seq; // creation order
    WndClass *cls;
    WNDPROC proc;
    DWORD style, exStyle;
    HWND parent; // of a WS_CHILD window
    HWND owner;  // of a top-level window
    LONG_PTR id, userData;
    std::vector<BYTE> extra;
    bool destroying;
    HINSTANCE instance = NULL;
    DWORD thread = 0;
    RECT rect = {0, 0, 0, 0};       // a child's in its parent's client coordinates, else the screen's
    std::u16string text;
    std::vector<HWND> kids;         // children, top of the z-order first
    size_t place = 0;               // where the window last sat among its siblings (a hint)
    raster::Region update;          // client coordinates
    bool erase = false;             // WM_ERASEBKGND due with the next paint
    bool ncDirty = false;           // the frame needs painting
    bool internalPaint = false;
    bool noRedraw = false;          // WM_SETREDRAW FALSE
    bool created = false;           // past WM_CREATE
    std::unique_ptr<raster::BitmapStore> surface; // top-level windows: their pixels
    std::vector<HDC> dcs;           // DCs handed out on the window
};

std::recursive_mutex &Lock();
typedef std::lock_guard<std::recursive_mutex> Guard;

// Lookups under the lock.
Window *Find(HWND h);
Window *FindOrFail(HWND h); // NULL with ERROR_INVALID_WINDOW_HANDLE
// The top-level windows, top of the z-order first.
std::vector<HWND> &TopLevels();
// The sibling list a window sits in.
std::vector<HWND> &Siblings(Window *w);

// ---- geometry (under the lock) ----
struct Insets {
    int left, top, right, bottom;
};
// The frame a window of these styles has around its client area.
Insets FrameInsets(DWORD style, DWORD exStyle);
// Screen position of a window's client origin and its window rectangle.
POINT ClientOrigin(Window *w);
RECT ScreenRect(Window *w);
RECT ClientRectOf(Window *w); // (0, 0, cx, cy)
Window *TopOf(Window *w);     // the top-level window it lies in
bool IsVisibleChain(Window *w); // it and all its parents WS_VISIBLE
bool IsAncestor(HWND ancestor, HWND h);

// ---- painting ----
// Marks part of a window dirty (client coordinates; null: all of it).
void InvalidateLocked(Window *w, const raster::Region *rgn, bool erase, bool frame, bool children);
// Makes sure a top-level window's pixels match its size.
void EnsureSurface(Window *top);
// Sends WM_NCPAINT/WM_PAINT to every window of the tree that needs it,
// parents before children.
void PaintTree(HWND top);
// Paints what is due in every window of the calling thread.
void PaintAllDue();
// Frees the DCs a window still holds (it is going away).
void DropWindowDCs(Window *w);
// Draws the frame of a window into a DC whose origin is its window corner.
void DrawFrame(HWND hwnd, HDC hdc, bool active);
// The window whose own scroll bar holds the mouse after a press on it (it
// has the capture until the button comes up), or NULL.
HWND NcBarTracker();
void SetNcBarTracker(HWND hwnd);
// The brush of a class background (a COLOR_* + 1 value or a brush).
HBRUSH ClassBrush(HBRUSH b);

// ---- queues and input ----
// Drops a destroyed window's queued messages and timers.
void ForgetWindowMessages(HWND h);
// Clears focus, active and capture that named the window.
void ForgetWindowInput(HWND h);
void SetKeyStateRaw(UINT vk, bool down);
// Whether the calling thread has messages or due timers.
bool QueueHasWork();
// Runs one message: false when there was none.  Dialog messages of the
// window's dialog go through IsDialogMessageW.
bool RunOneMessage(bool *quit);
// Queued raw input: resolved to a window when taken from the queue.
enum class Raw { None, Mouse, Key };
void PostRawMouse(UINT msg, POINT screen, WPARAM keys);
void PostRawKey(UINT msg, UINT vk, WCHAR ch);

// ---- dialogs ----
void ForgetDialog(HWND h);
// The dialog a window belongs to for IsDialogMessageW (its nearest
// ancestor-or-self of the dialog class that is top-level), or NULL.
HWND DialogOf(HWND h);
// The modal loop runs the next test handler once idle.
bool RunNextDialogHandler(HWND hDlg);
INT_PTR DefaultDialogAnswer();
void CountModal();
void RecordBroadcast(UINT msg, WPARAM wp, LPARAM lp);

} // namespace pdu

namespace pdu {

// Where the parts of a window's frame lie, in window coordinates (origin at
// the window's corner).  Empty rectangles for parts it lacks.
struct NcLayout {
    RECT caption, close, help, vscroll, hscroll, client;
};
NcLayout LayoutFrame(DWORD style, DWORD exStyle, int cx, int cy);
// The window under a screen point as the mouse finds it.
HWND MouseTarget(POINT screen);

} // namespace pdu
namespace pdu { void ClearBroadcasts(); }
