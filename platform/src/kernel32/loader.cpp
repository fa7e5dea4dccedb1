// Module loader of the stand-in platform.  A module is an ELF shared object
// with its Windows file name, found through the path map; LoadLibrary is
// dlopen plus a reference count, and the entry point that the module's glue
// registers while it is mapped gets DLL_PROCESS_ATTACH on the first load and
// DLL_PROCESS_DETACH at the last FreeLibrary (and at process exit).  System
// modules (kernel32.dll, WINSPOOL.DRV...) are pseudo-modules whose exports
// are the platform's own functions.
#include "module.h"
#include "kinternal.h"
#include "pdplat/testapi_kernel.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>

using namespace pdk;

namespace {

struct Registration {
    PD_DLLENTRY entry;
    const void *res;
    size_t cbRes;
};

struct Counts {
    int attach = 0;
    int detach = 0;
    bool loaded = false;        // LoadLibrary named the module
    HMODULE ctxModule = nullptr; // the module whose activation context was active then
};

// Held while a module is loaded or freed, through its DLL_PROCESS_ATTACH and
// DLL_PROCESS_DETACH, and while a module's file name, handle, exports or
// resources are looked up.  An entry point therefore runs under it: what
// it calls must not wait for a lock that another thread may hold while it
// calls the loader (the driver's order of locks: driver/shared/base/
// pdmodbase.cpp).
std::recursive_mutex g_loaderLock;
std::vector<Module *> &g_modules = *new std::vector<Module *>;           // in load order
std::set<Module *> &g_valid = *new std::set<Module *>;                // every record, for handle checks
// What each module's glue registered, by real path.  Kept after an unload:
// when the dynamic linker keeps an object mapped, a later dlopen runs no
// constructor and the earlier registration still holds.
std::map<std::string, Registration> &g_registered = *new std::map<std::string, Registration>;
std::set<std::u16string> &g_absent = *new std::set<std::u16string>;         // base names in upper case
std::map<std::u16string, std::set<std::string>> &g_absentExports = *new std::map<std::u16string, std::set<std::string>>;
std::map<std::u16string, Counts> &g_counts = *new std::map<std::u16string, Counts>;
int g_inDlopen = 0;
// PdSetLoadListener's function and its argument.
std::atomic<PDLOADLISTENER> g_loadListener{nullptr};
std::atomic<void *> g_loadListenerCtx{nullptr};
Module *g_exe = nullptr;
std::u16string &g_exePath = *new std::u16string;

// System modules answered by the platform itself.  MGMTAPI.DLL and
// SNMPAPI.DLL are not among them: without them the driver uses its own SNMP
// client, which is the usual case.
const char16_t *const kSystemModules[] = {
    u"KERNEL32.DLL", u"USER32.DLL",   u"GDI32.DLL",    u"ADVAPI32.DLL", u"WINSPOOL.DRV",
    u"COMCTL32.DLL", u"COMDLG32.DLL", u"SHELL32.DLL",  u"OLE32.DLL",    u"VERSION.DLL",
    u"SHLWAPI.DLL",  u"UXTHEME.DLL",  u"WININET.DLL",  u"NETAPI32.DLL", u"SETUPAPI.DLL",
    u"COMPSTUI.DLL", u"WS2_32.DLL",   u"WSOCK32.DLL",  u"HHCTRL.OCX",   u"NTDLL.DLL"};

// System modules that a process holds only while it loaded them: each
// LoadLibrary counts, the last FreeLibrary unloads, and GetModuleHandle
// finds them only in between.
bool IsOnDemandSystemName(const std::u16string &baseUpper)
{
    return baseUpper == u"NETAPI32.DLL";
}

bool IsSystemName(const std::u16string &baseUpper)
{
    for (auto n : kSystemModules)
        if (baseUpper == n)
            return true;
    return false;
}

std::string RealPath(const std::string &p)
{
    char buf[PATH_MAX];
    if (realpath(p.c_str(), buf))
        return buf;
    return p;
}

std::string Utf8Base(const std::string &p)
{
    size_t s = p.rfind('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// File name of a module name: the last path component, ".DLL" added when it
// has no extension, a trailing dot removed.
std::u16string FileNameOf(const std::u16string &name, std::u16string *dirOut)
{
    size_t s = name.find_last_of(u"\\/");
    std::u16string file = s == std::u16string::npos ? name : name.substr(s + 1);
    if (dirOut)
        *dirOut = s == std::u16string::npos ? std::u16string() : name.substr(0, s);
    if (!file.empty() && file.back() == u'.')
        file.pop_back();
    else if (file.find(u'.') == std::u16string::npos)
        file += u".DLL";
    return file;
}

void *SelfHandle()
{
    static void *self = [] {
        Dl_info di;
        dladdr((void *)&LoadLibraryW, &di);
        return dlopen(di.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }();
    return self;
}

std::string NameInLinker(void *dl)
{
    struct link_map *lm = nullptr;
    if (dl && dlinfo(dl, RTLD_DI_LINKMAP, &lm) == 0 && lm && lm->l_name)
        return lm->l_name;
    return std::string();
}

Module *AddRecord(Module *m)
{
    g_modules.push_back(m);
    g_valid.insert(m);
    return m;
}

void DropRecord(Module *m)
{
    g_modules.erase(std::remove(g_modules.begin(), g_modules.end(), m), g_modules.end());
    g_valid.erase(m);
    delete m;
}

Module *FindByBase(const std::u16string &baseUpper)
{
    for (Module *m : g_modules)
        if (m->baseUpper == baseUpper && m->refs > 0)
            return m;
    return nullptr;
}

Module *FindByLinux(const std::string &real)
{
    for (Module *m : g_modules)
        if (!m->pseudo && m->linuxPath == real)
            return m;
    return nullptr;
}

Module *SystemModule(const std::u16string &baseUpper)
{
    for (Module *m : g_modules)
        if (m->pseudo && m != g_exe && m->baseUpper == baseUpper)
            return m;
    Module *m = new Module;
    m->baseUpper = baseUpper;
    m->winPath = std::u16string(kSystemDir) + u"\\" + baseUpper;
    m->dl = SelfHandle();
    m->dlName = NameInLinker(m->dl);
    m->pseudo = true;
    m->refs = IsOnDemandSystemName(baseUpper) ? 0 : 1;  // else loaded for the life of the process
    return AddRecord(m);
}

std::u16string DefaultExePath()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string name = "program.exe";
    if (n > 0) {
        buf[n] = 0;
        name = Utf8Base(buf);
    }
    return u"C:\\Program Files\\PdTest\\" + FromUtf8(name);
}

Module *ExeModule()
{
    if (!g_exe) {
        g_exe = new Module;
        g_exe->pseudo = true;
        g_exe->refs = 1;
        g_exe->dl = dlopen(nullptr, RTLD_NOW);
        g_valid.insert(g_exe);
    }
    g_exe->winPath = g_exePath.empty() ? DefaultExePath() : g_exePath;
    g_exe->baseUpper = UpperStr(FileNameOf(g_exe->winPath, nullptr));
    return g_exe;
}

void CallEntry(Module *m, DWORD reason, LPVOID reserved)
{
    if (!m->entry)
        return;
    Counts &c = g_counts[m->baseUpper];
    if (reason == DLL_PROCESS_ATTACH)
        ++c.attach;
    else if (reason == DLL_PROCESS_DETACH)
        ++c.detach;
    m->entry((HINSTANCE)m, reason, reserved);
}

// Delivers DLL_PROCESS_ATTACH; a refusal is followed by DLL_PROCESS_DETACH.
bool Attach(Module *m)
{
    if (!m->entry || m->attached)
        return true;
    auto &c = g_counts[m->baseUpper];
    ++c.attach;
    if (PDLOADLISTENER fn = g_loadListener.load())
        fn(PD_LOADER_ATTACH, (LPCWSTR)m->baseUpper.c_str(), g_loadListenerCtx.load());
    if (!m->entry((HINSTANCE)m, DLL_PROCESS_ATTACH, nullptr)) {
        ++c.detach;
        m->entry((HINSTANCE)m, DLL_PROCESS_DETACH, nullptr);
        return false;
    }
    m->attached = true;
    return true;
}

// Another load of a module already mapped.  A module mapped only as a data
// file gets its attach at the first ordinary load.
HMODULE Reuse(Module *m, bool asData)
{
    ++m->refs;
    if (asData || m->pseudo || Attach(m))
        return (HMODULE)m;
    --m->refs;
    if (m->refs == 0) {
        void *dl = m->dl;
        DropRecord(m);
        if (dl)
            dlclose(dl);
    }
    SetLastError(ERROR_DLL_INIT_FAILED);
    return NULL;
}

// At exit every module still loaded gets DLL_PROCESS_DETACH (with a non-NULL
// reserved argument), last loaded first, before any module's static objects
// are destroyed: this handler is registered after each module is mapped.
void DetachAllAtExit()
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    std::vector<Module *> snapshot(g_modules.rbegin(), g_modules.rend());
    for (Module *m : snapshot) {
        if (!g_valid.count(m) || m->pseudo || m->detached || !m->attached || m->refs <= 0)
            continue;
        m->detached = true;
        CallEntry(m, DLL_PROCESS_DETACH, (LPVOID)1);
    }
}

// Attaches a module mapped outside LoadLibrary (linked to the program, or
// opened with dlopen directly): it stays loaded.
void AttachImplicit(const std::string &real, const Registration &r)
{
    Module *m = new Module;
    m->linuxPath = real;
    std::u16string win;
    if (!LinuxToWin(real, win))
        win = u"C:\\Program Files\\PdTest\\" + FromUtf8(Utf8Base(real));
    m->winPath = win;
    m->baseUpper = UpperStr(FileNameOf(win, nullptr));
    m->dl = dlopen(real.c_str(), RTLD_NOW | RTLD_NOLOAD);
    m->dlName = NameInLinker(m->dl);
    m->entry = r.entry;
    SetResImage(r.res, r.cbRes, m->res);
    m->refs = 1;
    m->attached = m->entry != nullptr;
    AddRecord(m);
    CallEntry(m, DLL_PROCESS_ATTACH, (LPVOID)1);
    atexit(DetachAllAtExit);
}

bool RegularFile(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

namespace pdk {

std::recursive_mutex &LoaderLock() { return g_loaderLock; }

Module *ModuleOf(HMODULE h)
{
    if (!h)
        return ExeModule();
    Module *m = (Module *)h;
    if (!g_valid.count(m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return m;
}

std::vector<Module *> AllModules() { return g_modules; }

}  // namespace pdk

PDAPI void PdRegisterModule(const void *addrInModule, PD_DLLENTRY entry, const void *res, size_t cbRes)
{
    Dl_info di;
    if (!dladdr(addrInModule, &di) || !di.dli_fname)
        return;
    std::string real = RealPath(di.dli_fname);
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    Registration r{entry, res, cbRes};
    if (g_inDlopen > 0)
        g_registered[real] = r;
    else
        AttachImplicit(real, r);
}

PDAPI HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE, DWORD dwFlags)
{
    // Mapped as a data file, a module's resources can be used but its entry
    // point is not called.
    bool asData = (dwFlags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | 0x40)) != 0;
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    if (PDLOADLISTENER fn = g_loadListener.load())
        fn(PD_LOADER_CALL, lpLibFileName, g_loadListenerCtx.load());
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    std::u16string name = WStr(lpLibFileName);
    std::u16string dir;
    std::u16string file = FileNameOf(name, &dir);
    std::u16string base = UpperStr(file);
    Counts &loads = g_counts[base];
    loads.loaded = true;
    loads.ctxModule = ActiveActCtxModule();
    if (g_absent.count(base)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    bool hasPath = !dir.empty() || name.find(u':') != std::u16string::npos;
    if (IsSystemName(base) && (!hasPath || EqualNoCase(NormalizeWinPath(dir), kSystemDir))) {
        Module *m = SystemModule(base);
        ++m->refs;
        return (HMODULE)m;
    }
    std::u16string winPath;
    std::string lpath;
    if (!hasPath) {
        if (Module *m = FindByBase(base))
            return Reuse(m, asData);
        // The driver folder, then the system folder.
        for (const char16_t *d : {kDriverDir, kSystemDir}) {
            std::u16string cand = std::u16string(d) + u"\\" + file;
            std::string l;
            if (WinToLinux(cand, l) && RegularFile(l)) {
                winPath = cand;
                lpath = l;
                break;
            }
        }
    } else {
        winPath = NormalizeWinPath(dir.empty() ? file : dir + u"\\" + file);
        std::string l;
        if (WinToLinux(winPath, l) && RegularFile(l))
            lpath = l;
    }
    if (lpath.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    std::string real = RealPath(lpath);
    if (Module *m = FindByLinux(real))
        return Reuse(m, asData);
    ++g_inDlopen;
    void *dl = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    --g_inDlopen;
    if (!dl) {
        const char *err = dlerror();
        fprintf(stderr, "pdplat: LoadLibrary %s: %s\n", real.c_str(), err ? err : "?");
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return NULL;
    }
    Module *m = new Module;
    m->winPath = winPath;
    m->baseUpper = base;
    m->linuxPath = real;
    m->dl = dl;
    m->dlName = NameInLinker(dl);
    auto it = g_registered.find(real);
    if (it != g_registered.end()) {
        m->entry = it->second.entry;
        SetResImage(it->second.res, it->second.cbRes, m->res);
    }
    m->refs = 1;
    AddRecord(m);
    if (!asData && !Attach(m)) {
        // A refused attach unloads the module again.
        DropRecord(m);
        dlclose(dl);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return NULL;
    }
    atexit(DetachAllAtExit);
    return (HMODULE)m;
}

PDAPI HMODULE WINAPI LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

PDAPI HMODULE WINAPI LoadLibraryA(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    std::u16string w = MbToWide(CP_ACP, name, -1);
    return LoadLibraryExW(w.c_str(), nullptr, 0);
}

PDAPI BOOL WINAPI FreeLibrary(HMODULE h)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    if (!h || !g_valid.count((Module *)h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Module *m = (Module *)h;
    if (m->pseudo) {
        if (m != g_exe && IsOnDemandSystemName(m->baseUpper) && m->refs > 0)
            --m->refs;
        return TRUE;
    }
    if (m->refs <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--m->refs > 0)
        return TRUE;
    if (!m->detached && m->attached) {
        m->detached = true;
        CallEntry(m, DLL_PROCESS_DETACH, nullptr);
    }
    void *dl = m->dl;
    DropRecord(m);
    if (dl)
        dlclose(dl);
    return TRUE;
}

PDAPI FARPROC WINAPI GetProcAddress(HMODULE h, LPCSTR proc)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    Module *m = ModuleOf(h);
    if (!m)
        return nullptr;
    if (!proc || IS_INTRESOURCE(proc)) {
        // Exports are found by name only.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    auto ab = g_absentExports.find(m->baseUpper);
    if (ab != g_absentExports.end() && ab->second.count(proc)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void *sym = nullptr;
    if (m->pseudo && (m->baseUpper == u"WS2_32.DLL" || m->baseUpper == u"WSOCK32.DLL") && m->dl)
        // The sockets are linked under names of their own (winsock2.h).
        sym = dlsym(m->dl, (std::string("pdws_") + proc).c_str());
    if (!sym)
        sym = m->dl ? dlsym(m->dl, proc) : nullptr;
    if (sym && m != g_exe) {
        // dlsym also searches the module's dependencies: only the module's
        // own exports count.
        Dl_info di;
        if (!dladdr(sym, &di) || !di.dli_fname || m->dlName != di.dli_fname)
            sym = nullptr;
    }
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return (FARPROC)sym;
}

namespace {

Module *FindLoaded(const std::u16string &name)
{
    std::u16string dir;
    std::u16string file = FileNameOf(name, &dir);
    std::u16string base = UpperStr(file);
    if (g_absent.count(base))
        return nullptr;
    if (dir.empty()) {
        if (Module *m = FindByBase(base))
            return m;
        if (IsSystemName(base) && !IsOnDemandSystemName(base))
            return SystemModule(base);
        if (g_exe && ExeModule()->baseUpper == base)
            return g_exe;
        return nullptr;
    }
    std::u16string full = NormalizeWinPath(dir + u"\\" + file);
    for (Module *m : g_modules)
        if (m->refs > 0 && EqualNoCase(m->winPath, full))
            return m;
    if (IsSystemName(base) && !IsOnDemandSystemName(base) && EqualNoCase(NormalizeWinPath(dir), kSystemDir))
        return SystemModule(base);
    return nullptr;
}

}  // namespace

PDAPI HMODULE WINAPI GetModuleHandleW(LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    if (!name)
        return (HMODULE)ExeModule();
    Module *m = FindLoaded(WStr(name));
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return NULL;
    }
    return (HMODULE)m;
}

PDAPI HMODULE WINAPI GetModuleHandleA(LPCSTR name)
{
    if (!name)
        return GetModuleHandleW(nullptr);
    std::u16string w = MbToWide(CP_ACP, name, -1);
    return GetModuleHandleW(w.c_str());
}

PDAPI BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR name, HMODULE *out)
{
    if (!out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *out = NULL;
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    Module *m = nullptr;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info di;
        if (name && dladdr((const void *)name, &di) && di.dli_fname) {
            std::string real = RealPath(di.dli_fname);
            m = FindByLinux(real);
            if (!m && SelfHandle() && NameInLinker(SelfHandle()) == di.dli_fname)
                m = SystemModule(u"KERNEL32.DLL");
            if (!m && real == RealPath("/proc/self/exe"))
                m = ExeModule();
        }
    } else {
        m = name ? FindLoaded(WStr(name)) : ExeModule();
    }
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && !m->pseudo)
        ++m->refs;
    *out = (HMODULE)m;
    return TRUE;
}

PDAPI DWORD WINAPI GetModuleFileNameW(HMODULE h, LPWSTR buf, DWORD n)
{
    if (PDLOADLISTENER fn = g_loadListener.load())
        fn(PD_LOADER_CALL, nullptr, g_loadListenerCtx.load());
    std::u16string path;
    {
        std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
        Module *m = ModuleOf(h);
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = m->winPath;
    }
    if (!buf || n == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > n) {
        // Truncated to the buffer, terminated, and the buffer size returned.
        memcpy(buf, path.data(), (n - 1) * sizeof(WCHAR));
        buf[n - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return n;
    }
    memcpy(buf, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return (DWORD)path.size();
}

PDAPI DWORD WINAPI GetModuleFileNameA(HMODULE h, LPSTR buf, DWORD n)
{
    WCHAR w[MAX_PATH * 4];
    DWORD r = GetModuleFileNameW(h, w, (DWORD)ARRAYSIZE(w));
    if (!r)
        return 0;
    std::string a = WideToMb(CP_ACP, w, -1);
    if (!buf || n == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (a.size() + 1 > n) {
        memcpy(buf, a.data(), n - 1);
        buf[n - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return n;
    }
    memcpy(buf, a.c_str(), a.size() + 1);
    return (DWORD)a.size();
}

PDAPI BOOL WINAPI DisableThreadLibraryCalls(HMODULE h)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    return ModuleOf(h) ? TRUE : FALSE;
}

// ---- test switches ----

PDAPI void PdSetModuleAbsent(LPCWSTR name, BOOL absent)
{
    if (!name)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    std::u16string base = UpperStr(FileNameOf(WStr(name), nullptr));
    if (absent)
        g_absent.insert(base);
    else
        g_absent.erase(base);
}

PDAPI void PdSetExportAbsent(LPCWSTR module, const char *exportName, BOOL absent)
{
    if (!module || !exportName)
        return;
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    std::u16string base = UpperStr(FileNameOf(WStr(module), nullptr));
    if (absent)
        g_absentExports[base].insert(exportName);
    else
        g_absentExports[base].erase(exportName);
}

PDAPI int PdGetModuleAttachCount(LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    auto it = g_counts.find(UpperStr(FileNameOf(WStr(name), nullptr)));
    return it == g_counts.end() ? 0 : it->second.attach;
}

PDAPI int PdGetModuleDetachCount(LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    auto it = g_counts.find(UpperStr(FileNameOf(WStr(name), nullptr)));
    return it == g_counts.end() ? 0 : it->second.detach;
}

PDAPI BOOL PdGetModuleLoadActCtx(LPCWSTR name, HMODULE *pCtxModule)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    auto it = g_counts.find(UpperStr(FileNameOf(WStr(name), nullptr)));
    if (it == g_counts.end() || !it->second.loaded)
        return FALSE;
    if (pCtxModule)
        *pCtxModule = it->second.ctxModule;
    return TRUE;
}

PDAPI void PdResetModuleCounts(void)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    g_counts.clear();
}

PDAPI int PdGetModuleRefCount(LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    Module *m = FindByBase(UpperStr(FileNameOf(WStr(name), nullptr)));
    return m && !m->pseudo ? m->refs : 0;
}

PDAPI void PdSetLoadListener(PDLOADLISTENER fn, void *ctx)
{
    g_loadListener.store(nullptr);
    g_loadListenerCtx.store(ctx);
    g_loadListener.store(fn);
}

PDAPI void PdSetExeName(LPCWSTR name)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    std::u16string n = WStr(name);
    if (n.empty())
        g_exePath.clear();
    else if (n.find_first_of(u"\\/") == std::u16string::npos)
        g_exePath = u"C:\\Program Files\\PdTest\\" + n;
    else
        g_exePath = n;
    ExeModule();
}

PDAPI void PdSetProgramResources(const void *image, size_t cbImage)
{
    std::lock_guard<std::recursive_mutex> lock(g_loaderLock);
    SetResImage(image ? image : nullptr, image ? cbImage : 0, ExeModule()->res);
}
