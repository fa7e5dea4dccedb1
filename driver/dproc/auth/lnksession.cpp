// The device-link connection: the library's binding, opening a connection,
// the login attempts and the end of the connection.
#include "pdbase.h"
#include "auth/lnkapi.h"
#include "stores/lnkcache.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "cipher/uicipher.h"
#include "feature/featureset.h"
#include "model/helpers.h"
#include "pageframe/uihelpers.h"
#include "iface/pduiproc_iface.h"

#include <mutex>
#include <string.h>

namespace {

// The one table of the library's functions: bound by the first connection
// and kept while any is open, so that jobs that log in at once on several
// threads share one load and none frees the table under another.
LnkApi g_lapi;
// Guards binding, clearing and the count. Calls through the table do not take it; they rely on
// their connection holding a load.
std::mutex g_lapiLock;
// Loads not yet given back; the table stays bound while this is above 0.
int g_lapiUsers;

void Wipe(void *p, size_t cb)
{
    volatile BYTE *q = (volatile BYTE *)p;
    while (cb--)
        *q++ = 0;
}

// Record fields are read by byte offset through memcpy, which needs no alignment and breaks no
// aliasing rule.
template <class T> T Get(const BYTE *s, size_t at)
{
    T v;
    memcpy(&v, s + at, sizeof v);
    return v;
}
// Callers name T explicitly because it fixes how many bytes are written: Put<LONG> at 800 ends at
// 803, short of the text pointer at 808.
template <class T> void Put(BYTE *s, size_t at, T v) { memcpy(s + at, &v, sizeof v); }

// The record's own error-text block: allocated with the record.
CHAR *ErrText(BYTE *s) { return Get<CHAR *>(s, LAPIS_ERRTEXT); }

// Keeps the result of the last call and its error word (result 4 only; an
// empty text otherwise).  The word is copied, at most 259 bytes of it.
void StoreResult(BYTE *s, LONG result)
{
    Put<LONG>(s, LAPIS_RESULT, result);
    CHAR *text = ErrText(s);
    if (!text)
        return;
    // Cleared first, so the word of an earlier failure does not survive a later success.
    memset(text, 0, LAPI_ERRTEXT_BYTES);
    if (result == LAPI_FAIL_TEXT && g_lapi.LAPIGetErrorDetail) {
        LPCSTR word = g_lapi.LAPIGetErrorDetail(Get<void *>(s, LAPIS_ACCESS));
        if (word)
            PdCopyText(text, LAPI_ERRTEXT_BYTES, word, LAPI_ERRTEXT_BYTES - 1);
    }
}

// A text field of the capability block compared whole (with its terminator)
// and without reading past the field.
BOOL FieldIs(const BYTE *s, size_t at, size_t end, const char *want)
{
    // Counting the terminator makes the match exact: "None" compares five bytes, so a longer word
    // starting with "None" fails.
    size_t n = strlen(want) + 1;
    return n <= end - at && memcmp(s + at, want, n) == 0;
}

// Allocates the record and its error text together or not at all. The zero fill matters:
// LAPI_Cleanup takes a null handle or module as a step that was not reached. Release it only
// through LAPI_Cleanup.
BYTE *NewSession(void)
{
    BYTE *s = (BYTE *)LocalAlloc(LPTR, LAPISESSION_BYTES);
    if (!s)
        return NULL;
    CHAR *text = (CHAR *)LocalAlloc(LPTR, LAPI_ERRTEXT_BYTES);
    if (!text) {
        LocalFree(s);
        return NULL;
    }
    Put<CHAR *>(s, LAPIS_ERRTEXT, text);
    return s;
}

// ANSI text to UTF-8 through UTF-16 on the stack, wiped afterwards.
void AnsiToUtf8(LPCSTR pszAnsi, CHAR *pszOut, int cbOut)
{
    memset(pszOut, 0, (size_t)cbOut);
    WCHAR wide[260] = {};
    int nw = MultiByteToWideChar(CP_ACP, 0, pszAnsi, -1, wide, 259);
    // A text that does not fit is dropped as a whole; a failed conversion may have left part of it
    // in the buffer.
    if (nw > 0 && !WideCharToMultiByte(CP_UTF8, 0, wide, -1, pszOut, cbOut - 1, NULL, NULL))
        memset(pszOut, 0, (size_t)cbOut);
    pszOut[cbOut - 1] = 0;
    Wipe(wide, sizeof wide);
}

// The five texts of a login, in clear only for the connection's call.
struct Credentials {
    // Each buffer is three times its source field, since a UTF-16 unit takes at most three UTF-8
    // bytes. A password of 80 units needs up to 240 bytes plus the terminator, within 243.
    CHAR user[243];
    CHAR userPass[243];
    CHAR dept[27];
    CHAR deptPass[219];
    Credentials()
    {
        memset(user, 0, sizeof user);
        memset(userPass, 0, sizeof userPass);
        memset(dept, 0, sizeof dept);
        memset(deptPass, 0, sizeof deptPass);
    }
    // Runs on every return of the connecting functions, so no exit path has to clear the texts
    // itself.
    ~Credentials()
    {
        Wipe(user, sizeof user);
        Wipe(userPass, sizeof userPass);
        Wipe(dept, sizeof dept);
        Wipe(deptPass, sizeof deptPass);
    }
};

// Fills c from the private DEVMODE. Fields are copied to locals and terminated there, because the
// stored ones may be full to the last byte. A password that cannot be deciphered becomes an empty
// text and the login goes on with it.
void PrepareCredentials(HANDLE hPrinter, const OEMDEV *pOem, Credentials *c)
{
    CHAR ansi[243];
    WCHAR name[81];
    memcpy(name, pOem->szUserName, sizeof name);
    name[80] = 0;
    memset(ansi, 0, sizeof ansi);
    // The name passes through the ANSI code page before UTF-8, so characters outside that code
    // page do not survive unchanged.
    if (!WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, (int)sizeof ansi - 1, NULL, NULL))
        ansi[0] = 0;
    AnsiToUtf8(ansi, c->user, sizeof c->user);

    BYTE pass[81];
    memcpy(pass, pOem->byUserPass, sizeof pass);
    DWORD cb = (DWORD)(pOem->nUserPassLen > 0 ? pOem->nUserPassLen : 0);
    // A negative stored length was taken as 0 above; one over 81 would run past pass and is
    // refused before deciphering.
    if (cb > sizeof pass || !DecryptUIString(hPrinter, pass, cb, sizeof pass))
        memset(pass, 0, sizeof pass);
    pass[80] = 0;
    AnsiToUtf8((LPCSTR)pass, c->userPass, sizeof c->userPass);
    Wipe(pass, sizeof pass);

    CHAR dept[9];
    memcpy(dept, pOem->szDepartmentName, sizeof dept);
    dept[8] = 0;
    AnsiToUtf8(dept, c->dept, sizeof c->dept);

    BYTE dpass[73];
    memcpy(dpass, pOem->byDepartmentPass, sizeof dpass);
    cb = (DWORD)(pOem->nDepartmentPassLen > 0 ? pOem->nDepartmentPassLen : 0);
    if (cb > sizeof dpass || !DecryptUIString(hPrinter, dpass, cb, sizeof dpass))
        memset(dpass, 0, sizeof dpass);
    dpass[72] = 0;
    AnsiToUtf8((LPCSTR)dpass, c->deptPass, sizeof c->deptPass);
    Wipe(dpass, sizeof dpass);
    Wipe(ansi, sizeof ansi);
}

// The middle-server language text of the answers (at most 31 characters).
void AnswerLanguage(const MSAUTHINPUT *pIn, CHAR out[32])
{
    memset(out, 0, 32);
    PdCopyText(out, 32, pIn->szLanguage, 31);
}

}  // namespace

// The spelling here is what the library receives, while the search ignores case. The list must
// fill all MS_LANGUAGE_CODES entries: a shorter one would leave null pointers that the search
// passes to strlen.
const char *const g_MsLanguageCodes[MS_LANGUAGE_CODES] = {
    "Ja", "En", "De", "Fr", "It", "Nl", "Es", "Da", "Cs", "Pt", "Sv", "No", "Fi", "Hu", "El", "Tr", "Zh_Tw",
    "Zh_Cn", "Ko", "Ru", "Hr", "Uk", "Ro", "Sl", "Ar", "Th", "Ms", "Pl",
    "aa", "ab", "af", "am", "as", "ay", "az", "ba", "be", "bg", "bh", "bi", "bn", "bo", "br", "ca", "co", "cy",
    "dz", "eo", "et", "eu", "fa", "fj", "fo", "fy", "ga", "gd", "gl", "gn", "gu", "ha", "he", "hi", "hy", "ia",
    "id", "ie", "ik", "is", "iu", "jw", "ka", "kk", "kl", "km", "kn", "ks", "ku", "ky", "la", "ln", "lo", "lt",
    "lv", "mg", "mi", "mk", "ml", "mn", "mo", "mr", "mt", "my", "na", "ne", "oc", "om", "or", "pa", "ps", "qu",
    "rm", "rn", "rw", "sa", "sd", "sg", "sh", "si", "sk", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sw",
    "ta", "te", "tg", "ti", "tk", "tl", "tn", "to", "ts", "tt", "tw", "ug", "ur", "uz", "vi", "vo", "wo", "xh",
    "yi", "yo", "za", "zu", "Other"};

// The pointer itself is never null, so callers test the function slot they need. The slots stay
// bound only while the caller's own connection is open.
const LnkApi *GetLAPITable(void) { return &g_lapi; }

// The first user binds the library; later ones only raise the count. Each non-null result must be
// matched by one FreeLAPILibrary.
HMODULE LoadLAPILibrary(void)
{
    std::lock_guard<std::mutex> lock(g_lapiLock);
    if (g_lapiUsers == 0) {
        // Bound into a local first, so a failed or incomplete bind leaves the shared table
        // untouched.
        LnkApi api;
        if (!PdIfaceBind(&api, PdModuleHandle()))
            return NULL;
        if (api.missing) {
            PdIfaceFree(&api);
            return NULL;
        }
        g_lapi = api;
    }
    ++g_lapiUsers;
    return g_lapi.hModule;
}

void FreeLAPILibrary(HMODULE hModule)
{
    std::lock_guard<std::mutex> lock(g_lapiLock);
    // A load that is not the table's is freed on its own.
    if (hModule && hModule != g_lapi.hModule) {
        FreeLibrary(hModule);
        return;
    }
    // A null module gets here too and would take away another connection's load, which is why
    // LAPI_Cleanup tests its module before calling.
    if (g_lapiUsers > 0 && --g_lapiUsers == 0)
        PdIfaceFree(&g_lapi);
}

// Ends a connection at whatever stage it reached, undoing the steps in reverse: logout, end of
// access, release of the library, then memory. The record is invalid afterwards.
void WINAPI LAPI_Cleanup(BYTE *s)
{
    if (!s)
        return;
    void *access = Get<void *>(s, LAPIS_ACCESS);
    if (Get<LONG>(s, LAPIS_LOGGEDIN) && access && g_lapi.LAPILogout)
        g_lapi.LAPILogout(access);
    if (access && g_lapi.LAPIAccessEnd)
        g_lapi.LAPIAccessEnd(access);
    // Must follow the two library calls above: giving back the last load clears the table they go
    // through.
    HMODULE hm = Get<HMODULE>(s, LAPIS_MODULE);
    if (hm)
        FreeLAPILibrary(hm);
    // The text pointer lives in the record, so it is fetched before the record is wiped.
    CHAR *text = ErrText(s);
    if (text)
        LocalFree(text);
    Wipe(s, LAPISESSION_BYTES);
    LocalFree(s);
}

// The order of the names carries the result: index + 1 is the LAPI_AUTH_ value, so "Server" at
// index 1 gives 2. Text that matches none gives LAPI_AUTH_OTHER.
LONG WINAPI LAPI_GetAuthType(BYTE *s)
{
    if (!s)
        return LAPI_AUTH_OTHER;
    static const char *const names[] = {"None", "Server", "Device", "MiddleServer"};
    for (int i = 0; i < 4; i++)
        if (FieldIs(s, LAPIS_AUTHTYPE, LAPIS_AUTHTYPE_END, names[i]))
            return i + 1;
    return LAPI_AUTH_OTHER;
}

LONG LAPI_GetAccountTrackType(const BYTE *s)
{
    if (!s)
        return LAPI_TRACK_OTHER;
    // Ordered like the LAPI_TRACK_ values: "Password" at index 2 gives 3.
    static const char *const names[] = {"None", "AccountPassword", "Password", "OnWithUserAuthentication"};
    for (int i = 0; i < 4; i++)
        if (FieldIs(s, LAPIS_TRACKTYPE, LAPIS_TRACKTYPE_END, names[i]))
            return i + 1;
    return LAPI_TRACK_OTHER;
}

// Opens a connection without logging in: load, configuration check, access, capability. A failure
// in any of these closes what was opened and returns null. On models that know the middle server
// it also brings the stored control information up to date.
BYTE *WINAPI LAPI_StartupAndGetAuth(HANDLE hPrinter, LPCSTR pszAddress)
{
    BYTE *s = NewSession();
    if (!s)
        return NULL;
    HMODULE hm = LoadLAPILibrary();
    if (!hm) {
        LAPI_Cleanup(s);
        return NULL;
    }
    // Recorded at once, so that LAPI_Cleanup gives the load back on every later failure.
    Put<HMODULE>(s, LAPIS_MODULE, hm);
    LPCSTR address = pszAddress ? pszAddress : "";

    LONG r = g_lapi.LAPIConfigurationCheck(LAPI_MIN_VERSION, LAPI_VERSION, address, s + LAPIS_CONFIG);
    StoreResult(s, r);
    if (r != LAPI_OK) {
        LAPI_Cleanup(s);
        return NULL;
    }
    // The check wrote its four bytes at 24..27. Port and flag are copied to 796 and 798, just
    // behind the capability block, which ends at 28 + 768 = 796.
    Put<WORD>(s, LAPIS_PORT, Get<WORD>(s, LAPIS_CONFIG));
    s[LAPIS_ACCESSFLAG] = s[LAPIS_CONFIG + 2];
    if (s[LAPIS_CONFIG + 3]) {
        LAPI_Cleanup(s);
        return NULL;
    }
    void *access = g_lapi.LAPIAccessInit(LAPI_MIN_VERSION, 0, 0, address, Get<WORD>(s, LAPIS_PORT),
                                         s[LAPIS_ACCESSFLAG]);
    if (!access) {
        LAPI_Cleanup(s);
        return NULL;
    }
    // Stored before the next call, because StoreResult asks for the error word through this handle
    // and LAPI_Cleanup ends it.
    Put<void *>(s, LAPIS_ACCESS, access);
    r = g_lapi.LAPIGetAuthCapability(access, s + LAPIS_CAPABILITY);
    StoreResult(s, r);
    if (r != LAPI_OK) {
        LAPI_Cleanup(s);
        return NULL;
    }

    PFEATURESET fs = PdModule()->Model.pFeatureSet;
    if (!fs || !fs->caps.bInterimAuthenticSetting)
        return s;
    // The device does not use a middle server, so control information stored for this printer no
    // longer applies.
    if (LAPI_GetAuthType(s) != LAPI_AUTH_MIDDLESERVER) {
        DeleteControlInfo(hPrinter);
        return s;
    }
    BYTE *info = (BYTE *)GlobalAlloc(GPTR, LAPI_CONTROLINFOEX_BYTES);
    if (!info) {
        LAPI_Cleanup(s);
        return NULL;
    }
    LONG stored = 0;
    // The setting id at 792 lies inside the capability block just read.
    LONG current = Get<LONG>(s, LAPIS_MSSETTINGID);
    // The large setting is fetched only when nothing is stored or the id differs: with 5 stored
    // and 6 reported, it is fetched and saved under 6. A failed fetch removes the stored copy but
    // keeps the connection, with that failure as its result.
    if (!LoadControlInfo(hPrinter, &stored, NULL) || stored != current) {
        if (FetchMiddleServerSetting(s, info))
            SaveControlInfo(hPrinter, current, info);
        else
            DeleteControlInfo(hPrinter);
    }
    GlobalFree(info);
    return s;
}

// Makes one login attempt and stores its result in the record. The texts are only pointed to and
// stay the caller's.
BOOL LoginDevLink(BYTE *s, BOOL bNoUser, BYTE nUserKind, LPCSTR pszUser, LPCSTR pszUserPass, LPCSTR pszDept,
                  LPCSTR pszDeptPass, SHORT nServer, LPCSTR pszLanguage, const MSAUTHLIST *pList)
{
    if (!s || !g_lapi.LAPILogin)
        return FALSE;
    LAPILOGININFO info;
    memset(&info, 0, sizeof info);
    // For an attempt without a user, a capability byte decides whether the library gets a record
    // with empty user texts or a null pointer.
    BOOL record = !(bNoUser && s[LAPIS_NOUSERNULL]);
    if (record) {
        info.nMode = nUserKind == 1 ? 0 : 2;
        info.pszUser = pszUser;
        info.pszUserPass = pszUserPass;
        info.pszDept = pszDept;
        info.pszDeptPass = pszDeptPass;
        info.nServer = nServer;
        info.pszEmpty = "";
    }
    void *access = Get<void *>(s, LAPIS_ACCESS);
    LONG r;
    // Answers replace the login record altogether, so user and department texts are not sent with
    // them. If the list could not be built, the ordinary record is used.
    if (pList && !bNoUser)
        r = g_lapi.LAPILogin(access, NULL, pszLanguage, pList);
    else
        r = g_lapi.LAPILogin(access, record ? &info : NULL, NULL, NULL);
    Wipe(&info, sizeof info);
    StoreResult(s, r);
    if (r != LAPI_OK)
        return FALSE;
    // Set only after success; LAPI_Cleanup logs out only when it is set.
    Put<LONG>(s, LAPIS_LOGGEDIN, 1);
    return TRUE;
}

// Tries up to two logins on one connection: first with the department alone, then with the user or
// the middle-server answers. The caller owns the returned record and ends it with LAPI_Cleanup.
PDEXPORT BYTE *WINAPI LAPI_StartupAndConnect(HWND hOwner, HANDLE hPrinter, const OEMDEV *pOem, LPCSTR pszAddress, BOOL bMiddle)
{
    if (!pOem)
        return NULL;
    BYTE *s = LAPI_StartupAndGetAuth(hPrinter, pszAddress);
    if (!s)
        return NULL;
    Credentials c;
    PrepareCredentials(hPrinter, pOem, &c);
    // Skipped when the middle server is used with a non-zero user type; those answers go straight
    // to the second attempt.
    if (!(bMiddle && pOem->nUserType) &&
        LoginDevLink(s, TRUE, 0, "", "", c.dept, c.deptPass, pOem->nServerSetting, NULL, NULL))
        return s;
    MSAUTHLIST *list = NULL;
    CHAR language[32] = {};
    if (bMiddle) {
        list = BuildMiddleServerItemList(hPrinter, &pOem->MSAuthInput);
        AnswerLanguage(&pOem->MSAuthInput, language);
    }
    BOOL ok = LoginDevLink(s, FALSE, pOem->nUserType, c.user, c.userPass, c.dept, c.deptPass, pOem->nServerSetting,
                           bMiddle ? language : NULL, list);
    FreeMiddleServerItemList(list);
    if (ok)
        return s;
    MyMessageBox(hOwner, 8, 441, 0, MB_ICONINFORMATION, 0, 0);
    LAPI_Cleanup(s);
    return NULL;
}

// Unlike LAPI_StartupAndConnect, it makes a single attempt, shows nothing and returns the record
// even when the login is refused. The caller must read the stored result to tell, and ends the
// record in both cases.
BYTE *WINAPI LAPI_Hidden_StartupAndConnect(HANDLE hPrinter, const OEMDEV *pOem, LPCSTR pszAddress, LONG bMiddle)
{
    if (!pOem)
        return NULL;
    BYTE *s = LAPI_StartupAndGetAuth(hPrinter, pszAddress);
    if (!s)
        return NULL;
    Credentials c;
    PrepareCredentials(hPrinter, pOem, &c);
    MSAUTHLIST *list = NULL;
    CHAR language[32] = {};
    if (bMiddle) {
        list = BuildMiddleServerItemList(hPrinter, &pOem->MSAuthInput);
        AnswerLanguage(&pOem->MSAuthInput, language);
    }
    if (bMiddle && pOem->nUserType == 0) {
        LoginDevLink(s, TRUE, 0, "", "", c.dept, c.deptPass, pOem->nServerSetting, NULL, NULL);
    } else {
        LONG type = LAPI_GetAuthType(s);
        // The stored user type counts only for server and device authentication. Other types use
        // kind 1, which LoginDevLink turns into mode 0.
        BYTE kind = (type == LAPI_AUTH_SERVER || type == LAPI_AUTH_DEVICE) ? pOem->nUserType : 1;
        LoginDevLink(s, FALSE, kind, c.user, c.userPass, c.dept, c.deptPass, pOem->nServerSetting,
                     bMiddle ? language : NULL, list);
    }
    FreeMiddleServerItemList(list);
    return s;
}

void MiddleServerLanguageCode(LPCSTR pszTag, CHAR szCode[32])
{
    memset(szCode, 0, 32);
    if (!pszTag)
        return;
    size_t n = PdTextLen(pszTag, 259);
    LPCSTR code = pszTag;
    // The table spells the two Chinese codes with an underscore, so the hyphenated tags need their
    // own cases.
    if (PdTextEqualI(pszTag, n, "ZH-TW", 5))
        code = "Zh_Tw";
    else if (PdTextEqualI(pszTag, n, "ZH-CN", 5))
        code = "Zh_Cn";
    else
        for (const char *c : g_MsLanguageCodes)
            if (PdTextEqualI(pszTag, n, c, strlen(c))) {
                // The table's spelling replaces the tag's: "JA" is sent as "Ja".
                code = c;
                break;
            }
    PdCopyText(szCode, 32, code, 31);
}

// Nothing tells the library how large pOut is, so the caller must size it for nKind.
BOOL ReadDevPermanentSetting(BYTE *s, LONG nKind, BYTE *pOut)
{
    if (!s || !pOut || !g_lapi.LAPIGetDevicePermanentSetting)
        return FALSE;
    LONG r = g_lapi.LAPIGetDevicePermanentSetting(Get<void *>(s, LAPIS_ACCESS), nKind, pOut);
    StoreResult(s, r);
    return r == LAPI_OK;
}

BOOL ReadDevFileInfo(BYTE *s, LONG nKind, DWORD d0, DWORD d1, DWORD d2, DWORD d3, BYTE *pOut)
{
    if (!s || !pOut || !g_lapi.LAPIGetFileInfo)
        return FALSE;
    LONG r = g_lapi.LAPIGetFileInfo(Get<void *>(s, LAPIS_ACCESS), nKind, d0, d1, d2, d3, pOut);
    StoreResult(s, r);
    return r == LAPI_OK;
}

// Runs before any login, as LAPI_StartupAndGetAuth calls it on a connection that has only read the
// capability.
BOOL FetchMiddleServerSetting(BYTE *s, BYTE *pBuffer)
{
    if (!s || !pBuffer || !g_lapi.LAPIGetMiddleServerSetting)
        return FALSE;
    CHAR tag[260] = {};
    const WCHAR *wtag = GetUILangTag();
    // A missing or unconvertible language tag becomes an empty code; the request is still made.
    if (wtag && !WideCharToMultiByte(CP_ACP, 0, wtag, -1, tag, (int)sizeof tag - 1, NULL, NULL))
        tag[0] = 0;
    CHAR code[32];
    MiddleServerLanguageCode(tag, code);
    LONG r = g_lapi.LAPIGetMiddleServerSetting(Get<void *>(s, LAPIS_ACCESS), code, pBuffer);
    StoreResult(s, r);
    return r == LAPI_OK;
}
