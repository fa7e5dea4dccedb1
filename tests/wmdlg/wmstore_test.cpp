// The stored watermark lists: the default writer, the public list in the
// printer's data, the private list and the display order under the user's
// key, each read back as the registry and the printer keep them.
#include "wmdlg_fixture.h"

namespace {

using WatermarkStore = MarkWmTest;

// Counts the titled rows from the top and stops at the first untitled one, so the result is the
// length of the unbroken run. The bound is tested before the row is read, so a full table gives
// WMARK_TABLE_ROWS without a read past its end.
int DefaultCount(PDUIMODEL *ui)
{
    int n = 0;
    while (n < WMARK_TABLE_ROWS && HasWMarkTitle(&ui->WmkTable[n]))
        n++;
    return n;
}

TEST_F(WatermarkStore, DefaultsGoOnlyToAPrinterWithoutAList)
{
    const int n = DefaultCount(ui_);
    // With no titled row the comparison loop below would run zero times and prove nothing.
    ASSERT_GT(n, 0);
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    EXPECT_EQ(PrinterDword(u"WMInfoCnt"), (DWORD)n);
    HANDLE h = Open();
    WMARKINFO *list = nullptr;
    ASSERT_EQ(LoadPublicWMarkList(h, &list), n);
    for (int i = 0; i < n; i++)
        EXPECT_EQ(memcmp(&list[i], &ui_->WmkTable[i], sizeof(WMARKINFO)), 0) << i;
    // Reading list[n] is allowed because the block holds one record more than the count returned.
    WMARKINFO zero = {};
    EXPECT_EQ(memcmp(&list[n], &zero, sizeof zero), 0) << "the block ends with a zero record";
    LocalFree(list);

    // A printer with a list keeps it whole, also a list shorter than the
    // default set: the defaults never overwrite what was made there.
    WMARKINFO mine[3] = {Wmk("", u"A"), Wmk("", u"B"), Wmk("", u"C")};
    ASSERT_TRUE(SavePublicWMarkList(WM_PRINTER, mine, 3));
    // TRUE also when nothing is written: the result tells that the printer has a list, not that
    // the defaults went in.
    EXPECT_TRUE(Prc_RegDefWMarkA("WM Printer"));
    list = nullptr;
    // The handle was opened before the save, so this also shows that an open handle reads the new
    // list.
    ASSERT_EQ(LoadPublicWMarkList(h, &list), 3);
    EXPECT_EQ(Title(list[0]), u"A");
    EXPECT_EQ(Title(list[2]), u"C");
    LocalFree(list);
    ClosePrinter(h);

    EXPECT_FALSE(Prc_RegDefWMarkW(u"No Such Printer"));
}

TEST_F(WatermarkStore, PublicListIsCheckedWhenRead)
{
    WMARKINFO five[5] = {Wmk("WM_001", u"One"), Wmk("", u"Two"), Wmk("", u"Three"), Wmk("", u"Four"),
                         Wmk("", u"Five")};
    ASSERT_TRUE(SavePublicWMarkList(WM_PRINTER, five, 5));
    // Saving fewer records empties the values above the new count.
    ASSERT_TRUE(SavePublicWMarkList(WM_PRINTER, five, 2));
    EXPECT_EQ(PrinterDword(u"WMInfoCnt"), 2u);
    // Values are numbered from 1, so two records fill WaterMark1 and WaterMark2, 449 bytes each,
    // and 3 to 5 are left at size 0.
    EXPECT_EQ(PrinterValueSize(u"WaterMark2"), 449);
    for (const char16_t *v : {u"WaterMark3", u"WaterMark4", u"WaterMark5"})
        EXPECT_EQ(PrinterValueSize(v), 0);
    HANDLE h = Open();
    WMARKINFO *list = nullptr;
    ASSERT_EQ(LoadPublicWMarkList(h, &list), 2);
    EXPECT_STREQ(list[0].szKey, "WM_001");
    LocalFree(list);

    // Each row spoils one thing, the count or the size of the second record, while WaterMark1
    // stays good. With a count of 2 and a size of 448 the answer is 0, not 1: one bad record
    // refuses the whole list.
    struct Case {
        const char *what;
        DWORD count;
        DWORD secondSize;
        int expect;
    } cases[] = {
        {"a record one byte short", 2, 448, 0},
        {"a record one byte long", 2, 450, 0},
        {"a count of 0", 0, 449, 0},
        {"a count beyond any list", 0xFFFFFFFFu, 449, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The contents are filler; what these cases turn on is the size and the count.
        std::vector<BYTE> rec(c.secondSize, 'x');
        SetPrinterBytes(u"WaterMark2", rec.data(), c.secondSize);
        SetPrinterBytes(u"WMInfoCnt", &c.count, 4, REG_DWORD);
        // The value 1 is no address an allocation gives, so it tells an untouched pointer from one
        // set to null or to a block.
        WMARKINFO *out = (WMARKINFO *)1;
        EXPECT_EQ(LoadPublicWMarkList(h, &out), c.expect);
        // The count 0 is returned for an empty list and for a refused one alike; the out pointer
        // is what tells them apart, and whether there is a block to free.
        if (c.count == 0) {
            // An empty stored list answers one zero record to free.
            ASSERT_NE(out, (WMARKINFO *)1);
            WMARKINFO zero = {};
            EXPECT_EQ(memcmp(out, &zero, sizeof zero), 0);
            LocalFree(out);
        } else
            EXPECT_EQ(out, (WMARKINFO *)1) << "the out pointer stays";
    }
    // Texts without their terminators are cut inside their fields.
    WMARKINFO raw;
    // Every byte is set, so no text field holds a terminator of its own. The load has to end each
    // text in the last place of its field: 32 characters give 31, 129 give 128.
    memset(&raw, 'A', sizeof raw);
    SetPrinterBytes(u"WaterMark1", &raw, sizeof raw);
    // The last case left a count of 0xFFFFFFFF behind. A count of 1 also keeps the filler in
    // WaterMark2 out of the reading.
    DWORD one = 1;
    SetPrinterBytes(u"WMInfoCnt", &one, 4, REG_DWORD);
    ASSERT_EQ(LoadPublicWMarkList(h, &list), 1);
    EXPECT_EQ(strlen(list[0].szKey), 31u);
    EXPECT_EQ(PdTextLen(list[0].szWmkTitle, 32), 31u);
    EXPECT_EQ(PdTextLen(list[0].szWmkStr, 129), 128u);
    EXPECT_EQ(PdTextLen(list[0].szFontName, 32), 31u);
    LocalFree(list);
    ClosePrinter(h);

    // Only an administrator writes the public list.
    ASSERT_TRUE(PdSetPrinterAdmin(WM_PRINTER, FALSE));
    EXPECT_FALSE(SavePublicWMarkList(WM_PRINTER, five, 1));
    // Emptying the list is a write too, so a count of 0 is refused like any other.
    EXPECT_FALSE(SavePublicWMarkList(WM_PRINTER, nullptr, 0));
}

TEST_F(WatermarkStore, PrivateListUnderTheUsersKey)
{
    // The saves pass null for the maker and the loads pass this name, and both reach the same key:
    // null stands for the maker in the module's model.
    const char16_t *maker = (const char16_t *)PdModule()->Model.szMakerName;
    WMARKINFO three[3] = {Wmk("", u"P1"), Wmk("", u"P2"), Wmk("", u"P3")};
    ASSERT_TRUE(SavePrivateWMarkList(nullptr, WM_PRINTER, WM_DRIVER, three, 3));
    // Starting at three + 1 puts P2 into WaterMark1, so reading P2 back shows that the first value
    // was replaced and not just left over from the first save.
    ASSERT_TRUE(SavePrivateWMarkList(nullptr, WM_PRINTER, WM_DRIVER, three + 1, 1));
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, UserKey().c_str(), 0, KEY_READ, &k), ERROR_SUCCESS);
    DWORD type, cb = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"WaterMark2", nullptr, &type, nullptr, &cb), ERROR_FILE_NOT_FOUND)
        << "values above the new count are deleted";
    RegCloseKey(k);
    WMARKINFO *list = nullptr;
    ASSERT_EQ(LoadPrivateWMarkList(maker, WM_PRINTER, WM_DRIVER, &list), 1);
    EXPECT_EQ(Title(list[0]), u"P2");
    LocalFree(list);

    // A shorter record is taken with the rest zero; a longer one is not.
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, UserKey().c_str(), &k), ERROR_SUCCESS);
    WMARKINFO shortRec = Wmk("", u"Short");
    // 200 of the 449 bytes are stored, which is enough to hold the title.
    ASSERT_EQ(RegSetValueExW(k, u"WaterMark1", 0, REG_BINARY, (BYTE *)&shortRec, 200), ERROR_SUCCESS);
    ASSERT_EQ(LoadPrivateWMarkList(maker, WM_PRINTER, WM_DRIVER, &list), 1);
    EXPECT_EQ(Title(list[0]), u"Short");
    EXPECT_EQ(list[0].wSize, 0);
    LocalFree(list);
    std::vector<BYTE> longRec(500, 1);
    ASSERT_EQ(RegSetValueExW(k, u"WaterMark1", 0, REG_BINARY, longRec.data(), 500), ERROR_SUCCESS);
    // The old block is freed, so the pointer is cleared first; it must still be null after the
    // refused load.
    list = nullptr;
    EXPECT_EQ(LoadPrivateWMarkList(maker, WM_PRINTER, WM_DRIVER, &list), 0);
    EXPECT_EQ(list, nullptr);
    RegCloseKey(k);

    // A connection's name gives server and printer levels.
    WCHAR path[600];
    // The two leading backslashes are dropped and the one between server and queue stays, which
    // makes two key levels.
    ASSERT_TRUE(BuildWMarkUserKeyPath(u"\\\\server\\queue", WM_DRIVER, path, 600));
    EXPECT_EQ(std::u16string(path), u"Software\\" + std::u16string(maker) + u"\\" WM_DRIVER u"\\server\\queue");
    // "Software\" takes 9 characters and "\server\queue" 13, already 22 before maker and driver,
    // so 20 cannot hold the path and the call fails instead of cutting it.
    EXPECT_FALSE(BuildWMarkUserKeyPath(u"\\\\server\\queue", WM_DRIVER, path, 20));
}

TEST_F(WatermarkStore, DisplayOrderKeepsTheStoredEntriesThatStillName)
{
    alignas(8) WMARKINFO pub0 = Wmk("WM_001", u"P1"), pub1 = Wmk("", u"P2");
    WMARKINFO pub[2];
    // A record is 449 bytes long, so pub[1] starts at an odd distance from pub[0]; memcpy asks no
    // alignment of either side.
    memcpy(&pub[0], &pub0, sizeof pub0);
    memcpy(&pub[1], &pub1, sizeof pub1);
    WMARKINFO priv[1] = {Wmk("", u"Q1")};
    alignas(8) WMORDER stored[4];
    SetWMarkOrderEntry(&stored[0], &priv[0], FALSE);
    SetWMarkOrderEntry(&stored[1], &pub0, TRUE);
    WMARKINFO gone = Wmk("", u"Gone");
    SetWMarkOrderEntry(&stored[2], &gone, TRUE);
    // The same name on the public side does not name the private record.
    SetWMarkOrderEntry(&stored[3], &priv[0], TRUE);
    ASSERT_TRUE(SaveWMarkOrder(nullptr, WM_PRINTER, WM_DRIVER, stored, 4));
    WMORDER *order = nullptr;
    // Of the four stored entries, Q1 (private) and P1 (public) find their records; Gone and the
    // public Q1 find none and are dropped. P2 has no entry and is added at the end, which makes 2
    // + 1 = 3.
    ASSERT_EQ(LoadWMarkOrder(nullptr, WM_PRINTER, WM_DRIVER, 2, pub, 1, priv, &order), 3);
    EXPECT_EQ(Name(order[0]), u"Q1");
    EXPECT_EQ(order[0].bPublic, 0u);
    EXPECT_EQ(Name(order[1]), u"P1");
    EXPECT_EQ(order[1].bPublic, 1u);
    EXPECT_EQ(Name(order[2]), u"P2");
    EXPECT_EQ(order[2].bPublic, 1u);
    LocalFree(order);

    // Without a stored order: public, then private.
    PdRegistryReset();
    ASSERT_EQ(LoadWMarkOrder(nullptr, WM_PRINTER, WM_DRIVER, 2, pub, 1, priv, &order), 3);
    EXPECT_EQ(Name(order[0]), u"P1");
    EXPECT_EQ(Name(order[2]), u"Q1");
    LocalFree(order);
    order = nullptr;
    // With both lists empty there is nothing to order: the count is 0 and no block is handed out.
    EXPECT_EQ(LoadWMarkOrder(nullptr, WM_PRINTER, WM_DRIVER, 0, pub, 0, priv, &order), 0);
    EXPECT_EQ(order, nullptr);

    // The clearing stops at the first missing number: 07 stays, unread.
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, (UserKey() + u"\\WMOrder").c_str(), &k), ERROR_SUCCESS);
    alignas(8) WMORDER e;
    // The planted entries name P2, so a stray one that was read would move P2 up in the order.
    SetWMarkOrderEntry(&e, &pub1, TRUE);
    for (const char16_t *v : {u"WMOrder00", u"WMOrder01", u"WMOrder02", u"WMOrder03", u"WMOrder04", u"WMOrder07"})
        ASSERT_EQ(RegSetValueExW(k, v, 0, REG_BINARY, (BYTE *)&e, sizeof e), ERROR_SUCCESS);
    // One entry goes to WMOrder00, then 01 to 04 are deleted, and the gap at 05 ends the clearing.
    ASSERT_TRUE(SaveWMarkOrder(nullptr, WM_PRINTER, WM_DRIVER, stored, 1));
    DWORD type, cb = 0;
    EXPECT_EQ(RegQueryValueExW(k, u"WMOrder01", nullptr, &type, nullptr, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(k, u"WMOrder07", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
    RegCloseKey(k);
    ASSERT_EQ(LoadWMarkOrder(nullptr, WM_PRINTER, WM_DRIVER, 2, pub, 1, priv, &order), 3);
    EXPECT_EQ(Name(order[0]), u"Q1");
    // The load reads 00 (Q1) and ends at the missing 01. P1 and P2 then follow in list order; had
    // 07 been read, P2 would stand here.
    EXPECT_EQ(Name(order[1]), u"P1");
    LocalFree(order);
}

} // namespace
