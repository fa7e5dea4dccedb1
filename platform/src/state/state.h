// The platform's lasting state: the registry and the spooler's printers,
// printer data and forms kept in one SQLite file in a state folder, so that
// what a program stores is there for the next one.  Until a program opens a
// state folder (PdStateOpen) nothing is kept: the registry and the spooler
// live in memory only, as the tests use them.
//
// Every write is its own transaction, taken with the write lock of the file
// (BEGIN IMMEDIATE): programs that write at the same time wait for each
// other and lose nothing, and a program killed in a write leaves the last
// committed state whole.  The in-memory registry and spooler stay the ones
// read from; they are loaded from the file when it is opened.  A write
// answers the system's error when the file does not take it (a full disk,
// a file that cannot be written): the family then leaves its memory as it
// was and fails the call that made the change, as the system's registry
// and spooler do.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace pdstate {

// Whether a state folder is open.
bool Active();

// What opening a state folder loads.  The families that keep their data in
// the store (the registry, the spooler) register how they read it back, at
// the platform's start; PdStateOpen runs the loaders after it has opened the
// file, lowest order first.  The store itself knows none of its users.
enum LoaderOrder { kLoadRegistry = 0, kLoadSpooler = 1 };
typedef void (*Loader)();
// Answers true so that a family can register from a static initialiser.
bool AddLoader(LoaderOrder order, Loader load);

// ---- the registry: keys by their full path ("HKEY_LOCAL_MACHINE\\A\\B") ----
struct RegKeyRow {
    std::u16string path, cls;
};
struct RegValueRow {
    std::u16string key, name;
    DWORD type;
    std::vector<BYTE> data;
};
// Each write answers ERROR_SUCCESS when the file took it (or no state folder
// is open), else the system's error.
DWORD PutRegKey(const std::u16string &path, const std::u16string &cls);
DWORD PutRegValue(const std::u16string &key, const std::u16string &name, DWORD type, const std::vector<BYTE> &data);
DWORD DeleteRegValue(const std::u16string &key, const std::u16string &name);
// The key with its subkeys and values; with keepKey the key itself stays, empty.
DWORD DeleteRegTree(const std::u16string &path, bool keepKey);
// Every key (parents before children, in the order made) and value.
void LoadRegistry(std::vector<RegKeyRow> &keys, std::vector<RegValueRow> &values);

// ---- the spooler ----
struct PrinterRow {
    std::u16string name;  // the full name ("\\server\name" for a connection)
    std::u16string port, driver, share, comment, location;
    DWORD attributes = 0, status = 0;
    bool admin = false;
    std::vector<BYTE> devMode, userDevMode;
};
struct DataRow {
    std::u16string printer, key, name;
    DWORD type;
    std::vector<BYTE> data;
};
struct FormRow {
    std::u16string name;
    DWORD flags;
    LONG cx, cy, left, top, right, bottom;
};
DWORD PutPrinter(const PrinterRow &p);
DWORD DeletePrinter(const std::u16string &name);  // with its data
DWORD PutData(const std::u16string &printer, const std::u16string &key, const std::u16string &name, DWORD type,
              const std::vector<BYTE> &data);
DWORD DeleteData(const std::u16string &printer, const std::u16string &key, const std::u16string &name);
DWORD PutForm(const FormRow &f);
DWORD DeleteForm(const std::u16string &name);
void LoadSpooler(std::vector<PrinterRow> &printers, std::vector<DataRow> &data, std::vector<FormRow> &forms);

}  // namespace pdstate
