/* The SNMP records of the system's SNMP library (SNMPAPI.DLL), 4-byte
 * packed, with the type codes and the utility functions.  The system's
 * SNMP manager (mgmtapi.h) and any client of its own fill the same
 * records. */
#pragma once
#include <windows.h>

#pragma pack(push, 4)
typedef LONG AsnInteger32;
typedef ULONG AsnUnsigned32;
typedef ULARGE_INTEGER AsnCounter64;
typedef AsnUnsigned32 AsnCounter32;
typedef AsnUnsigned32 AsnGauge32;
typedef AsnUnsigned32 AsnTimeticks;
typedef AsnInteger32 AsnInteger;

typedef struct {
    BYTE *stream;
    UINT length;
    BOOL dynamic;
} AsnOctetString;
typedef AsnOctetString AsnBits, AsnSequence, AsnIPAddress, AsnNetworkAddress, AsnDisplayString, AsnOpaque;

typedef struct {
    UINT idLength;
    UINT *ids;
} AsnObjectIdentifier;
typedef AsnObjectIdentifier AsnObjectName;

typedef struct {
    BYTE asnType;
    union {
        AsnInteger32 number;
        AsnUnsigned32 unsigned32;
        AsnCounter64 counter64;
        AsnOctetString string;
        AsnBits bits;
        AsnObjectIdentifier object;
        AsnSequence sequence;
        AsnIPAddress address;
        AsnCounter32 counter;
        AsnGauge32 gauge;
        AsnTimeticks ticks;
        AsnOpaque arbitrary;
    } asnValue;
} AsnAny;
typedef AsnAny AsnObjectSyntax;

typedef struct {
    AsnObjectName name;
    AsnObjectSyntax value;
} SnmpVarBind;

typedef struct {
    SnmpVarBind *list;
    UINT len;
} SnmpVarBindList;
#pragma pack(pop)

/* Result of the manager's requests. */
typedef INT SNMPAPI;
#define SNMPAPI_NOERROR TRUE
#define SNMPAPI_ERROR FALSE

/* Universal and application types. */
#define ASN_INTEGER 0x02
#define ASN_BITS 0x03
#define ASN_OCTETSTRING 0x04
#define ASN_NULL 0x05
#define ASN_OBJECTIDENTIFIER 0x06
#define ASN_INTEGER32 ASN_INTEGER
#define ASN_SEQUENCE 0x30
#define ASN_SEQUENCEOF ASN_SEQUENCE
#define ASN_IPADDRESS 0x40
#define ASN_COUNTER32 0x41
#define ASN_GAUGE32 0x42
#define ASN_TIMETICKS 0x43
#define ASN_OPAQUE 0x44
#define ASN_COUNTER64 0x46
#define ASN_UINTEGER32 0x47
#define ASN_UNSIGNED32 ASN_GAUGE32

/* Protocol data units. */
#define SNMP_PDU_GET 0xA0
#define SNMP_PDU_GETNEXT 0xA1
#define SNMP_PDU_RESPONSE 0xA2
#define SNMP_PDU_SET 0xA3

/* Error status of an answer. */
#define SNMP_ERRORSTATUS_NOERROR 0
#define SNMP_ERRORSTATUS_TOOBIG 1
#define SNMP_ERRORSTATUS_NOSUCHNAME 2
#define SNMP_ERRORSTATUS_BADVALUE 3
#define SNMP_ERRORSTATUS_READONLY 4
#define SNMP_ERRORSTATUS_GENERR 5

PD_EXTERN_C LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes);
PD_EXTERN_C VOID WINAPI SnmpUtilMemFree(LPVOID pMem);
PD_EXTERN_C VOID WINAPI SnmpUtilOidFree(AsnObjectIdentifier *pOid);
PD_EXTERN_C VOID WINAPI SnmpUtilVarBindFree(SnmpVarBind *pVb);
PD_EXTERN_C VOID WINAPI SnmpUtilVarBindListFree(SnmpVarBindList *pVbl);
