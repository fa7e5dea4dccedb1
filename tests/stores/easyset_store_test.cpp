// EasySet presets in memory and in their stores: the 780-byte record, the
// chunked streams in printer data and under the user's key, the display
// order, and streams that were cut or damaged.
#include "stores/easyset.h"

#include <winspool.h>
#include "pdplat/testapi.h"
#include "pdplat/testapi_spool.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

typedef std::u16string W;

// The spooler functions take non-const string pointers; this only casts, so the result must not be
// written through.
LPWSTR P(const char16_t *s)
{
    return const_cast<LPWSTR>((const WCHAR *)s);
}

const WCHAR *kVendor = (const WCHAR *)u"Test Vendor";
const WCHAR *kPrinter = (const WCHAR *)u"PD Printer";
const WCHAR *kDriver = (const WCHAR *)u"PD Driver";

// Builds the smallest header that is accepted: the magic, format number 1 and a name. At most 31
// characters are copied, and the zero fill supplies the terminator. cbText stays 0 here because
// NewEasySetPreset is given the length separately.
EASYSETHEADER Header(const W &name)
{
    EASYSETHEADER h;
    memset(&h, 0, sizeof(h));
    memcpy(h.byMagic, "VTES", 4);
    h.dwVersion = 1;
    for (size_t i = 0; i < name.size() && i < 31; i++) h.szName[i] = name[i];
    return h;
}

// A preset whose text is cbText bytes of a pattern that tells presets apart.
EASYSETPRESET *Preset(const W &name, DWORD cbText)
{
    EASYSETHEADER h = Header(name);
    std::vector<WCHAR> text(cbText / 2);
    // The name's length shifts the pattern: the text of "Office", 6 characters, starts at G, that
    // of "A" at B.
    for (size_t i = 0; i < text.size(); i++) text[i] = (WCHAR)(u'A' + (i + name.size()) % 26);
    return NewEasySetPreset(&h, text.data(), cbText);
}

W Name(const EASYSETPRESET *p)
{
    return W((const char16_t *)p->Header.szName);
}

// "name/1" for personal presets, in list order.
std::vector<W> Names(const EASYSETLIST &l)
{
    std::vector<W> out;
    for (const EASYSETPRESET *p = l.pFirst; p; p = p->pNext) out.push_back(Name(p) + (p->bPersonal ? u"/1" : u"/0"));
    return out;
}

// Each test starts with an empty registry and spooler, one printer it may administer, open as h_,
// and one it may not. list_ is the working list, freed in TearDown.
class EasySetStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdRegistryReset();
        PdSpoolReset();
        // Personal presets and the display order live under the current user's key, so a user is
        // set up before a test touches it.
        PdSetUserSid("S-1-5-21-1000-2000-3000-1001", (LPCWSTR)u"pduser");
        ASSERT_TRUE(PdAddPrinter(kPrinter, (LPCWSTR)u"USB001", kDriver, TRUE));
        // The last argument is FALSE here, which makes this the printer that refuses
        // administration; the refused-write test depends on it.
        ASSERT_TRUE(PdAddPrinter((LPCWSTR)u"PD Locked", (LPCWSTR)u"USB002", kDriver, FALSE));
        PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_ADMINISTER};
        ASSERT_TRUE(OpenPrinterW(P(u"PD Printer"), &h_, &pd));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed ASSERT, so presets still in the list are freed and the
        // handle is closed only if SetUp got as far as opening it.
        ClearEasySetList(&list_);
        if (h_) ClosePrinter(h_);
        PdSpoolReset();
    }

    // The printer data value's bytes, or -1 in size when it is missing.
    std::vector<BYTE> Data(const char16_t *name, long *pcb)
    {
        DWORD type = 0, need = 0;
        // Larger than the biggest chunk of 16,384 bytes, so one call is enough and no size query
        // is needed first.
        std::vector<BYTE> out(20000);
        DWORD r = GetPrinterDataW(h_, P(name), &type, out.data(), (DWORD)out.size(), &need);
        *pcb = r == ERROR_SUCCESS ? (long)need : -1;
        out.resize(r == ERROR_SUCCESS ? need : 0);
        return out;
    }
    // Gives 0xFFFFFFFF when the count value is missing or not four bytes long, which keeps "no
    // count" apart from a stored count of 0.
    DWORD Count()
    {
        long cb = 0;
        std::vector<BYTE> v = Data(u"EasySetDataCnt", &cb);
        DWORD n = 0xFFFFFFFF;
        if (cb == 4) memcpy(&n, v.data(), 4);
        return n;
    }

    HANDLE h_ = NULL;
    EASYSETLIST list_ = {};
};

TEST_F(EasySetStore, RecordIsTheHeaderThenTheText)
{
    EASYSETPRESET *p = Preset(u"Office", 40);
    ASSERT_NE(nullptr, p);
    // These two fields get values that can be found again in the raw bytes below, where they fix
    // the offsets of byRestore (760) and wIconIndex (772).
    p->Header.byRestore[5] = 1;
    p->Header.wIconIndex = 7;
    ASSERT_TRUE(AppendEasySet(&list_, p, FALSE));
    ASSERT_TRUE(SaveSharedEasySets(&list_, h_));
    long cb = 0;
    std::vector<BYTE> v = Data(u"EasySetData0001", &cb);
    // The stored layout is part of the format: a 780-byte header, then the text. Adding or
    // reordering header fields would break presets already stored, and this test would show it.
    ASSERT_EQ(780 + 40, cb);
    EXPECT_EQ(0, memcmp(v.data(), "VTES", 4));
    // Numbers are stored low byte first, so the format number 1 is in byte 4, and the name's first
    // character is 'O' followed by 0.
    EXPECT_EQ(1, v[4]);
    EXPECT_EQ('O', v[8]);
    EXPECT_EQ(0, v[9]);
    EXPECT_EQ(1, v[760 + 5]);
    EXPECT_EQ(7, v[772]);
    EXPECT_EQ(40, v[776]);
    EXPECT_EQ(0, memcmp(v.data() + 780, p->pText, 40));
    EXPECT_EQ(1u, Count());

    // A record of another magic or format number is not taken into a list.
    EASYSETHEADER bad = Header(u"Bad");
    bad.dwVersion = 2;
    // A wrong format number is already refused when the preset is made.
    EXPECT_EQ(nullptr, NewEasySetPreset(&bad, NULL, 0));
    EASYSETPRESET *q = Preset(u"Bad", 2);
    // The magic is spoiled after creation, so that it is AppendEasySet that has to refuse it.
    q->Header.byMagic[0] = 'X';
    EXPECT_FALSE(AppendEasySet(&list_, q, FALSE));
    // A refused append does not take ownership, so the caller still has to free the preset.
    FreeEasySetPreset(q);

    // A duplicate has its own text.
    EASYSETPRESET *d = DuplicateEasySet(p);
    ASSERT_NE(nullptr, d);
    EXPECT_NE(p->pText, d->pText);
    EXPECT_EQ(0, memcmp(&p->Header, &d->Header, sizeof(EASYSETHEADER)));
    EXPECT_EQ(0, memcmp(p->pText, d->pText, 40));
    FreeEasySetPreset(d);
}

TEST_F(EasySetStore, ChunksAtTheBoundaryAndLeftoversDeleted)
{
    // Each record is 780 bytes plus its text, and the records run on across chunks of 16,384
    // bytes. Two texts of 19,220 make 40,000 bytes, so 16,384 + 16,384 + 7,232. A text of 15,604
    // fills one chunk exactly, and two empty presets after it add 1,560. Texts of 14,824 and 2
    // make 16,386 bytes, two over.
    struct Row {
        std::vector<DWORD> texts;        // text bytes of each preset
        std::vector<long> chunks;        // expected chunk sizes
    } rows[] = {
        {{19220, 19220}, {16384, 16384, 7232}},  // 40,000 bytes
        {{9220}, {10000}},                       // shorter: chunks 2 and 3 go
        {{15604}, {16384}},                      // exactly one chunk
        {{15604, 0, 0}, {16384, 1560}},          // empty texts
        {{14824, 2}, {16384, 2}},                // one chunk and two bytes
        {{}, {}},                                // empty: count 0
    };
    // The store is not reset between rows. The first row leaves three chunks behind, and the
    // shorter second row then shows that saving deletes those it no longer needs.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.chunks.size());
        ClearEasySetList(&list_);
        std::vector<EASYSETPRESET *> made;
        for (size_t i = 0; i < row.texts.size(); i++) {
            EASYSETPRESET *p = Preset(u"P" + W(1, (char16_t)(u'0' + i)), row.texts[i]);
            ASSERT_TRUE(AppendEasySet(&list_, p, FALSE));
        }
        // The Default preset and personal presets are not in the shared store.
        EASYSETPRESET *def = Preset(u"Default", 10);
        // Marked by hand, since the name alone does not make it the Default preset here.
        def->bDefault = TRUE;
        ASSERT_TRUE(AppendEasySet(&list_, def, FALSE));
        ASSERT_TRUE(AppendEasySet(&list_, Preset(u"Mine", 10), TRUE));

        ASSERT_TRUE(SaveSharedEasySets(&list_, h_));
        EXPECT_EQ(row.chunks.size(), Count());
        // Looks one chunk past the longest row, where the value has to be missing, which Data
        // reports as -1.
        for (size_t i = 0; i < 4; i++) {
            char16_t name[32];
            std::string n = "EasySetData000" + std::to_string(i + 1);
            // Widens the ASCII name one character at a time; the <= copies the terminator too.
            for (size_t k = 0; k <= n.size(); k++) name[k] = (char16_t)n.c_str()[k];
            long cb = 0;
            Data(name, &cb);
            EXPECT_EQ(i < row.chunks.size() ? row.chunks[i] : -1, cb) << "chunk " << i + 1;
        }

        EASYSETLIST back = {};
        ASSERT_TRUE(LoadSharedEasySets(h_, &back));
        // This count is needed beside the loop below, which ends quietly when either list runs
        // out.
        EXPECT_EQ(row.texts.size(), Names(back).size());
        const EASYSETPRESET *q = back.pFirst;
        // Walks both lists side by side. p passes over the Default and personal presets, which
        // were not saved, and q moves on only after a comparison.
        for (const EASYSETPRESET *p = list_.pFirst; p && q; p = p->pNext) {
            if (p->bDefault || p->bPersonal) continue;
            EXPECT_EQ(0, memcmp(&p->Header, &q->Header, sizeof(EASYSETHEADER)));
            EXPECT_EQ(0, memcmp(p->pText, q->pText, p->Header.cbText));
            EXPECT_FALSE(q->bPersonal);
            q = q->pNext;
        }
        ClearEasySetList(&back);
    }
}

TEST_F(EasySetStore, EmptyStoresGiveAnEmptyList)
{
    // Missing values count as an empty store, not as a failure: the loads succeed and add nothing.
    ASSERT_TRUE(LoadSharedEasySets(h_, &list_));
    ASSERT_TRUE(LoadPersonalEasySets(kVendor, kPrinter, kDriver, &list_));
    EXPECT_EQ(nullptr, list_.pFirst);
    EASYSETORDER order;
    ASSERT_TRUE(LoadEasySetOrder(kVendor, kPrinter, kDriver, &order));
    EXPECT_EQ(0u, order.nCount);
}

TEST_F(EasySetStore, PersonalPresetsUnderTheUserKeyAndTheOrder)
{
    ASSERT_TRUE(AppendEasySet(&list_, Preset(u"Office", 100), TRUE));
    // Long enough to need a second chunk: 880 bytes for Office and 30,780 for Draft make 31,660,
    // hence the count of 2 below.
    ASSERT_TRUE(AppendEasySet(&list_, Preset(u"Draft", 30000), TRUE));
    // The printer name is given with leading backslashes, yet the key opened below has none, and
    // the later load finds the presets under the plain name.
    ASSERT_TRUE(SavePersonalEasySets(&list_, kVendor, (const WCHAR *)u"\\\\PD Printer", kDriver));

    HKEY key = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, (LPCWSTR)u"Software\\Test Vendor\\PD Driver\\PD Printer",
                                           0, KEY_READ, &key));
    DWORD n = 0, type = 0, cb = 4;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, (LPCWSTR)u"EasySetDataCnt", NULL, &type, (BYTE *)&n, &cb));
    EXPECT_EQ(2u, n);
    RegCloseKey(key);

    // Shared presets of the same names; the order tells them apart.
    EASYSETLIST shared = {};
    ASSERT_TRUE(AppendEasySet(&shared, Preset(u"Office", 20), FALSE));
    ASSERT_TRUE(AppendEasySet(&shared, Preset(u"Photo", 20), FALSE));
    ASSERT_TRUE(SaveSharedEasySets(&shared, h_));
    ClearEasySetList(&shared);
    ClearEasySetList(&list_);

    // Each load appends to the list it is given, so shared presets come first here because they
    // are loaded first.
    ASSERT_TRUE(LoadSharedEasySets(h_, &list_));
    ASSERT_TRUE(LoadPersonalEasySets(kVendor, kPrinter, kDriver, &list_));
    EXPECT_EQ((std::vector<W>{u"Office/0", u"Photo/0", u"Office/1", u"Draft/1"}), Names(list_));
    EXPECT_EQ(30000u, FindEasySet(&list_, (LPCWSTR)u"Draft", TRUE)->Header.cbText);
    // The search is case-sensitive, and the last argument limits it to personal or shared presets,
    // so a name matches only within its own kind.
    EXPECT_EQ(nullptr, FindEasySet(&list_, (LPCWSTR)u"draft", TRUE));
    EXPECT_EQ(nullptr, FindEasySet(&list_, (LPCWSTR)u"Draft", FALSE));

    // Stored order: personal Office first; the shared Office follows with
    // the presets no entry names; an entry for nothing is skipped.
    HKEY user = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, (LPCWSTR)u"Software\\Test Vendor\\PD Driver\\PD Printer",
                                           &user));
    struct { const char16_t *name, *text; } vals[] = {
        {u"EasySetOrder01", u"1,Office"}, {u"EasySetOrder02", u"0,Gone"}, {u"EasySetOrder03", u"0,Photo"}};
    // An entry reads "1,name" for a personal preset and "0,name" for a shared one. The size counts
    // the terminator and is in bytes.
    for (auto &v : vals)
        RegSetValueExW(user, (LPCWSTR)v.name, 0, REG_SZ, (const BYTE *)v.text, (DWORD)(W(v.text).size() + 1) * 2);
    DWORD three = 3;
    RegSetValueExW(user, (LPCWSTR)u"EasySetOrderCnt", 0, REG_DWORD, (const BYTE *)&three, 4);
    EASYSETORDER order;
    ASSERT_TRUE(LoadEasySetOrder(kVendor, kPrinter, kDriver, &order));
    EXPECT_EQ(3u, order.nCount);
    // Office/1 and Photo/0 take the places their entries give them; "0,Gone" matches nothing.
    // Office/0 and Draft/1 have no entry and follow in the order they had before.
    SortEasySetList(&order, &list_);
    EXPECT_EQ((std::vector<W>{u"Office/1", u"Photo/0", u"Office/0", u"Draft/1"}), Names(list_));
    // Sorting relinks the list, so the back links and pLast are checked as well as the forward
    // order that Names sees.
    EXPECT_EQ(nullptr, list_.pFirst->pPrev);
    EXPECT_EQ(list_.pLast->pPrev->pNext, list_.pLast);

    // Saved and read back: the same order; leftover entries deleted.
    DWORD five = 5;
    // Eight bytes are the three characters of "0,X" and the terminator.
    RegSetValueExW(user, (LPCWSTR)u"EasySetOrder05", 0, REG_SZ, (const BYTE *)u"0,X", 8);
    // The count is raised to 5 so that entry 05 belongs to the old order; saving four presets then
    // has to delete it.
    RegSetValueExW(user, (LPCWSTR)u"EasySetOrderCnt", 0, REG_DWORD, (const BYTE *)&five, 4);
    ASSERT_TRUE(SaveEasySetOrder(&list_, kVendor, kPrinter, kDriver));
    WCHAR text[96];
    // The query overwrites this with the size it read, so it is set to the full buffer first.
    cb = sizeof(text);
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueExW(user, (LPCWSTR)u"EasySetOrder01", NULL, &type, (BYTE *)text, &cb));
    EXPECT_EQ(W(u"1,Office"), W((const char16_t *)text));
    EXPECT_EQ(REG_SZ, type);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExW(user, (LPCWSTR)u"EasySetOrder05", NULL, &type, (BYTE *)text, &cb));
    RegCloseKey(user);
    ASSERT_TRUE(LoadEasySetOrder(kVendor, kPrinter, kDriver, &order));
    // Saving writes one entry for each of the four presets, including the two that had none
    // before.
    ASSERT_EQ(4u, order.nCount);
    EXPECT_EQ(W(u"Draft"), W((const char16_t *)order.Entry[3].szName));
    EXPECT_TRUE(order.Entry[3].bPersonal);
}

TEST_F(EasySetStore, OrderKeepsFiftyEntriesAndThirtyOneCharacters)
{
    HKEY user = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyW(HKEY_CURRENT_USER, (LPCWSTR)u"Software\\Test Vendor\\PD Driver\\PD Printer",
                                           &user));
    W longName(40, u'x');
    for (int i = 1; i <= 60; i++) {
        char16_t name[32];
        std::string n = std::string("EasySetOrder") + (i < 10 ? "0" : "") + std::to_string(i);
        for (size_t k = 0; k <= n.size(); k++) name[k] = (char16_t)n.c_str()[k];
        // Odd numbers are personal and even ones shared, so EasySetOrder01 becomes the personal
        // Entry[0] and EasySetOrder02 the shared Entry[1].
        W text = (i % 2 ? u"1," : u"0,") + longName;
        RegSetValueExW(user, (LPCWSTR)name, 0, REG_SZ, (const BYTE *)text.c_str(), (DWORD)(text.size() + 1) * 2);
    }
    DWORD sixty = 60;
    // The stored count claims more than the order can hold; loading stops at 50 entries and still
    // succeeds.
    RegSetValueExW(user, (LPCWSTR)u"EasySetOrderCnt", 0, REG_DWORD, (const BYTE *)&sixty, 4);
    RegCloseKey(user);
    EASYSETORDER order;
    ASSERT_TRUE(LoadEasySetOrder(kVendor, kPrinter, kDriver, &order));
    EXPECT_EQ(50u, order.nCount);
    // The last entry kept comes from EasySetOrder50, its 40-character name cut to 31.
    EXPECT_EQ(W(31, u'x'), W((const char16_t *)order.Entry[49].szName));
    EXPECT_TRUE(order.Entry[0].bPersonal);
    EXPECT_FALSE(order.Entry[1].bPersonal);

    // A preset name of 40 characters is kept with its first 31.
    EASYSETPRESET *p = Preset(longName, 2);
    EXPECT_EQ(W(31, u'x'), Name(p));
    FreeEasySetPreset(p);
}

// Streams from the store that were cut, damaged or counted wrongly: the
// presets before the damage stay, nothing is sized from the damaged bytes.
TEST_F(EasySetStore, DamagedStreamsKeepThePresetsBeforeTheDamage)
{
    // The sizes put the chunk borders inside records: A takes bytes 0 to 16,779 and so runs into
    // chunk 2, B follows up to 17,659, and C ends at 34,440 in chunk 3.
    EASYSETLIST three = {};
    ASSERT_TRUE(AppendEasySet(&three, Preset(u"A", 16000), FALSE));
    ASSERT_TRUE(AppendEasySet(&three, Preset(u"B", 100), FALSE));
    ASSERT_TRUE(AppendEasySet(&three, Preset(u"C", 16000), FALSE));
    ASSERT_TRUE(SaveSharedEasySets(&three, h_));  // 34,440 bytes: 3 chunks
    ClearEasySetList(&three);
    long cb = 0;
    // An undamaged copy of chunk 2, from which each row makes its own damaged version.
    std::vector<BYTE> chunk2 = Data(u"EasySetData0002", &cb);

    // kept follows from where the readable bytes end. One chunk stops at 16,384, before A is
    // complete, so nothing is kept; two stop at 32,768, inside C, so A and B stay. A count that is
    // too high ends at the first missing chunk. Damage in B also loses C, because B's length is
    // needed to find it.
    struct Row {
        const char *what;
        DWORD count;
        int damage;  // 0 none, 1 second record's magic, 2 second record's length huge, 3 chunk 3 missing,
                     // 4 odd length
        size_t kept;
    } rows[] = {
        {"whole", 3, 0, 3},
        {"count 2 cuts inside C", 2, 0, 2},
        {"count 1 cuts inside A", 1, 0, 0},
        {"huge count", 0xFFFFFFFF, 0, 3},
        {"count 0", 0, 0, 0},
        {"bad magic of B", 3, 1, 1},
        {"huge length of B", 3, 2, 1},
        {"missing chunk 3", 3, 3, 2},
        {"odd length of B", 3, 4, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<BYTE> c2 = chunk2;
        // Record B starts at 16,780: 396 bytes into chunk 2.
        size_t b = 16780 - 16384;
        if (row.damage == 1) c2[b] = 'X';
        // Offset 776 is the text length and +3 its highest byte, so 100 becomes 0x7F000064, far
        // more than the stream holds.
        if (row.damage == 2) c2[b + 776 + 3] = 0x7F;
        // Makes the length 101, which is not a whole number of two-byte characters.
        if (row.damage == 4) c2[b + 776] |= 1;
        // Written for each row, also those without damage, so that the damage of the row before is
        // undone.
        ASSERT_EQ((DWORD)ERROR_SUCCESS, SetPrinterDataW(h_, P(u"EasySetData0002"), REG_BINARY, c2.data(),
                                                        (DWORD)c2.size()));
        if (row.damage == 3) {
            // Chunk 3 is kept aside and written back before the next row, which needs all three
            // chunks again.
            std::vector<BYTE> c3 = Data(u"EasySetData0003", &cb);
            DeletePrinterDataW(h_, P(u"EasySetData0003"));
            DWORD n = row.count;
            SetPrinterDataW(h_, P(u"EasySetDataCnt"), REG_DWORD, (BYTE *)&n, 4);
            ClearEasySetList(&list_);
            ASSERT_TRUE(LoadSharedEasySets(h_, &list_));
            EXPECT_EQ(row.kept, Names(list_).size());
            SetPrinterDataW(h_, P(u"EasySetData0003"), REG_BINARY, c3.data(), (DWORD)c3.size());
            continue;
        }
        DWORD n = row.count;
        SetPrinterDataW(h_, P(u"EasySetDataCnt"), REG_DWORD, (BYTE *)&n, 4);
        // Loading appends, so presets of the row before would be counted too if the list were not
        // cleared.
        ClearEasySetList(&list_);
        ASSERT_TRUE(LoadSharedEasySets(h_, &list_));
        EXPECT_EQ(row.kept, Names(list_).size());
        // With nothing kept pFirst is null and there is no name to read.
        if (row.kept) {
            EXPECT_EQ(W(u"A"), Name(list_.pFirst));
        }
    }

    // A stream parsed straight from memory: a header alone is not a preset,
    // a length of 0xFFFFFFFF is not read.
    EASYSETHEADER h = Header(u"Z");
    h.cbText = 0xFFFFFFFF;
    EASYSETLIST l = {};
    // The stream is exactly one header whose length field claims 0xFFFFFFFF bytes of text; the
    // second call passes 100 bytes, less than a header. Both add nothing to the list.
    EXPECT_EQ(0u, ParseEasySetStream((const BYTE *)&h, sizeof(h), FALSE, &l));
    EXPECT_EQ(0u, ParseEasySetStream((const BYTE *)&h, 100, FALSE, &l));
    EXPECT_EQ(nullptr, l.pFirst);
}

TEST_F(EasySetStore, AWriteThatIsRefusedLeavesTheStoreReadable)
{
    ASSERT_TRUE(AppendEasySet(&list_, Preset(u"Office", 100), FALSE));
    // The locked printer may not be administered: nothing is written.
    EXPECT_FALSE(SaveSharedEasySetsByName(&list_, (const WCHAR *)u"PD Locked"));
    EXPECT_TRUE(SaveSharedEasySetsByName(&list_, kPrinter));
    EASYSETLIST back = {};
    ASSERT_TRUE(LoadSharedEasySets(h_, &back));
    EXPECT_EQ((std::vector<W>{u"Office/0"}), Names(back));
    ClearEasySetList(&back);

    // A printer opened for use only refuses the write; the stored presets stay.
    HANDLE use = NULL;
    PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(P(u"PD Printer"), &use, &pd));
    // The list now holds Office and Photo while the store holds Office alone, so a write that got
    // through even in part would show in the list read back.
    ASSERT_TRUE(AppendEasySet(&list_, Preset(u"Photo", 100), FALSE));
    EXPECT_FALSE(SaveSharedEasySets(&list_, use));
    ClosePrinter(use);
    ASSERT_TRUE(LoadSharedEasySets(h_, &back));
    EXPECT_EQ((std::vector<W>{u"Office/0"}), Names(back));
    ClearEasySetList(&back);
}

} // namespace
