// Synthetic natural-like test image: smooth gradients, low-frequency value
// noise in a few octaves, a little fine texture and a few hard-edged shapes.
// Deterministic for a given seed.  Used by the JPEG benchmark and tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace natimage {

// Rows top-down, 3 bytes per pixel R, G, B, no padding.
inline std::vector<uint8_t> MakeRgb(int w, int h, uint32_t seed = 1)
{
    auto hash = [seed](int x, int y, int c) {
        uint32_t v = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u ^ (uint32_t)c * 83492791u ^ seed * 2654435761u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        v ^= v >> 15;
        return (float)(v & 0xFFFF) / 65535.0f;
    };
    // value noise octave with cell size 'cell' for one row
    auto octave = [&](std::vector<float> &acc, int y, int c, int cell, float amp) {
        int gy = y / cell;
        float fy = (float)(y % cell) / cell;
        fy = fy * fy * (3 - 2 * fy);
        int gx = -1;
        float a00 = 0, a10 = 0, a01 = 0, a11 = 0;
        for (int x = 0; x < (int)acc.size(); x++) {
            if (x / cell != gx) {
                gx = x / cell;
                a00 = hash(gx, gy, c);
                a10 = hash(gx + 1, gy, c);
                a01 = hash(gx, gy + 1, c);
                a11 = hash(gx + 1, gy + 1, c);
            }
            float fx = (float)(x % cell) / cell;
            fx = fx * fx * (3 - 2 * fx);
            float top = a00 + (a10 - a00) * fx, bot = a01 + (a11 - a01) * fx;
            acc[x] += amp * (top + (bot - top) * fy);
        }
    };
    std::vector<uint8_t> img((size_t)w * h * 3);
    std::vector<float> row(w);
    int scale = w > h ? w : h;
    int big = scale / 6 > 16 ? scale / 6 : 16;
    int mid = big / 5 > 4 ? big / 5 : 4;
    for (int y = 0; y < h; y++) {
        for (int c = 0; c < 3; c++) {
            for (int x = 0; x < w; x++)
                row[x] = 60.0f + 80.0f * (float)(c == 0 ? x : c == 1 ? y : x + y) / (float)(w + h);
            octave(row, y, c, big, 70.0f);
            octave(row, y, c, mid, 30.0f);
            octave(row, y, c, 8, 14.0f);
            octave(row, y, c, 3, 10.0f);
            for (int x = 0; x < w; x++) {
                float v = row[x];
                // hard-edged shapes: a disc, a bar and a rectangle
                float dx = (float)x - 0.3f * w, dy = (float)y - 0.35f * h;
                if (dx * dx + dy * dy < 0.02f * (float)scale * scale)
                    v = c == 2 ? 210.0f : v * 0.4f;
                if (y > h * 6 / 10 && y < h * 6 / 10 + h / 20 + 1)
                    v = 30.0f + 10.0f * c;
                if (x > w * 7 / 10 && x < w * 9 / 10 && y > h / 10 && y < h / 4)
                    v = 240.0f - 40.0f * c;
                int iv = (int)(v + 0.5f);
                img[((size_t)y * w + x) * 3 + c] = (uint8_t)(iv < 0 ? 0 : iv > 255 ? 255 : iv);
            }
        }
    }
    return img;
}

}  // namespace natimage
