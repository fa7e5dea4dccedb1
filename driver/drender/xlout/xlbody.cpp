// A stored page body read through against the grammar this encoder writes,
// before it is sent again: an overlay form holds the operators of one
// page's content, and a body cut short or changed on the disk would stop the
// device in the middle of the job.  The reading is the PCL XL reader's, the
// one the stream checker reads jobs with, and so are its tables of the
// attributes each operator takes and their data types; this file adds what
// this encoder writes into a page's content, and follows the colour space
// so that each image's rows are decoded at their size.
#include "xlout.h"
#include "xlread/xlread.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

// The body as the reader takes it: through the caller's reading function.
class BodySource : public xlread::Source {
public:
    BodySource(PFN_XLBODYREAD pfnRead, void *pContext) : read_(pfnRead), ctx_(pContext) {}
    size_t ReadAt(size_t offset, uint8_t *p, size_t n) override
    {
        if (offset > 0xFFFFFFFFu || n > 0xFFFFFFFFu)
            return 0;
        DWORD got = read_(ctx_, (DWORD)offset, p, (DWORD)n);
        return got > n ? 0 : got;
    }

private:
    PFN_XLBODYREAD read_;
    void *ctx_;
};

}  // namespace

XLBODYCHECK XlCheckPageBody(PFN_XLBODYREAD pfnRead, void *pContext, DWORD cbBody, DWORD *pdwAt)
{
    if (pdwAt)
        *pdwAt = 0;
    if (!cbBody)
        return XLBODY_EMPTY;
    // The bytes that begin a value and the operators: the encoder's own
    // tables, without the operators that open or close a session, page,
    // data source or stream (a page's content has none).
    bool valueTags[256], operators[256], reads[256];
    memset(valueTags, 0, sizeof valueTags);
    memset(operators, 0, sizeof operators);
    memset(reads, 0, sizeof reads);
    for (int t = 0; t < XLT_COUNT; t++)
        if (t != XLT_ATTR_UBYTE && t != XLT_ATTR_UINT16 && t != XLT_DATALENGTH && t != XLT_DATALENGTHBYTE)
            valueTags[g_abXLTypeTag[t]] = true;
    for (int o = 0; o < XLOP_COUNT; o++)
        if (g_abXLOpCode[o] != XLOP_NONE)
            operators[g_abXLOpCode[o]] = true;
    static const int kFrame[] = {XLOP_BeginSession, XLOP_EndSession,       XLOP_BeginPage,
                                 XLOP_EndPage,      XLOP_OpenDataSource,   XLOP_CloseDataSource,
                                 XLOP_BeginStream,  XLOP_ReadStream,       XLOP_EndStream};
    for (int o : kFrame)
        operators[g_abXLOpCode[o]] = false;
    reads[g_abXLOpCode[XLOP_ReadImage]] = reads[g_abXLOpCode[XLOP_ReadRastPattern]] = true;
    reads[g_abXLOpCode[XLOP_ReadChar]] = reads[g_abXLOpCode[XLOP_ReadFontHeader]] = true;
    const BYTE vendor = g_abXLOpCode[XLOP_VendorUnique];
    const BYTE pushGS = g_abXLOpCode[XLOP_PushGS], popGS = g_abXLOpCode[XLOP_PopGS];
    const BYTE colorSpace = g_abXLOpCode[XLOP_SetColorSpace];
    const BYTE beginImage = g_abXLOpCode[XLOP_BeginImage], readImage = g_abXLOpCode[XLOP_ReadImage],
               endImage = g_abXLOpCode[XLOP_EndImage];
    const BYTE beginPattern = g_abXLOpCode[XLOP_BeginRastPattern],
               readPattern = g_abXLOpCode[XLOP_ReadRastPattern], endPattern = g_abXLOpCode[XLOP_EndRastPattern];

    xlread::ReaderOptions opt;
    opt.whitespace = false;   // the encoder writes none: such a byte is damage
    opt.escapeEnds = false;
    opt.valueTags = valueTags;
    opt.operators = operators;
    BodySource source(pfnRead, pContext);
    xlread::OpReader reader(source, cbBody, opt);

    auto fault = [&](XLBODYCHECK c, size_t at) {
        if (pdwAt)
            *pdwAt = (DWORD)at;
        return c;
    };
    // The components of the colour space in force (grey until the page
    // sets one), saved and restored with the graphics state; the image or
    // pattern being read; the first fault of its data.
    int components = 1;
    std::vector<int> saved;
    xlread::Raster raster;
    bool badData = false;
    size_t badAt = 0;
    const xlread::ErrorFn dataError = [&](size_t at, const std::string &) {
        if (!badData) {
            badData = true;
            badAt = at;
        }
    };
    const xlread::RowFn anyRow = [](std::vector<uint8_t> &&) {};

    xlread::Op op;
    std::vector<xlread::Value> loose;
    while (reader.Next(op, &loose)) {
        const BYTE c = op.code;
        if (!loose.empty() && c != vendor)
            return fault(XLBODY_GARBLED, reader.listAt());
        // Each attribute one the operator takes, of a data type it takes
        // (the reader's tables): a device stops the page at any other.
        for (const xlread::Attr &a : op.attrs) {
            const xlread::AttrFit fit = xlread::FitAttribute(c, a);
            if (fit == xlread::AttrFit::NotTaken)
                return fault(XLBODY_GARBLED, op.offset);
            if (fit != xlread::AttrFit::Taken && fit != xlread::AttrFit::Narrower)
                return fault(XLBODY_GARBLED, a.v.offset);
        }
        if (reads[c] && !op.hasData)
            return reader.pos() < cbBody ? fault(XLBODY_GARBLED, reader.pos()) : fault(XLBODY_CUT, op.offset);
        if (c == pushGS) {
            saved.push_back(components);
        } else if (c == popGS) {
            // A page's content may pop what was pushed before it.
            if (!saved.empty()) {
                components = saved.back();
                saved.pop_back();
            }
        } else if (c == colorSpace) {
            const xlread::Attr *cs = op.find(XLA_ColorSpace);
            const int64_t space = cs && cs->v.size() ? cs->v.integer(0) : (int64_t)eGray;
            components = space == eRGB || space == eSRGB ? 3 : 1;
        } else if (c == beginImage || c == beginPattern) {
            if (raster.open)
                return fault(XLBODY_BADDATA, op.offset);
            xlread::BeginRaster(op, components, &raster, dataError);
            if (c == beginPattern)
                raster.pattern = true;
        } else if (c == readImage || c == readPattern) {
            if (!raster.open || raster.pattern != (c == readPattern))
                return fault(XLBODY_BADDATA, op.offset);
            xlread::ReadRasterBlock(op, &raster, 0, 0, dataError, anyRow);
        } else if (c == endImage || c == endPattern) {
            if (!raster.open || raster.pattern != (c == endPattern))
                return fault(XLBODY_BADDATA, op.offset);
            xlread::EndRaster(op, raster, dataError);
            raster = xlread::Raster();
        }
        if (badData)
            return fault(XLBODY_BADDATA, badAt);
    }
    switch (reader.fault()) {
    case xlread::Fault::Cut: return fault(XLBODY_CUT, reader.listAt());
    case xlread::Fault::Garbled: return fault(XLBODY_GARBLED, reader.faultAt());
    default: break;
    }
    // The body ends where an operator (or its data) ends, and not inside
    // an image or pattern.
    if (reader.trailing())
        return fault(XLBODY_CUT, reader.listAt());
    if (raster.open)
        return fault(XLBODY_CUT, cbBody);
    return XLBODY_WHOLE;
}
