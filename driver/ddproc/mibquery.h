/* The device queries over SNMP: the option condition table, the consumable
 * list and the request descriptions behind the MIB_ exports. */
#pragma once
#include "pdbase.h"

#pragma pack(push, 4)
/* A condition of an option answer: GET szOid + szSuffix and compare
 * (nCompare: 0 the name exists, 1 integer, 2 text, 3 identifier) with
 * szExpected; an empty szOid always matches. */
typedef struct tagMIBOPTROW {
    char szValue[32];
    char szOid[256];
    char szSuffix[32];
    DWORD nCompare;
    char szExpected[256];
} MIBOPTROW;

typedef struct tagMIBOPTKEY {
    char szKey[32];
    DWORD nRows;
    const MIBOPTROW *pRows;
} MIBOPTKEY;

typedef struct tagMIBOPTTABLE {
    DWORD nKeys;
    const MIBOPTKEY *pKeys;
} MIBOPTTABLE;

/* A code and its name (overlay and profile locations, colour spaces). */
typedef struct tagMIBCODEROW {
    char szName[32];
    DWORD nCode;
} MIBCODEROW;

typedef struct tagMIBMRKSUPINFO {
    char szMaxCapacityOid[256];
    char szLevelOid[256];
} MIBMRKSUPINFO;

typedef struct tagMIBOVLINFO {
    char szNameOid[256];
    char szCommentOid[256];
    char szLocationOid[256];
    DWORD nLocations;
    MIBCODEROW Locations[3];
} MIBOVLINFO;

typedef struct tagMIBPROFINFO {
    char szNameOid[256];
    char szKeyOid[256];
    char szClassOid[256];
    char szLocationOid[256];
    DWORD nLocations;
    MIBCODEROW Locations[5];
    char szColorSpaceOid[256];
    DWORD nColorSpaces;
    MIBCODEROW ColorSpaces[2];
} MIBPROFINFO;
#pragma pack(pop)

#define MIB_OPTION_KEYS 13
#define MIB_MRKSUP_ROWS 13
#define MIB_WALK_LAST_INDEX 32767

enum { MIBCMP_EXISTS, MIBCMP_INTEGER, MIBCMP_STRING, MIBCMP_OID };
enum { MRKSUP_NONE, MRKSUP_LEVEL, MRKSUP_STATE, MRKSUP_NA, MRKSUP_END = 999 };

/* The five sysDescr texts of the supported models, in "OpMachine1" to
 * "OpMachine5" order. */
extern const char *const g_MibModelDescriptions[5];
