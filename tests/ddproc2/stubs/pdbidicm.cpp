// A stand-in for the outside bidirectional device-status library: the 22
// exports of the real one, answering from a script that the test writes
// (the file named by the environment variable PDBIDICM_SCRIPT, read at every
// call) and logging every call it answers (appended to PDBIDICM_LOG).
//
// Script lines:
//   model TEXT | model2 TEXT       the name block's two model names
//   modelraw BYTE                  the first model name filled with BYTE, no terminator
//   oid 1.3.6...                   the sysObjectID
//   comm N                         the communication block's DWORD at 72
//   status N                       the status every answering call gives back
//   fail FUNC                      FUNC answers 1 (for a counted getter: the buffer call)
//   negative FUNC                  FUNC answers -1 (a counted getter: the count call)
//   count FUNC N                   the count call of FUNC reports N
//   recount FUNC N                 the buffer call of FUNC reports N afterwards
//   option KIND NAME...            an option record
//   memory KIND                    a memory record
//   tray ID PAPER MEDIA FLAG ORIENT WEIGHT COLOR HOLE   an input-tray record
//   finisher CAPS                  a finisher record
//   mediapath N                    the media-path DWORD
// Firmware and output-tray answers hold one empty record each.
#include "pdbase.h"
#include "iface/ifacebind.h"
#include "bidiapi.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

PDBIDICM_EXPORTS(PD_IFACE_DECLARE_ROW)

namespace {

// Built anew by Load for each use, so a test may rewrite the script between two calls. With no
// script the defaults answer: empty names, zero status, no records and no media path.
struct Script {
    std::string model, model2;
    // -1 means no modelraw line was read; 0 is a usable fill byte, so the reader tests for >= 0.
    int modelRaw = -1;
    std::vector<WORD> oid;
    DWORD comm = 0, status = 0;
    std::set<std::string> fail, negative;
    std::map<std::string, DWORD> count, recount;
    std::vector<std::vector<BYTE>> option, memory, tray, finisher;
    // Kept beside the value because a media path of 0 is a valid answer, while no line at all
    // makes the getter fail.
    bool hasMediaPath = false;
    DWORD mediaPath = 0;
};

// memcpy keeps the write independent of alignment. Neither helper checks the range, so at plus the
// field's width must lie within r.
void Put32(std::vector<BYTE> &r, size_t at, DWORD v) { memcpy(&r[at], &v, 4); }
void Put16(std::vector<BYTE> &r, size_t at, WORD v) { memcpy(&r[at], &v, 2); }

Script Load()
{
    Script s;
    const char *path = getenv("PDBIDICM_SCRIPT");
    if (!path)
        return s;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        auto num = [&]() {
            std::string t;
            in >> t;
            // Base 0 takes decimal, hex and octal, so 16, 0x10 and 020 all give 16. A missing
            // field leaves t empty and gives 0.
            return (DWORD)strtoul(t.c_str(), nullptr, 0);
        };
        auto rest = [&]() {
            std::string t;
            // Skips the blanks after the keyword but keeps those inside the text, so a model name
            // may hold several words.
            std::getline(in >> std::ws, t);
            return t;
        };
        if (word == "model") {
            s.model = rest();
        } else if (word == "model2") {
            s.model2 = rest();
        } else if (word == "modelraw") {
            s.modelRaw = (int)num();
        } else if (word == "oid") {
            std::string t = rest();
            // 1.3.6 becomes the three WORDs 1, 3 and 6; a component above 65535 keeps just its low
            // 16 bits.
            std::istringstream parts(t);
            std::string p;
            while (std::getline(parts, p, '.'))
                s.oid.push_back((WORD)strtoul(p.c_str(), nullptr, 10));
        } else if (word == "comm") {
            s.comm = num();
        } else if (word == "status") {
            s.status = num();
        } else if (word == "fail") {
            s.fail.insert(rest());
        } else if (word == "negative") {
            s.negative.insert(rest());
        } else if (word == "count" || word == "recount") {
            // count BdcGetDevFinisherInfo 5 with no finisher line makes the count call report 5
            // while the buffer call copies nothing and reports 0.
            std::string fn;
            in >> fn;
            (word == "count" ? s.count : s.recount)[fn] = num();
        } else if (word == "option") {
            std::vector<BYTE> r(BDC_OPTION_BYTES);
            Put32(r, BDC_OPTION_KIND, num());
            std::string name = rest();
            // The copy is cut at the field's width, so a name that fills the field has no
            // terminator; a shorter one is ended by the zeros the record starts with.
            memcpy(&r[BDC_OPTION_NAME], name.data(), std::min(name.size(), (size_t)BDC_OPTION_NAME_BYTES));
            s.option.push_back(r);
        } else if (word == "memory") {
            std::vector<BYTE> r(BDC_MEMORY_BYTES);
            Put32(r, BDC_MEMORY_KIND, num());
            s.memory.push_back(r);
        } else if (word == "tray") {
            std::vector<BYTE> r(BDC_INTRAY_BYTES);
            // One statement for each field keeps the reads in script order; as arguments of a
            // single call their order would be open.
            Put32(r, BDC_TRAY_ID, num());
            Put16(r, BDC_TRAY_PAPER, (WORD)num());
            Put32(r, BDC_TRAY_MEDIA, num());
            Put16(r, BDC_TRAY_FLAG, (WORD)num());
            Put32(r, BDC_TRAY_ORIENT, num());
            Put32(r, BDC_TRAY_WEIGHT, num());
            Put32(r, BDC_TRAY_COLOR, num());
            Put32(r, BDC_TRAY_HOLE, num());
            s.tray.push_back(r);
        } else if (word == "finisher") {
            std::vector<BYTE> r(BDC_FINISHER_BYTES);
            Put32(r, BDC_FINISHER_CAPS, num());
            s.finisher.push_back(r);
        } else if (word == "mediapath") {
            s.hasMediaPath = true;
            s.mediaPath = num();
        }
    }
    return s;
}

void Log(const char *fn, const BYTE *device, const DWORD *pCount, const void *buf, const DWORD *pStatus)
{
    const char *path = getenv("PDBIDICM_LOG");
    if (!path)
        return;
    std::ofstream f(path, std::ios::app);
    f << fn;
    if (device) {
        DWORD d0, d4, d72;
        memcpy(&d0, device, 4);
        memcpy(&d4, device + 4, 4);
        memcpy(&d72, device + BDC_DEV_COMM72, 4);
        // Both strings are bounded by strnlen, so a field filled to its end does not pull the
        // bytes behind it into the log.
        f << " dev=" << d0 << "," << d4 << " addr=" << std::string((const char *)device + BDC_DEV_ADDRESS, strnlen((const char *)device + BDC_DEV_ADDRESS, 64))
          << " comm72=" << d72
          << " community=" << std::string((const char *)device + BDC_DEV_COMMUNITY, strnlen((const char *)device + BDC_DEV_COMMUNITY, 32));
    }
    // The count as the caller passed it in, since Log runs before an answer is stored; buf tells
    // the count call (0) from the buffer call (1).
    if (pCount)
        f << " count=" << *pCount << " buf=" << (buf ? 1 : 0);
    if (pStatus)
        f << " status=" << *pStatus;
    f << "\n";
}

// Decides the result of a getter without a count. The status is written on success alone, and the
// callers fill their output block only after a 0.
INT Simple(const char *fn, const Script &s, DWORD *pStatus)
{
    if (s.negative.count(fn))
        return -1;
    if (s.fail.count(fn))
        return 1;
    *pStatus = s.status;
    return 0;
}

// Answers both halves of the two-call protocol: a null buf asks for the number of records, any
// other buf receives them. Negative acts on the first half and fail on the second, so a test can
// break either one alone.
INT Counted(const char *fn, BYTE *device, DWORD *pCount, DWORD *pStatus, BYTE *buf, const std::vector<std::vector<BYTE>> &records,
            size_t cbRecord)
{
    Script s = Load();
    Log(fn, device, pCount, buf, pStatus);
    if (!buf) {
        if (s.negative.count(fn))
            return -1;
        auto c = s.count.find(fn);
        *pCount = c != s.count.end() ? c->second : (DWORD)records.size();
        return 0;
    }
    if (s.fail.count(fn))
        return 1;
    // Copies no more than the caller's capacity: with room for 3 and 2 records, 2 are copied and
    // reported, while recount 7 would report 7 with the same 2 copied.
    size_t n = std::min((size_t)*pCount, records.size());
    for (size_t i = 0; i < n; i++)
        memcpy(buf + i * cbRecord, records[i].data(), cbRecord);
    auto r = s.recount.find(fn);
    *pCount = r != s.recount.end() ? r->second : (DWORD)n;
    *pStatus = s.status;
    return 0;
}

std::vector<std::vector<BYTE>> OneEmpty(size_t cb) { return {std::vector<BYTE>(cb)}; }

}  // namespace

INT WINAPI BdcGetLibVersion(DWORD *pStatus, BYTE *pOut)
{
    Script s = Load();
    Log("BdcGetLibVersion", nullptr, nullptr, nullptr, pStatus);
    if (s.negative.count("BdcGetLibVersion"))
        return -1;
    // The four bytes are the text and its terminator. They and the status are written before fail
    // is looked at, so here a result of 1 still comes with output.
    memcpy(pOut, "1.0", 4);
    *pStatus = s.status;
    return s.fail.count("BdcGetLibVersion") ? 1 : 0;
}

INT WINAPI BdcGetDevCommInfo(LPCSTR pszAddress, DWORD *pStatus, BYTE *pOut)
{
    Script s = Load();
    Log("BdcGetDevCommInfo", nullptr, nullptr, nullptr, pStatus);
    INT r = Simple("BdcGetDevCommInfo", s, pStatus);
    if (r == 0) {
        memset(pOut, 0, BDC_COMM_BYTES);
        memcpy(pOut + BDC_COMM_FIELD, &s.comm, 4);
        strncpy((char *)pOut + 4, pszAddress, 63);
    }
    return r;
}

INT WINAPI BdcGetDevNameEx(BYTE *pDevice, DWORD nLevel, DWORD *pStatus, BYTE *pOut)
{
    Script s = Load();
    Log("BdcGetDevNameEx", pDevice, nullptr, nullptr, pStatus);
    // A wrong level gives -1 whatever the script says, though the call has been logged by then.
    INT r = nLevel == BDC_LEVEL ? Simple("BdcGetDevNameEx", s, pStatus) : -1;
    if (r == 0) {
        memset(pOut, 0, BDC_NAME_BYTES);
        // The raw fill covers the whole field and leaves no terminator, as does a model name as
        // long as the field.
        if (s.modelRaw >= 0)
            memset(pOut + BDC_NAME_MODEL, s.modelRaw, BDC_NAME_MODEL_BYTES);
        else
            strncpy((char *)pOut + BDC_NAME_MODEL, s.model.c_str(), BDC_NAME_MODEL_BYTES);
        strncpy((char *)pOut + BDC_NAME_MODEL2, s.model2.c_str(), BDC_NAME_MODEL2_BYTES);
        for (size_t i = 0; i < s.oid.size() && i < BDC_NAME_OID_MAX; i++)
            memcpy(pOut + BDC_NAME_OID + 2 * i, &s.oid[i], 2);
    }
    return r;
}

INT WINAPI BdcGetDevMemoryCapacity(BYTE *pDevice, DWORD *pCount, DWORD *pStatus, BYTE *pBuf)
{
    // The temporary Script lives until the full expression ends, so the reference to its records
    // holds throughout Counted, which loads the script again for the overrides.
    return Counted("BdcGetDevMemoryCapacity", pDevice, pCount, pStatus, pBuf, Load().memory, BDC_MEMORY_BYTES);
}

INT WINAPI BdcGetDevFirmwareVersion(BYTE *pDevice, DWORD *pCount, DWORD *pStatus, BYTE *pBuf)
{
    return Counted("BdcGetDevFirmwareVersion", pDevice, pCount, pStatus, pBuf, OneEmpty(BDC_FIRMWARE_BYTES),
                   BDC_FIRMWARE_BYTES);
}

INT WINAPI BdcGetDevOptionInfo(BYTE *pDevice, DWORD *pCount, DWORD *pStatus, BYTE *pBuf)
{
    return Counted("BdcGetDevOptionInfo", pDevice, pCount, pStatus, pBuf, Load().option, BDC_OPTION_BYTES);
}

INT WINAPI BdcGetDevInputTrayInfoEx(BYTE *pDevice, DWORD *pCount, DWORD nLevel, DWORD *pStatus, BYTE *pBuf)
{
    // Returns before Counted, so a call with a wrong level leaves no line in the log.
    if (nLevel != BDC_LEVEL)
        return -1;
    return Counted("BdcGetDevInputTrayInfoEx", pDevice, pCount, pStatus, pBuf, Load().tray, BDC_INTRAY_BYTES);
}

INT WINAPI BdcGetDevOutputTrayInfo(BYTE *pDevice, DWORD *pCount, DWORD *pStatus, BYTE *pBuf)
{
    return Counted("BdcGetDevOutputTrayInfo", pDevice, pCount, pStatus, pBuf, OneEmpty(BDC_OUTTRAY_BYTES),
                   BDC_OUTTRAY_BYTES);
}

INT WINAPI BdcGetDevMediaPathInfo(BYTE *pDevice, DWORD *pStatus, BYTE *pOut)
{
    Script s = Load();
    Log("BdcGetDevMediaPathInfo", pDevice, nullptr, nullptr, pStatus);
    // Checked before Simple: without a mediapath line the result is 1 even if the script also
    // names this getter as negative.
    if (!s.hasMediaPath)
        return 1;
    INT r = Simple("BdcGetDevMediaPathInfo", s, pStatus);
    if (r == 0) {
        memset(pOut, 0, BDC_MEDIAPATH_BYTES);
        memcpy(pOut + BDC_MEDIAPATH_VALUE, &s.mediaPath, 4);
    }
    return r;
}

INT WINAPI BdcGetDevFinisherInfo(BYTE *pDevice, DWORD *pCount, DWORD *pStatus, BYTE *pBuf)
{
    return Counted("BdcGetDevFinisherInfo", pDevice, pCount, pStatus, pBuf, Load().finisher, BDC_FINISHER_BYTES);
}

// The functions this driver binds but never calls.
#define PDBIDICM_UNUSED(name)                                                                                  \
    INT WINAPI name(void *) { return -1; }
PDBIDICM_UNUSED(BdcGetDevIpAddress)
PDBIDICM_UNUSED(BdcGetDevName)
PDBIDICM_UNUSED(BdcGetDevInputTrayInfo)
PDBIDICM_UNUSED(BdcGetDevStatus)
PDBIDICM_UNUSED(BdcBeginDevEventNotify)
PDBIDICM_UNUSED(BdcEndDevEventNotify)
PDBIDICM_UNUSED(BdcBeginNotifyPrint)
PDBIDICM_UNUSED(BdcGetDevJobHistoryList)
PDBIDICM_UNUSED(BdcEndNotifyPrint)
PDBIDICM_UNUSED(BdcBeginNotifyJobCompletion)
PDBIDICM_UNUSED(BdcGetReceiveAddress)
PDBIDICM_UNUSED(BdcEndNotifyJobCompletion)

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
