// uibench [count]: creates a dialog of 200 controls from an in-memory
// template, paints it and destroys it, count times (1,000 by default), and
// prints dialogs per second.  The controls are of the classes the platform
// has: the standard ones where they exist, else a small class of its own.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <vector>

namespace {

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

INT_PTR CALLBACK BenchProc(HWND, UINT m, WPARAM, LPARAM)
{
    return m == WM_INITDIALOG;
}

void Put(std::vector<WORD> &w, const char16_t *s)
{
    for (; *s; s++)
        w.push_back((WORD)*s);
    w.push_back(0);
}

void Dword(std::vector<WORD> &w, DWORD v)
{
    w.push_back((WORD)v);
    w.push_back((WORD)(v >> 16));
}

std::vector<WORD> BuildTemplate(const char16_t *cls)
{
    std::vector<WORD> w = {1, 0xFFFF};
    Dword(w, 0);
    Dword(w, 0);
    Dword(w, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    w.push_back(200);
    w.push_back(0);
    w.push_back(0);
    w.push_back(420);
    w.push_back(300);
    w.push_back(0);
    w.push_back(0);
    Put(w, u"Bench");
    w.push_back(9);
    w.push_back(FW_NORMAL);
    w.push_back(0);
    Put(w, u"MS Shell Dlg");
    for (int i = 0; i < 200; i++) {
        if (w.size() % 2)
            w.push_back(0);
        Dword(w, 0);
        Dword(w, 0);
        Dword(w, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        w.push_back((WORD)(4 + (i % 10) * 41));
        w.push_back((WORD)(4 + (i / 10) * 14));
        w.push_back(38);
        w.push_back(12);
        Dword(w, 100 + i);
        Put(w, cls);
        Put(w, u"Item");
        w.push_back(0);
    }
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    int count = argc > 1 ? atoi(argv[1]) : 1000;
    if (count <= 0)
        count = 1000;
    // A standard button where the platform has one.
    const char16_t *cls = u"Button";
    HWND probe = CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    if (probe) {
        DestroyWindow(probe);
    } else {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = PlainProc;
        wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
        wc.lpszClassName = u"UiBenchControl";
        RegisterClassExW(&wc);
        cls = u"UiBenchControl";
    }
    std::vector<WORD> tmpl = BuildTemplate(cls);
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    for (int i = 0; i < count; i++) {
        HWND dlg = CreateDialogIndirectParamW(NULL, (LPCDLGTEMPLATEW)tmpl.data(), NULL, BenchProc, 0);
        if (!dlg) {
            fprintf(stderr, "uibench: the dialog was not created\n");
            return 1;
        }
        ShowWindow(dlg, SW_SHOW);
        RedrawWindow(dlg, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        DestroyWindow(dlg);
    }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    double s = (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9;
    printf("uibench: %d dialogs of 200 %s controls in %.3f s: %.1f dialogs/s\n", count,
           cls[0] == u'B' ? "Button" : "own", s, count / s);
    return 0;
}
