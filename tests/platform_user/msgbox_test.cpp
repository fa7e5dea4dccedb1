// MessageBoxW answers from the queue tests fill, else the default button,
// logs every box, and draws a logged box as it would stand.
#include <windows.h>
#include "pdplat/testapi.h"
#include "uifixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { PdMessageBoxReset(); }
    void TearDown() override { PdMessageBoxReset(); }
};

TEST_F(MessageBoxTest, QueuedAnswersComeFirstInOrderThenTheDefaultButton)
{
    PdQueueMessageBoxAnswer(IDNO);
    PdQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(NULL, u"first", u"Question", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(NULL, u"second", u"Question", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(NULL, u"third", u"Question", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBoxW(NULL, u"fourth", u"Question", MB_YESNO), IDYES);
    EXPECT_EQ(PdGetMessageBoxCount(), 4u);
}

TEST_F(MessageBoxTest, DefaultButtonOfEveryBoxType)
{
    struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
        // A default button beyond the box's buttons is its first.
        {MB_OK | MB_DEFBUTTON3, IDOK},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxW(NULL, u"text", u"caption", c.type), c.answer);
    }
}

TEST_F(MessageBoxTest, LogKeepsOwnerCaptionTextTypeAndAnswer)
{
    HWND owner = (HWND)(ULONG_PTR)0x1234;
    PdQueueMessageBoxAnswer(IDRETRY);
    MessageBoxW(owner, u"Line 1\nLine 2", u"Warning", MB_RETRYCANCEL | MB_ICONWARNING);
    MessageBoxW(NULL, NULL, NULL, MB_OK);
    PDMESSAGEBOXLOG log;
    ASSERT_TRUE(PdGetMessageBox(0, &log));
    EXPECT_EQ(log.hOwner, owner);
    EXPECT_EQ(std::u16string(log.pCaption), u"Warning");
    EXPECT_EQ(std::u16string(log.pText), u"Line 1\nLine 2");
    EXPECT_EQ(log.uType, (UINT)(MB_RETRYCANCEL | MB_ICONWARNING));
    EXPECT_EQ(log.nAnswer, IDRETRY);
    // The texts stay valid while more boxes are logged.
    const char16_t *first = log.pText;
    for (int i = 0; i < 100; i++)
        MessageBoxW(NULL, u"more", u"more", MB_OK);
    EXPECT_EQ(std::u16string(first), u"Line 1\nLine 2");
    ASSERT_TRUE(PdGetMessageBox(1, &log));
    EXPECT_EQ(std::u16string(log.pCaption), u"Error");
    EXPECT_EQ(std::u16string(log.pText), u"");
    EXPECT_FALSE(PdGetMessageBox(102, &log));
    PdMessageBoxReset();
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
}

// The picture of a box shows the icon its type names at the top left (the
// system's pictures: a yellow warning triangle, a blue question or
// information circle, a red stop circle), none for a box without one, the
// text to the right of the icon, broken into lines and growing the box
// downwards, and the buttons under both.
TEST_F(MessageBoxTest, PictureShowsTheIconTheTextAndTheButtons)
{
    const COLORREF yellow = RGB(250, 200, 30), blue = RGB(40, 100, 200), red = RGB(220, 40, 40);
    struct {
        UINT type;
        COLORREF colour;  // the icon's own colour; 0: no icon
    } cases[] = {
        {MB_OK | MB_ICONWARNING, yellow},
        {MB_YESNO | MB_ICONQUESTION, blue},
        {MB_OK | MB_ICONINFORMATION, blue},
        {MB_OKCANCEL | MB_ICONERROR, red},
        {MB_OK, 0},
    };
    const std::string png = ::testing::TempDir() + "msgbox_picture.png";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        PdMessageBoxReset();
        MessageBoxW(NULL, u"Enter a value within the following range.", u"Warning", c.type);
        ASSERT_TRUE(PdTestCaptureMessageBox(0, png.c_str()));
        uifx::PngImage img(png);
        ASSERT_TRUE(img.Loaded());
        // Where each of the icons' colours shows.
        long seen[3] = {};
        int textLeft = img.W();
        for (int y = 0; y < img.H(); y++)
            for (int x = 0; x < img.W(); x++) {
                const COLORREF p = img.At(x, y);
                const COLORREF colours[3] = {yellow, blue, red};
                for (int k = 0; k < 3; k++)
                    seen[k] += p == colours[k];
                // The text: black ink between the caption bar and the
                // buttons, right of the icon's place (12 to 44).
                if (p == RGB(0, 0, 0) && y > 30 && y < 60 && x > (c.colour ? 44 : 8) && x < img.W() - 8)
                    textLeft = std::min(textLeft, x);
            }
        for (int k = 0; k < 3; k++) {
            const COLORREF colours[3] = {yellow, blue, red};
            if (colours[k] == c.colour)
                EXPECT_GT(seen[k], 100) << "the icon";
            else
                EXPECT_EQ(seen[k], 0) << k;
        }
        EXPECT_GE(textLeft, c.colour ? 54 : 12) << "the text stands beside the icon";
        EXPECT_LT(textLeft, c.colour ? 64 : 20);
    }
    // More lines, a taller box; a line longer than the box's widest text is
    // broken, not cut.
    PdMessageBoxReset();
    MessageBoxW(NULL, u"one\ntwo\nthree", u"Warning", MB_OK | MB_ICONWARNING);
    MessageBoxW(NULL, u"one\ntwo\nthree\nfour\nfive\nsix\nseven", u"Warning", MB_OK | MB_ICONWARNING);
    std::u16string longText;
    for (int i = 0; i < 100; i++)
        longText += u"word ";
    MessageBoxW(NULL, longText.c_str(), u"Warning", MB_OK | MB_ICONWARNING);
    int heights[3] = {}, widths[3] = {};
    for (DWORD i = 0; i < 3; i++) {
        ASSERT_TRUE(PdTestCaptureMessageBox(i, png.c_str()));
        uifx::PngImage img(png);
        heights[i] = img.H();
        widths[i] = img.W();
    }
    EXPECT_GE(heights[1] - heights[0], 40) << "four more lines";
    EXPECT_GT(heights[2], heights[0]) << "the long line broken into more than three";
    EXPECT_LT(widths[2], 560);
    EXPECT_FALSE(PdTestCaptureMessageBox(3, png.c_str()));
}

} // namespace
