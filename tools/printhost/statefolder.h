// The state folder's lock and the ends of a run, for printhost and
// printprefs.  Header only: sampleprinter.h includes it.
//
// A run holds the folder's lock (an flock on DIR/lock) from before it reads
// the state to its end.  The holder writes into the lock file who it is
// (its pid, the start of its process and the time it took the lock), so
// that a run that has to wait says what it waits for, and gives up after a
// while (PD_STATE_WAIT seconds, 300 unless set) saying what to do.
#pragma once
#include <windows.h>
#include "pdplat/testapi.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace statefolder {

// The state of a process and the start of it (in clock ticks after boot)
// from /proc; false when there is no such process.
inline bool ProcessStart(long pid, char &state, unsigned long long &start)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return false;
    size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    // The state is the third field, the start the twenty-second.
    for (int n = 3; n <= 22 && rest >> field; ++n) {
        if (n == 3) state = field[0];
        if (n == 22) {
            start = std::strtoull(field.c_str(), nullptr, 10);
            return true;
        }
    }
    return false;
}

// The record a holder writes into the lock file; one line of a fixed width.
inline std::string HolderRecord()
{
    char state = 0;
    unsigned long long start = 0;
    ProcessStart((long)getpid(), state, start);
    char line[160];
    std::snprintf(line, sizeof line, "pid=%ld start=%llu since=%lld program=%.40s", (long)getpid(), start,
                  (long long)std::time(nullptr), program_invocation_short_name);
    std::string record = line;
    record.resize(127, ' ');
    return record + "\n";
}

// Who holds the folder, as a waiting run says it: "printprefs (pid 1234,
// since 2024-05-02 16:40:02, stopped)"; empty when the lock file names no
// living process (the holder left no record: a tool of an earlier build).
inline std::string Holder(int fd, long &pid, bool &stopped)
{
    char buf[256] = {};
    ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    unsigned long long start = 0, now = 0;
    long long since = 0;
    char program[64] = {};
    char state = 0;
    if (n <= 0 || std::sscanf(buf, "pid=%ld start=%llu since=%lld program=%63s", &pid, &start, &since, program) != 4 ||
        !ProcessStart(pid, state, now) || now != start)
        return std::string();
    stopped = state == 'T' || state == 't';
    char when[32] = "?";
    std::time_t t = (std::time_t)since;
    struct tm tm;
    if (localtime_r(&t, &tm)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(program) + " (pid " + std::to_string(pid) + ", since " + when + (stopped ? ", stopped" : "") +
           ")";
}

// How long a run waits for the folder: PD_STATE_WAIT seconds, else 300.
inline bool WaitBound(double &seconds, std::string &err)
{
    seconds = 300;
    const char *env = std::getenv("PD_STATE_WAIT");
    if (!env || !*env) return true;
    char *end = nullptr;
    seconds = std::strtod(env, &end);
    if (*end || !(seconds >= 0)) {
        err = std::string("PD_STATE_WAIT=") + env + ": not a number of seconds";
        return false;
    }
    return true;
}

// Takes the folder's lock (the folder is made when missing), waiting for a
// run that holds it as long as the bound allows; false with the reason.
// The lock is held until the process ends.
inline bool LockFolder(const std::string &dir, std::string &err)
{
    std::string cur;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if ((i == dir.size() || dir[i] == '/') && !cur.empty()) mkdir(cur.c_str(), 0700);
        if (i < dir.size()) cur.push_back(dir[i]);
    }
    const std::string path = dir + "/lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int e = errno;
        err = "the state folder " + dir + " cannot be used: ";
        if (e == EROFS || e == EACCES || e == EPERM)
            err += path + " cannot be written (" + std::strerror(e) +
                   "): make the folder writable, or use another state folder (--state DIR)";
        else if (e == ENOSPC || e == EDQUOT)
            err += path + " cannot be made (" + std::strerror(e) + ": the disk is full): make room on it";
        else
            err += std::strerror(e);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            err = "the state folder " + dir + " cannot be used: " + std::strerror(errno);
            close(fd);
            return false;
        }
        double bound = 0;
        if (!WaitBound(bound, err)) {
            close(fd);
            return false;
        }
        long pid = 0;
        bool stopped = false;
        std::string holder = Holder(fd, pid, stopped);
        std::fprintf(stderr, "waiting for %s that uses the state folder %s\n",
                     holder.empty() ? "another program" : holder.c_str(), dir.c_str());
        auto start = std::chrono::steady_clock::now();
        auto deadline = start + std::chrono::duration<double>(bound);
        int pause = 2;  // milliseconds, doubled up to a tenth of a second
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                bool gone = errno != EWOULDBLOCK && errno != EINTR;
                std::string reason = std::strerror(errno);
                holder = Holder(fd, pid, stopped);
                close(fd);
                if (gone) {
                    err = "the state folder " + dir + " cannot be used: " + reason;
                    return false;
                }
                char waited[32];
                std::snprintf(waited, sizeof waited, "%g s", bound);
                err = "the state folder " + dir + " is still in use by " +
                      (holder.empty() ? "another program (it left no record of itself in " + path + ")" : holder) +
                      " after waiting " + waited + ": ";
                if (holder.empty())
                    err += "let it finish, or end it, and run again";
                else if (stopped)
                    err += "let it go on (kill -CONT " + std::to_string(pid) + ") or end it (kill " +
                           std::to_string(pid) + "), and run again";
                else
                    err += "let it finish, or end it (kill " + std::to_string(pid) + "), and run again";
                err += " (PD_STATE_WAIT=SECONDS sets how long a run waits)";
                return false;
            }
            usleep((useconds_t)pause * 1000);
            pause = pause < 100 ? pause * 2 : 100;
        }
    }
    // Who holds the folder now, for a run that comes to wait.
    std::string record = HolderRecord();
    bool told = pwrite(fd, record.data(), record.size(), 0) == (ssize_t)record.size() &&
                ftruncate(fd, (off_t)record.size()) == 0;
    (void)told;  // without it, a waiting run says only that it waits
    // The descriptor stays open, and the lock held, until the process ends.
    return true;
}

// SIGINT, SIGTERM and SIGHUP end a run as its end does: a thread of its own
// takes them (they are blocked in every other thread), closes the store,
// which folds its log into state.db, runs cleanup (if any) and then lets
// the signal end the process.  The store's lock keeps the close from
// cutting into a write.
inline void CloseStoreOnSignals(void (*cleanup)())
{
    static void (*s_cleanup)() = nullptr;
    static bool started = false;
    s_cleanup = cleanup;
    if (started) return;
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    started = true;
    std::thread([set] {
        int sig = 0;
        while (sigwait(&set, &sig) != 0) {
        }
        PdStateClose();
        if (s_cleanup) s_cleanup();
        std::signal(sig, SIG_DFL);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        raise(sig);
        _exit(128 + sig);
    }).detach();
}

// Ends the run's use of the state folder before its exit status is decided:
// the store is closed and its journal folded into state.db.  A fold that
// cannot be made whole (a full disk, a file-size limit) is told, with what
// to do, and fails the run (status 1 unless it failed already); the
// journal keeps the changes for the next run.
inline int Finish(int rc)
{
    char why[2048] = {};
    if (PdStateFinish(why, sizeof why) == ERROR_SUCCESS) return rc;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why);
    return rc ? rc : 1;
}

// Whether every change of the run reached the state file; false with what
// the tools say when one did not.
inline bool Stored(std::string &err)
{
    char why[1024] = {};
    if (PdStateGetWriteError(why, sizeof why) == ERROR_SUCCESS) return true;
    err = std::string("the settings could not be stored: ") + why;
    return false;
}

}  // namespace statefolder
