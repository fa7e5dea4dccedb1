// The middle-server answers of the private DEVMODE as the library takes them
// at login: one control id and one value text per answer.
#include "pdbase.h"
#include "auth/lnkapi.h"
#include "pdtext.h"
#include "cipher/uicipher.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The answer record (438 bytes per item, items from 38).
const size_t kInItems = 38, kItemBytes = 438, kInInterim = 4418;
// Offsets within one item, whose control id starts at 0. The interim id follows the tenth item: 38
// + 10 * 438 = 4418.
const size_t kItKind = 32, kItValue = 34;

// Writes through a volatile pointer, so the compiler may not drop the clearing of memory that is
// freed or leaves scope right afterwards.
void Wipe(void *p, size_t cb)
{
    volatile BYTE *q = (volatile BYTE *)p;
    while (cb--)
        *q++ = 0;
}

SHORT Len(const BYTE *item, size_t at)
{
    SHORT v;
    memcpy(&v, item + at, sizeof v);
    return v;
}

// Deciphers the text at `at` (capacity cap, length at lenAt) in place; a
// length that does not fit, or a value that does not decipher, leaves an
// empty text.
void Decipher(HANDLE hPrinter, BYTE *item, size_t at, size_t cap, size_t lenAt)
{
    SHORT len = Len(item, lenAt);
    // cap must stay within these 402 bytes; the largest caller passes 401.
    BYTE work[402];
    memset(work, 0, sizeof work);
    if (len > 0 && (size_t)len <= cap) {
        memcpy(work, item + at, cap);
        DWORD n = DecryptUIStringAes(hPrinter, work, (DWORD)len, (DWORD)cap);
        // A result that fills the field leaves no room for a terminator and is dropped like a
        // failed one.
        if (GetLastError() == ERROR_INVALID_DATA || n >= cap)
            memset(work, 0, sizeof work);
    }
    // The whole field is overwritten even after a failure, so cipher bytes are not read as text
    // later.
    memcpy(item + at, work, cap);
    item[at + cap - 1] = 0;
    Wipe(work, sizeof work);
}

// The deciphered text at `at`, bounded by its field.
const char *Text(const BYTE *item, size_t at) { return (const char *)item + at; }

LPSTR Dup(const char *s, size_t cap)
{
    size_t n = PdTextLen(s, cap);
    // Zero-filled with two spare bytes, so the copy is terminated even when s has no terminator
    // within cap.
    LPSTR p = (LPSTR)GlobalAlloc(GPTR, n + 2);
    if (p)
        memcpy(p, s, n);
    return p;
}

void FreeText(LPSTR p)
{
    if (!p)
        return;
    Wipe(p, strlen(p));
    GlobalFree(p);
}

}  // namespace

// Writes seven comma-separated slots and leaves those not shown empty: nShown 2 with "2024", "5",
// "7" gives "2024,05,07,,,,". An unknown nShown gives an empty text.
void FormatDateTimeAnswer(BYTE nShown, const char *const f[7], char *out, size_t cb)
{
    int y = atoi(f[0]), mo = atoi(f[1]), d = atoi(f[2]), h = atoi(f[3]), mi = atoi(f[4]);
    int zh = atoi(f[5]), zm = atoi(f[6]);
    out[0] = 0;
    switch (nShown) {
    case 1:
        snprintf(out, cb, "%04d,%02d,%02d,%02d,%02d,,", y, mo, d, h, mi);
        break;
    case 2:
        snprintf(out, cb, "%04d,%02d,%02d,,,,", y, mo, d);
        break;
    case 3:
        snprintf(out, cb, ",,,%02d,%02d,,", h, mi);
        break;
    case 4: {
        const char *p = f[5];
        while (*p == ' ')
            p++;
        // atoi turns "-0" into 0 and loses the sign, so it is taken from the text. An offset of
        // "-0" and "30" then puts the minus on the minutes: "00,-30". With "-5" and "30" both
        // parts carry it: "-05,-30".
        BOOL minusZero = zh == 0 && *p == '-';
        if (zh < 0 && zm != 0)
            snprintf(out, cb, "%04d,%02d,%02d,%02d,%02d,-%02d,-%02d", y, mo, d, h, mi, -zh, zm);
        else if (zh < 0)
            snprintf(out, cb, "%04d,%02d,%02d,%02d,%02d,-%02d,%02d", y, mo, d, h, mi, -zh, zm);
        else if (minusZero && zm != 0)
            snprintf(out, cb, "%04d,%02d,%02d,%02d,%02d,%02d,-%02d", y, mo, d, h, mi, zh, zm);
        else
            snprintf(out, cb, "%04d,%02d,%02d,%02d,%02d,%02d,%02d", y, mo, d, h, mi, zh, zm);
        break;
    }
    default:
        break;
    }
}

void FreeMiddleServerItemList(MSAUTHLIST *pList)
{
    if (!pList)
        return;
    FreeText(pList->pszInterimId);
    // Walks all ten slots, not nItems. The list is allocated zero-filled, so unused slots hold
    // null texts, and a half-built list can be freed here too.
    for (int i = 0; i < MSAUTHLIST_ITEMS; i++) {
        MSAUTHLISTITEM &it = pList->Item[i];
        FreeText(it.pszControlId);
        for (int v = 0; v < it.nValues && v < MSAUTHLIST_VALUES; v++)
            FreeText(it.apszValue[v]);
    }
    Wipe(pList, sizeof *pList);
    GlobalFree(pList);
}

MSAUTHLIST *BuildMiddleServerItemList(HANDLE hPrinter, const MSAUTHINPUT *pInput)
{
    if (!pInput)
        return NULL;
    BYTE *work = (BYTE *)LocalAlloc(LPTR, sizeof(MSAUTHINPUT));
    if (!work)
        return NULL;
    // Deciphering happens in place, so it is done in a private copy; the caller's record keeps its
    // enciphered values.
    memcpy(work, pInput, sizeof(MSAUTHINPUT));
    SHORT count;
    memcpy(&count, work + 36, sizeof count);
    // The stored count is held to 0..10: -1 becomes 0 and 12 becomes 10, which keeps the loop
    // inside both arrays.
    int n = count < 0 ? 0 : (count > MSAUTHLIST_ITEMS ? MSAUTHLIST_ITEMS : count);

    MSAUTHLIST *list = (MSAUTHLIST *)GlobalAlloc(GPTR, sizeof(MSAUTHLIST));
    BOOL ok = list != NULL;
    if (ok) {
        list->pszInterimId = Dup((const char *)work + kInInterim, 31);
        ok = list->pszInterimId != NULL;
    }
    for (int i = 0; ok && i < n; i++) {
        BYTE *item = work + kInItems + (size_t)i * kItemBytes;
        BYTE kind = item[kItKind];
        MSAUTHLISTITEM &out = list->Item[i];
        list->nItems = (WORD)(i + 1);
        out.pszControlId = Dup((const char *)item, 31);
        if (!out.pszControlId) {
            ok = FALSE;
            break;
        }
        char value[64];
        const char *text = NULL;
        switch (kind) {
        case 1:
        case 5:
        case 9:
        case 10:
            Decipher(hPrinter, item, kItValue, 401, 436);
            text = Text(item, kItValue);
            break;
        case 2:
            Decipher(hPrinter, item, kItValue, 17, 52);
            // The number is rewritten in plain form: "007" is sent as "7", and an empty or
            // undeciphered text as "0".
            snprintf(value, sizeof value, "%ld", atol(Text(item, kItValue)));
            text = value;
            break;
        case 3:
            Decipher(hPrinter, item, kItValue, 17, 52);
            text = atol(Text(item, kItValue)) ? "true" : "false";
            break;
        case 4: {
            static const size_t at[7] = {35, 54, 74, 94, 114, 134, 154};
            // Byte 34 holds the fields-shown value here, so the first number text starts at 35.
            // Each text takes 17 bytes and its length follows at the next even offset: 35 + 17 =
            // 52.
            static const size_t len[7] = {52, 72, 92, 112, 132, 152, 172};
            const char *f[7];
            for (int k = 0; k < 7; k++) {
                Decipher(hPrinter, item, at[k], 17, len[k]);
                f[k] = Text(item, at[k]);
            }
            FormatDateTimeAnswer(item[kItValue], f, value, sizeof value);
            text = value;
            break;
        }
        case 6:
            Decipher(hPrinter, item, kItValue, 33, 68);
            text = Text(item, kItValue);
            break;
        default:
            break;
        }
        // A kind outside the switch keeps its control id but goes out with nValues 0.
        if (text) {
            out.nValues = 1;
            out.apszValue[0] = Dup(text, 400);
            if (!out.apszValue[0])
                ok = FALSE;
        }
        Wipe(value, sizeof value);
    }
    // The copy now holds deciphered answers and is cleared before it is freed.
    Wipe(work, sizeof(MSAUTHINPUT));
    LocalFree(work);
    // All or nothing: one failed allocation discards the answers already built.
    if (!ok) {
        FreeMiddleServerItemList(list);
        return NULL;
    }
    return list;
}
