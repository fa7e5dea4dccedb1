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
#include <cstdlib>
#include <string>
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
            DEVMODEW dm = {};
            dm.dmSize = sizeof dm;
            dm.dmSpecVersion = DM_SPECVERSION;
            dm.dmFields = DM_COPIES;
            dm.dmCopies = 7;
            PRINTER_INFO_9W pi9 = {&dm};
            SetPrinterW(h, 9, (LPBYTE)&pi9, 0);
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

// A writer killed at an arbitrary moment of a run of large writes: the next
// run finds one of the values it wrote, whole.
TEST_F(StateTest, KilledAtAnyMomentLeavesAWholeValue)
{
    for (int round = 0; round < 5; ++round) {
        pid_t pid = Spawn(
            [](int) {
                std::vector<BYTE> v(256 * 1024);
                for (unsigned n = 1;; ++n) {
                    std::fill(v.begin(), v.end(), (BYTE)n);
                    SetReg(HKEY_CURRENT_USER, u"Software\\Churn", u"V", REG_BINARY, v.data(),
                                    (DWORD)v.size());
                }
            },
            0);
        Release();
        usleep(30000 + 17000 * round);
        kill(pid, SIGKILL);
        Wait(pid);

        Reopen();
        std::vector<BYTE> got;
        if (RegValue(HKEY_CURRENT_USER, u"Software\\Churn", u"V", got)) {
            ASSERT_EQ(256u * 1024, got.size());
            EXPECT_EQ(std::vector<BYTE>(got.size(), got[0]), got) << "round " << round;
        }
        Forget();
    }
}

}  // namespace
