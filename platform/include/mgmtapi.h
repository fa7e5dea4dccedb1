/* The system's SNMP manager (MGMTAPI.DLL): a session to one agent, get
 * requests of a variable-binding list, numeric object identifiers. */
#pragma once
#include <snmp.h>

typedef PVOID LPSNMP_MGR_SESSION;

/* Errors of the manager (GetLastError). */
#define SNMP_MGMTAPI_TIMEOUT 40
#define SNMP_MGMTAPI_SELECT_FDERRORS 41
#define SNMP_MGMTAPI_TRAP_ERRORS 42
#define SNMP_MGMTAPI_TRAP_DUPINIT 43
#define SNMP_MGMTAPI_NOTRAPS 44
#define SNMP_MGMTAPI_AGAIN 45
#define SNMP_MGMTAPI_INVALID_CTL 46
#define SNMP_MGMTAPI_INVALID_SESSION 47
#define SNMP_MGMTAPI_INVALID_BUFFER 48

PD_EXTERN_C LPSNMP_MGR_SESSION WINAPI SnmpMgrOpen(LPSTR lpAgentAddress, LPSTR lpAgentCommunity, INT nTimeOut,
                                                 INT nRetries);
PD_EXTERN_C BOOL WINAPI SnmpMgrClose(LPSNMP_MGR_SESSION session);
PD_EXTERN_C SNMPAPI WINAPI SnmpMgrRequest(LPSNMP_MGR_SESSION session, BYTE requestType,
                                          SnmpVarBindList *variableBindings, AsnInteger *errorStatus,
                                          AsnInteger *errorIndex);
PD_EXTERN_C BOOL WINAPI SnmpMgrStrToOid(LPSTR string, AsnObjectIdentifier *oid);
