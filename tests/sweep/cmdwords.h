// The job words of the command file as the sweep reads them: each group of
// the job header with its variants, each variant's first line (the text
// before its first placeholder is fixed), and which variants a job's header
// lines show.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sweep {

struct Variant {
    std::string group, name;
    std::string line;   // the first line of the template, escapes read, without its CR LF
    bool fixed = true;  // no placeholder in that line
    // The text every expansion of the line starts with.
    std::string Prefix() const;
};

class CmdWords {
public:
    // Reads the job header section of a command file source; false with a
    // message when the file cannot be read or has no header section.
    bool Load(const std::string &path, std::string &err);

    // The variants of that name (a name may stand in several groups).
    std::vector<const Variant *> Named(const std::string &name) const;
    // The variants of a group.
    std::vector<const Variant *> Group(const std::string &group) const;
    bool HasGroup(const std::string &group) const { return groups_.count(group) != 0; }
    // Every group's name.
    std::vector<std::string> Groups() const
    {
        std::vector<std::string> out;
        for (const auto &g : groups_)
            out.push_back(g.first);
        return out;
    }

    // The variants of a group that the job's lines show: a line equal to a
    // fixed variant's line is that variant's (and only of the variants with
    // the same line); any other line is every variant's whose placeholder
    // line starts as it does.
    std::set<std::string> Shown(const std::string &group, const std::vector<std::string> &jobLines,
                                std::vector<std::string> *linesOut = nullptr) const;

private:
    std::vector<Variant> variants_;
    std::map<std::string, std::vector<size_t>> groups_;
};

// The option rows of the sample description's sections that give each row
// a device word (`Key = "Name" id=N dev="WORD"`): keyword to section and word.
struct DeviceWord {
    std::string section, word;
};
// Reads every such row of the description sources in a folder.
std::map<std::string, DeviceWord> ReadDeviceWords(const std::string &dir);

// The header lines of a job: the PJL lines before the language switch,
// without the words that change from one print to the next (date, job id,
// job name, host).
std::vector<std::string> JobHeaderLines(const std::string &job);

// The PJL variables a job's header sets more than once ("@PJL SET X=..."
// before the language switch; names compared as the device compares them,
// case ignored), each with its lines in job order.  The device takes the
// last, so a choice written earlier is lost.
std::map<std::string, std::vector<std::string>> RepeatedPjlVariables(const std::string &job);

// One word per setting over many jobs: each job noted with the choice that
// printed it; the faults name each repeated variable once, with the first
// choice whose job repeated it and how many jobs did.
class OneWordCheck {
public:
    void Note(const std::string &job, const std::string &choice);
    std::vector<std::string> Faults() const;
    void Clear() { seen_.clear(); }

private:
    struct Seen {
        std::string choice;
        std::vector<std::string> lines;
        size_t jobs = 0;
    };
    std::map<std::string, Seen> seen_;  // by the variable's name
};

}  // namespace sweep
