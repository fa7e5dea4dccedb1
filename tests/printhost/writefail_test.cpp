// Every file a run of printhost or printprefs writes (the driver's own
// export of a favourite among them), met as a person's disk, folders and
// files meet it: a full disk (a file-size limit, a full tmpfs), a read-only
// folder, a FIFO with a reader, a symbolic link (and one to a file not there
// yet), the null device, an earlier file the person made private (mode 600,
// and as root another user's), one with a second name (a hard link), one
// the person may write in a folder they may not, and one with a file of the
// person's beside it named as a half-written copy would be (NAME.part).
// The bytes reach the reader, the link's target, every name of the file, or
// are discarded; the node stays what it was, the file keeps its mode and
// owner and the person's other file is left alone; or the run exits
// non-zero naming the file and why (a file-size limit too: the programs
// take no signal for it), and the earlier file is as it was, with nothing
// left beside it.  The state folder's own writes (every
// change and the fold of its journal at the end of a run) meet the same:
// after every run that exits 0, state.db alone is whole and holds the run's
// change; a run that cannot finish it says so, and loses nothing.
#include "filetest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kEarlier = "the earlier file\n";

std::string Quote(const std::string &s)
{
    return "'" + s + "'";
}

// The names in a folder, "." and ".." left out.
std::set<std::string> Listing(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// How mount namespaces are made here: "unshare -m" as root, "unshare -U -r
// -m" in a user namespace otherwise; empty when neither can mount a tmpfs.
const std::string &Unshare()
{
    static const std::string how = [] {
        for (const char *u : {"unshare -m", "unshare -U -r -m"}) {
            if (geteuid() != 0 && std::strcmp(u, "unshare -m") == 0)
                continue;
            std::string probe = std::string(u) + " sh -c 'd=$(mktemp -d) && mount -t tmpfs tmpfs \"$d\" && umount \"$d\"; "
                                                 "r=$?; rmdir \"$d\"; exit $r' >/dev/null 2>&1";
            if (std::system(probe.c_str()) == 0)
                return std::string(u);
        }
        return std::string();
    }();
    return how;
}

// Runs a shell command with its output and errors in files; with limit,
// under that file-size limit (bytes), as `ulimit -f` in a shell leaves it:
// SIGXFSZ as the shell had it, which ends a program that does not ignore it.
Outcome RunCommand(const std::string &cmd, const std::string &outFile, const std::string &errFile, rlim_t limit = 0)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (limit) {
            signal(SIGXFSZ, SIG_DFL);
            struct rlimit rl = {limit, limit};
            setrlimit(RLIMIT_FSIZE, &rl);
        }
        std::string full = "exec timeout 120 " + cmd + " >" + Quote(outFile) + " 2>" + Quote(errFile);
        execl("/bin/sh", "sh", "-c", full.c_str(), (char *)nullptr);
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    Outcome r;
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = Slurp(outFile);
    r.err = Slurp(errFile);
    return r;
}

// Reads a FIFO from another thread while a run writes into it.  The FIFO
// is held open for writing too until Finish, so that the reader ends
// whether the run opened it or not (or put another file in its place).
class FifoReader {
public:
    explicit FifoReader(const std::string &path) : keeper_(open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        EXPECT_GE(keeper_, 0) << path;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0) << path;
        thread_ = std::thread([this, fd] {
            char buf[65536];
            ssize_t n;
            while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
                got_.append(buf, (size_t)n);
            if (fd >= 0)
                close(fd);
        });
    }
    // What the reader got once the run ended.
    std::string Finish()
    {
        if (keeper_ >= 0)
            close(keeper_);
        thread_.join();
        return got_;
    }

private:
    int keeper_;
    std::string got_;
    std::thread thread_;
};

// ---- the files a run writes ----

enum WriterId { kJob, kExport, kForm, kDevMode, kPng, kFavourite };

struct Writer {
    WriterId id;
    const char *name;
    const char *file;  // the file's name in its folder
    bool regularOnly;  // a FIFO or device is refused: the driver reads the file again later
};

const Writer kWriters[] = {
    {kJob, "job file", "job.prn", false},
    {kExport, "settings export", "settings.txt", false},
    {kForm, "overlay form file", "letter.zfo", true},
    {kDevMode, "DEVMODE", "prefs.dm", false},
    {kPng, "PNG", "01-basic.png", false},
    {kFavourite, "favourite export", "fav.zsf", false},
};

enum Failure {
    kSizeLimit,
    kFullDisk,
    kReadOnly,
    kFifo,
    kLink,
    kNullDevice,
    kPrivate,
    kHardLink,
    kClosedFolder,
    kDanglingLink,
    kPartBeside
};
const char *const kFailureNames[] = {"SizeLimit",      "FullDisk",     "ReadOnlyFolder",
                                     "FifoWithReader", "SymbolicLink", "NullDevice",
                                     "PrivateFile",    "HardLink",     "WritableFileInAClosedFolder",
                                     "LinkToAFileNotThereYet", "PersonsPartFileBeside"};
const int kFailures = sizeof kFailureNames / sizeof *kFailureNames;

// The user the closed-folder case runs as when the test runs as root.
const uid_t kOtherUser = 65534;

class Files : public TempDirTest {
protected:
    static std::string Host() { return Quote(PRINTHOST_PATH) + " -q --state :memory: "; }
    static std::string Prefs() { return Quote(PRINTPREFS_PATH) + " --state :memory: "; }

    // A settings file of a new printer that ticks Create... on the Overlay
    // page: the export's header and that one key (what it does not name
    // keeps the printer's value), so that it stays small beside the form a
    // run with it makes (printhost hands a copy of it to the driver).
    std::string CreateFormSettings()
    {
        std::string file = Path("create.txt");
        if (!Exists(file)) {
            Outcome r = RunShell(Host() + "--export-settings " + Quote(file), Path("o"), Path("e"));
            EXPECT_EQ(0, r.rc) << r.err;
            std::string text = Slurp(file);
            size_t end = text.find("\r\n\r\n");
            EXPECT_NE(std::string::npos, end);
            EXPECT_NE(std::string::npos, text.find("\r\nbCreateForm=0\r\n"));
            Spit(file, text.substr(0, end + 4) + "[OEMDEV]\r\nbCreateForm=1\r\n");
        }
        return file;
    }
    // The machine's null device, or (as root, where a fault would replace
    // the machine's own) a node of it in the test's folder.
    std::string NullDevice()
    {
        std::string node = Path("null");
        struct stat st;
        if (stat(node.c_str(), &st) == 0)
            return node;
        if (geteuid() == 0 && mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 && chmod(node.c_str(), 0666) == 0) {
            int fd = open(node.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd >= 0) {
                close(fd);
                return node;
            }
            unlink(node.c_str());
        }
        return "/dev/null";
    }
    // The command by which a run of the writer writes its file at target.
    // printprefs shows the first page and saves its PNG; beside the DEVMODE
    // and the favourite that picture goes to the null device, and so do the
    // larger pictures of the pages the favourite's export passes through, so
    // that they meet none of the failures the file meets.
    std::string Command(const Writer &w, const std::string &target)
    {
        const std::string pngs = Path("pngs");
        if (mkdir(pngs.c_str(), 0700) == 0) {
            for (const char *picture : {"01-basic.png", "02-basic.png", "03-dialog-edit-favourites.png"})
                EXPECT_EQ(0, symlink(NullDevice().c_str(), (pngs + "/" + picture).c_str()));
        }
        switch (w.id) {
        case kJob: return Host() + "-o " + Quote(target) + " " + Quote(SAMPLE_PAGE);
        case kExport: return Host() + "--export-settings " + Quote(target);
        case kForm:
            return Host() + "--settings " + Quote(CreateFormSettings()) + " --form-file " + Quote(target) +
                   " --form-name Letterhead " + Quote(SAMPLE_PAGE);
        case kDevMode: return Prefs() + "--png-dir " + Quote(pngs) + " -o " + Quote(target);
        case kPng: {
            std::string folder = target.substr(0, target.rfind('/'));
            return Prefs() + "--png-dir " + Quote(folder);
        }
        case kFavourite: {
            // Edit Favourites' Export of a favourite, Yes when asked whether
            // to replace what is there.
            struct stat st;
            const bool there = lstat(target.c_str(), &st) == 0;
            return Prefs() + "--png-dir " + Quote(pngs) +
                   " -e 'page \"Basic\"; click \"Edit...\"; select 1907 \"2-sided\"; click \"Export...\"; type "
                   "\"File name\" \"" +
                   target + "\"; click \"Save\";" + (there ? " answer yes;" : "") + " ok'";
        }
        }
        return "";
    }
    // The command run by another user, as root (the folder and the file
    // keep root's): the user-id of kOtherUser; empty when it cannot be
    // done here.
    std::string AsOtherUser(const std::string &cmd)
    {
        static const bool can =
            std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") == 0;
        if (!can)
            return std::string();
        // The other user reaches the test's folders and writes the
        // pictures' one (the first picture goes to the node in it).
        chmod(dir.c_str(), 0755);
        chmod(Path("pngs").c_str(), 0777);
        return "env TMPDIR=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups " + cmd;
    }
    // What the writer writes into a plain file of a plain folder: one run
    // of it for every case of the program (SameOutput holds a job's and a
    // form's stamps apart).
    std::string Reference(const Writer &w)
    {
        static std::map<int, std::string> made;
        auto known = made.find(w.id);
        if (known != made.end())
            return known->second;
        std::string folder = Path(std::string("reference-") + w.file);
        mkdir(folder.c_str(), 0700);
        Outcome r = RunShell(Command(w, folder + "/" + w.file), Path("o"), Path("e"));
        EXPECT_EQ(0, r.rc) << r.err;
        std::string bytes = Slurp(folder + "/" + w.file);
        EXPECT_GT(bytes.size(), 1000u);
        if (r.rc == 0)
            made[w.id] = bytes;
        return bytes;
    }
    // Whether got is what the writer wrote in reference: the same bytes, or
    // for a job (its date and time) and a form (its job stamp) the same size,
    // start and end.
    static bool SameOutput(const Writer &w, const std::string &reference, const std::string &got)
    {
        if (w.id != kJob && w.id != kForm)
            return got == reference;
        return got.size() == reference.size() && got.compare(0, 16, reference, 0, 16) == 0 &&
               got.compare(got.size() - 16, 16, reference, reference.size() - 16, 16) == 0;
    }
    // The file as the driver got it from the file dialog: printprefs names
    // it beside the host's path when it was not written.
    static std::string ChosenPath(const std::string &err, const std::string &target)
    {
        const size_t host = err.find(" (" + target + ")");
        const size_t from = host == std::string::npos ? host : err.rfind(": ", host);
        if (from == std::string::npos)
            return "(not named)";
        return err.substr(from + 2, host - from - 2);
    }
    // Files of the writer's folder other than its own (the PNG writer's
    // other pictures are its own too): what a run left beside its file.
    static std::set<std::string> Beside(const Writer &w, const std::set<std::string> &names)
    {
        std::set<std::string> left;
        for (const std::string &n : names) {
            bool png = w.id == kPng && n.size() > 7 && n[2] == '-' && n.compare(n.size() - 4, 4, ".png") == 0 &&
                       n.find('.') == n.size() - 4;
            if (n != w.file && !png)
                left.insert(n);
        }
        return left;
    }
};

class WriteFailures : public Files, public ::testing::WithParamInterface<std::tuple<int, int>> {};

// One writer against one kind of failure.
TEST_P(WriteFailures, BytesReachTheirPlaceOrTheRunSaysWhy)
{
    const Writer &w = kWriters[std::get<0>(GetParam())];
    const Failure f = (Failure)std::get<1>(GetParam());
    const std::string folder = Path("out"), target = folder + "/" + w.file;
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));

    switch (f) {
    case kSizeLimit:
    case kFullDisk:
    case kReadOnly: {
        // The run fails, names the file and why; the earlier file stays.
        // The favourite's export says why in the driver's box, which names
        // the file as the file dialog gave it; printprefs names the file it
        // did not write and adds the box.
        const char *why = f == kSizeLimit ? "the file-size limit" : f == kFullDisk ? "the disk is full" : "cannot be written";
        Outcome r;
        std::string after;
        std::set<std::string> names;
        // There before the command is made: it answers the question
        // whether to replace it.
        Spit(target, kEarlier);
        if (f == kSizeLimit || (f == kReadOnly && geteuid() != 0)) {
            // Neither the folder nor the file can be written (a file the
            // person may write is the case of a closed folder, below).
            if (f == kReadOnly) {
                chmod(folder.c_str(), 0555);
                chmod(target.c_str(), 0444);
            }
            r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"), f == kSizeLimit ? 8192 : 0);
            chmod(folder.c_str(), 0755);
            after = Slurp(target);
            names = Listing(folder);
        } else {
            if (Unshare().empty())
                GTEST_SKIP() << "no mount namespace can be made here to " << (f == kFullDisk ? "fill a tmpfs"
                                                                                             : "mount a folder read-only");
            // The folder is made so in a mount namespace of the run's own;
            // what the run left is copied out before the namespace ends.
            std::string setUp = f == kFullDisk
                                    ? "mount -t tmpfs -o size=1m tmpfs " + Quote(folder) + " && printf %s " +
                                          Quote(kEarlier) + " >" + Quote(target) + " && { dd if=/dev/zero of=" +
                                          Quote(folder + "/fill") + " bs=4k 2>/dev/null || true; }"
                                    : "printf %s " + Quote(kEarlier) + " >" + Quote(target) + " && mount --bind " +
                                          Quote(folder) + " " + Quote(folder) + " && mount -o remount,ro,bind " +
                                          Quote(folder);
            Spit(Path("case.sh"), "set -e\n" + setUp + "\nset +e\n" + "timeout 120 " + Command(w, target) + " >" +
                                      Quote(Path("run.out")) + " 2>" + Quote(Path("run.err")) + "\necho $? >" +
                                      Quote(Path("run.rc")) + "\ncat " + Quote(target) + " >" + Quote(Path("after")) +
                                      "\nls -A " + Quote(folder) + " >" + Quote(Path("names")) + "\n");
            ASSERT_EQ(0, std::system((Unshare() + " sh " + Quote(Path("case.sh"))).c_str())) << Slurp(Path("run.err"));
            r.rc = std::atoi(Slurp(Path("run.rc")).c_str());
            r.err = Slurp(Path("run.err"));
            after = Slurp(Path("after"));
            std::string list = Slurp(Path("names"));
            for (size_t at = 0, nl; at < list.size(); at = nl + 1) {
                nl = list.find('\n', at);
                if (nl == std::string::npos)
                    nl = list.size();
                if (nl > at && list.compare(at, nl - at, "fill") != 0)
                    names.insert(list.substr(at, nl - at));
            }
        }
        EXPECT_NE(0, r.rc) << "the run said nothing of the file it did not write";
        EXPECT_TRUE(r.rc > 0 && r.rc < 128) << "ended by a signal (" << r.rc << "): " << r.err;
        EXPECT_NE(std::string::npos, r.err.find(target)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(why)) << r.err;
        if (w.id == kFavourite) {
            const std::string chosen = ChosenPath(r.err, target);
            EXPECT_NE(std::string::npos, r.err.find("could not be exported to " + chosen + ":")) << r.err;
        }
        EXPECT_TRUE(kEarlier == after) << "the earlier file was not kept (" << after.size() << " bytes now)";
        EXPECT_EQ(std::set<std::string>{}, Beside(w, names)) << "left beside the file";
        break;
    }
    case kFifo: {
        ASSERT_EQ(0, mkfifo(target.c_str(), 0600));
        const std::string reference = w.regularOnly ? std::string() : Reference(w);
        FifoReader reader(target);
        Outcome r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"));
        std::string got = reader.Finish();
        struct stat st;
        ASSERT_EQ(0, lstat(target.c_str(), &st));
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
        if (w.regularOnly) {
            EXPECT_NE(0, r.rc);
            EXPECT_NE(std::string::npos, r.err.find(target + ": is a FIFO")) << r.err;
            EXPECT_NE(std::string::npos, r.err.find("name a regular file")) << r.err;
        } else {
            EXPECT_EQ(0, r.rc) << r.err;
            EXPECT_TRUE(SameOutput(w, reference, got)) << "the reader got " << got.size() << " bytes of "
                                                       << reference.size();
        }
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder))) << "left beside the FIFO";
        break;
    }
    case kLink: {
        // A link to a file of another folder: that file gets the bytes.
        const std::string elsewhere = Path("elsewhere"), real = elsewhere + "/real";
        ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
        Spit(real, kEarlier);
        ASSERT_EQ(0, symlink("../elsewhere/real", target.c_str()));
        const std::string reference = Reference(w);
        Outcome r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"));
        EXPECT_EQ(0, r.rc) << r.err;
        char link[256] = {};
        EXPECT_EQ((ssize_t)std::strlen("../elsewhere/real"), readlink(target.c_str(), link, sizeof link - 1))
            << "the link was replaced";
        EXPECT_STREQ("../elsewhere/real", link);
        EXPECT_TRUE(SameOutput(w, reference, Slurp(real))) << "the link's target holds " << Slurp(real).size()
                                                           << " bytes";
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder))) << "left beside the link";
        EXPECT_EQ(std::set<std::string>{"real"}, Listing(elsewhere)) << "left beside the link's target";
        break;
    }
    case kNullDevice: {
        const std::string null = NullDevice();
        struct stat before;
        ASSERT_EQ(0, stat(null.c_str(), &before));
        // A PNG's name is its window's, a favourite's file has its
        // extension: the file is a link to the device.
        std::string path = target;
        const bool linked = w.id == kPng || w.id == kFavourite;
        if (linked)
            ASSERT_EQ(0, symlink(null.c_str(), target.c_str()));
        else
            path = null;
        Outcome r = RunCommand(Command(w, path), Path("run.out"), Path("run.err"));
        struct stat after;
        ASSERT_EQ(0, stat(null.c_str(), &after)) << null << " is gone";
        EXPECT_TRUE(S_ISCHR(after.st_mode)) << null << " was replaced";
        EXPECT_EQ(before.st_rdev, after.st_rdev);
        EXPECT_EQ(before.st_ino, after.st_ino) << null << " was replaced";
        if (linked) {
            struct stat st;
            EXPECT_TRUE(lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link was replaced";
        }
        if (w.regularOnly) {
            EXPECT_NE(0, r.rc);
            EXPECT_NE(std::string::npos, r.err.find(null + ": is a device")) << r.err;
        } else {
            EXPECT_EQ(0, r.rc) << r.err;
        }
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder)));
        break;
    }
    case kPrivate: {
        // A file the person made private keeps its mode (and, as root,
        // its owner and group: another user's file written for them).
        Spit(target, kEarlier);
        ASSERT_EQ(0, chmod(target.c_str(), 0600));
        if (geteuid() == 0) {
            ASSERT_EQ(0, chown(target.c_str(), kOtherUser, kOtherUser));
        }
        struct stat before, after;
        ASSERT_EQ(0, stat(target.c_str(), &before));
        const std::string reference = Reference(w);
        Outcome r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"));
        EXPECT_EQ(0, r.rc) << r.err;
        EXPECT_TRUE(SameOutput(w, reference, Slurp(target))) << Slurp(target).size() << " bytes";
        ASSERT_EQ(0, stat(target.c_str(), &after));
        EXPECT_EQ(0600u, after.st_mode & 07777) << "the mode was not kept";
        EXPECT_EQ(before.st_uid, after.st_uid) << "the owner was not kept";
        EXPECT_EQ(before.st_gid, after.st_gid) << "the group was not kept";
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder)));
        break;
    }
    case kHardLink: {
        // A file of two names: both show the new bytes, one file still.
        const std::string elsewhere = Path("elsewhere"), second = elsewhere + "/second";
        ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
        Spit(target, kEarlier);
        ASSERT_EQ(0, link(target.c_str(), second.c_str()));
        const std::string reference = Reference(w);
        Outcome r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"));
        EXPECT_EQ(0, r.rc) << r.err;
        EXPECT_TRUE(SameOutput(w, reference, Slurp(target))) << Slurp(target).size() << " bytes";
        EXPECT_TRUE(Slurp(second) == Slurp(target)) << "the second name holds " << Slurp(second).size() << " bytes";
        struct stat a, b;
        ASSERT_EQ(0, stat(target.c_str(), &a));
        ASSERT_EQ(0, stat(second.c_str(), &b));
        EXPECT_EQ(a.st_ino, b.st_ino) << "the names are two files now";
        EXPECT_EQ(2u, a.st_nlink);
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder)));
        EXPECT_EQ(std::set<std::string>{"second"}, Listing(elsewhere));
        break;
    }
    case kClosedFolder: {
        // A file anyone may write, in a folder the person may not write
        // (as root: root's folder, the run another user's; else the
        // person's own folder made read-only): written in place, exit 0.
        Spit(target, kEarlier);
        ASSERT_EQ(0, chmod(target.c_str(), 0666));
        struct stat before, after;
        ASSERT_EQ(0, stat(target.c_str(), &before));
        const std::string reference = Reference(w);
        std::string cmd = Command(w, target);
        if (geteuid() == 0) {
            cmd = AsOtherUser(cmd);
            if (cmd.empty())
                GTEST_SKIP() << "setpriv cannot run the command as another user here";
        } else {
            ASSERT_EQ(0, chmod(folder.c_str(), 0555));
        }
        Outcome r = RunCommand(cmd, Path("run.out"), Path("run.err"));
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(0, r.rc) << r.err;
        EXPECT_EQ("", r.err) << "the run says nothing of it";
        EXPECT_TRUE(SameOutput(w, reference, Slurp(target))) << Slurp(target).size() << " bytes";
        ASSERT_EQ(0, stat(target.c_str(), &after));
        EXPECT_EQ(before.st_ino, after.st_ino) << "the file was replaced";
        EXPECT_EQ(0666u, after.st_mode & 07777);
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder)));
        break;
    }
    case kDanglingLink: {
        // A link to a file of another folder that is not there yet: that
        // file is made with the bytes, the link stays.
        const std::string elsewhere = Path("elsewhere"), real = elsewhere + "/real";
        ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
        ASSERT_EQ(0, symlink("../elsewhere/real", target.c_str()));
        const std::string reference = Reference(w);
        Outcome r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"));
        EXPECT_EQ(0, r.rc) << r.out << r.err;
        struct stat st;
        EXPECT_TRUE(lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link was replaced";
        EXPECT_TRUE(SameOutput(w, reference, Slurp(real))) << "the link's target holds " << Slurp(real).size()
                                                           << " bytes";
        EXPECT_EQ(std::set<std::string>{}, Beside(w, Listing(folder))) << "left beside the link";
        EXPECT_EQ(std::set<std::string>{"real"}, Listing(elsewhere)) << "left beside the link's target";
        break;
    }
    case kPartBeside: {
        // The person's own NAME.part beside the earlier file is theirs:
        // the file is replaced, that one left as it was.
        const std::string part = target + ".part", own = "the person's own file\n";
        Spit(target, kEarlier);
        Spit(part, own);
        const std::string reference = Reference(w);
        Outcome r = RunCommand(Command(w, target), Path("run.out"), Path("run.err"));
        EXPECT_EQ(0, r.rc) << r.out << r.err;
        EXPECT_TRUE(SameOutput(w, reference, Slurp(target))) << Slurp(target).size() << " bytes";
        EXPECT_EQ(own, Slurp(part)) << "the person's " << w.file << ".part was taken";
        EXPECT_EQ(std::set<std::string>{std::string(w.file) + ".part"}, Beside(w, Listing(folder)));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, WriteFailures,
    ::testing::Combine(::testing::Range(0, (int)(sizeof kWriters / sizeof *kWriters)), ::testing::Range(0, kFailures)),
    [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
        std::string name = kWriters[std::get<0>(info.param)].name;
        for (char &c : name)
            if (!std::isalnum((unsigned char)c))
                c = '_';
        return name + "_" + kFailureNames[std::get<1>(info.param)];
    });

// ---- the state folder ----

// The state folder's own writes: a favourite saved by printprefs (a change
// the file takes, then the fold of its journal into state.db at the end)
// against the same failures.
class StateWrites : public Files, public ::testing::WithParamInterface<int> {
protected:
    static std::string SaveFavourite(const std::string &name, int copies)
    {
        return "-e 'page \"Basic\"; type \"Copies\" \"" + std::to_string(copies) + "\"; click \"Save...\"; type \"Name\" \"" +
               name + "\"; ok'";
    }
    std::string Prefs(const std::string &state)
    {
        mkdir(Path("pngs").c_str(), 0700);
        return Quote(PRINTPREFS_PATH) + " --state " + Quote(state) + " --png-dir " + Quote(Path("pngs")) + " ";
    }
    // A state whose printer has the favourite KEEP FAV.
    std::string Base()
    {
        std::string base = Path("base");
        if (!Exists(base)) {
            Outcome r = RunShell(Prefs(base) + SaveFavourite("KEEP FAV", 2), Path("o"), Path("e"));
            EXPECT_EQ(0, r.rc) << r.err;
        }
        return base;
    }
    std::string Copy(const std::string &from, const std::string &to)
    {
        EXPECT_EQ(0, std::system(("rm -rf " + Quote(to) + " && cp -a " + Quote(from) + " " + Quote(to)).c_str()));
        return to;
    }
    // What SQLite's integrity check says of state.db alone (opened so that
    // no journal beside it is read).
    std::string IntegrityAlone(const std::string &db)
    {
        Outcome r = RunShell(std::string(PYTHON3) + " -c 'import sqlite3, sys; print(sqlite3.connect(\"file:\" + "
                             "sys.argv[1] + \"?immutable=1\", uri=True).execute(\"PRAGMA integrity_check\")"
                             ".fetchone()[0])' " + Quote(db),
                             Path("o"), Path("e"));
        return r.rc == 0 ? r.out.substr(0, r.out.find('\n')) : r.err;
    }
    // The favourites the Basic page lists for the state in folder.
    std::string Favourites(const std::string &folder)
    {
        Outcome r = RunShell(Prefs(folder) + "--list -e 'page \"Basic\"'", Path("o"), Path("e"));
        EXPECT_EQ(0, r.rc) << r.err;
        std::string out = r.out, favs;
        for (const char *name : {"KEEP FAV", "NEW FAV"})
            if (out.find(std::string("\"") + name + "\"\n") != std::string::npos)
                favs += std::string(favs.empty() ? "" : ", ") + name;
        return favs;
    }
    // A folder holding a copy of the state file db alone.
    std::string StateDbAlone(const std::string &db)
    {
        std::string alone = Path("alone");
        std::system(("rm -rf " + Quote(alone)).c_str());
        mkdir(alone.c_str(), 0700);
        Spit(alone + "/state.db", Slurp(db));
        return alone;
    }
    // What a run that saved NEW FAV left in folder (a copy of the base,
    // folded by an earlier run): state.db alone is whole, and holds NEW FAV
    // when the run exited 0; a run that did not exit 0 said why and what to
    // do, and the next run finds KEEP FAV, and NEW FAV when the run said its
    // change was kept (a change the file did not take may have been one of
    // several the save makes).
    void CheckSave(const std::string &folder, const Outcome &r, const std::string &what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ("ok", IntegrityAlone(folder + "/state.db")) << "state.db alone is not whole";
        if (r.rc == 0) {
            EXPECT_EQ("KEEP FAV, NEW FAV", Favourites(StateDbAlone(folder + "/state.db"))) << "state.db alone after exit 0";
            struct stat st;
            EXPECT_FALSE(stat((folder + "/state.db-wal").c_str(), &st) == 0 && st.st_size > 0) << "a journal left";
            return;
        }
        // Refused at the start, a change not stored, or the journal not
        // folded: each names the state file and says what to do.
        const bool refused = r.err.find("printprefs: the state folder " + folder + " cannot be used: ") != std::string::npos;
        const bool stored = r.err.find("printprefs: the settings could not be stored: ") != std::string::npos;
        const bool kept = r.err.find("they are kept in its journal " + folder + "/state.db-wal") != std::string::npos;
        EXPECT_TRUE(refused || stored || kept) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(folder + "/state.db")) << r.err;
        EXPECT_TRUE(r.err.find("make room on its disk") != std::string::npos ||
                    r.err.find("raise the file-size limit") != std::string::npos)
            << r.err;
        const std::string next = Favourites(folder);
        EXPECT_TRUE(kept && !stored ? next == "KEEP FAV, NEW FAV" : next.compare(0, 8, "KEEP FAV") == 0)
            << "the next run finds " << next << "; " << r.err;
    }
};

TEST_P(StateWrites, TheStateIsWholeOrTheRunSaysWhy)
{
    const Failure f = (Failure)GetParam();
    const std::string base = Base();
    switch (f) {
    case kSizeLimit:
        // Limits below and above what the state file needs: the journal or
        // the fold does not fit, or both do.
        for (rlim_t kb : {64, 128, 200, 256, 280, 320, 400, 1024}) {
            const std::string state = Copy(base, Path("limited"));
            Outcome r = RunCommand(Prefs(state) + SaveFavourite("NEW FAV", 6), Path("run.out"), Path("run.err"),
                                   kb * 1024);
            CheckSave(state, r, "a limit of " + std::to_string(kb) + " KB");
        }
        break;
    case kFullDisk: {
        if (Unshare().empty())
            GTEST_SKIP() << "no mount namespace can be made here to fill a tmpfs";
        // A 4 MB tmpfs left with this much room: what the run left there is
        // copied out before the namespace ends.
        for (int kb : {0, 100, 200, 230, 250, 300, 600}) {
            const std::string mnt = Path("mnt"), after = Path("after");
            std::system(("rm -rf " + Quote(after)).c_str());
            mkdir(mnt.c_str(), 0700);
            Spit(Path("case.sh"),
                 "set -e\nmount -t tmpfs -o size=4m tmpfs " + Quote(mnt) + "\ncp -a " + Quote(base) + " " +
                     Quote(mnt + "/state") + "\nfree=$(df -k " + Quote(mnt) +
                     " | tail -1 | awk '{print $4}')\nif [ $free -gt " + std::to_string(kb) + " ]; then dd if=/dev/zero of=" +
                     Quote(mnt + "/fill") + " bs=1k count=$((free - " + std::to_string(kb) +
                     ")) 2>/dev/null; fi\nset +e\ntimeout 120 " + Prefs(mnt + "/state") + SaveFavourite("NEW FAV", 6) +
                     " >" + Quote(Path("run.out")) + " 2>" + Quote(Path("run.err")) + "\necho $? >" +
                     Quote(Path("run.rc")) + "\ncp -a " + Quote(mnt + "/state") + " " + Quote(after) + "\n");
            ASSERT_EQ(0, std::system((Unshare() + " sh " + Quote(Path("case.sh"))).c_str()));
            Outcome r;
            r.rc = std::atoi(Slurp(Path("run.rc")).c_str());
            r.err = Slurp(Path("run.err"));
            // The messages name the folder on the tmpfs; the checks read the copy.
            for (size_t at; (at = r.err.find(mnt + "/state")) != std::string::npos;)
                r.err.replace(at, mnt.size() + 6, after);
            CheckSave(after, r, std::to_string(kb) + " KB free");
        }
        break;
    }
    case kReadOnly: {
        // A folder that cannot be written is refused, saying so, and left
        // as it was: one whose lock cannot be written either (a read-only
        // mount), and one whose lock can but which takes no new file (the
        // journal): as root an immutable folder, as another user one
        // without write permission.
        for (bool lockWritable : {false, true}) {
            SCOPED_TRACE(lockWritable ? "the lock can be written" : "nothing can be written");
            const std::string state = Copy(base, Path("ro")), db = Slurp(state + "/state.db");
            Outcome r;
            if (geteuid() != 0 && !lockWritable)
                continue;  // a folder without write permission: the case below
            if (lockWritable) {
                bool immutable = geteuid() == 0;
                if (immutable && std::system(("chattr +i " + Quote(state) + " 2>/dev/null").c_str()) != 0)
                    GTEST_SKIP() << "chattr +i cannot make a folder immutable on this file system";
                if (!immutable)
                    chmod(state.c_str(), 0555);
                r = RunCommand(Prefs(state) + SaveFavourite("NEW FAV", 6), Path("run.out"), Path("run.err"));
                if (immutable)
                    std::system(("chattr -i " + Quote(state)).c_str());
                else
                    chmod(state.c_str(), 0700);
            } else {
                if (Unshare().empty())
                    GTEST_SKIP() << "no mount namespace can be made here to mount a folder read-only";
                Spit(Path("case.sh"), "set -e\nmount --bind " + Quote(state) + " " + Quote(state) +
                                          "\nmount -o remount,ro,bind " + Quote(state) + "\nset +e\ntimeout 120 " +
                                          Prefs(state) + SaveFavourite("NEW FAV", 6) + " >" + Quote(Path("run.out")) +
                                          " 2>" + Quote(Path("run.err")) + "\necho $? >" + Quote(Path("run.rc")) +
                                          "\n");
                ASSERT_EQ(0, std::system((Unshare() + " sh " + Quote(Path("case.sh"))).c_str()));
                r.rc = std::atoi(Slurp(Path("run.rc")).c_str());
                r.err = Slurp(Path("run.err"));
            }
            EXPECT_EQ(1, r.rc) << r.err;
            EXPECT_NE(std::string::npos, r.err.find("printprefs: the state folder " + state + " cannot be used: "))
                << r.err;
            EXPECT_NE(std::string::npos, r.err.find("cannot be written")) << r.err;
            EXPECT_NE(std::string::npos, r.err.find("make the folder writable")) << r.err;
            EXPECT_TRUE(db == Slurp(state + "/state.db")) << "state.db was changed";
            EXPECT_EQ(std::set<std::string>({"lock", "state.db"}), Listing(state));
        }
        break;
    }
    case kFifo:
    case kNullDevice: {
        // A state.db that is no file is refused, and stays what it is.
        const std::string state = Path("odd"), db = state + "/state.db";
        ASSERT_EQ(0, mkdir(state.c_str(), 0700));
        if (f == kFifo) {
            ASSERT_EQ(0, mkfifo(db.c_str(), 0600));
        } else {
            ASSERT_EQ(0, symlink(NullDevice().c_str(), db.c_str()));
        }
        Outcome r = RunCommand(Prefs(state) + SaveFavourite("NEW FAV", 6), Path("run.out"), Path("run.err"));
        EXPECT_EQ(1, r.rc) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(db)) << r.err;
        EXPECT_NE(std::string::npos, r.err.find(" is not a file: move it away")) << r.err;
        struct stat st;
        ASSERT_EQ(0, stat(db.c_str(), &st));
        EXPECT_TRUE(f == kFifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode)) << "state.db was replaced";
        EXPECT_EQ(std::set<std::string>({"lock", "state.db"}), Listing(state));
        break;
    }
    case kLink: {
        // state.db a link to a state file of another folder: the run's
        // change reaches that file, the link stays, and no journal is left
        // beside either.
        const std::string state = Path("linked"), elsewhere = Path("elsewhere");
        ASSERT_EQ(0, mkdir(state.c_str(), 0700));
        ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
        Spit(elsewhere + "/real.db", Slurp(base + "/state.db"));
        ASSERT_EQ(0, symlink("../elsewhere/real.db", (state + "/state.db").c_str()));
        Outcome r = RunCommand(Prefs(state) + SaveFavourite("NEW FAV", 6), Path("run.out"), Path("run.err"));
        EXPECT_EQ(0, r.rc) << r.err;
        struct stat st;
        EXPECT_TRUE(lstat((state + "/state.db").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link was replaced";
        EXPECT_EQ("ok", IntegrityAlone(elsewhere + "/real.db"));
        EXPECT_EQ("KEEP FAV, NEW FAV", Favourites(StateDbAlone(elsewhere + "/real.db")));
        EXPECT_EQ(std::set<std::string>({"lock", "state.db"}), Listing(state));
        EXPECT_EQ(std::set<std::string>({"real.db"}), Listing(elsewhere));
        break;
    }
    case kPrivate:
    case kHardLink:
    case kClosedFolder:
    case kDanglingLink:
    case kPartBeside:
        // The state folder's files are the run's own (a read-only one is
        // ReadOnlyState's case).
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(StateFolder, StateWrites, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int> &info) { return kFailureNames[info.param]; });

// ---- a state file that cannot be written ----

// state.db read-only (mode 444 for its user; as root, the run another
// user's): a run that changes nothing goes on and exits 0, saying nothing
// of a journal; a run that must store fails, naming the file (not the
// folder) and what to do; nothing is changed or left beside it.
class ReadOnlyState : public StateWrites {};

TEST_F(ReadOnlyState, RunsThatChangeNothingGoOnAndARunThatStoresNamesTheFile)
{
    const std::string base = Base(), state = Copy(base, Path("rostate")), out = Path("ro-out");
    const std::string db = state + "/state.db", bytes = Slurp(db);
    ASSERT_EQ(0, mkdir(out.c_str(), 0777));
    ASSERT_EQ(0, chmod(out.c_str(), 0777));
    // What an export of the state writes while the file can be written.
    Outcome w = RunCommand(Quote(PRINTHOST_PATH) + " -q --state " + Quote(Copy(base, Path("rw"))) +
                               " --export-settings " + Quote(out + "/writable.txt"),
                           Path("run.out"), Path("run.err"));
    ASSERT_EQ(0, w.rc) << w.err;
    std::function<std::string(const std::string &)> person = [](const std::string &cmd) { return cmd; };
    if (geteuid() == 0) {
        if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "setpriv cannot run a command as another user here (root writes any file)";
        ASSERT_EQ(0, std::system(("chown -R 65534:65534 " + Quote(state)).c_str()));
        chmod(dir.c_str(), 0755);
        person = [](const std::string &cmd) {
            return "env TMPDIR=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups " + cmd;
        };
    }
    ASSERT_EQ(0, chmod(db.c_str(), 0444));
    mkdir(Path("ro-pngs").c_str(), 0777);
    chmod(Path("ro-pngs").c_str(), 0777);
    const std::string prefs =
        Quote(PRINTPREFS_PATH) + " --state " + Quote(state) + " --png-dir " + Quote(Path("ro-pngs")) + " ";
    struct Case {
        const char *what;
        std::string cmd;
        int rc;  // 1: the run must store
    } const cases[] = {
        {"an export", Quote(PRINTHOST_PATH) + " -q --state " + Quote(state) + " --export-settings " +
                          Quote(out + "/export.txt"),
         0},
        {"a look at the preferences, cancelled", prefs + "-e 'page \"Basic\"; list; cancel'", 3},
        {"a favourite saved", prefs + SaveFavourite("NEW FAV", 6), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = RunCommand(person(c.cmd), Path("run.out"), Path("run.err"));
        EXPECT_EQ(std::string::npos, r.err.find("journal")) << r.err;
        EXPECT_EQ(c.rc, r.rc) << r.err;
        if (c.rc != 1) {
            EXPECT_EQ(std::string::npos, r.err.find("state.db")) << r.err;
        } else {
            EXPECT_NE(std::string::npos, r.err.find(db + " is read-only for this user (mode 0444): make it writable "
                                                         "(chmod u+w " + db + ")"))
                << r.err;
        }
        EXPECT_TRUE(bytes == Slurp(db)) << "state.db was changed";
        EXPECT_EQ(std::set<std::string>({"lock", "state.db"}), Listing(state)) << "left beside state.db";
    }
    EXPECT_TRUE(Slurp(out + "/export.txt") == Slurp(out + "/writable.txt")) << "the export is not whole";
    chmod(db.c_str(), 0644);
}

}  // namespace
