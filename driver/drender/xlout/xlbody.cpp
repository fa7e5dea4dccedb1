// A stored page body read through against the grammar this encoder writes,
// before it is sent again: an overlay form holds the operators of one
// page's content, and a body cut short or changed on the disk would stop the
// device in the middle of the job.
#include "xlout.h"

#include <string.h>

namespace {

// What a byte may start in a page body.
enum : BYTE { kNone = 0, kValue, kAttr, kOp };

// The element size of a value tag's low nibble (ubyte, uint16, uint32,
// sint16, sint32, real32).
const BYTE kElemSize[6] = {1, 2, 4, 2, 4, 4};

class BodyReader {
public:
    BodyReader(PFN_XLBODYREAD pfnRead, void *pContext, DWORD cb) : read_(pfnRead), ctx_(pContext), cb_(cb) {}

    DWORD Pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= cb_; }
    // FALSE when the body ends first (or cannot be read).
    bool Byte(BYTE *pb)
    {
        if (at_ >= have_ && !Fill())
            return false;
        *pb = buf_[at_++];
        ++pos_;
        return true;
    }
    // A little-endian number of n bytes (1, 2 or 4).
    bool Number(DWORD n, DWORD *pv)
    {
        DWORD v = 0;
        for (DWORD i = 0; i < n; i++) {
            BYTE b;
            if (!Byte(&b))
                return false;
            v |= (DWORD)b << (8 * i);
        }
        *pv = v;
        return true;
    }
    // Passes over n bytes; FALSE when fewer are left.
    bool Skip(DWORD n)
    {
        if (n > cb_ - pos_)
            return false;
        const DWORD inBuf = have_ - at_;
        if (n <= inBuf) {
            at_ += n;
        } else {
            at_ = have_ = 0;  // what follows is read when it is needed
        }
        pos_ += n;
        return true;
    }
    // The next byte without taking it; FALSE at the end.
    bool Peek(BYTE *pb)
    {
        if (at_ >= have_ && !Fill())
            return false;
        *pb = buf_[at_];
        return true;
    }

private:
    bool Fill()
    {
        if (pos_ >= cb_)
            return false;
        DWORD want = cb_ - pos_ < sizeof buf_ ? cb_ - pos_ : (DWORD)sizeof buf_;
        have_ = read_(ctx_, pos_, buf_, want);
        at_ = 0;
        return have_ > 0;
    }

    PFN_XLBODYREAD read_;
    void *ctx_;
    DWORD cb_;
    DWORD pos_ = 0;  // of the next byte in the body
    DWORD have_ = 0, at_ = 0;
    BYTE buf_[4096];
};

}  // namespace

XLBODYCHECK XlCheckPageBody(PFN_XLBODYREAD pfnRead, void *pContext, DWORD cbBody, DWORD *pdwAt)
{
    if (pdwAt)
        *pdwAt = 0;
    if (!cbBody)
        return XLBODY_EMPTY;
    // The bytes that begin a value, an attribute id or an operator: the
    // encoder's own tables, without the operators that open or close a
    // session, page, data source or stream (a page's content has none).
    BYTE kind[256];
    memset(kind, kNone, sizeof kind);
    for (int t = 0; t < XLT_COUNT; t++) {
        const BYTE tag = g_abXLTypeTag[t];
        if (t == XLT_ATTR_UBYTE || t == XLT_ATTR_UINT16)
            kind[tag] = kAttr;
        else if (t != XLT_DATALENGTH && t != XLT_DATALENGTHBYTE)
            kind[tag] = kValue;
    }
    for (int o = 0; o < XLOP_COUNT; o++)
        if (g_abXLOpCode[o] != XLOP_NONE)
            kind[g_abXLOpCode[o]] = kOp;
    static const int kFrame[] = {XLOP_BeginSession, XLOP_EndSession,       XLOP_BeginPage,
                                 XLOP_EndPage,      XLOP_OpenDataSource,   XLOP_CloseDataSource,
                                 XLOP_BeginStream,  XLOP_ReadStream,       XLOP_EndStream};
    for (int o : kFrame)
        kind[g_abXLOpCode[o]] = kNone;
    bool reads[256] = {};
    reads[g_abXLOpCode[XLOP_ReadImage]] = reads[g_abXLOpCode[XLOP_ReadRastPattern]] = true;
    reads[g_abXLOpCode[XLOP_ReadChar]] = reads[g_abXLOpCode[XLOP_ReadFontHeader]] = true;
    const BYTE vendor = g_abXLOpCode[XLOP_VendorUnique];
    const BYTE attrUByte = g_abXLTypeTag[XLT_ATTR_UBYTE];
    const BYTE dataLong = g_abXLTypeTag[XLT_DATALENGTH], dataByte = g_abXLTypeTag[XLT_DATALENGTHBYTE];
    const BYTE arrayUByte = g_abXLTypeTag[XLT_UBYTE_ARRAY], lenUByte = g_abXLTypeTag[XLT_UBYTE];
    const BYTE lenUInt16 = g_abXLTypeTag[XLT_UINT16];

    BodyReader r(pfnRead, pContext, cbBody);
    // The operator's attribute list so far: its start, whether it holds
    // anything, and whether a value lacks its attribute id or an id its
    // value (which only the vendor's operator takes).
    DWORD listAt = 0;
    bool pending = false, loose = false, afterValue = false;
    auto fault = [&](XLBODYCHECK c, DWORD at) {
        if (pdwAt)
            *pdwAt = at;
        return c;
    };
    while (!r.AtEnd()) {
        const DWORD at = r.Pos();
        BYTE b;
        if (!r.Byte(&b))
            return fault(XLBODY_CUT, at);
        if (!pending)
            listAt = at;
        switch (kind[b]) {
        case kValue: {
            DWORD count, elem = b & 0x0F;
            if (b >= arrayUByte && b <= arrayUByte + 4) {
                elem = (DWORD)(b - arrayUByte);
                BYTE lt;
                if (!r.Byte(&lt))
                    return fault(XLBODY_CUT, listAt);
                if (lt != lenUByte && lt != lenUInt16)
                    return fault(XLBODY_GARBLED, at);
                if (!r.Number(lt == lenUByte ? 1 : 2, &count))
                    return fault(XLBODY_CUT, listAt);
            } else {
                count = (b & 0xF0) == 0xC0 ? 1 : (b & 0xF0) == 0xD0 ? 2 : 4;
            }
            if (elem >= sizeof kElemSize || !r.Skip(count * kElemSize[elem]))
                return fault(XLBODY_CUT, listAt);
            loose = loose || afterValue;
            afterValue = pending = true;
            break;
        }
        case kAttr: {
            DWORD id;
            if (!r.Number(b == attrUByte ? 1 : 2, &id))
                return fault(XLBODY_CUT, listAt);
            loose = loose || !afterValue;
            afterValue = false;
            pending = true;
            break;
        }
        case kOp: {
            if ((loose || afterValue) && b != vendor)
                return fault(XLBODY_GARBLED, listAt);
            pending = loose = afterValue = false;
            // Embedded data follows its operator at once and lies inside
            // the body; the operators that read data have it.
            BYTE next;
            const bool more = r.Peek(&next);
            if (more && (next == dataLong || next == dataByte)) {
                r.Byte(&next);
                DWORD len;
                if (!r.Number(next == dataLong ? 4 : 1, &len) || !r.Skip(len))
                    return fault(XLBODY_CUT, at);
            } else if (reads[b]) {
                return more ? fault(XLBODY_GARBLED, r.Pos()) : fault(XLBODY_CUT, at);
            }
            break;
        }
        default:
            return fault(XLBODY_GARBLED, at);
        }
    }
    // The body ends where an operator (or its data) ends.
    return pending ? fault(XLBODY_CUT, listAt) : XLBODY_WHOLE;
}
