// printhost's page scripts: one command a line, read and checked whole
// before the job starts, then drawn on the printer DC with ordinary GDI
// calls.  The format is described in README.md.
#include "printhost.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace printhost {

namespace {

// Turns a page script's text into checked commands and later replays them on a printer DC.
// ParseScript cuts the text into lines, Tokenize splits each line, numbers and words go into
// separate lists of a Command, and Check matches these lists to the op before the command is kept.
// PrintScript then hands the commands in order to a Painter, which keeps the current units and the
// GDI objects the script made. Run indexes the lists and ignores parse results because Check has
// already passed them, so a change to one command's arguments has to be made in both.
struct Token {
    std::string text;
    // Keeps a quoted string out of the number reading: in text 1 2 "12" the last token stays a
    // word, though it reads as a number.
    bool quoted = false;
};

// Splits a line into words and "quoted strings" (\" and \\ inside); a line
// whose first character other than a blank is # is a comment.
bool Tokenize(const std::string &line, std::vector<Token> &out, std::string &err)
{
    // An empty list with a true result means a blank or comment line, which the caller skips.
    // Carriage returns count as blanks, so lines ending in CR LF read the same.
    out.clear();
    size_t i = line.find_first_not_of(" \t\r");
    if (i == std::string::npos || line[i] == '#')
        return true;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // Only a quote or a backslash can be escaped; before anything else the backslash
                // is kept as text. So "a\"b\c" gives a"b\c.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    t.text += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    t.text += d;
                }
            }
            if (!closed) {
                err = "a string without its closing quote";
                return false;
            }
        } else {
            // An unquoted word ends only at a blank, so a quote or # inside it is an ordinary
            // character. That is what lets a colour such as #FFA500 stand as an argument.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                t.text += line[i++];
        }
        out.push_back(t);
    }
    return true;
}

// The numbers a script may give.
const double kNumberLimit = 1e6;

// A word written as a number (the whole word read as one).
bool NumberForm(const std::string &s, double &v)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The end pointer must have moved and must stand on the terminator: "12" passes, "12mm" and
    // "abc" do not.
    return end && !*end && end != s.c_str();
}

bool Number(const std::string &s, double &v)
{
    // strtod also reads "inf" and "nan", which isfinite turns away. The limit keeps coordinates
    // within an int once they are scaled: 1000000 x 100 is 100000000, well below 2147483647.
    return NumberForm(s, v) && std::isfinite(v) && std::fabs(v) <= kNumberLimit;
}

const std::map<std::string, COLORREF> &ColorNames()
{
    static const std::map<std::string, COLORREF> names = {
        {"black", RGB(0, 0, 0)},       {"white", RGB(255, 255, 255)}, {"red", RGB(255, 0, 0)},
        {"green", RGB(0, 128, 0)},     {"blue", RGB(0, 0, 255)},      {"yellow", RGB(255, 255, 0)},
        {"cyan", RGB(0, 255, 255)},    {"magenta", RGB(255, 0, 255)}, {"grey", RGB(128, 128, 128)},
        {"gray", RGB(128, 128, 128)},  {"orange", RGB(255, 165, 0)},
    };
    return names;
}

bool Color(const std::string &s, COLORREF &c)
{
    // Seven characters with a leading # are read as red, green, blue: #FFA500 gives 255, 165, 0.
    // RGB() is needed because a COLORREF holds red in its lowest byte, the reverse of the written
    // order.
    if (s.size() == 7 && s[0] == '#') {
        char *end = nullptr;
        unsigned long v = std::strtoul(s.c_str() + 1, &end, 16);
        if (!end || *end)
            return false;
        c = RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
        return true;
    }
    // Names match exactly, in lower case. On a miss c is left as it was.
    auto it = ColorNames().find(s);
    if (it == ColorNames().end())
        return false;
    c = it->second;
    return true;
}

bool OneOf(const std::string &w, std::initializer_list<const char *> set)
{
    for (const char *s : set)
        if (w == s)
            return true;
    return false;
}

// Checks a command's arguments; the message says what the command takes.
bool Check(const Command &c, std::string &err)
{
    const auto &n = c.nums;
    const auto &w = c.words;
    COLORREF col;
    // Always returns false, so "condition || fail(...)" is the result of the check and sets the
    // message only when the condition does not hold.
    auto fail = [&](const char *usage) {
        err = std::string("\"") + c.op + "\" takes " + usage;
        return false;
    };
    const std::string &op = c.op;
    if (op == "page" || op == "beginpath" || op == "closefigure")
        return (n.empty() && w.empty()) || fail("nothing");
    if (op == "units")
        return (n.empty() && w.size() == 1 && OneOf(w[0], {"mm", "in", "pt", "px"})) || fail("mm, in, pt or px");
    if (op == "transform")
        return (w.empty() && n.size() == 6) || (n.empty() && w.size() == 1 && w[0] == "none") ||
               fail("six numbers (m11 m12 m21 m22 dx dy) or none");
    if (op == "pen") {
        if (n.empty() && w.size() == 1 && w[0] == "none")
            return true;
        // The tests run left to right, so w[0] and w[1] are read only once the list is known to be
        // long enough. Numbers and words were split apart earlier, so their order relative to each
        // other on the line is not checked.
        bool ok = !w.empty() && w.size() <= 2 && Color(w[0], col) && n.size() <= 1 && (n.empty() || n[0] >= 0) &&
                  (w.size() < 2 || OneOf(w[1], {"solid", "dash", "dot", "dashdot", "dashdotdot"}));
        return ok || fail("none, or a colour, a width and a style (solid, dash, dot, dashdot, dashdotdot)");
    }
    if (op == "brush") {
        if (n.empty() && w.size() == 1 && (w[0] == "none" || Color(w[0], col)))
            return true;
        bool ok = n.empty() && w.size() == 3 && w[0] == "hatch" &&
                  OneOf(w[1], {"horizontal", "vertical", "fdiagonal", "bdiagonal", "cross", "diagcross"}) &&
                  Color(w[2], col);
        return ok || fail("none, a colour, or hatch STYLE COLOUR");
    }
    if (op == "fillmode")
        return (n.empty() && w.size() == 1 && OneOf(w[0], {"alternate", "winding"})) || fail("alternate or winding");
    if (op == "bkmode")
        return (n.empty() && w.size() == 1 && OneOf(w[0], {"opaque", "transparent"})) || fail("opaque or transparent");
    if (op == "bkcolor" || op == "textcolor")
        return (n.empty() && w.size() == 1 && Color(w[0], col)) || fail("a colour");
    if (op == "font") {
        // The first word is the face, whatever it says; the keyword loop below starts at 1, so a
        // face may even be called "bold".
        bool ok = !w.empty() && (n.size() == 1 || n.size() == 2) && n[0] > 0 && n[0] <= 1000;
        bool angle = false;
        for (size_t i = 1; ok && i < w.size(); ++i) {
            ok = OneOf(w[i], {"bold", "italic", "underline", "strikeout", "angle"});
            angle = angle || w[i] == "angle";
        }
        // The word angle and a second number must come together: 12 angle 45 passes, while 12 45
        // or 12 angle alone is refused.
        ok = ok && angle == (n.size() == 2);
        return ok || fail("\"FACE\" POINTS [bold] [italic] [underline] [strikeout] [angle DEGREES]");
    }
    if (op == "align") {
        bool ok = n.empty() && !w.empty() && w.size() <= 2 && OneOf(w[0], {"left", "center", "right"}) &&
                  (w.size() < 2 || OneOf(w[1], {"top", "baseline", "bottom"}));
        return ok || fail("left, center or right, and top, baseline or bottom");
    }
    if (op == "text")
        return (n.size() == 2 && w.size() == 1) || fail("X Y \"TEXT\"");
    if (op == "rect" || op == "ellipse" || op == "clip") {
        if (op == "clip" && n.empty() && w.size() == 1 && w[0] == "none")
            return true;
        return (w.empty() && n.size() == 4) || fail(op == "clip" ? "X1 Y1 X2 Y2, or none" : "X1 Y1 X2 Y2");
    }
    if (op == "line")
        return (w.empty() && n.size() >= 4 && n.size() % 2 == 0) || fail("two points or more (X Y X Y ...)");
    if (op == "polygon")
        return (w.empty() && n.size() >= 6 && n.size() % 2 == 0) || fail("three points or more (X Y X Y X Y ...)");
    // One start point and three points a curve make 2 + 6k numbers: 8 for one curve, 14 for two.
    // Ten numbers leave (10 - 2) % 6 = 2 and are refused.
    if (op == "bezier")
        return (w.empty() && n.size() >= 8 && (n.size() - 2) % 6 == 0) ||
               fail("a start point and three points a curve");
    if (op == "moveto" || op == "lineto")
        return (w.empty() && n.size() == 2) || fail("X Y");
    if (op == "bezierto")
        return (w.empty() && n.size() == 6) || fail("three points (X1 Y1 X2 Y2 X3 Y3)");
    if (op == "endpath")
        return (n.empty() && w.size() == 1 && OneOf(w[0], {"fill", "stroke", "strokefill"})) ||
               fail("fill, stroke or strokefill");
    if (op == "image")
        return (w.size() == 1 && n.size() == 4 && n[2] != 0 && n[3] != 0) || fail("\"FILE\" X Y WIDTH HEIGHT");
    if (op == "gradient") {
        bool ok = n.size() == 4 && (w.size() == 2 || w.size() == 3) && Color(w[0], col) && Color(w[1], col) &&
                  (w.size() < 3 || OneOf(w[2], {"horizontal", "vertical"}));
        return ok || fail("X1 Y1 X2 Y2 COLOUR1 COLOUR2 [horizontal|vertical]");
    }
    err = "unknown command \"" + op + "\"";
    return false;
}

std::string Folder(const std::string &path)
{
    // The slash is kept so that a file name can be appended directly: "a/b.txt" gives "a/". A path
    // without a slash gives an empty string, which leaves names relative to the working directory.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool ParseScript(const std::string &path, const std::string &text, Script &out, std::string &err)
{
    out.path = path;
    out.commands.clear();
    size_t at = 0;
    int lineNo = 0;
    bool inPath = false;
    // Pictures already decoded, by the path as composed below. Commands that name the same path
    // share one Image, which lives on in the commands after this map is gone.
    std::map<std::string, std::shared_ptr<Image>> images;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        ++lineNo;
        // Steps over the newline. For a last line without one this is text.size() + 1; a text that
        // ends in a newline gets one more, empty, line, which the break below ends.
        at = end + 1;
        auto where = [&](const std::string &m) {
            err = path + ":" + std::to_string(lineNo) + ": " + m;
            return false;
        };
        std::vector<Token> tokens;
        std::string why;
        if (!Tokenize(line, tokens, why))
            return where(why);
        if (tokens.empty()) {
            if (end >= text.size())
                break;
            continue;
        }
        Command c;
        c.line = lineNo;
        c.op = tokens[0].text;
        for (size_t i = 1; i < tokens.size(); ++i) {
            double v;
            // A word that has a number's form but fails the limit is reported at once. Passed on
            // as a word, "2000000" or "inf" would only bring up the command's usage message.
            if (!tokens[i].quoted && Number(tokens[i].text, v))
                c.nums.push_back(v);
            else if (!tokens[i].quoted && NumberForm(tokens[i].text, v))
                return where(tokens[i].text + ": a number beyond what a script takes (-1000000 to 1000000)");
            else
                c.words.push_back(tokens[i].text);
        }
        if (!Check(c, why))
            return where(why);
        // The four commands that are valid only inside a path. Comparing this flag with inPath
        // catches both mistakes with one test: such a command outside a path, and anything else,
        // even a pen or a page, inside one.
        bool pathCmd = c.op == "moveto" || c.op == "lineto" || c.op == "bezierto" || c.op == "closefigure";
        if (c.op == "beginpath") {
            if (inPath)
                return where("a path is already open");
            inPath = true;
        } else if (c.op == "endpath") {
            if (!inPath)
                return where("no path is open");
            inPath = false;
        } else if (pathCmd != inPath) {
            return where(inPath ? "only moveto, lineto, bezierto and closefigure go inside a path"
                                : "\"" + c.op + "\" goes inside beginpath ... endpath");
        }
        // Decoded here only to find bad bytes before the job starts. The command keeps its UTF-8
        // text, and Run decodes it again without looking at the result.
        if (c.op == "text") {
            std::u16string u;
            if (!DecodeUtf8(c.words[0], u, why))
                return where("the text is " + why);
        }
        if (c.op == "image") {
            std::string file = c.words[0];
            if (file.empty() || file[0] != '/')
                file = Folder(path) + file;
            auto it = images.find(file);
            if (it == images.end()) {
                // Decoded as it goes to the printer (a bottom-up DIB), so
                // that a picture drawn at its size is handed over as it is,
                // with no second copy of its pixels.
                auto img = std::make_shared<Image>();
                if (!LoadImage(file, *img, why, Image::Dib))
                    return where(c.words[0] + ": " + why);
                it = images.emplace(file, img).first;
            }
            c.image = it->second;
        }
        out.commands.push_back(std::move(c));
        if (end >= text.size())
            break;
    }
    // Only the end of the text shows that an endpath is absent, so this message names the file
    // without a line.
    if (inPath) {
        err = path + ": the path begun is not ended (endpath)";
        return false;
    }
    return true;
}

// ---- drawing ----------------------------------------------------------------------

namespace {

// The script's state on the DC: its units and the objects it selected.
class Painter {
public:
    explicit Painter(HDC dc) : dc_(dc)
    {
        dpiX_ = GetDeviceCaps(dc, LOGPIXELSX);
        dpiY_ = GetDeviceCaps(dc, LOGPIXELSY);
        offX_ = GetDeviceCaps(dc, PHYSICALOFFSETX);
        offY_ = GetDeviceCaps(dc, PHYSICALOFFSETY);
        Units("mm");
        SetBkMode(dc, TRANSPARENT);
    }
    ~Painter()
    {
        // Each object has to leave the DC before it is deleted. Passing null puts a stock object
        // in its place, or does nothing if the script made none of that kind.
        Select(pen_, nullptr);
        Select(brush_, nullptr);
        Select(font_, nullptr);
    }

    // Coordinates count hundredths of the unit from the paper's top-left
    // corner: logical units are a hundredth of it.
    void Units(const std::string &u)
    {
        // Units to the inch; "mm" is the fall-through, 25.4. In hundredths that makes a window
        // extent of 2540 against a viewport extent of one inch of device pixels, so at 600 dpi
        // L(25.4) = 2540 covers 600 pixels.
        double perInch = u == "in" ? 1 : u == "pt" ? 72 : u == "px" ? dpiX_ : 25.4;
        perInch_ = perInch * 100;
        SetMapMode(dc_, MM_ANISOTROPIC);
        int ext = (int)std::lround(perInch_);
        // For px each axis uses its own resolution, so one px is one device pixel both ways even
        // where the two resolutions differ. The other units share one extent, and the viewport
        // extents absorb the difference.
        SetWindowExtEx(dc_, ext, u == "px" ? (int)std::lround(dpiY_ * 100.0) : ext, nullptr);
        SetViewportExtEx(dc_, dpiX_, dpiY_, nullptr);
        SetWindowOrgEx(dc_, 0, 0, nullptr);
        // Device point 0,0 is the corner of the printable area, not of the paper. Moving the
        // origin back by the physical offset puts logical 0,0 on the paper's corner.
        SetViewportOrgEx(dc_, -offX_, -offY_, nullptr);
    }
    // Rounds to the nearest hundredth, halves away from zero: 0.125 becomes 13.
    int L(double v) const { return (int)std::lround(v * 100); }
    POINT P(const std::vector<double> &n, size_t i) const { return POINT{L(n[i]), L(n[i + 1])}; }

    bool Run(const Command &c);

private:
    // Selects a new object of a kind, deleting the one the script made before.
    void Select(HGDIOBJ &slot, HGDIOBJ obj)
    {
        // The new object is selected first, because the old one must not be deleted while the DC
        // still uses it. The slot is a reference to pen_, brush_ or font_, so comparing handles
        // tells which kind of stock object to put back.
        if (obj)
            SelectObject(dc_, obj);
        else if (slot)
            SelectObject(dc_, GetStockObject(pen_ == slot ? BLACK_PEN : brush_ == slot ? WHITE_BRUSH : SYSTEM_FONT));
        if (slot)
            DeleteObject(slot);
        slot = obj;
    }

    HDC dc_;
    int dpiX_, dpiY_, offX_, offY_;
    // Logical units to the inch for the current unit; the font size is worked out from it.
    double perInch_ = 2540;
    // Objects made by the script and owned here. Null means that the DC holds one that must not be
    // deleted, such as a stock object.
    HGDIOBJ pen_ = nullptr, brush_ = nullptr, font_ = nullptr;
};

// Carries out one command that has passed Check. False means that a GDI call failed, and
// PrintScript then stops at this command's line.
bool Painter::Run(const Command &c)
{
    const std::string &op = c.op;
    const auto &n = c.nums;
    const auto &w = c.words;
    COLORREF col = 0;
    if (op == "units") {
        Units(w[0]);
        return true;
    }
    if (op == "transform") {
        if (w.size() == 1) {
            // The identity has to be set first: the DC cannot go back to GM_COMPATIBLE while
            // another world transform is in force.
            ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
            return SetGraphicsMode(dc_, GM_COMPATIBLE) != 0;
        }
        // The offsets are scaled to logical units like coordinates, so a dx of 10 becomes 1000;
        // the four factors have no unit and stay as written. SetWorldTransform works only in
        // GM_ADVANCED, so the mode is set before it.
        XFORM x = {(FLOAT)n[0], (FLOAT)n[1], (FLOAT)n[2], (FLOAT)n[3], (FLOAT)(n[4] * 100), (FLOAT)(n[5] * 100)};
        SetGraphicsMode(dc_, GM_ADVANCED);
        return SetWorldTransform(dc_, &x) != FALSE;
    }
    if (op == "pen") {
        if (w[0] == "none") {
            // Does not go through Select, which would put the black stock pen in place and draw
            // outlines. The null pen is selected before the old pen is deleted.
            SelectObject(dc_, GetStockObject(NULL_PEN));
            if (pen_)
                DeleteObject(pen_);
            pen_ = nullptr;
            return true;
        }
        Color(w[0], col);
        int style = PS_SOLID;
        if (w.size() > 1)
            style = w[1] == "dash" ? PS_DASH : w[1] == "dot" ? PS_DOT : w[1] == "dashdot" ? PS_DASHDOT
                    : w[1] == "dashdotdot" ? PS_DASHDOTDOT : PS_SOLID;
        // The width is in the unit in force now, and a later units command does not remake the
        // pen. In mm, 0.5 gives 50 logical units; no width gives 0, a line one device pixel wide.
        Select(pen_, CreatePen(style, n.empty() ? 0 : L(n[0]), col));
        return pen_ != nullptr;
    }
    if (op == "brush") {
        HBRUSH b;
        if (w[0] == "none") {
            SelectObject(dc_, GetStockObject(NULL_BRUSH));
            if (brush_)
                DeleteObject(brush_);
            brush_ = nullptr;
            return true;
        }
        if (w[0] == "hatch") {
            static const std::map<std::string, int> styles = {{"horizontal", HS_HORIZONTAL}, {"vertical", HS_VERTICAL},
                                                              {"fdiagonal", HS_FDIAGONAL},   {"bdiagonal", HS_BDIAGONAL},
                                                              {"cross", HS_CROSS},           {"diagcross", HS_DIAGCROSS}};
            Color(w[2], col);
            // The lookup cannot throw, since Check lets through only these six names; a new style
            // has to be added in both places.
            b = CreateHatchBrush(styles.at(w[1]), col);
        } else {
            Color(w[0], col);
            b = CreateSolidBrush(col);
        }
        Select(brush_, b);
        return b != nullptr;
    }
    if (op == "fillmode")
        return SetPolyFillMode(dc_, w[0] == "winding" ? WINDING : ALTERNATE) != 0;
    if (op == "bkmode")
        return SetBkMode(dc_, w[0] == "opaque" ? OPAQUE : TRANSPARENT) != 0;
    if (op == "bkcolor" || op == "textcolor") {
        Color(w[0], col);
        // These calls return the previous colour, so only CLR_INVALID is a failure; black, which
        // is 0, is a valid answer.
        return (op == "bkcolor" ? SetBkColor(dc_, col) : SetTextColor(dc_, col)) != CLR_INVALID;
    }
    if (op == "font") {
        LOGFONTW lf = {};
        // Points become logical units of the current unit: 10 points in mm give 10 x 2540 / 72,
        // about 353. The minus sign asks for the character height rather than the cell height.
        // Like a pen, the font is not remade when the units change.
        lf.lfHeight = -(LONG)std::lround(n[0] * perInch_ / 72);
        lf.lfWeight = FW_NORMAL;
        for (size_t i = 1; i < w.size(); ++i) {
            lf.lfWeight = w[i] == "bold" ? FW_BOLD : lf.lfWeight;
            lf.lfItalic |= w[i] == "italic";
            lf.lfUnderline |= w[i] == "underline";
            lf.lfStrikeOut |= w[i] == "strikeout";
        }
        // GDI counts angles in tenths of a degree, so 45 becomes 450. The word angle itself
        // changes nothing in the loop above.
        if (n.size() == 2)
            lf.lfEscapement = lf.lfOrientation = (LONG)std::lround(n[1] * 10);
        lf.lfCharSet = DEFAULT_CHARSET;
        std::u16string face;
        std::string why;
        DecodeUtf8(w[0], face, why);
        // Cut to 31 UTF-16 units, so that the last element of the zeroed lfFaceName stays as the
        // terminator.
        face.resize(std::min<size_t>(face.size(), LF_FACESIZE - 1));
        face.copy(lf.lfFaceName, face.size());
        Select(font_, CreateFontIndirectW(&lf));
        return font_ != nullptr;
    }
    if (op == "align") {
        UINT a = w[0] == "center" ? TA_CENTER : w[0] == "right" ? TA_RIGHT : TA_LEFT;
        // Without a second word the text is aligned to the top, as TA_TOP is 0; an earlier
        // baseline or bottom is not kept.
        if (w.size() > 1)
            a |= w[1] == "baseline" ? TA_BASELINE : w[1] == "bottom" ? TA_BOTTOM : TA_TOP;
        return SetTextAlign(dc_, a) != GDI_ERROR;
    }
    if (op == "text") {
        std::u16string u;
        std::string why;
        DecodeUtf8(w[0], u, why);
        return TextOutW(dc_, L(n[0]), L(n[1]), u.c_str(), (int)u.size()) != FALSE;
    }
    if (op == "rect")
        return Rectangle(dc_, L(n[0]), L(n[1]), L(n[2]), L(n[3])) != FALSE;
    if (op == "ellipse")
        return Ellipse(dc_, L(n[0]), L(n[1]), L(n[2]), L(n[3])) != FALSE;
    if (op == "line" || op == "polygon" || op == "bezier") {
        std::vector<POINT> pts;
        for (size_t i = 0; i + 1 < n.size(); i += 2)
            pts.push_back(P(n, i));
        if (op == "polygon")
            return Polygon(dc_, pts.data(), (int)pts.size()) != FALSE;
        if (op == "bezier")
            return PolyBezier(dc_, pts.data(), (DWORD)pts.size()) != FALSE;
        if (pts.size() == 2)
            return MoveToEx(dc_, pts[0].x, pts[0].y, nullptr) && LineTo(dc_, pts[1].x, pts[1].y);
        return Polyline(dc_, pts.data(), (int)pts.size()) != FALSE;
    }
    if (op == "beginpath")
        return BeginPath(dc_) != FALSE;
    if (op == "moveto")
        return MoveToEx(dc_, L(n[0]), L(n[1]), nullptr) != FALSE;
    if (op == "lineto")
        return LineTo(dc_, L(n[0]), L(n[1])) != FALSE;
    if (op == "bezierto") {
        // Only three points are given, as the curve starts at the current position. It leaves that
        // position at its last point, where the next lineto or bezierto goes on.
        POINT pts[3] = {P(n, 0), P(n, 2), P(n, 4)};
        return PolyBezierTo(dc_, pts, 3) != FALSE;
    }
    if (op == "closefigure") {
        CloseFigure(dc_);  // with no figure open (closed already) nothing changes
        return true;
    }
    if (op == "endpath") {
        // The path has to be closed before it can be filled or stroked, and drawing it uses it up,
        // so each endpath draws its path once.
        if (!EndPath(dc_))
            return false;
        return (w[0] == "fill" ? FillPath(dc_) : w[0] == "stroke" ? StrokePath(dc_) : StrokeAndFillPath(dc_)) != FALSE;
    }
    // Check refuses a width or height of exactly 0, but 0.004 passes it and rounds to 0 logical
    // units here.
    if (op == "image") {
        // A picture thinner than the page's finest step (a hundredth of the
        // script's unit) covers nothing: it is drawn as nothing, and the job
        // goes on.
        if (L(n[2]) == 0 || L(n[3]) == 0)
            return true;
        return DrawImage(dc_, *c.image, L(n[0]), L(n[1]), L(n[2]), L(n[3]));
    }
    if (op == "gradient") {
        COLORREF a, b;
        Color(w[0], a);
        Color(w[1], b);
        // TRIVERTEX colours have 16 bits a channel, so the 8-bit value goes into the high byte:
        // 165 becomes 42240.
        TRIVERTEX v[2] = {{L(n[0]), L(n[1]), (COLOR16)(GetRValue(a) << 8), (COLOR16)(GetGValue(a) << 8),
                           (COLOR16)(GetBValue(a) << 8), 0},
                          {L(n[2]), L(n[3]), (COLOR16)(GetRValue(b) << 8), (COLOR16)(GetGValue(b) << 8),
                           (COLOR16)(GetBValue(b) << 8), 0}};
        // Indexes into v: the rectangle runs from vertex 0 to vertex 1, and each corner brings its
        // own colour.
        GRADIENT_RECT r = {0, 1};
        bool vertical = w.size() > 2 && w[2] == "vertical";
        return GradientFill(dc_, v, 2, &r, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H) != FALSE;
    }
    if (op == "clip") {
        // The old clip is dropped first, so each clip replaces the one before. Without this,
        // successive rectangles would only narrow the area.
        SelectClipRgn(dc_, nullptr);
        if (w.size() == 1)
            return true;
        return IntersectClipRect(dc_, L(n[0]), L(n[1]), L(n[2]), L(n[3])) != ERROR;
    }
    // Reached only by an op that has no branch above. One added to Check alone would parse and
    // then fail here on the printer.
    return false;
}

}  // namespace

bool PrintScript(Job &job, const Script &script, std::string &err)
{
    HDC dc = job.dc();
    // Taken before the Painter changes the mapping, modes and colours, so that RestoreDC gives the
    // DC back as it came.
    int saved = SaveDC(dc);
    bool ok = true;
    {
        // The inner block ends the Painter before RestoreDC. The other way round, its destructor
        // would select stock objects over those just restored. One Painter serves the whole
        // script, so its pen, brush, font and units are not reset by a page command.
        Painter painter(dc);
        bool drew = false;
        for (const Command &c : script.commands) {
            auto where = [&](const std::string &m) {
                err = script.path + ":" + std::to_string(c.line) + ": " + m;
                ok = false;
            };
            if (c.op == "page") {
                // The first page command finds no page open and only starts one; a later one ends
                // the open page first. Two in a row therefore leave a blank page.
                if (job.InPage() && !job.EndPage()) {
                    where("the page could not be ended");
                    break;
                }
                if (!job.StartPage(script.path)) {
                    where("the page could not be started");
                    break;
                }
                drew = true;
                // Painter::Run has no branch for page and would report it as failed.
                continue;
            }
            // Settings wait for the page; drawing begins one when none is open.
            static const std::set<std::string> settings = {"units", "transform", "pen", "brush", "fillmode",
                                                           "bkmode", "bkcolor", "textcolor", "font", "align", "clip"};
            if (!job.InPage() && !settings.count(c.op)) {
                if (!job.StartPage(script.path)) {
                    where("the page could not be started");
                    break;
                }
                drew = true;
            }
            if (!painter.Run(c)) {
                where("\"" + c.op + "\" failed on the printer");
                break;
            }
        }
        // A script that draws nothing still makes its page.
        if (ok && !drew && !job.StartPage(script.path)) {
            err = script.path + ": the page could not be started";
            ok = false;
        }
    }
    // EndPage is called even after a failure, so no page is left open. Testing ok last keeps the
    // first error's message from being overwritten.
    if (job.InPage() && !job.EndPage() && ok) {
        err = script.path + ": the page could not be ended";
        ok = false;
    }
    RestoreDC(dc, saved);
    return ok;
}

}  // namespace printhost
