// An engine bitmap of the graphics engine's own kind, locked for its
// lifetime, with pixel access by format: what the engine's and the image
// writer's tests draw into and read back.
#pragma once
#include <windows.h>
#include <winddi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

// Bits per pixel of a surface format (BMF_1BPP .. BMF_32BPP); 0 for others.
inline DWORD BppOfFormat(ULONG fmt)
{
    static const DWORD bpp[] = {0, 1, 4, 8, 16, 24, 32};
    return fmt < 7 ? bpp[fmt] : 0;
}

struct EngBitmap {
    HSURF h = nullptr;
    SURFOBJ *so = nullptr;
    EngBitmap(LONG cx, LONG cy, ULONG fmt, bool topDown = true, LONG stride = 0, void *bits = nullptr)
    {
        h = (HSURF)EngCreateBitmap(SIZEL{cx, cy}, stride, fmt, topDown ? BMF_TOPDOWN : 0, bits);
        so = h ? EngLockSurface(h) : nullptr;
    }
    ~EngBitmap()
    {
        if (so)
            EngUnlockSurface(so);
        if (h)
            EngDeleteSurface(h);
    }
    EngBitmap(const EngBitmap &) = delete;
    EngBitmap &operator=(const EngBitmap &) = delete;

    DWORD Bpp() const { return BppOfFormat(so->iBitmapFormat); }
    BYTE *Row(LONG y) const { return (BYTE *)so->pvScan0 + (ptrdiff_t)y * so->lDelta; }
    ULONG Get(LONG x, LONG y) const
    {
        const BYTE *r = Row(y);
        switch (Bpp()) {
        case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
        case 4: return (x & 1) ? (r[x / 2] & 15) : (r[x / 2] >> 4);
        case 8: return r[x];
        case 16: return r[2 * x] | (r[2 * x + 1] << 8);
        case 24: return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
        default: return r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) | ((ULONG)r[4 * x + 3] << 24);
        }
    }
    void Set(LONG x, LONG y, ULONG v)
    {
        BYTE *r = Row(y);
        switch (Bpp()) {
        case 1: r[x / 8] = (BYTE)((r[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
        case 4: r[x / 2] = (BYTE)((x & 1) ? ((r[x / 2] & 0xF0) | (v & 15)) : ((r[x / 2] & 15) | ((v & 15) << 4))); break;
        case 8: r[x] = (BYTE)v; break;
        case 16: r[2 * x] = (BYTE)v; r[2 * x + 1] = (BYTE)(v >> 8); break;
        case 24: r[3 * x] = (BYTE)v; r[3 * x + 1] = (BYTE)(v >> 8); r[3 * x + 2] = (BYTE)(v >> 16); break;
        default: std::memcpy(r + 4 * x, &v, 4); break;
        }
    }
    void Fill(ULONG v)
    {
        for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < so->sizlBitmap.cx; ++x)
                Set(x, y, v);
    }
    // Rows of the picture: '#' where the value is v, '.' elsewhere.
    std::vector<std::string> Picture(ULONG v) const
    {
        std::vector<std::string> rows;
        for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
            std::string s;
            for (LONG x = 0; x < so->sizlBitmap.cx; ++x)
                s += Get(x, y) == v ? '#' : '.';
            rows.push_back(s);
        }
        return rows;
    }
    // Every pixel a value from rng (16 bits: 15 of them); the row padding
    // holds junk that must never be read.
    void Randomize(uint32_t seed)
    {
        std::mt19937 rng(seed);
        LONG stride = so->lDelta < 0 ? -so->lDelta : so->lDelta;
        for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
            std::memset(Row(y), 0xA5, (size_t)stride);
        DWORD bpp = Bpp();
        ULONG mask = bpp >= 32 ? 0xFFFFFFFF : bpp == 16 ? 0x7FFF : (1u << bpp) - 1;
        for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < so->sizlBitmap.cx; ++x)
                Set(x, y, rng() & mask);
    }
};
