// printhost: the driver's settings files (its readable form of every
// setting), read and written through the driver's own settings-file
// functions of its settings module.
#pragma once
#include <string>
#include <vector>

namespace printhost {

// A file of the host as the driver sees it: "Z:\home\...\file" for
// /home/.../file (a name relative to the current folder made whole).
// False with a message when the driver cannot take the path (plain ASCII
// only: the driver takes paths in the system code page; at most 250
// characters).
bool HostFileForDriver(const std::string &file, std::string &out, std::string &err);

// Writes the printer's current settings to a settings file.  False with a
// message.
bool ExportSettingsFile(const std::u16string &printer, const std::string &file, std::string &err);
// Checks the bytes of a settings file (read once, named file in messages)
// and makes them the printer's settings: the driver's check and its import
// read the same bytes.  A file that is refused changes nothing; the message
// names its faulty line.  The lines the driver ignores (unknown keys and
// sections, repeated ones) are named in warning, empty when there are none.
bool ImportSettingsFile(const std::u16string &printer, const std::string &file, const std::string &bytes,
                        std::string &err, std::string &warning);

// Checks a DEVMODE record given as a file the way the driver checks a
// settings file: false, with the settings the printer would refuse named
// ("nResoV: ..."), for one a job must not be printed with.  A driver
// without that check leaves the record to its printer DC (true).
bool CheckDevModeRecord(const std::string &bytes, std::string &err);
// The per-page list a DEVMODE's settings print, read from the user's stored
// state as a job reads it, held to the check a job holds it to: false, with
// the list and its field at fault named ("per-page list 1 ("Chapters"):
// TabPaper.nNumberOfTab: ..."), for one the driver refuses to print.
bool CheckStoredPerPageList(const std::u16string &printer, const std::vector<unsigned char> &devmode,
                            std::string &err);

}  // namespace printhost
