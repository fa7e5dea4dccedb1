/* The BER (definite length) coding of the SNMP version 1 messages the
 * built-in client sends and receives.  Pure functions over byte buffers:
 * everything a datagram says (every length, count, number and identifier)
 * is checked against the datagram before it is used. */
#pragma once
#include "pdbase.h"

/* An encoded object identifier holds at most 128 octets; a decoded one at
 * most 32 sub-identifiers. */
#define SNMPBER_MAX_OID_OCTETS 128
#define SNMPBER_MAX_OID_IDS 32
/* Sub-identifiers of an identifier text. */
#define SNMPBER_MAX_TEXT_IDS 128

/* Length octets of a content length: the number written (at most 5); 0
 * when pOut is too small. */
UINT BerPutLength(BYTE *pOut, UINT cbOut, DWORD cbContent);
/* Minimal two's-complement INTEGER contents of a 32-bit value (1 to 4
 * octets, most significant first). */
UINT BerIntegerContents(LONG nValue, BYTE (&out)[4]);
/* Contents of an object identifier: FALSE for fewer than two
 * sub-identifiers, a first one of 3 or more, a second of 40 or more under
 * a first below 2, or more than 128 octets. */
BOOL BerOidContents(const UINT *pIds, UINT nIds, BYTE *pOut, UINT *pcbOut);

/* One variable binding of a request: its name and NULL value. */
typedef struct tagSNMPREQBIND {
    const UINT *pIds;
    UINT nIds;
} SNMPREQBIND;

/* Message = SEQUENCE { INTEGER 0, OCTET STRING community (left out when
 * pszCommunity is null), PDU [tag] { INTEGER id, INTEGER 0, INTEGER 0,
 * SEQUENCE OF SEQUENCE { OID name, NULL } } }.  The length written, 0 when
 * a name cannot be encoded or the message does not fit cbOut. */
UINT SnmpEncodeRequest(BYTE *pOut, UINT cbOut, BYTE bPduTag, LONG nRequestId, LPCSTR pszCommunity,
                       const SNMPREQBIND *pBinds, UINT nBinds);

/* An answer as read from a datagram: pointers into the datagram.  The
 * fields are filled in message order; the flags tell how far the reading
 * came, so that a caller can tell a foreign community or request id from a
 * damaged message. */
typedef struct tagSNMPANSWER {
    BOOL bHasCommunity;
    const BYTE *pCommunity;
    UINT cbCommunity;
    BOOL bHasRequestId;
    LONG nRequestId;
    LONG nErrorStatus;
    LONG nErrorIndex;
    const BYTE *pName; /* contents of the first binding's name */
    UINT cbName;
    BYTE bValueTag;
    const BYTE *pValue;
    UINT cbValue;
} SNMPANSWER;

/* Reads a GetResponse message.  TRUE when the whole of the first binding
 * was read; FALSE at the first element that is not what it must be (wrong
 * tag, a length beyond its enclosing element or the datagram, an
 * indefinite or over-long length, an INTEGER of no or more than four
 * octets). */
BOOL SnmpDecodeAnswer(const BYTE *pData, UINT cbData, SNMPANSWER *pOut);

/* INTEGER contents: one to four octets, sign-extended. */
BOOL BerDecodeInteger(const BYTE *p, UINT cb, LONG *pnValue);
/* Contents of an unsigned application number (Counter32, Gauge32,
 * TimeTicks): up to four octets of a value that is not negative, or five
 * whose first is 0. */
BOOL BerDecodeUnsigned(const BYTE *p, UINT cb, ULONG *pnValue);
/* Object identifier contents: at most 128 octets, every sub-identifier
 * within 32 bits and complete, at most 32 of them (the first octet's value
 * gives two).  The count into *pnIds. */
BOOL BerDecodeOid(const BYTE *p, UINT cb, UINT *pIds, UINT cIds, UINT *pnIds);
/* A numeric identifier text ("1.3.6" or ".1.3.6"): digits and dots only, an
 * empty part between two dots is 0, at most 128 parts of at most 10
 * digits each within 32 bits; the first below 3 and the second below 40.
 * FALSE otherwise. */
BOOL SnmpParseOidText(LPCSTR pszText, UINT *pIds, UINT cIds, UINT *pnIds);
