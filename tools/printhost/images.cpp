// Pictures for printhost: PNG through libpng, JPEG through libjpeg, and the
// PNM formats (P2, P3, P5, P6), decoded to 8-bit grey or RGB rows.  A
// picture whose header announces more than kMaxSide on a side or
// kMaxPixels in all is refused before anything is allocated for it.
#include "printhost.h"

#include <png.h>
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <immintrin.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace printhost {

namespace {

const size_t kHugePage = (size_t)2 << 20;
const size_t kMappedFrom = (size_t)4 << 20;

size_t MappedLength(size_t cb)
{
    return (cb + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

namespace {

// The widest vectors PRINTHOST_VECTORS allows, in bits (512, 256 or 0).
int VectorLimit()
{
    const char *v = getenv("PRINTHOST_VECTORS");
    return !v ? 512 : !strcmp(v, "none") ? 0 : !strcmp(v, "avx2") ? 256 : 512;
}

}  // namespace

const VectorPaths &Vectors()
{
    static const VectorPaths paths = [] {
        const int limit = VectorLimit();
        const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        VectorPaths p;
        p.avx2 = limit >= 256 && __builtin_cpu_supports("avx2");
        p.avx512 = limit >= 512 && avx512;
        p.vbmi = limit >= 512 && avx512 && __builtin_cpu_supports("avx512vbmi");
        return p;
    }();
    return paths;
}

std::string VectorsSaid()
{
    const VectorPaths &p = Vectors();
    std::string s = p.avx512 ? "avx512" : p.avx2 ? "avx2" : "none";
    if (p.vbmi)
        s += " vbmi";
    // __builtin_cpu_supports takes a literal name only.
    const struct {
        const char *name;
        bool has;
    } flags[] = {{"avx2", __builtin_cpu_supports("avx2") != 0},
                 {"avx512f", __builtin_cpu_supports("avx512f") != 0},
                 {"avx512bw", __builtin_cpu_supports("avx512bw") != 0},
                 {"avx512vbmi", __builtin_cpu_supports("avx512vbmi") != 0}};
    s += " (processor:";
    bool any = false;
    for (const auto &f : flags)
        if (f.has) {
            s += std::string(" ") + f.name;
            any = true;
        }
    if (!any)
        s += " none of avx2, avx512f, avx512bw, avx512vbmi";
    const char *v = getenv("PRINTHOST_VECTORS");
    s += v ? std::string("; PRINTHOST_VECTORS=") + v + ")" : std::string("; PRINTHOST_VECTORS not set)");
    return s;
}

void *AllocPictureMemory(size_t cb)
{
    if (cb < kMappedFrom)
        return std::malloc(cb ? cb : 1);
    size_t len = MappedLength(cb);
    if (len < cb)
        return nullptr;
    void *p = mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Trimmed to a block aligned to the large page size.
    uintptr_t start = (uintptr_t)p, aligned = (start + kHugePage - 1) & ~(uintptr_t)(kHugePage - 1);
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + kHugePage > aligned)
        munmap((void *)(aligned + len), start + kHugePage - aligned);
#ifdef MADV_HUGEPAGE
    madvise((void *)aligned, len, MADV_HUGEPAGE);
#endif
    return (void *)aligned;
}

void FreePictureMemory(void *p, size_t cb)
{
    if (!p)
        return;
    if (cb < kMappedFrom)
        std::free(p);
    else
        munmap(p, MappedLength(cb));
}

bool ReadFile(const std::string &path, std::string &out, std::string &err)
{
    // Regular files only: a device or a pipe could give bytes without end
    // or none at all (opened without waiting for a writer).
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        err = S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file";
        return false;
    }
    if ((uint64_t)st.st_size > kMaxFileBytes) {
        close(fd);
        err = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    out.clear();
    bool bad = false;
    try {
        out.reserve((size_t)st.st_size);
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                bad = n < 0;
                break;
            }
            if (out.size() + (size_t)n > kMaxFileBytes) {
                close(fd);
                err = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
                return false;
            }
            out.append(buf, (size_t)n);
        }
    } catch (const std::bad_alloc &) {
        close(fd);
        out.clear();
        err = "not enough memory to read it";
        return false;
    }
    close(fd);
    if (bad) {
        err = "cannot be read";
        return false;
    }
    return true;
}

namespace {

// The bytes past each row's pixels (a DIB's rows are padded): zero, as
// the pixels themselves are all written by the decoders.
void ZeroPadding(Image &im)
{
    size_t used = (size_t)im.width * im.channels, stride = im.Stride();
    if (stride == used)
        return;
    for (int y = 0; y < im.height; ++y)
        std::memset(im.pixels.data() + stride * y + used, 0, stride - used);
}

bool SizeOk(int64_t w, int64_t h, std::string &err)
{
    if (w <= 0 || h <= 0) {
        err = "the picture has no pixels";
        return false;
    }
    if (w > kMaxSide || h > kMaxSide || w * h > kMaxPixels) {
        err = "the picture is too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
              std::to_string(kMaxSide) + " on a side and " + std::to_string(kMaxPixels) + " in all)";
        return false;
    }
    return true;
}

// ---- PNG ----

struct PngRead {
    const std::string *data;
    size_t at = 0;
    std::string message;
};

void PngData(png_structp png, png_bytep out, png_size_t n)
{
    PngRead *r = static_cast<PngRead *>(png_get_io_ptr(png));
    if (r->data->size() - r->at < n)
        png_error(png, "the file ends early");
    std::memcpy(out, r->data->data() + r->at, n);
    r->at += n;
}

void PngError(png_structp png, png_const_charp msg)
{
    PngRead *r = static_cast<PngRead *>(png_get_error_ptr(png));
    r->message = msg;
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

bool LoadPng(const std::string &data, Image &out, bool pixels, std::string &err)
{
    // The size the header announces, before anything else is read.
    if (data.size() >= 24 && !std::memcmp(data.data() + 12, "IHDR", 4)) {
        auto be = [&](size_t at) {
            return (int64_t)((uint32_t)(uint8_t)data[at] << 24 | (uint32_t)(uint8_t)data[at + 1] << 16 |
                             (uint32_t)(uint8_t)data[at + 2] << 8 | (uint8_t)data[at + 3]);
        };
        if (!SizeOk(be(16), be(20), err))
            return false;
    }
    PngRead r{&data};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        err = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = r.message.empty() ? "a damaged PNG file" : "a damaged PNG file: " + r.message;
        return false;
    }
    png_set_read_fn(png, &r, PngData);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (!SizeOk(w, h, err)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    int color = png_get_color_type(png, info);
    // Everything becomes 8-bit grey or RGB; transparency is laid on white.
    png_set_strip_16(png);
    png_set_packing(png);
    if (color == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    png_color_16 white = {0, 255, 255, 255, 255};
    png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int channels = png_get_channels(png, info);
    if (channels != 1 && channels != 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        err = "a PNG layout that cannot be printed";
        return false;
    }
    out.width = (int)w;
    out.height = (int)h;
    out.channels = channels;
    if (!pixels) {
        // Every row inflated and its checksums tested, one row at a time.
        std::vector<png_byte> row(png_get_rowbytes(png, info));
        int passes = png_set_interlace_handling(png);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h; ++y)
                png_read_row(png, row.data(), nullptr);
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    size_t stride = out.Stride();
    out.pixels.resize(stride * h);
    ZeroPadding(out);
    rows.resize(h);
    bool dib = out.layout == Image::Dib;
    if (dib && channels == 3)
        png_set_bgr(png);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = out.pixels.data() + stride * (dib ? h - 1 - y : y);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// ---- JPEG ----

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr cinfo)
{
    JpegError *e = reinterpret_cast<JpegError *>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    longjmp(e->jump, 1);
}

// Messages are not shown; warnings (a file cut short, damaged data) are
// counted as the library's own handler counts them.
void JpegQuiet(j_common_ptr cinfo, int level)
{
    if (level < 0)
        cinfo->err->num_warnings++;
}

// ---- colour rows of 4:2:0 files ----
//
// The rows the library makes of a 4:2:0 YCbCr file (its smooth upsampling
// of the chroma, then its conversion to RGB), made here from the planes it
// decodes, with AVX-512: the same integers in one pass over a row, where
// the library makes two.
//
// Upsampling: a chroma row's column sums c[j] = 3 near[j] + far[j], the far
// row being the chroma row above for an even output row and the one below
// for an odd one (the first and last rows standing in for rows past the
// picture's edges); output column 2j is (3 c[j] + c[j - 1] + 8) >> 4,
// column 2j + 1 is (3 c[j] + c[j + 1] + 7) >> 4, with c[-1] = c[0] and
// c[w] = c[w - 1].  Conversion, x being Cb or Cr less 128 and >> an
// arithmetic shift: R = Y + ((91881 xr + 32768) >> 16), G = Y + ((-22554 xb
// - 46802 xr + 32768) >> 16), B = Y + ((116130 xb + 32768) >> 16), each
// limited to 0-255.

// The column sums of one chroma row pair, with one value repeated past each
// end: sums[0] = c[0], sums[1 + j] = c[j], sums[w + 1] = c[w - 1].
// The rows are read up to 31 bytes past w.
__attribute__((target("avx512f,avx512bw"))) void ChromaSums(const uint8_t *near, const uint8_t *far, int w,
                                                            int16_t *sums)
{
    for (int j = 0; j < w; j += 32) {
        __m512i n = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(near + j)));
        __m512i f = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(far + j)));
        _mm512_storeu_si512(sums + 1 + j, _mm512_add_epi16(_mm512_add_epi16(n, _mm512_add_epi16(n, n)), f));
    }
    sums[0] = sums[1];
    sums[w + 1] = sums[w];
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Sixty-four output columns' upsampled chroma from the sums around chroma
// column j0 (32 of them): 16-bit lanes in column order, columns 2 j0 to
// 2 j0 + 31 in lo, the next 32 in hi.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void UpsampleChroma(const int16_t *sums, int j0,
                                                                                     __m512i *lo, __m512i *hi)
{
    // sums[1 + j] is c[j]
    const __m512i prev = _mm512_loadu_si512(sums + j0);
    const __m512i cur = _mm512_loadu_si512(sums + j0 + 1);
    const __m512i next = _mm512_loadu_si512(sums + j0 + 2);
    const __m512i three = _mm512_add_epi16(_mm512_add_epi16(cur, cur), cur);
    const __m512i even = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(three, prev), _mm512_set1_epi16(8)), 4);
    const __m512i odd = _mm512_srli_epi16(_mm512_add_epi16(_mm512_add_epi16(three, next), _mm512_set1_epi16(7)), 4);
    // even[0] odd[0] even[1] odd[1] ...
    static const uint16_t kZip[64] = {0,  32, 1,  33, 2,  34, 3,  35, 4,  36, 5,  37, 6,  38, 7,  39,
                                      8,  40, 9,  41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47,
                                      16, 48, 17, 49, 18, 50, 19, 51, 20, 52, 21, 53, 22, 54, 23, 55,
                                      24, 56, 25, 57, 26, 58, 27, 59, 28, 60, 29, 61, 30, 62, 31, 63};
    *lo = _mm512_permutex2var_epi16(even, _mm512_loadu_si512(kZip), odd);
    *hi = _mm512_permutex2var_epi16(even, _mm512_loadu_si512(kZip + 32), odd);
}

// (k x + 32768) >> 16 for 16-bit x and k, exactly: the product's high half
// and the carry its low half's rounding makes.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline __m512i MulRound16(__m512i x, short k)
{
    const __m512i f = _mm512_set1_epi16(k);
    return _mm512_add_epi16(_mm512_mulhi_epi16(x, f), _mm512_srli_epi16(_mm512_mullo_epi16(x, f), 15));
}

// Thirty-two pixels' luma and upsampled chroma (16-bit lanes) to their
// blue, green and red, still in 16-bit lanes and not yet limited to 0-255
// (packing them to bytes limits them).
__attribute__((target("avx512f,avx512bw"), always_inline)) inline void YccToBgr32(__m512i y, __m512i cb, __m512i cr,
                                                                                 __m512i *b, __m512i *g, __m512i *r)
{
    const __m512i c128 = _mm512_set1_epi16(128);
    const __m512i xb = _mm512_sub_epi16(cb, c128), xr = _mm512_sub_epi16(cr, c128);
    // 91881 = 65536 + 26345; 116130 = 2 x 65536 - 14942; -46802 = -65536 + 18734
    __m512i rr = _mm512_add_epi16(_mm512_add_epi16(y, xr), MulRound16(xr, 26345));
    // (-14942 xb + 32768) >> 16 = (-7471 xb + 16384) >> 15: a rounded
    // high-half multiply
    __m512i bb = _mm512_add_epi16(_mm512_add_epi16(y, _mm512_add_epi16(xb, xb)),
                                  _mm512_mulhrs_epi16(xb, _mm512_set1_epi16(-7471)));
    const __m512i kg = _mm512_set1_epi32((int)((uint32_t)(uint16_t)-22554 | (uint32_t)18734 << 16));
    const __m512i half = _mm512_set1_epi32(32768);
    __m512i lo = _mm512_srai_epi32(_mm512_add_epi32(_mm512_madd_epi16(_mm512_unpacklo_epi16(xb, xr), kg), half), 16);
    __m512i hi = _mm512_srai_epi32(_mm512_add_epi32(_mm512_madd_epi16(_mm512_unpackhi_epi16(xb, xr), kg), half), 16);
    __m512i gg = _mm512_add_epi16(_mm512_sub_epi16(y, xr), _mm512_packs_epi32(lo, hi));
    *b = bb;
    *g = gg;
    *r = rr;
}

// Where the bytes of 64 pixels' blue (0-63) and green (64-127), and of
// their red, go in blue-green-red order: three 64-byte parts.
struct BgrOrder {
    uint8_t bg[3][64];
    uint8_t r[3][64];
    uint64_t rMask[3];
};

constexpr BgrOrder MakeBgrOrder()
{
    BgrOrder t{};
    for (int part = 0; part < 3; ++part)
        for (int k = 0; k < 64; ++k) {
            int o = 64 * part + k, i = o / 3, c = o % 3;
            t.bg[part][k] = (uint8_t)(c == 0 ? i : c == 1 ? 64 + i : 0);
            t.r[part][k] = (uint8_t)i;
            if (c == 2)
                t.rMask[part] |= 1ull << k;
        }
    return t;
}

alignas(64) constexpr BgrOrder kBgrOrder = MakeBgrOrder();

// One output row of w pixels (w > 0) as blue-green-red bytes, exactly 3 w
// of them: luma y (read up to 63 bytes past w), the chroma sums of Cb and
// Cr (see ChromaSums; read up to 64 values past them).
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void BgrRow420(const uint8_t *y, const int16_t *sb,
                                                                      const int16_t *sr, int w, uint8_t *out)
{
    const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    for (int x = 0; x < w; x += 64, y += 64, out += 192) {
        const int j0 = x / 2;
        __m512i bq[2], gq[2], rq[2], cb[2], cr[2];
        UpsampleChroma(sb, j0, &cb[0], &cb[1]);
        UpsampleChroma(sr, j0, &cr[0], &cr[1]);
        for (int h = 0; h < 2; ++h) {
            __m512i yy = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(y + 32 * h)));
            YccToBgr32(yy, cb[h], cr[h], &bq[h], &gq[h], &rq[h]);
        }
        // limited to bytes, the 64 of each colour in order
        const __m512i B = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(bq[0], bq[1]));
        const __m512i G = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(gq[0], gq[1]));
        const __m512i R = _mm512_permutexvar_epi64(order, _mm512_packus_epi16(rq[0], rq[1]));
        const int left = 3 * (w - x);  // bytes of this row still to write
        for (int part = 0; part < 3 && 64 * part < left; ++part) {
            __m512i v = _mm512_permutex2var_epi8(B, _mm512_loadu_si512(kBgrOrder.bg[part]), G);
            v = _mm512_mask_permutexvar_epi8(v, kBgrOrder.rMask[part], _mm512_loadu_si512(kBgrOrder.r[part]), R);
            const int n = left - 64 * part;
            if (n >= 64)
                _mm512_storeu_si512(out + 64 * part, v);
            else
                _mm512_mask_storeu_epi8(out + 64 * part, (1ull << n) - 1, v);
        }
    }
}

#pragma GCC diagnostic pop

// A 4:2:0 file's rows made from its planes, one at a time, top down.  The
// library hands over a row of MCUs at a time (16 luma rows, 8 of each
// chroma): two are kept, the one the rows come from and the one before it
// or after it, whose chroma row the edge rows of the first need.
class Planes420 {
public:
    // Whether a file whose header the library has read is one, and the
    // processor can make its rows.
    static bool Fits(j_decompress_ptr c)
    {
        return Vectors().vbmi && c->num_components == 3 && c->jpeg_color_space == JCS_YCbCr && !c->CCIR601_sampling &&
               c->data_precision == 8 && c->comp_info[0].h_samp_factor == 2 && c->comp_info[0].v_samp_factor == 2 &&
               c->comp_info[1].h_samp_factor == 1 && c->comp_info[1].v_samp_factor == 1 &&
               c->comp_info[2].h_samp_factor == 1 && c->comp_info[2].v_samp_factor == 1 &&
               c->image_width > 4;  // the library replicates chroma of 2 columns or fewer
    }

    // Starts the library on the planes (in place of jpeg_start_decompress).
    void Start(j_decompress_ptr c)
    {
        c_ = c;
        c->raw_data_out = TRUE;
        jpeg_start_decompress(c);
        w_ = (int)c->output_width;
        h_ = (int)c->output_height;
        cw_ = (int)c->comp_info[1].downsampled_width;
        ch_ = (int)c->comp_info[1].downsampled_height;
        // Room past each row for the vector loops' reads.
        yStride_ = (size_t)c->comp_info[0].width_in_blocks * 8 + 64;
        cStride_ = (size_t)c->comp_info[1].width_in_blocks * 8 + 64;
        for (int s = 0; s < 2; ++s) {
            y_[s].assign(yStride_ * 16, 0);
            cb_[s].assign(cStride_ * 8, 0);
            cr_[s].assign(cStride_ * 8, 0);
        }
        sb_.assign((size_t)cw_ + 96, 0);
        sr_.assign((size_t)cw_ + 96, 0);
    }

    int Width() const { return w_; }
    int Height() const { return h_; }
    bool Done() const { return next_ >= h_; }

    // The next row's 3 w blue-green-red bytes at out.
    void Row(uint8_t *out)
    {
        const int r = next_++, m = r >> 4;
        if (loaded_ < m)
            Load(m);
        const int near = r >> 1, far = (r & 1) ? near + 1 : near - 1;
        if (far > 8 * m + 7 && far < ch_ && loaded_ < m + 1)
            Load(m + 1);  // the next MCU row's first chroma row
        ChromaSums(ChromaRow(cb_, near), ChromaRow(cb_, far), cw_, sb_.data());
        ChromaSums(ChromaRow(cr_, near), ChromaRow(cr_, far), cw_, sr_.data());
        BgrRow420(y_[m & 1].data() + (size_t)(r & 15) * yStride_, sb_.data(), sr_.data(), w_, out);
    }

private:
    // MCU row m of the planes into slot m % 2.
    void Load(int m)
    {
        const int s = m & 1;
        JSAMPROW y[16], cb[8], cr[8];
        for (int i = 0; i < 16; ++i)
            y[i] = y_[s].data() + (size_t)i * yStride_;
        for (int i = 0; i < 8; ++i) {
            cb[i] = cb_[s].data() + (size_t)i * cStride_;
            cr[i] = cr_[s].data() + (size_t)i * cStride_;
        }
        JSAMPARRAY planes[3] = {y, cb, cr};
        jpeg_read_raw_data(c_, planes, 16);
        loaded_ = m;
    }
    // Chroma row i, the first and last standing in for those past the edges.
    const uint8_t *ChromaRow(const std::vector<uint8_t> *plane, int i) const
    {
        i = std::min(std::max(i, 0), ch_ - 1);
        return plane[(i >> 3) & 1].data() + (size_t)(i & 7) * cStride_;
    }

    j_decompress_ptr c_ = nullptr;
    int w_ = 0, h_ = 0, cw_ = 0, ch_ = 0, loaded_ = -1, next_ = 0;
    size_t yStride_ = 0, cStride_ = 0;
    std::vector<uint8_t> y_[2], cb_[2], cr_[2];
    std::vector<int16_t> sb_, sr_;
};

// ---- a baseline scan's codes ----
//
// The check of a JPEG file reads all its coded data.  Most files are one
// baseline scan of Huffman codes; for those the codes are walked here as
// the library decodes them (its canonical code tables, its order of DC and
// AC codes and their extra bits, its restart markers), without forming a
// coefficient or a pixel.  The walk answers only "whole": every code in
// its table, no bit needed past the data, every restart marker where it
// is due with nothing before it, and the end-of-image marker after the
// last code's byte.  Anything else (a file it does not know, a damaged
// one, bytes it cannot place) is read by the library as before, which then
// tells what is wrong.

// Codes of up to kFastBits bits are found with one look at a table.
const int kFastBits = 10;

struct HuffLookup {
    // (bits << 8) | step for the codes of up to kFastBits bits, the bits
    // being the code's and the extra bits its symbol's low four bits ask
    // for; 0: a longer code, or none
    uint16_t fast[1 << kFastBits];
    int32_t maxcode[17];            // the largest code of each length; -1: none
    int32_t valoffset[17];          // symbol index of a code of that length, less the code
    uint16_t entry[256];            // the entry of each symbol index
};

// An AC table's codes several at a time: the next kRunBits bits read as
// the codes (with their extra bits) that lie wholly in them, up to and
// including an end-of-block code.  Each entry: bits 0-4 the bits they
// take, 5-11 how far they move along the block (but for an end of block),
// bit 12 whether they end it with an end-of-block code, 13-17 the first
// code's bits alone, 18-24 its step (64 for an end of block); 0 where not
// even the first code lies in the kRunBits bits.
const int kRunBits = 12;
struct HuffRuns {
    uint32_t run[1 << kRunBits];
};

inline uint32_t RunEntry(int bits, int steps, bool ended, int firstBits, int firstStep)
{
    return (uint32_t)bits | (uint32_t)steps << 5 | (uint32_t)ended << 12 | (uint32_t)firstBits << 13 |
           (uint32_t)firstStep << 18;
}

// How far an AC symbol moves along the block: past its run of zeros and
// its coefficient, 16 for a run of 16 zeros, to the end for end-of-block
// (so the walk of a block has one branch per code).  A DC symbol: 0.
inline int Step(uint8_t sym, bool ac)
{
    if (!ac)
        return 0;
    int r = sym >> 4;
    return (sym & 15) ? r + 1 : r == 15 ? 16 : 64;
}

// The canonical codes of a table (ITU-T T.81 Annex C); false for a table
// whose counts do not make codes.
bool BuildLookup(const JHUFF_TBL *t, bool ac, HuffLookup &h)
{
    if (!t)
        return false;
    std::memset(h.fast, 0, sizeof h.fast);
    int count = 0;
    uint32_t code = 0;
    for (int len = 1; len <= 16; ++len) {
        int n = t->bits[len];
        h.maxcode[len] = -1;
        h.valoffset[len] = count - (int32_t)code;
        for (int i = 0; i < n; ++i, ++count, ++code) {
            if (count >= 256 || code >= (1u << len))
                return false;
            uint8_t sym = t->huffval[count];
            h.entry[count] = (uint16_t)((len + (sym & 15)) << 8 | Step(sym, ac));
            h.maxcode[len] = (int32_t)code;
            if (len <= kFastBits) {
                uint32_t first = code << (kFastBits - len), many = 1u << (kFastBits - len);
                for (uint32_t k = 0; k < many; ++k)
                    h.fast[first + k] = h.entry[count];
            }
        }
        code <<= 1;
    }
    return true;
}

// The runs of an AC table from its codes (see HuffRuns).  A run stops
// before a code that does not lie wholly in the bits, after an end of
// block, or once it has moved 48 along the block.
void BuildRuns(const HuffLookup &h, HuffRuns &r)
{
    for (uint32_t i = 0; i < (1u << kRunBits); ++i) {
        int used = 0, steps = 0, firstBits = 0, firstStep = 0;
        bool ended = false;
        for (int n = 0; !ended && steps < 48; ++n) {
            // The code at bit `used`, zeros after the run's bits: a code
            // that does not lie wholly in them shows as one reaching past
            // them, or as none.
            uint64_t buf = (uint64_t)(i << used & ((1u << kRunBits) - 1)) << (64 - kRunBits);
            int e = h.fast[buf >> (64 - kFastBits)];
            if (e == 0 || used + (e >> 8) > kRunBits)
                break;
            int len = e >> 8, step = e & 0xFF;
            if (n == 0) {
                firstBits = len;
                firstStep = step;
            }
            used += len;
            if (step == 64)
                ended = true;
            else
                steps += step;
        }
        r.run[i] = used ? RunEntry(used, steps, ended, firstBits, firstStep) : 0;
    }
}

// A block's start several codes at a time: the next kRunBits bits read as
// a DC code of dc and its extra bits, then the AC codes of ac that lie
// wholly in them, up to an end of block or the block's last coefficient.
// Each entry: bits 0-4 the bits they take, 5-11 the coefficient the block
// goes on at (64: they end the block); 0 where the DC code and its extra
// bits do not lie in the kRunBits bits.
struct HuffStarts {
    uint16_t start[1 << kRunBits];
};

void BuildStarts(const HuffLookup &dc, const HuffLookup &ac, HuffStarts &r)
{
    for (uint32_t i = 0; i < (1u << kRunBits); ++i) {
        uint64_t buf = (uint64_t)i << (64 - kRunBits);
        int e = dc.fast[buf >> (64 - kFastBits)];
        if (e == 0 || (e >> 8) > kRunBits) {
            r.start[i] = 0;
            continue;
        }
        int used = e >> 8, k = 1;
        while (k < 64) {
            buf = (uint64_t)(i << used & ((1u << kRunBits) - 1)) << (64 - kRunBits);
            e = ac.fast[buf >> (64 - kFastBits)];
            if (e == 0 || used + (e >> 8) > kRunBits)
                break;
            used += e >> 8;
            k = std::min(64, k + (e & 0xFF));
        }
        r.start[i] = (uint16_t)(used | k << 5);
    }
}

// The scan's bits, most significant first: stuffed zero bytes taken out,
// the data ending at a marker or at the end of the file.  Its steps are
// inlined, so that the walk keeps it in registers.
struct ScanBits {
    const uint8_t *p, *end;
    uint64_t buf;  // the next `bits` bits at its top, zeros below
    int bits;
    bool ended;    // at a marker (p on its first 0xFF) or the file's end
};

// More bytes a byte at a time: near a 0xFF, a marker or the end.
inline __attribute__((always_inline)) void FillBytes(ScanBits &in)
{
    while (in.bits <= 56 && !in.ended) {
        if (in.p >= in.end) {
            in.ended = true;
            break;
        }
        uint8_t b = *in.p;
        if (b == 0xFF) {
            const uint8_t *q = in.p + 1;
            while (q < in.end && *q == 0xFF)
                ++q;
            if (q >= in.end || *q != 0) {
                in.ended = true;
                break;
            }
            in.p = q + 1;  // 0xFF (fill bytes) 0x00: the data byte 0xFF
        } else {
            ++in.p;
        }
        in.buf |= (uint64_t)b << (56 - in.bits);
        in.bits += 8;
    }
}

// At least 57 bits where the data has them.
inline __attribute__((always_inline)) void Fill(ScanBits &in)
{
    // Eight bytes at once where none of them is 0xFF.
    if (__builtin_expect(in.end - in.p >= 8, 1)) {
        uint64_t v;
        std::memcpy(&v, in.p, 8);
        uint64_t y = ~v;
        if (__builtin_expect(!((y - 0x0101010101010101ull) & ~y & 0x8080808080808080ull), 1)) {
            int n = (64 - in.bits) >> 3, full = in.bits + 8 * n;
            in.buf |= (__builtin_bswap64(v) >> in.bits) & (full >= 64 ? ~0ull : ~(~0ull >> full));
            in.p += n;
            in.bits = full;
            return;
        }
    }
    FillBytes(in);
}

// Takes n bits (n <= 31), only where there are that many.
inline __attribute__((always_inline)) bool Skip(ScanBits &in, int n)
{
    if (n > in.bits)
        return false;
    in.buf <<= n;
    in.bits -= n;
    return true;
}

// A code longer than kFastBits at the top of buf: its entry as in the fast
// table, or 0 where none fits.
__attribute__((noinline)) int DecodeLong(const HuffLookup &h, uint64_t buf)
{
    for (int len = kFastBits + 1; len <= 16; ++len) {
        int32_t code = (int32_t)(buf >> (64 - len));
        if (code <= h.maxcode[len])
            return h.entry[h.valoffset[len] + code];
    }
    return 0;
}

// The next code and its extra bits taken, the step of its symbol given;
// false where no code fits the bits or they reach past the data.
inline __attribute__((always_inline)) bool Decode(ScanBits &in, const HuffLookup &h, int &step)
{
    if (in.bits < 32)
        Fill(in);
    int e = h.fast[in.buf >> (64 - kFastBits)];
    if (__builtin_expect(e == 0, 0) && !(e = DecodeLong(h, in.buf)))
        return false;
    step = e & 0xFF;
    return Skip(in, e >> 8);
}

// At a byte's end with no data byte read ahead, the marker that follows
// (after fill bytes) is m: it is passed.
inline __attribute__((always_inline)) bool PassMarker(ScanBits &in, int m)
{
    if (in.bits >= 8)
        return false;
    if (!in.ended)
        FillBytes(in);
    if (in.bits >= 8 || in.p >= in.end || *in.p != 0xFF)
        return false;
    const uint8_t *q = in.p;
    while (q < in.end && *q == 0xFF)
        ++q;
    if (q >= in.end || *q != m)
        return false;
    in.p = q + 1;
    in.buf = 0;
    in.bits = 0;
    in.ended = false;
    return true;
}

// Whether the scan the library stands at (its header read, no coded data
// yet) is one whole baseline scan with the end-of-image marker after it.
bool WholeBaselineScan(j_decompress_ptr c)
{
    if (c->progressive_mode || c->arith_code || c->data_precision != 8 || c->Ss != 0 || c->Se != 63 ||
        c->Ah != 0 || c->Al != 0 || c->comps_in_scan != c->num_components || c->blocks_in_MCU < 1 ||
        c->blocks_in_MCU > D_MAX_BLOCKS_IN_MCU || !c->src)
        return false;
    // The tables of each block of an MCU.
    std::unique_ptr<HuffLookup[]> tables(new HuffLookup[2 * NUM_HUFF_TBLS]);
    std::unique_ptr<HuffRuns[]> runTables(new HuffRuns[NUM_HUFF_TBLS]);
    // The block starts of each pair of tables an MCU's blocks use.
    std::vector<std::pair<int, int>> pairs;
    std::vector<std::unique_ptr<HuffStarts>> startTables;
    const HuffStarts *starts[D_MAX_BLOCKS_IN_MCU];
    bool built[2 * NUM_HUFF_TBLS] = {};
    const HuffLookup *dc[D_MAX_BLOCKS_IN_MCU], *ac[D_MAX_BLOCKS_IN_MCU];
    const HuffRuns *runs[D_MAX_BLOCKS_IN_MCU];
    for (int b = 0; b < c->blocks_in_MCU; ++b) {
        const jpeg_component_info *comp = c->cur_comp_info[c->MCU_membership[b]];
        int d = comp->dc_tbl_no, a = comp->ac_tbl_no;
        if (d < 0 || d >= NUM_HUFF_TBLS || a < 0 || a >= NUM_HUFF_TBLS)
            return false;
        if (!built[d] && !(built[d] = BuildLookup(c->dc_huff_tbl_ptrs[d], false, tables[d])))
            return false;
        if (!built[NUM_HUFF_TBLS + a]) {
            if (!(built[NUM_HUFF_TBLS + a] = BuildLookup(c->ac_huff_tbl_ptrs[a], true, tables[NUM_HUFF_TBLS + a])))
                return false;
            BuildRuns(tables[NUM_HUFF_TBLS + a], runTables[a]);
        }
        dc[b] = &tables[d];
        ac[b] = &tables[NUM_HUFF_TBLS + a];
        runs[b] = &runTables[a];
        size_t p = std::find(pairs.begin(), pairs.end(), std::make_pair(d, a)) - pairs.begin();
        if (p == pairs.size()) {
            pairs.emplace_back(d, a);
            startTables.emplace_back(new HuffStarts);
            BuildStarts(*dc[b], *ac[b], *startTables.back());
        }
        starts[b] = startTables[p].get();
    }
    ScanBits in = {c->src->next_input_byte, c->src->next_input_byte + c->src->bytes_in_buffer, 0, 0, false};
    const uint64_t mcus = (uint64_t)c->MCUs_per_row * c->MCU_rows_in_scan;
    const unsigned interval = c->restart_interval;
    unsigned toGo = interval, next = 0;
    for (uint64_t m = 0; m < mcus; ++m) {
        if (interval) {
            if (toGo == 0) {
                if (!PassMarker(in, 0xD0 + (int)next))
                    return false;
                next = (next + 1) & 7;
                toGo = interval;
            }
            --toGo;
        }
        for (int b = 0; b < c->blocks_in_MCU; ++b) {
            // The DC code, then AC codes while coefficients are left: the
            // block's first codes at one look, then a run of them at a time
            // where all of the run's codes belong to this block, else one.
            int step, k = 1;
            if (in.bits < 32)
                Fill(in);
            const uint16_t s = starts[b]->start[in.buf >> (64 - kRunBits)];
            if (__builtin_expect(s != 0, 1)) {
                if (!Skip(in, s & 31))
                    return false;
                k = s >> 5;
            } else if (!Decode(in, *dc[b], step)) {
                return false;
            }
            const uint32_t *run = runs[b]->run;
            while (k < 64) {
                if (in.bits < 32)
                    Fill(in);
                const uint32_t e = run[in.buf >> (64 - kRunBits)];
                if (__builtin_expect(e == 0, 0)) {
                    if (!Decode(in, *ac[b], step))
                        return false;
                    k += step;
                } else if (k + (int)(e >> 5 & 127) < 64) {
                    if (!Skip(in, (int)(e & 31)))
                        return false;
                    if (e & (1u << 12))
                        break;
                    k += (int)(e >> 5 & 127);
                } else {
                    if (!Skip(in, (int)(e >> 13 & 31)))
                        return false;
                    k += (int)(e >> 18 & 127);
                }
            }
        }
    }
    return PassMarker(in, 0xD9);
}

bool LoadJpeg(const std::string &data, Image &out, bool pixels, std::string &err)
{
    jpeg_decompress_struct cinfo;
    JpegError jerr;
    // Made before the library may jump back here, so that they are freed.
    std::vector<JSAMPROW> rows;
    std::unique_ptr<Planes420> planes;
    cinfo.err = jpeg_std_error(&jerr.mgr);
    jerr.mgr.error_exit = JpegExit;
    jerr.mgr.emit_message = JpegQuiet;
    jerr.message[0] = 0;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        err = std::string("a damaged JPEG file: ") + jerr.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.data()), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeOk(cinfo.image_width, cinfo.image_height, err)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        err = "CMYK JPEG files cannot be printed";
        return false;
    }
    bool grey = cinfo.num_components == 1, dib = out.layout == Image::Dib;
    if (!pixels) {
        // All the coded data read, as small as the library can make it (an
        // eighth a side): what is damaged shows as in a full decode.
        out.width = (int)cinfo.image_width;
        out.height = (int)cinfo.image_height;
        out.channels = grey ? 1 : 3;
        cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        cinfo.scale_num = 1;
        cinfo.scale_denom = 8;
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
        jpeg_start_decompress(&cinfo);
        if (jerr.mgr.num_warnings == 0 && WholeBaselineScan(&cinfo)) {
            jpeg_destroy_decompress(&cinfo);
            return true;
        }
        std::vector<JSAMPLE> row((size_t)cinfo.output_width * cinfo.output_components);
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW r = row.data();
            jpeg_read_scanlines(&cinfo, &r, 1);
        }
        bool damaged = jerr.mgr.num_warnings > 0;
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        if (damaged) {
            err = "a damaged JPEG file: the data ends early or is corrupt";
            return false;
        }
        return true;
    }
    if (dib && Planes420::Fits(&cinfo)) {
        // The rows made here, into the DIB's rows.
        planes.reset(new Planes420);
        planes->Start(&cinfo);
        out.width = planes->Width();
        out.height = planes->Height();
        out.channels = 3;
        size_t stride = out.Stride();
        out.pixels.resize(stride * out.height);
        ZeroPadding(out);
        for (int y = 0; y < out.height; ++y)
            planes->Row(out.pixels.data() + stride * (size_t)(out.height - 1 - y));
    } else {
        bool swap = false;  // red and blue exchanged here, not by the library
#ifdef JCS_EXTENSIONS
        cinfo.out_color_space = grey ? JCS_GRAYSCALE : dib ? JCS_EXT_BGR : JCS_RGB;
#else
        cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        swap = dib && !grey;
#endif
        jpeg_start_decompress(&cinfo);
        out.width = (int)cinfo.output_width;
        out.height = (int)cinfo.output_height;
        out.channels = cinfo.output_components;
        size_t stride = out.Stride();
        out.pixels.resize(stride * out.height);
        ZeroPadding(out);
        // All the rows' places at once: the library fills as many as it
        // has ready at each call.
        rows.resize((size_t)out.height);
        for (size_t y = 0; y < rows.size(); ++y)
            rows[y] = out.pixels.data() + stride * (dib ? out.height - 1 - y : y);
        while (cinfo.output_scanline < cinfo.output_height) {
            size_t y = cinfo.output_scanline;
            JDIMENSION n = jpeg_read_scanlines(&cinfo, rows.data() + y, cinfo.output_height - (JDIMENSION)y);
            for (size_t r = y; swap && r < y + n; ++r)
                for (int x = 0; x < out.width; ++x)
                    std::swap(rows[r][3 * x], rows[r][3 * x + 2]);
            if (n == 0)
                break;
        }
    }
    // A file cut short reads as grey below the cut; libjpeg warns of it.
    bool cut = jerr.mgr.num_warnings > 0;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (cut) {
        err = "a damaged JPEG file: the data ends early or is corrupt";
        return false;
    }
    return true;
}

// A JPEG file decoded a row at a time, in the order a DIB's pixels take.
class JpegRows : public ImageRows {
public:
    ~JpegRows() override
    {
        if (made_)
            jpeg_destroy_decompress(&cinfo_);
    }

    bool Open(std::string &&data, std::string &err)
    {
        data_ = std::move(data);
        cinfo_.err = jpeg_std_error(&jerr_.mgr);
        jerr_.mgr.error_exit = JpegExit;
        jerr_.mgr.emit_message = JpegQuiet;
        jerr_.message[0] = 0;
        if (setjmp(jerr_.jump)) {
            err = std::string("a damaged JPEG file: ") + jerr_.message;
            return false;
        }
        jpeg_create_decompress(&cinfo_);
        made_ = true;
        jpeg_mem_src(&cinfo_, reinterpret_cast<const unsigned char *>(data_.data()), (unsigned long)data_.size());
        jpeg_read_header(&cinfo_, TRUE);
        if (!SizeOk(cinfo_.image_width, cinfo_.image_height, err))
            return false;
        if (cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK) {
            err = "CMYK JPEG files cannot be printed";
            return false;
        }
        bool grey = cinfo_.num_components == 1;
        if (Planes420::Fits(&cinfo_)) {
            planes_.reset(new Planes420);
            planes_->Start(&cinfo_);
        } else {
#ifdef JCS_EXTENSIONS
            cinfo_.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
#else
            cinfo_.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
            bgr = false;
#endif
            jpeg_start_decompress(&cinfo_);
        }
        width = (int)cinfo_.output_width;
        height = (int)cinfo_.output_height;
        channels = cinfo_.output_components;
        rowBytes_ = (size_t)width * channels;
        rowStride_ = (rowBytes_ + 63) & ~(size_t)63;
        row_.resize(rowStride_ + kRowLead);
        return true;
    }

    const uint8_t *Next(std::string &err) override
    {
        if (setjmp(jerr_.jump)) {
            err = std::string("a damaged JPEG file: ") + jerr_.message;
            return nullptr;
        }
        if (planes_ ? planes_->Done() : cinfo_.output_scanline >= cinfo_.output_height) {
            err = "the picture has no more rows";
            return nullptr;
        }
        uint8_t *row = row_.data() + kRowLead + rowStride_ * (size_t)(next_++ % kept_);
        if (planes_) {
            planes_->Row(row);
        } else {
            JSAMPROW r = row;
            jpeg_read_scanlines(&cinfo_, &r, 1);
        }
        // A file cut short reads as grey below the cut; libjpeg warns of it.
        if (jerr_.mgr.num_warnings > 0) {
            err = "a damaged JPEG file: the data ends early or is corrupt";
            return nullptr;
        }
        if (planes_ ? planes_->Done() : cinfo_.output_scanline == cinfo_.output_height)
            jpeg_finish_decompress(&cinfo_);
        return row;
    }

    void Keep(int n) override
    {
        if (n <= kept_)
            return;
        // The rows handed out so far are not kept: this is asked before
        // the first row.
        kept_ = n;
        row_.resize(rowStride_ * (size_t)n + kRowLead);
    }

private:
    std::string data_;
    jpeg_decompress_struct cinfo_;
    JpegError jerr_;
    bool made_ = false;
    // The rows made from the planes, for a 4:2:0 file (else the library
    // makes them).
    std::unique_ptr<Planes420> planes_;
    // kept_ rows of rowBytes_ every rowStride_ (a multiple of 64) from
    // kRowLead bytes into a cache line, handed out in turn.  The library's
    // vector colour conversion writes a row that begins on 32 bytes with
    // stores that bypass the caches, and the shrink reads each row again at
    // once, from memory then; a row 16 bytes into a line is written through
    // the caches (about a third of the shrink's time on an A4 photo).
    static constexpr size_t kRowLead = 16;
    LineVector<uint8_t> row_;
    size_t rowBytes_ = 0, rowStride_ = 0;
    int kept_ = 1;
    unsigned next_ = 0;
};

// The rows of a picture held whole.
class StoredRows : public ImageRows {
public:
    explicit StoredRows(const Image &image) : image_(image)
    {
        width = image.width;
        height = image.height;
        channels = image.channels;
        bgr = image.layout == Image::Dib;
    }
    const uint8_t *Next(std::string &err) override
    {
        if (next_ >= height) {
            err = "the picture has no more rows";
            return nullptr;
        }
        int y = next_++;
        return image_.pixels.data() + image_.Stride() * (size_t)(image_.layout == Image::Dib ? height - 1 - y : y);
    }
    const Image *Source() const override { return &image_; }

private:
    const Image &image_;
    int next_ = 0;
};

// ---- PNM ----

bool LoadPnm(const std::string &data, Image &out, bool pixels, std::string &err)
{
    size_t at = 2;
    bool negative = false;
    auto number = [&](int64_t &v) {
        for (;;) {
            while (at < data.size() && std::isspace((unsigned char)data[at]))
                ++at;
            if (at < data.size() && data[at] == '#') {
                while (at < data.size() && data[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        if (at < data.size() && data[at] == '-') {
            negative = true;
            return false;
        }
        if (at >= data.size() || !std::isdigit((unsigned char)data[at]))
            return false;
        v = 0;
        while (at < data.size() && std::isdigit((unsigned char)data[at])) {
            v = v * 10 + (data[at++] - '0');
            if (v > 0x7FFFFFFF)
                return false;
        }
        return true;
    };
    char kind = data[1];
    int64_t w, h, maxval;
    if (!number(w) || !number(h) || !number(maxval)) {
        err = negative ? "a negative number in the PNM header" : "a damaged PNM header";
        return false;
    }
    if (!SizeOk(w, h, err))
        return false;
    if (maxval < 1 || maxval > 65535) {
        err = "a PNM maximum value out of range";
        return false;
    }
    int channels = (kind == '3' || kind == '6') ? 3 : 1;
    size_t count = (size_t)w * h * channels;
    // The data must be there before anything is allocated for it: binary
    // samples of one or two bytes, plain ones of a digit and a blank at least.
    bool binary = kind == '5' || kind == '6';
    size_t bytes = binary ? (maxval > 255 ? 2 : 1) : 2;
    size_t first = binary ? at + 1 : at;
    if (data.size() < first || (data.size() - first + (binary ? 0 : 1)) / bytes < count) {
        err = "the PNM file ends early: its header announces " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels";
        return false;
    }
    out.width = (int)w;
    out.height = (int)h;
    out.channels = channels;
    // Plain samples are only known to be numbers once read: a check reads
    // them too.
    if (!pixels && binary)
        return true;
    size_t stride = out.Stride(), rowSamples = (size_t)w * channels;
    bool dib = out.layout == Image::Dib;
    if (pixels) {
        out.pixels.resize(stride * h);
        ZeroPadding(out);
    }
    // Sample i's place: its row (the last first in a DIB), blue and red
    // exchanged in a DIB.
    auto place = [&](size_t i) {
        size_t y = i / rowSamples, k = i % rowSamples;
        if (dib && channels == 3)
            k = k - k % 3 + (2 - k % 3);
        return stride * (dib ? (size_t)h - 1 - y : y) + k;
    };
    auto scale = [&](int64_t v) { return (uint8_t)((v * 255 + maxval / 2) / maxval); };
    if (binary) {
        ++at;  // the one whitespace after the maximum value
        for (size_t i = 0; i < count; ++i) {
            int64_t v = bytes == 2 ? ((uint8_t)data[at + 2 * i] << 8 | (uint8_t)data[at + 2 * i + 1])
                                   : (uint8_t)data[at + i];
            out.pixels[place(i)] = scale(std::min(v, maxval));
        }
        return true;
    }
    for (size_t i = 0; i < count; ++i) {
        int64_t v;
        if (!number(v)) {
            err = negative ? "a negative sample in the PNM file" : "the PNM file ends early";
            return false;
        }
        if (pixels)
            out.pixels[place(i)] = scale(std::min(v, maxval));
    }
    return true;
}

enum class Kind { None, Png, Jpeg, Pnm };

Kind KindOf(const std::string &head)
{
    if (head.size() >= 8 && !std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    if (head.size() >= 3 && (uint8_t)head[0] == 0xFF && (uint8_t)head[1] == 0xD8 && (uint8_t)head[2] == 0xFF)
        return Kind::Jpeg;
    if (head.size() >= 3 && head[0] == 'P' && std::strchr("2356", head[1]) && head[1] &&
        std::isspace((unsigned char)head[2]))
        return Kind::Pnm;
    return Kind::None;
}

}  // namespace

bool LooksLikeImage(const std::string &path)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char buf[8];
    size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return KindOf(std::string(buf, n)) != Kind::None;
}

namespace {

bool Load(const std::string &path, Image &out, bool pixels, std::string &err)
{
    std::string data;
    if (!ReadFile(path, data, err))
        return false;
    if (data.empty()) {
        err = "empty file";
        return false;
    }
    switch (KindOf(data)) {
    case Kind::Png: return LoadPng(data, out, pixels, err);
    case Kind::Jpeg: return LoadJpeg(data, out, pixels, err);
    case Kind::Pnm: return LoadPnm(data, out, pixels, err);
    default: err = "not a PNG, JPEG, PPM or PGM picture"; return false;
    }
}

}  // namespace

bool LoadImage(const std::string &path, Image &out, std::string &err, Image::Layout layout)
{
    out.pixels.clear();  // its memory kept for this picture
    out.width = out.height = 0;
    out.channels = 3;
    out.layout = layout;
    return Load(path, out, true, err);
}

std::unique_ptr<ImageRows> RowsOf(const Image &image)
{
    return std::unique_ptr<ImageRows>(new StoredRows(image));
}

bool OpenImageRows(const std::string &path, Image &store, std::unique_ptr<ImageRows> &out, std::string &err)
{
    out.reset();
    std::string data;
    if (!ReadFile(path, data, err))
        return false;
    if (KindOf(data) == Kind::Jpeg) {
        std::unique_ptr<JpegRows> rows(new JpegRows);
        if (!rows->Open(std::move(data), err))
            return false;
        out = std::move(rows);
        return true;
    }
    data.clear();
    data.shrink_to_fit();
    if (!LoadImage(path, store, err, Image::Dib))
        return false;
    out = RowsOf(store);
    return true;
}

bool CheckImage(const std::string &path, Image &out, std::string &err)
{
    out = Image();
    return Load(path, out, false, err);
}

}  // namespace printhost
