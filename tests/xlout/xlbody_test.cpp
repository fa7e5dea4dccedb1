// A stored page body read through against the encoder's grammar: a body the
// encoder wrote is whole, and is whole cut short only where one of its
// operators (with its data) ends outside an image, as the checker reads it; a
// byte that begins nothing the encoder writes there is found where it
// stands.  The body is read in small pieces, as a store may hand it out.
#include "xltest.h"

#include <set>

namespace {

// Reads at most three bytes a call.
DWORD ReadFew(void *pContext, DWORD dwOffset, void *pv, DWORD cb)
{
    const Bytes &b = *(const Bytes *)pContext;
    if (dwOffset >= b.size())
        return 0;
    DWORD n = (DWORD)std::min<size_t>({(size_t)cb, (size_t)3, b.size() - dwOffset});
    memcpy(pv, b.data() + dwOffset, n);
    return n;
}

XLBODYCHECK Check(const Bytes &b, size_t n, DWORD *pAt = nullptr)
{
    DWORD at = 0;
    XLBODYCHECK c = XlCheckPageBody(ReadFew, (void *)&b, (DWORD)n, &at);
    if (pAt)
        *pAt = at;
    return c;
}

class XlBodyTest : public XlTest {
protected:
    // A page's content as the encoder writes it: scalars, pairs, boxes and
    // arrays, real numbers, embedded data of one and of four length bytes
    // (more than the reader's buffer), and the vendor's operator with
    // values loose.
    Bytes Page()
    {
        std::vector<BYTE> rows(5000), row(100);
        for (size_t i = 0; i < rows.size(); i++)
            rows[i] = (BYTE)(i * 13);
        EXPECT_TRUE(XL_SetROP(pe, 204));
        EXPECT_TRUE(XL_SetCursor(pe, 1200, -300));
        EXPECT_TRUE(XL_SetClipRectangle(pe, 10, 20, 3000, 4000));
        EXPECT_TRUE(XL_SetPageScale(pe, 1500000, 1500000));
        EXPECT_TRUE(XL_SetColorSpace(pe, eGray, nullptr, 0));
        EXPECT_TRUE(XL_BeginImage(pe, 100, 51, BMF_8BPP, eDirectPixel, 0, 0, 100, 51));
        EXPECT_TRUE(XL_ReadImage(pe, rows.data(), 0, 50, (DWORD)rows.size(), eNoCompression));
        EXPECT_TRUE(XL_ReadImage(pe, row.data(), 50, 1, (DWORD)row.size(), eNoCompression));
        EXPECT_TRUE(XL_WriteOperator(pe, XLOP_EndImage));
        EXPECT_TRUE(XL_ExecStream(pe, "O0"));
        EXPECT_TRUE(XL_VendorUnique(pe, "VDU/194_5/200_AB/248_12/"));
        EXPECT_TRUE(XL_SetROP(pe, 252));
        return Take();
    }
};

}  // namespace

TEST_F(XlBodyTest, APageIsWholeExactlyWhereAnOperatorEnds)
{
    const Bytes page = Page();
    xlcheck::Result r = xlcheck::CheckStream(page.data(), page.size());
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    ASSERT_GE(r.ops.size(), 12u);
    // Where each operator (and its data) ends, as the checker reads them,
    // but for those that leave an image open.
    std::set<size_t> ends;
    bool image = false;
    for (const xlcheck::Op &op : r.ops) {
        size_t end = op.offset + 1;
        if (op.hasData)
            end += (page[end] == 0xFA ? 5 : 2) + op.data.size();
        image = (image || op.name == "BeginImage") && op.name != "EndImage";
        if (!image)
            ends.insert(end);
    }
    ASSERT_EQ(*ends.rbegin(), page.size());
    EXPECT_EQ(Check(page, page.size()), XLBODY_WHOLE);
    EXPECT_EQ(Check(page, 0), XLBODY_EMPTY);
    for (size_t n = 1; n < page.size(); n++) {
        const XLBODYCHECK c = Check(page, n);
        if (ends.count(n))
            EXPECT_EQ(c, XLBODY_WHOLE) << "cut at " << n;
        else
            EXPECT_EQ(c, XLBODY_CUT) << "cut at " << n;
    }
}

TEST_F(XlBodyTest, ABytePlacedWhereNoneOfTheEncodersStandsIsFoundThere)
{
    const Bytes page = Page();
    xlcheck::Result r = xlcheck::CheckStream(page.data(), page.size());
    ASSERT_TRUE(r.errors.empty());
    // Each operator byte made a byte that begins nothing, an operator that
    // opens or closes a page, session, data source or stream, or a data
    // type the encoder does not write.
    for (uint8_t bad : {0x00, 0x20, 0x43, 0x44, 0x41, 0x48, 0x5B, 0x5C, 0x5D, 0xCD, 0xE5, 0xFF}) {
        for (const xlcheck::Op &op : r.ops) {
            Bytes b = page;
            b[op.offset] = bad;
            DWORD at = 0;
            const XLBODYCHECK c = Check(b, b.size(), &at);
            EXPECT_EQ(c, XLBODY_GARBLED) << op.name << " made 0x" << std::hex << (int)bad;
            EXPECT_EQ(at, op.offset) << op.name;
        }
    }
    // A value without its attribute id, and an id without its value, before
    // an operator other than the vendor's.
    const Bytes loose[] = {{0xC0, 0x05, 0x7B}, {0xF8, 0x2C, 0x7B}, {0xC0, 0x05, 0xC0, 0x06, 0xF8, 0x2C, 0x7B}};
    for (const Bytes &b : loose)
        EXPECT_EQ(Check(b, b.size()), XLBODY_GARBLED) << HexOf(b);
    // Embedded data after anything but an operator.
    const Bytes data = {0xC0, 0xCC, 0xF8, 0x2C, 0xFB, 0x01, 0x00};
    EXPECT_EQ(Check(data, data.size()), XLBODY_GARBLED);
    // Bytes after the page.
    for (const Bytes &tail : {Bytes{0x0D, 0x0A}, Bytes{'%', '%', 'E', 'O', 'F'}, Bytes{0xC0}}) {
        Bytes b = page;
        b.insert(b.end(), tail.begin(), tail.end());
        EXPECT_NE(Check(b, b.size()), XLBODY_WHOLE) << HexOf(tail);
    }
}

// An attribute an operator does not take, an attribute id the protocol does
// not have and a data type an attribute does not take are damage, found
// where they stand (the operator, the attribute's value); a narrower
// integer where the attribute takes a wider number is read, as the stream
// checker reads it.
TEST_F(XlBodyTest, AttributesAreHeldToTheOperatorsThatTakeThem)
{
    struct Row {
        const char *what;
        Bytes body;
        XLBODYCHECK check;
        DWORD at;
    } const rows[] = {
        {"SetClipMode given FillMode", {0xC0, 0x00, 0xF8, 0x46, 0x7F}, XLBODY_GARBLED, 4},
        {"SetFillMode given an unknown id", {0xC0, 0x00, 0xF8, 0x01, 0x6E}, XLBODY_GARBLED, 0},
        {"SetROP given a uint16 ROP3", {0xC0, 0x00, 0xF8, 0x46, 0x6E, 0xC1, 0xCC, 0x00, 0xF8, 0x2C, 0x7B},
         XLBODY_GARBLED, 5},
        {"SetCharBoldValue given a ubyte", {0xC0, 0x01, 0xF8, 0xB1, 0x7D}, XLBODY_WHOLE, 0},
        {"SetClipMode given ClipMode", {0xC0, 0x01, 0xF8, 0x54, 0x7F}, XLBODY_WHOLE, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        DWORD at = 0;
        EXPECT_EQ(Check(r.body, r.body.size(), &at), r.check);
        EXPECT_EQ(at, r.at);
        const xlcheck::Result x = xlcheck::CheckStream(r.body.data(), r.body.size());
        EXPECT_EQ(x.errors.empty(), r.check == XLBODY_WHOLE) << (x.errors.empty() ? "" : x.errors.front());
    }
}
