// The state folder of printhost and printprefs as a person meets it: what a
// run stored is in state.db alone however the run ended; a state whose file
// or journal was lost or damaged, or another program's file, is refused,
// never covered by a fresh printer; a change the folder does not take fails
// the run, and then no DEVMODE and no job is written; a run waits for a
// stopped one only so long, and says which one it is and what to do.
#include "filetest.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A journal (write-ahead log) beside state.db with something in it.
bool JournalLeft(const std::string &state)
{
    struct stat st;
    return stat((state + "/state.db-wal").c_str(), &st) == 0 && st.st_size > 0;
}

// A favourite saved on the Basic page with the copies given.
std::string SaveFavourite(const std::string &name, int copies)
{
    return "page \"Basic\"; type \"Copies\" \"" + std::to_string(copies) + "\"; click \"Save...\"; type \"Name\" \"" +
           name + "\"; ok";
}

class StateFolder : public TempDirTest {
protected:
    Outcome Sh(const std::string &cmd) { return RunShell(cmd, Path("out"), Path("err")); }
    std::string Prefs(const std::string &state, const std::string &args)
    {
        mkdir(Path("png").c_str(), 0700);
        return std::string("'") + PRINTPREFS_PATH + "' --state '" + state + "' --png-dir '" + Path("png") + "' " + args;
    }
    std::string Host(const std::string &state, const std::string &args)
    {
        return std::string("'") + PRINTHOST_PATH + "' -q --state '" + state + "' " + args;
    }
    // What the Basic page lists, the favourites among it.
    std::string BasicPage(const std::string &state)
    {
        Outcome r = Sh(Prefs(state, "--list -e 'page \"Basic\"'"));
        EXPECT_EQ(0, r.rc) << r.err;
        return r.out;
    }
    // The printer's settings as a settings file.
    std::string Settings(const std::string &state)
    {
        Outcome r = Sh(Host(state, "--export-settings '" + Path("export.txt") + "'"));
        EXPECT_EQ(0, r.rc) << r.err;
        return Slurp(Path("export.txt"));
    }
    // A folder of a copy of the state's state.db alone.
    std::string StateDbAlone(const std::string &state, const std::string &name)
    {
        std::string copy = Path(name);
        mkdir(copy.c_str(), 0700);
        Spit(copy + "/state.db", Slurp(state + "/state.db"));
        return copy;
    }
    // A settings file of the state's printer with nCopies set.
    std::string SettingsWithCopies(const std::string &state, int copies)
    {
        std::string text = Settings(state);
        size_t at = text.find("\r\nnCopies=");
        EXPECT_NE(std::string::npos, at) << text.substr(0, 400);
        if (at != std::string::npos) {
            size_t end = text.find("\r\n", at + 2);
            text.replace(at + 2, end - at - 2, "nCopies=" + std::to_string(copies));
        }
        std::string file = Path("copies" + std::to_string(copies) + ".txt");
        Spit(file, text);
        return file;
    }
    // A text of many pages, which takes a while to print.
    std::string LongDocument()
    {
        std::string file = Path("long.txt");
        if (!Exists(file)) {
            std::string text;
            for (int page = 0; page < 1000; ++page) {
                for (int line = 0; line < 50; ++line)
                    text += "Page " + std::to_string(page) + ", line " + std::to_string(line) +
                            ": the quick brown fox jumps over the lazy dog.\n";
                text += "\f";
            }
            Spit(file, text);
        }
        return file;
    }
    // Starts a command (its output to files named after tag); its pid.
    pid_t Start(const std::string &cmd, const std::string &tag)
    {
        std::string full = "exec " + cmd + " >'" + Path(tag + ".out") + "' 2>'" + Path(tag + ".err") + "'";
        pid_t pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", full.c_str(), (char *)nullptr);
            _exit(127);
        }
        return pid;
    }
    // Waits until path exists or the process ends; whether it exists.
    bool AwaitFile(const std::function<bool()> &there, pid_t pid)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until) {
            if (there()) return true;
            int st;
            if (waitpid(pid, &st, WNOHANG) == pid) return false;
            usleep(1000);
        }
        return false;
    }
    // A job file printhost is writing (beside its place, renamed when whole).
    bool JobBeingWritten(const std::string &job)
    {
        std::string folder = job.substr(0, job.rfind('/')), name = job.substr(job.rfind('/') + 1) + ".";
        bool found = false;
        if (DIR *d = opendir(folder.c_str())) {
            while (dirent *e = readdir(d))
                found = found || std::string(e->d_name).compare(0, name.size(), name) == 0;
            closedir(d);
        }
        return found;
    }
    // printhost printing the long document with a settings file, stopped by
    // sig once it prints (the settings stored); the state as it leaves it.
    void StopWhilePrinting(const std::string &state, const std::string &settings, int sig)
    {
        std::string job = Path("stopped.prn");
        pid_t pid = Start(Host(state, "--settings '" + settings + "' -o '" + job + "' '" + LongDocument() + "'"),
                          "stopped");
        ASSERT_TRUE(AwaitFile([&] { return JobBeingWritten(job); }, pid)) << Slurp(Path("stopped.err"));
        kill(pid, sig);
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << "status " << st << "\n" << Slurp(Path("stopped.err"));
        EXPECT_FALSE(Exists(job)) << "a job of a stopped run";
    }
};

// What a run stored is in state.db alone, and no journal is left, however
// the run ended: the sheet's OK, an error in the script, a sheet that
// refuses its OK, and a print stopped by SIGTERM after it stored a settings
// file.
TEST_F(StateFolder, TheStateIsInStateDbAloneHoweverARunEnds)
{
    const std::string state = Path("state");
    const struct {
        const char *how;
        std::string script;
        bool ok;
        const char *favourite;
    } kEnds[] = {
        {"the sheet's OK", SaveFavourite("OK FAV", 2), true, "OK FAV"},
        {"an error in the script", SaveFavourite("ERROR FAV", 3) + "; page \"Nowhere\"", false, "ERROR FAV"},
        {"a sheet that refuses its OK", SaveFavourite("REFUSED FAV", 4) + "; type \"Copies\" \"0\"", false,
         "REFUSED FAV"},
    };
    for (const auto &end : kEnds) {
        SCOPED_TRACE(end.how);
        Outcome r = Sh(Prefs(state, "-e '" + end.script + "'"));
        EXPECT_EQ(end.ok, r.rc == 0) << r.rc << "\n" << r.err;
        EXPECT_FALSE(JournalLeft(state));
        std::string page = BasicPage(StateDbAlone(state, "alone"));
        EXPECT_NE(std::string::npos, page.find(std::string("\"") + end.favourite + "\"\n")) << page;
        std::system(("rm -rf '" + Path("alone") + "'").c_str());
    }

    SCOPED_TRACE("a print stopped by SIGTERM");
    StopWhilePrinting(state, SettingsWithCopies(state, 7), SIGTERM);
    EXPECT_FALSE(JournalLeft(state));
    std::string settings = Settings(StateDbAlone(state, "alone"));
    EXPECT_NE(std::string::npos, settings.find("\r\nnCopies=7\r\n"));
}

// A state whose state.db or journal was lost or damaged (its header or one
// of its frames), another program's
// SQLite file, and a printer that is not whole though a journal held the
// changes of a run that did not end: each is refused by both tools with the
// file named, nothing is printed and the files stay as they were (a fresh
// printer over them would lose every favourite).  A journal that is merely
// gone leaves state.db as the last run that ended left it.
TEST_F(StateFolder, ALostOrForeignStateIsRefused)
{
    const std::string base = Path("base");
    ASSERT_EQ(0, Sh(Prefs(base, "-e '" + SaveFavourite("KEPT FAV", 2) + "'")).rc);
    // A run killed while it prints leaves its stored settings in the journal.
    const std::string killed = Path("killed");
    ASSERT_EQ(0, std::system(("cp -a '" + base + "' '" + killed + "'").c_str()));
    StopWhilePrinting(killed, SettingsWithCopies(killed, 5), SIGKILL);
    ASSERT_TRUE(JournalLeft(killed));
    const std::string db = Slurp(killed + "/state.db"), journal = Slurp(killed + "/state.db-wal");
    std::string noise;
    for (unsigned i = 0, x = 99; i < 40000; ++i, x = x * 1103515245u + 12345u) noise += (char)(x >> 16);
    // One byte of the page in the journal's first frame changed (after its
    // 32-byte header and the frame's own 24).
    ASSERT_GT(journal.size(), 2u * 4120 + 32);
    std::string frameDamaged = journal;
    frameDamaged[32 + 24 + 2000] ^= 0x5A;

    // A printer that an earlier build began to install when it was killed:
    // its rows are in the journal, the mark of a whole installation is not.
    const std::string half = Path("half");
    pid_t pid = fork();
    if (pid == 0) {
        if (!PdStateOpen(half.c_str())) _exit(2);
        PdAddPrinter(u"XL Sample", u"FILE:", u"PCL XL Driver", TRUE);
        DWORD one = 1;
        PdSetPrinterDataRaw(u"XL Sample", u"PrinterDriverData", u"Begun", REG_DWORD, (const BYTE *)&one, 4);
        raise(SIGKILL);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(JournalLeft(half));
    const std::string halfDb = Slurp(half + "/state.db"), halfJournal = Slurp(half + "/state.db-wal");

    const std::string kGone = "\x01gone";
    const struct {
        const char *what;
        std::string db, journal;  // kGone: no such file
        const char *says;         // null: the state opens
    } kCases[] = {
        {"state.db emptied", "", kGone, "/state.db is empty"},
        {"the journal without its state.db", kGone, journal, "/state.db is missing beside its journal"},
        {"state.db emptied beside its journal", "", journal, "/state.db is empty beside its journal"},
        {"the journal overwritten", db, noise, "/state.db-wal is damaged"},
        {"a printer not whole beside a journal", halfDb, halfJournal, "/state.db holds no whole printer"},
        {"the journal lost", db, kGone, nullptr},
        {"a frame of the journal damaged", db, frameDamaged, "/state.db-wal is damaged"},
    };
    for (size_t i = 0; i < sizeof kCases / sizeof *kCases; ++i) {
        const auto &c = kCases[i];
        SCOPED_TRACE(c.what);
        std::string folder = Path("case" + std::to_string(i));
        mkdir(folder.c_str(), 0700);
        if (c.db != kGone) Spit(folder + "/state.db", c.db);
        if (c.journal != kGone) Spit(folder + "/state.db-wal", c.journal);
        if (!c.says) {
            std::string page = BasicPage(folder);
            EXPECT_NE(std::string::npos, page.find("\"KEPT FAV\"\n")) << page;
            continue;
        }
        Outcome host = Sh(Host(folder, "-o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'"));
        EXPECT_EQ(1, host.rc);
        EXPECT_NE(std::string::npos, host.err.find("printhost: the state folder " + folder + " cannot be used: ")) << host.err;
        EXPECT_NE(std::string::npos, host.err.find(folder + c.says)) << host.err;
        EXPECT_FALSE(Exists(Path("job.prn")));
        Outcome prefs = Sh(Prefs(folder, "-o '" + Path("x.dm") + "'"));
        EXPECT_EQ(1, prefs.rc);
        EXPECT_NE(std::string::npos, prefs.err.find(folder + c.says)) << prefs.err;
        EXPECT_FALSE(Exists(Path("x.dm")));
        EXPECT_TRUE(c.db == kGone ? !Exists(folder + "/state.db") : c.db == Slurp(folder + "/state.db"))
            << "state.db was changed";
        EXPECT_TRUE(c.journal == kGone ? !JournalLeft(folder) : c.journal == Slurp(folder + "/state.db-wal"))
            << "the journal was changed";
    }
    // The half installation, put right as the message says.
    std::string folder = Path("case4");
    Outcome reset = Sh(std::string("'") + PRINTHOST_PATH + "' --reset-printer --state '" + folder + "'");
    EXPECT_EQ(0, reset.rc) << reset.err;
    EXPECT_EQ(0, Sh(Host(folder, "-o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'")).rc);

    // Another program's SQLite file is not taken over.
    folder = Path("foreign");
    mkdir(folder.c_str(), 0700);
    ASSERT_EQ(0, std::system((std::string(PYTHON3) +
                              " -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
                              "c.execute(\"CREATE TABLE notes(x)\"); c.execute(\"INSERT INTO notes VALUES (1)\"); "
                              "c.commit()' '" + folder + "/state.db'")
                                 .c_str()));
    const std::string foreign = Slurp(folder + "/state.db");
    Outcome host = Sh(Host(folder, "-o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'"));
    EXPECT_EQ(1, host.rc);
    EXPECT_NE(std::string::npos, host.err.find(folder + "/state.db is not a state file of this driver")) << host.err;
    EXPECT_TRUE(foreign == Slurp(folder + "/state.db")) << "the file was changed";
}

// A change the state folder does not take (a read-only state.db, a full
// disk) fails the run: printprefs saving a favourite and printhost storing
// a settings file exit 1 saying the settings could not be stored, and write
// no DEVMODE and no job; the state stays as it was.  The folder is made so
// in a mount namespace of the test's own.
TEST_F(StateFolder, AChangeTheFolderDoesNotTakeFailsTheRun)
{
    if (std::system("unshare -U -r -m sh -c 'mount -t tmpfs tmpfs /mnt' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no mount namespace can be made here (unshare -U -r -m)";
    const std::string base = Path("base");
    ASSERT_EQ(0, Sh(Prefs(base, "-e '" + SaveFavourite("KEPT FAV", 2) + "'")).rc);
    const std::string settings = SettingsWithCopies(base, 8), before = Settings(base);

    const struct {
        const char *what;
        std::string state, setUp;  // the state folder, and the commands that make it as the case has it
    } kCases[] = {
        {"a read-only state.db", Path("ro"),
         "cp -a '" + base + "' '" + Path("ro") + "' && mount --bind '" + Path("ro/state.db") + "' '" +
             Path("ro/state.db") + "' && mount -o remount,ro,bind '" + Path("ro/state.db") + "'"},
        {"a full disk", Path("mnt/state"),
         "mkdir -p '" + Path("mnt") + "' && mount -t tmpfs -o size=4m tmpfs '" + Path("mnt") + "' && cp -a '" + base +
             "' '" + Path("mnt/state") + "' && { dd if=/dev/zero of='" + Path("mnt/fill") +
             "' bs=4k 2>/dev/null; truncate -s -64K '" + Path("mnt/fill") + "'; }"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        unlink(Path("x.dm").c_str());
        unlink(Path("job.prn").c_str());
        // Both runs, then state.db copied out as they left it.
        std::string script =
            c.setUp + " && { " +
            Prefs(c.state, "-o '" + Path("x.dm") + "' -e '" + SaveFavourite("NEW FAV", 6) + "'") + " >'" +
            Path("prefs.out") + "' 2>'" + Path("prefs.err") + "'; echo $? >'" + Path("prefs.rc") + "'; " +
            Host(c.state, "--settings '" + settings + "' -o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'") + " 2>'" +
            Path("host.err") + "'; echo $? >'" + Path("host.rc") + "'; mkdir '" + Path("after") + "'; cp '" + c.state +
            "/state.db' '" + Path("after") + "/'; }";
        Spit(Path("case.sh"), script);
        ASSERT_EQ(0, std::system(("unshare -U -r -m sh '" + Path("case.sh") + "'").c_str()));
        EXPECT_EQ("1\n", Slurp(Path("prefs.rc"))) << Slurp(Path("prefs.err"));
        EXPECT_NE(std::string::npos, Slurp(Path("prefs.err")).find("printprefs: the settings could not be stored: "))
            << Slurp(Path("prefs.err"));
        EXPECT_FALSE(Exists(Path("x.dm"))) << "a DEVMODE was written";
        EXPECT_EQ("1\n", Slurp(Path("host.rc"))) << Slurp(Path("host.err"));
        EXPECT_NE(std::string::npos, Slurp(Path("host.err")).find("printhost: the settings could not be stored: "))
            << Slurp(Path("host.err"));
        EXPECT_FALSE(Exists(Path("job.prn"))) << "a job was written";
        std::string page = BasicPage(Path("after"));
        EXPECT_EQ(std::string::npos, page.find("NEW FAV")) << page;
        EXPECT_NE(std::string::npos, page.find("\"KEPT FAV\"\n")) << page;
        EXPECT_TRUE(before == Settings(Path("after"))) << "the settings changed";
        std::system(("rm -rf '" + Path("after") + "' '" + Path("ro") + "'").c_str());
    }
}

// A stored default whose record was damaged (one bit of its private
// settings changed; the state file itself is whole) is named when the
// driver refuses it: every print fails saying which field shows the damage
// and the way back, the export writes no file in which the driver's
// defaults would stand for the stored settings, and the way back the
// message gives mends printing.
TEST_F(StateFolder, ADamagedStoredDefaultIsNamedWithTheWayBack)
{
    const std::string state = Path("state");
    ASSERT_EQ(0, Sh(Prefs(state, "-e '" + SaveFavourite("KEPT FAV", 3) + "'")).rc);
    ASSERT_EQ(0, std::system((std::string(PYTHON3) +
                              " -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); "
                              "d = bytearray(c.execute(\"SELECT userdevmode FROM printer\").fetchone()[0]); "
                              "d[624] ^= 0x10; c.execute(\"UPDATE printer SET userdevmode = ?\", (bytes(d),)); "
                              "c.commit()' '" + state + "/state.db'")
                                 .c_str()));
    const std::string wayBack = "Restore Defaults on the Basic page of the printing preferences and OK (printprefs "
                                "--state " + state + " -e 'page \"Basic\"; click \"Restore Defaults\"'), or "
                                "install the printer afresh, dropping all stored for it (printhost --state " + state +
                                " --reset-printer)";
    Outcome print = Sh(Host(state, "-o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'"));
    EXPECT_EQ(1, print.rc);
    EXPECT_NE(std::string::npos,
              print.err.find("printhost: the printer's driver refused the settings stored for the printer (your "
                             "default, chosen on its printing preferences): dwCheckSum: "))
        << print.err;
    EXPECT_NE(std::string::npos, print.err.find(wayBack)) << print.err;
    EXPECT_FALSE(Exists(Path("job.prn")));
    Outcome exported = Sh(Host(state, "--export-settings '" + Path("export.txt") + "'"));
    EXPECT_EQ(1, exported.rc);
    EXPECT_NE(std::string::npos, exported.err.find("dwCheckSum: ")) << exported.err;
    EXPECT_NE(std::string::npos, exported.err.find(wayBack)) << exported.err;
    EXPECT_FALSE(Exists(Path("export.txt")));

    Outcome back = Sh(Prefs(state, "-e 'page \"Basic\"; click \"Restore Defaults\"'"));
    EXPECT_EQ(0, back.rc) << back.err;
    Outcome again = Sh(Host(state, "-o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'"));
    EXPECT_EQ(0, again.rc) << again.err;
}

// A run that finds the folder held waits, saying by which program, and
// gives up after PD_STATE_WAIT seconds when the holder is stopped, saying
// what to do; nothing is printed then, and the holder, let go on, ends as
// it would have.
TEST_F(StateFolder, ARunWaitsForAStoppedOneOnlySoLong)
{
    const std::string state = Path("state");
    ASSERT_EQ(0, Sh(Host(state, "--reset-printer")).rc);
    pid_t holder = Start(Host(state, "-o '" + Path("held.prn") + "' '" + LongDocument() + "'"), "holder");
    // Stopped as soon as it holds the folder and has said so in the lock file.
    ASSERT_TRUE(AwaitFile(
        [&] {
            int fd = open((state + "/lock").c_str(), O_RDONLY | O_CLOEXEC);
            bool held = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0;
            if (fd >= 0) close(fd);
            return held && Slurp(state + "/lock").find("pid=" + std::to_string(holder) + " ") == 0;
        },
        holder));
    kill(holder, SIGSTOP);
    auto start = std::chrono::steady_clock::now();
    Outcome r = Sh("PD_STATE_WAIT=1 timeout 60 " + Host(state, "-o '" + Path("job.prn") + "' '" + SAMPLE_PAGE + "'"));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(holder, SIGCONT);
    int st = 0;
    waitpid(holder, &st, 0);
    EXPECT_EQ(1, r.rc) << r.err;
    EXPECT_LT(took, 30.0);
    const std::string pid = std::to_string(holder);
    EXPECT_NE(std::string::npos, r.err.find("waiting for printhost (pid " + pid + ", since ")) << r.err;
    EXPECT_NE(std::string::npos,
              r.err.find("printhost: the state folder " + state + " is still in use by printhost (pid " + pid))
        << r.err;
    EXPECT_NE(std::string::npos, r.err.find(", stopped) after waiting 1 s: let it go on (kill -CONT " + pid +
                                            ") or end it (kill " + pid + "), and run again"))
        << r.err;
    EXPECT_FALSE(Exists(Path("job.prn")));
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Slurp(Path("holder.err"));
    EXPECT_TRUE(Exists(Path("held.prn")));
}

}  // namespace
