// Times the whole option acquisition over SNMP (the 13 option keys, the 13
// consumables, both overlay walks and the profile walk) against Debian's
// snmpd on loopback, once through the built-in client and once through the
// system's SNMP library, for overlay and profile tables of growing size.
//
//   bench_snmp [rounds]      (default 3; the median round is reported)
#include "snmpdagent.h"
#include "snmpfuncs.h"
#include "mibquery.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_winsock.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

char kAddress[] = "127.0.0.1";
// Root under which Device writes its rows; the table, column and row numbers are appended to it.
const char E[] = ".1.3.6.1.4.1.52107.1.1.1.1.6";

std::string ReadText(const char *path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The test device with its form and profile tables replaced by n rows each.
std::string Device(int n)
{
    std::string out;
    std::istringstream in(ReadText(DDPROC_AGENT_DATA));
    // The match is a plain substring test that ends in the first digit of the next number, so one
    // test drops the tables at 12 and 13 alike. A line to be kept must not lie under a number that
    // starts with 1 there.
    for (std::string l; std::getline(in, l);)
        if (l.find(".52107.1.1.1.1.6.1") == std::string::npos)
            out += l + "\n";
    char line[256];
    for (int i = 1; i <= n; i++) {
        // The two varying columns spread the rows over different values: odd rows get 1 and even
        // rows 2, and in the profile table every third row gets 3 and the others 1. With n = 10
        // that is five and five forms, and three profiles (rows 3, 6 and 9) against seven.
        const char *cols[][3] = {{"12.1.1.2.1", "integer", i % 2 ? "1" : "2"},
                                 {"12.1.1.3.1", "string", "Form"},
                                 {"12.1.1.4.1", "string", "comment"},
                                 {"12.1.1.5.1", "integer", "4"},
                                 {"13.1.1.2.1", "integer", "3"},
                                 {"13.1.1.3.1", "string", "Profile"},
                                 {"13.1.1.4.1", "string", "KEY"},
                                 {"13.1.1.5.1", "integer", i % 3 ? "1" : "3"},
                                 {"13.1.1.6.1", "integer", "6"}};
        for (auto &c : cols) {
            // String values get the row number appended so that they differ from row to row, while
            // integers stay as listed. Row 7 of the second column becomes E, then .12.1.1.3.1.7
            // string Form7.
            snprintf(line, sizeof line, "%s.%s.%d %s %s%s\n", E, c[0], i, c[1], c[2],
                     strcmp(c[1], "string") == 0 ? std::to_string(i).c_str() : "");
            out += line;
        }
    }
    return out;
}

// Chooses the client by the presence of the two DLLs in the sandbox's system folder: copied in for
// the system's library, removed for the built-in one. The old binding is dropped first, and the
// files must be in place before BindSnmpMgrApi runs.
bool Bind(bool systemLibrary)
{
    UnbindSnmpMgrApi();
    char dir[1024];
    // After a reset the path is asked for again, because dir may hold nothing usable from the
    // failed first call.
    if (!PdToLinuxPath(u"C:\\Windows\\System32", dir, sizeof dir) || access(dir, F_OK) != 0) {
        PdSandboxReset();
        PdToLinuxPath(u"C:\\Windows\\System32", dir, sizeof dir);
    }
    for (const char *m : {"MGMTAPI.DLL", "SNMPAPI.DLL"}) {
        std::string to = std::string(dir) + "/" + m;
        if (systemLibrary) {
            std::ifstream in(std::string(DDPROC_SYSMOD_DIR) + "/" + m, std::ios::binary);
            std::ofstream out(to, std::ios::binary);
            out << in.rdbuf();
        } else {
            remove(to.c_str());
        }
    }
    // Binding alone is not enough: the open function must be the built-in one exactly when that
    // was asked for. Otherwise a fallback to the other client would be timed under the wrong
    // column.
    return BindSnmpMgrApi() && SnmpFuncsBound() && (DDSnmpFuncs()->pfnMgrOpen == SnmpBuiltinOpen) == !systemLibrary;
}

// One acquisition; the number of GET requests it made comes from the
// answers' sizes.
double Acquire(DWORD *forms, DWORD *profiles)
{
    // The clock also covers filling the request arrays and freeing the answers, not just the
    // network traffic.
    auto t0 = std::chrono::steady_clock::now();
    const MIBOPTTABLE *table = (const MIBOPTTABLE *)MIB_OptionReqInfo();
    std::vector<OPTREQITEM> items(table->nKeys);
    for (DWORD i = 0; i < table->nKeys; i++)
        strcpy(items[i].szKeyword, table->pKeys[i].szKey);
    MIB_OptionRequest(kAddress, (UINT)items.size(), items.data());
    MRKSUPREQ req[MIB_MRKSUP_ROWS] = {};
    for (int i = 0; i < MIB_MRKSUP_ROWS; i++)
        strcpy(req[i].szName, GET_MrkSupItemList()[i].szName);
    MIB_MrkSupRequest(kAddress, MIB_MRKSUP_ROWS, req);
    *forms = 0;
    // The forms of both overlay kinds are added up; a null answer adds none.
    for (int kind : {0, 1}) {
        OVERLAYINFO *o = MIB_OverlayRequest(kAddress, kind);
        if (o)
            *forms += o->nCount;
        MIB_FreeOverlayInfo(o);
    }
    PROFILEINFO *p = MIB_ProfileRequest(kAddress);
    *profiles = p ? p->nCount1 + p->nCount2 + p->nCount3 : 0;
    MIB_FreeProfileInfo(p);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char **argv)
{
    int rounds = argc > 1 ? atoi(argv[1]) : 3;
    // Text that is not a number gives 0 from atoi and is raised to 1, which also keeps the list of
    // times non-empty for the median below.
    if (rounds < 1)
        rounds = 1;
    std::string why;
    if (!SnmpdAgent::Available(&why)) {
        fprintf(stderr, "bench_snmp: %s\n", why.c_str());
        // Exit code 2 tells an unavailable snmpd apart from a failed run, which gives 1.
        return 2;
    }
    SnmpdAgent agent;
    std::string error;
    if (!agent.Start(g_MibModelDescriptions[0], Device(0), &error)) {
        fprintf(stderr, "bench_snmp: %s\n", error.c_str());
        return 1;
    }
    // Requests to the SNMP port 161 are led to the port the agent got, so this follows Start.
    PdWinsockMapPort(161, agent.Port());
    printf("option acquisition against snmpd on loopback (median of %d rounds, ms)\n", rounds);
    printf("%8s %8s %10s %14s %14s\n", "rows", "forms", "profiles", "built-in", "system lib");
    for (int n : {0, 10, 50, 100, 200}) {
        agent.SetData(Device(n));
        double ms[2];
        DWORD forms = 0, profiles = 0;
        for (int path = 0; path < 2; path++) {
            // Binding happens outside Acquire, so copying or removing the DLLs is not timed.
            if (!Bind(path == 1)) {
                fprintf(stderr, "bench_snmp: the SNMP table did not bind\n");
                return 1;
            }
            std::vector<double> t;
            for (int r = 0; r < rounds; r++)
                t.push_back(Acquire(&forms, &profiles));
            std::sort(t.begin(), t.end());
            // With 3 rounds this is index 1, the true median; with an even count such as 4 it is
            // index 2, the slower of the middle two.
            ms[path] = t[t.size() / 2];
        }
        printf("%8d %8u %10u %14.1f %14.1f\n", n, forms, profiles, ms[0], ms[1]);
    }
    UnbindSnmpMgrApi();
    // Binding the built-in client once more removes the copied DLLs from the sandbox, so a later
    // run does not find them there.
    Bind(false);
    UnbindSnmpMgrApi();
    return 0;
}
