// The device address from the printer's port: one case per kind of port on
// the platform's spooler, port monitors and registry, the result convention
// and the WSD device entries before and from Windows 8.
#include "pdbase.h"
#include "devaddr/devaddr.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const WCHAR kMonitors[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\";

void SetRegString(HKEY root, const std::u16string &path, const WCHAR *value, const std::u16string &text)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, NULL), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, value, 0, REG_SZ, (const BYTE *)text.c_str(), (DWORD)((text.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(k);
}

class DevAddrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdRegistryReset();
        PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT);
    }
    static void AddPrinter(const WCHAR *name, const WCHAR *port, BOOL network)
    {
        PDPRINTERSETUP s = {};
        s.pName = name;
        s.pPortName = port;
        s.pDriverName = u"PD Driver";
        s.Attributes = network ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
        ASSERT_TRUE(PdAddPrinterEx(&s));
    }
    // The address of a printer, "<false>" when there is none.
    static std::string Address(const WCHAR *printer, DWORD cb = 64, DWORD *pcbLength = nullptr)
    {
        char buf[300];
        memset(buf, 'x', sizeof buf);
        DWORD len = 0xDEAD;
        if (!GetPrinterPortIPAddress(printer, buf, cb, &len))
            return "<false>";
        if (pcbLength)
            *pcbLength = len;
        return std::string(buf);
    }
};

TEST_F(DevAddrTest, StandardTcpIpPortAnswersThroughXcvDataBeforeTheRegistry)
{
    ASSERT_TRUE(PdAddPort(u"IP_10.1.2.3", u"Standard TCP/IP Port", u"10.1.2.3", NULL));
    // The monitor's key says something else: it is not read.
    SetRegString(HKEY_LOCAL_MACHINE, std::u16string(kMonitors) + u"Standard TCP/IP Port\\Ports\\IP_10.1.2.3",
                 u"IPAddress", u"10.9.9.9");
    AddPrinter(u"Office", u"IP_10.1.2.3", FALSE);
    DWORD len = 0;
    EXPECT_EQ(Address(u"Office", 64, &len), "10.1.2.3");
    EXPECT_EQ(len, 9u); // with the terminator
}

TEST_F(DevAddrTest, MonitorKeysGiveTheAddressWhenTheMonitorDoesNotAnswer)
{
    // Monitors that answer no XcvData name, with their keys in table order.
    struct {
        const WCHAR *monitor;
        const WCHAR *value;
        const char *address;
    } cases[] = {
        {u"LPR Port", u"Server Name", "lpr.example.net"},
        {u"ORP Port", u"IPAddress", "10.0.0.31"},
        {u"Dravo Port", u"IPAddress", "10.0.0.32"},
        {u"Dravo Port+", u"IPAddress", "10.0.0.33"},
        {u"Digital Network Port", u"TCP/IP Address", "10.0.0.34"},
        {u"HP Standard TCP/IP Port", u"IPAddress", "10.0.0.35"},
    };
    int n = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(c.address);
        std::u16string port = u"PORT" + std::u16string(1, (char16_t)('A' + n));
        std::u16string printer = u"Printer " + port;
        std::u16string addr(c.address, c.address + strlen(c.address));
        ASSERT_TRUE(PdAddPort(port.c_str(), c.monitor, addr.c_str(), NULL));
        if (std::u16string(c.monitor) != u"LPR Port") // the platform's LPR monitor keeps its own key
            SetRegString(HKEY_LOCAL_MACHINE, std::u16string(kMonitors) + c.monitor + u"\\Ports\\" + port, c.value,
                         addr);
        AddPrinter(printer.c_str(), port.c_str(), FALSE);
        EXPECT_EQ(Address(printer.c_str()), c.address);
        n++;
    }
}

TEST_F(DevAddrTest, WsdPortFromWindows8ReadsTheDevicesLocation)
{
    ASSERT_TRUE(PdAddPort(u"WSD-0001", u"WSD Port", NULL, u"uuid:5c9d0b1a"));
    SetRegString(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Enum\\SWD\\DAFWSDProvider\\uuid:5c9d0b1a",
                 u"LocationInformation", u"http://[fe80::217:c8ff:fe12:3456]:5357/5c9d0b1a");
    AddPrinter(u"WSD Printer", u"WSD-0001", FALSE);
    EXPECT_EQ(Address(u"WSD Printer"), "fe80::217:c8ff:fe12:3456");
    // Without the device's entry there is no address.
    PdRegistryReset();
    EXPECT_EQ(Address(u"WSD Printer"), "<false>");
}

TEST_F(DevAddrTest, WsdPortBeforeWindows8ExaminesEverySubkey)
{
    PdSetVersion(6, 1, 7601, VER_PLATFORM_WIN32_NT);
    ASSERT_TRUE(PdAddPort(u"WSD-0002", u"WSD Port", NULL, u"uuid:77aa"));
    std::u16string base = u"SYSTEM\\CurrentControlSet\\Enum\\uuid:77aa\\UMB\\";
    // Index 0: a WSD device of another class; index 1: the print device.
    SetRegString(HKEY_LOCAL_MACHINE, base + u"uuid:1111", u"Class", u"WSDScanDevice");
    SetRegString(HKEY_LOCAL_MACHINE, base + u"uuid:1111", u"LocationInformation", u"http://10.3.3.3/scan");
    SetRegString(HKEY_LOCAL_MACHINE, base + u"UUID:2222", u"Class", u"wsdprintdevice");
    SetRegString(HKEY_LOCAL_MACHINE, base + u"UUID:2222", u"LocationInformation", u"http://10.4.4.4:5357/p");
    AddPrinter(u"Old WSD", u"WSD-0002", FALSE);
    EXPECT_EQ(Address(u"Old WSD"), "10.4.4.4");
    // The Windows 8 way finds nothing on Windows 7.
    WCHAR host[260];
    HANDLE h = NULL;
    ASSERT_TRUE(OpenPrinterW((LPWSTR)u",XcvPort WSD-0002", &h, NULL));
    EXPECT_FALSE(GetWsdIPAddress8(h, host, 260));
    EXPECT_TRUE(GetWsdIPAddress(h, host, 260));
    ClosePrinter(h);
    // Windows XP has no WSD ports.
    PdSetVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(Address(u"Old WSD"), "<false>");
}

TEST_F(DevAddrTest, NetworkPrintersOnIppAndUncPortsGiveTheHostOfTheName)
{
    struct {
        const WCHAR *port;
        BOOL network;
        const char *address;
        DWORD length;
    } cases[] = {
        {u"http://10.0.0.7/ipp/print", TRUE, "10.0.0.7", 8},
        // The port number is no part of the address.
        {u"http://10.0.0.7:631/ipp", TRUE, "10.0.0.7", 8},
        {u"HTTPS://printer.example.com/IPP/printers/lab", TRUE, "printer.example.com", 19},
        {u"https://[2001:db8::9]:443/ipp/print", TRUE, "2001:db8::9", 11},
        {u"http://10.0.0.8", TRUE, "10.0.0.8", 8},
        {u"http://10.0.0.7/printers/lab", TRUE, "<false>", 0},
        {u"\\\\spool-server\\Lab Printer", TRUE, "spool-server", 12},
        {u"\\\\spool-server", TRUE, "spool-server", 12},
        // A local printer's port name is not taken apart.
        {u"\\\\spool-server\\Lab Printer", FALSE, "<false>", 0},
        {u"http://10.0.0.7/ipp/print", FALSE, "<false>", 0},
        {u"USB001", TRUE, "<false>", 0},
    };
    int n = 0;
    for (auto &c : cases) {
        SCOPED_TRACE(n);
        std::u16string printer = u"\\\\server\\queue" + std::u16string(1, (char16_t)('a' + n++));
        if (!c.network)
            printer = printer.substr(9);
        AddPrinter(printer.c_str(), c.port, c.network);
        DWORD len = 0;
        EXPECT_EQ(Address(printer.c_str(), 64, &len), c.address);
        if (c.length) {
            EXPECT_EQ(len, c.length); // without the terminator
        }
    }
}

TEST_F(DevAddrTest, ABufferTooSmallStaysEmptyAndTellsTheSizeNeeded)
{
    std::u16string host = u"printer-" + std::u16string(62, u'h'); // 70 characters
    ASSERT_TRUE(PdAddPort(u"IP_LONG", u"Standard TCP/IP Port", host.c_str(), NULL));
    AddPrinter(u"Long", u"IP_LONG", FALSE);
    char buf[63];
    memset(buf, 'x', sizeof buf);
    DWORD len = 0;
    SetLastError(0);
    ASSERT_TRUE(GetPrinterPortIPAddress(u"Long", buf, sizeof buf, &len));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(len, 71u);
    ASSERT_TRUE(GetPrinterPortIPAddress(u"Long", NULL, 0, &len));
    EXPECT_EQ(len, 71u);
    char big[71];
    ASSERT_TRUE(GetPrinterPortIPAddress(u"Long", big, sizeof big, &len));
    EXPECT_EQ(std::string(big).size(), 70u);

    // A host from a port name needs room for its terminator as well: a
    // buffer of exactly its length is too small.
    AddPrinter(u"\\\\server\\unc", u"\\\\abcdefgh\\q", TRUE);
    char eight[8];
    ASSERT_TRUE(GetPrinterPortIPAddress(u"\\\\server\\unc", eight, sizeof eight, &len));
    EXPECT_EQ(eight[0], 0);
    EXPECT_EQ(len, 9u);
    char nine[9];
    ASSERT_TRUE(GetPrinterPortIPAddress(u"\\\\server\\unc", nine, sizeof nine, &len));
    EXPECT_STREQ(nine, "abcdefgh");
    EXPECT_EQ(len, 8u);
}

TEST_F(DevAddrTest, NoAddressWithoutPrinterOrKnownPort)
{
    EXPECT_EQ(Address(u"Missing"), "<false>");
    AddPrinter(u"Plain", u"LPT1:", FALSE);
    EXPECT_EQ(Address(u"Plain"), "<false>");
    // An empty answer of the monitor is no address.
    ASSERT_TRUE(PdAddPort(u"IP_EMPTY", u"Standard TCP/IP Port", u"", NULL));
    AddPrinter(u"Empty", u"IP_EMPTY", FALSE);
    EXPECT_EQ(Address(u"Empty"), "<false>");
    LPWSTR xcv = MakeXcvPortName(u"IP_EMPTY");
    ASSERT_NE(xcv, nullptr);
    EXPECT_EQ(std::u16string(xcv), u",XcvPort IP_EMPTY");
    GlobalFree(xcv);
    EXPECT_EQ(MakeXcvPortName(NULL), nullptr);
    EXPECT_EQ(MakeXcvPortName(u""), nullptr);
}

TEST_F(DevAddrTest, UrlHostIsCutToTheOutput)
{
    WCHAR host[6];
    ASSERT_TRUE(GetUrlHostName(u"http://printer.example/", host, 6));
    EXPECT_EQ(std::u16string(host), u"print");
    EXPECT_FALSE(GetUrlHostName(NULL, host, 6));
    EXPECT_FALSE(GetUrlHostName(u"http://x/", host, 0));
}

} // namespace
