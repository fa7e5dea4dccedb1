// The stored middle-server set: every kind packed and unpacked through the
// cipher, the record's size, magic and version checked, counts kept and cut.
#include "lnkfixture.h"

#include <memory>
#include <vector>

namespace {

using LinkCache = DevLink;

// One unpacked set in a zeroed heap buffer, reached through byte offsets in the layout that
// PackControlInfo reads and UnpackControlInfo writes. Copying a Set copies the whole buffer, so a
// test can change its own set freely. Item does not check its index.
struct Set {
    std::vector<BYTE> b = std::vector<BYTE>(CIX_BYTES);
    BYTE *Item(int i) { return b.data() + CIX_ITEMS + (size_t)i * CIX_ITEM_BYTES; }
    // The count is moved with memcpy because it sits at a byte offset in a BYTE buffer; a WORD
    // pointer there could break alignment and aliasing rules.
    void Count(WORD n) { memcpy(b.data() + CIX_COUNT, &n, 2); }
    WORD Count() const
    {
        WORD n;
        memcpy(&n, b.data() + CIX_COUNT, 2);
        return n;
    }
};

// Fills a field with a text of exactly size - 1 letters (the longest it
// holds).
void Fill(BYTE *p, size_t size, char c)
{
    // Size counts the terminator and must be at least 1: a field of 8 gets seven letters and a
    // zero.
    memset(p, c, size - 1);
    p[size - 1] = 0;
}

// A set of one item of each kind, every text at its longest.
Set MixedSet()
{
    // The buffer starts as zeros, so what is not set below is zero on the way in and must also be
    // zero on the way out.
    Set s;
    strcpy((char *)s.b.data() + CIX_LANGUAGE, "Zh_Tw");
    Fill(s.b.data() + CIX_INTERIM, 32, 'S');
    const BYTE kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 10; i++) {
        BYTE *it = s.Item(i);
        // Flag, label letter and control id differ from item to item (0x10 and 'a' for item 0,
        // 0x13 and 'd' for item 3), so items that change places fail the comparison.
        it[CII_FLAG] = (BYTE)(0x10 + i);
        Fill(it + CII_LABEL, 64, (char)('a' + i));
        Fill(it + CII_DESC, 256, 'd');
        snprintf((char *)it + CII_CTRLID, 32, "control-%02d-abcdefghijklmnopqrs", i);
        it[CII_DISPLAY] = 1;
        it[CII_INPUT] = 3;
        Fill(it + CII_SHORT, 8, 's');
        // Item i has kind i + 1, so kind 6 is item 5 and kind 8 is item 7; the tests below rely on
        // these positions.
        it[CII_KIND] = kinds[i];
        switch (kinds[i]) {
        case 1:
            Fill(it + CII_K1_DEFAULT, 256, 'x');
            it[CII_K1_STYLE] = 2;
            it[CII_K1_CLASS] = 3;
            it[CII_K1_MINLEN] = 4;
            break;
        case 2: {
            // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit
            // a 32-bit signed literal.
            LONG v = -2147483647 - 1, lo = -5, hi = 99;
            memcpy(it + CII_K2_DEFAULT, &v, 4);
            memcpy(it + CII_K2_MIN, &lo, 4);
            memcpy(it + CII_K2_MAX, &hi, 4);
            it[CII_K2_STYLE] = 1;
            break;
        }
        case 3:
            it[CII_K3_DEFAULT] = 1;
            Fill(it + CII_K3_FIRST, 32, 'y');
            Fill(it + CII_K3_SECOND, 32, 'n');
            break;
        case 4: {
            SHORT y = -32768;
            memcpy(it + CII_K4_YEAR, &y, 2);
            for (int k = 0; k < 4; k++)
                Fill(it + CII_K4_FIELDS + k * 8, 8, (char)('1' + k));
            strcpy((char *)it + CII_K4_ZONEH, "-12");
            strcpy((char *)it + CII_K4_ZONEM, "45");
            it[CII_K4_SHOWN] = 4;
            it[CII_K4_ANSWERFLAG] = 1;
            break;
        }
        case 5:
            Fill(it + CII_K5_TEXT, 256, 't');
            break;
        case 6:
            Fill(it + CII_K6_DEFAULT, 32, 'v');
            it[CII_K6_COUNT] = 20;
            for (int e = 0; e < 20; e++) {
                BYTE *en = it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES;
                Fill(en, 32, (char)('A' + e));
                Fill(en + CII_ENTRY_TEXT, CII_ENTRY_TEXT_BYTES, (char)('a' + e));
            }
            break;
        case 7:
            // Only three columns are claimed, yet all twenty column texts are filled. As whole
            // items are compared later, texts beyond the count must survive too.
            it[CII_K7_COLUMNS] = 3;
            for (int c = 0; c < 20; c++)
                Fill(it + CII_K7_COLTEXT + c * 32, 32, (char)('A' + c));
            // This list is a count byte with its entries starting at the very next byte.
            it[CII_K7_LIST] = 2;
            for (int e = 0; e < 2; e++) {
                BYTE *en = it + CII_K7_LIST + 1 + e * CII_ENTRY_BYTES;
                Fill(en, 32, 'k');
                Fill(en + CII_ENTRY_TEXT, CII_ENTRY_TEXT_BYTES, 'm');
            }
            break;
        case 9:
        case 10: {
            // Kinds 9 and 10 hold the same record at different offsets: a text of 256, a byte, a
            // text of 32 at 257, a text of 16 at 289 and three bytes from 305.
            BYTE *r = it + (kinds[i] == 9 ? CII_K9_RECORD : CII_K10_RECORD);
            Fill(r, 256, 'r');
            r[256] = 7;
            Fill(r + 257, 32, 'p');
            Fill(r + 289, 16, 'q');
            r[305] = 2;
            r[306] = 5;
            r[307] = 9;
            break;
        }
        default:
            // kind 8: only the common fields are kept; its kind data stays
            // out of the record.
            memset(it + CII_K1_DEFAULT, 'z', 100);
            break;
        }
    }
    s.Count(10);
    return s;
}

TEST_F(LinkCache, RoundTripEveryKindInEveryCipherForm)
{
    const UIENCSETTINGS forms[] = {{UIENC_AES, 1, 0}, {UIENC_DES, 0, 0}, {UIENC_NONE, 1, 0}};
    for (const UIENCSETTINGS &f : forms) {
        SCOPED_TRACE(f.nMode);
        SetUIEncryptionSettings(&f);
        // A fresh set for each form, because the kind 8 data in it is wiped further down.
        Set in = MixedSet();
        std::vector<BYTE> rec(CONTROLINFO_BYTES);
        ASSERT_TRUE(PackControlInfo(h_, 42, in.b.data(), rec.data()));
        EXPECT_EQ(memcmp(rec.data(), "VTCI", 4), 0);
        double v;
        memcpy(&v, rec.data() + 8, 8);
        // An exact comparison of doubles: the record must carry the very bits of this literal, not
        // a rounded neighbour.
        EXPECT_EQ(v, 31.09);
        // Nothing of the texts stands in the record in clear.
        std::string bytes(rec.begin(), rec.end());
        // These searches run for UIENC_NONE as well, so even that form may not leave the texts
        // readable.
        EXPECT_EQ(bytes.find("control-0"), std::string::npos);
        EXPECT_EQ(bytes.find("xxxxxxxx"), std::string::npos);
        EXPECT_EQ(bytes.find("SSSSSSSS"), std::string::npos);

        Set out;
        // Prefilled with a value other than zero, so a byte that unpacking fails to write shows up
        // as a difference, in unused slots too.
        memset(out.b.data(), 0xEE, out.b.size());
        LONG id = 0;
        ASSERT_TRUE(UnpackControlInfo(h_, rec.data(), CONTROLINFO_BYTES, &id, out.b.data()));
        EXPECT_EQ(id, 42);
        // Kind 8's data is not kept: clear it in the expectation.
        memset(in.Item(7) + CII_K1_DEFAULT, 0, 100);
        // Whole items are compared, including the bytes behind each terminator, which must come
        // back as zeros.
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(memcmp(in.Item(i), out.Item(i), CIX_ITEM_BYTES), 0) << "item " << i;
        EXPECT_EQ(memcmp(in.b.data(), out.b.data(), CIX_ITEMS), 0);
        EXPECT_EQ(memcmp(in.b.data() + CIX_INTERIM, out.b.data() + CIX_INTERIM, CIX_INTERIM_BYTES), 0);
        // The unused item slots are cleared.
        EXPECT_EQ(out.Item(10)[CII_KIND], 0);
    }
}

TEST_F(LinkCache, NumbersTextsAndCounts)
{
    Set in;
    // Two more items than come back: the count stays 12 through packing and unpacking, while items
    // 10 and 11 are dropped.
    in.Count(12);
    for (int i = 0; i < 12; i++) {
        in.Item(i)[CII_KIND] = 3;
        // Any value but 0 or 1 shows how the flag is normalised: 5 goes in and 1 comes out.
        in.Item(i)[CII_K3_DEFAULT] = 5;
    }
    // A default text without its terminator: at most 255 letters come back.
    in.Item(0)[CII_KIND] = 1;
    // The run of 300 passes the end of the 256-byte field, so no terminator can be found inside
    // it.
    memset(in.Item(0) + CII_K1_DEFAULT, 'w', 300);
    // An interim id longer than its 32 used bytes.
    memset(in.b.data() + CIX_INTERIM, 'i', 48);
    std::vector<BYTE> rec(CONTROLINFO_BYTES);
    ASSERT_TRUE(PackControlInfo(h_, 3, in.b.data(), rec.data()));
    WORD stored;
    memcpy(&stored, rec.data() + 52, 2);
    EXPECT_EQ(stored, 12);
    Set out;
    ASSERT_TRUE(UnpackControlInfo(h_, rec.data(), CONTROLINFO_BYTES, NULL, out.b.data()));
    EXPECT_EQ(out.Count(), 12);
    EXPECT_EQ(strlen((char *)out.Item(0) + CII_K1_DEFAULT), 255u);
    EXPECT_EQ(out.Item(1)[CII_K3_DEFAULT], 1);
    EXPECT_EQ(out.Item(9)[CII_KIND], 3);
    EXPECT_EQ(out.Item(10)[CII_KIND], 0);
    EXPECT_EQ(strlen((char *)out.b.data() + CIX_INTERIM), 31u);
}

TEST_F(LinkCache, StoredRecordRefusedUnlessWhole)
{
    Set in = MixedSet();
    SaveControlInfo(h_, 9, in.b.data());
    LONG id = 0;
    Set out;
    ASSERT_TRUE(LoadControlInfo(h_, &id, out.b.data()));
    EXPECT_EQ(id, 9);

    HKEY key;
    ASSERT_TRUE(OpenMiddleServerKey(h_, &key));
    // One byte more than a record, so that the "one byte long" case can write its extra byte from
    // inside the buffer.
    std::vector<BYTE> rec(CONTROLINFO_BYTES + 1);
    DWORD type, cb = CONTROLINFO_BYTES;
    ASSERT_EQ(RegQueryValueExW(key, u"ControlInfo", NULL, &type, rec.data(), &cb), (LONG)ERROR_SUCCESS);
    struct Case {
        const char *name;
        // The length written to the registry; at and value name the one byte replaced. The two
        // length cases put 'V' over the 'V' already there, so only their size is wrong. The
        // version case alters the lowest byte of the double, a change far behind the decimal point
        // that must still be refused.
        DWORD size;
        size_t at;
        BYTE value;
    } cases[] = {
        {"one byte short", CONTROLINFO_BYTES - 1, 0, 'V'},
        {"one byte long", CONTROLINFO_BYTES + 1, 0, 'V'},
        {"magic", CONTROLINFO_BYTES, 3, 'X'},
        {"version", CONTROLINFO_BYTES, 8, 0x11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copy, so one fault is tested at a time.
        std::vector<BYTE> bad = rec;
        bad[c.at] = c.value;
        ASSERT_EQ(RegSetValueExW(key, u"ControlInfo", 0, REG_BINARY, bad.data(), c.size), (LONG)ERROR_SUCCESS);
        Set untouched;
        // A refused load must leave the caller's id and set alone; the fill and the -1 make a
        // write visible.
        memset(untouched.b.data(), 0x5A, 4096);
        id = -1;
        EXPECT_FALSE(LoadControlInfo(h_, &id, untouched.b.data()));
        EXPECT_EQ(id, -1);
        EXPECT_EQ(untouched.b[0], 0x5A);
        // The same bytes are refused without the registry, and with no place given for the
        // results.
        EXPECT_FALSE(UnpackControlInfo(h_, bad.data(), c.size, NULL, NULL));
    }
    RegCloseKey(key);

    DeleteControlInfo(h_);
    EXPECT_FALSE(LoadControlInfo(h_, NULL, NULL));
    SetControlInfoResetFlag(h_, 1);
    ASSERT_TRUE(OpenMiddleServerKey(h_, &key));
    DWORD flag = 0;
    // The earlier query used cb for the record's size; it must now give the four bytes of flag, or
    // the call could write past it.
    cb = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"ResetFlag", NULL, &type, (BYTE *)&flag, &cb), (LONG)ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(flag, 1u);
    RegCloseKey(key);
}

// A damaged enciphered length in a stored record is an empty text, never a
// read past the field.
TEST_F(LinkCache, DamagedLengthsReadEmpty)
{
    Set in = MixedSet();
    std::vector<BYTE> rec(CONTROLINFO_BYTES);
    ASSERT_TRUE(PackControlInfo(h_, 1, in.b.data(), rec.data()));
    // 32767 is longer than the field and than a whole item of 5464 bytes.
    SHORT bad = 0x7FFF;
    memcpy(rec.data() + 56 + 82, &bad, 2);        // label of item 0
    // A negative length would pass a check against the upper limit alone and turn huge once made
    // unsigned.
    bad = -4;
    memcpy(rec.data() + 56 + 410, &bad, 2);       // control id of item 0
    rec[56 + 436 + 54] = 0xFF;                    // entry count of no list (kind 1)
    // Items start at 56 and are 5464 bytes apart, so item 5 starts at 27376 and its count byte is
    // at 27866.
    rec[56 + 5 * 5464 + 436 + 54] = 0xFF;         // the kind 6 list: 255 entries claimed
    Set out;
    ASSERT_TRUE(UnpackControlInfo(h_, rec.data(), CONTROLINFO_BYTES, NULL, out.b.data()));
    EXPECT_EQ(out.Item(0)[CII_LABEL], 0);
    EXPECT_EQ(out.Item(0)[CII_CTRLID], 0);
    // The claimed 255 is handed back as stored, not cut to the twenty real entries, which still
    // come back intact.
    EXPECT_EQ(out.Item(5)[CII_K6_COUNT], 0xFF);
    EXPECT_EQ(memcmp(in.Item(5) + CII_K6_ENTRIES, out.Item(5) + CII_K6_ENTRIES, 20 * CII_ENTRY_BYTES), 0);
}

}  // namespace
