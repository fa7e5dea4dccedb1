// snmpd as a child process of the test.
#include "snmpdagent.h"

#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#ifndef DDPROC_AGENT_SCRIPT
#error "DDPROC_AGENT_SCRIPT names the pass_persist script"
#endif

namespace {

// Runs the SNMP agent in a private temporary folder and queries it with the net-snmp command-line
// tools. Start writes the device data and configuration there, forks the agent and polls it
// through Tool until it answers. SetData later swaps the data file under the running agent, and
// Stop ends the process and removes the folder; the port, paths and process id that Start stores
// tie these calls together.
const char kSnmpd[] = "/usr/sbin/snmpd";

// Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back. The
// socket is closed so that the agent can bind the number itself.
uint16_t FreeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr *)&a, sizeof a);
    socklen_t l = sizeof a;
    getsockname(fd, (sockaddr *)&a, &l);
    close(fd);
    return ntohs(a.sin_port);
}

// The text goes to a sibling file that is then renamed over the target, so a reader finds either
// the old contents or the complete new ones. The inner scope closes the stream, and so flushes it,
// before the rename.
void Write(const std::string &path, const std::string &text)
{
    std::string tmp = path + ".new";
    {
        std::ofstream f(tmp);
        f << text;
    }
    rename(tmp.c_str(), path.c_str());
}

}  // namespace

bool SnmpdAgent::Available(std::string *why)
{
    if (access(kSnmpd, X_OK) != 0) {
        *why = "snmpd is not installed (scripts/setup.sh installs it)";
        return false;
    }
    if (access("/usr/bin/snmpget", X_OK) != 0) {
        *why = "snmpget is not installed (scripts/setup.sh installs it)";
        return false;
    }
    return true;
}

bool SnmpdAgent::Start(const std::string &sysDescr, const std::string &data, std::string *error)
{
    char tmpl[] = "/tmp/ddproc-snmpd-XXXXXX";
    if (!mkdtemp(tmpl)) {
        *error = "no temporary folder";
        return false;
    }
    // Stored before anything else can fail, so that Stop also removes the folder after an
    // unsuccessful start.
    dir_ = tmpl;
    dataPath_ = dir_ + "/device.txt";
    mkdir((dir_ + "/persist").c_str(), 0700);
    SetData(data);
    port_ = FreeUdpPort();
    std::string script = std::string("/usr/bin/python3 ") + DDPROC_AGENT_SCRIPT + " " + dataPath_;
    std::string conf = "rocommunity public 127.0.0.1\n"
                       "sysDescr " + sysDescr + "\n"
                       "sysObjectID .1.3.6.1.4.1.52107.1.1\n"
                       "sysLocation test\nsysContact test\nsysServices 72\n";
    for (const char *tree : {".1.3.6.1.2.1.25.2", ".1.3.6.1.2.1.43", ".1.3.6.1.4.1.52107"})
        conf += std::string("pass_persist -p 10 ") + tree + " " + script + " " + tree + "\n";
    Write(dir_ + "/snmpd.conf", conf);
    std::string log = dir_ + "/snmpd.log";
    std::string addr = "udp:127.0.0.1:" + std::to_string(port_);
    pid_t pid = fork();
    if (pid == 0) {
        setenv("MIBS", "", 1);
        // Its own persistent files apart from the configuration, which it
        // would write over at the end.
        setenv("SNMP_PERSISTENT_DIR", (dir_ + "/persist").c_str(), 1);
        setenv("SNMPCONFPATH", dir_.c_str(), 1);
        // The agent's own host storage table gives way to the device's.
        execl(kSnmpd, kSnmpd, "-f", "-C", "-c", (dir_ + "/snmpd.conf").c_str(), "-r", "-Lf", log.c_str(),
              "-M", "/nonexistent", "-I", "-hrh_storage,hr_storage", addr.c_str(), (char *)nullptr);
        // Reached only when execl fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process; the parent then sees the child end.
        _exit(127);
    }
    pid_ = pid;
    // Ready once snmpget reads the description.
    for (int i = 0; i < 100; i++) {
        // The description given to Start must contain the text looked for here, or all 100 rounds
        // pass and Start fails, after at least 10 seconds of sleeping.
        std::vector<std::string> out = Tool("snmpget", ".1.3.6.1.2.1.1.1.0");
        if (!out.empty() && out[0].find("VARDEN") != std::string::npos)
            return true;
        int st;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            // The child is already reaped, so its pid is forgotten and Stop won't signal a number
            // the system may have reused.
            pid_ = -1;
            *error = "snmpd ended; see " + log;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    *error = "snmpd did not answer; see " + log;
    return false;
}

void SnmpdAgent::Stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st;
        // Allows about one second, 50 waits of 20 ms, for a normal end. If the loop reaped the
        // child, the next waitpid returns -1 rather than 0 and SIGKILL is skipped.
        for (int i = 0; i < 50 && waitpid(pid_, &st, WNOHANG) == 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid_, &st, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
        }
        pid_ = -1;
    }
    if (!dir_.empty()) {
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (system(cmd.c_str()) != 0) {
        }
        dir_.clear();
    }
}

void SnmpdAgent::SetData(const std::string &data)
{
    Write(dataPath_, data);
    // The script compares time stamps: a new file within the same tick
    // differs in size or is touched one second on.
    struct stat st;
    if (stat(dataPath_.c_str(), &st) == 0) {
        struct timespec t[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
        utimensat(AT_FDCWD, dataPath_.c_str(), t, 0);
    }
}

std::vector<std::string> SnmpdAgent::Tool(const std::string &tool, const std::string &oid) const
{
    std::string cmd = "MIBS= /usr/bin/" + tool + " -v1 -c public -On -Oq -t 1 -r 1 127.0.0.1:" +
                      std::to_string(port_) + " " + oid + " 2>/dev/null";
    std::vector<std::string> lines;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return lines;
    char buf[1024];
    // A failed query prints its error to the discarded stream and yields no lines, which Start
    // reads as not ready yet.
    while (fgets(buf, sizeof buf, p)) {
        std::string l(buf);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        lines.push_back(l);
    }
    pclose(p);
    return lines;
}
