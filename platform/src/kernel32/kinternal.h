// Internal interfaces of the kernel32 part of the platform, shared by its
// sources and by the other families (handle table, paths, text helpers).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// The platform's process-wide tables are allocated once and never destroyed,
// so that code running at process exit (module detach, static destructors of
// modules) may still call the platform.

namespace pdk {

// ---- UTF-16 helpers ----
size_t WLen(LPCWSTR s);
std::u16string WStr(LPCWSTR s);               // NULL gives ""
std::string ToUtf8(const std::u16string &s);  // lone surrogates become U+FFFD
void AppendUtf8(std::string &out, const WCHAR *s, size_t n);  // the same, added to out
std::u16string FromUtf8(const std::string &s);
WCHAR UpperW(WCHAR c);
WCHAR LowerW(WCHAR c);
std::u16string UpperStr(const std::u16string &s);
bool EqualNoCase(const std::u16string &a, const std::u16string &b);

// ---- ANSI text through a code page (CP_ACP etc. allowed) ----
std::u16string MbToWide(UINT cp, const char *s, int cb);  // cb -1: up to the NUL (not included)
std::string WideToMb(UINT cp, const WCHAR *s, int cch);   // unmappable characters become '?'

// ---- handle table ----
// Other families register a kind of handle with the function that closes its
// object; CloseHandle dispatches on the kind.
struct HandleKind {
    const char *name;
    void (*close)(void *object);
};
HANDLE HandleAdd(const HandleKind *kind, void *object);
// The object of a handle of that kind; NULL with ERROR_INVALID_HANDLE else.
void *HandleGet(HANDLE h, const HandleKind *kind);
// Removes the handle and closes its object; FALSE with ERROR_INVALID_HANDLE
// when the handle is unknown (or of another kind when kind is not NULL).
BOOL HandleClose(HANDLE h, const HandleKind *kind);

// ---- the virtual clock and test threads (system.cpp, testthreads.cpp) ----
// The virtual clock's time; false when the clock is off.
bool VirtualClockNow(ULONGLONG *now);
void SetVirtualTicks(ULONGLONG ticks);
// Moves the virtual clock to 'target', stopping at every time a test thread
// waits for (PdTestThreadWaitClock) until that thread waits again.
void VirtualAdvance(ULONGLONG target);
// Hands 'value' to the test thread that waits at box (PdTestThreadWaitPost),
// then waits until every test thread holding work waits again or has ended.
void TestThreadPost(const std::u16string &box, DWORD value);
void TestThreadsSettle();

// ---- paths ----
// Normalised Windows form: upper/lower case kept, '\' separators, "." and
// ".." resolved, relative paths taken from C:\.
std::u16string NormalizeWinPath(const std::u16string &path);
// Maps a Windows path to a Linux path; each component is looked up without
// regard to case (the last ones may not exist yet).  false when unmapped.
bool WinToLinux(const std::u16string &winPath, std::string &linuxPath);
// The Windows path of a Linux path under a mapped folder; false if none.
bool LinuxToWin(const std::string &linuxPath, std::u16string &winPath);
const std::string &SandboxRoot();
// The driver folder and the system folder in Windows form.
extern const char16_t kDriverDir[];
extern const char16_t kSystemDir[];
extern const char16_t kWindowsDir[];
extern const char16_t kTempDir[];

// Copies s (and its terminator) when it fits in cch characters and returns
// its length; else returns the length plus one (the size needed).
UINT CopyOutSized(const std::u16string &s, LPWSTR buf, UINT cch);
UINT CopyOutSizedA(const std::string &s, LPSTR buf, UINT cch);

// Errno to a system error code.
DWORD ErrnoToError(int e);

// The module whose manifest made the calling thread's innermost active
// activation context; null when none is active or it was not made from a
// module (actctx.cpp).
HMODULE ActiveActCtxModule();

}  // namespace pdk
