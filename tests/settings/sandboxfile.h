// Texts and files in the platform's sandbox, for the settings tests.
#pragma once
#include "pdbase.h"
#include "pdplat/testapi_kernel.h"
#include <gtest/gtest.h>
#include <string>

namespace settingtest {

typedef std::u16string W;

// Widens each byte through unsigned char to one UTF-16 unit, so byte 0xE9 becomes U+00E9 and not
// 0xFFE9. UTF-8 is not decoded.
inline W U(const char *s)
{
    W w;
    while (*s) w += (char16_t)(unsigned char)*s++;
    return w;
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

// Gives an empty string for an empty file and also for one that cannot be opened, so a caller
// can't tell the two apart.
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

} // namespace settingtest
