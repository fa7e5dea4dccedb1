// Pictures: a dialog painted through the window manager matches the
// reference kept beside the tests.  PD_UPDATE_REFERENCE=1 writes the
// reference afresh from this run (look at it before keeping it).
#include <gtest/gtest.h>

#include <windows.h>
#include "pdplat/testapi_user.h"
#include "uifixture.h"
#include "uitest_util.h"


#include <string>

namespace {

// Answers TRUE for the two messages it handles, which tells the dialog manager to do nothing more
// with them, and FALSE for the rest, so that default handling runs.
INT_PTR CALLBACK PictureProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_INITDIALOG)
        return TRUE;
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        // DrawIcon takes the system's icon size. The DrawIconEx calls pass zero width and height
        // without DI_DEFAULTSIZE, which means the icon's own size, so both ways of sizing are in
        // the picture.
        DrawIcon(dc, 12, 118, LoadIconW(NULL, IDI_WARNING));
        DrawIconEx(dc, 52, 118, LoadIconW(NULL, IDI_INFORMATION), 0, 0, 0, NULL, DI_NORMAL);
        DrawIconEx(dc, 92, 118, LoadIconW(NULL, IDI_ERROR), 0, 0, 0, NULL, DI_NORMAL);
        DrawIconEx(dc, 132, 118, LoadIconW(NULL, IDI_QUESTION), 0, 0, 0, NULL, DI_NORMAL);
        // The check box is 13 by 13 pixels (180 to 193, 124 to 137) and the arrow below is 17 by
        // 17.
        RECT chk = {180, 124, 193, 137};
        DrawFrameControl(dc, &chk, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
        RECT arrow = {200, 122, 217, 139};
        DrawFrameControl(dc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN);
        EndPaint(h, &ps);
        // A dialog procedure's return value only says whether the message was handled; the
        // message's own result goes through this slot.
        SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
        return TRUE;
    }
    return FALSE;
}

TEST(PictureTest, DialogMatchesItsReference)
{
    // The control classes must exist before the dialog is created, since creation fails on an
    // unknown class.
    uit::RegisterTestControls();
    const DWORD ctl = WS_CHILD | WS_VISIBLE;
    uit::Template t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP, 0, 0, 0, 160, 110,
                    u"Picture");
    t.Item(u"PdTestGroup", u"", 20, ctl, 5, 4, 150, 46)
        .Item(u"PdTestRadio", u"First", 21, ctl | WS_TABSTOP | WS_GROUP, 12, 14, 60, 10)
        .Item(u"PdTestRadio", u"Second", 22, ctl, 12, 28, 60, 10)
        .Item(u"PdTestEdit", u"Text", 23, ctl | WS_TABSTOP, 80, 14, 68, 12, WS_EX_CLIENTEDGE)
        .Item(u"PdTestButton", u"OK", IDOK, ctl | WS_TABSTOP | 1, 50, 90, 50, 14)
        .Item(u"PdTestButton", u"Cancel", IDCANCEL, ctl | WS_TABSTOP, 105, 90, 50, 14);
    HWND dlg = CreateDialogIndirectParamW(NULL, t.Get(), NULL, PictureProc, 0);
    ASSERT_NE(dlg, nullptr);
    // Sends a check message to the radio buttons 21 and 22, so the identifiers must stay
    // consecutive. "Second" ends up checked.
    CheckRadioButton(dlg, 21, 22, 22);
    SetWindowPos(dlg, NULL, 40, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(dlg, SW_SHOW);
    std::string out = ::testing::TempDir() + "dialog.png";
    ASSERT_TRUE(PdTestCaptureWindow(dlg, out.c_str()));
    std::string ref = std::string(UIT_REF_DIR) + "/dialog.png";
    // Text is drawn through installed fonts: a few pixels may differ.
    EXPECT_TRUE(uifx::MatchesReference(out, ref, 24, 40));
    DestroyWindow(dlg);
}

} // namespace
