// Fuzz target of the stream checker: any bytes, read as a job, as a bare
// stream and as a piece of a page, kept and streamed, and the job's header
// facts held against its pages by the sample's command file. Seeds: jobs and
// page pieces written by the encoder under a header that states each fact.
#include "jobfacts.h"
#include "xlcheck.h"
#include "xlout/xlout.h"

#include <cstdint>
#include <vector>

namespace {

// The encoder knows the sink by its XLSINK pointer alone, and Write casts that back to the whole
// object. This works because sink is the first member; a field put before it would break the cast.
struct VectorSink {
    XLSINK sink;   // first
    std::vector<uint8_t> bytes;
    static BOOL Write(XLSINK *s, const void *pv, DWORD cb)
    {
        VectorSink *v = (VectorSink *)s;
        v->bytes.insert(v->bytes.end(), (const uint8_t *)pv, (const uint8_t *)pv + cb);
        return TRUE;
    }
};

void Append(std::vector<uint8_t> &v, const char *s)
{
    while (*s)
        v.push_back((uint8_t)*s++);
}

// A page of the encoder's: drawing state, clips, paths and an image.
void WritePage(XLENC *pe, int variant)
{
    // The grey is used for variant 0 alone, where it is 0; variant 1 takes the RGB triple.
    const BYTE grey = (BYTE)(variant * 40), rgb[3] = {10, 20, 30};
    pe->bGreyOutput = variant == 0;
    XLPAGEINFO pi = {};
    // Variant 0 gives source 1 and orientation 1, variant 1 gives 2 and 2, under the same PJL
    // header, so the two seeds lead the comparison of header and page different ways.
    pi.nSource = 1 + variant;
    pi.nOrientation = 1 + variant % 2;
    pi.nDuplex = 1;
    // The paper is given once by name and once by number, to bring both forms of the attribute
    // into the seeds.
    pi.pszPaperText = variant ? "eA4Paper" : "2";
    XL_WriteBeginPage(pe, &pi);
    XL_SetColorSpace(pe, variant ? eRGB : eGray, nullptr, 0);
    XL_SetROP(pe, 0xCC);
    XL_SetPenWidth(pe, 3);
    XL_SetPenSource(pe, variant ? rgb : &grey, FALSE);
    XL_SetBrushSource(pe, variant ? rgb : &grey, 0, FALSE);
    XL_SetClipRectangle(pe, 0, 0, 4000, 6000);
    const XLPOINT16 pts[6] = {{10, 10}, {300, 10}, {300, 300}, {5, 4}, {-3, 7}, {200, -100}};
    // Path operators go on from the current point, so the cursor has to be set before the first of
    // them.
    XL_SetCursor(pe, 100, 100);
    XL_LinePath(pe, 3, pts);
    XL_LineRelPath(pe, 3, pts + 3, eSByte);
    XL_BezierPath(pe, 3, pts);
    XL_CloseSubPath(pe);
    XL_PaintPath(pe);
    const XLBOX16 box = {10, 20, 300, 400};
    XL_Rectangle(pe, &box);
    // The image has one byte per pixel. Under RGB an 8 pixel row would need 24 bytes, and the 8
    // byte rows below would not fit.
    XL_SetColorSpace(pe, eGray, nullptr, 0);
    XLSEQ q;
    XlSeqInit(&q, pe);
    // In PCL XL a value comes before its attribute, and the attributes before the operator that
    // takes them, so the order of these calls is the order of the stream.
    XlSeqUByte(&q, eDirectPixel); XlSeqAttr(&q, XLA_ColorMapping);
    XlSeqUByte(&q, e8Bit); XlSeqAttr(&q, XLA_ColorDepth);
    XlSeqUInt16(&q, 8); XlSeqAttr(&q, XLA_SourceWidth);
    XlSeqUInt16(&q, 2); XlSeqAttr(&q, XLA_SourceHeight);
    XlSeqUInt16XY(&q, 8, 2); XlSeqAttr(&q, XLA_DestinationSize);
    XlSeqOp(&q, XLOP_BeginImage);
    XlSeqUInt16(&q, 0); XlSeqAttr(&q, XLA_StartLine);
    XlSeqUInt16(&q, 2); XlSeqAttr(&q, XLA_BlockHeight);
    XlSeqUByte(&q, variant ? eDeltaRowCompression : eRLECompression); XlSeqAttr(&q, XLA_CompressMode);
    XlSeqOp(&q, XLOP_ReadImage);
    // The sequence has to be out before XL_WriteData, or the image data would come ahead of its
    // ReadImage operator.
    XlSeqFlush(&q);
    // The rows differ at index 2 (3 becomes 9) and index 7 (8 becomes 0), which gives the delta
    // row two separate changes to code.
    BYTE row0[8] = {1, 2, 3, 4, 5, 6, 7, 8}, row1[8] = {1, 2, 9, 4, 5, 6, 7, 0};
    std::vector<uint8_t> data;
    BYTE out[32];
    if (variant) {
        DWORD n0 = CompressFirstDeltaRow(row0, out, 8);
        // Each delta row is led by its length in two bytes, low byte first. The output buffer has
        // 32 bytes, so the high byte is 0.
        data.push_back((uint8_t)n0); data.push_back(0);
        data.insert(data.end(), out, out + n0);
        DWORD n1 = CompressDeltaRow(row1, row0, out, 8);
        data.push_back((uint8_t)n1); data.push_back(0);
        data.insert(data.end(), out, out + n1);
    } else {
        // Run-length rows follow each other without a length; the reader finds the end of a row
        // from its width.
        DWORD n0 = CompressRunLength(out, row0, 8);
        data.insert(data.end(), out, out + n0);
        DWORD n1 = CompressRunLength(out, row1, 8);
        data.insert(data.end(), out, out + n1);
    }
    XL_WriteData(pe, data.data(), (DWORD)data.size());
    XL_WriteOperator(pe, XLOP_EndImage);

    // A hatch under a two-entry palette, selected and painted; a pattern of
    // delta-row rows; a JPEG block's frame header.
    const BYTE pal[6] = {0, 0, 0, 255, 255, 255};
    // Two entries take 6 bytes in RGB and 2 in grey, so the length has to change with the colour
    // space.
    XL_SetColorSpace(pe, variant ? eRGB : eGray, pal, variant ? 6 : 2);
    const BYTE hatch[8] = {0x7E, 0x3C, 0x99, 0xC3, 0xC3, 0x99, 0x3C, 0x7E};
    XL_DefinePattern(pe, 3, hatch, 8, 8, 8);
    XL_SelectPattern(pe, 3);
    XL_Rectangle(pe, &box);
    // The pattern calls below take no number, so it is set in the graphics state; 4 keeps it apart
    // from the hatch, which is 3.
    pe->gs.sPatternId = 4;
    XL_SetColorSpace(pe, eGray, nullptr, 0);
    XL_BeginBrushRastPattern(pe, 8, 2, BMF_8BPP, eDirectPixel);
    // The image's data serves again because the pattern is also 8 by 2 in 8-bit grey. The mode has
    // to follow the variant, as the bytes were coded by it.
    XL_ReadRastPattern(pe, data.data(), 0, 2, (DWORD)data.size(), variant ? 0xFE : eRLECompression);
    XL_EndRastPatternSelect(pe);
    // The next image has 24 bits per pixel, three components of eight, so the grey of the pattern
    // must not stay in force.
    XL_SetColorSpace(pe, eRGB, nullptr, 0);
    XL_BeginImage(pe, 2, 2, BMF_24BPP, eDirectPixel, 0, 0, 4, 4);
    const BYTE jpeg[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 8, 0, 2, 0, 2, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
    XL_ReadImage(pe, jpeg, 0, 2, sizeof(jpeg), eJPEGCompression);
    XL_WriteOperator(pe, XLOP_EndImage);
    XL_EndPage(pe, 1);
}

}  // namespace

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    for (int variant = 0; variant < 2; ++variant) {
        VectorSink vs;
        static const XLSINKOPS kOps = {VectorSink::Write};
        XlSinkInit(&vs.sink, &kOps);
        XLENC enc;
        XL_EncInit(&enc, &vs.sink);
        enc.dwResX = enc.dwResY = 600;
        // Append goes round the encoder straight into the sink's vector. The bytes stay in order
        // because the header goes in before the first operator and the closing lines after
        // EndSession; this relies on the encoder holding nothing back.
        Append(vs.bytes, "\x1B%-12345X@PJL SET QTY=1\r\n@PJL SET ORIENTATION=PORTRAIT\r\n@PJL SET PAPER=A4\r\n"
                         "@PJL SET MEDIASOURCE=TRAY1\r\n@PJL SET MEDIATYPE=PLAIN\r\n@PJL SET MEDIACLASS=PLAIN\r\n"
                         "@PJL SET DUPLEX=OFF\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) PCL XL;2;1;fuzz\n");
        XL_BeginSession(&enc);
        XLSEQ q;
        XlSeqInit(&q, &enc);
        // The data source is opened before the page, since the images inside it read their data
        // from there. Low byte first agrees with the row lengths WritePage puts in.
        XlSeqUByte(&q, eDefaultDataSource); XlSeqAttr(&q, XLA_SourceType);
        XlSeqUByte(&q, eBinaryLowByteFirst); XlSeqAttr(&q, XLA_DataOrg);
        XlSeqOp(&q, XLOP_OpenDataSource);
        XlSeqFlush(&q);
        WritePage(&enc, variant);
        XL_WriteOperator(&enc, XLOP_CloseDataSource);
        XL_WriteOperator(&enc, XLOP_EndSession);
        Append(vs.bytes, "\x1B%-12345X@PJL EOJ\r\n\x1B%-12345X");
        seeds->push_back(vs.bytes);
        XL_EncFree(&enc);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    xlcheck::Result job = xlcheck::CheckJob(data, size);
    xlcheck::Result piece = xlcheck::CheckStream(data, size, false);
    xlcheck::Options opt;
    // Nothing is kept in the streamed readings, so their verdict must come from the running state
    // alone.
    opt.keepOps = opt.keepPath = opt.keepRasters = opt.keepRows = false;
    // The error count is compared with that of the kept reading below, so it has to go on counting
    // past this limit.
    opt.maxErrors = 4;
    size_t lines = 0;
    opt.listing = [&](const std::string &) { ++lines; };
    xlcheck::Result streamed = xlcheck::CheckStream(data, size, true, opt);
    xlcheck::Result streamedJob = xlcheck::CheckJob(data, size, opt);
    // The streamed reading of a job reaches the kept reading's verdict.
    if (streamedJob.errorCount != job.errorCount || streamedJob.opCount != job.opCount ||
        streamedJob.pages != job.pages)
        __builtin_trap();
    // The colours of every raster read.
    size_t colors = 0;
    // The kept reading is used, as the streamed ones hold no rasters. The inner loop goes by the
    // rows held, not by a stated height.
    for (const xlcheck::Raster &ra : job.rasters)
        for (size_t y = 0; y < ra.rows.size(); ++y)
            colors += xlcheck::RowColors(ra, y).size();
    (void)colors;
    // The words are loaded on the first input and shared by all later ones. A data folder that
    // cannot be read stops the run at once, whatever the input.
    static const xlcheck::FactWords *words = [] {
        static xlcheck::FactWords w;
        std::string err;
        if (!w.LoadData(PD_DATA_DIR, &err))
            __builtin_trap();
        return &w;
    }();
    (void)xlcheck::FindFactClashes(job, *words);
    (void)piece;
    (void)streamed;
    return 0;
}
