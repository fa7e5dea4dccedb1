// Freeing the SNMP records, shared by both stand-in libraries.
#pragma once
#include <snmp.h>

namespace pdsnmp {

// Frees the id array but not the record itself. The fields are cleared afterwards, so a second
// call finds nothing to free.
inline void FreeOid(AsnObjectIdentifier *p)
{
    if (!p)
        return;
    if (p->ids)
        LocalFree(p->ids);
    p->ids = NULL;
    p->idLength = 0;
}

inline void FreeValue(AsnAny *v)
{
    switch (v->asnType) {
    case ASN_OCTETSTRING: case ASN_BITS: case ASN_SEQUENCE: case ASN_IPADDRESS: case ASN_OPAQUE:
        // Only a stream marked dynamic belongs to the record. Any other is merely forgotten.
        if (v->asnValue.string.dynamic && v->asnValue.string.stream)
            LocalFree(v->asnValue.string.stream);
        v->asnValue.string.stream = NULL;
        v->asnValue.string.length = 0;
        v->asnValue.string.dynamic = FALSE;
        break;
    case ASN_OBJECTIDENTIFIER:
        FreeOid(&v->asnValue.object);
        break;
    default:
        break;
    }
    // Makes a repeated call fall through to the default case.
    v->asnType = ASN_NULL;
}

// The record itself stays, since it may be an element of a list's array.
inline void FreeVarBind(SnmpVarBind *p)
{
    if (!p)
        return;
    FreeOid(&p->name);
    FreeValue(&p->value);
}

}  // namespace pdsnmp
