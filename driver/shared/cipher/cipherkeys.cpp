/* Key material of the stored-password cipher: the key file, the choice of a
 * table row by key id and model id, and the key texts. */
#include "pdbase.h"
#include "cipher/uicipher.h"
#include "cipher/cipherprim.h"
#include "pdtext.h"

#include <atomic>
#include <mutex>
#include <string.h>

namespace {

/* ---- key file parsing --------------------------------------------------- */

struct Line {
    // Points into the caller's text without a terminating 0, so every read must stay within n.
    const char *p;
    size_t n;
};

// '\r' counts as a blank so that files with CR LF line ends parse; '\n' is what splits the lines
// and does not reach this test.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

Line Trim(Line l)
{
    while (l.n && IsBlank(l.p[0])) {
        l.p++;
        l.n--;
    }
    while (l.n && IsBlank(l.p[l.n - 1]))
        l.n--;
    return l;
}

bool NameIs(Line l, const char *name)
{
    return PdTextEqualI(l.p, l.n, name, strlen(name)) != FALSE;
}

/* Splits off the text up to the next comma (the rest follows it). */
Line NextField(Line *rest)
{
    // "7, 0,AB" yields "7" and leaves " 0,AB"; without a comma the whole rest is taken. An
    // exhausted rest yields an empty field, which the field parsers refuse, so a missing field
    // fails its line.
    size_t i = 0;
    while (i < rest->n && rest->p[i] != ',')
        i++;
    Line f = {rest->p, i};
    if (i < rest->n) {
        rest->p += i + 1;
        rest->n -= i + 1;
    } else {
        rest->p += i;
        rest->n = 0;
    }
    return Trim(f);
}

bool ParseId(Line f, LONG *out)
{
    // Nine digits at most keep the value (up to 999999999) within a 32-bit LONG. Signs are
    // refused, so no row of the file can carry the terminator's id -1.
    if (f.n == 0 || f.n > 9)
        return false;
    LONG v = 0;
    for (size_t i = 0; i < f.n; i++) {
        if (f.p[i] < '0' || f.p[i] > '9')
            return false;
        v = v * 10 + (f.p[i] - '0');
    }
    *out = v;
    return true;
}

bool ParseDesKey(Line f, BYTE key[8])
{
    if (f.n != 16)
        return false;
    for (int i = 0; i < 8; i++) {
        int hi = PdHexDigit(f.p[2 * i]), lo = PdHexDigit(f.p[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        key[i] = (BYTE)(hi * 16 + lo);
    }
    return true;
}

/* A key text: exactly 20 printable characters other than blanks. */
bool ParseKeyText(Line f, CHAR text[CIPHER_KEYTEXT_LEN])
{
    // The text is stored without a terminating 0. In a table row it cannot contain a comma,
    // because NextField splits there; the default texts take the whole value and may.
    if (f.n != CIPHER_KEYTEXT_LEN)
        return false;
    for (size_t i = 0; i < f.n; i++)
        if ((BYTE)f.p[i] <= 0x20 || (BYTE)f.p[i] >= 0x7f)
            return false;
    memcpy(text, f.p, CIPHER_KEYTEXT_LEN);
    return true;
}

/* ---- the module's key material ------------------------------------------ */

std::mutex g_keysLock;
// Set after g_keys is filled: the release store pairs with the acquire load in GetCipherKeys, so a
// thread that sees 1 also sees the keys. State 2 lasts until SetCipherKeys is called.
std::atomic<int> g_keysState{0};   /* 0 not read, 1 present, 2 missing */
CIPHERKEYS g_keys;

/* Fixed orders of this driver: the positions of the eight table bytes that
 * form the DES key, and the rearrangement of the 20 positions of a table
 * key text (output position i takes input position order[i]). */
const BYTE kDesKeyOrder[8] = {5, 2, 7, 0, 3, 6, 1, 4};
// Each position from 0 to 19 occurs once, so no character is lost. Another order would give other
// keys and make texts already stored under table keys unreadable.
const BYTE kAesTextOrder[CIPHER_KEYTEXT_LEN] = {13, 4, 17, 9, 0, 11, 19, 6, 15, 2,
                                                8, 18, 1, 14, 7, 10, 3, 16, 12, 5};

template <typename Row>
DWORD ChooseRow(const Row *rows, DWORD nMax, LONG nKeyId, LONG nModelId)
{
    // The tables have nMax + 1 rows, so end is a valid index even when all nMax rows are in use.
    DWORD end = 0;
    while (end < nMax && rows[end].nKeyId != -1)
        end++;                      /* the terminator */
    DWORD i = 0;
    while (i < end && rows[i].nKeyId != nKeyId)
        i++;
    if (i == end)
        return end;
    if (nModelId == 0)
        return i;
    // Only the unbroken run of this key id is searched. With rows (3,1), (3,2), (5,1) and the
    // terminator, id 3 gives row 1 for model 2, row 0 for model 0, and row 3, the terminator, for
    // model 9.
    for (; i < end && rows[i].nKeyId == nKeyId; i++)
        if (rows[i].nModelId == nModelId)
            return i;
    return end;
}

} // namespace

BOOL ParseCipherKeys(const char *pText, size_t cbText, CIPHERKEYS *pOut)
{
    if (!pText || !pOut)
        return FALSE;
    // The result is built in a local record, so a refused file leaves *pOut untouched.
    CIPHERKEYS k;
    memset(&k, 0, sizeof(k));
    DWORD nDes = 0, nAes = 0;
    bool haveDesDefault = false, haveAesDefault = false, haveText = false;
    bool ok = true;

    size_t pos = 0;
    while (ok && pos < cbText) {
        size_t e = pos;
        while (e < cbText && pText[e] != '\n')
            e++;
        Line line = Trim(Line{pText + pos, e - pos});
        // Steps over the newline; after a last line without one, pos lies past cbText and the loop
        // ends.
        pos = e + 1;
        if (line.n == 0 || line.p[0] == ';' || line.p[0] == '#')
            continue;
        size_t eq = 0;
        while (eq < line.n && line.p[eq] != '=')
            eq++;
        if (eq == line.n) {
            ok = false;
            break;
        }
        Line name = Trim(Line{line.p, eq});
        Line value = Trim(Line{line.p + eq + 1, line.n - eq - 1});

        if (NameIs(name, "DefaultKeyText")) {
            ok = ParseKeyText(value, k.szDefaultKeyText);
            haveText = ok;
        } else if (NameIs(name, "DesDefaultKey")) {
            // The default waits in the spare last row because the number of rows is known only at
            // the end; its line may therefore stand anywhere in the file.
            ok = ParseDesKey(value, k.des[CIPHER_DES_ROWS].key);
            haveDesDefault = ok;
        } else if (NameIs(name, "AesDefaultKeyText")) {
            ok = ParseKeyText(value, k.aes[CIPHER_AES_ROWS].text);
            haveAesDefault = ok;
        } else if (NameIs(name, "DesKey")) {
            DESKEYROW *r = &k.des[nDes];
            // The count is tested first: after 18 rows r points at the default's row, and && stops
            // before anything is written there. The same order makes the fields come off the value
            // from left to right.
            ok = nDes < CIPHER_DES_ROWS && ParseId(NextField(&value), &r->nKeyId) &&
                 ParseId(NextField(&value), &r->nModelId) && ParseDesKey(NextField(&value), r->key) &&
                 value.n == 0;
            nDes++;
        } else if (NameIs(name, "AesMachine") || NameIs(name, "DesMachine")) {
            bool aes = NameIs(name, "AesMachine");
            DWORD &count = aes ? k.nAesMachines : k.nDesMachines;
            DWORD most = aes ? CIPHER_AES_MACHINES : CIPHER_DES_MACHINES;
            ok = count < most;
            if (ok) {
                MACHINEKEYROW *r = aes ? &k.aesMachine[count] : &k.desMachine[count];
                Line code = Trim(NextField(&value));
                // At most 31 characters go into the zeroed 32-byte szCode, so a terminating 0
                // remains.
                ok = code.n >= 1 && code.n <= CIPHER_MACHINE_NAME_LEN && ParseId(NextField(&value), &r->nKeyId) &&
                     ParseId(NextField(&value), &r->nModelId) && value.n == 0;
                if (ok)
                    memcpy(r->szCode, code.p, code.n);
                count++;
            }
        } else if (NameIs(name, "AesKeyText")) {
            AESKEYROW *r = &k.aes[nAes];
            ok = nAes < CIPHER_AES_ROWS && ParseId(NextField(&value), &r->nKeyId) &&
                 ParseId(NextField(&value), &r->nModelId) && ParseKeyText(NextField(&value), r->text) &&
                 value.n == 0;
            nAes++;
        } else {
            // An unknown name refuses the whole file, so a misspelt line is not silently dropped.
            ok = false;
        }
    }
    ok = ok && haveText && haveDesDefault && haveAesDefault;
    if (ok) {
        /* the terminator follows the last row */
        k.des[CIPHER_DES_ROWS].nKeyId = -1;
        k.aes[CIPHER_AES_ROWS].nKeyId = -1;
        // With 5 rows the default moves from index 18 to index 5. ChooseRow stops at the first -1,
        // and unused rows are zeroed, so without the move key id 0 would match an unused row. A
        // full table already has its default in place.
        if (nDes < CIPHER_DES_ROWS) {
            k.des[nDes] = k.des[CIPHER_DES_ROWS];
            memset(&k.des[CIPHER_DES_ROWS], 0, sizeof(DESKEYROW));
        }
        if (nAes < CIPHER_AES_ROWS) {
            k.aes[nAes] = k.aes[CIPHER_AES_ROWS];
            memset(&k.aes[CIPHER_AES_ROWS], 0, sizeof(AESKEYROW));
        }
        *pOut = k;
    }
    // Runs on success and failure alike, since even a refused file may have left keys in k.
    CipherWipe(&k, sizeof(k));
    return ok ? TRUE : FALSE;
}

const CIPHERKEYS *GetCipherKeys(void)
{
    int state = g_keysState.load(std::memory_order_acquire);
    if (state == 0) {
        std::lock_guard<std::mutex> lock(g_keysLock);
        // Another thread may have loaded the keys while this one waited. The lock already orders
        // the accesses, so a relaxed load is enough.
        state = g_keysState.load(std::memory_order_relaxed);
        if (state == 0) {
            state = LoadCipherKeyFile(&g_keys) ? 1 : 2;
            g_keysState.store(state, std::memory_order_release);
        }
    }
    // This is the shared record, not a copy; SetCipherKeys wipes and refills it in place, so the
    // pointer must not be kept across that call.
    return state == 1 ? &g_keys : NULL;
}

void SetCipherKeys(const CIPHERKEYS *pKeys)
{
    std::lock_guard<std::mutex> lock(g_keysLock);
    // The old keys are cleared before the copy, so pKeys must not be the pointer that
    // GetCipherKeys returned.
    CipherWipe(&g_keys, sizeof(g_keys));
    if (pKeys) {
        g_keys = *pKeys;
        g_keysState.store(1, std::memory_order_release);
    } else {
        g_keysState.store(0, std::memory_order_release);
    }
}

DWORD ChooseDesKeyRow(const CIPHERKEYS *pKeys, LONG nKeyId, LONG nModelId)
{
    return ChooseRow(pKeys->des, CIPHER_DES_ROWS, nKeyId, nModelId);
}

DWORD ChooseAesKeyRow(const CIPHERKEYS *pKeys, LONG nKeyId, LONG nModelId)
{
    return ChooseRow(pKeys->aes, CIPHER_AES_ROWS, nKeyId, nModelId);
}

/* The 8-byte DES key of key id / model id, in the driver's byte order. */
BOOL GetDesKeyById(LONG nKeyId, LONG nModelId, BYTE key[8])
{
    const CIPHERKEYS *k = GetCipherKeys();
    if (!k)
        return FALSE;
    // An unlisted pair selects the default row, so only missing key material makes this fail.
    const DESKEYROW &row = k->des[ChooseDesKeyRow(k, nKeyId, nModelId)];
    for (int i = 0; i < 8; i++)
        key[i] = row.key[kDesKeyOrder[i]];
    return TRUE;
}

BOOL GetAesKeyTextById(LONG nKeyId, LONG nModelId, CHAR szOut[CIPHER_KEYTEXT_LEN + 1])
{
    const CIPHERKEYS *k = GetCipherKeys();
    if (!k || !szOut)
        return FALSE;
    // Table texts carry no terminating 0, so exactly 20 characters are copied and the 0 is added.
    memcpy(szOut, k->aes[ChooseAesKeyRow(k, nKeyId, nModelId)].text, CIPHER_KEYTEXT_LEN);
    szOut[CIPHER_KEYTEXT_LEN] = 0;
    return TRUE;
}

BOOL GetDefaultKeyText(CHAR szOut[CIPHER_KEYTEXT_LEN + 1])
{
    const CIPHERKEYS *k = GetCipherKeys();
    if (!k)
        return FALSE;
    memcpy(szOut, k->szDefaultKeyText, CIPHER_KEYTEXT_LEN + 1);
    return TRUE;
}

void PermuteAesKeyText(CHAR szOut[CIPHER_KEYTEXT_LEN + 1], LPCSTR pszKeyText)
{
    // The copy lets szOut and pszKeyText be the same buffer, and its zeros fill up a text shorter
    // than 20 characters.
    CHAR in[CIPHER_KEYTEXT_LEN] = {};
    for (int i = 0; i < CIPHER_KEYTEXT_LEN && pszKeyText[i]; i++)
        in[i] = pszKeyText[i];
    for (int i = 0; i < CIPHER_KEYTEXT_LEN; i++)
        szOut[i] = in[kAesTextOrder[i]];
    szOut[CIPHER_KEYTEXT_LEN] = 0;
    CipherWipe(in, sizeof(in));
}

BOOL DerivePrinterKeyText(const BYTE *pSeed, DWORD cbSeed, CHAR szOut[CIPHER_KEYTEXT_LEN + 1])
{
    static const char kHex[] = "0123456789ABCDEF";
    if (!pSeed || !szOut || cbSeed < CIPHER_SEED_MIN)
        return FALSE;
    for (DWORD i = 0; i < 10; i++) {
        // The sum is kept modulo 256: F0 and 25 give 115, stored as "15". With the minimum of 42
        // bytes the pairs use bytes 0-9 and 32-41; the bytes between do not affect the text.
        BYTE sum = (BYTE)(pSeed[i] + pSeed[cbSeed - 1 - i]);
        szOut[2 * i] = kHex[sum >> 4];
        szOut[2 * i + 1] = kHex[sum & 15];
    }
    szOut[CIPHER_KEYTEXT_LEN] = 0;
    return TRUE;
}
