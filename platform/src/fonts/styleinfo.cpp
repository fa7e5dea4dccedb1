// The OS/2 values the list of faces needs of a style (weight class,
// fsSelection, the Unicode and code page ranges), read straight from the font
// file: the sfnt header, its table directory and the OS/2 table, a few small
// reads instead of a FreeType face.
//
// A file is vouched for only when FreeType would open it as a scalable sfnt
// face by the checks made on the directory: an sfnt version of 1.0, 'true'
// or 'OTTO' (in a collection, the face's entry), every table FreeType needs
// ('head' of at least 54 bytes, 'hhea', 'hmtx', 'maxp', and 'glyf' with
// 'loca' or 'CFF ') inside the file.  A directory entry that runs past the
// end of the file counts as missing ('hmtx' is cut to the file instead), a
// zero-length one too; the first entry of a tag counts.  The OS/2 table is
// read as FreeType reads it: 78 bytes, 8 more from version 1, 10 more from
// version 2, 4 more from version 5, each part inside the file or the table
// counts as missing.  Anything else (other versions, a directory cut short,
// an index past the collection) is left to FreeType.
#include "fontint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pdfont {

namespace {

const ULONG kTagTtcf = 0x74746366, kTagTrue = 0x74727565, kTagOtto = 0x4F54544F;
const ULONG kTagHead = 0x68656164, kTagHhea = 0x68686561, kTagHmtx = 0x686D7478, kTagMaxp = 0x6D617870;
const ULONG kTagGlyf = 0x676C7966, kTagLoca = 0x6C6F6361, kTagCff = 0x43464620, kTagOs2 = 0x4F532F32;
const ULONG kTagVmtx = 0x766D7478, kTagBhed = 0x62686564;

// The first bytes of the file are read once; anything past them with pread.
const size_t kHeadBytes = 1024;

class File {
public:
    explicit File(const std::string &path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        struct stat st;
        if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))
            return;
        size_ = (unsigned long long)st.st_size;
        first_.resize((size_t)std::min<unsigned long long>(size_, kHeadBytes));
        ssize_t n = pread(fd_, first_.data(), first_.size(), 0);
        first_.resize(n > 0 ? (size_t)n : 0);
    }
    ~File()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    unsigned long long size() const { return size_; }
    bool Has(unsigned long long off, unsigned long long len) const { return off <= size_ && len <= size_ - off; }

    // 'len' bytes at 'off'; false when they are not all in the file.
    bool Read(unsigned long long off, size_t len, BYTE *out) const
    {
        if (!Has(off, len))
            return false;
        if (off + len <= first_.size()) {
            memcpy(out, first_.data() + off, len);
            return true;
        }
        size_t got = 0;
        while (got < len) {
            ssize_t n = pread(fd_, out + got, len - got, (off_t)(off + got));
            if (n <= 0)
                return false;
            got += (size_t)n;
        }
        return true;
    }

private:
    int fd_;
    unsigned long long size_ = 0;
    std::vector<BYTE> first_;
};

USHORT U16(const BYTE *p)
{
    return (USHORT)(p[0] << 8 | p[1]);
}

ULONG U32(const BYTE *p)
{
    return (ULONG)p[0] << 24 | (ULONG)p[1] << 16 | (ULONG)p[2] << 8 | p[3];
}

struct Table {
    ULONG offset = 0, length = 0;
    bool found = false;
};

}  // namespace

bool ReadStyleInfo(const std::string &path, ULONG index, StyleInfo &out)
{
    File file(path);
    BYTE b[16];
    // A collection's header: 'ttcf', version, count, then each face's offset.
    unsigned long long at = 0;
    if (!file.Read(0, 4, b))
        return false;
    if (U32(b) == kTagTtcf) {
        if (!file.Read(4, 8, b))
            return false;
        ULONG version = U32(b), count = U32(b + 4);
        if ((version != 0x00010000 && version != 0x00020000) || count == 0 || count > 0xFFFF || index >= count ||
            !file.Has(12, 4ull * count) || !file.Read(12 + 4ull * index, 4, b))
            return false;
        at = U32(b);
    } else if (index != 0) {
        return false;
    }
    if (!file.Read(at, 12, b))
        return false;
    ULONG version = U32(b);
    USHORT numTables = U16(b + 4);
    if ((version != 0x00010000 && version != kTagTrue && version != kTagOtto) || numTables == 0)
        return false;
    std::vector<BYTE> dir(16u * numTables);
    if (!file.Read(at + 12, dir.size(), dir.data()))
        return false;

    Table head, hhea, hmtx, maxp, glyf, loca, cff, os2;
    struct {
        ULONG tag;
        Table *table;
    } wanted[] = {{kTagHead, &head}, {kTagHhea, &hhea}, {kTagHmtx, &hmtx}, {kTagMaxp, &maxp},
                  {kTagGlyf, &glyf}, {kTagLoca, &loca}, {kTagCff, &cff},   {kTagOs2, &os2}};
    for (USHORT i = 0; i < numTables; ++i) {
        const BYTE *e = dir.data() + 16u * i;
        ULONG tag = U32(e), offset = U32(e + 8), length = U32(e + 12);
        if (offset > file.size())
            continue;
        if (length > file.size() - offset) {
            if (tag != kTagHmtx && tag != kTagVmtx)
                continue;
            length = (ULONG)(file.size() - offset);
        }
        // Any 'head' (or 'bhed') too short to hold its fields makes the face unreadable.
        if ((tag == kTagHead || tag == kTagBhed) && length < 54)
            return false;
        for (auto &w : wanted)
            if (w.tag == tag && !w.table->found && length != 0)
                *w.table = Table{offset, length, true};
    }
    bool outlines = version == kTagOtto ? cff.found : glyf.found && loca.found;
    if (!head.found || !hhea.found || hhea.length < 36 || !hmtx.found || !maxp.found || maxp.length < 6 ||
        !outlines)
        return false;
    if (!file.Read(maxp.offset, 4, b) || (U32(b) == 0x00010000 && maxp.length < 32))
        return false;

    out = StyleInfo();
    BYTE os[100];
    if (!os2.found || !file.Read(os2.offset, 78, os))
        return true;
    USHORT os2Version = U16(os);
    size_t need = os2Version >= 5 ? 100 : os2Version >= 2 ? 96 : os2Version >= 1 ? 86 : 78;
    if (os2Version == 0xFFFF || !file.Read(os2.offset + 78, need - 78, os + 78))
        return true;
    if (USHORT weight = U16(os + 4))
        out.weightClass = weight;
    out.fsSelection = U16(os + 62);
    for (int i = 0; i < 4; ++i)
        out.unicodeRange[i] = U32(os + 42 + 4 * i);
    if (os2Version >= 1) {
        out.codePageRange[0] = U32(os + 78);
        out.codePageRange[1] = U32(os + 82);
    }
    return true;
}

}  // namespace pdfont
