// The resident Japanese repertoire answers, for every one of the 65,536
// values, what Python's cp932 codec gives.
#include "xltexttest.h"

using namespace xltext;

namespace {

TEST(JapaneseRepertoire, EqualsTheCodePageAsPythonReadsIt)
{
    // The script prints 65,536 characters, '1' for a member.
    int status = -1;
    std::string want = Python("repertoire.py", "", &status);
    ASSERT_EQ(status, 0) << want;
    // One flag for each value plus one trailing character. The size must hold before the loop
    // below indexes want.
    ASSERT_EQ(want.size(), 65537u);
    std::string have;
    size_t count = 0;
    // The counter is wider than a 16-bit WCHAR, which would wrap to 0 and never reach 0x10000.
    for (unsigned c = 0; c < 0x10000; ++c) {
        bool in = IsResidentJapaneseChar((WCHAR)c) != 0;
        have += in ? '1' : '0';
        count += in;
    }
    EXPECT_EQ(count, 7484u);
    for (unsigned c = 0; c < 0x10000; ++c)
        if (have[c] != want[c])
            ADD_FAILURE() << std::hex << "U+" << c << " differs";
    size_t runs = 0;
    // A run starts at a member whose predecessor is not one, so "01101" has two. The test for c ==
    // 0 keeps have[c - 1] inside the string.
    for (unsigned c = 0; c < 0x10000; ++c)
        runs += have[c] == '1' && (c == 0 || have[c - 1] == '0');
    EXPECT_EQ(runs, 4247u);
}

TEST(JapaneseRepertoire, Edges)
{
    // Several values sit on either side of a boundary, such as 0x1F and 0x20. Others pin
    // Microsoft's mapping, which has the fullwidth tilde 0xFF5E but not the wave dash 0x301C.
    struct {
        WCHAR c;
        bool in;
    } cases[] = {{0x0020, true},  {0x007E, true},  {0x001F, false}, {0x007F, false}, {0x0080, false},
                 {0x00A0, false}, {0xFF61, true},  {0xFF9F, true},  {0xFFE5, true},  {0xFFE6, false},
                 {0x2170, true},  {0xFA0E, true},  {0xE000, false}, {0x4E00, true},  {0x9FA1, false},
                 {0x00A5, false}, {0x2212, false}, {0x301C, false}, {0xFF5E, true},  {0x2225, true}};
    for (auto &c : cases)
        EXPECT_EQ(IsResidentJapaneseChar(c.c) != 0, c.in) << std::hex << (unsigned)c.c;
}

}  // namespace
