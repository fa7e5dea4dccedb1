// Tokens and SIDs of the stand-in platform: one configured user, a process
// token and (when a test says so) a thread token of that user; a thread that
// impersonates a token's user gets a thread token of that user instead.
#include <windows.h>
#include "pdplat/testapi_spool.h"
#include "advinternal.h"
#include "../kernel32/kinternal.h"

#include <mutex>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

const char kDefaultSid[] = "S-1-5-21-1000-2000-3000-1001";

// What the tokens are made from, guarded by mu. sid and sidText are two forms of the same SID and
// must change together.
struct Security {
    std::mutex mu;
    std::u16string sidText;
    std::vector<BYTE> sid;
    std::u16string userName = u"pduser";
    // Whether OpenThreadToken succeeds for a thread that does not impersonate anyone.
    bool threadToken = false;
    bool processTokenFails = false;
};

bool ParseSid(const std::u16string &text, std::vector<BYTE> &out);

// The user the calling thread impersonates (ImpersonateLoggedOnUser until
// RevertToSelf); empty while it acts as the process.
thread_local std::vector<BYTE> t_impersonated;

// The initializer runs once, even when several threads arrive together, and fills both forms of
// the default SID before anyone sees the object.
Security &Sec()
{
    static Security *s = [] {
        Security *n = new Security();  // lives to the end of the process
        n->sidText = pdk::FromUtf8(kDefaultSid);
        ParseSid(n->sidText, n->sid);
        return n;
    }();
    return *s;
}

// Holds its own copy of the SID, so a later PdSetUserSid does not change tokens that are already
// open.
struct Token {
    std::vector<BYTE> sid;
};

// The clean-up function named in kTokenKind; the counterpart of the new in NewToken.
void CloseToken(void *object)
{
    delete static_cast<Token *>(object);
}

const pdk::HandleKind kTokenKind = {"token", &CloseToken};

// Reads a decimal number, or a hexadecimal one after 0x, and leaves pos on the first character
// that does not belong to it. "21-1000" gives 21 with pos on the dash. No digits at all, as in a
// bare "0x", is a failure.
bool ParseNumber(const std::u16string &text, size_t &pos, ULONGLONG &value)
{
    size_t start = pos;
    value = 0;
    bool hex = false;
    if (pos + 1 < text.size() && text[pos] == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        hex = true;
        pos += 2;
        start = pos;
    }
    while (pos < text.size()) {
        char16_t c = text[pos];
        unsigned d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else break;
        value = value * (hex ? 16 : 10) + d;
        // The limit is 48 bits, the width of a SID's authority. Testing after each digit also
        // keeps the 64-bit value from overflowing.
        if (value > 0xFFFFFFFFFFFFULL) return false;
        ++pos;
    }
    return pos > start;
}

// "S-1-<authority>-<sub>..." to the SID's bytes.
bool ParseSid(const std::u16string &text, std::vector<BYTE> &out)
{
    if (text.size() < 4 || (text[0] != u'S' && text[0] != u's') || text[1] != u'-') return false;
    size_t pos = 2;
    ULONGLONG revision, authority;
    if (!ParseNumber(text, pos, revision) || revision != SID_REVISION) return false;
    if (pos >= text.size() || text[pos] != u'-') return false;
    ++pos;
    if (!ParseNumber(text, pos, authority)) return false;
    std::vector<DWORD> subs;
    // The loop may run zero times, so "S-1-5" is accepted. A trailing dash fails, because a number
    // must follow it.
    while (pos < text.size()) {
        if (text[pos] != u'-') return false;
        ++pos;
        ULONGLONG sub;
        if (!ParseNumber(text, pos, sub) || sub > 0xFFFFFFFFULL) return false;
        subs.push_back((DWORD)sub);
    }
    if (subs.size() > SID_MAX_SUB_AUTHORITIES) return false;
    // 8 bytes of header and 4 for each sub-authority: the default SID has five of them and takes
    // 28 bytes.
    out.assign(8 + 4 * subs.size(), 0);
    out[0] = SID_REVISION;
    out[1] = (BYTE)subs.size();
    // The authority is stored with its highest byte first, so 5 becomes 0 0 0 0 0 5. The
    // sub-authorities below are copied in the machine's own byte order.
    for (int i = 0; i < 6; ++i) out[2 + i] = (BYTE)(authority >> (8 * (5 - i)));
    for (size_t i = 0; i < subs.size(); ++i) memcpy(&out[8 + 4 * i], &subs[i], 4);
    return true;
}

// Looks at the first two bytes only, revision and count. The caller answers for the memory behind
// them.
bool ValidSid(const void *p)
{
    const BYTE *b = static_cast<const BYTE *>(p);
    return b && b[0] == SID_REVISION && b[1] <= SID_MAX_SUB_AUTHORITIES;
}

// Reads the count byte unchecked, so ValidSid must have accepted the pointer first.
DWORD SidLength(const void *p)
{
    return 8 + 4 * (DWORD) static_cast<const BYTE *>(p)[1];
}

std::u16string SidToText(const BYTE *b)
{
    char buf[32];
    std::string s = "S-1-";
    // An authority that fits 32 bits is written in decimal, a larger one as twelve hexadecimal
    // digits. ParseNumber reads both forms.
    if (b[2] == 0 && b[3] == 0) {
        DWORD a = ((DWORD)b[4] << 24) | ((DWORD)b[5] << 16) | ((DWORD)b[6] << 8) | b[7];
        snprintf(buf, sizeof buf, "%u", a);
    } else {
        snprintf(buf, sizeof buf, "0x%02x%02x%02x%02x%02x%02x", b[2], b[3], b[4], b[5], b[6], b[7]);
    }
    s += buf;
    for (BYTE i = 0; i < b[1]; ++i) {
        DWORD sub;
        memcpy(&sub, b + 8 + 4 * i, 4);
        snprintf(buf, sizeof buf, "-%u", sub);
        s += buf;
    }
    return pdk::FromUtf8(s);
}

// A new token of the user sid, or of the configured user when sid is null.
BOOL NewToken(PHANDLE TokenHandle, const std::vector<BYTE> *sid = nullptr)
{
    // Takes the security lock itself when sid is null, so it must not be called with that lock
    // held.
    Token *t = new Token();
    if (sid) {
        t->sid = *sid;
    } else {
        Security &s = Sec();
        std::lock_guard<std::mutex> lock(s.mu);
        t->sid = s.sid;
    }
    // Once the handle exists, the token belongs to it. Without a handle it must be deleted here.
    HANDLE h = pdk::HandleAdd(&kTokenKind, t);
    if (!h) {
        delete t;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *TokenHandle = h;
    return TRUE;
}

// Opens a new token unless refusal, asked under the lock, names an error.
template <typename Refusal>
BOOL OpenToken(PHANDLE TokenHandle, Refusal refusal)
{
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *TokenHandle = NULL;
    {
        // The block ends the lock before NewToken runs, which locks the same mutex again.
        Security &s = Sec();
        std::lock_guard<std::mutex> lock(s.mu);
        DWORD err = refusal(s);
        if (err != NO_ERROR) {
            SetLastError(err);
            return FALSE;
        }
    }
    return NewToken(TokenHandle);
}

}  // namespace

namespace pdadv {

std::u16string CurrentUserSid()
{
    Security &s = Sec();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.sidText;
}

std::u16string CurrentUserName()
{
    Security &s = Sec();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.userName;
}

}  // namespace pdadv

PDAPI BOOL PdSetUserSid(const char *stringSid, LPCWSTR userName)
{
    Security &s = Sec();
    // Parsed before the lock is taken and before anything is changed: with a bad SID the user name
    // stays as it was too. A null argument leaves its part alone.
    std::vector<BYTE> sid;
    std::u16string text;
    if (stringSid) {
        text = pdk::FromUtf8(stringSid);
        if (!ParseSid(text, sid)) return FALSE;
    }
    std::lock_guard<std::mutex> lock(s.mu);
    if (stringSid) {
        s.sid = sid;
        // Built from the bytes, not kept as typed, so different spellings of one SID lead to one
        // text: "s-0x1-5-32" becomes "S-1-5-32". CurrentUserKey uses this text as a key name.
        s.sidText = SidToText(sid.data());
    }
    if (userName) s.userName = userName;
    return TRUE;
}

PDAPI void PdSetThreadToken(BOOL has)
{
    Security &s = Sec();
    std::lock_guard<std::mutex> lock(s.mu);
    s.threadToken = has != FALSE;
}

PDAPI void PdSetProcessTokenFails(BOOL fails)
{
    Security &s = Sec();
    std::lock_guard<std::mutex> lock(s.mu);
    s.processTokenFails = fails != FALSE;
}

PDAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle)
{
    (void)ProcessHandle;
    (void)DesiredAccess;
    return OpenToken(TokenHandle, [](const Security &s) -> DWORD {
        return s.processTokenFails ? ERROR_ACCESS_DENIED : NO_ERROR;
    });
}

PDAPI BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL OpenAsSelf, PHANDLE TokenHandle)
{
    (void)ThreadHandle;
    (void)DesiredAccess;
    (void)OpenAsSelf;
    // Impersonation comes first: such a thread gets a token of the impersonated user whatever
    // PdSetThreadToken says.
    if (!t_impersonated.empty()) {
        if (!TokenHandle) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return NewToken(TokenHandle, &t_impersonated);
    }
    return OpenToken(TokenHandle, [](const Security &s) -> DWORD {
        return s.threadToken ? NO_ERROR : ERROR_NO_TOKEN;
    });
}

PDAPI BOOL WINAPI ImpersonateLoggedOnUser(HANDLE hToken)
{
    Token *t = static_cast<Token *>(pdk::HandleGet(hToken, &kTokenKind));
    if (!t) return FALSE;  // ERROR_INVALID_HANDLE set
    // Copies the SID, so hToken may be closed while the impersonation lasts. A second call
    // replaces the first, and one RevertToSelf ends it, without nesting.
    t_impersonated = t->sid;
    return TRUE;
}

PDAPI BOOL WINAPI RevertToSelf(void)
{
    t_impersonated.clear();
    return TRUE;
}

PDAPI HANDLE PdCreateUserToken(const char *stringSid)
{
    std::vector<BYTE> sid;
    if (!stringSid || !ParseSid(pdk::FromUtf8(stringSid), sid)) {
        SetLastError(ERROR_INVALID_SID);
        return NULL;
    }
    HANDLE h = NULL;
    // The token is for the SID given here; the configured user does not change.
    return NewToken(&h, &sid) ? h : NULL;
}

PDAPI BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                      LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength)
{
    Token *t = static_cast<Token *>(pdk::HandleGet(TokenHandle, &kTokenKind));
    if (!t) return FALSE;  // ERROR_INVALID_HANDLE set
    if (TokenInformationClass != TokenUser) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ReturnLength) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    // The structure and the SID it points to share one buffer. With a 16-byte TOKEN_USER and the
    // 28-byte default SID, 44 bytes are needed. The size is reported before the buffer is checked,
    // so a first call with no buffer can ask for it.
    DWORD need = (DWORD)(sizeof(TOKEN_USER) + t->sid.size());
    *ReturnLength = need;
    if (!TokenInformation || TokenInformationLength < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE *p = static_cast<BYTE *>(TokenInformation);
    TOKEN_USER *tu = static_cast<TOKEN_USER *>(TokenInformation);
    memcpy(p + sizeof(TOKEN_USER), t->sid.data(), t->sid.size());
    // Points into the caller's own buffer, so the result is no longer valid if its bytes are moved
    // elsewhere.
    tu->User.Sid = p + sizeof(TOKEN_USER);
    tu->User.Attributes = 0;
    return TRUE;
}

PDAPI BOOL WINAPI IsValidSid(PSID pSid)
{
    return ValidSid(pSid) ? TRUE : FALSE;
}

PDAPI DWORD WINAPI GetLengthSid(PSID pSid)
{
    return ValidSid(pSid) ? SidLength(pSid) : 0;
}

PDAPI PSID_IDENTIFIER_AUTHORITY WINAPI GetSidIdentifierAuthority(PSID pSid)
{
    // The returned pointer cannot signal an error, so the last error is cleared. The authority
    // starts after the revision and count bytes.
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<PSID_IDENTIFIER_AUTHORITY>(static_cast<BYTE *>(pSid) + 2);
}

PDAPI PUCHAR WINAPI GetSidSubAuthorityCount(PSID pSid)
{
    SetLastError(ERROR_SUCCESS);
    return static_cast<BYTE *>(pSid) + 1;
}

PDAPI PDWORD WINAPI GetSidSubAuthority(PSID pSid, DWORD nSubAuthority)
{
    SetLastError(ERROR_SUCCESS);
    // Number n lies at 8 + 4n: the third one, index 2, is at byte 16. The caller must keep the
    // index below the count.
    return reinterpret_cast<PDWORD>(static_cast<BYTE *>(pSid) + 8 + 4 * (size_t)nSubAuthority);
}

PDAPI BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2)
{
    if (!ValidSid(pSid1) || !ValidSid(pSid2)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // Cleared so that FALSE for two different SIDs can be told from FALSE for an invalid one.
    SetLastError(ERROR_SUCCESS);
    DWORD n = SidLength(pSid1);
    return n == SidLength(pSid2) && memcmp(pSid1, pSid2, n) == 0;
}

PDAPI BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR *StringSid)
{
    if (!Sid || !StringSid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidSid(Sid)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    std::u16string text = SidToText(static_cast<const BYTE *>(Sid));
    // The caller owns the text and frees it with LocalFree.
    LPWSTR out = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *StringSid = out;
    return TRUE;
}

PDAPI BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID *Sid)
{
    if (!StringSid || !Sid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<BYTE> bytes;
    if (!ParseSid(pdk::WStr(StringSid), bytes)) {
        SetLastError(ERROR_INVALID_SID);
        return FALSE;
    }
    // Owned by the caller in the same way, to be freed with LocalFree.
    void *out = LocalAlloc(LMEM_FIXED, bytes.size());
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    memcpy(out, bytes.data(), bytes.size());
    *Sid = out;
    return TRUE;
}

PDAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer)
{
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = pdadv::CurrentUserName();
    // Counts characters with the terminator, 7 for "pduser". This number is reported on success as
    // well as when the buffer is too small.
    DWORD need = (DWORD)name.size() + 1;
    if (!lpBuffer || *pcbBuffer < need) {
        *pcbBuffer = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(lpBuffer, name.c_str(), need * sizeof(WCHAR));
    *pcbBuffer = need;
    return TRUE;
}
