// printhost: an ordinary printing program over the platform's gdi32.  The
// inputs it reads, checked whole before a job starts, and how they are put
// on a printer DC.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <string>
#include <vector>

namespace printhost {

// Memory for decoded pictures: large blocks mapped whole and offered for
// transparent huge pages (a picture of a few hundred megabytes then costs
// hundreds of times fewer page faults on first touch); small ones from the
// heap.
void *AllocPictureMemory(size_t cb);
void FreePictureMemory(void *p, size_t cb);

template <class T>
struct PictureAllocator {
    using value_type = T;
    PictureAllocator() = default;
    template <class U>
    PictureAllocator(const PictureAllocator<U> &) {}
    T *allocate(size_t n)
    {
        if (n > (size_t)-1 / sizeof(T))
            throw std::bad_alloc();
        void *p = AllocPictureMemory(n * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t n) { FreePictureMemory(p, n * sizeof(T)); }
    // Elements are left as they are made (a decoder writes every byte).
    template <class U>
    void construct(U *p) noexcept
    {
        ::new ((void *)p) U;
    }
    template <class U, class... A>
    void construct(U *p, A &&...a)
    {
        ::new ((void *)p) U(std::forward<A>(a)...);
    }
    template <class U>
    bool operator==(const PictureAllocator<U> &) const { return true; }
    template <class U>
    bool operator!=(const PictureAllocator<U> &) const { return false; }
};

// The vector paths the picture code takes, chosen once for the run in this
// one place: the widest the processor has, or narrower where
// PRINTHOST_VECTORS says so ("avx2" or "none"; the tests compare the
// pictures each width makes).  A path the processor lacks falls back to the
// next narrower one, down to the plain loops every path finishes with.
struct VectorPaths {
    bool avx2;    // the shrink's sums down (8 lanes) and colour sums across
    bool avx512;  // the shrink's sums down (16 lanes) and colour blocks across
    bool vbmi;    // a 4:2:0 JPEG's rows made from its planes (else the library's own)
};
const VectorPaths &Vectors();
// The paths chosen and why, for --list: "avx512 vbmi (processor: avx2
// avx512f avx512bw avx512vbmi; PRINTHOST_VECTORS not set)".
std::string VectorsSaid();

// Memory aligned to a cache line, for rows the vector loops read and write
// whole lines of: an unaligned 64-byte access touches two lines.
template <class T>
struct LineAllocator {
    using value_type = T;
    LineAllocator() = default;
    template <class U>
    LineAllocator(const LineAllocator<U> &) {}
    T *allocate(size_t n)
    {
        if (n > (size_t)-1 / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T *>(::operator new(n * sizeof(T), std::align_val_t{64}));
    }
    void deallocate(T *p, size_t) { ::operator delete(p, std::align_val_t{64}); }
    template <class U>
    bool operator==(const LineAllocator<U> &) const { return true; }
    template <class U>
    bool operator!=(const LineAllocator<U> &) const { return false; }
};
template <class T>
using LineVector = std::vector<T, LineAllocator<T>>;

// A decoded picture, 1 (grey) or 3 bytes a pixel, in one of two layouts:
// Rows, top-down, red, green, blue, no padding; or Dib, the bits of a
// bottom-up DIB (the last row first, blue, green, red, rows padded to four
// bytes), handed to StretchDIBits as they are.
struct Image {
    enum Layout { Rows, Dib };
    int width = 0, height = 0;
    int channels = 3;
    Layout layout = Rows;
    std::vector<uint8_t, PictureAllocator<uint8_t>> pixels;
    size_t Stride() const
    {
        size_t n = (size_t)width * channels;
        return layout == Dib ? (n + 3) & ~(size_t)3 : n;
    }
};

// The largest picture taken: sides and pixel count (the decoded image is
// held in memory at three bytes a pixel).
const int kMaxSide = 65535;
const int64_t kMaxPixels = 64ll * 1024 * 1024;
// The largest input file read.
const uint64_t kMaxFileBytes = 256ull << 20;

// PNG, JPEG or PNM (P2, P3, P5, P6), told by the file's first bytes, decoded
// in the layout asked for; out's memory is used again when it is large
// enough.  False with a message saying what is wrong.
bool LoadImage(const std::string &path, Image &out, std::string &err, Image::Layout layout = Image::Rows);
// The same checks with nothing kept: the kind of file, its header (size,
// limits, colour layout) and its coded data read through one row at a time,
// so that a damaged file is found; out gets the size and channels, no pixels.
bool CheckImage(const std::string &path, Image &out, std::string &err);
// Whether the file's first bytes are those of a picture it can read.
bool LooksLikeImage(const std::string &path);

// A picture's rows from the top, one at a time, each width x channels bytes
// (colour as blue-green-red when bgr, else red-green-blue; no padding).
class ImageRows {
public:
    virtual ~ImageRows() = default;
    // The next row, valid until the following call (or, after Keep(n),
    // until the n-th call after it); null with a message when the picture
    // cannot be read on.
    virtual const uint8_t *Next(std::string &err) = 0;
    // The last n rows handed out stay valid (n >= 1).
    virtual void Keep(int n) { (void)n; }
    // The decoded picture the rows are read from, if any.
    virtual const Image *Source() const { return nullptr; }
    int width = 0, height = 0, channels = 3;
    bool bgr = true;
};
// The rows of a decoded picture (which must outlive them).
std::unique_ptr<ImageRows> RowsOf(const Image &image);
// A picture file's rows: a JPEG file is decoded row by row as they are
// asked for; other pictures are decoded whole into store first.
bool OpenImageRows(const std::string &path, Image &store, std::unique_ptr<ImageRows> &out, std::string &err);

// A UTF-8 text as UTF-16 (a byte-order mark dropped); false for bytes that
// are not UTF-8.
bool DecodeUtf8(const std::string &bytes, std::u16string &out, std::string &err);
// Bytes [from, to) of a UTF-8 text checked and, when out is given, appended
// to it as UTF-16; an error names the byte's place in the whole text.
bool DecodeUtf8Range(const std::string &bytes, size_t from, size_t to, std::u16string *out, std::string &err);
// The length of a UTF-8 byte-order mark at the text's start (0 or 3).
size_t Utf8Bom(const std::string &bytes);
// A text of the driver as the terminal shows it: UTF-8, a lone surrogate
// as U+FFFD.
std::string EncodeUtf8(const std::u16string &text);

// Reads a whole file; false with a message.
bool ReadFile(const std::string &path, std::string &out, std::string &err);

// ---- page scripts ----

struct Command {
    std::string op;
    std::vector<double> nums;
    std::vector<std::string> words;  // keywords and quoted strings, in order
    std::shared_ptr<Image> image;    // "image": the picture, loaded when read
    int line = 0;
};

struct Script {
    std::string path;
    std::vector<Command> commands;
};

// Reads and checks a page script (and the pictures it names, relative to
// its folder).  False with "file:line: message".
bool ParseScript(const std::string &path, const std::string &text, Script &out, std::string &err);

// ---- printing ----

struct TextStyle {
    std::u16string face = u"Courier New";
    double points = 10;
    double margins[4] = {20, 20, 20, 20};  // left, top, right, bottom, millimetres from the paper's edges
};

// Called before each page is started (its number in the job and the input).
struct PageSink {
    virtual ~PageSink() = default;
    virtual void OnPage(int number, const std::string &source) = 0;
};

// The page calls of the job: they count pages and tell the sink.
class Job {
public:
    Job(HDC dc, PageSink *sink) : dc_(dc), sink_(sink) {}
    bool StartPage(const std::string &source);
    bool EndPage();
    bool InPage() const { return inPage_; }
    int Pages() const { return pages_; }
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    PageSink *sink_;
    bool inPage_ = false;
    int pages_ = 0;
};

// A picture stretched over (x, y, w, h) in the DC's logical units.
bool DrawImage(HDC dc, const Image &image, int x, int y, int w, int h);

// Each input begins on a page of its own.  False with a message.
// A text file's bytes: UTF-8 (checked), a byte-order mark allowed.
bool PrintText(Job &job, const std::string &source, const std::string &text, const TextStyle &style,
               std::string &err);
bool PrintImage(Job &job, const std::string &source, const Image &image, const TextStyle &style, std::string &err);
// A picture file of the checked size `size`, printed as PrintImage prints
// it; a picture shrunk to the page is read row by row and drawn in bands,
// so that neither it nor its shrunk copy is held whole.  store is the
// memory of a picture decoded whole.
bool PrintImageFile(Job &job, const std::string &path, const Image &size, Image &store, const TextStyle &style,
                    std::string &err);
bool PrintScript(Job &job, const Script &script, std::string &err);

}  // namespace printhost
