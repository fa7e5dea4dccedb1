// SNMPAPI.DLL of the stand-in system: the memory and free functions of the
// SNMP records.  Memory comes from LocalAlloc, zero-filled; the manager
// (MGMTAPI.DLL) allocates what it hands out the same way.
#include <snmp.h>

#include "snmprecords.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes) { return LocalAlloc(LPTR, nBytes ? nBytes : 1); }

extern "C" VOID WINAPI SnmpUtilMemFree(LPVOID pMem)
{
    if (pMem)
        LocalFree(pMem);
}

extern "C" VOID WINAPI SnmpUtilOidFree(AsnObjectIdentifier *pOid) { pdsnmp::FreeOid(pOid); }
extern "C" VOID WINAPI SnmpUtilVarBindFree(SnmpVarBind *pVb) { pdsnmp::FreeVarBind(pVb); }

extern "C" VOID WINAPI SnmpUtilVarBindListFree(SnmpVarBindList *pVbl)
{
    if (!pVbl)
        return;
    if (pVbl->list) {
        for (UINT i = 0; i < pVbl->len; i++)
            pdsnmp::FreeVarBind(&pVbl->list[i]);
        LocalFree(pVbl->list);
    }
    pVbl->list = NULL;
    pVbl->len = 0;
}
