// A recording printer-interface DLL: DrvDocumentEvent writes one line per
// event to the test's sink and answers as the test set it up; it can hand
// back a DEVMODE of its own at CREATEDCPRE and RESETDCPRE, draw on the page
// at ENDPAGE and send a private escape at STARTDOC, as a real one does.
#include "../recdrv/recorder.h"

#include <winddiui.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

RECSINK g_sink = nullptr;
RecUiConfig g_config = {};
std::vector<BYTE> g_devmode;  // the DEVMODE handed back

void Rec(const char *line)
{
    if (g_sink)
        g_sink(line);
}

const char *Name(int ev)
{
    static const char *names[] = {"?", "CREATEDCPRE", "CREATEDCPOST", "RESETDCPRE", "RESETDCPOST", "STARTDOC",
                                  "STARTPAGE", "ENDPAGE", "ENDDOC", "ABORTDOC", "DELETEDC", "ESCAPE", "ENDDOCPOST",
                                  "STARTDOCPOST"};
    return ev >= 0 && ev <= 13 ? names[ev] : "?";
}

// A copy of the DEVMODE with the configured orientation.
DEVMODEW *Replacement(const DEVMODEW *in)
{
    if (!in)
        return nullptr;
    size_t cb = (size_t)in->dmSize + in->dmDriverExtra;
    g_devmode.assign(cb, 0);
    memcpy(g_devmode.data(), in, cb);
    DEVMODEW *dm = (DEVMODEW *)g_devmode.data();
    dm->dmOrientation = g_config.orientation;
    dm->dmFields |= DM_ORIENTATION;
    return dm;
}

}  // namespace

extern "C" int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                       PVOID pvOut)
{
    char line[160];
    snprintf(line, sizeof line, "event %s%s", Name(iEsc), hdc ? "" : " (no DC)");
    Rec(line);
    int answer = iEsc >= 0 && iEsc < 16 && g_config.answers[iEsc] ? g_config.answers[iEsc] : DOCUMENTEVENT_SUCCESS;
    if (answer == DOCUMENTEVENT_FAILURE)
        return answer;
    switch (iEsc) {
    case DOCUMENTEVENT_CREATEDCPRE:
        if (g_config.orientation && pvOut && cbOut >= sizeof(DEVMODEW *))
            *(DEVMODEW **)pvOut = Replacement(((DOCEVENT_CREATEDCPRE *)pvIn)->pdm);
        break;
    case DOCUMENTEVENT_RESETDCPRE:
        if (g_config.orientation && pvOut && cbOut >= sizeof(DEVMODEW *))
            *(DEVMODEW **)pvOut = Replacement(*(DEVMODEW **)pvIn);
        break;
    case DOCUMENTEVENT_STARTDOC:
        if (g_config.escapeAtStartDoc) {
            char in[4] = {'j', 'o', 'b', 0}, out[4] = {};
            ExtEscape(hdc, 0x1234, 4, in, 4, out);
        }
        break;
    case DOCUMENTEVENT_ENDPAGE:
        if (g_config.drawAtEndPage) {
            HGDIOBJ old = SelectObject(hdc, GetStockObject(NULL_BRUSH));
            Rectangle(hdc, 10, 10, 60, 60);
            SelectObject(hdc, old);
        }
        break;
    default:
        break;
    }
    return answer;
}

extern "C" void RecUiSetSink(RECSINK sink)
{
    g_sink = sink;
}

extern "C" void RecUiConfigure(const RecUiConfig *config)
{
    g_config = *config;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
