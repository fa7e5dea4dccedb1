// Shared fixture of the text tests: the encoder alone writing into a vector
// (xltest.h), with the job's soft-font list, the text settings of a 600 dpi
// job, the device fonts of the resident font module and engine font and
// string objects made through the platform's test API.
#pragma once
#include "xltest.h"
#include "xlout/xltext.h"
#include "pdplat/testapi.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace xltext {

inline LOGFONTW Lf(const char16_t *face, LONG height, LONG weight = FW_NORMAL, BYTE italic = 0,
                   BYTE charset = DEFAULT_CHARSET, LONG escapement = 0)
{
    LOGFONTW lf;
    memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfCharSet = charset;
    std::u16string(face).copy(lf.lfFaceName, LF_FACESIZE - 1);
    return lf;
}

// Runs a command; its whole output, and its exit status in *pStatus.
inline std::string Shell(const std::string &cmd, int *pStatus = nullptr)
{
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int st = pclose(p);
    if (pStatus)
        *pStatus = st;
    return out;
}

inline std::string Python(const std::string &script, const std::string &args, int *pStatus = nullptr)
{
    return Shell("/usr/bin/python3 " XLTEXT_SCRIPT_DIR "/" + script + " " + args + " 2>&1", pStatus);
}

// Test doubles of the brush and pen writers: a black brush, a null pen.
inline BOOL ApplyBlackBrush(XLENC *pe, BRUSHOBJ *, DWORD)
{
    static const BYTE black[3] = {0, 0, 0};
    return XL_SetBrushSource(pe, black, 0, FALSE);
}
inline BOOL ApplyNullPen(XLENC *pe, LINEATTRS *, BRUSHOBJ *, XFORMOBJ *, DWORD)
{
    return XL_SetPenSource(pe, NULL, TRUE);
}

class TextTest : public XlTest {
protected:
    void SetUp() override
    {
        XlTest::SetUp();
        PdFontResetFaces();
        PdSetAnsiCodePage(1252);
        PdSetDriverDir(PD_BIN_DIR);
        ASSERT_TRUE(XL_CreateSoftFontList(pe));
        memset(&set, 0, sizeof set);
        set.nResoH = set.nResoV = 600;
        memset(&ctx, 0, sizeof ctx);
        ctx.pe = pe;
        ctx.pSet = &set;
        ctx.pDevFonts = &dev;
        ctx.ops.pfnApplyBrush = ApplyBlackBrush;
        ctx.ops.pfnApplyPen = ApplyNullPen;
    }
    void TearDown() override
    {
        for (STROBJ *s : strs_)
            PdStrFree(s);
        for (FONTOBJ *f : fonts_) {
            XL_FreeFontContext(f);
            PdFontFree(f);
        }
        XL_FreeSoftFontList(pe);
        FreeDevFonts(&dev);
        if (hFontModule_)
            EngFreeModule(hFontModule_);
        PdSetDriverDir(NULL);
        PdFontResetFaces();
        XlTest::TearDown();
    }

    // The device fonts of the resident font module, 128 entries.
    void LoadResidentFonts(BYTE count = 128)
    {
        WCHAR path[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDXLFONT.DLL";
        hFontModule_ = EngLoadModule(path);
        ASSERT_NE(hFontModule_, nullptr);
        LoadDevFonts(&dev, hFontModule_, count);
    }

    // A substitution row: the byte sum of the TrueType face's ANSI name and
    // the resident family.
    void AddSubstitution(const char *ansiName, BYTE family)
    {
        set.adwSubKey[set.wSubFontEntryNum] = SubstitutionKey(ansiName);
        set.abySubFamily[set.wSubFontEntryNum] = family;
        ++set.wSubFontEntryNum;
    }
    void DefaultSubstitutions()
    {
        set.wSubFontEntryNum = 0;
        AddSubstitution("Arial", 5);
        AddSubstitution("Times New Roman", 9);
        AddSubstitution("Courier New", 11);
        AddSubstitution("Symbol", 20);
        AddSubstitution("Wingdings", 26);
        AddSubstitution("MS Gothic", 29);
        AddSubstitution("MS PMincho", 32);
    }

    FONTOBJ *Font(const LOGFONTW &lf, FLONG extra = 0)
    {
        FONTOBJ *f = PdFontCreate(&lf, 600, extra);
        EXPECT_NE(f, nullptr);
        if (f)
            fonts_.push_back(f);
        return f;
    }
    STROBJ *Str(FONTOBJ *pfo, const std::u16string &text, LONG x = 600, LONG y = 1200, FLONG extra = 0,
                DWORD cp = 1252)
    {
        STROBJ *s = PdStrCreate(pfo, (LPCWSTR)text.c_str(), (ULONG)text.size(), x, y, nullptr, extra, cp);
        EXPECT_NE(s, nullptr);
        if (s)
            strs_.push_back(s);
        return s;
    }
    BOOL Render(STROBJ *pstro, FONTOBJ *pfo, MIX mix = 0x0D0D)
    {
        return RenderTextOut(&ctx, nullptr, pstro, pfo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, mix);
    }

    XLTEXTSETTINGS set;
    XLDEVFONTS dev = {};
    XLTEXTCTX ctx;
    HANDLE hFontModule_ = nullptr;
    std::vector<FONTOBJ *> fonts_;
    std::vector<STROBJ *> strs_;
};

// The operators of a checked piece, each with the attributes the tests read.
inline const xlcheck::Op *FindOp(const xlcheck::Result &r, const char *name, size_t nth = 0)
{
    for (const auto &op : r.ops)
        if (op.name == name && nth-- == 0)
            return &op;
    return nullptr;
}

inline std::string FontNameOf(const xlcheck::Op &op)
{
    const xlcheck::Attr *a = op.find(XLA_FontName);
    std::string s;
    if (a)
        for (size_t i = 0; i < a->v.size(); ++i)
            s += (char)a->v.i[i];
    return s;
}

inline size_t CountOps(const xlcheck::Result &r, const char *name)
{
    size_t n = 0;
    for (const auto &op : r.ops)
        n += op.name == name;
    return n;
}

}  // namespace xltext
