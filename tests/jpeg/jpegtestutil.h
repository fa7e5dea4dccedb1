// Helpers of the PDJPEGLB tests: source rasters in every pixel format, the
// export of the built module, a decoder (djpeg) and a marker-segment reader.
#pragma once
#include "pdbase.h"
#include "jpegparam.h"
#include <cstdint>
#include <string>
#include <vector>

namespace jpegtest {

// Image as the tests think of it: top-down rows, R, G, B per pixel.
struct Rgb {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // 3 bytes per pixel
};

Rgb NaturalImage(int w, int h, uint32_t seed = 1);

// Bottom-up source raster of the image in the given format, rows padded to
// four bytes.  'expect' receives what the encoder should see as R, G, B (the
// 16-bit format keeps 5 bits: 8 x v).  8 bits: grey = the image's green.
std::vector<BYTE> MakeSource(const Rgb &img, int bits, int order, Rgb *expect = nullptr);
DWORD StrideOf(int w, int bits);

JPEGPARAM Param(const std::vector<BYTE> &src, int w, int h, int bits, int quality, int sampling, int order);

// Jpeg_EncodeStart of bin/PDJPEGLB.DLL (loaded once).
PFN_JPEG_ENCODESTART Export();

// Both passes through the export (or through fn); the stream, or empty with
// *pResult set.
std::vector<BYTE> EncodeTwoPass(JPEGPARAM p, WORD *pResult = nullptr, PFN_JPEG_ENCODESTART fn = nullptr);

// Decodes with djpeg; channels 1 (PGM) or 3 (PPM).  False when djpeg fails.
struct Decoded {
    int w = 0, h = 0, channels = 0;
    std::vector<uint8_t> px;
};
bool Decode(const std::vector<BYTE> &jpeg, Decoded *out);

double Psnr(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// Marker segments of a stream up to SOS: marker, offset of the marker and the
// segment body (without marker and length).
struct Segment {
    int marker;
    size_t offset;
    std::vector<BYTE> body;
};
std::vector<Segment> Segments(const std::vector<BYTE> &jpeg);

}  // namespace jpegtest
