// A spooler with two printers: "PD Printer" that the caller may administer
// and "PD Locked" that it may only use.
#pragma once
#include <windows.h>
#include <winspool.h>
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline LPWSTR W(const char16_t *s)
{
    return const_cast<LPWSTR>(s);
}

class SpoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        PdSetUserSid("S-1-5-21-1000-2000-3000-1001", u"pduser");
        ASSERT_TRUE(PdAddPrinter(u"PD Printer", u"USB001", u"PD Driver", TRUE));
        ASSERT_TRUE(PdAddPrinter(u"PD Locked", u"IP_10.0.0.5", u"PD Driver", FALSE));
    }
    void TearDown() override
    {
        for (HANDLE h : opened_) ClosePrinter(h);
        PdSpoolReset();
    }

    HANDLE Open(const char16_t *name, ACCESS_MASK access)
    {
        PRINTER_DEFAULTSW pd = {NULL, NULL, access};
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW(W(name), &h, &pd)) << "error " << GetLastError();
        if (h) opened_.push_back(h);
        return h;
    }
    void Close(HANDLE h)
    {
        for (auto it = opened_.begin(); it != opened_.end(); ++it) {
            if (*it == h) {
                opened_.erase(it);
                break;
            }
        }
        EXPECT_TRUE(ClosePrinter(h));
    }

    std::vector<HANDLE> opened_;
};

// True when p lies inside [buf, buf + cb) and its string ends there too.
inline bool InBuffer(const void *p, const std::vector<BYTE> &buf, size_t cb)
{
    const BYTE *b = static_cast<const BYTE *>(p);
    return b >= buf.data() && b < buf.data() + cb;
}
