// The lasting state's SQLite file (see state.h).
#include "state.h"
#include "pdplat/testapi_spool.h"
#include "../kernel32/kinternal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct Store {
    std::mutex mu;
    sqlite3 *db = nullptr;
    std::string file;
    void (*commitHook)(void *) = nullptr;
    void *commitHookContext = nullptr;
    pdstate::Loader loaders[2] = {nullptr, nullptr};  // by pdstate::LoaderOrder
    // state.db as the folder names it, and (file) where a symbolic link of
    // that name leads: the file SQLite opens, beside which its journal is.
    std::string named;
    // Why the last open failed.
    DWORD openError = ERROR_SUCCESS;
    std::string openWhy;
    // The first write since the open that the file did not take.
    DWORD writeError = ERROR_SUCCESS;
    std::string writeWhy;
    // Why the last close could not fold the journal into the file.
    DWORD foldError = ERROR_SUCCESS;
    std::string foldWhy;
    // A read of the open that failed (the file is damaged).
    std::string loadWhy;
    // Whether the open took changes from a journal that a run which did not
    // close the store left.
    bool recovered = false;
    // Whether the journal and the shared-memory file were there before the
    // open: a refused open removes those it made.
    bool logFound = false, shmFound = false;
    // A batch: one transaction for the writes until it ends.
    bool batch = false;
    bool batchBegun = false;
    DWORD batchError = ERROR_SUCCESS;
};

Store &St()
{
    static Store *s = new Store();  // lives to the end of the process
    return *s;
}

const char kSchema[] =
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

// The tables of kSchema by their columns in order: what a state file holds,
// and how a file of the earlier build, which carried no mark, is known.
const struct {
    const char *name;
    const char *columns;
} kTables[] = {
    {"regkey", "fold,path,cls"},
    {"regvalue", "id,keyfold,key,namefold,name,type,data"},
    {"printer", "fold,name,port,driver,share,comment,location,attributes,status,admin,devmode,userdevmode"},
    {"printerdata", "id,printer,keyfold,key,namefold,name,type,data"},
    {"form", "fold,name,flags,cx,cy,l,t,r,b"},
};

// A state file of this driver carries this application id ("PDST") and its
// format in the user version.
const int kApplicationId = 0x50445354;
const int kFormat = 1;

std::u16string Fold(const std::u16string &s)
{
    return pdk::UpperStr(s);
}

// One prepared statement, finalised at the end of its scope.
struct Stmt {
    sqlite3_stmt *st = nullptr;
    int rc = SQLITE_OK;  // of the last step (or of the preparation)
    Stmt(sqlite3 *db, const char *sql) { rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt &Text(int i, const std::u16string &s)
    {
        sqlite3_bind_text16(st, i, s.data(), (int)(s.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &Int(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(st, i, v);
        return *this;
    }
    Stmt &Blob(int i, const std::vector<BYTE> &b)
    {
        sqlite3_bind_blob(st, i, b.empty() ? "" : (const void *)b.data(), (int)b.size(), SQLITE_TRANSIENT);
        return *this;
    }
    // Runs a statement that returns no rows.
    bool Run() { return st && (rc = sqlite3_step(st)) == SQLITE_DONE; }
    bool Row() { return st && (rc = sqlite3_step(st)) == SQLITE_ROW; }
    // After the rows: whether they were all read (no error stopped them).
    bool Whole() const { return rc == SQLITE_DONE; }
    std::u16string ColText(int i)
    {
        const void *p = sqlite3_column_text16(st, i);
        int n = sqlite3_column_bytes16(st, i);
        return p ? std::u16string((const char16_t *)p, (size_t)n / 2) : std::u16string();
    }
    sqlite3_int64 ColInt(int i) { return sqlite3_column_int64(st, i); }
    std::vector<BYTE> ColBlob(int i)
    {
        const BYTE *p = (const BYTE *)sqlite3_column_blob(st, i);
        int n = sqlite3_column_bytes(st, i);
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }
};

// The system's error for what SQLite answered.
DWORD Win32Error(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN: return ERROR_ACCESS_DENIED;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_BUSY;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_WRITE_FAULT;
    }
}

// What a failed call of the file system means to the person whose state it
// is: the system's words, and what they come to when they are about the
// room or the right to write ("the disk is full").  Empty for no error.
std::string Cause(int err)
{
    if (!err) return std::string();
    std::string text = std::strerror(err);
    switch (err) {
    case ENOSPC:
    case EDQUOT: return text + ": the disk is full";
    case EFBIG: return text + ": the file-size limit of this process (ulimit -f) is reached";
    case EROFS:
    case EACCES:
    case EPERM: return text + ": the folder cannot be written";
    default: return text;
    }
}

// What to do about it.
std::string Remedy(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "make room on its disk";
    case EFBIG: return "raise the file-size limit (ulimit -f)";
    case EROFS:
    case EACCES:
    case EPERM: return "make the folder writable";
    default: return "see that the folder can be written";
    }
}

// The system's error behind SQLite's last failure on db: what SQLite kept
// of it, else, for a failed write of the state file at file, what the
// folder shows: a file of it at the file-size limit of this process, or a
// disk without room.  0 when nothing tells.
int SystemError(sqlite3 *db, const std::string &file)
{
    const int code = sqlite3_errcode(db) & 0xFF;
    if (code == SQLITE_FULL) return ENOSPC;
    // SQLite keeps the system's error of a failed open or read or write
    // only (what it holds after any other failure is an earlier one's).
    if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN) return 0;
    if (int err = sqlite3_system_errno(db)) return err;
    if (code != SQLITE_IOERR || file.empty()) return 0;
    struct rlimit limit;
    struct stat st;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        for (const std::string &f : {file, file + "-wal"})
            if (stat(f.c_str(), &st) == 0 && (rlim_t)st.st_size + 65536 > limit.rlim_cur) return EFBIG;
    struct statvfs fs;
    const std::string dir = file.substr(0, file.rfind('/') + 1) + ".";
    if (statvfs(dir.c_str(), &fs) == 0 && (unsigned long long)fs.f_bavail * fs.f_frsize < 65536) return ENOSPC;
    return 0;
}

// Why the state file at file (or its journal, or the journal's index),
// which SQLite could open for reading only, cannot be written, and what to
// do: the file is named, not its folder.  Empty when each can be written.
std::string ReadOnlyFile(const std::string &file)
{
    for (const std::string &f : {file, file + "-wal", file + "-shm"}) {
        if (faccessat(AT_FDCWD, f.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) continue;
        const int err = errno;
        struct stat st = {};
        stat(f.c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", (unsigned)(st.st_mode & 07777));
        switch (err) {
        case EROFS: return f + " is on a read-only file system: use a state folder on a disk that can be written";
        case EPERM:
            return f + " cannot be changed (" + std::strerror(err) + ": an immutable file, chattr +i): make it "
                   "changeable again (chattr -i " + f + "), or use another state folder";
        default:
            return f + " is read-only for this user (mode " + mode + "): make it writable (chmod u+w " + f +
                   "), or use another state folder";
        }
    }
    return std::string();
}

// What SQLite said of its last call on db, with the system's error behind
// it; for a failed write of the state file at file, what to do as well.
std::string Said(sqlite3 *db, const std::string &file = std::string())
{
    std::string said = sqlite3_errmsg(db);
    if (!file.empty() && (sqlite3_errcode(db) & 0xFF) == SQLITE_READONLY) {
        const std::string why = ReadOnlyFile(file);
        if (!why.empty()) return said + " (" + why + ")";
    }
    const int err = SystemError(db, file);
    if (!err) return said;
    said += " (" + Cause(err) + ")";
    if (!file.empty() && (err == ENOSPC || err == EDQUOT || err == EFBIG || err == EROFS || err == EACCES ||
                          err == EPERM))
        said += ": " + Remedy(err) + " and run again";
    return said;
}

// Notes a write the file did not take (the first one is kept for
// PdStateGetWriteError) and answers its error.
DWORD WriteFailed(Store &s, int rc, const std::string &what)
{
    DWORD e = Win32Error(rc);
    if (s.writeError == ERROR_SUCCESS) {
        s.writeError = e;
        s.writeWhy = s.file + ": " + what;
    }
    return e;
}

DWORD WriteFailed(Store &s)
{
    return WriteFailed(s, sqlite3_extended_errcode(s.db), Said(s.db, s.file));
}

// Folds a journal that has grown large into state.db between writes (see
// Fold); what it cannot fold waits for the next one.
void FoldIfLarge(Store &s);

// Runs body(db) as one transaction that holds the file's write lock from the
// start; a failed step rolls the whole of it back.  Answers the system's
// error of a write the file did not take (ERROR_SUCCESS: taken, or no state
// folder is open and memory alone keeps the change).  Inside a batch the
// body joins the batch's transaction.
template <typename Body>
DWORD Write(Body body)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.db) return ERROR_SUCCESS;
    if (s.batch) {
        if (s.batchError != ERROR_SUCCESS) return s.batchError;
        if (body(s.db)) return ERROR_SUCCESS;
        s.batchError = WriteFailed(s);
        return s.batchError;
    }
    if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return WriteFailed(s);
    bool ok = body(s.db);
    if (ok && s.commitHook) s.commitHook(s.commitHookContext);
    if (ok && sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        FoldIfLarge(s);
        return ERROR_SUCCESS;
    }
    DWORD e = WriteFailed(s);
    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return e;
}

// Notes a read of the open that failed: the file is damaged.
void ReadFailed(Store &s)
{
    if (s.loadWhy.empty()) s.loadWhy = sqlite3_errmsg(s.db);
}

bool MakeDirs(const std::string &dir)
{
    std::string cur;
    for (size_t i = 0; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < dir.size()) cur.push_back(dir[i]);
    }
    struct stat st;
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace pdstate {

bool AddLoader(LoaderOrder order, Loader load)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    s.loaders[order] = load;
    return true;
}

bool Active()
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.db != nullptr;
}

DWORD PutRegKey(const std::u16string &path, const std::u16string &cls)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO regkey(fold, path, cls) VALUES(?1, ?2, ?3)"
                        " ON CONFLICT(fold) DO UPDATE SET cls = excluded.cls")
            .Text(1, Fold(path)).Text(2, path).Text(3, cls).Run();
    });
}

DWORD PutRegValue(const std::u16string &key, const std::u16string &name, DWORD type, const std::vector<BYTE> &data)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO regvalue(keyfold, key, namefold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
                        " ON CONFLICT(keyfold, namefold) DO UPDATE SET type = excluded.type, data = excluded.data")
            .Text(1, Fold(key)).Text(2, key).Text(3, Fold(name)).Text(4, name).Int(5, type).Blob(6, data).Run();
    });
}

DWORD DeleteRegValue(const std::u16string &key, const std::u16string &name)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "DELETE FROM regvalue WHERE keyfold = ?1 AND namefold = ?2")
            .Text(1, Fold(key)).Text(2, Fold(name)).Run();
    });
}

DWORD DeleteRegTree(const std::u16string &path, bool keepKey)
{
    std::u16string fold = Fold(path);
    std::u16string below = fold + u"\\";
    return Write([&](sqlite3 *db) {
        // "Below" by prefix: substr compares the first characters exactly.
        const char *keys = keepKey ? "DELETE FROM regkey WHERE substr(fold, 1, length(?2)) = ?2"
                                   : "DELETE FROM regkey WHERE fold = ?1 OR substr(fold, 1, length(?2)) = ?2";
        return Stmt(db, keys).Text(1, fold).Text(2, below).Run() &&
               Stmt(db, "DELETE FROM regvalue WHERE keyfold = ?1 OR substr(keyfold, 1, length(?2)) = ?2")
                   .Text(1, fold).Text(2, below).Run();
    });
}

void LoadRegistry(std::vector<RegKeyRow> &keys, std::vector<RegValueRow> &values)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.db) return;
    Stmt k(s.db, "SELECT path, cls FROM regkey ORDER BY rowid");
    while (k.Row()) keys.push_back({k.ColText(0), k.ColText(1)});
    if (!k.Whole()) ReadFailed(s);
    Stmt v(s.db, "SELECT key, name, type, data FROM regvalue ORDER BY id");
    while (v.Row()) values.push_back({v.ColText(0), v.ColText(1), (DWORD)v.ColInt(2), v.ColBlob(3)});
    if (!v.Whole()) ReadFailed(s);
}

DWORD PutPrinter(const PrinterRow &p)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO printer(fold, name, port, driver, share, comment, location, attributes, status,"
                        " admin, devmode, userdevmode) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"
                        " ON CONFLICT(fold) DO UPDATE SET name = excluded.name, port = excluded.port,"
                        " driver = excluded.driver, share = excluded.share, comment = excluded.comment,"
                        " location = excluded.location, attributes = excluded.attributes,"
                        " status = excluded.status, admin = excluded.admin, devmode = excluded.devmode,"
                        " userdevmode = excluded.userdevmode")
            .Text(1, Fold(p.name)).Text(2, p.name).Text(3, p.port).Text(4, p.driver).Text(5, p.share)
            .Text(6, p.comment).Text(7, p.location).Int(8, p.attributes).Int(9, p.status).Int(10, p.admin)
            .Blob(11, p.devMode).Blob(12, p.userDevMode).Run();
    });
}

DWORD DeletePrinter(const std::u16string &name)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "DELETE FROM printer WHERE fold = ?1").Text(1, Fold(name)).Run() &&
               Stmt(db, "DELETE FROM printerdata WHERE printer = ?1").Text(1, Fold(name)).Run();
    });
}

DWORD PutData(const std::u16string &printer, const std::u16string &key, const std::u16string &name, DWORD type,
             const std::vector<BYTE> &data)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO printerdata(printer, keyfold, key, namefold, name, type, data)"
                        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(printer, keyfold, namefold)"
                        " DO UPDATE SET type = excluded.type, data = excluded.data")
            .Text(1, Fold(printer)).Text(2, Fold(key)).Text(3, key).Text(4, Fold(name)).Text(5, name)
            .Int(6, type).Blob(7, data).Run();
    });
}

DWORD DeleteData(const std::u16string &printer, const std::u16string &key, const std::u16string &name)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "DELETE FROM printerdata WHERE printer = ?1 AND keyfold = ?2 AND namefold = ?3")
            .Text(1, Fold(printer)).Text(2, Fold(key)).Text(3, Fold(name)).Run();
    });
}

DWORD PutForm(const FormRow &f)
{
    return Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT OR REPLACE INTO form(fold, name, flags, cx, cy, l, t, r, b)"
                        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
            .Text(1, Fold(f.name)).Text(2, f.name).Int(3, f.flags).Int(4, f.cx).Int(5, f.cy).Int(6, f.left)
            .Int(7, f.top).Int(8, f.right).Int(9, f.bottom).Run();
    });
}

DWORD DeleteForm(const std::u16string &name)
{
    return Write([&](sqlite3 *db) { return Stmt(db, "DELETE FROM form WHERE fold = ?1").Text(1, Fold(name)).Run(); });
}

void LoadSpooler(std::vector<PrinterRow> &printers, std::vector<DataRow> &data, std::vector<FormRow> &forms)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.db) return;
    Stmt p(s.db, "SELECT name, port, driver, share, comment, location, attributes, status, admin, devmode,"
                 " userdevmode FROM printer ORDER BY rowid");
    while (p.Row()) {
        PrinterRow r;
        r.name = p.ColText(0);
        r.port = p.ColText(1);
        r.driver = p.ColText(2);
        r.share = p.ColText(3);
        r.comment = p.ColText(4);
        r.location = p.ColText(5);
        r.attributes = (DWORD)p.ColInt(6);
        r.status = (DWORD)p.ColInt(7);
        r.admin = p.ColInt(8) != 0;
        r.devMode = p.ColBlob(9);
        r.userDevMode = p.ColBlob(10);
        printers.push_back(std::move(r));
    }
    if (!p.Whole()) ReadFailed(s);
    Stmt d(s.db, "SELECT p.name, d.key, d.name, d.type, d.data FROM printerdata d JOIN printer p"
                 " ON p.fold = d.printer ORDER BY d.id");
    while (d.Row()) data.push_back({d.ColText(0), d.ColText(1), d.ColText(2), (DWORD)d.ColInt(3), d.ColBlob(4)});
    if (!d.Whole()) ReadFailed(s);
    Stmt f(s.db, "SELECT name, flags, cx, cy, l, t, r, b FROM form ORDER BY rowid");
    while (f.Row())
        forms.push_back({f.ColText(0), (DWORD)f.ColInt(1), (LONG)f.ColInt(2), (LONG)f.ColInt(3),
                         (LONG)f.ColInt(4), (LONG)f.ColInt(5), (LONG)f.ColInt(6), (LONG)f.ColInt(7)});
    if (!f.Whole()) ReadFailed(s);
}

}  // namespace pdstate

namespace {

// Closes a connection and leaves the files as they were: a journal is not
// folded into the file it belongs to.
void CloseAsFound(sqlite3 *db)
{
    if (!db) return;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

// Closes the state file's connection leaving the files as they were found:
// an empty journal and the shared-memory file that opening it made go.
void CloseStateAsFound(Store &s, sqlite3 *db)
{
    if (!db) return;
    CloseAsFound(db);
    struct stat st;
    std::string log = s.file + "-wal";
    if (!s.logFound && stat(log.c_str(), &st) == 0 && st.st_size == 0) unlink(log.c_str());
    if (!s.shmFound) unlink((s.file + "-shm").c_str());
}

// Refuses to open the state folder: why, for PdStateGetOpenError.  The
// files stay as they were found.
BOOL Refuse(Store &s, DWORD error, const std::string &why, sqlite3 *db = nullptr)
{
    CloseStateAsFound(s, db);
    s.openError = error;
    s.openWhy = why;
    return FALSE;
}

// Adds 8-byte steps of p to a write-ahead log's running checksum: 32-bit
// words read big-endian when big, else little-endian.
void LogChecksum(const unsigned char *p, size_t n, bool big, uint32_t &s0, uint32_t &s1)
{
    auto word = [&](const unsigned char *w) {
        return big ? (uint32_t)w[0] << 24 | (uint32_t)w[1] << 16 | (uint32_t)w[2] << 8 | (uint32_t)w[3]
                   : (uint32_t)w[3] << 24 | (uint32_t)w[2] << 16 | (uint32_t)w[1] << 8 | (uint32_t)w[0];
    };
    for (size_t at = 0; at + 8 <= n; at += 8) {
        s0 += word(p + at) + s1;
        s1 += word(p + at + 4) + s0;
    }
}

uint32_t Be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// What a write-ahead log holds, read as SQLite reads it back.
struct LogRead {
    // False when its header (32 bytes) is not whole: SQLite's magic and
    // format, a page size, the checksum of its first 24 bytes.  SQLite drops
    // such a log silently, with every change in it.
    bool header = false;
    // How many of its frames belong to whole transactions: frames that carry
    // the header's salts and whose running checksum holds, up to the last
    // one that ends a transaction.  SQLite reads these and drops the rest.
    long committed = 0;
    // Why frames SQLite would drop were committed ones (empty: nothing shows
    // that they were).
    std::string damage;
};

uint32_t Native32(const unsigned char *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// How many frames the log's index (the -shm file a run that did not close
// the store leaves) says were committed: -1 when there is no index of this
// log (none, not whole, or of an earlier log of the file).  The index's
// header is kept twice, in the machine's byte order: version, change
// counter, a mark of a whole index, the page size, the last committed frame,
// the page count, the last frame's checksum, the log's salts and its own
// checksum.
long IndexedFrames(const std::string &path, const unsigned char logHeader[32])
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    unsigned char h[96];
    bool whole = std::fread(h, 1, sizeof h, f) == sizeof h;
    std::fclose(f);
    if (!whole || std::memcmp(h, h + 48, 48) != 0 || Native32(h) != 3007000u || h[12] != 1) return -1;
    uint32_t s0 = 0, s1 = 0;
    for (size_t at = 0; at < 40; at += 8) {
        s0 += Native32(h + at) + s1;
        s1 += Native32(h + at + 4) + s0;
    }
    if (s0 != Native32(h + 40) || s1 != Native32(h + 44)) return -1;
    if (std::memcmp(h + 32, logHeader + 16, 8) != 0) return -1;
    return (long)Native32(h + 16);
}

// Reads the log at path beside its index.  A frame whose checksum fails
// ends what SQLite reads, and so does one cut short: that is what a run
// killed in the middle of a write leaves, and also what a damaged frame
// looks like.  The two are told apart where something shows that the
// frames were committed: the index of the run that left the log counts
// more committed frames than can be read, or (with no index of the log)
// frames carrying the log's salts follow the one that fails, which a write
// cut short never leaves.  A damaged last frame with no index cannot be
// told from an unfinished write, and is dropped as SQLite drops it.
LogRead ReadLog(const std::string &path, const std::string &indexPath)
{
    LogRead r;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        r.header = errno == ENOENT;  // gone: another program closed the store meanwhile
        return r;
    }
    unsigned char h[32];
    if (std::fread(h, 1, sizeof h, f) == sizeof h) {
        uint32_t magic = Be32(h), page = Be32(h + 8), s0 = 0, s1 = 0;
        bool big = magic & 1;
        LogChecksum(h, 24, big, s0, s1);
        r.header = (magic & ~1u) == 0x377f0682u && Be32(h + 4) == 3007000u && page >= 512 && page <= 65536 &&
                   !(page & (page - 1)) && s0 == Be32(h + 24) && s1 == Be32(h + 28);
        if (r.header) {
            std::vector<unsigned char> frame(24 + (size_t)page);
            long n = 1, broken = 0, after = 0;
            for (; std::fread(frame.data(), 1, frame.size(), f) == frame.size(); ++n) {
                bool ours = std::memcmp(frame.data() + 8, h + 16, 8) == 0;
                if (broken) {
                    after += ours;
                    continue;
                }
                uint32_t a = s0, b = s1;
                LogChecksum(frame.data(), 8, big, a, b);
                LogChecksum(frame.data() + 24, page, big, a, b);
                if (!ours || a != Be32(frame.data() + 16) || b != Be32(frame.data() + 20)) {
                    broken = n;
                    continue;
                }
                s0 = a;
                s1 = b;
                if (Be32(frame.data() + 4) != 0) r.committed = n;
            }
            const long frames = n - 1;
            const long indexed = IndexedFrames(indexPath, h);
            const std::string of = " of " + std::to_string(frames);
            if (indexed > r.committed)
                r.damage = "its index " + indexPath + " has " + std::to_string(indexed) +
                           " frames committed, of which " + std::to_string(r.committed) + " can be read" +
                           (broken ? ": frame " + std::to_string(broken) + of + " does not match its checksum"
                                   : std::string());
            else if (indexed < 0 && broken && after)
                r.damage = "frame " + std::to_string(broken) + of + " does not match its checksum, though " +
                           std::to_string(after) + " frames after it belong to the journal";
        }
    }
    std::fclose(f);
    return r;
}

// Makes a new state file, whole (our tables and mark), beside its place and
// then puts it there: a run stopped while making it leaves no state.db, and
// of two runs making one at once the first one's stays.
bool MakeStateFile(const std::string &file, std::string &why)
{
    std::string tmpl = file + ".new-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) {
        why = Cause(errno);
        return false;
    }
    close(fd);
    const std::string made = name.data();
    // One transaction of a rollback journal: the file holds all of it once
    // the commit returns, or the commit fails (the state file is turned to
    // a write-ahead log when it is opened).
    const std::string sql = std::string("BEGIN;") + kSchema + "PRAGMA application_id=" +
                            std::to_string(kApplicationId) + "; PRAGMA user_version=" + std::to_string(kFormat) +
                            "; COMMIT;";
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) why = db ? Said(db, made) : "out of memory";
    ok = sqlite3_close(db) == SQLITE_OK && ok;
    if (ok && link(made.c_str(), file.c_str()) != 0 && errno != EEXIST) {
        // A file system without hard links: renamed, unless one is there now.
        struct stat st;
        if (stat(file.c_str(), &st) != 0 && std::rename(made.c_str(), file.c_str()) != 0) {
            why = std::strerror(errno);
            ok = false;
        }
    }
    unlink(made.c_str());
    unlink((made + "-journal").c_str());
    return ok;
}

// Whether the folder of file takes a new file of the journal index's size:
// 0, else the system's error (the disk is full, the folder cannot be
// written).  The file made to find out is removed.
int FolderFault(const std::string &file)
{
    std::string tmpl = file.substr(0, file.rfind('/') + 1) + ".state-room-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) return errno;
    std::vector<char> page(32768, 0);
    // A file-size limit answers EFBIG here, not the signal that ends the
    // program.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    int err = 0;
    for (size_t done = 0; done < page.size() && !err;) {
        ssize_t n = write(fd, page.data() + done, page.size() - done);
        if (n > 0)
            done += (size_t)n;
        else if (n == 0 || errno != EINTR)
            err = n == 0 ? EIO : errno;
    }
    sigaction(SIGXFSZ, &old, nullptr);
    close(fd);
    unlink(name.data());
    return err;
}

// One integer a statement answers; false with SQLite's code in rc.
bool QueryInt(sqlite3 *db, const char *sql, int &value, int &rc)
{
    Stmt q(db, sql);
    if (!q.Row()) {
        rc = q.rc == SQLITE_DONE ? SQLITE_ERROR : q.rc;
        return false;
    }
    value = (int)q.ColInt(0);
    return true;
}

// How the file's tables differ from ours: empty when all five are there
// with their columns (and, with exact, nothing else is: the test of a file
// of the earlier build, which carried no mark).
std::string TablesDiffer(sqlite3 *db, bool exact)
{
    std::vector<std::string> objects;
    {
        Stmt q(db, "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
        while (q.Row())
            objects.push_back(std::string((const char *)sqlite3_column_text(q.st, 0)) + " " +
                              (const char *)sqlite3_column_text(q.st, 1));
        if (!q.Whole()) return std::string("its tables cannot be read: ") + sqlite3_errmsg(db);
    }
    if (objects.empty()) return "it holds no tables";
    if (exact)
        for (const std::string &o : objects)
            if (std::none_of(std::begin(kTables), std::end(kTables),
                             [&](const auto &t) { return o == std::string("table ") + t.name; }))
                return "it holds the " + o + ", which is not one of this driver's";
    std::string missing;
    for (const auto &t : kTables) {
        Stmt q(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
        sqlite3_bind_text(q.st, 1, t.name, -1, SQLITE_STATIC);
        std::string columns;
        while (q.Row()) columns += std::string(columns.empty() ? "" : ",") + (const char *)sqlite3_column_text(q.st, 0);
        if (columns.empty() && missing.empty()) missing = std::string("it has no table ") + t.name;
        if (!columns.empty() && columns != t.columns)
            return std::string("its table ") + t.name + " has the columns " + columns + ", not this driver's";
    }
    return missing;
}

// Opens the state file under the store's lock, after it has been checked
// to be ours and whole; false (refused, with why) otherwise.  Nothing is
// written to a file that is not ours.
bool OpenStateFile(Store &s, sqlite3 *&out)
{
    const std::string &file = s.file;
    const std::string log = file + "-wal";
    struct stat dbSt, logSt;
    bool dbThere = stat(file.c_str(), &dbSt) == 0;
    struct stat shmSt;
    s.logFound = stat(log.c_str(), &logSt) == 0;
    s.shmFound = stat((file + "-shm").c_str(), &shmSt) == 0;
    bool logThere = s.logFound && logSt.st_size > 0;
    if (dbThere && !S_ISREG(dbSt.st_mode))
        return Refuse(s, ERROR_ACCESS_DENIED,
                      s.named + (s.named == file ? "" : " (a link to " + file + ")") +
                          " is not a file: move it away, or name another state folder");
    // The state is in state.db, and in its journal the changes of a run
    // that ended without closing it: a journal alone, or beside an empty
    // state.db, is a state whose file was lost.
    if (logThere && (!dbThere || dbSt.st_size == 0))
        return Refuse(s, ERROR_FILE_NOT_FOUND,
                      file + (dbThere ? " is empty" : " is missing") + " beside its journal " + log +
                          ": the state is lost or damaged (put state.db back from a copy, or move both away to start "
                          "afresh)");
    if (dbThere && dbSt.st_size == 0)
        return Refuse(s, ERROR_FILE_NOT_FOUND,
                      file + " is empty: the state is lost or damaged (put it back from a copy, or move it away to "
                             "start afresh)");
    LogRead logged;
    if (logThere) logged = ReadLog(log, file + "-shm");
    if (logThere && (!logged.header || !logged.damage.empty()))
        return Refuse(s, ERROR_BADDB,
                      "the journal " + log + " is damaged" + (logged.damage.empty() ? "" : " (" + logged.damage + ")") +
                          ": the changes of the run that left it cannot be read (move it away to go on from " + file +
                          " as the last run that ended left it, or put both back from a copy)");
    std::string why;
    if (!dbThere && !MakeStateFile(file, why)) return Refuse(s, ERROR_CANNOT_MAKE, file + " cannot be made (" + why + ")");

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
        return Refuse(s, ERROR_OPEN_FAILED, file + " cannot be opened (" + (db ? Said(db) : "") + ")", db);
    // Writers queue for the file's lock (a minute at most); the write-ahead
    // log lets readers go on meanwhile, and a commit is whole or absent
    // whenever the process stops.
    sqlite3_busy_timeout(db, 60000);

    // What the file is, read before anything is written to it.
    int application = 0, format = 0, rc = SQLITE_OK;
    if (!QueryInt(db, "PRAGMA application_id", application, rc) || !QueryInt(db, "PRAGMA user_version", format, rc)) {
        if (rc == SQLITE_NOTADB)
            return Refuse(s, ERROR_BAD_FORMAT, file + " is not a state file of this driver (it is no SQLite file)", db);
        // Reading a state file makes its journal and the journal's index
        // beside it: a full disk or a folder that cannot be written stops it
        // (SQLite does not always keep the system's error: the folder is
        // asked for it).
        const int code = rc & 0xFF;
        const bool io = code == SQLITE_IOERR || code == SQLITE_CANTOPEN || code == SQLITE_READONLY;
        int err = code == SQLITE_FULL ? ENOSPC : io ? FolderFault(file) : 0;
        if (!err && io) err = sqlite3_system_errno(db);
        if (err == ENOSPC || err == EDQUOT || err == EFBIG)
            return Refuse(s, ERROR_DISK_FULL,
                          file + " cannot be opened: its journal cannot be made beside it (" + Cause(err) + "): " +
                              Remedy(err) + " and run again",
                          db);
        if (err == EROFS || err == EACCES || err == EPERM)
            return Refuse(s, ERROR_ACCESS_DENIED,
                          file + " cannot be opened: its folder cannot be written (" + std::strerror(err) +
                              "), and the state file keeps its journal beside it: make the folder writable, or use "
                              "another state folder",
                          db);
        return Refuse(s, ERROR_BADDB, file + " cannot be read (" + Said(db) + ")", db);
    }
    bool marked = application == kApplicationId;
    if (application != 0 && !marked)
        return Refuse(s, ERROR_BAD_FORMAT,
                      file + " is not a state file of this driver (it carries the mark of another program, "
                             "application id " + std::to_string(application) + ")",
                      db);
    if (marked && format > kFormat)
        return Refuse(s, ERROR_BAD_FORMAT,
                      file + " was written by a later version of this driver (state format " +
                          std::to_string(format) + "; this one reads " + std::to_string(kFormat) + ")",
                      db);
    std::string differ = TablesDiffer(db, !marked);
    if (marked && (format < 1 || !differ.empty()))
        return Refuse(s, ERROR_BADDB,
                      file + " is damaged (" + (differ.empty() ? "it has no state format" : differ) +
                          "): move it away to start afresh, or put it back from a copy",
                      db);
    if (!marked && (format != 0 || !differ.empty()))
        return Refuse(s, ERROR_BAD_FORMAT,
                      file + " is not a state file of this driver (" +
                          (differ.empty() ? "it carries the user version " + std::to_string(format) : differ) + ")",
                      db);

    // Every page of the file and its journal is read as SQLite reads it (a
    // damaged index would otherwise show only at a later write).
    std::string verdict;
    {
        Stmt check(db, "PRAGMA quick_check");
        verdict = check.Row() ? (const char *)sqlite3_column_text(check.st, 0) : sqlite3_errmsg(db);
    }
    // The first fault it names, on one line.
    const char kHead[] = "*** in database main ***\n";
    if (verdict.compare(0, sizeof kHead - 1, kHead) == 0) verdict.erase(0, sizeof kHead - 1);
    verdict = verdict.substr(0, verdict.find('\n'));
    if (verdict != "ok")
        return Refuse(s, ERROR_BADDB,
                      file + " is damaged (" + verdict + "): move it away to start afresh, or put it back from a copy",
                      db);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return Refuse(s, ERROR_OPEN_FAILED, file + " cannot be opened (" + Said(db) + ")", db);
    // The journal is folded into the file by Fold alone, never by SQLite's
    // own checkpoints, which write into the file without making room first.
    sqlite3_wal_autocheckpoint(db, 0);
    // Changes a run left in the journal, which did not close the store: read
    // with the file, and folded into it when this run closes the store.
    s.recovered = logged.committed > 0;
    // A file of the earlier build gets the mark (when it can be written).
    if (!marked && !sqlite3_db_readonly(db, "main")) {
        const std::string mark = "BEGIN IMMEDIATE; PRAGMA application_id=" + std::to_string(kApplicationId) +
                                 "; PRAGMA user_version=" + std::to_string(kFormat) + "; COMMIT;";
        if (sqlite3_exec(db, mark.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    out = db;
    return true;
}

// Folds the journal into state.db (mode: SQLite's checkpoint mode), so that
// state.db alone holds every committed change.  The file is first given
// the size the fold makes it, its new pages written as zeros past the pages
// it holds (which nothing reads), so that the fold itself only writes where
// the file has its room already: a disk that fills or a file-size limit
// stops it before it has changed a byte of state.db, never half-way, and
// state.db stays whole as the last fold left it.  False, with the error
// and why, when the fold could not be made whole: the journal keeps the
// changes then, and the next open reads them with the file.
bool Fold(Store &s, int mode, DWORD &error, std::string &why)
{
    sqlite3 *db = s.db;
    if (!db) return true;
    // A state file opened for reading only (its mode, an immutable file, a
    // read-only disk) takes no fold: a journal that holds nothing needs
    // none (the run changed nothing); one that holds changes keeps them.
    struct stat log;
    if (sqlite3_db_readonly(db, "main") == 1) {
        if (stat((s.file + "-wal").c_str(), &log) != 0 || log.st_size == 0) return true;
        error = ERROR_ACCESS_DENIED;
        const std::string readOnly = ReadOnlyFile(s.file);
        why = s.file + " cannot take the changes of its journal: " +
              (readOnly.empty() ? s.file + " was opened for reading only: run again" : readOnly) +
              "; the changes are kept in its journal " + s.file +
              "-wal, which the next run folds in (until then state.db alone is not the whole state: copy it with "
              "its journal)";
        return false;
    }
    int pageSize = 0, pages = 0, rc = SQLITE_OK;
    if (!QueryInt(db, "PRAGMA page_size", pageSize, rc) || !QueryInt(db, "PRAGMA page_count", pages, rc)) {
        error = Win32Error(rc);
        why = Said(db);
        return false;
    }
    const sqlite3_int64 need = (sqlite3_int64)pages * pageSize;
    struct stat st;
    const sqlite3_int64 have = stat(s.file.c_str(), &st) == 0 ? (sqlite3_int64)st.st_size : 0;
    int err = 0;
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        (rlim_t)std::max(need, have) > limit.rlim_cur) {
        err = EFBIG;
        why = Cause(EFBIG) + ": state.db takes " + std::to_string(std::max(need, have)) + " bytes, the limit is " +
              std::to_string((unsigned long long)limit.rlim_cur);
    } else if (need > have) {
        int chunk = pageSize;
        sqlite3_int64 size = need;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_CHUNK_SIZE, &chunk);
        if (sqlite3_file_control(db, "main", SQLITE_FCNTL_SIZE_HINT, &size) != SQLITE_OK) {
            sqlite3_file_control(db, "main", SQLITE_FCNTL_LAST_ERRNO, &err);
            if (!err) err = EIO;
            why = Cause(err);
        }
    }
    if (!err) {
        rc = sqlite3_wal_checkpoint_v2(db, "main", mode, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        err = sqlite3_system_errno(db);
        why = rc == SQLITE_BUSY ? std::string("another program has it open") : Said(db);
    }
    error = err == ENOSPC || err == EDQUOT || err == EFBIG ? ERROR_DISK_FULL
            : rc == SQLITE_BUSY                            ? ERROR_BUSY
                                                           : ERROR_WRITE_FAULT;
    why = s.file + " cannot take the changes of its journal (" + why + "): they are kept in its journal " + s.file +
          "-wal, which the next run folds in; " +
          (rc == SQLITE_BUSY ? std::string("let the other program end") : Remedy(err)) +
          " and run again (until then state.db alone is not the whole state: copy it with its journal)";
    return false;
}

void FoldIfLarge(Store &s)
{
    struct stat st;
    if (stat((s.file + "-wal").c_str(), &st) != 0 || st.st_size < (4 << 20)) return;
    DWORD error;
    std::string why;
    Fold(s, SQLITE_CHECKPOINT_PASSIVE, error, why);
}

// Closes the state file: an unfinished batch is rolled back, the journal
// folded into state.db when that can be done whole, else kept as it is
// (the fold's error is kept for PdStateFinish).
void CloseStore(Store &s)
{
    if (!s.db) return;
    if (s.batchBegun) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    s.batch = s.batchBegun = false;
    DWORD error = ERROR_SUCCESS;
    std::string why;
    if (!Fold(s, SQLITE_CHECKPOINT_TRUNCATE, error, why)) {
        s.foldError = error;
        s.foldWhy = why;
        // SQLite's own fold at the close would write into state.db as far
        // as it got.
        sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    // A state file opened for reading only leaves no journal it made that
    // holds nothing: SQLite removes its own only when it can fold it.
    const bool readOnly = sqlite3_db_readonly(s.db, "main") == 1;
    sqlite3_close(s.db);
    s.db = nullptr;
    struct stat log;
    if (readOnly && !s.logFound && !s.shmFound && stat((s.file + "-wal").c_str(), &log) == 0 && log.st_size == 0) {
        unlink((s.file + "-wal").c_str());
        unlink((s.file + "-shm").c_str());
    }
}

size_t CopyOut(const std::string &text, char *buf, DWORD cch)
{
    if (buf && cch) {
        size_t n = std::min<size_t>(text.size(), cch - 1);
        std::memcpy(buf, text.data(), n);
        buf[n] = 0;
    }
    return text.size();
}

}  // namespace

PDAPI BOOL PdStateOpen(const char *dir)
{
    Store &s = St();
    {
        std::lock_guard<std::mutex> lock(s.mu);
        CloseStore(s);
        s.openError = s.writeError = s.batchError = s.foldError = ERROR_SUCCESS;
        s.openWhy.clear();
        s.writeWhy.clear();
        s.foldWhy.clear();
        s.loadWhy.clear();
        s.recovered = s.batch = s.batchBegun = false;
        if (!dir || !*dir) return Refuse(s, ERROR_INVALID_PARAMETER, "no state folder is named");
        if (!MakeDirs(dir))
            return Refuse(s, ERROR_PATH_NOT_FOUND, std::string(dir) + " cannot be made a folder (" +
                                                       std::strerror(errno) + ")");
        s.named = s.file = std::string(dir) + "/state.db";
        // A link named state.db is followed to its end, as SQLite follows it.
        struct stat st;
        for (int hops = 0; hops < 40 && lstat(s.file.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
            std::vector<char> to((size_t)st.st_size + 4096);
            ssize_t n = readlink(s.file.c_str(), to.data(), to.size() - 1);
            if (n <= 0) break;
            std::string target(to.data(), (size_t)n);
            s.file = target[0] == '/' ? target : s.file.substr(0, s.file.rfind('/') + 1) + target;
        }
        sqlite3 *db = nullptr;
        if (!OpenStateFile(s, db)) return FALSE;
        s.db = db;
    }
    pdstate::Loader loaders[2];
    {
        std::lock_guard<std::mutex> lock(s.mu);
        std::copy(std::begin(s.loaders), std::end(s.loaders), loaders);
    }
    for (pdstate::Loader load : loaders)
        if (load) load();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.loadWhy.empty()) {
        sqlite3 *db = s.db;
        s.db = nullptr;
        return Refuse(s, ERROR_BADDB,
                      s.file + " is damaged (" + s.loadWhy +
                          "): move it away to start afresh, or put it back from a copy",
                      db);
    }
    return TRUE;
}

PDAPI DWORD PdStateGetOpenError(char *why, DWORD cch)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    CopyOut(s.openWhy, why, cch);
    return s.openError;
}

PDAPI DWORD PdStateGetWriteError(char *why, DWORD cch)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    CopyOut(s.writeWhy, why, cch);
    return s.writeError;
}

PDAPI BOOL PdStateRecovered(void)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.db && s.recovered;
}

PDAPI BOOL PdStateBeginBatch(void)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.db || s.batch) return TRUE;
    s.batch = true;
    s.batchError = ERROR_SUCCESS;
    s.batchBegun = sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!s.batchBegun) {
        s.batchError = WriteFailed(s);
        SetLastError(s.batchError);
        return FALSE;
    }
    return TRUE;
}

PDAPI BOOL PdStateEndBatch(void)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.db || !s.batch) return TRUE;
    s.batch = false;
    DWORD e = s.batchError;
    if (e == ERROR_SUCCESS) {
        if (s.commitHook) s.commitHook(s.commitHookContext);
        if (sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            e = WriteFailed(s);
        else
            FoldIfLarge(s);
    }
    if (e != ERROR_SUCCESS && s.batchBegun) sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    s.batchBegun = false;
    s.batchError = ERROR_SUCCESS;
    if (e != ERROR_SUCCESS) {
        SetLastError(e);
        return FALSE;
    }
    return TRUE;
}

PDAPI void PdStateClose(void)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    CloseStore(s);
}

PDAPI DWORD PdStateFinish(char *why, DWORD cch)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    CloseStore(s);
    CopyOut(s.foldWhy, why, cch);
    return s.foldError;
}

PDAPI void PdStateCloseAsFound(void)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    CloseStateAsFound(s, s.db);
    s.db = nullptr;
    s.batch = s.batchBegun = false;
}

PDAPI void PdStateSetCommitHook(void (*hook)(void *context), void *context)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    s.commitHook = hook;
    s.commitHookContext = context;
}
