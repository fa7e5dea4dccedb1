// The files printhost and printprefs take as a whole (a settings file, a
// DEVMODE): each is read once, into memory, and what the run checks and
// what it takes are those bytes.  A pipe or FIFO is read as a file is (a
// FIFO waits for its writer: read before the run takes the state folder's
// lock, that wait holds no one else up); so is a device, within the bound.
#pragma once
#include <string>

namespace infile {

// The settings files and DEVMODEs a run takes are at most this long.
const size_t kMaxBytes = (size_t)64 << 20;

// Reads all the file at path gives, at most limit bytes.  False with why, as
// a message goes on after "PATH: ": "is a folder", "is larger than 64 MiB",
// the system's error.
bool ReadOnce(const std::string &path, std::string &out, std::string &why, size_t limit = kMaxBytes);

}  // namespace infile
