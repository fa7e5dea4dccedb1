// The lasting state's SQLite file (see state.h).
#include "state.h"
#include "pdplat/testapi_spool.h"
#include "../kernel32/kinternal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {

struct Store {
    std::mutex mu;
    sqlite3 *db = nullptr;
    std::string file;
    void (*commitHook)(void *) = nullptr;
    void *commitHookContext = nullptr;
    bool warned = false;
    pdstate::Loader loaders[2] = {nullptr, nullptr};  // by pdstate::LoaderOrder
};

Store &St()
{
    static Store *s = new Store();  // lives to the end of the process
    return *s;
}

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS regkey(fold TEXT PRIMARY KEY, path TEXT NOT NULL, cls TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS regvalue(id INTEGER PRIMARY KEY, keyfold TEXT NOT NULL, key TEXT NOT NULL,"
    " namefold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB, UNIQUE(keyfold, namefold));"
    "CREATE TABLE IF NOT EXISTS printer(fold TEXT PRIMARY KEY, name TEXT NOT NULL, port TEXT, driver TEXT,"
    " share TEXT, comment TEXT, location TEXT, attributes INTEGER, status INTEGER, admin INTEGER,"
    " devmode BLOB, userdevmode BLOB);"
    "CREATE TABLE IF NOT EXISTS printerdata(id INTEGER PRIMARY KEY, printer TEXT NOT NULL, keyfold TEXT NOT NULL,"
    " key TEXT NOT NULL, namefold TEXT NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB,"
    " UNIQUE(printer, keyfold, namefold));"
    "CREATE TABLE IF NOT EXISTS form(fold TEXT PRIMARY KEY, name TEXT NOT NULL, flags INTEGER, cx INTEGER,"
    " cy INTEGER, l INTEGER, t INTEGER, r INTEGER, b INTEGER);";

std::u16string Fold(const std::u16string &s)
{
    return pdk::UpperStr(s);
}

// One prepared statement, finalised at the end of its scope.
struct Stmt {
    sqlite3_stmt *st = nullptr;
    Stmt(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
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
    bool Run() { return st && sqlite3_step(st) == SQLITE_DONE; }
    bool Row() { return st && sqlite3_step(st) == SQLITE_ROW; }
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

void Warn(Store &s, const char *what)
{
    if (s.warned) return;
    s.warned = true;
    std::fprintf(stderr, "platform: the state in %s could not be %s: %s\n", s.file.c_str(), what,
                 s.db ? sqlite3_errmsg(s.db) : "not open");
}

// Runs body(db) as one transaction that holds the file's write lock from the
// start; a failed step rolls the whole of it back.
template <typename Body>
void Write(Body body)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.db) return;
    if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Warn(s, "written");
        return;
    }
    bool ok = body(s.db);
    if (ok && s.commitHook) s.commitHook(s.commitHookContext);
    if (!ok || sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Warn(s, "written");
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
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

void PutRegKey(const std::u16string &path, const std::u16string &cls)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO regkey(fold, path, cls) VALUES(?1, ?2, ?3)"
                        " ON CONFLICT(fold) DO UPDATE SET cls = excluded.cls")
            .Text(1, Fold(path)).Text(2, path).Text(3, cls).Run();
    });
}

void PutRegValue(const std::u16string &key, const std::u16string &name, DWORD type, const std::vector<BYTE> &data)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO regvalue(keyfold, key, namefold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
                        " ON CONFLICT(keyfold, namefold) DO UPDATE SET type = excluded.type, data = excluded.data")
            .Text(1, Fold(key)).Text(2, key).Text(3, Fold(name)).Text(4, name).Int(5, type).Blob(6, data).Run();
    });
}

void DeleteRegValue(const std::u16string &key, const std::u16string &name)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "DELETE FROM regvalue WHERE keyfold = ?1 AND namefold = ?2")
            .Text(1, Fold(key)).Text(2, Fold(name)).Run();
    });
}

void DeleteRegTree(const std::u16string &path, bool keepKey)
{
    std::u16string fold = Fold(path);
    std::u16string below = fold + u"\\";
    Write([&](sqlite3 *db) {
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
    Stmt v(s.db, "SELECT key, name, type, data FROM regvalue ORDER BY id");
    while (v.Row()) values.push_back({v.ColText(0), v.ColText(1), (DWORD)v.ColInt(2), v.ColBlob(3)});
}

void PutPrinter(const PrinterRow &p)
{
    Write([&](sqlite3 *db) {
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

void DeletePrinter(const std::u16string &name)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "DELETE FROM printer WHERE fold = ?1").Text(1, Fold(name)).Run() &&
               Stmt(db, "DELETE FROM printerdata WHERE printer = ?1").Text(1, Fold(name)).Run();
    });
}

void PutData(const std::u16string &printer, const std::u16string &key, const std::u16string &name, DWORD type,
             const std::vector<BYTE> &data)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT INTO printerdata(printer, keyfold, key, namefold, name, type, data)"
                        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(printer, keyfold, namefold)"
                        " DO UPDATE SET type = excluded.type, data = excluded.data")
            .Text(1, Fold(printer)).Text(2, Fold(key)).Text(3, key).Text(4, Fold(name)).Text(5, name)
            .Int(6, type).Blob(7, data).Run();
    });
}

void DeleteData(const std::u16string &printer, const std::u16string &key, const std::u16string &name)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "DELETE FROM printerdata WHERE printer = ?1 AND keyfold = ?2 AND namefold = ?3")
            .Text(1, Fold(printer)).Text(2, Fold(key)).Text(3, Fold(name)).Run();
    });
}

void PutForm(const FormRow &f)
{
    Write([&](sqlite3 *db) {
        return Stmt(db, "INSERT OR REPLACE INTO form(fold, name, flags, cx, cy, l, t, r, b)"
                        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
            .Text(1, Fold(f.name)).Text(2, f.name).Int(3, f.flags).Int(4, f.cx).Int(5, f.cy).Int(6, f.left)
            .Int(7, f.top).Int(8, f.right).Int(9, f.bottom).Run();
    });
}

void DeleteForm(const std::u16string &name)
{
    Write([&](sqlite3 *db) { return Stmt(db, "DELETE FROM form WHERE fold = ?1").Text(1, Fold(name)).Run(); });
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
    Stmt d(s.db, "SELECT p.name, d.key, d.name, d.type, d.data FROM printerdata d JOIN printer p"
                 " ON p.fold = d.printer ORDER BY d.id");
    while (d.Row()) data.push_back({d.ColText(0), d.ColText(1), d.ColText(2), (DWORD)d.ColInt(3), d.ColBlob(4)});
    Stmt f(s.db, "SELECT name, flags, cx, cy, l, t, r, b FROM form ORDER BY rowid");
    while (f.Row())
        forms.push_back({f.ColText(0), (DWORD)f.ColInt(1), (LONG)f.ColInt(2), (LONG)f.ColInt(3),
                         (LONG)f.ColInt(4), (LONG)f.ColInt(5), (LONG)f.ColInt(6), (LONG)f.ColInt(7)});
}

}  // namespace pdstate

PDAPI BOOL PdStateOpen(const char *dir)
{
    Store &s = St();
    {
        std::lock_guard<std::mutex> lock(s.mu);
        if (s.db) {
            sqlite3_close(s.db);
            s.db = nullptr;
        }
        if (!dir || !*dir || !MakeDirs(dir)) return FALSE;
        s.file = std::string(dir) + "/state.db";
        s.warned = false;
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(s.file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return FALSE;
        }
        // Writers queue for the file's lock (a minute at most); the
        // write-ahead log lets readers go on meanwhile, and a commit is whole
        // or absent whenever the process stops.
        sqlite3_busy_timeout(db, 60000);
        bool ok = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr,
                               nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
             sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            sqlite3_close(db);
            return FALSE;
        }
        s.db = db;
    }
    pdstate::Loader loaders[2];
    {
        std::lock_guard<std::mutex> lock(s.mu);
        std::copy(std::begin(s.loaders), std::end(s.loaders), loaders);
    }
    for (pdstate::Loader load : loaders)
        if (load) load();
    return TRUE;
}

PDAPI void PdStateClose(void)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
}

PDAPI void PdStateSetCommitHook(void (*hook)(void *context), void *context)
{
    Store &s = St();
    std::lock_guard<std::mutex> lock(s.mu);
    s.commitHook = hook;
    s.commitHookContext = context;
}
