// The MIB queries against Debian's snmpd on loopback, once through the
// built-in client and once through the system's SNMP library (the
// platform's stand-in over net-snmp): installed options, consumables, the
// overlay and profile walks, each compared with what snmpget and snmpwalk
// read from the same agent, and the two paths with each other.
#include <gtest/gtest.h>

#include "snmpdagent.h"
#include "snmpfuncs.h"
#include "mibquery.h"
#include "pdmodule.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_winsock.h"

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const std::string kDevice = ReadText(DDPROC_AGENT_DATA);
char kAddress[] = "127.0.0.1";

// Copies the system library stand-ins into the system folder, or removes
// them, and binds the table again.
void BindPath(bool systemLibrary)
{
    UnbindSnmpMgrApi();
    char dir[1024];
    if (!PdToLinuxPath(u"C:\\Windows\\System32", dir, sizeof dir) || access(dir, F_OK) != 0) {
        PdSandboxReset();
        ASSERT_TRUE(PdToLinuxPath(u"C:\\Windows\\System32", dir, sizeof dir));
    }
    std::string sys = std::string(dir) + "/";
    for (const char *m : {"MGMTAPI.DLL", "SNMPAPI.DLL"}) {
        std::string to = sys + m;
        if (systemLibrary) {
            std::ifstream in(std::string(DDPROC_SYSMOD_DIR) + "/" + m, std::ios::binary);
            std::ofstream out(to, std::ios::binary);
            out << in.rdbuf();
        } else {
            remove(to.c_str());
        }
    }
    ASSERT_TRUE(BindSnmpMgrApi());
    ASSERT_TRUE(SnmpFuncsBound());
    EXPECT_EQ(DDSnmpFuncs()->pfnMgrOpen == SnmpBuiltinOpen, !systemLibrary);
}

class MibQueries : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite()
    {
        std::string why;
        if (!SnmpdAgent::Available(&why)) {
            skip_ = why;
            return;
        }
        agent_ = new SnmpdAgent;
        std::string error;
        if (!agent_->Start(g_MibModelDescriptions[1], kDevice, &error)) {
            failed_ = error;
            delete agent_;
            agent_ = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete agent_;
        agent_ = nullptr;
    }
    void SetUp() override
    {
        if (!skip_.empty()) {
            // A developer's machine without the agent; CI installs it.
            if (getenv("CI"))
                FAIL() << skip_;
            GTEST_SKIP() << skip_;
        }
        ASSERT_NE(agent_, nullptr) << failed_;
        agent_->SetData(kDevice);
        PdWinsockMapPort(161, agent_->Port());
        BindPath(GetParam());
    }
    void TearDown() override
    {
        UnbindSnmpMgrApi();
        BindPath(false);
        PdWinsockReset();
    }

    std::map<std::string, std::string> Options(std::vector<std::string> keys)
    {
        std::vector<OPTREQITEM> items(keys.size());
        for (size_t i = 0; i < keys.size(); i++) {
            strcpy(items[i].szKeyword, keys[i].c_str());
            strcpy(items[i].szAnswer, "stale");
        }
        EXPECT_TRUE(MIB_OptionRequest(kAddress, (UINT)items.size(), items.data()));
        std::map<std::string, std::string> out;
        for (const OPTREQITEM &it : items)
            out[it.szKeyword] = it.szAnswer;
        return out;
    }
    // A value as snmpget reads it ("" when the agent has none).
    std::string Tool(const std::string &oid)
    {
        std::vector<std::string> l = agent_->Tool("snmpget", oid);
        if (l.empty())
            return "";
        size_t sp = l[0].find(' ');
        return sp == std::string::npos ? "" : l[0].substr(sp + 1);
    }

    static SnmpdAgent *agent_;
    static std::string skip_, failed_;
};
SnmpdAgent *MibQueries::agent_;
std::string MibQueries::skip_, MibQueries::failed_;

TEST_P(MibQueries, AccessAndModel)
{
    EXPECT_TRUE(MIB_IsAccessOK(kAddress));
    int any;
    EXPECT_TRUE(MIB_IsModelOK(&any));
    SetLastError(0);
    EXPECT_FALSE(MIB_IsModelOK(nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    char empty[] = "";
    EXPECT_FALSE(MIB_IsAccessOK(empty));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_P(MibQueries, InstalledOptions)
{
    auto got = Options({"OpMachine", "opmemory", "OpMemoryCard1", "OpHDD", "OpInTray2", "OpInTray3", "OpInTray4",
                        "OpInTray5", "OpDuplex", "OpOutTray1", "OpOutTray2", "OpOutTray4", "OpStacker"});
    const std::map<std::string, std::string> expected = {
        {"OpMachine", "OpMachine2"},      {"opmemory", "512MB"},          {"OpMemoryCard1", "EnaOpMemoryCard1CNG"},
        {"OpHDD", "DisOpHDD"},            {"OpInTray2", "EnaOpInTray2"},   {"OpInTray3", "EnaOpInTray3"},
        {"OpInTray4", "DisOpInTray4"},    {"OpInTray5", "DisOpInTray5"},   {"OpDuplex", "EnaOpDuplex"},
        {"OpOutTray1", "EnaOpOutTray1"},  {"OpOutTray2", "DisOpOutTray2"}, {"OpOutTray4", "DisOpOutTray4"},
        {"OpStacker", ""}};
    EXPECT_EQ(got, expected);
    // What the answers stand on, as snmpget reads it.
    EXPECT_EQ(Tool(".1.3.6.1.2.1.25.2.3.1.5.1"), "512");
    EXPECT_EQ(Tool(".1.3.6.1.2.1.25.2.3.1.2.2"), ".1.3.6.1.2.1.25.2.1.5");
    EXPECT_EQ(Tool(".1.3.6.1.2.1.25.2.3.1.2.3"), "");

    // 192 MB is no size of the table; a fixed disk in row 2 is the hard
    // disk, and no longer a memory card.
    std::string other = kDevice;
    other.replace(other.find(".5.1 integer 512"), 16, ".5.1 integer 192");
    other.replace(other.find(".2.2 objectid .1.3.6.1.2.1.25.2.1.5"), 35, ".2.2 objectid .1.3.6.1.2.1.25.2.1.4");
    agent_->SetData(other);
    got = Options({"OpMemory", "OpMemoryCard1", "OpHDD"});
    EXPECT_EQ(got["OpMemory"], "");
    EXPECT_EQ(got["OpMemoryCard1"], "DisOpMemoryCard1");
    EXPECT_EQ(got["OpHDD"], "EnaOpHDD");
}

TEST_P(MibQueries, Consumables)
{
    MRKSUPREQ req[6] = {};
    const char *names[6] = {"Consumable2", "CONSUMABLE3", "Consumable4", "Consumable5", "Consumable11", "Consumable7"};
    for (int i = 0; i < 6; i++) {
        strcpy(req[i].szName, names[i]);
        req[i].nState = req[i].nLevel = req[i].crColor = 77;
    }
    ASSERT_TRUE(MIB_MrkSupRequest(kAddress, 6, req));
    // (maximum, level): (0, 5) full, (200, 50) a quarter, (100, 150) not a
    // level at all, (-2, 0) empty.
    EXPECT_EQ(req[0].nState, 1u);
    EXPECT_EQ(req[0].nLevel, 100u);
    EXPECT_EQ(req[0].crColor, 0xFFFF00u);
    EXPECT_EQ(req[1].nLevel, 25u);
    EXPECT_EQ(req[1].crColor, 0xFF00FFu);
    EXPECT_EQ(req[2].nState, 0u);
    EXPECT_EQ(req[2].nLevel, 0u);
    EXPECT_EQ(req[2].crColor, 0u);
    EXPECT_EQ(req[3].nState, 1u);
    EXPECT_EQ(req[3].nLevel, 0u);
    EXPECT_EQ(req[4].nState, 2u);
    EXPECT_EQ(req[4].nLevel, 4u);
    EXPECT_EQ(req[5].nState, 3u);
    EXPECT_EQ(Tool(".1.3.6.1.2.1.43.11.1.1.8.1.2") + "/" + Tool(".1.3.6.1.2.1.43.11.1.1.9.1.2"), "200/50");

    // The state codes of Consumable11 for levels -3 and -2.
    for (auto lv : {std::make_pair(-3, 5u), std::make_pair(-2, 0u), std::make_pair(1, 3u)}) {
        std::string other = kDevice;
        other.replace(other.find(".9.1.8 integer 0"), 16, ".9.1.8 integer " + std::to_string(lv.first));
        agent_->SetData(other);
        MRKSUPREQ one = {};
        strcpy(one.szName, "Consumable11");
        ASSERT_TRUE(MIB_MrkSupRequest(kAddress, 1, &one));
        EXPECT_EQ(one.nLevel, lv.second) << lv.first;
    }

    // A name outside the list fails the whole call; earlier items keep
    // their answers, later ones are left alone.
    agent_->SetData(kDevice);
    MRKSUPREQ mixed[3] = {};
    strcpy(mixed[0].szName, "Consumable3");
    strcpy(mixed[1].szName, "Toner");
    strcpy(mixed[2].szName, "Consumable2");
    mixed[2].nLevel = 55;
    EXPECT_FALSE(MIB_MrkSupRequest(kAddress, 3, mixed));
    EXPECT_EQ(mixed[0].nLevel, 25u);
    EXPECT_EQ(mixed[2].nLevel, 55u);
}

TEST_P(MibQueries, OverlayWalksMatchSnmpwalk)
{
    // snmpwalk's view: the names, types and places of the forms.
    std::vector<std::string> names = agent_->Tool("snmpwalk", ".1.3.6.1.4.1.52107.1.1.1.1.6.12.1.1.3.1");
    std::vector<std::string> types = agent_->Tool("snmpwalk", ".1.3.6.1.4.1.52107.1.1.1.1.6.12.1.1.2.1");
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(types.size(), 3u);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        OVERLAYINFO *info = MIB_OverlayRequest(kAddress, kind);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ((BYTE *)info->pEntries, (BYTE *)info + 16);
        std::vector<std::string> expected;
        for (size_t i = 0; i < names.size(); i++)
            if (types[i].substr(types[i].find(' ') + 1) == (kind == 0 ? "1" : "2"))
                expected.push_back(names[i].substr(names[i].find(' ') + 1));
        std::vector<std::string> got;
        for (DWORD i = 0; i < info->nCount; i++)
            got.push_back(std::string("\"") + info->pEntries[i].szName + "\"");
        EXPECT_EQ(got, expected);
        if (kind == 0) {
            ASSERT_EQ(info->nCount, 2u);
            EXPECT_STREQ(info->pEntries[0].szComment, "first form");
            EXPECT_STREQ(info->pEntries[0].szLocation, "OvlForm_Memory");
            EXPECT_STREQ(info->pEntries[1].szLocation, "OvlForm_Flash");
        } else {
            EXPECT_STREQ(info->pEntries[0].szLocation, "OvlForm_HDD");
        }
        MIB_FreeOverlayInfo(info);
    }
    SetLastError(0);
    EXPECT_EQ(MIB_OverlayRequest(kAddress, 2), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST_P(MibQueries, ProfileWalks)
{
    auto names = [](const PROFILEENTRY *e, DWORD n) {
        std::vector<std::string> v;
        for (DWORD i = 0; i < n; i++)
            v.push_back(e[i].szKey);
        return v;
    };
    using V = std::vector<std::string>;
    // Device-link profiles (class 4) are dropped without the capability;
    // a location of 9 and a colour space of 7 skip their rows.
    PROFILEINFO *info = MIB_ProfileRequest(kAddress);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(names(info->pList1, info->nCount1), (V{"PROF1"}));
    EXPECT_EQ(names(info->pList2, info->nCount2), (V{"PROF3"}));
    EXPECT_EQ(names(info->pList3, info->nCount3), (V{"PROF3"}));
    EXPECT_EQ((BYTE *)info->pList1, (BYTE *)info + 48);
    EXPECT_STREQ(info->pList1[0].szLocation, "Prof_Memory");
    EXPECT_STREQ(info->pList1[0].szName, "Office RGB");
    EXPECT_EQ(info->pList1[0].nColorSpace, 6);
    EXPECT_STREQ(info->pList2[0].szLocation, "Prof_MemoryCard1");
    MIB_FreeProfileInfo(info);

    // With the capability a device-link profile lands in lists 1 and 2.
    FEATURESET *fs = (FEATURESET *)calloc(1, sizeof(FEATURESET));
    fs->caps.bUseDeviceLinkProfile = 1;
    PdModule()->Model.pFeatureSet = fs;
    info = MIB_ProfileRequest(kAddress);
    PdModule()->Model.pFeatureSet = nullptr;
    free(fs);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(names(info->pList1, info->nCount1), (V{"PROF1", "PROF2"}));
    EXPECT_EQ(names(info->pList2, info->nCount2), (V{"PROF2", "PROF3"}));
    MIB_FreeProfileInfo(info);

    // Without the table the walk ends at once with an empty block.
    std::string none;
    std::istringstream in(kDevice);
    for (std::string l; std::getline(in, l);)
        if (l.find(".52107.1.1.1.1.6.13.") == std::string::npos)
            none += l + "\n";
    agent_->SetData(none);
    info = MIB_ProfileRequest(kAddress);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->nCount1 + info->nCount2 + info->nCount3, 0u);
    MIB_FreeProfileInfo(info);
}

TEST_P(MibQueries, ANonAnsweringAddressFailsEveryQuery)
{
    PdWinsockMapPort(161, 9);  // the discard port: nobody answers there
    int any;
    EXPECT_FALSE(MIB_IsAccessOK(kAddress));
    EXPECT_TRUE(MIB_IsModelOK(&any));
    if (GetParam())
        return;  // the system library waits out its time-outs and retries
    OPTREQITEM item = {};
    strcpy(item.szKeyword, "OpMemory");
    EXPECT_TRUE(MIB_OptionRequest(kAddress, 1, &item));
    EXPECT_STREQ(item.szAnswer, "");
    EXPECT_EQ(MIB_OverlayRequest(kAddress, 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, MibQueries, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? std::string("SystemLibrary") : std::string("BuiltinClient");
                         });

// The two paths give the same blocks for the same agent.
TEST(MibPaths, BuiltinAndSystemLibraryAnswerAlike)
{
    std::string why;
    if (!SnmpdAgent::Available(&why)) {
        if (getenv("CI"))
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    SnmpdAgent agent;
    std::string error;
    ASSERT_TRUE(agent.Start(g_MibModelDescriptions[4], kDevice, &error)) << error;
    PdWinsockMapPort(161, agent.Port());
    std::string blocks[2];
    for (int path = 0; path < 2; path++) {
        BindPath(path == 1);
        std::string &b = blocks[path];
        OPTREQITEM items[MIB_OPTION_KEYS] = {};
        const MIBOPTTABLE *table = (const MIBOPTTABLE *)MIB_OptionReqInfo();
        ASSERT_EQ(table->nKeys, (DWORD)MIB_OPTION_KEYS);
        for (int i = 0; i < MIB_OPTION_KEYS; i++)
            strcpy(items[i].szKeyword, table->pKeys[i].szKey);
        ASSERT_TRUE(MIB_OptionRequest(kAddress, MIB_OPTION_KEYS, items));
        b.append((const char *)items, sizeof items);
        MRKSUPREQ req[MIB_MRKSUP_ROWS] = {};
        for (int i = 0; i < MIB_MRKSUP_ROWS; i++)
            strcpy(req[i].szName, GET_MrkSupItemList()[i].szName);
        ASSERT_TRUE(MIB_MrkSupRequest(kAddress, MIB_MRKSUP_ROWS, req));
        b.append((const char *)req, sizeof req);
        for (int kind : {0, 1}) {
            OVERLAYINFO *o = MIB_OverlayRequest(kAddress, kind);
            ASSERT_NE(o, nullptr);
            b.append((const char *)o->pEntries, o->nCount * sizeof(OVERLAYENTRY));
            MIB_FreeOverlayInfo(o);
        }
        PROFILEINFO *p = MIB_ProfileRequest(kAddress);
        ASSERT_NE(p, nullptr);
        b.append((const char *)p->pList1, (p->nCount1 + p->nCount2 + p->nCount3) * sizeof(PROFILEENTRY));
        MIB_FreeProfileInfo(p);
        EXPECT_STREQ(items[0].szAnswer, "OpMachine5");
    }
    EXPECT_EQ(blocks[0].size(), blocks[1].size());
    EXPECT_TRUE(blocks[0] == blocks[1]);
    UnbindSnmpMgrApi();
    BindPath(false);
    UnbindSnmpMgrApi();
    PdWinsockReset();
}

}  // namespace

namespace {

// A system library that lacks one of its functions leaves SNMP unavailable
// (the built-in client does not stand in); a system folder with only one of
// the two libraries gets the built-in client.
TEST(MibPaths, WhichClientTheTableBinds)
{
    BindPath(true);
    UnbindSnmpMgrApi();
    PdSetExportAbsent(u"MGMTAPI.DLL", "SnmpMgrRequest", TRUE);
    EXPECT_FALSE(BindSnmpMgrApi());
    PdSetExportAbsent(u"MGMTAPI.DLL", "SnmpMgrRequest", FALSE);
    EXPECT_FALSE(SnmpFuncsBound());
    int any;
    SetLastError(0);
    EXPECT_FALSE(MIB_IsModelOK(&any));
    EXPECT_FALSE(MIB_IsAccessOK(kAddress));
    EXPECT_EQ(MIB_ProfileRequest(kAddress), nullptr);
    EXPECT_EQ(GetLastError(), 0u);

    char dir[1024];
    ASSERT_TRUE(PdToLinuxPath(u"C:\\Windows\\System32\\MGMTAPI.DLL", dir, sizeof dir));
    remove(dir);
    ASSERT_TRUE(BindSnmpMgrApi());
    EXPECT_TRUE(DDSnmpFuncs()->pfnMgrOpen == SnmpBuiltinOpen);
    // A second bind keeps what the first bound.
    EXPECT_TRUE(BindSnmpMgrApi());
    EXPECT_EQ(DDSnmpFuncs()->nBound, 1);
    UnbindSnmpMgrApi();
    BindPath(false);
    UnbindSnmpMgrApi();
}

}  // namespace
