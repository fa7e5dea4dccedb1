// The registry of the stand-in platform: hives in memory, keys and values in
// insertion order, names compared without regard to case.
#include <windows.h>
#include "pdplat/testapi_spool.h"
#include "advinternal.h"
#include "../kernel32/kinternal.h"
#include "../state/state.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string.h>
#include <vector>

namespace {

// The name keeps the spelling it was first set with. The data is the caller's bytes as given: a
// string stored without a terminator stays that way, and RegGetValueW adds one to its reply only.
struct Value {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
};

// A parent owns its subkeys through shared pointers, while the way back up is a plain pointer, so
// there is no ownership cycle. An open handle also holds a shared pointer, which keeps a deleted
// key's memory alive until the handle is closed.
struct Key {
    std::u16string name;
    std::u16string cls;
    // Null for a hive root and for a deleted key.
    Key *parent = nullptr;
    std::vector<std::shared_ptr<Key>> subkeys;
    std::vector<Value> values;
    // Set by MarkDeleted and not cleared again. Resolve answers ERROR_KEY_DELETED for handles that
    // still hold such a key.
    bool deleted = false;
    FILETIME lastWrite = {0, 0};
};
using KeyPtr = std::shared_ptr<Key>;

// One opened handle. Its access was fixed by MapAccess at opening, and later calls are checked
// against it.
struct KeyHandle {
    KeyPtr key;
    REGSAM access;
};

// All hives and open handles, guarded by mu. The exported functions take the lock, and the helpers
// that receive a Registry expect it to be held already, since std::mutex cannot be locked twice by
// one thread. HKEY_CURRENT_USER has no root of its own: it is the subkey of users that is named
// after the current SID.
struct Registry {
    std::mutex mu;
    KeyPtr classesRoot, localMachine, users, currentConfig;
    std::map<ULONG_PTR, KeyHandle> handles;
    // Goes up by 8 for each handle and is not wound back on close, so the value of a closed handle
    // is not given to another key. The values start far below the predefined handles, which
    // IsPredefined tells apart by range.
    ULONG_PTR nextHandle = 0x2000;
};

Registry &Reg()
{
    static Registry *r = new Registry();  // lives to the end of the process
    return *r;
}

FILETIME Now()
{
    // 100-ns intervals since 1601-01-01.
    auto since1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // The constant is the time from 1601 to 1970 in 100-ns units: 11644473600 seconds times
    // 10000000.
    ULONGLONG t = (ULONGLONG)(since1970 / 100) + 116444736000000000ULL;
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)t;
    ft.dwHighDateTime = (DWORD)(t >> 32);
    return ft;
}

KeyPtr NewRoot(const char16_t *name)
{
    KeyPtr k = std::make_shared<Key>();
    k->name = name;
    k->lastWrite = Now();
    return k;
}

// Marks a key and everything below it as deleted and takes the tree apart. The caller must hold
// its own reference to the key, or still have it linked in the parent, and must unlink it there
// itself. FullPath no longer works on the key afterwards, because the parent pointer is gone.
void MarkDeleted(Key *k)
{
    k->deleted = true;
    for (auto &s : k->subkeys) MarkDeleted(s.get());
    k->subkeys.clear();
    k->values.clear();
    k->parent = nullptr;
}

// Starts over with four empty hives, in memory only; the lasting state is not touched. The handle
// table is kept on purpose-neutral terms: old handles still resolve to their marked keys, answer
// ERROR_KEY_DELETED and can be closed.
void ResetLocked(Registry &r)
{
    for (KeyPtr *root : {&r.classesRoot, &r.localMachine, &r.users, &r.currentConfig}) {
        // The roots are null on the very first call.
        if (*root) MarkDeleted(root->get());
    }
    r.classesRoot = NewRoot(u"HKEY_CLASSES_ROOT");
    r.localMachine = NewRoot(u"HKEY_LOCAL_MACHINE");
    r.users = NewRoot(u"HKEY_USERS");
    r.currentConfig = NewRoot(u"HKEY_CURRENT_CONFIG");
}

void EnsureInit(Registry &r)
{
    // The four roots are created together, so testing one of them is enough.
    if (!r.localMachine) ResetLocked(r);
}

bool SameName(const std::u16string &a, const std::u16string &b)
{
    return pdk::EqualNoCase(a, b);
}

KeyPtr FindSubPtr(Key *k, const std::u16string &name)
{
    for (auto &s : k->subkeys)
        if (SameName(s->name, name)) return s;
    return nullptr;
}

// The pointer leads into the key's vector and is good only until a value is added or erased.
Value *FindValue(Key *k, const std::u16string &name)
{
    for (auto &v : k->values)
        if (SameName(v.name, name)) return &v;
    return nullptr;
}

// A key's path from its hive's root ("HKEY_USERS\\S-1-5-...\\Software"), the
// name the lasting state keeps it under.
std::u16string FullPath(const Key *k)
{
    // Built from the leaf upwards by putting each parent's name in front. A deleted key has lost
    // its parent and would yield just its own name, so the path must be taken before MarkDeleted
    // runs.
    std::u16string path = k->name;
    for (const Key *p = k->parent; p; p = p->parent) path = p->name + u"\\" + path;
    return path;
}

// Adds a subkey, written through to the lasting state first: when the file
// does not take it, no key is added and the store's error is answered
// (with keepAnyway, the key the registry itself needs is added all the
// same; the store keeps the failure for the program to report).
LSTATUS AddSub(Key *parent, const std::u16string &name, const std::u16string &cls, KeyPtr &out,
               bool keepAnyway = false)
{
    // With keepAnyway the store's error is still returned although the key was added, so such
    // callers go by out and not by the status. Without it, out is left alone on failure.
    LSTATUS st = (LSTATUS)pdstate::PutRegKey(FullPath(parent) + u"\\" + name, cls);
    if (st != ERROR_SUCCESS && !keepAnyway) return st;
    KeyPtr k = std::make_shared<Key>();
    k->name = name;
    k->cls = cls;
    k->parent = parent;
    k->lastWrite = Now();
    parent->subkeys.push_back(k);
    // Adding a subkey counts as a write to the parent as well.
    parent->lastWrite = k->lastWrite;
    out = k;
    return st;
}

// Splits a subkey path; false for a path that starts with a backslash.
bool SplitPath(LPCWSTR path, std::vector<std::u16string> &parts)
{
    parts.clear();
    if (!path) return true;
    if (path[0] == u'\\') return false;
    std::u16string cur;
    for (LPCWSTR p = path; *p; ++p) {
        if (*p == u'\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return true;
}

// Turns generic rights into registry rights and drops the WOW64 view bits, as there is only one
// view here. GENERIC_READ becomes KEY_READ, and MAXIMUM_ALLOWED becomes KEY_ALL_ACCESS. Specific
// rights such as KEY_SET_VALUE pass through unchanged.
REGSAM MapAccess(REGSAM sam)
{
    REGSAM out = sam & ~(REGSAM)(KEY_WOW64_RES | GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL |
                                 MAXIMUM_ALLOWED);
    if (sam & GENERIC_READ) out |= KEY_READ;
    if (sam & GENERIC_WRITE) out |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE) out |= KEY_EXECUTE;
    if (sam & (GENERIC_ALL | MAXIMUM_ALLOWED)) out |= KEY_ALL_ACCESS;
    return out;
}

// A plain range test, so it also accepts values in between that have no hive here, such as
// HKEY_PERFORMANCE_DATA. Resolve turns those down with ERROR_INVALID_HANDLE.
bool IsPredefined(HKEY h)
{
    ULONG_PTR v = (ULONG_PTR)h;
    return v >= (ULONG_PTR)HKEY_CLASSES_ROOT && v <= (ULONG_PTR)HKEY_CURRENT_CONFIG;
}

// The SID is asked for on each call, so after PdSetUserSid changes it, HKEY_CURRENT_USER leads to
// the new user's key, while handles opened earlier stay with the old one. CurrentUserSid takes the
// security lock while the registry lock is held; code that holds the security lock must therefore
// not call into the registry.
KeyPtr CurrentUserKey(Registry &r)
{
    std::u16string sid = pdadv::CurrentUserSid();
    KeyPtr k = FindSubPtr(r.users.get(), sid);
    // keepAnyway makes sure that k is set even when the store refuses the key.
    if (!k) AddSub(r.users.get(), sid, u"", k, true);
    return k;
}

// Resolves a handle to its key and access; registry lock held.
LSTATUS Resolve(Registry &r, HKEY h, KeyPtr &key, REGSAM &access)
{
    EnsureInit(r);
    if (IsPredefined(h)) {
        // Predefined handles carry every right, so access checks cannot fail for them.
        access = KEY_ALL_ACCESS;
        if (h == HKEY_CLASSES_ROOT) key = r.classesRoot;
        else if (h == HKEY_CURRENT_USER) key = CurrentUserKey(r);
        else if (h == HKEY_LOCAL_MACHINE) key = r.localMachine;
        else if (h == HKEY_USERS) key = r.users;
        else if (h == HKEY_CURRENT_CONFIG) key = r.currentConfig;
        else return ERROR_INVALID_HANDLE;
        return ERROR_SUCCESS;
    }
    auto it = r.handles.find((ULONG_PTR)h);
    if (it == r.handles.end()) return ERROR_INVALID_HANDLE;
    // The entry stays in the table until RegCloseKey, so the caller keeps getting this answer
    // rather than ERROR_INVALID_HANDLE.
    if (it->second.key->deleted) return ERROR_KEY_DELETED;
    key = it->second.key;
    access = it->second.access;
    return ERROR_SUCCESS;
}

HKEY NewHandle(Registry &r, const KeyPtr &key, REGSAM access)
{
    ULONG_PTR v = r.nextHandle;
    r.nextHandle += 8;
    r.handles[v] = KeyHandle{key, access};
    return (HKEY)v;
}

// Walks a path below a key; ERROR_FILE_NOT_FOUND when a part is missing.
LSTATUS Walk(const KeyPtr &start, LPCWSTR subKey, KeyPtr &out)
{
    // An empty or null path yields the starting key. On failure out is not changed.
    std::vector<std::u16string> parts;
    if (!SplitPath(subKey, parts)) return ERROR_BAD_PATHNAME;
    KeyPtr k = start;
    for (auto &p : parts) {
        KeyPtr s = FindSubPtr(k.get(), p);
        if (!s) return ERROR_FILE_NOT_FOUND;
        k = s;
    }
    out = k;
    return ERROR_SUCCESS;
}

void Touch(Key *k)
{
    k->lastWrite = Now();
}

// Copies a name into a character buffer: *pcch in is the buffer size with
// the terminator, out the length without it.
LSTATUS CopyName(const std::u16string &name, LPWSTR buf, LPDWORD pcch)
{
    if (!pcch) return ERROR_INVALID_PARAMETER;
    // The size in *pcch is left as it was when the buffer is too small. For the name "Ports" the
    // caller must offer at least 6 characters and gets 5 back.
    if (!buf || *pcch < name.size() + 1) return ERROR_MORE_DATA;
    memcpy(buf, name.data(), name.size() * sizeof(WCHAR));
    buf[name.size()] = 0;
    *pcch = (DWORD)name.size();
    return ERROR_SUCCESS;
}

// Resolves a handle whose access must hold every right in need.
LSTATUS ResolveFor(Registry &r, HKEY h, REGSAM need, KeyPtr &key)
{
    // The key is filled in even when the answer is ERROR_ACCESS_DENIED, so it may be used only
    // after ERROR_SUCCESS.
    REGSAM access;
    LSTATUS st = Resolve(r, h, key, access);
    if (st != ERROR_SUCCESS) return st;
    return (access & need) == need ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Reports a key's class: copied when a buffer is given, else only its length.
LSTATUS CopyClass(const std::u16string &cls, LPWSTR buf, LPDWORD pcch)
{
    if (buf) {
        if (!pcch) return ERROR_INVALID_PARAMETER;
        return CopyName(cls, buf, pcch);
    }
    if (pcch) *pcch = (DWORD)cls.size();
    return ERROR_SUCCESS;
}

// Copies value data: without a buffer only the size is reported; a buffer
// smaller than the data gets ERROR_MORE_DATA and the size it needs.
LSTATUS CopyData(const std::vector<BYTE> &data, LPVOID buf, LPDWORD pcb)
{
    DWORD size = (DWORD)data.size();
    if (buf) {
        // Relies on pcb being set whenever buf is. The exported functions refuse a buffer without
        // a size before they get here.
        if (*pcb < size) {
            *pcb = size;
            return ERROR_MORE_DATA;
        }
        if (size) memcpy(buf, data.data(), size);
    }
    if (pcb) *pcb = size;
    return ERROR_SUCCESS;
}

// Deletes in a fixed order: the store first, so that a refusal leaves memory unchanged, then the
// link in the parent, then the marks on the key and its subtree. An empty path names the key of
// the handle itself.
LSTATUS DeleteKeyLocked(Registry &r, HKEY hKey, LPCWSTR subKey, bool tree)
{
    KeyPtr base;
    REGSAM access;
    LSTATUS st = Resolve(r, hKey, base, access);
    if (st != ERROR_SUCCESS) return st;
    KeyPtr k;
    st = Walk(base, subKey, k);
    if (st != ERROR_SUCCESS) return st;
    // Hive roots, and the key a predefined handle stands for, stay.
    if (!k->parent || (k == base && IsPredefined(hKey))) return ERROR_ACCESS_DENIED;
    // A plain delete refuses a key that still has subkeys; only a tree delete takes them along.
    if (!tree && !k->subkeys.empty()) return ERROR_ACCESS_DENIED;
    // Saved now, because MarkDeleted clears k->parent.
    Key *parent = k->parent;
    // The flag is false here, where the key goes too, and true in RegDeleteTreeW, where the
    // emptied key stays.
    st = (LSTATUS)pdstate::DeleteRegTree(FullPath(k.get()), false);
    if (st != ERROR_SUCCESS) return st;
    for (auto it = parent->subkeys.begin(); it != parent->subkeys.end(); ++it) {
        // Compared by identity. Erasing the link does not destroy the key, since k still holds it
        // for MarkDeleted.
        if (it->get() == k.get()) {
            parent->subkeys.erase(it);
            break;
        }
    }
    Touch(parent);
    MarkDeleted(k.get());
    return ERROR_SUCCESS;
}

bool IsStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Gives the RRF_RT_ flag that lets a type through in RegGetValueW. Types not listed give 0, which
// matches no request, so they are refused even with RRF_RT_ANY.
DWORD TypeFlag(DWORD type)
{
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
    }
}

}  // namespace

namespace pdadv {

// Returns nothing: an unusable root or a path that starts with a backslash is passed over
// silently. Keys that exist already are kept as they are, with their class.
void RegEnsureKey(HKEY root, const std::u16string &path)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    REGSAM access;
    if (Resolve(r, root, k, access) != ERROR_SUCCESS) return;
    std::vector<std::u16string> parts;
    if (!SplitPath(path.c_str(), parts)) return;
    for (auto &p : parts) {
        KeyPtr s = FindSubPtr(k.get(), p);
        // With keepAnyway s is set whatever the store answers, so the walk can go on below it.
        if (!s) AddSub(k.get(), p, u"", s, true);
        k = s;
    }
}

namespace {

// Replaces the registry with the one kept in the open state folder.
void RegLoadState()
{
    std::vector<pdstate::RegKeyRow> keys;
    std::vector<pdstate::RegValueRow> values;
    pdstate::LoadRegistry(keys, values);
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    // Marks the former keys as deleted, so handles opened before the load answer ERROR_KEY_DELETED
    // instead of reaching into the new tree.
    ResetLocked(r);
    // Finds (or makes, without writing it back) the key of a stored path.
    auto place = [&](const std::u16string &path) -> KeyPtr {
        std::vector<std::u16string> parts;
        if (!SplitPath(path.c_str(), parts) || parts.empty()) return nullptr;
        KeyPtr k;
        // The first part must name one of the four hives. Rows of any other root are skipped.
        for (KeyPtr root : {r.classesRoot, r.localMachine, r.users, r.currentConfig})
            if (SameName(root->name, parts[0])) k = root;
        if (!k) return nullptr;
        // Missing keys on the way are made here, so a row may come before the row of its parent.
        // The class is then filled in when the parent's own row is reached.
        for (size_t i = 1; i < parts.size(); ++i) {
            KeyPtr s = FindSubPtr(k.get(), parts[i]);
            if (!s) {
                s = std::make_shared<Key>();
                s->name = parts[i];
                s->parent = k.get();
                s->lastWrite = Now();
                k->subkeys.push_back(s);
            }
            k = s;
        }
        return k;
    };
    for (auto &row : keys)
        if (KeyPtr k = place(row.path)) k->cls = row.cls;
    for (auto &row : values) {
        KeyPtr k = place(row.key);
        if (!k) continue;
        // When two rows name the same value, the later one supplies type and data, while the place
        // and spelling of the first remain.
        Value *v = FindValue(k.get(), row.name);
        if (!v) {
            k->values.push_back(Value{row.name, row.type, {}});
            v = &k->values.back();
        }
        v->type = row.type;
        v->data = row.data;
    }
}

// Initializing this constant is what registers RegLoadState with the store. Nothing here reads its
// value.
const bool kRegistryLoads = pdstate::AddLoader(pdstate::kLoadRegistry, RegLoadState);

}  // namespace

}  // namespace pdadv

// Empties the registry in memory only; what the store has kept is not deleted.
PDAPI void PdRegistryReset(void)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    ResetLocked(r);
}

// Opens an existing key and creates nothing. The new handle's rights come from samDesired alone,
// not from those of hKey. A null or empty subkey gives a second, independent handle to the same
// key. The result is set to NULL first, so it is NULL on every later failure.
PDAPI LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = NULL;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr base;
    REGSAM access;
    LSTATUS st = Resolve(r, hKey, base, access);
    if (st != ERROR_SUCCESS) return st;
    KeyPtr k;
    st = Walk(base, lpSubKey, k);
    if (st != ERROR_SUCCESS) return st;
    *phkResult = NewHandle(r, k, MapAccess(samDesired));
    return ERROR_SUCCESS;
}

PDAPI LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    // MapAccess turns MAXIMUM_ALLOWED into KEY_ALL_ACCESS.
    return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

// Walks the path and adds what is missing. For A\B\C with only A present, B and C are added, only
// C gets the class, and the disposition is REG_CREATED_NEW_KEY. If the store refuses C, B stays
// and the call fails without a handle.
PDAPI LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                                     REGSAM samDesired, const SECURITY_ATTRIBUTES *lpSecurityAttributes,
                                     PHKEY phkResult, LPDWORD lpdwDisposition)
{
    (void)Reserved;
    (void)dwOptions;
    (void)lpSecurityAttributes;
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = NULL;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    REGSAM access;
    LSTATUS st = Resolve(r, hKey, k, access);
    if (st != ERROR_SUCCESS) return st;
    std::vector<std::u16string> parts;
    if (!SplitPath(lpSubKey, parts)) return ERROR_BAD_PATHNAME;
    // Also serves as the mark that a key has been made already, which limits the access check
    // below to the first one.
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    for (size_t i = 0; i < parts.size(); ++i) {
        KeyPtr s = FindSubPtr(k.get(), parts[i]);
        if (!s) {
            // Only the handle the caller passed is checked: keys made on the
            // way down are the caller's own.
            if (disposition == REG_OPENED_EXISTING_KEY && !(access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            // The class applies only to a last part that is new; an existing key keeps its own.
            st = AddSub(k.get(), parts[i], i + 1 == parts.size() && lpClass ? lpClass : u"", s);
            if (st != ERROR_SUCCESS) return st;
            disposition = REG_CREATED_NEW_KEY;
        }
        k = s;
    }
    *phkResult = NewHandle(r, k, MapAccess(samDesired));
    // Written only on success.
    if (lpdwDisposition) *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

PDAPI LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyExW(hKey, lpSubKey, 0, NULL, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, NULL, phkResult, NULL);
}

PDAPI LSTATUS WINAPI RegCloseKey(HKEY hKey)
{
    // Predefined handles are not in the table, so closing one changes nothing.
    if (IsPredefined(hKey)) return ERROR_SUCCESS;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    // Looks in the table directly and not through Resolve, which would refuse the handle of a
    // deleted key. Erasing the entry may free such a key.
    auto it = r.handles.find((ULONG_PTR)hKey);
    if (it == r.handles.end()) return ERROR_INVALID_HANDLE;
    r.handles.erase(it);
    return ERROR_SUCCESS;
}

PDAPI LSTATUS WINAPI RegFlushKey(HKEY hKey)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    REGSAM access;
    // Only checks the handle. Changes are written through as they are made, so nothing waits to be
    // flushed.
    return Resolve(r, hKey, k, access);
}

PDAPI LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                      LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    LSTATUS st = ResolveFor(r, hKey, KEY_QUERY_VALUE, k);
    if (st != ERROR_SUCCESS) return st;
    Value *v = FindValue(k.get(), pdk::WStr(lpValueName));
    if (!v) return ERROR_FILE_NOT_FOUND;
    // Set before the size is checked, so a caller whose buffer is too small still learns the type.
    if (lpType) *lpType = v->type;
    return CopyData(v->data, lpData, lpcbData);
}

PDAPI LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                    const BYTE *lpData, DWORD cbData)
{
    (void)Reserved;
    // A null pointer with a size of 0 is allowed and stores an empty value.
    if (!lpData && cbData) return ERROR_NOACCESS;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    LSTATUS st = ResolveFor(r, hKey, KEY_SET_VALUE, k);
    if (st != ERROR_SUCCESS) return st;
    std::u16string name = pdk::WStr(lpValueName);
    // An existing value is also written to the store under its old spelling: setting "PORT" over
    // "Port" updates "Port" in both places and does not add a second entry.
    Value *v = FindValue(k.get(), name);
    std::vector<BYTE> data(lpData, lpData + cbData);
    // Written through first: a value the file does not take is not set.
    st = (LSTATUS)pdstate::PutRegValue(FullPath(k.get()), v ? v->name : name, dwType, data);
    if (st != ERROR_SUCCESS) return st;
    if (!v) {
        k->values.push_back(Value{name, dwType, {}});
        // Taken after push_back, which may move the elements of the vector.
        v = &k->values.back();
    }
    v->type = dwType;
    v->data = std::move(data);
    Touch(k.get());
    return ERROR_SUCCESS;
}

PDAPI LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                                  PVOID pvData, LPDWORD pcbData)
{
    if (pvData && !pcbData) return ERROR_INVALID_PARAMETER;
    // At least one type must be asked for, or no value could ever match.
    if (!(dwFlags & RRF_RT_ANY)) return ERROR_INVALID_PARAMETER;
    // Asking for REG_EXPAND_SZ is only meaningful without expansion.
    if ((dwFlags & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND) && (dwFlags & RRF_RT_ANY) != RRF_RT_ANY)
        return ERROR_INVALID_PARAMETER;
    // Remembered now because CopyData overwrites *pcbData with the size needed, which may be
    // larger than the buffer that zeroOnFailure clears.
    DWORD cbBuf = (pvData && pcbData) ? *pcbData : 0;
    auto zeroOnFailure = [&]() {
        if ((dwFlags & RRF_ZEROONFAILURE) && pvData && cbBuf) memset(pvData, 0, cbBuf);
    };

    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    REGSAM access;
    LSTATUS st = Resolve(r, hkey, k, access);
    if (st == ERROR_SUCCESS && lpSubKey && *lpSubKey) {
        KeyPtr sub;
        st = Walk(k, lpSubKey, sub);
        if (st == ERROR_SUCCESS) {
            k = sub;
            // The rights of the handle count only for values in its own key. A key reached through
            // lpSubKey is treated as opened with full access.
            access = KEY_ALL_ACCESS;
        }
    }
    if (st == ERROR_SUCCESS && !(access & KEY_QUERY_VALUE)) st = ERROR_ACCESS_DENIED;
    Value *v = nullptr;
    if (st == ERROR_SUCCESS) {
        v = FindValue(k.get(), pdk::WStr(lpValue));
        if (!v) st = ERROR_FILE_NOT_FOUND;
    }
    if (st != ERROR_SUCCESS) {
        zeroOnFailure();
        return st;
    }

    DWORD type = v->type;
    // A copy, so that the terminators added below go into the reply and not into the stored value.
    std::vector<BYTE> data = v->data;
    if (!(TypeFlag(type) & dwFlags)) {
        zeroOnFailure();
        return ERROR_UNSUPPORTED_TYPE;
    }
    // RRF_RT_DWORD and RRF_RT_QWORD each admit REG_BINARY too, but only at the matching size. The
    // flags are compared whole, so a request for wider sets of types, such as RRF_RT_ANY, takes
    // binary data of any length.
    if (type == REG_BINARY) {
        DWORD rt = dwFlags & RRF_RT_ANY;
        if ((rt == RRF_RT_DWORD && data.size() != 4) || (rt == RRF_RT_QWORD && data.size() != 8)) {
            zeroOnFailure();
            return ERROR_DATATYPE_MISMATCH;
        }
    }
    if (IsStringType(type)) {
        // The result always ends in a terminator (two for REG_MULTI_SZ).
        if (data.size() & 1) data.push_back(0);
        // Counted in characters of two bytes. The single letter A stored without a terminator
        // grows from 2 bytes to 4. As REG_MULTI_SZ, A with one terminator grows from 4 bytes to 6,
        // and an empty value becomes 4 zero bytes. Data that ends correctly already is not
        // lengthened.
        size_t need = type == REG_MULTI_SZ ? 2 : 1;
        auto endsWithZeros = [&](size_t n) {
            if (data.size() < n * 2) return false;
            for (size_t i = data.size() - n * 2; i < data.size(); ++i)
                if (data[i]) return false;
            return true;
        };
        while (!endsWithZeros(need)) {
            data.push_back(0);
            data.push_back(0);
        }
        // Environment references are not expanded here; the text is
        // reported as REG_SZ as the expanded form would be.
        if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) type = REG_SZ;
    }
    if (pdwType) *pdwType = type;
    // The size reported includes any terminators added above, so it can exceed what
    // RegQueryValueExW reports for the same value.
    st = CopyData(data, pvData, pcbData);
    if (st != ERROR_SUCCESS) zeroOnFailure();
    return st;
}

PDAPI LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    LSTATUS st = ResolveFor(r, hKey, KEY_SET_VALUE, k);
    if (st != ERROR_SUCCESS) return st;
    std::u16string name = pdk::WStr(lpValueName);
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (SameName(it->name, name)) {
            // Uses the stored spelling, not the caller's, so that the store finds its entry. If
            // the store fails, the value stays in memory too.
            st = (LSTATUS)pdstate::DeleteRegValue(FullPath(k.get()), it->name);
            if (st != ERROR_SUCCESS) return st;
            k->values.erase(it);
            Touch(k.get());
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

PDAPI LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    // Null is refused, but an empty string is accepted and names the key of the handle itself.
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    return DeleteKeyLocked(r, hKey, lpSubKey, false);
}

PDAPI LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, DWORD Reserved)
{
    (void)samDesired;
    (void)Reserved;
    // Takes no lock here, because RegDeleteKeyW takes it.
    return RegDeleteKeyW(hKey, lpSubKey);
}

PDAPI LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    if (lpSubKey && *lpSubKey) return DeleteKeyLocked(r, hKey, lpSubKey, true);
    // No subkey: empty the key itself, which stays.
    KeyPtr k;
    // Emptying a key reads, lists and removes its content, so all three rights are required
    // together.
    LSTATUS st = ResolveFor(r, hKey, KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, k);
    if (st != ERROR_SUCCESS) return st;
    st = (LSTATUS)pdstate::DeleteRegTree(FullPath(k.get()), true);
    if (st != ERROR_SUCCESS) return st;
    // Handles to the subkeys now answer ERROR_KEY_DELETED, while hKey itself stays usable.
    for (auto &s : k->subkeys) MarkDeleted(s.get());
    k->subkeys.clear();
    k->values.clear();
    Touch(k.get());
    return ERROR_SUCCESS;
}

// The index follows the order of insertion. Deleting a subkey moves the later ones down by one, so
// a loop that deletes while it lists must stay at the same index or run from the end. The reply
// holds nothing valid until ERROR_SUCCESS: the name may be filled in already when the class does
// not fit.
PDAPI LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    if (lpReserved || !lpcchName) return ERROR_INVALID_PARAMETER;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    LSTATUS st = ResolveFor(r, hKey, KEY_ENUMERATE_SUB_KEYS, k);
    if (st != ERROR_SUCCESS) return st;
    if (dwIndex >= k->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    Key *s = k->subkeys[dwIndex].get();
    st = CopyName(s->name, lpName, lpcchName);
    if (st != ERROR_SUCCESS) return st;
    st = CopyClass(s->cls, lpClass, lpcchClass);
    if (st != ERROR_SUCCESS) return st;
    if (lpftLastWriteTime) *lpftLastWriteTime = s->lastWrite;
    return ERROR_SUCCESS;
}

PDAPI LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpReserved || !lpcchValueName) return ERROR_INVALID_PARAMETER;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    LSTATUS st = ResolveFor(r, hKey, KEY_QUERY_VALUE, k);
    if (st != ERROR_SUCCESS) return st;
    if (dwIndex >= k->values.size()) return ERROR_NO_MORE_ITEMS;
    const Value &v = k->values[dwIndex];
    // The name is required, so a null or short name buffer ends the call before type and data are
    // reported.
    st = CopyName(v.name, lpValueName, lpcchValueName);
    if (st != ERROR_SUCCESS) return st;
    if (lpType) *lpType = v.type;
    return CopyData(v.data, lpData, lpcbData);
}

// Name and class lengths are in characters without the terminator, so a caller adds one for its
// buffer; the longest data is in bytes. Subkeys "Ab" and "Printer" give a longest name of 7. An
// empty key reports zeros.
PDAPI LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime)
{
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    Registry &r = Reg();
    std::lock_guard<std::mutex> lock(r.mu);
    KeyPtr k;
    LSTATUS st = ResolveFor(r, hKey, KEY_QUERY_VALUE, k);
    if (st != ERROR_SUCCESS) return st;
    st = CopyClass(k->cls, lpClass, lpcchClass);
    if (st != ERROR_SUCCESS) return st;
    DWORD maxSub = 0, maxClass = 0, maxName = 0, maxData = 0;
    for (auto &s : k->subkeys) {
        if (s->name.size() > maxSub) maxSub = (DWORD)s->name.size();
        if (s->cls.size() > maxClass) maxClass = (DWORD)s->cls.size();
    }
    for (auto &v : k->values) {
        if (v.name.size() > maxName) maxName = (DWORD)v.name.size();
        if (v.data.size() > maxData) maxData = (DWORD)v.data.size();
    }
    if (lpcSubKeys) *lpcSubKeys = (DWORD)k->subkeys.size();
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
    if (lpcbMaxClassLen) *lpcbMaxClassLen = maxClass;
    if (lpcValues) *lpcValues = (DWORD)k->values.size();
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
    if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
    // No security descriptors are kept, so the size is 0.
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) *lpftLastWriteTime = k->lastWrite;
    return ERROR_SUCCESS;
}
