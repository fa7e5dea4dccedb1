// The MIB_ exports: each opens its own connection through the SNMP table
// (community "public"), asks with one binding per GetRequest and closes.
#include "pdbase.h"
#include "pdtext.h"
#include "pdmodule.h"
#include "iface/pddevdep_iface.h"
#include "mibquery.h"
#include "snmpfuncs.h"
#include "snmpber.h"
#include "zpd/zpdfile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A writable array and not a literal, because the open function takes a non-const string.
char kCommunity[] = "public";

/* ---- the tables ------------------------------------------------------------ */

#define ENT "1.3.6.1.4.1.52107"
// A string literal that the tables below extend by writing a suffix literal behind it; the
// compiler joins the two.
#define E ".1.3.6.1.4.1.52107.1.1.1.1.6"

// These rows ask for sysDescr.0, and the whole text must match with its case. The expected texts
// also serve as g_MibModelDescriptions, so an edit here changes both.
const MIBOPTROW kMachineRows[] = {
    {"OpMachine1", ".1.3.6.1.2.1.1.1", ".0", MIBCMP_STRING, "VARDEN TOLMIRA LX-C3520"},
    {"OpMachine2", ".1.3.6.1.2.1.1.1", ".0", MIBCMP_STRING, "VARDEN TOLMIRA LX-C4530"},
    {"OpMachine3", ".1.3.6.1.2.1.1.1", ".0", MIBCMP_STRING, "VARDEN TOLMIRA LX-C5540"},
    {"OpMachine4", ".1.3.6.1.2.1.1.1", ".0", MIBCMP_STRING, "VARDEN TOLMIRA LX-M4020"},
    {"OpMachine5", ".1.3.6.1.2.1.1.1", ".0", MIBCMP_STRING, "VARDEN TOLMIRA LX-M5030"},
};
// MEM(128) answers "128MB" when the device reports exactly 128; a number between the listed sizes
// matches no row and leaves the answer empty.
#define MEM(n) {#n "MB", ".1.3.6.1.2.1.25.2.3.1.5", ".1", MIBCMP_INTEGER, #n}
const MIBOPTROW kMemoryRows[] = {MEM(128), MEM(256), MEM(384), MEM(512), MEM(640), MEM(768), MEM(896), MEM(1024)};
#undef MEM
// The row matches when the storage entry with suffix s has the type identifier
// 1.3.6.1.2.1.25.2.1.5. Rows are tried from the top and the first match wins, so their order is
// part of the meaning.
#define CARD(v, s) {v, ".1.3.6.1.2.1.25.2.3.1.2", s, MIBCMP_OID, "1.3.6.1.2.1.25.2.1.5"}
const MIBOPTROW kCardRows[] = {CARD("EnaOpMemoryCard1COK", ".3"), CARD("EnaOpMemoryCard1COK", ".5"),
                               CARD("EnaOpMemoryCard1CNG", ".2"), CARD("EnaOpMemoryCard1CNG", ".4"),
                               CARD("EnaOpMemoryCard1", ".2"),    CARD("EnaOpMemoryCard1", ".3"),
                               {"DisOpMemoryCard1", "", "", MIBCMP_EXISTS, ""}};
#undef CARD
// The closing row with an empty identifier matches without a request. It is the answer when the
// rows above were asked and did not match.
const MIBOPTROW kHddRows[] = {{"EnaOpHDD", ".1.3.6.1.2.1.25.2.3.1.2", ".2", MIBCMP_OID, "1.3.6.1.2.1.25.2.1.4"},
                              {"DisOpHDD", "", "", MIBCMP_EXISTS, ""}};
// TRAY(2) asks for .1.3.6.1.2.1.43.8.2.1.2.1.2. If the device has that object the answer is
// "EnaOpInTray2", whatever its value; if not, "DisOpInTray2".
#define TRAY(n)                                                                                              \
    const MIBOPTROW kTray##n##Rows[] = {{"EnaOpInTray" #n, ".1.3.6.1.2.1.43.8.2.1.2", ".1." #n, MIBCMP_EXISTS, ""}, \
                                        {"DisOpInTray" #n, "", "", MIBCMP_EXISTS, ""}};
TRAY(2)
TRAY(3)
TRAY(4)
TRAY(5)
#undef TRAY
const MIBOPTROW kDuplexRows[] = {{"EnaOpDuplex", ".1.3.6.1.2.1.43.13.4.1.2", ".1.2", MIBCMP_EXISTS, ""},
                                 {"DisOpDuplex", "", "", MIBCMP_EXISTS, ""}};
const MIBOPTROW kOutTray1Rows[] = {{"EnaOpOutTray1", "." ENT ".1.1.1.5.6.3.1.5", ".1", MIBCMP_INTEGER, "11"},
                                   {"DisOpOutTray1", "", "", MIBCMP_EXISTS, ""}};
// This key and the next two have only the closing row, so they answer "not there" without asking
// the device.
const MIBOPTROW kOutTray2Rows[] = {{"DisOpOutTray2", "", "", MIBCMP_EXISTS, ""}};
const MIBOPTROW kOutTray3Rows[] = {{"DisOpOutTray3", "", "", MIBCMP_EXISTS, ""}};
const MIBOPTROW kOutTray4Rows[] = {{"DisOpOutTray4", "", "", MIBCMP_EXISTS, ""}};

// Takes the row count from the array itself, so rows can be added above without touching a number.
#define KEY(name, rows) {name, sizeof rows / sizeof rows[0], rows}
const MIBOPTKEY kOptionKeys[MIB_OPTION_KEYS] = {
    KEY("OpMachine", kMachineRows), KEY("OpMemory", kMemoryRows),   KEY("OpMemoryCard1", kCardRows),
    KEY("OpHDD", kHddRows),         KEY("OpInTray2", kTray2Rows),   KEY("OpInTray3", kTray3Rows),
    KEY("OpInTray4", kTray4Rows),   KEY("OpInTray5", kTray5Rows),   KEY("OpDuplex", kDuplexRows),
    KEY("OpOutTray1", kOutTray1Rows), KEY("OpOutTray2", kOutTray2Rows), KEY("OpOutTray3", kOutTray3Rows),
    KEY("OpOutTray4", kOutTray4Rows),
};
#undef KEY
const MIBOPTTABLE kOptionTable = {MIB_OPTION_KEYS, kOptionKeys};
const MIBOPTTABLE kModelCheckTable = {0, nullptr};

// Looked up by name in MIB_MrkSupRequest. Only the LEVEL and STATE rows lead to requests; their
// suffix is appended to both identifiers of kMrkSupInfo, so ".1.2" asks for the maximum and the
// level of the same supply.
MRKSUPITEM g_mrkSupItems[MIB_MRKSUP_ROWS] = {
    {"Consumable1", MRKSUP_NONE, 0, 0, "", 0},
    {"Consumable2", MRKSUP_LEVEL, 1, 0, ".1.1", 0xFFFF00},
    {"Consumable3", MRKSUP_LEVEL, 1, 0, ".1.2", 0xFF00FF},
    {"Consumable4", MRKSUP_LEVEL, 1, 0, ".1.3", 0x00FFFF},
    {"Consumable5", MRKSUP_LEVEL, 1, 0, ".1.4", 0x000000},
    {"Consumable6", MRKSUP_NA, 0, 0, "", 0},
    {"Consumable7", MRKSUP_NA, 1, 0, "", 0},
    {"Consumable8", MRKSUP_NA, 1, 0, "", 0},
    {"Consumable9", MRKSUP_NA, 1, 0, "", 0},
    {"Consumable10", MRKSUP_NA, 1, 0, "", 0},
    {"Consumable11", MRKSUP_STATE, 0, 1, ".1.8", 0},
    {"Consumable12", MRKSUP_NA, 0, 0, "", 0},
    {"", MRKSUP_END, 0, 0, "", 0},
};

const MIBMRKSUPINFO kMrkSupInfo = {".1.3.6.1.2.1.43.11.1.1.8", ".1.3.6.1.2.1.43.11.1.1.9"};
const char kOvlTypeOid[] = E ".12.1.1.2.1";
// The number before each list is how many of its rows FindCode searches, so it has to grow with
// the list.
const MIBOVLINFO kOvlInfo = {E ".12.1.1.3.1", E ".12.1.1.4.1", E ".12.1.1.5.1", 3,
                             {{"OvlForm_Memory", 3}, {"OvlForm_HDD", 4}, {"OvlForm_Flash", 5}}};
const MIBPROFINFO kProfInfo = {E ".13.1.1.3.1",
                               E ".13.1.1.4.1",
                               E ".13.1.1.5.1",
                               E ".13.1.1.2.1",
                               5,
                               {{"Prof_Memory", 3}, {"Prof_HDD", 4}, {"Prof_MemoryCard1", 5}, {"internalROM", 1},
                                {"internalHD", 2}},
                               E ".13.1.1.6.1",
                               2,
                               {{"Prof_RGB", 6}, {"Prof_CMYK", 10}}};
#undef E
#undef ENT

/* ---- one GET ---------------------------------------------------------------- */

// What a GET answered, read out of the binding before it is freed.
struct Answer {
    // Status and index are the device's own verdict. They can report an error although the request
    // itself succeeded, which is why the Readable tests go through Clean.
    LONG status = 0;
    LONG index = 0;
    BYTE type = ASN_NULL;
    // Copied from the value whatever its type, so it means something only when ReadableInteger is
    // true.
    LONG number = 0;
    // Stays empty unless ReadableText holds. The walks below rely on this: an error for a missing
    // index looks like an empty name and ends them.
    char text[256] = {};
    std::vector<UINT> ids;
    bool Clean() const { return status == 0 && index == 0; }
    bool ReadableInteger() const
    {
        return Clean() && (type == ASN_INTEGER || type == ASN_COUNTER32 || type == ASN_GAUGE32 ||
                           type == ASN_TIMETICKS || type == ASN_UINTEGER32);
    }
    bool ReadableText() const
    {
        return Clean() && (type == ASN_BITS || type == ASN_OCTETSTRING || type == ASN_SEQUENCE ||
                           type == ASN_IPADDRESS || type == ASN_OPAQUE);
    }
};

// One open connection, closed when the object goes out of scope, so every early return of the
// exports closes it too. Pass it by reference: a copy would close the same handle twice. The
// function table must be bound before one is made, which ReadyToAsk checks.
class Session {
public:
    // Opens a connection to the address; null handle when it fails (the
    // open's last error stays).
    Session(LPSTR pszAddress, INT nTimeOut, INT nRetries) : f_(*DDSnmpFuncs())
    {
        h_ = f_.pfnMgrOpen(pszAddress, kCommunity, nTimeOut, nRetries);
    }
    ~Session()
    {
        if (h_)
            f_.pfnMgrClose(h_);
    }
    bool Open() const { return h_ != nullptr; }

    // GET oid + suffix (cut to 255 characters).  FALSE when the request
    // could not be made or the request said FALSE.
    BOOL Get(LPCSTR pszOid, LPCSTR pszSuffix, Answer *pOut)
    {
        char text[256];
        snprintf(text, sizeof text, "%s%s", pszOid, pszSuffix ? pszSuffix : "");
        AsnObjectIdentifier parsed = {0, NULL};
        if (!f_.pfnMgrStrToOid(text, &parsed))
            return FALSE;
        SnmpVarBindList list = {NULL, 0};
        // Allocated with the SNMP functions' own allocator, because pfnVarBindListFree releases
        // the list and the identifier in it later.
        list.list = (SnmpVarBind *)f_.pfnMemAlloc(sizeof(SnmpVarBind));
        // The identifier is copied so that the binding owns its own numbers and parsed can be
        // freed at once. One of length zero takes the same way out as a failed allocation.
        UINT *ids = parsed.idLength ? (UINT *)f_.pfnMemAlloc(parsed.idLength * sizeof(UINT)) : NULL;
        if (!list.list || !ids) {
            f_.pfnMemFree(list.list);
            f_.pfnMemFree(ids);
            f_.pfnOidFree(&parsed);
            return FALSE;
        }
        memset(list.list, 0, sizeof(SnmpVarBind));
        memcpy(ids, parsed.ids, parsed.idLength * sizeof(UINT));
        list.list[0].name.ids = ids;
        list.list[0].name.idLength = parsed.idLength;
        // A GetRequest carries a null value; the reply puts the real one in its place.
        list.list[0].value.asnType = ASN_NULL;
        list.len = 1;
        f_.pfnOidFree(&parsed);
        AsnInteger status = 0, index = 0;
        BOOL ok = f_.pfnMgrRequest(h_, SNMP_PDU_GET, &list, &status, &index);
        if (ok && list.list && list.len >= 1) {
            const AsnAny &v = list.list[0].value;
            // Status, index and type go in before the text, since ReadableText judges by them.
            pOut->status = status;
            pOut->index = index;
            pOut->type = v.asnType;
            pOut->number = v.asnValue.number;
            if (pOut->ReadableText() && v.asnValue.string.stream) {
                // The reply's text comes with a length and no terminator. It is cut to 255 bytes,
                // which leaves room for the null in the 256 of Answer::text.
                UINT n = v.asnValue.string.length < 255 ? v.asnValue.string.length : 255;
                memcpy(pOut->text, v.asnValue.string.stream, n);
                pOut->text[n] = 0;
            }
            if (v.asnType == ASN_OBJECTIDENTIFIER && v.asnValue.object.ids)
                pOut->ids.assign(v.asnValue.object.ids, v.asnValue.object.ids + v.asnValue.object.idLength);
        } else if (ok) {
            // A success that brought no binding back counts as a failure, as pOut was not filled.
            ok = FALSE;
        }
        f_.pfnVarBindListFree(&list);
        return ok;
    }

private:
    const SNMPFUNCS &f_;
    LPVOID h_ = nullptr;
};

bool Bound() { return SnmpFuncsBound() != FALSE; }

// Every request's entry: the functions bound, and the caller's arguments
// there (ERROR_INVALID_PARAMETER when they are not).
bool ReadyToAsk(bool bArgs)
{
    // The binding is checked first. When it is missing this sets no error code of its own.
    if (!Bound())
        return false;
    if (!bArgs)
        SetLastError(ERROR_INVALID_PARAMETER);
    return bArgs;
}

// The numbers of an identifier text equal the identifier: one leading '.'
// allowed, nothing left over.
bool OidEquals(const std::vector<UINT> &ids, LPCSTR pszExpected)
{
    const char *p = pszExpected;
    if (*p == '.')
        p++;
    size_t i = 0;
    while (*p) {
        if (*p < '0' || *p > '9')
            return false;
        unsigned long long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + (unsigned)(*p - '0');
            // Identifier parts are 32 bits wide, so a larger number cannot match; stopping here
            // also keeps v from overflowing.
            if (v > 0xFFFFFFFFull)
                return false;
            p++;
        }
        if (i >= ids.size() || ids[i] != v)
            return false;
        i++;
        if (*p == '.') {
            p++;
            // A point must be followed by another number, so "1.3." is refused.
            if (!*p)
                return false;
        } else if (*p) {
            return false;
        }
    }
    return i == ids.size();
}

// The answer of one option key; empty when no row matches or a GET fails.
void AnswerOption(Session &s, const MIBOPTKEY &key, char (&out)[32])
{
    for (DWORD r = 0; r < key.nRows; r++) {
        const MIBOPTROW &row = key.pRows[r];
        bool match = false;
        // The closing row of a table: reached only if nothing above matched, and taken without a
        // request.
        if (!row.szOid[0]) {
            match = true;
        } else {
            if (!row.szSuffix[0])
                return;
            Answer a;
            // No reply at all ends the key with an empty answer. Going on would reach the closing
            // row and report an option as absent when the device was merely silent.
            if (!s.Get(row.szOid, row.szSuffix, &a))
                return;
            switch (row.nCompare) {
            // An error status from the device, such as an unknown object, makes this row fail, and
            // the next one is tried.
            case MIBCMP_EXISTS: match = a.status == 0; break;
            case MIBCMP_INTEGER: match = a.ReadableInteger() && a.number == ParseIntA(row.szExpected); break;
            case MIBCMP_STRING: match = a.ReadableText() && strcmp(a.text, row.szExpected) == 0; break;
            case MIBCMP_OID: match = a.Clean() && a.type == ASN_OBJECTIDENTIFIER && OidEquals(a.ids, row.szExpected); break;
            default: break;
            }
        }
        if (match) {
            PdCopyText(out, sizeof out, row.szValue, sizeof row.szValue);
            return;
        }
    }
}

// level x 100 / maximum, rounded to nearest with halves away from zero.
LONG PercentOf(LONG level, LONG maximum)
{
    long long num = (long long)level * 100;
    long long q = (llabs(num) * 2 + maximum) / (2LL * maximum);
    return (LONG)(num < 0 ? -q : q);
}

// One consumable; FALSE when it cannot be evaluated (the item then reads
// zeros).
BOOL EvaluateSupply(Session &s, const MRKSUPITEM &row, MRKSUPREQ *item)
{
    // NA rows report state 3 without any request, LEVEL rows state 1 with a percentage and a
    // colour, STATE rows state 2 with a code. The item is written only when the evaluation
    // succeeds.
    switch (row.nKind) {
    case MRKSUP_NA:
        item->nState = 3;
        return TRUE;
    case MRKSUP_LEVEL:
    case MRKSUP_STATE: {
        Answer maxA, levelA;
        // Asked for STATE rows too: they do not use the maximum, but an unreadable one still makes
        // the item fail.
        if (!s.Get(kMrkSupInfo.szMaxCapacityOid, row.szOidSuffix, &maxA) || !maxA.ReadableInteger())
            return FALSE;
        if (!s.Get(kMrkSupInfo.szLevelOid, row.szOidSuffix, &levelA) || !levelA.ReadableInteger())
            return FALSE;
        LONG maximum = maxA.number, level = levelA.number;
        if (row.nKind == MRKSUP_LEVEL) {
            LONG pct;
            if (maximum > 0) {
                pct = PercentOf(level, maximum);
                // A level outside the maximum is refused rather than clipped: -3 of 100 gives -3,
                // and 120 of 100 gives 120, and both fail.
                if (pct < 0 || pct > 100)
                    return FALSE;
            } else {
                // Without a positive maximum there is nothing to divide by, so the level only
                // decides between empty and full: 0 or less gives 0, 1 or more gives 100.
                pct = level < 1 ? 0 : 100;
            }
            item->nState = 1;
            item->nLevel = (DWORD)pct;
            item->crColor = row.crColor;
        } else {
            // bFlag chooses between two pairs of codes for levels 0 and 1: 4 and 3 when set, 1 and
            // 2 when not. Level -3 or anything from 2 up gives 5, other negative levels give 0.
            DWORD code;
            if (level == 0)
                code = row.bFlag ? 4 : 1;
            else if (level == 1)
                code = row.bFlag ? 3 : 2;
            else if (level == -3 || level >= 2)
                code = 5;
            else
                code = 0;
            item->nState = 2;
            item->nLevel = code;
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Answers the first row with the device's number, or null when the number is unknown or the reply
// was no clean integer; callers cannot tell these two apart.
const MIBCODEROW *FindCode(const MIBCODEROW *rows, DWORD n, const Answer &a)
{
    if (!a.ReadableInteger())
        return nullptr;
    for (DWORD i = 0; i < n; i++)
        if ((LONG)rows[i].nCode == a.number)
            return &rows[i];
    return nullptr;
}

// Opens a query session with the device (two seconds, three tries) and
// answers the items one by one; FALSE when the arguments or the session
// fail or an item's answer does.
template <class Item, class Answerer>
BOOL AnswerEachItem(char *pszAddress, UINT nCount, Item *pItems, Answerer answer)
{
    // The count is not checked: with 0 items the session is still opened, and the answer is TRUE
    // if that works.
    if (!ReadyToAsk(pszAddress && pItems))
        return FALSE;
    Session s(pszAddress, 2000, 3);
    if (!s.Open())
        return FALSE;
    // One session serves all the items. When one fails, those before it keep what was written to
    // them and those after it are left untouched.
    for (UINT i = 0; i < nCount; i++)
        if (!answer(s, pItems[i]))
            return FALSE;
    return TRUE;
}

}  // namespace

// Points at the expected texts of the option table, so there is one copy of each description. The
// size 5 follows the rows of kMachineRows.
const char *const g_MibModelDescriptions[5] = {kMachineRows[0].szExpected, kMachineRows[1].szExpected,
                                               kMachineRows[2].szExpected, kMachineRows[3].szExpected,
                                               kMachineRows[4].szExpected};

BOOL WINAPI MIB_IsAccessOK(char *pszAddress)
{
    // The one request here that also refuses an empty address.
    if (!ReadyToAsk(pszAddress && *pszAddress))
        return FALSE;
    // One second and one try instead of two and three, so a device that is off is noticed quickly.
    Session s(pszAddress, 1000, 1);
    if (!s.Open())
        return FALSE;
    Answer a;
    // Asks for sysObjectID. Any reply will do, even one with an error status, since only
    // reachability is in question.
    return s.Get(".1.3.6.1.2.1.1.2.0", "", &a);
}

BOOL WINAPI MIB_IsModelOK(void *pAny)
{
    if (!ReadyToAsk(pAny))
        return FALSE;
    return TRUE;
}

BOOL WINAPI MIB_OptionRequest(char *pszAddress, UINT nCount, OPTREQITEM *pItems)
{
    return AnswerEachItem(pszAddress, nCount, pItems, [](Session &s, OPTREQITEM &item) {
        // Cleared first, so an unknown keyword, a key without a match and a failed request all
        // leave an empty answer.
        memset(item.szAnswer, 0, sizeof item.szAnswer);
        CHAR name[32];
        PdCopyText(name, sizeof name, item.szKeyword, sizeof item.szKeyword);
        for (const MIBOPTKEY &key : kOptionKeys)
            if (PdNameEqualI(key.szKey, name)) {
                AnswerOption(s, key, item.szAnswer);
                break;
            }
        // One item's failure does not stop the others; the call itself fails only over its
        // arguments or the session.
        return TRUE;
    });
}

BOOL WINAPI MIB_MrkSupRequest(char *pszAddress, UINT nCount, MRKSUPREQ *pItems)
{
    return AnswerEachItem(pszAddress, nCount, pItems, [](Session &s, MRKSUPREQ &item) {
        item.nState = item.nLevel = 0;
        item.crColor = 0;
        CHAR name[32];
        PdCopyText(name, sizeof name, item.szName, sizeof item.szName);
        const MRKSUPITEM *row = nullptr;
        for (const MRKSUPITEM &r : g_mrkSupItems)
            if (PdNameEqualI(r.szName, name)) {
                row = &r;
                break;
            }
        // An unknown name ends the whole call with FALSE, while a known supply that cannot be
        // evaluated only reads zeros and the loop goes on.
        if (!row)
            return FALSE;
        if (row->nKind != MRKSUP_NONE && !EvaluateSupply(s, *row, &item))
            item.nState = item.nLevel = item.crColor = 0;
        return TRUE;
    });
}

OVERLAYINFO *WINAPI MIB_OverlayRequest(char *pszAddress, INT nKind)
{
    if (!ReadyToAsk(pszAddress))
        return NULL;
    Session s(pszAddress, 2000, 3);
    if (!s.Open())
        return NULL;
    // Checked after the session is open; its destructor closes the connection on this return.
    if (nKind != 0 && nKind != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    std::vector<OVERLAYENTRY> entries;
    // Walks the table by index from 1 and stops at the first one without a readable name, so forms
    // behind a gap are not found. Any request without a reply gives up the whole list.
    for (int i = 1; i <= MIB_WALK_LAST_INDEX; i++) {
        char index[16];
        snprintf(index, sizeof index, ".%d", i);
        Answer name, type;
        if (!s.Get(kOvlInfo.szNameOid, index, &name))
            return NULL;
        if (!name.text[0])
            break;
        if (!s.Get(kOvlTypeOid, index, &type))
            return NULL;
        // Kind 0 wants forms of type 1, kind 1 those of type 2. The test comes before the comment
        // and location requests, which saves two round trips for each form passed over.
        if (!type.ReadableInteger() || type.number != (nKind == 0 ? 1 : 2))
            continue;
        Answer comment, location;
        if (!s.Get(kOvlInfo.szCommentOid, index, &comment) || !s.Get(kOvlInfo.szLocationOid, index, &location))
            return NULL;
        // The form's place as the device reports it; a place of no known
        // code counts as the hard disk.
        const MIBCODEROW *where = FindCode(kOvlInfo.Locations, kOvlInfo.nLocations, location);
        OVERLAYENTRY e = {};
        PdCopyText(e.szComment, sizeof e.szComment, comment.text, sizeof comment.text);
        PdCopyText(e.szName, sizeof e.szName, name.text, sizeof name.text);
        PdCopyText(e.szLocation, sizeof e.szLocation, where ? where->szName : "OvlForm_HDD");
        entries.push_back(e);
    }
    // Header and entries share one block, so MIB_FreeOverlayInfo releases everything with one
    // LocalFree and pEntries must never be freed by itself. No forms still gives a block, with
    // count 0; NULL means failure.
    SIZE_T cb = sizeof(OVERLAYINFO) + entries.size() * sizeof(OVERLAYENTRY);
    OVERLAYINFO *info = (OVERLAYINFO *)LocalAlloc(LPTR, cb);
    if (!info)
        return NULL;
    info->nCount = (DWORD)entries.size();
    info->pEntries = (OVERLAYENTRY *)(info + 1);
    if (!entries.empty())
        memcpy(info->pEntries, entries.data(), entries.size() * sizeof(OVERLAYENTRY));
    return info;
}

void WINAPI MIB_FreeOverlayInfo(OVERLAYINFO *pInfo)
{
    if (pInfo)
        LocalFree(pInfo);
}

PROFILEINFO *WINAPI MIB_ProfileRequest(char *pszAddress)
{
    if (!ReadyToAsk(pszAddress))
        return NULL;
    Session s(pszAddress, 2000, 3);
    if (!s.Open())
        return NULL;
    const PFEATURESET fs = PdModule()->Model.pFeatureSet;
    // Without a feature set this is false, and profiles of class 4 are left out below.
    const bool deviceLink = fs && fs->caps.bUseDeviceLinkProfile != 0;
    // The profile classes each of the three lists accepts. Class 3 goes into lists 2 and 3,
    // classes 1 and 2 into list 1 only, and class 4 into lists 1 and 2.
    static const LONG kSet1[] = {1, 2, 4}, kSet2[] = {3, 4}, kSet3[] = {3};
    const struct {
        const LONG *values;
        int n;
    } sets[3] = {{kSet1, 3}, {kSet2, 2}, {kSet3, 1}};
    std::vector<PROFILEENTRY> lists[3];
    for (int i = 1; i <= MIB_WALK_LAST_INDEX; i++) {
        char index[16];
        snprintf(index, sizeof index, ".%d", i);
        Answer key;
        if (!s.Get(kProfInfo.szKeyOid, index, &key))
            return NULL;
        if (!key.text[0])
            break;
        bool marked[3] = {};
        bool any = false;
        // Marks the lists that take this profile. The class is requested again for each
        // comparison, so class 3 costs three requests for the first list and one for each of the
        // others.
        for (int k = 0; k < 3; k++)
            for (int v = 0; v < sets[k].n; v++) {
                Answer cls;
                if (!s.Get(kProfInfo.szClassOid, index, &cls))
                    return NULL;
                if (cls.ReadableInteger() && cls.number == sets[k].values[v]) {
                    marked[k] = any = true;
                    break;
                }
            }
        if (!any)
            continue;
        Answer name, location, space;
        if (!s.Get(kProfInfo.szNameOid, index, &name) || !s.Get(kProfInfo.szLocationOid, index, &location))
            return NULL;
        const MIBCODEROW *where = FindCode(kProfInfo.Locations, kProfInfo.nLocations, location);
        if (!s.Get(kProfInfo.szColorSpaceOid, index, &space))
            return NULL;
        const MIBCODEROW *cs = FindCode(kProfInfo.ColorSpaces, kProfInfo.nColorSpaces, space);
        // Class 4 has been marked above like the others; it is dropped here when the model does
        // not use device link profiles.
        if (!deviceLink) {
            Answer cls;
            if (!s.Get(kProfInfo.szClassOid, index, &cls))
                return NULL;
            if (cls.ReadableInteger() && cls.number == 4)
                continue;
        }
        // A place or colour space of unknown code drops the profile; the overlay walk, by
        // contrast, falls back to a default place.
        if (!where || !cs)
            continue;
        PROFILEENTRY e = {};
        PdCopyText(e.szName, sizeof e.szName, name.text, sizeof name.text);
        PdCopyText(e.szKey, sizeof e.szKey, key.text, sizeof key.text);
        PdCopyText(e.szLocation, sizeof e.szLocation, where->szName);
        e.nColorSpace = (INT)cs->nCode;
        for (int k = 0; k < 3; k++)
            if (marked[k])
                lists[k].push_back(e);
    }
    // A profile marked for two lists is stored twice, so the total can exceed the number of
    // profiles on the device.
    size_t total = lists[0].size() + lists[1].size() + lists[2].size();
    PROFILEINFO *info = (PROFILEINFO *)LocalAlloc(LPTR, sizeof(PROFILEINFO) + total * sizeof(PROFILEENTRY));
    if (!info)
        return NULL;
    // The lists lie one behind the other after the header. With sizes 2, 0 and 1, the pointers
    // stand at entries 0, 2 and 2: an empty list shares its address with the next, so only the
    // counts tell where each ends.
    PROFILEENTRY *at = (PROFILEENTRY *)(info + 1);
    DWORD *counts[3] = {&info->nCount1, &info->nCount2, &info->nCount3};
    PROFILEENTRY **ptrs[3] = {&info->pList1, &info->pList2, &info->pList3};
    for (int k = 0; k < 3; k++) {
        *counts[k] = (DWORD)lists[k].size();
        *ptrs[k] = at;
        if (!lists[k].empty())
            memcpy(at, lists[k].data(), lists[k].size() * sizeof(PROFILEENTRY));
        at += lists[k].size();
    }
    return info;
}

void WINAPI MIB_FreeProfileInfo(PROFILEINFO *pInfo)
{
    // Frees the three lists along with the header, as they are one block.
    if (pInfo)
        LocalFree(pInfo);
}

// Hands out the live table and not a copy: what a caller changes in it is used by the next
// MIB_MrkSupRequest. Its last row has the kind MRKSUP_END.
MRKSUPITEM *WINAPI GET_MrkSupItemList(void) { return g_mrkSupItems; }

// This and the exports below answer addresses of constant tables with the const cast away. They
// belong to the module, so callers must neither write to them nor free them.
void *WINAPI MIB_ModelCheckInfo(void) { return (void *)&kModelCheckTable; }
void *WINAPI MIB_OptionReqInfo(void) { return (void *)&kOptionTable; }
void *WINAPI MIB_MrkSupReqInfo(void) { return (void *)&kMrkSupInfo; }
void *WINAPI MIB_OvlReqInfo(void) { return (void *)&kOvlInfo; }
void *WINAPI MIB_CMProfReqInfo(void) { return (void *)&kProfInfo; }
