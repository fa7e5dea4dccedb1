// Printers of the stand-in spooler: opening with access rights, GetPrinterW
// levels with the two-call size protocol, SetPrinterW, drivers and printer
// data.
#include "spool_fixture.h"

#include <string.h>

namespace {

using PrinterTest = SpoolTest;

// Opens printers by name with different rights. Names ignore case, and PD Locked can be opened for
// use but not with administer rights until the switch at the end allows it. A handle is asked for
// with the rights it will need, as the later tests do when they open a "use" and an "admin" handle
// side by side.
TEST_F(PrinterTest, OpenChecksNamesAndAdministerRights)
{
    // Starts as a value that is not NULL, so the check below proves that a failed open clears the
    // handle.
    HANDLE h = (HANDLE)1;
    EXPECT_FALSE(OpenPrinterW(W(u"No Such Printer"), &h, NULL));
    EXPECT_EQ((DWORD)ERROR_INVALID_PRINTER_NAME, GetLastError());
    EXPECT_EQ(NULL, h);

    struct Row {
        const char16_t *name;
        ACCESS_MASK access;
        DWORD error;  // 0: opens
    } rows[] = {
        {u"PD Printer", PRINTER_ACCESS_USE, 0},
        {u"pd printer", PRINTER_ACCESS_ADMINISTER, 0},
        {u"PD Printer", PRINTER_ALL_ACCESS, 0},
        {u"PD Locked", PRINTER_ACCESS_USE, 0},
        {u"PD Locked", 0, 0},
        {u"PD Locked", PRINTER_ACCESS_ADMINISTER, ERROR_ACCESS_DENIED},
        {u"PD Locked", PRINTER_ALL_ACCESS, ERROR_ACCESS_DENIED},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + std::u16string(row.name).size()) + " " +
                     std::to_string(row.access));
        PRINTER_DEFAULTSW pd = {NULL, NULL, row.access};
        // Cleared for each row so that a handle from the row before cannot be closed by mistake.
        h = NULL;
        BOOL ok = OpenPrinterW(W(row.name), &h, &pd);
        if (row.error == 0) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(ClosePrinter(h));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(row.error, GetLastError());
        }
    }

    // The switch changes what the next open may do.
    ASSERT_TRUE(PdSetPrinterAdmin(u"PD Locked", TRUE));
    Close(Open(u"PD Locked", PRINTER_ALL_ACCESS));
    // A made-up handle must be refused with an error, not followed as a pointer.
    EXPECT_FALSE(ClosePrinter((HANDLE)0x1234));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

// A name qualified with this computer's name leads to the local printer. A printer on another
// server is a connection: it reports its server and the network attribute, and it has no key among
// the local printers.
TEST_F(PrinterTest, ServerQualifiedNamesAndConnections)
{
    WCHAR computer[64];
    // Goes in as the room in characters, not bytes.
    DWORD n = 64;
    ASSERT_TRUE(GetComputerNameW(computer, &n));
    std::u16string local = u"\\\\" + std::u16string(computer) + u"\\PD Printer";
    Close(Open(local.c_str(), PRINTER_ACCESS_USE));

    ASSERT_TRUE(PdAddPrinter(u"\\\\PrintSrv\\Shared PD", u"USB002", u"PD Driver", FALSE));
    // Opened in lower case, while the record below shows the names as they were added.
    HANDLE h = Open(u"\\\\printsrv\\shared pd", PRINTER_ACCESS_USE);
    DWORD need = 0;
    // Called just for the size; the failure is expected and left unchecked here.
    GetPrinterW(h, 2, NULL, 0, &need);
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), need, &need));
    const PRINTER_INFO_2W *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    EXPECT_EQ(std::u16string(u"\\\\PrintSrv"), std::u16string(pi->pServerName));
    EXPECT_EQ(std::u16string(u"\\\\PrintSrv\\Shared PD"), std::u16string(pi->pPrinterName));
    EXPECT_TRUE(pi->Attributes & PRINTER_ATTRIBUTE_NETWORK);

    // A local printer has its key under the print printers key; a connection not.
    HKEY key = NULL;
    EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                           u"System\\CurrentControlSet\\Control\\Print\\Printers\\PD Printer", 0,
                                           KEY_READ, &key));
    RegCloseKey(key);
    // The path is the connection's name with commas for backslashes: \\PrintSrv\Shared PD becomes
    // ,,PrintSrv,Shared PD.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"System\\CurrentControlSet\\Control\\Print\\Printers\\,,PrintSrv,Shared PD", 0, KEY_READ,
                            &key));
    // Another port and another case do not make it a new printer.
    EXPECT_FALSE(PdAddPrinter(u"pd printer", u"USB003", u"PD Driver", TRUE));
    EXPECT_EQ((DWORD)ERROR_PRINTER_ALREADY_EXISTS, GetLastError());
}

// Fetches a level with the two-call protocol, checking the failures first.
std::vector<BYTE> FetchLevel(HANDLE h, DWORD level, size_t recordSize)
{
    DWORD need = 0;
    SetLastError(0);
    EXPECT_FALSE(GetPrinterW(h, level, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_GE(need, recordSize);
    // The 16 extra bytes are a guard behind the buffer, and the 0xEE fill shows which bytes a call
    // has touched.
    std::vector<BYTE> buf(need + 16, 0xEE);
    DWORD need2 = 0;
    // One byte short must fail, report the same size as before and leave the first byte alone.
    EXPECT_FALSE(GetPrinterW(h, level, buf.data(), need - 1, &need2));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(need, need2);
    EXPECT_EQ(0xEE, buf[0]);
    EXPECT_TRUE(GetPrinterW(h, level, buf.data(), need, &need2));
    EXPECT_EQ(0xEE, buf[need]);  // nothing past the size it asked for
    // Cuts off the guard. Shrinking does not move the storage, so the pointers in the record stay
    // valid.
    buf.resize(need);
    return buf;
}

// Building a string from a null pointer is undefined, so null becomes a visible marker and a
// comparison fails with a message instead of crashing.
std::u16string Str(LPCWSTR s)
{
    return s ? std::u16string(s) : std::u16string(u"<null>");
}

// Goes through levels 1, 2, 5, 7 and 8 of one printer. Whatever a record points to must lie in the
// buffer the caller passed, since the caller has nothing else to free.
TEST_F(PrinterTest, GetPrinterLevelsPackStringsIntoTheCallersBuffer)
{
    DEVMODEW dm = {};
    // 22 bytes are the 10 characters of the name and its terminator, 11 * 2.
    memcpy(dm.dmDeviceName, u"PD Printer", 22);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = 0;
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = 2;
    // Stored before the levels are fetched, so that levels 2 and 8 have a DEVMODE to show.
    ASSERT_TRUE(PdSetPrinterDevMode(u"PD Printer", &dm, sizeof dm));
    HANDLE h = Open(u"PD Printer", PRINTER_ACCESS_USE);

    std::vector<BYTE> b1 = FetchLevel(h, 1, sizeof(PRINTER_INFO_1W));
    auto *p1 = reinterpret_cast<PRINTER_INFO_1W *>(b1.data());
    EXPECT_EQ(std::u16string(u"PD Printer"), Str(p1->pName));
    EXPECT_EQ(std::u16string(u"PD Printer,PD Driver,"), Str(p1->pDescription));
    EXPECT_TRUE(InBuffer(p1->pName, b1, b1.size()));

    std::vector<BYTE> b2 = FetchLevel(h, 2, sizeof(PRINTER_INFO_2W));
    auto *p2 = reinterpret_cast<PRINTER_INFO_2W *>(b2.data());
    EXPECT_EQ(NULL, p2->pServerName);
    EXPECT_EQ(std::u16string(u"PD Printer"), Str(p2->pPrinterName));
    EXPECT_EQ(std::u16string(u"USB001"), Str(p2->pPortName));
    EXPECT_EQ(std::u16string(u"PD Driver"), Str(p2->pDriverName));
    EXPECT_EQ((DWORD)PRINTER_ATTRIBUTE_LOCAL, p2->Attributes);
    ASSERT_NE(nullptr, p2->pDevMode);
    EXPECT_TRUE(InBuffer(p2->pDevMode, b2, b2.size()));
    EXPECT_EQ(0, memcmp(p2->pDevMode, &dm, sizeof dm));
    // The DEVMODE follows other data in the buffer, so its start has to be kept aligned for its
    // DWORD fields.
    EXPECT_EQ(0u, (ULONG_PTR)p2->pDevMode % 4);
    // These strings must be present even when they hold no text. Checking the end as well as the
    // start shows that the terminator is inside the buffer too.
    for (LPWSTR s : {p2->pPrinterName, p2->pShareName, p2->pPortName, p2->pDriverName, p2->pComment, p2->pLocation,
                     p2->pPrintProcessor, p2->pDatatype}) {
        ASSERT_NE(nullptr, s);
        EXPECT_TRUE(InBuffer(s, b2, b2.size()));
        EXPECT_TRUE(InBuffer(s + std::u16string(s).size(), b2, b2.size()));
    }

    std::vector<BYTE> b5 = FetchLevel(h, 5, sizeof(PRINTER_INFO_5W));
    auto *p5 = reinterpret_cast<PRINTER_INFO_5W *>(b5.data());
    EXPECT_EQ(std::u16string(u"PD Printer"), Str(p5->pPrinterName));
    EXPECT_EQ(std::u16string(u"USB001"), Str(p5->pPortName));

    std::vector<BYTE> b7 = FetchLevel(h, 7, sizeof(PRINTER_INFO_7W));
    auto *p7 = reinterpret_cast<PRINTER_INFO_7W *>(b7.data());
    // The state of a printer for which nothing has been published yet.
    EXPECT_EQ((DWORD)DSPRINT_UNPUBLISH, p7->dwAction);
    EXPECT_EQ(NULL, p7->pszObjectGUID);

    std::vector<BYTE> b8 = FetchLevel(h, 8, sizeof(PRINTER_INFO_8W));
    auto *p8 = reinterpret_cast<PRINTER_INFO_8W *>(b8.data());
    ASSERT_NE(nullptr, p8->pDevMode);
    EXPECT_EQ(2, p8->pDevMode->dmOrientation);

    DWORD need = 0;
    // Level 3 is refused as a level, not as a buffer that is too small, so a caller's size loop
    // does not go on with it.
    EXPECT_FALSE(GetPrinterW(h, 3, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INVALID_LEVEL, GetLastError());
    EXPECT_FALSE(GetPrinterW((HANDLE)0x99, 2, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

// The counterpart of the test above, with no DEVMODE stored: the pointer is null and adds nothing
// to the size.
TEST_F(PrinterTest, NoDevModeGivesNullPointers)
{
    HANDLE h = Open(u"PD Printer", PRINTER_ACCESS_USE);
    DWORD need = 0;
    // Level 8 without a DEVMODE is just the record.
    std::vector<BYTE> buf(64);
    ASSERT_TRUE(GetPrinterW(h, 8, buf.data(), (DWORD)buf.size(), &need));
    EXPECT_EQ(sizeof(PRINTER_INFO_8W), need);
    EXPECT_EQ(nullptr, reinterpret_cast<PRINTER_INFO_8W *>(buf.data())->pDevMode);
}

// A printer keeps two DEVMODEs: a global one set with level 8, which needs administer, and the
// user's own set with level 9, which does not. The copies tell them apart, 1 for the global one
// and 3 for the user's.
TEST_F(PrinterTest, SetPrinterNeedsAdministerExceptForTheUsersDevMode)
{
    DEVMODEW global = {};
    global.dmSize = sizeof(DEVMODEW);
    global.dmCopies = 1;
    DEVMODEW mine = global;
    mine.dmCopies = 3;

    HANDLE use = Open(u"PD Printer", PRINTER_ACCESS_USE);
    PRINTER_INFO_8W p8 = {&global};
    EXPECT_FALSE(SetPrinterW(use, 8, (LPBYTE)&p8, 0));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    PRINTER_INFO_7W p7 = {NULL, DSPRINT_UPDATE};
    EXPECT_FALSE(SetPrinterW(use, 7, (LPBYTE)&p7, 0));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    // Both start at 9, so a 0 in calls has to come from the spooler. The refused level 7 call
    // above must not be counted.
    DWORD action = 9, calls = 9;
    ASSERT_TRUE(PdGetLastPrinterSetInfo(u"PD Printer", &action, &calls));
    EXPECT_EQ(0u, calls);

    PRINTER_INFO_9W p9 = {&mine};
    EXPECT_TRUE(SetPrinterW(use, 9, (LPBYTE)&p9, 0));

    HANDLE admin = Open(u"PD Printer", PRINTER_ALL_ACCESS);
    EXPECT_TRUE(SetPrinterW(admin, 8, (LPBYTE)&p8, 0));
    // Sent twice because the spooler counts the calls, not the changes: the second brings the
    // count to 2 though the action is the same.
    EXPECT_TRUE(SetPrinterW(admin, 7, (LPBYTE)&p7, 0));
    EXPECT_TRUE(SetPrinterW(admin, 7, (LPBYTE)&p7, 0));
    ASSERT_TRUE(PdGetLastPrinterSetInfo(u"PD Printer", &action, &calls));
    EXPECT_EQ((DWORD)DSPRINT_UPDATE, action);
    EXPECT_EQ(2u, calls);

    DEVMODEW out = {};
    // FALSE asks for the global DEVMODE and TRUE for the user's; the result is the size of what is
    // stored.
    ASSERT_EQ(sizeof(DEVMODEW), PdGetPrinterDevMode(u"PD Printer", FALSE, &out, sizeof out));
    EXPECT_EQ(1, out.dmCopies);
    ASSERT_EQ(sizeof(DEVMODEW), PdGetPrinterDevMode(u"PD Printer", TRUE, &out, sizeof out));
    EXPECT_EQ(3, out.dmCopies);

    // Level 2 shows the user's own DEVMODE while there is one.
    std::vector<BYTE> b2 = FetchLevel(use, 2, sizeof(PRINTER_INFO_2W));
    EXPECT_EQ(3, reinterpret_cast<PRINTER_INFO_2W *>(b2.data())->pDevMode->dmCopies);
    // A null pointer at level 9 removes the user's DEVMODE, and level 2 falls back to the global
    // one with 1 copy.
    p9.pDevMode = NULL;
    EXPECT_TRUE(SetPrinterW(use, 9, (LPBYTE)&p9, 0));
    b2 = FetchLevel(use, 2, sizeof(PRINTER_INFO_2W));
    EXPECT_EQ(1, reinterpret_cast<PRINTER_INFO_2W *>(b2.data())->pDevMode->dmCopies);

    // Level 2 changes the printer's fields.
    auto *p2 = reinterpret_cast<PRINTER_INFO_2W *>(b2.data());
    p2->pComment = W(u"second floor");
    p2->Attributes |= PRINTER_ATTRIBUTE_RAW_ONLY;
    // The same record is refused on the use handle and taken on the admin one, so only the rights
    // make the difference.
    EXPECT_FALSE(SetPrinterW(use, 2, b2.data(), 0));
    ASSERT_TRUE(SetPrinterW(admin, 2, b2.data(), 0));
    // Replaces the storage p2 pointed into, so the lines below take the record from b2 again.
    b2 = FetchLevel(use, 2, sizeof(PRINTER_INFO_2W));
    EXPECT_EQ(std::u16string(u"second floor"), Str(reinterpret_cast<PRINTER_INFO_2W *>(b2.data())->pComment));
    EXPECT_TRUE(reinterpret_cast<PRINTER_INFO_2W *>(b2.data())->Attributes & PRINTER_ATTRIBUTE_RAW_ONLY);
}

// The driver's files are stored as bare names and handed out as full paths in the folder of the
// driver's version; the 3 at the end of dir matches cVersion.
TEST_F(PrinterTest, DriverInformationLiesInTheDriverFolder)
{
    HANDLE h = Open(u"PD Printer", PRINTER_ACCESS_USE);
    const std::u16string dir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    DWORD need = 0;
    EXPECT_FALSE(GetPrinterDriverW(h, NULL, 2, NULL, 0, &need));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterDriverW(h, NULL, 2, buf.data(), need, &need));
    auto *d2 = reinterpret_cast<DRIVER_INFO_2W *>(buf.data());
    EXPECT_EQ(3u, d2->cVersion);
    EXPECT_EQ(std::u16string(u"PD Driver"), Str(d2->pName));
    EXPECT_EQ(std::u16string(u"Windows x64"), Str(d2->pEnvironment));
    EXPECT_EQ(dir + u"PDXLREND.DLL", Str(d2->pDriverPath));
    EXPECT_EQ(dir + u"PDUICORE.DLL", Str(d2->pConfigFile));

    // The printer stays open: a change of the driver's files shows through a handle opened
    // earlier.
    PdSetDriverFiles(u"PD Driver", u"OTHER.DLL", u"OTHER.ZPD", u"OTHERUI.DLL", u"OTHER.CHM");
    // The size is asked for again because both the level and the file names have changed.
    EXPECT_FALSE(GetPrinterDriverW(h, W(u"Windows x64"), 3, NULL, 0, &need));
    buf.assign(need, 0);
    ASSERT_TRUE(GetPrinterDriverW(h, W(u"Windows x64"), 3, buf.data(), need, &need));
    auto *d3 = reinterpret_cast<DRIVER_INFO_3W *>(buf.data());
    EXPECT_EQ(dir + u"OTHER.DLL", Str(d3->pDriverPath));
    EXPECT_EQ(dir + u"OTHER.ZPD", Str(d3->pDataFile));
    EXPECT_EQ(dir + u"OTHER.CHM", Str(d3->pHelpFile));
    // An empty list of dependent files is a pointer to a terminator, not a null pointer, so
    // callers can walk it without a check.
    ASSERT_NE(nullptr, d3->pDependentFiles);
    EXPECT_EQ(0, d3->pDependentFiles[0]);

    // 64 bytes are enough for level 1: one pointer and the 20 bytes of "PD Driver" with its
    // terminator.
    buf.assign(64, 0);
    ASSERT_TRUE(GetPrinterDriverW(h, NULL, 1, buf.data(), 64, &need));
    EXPECT_EQ(std::u16string(u"PD Driver"), Str(reinterpret_cast<DRIVER_INFO_1W *>(buf.data())->pName));

    WCHAR folder[MAX_PATH];
    // Both sizes are in bytes, although the buffer is an array of WCHAR. The result is the folder
    // above the version folders, so it lacks the 3.
    ASSERT_TRUE(GetPrinterDriverDirectoryW(NULL, NULL, 1, (LPBYTE)folder, sizeof folder, &need));
    EXPECT_EQ(std::u16string(u"C:\\Windows\\System32\\spool\\drivers\\x64"), std::u16string(folder));
    EXPECT_EQ((std::u16string(folder).size() + 1) * 2, need);
}

// Takes values of several types and lengths through the same steps: a refused write, a real write,
// then reads by size, one byte short and with room to spare. Writing and deleting need the admin
// handle, while reading works with the use one.
TEST_F(PrinterTest, PrinterDataRoundTripsAndWritingNeedsAdminister)
{
    std::vector<BYTE> block(1024);
    // The pattern starts with 0x5A and has a zero at index 0x5A, so data treated as a string would
    // be cut short there.
    for (size_t i = 0; i < block.size(); ++i) block[i] = (BYTE)(i ^ 0x5A);
    DWORD one = 1;
    const char16_t text[] = u"ABCDEFGHIJ";
    struct Row {
        const char16_t *name;
        DWORD type;
        std::vector<BYTE> data;
    } rows[] = {
        {u"Private DevMode01", REG_BINARY, block},
        {u"ClipTest", REG_DWORD, std::vector<BYTE>((BYTE *)&one, (BYTE *)&one + 4)},
        {u"InitDataBackup", REG_SZ, std::vector<BYTE>((const BYTE *)text, (const BYTE *)text + sizeof text)},
        {u"Empty", REG_BINARY, {}},
    };
    HANDLE use = Open(u"PD Printer", PRINTER_ACCESS_USE);
    HANDLE admin = Open(u"PD Printer", PRINTER_ACCESS_ADMINISTER);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + std::u16string(row.name).size()));
        EXPECT_EQ(ERROR_ACCESS_DENIED,
                  SetPrinterDataW(use, W(row.name), row.type, (LPBYTE)row.data.data(), (DWORD)row.data.size()));
        DWORD need = 7;
        // Shows that the refused write stored nothing, both without a handle and through one.
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, PdGetPrinterDataRaw(u"PD Printer", NULL, row.name, NULL, NULL, 0, &need));
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetPrinterDataW(use, W(row.name), NULL, NULL, 0, &need));

        ASSERT_EQ(ERROR_SUCCESS,
                  SetPrinterDataW(admin, W(row.name), row.type, (LPBYTE)row.data.data(), (DWORD)row.data.size()));

        // Read back through a use-only handle: size first, then one short, then exact.
        DWORD type = 0;
        need = 0;
        DWORD st = GetPrinterDataW(use, W(row.name), &type, NULL, 0, &need);
        // A value without bytes fits into no buffer at all, so its size query already succeeds;
        // the others report that there is more.
        EXPECT_EQ(row.data.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA, st);
        EXPECT_EQ(row.data.size(), need);
        EXPECT_EQ(row.type, type);
        // One byte more than needed, so there is a real buffer even for the value without bytes.
        std::vector<BYTE> buf(row.data.size() + 1, 0xCC);
        // Skipped for the value without bytes, where need - 1 would wrap round to a huge size.
        if (!row.data.empty()) {
            EXPECT_EQ(ERROR_MORE_DATA, GetPrinterDataW(use, W(row.name), &type, buf.data(), need - 1, &need));
            EXPECT_EQ(row.data.size(), need);
        }
        // The buffer is larger than the value, so need has to come back as the value's own size
        // for the comparison below.
        ASSERT_EQ(ERROR_SUCCESS, GetPrinterDataW(use, W(row.name), &type, buf.data(), (DWORD)buf.size(), &need));
        EXPECT_EQ(row.data, std::vector<BYTE>(buf.begin(), buf.begin() + need));

        // The test API sees the same bytes without a handle.
        std::vector<BYTE> raw(row.data.size() + 1);
        EXPECT_EQ(ERROR_SUCCESS,
                  PdGetPrinterDataRaw(u"PD Printer", NULL, row.name, &type, raw.data(), (DWORD)raw.size(), &need));
        EXPECT_EQ(row.data, std::vector<BYTE>(raw.begin(), raw.begin() + need));
    }

    // Names ignore case; deleting needs administer too.
    DWORD v = 0, need = 0;
    EXPECT_EQ(ERROR_SUCCESS, GetPrinterDataW(use, W(u"CLIPTEST"), NULL, (LPBYTE)&v, 4, &need));
    EXPECT_EQ(1u, v);
    EXPECT_EQ(ERROR_ACCESS_DENIED, DeletePrinterDataW(use, W(u"ClipTest")));
    EXPECT_EQ(ERROR_SUCCESS, DeletePrinterDataW(admin, W(u"cliptest")));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, DeletePrinterDataW(admin, W(u"ClipTest")));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetPrinterDataW(use, W(u"ClipTest"), NULL, (LPBYTE)&v, 4, &need));

    // Data belongs to its printer.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              PdGetPrinterDataRaw(u"PD Locked", NULL, u"Private DevMode01", NULL, NULL, 0, &need));
}

// Values written without a key and values written under a named key are kept apart. Enumeration
// lists the first kind and must not show "Hidden".
TEST_F(PrinterTest, PrinterDataEnumerationAndKeys)
{
    HANDLE admin = Open(u"PD Printer", PRINTER_ALL_ACCESS);
    DWORD a = 1, b = 2;
    ASSERT_EQ(ERROR_SUCCESS, SetPrinterDataW(admin, W(u"WMInfoCnt"), REG_DWORD, (LPBYTE)&a, 4));
    ASSERT_EQ(ERROR_SUCCESS, SetPrinterDataW(admin, W(u"Alpha"), REG_DWORD, (LPBYTE)&b, 4));
    ASSERT_EQ(ERROR_SUCCESS, SetPrinterDataExW(admin, u"OtherKey", u"Hidden", REG_DWORD, (LPBYTE)&b, 4));

    DWORD cbName = 0, cbData = 0;
    // With both sizes 0 the call reports the room needed for the longest name and the largest
    // data: "WMInfoCnt" takes (9 + 1) * 2 = 20 bytes, "Alpha" just 12.
    ASSERT_EQ(ERROR_SUCCESS, EnumPrinterDataW(admin, 0, NULL, 0, &cbName, NULL, NULL, 0, &cbData));
    EXPECT_EQ(sizeof(u"WMInfoCnt"), cbName);
    EXPECT_EQ(4u, cbData);

    // The order is that of writing, not of the alphabet.
    const char16_t *expected[] = {u"WMInfoCnt", u"Alpha"};
    for (DWORD i = 0; i < 2; ++i) {
        WCHAR name[32];
        DWORD type, data;
        ASSERT_EQ(ERROR_SUCCESS,
                  EnumPrinterDataW(admin, i, name, sizeof name, &cbName, &type, (LPBYTE)&data, 4, &cbData));
        EXPECT_EQ(std::u16string(expected[i]), std::u16string(name));
        EXPECT_EQ(i == 0 ? 1u : 2u, data);
    }
    // Two characters cannot hold the name. The call fails although the data would fit, and cbName
    // reports the 20 bytes needed.
    WCHAR small[2];
    DWORD data;
    EXPECT_EQ(ERROR_MORE_DATA, EnumPrinterDataW(admin, 0, small, sizeof small, &cbName, NULL, (LPBYTE)&data, 4,
                                                &cbData));
    EXPECT_EQ(sizeof(u"WMInfoCnt"), cbName);
    WCHAR name[32];
    // Index 2 is already past the end, so the value under OtherKey is not part of this list.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              EnumPrinterDataW(admin, 2, name, sizeof name, &cbName, NULL, (LPBYTE)&data, 4, &cbData));

    DWORD need = 0;
    EXPECT_EQ(ERROR_SUCCESS, GetPrinterDataExW(admin, u"otherkey", u"hidden", NULL, (LPBYTE)&data, 4, &need));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetPrinterDataExW(admin, u"NoKey", u"Hidden", NULL, (LPBYTE)&data, 4, &need));
    // Values written without a key are found under PrinterDriverData, so both sets of calls reach
    // the same data.
    EXPECT_EQ(ERROR_SUCCESS, GetPrinterDataExW(admin, u"PrinterDriverData", u"Alpha", NULL, (LPBYTE)&data, 4, &need));
}

// Covers the call without a stored DEVMODE, the size query and the copy. The stored block has 16
// private bytes after the public part, and they have to come along.
TEST_F(PrinterTest, DocumentPropertiesHandsOutTheStoredDevMode)
{
    HANDLE h = Open(u"PD Printer", PRINTER_ACCESS_USE);
    // Nothing is stored yet, so there is no size to report and the result is -1.
    EXPECT_EQ(-1, DocumentPropertiesW(NULL, h, W(u"PD Printer"), NULL, NULL, 0));

    std::vector<BYTE> stored(sizeof(DEVMODEW) + 16);
    auto *dm = reinterpret_cast<DEVMODEW *>(stored.data());
    dm->dmSize = sizeof(DEVMODEW);
    // Tells a reader how many bytes follow the public structure; it has to agree with the 16 added
    // to the vector above.
    dm->dmDriverExtra = 16;
    dm->dmCopies = 2;
    // A mark inside the private bytes: a copy that stopped after dmSize would lose it.
    stored[sizeof(DEVMODEW) + 3] = 0x77;
    ASSERT_TRUE(PdSetPrinterDevMode(u"PD Printer", dm, (DWORD)stored.size()));

    // With mode 0 the result is the size to allocate, private bytes included.
    LONG size = DocumentPropertiesW(NULL, h, W(u"PD Printer"), NULL, NULL, 0);
    ASSERT_EQ((LONG)stored.size(), size);
    std::vector<BYTE> out(size);
    // With DM_OUT_BUFFER the result is no longer a size but 1, the value of IDOK.
    EXPECT_EQ(1, DocumentPropertiesW(NULL, h, W(u"PD Printer"), (DEVMODEW *)out.data(), NULL, DM_OUT_BUFFER));
    EXPECT_EQ(stored, out);
}

}  // namespace
