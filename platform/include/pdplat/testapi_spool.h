/* Test API: registry, security, printers, printer data, forms, jobs.
 * Linux only; tests set the platform's state through these and read it back. */
#pragma once
#include <windows.h>
#include <winspool.h>

/* ---- registry ---- */
/* Empties every hive.  Handles still open refer to deleted keys
 * (ERROR_KEY_DELETED).  HKEY_CURRENT_USER is the key of the current user's
 * string SID under HKEY_USERS, created on first use. */
PDAPI void PdRegistryReset(void);

/* ---- lasting state ---- */
/* Keeps the registry and the spooler's printers, printer data and user
 * forms in dir/state.db (the folder is made when missing): loads what is
 * there, replacing the registry, the printers and the user forms in memory,
 * and from then on writes every change through, each as one transaction that
 * waits for other writers.  A change the file does not take fails the call
 * that made it, with the system's error (ERROR_DISK_FULL, ...), and leaves
 * memory as it was.
 * A new state.db is made whole (our tables, the application id "PDST" and
 * the state format in the user version) beside its place and then put
 * there; a file of the earlier build (our five tables with their columns
 * and nothing else, no mark) is marked.  FALSE, with nothing kept and
 * nothing written to the file, when the folder or the file cannot be made
 * or opened, when state.db is not a state file of this driver (another
 * program's database, or none), when it is damaged (a read fails, its
 * tables are not ours), or when the state was lost: state.db empty, or
 * missing or empty beside a journal (state.db-wal), or a journal whose
 * header SQLite would drop or whose committed frames do not match their
 * checksums (told by the journal's index, state.db-shm, or, without one,
 * by frames of the journal after the one that fails; a damaged last frame
 * with no index says nothing a write cut short would not, and is dropped as
 * SQLite drops it); memory may then hold part of what was read.
 * Without it (the tests' default) everything lives in memory only. */
PDAPI BOOL PdStateOpen(const char *dir);
/* Why the last PdStateOpen failed: its error and, in why (cch characters
 * with the terminating zero), a sentence that names the file and says
 * what to do.  ERROR_SUCCESS when it did not fail. */
PDAPI DWORD PdStateGetOpenError(char *why, DWORD cch);
/* The first change since PdStateOpen that the file did not take: its error
 * (ERROR_SUCCESS: every change reached the file) and what SQLite said, after
 * the file's name. */
PDAPI DWORD PdStateGetWriteError(char *why, DWORD cch);
/* Whether PdStateOpen found changes of whole transactions in the journal
 * (state.db-wal): a run left them that did not close the store (killed, or
 * stopped by a fault).  They are read with state.db and folded into it when
 * the store is closed.  Only meaningful to a program that holds the folder
 * alone. */
PDAPI BOOL PdStateRecovered(void);
/* Makes the changes until PdStateEndBatch one transaction: the next run
 * finds all of them or none.  A change in it the file does not take fails
 * its call and every later one of the batch, and PdStateEndBatch then rolls
 * the whole batch back and fails with that error; memory keeps the calls
 * that succeeded before it, so a program stops there.  TRUE when no state
 * folder is open. */
PDAPI BOOL PdStateBeginBatch(void);
PDAPI BOOL PdStateEndBatch(void);
/* Stops writing to the state folder (an unfinished batch is rolled back)
 * and folds the write-ahead log into state.db; memory keeps what it holds.
 * The fold first gives state.db the room it takes, so that a full disk or
 * a file-size limit stops it before it has written into state.db: state.db
 * alone is then whole as the last fold left it, and the journal, kept,
 * holds the changes for the next open. */
PDAPI void PdStateClose(void);
/* PdStateClose, answering whether state.db alone now holds every change:
 * ERROR_SUCCESS (or no state folder was open), else the fold's error
 * (ERROR_DISK_FULL for a full disk or a file-size limit, ...) and, in why,
 * a sentence that names the file, says that the journal keeps the changes
 * and what to do.  A program calls it before it decides its exit status. */
PDAPI DWORD PdStateFinish(char *why, DWORD cch);
/* The same, but the files are left as they are, the journal not folded:
 * for a program that refuses the state it opened. */
PDAPI void PdStateCloseAsFound(void);
/* Calls hook(context) inside every write transaction, after its changes and
 * before its commit (NULL: none).  A test kills the process there. */
PDAPI void PdStateSetCommitHook(void (*hook)(void *context), void *context);

/* ---- security ---- */
/* The user of the process token (and of the thread token when there is one):
 * string SID ("S-1-5-21-1000-2000-3000-1001" by default) and user name
 * ("pduser" by default).  NULL leaves that part unchanged.  FALSE when the
 * SID text is not valid. */
PDAPI BOOL PdSetUserSid(const char *stringSid, LPCWSTR userName);
/* Whether the calling thread has an impersonation token (default: none, so
 * OpenThreadToken fails with ERROR_NO_TOKEN).  Applies to every thread. */
PDAPI void PdSetThreadToken(BOOL has);
/* A token of the user with that string SID (for ImpersonateLoggedOnUser);
 * null when the text is not a SID.  CloseHandle closes it. */
PDAPI HANDLE PdCreateUserToken(const char *stringSid);
/* OpenProcessToken fails with ERROR_ACCESS_DENIED while set. */
PDAPI void PdSetProcessTokenFails(BOOL fails);

/* ---- printers ---- */
/* Removes every printer, job, open printer handle and user form, restores
 * the built-in forms and clears the fault switches. */
PDAPI void PdSpoolReset(void);

/* A printer as PdAddPrinterEx takes it; NULL strings are empty. */
typedef struct _PDPRINTERSETUP {
    LPCWSTR pName;        /* "name" (local) or "\\server\name" (connection) */
    LPCWSTR pPortName;    /* "USB001", "IP_192.168.0.10", ... */
    LPCWSTR pDriverName;
    LPCWSTR pShareName;
    LPCWSTR pComment;
    LPCWSTR pLocation;
    DWORD Attributes;     /* 0: PRINTER_ATTRIBUTE_LOCAL, or NETWORK for a connection */
    DWORD Status;
    BOOL bAdminAllowed;   /* the caller may open it with administer access */
} PDPRINTERSETUP;

/* Adds a printer (FALSE with ERROR_PRINTER_ALREADY_EXISTS when the name is
 * taken).  A local printer also gets its key under HKEY_LOCAL_MACHINE
 * "System\CurrentControlSet\Control\Print\Printers\<name>" (PdRegistryReset
 * removes it: reset the registry before adding printers). */
PDAPI BOOL PdAddPrinter(LPCWSTR name, LPCWSTR port, LPCWSTR driverName, BOOL adminAllowed);
PDAPI BOOL PdAddPrinterEx(const PDPRINTERSETUP *setup);
/* Whether the caller may open the printer with PRINTER_ACCESS_ADMINISTER. */
/* Removes a printer with its data, DEVMODEs, open handles and its key under
 * the machine's printers key (also from the state folder). */
PDAPI BOOL PdDeletePrinter(LPCWSTR name);
PDAPI BOOL PdSetPrinterAdmin(LPCWSTR name, BOOL adminAllowed);
PDAPI BOOL PdSetPrinterStatus(LPCWSTR name, DWORD status, DWORD attributes);
/* The printer's global default DEVMODE (cb bytes: dmSize + dmDriverExtra);
 * NULL removes it. */
PDAPI BOOL PdSetPrinterDevMode(LPCWSTR name, const DEVMODEW *devMode, DWORD cb);
/* The current user's DEVMODE (level 9); NULL removes it. */
PDAPI BOOL PdSetPrinterUserDevMode(LPCWSTR name, const DEVMODEW *devMode, DWORD cb);
/* Copies the printer's global (user FALSE) or user DEVMODE; returns its size,
 * 0 when there is none (nothing copied when cb is too small). */
PDAPI DWORD PdGetPrinterDevMode(LPCWSTR name, BOOL user, DEVMODEW *devMode, DWORD cb);

/* The driver files GetPrinterDriverW reports for a driver name (file names in
 * the driver folder).  Defaults: PDXLREND.DLL, PDDEVDEP.ZPD, PDUICORE.DLL,
 * PDCOMMON.CHM. */
PDAPI void PdSetDriverFiles(LPCWSTR driverName, LPCWSTR driverFile, LPCWSTR dataFile, LPCWSTR configFile,
                            LPCWSTR helpFile);

/* ---- ports ---- */
/* Adds a port served by a monitor ("Standard TCP/IP Port", "LPR Port",
 * "WSD Port" or any other name) with what the monitor knows: the device's
 * address (host name or IP address) and, for WSD ports, its device id.  The
 * Standard TCP/IP and LPR monitors also keep the address in their registry
 * key "System\CurrentControlSet\Control\Print\Monitors\<monitor>\
 * Ports\<port>" under HKEY_LOCAL_MACHINE ("IPAddress", "Server Name").
 * PdSpoolReset removes the ports, PdRegistryReset the keys.  FALSE with
 * ERROR_ALREADY_EXISTS when the port exists. */
PDAPI BOOL PdAddPort(LPCWSTR port, LPCWSTR monitor, LPCWSTR address, LPCWSTR deviceId);

/* ---- printer data (key NULL: "PrinterDriverData") ---- */
/* Read without a handle: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
 * ERROR_INVALID_PRINTER_NAME or ERROR_MORE_DATA (with *pcbNeeded). */
PDAPI DWORD PdGetPrinterDataRaw(LPCWSTR printer, LPCWSTR key, LPCWSTR value, DWORD *pType, BYTE *data, DWORD cb,
                                DWORD *pcbNeeded);
/* Write without a handle or access check. */
PDAPI DWORD PdSetPrinterDataRaw(LPCWSTR printer, LPCWSTR key, LPCWSTR value, DWORD type, const BYTE *data,
                                DWORD cb);

/* ---- SetPrinterW level 7 ---- */
/* The last level-7 call on the printer: its dwAction and how many level-7
 * calls there were (0 when none; then *pdwAction is 0).  FALSE for an
 * unknown printer. */
PDAPI BOOL PdGetLastPrinterSetInfo(LPCWSTR printer, DWORD *pdwAction, DWORD *pcCalls);

/* ---- jobs ---- */
/* Jobs started since the last reset, in start order. */
PDAPI DWORD PdGetJobCount(void);
/* The id of the index-th job (0 when out of range). */
PDAPI DWORD PdGetJobId(DWORD index);
/* The bytes written to a job, read back from its spool file; the pointer
 * stays valid until the job's next WritePrinter or PdSpoolReset.  FALSE for
 * an unknown job or a spool file that cannot be read. */
PDAPI BOOL PdGetJobBytes(DWORD jobId, const BYTE **data, size_t *cb);
/* The next job started (StartDocPrinterW) writes its bytes to this file,
 * created or emptied, as they arrive, instead of an unnamed spool file; the
 * file stays when the job ends or is reset.  A file that cannot be opened
 * fails that StartDocPrinterW with the system's error.  Taken by one job
 * only; NULL forgets a file not yet taken. */
PDAPI void PdSetNextJobFile(const char *path);
/* JOB_STATUS_* flags of the job: SPOOLING while open, PRINTED once ended,
 * DELETED once aborted, cancelled or deleted; (DWORD)-1 for an unknown job. */
PDAPI DWORD PdGetJobStatus(DWORD jobId);
/* The job's status text (JOB_INFO_1/2 pStatus as SetJobW last set it), also
 * once the job is deleted: its length in characters (0 for none or an
 * unknown job), and the text cut to cch - 1 characters into buf. */
PDAPI DWORD PdGetJobStatusText(DWORD jobId, LPWSTR buf, DWORD cch);
/* Pages of the job (StartPagePrinter calls). */
PDAPI DWORD PdGetJobPages(DWORD jobId);
/* A test thread answers at the port (on) or nobody (off): every job ended
 * with EndDocPrinter on a printer of that port is posted, by its id, to the
 * test-thread box named after the port (PdTestThreadWaitPost of
 * testapi_kernel.h), and EndDocPrinter returns once the thread has done
 * with it.  PdSpoolReset ends every answerer. */
PDAPI void PdSetPortAnswerer(LPCWSTR port, BOOL on);
/* WritePrinter fails (FALSE, ERROR_WRITE_FAULT) once a job holds this many
 * bytes; the write that crosses the limit stores and reports the part up to
 * it.  (SIZE_T)-1 turns it off. */
PDAPI void PdSetWritePrinterFailAfter(SIZE_T bytes);
