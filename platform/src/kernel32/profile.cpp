// Profile (INI) files: sections and key=value lines, looked up without
// regard to case.  A file is ANSI text unless it starts with a UTF-16 or
// UTF-8 byte-order mark; it is written back in the form it had.
#include "kinternal.h"

#include <errno.h>
#include <stdio.h>

#include <mutex>

using namespace pdk;

namespace {

// Answers INI queries and edits by reading the whole file into lines, working on those lines and,
// for an edit, writing the whole file back. Nothing is cached between calls. Reads go through
// Query, which loads, searches and sets the last error, and then through FitOut, which cuts the
// answer to the caller's buffer. Writes find the section, change the line list and hand it to
// Save. The ANSI entry points convert their arguments to UTF-16 and use the same path. One lock
// covers each load and the search or edit that follows it.
enum class Enc { Ansi, Utf16, Utf8 };

// Lines are held without their line ends. The flag exists separates an empty file from one that
// could not be opened, which decides the last error of a section listing.
struct IniFile {
    std::vector<std::u16string> lines;
    Enc enc = Enc::Ansi;
    bool exists = false;
};

// Not recursive: Query and WritePrivateProfileStringW take it, so the helpers they call must not.
// GetPrivateProfileIntW likewise leaves the locking to Query.
std::mutex g_iniLock;

std::u16string Trim(const std::u16string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t' || s[b] == u'\r'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t' || s[e - 1] == u'\r'))
        --e;
    return s.substr(b, e - b);
}

// A name with no slash or backslash is placed in kWindowsDir. An empty result means the path could
// not be translated; Load treats that as a file that is not there, while the writer reports it as
// an error.
std::string IniPath(LPCWSTR file)
{
    std::u16string f = WStr(file);
    if (f.find_first_of(u"\\/") == std::u16string::npos)
        f = std::u16string(kWindowsDir) + u"\\" + f;
    std::string l;
    if (!WinToLinux(f, l))
        return std::string();
    return l;
}

// A file that cannot be opened gives no lines and Enc::Ansi, so the first write to a new file
// creates it as ANSI text.
IniFile Load(const std::string &path)
{
    IniFile ini;
    FILE *fp = path.empty() ? nullptr : fopen(path.c_str(), "rb");
    if (!fp)
        return ini;
    ini.exists = true;
    std::string bytes;
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        bytes.append(buf, n);
    fclose(fp);
    std::u16string text;
    // The casts matter where plain char is signed: 0xFF would then read as -1 and the mark would
    // not be recognised.
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE) {
        ini.enc = Enc::Utf16;
        // Starts after the two mark bytes and joins pairs low byte first: 41 00 becomes 0x0041. An
        // odd last byte is ignored.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += (char16_t)((unsigned char)bytes[i] | ((unsigned char)bytes[i + 1] << 8));
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        ini.enc = Enc::Utf8;
        text = MbToWide(CP_UTF8, bytes.data() + 3, (int)bytes.size() - 3);
    } else {
        text = MbToWide(CP_ACP, bytes.data(), (int)bytes.size());
    }
    size_t pos = 0;
    // A final newline adds no empty line, because pos then equals the text size. Without one, e is
    // the text size and pos ends one past it, which also stops the loop.
    while (pos < text.size()) {
        size_t e = text.find(u'\n', pos);
        if (e == std::u16string::npos)
            e = text.size();
        std::u16string line = text.substr(pos, e - pos);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        ini.lines.push_back(line);
        pos = e + 1;
    }
    return ini;
}

// Each line is ended with CR LF, so a file that used bare LF changes its line ends on the first
// write. The bytes are built before the file is opened, since "wb" empties it.
bool Save(const std::string &path, const IniFile &ini)
{
    std::u16string text;
    for (auto &l : ini.lines)
        text += l + u"\r\n";
    std::string bytes;
    if (ini.enc == Enc::Utf16) {
        bytes = "\xFF\xFE";
        for (char16_t c : text) {
            bytes += (char)(c & 0xFF);
            bytes += (char)(c >> 8);
        }
    } else if (ini.enc == Enc::Utf8) {
        bytes = "\xEF\xBB\xBF" + WideToMb(CP_UTF8, text.data(), (int)text.size());
    } else {
        bytes = WideToMb(CP_ACP, text.data(), (int)text.size());
    }
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) {
        // Opening for writing creates a missing file, so ENOENT here points to a missing directory
        // and gets the path error.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno));
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    // fclose stands first so that it runs even after a failed write; it can also report an error
    // from flushing the buffered bytes.
    ok = fclose(fp) == 0 && ok;
    if (!ok)
        SetLastError(ERROR_WRITE_FAULT);
    return ok;
}

bool IsSection(const std::u16string &line, std::u16string *name)
{
    std::u16string t = Trim(line);
    if (t.empty() || t[0] != u'[')
        return false;
    size_t e = t.find(u']');
    // The name starts at index 1, so its length is e - 1: "[ab]" has e = 3 and gives 2 characters.
    // Text after the bracket is ignored, and without a closing bracket the rest of the line is the
    // name.
    if (name)
        *name = Trim(t.substr(1, e == std::u16string::npos ? std::u16string::npos : e - 1));
    return true;
}

// Blank lines count as comments too, so key searches and key listings pass over them.
bool IsComment(const std::u16string &line)
{
    std::u16string t = Trim(line);
    return t.empty() || t[0] == u';';
}

// Splits at the first '=', so "a = b=c" gives key "a" and value "b=c". Without '=' the whole line
// is the key and the value is empty.
void SplitKey(const std::u16string &line, std::u16string &key, std::u16string &value, bool &hasValue)
{
    size_t eq = line.find(u'=');
    hasValue = eq != std::u16string::npos;
    key = Trim(line.substr(0, eq));
    value = hasValue ? Trim(line.substr(eq + 1)) : std::u16string();
}

// Index of the section's header line, or -1.
long FindSection(const IniFile &ini, const std::u16string &app)
{
    std::u16string name;
    // The first matching header wins; a later section of the same name is not reached.
    for (size_t i = 0; i < ini.lines.size(); ++i)
        if (IsSection(ini.lines[i], &name) && EqualNoCase(name, app))
            return (long)i;
    return -1;
}

// End of a section: the next header or the end of the file.
size_t SectionEnd(const IniFile &ini, long header)
{
    // Starts below the header, which would otherwise end its own section at once. The result is
    // exclusive and may equal the line count.
    size_t i = (size_t)header + 1;
    while (i < ini.lines.size() && !IsSection(ini.lines[i], nullptr))
        ++i;
    return i;
}

// The answer of GetPrivateProfileString before it is fitted to the buffer:
// 'list' marks a list of NUL-separated strings.
std::u16string Query(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPCWSTR file, bool &list)
{
    std::lock_guard<std::mutex> lock(g_iniLock);
    IniFile ini = Load(IniPath(file));
    list = !app || !key;
    std::u16string out;
    // A null app lists section names whatever the key is. Each name brings its own NUL; FitOut
    // adds the one that closes the list.
    if (!app) {
        std::u16string name;
        for (auto &l : ini.lines)
            if (IsSection(l, &name))
                out += name + u'\0';
        SetLastError(ini.exists ? NO_ERROR : ERROR_FILE_NOT_FOUND);
        return out;
    }
    long sec = FindSection(ini, WStr(app));
    if (sec >= 0) {
        size_t end = SectionEnd(ini, sec);
        for (size_t i = (size_t)sec + 1; i < end; ++i) {
            if (IsComment(ini.lines[i]))
                continue;
            std::u16string k, v;
            bool hasValue;
            SplitKey(ini.lines[i], k, v, hasValue);
            if (!key) {
                out += k + u'\0';
                continue;
            }
            if (EqualNoCase(k, WStr(key))) {
                // One pair of matching quotes is removed: "\"a\"" becomes a. The size test leaves
                // a lone quote character as it is.
                if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0])
                    v = v.substr(1, v.size() - 2);
                SetLastError(NO_ERROR);
                return v;
            }
        }
        if (!key) {
            SetLastError(NO_ERROR);
            return out;
        }
    }
    // Reached when the section or the key is missing. GetPrivateProfileIntW depends on this error
    // to tell an absent key from an empty value.
    SetLastError(ERROR_FILE_NOT_FOUND);
    if (list)
        return out;
    // The default loses its trailing blanks.
    std::u16string d = WStr(def);
    while (!d.empty() && d.back() == u' ')
        d.pop_back();
    return d;
}

// Sizes and results count units of C, without the closing NUL. A plain string is cut to size - 1:
// "hello" with size 4 gives "hel" and returns 3.
template <typename C>
DWORD FitOut(const std::basic_string<C> &s, bool list, C *buf, DWORD size)
{
    if (!buf || size == 0)
        return 0;
    if (!list) {
        DWORD n = (DWORD)s.size() < size - 1 ? (DWORD)s.size() : size - 1;
        memcpy(buf, s.data(), n * sizeof(C));
        buf[n] = 0;
        return n;
    }
    // NUL-separated strings and a final extra NUL; a list that does not fit
    // is cut and ends in two NULs, and size - 2 is returned.
    if (s.size() + 1 <= size) {
        memcpy(buf, s.data(), s.size() * sizeof(C));
        buf[s.size()] = 0;
        // An empty list brings no NUL of its own, so the second one is added here if there is
        // room.
        if (s.empty() && size > 1)
            buf[1] = 0;
        return (DWORD)s.size();
    }
    // Must come before the cut below, where size - 2 would wrap around for a size of 1.
    if (size < 2) {
        buf[0] = 0;
        return 0;
    }
    memcpy(buf, s.data(), (size - 2) * sizeof(C));
    buf[size - 2] = 0;
    buf[size - 1] = 0;
    return size - 2;
}

}  // namespace

PDAPI DWORD WINAPI GetPrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR def, LPWSTR buf, DWORD size,
                                            LPCWSTR file)
{
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool list;
    std::u16string s = Query(app, key, def, file, list);
    DWORD err = GetLastError();
    DWORD r = FitOut<char16_t>(s, list, buf, size);
    SetLastError(err);
    return r;
}

PDAPI DWORD WINAPI GetPrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size,
                                            LPCSTR file)
{
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string wa = MbToWide(CP_ACP, app, -1), wk = MbToWide(CP_ACP, key, -1),
                   wd = MbToWide(CP_ACP, def, -1), wf = MbToWide(CP_ACP, file, -1);
    bool list;
    // Null names stay null, since null asks for a list while an empty string would be looked up as
    // a name.
    std::u16string s = Query(app ? wa.c_str() : nullptr, key ? wk.c_str() : nullptr, def ? wd.c_str() : nullptr,
                             wf.c_str(), list);
    DWORD err = GetLastError();
    // Narrowed before fitting, so that size and the result count ANSI bytes. The explicit length
    // keeps the text after a list's inner NULs.
    std::string a = WideToMb(CP_ACP, s.data(), (int)s.size());
    DWORD r = FitOut<char>(a, list, buf, size);
    SetLastError(err);
    return r;
}

PDAPI UINT WINAPI GetPrivateProfileIntW(LPCWSTR app, LPCWSTR key, INT def, LPCWSTR file)
{
    if (!app || !key || !file)
        return (UINT)def;
    bool list;
    std::u16string s = Query(app, key, u"", file, list);
    // Only an absent key yields def. A key whose value is empty or does not start with a number
    // goes on and reads as 0.
    if (GetLastError() != NO_ERROR)
        return (UINT)def;
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        neg = s[i++] == u'-';
    long long v = 0;
    // Stops at the first non-digit, so "12abc" gives 12. The bound on v ends the loop long before
    // a long long could overflow; the result keeps the low 32 bits.
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && v < 0x100000000ll)
        v = v * 10 + (s[i++] - u'0');
    // A negative value reads as zero.
    if (neg)
        return 0;
    return (UINT)v;
}

PDAPI UINT WINAPI GetPrivateProfileIntA(LPCSTR app, LPCSTR key, INT def, LPCSTR file)
{
    if (!app || !key || !file)
        return (UINT)def;
    std::u16string wa = MbToWide(CP_ACP, app, -1), wk = MbToWide(CP_ACP, key, -1), wf = MbToWide(CP_ACP, file, -1);
    return GetPrivateProfileIntW(wa.c_str(), wk.c_str(), def, wf.c_str());
}

// A null key deletes the section, a null str deletes the key, and otherwise the value is set.
// Deleting something absent returns TRUE without touching the file.
PDAPI BOOL WINAPI WritePrivateProfileStringW(LPCWSTR app, LPCWSTR key, LPCWSTR str, LPCWSTR file)
{
    if (!app || !file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Held from the load to the save, so that two threads cannot both edit the same old contents
    // and lose one change.
    std::lock_guard<std::mutex> lock(g_iniLock);
    std::string path = IniPath(file);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    IniFile ini = Load(path);
    long sec = FindSection(ini, WStr(app));
    if (!key) {
        // Removes the whole section.
        if (sec < 0)
            return TRUE;
        size_t end = SectionEnd(ini, sec);
        ini.lines.erase(ini.lines.begin() + sec, ini.lines.begin() + (long)end);
        return Save(path, ini) ? TRUE : FALSE;
    }
    std::u16string k = WStr(key);
    if (sec >= 0) {
        size_t end = SectionEnd(ini, sec);
        for (size_t i = (size_t)sec + 1; i < end; ++i) {
            if (IsComment(ini.lines[i]))
                continue;
            std::u16string lk, lv;
            bool hv;
            SplitKey(ini.lines[i], lk, lv, hv);
            if (EqualNoCase(lk, k)) {
                // The whole line is rebuilt with the caller's spelling: "Color = 1" set through
                // key "color" to 2 becomes "color=2". Returning right after the change matters, as
                // an erase makes end out of date.
                if (str)
                    ini.lines[i] = k + u"=" + WStr(str);
                else
                    ini.lines.erase(ini.lines.begin() + (long)i);
                return Save(path, ini) ? TRUE : FALSE;
            }
        }
        if (!str)
            return TRUE;
        // After the last non-blank line of the section.
        size_t at = end;
        // Keeps the blank lines before the next header below the new key. With the header at 0, a
        // key at 1, a blank at 2 and the next header at 3, at moves from 3 to 2. The lower bound
        // keeps it under the header.
        while (at > (size_t)sec + 1 && Trim(ini.lines[at - 1]).empty())
            --at;
        ini.lines.insert(ini.lines.begin() + (long)at, k + u"=" + WStr(str));
        return Save(path, ini) ? TRUE : FALSE;
    }
    if (!str)
        return TRUE;
    ini.lines.push_back(u"[" + WStr(app) + u"]");
    ini.lines.push_back(k + u"=" + WStr(str));
    return Save(path, ini) ? TRUE : FALSE;
}

PDAPI BOOL WINAPI WritePrivateProfileStringA(LPCSTR app, LPCSTR key, LPCSTR str, LPCSTR file)
{
    std::u16string wa = MbToWide(CP_ACP, app, -1), wk = MbToWide(CP_ACP, key, -1), ws = MbToWide(CP_ACP, str, -1),
                   wf = MbToWide(CP_ACP, file, -1);
    // Nulls are passed on as nulls because they select deletion; a converted empty string would
    // set an empty value instead.
    return WritePrivateProfileStringW(app ? wa.c_str() : nullptr, key ? wk.c_str() : nullptr,
                                      str ? ws.c_str() : nullptr, file ? wf.c_str() : nullptr);
}
