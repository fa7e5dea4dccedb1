// Description compiler: the readable source, its tokens and the error type.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zpdc {

// A refusal of the source: "file:line: reason".
struct SourceError : std::runtime_error {
    SourceError(const std::string &file, int line, const std::string &why)
        : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + why) {}
};

struct Where {
    std::string file;
    int line = 0;
    [[noreturn]] void Fail(const std::string &why) const { throw SourceError(file, line, why); }
};

// One value of an attribute or a record line.
struct Value {
    enum Kind { kWord, kString, kList } kind = kWord;
    std::string text;            // word as written, or the decoded string (UTF-8)
    std::string raw;             // a quoted string as written, quotes included
    bool ansi = false;           // written ansi:"..."
    std::vector<Value> items;    // kList
};

// A record line: [*]key = display attr=value ...
struct Line {
    Where at;
    bool isDefault = false;
    std::string key;
    bool hasDisplay = false;
    Value display;                           // first unnamed string
    std::vector<Value> words;                // further unnamed values
    std::vector<std::pair<std::string, Value>> attrs;
    std::string rawRest;                     // text behind '=' as written (templates)
    const Value *Attr(const std::string &name) const;
};

// Command group of a PDCMDSET section.
struct Group {
    Where at;
    std::string name;
    std::vector<Line> variants;
};

struct Section {
    Where at;
    std::string name;
    std::string form;
    std::vector<Line> lines;
    std::vector<Group> groups; // commands form
};

struct Rule {
    Where at;
    std::string text; // the whole rule line behind "rule"
};

struct Source {
    std::string kind; // PDDEVDEP, PDCOMMON, PDCMDSET, PDUICORE
    int ansiCodePage = 1252;
    std::vector<Section> sections;
    std::vector<Rule> rules;
    Where versionAt;
    std::string versionKey, versionValue;
    std::vector<std::string> warnings;
    std::vector<std::string> files; // the main source and every file it includes, as read
};

// Reads a source file (and its includes).
Source ParseSource(const std::string &path);

// The make-style rule "target: files..." that names what the output was
// built from (blanks, '#' and '$' escaped for make and ninja).
std::string DepfileRule(const std::string &target, const std::vector<std::string> &files);

// Decodes a quoted string body (escapes \n kept as backslash + n when
// keepNewline, \" \\ \uXXXX \xHH).  Fails with the reason.
std::string DecodeQuoted(const Where &at, const std::string &body, bool keepNewline);
std::u16string Utf8ToUtf16(const Where &at, const std::string &s);
std::string Utf16ToUtf8(const std::u16string &s);
std::string ToAnsi(const Where &at, const std::string &utf8, int codePage);
// Form of a known section name ("" when the name is not known).
std::string SchemaForm(const std::string &fileKind, const std::string &section);
bool NameEq(const std::string &a, const std::string &b);
std::string Upper(const std::string &s);

} // namespace zpdc
