// The input rules of the Initialize page and its dialogs: e-mail addresses
// (with double-byte characters of code page 932), the cut of a long address
// and the access number.
#include "pdbase.h"
#include "auth/authrules.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class AuthRules : public ::testing::Test {
protected:
    void SetUp() override { PdSetAnsiCodePage(932); }
    void TearDown() override { PdSetAnsiCodePage(1252); }
};

TEST_F(AuthRules, MailAddress)
{
    struct Case {
        const char *text;
        BOOL valid;
    } cases[] = {
        {"", TRUE},
        {"a@b", TRUE},
        {"user.name@example.com", TRUE},
        {"@example.com", FALSE},
        {"user@", FALSE},
        {"a@b@c", FALSE},
        {"plain", FALSE},
        {"@", FALSE},
        // 0x83 0x40 is one double-byte character whose trail byte is 0x40.
        {"\x83\x40", FALSE},
        {"\x83\x40@b", TRUE},
        {"a@\x83\x40", TRUE},
        {"a\x83\x40@b\x83\x40", TRUE},
        {"\x83\x40\x83\x40", FALSE},
        // The at sign right after a double-byte character is still one.
        {"\x83\x40@", FALSE},
        // A lead byte at the very end stands alone.
        {"a@b\x83", TRUE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidMailAddress(c.text), c.valid) << c.text;
    // In code page 1252 the same bytes are two characters, the second an at
    // sign.
    PdSetAnsiCodePage(1252);
    EXPECT_TRUE(IsValidMailAddress("\x83\x40" "b"));
    EXPECT_FALSE(IsValidMailAddress("\x83\x40"));
}

TEST_F(AuthRules, LongAddressCutWithoutSplittingACharacter)
{
    // The record keeps 127 bytes and a terminator, and the job carries 127.
    std::string ascii(200, 'a');
    EXPECT_EQ(CutMailAddressLength(ascii.c_str(), ascii.size()), 127u);
    EXPECT_EQ(CutMailAddressLength(ascii.c_str(), 128), 127u);
    EXPECT_EQ(CutMailAddressLength(ascii.c_str(), 127), 127u);
    EXPECT_EQ(CutMailAddressLength(ascii.c_str(), 90), 90u);
    // 126 single bytes then a double-byte character: its lead byte would be
    // the 127th byte.
    std::string s(126, 'a');
    s += "\x83\x40zzzz";
    EXPECT_EQ(CutMailAddressLength(s.c_str(), s.size()), 126u);
    // 125 single bytes and a double-byte character end exactly at 127.
    std::string t(125, 'a');
    t += "\x83\x40zzzz";
    EXPECT_EQ(CutMailAddressLength(t.c_str(), t.size()), 127u);
    // Double-byte characters only, 0x83 0x83 pairs: the trail byte is a lead
    // byte value too, yet the cut follows the characters.
    std::string u;
    for (int i = 0; i < 100; i++)
        u += "\x83\x83";
    EXPECT_EQ(CutMailAddressLength(u.c_str(), u.size()), 126u);
    std::string v = "a" + u;
    EXPECT_EQ(CutMailAddressLength(v.c_str(), v.size()), 127u);
}

TEST_F(AuthRules, AccessNumber)
{
    struct Case {
        const char *text;
        BOOL valid;
    } cases[] = {{"", TRUE},      {"0002", TRUE},  {"9999", TRUE}, {"0001", FALSE}, {"0000", FALSE},
                 {"12", FALSE},   {"123", FALSE},  {"2", FALSE},   {"12345", FALSE}, {"12ab", TRUE},
                 {"ab12", FALSE}, {"0010", TRUE}};
    for (const Case &c : cases)
        EXPECT_EQ(IsValidAccessNumber(c.text), c.valid) << c.text;
}

}  // namespace
