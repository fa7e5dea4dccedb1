// Ports and their monitors: ",XcvPort" handles answer XcvDataW as their
// monitor knows, and the monitors keep their registry keys.
#include "spool_fixture.h"

namespace {

// Sets up ports of four monitors, then asks them for data through ",XcvPort" handles and looks at
// the registry keys beside them. XcvDataW answers on two levels: its return value says whether the
// monitor was reached, and status says what the monitor made of the request. The tests therefore
// check both.
class PortTest : public SpoolTest {
protected:
    void SetUp() override
    {
        SpoolTest::SetUp();
        // The arguments are port, monitor, address and device id. The WSD port has an id but no
        // address, and the local port has neither.
        ASSERT_TRUE(PdAddPort(u"IP_10.1.2.3", u"Standard TCP/IP Port", u"10.1.2.3", NULL));
        ASSERT_TRUE(PdAddPort(u"LPR_host", u"LPR Port", u"lpr.example.net", NULL));
        ASSERT_TRUE(PdAddPort(u"WSD-1234", u"WSD Port", NULL, u"uuid:0001"));
        ASSERT_TRUE(PdAddPort(u"USB001", u"Local Port", NULL, NULL));
    }
    // Returns NULL on failure, so the caller asserts on the handle. An opened handle goes into
    // opened_ like those of the fixture.
    HANDLE OpenXcv(const char16_t *name)
    {
        HANDLE h = NULL;
        if (!OpenPrinterW(W(name), &h, NULL))
            return NULL;
        opened_.push_back(h);
        return h;
    }
    // Failures come back as marker strings, "<no key>" or "<no value>", so a test can compare for
    // absence as it does for a value.
    static std::u16string RegValue(const char16_t *path, const char16_t *value)
    {
        HKEY k;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &k) != ERROR_SUCCESS)
            return u"<no key>";
        char16_t buf[128] = {};
        // Offers 254 of the 256 bytes; the last character stays zero, so buf ends as a string even
        // if the value was stored without a terminator.
        DWORD cb = sizeof buf - 2, type = 0;
        LONG err = RegQueryValueExW(k, value, NULL, &type, (BYTE *)buf, &cb);
        RegCloseKey(k);
        return err == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
    }
};

TEST_F(PortTest, StandardTcpIpAnswersItsAddressWithTheSizeFirst)
{
    HANDLE h = OpenXcv(u",XcvPort IP_10.1.2.3");
    ASSERT_NE(h, nullptr);
    DWORD need = 0, status = 0;
    // The call itself succeeds although the buffer is too small; the shortage is reported in
    // status.
    ASSERT_TRUE(XcvDataW(h, u"IPAddress", NULL, 0, NULL, 0, &need, &status));
    EXPECT_EQ(status, (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(need, 18u); // "10.1.2.3" and its terminator
    std::vector<BYTE> buf(need);
    // need - 1 is passed by value as 17, and the call then sets need, which the next call uses as
    // its exact size.
    ASSERT_TRUE(XcvDataW(h, u"IPAddress", NULL, 0, buf.data(), need - 1, &need, &status));
    EXPECT_EQ(status, (DWORD)ERROR_INSUFFICIENT_BUFFER);
    ASSERT_TRUE(XcvDataW(h, u"IPAddress", NULL, 0, buf.data(), need, &need, &status));
    EXPECT_EQ(status, (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(std::u16string((const char16_t *)buf.data()), u"10.1.2.3");
    // A name the monitor does not know.
    ASSERT_TRUE(XcvDataW(h, u"DeviceID", NULL, 0, NULL, 0, &need, &status));
    EXPECT_EQ(status, (DWORD)ERROR_NOT_SUPPORTED);
    EXPECT_EQ(need, 0u);
    EXPECT_EQ(RegValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_10.1.2.3",
                       u"IPAddress"),
              u"10.1.2.3");
}

// Queries that a monitor does not support, next to one that it does. The "usb001" row also finds a
// port that was added as USB001.
TEST_F(PortTest, EachMonitorAnswersWhatItKnows)
{
    struct {
        const char16_t *xcv;
        const char16_t *data;
        DWORD status;
        const char16_t *answer;
    } cases[] = {
        {u",XcvPort WSD-1234", u"IPAddress", ERROR_NOT_SUPPORTED, u""},
        {u",XcvPort WSD-1234", u"DeviceID", ERROR_SUCCESS, u"uuid:0001"},
        {u",XcvPort LPR_host", u"IPAddress", ERROR_NOT_SUPPORTED, u""},
        {u",XcvPort usb001", u"IPAddress", ERROR_NOT_SUPPORTED, u""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.xcv, c.xcv + std::char_traits<char16_t>::length(c.xcv)));
        HANDLE h = OpenXcv(c.xcv);
        ASSERT_NE(h, nullptr);
        // Zeroed at the start, so it can be read as a string even where the monitor refuses the
        // request.
        char16_t buf[64] = {};
        DWORD need = 0, status = 0;
        ASSERT_TRUE(XcvDataW(h, c.data, NULL, 0, (BYTE *)buf, sizeof buf, &need, &status));
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(std::u16string(buf), c.answer);
    }
    // This monitor refused IPAddress above, yet its host is in the registry, under a value name of
    // its own.
    EXPECT_EQ(RegValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\LPR Port\\Ports\\LPR_host",
                       u"Server Name"),
              u"lpr.example.net");
    // The WSD port has no key at this path, so the open fails before any value is looked up.
    EXPECT_EQ(RegValue(u"System\\CurrentControlSet\\Control\\Print\\Monitors\\WSD Port\\Ports\\WSD-1234", u"IPAddress"),
              u"<no key>");
}

TEST_F(PortTest, XcvNamesAndHandlesAreCheckedAndKeptApart)
{
    HANDLE h = NULL;
    EXPECT_FALSE(OpenPrinterW(W(u",XcvPort NOPORT"), &h, NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    // The monitor exists, but a handle is given out for a port and not for a monitor by name.
    EXPECT_FALSE(OpenPrinterW(W(u",XcvMonitor Standard TCP/IP Port"), &h, NULL));
    // Another address does not help: the port name alone decides that it exists already.
    EXPECT_FALSE(PdAddPort(u"IP_10.1.2.3", u"Standard TCP/IP Port", u"10.9.9.9", NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);

    // A printer handle is no monitor, and a monitor's handle no printer.
    HANDLE printer = Open(u"PD Printer", PRINTER_ACCESS_USE);
    DWORD need = 0, status = 0;
    EXPECT_FALSE(XcvDataW(printer, u"IPAddress", NULL, 0, NULL, 0, &need, &status));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    HANDLE xcv = OpenXcv(u",XcvPort IP_10.1.2.3");
    ASSERT_NE(xcv, nullptr);
    BYTE info[512];
    // The printer and form calls refuse the monitor's handle although 512 bytes of room are
    // offered.
    EXPECT_FALSE(GetPrinterW(xcv, 2, info, sizeof info, &need));
    DWORD count = 0;
    EXPECT_FALSE(EnumFormsW(xcv, 1, info, sizeof info, &need, &count));
    Close(xcv);
}

} // namespace
