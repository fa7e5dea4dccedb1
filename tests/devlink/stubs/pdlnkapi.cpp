// A stand-in for the outside device-link library: its 13 exports, answering
// as a scripted device (the file named by PDLNKAPI_SCRIPT, read at every
// call) and logging every call (appended to PDLNKAPI_LOG).  The log never
// holds a secret: a login is logged with its user and whether the password
// matched the device's account, answers with their control id and length.
//
// Script lines:
//   config R PORT FLAG REFUSE   configuration check: result, port, access flag, refusal byte
//   noaccess                    LAPIAccessInit gives null
//   capability R                result of the capability query
//   authtype TEXT | tracktype TEXT
//   nouser B                    capability byte 790
//   settingid N                 capability middle-server setting id
//   account USER PASS [locked]  a registered user of the device
//   anonymous R [WORD]          a login without a user (default 4 AuthIllegalAccount)
//   mslogin R [WORD]            a login with answers (default 0)
//   word TEXT                   the error word every failure gives (overrides)
//   longword N                  the error word is N letters 'x'
//   msfail R [WORD]             LAPIGetMiddleServerSetting fails
//   mscount N                   the item count the set reports
//   msinterim TEXT              the set's interim screen id
//   msitem KIND CTRLID LABEL [DEFAULT]   an item of the set (kind 1: default text, 2: number)
//   server N NAME               a server the capability block lists (NAME ~: empty)
//   perm KIND R                 LAPIGetDevicePermanentSetting's result (block filled with the kind)
//   permbyte KIND AT V          ... with byte AT of that kind's block set to V
//   permtext KIND AT TEXT       ... with TEXT and its terminator written at AT
//   encryption SETTING [KEY]    the printer encryption setting's texts (default: all zero)
//   encryptionfail R            LAPIGetPrinterEncryptionSetting answers R
//   stamp SLOT REG NAME         an entry of the registered-stamp answer (file info kind 6)
//   fileinfo R                  LAPIGetFileInfo's result (the block is filled all the same)
#include "pdbase.h"
#include "auth/lnkapi.h"
#include "stores/lnkcache.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Account {
    std::string pass;
    bool locked = false;
};
struct MsItem {
    int kind = 0;
    std::string ctrl, label, def;
};
struct Device {
    long config = 0, port = 443, flag = 1, refuse = 0;
    bool noAccess = false;
    long capability = 0;
    std::string authType = "None", trackType = "None";
    int noUser = 0;
    long settingId = 0;
    std::map<std::string, Account> accounts;
    long anonymous = 4;
    std::string anonymousWord = "AuthIllegalAccount";
    long msLogin = 0;
    std::string msLoginWord;
    std::string word;
    bool hasWord = false;
    long msFail = 0;
    std::string msFailWord;
    int msCount = -1;
    std::string msInterim;
    std::vector<MsItem> items;
    std::map<long, long> perm;
    std::vector<std::pair<long, std::pair<long, std::string>>> permBytes; // kind, at, bytes
    std::string encSetting, encKey;
    std::vector<std::pair<int, std::string>> servers;
    long encFail = 0;
    struct Stamp {
        long slot = 0, registered = 0;
        std::string name;
    };
    std::vector<Stamp> stamps;
    long fileInfo = 0;
};

Device Load()
{
    Device d;
    const char *path = getenv("PDLNKAPI_SCRIPT");
    if (!path)
        return d;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string w;
        in >> w;
        auto num = [&]() {
            std::string t;
            in >> t;
            return strtol(t.c_str(), nullptr, 0);
        };
        auto text = [&]() {
            std::string t;
            in >> t;
            return t;
        };
        if (w == "config") {
            d.config = num();
            d.port = num();
            d.flag = num();
            d.refuse = num();
        } else if (w == "noaccess") {
            d.noAccess = true;
        } else if (w == "capability") {
            d.capability = num();
        } else if (w == "encryption") {
            d.encSetting = text();
            d.encKey = text();
        } else if (w == "stamp") {
            Device::Stamp st;
            st.slot = num();
            st.registered = num();
            st.name = text();
            d.stamps.push_back(st);
        } else if (w == "fileinfo") {
            d.fileInfo = num();
        } else if (w == "encryptionfail") {
            d.encFail = num();
        } else if (w == "authtype") {
            d.authType = text();
        } else if (w == "tracktype") {
            d.trackType = text();
        } else if (w == "nouser") {
            d.noUser = (int)num();
        } else if (w == "settingid") {
            d.settingId = num();
        } else if (w == "account") {
            std::string user = text();
            Account a;
            a.pass = text();
            a.locked = text() == "locked";
            d.accounts[user] = a;
        } else if (w == "anonymous") {
            d.anonymous = num();
            d.anonymousWord = text();
        } else if (w == "mslogin") {
            d.msLogin = num();
            d.msLoginWord = text();
        } else if (w == "word") {
            d.word = text();
            d.hasWord = true;
        } else if (w == "longword") {
            d.word.assign((size_t)num(), 'x');
            d.hasWord = true;
        } else if (w == "msfail") {
            d.msFail = num();
            d.msFailWord = text();
        } else if (w == "mscount") {
            d.msCount = (int)num();
        } else if (w == "msinterim") {
            d.msInterim = text();
        } else if (w == "msitem") {
            MsItem it;
            it.kind = (int)num();
            it.ctrl = text();
            it.label = text();
            it.def = text();
            d.items.push_back(it);
        } else if (w == "server") {
            int n = (int)num();
            std::string name = text();
            d.servers.push_back({n, name == "~" ? std::string() : name});
        } else if (w == "perm") {
            long kind = num();
            d.perm[kind] = num();
        } else if (w == "permbyte") {
            long kind = num(), at = num();
            d.permBytes.push_back({kind, {at, std::string(1, (char)num())}});
        } else if (w == "permtext") {
            long kind = num(), at = num();
            d.permBytes.push_back({kind, {at, text() + std::string(1, '\0')}});
        }
    }
    return d;
}

void Log(const std::string &line)
{
    const char *path = getenv("PDLNKAPI_LOG");
    if (!path)
        return;
    std::ofstream(path, std::ios::app) << line << "\n";
}

// The one access handle the device gives, and the error word of the last
// failure (kept until the access ends).
int g_access;
std::string g_error;

long Fail(const Device &d, long r, const std::string &word)
{
    g_error = d.hasWord ? d.word : word;
    return r;
}

std::string Safe(const char *p) { return p ? std::string(p) : std::string("(null)"); }

}  // namespace

LONG WINAPI LAPIConfigurationCheck(double dMin, double dVersion, LPCSTR pszAddress, BYTE *pBlock)
{
    Device d = Load();
    std::ostringstream o;
    o << "LAPIConfigurationCheck " << dMin << " " << dVersion << " " << Safe(pszAddress);
    Log(o.str());
    WORD port = (WORD)d.port;
    memcpy(pBlock, &port, 2);
    pBlock[2] = (BYTE)d.flag;
    pBlock[3] = (BYTE)d.refuse;
    return Fail(d, d.config, "ConfigError");
}

void *WINAPI LAPIAccessInit(double dMin, LONG n1, LONG n2, LPCSTR pszAddress, WORD wPort, BYTE byAccess)
{
    Device d = Load();
    std::ostringstream o;
    o << "LAPIAccessInit " << dMin << " " << n1 << " " << n2 << " " << Safe(pszAddress) << " " << wPort << " "
      << (int)byAccess;
    Log(o.str());
    g_error.clear();
    return d.noAccess ? nullptr : &g_access;
}

LONG WINAPI LAPIGetAuthCapability(void *h, BYTE *pBlock)
{
    Device d = Load();
    Log("LAPIGetAuthCapability");
    memset(pBlock, 0, LAPI_CAPABILITY_BYTES);
    strncpy((char *)pBlock + (LAPIS_AUTHTYPE - LAPIS_CAPABILITY), d.authType.c_str(), 31);
    strncpy((char *)pBlock + (LAPIS_TRACKTYPE - LAPIS_CAPABILITY), d.trackType.c_str(), 31);
    pBlock[LAPIS_NOUSERNULL - LAPIS_CAPABILITY] = (BYTE)d.noUser;
    LONG id = (LONG)d.settingId;
    memcpy(pBlock + (LAPIS_MSSETTINGID - LAPIS_CAPABILITY), &id, 4);
    // The server list: a count, then 34-byte entries (number, 32-byte name).
    BYTE *list = pBlock + (76 - LAPIS_CAPABILITY);
    SHORT count = (SHORT)d.servers.size();
    memcpy(list, &count, 2);
    for (size_t j = 0; j < d.servers.size() && j < 20; j++) {
        SHORT n = (SHORT)d.servers[j].first;
        memcpy(list + 2 + 34 * j, &n, 2);
        strncpy((char *)list + 2 + 34 * j + 2, d.servers[j].second.c_str(), 32);
    }
    (void)h;
    return Fail(d, d.capability, "CapabilityError");
}

LONG WINAPI LAPILogin(void *h, const LAPILOGININFO *pLogin, LPCSTR pszLanguage, const MSAUTHLIST *pList)
{
    Device d = Load();
    (void)h;
    std::ostringstream o;
    o << "LAPILogin";
    if (pList) {
        o << " list lang=" << Safe(pszLanguage) << " interim=" << Safe(pList->pszInterimId) << " n=" << pList->nItems;
        for (int i = 0; i < pList->nItems && i < MSAUTHLIST_ITEMS; i++) {
            const MSAUTHLISTITEM &it = pList->Item[i];
            o << " [" << Safe(it.pszControlId) << " values=" << it.nValues;
            if (it.nValues)
                o << " len=" << strlen(it.apszValue[0]);
            o << "]";
        }
        Log(o.str());
        return Fail(d, d.msLogin, d.msLoginWord);
    }
    if (!pLogin) {
        o << " null";
        Log(o.str());
        return Fail(d, d.anonymous, d.anonymousWord);
    }
    std::string user = Safe(pLogin->pszUser);
    o << " mode=" << pLogin->nMode << " user=" << user << " dept=" << Safe(pLogin->pszDept)
      << " server=" << pLogin->nServer << " empty=" << (pLogin->pszEmpty && !*pLogin->pszEmpty ? "yes" : "no");
    long r = 0;
    std::string word;
    if (user.empty()) {
        o << " anonymous";
        r = d.anonymous;
        word = d.anonymousWord;
    } else {
        auto a = d.accounts.find(user);
        bool passOk = a != d.accounts.end() && a->second.pass == Safe(pLogin->pszUserPass);
        o << " pass=" << (passOk ? "ok" : "bad");
        if (a == d.accounts.end())
            r = 4, word = "AuthIllegalAccount";
        else if (a->second.locked)
            r = 4, word = "AuthAccessDenied";
        else if (!passOk)
            r = 4, word = "AuthIllegalPassword";
    }
    Log(o.str());
    return Fail(d, r, word);
}

void WINAPI LAPILogout(void *h)
{
    (void)h;
    Log("LAPILogout");
}

void WINAPI LAPIAccessEnd(void *h)
{
    (void)h;
    Log("LAPIAccessEnd");
    g_error.clear();
}

LPCSTR WINAPI LAPIGetErrorDetail(void *h)
{
    (void)h;
    Log("LAPIGetErrorDetail");
    return g_error.c_str();
}

LONG WINAPI LAPIGetMiddleServerSetting(void *h, LPCSTR pszLanguage, BYTE *pOut)
{
    Device d = Load();
    (void)h;
    Log("LAPIGetMiddleServerSetting " + Safe(pszLanguage));
    if (d.msFail)
        return Fail(d, d.msFail, d.msFailWord);
    memset(pOut, 0, LAPI_CONTROLINFOEX_BYTES);
    strncpy((char *)pOut + CIX_LANGUAGE, pszLanguage, 31);
    WORD count = (WORD)(d.msCount >= 0 ? d.msCount : (int)d.items.size());
    memcpy(pOut + CIX_COUNT, &count, 2);
    for (size_t i = 0; i < d.items.size() && i < CIX_ITEM_SLOTS; i++) {
        BYTE *it = pOut + CIX_ITEMS + i * CIX_ITEM_BYTES;
        const MsItem &m = d.items[i];
        it[CII_KIND] = (BYTE)m.kind;
        strncpy((char *)it + CII_LABEL, m.label.c_str(), 63);
        strncpy((char *)it + CII_CTRLID, m.ctrl.c_str(), 31);
        it[CII_INPUT] = 1;
        it[CII_DISPLAY] = 1;
        if (m.kind == 1) {
            strncpy((char *)it + CII_K1_DEFAULT, m.def.c_str(), 255);
            it[CII_K1_STYLE] = 1;
        } else if (m.kind == 2) {
            LONG v = (LONG)strtol(m.def.c_str(), nullptr, 10);
            memcpy(it + CII_K2_DEFAULT, &v, 4);
            it[CII_K2_STYLE] = 1;
        }
    }
    strncpy((char *)pOut + CIX_INTERIM, d.msInterim.c_str(), 31);
    return 0;
}

LONG WINAPI LAPIGetDevicePermanentSetting(void *h, LONG nKind, BYTE *pOut)
{
    Device d = Load();
    (void)h;
    Log("LAPIGetDevicePermanentSetting " + std::to_string(nKind));
    size_t cb = nKind == 4 ? LAPI_PERMSET4_BYTES : nKind == 5 ? LAPI_PERMSET5_BYTES : 0;
    if (cb)
        memset(pOut, (int)nKind, cb);
    for (const auto &b : d.permBytes)
        if (b.first == nKind && b.second.first >= 0 && (size_t)b.second.first + b.second.second.size() <= cb)
            memcpy(pOut + b.second.first, b.second.second.data(), b.second.second.size());
    auto r = d.perm.find(nKind);
    return Fail(d, r == d.perm.end() ? 0 : r->second, "PermanentSettingError");
}

LONG WINAPI LAPIGetPrinterEncryptionSetting(void *h, BYTE *pOut)
{
    (void)h;
    Log("LAPIGetPrinterEncryptionSetting");
    memset(pOut, 0, LAPI_ENCRYPTION_BYTES);
    Device d = Load();
    if (d.encFail)
        return d.encFail;
    strncpy((char *)pOut, d.encSetting.c_str(), 31);
    strncpy((char *)pOut + 32, d.encKey.c_str(), 31);
    return 0;
}

LONG WINAPI LAPIGetFileInfo(void *h, LONG nKind, DWORD d0, DWORD d1, DWORD d2, DWORD d3, BYTE *pOut)
{
    (void)h;
    std::ostringstream o;
    o << "LAPIGetFileInfo " << nKind << " " << d0 << " " << d1 << " " << d2 << " " << d3;
    Log(o.str());
    memset(pOut, 0, LAPI_FILEINFO_BYTES);
    Device d = Load();
    if (nKind == 6) {
        // {count (16-bit), 2 bytes, then 48-byte entries {slot, registered, 43-byte name}}.
        SHORT n = (SHORT)d.stamps.size();
        memcpy(pOut, &n, 2);
        for (size_t i = 0; i < d.stamps.size() && i < 8; i++) {
            BYTE *e = pOut + 4 + i * 48;
            LONG slot = (LONG)d.stamps[i].slot;
            memcpy(e, &slot, 4);
            e[4] = (BYTE)d.stamps[i].registered;
            memcpy(e + 5, d.stamps[i].name.data(), d.stamps[i].name.size() < 43 ? d.stamps[i].name.size() : 43);
        }
    }
    return Fail(d, d.fileInfo, "FileInfoError");
}

LONG WINAPI LAPIGetDeviceInfo(void *h, BYTE *pOut)
{
    (void)h;
    (void)pOut;
    Log("LAPIGetDeviceInfo");
    return 1;
}

LONG WINAPI LAPIGetDeviceInfoDetail(void *h, BYTE *pOut)
{
    (void)h;
    (void)pOut;
    Log("LAPIGetDeviceInfoDetail");
    return 1;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
