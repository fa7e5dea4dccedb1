/* Option auto-acquisition: the device is asked, through PDDEVDEP, which
 * options are installed and what paper each tray holds, and the answers are
 * written into the printer's installed options (DEVOPTION).  A network
 * device answers through PDDEVDEP's bidirectional exports; a USB device,
 * only from a property sheet on NT 6 and later, through its status list.
 * The names asked for come from the description tables; the answers are
 * mapped back to choice indexes and media ids. */
#pragma once
#include "pdbase.h"
#include "devmode/devoption.h"
#include "feature/featureset.h"
#include "feature/optiontable.h"

/* The result codes. */
typedef enum {
    ACQ_DONE = 0,
    ACQ_NO_ARGUMENT = 1,    /* a needed argument or table is missing */
    ACQ_NO_EXPORT = 2,      /* a PDDEVDEP export is missing */
    ACQ_NO_PRINTER = 3,     /* the printer cannot be opened */
    ACQ_NO_ADDRESS = 4,     /* no device address (and no USB path) */
    ACQ_USB_NO_BIDI = 5,    /* a USB printer without bidirectional support */
    ACQ_OFFLINE = 6,
    ACQ_PAUSED = 7,
    ACQ_JOBS_WAITING = 8,
    ACQ_NOT_TAKING_PART = 9, /* the device does not communicate / USB model not supported */
    ACQ_NO_BIDI_LIB = 10,
    ACQ_NO_ANSWER = 11,
    ACQ_NO_MEMORY = 12,
    ACQ_OPTIONS_FAILED = 13,
    ACQ_TRAYS_FAILED = 14
} ACQRESULT;

/* The tables the acquisition names and maps by. */
typedef struct tagACQTABLES {
    const FEATURESET *pFeatureSet;
    const DEVOPTIONITEM *pDevOptionTable;
    const MEDIATYPELIST *pMediaTypeLists;
} ACQTABLES;

/* Asks the device of the printer for its options and trays.  bAllowUsb: a
 * property sheet (USB printers are asked too, from NT 6 on).  hUiProc, when
 * given, is asked for the authentication options of a network device.  The
 * DEVOPTION changes only on ACQ_DONE; *pbOptions and *pbTrays (either may be
 * null) tell whether an option choice or a tray's paper moved. */
ACQRESULT AcquireDeviceOptions(BOOL bAllowUsb, HMODULE hDevDep, LPCWSTR pszPrinterName, const ACQTABLES *pTables,
                               HMODULE hUiProc, DEVOPTION *pDevOption, BOOL *pbOptions, BOOL *pbTrays);

/* Whether the device can be asked at all: ACQ_DONE with the ANSI address
 * (at most 63 characters) or, for a USB printer, *pbUsb set; else the
 * reason (1-8). */
ACQRESULT CheckDeviceReachable(BOOL bAllowUsb, HMODULE hDevDep, LPCWSTR pszPrinterName, DEVOPTION *pDevOption,
                               BOOL *pbUsb, CHAR szAddress[64]);

/* The id of the row whose keyword equals pszKeyword without regard to case
 * (an empty keyword finds nothing). */
BOOL FindOptionRowId(const OPTROW144 *pRows, LPCSTR pszKeyword, LONG *pnId);

/* The module's own tables (null members without a description). */
void GetModuleAcqTables(ACQTABLES *pOut);
