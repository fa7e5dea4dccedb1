// Shared pieces of the window and dialog tests: small control classes that
// behave like the standard ones where the dialog manager looks, a builder
// of in-memory templates and a message log (the recording parent, input and
// picture comparison are tests/platform_common's).
#pragma once
#include <windows.h>
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_user.h"

#include <string>
#include <vector>

namespace uit {

// Registers "PdTestButton" (a push button: BS_DEFPUSHBUTTON in the low
// style bits makes it the default), "PdTestRadio", "PdTestEdit" (takes
// characters) and "PdTestGroup" (transparent to the mouse), once.
void RegisterTestControls();

// Messages seen by windows whose procedure logs (LogProc) and by the
// test controls.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
std::vector<Seen> &Log();
std::vector<UINT> MessagesOf(HWND h, std::initializer_list<UINT> only);
// A window procedure that logs and passes on to DefWindowProcW.
LRESULT CALLBACK LogProc(HWND h, UINT m, WPARAM w, LPARAM l);
// Registers "PdTestLogWindow" (LogProc, white background) once.
void RegisterLogClass();

// A DLGTEMPLATEEX built in memory.
class Template {
public:
    Template(DWORD style, DWORD exStyle, short x, short y, short cx, short cy, const char16_t *title,
             WORD pointSize = 9, const char16_t *face = u"MS Shell Dlg");
    Template &Item(const char16_t *cls, const char16_t *text, DWORD id, DWORD style, short x, short y, short cx,
                   short cy, DWORD exStyle = 0);
    LPCDLGTEMPLATEW Get() const { return (LPCDLGTEMPLATEW)words_.data(); }

private:
    void Put(const char16_t *s);
    void Dword(DWORD v);
    std::vector<WORD> words_;
    size_t countAt_ = 0;
};

// The module holding the test templates (loaded once).
HINSTANCE TestModule();

} // namespace uit
