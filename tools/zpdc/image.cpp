// Description compiler: the byte image and its string pool.
#include "compiler.h"

#include <cstring>

namespace zpdc {

// Pads the image to a multiple of 4, appends n zero bytes and returns where they start. With 5
// bytes present and n = 8, it pads to 8, returns 8 and leaves 16. Callers keep offsets, because a
// later resize can move the bytes.
size_t Image::Alloc(size_t n)
{
    while (b.size() % 4)
        b.push_back(0);
    size_t at = b.size();
    b.resize(at + n, 0);
    return at;
}

// Writes v low byte first whatever the host order, over bytes that must already exist.
void Image::U32(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

void Image::Chars(size_t at, const std::string &s)
{
    memcpy(&b[at], s.data(), s.size());
}

void Image::Pool()
{
    std::map<std::string, size_t> pa;
    std::map<std::u16string, size_t> pw;
    // Equal strings share one copy, but a narrow and a wide string never do.
    for (auto &f : fixes) {
        size_t off;
        if (f.wide) {
            auto it = pw.find(f.w);
            if (it == pw.end()) {
                // Wide strings start on an even offset, so they can be read as 16-bit units.
                if (b.size() % 2)
                    b.push_back(0);
                off = b.size();
                for (char16_t c : f.w) {
                    b.push_back((uint8_t)c);
                    b.push_back((uint8_t)(c >> 8));
                }
                b.push_back(0);
                b.push_back(0);
                pw[f.w] = off;
            } else {
                off = it->second;
            }
        } else {
            auto it = pa.find(f.a);
            if (it == pa.end()) {
                off = b.size();
                b.insert(b.end(), f.a.begin(), f.a.end());
                b.push_back(0);
                pa[f.a] = off;
            } else {
                off = it->second;
            }
        }
        U32(f.pos, (uint32_t)off);
    }
    // The list is emptied so that another call does not patch these places again.
    fixes.clear();
    while (b.size() % 4)
        b.push_back(0);
}


} // namespace zpdc
