// The dialog templates of PDDLGRES as the driver sees them through the
// platform: every template of the list is a classic template of language
// 1041 with its caption and the expected controls.  Where the platform has
// the dialog manager, every template is also created, its controls are
// found by id, class and style, each static text fits its rectangle in the
// dialog's font, every control lies inside its dialog, no two controls lie on
// one another (but for the sets of data/rdlg/shared-spots.txt, which the
// code shows one at a time, and a group box around what it holds), and a
// picture of each is written to the build folder; DialogBoxIndirect runs on a copy of the
// Font Setting template.
#include <windows.h>

#include "pdplat/testapi.h"
#include "res/pdresid.h"
#include "layoutcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Kind {
    std::string cls;
    uint32_t mask = 0, value = 0;
};

struct Expected {
    int id = 0;
    std::string kind;     // dialog, page or panel
    std::string caption;  // UTF-8
    std::vector<std::pair<int, std::string>> controls;
};

std::vector<Expected> ReadExpected()
{
    std::vector<Expected> out;
    std::ifstream in(PD_EXPECTED_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        if (tag == "T") {
            Expected e;
            s >> e.id >> e.kind;
            size_t q = line.find('"');
            e.caption = line.substr(q + 1, line.rfind('"') - q - 1);
            out.push_back(e);
        } else if (tag == "C") {
            int t, id;
            std::string k;
            s >> t >> id >> k;
            out.back().controls.emplace_back(id, k);
        }
    }
    return out;
}

std::map<std::string, Kind> ReadKinds()
{
    std::map<std::string, Kind> kinds;
    std::ifstream in(PD_KINDS_FILE);
    std::string line;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream s(line);
        std::string name, cls, mask, value;
        if (!(s >> name >> cls >> mask >> value)) continue;
        kinds[name] = {cls, (uint32_t)std::strtoul(mask.c_str(), nullptr, 0),
                       (uint32_t)std::strtoul(value.c_str(), nullptr, 0)};
    }
    return kinds;
}

bool ShareSpot(const std::vector<std::vector<int>>& sets, int a, int b)
{
    for (const auto& s : sets) {
        bool hasA = false, hasB = false;
        for (int id : s) hasA |= id == a, hasB |= id == b;
        if (hasA && hasB) return true;
    }
    return false;
}

std::u16string FromUtf8(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned c = (unsigned char)s[i];
        unsigned cp, n;
        if (c < 0x80) cp = c, n = 1;
        else if (c < 0xE0) cp = c & 0x1F, n = 2;
        else if (c < 0xF0) cp = c & 0x0F, n = 3;
        else cp = c & 0x07, n = 4;
        for (unsigned k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += (char16_t)(0xD800 + (cp >> 10));
            out += (char16_t)(0xDC00 + (cp & 0x3FF));
        } else {
            out += (char16_t)cp;
        }
    }
    return out;
}

// A classic template read field by field.
struct Parsed {
    bool extended = false;
    uint32_t style = 0;
    std::u16string caption, face;
    int points = 0;
    struct Item {
        int id;
        std::u16string cls;  // lower case; atoms mapped to their names
        uint32_t style;
    };
    std::vector<Item> items;
};

const char16_t* Atom(uint16_t a)
{
    switch (a) {
    case 0x80: return u"button";
    case 0x81: return u"edit";
    case 0x82: return u"static";
    case 0x83: return u"listbox";
    case 0x84: return u"scrollbar";
    case 0x85: return u"combobox";
    }
    return u"?";
}

Parsed Parse(const uint8_t* p, size_t size)
{
    Parsed r;
    auto word = [&](size_t o) { return (uint16_t)(p[o] | p[o + 1] << 8); };
    auto dword = [&](size_t o) { return (uint32_t)word(o) | (uint32_t)word(o + 2) << 16; };
    auto text = [&](size_t& o, std::u16string* out, bool lower) {
        if (word(o) == 0xFFFF) {
            if (out) *out = Atom(word(o + 2));
            o += 4;
            return;
        }
        std::u16string s;
        while (o + 1 < size && word(o)) {
            char16_t c = word(o);
            if (lower && c >= 'A' && c <= 'Z') c = (char16_t)(c + 32);
            s += c;
            o += 2;
        }
        o += 2;
        if (out) *out = s;
    };
    if (word(0) == 1 && word(2) == 0xFFFF) {
        r.extended = true;
        return r;
    }
    r.style = dword(0);
    int count = word(8);
    size_t o = 18;
    text(o, nullptr, false);
    text(o, nullptr, false);
    text(o, &r.caption, false);
    if (r.style & DS_SETFONT) {
        r.points = word(o);
        o += 2;
        text(o, &r.face, false);
    }
    for (int i = 0; i < count && o < size; ++i) {
        o = (o + 3) & ~(size_t)3;
        Parsed::Item it;
        it.style = dword(o);
        it.id = word(o + 16);
        o += 18;
        text(o, &it.cls, true);
        text(o, nullptr, false);
        o += 2 + word(o);
        r.items.push_back(it);
    }
    return r;
}

class Templates : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        mod = LoadLibraryW(u"PDDLGRES.DLL");
        ASSERT_NE(mod, nullptr);
    }
    void TearDown() override
    {
        if (mod) FreeLibrary(mod);
    }
    const uint8_t* Resource(int id, DWORD* size)
    {
        HRSRC rs = FindResourceExW(mod, MAKEINTRESOURCEW(5), MAKEINTRESOURCEW(id),
                                   MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
        if (!rs) return nullptr;
        *size = SizeofResource(mod, rs);
        HGLOBAL g = LoadResource(mod, rs);
        return g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
    }
    HMODULE mod = nullptr;
    std::vector<Expected> list = ReadExpected();
    std::map<std::string, Kind> kinds = ReadKinds();
    std::map<int, textroom::Spots> spots = textroom::ReadSpots(PD_SPOTS_FILE);
};

// Every template of the list, read through the platform's resource functions
// from the loaded module: classic form, language 1041, caption, styles, font,
// and each expected control with its class and style.
TEST_F(Templates, EveryTemplateHoldsItsCaptionStyleFontAndControls)
{
    ASSERT_EQ(list.size(), 114u);
    size_t controls = 0;
    for (const Expected& e : list) {
        SCOPED_TRACE("template " + std::to_string(e.id));
        DWORD size = 0;
        const uint8_t* p = Resource(e.id, &size);
        ASSERT_NE(p, nullptr);
        Parsed t = Parse(p, size);
        ASSERT_FALSE(t.extended);
        EXPECT_EQ(t.caption, FromUtf8(e.caption));
        EXPECT_EQ(t.points, 9);
        EXPECT_EQ(t.face, e.id == 188 ? u"\uff2d\uff33 \uff30\u30b4\u30b7\u30c3\u30af" : u"MS Shell Dlg");
        if (e.kind == "panel") {
            EXPECT_EQ(t.style & (WS_CHILD | DS_CONTROL | WS_POPUP | WS_CAPTION), (uint32_t)(WS_CHILD | DS_CONTROL));
        } else {
            uint32_t want = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
            EXPECT_EQ(t.style & want, want);
        }
        controls += t.items.size();
        for (const auto& c : e.controls) {
            const Kind& k = kinds.at(c.second);
            bool found = false;
            for (const auto& it : t.items) {
                if (it.id != c.first) continue;
                found = true;
                EXPECT_EQ(it.cls, FromUtf8(k.cls)) << "control " << c.first;
                EXPECT_EQ(it.style & k.mask, k.value) << "control " << c.first;
            }
            EXPECT_TRUE(found) << "control " << c.first << " (" << c.second << ")";
        }
    }
    std::printf("%zu templates, %zu controls\n", list.size(), controls);
}

TEST_F(Templates, UnknownTemplateAndOtherLanguageAreNotFound)
{
    EXPECT_EQ(FindResourceW(mod, MAKEINTRESOURCEW(103), MAKEINTRESOURCEW(5)), nullptr);
    EXPECT_EQ(FindResourceW(mod, MAKEINTRESOURCEW(99), MAKEINTRESOURCEW(5)), nullptr);
    EXPECT_NE(FindResourceW(mod, MAKEINTRESOURCEW(IDD_FONTSETTING), MAKEINTRESOURCEW(5)), nullptr);
}


INT_PTR CALLBACK Trivial(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

std::u16string ClassOf(HWND w)
{
    WCHAR buf[64] = {};
    GetClassNameW(w, buf, 64);
    std::u16string s = buf;
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = (char16_t)(c + 32);
    return s;
}

struct Placed {
    int id;
    bool group;
    RECT r;
};

// Every child of a created dialog with its rectangle in the dialog's client
// area; a combo box counts with its closed field (14 dialog units at most).
// Group boxes and static frames may hold other controls.
std::vector<Placed> PlacedControls(HWND dlg)
{
    RECT field = {0, 0, 0, 14};
    MapDialogRect(dlg, &field);
    std::vector<Placed> out;
    for (HWND w = GetWindow(dlg, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        Placed p = {GetDlgCtrlID(w), false, {}};
        GetWindowRect(w, &p.r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&p.r), 2);
        std::u16string cls = ClassOf(w);
        if (cls == u"combobox" && p.r.bottom - p.r.top > field.bottom) p.r.bottom = p.r.top + field.bottom;
        LONG style = GetWindowLongW(w, GWL_STYLE);
        LONG ss = style & SS_TYPEMASK;
        p.group = (cls == u"button" && (style & 0xF) == BS_GROUPBOX) ||
                  (cls == u"static" && (ss == SS_BLACKFRAME || ss == SS_GRAYFRAME || ss == SS_WHITEFRAME || ss == SS_ETCHEDFRAME));
        out.push_back(p);
    }
    return out;
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

TEST_F(Templates, EveryTemplateCreatedWithItsControlsInPlace)
{
    HWND host = CreateWindowExW(0, u"STATIC", u"host", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(host, SW_SHOW); // a panel is pictured inside its shown host
    layoutcheck::Counts counts;
    for (const Expected& e : list) {
        SCOPED_TRACE("template " + std::to_string(e.id));
        DWORD size = 0;
        auto* tmpl = reinterpret_cast<LPCDLGTEMPLATEW>(Resource(e.id, &size));
        ASSERT_NE(tmpl, nullptr);
        HWND dlg = CreateDialogIndirectParamW(mod, tmpl, e.kind == "panel" ? host : nullptr, Trivial, 0);
        ASSERT_NE(dlg, nullptr);
        WCHAR caption[128] = {};
        GetWindowTextW(dlg, caption, 128);
        if (e.kind != "panel") {
            EXPECT_EQ(std::u16string(caption), FromUtf8(e.caption));
        }
        for (const auto& c : e.controls) {
            HWND w = GetDlgItem(dlg, c.first);
            if (!w) {
                ADD_FAILURE() << "control " << c.first << " not found";
                continue;
            }
            const Kind& k = kinds.at(c.second);
            EXPECT_EQ(ClassOf(w), FromUtf8(k.cls)) << "control " << c.first;
            uint32_t style = (uint32_t)GetWindowLongW(w, GWL_STYLE) & k.mask;
            // The dialog manager moves the default-button look to the push
            // button that has the focus, so a push button may show either.
            if (k.cls == "button" && k.value <= 1)
                EXPECT_LE(style, 1u) << "control " << c.first;
            else
                EXPECT_EQ(style, k.value) << "control " << c.first;
        }
        std::vector<Placed> placed = PlacedControls(dlg);
        std::vector<int> sharing;  // controls seen on a spot they share
        for (size_t i = 0; i < placed.size(); ++i) {
            for (size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& a = placed[i];
                const Placed& b = placed[j];
                RECT both;
                if (!IntersectRect(&both, &a.r, &b.r)) continue;
                if ((a.group && Inside(b.r, a.r)) || (b.group && Inside(a.r, b.r))) continue;
                if (ShareSpot(spots[e.id], a.id, b.id)) {
                    sharing.push_back(a.id);
                    sharing.push_back(b.id);
                    continue;
                }
            }
        }
        // Every control, measured with the template's font: texts, places,
        // group boxes.
        for (const std::string& f : layoutcheck::Check(dlg, "template " + std::to_string(e.id), false, &spots[e.id], &counts))
            ADD_FAILURE() << f;
        for (const auto& set : spots[e.id])
            for (int id : set)
                EXPECT_NE(std::find(sharing.begin(), sharing.end(), id), sharing.end())
                    << "control " << id << " of a shared spot shares it with none of its set";
        ShowWindow(dlg, SW_SHOW);
        EXPECT_TRUE(PdTestCaptureWindow(dlg, (std::string(PD_PICTURE_DIR) + "/dlg" + std::to_string(e.id) + ".png").c_str()));
        DestroyWindow(dlg);
    }
    DestroyWindow(host);
    std::printf("layout: %zu windows, %zu controls, %zu texts measured\n", counts.windows, counts.controls,
                counts.texts);
    EXPECT_EQ(counts.windows, list.size());
}

// The back side's stop icon speaks of the back side (set from the front, or
// no back side on one-sided printing): in each Image Shift template it
// stands inside the Back Side group, never beside a front-side choice.
TEST_F(Templates, BackSideStopIconStandsInTheBackSideGroup)
{
    for (int id : {IDD_IMAGESHIFTSETTING, IDD_IMAGESHIFTSETTING_INCH, IDD_IMAGESHIFTSETTING_MFP}) {
        SCOPED_TRACE("template " + std::to_string(id));
        DWORD size = 0;
        auto* tmpl = reinterpret_cast<LPCDLGTEMPLATEW>(Resource(id, &size));
        ASSERT_NE(tmpl, nullptr);
        HWND dlg = CreateDialogIndirectParamW(mod, tmpl, nullptr, Trivial, 0);
        ASSERT_NE(dlg, nullptr);
        auto rect = [dlg](int ctl) {
            RECT r = {};
            GetWindowRect(GetDlgItem(dlg, ctl), &r);
            return r;
        };
        const RECT icon = rect(IDC_BACK_SIDE_ICON), back = rect(IDC_BACK_SIDE), front = rect(IDC_FRONT_SIDE);
        RECT both;
        EXPECT_TRUE(Inside(icon, back));
        EXPECT_FALSE(IntersectRect(&both, &icon, &front));
        DestroyWindow(dlg);
    }
}

INT_PTR CALLBACK FontSettingProbe(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG) return FALSE;
    WCHAR caption[64] = {};
    GetWindowTextW(dlg, caption, 64);
    bool ok = std::u16string(caption) == u"Font Setting";
    for (int id : {IDC_FONTDOWNLOAD, IDC_SUBSTPRINTERFONT, IDC_TTFONT_LIST, IDC_TTFACE, IDC_PRNFONT,
                   IDC_DEFAULT, IDOK, IDCANCEL, IDC_HELPBUTTON})
        ok = ok && GetDlgItem(dlg, id) != nullptr;
    EndDialog(dlg, ok ? 77 : 13);
    return TRUE;
}

// The Font Setting template copied out of the module opens as a modal
// dialog without any code of the module.
TEST_F(Templates, CopyOfFontSettingOpensModal)
{
    DWORD size = 0;
    const uint8_t* p = Resource(IDD_FONTSETTING, &size);
    ASSERT_NE(p, nullptr);
    std::vector<uint8_t> copy(p, p + size);
    EXPECT_EQ(DialogBoxIndirectParamW(mod, reinterpret_cast<LPCDLGTEMPLATEW>(copy.data()), nullptr,
                                      FontSettingProbe, 0),
              77);
}



}  // namespace
