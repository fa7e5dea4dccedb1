/*
 * Reads the command words of a printer description and finds them again in the header of a print
 * job. CmdWords::Load gathers the quoted command of each variant under its group, and Shown tells
 * which variants of a group appear among header lines such as JobHeaderLines returns.
 * ReadDeviceWords collects the device word of each option from a directory of description files.
 * OneWordCheck is fed job by job through Note, which keeps the variables that RepeatedPjlVariables
 * finds set more than once, and Faults words them at the end.
 */
#include "cmdwords.h"
#include "jobfacts.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sweep {

namespace {

// The carriage return is taken off too, so files with CR LF line ends read like those with LF.
std::string Trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

std::string Variant::Prefix() const
{
    if (fixed)
        return line;
    // A line that opens with the placeholder has an empty prefix, which would match any header
    // line; Shown leaves such variants out.
    return line.substr(0, line.find("%s{"));
}

bool CmdWords::Load(const std::string &path, std::string &err)
{
    std::ifstream f(path);
    if (!f) {
        err = "cannot read " + path;
        return false;
    }
    std::string raw, group;
    bool inStart = false, seen = false;
    while (std::getline(f, raw)) {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // rfind with position 0 tests whether the line starts with the words, here and below.
            inStart = line.rfind("[PJL_StartCommand]", 0) == 0;
            seen = seen || inStart;
            continue;
        }
        if (!inStart)
            continue;
        if (line.rfind("group ", 0) == 0) {
            group = Trim(line.substr(6));
            groups_[group];
            continue;
        }
        size_t eq = line.find('=');
        // Entries that come before the first group line belong nowhere and are skipped.
        if (eq == std::string::npos || group.empty())
            continue;
        Variant v;
        v.group = group;
        v.name = Trim(line.substr(0, eq));
        size_t q = line.find('"', eq);
        std::string text;
        if (q == std::string::npos || !xlcheck::ReadQuoted(line, q, text))
            continue;
        // Only the first line of a command is kept, as Shown compares one header line at a time.
        // Without a CR LF, end is npos and the whole text stays.
        size_t end = text.find("\r\n");
        v.line = text.substr(0, end);
        v.fixed = v.line.find("%s{") == std::string::npos;
        // The size before the push is the index the variant is about to get, so this line must
        // come before the next.
        groups_[group].push_back(variants_.size());
        variants_.push_back(v);
    }
    if (!seen || variants_.empty()) {
        err = path + " has no job header section";
        return false;
    }
    return true;
}

// The pointers lead into variants_, so the CmdWords must outlive them, as with Group.
std::vector<const Variant *> CmdWords::Named(const std::string &name) const
{
    std::vector<const Variant *> out;
    for (const Variant &v : variants_)
        if (v.name == name)
            out.push_back(&v);
    return out;
}

std::vector<const Variant *> CmdWords::Group(const std::string &group) const
{
    std::vector<const Variant *> out;
    auto it = groups_.find(group);
    if (it != groups_.end())
        for (size_t i : it->second)
            out.push_back(&variants_[i]);
    return out;
}

std::set<std::string> CmdWords::Shown(const std::string &group, const std::vector<std::string> &jobLines,
                                      std::vector<std::string> *linesOut) const
{
    std::vector<const Variant *> vs = Group(group);
    std::set<std::string> out;
    for (const std::string &l : jobLines) {
        // A fixed command equal to the line wins over any prefix: where one variant is "X=ON" and
        // another "X=%s{", the line "X=ON" shows the first alone. Variants that match equally well
        // are all named.
        bool exact = false;
        for (const Variant *v : vs)
            if (v->fixed && v->line == l) {
                out.insert(v->name);
                exact = true;
            }
        bool any = exact;
        if (!exact)
            for (const Variant *v : vs)
                if (!v->fixed && !v->Prefix().empty() && l.rfind(v->Prefix(), 0) == 0) {
                    out.insert(v->name);
                    any = true;
                }
        // The line is added once, however many variants it matched, after whatever the caller's
        // list already holds.
        if (any && linesOut)
            linesOut->push_back(l);
    }
    return out;
}

std::map<std::string, DeviceWord> ReadDeviceWords(const std::string &dir)
{
    std::map<std::string, DeviceWord> out;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty map instead of an
    // exception.
    for (const auto &e : std::filesystem::directory_iterator(dir, ec)) {
        if (e.path().extension() != ".zpds")
            continue;
        std::ifstream f(e.path());
        std::string raw, section;
        while (std::getline(f, raw)) {
            std::string line = Trim(raw);
            if (line.empty() || line[0] == ';')
                continue;
            if (line[0] == '[') {
                size_t close = line.find(']');
                // A section not marked ": option" after its bracket clears the name, and its lines
                // are then skipped.
                section = close != std::string::npos && line.find(": option", close) != std::string::npos
                              ? line.substr(1, close - 1)
                              : "";
                continue;
            }
            size_t eq = line.find('='), dev = line.find(" dev=\"");
            if (section.empty() || eq == std::string::npos || dev == std::string::npos)
                continue;
            std::string key = Trim(line.substr(0, eq));
            if (!key.empty() && key[0] == '*')
                key = key.substr(1);
            // 6 is the length of the searched text, from the blank to the opening quote.
            size_t at = dev + 6, end = line.find('"', at);
            if (end != std::string::npos)
                out[key] = {section, line.substr(at, end - at)};
        }
    }
    return out;
}

std::vector<std::string> JobHeaderLines(const std::string &job)
{
    // Lines that start with these are left out, so jobs that differ only in date, id or names give
    // equal lists.
    static const char *const kVarying[] = {"@PJL SET JOBDATE=", "@PJL SET DRIVERJOBID=", "@PJL SET JOBNAME=",
                                           "@PJL SET HOSTNAME=", "@PJL SET USERNAME="};
    std::vector<std::string> out;
    // A job without this line is read to its end as header, since npos makes substr take
    // everything.
    size_t end = job.find("@PJL ENTER LANGUAGE");
    std::string head = job.substr(0, end);
    std::istringstream s(head);
    std::string l;
    while (std::getline(s, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        // The first command may follow an escape sequence on the same line, so the line is cut to
        // start at "@PJL".
        size_t at = l.find("@PJL");
        if (at == std::string::npos)
            continue;
        l = l.substr(at);
        bool varying = false;
        for (const char *v : kVarying)
            varying = varying || l.rfind(v, 0) == 0;
        if (!varying)
            out.push_back(l);
    }
    return out;
}

std::map<std::string, std::vector<std::string>> RepeatedPjlVariables(const std::string &job)
{
    std::map<std::string, std::vector<std::string>> set;
    std::istringstream s(job.substr(0, job.find("@PJL ENTER LANGUAGE")));
    std::string l;
    while (std::getline(s, l)) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        size_t at = l.find("@PJL SET ");
        size_t eq = at == std::string::npos ? at : l.find('=', at);
        if (eq == std::string::npos)
            continue;
        l = l.substr(at);
        // 9 is the length of "@PJL SET ". eq was found before the line was cut, hence the "- at".
        // "@PJL SET Copies = 2" gives "Copies", put in capitals below so that spellings in another
        // case count as the same variable.
        std::string name = Trim(l.substr(9, eq - at - 9));
        for (char &c : name)
            c = (char)toupper((unsigned char)c);
        set[name].push_back(l);
    }
    // erase returns the next entry, so the loop steps by itself. Two settings of the same value
    // count as a repeat as well.
    for (auto it = set.begin(); it != set.end();)
        it = it->second.size() > 1 ? std::next(it) : set.erase(it);
    return set;
}

void OneWordCheck::Note(const std::string &job, const std::string &choice)
{
    for (const auto &[name, lines] : RepeatedPjlVariables(job)) {
        Seen &s = seen_[name];
        // The count is zero only at the first job that repeats this variable; that job's choice
        // and lines are kept as the example, and later jobs only raise the count.
        if (!s.jobs++) {
            s.choice = choice;
            s.lines = lines;
        }
    }
}

// Gives one message per variable, not per job, with the lines of the first job joined in header
// order by ", then ".
std::vector<std::string> OneWordCheck::Faults() const
{
    std::vector<std::string> out;
    for (const auto &[name, s] : seen_) {
        std::string lines;
        for (const std::string &l : s.lines)
            lines += (lines.empty() ? "" : ", then ") + l;
        out.push_back(std::to_string(s.jobs) + (s.jobs == 1 ? " job sets " : " jobs set ") + name +
                      " more than once in the header, the device taking the last (" + lines + "); the first for " +
                      (s.choice.empty() ? std::string("a job of the run") : s.choice));
    }
    return out;
}

}  // namespace sweep
