// The middle-server answers: reset to the device's defaults, shown in the
// dialog's controls, checked and written back enciphered.
#include "pdbase.h"
#include "auth/msdialog.h"
#include "stores/lnkcache.h"
#include "pdtext.h"
#include "cipher/uicipher.h"
#include "model/helpers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Keeps up to ten answers inside the device record as fixed-size slots whose values are enciphered
// UTF-8 text. ResetMiddleServerAnswers fills the slots from the items' defaults,
// FillMiddleServerControls deciphers them into the controls, the two Check functions judge what is
// on screen, and CollectMiddleServerAnswers turns the controls back into slots. These functions
// walk the nodes in order, but a stored answer is found again by its control id and kind, not by
// its position. Store and ReadMiddleServerAnswer must agree on the layout, so both work from the
// same Field table.
const size_t kInItems = 38, kItemBytes = 438, kInInterim = 4418;

// Where a value lies in an answer: offset, capacity, offset of the length.
struct Field {
    size_t at, cap, len;
};
// The text takes bytes 34 to 434 and its two-byte length sits at 436, so this widest layout ends
// exactly at the slot size of 438.
const Field kText = {34, 401, 436};
const Field kShort = {34, 17, 52};
const Field kSelect = {34, 33, 68};
// Seven separately enciphered parts, each with its own length. The first starts at 35 and not 34
// because byte 34 holds the fields-shown value.
const Field kDate[7] = {{35, 17, 52},  {54, 17, 72},  {74, 17, 92},  {94, 17, 112},
                        {114, 17, 132}, {134, 17, 152}, {154, 17, 172}};
const size_t kShown = 34;

// Ranges of the date and time fields: lengths and values.
struct Range {
    int minLen, maxLen, minVal, maxVal;
};
// Index 0 is the year and indexes 5 and 6 are the zone's hours and minutes. The zone hour may have
// three characters so that "-12" fits.
const Range kDateRange[7] = {{1, 4, 0, 9999}, {1, 2, 1, 12}, {1, 2, 1, 31},   {1, 2, 0, 23},
                             {1, 2, 0, 59},   {1, 3, -12, 12}, {1, 2, 0, 59}};

void Wipe(void *p, size_t cb)
{
    // Writing through a volatile pointer keeps the compiler from dropping the clearing of a buffer
    // that is not read again.
    volatile BYTE *q = (volatile BYTE *)p;
    while (cb--)
        *q++ = 0;
}

// Slot 2 starts at 38 + 2 * 438 = 914. Slot 10 would start at 4418, where the interim bytes lie,
// so i must stay below 10.
BYTE *Answer(MSAUTHINPUT *in, int i) { return (BYTE *)in + kInItems + (size_t)i * kItemBytes; }

Field FieldOf(BYTE kind, int k)
{
    switch (kind) {
    case 2:
    case 3:
        return kShort;
    case 4:
        // k matters only for kind 4 and is held within 0 to 6, so a wrong index cannot reach past
        // the table.
        return kDate[k < 0 ? 0 : k > 6 ? 6 : k];
    case 6:
        return kSelect;
    default:
        return kText;
    }
}

void Store(HANDLE h, BYTE *answer, const Field &f, const char *utf8)
{
    memset(answer + f.at, 0, f.cap);
    // One byte of the capacity is kept for the terminator, so a kShort value holds at most 16
    // bytes and a longer text is cut.
    size_t n = PdTextLen(utf8, f.cap - 1);
    BYTE work[402] = {};
    memcpy(work, utf8, n);
    // Empty text is not enciphered. It gets length 0, which ReadMiddleServerAnswer turns back into
    // an empty string, and a result larger than the field is recorded with length 0 as well.
    DWORD cb = n ? EncryptUIStringAes(h, work, (DWORD)f.cap) : 0;
    if (cb > f.cap)
        cb = 0;
    memcpy(answer + f.at, work, f.cap);
    SHORT len = (SHORT)cb;
    memcpy(answer + f.len, &len, 2);
    Wipe(work, sizeof work);
}

WStr Wide(const char *utf8, size_t max)
{
    // The fields may fill their width without a terminator. The bounded copy into a string
    // supplies the one that the conversion needs with a length of -1.
    std::string s(utf8, PdTextLen(utf8, max));
    WCHAR buf[512] = {};
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, buf, 511);
    return WStr(buf, buf + PdTextLen(buf, 511));
}

std::string Utf8(const WStr &w)
{
    // The texts passed in come from GetText and have at most 260 units. At three bytes each that
    // is 780, which fits the buffer.
    char buf[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, (LPCWSTR)w.c_str(), -1, buf, (int)sizeof buf - 1, NULL, NULL);
    return buf;
}

WStr GetText(HWND hDlg, LONG id)
{
    WCHAR buf[261] = {};
    GetDlgItemTextW(hDlg, id, buf, 261);
    return WStr(buf, buf + PdTextLen(buf, 260));
}

void SetText(HWND hDlg, LONG id, const WStr &w) { SetDlgItemTextW(hDlg, id, (LPCWSTR)w.c_str()); }

LONG AsLong(const BYTE *p)
{
    LONG v;
    // Copied bytewise because a number inside the item need not be aligned.
    memcpy(&v, p, 4);
    return v;
}

int Clamp(int v, const Range &r) { return v < r.minVal ? r.minVal : v > r.maxVal ? r.maxVal : v; }
// Only whole and half hours are kept: 15 gives 0, 16 to 45 give 30, and 46 gives 0 without
// carrying into the hour.
int ZoneMinutes(int v) { return v >= 16 && v <= 45 ? 30 : 0; }

// The active date and time fields of a fields-shown value.
bool DateFieldActive(BYTE shown, int k)
{
    // Value 1 shows date and time, 2 the date only, 3 the time only, and other values add the
    // zone. Parts 0 to 2 are the date, 3 and 4 the time, 5 and 6 the zone.
    bool date = shown != 3, time = shown != 2, zone = shown != 1 && shown != 2 && shown != 3;
    return k < 3 ? date : k < 5 ? time : zone;
}

BOOL TextClassOk(const std::string &ansi, BYTE cls)
{
    // Class 2 admits printable ASCII and class 3 only ASCII letters and digits. Any other class
    // accepts every byte.
    for (unsigned char c : ansi) {
        if (cls == 2 && (c < 32 || c > 126))
            return FALSE;
        if (cls == 3 && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return FALSE;
    }
    return TRUE;
}

std::string Ansi(const WStr &w)
{
    char buf[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, (LPCWSTR)w.c_str(), -1, buf, (int)sizeof buf - 1, NULL, NULL);
    return buf;
}

// The leading number of a text (an optional '-', then digits).
LONGLONG WideNumber(const WStr &t)
{
    size_t i = 0;
    bool neg = i < t.size() && t[i] == '-';
    if (neg)
        i++;
    // Digits stop being added once v reaches 100000000000. The result stays below a million
    // million, so it cannot overflow, yet it is still far outside the 32-bit range that callers
    // test against.
    LONGLONG v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; i++)
        if (v < 100000000000LL)
            v = v * 10 + (t[i] - '0');
    return neg ? -v : v;
}

// Moves the focus to the control at fault and shows the warning with the item's label. It returns
// FALSE so that a check can return its result directly. An empty label is passed as NULL, which
// leaves the bracketed line out.
BOOL Fail(HWND hDlg, const MSNODE &n, LONG id)
{
    SetFocus(GetDlgItem(hDlg, id));
    WStr label;
    const BYTE *lab = n.pItem + CII_LABEL;
    label = Wide((const char *)lab, 63);
    ShowMiddleServerInputWarning(hDlg, label.empty() ? NULL : (LPCWSTR)label.c_str());
    return FALSE;
}

bool Skipped(const BYTE *item)
{
    return item[CII_DISPLAY] == 2 || item[CII_INPUT] == 2 || item[CII_INPUT] == 4;
}

}  // namespace

std::string ReadMiddleServerAnswer(HANDLE h, const BYTE *answer, int k)
{
    if (!answer)
        return "";
    Field f = FieldOf(answer[32], k);
    SHORT len;
    memcpy(&len, answer + f.len, 2);
    // A length that is zero, negative or beyond the capacity counts as no value, so the bytes
    // handed to the cipher stay within the field.
    if (len <= 0 || (size_t)len > f.cap)
        return "";
    BYTE work[402] = {};
    memcpy(work, answer + f.at, f.cap);
    DWORD n = DecryptUIStringAes(h, work, (DWORD)len, (DWORD)f.cap);
    std::string out;
    // A deciphering that reports invalid data or fills the whole field yields an empty string. The
    // caller cannot tell this from an answer stored empty.
    if (GetLastError() != ERROR_INVALID_DATA && n < f.cap)
        out.assign((const char *)work, PdTextLen((const char *)work, f.cap - 1));
    Wipe(work, sizeof work);
    return out;
}

BYTE *FindMiddleServerAnswer(const BYTE *item, MSAUTHINPUT *in)
{
    // The count comes from the record, so it is held to the ten slots that exist before it drives
    // the loop.
    int n = in->nItemCount < 0 ? 0 : in->nItemCount > 10 ? 10 : in->nItemCount;
    for (int i = 0; i < n; i++) {
        BYTE *a = Answer(in, i);
        // Both the kind and all 32 id bytes must match. An answer of another kind under the same
        // id is not reused, since its value would lie at other offsets.
        if (a[32] == item[CII_KIND] && memcmp(a, item + CII_CTRLID, 32) == 0)
            return a;
    }
    return NULL;
}

void ResetMiddleServerAnswers(MSDLGCTX *c)
{
    MSAUTHINPUT *in = &c->pOem->MSAuthInput;
    memcpy((BYTE *)in + kInInterim, c->pSet + CIX_INTERIM, 32);
    memset(in->szLanguage, 0, sizeof in->szLanguage);
    PdCopyText(in->szLanguage, 32, (const char *)c->pSet + CIX_LANGUAGE, 31);
    int i = 0;
    for (const MSNODE &n : c->nodes) {
        // Nodes after the tenth get no slot.
        if (i >= 10)
            break;
        const BYTE *it = n.pItem;
        BYTE *a = Answer(in, i++);
        // The slot may hold an answer of another kind with other offsets, so all of it is cleared
        // before the new id, kind and value go in.
        memset(a, 0, kItemBytes);
        memcpy(a, it + CII_CTRLID, 32);
        a[31] = 0;
        BYTE kind = it[CII_KIND];
        a[32] = kind;
        char text[64];
        switch (kind) {
        case 1:
            Store(c->hPrinter, a, kText, (const char *)it + CII_K1_DEFAULT);
            break;
        case 2:
            snprintf(text, sizeof text, "%ld", (long)AsLong(it + CII_K2_DEFAULT));
            Store(c->hPrinter, a, kShort, text);
            break;
        case 3:
            snprintf(text, sizeof text, "%d", it[CII_K3_DEFAULT]);
            Store(c->hPrinter, a, kShort, text);
            break;
        case 4: {
            a[kShown] = it[CII_K4_SHOWN];
            SHORT year;
            memcpy(&year, it + CII_K4_YEAR, 2);
            int v[7] = {year};
            // The four texts lie 8 bytes apart: k = 1 reads at offset 0 and k = 4 at offset 24.
            for (int k = 1; k < 5; k++)
                v[k] = atoi((const char *)it + CII_K4_FIELDS + (k - 1) * 8);
            v[5] = atoi((const char *)it + CII_K4_ZONEH);
            v[6] = atoi((const char *)it + CII_K4_ZONEM);
            for (int k = 0; k < 7; k++) {
                // The default is forced into range. An empty month text gives 0 and becomes 1, and
                // a zone minute of 20 becomes 30. All seven parts are stored here, even those the
                // item does not show.
                int x = Clamp(v[k], kDateRange[k]);
                if (k == 6)
                    x = ZoneMinutes(x);
                snprintf(text, sizeof text, "%d", x);
                Store(c->hPrinter, a, kDate[k], text);
            }
            break;
        }
        case 5:
            Store(c->hPrinter, a, kText, (const char *)it + CII_K5_TEXT);
            break;
        case 6: {
            // The count byte may exceed the table in the item, so it is capped before entries are
            // addressed.
            int count = it[CII_K6_COUNT] > CII_LIST_ENTRIES ? CII_LIST_ENTRIES : it[CII_K6_COUNT];
            WStr def = Wide((const char *)it + CII_K6_DEFAULT, 31);
            const BYTE *pick = NULL;
            for (int e = 0; e < count && !pick; e++) {
                const BYTE *en = it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES;
                WStr v = Wide((const char *)en, 31);
                if (lstrcmpiW((LPCWSTR)v.c_str(), (LPCWSTR)def.c_str()) == 0)
                    pick = en;
            }
            // If no entry equals the default, ignoring case, the first one is taken. With an empty
            // list pick stays NULL and an empty value is stored.
            if (!pick && count > 0)
                pick = it + CII_K6_ENTRIES;
            char value[33] = {};
            if (pick)
                PdCopyText(value, 33, (const char *)pick, 31);
            Store(c->hPrinter, a, kSelect, value);
            break;
        }
        case 9:
        case 10:
            Store(c->hPrinter, a, kText, (const char *)it + (kind == 9 ? CII_K9_RECORD : CII_K10_RECORD));
            break;
        default:
            break;
        }
    }
    // Items of a kind not handled above still count, with a slot that holds only id and kind.
    in->nItemCount = (SHORT)i;
}

// Accepts an optional minus and then at least one digit, with no spaces or plus sign. With bRange
// FALSE the bounds are ignored. A minus is refused outright when nMin is not negative, so "-0"
// fails for 0 to 9999.
BOOL IsNumberText(LPCWSTR p, BOOL bRange, LONGLONG nMin, LONGLONG nMax)
{
    if (!p || !*p)
        return FALSE;
    bool neg = *p == '-';
    if (neg) {
        if (bRange && nMin >= 0)
            return FALSE;
        p++;
    }
    if (!*p)
        return FALSE;
    LONGLONG v = 0;
    for (; *p; p++) {
        if (*p < '0' || *p > '9')
            return FALSE;
        if (v < 100000000000LL)
            v = v * 10 + (*p - '0');
    }
    if (neg)
        v = -v;
    return !bRange || (v >= nMin && v <= nMax);
}

void FillMiddleServerControls(HWND hDlg, MSDLGCTX *c)
{
    MSAUTHINPUT *in = &c->pOem->MSAuthInput;
    for (const MSNODE &n : c->nodes) {
        const BYTE *it = n.pItem;
        BYTE *a = FindMiddleServerAnswer(it, in);
        if (!n.nInputId)
            continue;
        BYTE style = n.nKind == 1 ? it[CII_K1_STYLE] : n.nKind == 2 ? it[CII_K2_STYLE] : 1;
        // For a user who is not the owner, a style 2 field with these display and input values is
        // not filled, so the stored answer does not appear on screen.
        bool hideSecret = style == 2 && !c->bOwner && (it[CII_DISPLAY] == 1 || it[CII_DISPLAY] == 3) &&
                          (it[CII_INPUT] == 1 || it[CII_INPUT] == 3);
        switch (n.nKind) {
        case 1:
        case 2:
        case 9:
        case 10:
            // Eleven characters are just enough for "-2147483648". The 64 matches the upper limit
            // in CheckMiddleServerItems.
            SendDlgItemMessageW(hDlg, n.nInputId, EM_LIMITTEXT, n.nKind == 2 ? 11 : 64, 0);
            if (!hideSecret || (n.nKind != 1 && n.nKind != 2)) {
                std::string v = ReadMiddleServerAnswer(c->hPrinter, a, 0);
                SetText(hDlg, n.nInputId, Wide(v.c_str(), 400));
                Wipe(&v[0], v.size());
            }
            break;
        case 3: {
            // The second button has the next control id. Without a stored answer the first is
            // checked, while an answer that reads back empty counts as 0 and checks the second.
            bool first = !a || atol(ReadMiddleServerAnswer(c->hPrinter, a, 0).c_str()) != 0;
            CheckDlgButton(hDlg, n.nInputId, first ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(hDlg, n.nInputId + 1, first ? BST_UNCHECKED : BST_CHECKED);
            break;
        }
        case 4:
            for (int k = 0; k < 7; k++) {
                SendDlgItemMessageW(hDlg, n.nInputId + k, EM_LIMITTEXT, kDateRange[k].maxLen, 0);
                // "--" stands for a part with no stored answer. It does not pass IsNumberText, so
                // CollectMiddleServerAnswers falls back to a default for it unless the rule is 3.
                if (!a && it[CII_K4_ANSWERFLAG] == 1)
                    SetText(hDlg, n.nInputId + k, WSTR("--"));
                else
                    SetText(hDlg, n.nInputId + k, Wide(ReadMiddleServerAnswer(c->hPrinter, a, k).c_str(), 16));
            }
            break;
        case 6: {
            HWND list = GetDlgItem(hDlg, n.nInputId);
            int count = it[CII_K6_COUNT] > CII_LIST_ENTRIES ? CII_LIST_ENTRIES : it[CII_K6_COUNT];
            WStr stored = Wide(ReadMiddleServerAnswer(c->hPrinter, a, 0).c_str(), 32);
            SendMessageW(list, CB_RESETCONTENT, 0, 0);
            for (int e = 0; e < count; e++) {
                const BYTE *en = it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES;
                WStr text = Wide((const char *)en + CII_ENTRY_TEXT, CII_ENTRY_TEXT_BYTES - 1);
                LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)(LPCWSTR)text.c_str());
                // The entry's index in the item travels as item data, because a sorting list may
                // place the text elsewhere. CollectMiddleServerAnswers finds the entry through it,
                // not through the list position.
                SendMessageW(list, CB_SETITEMDATA, (WPARAM)at, (LPARAM)e);
                WStr value = Wide((const char *)en, 31);
                // Without a matching stored value nothing is selected, which is the state
                // CheckMiddleServerLists looks for.
                if (a && lstrcmpiW((LPCWSTR)value.c_str(), (LPCWSTR)stored.c_str()) == 0)
                    SendMessageW(list, CB_SETCURSEL, (WPARAM)at, 0);
            }
            RECT r;
            GetWindowRect(list, &r);
            // A combo box's height includes its drop-down part, so this sizes the open list by the
            // number of entries, counting at most five. The zero position is ignored because of
            // SWP_NOMOVE.
            SetWindowPos(list, NULL, 0, 0, r.right - r.left, (count < 5 ? count : 5) * 100,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        default:
            break;
        }
    }
}

// Stops at the first item that fails, with the focus on it. Rule 3 makes an answer compulsory;
// under other rules an empty one is passed over. Lists are left to CheckMiddleServerLists.
BOOL CheckMiddleServerItems(HWND hDlg, MSDLGCTX *c)
{
    for (const MSNODE &n : c->nodes) {
        const BYTE *it = n.pItem;
        if (!n.nInputId || Skipped(it))
            continue;
        BYTE rule = it[CII_INPUT];
        if (n.nKind == 1 || n.nKind == 9 || n.nKind == 10) {
            std::string text = Ansi(GetText(hDlg, n.nInputId));
            if (text.empty() && rule != 3)
                continue;
            // The class byte is followed by the minimum length. Kind 1 has the pair in the item
            // itself, kinds 9 and 10 have it 305 bytes into their record.
            const BYTE *rec = n.nKind == 1 ? it + CII_K1_CLASS : it + (n.nKind == 9 ? CII_K9_RECORD : CII_K10_RECORD) + 305;
            BYTE cls = rec[0], minLen = rec[1];
            // Lengths are counted in ANSI bytes. Forty double-byte characters pass the edit limit
            // of 64 but make 80 bytes and are refused here.
            if ((text.empty() && minLen > 0) || text.size() < minLen || text.size() > 64 || !TextClassOk(text, cls) ||
                (text.empty() && rule == 3))
                return Fail(hDlg, n, n.nInputId);
        } else if (n.nKind == 2) {
            WStr text = GetText(hDlg, n.nInputId);
            if (text.empty() && rule != 3)
                continue;
            if (text.empty() || text.size() > 11 || !IsNumberText((LPCWSTR)text.c_str(), TRUE, -2147483648LL, 2147483647LL))
                return Fail(hDlg, n, n.nInputId);
            // The item's own bounds apply only when the lower is really below the upper. Equal or
            // reversed bounds, such as 0 and 0, set no limit.
            LONG lo = AsLong(it + CII_K2_MIN), hi = AsLong(it + CII_K2_MAX);
            LONGLONG v = WideNumber(text);
            if (lo < hi && (v < lo || v > hi))
                return Fail(hDlg, n, n.nInputId);
        } else if (n.nKind == 4) {
            BYTE shown = it[CII_K4_SHOWN];
            bool anyEmpty = false;
            for (int k = 0; k < 7; k++)
                if (DateFieldActive(shown, k) && GetText(hDlg, n.nInputId + k).empty())
                    anyEmpty = true;
            if (anyEmpty) {
                if (rule == 3)
                    return Fail(hDlg, n, n.nInputId);
                continue;
            }
            // Outside rule 3 a bad part is not refused here. CollectMiddleServerAnswers replaces
            // it and reports it when the rule is 1.
            if (rule != 3)
                continue;
            for (int k = 0; k < 7; k++) {
                if (!DateFieldActive(shown, k))
                    continue;
                WStr t = GetText(hDlg, n.nInputId + k);
                const Range &r = kDateRange[k];
                if ((int)t.size() < r.minLen || (int)t.size() > r.maxLen ||
                    !IsNumberText((LPCWSTR)t.c_str(), TRUE, r.minVal, r.maxVal))
                    return Fail(hDlg, n, n.nInputId + k);
            }
        }
    }
    return TRUE;
}

BOOL CheckMiddleServerLists(HWND hDlg, MSDLGCTX *c)
{
    // Only a list with rule 3 must have a selection; for other rules CollectMiddleServerAnswers
    // picks an entry itself.
    for (const MSNODE &n : c->nodes)
        if (n.nKind == 6 && n.nInputId && !Skipped(n.pItem) && n.pItem[CII_INPUT] == 3 &&
            SendDlgItemMessageW(hDlg, n.nInputId, CB_GETCURSEL, 0, 0) == CB_ERR)
            return Fail(hDlg, n, n.nInputId);
    return TRUE;
}

// Gathers the answers and, with bStore, writes them to the record. With bStore FALSE it runs the
// same tests and shows the same warnings but leaves the record as it is. It returns FALSE at the
// first item that fails.
BOOL CollectMiddleServerAnswers(HWND hDlg, MSDLGCTX *c, BOOL bStore)
{
    MSAUTHINPUT *in = &c->pOem->MSAuthInput;
    // The stored answers are read before any is replaced.
    MSAUTHINPUT old;
    memcpy(&old, in, sizeof old);
    if (bStore) {
        memcpy((BYTE *)in + kInInterim, c->pSet + CIX_INTERIM, 32);
        memset(in->szLanguage, 0, sizeof in->szLanguage);
        PdCopyText(in->szLanguage, 32, (const char *)c->pSet + CIX_LANGUAGE, 31);
        in->nSettingId = c->nSettingId;
        c->pOem->nUserType = IsDlgButtonChecked(hDlg, MSDLG_PUBLICUSER) == BST_CHECKED ? 0 : 1;
    }
    int i = 0;
    BOOL ok = TRUE;
    for (const MSNODE &n : c->nodes) {
        if (i >= 10)
            break;
        const BYTE *it = n.pItem;
        BYTE kind = it[CII_KIND], rule = it[CII_INPUT];
        BYTE *a = Answer(in, i++);
        // Looked up in the copy, because the slot in the record may already have been cleared or
        // given to another item.
        BYTE *prev = FindMiddleServerAnswer(it, &old);
        if (bStore) {
            memset(a, 0, kItemBytes);
            memcpy(a, it + CII_CTRLID, 32);
            a[31] = 0;
            a[32] = kind;
        }
        std::string value[7];
        bool have = true, failed = false;
        char num[32];
        switch (kind) {
        case 1:
        case 9:
        case 10:
            value[0] = n.nInputId ? Utf8(GetText(hDlg, n.nInputId)) : std::string();
            break;
        case 2: {
            WStr t = n.nInputId ? GetText(hDlg, n.nInputId) : WStr();
            // An empty number under a rule other than 3 falls back to the item's default. Rule 1
            // also marks it failed, so the default is not stored.
            if (t.empty() && rule != 3) {
                snprintf(num, sizeof num, "%ld", (long)AsLong(it + CII_K2_DEFAULT));
                value[0] = num;
                failed = rule == 1;
            } else {
                value[0] = Utf8(t);
            }
            break;
        }
        case 3:
            value[0] = IsDlgButtonChecked(hDlg, n.nInputId) == BST_CHECKED ? "1" : "0";
            break;
        case 4: {
            BYTE shown = it[CII_K4_SHOWN];
            if (bStore)
                a[kShown] = shown;
            for (int k = 0; k < 7; k++) {
                if (!DateFieldActive(shown, k))
                    continue;
                WStr t = GetText(hDlg, n.nInputId + k);
                const Range &r = kDateRange[k];
                // Rule 3 takes the text as typed, since CheckMiddleServerItems is where its range
                // is tested. Other rules keep the text only if it is in range.
                if (rule == 3 || ((int)t.size() >= r.minLen && (int)t.size() <= r.maxLen &&
                                  IsNumberText((LPCWSTR)t.c_str(), TRUE, r.minVal, r.maxVal))) {
                    value[k] = Utf8(t);
                } else {
                    // The replacement is sought in order: a typed number, except for the year,
                    // then the stored answer if it may be reused, then the item's default. The
                    // result is clamped, so a month typed as 13 becomes 12.
                    bool reuse = it[CII_K4_ANSWERFLAG] == 1 && c->bReuse && prev;
                    std::string stored = reuse ? ReadMiddleServerAnswer(c->hPrinter, prev, k) : std::string();
                    int v;
                    if (k > 0 && IsNumberText((LPCWSTR)t.c_str(), FALSE, 0, 0))
                        v = (int)WideNumber(t);
                    else if (!stored.empty())
                        v = atoi(stored.c_str());
                    else if (k == 0) {
                        SHORT y;
                        memcpy(&y, it + CII_K4_YEAR, 2);
                        v = y;
                    } else if (k < 5)
                        v = atoi((const char *)it + CII_K4_FIELDS + (k - 1) * 8);
                    else
                        v = atoi((const char *)it + (k == 5 ? CII_K4_ZONEH : CII_K4_ZONEM));
                    snprintf(num, sizeof num, "%d", Clamp(v, r));
                    value[k] = num;
                    if (rule == 1)
                        failed = true;
                }
                if (k == 6) {
                    snprintf(num, sizeof num, "%d", ZoneMinutes(atoi(value[6].c_str())));
                    value[6] = num;
                }
            }
            break;
        }
        case 5:
            value[0].assign((const char *)it + CII_K5_TEXT, PdTextLen((const char *)it + CII_K5_TEXT, 255));
            break;
        case 6: {
            LRESULT sel = n.nInputId ? SendDlgItemMessageW(hDlg, n.nInputId, CB_GETCURSEL, 0, 0) : CB_ERR;
            int count = it[CII_K6_COUNT] > CII_LIST_ENTRIES ? CII_LIST_ENTRIES : it[CII_K6_COUNT];
            const BYTE *pick = NULL;
            if (sel != CB_ERR) {
                LRESULT e = SendDlgItemMessageW(hDlg, n.nInputId, CB_GETITEMDATA, (WPARAM)sel, 0);
                // CB_GETITEMDATA returns -1 on an error, so the lower bound covers a failed call
                // as well as a bad index.
                if (e >= 0 && e < count)
                    pick = it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES;
            } else if (rule == 3) {
                // A compulsory list without a selection is not a failure here, as
                // CheckMiddleServerLists reports it. The value is just not stored.
                have = false;
            } else {
                // This compares all 32 bytes exactly, whereas ResetMiddleServerAnswers ignores
                // case. If nothing matches, the first entry is used.
                for (int e = 0; e < count && !pick; e++)
                    if (memcmp(it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES, it + CII_K6_DEFAULT, 32) == 0)
                        pick = it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES;
                if (!pick && count > 0)
                    pick = it + CII_K6_ENTRIES;
                failed = rule == 1;
            }
            if (pick)
                value[0].assign((const char *)pick, PdTextLen((const char *)pick, 31));
            break;
        }
        default:
            have = false;
            break;
        }
        if (failed) {
            ok = FALSE;
            // An item without an input control cannot take the focus, so it goes to the public
            // user button.
            Fail(hDlg, n, n.nInputId ? n.nInputId : MSDLG_PUBLICUSER);
            // The break skips the wipe at the end of the loop body, so the plain text is cleared
            // here first.
            for (std::string &v : value)
                Wipe(&v[0], v.size());
            break;
        }
        if (bStore && have) {
            // Parts the item does not show stay empty and are not stored. Their lengths remain 0
            // from the clearing above and read back as empty.
            if (kind == 4) {
                for (int k = 0; k < 7; k++)
                    if (!value[k].empty())
                        Store(c->hPrinter, a, kDate[k], value[k].c_str());
            } else {
                Store(c->hPrinter, a, FieldOf(kind, 0), value[0].c_str());
            }
        }
        for (std::string &v : value)
            Wipe(&v[0], v.size());
    }
    Wipe(&old, sizeof old);
    // The count is written even after a failure and includes the slot of the item that failed.
    if (bStore)
        in->nItemCount = (SHORT)i;
    return ok;
}

void ShowMiddleServerInputWarning(HWND hDlg, LPCWSTR pszLabel)
{
    WCHAR caption[290] = {}, row[290] = {}, text[600] = {};
    LoadMsgString(1, caption, 290);
    LoadMsgString(424, row, 290);
    // The loaded text goes in through "%s", so a percent sign in it is not taken as a format. A
    // row of 289 characters and Fail's label of up to 63 make 355 with the brackets and line
    // break, which fits the buffer.
    if (pszLabel)
        wsprintfW(text, WSTR("%s\n[%s]"), row, pszLabel);
    else
        wsprintfW(text, WSTR("%s"), row);
    MessageBoxW(hDlg, text, caption, MB_ICONWARNING);
}
