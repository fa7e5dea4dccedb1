// The stream checker on bad input: grammar errors, unbalanced jobs, values
// of the wrong type or shape, real values where integers are read; the
// streamed reading a large job gets, in modest memory; the clip in force
// followed through a page, and the marks it cuts.
#include "clipcheck.h"
#include "xlcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Bytes = std::vector<uint8_t>;

namespace {

const char kUEL[] = "\x1B%-12345X";

std::string Joined(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &e : v)
        s += e + "\n";
    return s;
}

}  // namespace

TEST(XlChecker, ReportsMalformedStreams)
{
    struct Row { const char *why; Bytes stream; const char *error; };
    const Row rows[] = {
        {"value without attribute", {0xC0, 0x01, 0x85}, "a value without an attribute"},
        {"attribute without value", {0xF8, 0x4B}, "attribute without a value"},
        {"unknown operator", {0x45}, "unknown byte"},
        {"unknown attribute", {0xC0, 0x01, 0xF8, 0x01, 0x85}, "unknown attribute id"},
        {"wrong data type", {0xC1, 0x01, 0x00, 0xF8, 0x46, 0x6E}, "wrong data type"},
        {"an attribute the operator does not take", {0xC1, 0x0C, 0x00, 0xF8, 0xA6, 0x7F},
         "SetClipMode: attribute CharSize is not one it takes"},
        {"array length not a number", {0xC8, 0xC3, 0x01, 0x00}, "array length"},
        {"array past the end", {0xC8, 0xC1, 0x05, 0x00, 0x01}, "past the end"},
        {"data past the end", {0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x09, 0x00},
         "runs past the end"},
        {"point data of the wrong size", {0xC1, 0x02, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50, 0x9D, 0xFB, 0x03, 1, 2, 3},
         "point data of 3 bytes"},
        {"data on an operator without data", {0x85, 0xFB, 0x01, 0x00}, "does not take embedded data"},
        {"EndPage outside a page", {0x44}, "EndPage"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        bool inPage = std::string(r.why) != "EndPage outside a page";
        xlcheck::Result res = inPage ? xlcheck::CheckStream(r.stream.data(), r.stream.size(), false)
                                     : xlcheck::CheckStream(r.stream.data(), r.stream.size(), true);
        ASSERT_FALSE(res.errors.empty());
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
}

TEST(XlChecker, ReportsUnbalancedJobs)
{
    struct Row { const char *why; std::string job; const char *error; };
    std::string head = std::string(kUEL) + "@PJL ENTER LANGUAGE=PCLXL\n) PCL XL;2;0;x\n";
    std::string session("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12);
    std::string open = std::string("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9);
    std::string page = std::string("\xC0\x00\xF8\x28\x43", 5);
    const Row rows[] = {
        {"no header", "@PJL X\n\x41", "text before the stream header"},
        {"class 4", std::string(kUEL) + ") PCL XL;4;0;x\n", "is not 1.1, 2.0, 2.1 or 3.0"},
        {"page without session", head + page, "BeginPage outside a session"},
        {"page never ended", head + session + open + page, "stream ends inside a page"},
        {"session with the source open", head + session + open + "\x42", "data source open"},
        {"big-endian data", head + session + std::string("\xC0\x00\xF8\x88\xC0\x00\xF8\x82\x48", 9),
         "big-endian"},
        {"text after the stream", head + session + "\x42" + kUEL + "garbage\n", "text after the stream"},
        {"RemoveStream between pages", head + session + open + std::string("\xC8\xC0\x02P1\xF8\x8B\x5F", 8),
         "RemoveStream outside a page"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)r.job.data(), r.job.size());
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
}

// Image and raster-pattern rows compressed by the encoder, framed as the
// image and pattern writers frame them, decoded by the checker.
TEST(XlChecker, WrongValueShapesAreReportedNotReadPast)
{
    const Bytes real32Width = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62,
                               0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0x6C,        // SourceWidth real32 1.0
                               0xC1, 0x01, 0x00, 0xF8, 0x6B, 0xB0,
                               0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x01, 0x00, 0xF8, 0x63,
                               0xC0, 0x00, 0xF8, 0x65,
                               0xC3, 0xFF, 0xFF, 0xF8, 0x6E,                    // PadBytesMultiple -1
                               0xB1, 0xFB, 0x04, 1, 2, 3, 4, 0xB2};
    const Bytes noAttrs = {0xB0, 0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x05, 0x00, 0xF8, 0x63,
                           0xC0, 0x02, 0xF8, 0x65, 0xB1, 0xFB, 0x01, 0x00, 0xB2};
    const Bytes hugeJpegBlock = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62,
                                 0xC1, 0x04, 0x00, 0xF8, 0x6C, 0xC1, 0x02, 0x00, 0xF8, 0x6B, 0xB0,
                                 0xC1, 0x00, 0x00, 0xF8, 0x6D,
                                 0xC2, 0x00, 0x00, 0x00, 0x40, 0xF8, 0x63,    // BlockHeight uint32 2^30
                                 0xC0, 0x02, 0xF8, 0x65, 0xB1, 0xFB, 0x01, 0x00, 0xB2};
    const Bytes emptyPoints = {0xC8, 0xC1, 0x00, 0x00, 0xF8, 0x4D, 0xC0, 0x01, 0xF8, 0x50,
                               0x9D, 0xFB, 0x00};
    struct Row { const char *why; const Bytes &stream; const char *error; };
    const Row rows[] = {
        {"real32 width", real32Width, "wrong data type"},
        {"image without attributes", noAttrs, "without SourceWidth"},
        {"block beyond the image", hugeJpegBlock, "more rows than the image has"},
        {"empty NumberOfPoints", emptyPoints, "wrong data type"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        xlcheck::Result res = xlcheck::CheckStream(r.stream.data(), r.stream.size(), false);
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
    std::string job = std::string("\x1B%-12345X) PCL XL;2;0;x\n") +
                      std::string("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12) +
                      std::string("\xC0\x00\xF8\x88\xC8\xC1\x00\x00\xF8\x82\x48", 11);   // DataOrg: empty array
    xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_NE(Joined(res.errors).find("big-endian"), std::string::npos) << Joined(res.errors);
}

// Run-length data is one stream over a block's padded rows: runs that go on
// past a row's end decode as other producers write them; a run past the
// block is malformed.  An 8-bit grey image of 3 x 2 pixels, rows padded to 4.
TEST(XlChecker, RunLengthRunsContinueAcrossRowEnds)
{
    auto image = [](const Bytes &rle) {
        Bytes b = {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC1, 0x03, 0x00, 0xF8, 0x6C,
                   0xC1, 0x02, 0x00, 0xF8, 0x6B, 0xD1, 0x30, 0x00, 0x20, 0x00, 0xF8, 0x67, 0xB0,
                   0xC1, 0x00, 0x00, 0xF8, 0x6D, 0xC1, 0x02, 0x00, 0xF8, 0x63, 0xC0, 0x01, 0xF8, 0x65,
                   0xB1, 0xFB, (uint8_t)rle.size()};
        b.insert(b.end(), rle.begin(), rle.end());
        b.push_back(0xB2);
        return b;
    };
    struct Row {
        const char *why;
        Bytes rle;
        std::vector<std::vector<uint8_t>> rows;   // empty: malformed
    };
    const Row rows[] = {
        {"one run over both rows", {0xF9, 0x11}, {{0x11, 0x11, 0x11}, {0x11, 0x11, 0x11}}},
        {"a run from a row's end into the next", {0x02, 1, 2, 3, 0xFC, 9},
         {{1, 2, 3}, {9, 9, 9}}},
        {"a row at a time", {0xFD, 0x22, 0x02, 4, 5, 6, 0x00, 0x00}, {{0x22, 0x22, 0x22}, {4, 5, 6}}},
        {"a run past the block", {0xF7, 0x11}, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        const Bytes stream = image(r.rle);
        xlcheck::Result res = xlcheck::CheckStream(stream.data(), stream.size(), false);
        if (r.rows.empty()) {
            EXPECT_NE(Joined(res.errors).find("malformed run-length"), std::string::npos) << Joined(res.errors);
            continue;
        }
        EXPECT_TRUE(res.errors.empty()) << Joined(res.errors);
        ASSERT_EQ(res.rasters.size(), 1u);
        EXPECT_EQ(res.rasters[0].rows, r.rows);
    }
}

// Jobs of other producers that established interpreters read: the protocol
// class 1.1 header is taken, and a narrower integer where an attribute takes
// a wider one is a warning, not an error; a real where an integer is taken
// stays an error.
TEST(XlChecker, LeniencyOfInterpretersIsAWarning)
{
    const std::string head = std::string(kUEL) + "@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;1;1;x\n";
    const std::string session("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12);
    const std::string open("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9);
    const std::string close("\x49\x42", 2);
    std::string job = head + session + open + close;
    xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    EXPECT_TRUE(res.errors.empty()) << Joined(res.errors);
    EXPECT_EQ(res.protocolClass, 1);
    EXPECT_EQ(res.protocolRevision, 1);

    // ReadChar's CharCode as a ubyte and as a real32 (the character's data aside).
    const Bytes ubyteCode = {0xC0, 0x41, 0xF8, 0xA2, 0x53};
    const Bytes realCode = {0xC5, 0x00, 0x00, 0x80, 0x3F, 0xF8, 0xA2, 0x53};
    xlcheck::Result w = xlcheck::CheckStream(ubyteCode.data(), ubyteCode.size(), false);
    EXPECT_EQ(Joined(w.errors).find("CharCode"), std::string::npos) << Joined(w.errors);
    EXPECT_NE(Joined(w.warnings).find("CharCode has the wrong data type 0xc0"), std::string::npos)
        << Joined(w.warnings);
    xlcheck::Result e = xlcheck::CheckStream(realCode.data(), realCode.size(), false);
    EXPECT_NE(Joined(e.errors).find("CharCode has the wrong data type 0xc5"), std::string::npos) << Joined(e.errors);
}

// A real where an integer is read is held within -2^32..2^32 (NaN is 0):
// casting an out-of-range real to a 64-bit integer is undefined behaviour.
// The first row is eight bytes: ColorSpace = +infinity, SetColorSpace.
TEST(XlChecker, RealValuesWhereIntegersAreReadAreHeldInRange)
{
    struct Row { const char *why; Bytes stream; const char *error; };
    const Row rows[] = {
        {"infinite colour space", {0xC5, 0x00, 0x00, 0x80, 0x7F, 0xF8, 0x03, 0x6A}, "wrong data type"},
        {"NaN colour space", {0xC5, 0x00, 0x00, 0xC0, 0x7F, 0xF8, 0x03, 0x6A}, "wrong data type"},
        {"huge negative source type", {0xC5, 0xCA, 0xF2, 0x49, 0xF1, 0xF8, 0x88, 0xC0, 0x01, 0xF8, 0x82, 0x48},
         "wrong data type"},
        {"huge image size", {0xC0, 0x00, 0xF8, 0x64, 0xC0, 0x02, 0xF8, 0x62, 0xC5, 0xCA, 0xF2, 0x49, 0x71, 0xF8, 0x6C,
                             0xC5, 0xCA, 0xF2, 0x49, 0x71, 0xF8, 0x6B, 0xB0, 0xB2},
         "source size out of range"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        xlcheck::Result res = xlcheck::CheckStream(r.stream.data(), r.stream.size(), false);
        EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }

    // Points of 1e30 and -1e30, then the same again relative: held, and
    // adding them up cannot overflow.
    const Bytes cursor = {0xD5, 0xCA, 0xF2, 0x49, 0x71, 0xCA, 0xF2, 0x49, 0xF1, 0xF8, 0x4C, 0x6B,
                          0xD5, 0xCA, 0xF2, 0x49, 0x71, 0xCA, 0xF2, 0x49, 0xF1, 0xF8, 0x4C, 0x6C};
    xlcheck::Result res = xlcheck::CheckStream(cursor.data(), cursor.size(), false);
    ASSERT_EQ(res.path.size(), 2u);
    const int64_t k = 4294967296LL;
    EXPECT_EQ(res.path[0].pts, (std::vector<int64_t>{k, -k}));
    EXPECT_EQ(res.path[1].pts, (std::vector<int64_t>{2 * k, -2 * k}));

    xlcheck::Value v;
    v.kind = xlcheck::Value::Real32;
    v.f = {NAN, INFINITY, -INFINITY, 1e30f, -1.5f, 2.9f, 8589934592.0f};
    const int64_t want[] = {0, k, -k, k, -1, 2, k};
    for (size_t i = 0; i < v.f.size(); ++i)
        EXPECT_EQ(v.integer(i), want[i]) << i;
}

namespace {

// A PCL XL job built by hand, one little-endian value at a time.
struct JobBuilder {
    Bytes b;
    void Text(const std::string &s) { b.insert(b.end(), s.begin(), s.end()); }
    void Byte(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v) { Byte((uint8_t)v); Byte((uint8_t)(v >> 8)); }
    void Attr(uint8_t id) { Byte(0xF8); Byte(id); }
    void UByte(uint8_t v, uint8_t id) { Byte(0xC0); Byte(v); Attr(id); }
    void UInt16(uint16_t v, uint8_t id) { Byte(0xC1); U16(v); Attr(id); }
    void UInt16XY(uint16_t x, uint16_t y, uint8_t id) { Byte(0xD1); U16(x); U16(y); Attr(id); }
    void SInt16XY(int16_t x, int16_t y, uint8_t id) { Byte(0xD3); U16((uint16_t)x); U16((uint16_t)y); Attr(id); }
    void Data(const Bytes &d)
    {
        if (d.size() < 256) {
            Byte(0xFB);
            Byte((uint8_t)d.size());
        } else {
            Byte(0xFA);
            for (int i = 0; i < 4; ++i)
                Byte((uint8_t)(d.size() >> (8 * i)));
        }
        b.insert(b.end(), d.begin(), d.end());
    }
    void Open()
    {
        Text(kUEL);
        Text("@PJL JOB NAME=\"big\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) PCL XL;2;1;big job\n");
        UInt16XY(600, 600, 0x89);
        UByte(0, 0x86);
        UByte(2, 0x8F);
        Byte(0x41);                  // BeginSession
        UByte(0, 0x88);
        UByte(1, 0x82);
        Byte(0x48);                  // OpenDataSource
    }
    // A page of paths and a run-length image of 1,024 x rows grey pixels.
    void Page(int paths, int rows)
    {
        UByte(0, 0x28);
        UByte(2, 0x25);
        Byte(0x43);                  // BeginPage
        UByte(1, 0x03);
        Byte(0x6A);                  // SetColorSpace gray
        Bytes offsets(100);
        for (size_t i = 0; i < offsets.size(); ++i)
            offsets[i] = (uint8_t)((i * 37) % 21 - 10);
        for (int i = 0; i < paths; ++i) {
            SInt16XY((int16_t)(100 + i), (int16_t)(200 + i), 0x4C);
            Byte(0x6B);              // SetCursor
            UInt16(50, 0x4D);
            UByte(1, 0x50);
            Byte(0x9D);              // LineRelPath
            Data(offsets);
            Byte(0x86);              // PaintPath
        }
        UByte(0, 0x64);
        UByte(2, 0x62);
        UInt16(1024, 0x6C);
        UInt16((uint16_t)rows, 0x6B);
        UInt16XY(1024, (uint16_t)rows, 0x67);
        Byte(0xB0);                  // BeginImage
        Bytes rle;
        for (int r = 0; r < rows; ++r)
            for (int run = 0; run < 8; ++run) {
                rle.push_back(0x81); // 128 times the next byte
                rle.push_back((uint8_t)(r + run));
            }
        UInt16(0, 0x6D);
        UInt16((uint16_t)rows, 0x63);
        UByte(1, 0x65);
        Byte(0xB1);                  // ReadImage
        Data(rle);
        Byte(0xB2);                  // EndImage
        UInt16(1, 0x31);
        Byte(0x44);                  // EndPage
    }
    void Close()
    {
        Byte(0x49);                  // CloseDataSource
        Byte(0x42);                  // EndSession
        Text(kUEL);
        Text("@PJL EOJ\r\n");
        Text(kUEL);
    }
};

}  // namespace

// Without keeping anything per operator the checker reaches the same
// verdict, and hands on the same listing line by line.
TEST(XlChecker, StreamedReadingAgreesWithTheKeptOne)
{
    JobBuilder j;
    j.Open();
    j.Page(3, 4);
    j.Page(2, 2);
    j.Close();
    xlcheck::Result kept = xlcheck::CheckJob(j.b.data(), j.b.size());
    ASSERT_TRUE(kept.errors.empty()) << Joined(kept.errors) << kept.listing;
    EXPECT_EQ(kept.pages, 2);
    ASSERT_EQ(kept.rasters.size(), 2u);
    EXPECT_EQ(kept.rasters[0].rows.size(), 4u);
    EXPECT_EQ(kept.rasters[0].rowCount, 4u);
    EXPECT_EQ(kept.opCount, kept.ops.size());

    xlcheck::Options opt;
    opt.keepOps = opt.keepPath = opt.keepRasters = opt.keepRows = false;
    std::vector<std::string> lines;
    opt.listing = [&](const std::string &l) { lines.push_back(l); };
    xlcheck::Result streamed = xlcheck::CheckJob(j.b.data(), j.b.size(), opt);
    EXPECT_EQ(streamed.errorCount, 0u);
    EXPECT_EQ(streamed.pages, 2);
    EXPECT_EQ(streamed.opCount, kept.opCount);
    EXPECT_TRUE(streamed.ops.empty());
    EXPECT_TRUE(streamed.path.empty());
    EXPECT_TRUE(streamed.rasters.empty());
    EXPECT_TRUE(streamed.listing.empty());
    EXPECT_TRUE(streamed.pjl.empty());

    // The kept listing, line for line, between the job's own lines.
    std::vector<std::string> expected = {"PJL  @PJL JOB NAME=\"big\"", "PJL  @PJL ENTER LANGUAGE=PCLXL",
                                         "HDR  ) PCL XL;2;1;big job (class 2.1)"};
    const char *images[] = {"image 1024x4, 8 bits a pixel, 4 rows decoded",
                            "image 1024x2, 8 bits a pixel, 2 rows decoded"};
    size_t at = 0, image = 0;
    for (size_t e = kept.listing.find('\n'); e != std::string::npos; at = e + 1, e = kept.listing.find('\n', at)) {
        std::string line = kept.listing.substr(at, e - at);
        expected.push_back(line);
        if (line.find("EndImage") != std::string::npos && image < 2)
            expected.push_back(images[image++]);
    }
    EXPECT_EQ(Joined(lines), Joined(expected));
}

// With the digest a listing tells apart two jobs whose image differs in
// one pixel, which the listing alone shows only by its length; the same
// job lists the same.
TEST(XlChecker, DigestListsAChangedPixelApart)
{
    JobBuilder j;
    j.Open();
    j.Page(1, 4);
    j.Close();
    Bytes changed = j.b;
    // The image's data block: ReadImage, then a data length of one byte.
    const uint8_t readImage[] = {0xB1, 0xFB};
    auto at = std::search(changed.begin(), changed.end(), std::begin(readImage), std::end(readImage));
    ASSERT_NE(at, changed.end());
    at[4] ^= 0x01;   // the value of the first run
    auto listing = [](const Bytes &job, bool digest) {
        xlcheck::Options opt;
        opt.digest = digest;
        xlcheck::Result r = xlcheck::CheckJob(job.data(), job.size(), opt);
        EXPECT_TRUE(r.errors.empty()) << Joined(r.errors);
        return r.listing;
    };
    EXPECT_EQ(listing(j.b, false), listing(changed, false));
    const std::string before = listing(j.b, true), after = listing(changed, true);
    EXPECT_NE(before, after);
    EXPECT_EQ(before, listing(j.b, true));
    EXPECT_NE(before.find("ReadImage StartLine=0 BlockHeight=4 CompressMode=1  [data 64 bytes #"), std::string::npos)
        << before;
}

TEST(XlChecker, ErrorsBeyondTheKeptOnesAreCounted)
{
    Bytes stream;
    for (int i = 0; i < 2000; ++i)
        stream.insert(stream.end(), {0x85, 0xFB, 0x00});   // NewPath with data
    xlcheck::Options opt;
    opt.maxErrors = 10;
    xlcheck::Result r = xlcheck::CheckStream(stream.data(), stream.size(), false, opt);
    EXPECT_EQ(r.errors.size(), 10u);
    EXPECT_EQ(r.errorCount, 2000u);
    EXPECT_EQ(r.opCount, 2000u);
}

// A 20 MB job through the command-line tool in modest memory: the tool keeps
// the input and one operator at a time (it used to need about 215 bytes for
// every byte of the job). Outside the sanitizer build the address space is
// limited to 256 MB; in it the peak resident size is held to 512 MB.
TEST(XlCheckerTool, ATwentyMegabyteJobRunsInModestMemory)
{
    JobBuilder j;
    j.Open();
    int pages = 0;
    while (j.b.size() < 20u * 1024 * 1024) {
        j.Page(100, 64);
        ++pages;
    }
    j.Close();
    char path[] = "/tmp/xlcheck_bigXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, j.b.data(), j.b.size()), (ssize_t)j.b.size());
    close(fd);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
#if defined(XLCHECK_TOOL_SANITIZED)
        std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        asan += (asan.empty() ? "" : ":") + std::string("quarantine_size_mb=16");
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
#else
        struct rlimit lim = {256ul << 20, 256ul << 20};
        setrlimit(RLIMIT_AS, &lim);
#endif
        execl(XLCHECK_TOOL, XLCHECK_TOOL, path, (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    // The listing runs to tens of megabytes: only its end is kept.
    std::string tail;
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        tail.append(buf, (size_t)n);
        if (tail.size() > 8192)
            tail.erase(0, tail.size() - 8192);
    }
    close(out[0]);
    int status = 0;
    struct rusage ru = {};
    ASSERT_EQ(wait4(pid, &status, 0, &ru), pid);
    unlink(path);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << tail;
    EXPECT_NE(tail.find(", " + std::to_string(pages) + " pages, 0 errors"), std::string::npos) << tail;
    EXPECT_LT(ru.ru_maxrss, 512L * 1024) << "peak resident size in KB";
}

// Images, palettes, patterns and sources the device would refuse: delta
// row in a class 2.0 stream, indexed pixels without a palette or beyond it,
// half a palette, an RGB colour in the grey space, a pattern of another
// page.
TEST(XlChecker, ReportsImagePaletteAndPatternMisuse)
{
    auto job = [](const char *cls, const std::string &body) {
        std::string head = std::string(kUEL) + ") PCL XL;" + cls + ";x\n";
        std::string session("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12);
        std::string open("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9);
        std::string page("\xC0\x00\xF8\x28\x43", 5);
        return head + session + open + page + body + std::string("\xC1\x01\x00\xF8\x31\x44\x49\x42", 8);
    };
    // A 1 x 1 8-bit image, direct or indexed, one block of the given mode.
    auto image = [](int mapping, int mode, const std::string &data) {
        std::string s = std::string("\xC0") + (char)mapping + "\xF8\x64" + std::string("\xC0\x02\xF8\x62", 4) +
                        std::string("\xC1\x01\x00\xF8\x6C\xC1\x01\x00\xF8\x6B\xD1\x01\x00\x01\x00\xF8\x67\xB0", 18) +
                        std::string("\xC1\x00\x00\xF8\x6D\xC1\x01\x00\xF8\x63\xC0", 11) + (char)mode +
                        "\xF8\x65\xB1\xFB" + (char)data.size() + data + "\xB2";
        return s;
    };
    const std::string grey("\xC0\x01\xF8\x03\x6A", 5);
    const std::string greyPal2("\xC0\x01\xF8\x03\xC0\x02\xF8\x02\xC8\xC1\x02\x00\x00\xFF\xF8\x06\x6A", 17);
    const std::string halfPalette("\xC0\x01\xF8\x03\xC8\xC1\x02\x00\x00\xFF\xF8\x06\x6A", 13);
    const std::string deltaRow("\x02\x00\x00\x7F", 4);
    const std::string pattern = std::string("\xC0\x00\xF8\x64\xC0\x02\xF8\x62\xC1\x01\x00\xF8\x6C", 13) +
                                std::string("\xC1\x01\x00\xF8\x6B\xD1\x01\x00\x01\x00\xF8\x67", 12) +
                                std::string("\xC3\x05\x00\xF8\x69\xC0\x01\xF8\x68\xB3", 10) +
                                std::string("\xC1\x00\x00\xF8\x6D\xC1\x01\x00\xF8\x63\xC0\x00\xF8\x65\xB4", 15) +
                                std::string("\xFB\x04\x10\x00\x00\x00\xB5", 7);
    const std::string select("\xC3\x05\x00\xF8\x08\x63", 6);
    const std::string endPageAndNew = std::string("\xC1\x01\x00\xF8\x31\x44", 6) + std::string("\xC0\x00\xF8\x28\x43", 5);
    struct Row { const char *why; std::string job; const char *error; };
    const Row rows[] = {
        {"delta row in 2.0", job("2;0", grey + image(0, 3, deltaRow)), "delta-row compression in a class 2.0"},
        {"delta row in 2.1", job("2;1", grey + image(0, 3, deltaRow)), nullptr},
        {"indexed without a palette", job("2;1", grey + image(1, 0, std::string("\x01\0\0\0", 4))),
         "indexed pixels without a palette"},
        {"index beyond the palette", job("2;1", greyPal2 + image(1, 0, std::string("\x05\0\0\0", 4))),
         "index 5 beyond the palette's 2 entries"},
        {"index within the palette", job("2;1", greyPal2 + image(1, 0, std::string("\x01\0\0\0", 4))), nullptr},
        {"palette without its depth", job("2;1", halfPalette), "only one of PaletteData and PaletteDepth"},
        {"RGB colour in the grey space",
         job("2;1", grey + std::string("\xC8\xC1\x03\x00\x01\x02\x03\xF8\x0B\x63", 10)), "RGBColor in a grey"},
        {"pattern of this page", job("2;1", grey + pattern + select), nullptr},
        {"pattern of the page before", job("2;1", grey + pattern + endPageAndNew + select),
         "pattern 5 is not defined on the page"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)r.job.data(), r.job.size());
        if (!r.error)
            EXPECT_TRUE(res.errors.empty()) << Joined(res.errors) << res.listing;
        else
            EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors) << res.listing;
    }
}

// A stream's data is what the device runs when the stream is executed: the
// checker reads it as such, its own header line and then the operators of a
// piece of a page, also when the data comes in several ReadStream
// operators, and reports what is wrong in it at the stream's end.
TEST(XlChecker, TheDataOfAStreamIsReadAsTheOperatorsItRuns)
{
    auto u32 = [](size_t v) {
        return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF), (char)(v >> 24)};
    };
    // BeginStream "S1", one ReadStream a piece, EndStream.
    auto stream = [&](const std::vector<std::string> &pieces) {
        std::string s = std::string("\xC8\xC1\x02\x00S1\xF8\x8B\x5B", 9);
        for (const std::string &p : pieces)
            s += "\xC2" + u32(p.size()) + "\xF8\x8C\x5C\xFA" + u32(p.size()) + p;
        return s + "\x5D";
    };
    const std::string header = ") PCL XL;2;1\n";
    const std::string rop = std::string("\xC0\xCC\xF8\x2C\x7B", 5);   // SetROP 204
    struct Row {
        const char *why;
        std::vector<std::string> pieces;
        const char *error;  // "" for none
    } const rows[] = {
        {"whole", {header + rop + rop}, ""},
        {"whole in two pieces", {header + rop.substr(0, 3), rop.substr(3) + rop}, ""},
        {"cut inside a value", {header + rop + rop.substr(0, 1)}, "stream \"S1\": at 000005: value runs past the end"},
        {"an operator that is none", {header + rop + "\x45"}, "stream \"S1\": at 000005: unknown byte"},
        {"no header line", {rop}, "stream \"S1\": its data does not begin with a stream header"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        const std::string s = stream(r.pieces);
        xlcheck::Result res = xlcheck::CheckStream((const uint8_t *)s.data(), s.size(), false);
        if (!*r.error)
            EXPECT_TRUE(res.errors.empty()) << Joined(res.errors);
        else
            EXPECT_NE(Joined(res.errors).find(r.error), std::string::npos) << Joined(res.errors);
    }
}

// The clip in force followed through pieces of a page: the box clip, a path
// made the clip, the graphics state saved and restored, the page transform,
// an exterior clip, and a stream the page runs.  A mark is a Rectangle; the
// page's printable area is 1000 x 1000.
TEST(XlChecker, FollowsTheClipInForceAndReportsTheMarksItCuts)
{
    auto i16 = [](int v) { return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; };
    auto box = [&](int l, int t, int r, int b) {
        return "\xE3" + i16(l) + i16(t) + i16(r) + i16(b) + "\xF8\x42";
    };
    auto real = [](float f) {
        std::string s(4, 0);
        memcpy(&s[0], &f, 4);
        return s;
    };
    auto clipRect = [&](int l, int t, int r, int b) { return box(l, t, r, b) + std::string("\xC0\x00\xF8\x53\x68", 5); };
    auto pathClip = [&](int l, int t, int r, int b, int region) {
        return box(l, t, r, b) + "\xA1\xC0" + std::string(1, (char)region) + "\xF8\x53\x67";
    };
    auto mark = [&](int l, int t, int r, int b) { return box(l, t, r, b) + "\xA0"; };
    const std::string origin100 = "\xD3" + i16(100) + i16(100) + "\xF8\x2A\x75";
    const std::string half = "\xD5" + real(0.5f) + real(0.5f) + "\xF8\x2B\x77";
    const std::string push = "\x61", pop = "\x60";
    auto u32 = [](size_t v) {
        return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF), (char)(v >> 24)};
    };
    auto stream = [&](const std::string &ops) {
        const std::string d = ") PCL XL;2;1\n" + ops;
        return std::string("\xC8\xC1\x02\x00S1\xF8\x8B\x5B", 9) + "\xC2" + u32(d.size()) + "\xF8\x8C\x5C\xFA" +
               u32(d.size()) + d + "\x5D";
    };
    const std::string exec = std::string("\xC8\xC1\x02\x00S1\xF8\x8B\x5E", 9);
    struct Row {
        const char *why;
        std::string page;
        const char *cut;   // "" for none
    } const rows[] = {
        {"inside the clip rectangle", clipRect(0, 0, 1000, 1000) + mark(900, 900, 1000, 1000), ""},
        {"across the clip rectangle", clipRect(0, 0, 1000, 500) + mark(10, 400, 100, 600),
         "at 00001b: Rectangle paints (10,400,100,600) outside the clip in force (0,0,1000,500)"},
        {"a rectangle clip replaces the one before",
         clipRect(0, 0, 100, 100) + clipRect(0, 0, 1000, 1000) + mark(10, 400, 100, 600), ""},
        {"a path clip narrows the rectangle", clipRect(0, 0, 1000, 1000) + pathClip(0, 0, 1000, 500, 0) +
                                                  mark(10, 400, 100, 600),
         "Rectangle paints (10,400,100,600) outside the clip in force (0,0,1000,500)"},
        {"an exterior path clip keeps the page", pathClip(0, 0, 1000, 500, 1) + mark(10, 400, 100, 600), ""},
        {"PopGS restores the clip", push + clipRect(0, 0, 10, 10) + pop + mark(10, 400, 100, 600), ""},
        {"the clip saved by PushGS holds", clipRect(0, 0, 10, 10) + push + mark(10, 400, 100, 600) + pop,
         "Rectangle paints (10,400,100,600) outside the clip in force (0,0,10,10)"},
        {"only the part inside the printable area counts", clipRect(0, 0, 1000, 1000) + mark(900, 900, 2000, 2000),
         ""},
        {"clip and mark in one scaled cell", origin100 + half + clipRect(0, 0, 1000, 1000) + mark(0, 900, 100, 1000),
         ""},
        {"a clip set before the cell's scale",
         origin100 + clipRect(0, 0, 1000, 400) + half + mark(0, 900, 100, 1000),
         "Rectangle paints (100,550,150,600) outside the clip in force (100,100,1100,500)"},
        {"a clip set before the cell's scale, its whole page", origin100 + clipRect(0, 0, 1000, 1000) + half +
                                                                   mark(0, 900, 100, 1000),
         ""},
        {"a stream run under a clip", stream(mark(10, 400, 100, 600)) + clipRect(0, 0, 1000, 500) + exec,
         "in stream \"S1\": Rectangle paints (10,400,100,600) outside the clip in force (0,0,1000,500)"},
    };
    xlcheck::ClipOptions area;
    area.pageWidth = area.pageHeight = 1000;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        const xlcheck::Result res = xlcheck::CheckStream((const uint8_t *)r.page.data(), r.page.size(), false);
        ASSERT_TRUE(res.errors.empty()) << Joined(res.errors);
        std::vector<std::string> said;
        for (const xlcheck::ClipCut &c : xlcheck::FindClipCuts(res, area))
            said.push_back(c.Describe());
        if (!*r.cut) {
            EXPECT_TRUE(said.empty()) << Joined(said);
        } else {
            ASSERT_EQ(said.size(), 1u) << Joined(said);
            EXPECT_NE(said[0].find(r.cut), std::string::npos) << said[0];
        }
    }
}

// What each sheet side places: its Orientation and MediaSize, every mark
// with its box on the sheet and in its own units and the brush it was
// painted with, a stream's marks under the stream's name, and the streams
// the page runs with the marks placed before them.
TEST(XlChecker, FollowsWhatEachSheetSidePlaces)
{
    auto i16 = [](int v) { return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; };
    auto u32 = [](size_t v) {
        return std::string{(char)(v & 0xFF), (char)(v >> 8 & 0xFF), (char)(v >> 16 & 0xFF), (char)(v >> 24)};
    };
    auto mark = [&](int l, int t, int r, int b) {
        return "\xE3" + i16(l) + i16(t) + i16(r) + i16(b) + "\xF8\x42\xA0";
    };
    const std::string form = ") PCL XL;2;1\n" + mark(0, 0, 50, 50);
    const std::string job =
        std::string(kUEL) + "@PJL ENTER LANGUAGE=PCLXL\n) PCL XL;2;1;x\n" +
        std::string("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12) +
        std::string("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9) +
        // The form "O1", defined before the pages.
        std::string("\xC8\xC1\x02\x00O1\xF8\x8B\x5B", 9) + "\xC2" + u32(form.size()) + "\xF8\x8C\x5C\xFA" +
        u32(form.size()) + form + "\x5D" +
        // A landscape envelope, turned: a mark in the page's colour at an
        // origin of (100,100), then the form.
        std::string("\xC0\x03\xF8\x28\xC0\x06\xF8\x25\x43", 9) + std::string("\xC0\x02\xF8\x03\x6A", 5) +
        std::string("\xC8\xC1\x03\x00\x01\x00\xFF\xF8\x0B\x63", 10) +
        "\xD3" + i16(100) + i16(100) + "\xF8\x2A\x75" + mark(10, 20, 30, 40) +
        std::string("\xC8\xC1\x02\x00O1\xF8\x8B\x5E", 9) + "\x44" +
        // A portrait side without a MediaSize, a grey mark.
        std::string("\xC0\x00\xF8\x28\x43", 5) + std::string("\xC0\x07\xF8\x09\x63", 5) + mark(1, 2, 3, 4) + "\x44" +
        "\x49\x42" + kUEL;
    const xlcheck::Result res = xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
    ASSERT_TRUE(res.errors.empty()) << Joined(res.errors);
    const std::vector<xlcheck::SheetSide> sides = xlcheck::FollowSheets(res);
    ASSERT_EQ(sides.size(), 2u);
    auto text = [](const xlcheck::Box &b) {
        return std::to_string((int)b.l) + "," + std::to_string((int)b.t) + "," + std::to_string((int)b.r) + "," +
               std::to_string((int)b.b);
    };
    const xlcheck::SheetSide &a = sides[0], &b = sides[1];
    EXPECT_EQ(a.orientation, 3);
    EXPECT_EQ(a.mediaSize, 6);
    ASSERT_EQ(a.marks.size(), 2u);
    EXPECT_EQ(text(a.marks[0].box), "110,120,130,140");
    EXPECT_EQ(text(a.marks[0].user), "10,20,30,40");
    EXPECT_EQ(a.marks[0].brush, (std::vector<uint8_t>{1, 0, 255}));
    EXPECT_EQ(a.marks[0].stream, "");
    EXPECT_EQ(a.marks[1].stream, "O1");
    EXPECT_EQ(text(a.marks[1].box), "100,100,150,150");
    ASSERT_EQ(a.runs.size(), 1u);
    EXPECT_EQ(a.runs[0].name, "O1");
    EXPECT_EQ(a.runs[0].marksBefore, 1u);
    EXPECT_EQ(b.orientation, 0);
    EXPECT_EQ(b.mediaSize, -1);
    ASSERT_EQ(b.marks.size(), 1u);
    EXPECT_EQ(b.marks[0].brush, (std::vector<uint8_t>{7}));
    EXPECT_TRUE(b.runs.empty());
}

// The tool reports a cut mark as an error only when asked to follow the
// clip (--clips W,H, the page's printable area), and refuses an area it
// cannot read.
TEST(XlCheckerTool, ReportsACutMarkWithClips)
{
    auto i16 = [](int v) { return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; };
    auto box = [&](int l, int t, int r, int b) { return "\xE3" + i16(l) + i16(t) + i16(r) + i16(b) + "\xF8\x42"; };
    const std::string job = std::string(kUEL) + "@PJL ENTER LANGUAGE=PCLXL\n) PCL XL;2;1;x\n" +
                            std::string("\xD1\x58\x02\x58\x02\xF8\x89\xC0\x00\xF8\x86\x41", 12) +
                            std::string("\xC0\x00\xF8\x88\xC0\x01\xF8\x82\x48", 9) +
                            std::string("\xC0\x00\xF8\x28\x43", 5) + box(0, 0, 1000, 500) +
                            std::string("\xC0\x00\xF8\x53\x68", 5) + box(10, 400, 100, 600) + "\xA0" + "\x44\x49\x42" +
                            kUEL;
    char path[] = "/tmp/xlcheck_clipXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, job.data(), job.size()), (ssize_t)job.size());
    close(fd);
    auto run = [&](const std::string &args, std::string *out) {
        FILE *p = popen(("'" XLCHECK_TOOL "' --quiet " + args + " '" + path + "' 2>&1").c_str(), "r");
        char buf[4096];
        size_t n;
        out->clear();
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out->append(buf, n);
        int st = pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };
    std::string out;
    EXPECT_EQ(run("", &out), 0) << out;
    EXPECT_EQ(out.find("cut:"), std::string::npos) << out;
    EXPECT_EQ(run("--clips 1000,1000", &out), 1) << out;
    EXPECT_NE(out.find("error: cut: page 1 at "), std::string::npos) << out;
    EXPECT_NE(out.find(": Rectangle paints (10,400,100,600) outside the clip in force (0,0,1000,500)"),
              std::string::npos)
        << out;
    // Below the mark, the printable area leaves nothing of it to cut.
    EXPECT_EQ(run("--clips 1000,300", &out), 0) << out;
    EXPECT_EQ(run("--clips 1000", &out), 2) << out;
    EXPECT_EQ(run("--clips 0,5", &out), 2) << out;
    unlink(path);
}
