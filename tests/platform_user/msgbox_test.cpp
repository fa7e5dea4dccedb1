// MessageBoxW answers from the queue tests fill, else the default button,
// and logs every box.
#include <windows.h>
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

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

} // namespace
