// The device-setup calls: the devices a test put in, enumerated, filtered by
// enumerator, their enumerator name with the buffer-size answer, and their
// device key with "PortName".
#include <windows.h>
#include <setupapi.h>

#include "pdplat/testapi.h"
#include "pdplat/testapi_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The devices a test adds stay in the process until they are reset. Clearing them on both sides
// keeps the enumeration exact, and the registry is emptied first so that no old values show up
// under a device key.
struct SetupCalls : public ::testing::Test {
    void SetUp() override
    {
        PdRegistryReset();
        PdSetupReset();
    }
    void TearDown() override { PdSetupReset(); }
};

// Asks twice, as callers of this API do: first with a buffer too small, to learn the size, then
// with one that fits. EXPECT is used throughout because ASSERT cannot return from a function with
// a result.
std::u16string Enumerator(HDEVINFO set, SP_DEVINFO_DATA *d)
{
    DWORD need = 0, type = 0;
    BYTE small[4];
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set, d, SPDRP_ENUMERATOR_NAME, &type, small, sizeof small, &need));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    // The size is in bytes and includes the terminator: USBPRINT needs (8 + 1) * 2 = 18. Even HID
    // needs 8, so four bytes are too few for both devices.
    std::vector<BYTE> buf(need);
    EXPECT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, d, SPDRP_ENUMERATOR_NAME, &type, buf.data(), need, &need));
    EXPECT_EQ(type, (DWORD)REG_SZ);
    return (const char16_t *)buf.data();
}

TEST_F(SetupCalls, DevicesTheirEnumeratorsAndPortNames)
{
    EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, 0), INVALID_HANDLE_VALUE) << "no class, not all classes";
    PdSetupAddDevice((LPCWSTR)u"USBPRINT", (LPCWSTR)u"USB004");
    PdSetupAddDevice((LPCWSTR)u"HID", nullptr);
    HDEVINFO all = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    ASSERT_NE(all, INVALID_HANDLE_VALUE);
    SP_DEVINFO_DATA d = {};
    // The caller must fill in the structure size before the first call that receives it.
    d.cbSize = sizeof d;
    std::vector<std::u16string> names;
    DWORD i = 0;
    for (; SetupDiEnumDeviceInfo(all, i, &d); i++)
        names.push_back(Enumerator(all, &d));
    // Enumerator leaves its own error code behind in each round, so this code comes from the last
    // SetupDiEnumDeviceInfo, the one that ended the loop.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"USBPRINT", u"HID"}));
    // The first device's key holds its port.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(all, 0, &d));
    HKEY k = SetupDiOpenDevRegKey(all, &d, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // Failure is INVALID_HANDLE_VALUE here, not null as with many other handles.
    ASSERT_NE(k, (HKEY)INVALID_HANDLE_VALUE);
    WCHAR port[32] = {};
    DWORD cb = sizeof port, type = 0;
    EXPECT_EQ(RegQueryValueExW(k, (LPCWSTR)u"PortName", nullptr, &type, (BYTE *)port, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string((const char16_t *)port), u"USB004");
    RegCloseKey(k);
    // The second has none.
    ASSERT_TRUE(SetupDiEnumDeviceInfo(all, 1, &d));
    k = SetupDiOpenDevRegKey(all, &d, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    ASSERT_NE(k, (HKEY)INVALID_HANDLE_VALUE);
    // The first query changed cb to the size of its value, 14 bytes for USB004 with its
    // terminator, so it must be set to the whole buffer again.
    cb = sizeof port;
    // The key itself opens for a device without a port; just the value is missing.
    EXPECT_EQ(RegQueryValueExW(k, (LPCWSTR)u"PortName", nullptr, &type, (BYTE *)port, &cb), ERROR_FILE_NOT_FOUND);
    RegCloseKey(k);
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(all));
    // One enumerator's devices only, without regard to case.
    HDEVINFO usb = SetupDiGetClassDevsW(nullptr, (LPCWSTR)u"usbprint", nullptr, DIGCF_ALLCLASSES);
    ASSERT_NE(usb, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetupDiEnumDeviceInfo(usb, 0, &d));
    EXPECT_FALSE(SetupDiEnumDeviceInfo(usb, 1, &d));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(usb));
}

} // namespace
