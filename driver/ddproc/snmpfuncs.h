/* The SNMP functions the device queries go through: nine slots with the
 * shape of the system's SNMP manager, bound once per process either to the
 * system's MGMTAPI.DLL and SNMPAPI.DLL or to the built-in SNMPv1 client. */
#pragma once
#include "pdbase.h"
#include <snmp.h>

typedef LPVOID(WINAPI *PFNSNMPMEMALLOC)(UINT nBytes);
typedef VOID(WINAPI *PFNSNMPMEMFREE)(LPVOID pMem);
typedef VOID(WINAPI *PFNSNMPOIDFREE)(AsnObjectIdentifier *pOid);
typedef VOID(WINAPI *PFNSNMPVARBINDFREE)(SnmpVarBind *pVb);
typedef VOID(WINAPI *PFNSNMPVARBINDLISTFREE)(SnmpVarBindList *pVbl);
typedef LPVOID(WINAPI *PFNSNMPMGROPEN)(LPSTR pszAgent, LPSTR pszCommunity, INT nTimeOut, INT nRetries);
typedef BOOL(WINAPI *PFNSNMPMGRCLOSE)(LPVOID pSession);
typedef INT(WINAPI *PFNSNMPMGRREQUEST)(LPVOID pSession, BYTE bRequestType, SnmpVarBindList *pList,
                                       AsnInteger *pErrorStatus, AsnInteger *pErrorIndex);
typedef BOOL(WINAPI *PFNSNMPMGRSTRTOOID)(LPSTR pszText, AsnObjectIdentifier *pOid);

typedef struct tagSNMPFUNCS {
    PFNSNMPMEMALLOC pfnMemAlloc;
    PFNSNMPMEMFREE pfnMemFree;
    PFNSNMPOIDFREE pfnOidFree;
    PFNSNMPVARBINDFREE pfnVarBindFree;
    PFNSNMPVARBINDLISTFREE pfnVarBindListFree;
    PFNSNMPMGROPEN pfnMgrOpen;
    PFNSNMPMGRCLOSE pfnMgrClose;
    PFNSNMPMGRREQUEST pfnMgrRequest;
    PFNSNMPMGRSTRTOOID pfnMgrStrToOid;
    LONG nBound;
} SNMPFUNCS;

static_assert(sizeof(SnmpVarBind) == 32 && sizeof(SnmpVarBindList) == 12 && sizeof(AsnAny) == 20 &&
                  sizeof(AsnObjectIdentifier) == 12 && sizeof(AsnOctetString) == 16,
              "SNMP records, 4-byte packed");

/* The module's table (zero until bound). */
SNMPFUNCS *DDSnmpFuncs(void);
/* Binds the table once per process: the system's libraries when both load
 * with every function, the built-in client when either is missing (or the
 * system is not NT).  FALSE when a loaded library lacks a function; the
 * table then stays unbound. */
BOOL BindSnmpMgrApi(void);
/* Frees the system's libraries and clears the table. */
void UnbindSnmpMgrApi(void);
/* TRUE when all nine slots are set. */
BOOL SnmpFuncsBound(void);

/* ---- the built-in client ------------------------------------------------ */
/* Its connection record, 4,144 bytes: the connected UDP socket, the agent's
 * address, the community (the caller keeps it alive), the time-out and
 * retry count given to open, the request-id counter (256 at open) and the
 * receive buffer. */
#define SNMPCONN_BUFFER 4096
LPVOID WINAPI SnmpBuiltinMemAlloc(UINT nBytes);
VOID WINAPI SnmpBuiltinMemFree(LPVOID pMem);
VOID WINAPI SnmpBuiltinOidFree(AsnObjectIdentifier *pOid);
VOID WINAPI SnmpBuiltinVarBindFree(SnmpVarBind *pVb);
VOID WINAPI SnmpBuiltinVarBindListFree(SnmpVarBindList *pVbl);
LPVOID WINAPI SnmpBuiltinOpen(LPSTR pszAgent, LPSTR pszCommunity, INT nTimeOut, INT nRetries);
BOOL WINAPI SnmpBuiltinClose(LPVOID pSession);
INT WINAPI SnmpBuiltinRequest(LPVOID pSession, BYTE bRequestType, SnmpVarBindList *pList, AsnInteger *pErrorStatus,
                              AsnInteger *pErrorIndex);
BOOL WINAPI SnmpBuiltinStrToOid(LPSTR pszText, AsnObjectIdentifier *pOid);

/* Sends a datagram is waited for at most this long after each of the five
 * sends when the connection was opened with no time-out. */
#define SNMP_DEFAULT_WAIT_MS 200
/* Last errors of the built-in request. */
#define SNMP_ERROR_NO_ANSWER 4102
#define SNMP_ERROR_IO 0xFFFFFFFF
