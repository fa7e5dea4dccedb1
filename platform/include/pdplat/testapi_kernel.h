/* Test API: files, modules, code pages, clock and system values.
 * Linux only; tests set the platform's state through these and read it back. */
#pragma once
#include <windows.h>

/* ---- paths ----
 * Windows paths are mapped by prefix (case-insensitive, '\' or '/') to Linux
 * folders; the longest mapped prefix wins.  "C:\" maps to a per-process
 * sandbox folder under $TMPDIR, created on first use and removed at exit. */
/* Maps the driver folder C:\Windows\System32\spool\drivers\x64\3. */
PDAPI void PdSetDriverDir(const char *linuxDir);
/* Maps any other Windows folder; linuxDir NULL removes the mapping. */
PDAPI void PdMapPath(LPCWSTR winPrefix, const char *linuxDir);
/* The folder GetTempPathW answers (as the TMP variable sets it on the
 * system), a backslash added when it has none; NULL goes back to
 * C:\Windows\Temp. */
PDAPI void PdSetTempPath(LPCWSTR winPath);
/* Empties the sandbox and lays out its standard folders again
 * (C:\Windows\System32, C:\Windows\Temp). */
PDAPI void PdSandboxReset(void);
/* The Linux folder behind C:\. */
PDAPI const char *PdSandboxRoot(void);
/* The Linux path of a Windows path; FALSE when it maps nowhere or does not fit. */
PDAPI BOOL PdToLinuxPath(LPCWSTR winPath, char *out, size_t cbOut);

/* ---- code pages and locale ---- */
/* The ANSI code page behind CP_ACP (1252 by default; 932 or 1252). */
PDAPI void PdSetAnsiCodePage(UINT codePage);
/* User and system locale and UI language (default 1033). */
PDAPI void PdSetLocale(LCID lcid, LANGID uiLanguage);
/* Overrides one GetLocaleInfoW value (NULL value: back to the locale's own). */
PDAPI void PdSetLocaleInfo(LCTYPE type, LPCWSTR value);

/* ---- modules ---- */
/* A module by base name ("PDDEVDEP.DLL"): LoadLibrary then fails with
 * ERROR_MOD_NOT_FOUND (GetModuleHandle too). */
PDAPI void PdSetModuleAbsent(LPCWSTR name, BOOL absent);
/* One export of a module (by base name): GetProcAddress returns NULL with
 * ERROR_PROC_NOT_FOUND. */
PDAPI void PdSetExportAbsent(LPCWSTR module, const char *exportName, BOOL absent);
/* How often the entry point of a module (by base name) was called with
 * DLL_PROCESS_ATTACH / DLL_PROCESS_DETACH since the start or the last reset. */
PDAPI int PdGetModuleAttachCount(LPCWSTR name);
PDAPI int PdGetModuleDetachCount(LPCWSTR name);
PDAPI void PdResetModuleCounts(void);
/* The activation context under which a module (by base name) was last
 * named to LoadLibrary since the start or the last reset: TRUE, with the
 * module whose manifest made the calling thread's innermost active context
 * then (null: none was active, or one not made from a module); FALSE when
 * no LoadLibrary named it. */
PDAPI BOOL PdGetModuleLoadActCtx(LPCWSTR name, HMODULE *pCtxModule);
/* Reference count of a loaded module (0: not loaded). */
PDAPI int PdGetModuleRefCount(LPCWSTR name);
/* Follows the loader for tests of lock order, which stop a thread at one of
 * two points: fn is called on the calling thread with PD_LOADER_CALL before
 * LoadLibrary (module: the name given) or GetModuleFileName (module: NULL)
 * takes the loader's lock, and with PD_LOADER_ATTACH and the module's base
 * name in upper case just before its DLL_PROCESS_ATTACH, under the loader's
 * lock.  NULL stops it. */
#define PD_LOADER_CALL 1
#define PD_LOADER_ATTACH 2
typedef void (*PDLOADLISTENER)(int event, LPCWSTR module, void *ctx);
PDAPI void PdSetLoadListener(PDLOADLISTENER fn, void *ctx);
/* The calling program's path as GetModuleFileNameW(NULL) gives it: a full
 * Windows path, or a bare file name placed in "C:\Program Files\PdTest\".
 * NULL restores the default (the test program's own file name there). */
PDAPI void PdSetExeName(LPCWSTR name);
/* The program's own resources (GetModuleHandleW(NULL), and a NULL module
 * where FindResourceW and LoadStringW take one): the compiled resource image
 * (.res) of cbImage bytes at image, which the caller keeps while it is used.
 * The image is indexed at the first look-up; each resource is then read
 * within the size its record gives it, so a resource at the very end of the
 * bytes is read up to that end and no further.  NULL: no resources again. */
PDAPI void PdSetProgramResources(const void *image, size_t cbImage);

/* The version resource of a file by its Windows path (compared without
 * case; a bare file name means "C:\Program Files\PdTest\<name>", as
 * PdSetExeName takes it): GetFileVersionInfoW then gives a block whose fixed
 * part has these product version words.  A file without one has no version
 * resource (ERROR_RESOURCE_TYPE_NOT_FOUND).  NULL path forgets them all. */
PDAPI void PdSetFileVersion(LPCWSTR path, DWORD productVersionMS, DWORD productVersionLS);

/* Activation contexts: while set, CreateActCtxW and ActivateActCtx fail
 * (ERROR_INVALID_PARAMETER); otherwise they always succeed. */
PDAPI void PdSetActCtxFails(BOOL fail);
/* How many activation contexts the calling thread has active. */
PDAPI int PdGetActCtxDepth(void);

/* ---- memory ---- */
/* While on, GlobalAlloc and GlobalReAlloc fail with ERROR_NOT_ENOUGH_MEMORY
 * as when the system's memory has run out (LocalAlloc, the heap and blocks
 * already made are not touched). */
PDAPI void PdSetGlobalMemoryExhausted(BOOL exhausted);

/* ---- system values ---- */
/* A fixed clock for GetLocalTime and GetSystemTime; NULL: the real clock. */
PDAPI void PdSetLocalTime(const SYSTEMTIME *st);
/* Virtual tick count: while on, GetTickCount starts at 'startMs' and only
 * Sleep advances it (Sleep does not wait). */
PDAPI void PdSetVirtualClock(BOOL on, DWORD startMs);
/* ---- test threads standing for the world outside ----
 * A test thread that plays a component outside the program (the device at a
 * printer port, ...) takes its work through these waits.  Whatever the
 * program hands such a thread (a post to its box, a time of the virtual
 * clock it waits for), the program's call returns only once the thread has
 * done with it: waits again, calls PdTestThreadDone or ends.  The two run in
 * turns, so a test sees one order of events.  realTimeoutMs bounds each wait
 * in real time. */
/* The next value posted to box (names compare without case); FALSE when
 * none came in time. */
PDAPI BOOL PdTestThreadWaitPost(LPCWSTR box, DWORD *pValue, DWORD realTimeoutMs);
/* Until the virtual clock reaches ms: a Sleep of the program that passes ms
 * stops the clock there and lets this thread run.  TRUE at once when the
 * clock is there already; FALSE when the virtual clock is off or the time did
 * not come. */
PDAPI BOOL PdTestThreadWaitClock(ULONGLONG ms, DWORD realTimeoutMs);
/* The calling thread has done with what it took. */
PDAPI void PdTestThreadDone(void);
/* GetComputerNameW's answer (default "PDTESTPC"). */
PDAPI void PdSetComputerName(LPCWSTR name);
/* GetVersionExW's answer (default 10.0 build 19045, VER_PLATFORM_WIN32_NT). */
PDAPI void PdSetVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId);

/* ---- recorders ---- */
/* Everything written with OutputDebugStringW/A since the last clear, as one
 * string (valid until the next OutputDebugString or clear). */
PDAPI LPCWSTR PdGetDebugOutput(void);
PDAPI void PdClearDebugOutput(void);
