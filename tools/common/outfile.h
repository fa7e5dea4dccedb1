// The files printhost and printprefs write (a job, a settings file, a
// DEVMODE, pictures), written as other programs write them: the bytes reach
// their place whole, or the run says why and the file that was there stays
// as it was; a file that was there keeps what the person gave it.
//
// - A plain file, or one not there yet, is made beside its place and
//   renamed over it once it is whole and on the disk: a write that fails or
//   is stopped leaves the earlier file.  The new file takes the earlier
//   one's mode, and its owner and group where this process may give them.
// - A plain file with more than one name (hard links) is the same file
//   under each: it is written in place, so that every name shows the new
//   bytes.  So is a file the person may write in a folder that takes no new
//   file (a folder of another user, an immutable one).  The bytes are made
//   whole in the temporary folder first, and the room they take in the file
//   is made sure of before its first byte is changed: a full disk or a
//   file-size limit leaves the earlier bytes.
// - A symbolic link is followed to the file it leads to, which is written
//   so (the link stays a link).
// - A FIFO or a device (the null device, a terminal) is not replaced: the
//   bytes are written into it once they are whole.
#pragma once
#include <string>
#include <sys/stat.h>

namespace outfile {

// How the bytes reach their place.
enum class Way {
    Replace,  // made beside the place, renamed over it when whole
    InPlace,  // made whole in the temporary folder, then written into the file
    Into,     // made whole in the temporary folder, then written into the FIFO or device
};

// Where the bytes of a file named path go.
struct Output {
    std::string path;      // as named
    std::string place;     // where a symbolic link of that name leads (else path)
    bool node = false;     // a FIFO or a device: written into, never replaced
    bool earlier = false;  // a plain file is there
    nlink_t links = 0;     // the names the plain file there has
    Way way = Way::Replace;
    std::string temp;  // where the bytes are made
    int slot = -1;     // its entry among the files an interruption removes
};

// Removes every temporary file being written, with calls safe in a signal
// handler.
void RemoveTemp();

// Why a write failed (the system's error), as a person reads it, and what
// to do.
std::string Reason(int err);
std::string Why(const std::string &path, int err);

// The folder of a path ("." for a bare name).
std::string FolderOf(const std::string &path);

// Follows path's symbolic links to where they lead and says what is there;
// false with a message for what no bytes can be written to (a folder, a
// socket).
bool Resolve(const std::string &path, Output &o, std::string &err);

// Makes the file the bytes are written into and chooses the way they reach
// their place (above).  False with a message.
bool Begin(const std::string &path, Output &o, std::string &err);

// Writes all of bytes to fd; the system's error, or 0.
int WriteAll(int fd, const char *p, size_t n);

// Puts the whole bytes of the temporary file in their place.  The
// temporary file is gone afterwards.  False with a message (the earlier
// file is then as it was, but for a write in place that failed half-way).
bool Commit(Output &o, std::string &err);

// Drops the temporary file: the place stays as it was.
void Abandon(Output &o);

// Why bytes another writer (the spooler, the driver) was to put into the
// output did not get there, when its folder shows it: a write where that
// writer stopped (the end of the temporary file it left, else a new file
// beside the place) fails with the disk's or the limit's error.  0 when such
// a write succeeds.
int Probe(const Output &o);

// Writes bytes to the file named path as above.  False with a message.
bool WriteWhole(const std::string &path, const std::string &bytes, std::string &err);

// The first half of WriteWhole: the bytes made whole where they are made
// (Begin), not yet in their place, so that a run can learn that the file
// cannot be written before it changes anything else.  Commit then puts
// them in their place, Abandon drops them.  False with a message (nothing
// is left).
bool Stage(const std::string &path, const std::string &bytes, Output &o, std::string &err);

// Gives the file open at fd the owner and group of the file st describes
// where this process may, and its mode (without the set-id bits when the
// owner or group could not be given).
void TakeOwnerAndMode(int fd, const struct stat &st);

// Writes the n bytes at p, or the whole of the file open at from when from
// is not negative, into the plain file at place from its start and cuts it
// to their length; the room they take is made sure of first.  The system's
// error, or 0.
int WriteInPlace(const std::string &place, const char *p, size_t n, int from = -1);

}  // namespace outfile
