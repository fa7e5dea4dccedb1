// Answers from the network: any datagram is read through the answer
// decoder, its name and value through the identifier and number readers;
// nothing may read outside the datagram or overflow a count.
#include "snmpber.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // A copy of exactly the datagram's size, so that a read past it is
    // seen.
    std::vector<BYTE> d(data, data + size);
    SNMPANSWER a;
    BOOL whole = SnmpDecodeAnswer(d.data(), (UINT)d.size(), &a);
    if (!whole)
        return 0;
    UINT ids[SNMPBER_MAX_OID_IDS];
    UINT n;
    if (BerDecodeOid(a.pName, a.cbName, ids, SNMPBER_MAX_OID_IDS, &n) && n > SNMPBER_MAX_OID_IDS)
        __builtin_trap();
    LONG v;
    ULONG u;
    BerDecodeInteger(a.pValue, a.cbValue, &v);
    BerDecodeUnsigned(a.pValue, a.cbValue, &u);
    if (a.bValueTag == 0x06 && BerDecodeOid(a.pValue, a.cbValue, ids, SNMPBER_MAX_OID_IDS, &n) &&
        n > SNMPBER_MAX_OID_IDS)
        __builtin_trap();
    // What was read lies in the datagram.
    if (a.pValue < d.data() || a.pValue + a.cbValue > d.data() + d.size())
        __builtin_trap();
    return 0;
}
