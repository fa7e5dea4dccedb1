// The middle-server control items: the stored record, packed and unpacked,
// and its registry value.
#include "pdbase.h"
#include "stores/lnkcache.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "system/prnquery.h"
#include "cipher/uicipher.h"
#include "userreg/userkey.h"
#include "stores/easyset.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Converts a set of question items between its unpacked memory layout and a fixed-size registry
// record, and saves, loads and deletes that record. Saving packs the header, up to ten items and
// the interim text into a zeroed buffer, then writes it as one value; loading reads the value,
// checks it and runs the mirror-image unpack functions. Both directions share the offset tables,
// so a changed table changes the stored format for reading and writing alike. An enciphering
// failure travels up through the pack functions and discards the whole record, while a field that
// cannot be deciphered just becomes empty.
const WCHAR kSubKey[] = WSTR("Middle Server Setting");
const WCHAR kValue[] = WSTR("ControlInfo");
const WCHAR kResetFlag[] = WSTR("ResetFlag");

// Record header.
const size_t kRecSettingId = 16, kRecLanguage = 20, kRecCount = 52, kRecItems = 56;
// The item area ends exactly where this field starts: 56 + 10 * 5464 = 54696. The length lies on
// the first even offset after the field, 54696 + 49 = 54745, hence 54746.
const size_t kRecInterim = 54696, kRecInterimCap = 49, kRecInterimLen = 54746;
// Packed item.
const size_t kPkFlag = 0, kPkDisplay = 412, kPkInput = 434, kPkKind = 435, kPkData = 436;

// A text field and its enciphered form: where it lies unpacked (offset and
// size) and packed (offset, capacity, offset of the 16-bit length).
struct TextField {
    // In the tables the length sits on the first even offset after the field: pk 84 plus cap 273
    // is 357, so len is 358. A cap must stay below 512, because UnpackText copies the field into a
    // 512-byte buffer and puts a terminator at work[cap].
    size_t at, size, pk, cap, len;
};
// A byte run kept as it is.
struct ByteField {
    size_t at, pk, size;
};

const TextField kCommonTexts[] = {
    {1, 64, 1, 81, 82},        // label
    {65, 256, 84, 273, 358},   // description
    {321, 32, 360, 49, 410},   // control id
    {355, 8, 414, 17, 432},    // short text
};

// Kind data (packed offsets from the start of the kind data).
const TextField kKind1Texts[] = {{364, 256, 0, 401, 402}};
// One run covers the unpacked offsets 620 to 623: style, class and minimum length.
const ByteField kKind1Bytes[] = {{620, 404, 4}};
const ByteField kKind2Bytes[] = {{628, 36, 2}, {632, 40, 4}, {636, 44, 4}};
const TextField kKind3Texts[] = {{641, 32, 20, 49, 70}, {673, 32, 72, 49, 122}};
const TextField kKind4Texts[] = {{708, 8, 20, 17, 38}, {716, 8, 40, 17, 58},  {724, 8, 60, 17, 78},
                                 {732, 8, 80, 17, 98}, {740, 8, 100, 17, 118}, {748, 8, 120, 17, 138}};
const ByteField kKind4Bytes[] = {{756, 140, 2}};
const TextField kKind5Texts[] = {{758, 256, 0, 401, 402}};
// Text records of kinds 9 and 10 (unpacked offsets within the record).
const TextField kRecordTexts[] = {{0, 256, 0, 401, 402}, {257, 32, 406, 49, 456}, {289, 16, 458, 33, 492}};
const ByteField kRecordBytes[] = {{256, 404, 1}, {305, 494, 3}};

// Copies the bytes instead of casting the pointer, so a value can be read at an address that is
// not aligned for its type.
template <class T> T Get(const BYTE *p, size_t at)
{
    T v;
    memcpy(&v, p + at, sizeof v);
    return v;
}
template <class T> void Put(BYTE *p, size_t at, T v) { memcpy(p + at, &v, sizeof v); }

// Enciphers one field: copies the text (bounded by its unpacked size and the
// packed capacity), enciphers it in place and stores the length.  FALSE when
// a non-empty text could not be enciphered.
BOOL PackText(HANDLE hPrinter, const BYTE *src, size_t size, BYTE *base, size_t pk, size_t cap, size_t lenAt)
{
    BYTE *dst = base + pk;
    memset(dst, 0, cap);
    // One byte of the smaller size is held back for the terminator: size 32 with cap 49 allows 31
    // characters, size 24 with cap 17 allows 16.
    size_t limit = (size < cap ? size : cap) - 1;
    size_t n = PdTextLen((const char *)src, limit);
    memcpy(dst, src, n);
    // An empty text skips the cipher and is stored with length 0, which UnpackText gives back as
    // an empty text.
    DWORD cb = n ? EncryptUIStringAes(hPrinter, dst, (DWORD)cap) : 0;
    // The plain text was copied into the record before enciphering, so on failure the field is
    // cleared rather than left readable.
    if (n && (cb == 0 || cb > cap)) {
        memset(dst, 0, cap);
        Put<SHORT>(base, lenAt, 0);
        return FALSE;
    }
    Put<SHORT>(base, lenAt, (SHORT)cb);
    return TRUE;
}

// Deciphers one field into the unpacked text (at most size - 1 bytes); a
// length that does not fit the field or does not decipher gives an empty
// text.
void UnpackText(HANDLE hPrinter, const BYTE *base, size_t pk, size_t cap, size_t lenAt, BYTE *dst, size_t size)
{
    memset(dst, 0, size);
    SHORT len = Get<SHORT>(base, lenAt);
    // The length comes from the stored record. It is checked before use, and a refused one leaves
    // dst as the empty text set above.
    if (len <= 0 || (size_t)len > cap)
        return;
    BYTE work[512];
    memcpy(work, base + pk, cap);
    work[cap] = 0;
    DWORD n = DecryptUIStringAes(hPrinter, work, (DWORD)len, (DWORD)cap);
    if (GetLastError() == ERROR_INVALID_DATA)
        n = 0;
    if (n > cap)
        n = 0;
    // Bytes after the deciphered length may still be cipher text, so the text is ended here before
    // it is copied as a string. With n equal to cap the terminator goes to work[cap], which the
    // buffer has room for.
    work[n < cap ? n : cap] = 0;
    PdCopyText((char *)dst, size, (const char *)work, size - 1);
    // The buffer held plain text. Writing through a volatile pointer keeps the compiler from
    // dropping this clearing as a store nobody reads.
    volatile BYTE *w = work;
    for (size_t i = 0; i < sizeof work; i++)
        w[i] = 0;
}

// The &= does not short-circuit: the remaining fields are still packed after a failure, and one
// failure is enough to make the result FALSE. base moves the unpacked offsets to a record inside
// the item, pkBase the packed ones.
BOOL PackTexts(HANDLE h, const BYTE *item, size_t base, const TextField *f, size_t n, BYTE *pk, size_t pkBase)
{
    BOOL ok = TRUE;
    for (size_t i = 0; i < n; i++)
        ok &= PackText(h, item + base + f[i].at, f[i].size, pk + pkBase, f[i].pk, f[i].cap, f[i].len);
    return ok;
}
void UnpackTexts(HANDLE h, BYTE *item, size_t base, const TextField *f, size_t n, const BYTE *pk, size_t pkBase)
{
    for (size_t i = 0; i < n; i++)
        UnpackText(h, pk + pkBase, f[i].pk, f[i].cap, f[i].len, item + base + f[i].at, f[i].size);
}
void PackBytes(const BYTE *item, size_t base, const ByteField *f, size_t n, BYTE *pk, size_t pkBase)
{
    for (size_t i = 0; i < n; i++)
        memcpy(pk + pkBase + f[i].pk, item + base + f[i].at, f[i].size);
}
void UnpackBytes(BYTE *item, size_t base, const ByteField *f, size_t n, const BYTE *pk, size_t pkBase)
{
    for (size_t i = 0; i < n; i++)
        memcpy(item + base + f[i].at, pk + pkBase + f[i].pk, f[i].size);
}

// A number as a decimal text in a packed field, and back.
BOOL PackNumber(HANDLE h, long v, BYTE *base, size_t pk, size_t cap, size_t lenAt)
{
    // 24 bytes hold even a 64-bit long, which needs at most 20 characters and a terminator.
    char text[24];
    snprintf(text, sizeof text, "%ld", v);
    return PackText(h, (const BYTE *)text, sizeof text, base, pk, cap, lenAt);
}
long UnpackNumber(HANDLE h, const BYTE *base, size_t pk, size_t cap, size_t lenAt)
{
    BYTE text[24];
    UnpackText(h, base, pk, cap, lenAt, text, sizeof text);
    // An empty or undecipherable field reads as 0, since atol gives 0 for an empty text.
    return atol((const char *)text);
}

// A list: count, then entries {value; display text}.
const size_t kListCap = 200;
// A packed entry takes 200 bytes: the value at 0 with its length at 50, the display text at 52
// with its length at 198. Twenty entries fill 4000 bytes.
BOOL PackList(HANDLE h, const BYTE *item, size_t countAt, BYTE *pk, size_t pkCount)
{
    BYTE count = item[countAt];
    // The count is stored as given and only the loop is bounded: a count of 25 is kept as 25 with
    // 20 entries packed. UnpackList applies the same bound.
    pk[pkCount] = count;
    size_t n = count < CII_LIST_ENTRIES ? count : CII_LIST_ENTRIES;
    BOOL ok = TRUE;
    for (size_t i = 0; i < n; i++) {
        const BYTE *e = item + countAt + 1 + i * CII_ENTRY_BYTES;
        // Entries start two bytes after the count, leaving one unused byte, so that the 16-bit
        // lengths fall on even packed offsets: 54 + 2 = 56 for kind 6, 1024 + 2 = 1026 for kind 7.
        BYTE *p = pk + pkCount + 2 + i * kListCap;
        ok &= PackText(h, e, 32, p, 0, 49, 50);
        ok &= PackText(h, e + CII_ENTRY_TEXT, CII_ENTRY_TEXT_BYTES, p, 52, 145, 198);
    }
    return ok;
}
void UnpackList(HANDLE h, BYTE *item, size_t countAt, const BYTE *pk, size_t pkCount)
{
    BYTE count = pk[pkCount];
    item[countAt] = count;
    size_t n = count < CII_LIST_ENTRIES ? count : CII_LIST_ENTRIES;
    for (size_t i = 0; i < n; i++) {
        BYTE *e = item + countAt + 1 + i * CII_ENTRY_BYTES;
        const BYTE *p = pk + pkCount + 2 + i * kListCap;
        UnpackText(h, p, 0, 49, 50, e, 32);
        UnpackText(h, p, 52, 145, 198, e + CII_ENTRY_TEXT, CII_ENTRY_TEXT_BYTES);
    }
}

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

BOOL PackItem(HANDLE h, const BYTE *item, BYTE *pk)
{
    BOOL ok = TRUE;
    pk[kPkFlag] = item[CII_FLAG];
    pk[kPkDisplay] = item[CII_DISPLAY];
    pk[kPkInput] = item[CII_INPUT];
    BYTE kind = item[CII_KIND];
    pk[kPkKind] = kind;
    ok &= PackTexts(h, item, 0, kCommonTexts, COUNT(kCommonTexts), pk, 0);
    BYTE *d = pk + kPkData;
    // The kinds share the space behind the common fields, so only the data of the item's own kind
    // is stored. Kind 7 is the largest: 436 + 1026 + 20 * 200 = 5462 bytes, within the 5464 of a
    // packed item. A kind without a case keeps just its common fields.
    switch (kind) {
    case 1:
        ok &= PackTexts(h, item, 0, kKind1Texts, 1, d, 0);
        PackBytes(item, 0, kKind1Bytes, 1, d, 0);
        break;
    case 2:
        ok &= PackNumber(h, Get<LONG>(item, CII_K2_DEFAULT), d, 0, 33, 34);
        PackBytes(item, 0, kKind2Bytes, COUNT(kKind2Bytes), d, 0);
        break;
    case 3:
        ok &= PackNumber(h, item[CII_K3_DEFAULT], d, 0, 17, 18);
        ok &= PackTexts(h, item, 0, kKind3Texts, COUNT(kKind3Texts), d, 0);
        break;
    case 4:
        ok &= PackNumber(h, Get<SHORT>(item, CII_K4_YEAR), d, 0, 17, 18);
        ok &= PackTexts(h, item, 0, kKind4Texts, COUNT(kKind4Texts), d, 0);
        PackBytes(item, 0, kKind4Bytes, 1, d, 0);
        break;
    case 5:
        ok &= PackTexts(h, item, 0, kKind5Texts, 1, d, 0);
        break;
    case 6:
        ok &= PackText(h, item + CII_K6_DEFAULT, 32, d, 0, 49, 50);
        d[52] = item[CII_K6_DEFAULT + 32];
        ok &= PackList(h, item, CII_K6_COUNT, d, 54);
        break;
    case 7: {
        d[0] = item[CII_K7_COLUMNS];
        // Here the lengths do not follow each text. The twenty 49-byte texts run from 1 to 980,
        // and their lengths stand together from 982 to 1021, so the byte after them goes to 1022.
        for (size_t i = 0; i < 20; i++)
            ok &= PackText(h, item + CII_K7_COLTEXT + i * 32, 32, d, 1 + i * 49, 49, 982 + i * 2);
        d[1022] = item[CII_K7_COLTEXT + 20 * 32];
        ok &= PackList(h, item, CII_K7_LIST, d, 1024);
        break;
    }
    case 9:
    case 10: {
        // Both kinds use the same record tables and the same packed place; only the unpacked base
        // differs. Table offset 257 means 8411 + 257 = 8668 for kind 9 and 8719 + 257 = 8976 for
        // kind 10.
        size_t rec = kind == 9 ? CII_K9_RECORD : CII_K10_RECORD;
        ok &= PackTexts(h, item, rec, kRecordTexts, COUNT(kRecordTexts), d, 0);
        PackBytes(item, rec, kRecordBytes, COUNT(kRecordBytes), d, 0);
        break;
    }
    default:
        break;
    }
    return ok;
}

// Must mirror PackItem case by case. It writes only the common fields and those of the stored
// kind, so the caller clears the set first and the fields of other kinds stay zero.
void UnpackItem(HANDLE h, const BYTE *pk, BYTE *item)
{
    item[CII_FLAG] = pk[kPkFlag];
    item[CII_DISPLAY] = pk[kPkDisplay];
    item[CII_INPUT] = pk[kPkInput];
    BYTE kind = pk[kPkKind];
    item[CII_KIND] = kind;
    UnpackTexts(h, item, 0, kCommonTexts, COUNT(kCommonTexts), pk, 0);
    const BYTE *d = pk + kPkData;
    switch (kind) {
    case 1:
        UnpackTexts(h, item, 0, kKind1Texts, 1, d, 0);
        UnpackBytes(item, 0, kKind1Bytes, 1, d, 0);
        break;
    case 2:
        Put<LONG>(item, CII_K2_DEFAULT, (LONG)UnpackNumber(h, d, 0, 33, 34));
        UnpackBytes(item, 0, kKind2Bytes, COUNT(kKind2Bytes), d, 0);
        break;
    case 3:
        // Whatever number was stored, the default comes back as 0 or 1.
        item[CII_K3_DEFAULT] = UnpackNumber(h, d, 0, 17, 18) != 0 ? 1 : 0;
        UnpackTexts(h, item, 0, kKind3Texts, COUNT(kKind3Texts), d, 0);
        break;
    case 4:
        Put<SHORT>(item, CII_K4_YEAR, (SHORT)UnpackNumber(h, d, 0, 17, 18));
        UnpackTexts(h, item, 0, kKind4Texts, COUNT(kKind4Texts), d, 0);
        UnpackBytes(item, 0, kKind4Bytes, 1, d, 0);
        break;
    case 5:
        UnpackTexts(h, item, 0, kKind5Texts, 1, d, 0);
        break;
    case 6:
        UnpackText(h, d, 0, 49, 50, item + CII_K6_DEFAULT, 32);
        item[CII_K6_DEFAULT + 32] = d[52];
        UnpackList(h, item, CII_K6_COUNT, d, 54);
        break;
    case 7:
        item[CII_K7_COLUMNS] = d[0];
        for (size_t i = 0; i < 20; i++)
            UnpackText(h, d, 1 + i * 49, 49, 982 + i * 2, item + CII_K7_COLTEXT + i * 32, 32);
        item[CII_K7_COLTEXT + 20 * 32] = d[1022];
        UnpackList(h, item, CII_K7_LIST, d, 1024);
        break;
    case 9:
    case 10: {
        size_t rec = kind == 9 ? CII_K9_RECORD : CII_K10_RECORD;
        UnpackTexts(h, item, rec, kRecordTexts, COUNT(kRecordTexts), d, 0);
        UnpackBytes(item, rec, kRecordBytes, COUNT(kRecordBytes), d, 0);
        break;
    }
    default:
        break;
    }
}

// The key path "Software\vendor\driver\printer\Middle Server Setting".
BOOL MiddleServerKeyPath(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut)
{
    WCHAR printer[260], driver[PRN_DRIVER_NAME_CCH];
    if (!QueryPrnName(hPrinter, printer, 260) || !QueryPrnDriverName(hPrinter, driver))
        return FALSE;
    if (!BuildEasySetUserPath(PdModule()->Model.szMakerName, printer, driver, pszOut, cchOut))
        return FALSE;
    DWORD n = (DWORD)PdTextLen(pszOut, cchOut);
    // A path cut short would name a different key, so the output is emptied when either part does
    // not fit.
    if (!PdAppendText(pszOut, cchOut, &n, "\\") || !PdAppendText(pszOut, cchOut, &n, kSubKey)) {
        pszOut[0] = 0;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

BOOL PackControlInfo(HANDLE hPrinter, LONG nSettingId, const BYTE *pInfoEx, BYTE *pRecord)
{
    if (!pInfoEx || !pRecord)
        return FALSE;
    memset(pRecord, 0, CONTROLINFO_BYTES);
    memcpy(pRecord, CONTROLINFO_MAGIC, 4);
    double version = CONTROLINFO_VERSION;
    memcpy(pRecord + 8, &version, sizeof version);
    Put<LONG>(pRecord, kRecSettingId, nSettingId);
    PdCopyText((char *)pRecord + kRecLanguage, 32, (const char *)pInfoEx + CIX_LANGUAGE, 31);
    WORD count = Get<WORD>(pInfoEx, CIX_COUNT);
    // The count is kept as given, while at most ten items are packed: a count of 12 is stored as
    // 12 with ten items.
    Put<WORD>(pRecord, kRecCount, count);
    size_t n = count < CONTROLINFO_ITEMS ? count : CONTROLINFO_ITEMS;
    BOOL ok = TRUE;
    for (size_t i = 0; i < n; i++)
        ok &= PackItem(hPrinter, pInfoEx + CIX_ITEMS + i * CIX_ITEM_BYTES,
                       pRecord + kRecItems + i * CONTROLINFO_ITEM_BYTES);
    // The interim screen id: only its first 32 bytes are used, so at most 31
    // characters, which the 49-byte field keeps in every cipher form.
    ok &= PackText(hPrinter, pInfoEx + CIX_INTERIM, 32, pRecord, kRecInterim, kRecInterimCap, kRecInterimLen);
    // One failed text voids the record, so the caller never gets a partly filled one.
    if (!ok)
        memset(pRecord, 0, CONTROLINFO_BYTES);
    return ok;
}

BOOL UnpackControlInfo(HANDLE hPrinter, const BYTE *pRecord, DWORD cbRecord, LONG *pnSettingId, BYTE *pInfoEx)
{
    // The size must match exactly; this also lets the reads below use fixed offsets without
    // further bounds checks.
    if (!pRecord || cbRecord != CONTROLINFO_BYTES || memcmp(pRecord, CONTROLINFO_MAGIC, 4) != 0)
        return FALSE;
    double version;
    memcpy(&version, pRecord + 8, sizeof version);
    // An exact comparison of doubles works here because PackControlInfo stores the bytes of the
    // same constant.
    if (version != CONTROLINFO_VERSION)
        return FALSE;
    // The id is handed out before the set is looked at, so a caller that passes no pInfoEx gets
    // the id without any deciphering.
    if (pnSettingId)
        *pnSettingId = Get<LONG>(pRecord, kRecSettingId);
    if (!pInfoEx)
        return TRUE;
    // Clears the whole set, 902836 + 936 = 903772 bytes, including the item slots after the tenth,
    // which the record does not carry.
    memset(pInfoEx, 0, CIX_INTERIM + CIX_INTERIM_BYTES);
    PdCopyText((char *)pInfoEx + CIX_LANGUAGE, 32, (const char *)pRecord + kRecLanguage, 31);
    WORD count = Get<WORD>(pRecord, kRecCount);
    Put<WORD>(pInfoEx, CIX_COUNT, count);
    size_t n = count < CONTROLINFO_ITEMS ? count : CONTROLINFO_ITEMS;
    for (size_t i = 0; i < n; i++)
        UnpackItem(hPrinter, pRecord + kRecItems + i * CONTROLINFO_ITEM_BYTES, pInfoEx + CIX_ITEMS + i * CIX_ITEM_BYTES);
    UnpackText(hPrinter, pRecord, kRecInterim, kRecInterimCap, kRecInterimLen, pInfoEx + CIX_INTERIM, 32);
    return TRUE;
}

// On TRUE the caller owns the key and must close it.
BOOL OpenMiddleServerKey(HANDLE hPrinter, HKEY *phKey)
{
    if (!phKey)
        return FALSE;
    *phKey = NULL;
    WCHAR path[1024];
    if (!MiddleServerKeyPath(hPrinter, path, 1024))
        return FALSE;
    return CreateUserRegKey(path, phKey) == ERROR_SUCCESS && *phKey;
}

void SaveControlInfo(HANDLE hPrinter, LONG nSettingId, const BYTE *pInfoEx)
{
    BYTE *rec = (BYTE *)LocalAlloc(LPTR, CONTROLINFO_BYTES);
    if (!rec)
        return;
    HKEY key;
    // Packing comes first, so a set that cannot be enciphered leaves the value already in the
    // registry untouched. The caller is not told of a failure.
    if (PackControlInfo(hPrinter, nSettingId, pInfoEx, rec) && OpenMiddleServerKey(hPrinter, &key)) {
        RegSetValueExW(key, kValue, 0, REG_BINARY, rec, CONTROLINFO_BYTES);
        RegCloseKey(key);
    }
    LocalFree(rec);
}

BOOL LoadControlInfo(HANDLE hPrinter, LONG *pnSettingId, BYTE *pInfoEx)
{
    HKEY key;
    if (!OpenMiddleServerKey(hPrinter, &key))
        return FALSE;
    BYTE *rec = (BYTE *)LocalAlloc(LPTR, CONTROLINFO_BYTES);
    BOOL ok = FALSE;
    if (rec) {
        // The buffer has exactly the record's size: a longer value makes the query fail, and a
        // shorter one is refused by UnpackControlInfo through cb.
        DWORD type = 0, cb = CONTROLINFO_BYTES;
        if (RegQueryValueExW(key, kValue, NULL, &type, rec, &cb) == ERROR_SUCCESS && type == REG_BINARY)
            ok = UnpackControlInfo(hPrinter, rec, cb, pnSettingId, pInfoEx);
        LocalFree(rec);
    }
    RegCloseKey(key);
    return ok;
}

// Removes only the record; the reset flag under the same key stays.
void DeleteControlInfo(HANDLE hPrinter)
{
    HKEY key;
    if (!OpenMiddleServerKey(hPrinter, &key))
        return;
    RegDeleteValueW(key, kValue);
    RegCloseKey(key);
}

void SetControlInfoResetFlag(HANDLE hPrinter, DWORD dwValue)
{
    HKEY key;
    if (!OpenMiddleServerKey(hPrinter, &key))
        return;
    // The old flag is deleted and the key closed before the new number is written through a second
    // handle. If the key cannot be opened again, the flag stays absent.
    RegDeleteValueW(key, kResetFlag);
    RegCloseKey(key);
    if (!OpenMiddleServerKey(hPrinter, &key))
        return;
    RegSetValueExW(key, kResetFlag, 0, REG_DWORD, (const BYTE *)&dwValue, sizeof dwValue);
    RegCloseKey(key);
}
