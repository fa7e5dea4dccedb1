// Helpers shared by the settings tests: UTF-16 texts and files in the
// platform's sandbox.
#pragma once
#include "pdbase.h"
#include "pdplat/testapi_kernel.h"
#include "settings/settingdoc.h"
#include <gtest/gtest.h>
#include <string>

namespace settingtest {

typedef std::u16string W;

inline W U(const char *s)
{
    W w;
    while (*s) w += (char16_t)(unsigned char)*s++;
    return w;
}

// The document serialised as UTF-16 text.
inline W Text(const SETTINGDOC *d)
{
    DWORD cb = 0;
    HGLOBAL h = SerializeSettingDoc(d, &cb);
    EXPECT_NE(h, nullptr);
    if (!h) return W();
    W w((const char16_t *)h, cb / 2);
    GlobalFree(h);
    return w;
}

inline SETTINGDOC *Parse(const W &t)
{
    return ParseSettingDoc((const WCHAR *)t.data(), (DWORD)t.size());
}

inline void PutFile(const WCHAR *path, const std::string &bytes)
{
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    if (!bytes.empty()) {
        ASSERT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr));
    }
    CloseHandle(h);
}

inline std::string GetFile(const WCHAR *path)
{
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string s;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof(buf), &n, nullptr) && n) s.append(buf, n);
    CloseHandle(h);
    return s;
}

struct DocPtr {
    SETTINGDOC *p;
    explicit DocPtr(SETTINGDOC *d) : p(d) {}
    ~DocPtr() { FreeSettingDoc(p); }
    DocPtr(const DocPtr &) = delete;
    DocPtr &operator=(const DocPtr &) = delete;
    SETTINGDOC *operator->() const { return p; }
    operator SETTINGDOC *() const { return p; }
};

} // namespace settingtest
