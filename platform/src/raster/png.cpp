// PNG files of bitmaps (tests and dumps).
#include "raster/raster.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace raster {

bool WritePng(const Bitmap &bm, const char *path)
{
    if (!bm.Valid() || !path)
        return false;
    std::vector<uint8_t> rgb((size_t)bm.width * (size_t)bm.height * 3);
    // Windows, pages and surfaces are x8r8g8b8 (or b8g8r8): their bytes are
    // blue, green, red in that order and are taken as they stand; any
    // other format is decoded pixel by pixel.
    const bool bgr = bm.format == Format::Xrgb32() || bm.format == Format::Bgr24();
    const size_t step = (size_t)bm.format.bpp / 8;
    std::vector<uint32_t> row(bgr ? 0 : (size_t)bm.width);
    for (int32_t y = 0; y < bm.height; ++y) {
        uint8_t *o = rgb.data() + (size_t)y * (size_t)bm.width * 3;
        if (bgr) {
            const uint8_t *p = bm.Row(y);
            for (int32_t x = 0; x < bm.width; ++x, p += step, o += 3) {
                o[0] = p[2];
                o[1] = p[1];
                o[2] = p[0];
            }
            continue;
        }
        ReadRow(bm, 0, y, bm.width, row.data());
        for (int32_t x = 0; x < bm.width; ++x) {
            Rgb c = DecodeValue(bm.format, bm.palette, row[x]);
            o[x * 3] = (uint8_t)RedOf(c);
            o[x * 3 + 1] = (uint8_t)GreenOf(c);
            o[x * 3 + 2] = (uint8_t)BlueOf(c);
        }
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)bm.width;
    img.height = (png_uint_32)bm.height;
    img.format = PNG_FORMAT_RGB;
    // The pictures are read back by tests and looked at by people: written
    // fast, with zlib's quickest setting and no row filters.  They come out
    // about twice as large; their pixels are the same.
    img.flags = PNG_IMAGE_FLAG_FAST;
    int ok = png_image_write_to_file(&img, path, 0, rgb.data(), 0, nullptr);
    png_image_free(&img);
    return ok != 0;
}

bool ReadPng(const char *path, BitmapStore &out)
{
    if (!path)
        return false;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path))
        return false;
    img.format = PNG_FORMAT_BGRA;
    if (img.width == 0 || img.height == 0 || img.width > (1u << 16) || img.height > (1u << 16) ||
        !out.Create((int32_t)img.width, (int32_t)img.height, Format::Xrgb32())) {
        png_image_free(&img);
        return false;
    }
    int ok = png_image_finish_read(&img, nullptr, out.view.scan0, (png_int_32)out.view.stride, nullptr);
    png_image_free(&img);
    if (!ok)
        out.Reset();
    return ok != 0;
}

}  // namespace raster
