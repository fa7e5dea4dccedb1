// Helpers shared by the kernel32 platform tests.
#pragma once
#include <windows.h>
#include "pdplat/testapi_kernel.h"

#include <gtest/gtest.h>

#include <string>

// UTF-16 strings print as UTF-8 in assertion messages.
inline std::string U8(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80)
            out += (char)c;
        else {
            char buf[12];
            snprintf(buf, sizeof buf, "\\u%04X", (unsigned)c);
            out += buf;
        }
    }
    return out;
}

inline std::u16string W(const WCHAR *s) { return s ? std::u16string(s) : std::u16string(); }

#define EXPECT_WSTREQ(expected, actual) EXPECT_EQ(U8(expected), U8(W(actual)))
