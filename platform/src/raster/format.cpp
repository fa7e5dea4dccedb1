// Pixel formats, palettes, row access, colour translation, bitmap storage.
#include "raster/raster.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace raster {

namespace {

// Position and width of a run of set bits; width 0 for an empty mask, -1 when
// the bits do not form one run.
void MaskRun(uint32_t m, int &shift, int &width)
{
    // Both outputs are set first, so an empty mask returns with shift 0 and width 0. For 0x7C00
    // the result is shift 10, width 5; for 0x5 one bit is counted, the rest is non-zero, and width
    // becomes -1.
    shift = 0;
    width = 0;
    if (!m)
        return;
    shift = std::countr_zero(m);
    m >>= shift;
    width = std::countr_one(m);
    // A full 32-bit mask has width 32, and shifting a 32-bit value by 32 is undefined, so the
    // width test must come first.
    if (width < 32 && (m >> width))
        width = -1;
}

// A channel value of width bits widened to 8 bits by repeating its top bits.
uint32_t Widen(uint32_t v, int width)
{
    if (width >= 8)
        return v >> (width - 8);
    // Copies of v are appended until at least 8 bits are there, then the surplus low bits are
    // dropped. For width 5 and v 16, r becomes 528 with 10 bits, and 528 >> 2 gives 132; v 31
    // gives exactly 255. Width must be above 0 or the loop never ends, which is why callers test
    // it first.
    uint32_t r = 0;
    int have = 0;
    while (have < 8) {
        r = (r << width) | v;
        have += width;
    }
    return r >> (have - 8);
}

// Extracts one channel of a packed pixel as 0 to 255. An empty or broken mask yields 0, which also
// keeps a non-positive width away from Widen.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    int shift, width;
    MaskRun(mask, shift, width);
    if (width <= 0)
        return 0;
    return Widen((value & mask) >> shift, width);
}

uint32_t PlaceChannel(uint32_t c8, uint32_t mask)
{
    int shift, width;
    MaskRun(mask, shift, width);
    if (width <= 0)
        return 0;
    // Narrow channels keep the top bits without rounding: 200 in 5 bits becomes 25. Wider ones are
    // filled with zeros below, so 255 in 10 bits becomes 1020, and Widen brings that back to 255.
    uint32_t v = width >= 8 ? (c8 << (width - 8)) : (c8 >> (8 - width));
    return (v << shift) & mask;
}

// Colours of indexed values without a palette: the grey ramp of the depth.
Rgb GreyRamp(int bpp, uint32_t v)
{
    // Here bpp is 1, 4 or 8, so the shift and the product stay in range. At 4 bpp the value 5
    // gives 5 * 255 / 15 = 85.
    uint32_t max = (1u << bpp) - 1;
    uint32_t g = (v & max) * 255 / max;
    return RgbOf(g, g, g);
}

}  // namespace

// Linear search by squared distance over the three channels. An empty palette gives index 0, so
// callers that need the grey ramp instead must test for emptiness themselves.
uint32_t Palette::Nearest(Rgb c) const
{
    uint32_t best = 0;
    uint32_t bestDist = 0xFFFFFFFF;
    for (size_t i = 0; i < colors.size(); ++i) {
        int dr = (int)RedOf(colors[i]) - (int)RedOf(c);
        int dg = (int)GreenOf(colors[i]) - (int)GreenOf(c);
        int db = (int)BlueOf(colors[i]) - (int)BlueOf(c);
        // The largest sum is 3 * 255 * 255 = 195075, which fits an int and stays below the
        // starting bestDist.
        uint32_t d = (uint32_t)(dr * dr + dg * dg + db * db);
        // The strict comparison keeps the lowest index among equally near entries; duplicates
        // later in the palette are never returned.
        if (d < bestDist) {
            bestDist = d;
            best = (uint32_t)i;
            if (!d)
                break;
        }
    }
    return best;
}

Format Format::Default(int bpp)
{
    switch (bpp) {
    case 1:
    case 4:
    case 8:
        return Indexed(bpp);
    case 16:
        return Rgb555();
    case 24:
        return Bgr24();
    case 32:
        return Xrgb32();
    default:
        return Format{};
    }
}

// Masks that fail Valid() are not kept: the caller gets a default-constructed Format and has to
// check the result.
Format Format::Masks(int bpp, uint32_t r, uint32_t g, uint32_t b)
{
    Format f{bpp, r, g, b};
    return f.Valid() ? f : Format{};
}

// Indexed depths ignore the masks. 24 bpp accepts one fixed layout, because ReadRow, WriteRow and
// the translation code treat such a pixel directly as an Rgb value.
bool Format::Valid() const
{
    switch (bpp) {
    case 1:
    case 4:
    case 8:
        return true;
    case 24:
        return rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF;
    case 16:
    case 32: {
        uint32_t all = bpp == 16 ? 0xFFFF : 0xFFFFFFFF;
        if ((rMask | gMask | bMask) & ~all)
            return false;
        // Overlapping channels would make PlaceChannel results collide when EncodeRgb ORs them
        // together.
        if ((rMask & gMask) || (rMask & bMask) || (gMask & bMask))
            return false;
        int s, w;
        for (uint32_t m : {rMask, gMask, bMask}) {
            MaskRun(m, s, w);
            // Each of the three channels must be a single unbroken run; a missing channel is
            // refused too.
            if (w <= 0)
                return false;
        }
        return true;
    }
    default:
        return false;
    }
}

// Bytes needed for the pixels of one row, without padding. Zero means failure, for a non-positive
// argument or a row above the int32_t maximum. Ten pixels at 1 bpp need (10 + 7) / 8 = 2 bytes.
size_t MinStride(int32_t width, int bpp)
{
    if (width <= 0 || bpp <= 0)
        return 0;
    uint64_t bits = (uint64_t)width * (uint64_t)bpp;
    uint64_t bytes = (bits + 7) / 8;
    if (bytes > (uint64_t)std::numeric_limits<int32_t>::max())
        return 0;
    return (size_t)bytes;
}

size_t DibStride(int32_t width, int bpp)
{
    size_t s = MinStride(width, bpp);
    if (!s)
        return 0;
    // Rows are padded to a multiple of four bytes: 10 pixels at 24 bpp take 30 bytes and get a
    // stride of 32. The rounding can step just past the int32_t maximum, hence the second test.
    s = (s + 3) & ~(size_t)3;
    return s > (size_t)std::numeric_limits<int32_t>::max() ? 0 : s;
}

// Tells whether a buffer of cb bytes can hold the layout. The sign of the stride only gives the
// row direction, so its magnitude is used. Width 3 at 24 bpp with stride 12 and height 4 needs 12
// * 3 + 9 = 45 bytes, not 48.
bool LayoutFits(int32_t width, int32_t height, int bpp, ptrdiff_t stride, size_t cb)
{
    if (width <= 0 || height <= 0)
        return false;
    size_t min = MinStride(width, bpp);
    if (!min)
        return false;
    uint64_t a = (uint64_t)(stride < 0 ? -(int64_t)stride : (int64_t)stride);
    if (a < min)
        return false;
    // Rows 0 .. height-2 take a full stride, the last only its pixels.
    uint64_t need = a * (uint64_t)(height - 1) + min;
    return need <= cb;
}

// Checks the geometry and the format of a view. It does not know the size of the memory behind
// scan0; LayoutFits is the test for that.
bool Bitmap::Valid() const
{
    if (width <= 0 || height <= 0 || !scan0 || !format.Valid())
        return false;
    size_t min = MinStride(width, format.bpp);
    if (!min)
        return false;
    size_t a = (size_t)(stride < 0 ? -stride : stride);
    if (a < min)
        return false;
    // The whole bitmap must be addressable.
    return (uint64_t)a * (uint64_t)height < (uint64_t)std::numeric_limits<ptrdiff_t>::max();
}

// ---- storage -------------------------------------------------------------------

BitmapStore::BitmapStore(BitmapStore &&o) noexcept
{
    *this = std::move(o);
}

// Takes over the pixel memory and leaves the source without any, so that only one store frees it.
// The self-test matters because Reset would otherwise free the very pixels being moved.
BitmapStore &BitmapStore::operator=(BitmapStore &&o) noexcept
{
    if (this != &o) {
        Reset();
        view = o.view;
        pal = std::move(o.pal);
        mem_ = o.mem_;
        size_ = o.size_;
        // The copied view still points at the palette inside o, so it has to be aimed at this
        // object's own one.
        view.palette = &pal;
        o.mem_ = nullptr;
        o.size_ = 0;
        o.view = Bitmap{};
    }
    return *this;
}

BitmapStore::~BitmapStore()
{
    Reset();
}

// FreePixels is given the size as well as the address, so mem_ and size_ must be changed together.
// The palette is dropped too, which is why SetPalette belongs after Create and not before it.
void BitmapStore::Reset()
{
    FreePixels(mem_, size_);
    mem_ = nullptr;
    size_ = 0;
    view = Bitmap{};
    pal.colors.clear();
}

// Any old content is released first, so a failed call leaves the store empty. A stride of 0
// selects the padded DibStride; an explicit one may be any value that holds a row, aligned or not.
bool BitmapStore::Create(int32_t width, int32_t height, const Format &format, bool topDown, size_t stride)
{
    Reset();
    if (width <= 0 || height <= 0 || !format.Valid())
        return false;
    size_t s = stride ? stride : DibStride(width, format.bpp);
    if (!s || s < MinStride(width, format.bpp))
        return false;
    uint64_t total = (uint64_t)s * (uint64_t)height;
    if (total > ((uint64_t)1 << 40))
        return false;
    mem_ = static_cast<uint8_t *>(AllocPixels((size_t)total, true));
    if (!mem_)
        return false;
    size_ = (size_t)total;
    view.width = width;
    view.height = height;
    view.format = format;
    view.stride = topDown ? (ptrdiff_t)s : -(ptrdiff_t)s;
    // A bottom-up bitmap starts at the last row in memory and walks back with a negative stride.
    // With height 3 and a stride of 8, scan0 is mem_ + 16, and row 2 lies at mem_. The pointer to
    // free is therefore mem_, not scan0.
    view.scan0 = topDown ? mem_ : mem_ + (size_t)(height - 1) * s;
    view.palette = &pal;
    return true;
}

void BitmapStore::SetPalette(std::vector<Rgb> colors)
{
    pal.colors = std::move(colors);
    view.palette = &pal;
}

// ---- pixels --------------------------------------------------------------------

uint32_t GetPixelValue(const Bitmap &bm, int32_t x, int32_t y)
{
    uint32_t v;
    ReadRow(bm, x, y, 1, &v);
    return v;
}

void SetPixelValue(const Bitmap &bm, int32_t x, int32_t y, uint32_t v)
{
    WriteRow(bm, x, y, 1, &v);
}

// Unpacks n raw pixel values, one per uint32_t, without translating colours. There is no bounds
// check: x to x + n - 1 and y must lie in the bitmap, and out needs room for n entries.
void ReadRow(const Bitmap &bm, int32_t x, int32_t y, int32_t n, uint32_t *out)
{
    const uint8_t *row = bm.Row(y);
    switch (bm.format.bpp) {
    case 1:
        for (int32_t i = 0; i < n; ++i) {
            int32_t px = x + i;
            // The leftmost pixel is the top bit of its byte. Pixel 10 is in byte 1, shifted down
            // by 7 - 2 = 5.
            out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1;
        }
        break;
    case 4:
        for (int32_t i = 0; i < n; ++i) {
            int32_t px = x + i;
            // Even pixels occupy the high half of the byte, odd ones the low half.
            out[i] = (px & 1) ? (row[px >> 1] & 15) : (row[px >> 1] >> 4);
        }
        break;
    case 8:
        for (int32_t i = 0; i < n; ++i)
            out[i] = row[x + i];
        break;
    case 16: {
        const uint8_t *p = row + (size_t)x * 2;
        // Bytes are combined low byte first, so the row address need not be aligned for 16-bit
        // access.
        for (int32_t i = 0; i < n; ++i, p += 2)
            out[i] = (uint32_t)p[0] | ((uint32_t)p[1] << 8);
        break;
    }
    case 24: {
        const uint8_t *p = row + (size_t)x * 3;
        for (int32_t i = 0; i < n; ++i, p += 3)
            out[i] = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16);
        break;
    }
    case 32:
        std::memcpy(out, row + (size_t)x * 4, (size_t)n * 4);
        break;
    default:
        break;
    }
}

// The counterpart of ReadRow, with the same demands on the range. Bits of a value beyond the pixel
// depth are dropped. The Bitmap is const, but it is a view, and the pixels it points to are
// changed.
void WriteRow(const Bitmap &bm, int32_t x, int32_t y, int32_t n, const uint32_t *in)
{
    uint8_t *row = bm.Row(y);
    switch (bm.format.bpp) {
    case 1:
        for (int32_t i = 0; i < n; ++i) {
            int32_t px = x + i;
            // Below 8 bpp a byte is shared by several pixels, so only the bits of this one are
            // replaced and its neighbours survive.
            uint8_t bit = (uint8_t)(0x80 >> (px & 7));
            if (in[i] & 1)
                row[px >> 3] |= bit;
            else
                row[px >> 3] &= (uint8_t)~bit;
        }
        break;
    case 4:
        for (int32_t i = 0; i < n; ++i) {
            int32_t px = x + i;
            uint8_t &b = row[px >> 1];
            if (px & 1)
                b = (uint8_t)((b & 0xF0) | (in[i] & 15));
            else
                b = (uint8_t)((b & 0x0F) | ((in[i] & 15) << 4));
        }
        break;
    case 8:
        for (int32_t i = 0; i < n; ++i)
            row[x + i] = (uint8_t)in[i];
        break;
    case 16: {
        uint8_t *p = row + (size_t)x * 2;
        for (int32_t i = 0; i < n; ++i, p += 2) {
            p[0] = (uint8_t)in[i];
            p[1] = (uint8_t)(in[i] >> 8);
        }
        break;
    }
    case 24: {
        uint8_t *p = row + (size_t)x * 3;
        for (int32_t i = 0; i < n; ++i, p += 3) {
            p[0] = (uint8_t)in[i];
            p[1] = (uint8_t)(in[i] >> 8);
            p[2] = (uint8_t)(in[i] >> 16);
        }
        break;
    }
    case 32:
        std::memcpy(row + (size_t)x * 4, in, (size_t)n * 4);
        break;
    default:
        break;
    }
}

// Turns a raw pixel value into an Rgb. A null or empty palette selects the grey ramp.
Rgb DecodeValue(const Format &f, const Palette *pal, uint32_t v)
{
    switch (f.bpp) {
    case 1:
    case 4:
    case 8:
        v &= f.ValueMask();
        if (pal && !pal->colors.empty())
            return v < pal->colors.size() ? pal->colors[v] : pal->colors.back();
        return GreyRamp(f.bpp, v);
    case 24:
        return v & 0xFFFFFF;
    case 16:
    case 32:
        return RgbOf(Channel(v, f.rMask), Channel(v, f.gMask), Channel(v, f.bMask));
    default:
        return 0;
    }
}

uint32_t EncodeRgb(const Format &f, const Palette *pal, Rgb c)
{
    switch (f.bpp) {
    case 1:
    case 4:
    case 8:
        if (pal && !pal->colors.empty())
            return pal->Nearest(c) & f.ValueMask();
        {
            // Grey ramp: the nearest level of the luminance-free mean.
            uint32_t max = (1u << f.bpp) - 1;
            uint32_t g = (RedOf(c) + GreenOf(c) + BlueOf(c)) / 3;
            // Adding 127 rounds to the nearest level. At 4 bpp a mean of 100 gives (1500 + 127) /
            // 255 = 6, which GreyRamp shows as 102.
            return (g * max + 127) / 255;
        }
    case 24:
        return c & 0xFFFFFF;
    case 16:
    case 32:
        return PlaceChannel(RedOf(c), f.rMask) | PlaceChannel(GreenOf(c), f.gMask) |
               PlaceChannel(BlueOf(c), f.bMask);
    default:
        return 0;
    }
}

// Expands a two-operand raster operation, numbered 1 to 16, to the eight-bit truth table of a
// three-operand one. Any other number gives 0, the same result as operation 1.
uint32_t Rop3FromRop2(int rop2)
{
    if (rop2 < 1 || rop2 > 16)
        return 0;
    uint32_t mix = (uint32_t)(rop2 - 1);  // bit (P << 1 | D)
    uint32_t rop3 = 0;
    // Bit 2 of i is the pattern and bit 0 the destination; bit 1, the source, is ignored, so both
    // of its states get the same result. For rop2 13, mix is 12, set wherever P is 1, and rop3
    // becomes 0xF0.
    for (int i = 0; i < 8; ++i) {
        uint32_t p = (i >> 2) & 1, d = i & 1;
        if (mix & (1u << (p << 1 | d)))
            rop3 |= 1u << i;
    }
    return rop3;
}

// ---- colour translation ----------------------------------------------------------

Xlate::Xlate(const Format &src, const Palette *srcPal, const Format &dst, const Palette *dstPal)
    : src_(src), dst_(dst), srcPal_(srcPal), dstPal_(dstPal)
{
    // The palettes are held by pointer and must outlive this object. Prepare derives tables from
    // their colours, so a later change to a palette is not seen until Prepare runs again. Each of
    // the setters below runs it, so they can be chained in any order.
    Prepare();
}

Xlate &Xlate::SourceColors(std::vector<Rgb> colors)
{
    // The list replaces the source palette for indexed sources only; direct sources ignore it.
    srcColors_ = std::move(colors);
    hasSrcColors_ = true;
    Prepare();
    return *this;
}

Xlate &Xlate::MonoDestination(Rgb background)
{
    mono_ = true;
    monoReq_ = background;
    Prepare();
    return *this;
}

Xlate &Xlate::SwapSourceRedBlue(bool swap)
{
    swapSrc_ = swap;
    Prepare();
    return *this;
}

void Xlate::Channels::Of(const Format &f)
{
    // For depths other than 16 and 32 direct stays false and the arrays keep their old contents,
    // so Decode and Encode may be used only after testing direct.
    direct = false;
    if (f.bpp != 16 && f.bpp != 32)
        return;
    const uint32_t masks[3] = {f.rMask, f.gMask, f.bMask};
    for (int i = 0; i < 3; ++i) {
        mask[i] = masks[i];
        MaskRun(masks[i], shift[i], width[i]);
    }
    direct = true;
}

// As DecodeValue and EncodeRgb do for the format, with the masks' runs known.
Rgb Xlate::Channels::Decode(uint32_t v) const
{
    uint32_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = width[i] <= 0 ? 0 : Widen((v & mask[i]) >> shift[i], width[i]);
    return RgbOf(c[0], c[1], c[2]);
}

uint32_t Xlate::Channels::Encode(Rgb c) const
{
    const uint32_t c8[3] = {RedOf(c), GreenOf(c), BlueOf(c)};
    uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
        if (width[i] <= 0)
            continue;
        uint32_t x = width[i] >= 8 ? (c8[i] << (width[i] - 8)) : (c8[i] >> (8 - width[i]));
        v |= (x << shift[i]) & mask[i];
    }
    return v;
}

Rgb Xlate::SourceRgb(uint32_t v) const
{
    if (hasSrcColors_ && src_.IsIndexed()) {
        v &= src_.ValueMask();
        // An empty override list means black for every index; it does not fall back to the source
        // palette.
        if (srcColors_.empty())
            return 0;
        return v < srcColors_.size() ? srcColors_[v] : srcColors_.back();
    }
    Rgb c = srcCh_.direct ? srcCh_.Decode(v) : DecodeValue(src_, srcPal_, v);
    if (swapSrc_ && !src_.IsIndexed())
        c = RgbOf(BlueOf(c), GreenOf(c), RedOf(c));
    return c;
}

// In mono mode the result is 1 for the background and 0 for any other colour, whatever the
// destination format. The method is const yet fills cache_, so concurrent calls on one object need
// a lock.
uint32_t Xlate::DestValue(Rgb c) const
{
    if (mono_)
        return c == monoBk_ ? 1 : 0;
    if (dst_.IsIndexed() && dstPal_ && !dstPal_->colors.empty()) {
        // Indexed destinations search their palette; remember recent answers.
        if (cache_.empty())
            cache_.assign(1024, std::make_pair(0xFFFFFFFFu, 0u));
        // The top ten bits of the product choose one of 1024 slots. A colliding colour simply
        // overwrites the slot, and the stored key tells whether the answer belongs to c. The
        // initial key has its top byte set, so no 24-bit colour matches an unused slot.
        uint32_t h = ((c * 2654435761u) >> 22) & 1023;
        if (cache_[h].first == c)
            return cache_[h].second;
        uint32_t v = EncodeRgb(dst_, dstPal_, c);
        cache_[h] = std::make_pair(c, v);
        return v;
    }
    return dstCh_.direct ? dstCh_.Encode(c) : EncodeRgb(dst_, dstPal_, c);
}

// Converts a row to Rgb and reuses the previous result within runs of equal values. That compares
// against in[i - 1] after out[i - 1] is written, so the two arrays must not be the same.
void Xlate::SourceRgbRow(const uint32_t *in, Rgb *out, int32_t n) const
{
    bool indexedColors = hasSrcColors_ && src_.IsIndexed();
    bool swap = swapSrc_ && !src_.IsIndexed();
    if (!indexedColors && src_.bpp == 24) {
        for (int32_t i = 0; i < n; ++i) {
            Rgb c = in[i] & 0xFFFFFF;
            out[i] = swap ? RgbOf(BlueOf(c), GreenOf(c), RedOf(c)) : c;
        }
        return;
    }
    if (!indexedColors && srcCh_.direct) {
        for (int32_t i = 0; i < n; ++i) {
            Rgb c = (i > 0 && in[i] == in[i - 1]) ? out[i - 1] : srcCh_.Decode(in[i]);
            // A reused colour has already had red and blue exchanged; swapping it again would undo
            // that.
            out[i] = swap && !(i > 0 && in[i] == in[i - 1]) ? RgbOf(BlueOf(c), GreenOf(c), RedOf(c)) : c;
        }
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = (i > 0 && in[i] == in[i - 1]) ? out[i - 1] : SourceRgb(in[i]);
}

void Xlate::DestValueRow(const Rgb *in, uint32_t *out, int32_t n) const
{
    if (!mono_ && dst_.bpp == 24) {
        for (int32_t i = 0; i < n; ++i)
            out[i] = in[i] & 0xFFFFFF;
        return;
    }
    if (!mono_ && dstCh_.direct) {
        for (int32_t i = 0; i < n; ++i)
            out[i] = (i > 0 && in[i] == in[i - 1]) ? out[i - 1] : dstCh_.Encode(in[i]);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        out[i] = (i > 0 && in[i] == in[i - 1]) ? out[i - 1] : DestValue(in[i]);
}

// Rebuilds all derived state. The channels and monoBk_ have to be ready before the table is
// filled, because filling it calls SourceRgb and DestValue, and the cache is emptied since its
// answers may belong to older settings.
void Xlate::Prepare()
{
    table_.clear();
    cache_.clear();
    identity_ = false;
    srcCh_.Of(src_);
    dstCh_.Of(dst_);
    if (mono_) {
        // The background as the source holds it.
        if (hasSrcColors_ && src_.IsIndexed()) {
            Palette p;
            p.colors = srcColors_;
            monoBk_ = srcColors_.empty() ? 0 : srcColors_[p.Nearest(monoReq_)];
        } else {
            // Source pixels carry rounded colours, so the background is rounded the same way
            // before comparing. In a 5-bit channel 200 is stored as 25 and read back as 206;
            // comparing with 200 would never match.
            monoBk_ = DecodeValue(src_, srcPal_, EncodeRgb(src_, srcPal_, monoReq_));
        }
    }
    // With an unusable format there is neither identity nor table, and Map computes each value
    // directly.
    if (!src_.Valid() || !dst_.Valid())
        return;
    if (!mono_ && !hasSrcColors_ && !(swapSrc_ && !src_.IsIndexed()) && src_ == dst_) {
        if (!src_.IsIndexed()) {
            identity_ = true;
            return;
        }
        // Equal raw values may be copied only if both sides show the same colours. A null palette
        // and an empty one count as equal, since both stand for the grey ramp.
        bool same = srcPal_ == dstPal_ ||
                    (srcPal_ && dstPal_ && srcPal_->colors == dstPal_->colors) ||
                    (!srcPal_ && dstPal_ && dstPal_->colors.empty()) ||
                    (srcPal_ && srcPal_->colors.empty() && !dstPal_);
        if (same) {
            identity_ = true;
            return;
        }
    }
    if (src_.IsIndexed()) {
        // Indexed sources have 2, 16 or 256 possible values, so all are translated in advance.
        uint32_t n = 1u << src_.bpp;
        table_.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            table_[i] = DestValue(SourceRgb(i));
    }
}

uint32_t Xlate::Map(uint32_t v) const
{
    if (identity_)
        return v;
    // The table size is a power of two, so masking keeps stray high bits of v from indexing past
    // its end.
    if (!table_.empty())
        return table_[v & (uint32_t)(table_.size() - 1)];
    return DestValue(SourceRgb(v));
}

void Xlate::MapRow(const uint32_t *in, uint32_t *out, int32_t n) const
{
    if (identity_) {
        // A plain copy; memmove permits the two rows to overlap.
        if (in != out)
            std::memmove(out, in, (size_t)n * 4);
        return;
    }
    if (!table_.empty()) {
        uint32_t m = (uint32_t)table_.size() - 1;
        for (int32_t i = 0; i < n; ++i)
            out[i] = table_[in[i] & m];
        return;
    }
    // Direct sources: runs of equal values are common; map each run once.
    uint32_t lastIn = 0, lastOut = 0;
    bool have = false;
    for (int32_t i = 0; i < n; ++i) {
        if (!have || in[i] != lastIn) {
            // The input is kept in a variable because out may be the same array as in, as in
            // RealizePattern, and in[i - 1] would then already hold a translated value.
            lastIn = in[i];
            lastOut = DestValue(SourceRgb(lastIn));
            have = true;
        }
        out[i] = lastOut;
    }
}

// ---- patterns --------------------------------------------------------------------

bool RealizePattern(const Bitmap &pattern, const Xlate &xlate, const Format &dstFormat, BitmapStore &out)
{
    if (!pattern.Valid() || !dstFormat.Valid())
        return false;
    // Create frees what out held, so pattern must not be a view of it. The values written come
    // from xlate, whose destination therefore has to match dstFormat. The palette of out is left
    // empty.
    if (!out.Create(pattern.width, pattern.height, dstFormat))
        return false;
    std::vector<uint32_t> row((size_t)pattern.width);
    for (int32_t y = 0; y < pattern.height; ++y) {
        ReadRow(pattern, 0, y, pattern.width, row.data());
        xlate.MapRow(row.data(), row.data(), pattern.width);
        WriteRow(out.view, 0, y, pattern.width, row.data());
    }
    return true;
}

bool HatchMask(int style, BitmapStore &out)
{
    if (style < 0 || style > 5)
        return false;
    if (!out.Create(8, 8, Format::Indexed(1)))
        return false;
    // This has to follow Create, which clears the palette. Bit 1, white, marks the hatch lines and
    // bit 0 the gaps.
    out.SetPalette({0x000000, 0xFFFFFF});
    for (int y = 0; y < 8; ++y) {
        uint8_t bits = 0;
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
            case 0: on = y == 7; break;                       // HS_HORIZONTAL
            case 1: on = x == 7; break;                       // HS_VERTICAL
            case 2: on = x == y; break;                       // HS_FDIAGONAL (top-left to bottom-right)
            case 3: on = x + y == 7; break;                   // HS_BDIAGONAL
            case 4: on = x == 7 || y == 7; break;             // HS_CROSS
            case 5: on = x == y || x + y == 7; break;         // HS_DIAGCROSS
            }
            if (on)
                bits |= (uint8_t)(0x80 >> x);
        }
        // Eight pixels at 1 bpp fill exactly the first byte of a row; the other three bytes of the
        // stride are padding. Style 2 gives 0x80 for row 0 and 0x40 for row 1.
        out.view.Row(y)[0] = bits;
    }
    return true;
}

}  // namespace raster
