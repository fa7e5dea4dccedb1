// BER coding of SNMP version 1 requests and answers (definite lengths only).
#include "snmpber.h"

#include <cstring>
#include <new>

namespace {

// A writer that fails once it would pass the end of its buffer.
struct Out {
    // n never exceeds cb, which keeps cb - n in Put from wrapping. Once ok is false it stays
    // false, so a caller can chain writes and check it once at the end.
    BYTE *p;
    UINT cb;
    UINT n;
    bool ok;
    void Put(const BYTE *d, UINT c)
    {
        if (!ok || c > cb - n) {
            ok = false;
            return;
        }
        if (c)
            memcpy(p + n, d, c);
        n += c;
    }
    void Byte(BYTE b) { Put(&b, 1); }
};

// The content may be null when cb is 0, since Put copies nothing then. A TLV that does not fit may
// leave its tag and length behind, but ok is cleared.
void PutTlv(Out &o, BYTE tag, const BYTE *content, UINT cb)
{
    BYTE len[5];
    UINT nl = BerPutLength(len, sizeof len, cb);
    o.Byte(tag);
    o.Put(len, nl);
    o.Put(content, cb);
}

void PutInteger(Out &o, LONG v)
{
    BYTE c[4];
    UINT n = BerIntegerContents(v, c);
    PutTlv(o, 0x02, c, n);
}

// A reader of one element's contents: each element read must lie wholly
// inside what is left.
struct In {
    const BYTE *p;
    UINT cb;
    // Reads tag and length; the contents into (*pc, *pcb), and moves past
    // the element.
    bool Element(BYTE tag, const BYTE **pc, UINT *pcb)
    {
        // The shortest element is two octets, a tag and a zero length. A wrong tag fails without
        // moving the reader.
        if (cb < 2 || p[0] != tag)
            return false;
        UINT at = 1;
        BYTE l = p[at++];
        DWORD len;
        if (l < 0x80) {
            len = l;
        } else {
            // In the long form the low seven bits count the length octets that follow: 82 01 00
            // gives n = 2 and a length of 256.
            UINT n = l & 0x7F;
            // No indefinite form, at most four length octets.
            if (n == 0 || n > 4 || n > cb - at)
                return false;
            len = 0;
            for (UINT i = 0; i < n; i++)
                len = (len << 8) | p[at++];
        }
        // Compared with what is left rather than by adding to at, because a length near 4 GB would
        // wrap the sum.
        if (len > cb - at)
            return false;
        *pc = p + at;
        *pcb = (UINT)len;
        p += at + len;
        cb -= at + (UINT)len;
        return true;
    }
    // Passing the element's own tag makes the tag test in Element succeed; the size check must
    // come first because p[0] is read here.
    bool AnyElement(BYTE *tag, const BYTE **pc, UINT *pcb)
    {
        if (cb < 1)
            return false;
        *tag = p[0];
        return Element(p[0], pc, pcb);
    }
    bool Integer(LONG *v)
    {
        const BYTE *c;
        UINT n;
        return Element(0x02, &c, &n) && BerDecodeInteger(c, n, v);
    }
};

}  // namespace

// Returns the octets written, or 0 with nothing written when they do not fit. There is no 0x81
// form: 200 becomes 82 00 C8, which BER allows because a length need not be minimal.
UINT BerPutLength(BYTE *pOut, UINT cbOut, DWORD cb)
{
    BYTE b[5];
    UINT n;
    if (cb < 128) {
        b[0] = (BYTE)cb;
        n = 1;
    } else if (cb <= 0xFFFF) {
        b[0] = 0x82, b[1] = (BYTE)(cb >> 8), b[2] = (BYTE)cb;
        n = 3;
    } else if (cb <= 0xFFFFFF) {
        b[0] = 0x83, b[1] = (BYTE)(cb >> 16), b[2] = (BYTE)(cb >> 8), b[3] = (BYTE)cb;
        n = 4;
    } else {
        b[0] = 0x84, b[1] = (BYTE)(cb >> 24), b[2] = (BYTE)(cb >> 16), b[3] = (BYTE)(cb >> 8), b[4] = (BYTE)cb;
        n = 5;
    }
    if (!pOut || n > cbOut)
        return 0;
    memcpy(pOut, b, n);
    return n;
}

// Yields the shortest two's complement form, always one to four octets: 128 gives 00 80, since 80
// alone would read as -128, and 300 gives 01 2C.
UINT BerIntegerContents(LONG v, BYTE (&out)[4])
{
    DWORD u = (DWORD)v;
    BYTE b[4] = {(BYTE)(u >> 24), (BYTE)(u >> 16), (BYTE)(u >> 8), (BYTE)u};
    UINT first = 0;
    // A leading 0x00 goes when the next octet's top bit is clear, a leading
    // 0xFF when it is set.
    while (first < 3 && ((b[first] == 0x00 && !(b[first + 1] & 0x80)) || (b[first] == 0xFF && (b[first + 1] & 0x80))))
        first++;
    UINT n = 4 - first;
    memcpy(out, b + first, n);
    return n;
}

// pOut must have room for SNMPBER_MAX_OID_OCTETS octets. The contents are built in a local buffer,
// so a failure leaves pOut and *pcbOut unchanged.
BOOL BerOidContents(const UINT *pIds, UINT nIds, BYTE *pOut, UINT *pcbOut)
{
    if (!pIds || nIds < 2 || pIds[0] >= 3 || pIds[1] >= 40)
        return FALSE;
    BYTE buf[SNMPBER_MAX_OID_OCTETS];
    UINT n = 0;
    // The first two identifiers share one octet, so 1.3 becomes 43. The limits checked above keep
    // the sum at 119 or less, below the continuation bit.
    buf[n++] = (BYTE)(pIds[0] * 40 + pIds[1]);
    for (UINT i = 2; i < nIds; i++) {
        BYTE groups[5];
        UINT g = 0;
        UINT v = pIds[i];
        do {
            // The groups come out lowest first and are written in reverse, with the top bit set on
            // all but the last. For example, 311 is 2 * 128 + 55 and becomes 82 37.
            groups[g++] = (BYTE)(v & 0x7F);
            v >>= 7;
        } while (v);
        if (g > SNMPBER_MAX_OID_OCTETS - n)
            return FALSE;
        while (g--)
            buf[n++] = (BYTE)(groups[g] | (g ? 0x80 : 0));
    }
    memcpy(pOut, buf, n);
    *pcbOut = n;
    return TRUE;
}

// Returns the length of the message, or 0 on failure, when pOut may already hold part of it. The
// finished message with its outer header must fit cbOut.
UINT SnmpEncodeRequest(BYTE *pOut, UINT cbOut, BYTE bPduTag, LONG nRequestId, LPCSTR pszCommunity,
                       const SNMPREQBIND *pBinds, UINT nBinds)
{
    if (!pOut || (!pBinds && nBinds))
        return 0;
    // Built inside out: the bindings, the PDU, the message.  Each level
    // fits the buffer or the request fails.
    BYTE *work = new (std::nothrow) BYTE[(size_t)cbOut * 2 + 16];
    if (!work)
        return 0;
    // Two work areas of cbOut octets are used in turn: the bindings go to a, the PDU to b, and the
    // message to a again, which is allowed because the PDU already holds a copy of the bindings.
    BYTE *a = work, *b = work + cbOut + 8;
    Out binds = {a, cbOut, 0, true};
    for (UINT i = 0; i < nBinds; i++) {
        BYTE oid[SNMPBER_MAX_OID_OCTETS];
        UINT cbOid;
        if (!BerOidContents(pBinds[i].pIds, pBinds[i].nIds, oid, &cbOid)) {
            delete[] work;
            return 0;
        }
        // The 16 spare octets cover the name's tag and length, at most six, and the two of the
        // NULL value, so vb cannot overflow.
        BYTE one[SNMPBER_MAX_OID_OCTETS + 16];
        Out vb = {one, sizeof one, 0, true};
        PutTlv(vb, 0x06, oid, cbOid);
        vb.Byte(0x05);
        vb.Byte(0x00);
        PutTlv(binds, 0x30, one, vb.n);
    }
    Out pdu = {b, cbOut, 0, true};
    PutInteger(pdu, nRequestId);
    // Error status and error index, which are zero in a request.
    PutInteger(pdu, 0);
    PutInteger(pdu, 0);
    PutTlv(pdu, 0x30, a, binds.n);
    // Starting ok from the earlier writers carries a failure at any level through to the final
    // check.
    Out msg = {a, cbOut, 0, binds.ok && pdu.ok};
    PutInteger(msg, 0);
    if (pszCommunity)
        PutTlv(msg, 0x04, (const BYTE *)pszCommunity, (UINT)strlen(pszCommunity));
    PutTlv(msg, bPduTag, b, pdu.n);
    Out whole = {pOut, cbOut, 0, msg.ok};
    PutTlv(whole, 0x30, a, msg.n);
    delete[] work;
    return whole.ok ? whole.n : 0;
}

BOOL BerDecodeInteger(const BYTE *p, UINT cb, LONG *pnValue)
{
    if (!p || cb < 1 || cb > 4)
        return FALSE;
    // Starting from all ones for a negative number extends the sign through the shifts: FF 7F ends
    // as FFFFFF7F, which is -129.
    DWORD v = (p[0] & 0x80) ? 0xFFFFFFFFu : 0;
    for (UINT i = 0; i < cb; i++)
        v = (v << 8) | p[i];
    *pnValue = (LONG)v;
    return TRUE;
}

// A fifth octet is accepted only as a leading zero, which values from 0x80000000 up need to stay
// positive: 00 FF FF FF FF is 4294967295.
BOOL BerDecodeUnsigned(const BYTE *p, UINT cb, ULONG *pnValue)
{
    if (!p || cb < 1 || cb > 5 || (p[0] & 0x80) || (cb == 5 && p[0] != 0))
        return FALSE;
    ULONG v = 0;
    for (UINT i = 0; i < cb; i++)
        v = (v << 8) | p[i];
    *pnValue = v;
    return TRUE;
}

// On failure pIds may already hold some identifiers, but *pnIds is written only on success.
BOOL BerDecodeOid(const BYTE *p, UINT cb, UINT *pIds, UINT cIds, UINT *pnIds)
{
    if (!p || cb < 1 || cb > SNMPBER_MAX_OID_OCTETS || !pIds)
        return FALSE;
    UINT limit = cIds < SNMPBER_MAX_OID_IDS ? cIds : SNMPBER_MAX_OID_IDS;
    UINT n = 0;
    UINT i = 0;
    bool first = true;
    while (i < cb) {
        // A sub-identifier: at most five groups, within 32 bits, ending in a
        // group whose top bit is clear.
        DWORD v = 0;
        UINT groups = 0;
        for (;;) {
            if (i >= cb || groups == 5)
                return FALSE;
            BYTE c = p[i++];
            // The fifth group shifts v left by seven more bits, so v must be below 2^25 here or
            // its top bits would be lost.
            if (groups == 4 && (v >> 25))
                return FALSE;
            v = (v << 7) | (c & 0x7F);
            groups++;
            if (!(c & 0x80))
                break;
        }
        if (first) {
            if (n + 2 > limit)
                return FALSE;
            // Splits the combined first value: 43 gives 1.3. From 80 up the first identifier is 2
            // and the second may exceed 39, so 180 gives 2.100.
            pIds[n++] = v < 40 ? 0 : v < 80 ? 1 : 2;
            pIds[n++] = v < 40 ? v : v < 80 ? v - 40 : v - 80;
            first = false;
        } else {
            if (n + 1 > limit)
                return FALSE;
            pIds[n++] = v;
        }
    }
    *pnIds = n;
    return TRUE;
}

// The pointers in the answer refer into pData and are valid only as long as it is. Fields are
// filled as they are read, so after a failure bHasCommunity and bHasRequestId tell how far
// decoding got.
BOOL SnmpDecodeAnswer(const BYTE *pData, UINT cbData, SNMPANSWER *a)
{
    if (!a)
        return FALSE;
    memset(a, 0, sizeof *a);
    if (!pData)
        return FALSE;
    In msg = {pData, cbData};
    const BYTE *c;
    UINT n;
    if (!msg.Element(0x30, &c, &n))
        return FALSE;
    In body = {c, n};
    LONG version;
    if (!body.Integer(&version))
        return FALSE;
    if (!body.Element(0x04, &a->pCommunity, &a->cbCommunity))
        return FALSE;
    a->bHasCommunity = TRUE;
    // 0xA2 is the GetResponse PDU of SNMP; any other PDU type is refused.
    if (!body.Element(0xA2, &c, &n))
        return FALSE;
    In pdu = {c, n};
    if (!pdu.Integer(&a->nRequestId))
        return FALSE;
    a->bHasRequestId = TRUE;
    if (!pdu.Integer(&a->nErrorStatus) || !pdu.Integer(&a->nErrorIndex))
        return FALSE;
    if (!pdu.Element(0x30, &c, &n))
        return FALSE;
    In list = {c, n};
    // Only the first binding is read, and an empty list fails. Whatever follows that binding is
    // ignored.
    if (!list.Element(0x30, &c, &n))
        return FALSE;
    In vb = {c, n};
    if (!vb.Element(0x06, &a->pName, &a->cbName))
        return FALSE;
    return vb.AnyElement(&a->bValueTag, &a->pValue, &a->cbValue);
}

// Accepts one leading and one trailing dot, so ".1.3.6." gives 1, 3, 6. *pnIds is set only on
// success, though pIds may be partly filled before a failure.
BOOL SnmpParseOidText(LPCSTR pszText, UINT *pIds, UINT cIds, UINT *pnIds)
{
    if (!pszText || !pIds || !pnIds)
        return FALSE;
    UINT n = 0;
    const char *p = pszText;
    if (*p == '.')
        p++;
    while (*p) {
        DWORD v = 0;
        UINT digits = 0;
        while (*p >= '0' && *p <= '9') {
            if (++digits > 10)
                return FALSE;
            DWORD d = (DWORD)(*p - '0');
            // Tests before multiplying, so v cannot wrap: at v = 429496729 a digit 5 passes and
            // gives 4294967295, while a 6 is refused.
            if (v > (0xFFFFFFFFu - d) / 10)
                return FALSE;
            v = v * 10 + d;
            p++;
        }
        if (*p && *p != '.')
            return FALSE;
        if (n >= cIds || n >= SNMPBER_MAX_TEXT_IDS)
            return FALSE;
        pIds[n++] = v;
        if (*p == '.')
            p++;
    }
    // The same limits as in BerOidContents, so text it would refuse for its first two identifiers
    // already fails here.
    if (n < 2 || pIds[0] >= 3 || pIds[1] >= 40)
        return FALSE;
    *pnIds = n;
    return TRUE;
}
