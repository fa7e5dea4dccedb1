/* The outside bidirectional device-status library PDBIDICM: its 22 functions
 * in the order they are bound, the records of its answers that this module
 * reads, and the byte offsets of the fields read from them.
 *
 * Every getter takes a status word: on entry it holds the initial status,
 * on return the library's status of the call.  A result below 0, or 1, is a
 * failure; the version getter fails only below 0.  The counted getters are
 * called once with a null buffer for the count and again with a buffer of
 * count records.  Functions this module never calls are bound with a
 * generic type: it only needs them to be there. */
#pragma once
#include "pdbase.h"

#define PDBIDICM_EXPORTS(X)                                                                                    \
    X(BdcGetLibVersion, INT, WINAPI, (DWORD * pStatus, BYTE * pOut))                                           \
    X(BdcGetDevIpAddress, INT, WINAPI, (void *pAny))                                                           \
    X(BdcGetDevCommInfo, INT, WINAPI, (LPCSTR pszAddress, DWORD * pStatus, BYTE * pOut))                       \
    X(BdcGetDevName, INT, WINAPI, (void *pAny))                                                                \
    X(BdcGetDevNameEx, INT, WINAPI, (BYTE * pDevice, DWORD nLevel, DWORD * pStatus, BYTE * pOut))              \
    X(BdcGetDevMemoryCapacity, INT, WINAPI, (BYTE * pDevice, DWORD * pCount, DWORD * pStatus, BYTE * pBuf))    \
    X(BdcGetDevFirmwareVersion, INT, WINAPI, (BYTE * pDevice, DWORD * pCount, DWORD * pStatus, BYTE * pBuf))   \
    X(BdcGetDevOptionInfo, INT, WINAPI, (BYTE * pDevice, DWORD * pCount, DWORD * pStatus, BYTE * pBuf))        \
    X(BdcGetDevInputTrayInfo, INT, WINAPI, (void *pAny))                                                       \
    X(BdcGetDevInputTrayInfoEx, INT, WINAPI,                                                                   \
      (BYTE * pDevice, DWORD * pCount, DWORD nLevel, DWORD * pStatus, BYTE * pBuf))                            \
    X(BdcGetDevOutputTrayInfo, INT, WINAPI, (BYTE * pDevice, DWORD * pCount, DWORD * pStatus, BYTE * pBuf))    \
    X(BdcGetDevMediaPathInfo, INT, WINAPI, (BYTE * pDevice, DWORD * pStatus, BYTE * pOut))                     \
    X(BdcGetDevFinisherInfo, INT, WINAPI, (BYTE * pDevice, DWORD * pCount, DWORD * pStatus, BYTE * pBuf))      \
    X(BdcGetDevStatus, INT, WINAPI, (void *pAny))                                                              \
    X(BdcBeginDevEventNotify, INT, WINAPI, (void *pAny))                                                       \
    X(BdcEndDevEventNotify, INT, WINAPI, (void *pAny))                                                         \
    X(BdcBeginNotifyPrint, INT, WINAPI, (void *pAny))                                                          \
    X(BdcGetDevJobHistoryList, INT, WINAPI, (void *pAny))                                                      \
    X(BdcEndNotifyPrint, INT, WINAPI, (void *pAny))                                                            \
    X(BdcBeginNotifyJobCompletion, INT, WINAPI, (void *pAny))                                                  \
    X(BdcGetReceiveAddress, INT, WINAPI, (void *pAny))                                                         \
    X(BdcEndNotifyJobCompletion, INT, WINAPI, (void *pAny))

/* Sizes of the blocks and records exchanged with the library. */
#define BDC_VERSION_BYTES 16
#define BDC_COMM_BYTES 336
#define BDC_NAME_BYTES 836
#define BDC_DEVICE_BYTES 428
#define BDC_FIRMWARE_BYTES 132
#define BDC_MEMORY_BYTES 12
#define BDC_OPTION_BYTES 72
#define BDC_INTRAY_BYTES 108
#define BDC_OUTTRAY_BYTES 144
#define BDC_MEDIAPATH_BYTES 8
#define BDC_FINISHER_BYTES 140

/* The device block handed to the library. */
#define BDC_DEV_ADDRESS 8    /* char[64] */
#define BDC_DEV_COMM72 72    /* DWORD copied from the communication block */
#define BDC_DEV_COMMUNITY 396 /* char[32] */

/* Fields read from the answers (byte offsets). */
#define BDC_COMM_FIELD 72         /* communication block: DWORD */
#define BDC_NAME_MODEL 4          /* name block: model name, up to 256 bytes */
#define BDC_NAME_MODEL_BYTES 256
#define BDC_NAME_MODEL2 260       /* second model name, up to 64 bytes */
#define BDC_NAME_MODEL2_BYTES 64
#define BDC_NAME_OID 324          /* sysObjectID: WORD sub-identifiers ended by 0 */
#define BDC_NAME_OID_MAX 256
#define BDC_MEMORY_KIND 8
#define BDC_OPTION_KIND 4
#define BDC_OPTION_NAME 8         /* 64 bytes */
#define BDC_OPTION_NAME_BYTES 64
#define BDC_TRAY_ID 4             /* DWORD */
#define BDC_TRAY_PAPER 12         /* WORD */
#define BDC_TRAY_MEDIA 16         /* DWORD */
#define BDC_TRAY_FLAG 20          /* WORD */
#define BDC_TRAY_ORIENT 88        /* DWORD */
#define BDC_TRAY_WEIGHT 92        /* DWORD */
#define BDC_TRAY_COLOR 96         /* DWORD */
#define BDC_TRAY_HOLE 100         /* DWORD */
#define BDC_FINISHER_CAPS 136     /* DWORD */
#define BDC_MEDIAPATH_VALUE 4     /* DWORD */

/* The level asked of the name and input-tray getters. */
#define BDC_LEVEL 2
