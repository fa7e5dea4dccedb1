// The metric and inch shift fields as numbers: conversions both ways with
// their rounding, ranges in inches, range labels and typed texts.
#include <gtest/gtest.h>
#include "paperdlg/shiftfield.h"
#include <string>

namespace {

TEST(ShiftFieldNumbers, ConversionsRoundToTheNearestStepBothWays)
{
    struct Case {
        LONG mm, inch;      // 0.1 mm -> 0.001 inch
        LONG inchIn, mmOut; // 0.001 inch -> 0.1 mm
    } cases[] = {
        {123, 484, 500, 127},   // 12.3 mm; 0.5 inch = 12.7 mm
        {2500, 9843, 9842, 2500}, // the largest image shift, and its inch maximum back
        {0, 0, 0, 0},
        {10, 39, 40, 10},       // spine width minimum
        {125, 492, 492, 125},
        {1, 4, 1, 0},           // the smallest steps
        {-15, -58, -58, -14},   // negative values: the bias then a cut toward zero
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mm);
        EXPECT_EQ(ShiftMMToInch(c.mm), c.inch);
        EXPECT_EQ(ShiftInchToMM(c.inchIn), c.mmOut);
    }
    // Every whole tenth of a millimetre of the image-shift range survives a
    // trip through inches.
    for (LONG mm = 0; mm <= 2500; mm++)
        ASSERT_EQ(ShiftInchToMM(ShiftMMToInch(mm)), mm) << mm;
}

TEST(ShiftFieldNumbers, RangesInInchesStayInsideTheMetricRange)
{
    struct Case {
        LONG mn, mx, imn, imx;
    } cases[] = {
        {0, 2500, 0, 9842}, {10, 300, 40, 1181}, {100, 150, 394, 590}, {-1000, 1000, -3937, 3937},
        {-5, 20, -18, 78},
    };
    for (const Case &c : cases) {
        LONG a = 0, b = 0;
        ConvShiftRangeToInch(&a, &b, c.mn, c.mx);
        EXPECT_EQ(a, c.imn) << c.mn << ".." << c.mx;
        EXPECT_EQ(b, c.imx) << c.mn << ".." << c.mx;
        // The inch bounds, taken back to millimetres, are never outside.
        if (c.mn != -c.mx) {
            EXPECT_GE(ShiftInchToMM(a), c.mn);
            EXPECT_LE(ShiftInchToMM(b), c.mx);
        }
    }
}

TEST(ShiftFieldNumbers, LabelsAndTypedTexts)
{
    struct Label {
        BYTE unit;
        LONG mn, mx;
        const char16_t *text;
    } labels[] = {
        {0, 0, 2500, u"mm [0.0...250.0]"},       {1, 0, 9842, u"inch [0.000...9.842]"},
        {0, -5, 5, u"mm [-0.5...0.5]"},          {1, -3937, 3937, u"inch [-3.937...3.937]"},
        {0, 100, 150, u"mm [10.0...15.0]"},      {1, 394, 590, u"inch [0.394...0.590]"},
    };
    for (const Label &l : labels) {
        WCHAR out[260] = {};
        FormatShiftRangeLabel(l.unit, l.mn, l.mx, out, 260);
        EXPECT_EQ(std::u16string(out), l.text);
    }
    // A short buffer is cut, never overrun.
    WCHAR small[6];
    memset(small, 0x55, sizeof small);
    FormatShiftRangeLabel(0, 0, 2500, small, 5);
    EXPECT_EQ(std::u16string(small), u"mm [");

    struct Typed {
        BYTE unit;
        const char16_t *text;
        LONG value;
    } typed[] = {
        {0, u"12.34", 123}, {0, u"12.5", 125}, {0, u"-1.5", -15}, {0, u"250", 2500}, {0, u"9.99", 99},
        {1, u"0.5", 500},   {1, u"9.842", 9842}, {1, u"0.0005", 0}, {1, u"1", 1000},
    };
    for (const Typed &t : typed)
        EXPECT_EQ(ParseShiftText(t.unit, (const WCHAR *)t.text), t.value) << t.value;
}

} // namespace
