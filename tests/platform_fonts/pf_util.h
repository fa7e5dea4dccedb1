// Helpers of the font service tests.
#pragma once
#include "fontsvc.h"
#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pf {

// A negative height asks for the em size and a positive one for the cell height: for Arial, -100
// and 112 give the same metrics.
inline LOGFONTW Lf(const char16_t *face, LONG height, LONG weight = 0, bool italic = false,
                   BYTE charset = DEFAULT_CHARSET, BYTE outPrecision = OUT_DEFAULT_PRECIS,
                   BYTE pitchAndFamily = DEFAULT_PITCH)
{
    LOGFONTW lf;
    // Zeroing leaves width and escapement at 0 and also supplies the terminator of the face name.
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = outPrecision;
    lf.lfPitchAndFamily = pitchAndFamily;
    // copy() writes no terminator, so at most 31 units are taken and the zeroed last one ends the
    // name.
    std::u16string(face).copy(lf.lfFaceName, LF_FACESIZE - 1);
    return lf;
}

inline std::string BaseName(const std::string &path)
{
    size_t s = path.rfind('/');
    return s == std::string::npos ? path : path.substr(s + 1);
}

// A whole file's bytes (none when it cannot be read).
inline std::vector<BYTE> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string U8(const std::u16string &s)
{
    std::string out;
    // Works per code unit, so a surrogate pair becomes two question marks; good enough for trace
    // labels.
    for (char16_t c : s)
        out += c < 0x80 ? (char)c : '?';
    return out;
}

// The font file opened by FreeType itself, for comparisons.
class FtFace {
public:
    FtFace(const std::string &path, long index)
    {
        FT_Init_FreeType(&lib_);
        // A file that FreeType refuses leaves get() null, which callers test before using ->.
        if (FT_New_Face(lib_, path.c_str(), index, &face_) != 0)
            face_ = nullptr;
    }
    // FreeType reads from the caller's buffer without copying it, so bytes must outlive this
    // object.
    FtFace(const std::vector<BYTE> &bytes, long index)
    {
        FT_Init_FreeType(&lib_);
        if (FT_New_Memory_Face(lib_, bytes.data(), (FT_Long)bytes.size(), index, &face_) != 0)
            face_ = nullptr;
    }
    ~FtFace()
    {
        // The face goes first, because closing the library would destroy it too.
        if (face_)
            FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    FT_Face operator->() const { return face_; }
    FT_Face get() const { return face_; }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
};

// Each test starts from the full face list and code page 1252.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdFontResetFaces();
        PdSetAnsiCodePage(1252);
    }
    // Restores the state again for tests that run later without this fixture.
    void TearDown() override
    {
        PdFontResetFaces();
        PdSetAnsiCodePage(1252);
    }
};

}  // namespace pf
