// The lasting state: the registry, printers, printer data and user forms
// kept in a state folder outlive the process that wrote them; processes
// that write at once lose nothing; a process killed inside a write leaves
// the state as the last whole write left it.  Each "run" is a process of
// its own (fork), as the tools are.
#include <windows.h>
#include <winspool.h>
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

LPWSTR KeptW(const char16_t *s)
{
    return const_cast<LPWSTR>(s);
}

const char16_t kKept[] = u"Kept Printer";

void SetReg(HKEY root, const char16_t *key, const char16_t *name, DWORD type, const void *data, DWORD cb)
{
    HKEY k = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExW(k, name, 0, type, (const BYTE *)data, cb);
    RegCloseKey(k);
}

std::string StateFileBytes(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void PutStateFileBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

bool StateFileThere(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs SQL on an SQLite file with Python's own sqlite3 (another program's
// file, or one of an earlier build) and answers what its statements
// return, one value a line.
std::string ForeignSql(const std::string &file, const std::string &sql)
{
    static const char kRunner[] = R"(import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
rows = []
for statement in open(sys.argv[2]).read().split(";"):
    if statement.strip():
        rows += c.execute(statement).fetchall()
c.close()
print("\n".join(str(v) for r in rows for v in r))
)";
    PutStateFileBytes(file + ".py", kRunner);
    PutStateFileBytes(file + ".sql", sql);
    std::string cmd = std::string(PYTHON3) + " '" + file + ".py' '" + file + "' '" + file + ".sql'";
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    unlink((file + ".py").c_str());
    unlink((file + ".sql").c_str());
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The tables the earlier build made in its state files, which carry no mark.
const char kEarlierStateTables[] =
    "CREATE TABLE regkey(fold TEXT PRIMARY KEY, path TEXT NOT NULL, cls TEXT NOT NULL);"
    "CREATE TABLE regvalue(id INTEGER PRIMARY KEY, keyfold TEXT NOT NULL, key TEXT NOT NULL,"
    " namefold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB, UNIQUE(keyfold, namefold));"
    "CREATE TABLE printer(fold TEXT PRIMARY KEY, name TEXT NOT NULL, port TEXT, driver TEXT,"
    " share TEXT, comment TEXT, location TEXT, attributes INTEGER, status INTEGER, admin INTEGER,"
    " devmode BLOB, userdevmode BLOB);"
    "CREATE TABLE printerdata(id INTEGER PRIMARY KEY, printer TEXT NOT NULL, keyfold TEXT NOT NULL,"
    " key TEXT NOT NULL, namefold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB,"
    " UNIQUE(printer, keyfold, namefold));"
    "CREATE TABLE form(fold TEXT PRIMARY KEY, name TEXT NOT NULL, flags INTEGER, cx INTEGER,"
    " cy INTEGER, l INTEGER, t INTEGER, r INTEGER, b INTEGER);";

class StateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/pdstate-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir_ = tmpl;
        Forget();
    }
    void TearDown() override
    {
        Forget();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // This process's memory as a new process finds it: nothing.
    static void Forget()
    {
        PdStateClose();
        PdStateSetCommitHook(nullptr, nullptr);
        PdSpoolReset();
        PdRegistryReset();
    }

    // A new "run": memory emptied, then the state folder loaded.
    void Reopen()
    {
        Forget();
        ASSERT_TRUE(PdStateOpen(dir_.c_str()));
    }

    // Runs body in a child process that opens the state folder first;
    // returns the child's wait status.  The children wait at the gate
    // until Release, so that several start writing together.
    pid_t Spawn(void (*body)(int), int arg)
    {
        if (gate_[0] < 0) {
            EXPECT_EQ(0, pipe(gate_));
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(gate_[1]);
            char c;
            while (read(gate_[0], &c, 1) > 0) {
            }
            if (!PdStateOpen(dir_.c_str())) _exit(2);
            body(arg);
            _exit(0);
        }
        return pid;
    }
    void Release()
    {
        close(gate_[0]);
        close(gate_[1]);
        gate_[0] = gate_[1] = -1;
    }
    static int Wait(pid_t pid)
    {
        int st = 0;
        waitpid(pid, &st, 0);
        return st;
    }

    static HANDLE Open()
    {
        PRINTER_DEFAULTSW pd = {NULL, NULL, PRINTER_ALL_ACCESS};
        HANDLE h = NULL;
        EXPECT_TRUE(OpenPrinterW(KeptW(kKept), &h, &pd)) << "error " << GetLastError();
        return h;
    }
    // Gives the printer a DEVMODE whose only field is the copies.
    static BOOL SetCopies(HANDLE h, short copies)
    {
        DEVMODEW dm = {};
        dm.dmSize = sizeof dm;
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmFields = DM_COPIES;
        dm.dmCopies = copies;
        PRINTER_INFO_9W pi9 = {&dm};
        return SetPrinterW(h, 9, (LPBYTE)&pi9, 0);
    }
    static std::vector<BYTE> Data(const char16_t *key, const char16_t *value)
    {
        DWORD type = 0, need = 0;
        std::vector<BYTE> out;
        if (PdGetPrinterDataRaw(kKept, key, value, &type, nullptr, 0, &need) != ERROR_MORE_DATA &&
            need == 0)
            return out;
        out.resize(need);
        if (PdGetPrinterDataRaw(kKept, key, value, &type, out.data(), need, &need) != ERROR_SUCCESS)
            out.clear();
        return out;
    }
    static bool RegValue(HKEY root, const char16_t *key, const char16_t *value, std::vector<BYTE> &out)
    {
        DWORD cb = 0;
        if (RegGetValueW(root, key, value, RRF_RT_ANY, nullptr, nullptr, &cb) != ERROR_SUCCESS) return false;
        out.resize(cb);
        return RegGetValueW(root, key, value, RRF_RT_ANY, nullptr, out.data(), &cb) == ERROR_SUCCESS;
    }
    static DWORD Dword(HKEY root, const char16_t *key, const char16_t *value)
    {
        DWORD v = 0, cb = sizeof v;
        if (RegGetValueW(root, key, value, RRF_RT_REG_DWORD, nullptr, &v, &cb) != ERROR_SUCCESS) return 0xFFFFFFFF;
        return v;
    }

    // A run that stores HKLM\Software\Kept\Closed = 1 and closes the
    // store: state.db alone holds it.
    void RunAndClose()
    {
        pid_t closed = Spawn(
            [](int) {
                DWORD v = 1;
                SetReg(HKEY_LOCAL_MACHINE, u"Software\\Kept", u"Closed", REG_DWORD, &v, sizeof v);
                PdStateClose();
            },
            0);
        Release();
        ASSERT_EQ(0, Wait(closed));
    }

    std::string dir_;
    int gate_[2] = {-1, -1};
};

// What one run stores, of every kind the state keeps, and what a later run
// (another process) finds; deletions last as well.
TEST_F(StateTest, WhatOneRunStoresTheNextFinds)
{
    pid_t pid = Spawn(
        [](int) {
            PdAddPrinter(kKept, u"FILE:", u"PD Driver", TRUE);
            HANDLE h = Open();
            BYTE blob[3] = {1, 2, 3};
            SetPrinterDataExW(h, u"PrinterDriverData", u"Block", REG_BINARY, blob, 3);
            SetPrinterDataExW(h, u"PrinterDriverData", u"Gone", REG_BINARY, blob, 1);
            DeletePrinterDataExW(h, u"PrinterDriverData", u"Gone");
            SetCopies(h, 7);
            FORM_INFO_1W form = {FORM_USER, KeptW(u"Kept Form"), {100000, 200000}, {0, 0, 100000, 200000}};
            AddFormW(h, 1, (LPBYTE)&form);
            FORM_INFO_1W gone = {FORM_USER, KeptW(u"Gone Form"), {1000, 2000}, {0, 0, 1000, 2000}};
            AddFormW(h, 1, (LPBYTE)&gone);
            DeleteFormW(h, KeptW(u"Gone Form"));
            ClosePrinter(h);

            HKEY k = nullptr;
            RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kept\\Sub", 0, KeptW(u"cls"), 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr);
            DWORD v = 42;
            RegSetValueExW(k, u"Answer", 0, REG_DWORD, (const BYTE *)&v, sizeof v);
            v = 43;
            RegSetValueExW(k, u"Answer", 0, REG_DWORD, (const BYTE *)&v, sizeof v);
            RegSetValueExW(k, u"Dropped", 0, REG_DWORD, (const BYTE *)&v, sizeof v);
            RegDeleteValueW(k, u"Dropped");
            RegCloseKey(k);
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Doomed\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &k, nullptr);
            RegSetValueExW(k, u"X", 0, REG_DWORD, (const BYTE *)&v, sizeof v);
            RegCloseKey(k);
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Doomed");
        },
        0);
    Release();
    ASSERT_EQ(0, Wait(pid));

    Reopen();
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3}), Data(u"PrinterDriverData", u"Block"));
    EXPECT_TRUE(Data(u"PrinterDriverData", u"Gone").empty());
    DEVMODEW dm = {};
    ASSERT_EQ((DWORD)sizeof dm, PdGetPrinterDevMode(kKept, TRUE, &dm, sizeof dm));
    EXPECT_EQ(7, dm.dmCopies);
    HANDLE h = Open();
    std::vector<BYTE> buf(4096);
    DWORD need = 0;
    EXPECT_TRUE(GetFormW(h, KeptW(u"Kept Form"), 1, buf.data(), (DWORD)buf.size(), &need));
    EXPECT_EQ(200000, ((FORM_INFO_1W *)buf.data())->Size.cy);
    EXPECT_FALSE(GetFormW(h, KeptW(u"Gone Form"), 1, buf.data(), (DWORD)buf.size(), &need));
    EXPECT_TRUE(GetFormW(h, KeptW(u"A4"), 1, buf.data(), (DWORD)buf.size(), &need));  // the built-in ones stay
    ClosePrinter(h);

    EXPECT_EQ(43u, Dword(HKEY_CURRENT_USER, u"Software\\Kept\\Sub", u"Answer"));
    EXPECT_EQ(0xFFFFFFFFu, Dword(HKEY_CURRENT_USER, u"Software\\Kept\\Sub", u"Dropped"));
    HKEY k = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept\\Sub", 0, KEY_READ, &k));
    WCHAR cls[16] = {};
    DWORD cch = 16;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyW(k, cls, &cch, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr));
    EXPECT_EQ(std::u16string(u"cls"), std::u16string(cls));
    RegCloseKey(k);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Doomed", 0, KEY_READ, &k));

    // A printer deleted is gone for the next run, with its data.
    ASSERT_TRUE(PdDeletePrinter(kKept));
    Reopen();
    EXPECT_EQ(0u, PdGetPrinterDevMode(kKept, TRUE, nullptr, 0));
    EXPECT_TRUE(Data(u"PrinterDriverData", u"Block").empty());
}

// Four processes write at once, each its own registry values and printer
// data; every write of every one is there afterwards.
TEST_F(StateTest, WritersAtOnceLoseNothing)
{
    ASSERT_TRUE(PdStateOpen(dir_.c_str()));
    ASSERT_TRUE(PdAddPrinter(kKept, u"FILE:", u"PD Driver", TRUE));
    Forget();

    const int kWriters = 4, kEach = 60;
    std::vector<pid_t> pids;
    for (int w = 0; w < kWriters; ++w)
        pids.push_back(Spawn(
            [](int w) {
                HANDLE h = Open();
                for (int i = 0; i < kEach; ++i) {
                    std::u16string name = u"w" + std::u16string(1, (char16_t)(u'0' + w)) + u"-" +
                                          std::u16string(1, (char16_t)(u'A' + i % 26)) +
                                          std::u16string(1, (char16_t)(u'a' + i / 26));
                    DWORD v = (DWORD)(w * 1000 + i);
                    SetReg(HKEY_CURRENT_USER, u"Software\\Writers", name.c_str(), REG_DWORD, &v, sizeof v);
                    SetPrinterDataExW(h, u"PrinterDriverData", name.c_str(), REG_DWORD, (LPBYTE)&v, sizeof v);
                }
                ClosePrinter(h);
            },
            w));
    Release();
    for (pid_t p : pids) ASSERT_EQ(0, Wait(p));

    Reopen();
    int found = 0, foundData = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; ++i) {
            std::u16string name = u"w" + std::u16string(1, (char16_t)(u'0' + w)) + u"-" +
                                  std::u16string(1, (char16_t)(u'A' + i % 26)) +
                                  std::u16string(1, (char16_t)(u'a' + i / 26));
            DWORD want = (DWORD)(w * 1000 + i);
            found += Dword(HKEY_CURRENT_USER, u"Software\\Writers", name.c_str()) == want;
            std::vector<BYTE> d = Data(u"PrinterDriverData", name.c_str());
            DWORD got = 0;
            if (d.size() == 4) memcpy(&got, d.data(), 4);
            foundData += d.size() == 4 && got == want;
        }
    EXPECT_EQ(kWriters * kEach, found);
    EXPECT_EQ(kWriters * kEach, foundData);
}

void KillSelf(void *)
{
    raise(SIGKILL);
}

// A process killed inside a write (after its changes, before its commit)
// leaves the state the last whole write left: a tree of keys about to be
// deleted, a large printer-data value about to be replaced, a printer about
// to be deleted are all there, whole, for the next run.
TEST_F(StateTest, KilledInAWriteLeavesThePreviousStateWhole)
{
    pid_t setup = Spawn(
        [](int) {
            PdAddPrinter(kKept, u"FILE:", u"PD Driver", TRUE);
            HANDLE h = Open();
            std::vector<BYTE> big(1 << 20, 0xA5);
            SetPrinterDataExW(h, u"PrinterDriverData", u"Big", REG_BINARY, big.data(), (DWORD)big.size());
            ClosePrinter(h);
            for (DWORD i = 0; i < 200; ++i) {
                std::u16string name = u"v" + std::u16string(1, (char16_t)(u'A' + i % 26)) +
                                      std::u16string(1, (char16_t)(u'a' + i / 26));
                SetReg(HKEY_LOCAL_MACHINE, u"Software\\Tree\\Leaf", name.c_str(), REG_DWORD, &i, sizeof i);
            }
        },
        0);
    Release();
    ASSERT_EQ(0, Wait(setup));

    static void (*const kKilledWrites[])(int) = {
        [](int) { RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Tree"); },
        [](int) {
            HANDLE h = Open();
            std::vector<BYTE> other(1 << 20, 0x5A);
            SetPrinterDataExW(h, u"PrinterDriverData", u"Big", REG_BINARY, other.data(), (DWORD)other.size());
        },
        [](int) { PdDeletePrinter(kKept); },
        // All three in one batch, killed as it commits.
        [](int) {
            PdStateBeginBatch();
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Tree");
            HANDLE h = Open();
            std::vector<BYTE> other(1 << 20, 0x5A);
            SetPrinterDataExW(h, u"PrinterDriverData", u"Big", REG_BINARY, other.data(), (DWORD)other.size());
            ClosePrinter(h);
            PdDeletePrinter(kKept);
            PdStateEndBatch();
        },
    };
    for (size_t c = 0; c < sizeof kKilledWrites / sizeof *kKilledWrites; ++c) {
        SCOPED_TRACE("killed write " + std::to_string(c));
        pid_t pid = Spawn(
            [](int c) {
                PdStateSetCommitHook(KillSelf, nullptr);
                kKilledWrites[c](c);
                _exit(3);  // not reached: the commit hook kills the process
            },
            (int)c);
        Release();
        int st = Wait(pid);
        ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "status " << st;

        Reopen();
        for (DWORD i = 0; i < 200; ++i) {
            std::u16string name = u"v" + std::u16string(1, (char16_t)(u'A' + i % 26)) +
                                  std::u16string(1, (char16_t)(u'a' + i / 26));
            ASSERT_EQ(i, Dword(HKEY_LOCAL_MACHINE, u"Software\\Tree\\Leaf", name.c_str()));
        }
        EXPECT_EQ(std::vector<BYTE>(1 << 20, 0xA5), Data(u"PrinterDriverData", u"Big"));
        Forget();
    }
}

// A writer killed at an arbitrary moment of a run of large writes, once its
// first write has returned: the next run finds one of the values it wrote,
// whole, in every round.
TEST_F(StateTest, KilledAtAnyMomentLeavesAWholeValue)
{
    for (int round = 0; round < 5; ++round) {
        int written[2];
        ASSERT_EQ(0, pipe(written));
        pid_t pid = Spawn(
            [](int fd) {
                std::vector<BYTE> v(256 * 1024);
                for (unsigned n = 1;; ++n) {
                    std::fill(v.begin(), v.end(), (BYTE)n);
                    SetReg(HKEY_CURRENT_USER, u"Software\\Churn", u"V", REG_BINARY, v.data(),
                                    (DWORD)v.size());
                    if (n == 1 && (write(fd, "1", 1) != 1 || close(fd) != 0))
                        _exit(3);
                }
            },
            written[1]);
        close(written[1]);
        Release();
        // The kill falls in a later write, a different moment each round.
        char c = 0;
        ASSERT_EQ(1, read(written[0], &c, 1)) << "round " << round << ": the writer stopped before its first write";
        close(written[0]);
        usleep(1000 + 17000 * round);
        kill(pid, SIGKILL);
        Wait(pid);

        Reopen();
        std::vector<BYTE> got;
        ASSERT_TRUE(RegValue(HKEY_CURRENT_USER, u"Software\\Churn", u"V", got)) << "round " << round;
        ASSERT_EQ(256u * 1024, got.size());
        EXPECT_EQ(std::vector<BYTE>(got.size(), got[0]), got) << "round " << round;
        Forget();
    }
}

// A write the file does not take (here no file may grow, as on a full
// disk) fails the call that made it, as the registry's and the spooler's
// calls fail theirs; the program reads on what was there before the call,
// and so does the next run.
TEST_F(StateTest, AWriteTheFileDoesNotTakeFailsItsCall)
{
    pid_t setup = Spawn(
        [](int) {
            PdAddPrinter(kKept, u"FILE:", u"PD Driver", TRUE);
            HANDLE h = Open();
            BYTE one = 1;
            SetPrinterDataExW(h, u"PrinterDriverData", u"Kept", REG_BINARY, &one, 1);
            SetCopies(h, 3);
            FORM_INFO_1W form = {FORM_USER, KeptW(u"Kept Form"), {100000, 200000}, {0, 0, 100000, 200000}};
            AddFormW(h, 1, (LPBYTE)&form);
            ClosePrinter(h);
            DWORD v = 1;
            SetReg(HKEY_CURRENT_USER, u"Software\\Kept", u"Value", REG_DWORD, &v, sizeof v);
        },
        0);
    Release();
    ASSERT_EQ(0, Wait(setup));

    // Each call's error (0: it succeeded), and whether what it would have
    // changed reads as before.
    static const struct {
        const char *call;
        DWORD (*write)();
        bool (*asBefore)();
    } kCalls[] = {
        {"RegSetValueExW",
         [] {
             HKEY k = nullptr;
             RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_ALL_ACCESS, &k);
             DWORD v = 2;
             DWORD e = (DWORD)RegSetValueExW(k, u"Value", 0, REG_DWORD, (const BYTE *)&v, sizeof v);
             RegCloseKey(k);
             return e;
         },
         [] { return Dword(HKEY_CURRENT_USER, u"Software\\Kept", u"Value") == 1; }},
        {"RegCreateKeyExW",
         [] {
             HKEY k = nullptr;
             DWORD e = (DWORD)RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Kept\\New", 0, nullptr, 0,
                                              KEY_ALL_ACCESS, nullptr, &k, nullptr);
             if (e == ERROR_SUCCESS) RegCloseKey(k);
             return e;
         },
         [] {
             HKEY k = nullptr;
             return RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept\\New", 0, KEY_READ, &k) == ERROR_FILE_NOT_FOUND;
         }},
        {"RegDeleteValueW",
         [] {
             HKEY k = nullptr;
             RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kept", 0, KEY_ALL_ACCESS, &k);
             DWORD e = (DWORD)RegDeleteValueW(k, u"Value");
             RegCloseKey(k);
             return e;
         },
         [] { return Dword(HKEY_CURRENT_USER, u"Software\\Kept", u"Value") == 1; }},
        {"RegDeleteTreeW", [] { return (DWORD)RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Kept"); },
         [] { return Dword(HKEY_CURRENT_USER, u"Software\\Kept", u"Value") == 1; }},
        {"SetPrinterDataExW",
         [] {
             HANDLE h = Open();
             BYTE two = 2;
             DWORD e = SetPrinterDataExW(h, u"PrinterDriverData", u"Kept", REG_BINARY, &two, 1);
             ClosePrinter(h);
             return e;
         },
         [] { return Data(u"PrinterDriverData", u"Kept") == std::vector<BYTE>{1}; }},
        {"DeletePrinterDataExW",
         [] {
             HANDLE h = Open();
             DWORD e = DeletePrinterDataExW(h, u"PrinterDriverData", u"Kept");
             ClosePrinter(h);
             return e;
         },
         [] { return Data(u"PrinterDriverData", u"Kept") == std::vector<BYTE>{1}; }},
        {"SetPrinterW",
         [] {
             HANDLE h = Open();
             SetLastError(0);
             DWORD e = SetCopies(h, 9) ? 0 : GetLastError();
             ClosePrinter(h);
             return e;
         },
         [] {
             DEVMODEW dm = {};
             return PdGetPrinterDevMode(kKept, TRUE, &dm, sizeof dm) == sizeof dm && dm.dmCopies == 3;
         }},
        {"AddFormW",
         [] {
             HANDLE h = Open();
             FORM_INFO_1W form = {FORM_USER, KeptW(u"New Form"), {1000, 2000}, {0, 0, 1000, 2000}};
             SetLastError(0);
             DWORD e = AddFormW(h, 1, (LPBYTE)&form) ? 0 : GetLastError();
             ClosePrinter(h);
             return e;
         },
         [] {
             HANDLE h = Open();
             std::vector<BYTE> buf(4096);
             DWORD need = 0;
             bool absent = !GetFormW(h, KeptW(u"New Form"), 1, buf.data(), (DWORD)buf.size(), &need);
             ClosePrinter(h);
             return absent;
         }},
        {"DeleteFormW",
         [] {
             HANDLE h = Open();
             SetLastError(0);
             DWORD e = DeleteFormW(h, KeptW(u"Kept Form")) ? 0 : GetLastError();
             ClosePrinter(h);
             return e;
         },
         [] {
             HANDLE h = Open();
             std::vector<BYTE> buf(4096);
             DWORD need = 0;
             bool there = GetFormW(h, KeptW(u"Kept Form"), 1, buf.data(), (DWORD)buf.size(), &need);
             ClosePrinter(h);
             return there;
         }},
    };
    for (size_t c = 0; c < sizeof kCalls / sizeof *kCalls; ++c) {
        SCOPED_TRACE(kCalls[c].call);
        pid_t pid = Spawn(
            [](int c) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit none = {0, RLIM_INFINITY};
                setrlimit(RLIMIT_FSIZE, &none);
                DWORD e = kCalls[c].write();
                if (e == ERROR_SUCCESS) _exit(10);  // the call said the change was made
                if (!kCalls[c].asBefore()) _exit(11);  // memory has a change the file has not
                if (PdStateGetWriteError(nullptr, 0) != e) _exit(12);  // the program cannot tell
                _exit(0);
            },
            (int)c);
        Release();
        int st = Wait(pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0)
            << "status " << (WIFEXITED(st) ? WEXITSTATUS(st) : -1)
            << " (10: the call succeeded; 11: it failed but its change is read back; 12: the store does not "
               "report it)";
        Reopen();
        EXPECT_TRUE(kCalls[c].asBefore()) << "the next run reads a change that failed";
        Forget();
    }

    // A batch the file does not take fails as a whole at its end, and the
    // next run finds none of its changes.
    pid_t batch = Spawn(
        [](int) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit none = {0, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &none);
            if (!PdStateBeginBatch()) _exit(10);
            DWORD v = 2;
            SetReg(HKEY_CURRENT_USER, u"Software\\Kept", u"Value", REG_DWORD, &v, sizeof v);
            HANDLE h = Open();
            BYTE two = 2;
            SetPrinterDataExW(h, u"PrinterDriverData", u"Kept", REG_BINARY, &two, 1);
            ClosePrinter(h);
            SetLastError(0);
            if (PdStateEndBatch() || GetLastError() == ERROR_SUCCESS) _exit(11);
            if (PdStateGetWriteError(nullptr, 0) == ERROR_SUCCESS) _exit(12);
            _exit(0);
        },
        0);
    Release();
    int st = Wait(batch);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "batch: status " << (WIFEXITED(st) ? WEXITSTATUS(st) : -1);
    Reopen();
    EXPECT_EQ(1u, Dword(HKEY_CURRENT_USER, u"Software\\Kept", u"Value"));
    EXPECT_EQ(std::vector<BYTE>{1}, Data(u"PrinterDriverData", u"Kept"));
}

// Only a state file of this driver is opened: any other file in its place,
// another program's SQLite database among them, is refused and left byte
// for byte as it was (never given our tables).
TEST_F(StateTest, AnotherProgramsFileIsNotTakenOver)
{
    static const struct {
        const char *what;
        std::string sql;  // empty: not a database at all
    } kFiles[] = {
        {"a database of tables of its own", "CREATE TABLE notes(x); INSERT INTO notes VALUES('mine');"},
        {"a table of one of our names with columns of its own",
         "CREATE TABLE printer(id, owner); INSERT INTO printer VALUES(1, 'me');"},
        {"our tables beside one of its own", std::string(kEarlierStateTables) + "CREATE TABLE notes(x);"},
        {"our tables under another program's mark", "PRAGMA application_id = 1234;" + std::string(kEarlierStateTables)},
        {"a database of no tables", "PRAGMA user_version = 7;"},
        {"a text file", ""},
    };
    for (size_t i = 0; i < sizeof kFiles / sizeof *kFiles; ++i) {
        SCOPED_TRACE(kFiles[i].what);
        std::string folder = dir_ + "/foreign" + std::to_string(i), file = folder + "/state.db";
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        if (kFiles[i].sql.empty())
            PutStateFileBytes(file, std::string(300, '\n') + "notes of another program\n");
        else
            ForeignSql(file, kFiles[i].sql);
        std::string before = StateFileBytes(file);
        ASSERT_FALSE(before.empty());
        EXPECT_FALSE(PdStateOpen(folder.c_str()));
        char why[512] = {};
        EXPECT_NE((DWORD)ERROR_SUCCESS, PdStateGetOpenError(why, sizeof why));
        EXPECT_EQ(0u, std::string(why).find(file + " is not a state file of this driver")) << why;
        Forget();
        EXPECT_TRUE(before == StateFileBytes(file)) << "the file was changed";
    }
}

// A new state file is marked as this driver's; one the earlier build made
// (our five tables, no mark) is read as it is and marked.
TEST_F(StateTest, StateFilesCarryTheDriversMark)
{
    std::string earlier = dir_ + "/earlier", fresh = dir_ + "/fresh";
    ASSERT_EQ(0, mkdir(earlier.c_str(), 0700));
    ForeignSql(earlier + "/state.db",
               std::string(kEarlierStateTables) +
                   "INSERT INTO regkey VALUES('HKEY_LOCAL_MACHINE\\SOFTWARE\\EARLIER',"
                   " 'HKEY_LOCAL_MACHINE\\Software\\Earlier', '');"
                   "INSERT INTO regvalue(keyfold, key, namefold, name, type, data) VALUES("
                   "'HKEY_LOCAL_MACHINE\\SOFTWARE\\EARLIER', 'HKEY_LOCAL_MACHINE\\Software\\Earlier', 'FIVE', 'Five',"
                   " 4, X'05000000');");
    ASSERT_TRUE(PdStateOpen(earlier.c_str()));
    EXPECT_EQ(5u, Dword(HKEY_LOCAL_MACHINE, u"Software\\Earlier", u"Five"));
    Forget();
    ASSERT_TRUE(PdStateOpen(fresh.c_str()));
    Forget();
    for (const std::string &folder : {earlier, fresh}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(std::to_string(0x50445354) + "\n1",
                  ForeignSql(folder + "/state.db", "PRAGMA application_id; PRAGMA user_version"));
    }
}

// What a run closed is in state.db alone, and a journal that a killed run
// left is read with it.  A state whose file or journal was lost or damaged
// is refused, never opened as a new, empty state (on which a program would
// set its printer up afresh over what was lost), and is left as it was.
TEST_F(StateTest, ALostOrDamagedStateIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(RunAndClose());
    pid_t killed = Spawn(
        [](int) {
            DWORD v = 2;
            SetReg(HKEY_LOCAL_MACHINE, u"Software\\Kept", u"Killed", REG_DWORD, &v, sizeof v);
            raise(SIGKILL);
        },
        0);
    Release();
    Wait(killed);
    const std::string db = StateFileBytes(dir_ + "/state.db"), wal = StateFileBytes(dir_ + "/state.db-wal");
    ASSERT_GT(db.size(), 0u);
    ASSERT_GT(wal.size(), 0u);
    std::string noise;
    for (unsigned i = 0, x = 12345; i < 40000; ++i, x = x * 1103515245u + 12345u) noise += (char)(x >> 16);
    // The third page (an index, which no load reads) overwritten.
    ASSERT_GE(db.size(), 3u * 4096);
    std::string damaged = db;
    damaged.replace(2 * 4096, 4096, noise.substr(0, 4096));

    const std::string kGone = "\x01gone";
    const struct {
        const char *what;
        std::string db, wal;  // kGone: no such file
        bool opens;
        DWORD closedValue, killedValue;  // 0xFFFFFFFF: no such value
    } kCases[] = {
        {"as the killed run left it", db, wal, true, 1, 2},
        {"state.db alone", db, kGone, true, 1, 0xFFFFFFFF},
        {"the journal without its state.db", kGone, wal, false, 0, 0},
        {"state.db emptied beside its journal", "", wal, false, 0, 0},
        {"state.db emptied", "", kGone, false, 0, 0},
        {"the journal overwritten", db, noise, false, 0, 0},
        {"a page of state.db overwritten", damaged, kGone, false, 0, 0},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof *kCases; ++i) {
        const auto &c = kCases[i];
        SCOPED_TRACE(c.what);
        std::string folder = dir_ + "/case" + std::to_string(i);
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        if (c.db != kGone) PutStateFileBytes(folder + "/state.db", c.db);
        if (c.wal != kGone) PutStateFileBytes(folder + "/state.db-wal", c.wal);
        bool opened = PdStateOpen(folder.c_str()) != FALSE;
        EXPECT_EQ(c.opens, opened);
        if (c.opens && opened) {
            EXPECT_EQ(c.closedValue, Dword(HKEY_LOCAL_MACHINE, u"Software\\Kept", u"Closed"));
            EXPECT_EQ(c.killedValue, Dword(HKEY_LOCAL_MACHINE, u"Software\\Kept", u"Killed"));
        } else if (!opened) {
            char why[512] = {};
            PdStateGetOpenError(why, sizeof why);
            EXPECT_NE(std::string::npos, std::string(why).find(folder + "/state.db")) << why;
            EXPECT_EQ(c.db != kGone, StateFileThere(folder + "/state.db"));
            if (c.db != kGone) {
                EXPECT_TRUE(c.db == StateFileBytes(folder + "/state.db")) << "state.db was changed";
            }
            EXPECT_EQ(c.wal != kGone, StateFileThere(folder + "/state.db-wal"));
            if (c.wal != kGone) {
                EXPECT_TRUE(c.wal == StateFileBytes(folder + "/state.db-wal")) << "the journal was changed";
            }
        }
        Forget();
    }
}

// Copies the journal and its index as they stand into snap-wal and snap-shm
// of the state folder: called before a commit, they show the commits before.
void SnapJournal(void *dir)
{
    const std::string d = (const char *)dir;
    PutStateFileBytes(d + "/snap-wal", StateFileBytes(d + "/state.db-wal"));
    PutStateFileBytes(d + "/snap-shm", StateFileBytes(d + "/state.db-shm"));
}

// A journal whose committed frames were damaged after the run that wrote
// them was killed is refused with the journal named, and the files are left
// as they were: a changed byte in its first frame, in a middle one, or in
// its last one when the index the run left (state.db-shm) says that frame
// was committed.  What cannot be told from a write the killed run did not
// finish is read as SQLite reads it, up to the last whole commit: a last
// frame cut short beside the index of the commit before it, and a changed
// byte in the last frame when no index says it was committed.
TEST_F(StateTest, ADamagedJournalFrameIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(RunAndClose());
    // Three values of several pages each, one commit each; the journal and
    // its index are copied as they stand before the last commit.
    static std::string s_dir;
    s_dir = dir_;
    pid_t killed = Spawn(
        [](int) {
            for (BYTE n = 1; n <= 3; ++n) {
                std::vector<BYTE> v(9000, n);
                const char16_t name[] = {u'V', (char16_t)(u'0' + n), 0};
                if (n == 3) PdStateSetCommitHook(SnapJournal, (void *)s_dir.c_str());
                SetReg(HKEY_LOCAL_MACHINE, u"Software\\Kept", name, REG_BINARY, v.data(), (DWORD)v.size());
            }
            raise(SIGKILL);
        },
        0);
    Release();
    Wait(killed);
    const std::string db = StateFileBytes(dir_ + "/state.db"), wal = StateFileBytes(dir_ + "/state.db-wal"),
                      shm = StateFileBytes(dir_ + "/state.db-shm"), wal2 = StateFileBytes(dir_ + "/snap-wal"),
                      shm2 = StateFileBytes(dir_ + "/snap-shm");
    ASSERT_GE(wal.size(), 32u);
    ASSERT_FALSE(shm.empty());
    ASSERT_FALSE(shm2.empty());
    const size_t page = (size_t)(BYTE)wal[8] << 24 | (size_t)(BYTE)wal[9] << 16 | (size_t)(BYTE)wal[10] << 8 |
                        (size_t)(BYTE)wal[11];
    const size_t frame = 24 + page, frames = (wal.size() - 32) / frame;
    ASSERT_GT(wal2.size(), 32u);
    ASSERT_GT(frames, (wal2.size() - 32) / frame + 1) << "the last commit is one frame";
    ASSERT_GE((wal2.size() - 32) / frame, 4u);
    // The journal with one byte of frame n's page changed.
    auto damaged = [&](size_t n) {
        std::string w = wal;
        w[32 + (n - 1) * frame + 24 + 100] ^= 0x5A;
        return w;
    };
    const std::string kGone = "\x01gone";
    const struct {
        const char *what;
        std::string wal, shm;  // kGone: no such file
        bool opens;
        int last;  // the last value read (0: none of the three)
    } kCases[] = {
        {"as the killed run left it", wal, shm, true, 3},
        {"a byte of frame 1", damaged(1), kGone, false, 0},
        {"a byte of a middle frame", damaged(frames / 2), kGone, false, 0},
        {"a byte of frame 1 beside the index", damaged(1), shm, false, 0},
        {"a byte of the last frame beside the index that has it committed", damaged(frames), shm, false, 0},
        {"the last frame cut short beside the index of the commit before", wal.substr(0, wal.size() - page / 2), shm2,
         true, 2},
        // What cannot be told from an unfinished write: read as SQLite reads it.
        {"a byte of the last frame with no index", damaged(frames), kGone, true, 2},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof *kCases; ++i) {
        const auto &c = kCases[i];
        SCOPED_TRACE(c.what);
        std::string folder = dir_ + "/case" + std::to_string(i);
        ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
        PutStateFileBytes(folder + "/state.db", db);
        PutStateFileBytes(folder + "/state.db-wal", c.wal);
        if (c.shm != kGone) PutStateFileBytes(folder + "/state.db-shm", c.shm);
        bool opened = PdStateOpen(folder.c_str()) != FALSE;
        EXPECT_EQ(c.opens, opened);
        if (opened) {
            EXPECT_EQ(1u, Dword(HKEY_LOCAL_MACHINE, u"Software\\Kept", u"Closed"));
            int last = 0;
            std::vector<BYTE> v;
            for (int n = 1; n <= 3; ++n) {
                const char16_t name[] = {u'V', (char16_t)(u'0' + n), 0};
                if (RegValue(HKEY_LOCAL_MACHINE, u"Software\\Kept", name, v)) {
                    EXPECT_EQ(std::vector<BYTE>(9000, (BYTE)n), v);
                    last = n;
                }
            }
            EXPECT_EQ(c.last, last);
        } else {
            char why[1024] = {};
            PdStateGetOpenError(why, sizeof why);
            EXPECT_NE(std::string::npos, std::string(why).find("the journal " + folder + "/state.db-wal is damaged"))
                << why;
            EXPECT_TRUE(db == StateFileBytes(folder + "/state.db")) << "state.db was changed";
            EXPECT_TRUE(c.wal == StateFileBytes(folder + "/state.db-wal")) << "the journal was changed";
            if (c.shm != kGone) {
                EXPECT_TRUE(c.shm == StateFileBytes(folder + "/state.db-shm")) << "the index was changed";
            }
            EXPECT_EQ(c.shm != kGone, StateFileThere(folder + "/state.db-shm"));
        }
        Forget();
    }
}

}  // namespace
